#include "platform/user/ScrollBar.h"

#include "platform/user/WinUser.h"
#include "platform/user/internal/UserState.h"
#include "platform/win/LastError.h"
#include "platform/win/WinError.h"

#include <algorithm>

using namespace qvuser;

namespace {

Window::Bar* barOf(Window* w, int bar)
{
    if (!w || (bar != SB_HORZ && bar != SB_VERT && bar != SB_CTL)) {
        SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A scroll bar control keeps its one bar where a window keeps its horizontal one.
    return &w->bars[bar == SB_CTL ? SB_HORZ : bar];
}

void clampBar(Window::Bar& b)
{
    UINT span = (UINT)((int64_t)b.max - b.min + 1 > 0 ? (int64_t)b.max - b.min + 1 : 0);
    b.page = std::min(b.page, span);
    int top = b.max - std::max<int>((int)b.page - 1, 0);
    b.pos = std::clamp(b.pos, b.min, std::max(top, b.min));
}

// Shows or hides a bar by its style; the frame change resizes the client area.
void showBar(HWND h, int bar, bool show)
{
    DWORD flag = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
    DWORD style = (DWORD)GetWindowLongW(h, GWL_STYLE);
    if (((style & flag) != 0) == show)
        return;
    {
        std::lock_guard g(state().mu);
        if (Window* w = win(h))
            w->style = show ? (w->style | flag) : (w->style & ~flag);
    }
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

} // namespace

int SetScrollInfo(HWND h, int bar, LPCSCROLLINFO si, BOOL)
{
    if (!si)
        return 0;
    int pos;
    bool visible;
    {
        std::lock_guard g(state().mu);
        Window::Bar* b = barOf(win(h), bar);
        if (!b)
            return 0;
        if (si->fMask & SIF_RANGE) {
            b->min = si->nMin;
            b->max = std::max(si->nMax, si->nMin);
        }
        if (si->fMask & SIF_PAGE)
            b->page = si->nPage;
        if (si->fMask & SIF_POS)
            b->pos = si->nPos;
        clampBar(*b);
        pos = b->pos;
        int64_t span = (int64_t)b->max - b->min + 1;
        visible = b->page ? span > (int64_t)b->page : b->max > b->min;
        // A window's own bar is drawn with its frame, into its parent's picture.
        Window* w = win(h);
        if (bar != SB_CTL && w && w->parent)
            if (Window* p = win(w->parent))
                displayDamageLocked(*p, &w->wr);
    }
    if (bar == SB_CTL)
        InvalidateRect(h, nullptr, TRUE);
    else if (si->fMask & (SIF_RANGE | SIF_PAGE))
        showBar(h, bar, visible || (si->fMask & SIF_DISABLENOSCROLL));
    return pos;
}

BOOL GetScrollInfo(HWND h, int bar, LPSCROLLINFO si)
{
    if (!si)
        return FALSE;
    std::lock_guard g(state().mu);
    Window::Bar* b = barOf(win(h), bar);
    if (!b)
        return FALSE;
    if (si->fMask & SIF_RANGE) {
        si->nMin = b->min;
        si->nMax = b->max;
    }
    if (si->fMask & SIF_PAGE)
        si->nPage = b->page;
    if (si->fMask & SIF_POS)
        si->nPos = b->pos;
    if (si->fMask & SIF_TRACKPOS)
        si->nTrackPos = b->tracking ? b->track : b->pos; // where the dragged thumb stands
    return TRUE;
}

int SetScrollPos(HWND h, int bar, int pos, BOOL redraw)
{
    int old = GetScrollPos(h, bar);
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(h, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND h, int bar)
{
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(h, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND h, int bar, int lo, int hi, BOOL redraw)
{
    if (hi - (int64_t)lo > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SCROLLINFO si{sizeof si, SIF_RANGE, lo, hi, 0, 0, 0};
    SetScrollInfo(h, bar, &si, redraw);
    return IsWindow(h);
}

BOOL GetScrollRange(HWND h, int bar, LPINT lo, LPINT hi)
{
    SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
    if (!lo || !hi || !GetScrollInfo(h, bar, &si))
        return FALSE;
    *lo = si.nMin;
    *hi = si.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND h, int bar, BOOL show)
{
    if (!IsWindow(h))
        return FALSE;
    if (bar == SB_HORZ || bar == SB_BOTH)
        showBar(h, SB_HORZ, show != FALSE);
    if (bar == SB_VERT || bar == SB_BOTH)
        showBar(h, SB_VERT, show != FALSE);
    return TRUE;
}

BOOL EnableScrollBar(HWND h, UINT, UINT) { return IsWindow(h); }

int ScrollWindowEx(HWND h, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN, LPRECT update, UINT flags)
{
    if (!IsWindow(h))
        return 0; // ERROR
    RECT before{};
    GetUpdateRect(h, &before, FALSE);
    bool wasDirty = GetUpdateRect(h, nullptr, FALSE);
    ScrollWindow(h, dx, dy, (flags & SW_SCROLLCHILDREN) ? nullptr : (scroll ? scroll : nullptr), clip);
    RECT after{};
    GetUpdateRect(h, &after, FALSE);
    if (update)
        *update = after;
    if (!(flags & SW_INVALIDATE)) {
        // Only report the area; leave the update region as it was.
        if (wasDirty) {
            ValidateRect(h, nullptr);
            InvalidateRect(h, &before, FALSE);
        } else {
            ValidateRect(h, nullptr);
        }
    }
    return IsRectEmpty(&after) ? 1 : 3; // NULLREGION or COMPLEXREGION
}
