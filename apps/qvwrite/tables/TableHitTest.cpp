// Hit testing over a table in the view's device pixels, so that the edge zones keep their size
// at every zoom.
#include "apps/qvwrite/tables/Table.h"

#include "apps/qvwrite/tables/TableItem.h"

#include <algorithm>
#include <cmath>

namespace {

int RoundToInt(double v) { return int(std::floor(v + 0.5)); }

// Pixels of slack at an edge that still count as on the edge.
constexpr int EdgeZone = 2;

} // namespace

int TableHitScale::Pixels(int length, BOOL horizontal) const
{
    return RoundToInt(double(horizontal ? deviceX : deviceY) * length / std::max<INT>(zoom, 1));
}

int TableRow::HitTest(CTableItem*& item, int x, int y, const TableHitScale& scale) const
{
    item = nullptr;
    const int height = scale.Pixels(m_nHeight, FALSE);
    const int yPixels = scale.Pixels(y, FALSE);
    for (CTableItem* candidate : m_items) {
        const int width = candidate->GetWidth();
        const int w = scale.Pixels(width, TRUE);
        const int xPixels = scale.Pixels(x, TRUE);
        // The border's zone reaches both sides of it: a point on the drawn border may lie a unit
        // past the width once turned back from pixels.
        if (std::abs(w - xPixels) <= EdgeZone && height >= yPixels) {
            item = candidate;
            return HitRightEdge;
        }
        if (w >= xPixels && height >= yPixels) {
            item = candidate;
            if (w - xPixels <= EdgeZone)
                return HitRightEdge;
            return height - yPixels <= EdgeZone ? HitBottomEdge : HitInCell;
        }
        x -= width;
        if (x < 0)
            break;
    }
    return HitNothing;
}

int CTable::HitTest(CTableItem*& item, int first, int last, int x, int y, const TableHitScale& scale) const
{
    item = nullptr;
    const int end = (last < 0 || last >= GetRowCount()) ? GetRowCount() - 1 : last;
    for (int r = std::max(first, 0); r <= end; ++r) {
        const TableRow* row = m_rows[size_t(r)];
        if (row->m_nHeight >= y) {
            const int code = row->HitTest(item, x, y, scale);
            if (code != HitBottomEdge)
                return code;
            if (r + 1 >= GetRowCount())
                return HitBottomEdge;
            CTableItemCell* cell = item->GetCell();
            const auto& next = m_rows[size_t(r) + 1]->m_items;
            const bool continues = std::any_of(next.begin(), next.end(), [&](CTableItem* i) { return i->GetCell() == cell; });
            return continues ? HitInCell : HitBottomEdge;
        }
        y -= row->m_nHeight;
        if (y < 0)
            break;
    }
    return HitNothing;
}

RECT TableTracker::GetShownCellRect(CTableItem* cell) const
{
    if (!m_pCurTable || !cell)
        return RECT{0, 0, 0, 0};
    RECT rc = m_pCurTable->GetCellRect(cell);
    if (m_nFirstRow > 0) {
        const int above = m_pCurTable->GetWidestRow(0, m_nFirstRow - 1).cy;
        rc.top -= above;
        rc.bottom -= above;
    }
    return rc;
}
