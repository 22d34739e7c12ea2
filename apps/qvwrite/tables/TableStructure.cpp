// The table's structural operations: selecting cells, the block test, splitting and merging
// cells, splitting a table, and inserting and deleting rows and columns. Each keeps the grid
// sound (CTable::CheckGrid); callers record undo with a copy of the table.
#include "apps/qvwrite/tables/Table.h"

#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/TableItem.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

// The left edge of an item in its row.
int LeftOf(const CTableItem* item)
{
    // An item without a row counts as starting at 0. The offset is summed afresh on each call, so
    // it must be taken before the row's items or widths change.
    int x = 0;
    if (item->m_pRow)
        for (CTableItem* other : item->m_pRow->m_items) {
            if (other == item)
                break;
            x += other->GetWidth();
        }
    return x;
}

// A cell's own row followed by the rows it spans, in table order.
std::vector<TableRow*> RowsOf(CTableItemCell* cell)
{
    // The own row is put in front because m_spannedRows holds only the further rows the cell
    // reaches into.
    std::vector<TableRow*> rows{cell->m_pRow};
    rows.insert(rows.end(), cell->m_spannedRows.begin(), cell->m_spannedRows.end());
    return rows;
}

// Both ends count: a cell standing in row 1 and spanning row 2 covers indexes 1 and 2.
bool Covers(const CTable& t, CTableItemCell* cell, int index)
{
    return t.IndexOfRow(cell->m_pRow) <= index && index <= t.IndexOfRow(cell->GetLastRow());
}

// Extents [left, right] of the selected items, merged while they overlap or touch, by left.
std::vector<std::pair<int, int>> MergedExtents(const std::vector<CTableItem*>& selection)
{
    std::vector<std::pair<int, int>> extents;
    for (CTableItem* item : selection) {
        const int left = LeftOf(item);
        extents.emplace_back(left, left + item->GetWidth());
    }
    // Sorting by left edge lets each extent be compared with the last merged one alone. Extents 0
    // to 50, 50 to 100 and 200 to 250 become 0 to 100 and 200 to 250.
    std::sort(extents.begin(), extents.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& e : extents) {
        if (!merged.empty() && e.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, e.second);
        else
            merged.push_back(e);
    }
    return merged;
}

// Takes the item out of its row for the detached list; a reference's cell forgets the row.
void Detach(CTable& t, TableRow* row, CTableItem* item)
{
    // The item is only taken out, not deleted: it lives on in m_detached, so pointers to it remain
    // usable during the rest of the operation.
    std::erase(row->m_items, item);
    if (item->m_nKind != CTableItem::RealCell)
        item->GetCell()->RemoveSpannedRow(row);
    t.m_detached.push_back(item);
}

} // namespace

// Puts one reference for each of newCells in the place of the reference to cell, in the same
// order. UpdateRowCells uses it to stretch a group of split cells over a further row.
void TableRow::ReplaceWithRefs(CTableItemCell* cell, const std::vector<CTableItemCell*>& newCells)
{
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](CTableItem* i) { return i->GetCell() == cell; });
    if (it == m_items.end())
        return;
    CTableItem* old = *it;
    it = m_items.erase(it);
    // The real cell itself never stands in a row it spans.
    if (old != cell)
        delete old;
    for (CTableItemCell* target : newCells) {
        auto* ref = new CTableItemRef(this, target);
        // insert can move the vector's storage, so the iterator is taken from its result; the step
        // past the new reference keeps the order of newCells.
        it = m_items.insert(it, ref) + 1;
        ref->SetRow(this);
    }
    // If cell is itself among the targets, it has just been given a new reference here and must go
    // on spanning the row.
    if (std::find(newCells.begin(), newCells.end(), cell) == newCells.end())
        cell->RemoveSpannedRow(this);
}

// With keep, a cell already selected stays so; without it, a second call takes the cell out again.
// The sole selected cell is never taken out, so this method does not empty a selection.
void CTable::SelectCell(CTableItem* item, BOOL keep)
{
    CTableItemCell* cell = item->GetCell();
    auto it = std::find_if(m_selection.begin(), m_selection.end(), [&](CTableItem* s) { return s->GetCell() == cell; });
    if (it == m_selection.end())
        m_selection.push_back(item);
    else if (!keep && m_selection.size() >= 2)
        m_selection.erase(it);
}

// Tests whether the selected cells form one solid block: a single unbroken run in each row, at the
// same left edge and of the same width, in consecutive rows. With keep, a successful test leaves
// the block's rows, left edge and width in the members for MergeCells.
BOOL CTable::CheckRowStructure(BOOL keep)
{
    if (m_selection.size() < 2)
        return FALSE;
    auto selected = [&](CTableItem* item) {
        CTableItemCell* cell = item->GetCell();
        return std::any_of(m_selection.begin(), m_selection.end(), [&](CTableItem* s) { return s->GetCell() == cell; });
    };
    bool started = false, previous = false, firstOfBlock = true;
    // c and b are the left edge and width of the block as found in the last row with selected
    // cells; d and s are the same for the row being walked.
    int c = 0, b = 0;
    m_pBlockFirstRow = m_pBlockLastRow = nullptr;
    auto finish = [&](BOOL result) {
        m_nBlockLeft = c;
        m_nBlockWidth = b;
        if (!result || !keep) {
            m_pBlockFirstRow = m_pBlockLastRow = nullptr;
            if (!keep)
                m_nBlockLeft = m_nBlockWidth = 0;
        }
        return result;
    };
    for (TableRow* row : m_rows) {
        int d = 0, s = 0;
        bool any = false, runOpen = false, runClosed = false;
        for (CTableItem* item : row->m_items) {
            if (!selected(item)) {
                if (!any)
                    d += item->GetWidth();
                else if (runOpen) {
                    runOpen = false;
                    runClosed = true;
                }
                continue;
            }
            const bool firstInRow = !any;
            // A second run in one row, or a row whose run does not start where the block does.
            const bool adjacent = firstInRow || runOpen;
            // In the first row with selected cells anything goes. Later the row before must have
            // had selected cells, and the first selected item must start at c. With a block at
            // offset 100, a run starting at 150 fails.
            const bool aligned = !started || (previous && (!firstInRow || d == c));
            if (!adjacent || runClosed || !aligned)
                return finish(FALSE);
            any = runOpen = true;
            s += item->GetWidth();
            if (firstOfBlock) {
                m_pBlockFirstRow = row;
                firstOfBlock = false;
            }
            m_pBlockLastRow = row;
        }
        if (any) {
            // Widths can only be compared once the row is finished. Two cells of 50 above one of
            // 100 pass, since only the sums count.
            if (previous && b != s)
                return finish(FALSE);
            b = s;
            c = d;
            started = true;
        }
        // After a row without selected cells, a selected cell further down fails the test.
        previous = any;
    }
    return finish(TRUE);
}

// Cuts the row into count rows and returns the index of the last one. The cells stay in the
// original row and reach into the new rows through references, so no content is copied or divided.
// An unknown row or a count below 2 changes nothing.
int CTable::SplitRow(TableRow* row, int count)
{
    int index = IndexOfRow(row);
    if (index < 0 || count < 2)
        return index;
    const int h = row->m_nHeight;
    const int d = h / count;
    // The original row takes the rounding remainder: height 10 in three parts gives 4, 3 and 3.
    row->FitHeight(h - d * (count - 1));
    const std::vector<CTableItem*> items = row->m_items;
    for (int k = 1; k < count; ++k) {
        auto* added = new TableRow(this, d);
        added->m_bRepeatHeader = row->m_bRepeatHeader;
        added->m_nPageSplit = row->m_nPageSplit;
        m_rows.insert(m_rows.begin() + index + k, added);
        for (CTableItem* item : items) {
            auto* ref = new CTableItemRef(added, item->GetCell());
            added->m_items.push_back(ref);
            ref->SetRow(added);
        }
        added->FitHeight(d);
    }
    return index + count - 1;
}

// Turns the cell's reference in row into a real cell of its own at the same position and returns
// it. The reference is deleted, so the caller must not use pointers to it afterwards. Without such
// a reference the result is nullptr.
CTableItemCell* CTable::DetachCellAtRow(CTableItemCell* cell, TableRow* row)
{
    auto it = std::find_if(row->m_items.begin(), row->m_items.end(),
                           [&](CTableItem* i) { return i->m_nKind != CTableItem::RealCell && i->GetCell() == cell; });
    cell->RemoveSpannedRow(row);
    if (it == row->m_items.end())
        return nullptr;
    CTableItemCell* copy = cell->Clone(row, nullptr, FALSE);
    delete *it;
    *it = copy;
    return copy;
}

// Makes the reference in row stand for newCell instead. Both cells' lists of spanned rows are
// changed along with it, because reference and list have to agree.
void CTable::MoveSpanToCell(CTableItemCell* cell, TableRow* row, CTableItemCell* newCell)
{
    for (CTableItem* item : row->m_items)
        if (item->m_nKind != CTableItem::RealCell && item->GetCell() == cell) {
            item->SetCell(newCell);
            break;
        }
    cell->RemoveSpannedRow(row);
    newCell->AddSpannedRow(row);
}

// Ends at this row the spans that come from above. For a cell over rows 1 to 4 and a break at row
// 3, the old cell keeps rows 1 and 2, while a copy stands in row 3 and spans row 4.
void CTable::BreakSpansAtRow(TableRow* row)
{
    const int index = IndexOfRow(row);
    // Walked as a copy, since DetachCellAtRow replaces entries of the row's own list.
    const std::vector<CTableItem*> items = row->m_items;
    for (CTableItem* item : items) {
        if (item->m_nKind == CTableItem::RealCell)
            continue;
        CTableItemCell* cell = item->GetCell();
        // The reference is deleted in the next step, so it must leave the selection first.
        std::erase(m_selection, item);
        CTableItemCell* copy = DetachCellAtRow(cell, row);
        if (!copy)
            continue;
        // MoveSpanToCell removes rows from the cell's list, which must not happen to the list
        // being walked.
        const std::vector<TableRow*> spanned = cell->m_spannedRows;
        for (TableRow* below : spanned)
            if (IndexOfRow(below) > index)
                MoveSpanToCell(cell, below, copy);
        if (CTableCellContent* content = cell->GetContent())
            content->UpdateHeight();
        if (CTableCellContent* content = copy->GetContent())
            content->UpdateHeight();
    }
}

void CTable::SplitCellHorizontally(CTableItemCell* cell, int count, int w, TableRow* row,
                                   std::vector<CTableItemCell*>& out)
{
    count = std::max(count, 1);
    const int e = w / count;
    // The first cell takes what the division leaves over: a width of 100 in three parts gives 34,
    // 33 and 33, so the row's total width is unchanged.
    cell->SetWidth(w - e * (count - 1));
    out.push_back(cell);
    auto it = std::find(row->m_items.begin(), row->m_items.end(), cell);
    if (it == row->m_items.end())
        return;
    ++it;
    for (int k = 1; k < count; ++k) {
        CTableItemCell* copy = cell->Clone(row, nullptr, FALSE);
        copy->SetWidth(e);
        // Continuing from insert's result keeps the iterator valid and puts each copy to the right
        // of the one before.
        it = row->m_items.insert(it, copy) + 1;
        out.push_back(copy);
    }
}

// Splits the first selected cell into columns by rows. Where the cell covers too few rows,
// SplitRow makes more; then its rows are dealt out to the requested bands, each with real cells in
// its top row and references below. With selectNew the new cells become the selection, otherwise
// only the original cell stays selected.
void CTable::UpdateRowCells(int columns, int rows, BOOL selectNew)
{
    if (m_selection.empty())
        return;
    CTableItemCell* s = m_selection.front()->GetCell();
    m_selection.assign(1, s);
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    if (columns == 1 && rows == 1)
        return;
    // Rows: too few rows for the request are split in proportion to their heights.
    const int k = s->GetRowSpan();
    if (k < rows) {
        const std::vector<TableRow*> own = RowsOf(s);
        std::int64_t total = 0;
        for (TableRow* r : own)
            total += std::max<INT>(r->m_nHeight, 0);
        std::vector<int> splits;
        std::int64_t sum = 0, before = 0;
        for (size_t j = 0; j < own.size(); ++j) {
            // Each row gets the difference between two rounded running totals, so the parts add up
            // to rows exactly. Three rows asked of heights 30 and 10: the totals are 3 * 30 / 40 =
            // 2 and 3, so the first row is cut in two and the second stays whole.
            sum += std::max<INT>(own[j]->m_nHeight, 0);
            // Rows of no height share the request evenly.
            const std::int64_t t = total > 0 ? rows * sum / total : rows * std::int64_t(j + 1) / std::int64_t(own.size());
            splits.push_back(int(t - before));
            before = t;
        }
        for (size_t j = 0; j < own.size(); ++j)
            if (splits[j] > 1)
                SplitRow(own[j], splits[j]);
    }
    if (selectNew)
        m_selection.clear();
    // The rows are listed again because SplitRow has added some that the cell now spans.
    const std::vector<TableRow*> own = RowsOf(s);
    const int g = int(own.size());
    const int w = s->GetWidth();
    // t / rows is the number of covered rows still left when the next band begins, rounded down.
    // With three rows for two bands, t starts at 6 and the top row matches at 3. t falls to 3, so
    // the second row (2 left) does not match and the third (1 left) does: the bands are two rows
    // and one.
    std::int64_t t = std::int64_t(rows) * g;
    std::vector<CTableItemCell*> group;
    for (int i = 0; i < g; ++i) {
        TableRow* row = own[size_t(i)];
        const int r = g - i;
        if (t / rows == r) {
            t -= g;
            // The top row always begins a band and keeps the original cell; a later band begins
            // with a copy made from the reference there.
            CTableItemCell* head = row == s->m_pRow ? s : DetachCellAtRow(s, row);
            group.clear();
            if (head)
                SplitCellHorizontally(head, columns, w, row, group);
            if (selectNew)
                m_selection.insert(m_selection.end(), group.begin(), group.end());
        } else {
            // This row continues the band above, so it gets references to that band's cells, which
            // group still holds.
            row->ReplaceWithRefs(s, group);
        }
        row->FitHeight(row->m_nHeight);
    }
    // The sizes are updated only after the whole grid has its final widths and spans.
    for (TableRow* row : own)
        for (CTableItem* item : row->m_items)
            if (CTableCellContent* content = item->m_nKind == CTableItem::RealCell ? item->GetCell()->GetContent() : nullptr)
                content->UpdateSize();
    RemoveEmptyRows();
}

// Joins the block found by CheckRowStructure into one cell. The block's items are taken out row by
// row, the contents of its real cells are appended in table order to the first one, and that cell
// goes back with references in the rows below.
void CTable::MergeCells()
{
    if (!(m_pBlockFirstRow && m_pBlockLastRow) && !CheckRowStructure(TRUE))
        return;
    const int first = IndexOfRow(m_pBlockFirstRow), last = IndexOfRow(m_pBlockLastRow);
    if (first < 0 || last < first)
        return;
    const int left = m_nBlockLeft, right = m_nBlockLeft + m_nBlockWidth;
    // The selection's items are about to be deleted.
    m_selection.clear();
    std::vector<CTableItemCell*> collected;
    std::vector<size_t> at;
    for (int r = first; r <= last; ++r) {
        TableRow* row = m_rows[size_t(r)];
        int offset = 0;
        size_t i = 0;
        for (; i < row->m_items.size() && offset < left; ++i)
            offset += row->m_items[i]->GetWidth();
        // Remembers where the block began in this row, for putting the merged item back there.
        at.push_back(i);
        while (i < row->m_items.size() && offset < right) {
            CTableItem* item = row->m_items[i];
            offset += item->GetWidth();
            // Erasing shifts the following items down, so i stays and already names the next one.
            row->m_items.erase(row->m_items.begin() + long(i));
            if (item->m_nKind == CTableItem::RealCell) {
                collected.push_back(static_cast<CTableItemCell*>(item));
            } else {
                item->GetCell()->RemoveSpannedRow(row);
                delete item;
            }
        }
    }
    if (collected.empty())
        return;
    CTableItemCell* s = collected.front();
    // The spans it had belong to the old grid; the new ones come with the references inserted
    // below.
    s->ClearSpannedRows();
    for (size_t k = 1; k < collected.size(); ++k) {
        CTableItemCell* other = collected[k];
        if (s->GetContent() && other->GetContent())
            s->GetContent()->AppendContent(other->GetContent());
        delete other;
    }
    for (int r = first; r <= last; ++r) {
        TableRow* row = m_rows[size_t(r)];
        // at has one entry for each row of the block, hence the index relative to first. The
        // merged cell goes into the block's top row even if it was found lower down.
        auto pos = row->m_items.begin() + long(std::min(at[size_t(r - first)], row->m_items.size()));
        CTableItem* item = r == first ? static_cast<CTableItem*>(s) : new CTableItemRef(row, s);
        row->m_items.insert(pos, item);
        item->SetRow(row);
    }
    s->SetWidth(m_nBlockWidth);
    RemoveEmptyRows();
    FitRowHeights();
    if (CTableCellContent* content = s->GetContent())
        content->UpdateSize();
    // The selection was emptied before the items were deleted; the merged cell now takes the
    // caret. The stored block is reset as well, because it describes a grid that no longer exists.
    m_selection.assign(1, s);
    m_pBlockFirstRow = m_pBlockLastRow = nullptr;
    m_nBlockLeft = m_nBlockWidth = 0;
}

// Moves the caret's row and the rows below it into a new table, which the caller receives as the
// result. There is nothing to split off above the first row, so that case gives nullptr.
CTable* CTable::SplitTable()
{
    if (m_selection.empty())
        return nullptr;
    CTableItem* caret = m_selection.back();
    TableRow* row = caret->m_pRow;
    const int index = IndexOfRow(row);
    if (index <= 0)
        return nullptr;
    // A reference standing for the caret becomes a cell of its own when the spans break.
    const auto column = size_t(std::find(row->m_items.begin(), row->m_items.end(), caret) - row->m_items.begin());
    auto* table = new CTable;
    table->m_bWholeRows = m_bWholeRows;
    // Spans must be broken while all the rows are still in this table, since the row indexes are
    // looked up there. Afterwards no cell reaches across the cut.
    BreakSpansAtRow(row);
    for (size_t r = size_t(index); r < m_rows.size(); ++r) {
        m_rows[r]->m_pTable = table;
        table->m_rows.push_back(m_rows[r]);
    }
    // Only the pointers are dropped; the rows themselves now belong to the new table.
    m_rows.resize(size_t(index));
    m_selection.clear();
    // BreakSpansAtRow replaces items in place, so the saved position still names the caret's item
    // even though the old pointer may be gone.
    if (column < row->m_items.size())
        table->SelectCell(row->m_items[column], FALSE);
    return table;
}

// Adds rows above or below the caret's cell, modelled on the row next to the gap. Below a spanning
// cell that means its last row, so the new rows do not cut through it.
void CTable::InsertRows(int count, BOOL below, int height)
{
    if (m_selection.empty())
        return;
    CTableItemCell* c = m_selection.back()->GetCell();
    const int p = IndexOfRow(below ? c->GetLastRow() : c->m_pRow);
    if (p < 0)
        return;
    TableRow* pattern = m_rows[size_t(p)];
    int at = below ? p + 1 : p;
    for (int n = 0; n < count; ++n) {
        auto* row = new TableRow(this, height);
        std::vector<CTableItemRef*> refs;
        for (CTableItem* item : pattern->m_items) {
            CTableItemCell* h = item->GetCell();
            // A cell lying on both sides of the gap is stretched through the new row by a
            // reference; others are cloned. Inserting at 2 with one cell over rows 1 to 3 gives a
            // reference for it, while a cell that starts in row 2 is cloned.
            if (at > 0 && at < GetRowCount() && Covers(*this, h, at - 1) && Covers(*this, h, at)) {
                auto* ref = new CTableItemRef(row, h);
                row->m_items.push_back(ref);
                refs.push_back(ref);
            } else {
                row->m_items.push_back(h->Clone(row, nullptr, FALSE));
            }
        }
        // As in SplitRow, the references are linked only once the row has its index in the table.
        m_rows.insert(m_rows.begin() + at, row);
        for (CTableItemRef* ref : refs) {
            ref->SetRow(row);
            if (CTableCellContent* content = ref->GetCell()->GetContent())
                content->UpdateHeight();
        }
        // The next row goes below the one just added, whose references let the covering test hold
        // again for the same spans.
        ++at;
    }
}

// Adds columns at the left or right edge of the caret item and narrows the existing cells to make
// room. It works only if no item in any row straddles that edge; all rows are checked before the
// first change, so a refusal leaves the table as it was.
void CTable::InsertColumns(int count, BOOL right)
{
    if (m_selection.empty() || count < 1)
        return;
    CTableItem* caret = m_selection.back();
    const int x = LeftOf(caret) + (right ? caret->GetWidth() : 0);
    int widest = 0;
    size_t most = 0;
    for (TableRow* row : m_rows) {
        widest = std::max(widest, row->GetWidth());
        most = std::max(most, row->m_items.size());
    }
    if (widest <= 0)
        return;
    std::vector<size_t> boundary;
    for (TableRow* row : m_rows) {
        int offset = 0;
        size_t i = 0;
        for (; i < row->m_items.size() && offset < x; ++i)
            offset += row->m_items[i]->GetWidth();
        // The edge falls inside an item of this row. A row that ends before x passes instead, and
        // its new cells are added at its end.
        if (offset > x)
            return;
        boundary.push_back(i);
    }
    const int w = widest / (count + int(most));
    // Collected before the new cells exist, so that only the old ones are narrowed later.
    std::vector<CTableItemCell*> existing;
    for (TableRow* row : m_rows)
        for (CTableItem* item : row->m_items)
            if (item->m_nKind == CTableItem::RealCell)
                existing.push_back(static_cast<CTableItemCell*>(item));
    CTableItemCell* pattern = caret->GetCell();
    for (size_t r = 0; r < m_rows.size(); ++r) {
        TableRow* row = m_rows[r];
        auto it = row->m_items.begin() + long(boundary[r]);
        for (int k = 0; k < count; ++k) {
            CTableItemCell* copy = pattern->Clone(row, nullptr, FALSE);
            copy->SetWidth(w);
            it = row->m_items.insert(it, copy) + 1;
        }
    }
    // With a widest row of 600 in three items and one new column, w is 600 / 4 = 150 and keep is
    // 450, so a cell of 200 shrinks to 200 * 450 / 600 = 150. The products are formed in 64 bits
    // because they can exceed an int.
    const std::int64_t keep = std::int64_t(widest) - std::int64_t(count) * w;
    for (CTableItemCell* cell : existing)
        cell->SetWidth(int(std::int64_t(cell->GetWidth()) * keep / widest));
    FitRowHeights();
}

// Columns can go only if the selection merges into one extent and each row has item edges at both
// its ends. A row with an item across either edge, or one too short to reach it, makes the answer
// FALSE.
BOOL CTable::CanDeleteColumns() const
{
    if (m_selection.empty())
        return FALSE;
    const auto extents = MergedExtents(m_selection);
    if (extents.size() != 1)
        return FALSE;
    const auto [l, r] = extents.front();
    for (const TableRow* row : m_rows) {
        bool begins = false, ends = false;
        int offset = 0;
        for (CTableItem* item : row->m_items) {
            begins = begins || offset == l;
            offset += item->GetWidth();
            ends = ends || offset == r;
        }
        if (!begins || !ends)
            return FALSE;
    }
    return TRUE;
}

namespace {

// Puts the caret into row near x: its last item when x lies beyond the rest of the row, else
// the first item that starts at or after x.
void PlaceCaret(CTable& t, TableRow* row, int x)
{
    if (row->m_items.empty())
        return;
    CTableItem* last = row->m_items.back();
    // With three items of 100, an x of 250 lies beyond the start of the last item and picks it. An
    // x of 120 does not, and the loop finds the item starting at 200.
    if (row->GetWidth() - last->GetWidth() < x) {
        t.m_selection.push_back(last);
        return;
    }
    int left = 0;
    for (CTableItem* item : row->m_items) {
        if (left >= x) {
            t.m_selection.push_back(item);
            return;
        }
        left += item->GetWidth();
    }
    t.m_selection.push_back(last);
}

} // namespace

// Removes from each row the items lying wholly within the selected extent, drops rows that become
// empty and places the caret near its old position. Removed items go to m_detached and are not
// deleted.
void CTable::DeleteColumns()
{
    if (m_selection.empty())
        return;
    CTableItemCell* c = m_selection.back()->GetCell();
    // Row, index and offset are saved now, because the caret's cell may be taken out of its row
    // below.
    TableRow* caretRowPtr = c->m_pRow;
    const int caretRow = IndexOfRow(c->m_pRow);
    const int x = LeftOf(c);
    const auto extents = MergedExtents(m_selection);
    const auto [l, r] = extents.back();
    for (auto rit = m_rows.rbegin(); rit != m_rows.rend(); ++rit) {
        TableRow* row = *rit;
        // The items are gathered first, since Detach changes the list being walked.
        std::vector<CTableItem*> gone;
        int left = 0;
        for (CTableItem* item : row->m_items) {
            const int w = item->GetWidth();
            if (left >= l && left + w <= r)
                gone.push_back(item);
            left += w;
        }
        for (CTableItem* item : gone)
            Detach(*this, row, item);
    }
    m_selection.clear();
    // A cell that went while references to it stayed in other rows leaves them standing for
    // nothing: the first such reference takes a copy of the cell.
    for (TableRow* row : m_rows)
        for (CTableItem*& item : row->m_items)
            if (item->m_nKind != CTableItem::RealCell &&
                std::find(m_detached.begin(), m_detached.end(), item->GetCell()) != m_detached.end()) {
                CTableItemCell* gone = item->GetCell();
                CTableItemCell* copy = gone->Clone(row, nullptr, FALSE);
                // Rows further down that referred to the removed cell are passed on to the copy,
                // so the rest of the span holds together. The list is copied because
                // MoveSpanToCell shortens the original.
                for (TableRow* spanned : std::vector<TableRow*>(gone->m_spannedRows))
                    if (IndexOfRow(spanned) > IndexOfRow(row))
                        MoveSpanToCell(gone, spanned, copy);
                gone->RemoveSpannedRow(row);
                m_detached.push_back(item);
                item = copy;
            }
    bool caretRowGone = false;
    for (size_t i = 0; i < m_rows.size();) {
        if (m_rows[i]->m_items.empty()) {
            // The comparison must come before the delete: the flag later decides whether
            // caretRowPtr may still be used.
            caretRowGone = caretRowGone || m_rows[i] == caretRowPtr;
            delete m_rows[i];
            m_rows.erase(m_rows.begin() + long(i));
        } else {
            ++i;
        }
    }
    if (m_rows.empty()) {
        // With no rows left, a removed item is selected, so the selection is not empty although
        // the table is.
        if (!m_detached.empty())
            m_selection.push_back(m_detached.front());
        return;
    }
    FitRowHeights();
    // When the caret's row went, the row now at its index (or the last) takes the caret.
    TableRow* row = caretRowGone ? m_rows[size_t(std::clamp(caretRow, 0, GetRowCount() - 1))] : caretRowPtr;
    PlaceCaret(*this, row, x);
}

// Removes the rows in which a selected cell stands or reaches. Cells that are not selected but
// start in such a row and go on below it are kept by moving them down.
void CTable::DeleteRows()
{
    if (m_selection.empty())
        return;
    CTableItemCell* c = m_selection.back()->GetCell();
    const int caretRow = IndexOfRow(c->m_pRow);
    const int x = LeftOf(c);
    // The real cells are noted separately because m_selection is thinned out during the loop.
    std::vector<CTableItemCell*> chosen;
    for (CTableItem* item : m_selection)
        chosen.push_back(item->GetCell());
    auto isChosen = [&](CTableItem* item) { return std::find(chosen.begin(), chosen.end(), item->GetCell()) != chosen.end(); };
    // From the bottom up, erasing a row leaves the indexes still to be visited unchanged. A
    // selected cell's lower rows are also gone before its own row is reached, so by then it has no
    // spans left and is detached.
    for (int r = GetRowCount() - 1; r >= 0; --r) {
        TableRow* row = m_rows[size_t(r)];
        if (std::none_of(row->m_items.begin(), row->m_items.end(), isChosen))
            continue;
        std::erase_if(m_selection, [&](CTableItem* s) { return s->GetCell()->m_pRow == row; });
        for (CTableItem* item : row->m_items) {
            if (item->m_nKind != CTableItem::RealCell) {
                item->GetCell()->RemoveSpannedRow(row);
                m_detached.push_back(item);
                continue;
            }
            auto* cell = static_cast<CTableItemCell*>(item);
            if (cell->m_spannedRows.empty()) {
                m_detached.push_back(cell);
                continue;
            }
            // The cell moves down into the place of its reference in the next row.
            TableRow* next = cell->m_spannedRows.front();
            for (CTableItem*& other : next->m_items)
                if (other->m_nKind != CTableItem::RealCell && other->GetCell() == cell) {
                    m_detached.push_back(other);
                    other = cell;
                    break;
                }
            // The next row is now the cell's own, so it must no longer be listed among the spanned
            // ones.
            cell->RemoveSpannedRow(next);
            cell->SetRow(next);
        }
        // The items have all been detached or moved down, so the row must let go of them before it
        // is deleted.
        row->m_items.clear();
        m_rows.erase(m_rows.begin() + r);
        delete row;
    }
    m_selection.clear();
    if (m_rows.empty()) {
        if (!m_detached.empty())
            m_selection.push_back(m_detached.front());
        return;
    }
    for (TableRow* row : m_rows)
        for (CTableItem* item : row->m_items)
            if (CTableCellContent* content = item->m_nKind == CTableItem::RealCell ? item->GetCell()->GetContent() : nullptr)
                content->UpdateHeight();
    // The row that moved up to the old index takes the caret, or the last row if the end was
    // deleted: with the caret in row 4 of five rows and only that row removed, it goes to row 3.
    PlaceCaret(*this, m_rows[size_t(std::clamp(caretRow, 0, GetRowCount() - 1))], x);
}

// Uses the same item and the same index test as SplitTable: the caret must stand below the first
// row. It also asks for the cell to have content.
BOOL TableTracker::CanSplitTable() const
{
    if (!m_pCurTable || m_pCurTable->m_selection.empty())
        return FALSE;
    CTableItem* caret = m_pCurTable->m_selection.back();
    return caret->GetCell()->GetContent() && m_pCurTable->IndexOfRow(caret->m_pRow) > 0;
}
