/*
 * Runs the main frame from construction to destruction: the constructor picks the ribbon or
 * classic style and makes the builder, OnCreate builds the bars and then restores their saved
 * layout, and OnDestroy saves it again. Commands go to the builder and the shapes-format handler
 * before the frame's own message map. Full screen, print preview and OLE activation all hide the
 * bars through ToggleCommandBars and its shared flag, while the syntax editor saves, hides and
 * reloads the toolbars instead. Open requests arrive as a global atom or as DDE text, and DDE text
 * can wait in a cache while the frame is disabled.
 */
#include "libs/qvcore/frame/QVMDIFrame.h"

#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/app/Settings.h"
#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/seams/Seams.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfcui/MdiChildWnd.h"
#include "platform/mfcui/OleDoc.h"
#include "platform/mfcui/View.h"
#include "platform/user/Dde.h"
#include "platform/user/Display.h"
#include "platform/user/Menu.h"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"
#include "platform/win/Atom.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Registry.h"
#include "platform/win/Module.h"
#include "platform/mfc/AfxResource.h"
#include "support/qvshare/shell/Shell.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/commandbars/ToolBar.h"
#include "support/qvtool/keys/ShortcutManager.h"

#include <cstdlib>
#include <ctime>
#include <random>

using namespace qvcore;

namespace {

// Null when there is no application object or it is not a CQVApp, so callers test the result.
CQVApp* App() { return dynamic_cast<CQVApp*>(AfxGetApp()); }

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v'; }
} // namespace

// The separator that comes first decides the kind. "Calc , calc.exe;x" has its comma first and
// gives name "Calc", command "calc.exe;x", kind 1; "Notes; a,b" has its semicolon first and gives
// name "Notes", command "a,b", kind 2.
std::vector<ExternalTool> qvcore::ParseExternalTools(std::u16string_view text, bool* badLine)
{
    std::vector<ExternalTool> tools;
    if (badLine)
        *badLine = false;
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    size_t pos = 0;
    while (tools.size() < kMaxExternalTools) {
        // This also swallows blank lines between entries, so they don't end the list.
        while (pos < text.size() && IsSpace(text[pos]))
            ++pos;
        size_t end = text.find(u'\n', pos);
        if (end == std::u16string_view::npos)
            end = text.size();
        CString line(text.substr(pos, end - pos));
        pos = end < text.size() ? end + 1 : end;
        line.Replace(u'\r', u' ');
        line.Replace(u'\n', u' ');
        line.Trim();
        // Since blank lines are skipped above, an empty line here means the end of the text: pos
        // has reached its size and the substring is empty. This is the loop's normal exit below
        // the limit.
        if (line.IsEmpty())
            break;
        const int comma = line.Find(u',');
        const int semicolon = line.Find(u';');
        int sep = comma;
        int kind = 1;
        // With no comma, sep becomes the semicolon's position, which may be -1 as well; the next
        // test catches that case.
        if (sep < 0 || (semicolon >= 0 && semicolon < sep)) {
            sep = semicolon;
            kind = 2;
        }
        if (sep < 0) {
            if (badLine)
                *badLine = true;
            // Tools read before the bad line are kept; the lines after it are not read.
            break;
        }
        ExternalTool tool;
        tool.name = line.Left(sep);
        tool.name.TrimRight();
        tool.command = line.Mid(sep + 1);
        tool.command.TrimLeft();
        tool.kind = kind;
        tools.push_back(tool);
    }
    return tools;
}

IMPLEMENT_DYNCREATE(CQVMDIFrame, CXTPMDIFrameWnd)

UINT CQVMDIFrame::m_nMainFrameID = 0;
// Static, so the hidden state belongs to the process and not to one frame.
BOOL CQVMDIFrame::s_bBarsHidden = FALSE;
BOOL CQVMDIFrame::s_bStatusBarHiddenForEditor = FALSE;

UINT CQVMDIFrame::GetOpenFileMessage()
{
    return ::WM_OPENFILE; // the shared library's, which every sender uses
}

UINT CQVMDIFrame::GetSyntaxEditActivateMessage()
{
    // Windows returns the same number for the same string throughout a session, so other senders
    // can get this message by registering the same text; the static asks for it once.
    static const UINT message = ::RegisterWindowMessageW(u"MDI_ACTIVATE_CMFSyntaxEditFrame");
    return message;
}

namespace {
const UINT kOpenFileMsg = CQVMDIFrame::GetOpenFileMessage();
const UINT kSyntaxEditMsg = CQVMDIFrame::GetSyntaxEditActivateMessage();
} // namespace

// The range macros with equal ends, such as 45035 to 45035, are there because OnViewToolbars takes
// the command's id, which a plain ON_COMMAND handler doesn't receive.
BEGIN_MESSAGE_MAP(CQVMDIFrame, CXTPMDIFrameWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_INITMENU()
    ON_MESSAGE(WM_WININICHANGE, &CQVMDIFrame::OnWinIniChange)
    ON_REGISTERED_MESSAGE(kOpenFileMsg, &CQVMDIFrame::OnOpenFile)
    ON_REGISTERED_MESSAGE(kSyntaxEditMsg, &CQVMDIFrame::OnMDIActivateSystaxEditFrame)
    ON_MESSAGE(10925, &CQVMDIFrame::OnDockingPaneNotify)
    ON_MESSAGE(2038, &CQVMDIFrame::OnPaneNotify)
    ON_MESSAGE(10331, &CQVMDIFrame::OnInitCommandsPopupMsg)
    ON_MESSAGE(10334, &CQVMDIFrame::OnCreateControl)
    ON_MESSAGE(10337, &CQVMDIFrame::OnCreateCommandBar)
    ON_MESSAGE(2130, &CQVMDIFrame::OnCheckForDefAssociations)
    ON_MESSAGE(WM_DDE_EXECUTE, &CQVMDIFrame::OnDDEExecute)
    ON_COMMAND_RANGE(45035, 45035, &CQVMDIFrame::OnViewToolbars)
    ON_COMMAND_RANGE(9260, 9260, &CQVMDIFrame::OnViewToolbars)
    ON_COMMAND(45041, &CQVMDIFrame::OnShowTaskPanes)
    ON_UPDATE_COMMAND_UI(45041, &CQVMDIFrame::OnUpdateShowTaskPanes)
    ON_COMMAND_RANGE(45042, 45050, &CQVMDIFrame::RunLauncherApp)
    ON_UPDATE_COMMAND_UI_RANGE(45042, 45050, &CQVMDIFrame::OnUpdateRunLauncherApp)
    ON_COMMAND_RANGE(45081, 45111, &CQVMDIFrame::OnChangeLanguage)
    ON_UPDATE_COMMAND_UI_RANGE(45081, 45111, &CQVMDIFrame::OnUpdateLanguageMenu)
    ON_COMMAND(45183, &CQVMDIFrame::OnSetOSLangMUI)
    ON_UPDATE_COMMAND_UI(45183, &CQVMDIFrame::OnUpdateSetOSLangMUI)
    ON_COMMAND_RANGE(42379, 42381, &CQVMDIFrame::OnCloudOperations)
    ON_UPDATE_COMMAND_UI_RANGE(42379, 42381, &CQVMDIFrame::OnUpdateCloudCommand)
    ON_COMMAND(1338, &CQVMDIFrame::OnOnlineSupport)
    ON_COMMAND(1339, &CQVMDIFrame::OnCheckUpdates)
    ON_COMMAND(1364, &CQVMDIFrame::OnShowIPMMessages)
    ON_COMMAND(57666, &CQVMDIFrame::OnHelpIndexCmd)
    ON_COMMAND(57671, &CQVMDIFrame::OnHelpIndexCmd)
    ON_COMMAND(57668, &CQVMDIFrame::OnHelpUsingCmd)
    ON_COMMAND(57667, &CQVMDIFrame::OnQVHelpFinder)
    ON_COMMAND(57670, &CQVMDIFrame::OnQVHelpFinder)
    ON_COMMAND(57669, &CQVMDIFrame::OnQVContextHelp)
    ON_UPDATE_COMMAND_UI(23172, &CQVMDIFrame::OnUpdateAlwaysEnabled)
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CQVMDIFrame, CXTPMDIFrameWnd)
END_DISPATCH_MAP()

CQVMDIFrame::CQVMDIFrame() = default;

// Only this constructor makes the pane manager, shapes handler and builder. A frame made by the
// default constructor has none of them, which is one reason their users test for null.
CQVMDIFrame::CQVMDIFrame(UINT nMainFrameID)
{
    m_pPanes = seams::Get().createPanesManager();
    EnableAutomation();
    // Kept in a static because PreCreateWindow, OnCreate and OnWinIniChange load the icon and the
    // menu by it; it must be set before the window is created.
    m_nMainFrameID = nMainFrameID;
    m_bMacroAccels = TRUE;
    m_bPreviewMode = FALSE;
    m_bFullScreen = FALSE;
    m_bActiveOLEMode = FALSE;
    m_nCommandID = kMainFrameCommandId;
    ReadExtToolsCfg();
    m_pShapesFormat = seams::Get().createShapesFormatHandler(this);
    InitUI();
}

CQVMDIFrame::~CQVMDIFrame() = default;

void CQVMDIFrame::OnFinalRelease() { CXTPMDIFrameWnd::OnFinalRelease(); }

// ---- style ----

void CQVMDIFrame::InitUI()
{
    DWORD value = 0;
    const BOOL found = ReadUserOrMachineDword(kCommonKey, u"tbStyle", value);
    if (found)
        m_bRibbon = value == kRibbonStyleValue;
    CQVApp* app = App();
    if (app && app->m_bForceRibbon)
        m_bRibbon = true;
    // Nothing is stored yet: resource string 19149 gives the default, where "1" means ribbon, and
    // SetUIStyle writes it so that the next start finds a value.
    if (!found) {
        CString text;
        text.LoadString(19149);
        m_bRibbon = text == u"1";
        SetUIStyle(m_bRibbon);
    }
    // Comes last because the builder is given the final style.
    m_pBuilder = seams::Get().createUiBuilder(this, m_bRibbon);
}

// Only stores the choice. The running frame keeps its m_bRibbon and its builder; the value is read
// when InitUI next runs.
bool CQVMDIFrame::SetUIStyle(bool bRibbon)
{
    DWORD value = kRibbonStyleValue;
    if (!bRibbon) {
        // Any other value means classic bars; a generator of its own leaves the process's
        // rand() sequence alone.
        std::minstd_rand generator(unsigned(std::time(nullptr)));
        // Drawn again if it happens to equal the ribbon value, since InitUI would then read
        // classic as ribbon.
        do
            value = DWORD(generator());
        while (value == kRibbonStyleValue);
    }
    return WriteSettingValue(HKEY_CURRENT_USER, kCommonKey, u"tbStyle", REG_DWORD, &value, sizeof value) ==
           ERROR_SUCCESS;
}

void* CQVMDIFrame::GetRibbonBar() { return m_bRibbon && m_pBuilder ? m_pBuilder->GetRibbonBar() : nullptr; }

void* CQVMDIFrame::GetShapesGalleryItems()
{
    return m_bRibbon && m_pBuilder ? m_pBuilder->GetShapesGalleryItems() : nullptr;
}

void CQVMDIFrame::EnableFrameTheme(BOOL) {} // the ribbon bar's frame theme belongs to the builder

// ---- window creation ----

BOOL CQVMDIFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CXTPMDIFrameWnd::PreCreateWindow(cs))
        return FALSE;
    CWinApp* app = AfxGetApp();
    LPCWSTR name = app && app->m_pszAppName ? app->m_pszAppName : u"QVApplication";
    WNDCLASSW wc{};
    // Classes the frames create from are the process's own (no module handle), as MFC's are here.
    HINSTANCE instance = nullptr;
    // The class is registered once under the application's name; a later frame finds it here and
    // skips the registration.
    if (!::GetClassInfoW(instance, name, &wc)) {
        // The program's class copies the frame's own (MFC's plain class when none is named).
        if (cs.lpszClass == nullptr)
            cs.lpszClass = AfxRegisterWndClass(0);
        if (cs.lpszClass == nullptr)
            return FALSE;
        if (!::GetClassInfoW(instance, cs.lpszClass, &wc) && !::GetClassInfoW(nullptr, cs.lpszClass, &wc))
            return FALSE;
        wc.lpszClassName = name;
        wc.hInstance = instance;
        // If the icon can't be loaded, the one copied from the source class stays.
        if (HICON icon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nMainFrameID)))
            wc.hIcon = icon;
        if (!::RegisterClassW(&wc))
            return FALSE;
    }
    // Set only now, because the lookup above still needed the class the base had chosen.
    cs.lpszClass = name;
    cs.dwExStyle &= ~DWORD(WS_EX_CLIENTEDGE);
    return TRUE;
}

int CQVMDIFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CXTPMDIFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The creation hooks report failure with -1 only; 0 and 1 both let creation go on. Returning
    // -1 from here makes Windows destroy the window.
    if (OnCreateStatusBar() == -1)
        return -1;
    if (!InitCommandBars())
        return -1;
    if (m_pBuilder && !m_pBuilder->CreateBars())
        return -1;
    if (OnCreateToolbars() == -1 || OnCreatePrivateBars() == -1)
        return -1;
    // A menu handle already set is kept. Detach hands the loaded one to the frame; otherwise the
    // local CMenu would destroy it on leaving the block.
    if (!m_hMenuDefault) {
        CMenu menu;
        if (!menu.LoadMenu(m_nMainFrameID))
            return -1;
        m_hMenuDefault = menu.Detach();
    }
    // The saved layout is applied after the builder and the hooks have made their bars, so there
    // are bars to apply it to. The builder's finishing steps come after panes and status bar are
    // set up.
    LoadCommandBars(GetAppActiveLangCommandBarsRegKey());
    InitPanes();
    InitStatusBar();
    if (m_pBuilder) {
        m_pBuilder->FinishBars1();
        m_pBuilder->FinishBars2();
    }
    return 0;
}

int CQVMDIFrame::OnCreateToolbars()
{
    // The launch bar's result is ignored: a frame without it is still created, as 1 is returned
    // either way.
    if (!m_bRibbon)
        CreateLaunchBar_();
    return 1;
}

void CQVMDIFrame::InitStatusBar()
{
    CXTPCommandBars* bars = GetCommandBars();
    if (!bars || !m_wndStatusBar.GetSafeHwnd())
        return;
    m_wndStatusBar.SendMessage(SB_SETMINHEIGHT, 22, 0);
}

void CQVMDIFrame::InitPanes()
{
    if (m_pPanes)
        m_pPanes->Init(this);
}

void CQVMDIFrame::OnDestroy()
{
    // Brings the bars back before the layout is saved, so that the hidden state of preview or OLE
    // mode isn't stored as the user's layout.
    if (m_bPreviewMode || m_bActiveOLEMode)
        ToggleCommandBars(FALSE);
    // OnMDIActivateSystaxEditFrame has saved the layout before hiding the bars for the editor;
    // saving here while the editor is active would overwrite it with the editor's arrangement.
    if (!seams::Get().isMacroEditorActive())
        SaveToolbars();
    // The base runs last, while saving can still reach the command bars.
    CXTPMDIFrameWnd::OnDestroy();
}

// ---- toolbars ----

std::vector<UINT> CQVMDIFrame::GetFrameworkToolbarIds() const
{
    std::vector<UINT> ids{23158, 23156, 23159, 23183};
    const unsigned who = WhoAmI();
    if (who == 4 || who == 5) {
        ids.push_back(23176);
        ids.push_back(23178);
    }
    return ids;
}

int CQVMDIFrame::LoadToolbars()
{
    // Bars and shortcuts share one key, the same one SaveToolbars asks for. A change to what it
    // returns between the two calls makes them use different places.
    const CString key = GetAppActiveLangCommandBarsRegKey();
    if (CXTPCommandBars* bars = GetCommandBars()) {
        bars->LoadCommandBars(key);
        if (CXTPShortcutManager* keys = bars->GetShortcutManager())
            keys->LoadShortcuts(key);
    }
    return 1;
}

void CQVMDIFrame::SaveToolbars()
{
    const CString key = GetAppActiveLangCommandBarsRegKey();
    if (CXTPCommandBars* bars = GetCommandBars()) {
        bars->SaveCommandBars(key);
        if (CXTPShortcutManager* keys = bars->GetShortcutManager())
            keys->SaveShortcuts(key);
    }
}

void CQVMDIFrame::RemoveToolbars()
{
    CXTPCommandBars* bars = GetCommandBars();
    if (!bars)
        return;
    if (CXTPToolBar* menuBar = reinterpret_cast<CXTPToolBar*>(bars->GetMenuBar()))
        bars->Remove(menuBar);
    // An id without a bar is skipped, so the list may name bars that this program never made.
    for (UINT id : GetFrameworkToolbarIds())
        if (CXTPToolBar* bar = bars->GetToolBar(id))
            bars->Remove(bar);
}

void CQVMDIFrame::ShowToolbars(BOOL bShow)
{
    CXTPCommandBars* bars = GetCommandBars();
    if (!bars)
        return;
    if (CXTPToolBar* menuBar = reinterpret_cast<CXTPToolBar*>(bars->GetMenuBar()))
        menuBar->SetVisible(bShow);
    for (UINT id : GetFrameworkToolbarIds())
        if (CXTPToolBar* bar = bars->GetToolBar(id))
            bar->SetVisible(bShow);
}

BOOL CQVMDIFrame::HasBar(UINT nID) const
{
    CXTPCommandBars* bars = GetCommandBars();
    return bars && bars->GetToolBar(nID) != nullptr;
}

BOOL CQVMDIFrame::IsBarVisible(UINT nID) const
{
    CXTPCommandBars* bars = GetCommandBars();
    CXTPToolBar* bar = bars ? bars->GetToolBar(nID) : nullptr;
    return bar && bar->IsVisible();
}

void CQVMDIFrame::ShowBar(UINT nID, BOOL bShow)
{
    CXTPCommandBars* bars = GetCommandBars();
    if (CXTPToolBar* bar = bars ? bars->GetToolBar(nID) : nullptr) {
        bar->SetVisible(bShow);
        bars->RecalcFrameLayout();
    }
}

void CQVMDIFrame::ToggleCommandBars(BOOL bHide)
{
    // Showing does nothing unless the bars were hidden through here, so callers may ask for it
    // freely. Hiding has no such test and is passed to the bars again.
    if (!bHide && !s_bBarsHidden)
        return;
    s_bBarsHidden = bHide;
    if (CXTPCommandBars* bars = GetCommandBars()) {
        for (int i = 0; i < bars->GetCount(); ++i)
            if (CXTPToolBar* bar = bars->GetAt(i))
                bar->OnSetPreviewMode(bHide);
        bars->RecalcFrameLayout();
    }
}

void CQVMDIFrame::OnViewFullScreen()
{
    m_bFullScreen = !m_bFullScreen;
    ToggleCommandBars(m_bFullScreen);
    // A saved style of 0 means nothing is saved, so styles already stripped can't overwrite the
    // real ones.
    if (m_hWnd && m_bFullScreen && m_styleBeforeFullScreen == 0) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        // If either call fails, the window keeps its size and styles and only the bars are hidden;
        // as the saved style stays 0, leaving full screen then just brings the bars back.
        if (::GetWindowRect(m_hWnd, &m_rectBeforeFullScreen) &&
            ::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor)) {
            m_styleBeforeFullScreen = GetStyle();
            // A frame without caption or border that covers its monitor is the screen's: the
            // display's window manager gives it the whole screen.
            ::SetWindowLongW(m_hWnd, GWL_STYLE, LONG(m_styleBeforeFullScreen & ~DWORD(WS_CAPTION | WS_THICKFRAME)));
            // The monitor's whole rectangle, not its work area, so the taskbar's space is covered
            // too. Coordinates are those of the virtual screen: a second monitor from 1920 to 3840
            // gives left 1920 and width 1920.
            const RECT& r = monitor.rcMonitor;
            ::SetWindowPos(m_hWnd, nullptr, int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top),
                           SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        }
    } else if (m_hWnd && !m_bFullScreen && m_styleBeforeFullScreen != 0) {
        // Its styles (maximised or not) and the place it had, in one step.
        const DWORD visible = GetStyle() & WS_VISIBLE;
        ::SetWindowLongW(m_hWnd, GWL_STYLE, LONG((m_styleBeforeFullScreen & ~DWORD(WS_VISIBLE)) | visible));
        // Cleared so that the next entry saves afresh. The window's present visibility was kept
        // above, so leaving full screen doesn't show a hidden frame.
        m_styleBeforeFullScreen = 0;
        const RECT& r = m_rectBeforeFullScreen;
        ::SetWindowPos(m_hWnd, nullptr, int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top),
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    RecalcLayout(TRUE);
}

void CQVMDIFrame::OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState)
{
    m_bPreviewMode = bPreview;
    if (m_pPanes)
        m_pPanes->OnSetPreviewMode(bPreview);
    // In OLE mode the bars are already hidden by SetActiveOLEMode, and the end of a preview must
    // not bring them back.
    if (!m_bActiveOLEMode)
        ToggleCommandBars(bPreview);
    CXTPMDIFrameWnd::OnSetPreviewMode(bPreview, pState);
}

void CQVMDIFrame::SetActiveOLEMode(BOOL bMode)
{
    m_bActiveOLEMode = bMode;
    ToggleCommandBars(bMode);
}

void CQVMDIFrame::OnOleShowToolbars(BOOL bShow)
{
    CXTPCommandBars* bars = GetCommandBars();
    if (!bars)
        return;
    // Flag bit 1 marks the bars hidden by this method. On showing, only marked bars return, so one
    // that was already invisible stays so; bars without flag bit 2 are never touched.
    for (int i = 0; i < bars->GetCount(); ++i) {
        CXTPToolBar* bar = bars->GetAt(i);
        if (!bar || !(bar->GetFlags() & 2))
            continue;
        if (!bShow && bar->IsVisible()) {
            bar->SetFlags(1);
            bar->SetVisible(FALSE);
        } else if (bShow && (bar->GetFlags() & 1)) {
            // The second argument removes the mark, so a repeated show finds nothing more to do.
            bar->SetFlags(0, 1);
            bar->SetVisible(TRUE);
        }
    }
}

// ---- builder forwarding ----

void CQVMDIFrame::AddMacroAccels() { seams::Get().addMacroAccels(this); }

void CQVMDIFrame::SetMacroAccel()
{
    if (m_bMacroAccels)
        AddMacroAccels();
}

void CQVMDIFrame::AddIPMMessagesBtn() {} // a ribbon button of the builder's group 42199

// Without a builder these four report that nothing was made: FALSE, or 0 for the drawing format.
BOOL CQVMDIFrame::CreateFieldBars_() { return m_pBuilder ? m_pBuilder->CreateFieldBars() : FALSE; }
BOOL CQVMDIFrame::CreateLaunchBar_() { return m_pBuilder ? m_pBuilder->CreateLaunchBar() : FALSE; }
BOOL CQVMDIFrame::CreateImageBar_() { return m_pBuilder ? m_pBuilder->CreateImageBar() : FALSE; }
int CQVMDIFrame::CreateDrawingFormatToolbar_() { return m_pBuilder ? m_pBuilder->CreateDrawingFormat() : 0; }

void CQVMDIFrame::SetShapesTypeToCreate_(bool b1, bool b2, bool b3)
{
    // Only the first three entries come from the caller; (true, false, true) gives
    // 1,0,1,1,0,1,1,1,1. The array lives on the stack for the length of the call.
    const BYTE flags[9] = {BYTE(b1), BYTE(b2), BYTE(b3), 1, 0, 1, 1, 1, 1};
    if (m_pBuilder)
        m_pBuilder->SetShapesTypeToCreate(flags);
}

LRESULT CQVMDIFrame::OnCreateControl(WPARAM wParam, LPARAM lParam)
{
    return m_pBuilder ? m_pBuilder->OnCreateControl(wParam, lParam) : 0;
}

LRESULT CQVMDIFrame::OnCreateCommandBar(WPARAM wParam, LPARAM lParam)
{
    return m_pBuilder ? m_pBuilder->OnCreateCommandBar(wParam, lParam) : 0;
}

BOOL CQVMDIFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The order sets the priority: a command the builder or the shapes handler takes never reaches
    // the usual MFC routing, nor this frame's message map. Enable and check updates come this way
    // as well, not just clicks.
    if (m_pBuilder && m_pBuilder->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (m_pShapesFormat && m_pShapesFormat->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CXTPMDIFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CQVMDIFrame::GetMessageString(UINT nID, CString& rMessage) const
{
    CXTPMDIFrameWnd::GetMessageString(nID, rMessage);
}

// ---- menus ----

void CQVMDIFrame::OnInitMenu(CMenu* pMenu)
{
    CXTPMDIFrameWnd::OnInitMenu(pMenu);
}

BOOL CQVMDIFrame::IsSysMenu(CMenu* pMenu)
{
    // FALSE returns the window's current system menu; TRUE would reset it to the default.
    HMENU sys = ::GetSystemMenu(m_hWnd, FALSE);
    return pMenu && sys && pMenu->GetSafeHmenu() == sys;
}

LRESULT CQVMDIFrame::OnWinIniChange(WPARAM wParam, LPARAM lParam)
{
    // The application rebuilds its menus first, so that a child updated below shows the new ones.
    if (CQVApp* app = App())
        app->ReCreateMenus();
    LRESULT result = Default();
    CMenu menu;
    if (menu.LoadMenu(m_nMainFrameID)) {
        HMENU old = m_hMenuDefault;
        m_hMenuDefault = menu.Detach();
        // An active child chooses which menu is shown; with none, the frame shows its own default.
        if (CMDIChildWnd* child = MDIGetActive())
            child->OnUpdateFrameMenu(TRUE, child, nullptr);
        else
            OnUpdateFrameMenu(m_hMenuDefault);
        // The old menu is destroyed only after the new one is in place, and only if the window no
        // longer shows it; otherwise the window would be left with a dead handle. If loading
        // fails, the old menu simply stays.
        if (old && old != m_hMenuDefault && ::GetMenu(m_hWnd) != old)
            ::DestroyMenu(old);
    }
    ::GetSystemMenu(m_hWnd, TRUE);
    (void)wParam;
    (void)lParam;
    return result;
}

LRESULT CQVMDIFrame::OnOpenFile(WPARAM, LPARAM lParam)
{
    // The sender passes the path as a global atom, and this receiver deletes it once the name is
    // copied, whether or not the lookup worked. Atom names hold at most 255 characters, so the
    // buffer is large enough.
    const ATOM atom = ATOM(lParam);
    WCHAR name[261] = {};
    const UINT length = ::GlobalGetAtomNameW(atom, name, 261);
    ::GlobalDeleteAtom(atom);
    // An unknown atom opens nothing and answers 0.
    if (length == 0)
        return 0;
    return DoOpenFile(name);
}

LRESULT CQVMDIFrame::OnMDIActivateSystaxEditFrame(WPARAM wParam, LPARAM)
{
    UINT macroBar = 0;
    switch (WhoAmI()) {
    case 0: macroBar = 1431; break;
    case 2: macroBar = 1435; break;
    case 3: macroBar = 1432; break;
    case 4: macroBar = 1433; break;
    case 5: macroBar = 1434; break;
    case 6: macroBar = 1436; break;
    // Programs outside the list ask the service for their bar's id. Both branches below need the
    // same id, one to load the bar and the other to find it again.
    default: macroBar = seams::Get().getSyntaxEditTemplateId(); break;
    }
    CXTPCommandBars* bars = GetCommandBars();
    CWnd* standardStatus = GetDescendantWindow(59393, TRUE);
    if (wParam) {
        // Must come before the hiding: LoadToolbars restores this saved layout when the editor is
        // left, and saving afterwards would store every bar as hidden.
        SaveToolbars();
        ShowToolbars(FALSE);
        if (bars) {
            if (CXTPToolBar* bar = bars->Add(u"MacroBar", xtpBarTop)) {
                bar->LoadToolBar(macroBar);
                bar->SetVisible(TRUE);
            }
            // ShowToolbars hid the menu bar with the others, but the editor still needs it.
            if (CXTPToolBar* menuBar = reinterpret_cast<CXTPToolBar*>(bars->GetMenuBar()))
                menuBar->SetVisible(TRUE);
        }
        if (standardStatus && standardStatus->IsWindowVisible()) {
            standardStatus->ShowWindow(SW_HIDE);
            // Set only if the status bar was visible, so one the user had turned off stays off
            // after the editor.
            s_bStatusBarHiddenForEditor = TRUE;
        }
    } else {
        // Goes backwards because removing a bar moves the later ones down: with index 3 of 5
        // removed, the bar at 4 moves to 3, and it was already checked.
        if (bars)
            for (int i = bars->GetCount() - 1; i >= 0; --i)
                if (CXTPToolBar* bar = bars->GetAt(i); bar && bar->GetBarID() == macroBar)
                    bars->Remove(bar);
        // Follows the removal, so the editor's bar is gone before the saved layout returns.
        LoadToolbars();
        if (standardStatus && s_bStatusBarHiddenForEditor) {
            standardStatus->ShowWindow(SW_SHOW);
            s_bStatusBarHiddenForEditor = FALSE;
        }
        UpdateToolbarControls();
    }
    RecalcLayout();
    return 0;
}

// ---- panes ----

LRESULT CQVMDIFrame::OnDockingPaneNotify(WPARAM wParam, LPARAM lParam)
{
    return m_pPanes ? m_pPanes->OnDockingPaneNotify(wParam, lParam, this) : 0;
}

LRESULT CQVMDIFrame::OnPaneNotify(WPARAM wParam, LPARAM lParam)
{
    if (!m_pPanes)
        return 0;
    // The answer is 1 whenever a pane manager exists, whatever it does with the notice.
    m_pPanes->Notify(this, wParam, lParam);
    return 1;
}

void CQVMDIFrame::OnShowTaskPanes()
{
    // A toggle: closed panes are shown and open ones are closed, as the argument is the current
    // closed state.
    if (m_pPanes)
        m_pPanes->ShowPanes(m_pPanes->IsPaneClosed());
}

void CQVMDIFrame::OnUpdateShowTaskPanes(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pPanes != nullptr);
    pCmdUI->SetCheck(m_pPanes && !m_pPanes->IsPaneClosed());
}

// Both toolbar commands open the customise sheet at page 0; the base version of that hook does
// nothing, so a derived frame must supply it.
void CQVMDIFrame::OnViewToolbars(UINT) { OnCustomizePage(0); }

// ---- messages of other services ----

LRESULT CQVMDIFrame::OnCheckForDefAssociations(WPARAM, LPARAM)
{
    seams::Get().checkDefaultAssociations();
    return 0;
}

void CQVMDIFrame::OnOnlineSupport()
{
    if (CQVApp* app = App())
        app->OnHelpOnlineSupport();
}

void CQVMDIFrame::OnCheckUpdates() { seams::Get().ipmCheckForUpdates(); }
void CQVMDIFrame::OnShowIPMMessages() { seams::Get().ipmShowMessageArchiveDlg(); }

void CQVMDIFrame::OnQVHelpFinder()
{
    if (CWinApp* app = AfxGetApp())
        app->WinHelpW(0, HELP_FINDER);
}

void CQVMDIFrame::OnHelpIndexCmd()
{
    if (CWinApp* app = AfxGetApp())
        app->OnHelpIndex();
}

void CQVMDIFrame::OnHelpUsingCmd()
{
    if (CWinApp* app = AfxGetApp())
        app->OnHelpUsing();
}

void CQVMDIFrame::OnQVContextHelp()
{
    CQVApp* app = App();
    // The support help file is selected just around the context help and switched back afterwards,
    // so the other help commands keep using the normal file.
    if (app)
        app->UseSupportHelpFile(TRUE);
    OnContextHelp();
    if (app)
        app->UseSupportHelpFile(FALSE);
}

void CQVMDIFrame::OnUpdateAlwaysEnabled(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

// ---- DDE ----

BOOL CQVMDIFrame::HandleDdeExecute(LPCWSTR lpszCommand)
{
    // FALSE is returned whether or not the text was cached, so the DDE sender gets a negative
    // answer even for a command that FlushDdeCmdCache runs later.
    if (!IsWindowEnabled()) {
        if (m_bDdeCaching)
            m_ddeCache.Add(lpszCommand);
        return FALSE; // a disabled frame runs no command (MFC's rule); the cache keeps it
    }
    CWinApp* app = AfxGetApp();
    // OnDDECommand takes a writable buffer and may change it while parsing, so it gets a copy and
    // not the sender's memory.
    CString command(lpszCommand);
    return app && app->OnDDECommand(command.GetBuffer());
}

LRESULT CQVMDIFrame::OnDDEExecute(WPARAM wParam, LPARAM lParam)
{
    UINT_PTR unused = 0;
    UINT_PTR data = 0;
    ::UnpackDDElParam(WM_DDE_EXECUTE, lParam, &unused, &data);
    BOOL ok = FALSE;
    // If the memory can't be locked, ok stays FALSE and the sender still gets its answer.
    if (auto* text = static_cast<const WCHAR*>(::GlobalLock(HGLOBAL(data)))) {
        ok = HandleDdeExecute(text);
        ::GlobalUnlock(HGLOBAL(data));
    }
    // 0x8000 is the positive acknowledge bit of the DDE status word; 0 refuses. The answer is
    // posted only after the text has been used and unlocked, and carries the data handle back to
    // the sender.
    const UINT_PTR ack = ok ? 0x8000 : 0;
    ::PostMessageW(HWND(wParam), WM_DDE_ACK, WPARAM(m_hWnd),
                   ::ReuseDDElParam(lParam, WM_DDE_EXECUTE, WM_DDE_ACK, ack, data));
    return 0;
}

int CQVMDIFrame::FlushDdeCmdCache()
{
    // Leaves before touching anything, so the commands and the caching mode survive for a later
    // call.
    if (!IsWindowEnabled())
        return -1;
    CWinApp* app = AfxGetApp();
    int opened = 0;
    // The size is read on each pass, so a command cached while an earlier one runs joins the same
    // run.
    for (INT_PTR i = 0; i < m_ddeCache.GetSize(); ++i) {
        CString command = m_ddeCache[i];
        const BOOL ok = app && app->OnDDECommand(command.GetBuffer());
        // Tests the cached text, as the parser may have changed the copy. Seven characters are
        // compared, with case: [open("a")] counts, while [print("a")] runs but doesn't count.
        if (ok && m_ddeCache[i].Left(7) == u"[open(\"")
            ++opened;
    }
    // Commands that failed are dropped with the rest and aren't tried again; caching stays off
    // until SetDdeCaching turns it on.
    m_ddeCache.RemoveAll();
    m_bDdeCaching = FALSE;
    return opened;
}
