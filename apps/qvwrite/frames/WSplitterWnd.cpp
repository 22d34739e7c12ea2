/*
 * Paints the parts of a splitter window, mixing Windows system colours with the toolkit's, or just
 * invalidates the area when it is given no device context.
 */
#include "apps/qvwrite/frames/WSplitterWnd.h"

#include "platform/mfcui/Dc.h"
#include "support/qvtool/look/PaintManager.h"

namespace {

// The toolkit's colours of a bar's light edge, face and dark edge.
constexpr int LightEdge = 31, Face = 51, DarkEdge = 52;

COLORREF Toolkit(int index) { return XTPPaintManager()->GetXtremeColor(UINT(index)); }

} // namespace

void CWSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect)
{
    if (!pDC) {
        // The panes are child windows and are left out of the repaint.
        RedrawWindow(&rect, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
        return;
    }
    CRect r = rect;
    switch (nType) {
    case splitBox:
        pDC->Draw3dRect(&r, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_WINDOWFRAME));
        // Shrinking by the one-pixel edge keeps the fill from covering it: a box 7 pixels wide has
        // 5 left inside.
        r.DeflateRect(1, 1);
        // Its inside too: nothing else paints there (black on the display).
        pDC->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
        break;
    case splitBar:
        pDC->Draw3dRect(&r, Toolkit(LightEdge), Toolkit(DarkEdge));
        r.DeflateRect(1, 1);
        pDC->FillSolidRect(&r, Toolkit(Face));
        break;
    case splitIntersection:
        pDC->FillSolidRect(&r, Toolkit(Face));
        break;
    case splitBorder:
        // Dark comes first here, at the top and left, the reverse of a bar, so the border looks
        // sunken.
        pDC->Draw3dRect(&r, Toolkit(DarkEdge), Toolkit(LightEdge));
        r.DeflateRect(1, 1);
        pDC->Draw3dRect(&r, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_BTNFACE));
        break;
    }
}
