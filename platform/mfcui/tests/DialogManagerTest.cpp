// The dialog manager headless: a dialog's size from its font's dialog units, the focus it starts
// with and gets back, and its keys as the keyboard sends them through the thread's queue.
#include "platform/mfcui/Dialog.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/PropertySheet.h"
#include "platform/mfcui/internal/DialogManager.h"
#include "platform/mfcui/internal/DialogTemplate.h"
#include "platform/user/TestInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT IDD_KEYS = 460, IDD_PLAIN = 461, IDD_INNER = 462, IDD_TEXT = 463, IDD_LAYOUT = 464, IDD_MARGINS = 465;
constexpr int IDC_TITLE = 431, IDC_NOTES = 432, IDC_BOLD = 433, IDC_PORTRAIT = 441, IDC_LANDSCAPE = 442,
              IDC_MARGIN = 451;
constexpr int IDC_GROUP = 410, IDC_FIRST = 411, IDC_SECOND = 412, IDC_THIRD = 413, IDC_WRAP = 414, IDC_NAME = 415,
              IDC_APPLY = 416, IDC_INNER = 421, IDC_INNER_TWO = 422;

// A dialog that records the buttons clicked and stays open.
class KeysDialog : public CDialog {
public:
    KeysDialog() : CDialog(IDD_KEYS) {}
    std::vector<int> clicked;
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        if (HIWORD(wParam) == BN_CLICKED)
            clicked.push_back(LOWORD(wParam));
        return TRUE;
    }
};

class DialogManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestInputResetForTesting();
        ASSERT_TRUE(m_dlg.Create(IDD_KEYS));
        m_dlg.ShowWindow(SW_SHOW);
        TestPumpMessages();
    }
    void TearDown() override
    {
        if (m_dlg.m_hWnd)
            m_dlg.DestroyWindow();
        TestInputResetForTesting();
    }
    HWND item(int id) const { return ::GetDlgItem(m_dlg.m_hWnd, id); }
    // A key pressed as the keyboard would, with its modifiers, and the queue run through the
    // dialog's keys as a message loop does.
    void press(UINT vk, UINT modifier = 0)
    {
        if (modifier)
            TestInputKey(modifier, TRUE);
        TestInputKeyPress(vk);
        if (modifier)
            TestInputKey(modifier, FALSE);
        MSG m;
        while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (!m_dlg.PreTranslateMessage(&m)) {
                ::TranslateMessage(&m);
                ::DispatchMessageW(&m);
            }
        }
    }
    int focusId() const { return ::GetFocus() ? ::GetDlgCtrlID(::GetFocus()) : 0; }
    DWORD buttonType(int id) const { return DWORD(::GetWindowLongW(item(id), GWL_STYLE)) & BS_TYPEMASK; }
    // The push button drawn as default.
    int shownDefault() const
    {
        for (int id : {IDC_APPLY, IDOK, IDCANCEL})
            if (buttonType(id) == BS_DEFPUSHBUTTON)
                return id;
        return 0;
    }
    KeysDialog m_dlg;
};

TEST(DialogLayout, TheClientAreaIsTheTemplatesSizeInItsFontsDialogUnits)
{
    struct Case {
        UINT id;
        RECT size;  // the template's, in dialog units
        RECT ok;    // the OK button's, in dialog units: x, y, width, height
        bool font;  // a font of its own
    };
    const Case cases[] = {
        {IDD_KEYS, {0, 0, 200, 120}, {90, 100, 50, 14}, true},
        {IDD_PLAIN, {0, 0, 100, 40}, {10, 20, 40, 14}, false},
    };
    for (const Case& c : cases) {
        CDialog dlg;
        ASSERT_TRUE(dlg.Create(c.id));
        HFONT font = reinterpret_cast<HFONT>(dlg.SendMessage(WM_GETFONT));
        EXPECT_EQ(font != nullptr, c.font) << c.id;
        HWND ok = ::GetDlgItem(dlg.m_hWnd, IDOK);
        EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(ok, WM_GETFONT, 0, 0)), font) << "the controls take it";
        const SIZE base = qvmfc::DialogBaseUnits(font);
        EXPECT_TRUE(base.cx >= 5 && base.cx <= 9 && base.cy >= 11 && base.cy <= 18) << base.cx << "x" << base.cy;
        RECT client;
        dlg.GetClientRect(&client);
        const RECT want = qvmfc::DialogUnitsToPixels(c.size, base);
        EXPECT_EQ(client.right, want.right) << c.id;
        EXPECT_EQ(client.bottom, want.bottom) << c.id;
        RECT frame{0, 0, client.right, client.bottom}, window;
        ::AdjustWindowRectEx(&frame, dlg.GetStyle(), FALSE, dlg.GetExStyle());
        dlg.GetWindowRect(&window);
        EXPECT_EQ(window.right - window.left, frame.right - frame.left) << "the frame goes around the client area";
        EXPECT_EQ(window.bottom - window.top, frame.bottom - frame.top);
        // MapDialogRect places the control where the template says.
        RECT at{c.ok.left, c.ok.top, c.ok.right, c.ok.bottom};
        dlg.MapDialogRect(&at);
        RECT okRect;
        ::GetWindowRect(ok, &okRect);
        ::MapWindowPoints(nullptr, dlg.m_hWnd, reinterpret_cast<POINT*>(&okRect), 2);
        EXPECT_EQ(okRect.left, at.left);
        EXPECT_EQ(okRect.top, at.top);
        EXPECT_EQ(okRect.right - okRect.left, at.right) << "the width converts on its own";
        EXPECT_EQ(okRect.bottom - okRect.top, at.bottom);
        EXPECT_LE(okRect.bottom, client.bottom) << "OK lies inside the client area";
        dlg.DestroyWindow();
    }
}

TEST_F(DialogManagerTest, KeysMoveTheFocusPressButtonsAndTheDefaultFollows)
{
    EXPECT_EQ(focusId(), IDC_FIRST) << "the first tab stop takes the focus";
    EXPECT_EQ(shownDefault(), IDOK);
    struct Step {
        UINT vk, modifier;
        int focus;
        std::vector<int> clicked;
        int shownDefault;
    };
    const Step steps[] = {
        {VK_TAB, 0, IDC_WRAP, {}, IDOK},
        {VK_TAB, 0, IDC_NAME, {}, IDOK}, // the label is no stop
        {VK_TAB, 0, IDC_APPLY, {}, IDC_APPLY}, // a focused push button is drawn as default
        {VK_TAB, 0, IDOK, {}, IDOK},
        {VK_TAB, 0, IDCANCEL, {}, IDCANCEL},
        {VK_TAB, 0, IDC_FIRST, {}, IDOK}, // round to the first; the default comes back
        {VK_TAB, VK_SHIFT, IDCANCEL, {}, IDCANCEL},
        {'S', VK_MENU, IDC_SECOND, {IDC_SECOND}, IDOK},
        {VK_DOWN, 0, IDC_THIRD, {IDC_THIRD}, IDOK}, // an automatic radio button reached is checked
        {VK_DOWN, 0, IDC_FIRST, {IDC_FIRST}, IDOK}, // round within the group, past its box
        {VK_UP, 0, IDC_THIRD, {IDC_THIRD}, IDOK},
        {'F', 0, IDC_FIRST, {IDC_FIRST}, IDOK},     // the letter alone: a radio button takes no characters
        {'N', VK_MENU, IDC_NAME, {}, IDOK},         // a label hands over to the control after it
        {'W', 0, IDC_NAME, {}, IDOK},               // typed into the edit
        {'W', VK_MENU, IDC_WRAP, {IDC_WRAP}, IDOK},
        {VK_RETURN, 0, IDC_WRAP, {IDOK}, IDOK},
        {'A', VK_MENU, IDC_APPLY, {IDC_APPLY}, IDC_APPLY},
        {VK_RETURN, 0, IDC_APPLY, {IDC_APPLY}, IDC_APPLY}, // the focused push button
        {VK_ESCAPE, 0, IDC_APPLY, {IDCANCEL}, IDC_APPLY},
    };
    for (const Step& s : steps) {
        m_dlg.clicked.clear();
        press(s.vk, s.modifier);
        const std::string what = std::to_string(s.vk) + "+" + std::to_string(s.modifier);
        EXPECT_EQ(focusId(), s.focus) << what;
        EXPECT_EQ(m_dlg.clicked, s.clicked) << what;
        EXPECT_EQ(shownDefault(), s.shownDefault) << what;
    }
    EXPECT_EQ(m_dlg.IsDlgButtonChecked(IDC_WRAP), BST_CHECKED);
    EXPECT_EQ(m_dlg.IsDlgButtonChecked(IDC_FIRST), BST_CHECKED);
    EXPECT_EQ(m_dlg.IsDlgButtonChecked(IDC_THIRD), BST_UNCHECKED) << "the group's others clear";
}

TEST_F(DialogManagerTest, TabReachesARadioGroupAtItsCheckedButton)
{
    m_dlg.CheckDlgButton(IDC_SECOND, BST_CHECKED);
    ::SetFocus(item(IDCANCEL));
    press(VK_TAB);
    EXPECT_EQ(focusId(), IDC_SECOND);
    press(VK_TAB, VK_SHIFT);
    EXPECT_EQ(focusId(), IDCANCEL);
}

TEST_F(DialogManagerTest, TheDefaultIdMovesWithSetDefIdAndEnterPressesIt)
{
    EXPECT_EQ(m_dlg.SendMessage(DM_GETDEFID), MAKELRESULT(IDOK, DC_HASDEFID));
    ::SetFocus(item(IDC_NAME));
    m_dlg.SendMessage(DM_SETDEFID, IDCANCEL);
    EXPECT_EQ(m_dlg.SendMessage(DM_GETDEFID), MAKELRESULT(IDCANCEL, DC_HASDEFID));
    EXPECT_EQ(shownDefault(), IDCANCEL);
    press(VK_RETURN);
    EXPECT_EQ(m_dlg.clicked, std::vector<int>{IDCANCEL});
}

TEST_F(DialogManagerTest, AChildDialogsControlsTakeTheirPlaceInTheTabOrder)
{
    CDialog inner;
    ASSERT_TRUE(inner.Create(IDD_INNER, &m_dlg));
    inner.ShowWindow(SW_SHOW);
    EXPECT_EQ(qvmfc::DialogOfControl(::GetDlgItem(inner.m_hWnd, IDC_INNER)), m_dlg.m_hWnd);
    ::SetFocus(item(IDCANCEL));
    const int order[] = {IDC_INNER, IDC_INNER_TWO, IDC_FIRST};
    for (int want : order) {
        press(VK_TAB);
        EXPECT_EQ(focusId(), want);
    }
    press('I', VK_MENU);
    EXPECT_EQ(inner.IsDlgButtonChecked(IDC_INNER), BST_CHECKED) << "its mnemonics are the dialog's";
    inner.DestroyWindow();
}

TEST_F(DialogManagerTest, TheFocusComesBackWhenTheDialogIsActivatedAgain)
{
    ::SetFocus(item(IDC_NAME));
    m_dlg.SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
    ::SetFocus(nullptr);
    m_dlg.SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(focusId(), IDC_NAME);
    // A dialog given the focus itself hands it to that control too.
    ::SetFocus(m_dlg.m_hWnd);
    EXPECT_EQ(focusId(), IDC_NAME);
    // The group box and the label take no part in the keys.
    EXPECT_EQ(::SendMessageW(item(IDC_GROUP), WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

TEST_F(DialogManagerTest, SpaceAndMnemonicsWorkTheButtonsTheFocusedOneFirst)
{
    struct Step {
        UINT vk, modifier;
        int focus;
        std::vector<int> clicked;
        UINT wrap; // the check box's state after the key
    };
    const Step steps[] = {
        {'W', VK_MENU, IDC_WRAP, {IDC_WRAP}, BST_CHECKED}, // a check box's mnemonic toggles it
        {VK_SPACE, 0, IDC_WRAP, {IDC_WRAP}, BST_UNCHECKED}, // Space toggles the focused one
        {VK_SPACE, 0, IDC_WRAP, {IDC_WRAP}, BST_CHECKED},
        {'A', VK_MENU, IDC_APPLY, {IDC_APPLY}, BST_CHECKED},
        {VK_SPACE, 0, IDC_APPLY, {IDC_APPLY}, BST_CHECKED}, // and clicks the focused push button
        {'Q', VK_MENU, IDC_APPLY, {}, BST_CHECKED},         // a letter no control has does nothing
        {VK_RIGHT, 0, IDOK, {}, BST_CHECKED},               // arrows move among the buttons, no click
    };
    for (const Step& s : steps) {
        m_dlg.clicked.clear();
        press(s.vk, s.modifier);
        const std::string what = std::to_string(s.vk) + "+" + std::to_string(s.modifier);
        EXPECT_EQ(focusId(), s.focus) << what;
        EXPECT_EQ(m_dlg.clicked, s.clicked) << what;
        EXPECT_EQ(m_dlg.IsDlgButtonChecked(IDC_WRAP), s.wrap) << what;
    }
}

// A property sheet's keys: the tabs are a tab stop before the page, the arrow keys and a tab's
// mnemonic change pages there, Ctrl+Tab and Ctrl+Page Down anywhere; the page's controls keep
// their own mnemonics, and a multi-line edit keeps Enter.
TEST(DialogManagerSheet, TheTabsAndThePagesAreWorkedFromTheKeyboard)
{
    TestInputResetForTesting();
    struct Sheet : CPropertySheet {
        Sheet() : CPropertySheet(u"Keys") {}
        std::vector<int> clicked;
        BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
        {
            if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
                clicked.push_back(LOWORD(wParam));
                return TRUE;
            }
            return CPropertySheet::OnCommand(wParam, lParam);
        }
    } sheet;
    CPropertyPage text(IDD_TEXT), layout(IDD_LAYOUT), margins(IDD_MARGINS);
    sheet.AddPage(&text);
    sheet.AddPage(&layout);
    sheet.AddPage(&margins);
    ASSERT_TRUE(sheet.Create());
    sheet.ShowWindow(SW_SHOW);
    TestPumpMessages();
    auto press = [&](UINT vk, const std::vector<UINT>& modifiers = {}) {
        for (UINT m : modifiers)
            TestInputKey(m, TRUE);
        TestInputKeyPress(vk);
        for (UINT m : modifiers)
            TestInputKey(m, FALSE);
        MSG m;
        while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
            if (!sheet.PreTranslateMessage(&m)) {
                ::TranslateMessage(&m);
                ::DispatchMessageW(&m);
            }
    };
    auto focusClass = [] {
        WCHAR cls[40] = {};
        ::GetClassNameW(::GetFocus(), cls, 40);
        return std::u16string(cls);
    };
    auto focusId = [] { return ::GetFocus() ? ::GetDlgCtrlID(::GetFocus()) : 0; };
    EXPECT_EQ(focusId(), IDC_TITLE) << "the sheet opens on the page, not on its tabs";

    press(VK_TAB, {VK_SHIFT});
    EXPECT_EQ(focusClass(), std::u16string(qvmfc::kSheetTabsClass)) << "Shift+Tab from the page reaches the tabs";
    EXPECT_EQ(::SendMessageW(::GetFocus(), WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
    struct Step {
        UINT vk;
        std::vector<UINT> modifiers;
        int page;
    };
    const Step onTabs[] = {
        {VK_RIGHT, {}, 1}, {VK_RIGHT, {}, 2}, {VK_RIGHT, {}, 2}, // no wrap at the end, as a tab control
        {VK_LEFT, {}, 1},  {VK_HOME, {}, 0},  {VK_END, {}, 2},
        {'L', {}, 1},                                           // the letter alone where the tabs have the focus
        {'M', {VK_MENU}, 2},
    };
    for (const Step& s : onTabs) {
        press(s.vk, s.modifiers);
        EXPECT_EQ(sheet.GetActiveIndex(), s.page) << s.vk;
        EXPECT_EQ(focusClass(), std::u16string(qvmfc::kSheetTabsClass)) << "the tabs keep the focus " << s.vk;
    }
    press(VK_TAB);
    EXPECT_EQ(focusId(), IDC_MARGIN) << "Tab from the tabs goes into the page";

    // From the page: the tab's mnemonic shows its page, and the focus moves into it.
    press('L', {VK_MENU});
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(focusId(), IDC_PORTRAIT);
    press('C', {VK_MENU});
    EXPECT_EQ(layout.IsDlgButtonChecked(IDC_LANDSCAPE), BST_CHECKED) << "the page's own mnemonic";
    EXPECT_EQ(focusId(), IDC_LANDSCAPE);
    const Step anywhere[] = {
        {VK_TAB, {VK_CONTROL}, 2},         {VK_TAB, {VK_CONTROL}, 0}, {VK_TAB, {VK_CONTROL, VK_SHIFT}, 2},
        {VK_NEXT, {VK_CONTROL}, 0},        {VK_PRIOR, {VK_CONTROL}, 2}, {VK_PRIOR, {VK_CONTROL}, 1},
    };
    for (const Step& s : anywhere) {
        press(s.vk, s.modifiers);
        EXPECT_EQ(sheet.GetActiveIndex(), s.page) << s.vk;
        EXPECT_TRUE(::IsWindowVisible(::GetFocus())) << "the focus never stays on a hidden page";
    }

    press(VK_PRIOR, {VK_CONTROL});
    ASSERT_EQ(sheet.GetActiveIndex(), 0);
    ::SetFocus(::GetDlgItem(text.m_hWnd, IDC_NOTES));
    press(VK_RETURN);
    EXPECT_TRUE(sheet.clicked.empty()) << "a multi-line edit that wants Enter keeps it";
    press('B', {VK_MENU});
    EXPECT_EQ(text.IsDlgButtonChecked(IDC_BOLD), BST_CHECKED);
    press(VK_RIGHT);
    EXPECT_EQ(focusId(), IDC_BOLD) << "a check box alone in its group keeps the focus";
    press(VK_TAB);
    EXPECT_EQ(focusId(), IDOK);
    press(VK_RIGHT);
    EXPECT_EQ(focusId(), IDCANCEL) << "the arrows move among the buttons, not into the tabs";
    press(VK_RIGHT);
    EXPECT_EQ(focusId(), IDOK) << "round within the buttons (Apply is disabled)";
    press(VK_TAB, {VK_SHIFT});
    EXPECT_EQ(focusId(), IDC_BOLD);
    ::SetFocus(::GetDlgItem(text.m_hWnd, IDC_TITLE));
    press(VK_RETURN);
    EXPECT_EQ(sheet.clicked, std::vector<int>{IDOK}) << "Enter elsewhere presses the default button";
    press(VK_ESCAPE);
    EXPECT_EQ(sheet.clicked, (std::vector<int>{IDOK, IDCANCEL}));
    sheet.DestroyWindow();
    TestInputResetForTesting();
}

TEST(DialogModal, TheTopLevelOwnerIsDisabledWhileTheDialogRunsAndEnabledAfter)
{
    // A dialog whose parent is a child window (a view) is owned by that window's frame.
    struct Probe : CDialog {
        Probe(CWnd* parent) : CDialog(IDD_PLAIN, parent) {}
        void OnOK() override
        {
            frameEnabled = ::IsWindowEnabled(::GetWindow(m_hWnd, GW_OWNER)) != FALSE;
            owner = ::GetWindow(m_hWnd, GW_OWNER);
            CDialog::OnOK();
        }
        bool frameEnabled = true;
        HWND owner = nullptr;
    };
    CWnd frame, view;
    ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), u"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                               nullptr, nullptr));
    ASSERT_TRUE(view.CreateEx(0, AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, frame.m_hWnd,
                              nullptr));
    HeadlessScriptSetForTesting({{u"#461", IDOK, {}}});
    Probe dlg(&view);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.owner, frame.m_hWnd);
    EXPECT_FALSE(dlg.frameEnabled) << "the frame takes no input while the dialog is open";
    EXPECT_TRUE(frame.IsWindowEnabled());
    EXPECT_TRUE(view.IsWindowEnabled());
    HeadlessScriptSetForTesting({});
    view.DestroyWindow();
    frame.DestroyWindow();
}

} // namespace
