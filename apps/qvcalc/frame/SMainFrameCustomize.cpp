// The main frame's customise sheets: the menu style's (commands, keyboard, options and macro
// pages) and the ribbon's quick-access sheet; both take their command categories from the
// workbook window's menu.
#include "apps/qvcalc/frame/SMainFrame.h"

#include "libs/qvcore/macros/CustomizeMacroPage.h"
#include "libs/qvcore/ribbon/CustomizeCategories.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/Menu.h"
#include "platform/mfcui/WinApp.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/CustomizeSheet.h"

#include <vector>

namespace {

// Builds the two customise sheets as local objects and runs them as modal dialogs. Both load the
// same categories menu, turn it into a list of command categories and give that list to their
// pages before DoModal. The menu style's sheet adds categories for a new menu, for all commands
// and for the built-in menus, while the ribbon's adds the quick-access page. The pages are locals
// too, so they have to stay in scope until DoModal returns.
constexpr UINT kCategoriesMenu = 11453;
constexpr UINT kNewMenu = 9162, kAllCommands = 9169, kBuiltInMenus = 9174, kRestartMessage = 42186;

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

} // namespace

void CSMainFrame::OnCustomizePage(int page)
{
    CXTPCommandBars* bars = GetCommandBars();
    if (!bars)
        return;
    CXTPCustomizeSheet sheet(bars, UINT(page));
    CXTPCustomizeKeyboardPage keyboard(&sheet);
    sheet.AddPage(&keyboard);
    CXTPCustomizeOptionsPage options(&sheet);
    sheet.AddPage(&options);
    CMenu menu;
    // The call fills menu as well as returning the list, and the menu is needed again below for
    // the built-in popups.
    const std::vector<CQVCustomizeCategory> categories = QVCustomizeCategories(menu, kCategoriesMenu);
    CXTPCustomizeCommandsPage* commands = sheet.GetCommandsPage();
    QVAddCustomizeCategories(*commands, categories);
    QVAddCustomizeCategories(keyboard, categories);
    // A new menu to fill, every command in one category, and the built-in menus as popups.
    auto* newMenu = new XTP_COMMANDBARS_CATEGORYINFO(Text(kNewMenu).GetString(), bars);
    if (CXTPControl* popup = newMenu->pControls->Add(xtpControlPopup, 0))
        popup->SetCaption(Text(kNewMenu));
    commands->GetCategories()->AddCategory(newMenu);
    const CString all = Text(kAllCommands);
    QVAddCustomizeCategories(*commands, categories, all.GetString());
    // The handle is null when no menu was loaded, and the built-in category is then left out.
    if (menu.m_hMenu) {
        auto* builtIn = new XTP_COMMANDBARS_CATEGORYINFO(Text(kBuiltInMenus).GetString(), bars);
        builtIn->pControls->LoadMenu(&menu);
        commands->GetCategories()->AddCategory(builtIn);
    }
    CQVCustomizeMacroPage macros(&sheet);
    sheet.AddPage(&macros);
    sheet.SetActivePage(page);
    sheet.DoModal();
    // Asked once the sheet has closed, when the options page holds the user's final choices.
    if (options.IsOptionChanged())
        AfxMessageBox(kRestartMessage);
}

// Returns 0 only when there are no command bars; 1 says that the sheet was run, not that the user
// changed anything.
int CSMainFrame::ShowQuickAccessCustomize(int page)
{
    CXTPCommandBars* bars = GetCommandBars();
    if (!bars)
        return 0;
    CXTPCustomizeSheet sheet(bars, UINT(page));
    CXTPRibbonCustomizeQuickAccessPage quickAccess(&sheet);
    CXTPCustomizeKeyboardPage keyboard(&sheet);
    CMenu menu;
    const std::vector<CQVCustomizeCategory> categories = QVCustomizeCategories(menu, kCategoriesMenu);
    QVAddCustomizeCategories(*sheet.GetCommandsPage(), categories);
    QVAddCustomizeCategories(keyboard, categories);
    QVAddCustomizeCategories(quickAccess, categories);
    sheet.AddPage(&quickAccess);
    sheet.AddPage(&keyboard);
    sheet.SetActivePage(page);
    sheet.DoModal();
    return 1;
}

void CSMainFrame::OnCustomize() { OnCustomizePage(1); }
