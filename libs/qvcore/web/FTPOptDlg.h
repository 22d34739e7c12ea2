// The FTP settings dialog: server, log-on, local and remote file, connection choices and the
// overwrite prompt, one stored set for uploads ("FTPDLGVarsUpload") and one for downloads
// ("FTPDLGVarsDownload") in the program's profile. The password is stored only protected for
// the current user; no public server is built in.
#pragma once

#include "support/qvshare/dialogs/HelpDialogs.h"

class CFTPOptDlg : public CXHelpDialog {
    DECLARE_DYNAMIC(CFTPOptDlg)
public:
    enum { IDD = 23127 };

    // lpszLocalFile is the file to send (uploads); a download keeps the stored files.
    CFTPOptDlg(LPCTSTR lpszLocalFile, BOOL bDownload, CWnd* pParentWnd = nullptr);
    ~CFTPOptDlg() override;

    // The fourteen settings of a direction, in their stored order; 0 without an application.
    static BOOL ReadVarsFromRegistry(BOOL bDownload, CString& strUserName, CString& strPassword,
                                     CString& strLocalFile, CString& strRemoteFile, CString& strServer,
                                     unsigned int& nPort, int& bBinary, int& bUsePreconfig, int& bPasv,
                                     int& bUseProxy, CString& strProxy, unsigned int& nPortProxy,
                                     int& bPromptOverwrite, int& nLimit);
    // Nonzero only when every value was written.
    static BOOL WriteVarsToRegistry(BOOL bDownload, const CString& strUserName, const CString& strPassword,
                                    const CString& strLocalFile, const CString& strRemoteFile,
                                    const CString& strServer, unsigned int nPort, int bBinary, int bUsePreconfig,
                                    int bPasv, int bUseProxy, const CString& strProxy, unsigned int nPortProxy,
                                    int bPromptOverwrite, int nLimit);
    BOOL ReadVarsFromRegistry();
    BOOL WriteVarsToRegistry();

    BOOL UpdateDataDontCheckFiles();

    CString m_strUserName;
    CString m_strPassword;
    CString m_strServer;
    int m_nLimit = 0;
    int m_bUsePreconfig = 1;
    int m_bPasv = 1;
    int m_bUseProxy = 0;
    CString m_strProxy;
    int m_bPromptOverwrite = 1;
    CString m_strLocalFile;
    CString m_strRemoteFile;
    unsigned int m_nPortProxy = 21;
    unsigned int m_nPort = 21;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnUpload();
    afx_msg void OnDownload();
    afx_msg void OnUseProxy();
    afx_msg void OnBrowseServer();
    afx_msg void OnBrowseLocal();
    DECLARE_MESSAGE_MAP()

    // The upload and download buttons: read the controls, store the settings, end with IDOK.
    void Transfer();

    HICON m_hIcon = nullptr;
    int m_bBinary = 1;
    BOOL m_bDownload;
    BOOL m_bCheckFiles = TRUE;
};
