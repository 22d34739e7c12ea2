// The tab control: a row of tabs with text, image and item data, one of them selected.
// TCM_SETCURSEL changes the selection silently; a click or an arrow key asks the parent
// (TCN_SELCHANGING, which may refuse) and then reports TCN_SELCHANGE. Each tab is as wide as
// its text in the control's font; the selected one stands raised over its neighbours and opens
// into the frame around the display area below. The control lies under the controls placed
// on it (WS_EX_TRANSPARENT) and lets their clicks through (HTTRANSPARENT off its tabs).
#include "platform/mfcui/internal/CommonControl.h"

#include "platform/gdi/Gdi.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <vector>

namespace qvcc {
namespace {

constexpr int kPadding = 6; // on each side of a tab's text

struct Tab {
    std::u16string text;
    int image = -1;
    LPARAM param = 0;
    DWORD state = 0;
};

class TabControl final : public Control {
public:
    using Control::Control;
    LRESULT Message(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL SetValueForTesting(std::u16string_view value) override;

private:
    int Count() const { return int(m_tabs.size()); }
    bool Valid(int i) const { return i >= 0 && i < Count(); }
    RECT TabRect(int i) const;
    int TabHeight() const;
    int TextWidth(const std::u16string& text) const;
    int HitTest(POINT pt) const;
    void Paint();
    // A user's choice of tab i, with the notifications; FALSE when refused or unchanged.
    bool UserSelect(int i);

    std::vector<Tab> m_tabs;
    int m_cursel = -1;
    int m_focus = -1;
    HIMAGELIST m_images = nullptr;
    HFONT m_font = nullptr; // WM_SETFONT's
};

struct FontDC {
    explicit FontDC(HFONT font) : dc(GetDC(nullptr))
    {
        old = dc ? SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT)) : nullptr;
    }
    ~FontDC()
    {
        if (dc) {
            SelectObject(dc, old);
            ReleaseDC(nullptr, dc);
        }
    }
    HDC dc;
    HGDIOBJ old;
};

int TabControl::TextWidth(const std::u16string& text) const
{
    FontDC f(m_font);
    SIZE size{};
    if (f.dc && !text.empty())
        GetTextExtentPoint32W(f.dc, text.c_str(), int(text.size()), &size);
    int width = int(size.cx);
    int cx = 0, cy = 0;
    if (m_images && ImageList_GetIconSize(m_images, &cx, &cy))
        width += cx + kPadding / 2;
    return width;
}

int TabControl::TabHeight() const
{
    FontDC f(m_font);
    TEXTMETRICW tm{};
    if (f.dc)
        GetTextMetricsW(f.dc, &tm);
    return std::max<int>(tm.tmHeight + 8, 20);
}

RECT TabControl::TabRect(int i) const
{
    int x = 2; // the selected tab stands out by 2 on each side
    for (int k = 0; k < i; ++k)
        x += TextWidth(m_tabs[size_t(k)].text) + 2 * kPadding;
    return RECT{x, 0, x + TextWidth(m_tabs[size_t(i)].text) + 2 * kPadding, TabHeight()};
}

void TabControl::Paint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hwnd, &ps);
    RECT rc;
    GetClientRect(m_hwnd, &rc);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    const int height = TabHeight();
    RECT frame{rc.left, rc.top + height, rc.right, rc.bottom};
    DrawEdge(dc, &frame, EDGE_RAISED, BF_RECT);
    HGDIOBJ old = SelectObject(dc, m_font ? static_cast<HGDIOBJ>(m_font) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(m_hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    // The selected tab last, over its neighbours and the frame's top edge.
    std::vector<int> order;
    for (int i = 0; i < Count(); ++i)
        if (i != m_cursel)
            order.push_back(i);
    if (Valid(m_cursel))
        order.push_back(m_cursel);
    for (int i : order) {
        RECT t = TabRect(i);
        const bool selected = i == m_cursel;
        if (selected) {
            InflateRect(&t, 2, 0);
            t.bottom += 2;
        } else {
            t.top += 2;
        }
        FillRect(dc, &t, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &t, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        RECT text = t;
        text.left += kPadding;
        int cx = 0, cy = 0;
        const Tab& tab = m_tabs[size_t(i)];
        if (m_images && tab.image >= 0 && ImageList_GetIconSize(m_images, &cx, &cy)) {
            ImageList_Draw(m_images, tab.image, dc, text.left, t.top + (t.bottom - t.top - cy) / 2, 0);
            text.left += cx + kPadding / 2;
        }
        DrawTextW(dc, tab.text.c_str(), int(tab.text.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (selected && GetFocus() == m_hwnd) {
            RECT f = t;
            InflateRect(&f, -3, -3);
            DrawFocusRect(dc, &f);
        }
    }
    SelectObject(dc, old);
    EndPaint(m_hwnd, &ps);
}

int TabControl::HitTest(POINT pt) const
{
    for (int i = 0; i < Count(); ++i) {
        RECT r = TabRect(i);
        if (PtInRect(&r, pt))
            return i;
    }
    return -1;
}

bool TabControl::UserSelect(int i)
{
    if (!Valid(i) || i == m_cursel)
        return false;
    if (Notify(TCN_SELCHANGING) != 0)
        return false;
    if (!Valid(i))
        return false;
    m_cursel = m_focus = i;
    Notify(TCN_SELCHANGE);
    return true;
}

LRESULT TabControl::Message(UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* item = reinterpret_cast<TCITEMW*>(lParam);
    switch (msg) {
    case TCM_INSERTITEMW: case TCM_SETITEMW: case TCM_DELETEITEM: case TCM_DELETEALLITEMS: case TCM_SETCURSEL:
    case TCM_SETIMAGELIST: case WM_LBUTTONDOWN: case WM_KEYDOWN:
        InvalidateRect(m_hwnd, nullptr, TRUE); // the tabs change
        break;
    }
    switch (msg) {
    case TCM_GETITEMCOUNT:
        return Count();
    case TCM_INSERTITEMW: {
        if (item == nullptr || int(wParam) < 0)
            return -1;
        Tab t;
        if (item->mask & TCIF_TEXT)
            t.text = TextIn(item->pszText);
        if (item->mask & TCIF_IMAGE)
            t.image = item->iImage;
        if (item->mask & TCIF_PARAM)
            t.param = item->lParam;
        if (item->mask & TCIF_STATE)
            t.state = item->dwState & item->dwStateMask;
        int index = std::min(int(wParam), Count());
        m_tabs.insert(m_tabs.begin() + index, std::move(t));
        if (Count() == 1)
            m_cursel = m_focus = 0; // the first tab comes selected
        else if (m_cursel >= index)
            ++m_cursel, m_focus = m_cursel;
        return index;
    }
    case TCM_SETITEMW: {
        if (item == nullptr || !Valid(int(wParam)))
            return FALSE;
        Tab& t = m_tabs[wParam];
        if (item->mask & TCIF_TEXT)
            t.text = TextIn(item->pszText);
        if (item->mask & TCIF_IMAGE)
            t.image = item->iImage;
        if (item->mask & TCIF_PARAM)
            t.param = item->lParam;
        if (item->mask & TCIF_STATE)
            t.state = (t.state & ~item->dwStateMask) | (item->dwState & item->dwStateMask);
        return TRUE;
    }
    case TCM_GETITEMW: {
        if (item == nullptr || !Valid(int(wParam)))
            return FALSE;
        const Tab& t = m_tabs[wParam];
        if (item->mask & TCIF_TEXT)
            CopyText(t.text, item->pszText, item->cchTextMax);
        if (item->mask & TCIF_IMAGE)
            item->iImage = t.image;
        if (item->mask & TCIF_PARAM)
            item->lParam = t.param;
        if (item->mask & TCIF_STATE)
            item->dwState = t.state & item->dwStateMask;
        return TRUE;
    }
    case TCM_DELETEITEM: {
        int i = int(wParam);
        if (!Valid(i))
            return FALSE;
        m_tabs.erase(m_tabs.begin() + i);
        if (m_cursel == i)
            m_cursel = -1;
        else if (m_cursel > i)
            --m_cursel;
        m_focus = m_cursel;
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        m_tabs.clear();
        m_cursel = m_focus = -1;
        return TRUE;
    case TCM_GETCURSEL:
        return m_cursel;
    case TCM_SETCURSEL: {
        int old = m_cursel;
        if (!Valid(int(wParam)))
            return -1;
        m_cursel = m_focus = int(wParam);
        return old;
    }
    case TCM_GETCURFOCUS:
        return m_focus;
    case TCM_SETCURFOCUS:
        if (Valid(int(wParam)))
            m_focus = int(wParam);
        return 0;
    case TCM_GETITEMRECT:
        if (!Valid(int(wParam)) || lParam == 0)
            return FALSE;
        *reinterpret_cast<RECT*>(lParam) = TabRect(int(wParam));
        return TRUE;
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (info == nullptr)
            return -1;
        int i = HitTest(info->pt);
        info->flags = i < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
        return i;
    }
    case TCM_ADJUSTRECT: {
        // The display area lies below the row of tabs, inside a 2-pixel border.
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (r == nullptr)
            return 0;
        const int height = TabHeight();
        if (wParam) {
            r->left -= 2, r->right += 2, r->top -= height + 2, r->bottom += 2;
        } else {
            r->left += 2, r->right -= 2, r->top += height + 2, r->bottom -= 2;
        }
        return 0;
    }
    case TCM_GETROWCOUNT:
        return 1;
    case TCM_SETIMAGELIST: {
        HIMAGELIST old = m_images;
        m_images = reinterpret_cast<HIMAGELIST>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case TCM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(m_images);

    case WM_CREATE:
        SetWindowLongW(m_hwnd, GWL_EXSTYLE, GetWindowLongW(m_hwnd, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
        return 0;
    case WM_SETFONT:
        m_font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(m_hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    case WM_ERASEBKGND:
        return 1; // the paint covers it all
    case WM_PAINT:
        Paint();
        return 0;
    case WM_NCHITTEST: {
        POINT pt{SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam))};
        ScreenToClient(m_hwnd, &pt);
        return HitTest(pt) >= 0 ? HTCLIENT : HTTRANSPARENT;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
        InvalidateRect(m_hwnd, nullptr, TRUE);
        return DefWindowProcW(m_hwnd, msg, wParam, lParam);
    case WM_LBUTTONDOWN: {
        if (!(Style() & TCS_FOCUSNEVER) && GetFocus() != m_hwnd)
            SetFocus(m_hwnd);
        UserSelect(HitTest(POINT{SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam))}));
        return 0;
    }
    case WM_LBUTTONUP:
        Notify(NM_CLICK);
        return 0;
    case WM_RBUTTONUP:
        Notify(NM_RCLICK);
        return 0;
    case WM_KEYDOWN: {
        NMTCKEYDOWN kd{};
        kd.wVKey = WORD(wParam);
        Notify(TCN_KEYDOWN, &kd.hdr);
        if (wParam == VK_LEFT && m_cursel > 0)
            UserSelect(m_cursel - 1);
        else if (wParam == VK_RIGHT && m_cursel + 1 < Count())
            UserSelect(m_cursel + 1);
        return 0;
    }
    default:
        return DefWindowProcW(m_hwnd, msg, wParam, lParam);
    }
}

BOOL TabControl::SetValueForTesting(std::u16string_view value)
{
    int index = -1;
    std::u16string text(value);
    for (int i = 0; i < Count() && index < 0; ++i)
        if (lstrcmpiW(m_tabs[size_t(i)].text.c_str(), text.c_str()) == 0)
            index = i;
    if (index < 0 && (!ParseInt(value, &index) || !Valid(index)))
        return FALSE;
    UserSelect(index);
    return TRUE;
}

} // namespace

std::unique_ptr<Control> MakeTabControl(HWND hwnd) { return std::make_unique<TabControl>(hwnd); }

} // namespace qvcc
