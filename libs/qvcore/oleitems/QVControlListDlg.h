// The choice of a registered ActiveX control (classes with a "Control" key), by display name.
#pragma once

#include "platform/com/Unknwn.h"
#include "platform/mfc/Array.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#define IDD_QV_CONTROL_LIST 23105
#define IDC_QV_CONTROL_LIST 55062
#define IDC_QV_CONTROL_ICON 55090

class CQVControlListDlg : public CXHelpDialog {
    DECLARE_DYNAMIC(CQVControlListDlg)
public:
    explicit CQVControlListDlg(CWnd* pParent = nullptr);
    ~CQVControlListDlg() override;

    // Call before the dialog runs.
    void ShowIconButton(BOOL bShow) { m_bShowIconButton = bShow; }
    // The chosen class; GUID_NULL when nothing was chosen or the dialog was cancelled.
    const CLSID& GetCLSID() const { return m_clsid; }
    BOOL IsIconic() const { return m_bIconic; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnListDblClk();

    CStringArray m_classIds;
    int m_bIconic = 0;
    int m_bShowIconButton = 1;
    CLSID m_clsid{};

    DECLARE_MESSAGE_MAP()
};
