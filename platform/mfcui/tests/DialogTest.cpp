/*
 * Runs dialogs to their end without a user and checks what came of it. The answers are queued
 * first with HeadlessScriptSetForTesting, then DoModal uses them, and afterwards the dialog's
 * members, the headless log and the recorded message boxes tell what happened. Script, log and
 * message hook are shared by the whole program, so the fixture resets them around its tests. The
 * last two tests leave dialogs aside and send messages straight to single controls.
 */
#include "platform/mfcui/Dialog.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/TestInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT IDD_SETTINGS = 100;
// IDC_LEFT is the first button of its radio group, which is the id DDX_Radio works from.
constexpr int IDC_NAME = 10, IDC_COUNT = 11, IDC_BOLD = 12, IDC_LEFT = 13,
              IDC_SIZE = 16;

// The members are what the dialog opens with and what it hands back. m_align and m_size are
// zero-based positions: 2 is the third radio button, 1 is "Medium".
class CSettingsDlg : public CDialog {
public:
    CSettingsDlg() : CDialog(IDD_SETTINGS) {}

    CString m_name = u"Draft";
    int m_count = 3;
    int m_bold = 1;
    int m_align = 2;
    int m_size = 1;
    int m_initCalls = 0;

    BOOL OnInitDialog() override
    {
        ++m_initCalls;
        // The list must be filled before the base call, which loads the members into the controls.
        // With an empty list there would be no entry 1 for m_size to select.
        for (const char16_t* s : {u"Small", u"Medium", u"Large"})
            SendDlgItemText(IDC_SIZE, s);
        return CDialog::OnInitDialog();
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_NAME, m_name);
        DDX_Text(pDX, IDC_COUNT, m_count);
        // Checks the value that the DDX_Text above it has just exchanged, so the two must stay
        // together in this order.
        DDV_MinMaxInt(pDX, m_count, 1, 99);
        DDX_Check(pDX, IDC_BOLD, m_bold);
        DDX_Radio(pDX, IDC_LEFT, m_align);
        DDX_CBIndex(pDX, IDC_SIZE, m_size);
    }

private:
    // Appends s to a combo box's list; repeated calls add entries and do not replace a text.
    void SendDlgItemText(int id, const char16_t* s)
    {
        ::SendMessageW(::GetDlgItem(m_hWnd, id), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    }
};

// A global because the message box hook is a plain function and carries no object to record into.
std::vector<std::u16string> g_messages;

// Stands in for a message box: it keeps the text, with null stored as empty, and answers OK at
// once so that nothing waits for a user.
int recordMessage(LPCWSTR text, UINT, UINT)
{
    g_messages.emplace_back(text ? text : u"");
    return IDOK;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessScriptSetForTesting({});
        // Taking the log also empties it, so lines left by an earlier test are not counted in this
        // one.
        HeadlessLogTakeForTesting();
        g_messages.clear();
        qvmfc::SetMessageBoxHook(&recordMessage);
    }
    void TearDown() override
    {
        // Without this, later tests in the same program would still have their messages recorded
        // here.
        qvmfc::SetMessageBoxHook(nullptr);
        HeadlessScriptSetForTesting({});
    }
};

TEST_F(DialogTest, DefaultButtonKeepsInitialValuesThroughExchange)
{
    CSettingsDlg dlg;
    // With an empty script the dialog presses its own default button. The members go into the
    // controls and are read back by OK, so unchanged values show that both directions agree.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_initCalls, 1);
    EXPECT_EQ(std::u16string(dlg.m_name.GetString()), u"Draft");
    EXPECT_EQ(dlg.m_count, 3);
    EXPECT_EQ(dlg.m_bold, 1);
    EXPECT_EQ(dlg.m_align, 2);
    EXPECT_EQ(dlg.m_size, 1);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    std::vector<std::u16string> log = HeadlessLogTakeForTesting();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], u"Dialog \"Settings\" -> OK (default)");
}

TEST_F(DialogTest, TemplateDefaultButtonIsPressedWhenNotOk)
{
    CDialog dlg(u"CONFIRM");
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    std::vector<std::u16string> log = HeadlessLogTakeForTesting();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], u"Dialog \"Confirm\" -> Cancel (default)");
}

TEST_F(DialogTest, ScriptedValuesReachMembers)
{
    // Keyed by the template id once, by the caption once.
    for (const char16_t* key : {u"#100", u"Settings"}) {
        // "#100" is IDD_SETTINGS written in decimal. The count is given with spaces around it,
        // which the exchange must accept as 42.
        HeadlessScriptSetForTesting({{key,
                                      IDOK,
                                      {{IDC_NAME, u"Final"},
                                       {IDC_COUNT, u" 42 "},
                                       {IDC_BOLD, u"0"},
                                       {IDC_LEFT, u"1"},
                                       {IDC_SIZE, u"Large"}}}});
        CSettingsDlg dlg;
        // Prints just the key's first character, '#' or 'S', which is enough to tell the two
        // passes apart.
        EXPECT_EQ(dlg.DoModal(), IDOK) << std::string(key, key + 1);
        EXPECT_EQ(std::u16string(dlg.m_name.GetString()), u"Final");
        EXPECT_EQ(dlg.m_count, 42);
        EXPECT_EQ(dlg.m_bold, 0);
        // The script checked IDC_LEFT itself, the first button of the group, so the index is 0.
        // Likewise "Large" is the third entry added and gives 2 below.
        EXPECT_EQ(dlg.m_align, 0);
        EXPECT_EQ(dlg.m_size, 2);
        std::vector<std::u16string> log = HeadlessLogTakeForTesting();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0], u"Dialog \"Settings\" -> OK (scripted)");
    }
}

TEST_F(DialogTest, CancelLeavesMembersUnchanged)
{
    HeadlessScriptSetForTesting({{u"Settings", IDCANCEL, {{IDC_NAME, u"Changed"}, {IDC_COUNT, u"7"}}}});
    CSettingsDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Cancel ends the dialog without reading the controls back, so the scripted texts never reach
    // the members.
    EXPECT_EQ(std::u16string(dlg.m_name.GetString()), u"Draft");
    EXPECT_EQ(dlg.m_count, 3);
}

TEST_F(DialogTest, RejectedValuesKeepTheDialogOpenUntilAnswered)
{
    struct Case {
        const char16_t* count;
        const char16_t* message;
    };
    // 150 and 0 are integers on either side of the range and fail the range check. "12x" is no
    // number, and 99999999999 does not fit an int, so both are reported as not being an integer
    // before the range matters.
    const Case cases[] = {
        {u"150", u"Please enter an integer between 1 and 99."},
        {u"0", u"Please enter an integer between 1 and 99."},
        {u"12x", u"Please enter an integer."},
        {u"99999999999", u"Please enter an integer."},
    };
    for (const Case& c : cases) {
        // The first answer is rejected; the second (a valid value) ends the dialog.
        HeadlessScriptSetForTesting({{u"Settings", IDOK, {{IDC_COUNT, c.count}, {IDC_NAME, u"Bad"}}},
                                     {u"Settings", IDOK, {{IDC_COUNT, u"5"}}}});
        CSettingsDlg dlg;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_count, 5);
        // One message for two answers: the first was rejected, the second passed.
        ASSERT_EQ(g_messages.size(), 1u);
        EXPECT_EQ(g_messages[0], c.message);
        g_messages.clear();
        // Drops the first dialog's lines, so the log read further down belongs to dlg2 alone.
        HeadlessLogTakeForTesting();

        // With no further answer the dialog is cancelled.
        HeadlessScriptSetForTesting({{u"Settings", IDOK, {{IDC_COUNT, c.count}, {IDC_NAME, u"Bad"}}}});
        CSettingsDlg dlg2;
        EXPECT_EQ(dlg2.DoModal(), IDCANCEL);
        EXPECT_EQ(g_messages.size(), 1u);
        g_messages.clear();
        std::vector<std::u16string> log = HeadlessLogTakeForTesting();
        // Guards the back() call, which is undefined on an empty vector.
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), u"Dialog \"Settings\" -> Cancel (no answer)");
    }
}

TEST_F(DialogTest, MissingTemplateFails)
{
    CDialog dlg(999u);
    // -1 reports that the dialog could not be created, as distinct from the id of a button that
    // closed it.
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

// Counts the change notifications of two edits. The counters start at -1, which means not counting
// yet, so those sent while the base class first fills the controls are left out.
class CChangeCountDlg : public CSettingsDlg {
public:
    int m_nameChanges = -1;
    int m_countChanges = -1;
    BOOL OnInitDialog() override
    {
        CSettingsDlg::OnInitDialog();
        m_nameChanges = m_countChanges = 0;
        UpdateData(FALSE); // nothing changed: no notification
        // Only the count differs from what its edit shows (3 becomes 4), so the refill should
        // notify once for IDC_COUNT and not at all for IDC_NAME.
        m_count = 4;
        UpdateData(FALSE);
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (HIWORD(wParam) == EN_CHANGE && m_nameChanges >= 0) {
            if (LOWORD(wParam) == IDC_NAME)
                ++m_nameChanges;
            if (LOWORD(wParam) == IDC_COUNT)
                ++m_countChanges;
        }
        // Passing every command on is needed for OK to close the dialog.
        return CSettingsDlg::OnCommand(wParam, lParam);
    }
};

TEST_F(DialogTest, RefillingSendsChangeOnlyForChangedEdits)
{
    CChangeCountDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nameChanges, 0);
    EXPECT_EQ(dlg.m_countChanges, 1);
    EXPECT_EQ(dlg.m_count, 4);
}

// Tries the item helpers inside OnInitDialog, while the controls exist, and keeps the results in
// members because the window is gone once DoModal returns.
class CItemsDlg : public CDialog {
public:
    CItemsDlg() : CDialog(IDD_SETTINGS) {}
    CString m_seen;
    // Starts at 99, which is no check state, so BST_CHECKED can only come from the call under
    // test.
    UINT m_boldChecked = 99;
    bool m_itemFound = false;
    BOOL OnInitDialog() override
    {
        SetDlgItemText(IDC_NAME, u"typed");
        GetDlgItemText(IDC_NAME, m_seen);
        CheckDlgButton(IDC_BOLD, BST_CHECKED);
        m_boldChecked = IsDlgButtonChecked(IDC_BOLD);
        CWnd* item = GetDlgItem(IDC_COUNT);
        // The null test comes first so that item is not used when missing. Asking twice must give
        // the same CWnd, and an id with no control must give null.
        m_itemFound = item != nullptr && item->GetDlgCtrlID() == IDC_COUNT && GetDlgItem(IDC_COUNT) == item &&
                      GetDlgItem(12345) == nullptr;
        return TRUE;
    }
};

TEST_F(DialogTest, ItemHelpersReachControls)
{
    CItemsDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(std::u16string(dlg.m_seen.GetString()), u"typed");
    EXPECT_EQ(dlg.m_boldChecked, UINT(BST_CHECKED));
    EXPECT_TRUE(dlg.m_itemFound);
}

TEST_F(DialogTest, ModelessDialogLivesUntilDestroyed)
{
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_SETTINGS));
    // Kept aside so that the handle can still be asked about after DestroyWindow.
    HWND h = dlg.m_hWnd;
    EXPECT_TRUE(IsWindow(h));
    EXPECT_NE(::GetDlgItem(h, IDC_NAME), nullptr);
    EXPECT_TRUE(dlg.DestroyWindow());
    EXPECT_FALSE(IsWindow(h));
}

TEST(DialogControls, RadioGroupsAndScriptValues)
{
    // The control classes must be registered before CreateWindowExW can make windows of them by
    // name.
    ASSERT_TRUE(AfxRegisterControlClasses());
    HWND parent = CreateWindowExW(0, u"Static", u"", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    // For a child window the menu argument carries the control id, hence the cast.
    auto make = [&](DWORD style, int id, const char16_t* cls = u"Button") {
        return CreateWindowExW(0, cls, u"", WS_CHILD | style, 0, 0, 10, 10, parent,
                               reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
    };
    // WS_GROUP starts a new group, so a and b belong together and c stands alone. Clicking b must
    // therefore clear a and leave c checked.
    HWND a = make(BS_AUTORADIOBUTTON | WS_GROUP, 1);
    HWND b = make(BS_AUTORADIOBUTTON, 2);
    HWND c = make(BS_AUTORADIOBUTTON | WS_GROUP, 3); // another group
    HWND combo = make(0, 4, u"ComboBox");
    SendMessageW(a, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(c, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(b, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageW(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(c, BM_GETCHECK, 0, 0), BST_CHECKED);

    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"One"));
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Two"));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    // A text is matched against the entries without regard to case, so "two" selects entry 1. "0"
    // matches no entry's text and is taken as an index; "5" is past the two entries and "Three"
    // matches none, so both are refused.
    EXPECT_TRUE(AfxSetControlValueForTesting(combo, u"two"));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(AfxSetControlValueForTesting(combo, u"0"));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_FALSE(AfxSetControlValueForTesting(combo, u"5"));
    EXPECT_FALSE(AfxSetControlValueForTesting(combo, u"Three"));
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 7, 0), CB_ERR);
    EXPECT_FALSE(AfxSetControlValueForTesting(a, u"yes"));
    EXPECT_FALSE(AfxSetControlValueForTesting(nullptr, u"1"));
    // Destroys the child controls along with it.
    DestroyWindow(parent);
}

TEST(DialogControls, DoubleClicksAndStaticClicksAreReportedByStyle)
{
    ASSERT_TRUE(AfxRegisterControlClasses());
    // Records the control id and notification code of every WM_COMMAND before normal handling.
    struct Parent : CWnd {
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_COMMAND)
                seen.emplace_back(LOWORD(wParam), HIWORD(wParam));
            return CWnd::WindowProc(message, wParam, lParam);
        }
        std::vector<std::pair<int, int>> seen;
    } parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr));
    auto make = [&](DWORD style, int id, const char16_t* cls) {
        return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, parent.m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
    };
    // A radio button reports double clicks by itself, while a push button needs BS_NOTIFY and a
    // static SS_NOTIFY. A press alone reports nothing for buttons, whose click comes with the
    // release, but a notifying static reports it at once.
    const struct {
        DWORD style;
        const char16_t* cls;
        std::vector<std::pair<int, int>> down, dblclk; // what a press and a double click report
    } cases[] = {
        {BS_AUTORADIOBUTTON, u"Button", {}, {{1, BN_DOUBLECLICKED}}},
        {BS_PUSHBUTTON | BS_NOTIFY, u"Button", {}, {{1, BN_DOUBLECLICKED}}},
        {BS_PUSHBUTTON, u"Button", {}, {}},
        {SS_ICON | SS_NOTIFY, u"Static", {{1, STN_CLICKED}}, {{1, STN_DBLCLK}}},
        {SS_ICON, u"Static", {}, {}},
    };
    for (const auto& c : cases) {
        HWND h = make(c.style, 1, c.cls);
        parent.seen.clear();
        SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        EXPECT_EQ(parent.seen, c.down) << c.style;
        // No button-up is sent, so a pressed button could keep the mouse capture into the next
        // step.
        if (GetCapture() == h)
            ReleaseCapture();
        // Cleared after the release, so that only what the double click sends is compared.
        parent.seen.clear();
        SendMessageW(h, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2, 2));
        EXPECT_EQ(parent.seen, c.dblclk) << c.style;
        if (GetCapture() == h)
            ReleaseCapture();
        // Frees id 1 for the next case's control.
        DestroyWindow(h);
    }
    parent.DestroyWindow();
}

} // namespace
