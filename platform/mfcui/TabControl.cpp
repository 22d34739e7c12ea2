// The tab control: a row of tabs with text, image and item data, one of them selected.
// TCM_SETCURSEL changes the selection silently; a click or an arrow key asks the parent
// (TCN_SELCHANGING, which may refuse) and then reports TCN_SELCHANGE.
#include "platform/mfcui/internal/CommonControl.h"

#include "platform/win/WString.h"

#include <algorithm>
#include <vector>

namespace qvcc {
namespace {

constexpr int kTabHeight = 20;
constexpr int kCharWidth = 6;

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
    int HitTest(POINT pt) const;
    // A user's choice of tab i, with the notifications; FALSE when refused or unchanged.
    bool UserSelect(int i);

    std::vector<Tab> m_tabs;
    int m_cursel = -1;
    int m_focus = -1;
    HIMAGELIST m_images = nullptr;
};

RECT TabControl::TabRect(int i) const
{
    int x = 0;
    for (int k = 0; k < i; ++k)
        x += int(m_tabs[size_t(k)].text.size()) * kCharWidth + 12;
    return RECT{x, 0, x + int(m_tabs[size_t(i)].text.size()) * kCharWidth + 12, kTabHeight};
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
        if (wParam) {
            r->left -= 2, r->right += 2, r->top -= kTabHeight + 2, r->bottom += 2;
        } else {
            r->left += 2, r->right -= 2, r->top += kTabHeight + 2, r->bottom -= 2;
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
