// Selecting in a table: ranges, rows, columns, rectangles and the whole table, and moving the
// caret cell. Items are compared by their real cells; the last selected item holds the caret.
#include "apps/qvwrite/tables/Table.h"

#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/TableItem.h"

#include "platform/user/WinUser.h"

#include <algorithm>

namespace {

// Items are matched by their real cell, so a reference and the cell it stands for count as the
// same entry. The lists built below therefore hold a spanning cell once, whichever of its rows is
// visited.
bool Holds(const std::vector<CTableItem*>& list, CTableItemCell* cell)
{
    return std::any_of(list.begin(), list.end(), [&](CTableItem* i) { return i->GetCell() == cell; });
}

// Real cells whose extent in their own row overlaps [left, right).
void OverlappingCells(const CTable& t, int left, int right, std::vector<CTableItem*>& out, CTableItemCell* skip)
{
    // x moves on over references and skipped items too; otherwise the cells after them would be
    // measured too far left. Both edge tests are strict: for the strip 100 to 200, a cell at 200
    // to 300 only touches it and is left out. Since out is searched before each push, calls for
    // several strips can share one list.
    for (const TableRow* row : t.m_rows) {
        int x = 0;
        for (CTableItem* item : row->m_items) {
            const int w = item->GetWidth();
            if (item->m_nKind == CTableItem::RealCell && x + w > left && right > x && item != skip &&
                !Holds(out, item->GetCell()))
                out.push_back(item);
            x += w;
        }
    }
}

} // namespace

// The end column and row are exclusive, and negative starts count as 0. Columns are item positions
// within each row, not horizontal offsets, so a short row simply ends earlier.
void CTable::SelectRange(int firstColumn, int firstRow, int endColumn, int endRow)
{
    for (int r = std::max(firstRow, 0); r < endRow && r < GetRowCount(); ++r) {
        const auto& items = m_rows[size_t(r)]->m_items;
        for (int c = std::max(firstColumn, 0); c < endColumn && c < int(items.size()); ++c)
            SelectCell(items[size_t(c)], TRUE);
    }
}

// The caret's cell is left out of the walk and appended afterwards, which keeps it at the back,
// where the caret is looked up. Without a former selection the last real cell of the table ends up
// there.
void CTable::SelectAll()
{
    CTableItemCell* caret = m_selection.empty() ? nullptr : m_selection.back()->GetCell();
    m_selection.clear();
    for (TableRow* row : m_rows)
        for (CTableItem* item : row->m_items)
            if (item->m_nKind == CTableItem::RealCell && item != caret)
                m_selection.push_back(item);
    if (caret)
        m_selection.push_back(caret);
}

// An index outside the table is clamped to the nearest row. Each item is resolved to its real
// cell, so a cell reaching into this row from above is selected as well. SelectCell with TRUE
// leaves cells that are already selected in their place.
void CTable::SelectRow(int index)
{
    if (m_rows.empty())
        return;
    index = std::clamp(index, 0, GetRowCount() - 1);
    for (CTableItem* item : m_rows[size_t(index)]->m_items)
        SelectCell(item->GetCell(), TRUE);
}

void CTable::SelectRowAt(int first, int last, int y, BOOL clear)
{
    if (m_rows.empty())
        return;
    // GetRowAt counts from the first row passed in, so that row's index is added back to get an
    // index into the table.
    const int row = std::max(first, 0) + GetRowAt(first, last, y);
    if (clear)
        m_selection.clear();
    SelectRow(row);
}

// The first row defines the columns: the item at index gives a strip, and the real cells
// overlapping it in the rows are selected. Unlike SelectRow, an index out of range selects
// nothing.
void CTable::SelectColumn(int index)
{
    if (m_rows.empty() || index < 0 || index >= int(m_rows.front()->m_items.size()))
        return;
    CTableItem* head = m_rows.front()->m_items[size_t(index)];
    const int left = head->LeftInRow();
    std::vector<CTableItem*> found;
    OverlappingCells(*this, left, left + head->GetWidth(), found, nullptr);
    for (CTableItem* item : found)
        SelectCell(item, TRUE);
}

void CTable::SelectColumnAt(int x, BOOL clear)
{
    if (clear)
        m_selection.clear();
    if (m_rows.empty())
        return;
    TableRow* first = m_rows.front();
    const int total = first->GetWidth();
    // This strip is kept when x lies beyond the first row: it runs from that row's end to the
    // widest row's end. With a first row of 300, a widest row of 400 and x at 350, it is 300 to
    // 400, and a cell ending at exactly 300 stays out.
    int left = total, right = GetWidestRow(0, -1).cx;
    if (x <= total) {
        int at = 0;
        for (CTableItem* item : first->m_items) {
            const int w = item->GetWidth();
            // A point on the right edge belongs to the item.
            if (x <= at + w) {
                left = at;
                right = at + w;
                SelectCell(item->GetCell(), TRUE);
                break;
            }
            at += w;
        }
    }
    // The first row was dealt with above, so the walk starts at the second. References are passed
    // over, but their width still counts towards the offset.
    for (size_t r = 1; r < m_rows.size(); ++r) {
        int at = 0;
        for (CTableItem* item : m_rows[r]->m_items) {
            const int w = item->GetWidth();
            if (item->m_nKind == CTableItem::RealCell && at + w > left && right > at)
                SelectCell(item, TRUE);
            at += w;
        }
    }
}

// Widens the selection to full rows, including the rows a selected cell spans. The new list is
// built aside because the old one is still being read, and the caret's cell is held back so that
// it can be appended last.
void CTable::SelectRows()
{
    if (m_selection.empty())
        return;
    CTableItemCell* caret = m_selection.back()->GetCell();
    std::vector<CTableItem*> out;
    for (CTableItem* selected : m_selection) {
        CTableItemCell* cell = selected->GetCell();
        const int from = IndexOfRow(cell->m_pRow);
        // The test for r >= 0 also covers a cell whose row is not found in the table: the loop
        // then does not run.
        for (int r = from; r >= 0 && r < from + cell->GetRowSpan() && r < GetRowCount(); ++r)
            for (CTableItem* item : m_rows[size_t(r)]->m_items) {
                CTableItemCell* c = item->GetCell();
                if (c != caret && !Holds(out, c))
                    out.push_back(c);
            }
    }
    out.push_back(caret);
    m_selection = std::move(out);
}

// Each selected item's own horizontal extent becomes a strip, and the cells overlapping any of the
// strips are gathered into one list. The caret's cell is kept out of that list and put back at its
// end.
void CTable::SelectColumns()
{
    if (m_selection.empty())
        return;
    CTableItemCell* caret = m_selection.back()->GetCell();
    std::vector<CTableItem*> out;
    for (CTableItem* selected : m_selection) {
        const int left = selected->LeftInRow();
        OverlappingCells(*this, left, left + selected->GetWidth(), out, caret);
    }
    std::erase_if(out, [&](CTableItem* i) { return i->GetCell() == caret; });
    out.push_back(caret);
    m_selection = std::move(out);
}

// Replaces the selection by the cells the rectangle touches, with the caret item kept last even
// when it lies outside. The corners may come in any order. FALSE means that there was no selection
// or that the same cells were already selected.
BOOL CTable::SelectRect(int firstRow, int x1, int y1, int x2, int y2)
{
    if (m_selection.empty())
        return FALSE;
    CTableItem* caretItem = m_selection.back();
    CTableItemCell* caret = caretItem->GetCell();
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    // Vertical positions count from the top of firstRow, so rows above it have negative tops. With
    // firstRow 2 and two rows of height 20 above it, the walk starts at -40 and row 2 begins at 0.
    int rowTop = 0;
    for (int r = 0; r < std::min(firstRow, GetRowCount()); ++r)
        rowTop -= m_rows[size_t(r)]->m_nHeight;
    std::vector<CTableItem*> found;
    for (TableRow* row : m_rows) {
        const int rowBottom = rowTop + row->m_nHeight;
        // Edges are inclusive here and in the horizontal test, so a rectangle without any extent
        // still hits the item under its point.
        if (rowTop <= bottom && top <= rowBottom) {
            int x = 0;
            for (CTableItem* item : row->m_items) {
                const int w = item->GetWidth();
                CTableItemCell* cell = item->GetCell();
                if (x <= right && left <= x + w && cell != caret && !Holds(found, cell))
                    found.push_back(item);
                x += w;
            }
        }
        rowTop = rowBottom;
    }
    found.push_back(caretItem);
    // Only membership is compared, not order. Equal sizes are needed too, because found could
    // otherwise be a mere part of the old selection.
    const bool same = found.size() == m_selection.size() &&
                      std::all_of(found.begin(), found.end(), [&](CTableItem* i) { return Holds(m_selection, i->GetCell()); });
    if (same)
        return FALSE;
    m_selection = std::move(found);
    return TRUE;
}

namespace {

// The caret item's place (row, index); (-1, -1) without a selection.
std::pair<int, int> CaretPlace(const CTable& t)
{
    if (t.m_selection.empty())
        return {-1, -1};
    // FindItem gives the item's index within the row in x and the row's index in y; the pair turns
    // them round.
    const POINT p = t.FindItem(t.m_selection.front());
    return {p.y, p.x};
}

} // namespace

// Goes to the next item in the row, then to the first item of the next row, and from the end of
// the table back to its first item. The place is read before the selection is cleared, since it
// comes from the selection.
void CTable::SelectNextCell()
{
    auto [r, c] = CaretPlace(*this);
    if (r < 0)
        return;
    m_selection.clear();
    if (c + 1 < int(m_rows[size_t(r)]->m_items.size()))
        m_selection.push_back(m_rows[size_t(r)]->m_items[size_t(c) + 1]);
    else if (r + 1 < GetRowCount() && !m_rows[size_t(r) + 1]->m_items.empty())
        m_selection.push_back(m_rows[size_t(r) + 1]->m_items.front());
    else if (!m_rows.front()->m_items.empty())
        m_selection.push_back(m_rows.front()->m_items.front());
}

// There is no wrapping in this direction: from the table's first item the selection ends up empty,
// which OnKeyDown reports as FALSE.
void CTable::SelectPreviousCell()
{
    auto [r, c] = CaretPlace(*this);
    if (r < 0)
        return;
    m_selection.clear();
    if (c > 0)
        m_selection.push_back(m_rows[size_t(r)]->m_items[size_t(c) - 1]);
    else if (r > 0 && !m_rows[size_t(r) - 1]->m_items.empty())
        m_selection.push_back(m_rows[size_t(r) - 1]->m_items.back());
}

// Wrapping to the first item is undone by emptying the selection, so the caret leaves the table at
// its end instead of starting again.
void CTable::MoveToNextCell()
{
    SelectNextCell();
    if (!m_selection.empty() && m_selection.front() == m_rows.front()->m_items.front())
        m_selection.clear();
}

void CTable::TabToNextCell()
{
    const auto [r, c] = CaretPlace(*this);
    // From the table's last item the next one is the first again.
    const bool wrapped = r >= 0 && r + 1 == GetRowCount() && c + 1 == int(m_rows[size_t(r)]->m_items.size());
    SelectNextCell();
    if (!wrapped)
        return;
    m_selection.clear();
    TableRow* added = InsertRowLike(m_rows.back(), GetRowCount());
    if (added && !added->m_items.empty())
        m_selection.push_back(added->m_items.front()->GetCell());
}

// Tabs on until the selected item is a real cell, passing over references. The kind is checked
// before the cast; nullptr comes back when the selection runs empty or the step limit is reached.
CTableItemCell* CTable::TabToNextCellAddRow()
{
    // Each step moves on or adds a row, whose first item is a real cell.
    for (int guard = 0; guard < 1000000 && !m_selection.empty(); ++guard) {
        TabToNextCell();
        if (!m_selection.empty() && m_selection.front()->m_nKind == CTableItem::RealCell)
            return static_cast<CTableItemCell*>(m_selection.front());
    }
    return nullptr;
}

namespace {

// Walks row by row from the cell's own row and tests the point left + x in each. A row where the
// hit is still the same cell is one it spans, so a cell over rows 1 and 2 moves down to row 3.
// When no row is left or nothing is hit, the selection stays empty.
void MoveVertically(CTable& t, int x, bool down, const TableHitScale& scale)
{
    if (t.m_selection.empty())
        return;
    CTableItemCell* cell = t.m_selection.front()->GetCell();
    const int own = t.IndexOfRow(cell->m_pRow);
    const int left = t.GetCellRect(cell).left;
    t.m_selection.clear();
    for (int r = own + (down ? 1 : -1); r >= 0 && r < t.GetRowCount(); r += down ? 1 : -1) {
        CTableItem* hit = nullptr;
        if (t.GetRow(r)->HitTest(hit, left + x, 0, scale) == HitNothing || !hit)
            return;
        if (hit->GetCell() != cell) {
            t.m_selection.push_back(hit->GetCell());
            return;
        }
    }
}

} // namespace

void CTable::MoveUp(int x, const TableHitScale& scale) { MoveVertically(*this, x, false, scale); }
void CTable::MoveDown(int x, const TableHitScale& scale) { MoveVertically(*this, x, true, scale); }

// The old selection goes first, so a null content, or one without a cell, leaves nothing selected.
void TableTracker::SelectContentCell(CTableCellContent* content)
{
    if (!m_pCurTable)
        return;
    m_pCurTable->m_selection.clear();
    if (content && content->GetCell())
        m_pCurTable->SelectCell(content->GetCell(), FALSE);
}

CTableCellContent* TableTracker::GetCurrentContent() const
{
    if (!m_pCurTable || m_pCurTable->m_selection.empty())
        return nullptr;
    CTableItemCell* cell = m_pCurTable->m_selection.back()->GetCell();
    return cell ? cell->GetContent() : nullptr;
}

// An arrow key leaves the cell only when the text caret stands at the matching edge of the
// content; otherwise FALSE is returned and the selection is untouched. Tab moves from anywhere in
// the cell.
BOOL TableTracker::OnKeyDown(UINT key, const TableHitScale& scale)
{
    CTableCellContent* content = GetCurrentContent();
    if (!content)
        return FALSE;
    CTable* table = m_pCurTable;
    // The caret's x in the cell, for the cell above or below.
    auto caretX = [content]() {
        auto* own = dynamic_cast<CWTableCellContent*>(content);
        return own ? own->GetCaretPoint().x : 0;
    };
    switch (key) {
    case VK_TAB:
        // GetKeyState returns a negative value while the key is held down.
        if (::GetKeyState(VK_SHIFT) < 0)
            table->SelectPreviousCell();
        else
            table->TabToNextCell();
        break;
    case VK_LEFT:
        if (!content->IsCaretAtStart())
            return FALSE;
        table->SelectPreviousCell();
        break;
    case VK_UP:
        if (!content->IsCaretInFirstLine())
            return FALSE;
        table->MoveUp(caretX(), scale);
        break;
    case VK_RIGHT:
        if (!content->IsCaretAtEnd())
            return FALSE;
        table->MoveToNextCell();
        break;
    case VK_DOWN:
        if (!content->IsCaretInLastLine())
            return FALSE;
        table->MoveDown(caretX(), scale);
        break;
    default: return FALSE;
    }
    // A move that ran off the table has emptied the selection, so the result is FALSE although the
    // key was acted on.
    return GetCurrentContent() != nullptr ? TRUE : FALSE;
}
