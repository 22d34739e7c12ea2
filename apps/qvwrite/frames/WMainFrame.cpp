#include "apps/qvwrite/frames/WMainFrame.h"

#include "apps/qvwrite/frames/Shading.h"
#include "apps/qvwrite/frames/ZoomCombo.h"

#include "apps/qvwrite/application/WApp.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/PaletteColors.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/FindReplacePanes.h"
#include "apps/qvwrite/view/GotoPane.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"
#include "libs/qvcore/controls/ATComboBox.h"
#include "libs/qvcore/panes/PanesManager.h"
#include "libs/qvcore/panes/SpellPanes.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/ToolBar.h"
#include "support/qvtool/keys/ShortcutManager.h"

#include "platform/mfcui/CommCtrl.h"
#include "support/qvshare/ui/ProgressStatusBar.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/Utf.h"

#include <algorithm>
#include <memory>

namespace {

constexpr UINT IdsUndoTip = 14931;
constexpr UINT IdsRedoTip = 14853;
constexpr UINT IdsLauncherFailed = 14618;
constexpr UINT CmdUndo = 57643;
constexpr UINT CmdRedo = 57644;
constexpr UINT CmdFullScreen = 38616;
constexpr UINT CmdNothing = 38603;
constexpr UINT CmdRunLauncher = 38586;
constexpr UINT CmdRunData = 38587;
constexpr UINT CmdRunDraw = 38588;
constexpr UINT CmdRunPaint = 38589;
constexpr UINT CmdRunSpread = 38590;
constexpr UINT CmdHelpFinder = 38564;
constexpr UINT HelpFinder = 11;
constexpr size_t WideTipLimit = 255;
constexpr size_t AnsiTipLimit = 127;

CWApp* WApp() { return dynamic_cast<CWApp*>(AfxGetApp()); }

// Registered when the first frame is made (not while the process's statics start).
UINT s_autoTextMessage = 0;

} // namespace

IMPLEMENT_DYNCREATE(CWMainFrame, CQVMDIFrame)

BEGIN_MESSAGE_MAP(CWMainFrame, CQVMDIFrame)
    ON_WM_CREATE()
    ON_WM_SETTINGCHANGE()
    ON_UPDATE_COMMAND_UI(9604, &CWMainFrame::OnUpdateContextualTabs)
    // The toolkit's control request (WM_XTP_CREATECONTROL) and gallery clicks (CBN_XTP_EXECUTE).
    ON_MESSAGE(10334, &CWMainFrame::OnCreateControlMessage)
    // WM_XTP_INITCOMMANDSPOPUP
    ON_MESSAGE(10331, &CWMainFrame::OnInitCommandsPopupMessage)
    ON_UPDATE_COMMAND_UI(38637, &CWMainFrame::OnUpdateStyleBox)
    ON_COMMAND(38604, &CWMainFrame::OnCustomizeCommand)
    ON_COMMAND(38620, &CWMainFrame::OnToolbarsCommand)
    ON_UPDATE_COMMAND_UI(14969, &CWMainFrame::OnUpdateStatusPane)
    ON_UPDATE_COMMAND_UI_RANGE(14741, 14745, &CWMainFrame::OnUpdateStatusPane)
    ON_COMMAND(38656, &CWMainFrame::OnSpecialCharacters)
    ON_UPDATE_COMMAND_UI(38656, &CWMainFrame::OnUpdateSpecialCharacters)
    ON_UPDATE_COMMAND_UI(38922, &CWMainFrame::OnUpdateZoomBox)
    ON_UPDATE_COMMAND_UI(42307, &CWMainFrame::OnUpdateWithView)
    ON_UPDATE_COMMAND_UI(42308, &CWMainFrame::OnUpdateWithView)
    ON_UPDATE_COMMAND_UI_RANGE(38500, 38505, &CWMainFrame::OnUpdateWithView)
    ON_UPDATE_COMMAND_UI_RANGE(39032, 39035, &CWMainFrame::OnUpdateWithView)
    ON_UPDATE_COMMAND_UI(38636, &CWMainFrame::OnUpdateWithView)
    ON_UPDATE_COMMAND_UI(38629, &CWMainFrame::OnUpdateLeaveAlone)
    ON_UPDATE_COMMAND_UI(42092, &CWMainFrame::OnUpdateAlways)
    ON_COMMAND_RANGE(CWMainFrame::MoreBorderColours, CWMainFrame::MoreTextColours, &CWMainFrame::OnMoreColours)
    ON_NOTIFY(100, 39027, &CWMainFrame::OnBorderColourSelector)
    ON_UPDATE_COMMAND_UI(39027, &CWMainFrame::OnUpdateBorderColour)
    ON_UPDATE_COMMAND_UI(38627, &CWMainFrame::OnUpdateBorderColour)
    ON_NOTIFY(100, 38627, &CWMainFrame::OnApplyBorders)
    ON_NOTIFY(100, 38630, &CWMainFrame::OnApplyBorders)
    ON_COMMAND(38878, &CWMainFrame::OnAnimation)
    ON_UPDATE_COMMAND_UI(38878, &CWMainFrame::OnUpdateAnimation)
    ON_COMMAND_RANGE(38874, 38876, &CWMainFrame::OnTheme)
    ON_COMMAND(2501, &CWMainFrame::OnTaskPaneToggle)
    ON_REGISTERED_MESSAGE(s_autoTextMessage, &CWMainFrame::OnAutoTextChoice)
    ON_COMMAND_RANGE(38947, 38965, &CWMainFrame::OnShadingPreset)
    ON_COMMAND(39031, &CWMainFrame::OnBorderLineChosen)
    ON_UPDATE_COMMAND_UI(39031, &CWMainFrame::OnUpdateBorderLineSelector)
    ON_UPDATE_COMMAND_UI(38630, &CWMainFrame::OnUpdateWithView)
    ON_NOTIFY(100, 39030, &CWMainFrame::OnShadingSelector)
    ON_UPDATE_COMMAND_UI(39030, &CWMainFrame::OnUpdateShadingSelector)
    ON_NOTIFY(100, 39028, &CWMainFrame::OnShadingColourSelector)
    ON_NOTIFY(100, 38725, &CWMainFrame::OnShadingColourSelector)
    ON_NOTIFY(100, 39029, &CWMainFrame::OnShadingColourSelector)
    ON_NOTIFY(100, 38726, &CWMainFrame::OnShadingColourSelector)
    ON_UPDATE_COMMAND_UI(39028, &CWMainFrame::OnUpdateShadingColour)
    ON_UPDATE_COMMAND_UI(39029, &CWMainFrame::OnUpdateShadingColour)
    ON_UPDATE_COMMAND_UI(38635, &CWMainFrame::OnUpdateShadingColour)
    ON_UPDATE_COMMAND_UI(38634, &CWMainFrame::OnUpdateShadingColour)
    ON_NOTIFY(100, 38634, &CWMainFrame::OnApplyShading)
    ON_NOTIFY(100, 38635, &CWMainFrame::OnApplyShading)
    ON_NOTIFY(100, 38636, &CWMainFrame::OnApplyShading)
    ON_COMMAND(9260, &CWMainFrame::OnCustomizeCommand)
    ON_UPDATE_COMMAND_UI(38638, &CWMainFrame::OnUpdateZoomBox)
    ON_NOTIFY(100, 38930, &CWMainFrame::OnGalleryClick)
    ON_NOTIFY(100, 38941, &CWMainFrame::OnGalleryClick)
    ON_NOTIFY(100, 38945, &CWMainFrame::OnGalleryClick)
    ON_WM_SIZE()
    ON_WM_CLOSE()
    ON_MESSAGE(CWMainFrame::WM_SETSPELLINGLANGUAGE, &CWMainFrame::OnSetSpellingLanguage)
    ON_COMMAND(CmdFullScreen, &CWMainFrame::OnFullScreen)
    ON_UPDATE_COMMAND_UI(CmdFullScreen, &CWMainFrame::OnUpdateFullScreen)
    ON_COMMAND(CmdNothing, &CWMainFrame::OnNothing)
    ON_UPDATE_COMMAND_UI(CmdNothing, &CWMainFrame::OnUpdateNothing)
    ON_COMMAND_RANGE(CmdRunLauncher, CmdRunSpread, &CWMainFrame::OnRunProgram)
    ON_COMMAND(CmdHelpFinder, &CWMainFrame::OnHelpFinder)
    ON_COMMAND(ID_HELP, &CWMainFrame::OnHelpFinder)
    ON_COMMAND(ID_HELP_FINDER, &CWMainFrame::OnHelpFinder)
END_MESSAGE_MAP()

CWMainFrame::CWMainFrame() : CQVMDIFrame(ResourceId)
{
    BuildPaletteColorTable();
    SetShapesTypeToCreate_(true, false, true);
    s_autoTextMessage = CQVATComboBox::GetFireUserChoiceMessage();
}

BOOL CWMainFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    if (!CQVMDIFrame::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext))
        return FALSE;
    // The user's shortcuts of the active language replace the defaults set at creation.
    if (CXTPCommandBars* bars = GetCommandBars())
        if (CXTPShortcutManager* keys = bars->GetShortcutManager())
            keys->LoadShortcuts(GetAppActiveLangCommandBarsRegKey());
    return TRUE;
}

CWMainFrame::~CWMainFrame() = default;

int CWMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    const int result = CQVMDIFrame::OnCreate(lpCreateStruct);
    if (result == -1)
        return result;
    if (IsRibbonStyle())
        BuildRibbon();
    CXTPCommandBars* bars = GetCommandBars();
    if (CXTPShortcutManager* keys = bars ? bars->GetShortcutManager() : nullptr)
        keys->SetAccelerators(AcceleratorsId);
    // The classic zoom box fills its list once it exists.
    if (!IsRibbonStyle() && bars)
        for (int i = 0; i < bars->GetCount(); ++i)
            if (CXTPToolBar* bar = bars->GetAt(i))
                if (auto* zoom = dynamic_cast<CWZoomCombo*>(
                        bar->GetControls()->FindControl(xtpControlComboBox, ZoomBoxId, TRUE, TRUE))) {
                    if (zoom->GetCount() == 0)
                        zoom->Fill();
                    break;
                }
    CreateMiniBar();
    return result;
}

void CWMainFrame::OnUpdateContextualTabs(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    // With every document closed no view holds a table, picture or drawing selection.
    if (!MDIGetActive())
        m_nContextualTabs &= ~(1 | 2 | 8);
    UpdateContextualTabs();
}

int CWMainFrame::OnCreateStatusBar()
{
    // Made with the frame, once a process: every shading sample paints with these patterns.
    LoadShadingPatternBitmaps();
    // The framework's progress bar is the frame data's status bar.
    CXProgressStatusBar* bar = GetStatusbar();
    if (!bar->Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, StatusBarId))
        return -1;
    m_pStatusBar = bar;
    if (!CreateStatusPanes())
        return -1;
    m_bPanesEnabled = 1;
    if (m_nPendingZoom >= 0)
        UpdateZoomDisplay(m_nPendingZoom);
    return 0;
}

void CWMainFrame::InitPanes()
{
    CQVMDIFrame::InitPanes();
    auto* manager = dynamic_cast<COrvantaPanesManager*>(GetPanesManager());
    if (manager == nullptr)
        return;
    // A pane whose window cannot be made is left out; the frame goes on without it.
    auto add = [&](auto pane) {
        if (pane->Create(this) && manager->addPane(pane.get()))
            m_taskPanes.push_back(pane.release());
    };
    add(std::make_unique<CWReplacePane>());
    add(std::make_unique<CWFindPane>());
    add(std::make_unique<CWGotoPane>());
    // The framework's spelling pane on the application's speller (F7 shows it).
    auto spelling = std::make_unique<CQVSpellPane>();
    CRect client;
    GetClientRect(&client);
    if (spelling->Create(WS_CHILD, client, this, 129) && manager->addPane(spelling.get()))
        m_taskPanes.push_back(spelling.release());
    manager->onThemeChanged(this);
}

CWFindReplaceBasePane* CWMainFrame::FindFindReplacePane() const
{
    for (COrvantaPaneBase* pane : m_taskPanes)
        if (auto* found = dynamic_cast<CWFindReplaceBasePane*>(pane))
            return found;
    return nullptr;
}

void CWMainFrame::OnSize(UINT nType, int cx, int cy)
{
    CQVMDIFrame::OnSize(nType, cx, cy);
    ResizePanes();
}

void CWMainFrame::OnClose()
{
    if (IsFullScreen()) {
        OnViewFullScreen();
        ShowFullScreenBar();
        RecalcLayout();
    }
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (::GetWindowPlacement(m_hWnd, &placement)) {
        // Stored even when the user then cancels the close.
        placement.flags = IsZoomed() ? WPF_RESTORETOMAXIMIZED : 0;
        SaveWindowPlacement(CWApp::PlacementSection, placement);
    }
    CWApp* app = WApp();
    // The frame may be gone after this: only the application is used afterwards.
    CQVMDIFrame::OnClose();
    if (app && app->GetLastSaveAllAnswer())
        app->CloseClipboardDocument();
}

void CWMainFrame::OnSettingChange(UINT, LPCTSTR lpszSection)
{
    // The section name is compared exactly: "windows" in other letter case is another section.
    if (lpszSection && std::u16string_view(lpszSection) != u"Windows")
        return;
    try {
        CTextBody::GetMeasureDC(TRUE);
        ++s_printerRenewalsForTesting;
    } catch (CException* e) {
        e->Delete();
    }
}

int CWMainFrame::DoOpenFile(LPCWSTR lpszFileName)
{
    auto* app = dynamic_cast<CQVApp*>(AfxGetApp());
    if (!app || !lpszFileName)
        return 0;
    CString path = lpszFileName, macro;
    const BOOL named = app->ParseDocMacroStr(path, macro);
    CDocument* document = app->OpenDocumentFile(path);
    if (document && named) {
        // Another process named the macro: it runs only after the user agrees (No is the
        // default, so that an unattended start runs nothing).
        CString question;
        question.Format(u"Run the macro \"%s\" of %s?", macro.GetString(), path.GetString());
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
            app->RunMacro(macro, 1, path);
    }
    return document != nullptr;
}

BOOL CWMainFrame::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    const bool wide = header && header->code == TTN_GETDISPINFOW;
    const bool ansi = header && header->code == TTN_GETDISPINFOA;
    if ((wide || ansi) && (header->idFrom == CmdUndo || header->idFrom == CmdRedo)) {
        const bool undo = header->idFrom == CmdUndo;
        CString text;
        text.LoadString(undo ? IdsUndoTip : IdsRedoTip);
        // The stack refreshes the names of its next steps when asked.
        if (CWView* view = GetActiveWView())
            if (CWDocument* doc = view->GetWDocument(); doc && doc->undoStack)
                undo ? doc->undoStack->CanUndo() : doc->undoStack->CanRedo();
        text += undo ? NextUndoDescription : NextRedoDescription;
        std::u16string full(text.GetString(), size_t(text.GetLength()));
        if (wide) {
            m_tipWide = full.substr(0, WideTipLimit);
            reinterpret_cast<NMTTDISPINFOW*>(lParam)->lpszText = m_tipWide.data();
        } else {
            std::string narrow = qvmfc::WideToAnsi(full);
            m_tipAnsi = narrow.substr(0, AnsiTipLimit);
            reinterpret_cast<NMTTDISPINFOA*>(lParam)->lpszText = m_tipAnsi.data();
        }
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return CQVMDIFrame::OnNotify(wParam, lParam, pResult);
}

LRESULT CWMainFrame::OnSetSpellingLanguage(WPARAM, LPARAM lParam)
{
    const auto* language = reinterpret_cast<const WORD*>(lParam);
    if (language)
        if (CWApp* app = WApp())
            app->SetSpellingLanguage(*language);
    return 1;
}

void CWMainFrame::OnFullScreen()
{
    OnViewFullScreen();
    ShowFullScreenBar();
    RecalcLayout();
}

void CWMainFrame::OnUpdateFullScreen(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(IsFullScreen() ? 1 : 0);
}

void CWMainFrame::OnNothing() {}

void CWMainFrame::OnUpdateNothing(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CWMainFrame::OnRunProgram(UINT nID)
{
    auto* app = dynamic_cast<CQVApp*>(AfxGetApp());
    if (!app)
        return;
    switch (nID) {
    case CmdRunLauncher:
        if (!app->RunLauncher())
            AfxMessageBox(IdsLauncherFailed);
        break;
    case CmdRunData:
        app->RunData();
        break;
    case CmdRunDraw:
        app->RunDraw();
        break;
    case CmdRunPaint:
        app->RunPaint();
        break;
    case CmdRunSpread:
        app->RunSpread();
        break;
    default:
        break;
    }
}

void CWMainFrame::OnHelpFinder()
{
    if (CWinApp* app = AfxGetApp())
        app->WinHelpW(0, HelpFinder);
}

CWMainFrame* GetWMainFrame() { return dynamic_cast<CWMainFrame*>(AfxGetMainWnd()); }
