/*
 * Edits a set of print options packed as bit fields into one value, either as one printer's
 * overrides laid over the application defaults or as those defaults themselves. Both editors are
 * driven by kPrintOptionControls, whose rows tie a mask bit and a bit field to a control. The
 * lists have to be filled before values are loaded, since a selection needs its entries to exist.
 * The printer dialog keeps two records, the merged one on show and the overrides alone; a change
 * goes into both, and OK stores only the overrides. The page works directly on its public record
 * through data exchange.
 */
#include "apps/qvcalc/printing/PrintOptionsDlg.h"

#include "apps/qvcalc/frame/AppSettings.h"
#include "platform/mfc/AppProfile.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

#include <string>

namespace {

enum : UINT { CSSTR_PRINT_CHOICES = 10464, CSSTR_PRINT_TITLE = 10468, CSMSG_PRINT_RESET = 10524 };

// The field width alone tells the kind of control: one bit is a check box, more bits are a
// drop-down list.
bool IsCombo(const CSPrintOptionControl& c)
{
    return c.width > 1;
}

void Fill(HWND dialog)
{
    CString all, item;
    // One string holds the entries, separated by '|', for the lists other than the colour list, so
    // these all offer the same choices and an entry's position is the stored value.
    all.LoadString(CSSTR_PRINT_CHOICES);
    for (const CSPrintOptionControl& c : kPrintOptionControls) {
        if (!IsCombo(c))
            continue;
        HWND box = ::GetDlgItem(dialog, c.id);
        ::SendMessageW(box, CB_RESETCONTENT, 0, 0);
        if (c.id == CSIDC_PRINT_COLOUR) {
            // Palette entries 16 to 56, shown by number.
            for (int i = 0; i <= 40; ++i) {
                // Decimal digits are ASCII, so widening them one by one gives valid UTF-16.
                const std::string n = std::to_string(i + 16);
                const std::u16string t(n.begin(), n.end());
                ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
            }
            continue;
        }
        for (int i = 0; AfxExtractSubString(item, all.GetString(), i, u'|'); ++i)
            ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.GetString()));
    }
}

} // namespace

// The value fields lie end to end: each shift is the previous shift plus the previous width. The
// mask has one bit per row instead, so mask and value positions drift apart; the colour row has
// mask bit 15 but value bits 19 to 24.
const CSPrintOptionControl kPrintOptionControls[17] = {
    {0x1, 0, 1, 1267},      {0x2, 1, 1, 1268},      {0x4, 2, 1, 1269},      {0x8, 3, 2, 1311},
    {0x10, 5, 2, 1313},     {0x20, 7, 2, 1312},     {0x40, 9, 2, 1271},     {0x80, 11, 1, 1279},
    {0x100, 12, 1, 1280},   {0x200, 13, 1, 1306},   {0x400, 14, 1, 1307},   {0x800, 15, 1, 1308},
    {0x1000, 16, 1, 1309},  {0x2000, 17, 1, 1310},  {0x4000, 18, 1, 1314},  {0x8000, 19, 6, CSIDC_PRINT_COLOUR},
    {0x10000, 25, 1, 1305},
};

void LoadPrintOptionControls(HWND dialog, const SSPrintViewOptions& options)
{
    for (const CSPrintOptionControl& c : kPrintOptionControls) {
        // For a colour of 40, bits 19 to 24 hold 40, which selects entry 24.
        const DWORD v = (options.values >> c.shift) & ((1u << c.width) - 1);
        HWND h = ::GetDlgItem(dialog, c.id);
        if (c.id == CSIDC_PRINT_COLOUR) {
            // Six bits can hold 0 to 63 but the list covers only 16 to 56. Other values select the
            // first entry and leave the record as it is.
            const int index = int(v) - 16;
            ::SendMessageW(h, CB_SETCURSEL, WPARAM(index < 0 || index > 40 ? 0 : index), 0);
        } else if (IsCombo(c)) {
            ::SendMessageW(h, CB_SETCURSEL, WPARAM(v), 0);
        } else {
            ::SendMessageW(h, BM_SETCHECK, v ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
}

// Replaces one option in the record and sets its mask bit, even when the value read equals the old
// one. Callers that want to record only real changes must compare first.
void ReadPrintOptionControl(HWND dialog, const CSPrintOptionControl& c, SSPrintViewOptions& into)
{
    HWND h = ::GetDlgItem(dialog, c.id);
    DWORD v = 0;
    if (IsCombo(c)) {
        const LRESULT sel = ::SendMessageW(h, CB_GETCURSEL, 0, 0);
        // CB_GETCURSEL gives a negative result when nothing is selected; that reads as entry 0,
        // which for the colour is 16.
        v = DWORD(sel < 0 ? 0 : sel) + (c.id == CSIDC_PRINT_COLOUR ? 16 : 0);
    } else {
        v = ::SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    }
    // With width 2 and shift 3 the field is 0x18. Clearing it first and masking the new bits keeps
    // the neighbouring options intact.
    const DWORD field = ((1u << c.width) - 1) << c.shift;
    into.values = (into.values & ~field) | ((v << c.shift) & field);
    into.mask |= c.mask;
}

// ---- one printer's overrides ----

CSPrintOptionsDlg::CSPrintOptionsDlg(const qvmfc::AppProfile& profile, std::u16string printer, CWnd* parent)
    : CXHelpDialog(CSIDD_PRINT_OPTIONS, parent), m_profile(profile), m_printer(std::move(printer))
{
    // The overrides are read on their own first, then merged into a copy of the defaults, so
    // m_edited never takes in a default value.
    m_edited = CSAppSettings::GetPrinterPrintOptions(profile, m_printer);
    m_shown = CSAppSettings::Get().printOptions;
    m_shown.Merge(m_edited);
}

BOOL CSPrintOptionsDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    CString title;
    title.LoadString(CSSTR_PRINT_TITLE);
    ::SetWindowTextW(m_hWnd, (std::u16string(title.GetString()) + m_printer).c_str());
    Fill(m_hWnd);
    LoadPrintOptionControls(m_hWnd, m_shown);
    return TRUE;
}

// Works without a window too: the records are reset in any case and the controls follow only if
// they exist. As the empty overrides are stored here, nothing in this class brings the old ones
// back on Cancel.
void CSPrintOptionsDlg::ResetOverrides()
{
    m_shown = CSAppSettings::Get().printOptions;
    m_edited = SSPrintViewOptions();
    if (m_hWnd)
        LoadPrintOptionControls(m_hWnd, m_shown);
    SSPrintViewOptions stored = m_edited;
    CSAppSettings::Get().SetPrinterPrintOptions(m_profile, m_printer, stored);
}

void CSPrintOptionsDlg::OnOK()
{
    // A control changed without its notification (set by a program) counts as changed too.
    for (const CSPrintOptionControl& c : kPrintOptionControls) {
        // Reading the control into a copy and comparing just its field shows whether it was moved.
        // Options left alone get no mask bit in m_edited.
        SSPrintViewOptions now = m_shown;
        ReadPrintOptionControl(m_hWnd, c, now);
        const DWORD field = ((1u << c.width) - 1) << c.shift;
        bool changed = (now.values & field) != (m_shown.values & field);
        // Comparing values would mislead here: a stored 5 shows as entry 0, which reads back as 16
        // and would become an override nobody chose. So the selections are compared instead.
        if (c.id == CSIDC_PRINT_COLOUR) {
            // A stored colour outside the box's range shows as its first entry.
            const int shown = int((m_shown.values & field) >> c.shift) - 16;
            changed = ::SendMessageW(::GetDlgItem(m_hWnd, c.id), CB_GETCURSEL, 0, 0) != (shown < 0 || shown > 40 ? 0 : shown);
        }
        if (changed) {
            ReadPrintOptionControl(m_hWnd, c, m_shown);
            ReadPrintOptionControl(m_hWnd, c, m_edited);
        }
    }
    SSPrintViewOptions stored = m_edited;
    CSAppSettings::Get().SetPrinterPrintOptions(m_profile, m_printer, stored);
    CXHelpDialog::OnOK();
}

BOOL CSPrintOptionsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == CSIDC_PRINT_RESET) {
        if (AfxMessageBox(CSMSG_PRINT_RESET, MB_OKCANCEL) == IDOK)
            ResetOverrides();
        return TRUE;
    }
    for (const CSPrintOptionControl& c : kPrintOptionControls)
        if (c.id == id && (IsCombo(c) ? code == CBN_SELCHANGE : code == BN_CLICKED)) {
            // A change reaches both what is shown and the overrides.
            ReadPrintOptionControl(m_hWnd, c, m_shown);
            ReadPrintOptionControl(m_hWnd, c, m_edited);
            return TRUE;
        }
    return CXHelpDialog::OnCommand(wParam, lParam);
}

// ---- the defaults page ----

CSPrintOptionsPage::CSPrintOptionsPage() : CXHelpPropertyPage(CSIDD_PRINT_OPTIONS) {}

BOOL CSPrintOptionsPage::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    Fill(m_hWnd);
    // The template is shared with the printer dialog, which needs these buttons; a property page
    // relies on those of its sheet.
    for (int id : {IDOK, IDCANCEL})
        ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
    // A data exchange run by the base call above would have met empty lists, so the record is
    // loaded again now that they are filled.
    UpdateData(FALSE);
    return TRUE;
}

void CSPrintOptionsPage::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate) {
        LoadPrintOptionControls(m_hWnd, record);
        return;
    }
    // Saving reads every control, so the record leaves here with all the mask bits of the table
    // set, unlike the printer dialog's overrides.
    for (const CSPrintOptionControl& c : kPrintOptionControls)
        ReadPrintOptionControl(m_hWnd, c, record);
}
