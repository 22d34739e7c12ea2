/*
 * Keeps a table as rows that own their items, an item being either a real cell or a reference to a
 * cell that reaches down from a row above. GetCell leads from both to the cell, while work due
 * once per cell looks at real cells only. Heights come from FitHeight, which weighs a request
 * against what the contents need. Changes to the rows have to keep cells, references and spanned
 * rows in step, which CheckGrid tests. The selection holds plain pointers, so an item must leave
 * it before its row is deleted.
 */
#include "apps/qvwrite/tables/Table.h"

#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/ChartSource.h"

#include <algorithm>
#include <climits>

// The row does not enter itself in the table; the caller inserts it. A negative height skips the
// fitting, which CopyRows uses because it sets the height fields itself.
TableRow::TableRow(CTable* table, int height) : m_pTable(table)
{
    if (height >= 0)
        FitHeight(height);
    m_nRule = Auto;
    m_nMinHeight = m_nHeight;
}

TableRow::~TableRow()
{
    for (CTableItem* item : m_items)
        delete item;
}

void TableRow::AddItem(CTableItem* item)
{
    if (std::find(m_items.begin(), m_items.end(), item) == m_items.end())
        m_items.push_back(item);
    item->SetRow(this);
}

// Moves the height towards request, but not below what the cells ending in this row need. From 40,
// with a request of 20 and a cell that needs 30 of its 40, b goes from 20 to 10 and the height
// becomes 30; a cell that needs 50 makes b -10 and the row grows to 50.
void TableRow::FitHeight(int request)
{
    // An exact row takes the request whatever its contents need.
    if (m_nRule == Exact) {
        m_nHeight = request;
        return;
    }
    int b = m_nHeight - request;
    for (CTableItem* item : m_items) {
        CTableItemCell* cell = item->GetCell();
        // A cell that spans on into later rows is weighed in its last row, where its reference
        // leads to it.
        if (cell->GetLastRow() != this)
            continue;
        CTableCellContent* content = cell->GetContent();
        const int slack = cell->GetHeight() - (content ? content->GetNeededHeight() : 10);
        b = std::min(b, slack);
    }
    m_nHeight = m_nRule == AtLeast ? std::max(m_nHeight - b, m_nMinHeight) : m_nHeight - b;
}

int TableRow::GetWidth() const
{
    int w = 0;
    for (CTableItem* item : m_items)
        w += item->GetWidth();
    return w;
}

CTable::CTable() = default;

CTable::~CTable()
{
    // The chart stays; only its binding to the table goes.
    delete m_pChartSource;
    for (TableRow* row : m_rows)
        delete row;
    // Detached items must be in no row, or they would be deleted twice.
    for (CTableItem* item : m_detached)
        delete item;
}

void CTable::Release()
{
    if (--m_nRefs <= 0)
        delete this;
}

CTable* CTable::Clone(CTextBody* anchor)
{
    auto* copy = new CTable;
    copy->m_bWholeRows = m_bWholeRows;
    copy->m_bRightToLeft = m_bRightToLeft;
    CopyRows(this, 0, GetRowCount(), copy, nullptr, anchor);
    return copy;
}

// Looks at real cells only, so a cell that spans rows is reached once and not again through its
// references. The cast passes over missing contents and those of another class.
void CTable::AttachDrawingObjects(const qvo::ctx::c_ctx& context)
{
    for (TableRow* row : m_rows)
        for (CTableItem* item : row->m_items)
            if (item->m_nKind == CTableItem::RealCell)
                if (auto* content = dynamic_cast<CWTableCellContent*>(static_cast<CTableItemCell*>(item)->GetContent()))
                    content->AttachDrawingObjects(context);
}

void CTable::AttachAnchors(const qvo::ctx::c_ctx& context)
{
    for (TableRow* row : m_rows)
        for (CTableItem* item : row->m_items)
            if (item->m_nKind == CTableItem::RealCell)
                if (auto* content = dynamic_cast<CWTableCellContent*>(static_cast<CTableItemCell*>(item)->GetContent()))
                    content->AttachAnchors(context);
}

void CTable::CopyRows(CTable* source, int first, int end, CTable* target, TableRow* before, CTextBody* anchor)
{
    // The two lists run in parallel: to[i] is the copy of from[i], which lets a reference in a
    // lower row find the copy of its cell.
    std::vector<CTableItemCell*> from, to;
    first = std::max(first, 0);
    end = std::min(end, source->GetRowCount());
    for (int r = first; r < end; ++r) {
        const TableRow* src = source->m_rows[size_t(r)];
        auto* row = new TableRow(target, -1);
        row->m_nHeight = src->m_nHeight;
        row->m_nRule = src->m_nRule;
        row->m_nMinHeight = src->m_nMinHeight;
        row->m_bRepeatHeader = src->m_bRepeatHeader;
        row->m_nFileTwips = src->m_nFileTwips;
        row->m_nFileTwipsOf = src->m_nFileTwipsOf;
        row->m_nPageSplit = src->m_nPageSplit;
        // The place is searched again for each row, since an insertion invalidates iterators;
        // going in before the same row each time keeps the source's order. Without before, or if
        // target lacks it, rows go to the end.
        auto at = before ? std::find(target->m_rows.begin(), target->m_rows.end(), before) : target->m_rows.end();
        target->m_rows.insert(at, row);
        for (CTableItem* item : src->m_items) {
            if (item->m_nKind == CTableItem::RealCell) {
                auto* cell = static_cast<CTableItemCell*>(item);
                CTableItemCell* copy = cell->Clone(row, anchor, TRUE);
                from.push_back(cell);
                to.push_back(copy);
                row->AddItem(copy);
                continue;
            }
            auto it = std::find(from.begin(), from.end(), item->GetCell());
            // A reference to a cell above the copied range has nothing to stand for.
            if (it != from.end())
                row->AddItem(new CTableItemRef(row, to[size_t(it - from.begin())]));
        }
    }
}

void CTable::AppendTable(CTable* target, CTable* source)
{
    for (TableRow* row : source->m_rows) {
        row->m_pTable = target;
        target->m_rows.push_back(row);
    }
    // The rows now belong to target; left in this list, they would be deleted with source as well.
    source->m_rows.clear();
}

TableRow* CTable::InsertRowLike(TableRow* pattern, int index)
{
    auto* row = new TableRow(this, pattern->m_nHeight);
    index = std::clamp(index, 0, GetRowCount());
    m_rows.insert(m_rows.begin() + index, row);
    // A reference stands for a column of its cell: the new row gets a cell there too, so that
    // it is as wide as the row it copies.
    for (CTableItem* item : pattern->m_items)
        row->AddItem(item->GetCell()->Clone(row, nullptr, FALSE));
    row->m_nRule = TableRow::Auto;
    row->m_nPageSplit = pattern->m_nPageSplit;
    // Asking for 0 shrinks the new row to its neediest cell; a cell without content counts as
    // needing 10.
    row->FitHeight(0);
    return row;
}

void CTable::RemoveEmptyRows()
{
    for (size_t i = 0; i < m_rows.size();) {
        TableRow* row = m_rows[i];
        const bool empty = std::none_of(row->m_items.begin(), row->m_items.end(),
                                        [](CTableItem* it) { return it->m_nKind == CTableItem::RealCell; });
        if (!empty) {
            ++i;
            continue;
        }
        // The items die with the row, so the cells they stand for and the selection must let go of
        // them first.
        for (CTableItem* item : row->m_items) {
            item->GetCell()->RemoveSpannedRow(row);
            std::erase(m_selection, item);
        }
        // The row above is asked to take over the height, so that the rows below keep their place:
        // 20 above and 15 removed ask for 35. With no row above, the height is lost.
        if (i > 0)
            m_rows[i - 1]->FitHeight(m_rows[i - 1]->m_nHeight + row->m_nHeight);
        m_rows.erase(m_rows.begin() + long(i));
        delete row;
    }
}

void CTable::CreateContents(CTextBody* anchor)
{
    for (TableRow* row : m_rows)
        for (CTableItem* item : row->m_items)
            if (item->m_nKind == CTableItem::RealCell && !static_cast<CTableItemCell*>(item)->GetContent()) {
                auto* cell = static_cast<CTableItemCell*>(item);
                const SIZE size = cell->GetSize();
                cell->SetContent(new CWTableCellContent(anchor, cell, size.cx, size.cy));
            }
}

void CTable::FitRowHeights()
{
    // Auto rows are asked for 1 and so shrink to their contents. Other rows are asked for the
    // height they have: an exact row stays as it is, an at-least row can only grow.
    for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it) {
        TableRow* row = *it;
        if (row->m_nRule == TableRow::Auto)
            row->FitHeight(1);
        else if (row->m_nHeight >= 0)
            row->FitHeight(row->m_nHeight);
    }
}

int CTable::IndexOfRow(const TableRow* row) const
{
    auto it = std::find(m_rows.begin(), m_rows.end(), row);
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

// A last that is negative or past the end means the last row. Rows 100 and 120 wide, 20 and 30
// high, give 121 by 51; an empty range gives 1 by 1.
SIZE CTable::GetWidestRow(int first, int last) const
{
    int width = 0, height = 0;
    const int end = (last < 0 || last >= GetRowCount()) ? GetRowCount() - 1 : last;
    for (int r = std::max(first, 0); r <= end; ++r) {
        width = std::max(width, m_rows[size_t(r)]->GetWidth());
        height += m_rows[size_t(r)]->m_nHeight;
    }
    return SIZE{width + 1, height + 1};
}

int CTable::GetMaxRowHeight() const
{
    int h = 0;
    for (const TableRow* row : m_rows)
        h = std::max(h, int(row->m_nHeight));
    return h;
}

RECT CTable::GetCellRect(CTableItem* cell) const
{
    RECT rc{0, 0, 0, 0};
    TableRow* own = cell->m_pRow;
    for (const TableRow* row : m_rows) {
        if (row == own)
            break;
        rc.top += row->m_nHeight;
    }
    if (own)
        for (CTableItem* item : own->m_items) {
            if (item == cell)
                break;
            rc.left += item->GetWidth();
        }
    rc.right = rc.left + cell->GetWidth();
    rc.bottom = rc.top + cell->GetHeight();
    return rc;
}

POINT CTable::FindItem(const CTableItem* item) const
{
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const auto& items = m_rows[r]->m_items;
        auto it = std::find(items.begin(), items.end(), item);
        if (it != items.end())
            return POINT{INT(it - items.begin()), INT(r)};
    }
    return POINT{-1, -1};
}

// Measures by the first row alone. An edge belongs to the column on its left: with widths of 50, x
// = 50 gives 0 and x = 51 gives 1. Past the right end the result is the item count, one beyond the
// last index.
int CTable::GetColumnAt(int x) const
{
    if (m_rows.empty())
        return 0;
    const auto& items = m_rows.front()->m_items;
    size_t i = 0;
    for (; i < items.size(); ++i) {
        const int w = items[i]->GetWidth();
        if (w >= x)
            break;
        x -= w;
    }
    return int(i);
}

int CTable::GetRowAt(int first, int last, int y) const
{
    const SIZE extent = GetWidestRow(first, last);
    // Brings a y below the rows back into the last of them: for rows of 20 and 30, y = 60 exceeds
    // 51 and becomes 49, which falls in the second row.
    if (y > extent.cy)
        y = extent.cy - 2;
    int i = std::max(first, 0);
    while (i < GetRowCount() && y >= m_rows[size_t(i)]->m_nHeight) {
        y -= m_rows[size_t(i)]->m_nHeight;
        ++i;
    }
    // The result counts from first, not from the table's top, and is 0 for an empty table.
    return std::max(0, std::min(i, GetRowCount() - 1) - std::max(first, 0));
}

void CTable::GetCellsInRows(std::vector<CTableCellContent*>& out, int first, int last) const
{
    const int end = (last < 0 || last >= GetRowCount()) ? GetRowCount() - 1 : last;
    for (int r = std::max(first, 0); r <= end; ++r)
        for (CTableItem* item : m_rows[size_t(r)]->m_items)
            if (item->m_nKind == CTableItem::RealCell)
                out.push_back(static_cast<CTableItemCell*>(item)->GetContent());
}

void CTable::GetSelectedCellBodies(std::vector<CTableCellContent*>& out) const
{
    for (CTableItem* item : m_selection)
        out.push_back(item->GetCell()->GetContent());
}

CTableCellContent* CTable::GetCurrentCellContent() const
{
    return m_selection.empty() ? nullptr : m_selection.back()->GetCell()->GetContent();
}

void CTable::GetSelectedCellSize(int& minHeight, int& width, int& rule) const
{
    // No selection leaves all three at 0; -1 marks a value that differs between the cells, as for
    // heights 20 and 30.
    minHeight = width = rule = 0;
    bool first = true;
    for (CTableItem* item : m_selection) {
        CTableItemCell* cell = item->GetCell();
        const int h = cell->GetMinHeight(), w = cell->GetWidth(), r = cell->GetHeightRule();
        if (first) {
            minHeight = h;
            width = w;
            rule = r;
            first = false;
            continue;
        }
        if (h != minHeight)
            minHeight = -1;
        if (w != width)
            width = -1;
        if (r != rule)
            rule = -1;
    }
}

// The -1 that GetSelectedCellSize gives for mixed values leaves that property as it is, so its
// results can be passed straight back.
void CTable::SetSelectedCellSize(int height, int width, int rule)
{
    for (CTableItem* item : m_selection) {
        CTableItemCell* cell = item->GetCell();
        if (rule != -1)
            cell->SetHeightRule(rule);
        if (height > 0)
            cell->SetHeight(height, TRUE);
        if (width > 0)
            cell->SetWidth(width);
    }
}

bool CTable::CheckGrid(std::vector<const char*>* faults) const
{
    bool ok = true;
    auto fail = [&](const char* what) {
        ok = false;
        if (faults)
            faults->push_back(what);
    };
    std::vector<CTableItemCell*> cells;
    for (const TableRow* row : m_rows) {
        if (row->m_pTable != this)
            fail("row of another table");
        for (CTableItem* item : row->m_items) {
            if (item->m_pRow != row)
                fail("item with another row");
            if (item->m_nKind == CTableItem::RealCell) {
                auto* cell = static_cast<CTableItemCell*>(item);
                if (std::find(cells.begin(), cells.end(), cell) != cells.end())
                    fail("cell in two places");
                cells.push_back(cell);
                if (cell->m_nWidth < 10)
                    fail("cell narrower than 10");
            }
        }
    }
    for (CTableItemCell* cell : cells) {
        // The spanned rows must lie below the cell's own row, listed from top to bottom, such as 2
        // and 3 for a cell in row 1. A row outside the table has index -1 and fails here too.
        int previous = IndexOfRow(cell->m_pRow);
        for (TableRow* spanned : cell->m_spannedRows) {
            const int index = IndexOfRow(spanned);
            if (index <= previous)
                fail("spanned rows out of order");
            previous = index;
            const auto n = std::count_if(spanned->m_items.begin(), spanned->m_items.end(),
                                         [&](CTableItem* it) { return it->m_nKind != CTableItem::RealCell && it->GetCell() == cell; });
            if (n != 1)
                fail("spanned row without exactly one reference");
        }
    }
    // The same link checked the other way round: from each reference to its cell and that cell's
    // list of rows.
    for (const TableRow* row : m_rows)
        for (CTableItem* item : row->m_items)
            if (item->m_nKind != CTableItem::RealCell) {
                CTableItemCell* cell = item->GetCell();
                if (std::find(cells.begin(), cells.end(), cell) == cells.end())
                    fail("reference to a cell outside the table");
                else if (std::find(cell->m_spannedRows.begin(), cell->m_spannedRows.end(), row) == cell->m_spannedRows.end())
                    fail("reference in a row its cell does not span");
            }
    for (CTableItem* item : m_selection)
        if (FindItem(item).x < 0)
            fail("selection holds an item outside the rows");
    return ok;
}

void TableTracker::DistributeRows()
{
    CTable* t = m_pCurTable;
    if (!t || t->GetRowCount() < 2)
        return;
    const int h = t->GetMaxRowHeight();
    for (TableRow* row : t->m_rows)
        for (CTableItem* item : row->m_items) {
            CTableItemCell* cell = item->GetCell();
            // With the at-least rule a row can still grow when its contents need more.
            cell->SetHeightRule(TableRow::AtLeast);
            cell->SetHeight(h, TRUE);
        }
}

void TableTracker::DistributeColumns()
{
    CTable* t = m_pCurTable;
    if (!t)
        return;
    for (TableRow* row : t->m_rows) {
        if (row->m_items.size() < 2)
            continue;
        // Each row shares out its own width; the division drops the remainder, so 100 over three
        // items gives 33 each.
        const int w = row->GetWidth() / int(row->m_items.size());
        for (CTableItem* item : row->m_items)
            item->GetCell()->SetWidth(w);
    }
}
