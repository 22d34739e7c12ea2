// The trackbar (slider): range, position, line and page sizes, tick marks and a selection
// range. Program calls only change the state; keys and the mouse move the thumb and report
// each move to the parent as WM_HSCROLL (WM_VSCROLL with TBS_VERT) with a TB_* code, ending
// with TB_ENDTRACK.
#include "platform/mfcui/internal/CommonControl.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/internal/ControlPaint.h"

#include <algorithm>
#include <vector>

namespace qvcc {
namespace {

// Larger than kThumbHalf, so the thumb stays inside the window at both ends of the range.
constexpr int kMargin = 8;     // channel inset at each end
// The thumb is drawn from 5 pixels before its centre to 5 after, 11 in all; a press uses the same
// distance to tell a grab from a click on the channel.
constexpr int kThumbHalf = 5;  // half the thumb's width along the channel
constexpr int kTick = 3;       // a tick mark's length, beside the thumb

// Each change of range or position goes through Clamp, so m_pos stays within the range. Drawing
// and mouse handling share PosToPixel and PixelToPos, which keeps the thumb under the pointer in
// both orientations and when reversed.
class Trackbar final : public Control {
public:
    using Control::Control;
    LRESULT Message(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL SetValueForTesting(std::u16string_view value) override;

private:
    bool Vertical() const { return (Style() & TBS_VERT) != 0; }
    // std::clamp needs its lower bound not to exceed the upper. If the program sets a minimum of
    // 50 over a maximum of 10, every position becomes 50.
    int Clamp(int pos) const { return std::clamp(pos, m_min, std::max(m_min, m_max)); }
    static int Add(int pos, long long delta)
    {
        // Adds in 64 bits and stops at the int limits, so a huge line or page size cannot wrap to
        // the other end.
        return int(std::clamp<long long>(pos + delta, INT32_MIN, INT32_MAX));
    }
    // Computed in 64 bits because the full int range does not fit in an int; an inverted range
    // counts as empty.
    long long Span() const { return std::max(0LL, (long long)m_max - m_min); }
    // Until the program sets a page size it follows the range: a fifth of it, but at least 1. A
    // range of 0 to 100 gives 20, and 0 to 3 gives 1.
    int PageSize() const { return m_pageSet ? m_page : int(std::max(1LL, Span() / 5)); }
    // The channel's extent along the thumb's path, in client pixels.
    int Length() const;
    int PosToPixel(int pos) const;
    int PixelToPos(int px) const;
    // A user's move: the new position and the scroll report; no report when pos is unchanged
    // for line and page moves at the ends.
    void UserMove(WORD code, int pos);
    void EndTrack() { Scroll(Vertical(), TB_ENDTRACK, 0); }
    std::vector<DWORD> Tics() const;
    // The thumb's rectangle across the channel (horizontal terms: top and bottom), leaving
    // room for the tick marks on the sides that have them.
    void ThumbAcross(int across, int& from, int& to) const;
    void Paint();
    // Repaints when the caller asks for it (the redraw flag of TBM_SETPOS and the like).
    void Redraw(bool redraw) const
    {
        if (redraw)
            InvalidateRect(m_hwnd, nullptr, TRUE);
    }

    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
    int m_line = 1;
    int m_page = 20;
    bool m_pageSet = false;
    int m_freq = 1;
    std::vector<DWORD> m_tics; // set with TBM_SETTIC, sorted
    // Holds the array whose address TBM_GETPTICS returns; the next such request replaces it.
    mutable std::vector<DWORD> m_ticsOut;
    int m_selStart = 0;
    int m_selEnd = 0;
    bool m_dragging = false;
    bool m_paging = false;
};

int Trackbar::Length() const
{
    RECT r{};
    GetClientRect(m_hwnd, &r);
    // Never below 1, because PixelToPos divides by it and the window may be smaller than its
    // margins.
    return std::max(1, int(Vertical() ? r.bottom : r.right) - 2 * kMargin);
}

int Trackbar::PosToPixel(int pos) const
{
    // An empty range would divide by zero below, so the thumb rests at the start of the channel.
    if (Span() == 0)
        return kMargin;
    // In a window 116 pixels long the channel is 100. With a range of 0 to 100, position 25 lands
    // on pixel 33, or on 83 when reversed.
    int offset = int(((long long)pos - m_min) * Length() / Span());
    if (Style() & TBS_REVERSED)
        offset = Length() - offset;
    return kMargin + offset;
}

int Trackbar::PixelToPos(int px) const
{
    // A drag may go beyond the window, so the offset is held to the channel and yields the nearest
    // end.
    int offset = std::clamp(px - kMargin, 0, Length());
    if (Style() & TBS_REVERSED)
        offset = Length() - offset;
    // Adding half the length rounds to the nearest position. With a range of 0 to 10 over 100
    // pixels, pixel 53 gives (450 + 50) / 100 = 5, and pixel 52 gives 490 / 100 = 4.
    return Clamp(int(m_min + ((long long)offset * Span() + Length() / 2) / Length()));
}

void Trackbar::UserMove(WORD code, int pos)
{
    if (Clamp(pos) != m_pos)
        InvalidateRect(m_hwnd, nullptr, TRUE);
    // Stored before the report, so a parent that asks for TBM_GETPOS in its handler gets the new
    // position.
    m_pos = Clamp(pos);
    // Only the two thumb codes carry a position; for the others the parent has to ask for it.
    Scroll(Vertical(), code, code == TB_THUMBTRACK || code == TB_THUMBPOSITION ? m_pos : 0);
}

std::vector<DWORD> Trackbar::Tics() const
{
    std::vector<DWORD> tics = m_tics;
    // Automatic ticks lie strictly between the ends: 0 to 100 with a frequency of 25 adds 25, 50
    // and 75. The 64-bit counter can step past a maximum near the int limit without wrapping, and
    // the test for a positive frequency keeps the loop finite.
    if ((Style() & TBS_AUTOTICKS) && m_freq > 0)
        for (long long p = (long long)m_min + m_freq; p < m_max; p += m_freq)
            tics.push_back(DWORD(p));
    // Positions are stored unsigned but may be negative, so they are compared as signed values;
    // otherwise -5 would sort after 100. The sort also puts equal ticks side by side, as
    // std::unique needs.
    std::sort(tics.begin(), tics.end(), [](DWORD a, DWORD b) { return LONG(a) < LONG(b); });
    tics.erase(std::unique(tics.begin(), tics.end()), tics.end());
    return tics;
}

void Trackbar::ThumbAcross(int across, int& from, int& to) const
{
    from = 2;
    // Keeps the thumb at least one pixel thick in a very thin window.
    to = std::max(from + 1, across - 2);
    if (Style() & TBS_NOTICKS)
        return;
    const bool before = (Style() & (TBS_TOP | TBS_BOTH)) != 0; // TBS_TOP is TBS_LEFT
    // Without TBS_TOP or TBS_BOTH the ticks go below or to the right, the default side.
    const bool after = (Style() & TBS_BOTH) || !(Style() & TBS_TOP);
    // Room is given up only while enough is left for the thumb. With 30 pixels across, the default
    // side gives 2 to 26 before this step's counterpart below trims it to 24; TBS_BOTH gives 6 to
    // 24.
    if (before && to - from > 2 * kTick)
        from += kTick + 1;
    if (after && to - from > 2 * kTick)
        to -= kTick + 1;
}

void Trackbar::Paint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hwnd, &ps);
    RECT client{};
    GetClientRect(m_hwnd, &client);
    const bool vertical = Vertical();
    // Lays a rectangle given along the channel and across it into client coordinates.
    auto place = [vertical](int alongFrom, int alongTo, int acrossFrom, int acrossTo) {
        // Lets the rest of the painting ignore orientation: 10 to 20 along and 2 to 8 across
        // becomes left 10, top 2 when horizontal, and left 2, top 10 when vertical.
        return vertical ? RECT{acrossFrom, alongFrom, acrossTo, alongTo} : RECT{alongFrom, acrossFrom, alongTo, acrossTo};
    };
    FillRect(dc, &client, qvmfc::ControlColours(m_hwnd, dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE, COLOR_BTNTEXT));
    const int across = int(vertical ? client.right : client.bottom);
    int thumbFrom = 0, thumbTo = 0;
    ThumbAcross(across, thumbFrom, thumbTo);
    const int middle = (thumbFrom + thumbTo) / 2;

    RECT channel = place(kMargin - 2, kMargin + Length() + 2, middle - 3, middle + 3);
    DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(dc, &channel, GetSysColorBrush(COLOR_WINDOW));
    if ((Style() & TBS_ENABLESELRANGE) && m_selEnd > m_selStart) {
        // The selection is cut to the range, so it is not drawn past the ends of the channel.
        int a = PosToPixel(std::max(m_selStart, m_min)), b = PosToPixel(std::min(m_selEnd, m_max));
        // On a reversed bar the start lies at the higher pixel, and a rectangle needs its edges in
        // ascending order.
        if (a > b)
            std::swap(a, b);
        RECT sel = place(a, b + 1, middle - 1, middle + 1);
        FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
    }

    if (!(Style() & TBS_NOTICKS)) {
        // The two ends come first, because the loop below recognises them by at[0] and at[1] to
        // give them the longer mark.
        std::vector<int> at{PosToPixel(m_min), PosToPixel(m_max)};
        for (DWORD t : Tics())
            at.push_back(PosToPixel(LONG(t)));
        HBRUSH ink = GetSysColorBrush(COLOR_BTNTEXT);
        const bool before = (Style() & (TBS_TOP | TBS_BOTH)) != 0;
        const bool after = (Style() & TBS_BOTH) || !(Style() & TBS_TOP);
        for (int px : at) {
            // The ends get a longer mark, as the system draws them.
            const int length = (px == at[0] || px == at[1]) ? kTick : kTick - 1;
            if (before) {
                RECT t = place(px, px + 1, thumbFrom - 1 - length, thumbFrom - 1);
                FillRect(dc, &t, ink);
            }
            if (after) {
                RECT t = place(px, px + 1, thumbTo + 1, thumbTo + 1 + length);
                FillRect(dc, &t, ink);
            }
        }
    }

    if (!(Style() & TBS_NOTHUMB)) {
        const int c = PosToPixel(m_pos);
        // One is added because a rectangle's far edge is exclusive; this makes the thumb symmetric
        // about c.
        RECT thumb = place(c - kThumbHalf, c + kThumbHalf + 1, thumbFrom, thumbTo);
        FillRect(dc, &thumb, GetSysColorBrush(m_dragging || !IsWindowEnabled(m_hwnd) ? COLOR_3DLIGHT : COLOR_BTNFACE));
        DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
    }
    if (GetFocus() == m_hwnd) {
        RECT focus = client;
        DrawFocusRect(dc, &focus);
    }
    EndPaint(m_hwnd, &ps);
}

LRESULT Trackbar::Message(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The halves are read as signed 16-bit values: during a capture the mouse can be left of or
    // above the window, where 0xFFFB must mean -5.
    auto point = [&] { return POINT{SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam))}; };
    switch (msg) {
    case TBM_GETPOS:
        return m_pos;
    case TBM_SETPOS:
        m_pos = Clamp(int(lParam));
        Redraw(wParam != 0);
        return 0;
    case TBM_GETRANGEMIN:
        return m_min;
    case TBM_GETRANGEMAX:
        return m_max;
    case TBM_SETRANGE:
        // Both ends are packed into lParam as signed 16-bit values; the separate minimum and
        // maximum messages take a full int.
        m_min = SHORT(LOWORD(lParam));
        m_max = SHORT(HIWORD(lParam));
        // A narrower range may leave the old position outside, so it is pulled in without a report
        // to the parent.
        m_pos = Clamp(m_pos);
        Redraw(wParam != 0);
        return 0;
    case TBM_SETRANGEMIN:
        m_min = int(lParam);
        m_pos = Clamp(m_pos);
        Redraw(wParam != 0);
        return 0;
    case TBM_SETRANGEMAX:
        m_max = int(lParam);
        m_pos = Clamp(m_pos);
        Redraw(wParam != 0);
        return 0;
    case TBM_SETPAGESIZE: {
        // Read before the flag below is set, since until then the answer is derived from the range
        // and not from m_page.
        int old = PageSize();
        m_page = int(lParam);
        m_pageSet = true;
        return old;
    }
    case TBM_GETPAGESIZE:
        return PageSize();
    case TBM_SETLINESIZE: {
        int old = m_line;
        m_line = int(lParam);
        return old;
    }
    case TBM_GETLINESIZE:
        return m_line;
    case TBM_SETTIC: {
        int pos = int(lParam);
        // Ticks outside the range are refused, so the range has to be set first.
        if (pos < m_min || pos > m_max)
            return FALSE;
        m_tics.push_back(DWORD(pos));
        return TRUE;
    }
    case TBM_SETTICFREQ:
        m_freq = int(wParam);
        return 0;
    case TBM_CLEARTICS:
        m_tics.clear();
        Redraw(wParam != 0);
        return 0;
    case TBM_GETNUMTICS:
        // The first and last tick are always there; the others are counted.
        return (Style() & TBS_NOTICKS) ? 0 : LRESULT(Tics().size() + 2);
    case TBM_GETTIC: {
        std::vector<DWORD> tics = Tics();
        // Indexes count the ticks in ascending order, without the two that TBM_GETNUMTICS adds for
        // the ends. The cast restores the sign of a negative position.
        return wParam < tics.size() ? LRESULT(LONG(tics[wParam])) : -1;
    }
    case TBM_GETPTICS:
        // Copied to a member because the caller receives a bare pointer, which a local vector
        // would leave dangling.
        m_ticsOut = Tics();
        return m_ticsOut.empty() ? 0 : reinterpret_cast<LRESULT>(m_ticsOut.data());
    case TBM_GETTICPOS: {
        std::vector<DWORD> tics = Tics();
        return wParam < tics.size() ? PosToPixel(LONG(tics[wParam])) : -1;
    }
    case TBM_SETSEL:
        m_selStart = SHORT(LOWORD(lParam));
        m_selEnd = SHORT(HIWORD(lParam));
        Redraw(wParam != 0);
        return 0;
    case TBM_SETSELSTART:
        m_selStart = int(lParam);
        Redraw(wParam != 0);
        return 0;
    case TBM_SETSELEND:
        m_selEnd = int(lParam);
        Redraw(wParam != 0);
        return 0;
    case TBM_GETSELSTART:
        return m_selStart;
    case TBM_GETSELEND:
        return m_selEnd;
    case TBM_CLEARSEL:
        m_selStart = m_selEnd = 0;
        Redraw(wParam != 0);
        return 0;
    case TBM_GETCHANNELRECT:
    case TBM_GETTHUMBRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (r == nullptr)
            return 0;
        RECT client{};
        GetClientRect(m_hwnd, &client);
        int across = Vertical() ? client.right : client.bottom;
        RECT out;
        if (msg == TBM_GETCHANNELRECT) {
            int from = 0, to = 0;
            ThumbAcross(across, from, to);
            const int middle = (from + to) / 2;
            out = RECT{kMargin - 2, middle - 3, kMargin + Length() + 2, middle + 3};
        } else {
            int c = PosToPixel(m_pos), from = 0, to = 0;
            ThumbAcross(across, from, to);
            out = RECT{c - kThumbHalf, from, c + kThumbHalf + 1, to};
        }
        // Both are reported in the horizontal orientation's terms, as Windows does.
        *r = out;
        return 0;
    }

    case WM_ERASEBKGND:
        return 1; // the paint covers it all
    case WM_PAINT:
        Paint();
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
        // The focus rectangle and the thumb's colour depend on these states, so a change needs a
        // repaint.
        InvalidateRect(m_hwnd, nullptr, TRUE);
        return 0;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_LEFT:
        // The line size is widened before it is negated, so even the lowest int negates correctly.
        case VK_UP: UserMove(TB_LINEUP, Add(m_pos, -(long long)m_line)); break;
        case VK_RIGHT:
        case VK_DOWN: UserMove(TB_LINEDOWN, Add(m_pos, m_line)); break;
        case VK_PRIOR: UserMove(TB_PAGEUP, Add(m_pos, -PageSize())); break;
        case VK_NEXT: UserMove(TB_PAGEDOWN, Add(m_pos, PageSize())); break;
        case VK_HOME: UserMove(TB_TOP, m_min); break;
        case VK_END: UserMove(TB_BOTTOM, m_max); break;
        default: break;
        }
        return 0;
    // Holding a key repeats WM_KEYDOWN and its reports; the release closes the series with a
    // single TB_ENDTRACK.
    case WM_KEYUP:
        if (wParam == VK_LEFT || wParam == VK_UP || wParam == VK_RIGHT || wParam == VK_DOWN || wParam == VK_PRIOR ||
            wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END)
            EndTrack();
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != m_hwnd)
            SetFocus(m_hwnd);
        int along = Vertical() ? point().y : point().x;
        int thumb = PosToPixel(m_pos);
        // Brings later moves and the release here even when the mouse leaves the control.
        SetCapture(m_hwnd);
        if (std::abs(along - thumb) <= kThumbHalf) {
            m_dragging = true;
            InvalidateRect(m_hwnd, nullptr, TRUE);
        } else {
            m_paging = true;
            // A reversed bar has its minimum at the far end, so the comparison is flipped. With
            // the thumb at 83 on such a bar, a click at 40 pages toward the maximum.
            bool towardMin = (along < thumb) != ((Style() & TBS_REVERSED) != 0);
            UserMove(towardMin ? TB_PAGEUP : TB_PAGEDOWN, Add(m_pos, towardMin ? -PageSize() : PageSize()));
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (m_dragging) {
            int pos = PixelToPos(Vertical() ? point().y : point().x);
            // Moves that stay within the same position are not reported.
            if (pos != m_pos)
                UserMove(TB_THUMBTRACK, pos);
        }
        return 0;
    case WM_LBUTTONUP:
        // A release without a press that began here is ignored, so it sends no stray TB_ENDTRACK.
        if (m_dragging || m_paging) {
            if (GetCapture() == m_hwnd)
                ReleaseCapture();
            if (m_dragging)
                UserMove(TB_THUMBPOSITION, m_pos);
            // Cleared before the repaint, so the thumb returns to its normal colour.
            m_dragging = m_paging = false;
            InvalidateRect(m_hwnd, nullptr, TRUE);
            EndTrack();
        }
        return 0;
    default:
        return DefWindowProcW(m_hwnd, msg, wParam, lParam);
    }
}

BOOL Trackbar::SetValueForTesting(std::u16string_view value)
{
    int pos = 0;
    // Text that does not parse changes nothing and sends no report.
    if (!ParseInt(value, &pos))
        return FALSE;
    // As a drag of the thumb to that place.
    UserMove(TB_THUMBTRACK, pos);
    // Ends in the same order as a mouse release: the final position first, then TB_ENDTRACK.
    // UserMove clamps a value outside the range.
    UserMove(TB_THUMBPOSITION, pos);
    EndTrack();
    return TRUE;
}

} // namespace

std::unique_ptr<Control> MakeTrackbar(HWND hwnd) { return std::make_unique<Trackbar>(hwnd); }

} // namespace qvcc
