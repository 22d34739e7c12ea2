/*
 * Draws and hit-tests one palette cell, either a filled hexagon or a framed rectangle. The cell
 * needs its geometry and colour first; OnDraw then paints it between PrepareDC and ClearDC, and
 * OnDrawSelect adds the selection mark on top in a separate pass. The brush is made on first use
 * and kept until the colour changes.
 */
#include "libs/qvctrls/palette/ColorCellObj.h"

#include "libs/qvctrls/palette/FoGlobal.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(CFOColorCellObj, CObject, 0)

namespace {
// Rounds half away from zero.
int roundAway(float v) { return int(v < 0 ? std::ceil(v - 0.5f) : std::floor(v + 0.5f)); }
} // namespace

CFOColorCellObj::CFOColorCellObj() = default;

CFOColorCellObj::~CFOColorCellObj() { delete m_pBrush; }

void CFOColorCellObj::Serialize(CArchive&) {}

void CFOColorCellObj::SetColor(COLORREF cr)
{
    m_crColor = cr;
    // PrepareDC makes the next brush in the new colour. The old one must not be selected in a DC
    // when it is deleted here.
    delete m_pBrush;
    m_pBrush = nullptr;
}

void CFOColorCellObj::SetHexagon(int x, int y, int s)
{
    const int h = s / 2;
    // Half the side of a hexagon of width s. With s = 20 at (100, 100), h is 10 and e about 5.77,
    // so the upper corners lie at y 94, 90, 94 and the lower ones at 107, 111, 107.
    const float e = float(s) * 0.57735026f / 2.0f;
    m_points[0] = CPoint(x - h, roundAway(float(y) - e));
    m_points[1] = CPoint(x, y - h);
    m_points[2] = CPoint(x + h, roundAway(float(y) - e));
    m_points[3] = CPoint(x + h, roundAway(float(y) + e) + 1);
    m_points[4] = CPoint(x, y + h + 1);
    m_points[5] = CPoint(x - h, roundAway(float(y) + e) + 1);
}

CRect CFOColorCellObj::GetBoundRect() const
{
    if (!m_bHexagon)
        return m_rect;
    CRect r(m_points[0], m_points[0]);
    for (const CPoint& p : m_points) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    return r;
}

BOOL CFOColorCellObj::PtInCell(int x, int y)
{
    if (!m_bHexagon)
        return m_rect.PtInRect(CPoint(x, y));
    CRgn region;
    if (!region.CreatePolygonRgn(m_points, 6, ALTERNATE))
        return FALSE;
    return region.PtInRegion(x, y);
}

void CFOColorCellObj::PrepareDC(CDC* pDC)
{
    // Only one saved state is remembered, so PrepareDC calls must not nest. Restoring it also
    // deselects the brush.
    m_nSavedDC = pDC->SaveDC();
    pDC->SetBkMode(TRANSPARENT);
    if (m_pBrush == nullptr)
        m_pBrush = new CBrush(m_crColor);
    pDC->SelectObject(m_pBrush);
    pDC->SelectStockObject(NULL_PEN);
}

void CFOColorCellObj::ClearDC(CDC* pDC) { pDC->RestoreDC(m_nSavedDC); }

void CFOColorCellObj::OnDraw(CDC* pDC)
{
    PrepareDC(pDC);
    pDC->FillSolidRect(&m_rect, gfxData.clrBtnFace);
    if (m_bHexagon) {
        pDC->Polygon(m_points, 6);
    } else {
        CRect inner = m_rect;
        inner.DeflateRect(m_nBorderSize, m_nBorderSize);
        pDC->FillRect(&inner, m_pBrush);
        CBrush frame(gfxData.clr3DShadow);
        pDC->FrameRect(&inner, &frame);
    }
    ClearDC(pDC);
}

void CFOColorCellObj::OnDrawSelect(CDC* pDC)
{
    CBrush* white = CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    CBrush* black = CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (m_bHexagon) {
        CRgn region;
        if (!region.CreatePolygonRgn(m_points, 6, ALTERNATE))
            return;
        // Black is painted over the outer part of the white band, leaving one white pixel inside
        // it. A white cell gets a thicker black ring.
        const bool whiteCell = m_crColor == RGB(255, 255, 255);
        const int outer = whiteCell ? 3 : 2, inner = whiteCell ? 2 : 1;
        pDC->FrameRgn(&region, white, outer, outer);
        pDC->FrameRgn(&region, black, inner, inner);
        return;
    }
    CRect in = m_rect;
    in.DeflateRect(1, 1);
    CRgn inRegion;
    inRegion.CreateRectRgnIndirect(&in);
    pDC->FrameRgn(&inRegion, white, 2, 2);
    // This outline lies one pixel outside the cell, so repainting the cell's own rectangle would
    // not remove it.
    CRect out = m_rect;
    out.InflateRect(1, 1);
    pDC->FrameRect(&out, black);
}
