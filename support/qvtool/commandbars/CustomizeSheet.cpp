/*
 * Fills the customise dialog's pages from command categories and live tool bars and writes the
 * user's choices back. Menus are flattened into categories of button controls, whose captions and
 * ids fill the list boxes; a row's item data leads back to the category, bar or command. The tool
 * bars page acts on the bars at once, while the keyboard, options and quick-access pages write
 * only in OnOK. Options reach the frame through NotifyValue, and typed shortcuts become
 * accelerators through ParseShortcut. Categories must be added before a page's OnInitDialog, which
 * reads them into its list.
 */
#include "support/qvtool/commandbars/CustomizeSheet.h"

#include "platform/mfcui/Menu.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/ToolBar.h"
#include "support/qvtool/internal/Draw.h"
#include "support/qvtool/look/ResourceManager.h"
#include "support/qvtool/ribbon/RibbonBar.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CXTPPropertyPage, CPropertyPage)
IMPLEMENT_DYNAMIC(CXTPCustomizeCommandsPage, CXTPPropertyPage)
IMPLEMENT_DYNAMIC(CXTPCustomizeToolbarsPage, CXTPPropertyPage)
IMPLEMENT_DYNAMIC(CXTPCustomizeKeyboardPage, CXTPPropertyPage)
IMPLEMENT_DYNAMIC(CXTPCustomizeOptionsPage, CXTPPropertyPage)
IMPLEMENT_DYNAMIC(CXTPRibbonCustomizeQuickAccessPage, CXTPPropertyPage)
IMPLEMENT_DYNAMIC(CXTPCustomizeSheet, CPropertySheet)

namespace {

HWND Item(CWnd* page, int id) { return ::GetDlgItem(page->m_hWnd, id); }

// Stores data under the index the control returns rather than a running count, because a sorted
// list may insert the text anywhere. Failure codes are negative, so a failed add sets no data and
// returns the code.
int AddListString(HWND h, const CString& text, DWORD_PTR data, bool combo = false)
{
    int i = int(::SendMessageW(h, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString())));
    if (i >= 0)
        ::SendMessageW(h, combo ? CB_SETITEMDATA : LB_SETITEMDATA, WPARAM(i), LPARAM(data));
    return i;
}

int CurSel(HWND h, bool combo = false) { return int(::SendMessageW(h, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0)); }

DWORD_PTR ItemData(HWND h, int i, bool combo = false)
{
    return DWORD_PTR(::SendMessageW(h, combo ? CB_GETITEMDATA : LB_GETITEMDATA, WPARAM(i), 0));
}

void Reset(HWND h, bool combo = false) { ::SendMessageW(h, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0); }

CString WindowText(HWND h)
{
    int n = ::GetWindowTextLengthW(h);
    CString s;
    if (n > 0) {
        std::u16string buffer(size_t(n) + 1, u'\0');
        ::GetWindowTextW(h, buffer.data(), n + 1);
        s = CString(buffer.c_str(), n);
    }
    return s;
}

// Flattens a menu tree into one list of buttons, reading popups where they stand so that commands
// keep menu order. The menu passed in is depth 0 and depth 8 is the last one read, which bounds
// the recursion. Separators, id 0 and ids already in controls are skipped, so the first caption
// found for an id wins.
void AddMenuCommands(CXTPControls* controls, CMenu* pMenu, int depth)
{
    if (pMenu == nullptr || depth > 8)
        return;
    for (UINT i = 0; i < pMenu->GetMenuItemCount(); ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU;
        if (!::GetMenuItemInfoW(pMenu->m_hMenu, i, TRUE, &info) || (info.fType & MFT_SEPARATOR))
            continue;
        if (info.hSubMenu != nullptr) {
            // The temporary CMenu only borrows the popup's handle: without Detach its destructor
            // would destroy a submenu that still belongs to the parent menu.
            CMenu sub;
            sub.Attach(info.hSubMenu);
            AddMenuCommands(controls, &sub, depth + 1);
            sub.Detach();
            continue;
        }
        if (info.wID == 0 || controls->FindControl(int(info.wID)) != nullptr)
            continue;
        CString text;
        pMenu->GetMenuString(i, text, MF_BYPOSITION);
        // Menu text carries the shortcut after a tab, so Open, tab, Ctrl+O is cut to Open.
        int tab = text.Find(u'\t');
        if (tab >= 0)
            text = text.Left(tab);
        CXTPControl* c = controls->Add(xtpControlButton, int(info.wID));
        if (c != nullptr)
            c->SetCaption(text.GetString());
    }
}

void FillCategoryCombo(HWND h, CXTPCustomizeCategories& categories)
{
    Reset(h, true);
    for (int i = 0; i < categories.GetCount(); ++i)
        AddListString(h, categories.GetAt(i)->strCategory, DWORD_PTR(i), true);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the pages call FillCommands themselves after this.
    if (categories.GetCount() > 0)
        ::SendMessageW(h, CB_SETCURSEL, 0, 0);
}

// The category chosen in a combo or list of categories.
XTP_COMMANDBARS_CATEGORYINFO* ChosenCategory(HWND h, CXTPCustomizeCategories& categories, bool combo)
{
    // The item data holds the category's index, so the result does not depend on row order.
    // Without a selection the null result makes FillCommandList leave its list empty.
    int sel = CurSel(h, combo);
    return sel >= 0 ? categories.GetAt(int(ItemData(h, sel, combo))) : nullptr;
}

void FillCommandList(HWND h, XTP_COMMANDBARS_CATEGORYINFO* category)
{
    Reset(h);
    if (category == nullptr)
        return;
    for (int i = 0; i < category->pControls->GetCount(); ++i) {
        CXTPControl* c = category->pControls->GetAt(i);
        AddListString(h, qvtool::StripAmpersands(c->GetCaption()), DWORD_PTR(c->GetID()));
    }
    if (category->pControls->GetCount() > 0)
        ::SendMessageW(h, LB_SETCURSEL, 0, 0);
}

} // namespace

// ---- categories ----

XTP_COMMANDBARS_CATEGORYINFO::XTP_COMMANDBARS_CATEGORYINFO(LPCTSTR lpszCategory, CXTPCommandBars* pCommandBars)
    : strCategory(lpszCategory ? lpszCategory : u""), pControls(std::make_unique<CXTPControls>())
{
    pControls->SetCommandBars(pCommandBars);
}

XTP_COMMANDBARS_CATEGORYINFO::~XTP_COMMANDBARS_CATEGORYINFO() = default;

// Only named popups count: a plain command at the top level has no submenu and is passed over.
// TRUE means that the menu loaded, even if it gave no category.
BOOL CXTPCustomizeCategories::AddCategories(UINT nIDResource)
{
    CMenu menu;
    if (!XTPResourceManager()->LoadMenu(&menu, nIDResource))
        return FALSE;
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
        HMENU sub = ::GetSubMenu(menu.m_hMenu, int(i));
        CString name;
        menu.GetMenuString(i, name, MF_BYPOSITION);
        name = qvtool::StripAmpersands(name);
        if (sub == nullptr || name.IsEmpty())
            continue;
        CMenu subMenu;
        subMenu.Attach(sub);
        AddCategory(name.GetString(), &subMenu);
        subMenu.Detach();
    }
    return TRUE;
}

// A name already present is reused, so several menus can feed one category; its commands stay and
// only new ids are added. A null menu still creates the category, without commands.
XTP_COMMANDBARS_CATEGORYINFO* CXTPCustomizeCategories::AddCategory(LPCTSTR lpszCategory, CMenu* pMenu)
{
    XTP_COMMANDBARS_CATEGORYINFO* info = FindCategory(lpszCategory);
    if (info == nullptr)
        info = AddCategory(new XTP_COMMANDBARS_CATEGORYINFO(lpszCategory, m_pCommandBars));
    AddMenuCommands(info->pControls.get(), pMenu, 0);
    return info;
}

XTP_COMMANDBARS_CATEGORYINFO* CXTPCustomizeCategories::AddCategory(XTP_COMMANDBARS_CATEGORYINFO* pInfo)
{
    // From here the vector owns the category, so the caller must not delete it or add it twice.
    // Names are not compared; with duplicates FindCategory returns the first.
    if (pInfo != nullptr)
        m_categories.emplace_back(pInfo);
    return pInfo;
}

XTP_COMMANDBARS_CATEGORYINFO* CXTPCustomizeCategories::FindCategory(LPCTSTR lpszCategory) const
{
    for (const auto& c : m_categories)
        if (c->strCategory == (lpszCategory ? lpszCategory : u""))
            return c.get();
    return nullptr;
}

// The pointer stays valid while categories are added, because the growing vector moves only the
// owning pointers and not the objects.
XTP_COMMANDBARS_CATEGORYINFO* CXTPCustomizeCategories::GetAt(int nIndex) const
{
    return nIndex >= 0 && size_t(nIndex) < m_categories.size() ? m_categories[size_t(nIndex)].get() : nullptr;
}

// ---- pages ----

CXTPPropertyPage::CXTPPropertyPage() = default;

// The dialog template may lie in a module other than the program, so the module that holds it is
// looked up and put into m_psp, which tells the property sheet where to load the template.
CXTPPropertyPage::CXTPPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CPropertyPage(nIDTemplate, nIDCaption)
{
    m_hResourceModule = XTPResourceManager()->FindResourceHandle(MAKEINTRESOURCEW(nIDTemplate), RT_DIALOG);
    m_psp.hInstance = m_hResourceModule;
}

CXTPPropertyPage::~CXTPPropertyPage() = default;

CXTPCustomizeCommandsPage::CXTPCustomizeCommandsPage(CXTPCustomizeSheet* pSheet)
    : CXTPPropertyPage(XTP_IDD_PAGE_COMMANDS), m_categories(pSheet->GetCommandBars())
{
}

BOOL CXTPCustomizeCommandsPage::AddCategories(UINT nIDResource) { return m_categories.AddCategories(nIDResource); }

XTP_COMMANDBARS_CATEGORYINFO* CXTPCustomizeCommandsPage::AddCategory(LPCTSTR lpszCategory, CMenu* pMenu)
{
    return m_categories.AddCategory(lpszCategory, pMenu);
}

BOOL CXTPCustomizeCommandsPage::OnInitDialog()
{
    CXTPPropertyPage::OnInitDialog();
    HWND list = Item(this, XTP_IDC_COMMANDS_CATEGORIES);
    Reset(list);
    for (int i = 0; i < m_categories.GetCount(); ++i)
        AddListString(list, m_categories.GetAt(i)->strCategory, DWORD_PTR(i));
    if (m_categories.GetCount() > 0)
        ::SendMessageW(list, LB_SETCURSEL, 0, 0);
    FillCommands();
    return TRUE;
}

void CXTPCustomizeCommandsPage::FillCommands()
{
    FillCommandList(Item(this, XTP_IDC_COMMANDS_LIST), ChosenCategory(Item(this, XTP_IDC_COMMANDS_CATEGORIES), m_categories, false));
}

BOOL CXTPCustomizeCommandsPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == XTP_IDC_COMMANDS_CATEGORIES && HIWORD(wParam) == LBN_SELCHANGE) {
        FillCommands();
        return TRUE;
    }
    if (LOWORD(wParam) == XTP_IDC_COMMANDS_LIST && HIWORD(wParam) == LBN_SELCHANGE) {
        HWND list = Item(this, XTP_IDC_COMMANDS_LIST);
        int sel = CurSel(list);
        CString description;
        // The command's id is also used as its string id, and only the description part of that
        // string is shown. With no selection the description stays empty and clears the text.
        if (sel >= 0) {
            CString caption, tooltip;
            qvtool::SplitCommandString(XTPLoadString(UINT(ItemData(list, sel))), caption, tooltip, description);
        }
        SetDlgItemText(XTP_IDC_COMMANDS_DESCRIPTION, description.GetString());
        return TRUE;
    }
    return CXTPPropertyPage::OnCommand(wParam, lParam);
}

CXTPCustomizeToolbarsPage::CXTPCustomizeToolbarsPage(CXTPCustomizeSheet* pSheet)
    : CXTPPropertyPage(XTP_IDD_PAGE_TOOLBARS), m_pSheet(pSheet)
{
}

// Ribbon bars are left out, so a row number can differ from the bar's index: with a ribbon at
// index 0, row 0 holds item data 1. SelectedToolBar relies on that data, so the list must be
// filled again when the set of bars changes.
void CXTPCustomizeToolbarsPage::FillToolbars()
{
    HWND list = Item(this, XTP_IDC_TOOLBARS_LIST);
    Reset(list);
    CXTPCommandBars* bars = m_pSheet->GetCommandBars();
    for (int i = 0; bars != nullptr && i < bars->GetCount(); ++i) {
        CXTPToolBar* bar = bars->GetAt(i);
        if (bar->GetType() == xtpBarTypeRibbon)
            continue;
        AddListString(list, bar->GetTitle(), DWORD_PTR(i));
    }
}

CXTPToolBar* CXTPCustomizeToolbarsPage::SelectedToolBar() const
{
    HWND list = ::GetDlgItem(m_hWnd, XTP_IDC_TOOLBARS_LIST);
    int sel = CurSel(list);
    CXTPCommandBars* bars = m_pSheet->GetCommandBars();
    return sel >= 0 && bars != nullptr ? bars->GetAt(int(ItemData(list, sel))) : nullptr;
}

BOOL CXTPCustomizeToolbarsPage::OnInitDialog()
{
    CXTPPropertyPage::OnInitDialog();
    FillToolbars();
    return TRUE;
}

// Changes here act on the bars at once and the page has no OnOK to hold them back, so cancelling
// the sheet does not undo them.
BOOL CXTPCustomizeToolbarsPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case XTP_IDC_TOOLBARS_LIST:
        if (HIWORD(wParam) == LBN_SELCHANGE) {
            CXTPToolBar* bar = SelectedToolBar();
            // CheckDlgButton sends no BN_CLICKED, so showing the state does not run the visibility
            // case below.
            CheckDlgButton(XTP_IDC_TOOLBARS_VISIBLE, bar != nullptr && bar->IsVisible() ? BST_CHECKED : BST_UNCHECKED);
        }
        return TRUE;
    case XTP_IDC_TOOLBARS_VISIBLE:
        if (CXTPToolBar* bar = SelectedToolBar())
            bar->SetVisible(IsDlgButtonChecked(XTP_IDC_TOOLBARS_VISIBLE) == BST_CHECKED);
        return TRUE;
    case XTP_IDC_TOOLBARS_RESET:
        if (CXTPToolBar* bar = SelectedToolBar())
            bar->GetControls()->Reset();
        return TRUE;
    case XTP_IDC_TOOLBARS_NEW: {
        CString name = WindowText(Item(this, XTP_IDC_TOOLBARS_NAME));
        name.Trim();
        CXTPCommandBars* bars = m_pSheet->GetCommandBars();
        if (!name.IsEmpty() && bars != nullptr) {
            if (CXTPToolBar* bar = bars->Add(name.GetString(), xtpBarTop)) {
                bar->SetBuiltIn(FALSE);
                // A user's bar gets an id no resource uses.
                UINT id = 0xE900;
                // Takes the first free id: with 0xE900 and 0xE901 in use the new bar gets 0xE902.
                while (bars->GetToolBar(id) != nullptr)
                    ++id;
                bar->SetBarID(id);
            }
            FillToolbars();
        }
        return TRUE;
    }
    default:
        return CXTPPropertyPage::OnCommand(wParam, lParam);
    }
}

CXTPCustomizeKeyboardPage::CXTPCustomizeKeyboardPage(CXTPCustomizeSheet* pSheet)
    : CXTPPropertyPage(XTP_IDD_PAGE_KEYBOARD), m_pSheet(pSheet), m_categories(pSheet->GetCommandBars())
{
    // m_accels is a working copy: the page edits it freely, and the edits reach the manager only
    // in OnOK.
    if (CXTPCommandBars* bars = pSheet->GetCommandBars())
        m_accels = bars->GetShortcutManager()->GetAccels();
    m_keyAssign.SetShortcutManager(pSheet->GetCommandBars() ? pSheet->GetCommandBars()->GetShortcutManager() : nullptr);
}

BOOL CXTPCustomizeKeyboardPage::AddCategories(UINT nIDResource) { return m_categories.AddCategories(nIDResource); }

XTP_COMMANDBARS_CATEGORYINFO* CXTPCustomizeKeyboardPage::AddCategory(LPCTSTR lpszCategory, CMenu* pMenu)
{
    return m_categories.AddCategory(lpszCategory, pMenu);
}

BOOL CXTPCustomizeKeyboardPage::OnInitDialog()
{
    CXTPPropertyPage::OnInitDialog();
    // The test on m_keyAssign.m_hWnd keeps a second OnInitDialog from subclassing with an object
    // that already has a window.
    if (HWND edit = Item(this, XTP_IDC_KEYBOARD_NEWKEY); edit != nullptr && m_keyAssign.m_hWnd == nullptr)
        m_keyAssign.SubclassWindow(edit);
    FillCategoryCombo(Item(this, XTP_IDC_KEYBOARD_CATEGORY), m_categories);
    FillCommands();
    return TRUE;
}

UINT CXTPCustomizeKeyboardPage::SelectedCommand() const
{
    HWND list = ::GetDlgItem(m_hWnd, XTP_IDC_KEYBOARD_COMMANDS);
    int sel = CurSel(list);
    return sel >= 0 ? UINT(ItemData(list, sel)) : 0;
}

void CXTPCustomizeKeyboardPage::FillCommands()
{
    FillCommandList(Item(this, XTP_IDC_KEYBOARD_COMMANDS),
                    ChosenCategory(Item(this, XTP_IDC_KEYBOARD_CATEGORY), m_categories, true));
    FillKeys();
}

// The item data is an index into m_accels, not the key itself, so it goes stale once an entry is
// erased or the vector is replaced. That is why each change to m_accels in OnCommand is followed
// by a call to this method.
void CXTPCustomizeKeyboardPage::FillKeys()
{
    HWND keys = Item(this, XTP_IDC_KEYBOARD_CURRENTKEYS);
    Reset(keys);
    UINT cmd = SelectedCommand();
    for (size_t i = 0; i < m_accels.size(); ++i)
        if (cmd != 0 && m_accels[i].cmd == cmd)
            AddListString(keys, CXTPShortcutManager::Format(m_accels[i]), DWORD_PTR(i));
}

BOOL CXTPCustomizeKeyboardPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case XTP_IDC_KEYBOARD_CATEGORY:
        if (HIWORD(wParam) == CBN_SELCHANGE)
            FillCommands();
        return TRUE;
    case XTP_IDC_KEYBOARD_COMMANDS:
        if (HIWORD(wParam) == LBN_SELCHANGE)
            FillKeys();
        return TRUE;
    case XTP_IDC_KEYBOARD_ASSIGN: {
        UINT cmd = SelectedCommand();
        ACCEL accel{};
        // A key captured by the subclassed edit is preferred; otherwise the edit's text is parsed
        // as a shortcut.
        BOOL defined = m_keyAssign.IsKeyDefined();
        if (defined)
            accel = m_keyAssign.GetAccel();
        else
            defined = qvtool::ParseShortcut(WindowText(Item(this, XTP_IDC_KEYBOARD_NEWKEY)), accel);
        if (cmd == 0 || !defined)
            return TRUE;
        // A key used elsewhere moves to this command.
        m_accels.erase(std::remove_if(m_accels.begin(), m_accels.end(),
                                      [&](const ACCEL& a) { return a.fVirt == accel.fVirt && a.key == accel.key; }),
                       m_accels.end());
        // The comparison above includes the modifiers in fVirt, so F5 and Ctrl+F5 are separate
        // keys. If F5 belonged to command 100 and 200 is selected, only the entry for 200 remains.
        // ACCEL holds the command in 16 bits, hence the cast.
        accel.cmd = WORD(cmd);
        m_accels.push_back(accel);
        m_keyAssign.ResetKey();
        FillKeys();
        SetModified();
        return TRUE;
    }
    case XTP_IDC_KEYBOARD_REMOVE: {
        HWND keys = Item(this, XTP_IDC_KEYBOARD_CURRENTKEYS);
        int sel = CurSel(keys);
        if (sel >= 0) {
            size_t index = size_t(ItemData(keys, sel));
            if (index < m_accels.size())
                m_accels.erase(m_accels.begin() + std::ptrdiff_t(index));
            FillKeys();
            SetModified();
        }
        return TRUE;
    }
    case XTP_IDC_KEYBOARD_RESETALL:
        // Puts back the defaults of all commands, not just the selected one.
        if (CXTPCommandBars* bars = m_pSheet->GetCommandBars())
            m_accels = bars->GetShortcutManager()->GetDefaultAccels();
        FillKeys();
        SetModified();
        return TRUE;
    default:
        return CXTPPropertyPage::OnCommand(wParam, lParam);
    }
}

void CXTPCustomizeKeyboardPage::OnOK()
{
    // The complete list is handed over, because m_accels also holds the shortcuts that were not
    // edited.
    if (CXTPCommandBars* bars = m_pSheet->GetCommandBars())
        bars->GetShortcutManager()->UpdateAcellTable(m_accels.data(), int(m_accels.size()));
    CXTPPropertyPage::OnOK();
}

CXTPCustomizeOptionsPage::CXTPCustomizeOptionsPage(CXTPCustomizeSheet* pSheet)
    : CXTPPropertyPage(XTP_IDD_PAGE_OPTIONS), m_pSheet(pSheet)
{
}

BOOL CXTPCustomizeOptionsPage::OnInitDialog()
{
    CXTPPropertyPage::OnInitDialog();
    CXTPCommandBars* bars = m_pSheet->GetCommandBars();
    // The frame answers the present values; a value nobody answers leaves its box empty.
    int theme = 0, skin = 0;
    // NotifyValue passes only an address, so the type must match what the handler for that id
    // writes: a BYTE for the style, an int for theme and skin.
    BYTE style = 0;
    m_nTheme = qvtool::NotifyValue(bars, XTP_ID_CUSTOMIZE_THEME, XTP_FN_GETVALUE, &theme) ? theme : -1;
    m_nStyle = qvtool::NotifyValue(bars, XTP_ID_CUSTOMIZE_STYLE, XTP_FN_GETVALUE, &style) ? style : -1;
    m_nSkin = qvtool::NotifyValue(bars, XTP_ID_CUSTOMIZE_SKIN, XTP_FN_GETVALUE, &skin) ? skin : -1;
    // Choices are listed as 0 to count - 1. For the theme that is 0 to 8, so a value of 9, or the
    // -1 of an unanswered query, selects nothing.
    struct Box {
        int id;
        int value;
        int count;
    } boxes[] = {{XTP_ID_CUSTOMIZE_THEME, m_nTheme, 9}, {XTP_ID_CUSTOMIZE_STYLE, m_nStyle, 2}, {XTP_ID_CUSTOMIZE_SKIN, m_nSkin, 8}};
    for (const Box& b : boxes) {
        HWND h = Item(this, b.id);
        if (h == nullptr)
            continue;
        Reset(h, true);
        for (int i = 0; i < b.count; ++i) {
            CString s;
            s.Format(u"%d", i);
            AddListString(h, s, DWORD_PTR(i), true);
        }
        if (b.value >= 0 && b.value < b.count)
            ::SendMessageW(h, CB_SETCURSEL, WPARAM(b.value), 0);
    }
    return TRUE;
}

void CXTPCustomizeOptionsPage::OnOK()
{
    CXTPCommandBars* bars = m_pSheet->GetCommandBars();
    // Only changed values go to the frame.
    int theme = CurSel(Item(this, XTP_ID_CUSTOMIZE_THEME), true);
    // The row number serves as the value because row i shows the number i. When the present value
    // was unknown (-1), any choice differs from it and is sent.
    if (theme >= 0 && theme != m_nTheme)
        qvtool::NotifyValue(bars, XTP_ID_CUSTOMIZE_THEME, XTP_FN_SETVALUE, &theme);
    int style = CurSel(Item(this, XTP_ID_CUSTOMIZE_STYLE), true);
    if (style >= 0 && style != m_nStyle) {
        // Set before the frame is asked, so it records the user's choice even when the frame
        // refuses it; m_bChanged also needs a nonzero answer.
        m_bStyleChanged = TRUE;
        BYTE value = BYTE(style);
        if (qvtool::NotifyValue(bars, XTP_ID_CUSTOMIZE_STYLE, XTP_FN_SETVALUE, &value))
            m_bChanged = TRUE;
    }
    int skin = CurSel(Item(this, XTP_ID_CUSTOMIZE_SKIN), true);
    if (skin >= 0 && skin != m_nSkin)
        qvtool::NotifyValue(bars, XTP_ID_CUSTOMIZE_SKIN, XTP_FN_SETVALUE, &skin);
    CXTPPropertyPage::OnOK();
}

CXTPRibbonCustomizeQuickAccessPage::CXTPRibbonCustomizeQuickAccessPage(CXTPCustomizeSheet* pSheet)
    : CXTPPropertyPage(XTP_IDD_PAGE_QUICKACCESS), m_pSheet(pSheet), m_categories(pSheet->GetCommandBars())
{
}

BOOL CXTPRibbonCustomizeQuickAccessPage::AddCategories(UINT nIDResource) { return m_categories.AddCategories(nIDResource); }

XTP_COMMANDBARS_CATEGORYINFO* CXTPRibbonCustomizeQuickAccessPage::AddCategory(LPCTSTR lpszCategory, CMenu* pMenu)
{
    return m_categories.AddCategory(lpszCategory, pMenu);
}

namespace {
// Finds the first ribbon by its dynamic type. Null bars or no ribbon give null; the page then
// starts with an empty list and its OnOK changes no bar.
CXTPRibbonBar* RibbonOf(CXTPCommandBars* bars)
{
    for (int i = 0; bars != nullptr && i < bars->GetCount(); ++i)
        if (auto* ribbon = dynamic_cast<CXTPRibbonBar*>(bars->GetAt(i)))
            return ribbon;
    return nullptr;
}
} // namespace

BOOL CXTPRibbonCustomizeQuickAccessPage::OnInitDialog()
{
    CXTPPropertyPage::OnInitDialog();
    m_ids.clear();
    if (CXTPRibbonBar* ribbon = RibbonOf(m_pSheet->GetCommandBars()))
        for (int i = 0; i < ribbon->GetQuickAccessControls()->GetCount(); ++i)
            m_ids.push_back(ribbon->GetQuickAccessControls()->GetAt(i)->GetID());
    FillCategoryCombo(Item(this, XTP_IDC_QUICKACCESS_CATEGORY), m_categories);
    FillCommands();
    FillQuickAccess();
    return TRUE;
}

void CXTPRibbonCustomizeQuickAccessPage::FillCommands()
{
    FillCommandList(Item(this, XTP_IDC_QUICKACCESS_COMMANDS),
                    ChosenCategory(Item(this, XTP_IDC_QUICKACCESS_CATEGORY), m_categories, true));
}

// Row i must stay m_ids[i], because the remove case uses the row number as the index, so the list
// box has to keep insertion order. A command whose string gives no caption is shown by its number:
// id 1234 appears as 1234.
void CXTPRibbonCustomizeQuickAccessPage::FillQuickAccess()
{
    HWND list = Item(this, XTP_IDC_QUICKACCESS_LIST);
    Reset(list);
    for (int id : m_ids) {
        CString caption, tooltip, description;
        qvtool::SplitCommandString(XTPLoadString(UINT(id)), caption, tooltip, description);
        if (caption.IsEmpty())
            caption.Format(u"%d", id);
        AddListString(list, qvtool::StripAmpersands(caption), DWORD_PTR(id));
    }
}

BOOL CXTPRibbonCustomizeQuickAccessPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case XTP_IDC_QUICKACCESS_CATEGORY:
        if (HIWORD(wParam) == CBN_SELCHANGE)
            FillCommands();
        return TRUE;
    case XTP_IDC_QUICKACCESS_ADD: {
        HWND list = Item(this, XTP_IDC_QUICKACCESS_COMMANDS);
        int sel = CurSel(list);
        if (sel >= 0) {
            int id = int(ItemData(list, sel));
            // A command already in the list is not added a second time.
            if (std::find(m_ids.begin(), m_ids.end(), id) == m_ids.end())
                m_ids.push_back(id);
            FillQuickAccess();
            SetModified();
        }
        return TRUE;
    }
    case XTP_IDC_QUICKACCESS_REMOVE: {
        HWND list = Item(this, XTP_IDC_QUICKACCESS_LIST);
        int sel = CurSel(list);
        if (sel >= 0 && size_t(sel) < m_ids.size()) {
            m_ids.erase(m_ids.begin() + sel);
            FillQuickAccess();
            SetModified();
        }
        return TRUE;
    }
    case XTP_IDC_QUICKACCESS_RESET:
        // Without a ribbon or original controls to read, the edited list ends up empty.
        m_ids.clear();
        if (CXTPRibbonBar* ribbon = RibbonOf(m_pSheet->GetCommandBars()))
            if (CXTPControls* original = ribbon->GetQuickAccessControls()->GetOriginalControls())
                for (int i = 0; i < original->GetCount(); ++i)
                    m_ids.push_back(original->GetAt(i)->GetID());
        FillQuickAccess();
        SetModified();
        return TRUE;
    default:
        return CXTPPropertyPage::OnCommand(wParam, lParam);
    }
}

// Rebuilds the bar in the order of m_ids. For a bar of 10, 20, 30 and m_ids of 30, 10, 40, the
// objects 30 and 10 are detached, a button is made for 40, RemoveAll finds only 20, and the three
// are added in the listed order.
void CXTPRibbonCustomizeQuickAccessPage::OnOK()
{
    if (CXTPRibbonBar* ribbon = RibbonOf(m_pSheet->GetCommandBars())) {
        CXTPControls* qat = ribbon->GetQuickAccessControls();
        // Controls still listed keep their objects; new ones are buttons.
        std::vector<CXTPControl*> kept;
        for (int id : m_ids) {
            CXTPControl* c = qat->FindControl(id);
            // Detaching must come before RemoveAll, which would otherwise take the kept controls
            // too. One entry is pushed per id, so kept[i] and m_ids[i] belong together below.
            kept.push_back(c != nullptr ? qat->Detach(c) : XTPCreateControlOfType(xtpControlButton));
            if (c == nullptr)
                kept.back()->SetID(id);
        }
        qat->RemoveAll();
        for (size_t i = 0; i < kept.size(); ++i)
            qat->Add(kept[i], m_ids[i]);
        ribbon->OnRecalcLayout();
    }
    CXTPPropertyPage::OnOK();
}

// ---- sheet ----

CXTPCustomizeSheet::CXTPCustomizeSheet(CXTPCommandBars* pCommandBars, UINT nSelectedPage)
    : CPropertySheet(XTPLoadString(XTP_IDS_CUSTOMIZE).IsEmpty() ? u"Customize" : XTPLoadString(XTP_IDS_CUSTOMIZE).GetString(),
                     pCommandBars != nullptr ? pCommandBars->GetSite() : nullptr, nSelectedPage),
      m_pCommandBars(pCommandBars)
{
    // PSH_NOAPPLYNOW removes the Apply button, so pages that wait for OnOK write their edits when
    // the sheet is confirmed.
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    // The page's constructor calls GetCommandBars on this sheet, so m_pCommandBars must already be
    // set, as the initialiser list does. AddPage gets a plain pointer while the sheet keeps
    // ownership.
    m_pCommandsPage = std::make_unique<CXTPCustomizeCommandsPage>(this);
    AddPage(m_pCommandsPage.get());
}

CXTPCustomizeSheet::~CXTPCustomizeSheet() = default;

namespace qvtool {

// A 0 can mean no site window, no handler, or a handler that left the result at 0. Callers treat
// these alike, so a handler must set a nonzero result for its value to be used.
LRESULT NotifyValue(CXTPCommandBars* pCommandBars, UINT nID, UINT nCode, void* pValue)
{
    CWnd* site = pCommandBars != nullptr ? pCommandBars->GetSite() : nullptr;
    if (site == nullptr || site->m_hWnd == nullptr)
        return 0;
    LRESULT result = 0;
    // OnCmdMsg expects a notification's code in the low word, WM_NOTIFY in the high word and an
    // AFX_NOTIFY as extra data. The cast only carries the address: pValue points to an int or BYTE
    // here, so the handler must not read NMHDR fields from it.
    AFX_NOTIFY notify{&result, static_cast<NMHDR*>(pValue)};
    if (!site->OnCmdMsg(nID, int(MAKELONG(nCode, WM_NOTIFY)), &notify, nullptr))
        return 0;
    return result;
}

// Strips modifier prefixes until a pass finds none, then looks for the key whose formatted name
// equals the rest. Shift+Ctrl+F5 loses Shift+ in the first pass and Ctrl+ in the second, leaving
// F5, so modifier order does not matter. accel is cleared first, so it is all zero when FALSE is
// returned, and on success its cmd is still 0 for the caller to set.
BOOL ParseShortcut(const CString& textIn, ACCEL& accel)
{
    CString text = textIn;
    text.Trim();
    accel = ACCEL{};
    BYTE mods = 0;
    for (;;) {
        struct Mod {
            const char16_t* name;
            BYTE flag;
        } mods_[] = {{u"Ctrl+", FCONTROL}, {u"Shift+", FSHIFT}, {u"Alt+", FALT}};
        bool found = false;
        for (const Mod& m : mods_) {
            CString name(m.name);
            // The text must be longer than the prefix, so a lone Ctrl+ is not stripped to nothing
            // but goes on to the key search.
            if (text.GetLength() > name.GetLength() && text.Left(name.GetLength()).CompareNoCase(name.GetString()) == 0) {
                mods |= m.flag;
                text = text.Mid(name.GetLength());
                found = true;
            }
        }
        if (!found)
            break;
    }
    if (text.IsEmpty())
        return FALSE;
    // Whatever Format writes for a virtual key reads back.
    for (UINT vk = 1; vk < 256; ++vk) {
        // Trying the codes through Format keeps the parser in step with the names the manager
        // writes. The lowest code wins when names are equal, and names starting with 0x are not
        // accepted.
        ACCEL probe{BYTE(FVIRTKEY), WORD(vk), 0};
        if (CXTPShortcutManager::Format(probe).CompareNoCase(text.GetString()) == 0 && !text.IsEmpty() &&
            CXTPShortcutManager::Format(probe).Left(2) != u"0x") {
            accel.fVirt = BYTE(FVIRTKEY | mods);
            accel.key = WORD(vk);
            return TRUE;
        }
    }
    return FALSE;
}

} // namespace qvtool
