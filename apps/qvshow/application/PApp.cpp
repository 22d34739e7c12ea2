/*
 * Starts the presentation program, answers its file commands, writes its file types and OLE
 * classes to the registry and shuts it down again. InitInstance brings up the servers, OLE and the
 * framework, then the settings, the document template and the main frame, and after that splits
 * into register-only, embedded, printing and interactive runs. One numbering of seven format rows,
 * taken from string resources with built-in fallbacks, serves the dialogs' filters, the format
 * lists and the recognition of a file by its extension. A status left by a command-line run
 * travels in m_nCommandLinePrint to ExitInstance, which returns it as the exit code.
 */
#include "apps/qvshow/application/PApp.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/ui/ChartDataPage.h"
#include "apps/qvshow/ui/CommandHandlers.h"
#include "apps/qvshow/ui/GdiplusSession.h"
#include "apps/qvshow/ui/MainFrame.h"
#include "apps/qvshow/ui/SlideTextEditing.h"
#include "apps/qvshow/ui/SlideShowWnd.h"
#include "apps/qvshow/ui/SlideView.h"
#include "libs/qvdialogs/setup/QvDialogsDll.h"
#include "libs/qvcore/app/Formats.h"
#include "libs/qvcore/app/ServerRegistration.h"
#include "libs/qvcore/app/XAppUI.h"
#include "libs/qvcore/files/FileDlgManager.h"
#include "libs/qvcore/frame/QVMultiDocTemplate.h"
#include "libs/qvdialogs/setup/QvDialogsDll.h"
#include "platform/com/ObjBase.h"
#include "libs/qvcore/app/CommandLine.h"
#include "platform/mfc/CommandLineInfo.h"
#include "platform/mfcui/AppMain.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/LeftOut.h"
#include "platform/mfcui/Print.h"
#include "platform/mfcui/RichEditCtrl.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "support/envkit/GlobalEnvironment.h"
#include "support/qvshare/dialogs/CommonDialogs.h"
#include "support/qvshare/ui/EnumFont.h"
#include "support/qvshare/ui/Windows.h"

#include <algorithm>
#include <cwctype>
#include <string>

namespace {

constexpr UINT IdsOleFailed = 14641;
constexpr UINT IdrTemplate = 17102;
constexpr UINT IdrContainer = 17103;
constexpr UINT IdbSplash = 1236;
constexpr UINT IdCloseAll = 42083;
// The presentation document's OLE class {9B40D409-5DF2-434A-95F7-B7E81B369B65}.
constexpr GUID DocumentClsid = {0x9B40D409, 0x5DF2, 0x434A, {0x95, 0xF7, 0xB7, 0xE8, 0x1B, 0x36, 0x9B, 0x65}};
// Type library {5F5F6E11-0325-48E2-B286-767822B1FFD2} 1.0.
constexpr GUID LibraryId = {0x5F5F6E11, 0x0325, 0x48E2, {0xB2, 0x86, 0x76, 0x78, 0x22, 0xB1, 0xFF, 0xD2}};
constexpr const char16_t* ProgId = u"OrvantaPresentation.Document";
// Destination of the copy made by a /registeronly start; the source is the shell key below ProgId.
constexpr const char16_t* ShellAppKey = u"Applications\\QVPRES~1.exe\\shell";
// The document formats: index 0 opens only, 5 and 6 are never saved.
constexpr UINT FormatIds[7] = {17383, 17384, 17385, 17482, 17483, 17485, 17486};
// Stands in for a row whose string resource is missing or empty, so the order must match
// FormatIds. Entry 0 is blank because GetDocFormatIndex starts at row 1 and FormatRow has a
// separate list for row 0.
constexpr const char16_t* BuiltInExtensions[7] = {u"", u".ppt;.pot", u".pps", u".pptx", u".ppsx;.ppsm",
                                                  u".potx;.potm", u".pptm"};

std::u16string Lower(std::u16string s)
{
    for (char16_t& c : s)
        c = char16_t(std::towlower(wint_t(c)));
    return s;
}

// Field `n` of a newline-separated format string.
std::u16string Field(const std::u16string& s, int n)
{
    // With "Slide show\n.pps", field 1 starts after the first newline and gives ".pps"; field 2
    // finds no further newline and gives an empty string. The last field needs no newline after
    // it.
    size_t start = 0;
    for (int i = 0; i < n; ++i) {
        start = s.find(u'\n', start);
        if (start == std::u16string::npos)
            return {};
        ++start;
    }
    const size_t end = s.find(u'\n', start);
    return s.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
}

// Slides, their shapes, pictures and charts, and the presentation files themselves come from
// in-process servers that set-up registers. A configuration no installer has run on gets them
// from the modules beside the program; without them no presentation opens.
bool RegisterServersIfMissing()
{
    static constexpr QVServerClass Own[] = {
        {u"{C67C6C46-58B8-441B-BA06-4BB172712D90}", u"pptconv"},            // .ppt import
        {u"{DA885EA1-8E82-4415-875F-AB744F208518}", u"pptconv"},            // .ppt export
        {u"{9F27A4CA-1A48-44C5-9126-527ADF530195}", u"support_htmlexport"}, // the web page export
    };
    // Both sets are attempted even if the first fails: this result is kept in a variable, and the
    // second call stands to the left of &&, where short-circuiting cannot skip it.
    const bool common = QVRegisterServersIfMissing(QVCommonServerClasses());
    return QVRegisterServersIfMissing(Own) && common;
}

// Copies the subkeys depth first and then the values of this key. It merges: entries that exist
// only in the destination stay. Both handles remain the caller's to close.
BOOL CopyTree(HKEY destination, HKEY source)
{
    BOOL ok = TRUE;
    for (DWORD i = 0;; ++i) {
        WCHAR name[261] = {};
        // The call replaces length with the length of the name it found, so each round has to
        // start again from the full buffer size.
        DWORD length = 261;
        const LSTATUS status = RegEnumKeyExW(source, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA)
            break;
        HKEY from = nullptr, to = nullptr;
        if (RegOpenKeyExW(source, name, 0, KEY_READ, &from) != ERROR_SUCCESS ||
            RegCreateKeyExW(destination, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &to, nullptr) != ERROR_SUCCESS) {
            ok = FALSE; // the other subkeys are still copied
        } else {
            CopyTree(to, from);
        }
        // Either handle can be open without the other, for instance when the source opened but the
        // destination key could not be created, so each is tested on its own.
        if (from)
            RegCloseKey(from);
        if (to)
            RegCloseKey(to);
    }
    for (DWORD i = 0;; ++i) {
        WCHAR name[261] = {};
        DWORD length = 261, type = 0, size = 0;
        // With no data buffer this call only reports the value's type and its size in bytes; the
        // second call below fetches the data.
        if (RegEnumValueW(source, i, name, &length, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            break;
        // The size is in bytes and the buffer in two-byte units. The extra unit covers an odd
        // size: 7 bytes give 3 + 1 units, which hold 8 bytes.
        std::u16string data(size / 2 + 1, u'\0');
        // The size query has cut length down to the name's own length, which leaves no room for
        // the terminator; without this reset the second call would fail.
        length = 261;
        if (RegEnumValueW(source, i, name, &length, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) ==
            ERROR_SUCCESS)
            RegSetValueExW(destination, name, 0, type, reinterpret_cast<const BYTE*>(data.data()), size);
    }
    return ok;
}

} // namespace

namespace qvshow::registry {

BOOL DeleteTree(HKEY root, LPCWSTR subkey)
{
    HKEY key = nullptr;
    // Opened only to find out whether the key is there and may be changed. A missing key ends here
    // with FALSE, which the register-only start ignores.
    if (RegOpenKeyExW(root, subkey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return FALSE;
    RegCloseKey(key);
    return RegDeleteTreeW(root, subkey) == ERROR_SUCCESS && RegDeleteKeyW(root, subkey) != ~LSTATUS(0);
}

BOOL CopyKey(HKEY root, LPCWSTR destination, LPCWSTR source)
{
    HKEY from = nullptr, to = nullptr;
    // The source is opened first, so a missing source does not leave an empty destination key
    // behind.
    if (RegOpenKeyExW(root, source, 0, KEY_READ, &from) != ERROR_SUCCESS)
        return FALSE;
    if (RegCreateKeyExW(root, destination, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &to, nullptr) != ERROR_SUCCESS) {
        RegCloseKey(from);
        return FALSE;
    }
    const BOOL ok = CopyTree(to, from);
    RegCloseKey(to);
    RegCloseKey(from);
    return ok;
}

// Creates the subkey where needed. A null valueName writes the key's default value, and a null
// value is written as an empty string.
BOOL SetString(HKEY root, LPCWSTR subkey, LPCWSTR value, LPCWSTR valueName)
{
    const std::u16string text = value ? value : u"";
    if (!valueName)
        return RegSetValueW(root, subkey, REG_SZ, text.c_str(), DWORD(text.size() * 2)) == ERROR_SUCCESS;
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, subkey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    // The size of a named REG_SZ value counts bytes and includes the terminator, so the empty
    // NullFile value is written as (0 + 1) * 2 = 2 bytes.
    const LSTATUS status = RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                          DWORD((text.size() + 1) * 2));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

} // namespace qvshow::registry

std::function<void(const char*)> CPApp::s_stepLog;

IMPLEMENT_DYNAMIC(CPApp, CQVApp)

BEGIN_MESSAGE_MAP(CPApp, CQVApp)
    ON_COMMAND(57664, &CPApp::OnAppAbout) // About
    ON_COMMAND(ID_FILE_NEW, &CQVApp::OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, &CPApp::OnFileOpen)
    ON_COMMAND(ID_FILE_PRINT_SETUP, &CPApp::OnFilePrintSetup)
    ON_COMMAND(40210, &CQVApp::OnMacrosEditor)
    ON_COMMAND(40209, &CQVApp::OnMacrosDlg)
    ON_COMMAND(45039, &CPApp::OnNothing)
    ON_COMMAND(ID_HELP, &CPApp::OnNothing)
    ON_COMMAND(40244, &CQVApp::OnHelpOnlineSupport)
    ON_COMMAND(42193, &CQVApp::OnHelpUsersGuide)
    ON_COMMAND_EX_RANGE(45166, 45181, &CPApp::OnRecentFile)
    ON_COMMAND(IdCloseAll, &CPApp::OnCloseAll)
    ON_UPDATE_COMMAND_UI(IdCloseAll, &CPApp::OnUpdateCloseAll)
END_MESSAGE_MAP()

CPApp::CPApp() : m_commands(std::make_unique<IMP_commands_app>(this))
{
    m_pszAppName = u"Orvanta Presentation";
    EnableAutomation();
    // The document's Save As offers the presentation's own file types.
    CPDoc::SetPromptFileName([](CString& path, UINT titleId, DWORD flags, BOOL open, int* formatIndex) -> BOOL {
        // Looked up at each call instead of captured, so the callback holds no pointer to an
        // application object; when the running application is not a CPApp, the prompt reports
        // FALSE.
        auto* app = dynamic_cast<CPApp*>(AfxGetApp());
        return app && app->PromptFileName(path, titleId, flags, open, formatIndex);
    });
}

// The command object gets each command first; the message map sees only what that object did not
// take. A command handled in both places therefore never reaches the map.
BOOL CPApp::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (m_commands && m_commands->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CQVApp::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// The callback is registered with CPDoc, not with this object, and would otherwise outlive the
// application.
CPApp::~CPApp() { CPDoc::SetPromptFileName(nullptr); }

// Start and exit report their milestones here. The test is needed because calling an empty
// std::function throws.
void CPApp::Step(const char* name) const
{
    if (s_stepLog)
        s_stepLog(name);
}

// Returns the first of rows 1 to 6 that lists the path's extension, ignoring case, or 0 for a null
// path, no extension or an unknown one. With the built-in lists Deck.PPSM gives 4. A dot in a
// folder name does not count: in C:\my.files\deck the last dot (5) lies before the last slash
// (11), so the result is 0.
int CPApp::GetDocFormatIndex(LPCWSTR path)
{
    std::u16string p = Lower(path ? path : u"");
    const size_t slash = p.find_last_of(u"/\\"), dot = p.find_last_of(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return 0;
    const std::u16string extension = p.substr(dot);
    for (int i = 1; i <= 6; ++i) {
        CString entry;
        std::u16string list = BuiltInExtensions[i];
        // Field 1 of the resource string holds the extensions and replaces the built-in list.
        if (entry.LoadString(FormatIds[i]) && !entry.IsEmpty())
            list = Field(std::u16string(entry.GetString()), 1);
        list = Lower(list);
        size_t start = 0;
        // The bound includes the list's end because a trailing semicolon puts start exactly there;
        // the empty item that results matches nothing, since the extension has at least its dot.
        // Items may be written as "*.ppt" or ".ppt", as the star is dropped before comparing.
        while (start <= list.size()) {
            const size_t semi = list.find(u';', start);
            std::u16string item = list.substr(start, semi == std::u16string::npos ? std::u16string::npos : semi - start);
            if (!item.empty() && item[0] == u'*')
                item.erase(0, 1);
            if (item == extension)
                return i;
            if (semi == std::u16string::npos)
                break;
            start = semi + 1;
        }
    }
    return 0;
}

// Makes the extension name the template's file type, so m_pTemplate must be set before the call.
// An extension that is unregistered, blank or already of this type is written and reported as
// success.
BOOL CPApp::RegisterFileExtension(LPCWSTR extension, BOOL newFile)
{
    // The presentation's template (the framework's own templates come before it in the list).
    CDocTemplate* docTemplate = m_pTemplate;
    CString fileType;
    if (!docTemplate || !docTemplate->GetDocString(fileType, CDocTemplate::regFileTypeId) || fileType.IsEmpty() ||
        !extension || !*extension)
        return FALSE;
    WCHAR current[261] = {};
    LONG size = sizeof current;
    if (RegQueryValueW(HKEY_CLASSES_ROOT, extension, current, &size) == ERROR_SUCCESS && current[0] &&
        fileType != CString(current))
        return FALSE; // another program's registration is kept
    if (!qvshow::registry::SetString(HKEY_CLASSES_ROOT, extension, fileType))
        return FALSE;
    // An empty NullFile value below ShellNew makes Explorer offer a new empty file of this type.
    // Its outcome does not change the result, because the extension itself is already registered.
    if (newFile) {
        const std::u16string key = std::u16string(extension) + u"\\ShellNew";
        qvshow::registry::SetString(HKEY_CLASSES_ROOT, key.c_str(), u"", u"NullFile");
    }
    return TRUE;
}

void CPApp::RegisterShellTypes()
{
    // The document type with its verbs, and .ppt naming it.
    WCHAR module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    // The quotes keep a module path with spaces together as one argument in the command lines
    // built from it.
    const std::u16string program = std::u16string(u"\"") + module + u"\"";
    CString typeName;
    if (m_pTemplate)
        m_pTemplate->GetDocString(typeName, CDocTemplate::regFileTypeName);
    const std::u16string id = ProgId;
    qvshow::registry::SetString(HKEY_CLASSES_ROOT, id.c_str(), typeName);
    qvshow::registry::SetString(HKEY_CLASSES_ROOT, (id + u"\\shell\\open\\command").c_str(),
                                (program + u" \"%1\"").c_str());
    qvshow::registry::SetString(HKEY_CLASSES_ROOT, (id + u"\\shell\\print\\command").c_str(),
                                (program + u" /p \"%1\"").c_str());
    // The shell fills in the file, the printer, its driver and its port, in that order.
    qvshow::registry::SetString(HKEY_CLASSES_ROOT, (id + u"\\shell\\printto\\command").c_str(),
                                (program + u" /pt \"%1\" \"%2\" \"%3\" \"%4\"").c_str());
    qvshow::registry::SetString(HKEY_CLASSES_ROOT, u".ppt", id.c_str());
}

BOOL CPApp::InitInstance()
{
    EnableShellOpen();
    const auto& args = qvmfc::GetCommandLineArgs();
    // Only as the first argument, in exactly this case.
    m_bRegisterOnly = !args.empty() && args[0] == u"/registeronly";
    Step(m_bRegisterOnly ? "register only" : "ordinary start");
    // A failure here is only logged and the start goes on.
    Step(RegisterServersIfMissing() ? "drawing servers" : "no drawing servers");
    // OLE has to be running before the class factories are registered further down.
    if (!AfxOleInit()) {
        AfxMessageBox(IdsOleFailed, MB_OK, UINT(-1));
        return FALSE;
    }
    Step("ole");
    if (!CQVApp::InitInstance())
        return FALSE;
    Step("framework started");
    // The dialogs library's own templates, bitmaps and cursors, once for the process.
    static const bool dialogsLinked = (InitQvdialogsDLL(), true);
    (void)dialogsLinked;
    // A chart's data source names its data sheet page by class; the chart server leaves it to us.
    if (!m_nChartDataPage)
        m_nChartDataPage = qvshow::ui::RegisterChartDataPage();
    AfxInitRichEdit();
    // Slide views edit object text in place through this site.
    qvshow::ui::InstallSlideTextEditing();
    CPSlideShowWnd::InstallShowStarter();
    m_splash = std::make_unique<CXLogoWnd>(IdbSplash);
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    cmdInfo.m_strFileName.TrimRight();
    // The splash object exists on every start that gets this far, but it is shown neither for a
    // registration run nor for a print without a display.
    if (cmdInfo.m_bShowSplash && !m_bRegisterOnly && !PrintsWithoutDisplay(cmdInfo))
        m_splash->BeginLogo();
    // Both programs register the message by name and so receive the same number. It is sent only
    // if the wheel-mouse software's own window is present.
    m_nWheelMessage = RegisterWindowMessageW(u"MSH_WHEELSUPPORT_MSG");
    if (HWND wheel = FindWindowW(u"MouseZ", u"Magellan MSWHEEL"); wheel && m_nWheelMessage)
        ::SendMessageW(wheel, m_nWheelMessage, 0, 0);
    CPGlobalSettings::Instance().Load(this);
    Step("settings");

    m_pTemplate = new CQVMultiDocTemplate(IdrTemplate, RUNTIME_CLASS(CPDoc), RUNTIME_CLASS(CChildFrame),
                                          CChildFrame::ViewClass());
    m_pTemplate->SetContainerInfo(IdrContainer);
    // From here on the framework owns the template and deletes it; m_pTemplate is only a pointer
    // for later use, and ExitInstance must not free it.
    AddDocTemplate(m_pTemplate);
    // The template's strings are the program's own until the language library carries them.
    std::u16string strings;
    if (m_pTemplate->m_strDocStrings.IsEmpty() &&
        qvmfc::LoadResourceString(GetModuleHandleW(nullptr), IdrTemplate, strings))
        m_pTemplate->m_strDocStrings = strings.c_str();
    // The factory must know its class and template before RegisterAll announces it to OLE. FALSE
    // lets one running instance serve several documents.
    m_server.ConnectTemplate(DocumentClsid, m_pTemplate, FALSE);
    COleObjectFactory::RegisterAll();
    Step("template");

    {
        CPrintDialog defaults(FALSE, 0x0014000C);
        // Fetches the default printer without showing a dialog. Where there is none, the font list
        // is not built and m_fonts stays null, so code using it has to allow for that.
        if (defaults.GetDefaults() && defaults.m_pd.hDC) {
            CDC printer;
            printer.Attach(defaults.m_pd.hDC);
            m_fonts = std::make_unique<CXEnumFont>(&printer, 0);
            m_fonts->CacheFontItems();
            // A CDC deletes the device context it holds when it is destroyed; detaching leaves the
            // handle with the print dialog's data, where it came from.
            printer.Detach();
        }
    }

    auto* frame = new CMainFrame;
    m_pMainWnd = frame;
    if (!frame->LoadFrame(CMainFrame::ResourceId, CMainFrame::FrameStyle)) {
        // Cleared so that nothing during shutdown takes the frame that failed to load for a main
        // window.
        m_pMainWnd = nullptr;
        return FALSE;
    }
    Step("main frame");
    if (m_bRegisterOnly) {
        // The old keys go first. If .pps still named another program, RegisterFileExtension would
        // keep that entry and refuse. The template must already exist, because both registration
        // methods read the type names from it.
        qvshow::registry::DeleteTree(HKEY_CLASSES_ROOT, u".ppt");
        qvshow::registry::DeleteTree(HKEY_CLASSES_ROOT, u".pps");
        RegisterShellTypes();
        RegisterFileExtension(u".pps", TRUE);
    }
    // An OLE client started the program and drives it from here, so the main window is not shown
    // and no shell command is run.
    if (cmdInfo.m_bRunEmbedded || cmdInfo.m_bRunAutomated) {
        Step("embedded");
        return TRUE;
    }
    const std::u16string verbs = std::u16string(ProgId) + u"\\shell";
    if (m_bRegisterOnly) {
        m_server.UpdateRegistry(OAT_DOC_OBJECT_SERVER, nullptr, nullptr, TRUE);
        for (COleObjectFactory* factory : COleObjectFactory::AllFactories())
            factory->UpdateRegistry(TRUE);
        // Copies the open, print and printto commands that RegisterShellTypes wrote above, so it
        // has to come after that call.
        qvshow::registry::CopyKey(HKEY_CLASSES_ROOT, ShellAppKey, verbs.c_str());
        Step("registered");
        return FALSE;
    }
    // The document's class and the factories are written unless this program's files wrote
    // them last on this profile.
    CString filterExt;
    m_pTemplate->GetDocString(filterExt, CDocTemplate::filterExt);
    if (!QVStartRegistrationCurrent(u"qvshow", {u"CLSID\\{9B40D409-5DF2-434A-95F7-B7E81B369B65}\\LocalServer32",
                                                QVFirstFilterExtension(filterExt.GetString())})) {
        QvUpdateRegistry(DocumentClsid, m_pTemplate, OAT_INPLACE_SERVER, nullptr, nullptr);
        for (COleObjectFactory* factory : COleObjectFactory::AllFactories())
            factory->UpdateRegistry(TRUE);
        // Set after the writes, so that the mark stands for a finished registration.
        QVMarkStartRegistration(u"qvshow");
    }
    // The splash shows once: its picture (half a megabyte) need not stay for the program's life.
    if (cmdInfo.m_bShowSplash && m_splash)
        m_splash->EndLogo();
    m_splash.reset();

    const int shell = cmdInfo.m_nShellCommand;
    const bool print = shell == CCommandLineInfo::FilePrint || shell == CCommandLineInfo::FilePrintTo;
    if (!print) {
        frame->ShowMainWindow();
        frame->UpdateWindow();
        Step("placement");
    }
    // Both counts run on for the whole process, so their values are taken before the command and
    // compared afterwards: 0 jobs before and 1 after means that this command printed.
    const int jobsBefore = CPSlideView::s_nJobsPrinted;
    const unsigned leftOutBefore = qvmfc::ContentLeftOutCount();
    const BOOL processed = ProcessShellCommand(cmdInfo);
    Step("shell command");
    if (print) {
        // A PDF without what the open left out is no sound print either.
        m_nCommandLinePrint = qvmfc::CommandLinePrintStatus(CPSlideView::s_nJobsPrinted > jobsBefore, leftOutBefore,
                                                            cmdInfo.m_strFileName.GetString());
        // FALSE skips the message loop but not ExitInstance, which turns the stored status into
        // the exit code.
        return FALSE;
    }
    // Without a display a document opened to run its macro ends once the macro ran, with its
    // outcome as the status.
    if (qvcore::EndsAfterCommand(qvmfc::GetCommandLineArgs())) {
        m_nCommandLinePrint = processed ? 0 : 1;
        return FALSE;
    }
    if (!processed)
        return FALSE;
    endOfInitInstance();
    frame->UpdateWindow();
    SetLang(GetActiveLanguageData().lcid);
    ShowIPMMessages();
    Step("started");
    return TRUE;
}

int CPApp::ExitInstance()
{
    // Saved before Detach, which ends the tie to this application that Load made at the start.
    CPGlobalSettings::Instance().Save();
    CPGlobalSettings::Instance().Detach();
    m_fonts.reset();
    qvshow::ui::RevokeChartDataPage(m_nChartDataPage);
    m_nChartDataPage = 0;
    int result = CQVApp::ExitInstance();
    // After a print from the command line the exit code says whether the job was printed.
    if (m_nCommandLinePrint >= 0)
        result = m_nCommandLinePrint;
    qvshow::StopGdiplus();
    // Usually released already by InitInstance; it is still set when the start ended early or the
    // program ran embedded.
    m_splash.reset();
    envkit::globals::envkit_release();
    Step("exited");
    return result;
}

// A file that is already open is not loaded a second time: its first view's frame is brought
// forward and the same document returned, even if it has no view. Paths are compared as text,
// ignoring case. A null name, or a call before the template exists, goes straight to the base
// class.
CDocument* CPApp::OpenDocumentFile(LPCTSTR lpszFileName)
{
    if (m_pTemplate && lpszFileName) {
        for (POSITION pos = m_pTemplate->GetFirstDocPosition(); pos;) {
            CDocument* open = m_pTemplate->GetNextDoc(pos);
            if (open && open->GetPathName().CompareNoCase(lpszFileName) == 0) {
                POSITION views = open->GetFirstViewPosition();
                if (CView* view = open->GetNextView(views))
                    if (CFrameWnd* frame = view->GetParentFrame())
                        frame->ActivateFrame();
                return open;
            }
        }
    }
    return CQVApp::OpenDocumentFile(lpszFileName);
}

// The version has to agree with the library that LibraryId names, 1.0. Either pointer may be null
// when the caller does not need that part.
GUID CPApp::GetApplicationLibraryIID(WORD* pMajor, WORD* pMinor)
{
    if (pMajor)
        *pMajor = 1;
    if (pMinor)
        *pMinor = 0;
    return LibraryId;
}

namespace {
// Field 0 (description) and field 1 (extensions) of format row i; false when either is missing.
bool FormatRow(int i, CString& description, CString& extensions)
{
    static constexpr const char16_t* kDescriptions[7] = {
        u"All presentations", u"Presentation", u"Slide show", u"PowerPoint presentation", u"PowerPoint show",
        u"PowerPoint template", u"PowerPoint macro presentation"};
    static constexpr const char16_t* kAllExtensions = u".ppt;.pot;.pps;.pptx;.ppsx;.ppsm;.potx;.potm;.pptm";
    CString entry;
    // A resource string that is present supplies both texts. If it lacks the second field, the
    // built-in extensions do not fill the gap; the row comes back false and the callers leave it
    // out.
    if (entry.LoadString(FormatIds[i]) && !entry.IsEmpty()) {
        const std::u16string s(entry.GetString());
        description = Field(s, 0).c_str();
        extensions = Field(s, 1).c_str();
    } else {
        description = kDescriptions[i];
        extensions = i == 0 ? kAllExtensions : BuiltInExtensions[i];
    }
    return !description.IsEmpty() && !extensions.IsEmpty();
}
} // namespace

// Appends one "description|patterns|" pair per usable row: rows 0 to 6 for opening, 1 to 4 for
// saving. From the built-in texts row 1 becomes "Presentation|*.ppt;*.pot|".
CString CPApp::BuildFilter(bool open, CString& defaultExtension)
{
    CString filter;
    defaultExtension.Empty();
    for (int i = open ? 0 : 1; i <= (open ? 6 : 4); ++i) {
        CString description, extensions;
        if (!FormatRow(i, description, extensions))
            continue;
        // Each extension of the list is a pattern of its own: "*.ppt;*.pot".
        CString patterns;
        for (int at = 0; at < extensions.GetLength();) {
            int end = extensions.Find(u';', at);
            if (end < 0)
                end = extensions.GetLength();
            const CString extension = extensions.Mid(at, end - at);
            if (!extension.IsEmpty()) {
                // The first extension met in any row becomes the default, without its dot: ".ppt"
                // gives "ppt". Later rows do not change it.
                if (defaultExtension.IsEmpty())
                    defaultExtension = extension.Mid(1);
                patterns += patterns.IsEmpty() ? u"*" : u";*";
                patterns += extension;
            }
            at = end + 1;
        }
        filter += description + u"|" + patterns + u"|";
    }
    if (open) {
        CString all;
        if (!all.LoadString(61442) || all.IsEmpty())
            all = u"All Files (*.*)";
        filter += all + u"|*.*||";
    }
    return filter;
}

// On entry path suggests a name; on return it holds the chosen file, or is empty after a cancelled
// dialog, which gives FALSE. The caller's earlier path is thus lost on cancel.
BOOL CPApp::PromptFileName(CString& path, UINT titleId, DWORD flags, BOOL open, int* formatIndex, const CString& folder)
{
    CString title;
    title.LoadString(titleId);
    CString defaultExtension;
    const CString filter = BuildFilter(open != FALSE, defaultExtension);
    CString initial = path;
    CString initialFolder = folder;
    if (!open) {
        // Only the name: no folder, no extension. A saved document's own folder is where the
        // dialog starts.
        const int slash = std::max(initial.ReverseFind(u'\\'), initial.ReverseFind(u'/'));
        if (initialFolder.IsEmpty() && slash >= 0)
            initialFolder = initial.Left(slash + 1);
        initial = initial.Mid(slash + 1);
        const int dot = initial.ReverseFind(u'.');
        // A dot in first place is part of the name, not the start of an extension, and is kept.
        if (dot > 0)
            initial = initial.Left(dot);
    }
    int filterIndex = (open ? GetDefaultOpenFilterIdx() : GetDefaultSaveFilterIdx()) + 1;
    path = CQVFileDlgManager::ShowDialog(open, title, defaultExtension, filter, filterIndex, initial, initialFolder,
                                         CString(), -1, flags);
    // The format follows from the extension of the returned path, not from the filter selected in
    // the dialog; a path ending in .pptx gives 3 with the built-in lists. An empty path gives 0.
    if (formatIndex)
        *formatIndex = GetDocFormatIndex(path);
    return !path.IsEmpty();
}

void CPApp::OnAppAbout()
{
    CXAboutDialog about(m_pMainWnd, 17101);
    about.DoModal();
}

void CPApp::OnFilePrintSetup()
{
    // PD_NOSELECTION, PD_NOPAGENUMS, PD_USEDEVMODECOPIES, PD_HIDEPRINTTOFILE.
    CPrintDialog setup(TRUE, 0x0014000C);
    if (CXAppUI* ui = GetAppUI(); ui && (ui->IsVista() || ui->IsWin7() || ui->IsWin8()))
        setup.m_pd.Flags &= ~DWORD(PD_SHOWHELP);
    DoPrintDialog(&setup);
}

void CPApp::OnFileOpen()
{
    CString path;
    if (PromptFileName(path, 61440, 0x1004, TRUE, nullptr))
        OpenDocumentFile(path); // an open presentation is activated, not opened again
}

// Differs from OnFileOpen in the folder where the dialog starts.
void CPApp::OpenFolder(const CString& folder)
{
    CString path;
    if (PromptFileName(path, 61440, 0x1004, TRUE, nullptr, folder))
        OpenDocumentFile(path);
}

BOOL CPApp::FillDocFmtArrOpen(CQVDocFmtArr& arr)
{
    for (int i = 0; i <= 6; ++i) {
        CString description, extensions;
        // Rows without a description or extensions are passed over, so a position in the array
        // need not equal the row number.
        if (FormatRow(i, description, extensions))
            arr.Add(CQVDocFmtItm(extensions, description, 0, 0));
    }
    return TRUE;
}

BOOL CPApp::FillDocFmtArrSave(CQVDocFmtArr& arr, int)
{
    // The same rows as BuildFilter uses for saving; a change to one range has to be made in the
    // other too.
    for (int i = 1; i <= 4; ++i) {
        CString description, extensions;
        if (FormatRow(i, description, extensions))
            arr.Add(CQVDocFmtItm(extensions, description, 0, 0));
    }
    return TRUE;
}

void CPApp::OnCloseAll()
{
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;) {
        CDocTemplate* docTemplate = GetNextDocTemplate(pos);
        for (POSITION docPos = docTemplate->GetFirstDocPosition(); docPos;) {
            // GetNextDoc moves docPos on before the document is closed, so the walk survives the
            // document's removal from the template's list.
            CDocument* doc = docTemplate->GetNextDoc(docPos);
            // Asks about unsaved changes. Documents closed before a refusal stay closed.
            if (!doc->SaveModified())
                return; // the first refusal stops the command
            doc->OnCloseDocument();
        }
    }
}

void CPApp::OnUpdateCloseAll(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
