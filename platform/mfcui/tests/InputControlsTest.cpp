// The input controls as a user drives them, headless: edits (keys, pointer, clipboard, undo,
// limits, styles, the dialog code and the focus notifications), list boxes (clicks, keys,
// multiple and extended selection, scrolling, typed letters), editable combo boxes and
// up-downs (painting, clicks held down, the buddy's focus). Input goes through the message
// queue as typed and clicked input does (platform/user/TestInput.h).
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/user/Clipboard.h"
#include "platform/user/ScrollBar.h"
#include "platform/user/TestInput.h"
#include "platform/win/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Holds what the host window was told, one entry for each notification. Tests call take() first to
// drop what setting up caused, and then again to compare what followed.
std::vector<std::string> g_log;

LRESULT CALLBACK HostProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    // The low word is the control's ID and the high word the notification code, both logged in
    // decimal: "20 256" is EN_SETFOCUS from control 20.
    if (msg == WM_COMMAND)
        g_log.push_back(std::to_string(LOWORD(wp)) + " " + std::to_string(HIWORD(wp)));
    // The message still goes to DefWindowProcW below; its zero answer lets the up-down make the
    // change.
    if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lp)->code == UDN_DELTAPOS)
        g_log.push_back("delta " + std::to_string(reinterpret_cast<const NMUPDOWN*>(lp)->iDelta));
    return DefWindowProcW(h, msg, wp, lp);
}

// A key, with Shift and Ctrl held as asked.
struct Key {
    UINT vk;
    bool shift = false, ctrl = false;
};
Key shift(UINT vk) { return Key{vk, true, false}; }
Key ctrl(UINT vk) { return Key{vk, false, true}; }
Key shiftCtrl(UINT vk) { return Key{vk, true, true}; }

// Gives each test a new visible host window, on which make() creates the controls. Input is put
// into the queue and then pumped, so once a helper returns, the control has handled it and its
// state can be read.
class InputControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AfxRegisterControlClasses());
        // The class lasts as long as the process, and registering the same name twice fails, so
        // the static initialiser does it once for all tests and keeps the result.
        static bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &HostProc;
            wc.lpszClassName = u"InputControlsHost";
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            return RegisterClassW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        // Clears keys, buttons and click history left by an earlier test; a key still held would
        // change what the first press here means.
        TestInputResetForTesting();
        m_host = CreateWindowExW(0, u"InputControlsHost", u"Input", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(m_host, nullptr);
        g_log.clear();
    }
    void TearDown() override
    {
        // Destroys the child controls as well, so a test need not destroy those it leaves behind.
        // The log is cleared last because this can still produce notifications.
        DestroyWindow(m_host);
        TestPumpMessages();
        TestInputResetForTesting();
        g_log.clear();
    }
    // The rectangle holds edges, not a size: the default {10, 10, 210, 32} gives a control 200
    // wide and 22 high. For a child window the menu argument carries its ID.
    HWND make(const char16_t* cls, DWORD style, int id = 20, RECT r = {10, 10, 210, 32}, const char16_t* text = u"")
    {
        HWND h = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, r.left, r.top,
                                 r.right - r.left, r.bottom - r.top, m_host, reinterpret_cast<HMENU>(INT_PTR(id)),
                                 nullptr, nullptr);
        // Sets the font that the tests measure with, so that their row heights and text widths
        // match the control's.
        SendMessageW(h, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        return h;
    }
    static void press(const std::vector<Key>& keys)
    {
        for (const Key& k : keys) {
            if (k.shift)
                TestInputKey(VK_SHIFT, TRUE);
            if (k.ctrl)
                TestInputKey(VK_CONTROL, TRUE);
            TestInputKeyPress(k.vk);
            if (k.ctrl)
                TestInputKey(VK_CONTROL, FALSE);
            if (k.shift)
                TestInputKey(VK_SHIFT, FALSE);
            // The modifiers have been queued as pressed and released before anything is handled. A
            // control must therefore go by the key state that belongs to the message it is
            // handling, not by the state at the end of the queue.
            TestPumpMessages();
        }
    }
    static void type(std::u16string_view text)
    {
        TestInputText(text);
        TestPumpMessages();
    }
    static void mouse(HWND h, UINT msg, int x, int y)
    {
        TestInputMouseAt(h, msg, x, y);
        TestPumpMessages();
    }
    static void click(HWND h, int x, int y)
    {
        // The press is fully handled before the release is sent, so focus and capture are settled
        // in between.
        mouse(h, WM_LBUTTONDOWN, x, y);
        mouse(h, WM_LBUTTONUP, x, y);
    }
    static std::u16string text(HWND h)
    {
        // One more than the length, because GetWindowTextW also writes a terminator. The string is
        // then cut to the count returned, which drops it.
        std::u16string t(size_t(GetWindowTextLengthW(h)) + 1, u'\0');
        t.resize(size_t(std::max(0, GetWindowTextW(h, t.data(), int(t.size())))));
        return t;
    }
    // Serves both EM_GETSEL and CB_GETEDITSEL, which take the same two pointers. The start is the
    // lower end, so the result does not tell which end has the caret.
    static std::pair<int, int> selection(HWND h, UINT msg = EM_GETSEL)
    {
        DWORD a = 0, b = 0;
        SendMessageW(h, msg, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        return {int(a), int(b)};
    }
    static void setClipboard(std::u16string_view t)
    {
        // The clipboard requires movable memory. The size leaves room for the terminator written
        // by hand below, since a string_view need not have one.
        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (t.size() + 1) * sizeof(char16_t));
        auto* p = static_cast<char16_t*>(GlobalLock(mem));
        std::memcpy(p, t.data(), t.size() * sizeof(char16_t));
        p[t.size()] = 0;
        GlobalUnlock(mem);
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        // On success the clipboard owns the memory, which is why it is not freed here.
        SetClipboardData(CF_UNICODETEXT, mem);
        CloseClipboard();
    }
    static std::u16string clipboard()
    {
        std::u16string out;
        if (!OpenClipboard(nullptr))
            return out;
        if (HANDLE mem = GetClipboardData(CF_UNICODETEXT)) {
            // The text is copied out while the memory is locked. The handle stays the clipboard's,
            // so it is unlocked but not freed.
            out = static_cast<const char16_t*>(GlobalLock(mem));
            GlobalUnlock(mem);
        }
        CloseClipboard();
        return out;
    }
    static std::vector<std::string> take()
    {
        std::vector<std::string> out;
        // Swapping with an empty vector returns the entries and empties the log in one step.
        out.swap(g_log);
        return out;
    }

    HWND m_host = nullptr;
};

// ---- edits ----

TEST_F(InputControls, EditKeysMoveTheCaretAndShiftSelects)
{
    // Positions count UTF-16 units, so the text with the emoji is 4 long: a at 0, the pair at 1
    // and 2, b at 3. The words of "one two three" start at 0, 4 and 8, and it ends at 13, which is
    // why Ctrl+Left from the end gives 8.
    struct Case {
        const char16_t* text;
        int anchor, caret; // before the keys
        std::vector<Key> keys;
        int start, end; // the selection after
    };
    const Case cases[] = {
        {u"one two three", 13, 13, {Key{VK_LEFT}}, 12, 12},
        {u"one two three", 13, 13, {shift(VK_LEFT), shift(VK_LEFT)}, 11, 13},
        {u"one two three", 13, 13, {ctrl(VK_LEFT)}, 8, 8},
        {u"one two three", 13, 13, {shiftCtrl(VK_LEFT), shiftCtrl(VK_LEFT)}, 4, 13},
        {u"one two three", 0, 0, {ctrl(VK_RIGHT), ctrl(VK_RIGHT)}, 8, 8},
        {u"one two three", 4, 4, {shift(VK_END)}, 4, 13},
        {u"one two three", 4, 4, {shift(VK_HOME)}, 0, 4},
        {u"one two three", 4, 9, {Key{VK_LEFT}}, 4, 4},   // a selection collapses to its start
        {u"one two three", 4, 9, {Key{VK_RIGHT}}, 9, 9},  // or its end
        {u"one two three", 9, 4, {shift(VK_RIGHT)}, 5, 9}, // the caret end moves
        {u"one two three", 5, 5, {ctrl('A')}, 0, 13},
        {u"one two three", 5, 5, {Key{VK_UP}}, 4, 4},   // a single line's Up goes left
        {u"one two three", 5, 5, {Key{VK_DOWN}}, 6, 6}, // and Down right
        {u"a\U0001F600b", 4, 4, {Key{VK_LEFT}, Key{VK_LEFT}}, 1, 1}, // a pair is one step
        {u"a\U0001F600b", 1, 1, {shift(VK_RIGHT)}, 1, 3},
    };
    for (const Case& c : cases) {
        HWND e = make(u"Edit", ES_AUTOHSCROLL, 20, {10, 10, 210, 32}, c.text);
        SetFocus(e);
        // The second position is where the caret goes, even when it is the lower one. From 9,4 the
        // caret is at 4, so Shift+Right moves it to 5 and leaves 5 to 9 selected.
        SendMessageW(e, EM_SETSEL, WPARAM(c.anchor), c.caret);
        press(c.keys);
        EXPECT_EQ(selection(e), (std::pair<int, int>{c.start, c.end})) << "from " << c.anchor << "," << c.caret;
        // Moving and selecting must leave the text alone.
        EXPECT_EQ(text(e), c.text);
        DestroyWindow(e);
    }
}

TEST_F(InputControls, EditTypingAndDeletingFollowTheStyleAndTheLimit)
{
    // The keys are sent first and the typing follows. In the first case nothing is pressed and the
    // typed J replaces the whole selection; in the ES_NUMBER case each character is judged alone,
    // so "1a2.3-" leaves 123.
    struct Case {
        DWORD style;
        const char16_t* start;
        int anchor, caret;
        std::vector<Key> keys;
        const char16_t* typed; // after the keys
        const char16_t* result;
    };
    const Case cases[] = {
        {0, u"hello", 0, 5, {}, u"J", u"J"},
        {0, u"hello", 5, 5, {Key{VK_BACK}, Key{VK_BACK}}, u"", u"hel"},
        {0, u"hello", 0, 0, {Key{VK_DELETE}, Key{VK_DELETE}}, u"", u"llo"},
        {0, u"a\U0001F600b", 3, 3, {Key{VK_BACK}}, u"", u"ab"},   // a pair goes whole
        {0, u"a\U0001F600b", 1, 1, {Key{VK_DELETE}}, u"", u"ab"},
        {ES_NUMBER, u"", 0, 0, {}, u"1a2.3-", u"123"},
        {ES_READONLY, u"keep", 4, 4, {Key{VK_BACK}, Key{VK_DELETE}}, u"zz", u"keep"},
        {0, u"ab", 1, 1, {}, u"\u00e9\u00df", u"a\u00e9\u00dfb"},
    };
    for (const Case& c : cases) {
        HWND e = make(u"Edit", c.style, 20, {10, 10, 210, 32}, c.start);
        SetFocus(e);
        SendMessageW(e, EM_SETSEL, WPARAM(c.anchor), c.caret);
        press(c.keys);
        type(c.typed);
        // The loop variable is a reference into the array, so subtracting the array's start gives
        // the index of the case.
        EXPECT_EQ(text(e), c.result) << "style " << c.style << " case " << (&c - cases);
        DestroyWindow(e);
    }
    // The limit takes no half of a pair.
    HWND e = make(u"Edit", 0);
    SetFocus(e);
    // The limit counts UTF-16 units. After a there is room for one more; the pair needs two and is
    // refused whole, and then b still fits.
    SendMessageW(e, EM_LIMITTEXT, 2, 0);
    type(u"a\U0001F600b");
    EXPECT_EQ(text(e), u"ab");
}

TEST_F(InputControls, EditClipboardCopiesCutsAndPastesThroughUnicodeText)
{
    HWND e = make(u"Edit", ES_AUTOHSCROLL, 20, {10, 10, 210, 32}, u"copy this");
    SetFocus(e);
    SendMessageW(e, EM_SETSEL, 5, 9);
    press({ctrl('C')});
    EXPECT_EQ(clipboard(), u"this");
    // Home drops the selection first, so the paste inserts at the start instead of replacing the
    // copied word.
    press({Key{VK_HOME}, ctrl('V')});
    EXPECT_EQ(text(e), u"thiscopy this");
    // The paste left the caret at 4, behind the pasted word, so Shift+End selects "copy this" and
    // the cut takes just that.
    press({shift(VK_END), ctrl('X')});
    EXPECT_EQ(text(e), u"this");
    EXPECT_EQ(clipboard(), u"copy this");
    SendMessageW(e, WM_PASTE, 0, 0);
    EXPECT_EQ(text(e), u"thiscopy this");
    // Ctrl+Insert copies, Shift+Insert pastes, Shift+Delete cuts.
    SendMessageW(e, EM_SETSEL, 0, 4);
    // The copied "this" is pasted at the end, after the End key has dropped the selection.
    press({ctrl(VK_INSERT), Key{VK_END}, shift(VK_INSERT)});
    EXPECT_EQ(text(e), u"thiscopy thisthis");
    SendMessageW(e, EM_SETSEL, 0, 4);
    press({shift(VK_DELETE)});
    EXPECT_EQ(text(e), u"copy thisthis");

    // A paste into an ES_NUMBER edit is accepted or refused as a whole, unlike typing, which drops
    // single characters: "12a" adds nothing, while "34" goes in.
    struct Case {
        DWORD style;
        const char16_t* clip;
        const char16_t* result; // of pasting into "ab" at its end
    };
    const Case cases[] = {
        {0, u"one\r\ntwo", u"abone"},              // a single line takes the first line
        {ES_MULTILINE, u"one\r\ntwo", u"abone\r\ntwo"},
        {ES_NUMBER, u"12a", u"ab"},                // not all digits: refused
        {ES_NUMBER, u"34", u"ab34"},
        {ES_READONLY, u"x", u"ab"},
    };
    for (const Case& c : cases) {
        HWND f = make(u"Edit", c.style, 21, {10, 40, 210, 100}, u"ab");
        SetFocus(f);
        SendMessageW(f, EM_SETSEL, 2, 2);
        setClipboard(c.clip);
        press({ctrl('V')});
        EXPECT_EQ(text(f), c.result) << "style " << c.style;
        DestroyWindow(f);
    }
    // A password is not copied out, nor cut; a limit cuts what is pasted.
    HWND secret = make(u"Edit", ES_PASSWORD, 22, {10, 40, 210, 62}, u"hidden");
    SetFocus(secret);
    // Puts a known text on the clipboard, so that a copy or cut which wrongly goes through would
    // show as a change.
    setClipboard(u"before");
    // Zero to -1 selects the whole text.
    SendMessageW(secret, EM_SETSEL, 0, -1);
    press({ctrl('C'), ctrl('X')});
    EXPECT_EQ(clipboard(), u"before");
    EXPECT_EQ(text(secret), u"hidden");
    SendMessageW(secret, EM_LIMITTEXT, 8, 0);
    // Six characters are there and the limit is 8, so the first two of "before" go in.
    press({Key{VK_END}, ctrl('V')});
    EXPECT_EQ(text(secret), u"hiddenbe");
}

TEST_F(InputControls, EditUndoesItsLastStepAndRedoesIt)
{
    HWND e = make(u"Edit", ES_AUTOHSCROLL);
    SetFocus(e);
    EXPECT_FALSE(SendMessageW(e, EM_CANUNDO, 0, 0));
    type(u"abc");
    EXPECT_TRUE(SendMessageW(e, EM_CANUNDO, 0, 0));
    press({ctrl('Z')});
    EXPECT_EQ(text(e), u"") << "the typing is one step";
    press({ctrl('Z')});
    // One step is kept, and undoing it leaves the reverse step in its place. A second Ctrl+Z
    // therefore brings the text back instead of going further into the past.
    EXPECT_EQ(text(e), u"abc") << "undoing the undo redoes";
    // Typing after the caret moved is a step of its own; so are deletions in a row.
    press({Key{VK_LEFT}});
    type(u"X");
    EXPECT_EQ(text(e), u"abXc");
    SendMessageW(e, EM_UNDO, 0, 0);
    EXPECT_EQ(text(e), u"abc");
    // The two deletions form one step, so the single undo below restores both characters.
    press({Key{VK_END}, Key{VK_BACK}, Key{VK_BACK}});
    EXPECT_EQ(text(e), u"a");
    SendMessageW(e, WM_UNDO, 0, 0);
    EXPECT_EQ(text(e), u"abc");
    // Text the program sets cannot be undone; a replacement that says so can.
    SetWindowTextW(e, u"set");
    EXPECT_FALSE(SendMessageW(e, EM_CANUNDO, 0, 0));
    SendMessageW(e, EM_SETSEL, 3, 3);
    // TRUE asks for the replacement to be undoable; with FALSE, as below, the text changes and the
    // step held until then is dropped.
    SendMessageW(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"!"));
    EXPECT_TRUE(SendMessageW(e, EM_UNDO, 0, 0));
    EXPECT_EQ(text(e), u"set");
    SendMessageW(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"?"));
    EXPECT_FALSE(SendMessageW(e, EM_CANUNDO, 0, 0));
    SendMessageW(e, EM_EMPTYUNDOBUFFER, 0, 0);
    EXPECT_FALSE(SendMessageW(e, EM_UNDO, 0, 0));
}

TEST_F(InputControls, AClickFocusesAnEditAndPlacesTheCaretWhereADragSelects)
{
    // Another edit has the focus first, so that the click has to move it and both sides of the
    // change are reported.
    HWND other = make(u"Edit", 0, 21, {10, 40, 210, 62});
    HWND e = make(u"Edit", ES_AUTOHSCROLL, 20, {10, 10, 210, 32}, u"alpha beta gamma");
    SetFocus(other);
    take();
    click(e, 1, 5);
    EXPECT_EQ(GetFocus(), e);
    EXPECT_EQ(selection(e), (std::pair<int, int>{0, 0})) << "the caret goes where the click is, nothing selected";
    // The edit that loses the focus reports before the one that gains it.
    EXPECT_EQ(take(), (std::vector<std::string>{"21 512", "20 256"})) << "EN_KILLFOCUS, EN_SETFOCUS";
    click(e, 190, 5);
    EXPECT_EQ(selection(e), (std::pair<int, int>{16, 16})) << "past the text: its end";
    // Shift with a click extends the selection from where it was.
    TestInputKey(VK_SHIFT, TRUE);
    // Shift stays down through both halves of the click. The anchor is still at 16 from the click
    // before, so the selection runs from there back to 0.
    click(e, 1, 5);
    TestInputKey(VK_SHIFT, FALSE);
    EXPECT_EQ(selection(e), (std::pair<int, int>{0, 16}));
    // A drag selects what the pointer went over; a double click the word with its space.
    TestInputResetForTesting(); // the next press is no second click
    mouse(e, WM_LBUTTONDOWN, 1, 5);
    mouse(e, WM_MOUSEMOVE, 190, 5);
    mouse(e, WM_LBUTTONUP, 190, 5);
    EXPECT_EQ(selection(e), (std::pair<int, int>{0, 16}));
    // An edit captures the mouse for a drag and has to give it back on release, or later clicks
    // elsewhere would still reach it.
    EXPECT_EQ(GetCapture(), nullptr);
    SIZE alpha{};
    HDC dc = GetDC(e);
    // A DC from GetDC starts with the system font, so the edit's own font is selected before
    // measuring.
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    // The width of "alpha be" gives a point in the middle of "beta", whatever the font's metrics
    // are.
    GetTextExtentPoint32W(dc, u"alpha be", 8, &alpha);
    ReleaseDC(e, dc);
    click(e, 2 + alpha.cx, 5);
    // This press follows a click at the same point and so counts as a double click. It selects
    // "beta" with the space after it, 6 to 11.
    mouse(e, WM_LBUTTONDOWN, 2 + alpha.cx, 5);
    mouse(e, WM_LBUTTONUP, 2 + alpha.cx, 5);
    EXPECT_EQ(selection(e), (std::pair<int, int>{6, 11}));
}

TEST_F(InputControls, EditAnswersTheDialogCodeByItsStyleAndTheKey)
{
    constexpr LRESULT kSingle = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    // A dialog asks which keys a control wants, either in general or about one message. A
    // multi-line edit claims all keys in general, but gives up Enter unless it has ES_WANTRETURN,
    // and gives up Tab and Escape so the dialog can use them.
    struct Case {
        DWORD style;
        UINT key; // 0: no message asked about
        LRESULT code;
    };
    const Case cases[] = {
        {0, 0, kSingle},
        {0, VK_RETURN, kSingle},
        {ES_MULTILINE, 0, kSingle | DLGC_WANTALLKEYS},
        {ES_MULTILINE, 'A', kSingle | DLGC_WANTALLKEYS},
        {ES_MULTILINE, VK_RETURN, kSingle},                       // Enter presses the default button
        {ES_MULTILINE | ES_WANTRETURN, VK_RETURN, kSingle | DLGC_WANTALLKEYS},
        {ES_MULTILINE | ES_WANTRETURN, VK_TAB, kSingle},           // Tab moves on
        {ES_MULTILINE | ES_WANTRETURN, VK_ESCAPE, kSingle},        // Escape cancels
    };
    for (const Case& c : cases) {
        HWND e = make(u"Edit", c.style, 20, {10, 10, 210, 80});
        MSG m{e, WM_KEYDOWN, c.key, 0, 0, {}};
        // Without a key the message pointer is null, which is the general question; otherwise it
        // points to the key press being asked about.
        EXPECT_EQ(SendMessageW(e, WM_GETDLGCODE, c.key, c.key ? reinterpret_cast<LPARAM>(&m) : 0), c.code)
            << "style " << c.style << " key " << c.key;
        DestroyWindow(e);
    }
}

TEST_F(InputControls, MultiLineEditBreaksLinesMovesAlongThemAndScrolls)
{
    HWND e = make(u"Edit", ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL, 20, {10, 10, 210, 60});
    SetFocus(e);
    // The typed return is stored as two characters, so the second line starts at 5 and the text
    // ends at 8.
    type(u"abc\rdef");
    EXPECT_EQ(text(e), u"abc\r\ndef");
    // Left goes from 8 to 7, the third place in "def"; Up then lands on the same place in "abc",
    // which is 2.
    press({Key{VK_LEFT}, Key{VK_UP}});
    EXPECT_EQ(selection(e), (std::pair<int, int>{2, 2})) << "Up keeps the place along the line";
    press({Key{VK_END}});
    EXPECT_EQ(selection(e), (std::pair<int, int>{3, 3})) << "End: the line's end";
    press({Key{VK_RIGHT}});
    EXPECT_EQ(selection(e), (std::pair<int, int>{5, 5})) << "the line break is one step";
    press({Key{VK_BACK}});
    EXPECT_EQ(text(e), u"abcdef") << "and goes whole";
    // Lines beyond its height scroll it, and its bar shows where.
    SetWindowTextW(e, u"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10");
    press({ctrl(VK_END)});
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(e, SB_VERT, &si));
    // Positions count lines from zero, so ten lines give a maximum of 9.
    EXPECT_EQ(si.nMax, 9);
    EXPECT_GT(si.nPos, 0);
    // The first line shown plus the number of lines shown equals all ten, so the view is scrolled
    // to the end and no further.
    EXPECT_EQ(si.nPos + int(si.nPage), 10) << "the last line shows";
    SendMessageW(e, WM_VSCROLL, SB_TOP, 0);
    ASSERT_TRUE(GetScrollInfo(e, SB_VERT, &si));
    EXPECT_EQ(si.nPos, 0);
    SendMessageW(e, WM_VSCROLL, SB_LINEDOWN, 0);
    ASSERT_TRUE(GetScrollInfo(e, SB_VERT, &si));
    EXPECT_EQ(si.nPos, 1);
    // A long line wraps at a word without ES_AUTOHSCROLL.
    HWND wrap = make(u"Edit", ES_MULTILINE | WS_VSCROLL, 21, {10, 70, 110, 200});
    SetWindowTextW(wrap, u"several words that cannot fit on one narrow line");
    SetFocus(wrap);
    // From the start of the text, Down goes to the start of the second shown line, so the caret
    // position is where the wrap happened.
    press({ctrl(VK_HOME), Key{VK_DOWN}});
    const int second = selection(wrap).first;
    EXPECT_GT(second, 0);
    EXPECT_EQ(text(wrap)[size_t(second) - 1], u' ') << "the line broke after a space";
}

TEST_F(InputControls, ASingleLineEditReportsTypingAndProgramTextAndFocus)
{
    HWND e = make(u"Edit", ES_AUTOHSCROLL, 30);
    take();
    SetFocus(e);
    type(u"x");
    SetWindowTextW(e, u"y");
    SetFocus(m_host);
    // EN_SETFOCUS, then EN_UPDATE and EN_CHANGE for the typed letter, the same two for the text
    // set by the program, and EN_KILLFOCUS.
    EXPECT_EQ(take(), (std::vector<std::string>{"30 256", "30 1024", "30 768", "30 1024", "30 768", "30 512"}));
}

// ---- list boxes ----

TEST_F(InputControls, ListBoxTakesClicksKeysAndLettersAndKeepsItsChoiceShown)
{
    HWND list = make(u"ListBox", LBS_NOTIFY | WS_VSCROLL, 40, {10, 10, 150, 10 + 5 * 12 + 4});
    const int row = int(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    TEXTMETRICW tm{};
    HDC dc = GetDC(list);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    GetTextMetricsW(dc, &tm);
    ReleaseDC(list, dc);
    EXPECT_EQ(row, tm.tmHeight) << "the font's height";
    for (const char16_t* item : {u"apple", u"apricot", u"banana", u"blueberry", u"cherry", u"date", u"elder",
                                 u"fig", u"grape", u"kiwi"})
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    take();
    // Two pixels inside the third row, which is item 2 while the list is not scrolled.
    click(list, 10, 2 * row + 2);
    EXPECT_EQ(GetFocus(), list);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(take(), (std::vector<std::string>{"40 4", "40 1"})) << "LBN_SETFOCUS, LBN_SELCHANGE";
    struct Case {
        std::vector<Key> keys;
        const char16_t* typed;
        int selected, top;
    };
    // Each case goes on from the one before, so their order matters; the first starts from the
    // clicked item 2. Five rows show: End selects 9 and makes 5 the top, Page Down from 0 stops at
    // 4, the last row shown, and f selects "fig" at 7 and scrolls only until it is the bottom row,
    // so the top is 3. "cherry" at 4 is then already in view and the top stays.
    const Case cases[] = {
        {{Key{VK_DOWN}}, u"", 3, 0},
        {{Key{VK_UP}, Key{VK_UP}}, u"", 1, 0},
        {{Key{VK_END}}, u"", 9, 10 - 5},
        {{Key{VK_HOME}}, u"", 0, 0},
        {{Key{VK_NEXT}}, u"", 4, 0},
        {{}, u"f", 7, 3},
        {{}, u"c", 4, 3},
        {{Key{VK_HOME}}, u"ap", 1, 0}, // a quick run: "apricot", from the current item on
        {{Key{VK_HOME}}, u"bb", 3, 0}, // one letter again: the next of those
    };
    for (const Case& c : cases) {
        press(c.keys);
        type(c.typed);
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), c.selected) << "case " << (&c - cases);
        EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), c.top);
    }
    // A drag moves the choice; a double click tells the parent.
    take();
    // The press and the move hit different rows, and the choice ends on the row under the pointer.
    mouse(list, WM_LBUTTONDOWN, 10, 2);
    mouse(list, WM_MOUSEMOVE, 10, row + 2);
    mouse(list, WM_LBUTTONUP, 10, row + 2);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
    click(list, 10, row + 2);
    click(list, 10, row + 2);
    // Three presses give three entries; only the last press follows another at the same place and
    // counts as a double click.
    EXPECT_EQ(take(), (std::vector<std::string>{"40 1", "40 1", "40 2"})) << "LBN_SELCHANGE twice, LBN_DBLCLK";
    // The bar: its range is the items, its page the rows shown; the wheel and the bar scroll.
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &si));
    EXPECT_EQ(si.nMax, 9);
    EXPECT_EQ(int(si.nPage), 5);
    // Ten items with five shown allow 5 as the highest top, which one page down reaches.
    SendMessageW(list, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 5);
    // One wheel notch away from the user scrolls three rows up, from 5 to 2.
    SendMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 2);
    RECT item{};
    // Item 2 is now at the top, so item 3 is the second row shown and starts one row height down.
    SendMessageW(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.top, row) << "rectangles follow the scrolled list";
    // The low word is the item. The high word, which tells whether the point lies outside the
    // list, is left out.
    EXPECT_EQ(LOWORD(SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, row + 2))), 3);
}

TEST_F(InputControls, ListBoxHidesItsBarWhileItsItemsFit)
{
    HWND list = make(u"ListBox", WS_VSCROLL, 40, {10, 10, 150, 100});
    // The bar was asked for in the style, yet the bit is off while the list is empty. It comes
    // back when 20 items overflow the window and goes again when they are removed.
    EXPECT_EQ(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL, 0);
    for (int i = 0; i < 20; ++i)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"item"));
    EXPECT_NE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL, 0);
    // With LBS_DISABLENOSCROLL the bar stays even though this list is empty.
    HWND kept = make(u"ListBox", WS_VSCROLL | LBS_DISABLENOSCROLL, 41, {10, 110, 150, 200});
    EXPECT_NE(GetWindowLongW(kept, GWL_STYLE) & WS_VSCROLL, 0);
}

// A list shows whole rows only: its window is made lower by the part of a row that would show at
// its foot (at creation, and when its size, font or row height changes), unless its style says
// LBS_NOINTEGRALHEIGHT.
TEST_F(InputControls, ListBoxIsAsHighAsItsWholeRowsUnlessTold)
{
    auto clientHeight = [](HWND h) {
        RECT rc;
        GetClientRect(h, &rc);
        return int(rc.bottom - rc.top);
    };
    HWND fitted = make(u"ListBox", WS_VSCROLL | WS_BORDER, 40, {10, 10, 150, 103});
    HWND free = make(u"ListBox", WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT, 41, {160, 10, 300, 103});
    const int row = int(SendMessageW(fitted, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(row, 1);
    // The window is 93 high and its border takes one pixel at each side, which leaves 91. If whole
    // rows filled that exactly, the fitted list would have nothing to adjust and the test would
    // prove nothing.
    ASSERT_NE(91 % row, 0) << "the test's height must leave part of a row";
    struct Case {
        const char* name;
        std::function<void(HWND)> change;
    };
    // The changes add up: each is made to the same two lists in the state the case before left
    // them.
    const Case cases[] = {
        {"created", [](HWND) {}},
        {"resized", [](HWND h) { SetWindowPos(h, nullptr, 0, 0, 140, 77, SWP_NOMOVE | SWP_NOZORDER); }},
        {"taller rows", [](HWND h) { SendMessageW(h, LB_SETITEMHEIGHT, 0, 19); }},
        {"a font again", [](HWND h) { SendMessageW(h, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), FALSE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int freeBefore = clientHeight(free);
        c.change(fitted);
        c.change(free);
        // Read again after each change, since the row height itself may be what changed.
        const int rowNow = int(SendMessageW(fitted, LB_GETITEMHEIGHT, 0, 0));
        EXPECT_EQ(clientHeight(fitted) % rowNow, 0) << clientHeight(fitted) << " in rows of " << rowNow;
        // A height of zero would pass the remainder check, so at least one row is required too.
        EXPECT_GE(clientHeight(fitted), rowNow);
        // LBS_NOINTEGRALHEIGHT keeps the height given (77 with its border of 1 each side).
        EXPECT_EQ(clientHeight(free), std::string(c.name) == "resized" ? 75 : freeBefore);
    }
}

// The list under a simple combo's field shows whole rows too, unless CBS_NOINTEGRALHEIGHT.
TEST_F(InputControls, ASimpleCombosListShowsWholeRowsUnlessTold)
{
    auto listHeight = [](HWND combo) {
        // The field is the child with the class "Edit", so the first child of another class is
        // taken as the list. If there is none the result is -1, which the assertion on the height
        // catches.
        for (HWND c = GetWindow(combo, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            WCHAR name[64] = {};
            GetClassNameW(c, name, 64);
            if (std::u16string(name) != u"Edit") {
                RECT rc;
                GetWindowRect(c, &rc);
                return int(rc.bottom - rc.top);
            }
        }
        return -1;
    };
    // Several heights, so that the space under the field does not happen to hold whole rows each
    // time.
    for (int height : {100, 101, 107, 113}) {
        SCOPED_TRACE(height);
        HWND fitted = make(u"ComboBox", CBS_SIMPLE, 50, {10, 10, 150, 10 + height});
        HWND free = make(u"ComboBox", CBS_SIMPLE | 0x0400, 51, {160, 10, 300, 10 + height});
        const int row = int(SendMessageW(fitted, CB_GETITEMHEIGHT, 0, 0));
        ASSERT_GT(row, 1);
        const int fittedList = listHeight(fitted), freeList = listHeight(free);
        ASSERT_GT(fittedList, 0);
        // The border takes one pixel at the top and one at the bottom; what is left must divide
        // into rows.
        EXPECT_EQ((fittedList - 2) % row, 0) << fittedList << " in rows of " << row << " and a border";
        // Together with the next check: the fitted list loses less than one row and never grows.
        // With rows of 13, a free height of 75 gives 67, which is five rows and the border.
        EXPECT_GT(fittedList + row, freeList);
        EXPECT_LE(fittedList, freeList);
        DestroyWindow(fitted);
        DestroyWindow(free);
    }
}

TEST_F(InputControls, MultipleAndExtendedListsSelectByClicksShiftCtrlAndSpace)
{
    auto selected = [](HWND list) {
        std::vector<int> out;
        for (int i = 0; i < int(SendMessageW(list, LB_GETCOUNT, 0, 0)); ++i)
            if (SendMessageW(list, LB_GETSEL, WPARAM(i), 0) > 0)
                out.push_back(i);
        return out;
    };
    struct Step {
        int item;          // clicked; -1 for the keys only
        bool shift, ctrl;  // held for the click or the keys
        std::vector<UINT> keys;
    };
    struct Case {
        DWORD style;
        std::vector<Step> steps;
        std::vector<int> selected;
    };
    // With LBS_MULTIPLESEL a click turns one item on or off, the arrows move without selecting,
    // and Space does the turning. With LBS_EXTENDEDSEL a plain click or arrow replaces the
    // selection, Shift extends it from the item clicked last, and Ctrl adds a single item.
    const Case cases[] = {
        {LBS_MULTIPLESEL, {{1, false, false, {}}, {3, false, false, {}}}, {1, 3}},
        {LBS_MULTIPLESEL, {{1, false, false, {}}, {1, false, false, {}}}, {}},
        {LBS_MULTIPLESEL, {{-1, false, false, {VK_DOWN, VK_DOWN, VK_SPACE}}}, {2}},
        {LBS_EXTENDEDSEL, {{1, false, false, {}}, {3, false, false, {}}}, {3}},
        {LBS_EXTENDEDSEL, {{1, false, false, {}}, {4, true, false, {}}}, {1, 2, 3, 4}},
        {LBS_EXTENDEDSEL, {{1, false, false, {}}, {3, false, true, {}}}, {1, 3}},
        {LBS_EXTENDEDSEL, {{1, false, false, {}}, {-1, true, false, {VK_DOWN, VK_DOWN}}}, {1, 2, 3}},
        {LBS_EXTENDEDSEL, {{1, false, false, {}}, {-1, false, false, {VK_DOWN}}}, {2}},
    };
    for (const Case& c : cases) {
        HWND list = make(u"ListBox", c.style, 40, {10, 10, 150, 150});
        const int row = int(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
        for (int i = 0; i < 6; ++i)
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"item"));
        SetFocus(list);
        for (const Step& s : c.steps) {
            if (s.shift)
                TestInputKey(VK_SHIFT, TRUE);
            if (s.ctrl)
                TestInputKey(VK_CONTROL, TRUE);
            // Two pixels inside the row of the item; the list is high enough to need no scrolling
            // for its six items.
            if (s.item >= 0)
                click(list, 10, s.item * row + 2);
            for (UINT k : s.keys) {
                TestInputKeyPress(k);
                TestPumpMessages();
            }
            // Both keys are released whether or not they were held, and only after all keys of the
            // step, so a Shift range can grow over several arrow presses.
            TestInputKey(VK_SHIFT, FALSE);
            TestInputKey(VK_CONTROL, FALSE);
            TestPumpMessages();
        }
        EXPECT_EQ(selected(list), c.selected) << "style " << c.style;
        DestroyWindow(list);
    }
}

TEST_F(InputControls, AScriptedChoiceInAMultipleSelectionListIsAClickOnTheItemShownFirst)
{
    // Shows only a few of the 30 items, so item 25 has to be scrolled into view before a click can
    // reach it.
    HWND list = make(u"ListBox", LBS_MULTIPLESEL | LBS_NOTIFY | WS_VSCROLL, 40, {10, 10, 150, 80});
    for (int i = 0; i < 30; ++i)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"item"));
    take();
    // The items all have the same text, so the scripted value can only mean the position.
    EXPECT_TRUE(AfxSetControlValueForTesting(list, u"25"));
    EXPECT_EQ(SendMessageW(list, LB_GETSEL, 25, 0), 1);
    // One item is selected, so getting to item 25 selected nothing on the way.
    EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), 1);
    EXPECT_EQ(GetCapture(), nullptr) << "the click is over";
    EXPECT_EQ(take(), (std::vector<std::string>{"40 4", "40 1"})) << "LBN_SETFOCUS, LBN_SELCHANGE";
}

TEST_F(InputControls, OwnerDrawnListWithoutStringsKeepsAndFindsItsItemsData)
{
    // Without LBS_HASSTRINGS an owner-drawn list stores the value passed to LB_ADDSTRING as the
    // item's data and does not read it as a pointer, which is why plain numbers can be added.
    HWND list = make(u"ListBox", LBS_OWNERDRAWFIXED, 40, {10, 10, 150, 150});
    for (LPARAM data : {LPARAM(7), LPARAM(11), LPARAM(13)})
        SendMessageW(list, LB_ADDSTRING, 0, data);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 1, 0), 11);
    // Starting after -1 searches from the first item. The value is compared with the stored data,
    // so 13 is found at index 2.
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), 13), 2);
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRING, WPARAM(-1), 99), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_GETTEXTLEN, 0, 0), 0);
}

// ---- combo boxes ----

TEST_F(InputControls, AnEditableCombosFieldTakesTypingSelectionAndTheClipboard)
{
    HWND combo = make(u"ComboBox", CBS_DROPDOWN, 50, {10, 10, 150, 150});
    for (const char16_t* item : {u"8", u"10", u"12"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    take();
    click(combo, 10, 5);
    // The combo itself holds the focus, not an edit inside it, so the tests read the field's
    // selection with CB_GETEDITSEL.
    EXPECT_EQ(GetFocus(), combo);
    EXPECT_EQ(take(), std::vector<std::string>{"50 3"}) << "CBN_SETFOCUS";
    press({ctrl('A')});
    EXPECT_EQ(selection(combo, CB_GETEDITSEL), (std::pair<int, int>{0, 2}));
    type(u"14");
    EXPECT_EQ(text(combo), u"14");
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR) << "typed text is no item";
    // Each of the two typed characters gives one pair, the update before the change.
    EXPECT_EQ(take(), (std::vector<std::string>{"50 6", "50 5", "50 6", "50 5"})) << "CBN_EDITUPDATE, CBN_EDITCHANGE";
    // Copies the first character of "14" and pastes it at the end, which makes "141".
    press({Key{VK_HOME}, shift(VK_RIGHT), ctrl('C'), Key{VK_END}, ctrl('V')});
    EXPECT_EQ(text(combo), u"141");
    // Start and end are packed into one parameter. From 1 to 3 is "41", so the Delete below leaves
    // "1".
    SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(1, 3));
    EXPECT_EQ(selection(combo, CB_GETEDITSEL), (std::pair<int, int>{1, 3}));
    press({Key{VK_DELETE}});
    EXPECT_EQ(text(combo), u"1");
    // Closed, Down and Up choose the next item and the previous; the field shows it selected.
    press({Key{VK_DOWN}});
    // There was no current item after the typing, so Down chooses the first.
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(text(combo), u"8");
    EXPECT_EQ(selection(combo, CB_GETEDITSEL), (std::pair<int, int>{0, 1}));
    // Dropped, the list shows the item the typed text starts.
    SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    // Replaces the selected field text. F4 then opens the list on "10", the first item that starts
    // with "1", and Enter accepts it.
    type(u"1");
    press({Key{VK_F4}});
    press({Key{VK_RETURN}});
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(text(combo), u"10");
    // The limit holds for typing.
    SendMessageW(combo, CB_LIMITTEXT, 3, 0);
    press({Key{VK_END}});
    // The field holds "10" and may hold three characters, so one 9 goes in and the others are
    // refused.
    type(u"999");
    EXPECT_EQ(text(combo), u"109");
    take();
    SetFocus(m_host);
    EXPECT_EQ(take(), std::vector<std::string>{"50 4"}) << "CBN_KILLFOCUS";
}

TEST_F(InputControls, ADropDownListsArrowsChooseWhileClosed)
{
    HWND combo = make(u"ComboBox", CBS_DROPDOWNLIST, 50, {10, 10, 150, 150});
    for (const char16_t* item : {u"one", u"two", u"three"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    SetFocus(combo);
    take();
    // From item 0, two presses reach the last item, 2. The third changes nothing and so sends no
    // notification, which leaves two entries.
    press({Key{VK_DOWN}, Key{VK_DOWN}, Key{VK_DOWN}});
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(take(), (std::vector<std::string>{"50 1", "50 1"})) << "CBN_SELCHANGE for each change";
    press({Key{VK_HOME}});
    EXPECT_EQ(text(combo), u"one");
    // Without a field there is no DLGC_HASSETSEL in the answer, unlike that of an edit.
    EXPECT_EQ(SendMessageW(combo, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_WANTARROWS);
    EXPECT_EQ(SendMessageW(combo, CB_SETEDITSEL, 0, 0), CB_ERR) << "no field to select in";
}

// ---- up-downs ----

TEST_F(InputControls, UpDownPaintsItsArrowsAndAHeldPressRepeatsInItsSteps)
{
    // Created directly before the up-down, because UDS_AUTOBUDDY takes the previous window in the
    // order as its buddy.
    HWND buddy = make(u"Edit", ES_NUMBER, 60, {10, 10, 80, 32}, u"0");
    HWND spin = CreateWindowExW(0, UPDOWN_CLASSW, u"",
                                WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS,
                                0, 0, 16, 22, m_host, reinterpret_cast<HMENU>(INT_PTR(61)), nullptr, nullptr);
    ASSERT_NE(spin, nullptr);
    SendMessageW(spin, UDM_SETRANGE32, 0, 1000);
    // The arrows are drawn: no pixel of the control is left unpainted.
    UserMarkUnpaintedForTesting(TRUE);
    InvalidateRect(spin, nullptr, TRUE);
    // Marking makes untouched pixels countable, so zero means the painting covered the whole
    // control. It is switched off again before the rest of the test.
    EXPECT_EQ(UserCountUnpaintedPixelsForTesting(spin), 0);
    UserMarkUnpaintedForTesting(FALSE);
    UDACCEL accel[3]{};
    EXPECT_EQ(SendMessageW(spin, UDM_GETACCEL, 3, reinterpret_cast<LPARAM>(accel)), 3);
    // The second entry says that after two seconds of holding each step is 5; the timing checks
    // below rely on it.
    EXPECT_EQ(accel[1].nSec, 2u);
    EXPECT_EQ(accel[1].nInc, 5u);
    // A press gives the buddy the focus and steps once; held, it repeats while the pointer
    // stays on its arrow, by five after two seconds.
    UserTestClockEnableForTesting(TRUE);
    // Moves the test clock in steps of 20 ms and pumps after each, so that timers fall due one
    // after another as they would in real time. One large jump would not give the repeats their
    // turns.
    auto hold = [](int ms) {
        for (int i = 0; i < ms; i += 20) {
            UserTestClockAdvanceForTesting(20);
            TestPumpMessages();
        }
    };
    auto value = [&] {
        const std::u16string t = text(buddy);
        return std::stoi(std::string(t.begin(), t.end()));
    };
    RECT rc;
    GetClientRect(spin, &rc);
    // Near the top edge, so on the up arrow.
    mouse(spin, WM_LBUTTONDOWN, rc.right / 2, 2);
    EXPECT_EQ(GetFocus(), buddy);
    EXPECT_EQ(value(), 1);
    hold(1000);
    const int afterOne = value();
    // One step from the press and at least five repeats within the second.
    EXPECT_GE(afterOne, 6) << "it repeats after a pause";
    mouse(spin, WM_MOUSEMOVE, rc.right / 2, rc.bottom - 2); // off the up arrow: no more steps
    hold(500);
    EXPECT_EQ(value(), afterOne);
    mouse(spin, WM_MOUSEMOVE, rc.right / 2, 2);
    // Brings the time since the press to 1000 + 500 + 1000 = 2500 ms. The time spent off the arrow
    // counts too, so the steps are now 5.
    hold(1000);
    const int before = value();
    // Advances only until the value changes, for 400 ms at most, so the difference is one step and
    // not several.
    for (int i = 0; i < 20 && value() == before; ++i)
        hold(20);
    EXPECT_EQ(value() - before, 5) << "past two seconds";
    mouse(spin, WM_LBUTTONUP, rc.right / 2, 2);
    const int let = value();
    hold(1000);
    EXPECT_EQ(value(), let) << "let go: it stops";
    // Turned off at the end so that later tests run on the normal clock.
    UserTestClockEnableForTesting(FALSE);
}

} // namespace
