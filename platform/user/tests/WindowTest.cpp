#include "platform/user/WinUser.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/user/ScrollBar.h"
#include "platform/user/TestInput.h"
#include "platform/user/internal/UserState.h"
#include "platform/win/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> g_trace;
std::vector<UINT> g_traced; // messages to record; empty: all of the known ones

std::string msgName(UINT m)
{
    static const std::map<UINT, const char*> names = {
        {WM_GETMINMAXINFO, "GETMINMAXINFO"}, {WM_NCCREATE, "NCCREATE"},   {WM_NCCALCSIZE, "NCCALCSIZE"},
        {WM_CREATE, "CREATE"},               {WM_SIZE, "SIZE"},           {WM_MOVE, "MOVE"},
        {WM_SHOWWINDOW, "SHOWWINDOW"},       {WM_WINDOWPOSCHANGING, "POSCHANGING"},
        {WM_WINDOWPOSCHANGED, "POSCHANGED"}, {WM_DESTROY, "DESTROY"},     {WM_NCDESTROY, "NCDESTROY"},
        {WM_PARENTNOTIFY, "PARENTNOTIFY"},   {WM_PAINT, "PAINT"},         {WM_ERASEBKGND, "ERASEBKGND"},
        {WM_SETFOCUS, "SETFOCUS"},           {WM_KILLFOCUS, "KILLFOCUS"}, {WM_TIMER, "TIMER"},
        {WM_CAPTURECHANGED, "CAPTURECHANGED"}, {WM_LBUTTONDOWN, "LBUTTONDOWN"}, {WM_LBUTTONUP, "LBUTTONUP"},
        {WM_LBUTTONDBLCLK, "LBUTTONDBLCLK"}, {WM_KEYDOWN, "KEYDOWN"}, {WM_KEYUP, "KEYUP"}, {WM_CHAR, "CHAR"},
        {WM_ACTIVATE, "ACTIVATE"},           {WM_NCACTIVATE, "NCACTIVATE"}, {WM_USER, "USER"},
        {WM_CLOSE, "CLOSE"}};
    auto it = names.find(m);
    return it == names.end() ? "" : it->second;
}

LRESULT CALLBACK TraceProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    std::string n = msgName(m);
    bool wanted = g_traced.empty() || std::find(g_traced.begin(), g_traced.end(), m) != g_traced.end();
    if (!n.empty() && wanted) {
        WCHAR text[64];
        int len = (int)DefWindowProcW(h, WM_GETTEXT, 64, (LPARAM)text);
        std::string who(text, text + len);
        std::string line = who + " " + n;
        if (m == WM_SIZE)
            line += " " + std::to_string(LOWORD(lp)) + "x" + std::to_string(HIWORD(lp));
        if (m == WM_CHAR || m == WM_KEYDOWN)
            line += " " + std::to_string(wp);
        if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK)
            line += " " + std::to_string(GET_X_LPARAM(lp)) + "," + std::to_string(GET_Y_LPARAM(lp));
        g_trace.push_back(line);
    }
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        LONG_PTR color = GetWindowLongPtrW(h, GWLP_USERDATA);
        if (color) {
            HBRUSH br = CreateSolidBrush((COLORREF)color);
            RECT rc;
            GetClientRect(h, &rc);
            FillRect(dc, &rc, br);
            DeleteObject(br);
        }
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcW(h, m, wp, lp);
}

class UserTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = TraceProc;
        wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        wc.lpszClassName = u"QvTrace";
        RegisterClassExW(&wc);
    }
    void SetUp() override
    {
        g_trace.clear();
        g_traced.clear();
        TestInputResetForTesting();
    }
    void TearDown() override
    {
        for (HWND h : m_windows)
            if (IsWindow(h))
                DestroyWindow(h);
        TestPumpMessages();
        UserTestClockEnableForTesting(FALSE);
        HeadlessScriptSetForTesting({});
        HeadlessLogTakeForTesting();
    }
    HWND make(const char16_t* name, DWORD style, int x, int y, int cx, int cy, HWND parent = nullptr, int id = 0)
    {
        HWND h = CreateWindowExW(0, u"QvTrace", name, style, x, y, cx, cy, parent, (HMENU)(INT_PTR)id, nullptr,
                                 nullptr);
        if (h && !parent)
            m_windows.push_back(h);
        return h;
    }
    std::vector<HWND> m_windows;
};

std::string joined(const std::vector<std::string>& v)
{
    std::string s;
    for (auto& l : v)
        s += l + "\n";
    return s;
}

TEST_F(UserTest, CreationSendsMessagesInWindowsOrder)
{
    HWND top = make(u"top", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200);
    ASSERT_TRUE(top);
    HWND child = make(u"kid", WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, top, 7);
    ASSERT_TRUE(child);
    EXPECT_EQ(joined(g_trace), "top GETMINMAXINFO\n"
                               "top NCCREATE\n"
                               "top NCCALCSIZE\n"
                               "top CREATE\n"
                               "top SIZE 292x169\n"
                               "top MOVE\n"
                               "kid NCCREATE\n"
                               "kid NCCALCSIZE\n"
                               "kid CREATE\n"
                               "kid SIZE 50x40\n"
                               "kid MOVE\n"
                               "top PARENTNOTIFY\n"
                               "kid SHOWWINDOW\n"
                               "kid POSCHANGING\n"
                               "kid POSCHANGED\n");
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetDlgCtrlID(child), 7);
    EXPECT_EQ(GetDlgItem(top, 7), child);
    EXPECT_FALSE(IsWindowVisible(child)); // its parent is hidden
    ShowWindow(top, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(child));
}

TEST_F(UserTest, DestroySendsDestroyParentFirstAndNcDestroyChildFirst)
{
    HWND top = make(u"top", WS_POPUP, 0, 0, 100, 100);
    HWND a = make(u"a", WS_CHILD, 0, 0, 10, 10, top, 1);
    make(u"a1", WS_CHILD, 0, 0, 5, 5, a, 2);
    make(u"b", WS_CHILD, 0, 0, 10, 10, top, 3);
    g_trace.clear();
    g_traced = {WM_DESTROY, WM_NCDESTROY};
    ASSERT_TRUE(DestroyWindow(top));
    EXPECT_EQ(joined(g_trace), "top DESTROY\na DESTROY\na1 DESTROY\na1 NCDESTROY\na NCDESTROY\n"
                               "b DESTROY\nb NCDESTROY\ntop NCDESTROY\n");
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(a));
    EXPECT_EQ(SendMessageW(a, WM_USER, 0, 0), 0);
    EXPECT_FALSE(DestroyWindow(a));
}

TEST_F(UserTest, RectanglesFollowStylesAndMoves)
{
    HWND top = make(u"top", WS_POPUP | WS_BORDER, 100, 50, 200, 100);
    HWND child = make(u"kid", WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, top, 1);
    RECT r;
    GetClientRect(top, &r);
    EXPECT_EQ(r.right, 198);
    EXPECT_EQ(r.bottom, 98);
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 111); // 100 + border 1 + 10
    EXPECT_EQ(r.top, 71);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 111);
    g_trace.clear();
    g_traced = {WM_SIZE, WM_MOVE};
    MoveWindow(child, 0, 0, 60, 70, TRUE);
    EXPECT_EQ(joined(g_trace), "kid SIZE 60x70\nkid MOVE\n");
    RECT adj{0, 0, 100, 100};
    AdjustWindowRectEx(&adj, WS_OVERLAPPEDWINDOW, FALSE, 0);
    EXPECT_EQ(adj.right - adj.left, 108);
    EXPECT_EQ(adj.bottom - adj.top, 131);
}

TEST_F(UserTest, LongsTextRelationsAndSearch)
{
    HWND top = make(u"Main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
    HWND c1 = make(u"one", WS_CHILD, 0, 0, 10, 10, top, 1);
    HWND c2 = make(u"two", WS_CHILD, 0, 0, 10, 10, top, 2);
    HWND c21 = make(u"deep", WS_CHILD, 0, 0, 10, 10, c2, 3);
    EXPECT_EQ(GetWindow(top, GW_CHILD), c1);
    EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), c2);
    EXPECT_EQ(GetAncestor(c21, GA_ROOT), top);
    EXPECT_TRUE(IsChild(top, c21));
    std::vector<HWND> seen;
    EnumChildWindows(top, [](HWND h, LPARAM lp) -> BOOL {
        ((std::vector<HWND>*)lp)->push_back(h);
        return TRUE;
    }, (LPARAM)&seen);
    EXPECT_EQ(seen, (std::vector<HWND>{c1, c2, c21}));
    EXPECT_EQ(FindWindowW(u"qvtrace", u"Main"), top);
    EXPECT_EQ(FindWindowExW(top, c1, nullptr, u"two"), c2);
    EXPECT_EQ(FindWindowW(u"NoSuchClass", nullptr), nullptr);

    SetWindowTextW(top, u"Renamed");
    WCHAR buf[4];
    EXPECT_EQ(GetWindowTextW(top, buf, 4), 3);
    EXPECT_EQ(std::u16string(buf), u"Ren");
    EXPECT_EQ(GetWindowTextLengthW(top), 7);

    SetWindowLongPtrW(top, GWLP_USERDATA, 0x1234);
    EXPECT_EQ(GetWindowLongPtrW(top, GWLP_USERDATA), 0x1234);
    EXPECT_EQ(GetWindowLongPtrW(top, GWLP_WNDPROC), (LONG_PTR)TraceProc);
    SetWindowLongW(c1, GWL_STYLE, GetWindowLongW(c1, GWL_STYLE) | WS_DISABLED);
    EXPECT_FALSE(IsWindowEnabled(c1));
    EXPECT_TRUE(EnableWindow(c1, TRUE));
    EXPECT_TRUE(IsWindowEnabled(c1));
    EXPECT_EQ(GetWindowLongPtrW((HWND)0x777, GWLP_USERDATA), 0);
}

TEST_F(UserTest, SendMessageAcrossThreadsRunsOnTheOwnersThread)
{
    HWND h = make(u"target", WS_POPUP, 0, 0, 10, 10);
    static DWORD ranOn;
    static LRESULT (*prev)(HWND, UINT, WPARAM, LPARAM);
    prev = (WNDPROC)SetWindowLongPtrW(h, GWLP_WNDPROC, (LONG_PTR)(WNDPROC)[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_USER + 5) {
            ranOn = GetCurrentThreadId();
            return (LRESULT)wp * 2;
        }
        return prev(w, m, wp, lp);
    });
    std::atomic<LRESULT> got{0};
    std::atomic<bool> done{false};
    std::thread t([&] {
        got = SendMessageW(h, WM_USER + 5, 21, 0);
        done = true;
    });
    MSG m;
    while (!done) {
        PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);
        std::this_thread::yield();
    }
    t.join();
    EXPECT_EQ(got.load(), 42);
    EXPECT_EQ(ranOn, GetCurrentThreadId());
}

TEST_F(UserTest, PostedMessagesComeBeforePaintAndTimersAndQuitStops)
{
    UserTestClockEnableForTesting(TRUE);
    HWND h = make(u"w", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
    SetTimer(h, 9, 50, nullptr);
    UserTestClockAdvanceForTesting(50);
    PostMessageW(h, WM_USER, 0, 0);
    g_trace.clear();
    g_traced = {WM_USER, WM_PAINT, WM_TIMER};
    TestPumpMessages();
    EXPECT_EQ(joined(g_trace), "w USER\nw PAINT\nw TIMER\n");
    PostQuitMessage(3);
    MSG m;
    EXPECT_FALSE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(UserTest, TimersFollowTheTestClock)
{
    UserTestClockEnableForTesting(TRUE);
    HWND h = make(u"w", WS_POPUP, 0, 0, 20, 20);
    g_traced = {WM_TIMER};
    g_trace.clear();
    EXPECT_EQ(SetTimer(h, 7, 100, nullptr), 7u);
    TestPumpMessages();
    UserTestClockAdvanceForTesting(99);
    TestPumpMessages();
    EXPECT_TRUE(g_trace.empty());
    UserTestClockAdvanceForTesting(1);
    TestPumpMessages();
    EXPECT_EQ(g_trace.size(), 1u);
    UserTestClockAdvanceForTesting(350); // several periods: one message, as Windows coalesces
    TestPumpMessages();
    EXPECT_EQ(g_trace.size(), 2u);
    EXPECT_TRUE(KillTimer(h, 7));
    UserTestClockAdvanceForTesting(1000);
    TestPumpMessages();
    EXPECT_EQ(g_trace.size(), 2u);
    EXPECT_FALSE(KillTimer(h, 7));

    static int calls;
    calls = 0;
    UINT_PTR id = SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR, DWORD) { ++calls; });
    ASSERT_NE(id, 0u);
    UserTestClockAdvanceForTesting(30);
    TestPumpMessages();
    UserTestClockAdvanceForTesting(30);
    TestPumpMessages();
    EXPECT_EQ(calls, 2);
    KillTimer(nullptr, id);
}

TEST_F(UserTest, PaintingSavesWindowWithChildAsPng)
{
    HWND top = make(u"top", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30);
    HWND child = make(u"kid", WS_CHILD | WS_VISIBLE, 10, 10, 20, 10, top, 1);
    SetWindowLongPtrW(child, GWLP_USERDATA, (LONG_PTR)RGB(255, 0, 0));
    g_traced = {WM_PAINT, WM_ERASEBKGND};
    g_trace.clear();
    UpdateWindow(top);
    EXPECT_EQ(joined(g_trace), "top PAINT\ntop ERASEBKGND\n");
    HDC dc = GetDC(child);
    ASSERT_TRUE(dc);
    ReleaseDC(child, dc);

    auto path = std::filesystem::temp_directory_path() / ("qvuser-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(UserSaveWindowPng(top, path.string().c_str()));
    // Read the pixels back through an outside PNG reader.
    std::string cmd = "/usr/bin/python3 -c \"from PIL import Image; im=Image.open('" + path.string() +
                      "').convert('RGB'); print(im.size, im.getpixel((2,2)), im.getpixel((15,15)))\"";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    char out[200] = {};
    size_t n = std::fread(out, 1, sizeof out - 1, p);
    int rc = ::pclose(p);
    std::filesystem::remove(path);
    if (rc != 0)
        GTEST_SKIP() << "python3-pil is not installed";
    EXPECT_EQ(std::string(out, n), "(40, 30) (255, 255, 255) (255, 0, 0)\n");
}

TEST_F(UserTest, ScreenPixelIsTheTopmostWindowsPaintElseTheDesktop)
{
    HWND top = make(u"top", WS_POPUP | WS_VISIBLE, 100, 100, 40, 30);
    HWND child = make(u"kid", WS_CHILD | WS_VISIBLE, 10, 10, 20, 10, top, 1);
    SetWindowLongPtrW(child, GWLP_USERDATA, (LONG_PTR)RGB(255, 0, 0));
    EXPECT_EQ(UserGetScreenPixel(POINT{102, 102}), RGB(255, 255, 255));
    EXPECT_EQ(UserGetScreenPixel(POINT{115, 115}), RGB(255, 0, 0)) << "the child drawn in";
    EXPECT_EQ(UserGetScreenPixel(POINT{5000, 5000}), GetSysColor(COLOR_DESKTOP));
    DestroyWindow(top);
}

TEST_F(UserTest, InvalidateAndValidateTrackTheUpdateRect)
{
    HWND h = make(u"w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    TestPumpMessages();
    RECT r;
    EXPECT_FALSE(GetUpdateRect(h, &r, FALSE));
    RECT a{10, 10, 20, 20}, b{30, 5, 40, 15};
    InvalidateRect(h, &a, FALSE);
    InvalidateRect(h, &b, FALSE);
    EXPECT_TRUE(GetUpdateRect(h, &r, FALSE));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.right, 40);
    EXPECT_EQ(r.bottom, 20);
    ValidateRect(h, nullptr);
    EXPECT_FALSE(GetUpdateRect(h, &r, FALSE));
}

TEST_F(UserTest, FocusAndKeyboardInputGoThroughTheQueue)
{
    HWND top = make(u"top", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND a = make(u"a", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, 1);
    HWND b = make(u"b", WS_CHILD | WS_VISIBLE, 20, 0, 10, 10, top, 2);
    EXPECT_EQ(GetFocus(), top); // activation gave it the focus
    g_trace.clear();
    g_traced = {WM_SETFOCUS, WM_KILLFOCUS, WM_KEYDOWN, WM_CHAR, WM_KEYUP};
    SetFocus(a);
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(GetFocus(), b);
    TestInputKey(VK_SHIFT, TRUE);
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0); // follows the messages taken, not the keyboard
    TestInputKeyPress('Q');
    TestInputKey(VK_SHIFT, FALSE);
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
    TestInputText(u"\u00e9");
    TestPumpMessages();
    EXPECT_EQ(joined(g_trace), "top KILLFOCUS\na SETFOCUS\na KILLFOCUS\nb SETFOCUS\nb KEYDOWN 16\nb KEYDOWN 81\nb CHAR 81\n"
                               "b KEYUP\nb KEYUP\nb CHAR 233\n");
    EXPECT_EQ(GetKeyState(VK_SHIFT), 1); // up, toggled once
    DestroyWindow(b);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(UserTest, MouseGoesToCaptureAndDoubleClicks)
{
    UserTestClockEnableForTesting(TRUE);
    HWND top = make(u"top", WS_POPUP | WS_VISIBLE, 100, 100, 100, 100);
    HWND a = make(u"a", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, 1);
    HWND b = make(u"b", WS_CHILD | WS_VISIBLE, 50, 0, 50, 50, top, 2);
    g_trace.clear();
    g_traced = {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_CAPTURECHANGED};
    TestInputMouseAt(a, WM_LBUTTONDOWN, 5, 6);
    TestInputMouseAt(a, WM_LBUTTONUP, 5, 6);
    TestInputMouseAt(a, WM_LBUTTONDOWN, 5, 6);
    TestInputMouseAt(a, WM_LBUTTONUP, 5, 6);
    SetCapture(a);
    TestInputMouseAt(b, WM_LBUTTONDOWN, 1, 2); // captured: a gets it, in its own coordinates
    ReleaseCapture();
    TestPumpMessages();
    EXPECT_EQ(joined(g_trace), "a CAPTURECHANGED\na LBUTTONDOWN 5,6\na LBUTTONUP\na LBUTTONDBLCLK 5,6\n"
                               "a LBUTTONUP\na LBUTTONDOWN 51,2\n");
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_LT(GetAsyncKeyState(VK_LBUTTON), 0);
}

// While a modal dialog has its owner disabled, clicks on the owner and its children go nowhere
// (they would start the owner's commands again, a second dialog over the first).
TEST_F(UserTest, ADisabledTopLevelWindowAndItsChildrenTakeNoClicks)
{
    HWND top = make(u"top", WS_POPUP | WS_VISIBLE, 100, 100, 100, 100);
    HWND a = make(u"a", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, 1);
    g_trace.clear();
    g_traced = {WM_LBUTTONDOWN, WM_LBUTTONUP};
    struct Case {
        HWND at;
        BOOL enabled;
        const char* trace;
    };
    for (const Case& c : {Case{a, FALSE, ""}, Case{top, FALSE, ""}, Case{a, TRUE, "a LBUTTONDOWN 5,6\na LBUTTONUP\n"}}) {
        EnableWindow(top, c.enabled);
        g_trace.clear();
        TestInputMouseAt(c.at, WM_LBUTTONDOWN, 5, 6);
        TestInputMouseAt(c.at, WM_LBUTTONUP, 5, 6);
        TestPumpMessages();
        EXPECT_EQ(joined(g_trace), c.trace) << (c.at == top ? "top" : "a") << " enabled " << c.enabled;
    }
}

LRESULT CALLBACK GlassProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    return m == WM_NCHITTEST ? HTTRANSPARENT : DefWindowProcW(h, m, wp, lp);
}

TEST_F(UserTest, ThePointerFindsTheUppermostChildThatTakesIt)
{
    WNDCLASSW glass{};
    glass.lpfnWndProc = GlassProc;
    glass.lpszClassName = u"QvGlass";
    RegisterClassW(&glass);
    // Made first, a glass pane lies over the others and lets the pointer through (as a group
    // box does); a disabled child takes no pointer either.
    HWND top = make(u"top", WS_POPUP | WS_VISIBLE, 300, 300, 100, 100);
    HWND pane = CreateWindowExW(0, u"QvGlass", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 50, top, nullptr, nullptr, nullptr);
    HWND off = make(u"off", WS_CHILD | WS_VISIBLE | WS_DISABLED, 10, 10, 30, 30, top, 1);
    HWND under = make(u"under", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top, 2);
    HWND inner = make(u"inner", WS_CHILD | WS_VISIBLE, 60, 60, 20, 20, under, 3);
    ASSERT_TRUE(pane && off && under && inner);
    const struct {
        POINT at;
        HWND want;
    } cases[] = {
        {{320, 320}, under}, // the disabled child under the glass: the next that takes it
        {{370, 320}, under}, // under the glass
        {{370, 370}, inner}, // a child of the child
        {{350, 390}, under},
        {{450, 450}, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowFromPoint(c.at), c.want) << c.at.x << "," << c.at.y;
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{20, 20}), pane) << "all children, as they lie";
    DestroyWindow(pane);
    UnregisterClassW(u"QvGlass", nullptr);
}

TEST_F(UserTest, AnOwnedPopupIsATopLevelWindowNotAChildOfItsOwner)
{
    HWND owner = make(u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND child = make(u"child", WS_CHILD | WS_VISIBLE, 0, 0, 200, 200, owner, 1);
    HWND popup = make(u"popup", WS_POPUP | WS_VISIBLE, 50, 50, 60, 60, owner);
    ASSERT_TRUE(child && popup);
    EXPECT_EQ(GetWindow(owner, GW_CHILD), child);
    EXPECT_EQ(GetWindow(child, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
    EXPECT_FALSE(IsChild(owner, popup));
    std::vector<HWND> kids;
    EnumChildWindows(
        owner,
        [](HWND h, LPARAM lp) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&kids));
    EXPECT_EQ(kids, std::vector<HWND>{child});
    EXPECT_EQ(WindowFromPoint(POINT{70, 70}), popup) << "shown over its owner";
    // The owner's own picture holds its child, not the pop-up over it.
    SetWindowLongPtrW(child, GWLP_USERDATA, RGB(0, 0, 255));
    SetWindowLongPtrW(popup, GWLP_USERDATA, RGB(255, 0, 0));
    InvalidateRect(child, nullptr, TRUE);
    InvalidateRect(popup, nullptr, TRUE);
    const std::string png = (std::filesystem::temp_directory_path() / ("qv_owner_" + std::to_string(GetCurrentProcessId()) + ".png")).string();
    ASSERT_TRUE(UserSaveWindowPng(owner, png.c_str()));
    HBITMAP shot = GdiLoadBitmapPng(png.c_str());
    ASSERT_NE(shot, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, shot);
    EXPECT_EQ(GetPixel(dc, 70, 70), RGB(0, 0, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(shot);
    std::filesystem::remove(png);
}

LRESULT CALLBACK ValidateOnlyProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_PAINT) {
        ValidateRect(h, nullptr);
        return 0;
    }
    return DefWindowProcW(h, m, wp, lp);
}

TEST_F(UserTest, AWindowThatOnlyValidatesInItsPaintStillShowsItsBackground)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = ValidateOnlyProc;
    wc.lpszClassName = u"QvValidateOnly";
    wc.hbrBackground = CreateSolidBrush(RGB(0, 128, 0));
    RegisterClassW(&wc);
    HWND h = CreateWindowExW(0, u"QvValidateOnly", u"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(h, nullptr);
    const std::string png = (std::filesystem::temp_directory_path() / ("qv_validate_" + std::to_string(GetCurrentProcessId()) + ".png")).string();
    ASSERT_TRUE(UserSaveWindowPng(h, png.c_str()));
    HBITMAP shot = GdiLoadBitmapPng(png.c_str());
    ASSERT_NE(shot, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, shot);
    EXPECT_EQ(GetPixel(dc, 20, 15), RGB(0, 128, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(shot);
    std::filesystem::remove(png);
    DestroyWindow(h);
    UnregisterClassW(u"QvValidateOnly", nullptr);
    DeleteObject(wc.hbrBackground);
}

TEST_F(UserTest, MovingAChildPaintsAfreshWhatItsParentShowedWhereItStood)
{
    HWND parent = make(u"p", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 120, 60);
    SetWindowLongPtrW(parent, GWLP_USERDATA, RGB(0, 128, 0));
    HWND child = make(u"c", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, parent);
    SetWindowLongPtrW(child, GWLP_USERDATA, RGB(0, 0, 255));
    TestPumpMessages();
    RECT r;
    ASSERT_FALSE(GetUpdateRect(parent, &r, FALSE));

    // Moved without repainting: nothing is asked of the parent.
    MoveWindow(child, 14, 10, 20, 20, FALSE);
    EXPECT_FALSE(GetUpdateRect(parent, &r, FALSE));
    MoveWindow(child, 10, 10, 20, 20, FALSE);

    // An overlapping move invalidates the strip the child left, not what it still covers.
    SetWindowPos(child, nullptr, 16, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(GetUpdateRect(parent, &r, FALSE));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 16);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.bottom, 30);
    TestPumpMessages();

    // What the parent shows has changed while the child covered it (a grid's cell under its
    // editor): the place the child leaves shows the parent's picture of now.
    SetWindowLongPtrW(parent, GWLP_USERDATA, RGB(255, 255, 255));
    SetWindowPos(child, nullptr, 80, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    TestPumpMessages();
    const std::string png =
        (std::filesystem::temp_directory_path() / ("qv_childmove_" + std::to_string(GetCurrentProcessId()) + ".png"))
            .string();
    ASSERT_TRUE(UserSaveWindowPng(parent, png.c_str()));
    HBITMAP shot = GdiLoadBitmapPng(png.c_str());
    ASSERT_NE(shot, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, shot);
    EXPECT_EQ(GetPixel(dc, 25, 20), RGB(255, 255, 255)) << "where the child stood";
    EXPECT_EQ(GetPixel(dc, 90, 30), RGB(0, 0, 255)) << "the child";
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(shot);
    std::filesystem::remove(png);
}

// A message box is wide enough for its whole title beside the frame's icon and buttons, however
// short its text: "Orvanta Write" was cut to "Orva...rite".
TEST_F(UserTest, MessageBoxIsWideEnoughForItsTitle)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    for (const std::u16string title : {u"Orvanta Write", u"Orvanta Spreadsheet - Budget for the year 2027.qzc"}) {
        SIZE plain{};
        GetTextExtentPoint32W(dc, title.c_str(), int(title.size()), &plain);
        EXPECT_GE(qvuser::messageBoxCaptionWidth(title), plain.cx + 3 * GetSystemMetrics(SM_CXSIZE))
            << std::string(title.begin(), title.end());
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    EXPECT_GT(qvuser::messageBoxCaptionWidth(u"Orvanta Write - a longer title"), qvuser::messageBoxCaptionWidth(u"Orvanta Write"));
}

TEST_F(UserTest, MessageBoxAnswersWithDefaultOrScript)
{
    EXPECT_EQ(MessageBoxW(nullptr, u"Save changes?", u"Qv", MB_YESNOCANCEL | MB_DEFBUTTON2), IDNO);
    HeadlessScriptSetForTesting({HeadlessAnswer{u"changes", IDCANCEL, {}}});
    EXPECT_EQ(MessageBoxW(nullptr, u"Save changes?", u"Qv", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxW(nullptr, u"Save changes?", u"Qv", MB_YESNOCANCEL), IDYES); // used once
    auto log = HeadlessLogTakeForTesting();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], u"MessageBox \"Qv\": Save changes? -> No (default)");
    EXPECT_EQ(log[1], u"MessageBox \"Qv\": Save changes? -> Cancel (scripted)");
}

// A box nobody answers is echoed on standard error only when asked for; without the echo its
// text is said once, plainly, or held for the message of the print that failed.
TEST_F(UserTest, MessageBoxEchoOnlyWhenAskedAndItsTextSaidOnce)
{
    HeadlessEchoSetForTesting(FALSE);
    ::testing::internal::CaptureStderr();
    MessageBoxW(nullptr, u"The file x.qzw is damaged.", u"Qv", MB_OK);
    HeadlessHoldNotices(TRUE);
    MessageBoxW(nullptr, u"Held until the print says why.", u"Qv", MB_OK);
    const std::vector<std::u16string> held = HeadlessTakeNotices();
    MessageBoxW(nullptr, u"Said when the hold ends.", u"Qv", MB_OK);
    const std::string whileHeld = ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStderr();
    HeadlessHoldNotices(FALSE);
    const std::string afterHold = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(whileHeld, "The file x.qzw is damaged.\n");
    EXPECT_EQ(held, std::vector<std::u16string>{u"Held until the print says why."});
    EXPECT_EQ(afterHold, "Said when the hold ends.\n");
    // The tests' record keeps every box whatever is said.
    EXPECT_EQ(HeadlessLogTakeForTesting().size(), 3u);
    HeadlessEchoSetForTesting(TRUE);
    ::testing::internal::CaptureStderr();
    MessageBoxW(nullptr, u"Echoed.", u"Qv", MB_OK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "MessageBox \"Qv\": Echoed. -> OK (default)\n");
    HeadlessLogTakeForTesting();
    HeadlessEchoSetForTesting(FALSE);
}

TEST_F(UserTest, RegisteredMessagesAndClassesAreUnique)
{
    UINT a = RegisterWindowMessageW(u"QvPing");
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageW(u"QVPING"), a);
    EXPECT_NE(RegisterWindowMessageW(u"QvPong"), a);
    EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TraceProc;
    wc.lpszClassName = u"QvTrace";
    EXPECT_EQ(RegisterClassExW(&wc), 0);
    EXPECT_EQ(CreateWindowExW(0, u"Nope", nullptr, 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(UserTest, AChildsFrameEdgesAndScrollBarsArePaintedInTheComposedPicture)
{
    struct Case {
        DWORD style, exStyle;
    };
    const Case cases[] = {
        {WS_VSCROLL, 0},
        {WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE},
        {WS_BORDER | WS_HSCROLL, 0},
        {WS_CAPTION | WS_THICKFRAME, WS_EX_STATICEDGE},
    };
    // A parent that paints nothing, wholly covered by the child: every pixel is the child's.
    UserMarkUnpaintedForTesting(TRUE);
    WNDCLASSW bare{};
    bare.lpfnWndProc = DefWindowProcW;
    bare.lpszClassName = u"QvBareParent";
    RegisterClassW(&bare);
    for (const Case& c : cases) {
        HWND top = CreateWindowExW(0, u"QvBareParent", u"top", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_TRUE(top);
        HWND child = CreateWindowExW(c.exStyle, u"QvTrace", u"kid", WS_CHILD | WS_VISIBLE | c.style, 0, 0, 200, 150,
                                     top, nullptr, nullptr, nullptr);
        ASSERT_TRUE(child);
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 20, 40, 0};
        SetScrollInfo(child, SB_VERT, &si, TRUE);
        RECT bounds{};
        EXPECT_EQ(UserCountUnpaintedPixelsForTesting(top, &bounds), 0)
            << std::hex << c.style << " " << c.exStyle << std::dec << ": " << bounds.left << "," << bounds.top << " "
            << bounds.right << "," << bounds.bottom;
        DestroyWindow(top);
    }
    UserMarkUnpaintedForTesting(FALSE);
}

} // namespace

namespace {

LRESULT CALLBACK MinMaxProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_GETMINMAXINFO && GetWindowLongPtrW(h, GWLP_USERDATA)) {
        auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
        mmi->ptMinTrackSize = POINT{200, 150};
        mmi->ptMaxTrackSize = POINT{700, 500};
        return 0;
    }
    return DefWindowProcW(h, m, wp, lp);
}

} // namespace

TEST_F(UserTest, OverlappedAndSizableWindowsKeepWithinTheirTrackingSizes)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = MinMaxProc;
    wc.lpszClassName = u"QvMinMax";
    RegisterClassW(&wc);
    const struct {
        DWORD style;
        bool own; // the window answers WM_GETMINMAXINFO itself
        SIZE asked, kept;
    } cases[] = {
        // The screens' extent and the frame: 1920 x 1080 headless, 12 more.
        {WS_OVERLAPPEDWINDOW, false, {32767, 32767}, {1932, 1092}},
        {WS_OVERLAPPEDWINDOW, false, {800, 600}, {800, 600}},
        {WS_OVERLAPPEDWINDOW, false, {10, 10}, {112, 27}},
        {WS_POPUP | WS_THICKFRAME, false, {32767, 32767}, {1932, 1092}},
        {WS_OVERLAPPEDWINDOW, true, {32767, 100}, {700, 150}},
        // A pop-up without a sizing frame is not tracked: a menu or a list takes what it asks.
        {WS_POPUP, false, {3000, 2500}, {3000, 2500}},
    };
    for (const auto& c : cases) {
        HWND h = CreateWindowW(u"QvMinMax", u"", c.style, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(h, nullptr);
        SetWindowLongPtrW(h, GWLP_USERDATA, c.own ? 1 : 0);
        SetWindowPos(h, nullptr, 0, 0, c.asked.cx, c.asked.cy, SWP_NOMOVE | SWP_NOZORDER);
        RECT r;
        GetWindowRect(h, &r);
        EXPECT_EQ(r.right - r.left, c.kept.cx) << c.style << " " << c.asked.cx;
        EXPECT_EQ(r.bottom - r.top, c.kept.cy) << c.style << " " << c.asked.cy;
        DestroyWindow(h);
    }
}

TEST_F(UserTest, TheComposedPictureIsTheSurfaceWhateverMappingAKeptDcHolds)
{
    HWND top = make(u"top", WS_POPUP | WS_VISIBLE, 0, 0, 80, 20);
    UpdateWindow(top);
    // A window that keeps its DC with the viewport moved, as a slide show keeps its own.
    HDC kept = GetDC(top);
    ASSERT_TRUE(kept);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    struct Mapping {
        int mapMode;
        POINT viewport;
        SIZE windowExt, viewportExt;
        int redAt, whiteAt; // device columns
    };
    for (const Mapping& m : {Mapping{MM_TEXT, {50, 0}, {1, 1}, {1, 1}, 55, 5},
                             Mapping{MM_ANISOTROPIC, {20, 0}, {1, 1}, {2, 2}, 25, 45}}) {
        RECT all{0, 0, 80, 20};
        FillRect(kept, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetMapMode(kept, m.mapMode);
        SetWindowExtEx(kept, m.windowExt.cx, m.windowExt.cy, nullptr);
        SetViewportExtEx(kept, m.viewportExt.cx, m.viewportExt.cy, nullptr);
        SetViewportOrgEx(kept, m.viewport.x, m.viewport.y, nullptr);
        RECT box{0, 0, 10, 10};
        FillRect(kept, &box, red);
        const auto path = std::filesystem::temp_directory_path() / ("qvuser-kept-" + std::to_string(::getpid()) + ".png");
        ASSERT_TRUE(UserSaveWindowPng(top, path.string().c_str()));
        HBITMAP shown = GdiLoadBitmapPng(path.string().c_str());
        std::filesystem::remove(path);
        ASSERT_TRUE(shown);
        HDC reader = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(reader, shown);
        EXPECT_EQ(GetPixel(reader, m.redAt, 2), RGB(255, 0, 0)) << m.viewport.x;
        EXPECT_EQ(GetPixel(reader, m.whiteAt, 2), RGB(255, 255, 255)) << m.viewport.x;
        SelectObject(reader, old);
        DeleteDC(reader);
        DeleteObject(shown);
        SetMapMode(kept, MM_TEXT);
        SetViewportOrgEx(kept, 0, 0, nullptr);
    }
    DeleteObject(red);
    ReleaseDC(top, kept);
}
