#include "apps/qvshow/ui/GridDlg.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Settings.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace CPGridDlg {

std::u16string FormatSpacing(double spacing)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", spacing);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

bool CheckSpacing(std::u16string_view text, double& spacing, std::u16string& shown)
{
    std::string narrow;
    for (char16_t c : text)
        narrow.push_back(c < 0x80 ? char(c) : '?');
    char* end = nullptr;
    double value = std::strtod(narrow.c_str(), &end);
    if (end == narrow.c_str() || !std::isfinite(value))
        value = 0;
    if (value < 3) {
        spacing = 3;
        shown = FormatSpacing(3);
        return false;
    }
    spacing = value;
    shown = std::u16string(text);
    return true;
}

bool Run(CPDoc* doc)
{
    if (!doc)
        return false;
    CPGlobalSettings& settings = CPGlobalSettings::Instance();
    bool snap = doc->Settings().snapToGrid != 0, grid = settings.displayGrid != 0;
    bool guides = settings.displayGuides != 0, sides = settings.snapToSlideSide != 0;
    double spacing = doc->Settings().gridStep;
    std::u16string text = FormatSpacing(spacing);
    for (;;) {
        HeadlessAnswer answer;
        if (!HeadlessScriptTake(u"Grid and Guides", u"", &answer)) {
            HeadlessLog(u"dialog \"Grid and Guides\" cancelled: no one to answer it");
            return false;
        }
        if (answer.button != IDOK)
            return false;
        for (const auto& [id, value] : answer.values) {
            const bool on = value == u"1";
            switch (id) {
            case 55151: snap = on; break;
            case 55152: grid = on; break;
            case 55156: guides = on; break;
            case 55158: sides = on; break;
            case 55154: text = value; break;
            default: break;
            }
        }
        std::u16string shown;
        if (CheckSpacing(text, spacing, shown))
            break;
        text = shown;
    }
    doc->Settings().snapToGrid = snap ? 1 : 0;
    doc->Settings().gridStep = float(spacing);
    settings.SetDisplayGrid(grid ? 1 : 0);
    settings.SetDisplayGuides(guides ? 1 : 0);
    settings.SetSnapToSlideSide(sides ? 1 : 0);
    return true;
}

} // namespace CPGridDlg
