/*
 * Checks the CWnd wrapper through window handles: message order from creation to destruction,
 * self-deletion, message-map routing, superclassing, subclassing and command UI updates. A logging
 * window class appends a string for the messages it handles to one shared log, and the tests clear
 * that log at chosen points and compare what arrives afterwards. A plain window procedure outside
 * the map gives a recognisable reply and counts clicks, which shows which of the two handled a
 * message. The fixture turns on the test clock before a test, so timers can be stepped by exact
 * amounts.
 */
#include "platform/mfcui/Wnd.h"
#include "platform/user/TestInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;

class CLogWnd : public CWnd {
public:
    // Only for objects made with new: PostNcDestroy then deletes the object, which would be
    // invalid for the windows the other tests keep on the stack.
    bool m_deleteSelf = false;
    // Never reset between tests, so a test compares it with a value read beforehand.
    static inline int s_deleted = 0;
    ~CLogWnd() override { ++s_deleted; }

    int OnCreate(LPCREATESTRUCT cs)
    {
        g_log.push_back("create " + std::to_string(cs->cx) + "x" + std::to_string(cs->cy));
        return CWnd::OnCreate(cs);
    }
    void OnSize(UINT, int cx, int cy) { g_log.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy)); }
    void OnMove(int, int) { g_log.push_back("move"); }
    // BeginPaint clears the update region; without the pair Windows would keep sending WM_PAINT.
    void OnPaint()
    {
        PAINTSTRUCT ps;
        BeginPaint(m_hWnd, &ps);
        EndPaint(m_hWnd, &ps);
        g_log.push_back("paint");
    }
    void OnTimer(UINT_PTR id) { g_log.push_back("timer " + std::to_string(id)); }
    void OnDestroy()
    {
        g_log.push_back("destroy");
        CWnd::OnDestroy();
    }
    // Logs before calling the base, because the base leads on to PostNcDestroy, which may delete
    // this object. Nothing here may touch a member after that call.
    void OnNcDestroy()
    {
        g_log.push_back("ncdestroy");
        CWnd::OnNcDestroy();
    }
    void OnLButtonDown(UINT, CPoint pt) { g_log.push_back("click " + std::to_string(pt.x) + "," + std::to_string(pt.y)); }
    void OnFileSave() { g_log.push_back("command save"); }
    void OnUpdateSave(CCmdUI* ui) { ui->Enable(FALSE); }
    // The reply depends on wParam, so 21 giving 42 proves that both the argument and the result
    // pass through the map.
    LRESULT OnUser(WPARAM w, LPARAM) { return LRESULT(w * 2); }
    void PostNcDestroy() override
    {
        g_log.push_back("postncdestroy");
        if (m_deleteSelf)
            delete this;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLogWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_MOVE()
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_NCDESTROY()
    ON_WM_LBUTTONDOWN()
    ON_COMMAND(0xE103, &CLogWnd::OnFileSave)
    ON_UPDATE_COMMAND_UI(0xE103, &CLogWnd::OnUpdateSave)
    ON_MESSAGE(WM_USER + 1, &CLogWnd::OnUser)
END_MESSAGE_MAP()

int g_plainCalls = 0;
LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_USER + 7)
        return 77;
    if (m == WM_LBUTTONDOWN)
        ++g_plainCalls;
    return DefWindowProcW(h, m, w, l);
}

class WndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        UserTestClockEnableForTesting(TRUE);
    }
    void TearDown() override
    {
        // Drains messages a test left queued while the test clock is still on.
        TestPumpMessages();
        UserTestClockEnableForTesting(FALSE);
    }
};

} // namespace

TEST_F(WndTest, CreationSizePaintAndDestructionArriveInOrder)
{
    CLogWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), u"Log", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, nullptr, nullptr));
    ASSERT_NE(wnd.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
    ASSERT_GE(g_log.size(), 3u);
    EXPECT_EQ(g_log[0], "create 300x200");
    // Only the prefix is compared: WM_SIZE carries the client size, which depends on the frame,
    // while the create entry holds the outer 300x200.
    EXPECT_EQ(g_log[1].rfind("size ", 0), 0u);
    EXPECT_EQ(g_log[2], "move");

    wnd.ShowWindow(SW_SHOW);
    wnd.UpdateWindow();
    // The first showing has logged its own entries by now; dropping them leaves just the one paint
    // that Invalidate and UpdateWindow force.
    g_log.clear();
    wnd.Invalidate();
    wnd.UpdateWindow();
    EXPECT_EQ(g_log, std::vector<std::string>{"paint"});

    g_log.clear();
    // Kept because m_hWnd is null after destruction, and the checks below still need the old
    // handle.
    HWND h = wnd.m_hWnd;
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_EQ(g_log, (std::vector<std::string>{"destroy", "ncdestroy", "postncdestroy"}));
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(WndTest, SelfDeletingWindowGoesInPostNcDestroy)
{
    auto* wnd = new CLogWnd;
    wnd->m_deleteSelf = true;
    ASSERT_TRUE(wnd->CreateEx(0, nullptr, u"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    // Read before the destruction, after which wnd points to a deleted object and must not be
    // used.
    int before = CLogWnd::s_deleted;
    ::DestroyWindow(wnd->m_hWnd);
    EXPECT_EQ(CLogWnd::s_deleted, before + 1);
}

TEST_F(WndTest, CommandsMessagesAndTimersReachTheMap)
{
    CLogWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    g_log.clear();
    EXPECT_EQ(wnd.SendMessage(WM_COMMAND, MAKEWPARAM(0xE103, 0), 0), 1);
    EXPECT_EQ(wnd.SendMessage(WM_USER + 1, 21, 0), 42);
    wnd.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 7));

    CCmdUI ui;
    ui.m_nID = 0xE103;
    ui.DoUpdate(&wnd, TRUE);
    EXPECT_TRUE(ui.m_bEnableChanged);

    wnd.SetTimer(3, 1000);
    TestPumpMessages();
    // 999 of the 1000 ms have passed, so nothing fires; the 1 ms further on completes the period
    // and gives exactly one entry.
    UserTestClockAdvanceForTesting(999);
    TestPumpMessages();
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "timer 3"), 0);
    UserTestClockAdvanceForTesting(1);
    TestPumpMessages();
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "timer 3"), 1);
    wnd.KillTimer(3);
    UserTestClockAdvanceForTesting(5000);
    TestPumpMessages();
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "timer 3"), 1);
    EXPECT_EQ(g_log[0], "command save");
    EXPECT_EQ(g_log[1], "click 5,7");
}

TEST_F(WndTest, ForeignClassesAreSuperclassedAndSubclassedWindowsKeepTheirProcedure)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &PlainProc;
    wc.lpszClassName = u"QvPlainTestClass";
    RegisterClassExW(&wc);

    CLogWnd created;
    ASSERT_TRUE(created.CreateEx(0, u"QvPlainTestClass", u"", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr));
    EXPECT_EQ(g_log.front(), "create 40x30");
    EXPECT_EQ(created.SendMessage(WM_USER + 7), 77) << "unmapped messages reach the class procedure";

    HWND plain = CreateWindowExW(0, u"QvPlainTestClass", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    CLogWnd sub;
    ASSERT_TRUE(sub.SubclassWindow(plain));
    EXPECT_FALSE(CWnd().Attach(plain)) << "one object a window";
    g_log.clear();
    // The map answers this one, 4 * 2 = 8, while WM_USER + 7 has no entry and falls through to
    // PlainProc's 77.
    EXPECT_EQ(SendMessageW(plain, WM_USER + 1, 4, 0), 8);
    EXPECT_EQ(SendMessageW(plain, WM_USER + 7, 0, 0), 77);
    int before = g_plainCalls;
    SendMessageW(plain, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(g_plainCalls, before) << "the map's handler did not call Default";
    EXPECT_EQ(sub.UnsubclassWindow(), plain);
    SendMessageW(plain, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(g_plainCalls, before + 1);
    // No object is bound to the window after UnsubclassWindow, so the test destroys it by handle.
    DestroyWindow(plain);
}

TEST_F(WndTest, CmdUISetsTheStateOfAWindowItem)
{
    CLogWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    CWnd item;
    ASSERT_TRUE(item.Create(nullptr, u"old", WS_VISIBLE, CRect(0, 0, 20, 10), &parent, 0xE103));
    CCmdUI ui;
    ui.m_nID = 0xE103;
    ui.m_pOther = &item;
    ui.DoUpdate(&parent, TRUE); // the parent's update handler disables save
    EXPECT_FALSE(item.IsWindowEnabled());
    // Called directly, without DoUpdate, so the parent's handler does not run again and the item
    // stays enabled.
    ui.Enable(TRUE);
    EXPECT_TRUE(item.IsWindowEnabled());
    ui.SetText(u"Save now");
    CString text;
    item.GetWindowText(text);
    EXPECT_EQ(text, CString(u"Save now"));
}
