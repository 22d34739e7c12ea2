/*
 * Runs the life of the spreadsheet's main window, from putting itself in the shared CSUITable to
 * saving its placement on close, and answers its commands and messages. Creation goes framework
 * first, then ribbon, mini bar and pivot handler. A command passes through OnCmdMsg, which asks
 * the registered handlers, then the status bar for its own commands, then the framework's route,
 * where the message map applies. The map's update handlers take their answer from the inherited
 * cell-entry state: the edit mode and the active grid. Selection changes and views' notices are
 * passed on to the task panes as PaneNotify records.
 */
#include "apps/qvcalc/frame/SMainFrame.h"
#include "apps/qvcalc/frame/UITable.h"

#include "apps/qvcalc/frame/OptionsSheet.h"

#include "apps/qvcalc/datadlg/FindReplacePanes.h"
#include "apps/qvcalc/datadlg/SheetDialogs.h"
#include "apps/qvcalc/formatdlg/PropertiesPane.h"
#include "apps/qvcalc/pivot/PivotCommands.h"
#include "apps/qvcalc/pivot/PivotPane.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/SessionState.h"
#include "apps/qvcalc/views/Edit.h"
#include "apps/qvcalc/views/SView.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/panes/PanesManager.h"
#include "libs/qvcore/panes/SpellPanes.h"
#include "platform/com/ObjBase.h"
#include "platform/mfc/AppProfile.h"
#include "platform/mfcui/OleApp.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/ShellDrop.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/Init.h"

#include <clocale>
#include <string>
#include <vector>

namespace {

constexpr UINT IdFunctionDialog = 37018;
constexpr UINT IdFullScreen = 37038;
constexpr UINT IdOptions = 37035;
constexpr UINT IdFormEditor = 37182;
// The ids from here to IdFocusZoom index FocusBoxes by their distance from this one, so they must
// stay consecutive and in the array's order: 37086 gives entry 0, 37087 entry 1 and 37088 entry 2.
constexpr UINT IdFocusFontName = 37086;
constexpr UINT IdFocusZoom = 37088;
constexpr UINT IdAutoFontColor = 37480;
constexpr UINT IdFillColor = 37481;
constexpr UINT IdSpelling = 37028;
constexpr UINT FullScreenToolbar = 11003;

// The boxes the focus commands go to, in the order of the commands.
constexpr UINT FocusBoxes[] = {40032, 40048, 40016};

// {AD976822-23DA-11D3-8929-0000E85E2FFF}
constexpr GUID PaintingServerClsid = {0xAD976822, 0x23DA, 0x11D3, {0x89, 0x29, 0x00, 0x00, 0xE8, 0x5E, 0x2F, 0xFF}};

// Languages that name a C locale: English, French, Hungarian.
struct LanguageLocale {
    UINT language;
    const char* locale;
};
constexpr LanguageLocale LanguageLocales[] = {
    {35538, "en_US.UTF-8"},
    {35539, "fr_FR.UTF-8"},
    {35540, "hu_HU.UTF-8"},
};

// 0 means not registered and 1 registered. The answer is kept for the whole process, so a
// registration made later goes unnoticed.
int s_paintingServer = -1; // -1 not probed yet

bool IsGridActive(const CSFrameData& data) { return data.GetActiveGrid() != nullptr; }

} // namespace

IMPLEMENT_DYNCREATE(CSMainFrame, CQVMDIFrame)

// The first entry that matches wins, so the update entries stand before the commands they
// guard.
BEGIN_MESSAGE_MAP(CSMainFrame, CQVMDIFrame)
    ON_WM_CREATE()
    ON_MESSAGE(ShowContextBarMessage, &CSMainFrame::OnShowContextBar)
    ON_MESSAGE(2038, &CSMainFrame::OnSheetPaneNotify)
    ON_MESSAGE(WM_DROPFILES, &CSMainFrame::OnDropFilesMessage)
    ON_MESSAGE(10331, &CSMainFrame::OnInitCommandsPopupMessage)
    ON_MESSAGE(10334, &CSMainFrame::OnCreateControlMessage)
    ON_MESSAGE(10337, &CSMainFrame::OnCreateCommandBarMessage)
    // The galleries' execute notifications.
    ON_NOTIFY_RANGE(100, 37299, 37299, &CSMainFrame::OnGalleryExecute)
    ON_NOTIFY_RANGE(100, 37302, 37302, &CSMainFrame::OnGalleryExecute)
    ON_NOTIFY_RANGE(100, 37300, 37300, &CSMainFrame::OnGalleryExecute)
    ON_NOTIFY_RANGE(100, 37303, 37303, &CSMainFrame::OnGalleryExecute)
    ON_NOTIFY_RANGE(100, 37304, 37304, &CSMainFrame::OnGalleryExecute)
    ON_NOTIFY_RANGE(100, 37305, 37305, &CSMainFrame::OnGalleryExecute)
    ON_NOTIFY_RANGE(100, 37308, 37308, &CSMainFrame::OnGalleryExecute)
    ON_NOTIFY_RANGE(100, 35122, 35122, &CSMainFrame::OnGalleryExecute)
    ON_NOTIFY_RANGE(100, 37307, 37307, &CSMainFrame::OnGalleryExecute)
    ON_NOTIFY_RANGE(100, 37306, 37306, &CSMainFrame::OnGalleryExecute)
    ON_NOTIFY_RANGE(100, 37418, 37418, &CSMainFrame::OnGalleryExecute)
    ON_NOTIFY_RANGE(100, 37432, 37432, &CSMainFrame::OnGalleryExecute)
    ON_NOTIFY_RANGE(100, 37436, 37436, &CSMainFrame::OnGalleryExecute)
    ON_NOTIFY_RANGE(100, 37381, 37381, &CSMainFrame::OnAutoSumGallery)
    ON_NOTIFY_RANGE(100, 37382, 37389, &CSMainFrame::OnFunctionGallery)
    ON_WM_ENDSESSION()
    ON_UPDATE_COMMAND_UI(37175, &CSMainFrame::OnUpdateNotEditing)
    ON_UPDATE_COMMAND_UI(37174, &CSMainFrame::OnUpdateNotEditing)
    ON_WM_CLOSE()
    ON_COMMAND(CustomizeCommand, &CSMainFrame::OnCustomize)
    ON_UPDATE_COMMAND_UI(CustomizeCommand, &CSMainFrame::OnUpdateNotEditing)
    ON_COMMAND(9260, &CSMainFrame::OnCustomize)
    ON_COMMAND(IdFunctionDialog, &CSMainFrame::OnInsertFunctionDialog)
    ON_UPDATE_COMMAND_UI(IdFunctionDialog, &CSMainFrame::OnUpdateGrid)
    ON_COMMAND(IdFullScreen, &CSMainFrame::OnFullScreen)
    ON_UPDATE_COMMAND_UI(IdFullScreen, &CSMainFrame::OnUpdateFullScreen)
    ON_UPDATE_COMMAND_UI(IdOptions, &CSMainFrame::OnUpdateNotEditing)
    ON_UPDATE_COMMAND_UI(IdFormEditor, &CSMainFrame::OnUpdateNotEditing)
    ON_COMMAND_RANGE(IdFocusFontName, IdFocusZoom, &CSMainFrame::OnFocusBox)
    ON_UPDATE_COMMAND_UI_RANGE(IdFocusFontName, IdFocusZoom, &CSMainFrame::OnUpdateFocusBox)
    ON_WM_SETFOCUS()
    ON_COMMAND(ID_S_SUM, &CSMainFrame::OnSum)
    ON_UPDATE_COMMAND_UI(ID_S_SUM, &CSMainFrame::OnUpdateGrid)
    ON_COMMAND(ID_S_OK, &CSMainFrame::OnOk)
    ON_UPDATE_COMMAND_UI(ID_S_OK, &CSMainFrame::OnUpdateEditing)
    ON_UPDATE_COMMAND_UI(ID_S_CANCEL, &CSMainFrame::OnUpdateEditing)
    ON_COMMAND(ID_S_FUNCTION, &CSMainFrame::OnFunction)
    ON_UPDATE_COMMAND_UI(ID_S_FUNCTION, &CSMainFrame::OnUpdateGrid)
    ON_WM_SETTINGCHANGE()
    ON_COMMAND(ID_S_CANCEL, &CSMainFrame::OnCancel)
    ON_WM_ACTIVATEAPP()
    ON_UPDATE_COMMAND_UI(40112, &CSMainFrame::OnUpdateGridControl)
    ON_UPDATE_COMMAND_UI(40016, &CSMainFrame::OnUpdateZoomBox)
    ON_UPDATE_COMMAND_UI(IdFontNameCombo, &CSMainFrame::OnUpdateFontBox)
    ON_UPDATE_COMMAND_UI(IdFontSizeCombo, &CSMainFrame::OnUpdateFontBox)
    ON_COMMAND(40016, &CSMainFrame::OnNothing)
    ON_UPDATE_COMMAND_UI(40176, &CSMainFrame::OnUpdateGridControl)
    ON_UPDATE_COMMAND_UI(40192, &CSMainFrame::OnUpdateGridControl)
    ON_UPDATE_COMMAND_UI_RANGE(37095, 37105, &CSMainFrame::OnUpdateGridRouted)
    ON_UPDATE_COMMAND_UI_RANGE(37108, 37109, &CSMainFrame::OnUpdateGridRouted)
    ON_UPDATE_COMMAND_UI(37052, &CSMainFrame::OnUpdateGridRouted)
    ON_UPDATE_COMMAND_UI(37023, &CSMainFrame::OnUpdateGridRouted)
    ON_UPDATE_COMMAND_UI(37011, &CSMainFrame::OnUpdateGridRouted)
    ON_UPDATE_COMMAND_UI(37002, &CSMainFrame::OnUpdateGridRouted)
    ON_UPDATE_COMMAND_UI_RANGE(37012, 37013, &CSMainFrame::OnUpdateGridRouted)
    ON_UPDATE_COMMAND_UI_RANGE(37126, 37129, &CSMainFrame::OnUpdateGridRouted)
    ON_UPDATE_COMMAND_UI_RANGE(37132, 37133, &CSMainFrame::OnUpdateGridRouted)
    ON_UPDATE_COMMAND_UI(37055, &CSMainFrame::OnUpdateGridRouted)
    ON_UPDATE_COMMAND_UI(37047, &CSMainFrame::OnUpdateGridRouted)
    ON_UPDATE_COMMAND_UI(57653, &CSMainFrame::OnUpdateGridRouted)
    ON_UPDATE_COMMAND_UI(40209, &CSMainFrame::OnUpdateEnabled)
    ON_UPDATE_COMMAND_UI(42010, &CSMainFrame::OnUpdateFontColor)
    ON_UPDATE_COMMAND_UI(37433, &CSMainFrame::OnUpdateFontColor)
    ON_UPDATE_COMMAND_UI(40064, &CSMainFrame::OnUpdateFontColor)
    ON_UPDATE_COMMAND_UI(40208, &CSMainFrame::OnUpdateFillColor)
    ON_UPDATE_COMMAND_UI(42120, &CSMainFrame::OnUpdateFillColor)
    ON_UPDATE_COMMAND_UI(40210, &CSMainFrame::OnUpdateFillColor)
    ON_UPDATE_COMMAND_UI(42121, &CSMainFrame::OnUpdateBorders)
    ON_UPDATE_COMMAND_UI(37434, &CSMainFrame::OnUpdateBorders)
    ON_UPDATE_COMMAND_UI(40160, &CSMainFrame::OnUpdateBorders)
    ON_NOTIFY_RANGE(100, 40209, 40210, &CSMainFrame::OnColorChosen)
    ON_NOTIFY_RANGE(100, 42120, 42120, &CSMainFrame::OnColorChosen)
    ON_COMMAND(37433, &CSMainFrame::OnFontColor)
    ON_COMMAND(IdAutoFontColor, &CSMainFrame::OnAutomaticFontColor)
    ON_COMMAND(IdFillColor, &CSMainFrame::OnFillColor)
    ON_COMMAND(IdSpelling, &CSMainFrame::OnNothing)
    ON_UPDATE_COMMAND_UI(37436, &CSMainFrame::OnUpdateEnabled)
    ON_UPDATE_COMMAND_UI(42047, &CSMainFrame::OnUpdateEnabled)
END_MESSAGE_MAP()

CSMainFrame::CSMainFrame() : CQVMDIFrame(ResourceId)
{
    SetShapesTypeToCreate_(true, false, true);
    CSUITable& table = CSUITable::Get();
    // The table holds a plain pointer to the frame, so the destructor must clear it again.
    table.mainFrame = this;
    table.paintingServer = IsPaintingServerRegistered() != FALSE;
    InstallSheetDialogPrompts();
}

// The handlers go last registered first, and in the body, while the frame's members and its
// framework base still exist. Left to member destruction, they would go after the status bar,
// which is declared later and so destroyed sooner.
CSMainFrame::~CSMainFrame()
{
    CSUITable::ClearMainFrame(this);
    // Handlers may still look at the frame while they go.
    while (!m_cmdHandlers.empty())
        m_cmdHandlers.pop_back();
}

BOOL CSMainFrame::IsPaintingServerRegistered()
{
    if (s_paintingServer < 0) {
        LPOLESTR progId = nullptr;
        // Finding a ProgID for the class is the whole test; the name itself isn't used. COM
        // allocates the string, so it is freed with CoTaskMemFree.
        s_paintingServer = SUCCEEDED(::ProgIDFromCLSID(PaintingServerClsid, &progId)) ? 1 : 0;
        if (progId)
            ::CoTaskMemFree(progId);
    }
    return s_paintingServer == 1;
}

void CSMainFrame::AddCommandHandler(std::unique_ptr<CCmdTarget> handler)
{
    // Dropping null here lets OnCmdMsg call each entry without a check. The order of adding is the
    // order in which handlers are asked.
    if (handler)
        m_cmdHandlers.push_back(std::move(handler));
}

BOOL CSMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The AutoCorrect and the open-and-save commands open the options on their pages.
    if (nCode == CN_COMMAND && pHandlerInfo == nullptr && (nID == 45038 || nID == 45039 || nID == 45051)) {
        // 45051 opens the recent-files page, 45038 and 45039 the AutoCorrect page. This stands
        // ahead of the handlers, so none of them can take these ids. A call with pHandlerInfo set
        // only asks who would handle the command, so it must not open the sheet and goes on down
        // the route.
        ShowOptions(nID == 45051 ? CSOptionsPropertySheet::kPageRecentFiles : CSOptionsPropertySheet::kPageAutoCorrect);
        return TRUE;
    }
    // The first handler to return TRUE ends the route, for update requests as well as commands, so
    // the steps below then don't run.
    for (const auto& handler : m_cmdHandlers)
        if (handler->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    // The colour, border and font boxes show the frame's remembered choice even where the sheet
    // window answers their state, which it then gives below.
    if (nCode == int(CN_UPDATE_COMMAND_UI) && pHandlerInfo == nullptr && pExtra != nullptr) {
        // For an update request pExtra is the CCmdUI being filled in. The cases below set its
        // state but don't return, so the routing goes on and a later target can still have its
        // say.
        auto* ui = static_cast<CCmdUI*>(pExtra);
        switch (nID) {
        case 42010: case 37433: case 40064:
            OnUpdateFontColor(ui);
            break;
        case 40208: case 42120: case 40210:
            OnUpdateFillColor(ui);
            break;
        case 42121: case 37434: case 40160:
            OnUpdateBorders(ui);
            break;
        case IdFontNameCombo: case IdFontSizeCombo:
            ShowFontBox(ui);
            break;
        default:
            break;
        }
    }
    // The status bar's function and spelling commands, wherever they are chosen.
    const CCFunc* function = nullptr;
    // The test of m_hWnd keeps commands from a status bar that has no window yet. If the bar
    // doesn't take the command, it still goes to the framework.
    if ((CSStatusBarImpl::FunctionOfCommand(nID, function) || nID == ID_S_SPELL_AUTO_RECOGNIZE) && m_statusBar.m_hWnd &&
        m_statusBar.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CQVMDIFrame::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CSMainFrame::GetMessageString(UINT nID, CString& rMessage) const
{
    // A prompt id of 0, a string that can't be loaded and an empty string all fall through to the
    // framework's text.
    if (nID == AFX_IDS_IDLEMESSAGE)
        if (const UINT prompt = GetIdleStringId(); prompt != 0 && rMessage.LoadString(prompt) && !rMessage.IsEmpty())
            return;
    CQVMDIFrame::GetMessageString(nID, rMessage);
}

int CSMainFrame::DoOpenFile(LPCWSTR lpszFileName)
{
    auto* app = dynamic_cast<CQVApp*>(AfxGetApp());
    if (!app || !lpszFileName)
        return 0;
    CString path = lpszFileName, macro;
    // The macro name is parsed out before the open, which uses the path as this call leaves it.
    const BOOL named = app->ParseDocMacroStr(path, macro);
    CDocument* document = app->OpenDocumentFile(path);
    if (document && named) {
        CString question;
        question.Format(u"Run the macro \"%s\" of %s?", macro.GetString(), path.GetString());
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
            app->RunMacro(macro, 1, path);
    }
    // Only the open counts: the result is 1 even when the user declines the macro, and 0 when no
    // document came back.
    return document != nullptr;
}

void CSMainFrame::LanguageChanged() { QVCellInit(); }

int CSMainFrame::OnCreateStatusBar()
{
    m_statusBar.CreateSheetBar(this);
    return 0;
}

void CSMainFrame::OnLanguageChange()
{
    RefreshFormatControls();
    // A language outside the table leaves the locale as it was. setlocale acts on the whole
    // process, and LC_ALL takes in number formats: after 35539 (fr_FR) the C library's printf and
    // strtod use a decimal comma.
    const UINT language = GetAppActiveLanguageID();
    for (const LanguageLocale& l : LanguageLocales)
        if (l.language == language) {
            // A locale the system lacks leaves the one in force.
            std::setlocale(LC_ALL, l.locale);
            return;
        }
}

// ---- messages ----

int CSMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CQVMDIFrame::OnCreate(lpCreateStruct) == -1)
        return -1;
    // In ribbon style this appends the ribbon's command handlers, so the pivot commands added
    // below are asked after them.
    SetUpRibbon();
    CreateMiniBar();
    AddCommandHandler(std::make_unique<CSPivotCommands>(this));
    return 0;
}

CSView* CSMainFrame::GetCurrentSheetView()
{
    // With no workbook window open, GetActiveFrame gives the main frame itself, which then has no
    // sheet view, so the result is null.
    CFrameWnd* child = GetActiveFrame();
    return dynamic_cast<CSView*>(child ? child->GetActiveView() : nullptr);
}

void CSMainFrame::OnClose()
{
    WINDOWPLACEMENT placement{};
    // GetWindowPlacement fails unless the length is set first.
    placement.length = sizeof placement;
    const qvmfc::AppProfile* profile = qvmfc::CurrentAppProfile();
    if (profile && ::GetWindowPlacement(m_hWnd, &placement)) {
        // A maximized window is recorded by this flag, while the normal position in the record
        // stays the size to restore to. All other states are stored with 0.
        placement.flags = IsZoomed() ? WPF_RESTORETOMAXIMIZED : 0;
        // Saved before the framework closes, since the window may be gone afterwards. The
        // placement is therefore written even when the user then cancels the close.
        SaveWindowPlacement(*profile, placement);
    }
    CQVMDIFrame::OnClose();
}

void CSMainFrame::OnEndSession(BOOL bEnding)
{
    // FALSE means the session's end was called off, so the workbooks stay open.
    if (!bEnding)
        return;
    AfxOleSetUserCtrl(TRUE);
    if (CWinApp* app = AfxGetApp())
        app->CloseAllDocuments(TRUE);
}

void CSMainFrame::OnSetFocus(CWnd* pOldWnd)
{
    CQVMDIFrame::OnSetFocus(pOldWnd);
    // A null pOldWnd means focus didn't come from one of this program's windows, as when the user
    // switches back from another application. A cell entry in progress then gets the focus back so
    // that typing goes on in it. Focus moved from within the program stays on the frame.
    if (!pOldWnd && GetEditMode() != CSEDIT_NONE)
        if (CSEdit* editor = GetActiveEditor(); editor && editor->m_hWnd)
            editor->SetFocus();
}

void CSMainFrame::OnSettingChange(UINT, LPCTSTR) { CSFrameData::OnSettingChange(); }

void CSMainFrame::OnActivateApp(BOOL bActive, DWORD dwThreadID)
{
    CQVMDIFrame::OnActivateApp(bActive, dwThreadID);
    // The grid is repainted both on gaining and on losing activation, without erasing the
    // background first.
    if (CSSpreadView* grid = GetActiveGrid())
        if (HWND host = grid->GetHostWindow())
            ::InvalidateRect(host, nullptr, FALSE);
}

void CSMainFrame::OnUpdateNotEditing(CCmdUI* pCmdUI) { pCmdUI->Enable(GetEditMode() == CSEDIT_NONE); }

void CSMainFrame::OnUpdateEditing(CCmdUI* pCmdUI) { pCmdUI->Enable(GetEditMode() != CSEDIT_NONE); }

void CSMainFrame::OnUpdateGrid(CCmdUI* pCmdUI) { pCmdUI->Enable(IsGridActive(*this)); }

void CSMainFrame::OnUpdateGridControl(CCmdUI* pCmdUI)
{
    if (IsGridActive(*this)) {
        pCmdUI->Enable(TRUE);
        return;
    }
    // Without a grid the boxes show nothing known.
    ResetControlState();
    pCmdUI->Enable(FALSE);
}

void CSMainFrame::OnUpdateGridRouted(CCmdUI* pCmdUI)
{
    // With a grid, continuing the routing leaves the state to a later target; otherwise this entry
    // would count as the answer. Without one, the route ends here with the check mark cleared.
    if (IsGridActive(*this))
        pCmdUI->ContinueRouting();
    else
        pCmdUI->SetCheck(0);
}

void CSMainFrame::OnUpdateEnabled(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CSMainFrame::OnUpdateFullScreen(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_fullScreen == 1 ? 1 : 0);
}

void CSMainFrame::OnUpdateFocusBox(CCmdUI* pCmdUI)
{
    const bool sheetView = dynamic_cast<CSView*>(GetActiveFrame() ? GetActiveFrame()->GetActiveView() : nullptr);
    // The command is greyed when its box isn't among the frame's windows, even if a sheet view is
    // active. The message map's id range keeps the index within the array.
    pCmdUI->Enable(sheetView && FindBoxWindow(FocusBoxes[pCmdUI->m_nID - IdFocusFontName]) != nullptr);
}

void CSMainFrame::OnInsertFunctionDialog() { InsertFunction(); }

void CSMainFrame::OnFullScreen()
{
    OnViewFullScreen();
    // Any value but 1 counts as off, so the first call always switches to 1. The bar then follows
    // the new value; when it doesn't exist, only the window and the flag change.
    m_fullScreen = m_fullScreen == 1 ? 0 : 1;
    if (HasBar(FullScreenToolbar))
        ShowBar(FullScreenToolbar, m_fullScreen == 1);
}

HWND CSMainFrame::FindBoxWindow(UINT first) const
{
    // Depth first over the frame's windows, leaving out the workbook windows.
    HWND client = m_hWndMDIClient;
    // The list serves as a queue: it is read from the front while children are added at the end,
    // so windows nearer the frame are tested first. The workbook client is left out at the start,
    // and with it everything inside the workbooks, whose controls could otherwise match.
    std::vector<HWND> pending;
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        if (h != client)
            pending.push_back(h);
    // Walking by index matters, as push_back inside the loop can move the vector's storage and
    // would invalidate an iterator.
    for (size_t i = 0; i < pending.size(); ++i) {
        const UINT id = UINT(::GetDlgCtrlID(pending[i]));
        // For first 40016 the ids 40016 to 40031 match and 40032 already belongs to the next box.
        // A window without an id gives a value outside these ranges.
        if (id >= first && id < first + 16)
            return pending[i];
        for (HWND h = ::GetWindow(pending[i], GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
            pending.push_back(h);
    }
    return nullptr;
}

void CSMainFrame::OnFocusBox(UINT nID)
{
    if (HWND box = FindBoxWindow(FocusBoxes[nID - IdFocusFontName]))
        ::SetFocus(box);
}

void CSMainFrame::OnSum() { AutoSum(); }

void CSMainFrame::OnOk() { EndEdit(); }

void CSMainFrame::OnCancel() { CancelEdit(); }

void CSMainFrame::OnFunction() { InsertFunction(); }

void CSMainFrame::OnAutomaticFontColor()
{
    // ApplyFontColor takes no colour, so the index must be stored first.
    m_fontColorIndex = BYTE(CSAppSettings::Get().foregroundColor);
    ApplyFontColor();
}

void CSMainFrame::OnFillColor() { ApplyFillColor(); }

// An empty handler still counts as one: the framework keeps the command enabled and treats it as
// done once it gets here.
void CSMainFrame::OnNothing() {}

CSMainFrame* GetSMainFrame() { return dynamic_cast<CSMainFrame*>(AfxGetMainWnd()); }

void CSMainFrame::InitPanes()
{
    // The framework's step comes first, and the manager is asked for only after it. Without a
    // manager of the expected type none of the program's own panes are made.
    CQVMDIFrame::InitPanes();
    auto* panes = dynamic_cast<COrvantaPanesManager*>(GetPanesManager());
    if (!panes)
        return;
    CreatePropertiesPane(this, *panes);
    CreatePivotPane(this, *panes);
    CreateFindReplacePanes(this, *panes);
    // The framework's spelling pane on the application's speller: the sheets' spelling command
    // shows it.
    auto* spelling = new CQVSpellPane;
    CRect client;
    GetClientRect(&client);
    // A pane whose window can't be made is never offered to the manager. On either failure the
    // pane is still this function's to delete; once added it is left to the manager.
    if (!spelling->Create(WS_CHILD, client, this, 130) || !panes->addPane(spelling))
        delete spelling;
}

void CSMainFrame::NotifySelectionFormat(BOOL force)
{
    auto* panes = dynamic_cast<COrvantaPanesManager*>(GetPanesManager());
    CSView* host = GetCurrentSheetView();
    CSSpreadView* view = host ? host->GetSpreadView() : nullptr;
    CSDoc* sheet = view ? view->GetActiveSheet() : nullptr;
    if (!panes || !sheet || !panes->getActivePane())
        return;
    const POINT cell = view->GetActiveCell();
    // The active pane is part of the key, so switching from one pane to another on the same cell
    // still informs the new one. A changed format on an unmoved cell leaves the key equal, so such
    // a caller must pass force.
    const SelectionKey key{view, sheet, panes->getActivePane(), cell.x, cell.y};
    if (!force && key == m_lastSelection)
        return;
    // Stored before the pane is told, so an unforced call made from within the notification for
    // the same selection returns at once.
    m_lastSelection = key;
    CSFormat format;
    view->GetDisplayFormat(cell.x, cell.y, format);
    // The record points at a local format, so a pane that needs it after the call must copy it.
    const PaneNotify notify{PaneNotifySelectionFormat, &format};
    panes->notifyActivePane(this, &notify);
}

LRESULT CSMainFrame::OnDropFilesMessage(WPARAM wParam, LPARAM)
{
    HDROP drop = reinterpret_cast<HDROP>(wParam);
    if (!drop)
        return 0;
    ::SetActiveWindow(m_hWnd);
    std::vector<CString> paths;
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
        std::u16string path(length, u'\0');
        // The length leaves out the terminator, while the buffer size passed must include it: a
        // name of 11 characters is asked for with 12 and must return 11. The extra place is the
        // string's own terminator. A name that is empty or comes back at another length is
        // skipped.
        if (length && ::DragQueryFileW(drop, i, path.data(), length + 1) == length)
            paths.emplace_back(path.c_str());
    }
    // Freed before the workbooks open: an open can show messages and run a modal loop.
    ::DragFinish(drop);
    for (const CString& path : paths)
        AfxGetApp()->OpenDocumentFile(path);
    return 0;
}

LRESULT CSMainFrame::OnSheetPaneNotify(WPARAM wParam, LPARAM lParam)
{
    // The views' kind 201 carries their selection record; the panes' kind 201 is the format
    // alone, so the record is unpacked before it reaches them.
    const auto* notice = reinterpret_cast<const PaneNotify*>(lParam);
    // A null notice and all other codes are passed on unchanged below.
    if (notice && notice->code == PaneNotifySelectionFormat) {
        const auto* shown = static_cast<const CSSelectionFormatNotice*>(notice->param);
        // A notice without a selection record is still sent, with a null format. The new record
        // lives on the stack, which is enough because the framework's handler is called directly.
        const PaneNotify pane{PaneNotifySelectionFormat, shown ? shown->format : nullptr};
        return CQVMDIFrame::OnPaneNotify(wParam, reinterpret_cast<LPARAM>(&pane));
    }
    return CQVMDIFrame::OnPaneNotify(wParam, lParam);
}

BOOL CSMainFrame::ShowTaskPane(const CString& name, BOOL show)
{
    auto* panes = dynamic_cast<COrvantaPanesManager*>(GetPanesManager());
    if (!panes)
        return FALSE;
    // Hiding doesn't close the panes but brings another forward. It is found by name, so string
    // 10678 must match that pane's name in the language in use.
    if (!show) {
        CString other;
        other.LoadString(10678);
        return panes->activatePane(other);
    }
    // Closed panes are opened before the named one is activated; this isn't done on the hiding
    // path.
    if (panes->isPaneClosed())
        panes->showPanes(1);
    return panes->activatePane(name);
}
