// The main frame's customise sheet in menu and tool bars style: the command categories of the
// documents' main menu, the keyboard, macros and options pages.
#include "apps/qvwrite/frames/WMainFrame.h"

#include "libs/qvcore/macros/CustomizeMacroPage.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/mfcui/Menu.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/CustomizeSheet.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/commandbars/ToolBar.h"
#include "support/qvtool/statusbar/StatusBar.h"

#include <functional>

namespace {

constexpr UINT kAllCommands = 9169, kBuiltInMenus = 9174, kNewMenu = 9162;
constexpr UINT kRestartNeeded = 42186;
constexpr UINT kStandardBar = 14010;
constexpr UINT kStandardCategory = 23595;

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// A menu name as a category name: without its access key marks.
CString CategoryName(CString name)
{
    name.Remove(u'&');
    return name;
}

} // namespace

void CWMainFrame::ForEachMenuCategory(CMenu& menu, const std::function<void(const CString&, CMenu*)>& add)
{
    for (int i = 0; i < int(menu.GetMenuItemCount()); ++i) {
        CString name;
        menu.GetMenuString(UINT(i), name, MF_BYPOSITION);
        HMENU handle = menu.GetSubMenuHandle(i);
        if (name.IsEmpty() || !handle)
            continue;
        CMenu sub;
        sub.Attach(handle);
        // What these end with is not a command of its own category.
        const int drop = i == 5 ? 2 : (i == 1 || i == 7) ? 1 : 0;
        for (int k = 0; k < drop && sub.GetMenuItemCount() > 0; ++k)
            sub.RemoveMenu(sub.GetMenuItemCount() - 1, MF_BYPOSITION);
        add(CategoryName(name), &sub);
        sub.Detach();
    }
}

void CWMainFrame::AddMenuPopupCategories(CXTPCommandBars* bars, CXTPCustomizeCommandsPage* commands, UINT menuId)
{
    CMenu menu;
    auto* builtIn = new XTP_COMMANDBARS_CATEGORYINFO(Text(kBuiltInMenus), bars);
    if (menu.LoadMenu(menuId)) {
        for (int i = 0; i < int(menu.GetMenuItemCount()); ++i) {
            CString name;
            menu.GetMenuString(UINT(i), name, MF_BYPOSITION);
            HMENU handle = menu.GetSubMenuHandle(i);
            if (name.IsEmpty() || !handle)
                continue;
            CMenu sub;
            sub.Attach(handle);
            if (CXTPControl* popup = builtIn->pControls->Add(xtpControlPopup, 0)) {
                popup->SetCaption(name);
                popup->SetCommandBar(&sub);
            }
            sub.Detach();
        }
        menu.DestroyMenu();
    }
    commands->GetCategories()->AddCategory(builtIn);
    auto* newMenu = new XTP_COMMANDBARS_CATEGORYINFO(Text(kNewMenu), bars);
    if (CXTPControl* popup = newMenu->pControls->Add(xtpControlPopup, 0))
        popup->SetCaption(Text(kNewMenu));
    commands->GetCategories()->AddCategory(newMenu);
}

void CWMainFrame::FillCustomizeCategories(CXTPCustomizeCommandsPage* commands, CXTPCustomizeKeyboardPage* keyboard)
{
    CXTPCommandBars* bars = GetCommandBars();
    if (!bars || !commands || !keyboard)
        return;
    CMenu menu;
    if (menu.LoadMenu(DocumentMenuId)) {
        const CString all = Text(kAllCommands);
        ForEachMenuCategory(menu, [&](const CString& name, CMenu* sub) {
            commands->AddCategory(name, sub);
            keyboard->AddCategory(name, sub);
            commands->AddCategory(all, sub);
        });
        menu.DestroyMenu();
    }
    AddMenuPopupCategories(bars, commands, DocumentMenuId);
    // The standard bar's controls by their categories.
    if (CXTPToolBar* standard = bars->GetToolBar(kStandardBar)) {
        CXTPControls* controls = standard->GetControls();
        for (int i = 0; i < controls->GetCount(); ++i) {
            CXTPControl* control = controls->GetAt(i);
            const CString category = control->GetCategory();
            if (category.IsEmpty())
                continue;
            XTP_COMMANDBARS_CATEGORYINFO* info = keyboard->GetCategories()->FindCategory(category);
            if (!info)
                info = keyboard->GetCategories()->AddCategory(new XTP_COMMANDBARS_CATEGORYINFO(category, bars));
            if (!info->pControls->FindControl(control->GetID()))
                info->pControls->AddClone(control);
        }
    }
}

void CWMainFrame::OnCustomizePage(int nPage)
{
    CXTPCommandBars* bars = GetCommandBars();
    // The ribbon's sheet is the framework's.
    if (IsRibbonStyle() || !bars)
        return;
    CXTPCustomizeSheet sheet(bars, UINT(nPage));
    CXTPCustomizeKeyboardPage keyboard(&sheet);
    CQVCustomizeMacroPage macros(&sheet);
    CXTPCustomizeOptionsPage options(&sheet);
    FillCustomizeCategories(sheet.GetCommandsPage(), &keyboard);
    sheet.AddPage(&keyboard);
    sheet.AddPage(&macros);
    sheet.AddPage(&options);
    sheet.SetActivePage(nPage);
    sheet.DoModal();
    if (options.IsStyleChanged())
        AfxMessageBox(kRestartNeeded);
    if (m_pStatusBar && m_pStatusBar->GetSafeHwnd())
        m_pStatusBar->SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
}

void CWMainFrame::OnCustomizeCommand() { OnCustomizePage(1); }

BOOL CWMainFrame::FillQuickAccessCategories(CXTPCustomizeCommandsPage* commands, CXTPCustomizeKeyboardPage* keyboard,
                                            CXTPRibbonCustomizeQuickAccessPage* quickAccess)
{
    CXTPCommandBars* bars = GetCommandBars();
    if (!bars || !commands || !keyboard || !quickAccess)
        return FALSE;
    // The ribbon has no standard bar of its own: the bar is read from its resource for its
    // controls only.
    CXTPToolBar standard;
    if (!standard.LoadToolBar(kStandardBar, FALSE))
        return FALSE;
    CMenu menu;
    if (menu.LoadMenu(DocumentMenuId)) {
        ForEachMenuCategory(menu, [&](const CString& name, CMenu* sub) {
            commands->AddCategory(name, sub);
            keyboard->AddCategory(name, sub);
            quickAccess->AddCategory(name, sub);
        });
        menu.DestroyMenu();
    }
    const CString category = Text(kStandardCategory);
    CXTPControls* controls = standard.GetControls();
    for (int i = 0; i < controls->GetCount(); ++i) {
        CXTPControl* control = controls->GetAt(i);
        if (control->GetID() <= 0)
            continue;
        control->SetCategory(category);
        XTP_COMMANDBARS_CATEGORYINFO* info = keyboard->GetCategories()->FindCategory(category);
        if (!info)
            info = keyboard->GetCategories()->AddCategory(new XTP_COMMANDBARS_CATEGORYINFO(category, bars));
        if (!info->pControls->FindControl(control->GetID()))
            info->pControls->AddClone(control);
    }
    return TRUE;
}

int CWMainFrame::ShowQuickAccessCustomize(int nPage)
{
    CXTPCommandBars* bars = GetCommandBars();
    if (!bars)
        return -1;
    CXTPCustomizeSheet sheet(bars, UINT(nPage));
    CXTPRibbonCustomizeQuickAccessPage quickAccess(&sheet);
    CXTPCustomizeKeyboardPage keyboard(&sheet);
    if (!FillQuickAccessCategories(sheet.GetCommandsPage(), &keyboard, &quickAccess))
        return -1;
    sheet.AddPage(&quickAccess);
    sheet.AddPage(&keyboard);
    sheet.SetActivePage(nPage);
    sheet.DoModal();
    return 1;
}
