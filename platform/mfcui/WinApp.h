// CWinThread and CWinApp: the message loop with MFC's idle processing, the application's
// profile settings, recent-file list, document templates and shell command.
#pragma once

#include "platform/mfc/AppProfile.h"
#include "platform/mfc/CommandLineInfo.h"
#include "platform/mfc/List.h"
#include "platform/mfcui/Wnd.h"
#include "platform/win/Thread.h"

#include <memory>
#include <string>
#include <vector>

class CDC;
class CDocTemplate;
class CDocument;
class CPrintDialog;
class CRecentFileList;
struct tagPDW;

#define ID_HELP_INDEX 0xE142
#define ID_HELP_FINDER 0xE143
#define ID_HELP_USING 0xE144
#define ID_CONTEXT_HELP 0xE145
#define ID_HELP 0xE146
#define ID_DEFAULT_HELP 0xE147
#define ID_FILE_NEW 0xE100
#define ID_FILE_OPEN 0xE101
// WinHelp commands (HTML Help maps them onto its own).
#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004
#define HELP_CONTEXTPOPUP 0x0008
#define HELP_FINDER 0x000b

// Restart-manager support (flags of m_dwRestartManagerSupportFlags; nothing restarts here).
#define AFX_RESTART_MANAGER_SUPPORT_RESTART 0x01
#define AFX_RESTART_MANAGER_SUPPORT_RECOVERY 0x02
#define AFX_RESTART_MANAGER_AUTOSAVE_AT_RESTART 0x04
#define AFX_RESTART_MANAGER_AUTOSAVE_AT_INTERVAL 0x08
#define AFX_RESTART_MANAGER_REOPEN_PREVIOUS_FILES 0x10
#define AFX_RESTART_MANAGER_RESTORE_AUTOSAVED_FILES 0x20

enum AFX_HELP_TYPE { afxWinHelp = 0, afxHTMLHelp = 1 };

// Sent to the main window's tree in idle time so that frames update their command states.
#define WM_IDLEUPDATECMDUI 0x0363

typedef UINT (*AFX_THREADPROC)(LPVOID);

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    // A worker thread: pfnThreadProc runs with pParam once CreateThread has started it.
    CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
    // Closes the thread handle (the thread itself runs on).
    ~CWinThread() override;

    CWnd* m_pMainWnd;
    MSG m_msgCur;
    HANDLE m_hThread = nullptr; // waitable; signalled when the thread ends
    DWORD m_nThreadID = 0;
    // Delete() runs when the worker's procedure returns; clear it to keep the object (and its
    // handle) for waiting.
    BOOL m_bAutoDelete = TRUE;
    LPVOID m_pThreadParams = nullptr;
    AFX_THREADPROC m_pfnThreadProc = nullptr;

    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
    DWORD ResumeThread();
    BOOL SetThreadPriority(int nPriority);
    int GetThreadPriority();
    operator HANDLE() const { return m_hThread; }
    // Deletes the object when m_bAutoDelete is set.
    virtual void Delete();

    virtual BOOL InitInstance();
    // Pumps messages until WM_QUIT, idling (OnIdle with a rising count) whenever the queue is
    // empty; returns ExitInstance's code.
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // FALSE at WM_QUIT.
    virtual BOOL PumpMessage();
    // TRUE while more idle work is wanted; count 0 updates the command states of the main window.
    virtual BOOL OnIdle(LONG lCount);
    // Whether a message restarts idle processing (not paint, timers or a mouse move that did not move).
    virtual BOOL IsIdleMessage(MSG* pMsg);
    virtual int ExitInstance();
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }

private:
    POINT m_ptCursorLast{-1, -1};
    UINT m_nMsgLast = 0;
};

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;
    // The application's own start: TRUE (a thread without one fails to start).
    BOOL InitInstance() override;

    LPCTSTR m_pszAppName;
    LPCTSTR m_pszRegistryKey;
    LPCTSTR m_pszProfileName;
    CRecentFileList* m_pRecentFileList; // owned
    int m_nCmdShow;

    // Settings go to HKCU\Software\<key>\<application name> from now on.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    HKEY GetAppRegistryKey();
    HKEY GetSectionKey(LPCTSTR lpszSection);
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    BOOL GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    BOOL WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes);

    // Creates the recent-file list ("Recent File List", "File%d") and reads it.
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void SaveStdProfileSettings();
    virtual void AddToRecentFileList(LPCTSTR lpszPathName);

    // The templates are owned by the application from here on.
    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    // The open document of that path (its frame activated), else the best-matching template
    // opens it; null on failure.
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    virtual BOOL SaveAllModified();
    void CloseAllDocuments(BOOL bEndSession);

    // ---- DDE: the shell's "[open(\"file\")]" commands ----
    // The atoms of the application's DDE conversations (its name and "system"); 0 until
    // EnableShellOpen. ExitInstance deletes them.
    ATOM m_atomApp = 0;
    ATOM m_atomSystemTopic = 0;
    void EnableShellOpen();
    // [open("path")] opens the file, [print("path")] prints it, [printto("path","printer",
    // "driver","port")] prints it there, [new] makes a new document. FALSE for anything
    // else or a command that failed.
    virtual BOOL OnDDECommand(LPTSTR lpszCommand);

    // ---- restart manager and help ----
    DWORD m_dwRestartManagerSupportFlags = 0;
    AFX_HELP_TYPE m_eHelpType = afxWinHelp;
    // The help file (not owned: the application keeps the text).
    LPCTSTR m_pszHelpFilePath = nullptr;
    void EnableHtmlHelp() { m_eHelpType = afxHTMLHelp; }
    void SetHelpMode(AFX_HELP_TYPE eHelpType) { m_eHelpType = eHelpType; }
    AFX_HELP_TYPE GetHelpMode() const { return m_eHelpType; }
    // Opens help: HTML Help (HelpW commands mapped onto HTML Help's) in HTML mode; WinHelp is
    // not offered and logs one line.
    virtual void WinHelpW(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);
    virtual void HtmlHelpW(DWORD_PTR dwData, UINT nCmd = 0x000F);
    afx_msg void OnHelp();
    afx_msg void OnHelpIndex();
    afx_msg void OnHelpFinder();
    afx_msg void OnHelpUsing();

    // Fills rCmdInfo from the arguments given to qvmfc::SetCommandLineArgs.
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    // New, open, DDE and nothing are carried out; register/unregister answer FALSE so the
    // program ends. Print and print-to print the file and answer FALSE: the program ends.
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

    BOOL OnIdle(LONG lCount) override;
    int ExitInstance() override;

    // A new document of the one template; with several, the user picks one by its file-new name
    // in the "New" dialog on a display, or the headless "New" answer names it (no answer:
    // nothing is made).
    afx_msg void OnFileNew();
    afx_msg void OnFileOpen();
    // Closes the main window (which asks to save changes).
    afx_msg void OnAppExit();

    // ---- the printer (AppPrint.cpp) ----
    HGLOBAL m_hDevMode = nullptr;  // the selected printer's DEVMODEW, owned; null: the default
    HGLOBAL m_hDevNames = nullptr; // its DEVNAMES, owned
    CCommandLineInfo* m_pCmdInfo = nullptr; // the /p or /pt command being carried out
    // The selected (else default) printer's handles into pPrintDlg, still owned by the
    // application; FALSE when there is no printer.
    BOOL GetPrinterDeviceDefaults(tagPDW* pPrintDlg);
    // Attaches a new DC of the selected printer; FALSE when none can be made.
    BOOL CreatePrinterDC(CDC& dc);
    // Makes the printer of these handles (now owned) the selected one.
    void SelectPrinter(HANDLE hDevNames, HANDLE hDevMode, BOOL bFreeOld = TRUE);
    // Runs the dialog over the selected printer and keeps what it chose.
    virtual INT_PTR DoPrintDialog(CPrintDialog* pPD);
    // Loads the default printer when none is selected (or bForceDefaults).
    void UpdatePrinterSelection(BOOL bForceDefaults);
    // ID_FILE_PRINT_SETUP: the print-setup dialog over the selected printer.
    afx_msg void OnFilePrintSetup();
    // /p and /pt: opens the file, sends ID_FILE_PRINT_DIRECT to its first view and closes it.
    // FALSE when the file cannot be opened or has no view to print it.
    BOOL PrintFileFromCommandLine(CCommandLineInfo& rCmdInfo);

protected:
    DECLARE_MESSAGE_MAP()

private:
    qvmfc::AppProfile m_profile;
    CString m_strAppName;
    CString m_strRegistryKey;
    CString m_strProfileName;
    CPtrList m_templates;
    // Frees the printer handles when the application goes.
    struct PrinterOwner {
        CWinApp* app;
        ~PrinterOwner();
    } m_printerOwner{this};
};

// A message box captioned with the application's name over its main window: headless, the
// test script answers it, else its default button (one line logged). nIDHelp is kept for help.
int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The prompt is string resource nIDPrompt; 0 (nothing shown) when it is missing.
int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);

// The one application object; null before it is constructed.
CWinApp* AFXAPI AfxGetApp();
// The thread object of the calling thread: a worker's own, else the application.
CWinThread* AFXAPI AfxGetThread();
// Starts a worker thread running pfnThreadProc(pParam) with the priority and the creation flags
// (CREATE_SUSPENDED: it starts at ResumeThread); its main window is the application's. Null
// when the thread cannot be made.
CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                                  UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                                  LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// The main window of the application; null when there is none.
CWnd* AFXAPI AfxGetMainWnd();

namespace qvmfc {
// The program's arguments without its name, for ParseCommandLine.
void SetCommandLineArgs(std::vector<std::u16string> args);
const std::vector<std::u16string>& GetCommandLineArgs();
} // namespace qvmfc
