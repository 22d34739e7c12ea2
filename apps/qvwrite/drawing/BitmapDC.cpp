#include "apps/qvwrite/drawing/BitmapDC.h"

#include "platform/mfcui/Wnd.h"

CWBitmapDC::CWBitmapDC(CWnd* pWnd, const RECT* pRect, COLORREF background) : m_pWnd(pWnd), m_windowDC(pWnd)
{
    if (pRect)
        m_rect = *pRect;
    else if (pWnd)
        pWnd->GetUpdateRect(&m_rect, FALSE);
    const int width = m_rect.Width();
    const int height = m_rect.Height();
    m_bitmap = std::make_unique<CBitmap>();
    BOOL made = width > 0 && height > 0 && m_bitmap->CreateCompatibleBitmap(&m_windowDC, width, height);
    if (made && background == NoBackground) {
        // Painting starts from the current picture, so parts left undrawn keep it.
        CDC copy;
        if (copy.CreateCompatibleDC(&m_windowDC)) {
            CBitmap* old = copy.SelectObject(m_bitmap.get());
            copy.BitBlt(0, 0, width, height, &m_windowDC, m_rect.left, m_rect.top, SRCCOPY);
            copy.SelectObject(old);
        }
    }
    if (!made)
        m_bitmap.reset();
    CreateCompatibleDC(&m_windowDC);
    if (m_bitmap)
        m_pOldBitmap = CDC::SelectObject(m_bitmap.get());
    if (m_bitmap && background != NoBackground) {
        CBrush brush;
        brush.CreateSolidBrush(background);
        const CRect all(0, 0, width, height);
        FillRect(&all, &brush);
    }
    CDC::SetViewportOrg(-m_rect.left, -m_rect.top);
}

CWBitmapDC::~CWBitmapDC()
{
    CDC::SetWindowOrg(0, 0);
    CDC::SetViewportOrg(0, 0);
    if (m_bitmap) {
        CDC::SelectObject(m_pOldBitmap);
        BITMAP info{};
        m_bitmap->GetBitmap(&info);
        CDC copy;
        if (copy.CreateCompatibleDC(&m_windowDC)) {
            CBitmap* old = copy.SelectObject(m_bitmap.get());
            const int mode = m_windowDC.SetStretchBltMode(COLORONCOLOR);
            m_windowDC.BitBlt(m_rect.left, m_rect.top, info.bmWidth, info.bmHeight, &copy, 0, 0, SRCCOPY);
            m_windowDC.SetStretchBltMode(mode);
            copy.SelectObject(old);
        }
        m_bitmap.reset();
    }
    if (m_pWnd)
        m_pWnd->ValidateRect(nullptr);
    // The window DC goes with its member; the memory DC with the base.
}

CPoint CWBitmapDC::SetViewportOrg(int x, int y) { return CDC::SetViewportOrg(x - m_rect.left, y - m_rect.top); }

CPoint CWBitmapDC::SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }

// The viewport already carries the translation from client to bitmap coordinates; adding it to
// the window origin too would move the drawing twice for a rectangle not at (0, 0).
CPoint CWBitmapDC::SetWindowOrg(int x, int y) { return CDC::SetWindowOrg(x, y); }

CPoint CWBitmapDC::SetWindowOrg(POINT point) { return SetWindowOrg(point.x, point.y); }

CPoint CWBitmapDC::GetViewportOrg() const
{
    POINT p{};
    ::GetViewportOrgEx(m_hAttribDC, &p);
    return CPoint(p.x + m_rect.left, p.y + m_rect.top);
}

CPoint CWBitmapDC::GetWindowOrg() const
{
    POINT p{};
    ::GetWindowOrgEx(m_hAttribDC, &p);
    return CPoint(p.x, p.y);
}
