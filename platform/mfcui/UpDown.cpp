// The up-down control: a position inside a range (the upper end may be below the lower one:
// the arrows then count down), a buddy window whose text shows the position (UDS_SETBUDDYINT),
// acceleration steps and a base. An arrow press asks the parent first (UDN_DELTAPOS, which may
// refuse), then moves and reports WM_VSCROLL (WM_HSCROLL with UDS_HORZ) SB_THUMBPOSITION, and
// SB_ENDSCROLL when the button is released. A press held down repeats while the pointer stays
// on its arrow, in the steps of the acceleration table (each step after its seconds held); a
// click gives the focus to the buddy. The control paints its two arrows, the pressed one sunk.
#include "platform/mfcui/internal/CommonControl.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace qvcc {
namespace {

// Buddies of UDS_ARROWKEYS controls are subclassed so that Up and Down step the control.
struct BuddyHook {
    WNDPROC old;
    HWND updown;
};
std::mutex g_hookMutex;
std::map<HWND, BuddyHook> g_hooks;

LRESULT CALLBACK BuddyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    BuddyHook hook{};
    {
        std::lock_guard lock(g_hookMutex);
        auto it = g_hooks.find(hwnd);
        if (it == g_hooks.end())
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        hook = it->second;
        if (msg == WM_NCDESTROY)
            g_hooks.erase(it);
    }
    if ((msg == WM_KEYDOWN || msg == WM_KEYUP) && (wParam == VK_UP || wParam == VK_DOWN) && IsWindow(hook.updown) &&
        ControlFromHandle(hook.updown) != nullptr) {
        SendMessageW(hook.updown, msg, wParam, lParam);
        return 0;
    }
    return CallWindowProcW(hook.old, hwnd, msg, wParam, lParam);
}

void HookBuddy(HWND buddy, HWND updown)
{
    std::lock_guard lock(g_hookMutex);
    auto it = g_hooks.find(buddy);
    if (it != g_hooks.end()) {
        it->second.updown = updown;
        return;
    }
    auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(buddy, GWLP_WNDPROC));
    g_hooks[buddy] = BuddyHook{old, updown};
    SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BuddyProc));
}

// Undoes the hook when it is still the buddy's procedure; otherwise it stays in the chain and
// passes everything on once the up-down is gone.
void UnhookBuddy(HWND buddy, HWND updown)
{
    std::lock_guard lock(g_hookMutex);
    auto it = g_hooks.find(buddy);
    if (it == g_hooks.end() || it->second.updown != updown)
        return;
    if (IsWindow(buddy) && GetWindowLongPtrW(buddy, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&BuddyProc)) {
        SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.old));
        g_hooks.erase(it);
    } else {
        it->second.updown = nullptr;
    }
}

constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeatMs = 400, kRepeatMs = 80;

class UpDown final : public Control {
public:
    explicit UpDown(HWND hwnd) : Control(hwnd) {}
    ~UpDown() override
    {
        if (m_buddy)
            UnhookBuddy(m_buddy, m_hwnd);
    }
    LRESULT Message(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL SetValueForTesting(std::u16string_view value) override;

private:
    int Low() const { return std::min(m_lower, m_upper); }
    int High() const { return std::max(m_lower, m_upper); }
    int Clamp(int pos) const { return std::clamp(pos, Low(), High()); }
    // Reads the buddy's number when it shows one; FALSE when its text is not a number.
    bool ReadBuddy();
    void WriteBuddy() const;
    void SetBuddy(HWND buddy);
    // One press: +1 toward the upper end, -1 toward the lower.
    void Press(int direction);
    // A move by delta after UDN_DELTAPOS; FALSE when the parent refused it.
    bool Move(int delta);
    // The arrow under a client point: +1 the up (right) one, -1 the down (left) one.
    int ArrowAt(POINT pt) const;
    RECT ArrowRect(int direction) const;
    void Paint();
    // The step a press held for `held` milliseconds moves by.
    int Step(DWORD held) const;
    void EndPress();

    int m_lower = 100; // Windows' default range counts down from 0 to 100
    int m_upper = 0;
    int m_pos = 0;
    int m_base = 10;
    HWND m_buddy = nullptr;
    // Windows' own table: a step of 1, of 5 after two seconds held, of 20 after five.
    std::vector<UDACCEL> m_accel{UDACCEL{0, 1}, UDACCEL{2, 5}, UDACCEL{5, 20}};
    bool m_pressed = false;
    int m_arrow = 0;            // the arrow held down: +1, -1, or 0
    bool m_over = false;        // the pointer is on it
    int m_repeats = 0;          // the presses the held button repeated
};


bool UpDown::ReadBuddy()
{
    if (!(Style() & UDS_SETBUDDYINT) || !IsWindow(m_buddy))
        return true;
    std::u16string text(size_t(GetWindowTextLengthW(m_buddy)) + 1, u'\0');
    text.resize(size_t(std::max(0, GetWindowTextW(m_buddy, text.data(), int(text.size())))));
    std::u16string digits;
    for (char16_t c : text)
        if (c != u',' && c != u' ')
            digits.push_back(c);
    int value = 0;
    if (m_base == 16) {
        std::u16string_view v = digits;
        if (v.size() > 2 && v[0] == u'0' && (v[1] == u'x' || v[1] == u'X'))
            v.remove_prefix(2);
        if (v.empty() || v.size() > 8)
            return false;
        unsigned n = 0;
        for (char16_t c : v) {
            int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10
                  : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
            if (d < 0)
                return false;
            n = n * 16 + unsigned(d);
        }
        value = int(n);
    } else if (!ParseInt(digits, &value)) {
        return false;
    }
    m_pos = Clamp(value);
    return true;
}

void UpDown::WriteBuddy() const
{
    if (!(Style() & UDS_SETBUDDYINT) || !IsWindow(m_buddy))
        return;
    std::u16string text;
    if (m_base == 16) {
        static const char16_t kHex[] = u"0123456789ABCDEF";
        unsigned v = unsigned(m_pos);
        std::u16string digits;
        do {
            digits.insert(digits.begin(), kHex[v & 15]);
            v >>= 4;
        } while (v);
        while (digits.size() < 4)
            digits.insert(digits.begin(), u'0');
        text = u"0x" + digits;
    } else {
        std::string n = std::to_string(m_pos < 0 ? -(long long)m_pos : (long long)m_pos);
        for (size_t i = 0; i < n.size(); ++i) {
            if (i > 0 && (n.size() - i) % 3 == 0 && !(Style() & UDS_NOTHOUSANDS))
                text.push_back(u',');
            text.push_back(char16_t(n[i]));
        }
        if (m_pos < 0)
            text.insert(text.begin(), u'-');
    }
    SetWindowTextW(m_buddy, text.c_str());
}

void UpDown::SetBuddy(HWND buddy)
{
    if (m_buddy)
        UnhookBuddy(m_buddy, m_hwnd);
    m_buddy = IsWindow(buddy) ? buddy : nullptr;
    if (m_buddy && (Style() & UDS_ARROWKEYS))
        HookBuddy(m_buddy, m_hwnd);
    if (!m_buddy || !(Style() & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)))
        return;
    // The control sits against the buddy's side, inside the buddy's old rectangle.
    HWND parent = GetParent(m_hwnd);
    RECT b{}, me{};
    GetWindowRect(buddy, &b);
    GetWindowRect(m_hwnd, &me);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&b), 2);
    int width = std::min(int(me.right - me.left), int(b.right - b.left));
    if (Style() & UDS_ALIGNRIGHT) {
        MoveWindow(buddy, b.left, b.top, b.right - b.left - width, b.bottom - b.top, TRUE);
        MoveWindow(m_hwnd, b.right - width, b.top, width, b.bottom - b.top, TRUE);
    } else {
        MoveWindow(buddy, b.left + width, b.top, b.right - b.left - width, b.bottom - b.top, TRUE);
        MoveWindow(m_hwnd, b.left, b.top, width, b.bottom - b.top, TRUE);
    }
}

bool UpDown::Move(int delta)
{
    NMUPDOWN nm{};
    nm.iPos = m_pos;
    nm.iDelta = delta;
    if (Notify(UDN_DELTAPOS, &nm.hdr) != 0)
        return false;
    long long next = (long long)m_pos + delta;
    if (next < Low() || next > High()) {
        if (Style() & UDS_WRAP)
            next = next > High() ? Low() : High();
        else
            next = std::clamp<long long>(next, Low(), High());
    }
    m_pos = int(next);
    WriteBuddy();
    Scroll((Style() & UDS_HORZ) == 0, SB_THUMBPOSITION, m_pos);
    return true;
}

int UpDown::Step(DWORD held) const
{
    int step = 1;
    for (const UDACCEL& a : m_accel)
        if (held >= DWORD(a.nSec) * 1000)
            step = int(a.nInc);
    return std::max(step, 1);
}

void UpDown::Press(int direction)
{
    ReadBuddy();
    // A held press's time, by the repeats it made.
    const DWORD held = m_pressed && m_repeats ? kFirstRepeatMs + DWORD(m_repeats - 1) * kRepeatMs : 0;
    const int step = Step(held);
    Move((m_upper >= m_lower ? direction : -direction) * step);
}

int UpDown::ArrowAt(POINT pt) const
{
    RECT r{};
    GetClientRect(m_hwnd, &r);
    // Vertical: the upper half is the up arrow; horizontal: the right half.
    return (Style() & UDS_HORZ) ? (pt.x >= r.right / 2 ? 1 : -1) : (pt.y < r.bottom / 2 ? 1 : -1);
}

RECT UpDown::ArrowRect(int direction) const
{
    RECT r{};
    GetClientRect(m_hwnd, &r);
    if (Style() & UDS_HORZ)
        return direction > 0 ? RECT{r.right / 2, 0, r.right, r.bottom} : RECT{0, 0, r.right / 2, r.bottom};
    return direction > 0 ? RECT{0, 0, r.right, r.bottom / 2} : RECT{0, r.bottom / 2, r.right, r.bottom};
}

void UpDown::Paint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hwnd, &ps);
    const bool horizontal = (Style() & UDS_HORZ) != 0;
    const UINT off = IsWindowEnabled(m_hwnd) ? 0 : DFCS_INACTIVE;
    for (int direction : {1, -1}) {
        RECT r = ArrowRect(direction);
        const UINT glyph = horizontal ? (direction > 0 ? DFCS_SCROLLRIGHT : DFCS_SCROLLLEFT)
                                      : (direction > 0 ? DFCS_SCROLLUP : DFCS_SCROLLDOWN);
        const UINT pushed = m_pressed && m_over && m_arrow == direction ? DFCS_PUSHED : 0;
        DrawFrameControl(dc, &r, DFC_SCROLL, glyph | pushed | off);
    }
    EndPaint(m_hwnd, &ps);
}

void UpDown::EndPress()
{
    if (!m_pressed)
        return;
    m_pressed = false;
    m_arrow = 0;
    KillTimer(m_hwnd, kRepeatTimer);
    InvalidateRect(m_hwnd, nullptr, FALSE);
    Scroll((Style() & UDS_HORZ) == 0, SB_ENDSCROLL, m_pos);
}

LRESULT UpDown::Message(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        if (Style() & UDS_AUTOBUDDY)
            SetBuddy(GetWindow(m_hwnd, GW_HWNDPREV));
        WriteBuddy();
        return 0;
    case UDM_SETRANGE:
        m_upper = SHORT(LOWORD(lParam));
        m_lower = SHORT(HIWORD(lParam));
        m_pos = Clamp(m_pos);
        return 0;
    case UDM_GETRANGE:
        return MAKELONG(WORD(m_upper), WORD(m_lower));
    case UDM_SETRANGE32:
        m_lower = int(wParam);
        m_upper = int(lParam);
        m_pos = Clamp(m_pos);
        return 0;
    case UDM_GETRANGE32:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = m_lower;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = m_upper;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        int old = m_pos;
        m_pos = Clamp(msg == UDM_SETPOS ? int(SHORT(LOWORD(lParam))) : int(lParam));
        WriteBuddy();
        return old;
    }
    case UDM_GETPOS: {
        // The high word is nonzero when the buddy's text is not a number.
        bool ok = ReadBuddy();
        return MAKELONG(WORD(m_pos), ok ? 0 : 1);
    }
    case UDM_GETPOS32: {
        bool ok = ReadBuddy();
        if (lParam)
            *reinterpret_cast<BOOL*>(lParam) = ok ? FALSE : TRUE;
        return m_pos;
    }
    case UDM_SETBUDDY: {
        HWND old = m_buddy;
        SetBuddy(reinterpret_cast<HWND>(wParam));
        return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(m_buddy);
    case UDM_SETACCEL: {
        const auto* accel = reinterpret_cast<const UDACCEL*>(lParam);
        if (accel == nullptr || wParam == 0 || wParam > 64)
            return FALSE;
        m_accel.assign(accel, accel + wParam);
        return TRUE;
    }
    case UDM_GETACCEL: {
        auto* out = reinterpret_cast<UDACCEL*>(lParam);
        if (out != nullptr)
            for (size_t i = 0; i < std::min(size_t(wParam), m_accel.size()); ++i)
                out[i] = m_accel[i];
        return LRESULT(m_accel.size());
    }
    case UDM_SETBASE: {
        if (wParam != 10 && wParam != 16)
            return 0;
        int old = m_base;
        m_base = int(wParam);
        WriteBuddy();
        return old;
    }
    case UDM_GETBASE:
        return m_base;

    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        return 1; // the arrows cover it all
    case WM_ENABLE:
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // The buddy keeps the focus, as a user typing into it and clicking the arrows expects.
        if (IsWindow(m_buddy) && IsWindowEnabled(m_buddy))
            SetFocus(m_buddy);
        m_arrow = ArrowAt(POINT{SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam))});
        m_pressed = true;
        m_over = true;
        m_repeats = 0;
        SetCapture(m_hwnd);
        InvalidateRect(m_hwnd, nullptr, FALSE);
        Press(m_arrow);
        SetTimer(m_hwnd, kRepeatTimer, kFirstRepeatMs, nullptr);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (m_pressed) {
            RECT r = ArrowRect(m_arrow);
            const bool over = PtInRect(&r, POINT{SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam))}) != FALSE;
            if (over != m_over) {
                m_over = over;
                InvalidateRect(m_hwnd, nullptr, FALSE);
            }
        }
        return 0;
    case WM_TIMER:
        if (wParam != kRepeatTimer || !m_pressed)
            return 0;
        // Held: the press repeats while the pointer stays on its arrow.
        SetTimer(m_hwnd, kRepeatTimer, kRepeatMs, nullptr);
        if (m_over) {
            ++m_repeats;
            Press(m_arrow);
        }
        return 0;
    case WM_LBUTTONUP:
        if (m_pressed) {
            if (GetCapture() == m_hwnd)
                ReleaseCapture();
            EndPress();
        }
        return 0;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != m_hwnd)
            EndPress();
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_UP || wParam == VK_RIGHT)
            Press(1);
        else if (wParam == VK_DOWN || wParam == VK_LEFT)
            Press(-1);
        return 0;
    case WM_KEYUP:
        if (wParam == VK_UP || wParam == VK_RIGHT || wParam == VK_DOWN || wParam == VK_LEFT)
            Scroll((Style() & UDS_HORZ) == 0, SB_ENDSCROLL, m_pos);
        return 0;
    default:
        return DefWindowProcW(m_hwnd, msg, wParam, lParam);
    }
}

BOOL UpDown::SetValueForTesting(std::u16string_view value)
{
    int pos = 0;
    if (!ParseInt(value, &pos))
        return FALSE;
    ReadBuddy();
    if (Move(int(std::clamp<long long>((long long)Clamp(pos) - m_pos, INT32_MIN, INT32_MAX))))
        Scroll((Style() & UDS_HORZ) == 0, SB_ENDSCROLL, m_pos);
    return TRUE;
}

} // namespace

std::unique_ptr<Control> MakeUpDown(HWND hwnd) { return std::make_unique<UpDown>(hwnd); }

} // namespace qvcc
