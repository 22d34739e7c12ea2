// The system caret: one a process, owned by a window, shown when its hide count falls to 0.
// On a display it is drawn into the picture the top-level window shows (never into the window's
// own pixels) by inverting its rectangle, and blinks while it is shown; each change damages the
// rectangles it leaves and enters so that the next present draws it exactly once.
#include "platform/user/WinUser.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/internal/UserState.h"

#include <algorithm>
#include <chrono>

using namespace qvuser;

namespace {

constexpr UINT kCaretBlinkMs = 530;
const HBITMAP kGreyCaret = (HBITMAP)(LONG_PTR)1;

struct Caret {
    HWND h = nullptr;
    POINT pos{};
    SIZE size{};
    bool grey = false;
    int hidden = 1;
    bool on = false;        // in the shown half of its blink
    ULONGLONG due = 0;      // when the blink turns next (the caret's own clock, ms)
};

Caret& caret()
{
    static Caret c;
    return c;
}

// Told of every turn of the blink clock (tests count them instead of watching the time).
void (*g_blinkHook)(BOOL shown) = nullptr;

// The caret blinks in real time even where the window layer's clock is a test's.
ULONGLONG caretNow()
{
    using namespace std::chrono;
    return (ULONGLONG)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool shownLocked(const Caret& c)
{
    if (!c.h || c.hidden > 0)
        return false;
    for (Window* w = win(c.h); w; w = w->parent ? win(w->parent) : nullptr)
        if (!(w->style & WS_VISIBLE))
            return false;
    return true;
}

// The display shows again where the caret is (owner's client coordinates).
void damageLocked(const Caret& c)
{
    if (!c.h)
        return;
    if (Window* w = win(c.h)) {
        RECT r{c.pos.x, c.pos.y, c.pos.x + c.size.cx, c.pos.y + c.size.cy};
        displayDamageLocked(*w, &r);
    }
}

// Shown at once, its blink begun again.
void restartLocked(Caret& c)
{
    c.on = true;
    c.due = caretNow() + kCaretBlinkMs;
    damageLocked(c);
}

} // namespace

namespace qvuser {

bool caretBlinkLocked(DWORD thread, ULONGLONG& waitMs)
{
    Caret& c = caret();
    Window* w = c.h ? win(c.h) : nullptr;
    if (!w || w->thread != thread)
        return false;
    Window* top = w;
    while (top && top->parent)
        top = win(top->parent);
    if (!top || !top->xid)
        return false; // headless: nothing shows it
    // The clock runs while the caret exists, hidden or not, as the system's caret timer does;
    // only a shown caret turns.
    const ULONGLONG now = caretNow();
    if (now >= c.due) {
        c.due = now + kCaretBlinkMs;
        const bool shown = shownLocked(c);
        if (shown) {
            c.on = !c.on;
            damageLocked(c);
        }
        if (g_blinkHook)
            g_blinkHook(shown && c.on);
        if (shown)
            return true;
    }
    waitMs = std::min(waitMs, c.due - now);
    return false;
}

bool caretPictureLocked(HWND top, RECT& rect, bool& grey)
{
    const Caret& c = caret();
    if (!c.on || !shownLocked(c))
        return false;
    Window* w = win(c.h);
    if (!w || w->destroying)
        return false;
    // Into the top-level's client coordinates, clipped by the owner and each parent's client.
    RECT r{c.pos.x, c.pos.y, c.pos.x + c.size.cx, c.pos.y + c.size.cy};
    RECT clip{0, 0, w->cr.right - w->cr.left, w->cr.bottom - w->cr.top};
    if (!IntersectRect(&r, &r, &clip))
        return false;
    while (w->parent) {
        OffsetRect(&r, w->cr.left, w->cr.top);
        w = win(w->parent);
        if (!w)
            return false;
        clip = RECT{0, 0, w->cr.right - w->cr.left, w->cr.bottom - w->cr.top};
        if (!IntersectRect(&r, &r, &clip))
            return false;
    }
    if (w->h != top)
        return false;
    rect = r;
    grey = c.grey;
    return true;
}

void caretWindowGoneLocked(HWND h)
{
    if (caret().h == h)
        caret() = Caret{};
}

} // namespace qvuser

BOOL CreateCaret(HWND h, HBITMAP bitmap, int cx, int cy)
{
    if (!IsWindow(h))
        return FALSE;
    SIZE size{cx, cy};
    if (bitmap && bitmap != kGreyCaret) {
        BITMAP bm{};
        if (GetObjectW(bitmap, sizeof bm, &bm) == sizeof bm)
            size = SIZE{bm.bmWidth, bm.bmHeight};
    }
    if (size.cx <= 0)
        size.cx = GetSystemMetrics(SM_CXBORDER);
    if (size.cy <= 0)
        size.cy = GetSystemMetrics(SM_CYBORDER);
    std::lock_guard g(state().mu);
    Caret& c = caret();
    if (shownLocked(c) && c.on)
        damageLocked(c);
    c = Caret{h, POINT{}, size, bitmap == kGreyCaret, 1};
    c.due = caretNow() + kCaretBlinkMs;
    return TRUE;
}

BOOL DestroyCaret()
{
    std::lock_guard g(state().mu);
    Caret& c = caret();
    if (!c.h)
        return FALSE;
    if (shownLocked(c) && c.on)
        damageLocked(c);
    c = Caret{};
    return TRUE;
}

BOOL ShowCaret(HWND h)
{
    std::lock_guard g(state().mu);
    Caret& c = caret();
    if (!c.h || (h && h != c.h))
        return FALSE;
    if (c.hidden > 0 && --c.hidden == 0)
        restartLocked(c);
    return TRUE;
}

BOOL HideCaret(HWND h)
{
    std::lock_guard g(state().mu);
    Caret& c = caret();
    if (!c.h || (h && h != c.h))
        return FALSE;
    if (shownLocked(c) && c.on)
        damageLocked(c);
    ++c.hidden;
    return TRUE;
}

BOOL SetCaretPos(int x, int y)
{
    std::lock_guard g(state().mu);
    Caret& c = caret();
    if (!c.h)
        return FALSE;
    const bool shown = shownLocked(c);
    if (shown && c.on)
        damageLocked(c);
    c.pos = POINT{x, y};
    if (shown)
        restartLocked(c);
    return TRUE;
}

BOOL GetCaretPos(LPPOINT p)
{
    std::lock_guard g(state().mu);
    if (!p)
        return FALSE;
    *p = caret().pos;
    return TRUE;
}

UINT GetCaretBlinkTime() { return kCaretBlinkMs; }

void CaretBlinkHookForTesting(void (*hook)(BOOL shown))
{
    std::lock_guard g(state().mu);
    g_blinkHook = hook;
}
