/*
 * Keeps a list of timers and runs their routines one at a time on a thread that the first accepted
 * timeSetEvent starts. The thread picks the earliest due timer, drops the lock for the call and
 * looks again; with nothing due it records the clock value it looked at and sleeps briefly. One
 * mutex guards the list, the counters and the test switches. timeKillEvent and
 * TimerSettleForTesting block on the idle condition, which the thread signals after each routine
 * and each pass without a due timer.
 */
#include "platform/winmm/MmSystem.h"

#include "platform/user/TestInput.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct MmTimer {
    UINT id = 0;
    UINT delay = 1;
    LPTIMECALLBACK proc = nullptr;
    DWORD_PTR user = 0;
    bool periodic = false;
    // A tick count that may have wrapped: set at 0xFFFFFFFB with a delay of 10 it becomes 5, and
    // reached() still orders the two correctly.
    DWORD due = 0;
};

// Due when the clock has reached `due` (the tick count wraps, so compare the signed distance).
bool reached(DWORD now, DWORD due) { return int32_t(now - due) >= 0; }

struct TimerState {
    std::mutex mu;
    std::condition_variable wake;  // the timer thread: a timer was added or a test waits
    std::condition_variable idle;  // waiters: a routine ended or the thread found nothing due
    std::vector<MmTimer> timers;
    UINT nextId = 1;
    UINT running = 0;             // the timer whose routine runs now
    bool idleAt = false;          // the thread found nothing due at idleClock
    DWORD idleClock = 0;
    int periods = 0;
    bool failSetEvent = false, failBeginPeriod = false;
    bool stop = false;
    std::thread thread;
    std::thread::id threadId;

    TimerState()
    {
        // The window layer's clock outlives the thread that reads it.
        (void)UserTickCount();
    }
    ~TimerState()
    {
        {
            // Set under the lock, so the thread cannot test stop and then fall asleep past the
            // notification.
            std::lock_guard g(mu);
            stop = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
    }

    void run()
    {
        std::unique_lock lk(mu);
        while (!stop) {
            const DWORD now = UserTickCount();
            auto due = timers.end();
            // The strict comparison keeps the first timer added when two are due at the same tick.
            for (auto it = timers.begin(); it != timers.end(); ++it)
                if (reached(now, it->due) && (due == timers.end() || int32_t(it->due - due->due) < 0))
                    due = it;
            if (due != timers.end()) {
                // A copy, because the list may change while the lock is released below.
                const MmTimer t = *due;
                if (!t.periodic)
                    timers.erase(due);
                running = t.id;
                idleAt = false;
                // Routines may call timeSetEvent or timeKillEvent, which take this same
                // non-recursive mutex.
                lk.unlock();
                t.proc(t.id, 0, t.user, 0, 0);
                lk.lock();
                running = 0;
                if (t.periodic) {
                    // Searched again by id, since the routine or another thread may have killed
                    // the timer or moved the elements meanwhile.
                    auto it = std::find_if(timers.begin(), timers.end(), [&](const MmTimer& m) { return m.id == t.id; });
                    // Missed periods are not made up: the next run is one period after this one.
                    if (it != timers.end())
                        it->due = std::max(UserTickCount(), now) + t.delay;
                }
                idle.notify_all();
                continue;
            }
            idleAt = true;
            idleClock = now;
            idle.notify_all();
            if (timers.empty()) {
                wake.wait(lk);
                continue;
            }
            // The test clock moves without telling anyone: look again soon.
            DWORD soonest = UINT32_MAX;
            for (const MmTimer& t : timers)
                soonest = std::min<DWORD>(soonest, t.due - now);
            // Even a timer 500 ms away gives a sleep of only 2 ms, which bounds how late a moved
            // clock is noticed.
            wake.wait_for(lk, std::chrono::milliseconds(std::clamp<DWORD>(soonest, 1, 2)));
        }
    }
};

TimerState& state()
{
    static TimerState s;
    return s;
}

} // namespace

MMRESULT timeBeginPeriod(UINT period)
{
    TimerState& s = state();
    std::lock_guard g(s.mu);
    if (period == 0 || s.failBeginPeriod)
        return TIMERR_NOCANDO;
    ++s.periods;
    return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT period)
{
    TimerState& s = state();
    std::lock_guard g(s.mu);
    // Only a count is kept, so the period passed here is not compared with the one begun.
    if (period == 0 || s.periods == 0)
        return TIMERR_NOCANDO;
    --s.periods;
    return TIMERR_NOERROR;
}

DWORD timeGetTime() { return UserTickCount(); }

MMRESULT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK proc, DWORD_PTR user, UINT flags)
{
    TimerState& s = state();
    std::lock_guard g(s.mu);
    if (!proc || delay == 0 || s.failSetEvent)
        return 0;
    if (!s.thread.joinable()) {
        // mu is held here and run() takes it first, so threadId is stored before a routine can
        // reach timeKillEvent.
        s.thread = std::thread([&s] { s.run(); });
        s.threadId = s.thread.get_id();
    }
    MmTimer t;
    t.id = s.nextId++;
    // 0 is skipped on wrap, as it means failure to callers and no running routine in `running`.
    if (s.nextId == 0)
        s.nextId = 1;
    t.delay = delay;
    t.proc = proc;
    t.user = user;
    t.periodic = (flags & TIME_PERIODIC) != 0;
    t.due = UserTickCount() + delay;
    s.timers.push_back(t);
    // The last finding of nothing due no longer holds for the longer list.
    s.idleAt = false;
    s.wake.notify_all();
    return t.id;
}

MMRESULT timeKillEvent(UINT id)
{
    TimerState& s = state();
    std::unique_lock lk(s.mu);
    auto it = std::find_if(s.timers.begin(), s.timers.end(), [&](const MmTimer& t) { return t.id == id; });
    const bool found = it != s.timers.end();
    // Erased before the wait, so a periodic timer whose routine is just running is not scheduled
    // again. The timer thread skips the wait because it would be waiting for itself.
    if (found)
        s.timers.erase(it);
    // Whoever kills a timer may free what its routine reads next.
    if (std::this_thread::get_id() != s.threadId)
        s.idle.wait(lk, [&] { return s.running != id || id == 0; });
    return found ? TIMERR_NOERROR : MMSYSERR_INVALPARAM;
}

void TimerSettleForTesting()
{
    TimerState& s = state();
    std::unique_lock lk(s.mu);
    if (!s.thread.joinable() || std::this_thread::get_id() == s.threadId)
        return;
    const DWORD target = UserTickCount();
    // Clearing the flag forces a fresh pass; an earlier one may predate the clock move.
    s.idleAt = false;
    s.wake.notify_all();
    s.idle.wait(lk, [&] { return s.idleAt && reached(s.idleClock, target); });
}

void TimerFailForTesting(BOOL setEvent, BOOL beginPeriod)
{
    TimerState& s = state();
    std::lock_guard g(s.mu);
    s.failSetEvent = setEvent != FALSE;
    s.failBeginPeriod = beginPeriod != FALSE;
}

int TimerPeriodCountForTesting()
{
    TimerState& s = state();
    std::lock_guard g(s.mu);
    return s.periods;
}

int TimerCountForTesting()
{
    TimerState& s = state();
    std::lock_guard g(s.mu);
    return int(s.timers.size());
}
