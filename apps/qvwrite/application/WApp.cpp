#include "apps/qvwrite/application/WApp.h"
#include "apps/qvwrite/dialogs/NewFileDlg.h"

#include "apps/qvwrite/application/OdfImport.h"
#include "apps/qvwrite/automation/AApplication.h"
#include "apps/qvwrite/dialogs/DateTimeDlg.h"
#include "apps/qvwrite/dialogs/TipDlg.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/dialogs/OptionsDlg.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/frames/Shading.h"
#include "apps/qvwrite/frames/WChildFrame.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/frames/WMultiDocTemplate.h"
#include "apps/qvwrite/view/InPlaceFrame.h"
#include "apps/qvwrite/view/WView.h"
#include "libs/qvdialogs/setup/QvDialogsDll.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/macros/GlobalMacros.h"
#include "libs/qvom/app/Exports.h"
#include "libs/qvow/rsrc/ResourceStrings.h"
#include "libs/qvow/session/Session.h"
#include "libs/qvow/sty/StyleManager.h"

#include "platform/mfc/AfxResource.h"
#include "libs/qvcore/app/CommandLine.h"
#include "libs/qvcore/files/FileDlgManager.h"
#include "platform/mfc/CommandLineInfo.h"
#include "platform/mfcui/AfxSock.h"
#include "platform/mfcui/AppMain.h"
#include "platform/mfcui/FileDialog.h"
#include "platform/mfcui/LeftOut.h"
#include "platform/mfcui/OleApp.h"
#include "platform/mfcui/OleDataSource.h"
#include "platform/user/ShellDrop.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "libs/qvcore/app/ServerRegistration.h"
#include "platform/win/File.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "platform/win/Sync.h"
#include "platform/win/WString.h"
#include "support/qvshare/dialogs/CommonDialogs.h"
#include "support/qvshare/ui/EnumFont.h"
#include "support/qvshare/ui/Windows.h"
#include "support/qvspell/Speller.h"

#include <algorithm>
#include <string>

namespace {

constexpr UINT IdsAutoCaptionPicture = 14739;
constexpr UINT IdsAutoCaptionObject = 14804;
constexpr UINT IdsAutoCaptionThird = 14721;
constexpr UINT BuiltInCaptionIds[CWApp::BuiltInCaptionLabels] = {14655, 14907, 14845, 14766};
constexpr UINT IdsNoTemplate = 61700;
constexpr UINT IdsOleFailed = 14641;
constexpr UINT IdsSocketsFailed = 14642;
constexpr UINT IdbSplash = 1235;
constexpr UINT IdAbout = 14000;
constexpr UINT IdsDefaultTemplateName = 14800;
// The menus and accelerators of the container while an item is active in place, of an embedded
// document and of in-place editing.
constexpr UINT ContainerResourceId = 14002, EmbeddingResourceId = 14003, InPlaceResourceId = 14004;
constexpr int CaptionValuesCleared = 40;
constexpr const char16_t* BarsKey = u"Software\\Orvanta 5.0\\Orvanta Write\\EN_Bars-Controls\\";
constexpr const char16_t* ProgId = u"OrvantaWrite.Document";

// Shapes, pictures, charts and the other objects come from in-process servers that set-up
// registers. A configuration no installer has run on gets them from the modules beside the
// program; without them documents open and print with those objects left out.
bool RegisterDrawingServersIfMissing() { return QVRegisterServersIfMissing(QVCommonServerClasses()); }
// OAT_DOC_OBJECT_SERVER
constexpr int DocObjectServer = 4;

// The document's OLE class {379CA680-093A-11CF-85AA-00608CF6711A}.
constexpr GUID DocumentClsid = {0x379CA680, 0x093A, 0x11CF, {0x85, 0xAA, 0x00, 0x60, 0x8C, 0xF6, 0x71, 0x1A}};
// Type library {274A8366-85E7-11D2-818E-0080AD4012CB} 2.0 and the application interface.
constexpr GUID LibraryId = {0x274A8366, 0x85E7, 0x11D2, {0x81, 0x8E, 0x00, 0x80, 0xAD, 0x40, 0x12, 0xCB}};
constexpr GUID ApplicationIid = {0xDDD8D821, 0x8605, 0x11D2, {0x81, 0x8E, 0x00, 0x80, 0xAD, 0x40, 0x12, 0xCB}};

CString AutoCaptions[3];

// The drawing-object kinds linked into the program, in the signatures the document calls.
void DrawingStyles(qvo::ctx::c_ctx ctx) { (void)qvo::sty::setup(ctx); }
void DrawingWindows(qvo::ctx::c_ctx ctx) { (void)qvo::qvow_setup_late_binded_exports(ctx); }
void DrawingItems(qvo::ctx::c_ctx ctx) { (void)qvo::qvom_setup_late_binded_exports(ctx); }
void* DrawingStrings(qvo::ctx::c_ctx ctx, LONG level) { return qvo::rsrc::setup_mgr(ctx, level); }

const qvo::proc_desc DrawingKinds[] = {
    {CWDocument::StyleSetupName, u"drawing styles", reinterpret_cast<void*>(&DrawingStyles)},
    {CWDocument::WindowsExportsName, u"drawing-object windows", reinterpret_cast<void*>(&DrawingWindows)},
    {CWDocument::ItemExportsName, u"OLE client items", reinterpret_cast<void*>(&DrawingItems)},
    {CWDocument::ResourceSetupName, u"drawing strings", reinterpret_cast<void*>(&DrawingStrings)},
};

CString ValueName(int index)
{
    CString name;
    name.Format(u"%d", index);
    return name;
}

HKEY OpenProgramSection(LPCTSTR section, bool create)
{
    const std::u16string path = std::u16string(CWApp::ProgramKey) + u"\\" + section;
    HKEY key = nullptr;
    const LSTATUS status = create ? RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                    nullptr, &key, nullptr)
                                  : RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key);
    return status == ERROR_SUCCESS ? key : nullptr;
}

CString ReadString(HKEY key, LPCTSTR name)
{
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ || size < 2)
        return CString();
    std::u16string text(size / 2, u'\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS)
        return CString();
    text.resize(std::min<size_t>(size / 2, text.size()));
    while (!text.empty() && text.back() == u'\0')
        text.pop_back();
    return CString(text.c_str());
}

void WriteString(HKEY key, LPCTSTR name, const CString& value)
{
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()),
                   DWORD((value.GetLength() + 1) * sizeof(WCHAR)));
}

BOOL ReadDword(HKEY key, LPCTSTR name, DWORD& value)
{
    DWORD type = 0, size = sizeof value, read = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&read), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof read)
        return FALSE;
    value = read;
    return TRUE;
}

void WriteDword(HKEY key, LPCTSTR name, DWORD value)
{
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void SetClassValue(const std::u16string& subKey, const CString& value)
{
    RegSetValueW(HKEY_CLASSES_ROOT, subKey.c_str(), REG_SZ, value.GetString(),
                 DWORD(value.GetLength() * sizeof(WCHAR)));
}

} // namespace

// ---- start-up mutex ----

CWStartupLock::CWStartupLock(DWORD waitMs)
{
    m_mutex = CreateMutexW(nullptr, FALSE, Name);
    if (!m_mutex) {
        HeadlessLog(u"qvwrite: the start-up lock could not be made; starting without it");
        return;
    }
    const DWORD result = WaitForSingleObject(m_mutex, waitMs);
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) {
        m_held = TRUE;
    } else {
        HeadlessLog(u"qvwrite: another instance held the start-up lock too long; starting without it");
    }
}

CWStartupLock::~CWStartupLock()
{
    Release();
    if (m_mutex)
        CloseHandle(m_mutex);
}

void CWStartupLock::Release()
{
    if (m_held)
        ReleaseMutex(m_mutex);
    m_held = FALSE;
}

// ---- the application ----

std::function<void(const char*)> CWApp::s_stepLog;
DWORD CWApp::s_startupWaitMs = CWStartupLock::DefaultWaitMs;

IMPLEMENT_DYNAMIC(CWApp, CQVApp)

BEGIN_MESSAGE_MAP(CWApp, CQVApp)
    ON_COMMAND(ID_FILE_NEW, &CWApp::OnFileNewDefault)
    ON_COMMAND(38527, &CWApp::OnFileNewDefault)
    ON_COMMAND(38528, &CWApp::OnFileNewDialog)
    ON_COMMAND(ID_FILE_OPEN, &CWApp::OnFileOpen)
    ON_COMMAND(38529, &CWApp::OnFileOpen)
    ON_COMMAND(38531, &CWApp::OnFileSaveAll)
    ON_COMMAND(38610, &CWApp::OnOptions)
    ON_COMMAND(42187, &CWApp::OnOptions)
    ON_COMMAND(45039, &CWApp::OnAutoCorrectOptions)
    ON_COMMAND(45038, &CWApp::OnAutoTextOptions)
    ON_COMMAND(39043, &CWApp::OnAutoTextOptions)
    ON_COMMAND(39050, &CWApp::OnMessageOptions)
    ON_COMMAND(38563, &CWApp::OnAppAbout)
    ON_COMMAND(57664, &CWApp::OnAppAbout)
    ON_COMMAND(38566, &CWApp::OnTipOfTheDay)
    ON_COMMAND(38607, &CQVApp::OnMacrosDlg)
    ON_COMMAND(38606, &CQVApp::OnMacrosEditor)
    ON_COMMAND(2502, &CWApp::OnImportOdf)
END_MESSAGE_MAP()

CWApp::CWApp()
{
    m_pszAppName = u"Orvanta Write";
    EnableAutomation();
}

CWApp::~CWApp() = default;

void CWApp::Step(const char* name) const
{
    if (s_stepLog)
        s_stepLog(name);
}

BOOL CWApp::InitInstance()
{
    // Held on every way out of start-up.
    CWStartupLock lock(s_startupWaitMs);
    Step(lock.IsHeld() ? "mutex taken" : "mutex not taken");
    RegDeleteKeyW(HKEY_CURRENT_USER, BarsKey);
    Step("bars key deleted");
    EnableShellOpen();
    const auto& args = qvmfc::GetCommandLineArgs();
    m_bRegisterOnly = args.size() == 1 && args[0] == u"/registeronly";
    Step(m_bRegisterOnly ? "register only" : "ordinary start");
    Step(RegisterDrawingServersIfMissing() ? "drawing servers" : "no drawing servers");
    m_nDrawingSession = qvo::qvow_startup().get<LONG>(0);
    CWDocument::SetDrawingKinds(DrawingKinds);
    Step("drawing session");
    // Scripts reach the word processor's object model as "Application".
    CQVGlobalMacros::SetApplicationProvider(&CApplication::GetCachedInstance);
    // A double-click on a date/time object opens the date and time dialog.
    InstallDateTimeDialog();
    const BOOL frameworkStarted = CQVApp::InitInstance();
    // The options load whether or not the framework started.
    CWOptions::Get().Load();
    if (!frameworkStarted)
        return FALSE;
    Step("framework started");
    // The dialogs library's own templates, bitmaps and cursors, after the language library;
    // once for the process, as the library joins the resource chain for good.
    static const bool dialogsLinked = (InitQvdialogsDLL(), true);
    (void)dialogsLinked;
    if (!m_module.Start(args))
        return FALSE;
    Step("atl started");
    if (!m_pSplash)
        m_pSplash = std::make_unique<CXLogoWnd>(IdbSplash);
    for (int i = 0; i < 3; ++i)
        AutoCaptions[i].LoadString(i == 0 ? IdsAutoCaptionPicture : i == 1 ? IdsAutoCaptionObject : IdsAutoCaptionThird);
    LoadCaptionLabels();
    CCommandLineInfo cmdInfo;
    BuildFontList();
    Step("fonts");
    if (!AfxSocketInit()) {
        AfxMessageBox(IdsSocketsFailed);
        return FALSE;
    }
    if (!AfxOleInit()) {
        AfxMessageBox(IdsOleFailed);
        return FALSE;
    }
    Step("sockets and ole");
    // Field cells (formulas, links, page counts of imported documents) need the field control.
    Step(CQVFieldItem::RegisterControlIfMissing() ? "field control" : "no field control");
    if (m_displayIC.CreateIC(u"DISPLAY", nullptr, nullptr, nullptr))
        SetMapMode(m_displayIC.GetSafeHdc(), MM_ANISOTROPIC);
    ParseCommandLine(cmdInfo);
    cmdInfo.m_strFileName.TrimRight();
    const bool splash = cmdInfo.m_bShowSplash && !m_bRegisterOnly && !PrintsWithoutDisplay(cmdInfo);
    if (splash)
        m_pSplash->BeginLogo();

    m_pTemplate = new CWMultiDocTemplate(CWMultiDocTemplate::ResourceId, RUNTIME_CLASS(CWDocument),
                                         RUNTIME_CLASS(CWChildFrame), RUNTIME_CLASS(CWView));
    m_pTemplate->SetContainerInfo(ContainerResourceId);
    m_pTemplate->SetServerInfo(EmbeddingResourceId, InPlaceResourceId, RUNTIME_CLASS(CWInPlaceFrame));
    AddDocTemplate(m_pTemplate);
    AddBaseTemplates(5);
    m_server.ConnectTemplate(DocumentClsid, m_pTemplate, FALSE);
    COleObjectFactory::RegisterAll();
    Step("template");

    auto* frame = new CWMainFrame;
    m_pMainWnd = frame;
    if (!frame->LoadFrame(CWMainFrame::ResourceId, CWMainFrame::FrameStyle)) {
        m_pMainWnd = nullptr;
        return FALSE;
    }
    Step("main frame");
    if (m_bRegisterOnly) {
        RegisterFileTypes();
        Step("file types registered");
    }
    AfxEnableControlContainer();
    RecreateClipboardDocument();
    Step("clipboard document");
    // The type library, the document's class and the factories are written unless this
    // program's files wrote them last on this profile.
    CString filterExt;
    m_pTemplate->GetDocString(filterExt, CDocTemplate::filterExt);
    const bool registered =
        !m_bRegisterOnly && QVStartRegistrationCurrent(u"qvwrite", {u"CLSID\\{379CA680-093A-11CF-85AA-00608CF6711A}\\LocalServer32",
                                                                    QVFirstFilterExtension(filterExt.GetString())});
    if (registered || AfxOleRegisterTypeLib(AfxGetInstanceHandle(), LibraryId))
        Step("type library");
    if (cmdInfo.m_bRunEmbedded || cmdInfo.m_bRunAutomated)
        return TRUE;
    if (m_bRegisterOnly) {
        m_server.UpdateRegistry(OAT_DOC_OBJECT_SERVER, nullptr, nullptr, TRUE);
        COleObjectFactory::UpdateRegistryAll(TRUE);
        return FALSE;
    }
    if (!registered) {
        QvUpdateRegistry(DocumentClsid, m_pTemplate, DocObjectServer, nullptr, nullptr);
        COleObjectFactory::UpdateRegistryAll(TRUE);
        QVMarkStartRegistration(u"qvwrite");
    }
    ::DragAcceptFiles(frame->m_hWnd, TRUE);

    const int shell = cmdInfo.m_nShellCommand;
    const bool placed = shell == CCommandLineInfo::FileNew || shell == CCommandLineInfo::FileOpen ||
                        shell == CCommandLineInfo::FileDDE;
    if (placed) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        ::GetWindowPlacement(frame->m_hWnd, &placement);
        if (LoadWindowPlacement(PlacementSection, placement)) {
            if (placement.showCmd == SW_SHOWMINIMIZED)
                placement.showCmd = SW_RESTORE;
            ::SetWindowPlacement(frame->m_hWnd, &placement);
            frame->ShowWindow(int(placement.showCmd));
        } else {
            m_nCmdShow = SW_SHOWMAXIMIZED;
            frame->ShowWindow(SW_SHOWMAXIMIZED);
        }
        Step("placement");
    }
    // The splash shows once: its picture (half a megabyte) need not stay for the program's life.
    if (splash)
        m_pSplash->EndLogo();
    m_pSplash.reset();
    const bool print = shell == CCommandLineInfo::FilePrint || shell == CCommandLineInfo::FilePrintTo;
    // A native file of no bytes opens as a new document of its name, but it holds no document to
    // print: its print is refused rather than a blank page reported as printed.
    constexpr INT EmptyNativeFile = 20004; // as CWDocument::DetectFileType names it
    if (print && CWDocument::DetectFileType(cmdInfo.m_strFileName) == EmptyNativeFile) {
        HeadlessLog(std::u16string(u"\"") + cmdInfo.m_strFileName.GetString() +
                    u"\" was not printed: the file is empty (0 bytes) and holds no document.");
        endOfInitInstance();
        m_nCommandLinePrint = 1;
        return FALSE;
    }
    const int jobsBefore = CWView::s_nJobsPrinted;
    const unsigned leftOutBefore = qvmfc::ContentLeftOutCount();
    const BOOL processed = ProcessShellCommand(cmdInfo);
    endOfInitInstance();
    Step("shell command");
    // A print from the command line ends the program once the document is printed.
    if (print) {
        // A PDF without what the open left out is no sound print either.
        m_nCommandLinePrint = qvmfc::CommandLinePrintStatus(CWView::s_nJobsPrinted > jobsBefore, leftOutBefore,
                                                            cmdInfo.m_strFileName.GetString());
        return FALSE;
    }
    // Without a display a document opened to run its macro ends once the macro ran, with its
    // outcome as the status.
    if (qvcore::EndsAfterCommand(qvmfc::GetCommandLineArgs())) {
        m_nCommandLinePrint = processed ? 0 : 1;
        return FALSE;
    }
    if (!placed)
        frame->ShowWindow(m_nCmdShow);
    frame->UpdateWindow();
    if (CWTipDlg::ShowAtStartup()) {
        CWTipDlg tip(m_pMainWnd);
        tip.DoModal();
        Step("tip");
    }
    ShowIPMMessages();
    Step("started");
    return TRUE;
}

int CWApp::ExitInstance()
{
    FreeShadingPatternBitmaps();
    StoreCaptionLabels();
    CloseClipboardDocument();
    m_module.Stop();
    // Clients can no longer reach a program that ends.
    m_server.Revoke();
    CApplication::Factory().Revoke();
    CWOptions::Get().Save();
    int result = CQVApp::ExitInstance();
    CQVGlobalMacros::SetApplicationProvider(nullptr);
    // After a print from the command line the exit code says whether the job was printed.
    if (m_nCommandLinePrint >= 0)
        result = m_nCommandLinePrint;
    qvo::qvow_shutdown(m_nDrawingSession);
    CWDocument::SetDrawingKinds({});
    Step("exited");
    return result;
}

void CWApp::OnFileSaveAll() { SaveAllModified(); }

BOOL CWApp::SaveAllModified()
{
    m_bLastSaveAll = CQVApp::SaveAllModified();
    return m_bLastSaveAll;
}

GUID CWApp::GetApplicationLibraryIID(WORD* pMajor, WORD* pMinor)
{
    if (pMajor)
        *pMajor = 2;
    if (pMinor)
        *pMinor = 0;
    return LibraryId;
}

GUID CWApp::GetApplicationIID() { return ApplicationIid; }

void CWApp::OnOptions() { RunOptionsCommand(38610); }
void CWApp::OnAutoCorrectOptions() { RunOptionsCommand(45039); }
void CWApp::OnAutoTextOptions() { RunOptionsCommand(45038); }
void CWApp::OnMessageOptions() { RunOptionsCommand(39050); }
void CWApp::OnFileOpenSaveOptions() { RunOptionsCommand(0); }

// ---- fonts ----

void CWApp::BuildFontList()
{
    CDC desktop;
    HDC screen = ::GetDC(nullptr);
    if (screen)
        desktop.Attach(screen);
    m_pFontList = std::make_unique<CXEnumFont>(screen ? &desktop : nullptr, 0);
    m_pFontList->CacheFontItems();
    if (screen) {
        desktop.Detach();
        ::ReleaseDC(nullptr, screen);
    }
}

int CWApp::FindFont(LPCTSTR lpszFace, UINT nCharSet) const
{
    if (!m_pFontList)
        return -1;
    const int count = m_pFontList->GetCount();
    if (count == 0 || !lpszFace)
        return 0xFFFF;
    const bool anyCharset = nCharSet > 255;
    int lo = 0, hi = count - 1, best = 0xFFFF;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        CXFontItem* item = m_pFontList->GetAt(mid);
        const CString face = item ? item->GetFaceName() : CString();
        // Over the entry's length plus one: a longer requested name compares greater.
        int cmp = _wcsnicmp(lpszFace, face.GetString(), size_t(face.GetLength() + 1));
        if (cmp == 0) {
            if (anyCharset || item->GetCharSet() == nCharSet)
                return mid;
            best = mid;
            cmp = int(nCharSet) - int(item->GetCharSet());
        }
        if (cmp > 0)
            lo = lo == mid ? lo + 1 : mid;
        else
            hi = hi == mid ? hi - 1 : mid;
    }
    return best;
}

LPCTSTR CWApp::GetFontFaceName(int index) const
{
    static CString face;
    CXFontItem* item = m_pFontList ? m_pFontList->GetAt(index) : nullptr;
    if (!item)
        return nullptr;
    face = item->GetFaceName();
    return face.GetString();
}

// ---- caption labels ----

void CWApp::LoadCaptionLabels()
{
    m_captionLabels.RemoveAll();
    for (UINT id : BuiltInCaptionIds) {
        CString label;
        label.LoadString(id);
        m_captionLabels.Add(label);
    }
    HKEY key = OpenProgramSection(CaptionSection, false);
    if (!key)
        return;
    for (int i = 0;; ++i) {
        const CString label = ReadString(key, ValueName(i));
        if (label.IsEmpty())
            break;
        m_captionLabels.Add(label);
    }
    RegCloseKey(key);
}

void CWApp::StoreCaptionLabels()
{
    HKEY key = OpenProgramSection(CaptionSection, true);
    if (!key)
        return;
    const int count = int(m_captionLabels.GetSize());
    for (int i = 0, m = std::max(CaptionValuesCleared, count); i < m; ++i)
        RegDeleteValueW(key, ValueName(i));
    int written = 0;
    for (int i = 0; i < count; ++i) {
        const CString& label = m_captionLabels[i];
        bool builtIn = false;
        for (int b = 0; b < BuiltInCaptionLabels && b < count; ++b)
            builtIn = builtIn || label == m_captionLabels[b];
        if (label.IsEmpty() || builtIn)
            continue;
        WriteString(key, ValueName(written++), label);
    }
    RegDeleteValueW(key, ValueName(written));
    RegCloseKey(key);
}

// ---- documents ----

void CWApp::CloseClipboardDocument()
{
    if (!m_pClipboardDocument)
        return;
    m_pClipboardDocument->ResetContents();
    m_pClipboardDocument->m_bAutoDelete = TRUE;
    m_pClipboardDocument->OnCloseDocument();
    m_pClipboardDocument = nullptr;
    // What was rendered stays on the clipboard after the document has gone.
    COleDataSource::FlushClipboard();
}

void CWApp::SetSpellingLanguage(WORD language)
{
    m_nSpellingLanguage = language;
    if (CSpeller* speller = GetSpeller())
        speller->setPrimarySpellLanguage(int16_t(language));
}

void CWApp::RecreateClipboardDocument(CWDocument** slot)
{
    CWDocument*& target = slot ? *slot : m_pClipboardDocument;
    if (target) {
        target->m_bAutoDelete = TRUE;
        target->OnCloseDocument();
        target = nullptr;
    }
    if (!m_pTemplate) {
        AfxMessageBox(IdsNoTemplate);
        return;
    }
    target = m_pTemplate->CreateClipboardDocument();
    if (!target)
        return;
    // Owned here: it outlives its frame, which goes with the main window.
    target->m_bAutoDelete = FALSE;
    target->LockLayout(0);
    target->recordUndo = 0;
}

CDocument* CWApp::NewFromTemplate(const CString& path, BOOL asTemplate)
{
    CWMultiDocTemplate::s_bNewAsTemplate = asTemplate;
    if (!m_pTemplate)
        return nullptr;
    const bool present = !path.IsEmpty() && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
    m_pTemplate->m_strTemplatePath = present ? path : CString();
    CDocument* document = m_pTemplate->OpenDocumentFile(nullptr, TRUE);
    m_pTemplate->m_strTemplatePath.Empty();
    return document;
}

void CWApp::OnFileNewDefault()
{
    CString path = GetTemplatePath();
    if (!path.IsEmpty() && path[path.GetLength() - 1] != u'\\')
        path += u'\\';
    CString name;
    name.LoadString(IdsDefaultTemplateName);
    NewFromTemplate(path + name + u".qzp", FALSE);
}

void CWApp::OnFileOpen()
{
    CString filters;
    filters.LoadString(15990);
    int filterIndex = GetDefaultOpenFilterIdx() + 1;
    // OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT; the title is the platform's "Open".
    const CString path = CQVFileDlgManager::ShowDialog(TRUE, CString(), CString(u"qzw"), filters, filterIndex,
                                                       CString(), m_strFolderForOpen, CString(), -1, 0x1006);
    if (!path.IsEmpty())
        OpenDocumentFile(path);
}

void CWApp::SetOpenFolder(const CString& folder) { m_strFolderForOpen = folder.Left(259); }

void CWApp::OpenFolder(const CString& folder)
{
    SetOpenFolder(folder);
    OnFileOpen();
}

void CWApp::OnFileNewDialog()
{
    CWNewFileDlg dialog;
    if (dialog.DoModal() != IDOK)
        return;
    NewFromTemplate(dialog.GetResultPath(), dialog.m_nAsTemplate ? TRUE : FALSE);
}

void CWApp::RegisterFileTypes()
{
    RegDeleteTreeW(HKEY_CLASSES_ROOT, u".qzw");
    RegDeleteKeyW(HKEY_CLASSES_ROOT, u".qzw");
    CString typeName, program;
    m_pTemplate->GetDocString(typeName, CDocTemplate::regFileTypeName);
    WCHAR path[MAX_PATH]{};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    program = path;
    const std::u16string id = ProgId;
    SetClassValue(u".qzw", ProgId);
    SetClassValue(id, typeName);
    SetClassValue(id + u"\\shell\\open\\command", u"\"" + program + u"\" \"%1\"");
    SetClassValue(id + u"\\shell\\print\\command", u"\"" + program + u"\" /p \"%1\"");
    SetClassValue(u".qzp", ProgId);
    SetClassValue(u".qzk", ProgId);
}

// ---- window placement ----

void SaveWindowPlacement(LPCTSTR section, const WINDOWPLACEMENT& placement)
{
    HKEY key = OpenProgramSection(section, true);
    if (!key)
        return;
    WriteDword(key, u"Init", 1);
    WriteDword(key, u"Flags", placement.flags);
    WriteDword(key, u"Show Command", placement.showCmd);
    WriteDword(key, u"MinPosX", DWORD(placement.ptMinPosition.x));
    WriteDword(key, u"MinPosY", DWORD(placement.ptMinPosition.y));
    WriteDword(key, u"MaxPosX", DWORD(placement.ptMaxPosition.x));
    WriteDword(key, u"MaxPosY", DWORD(placement.ptMaxPosition.y));
    WriteDword(key, u"NormalPosLeft", DWORD(placement.rcNormalPosition.left));
    WriteDword(key, u"NormalPosTop", DWORD(placement.rcNormalPosition.top));
    WriteDword(key, u"NormalPosRight", DWORD(placement.rcNormalPosition.right));
    WriteDword(key, u"NormalPosBottom", DWORD(placement.rcNormalPosition.bottom));
    RegCloseKey(key);
}

BOOL LoadWindowPlacement(LPCTSTR section, WINDOWPLACEMENT& placement)
{
    HKEY key = OpenProgramSection(section, false);
    if (!key)
        return FALSE;
    DWORD init = 0;
    ReadDword(key, u"Init", init);
    if (init == 0) {
        RegCloseKey(key);
        return FALSE;
    }
    auto read = [&](LPCTSTR name, auto& field) {
        DWORD value = DWORD(field);
        if (ReadDword(key, name, value))
            field = static_cast<std::remove_reference_t<decltype(field)>>(INT(value));
    };
    read(u"Flags", placement.flags);
    read(u"Show Command", placement.showCmd);
    read(u"MinPosX", placement.ptMinPosition.x);
    read(u"MinPosY", placement.ptMinPosition.y);
    read(u"MaxPosX", placement.ptMaxPosition.x);
    read(u"MaxPosY", placement.ptMaxPosition.y);
    read(u"NormalPosLeft", placement.rcNormalPosition.left);
    read(u"NormalPosTop", placement.rcNormalPosition.top);
    read(u"NormalPosRight", placement.rcNormalPosition.right);
    read(u"NormalPosBottom", placement.rcNormalPosition.bottom);
    RegCloseKey(key);
    return TRUE;
}

void CWApp::OnAppAbout()
{
    CXAboutDialog about(m_pMainWnd, IdAbout);
    about.DoModal();
}

void CWApp::OnTipOfTheDay()
{
    CWTipDlg tip(m_pMainWnd);
    tip.DoModal();
}

void CWApp::OnImportOdf()
{
    CFileDialog dialog(TRUE, u"*.odt", nullptr, 0, u"ODF Files (*.odf;*.odt)|*.odf; *.odt|", m_pMainWnd);
    if (dialog.DoModal() != IDOK)
        return;
    CWOdfImport import;
    if (import.Convert(dialog.GetPathName()) == CWOdfImport::Outcome::Converted)
        OpenDocumentFile(import.GetTarget());
}
