// The customise sheet of the command bars and its pages: commands (by category), tool bars
// (shown or hidden, new, reset), keyboard (shortcuts of commands: assign, remove, reset), options
// (theme, user-interface style and skin, which the frame owns and answers through
// XTP_FN_GETVALUE / XTP_FN_SETVALUE) and the ribbon's quick-access tool bar. Categories come
// from menus: each named popup of the menu is a category of its commands.
#pragma once

#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/PropertySheet.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/keys/ShortcutManager.h"

#include <memory>
#include <vector>

// Templates and controls (in the toolkit's resource script).
#define XTP_IDD_PAGE_COMMANDS 32110
#define XTP_IDC_COMMANDS_CATEGORIES 32111
#define XTP_IDC_COMMANDS_LIST 32112
#define XTP_IDC_COMMANDS_DESCRIPTION 32113
#define XTP_IDD_PAGE_TOOLBARS 32120
#define XTP_IDC_TOOLBARS_LIST 32121
#define XTP_IDC_TOOLBARS_VISIBLE 32122
#define XTP_IDC_TOOLBARS_NEW 32123
#define XTP_IDC_TOOLBARS_NAME 32124
#define XTP_IDC_TOOLBARS_RESET 32125
#define XTP_IDD_PAGE_KEYBOARD 32130
#define XTP_IDC_KEYBOARD_CATEGORY 32131
#define XTP_IDC_KEYBOARD_COMMANDS 32132
#define XTP_IDC_KEYBOARD_CURRENTKEYS 32133
#define XTP_IDC_KEYBOARD_NEWKEY 32134
#define XTP_IDC_KEYBOARD_ASSIGN 32135
#define XTP_IDC_KEYBOARD_REMOVE 32136
#define XTP_IDC_KEYBOARD_RESETALL 32137
#define XTP_IDD_PAGE_OPTIONS 32140
#define XTP_IDD_PAGE_QUICKACCESS 32150
#define XTP_IDC_QUICKACCESS_CATEGORY 32151
#define XTP_IDC_QUICKACCESS_COMMANDS 32152
#define XTP_IDC_QUICKACCESS_LIST 32153
#define XTP_IDC_QUICKACCESS_ADD 32154
#define XTP_IDC_QUICKACCESS_REMOVE 32155
#define XTP_IDC_QUICKACCESS_RESET 32156
#define XTP_IDS_CUSTOMIZE 32160

// A named set of controls offered by the customise pages.
struct XTP_COMMANDBARS_CATEGORYINFO {
    XTP_COMMANDBARS_CATEGORYINFO(LPCTSTR lpszCategory, CXTPCommandBars* pCommandBars);
    ~XTP_COMMANDBARS_CATEGORYINFO();
    XTP_COMMANDBARS_CATEGORYINFO(const XTP_COMMANDBARS_CATEGORYINFO&) = delete;
    XTP_COMMANDBARS_CATEGORYINFO& operator=(const XTP_COMMANDBARS_CATEGORYINFO&) = delete;
    CString strCategory;
    std::unique_ptr<CXTPControls> pControls;
};

// A property page of the toolkit: its template from the toolkit's resources.
class CXTPPropertyPage : public CPropertyPage {
    DECLARE_DYNAMIC(CXTPPropertyPage)
public:
    CXTPPropertyPage();
    explicit CXTPPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    ~CXTPPropertyPage() override;
};

class CXTPCustomizeSheet;

// The categories shared by the pages of one sheet.
class CXTPCustomizeCategories {
public:
    explicit CXTPCustomizeCategories(CXTPCommandBars* pCommandBars) : m_pCommandBars(pCommandBars) {}
    // Every named popup of the menu resource becomes a category; FALSE when the menu is missing.
    BOOL AddCategories(UINT nIDResource);
    // The menu's items (recursively) as one category; the caller keeps the menu.
    XTP_COMMANDBARS_CATEGORYINFO* AddCategory(LPCTSTR lpszCategory, CMenu* pMenu);
    // Takes ownership of a category made with new.
    XTP_COMMANDBARS_CATEGORYINFO* AddCategory(XTP_COMMANDBARS_CATEGORYINFO* pInfo);
    XTP_COMMANDBARS_CATEGORYINFO* FindCategory(LPCTSTR lpszCategory) const;
    int GetCount() const { return int(m_categories.size()); }
    XTP_COMMANDBARS_CATEGORYINFO* GetAt(int nIndex) const;

private:
    CXTPCommandBars* m_pCommandBars;
    std::vector<std::unique_ptr<XTP_COMMANDBARS_CATEGORYINFO>> m_categories;
};

class CXTPCustomizeCommandsPage : public CXTPPropertyPage {
    DECLARE_DYNAMIC(CXTPCustomizeCommandsPage)
public:
    explicit CXTPCustomizeCommandsPage(CXTPCustomizeSheet* pSheet);
    BOOL AddCategories(UINT nIDResource);
    XTP_COMMANDBARS_CATEGORYINFO* AddCategory(LPCTSTR lpszCategory, CMenu* pMenu);
    CXTPCustomizeCategories* GetCategories() { return &m_categories; }
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void FillCommands();
    CXTPCustomizeCategories m_categories;
};

class CXTPCustomizeToolbarsPage : public CXTPPropertyPage {
    DECLARE_DYNAMIC(CXTPCustomizeToolbarsPage)
public:
    explicit CXTPCustomizeToolbarsPage(CXTPCustomizeSheet* pSheet);
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void FillToolbars();
    CXTPToolBar* SelectedToolBar() const;
    CXTPCustomizeSheet* m_pSheet;
};

class CXTPCustomizeKeyboardPage : public CXTPPropertyPage {
    DECLARE_DYNAMIC(CXTPCustomizeKeyboardPage)
public:
    explicit CXTPCustomizeKeyboardPage(CXTPCustomizeSheet* pSheet);
    BOOL AddCategories(UINT nIDResource);
    XTP_COMMANDBARS_CATEGORYINFO* AddCategory(LPCTSTR lpszCategory, CMenu* pMenu);
    CXTPCustomizeCategories* GetCategories() { return &m_categories; }
    // The shortcuts as the page holds them now (applied to the manager on OK).
    const std::vector<ACCEL>& GetAccels() const { return m_accels; }
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    UINT SelectedCommand() const;
    void FillCommands();
    void FillKeys();
    CXTPCustomizeSheet* m_pSheet;
    CXTPCustomizeCategories m_categories;
    std::vector<ACCEL> m_accels;
    CXTPShortcutManager::CKeyAssign m_keyAssign;
};

class CXTPCustomizeOptionsPage : public CXTPPropertyPage {
    DECLARE_DYNAMIC(CXTPCustomizeOptionsPage)
public:
    explicit CXTPCustomizeOptionsPage(CXTPCustomizeSheet* pSheet);
    BOOL OnInitDialog() override;
    void OnOK() override;
    // Whether OK changed an option that takes effect only when the program starts again (the
    // user-interface style, when the frame took it).
    BOOL IsOptionChanged() const { return m_bChanged; }
    // Whether OK chose another user-interface style, taken by the frame or not.
    BOOL IsStyleChanged() const { return m_bStyleChanged; }

private:
    BOOL m_bStyleChanged = FALSE;
    CXTPCustomizeSheet* m_pSheet;
    BOOL m_bChanged = FALSE;
    int m_nTheme = -1;
    int m_nStyle = -1;
    int m_nSkin = -1;
};

class CXTPRibbonCustomizeQuickAccessPage : public CXTPPropertyPage {
    DECLARE_DYNAMIC(CXTPRibbonCustomizeQuickAccessPage)
public:
    explicit CXTPRibbonCustomizeQuickAccessPage(CXTPCustomizeSheet* pSheet);
    BOOL AddCategories(UINT nIDResource);
    XTP_COMMANDBARS_CATEGORYINFO* AddCategory(LPCTSTR lpszCategory, CMenu* pMenu);
    CXTPCustomizeCategories* GetCategories() { return &m_categories; }
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    void FillCommands();
    void FillQuickAccess();
    CXTPCustomizeSheet* m_pSheet;
    CXTPCustomizeCategories m_categories;
    std::vector<int> m_ids; // the quick-access tool bar as edited
};

class CXTPCustomizeSheet : public CPropertySheet {
    DECLARE_DYNAMIC(CXTPCustomizeSheet)
public:
    // A sheet with the commands page; the caller adds the other pages it wants.
    explicit CXTPCustomizeSheet(CXTPCommandBars* pCommandBars, UINT nSelectedPage = 0);
    ~CXTPCustomizeSheet() override;
    CXTPCommandBars* GetCommandBars() const { return m_pCommandBars; }
    CXTPCustomizeCommandsPage* GetCommandsPage() const { return m_pCommandsPage.get(); }

private:
    CXTPCommandBars* m_pCommandBars;
    std::unique_ptr<CXTPCustomizeCommandsPage> m_pCommandsPage;
};

namespace qvtool {
// The route of a value the customise options exchange with the frame: the site's command
// route with the code (XTP_FN_SETVALUE or XTP_FN_GETVALUE) and the value's address in place of
// the notification header. The handler's result (0 when nobody answered).
LRESULT NotifyValue(CXTPCommandBars* pCommandBars, UINT nID, UINT nCode, void* pValue);
// "Ctrl+Shift+F5" back to an accelerator; FALSE for a text that names no key.
BOOL ParseShortcut(const CString& text, ACCEL& accel);
} // namespace qvtool
