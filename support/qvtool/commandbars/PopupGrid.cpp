#include "support/qvtool/internal/PopupGrid.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/Display.h"
#include "support/qvtool/commandbars/ControlColor.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/look/PaintManager.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace qvtool {
namespace {

constexpr int kPad = 3;        // inside the frame
constexpr int kRowHeight = 22; // a button's row
constexpr int kTextIndent = 26;
constexpr int kSeparator = 7;

bool PictureGallery(CXTPControlGallery* gallery)
{
    bool any = false;
    for (int k = 0; k < gallery->GetItemCount(); ++k) {
        CXTPControlGalleryItem* item = gallery->GetItem(k);
        if (item->IsLabel())
            continue;
        if (!item->GetCaption().IsEmpty())
            return false;
        any = true;
    }
    return any;
}

bool Shown(CXTPControl* c)
{
    const XTPControlType type = c->GetType();
    return c->IsVisible() && type != xtpControlComboBox && type != xtpControlEdit && type != xtpControlCustom &&
           type != xtpControlLabel;
}

LRESULT CALLBACK GridProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK TipProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

const char16_t* GridClass()
{
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &GridProc;
        wc.lpszClassName = u"QvPopupGrid";
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        const bool grid = RegisterClassW(&wc) != 0;
        wc.lpfnWndProc = &TipProc;
        wc.lpszClassName = u"QvPopupGridTip";
        return grid && RegisterClassW(&wc) != 0;
    }();
    return registered ? u"QvPopupGrid" : nullptr;
}

// One control of the bar in the window: a button row, a gallery or a colour selector.
struct Part {
    CXTPControl* control = nullptr;
    CXTPControlGallery* gallery = nullptr;
    CXTPControlColorSelector* selector = nullptr;
    CRect rect;
    CRect oldRect;
    BOOL oldScrollBar = FALSE;
};

// What the keys and the pointer move over: a button row or one swatch.
struct Target {
    size_t part = 0;
    int item = -1;
    CRect rect;
};

class Grid {
public:
    friend LRESULT CALLBACK GridProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
    Grid(CXTPPopupBar* bar, CWnd* owner) : m_bar(bar), m_owner(owner) {}
    ~Grid()
    {
        HideTip();
        if (m_hwnd && IsWindow(m_hwnd)) {
            SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
            DestroyWindow(m_hwnd);
        }
        for (Part& p : m_parts) {
            if (p.gallery) {
                p.gallery->OnSetSelected(FALSE);
                p.gallery->ShowScrollBar(p.oldScrollBar);
            }
            if (p.selector)
                p.selector->OnSetSelected(FALSE);
            p.control->SetRect(p.oldRect);
        }
    }
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;

    bool Open(int x, int y);
    bool Run(GridChoice& choice);

private:
    void Layout(HDC dc);
    void Paint();
    int HitTarget(CPoint pt) const;
    void SetHot(int target);
    void Move(UINT vk);
    void ShowTip(const CString& text, const CRect& near);
    void HideTip();
    HFONT Font() const;

    CXTPPopupBar* m_bar;
    CWnd* m_owner;
    HWND m_hwnd = nullptr;
    HWND m_tip = nullptr;
    CString m_tipText;
    std::vector<Part> m_parts;
    std::vector<Target> m_targets;
    std::vector<int> m_separators; // y of each separator line
    CSize m_size{0, 0};
    int m_hot = -1;
    bool m_pressed = false;
    bool m_done = false;
    int m_chosen = -1;
};

HFONT Grid::Font() const
{
    CXTPPaintManager* pm = m_bar->GetPaintManager();
    HFONT f = pm ? pm->GetRegularFont() : nullptr;
    return f ? f : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void Grid::Layout(HDC dc)
{
    HGDIOBJ old = SelectObject(dc, Font());
    int width = 0;
    for (int i = 0; i < m_bar->GetControlCount(); ++i) {
        CXTPControl* c = m_bar->GetControl(i);
        if (!Shown(c))
            continue;
        Part p;
        p.control = c;
        p.oldRect = c->GetRect();
        p.gallery = dynamic_cast<CXTPControlGallery*>(c);
        p.selector = dynamic_cast<CXTPControlColorSelector*>(c);
        if (p.gallery || p.selector) {
            const CSize size = c->GetSize(nullptr);
            p.rect = CRect(0, 0, size.cx, size.cy);
            width = std::max<int>(width, size.cx);
        } else {
            const CString caption = c->GetCaption();
            SIZE text{};
            GetTextExtentPoint32W(dc, caption.GetString(), caption.GetLength(), &text);
            p.rect = CRect(0, 0, text.cx + 2 * kTextIndent, kRowHeight);
            width = std::max<int>(width, p.rect.Width());
        }
        m_parts.push_back(p);
    }
    SelectObject(dc, old);
    int y = kPad;
    for (size_t i = 0; i < m_parts.size(); ++i) {
        Part& p = m_parts[i];
        if (p.control->GetBeginGroup() && i > 0) {
            m_separators.push_back(y + kSeparator / 2);
            y += kSeparator;
        }
        int height = p.rect.Height();
        if (p.gallery) {
            // A gallery takes the bar's width, and every item shows without scrolling: no
            // scroll bar takes a column away, and it grows by rows until its last item has its
            // place.
            p.oldScrollBar = p.gallery->IsShowScrollBar();
            p.gallery->ShowScrollBar(FALSE);
            const int last = p.gallery->GetItemCount() - 1;
            const int step = std::max<int>(1, p.gallery->GetItems() ? p.gallery->GetItems()->GetItemSize().cy : 20);
            for (int guard = 0; last >= 0 && guard < 200; ++guard, height += step) {
                p.control->SetRect(CRect(kPad, y, kPad + width, y + height));
                if (!p.gallery->GetItemRect(last).IsRectEmpty())
                    break;
            }
        }
        p.rect = CRect(kPad, y, kPad + (p.selector ? p.rect.Width() : width), y + height);
        y += height;
        p.control->SetRect(p.rect);
        if (p.gallery) {
            for (int k = 0; k < p.gallery->GetItemCount(); ++k) {
                const CRect r = p.gallery->GetItemRect(k);
                if (!r.IsRectEmpty() && !p.gallery->GetItem(k)->IsLabel())
                    m_targets.push_back(Target{i, k, r});
            }
        } else if (p.selector) {
            for (int k = 0; k < p.selector->GetColorCount(); ++k)
                m_targets.push_back(Target{i, k, p.selector->GetSwatchRect(k)});
        } else {
            m_targets.push_back(Target{i, -1, p.rect});
        }
    }
    m_size = CSize(width + 2 * kPad + 2, y + kPad + 2);
}

bool Grid::Open(int x, int y)
{
    if (!GridClass())
        return false;
    HDC screen = GetDC(nullptr);
    Layout(screen);
    ReleaseDC(nullptr, screen);
    if (m_targets.empty())
        return false;
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    x = std::clamp<int>(x, area.left, std::max<int>(area.left, area.right - m_size.cx));
    y = std::clamp<int>(y, area.top, std::max<int>(area.top, area.bottom - m_size.cy));
    HWND owner = m_owner && m_owner->m_hWnd ? m_owner->m_hWnd : nullptr;
    m_hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, GridClass(), u"", WS_POPUP | WS_BORDER, x, y, m_size.cx,
                             m_size.cy, nullptr, nullptr, nullptr, nullptr);
    if (!m_hwnd)
        return false;
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    if (owner)
        SetWindowLongPtrW(m_hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(GetAncestor(owner, GA_ROOT)));
    ShowWindow(m_hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(m_hwnd);
    SetCapture(m_hwnd);
    return true;
}

int Grid::HitTarget(CPoint pt) const
{
    for (size_t i = 0; i < m_targets.size(); ++i)
        if (m_targets[i].rect.PtInRect(pt))
            return int(i);
    return -1;
}

void Grid::SetHot(int target)
{
    if (target == m_hot)
        return;
    m_hot = target;
    // The controls hold their own hot item (a gallery previews it where the program asks so).
    for (size_t i = 0; i < m_parts.size(); ++i) {
        Part& p = m_parts[i];
        const bool here = target >= 0 && m_targets[size_t(target)].part == i;
        const CPoint centre = here ? m_targets[size_t(target)].rect.CenterPoint() : CPoint(-1000, -1000);
        if (p.gallery)
            p.gallery->OnMouseMove(centre);
        else if (p.selector)
            p.selector->OnMouseMove(centre);
    }
    InvalidateRect(m_hwnd, nullptr, FALSE);
    if (target < 0) {
        HideTip();
        return;
    }
    const Target& t = m_targets[size_t(target)];
    const Part& p = m_parts[t.part];
    CString tip;
    if (p.gallery && t.item >= 0) {
        CXTPControlGalleryItem* item = p.gallery->GetItem(t.item);
        tip = item->GetToolTip();
        if (tip.IsEmpty())
            tip = item->GetDescription();
    }
    if (p.selector && t.item >= 0)
        tip = p.selector->GetColorName(t.item);
    if (tip.IsEmpty())
        HideTip();
    else
        ShowTip(tip, t.rect);
}

// The nearest target in the key's direction, its distance along the direction first.
void Grid::Move(UINT vk)
{
    if (m_hot < 0) {
        SetHot(vk == VK_UP || vk == VK_LEFT ? int(m_targets.size()) - 1 : 0);
        return;
    }
    const CPoint from = m_targets[size_t(m_hot)].rect.CenterPoint();
    int best = -1;
    long long bestScore = LLONG_MAX;
    for (size_t i = 0; i < m_targets.size(); ++i) {
        const CPoint to = m_targets[i].rect.CenterPoint();
        const int dx = to.x - from.x, dy = to.y - from.y;
        int along = 0, across = 0;
        switch (vk) {
        case VK_LEFT: along = -dx; across = dy; break;
        case VK_RIGHT: along = dx; across = dy; break;
        case VK_UP: along = -dy; across = dx; break;
        default: along = dy; across = dx; break;
        }
        // Across a row of swatches the next one stands beside; a button row is wide, so its
        // centre does not count against going up or down to it.
        const bool row = m_targets[i].item < 0 || m_targets[size_t(m_hot)].item < 0;
        if (along <= 0 || ((vk == VK_LEFT || vk == VK_RIGHT) && std::abs(across) > along))
            continue;
        const long long score = (long long)along * 1000 + (row ? 0 : std::abs(across));
        if (score < bestScore) {
            bestScore = score;
            best = int(i);
        }
    }
    // Up from the top and down from the bottom go round, as a menu's rows do.
    if (best < 0 && (vk == VK_UP || vk == VK_DOWN))
        best = vk == VK_DOWN ? 0 : int(m_targets.size()) - 1;
    if (best >= 0)
        SetHot(best);
}

void Grid::ShowTip(const CString& text, const CRect& near)
{
    m_tipText = text;
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, Font());
    SIZE size{};
    GetTextExtentPoint32W(screen, text.GetString(), text.GetLength(), &size);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    POINT at{near.left, near.bottom + 4};
    ClientToScreen(m_hwnd, &at);
    const int w = size.cx + 8, h = size.cy + 4;
    if (!m_tip) {
        m_tip = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, u"QvPopupGridTip", u"", WS_POPUP | WS_BORDER, at.x,
                                at.y, w, h, nullptr, nullptr, nullptr, nullptr);
        if (!m_tip)
            return;
        SetWindowLongPtrW(m_tip, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(m_hwnd));
    } else {
        SetWindowPos(m_tip, nullptr, at.x, at.y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SetWindowTextW(m_tip, text.GetString());
    ShowWindow(m_tip, SW_SHOWNOACTIVATE);
    InvalidateRect(m_tip, nullptr, TRUE);
}

void Grid::HideTip()
{
    if (m_tip && IsWindow(m_tip))
        DestroyWindow(m_tip);
    m_tip = nullptr;
}

void Grid::Paint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hwnd, &ps);
    RECT client{};
    GetClientRect(m_hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
    CDC wrap;
    wrap.m_hDC = wrap.m_hAttribDC = dc;
    HGDIOBJ oldFont = SelectObject(dc, Font());
    SetBkMode(dc, TRANSPARENT);
    for (int y : m_separators) {
        RECT line{kPad + 2, y, client.right - kPad - 2, y + 1};
        FillRect(dc, &line, GetSysColorBrush(COLOR_GRAYTEXT));
    }
    const Target* hot = m_hot >= 0 ? &m_targets[size_t(m_hot)] : nullptr;
    for (size_t i = 0; i < m_parts.size(); ++i) {
        Part& p = m_parts[i];
        if (p.gallery || p.selector) {
            p.control->Draw(&wrap);
            continue;
        }
        const bool isHot = hot && hot->part == i;
        const bool enabled = p.control->GetEnabled() != FALSE;
        RECT r = p.rect;
        if (isHot)
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : isHot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        if (p.control->GetChecked()) {
            RECT mark{r.left + 4, r.top + (kRowHeight - 16) / 2, r.left + 20, r.top + (kRowHeight + 16) / 2};
            DrawFrameControl(dc, &mark, DFC_MENU, DFCS_MENUCHECK);
        }
        RECT text{r.left + kTextIndent, r.top, r.right - 4, r.bottom};
        const CString caption = p.control->GetCaption();
        DrawTextW(dc, caption.GetString(), caption.GetLength(), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    SelectObject(dc, oldFont);
    wrap.m_hDC = wrap.m_hAttribDC = nullptr;
    EndPaint(m_hwnd, &ps);
}

void PaintTip(HWND tip)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(tip, &ps);
    RECT r{};
    GetClientRect(tip, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
    WCHAR text[256] = {};
    GetWindowTextW(tip, text, 256);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    DrawTextW(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    EndPaint(tip, &ps);
}

LRESULT CALLBACK GridProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* grid = reinterpret_cast<Grid*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    switch (msg) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
        if (grid) {
            grid->Paint();
            return 0;
        }
        break;
    default: break;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

LRESULT CALLBACK TipProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: PaintTip(h); return 0;
    default: return DefWindowProcW(h, msg, wp, lp);
    }
}

bool Grid::Run(GridChoice& choice)
{
    HWND owner = m_owner && m_owner->m_hWnd ? m_owner->m_hWnd : nullptr;
    bool quit = false;
    int quitCode = 0;
    while (!m_done && IsWindow(m_hwnd) && (!owner || IsWindow(owner)) && GetCapture() == m_hwnd) {
        MSG m;
        if (!GetMessageW(&m, nullptr, 0, 0)) {
            quit = true;
            quitCode = int(m.wParam);
            break;
        }
        if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
            switch (m.wParam) {
            case VK_ESCAPE: m_done = true; break;
            case VK_RETURN:
            case VK_SPACE:
                if (m_hot >= 0 && m_parts[m_targets[size_t(m_hot)].part].control->GetEnabled()) {
                    m_chosen = m_hot;
                    m_done = true;
                }
                break;
            case VK_LEFT:
            case VK_RIGHT:
            case VK_UP:
            case VK_DOWN: Move(UINT(m.wParam)); break;
            case VK_MENU:
            case VK_F10: m_done = true; break;
            default: break;
            }
            continue;
        }
        if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP || m.message == WM_CHAR || m.message == WM_SYSCHAR)
            continue; // the grid's keys are not the owner's
        if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) {
            POINT pt{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
            if (m.hwnd != m_hwnd) {
                ClientToScreen(m.hwnd, &pt);
                ScreenToClient(m_hwnd, &pt);
            }
            const int hit = HitTarget(CPoint(pt.x, pt.y));
            RECT client{};
            GetClientRect(m_hwnd, &client);
            const bool inside = PtInRect(&client, pt) != FALSE;
            switch (m.message) {
            case WM_MOUSEMOVE:
                if (inside)
                    SetHot(hit);
                break;
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN:
                if (!inside)
                    m_done = true; // a click anywhere else closes the grid
                else
                    m_pressed = true;
                break;
            case WM_LBUTTONUP:
                // The release of the press that opened the grid is not a choice; one over a
                // swatch or a row is.
                if (m_pressed && hit >= 0 && m_parts[m_targets[size_t(hit)].part].control->GetEnabled()) {
                    m_chosen = hit;
                    m_done = true;
                }
                break;
            default: break;
            }
            continue;
        }
        DispatchMessageW(&m);
    }
    if (GetCapture() == m_hwnd)
        ReleaseCapture();
    if (quit)
        PostQuitMessage(quitCode);
    if (m_chosen < 0)
        return false;
    const Target& t = m_targets[size_t(m_chosen)];
    choice.control = m_parts[t.part].control;
    choice.item = t.item;
    return true;
}

} // namespace

bool ShowsAsGrid(CXTPPopupBar* bar)
{
    if (bar == nullptr)
        return false;
    for (int i = 0; i < bar->GetControlCount(); ++i) {
        CXTPControl* c = bar->GetControl(i);
        if (!c->IsVisible())
            continue;
        if (dynamic_cast<CXTPControlColorSelector*>(c))
            return true;
        if (auto* gallery = dynamic_cast<CXTPControlGallery*>(c); gallery && PictureGallery(gallery))
            return true;
    }
    return false;
}

bool TrackGrid(CXTPPopupBar* bar, int x, int y, CWnd* owner, GridChoice& choice)
{
    Grid grid(bar, owner);
    if (!grid.Open(x, y))
        return false;
    return grid.Run(choice);
}

} // namespace qvtool
