// Scroll bars under the pointer: the hit test of a window's frame, the drag on a bar that
// DefWindowProc's SC_VSCROLL and SC_HSCROLL and the scroll bar control's press run, and the
// scroll bar control ("ScrollBar") itself.
#include "platform/user/internal/ScrollParts.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/Display.h"
#include "platform/user/ScrollBar.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace qvuser {

namespace {

constexpr DWORD kSbsVert = 0x0001, kSbsSizeBox = 0x0008, kSbsSizeGrip = 0x0010;
constexpr LRESULT kWantArrows = 0x0001; // DLGC_WANTARROWS
// The auto-repeat of a held arrow or track: its WM_TIMER id on the bar's window, the wait before
// the first repeat and between the next ones (ms).
constexpr UINT_PTR kRepeatTimer = 0x5342FFF0;
constexpr UINT kFirstRepeat = 200, kRepeatEvery = 50;
// A dragged thumb goes back to where it was while the pointer is farther than this many bar
// thicknesses to either side of the bar.
constexpr int kThumbReach = 8;

bool scrollableBar(const Window::Bar& b)
{
    const int64_t span = int64_t(b.max) - b.min + 1;
    return b.page ? span > int64_t(b.page) : b.max > b.min;
}

int64_t barRange(const Window::Bar& b)
{
    const int64_t span = int64_t(b.max) - b.min + 1;
    return span - (b.page ? int64_t(b.page) : 1);
}

// Thickness of the frame's border that the styles ask for (no edges, no caption).
int borderWidth(DWORD style, DWORD exStyle)
{
    if (style & WS_THICKFRAME)
        return 4;
    if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        return 3;
    return (style & WS_BORDER) ? 1 : 0;
}

// Where a bar is on the screen, whether it is vertical, and its state; FALSE when the window or
// the bar is gone.
bool barPlace(HWND h, int bar, RECT& r, bool& vertical, Window::Bar& b)
{
    const int thick = GetSystemMetrics(SM_CXVSCROLL);
    std::lock_guard g(state().mu);
    Window* w = win(h);
    if (!w || w->destroying)
        return false;
    POINT o{0, 0};
    if (w->parent)
        if (Window* p = win(w->parent))
            o = clientOriginLocked(*p);
    RECT client = w->cr;
    OffsetRect(&client, o.x, o.y);
    if (bar == SB_CTL) {
        r = client;
        vertical = (w->style & kSbsVert) != 0;
        b = w->bars[SB_HORZ];
        return true;
    }
    if (!(w->style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)))
        return false;
    vertical = bar == SB_VERT;
    r = vertical ? RECT{client.right, client.top, client.right + thick, client.bottom}
                 : RECT{client.left, client.bottom, client.right, client.bottom + thick};
    b = w->bars[bar];
    return true;
}

// The drag's state shows on the bar: the thumb at `track` while tracking, the held part pressed.
void showTracking(HWND h, int bar, bool tracking, int track, ScrollPart pressed)
{
    bool control = false;
    {
        std::lock_guard g(state().mu);
        Window* w = win(h);
        if (!w)
            return;
        Window::Bar& b = w->bars[bar == SB_CTL ? SB_HORZ : bar];
        if (b.tracking == tracking && b.track == track && b.pressed == int(pressed))
            return;
        b.tracking = tracking;
        b.track = tracking ? track : b.pos;
        b.pressed = int(pressed);
        control = bar == SB_CTL;
        // A window's own bar is drawn with its frame, into its parent's picture.
        if (!control && w->parent)
            if (Window* p = win(w->parent))
                displayDamageLocked(*p, &w->wr);
    }
    if (control)
        InvalidateRect(h, nullptr, FALSE);
}

int codeOf(ScrollPart part)
{
    switch (part) {
    case ScrollPart::LineUp: return SB_LINEUP;
    case ScrollPart::LineDown: return SB_LINEDOWN;
    case ScrollPart::PageUp: return SB_PAGEUP;
    case ScrollPart::PageDown: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
    }
}

} // namespace

ScrollGeometry scrollGeometry(const RECT& r, bool vertical, const Window::Bar& b)
{
    ScrollGeometry g;
    g.vertical = vertical;
    g.length = std::max<LONG>(0, vertical ? r.bottom - r.top : r.right - r.left);
    const int thick = std::max<LONG>(0, vertical ? r.right - r.left : r.bottom - r.top);
    g.arrow = std::min(thick, g.length / 2);
    g.scrollable = scrollableBar(b);
    const int track = g.length - 2 * g.arrow;
    if (!g.scrollable || track < 8)
        return g;
    const int64_t span = int64_t(b.max) - b.min + 1;
    g.thumb = b.page ? std::clamp(int(track * int64_t(b.page) / span), 8, track) : std::min(thick, track);
    const int64_t range = barRange(b);
    const int pos = b.tracking ? b.track : b.pos;
    g.thumbAt = g.arrow + (range > 0 ? int((track - g.thumb) * std::clamp<int64_t>(int64_t(pos) - b.min, 0, range) / range) : 0);
    return g;
}

ScrollPart scrollPartAt(const ScrollGeometry& g, int along)
{
    if (along < 0 || along >= g.length)
        return ScrollPart::None;
    if (along < g.arrow)
        return ScrollPart::LineUp;
    if (along >= g.length - g.arrow)
        return ScrollPart::LineDown;
    if (!g.thumb)
        return ScrollPart::None;
    if (along < g.thumbAt)
        return ScrollPart::PageUp;
    return along < g.thumbAt + g.thumb ? ScrollPart::Thumb : ScrollPart::PageDown;
}

int scrollPosForThumb(const ScrollGeometry& g, const Window::Bar& b, int thumbAt)
{
    const int room = g.length - 2 * g.arrow - g.thumb;
    const int64_t range = barRange(b);
    if (room <= 0 || range <= 0)
        return b.min;
    const int64_t offset = std::clamp(thumbAt - g.arrow, 0, room);
    return int(b.min + (offset * range + room / 2) / room);
}

void drawScrollBar(HDC dc, const RECT& r, bool vertical, const Window::Bar& b)
{
    FillRect(dc, &r, GetSysColorBrush(COLOR_SCROLLBAR));
    const ScrollGeometry g = scrollGeometry(r, vertical, b);
    const auto pressed = ScrollPart(b.pressed);
    const UINT off = g.scrollable ? 0 : DFCS_INACTIVE;
    const auto span = [&](int from, int to) {
        return vertical ? RECT{r.left, r.top + from, r.right, r.top + to} : RECT{r.left + from, r.top, r.left + to, r.bottom};
    };
    RECT first = span(0, g.arrow), last = span(g.length - g.arrow, g.length);
    DrawFrameControl(dc, &first, DFC_SCROLL,
                     (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | off | (pressed == ScrollPart::LineUp ? DFCS_PUSHED : 0));
    DrawFrameControl(dc, &last, DFC_SCROLL,
                     (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | off | (pressed == ScrollPart::LineDown ? DFCS_PUSHED : 0));
    if (!g.thumb)
        return;
    // The track held down darkens on the side being paged.
    if (pressed == ScrollPart::PageUp || pressed == ScrollPart::PageDown) {
        const RECT held = pressed == ScrollPart::PageUp ? span(g.arrow, g.thumbAt)
                                                        : span(g.thumbAt + g.thumb, g.length - g.arrow);
        FillRect(dc, &held, GetSysColorBrush(COLOR_3DDKSHADOW));
    }
    RECT face = span(g.thumbAt, g.thumbAt + g.thumb);
    DrawEdge(dc, &face, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

LRESULT nonClientHitTest(HWND h, POINT p)
{
    const int thick = GetSystemMetrics(SM_CXVSCROLL), caption = GetSystemMetrics(SM_CYCAPTION),
              menuBar = GetSystemMetrics(SM_CYMENU), corner = GetSystemMetrics(SM_CXSIZE);
    std::lock_guard g(state().mu);
    Window* w = win(h);
    if (!w)
        return HTNOWHERE;
    POINT o{0, 0};
    if (w->parent)
        if (Window* parent = win(w->parent))
            o = clientOriginLocked(*parent);
    RECT wr = w->wr, cr = w->cr;
    OffsetRect(&wr, o.x, o.y);
    OffsetRect(&cr, o.x, o.y);
    if (!PtInRect(&wr, p))
        return HTNOWHERE;
    if (PtInRect(&cr, p))
        return HTCLIENT;
    const RECT vbar{cr.right, cr.top, cr.right + thick, cr.bottom};
    const RECT hbar{cr.left, cr.bottom, cr.right, cr.bottom + thick};
    const RECT box{cr.right, cr.bottom, cr.right + thick, cr.bottom + thick};
    if ((w->style & WS_VSCROLL) && PtInRect(&vbar, p))
        return HTVSCROLL;
    if ((w->style & WS_HSCROLL) && PtInRect(&hbar, p))
        return HTHSCROLL;
    if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL) && PtInRect(&box, p))
        return (w->style & WS_THICKFRAME) ? HTSIZE : HTBORDER;
    const int border = borderWidth(w->style, w->exStyle);
    if ((w->style & WS_THICKFRAME) && !(w->style & WS_MAXIMIZE)) {
        const bool left = p.x < wr.left + border, right = p.x >= wr.right - border;
        const bool top = p.y < wr.top + border, bottom = p.y >= wr.bottom - border;
        const bool nearLeft = p.x < wr.left + corner, nearRight = p.x >= wr.right - corner;
        const bool nearTop = p.y < wr.top + corner, nearBottom = p.y >= wr.bottom - corner;
        if ((top && nearLeft) || (left && nearTop))
            return HTTOPLEFT;
        if ((top && nearRight) || (right && nearTop))
            return HTTOPRIGHT;
        if ((bottom && nearLeft) || (left && nearBottom))
            return HTBOTTOMLEFT;
        if ((bottom && nearRight) || (right && nearBottom))
            return HTBOTTOMRIGHT;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
        if (top)
            return HTTOP;
        if (bottom)
            return HTBOTTOM;
    }
    int y = wr.top + border;
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        if (p.y >= y && p.y < y + caption)
            return HTCAPTION;
        y += caption;
    }
    if (w->menu && !(w->style & WS_CHILD) && p.y >= y && p.y < y + menuBar)
        return HTMENU;
    return HTBORDER;
}

void trackScrollBar(HWND h, int bar, POINT screen)
{
    RECT r;
    bool vertical;
    Window::Bar b;
    if (!barPlace(h, bar, r, vertical, b))
        return;
    ScrollGeometry g = scrollGeometry(r, vertical, b);
    if (!g.scrollable)
        return;
    const auto along = [&](POINT p) { return int(vertical ? p.y - r.top : p.x - r.left); };
    const ScrollPart part = scrollPartAt(g, along(screen));
    if (part == ScrollPart::None)
        return;
    // The control tells its parent, a window's own bar the window itself.
    const auto notify = [&](int code, int pos) {
        HWND to = bar == SB_CTL ? GetParent(h) : h;
        if (to)
            sendMessage(to, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(WORD(code), WORD(pos)),
                        bar == SB_CTL ? reinterpret_cast<LPARAM>(h) : 0);
    };
    const int grip = along(screen) - g.thumbAt; // where the pointer holds the thumb
    const int start = b.pos;
    int track = b.pos;
    POINT at = screen;
    showTracking(h, bar, part == ScrollPart::Thumb, track, part);
    SetCapture(h);
    if (part != ScrollPart::Thumb) {
        SetTimer(h, kRepeatTimer, kFirstRepeat, nullptr);
        notify(codeOf(part), 0);
    }
    bool quit = false;
    int quitCode = 0;
    // Headless, the drag ends where the queued input does: no user is there to release it.
    const bool shown = UserWindowOnDisplay(h) != FALSE;
    MSG m;
    while (GetCapture() == h) {
        if (!shown && !PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE))
            break;
        if (!GetMessageW(&m, nullptr, 0, 0)) {
            quit = true;
            quitCode = int(m.wParam);
            break;
        }
        if (m.message == WM_TIMER && m.hwnd == h && m.wParam == kRepeatTimer) {
            // Steps again while the pointer stays on the part it pressed (paging stops under the thumb).
            if (!barPlace(h, bar, r, vertical, b))
                break;
            g = scrollGeometry(r, vertical, b);
            SetTimer(h, kRepeatTimer, kRepeatEvery, nullptr);
            if (scrollPartAt(g, along(at)) == part)
                notify(codeOf(part), 0);
            continue;
        }
        // The capture's messages come as its client's; those made before it took the pointer
        // (over the frame, in screen coordinates) are the drag's too.
        const bool client = m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP;
        if ((client || m.message == WM_NCMOUSEMOVE || m.message == WM_NCLBUTTONUP) && m.hwnd == h) {
            at = POINT{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
            if (client)
                ClientToScreen(h, &at);
            if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP)
                break;
            if (!barPlace(h, bar, r, vertical, b))
                break;
            g = scrollGeometry(r, vertical, b);
            if (part == ScrollPart::Thumb) {
                const int thick = vertical ? r.right - r.left : r.bottom - r.top;
                RECT reach = r;
                InflateRect(&reach, vertical ? kThumbReach * thick : 0, vertical ? 0 : kThumbReach * thick);
                const bool near = at.x >= reach.left && at.x < reach.right && at.y >= reach.top && at.y < reach.bottom;
                const int want = near ? scrollPosForThumb(g, b, along(at) - grip) : start;
                if (want != track) {
                    track = want;
                    showTracking(h, bar, true, track, part);
                    notify(SB_THUMBTRACK, track);
                }
            } else {
                showTracking(h, bar, false, 0, scrollPartAt(g, along(at)) == part ? part : ScrollPart::None);
            }
            continue;
        }
        if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) && m.hwnd == h)
            continue; // other buttons while the drag lasts are its own
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    KillTimer(h, kRepeatTimer);
    if (GetCapture() == h)
        ReleaseCapture();
    if (IsWindow(h)) {
        if (part == ScrollPart::Thumb)
            notify(SB_THUMBPOSITION, track);
        showTracking(h, bar, false, 0, ScrollPart::None);
        notify(SB_ENDSCROLL, 0);
    }
    if (quit)
        PostQuitMessage(quitCode);
}

namespace {

// The scroll bar control: its one bar (SB_CTL) is kept by the window layer; the pointer and
// the keys tell the parent the steps asked for (WM_VSCROLL with SBS_VERT, else WM_HSCROLL), and
// the parent moves the bar, as on Windows.
LRESULT CALLBACK scrollBarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    const DWORD style = DWORD(GetWindowLongW(h, GWL_STYLE));
    const bool vertical = (style & kSbsVert) != 0, sizeBox = (style & (kSbsSizeBox | kSbsSizeGrip)) != 0;
    switch (msg) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        if (sizeBox) {
            FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
        } else {
            Window::Bar b;
            {
                std::lock_guard g(state().mu);
                if (Window* w = win(h))
                    b = w->bars[SB_HORZ];
            }
            if (style & WS_DISABLED)
                b.max = b.min; // drawn as having nothing to scroll
            drawScrollBar(dc, rc, vertical, b);
        }
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ENABLE:
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (sizeBox)
            return 0;
        if ((style & WS_TABSTOP) && GetFocus() != h)
            SetFocus(h);
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ClientToScreen(h, &p);
        trackScrollBar(h, SB_CTL, p);
        return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP: {
        int code = -1;
        switch (wp) {
        case VK_UP: case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN: case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        }
        HWND parent = GetParent(h);
        if (code < 0 || !parent || sizeBox)
            return DefWindowProcW(h, msg, wp, lp);
        sendMessage(parent, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(WORD(msg == WM_KEYDOWN ? code : SB_ENDSCROLL), 0),
                    reinterpret_cast<LPARAM>(h));
        return 0;
    }
    case WM_GETDLGCODE:
        return kWantArrows;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

} // namespace

void addScrollBarClass(State& s)
{
    auto c = std::make_shared<WndClass>();
    c->name = u"ScrollBar";
    c->atom = s.nextClassAtom++;
    c->wc.cbSize = sizeof(WNDCLASSEXW);
    c->wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    c->wc.lpfnWndProc = &scrollBarProc;
    s.classes.push_back(std::move(c));
}

} // namespace qvuser
