// The "RichEdit20W" window: typing, keys, the mouse, the input method and its notifications,
// driven through the message queue as a user would.
#include "platform/richedit/public/RichOle.h"
#include "platform/richedit/tests/TestHost.h"
#include "platform/user/Imm.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"

#include <gtest/gtest.h>

namespace {

// What the parent window was told, in order of arrival. ParentProc is a plain callback with no
// fixture pointer, so the records live at namespace level and SetUp empties both lists for each
// test.
std::vector<UINT> g_commands;
std::vector<UINT> g_notifications;
// Holds the rectangle of the latest EN_REQUESTRESIZE. SetUp does not reset it, so read it only
// after the test has counted such a notification.
RECT g_requested{};

LRESULT CALLBACK ParentProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    // A control's WM_COMMAND carries its window handle in lp, while menus and accelerators pass 0.
    // The high word of wp is the notification code.
    if (msg == WM_COMMAND && lp)
        g_commands.push_back(HIWORD(wp));
    if (msg == WM_NOTIFY && lp) {
        const NMHDR* n = reinterpret_cast<const NMHDR*>(lp);
        g_notifications.push_back(n->code);
        // NMHDR is the first member of REQRESIZE, so the same pointer serves for both once the
        // code is known. The rectangle is copied because the sender's structure need not outlive
        // the message.
        if (n->code == EN_REQUESTRESIZE)
            g_requested = reinterpret_cast<const REQRESIZE*>(lp)->rc;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

class EditWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The static initialiser registers the class once per process. Registering the same name
        // again for the next test would fail and return 0.
        static ATOM parentClass = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = ParentProc;
            wc.lpszClassName = u"QvRichEditTestParent";
            return RegisterClassW(&wc);
        }();
        ASSERT_NE(parentClass, 0);
        // Cleared before Make gives the control the focus, so the EN_SETFOCUS of that first focus
        // is still on record when a test body starts.
        g_commands.clear();
        g_notifications.clear();
        parent = CreateWindowExW(0, u"QvRichEditTestParent", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        Make(WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL);
    }
    void TearDown() override
    {
        // Destroying the parent destroys the child edit too. The pump then drains what is still
        // queued before the simulated input state is reset for the next test.
        DestroyWindow(parent);
        TestPumpMessages();
        TestInputResetForTesting();
    }
    // Replaces the control under test with one of the given style and gives it the focus, which
    // the simulated keys need. SetUp calls it first, with edit still null. A failing ASSERT in
    // here only returns from Make; the calling test goes on.
    void Make(DWORD style)
    {
        if (edit)
            DestroyWindow(edit);
        edit = CreateWindowExW(0, RICHEDIT_CLASSW, u"", style, 10, 10, 200, 120, parent, HMENU(100), nullptr,
                               nullptr);
        ASSERT_NE(edit, nullptr);
        SetFocus(edit);
        TestPumpMessages();
    }
    // Reads at most 511 units plus the terminator, so longer text is cut. A paragraph break comes
    // back as \r\n here, though it counts as one position in Sel().
    std::u16string Text()
    {
        WCHAR buf[512];
        GetWindowTextW(edit, buf, 512);
        return buf;
    }
    CHARRANGE Sel()
    {
        CHARRANGE r{};
        SendMessageW(edit, EM_EXGETSEL, 0, LPARAM(&r));
        return r;
    }
    // Presses one key, with a modifier held around it unless that is 0. The modifier is released
    // again before the pump, so none stays down for the next call.
    void Press(UINT vk, UINT modifier = 0)
    {
        if (modifier)
            TestInputKey(modifier, TRUE);
        TestInputKeyPress(vk);
        if (modifier)
            TestInputKey(modifier, FALSE);
        TestPumpMessages();
    }
    void Type(std::u16string_view text)
    {
        TestInputText(text);
        TestPumpMessages();
    }

    HWND parent = nullptr;
    HWND edit = nullptr;
};

TEST_F(EditWindow, TypingBackspaceShiftArrowsAndUndo)
{
    Type(u"hello world");
    EXPECT_EQ(Text(), u"hello world");
    Press(VK_BACK);
    EXPECT_EQ(Text(), u"hello worl");
    // Shift is held over all three arrows: the anchor stays at 10 and the moving end goes to 7,
    // which selects "orl".
    TestInputKey(VK_SHIFT, TRUE);
    for (int i = 0; i < 3; ++i)
        TestInputKeyPress(VK_LEFT);
    TestInputKey(VK_SHIFT, FALSE);
    TestPumpMessages();
    EXPECT_EQ(Sel().cpMin, 7);
    EXPECT_EQ(Sel().cpMax, 10);
    Type(u"X");
    EXPECT_EQ(Text(), u"hello wX");
    // Undo brings back the replaced "orl" and also the selection 7 to 10. The next undo reverts
    // the backspace, and the third the whole typed run.
    Press('Z', VK_CONTROL);
    EXPECT_EQ(Text(), u"hello worl");
    EXPECT_EQ(Sel().cpMin, 7);
    EXPECT_EQ(Sel().cpMax, 10);
    Press('Z', VK_CONTROL);
    EXPECT_EQ(Text(), u"hello world");
    Press('Z', VK_CONTROL);
    EXPECT_EQ(Text(), u"") << "typing is one step";
    Press('Y', VK_CONTROL);
    EXPECT_EQ(Text(), u"hello world");
    // Enter makes a paragraph; Ctrl+Home and Shift+End select the first line.
    Press(VK_RETURN);
    Type(u"two");
    // The break takes position 11 alone, so "two" covers 12 to 15, although Text() shows two
    // characters for it.
    EXPECT_EQ(Text(), u"hello world\r\ntwo");
    Press(VK_HOME, VK_CONTROL);
    Press(VK_END, VK_SHIFT);
    EXPECT_EQ(Sel().cpMin, 0);
    EXPECT_EQ(Sel().cpMax, 11);
    Press(VK_DOWN);
    EXPECT_EQ(Sel().cpMin, 15) << "down from the end of a longer line goes to the end of the next";
    // Ctrl+Left goes from 15 to the start of the word "two" at 12, so Delete then removes its "t".
    Press(VK_LEFT, VK_CONTROL);
    EXPECT_EQ(Sel().cpMin, 12);
    Press(VK_DELETE);
    EXPECT_EQ(Text(), u"hello world\r\nwo");
}

// EN_CHANGE arrives by WM_COMMAND, EN_SELCHANGE and EN_REQUESTRESIZE by WM_NOTIFY, hence the two
// lists.
TEST_F(EditWindow, ChangeNotificationNeedsItsEventMask)
{
    Type(u"a");
    EXPECT_TRUE(std::find(g_commands.begin(), g_commands.end(), UINT(EN_CHANGE)) == g_commands.end());
    SendMessageW(edit, EM_SETEVENTMASK, 0, ENM_CHANGE);
    Type(u"b");
    EXPECT_EQ(std::count(g_commands.begin(), g_commands.end(), UINT(EN_CHANGE)), 1);
    EXPECT_EQ(std::count(g_commands.begin(), g_commands.end(), UINT(EN_SETFOCUS)), 1) << "focus always tells";
    // The new mask replaces the old one instead of adding to it. ENM_CHANGE is now off, so the
    // edits below must leave the EN_CHANGE count at 1.
    SendMessageW(edit, EM_SETEVENTMASK, 0, ENM_SELCHANGE | ENM_REQUESTRESIZE);
    Press(VK_LEFT);
    EXPECT_EQ(std::count(g_notifications.begin(), g_notifications.end(), UINT(EN_SELCHANGE)), 1);
    Press(VK_RETURN);
    Type(u"second line");
    // At least one, since the number of requests depends on how often the layout changes while
    // typing. g_requested holds the last of them.
    EXPECT_GE(std::count(g_notifications.begin(), g_notifications.end(), UINT(EN_REQUESTRESIZE)), 1);
    EXPECT_GT(g_requested.bottom - g_requested.top, 20) << "two lines";
    RECT client{};
    GetClientRect(edit, &client);
    EXPECT_EQ(g_requested.right - g_requested.left, client.right) << "the window keeps its width";
    EXPECT_EQ(std::count(g_commands.begin(), g_commands.end(), UINT(EN_CHANGE)), 1) << "the mask no longer asks";
}

// What the control asks of its dialog: a multi-line one keeps every key but Escape (the dialog's
// Cancel), a single-line one only its characters and arrows.
TEST_F(EditWindow, MultiLineKeepsEveryKeyButEscape)
{
    constexpr LRESULT kAllKeys = 0x0004; // DLGC_WANTALLKEYS
    struct Case {
        DWORD style;
        UINT vk;
        bool wantsAll;
    };
    const Case cases[] = {
        {ES_MULTILINE, VK_RETURN, true},
        {ES_MULTILINE, VK_TAB, true},
        {ES_MULTILINE, 'A', true},
        {ES_MULTILINE, VK_ESCAPE, false},
        {0, VK_RETURN, false},
        {0, VK_ESCAPE, false},
    };
    for (const Case& c : cases) {
        Make(WS_CHILD | WS_VISIBLE | c.style);
        // WM_GETDLGCODE gets the key message in lParam, as a dialog's message loop passes it, so
        // the answer can differ from key to key.
        MSG key{edit, WM_KEYDOWN, c.vk, 0, 0, {}};
        const LRESULT code = SendMessageW(edit, WM_GETDLGCODE, c.vk, reinterpret_cast<LPARAM>(&key));
        // Only this bit is compared; the others in the code may be set or not.
        EXPECT_EQ((code & kAllKeys) != 0, c.wantsAll) << c.style << " " << c.vk;
    }
}

TEST_F(EditWindow, ReadOnlyIgnoresTyping)
{
    SetWindowTextW(edit, u"fixed");
    SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
    EXPECT_TRUE(GetWindowLongW(edit, GWL_STYLE) & ES_READONLY);
    Type(u"xyz");
    Press(VK_BACK);
    Press(VK_DELETE);
    EXPECT_EQ(Text(), u"fixed");
    // The caret was still at 0, so one step right gives 1 and the "!" typed later lands between
    // "f" and "ixed".
    Press(VK_RIGHT);
    EXPECT_EQ(Sel().cpMin, 1) << "moving still works";
    SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
    Type(u"!");
    EXPECT_EQ(Text(), u"f!ixed");
}

TEST_F(EditWindow, CommittedCompositionIsInserted)
{
    Type(u"a");
    ASSERT_TRUE(TestImeStartComposition());
    ASSERT_TRUE(TestImeUpdateComposition(u"\u306B\u307B", {}, {}, 2));
    TestPumpMessages();
    EXPECT_EQ(Text(), u"a\u306B\u307B") << "the composition shows where it is typed";
    // The committed text takes the place of the two composed characters instead of following them,
    // so the caret ends at 1 + 2 = 3.
    ASSERT_TRUE(TestImeCommit(u"\u65E5\u672C"));
    TestPumpMessages();
    EXPECT_EQ(Text(), u"a\u65E5\u672C");
    EXPECT_EQ(Sel().cpMin, 3);
    // A cancelled composition leaves nothing.
    ASSERT_TRUE(TestImeStartComposition());
    ASSERT_TRUE(TestImeUpdateComposition(u"x", {}, {}, 1));
    ASSERT_TRUE(TestImeCancel());
    TestPumpMessages();
    EXPECT_EQ(Text(), u"a\u65E5\u672C");
    // A single undo empties the text, so the cancelled composition must not have left an undo step
    // of its own.
    Press('Z', VK_CONTROL);
    EXPECT_EQ(Text(), u"") << "what was typed and committed is one step";
}

TEST_F(EditWindow, MouseSelects)
{
    SetWindowTextW(edit, u"alpha beta gamma");
    POINTL at{};
    // This form of the message takes the point to fill in wParam and the character index in
    // lParam. Index 6 is the "b" of "beta".
    SendMessageW(edit, EM_POSFROMCHAR, WPARAM(&at), 6);
    EXPECT_GT(at.x, 10);
    // The small offsets put the click inside the character but close to its left edge, so the
    // caret goes before it, at 6.
    TestInputMouseAt(edit, WM_LBUTTONDOWN, at.x + 1, at.y + 3);
    TestPumpMessages();
    EXPECT_EQ(Sel().cpMin, 6);
    POINTL end{};
    SendMessageW(edit, EM_POSFROMCHAR, WPARAM(&end), 10);
    // Dragging to the left edge of position 10, the space after "beta", selects 6 to 10.
    TestInputMouseAt(edit, WM_MOUSEMOVE, end.x, end.y + 3);
    TestInputMouseAt(edit, WM_LBUTTONUP, end.x, end.y + 3);
    TestPumpMessages();
    EXPECT_EQ(Sel().cpMin, 6);
    EXPECT_EQ(Sel().cpMax, 10);
    POINTL gamma{};
    SendMessageW(edit, EM_POSFROMCHAR, WPARAM(&gamma), 12);
    // A double click inside "gamma" takes the whole word, 11 to 16, where 16 is the end of the
    // text.
    SendMessageW(edit, WM_LBUTTONDBLCLK, 0, MAKELPARAM(gamma.x, gamma.y + 3));
    EXPECT_EQ(Sel().cpMin, 11);
    EXPECT_EQ(Sel().cpMax, 16);
    POINTL probe{gamma.x + 1, gamma.y + 3};
    EXPECT_EQ(SendMessageW(edit, EM_CHARFROMPOS, 0, LPARAM(&probe)), 12);
}

TEST_F(EditWindow, LinesWrapAndScroll)
{
    std::u16string longText;
    // Thirty words of six units each, without a paragraph break, so more than one line can only
    // come from wrapping.
    for (int i = 0; i < 30; ++i)
        longText += u"word" + std::u16string(1, char16_t(u'a' + i % 26)) + u" ";
    SetWindowTextW(edit, longText.c_str());
    LRESULT lines = SendMessageW(edit, EM_GETLINECOUNT, 0, 0);
    EXPECT_GT(lines, 2) << "the text wraps in the window's width";
    LRESULT second = SendMessageW(edit, EM_LINEINDEX, 1, 0);
    EXPECT_GT(second, 0);
    EXPECT_EQ(SendMessageW(edit, EM_EXLINEFROMCHAR, 0, second), 1);
    EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, WPARAM(second - 1), 0), 0);
    for (int i = 0; i < 20; ++i)
        SendMessageW(edit, EM_REPLACESEL, TRUE, LPARAM(u"\rmore"));
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    EXPECT_GT(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "the caret's line is in view";
    SendMessageW(edit, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // Margins narrow the lines.
    RECT before{};
    SendMessageW(edit, EM_GETRECT, 0, LPARAM(&before));
    // The low word is the left margin and the high word the right, so the formatting rectangle
    // shrinks by 20 and 30.
    SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(20, 30));
    RECT after{};
    SendMessageW(edit, EM_GETRECT, 0, LPARAM(&after));
    EXPECT_EQ(after.left, before.left + 20);
    EXPECT_EQ(after.right, before.right - 30);
}

TEST_F(EditWindow, ObjectModelThroughTheOleInterface)
{
    SetWindowTextW(edit, u"caret here");
    IRichEditOle* ole = nullptr;
    ASSERT_TRUE(SendMessageW(edit, EM_GETOLEINTERFACE, 0, LPARAM(&ole)));
    ASSERT_NE(ole, nullptr);
    ITextServices* services = nullptr;
    EXPECT_EQ(ole->QueryInterface(IID_ITextServices, reinterpret_cast<void**>(&services)), S_OK);
    ITextDocument* doc = nullptr;
    ASSERT_EQ(ole->QueryInterface(IID_ITextDocument, reinterpret_cast<void**>(&doc)), S_OK);
    EXPECT_EQ(ole->GetObjectCount(), 0);
    ITextSelection* sel = nullptr;
    ASSERT_EQ(doc->GetSelection(&sel), S_OK);
    // The selection object was fetched before this key, so reading 10 from it, the length of
    // "caret here", shows that it is live and not a snapshot.
    Press(VK_END, VK_CONTROL);
    LONG start = 0;
    sel->GetStart(&start);
    EXPECT_EQ(start, 10) << "the selection follows the caret";
    // The message, each QueryInterface and GetSelection handed out a reference, and each is given
    // back here.
    sel->Release();
    doc->Release();
    services->Release();
    ole->Release();
}

TEST_F(EditWindow, PaintsItsText)
{
    SetWindowTextW(edit, u"Painted");
    UpdateWindow(edit);
    POINT caret{};
    Press(VK_END);
    GetCaretPos(&caret);
    EXPECT_GT(caret.x, 20) << "the caret stands after the text";
}

} // namespace

// The vertical bar shows while the text is taller than the control and goes once it fits again;
// with ES_DISABLENOSCROLL it stays. The style bit says whether the bar shows.
TEST_F(EditWindow, TheVerticalBarShowsOnlyWhileTheTextDoesNotFit)
{
    // Captures by reference, so it reads the window that Make created last.
    const auto barShown = [&] { return (GetWindowLongW(edit, GWL_STYLE) & WS_VSCROLL) != 0; };
    // The first two rows expect the same: ES_AUTOVSCROLL makes no difference, and only
    // ES_DISABLENOSCROLL keeps the bar.
    const struct {
        DWORD extra;
        bool keeps;
    } cases[] = {{ES_AUTOVSCROLL, false}, {0, false}, {ES_AUTOVSCROLL | ES_DISABLENOSCROLL, true}};
    for (const auto& c : cases) {
        Make(WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL | c.extra);
        Type(u"one line");
        EXPECT_EQ(barShown(), c.keeps) << std::hex << c.extra << " short text";
        std::u16string lines;
        for (int i = 0; i < 30; ++i)
            lines += u"\rline";
        Type(lines);
        EXPECT_TRUE(barShown()) << std::hex << c.extra << " thirty lines";
        // 0 to -1 selects everything, so one Backspace empties the control.
        SendMessageW(edit, EM_SETSEL, 0, -1);
        Press(VK_BACK);
        EXPECT_EQ(Text(), u"");
        EXPECT_EQ(barShown(), c.keeps) << std::hex << c.extra << " emptied";
        // Thirty lines again: the bar hidden before comes back.
        Type(lines);
        // Where the bar was hidden, its style bit was cleared as well, so the control has to
        // remember by other means that it was created with a bar.
        EXPECT_TRUE(barShown()) << std::hex << c.extra << " thirty lines again";
    }
}
