// CQVApp: the application class of the three programs. Start-up and shut-down in their fixed
// order, languages and help, settings and per-user files, recent lists, shell and DDE commands,
// document macros, PDF output through the printer driver, the framework's message box and
// format lists, the autosave timer and the framework's type library.
#pragma once

#include "libs/qvcore/app/Formats.h"
#include "libs/qvcore/app/Languages.h"
#include "platform/mfc/CommandLineInfo.h"
#include "platform/mfcui/WinApp.h"

#include <memory>

class CQVAutoCorrArr;
class CQVDoc;
class CQVMultiDocTemplate;
class CMultiDocTemplate;
class CQVPath;
class CQVRecentFileList;
class CXAppUI;
class CQVFileDialog;
class CXRunApplication;
class CSpeller;
class CObArray;
class CCmdUI;
class CXTPCommandBars;
struct ITypeLib;
struct ITypeInfo;
struct PDFOptions;
namespace qvcore::seams {
class DdeHandler;
}

// The command line as the framework reads it: "!macro" names a macro to run, "/RegisterOnly"
// (any case) registers and ends; everything else is MFC's.
class CQVCommandLineInfo : public CCommandLineInfo {
public:
    CQVCommandLineInfo();
    ~CQVCommandLineInfo() override;
    void ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast) override;

    CString m_strMacro;
    BOOL m_bMacro = FALSE;
    BOOL m_bRegisterOnly = FALSE;
};

// Whether the command line prints with no display to show anything on: what a start shows (its
// splash) would be made and painted for nobody.
bool PrintsWithoutDisplay(const CCommandLineInfo& info);

// The notice of message 2038: which recent list changed (1 files, 2 folders).
struct QVRecentListNotice {
    int kind;
    CQVRecentFileList* list;
};
#define WM_QV_RECENTLISTCHANGED 2038

class CQVAutoDeleteManager;
class CXLanguageProvider;
class CSpellCurrentLanguage;
class CQVApp : public CWinApp {
    DECLARE_DYNCREATE(CQVApp)
public:
    CQVApp();
    ~CQVApp() override;

    static constexpr int AUTOSAVE_MINUTES_DEFAULT = 15;
    static constexpr int AUTOSAVE_MINUTES_MIN = 1;
    static constexpr int AUTOSAVE_MINUTES_MAX = 200;
    static constexpr int AUTOSAVE_TIMER_SECONDS = 10;
    static constexpr UINT_PTR AUTOSAVE_TIMER_ID = 0x2FACED;

    // ---- start-up and shut-down ----
    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL InitATL();
    // The register-only switch of the process ("/registeronly" as the first argument).
    static BOOL s_bRegisterOnly;

    // ---- type libraries ----
    virtual BOOL RegisterTypeLibrary();
    virtual GUID GetApplicationLibraryIID(WORD* pMajor = nullptr, WORD* pMinor = nullptr);
    virtual GUID GetApplicationIID();
    // Loaded on first use and kept; null (tried again next time) when not registered.
    ITypeLib* GetBaseTypeLib();
    ITypeLib* GetApplicationTypeLib();
    ITypeInfo* GetTypeInfo_Application();

    // ---- documents and templates ----
    // The macro editor's template for a program code (2 1435, 3 1432, 4 1433, 5 1434, 6 1436).
    BOOL AddBaseTemplates(int nProgramCode);
    // Every open CQVDoc, template by template.
    BOOL GetOpenDocuments(CObArray& docs);
    void ReCreateMenus();
    CDocument* OpenDocumentFile(LPCTSTR lpszFileName) override;
    CXAppUI* GetAppUI() { return m_pAppUI.get(); }
    CQVAutoDeleteManager* GetAutoDeleteManager() { return m_pAutoDeleteManager.get(); }

    // ---- autosave ----
    UINT_PTR StartAutosaveTimer();
    BOOL StopAutosaveTimer();
    void ResetAutosaveTimer() { m_nAutosaveSeconds = 0; }
    // Adds 10 seconds; each full minute every open document counts its own autosave down.
    void OnAutosaveTimer();
    static void CALLBACK AutosaveTimerProc(HWND hwnd, UINT msg, UINT_PTR id, DWORD time);
    int GetAutosaveMinutes();
    int GetAutosaveSecondsForTesting() const { return m_nAutosaveSeconds; }
    // Whether the application's file dialog is open (autosave waits then).
    BOOL IsFileDialogIsOpen() const { return m_bFileDialogOpen; }
    void SetFileDialogOpenForTesting(BOOL open) { m_bFileDialogOpen = open; }

    // ---- languages and help ----
    UINT GetCurrentAppMUILangID();
    UINT GetCurrentAppMUILangIDHelper(WORD langid);
    BOOL SetLanguageDLL(UINT id);
    void SetActiveLanguageID(UINT id) { m_nActiveLanguage = id; }
    UINT GetActiveLanguageID() const { return m_nActiveLanguage; }
    SLangsData GetActiveLanguageData();
    CString GetActiveLanguageLocalAbbr();
    CString GetFirstAvailableLanguageName() { return u"English"; }
    BOOL GetMatchOSLanguage() const { return m_bMatchOSLang; }
    void SetMatchOSLanguage(BOOL match) { m_bMatchOSLang = match; }
    HMODULE GetLanguageModule() const { return m_hLanguageModule; }
    void InitHelp(const CString& folder);
    void WinHelpW(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT) override;
    afx_msg void OnHelpUsersGuide();
    afx_msg void OnHelpOnlineSupport();
    BOOL IsThesaurusPresent(int language);
    virtual int GetCurSpelling() { return 0; }
    CSpeller* GetSpeller() { return m_pSpeller.get(); }
    const CString& GetHelpFilePath() const { return m_strHelpFile; }
    const CString& GetSupportHelpPath() const { return m_strSupportHelp; }
    const CString& GetContextHelpPath() const { return m_strContextHelp; }
    // The help-file path shown to MFC: the support file for context help (the frames switch).
    void UseSupportHelpFile(BOOL bSupport);

    // ---- settings, files and lists ----
    CQVPath& GetPath() { return *m_pPath; }
    CString GetGlobalSettingsFileName();
    virtual BOOL ReadSettings();
    virtual BOOL SaveSettings();
    BOOL ReadGlobalMacros();
    BOOL SaveGlobalMacros();
    void CopyLabelsSystemDB();
    CString GetAutocorrFilename(int language);
    CString GetAutocorrPathname(int language);
    BOOL SerializeAutoCorrectArr(BOOL bLoad, int language);
    virtual BOOL OnSpellingChange(int oldLanguage, int newLanguage);
    virtual BOOL AutoCorrArrUpdated() { return 1; }
    // The autocorrect list of the current language (the framework UI keeps it).
    CQVAutoCorrArr* GetAutoCorrArr();
    BOOL IsAutoCorrArrLoaded() const { return m_bAutoCorrLoaded; }
    BOOL LoadAutoCorrArr();
    CString GetPendingSaveDir();
    void SetPendingSaveDir(const CString& folder) { m_strPendingSaveDir = folder; }
    virtual void SetOpenFolder(const CString&) {}
    virtual CString GetTemplatePath() { return CString(); }

    CQVRecentFileList* GetRecentFiles() { return m_pRecentFiles; }
    CQVRecentFileList* GetRecentFolders() { return m_pRecentFolders; }
    void SetNumRecentFilesAndDirs(int count);
    void AddToRecentFileList(LPCTSTR lpszPathName) override;
    virtual BOOL OnOpenRecentFile(UINT nID);
    virtual BOOL OnOpenRecentFolder(UINT nID);
    void ResetRecentList(CQVRecentFileList* list);
    void ResetRecentFileList();
    void ResetRecentFolderList();
    void OnRecentListChanged(CQVRecentFileList* list);
    afx_msg void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
    afx_msg void OnUpdateRecentDirMenu(CCmdUI* pCmdUI);
    afx_msg void OnUpdateRecentDirMenuItems(CCmdUI* pCmdUI);
    void EnableMenuItem(CCmdUI* pCmdUI, BOOL bEnable);

    // ---- shell commands, DDE and macros ----
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
    BOOL ParseDocMacroStr(CString& path, CString& macro);
    BOOL OpenDocMacro(const CString& text);
    BOOL RunMacro(const CString& name, BOOL bUseDocumentMacros, const CString& documentPath);
    BOOL RunApplication(LPCTSTR lpszProgram, LPCTSTR lpszArgument);
    virtual void initDDE();
    virtual void exitDDE(BOOL bFinal);
    virtual void execDDECommand();
    virtual void endOfInitInstance();
    BOOL OnDDECommand(LPTSTR lpszCommand) override;
    void UpdateDefaultAssociatins();
    void ShowIPMMessages();
    BOOL IsStartedUp() const { return m_bStartup; }
    qvcore::seams::DdeHandler* GetDdeHandler() { return m_pDdeHandler.get(); }
    afx_msg void OnFileNew();
    afx_msg void OnMacrosDlg();
    afx_msg void OnMacrosEditor();
    afx_msg void OnMacrosFormEditor();
    afx_msg void OnMacroAccelerator(UINT nID);
    afx_msg void OnMacroToolbarButtons(UINT nID);
    virtual void OnWebOpen();
    virtual void OnExternalTool(UINT nID);
    virtual void OnFileOpenSaveOptions() {}
    void ShowMacroDlg(CQVDoc* pDoc);
    virtual void OpenFolder(const CString& folder);
    // The application's one classic file dialog: made on the first call through the CXAppUI
    // member with these arguments, later calls answer it unchanged. DestroyFileDialog deletes it.
    CQVFileDialog& GetFileDialog(int bOpen, LPCWSTR defExt, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                                 CWnd* parent);
    void DestroyFileDialog();
    // The properties command of the classic dialog's Properties button (0: none).
    int m_nPropsCmdId = 0;
    virtual BOOL GetDocMacroCollections(CObArray& arr, BOOL bFlag);
    CMultiDocTemplate* GetSyntaxEditDocTemplate() { return m_pSyntaxEditTemplate; }
    static CXTPCommandBars* PASCAL GetCommandBars();
    void QvUpdateRegistry(REFCLSID clsid, CDocTemplate* pTemplate, int nAppType, LPCTSTR* rglpszRegister,
                          LPCTSTR* rglpszOverwrite);

    // ---- PDF and XPS through the printer driver ----
    BOOL LoadPDFDriver();
    BOOL UnloadPDFDriver();
    HANDLE IsPrintingToPDF() const { return m_hPDFDriver; }
    HANDLE GetPDFLibrary() const { return m_hPDFDriver; }
    BOOL ExistsPDFDLL();
    BOOL EnablePDFPrinter();
    HDC CreatePDFDC(int orientation, int paperWidth, int paperLength, int paperCode);
    int ApplyPDFPrintOptions(const PDFOptions& options);
    int SetEncryption(const CString& pdfPath, const PDFOptions& options);
    BOOL CreateXpsBasedOnPdf(const CString& pdf, const CString& password, const CString& xps, int n1, int n2);
    static void DiscardMultilanguageOption(PDFOptions& options);
    static void SetPDFConcatOptions(PDFOptions& options);

    // ---- message box and format lists ----
    int QVDoMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp, UINT nIDCaption);
    virtual BOOL FillDocFmtArr(CQVDocFmtArr& arr, const CString& filter, const CUIntArray* pDrop = nullptr);
    virtual BOOL FillDocFmtArrOpen(CQVDocFmtArr& arr);
    virtual BOOL FillDocFmtArrSave(CQVDocFmtArr& arr, int which);
    virtual int GetNativeSaveFilterIndex() { return 1; }
    virtual int GetDefaultOpenFilterIdx();
    virtual int GetDefaultSaveFilterIdx();
    virtual void SetDefaultOpenFilterIdx(int index);
    virtual void SetDefaultSaveFilterIdx(int index);
    virtual void OnSaveFileDialogState() {}
    virtual void OnLoadFileDialogState() {}

    // ---- launchers and messaging ----
    BOOL RunWrite();
    BOOL RunData();
    BOOL RunSpread();
    BOOL RunDraw();
    BOOL RunPaint();
    BOOL RunPresentation();
    BOOL RunPhotoAlbum();
    BOOL RunMail();
    BOOL RunLauncher();
    // The application forces the ribbon style on its frames.
    BOOL m_bForceRibbon = FALSE;
    CString m_strProgramString; // the third string kept for the programs

protected:
    DECLARE_MESSAGE_MAP()

private:
    BOOL RunMacroAddress(const CString& macro);
    void LoadLanguageTableOnce();

    std::unique_ptr<CQVPath> m_pPath;
    std::unique_ptr<CXAppUI> m_pAppUI;
    // Process-wide objects and interfaces released at exit, after the macro forms.
    std::unique_ptr<CQVAutoDeleteManager> m_pAutoDeleteManager;
    CQVFileDialog* m_pFileDialog = nullptr; // owned
    std::unique_ptr<CXRunApplication> m_pRunApp;
    // What the shared and spelling libraries ask for the current language; installed for them
    // by the newest program, each program's own.
    std::unique_ptr<CXLanguageProvider> m_pShareLanguage;
    std::unique_ptr<CSpellCurrentLanguage> m_pSpellLanguage;
    std::unique_ptr<CSpeller> m_pSpeller;
    std::unique_ptr<qvcore::seams::DdeHandler> m_pDdeHandler;
    CQVRecentFileList* m_pRecentFolders = nullptr; // owned
    CQVRecentFileList* m_pRecentFiles = nullptr;   // owned
    CMultiDocTemplate* m_pSyntaxEditTemplate = nullptr; // the application's
    CString m_strSupportHelp;
    CString m_strContextHelp;
    CString m_strHelpFile; // what m_pszHelpFilePath shows
    CString m_strPendingSaveDir;
    UINT m_nActiveLanguage = 0;
    BOOL m_bMatchOSLang = TRUE;
    HMODULE m_hLanguageModule = nullptr;
    HANDLE m_hPDFDriver = nullptr;
    BOOL m_bAutoCorrLoaded = FALSE;
    UINT_PTR m_nAutosaveTimer = 0;
    int m_nAutosaveSeconds = 0;
    int m_nOpenFilterIdx = -1;
    int m_nSaveFilterIdx = -1;
    BOOL m_bFileDialogOpen = FALSE;
    BOOL m_bStartup = FALSE;
    int m_nThesaurusLanguage = -1;
    BOOL m_bThesaurus = FALSE;
    ITypeLib* m_pBaseTypeLib = nullptr;
    ITypeLib* m_pAppTypeLib = nullptr;
    ITypeInfo* m_pAppTypeInfo = nullptr;
};
