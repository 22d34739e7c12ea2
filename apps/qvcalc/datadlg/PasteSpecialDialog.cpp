#include "apps/qvcalc/datadlg/PasteSpecialDialog.h"

#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"

namespace {

struct Radio {
    int id;
    int operation;
};
constexpr Radio kOperations[] = {{CSIDC_PASTE_OP0, 0}, {CSIDC_PASTE_OP1, 1}, {CSIDC_PASTE_OP2, 2},
                                 {CSIDC_PASTE_OP3, 3}, {CSIDC_PASTE_OP4, 4}};
constexpr struct {
    int id;
    int bit;
} kBits[] = {{CSIDC_PASTE_BIT1, 1}, {CSIDC_PASTE_BIT2, 2}, {CSIDC_PASTE_BIT4, 4}};

} // namespace

CSPasteSpecialDialog::CSPasteSpecialDialog(CWnd* parent) : CXHelpDialog(CSIDD_PASTE_SPECIAL, parent) {}

CSPasteSpecialDialog::~CSPasteSpecialDialog() = default;

BOOL CSPasteSpecialDialog::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    for (const auto& b : kBits)
        CheckDlgButton(b.id, (pasteFlags & b.bit) ? BST_CHECKED : BST_UNCHECKED);
    for (const auto& r : kOperations)
        CheckDlgButton(r.id, r.operation == operation ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(CSIDC_PASTE_OPTION, optionFlag ? BST_CHECKED : BST_UNCHECKED);
    Enable();
    return TRUE;
}

void CSPasteSpecialDialog::Enable()
{
    const bool parts = (pasteFlags & 3) != 0;
    for (int id : {CSIDC_PASTE_GROUP, CSIDC_PASTE_BIT1, CSIDC_PASTE_BIT2, CSIDC_PASTE_BIT4})
        ::EnableWindow(::GetDlgItem(m_hWnd, id), TRUE);
    for (int id : {CSIDC_PASTE_OP1, CSIDC_PASTE_OP2, CSIDC_PASTE_OP3, CSIDC_PASTE_OP4, CSIDC_PASTE_EXTRA1, CSIDC_PASTE_EXTRA2})
        ::EnableWindow(::GetDlgItem(m_hWnd, id), parts);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), operation == 0 || parts);
}

BOOL CSPasteSpecialDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED) {
        for (const auto& b : kBits)
            if (id == b.id) {
                pasteFlags = (IsDlgButtonChecked(id) ? pasteFlags | b.bit : pasteFlags & ~b.bit) | 8;
                Enable();
                return TRUE;
            }
        for (const auto& r : kOperations)
            if (id == r.id) {
                operation = r.operation;
                Enable();
                return TRUE;
            }
        if (id == CSIDC_PASTE_OPTION) {
            optionFlag = IsDlgButtonChecked(id) ? 1 : 0;
            Enable();
            return TRUE;
        }
        if (id == CSIDC_PASTE_EXTRA1 || id == CSIDC_PASTE_EXTRA2) {
            if (!::IsWindowEnabled(::GetDlgItem(m_hWnd, id)))
                return TRUE;
            operation = id == CSIDC_PASTE_EXTRA1 ? 5 : 6;
            EndDialog(id);
            return TRUE;
        }
        if (id == IDOK && !::IsWindowEnabled(::GetDlgItem(m_hWnd, IDOK)))
            return TRUE;
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}
