#include "apps/qvcalc/exchange/text/PageBreaks.h"

#include "apps/qvcalc/printing/Repaginator.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WinBase.h"

// The lines reach past any window the view has.
constexpr int kLineEnd = 1000;

void CSPageBreaksPainter::Paint(HDC dc, const CSPageBreakView& view)
{
    if (!m_fragment)
        return;
    const RECT r = view.RangeToRect(m_fragment->GetRange());
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    PaintBreakLines(dc, view);
}

void CSPageBreaksPainter::PaintBreakLines(HDC dc, const CSPageBreakView& view)
{
    if (!m_fragment)
        return;
    const int den = view.ZoomDenominator();
    if (den == 0)
        return;
    const int firstRow = view.FirstVisibleRow();
    const int lastRow = view.LastVisibleRow();
    const int left = MulDiv(view.RowHeaderWidth(), view.ZoomX(), den);
    for (int row : m_fragment->GetRowBreaks()) {
        if (row < firstRow)
            continue;
        const int y =
            MulDiv(view.FrozenHeight() + view.ColumnHeaderHeight() + view.RowEnd(row), view.ZoomY(), den);
        MoveToEx(dc, left, y, nullptr);
        LineTo(dc, kLineEnd, y);
        // The first break below the visible rows is drawn, none after it.
        if (row >= lastRow)
            break;
    }
    for (int column : m_fragment->GetColumnBreaks()) {
        const int x =
            MulDiv(view.FrozenWidth() + view.RowHeaderWidth() + view.ColumnEnd(column), view.ZoomX(), den);
        MoveToEx(dc, x, 0, nullptr);
        LineTo(dc, x, kLineEnd);
    }
}

CSCompositePageBreaksPainter::CSCompositePageBreaksPainter(CSRepaginator* repaginator)
    : CSPageBreaksPainter(repaginator), m_repaginator(repaginator)
{
}

void CSCompositePageBreaksPainter::Paint(HDC dc, const CSPageBreakView& view)
{
    if (!m_repaginator)
        return;
    if (!m_repaginator->AreAreasInForce()) {
        PaintBreakLines(dc, view);
        return;
    }
    for (int i = 0; i < m_repaginator->GetFragmentCount(); ++i)
        if (CSPrintFragment* fragment = m_repaginator->GetFragment(i)) {
            CSPageBreaksPainter painter(fragment);
            painter.Paint(dc, view);
        }
}
