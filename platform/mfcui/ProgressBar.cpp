// The progress bar: a position kept inside its range, a step, colours and a state.
#include "platform/mfcui/internal/CommonControl.h"

#include <algorithm>

namespace qvcc {
namespace {

class ProgressBar final : public Control {
public:
    using Control::Control;
    LRESULT Message(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL SetValueForTesting(std::u16string_view value) override;

private:
    // Returns the previous position.
    int SetPos(int pos)
    {
        int old = m_pos;
        m_pos = std::clamp(pos, std::min(m_low, m_high), std::max(m_low, m_high));
        return old;
    }
    void SetRange(int low, int high)
    {
        m_low = low;
        m_high = high;
        SetPos(m_pos);
    }

    int m_low = 0;
    int m_high = 100;
    int m_pos = 0;
    int m_step = 10;
    COLORREF m_bar = CLR_DEFAULT;
    COLORREF m_back = CLR_DEFAULT;
    int m_state = PBST_NORMAL;
};

LRESULT ProgressBar::Message(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case PBM_SETRANGE: {
        LRESULT old = MAKELONG(WORD(m_low), WORD(m_high));
        SetRange(LOWORD(lParam), HIWORD(lParam));
        return old;
    }
    case PBM_SETRANGE32: {
        LRESULT old = MAKELONG(WORD(m_low), WORD(m_high));
        SetRange(int(wParam), int(lParam));
        return old;
    }
    case PBM_GETRANGE:
        if (auto* r = reinterpret_cast<PBRANGE*>(lParam))
            *r = PBRANGE{m_low, m_high};
        return wParam ? m_low : m_high;
    case PBM_SETPOS:
        return SetPos(int(wParam));
    case PBM_GETPOS:
        return m_pos;
    case PBM_DELTAPOS:
        return SetPos(int(std::clamp<long long>((long long)m_pos + int(wParam), INT32_MIN, INT32_MAX)));
    case PBM_SETSTEP: {
        int old = m_step;
        m_step = int(wParam);
        return old;
    }
    case PBM_GETSTEP:
        return m_step;
    case PBM_STEPIT: {
        // Past the end the bar starts over from the beginning of the range.
        int old = m_pos;
        long long next = (long long)m_pos + m_step;
        long long lo = std::min(m_low, m_high), hi = std::max(m_low, m_high);
        if (hi > lo && (next > hi || next < lo))
            next = next > hi ? lo + (next - hi) % (hi - lo) : hi - (lo - next) % (hi - lo);
        SetPos(int(std::clamp(next, lo, hi)));
        return old;
    }
    case PBM_SETBARCOLOR: {
        COLORREF old = m_bar;
        m_bar = COLORREF(lParam);
        return old;
    }
    case PBM_GETBARCOLOR:
        return m_bar;
    case PBM_SETBKCOLOR: {
        COLORREF old = m_back;
        m_back = COLORREF(lParam);
        return old;
    }
    case PBM_GETBKCOLOR:
        return m_back;
    case PBM_SETSTATE: {
        int old = m_state;
        if (wParam >= PBST_NORMAL && wParam <= PBST_PAUSED)
            m_state = int(wParam);
        return old;
    }
    case PBM_GETSTATE:
        return m_state;
    case PBM_SETMARQUEE:
        return TRUE;
    default:
        return DefWindowProcW(m_hwnd, msg, wParam, lParam);
    }
}

BOOL ProgressBar::SetValueForTesting(std::u16string_view value)
{
    int pos = 0;
    if (!ParseInt(value, &pos))
        return FALSE;
    SetPos(pos);
    return TRUE;
}

} // namespace

std::unique_ptr<Control> MakeProgress(HWND hwnd) { return std::make_unique<ProgressBar>(hwnd); }

} // namespace qvcc
