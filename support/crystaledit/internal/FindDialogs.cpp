/*
 * Find and replace dialogs whose text and option members are exchanged with the controls through
 * DoDataExchange, in both directions.
 */
#include "support/crystaledit/internal/FindDialogs.h"

#include "platform/win/Module.h"

namespace qvcrystal {

CFindTextDlg::CFindTextDlg(CWnd* pParent) : CDialog(UINT(IDD_EDIT_FIND), pParent)
{
    m_hResourceModule = GetModuleHandleW(u"support_crystaledit");
}

void CFindTextDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_EDIT_TEXT, m_strText);
    DDX_Check(pDX, IDC_EDIT_MATCHCASE, m_bMatchCase);
    DDX_Check(pDX, IDC_EDIT_WHOLE_WORD, m_bWholeWord);
}

CEditReplaceDlg::CEditReplaceDlg(CWnd* pParent) : CDialog(UINT(IDD_EDIT_REPLACE), pParent)
{
    m_hResourceModule = GetModuleHandleW(u"support_crystaledit");
}

void CEditReplaceDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_EDIT_TEXT, m_strText);
    DDX_Text(pDX, IDC_EDIT_REPLACE_WITH, m_strReplaceWith);
    DDX_Check(pDX, IDC_EDIT_MATCHCASE, m_bMatchCase);
    DDX_Check(pDX, IDC_EDIT_WHOLE_WORD, m_bWholeWord);
}

BOOL CEditReplaceDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word of wParam is the control's ID; other commands go to the base class.
    if (LOWORD(wParam) == IDC_EDIT_REPLACE_ALL) {
        // Copies the controls into the members before closing; if that fails, the dialog stays
        // open. The button's ID becomes DoModal's result, which tells this ending from IDOK and
        // IDCANCEL.
        if (UpdateData(TRUE))
            EndDialog(IDC_EDIT_REPLACE_ALL);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

} // namespace qvcrystal
