// CWApp: the word processor's application object. Start-up is serialised between processes by
// a named mutex; it runs the framework's start-up, builds the font list and caption labels,
// registers the document template, creates the main frame, restores the window placement and
// carries out the shell command. Exit stores the caption labels and closes the clipboard
// document before the framework's exit.
#pragma once

#include "apps/qvwrite/application/ExeModule.h"
#include "libs/qvcore/app/QVApp.h"
#include "platform/mfc/Array.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/OleApp.h"

#include <functional>
#include <memory>
#include <string>

class CWDocument;
class CWMultiDocTemplate;
class CXLogoWnd;
class CXEnumFont;
struct tagWINDOWPLACEMENT;

// The start-up mutex of the word processor: held from construction (waiting at most the
// bound for another starting instance) until Release or destruction. A wait that runs out
// starts without it and logs one line; an abandoned mutex is taken as usual.
class CWStartupLock {
public:
    static constexpr const char16_t* Name = u"Orvanta.Write.LockInitealizationProcess.771006";
    static constexpr DWORD DefaultWaitMs = 60000;

    explicit CWStartupLock(DWORD waitMs = DefaultWaitMs);
    ~CWStartupLock();
    CWStartupLock(const CWStartupLock&) = delete;
    CWStartupLock& operator=(const CWStartupLock&) = delete;

    BOOL IsHeld() const { return m_held; }
    void Release();

private:
    HANDLE m_mutex = nullptr;
    BOOL m_held = FALSE;
};

class CWApp : public CQVApp {
    DECLARE_DYNAMIC(CWApp)
public:
    static constexpr const char16_t* ProgramKey = u"Software\\Orvanta 5.0\\Orvanta Write";
    static constexpr const char16_t* PlacementSection = u"QVWRITEWP";
    static constexpr const char16_t* CaptionSection = u"Caption";
    static constexpr int BuiltInCaptionLabels = 4;

    CWApp();
    ~CWApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL SaveAllModified() override;
    GUID GetApplicationLibraryIID(WORD* pMajor = nullptr, WORD* pMinor = nullptr) override;
    GUID GetApplicationIID() override;

    // ---- fonts ----
    void BuildFontList();
    // Index of the face in the font list (charset above 255: any); 0xFFFF when none, -1
    // without a list.
    int FindFont(LPCTSTR lpszFace, UINT nCharSet) const;
    LPCTSTR GetFontFaceName(int index) const;
    // The program's font list; null before it is built.
    const CXEnumFont* GetFontList() const { return m_pFontList.get(); }

    // ---- caption labels ----
    void LoadCaptionLabels();
    void StoreCaptionLabels();
    CStringArray& GetCaptionLabels() { return m_captionLabels; }

    // ---- documents ----
    CWMultiDocTemplate* GetWTemplate() const { return m_pTemplate; }
    CWDocument* GetClipboardDocument() const { return m_pClipboardDocument; }
    // Closes the document in the slot (the process-wide one without a slot) and makes a new one.
    void RecreateClipboardDocument(CWDocument** slot = nullptr);
    // A new document filled from a template file (an ordinary new one when it is missing).
    CDocument* NewFromTemplate(const CString& path, BOOL asTemplate);

    // New document from the default template (its file missing: an empty document).
    afx_msg void OnFileNewDefault();
    // The New dialog (38528): a new document from the chosen template (or a blank one), as a
    // template when the dialog says so; nothing when cancelled.
    afx_msg void OnFileNewDialog();
    // The open dialog (57601, 38529): the chosen file opened (an open one activated); nothing
    // when cancelled. It starts in the folder set for the next open.
    afx_msg void OnFileOpen();
    // Save All (38531): each modified document is asked about and saved, as on closing.
    afx_msg void OnFileSaveAll();
    // The folder the next open dialog starts in (cut to 259 characters); empty: the dialog's own.
    void SetOpenFolder(const CString& folder) override;
    // The open dialog started in the folder.
    void OpenFolder(const CString& folder) override;
    // The options sheet from its commands; after OK the options are applied and saved.
    afx_msg void OnOptions();
    afx_msg void OnAutoCorrectOptions();
    afx_msg void OnAutoTextOptions();
    afx_msg void OnMessageOptions();
    void OnFileOpenSaveOptions() override;
    // The about box (resource 14000).
    afx_msg void OnAppAbout();
    // The tip of the day.
    afx_msg void OnTipOfTheDay();
    // An OpenDocument text converted by the outside converter and opened as DOCX.
    afx_msg void OnImportOdf();

    // Empties and closes the clipboard document.
    void CloseClipboardDocument();
    // The spelling language the main frame chose; also the speller's primary language.
    WORD GetSpellingLanguage() const { return m_nSpellingLanguage; }
    void SetSpellingLanguage(WORD language);

    CExeModule& GetModule() { return m_module; }
    BOOL IsRegisterOnly() const { return m_bRegisterOnly; }
    BOOL GetLastSaveAllAnswer() const { return m_bLastSaveAll; }

    // Tests: the start-up and exit steps, one line each, and the start-up mutex's bound.
    static std::function<void(const char*)> s_stepLog;
    static DWORD s_startupWaitMs;
    // The character set of the keyboard's input language that the views last took (ANSI first).
    int m_nInputCharset = 0;

protected:
    DECLARE_MESSAGE_MAP()

private:
    void Step(const char* name) const;
    void RegisterFileTypes();

    CExeModule m_module;
    // Serves the document class to containers and automation clients.
    COleTemplateServer m_server;
    std::unique_ptr<CXEnumFont> m_pFontList;
    std::unique_ptr<CXLogoWnd> m_pSplash;
    CDC m_displayIC;
    CStringArray m_captionLabels;
    CWMultiDocTemplate* m_pTemplate = nullptr; // owned by the application's template list
    CWDocument* m_pClipboardDocument = nullptr;
    BOOL m_bRegisterOnly = FALSE;
    BOOL m_bLastSaveAll = TRUE;
    CString m_strFolderForOpen;
    // 0 or 1 once a print from the command line has run (printed or not), else -1.
    int m_nCommandLinePrint = -1;
    LONG m_nDrawingSession = 0; // the drawing-object session, closed last at exit
    WORD m_nSpellingLanguage = 0;
};

// The window placement under the program's key (values "Init", "Flags", "Show Command", ...).
void SaveWindowPlacement(LPCTSTR section, const tagWINDOWPLACEMENT& placement);
// FALSE when none has been stored ("Init" missing or 0); missing values keep placement's.
BOOL LoadWindowPlacement(LPCTSTR section, tagWINDOWPLACEMENT& placement);
