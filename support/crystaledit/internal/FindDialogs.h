// The kit's find and replace dialogs (templates in the kit's own resources).
#pragma once

#include "platform/mfcui/Dialog.h"

namespace qvcrystal {

enum {
    IDD_EDIT_FIND = 8601,
    IDD_EDIT_REPLACE = 8602,
    IDC_EDIT_TEXT = 8611,
    IDC_EDIT_MATCHCASE = 8612,
    IDC_EDIT_WHOLE_WORD = 8613,
    IDC_EDIT_REPLACE_WITH = 8614,
    IDC_EDIT_SKIP = 8615,
    IDC_EDIT_REPLACE_ALL = 8616,
};

class CFindTextDlg : public CDialog {
public:
    explicit CFindTextDlg(CWnd* pParent);
    CString m_strText;
    int m_bMatchCase = 0;
    int m_bWholeWord = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// OK replaces the current match; IDC_EDIT_REPLACE_ALL ends the dialog with that id.
class CEditReplaceDlg : public CDialog {
public:
    explicit CEditReplaceDlg(CWnd* pParent);
    CString m_strText;
    CString m_strReplaceWith;
    int m_bMatchCase = 0;
    int m_bWholeWord = 0;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

} // namespace qvcrystal
