// The FTP transfer dialog: copies one file between the local disk and an FTP server on a worker
// thread of its own, showing status, progress, rate, time left and an animation, with a speed
// limit and Cancel. A download is written to a temporary file beside the destination and
// renamed over it when complete; an upload goes to a temporary remote name renamed at the end,
// so a failed or cancelled transfer never harms an existing destination.
#pragma once

#include "platform/mfc/File.h"
#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/StdControls.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <atomic>

typedef LPVOID HINTERNET;
class CWinThread;

class CFTPTransferDlg : public CXHelpDialog {
    DECLARE_DYNAMIC(CFTPTransferDlg)
public:
    enum { IDD = 23126 };

    CFTPTransferDlg(LPCTSTR lpszUserName, LPCTSTR lpszPassword, LPCTSTR lpszLocalFile, LPCTSTR lpszRemoteFile,
                    LPCTSTR lpszServer, WORD nPort, BOOL bDownload, BOOL bBinary, BOOL bUsePreconfig, BOOL bPassive,
                    BOOL bUseProxy, LPCTSTR lpszProxy, BOOL bPromptOverwrite, double dLimit,
                    CWnd* pParentWnd = nullptr);
    ~CFTPTransferDlg() override;

    BOOL Create();
    // Runs the dialog until the worker has ended: IDOK after a successful transfer, IDCANCEL
    // otherwise. Headless, a script entry for the dialog presses its button once at the start.
    INT_PTR DoModal() override;
    void EndDialog(int nResult);
    // Writes into local copies by downloads so far, in this process.
    static int LocalWritesForTesting();
    // Reads from local files by uploads so far, in this process.
    static int LocalReadsForTesting();

    // Asks the server to restart at the resume offset ("REST"); nonzero when it agreed (350).
    BOOL ResumeTransfer(CString& message);
    // An English description of a system or WinINet error; empty for other codes.
    static CString Err2Txt(DWORD dwError);

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    afx_msg LRESULT OnThreadFinished(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnAskOverwrite(WPARAM wParam, LPARAM lParam);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnSpeedLimitCheck();
    afx_msg void OnUnitChange();
    DECLARE_MESSAGE_MAP()

protected:
    // The worker.
    static UINT TransferThread(LPVOID pParam);
    void RunTransfer();
    BOOL CreateInternetSessionHandle();
    BOOL SetupMyStatusCallback();
    void SetupOldStatusCallback();
    BOOL CreateFTPConnectionHandle();
    BOOL CreateFTPFileHandle(LPCTSTR lpszRemote);
    BOOL OpenLocalFile(BOOL bQuiet, LPCTSTR lpszPath);
    BOOL ExistsDestinationFile();
    ULONGLONG SourceSize(BOOL& bKnown);
    BOOL DoTransferFiles(BOOL bShowPercentage, ULONGLONG nTotal);
    // Deletes the partial destination (the temporary copy) and closes what the flags name.
    void FinalCleanup(BOOL bDelete, BOOL bCloseFile, BOOL bRestoreCallback, BOOL bCloseConnection,
                      BOOL bCloseSession);
    // Publishes the temporary copy as the destination; FALSE (and the error text) on failure.
    BOOL CommitDestination();
    void HandleThreadErrorWithLastError(UINT nID, DWORD dwError = 0);
    void HandleThreadError(UINT nID);
    static void CALLBACK StatusCallback(HINTERNET hInternet, DWORD_PTR dwContext, DWORD dwStatus, LPVOID lpvInfo,
                                        DWORD dwInfoLength);

    // Shown values.
    void SetStatus(UINT nID, LPCTSTR lpszInsert = nullptr);
    void SetPercentage(double dPercentage);
    void SetTransferRate(double dAverage, double dCurrent);
    void SetTimeLeft(DWORD dwSecondsLeft, ULONGLONG nDone, ULONGLONG nTotal);
    void ApplySpeedLimitCheck();
    void ApplyUnit();

    BOOL m_bDownload;
    CString m_strServer;
    CString m_strRemoteFile;
    CString m_strLocalFile;
    CString m_strUserName;
    CString m_strPassword;
    WORD m_nPort;
    BOOL m_bBinary;
    BOOL m_bPromptOverwrite;
    BOOL m_bPassive;
    BOOL m_bUsePreconfig;
    BOOL m_bUseProxy;
    CString m_strProxy;
    std::atomic<double> m_dLimit;
    std::atomic<int> m_bSpeedLimit{0};
    int m_nResumeOffset = 0;

    CComboBox m_ctrlUnit;
    CSliderCtrl m_ctrlSlider;
    CStatic m_ctrlStatus;
    CStatic m_ctrlRate;
    CStatic m_ctrlTime;
    CProgressCtrl m_ctrlProgress;
    CStatic m_ctrlDescription;
    CAnimateCtrl m_ctrlAnimate;
    int m_nSliderMax = 100;

    CString m_strError;
    HINTERNET m_hInternetSession = nullptr;
    HINTERNET m_hFTPConnection = nullptr;
    HINTERNET m_hFTPFile = nullptr;
    std::atomic<int> m_bAbort{0};
    std::atomic<int> m_bFinished{1};
    CFile m_LocalFile;
    CWinThread* m_pThread = nullptr;
    double m_dUnit = 1024;
    CWnd* m_pParent;
    UINT m_nTemplateID = IDD;
    void* m_pOldCallback = nullptr;

    // The temporary copy the transfer writes: a local path (download) or a remote name (upload).
    CString m_strTempDestination;
    BOOL m_bDestinationOpened = FALSE;
    int m_nResult = IDCANCEL;
    BOOL m_bEnded = FALSE;
};
