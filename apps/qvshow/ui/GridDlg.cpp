/*
 * Moves the grid options through a modal dialog and back on OK. Run copies them from the document
 * and the global settings into the dialog's members, and DoDataExchange carries the four check
 * boxes. The spacing combo is handled apart from that: OnInitDialog fills it through
 * FormatSpacing, and OnOK reads its text and passes it to CheckSpacing.
 */
#include "apps/qvshow/ui/GridDlg.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Settings.h"
#include "platform/mfcui/Dialog.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
constexpr int kCheckSnap = 55151, kCheckGrid = 55152, kCombo = 55154, kCheckGuides = 55156, kUnit = 55157,
              kCheckSides = 55158;
constexpr UINT kStrUnit = 16600;
} // namespace

CPGridDlg::CPGridDlg(CWnd* parent) : CXHelpDialog(IDD, parent) {}

CPGridDlg::~CPGridDlg() = default;

BOOL CPGridDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    CString unit;
    unit.LoadString(kStrUnit);
    SetDlgItemText(kUnit, unit);
    if (HWND combo = ::GetDlgItem(m_hWnd, kCombo)) {
        for (const char16_t* step : {u"5", u"10", u"15", u"20", u"30"}) {
            const std::u16string item = std::u16string(step) + u" " + unit.GetString();
            ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        }
        ::SetWindowTextW(combo, FormatSpacing(m_spacing).c_str());
    }
    return TRUE;
}

void CPGridDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    DDX_Check(pDX, kCheckSnap, m_snapToGrid);
    DDX_Check(pDX, kCheckGrid, m_displayGrid);
    DDX_Check(pDX, kCheckGuides, m_displayGuides);
    DDX_Check(pDX, kCheckSides, m_snapToSides);
}

void CPGridDlg::OnOK()
{
    CString text;
    GetDlgItemText(kCombo, text);
    double spacing = 0;
    std::u16string shown;
    // The spacing is checked before UpdateData, so a refused value leaves the members as they
    // were; returning without EndDialog keeps the dialog up.
    if (!CheckSpacing(text.GetString(), spacing, shown)) {
        SetDlgItemText(kCombo, shown.c_str());
        return;
    }
    if (!UpdateData(TRUE))
        return;
    m_spacing = spacing;
    EndDialog(IDOK);
}

std::u16string CPGridDlg::FormatSpacing(double spacing)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", spacing);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

bool CPGridDlg::CheckSpacing(std::u16string_view text, double& spacing, std::u16string& shown)
{
    std::string narrow;
    // Characters outside ASCII become '?', which ends the number for strtod instead of being cut
    // down to some unrelated digit.
    for (char16_t c : text)
        narrow.push_back(c < 0x80 ? char(c) : '?');
    char* end = nullptr;
    // Parsing stops at the first character that is no part of a number, so the list entry "10 "
    // plus a unit gives 10. Text such as "inf" or "nan" does parse, hence the finite test below,
    // which turns it into 0 and so into a refusal.
    double value = std::strtod(narrow.c_str(), &end);
    if (end == narrow.c_str() || !std::isfinite(value))
        value = 0;
    if (value < 3) {
        spacing = 3;
        shown = FormatSpacing(3);
        return false;
    }
    spacing = value;
    // Accepted text is handed back as typed: "7.5" stays "7.5", while a refused "2.5" comes back
    // as "3.00".
    shown = std::u16string(text);
    return true;
}

bool CPGridDlg::Run(CPDoc* doc, CWnd* parent)
{
    if (!doc)
        return false;
    CPGlobalSettings& settings = CPGlobalSettings::Instance();
    CPGridDlg dlg(parent);
    // Comparing with zero reduces the stored flags to 0 or 1, since a check box takes 2 as its
    // indeterminate state.
    dlg.m_snapToGrid = doc->Settings().snapToGrid != 0;
    dlg.m_displayGrid = settings.displayGrid != 0;
    dlg.m_displayGuides = settings.displayGuides != 0;
    dlg.m_snapToSides = settings.snapToSlideSide != 0;
    dlg.m_spacing = doc->Settings().gridStep;
    if (dlg.DoModal() != IDOK)
        return false;
    // Snapping and the step belong to the document; the other three values go to the global
    // settings.
    doc->Settings().snapToGrid = dlg.m_snapToGrid ? 1 : 0;
    doc->Settings().gridStep = float(dlg.m_spacing);
    settings.SetDisplayGrid(dlg.m_displayGrid ? 1 : 0);
    settings.SetDisplayGuides(dlg.m_displayGuides ? 1 : 0);
    settings.SetSnapToSlideSide(dlg.m_snapToSides ? 1 : 0);
    return true;
}
