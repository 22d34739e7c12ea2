// The trackbar (slider): range, position, line and page sizes, tick marks and a selection
// range. Program calls only change the state; keys and the mouse move the thumb and report
// each move to the parent as WM_HSCROLL (WM_VSCROLL with TBS_VERT) with a TB_* code, ending
// with TB_ENDTRACK.
#include "platform/mfcui/internal/CommonControl.h"

#include <algorithm>
#include <vector>

namespace qvcc {
namespace {

constexpr int kMargin = 8;     // channel inset at each end
constexpr int kThumbHalf = 5;  // half the thumb's width along the channel

class Trackbar final : public Control {
public:
    using Control::Control;
    LRESULT Message(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL SetValueForTesting(std::u16string_view value) override;

private:
    bool Vertical() const { return (Style() & TBS_VERT) != 0; }
    int Clamp(int pos) const { return std::clamp(pos, m_min, std::max(m_min, m_max)); }
    int PageSize() const { return m_pageSet ? m_page : std::max(1, (m_max - m_min) / 5); }
    // The channel's extent along the thumb's path, in client pixels.
    int Length() const;
    int PosToPixel(int pos) const;
    int PixelToPos(int px) const;
    // A user's move: the new position and the scroll report; no report when pos is unchanged
    // for line and page moves at the ends.
    void UserMove(WORD code, int pos);
    void EndTrack() { Scroll(Vertical(), TB_ENDTRACK, 0); }
    std::vector<DWORD> Tics() const;

    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
    int m_line = 1;
    int m_page = 20;
    bool m_pageSet = false;
    int m_freq = 1;
    std::vector<DWORD> m_tics; // set with TBM_SETTIC, sorted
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
    return std::max(1, int(Vertical() ? r.bottom : r.right) - 2 * kMargin);
}

int Trackbar::PosToPixel(int pos) const
{
    if (m_max <= m_min)
        return kMargin;
    int offset = int((long long)(pos - m_min) * Length() / (m_max - m_min));
    if (Style() & TBS_REVERSED)
        offset = Length() - offset;
    return kMargin + offset;
}

int Trackbar::PixelToPos(int px) const
{
    int offset = std::clamp(px - kMargin, 0, Length());
    if (Style() & TBS_REVERSED)
        offset = Length() - offset;
    return Clamp(m_min + int(((long long)offset * (m_max - m_min) + Length() / 2) / Length()));
}

void Trackbar::UserMove(WORD code, int pos)
{
    m_pos = Clamp(pos);
    Scroll(Vertical(), code, code == TB_THUMBTRACK || code == TB_THUMBPOSITION ? m_pos : 0);
}

std::vector<DWORD> Trackbar::Tics() const
{
    std::vector<DWORD> tics = m_tics;
    if ((Style() & TBS_AUTOTICKS) && m_freq > 0)
        for (long long p = (long long)m_min + m_freq; p < m_max; p += m_freq)
            tics.push_back(DWORD(p));
    std::sort(tics.begin(), tics.end(), [](DWORD a, DWORD b) { return LONG(a) < LONG(b); });
    tics.erase(std::unique(tics.begin(), tics.end()), tics.end());
    return tics;
}

LRESULT Trackbar::Message(UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto point = [&] { return POINT{SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam))}; };
    switch (msg) {
    case TBM_GETPOS:
        return m_pos;
    case TBM_SETPOS:
        m_pos = Clamp(int(lParam));
        return 0;
    case TBM_GETRANGEMIN:
        return m_min;
    case TBM_GETRANGEMAX:
        return m_max;
    case TBM_SETRANGE:
        m_min = SHORT(LOWORD(lParam));
        m_max = SHORT(HIWORD(lParam));
        m_pos = Clamp(m_pos);
        return 0;
    case TBM_SETRANGEMIN:
        m_min = int(lParam);
        m_pos = Clamp(m_pos);
        return 0;
    case TBM_SETRANGEMAX:
        m_max = int(lParam);
        m_pos = Clamp(m_pos);
        return 0;
    case TBM_SETPAGESIZE: {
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
        return 0;
    case TBM_GETNUMTICS:
        // The first and last tick are always there; the others are counted.
        return (Style() & TBS_NOTICKS) ? 0 : LRESULT(Tics().size() + 2);
    case TBM_GETTIC: {
        std::vector<DWORD> tics = Tics();
        return wParam < tics.size() ? LRESULT(LONG(tics[wParam])) : -1;
    }
    case TBM_GETPTICS:
        m_ticsOut = Tics();
        return m_ticsOut.empty() ? 0 : reinterpret_cast<LRESULT>(m_ticsOut.data());
    case TBM_GETTICPOS: {
        std::vector<DWORD> tics = Tics();
        return wParam < tics.size() ? PosToPixel(LONG(tics[wParam])) : -1;
    }
    case TBM_SETSEL:
        m_selStart = SHORT(LOWORD(lParam));
        m_selEnd = SHORT(HIWORD(lParam));
        return 0;
    case TBM_SETSELSTART:
        m_selStart = int(lParam);
        return 0;
    case TBM_SETSELEND:
        m_selEnd = int(lParam);
        return 0;
    case TBM_GETSELSTART:
        return m_selStart;
    case TBM_GETSELEND:
        return m_selEnd;
    case TBM_CLEARSEL:
        m_selStart = m_selEnd = 0;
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
            out = RECT{kMargin, across / 2 - 2, kMargin + Length(), across / 2 + 2};
        } else {
            int c = PosToPixel(m_pos);
            out = RECT{c - kThumbHalf, 2, c + kThumbHalf, std::max(2, across - 2)};
        }
        // Both are reported in the horizontal orientation's terms, as Windows does.
        *r = out;
        return 0;
    }

    case WM_KEYDOWN:
        switch (wParam) {
        case VK_LEFT:
        case VK_UP: UserMove(TB_LINEUP, m_pos - m_line); break;
        case VK_RIGHT:
        case VK_DOWN: UserMove(TB_LINEDOWN, m_pos + m_line); break;
        case VK_PRIOR: UserMove(TB_PAGEUP, m_pos - PageSize()); break;
        case VK_NEXT: UserMove(TB_PAGEDOWN, m_pos + PageSize()); break;
        case VK_HOME: UserMove(TB_TOP, m_min); break;
        case VK_END: UserMove(TB_BOTTOM, m_max); break;
        default: break;
        }
        return 0;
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
        SetCapture(m_hwnd);
        if (std::abs(along - thumb) <= kThumbHalf) {
            m_dragging = true;
        } else {
            m_paging = true;
            bool towardMin = (along < thumb) != ((Style() & TBS_REVERSED) != 0);
            UserMove(towardMin ? TB_PAGEUP : TB_PAGEDOWN, m_pos + (towardMin ? -PageSize() : PageSize()));
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (m_dragging) {
            int pos = PixelToPos(Vertical() ? point().y : point().x);
            if (pos != m_pos)
                UserMove(TB_THUMBTRACK, pos);
        }
        return 0;
    case WM_LBUTTONUP:
        if (m_dragging || m_paging) {
            if (GetCapture() == m_hwnd)
                ReleaseCapture();
            if (m_dragging)
                UserMove(TB_THUMBPOSITION, m_pos);
            m_dragging = m_paging = false;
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
    if (!ParseInt(value, &pos))
        return FALSE;
    // As a drag of the thumb to that place.
    UserMove(TB_THUMBTRACK, pos);
    UserMove(TB_THUMBPOSITION, pos);
    EndTrack();
    return TRUE;
}

} // namespace

std::unique_ptr<Control> MakeTrackbar(HWND hwnd) { return std::make_unique<Trackbar>(hwnd); }

} // namespace qvcc
