#include "apps/qvwrite/view/ButtonCalloutColor.h"

#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"

CWButtonCalloutColorControl::CWButtonCalloutColorControl()
{
    RegisterWindowClass();
    if (CWView* view = GetActiveWView())
        if (CTextBody* body = view->GetCaretBody(); body && body->firstFrame)
            m_colour = body->firstFrame->lineColour;
}

CWButtonCalloutColorControl::~CWButtonCalloutColorControl() = default;

LPCWSTR CWButtonCalloutColorControl::RegisterWindowClass()
{
    static const LPCWSTR name = [] () -> LPCWSTR {
        WNDCLASSW wc{};
        wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.lpszClassName = u"QVWButtonControl";
        return ::RegisterClassW(&wc) != 0 ? wc.lpszClassName : nullptr;
    }();
    return name;
}

void CWButtonCalloutColorControl::SetColour(COLORREF colour)
{
    m_colour = colour;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CWButtonCalloutColorControl::Paint(HDC dc, const RECT& client) const
{
    HBRUSH brush = ::CreateSolidBrush(m_colour);
    ::FillRect(dc, &client, brush);
    ::DeleteObject(brush);
    RECT edge = client;
    ::DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT | BF_ADJUST);
}

LRESULT CWButtonCalloutColorControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND)
        return 1;
    if (message != WM_PAINT)
        return CWnd::WindowProc(message, wParam, lParam);
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    Paint(dc, client);
    ::EndPaint(m_hWnd, &ps);
    return 0;
}
