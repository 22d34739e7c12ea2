// Scroll bars under the pointer and context menus as the window layer raises them, headless:
// the frame's hit test, a press on an arrow, the track and the thumb of a window's own bar and
// of the scroll bar control, and WM_CONTEXTMENU from the right button and the keys. A drag's
// next step is given from the window procedure as each notification arrives, with the test clock
// standing in for the time a button is held.
#include "platform/user/ScrollBar.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Note {
    UINT msg;
    int code;
    int pos;
    int trackPos; // SIF_TRACKPOS as the notification arrives
    bool captured;
    LPARAM from;
};

std::vector<Note> g_notes;
std::function<void(const Note&)> g_next; // the drag's next step, given after each notification
std::vector<std::pair<HWND, LPARAM>> g_menus; // WM_CONTEXTMENU as the parent gets it: wParam, lParam
int g_keyMenus = 0;                           // SC_KEYMENU reaching the top-level window

LRESULT CALLBACK ScrollProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_VSCROLL || m == WM_HSCROLL) {
        HWND bar = lp ? reinterpret_cast<HWND>(lp) : h;
        SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(bar, lp ? SB_CTL : (m == WM_VSCROLL ? SB_VERT : SB_HORZ), &si);
        Note n{m, LOWORD(wp), int(HIWORD(wp)), si.nTrackPos, GetCapture() == bar, lp};
        g_notes.push_back(n);
        if (g_next)
            g_next(n);
        return 0;
    }
    if (m == WM_CONTEXTMENU && !(GetWindowLongW(h, GWL_STYLE) & WS_CHILD)) {
        g_menus.emplace_back(reinterpret_cast<HWND>(wp), lp);
        return 0;
    }
    if (m == WM_SYSCOMMAND && (wp & 0xFFF0) == SC_KEYMENU)
        ++g_keyMenus;
    return DefWindowProcW(h, m, wp, lp);
}

class ScrollTrack : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ScrollProc;
        wc.lpszClassName = u"QvScrollTrack";
        RegisterClassW(&wc);
        TestInputResetForTesting();
        UserTestClockEnableForTesting(TRUE);
        g_notes.clear();
        g_menus.clear();
        g_keyMenus = 0;
        g_next = nullptr;
        m_top = CreateWindowW(u"QvScrollTrack", u"top", WS_POPUP | WS_VISIBLE, kLeft, kTop, 400, 300, nullptr, nullptr,
                              nullptr, nullptr);
    }
    void TearDown() override
    {
        g_next = nullptr;
        DestroyWindow(m_top);
        TestPumpMessages();
        UserTestClockEnableForTesting(FALSE);
        TestInputResetForTesting();
    }

    // A child with a vertical bar 200 pixels long (range 0..99, page 10) at (10, 10) of the top.
    HWND viewWithBar(DWORD more = 0)
    {
        HWND v = CreateWindowW(u"QvScrollTrack", u"view", WS_CHILD | WS_VISIBLE | WS_VSCROLL | more, 10, 10, 117, 200,
                               m_top, nullptr, nullptr, nullptr);
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
        SetScrollInfo(v, SB_VERT, &si, TRUE);
        return v;
    }
    // A screen point `along` pixels down the vertical bar of the view made above.
    static POINT onBar(int along) { return POINT{kLeft + 10 + 100 + 8, kTop + 10 + along}; }

    static std::vector<int> codes()
    {
        std::vector<int> out;
        for (const Note& n : g_notes)
            out.push_back(n.code);
        return out;
    }

    static constexpr int kLeft = 300, kTop = 200;
    HWND m_top = nullptr;
};

TEST_F(ScrollTrack, FrameHitTestNamesEachPart)
{
    HWND v = CreateWindowW(u"QvScrollTrack", u"view",
                           WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME | WS_VSCROLL | WS_HSCROLL, 20, 20, 200,
                           150, m_top, nullptr, nullptr, nullptr);
    RECT wr, cr;
    GetWindowRect(v, &wr);
    GetClientRect(v, &cr);
    POINT c{0, 0};
    ClientToScreen(v, &c);
    const struct {
        POINT at;
        LRESULT hit;
    } cases[] = {
        {{c.x + 5, c.y + 5}, HTCLIENT},
        {{c.x + cr.right + 3, c.y + 20}, HTVSCROLL},
        {{c.x + 20, c.y + cr.bottom + 3}, HTHSCROLL},
        {{c.x + cr.right + 3, c.y + cr.bottom + 3}, HTSIZE},
        {{wr.left + 50, wr.top + 10}, HTCAPTION},
        {{wr.left + 1, wr.top + 60}, HTLEFT},
        {{wr.right - 1, wr.top + 60}, HTRIGHT},
        {{wr.left + 60, wr.bottom - 1}, HTBOTTOM},
        {{wr.right - 1, wr.bottom - 1}, HTBOTTOMRIGHT},
        {{wr.left + 1, wr.top + 1}, HTTOPLEFT},
        {{wr.right + 5, wr.top + 5}, HTNOWHERE},
    };
    for (const auto& t : cases)
        EXPECT_EQ(SendMessageW(v, WM_NCHITTEST, 0, MAKELPARAM(t.at.x, t.at.y)), t.hit) << t.at.x << "," << t.at.y;
}

TEST_F(ScrollTrack, AHeldArrowStepsAndRepeatsUntilReleased)
{
    HWND v = viewWithBar();
    g_next = [&](const Note& n) {
        if (n.code != SB_LINEDOWN)
            return;
        if (g_notes.size() < 3)
            UserTestClockAdvanceForTesting(g_notes.size() == 1 ? 200 : 50); // the first repeat waits longer
        else
            TestInputMouse(WM_LBUTTONUP, onBar(195));
    };
    TestInputMouse(WM_LBUTTONDOWN, onBar(195)); // the down arrow: the bar's last 17 pixels
    TestPumpMessages();
    EXPECT_EQ(codes(), (std::vector<int>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
    EXPECT_TRUE(g_notes.front().captured) << "the bar holds the pointer while pressed";
    EXPECT_EQ(g_notes.front().from, 0) << "a window's own bar tells the window itself";
    EXPECT_EQ(GetCapture(), nullptr);
    DestroyWindow(v);
}

TEST_F(ScrollTrack, AnArrowLeftByThePointerStopsRepeating)
{
    HWND v = viewWithBar();
    g_next = [&](const Note& n) {
        if (n.code != SB_LINEDOWN)
            return;
        TestInputMouse(WM_MOUSEMOVE, onBar(100)); // off the arrow, still held
        SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
            KillTimer(nullptr, id);
            TestInputMouse(WM_LBUTTONUP, onBar(100));
        });
        UserTestClockAdvanceForTesting(300); // the repeat comes due first: nothing under the pointer to step
    };
    TestInputMouse(WM_LBUTTONDOWN, onBar(195));
    TestPumpMessages();
    EXPECT_EQ(codes(), (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));
    DestroyWindow(v);
}

TEST_F(ScrollTrack, TheTrackPagesUntilTheThumbReachesThePointer)
{
    HWND v = viewWithBar();
    g_next = [&](const Note& n) {
        if (n.code != SB_PAGEDOWN)
            return;
        SetScrollPos(v, SB_VERT, GetScrollPos(v, SB_VERT) + 10, TRUE); // as the program moves its view
        SetTimer(v, 77, 250, nullptr);                                   // the release, after the last step
        UserTestClockAdvanceForTesting(300);
    };
    // The release comes as the window's own timer: the drag's loop hands it on.
    SetWindowLongPtrW(v, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_TIMER && wp == 77) {
            KillTimer(h, 77);
            TestInputMouse(WM_LBUTTONUP, onBar(150));
            return 0;
        }
        return ScrollProc(h, m, wp, lp);
    }));
    TestInputMouse(WM_LBUTTONDOWN, onBar(150));
    TestPumpMessages();
    // 200 pixels: arrows of 17, a thumb of 16 over 150 pixels of travel for positions 0..90;
    // at 80 the thumb (17 + 150 * 80 / 90 = 150) lies under the pointer.
    std::vector<int> pages(8, SB_PAGEDOWN);
    pages.push_back(SB_ENDSCROLL);
    EXPECT_EQ(codes(), pages);
    EXPECT_EQ(GetScrollPos(v, SB_VERT), 80);
    DestroyWindow(v);
}

TEST_F(ScrollTrack, TheThumbFollowsThePointerAndGoesBackWhenItStraysFar)
{
    HWND v = viewWithBar();
    // Pressed on the thumb (17..33 at position 0) and moved 75 pixels down: half its travel.
    TestInputMouse(WM_LBUTTONDOWN, onBar(20));
    TestInputMouse(WM_MOUSEMOVE, onBar(95));
    TestInputMouse(WM_LBUTTONUP, onBar(95));
    TestPumpMessages();
    ASSERT_EQ(codes(), (std::vector<int>{SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
    EXPECT_EQ(g_notes[0].pos, 45);
    EXPECT_EQ(g_notes[0].trackPos, 45) << "the dragged thumb's place is the track position";
    EXPECT_EQ(g_notes[1].pos, 45);
    EXPECT_EQ(GetScrollPos(v, SB_VERT), 0) << "the program, not the bar, moves the position";

    g_notes.clear();
    g_next = [&](const Note& n) {
        if (n.code == SB_THUMBTRACK && n.pos == 45)
            TestInputMouse(WM_MOUSEMOVE, POINT{onBar(95).x + 400, onBar(95).y}); // far to the side
        else if (n.code == SB_THUMBTRACK)
            TestInputMouse(WM_LBUTTONUP, POINT{onBar(95).x + 400, onBar(95).y});
    };
    TestInputMouse(WM_LBUTTONDOWN, onBar(20));
    TestInputMouse(WM_MOUSEMOVE, onBar(95));
    TestPumpMessages();
    ASSERT_EQ(codes(), (std::vector<int>{SB_THUMBTRACK, SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
    EXPECT_EQ(g_notes[1].pos, 0);
    EXPECT_EQ(g_notes[2].pos, 0);
    DestroyWindow(v);
}

TEST_F(ScrollTrack, ABarWithNothingToScrollTakesNoDrag)
{
    HWND v = viewWithBar();
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, 9, 10, 0, 0};
    SetScrollInfo(v, SB_VERT, &si, TRUE);
    TestInputMouse(WM_LBUTTONDOWN, onBar(195));
    TestInputMouse(WM_LBUTTONUP, onBar(195));
    TestPumpMessages();
    EXPECT_TRUE(g_notes.empty());
    EXPECT_EQ(GetCapture(), nullptr);
    DestroyWindow(v);
}

TEST_F(ScrollTrack, TheControlTellsItsParentAndTakesKeys)
{
    HWND bar = CreateWindowW(u"ScrollBar", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 250, 200, 17, m_top,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(bar, nullptr) << "the scroll bar control is a class of the window layer";
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 0, 50, 0};
    SetScrollInfo(bar, SB_CTL, &si, TRUE);
    const POINT right{kLeft + 10 + 195, kTop + 250 + 8};
    TestInputMouse(WM_LBUTTONDOWN, right);
    TestInputMouse(WM_LBUTTONUP, right);
    TestPumpMessages();
    ASSERT_EQ(codes(), (std::vector<int>{SB_LINERIGHT, SB_ENDSCROLL}));
    EXPECT_EQ(g_notes[0].msg, UINT(WM_HSCROLL));
    EXPECT_EQ(g_notes[0].from, reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(GetFocus(), bar) << "a tab stop takes the focus when pressed";

    g_notes.clear();
    TestInputKeyPress(VK_LEFT);
    TestInputKeyPress(VK_NEXT);
    TestPumpMessages();
    EXPECT_EQ(codes(), (std::vector<int>{SB_LINELEFT, SB_ENDSCROLL, SB_PAGERIGHT, SB_ENDSCROLL}));
    DestroyWindow(bar);
}

TEST_F(ScrollTrack, ContextMenuComesFromTheRightButtonAndTheKeys)
{
    HWND v = viewWithBar();
    SetFocus(v);
    TestPumpMessages();
    POINT at{kLeft + 10 + 40, kTop + 10 + 30};
    TestInputMouse(WM_RBUTTONDOWN, at);
    TestInputMouse(WM_RBUTTONUP, at);
    TestInputKey(VK_SHIFT, TRUE);
    TestInputKeyPress(VK_F10);
    TestInputKey(VK_SHIFT, FALSE);
    TestInputKeyPress(VK_APPS);
    TestPumpMessages();
    // The child passes each up to its parent with its own handle and the point (screen
    // coordinates, -1, -1 from the keyboard).
    ASSERT_EQ(g_menus.size(), 3u);
    for (const auto& [from, lp] : g_menus)
        EXPECT_EQ(from, v);
    EXPECT_EQ(GET_X_LPARAM(g_menus[0].second), at.x);
    EXPECT_EQ(GET_Y_LPARAM(g_menus[0].second), at.y);
    for (size_t i : {1u, 2u}) {
        EXPECT_EQ(GET_X_LPARAM(g_menus[i].second), -1);
        EXPECT_EQ(GET_Y_LPARAM(g_menus[i].second), -1);
    }
    EXPECT_EQ(g_keyMenus, 0) << "Shift+F10 does not take the menu bar";
    // F10 alone still does.
    TestInputKeyPress(VK_F10);
    TestPumpMessages();
    EXPECT_EQ(g_keyMenus, 1);
    DestroyWindow(v);
}

} // namespace
