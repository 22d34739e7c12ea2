#include "apps/qvcalc/model/objects/CntrItem.h"

#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/sheet/ViewTable.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/OleObjectView.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/mfc/Archive.h"

#include <algorithm>

IMPLEMENT_SERIAL(CSCntrItem, CQVOleItem, 0)

namespace {

// The cell under a sheet point and the point's offset from that cell's top-left corner.
void CellAt(const CSViewTable& sheet, CPoint p, CPoint& cell, CPoint& offset)
{
    const int col = sheet.ColumnAtOffset(DWORD(std::max<LONG>(p.x, 0)));
    const int row = sheet.RowAtOffset(DWORD(std::max<LONG>(p.y, 0)));
    cell = CPoint(col, row);
    offset = CPoint(p.x - LONG(sheet.ColumnSpanWidth(col, 0, false)), p.y - LONG(sheet.RowSpanHeight(row, 0, false)));
}

CPoint CellCorner(const CSViewTable& sheet, CPoint cell)
{
    return CPoint(LONG(sheet.ColumnSpanWidth(cell.x, 0, false)), LONG(sheet.RowSpanHeight(cell.y, 0, false)));
}

} // namespace

CSCntrItem::CSCntrItem(BYTE sheetIndex) : m_sheetIndex(sheetIndex) {}

CSCntrItem::~CSCntrItem() = default;

void CSCntrItem::PlaceAtRect(const CSViewTable* sheet, const CRect& rect)
{
    m_rect = rect;
    if (sheet) {
        CellAt(*sheet, CPoint(rect.left, rect.top), m_startCell, m_startOffset);
        CellAt(*sheet, CPoint(rect.right, rect.bottom), m_endCell, m_endOffset);
    }
    m_size = CSize(rect.right - rect.left, rect.bottom - rect.top);
}

void CSCntrItem::UpdatePosition(const CSViewTable* sheet)
{
    if (!sheet) {
        m_positionPending = true;
        return;
    }
    m_positionPending = false;
    const int mode = m_placement & 3;
    if (mode != CSPLACE_START && mode != CSPLACE_CORNERS)
        return;
    const CPoint start = CellCorner(*sheet, m_startCell);
    CRect r;
    r.left = start.x + m_startOffset.x;
    r.top = start.y + m_startOffset.y;
    if (mode == CSPLACE_START) {
        r.right = r.left + m_size.cx;
        r.bottom = r.top + m_size.cy;
    } else {
        const CPoint end = CellCorner(*sheet, m_endCell);
        r.right = end.x + m_endOffset.x;
        r.bottom = end.y + m_endOffset.y;
    }
    PlaceAtRect(sheet, r);
}

void CSCntrItem::ResizeTo(const CSViewTable* sheet, CSize size)
{
    PlaceAtRect(sheet, CRect(m_rect.left, m_rect.top, m_rect.left + size.cx, m_rect.top + size.cy));
}

void CSCntrItem::MoveTo(const CSViewTable* sheet, CPoint point)
{
    PlaceAtRect(sheet, CRect(point.x, point.y, point.x + m_size.cx, point.y + m_size.cy));
}

bool CSCntrItem::MoveToRect(const CRect& rect, CSObjectView& view, bool recordUndo)
{
    if (rect == m_rect)
        return false;
    CSDoc* sheet = view.GetActiveSheet();
    CSWorkbook* book = view.GetWorkbook();
    CQVOleRectItem* item = nullptr;
    for (POSITION pos = book ? book->GetStartPosition() : nullptr; pos && !item;)
        if (auto* rectItem = dynamic_cast<CQVOleRectItem*>(book->GetNextItem(pos)); rectItem && rectItem->GetOleItem() == this)
            item = rectItem;
    if (!sheet || !item)
        return false;
    if (recordUndo && !sheet->RecordObjectUndo(item, CSOBJ_MOVED, 0))
        return false;
    sheet->ClearRepeat();
    view.InvalidateItem(item);
    PlaceAtRect(sheet, rect);
    view.InvalidateItem(item);
    // An object open in place keeps its window over its new place.
    if (item->IsInPlaceActive())
        item->Move(CRect(view.ItemClientRect(item, 0)));
    book->SetModifiedFlag(TRUE);
    return true;
}

CRect CSCntrItem::DefaultRect(const CSViewTable* sheet, int col, int row)
{
    if (!sheet)
        return CRect(0, 0, 288, 192);
    col = std::clamp(col, 0, std::max(0, sheet->GetLastColumn() - 4));
    row = std::clamp(row, 0, std::max(0, sheet->GetLastRow() - 9));
    CRect r(LONG(sheet->ColumnSpanWidth(col, 0, false)), LONG(sheet->RowSpanHeight(row, 0, false)),
            LONG(sheet->ColumnSpanWidth(col + 4, 0, true)), LONG(sheet->RowSpanHeight(row + 9, 0, true)));
    r.left += 1;
    r.top += 1;
    return r;
}

void CSCntrItem::Serialize(CArchive& ar)
{
    CQVOleItem::Serialize(ar);
    auto point = [&](CPoint& p) {
        if (ar.IsStoring())
            ar << int(p.x) << int(p.y);
        else {
            int x = 0, y = 0;
            ar >> x >> y;
            p = CPoint(x, y);
        }
    };
    if (ar.IsStoring()) {
        ar << int(m_sheetIndex == 0 ? 0 : 1) << m_onSheet << m_placement;
        ar << int(m_rect.left) << int(m_rect.top) << int(m_rect.right) << int(m_rect.bottom);
    } else {
        int format = 0, l = 0, t = 0, r = 0, b = 0;
        ar >> format >> m_onSheet >> m_placement >> l >> t >> r >> b;
        m_rect = CRect(l, t, r, b);
        point(m_startCell);
        point(m_startOffset);
        point(m_endCell);
        point(m_endOffset);
        int cx = 0, cy = 0;
        ar >> cx >> cy;
        m_size = CSize(cx, cy);
        if (format == 1)
            ar >> m_sheetIndex;
        m_positionPending = false;
        return;
    }
    point(m_startCell);
    point(m_startOffset);
    point(m_endCell);
    point(m_endOffset);
    ar << int(m_size.cx) << int(m_size.cy);
    if (m_sheetIndex != 0)
        ar << m_sheetIndex;
}
