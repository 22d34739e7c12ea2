// The main frame's classic bars (menu bar, tool bars, the controls they take from the frame) and
// the two customise sheets. Apart from the other command handlers, whose headers clash with the
// toolkit's names.
#include "apps/qvshow/ui/CommandHandlers.h"
#include "apps/qvshow/ui/MainFrame.h"

#include "apps/qvshow/ui/SmallControls.h"
#include "libs/qvcore/ribbon/CustomizeCategories.h"
#include "libs/qvcore/ribbon/RibbonBuild.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Menu.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "support/qvshare/ui/ProgressStatusBar.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ControlButton.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/CustomizeSheet.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/commandbars/ToolBar.h"
#include "support/qvtool/keys/ShortcutManager.h"

#include <iterator>
#include <vector>

namespace {

constexpr UINT kCategoriesMenu = 17102;
constexpr UINT kAllCommands = 9169, kBuiltInMenus = 9174, kNewMenu = 9162, kRestartMessage = 42186;
constexpr UINT kMenuBarFlags = 0x2000;

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

} // namespace

// ---- classic bars ----

IMPLEMENT_DYNAMIC(IMP_commands_mainframe_oldbars, IMP_commands_base)

BEGIN_MESSAGE_MAP(IMP_commands_mainframe_oldbars, IMP_commands_base)
END_MESSAGE_MAP()

IMP_commands_mainframe_oldbars::~IMP_commands_mainframe_oldbars() = default;

void IMP_commands_mainframe_oldbars::LoadIcons()
{
    auto* frame = dynamic_cast<CQVMDIFrame*>(m_frame);
    CXTPCommandBars* bars = frame ? frame->GetCommandBars() : nullptr;
    Icons icons;
    if (bars && icons.xmlimport(kIconsClassic))
        SetIcons(bars, icons);
}

bool IMP_commands_mainframe_oldbars::CreateBars()
{
    auto* frame = dynamic_cast<CQVMDIFrame*>(m_frame);
    CXTPCommandBars* bars = frame ? frame->GetCommandBars() : nullptr;
    if (!bars)
        return false;
    CXTPMenuBar* menu = bars->SetMenu(Text(kMenuCaption), CQVMDIFrame::GetMainFrameID());
    if (!menu)
        return false;
    menu->SetFlags(kMenuBarFlags);
    if (int(bars->GetTheme()) < 0)
        bars->SetTheme(0);
    const struct {
        UINT caption, bar;
        XTPBarPosition position;
    } toolbars[] = {
        {17343, kBarStandard, xtpBarTop},
        {17344, kBarFormatting, xtpBarTop},
        {17345, kBarSlideShow, xtpBarLeft},
        // Beside the formatting bar where bars share rows; the toolkit docks one bar a row.
        {17323, kBarSlides, xtpBarTop},
    };
    for (const auto& t : toolbars) {
        CXTPToolBar* bar = bars->Add(Text(t.caption), t.position);
        if (!bar)
            return false;
        // A tool bar the language library lacks is left out; the program still starts.
        if (!bar->LoadToolBar(t.bar))
            bars->Remove(bar);
    }
    // Short menus: the rarer commands wait behind the expand entry until used once.
    bars->HideCommands(kHiddenUntilUsed, int(std::size(kHiddenUntilUsed)));
    if (CXTPCommandBarsOptions* options = bars->GetCommandBarsOptions()) {
        options->bAlwaysShowFullMenus = FALSE;
        options->bShowFullAfterDelay = TRUE;
    }
    if (CXTPShortcutManager* keys = bars->GetShortcutManager())
        keys->SetAccelerators(CQVMDIFrame::GetMainFrameID());
    frame->CreateDrawingFormatToolbar_();
    return true;
}

BOOL IMP_commands_mainframe_oldbars::OnCreateControl(XTP_COMMANDBARS_CREATECONTROL* cc)
{
    if (!cc || !cc->bToolBar)
        return FALSE;
    auto* bar = cc->pCommandBar ? DYNAMIC_DOWNCAST(CXTPToolBar, cc->pCommandBar) : nullptr;
    const UINT barId = bar ? bar->GetBarID() : 0;
    const UINT id = UINT(cc->nID);
    if (id == CPZoomComboBox::kId && barId == kBarStandard) {
        auto* box = new CPZoomComboBox;
        box->SetWidth(60);
        box->SetDropDownWidth(60);
        box->SetDropDownListStyle(TRUE);
        cc->pControl = box;
        return TRUE;
    }
    if ((id == IMP_commands_document_slides::kCmdNewSlide || id == IMP_commands_mainframe::kCmdLayoutPane) &&
        barId == kBarSlides) {
        auto* button = new CXTPControlButton;
        button->SetStyle(xtpButtonIconAndCaption);
        cc->pControl = button;
        return TRUE;
    }
    if (id == kChangeCase) {
        // Made here with its commands: a popup button without a bar would open nothing.
        CXTPControlPopup* popup = CXTPControlPopup::CreateControlPopup(xtpControlPopup);
        popup->SetStyle(xtpButtonIcon);
        MakeChangeCasePopup(popup);
        cc->pControl = popup;
        return TRUE;
    }
    return FALSE;
}

void IMP_commands_mainframe_oldbars::OnInitCommandsPopup(CXTPPopupBar* popup)
{
    CXTPControl* control = popup ? popup->FindControl(xtpControlError, int(kChangeCase), FALSE, TRUE) : nullptr;
    if (control && !MakeChangeCasePopup(control))
        if (CXTPControls* controls = control->GetControls())
            controls->Remove(control);
}

bool IMP_commands_mainframe_oldbars::MakeChangeCasePopup(CXTPControl* control)
{
    CMenu menu;
    HMENU sub = menu.LoadMenu(kChangeCase) ? menu.GetSubMenuHandle(0) : nullptr;
    if (!sub)
        return false;
    CString caption;
    menu.GetMenuString(0, caption, MF_BYPOSITION);
    CMenu items;
    items.Attach(sub);
    control->SetType(xtpControlPopup);
    control->SetFlags(8);
    control->SetCaption(caption);
    control->SetCommandBar(&items);
    items.Detach();
    menu.DestroyMenu();
    return true;
}

// ---- the frame's classic members and customise sheets ----

LRESULT CMainFrame::OnInitCommandsPopupRequest(WPARAM, LPARAM lParam)
{
    auto* popup = reinterpret_cast<CXTPPopupBar*>(lParam);
    OnInitCommandsPopup(popup);
    if (!IsRibbonStyle())
        m_oldbars->OnInitCommandsPopup(popup);
    return 0;
}

int CMainFrame::OnCreateToolbars()
{
    if (!IsRibbonStyle() && !m_oldbars->CreateBars())
        return -1;
    return CQVMDIFrame::OnCreateToolbars();
}

void CMainFrame::RemoveToolbars()
{
    CQVMDIFrame::RemoveToolbars();
    CXTPCommandBars* bars = GetCommandBars();
    if (!bars)
        return;
    if (CXTPMenuBar* menu = bars->GetMenuBar())
        bars->Remove(menu);
    for (UINT id : IMP_commands_mainframe_oldbars::kToolBars)
        if (CXTPToolBar* bar = bars->GetToolBar(id))
            bars->Remove(bar);
}

void CMainFrame::ShowToolbars(BOOL bShow)
{
    CQVMDIFrame::ShowToolbars(bShow);
    if (CXTPCommandBars* bars = GetCommandBars())
        for (UINT id : IMP_commands_mainframe_oldbars::kToolBars)
            if (CXTPToolBar* bar = bars->GetToolBar(id))
                bar->SetVisible(bShow);
}

void CMainFrame::OnCustomizePage(int page)
{
    CXTPCommandBars* bars = GetCommandBars();
    if (IsRibbonStyle() || !bars)
        return;
    CXTPCustomizeSheet sheet(bars, UINT(page));
    CXTPCustomizeKeyboardPage keyboard(&sheet);
    sheet.AddPage(&keyboard);
    CMenu menu;
    const std::vector<CQVCustomizeCategory> categories = QVCustomizeCategories(menu, kCategoriesMenu, 8);
    CXTPCustomizeCommandsPage* commands = sheet.GetCommandsPage();
    QVAddCustomizeCategories(*commands, categories);
    QVAddCustomizeCategories(keyboard, categories);
    CXTPCustomizeOptionsPage options(&sheet);
    sheet.AddPage(&options);
    // Every command in one category, the built-in menus as popups, and an empty new menu.
    const CString all = Text(kAllCommands);
    QVAddCustomizeCategories(*commands, categories, all.GetString());
    if (menu.m_hMenu) {
        auto* builtIn = new XTP_COMMANDBARS_CATEGORYINFO(Text(kBuiltInMenus).GetString(), bars);
        builtIn->pControls->LoadMenu(&menu);
        commands->GetCategories()->AddCategory(builtIn);
    }
    auto* newMenu = new XTP_COMMANDBARS_CATEGORYINFO(Text(kNewMenu).GetString(), bars);
    if (CXTPControl* popup = newMenu->pControls->Add(xtpControlPopup, 0))
        popup->SetCaption(Text(kNewMenu));
    commands->GetCategories()->AddCategory(newMenu);
    sheet.SetActivePage(page);
    sheet.DoModal();
    if (options.IsOptionChanged())
        AfxMessageBox(kRestartMessage);
    if (CXProgressStatusBar* status = GetStatusbar(); status && status->m_hWnd)
        status->SendMessage(WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), TRUE);
}

int CMainFrame::ShowQuickAccessCustomize(int page)
{
    CXTPCommandBars* bars = GetCommandBars();
    if (!bars)
        return 0;
    CXTPCustomizeSheet sheet(bars, UINT(page));
    CXTPRibbonCustomizeQuickAccessPage quickAccess(&sheet);
    CXTPCustomizeKeyboardPage keyboard(&sheet);
    CMenu menu;
    const std::vector<CQVCustomizeCategory> categories = QVCustomizeCategories(menu, kCategoriesMenu, 8);
    QVAddCustomizeCategories(*sheet.GetCommandsPage(), categories);
    QVAddCustomizeCategories(keyboard, categories);
    QVAddCustomizeCategories(quickAccess, categories);
    sheet.AddPage(&quickAccess);
    sheet.AddPage(&keyboard);
    sheet.SetActivePage(page);
    sheet.DoModal();
    return 1;
}

void CMainFrame::Customize(int page)
{
    if (IsRibbonStyle())
        ShowQuickAccessCustomize(page);
    else
        OnCustomizePage(page);
}
