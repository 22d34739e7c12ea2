#include "platform/mfcui/CommCtrl.h"

#include "platform/mfcui/internal/CommonControl.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace qvcc {

namespace {

// What each class asks of the dialog manager besides its own answer (WM_GETDLGCODE): the
// lists and the tab control keep the arrows (and the lists the characters), a trackbar the arrows.
constexpr LRESULT kArrows = 0x0001, kChars = 0x0080; // DLGC_WANTARROWS, DLGC_WANTCHARS

struct ClassInfo {
    const char16_t* name;
    std::unique_ptr<Control> (*make)(HWND);
    LRESULT dialogCode;
};
constexpr ClassInfo kClasses[] = {
    {WC_LISTVIEWW, &MakeListView, kArrows | kChars},
    {WC_TREEVIEWW, &MakeTreeView, kArrows | kChars},
    {WC_TABCONTROLW, &MakeTabControl, kArrows},
    {UPDOWN_CLASSW, &MakeUpDown, 0},
    {TRACKBAR_CLASSW, &MakeTrackbar, kArrows},
    {PROGRESS_CLASSW, &MakeProgress, 0},
    {TOOLTIPS_CLASSW, &MakeToolTip, 0},
    {ANIMATE_CLASSW, &MakeAnimate, 0},
};

// Windows of the control classes and their state. A window found here is one of ours even after
// it has been subclassed or superclassed (an MFC wrapper), which a procedure check would miss.
std::mutex g_mutex;
std::unordered_map<HWND, Control*> g_controls;

template <size_t N>
LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        std::unique_ptr<Control> c = kClasses[N].make(hwnd);
        std::lock_guard lock(g_mutex);
        g_controls[hwnd] = c.release();
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    Control* c = ControlFromHandle(hwnd);
    if (msg == WM_NCDESTROY) {
        {
            std::lock_guard lock(g_mutex);
            g_controls.erase(hwnd);
        }
        delete c;
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    if (c == nullptr)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    if (msg == WM_GETDLGCODE)
        return c->Message(msg, wParam, lParam) | kClasses[N].dialogCode;
    return c->Message(msg, wParam, lParam);
}

template <size_t... N>
constexpr WNDPROC procFor(size_t i, std::index_sequence<N...>)
{
    constexpr WNDPROC procs[] = {&ControlProc<N>...};
    return procs[i];
}

BOOL registerAll()
{
    static BOOL ok = [] {
        for (size_t i = 0; i < std::size(kClasses); ++i) {
            WNDCLASSW wc = {};
            wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
            wc.lpfnWndProc = procFor(i, std::make_index_sequence<std::size(kClasses)>());
            wc.lpszClassName = kClasses[i].name;
            if (!RegisterClassW(&wc))
                return FALSE;
        }
        return TRUE;
    }();
    return ok;
}

} // namespace

Control::~Control() = default;

BOOL Control::SetValueForTesting(std::u16string_view) { return FALSE; }

LRESULT Control::Notify(UINT code, NMHDR* hdr) const
{
    hdr->hwndFrom = m_hwnd;
    hdr->idFrom = UINT_PTR(GetDlgCtrlID(m_hwnd));
    hdr->code = code;
    return SendMessageW(GetParent(m_hwnd), WM_NOTIFY, WPARAM(hdr->idFrom), reinterpret_cast<LPARAM>(hdr));
}

LRESULT Control::Notify(UINT code) const
{
    NMHDR hdr{};
    return Notify(code, &hdr);
}

void Control::Scroll(bool vertical, WORD code, int pos) const
{
    SendMessageW(GetParent(m_hwnd), vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, WORD(pos)),
                 reinterpret_cast<LPARAM>(m_hwnd));
}

Control* ControlFromHandle(HWND hwnd)
{
    std::lock_guard lock(g_mutex);
    auto it = g_controls.find(hwnd);
    return it == g_controls.end() ? nullptr : it->second;
}

void CopyText(std::u16string_view text, LPWSTR out, int cchMax)
{
    if (out == nullptr || out == LPSTR_TEXTCALLBACKW || cchMax <= 0)
        return;
    size_t n = std::min(text.size(), size_t(cchMax - 1));
    text.copy(out, n);
    out[n] = 0;
}

std::u16string TextIn(LPCWSTR text)
{
    if (text == nullptr || text == LPSTR_TEXTCALLBACKW)
        return {};
    return text;
}

bool ParseInt(std::u16string_view s, int* out)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    bool neg = false;
    if (b < e && (s[b] == u'-' || s[b] == u'+'))
        neg = s[b++] == u'-';
    if (b == e)
        return false;
    long long v = 0;
    for (size_t i = b; i < e; ++i) {
        if (s[i] < u'0' || s[i] > u'9')
            return false;
        v = v * 10 + (s[i] - u'0');
        if (v > 2147483648LL)
            return false;
    }
    v = neg ? -v : v;
    if (v > 2147483647LL)
        return false;
    *out = int(v);
    return true;
}

} // namespace qvcc

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce)
{
    if (picce == nullptr || picce->dwSize != sizeof(INITCOMMONCONTROLSEX))
        return FALSE;
    return qvcc::registerAll();
}

void InitCommonControls() { qvcc::registerAll(); }
