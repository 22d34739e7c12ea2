/*
 * Holds the window and class tables of a Win32-style user layer and builds creation, destruction,
 * placement, hierarchy, lookup and default message handling on them. Handles are resolved with
 * win() under the state mutex, and functions ending in Locked expect their caller to hold it. The
 * mutex is released before a message is sent, because window procedures call back into these
 * functions; afterwards the handle is looked up again, since the handler may have destroyed the
 * window. Once a window exists, changes of place, size and visibility run through setPos, whose
 * closing WM_WINDOWPOSCHANGED makes DefWindowProcW send WM_SIZE and WM_MOVE. A window's wr and cr
 * are both in its parent's client coordinates, or in screen coordinates for a top-level window, so
 * screen positions come from walking up the parents.
 */
#include "platform/user/WinUser.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/user/Display.h"

#include "platform/user/Imm.h"
#include "platform/user/internal/ScrollParts.h"
#include "platform/user/internal/UserState.h"
#include "platform/win/LastError.h"
#include "platform/win/WinError.h"
#include "platform/win/Module.h"
#include "platform/win/Thread.h"
#include "platform/win/WString.h"
#include "platform/win/WinBase.h"

#include <algorithm>

namespace qvuser {

namespace {

constexpr int kScreenW = 1920;
constexpr int kScreenH = 1080;
// GetSystemMetrics reports these three values too, so a layout computed from metrics agrees with
// the frame ncInsets takes off. Changing one here changes both together.
constexpr int kCaption = 23;
constexpr int kMenuBar = 19;
constexpr int kScroll = 17;

// Where maximised and default-sized top-level windows go: the display's work area, else the
// headless screen.
RECT workArea()
{
    std::vector<RECT> monitors;
    RECT work;
    return displayMonitors(monitors, work) ? work : RECT{0, 0, kScreenW, kScreenH};
}

// What WM_GETMINMAXINFO starts from for a top-level window: maximised over the work area, its
// frame outside; tracked from the smallest frame up to the screens' extent and its frame.
MINMAXINFO defaultMinMaxInfo(DWORD style)
{
    const RECT work = workArea();
    RECT screens{0, 0, kScreenW, kScreenH};
    std::vector<RECT> monitors;
    RECT ignored;
    // With several monitors the tracking limit is the bounding box of them all, so a window may be
    // stretched across screens. The fallback size stays when the list is empty, which also keeps
    // front() from being called on nothing.
    if (displayMonitors(monitors, ignored) && !monitors.empty()) {
        screens = monitors.front();
        for (const RECT& m : monitors)
            UnionRect(&screens, &screens, &m);
    }
    const int frame = (style & WS_THICKFRAME) ? 4 : (style & WS_BORDER) ? 1 : 0;
    MINMAXINFO mmi{};
    // With a 1920x1040 work area and a sizing border of 4 this gives 1928x1048 at (-4, -4): the
    // border falls outside on each side and the inner part fills the area exactly.
    mmi.ptMaxSize = POINT{work.right - work.left + 2 * frame, work.bottom - work.top + 2 * frame};
    mmi.ptMaxPosition = POINT{-frame, -frame};
    mmi.ptMinTrackSize = POINT{112, 27};
    mmi.ptMaxTrackSize = POINT{screens.right - screens.left + 12, screens.bottom - screens.top + 12};
    return mmi;
}

bool sameName(const std::u16string& a, LPCWSTR b)
{
    return b && lstrcmpiW(a.c_str(), b) == 0;
}

// Finds a class by name or by atom; a name compares without regard to case. Unless anyModule is
// set, a class counts only if inst registered it or it carries CS_GLOBALCLASS. The first
// registered match wins. The caller holds the mutex, and the returned shared_ptr keeps the class
// alive beyond it.
std::shared_ptr<WndClass> findClassLocked(LPCWSTR name, HINSTANCE inst, bool anyModule)
{
    State& s = state();
    for (auto& c : s.classes) {
        bool match = IS_INTRESOURCE(name) ? c->atom == (ATOM)(ULONG_PTR)name : sameName(c->name, name);
        if (match && (anyModule || c->wc.hInstance == inst || (c->wc.style & CS_GLOBALCLASS)))
            return c;
    }
    return nullptr;
}

// The non-client insets a window's styles ask for.
RECT ncInsets(DWORD style, DWORD exStyle, bool menu)
{
    int frame = 0;
    // The frame kinds exclude each other and the first match decides. WS_CAPTION is made of the
    // WS_BORDER and WS_DLGFRAME bits, so a captioned window without a sizing border gets the 3
    // pixel dialog frame here, not the 1 pixel border.
    if (style & WS_THICKFRAME)
        frame = 4;
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        frame = 3;
    else if (style & WS_BORDER)
        frame = 1;
    // The edge styles add to the frame instead of replacing it: a sizing border with a client edge
    // is 4 + 2 = 6 on each side.
    if (exStyle & WS_EX_CLIENTEDGE)
        frame += 2;
    if (exStyle & WS_EX_STATICEDGE)
        frame += 1;
    RECT r{frame, frame, frame, frame};
    // Both bits have to be set. A plain test for non-zero would give a caption to a window that
    // has just WS_BORDER or WS_DLGFRAME. For a sizable, captioned window with a menu the top inset
    // is 4 + 23 + 19 = 46.
    if ((style & WS_CAPTION) == WS_CAPTION)
        r.top += kCaption;
    // A child has no menu bar; CreateWindowExW stores the menu argument of a child as its control
    // id.
    if (menu && !(style & WS_CHILD))
        r.top += kMenuBar;
    if (style & WS_VSCROLL)
        r.right += kScroll;
    if (style & WS_HSCROLL)
        r.bottom += kScroll;
    return r;
}

} // namespace

// A maximized child's client fills its parent's client and its frame lies outside it, hidden
// (a maximized MDI child shows no caption or borders); its scroll bars stay inside.
RECT maximizedChildRectLocked(const Window& w, const Window& parent)
{
    // The scroll bar bits are masked out so that their width is not pushed outside the parent. For
    // a parent client of 800x600 and a sizable, captioned child the insets are 4, 27, 4, 4 and the
    // result is (-4, -27, 804, 604); taking the insets off again leaves exactly (0, 0, 800, 600).
    const RECT in = ncInsets(w.style & ~(WS_VSCROLL | WS_HSCROLL), w.exStyle, false);
    return RECT{-in.left, -in.top, parent.cr.right - parent.cr.left + in.right,
                parent.cr.bottom - parent.cr.top + in.bottom};
}

// Gives the same insets that DefWindowProcW takes off in WM_NCCALCSIZE, for a caller that already
// holds the mutex.
RECT defaultFrameInsetsLocked(const Window& w) { return ncInsets(w.style, w.exStyle, w.menu != nullptr); }

// Takes the mutex itself, so it must not be called from code that holds it. A dead handle or a
// window without a parent yields an all-zero rectangle.
RECT maximizedChildRect(HWND h)
{
    std::lock_guard g(state().mu);
    Window* w = win(h);
    Window* p = w ? win(w->parent) : nullptr;
    return w && p ? maximizedChildRectLocked(*w, *p) : RECT{};
}

namespace {

// Returns the live list the window stands in, front being uppermost, so edits through the
// reference change the z-order itself. Owned pop-ups have no parent and therefore stand in the
// top-level list. The reference is good only while the mutex is held.
std::vector<HWND>& siblingsLocked(Window& w)
{
    State& s = state();
    if (w.parent)
        if (Window* p = win(w.parent))
            return p->children;
    return s.topLevel;
}

// Appends in depth-first order, each child ahead of its own descendants; h itself is not added.
// The caller holds the mutex.
void collectDescendants(HWND h, std::vector<HWND>& out)
{
    Window* w = win(h);
    if (!w)
        return;
    for (HWND c : w->children) {
        out.push_back(c);
        collectDescendants(c, out);
    }
}

// Invalidates, with erasing, the strips of `was` that `now` no longer covers (parent client
// coordinates).
void invalidateUncoveredLocked(Window& parent, const RECT& was, const RECT& now)
{
    RECT kept;
    // The old and new places do not overlap, so the whole old rectangle is uncovered.
    if (!IntersectRect(&kept, &was, &now)) {
        invalidateLocked(parent, &was, true);
        return;
    }
    // The top and bottom strips take the full width and the side strips just the height of the
    // kept part, so no area is invalidated twice. Moving (0, 0, 100, 100) to (30, 20, 130, 120)
    // keeps (30, 20, 100, 100) and leaves the strips (0, 0, 100, 20) and (0, 20, 30, 100); the
    // other two are empty and skipped.
    const RECT strips[] = {{was.left, was.top, was.right, kept.top},
                           {was.left, kept.bottom, was.right, was.bottom},
                           {was.left, kept.top, kept.left, kept.bottom},
                           {kept.right, kept.top, was.right, kept.bottom}};
    for (const RECT& r : strips)
        if (!IsRectEmpty(&r))
            invalidateLocked(parent, &r, true);
}

// Applies a position change: WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED.
BOOL setPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags)
{
    WINDOWPOS wp{h, after, x, y, cx, cy, flags};
    {
        std::lock_guard g(state().mu);
        Window* w = win(h);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // The parts that are not to change are filled in from the window, so that message handlers
        // see real coordinates in the WINDOWPOS and not the zeros callers usually pass with these
        // flags.
        if (flags & SWP_NOMOVE) {
            wp.x = w->wr.left;
            wp.y = w->wr.top;
        }
        if (flags & SWP_NOSIZE) {
            wp.cx = w->wr.right - w->wr.left;
            wp.cy = w->wr.bottom - w->wr.top;
        }
    }
    if (!(flags & SWP_NOSENDCHANGING))
        sendMessage(h, WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp);
    // Done after WM_WINDOWPOSCHANGING because a handler may write any size into wp. It keeps the
    // window rectangle from turning inside out.
    if (wp.cx < 0)
        wp.cx = 0;
    if (wp.cy < 0)
        wp.cy = 0;
    // For WM_NCCALCSIZE, entry 0 goes in as the proposed window rectangle and comes back as the
    // client rectangle; entries 1 and 2 are the old window and client rectangles. All are in the
    // parent's client coordinates.
    NCCALCSIZE_PARAMS nc{};
    RECT oldClient;
    {
        std::lock_guard g(state().mu);
        Window* w = win(h);
        if (!w)
            return FALSE;
        oldClient = w->cr;
        nc.rgrc[0] = RECT{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
        nc.rgrc[1] = w->wr;
        nc.rgrc[2] = w->cr;
        nc.lppos = &wp;
    }
    // When neither place nor size may change, the old client area is kept and the window is not
    // asked. A caller that altered frame styles therefore has to pass SWP_FRAMECHANGED to get the
    // client area computed anew.
    if ((flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE) || (flags & SWP_FRAMECHANGED))
        sendMessage(h, WM_NCCALCSIZE, TRUE, (LPARAM)&nc);
    else
        nc.rgrc[0] = oldClient;
    bool shown = false;
    bool hidden = false;
    {
        std::lock_guard g(state().mu);
        Window* w = win(h);
        if (!w)
            return FALSE;
        RECT oldWindow = w->wr;
        w->wr = RECT{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
        w->cr = nc.rgrc[0];
        // A window smaller than its own frame would get a negative client area: one 10 wide with
        // insets of 4 and 21 ends 15 left of where it starts. It is cut to zero width instead, and
        // the height likewise.
        if (w->cr.right < w->cr.left)
            w->cr.right = w->cr.left;
        if (w->cr.bottom < w->cr.top)
            w->cr.bottom = w->cr.top;
        // Sizes are compared, not positions, so a window that merely moves keeps its surface and
        // is not repainted.
        bool resized = (w->cr.right - w->cr.left) != (oldClient.right - oldClient.left) ||
                       (w->cr.bottom - w->cr.top) != (oldClient.bottom - oldClient.top);
        if (resized) {
            w->surfaceStale = true;
            invalidateLocked(*w, nullptr, true);
        }
        // The normal rectangle is where a restore goes back to. ShowWindow sets the minimize or
        // maximize bit before calling here, which keeps the maximised or parked rectangle from
        // overwriting it.
        if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE)))
            w->normal = w->wr;
        // shown and hidden record a real change of WS_VISIBLE. Showing a window that is already
        // visible leaves both false and causes no extra repaint.
        if ((flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) {
            w->style |= WS_VISIBLE;
            shown = true;
            invalidateLocked(*w, nullptr, true);
        }
        if ((flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE)) {
            w->style &= ~WS_VISIBLE;
            hidden = true;
        }
        if (!(flags & SWP_NOZORDER)) {
            // The window is taken out before the place for it is looked up, because erasing shifts
            // the entries behind it. With siblings A, B, C, putting A after B erases A, finds B at
            // index 0 and inserts at 1: B, A, C. If the reference window is not a sibling, the
            // window goes to the front. The topmost variants are treated like HWND_TOP, as no
            // separate topmost band is kept.
            auto& sib = siblingsLocked(*w);
            auto it = std::find(sib.begin(), sib.end(), h);
            if (it != sib.end()) {
                sib.erase(it);
                if (after == HWND_BOTTOM) {
                    sib.push_back(h);
                } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
                    sib.insert(sib.begin(), h);
                } else {
                    auto at = std::find(sib.begin(), sib.end(), after);
                    sib.insert(at == sib.end() ? sib.begin() : at + 1, h);
                }
            }
        }
        if ((shown || hidden) && w->parent)
            if (Window* p = win(w->parent))
                invalidateLocked(*p, nullptr, true);
        if (!w->parent) {
            displayWindowChangedLocked(*w);
        } else if (Window* p = win(w->parent); p && (shown || hidden || !EqualRect(&oldWindow, &w->wr))) {
            // What the child uncovered and covers now is shown again. The parent may have drawn
            // under the child what depends on where the child stood (a frame around it, text it
            // covered): the place it leaves is painted afresh, as Windows invalidates it.
            if ((w->style & WS_VISIBLE) && !shown && !(flags & SWP_NOREDRAW) && !EqualRect(&oldWindow, &w->wr))
                invalidateUncoveredLocked(*p, oldWindow, w->wr);
            // One rectangle around the old and the new place covers what was uncovered and what is
            // covered now. For (0, 0, 10, 10) moved to (20, 0, 30, 10) it is (0, 0, 30, 10).
            RECT both;
            UnionRect(&both, &oldWindow, &w->wr);
            displayDamageLocked(*p, &both);
        }
    }
    (void)shown;
    (void)hidden;
    // Sent with the mutex released and the new state in place, so a handler that asks for the
    // window's rectangles gets the new ones.
    sendMessage(h, WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp);
    return TRUE;
}

void sendSizeMove(HWND h)
{
    RECT cr;
    DWORD style;
    {
        std::lock_guard g(state().mu);
        Window* w = win(h);
        if (!w)
            return;
        // The values are copied out because the window may be gone once the lock is released.
        // WM_SIZE and WM_MOVE both report the client area; the WM_MOVE position is thus the client
        // corner in the parent's coordinates, not the corner of the frame.
        cr = w->cr;
        style = w->style;
    }
    WPARAM kind = (style & WS_MINIMIZE) ? SIZE_MINIMIZED : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    sendMessage(h, WM_SIZE, kind, MAKELPARAM(cr.right - cr.left, cr.bottom - cr.top));
    sendMessage(h, WM_MOVE, 0, MAKELPARAM(cr.left, cr.top));
}

// Removes a destroyed window from every table; its object goes last.
void unlinkLocked(HWND h)
{
    State& s = state();
    Window* w = win(h);
    if (!w)
        return;
    auto& sib = siblingsLocked(*w);
    sib.erase(std::remove(sib.begin(), sib.end(), h), sib.end());
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return t.h == h; }),
                   s.timers.end());
    dropWindowMessagesLocked(h);
    // Windows that were owned by this one stay alive and lose the reference, so no stale owner
    // handle is left behind.
    for (auto& [id, other] : s.windows)
        if (other->owner == h)
            other->owner = nullptr;
    if (s.focus == h)
        s.focus = nullptr;
    if (s.capture == h)
        s.capture = nullptr;
    if (s.active == h)
        s.active = nullptr;
    // Display resources and the surface are released while the Window object still exists. The
    // erase below frees it, after which w must not be touched.
    displayWindowDestroyedLocked(*w);
    dropSurfaceLocked(*w);
    s.windows.erase((uintptr_t)h);
}

// The caller must have set destroying on h already, and each child is marked here before the
// recursion. A DestroyWindow call made from one of the handlers then returns at once instead of
// tearing the same window down a second time.
void destroyTree(HWND h)
{
    // WM_DESTROY parent first, then its children; WM_NCDESTROY children first.
    sendMessage(h, WM_DESTROY, 0, 0);
    // A copy is needed: each destroyed child removes itself from its parent's list, which would
    // upset a loop over the list itself. The handlers may also have destroyed some of these
    // children, hence the check in the loop.
    std::vector<HWND> kids;
    {
        std::lock_guard g(state().mu);
        if (Window* w = win(h))
            kids = w->children;
    }
    for (HWND c : kids) {
        bool live;
        {
            std::lock_guard g(state().mu);
            Window* cw = win(c);
            live = cw && !cw->destroying;
            if (live)
                cw->destroying = true;
        }
        if (live)
            destroyTree(c);
    }
    sendMessage(h, WM_NCDESTROY, 0, 0);
    std::lock_guard g(state().mu);
    // Runs before the unlink, while the handle can still be resolved.
    caretWindowGoneLocked(h);
    unlinkLocked(h);
}

} // namespace

// Adds up the client corners along the parent chain, since each cr is relative to the parent's
// client area. A child at (10, 5) in a frame whose client starts at (104, 127) has its origin at
// (114, 132). Nothing is added past a parent that can no longer be found. The caller holds the
// mutex.
POINT clientOriginLocked(const Window& w)
{
    POINT p{w.cr.left, w.cr.top};
    const Window* cur = &w;
    while (cur->parent) {
        const Window* p2 = win(cur->parent);
        if (!p2)
            break;
        p.x += p2->cr.left;
        p.y += p2->cr.top;
        cur = p2;
    }
    return p;
}

} // namespace qvuser

using namespace qvuser;

ATOM RegisterClassExW(const WNDCLASSEXW* wc)
{
    // The upper limits bound the extra bytes that are allocated per class and per window; negative
    // counts are refused because they are cast to size_t later.
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || wc->cbClsExtra < 0 || wc->cbWndExtra < 0 ||
        wc->cbClsExtra > 40 || wc->cbWndExtra > 4096) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Without a small icon the class shows the small image of its icon's resource.
    HICON small = wc->hIconSm  ? wc->hIconSm
                  : wc->hIcon ? iconOfSize(wc->hIcon, GetSystemMetrics(SM_CXSMICON))
                               : nullptr;
    std::lock_guard g(state().mu);
    State& s = state();
    HINSTANCE inst = wc->hInstance;
    // A name has to be unique within one module, compared without regard to case. Two modules may
    // register the same name, which is why the lookup takes the module into account.
    for (auto& c : s.classes)
        if (c->wc.hInstance == inst && !IS_INTRESOURCE(wc->lpszClassName) && sameName(c->name, wc->lpszClassName)) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    auto c = std::make_shared<WndClass>();
    c->name = wc->lpszClassName;
    c->atom = s.nextClassAtom++;
    c->wc = *wc;
    c->wc.hIconSm = small;
    // The caller's strings need not outlive this call. The class keeps its own copies, and the raw
    // pointers are cleared so that nobody follows them later; GetClassInfoExW puts usable ones
    // back. A menu given as a resource number is not a string and stays in wc.
    c->wc.lpszClassName = nullptr;
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) {
        c->menuName = wc->lpszMenuName;
        c->wc.lpszMenuName = nullptr;
    }
    c->extra.assign((size_t)wc->cbClsExtra, 0);
    s.classes.push_back(c);
    return c->atom;
}

// Widens the structure and leaves the small icon null, so RegisterClassExW derives one from the
// large icon.
ATOM RegisterClassW(const WNDCLASSW* wc)
{
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance,
                   wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
    return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR name, HINSTANCE inst)
{
    std::lock_guard g(state().mu);
    State& s = state();
    auto c = findClassLocked(name, inst, false);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Windows hold a pointer to their class, so a class in use may not go. The shared pointers are
    // compared, not the names, so windows of another module's class of the same name do not block
    // the removal.
    for (auto& [id, w] : s.windows)
        if (w->cls == c) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
    s.classes.erase(std::find(s.classes.begin(), s.classes.end(), c));
    return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE inst, LPCWSTR name, LPWNDCLASSEXW out)
{
    std::lock_guard g(state().mu);
    auto c = findClassLocked(name, inst, false);
    if (!c || !out) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *out = c->wc;
    // The stored name pointer is null, so the result gets the caller's own string or, when the
    // lookup was by atom, the class's copy. The menu name points into the class as well and is not
    // a copy for the caller to free.
    out->lpszClassName = IS_INTRESOURCE(name) ? c->name.c_str() : name;
    out->lpszMenuName = c->menuName.empty() ? c->wc.lpszMenuName : c->menuName.c_str();
    return TRUE;
}

BOOL GetClassInfoW(HINSTANCE inst, LPCWSTR name, LPWNDCLASSW out)
{
    WNDCLASSEXW ex;
    if (!out || !GetClassInfoExW(inst, name, &ex))
        return FALSE;
    *out = WNDCLASSW{ex.style,   ex.lpfnWndProc, ex.cbClsExtra,    ex.cbWndExtra,   ex.hInstance,
                     ex.hIcon,   ex.hCursor,     ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
    return TRUE;
}

int GetClassNameW(HWND h, LPWSTR buf, int max)
{
    std::lock_guard g(state().mu);
    Window* w = win(h);
    if (!w || !buf || max <= 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // One place is kept for the terminator: "Button" with max 4 gives "But" and returns 3. The
    // result does not count the terminator.
    int n = std::min<int>((int)w->cls->name.size(), max - 1);
    std::copy_n(w->cls->name.data(), n, buf);
    buf[n] = 0;
    return n;
}

ULONG_PTR GetClassLongPtrW(HWND h, int index)
{
    std::lock_guard g(state().mu);
    Window* w = win(h);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const WNDCLASSEXW& wc = w->cls->wc;
    switch (index) {
    case GCLP_HBRBACKGROUND: return (ULONG_PTR)wc.hbrBackground;
    case GCLP_HCURSOR: return (ULONG_PTR)wc.hCursor;
    case GCLP_HICON: return (ULONG_PTR)wc.hIcon;
    case GCLP_HICONSM: return (ULONG_PTR)wc.hIconSm;
    case GCLP_HMODULE: return (ULONG_PTR)wc.hInstance;
    case GCLP_WNDPROC: return (ULONG_PTR)wc.lpfnWndProc;
    case GCL_STYLE: return wc.style;
    case GCL_CBWNDEXTRA: return (ULONG_PTR)wc.cbWndExtra;
    case GCL_CBCLSEXTRA: return (ULONG_PTR)wc.cbClsExtra;
    case GCW_ATOM: return w->cls->atom;
    default:
        // Non-negative indexes address the class's extra bytes, and the whole value has to fit.
        // With 16 extra bytes and 8-byte values, 8 is the last index accepted. The value is copied
        // byte by byte because the index need not be aligned.
        if (index >= 0 && (size_t)index + sizeof(LONG_PTR) <= w->cls->extra.size()) {
            LONG_PTR v = 0;
            std::copy_n(w->cls->extra.data() + index, sizeof v, (BYTE*)&v);
            return (ULONG_PTR)v;
        }
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

// Writes to the class that all its windows share, so the change shows in each of them. Returns the
// previous value; 0 may also mean a bad handle or an index that cannot be set.
ULONG_PTR SetClassLongPtrW(HWND h, int index, LONG_PTR v)
{
    // Has to come before the lock, as GetClassLongPtrW takes the same mutex.
    ULONG_PTR old = GetClassLongPtrW(h, index);
    std::lock_guard g(state().mu);
    Window* w = win(h);
    if (!w)
        return 0;
    WNDCLASSEXW& wc = w->cls->wc;
    switch (index) {
    case GCLP_HBRBACKGROUND: wc.hbrBackground = (HBRUSH)v; break;
    case GCLP_HCURSOR: wc.hCursor = (HCURSOR)v; break;
    case GCLP_HICON: wc.hIcon = (HICON)v; break;
    case GCLP_HICONSM: wc.hIconSm = (HICON)v; break;
    case GCL_STYLE: wc.style = (UINT)v; break;
    default:
        if (index >= 0 && (size_t)index + sizeof(LONG_PTR) <= w->cls->extra.size())
            std::copy_n((const BYTE*)&v, sizeof v, w->cls->extra.data() + index);
        else
            return 0;
    }
    return old;
}

// Enters the window into the tables first, so that handlers can already use its handle, and then
// sends the creation messages in the order Windows programs rely on: WM_NCCREATE, WM_NCCALCSIZE,
// WM_CREATE, WM_SIZE and WM_MOVE. Any of these handlers may destroy the window, so its existence
// is checked again between the steps. Returns null when creation is refused or the window does not
// survive it.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int cx,
                     int cy, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param)
{
    const RECT screen = (style & WS_CHILD) ? RECT{0, 0, kScreenW, kScreenH} : workArea();
    HWND h;
    WNDPROC proc;
    CREATESTRUCTW cs{};
    {
        std::lock_guard g(state().mu);
        State& s = state();
        // The module's own class and global ones come first; a class that another module
        // registered is taken only when that finds nothing.
        auto cls = findClassLocked(className, inst, false);
        if (!cls)
            cls = findClassLocked(className, inst, true);
        if (!cls) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        if (parent == HWND_MESSAGE)
            parent = nullptr;
        Window* pw = parent ? win(parent) : nullptr;
        if (parent && !pw) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        if ((style & WS_CHILD) && !pw) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
        auto w = std::make_unique<Window>();
        h = (HWND)s.nextHandle;
        s.nextHandle += 4;
        w->h = h;
        w->cls = cls;
        w->proc = cls->wc.lpfnWndProc;
        // WS_VISIBLE is held back until the end of creation. ShowWindow then sees a real change
        // from hidden to shown, sends WM_SHOWWINDOW and lets setPos do the rest.
        w->style = style & ~WS_VISIBLE;
        w->exStyle = exStyle;
        // The menu argument has two meanings: the control id for a child, a menu handle for a
        // top-level window.
        if (style & WS_CHILD) {
            w->parent = parent;
            w->id = (LONG_PTR)menu;
        } else {
            // The owner of a popup is the top-level window of the given parent.
            Window* o = pw;
            // A dialog may be opened with a control as its parent. Climbing to the root makes the
            // enclosing frame the owner, which is the window DestroyWindow looks at when it
            // destroys owned windows.
            while (o && o->parent)
                o = win(o->parent);
            w->owner = o ? o->h : nullptr;
            w->menu = menu;
            // A window that is neither child nor pop-up gets a caption whether or not it was asked
            // for.
            if (!(style & WS_POPUP))
                w->style |= WS_CLIPSIBLINGS | ((style & WS_CHILD) ? 0 : WS_CAPTION);
        }
        // Only x and cx are tested for the default marker: a default x sets y too, and a default
        // cx sets cy. On a 1920x1080 area a default size is 1440x810, and a child gets zero size.
        if (x == CW_USEDEFAULT) {
            x = screen.left;
            y = screen.top;
        }
        if (cx == CW_USEDEFAULT) {
            cx = (style & WS_CHILD) ? 0 : (screen.right - screen.left) * 3 / 4;
            cy = (style & WS_CHILD) ? 0 : (screen.bottom - screen.top) * 3 / 4;
        }
        w->wr = RECT{x, y, x + std::max(cx, 0), y + std::max(cy, 0)};
        // The client area equals the window until WM_NCCALCSIZE has been answered below.
        w->cr = w->wr;
        w->normal = w->wr;
        w->text = windowName && !IS_INTRESOURCE(windowName) ? windowName : u"";
        w->extra.assign((size_t)cls->wc.cbWndExtra, 0);
        w->inst = inst;
        w->thread = GetCurrentThreadId();
        proc = w->proc;
        // Children keep creation order (their tab order); top-level windows, owned pop-ups
        // too, come up on top.
        if (pw && (style & WS_CHILD))
            pw->children.push_back(h);
        else
            s.topLevel.insert(s.topLevel.begin(), h);
        // The members of CREATESTRUCTW run from the parameter back to the position, hence cy
        // before cx and y before x. It carries the resolved position and size, not CW_USEDEFAULT,
        // and the style as the caller gave it.
        cs = CREATESTRUCTW{param, inst, menu, parent, cy, cx, y, x, (LONG)style, windowName,
                           IS_INTRESOURCE(className) ? cls->name.c_str() : className, exStyle};
        // The table owns the window from here on and w is empty, so the later steps look it up by
        // handle.
        s.windows.emplace((uintptr_t)h, std::move(w));
    }
    (void)proc;
    if (!(style & WS_CHILD)) {
        // As on Windows, this message arrives before WM_NCCREATE. A window procedure must be able
        // to handle it before it has attached any data of its own.
        MINMAXINFO mmi{};
        mmi.ptMaxSize = POINT{screen.right - screen.left, screen.bottom - screen.top};
        mmi.ptMaxTrackSize = POINT{screen.right - screen.left + 12, screen.bottom - screen.top + 12};
        sendMessage(h, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
    }
    // Undoes a refused creation. If a handler has already destroyed the window, or is doing so,
    // nothing is left to do. Otherwise it is marked before destroyTree, which requires that.
    auto fail = [&]() -> HWND {
        bool live;
        {
            std::lock_guard g(state().mu);
            Window* w = win(h);
            live = w && !w->destroying;
            if (live)
                w->destroying = true;
        }
        if (live)
            destroyTree(h);
        return nullptr;
    };
    if (!sendMessage(h, WM_NCCREATE, 0, (LPARAM)&cs))
        return fail();
    {
        NCCALCSIZE_PARAMS nc{};
        {
            std::lock_guard g(state().mu);
            Window* w = win(h);
            if (!w)
                return nullptr;
            nc.rgrc[0] = w->wr;
        }
        sendMessage(h, WM_NCCALCSIZE, FALSE, (LPARAM)&nc);
        std::lock_guard g(state().mu);
        Window* w = win(h);
        if (!w)
            return nullptr;
        w->cr = nc.rgrc[0];
        if (w->cr.right < w->cr.left)
            w->cr.right = w->cr.left;
        if (w->cr.bottom < w->cr.top)
            w->cr.bottom = w->cr.top;
    }
    // A result of -1 refuses the creation, and the window then gets WM_DESTROY and WM_NCDESTROY.
    // WM_NCCREATE refuses with 0 instead.
    if (sendMessage(h, WM_CREATE, 0, (LPARAM)&cs) == -1)
        return fail();
    if (!IsWindow(h))
        return nullptr;
    sendSizeMove(h);
    if ((style & WS_CHILD) && !(exStyle & WS_EX_NOPARENTNOTIFY))
        sendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, (WORD)(ULONG_PTR)menu), (LPARAM)h);
    {
        std::lock_guard g(state().mu);
        if (Window* w = win(h))
            w->created = true;
        else
            return nullptr;
    }
    if (style & WS_VISIBLE) {
        ShowWindow(h, SW_SHOW);
        if (style & WS_MAXIMIZE)
            ShowWindow(h, SW_SHOWMAXIMIZED);
    }
    // Showing the window ran more handlers, so it may be gone by now.
    return IsWindow(h) ? h : nullptr;
}

// Tears down in a fixed order: tell the parent, hide, destroy the owned windows, then destroy the
// window and its children. The steps before destroyTree run handlers while the window is still
// intact.
BOOL DestroyWindow(HWND h)
{
    std::vector<HWND> owned;
    DWORD style;
    bool child;
    {
        std::lock_guard g(state().mu);
        Window* w = win(h);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // A second call from within the window's own WM_DESTROY handling ends here and reports
        // success.
        if (w->destroying)
            return TRUE;
        style = w->style;
        child = (style & WS_CHILD) != 0;
        // The handles are only collected here. Destroying them inside this loop would change the
        // table being walked.
        for (auto& [id, other] : state().windows)
            if (other->owner == h)
                owned.push_back(other->h);
    }
    if (child && !(GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_NOPARENTNOTIFY))
        sendMessage(GetParent(h), WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, GetDlgCtrlID(h)), (LPARAM)h);
    // Hiding first goes through setPos, which clears WS_VISIBLE and has the parent of a child
    // repainted where the window stood.
    if (style & WS_VISIBLE)
        setPos(h, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (HWND o : owned)
        DestroyWindow(o);
    clipboardOwnerDestroying(h);
    HWND activateOwner = nullptr;
    {
        std::lock_guard g(state().mu);
        Window* w = win(h);
        // The parent notification, the hiding and the owned windows all ran handlers, and one of
        // them may have destroyed this window.
        if (!w || w->destroying)
            return TRUE;
        w->destroying = true;
        // On a display the owner of the active window that goes takes the activation back,
        // as the window manager gives the focus back to it (a dialog's frame after the dialog).
        if (Window* o = w->owner ? win(w->owner) : nullptr;
            o && w->xid && state().active == h && !(o->style & WS_DISABLED) && (o->style & WS_VISIBLE))
            activateOwner = o->h;
        // Focus inside the dying tree goes nowhere.
        State& s = state();
        // The whole subtree is checked, not just h, since focus and capture usually sit in a
        // control inside the window. They are cleared before WM_DESTROY goes out, so its handlers
        // no longer see them on a dying window.
        std::vector<HWND> tree{h};
        collectDescendants(h, tree);
        for (HWND t : tree) {
            if (s.focus == t)
                s.focus = nullptr;
            if (s.capture == t)
                s.capture = nullptr;
        }
    }
    destroyTree(h);
    // The owner is activated only if no other window became active during the teardown;
    // unlinkLocked has cleared the entry for h.
    if (activateOwner && IsWindow(activateOwner) && !GetActiveWindow())
        SetActiveWindow(activateOwner);
    return TRUE;
}

BOOL IsWindow(HWND h)
{
    std::lock_guard g(state().mu);
    return win(h) != nullptr;
}

// True at any depth below parent. A window is not its own child, and a dead handle gives FALSE.
BOOL IsChild(HWND parent, HWND h)
{
    std::lock_guard g(state().mu);
    Window* w = win(h);
    while (w && w->parent) {
        if (w->parent == parent)
            return TRUE;
        w = win(w->parent);
    }
    return FALSE;
}

// The window and all its ancestors need WS_VISIBLE: a control with the bit set inside a hidden
// dialog counts as not visible.
BOOL IsWindowVisible(HWND h)
{
    std::lock_guard g(state().mu);
    Window* w = win(h);
    if (!w)
        return FALSE;
    for (; w; w = w->parent ? win(w->parent) : nullptr)
        if (!(w->style & WS_VISIBLE))
            return FALSE;
    return TRUE;
}

BOOL IsWindowEnabled(HWND h)
{
    std::lock_guard g(state().mu);
    Window* w = win(h);
    return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND h) { return (GetWindowLongW(h, GWL_STYLE) & WS_MINIMIZE) != 0; }
BOOL IsZoomed(HWND h) { return (GetWindowLongW(h, GWL_STYLE) & WS_MAXIMIZE) != 0; }

// Returns whether the window was disabled before, not whether the call succeeded; enabling a
// window that was enabled gives FALSE.
BOOL EnableWindow(HWND h, BOOL enable)
{
    bool wasDisabled;
    bool losesFocus = false;
    {
        std::lock_guard g(state().mu);
        Window* w = win(h);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        wasDisabled = (w->style & WS_DISABLED) != 0;
        // Nothing changes, so no WM_ENABLE is sent. With enable TRUE on an enabled window both
        // sides are false; with enable FALSE on a disabled one both are true.
        if (wasDisabled == !enable)
            return wasDisabled;
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
        losesFocus = !enable && state().focus == h;
    }
    // A disabled window must not keep the keyboard, so the focus goes before the window hears of
    // WM_ENABLE.
    if (losesFocus)
        SetFocus(nullptr);
    sendMessage(h, WM_ENABLE, enable, 0);
    return wasDisabled;
}

// Works out the new state and rectangle and leaves the applying to setPos. Returns whether the
// window was visible before the call, so FALSE for a window that has just been shown for the first
// time.
BOOL ShowWindow(HWND h, int cmd)
{
    DWORD style;
    bool child;
    {
        std::lock_guard g(state().mu);
        Window* w = win(h);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        style = w->style;
        child = (style & WS_CHILD) != 0;
    }
    bool wasVisible = (style & WS_VISIBLE) != 0;
    bool show = cmd != SW_HIDE;
    if (show != wasVisible)
        sendMessage(h, WM_SHOWWINDOW, show, 0);
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    int x = 0, y = 0, cx = 0, cy = 0;
    bool sized = false;
    const RECT screen = child ? RECT{} : workArea();
    {
        std::lock_guard g(state().mu);
        Window* w = win(h);
        if (!w)
            return wasVisible;
        // The branches test the current state: maximising a window that is already maximised
        // leaves its rectangle alone and saves no new one.
        if ((cmd == SW_SHOWMAXIMIZED || cmd == SW_MAXIMIZE) && !(w->style & WS_MAXIMIZE)) {
            // A minimised window sits at its parking place, which must not become the restore
            // rectangle. The one saved when it was minimised stays valid.
            if (!(w->style & WS_MINIMIZE))
                w->normal = w->wr;
            w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
            RECT r = screen;
            if (child)
                if (Window* p = win(w->parent))
                    r = maximizedChildRectLocked(*w, *p);
            x = r.left;
            y = r.top;
            cx = r.right - r.left;
            cy = r.bottom - r.top;
            sized = true;
        } else if ((cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE ||
                    cmd == SW_FORCEMINIMIZE) &&
                   !(w->style & WS_MINIMIZE)) {
            // Going from maximised to minimised keeps the rectangle from before the maximising, so
            // a later restore leads back to that.
            if (!(w->style & WS_MAXIMIZE))
                w->normal = w->wr;
            w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
            // A minimised window is parked far off every ordinary screen position with a small
            // fixed size, instead of being hidden; WS_VISIBLE stays set.
            x = -32000;
            y = -32000;
            cx = 160;
            cy = 28;
            sized = true;
        } else if ((cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) && (w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
            // The bits are cleared before setPos runs, so setPos takes the restored rectangle as
            // the new normal one.
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            x = w->normal.left;
            y = w->normal.top;
            cx = w->normal.right - w->normal.left;
            cy = w->normal.bottom - w->normal.top;
            sized = true;
        }
    }
    // No new rectangle was chosen, so the zeros in x, y, cx and cy must not be applied.
    if (!sized)
        flags |= SWP_NOMOVE | SWP_NOSIZE;
    setPos(h, nullptr, x, y, cx, cy, flags);
    // Children and the commands meant to show without activating stop here. Hiding does not pass
    // the activation on either.
    if (show && !child && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWMINNOACTIVE)
        SetActiveWindow(h);
    return wasVisible;
}

BOOL MoveWindow(HWND h, int x, int y, int cx, int cy, BOOL repaint)
{
    return setPos(h, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags)
{
    return setPos(h, after, x, y, cx, cy, flags);
}

namespace {
// What an HDWP points to. BeginDeferWindowPos allocates it, and EndDeferWindowPos or a failing
// DeferWindowPos frees it.
struct DeferList {
    std::vector<WINDOWPOS> items;
};
} // namespace

// The count is checked for its sign and otherwise not needed, since the list grows as positions
// are added.
HDWP BeginDeferWindowPos(int n)
{
    if (n < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return new DeferList;
}

// Records the position without applying it. On a dead window the whole list is freed and null
// returned: the positions gathered so far are dropped, and the caller must not use or end the old
// handle.
HDWP DeferWindowPos(HDWP info, HWND h, HWND after, int x, int y, int cx, int cy, UINT flags)
{
    auto* list = static_cast<DeferList*>(info);
    if (!list)
        return nullptr;
    if (!IsWindow(h)) {
        delete list;
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    list->items.push_back(WINDOWPOS{h, after, x, y, cx, cy, flags});
    return list;
}

// Takes ownership of the list and applies the positions one after another in the order they were
// added. A failing entry makes the result FALSE but does not stop the rest.
BOOL EndDeferWindowPos(HDWP info)
{
    std::unique_ptr<DeferList> list(static_cast<DeferList*>(info));
    if (!list)
        return FALSE;
    BOOL ok = TRUE;
    for (const WINDOWPOS& p : list->items)
        ok &= setPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags);
    return ok;
}

BOOL GetWindowRect(HWND h, LPRECT r)
{
    std::lock_guard g(state().mu);
    Window* w = win(h);
    if (!w || !r) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *r = w->wr;
    // wr is relative to the parent's client area, so the parent's client origin is added to reach
    // the screen. A top-level rectangle is in screen coordinates already.
    if (w->parent)
        if (Window* p = win(w->parent)) {
            POINT o = clientOriginLocked(*p);
            OffsetRect(r, o.x, o.y);
        }
    return TRUE;
}

BOOL GetClientRect(HWND h, LPRECT r)
{
    std::lock_guard g(state().mu);
    Window* w = win(h);
    if (!w || !r) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *r = RECT{0, 0, w->cr.right - w->cr.left, w->cr.bottom - w->cr.top};
    return TRUE;
}

BOOL ClientToScreen(HWND h, LPPOINT p)
{
    std::lock_guard g(state().mu);
    Window* w = win(h);
    if (!w || !p)
        return FALSE;
    POINT o = clientOriginLocked(*w);
    p->x += o.x;
    p->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND h, LPPOINT p)
{
    std::lock_guard g(state().mu);
    Window* w = win(h);
    if (!w || !p)
        return FALSE;
    POINT o = clientOriginLocked(*w);
    p->x -= o.x;
    p->y -= o.y;
    return TRUE;
}

// A null handle stands for the screen, with its origin at (0, 0). Going from a window with origin
// (100, 50) to one with (30, 20) adds (70, 30) to each point. The offset is returned with x in the
// low word and y in the high one. A result of 0 may mean no offset or a dead handle, in which case
// the points stay untouched.
int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT n)
{
    std::lock_guard g(state().mu);
    POINT a{0, 0}, b{0, 0};
    if (from) {
        Window* w = win(from);
        if (!w)
            return 0;
        a = clientOriginLocked(*w);
    }
    if (to) {
        Window* w = win(to);
        if (!w)
            return 0;
        b = clientOriginLocked(*w);
    }
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; pts && i < n; ++i) {
        pts[i].x += dx;
        pts[i].y += dy;
    }
    return MAKELONG((WORD)(SHORT)dx, (WORD)(SHORT)dy);
}

// Grows a client rectangle to the window rectangle that holds it. (0, 0, 400, 300) for a sizable,
// captioned window with a menu becomes (-4, -46, 404, 304). Scroll bars are left out, so a caller
// who wants them has to add their widths.
BOOL AdjustWindowRectEx(LPRECT r, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!r)
        return FALSE;
    RECT in = ncInsets(style & ~(WS_VSCROLL | WS_HSCROLL), exStyle, menu);
    r->left -= in.left;
    r->top -= in.top;
    r->right += in.right;
    r->bottom += in.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT r, DWORD style, BOOL menu) { return AdjustWindowRectEx(r, style, menu, 0); }

BOOL GetWindowPlacement(HWND h, WINDOWPLACEMENT* p)
{
    std::lock_guard g(state().mu);
    Window* w = win(h);
    if (!w || !p)
        return FALSE;
    p->length = sizeof(WINDOWPLACEMENT);
    p->flags = 0;
    // Hidden is tested first, so a hidden window that is also maximised reports SW_HIDE.
    p->showCmd = !(w->style & WS_VISIBLE) ? SW_HIDE
                 : (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                 : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                            : SW_SHOWNORMAL;
    p->ptMinPosition = POINT{-1, -1};
    p->ptMaxPosition = POINT{-1, -1};
    // While the window is minimised or maximised, wr is not its normal place, so the saved
    // rectangle is reported.
    p->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normal : w->wr;
    return TRUE;
}

BOOL SetWindowPlacement(HWND h, const WINDOWPLACEMENT* p)
{
    if (!p || !IsWindow(h))
        return FALSE;
    const RECT& r = p->rcNormalPosition;
    // A restored window is moved at once. For a minimised or maximised one only the saved
    // rectangle is replaced, which ShowWindow uses if showCmd restores the window, now or later.
    bool restored = !(GetWindowLongW(h, GWL_STYLE) & (WS_MINIMIZE | WS_MAXIMIZE));
    if (restored)
        setPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    else {
        std::lock_guard g(state().mu);
        if (Window* w = win(h))
            w->normal = r;
    }
    ShowWindow(h, (int)p->showCmd);
    return TRUE;
}

namespace {
// The first child of h (shown or not) whose window holds the screen point.
HWND childAt(HWND h, POINT screen)
{
    Window* w = win(h);
    if (!w)
        return nullptr;
    // Child rectangles are relative to this client area, so its origin is added to compare them
    // with a screen point. The list is walked from the front, the uppermost child. The caller
    // holds the mutex.
    const POINT o = clientOriginLocked(*w);
    for (HWND c : w->children) {
        Window* cw = win(c);
        if (!cw)
            continue;
        RECT r = cw->wr;
        OffsetRect(&r, o.x, o.y);
        if (PtInRect(&r, screen))
            return c;
    }
    return nullptr;
}
} // namespace

namespace {
// The window of h's tree a mouse event at a screen point is for: the uppermost shown and enabled
// child there, and so on down; a child of this thread that answers WM_NCHITTEST with
// HTTRANSPARENT (a group box, a label) lets the point through to what lies under it.
HWND pointTarget(HWND h, POINT screen)
{
    // The candidates are gathered under the lock and asked after it, because WM_NCHITTEST runs
    // window procedures. Their order, uppermost first, is kept.
    std::vector<HWND> under;
    {
        std::lock_guard g(state().mu);
        Window* w = win(h);
        if (!w)
            return nullptr;
        const POINT o = clientOriginLocked(*w);
        for (HWND c : w->children) {
            Window* cw = win(c);
            if (!cw || !(cw->style & WS_VISIBLE) || (cw->style & WS_DISABLED))
                continue;
            RECT r = cw->wr;
            OffsetRect(&r, o.x, o.y);
            if (PtInRect(&r, screen))
                under.push_back(c);
        }
    }
    const DWORD thread = GetCurrentThreadId();
    for (HWND c : under) {
        if (!IsWindow(c))
            continue;
        // The search goes deep first. Getting c itself back means that nothing inside it took the
        // point, and only then is c asked whether it is transparent.
        if (HWND inner = pointTarget(c, screen); inner && inner != c)
            return inner;
        // A window of another thread is taken as it is, without waiting for that thread to answer.
        // The coordinates pass through SHORT so that negative ones, on a screen to the left of the
        // primary, survive the packing.
        if (GetWindowThreadProcessId(c, nullptr) == thread &&
            sendMessage(c, WM_NCHITTEST, 0, MAKELPARAM(WORD(SHORT(screen.x)), WORD(SHORT(screen.y)))) == HTTRANSPARENT)
            continue;
        return c;
    }
    // No child took the point, so it belongs to h. Whether the point lies inside h is not tested
    // here.
    return h;
}
} // namespace

// Limits the search to one top-level window. A point outside it still returns top itself, which
// suits a caller that already knows the window.
HWND qvuser::windowFromPointIn(HWND top, POINT p)
{
    if (!IsWindow(top))
        return nullptr;
    return pointTarget(top, p);
}

HWND WindowFromPoint(POINT p)
{
    HWND top = nullptr;
    {
        std::lock_guard g(state().mu);
        for (HWND t : state().topLevel) {
            Window* w = win(t);
            // The first hit from the front is the uppermost window. A disabled top-level window is
            // still found, whereas pointTarget skips disabled children.
            if (w && (w->style & WS_VISIBLE) && PtInRect(&w->wr, p)) {
                top = t;
                break;
            }
        }
    }
    HWND r = top ? pointTarget(top, p) : nullptr;
    return r;
}

// Takes client coordinates. Outside the client area the result is null, and inside it but over no
// child it is the parent itself. Only direct children are looked at, hidden and disabled ones
// included.
HWND ChildWindowFromPoint(HWND parent, POINT p)
{
    std::lock_guard g(state().mu);
    Window* w = win(parent);
    if (!w)
        return nullptr;
    RECT cr{0, 0, w->cr.right - w->cr.left, w->cr.bottom - w->cr.top};
    if (!PtInRect(&cr, p))
        return nullptr;
    POINT o = clientOriginLocked(*w);
    POINT s{p.x + o.x, p.y + o.y};
    HWND c = childAt(parent, s);
    return c ? c : parent;
}

LONG_PTR GetWindowLongPtrW(HWND h, int index)
{
    std::lock_guard g(state().mu);
    Window* w = win(h);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWLP_WNDPROC: return (LONG_PTR)w->proc;
    case GWLP_HINSTANCE: return (LONG_PTR)w->inst;
    // One index serves for both relations: a child reports its parent, any other window its owner.
    case GWLP_HWNDPARENT: return (LONG_PTR)(w->parent ? w->parent : w->owner);
    // Styles are cast to a signed LONG, so one with the top bit set, WS_POPUP, comes back as a
    // negative number.
    case GWL_STYLE: return (LONG)w->style;
    case GWL_EXSTYLE: return (LONG)w->exStyle;
    case GWLP_USERDATA: return w->userData;
    case GWLP_ID: return w->id;
    default:
        // Non-negative indexes address the window's extra bytes, where the class asked for them; a
        // value that would run past their end is refused.
        if (index >= 0 && (size_t)index + sizeof(LONG_PTR) <= w->extra.size()) {
            LONG_PTR v = 0;
            std::copy_n(w->extra.data() + index, sizeof v, (BYTE*)&v);
            return v;
        }
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

// Returns the previous value. 0 may be that value or a failure, which only the last error tells
// apart. Styles take a longer way than the other indexes because the window is told before and
// after.
LONG_PTR SetWindowLongPtrW(HWND h, int index, LONG_PTR v)
{
    STYLESTRUCT ss{};
    {
        std::lock_guard g(state().mu);
        Window* w = win(h);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        LONG_PTR old = 0;
        switch (index) {
        // Subclassing rests on this: the caller keeps the old procedure and passes on to it,
        // through CallWindowProcW, what it does not handle.
        case GWLP_WNDPROC: old = (LONG_PTR)w->proc; w->proc = (WNDPROC)v; return old;
        case GWLP_HINSTANCE: old = (LONG_PTR)w->inst; w->inst = (HINSTANCE)v; return old;
        case GWLP_HWNDPARENT: old = (LONG_PTR)w->owner; w->owner = (HWND)v; return old;
        case GWLP_USERDATA: old = w->userData; w->userData = v; return old;
        case GWLP_ID: old = w->id; w->id = v; return old;
        case GWL_STYLE:
        case GWL_EXSTYLE:
            ss.styleOld = index == GWL_STYLE ? w->style : w->exStyle;
            ss.styleNew = (DWORD)v;
            break;
        default:
            if (index >= 0 && (size_t)index + sizeof(LONG_PTR) <= w->extra.size()) {
                std::copy_n(w->extra.data() + index, sizeof old, (BYTE*)&old);
                std::copy_n((const BYTE*)&v, sizeof v, w->extra.data() + index);
                return old;
            }
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
    }
    // Styles: WM_STYLECHANGING may edit the new value.
    sendMessage(h, WM_STYLECHANGING, (WPARAM)(LONG_PTR)index, (LPARAM)&ss);
    {
        std::lock_guard g(state().mu);
        Window* w = win(h);
        if (!w)
            return 0;
        // Only the stored bits change. Frame and client area stay as they are until a SetWindowPos
        // with SWP_FRAMECHANGED has them computed anew.
        if (index == GWL_STYLE)
            w->style = ss.styleNew;
        else
            w->exStyle = ss.styleNew;
    }
    sendMessage(h, WM_STYLECHANGED, (WPARAM)(LONG_PTR)index, (LPARAM)&ss);
    return (LONG)ss.styleOld;
}

// These narrow the value to 32 bits. Styles and ids fit; a pointer on a 64-bit build does not, and
// needs the LongPtr form.
LONG GetWindowLongW(HWND h, int index) { return (LONG)GetWindowLongPtrW(h, index); }
LONG SetWindowLongW(HWND h, int index, LONG v) { return (LONG)SetWindowLongPtrW(h, index, v); }

int GetDlgCtrlID(HWND h) { return (int)GetWindowLongPtrW(h, GWLP_ID); }

HWND GetDlgItem(HWND dlg, int id)
{
    std::lock_guard g(state().mu);
    Window* w = win(dlg);
    if (!w)
        return nullptr;
    // Looks at direct children only. If two share an id, the one nearer the front of the list is
    // found.
    for (HWND c : w->children)
        if (Window* cw = win(c); cw && cw->id == id)
            return c;
    return nullptr;
}

BOOL SetWindowTextW(HWND h, LPCWSTR s)
{
    if (!IsWindow(h)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The text goes through the window procedure, so a control can take it in its own way. A null
    // string is sent as an empty one.
    return sendMessage(h, WM_SETTEXT, 0, (LPARAM)(s ? s : u"")) != 0;
}

int GetWindowTextW(HWND h, LPWSTR buf, int max)
{
    if (!buf || max <= 0)
        return 0;
    // Terminated beforehand, so the caller gets a valid empty string even if the window procedure
    // does not fill the buffer.
    buf[0] = 0;
    return (int)sendMessage(h, WM_GETTEXT, (WPARAM)max, (LPARAM)buf);
}

int GetWindowTextLengthW(HWND h) { return (int)sendMessage(h, WM_GETTEXTLENGTH, 0, 0); }

// For a child this is the parent and for a pop-up the owner. An overlapped window gives null even
// when it has an owner; GetWindow with GW_OWNER finds that one.
HWND GetParent(HWND h)
{
    std::lock_guard g(state().mu);
    Window* w = win(h);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (w->style & WS_CHILD)
        return w->parent;
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND SetParent(HWND child, HWND newParent)
{
    std::lock_guard g(state().mu);
    Window* w = win(child);
    Window* np = newParent ? win(newParent) : nullptr;
    if (!w || (newParent && !np)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND old = w->parent;
    if (np)
        displayWindowDestroyedLocked(*w); // a child has no X window of its own
    // Has to run before parent is changed, since the parent decides which list the window is taken
    // from. In its new list it goes to the front. Styles and rectangles are left alone, so the
    // same numbers are now relative to the new parent's client area.
    auto& sib = siblingsLocked(*w);
    sib.erase(std::remove(sib.begin(), sib.end(), child), sib.end());
    w->parent = newParent;
    if (np)
        np->children.insert(np->children.begin(), child);
    else
        state().topLevel.insert(state().topLevel.begin(), child);
    return old;
}

HWND GetAncestor(HWND h, UINT flags)
{
    std::lock_guard g(state().mu);
    Window* w = win(h);
    if (!w)
        return nullptr;
    if (flags == GA_PARENT)
        return w->parent;
    // Climbs to the top-level window, which is the answer for GA_ROOT. GA_ROOTOWNER goes on from
    // there along the owners, for instance from a dialog to the frame that opened it.
    while (w->parent && win(w->parent))
        w = win(w->parent);
    if (flags == GA_ROOTOWNER)
        while (w->owner && win(w->owner))
            w = win(w->owner);
    return w->h;
}

HWND GetWindow(HWND h, UINT cmd)
{
    std::lock_guard g(state().mu);
    Window* w = win(h);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (cmd == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    if (cmd == GW_OWNER)
        return w->owner;
    if (cmd == GW_ENABLEDPOPUP)
        return nullptr;
    auto& sib = siblingsLocked(*w);
    // The window may be missing from the list, so next and previous check for end() before
    // stepping. Next means lower in the z-order, previous higher.
    auto it = std::find(sib.begin(), sib.end(), h);
    switch (cmd) {
    case GW_HWNDFIRST: return sib.empty() ? nullptr : sib.front();
    case GW_HWNDLAST: return sib.empty() ? nullptr : sib.back();
    case GW_HWNDNEXT: return (it == sib.end() || it + 1 == sib.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == sib.end() || it == sib.begin()) ? nullptr : *(it - 1);
    }
    return nullptr;
}

HWND GetTopWindow(HWND h)
{
    if (!h) {
        std::lock_guard g(state().mu);
        return state().topLevel.empty() ? nullptr : state().topLevel.front();
    }
    return GetWindow(h, GW_CHILD);
}

HWND GetNextWindow(HWND h, UINT cmd) { return GetWindow(h, cmd); }
HWND GetDesktopWindow() { return nullptr; }

BOOL EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM lp)
{
    // The callbacks run on a copy and without the lock, so they may create, move or destroy
    // windows. Each handle is checked right before its call, and a window created meanwhile is not
    // visited. A callback returning FALSE ends the walk, and the function then returns FALSE too.
    std::vector<HWND> all;
    {
        std::lock_guard g(state().mu);
        if (parent)
            collectDescendants(parent, all);
        else
            for (HWND t : state().topLevel) {
                all.push_back(t);
                collectDescendants(t, all);
            }
    }
    for (HWND c : all)
        if (IsWindow(c) && !fn(c, lp))
            return FALSE;
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC fn, LPARAM lp)
{
    std::vector<HWND> all;
    {
        std::lock_guard g(state().mu);
        all = state().topLevel;
    }
    for (HWND t : all)
        if (IsWindow(t) && !fn(t, lp))
            return FALSE;
    return TRUE;
}

BOOL EnumThreadWindows(DWORD thread, WNDENUMPROC fn, LPARAM lp)
{
    std::vector<HWND> all;
    {
        std::lock_guard g(state().mu);
        for (HWND t : state().topLevel)
            if (Window* w = win(t); w && w->thread == thread)
                all.push_back(t);
    }
    for (HWND t : all)
        if (IsWindow(t) && !fn(t, lp))
            return FALSE;
    return TRUE;
}

HWND FindWindowExW(HWND parent, HWND after, LPCWSTR cls, LPCWSTR title)
{
    std::lock_guard g(state().mu);
    State& s = state();
    std::vector<HWND>* list = &s.topLevel;
    if (parent) {
        Window* p = win(parent);
        if (!p)
            return nullptr;
        list = &p->children;
    }
    auto it = list->begin();
    if (after) {
        // The search goes on behind this window, so passing each result back as after visits all
        // the matches in turn. A window that is not in the list ends the search with null.
        it = std::find(list->begin(), list->end(), after);
        if (it == list->end())
            return nullptr;
        ++it;
    }
    for (; it != list->end(); ++it) {
        Window* w = win(*it);
        if (!w)
            continue;
        // A null class or title matches anything. Class names compare without regard to case,
        // while the title has to match exactly.
        bool clsOk = !cls || (IS_INTRESOURCE(cls) ? w->cls->atom == (ATOM)(ULONG_PTR)cls : sameName(w->cls->name, cls));
        bool titleOk = !title || w->text == title;
        if (clsOk && titleOk)
            return *it;
    }
    return nullptr;
}

HWND FindWindowW(LPCWSTR cls, LPCWSTR title) { return FindWindowExW(nullptr, nullptr, cls, title); }

DWORD GetWindowThreadProcessId(HWND h, LPDWORD pid)
{
    std::lock_guard g(state().mu);
    Window* w = win(h);
    if (!w)
        return 0;
    // Windows in this table belong to the calling process. For a dead handle the result is 0 and
    // *pid is left as it was.
    if (pid)
        *pid = GetCurrentProcessId();
    return w->thread;
}

BOOL BringWindowToTop(HWND h) { return setPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

HWND GetActiveWindow()
{
    std::lock_guard g(state().mu);
    return state().active;
}

// Switches the state first and sends the messages after it, the losing window before the gaining
// one, so a handler that calls GetActiveWindow already sees the new window. Null deactivates
// without a successor. Returns the previously active window, or null if h is not a window.
HWND SetActiveWindow(HWND h)
{
    HWND old;
    {
        std::lock_guard g(state().mu);
        Window* w = win(h);
        if (h && !w)
            return nullptr;
        old = state().active;
        // The window is already active. Returning here avoids repeated messages and keeps an
        // activation from within WM_ACTIVATE from going round in circles.
        if (old == h)
            return old;
        state().active = h;
        if (w)
            displayActivatedLocked(*w);
    }
    if (old && IsWindow(old)) {
        sendMessage(old, WM_NCACTIVATE, FALSE, 0);
        sendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), (LPARAM)h);
    }
    if (h) {
        sendMessage(h, WM_NCACTIVATE, TRUE, 0);
        // The high word tells whether the window is minimised; DefWindowProcW then leaves the
        // focus alone.
        sendMessage(h, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(h)), (LPARAM)old);
    }
    return old;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }
BOOL SetForegroundWindow(HWND h) { return IsWindow(h) ? (SetActiveWindow(h), TRUE) : FALSE; }
HWND GetLastActivePopup(HWND h) { return h; }

int GetSystemMetrics(int i)
{
    switch (i) {
    case SM_CMONITORS: return DisplayMonitorCount();
    case SM_CXSCREEN: case SM_CXFULLSCREEN: case SM_CXMAXIMIZED:
    case SM_CYSCREEN: case SM_CYFULLSCREEN: case SM_CYMAXIMIZED: {
        // The display's primary monitor, else the headless screen.
        std::vector<RECT> shown;
        RECT work;
        const bool x = i == SM_CXSCREEN || i == SM_CXFULLSCREEN || i == SM_CXMAXIMIZED;
        if (!displayMonitors(shown, work))
            return x ? kScreenW : kScreenH;
        // The plain screen metrics come from the first monitor in the list, the full-screen and
        // maximised ones from the work area.
        const RECT& m = i == SM_CXSCREEN || i == SM_CYSCREEN ? shown.front() : work;
        return x ? m.right - m.left : m.bottom - m.top;
    }
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: case SM_CYVTHUMB:
    case SM_CXHTHUMB: return kScroll;
    case SM_CYCAPTION: return kCaption;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    // Icons grow with the display's dots per inch.
    case SM_CXICON: case SM_CYICON: return MulDiv(32, GdiScreenDpi(), 96);
    case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    // At 96 dots per inch this is 16 and at 144 it is 24. RegisterClassExW uses it as the size of
    // the small icon it derives.
    case SM_CXSMICON: case SM_CYSMICON: return MulDiv(16, GdiScreenDpi(), 96);
    case SM_CYMENU: return kMenuBar;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE: case SM_CYSIZE: return 22;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG: case SM_CYDRAG: return 4;
    }
    return 0;
}

// ---- default window procedure ----

LRESULT DefWindowProcW(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = (const CREATESTRUCTW*)lp;
        // A name that is an integer resource is not a string and must not be read as one.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
            std::lock_guard g(state().mu);
            if (Window* w = win(h))
                w->text = cs->lpszName;
        }
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        // With wp FALSE, lp points to a RECT, otherwise to an NCCALCSIZE_PARAMS. That structure
        // begins with its first rectangle, so one cast serves both, and CreateWindowExW and setPos
        // can both pass the structure.
        auto* rc = (RECT*)lp;
        std::lock_guard g(state().mu);
        Window* w = win(h);
        if (!w || !rc)
            return 0;
        RECT in = ncInsets(w->style, w->exStyle, w->menu != nullptr);
        rc->left += in.left;
        rc->top += in.top;
        rc->right -= in.right;
        rc->bottom -= in.bottom;
        return 0;
    }
    case WM_SETTEXT: {
        std::lock_guard g(state().mu);
        Window* w = win(h);
        if (!w)
            return FALSE;
        w->text = lp ? (LPCWSTR)lp : u"";
        // Only top-level windows have a counterpart on the display whose title has to follow.
        if (!w->parent)
            displayWindowChangedLocked(*w);
        return TRUE;
    }
    case WM_GETTEXT: {
        std::lock_guard g(state().mu);
        Window* w = win(h);
        auto* buf = (LPWSTR)lp;
        if (!w || !buf || wp == 0)
            return 0;
        // wp counts the terminator too; the check for 0 above keeps wp - 1 from wrapping round to
        // a huge size.
        size_t n = std::min<size_t>(w->text.size(), wp - 1);
        std::copy_n(w->text.data(), n, buf);
        buf[n] = 0;
        return (LRESULT)n;
    }
    case WM_GETTEXTLENGTH: {
        std::lock_guard g(state().mu);
        Window* w = win(h);
        return w ? (LRESULT)w->text.size() : 0;
    }
    case WM_CLOSE:
        DestroyWindow(h);
        return 0;
    case WM_ERASEBKGND:
        return eraseBackground(h, (HDC)wp);
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Painting nothing is still needed: BeginPaint validates the update region, and without
        // that WM_PAINT would keep coming.
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_WINDOWPOSCHANGING: {
        // An overlapped or sizable top-level window keeps within the sizes WM_GETMINMAXINFO
        // gives: never larger than the screens can show, whatever size it is asked to take.
        auto* pos = (WINDOWPOS*)lp;
        const DWORD style = DWORD(GetWindowLongW(h, GWL_STYLE));
        // Not limited are changes that keep the size, children, and pop-ups without a sizing
        // border, such as menus and tool tips, which may be smaller than a framed window.
        if (!pos || (pos->flags & SWP_NOSIZE) || (style & WS_CHILD) || ((style & WS_POPUP) && !(style & WS_THICKFRAME)))
            return 0;
        MINMAXINFO mmi = defaultMinMaxInfo(style);
        sendMessage(h, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
        // std::clamp needs a lower bound that is not above the upper one, and a handler may have
        // set them the other way round. With a minimum of 112 and a maximum of 100 the lower bound
        // becomes 100, so the maximum wins.
        pos->cx = std::clamp<int>(pos->cx, std::min(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x), mmi.ptMaxTrackSize.x);
        pos->cy = std::clamp<int>(pos->cy, std::min(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y), mmi.ptMaxTrackSize.y);
        return 0;
    }
    case WM_WINDOWPOSCHANGED: {
        auto* pos = (const WINDOWPOS*)lp;
        if (pos && (!(pos->flags & SWP_NOSIZE) || !(pos->flags & SWP_NOMOVE)))
            sendSizeMove(h);
        return 0;
    }
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
        // Alt or F10 pressed and released alone takes the menu bar; another key between does not.
        // Shift+F10 asks for the context menu instead, from the keyboard (-1, -1).
        static thread_local UINT alone = 0;
        // Bit 30 of lp is set while a held key repeats, so holding the keys down asks for the menu
        // just once.
        if (msg == WM_SYSKEYDOWN && wp == VK_F10 && GetKeyState(VK_SHIFT) < 0) {
            alone = 0;
            if (!(lp & (1 << 30)))
                sendMessage(h, WM_CONTEXTMENU, WPARAM(h), LPARAM(-1));
            return 0;
        }
        // The first press of Alt or F10 is remembered, a repeat keeps what is there, and another
        // key clears it. Alt down then up opens the menu bar. For Alt+F, the press of F resets the
        // memory to 0, so releasing Alt does nothing.
        if (msg == WM_SYSKEYDOWN)
            alone = (wp == VK_MENU || wp == VK_F10) && !(lp & (1 << 30)) ? UINT(wp) : (lp & (1 << 30)) ? alone : 0;
        else if (UINT(wp) == alone && alone) {
            alone = 0;
            sendMessage(GetAncestor(h, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    }
    case WM_SYSCHAR:
        // Bit 29 tells that Alt was held. The request goes to the root window, since the menu bar
        // is there and not on the focused control.
        if (wp != VK_SPACE && (lp & (1 << 29))) // Alt+letter: the menu of that mnemonic
            sendMessage(GetAncestor(h, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, LPARAM(wp));
        return 0;
    case WM_KEYUP:
        // The menu key asks for the context menu, from the keyboard (-1, -1).
        if (wp == VK_APPS)
            sendMessage(h, WM_CONTEXTMENU, WPARAM(h), LPARAM(-1));
        return 0;
    case WM_RBUTTONUP: {
        // The macros keep the sign of the coordinates. The button message is in client
        // coordinates, WM_CONTEXTMENU expects screen ones; the non-client variant below has those
        // already and passes lp on unchanged.
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ClientToScreen(h, &p);
        sendMessage(h, WM_CONTEXTMENU, WPARAM(h), MAKELPARAM((WORD)(SHORT)p.x, (WORD)(SHORT)p.y));
        return 0;
    }
    case WM_NCRBUTTONUP:
        sendMessage(h, WM_CONTEXTMENU, WPARAM(h), lp);
        return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        // A press on one of the window's scroll bars drags it.
        if (wp == HTVSCROLL || wp == HTHSCROLL)
            sendMessage(h, WM_SYSCOMMAND, (wp == HTVSCROLL ? SC_VSCROLL : SC_HSCROLL) | wp, lp);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of wp are not part of the command. A press on a vertical scroll bar
        // puts its hit code there: 0xF070 | 7 is 0xF077, and the mask brings back 0xF070,
        // SC_VSCROLL.
        switch (wp & 0xFFF0) {
        case SC_VSCROLL:
        case SC_HSCROLL:
            trackScrollBar(h, (wp & 0xFFF0) == SC_VSCROLL ? SB_VERT : SB_HORZ, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
            return 0;
        case SC_KEYMENU: menuBarKeys(h, WCHAR(lp)); return 0;
        case SC_CLOSE: sendMessage(h, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(h, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(h, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(h, SW_RESTORE); return 0;
        }
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        // An activated window that is not minimized takes the focus.
        if (LOWORD(wp) != WA_INACTIVE && !HIWORD(wp))
            SetFocus(h);
        return 0;
    case WM_NCHITTEST:
        return nonClientHitTest(h, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    case WM_NCACTIVATE:
        return TRUE;
    case WM_SETCURSOR:
        if (LOWORD(lp) == HTCLIENT) {
            // A class without a cursor returns FALSE, which leaves the choice to the window
            // itself.
            HCURSOR c = (HCURSOR)GetClassLongPtrW(h, GCLP_HCURSOR);
            if (c) {
                SetCursor(c);
                return TRUE;
            }
            return FALSE;
        }
        // The frame: the sizing cursors on a sizing border, else the arrow (a scroll bar's too).
        switch (SHORT(LOWORD(lp))) {
        case HTLEFT: case HTRIGHT: SetCursor(LoadCursorW(nullptr, IDC_SIZEWE)); return TRUE;
        case HTTOP: case HTBOTTOM: SetCursor(LoadCursorW(nullptr, IDC_SIZENS)); return TRUE;
        case HTTOPLEFT: case HTBOTTOMRIGHT: SetCursor(LoadCursorW(nullptr, IDC_SIZENWSE)); return TRUE;
        case HTTOPRIGHT: case HTBOTTOMLEFT: SetCursor(LoadCursorW(nullptr, IDC_SIZENESW)); return TRUE;
        case HTERROR: case HTTRANSPARENT: case HTNOWHERE: return FALSE;
        }
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return TRUE;
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL: {
        // A child hands the message to its parent, whose default handling does the same, until a
        // window handles it or the top-level window is reached. There it ends with 0.
        HWND p = (GetWindowLongW(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr;
        return p ? sendMessage(p, msg, wp, lp) : 0;
    }
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_SETICON: {
        std::lock_guard g(state().mu);
        Window* w = win(h);
        if (!w)
            return 0;
        // A reference, so that the same slot gives the old icon for the result and takes the new
        // one.
        HICON& slot = wp == 1 /* ICON_BIG */ ? w->iconBig : w->iconSmall;
        const HICON old = slot;
        slot = (HICON)lp;
        displayIconChangedLocked(*w);
        return (LRESULT)old;
    }
    case WM_GETICON: {
        std::lock_guard g(state().mu);
        Window* w = win(h);
        if (!w)
            return 0;
        // ICON_SMALL2: the small icon, else the big one.
        return (LRESULT)(wp == 1 ? w->iconBig : wp == 2 && !w->iconSmall ? w->iconBig : w->iconSmall);
    }
    case WM_GETFONT:
        return 0;
    case WM_IME_COMPOSITION:
    case WM_IME_CHAR: {
        LRESULT r = 0;
        ImeDefWindowProc(h, msg, wp, lp, &r);
        return r;
    }
    }
    // Zero is the usual answer for a message without default handling.
    return 0;
}

LRESULT CallWindowProcW(WNDPROC fn, HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    return fn ? fn(h, msg, wp, lp) : 0;
}

// ---- rectangles ----

BOOL SetRect(LPRECT r, int l, int t, int rr, int b)
{
    if (!r)
        return FALSE;
    *r = RECT{l, t, rr, b};
    return TRUE;
}
BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }
BOOL CopyRect(LPRECT d, const RECT* s)
{
    if (!d || !s)
        return FALSE;
    *d = *s;
    return TRUE;
}
// Grows each side, so the width changes by 2 * dx. Negative amounts shrink, and more than half the
// width turns the rectangle inside out, which IsRectEmpty then reports as empty.
BOOL InflateRect(LPRECT r, int dx, int dy)
{
    if (!r)
        return FALSE;
    r->left -= dx;
    r->top -= dy;
    r->right += dx;
    r->bottom += dy;
    return TRUE;
}
BOOL OffsetRect(LPRECT r, int dx, int dy)
{
    if (!r)
        return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}
// A missing rectangle counts as empty, as does one with no width or height or with its edges
// crossed.
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }
// Compares the edges and not the area: two empty rectangles at different places differ, and a null
// pointer equals nothing, not even another null.
BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
// The right and bottom edges are outside: (0, 0, 10, 10) holds the points 0 to 9 on each axis.
// Neighbouring windows that share an edge therefore never both claim a point.
BOOL PtInRect(const RECT* r, POINT p)
{
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
BOOL IntersectRect(LPRECT d, const RECT* a, const RECT* b)
{
    if (!d || !a || !b)
        return FALSE;
    // Built in a local first, so d may be the same rectangle as a or b. Rectangles that merely
    // touch have an empty overlap; the result is then all zeros and FALSE.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *d = RECT{};
        return FALSE;
    }
    *d = r;
    return TRUE;
}
BOOL UnionRect(LPRECT d, const RECT* a, const RECT* b)
{
    if (!d || !a || !b)
        return FALSE;
    // An empty rectangle adds nothing, wherever it lies. Joining an all-zero one with (10, 10, 20,
    // 20) gives (10, 10, 20, 20), not a box stretched to the origin.
    if (IsRectEmpty(a)) {
        *d = IsRectEmpty(b) ? RECT{} : *b;
    } else if (IsRectEmpty(b)) {
        *d = *a;
    } else {
        *d = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                  std::max(a->bottom, b->bottom)};
    }
    return !IsRectEmpty(d);
}
BOOL SubtractRect(LPRECT d, const RECT* a, const RECT* b)
{
    if (!d || !a || !b)
        return FALSE;
    RECT r = *a;
    RECT i;
    if (IntersectRect(&i, a, b)) {
        // What remains must be one rectangle, so a is cut only where b covers it across its full
        // height or width from one edge. From (0, 0, 100, 100), taking (60, 0, 120, 100) leaves
        // (0, 0, 60, 100), while taking (60, 20, 120, 80) leaves it whole. If b covers all of a,
        // the left edge moves to the right one and the result is empty.
        if (i.top == r.top && i.bottom == r.bottom) {
            if (i.left == r.left)
                r.left = i.right;
            else if (i.right == r.right)
                r.right = i.left;
        } else if (i.left == r.left && i.right == r.right) {
            if (i.top == r.top)
                r.top = i.bottom;
            else if (i.bottom == r.bottom)
                r.bottom = i.top;
        }
    }
    *d = IsRectEmpty(&r) ? RECT{} : r;
    return !IsRectEmpty(d);
}
