/*
 * Places and paints a small label window over a view while its scroll bar is dragged. ShowPage
 * formats the text, sizes the window to it and forces a repaint, which WindowProc carries out. The
 * cursor's height is read on the first ShowPage after EndDrag and then kept, so the label stays
 * level during the drag. The object must be created with new, since it deletes itself once its
 * window is destroyed.
 */
#include "apps/qvwrite/view/PageCounter.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"

namespace {

constexpr UINT IdsPageCounter = 14960;
// Shared by all views: a drag remembers its starting height until it ends.
bool g_newDrag = true;

} // namespace

CScrollViewPageCounter::CScrollViewPageCounter(CWnd* view) : m_pView(view)
{
    CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0), u"", WS_CHILD | WS_BORDER, 300, 200, 20, 20,
             view ? view->m_hWnd : nullptr, nullptr, nullptr);
}

CScrollViewPageCounter::~CScrollViewPageCounter() = default;

void CScrollViewPageCounter::EndDrag() { g_newDrag = true; }

void CScrollViewPageCounter::ShowPage(int page)
{
    if (!m_hWnd || !m_pView || !m_pView->m_hWnd)
        return;
    if (g_newDrag) {
        POINT cursor{};
        ::GetCursorPos(&cursor);
        // Kept in screen coordinates and converted to the view's on each call.
        m_nDragY = cursor.y;
    }
    CString format;
    format.LoadString(IdsPageCounter);
    m_text.Format(format.GetString(), page);
    SIZE extent{};
    if (HDC dc = ::GetDC(m_hWnd)) {
        ::GetTextExtentPoint32W(dc, m_text.GetString(), m_text.GetLength(), &extent);
        ::ReleaseDC(m_hWnd, dc);
    }
    RECT client{};
    ::GetClientRect(m_pView->m_hWnd, &client);
    // Only y matters here; x comes from the view's right edge. With a client width of 800 and text
    // 50 wide, the window runs from 690 to 750.
    POINT at{0, m_nDragY};
    ::ScreenToClient(m_pView->m_hWnd, &at);
    ::SetWindowPos(m_hWnd, nullptr, client.right - extent.cx - 60, at.y - 10, extent.cx + 10, extent.cy + 6,
                   SWP_NOOWNERZORDER | SWP_NOZORDER);
    ::ShowWindow(m_hWnd, SW_SHOW);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    g_newDrag = false;
}

LRESULT CScrollViewPageCounter::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND: {
        HDC dc = HDC(wParam);
        RECT box{};
        ::GetClipBox(dc, &box);
        // A COLORREF holds blue in the high byte, so this is red 255, green 255, blue 200: a pale
        // yellow.
        HBRUSH brush = ::CreateSolidBrush(0xC8FFFF);
        HGDIOBJ old = ::SelectObject(dc, brush);
        ::PatBlt(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, PATCOPY);
        ::SelectObject(dc, old);
        ::DeleteObject(brush);
        // Nonzero tells Windows the background is done.
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        // TA_CENTER already centres the text across, so the extent serves only the vertical
        // position.
        SIZE extent{};
        ::GetTextExtentPoint32W(dc, m_text.GetString(), m_text.GetLength(), &extent);
        ::SetTextAlign(dc, TA_CENTER);
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
        ::SetBkMode(dc, TRANSPARENT);
        ::TextOutW(dc, client.right / 2, (client.bottom - extent.cy - client.top) / 2, m_text.GetString(),
                   m_text.GetLength());
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

void CScrollViewPageCounter::PostNcDestroy() { delete this; }
