#include "apps/qvcalc/application/SApp.h"

#include "apps/qvcalc/application/FileDialogs.h"
#include "apps/qvcalc/automation/AutoApp.h"
#include "apps/qvcalc/automation/AutoHooks.h"
#include "apps/qvcalc/automation/AutoModule.h"
#include "libs/qvcore/app/ServerRegistration.h"
#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/exchange/ranges/SheetRange.h"
#include "apps/qvcalc/frame/AppContext.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/GridResources.h"
#include "apps/qvcalc/frame/SheetHelpers.h"
#include "apps/qvcalc/frame/ConversionModule.h"
#include "apps/qvcalc/frame/CustomFillLists.h"
#include "apps/qvcalc/frame/DocumentLoops.h"
#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/frame/OptionsSheet.h"
#include "apps/qvcalc/frame/ScreenResolution.h"
#include "apps/qvcalc/frame/SChildFrame.h"
#include "apps/qvcalc/frame/SInPlaceFrame.h"
#include "apps/qvcalc/frame/SMainFrame.h"
#include "apps/qvcalc/frame/SessionState.h"
#include "apps/qvcalc/frame/SheetValues.h"
#include "apps/qvcalc/formatdlg/FileNewDialog.h"
#include "apps/qvcalc/frame/XTPColorSelector.h"
#include "apps/qvcalc/model/clipboard/ClipboardFormats.h"
#include "apps/qvcalc/model/formats/CellFormatTable.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/SMultiDocTemplate.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/printing/PrintSetupDialog.h"
#include "apps/qvcalc/views/FormatCommands.h"
#include "apps/qvcalc/views/SView.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/macros/GlobalMacros.h"
#include "libs/qvctrls/setup/QvCtrlsDll.h"
#include "libs/qvdialogs/setup/QvDialogsDll.h"
#include "libs/qvow/session/Session.h"
#include "platform/mfc/AppMessageBox.h"
#include "support/envkit/GlobalEnvironment.h"
#include "support/qvcells/CellFormat.h"
#include "support/qvpivot/PivotResources.h"
#include "support/qvshare/dialogs/CommonDialogs.h"
#include "support/qvshare/ui/EnumFont.h"
#include "support/qvshare/ui/Windows.h"
#include "support/qvspell/Speller.h"

#include "platform/com/ObjBase.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfc/AppProfile.h"
#include "libs/qvcore/app/CommandLine.h"
#include "platform/mfc/CommandLineInfo.h"
#include "platform/mfcui/AfxSock.h"
#include "platform/mfcui/AppMain.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/LeftOut.h"
#include "platform/mfcui/Print.h"
#include "platform/win/GlobalMemory.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/OleApp.h"
#include "platform/user/ShellDrop.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"

#include <vector>

namespace {

constexpr UINT IdsOleFailed = 10030;
constexpr UINT IdsSocketsFailed = 10032;
constexpr UINT IdbSplash = 1234;
// The native workbook's extension and the document's ProgID when the template names none.
constexpr const char16_t* NativeExtension = u".qzs";
constexpr const char16_t* WorkbookProgId = u"OrvantaSpreadsheet.Workbook";
constexpr UINT IdsRunFailed = 10057;
constexpr UINT IdsSavingAll = 10093;
// The menu and accelerators while an object inside a workbook is active in place.
constexpr UINT IdrContainer = 11451;
constexpr UINT IdrTemplate = 11453;
// The program's name and caption of its message boxes.
constexpr UINT IdsProgram = 11452;

// The workbook's OLE class {DD388B21-9CF4-11D3-A49E-0020AF44316C}.
constexpr GUID WorkbookClsid = {0xDD388B21, 0x9CF4, 0x11D3, {0xA4, 0x9E, 0x00, 0x20, 0xAF, 0x44, 0x31, 0x6C}};
// Classes of older versions, created as this program's workbook and the chart server's chart.
constexpr GUID OlderWorkbookClsid = {0xEDB57AA0, 0xF724, 0x11CE, {0x8B, 0xFF, 0x00, 0x60, 0x8C, 0xF6, 0x75, 0x96}};
constexpr GUID OlderChartClsid = {0xA4DC7027, 0x1772, 0x4CE0, {0x93, 0xD9, 0x3F, 0xED, 0x27, 0x30, 0xB4, 0x9B}};
constexpr GUID ChartClsid = {0x5BB9831C, 0xF0A8, 0x4AFE, {0x91, 0x10, 0xAC, 0x80, 0x2D, 0x69, 0x94, 0x9B}};
// Type library {5FD2196B-CBFB-11D2-B36D-0080AD4012B8} 1.0 and the application interface.
constexpr GUID LibraryId = {0x5FD2196B, 0xCBFB, 0x11D2, {0xB3, 0x6D, 0x00, 0x80, 0xAD, 0x40, 0x12, 0xB8}};
constexpr GUID ApplicationIid = {0xEA0116F9, 0x8FA3, 0x4E43, {0xBD, 0xE7, 0xCE, 0x60, 0xCF, 0xDF, 0xC1, 0xCE}};

// The automation application object with a reference for the caller; null before it exists.
IDispatch* ApplicationForScripts()
{
    calcauto::CSAutoApp* app = calcauto::CSModule::Get().GetApplication();
    IDispatch* dispatch = nullptr;
    if (!app || FAILED(app->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))))
        return nullptr;
    return dispatch;
}

} // namespace

std::function<void(const char*)> CSApp::s_stepLog;

IMPLEMENT_DYNAMIC(CSApp, CQVApp)

BEGIN_MESSAGE_MAP(CSApp, CQVApp)
    ON_COMMAND(57601, &CSApp::OnFileOpenDialog)
    ON_COMMAND(57606, &CSApp::OnPrintSetup)
    ON_UPDATE_COMMAND_UI(57606, &CSApp::OnUpdatePrintSetup)
    ON_COMMAND(57664, &CSApp::OnAppAbout)
    ON_COMMAND(57670, &CSApp::OnHelpNothing)
    ON_COMMAND(57600, &CSApp::OnFileNewFromNormal)
    ON_COMMAND(37166, &CSApp::OnFileNewDialog)
    ON_COMMAND(37003, &CSApp::OnFileSaveAll)
    ON_COMMAND(37039, &CSApp::OnCloseAll)
    ON_COMMAND(42083, &CSApp::OnCloseAll)
    ON_UPDATE_COMMAND_UI(42083, &CSApp::OnUpdateCloseAll)
    ON_COMMAND_RANGE(37042, 37045, &CSApp::OnRunProgram)
    ON_COMMAND_RANGE(37201, 37201, &CSApp::OnRunProgram)
    ON_COMMAND(37203, &CQVApp::OnHelpOnlineSupport)
    ON_COMMAND(37202, &CQVApp::OnHelpUsersGuide)
    ON_COMMAND(42193, &CQVApp::OnHelpUsersGuide)
    ON_COMMAND(37175, &CQVApp::OnMacrosEditor)
    ON_COMMAND(37174, &CQVApp::OnMacrosDlg)
END_MESSAGE_MAP()

CSApp::CSApp() : m_pServer(std::make_unique<COleTemplateServer>())
{
    m_pszAppName = u"Orvanta Spreadsheet";
    EnableAutomation();
    qvmfc::SetAppMessageBox(&CSApp::AppMessageBox);
}

int CSApp::AppMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt)
{
    if (auto* app = dynamic_cast<CSApp*>(AfxGetApp()))
        return app->DoMessageBox(lpszPrompt, nType, nIDPrompt);
    return qvmfc::ShowMessage(lpszPrompt, nType, nIDPrompt);
}

int CSApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt)
{
    return QVDoMessageBox(lpszPrompt, nType, nIDPrompt, IdsProgram);
}

CSApp::~CSApp()
{
    qvmfc::SetAppMessageBox(nullptr);
    DeleteCellDecorators();
    // Contexts handed out before stay valid: cells and formats made during the run still point
    // at them.
    envkit::globals::envkit_release();
}

void CSApp::Step(const char* name) const
{
    if (s_stepLog)
        s_stepLog(name);
}

BOOL CSApp::InitInstance()
{
    EnableShellOpen();
    SetAppContext(this, SpreadsheetProgramNumber);
    InitDateLimits();
    const auto& args = qvmfc::GetCommandLineArgs();
    // Only as the first argument, in exactly this case.
    m_bRegisterOnly = !args.empty() && args[0] == u"/registeronly";
    Step(m_bRegisterOnly ? "register only" : "ordinary start");
    Step(calcdraw::RegisterDrawingServersIfMissing() ? "drawing servers" : "no drawing servers");
    m_nDrawingSession = qvo::qvow_startup().get<LONG>(0);
    m_bSessionOpen = TRUE;
    Step("drawing session");
    if (!CQVApp::InitInstance())
        return FALSE;
    Step("framework started");
    // Its result is not examined: the spreadsheet goes on without the module.
    BindConversionModule();
    Step(IsConversionModuleBound() ? "conversion module" : "no conversion module");
    InitQvctrlsDLL();
    // The dialogs library's own templates, bitmaps and cursors, after the language library;
    // once for the process, as the library joins the resource chain for good.
    static const bool dialogsLinked = (InitQvdialogsDLL(), true);
    (void)dialogsLinked;
    // The paste formats and their handlers, one list for the process. The native block goes to
    // the workbook's active sheet, and only a block the clipboard holds counts as pasted.
    CSSpreadView::PasteFormats().SetPasteCallback(0, [](CSClipboardFormats& request, CCmdTarget* target) {
        auto* view = dynamic_cast<CView*>(target);
        return PasteRangeFromClipboard(request, view ? view->GetDocument() : nullptr);
    });
    Step(CSSpreadView::PasteFormats().GetFormats().empty() ? "no clipboard formats" : "clipboard formats");
    // Save As, Save Copy As and the first save of a new workbook ask for the name in the
    // program's file dialog: hide read-only, path must exist, overwrite prompt, no read-only
    // return.
    CSWorkbook::SetSaveAsPrompt([](CString& name, int& type, BOOL replace) {
        return ShowFileDialog(0x8806, type, name, replace ? 61441 : 61444, false);
    });
    if (!m_pSplash)
        m_pSplash = std::make_unique<CXLogoWnd>(IdbSplash);
    // The framework has made the language library the resource module.
    setPivotResourceHandle(AfxGetResourceHandle());
    if (!AfxSocketInit()) {
        AfxMessageBox(IdsSocketsFailed, MB_ICONWARNING, UINT(-1));
        return FALSE;
    }
    Step("sockets");
    if (!AfxOleInit()) {
        AfxMessageBox(IdsOleFailed, MB_ICONWARNING, UINT(-1));
        return FALSE;
    }
    Step("ole");
    // Field cells (the field inserts, links of imported workbooks) need the field control.
    Step(CQVFieldItem::RegisterControlIfMissing() ? "field control" : "no field control");

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    cmdInfo.m_strFileName.TrimRight();
    // The command line's splash flag (off for embedded and automation starts) decides.
    const bool splash = cmdInfo.m_bShowSplash && !m_bRegisterOnly && !PrintsWithoutDisplay(cmdInfo);
    if (splash && m_pSplash->BeginLogo())
        Step("splash");
    // Every way out from here ends the splash.
    struct SplashEnd {
        CXLogoWnd* logo;
        ~SplashEnd()
        {
            if (logo)
                logo->EndLogo();
        }
    } splashEnd{splash ? m_pSplash.get() : nullptr};
    // The automation server: the Application class object serves this process only, and only
    // when started for automation or to register.
    calcauto::CSModule& automation = calcauto::CSModule::Get();
    automation.Start();
    automation.RegisterClassObjects(cmdInfo.m_bRunAutomated || m_bRegisterOnly);
    m_nWheelMessage = RegisterWindowMessageW(u"MSH_WHEELSUPPORT_MSG");
    // A wheel driver's window, where one runs, learns the message's number.
    if (HWND wheel = FindWindowW(u"MouseZ", u"Magellan MSWHEEL"); wheel && m_nWheelMessage)
        ::SendMessageW(wheel, m_nWheelMessage, 0, 0);

    m_pTemplate =
        new CSMultiDocTemplate(RUNTIME_CLASS(CSWorkbook), RUNTIME_CLASS(CSChildFrame), RUNTIME_CLASS(CSView));
    m_pTemplate->SetContainerInfo(IdrContainer);
    // An embedded workbook edited in place gets the in-place frame with a sheet view.
    m_pTemplate->SetServerInfo(11450, 11449, RUNTIME_CLASS(CSInPlaceFrame), RUNTIME_CLASS(CSView));
    AddDocTemplate(m_pTemplate);
    // The template's strings (type names, extension, ProgID) are the program's own resources,
    // which the language library does not carry.
    if (std::u16string strings; m_pTemplate->m_strDocStrings.IsEmpty() &&
                                qvmfc::LoadResourceString(GetModuleHandleW(nullptr), IdrTemplate, strings))
        m_pTemplate->m_strDocStrings = strings.c_str();
    // The macro editor's template (the spreadsheet's editor bar), after the workbook's: the macro
    // commands open the editor.
    AddBaseTemplates(4);
    // Containers of this process create embedded workbooks through it; the workbook's storage
    // reports the class.
    m_pServer->ConnectTemplate(WorkbookClsid, m_pTemplate, FALSE);
    ::CoTreatAsClass(OlderWorkbookClsid, WorkbookClsid);
    ::CoTreatAsClass(OlderChartClsid, ChartClsid);
    COleObjectFactory::RegisterAll();
    Step("template");

    ReadScreenResolution();
    SetUpDefaultPrinter();
    Step(CSAppSettings::Get().defaultPrinterName.empty() ? "no printer" : "default printer");

    const qvmfc::AppProfile* profile = qvmfc::CurrentAppProfile();
    BuildAppPalettes();
    RegisterColorSelectorClass();
    CreateGridBrushes();
    LoadZoomRange();
    if (profile) {
        LoadFindHistory(*profile);
        LoadReplaceHistory(*profile);
        CSAppSettings::Get().Load(*profile);
    }
    ApplySpellingSettings();
    SetAppSpellingSettingsHook([] {
        if (auto* self = dynamic_cast<CSApp*>(AfxGetApp()))
            self->ApplySpellingSettings();
    });
    LoadCustomFillLists();
    CacheScrollBarSizes();
    // The border commands start from every edge in line style 2 and colour 0, whatever an
    // earlier run in the process left.
    {
        CSFormat border;
        border.Record().flags |= CSCF_BORDERS;
        border.Record().borders = 0x02020202;
        CSFormatCommands::CurrentBorderFormat() = border;
    }
    CreateCellDecorators();
    Step("settings");

    auto* frame = new CSMainFrame;
    m_pMainWnd = frame;
    if (!frame->LoadFrame(CSMainFrame::ResourceId, CSMainFrame::FrameStyle)) {
        m_pMainWnd = nullptr;
        ShowIPMMessages();
        return FALSE;
    }
    Step("main frame");
    automation.CreateApplicationObject();
    // Scripts reach the object model under the name "Application".
    CQVGlobalMacros::SetApplicationProvider(&ApplicationForScripts);
    automation.AttachApplication(frame, m_pTemplate, !(cmdInfo.m_bRunEmbedded || cmdInfo.m_bRunAutomated));
    if (m_bRegisterOnly) {
        RegisterFileTypes();
        Step("file types registered");
    }
    AfxEnableControlContainer();
    if (cmdInfo.m_bRunEmbedded || cmdInfo.m_bRunAutomated) {
        ShowIPMMessages();
        return TRUE;
    }
    if (m_bRegisterOnly) {
        m_pServer->UpdateRegistry(OAT_INPLACE_SERVER, nullptr, nullptr, TRUE);
        m_pServer->UpdateRegistry(OAT_DOC_OBJECT_SERVER, nullptr, nullptr, TRUE);
        COleObjectFactory::UpdateRegistryAll(TRUE);
        automation.RegisterServer();
        Step("registered");
        return FALSE;
    }
    // An ordinary start writes the workbook's classes, the server's scripts and its type library
    // registration unless this program's files wrote them last on this profile.
    CString filterExt;
    m_pTemplate->GetDocString(filterExt, CDocTemplate::filterExt);
    if (!QVStartRegistrationCurrent(u"qvcalc", {u"CLSID\\{EA0116F9-8FA3-4e43-BDE7-CE60CFDFC1CE}\\LocalServer32",
                                                QVFirstFilterExtension(filterExt.GetString())})) {
        QvUpdateRegistry(WorkbookClsid, m_pTemplate, OAT_INPLACE_SERVER, nullptr, nullptr);
        QvUpdateRegistry(WorkbookClsid, m_pTemplate, OAT_DOC_OBJECT_SERVER, nullptr, nullptr);
        COleObjectFactory::UpdateRegistryAll(TRUE);
        if (SUCCEEDED(automation.RegisterServer()))
            QVMarkStartRegistration(u"qvcalc");
    }
    ::DragAcceptFiles(frame->m_hWnd, TRUE);

    const int shell = cmdInfo.m_nShellCommand;
    const bool placed = shell == CCommandLineInfo::FileNew || shell == CCommandLineInfo::FileOpen ||
                        shell == CCommandLineInfo::FileDDE;
    if (placed) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        ::GetWindowPlacement(frame->m_hWnd, &placement);
        if (profile && RestoreWindowPlacement(*profile, placement)) {
            placement.length = sizeof placement;
            if (placement.showCmd == SW_SHOWMINIMIZED)
                placement.showCmd = SW_SHOWNORMAL;
            ::SetWindowPlacement(frame->m_hWnd, &placement);
            frame->ShowWindow(int(placement.showCmd));
        } else {
            m_nCmdShow = SW_SHOWMAXIMIZED;
            frame->ShowWindow(SW_SHOWMAXIMIZED);
        }
        Step("placement");
    }
    if (splashEnd.logo) {
        splashEnd.logo->EndLogo();
        splashEnd.logo = nullptr;
    }
    // Besides new file, the open and print commands run here, so that "/p book.qzs" prints.
    const bool print = shell == CCommandLineInfo::FilePrint || shell == CCommandLineInfo::FilePrintTo;
    // A print ends the program, whatever it printed: its closes need not give back the cells'
    // memory one by one.
    if (print)
        CSWorkbook::SetProcessEndsAfterCommand(true);
    const int jobsBefore = CSView::s_nJobsPrinted;
    const unsigned leftOutBefore = qvmfc::ContentLeftOutCount();
    const BOOL processed = ProcessShellCommand(cmdInfo);
    Step("shell command");
    if (print) {
        // A PDF without what the open left out is no sound print either.
        m_nCommandLinePrint = qvmfc::CommandLinePrintStatus(CSView::s_nJobsPrinted > jobsBefore, leftOutBefore,
                                                            cmdInfo.m_strFileName.GetString());
        return FALSE;
    }
    // Without a display a document opened to run its macro ends once the macro ran, with its
    // outcome as the status.
    if (qvcore::EndsAfterCommand(qvmfc::GetCommandLineArgs())) {
        m_nCommandLinePrint = processed ? 0 : 1;
        return FALSE;
    }
    if (!processed) {
        ShowIPMMessages();
        return FALSE;
    }
    endOfInitInstance();
    if (!placed)
        frame->ShowWindow(m_nCmdShow);
    frame->UpdateWindow();
    ShowIPMMessages();
    Step("started");
    return TRUE;
}

void CSApp::RegisterFileTypes()
{
    // The whole tree goes first, so that no entry of an earlier registration is left.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, NativeExtension);
    RegDeleteKeyW(HKEY_CLASSES_ROOT, NativeExtension);
    char16_t path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::u16string program(path, n);
    CString typeName;
    if (!m_pTemplate || !m_pTemplate->GetDocString(typeName, CDocTemplate::regFileTypeName) || typeName.IsEmpty())
        typeName = u"Orvanta Spreadsheet Workbook";
    // The document type of the template, which the OLE server registration names too.
    CString typeId;
    if (!m_pTemplate || !m_pTemplate->GetDocString(typeId, CDocTemplate::regFileTypeId) || typeId.IsEmpty())
        typeId = WorkbookProgId;
    const std::u16string id = typeId.GetString();
    auto set = [](const std::u16string& key, const std::u16string& value) {
        HKEY opened = nullptr;
        if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr) !=
            ERROR_SUCCESS)
            return;
        RegSetValueExW(opened, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       DWORD((value.size() + 1) * sizeof(char16_t)));
        RegCloseKey(opened);
    };
    set(NativeExtension, id);
    set(id, typeName.GetString());
    if (!program.empty()) {
        set(id + u"\\DefaultIcon", program + u",0");
        set(id + u"\\shell\\open\\command", u"\"" + program + u"\" \"%1\"");
        set(id + u"\\shell\\print\\command", u"\"" + program + u"\" /p \"%1\"");
        set(id + u"\\shell\\printto\\command", u"\"" + program + u"\" /pt \"%1\" \"%2\" \"%3\" \"%4\"");
    }
}

void CSApp::SetUpDefaultPrinter()
{
    CPrintDialog dialog(FALSE);
    HDC dc = dialog.GetDefaults() ? dialog.m_pd.hDC : nullptr;
    if (dc) {
        m_pFontDC = std::make_unique<CDC>();
        m_pFontDC->Attach(dc);
    }
    m_pFontEnumerator = std::make_unique<CXEnumFont>(m_pFontDC.get(), 0);
    m_pFontEnumerator->CacheFontItems();
    for (int i = 0; i < m_pFontEnumerator->GetCount(); ++i)
        AddFontTypes(m_pFontEnumerator->GetAt(i)->GetFaceName().GetString(), DWORD(m_pFontEnumerator->GetAt(i)->GetFontType()));
    CSAppSettings& settings = CSAppSettings::Get();
    if (DEVMODEW* mode = dialog.GetDevMode()) {
        settings.newSheetPaperSize = mode->dmPaperSize;
        settings.newSheetOrientation = mode->dmOrientation;
        ::GlobalUnlock(dialog.m_pd.hDevMode);
        if (dialog.m_pd.hDevNames)
            settings.SetDefaultPrinterName(dialog.GetDeviceName().GetString());
    }
    ::GlobalFree(dialog.m_pd.hDevMode);
    ::GlobalFree(dialog.m_pd.hDevNames);
    dialog.m_pd.hDevMode = dialog.m_pd.hDevNames = nullptr;
}

int CSApp::ExitInstance()
{
    if (const qvmfc::AppProfile* profile = qvmfc::CurrentAppProfile()) {
        SaveFindHistory(*profile);
        SaveReplaceHistory(*profile);
    }
    // The automation objects let go of the workbooks and the server ends before the framework.
    SetAppSpellingSettingsHook(nullptr);
    CQVGlobalMacros::SetApplicationProvider(nullptr);
    calcauto::ForgetAllWorkbooks();
    calcauto::CSModule::Get().Stop();
    // No container gets a new workbook once the program ends.
    m_pServer->Revoke();
    m_pFontEnumerator.reset();
    m_pFontDC.reset();
    ClearCustomFillLists();
    DeleteGridBrushes();
    ClearAppContextApplication();
    int result = CQVApp::ExitInstance();
    // After a print from the command line the exit code says whether the job was printed.
    if (m_nCommandLinePrint >= 0)
        result = m_nCommandLinePrint;
    if (m_bSessionOpen)
        qvo::qvow_shutdown(m_nDrawingSession);
    m_bSessionOpen = FALSE;
    // Last: the module's own objects must still be there for its shut-down.
    ShutdownConversionModule();
    Step("exited");
    return result;
}

void CSApp::OnPrintSetup()
{
    CSCellFormatTable* const records = CSCellFormatTable::Current();
    CCCellFormatTable* const cellFormats = CCCellFormatTable::CCellFormats;
    CCNumberFormatTable* const numberFormats = CCNumberFormatTable::NumFormats;
    CSPrintSetupDialog dialog;
    auto* main = dynamic_cast<CFrameWnd*>(m_pMainWnd);
    CFrameWnd* frame = main ? main->GetActiveFrame() : nullptr;
    if (auto* view = dynamic_cast<CSView*>(frame ? frame->GetActiveView() : nullptr))
        if (CSWorkbook* wb = view->GetWorkbook(); wb && wb->GetActiveSheet()) {
            wb->MakeFormatTablesCurrent();
            dialog.LoadFrom(*wb->GetActiveSheet());
        }
    if (DoPrintDialog(&dialog) == IDOK) {
        for (POSITION pos = GetFirstDocTemplatePosition(); pos;) {
            CDocTemplate* docTemplate = GetNextDocTemplate(pos);
            for (POSITION docPos = docTemplate->GetFirstDocPosition(); docPos;)
                if (auto* workbook = dynamic_cast<CSWorkbook*>(docTemplate->GetNextDoc(docPos))) {
                    workbook->MakeFormatTablesCurrent();
                    if (CSDoc* sheet = workbook->GetActiveSheet())
                        dialog.ApplyTo(*sheet);
                }
        }
    }
    CSCellFormatTable::SetCurrent(records);
    CCCellFormatTable::CCellFormats = cellFormats;
    CCNumberFormatTable::NumFormats = numberFormats;
}

void CSApp::OnUpdatePrintSetup(CCmdUI* pCmdUI)
{
    auto* main = dynamic_cast<CFrameWnd*>(m_pMainWnd);
    CFrameWnd* frame = main ? main->GetActiveFrame() : nullptr;
    auto* view = frame && frame != main ? dynamic_cast<CSView*>(frame->GetActiveView()) : nullptr;
    CSWorkbook* workbook = view ? view->GetWorkbook() : nullptr;
    pCmdUI->Enable(workbook && workbook->GetActiveSheet() != nullptr);
}

void CSApp::OnAppAbout()
{
    CXAboutDialog about(m_pMainWnd, IdsProgram);
    about.DoModal();
}

void CSApp::OnFileNewFromNormal()
{
    if (m_pTemplate) {
        m_pTemplate->m_templateFile = CString((CSAppSettings::Get().templatePath + u"Normal.qxt").c_str());
        m_pTemplate->m_ordinaryMode = 1;
    }
    CQVApp::OnFileNew();
}

void CSApp::OnFileNewDialog()
{
    CSFileNewDlg dialog;
    dialog.path.clear();
    dialog.option = 1;
    if (dialog.DoModal() != IDOK)
        return;
    if (m_pTemplate) {
        m_pTemplate->m_templateFile = CString(dialog.path.c_str());
        m_pTemplate->m_ordinaryMode = dialog.option;
    }
    CQVApp::OnFileNew();
}

void CSApp::OnFileSaveAll()
{
    std::vector<CSWorkbook*> books;
    ForEachOpenWorkbook([&](CSWorkbook& workbook) { books.push_back(&workbook); });
    CString saving;
    saving.LoadString(IdsSavingAll);
    for (CSWorkbook* workbook : books) {
        if (CWnd* main = m_pMainWnd; main && main->m_hWnd)
            main->SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(saving.GetString()));
        workbook->MakeFormatTablesCurrent();
        workbook->OnFileSave();
    }
    if (CWnd* main = m_pMainWnd; main && main->m_hWnd)
        main->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
}

void CSApp::OnCloseAll()
{
    // Listed first: closing a workbook changes the template's list.
    std::vector<CSWorkbook*> books;
    ForEachOpenWorkbook([&](CSWorkbook& workbook) { books.push_back(&workbook); });
    for (CSWorkbook* workbook : books) {
        if (!workbook->SaveModified())
            return;
        workbook->OnCloseDocument();
    }
}

void CSApp::OnUpdateCloseAll(CCmdUI* pCmdUI)
{
    auto* main = dynamic_cast<CFrameWnd*>(m_pMainWnd);
    CFrameWnd* active = main ? main->GetActiveFrame() : nullptr;
    pCmdUI->Enable(active && active != main);
}

void CSApp::OnRunProgram(UINT nID)
{
    BOOL started = FALSE;
    switch (nID) {
    case 37045: started = RunLauncher(); break;
    case 37043: started = RunData(); break;
    case 37044: started = RunDraw(); break;
    case 37042: started = RunWrite(); break;
    case 37201: started = RunPaint(); break;
    default: return;
    }
    if (!started)
        WarnRunFailed(nID);
}

void CSApp::WarnRunFailed(UINT stringId)
{
    CString text;
    text.LoadString(stringId);
    const int newline = text.Find(u'\n');
    const CString name = newline >= 0 ? text.Mid(newline + 1) : CString();
    CString format, message;
    format.LoadString(IdsRunFailed);
    message.Format(format.GetString(), name.GetString());
    AfxMessageBox(message, MB_ICONWARNING);
}

BOOL CSApp::OnIdle(LONG lCount)
{
    BOOL more = CQVApp::OnIdle(lCount);
    CSCellFormatTable* const records = CSCellFormatTable::Current();
    CCCellFormatTable* const cellFormats = CCCellFormatTable::CCellFormats;
    CCNumberFormatTable* const numberFormats = CCNumberFormatTable::NumFormats;
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;) {
        CDocTemplate* docTemplate = GetNextDocTemplate(pos);
        for (POSITION docPos = docTemplate->GetFirstDocPosition(); docPos;)
            if (auto* workbook = dynamic_cast<CSWorkbook*>(docTemplate->GetNextDoc(docPos))) {
                workbook->MakeFormatTablesCurrent();
                more |= workbook->IdleAllSheets();
            }
    }
    CSCellFormatTable::SetCurrent(records);
    CCCellFormatTable::CCellFormats = cellFormats;
    CCNumberFormatTable::NumFormats = numberFormats;
    // The format pane follows the selection.
    if (CSMainFrame* frame = GetSMainFrame())
        frame->NotifySelectionFormat();
    return more;
}

CString CSApp::GetTemplatePath() { return CString(CSAppSettings::Get().templatePath.c_str()); }

void CSApp::ApplySpellingSettings()
{
    const CSAppSettings& settings = CSAppSettings::Get();
    m_nSpellErrorColor = 16;
    if (m_nSpellLanguageApplied == 0 || settings.spellLanguage != 0) {
        if (CSpeller* speller = GetSpeller()) {
            speller->setUseUserDictionary(!settings.useOnlyMainDictionary);
            speller->setUserDictionaryName(settings.userDictionary.c_str());
        }
        m_nSpellErrorColor = settings.spellErrorColor;
    }
    m_nSpellLanguageApplied = settings.spellLanguage;
}

CDocument* CSApp::OpenDocumentFile(LPCTSTR lpszFileName)
{
    CDocument* document = CQVApp::OpenDocumentFile(lpszFileName);
    if (!document || !m_pTemplate)
        return document;
    POSITION pos = document->GetFirstViewPosition();
    if (document->GetNextView(pos))
        return document;
    const BOOL autoDelete = document->m_bAutoDelete;
    document->m_bAutoDelete = FALSE;
    CFrameWnd* frame = m_pTemplate->CreateNewFrame(document, nullptr);
    document->m_bAutoDelete = autoDelete;
    if (!frame) {
        document->OnCloseDocument();
        return nullptr;
    }
    m_pTemplate->InitialUpdateFrame(frame, document, TRUE);
    return document;
}

void CSApp::OpenFolder(const CString& folder)
{
    int type = 1;
    CString path;
    const BOOL chosen = ShowOpenFromFolderDialog(folder, path, type);
    DestroyFileDialog();
    if (chosen)
        OpenWorkbookAs(path, type);
}

BOOL CSApp::SaveAllModified()
{
    if (!CQVApp::SaveAllModified())
        return FALSE;
    if (calcauto::CSAutoApp* automation = calcauto::CSModule::Get().GetApplication();
        automation && automation->IsUserControlled())
        automation->ReleaseUserLock();
    return TRUE;
}

BOOL CSApp::FillDocFmtArrOpen(CQVDocFmtArr& arr)
{
    FillOpenFormats(arr);
    return TRUE;
}

BOOL CSApp::FillDocFmtArrSave(CQVDocFmtArr& arr, int which)
{
    const bool restricted = which != 0;
    const int native = FillSaveFormats(arr, restricted);
    if (!restricted && native > 0)
        m_nNativeSaveFilterIndex = native;
    return TRUE;
}

BOOL CSApp::FillDocFmtArrAll(CQVDocFmtArr& arr)
{
    if (const int native = FillAllFormats(arr); native > 0)
        m_nNativeSaveFilterIndex = native;
    return TRUE;
}

void CSApp::OnFileOpenSaveOptions()
{
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        if (CSFrameData* data = CSFrameData::FromWindow(m_pMainWnd->m_hWnd))
            data->ShowOptions(CSOptionsPropertySheet::kPageRecentFiles);
}

void CSApp::OnFileOpenDialog()
{
    int type = 1;
    CString path;
    // OFN_FILEMUSTEXIST | OFN_HIDEREADONLY; the title is the platform's "Open".
    if (ShowFileDialog(4100, type, path, 61440, true))
        OpenWorkbookAs(path, type);
}

CDocument* CSApp::OpenWorkbookAs(const CString& path, int type)
{
    if (!m_pTemplate || path.IsEmpty())
        return nullptr;
    for (POSITION pos = m_pTemplate->GetFirstDocPosition(); pos;) {
        CDocument* open = m_pTemplate->GetNextDoc(pos);
        if (open->GetPathName() == path) {
            POSITION views = open->GetFirstViewPosition();
            if (CView* view = open->GetNextView(views))
                if (CFrameWnd* frame = view->GetParentFrame())
                    frame->ActivateFrame(-1);
            return open;
        }
    }
    auto* book = dynamic_cast<CSWorkbook*>(m_pTemplate->CreateNewDocument());
    if (!book)
        return nullptr;
    book->SetFileType(type);
    CFrameWnd* frame = m_pTemplate->CreateNewFrame(book, nullptr);
    if (!frame) {
        m_pTemplate->RemoveDocument(book);
        delete book;
        return nullptr;
    }
    if (!book->OnOpenDocument(path)) {
        // The window goes, and the workbook with its last view.
        frame->DestroyWindow();
        return nullptr;
    }
    book->SetPathName(path);
    m_pTemplate->InitialUpdateFrame(frame, book, TRUE);
    return book;
}

GUID CSApp::GetApplicationLibraryIID(WORD* pMajor, WORD* pMinor)
{
    if (pMajor)
        *pMajor = 1;
    if (pMinor)
        *pMinor = 0;
    return LibraryId;
}

int CSApp::GetCurSpelling()
{
    return short(CSAppSettings::Get().spellLanguage);
}

GUID CSApp::GetApplicationIID() { return ApplicationIid; }
