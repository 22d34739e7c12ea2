// The FTP folder browser: logs on with the FTP settings' choices and lets the user pick a remote
// file or folder in a tree filled folder by folder as it is opened.
#pragma once

#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/StdControls.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

class CInternetSession;
class CFtpConnection;

// The server's folders and files: the root "/" is the log-on folder; other items carry bare
// entry names; a folder not listed yet holds one placeholder child "1".
class CFTPTreeCtrl : public CTreeCtrl {
    DECLARE_DYNAMIC(CFTPTreeCtrl)
public:
    CFTPTreeCtrl();
    ~CFTPTreeCtrl() override;

    // Shows the connection's log-on folder and walks pPath (null connection: the placeholder).
    void PopulateTree(CFtpConnection* pConnection, const CString& strPath);
    // The path of the selection ("a/b/c", "/" for the root), rebuilt from it first when asked.
    CString GetSelectedPath(BOOL bRebuild);

    HWND m_hOwner = nullptr;

protected:
    afx_msg void OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDblClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    void ExploreDir(const CString& strDir, HTREEITEM hParent);
    CString PathOf(HTREEITEM hItem) const;
    void WalkPath(const CString& strPath);

    CString m_strCurrentPath;
    CFtpConnection* m_pConnection = nullptr;
};

class CFTPBrowseDlg : public CXHelpDialog {
    DECLARE_DYNAMIC(CFTPBrowseDlg)
public:
    enum { IDD = 23128 };

    CFTPBrowseDlg(LPCTSTR lpszServer, LPCTSTR lpszPath, const CString& strUserName, const CString& strPassword,
                  WORD nPort, BOOL bPassive, CWnd* pParentWnd = nullptr);
    ~CFTPBrowseDlg() override;

    CString m_strResult; // the selected item's path after IDOK

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnGo();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnTreeSelChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    void Connect();

    CInternetSession* m_pSession = nullptr;
    CEdit m_ctrlPath;
    HICON m_hIcon = nullptr;
    CString m_strPathToOpen;
    CFtpConnection* m_pConnection = nullptr;
    CFTPTreeCtrl m_ctrlTree;
    CImageList m_images;
    CString m_strServer;
    const CString* m_pUserName;
    const CString* m_pPassword;
    WORD m_nPort;
    BOOL m_bPassive;
};
