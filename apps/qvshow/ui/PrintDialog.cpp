#include "apps/qvshow/ui/PrintDialog.h"

#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/Print.h"
#include "platform/user/WinUser.h"

namespace {
constexpr int kAll = 1056, kRange = 1058;
} // namespace

CPPrintDialog::CPPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : CXPrintDialog(bPrintSetupOnly, dwFlags, pParentWnd)
{
    // The program's template: without it the dialog would take the default printer unseen.
    if (!bPrintSetupOnly) {
        m_pd.Flags |= PD_ENABLEPRINTTEMPLATE;
        m_pd.lpPrintTemplateName = MAKEINTRESOURCEW(IDD);
    }
}

CPPrintDialog::~CPPrintDialog() = default;

BOOL CPPrintDialog::OnInitDialog()
{
    CXPrintDialog::OnInitDialog();
    const bool range = (m_pd.Flags & PD_PAGENUMS) != 0;
    CheckDlgButton(kAll, range ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(kRange, range ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemInt(QV_PD_FROMPAGE, range ? m_pd.nFromPage : m_pd.nMinPage, FALSE);
    SetDlgItemInt(QV_PD_TOPAGE, range ? m_pd.nToPage : m_pd.nMaxPage, FALSE);
    EnableRange(range);
    return TRUE;
}

void CPPrintDialog::EnableRange(bool enable)
{
    for (int id : {QV_PD_FROMPAGE, QV_PD_TOPAGE})
        if (HWND h = ::GetDlgItem(m_hWnd, id))
            ::EnableWindow(h, enable);
}

BOOL CPPrintDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == kAll || LOWORD(wParam) == kRange))
        EnableRange(LOWORD(wParam) == kRange);
    return CXPrintDialog::OnCommand(wParam, lParam);
}

void CPPrintDialog::OnOK()
{
    if (IsDlgButtonChecked(kRange) == BST_CHECKED) {
        BOOL fromOk = FALSE, toOk = FALSE;
        const UINT from = GetDlgItemInt(QV_PD_FROMPAGE, &fromOk, FALSE);
        const UINT to = GetDlgItemInt(QV_PD_TOPAGE, &toOk, FALSE);
        if (!fromOk || !toOk || from < m_pd.nMinPage || to > m_pd.nMaxPage || from > to) {
            ::MessageBeep(MB_ICONEXCLAMATION);
            if (HWND edit = ::GetDlgItem(m_hWnd, fromOk ? QV_PD_TOPAGE : QV_PD_FROMPAGE))
                ::SetFocus(edit);
            return;
        }
        m_pd.Flags = (m_pd.Flags & ~DWORD(PD_SELECTION)) | PD_PAGENUMS;
        m_pd.nFromPage = WORD(from);
        m_pd.nToPage = WORD(to);
    } else {
        m_pd.Flags &= ~DWORD(PD_PAGENUMS | PD_SELECTION);
    }
    CXPrintDialog::OnOK();
}
