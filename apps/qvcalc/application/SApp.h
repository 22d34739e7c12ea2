// CSApp: the spreadsheet's application object. Start-up opens the drawing-object session, runs
// the framework's start-up, starts sockets and OLE, shows the splash when the command line asks
// for it, registers the workbook template, builds the palettes
// and loads the settings and fill lists, creates the main frame, places it and carries out the
// shell command (new, open and print; a print from the command line ends the program with 0
// when the job printed, else 1). Exit runs in the reverse order.
#pragma once

#include "libs/qvcore/app/QVApp.h"

#include <functional>
#include <memory>

class CDC;
class COleTemplateServer;
class CSMultiDocTemplate;
class CXEnumFont;
class CXLogoWnd;

class CSApp : public CQVApp {
    DECLARE_DYNAMIC(CSApp)
public:
    CSApp();
    ~CSApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    // The framework's message boxes (AfxMessageBox) while the program lives: the shared box,
    // captioned with the program's name (string 11452).
    virtual int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt);
    // The framework's idle pass, then every workbook's sheets with its format tables current
    // (the previous ones restored); TRUE when any asks for more.
    BOOL OnIdle(LONG lCount) override;
    // Every workbook asked to save its changes; when all agreed, the user's hold on the
    // automation object goes (the program may end with its last client).
    BOOL SaveAllModified() override;
    // The user's template folder of the settings.
    CString GetTemplatePath() override;
    // A workbook opened without a window (the template opens files without a frame) is given
    // its frame and view, so that the shell's open and print commands find a view.
    CDocument* OpenDocumentFile(LPCTSTR lpszFileName) override;
    // The workbook of that exact path activated when it is open; else opened as the type (0:
    // by its extension) in a window of its own. Null when it cannot be opened.
    CDocument* OpenWorkbookAs(const CString& path, int type);
    // The open dialog started in the folder; a workbook already open under the chosen path is
    // activated instead of opened again.
    void OpenFolder(const CString& folder) override;
    // The options sheet at its file-format page (8); applied on OK.
    void OnFileOpenSaveOptions() override;
    // The file types' format lists (FileDialogs.h); the save and full lists remember where the
    // native type went.
    BOOL FillDocFmtArrOpen(CQVDocFmtArr& arr) override;
    BOOL FillDocFmtArrSave(CQVDocFmtArr& arr, int which) override;
    virtual BOOL FillDocFmtArrAll(CQVDocFmtArr& arr);
    int GetNativeSaveFilterIndex() override { return m_nNativeSaveFilterIndex; }
    GUID GetApplicationLibraryIID(WORD* pMajor = nullptr, WORD* pMinor = nullptr) override;
    GUID GetApplicationIID() override;
    // The active spelling language of the settings, as a 16-bit number.
    int GetCurSpelling() override;

    CSMultiDocTemplate* GetSTemplate() const { return m_pTemplate; }
    // The workbook template's class object (the workbook's OLE class); revoked at the exit.
    const COleTemplateServer& GetTemplateServer() const { return *m_pServer; }
    BOOL IsRegisterOnly() const { return m_bRegisterOnly; }
    // Pushes the spelling settings to the speller (at start-up and when they change).
    void ApplySpellingSettings();
    int GetSpellLanguageApplied() const { return m_nSpellLanguageApplied; }
    BYTE GetSpellErrorColor() const { return m_nSpellErrorColor; }
    // The installed fonts, enumerated at start on the default printer's DC; null before the start
    // and after the exit.
    CXEnumFont* GetFontEnumerator() const { return m_pFontEnumerator.get(); }
    // The message number registered as "MSH_WHEELSUPPORT_MSG".
    UINT GetWheelMessage() const { return m_nWheelMessage; }
    // Warning 10057 naming the program of the command string (its line 1).
    static void WarnRunFailed(UINT stringId);

    // Tests: the start-up and exit steps, one line each.
    static std::function<void(const char*)> s_stepLog;

protected:
    // File Open: the open dialog over the file types; the chosen filter decides the type.
    afx_msg void OnFileOpenDialog();
    // Print set-up: the scaling of the active sheet in the dialog; after OK every open
    // workbook's active sheet takes it.
    afx_msg void OnPrintSetup();
    // Enabled while the active workbook window shows a sheet.
    afx_msg void OnUpdatePrintSetup(CCmdUI* pCmdUI);
    // The about box, named by the first line of string 11452.
    afx_msg void OnAppAbout();
    // Help: nothing.
    afx_msg void OnHelpNothing() {}
    // New: an untitled workbook made from "Normal.qxt" of the template folder (a blank one
    // when the folder has none).
    afx_msg void OnFileNewFromNormal();
    // New from the templates dialog: its chosen template (none: a blank workbook) and its
    // option become the next new workbook's; Cancel makes none.
    afx_msg void OnFileNewDialog();
    // Save all: every open workbook saves (an untitled one asks for its name).
    afx_msg void OnFileSaveAll();
    // Close all: each workbook is asked to save its changes; the first refusal stops the rest.
    afx_msg void OnCloseAll();
    afx_msg void OnUpdateCloseAll(CCmdUI* pCmdUI);
    // The suite's launcher, database, drawing, word-processor and paint programs; one that
    // cannot start is named in a warning.
    afx_msg void OnRunProgram(UINT nID);
    // Where AfxMessageBox sends its boxes: the running application's DoMessageBox.
    static int AppMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt);
    DECLARE_MESSAGE_MAP()

private:
    void Step(const char* name) const;
    // The default printer's paper, orientation and name into the settings, and the font
    // enumerator on its DC (on none without a printer); the fonts join the application's list.
    void SetUpDefaultPrinter();
    // Register-only start: the ".qzs" tree of the classes root goes, then the extension is
    // registered afresh for the workbook's ProgID with its icon and open and print commands.
    void RegisterFileTypes();

    CSMultiDocTemplate* m_pTemplate = nullptr; // owned by the application's template list
    BOOL m_bRegisterOnly = FALSE;
    UINT m_nWheelMessage = 0;
    int m_nSpellLanguageApplied = 0;
    BYTE m_nSpellErrorColor = 16; // 16: misspelt text keeps its colour
    LONG m_nDrawingSession = 0;
    BOOL m_bSessionOpen = FALSE;
    // 0 or 1 once a print from the command line has run (printed or not), else -1.
    int m_nCommandLinePrint = -1;
    int m_nNativeSaveFilterIndex = 1;
    std::unique_ptr<CDC> m_pFontDC; // the default printer's, kept for the enumerator
    std::unique_ptr<CXEnumFont> m_pFontEnumerator;
    std::unique_ptr<CXLogoWnd> m_pSplash; // made once; shown for the start-up when asked
    std::unique_ptr<COleTemplateServer> m_pServer;
};
