// CQVApp: construction, start-up and shut-down, type libraries, templates and the autosave timer.
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/app/ServerRegistration.h"

#include "libs/qvcore/app/CommandLine.h"
#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/app/QVRecentFileList.h"
#include "libs/qvcore/app/Settings.h"
#include "libs/qvcore/app/XAppUI.h"
#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/frame/QVMultiDocTemplate.h"
#include "libs/qvcore/macros/AutoObjects.h"
#include "libs/qvcore/seams/Seams.h"
#include "platform/com/TypeLib.h"
#include "platform/mfc/Array.h"
#include "platform/mfcui/OleApp.h"
#include "platform/mfcui/OleDispatchDriver.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "platform/win/WString.h"
#include "platform/mfc/AfxResource.h"
#include "support/qvcells/Init.h"
#include "support/qvshare/shell/RunApplication.h"
#include "support/qvshare/shell/Shell.h"
#include "support/qvspell/Languages.h"
#include "support/qvspell/Speller.h"

namespace {

constexpr GUID kFrameworkLibId = qvcom::ParseGuidLiteral("B8D7BAE1-093B-11CF-85AA-00608CF6711A");

// The language callbacks of the shared libraries.
class CQVGetCurrentLanguage final : public CXLanguageProvider {
public:
    UINT GetLanguageID() override
    {
        CQVApp* app = QVGetApp();
        return app ? app->GetActiveLanguageID() : 0;
    }
};
class CQVGetCurrentLanguageSpell final : public CSpellCurrentLanguage {
public:
    UINT GetCurrentLanguage() override
    {
        CQVApp* app = QVGetApp();
        return app ? app->GetActiveLanguageData().lcid : 0;
    }
};

CString RunningProgram()
{
    char16_t path[MAX_PATH * 2] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    return path;
}

} // namespace

BOOL CQVApp::s_bRegisterOnly = FALSE;

// ---- CQVCommandLineInfo ----

CQVCommandLineInfo::CQVCommandLineInfo() = default;
CQVCommandLineInfo::~CQVCommandLineInfo() = default;

bool PrintsWithoutDisplay(const CCommandLineInfo& info)
{
    const bool print =
        info.m_nShellCommand == CCommandLineInfo::FilePrint || info.m_nShellCommand == CCommandLineInfo::FilePrintTo;
    // A print shows no window, on a display or not (the command line kept it off the display).
    return print;
}

void CQVCommandLineInfo::ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast)
{
    if (!bFlag && !m_bMacro && pszParam && pszParam[0] == u'!') {
        CString name = pszParam + 1;
        // A name the macro library refuses is dropped.
        if (qvcore::seams::Get().macroIsValidName(name)) {
            m_strMacro = name;
            m_bMacro = TRUE;
        }
        ParseLast(bLast);
        return;
    }
    if (bFlag && pszParam && lstrcmpiW(pszParam, u"RegisterOnly") == 0) {
        m_bRegisterOnly = TRUE;
        ParseLast(bLast);
        return;
    }
    CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
}

// ---- CQVApp ----

IMPLEMENT_DYNCREATE(CQVApp, CWinApp)

BEGIN_MESSAGE_MAP(CQVApp, CWinApp)
    ON_COMMAND(ID_FILE_NEW, &CQVApp::OnFileNew)
    ON_COMMAND(1502, &CQVApp::OnMacrosDlg)
    ON_COMMAND_RANGE(45301, 45400, &CQVApp::OnMacroAccelerator)
    ON_COMMAND_RANGE(256, 356, &CQVApp::OnMacroToolbarButtons)
    ON_COMMAND(45157, &CQVApp::OnWebOpen)
    ON_COMMAND_RANGE(45069, 45079, &CQVApp::OnExternalTool)
    ON_COMMAND(45051, &CQVApp::OnFileOpenSaveOptions)
    ON_COMMAND_EX_RANGE(45053, 45067, &CQVApp::OnOpenRecentFolder)
    ON_COMMAND_EX_RANGE(45167, 45181, &CQVApp::OnOpenRecentFile)
    ON_UPDATE_COMMAND_UI(45166, &CQVApp::OnUpdateRecentFileMenu)
    ON_UPDATE_COMMAND_UI(45052, &CQVApp::OnUpdateRecentDirMenu)
    ON_UPDATE_COMMAND_UI_RANGE(45053, 45067, &CQVApp::OnUpdateRecentDirMenuItems)
END_MESSAGE_MAP()

CQVApp::CQVApp()
{
    m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART | AFX_RESTART_MANAGER_SUPPORT_RECOVERY |
                                     AFX_RESTART_MANAGER_REOPEN_PREVIOUS_FILES;
    EnableAutomation();
    // Known from construction: frames and menus ask for the program folder before start-up.
    m_pPath = std::make_unique<CQVPath>(RunningProgram());
    m_pRecentFolders = new CQVRecentFileList(0, u"Dirs", u"Dir%d", 15, 30);
    m_pRecentFiles = new CQVRecentFileList(0, u"Files", u"File%d", 15, 30);
    m_pAppUI = std::make_unique<CXAppUI>();
    m_pAutoDeleteManager = std::make_unique<CQVAutoDeleteManager>();
    m_pRunApp = std::make_unique<CXRunApplication>();
    m_pShareLanguage = std::make_unique<CQVGetCurrentLanguage>();
    m_pSpellLanguage = std::make_unique<CQVGetCurrentLanguageSpell>();
    share_langid = m_pShareLanguage.get();
    spell_langid = m_pSpellLanguage.get();
}

CQVApp::~CQVApp()
{
    DestroyFileDialog();
    // MFC must not see the help path after the text that holds it is gone.
    m_pszHelpFilePath = nullptr;
    // A program started after this one keeps the hooks it installed.
    if (share_langid == m_pShareLanguage.get())
        share_langid = nullptr;
    if (spell_langid == m_pSpellLanguage.get())
        spell_langid = nullptr;
    delete m_pRecentFolders;
    delete m_pRecentFiles;
    if (m_pAppTypeInfo)
        m_pAppTypeInfo->Release();
    if (m_pAppTypeLib)
        m_pAppTypeLib->Release();
    if (m_pBaseTypeLib)
        m_pBaseTypeLib->Release();
    if (m_hLanguageModule)
        FreeLibrary(m_hLanguageModule);
    UnloadPDFDriver();
    if (QVGetModuleState()->m_pApp == this)
        QVGetModuleState()->m_pApp = nullptr;
}

BOOL CQVApp::InitATL() { return 1; }

BOOL CQVApp::InitInstance()
{
    auto& hooks = qvcore::seams::Get();
    // 1-2: the program's path (taken at construction); dictionaries beside it.
    m_pSpeller = std::make_unique<CSpeller>();
    m_pSpeller->setDictionaryFolder(m_pPath->GetProgramFolder());
    m_pSpeller->setPrimarySpellLanguage(1);
    // 3: a DDE start keeps its commands until start-up has finished.
    CCommandLineInfo info;
    ParseCommandLine(info);
    if (info.m_nShellCommand == CCommandLineInfo::FileDDE)
        initDDE();
    // 4-5
    m_bStartup = TRUE;
    const auto& args = qvmfc::GetCommandLineArgs();
    if (!args.empty() && args[0] == u"/registeronly")
        s_bRegisterOnly = TRUE;
    // 6-9
    AfxOleInit();
    QVGetModuleState()->m_pApp = this;
    SetRegistryKey(u"Orvanta 5.0");
    if (!InitATL())
        return FALSE;
    // 10: the language resource library.
    if (!SetLanguageDLL(GetCurrentAppMUILangID()))
        return FALSE;
    // 11: in-product messaging; its failure ends start-up.
    if (!s_bRegisterOnly && !hooks.ipmInit(info.m_nShellCommand == CCommandLineInfo::FileDDE))
        return FALSE;
    // 12-14
    QVCellInit();
    RegisterTypeLibrary();
    const unsigned who = WhoAmI();
    if (!s_bRegisterOnly && who != 7 && who != 2) {
        hooks.initGlobalMacros();
        ReadGlobalMacros();
        ReadSettings();
    }
    // 15
    BOOL result = CWinApp::InitInstance();
    // 16-19: profile folders and recent lists.
    WriteProfileString(u"", u"LastSaveDir", GetProfileString(u"", u"DefaultSaveDir", u".\\"));
    WriteProfileString(u"", u"LastOpenDir", GetProfileString(u"", u"DefaultOpenDir", u".\\"));
    m_pRecentFolders->ReadList();
    m_pRecentFiles->ReadList();
    LoadStdProfileSettings(15);
    SetNumRecentFilesAndDirs(int(GetProfileInt(u"", u"NumRecentFilesAndDirs", 10)));
    // 20-23
    StartAutosaveTimer();
    ResetAutosaveTimer();
    EnableHtmlHelp();
    CopyLabelsSystemDB();
    return result;
}

int CQVApp::ExitInstance()
{
    auto& hooks = qvcore::seams::Get();
    // 1: MFC's own clean-up does no DDE work.
    m_atomApp = m_atomSystemTopic = 0;
    exitDDE(TRUE);
    StopAutosaveTimer();
    QVCloseRunningDatabases(0);
    const unsigned who = WhoAmI();
    if (!s_bRegisterOnly) {
        qvcore::WriteSettingDword(HKEY_CURRENT_USER, qvcore::kCommonKey, u"LangID", m_nActiveLanguage);
        if (who != 7 && who != 2) {
            hooks.closeMacroForms();
            if (hooks.haveGlobalMacros()) {
                SaveSettings();
                SaveGlobalMacros();
            }
        }
    }
    hooks.exitGlobalMacros();
    m_pAutoDeleteManager.reset();
    hooks.ipmRelease();
    if (!s_bRegisterOnly)
        EndRunning();
    // The cell engine (qvcells) keeps nothing that must be ended at exit.
    // The recent lists after settings and macros, and after messaging.
    m_pRecentFolders->WriteList();
    m_pRecentFiles->WriteList();
    QVGetModuleState()->m_mapTransportFileNames.RemoveAll(TRUE);
    return CWinApp::ExitInstance();
}

// ---- type libraries ----

BOOL CQVApp::RegisterTypeLibrary()
{
    // Written once for the program's and the framework's files on this profile.
    if (QVStartRegistrationCurrent(u"framework type library", {u"TypeLib\\{B8D7BAE1-093B-11CF-85AA-00608CF6711A}"}))
        return TRUE;
    const BOOL registered = AfxOleRegisterTypeLib(AfxGetInstanceHandle(), kFrameworkLibId, u"qvcore.dll");
    if (registered)
        QVMarkStartRegistration(u"framework type library");
    return registered;
}

GUID CQVApp::GetApplicationLibraryIID(WORD* pMajor, WORD* pMinor)
{
    if (pMajor)
        *pMajor = 0;
    if (pMinor)
        *pMinor = 0;
    return GUID_NULL;
}

GUID CQVApp::GetApplicationIID() { return GUID_NULL; }

ITypeLib* CQVApp::GetBaseTypeLib()
{
    if (!m_pBaseTypeLib && FAILED(LoadRegTypeLib(kFrameworkLibId, 5, 0, 9, &m_pBaseTypeLib)))
        m_pBaseTypeLib = nullptr;
    return m_pBaseTypeLib;
}

ITypeLib* CQVApp::GetApplicationTypeLib()
{
    if (!m_pAppTypeLib) {
        WORD major = 0, minor = 0;
        GUID lib = GetApplicationLibraryIID(&major, &minor);
        if (lib == GUID_NULL || FAILED(LoadRegTypeLib(lib, major, minor, 9, &m_pAppTypeLib)))
            m_pAppTypeLib = nullptr;
    }
    return m_pAppTypeLib;
}

ITypeInfo* CQVApp::GetTypeInfo_Application()
{
    if (!m_pAppTypeInfo) {
        ITypeLib* lib = GetApplicationTypeLib();
        if (!lib || FAILED(lib->GetTypeInfoOfGuid(GetApplicationIID(), &m_pAppTypeInfo)))
            m_pAppTypeInfo = nullptr;
    }
    return m_pAppTypeInfo;
}

// ---- documents and templates ----

BOOL CQVApp::AddBaseTemplates(int nProgramCode)
{
    auto& hooks = qvcore::seams::Get();
    UINT id = 0;
    switch (nProgramCode) {
    case 2:
        id = 1435;
        break;
    case 3:
        id = 1432;
        break;
    case 4:
        id = 1433;
        break;
    case 5:
        id = 1434;
        break;
    case 6:
        id = 1436;
        break;
    default:
        id = hooks.getSyntaxEditTemplateId();
        break;
    }
    hooks.setSyntaxEditTemplateId(id);
    if (CMultiDocTemplate* t = hooks.createSyntaxEditTemplate(id)) {
        m_pSyntaxEditTemplate = t;
        AddDocTemplate(t);
    }
    hooks.finishMacroSetup();
    return 1;
}

BOOL CQVApp::GetOpenDocuments(CObArray& docs)
{
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos) {
        CDocTemplate* t = GetNextDocTemplate(pos);
        POSITION dp = t ? t->GetFirstDocPosition() : nullptr;
        while (dp)
            if (auto* doc = dynamic_cast<CQVDoc*>(t->GetNextDoc(dp)))
                docs.Add(doc);
    }
    return 1;
}

void CQVApp::ReCreateMenus()
{
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos)
        if (auto* t = dynamic_cast<CQVMultiDocTemplate*>(GetNextDocTemplate(pos)))
            t->ReCreateMenu();
}

// ---- autosave ----

UINT_PTR CQVApp::StartAutosaveTimer()
{
    m_nAutosaveTimer = ::SetTimer(nullptr, AUTOSAVE_TIMER_ID, AUTOSAVE_TIMER_SECONDS * 1000, &CQVApp::AutosaveTimerProc);
    return m_nAutosaveTimer;
}

BOOL CQVApp::StopAutosaveTimer()
{
    if (!m_nAutosaveTimer)
        return FALSE;
    BOOL ok = ::KillTimer(nullptr, m_nAutosaveTimer);
    m_nAutosaveTimer = 0;
    return ok;
}

void CALLBACK CQVApp::AutosaveTimerProc(HWND, UINT, UINT_PTR, DWORD)
{
    if (CQVApp* app = QVGetApp())
        app->OnAutosaveTimer();
}

void CQVApp::OnAutosaveTimer()
{
    m_nAutosaveSeconds += AUTOSAVE_TIMER_SECONDS;
    if (m_nAutosaveSeconds < 60)
        return;
    CObArray docs;
    GetOpenDocuments(docs);
    for (INT_PTR i = 0; i < docs.GetSize(); ++i)
        static_cast<CQVDoc*>(docs.GetAt(i))->OnAutosaveTimer();
    m_nAutosaveSeconds = 0;
}

int CQVApp::GetAutosaveMinutes()
{
    BOOL enabled = FALSE;
    int minutes = AUTOSAVE_MINUTES_DEFAULT;
    qvcore::seams::Get().readAutosaveSettings(enabled, minutes);
    return minutes;
}
