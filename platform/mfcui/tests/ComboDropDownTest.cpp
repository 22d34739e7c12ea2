// A drop-down combo's list: a pop-up of its own over every window, dropped by the button, F4 or
// Alt+Down, chosen from with a click or Enter, closed by Escape or a click elsewhere, with the
// notifications a user's choice sends.
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/mfcui/internal/HeadlessModalLoop.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/user/TestInput.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// What the parent window received, in order: "notify <code>" for the combo's notifications,
// "parent click" for a button press that got through to the parent. The window procedure has no
// fixture to reach, so this is a global that SetUp, TearDown and combo() empty.
std::vector<std::string> g_log;

// Logs and then lets DefWindowProcW handle the message as usual. Id 6 is the one combo() gives its
// control.
LRESULT CALLBACK ParentProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    // The focus's notifications (CBN_SETFOCUS, CBN_KILLFOCUS) are not the choice's.
    if (msg == WM_COMMAND && LOWORD(wp) == 6 && HIWORD(wp) != CBN_SETFOCUS && HIWORD(wp) != CBN_KILLFOCUS)
        g_log.push_back("notify " + std::to_string(HIWORD(wp)));
    // A click that closes the list must not also reach the window under it: the "a click outside"
    // case expects a log without this entry.
    if (msg == WM_LBUTTONDOWN)
        g_log.push_back("parent click");
    return DefWindowProcW(h, msg, wp, lp);
}

// The values of CBN_SELCHANGE, CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELENDOK and CBN_SELENDCANCEL, in
// the form ParentProc writes them to the log.
constexpr int kSelChange = 1, kDropDown = 7, kCloseUp = 8, kSelEndOk = 9, kSelEndCancel = 10;

std::string note(int code) { return "notify " + std::to_string(code); }

// Gives each test a visible parent of 300 by 200 pixels that logs notifications, and the means to
// build a combo in it and to click and type as a user.
class ComboDropDown : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AfxRegisterControlClasses());
        // A window class can be registered under a name once per process, while SetUp runs for
        // each test; the static keeps the first answer.
        static bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &ParentProc;
            wc.lpszClassName = u"ComboDropParent";
            return RegisterClassW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        TestInputResetForTesting();
        m_parent = CreateWindowExW(0, u"ComboDropParent", u"", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                                   nullptr, nullptr, nullptr);
        ASSERT_NE(m_parent, nullptr);
        g_log.clear();
    }
    void TearDown() override
    {
        DestroyWindow(m_parent);
        // Pumped before the log is emptied, so that nothing still queued for the destroyed windows
        // is logged into the next test.
        TestPumpMessages();
        g_log.clear();
    }

    // A combo of three items, the first selected, given 100 pixels (its list's below the field).
    HWND combo(DWORD type)
    {
        // For the drop-down types the height covers field and list together. The combo spans x 10
        // to 130 of the parent, so a click at (250, 150) there is clear of it.
        HWND c = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | type, 10, 10, 120, 100,
                                 m_parent, reinterpret_cast<HMENU>(INT_PTR(6)), nullptr, nullptr);
        for (const char16_t* item : {u"Alpha", u"Beta", u"Gamma"})
            SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SendMessageW(c, CB_SETCURSEL, 0, 0);
        TestPumpMessages();
        // Filling the combo is not part of what a test measures, so the log starts empty from
        // here.
        g_log.clear();
        return c;
    }
    // A drop-down list of `count` items ("Item 0", ...), the first selected.
    HWND longCombo(int count)
    {
        HWND c = combo(CBS_DROPDOWNLIST);
        SendMessageW(c, CB_RESETCONTENT, 0, 0);
        // The letters repeat after 26 items, so in a list of 300 the item at index 26 is "Item A"
        // again; tests that look an item up by its text need a shorter list.
        for (int i = 0; i < count; ++i)
            SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>((u"Item " + std::u16string(1, char16_t(u'A' + i % 26))).c_str()));
        SendMessageW(c, CB_SETCURSEL, 0, 0);
        return c;
    }
    // FindWindowW looks at top-level windows only, so this is null while nothing is dropped, and a
    // simple combo's child list is not found by it either.
    static HWND list() { return FindWindowW(u"ComboLBox", nullptr); }
    // A full press and release at (x, y) of h, followed by a pump so that the caller can check the
    // outcome at once.
    static void click(HWND h, int x, int y)
    {
        TestInputMouseAt(h, WM_LBUTTONDOWN, x, y);
        TestInputMouseAt(h, WM_LBUTTONUP, x, y);
        TestPumpMessages();
    }
    // With alt, VK_MENU goes down before the key and up after it, which makes VK_DOWN an Alt+Down.
    // The pump comes after the release.
    static void key(UINT vk, bool alt = false)
    {
        if (alt)
            TestInputKey(VK_MENU, TRUE);
        TestInputKeyPress(vk);
        if (alt)
            TestInputKey(VK_MENU, FALSE);
        TestPumpMessages();
    }

    HWND m_parent = nullptr;
};

TEST_F(ComboDropDown, TheListIsAPopupOverEverythingUnderTheField)
{
    HWND c = combo(CBS_DROPDOWNLIST);
    click(c, 20, 5);
    EXPECT_EQ(g_log, std::vector<std::string>{note(kDropDown)});
    EXPECT_TRUE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
    HWND l = list();
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(IsWindowVisible(l));
    EXPECT_EQ(GetAncestor(l, GA_ROOT), l) << "a top-level window";
    EXPECT_EQ(GetWindow(l, GW_OWNER), m_parent);
    EXPECT_NE(GetWindowLongW(l, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so equality demands a pop-up with
    // neither. The cast is there because WS_POPUP is the top bit and makes the LONG negative.
    EXPECT_EQ(DWORD(GetWindowLongW(l, GWL_STYLE)) & (WS_POPUP | WS_CAPTION), DWORD(WS_POPUP));
    // The list takes the mouse wherever it is clicked, while the focus stays with the combo, which
    // therefore still gets the keys.
    EXPECT_EQ(GetCapture(), l);
    EXPECT_EQ(GetFocus(), c);
    RECT field, shown;
    GetWindowRect(c, &field);
    GetWindowRect(l, &shown);
    RECT client;
    GetClientRect(c, &client);
    EXPECT_EQ(shown.left, field.left);
    EXPECT_EQ(shown.top, field.top + client.bottom);
    EXPECT_EQ(shown.right - shown.left, 120);
    // Three rows plus a pixel of edge above and below: 50 pixels for rows of 16.
    EXPECT_EQ(shown.bottom - shown.top, 3 * SendMessageW(c, CB_GETITEMHEIGHT, 0, 0) + 2) << "shrunk to its items";
    EXPECT_EQ(WindowFromPoint(POINT{shown.left + 5, shown.bottom - 5}), l);
    // Destroyed with the combo.
    DestroyWindow(c);
    EXPECT_EQ(list(), nullptr);
}

TEST_F(ComboDropDown, AChoiceOrACancelSendsTheNotificationsOfAUsersChoice)
{
    const int row = 16;
    // One way to drop and leave the list. Each runs on a new combo with item 0 selected, and
    // afterwards the list and the mouse capture must be gone.
    struct Case {
        const char* what;
        DWORD type;
        std::function<void(HWND combo)> act;
        int selected; // afterwards
        std::vector<std::string> log;
    };
    // The comma operator runs its operands left to right, so list() is looked up after the first
    // click has dropped the list. At y = 2 * 16 + 5 = 37 the click falls in the third row, item 2.
    // kSelChange comes last, and only when the choice differs from the selection before. In "the
    // button again" the second click must close the list without dropping it anew, hence the
    // single kDropDown.
    const std::vector<Case> cases = {
        {"click on an item", CBS_DROPDOWNLIST, [&](HWND c) { click(c, 20, 5), click(list(), 20, 2 * row + 5); }, 2,
         {note(kDropDown), note(kSelEndOk), note(kCloseUp), note(kSelChange)}},
        {"click on the chosen item", CBS_DROPDOWNLIST, [&](HWND c) { click(c, 20, 5), click(list(), 20, 5); }, 0,
         {note(kDropDown), note(kSelEndOk), note(kCloseUp)}},
        {"F4, Down twice, Enter", CBS_DROPDOWNLIST,
         [&](HWND c) { SetFocus(c), key(VK_F4), key(VK_DOWN), key(VK_DOWN), key(VK_RETURN); }, 2,
         {note(kDropDown), note(kSelEndOk), note(kCloseUp), note(kSelChange)}},
        {"Alt+Down, End, Alt+Up", CBS_DROPDOWN,
         [&](HWND c) { SetFocus(c), key(VK_DOWN, true), key(VK_END), key(VK_UP, true); }, 2,
         {note(kDropDown), note(kSelEndOk), note(kCloseUp), note(kSelChange)}},
        {"Alt+Down, Down, Escape", CBS_DROPDOWNLIST,
         [&](HWND c) { SetFocus(c), key(VK_DOWN, true), key(VK_DOWN), key(VK_ESCAPE); }, 0,
         {note(kDropDown), note(kSelEndCancel), note(kCloseUp)}},
        {"a click outside", CBS_DROPDOWNLIST, [&](HWND c) { click(c, 20, 5), click(m_parent, 250, 150); }, 0,
         {note(kDropDown), note(kSelEndCancel), note(kCloseUp)}},
        {"the button again", CBS_DROPDOWN,
         [&](HWND c) { click(c, 115, 5), click(c, 115, 5); }, 0,
         {note(kDropDown), note(kSelEndCancel), note(kCloseUp)}},
        {"a drop-down's text, not its button", CBS_DROPDOWN, [&](HWND c) { click(c, 20, 5); }, 0, {}},
        {"the focus elsewhere", CBS_DROPDOWNLIST, [&](HWND c) { click(c, 20, 5), SetFocus(m_parent); }, 0,
         {note(kDropDown), note(kSelEndCancel), note(kCloseUp)}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        HWND c = combo(k.type);
        k.act(c);
        EXPECT_EQ(g_log, k.log);
        EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), k.selected);
        EXPECT_FALSE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
        EXPECT_EQ(list(), nullptr);
        // A capture left behind would swallow the clicks of the next case.
        EXPECT_EQ(GetCapture(), nullptr);
        DestroyWindow(c);
    }
}

TEST_F(ComboDropDown, ALongListShowsTheSelectionAtItsTopAndScrollsToTheChoice)
{
    HWND c = combo(CBS_DROPDOWNLIST);
    // Seventeen items on top of the three from combo() make twenty, with indexes 0 to 19.
    for (int i = 3; i < 20; ++i)
        SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>((u"Item " + std::u16string(1, char16_t(u'A' + i))).c_str()));
    SendMessageW(c, CB_SETCURSEL, 10, 0);
    const int firstRow = 1 + 16 / 2; // the middle of the first row shown, under the list's edge
    click(c, 20, 5);
    RECT rc;
    GetClientRect(list(), &rc);
    // How many rows fit depends on the field's height, so the test works with the number found and
    // only requires that the list has to scroll.
    const int rows = (rc.bottom - 2) / 16;
    ASSERT_GT(rows, 1);
    ASSERT_LT(rows, 20);
    click(list(), 20, firstRow + 16); // the second row: the item after the selection
    EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 11);
    SetFocus(c);
    // Opens on item 11, moves to the last item and takes it.
    key(VK_F4), key(VK_END), key(VK_RETURN);
    EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 19);
    // The last item at the bottom; a notch of the wheel up shows three rows before.
    key(VK_F4);
    TestInputMouseAt(list(), WM_MOUSEWHEEL, 20, 20, WHEEL_DELTA);
    TestPumpMessages();
    click(list(), 20, firstRow);
    // At the end of the list the top row is 20 - rows, and the notch moves it three back. With
    // five rows that is 15, then 12, and the click on the first row chooses item 12.
    EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 20 - rows - 3);
}

// DialogMessage answers true when it has used the message up for the dialog and false when the
// message is left to the control. The same Escape is offered with the list closed and then
// dropped, and the two answers must differ.
TEST_F(ComboDropDown, EnterAndEscapeAreTheDroppedListsNotTheDialogs)
{
    HWND c = combo(CBS_DROPDOWNLIST);
    SetFocus(c);
    MSG escape{c, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    EXPECT_TRUE(qvmfc::DialogMessage(m_parent, escape)) << "closed, the dialog cancels";
    g_log.clear();
    key(VK_F4);
    ASSERT_NE(list(), nullptr);
    EXPECT_FALSE(qvmfc::DialogMessage(m_parent, escape));
    MSG enter{c, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_FALSE(qvmfc::DialogMessage(m_parent, enter));
}


TEST_F(ComboDropDown, ALongListsScrollBarScrollsByItsArrowsTrackThumbAndTheWheel)
{
    HWND c = longCombo(20);
    // Asks for five rows, so that the numbers below do not depend on how many the combo's height
    // would give.
    SendMessageW(c, CB_SETMINVISIBLE, 5, 0);
    click(c, 20, 5);
    HWND l = list();
    ASSERT_NE(l, nullptr);
    RECT rc;
    GetClientRect(l, &rc);
    ASSERT_EQ(rc.bottom - 2, 5 * 16) << "five rows: the height given, and the rows asked for at least";
    // The largest top index: with item 15 on top, the rows show 15 to 19.
    const int last = 20 - 5;
    const int arrow = GetSystemMetrics(SM_CYVSCROLL);
    const int x = rc.right - 1 - GetSystemMetrics(SM_CXVSCROLL) / 2; // the bar's middle
    // The bar lies inside the one-pixel edge, with an arrow at each end and the track between.
    // With 17-pixel arrows in the 82-pixel list the track runs from 18 to 64, which makes 46
    // pixels, a thumb of 11 and a range of 35.
    const int trackTop = 1 + arrow, trackBottom = rc.bottom - 1 - arrow;
    // The thumb is a quarter of the track (five rows of twenty); the rows follow it along the rest.
    const int range = (trackBottom - trackTop) - std::max((trackBottom - trackTop) / 4, 8);
    auto top = [&] { return int(SendMessageW(c, CB_GETTOPINDEX, 0, 0)); };
    // The press has to land on the thumb, as elsewhere on the track it would page. The end may lie
    // outside the list, since the list holds the capture.
    auto drag = [&](int from, int to) {
        TestInputMouseAt(l, WM_LBUTTONDOWN, x, from);
        TestInputMouseAt(l, WM_MOUSEMOVE, x, to);
        TestInputMouseAt(l, WM_LBUTTONUP, x, to);
        TestPumpMessages();
    };
    // An action on the open list and the top index it must leave.
    struct Step {
        const char* what;
        std::function<void()> act;
        int top;
    };
    // The steps share one list and each starts where the one before ended, so their order matters.
    // The tops run 1, 2, 1, then a page of five to 6 and back to 1; a notch is three rows, giving
    // 4, and two notches up stop at 0. For the half-way drag a range of 35 gives (18 * 15 + 17) /
    // 35 = 8, rounded to the nearest row. That leaves the thumb mid-track, where the next drag
    // takes hold of it.
    const std::vector<Step> steps = {
        {"the down arrow", [&] { click(l, x, rc.bottom - 1 - arrow / 2); }, 1},
        {"the down arrow again", [&] { click(l, x, rc.bottom - 1 - arrow / 2); }, 2},
        {"the up arrow", [&] { click(l, x, 1 + arrow / 2); }, 1},
        {"the track below the thumb: a page", [&] { click(l, x, trackBottom - 1); }, 6},
        {"the track above the thumb: a page back", [&] { click(l, x, trackTop); }, 1},
        {"the wheel, a notch down", [&] { TestInputMouseAt(l, WM_MOUSEWHEEL, 20, 20, -WHEEL_DELTA), TestPumpMessages(); }, 4},
        {"the wheel, two notches up", [&] { TestInputMouseAt(l, WM_MOUSEWHEEL, 20, 20, 2 * WHEEL_DELTA), TestPumpMessages(); }, 0},
        {"the thumb dragged past the end", [&] { drag(trackTop + 2, rc.bottom + 40); }, last},
        {"the thumb dragged half its way back", [&] { drag(trackBottom - 2, trackBottom - 2 - range / 2); },
         ((range - range / 2) * last + range / 2) / range},
        {"the thumb dragged past the start", [&] { drag((trackTop + trackBottom) / 2, -40); }, 0},
        {"End: the choice in view", [&] { key(VK_END); }, last},
        {"Home: the choice in view", [&] { key(VK_HOME); }, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(top(), step.top);
        // An assertion rather than an expectation, because the later steps send their input to l.
        ASSERT_EQ(list(), l) << "the bar neither chooses nor closes";
    }
    // End and Home moved the choice within the open list, which neither notifies the parent nor
    // changes the combo's selection until it is taken.
    EXPECT_EQ(g_log, std::vector<std::string>{note(kDropDown)});
    EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 0);
    // Scrolled, the rows still choose.
    click(l, x, rc.bottom - 1 - arrow / 2);
    // The arrow put item 1 on top, so y = 25, the middle of the second row, is item 2.
    click(l, 20, 1 + 16 + 8);
    EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 2);
}

TEST_F(ComboDropDown, TheThumbIsAsLongAgainstTheTrackAsTheRowsShownAgainstAll)
{
    // The process id in the name keeps test processes running side by side from overwriting each
    // other's picture.
    const std::filesystem::path shot =
        std::filesystem::temp_directory_path() / ("combo-thumb-" + std::to_string(getpid()) + ".png");
    struct Case {
        int items;
        bool bar;
    };
    // Five items just fit the five rows, six are the first to need a bar, and 300 would make the
    // thumb shorter than its minimum.
    for (const Case k : {Case{5, false}, Case{6, true}, Case{20, true}, Case{300, true}}) {
        SCOPED_TRACE(k.items);
        HWND c = longCombo(k.items);
        SendMessageW(c, CB_SETMINVISIBLE, 5, 0);
        click(c, 20, 5);
        HWND l = list();
        ASSERT_NE(l, nullptr);
        RECT rc;
        GetClientRect(l, &rc);
        ASSERT_EQ(rc.bottom - 2, 5 * 16);
        const int x = rc.right - 1 - GetSystemMetrics(SM_CXVSCROLL) / 2;
        const int arrow = GetSystemMetrics(SM_CYVSCROLL);
        const int trackTop = 1 + arrow, trackBottom = rc.bottom - 1 - arrow;
        // Saved as a picture and loaded back, the window can be measured pixel by pixel as it was
        // painted.
        ASSERT_TRUE(UserSaveWindowPng(l, shot.c_str()));
        HBITMAP picture = GdiLoadBitmapPng(shot.c_str());
        ASSERT_NE(picture, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, picture);
        // At the top the thumb starts the track; the rest of the track is the track's colour.
        const COLORREF track = GetPixel(dc, x, trackBottom - 1);
        int thumb = 0;
        // Counts the pixels down the middle of the bar that differ from the end of the track.
        // Without a bar the same column crosses plain row background and the count is 0.
        for (int y = trackTop; y < trackBottom; ++y)
            thumb += GetPixel(dc, x, y) != track;
        // A bitmap has to be out of the DC before it can be deleted.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(picture);
        if (k.bar) {
            EXPECT_NE(track, GetSysColor(COLOR_WINDOW));
            // On a track of 46 pixels, 6 items give 46 * 5 / 6 = 38, 20 items give 11, and 300
            // items give 0, raised to 8.
            EXPECT_EQ(thumb, std::max((trackBottom - trackTop) * 5 / k.items, 8));
        } else {
            EXPECT_EQ(thumb, 0);
            EXPECT_EQ(track, GetSysColor(COLOR_WINDOW)) << "no bar: the rows are as wide as the list";
        }
        // Where a bar would be: a bar's arrow, or the last row shown.
        click(l, x, rc.bottom - 4);
        // With a bar the click only scrolls and the list stays. Without one it lands in the fifth
        // row, which chooses item 4 and closes the list.
        EXPECT_EQ(list() != nullptr, k.bar);
        EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), k.bar ? 0 : 4);
        DestroyWindow(c);
    }
    std::error_code ec;
    // The overload with an error code does not throw, so a failed removal does not fail the test.
    std::filesystem::remove(shot, ec);
}

TEST_F(ComboDropDown, TypedCharactersSelectTheNextItemStartingWithThem)
{
    struct Typed {
        char16_t c;
        DWORD after = 10; // ms since the character before
    };
    // Characters typed into a closed combo holding Alpha, Beta, Bravo, Charlie and Brown, with
    // Alpha selected.
    struct Case {
        const char* what;
        std::vector<Typed> typed;
        int selected;
        int changes; // CBN_SELCHANGE
    };
    // "b", "r", "o" goes to Beta (1), Bravo (2) and Brown (4), three changes, whereas "c", "H",
    // "a" stays on Charlie after the first. Repeating "b" visits 1, 2, 4 and comes round to 1. In
    // "b", "c" no item starts with "bc", so the "c" counts alone and finds Charlie (3). After the
    // slow "r" no item matches and Beta stays.
    const std::vector<Case> cases = {
        {"a letter: the next item starting with it", {{u'b'}}, 1, 1},
        {"case does not matter", {{u'B'}}, 1, 1},
        {"the letter again cycles", {{u'b'}, {u'b'}}, 2, 2},
        {"and again", {{u'b'}, {u'b'}, {u'b'}}, 4, 3},
        {"round to the first", {{u'b'}, {u'b'}, {u'b'}, {u'b'}}, 1, 4},
        {"a quick run is a prefix", {{u'b'}, {u'r'}, {u'o'}}, 4, 3},
        {"a quick run stays while it matches", {{u'c'}, {u'H'}, {u'a'}}, 3, 1},
        {"a slow second letter starts anew", {{u'b'}, {u'r', 1500}}, 1, 1},
        {"a slow letter again cycles too", {{u'b'}, {u'b', 1500}}, 2, 2},
        {"no item starts with it", {{u'z'}}, 0, 0},
        {"a run that matches nothing, then its last letter", {{u'b'}, {u'c'}}, 3, 2},
    };
    // Whether a letter continues a run depends on the time since the last one; the test clock sets
    // that time without waiting.
    UserTestClockEnableForTesting(TRUE);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        HWND c = combo(CBS_DROPDOWNLIST);
        SendMessageW(c, CB_RESETCONTENT, 0, 0);
        for (const char16_t* item : {u"Alpha", u"Beta", u"Bravo", u"Charlie", u"Brown"})
            SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SendMessageW(c, CB_SETCURSEL, 0, 0);
        SetFocus(c);
        TestPumpMessages();
        UserTestClockAdvanceForTesting(5000); // no run from the case before
        g_log.clear();
        for (const Typed& t : k.typed) {
            UserTestClockAdvanceForTesting(t.after);
            TestInputText(std::u16string(1, t.c));
            TestPumpMessages();
        }
        EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), k.selected);
        // With the list closed, each move of the selection sends kSelChange alone, and a letter
        // that moves nothing sends none.
        EXPECT_EQ(g_log, std::vector<std::string>(size_t(k.changes), note(kSelChange)));
        DestroyWindow(c);
    }
    // Open, the list's choice moves (kept in view) and Enter selects it.
    HWND c = longCombo(20);
    SendMessageW(c, CB_SETMINVISIBLE, 5, 0);
    SetFocus(c);
    key(VK_F4);
    g_log.clear();
    UserTestClockAdvanceForTesting(5000);
    TestInputText(u"item r"); // "Item R", the 18th
    TestPumpMessages();
    // The choice, item 17, comes into view as the last of the five rows, so item 13 is on top. The
    // selection below is still 0 until Enter takes the choice.
    EXPECT_EQ(SendMessageW(c, CB_GETTOPINDEX, 0, 0), 17 - 4);
    EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 0);
    key(VK_RETURN);
    EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 17);
    EXPECT_EQ(g_log, (std::vector<std::string>{note(kSelEndOk), note(kCloseUp), note(kSelChange)}));
    UserTestClockEnableForTesting(FALSE);
}

// A simple combo's list stands under its field all the time, a child filling the rest of the
// combo: a click chooses at once, the arrows go on from the item its list shows for text set or
// typed in the field while no item is chosen (they went on from the first item), and a selection
// far down is scrolled into view.
TEST_F(ComboDropDown, ASimpleCombosListStandsUnderItsFieldAndFollowsTheField)
{
    HWND c = combo(CBS_SIMPLE);
    // Unlike a dropped list this one is a child of the combo, so it is reached through GetWindow
    // and list() must find nothing.
    HWND l = GetWindow(c, GW_CHILD);
    ASSERT_NE(l, nullptr) << "no list";
    char16_t name[16] = {};
    GetClassNameW(l, name, 16);
    EXPECT_EQ(std::u16string(name), u"ComboLBox");
    EXPECT_TRUE(IsWindowVisible(l));
    RECT box, shown;
    GetWindowRect(c, &box);
    GetWindowRect(l, &shown);
    EXPECT_GT(shown.top, box.top + 10) << "the list covers the field";
    EXPECT_EQ(shown.bottom, box.bottom);
    EXPECT_FALSE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(list(), nullptr) << "a pop-up list";

    const int row = int(SendMessageW(c, CB_GETITEMHEIGHT, 0, 0));
    click(l, 10, 1 + 2 * row + row / 2);
    // Nothing drops or closes here, so the change of selection is the whole log.
    EXPECT_EQ(g_log, std::vector<std::string>{note(kSelChange)});
    EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 2);
    char16_t text[16] = {};
    GetWindowTextW(c, text, 16);
    EXPECT_EQ(std::u16string(text), u"Gamma");
    // Clicking the child list gives the focus to the combo, where the keys of the cases below go.
    EXPECT_EQ(GetFocus(), c);

    struct Case {
        const char* what;
        bool typed;
        const char16_t* text;
        UINT key;
        int selected;
    };
    // The arrow starts from the item the text leads to: "Alpha" is 0, so Down gives 1; "Gamma" and
    // its beginning "Ga" are 2, so Up gives 1; "Be" leads to Beta, 1, so Down gives 2.
    const Case cases[] = {
        {"text set by the program, then Down", false, u"Alpha", VK_DOWN, 1},
        {"text set by the program, then Up", false, u"Gamma", VK_UP, 1},
        {"typed text an item starts, then Up", true, u"Ga", VK_UP, 1},
        {"typed text, then Down", true, u"Be", VK_DOWN, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetFocus(c);
        // Clearing the selection also empties the field, so typed text does not join the text of
        // the case before.
        SendMessageW(c, CB_SETCURSEL, WPARAM(-1), 0); // no item chosen, as a page's field filled with text
        if (k.typed)
            TestInputText(k.text);
        else
            SetWindowTextW(c, k.text);
        TestPumpMessages();
        key(k.key);
        EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), k.selected);
    }

    SendMessageW(c, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < 20; ++i)
        SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>((u"Item " + std::u16string(1, char16_t(u'A' + i))).c_str()));
    SendMessageW(c, CB_SETCURSEL, 15, 0);
    const LRESULT top = SendMessageW(c, CB_GETTOPINDEX, 0, 0);
    EXPECT_GT(top, 0);
    EXPECT_LE(top, 15);
    // Together with the upper bound this puts item 15 within the rows shown: in a list of four
    // rows the top could be 12 to 15.
    EXPECT_GT(top + (shown.bottom - shown.top - 2) / row, 15) << "the selection is below the list's last row";
}

} // namespace
