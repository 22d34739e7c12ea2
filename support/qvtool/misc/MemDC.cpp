/*
 * Gives the caller a memory DC that takes the same coordinates as the target, and copies its
 * bitmap to the target on destruction. The target DC must outlive this object.
 */
#include "support/qvtool/misc/MemDC.h"

#include "platform/gdi/Gdi.h"

CXTMemDC::CXTMemDC(CDC* pDC, const CRect& rect, COLORREF clrColor) : m_pDC(pDC), m_rc(rect)
{
    if (pDC == nullptr || pDC->m_hDC == nullptr || rect.IsRectEmpty())
        return;
    HDC mem = ::CreateCompatibleDC(pDC->m_hDC);
    m_hBitmap = ::CreateCompatibleBitmap(pDC->m_hDC, rect.Width(), rect.Height());
    if (mem == nullptr || m_hBitmap == nullptr) {
        if (mem != nullptr)
            ::DeleteDC(mem);
        return;
    }
    m_hOldBitmap = ::SelectObject(mem, m_hBitmap);
    Attach(mem);
    ::SetWindowOrgEx(mem, rect.left, rect.top, nullptr);
    // Filling comes after the origin is moved, so m_rc in target coordinates covers the whole
    // bitmap.
    if (clrColor != COLORREF(-1))
        FillSolidRect(&m_rc, clrColor);
    m_bValid = TRUE;
}

CXTMemDC::~CXTMemDC()
{
    if (m_hDC == nullptr)
        return;
    if (m_bValid)
        ::BitBlt(m_pDC->m_hDC, m_rc.left, m_rc.top, m_rc.Width(), m_rc.Height(), m_hDC, m_rc.left, m_rc.top, SRCCOPY);
    ::SelectObject(m_hDC, m_hOldBitmap);
    // The bitmap was deselected first, since GDI does not delete one still selected; detaching
    // keeps the base class from deleting the DC again.
    HDC mem = Detach();
    ::DeleteDC(mem);
    ::DeleteObject(m_hBitmap);
}
