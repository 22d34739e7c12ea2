// CPApp: the presentation program's application object. Start-up runs the framework's start-up,
// registers the presentation document (OLE server and, in register-only mode, the .ppt and .pps
// file types), creates the document template and the main frame and carries out the shell
// command (new, open and print; a print from the command line ends the program with 0 when the
// job printed, else 1). Exit runs in the reverse order.
#pragma once

#include "libs/qvcore/app/QVApp.h"
#include "platform/mfcui/OleApp.h"

#include <functional>
#include <memory>

class CQVMultiDocTemplate;
class IMP_commands_app;
class CXEnumFont;
class CXLogoWnd;

class CPApp : public CQVApp {
    DECLARE_DYNAMIC(CPApp)
public:
    CPApp();
    ~CPApp() override;

    // The application's command topic first, then the application's map.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL InitInstance() override;
    int ExitInstance() override;
    // A presentation that is open already is activated instead of being opened again.
    CDocument* OpenDocumentFile(LPCTSTR lpszFileName) override;
    GUID GetApplicationLibraryIID(WORD* pMajor = nullptr, WORD* pMinor = nullptr) override;
    // The open formats are table rows 0-6, the save formats 1-4.
    BOOL FillDocFmtArrOpen(CQVDocFmtArr& arr) override;
    BOOL FillDocFmtArrSave(CQVDocFmtArr& arr, int which) override;
    // The open dialog in the folder, then as File Open.
    void OpenFolder(const CString& folder) override;

    // The file dialog's filter of the format table (open: rows 0-6 and all files; save: 1-4) and
    // the default extension (the first entry's, without its dot).
    static CString BuildFilter(bool open, CString& defaultExtension);
    // The program's file dialog: the chosen path (saving: the name is proposed without folder
    // and extension) and its format index; FALSE when cancelled.
    BOOL PromptFileName(CString& path, UINT titleId, DWORD flags, BOOL open, int* formatIndex,
                        const CString& folder = CString());

    CQVMultiDocTemplate* GetPTemplate() const { return m_pTemplate; }
    BOOL IsRegisterOnly() const { return m_bRegisterOnly; }
    UINT GetWheelMessage() const { return m_nWheelMessage; }

    // The document-format index of a path: 1-6 by the format strings' extensions, 0 for none.
    static int GetDocFormatIndex(LPCWSTR path);
    // Sets HKEY_CLASSES_ROOT\extension to the template's file type unless another program's
    // type is there; with newFile, adds "ShellNew" with "NullFile". FALSE when nothing was set.
    BOOL RegisterFileExtension(LPCWSTR extension, BOOL newFile);

    // Tests: the start-up and exit steps, one line each.
    static std::function<void(const char*)> s_stepLog;

protected:
    afx_msg void OnAppAbout();
    afx_msg void OnFileOpen();
    afx_msg void OnFilePrintSetup();
    afx_msg void OnNothing() {}
    BOOL OnRecentFile(UINT nID) { return CQVApp::OnOpenRecentFile(nID); }
    afx_msg void OnCloseAll();
    afx_msg void OnUpdateCloseAll(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void Step(const char* name) const;
    void RegisterShellTypes();

    COleTemplateServer m_server;
    std::unique_ptr<IMP_commands_app> m_commands;
    std::unique_ptr<CXEnumFont> m_fonts;
    std::unique_ptr<CXLogoWnd> m_splash;
    CQVMultiDocTemplate* m_pTemplate = nullptr; // owned by the application's template list
    BOOL m_bRegisterOnly = FALSE;
    UINT m_nWheelMessage = 0;
    // The chart data sheet's page class, served while the program runs (0: not served).
    DWORD m_nChartDataPage = 0;
    // 0 or 1 once a print from the command line has run (printed or not), else -1.
    int m_nCommandLinePrint = -1;
};

// Registry helpers (HKEY_CLASSES_ROOT here): FALSE/0 when the key cannot be opened or made.
namespace qvshow::registry {
BOOL DeleteTree(HKEY root, LPCWSTR subkey);
BOOL CopyKey(HKEY root, LPCWSTR destination, LPCWSTR source);
BOOL SetString(HKEY root, LPCWSTR subkey, LPCWSTR value, LPCWSTR valueName = nullptr);
} // namespace qvshow::registry
