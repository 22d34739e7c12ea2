/*
 * Answers page count, page size and window rectangles from the view's document at the time of each
 * call; without a view they come out as zero or empty.
 */
#include "apps/qvwrite/drawing/ViewPageGeometry.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/view/WView.h"

CWViewPageGeometry::~CWViewPageGeometry() = default;

int CWViewPageGeometry::PageCount() { return m_view ? m_view->GetPageCount() : 0; }

SIZE CWViewPageGeometry::PageSize(int page)
{
    CWDocument* doc = m_view ? m_view->GetWDocument() : nullptr;
    if (!doc)
        return SIZE{};
    PageFormat f = CWView::PageFormatOfPage(*doc, page);
    return SIZE{f.Width(), f.Height()};
}

RECT CWViewPageGeometry::PageWindowRect(int page)
{
    if (!m_view)
        return RECT{};
    const SIZE size = PageSize(page);
    const int top = m_view->GetPageOffset(page);
    // The box starts at the page's offset: offset 500 and height 800 give y from 500 to 1300,
    // before DocToDevice converts both corners in place.
    int x0 = 0, y0 = top, x1 = size.cx, y1 = top + size.cy;
    m_view->DocToDevice(x0, y0);
    m_view->DocToDevice(x1, y1);
    return RECT{x0, y0, x1, y1};
}

RECT CWViewPageGeometry::ClientRect()
{
    RECT r{};
    if (m_view && m_view->m_hWnd)
        m_view->GetClientRect(&r);
    return r;
}
