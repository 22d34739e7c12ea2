#include "apps/qvshow/ui/GridDlg.h"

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

} // namespace CPGridDlg
