// Invalidation, WM_PAINT and the per-window off-screen surfaces.
#include "platform/user/WinUser.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiCairo.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/user/TestInput.h"
#include "platform/user/internal/ScrollParts.h"
#include "platform/user/internal/UserState.h"
#include "platform/win/LastError.h"
#include "platform/win/WinError.h"
#include "platform/win/Thread.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qvuser {

namespace {

struct DcInfo {
    HWND h = nullptr;
    HBITMAP scratch = nullptr; // screen DCs draw on a bitmap of their own
};

std::map<HDC, DcInfo>& dcs()
{
    static auto* m = new std::map<HDC, DcInfo>;
    return *m;
}

SIZE clientSize(const Window& w)
{
    return SIZE{std::max<LONG>(w.cr.right - w.cr.left, 1), std::max<LONG>(w.cr.bottom - w.cr.top, 1)};
}

// While tests ask, a new surface starts in a colour that no paint uses, so that what nothing
// drew can be found in the composed picture.
std::atomic<bool> g_markUnpainted{false};
constexpr COLORREF kUnpainted = RGB(254, 1, 253);

HBITMAP newSurface(SIZE sz)
{
    HBITMAP bm = CreateBitmap(sz.cx, sz.cy, 1, 32, nullptr);
    if (bm && g_markUnpainted)
        if (HDC dc = GdiCreateSurfaceDC(bm)) {
            HBRUSH brush = CreateSolidBrush(kUnpainted);
            const RECT all{0, 0, sz.cx, sz.cy};
            FillRect(dc, &all, brush);
            DeleteObject(brush);
            DeleteDC(dc);
        }
    return bm;
}

// A DC over the window's surface; one DC per window, shared by nested GetDC calls.
HDC acquireDcLocked(Window& w)
{
    if (w.dcRefs > 0) {
        ++w.dcRefs;
        return w.dc;
    }
    SIZE sz = clientSize(w);
    if (!w.surface) {
        w.surface = newSurface(sz);
    } else if (w.surfaceStale) {
        // Keep what was drawn; the newly exposed part is invalid anyway.
        HBITMAP fresh = newSurface(sz);
        HDC from = GdiCreateSurfaceDC(w.surface);
        HDC to = GdiCreateSurfaceDC(fresh);
        if (from && to)
            BitBlt(to, 0, 0, sz.cx, sz.cy, from, 0, 0, SRCCOPY);
        if (from)
            DeleteDC(from);
        if (to)
            DeleteDC(to);
        DeleteObject(w.surface);
        w.surface = fresh;
    }
    w.surfaceStale = false;
    w.dc = w.surface ? GdiCreateSurfaceDC(w.surface) : nullptr;
    if (!w.dc)
        return nullptr;
    w.dcRefs = 1;
    dcs()[w.dc] = DcInfo{w.h, nullptr};
    return w.dc;
}

void releaseDcLocked(Window& w)
{
    if (w.dcRefs <= 0 || --w.dcRefs > 0)
        return;
    dcs().erase(w.dc);
    DeleteDC(w.dc);
    w.dc = nullptr;
}

thread_local int t_composing = 0;

bool visibleLocked(const Window* w)
{
    for (; w; w = w->parent ? win(w->parent) : nullptr)
        if (!(w->style & WS_VISIBLE))
            return false;
    return true;
}

} // namespace

void invalidateLocked(Window& w, const RECT* rc, bool erase)
{
    RECT client{0, 0, w.cr.right - w.cr.left, w.cr.bottom - w.cr.top};
    RECT r = client;
    if (rc && !IntersectRect(&r, rc, &client))
        return;
    if (IsRectEmpty(&r))
        return;
    if (w.dirty)
        UnionRect(&w.update, &w.update, &r);
    else
        w.update = r;
    w.dirty = true;
    w.erase |= erase;
    if (!(w.style & WS_CLIPCHILDREN))
        for (HWND c : w.children) {
            Window* cw = win(c);
            if (!cw || !(cw->style & WS_VISIBLE))
                continue;
            RECT cr = cw->cr; // the child's client in this window's client coordinates
            RECT hit;
            if (!IntersectRect(&hit, &r, &cr))
                continue;
            OffsetRect(&hit, -cr.left, -cr.top);
            invalidateLocked(*cw, &hit, erase);
        }
    queueOf(w.thread).cv.notify_all();
}

void dropSurfaceLocked(Window& w)
{
    if (w.dc) {
        dcs().erase(w.dc);
        DeleteDC(w.dc);
        w.dc = nullptr;
        w.dcRefs = 0;
    }
    if (w.surface) {
        DeleteObject(w.surface);
        w.surface = nullptr;
    }
}

LRESULT eraseBackground(HWND h, HDC dc)
{
    HBRUSH br;
    RECT rc;
    {
        std::lock_guard g(state().mu);
        Window* w = win(h);
        if (!w || !dc)
            return 0;
        br = w->cls->wc.hbrBackground;
        rc = RECT{0, 0, w->cr.right - w->cr.left, w->cr.bottom - w->cr.top};
    }
    if (!br)
        return 0;
    // Class backgrounds may name a system colour as COLOR_x + 1.
    if ((ULONG_PTR)br <= 64)
        br = GetSysColorBrush((int)(ULONG_PTR)br - 1);
    FillRect(dc, &rc, br);
    return 1;
}

} // namespace qvuser

using namespace qvuser;

BOOL InvalidateRect(HWND h, const RECT* rc, BOOL erase)
{
    std::lock_guard g(state().mu);
    Window* w = win(h);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    invalidateLocked(*w, rc, erase != FALSE);
    return TRUE;
}

BOOL InvalidateRgn(HWND h, HRGN rgn, BOOL erase)
{
    RECT box;
    if (rgn && GetRgnBox(rgn, &box) == 0)
        return FALSE;
    return InvalidateRect(h, rgn ? &box : nullptr, erase);
}

BOOL ValidateRect(HWND h, const RECT* rc)
{
    // A background still to be erased is erased first: the system erases what it shows
    // whether or not the window's painting does (a window that only validates in WM_PAINT).
    RECT erase{};
    {
        std::lock_guard g(state().mu);
        Window* w = win(h);
        if (w && w->dirty && w->erase && w->thread == GetCurrentThreadId() && visibleLocked(w)) {
            erase = w->update;
            if (rc)
                IntersectRect(&erase, &erase, rc);
        }
    }
    if (!IsRectEmpty(&erase))
        if (HDC dc = GetDC(h)) {
            const int saved = SaveDC(dc);
            IntersectClipRect(dc, erase.left, erase.top, erase.right, erase.bottom);
            sendMessage(h, WM_ERASEBKGND, (WPARAM)dc, 0);
            RestoreDC(dc, saved);
            ReleaseDC(h, dc);
        }
    std::lock_guard g(state().mu);
    Window* w = win(h);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!rc) {
        w->dirty = false;
        w->erase = false;
        return TRUE;
    }
    RECT left;
    SubtractRect(&left, &w->update, rc);
    w->update = left;
    w->dirty = !IsRectEmpty(&left);
    return TRUE;
}

BOOL GetUpdateRect(HWND h, LPRECT rc, BOOL)
{
    std::lock_guard g(state().mu);
    Window* w = win(h);
    if (!w)
        return FALSE;
    if (rc)
        *rc = w->dirty ? w->update : RECT{};
    return w->dirty;
}

BOOL UpdateWindow(HWND h)
{
    {
        std::lock_guard g(state().mu);
        Window* w = win(h);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (!w->dirty || !visibleLocked(w))
            return TRUE;
    }
    sendMessage(h, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL RedrawWindow(HWND h, const RECT* rc, HRGN rgn, UINT flags)
{
    if (!IsWindow(h))
        return FALSE;
    if (flags & RDW_INVALIDATE) {
        RECT box;
        if (rgn && GetRgnBox(rgn, &box) != 0)
            rc = &box;
        InvalidateRect(h, rc, (flags & RDW_ERASE) != 0);
    }
    if (flags & RDW_VALIDATE)
        ValidateRect(h, rc);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        UpdateWindow(h);
        if (flags & RDW_ALLCHILDREN) {
            std::vector<HWND> kids;
            {
                std::lock_guard g(state().mu);
                if (Window* w = win(h))
                    kids = w->children;
            }
            for (HWND c : kids)
                RedrawWindow(c, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        }
    }
    return TRUE;
}

HDC BeginPaint(HWND h, LPPAINTSTRUCT ps)
{
    if (!ps)
        return nullptr;
    *ps = PAINTSTRUCT{};
    HDC dc;
    bool erase;
    RECT update;
    {
        std::lock_guard g(state().mu);
        Window* w = win(h);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        dc = acquireDcLocked(*w);
        if (!dc)
            return nullptr;
        update = w->dirty ? w->update : RECT{};
        if (w->dirty)
            displayDamageLocked(*w, &update);
        erase = w->erase && w->dirty;
        w->dirty = false;
        w->erase = false;
    }
    SaveDC(dc);
    IntersectClipRect(dc, update.left, update.top, update.right, update.bottom);
    ps->hdc = dc;
    ps->rcPaint = update;
    ps->fErase = erase ? !sendMessage(h, WM_ERASEBKGND, (WPARAM)dc, 0) : FALSE;
    return dc;
}

BOOL EndPaint(HWND h, const PAINTSTRUCT* ps)
{
    if (!ps || !ps->hdc)
        return FALSE;
    RestoreDC(ps->hdc, -1);
    std::lock_guard g(state().mu);
    Window* w = win(h);
    if (!w || w->dc != ps->hdc)
        return FALSE;
    releaseDcLocked(*w);
    return TRUE;
}

HDC GetDC(HWND h)
{
    std::lock_guard g(state().mu);
    if (!h) {
        HBITMAP bm = CreateBitmap(1, 1, 1, 32, nullptr);
        HDC dc = bm ? GdiCreateSurfaceDC(bm) : nullptr;
        if (!dc) {
            if (bm)
                DeleteObject(bm);
            return nullptr;
        }
        dcs()[dc] = DcInfo{nullptr, bm};
        return dc;
    }
    Window* w = win(h);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return acquireDcLocked(*w);
}

HDC GetDCEx(HWND h, HRGN clip, DWORD flags)
{
    HDC dc = GetDC(h);
    if (dc && clip && (flags & DCX_INTERSECTRGN))
        ExtSelectClipRgn(dc, clip, RGN_AND);
    if (dc && clip && (flags & DCX_EXCLUDERGN))
        ExtSelectClipRgn(dc, clip, RGN_DIFF);
    return dc;
}

HDC GetWindowDC(HWND h) { return GetDC(h); }

int ReleaseDC(HWND h, HDC dc)
{
    std::lock_guard g(state().mu);
    auto it = dcs().find(dc);
    if (it == dcs().end() || it->second.h != h)
        return 0;
    if (!h) {
        HBITMAP bm = it->second.scratch;
        dcs().erase(it);
        DeleteDC(dc);
        DeleteObject(bm);
        return 1;
    }
    Window* w = win(h);
    if (!w)
        return 0;
    // Drawing outside WM_PAINT shows too; composing only reads. Drawn from another thread (a
    // show's frames come on a timer's), the window's thread wakes to show it.
    if (!t_composing) {
        displayDamageLocked(*w, nullptr);
        if (w->thread != GetCurrentThreadId())
            queueOf(w->thread).cv.notify_all();
    }
    releaseDcLocked(*w);
    return 1;
}

HWND WindowFromDC(HDC dc)
{
    std::lock_guard g(state().mu);
    auto it = dcs().find(dc);
    return it == dcs().end() ? nullptr : it->second.h;
}

BOOL ScrollWindow(HWND h, int dx, int dy, const RECT* rc, const RECT* clip)
{
    HDC dc = GetDC(h);
    if (!dc)
        return FALSE;
    RECT client;
    GetClientRect(h, &client);
    // Only the bits inside the clip move, and only inside it: a pane scrolled beside a fixed one
    // neither paints over it nor takes its pixels.
    RECT area = client, limit = client;
    if (rc)
        IntersectRect(&area, &area, rc);
    if (clip) {
        IntersectRect(&limit, &limit, clip);
        IntersectRect(&area, &area, &limit);
    }
    RECT moved = area, dest{};
    OffsetRect(&moved, dx, dy);
    IntersectRect(&dest, &moved, &limit);
    if (!IsRectEmpty(&dest))
        BitBlt(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, dc, dest.left - dx,
               dest.top - dy, SRCCOPY);
    ReleaseDC(h, dc);
    // What the scroll uncovered is invalid: the clipped scroll area less what the moved bits
    // now cover.
    if (!IsRectEmpty(&area) && (dx != 0 || dy != 0)) {
        RECT kept{};
        IntersectRect(&kept, &area, &dest);
        if (IsRectEmpty(&kept)) {
            InvalidateRect(h, &area, TRUE);
        } else {
            const RECT bands[] = {{area.left, area.top, area.right, kept.top},
                                  {area.left, kept.bottom, area.right, area.bottom},
                                  {area.left, kept.top, kept.left, kept.bottom},
                                  {kept.right, kept.top, area.right, kept.bottom}};
            for (const RECT& band : bands)
                if (!IsRectEmpty(&band))
                    InvalidateRect(h, &band, TRUE);
        }
    }
    // Children move with the contents when the whole client scrolls.
    if (!rc) {
        std::lock_guard g(state().mu);
        if (Window* pw = win(h))
            for (HWND c : pw->children)
                if (Window* cw = win(c)) {
                    OffsetRect(&cw->wr, dx, dy);
                    OffsetRect(&cw->cr, dx, dy);
                }
    }
    return TRUE;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

namespace {

void paintTree(HWND h)
{
    UpdateWindow(h);
    std::vector<HWND> kids;
    {
        std::lock_guard g(state().mu);
        if (Window* w = win(h))
            kids = w->children;
    }
    for (HWND c : kids)
        paintTree(c);
}

} // namespace

namespace {

// What a child's frame shows, taken under the lock.
struct NonClient {
    RECT wr{}, cr{}; // parent-client coordinates
    DWORD style = 0, exStyle = 0;
    Window::Bar bars[2];
    std::u16string text;
};

// Whether the window has a frame that the default painting draws: one its styles ask for. A
// frame of the window's own reckoning (a combo box keeps room for its list below its client) is
// left to the parent's picture, as before.
bool hasDefaultFrame(const Window& w)
{
    const RECT in = defaultFrameInsetsLocked(w);
    const bool any = in.left || in.top || in.right || in.bottom;
    return any && w.cr.left - w.wr.left == in.left && w.cr.top - w.wr.top == in.top &&
           w.wr.right - w.cr.right == in.right && w.wr.bottom - w.cr.bottom == in.bottom;
}

// The frame Windows' default non-client painting gives a child: its border and edges, its
// caption, its scroll bars and the size box between them, at (x, y) of dst. Without it the strip
// of a view's own scroll bar, an edge or a caption showed nothing (black on the display).
void drawNonClient(HDC dst, const NonClient& nc, int x, int y)
{
    const RECT outer{x, y, x + nc.wr.right - nc.wr.left, y + nc.wr.bottom - nc.wr.top};
    RECT client = nc.cr;
    OffsetRect(&client, x - nc.wr.left, y - nc.wr.top);
    const int saved = SaveDC(dst);
    ExcludeClipRect(dst, client.left, client.top, client.right, client.bottom);
    RECT r = outer;
    // A ring of the button face, `width` wide, inside r; r becomes what it encloses.
    const auto ring = [&](int width) {
        RECT inner = r;
        InflateRect(&inner, -width, -width);
        const int kept = SaveDC(dst);
        ExcludeClipRect(dst, inner.left, inner.top, inner.right, inner.bottom);
        FillRect(dst, &r, GetSysColorBrush(COLOR_BTNFACE));
        RestoreDC(dst, kept);
        return inner;
    };
    if ((nc.style & WS_THICKFRAME) || (nc.style & WS_DLGFRAME) || (nc.exStyle & WS_EX_DLGMODALFRAME)) {
        const RECT inner = ring((nc.style & WS_THICKFRAME) ? 4 : 3);
        DrawEdge(dst, &r, EDGE_RAISED, BF_RECT);
        r = inner;
    } else if (nc.style & WS_BORDER) {
        FrameRect(dst, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    if ((nc.style & WS_CAPTION) == WS_CAPTION) {
        RECT band{r.left, r.top, r.right, std::min<LONG>(r.top + GetSystemMetrics(SM_CYCAPTION), r.bottom)};
        FillRect(dst, &band, GetSysColorBrush(COLOR_ACTIVECAPTION));
        band.left += 4;
        const int mode = SetBkMode(dst, TRANSPARENT);
        const COLORREF colour = SetTextColor(dst, GetSysColor(COLOR_CAPTIONTEXT));
        HGDIOBJ font = SelectObject(dst, GetStockObject(DEFAULT_GUI_FONT));
        DrawTextW(dst, nc.text.c_str(), int(nc.text.size()), &band,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        SelectObject(dst, font);
        SetTextColor(dst, colour);
        SetBkMode(dst, mode);
        r.top = band.bottom;
    }
    if (nc.exStyle & WS_EX_CLIENTEDGE) {
        DrawEdge(dst, &r, EDGE_SUNKEN, BF_RECT);
        InflateRect(&r, -2, -2);
    }
    if (nc.exStyle & WS_EX_STATICEDGE)
        DrawEdge(dst, &r, BDR_SUNKENOUTER, BF_RECT);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    const bool vertical = nc.style & WS_VSCROLL, horizontal = nc.style & WS_HSCROLL;
    if (vertical)
        drawScrollBar(dst, RECT{client.right, client.top, client.right + bar, client.bottom}, true, nc.bars[SB_VERT]);
    if (horizontal)
        drawScrollBar(dst, RECT{client.left, client.bottom, client.right, client.bottom + bar}, false, nc.bars[SB_HORZ]);
    if (vertical && horizontal) {
        const RECT box{client.right, client.bottom, client.right + bar, client.bottom + bar};
        FillRect(dst, &box, GetSysColorBrush(COLOR_BTNFACE));
    }
    RestoreDC(dst, saved);
}

// Copies the device pixels `area` of a window's DC to (x, y) of dst. A window has one DC, so
// one who keeps it (a show keeps its viewport origin on it) leaves its mapping on what the
// composer gets; the source rectangle is taken back through that mapping.
void blitDevicePixels(HDC dst, int x, int y, HDC src, const RECT& area)
{
    const int w = area.right - area.left, h = area.bottom - area.top;
    double m[6];
    if (!GdiGetLogicalToDevice(src, m) || m[1] != 0 || m[2] != 0 || m[0] == 0 || m[3] == 0) {
        // A turned mapping: the window's own pixels through a plain one for the copy.
        const int saved = SaveDC(src);
        ModifyWorldTransform(src, nullptr, MWT_IDENTITY);
        SetMapMode(src, MM_TEXT);
        SetWindowOrgEx(src, 0, 0, nullptr);
        SetViewportOrgEx(src, 0, 0, nullptr);
        BitBlt(dst, x, y, w, h, src, area.left, area.top, SRCCOPY);
        RestoreDC(src, saved);
        return;
    }
    if (m[0] == 1 && m[3] == 1 && m[4] == std::floor(m[4]) && m[5] == std::floor(m[5])) {
        BitBlt(dst, x, y, w, h, src, area.left - int(m[4]), area.top - int(m[5]), SRCCOPY);
        return;
    }
    const double lx = (area.left - m[4]) / m[0], ly = (area.top - m[5]) / m[3];
    StretchBlt(dst, x, y, w, h, src, int(std::lround(lx)), int(std::lround(ly)), int(std::lround(w / m[0])),
               int(std::lround(h / m[3])), SRCCOPY);
}

} // namespace

void qvuser::composeTree(HWND h, HDC dst, int x, int y, const RECT* clip)
{
    RECT rc;
    GetClientRect(h, &rc);
    RECT area = rc;
    if (clip && !IntersectRect(&area, &rc, clip))
        return;
    HDC src = GetDC(h);
    if (!src)
        return;
    ++t_composing;
    blitDevicePixels(dst, x + area.left, y + area.top, src, area);
    ReleaseDC(h, src);
    --t_composing;
    struct Kid {
        HWND h;
        RECT at;
        std::optional<NonClient> frame;
    };
    std::vector<Kid> kids;
    {
        std::lock_guard g(state().mu);
        Window* w = win(h);
        if (!w)
            return;
        // Transparent children (group boxes, labels) lie under their siblings, which show
        // through them; among themselves the later ones lie on the earlier, as a label inside a
        // group box made before it.
        auto take = [&](HWND c, bool transparent) {
            if (Window* cw = win(c);
                cw && (cw->style & WS_VISIBLE) && ((cw->exStyle & WS_EX_TRANSPARENT) != 0) == transparent) {
                Kid k{c, cw->cr, std::nullopt};
                if (hasDefaultFrame(*cw))
                    k.frame = NonClient{cw->wr, cw->cr, cw->style, cw->exStyle, {cw->bars[0], cw->bars[1]}, cw->text};
                kids.push_back(std::move(k));
            }
        };
        for (HWND c : w->children)
            take(c, true);
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
            take(*it, false);
    }
    for (auto& [c, at, frame] : kids) {
        RECT sub{}, whole = frame ? frame->wr : at;
        bool inClient = true;
        if (clip) {
            if (!IntersectRect(&sub, &area, &whole))
                continue;
            inClient = IntersectRect(&sub, &area, &at);
            OffsetRect(&sub, -at.left, -at.top);
        }
        int saved = SaveDC(dst);
        IntersectClipRect(dst, x + area.left, y + area.top, x + area.right, y + area.bottom);
        if (frame)
            drawNonClient(dst, *frame, x + frame->wr.left, y + frame->wr.top);
        if (inClient)
            composeTree(c, dst, x + at.left, y + at.top, clip ? &sub : nullptr);
        RestoreDC(dst, saved);
    }
}

namespace {

void compose(HWND h, HDC dst, int x, int y) { composeTree(h, dst, x, y, nullptr); }

} // namespace

COLORREF UserGetScreenPixel(POINT pt)
{
    HWND under = WindowFromPoint(pt);
    HWND root = under ? GetAncestor(under, GA_ROOT) : nullptr;
    if (!root)
        return GetSysColor(COLOR_DESKTOP);
    POINT local = pt;
    ScreenToClient(root, &local);
    RECT rc;
    GetClientRect(root, &rc);
    if (!PtInRect(&rc, local))
        return GetSysColor(COLOR_DESKTOP); // the frame, which is not drawn headless
    paintTree(root);
    HBITMAP bm = CreateBitmap(1, 1, 1, 32, nullptr);
    HDC dst = bm ? GdiCreateSurfaceDC(bm) : nullptr;
    COLORREF c = GetSysColor(COLOR_DESKTOP);
    if (dst) {
        compose(root, dst, -local.x, -local.y);
        c = GetPixel(dst, 0, 0);
        DeleteDC(dst);
    }
    if (bm)
        DeleteObject(bm);
    return c;
}

BOOL UserSaveWindowPng(HWND h, const char* path)
{
    if (!IsWindow(h) || !path)
        return FALSE;
    bool mine;
    {
        std::lock_guard g(state().mu);
        mine = win(h)->thread == GetCurrentThreadId();
    }
    if (mine)
        paintTree(h);
    RECT rc;
    GetClientRect(h, &rc);
    HBITMAP bm = CreateBitmap(std::max<LONG>(rc.right, 1), std::max<LONG>(rc.bottom, 1), 1, 32, nullptr);
    HDC dst = bm ? GdiCreateSurfaceDC(bm) : nullptr;
    if (!dst) {
        if (bm)
            DeleteObject(bm);
        return FALSE;
    }
    compose(h, dst, 0, 0);
    DeleteDC(dst);
    BOOL ok = GdiSaveBitmapPng(bm, path);
    DeleteObject(bm);
    return ok;
}

void UserMarkUnpaintedForTesting(BOOL on) { g_markUnpainted = on != FALSE; }

int UserCountUnpaintedPixelsForTesting(HWND h, RECT* bounds)
{
    if (bounds)
        *bounds = RECT{};
    if (!IsWindow(h))
        return -1;
    paintTree(h);
    RECT rc;
    GetClientRect(h, &rc);
    const int cx = std::max<LONG>(rc.right, 1), cy = std::max<LONG>(rc.bottom, 1);
    HBITMAP bm = CreateBitmap(cx, cy, 1, 32, nullptr);
    HDC dst = bm ? GdiCreateSurfaceDC(bm) : nullptr;
    if (!dst) {
        if (bm)
            DeleteObject(bm);
        return -1;
    }
    compose(h, dst, 0, 0);
    int n = 0;
    RECT box{cx, cy, 0, 0};
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
            if ((GetPixel(dst, x, y) & 0xFFFFFF) == kUnpainted) {
                ++n;
                box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                           std::max<LONG>(box.bottom, y + 1)};
            }
    DeleteDC(dst);
    DeleteObject(bm);
    if (bounds && n)
        *bounds = box;
    return n;
}
