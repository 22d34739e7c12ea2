// Picks one document format out of a format list, with the option to send a plain-text
// document as the body of a mail; remembers the last choice per purpose ("FmtDlg" + purpose).
#pragma once

#include "platform/mfc/CString.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

class CQVDocFmtArr;

class CChooseFormatDlg : public CXHelpDialog {
    DECLARE_DYNAMIC(CChooseFormatDlg)
public:
    // The list is the caller's and must outlive the dialog; a null purpose is the empty one.
    CChooseFormatDlg(CQVDocFmtArr* pList, int bHideAsBody, LPCWSTR purpose, CWnd* pParent);
    ~CChooseFormatDlg() override;

    // The chosen entry: 1 with its index, extension, name, flags and the as-body answer (the
    // box checked and flags not 0); 0 with index -1 when the format text names no entry. With
    // bSaveFirst the controls are read first.
    int GetResult(int* index, CString* ext, CString* name, int* flags, int* asBody, BOOL bSaveFirst);

    int m_bAsBody = 0;
    int m_bHideAsBody;
    CString m_strFormat;
    CString m_strPurpose;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    int FindEntry(const CString& name) const;
    CString Section() const { return u"FmtDlg" + m_strPurpose; }

    CQVDocFmtArr* m_pList;
    HICON m_hIcon = nullptr;
};
