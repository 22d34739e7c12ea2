#include "platform/user/Display.h"

#include "platform/user/Imm.h"
#include "platform/user/WinUser.h"
#include "platform/user/internal/UserState.h"
#include "platform/win/LastError.h"
#include "platform/win/Sync.h"
#include "platform/win/Thread.h"
#include "platform/win/Time.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <climits>
#include <vector>

namespace {

const HMONITOR kMonitor = (HMONITOR)(ULONG_PTR)0x10001;
std::atomic<uintptr_t> g_layout{0x04090409};
std::atomic<bool> g_screenSaver{false};
// The work area SPI_SETWORKAREA set (the whole screen until then).
std::mutex g_workAreaLock;
bool g_workAreaSet = false;
RECT g_workArea{};
std::vector<RECT> g_monitors; // simulated ones; empty: the one screen (under g_workAreaLock)

RECT screen() { return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// The simulated monitors, else the display's, else the one screen; and the primary's work area
// unless SPI_SETWORKAREA set one.
std::vector<RECT> monitors(RECT* workArea = nullptr)
{
    {
        std::lock_guard<std::mutex> hold(g_workAreaLock);
        if (!g_monitors.empty()) {
            if (workArea)
                *workArea = g_workAreaSet ? g_workArea : g_monitors.front();
            return g_monitors;
        }
    }
    std::vector<RECT> shown;
    RECT work{};
    if (!qvuser::displayMonitors(shown, work)) {
        shown = {screen()};
        work = shown.front();
    }
    if (workArea) {
        std::lock_guard<std::mutex> hold(g_workAreaLock);
        *workArea = g_workAreaSet ? g_workArea : work;
    }
    return shown;
}

// The monitor with the largest overlap; the primary one or none when nothing overlaps.
HMONITOR monitorFor(const RECT& r, DWORD flags)
{
    const std::vector<RECT> all = monitors();
    LONGLONG best = -1;
    size_t index = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        RECT hit;
        if (!IntersectRect(&hit, &all[i], &r))
            continue;
        const LONGLONG area = LONGLONG(hit.right - hit.left) * (hit.bottom - hit.top);
        if (area > best) {
            best = area;
            index = i;
        }
    }
    if (best < 0 && flags == MONITOR_DEFAULTTONULL)
        return nullptr;
    return (HMONITOR)(ULONG_PTR)(0x10001 + index);
}

} // namespace

void DisplaySetMonitorsForTesting(const RECT* list, int count)
{
    std::lock_guard<std::mutex> hold(g_workAreaLock);
    g_monitors.assign(list, list + (list && count > 0 ? count : 0));
}

int DisplayMonitorCount() { return int(monitors().size()); }

HMONITOR MonitorFromWindow(HWND h, DWORD flags)
{
    RECT r;
    if (!GetWindowRect(h, &r))
        return flags == MONITOR_DEFAULTTONULL ? nullptr : kMonitor;
    if (IsRectEmpty(&r)) // an empty rectangle still lies somewhere
        r = RECT{r.left, r.top, r.left + 1, r.top + 1};
    return monitorFor(r, flags);
}

HMONITOR MonitorFromPoint(POINT p, DWORD flags) { return monitorFor(RECT{p.x, p.y, p.x + 1, p.y + 1}, flags); }

HMONITOR MonitorFromRect(const RECT* r, DWORD flags)
{
    return r ? monitorFor(*r, flags) : (flags == MONITOR_DEFAULTTONULL ? nullptr : kMonitor);
}

BOOL GetMonitorInfoW(HMONITOR m, LPMONITORINFO mi)
{
    RECT work;
    const std::vector<RECT> all = monitors(&work);
    const size_t index = size_t((ULONG_PTR)m - 0x10001);
    if ((ULONG_PTR)m < 0x10001 || index >= all.size() || !mi || mi->cbSize < sizeof(MONITORINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    mi->rcMonitor = all[index];
    mi->rcWork = index == 0 ? work : all[index];
    mi->dwFlags = index == 0 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

BOOL SystemParametersInfoW(UINT action, UINT param, PVOID pv, UINT)
{
    auto putUint = [&](UINT v) {
        if (!pv)
            return FALSE;
        *static_cast<UINT*>(pv) = v;
        return TRUE;
    };
    auto putBool = [&](BOOL v) {
        if (!pv)
            return FALSE;
        *static_cast<BOOL*>(pv) = v;
        return TRUE;
    };
    switch (action) {
    case SPI_GETWORKAREA: {
        if (!pv)
            return FALSE;
        RECT work;
        monitors(&work);
        *static_cast<RECT*>(pv) = work;
        return TRUE;
    }
    case SPI_SETWORKAREA: {
        std::lock_guard<std::mutex> hold(g_workAreaLock);
        // Null: the whole screen again.
        g_workAreaSet = pv != nullptr;
        if (pv)
            g_workArea = *static_cast<const RECT*>(pv);
        return TRUE;
    }
    case SPI_GETWHEELSCROLLLINES:
    case SPI_GETWHEELSCROLLCHARS: return putUint(3);
    case SPI_GETKEYBOARDDELAY: return putUint(1);
    case SPI_GETKEYBOARDSPEED: return putUint(31);
    case SPI_GETDRAGFULLWINDOWS: return putBool(TRUE);
    case SPI_GETFONTSMOOTHING: return putBool(TRUE);
    case SPI_GETSCREENSAVEACTIVE: return putBool(g_screenSaver.load());
    case SPI_SETSCREENSAVEACTIVE: g_screenSaver = param != 0; return TRUE;
    case SPI_SETICONS: return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

HKL GetKeyboardLayout(DWORD) { return (HKL)g_layout.load(); }

HKL ActivateKeyboardLayout(HKL hkl, UINT)
{
    uintptr_t old = g_layout.load();
    if ((uintptr_t)hkl == HKL_NEXT || (uintptr_t)hkl == HKL_PREV)
        return (HKL)old;
    if (!hkl) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    g_layout = (uintptr_t)hkl;
    if ((uintptr_t)hkl != old)
        qvuser::ImeLayoutChanged(hkl);
    return (HKL)old;
}

DWORD MsgWaitForMultipleObjects(DWORD n, const HANDLE* handles, BOOL all, DWORD ms, DWORD mask)
{
    ULONGLONG start = GetTickCount64();
    if (n == 0) {
        // The queue alone: sleep until it is woken (a message, the display's input) or the time is
        // up, looking again every 10 ms for timers that come due without a wake-up.
        qvuser::State& s = qvuser::state();
        std::unique_lock lk(s.mu);
        qvuser::ThreadQueue& q = qvuser::queueOf(GetCurrentThreadId());
        for (;;) {
            if (mask && !q.displayEvents.empty())
                return WAIT_OBJECT_0;
            lk.unlock();
            if (mask && HIWORD(GetQueueStatus(mask)))
                return WAIT_OBJECT_0;
            lk.lock();
            const ULONGLONG now = GetTickCount64();
            if (ms != INFINITE && now - start >= ms)
                return WAIT_TIMEOUT;
            ULONGLONG wait = 10;
            if (ms != INFINITE)
                wait = std::min<ULONGLONG>(wait, start + ms - now);
            q.cv.wait_for(lk, std::chrono::milliseconds(wait));
        }
    }
    for (;;) {
        if (n > 0) {
            DWORD r = WaitForMultipleObjects(n, handles, all, 0);
            if (r != WAIT_TIMEOUT)
                return r;
        }
        if (mask && HIWORD(GetQueueStatus(mask)))
            return WAIT_OBJECT_0 + n;
        if (ms != INFINITE && GetTickCount64() - start >= ms)
            return WAIT_TIMEOUT;
        Sleep(1);
    }
}
