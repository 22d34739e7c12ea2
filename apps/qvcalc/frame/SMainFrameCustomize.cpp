// The main frame's customise sheets: the menu style's (commands, keyboard, options and macro
// pages) and the ribbon's quick-access sheet; both take their command categories from the
// workbook window's menu.
#include "apps/qvcalc/frame/SMainFrame.h"

#include "libs/qvcore/macros/CustomizeMacroPage.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/Menu.h"
#include "platform/mfcui/WinApp.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/CustomizeSheet.h"

#include <vector>

namespace {

constexpr UINT kCategoriesMenu = 11453;
constexpr UINT kNewMenu = 9162, kAllCommands = 9169, kBuiltInMenus = 9174, kRestartMessage = 42186;

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

CString WithoutAmpersands(const CString& text)
{
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text[i] == u'&' && i + 1 < text.GetLength())
            ++i;
        out += text[i];
    }
    return out;
}

struct Category {
    CString name;
    HMENU menu;
};

// The named popups of the menu; the second loses its last item and the sixth its last two
// (commands the customise sheet does not offer). Empty when the menu is missing.
std::vector<Category> Categories(CMenu& menu)
{
    std::vector<Category> out;
    if (!menu.LoadMenu(kCategoriesMenu))
        return out;
    const int count = int(menu.GetMenuItemCount());
    for (int i = 0; i < count; ++i) {
        HMENU sub = ::GetSubMenu(menu.m_hMenu, i);
        CString name;
        menu.GetMenuString(UINT(i), name, MF_BYPOSITION);
        name = WithoutAmpersands(name);
        if (!sub || name.IsEmpty())
            continue;
        const int drop = i == 1 ? 1 : i == 5 ? 2 : 0;
        for (int n = 0; n < drop; ++n)
            if (const int items = ::GetMenuItemCount(sub); items > 0)
                ::DeleteMenu(sub, UINT(items - 1), MF_BYPOSITION);
        out.push_back({name, sub});
    }
    return out;
}

template <class Page>
void AddCategories(Page& page, const std::vector<Category>& categories)
{
    for (const Category& c : categories) {
        CMenu sub;
        sub.Attach(c.menu);
        page.AddCategory(c.name.GetString(), &sub);
        sub.Detach();
    }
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
    const std::vector<Category> categories = Categories(menu);
    CXTPCustomizeCommandsPage* commands = sheet.GetCommandsPage();
    AddCategories(*commands, categories);
    AddCategories(keyboard, categories);
    // A new menu to fill, every command in one category, and the built-in menus as popups.
    auto* newMenu = new XTP_COMMANDBARS_CATEGORYINFO(Text(kNewMenu).GetString(), bars);
    if (CXTPControl* popup = newMenu->pControls->Add(xtpControlPopup, 0))
        popup->SetCaption(Text(kNewMenu));
    commands->GetCategories()->AddCategory(newMenu);
    const CString all = Text(kAllCommands);
    for (const Category& c : categories) {
        CMenu sub;
        sub.Attach(c.menu);
        commands->AddCategory(all.GetString(), &sub);
        sub.Detach();
    }
    if (menu.m_hMenu) {
        auto* builtIn = new XTP_COMMANDBARS_CATEGORYINFO(Text(kBuiltInMenus).GetString(), bars);
        builtIn->pControls->LoadMenu(&menu);
        commands->GetCategories()->AddCategory(builtIn);
    }
    CQVCustomizeMacroPage macros(&sheet);
    sheet.AddPage(&macros);
    sheet.SetActivePage(page);
    sheet.DoModal();
    if (options.IsOptionChanged())
        AfxMessageBox(kRestartMessage);
}

int CSMainFrame::ShowQuickAccessCustomize(int page)
{
    CXTPCommandBars* bars = GetCommandBars();
    if (!bars)
        return 0;
    CXTPCustomizeSheet sheet(bars, UINT(page));
    CXTPRibbonCustomizeQuickAccessPage quickAccess(&sheet);
    CXTPCustomizeKeyboardPage keyboard(&sheet);
    CMenu menu;
    const std::vector<Category> categories = Categories(menu);
    AddCategories(*sheet.GetCommandsPage(), categories);
    AddCategories(keyboard, categories);
    AddCategories(quickAccess, categories);
    sheet.AddPage(&quickAccess);
    sheet.AddPage(&keyboard);
    sheet.SetActivePage(page);
    sheet.DoModal();
    return 1;
}

void CSMainFrame::OnCustomize() { OnCustomizePage(1); }
