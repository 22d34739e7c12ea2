#include "apps/qvcalc/frame/ColorComboBox.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"

#include <algorithm>

namespace {

COLORREF PaletteEntry(bool colourPalette, int index)
{
    const COLORREF rgb = ColourPaletteIndexToRGB(index);
    return colourPalette ? rgb : GreyOfRGB(rgb);
}

void FillColour(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void Frame3d(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight)
{
    Draw3dRect(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, topLeft, bottomRight);
}

POINT PointOf(LPARAM lParam) { return POINT{short(LOWORD(lParam)), short(HIWORD(lParam))}; }

} // namespace

// ---- the popup ----

CSColorPopupWnd::CSColorPopupWnd() = default;
CSColorPopupWnd::~CSColorPopupWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

void CSColorPopupWnd::SetFortyColours(bool forty)
{
    m_forty = forty;
    m_count = forty ? 40 : 16;
    m_rows = forty ? 5 : 4;
    m_columns = forty ? 8 : 4;
}

RECT CSColorPopupWnd::SwatchRect(int index) const
{
    const int left = (index % m_columns) * 18 + 5, top = (index / m_columns) * 18 + 16;
    return RECT{left, top, left + 18, top + 18};
}

COLORREF CSColorPopupWnd::SwatchColour(int index) const
{
    return PaletteEntry(m_colourPalette, index + (m_forty ? 16 : 0));
}

int CSColorPopupWnd::HitTest(POINT p) const
{
    if (p.x < 5 || p.y < 16 || p.x >= GetWidth() || p.y >= GetHeight())
        return -1;
    const int column = (p.x - 5) / 18, row = (p.y - 16) / 18;
    if (column >= m_columns || row >= m_rows)
        return -1;
    return row * m_columns + column;
}

BOOL CSColorPopupWnd::Open(CWnd* owner, UINT notifyId)
{
    if (!owner || !owner->m_hWnd)
        return FALSE;
    m_owner = owner;
    m_notifyId = notifyId;
    m_hot = -1;
    RECT box{};
    ::GetWindowRect(owner->m_hWnd, &box);
    CString title;
    owner->GetWindowText(title);
    static const LPCTSTR className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursorW(nullptr, IDC_ARROW));
    return CreateEx(0, className, title.GetString(), WS_POPUP | WS_VISIBLE | WS_BORDER, box.left, box.bottom, GetWidth(),
                    GetHeight(), owner->m_hWnd, nullptr);
}

void CSColorPopupWnd::Capture()
{
    if (m_hWnd && !m_captured) {
        ::SetCapture(m_hWnd);
        m_captured = true;
    }
}

BOOL CSColorPopupWnd::OnKey(UINT key, bool alt)
{
    if (!m_hWnd)
        return FALSE;
    const bool toggle = key == VK_F4 || (alt && (key == VK_DOWN || key == VK_UP));
    if (toggle || key == VK_ESCAPE) {
        m_hot = -1;
        Close();
        return TRUE;
    }
    if (key == VK_RETURN) {
        if (m_hot >= 0)
            m_selected = m_hot;
        Close();
        return TRUE;
    }
    const int from = m_hot >= 0 ? m_hot : std::max(m_selected, 0);
    int to = from;
    switch (key) {
    case VK_LEFT: to = from - 1; break;
    case VK_RIGHT: to = from + 1; break;
    case VK_UP: to = from - m_columns; break;
    case VK_DOWN: to = from + m_columns; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = m_count - 1; break;
    default: return FALSE;
    }
    if (to < 0 || to >= m_count)
        to = from;
    if (m_hot >= 0 && m_hot != m_selected)
        Redraw(m_hot, Look::normal);
    m_hot = to;
    Redraw(m_hot, m_hot == m_selected ? Look::chosen : Look::hot);
    return TRUE;
}

void CSColorPopupWnd::DrawSwatch(HDC dc, int index, Look look)
{
    if (index < 0 || index >= m_count)
        return;
    const RECT outer = SwatchRect(index);
    const COLORREF face = GetSysColor(COLOR_BTNFACE), shadow = GetSysColor(COLOR_BTNSHADOW),
                   light = GetSysColor(COLOR_BTNHIGHLIGHT);
    switch (look) {
    case Look::normal:
        FillColour(dc, outer, face);
        break;
    case Look::hot:
        FillColour(dc, outer, face);
        Frame3d(dc, outer, light, shadow);
        break;
    case Look::chosen:
        FillColour(dc, outer, RGB(0xDC, 0xDC, 0xDC));
        Frame3d(dc, outer, shadow, light);
        break;
    }
    RECT inner = outer;
    InflateRect(&inner, -3, -3);
    FillColour(dc, inner, SwatchColour(index));
    Frame3d(dc, inner, shadow, shadow);
}

void CSColorPopupWnd::Redraw(int index, Look look)
{
    if (!m_hWnd || index < 0)
        return;
    HDC dc = ::GetDC(m_hWnd);
    DrawSwatch(dc, index, look);
    ::ReleaseDC(m_hWnd, dc);
}

void CSColorPopupWnd::Paint(HDC dc)
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    FillColour(dc, client, GetSysColor(COLOR_BTNFACE));
    FillColour(dc, RECT{client.left + 5, client.top + 2, client.right - 5, client.top + 10}, RGB(0, 0, 0));
    for (int i = 0; i < m_count; ++i)
        DrawSwatch(dc, i, Look::normal);
    DrawSwatch(dc, m_selected, Look::chosen);
}

void CSColorPopupWnd::Close()
{
    if (m_hWnd)
        ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

LRESULT CSColorPopupWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        Paint(dc);
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_NCPAINT: {
        HDC dc = ::GetWindowDC(m_hWnd);
        RECT r{};
        ::GetWindowRect(m_hWnd, &r);
        OffsetRect(&r, -r.left, -r.top);
        Frame3d(dc, r, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNSHADOW));
        ::ReleaseDC(m_hWnd, dc);
        return 0;
    }
    case WM_MOUSEMOVE: {
        int index = HitTest(PointOf(lParam));
        if (wParam & MK_LBUTTON) {
            if (index >= 0 && index != m_hot) {
                if (m_hot != m_selected)
                    Redraw(m_hot, Look::normal);
                m_hot = index;
                Redraw(m_hot, Look::chosen);
            } else if (index < 0) {
                if (m_hot != m_selected)
                    Redraw(m_hot, Look::normal);
                m_hot = -1;
            }
        } else {
            if (index >= m_count)
                index = -1;
            if (index != m_hot) {
                Redraw(m_hot, m_hot == m_selected ? Look::chosen : Look::normal);
                m_hot = index;
                Redraw(m_hot, m_hot == m_selected ? Look::chosen : Look::hot);
            }
        }
        return 0;
    }
    case WM_LBUTTONDOWN: {
        const int index = HitTest(PointOf(lParam));
        if (index >= 0) {
            Capture();
            m_hot = index;
            Redraw(index, Look::chosen);
        } else {
            Close();
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        if (m_captured) {
            m_captured = false;
            ::ReleaseCapture();
        }
        // Dragged off the grid before the release: the popup closes with the old choice.
        if (m_hot >= 0) {
            Redraw(m_selected, Look::normal);
            m_selected = m_hot;
            Redraw(m_selected, Look::chosen);
        }
        Close();
        return 0;
    }
    case WM_CAPTURECHANGED:
        m_captured = false;
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (OnKey(UINT(wParam), message == WM_SYSKEYDOWN))
            return 0;
        return CWnd::WindowProc(message, wParam, lParam);
    case WM_CLOSE: {
        if (m_captured) {
            m_captured = false;
            ::ReleaseCapture();
        }
        if (m_owner && m_owner->m_hWnd) {
            NMHDR hdr{m_hWnd, UINT_PTR(m_notifyId), 0};
            ::SendMessageW(m_owner->m_hWnd, WM_NOTIFY, WPARAM(m_notifyId), reinterpret_cast<LPARAM>(&hdr));
        }
        DestroyWindow();
        return 0;
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

// ---- the box ----

CSColorComboBox::CSColorComboBox() = default;
CSColorComboBox::~CSColorComboBox()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CSColorComboBox::Create(const RECT& rect, CWnd* parent, UINT id)
{
    static const LPCTSTR className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursorW(nullptr, IDC_ARROW));
    return CWnd::CreateEx(0, className, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect.left, rect.top,
                          rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                          reinterpret_cast<HMENU>(UINT_PTR(id)));
}

void CSColorComboBox::SetSixteenColours()
{
    m_forty = false;
    m_popup.SetFortyColours(false);
}

void CSColorComboBox::SetColourPalette(bool colour)
{
    m_colourPalette = colour;
    m_popup.SetColourPalette(colour);
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    if (m_popup.m_hWnd)
        ::InvalidateRect(m_popup.m_hWnd, nullptr, TRUE);
}

void CSColorComboBox::SelectPaletteIndex(int index)
{
    const int swatch = m_forty ? index - 16 : index;
    m_selected = swatch >= 0 && swatch < m_popup.GetCount() ? swatch : 0;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CSColorComboBox::SelectColour(COLORREF colour)
{
    SelectPaletteIndex(NearestPaletteIndexOf(m_colourPalette ? 1 : 2, colour));
}

int CSColorComboBox::GetPaletteIndex() const { return m_forty ? BYTE(m_selected + 16) : m_selected; }

COLORREF CSColorComboBox::SwatchColour(int index) const
{
    return PaletteEntry(m_colourPalette, index + (m_forty ? 16 : 0));
}

void CSColorComboBox::Paint(HDC dc)
{
    m_dropped = m_popup.m_hWnd != nullptr;
    RECT r{};
    ::GetClientRect(m_hWnd, &r);
    InflateRect(&r, -2, -2);
    const int side = r.bottom - r.top;
    RECT swatch{r.left, r.top, r.right - side - 1, r.bottom};
    RECT arrow{r.right - side, r.top, r.right, r.bottom};
    FillColour(dc, swatch, SwatchColour(m_selected));
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    Frame3d(dc, swatch, shadow, shadow);
    InflateRect(&swatch, -1, -1);
    Frame3d(dc, swatch, shadow, shadow);
    DrawFrameControl(dc, &arrow, DFC_SCROLL, DFCS_SCROLLDOWN | (m_dropped ? DFCS_FLAT : 0));
    if (::GetFocus() == m_hWnd && !m_dropped) {
        InflateRect(&swatch, 1, 1);
        DrawFocusRect(dc, &swatch);
    }
}

void CSColorComboBox::OpenPopup()
{
    m_popup.SetFortyColours(m_forty);
    m_popup.SetColourPalette(m_colourPalette);
    m_popup.SetSelected(m_selected);
    if (m_popup.Open(this, kPopupNotifyId))
        m_dropped = true;
}

void CSColorComboBox::OnLButtonDown()
{
    if (::GetFocus() != m_hWnd)
        ::SetFocus(m_hWnd);
    if (m_popup.m_hWnd) {
        m_popup.SendMessage(WM_CLOSE);
    } else if (m_dropped) {
        // The click that closed the popup: it does not open it again.
        m_dropped = false;
    } else {
        OpenPopup();
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

BOOL CSColorComboBox::OnKey(UINT key, bool alt)
{
    if (m_popup.m_hWnd)
        return m_popup.OnKey(key, alt);
    if (key == VK_F4 || (alt && (key == VK_DOWN || key == VK_UP))) {
        OpenPopup();
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        return TRUE;
    }
    if (alt)
        return FALSE;
    const int count = m_popup.GetCount();
    int to = m_selected;
    switch (key) {
    case VK_LEFT: case VK_UP: to = m_selected - 1; break;
    case VK_RIGHT: case VK_DOWN: to = m_selected + 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    default: return FALSE;
    }
    to = std::clamp(to, 0, count - 1);
    if (to != m_selected) {
        m_selected = to;
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        if (HWND parent = ::GetParent(m_hWnd))
            ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(UINT(::GetDlgCtrlID(m_hWnd)), CBN_SELENDOK),
                           reinterpret_cast<LPARAM>(m_hWnd));
    }
    return TRUE;
}

void CSColorComboBox::OnPopupClosed()
{
    m_dropped = false;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    if (m_popup.GetSelected() >= 0)
        m_selected = m_popup.GetSelected();
    if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(UINT(::GetDlgCtrlID(m_hWnd)), CBN_SELENDOK),
                       reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CSColorComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        Paint(dc);
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_NCPAINT: {
        HDC dc = ::GetWindowDC(m_hWnd);
        RECT r{};
        ::GetWindowRect(m_hWnd, &r);
        OffsetRect(&r, -r.left, -r.top);
        Frame3d(dc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        InflateRect(&r, -1, -1);
        Frame3d(dc, r, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
        ::ReleaseDC(m_hWnd, dc);
        return 0;
    }
    case WM_LBUTTONDOWN:
        OnLButtonDown();
        return CWnd::WindowProc(message, wParam, lParam);
    case WM_LBUTTONUP:
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        if (m_popup.m_hWnd && !m_popup.IsCapturing())
            m_popup.Capture();
        return 0;
    case WM_MOUSEMOVE:
        if (m_popup.m_hWnd && !m_popup.IsCapturing()) {
            POINT p = PointOf(lParam);
            ::ClientToScreen(m_hWnd, &p);
            RECT popup{};
            ::GetWindowRect(m_popup.m_hWnd, &popup);
            if (::PtInRect(&popup, p))
                m_popup.Capture();
        }
        return 0;
    case WM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr && hdr->idFrom == kPopupNotifyId) {
            OnPopupClosed();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    case CB_GETCURSEL:
        return GetPaletteIndex();
    case WM_GETDLGCODE:
        // The arrows step through the colours; with the popup open every key is the popup's.
        return m_popup.m_hWnd ? DLGC_WANTALLKEYS : DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        return CWnd::WindowProc(message, wParam, lParam);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (OnKey(UINT(wParam), message == WM_SYSKEYDOWN))
            return 0;
        return CWnd::WindowProc(message, wParam, lParam);
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
