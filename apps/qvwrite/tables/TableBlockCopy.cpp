// Copying the selection block of a table into a table of its own, and pasting such a table into
// a table as whole rows or over cells.
#include "apps/qvwrite/tables/Table.h"

#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/TableItem.h"

#include <algorithm>

// Returns null unless the selection forms one rectangle. Rows are copied top down because a
// reference in one row is resolved against the copied row above it. The new table starts with one
// reference, which passes to the caller.
CTable* CTable::CopySelection(CTextBody* anchor)
{
    if (!CheckRowStructure(TRUE))
        return nullptr;
    // The block fields filled by the check are read and then cleared here, so no row pointers
    // outlive this call.
    const int first = IndexOfRow(m_pBlockFirstRow), last = IndexOfRow(m_pBlockLastRow);
    const int left = m_nBlockLeft, right = m_nBlockLeft + m_nBlockWidth;
    m_pBlockFirstRow = m_pBlockLastRow = nullptr;
    m_nBlockLeft = m_nBlockWidth = 0;
    if (first < 0 || last < first)
        return nullptr;
    // Compared by real cell, so a reference counts as selected when its merged cell is.
    auto selected = [&](CTableItem* item) {
        return std::any_of(m_selection.begin(), m_selection.end(), [&](CTableItem* s) { return s->GetCell() == item->GetCell(); });
    };
    auto* copy = new CTable;
    const auto& top = m_rows[size_t(first)]->m_items;
    // Only the block's top row is tested; PasteTable later chooses between inserting rows and
    // filling cells by this flag.
    copy->m_bWholeRows = std::all_of(top.begin(), top.end(), selected) ? 1 : 0;
    for (int r = first; r <= last; ++r) {
        TableRow* source = m_rows[size_t(r)];
        auto* row = new TableRow(copy, source->m_nHeight);
        TableRow* above = copy->m_rows.empty() ? nullptr : copy->m_rows.back();
        copy->m_rows.push_back(row);
        int offset = 0;
        for (CTableItem* item : source->m_items) {
            const int w = item->GetWidth();
            const int at = offset;
            offset += w;
            // An item belongs to the block by its left edge alone: with left 100 and width 200,
            // items starting at 100 to 299 are copied.
            if (at < left)
                continue;
            if (at >= right)
                break;
            if (item->m_nKind == CTableItem::RealCell) {
                row->AddItem(static_cast<CTableItemCell*>(item)->Clone(row, anchor, TRUE));
                continue;
            }
            // A reference stands for the copied cell found at its middle in the row above.
            CTableItem* hit = nullptr;
            // The copy's rows start at 0, so the block's left is taken off: left 100, an item at
            // 250 and 80 wide give x 190. In the block's first row there is no row above, so the
            // merged cell itself is cloned there and the rows below can refer to it.
            if (above)
                above->HitTest(hit, at - left + w / 2, above->m_nHeight / 2, TableHitScale());
            if (hit)
                row->AddItem(new CTableItemRef(row, hit->GetCell()));
            else
                row->AddItem(item->GetCell()->Clone(row, anchor, FALSE));
        }
    }
    copy->FitRowHeights();
    return copy;
}

BOOL CTable::PasteTable(CTableItem* targetItem, CTable* target, CTable* source)
{
    if (!target || !source || source->m_rows.empty())
        return FALSE;
    // Rows are scanned from the top, so a selected merged cell counts from its first row. Without
    // a selection the target item's row serves.
    if (source->m_bWholeRows) {
        TableRow* topmost = nullptr;
        for (TableRow* row : target->m_rows)
            if (std::any_of(row->m_items.begin(), row->m_items.end(), [&](CTableItem* item) {
                    return std::any_of(target->m_selection.begin(), target->m_selection.end(),
                                       [&](CTableItem* s) { return s->GetCell() == item->GetCell(); });
                })) {
                topmost = row;
                break;
            }
        if (!topmost)
            topmost = targetItem ? targetItem->m_pRow : nullptr;
        if (!topmost || target->IndexOfRow(topmost) < 0)
            return FALSE;
        CTableCellContent* content = topmost->m_items.empty() ? nullptr : topmost->m_items.front()->GetCell()->GetContent();
        CTable::CopyRows(source, 0, source->GetRowCount(), target, topmost, content ? content->GetAnchorBody() : nullptr);
        target->FitRowHeights();
        return TRUE;
    }
    // The column is an index into the row's items, not a distance, so cells are matched by count
    // whatever their widths.
    const POINT at = targetItem ? target->FindItem(targetItem) : POINT{-1, -1};
    if (at.y < 0)
        return FALSE;
    int r = at.y;
    for (TableRow* from : source->m_rows) {
        // Pasting two rows at row 2 of a three-row target fills the last row, then appends one.
        if (r >= target->GetRowCount())
            target->InsertRowLike(target->m_rows.back(), target->GetRowCount());
        TableRow* to = target->m_rows[size_t(r)];
        // Source items past the target row's end are dropped. A reference in the source pastes
        // nothing but still uses up its column.
        for (size_t j = 0; j < from->m_items.size() && size_t(at.x) + j < to->m_items.size(); ++j) {
            CTableItem* item = from->m_items[j];
            if (item->m_nKind != CTableItem::RealCell)
                continue;
            auto* cell = static_cast<CTableItemCell*>(item);
            CTableItem* over = to->m_items[size_t(at.x) + j];
            CTableItemCell* t = over->GetCell();
            CTableCellContent* content = t->GetContent();
            // Over a reference the merged cell keeps its text and takes the pasted one after it.
            if (content && over->m_nKind == CTableItem::RealCell)
                content->ClearText();
            if (content && cell->GetContent())
                content->AppendContent(cell->GetContent());
            // This reaches the merged cell through references too, so the last cell pasted over it
            // decides its borders and background.
            t->SetBorders(cell->m_nDefinedSides, cell->m_lines);
            t->SetBackground(cell->m_pBackground);
        }
        ++r;
    }
    target->FitRowHeights();
    return TRUE;
}
