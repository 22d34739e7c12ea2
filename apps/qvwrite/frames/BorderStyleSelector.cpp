/*
 * Shows nine line samples in one column and turns a click on one into the active view's border
 * style. Draw and HitTest both take their cells from GetRowRect, so the painted rows and the
 * clickable rows coincide. OnClick hands the row to OnExecute through m_nClickedRow and clears it
 * afterwards, so an execute without a click leaves the view's style alone and only runs the base
 * command.
 */
#include "apps/qvwrite/frames/BorderStyleSelector.h"
#include "apps/qvwrite/tables/TableBorderLine.h"
#include "apps/qvwrite/view/WView.h"
#include "platform/mfcui/Dc.h"
#include "support/qvtool/commandbars/CommandBar.h"
#include "support/qvtool/look/PaintManager.h"

IMPLEMENT_DYNCREATE(CWBorderStyleControlSelector, CXTPControl)

CWBorderStyleControlSelector::CWBorderStyleControlSelector() { SetFlags(xtpFlagNoMovable); }

CWBorderStyleControlSelector::~CWBorderStyleControlSelector() = default;

CRect CWBorderStyleControlSelector::GetRowRect(int i) const
{
    const CRect rc = GetRect();
    // Rows follow one another without a gap: row 2 starts 8 + 2 * 23 = 54 pixels below the
    // control's top.
    const int top = rc.top + Margin + CellSize * i;
    return CRect(rc.left + Margin, top, rc.left + Margin + CellSize, top + CellSize);
}

int CWBorderStyleControlSelector::HitTest(CPoint point) const
{
    if (!GetRect().PtInRect(point))
        return -1;
    for (int i = 0; i < RowCount; ++i)
        if (GetRowRect(i).PtInRect(point))
            return i;
    return -1;
}

// These numbers follow from the constants and must change with them: 23 + 2 * 8 = 39 wide and 9 *
// 23 + 2 * 8 = 223 high.
CSize CWBorderStyleControlSelector::GetSize(CDC*) { return CSize(39, 223); }

void CWBorderStyleControlSelector::DrawLineSample(CDC* pDC, const CRect& rc, int row, COLORREF colour, int inset)
{
    // The row indexes kFrameLineStyles below, so it is checked first; callers may pass a raw item
    // number.
    if (row < 0 || row >= RowCount)
        return;
    const FrameLineStyle& style = kFrameLineStyles[row];
    const int w = style.sampleThickness;
    const int middle = (rc.top + rc.bottom) / 2;
    if (row < 6) {
        // The band spans exactly w pixels; an odd width puts the extra pixel below.
        CBrush brush(colour);
        pDC->FillRect(CRect(rc.left + inset, middle - w / 2, rc.right - inset, middle + w / 2 + w % 2), &brush);
        return;
    }
    CPen pen(style.penStyle, w, colour);
    CPen* old = pDC->SelectObject(&pen);
    pDC->MoveTo(rc.left + inset, middle);
    pDC->LineTo(rc.right - inset, middle);
    // The old pen goes back before the local pen is destroyed at the end of the function.
    pDC->SelectObject(old);
}

void CWBorderStyleControlSelector::Draw(CDC* pDC)
{
    CWView* view = GetActiveWView();
    const COLORREF colour = view ? view->m_crBorder : RGB(0, 0, 0);
    // Without an active view the samples are black and row 0 is marked as current.
    const int viewRow = view ? view->m_nBorderStyle : 0;
    const int viewPen = view ? view->m_nBorderPenStyle : kFrameLineStyles[0].penStyle;
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    for (int i = 0; i < RowCount; ++i) {
        const CRect cell = GetRowRect(i);
        // The current row is marked only when both index and pen style agree with the view; the
        // hovered row is marked regardless.
        if (i == m_nHotRow || (viewRow == i && viewPen == kFrameLineStyles[i].penStyle))
            GetPaintManager()->DrawRectangle(pDC, cell, TRUE, FALSE, TRUE, FALSE, FALSE, xtpBarTypePopup, xtpBarPopup);
        if (GetEnabled())
            DrawLineSample(pDC, cell, i, colour, CellSize / 6);
    }
    pDC->SetBkMode(oldMode);
}

void CWBorderStyleControlSelector::OnClick(BOOL bKeyboard, CPoint pt)
{
    if (!GetEnabled())
        return;
    const int row = HitTest(pt);
    if (row < 0)
        return;
    // OnExecute has no row parameter, so the row travels in this field for the duration of the
    // call.
    m_nClickedRow = row;
    // A mouse click ends the popup the way the toolkit executes a bar button.
    (void)bKeyboard;
    OnExecute();
    m_nClickedRow = -1;
}

void CWBorderStyleControlSelector::OnMouseMove(CPoint point)
{
    // Moving over the margin keeps the last hovered row; only losing the selection clears it.
    const int row = HitTest(point);
    if (row < 0)
        return;
    m_nHotRow = row;
    RedrawParent(FALSE);
}

void CWBorderStyleControlSelector::OnSetSelected(int bSelected)
{
    if (!bSelected)
        m_nHotRow = -1;
    CXTPControl::OnSetSelected(bSelected);
}

void CWBorderStyleControlSelector::OnExecute()
{
    if (m_nClickedRow >= 0) {
        if (CWView* view = GetActiveWView()) {
            view->m_nBorderStyle = m_nClickedRow;
            view->m_nBorderPenStyle = kFrameLineStyles[m_nClickedRow].penStyle;
        }
        RedrawParent(FALSE);
    }
    // The command is sent even when no row was clicked or no view is active.
    CXTPControl::OnExecute();
}
