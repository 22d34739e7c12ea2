#include "platform/user/Display.h"
#include "platform/user/ScrollBar.h"

#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/Handle.h"
#include "platform/win/Sync.h"
#include "platform/win/Thread.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

HWND makePlain(DWORD style, int cx, int cy)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"QvPlain";
    RegisterClassW(&wc);
    return CreateWindowW(u"QvPlain", u"", style, 0, 0, cx, cy, nullptr, nullptr, nullptr, nullptr);
}

TEST(ScrollBar, RangePageAndPositionClampAndShowTheBar)
{
    HWND h = makePlain(WS_POPUP, 200, 100);
    RECT rc;
    GetClientRect(h, &rc);
    EXPECT_EQ(rc.right, 200);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 500, 0};
    EXPECT_EQ(SetScrollInfo(h, SB_VERT, &si, TRUE), 90); // max - page + 1
    EXPECT_TRUE(GetWindowLongW(h, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(h, &rc);
    EXPECT_EQ(rc.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(SetScrollPos(h, SB_VERT, -5, TRUE), 90);
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 0);
    int lo, hi;
    EXPECT_TRUE(GetScrollRange(h, SB_VERT, &lo, &hi));
    EXPECT_EQ(hi, 99);
    si = SCROLLINFO{sizeof si, SIF_PAGE, 0, 0, 100, 0, 0}; // the page covers the range
    SetScrollInfo(h, SB_VERT, &si, TRUE);
    EXPECT_FALSE(GetWindowLongW(h, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(SetScrollInfo(h, SB_CTL, &si, TRUE), 0);
    DestroyWindow(h);
}

TEST(Display, OneMonitorAndSystemParameters)
{
    HWND h = makePlain(WS_POPUP, 10, 10);
    HMONITOR m = MonitorFromWindow(h, MONITOR_DEFAULTTONEAREST);
    MONITORINFO mi{sizeof mi, {}, {}, 0};
    ASSERT_TRUE(GetMonitorInfoW(m, &mi));
    EXPECT_EQ(mi.rcMonitor.right, 1920);
    EXPECT_EQ(MonitorFromPoint(POINT{5000, 5000}, MONITOR_DEFAULTTONULL), nullptr);
    UINT lines = 0;
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    EXPECT_EQ(lines, 3u);
    EXPECT_FALSE(SystemParametersInfoW(0x7777, 0, &lines, 0));
    EXPECT_EQ(LOWORD((ULONG_PTR)GetKeyboardLayout(0)), 0x0409);
    DestroyWindow(h);
}

TEST(Display, MsgWaitWakesForObjectsOrMessages)
{
    HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 20, QS_ALLINPUT), (DWORD)WAIT_TIMEOUT);
    PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 1000, QS_POSTMESSAGE), (DWORD)WAIT_OBJECT_0 + 1);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 0, 0), (DWORD)WAIT_TIMEOUT); // mask 0: no wake-up
    SetEvent(ev);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 1000, QS_POSTMESSAGE), (DWORD)WAIT_OBJECT_0);
    CloseHandle(ev);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

TEST(Display, MsgWaitOnTheQueueAloneWakesForAMessageFromAnotherThread)
{
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), (DWORD)WAIT_TIMEOUT);
    const DWORD me = GetCurrentThreadId();
    std::thread poster([me] { PostThreadMessageW(me, WM_USER + 1, 0, 0); });
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 10000, QS_POSTMESSAGE), (DWORD)WAIT_OBJECT_0);
    poster.join();
    MSG m;
    EXPECT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 1, WM_USER + 1, PM_REMOVE));
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, 0), (DWORD)WAIT_TIMEOUT); // mask 0: no wake-up
}

} // namespace
