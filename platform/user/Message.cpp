// Per-thread message queues, sent and posted messages, timers and the window layer's clock.
#include "platform/user/WinUser.h"

#include "platform/user/TestIdle.h"
#include "platform/user/TestInput.h"
#include "platform/user/internal/UserState.h"
#include "platform/win/LastError.h"
#include "platform/win/WinError.h"
#include "platform/win/Thread.h"
#include "platform/win/Time.h"

#include <algorithm>
#include <chrono>

namespace qvuser {

State& state()
{
    // Outlives every thread and static destructor that may still post.
    static State* s = [] {
        auto* st = new State;
        addSystemClasses(*st);
        return st;
    }();
    return *s;
}

Window* win(HWND h)
{
    State& s = state();
    auto it = s.windows.find((uintptr_t)h);
    return it == s.windows.end() ? nullptr : it->second.get();
}

ThreadQueue& queueOf(DWORD thread)
{
    auto& slot = state().queues[thread];
    if (!slot) {
        slot = std::make_shared<ThreadQueue>();
        slot->thread = thread;
    }
    return *slot;
}

ULONGLONG nowLocked()
{
    State& s = state();
    return s.testClock ? s.testNow : GetTickCount64();
}

void wakeAllLocked()
{
    for (auto& [id, q] : state().queues)
        q->cv.notify_all();
}

namespace {

// Nothing the thread could take now: no sent or posted message, no quit, no timer due.
bool nothingDueLocked(const ThreadQueue& q)
{
    if (!q.sent.empty() || !q.posted.empty() || q.quit || !q.displayEvents.empty())
        return false;
    const ULONGLONG now = nowLocked();
    for (const Timer& t : state().timers)
        if (t.thread == q.thread && t.due <= now)
            return false;
    return true;
}

// Marks the thread's queue ended when the thread exits, for a test waiting for it to be idle.
struct QueueOwner {
    DWORD thread = 0;
    ~QueueOwner()
    {
        if (!thread)
            return;
        State& s = state();
        std::lock_guard g(s.mu);
        if (auto it = s.queues.find(thread); it != s.queues.end())
            it->second->ended = true;
        s.idleCv.notify_all();
    }
};
thread_local QueueOwner t_queueOwner;

// The calling thread is about to wait for messages with none to take.
void beginIdleLocked(ThreadQueue& q)
{
    State& s = state();
    t_queueOwner.thread = q.thread;
    q.idle = true;
    q.idleEpoch = s.clockEpoch;
    s.idleCv.notify_all();
}

} // namespace

void setKeyLocked(BYTE* keys, UINT vk, bool down)
{
    BYTE& k = keys[vk & 0xFF];
    if (down && !(k & 0x80))
        k ^= 0x01; // toggles on each press
    k = (BYTE)((k & 0x01) | (down ? 0x80 : 0));
}

void dropWindowMessagesLocked(HWND h)
{
    for (auto& [id, q] : state().queues)
        q->posted.erase(std::remove_if(q->posted.begin(), q->posted.end(), [&](const MSG& m) { return m.hwnd == h; }),
                        q->posted.end());
}

LRESULT callProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    WNDPROC proc;
    {
        std::lock_guard g(state().mu);
        Window* w = win(h);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        proc = w->proc;
    }
    return proc ? proc(h, msg, wp, lp) : 0;
}

namespace {

// Runs one message another thread sent to this one; the lock is released around the call.
void runSentLocked(std::unique_lock<std::mutex>& lk, ThreadQueue& q)
{
    std::shared_ptr<SentMessage> sm = q.sent.front();
    q.sent.pop_front();
    ++q.inSend;
    lk.unlock();
    LRESULT r = callProc(sm->h, sm->msg, sm->w, sm->l);
    lk.lock();
    --q.inSend;
    sm->result = r;
    sm->done = true;
    if (!sm->notify)
        queueOf(sm->from).cv.notify_all();
}

bool inRange(UINT msg, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (msg >= lo && msg <= hi); }

bool windowMatches(HWND msgWnd, HWND filter)
{
    if (!filter)
        return true;
    if (filter == (HWND)(LONG_PTR)-1)
        return msgWnd == nullptr;
    if (msgWnd == filter)
        return true;
    for (Window* w = win(msgWnd); w && w->parent; w = win(w->parent))
        if (w->parent == filter)
            return true;
    return false;
}

bool visibleLocked(const Window* w)
{
    for (; w; w = w->parent ? win(w->parent) : nullptr)
        if (!(w->style & WS_VISIBLE))
            return false;
    return true;
}

MSG makeMsg(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    State& s = state();
    return MSG{h, m, wp, lp, (DWORD)nowLocked(), s.cursorPos};
}

// GetKeyState answers as of the input message the thread took last.
void syncKeysLocked(const MSG& m)
{
    BYTE* k = state().syncKeys;
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
        setKeyLocked(k, (UINT)m.wParam, down);
        if (m.message == WM_SYSKEYDOWN || m.message == WM_SYSKEYUP)
            k[VK_MENU] = (BYTE)((k[VK_MENU] & 0x01) | ((m.lParam & (1 << 29)) ? 0x80 : 0));
        return;
    }
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: setKeyLocked(k, VK_LBUTTON, true); return;
    case WM_LBUTTONUP: setKeyLocked(k, VK_LBUTTON, false); return;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: setKeyLocked(k, VK_RBUTTON, true); return;
    case WM_RBUTTONUP: setKeyLocked(k, VK_RBUTTON, false); return;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: setKeyLocked(k, VK_MBUTTON, true); return;
    case WM_MBUTTONUP: setKeyLocked(k, VK_MBUTTON, false); return;
    }
}

// The message loop's core: sent, posted, quit, paint, timer, in that order.
bool nextMessage(LPMSG out, HWND filter, UINT lo, UINT hi, UINT remove, bool wait)
{
    State& s = state();
    std::unique_lock lk(s.mu);
    DWORD tid = GetCurrentThreadId();
    ThreadQueue& q = queueOf(tid);
    for (;;) {
        if (!q.sent.empty()) {
            runSentLocked(lk, q);
            continue;
        }
        for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
            if (!inRange(it->message, lo, hi) || !windowMatches(it->hwnd, filter))
                continue;
            *out = *it;
            if (remove & PM_REMOVE) {
                q.posted.erase(it);
                syncKeysLocked(*out);
            }
            q.lastTime = (LONG)out->time;
            q.lastPos = (DWORD)MAKELONG((WORD)out->pt.x, (WORD)out->pt.y);
            if ((remove & PM_REMOVE) && (out->message == WM_KEYDOWN || out->message == WM_SYSKEYDOWN)) {
                lk.unlock(); // the display's key lock is never taken under this one
                displayKeyTaken(*out);
            }
            return true;
        }
        if (!q.displayEvents.empty()) {
            // Input and window changes of the display become messages on the windows' thread,
            // one at a time as the thread comes to take them after its posted messages: a
            // press is hit-tested and a capture taken by what the messages before it did.
            std::shared_ptr<void> event = std::move(q.displayEvents.front());
            q.displayEvents.pop_front();
            lk.unlock();
            displayHandleEvent(event.get());
            lk.lock();
            continue;
        }
        if (q.quit && inRange(WM_QUIT, lo, hi)) {
            *out = makeMsg(nullptr, WM_QUIT, (WPARAM)q.quitCode, 0);
            if (remove & PM_REMOVE)
                q.quit = false;
            return true;
        }
        bool painting = false;
        for (auto& [id, w] : s.windows) {
            if (w->thread != tid || !w->dirty || w->destroying || !visibleLocked(w.get()))
                continue;
            painting = true;
            if (!inRange(WM_PAINT, lo, hi) || !windowMatches(w->h, filter))
                continue;
            *out = makeMsg(w->h, WM_PAINT, 0, 0);
            return true;
        }
        // The paint round is over: what it drew goes to the display.
        if (!painting && displayPresentDueLocked(tid)) {
            lk.unlock();
            displayPresent(tid);
            lk.lock();
            continue;
        }
        if (inRange(WM_TIMER, lo, hi)) {
            ULONGLONG now = nowLocked();
            for (Timer& t : s.timers) {
                if (t.thread != tid || t.due > now || (t.h && !windowMatches(t.h, filter)) ||
                    (!t.h && filter && filter != (HWND)(LONG_PTR)-1))
                    continue;
                *out = makeMsg(t.h, WM_TIMER, t.id, (LPARAM)t.proc);
                if (remove & PM_REMOVE)
                    t.due = now + t.elapse;
                return true;
            }
        }
        // The caret's blink turns; the present above shows it.
        ULONGLONG caretWait = ~0ull;
        if (caretBlinkLocked(tid, caretWait))
            continue;
        if (!wait)
            return false;
        ULONGLONG next = ~0ull;
        if (!s.testClock)
            for (const Timer& t : s.timers)
                if (t.thread == tid)
                    next = std::min(next, t.due);
        if (nothingDueLocked(q))
            beginIdleLocked(q);
        ULONGLONG waitMs = caretWait;
        if (next != ~0ull) {
            ULONGLONG now = nowLocked();
            waitMs = std::min(waitMs, next > now ? next - now : 0);
        }
        if (waitMs == ~0ull)
            q.cv.wait(lk);
        else if (waitMs > 0)
            q.cv.wait_for(lk, std::chrono::milliseconds(waitMs));
        q.idle = false;
    }
}

BOOL post(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    State& s = state();
    std::lock_guard g(s.mu);
    DWORD thread = GetCurrentThreadId();
    if (h) {
        Window* w = win(h);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        thread = w->thread;
    }
    ThreadQueue& q = queueOf(thread);
    q.posted.push_back(makeMsg(h, m, wp, lp));
    q.cv.notify_all();
    return TRUE;
}

} // namespace

LRESULT sendMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    State& s = state();
    std::unique_lock lk(s.mu);
    Window* w = win(h);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    DWORD tid = GetCurrentThreadId();
    if (w->thread == tid) {
        lk.unlock();
        return callProc(h, msg, wp, lp);
    }
    auto sm = std::make_shared<SentMessage>(SentMessage{h, msg, wp, lp, 0, false, false, tid});
    ThreadQueue& target = queueOf(w->thread);
    target.sent.push_back(sm);
    target.cv.notify_all();
    ThreadQueue& mine = queueOf(tid);
    while (!sm->done) {
        if (!mine.sent.empty()) {
            runSentLocked(lk, mine);
            continue;
        }
        if (!win(h)) { // the target died before answering
            auto& list = queueOf(target.thread).sent;
            list.erase(std::remove(list.begin(), list.end(), sm), list.end());
            return 0;
        }
        mine.cv.wait(lk);
    }
    return sm->result;
}

} // namespace qvuser

using namespace qvuser;

LRESULT SendMessageW(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (h == HWND_BROADCAST) {
        std::vector<HWND> all;
        {
            std::lock_guard g(state().mu);
            all = state().topLevel;
        }
        for (HWND t : all)
            sendMessage(t, msg, wp, lp);
        return 0;
    }
    return sendMessage(h, msg, wp, lp);
}

BOOL SendNotifyMessageW(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    State& s = state();
    std::unique_lock lk(s.mu);
    Window* w = win(h);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->thread == GetCurrentThreadId()) {
        lk.unlock();
        callProc(h, msg, wp, lp);
        return TRUE;
    }
    auto sm = std::make_shared<SentMessage>(SentMessage{h, msg, wp, lp, 0, false, true, GetCurrentThreadId()});
    ThreadQueue& target = queueOf(w->thread);
    target.sent.push_back(sm);
    target.cv.notify_all();
    return TRUE;
}

BOOL PostMessageW(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (h == HWND_BROADCAST) {
        std::vector<HWND> all;
        {
            std::lock_guard g(state().mu);
            all = state().topLevel;
        }
        for (HWND t : all)
            post(t, msg, wp, lp);
        return TRUE;
    }
    return post(h, msg, wp, lp);
}

BOOL PostThreadMessageW(DWORD thread, UINT msg, WPARAM wp, LPARAM lp)
{
    State& s = state();
    std::lock_guard g(s.mu);
    if (thread == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ThreadQueue& q = queueOf(thread);
    q.posted.push_back(makeMsg(nullptr, msg, wp, lp));
    q.cv.notify_all();
    return TRUE;
}

void PostQuitMessage(int code)
{
    std::lock_guard g(state().mu);
    ThreadQueue& q = queueOf(GetCurrentThreadId());
    q.quit = true;
    q.quitCode = code;
    q.cv.notify_all();
}

BOOL GetMessageW(LPMSG msg, HWND h, UINT lo, UINT hi)
{
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (h && h != (HWND)(LONG_PTR)-1 && !IsWindow(h)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    nextMessage(msg, h, lo, hi, PM_REMOVE, true);
    return msg->message != WM_QUIT;
}

BOOL PeekMessageW(LPMSG msg, HWND h, UINT lo, UINT hi, UINT remove)
{
    if (!msg)
        return FALSE;
    return nextMessage(msg, h, lo, hi, remove, false);
}

BOOL WaitMessage()
{
    State& s = state();
    std::unique_lock lk(s.mu);
    ThreadQueue& q = queueOf(GetCurrentThreadId());
    // A due timer is input too: the caller's next peek takes it.
    if (nothingDueLocked(q)) {
        beginIdleLocked(q);
        q.cv.wait_for(lk, std::chrono::milliseconds(s.testClock ? 10 : 100));
        q.idle = false;
    }
    return TRUE;
}

BOOL InSendMessage()
{
    std::lock_guard g(state().mu);
    return queueOf(GetCurrentThreadId()).inSend > 0;
}

DWORD GetQueueStatus(UINT flags)
{
    State& s = state();
    std::lock_guard g(s.mu);
    DWORD tid = GetCurrentThreadId();
    ThreadQueue& q = queueOf(tid);
    DWORD st = 0;
    for (const MSG& m : q.posted) {
        if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST)
            st |= QS_KEY;
        else if (m.message == WM_MOUSEMOVE)
            st |= QS_MOUSEMOVE;
        else if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST)
            st |= QS_MOUSEBUTTON;
        else
            st |= QS_POSTMESSAGE;
    }
    if (!q.sent.empty())
        st |= QS_SENDMESSAGE;
    for (auto& [id, w] : s.windows)
        if (w->thread == tid && w->dirty)
            st |= QS_PAINT;
    ULONGLONG now = nowLocked();
    for (const Timer& t : s.timers)
        if (t.thread == tid && t.due <= now)
            st |= QS_TIMER;
    st &= flags;
    return MAKELONG(st, st);
}

LONG GetMessageTime()
{
    std::lock_guard g(state().mu);
    return queueOf(GetCurrentThreadId()).lastTime;
}

DWORD GetMessagePos()
{
    std::lock_guard g(state().mu);
    return queueOf(GetCurrentThreadId()).lastPos;
}

BOOL TranslateMessage(const MSG* m)
{
    if (!m || (m->message != WM_KEYDOWN && m->message != WM_SYSKEYDOWN))
        return FALSE;
    std::u16string typed;
    bool dead = false;
    if (displayKeyText(*m, typed, dead)) {
        if (typed.empty())
            return FALSE;
        // The characters come next, before any other queued message.
        std::lock_guard g(state().mu);
        ThreadQueue& q = queueOf(GetCurrentThreadId());
        const bool sys = m->message == WM_SYSKEYDOWN;
        const UINT kind = dead ? (sys ? WM_SYSDEADCHAR : WM_DEADCHAR) : (sys ? WM_SYSCHAR : WM_CHAR);
        for (auto it = typed.rbegin(); it != typed.rend(); ++it)
            q.posted.push_front(makeMsg(m->hwnd, kind, *it, m->lParam));
        q.cv.notify_all();
        return TRUE;
    }
    WCHAR c = 0;
    UINT vk = (UINT)m->wParam;
    bool shift, caps, ctrl;
    {
        std::lock_guard g(state().mu);
        const BYTE* k = state().syncKeys;
        shift = (k[VK_SHIFT] & 0x80) != 0;
        caps = (k[VK_CAPITAL] & 0x01) != 0;
        ctrl = (k[VK_CONTROL] & 0x80) != 0;
    }
    if (vk >= 'A' && vk <= 'Z')
        c = ctrl ? (WCHAR)(vk - 'A' + 1) : (WCHAR)((shift != caps) ? vk : vk + 32);
    else if (vk >= '0' && vk <= '9' && !shift)
        c = (WCHAR)vk;
    else if (vk == VK_SPACE)
        c = u' ';
    else if (vk == VK_RETURN)
        c = u'\r';
    else if (vk == VK_BACK)
        c = 8;
    else if (vk == VK_TAB)
        c = 9;
    else if (vk == VK_ESCAPE)
        c = 27;
    if (!c)
        return FALSE;
    // The character comes next, before any other queued message.
    std::lock_guard g(state().mu);
    ThreadQueue& q = queueOf(GetCurrentThreadId());
    MSG ch = makeMsg(m->hwnd, m->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, c, m->lParam);
    q.posted.push_front(ch);
    q.cv.notify_all();
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* m)
{
    if (!m)
        return 0;
    if (m->message == WM_TIMER && m->lParam) {
        // The timer may have been killed since the message was made.
        bool live = false;
        {
            std::lock_guard g(state().mu);
            for (const Timer& t : state().timers)
                live |= t.h == m->hwnd && t.id == m->wParam;
        }
        if (live)
            ((TIMERPROC)m->lParam)(m->hwnd, WM_TIMER, m->wParam, m->time);
        return 0;
    }
    if (!m->hwnd)
        return 0;
    return callProc(m->hwnd, m->message, m->wParam, m->lParam);
}

UINT RegisterWindowMessageW(LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string key(name);
    for (auto& c : key)
        if (c >= u'a' && c <= u'z')
            c = (char16_t)(c - 32);
    std::lock_guard g(state().mu);
    State& s = state();
    auto it = s.windowMessages.find(key);
    if (it != s.windowMessages.end())
        return it->second;
    if (s.nextWindowMessage == 0) { // all 0x4000 ids used
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    UINT id = s.nextWindowMessage++;
    if (s.nextWindowMessage > 0xFFFF)
        s.nextWindowMessage = 0;
    s.windowMessages.emplace(key, id);
    return id;
}

// ---- timers ----

UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    State& s = state();
    std::lock_guard g(s.mu);
    DWORD thread = GetCurrentThreadId();
    if (h) {
        Window* w = win(h);
        if (!w || w->thread != thread) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    }
    elapse = std::clamp<UINT>(elapse, 10, 0x7FFFFFFF);
    ULONGLONG due = nowLocked() + elapse;
    for (Timer& t : s.timers)
        if (t.h == h && t.id == id && t.thread == thread && (h || id)) {
            t.elapse = elapse;
            t.due = due;
            t.proc = proc;
            wakeAllLocked();
            return h ? (id ? id : 1) : id;
        }
    if (!h)
        id = s.nextThreadTimer++;
    s.timers.push_back(Timer{h, id, elapse, due, proc, thread});
    wakeAllLocked();
    return h ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND h, UINT_PTR id)
{
    State& s = state();
    std::lock_guard g(s.mu);
    auto it = std::find_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return t.h == h && t.id == id; });
    if (it == s.timers.end())
        return FALSE;
    s.timers.erase(it);
    // A WM_TIMER already taken from the queue is not delivered; none waits in the queue.
    return TRUE;
}

// ---- test clock ----

void UserTestClockEnableForTesting(BOOL on)
{
    State& s = state();
    std::lock_guard g(s.mu);
    if (on && !s.testClock)
        s.testNow = GetTickCount64();
    s.testClock = on != FALSE;
    ++s.clockEpoch;
    wakeAllLocked();
}

void UserTestClockAdvanceForTesting(DWORD ms)
{
    State& s = state();
    std::lock_guard g(s.mu);
    s.testNow += ms;
    ++s.clockEpoch;
    wakeAllLocked();
}

BOOL UserWaitIdleForTesting(DWORD thread, DWORD timeoutMs)
{
    State& s = state();
    std::unique_lock lk(s.mu);
    return s.idleCv.wait_for(lk, std::chrono::milliseconds(timeoutMs), [&] {
        auto it = s.queues.find(thread);
        if (it == s.queues.end())
            return false;
        const ThreadQueue& q = *it->second;
        return q.ended || (q.idle && q.idleEpoch == s.clockEpoch && nothingDueLocked(q));
    })
               ? TRUE
               : FALSE;
}

DWORD UserTickCount()
{
    std::lock_guard g(state().mu);
    return (DWORD)nowLocked();
}
