#include "apps/qvcalc/frame/SheetTabCtrl.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/Splitter.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/user/Display.h"
#include "platform/user/Menu.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/look/PaintManager.h"

#include <algorithm>

namespace {

constexpr UINT kButtons[] = {CSSheetTabs::kFirst, CSSheetTabs::kPrevious, CSSheetTabs::kNext, CSSheetTabs::kLast};

COLORREF Theme(UINT index)
{
    if (!XTPPaintManager())
        CXTPPaintManager::SetTheme(0);
    return XTPPaintManager()->GetXtremeColor(index);
}

HFONT MakeFont(int height, int weight)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfPitchAndFamily = FF_SWISS;
    const char16_t face[] = u"Arial Narrow";
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    return ::CreateFontIndirectW(&lf);
}

// An unselected tab's fill: its colour and its contrast shade, alternating pixel by pixel.
HBRUSH CheckerBrush(COLORREF color)
{
    const COLORREF shade = CSSheetTabs::ContrastShade(color);
    DWORD bits[8 * 8];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const COLORREF c = (x + y) % 2 ? shade : color;
            // A 32-bit bitmap stores blue, green, red.
            bits[y * 8 + x] = DWORD((c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF));
        }
    HBITMAP bitmap = ::CreateBitmap(8, 8, 1, 32, bits);
    HBRUSH brush = bitmap ? ::CreatePatternBrush(bitmap) : nullptr;
    if (bitmap)
        ::DeleteObject(bitmap);
    return brush ? brush : ::CreateSolidBrush(shade);
}

void Line(HDC dc, int x0, int y0, int x1, int y1)
{
    ::MoveToEx(dc, x0, y0, nullptr);
    ::LineTo(dc, x1, y1);
}

} // namespace

BEGIN_MESSAGE_MAP(CSSheetTabCtrl, CWnd)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_DESTROY()
    ON_WM_LBUTTONUP()
    ON_WM_TIMER()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CSSheetTabCtrl::CSSheetTabCtrl()
{
    m_tabs.SetNotify([this](UINT message, WPARAM w) {
        if (m_hWnd)
            if (HWND parent = ::GetParent(m_hWnd))
                ::SendMessageW(parent, message, w, 0);
    });
    // The workbook switches, renames and recolours tabs through the strip's content: each
    // change shows at once (a switch by the keyboard left the old tab highlighted).
    m_tabs.SetChanged([this] {
        if (m_hWnd)
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
    });
}

CSSheetTabCtrl::~CSSheetTabCtrl()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
}

BOOL CSSheetTabCtrl::Create(CWnd* parent)
{
    if (!parent || !parent->GetSafeHwnd())
        return FALSE;
    const int size = ::GetSystemMetrics(SM_CYHSCROLL) + 1;
    m_tabs.SetButtons(CSSheetTabs::kAllButtons, size);
    m_fonts[0] = MakeFont(size - 2, FW_NORMAL);
    m_fonts[1] = MakeFont(size - 2, FW_NORMAL);
    m_fonts[2] = MakeFont(size - 2, FW_BOLD);
    // Widths come from the bold font, so that a tab holds its label whichever state it is in.
    m_tabs.SetMeasure([this](std::u16string_view label) {
        SIZE extent{};
        if (HDC dc = m_hWnd ? ::GetDC(m_hWnd) : nullptr) {
            HGDIOBJ old = ::SelectObject(dc, m_fonts[2]);
            ::GetTextExtentPoint32W(dc, label.data(), int(label.size()), &extent);
            ::SelectObject(dc, old);
            ::ReleaseDC(m_hWnd, dc);
        }
        return int(extent.cx);
    });
    const CString cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW), nullptr, nullptr);
    return CreateEx(0, cls, u"", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, parent->GetSafeHwnd(),
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kId)));
}

void CSSheetTabCtrl::OnDestroy()
{
    CWnd::OnDestroy();
    for (HFONT& f : m_fonts)
        if (f) {
            ::DeleteObject(f);
            f = nullptr;
        }
}

int CSSheetTabCtrl::ReplaceTabFont(HFONT font, int which, BOOL redraw)
{
    if (which < 0 || which > 2)
        return 0;
    LOGFONTW lf{};
    HFONT copy = font && ::GetObjectW(font, sizeof lf, &lf) ? ::CreateFontIndirectW(&lf) : nullptr;
    if (!copy)
        return 0; // the old font stays
    if (m_fonts[which])
        ::DeleteObject(m_fonts[which]);
    m_fonts[which] = copy;
    // Widths follow the active tabs' font.
    if (which == 2)
        m_tabs.RecalcLayout();
    if (redraw && m_hWnd) {
        if (which == 2 && m_tabs.IsActiveValid() && m_tabs.GetActiveTab() < m_tabs.GetCount()) {
            const RECT box = m_tabs.TabBox(m_tabs.GetActiveTab());
            ::InvalidateRect(m_hWnd, &box, TRUE);
        } else {
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
        }
    }
    return 1;
}

BOOL CSSheetTabCtrl::OnEraseBkgnd(CDC* pDC)
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    HBRUSH brush = ::CreateSolidBrush(Theme(30));
    ::FillRect(pDC->GetSafeHdc(), &client, brush);
    ::DeleteObject(brush);
    return TRUE;
}

int CSSheetTabCtrl::ColumnWidth() const
{
    HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (auto* splitter = dynamic_cast<CSplitterWnd*>(CWnd::FromHandlePermanent(parent))) {
        int width = 0, minimum = 0;
        splitter->GetColumnInfo(0, width, minimum);
        return width;
    }
    RECT r{};
    ::GetClientRect(m_hWnd, &r);
    return r.right - r.left;
}

LRESULT CSSheetTabCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const int arrow = ::GetSystemMetrics(SM_CXHSCROLL), height = ::GetSystemMetrics(SM_CYHSCROLL);
    switch (message) {
    case WM_NCHITTEST: {
        RECT r{};
        ::GetWindowRect(m_hWnd, &r);
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        if (y >= r.top && y < r.bottom && x > r.right - 5 && x < r.right + 5)
            return HTRIGHT;
        break;
    }
    case WM_SETCURSOR: {
        HCURSOR cursor = nullptr;
        if (LOWORD(lParam) == HTRIGHT) {
            HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEW(kSizeCursor), RT_GROUP_CURSOR);
            cursor = module ? ::LoadCursorW(module, MAKEINTRESOURCEW(kSizeCursor)) : nullptr;
            if (!cursor)
                cursor = ::LoadCursorW(nullptr, IDC_SIZEWE);
        } else {
            cursor = ::LoadCursorW(nullptr, IDC_ARROW);
        }
        ::SetCursor(cursor);
        return TRUE;
    }
    case WM_GETMINMAXINFO:
        if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam)) {
            const int widest = std::max(5 * arrow, ColumnWidth() - 5 * arrow);
            info->ptMinTrackSize = POINT{5 * arrow, height};
            info->ptMaxTrackSize = POINT{widest, height};
            info->ptMaxSize = POINT{widest, height};
            info->ptMaxPosition = POINT{0, 0};
        }
        return 0;
    case WM_SIZING:
        if (auto* drag = reinterpret_cast<RECT*>(lParam)) {
            // Within 5 arrows of either end of the row; the splitter places the bar beside.
            const int widest = std::max(5 * arrow, ColumnWidth() - 5 * arrow);
            const int width = std::clamp(int(drag->right - drag->left), 5 * arrow, widest);
            drag->right = drag->left + width;
            drag->bottom = drag->top + height;
            if (HWND parent = ::GetParent(m_hWnd))
                ::SendMessageW(parent, kWidthChanged, WPARAM(width), 0);
        }
        return TRUE;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CSSheetTabCtrl::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    m_tabs.Resize(cx, cy);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CSSheetTabCtrl::PaintButton(HDC dc, UINT button)
{
    const RECT r = m_tabs.ButtonRect(button);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int L = r.left, T = r.top, B = r.bottom;
    HBRUSH face = ::CreateSolidBrush(Theme(30));
    const RECT inside{L + 1, T + 1, L + 1 + (w - 2), T + 1 + (h - 1)};
    ::FillRect(dc, &inside, face);
    ::DeleteObject(face);
    auto lines = [dc](COLORREF colour, std::initializer_list<RECT> spans) {
        // Each span is a row or column of pixels, ends included.
        HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
        HGDIOBJ old = ::SelectObject(dc, pen);
        for (const RECT& s : spans)
            Line(dc, s.left, s.top, s.right + (s.top == s.bottom ? 1 : 0), s.bottom + (s.left == s.right ? 1 : 0));
        ::SelectObject(dc, old);
        ::DeleteObject(pen);
    };
    lines(Theme(39), {RECT{L - 1, T, L + w - 1, T}, RECT{L, B, L + w - 1, B}, RECT{L - 1, T + 1, L - 1, B},
                      RECT{L + w - 1, T, L + w - 1, B - 1}});
    const bool pressed = m_pressed == button;
    const int right = L + w - 2, bottom = B - 1;
    if (pressed) {
        // Sunken: two pixels on the left and top, one on the right and bottom.
        lines(Theme(52), {RECT{L, T + 1, L, bottom}, RECT{L + 1, T + 1, L + 1, bottom}, RECT{L, T + 1, right, T + 1},
                          RECT{L, T + 2, right, T + 2}, RECT{right, T + 1, right, bottom}, RECT{L, bottom, right, bottom}});
    } else {
        // Raised: light on the left and top, the shadow and a second line inside it on the
        // right and bottom.
        lines(Theme(51), {RECT{L, T + 1, L, bottom}, RECT{L, T + 1, right, T + 1}});
        lines(Theme(52), {RECT{right, T + 1, right, bottom}, RECT{L, bottom, right, bottom},
                          RECT{right - 1, T + 2, right - 1, bottom - 1}, RECT{L + 1, bottom - 1, right - 1, bottom - 1}});
    }
    // The arrow: left for first and previous, right for next and last; previous and last sit 2
    // pixels towards the strip's middle, a pressed button's arrow 1 pixel right and down.
    const bool left = button == CSSheetTabs::kFirst || button == CSSheetTabs::kPrevious;
    const int aw = std::max(2, w * 3 / 10), ah = std::max(3, h * 55 / 100);
    int cx = L + w / 2, cy = T + h / 2;
    if (button == CSSheetTabs::kPrevious)
        cx += 2;
    else if (button == CSSheetTabs::kLast)
        cx -= 2;
    if (pressed) {
        ++cx;
        ++cy;
    }
    const int tip = left ? cx - aw / 2 : cx + aw / 2, back = left ? cx + aw / 2 : cx - aw / 2;
    const POINT arrow[3] = {{tip, cy}, {back, cy - ah / 2}, {back, cy + ah / 2}};
    const COLORREF ink = (m_tabs.GetDisabledButtons() & button) ? Theme(35) : 0;
    HBRUSH brush = ::CreateSolidBrush(ink);
    HPEN pen = ::CreatePen(PS_SOLID, 1, ink);
    HGDIOBJ oldBrush = ::SelectObject(dc, brush);
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    ::Polygon(dc, arrow, 3);
    if (button == CSSheetTabs::kFirst || button == CSSheetTabs::kLast) {
        const int bar = left ? tip - 2 : tip + 2;
        Line(dc, bar, cy - ah / 2, bar, cy + ah / 2 + 1);
    }
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(brush);
    ::DeleteObject(pen);
}

void CSSheetTabCtrl::PaintTab(HDC dc, int position)
{
    const CSSheetTabs::Tab* tab = m_tabs.GetTab(position);
    const bool active = m_tabs.IsActiveValid() && position == m_tabs.GetActiveTab();
    const RECT box = m_tabs.TabBox(position);
    const int w = tab->width;
    HBRUSH brush = tab->selected || active ? ::CreateSolidBrush(tab->color) : CheckerBrush(tab->color);
    HPEN pen = ::CreatePen(PS_SOLID, 1, 0);
    HPEN shadow = ::CreatePen(PS_SOLID, 1, Theme(52));
    HGDIOBJ oldBrush = ::SelectObject(dc, brush);
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
    const POINT fill[4] = {{box.left, box.top}, {box.left + 6, box.bottom}, {box.left + w - 7, box.bottom},
                           {box.left + w - 2, box.top}};
    ::Polygon(dc, fill, 4);
    ::SelectObject(dc, pen);
    Line(dc, box.left, box.top, box.left + 6, box.bottom - 1);
    ::SelectObject(dc, shadow);
    ::LineTo(dc, box.left + w - 8, box.bottom - 1);
    ::LineTo(dc, box.left + w - 2, box.top);
    ::SelectObject(dc, pen);
    Line(dc, box.left + w - 7, box.bottom - 1, box.left + w - 1, box.top);
    HGDIOBJ oldFont = ::SelectObject(dc, m_fonts[active ? 2 : tab->selected ? 1 : 0]);
    ::SetTextColor(dc, CSSheetTabs::TextColor(tab->color));
    SIZE text{};
    ::GetTextExtentPoint32W(dc, tab->label.data(), int(tab->label.size()), &text);
    ::SetTextAlign(dc, TA_BOTTOM);
    ::TextOutW(dc, box.left + 6 + (w - 12 - text.cx) / 2,
               box.bottom - 1 + (text.cy + box.top - box.bottom + 1) / 2, tab->label.data(), int(tab->label.size()));
    ::SelectObject(dc, oldFont);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(brush);
    ::DeleteObject(pen);
    ::DeleteObject(shadow);
}

void CSSheetTabCtrl::OnPaint()
{
    CPaintDC paint(this);
    HDC dc = paint.GetSafeHdc();
    const int saved = ::SaveDC(dc);
    ::SetBkMode(dc, TRANSPARENT);
    for (UINT b : kButtons) {
        const RECT r = m_tabs.ButtonRect(b);
        // Its border lines run one pixel beyond the button on the left and below.
        const RECT outline{r.left - 1, r.top, r.right, r.bottom + 1};
        if (r.right > r.left && ::RectVisible(dc, &outline))
            PaintButton(dc, b);
    }
    const RECT area = m_tabs.TabArea();
    ::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    // Inactive tabs first, then the selected ones, the active one on top.
    const int active = m_tabs.IsActiveValid() ? m_tabs.GetActiveTab() : -1;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < m_tabs.GetCount(); ++i)
            if (i != active && m_tabs.GetTab(i)->selected == (pass == 1) && TabVisible(dc, i))
                PaintTab(dc, i);
    HPEN pen = ::CreatePen(PS_SOLID, 1, 0);
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    if (active >= 0 && active < m_tabs.GetCount()) {
        if (TabVisible(dc, active))
            PaintTab(dc, active);
        const RECT box = m_tabs.TabBox(active);
        // The top line stops at the active tab, which opens into the sheet above it.
        if (box.left > area.left)
            Line(dc, area.left, area.top, box.left, area.top);
        Line(dc, box.right - 1, area.top, area.right, area.top);
    } else {
        Line(dc, area.left, area.top, area.right, area.top);
    }
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
    ::RestoreDC(dc, saved);
}

bool CSSheetTabCtrl::TabVisible(HDC dc, int position) const
{
    const RECT box = m_tabs.TabBox(position);
    return ::RectVisible(dc, &box) != FALSE;
}

void CSSheetTabCtrl::InvalidateButton(UINT button)
{
    if (!m_hWnd || !button)
        return;
    const RECT r = m_tabs.ButtonRect(button);
    const RECT outline{r.left - 1, r.top, r.right, r.bottom + 1};
    ::InvalidateRect(m_hWnd, &outline, TRUE);
}

void CSSheetTabCtrl::Press(CPoint pt, bool left)
{
    if (UINT button = m_tabs.ButtonAt(POINT{pt.x, pt.y})) {
        // A disabled button shows pressed too; it scrolls nothing.
        if (m_pressed != button) {
            InvalidateButton(m_pressed);
            m_pressed = button;
            InvalidateButton(button);
        }
        if (m_tabs.PressButton(button) != 0)
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
        // Previous and next repeat while they are held; first and last do not.
        if (left && (button == CSSheetTabs::kPrevious || button == CSSheetTabs::kNext) && m_hWnd) {
            m_held = button;
            ::SetCapture(m_hWnd);
            ::SetTimer(m_hWnd, kRepeatTimer, kFirstDelay, nullptr);
        }
        return;
    }
    const int hit = m_tabs.HitTest(POINT{pt.x, pt.y});
    if (hit < 0)
        return;
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0;
    m_tabs.Click(hit, ctrl, shift);
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CSSheetTabCtrl::OnLButtonDown(UINT nFlags, CPoint pt)
{
    Press(pt, true);
    CWnd::OnLButtonDown(nFlags, pt);
}

void CSSheetTabCtrl::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kRepeatTimer || !m_held)
        return;
    if (m_tabs.PressButton(m_held) == 0) {
        // The end is reached (or the button went disabled): nothing more to repeat.
        Release();
        return;
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    ::SetTimer(m_hWnd, kRepeatTimer, kRepeatDelay, nullptr);
}

void CSSheetTabCtrl::Release()
{
    if (!m_held)
        return;
    m_held = 0;
    if (m_hWnd) {
        ::KillTimer(m_hWnd, kRepeatTimer);
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
    }
}

void CSSheetTabCtrl::OnLButtonUp(UINT nFlags, CPoint pt)
{
    Release();
    if (m_pressed) {
        InvalidateButton(m_pressed);
        m_pressed = 0;
    }
    CWnd::OnLButtonUp(nFlags, pt);
}

void CSSheetTabCtrl::OnCaptureChanged(CWnd* pWnd)
{
    // Capture taken elsewhere ends the repeat; our own release already did.
    if (m_held) {
        m_held = 0;
        ::KillTimer(m_hWnd, kRepeatTimer);
    }
    CWnd::OnCaptureChanged(pWnd);
}

void CSSheetTabCtrl::OnLButtonDblClk(UINT nFlags, CPoint pt)
{
    if (m_tabs.ButtonAt(POINT{pt.x, pt.y})) {
        Press(pt);
        return;
    }
    CWnd::OnLButtonDblClk(nFlags, pt);
    m_tabs.DoubleClick(POINT{pt.x, pt.y});
}

void CSSheetTabCtrl::OnRButtonDown(UINT nFlags, CPoint pt)
{
    Press(pt);
    // No left release follows a right press: the button comes up with the menu.
    if (m_pressed) {
        InvalidateButton(m_pressed);
        m_pressed = 0;
    }
    CWnd::OnRButtonDown(nFlags, pt);
    // The commands go to the window's first sheet view, which runs the sheet commands and
    // enables them; the main window leaves them disabled for want of a handler of its own.
    HWND parent = ::GetParent(m_hWnd);
    HWND target = parent ? ::GetDlgItem(parent, AFX_IDW_PANE_FIRST) : nullptr;
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEW(kMenu), RT_MENU);
    HMENU menu = module ? ::LoadMenuW(module, MAKEINTRESOURCEW(kMenu)) : nullptr;
    if (!menu)
        return;
    POINT at{0, 0};
    ::GetCursorPos(&at);
    if (HMENU sub = ::GetSubMenu(menu, 0); sub && target)
        ::TrackPopupMenu(sub, TPM_RIGHTBUTTON, at.x, at.y, 0, target, nullptr);
    ::DestroyMenu(menu);
}
