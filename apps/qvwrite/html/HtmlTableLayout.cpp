/*
 * Turns cells, spans and width texts gathered row by row into column widths, cell widths and
 * row-span placeholders. AddCell files a cell under the current row number and EndRow moves that
 * number on, so a row's cells must be added before its EndRow; the first EndRow fixes the column
 * count. ComputeWidths builds a temporary grid through PlaceCells and shares out the width.
 * PlaceRowSpans works on the table's own rows and measures positions by item widths, so its result
 * depends on the widths set by then.
 */
#include "apps/qvwrite/html/HtmlTableLayout.h"

#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"

#include "support/qvhtmlparse/QVHTMLHelper.h"

#include <algorithm>
#include <cerrno>

namespace {

constexpr INT FreeSlot = -2;
// Differs from a cell number so that a cell spanning rows has its column widths added up once, in
// its own row.
constexpr INT SpannedSlot = -1;

} // namespace

HtmlTableLayout::HtmlTableLayout(CTable* table, INT available, const std::u16string& widthText,
                                 const CQVHTMLHelper* helper)
    : m_table(table), m_tableWidth(-1), m_available(available), m_helper(helper)
{
    // A percentage here refers to the surrounding width; afterwards the table's own width becomes
    // the base. With 1000 available, "50%" gives 500, and a column of "50%" then gives 250.
    m_tableWidth = ParseWidth(widthText);
    if (m_tableWidth > 0)
        m_available = m_tableWidth;
}

INT HtmlTableLayout::ParseWidth(const std::u16string& text) const
{
    if (text.empty())
        return -1;
    // Library calls do not reset errno on success, so an old ERANGE would be mistaken for one from
    // get_number.
    errno = 0;
    const int n = m_helper->get_number(CString(text.c_str()), m_available);
    return errno == ERANGE ? m_available : n;
}

void HtmlTableLayout::AddCell(CTableItemCell* cell, INT columnSpan, INT rowSpan, std::u16string widthText)
{
    m_cells.push_back({cell, m_rows, std::clamp(columnSpan, INT(1), MaxColumnSpan), std::clamp(rowSpan, INT(1), MaxRowSpan),
                       std::move(widthText)});
}

void HtmlTableLayout::AddColumns(INT span, const std::u16string& widthText)
{
    for (INT i = 0; i < span && m_columnTexts.size() < size_t(MaxColumnSpan); ++i)
        m_columnTexts.push_back(widthText);
}

void HtmlTableLayout::EndRow()
{
    ++m_rows;
    if (m_rows != 1)
        return;
    // At this point m_cells holds the first row alone. Spans of 2 and 1 make three columns; an
    // empty first row makes none, and ComputeWidths then sets no cell width.
    INT sum = 0;
    for (const CellEntry& c : m_cells)
        sum = std::min(sum + c.columnSpan, MaxColumnSpan);
    m_columns = sum;
}

void HtmlTableLayout::PlaceRowSpans()
{
    const auto& rows = m_table->m_rows;
    for (const CellEntry& c : m_cells) {
        if (c.rowSpan <= 1 || c.row < 0 || size_t(c.row) >= rows.size())
            continue;
        TableRow* own = rows[size_t(c.row)];
        // x is the cell's left edge. Placeholders inserted for earlier cells count here and in the
        // sums below, so the cells are taken in document order.
        INT x = 0;
        for (CTableItem* item : own->m_items) {
            if (item == c.cell)
                break;
            x += item->GetWidth();
        }
        // Spans past the last row stop there.
        const size_t last = std::min(rows.size(), size_t(c.row) + size_t(c.rowSpan));
        for (size_t r = size_t(c.row) + 1; r < last; ++r) {
            TableRow* row = rows[r];
            INT sum = 0;
            auto at = row->m_items.begin();
            while (at != row->m_items.end() && sum < x) {
                sum += (*at)->GetWidth();
                ++at;
            }
            // No item starts where the cell does: the row gets no placeholder, unless the cell
            // stands at the row's end (the last column), where one is appended.
            if (sum != x)
                continue;
            auto* ref = new CTableItemRef(row, c.cell);
            row->m_items.insert(at, ref);
            ref->SetRow(row);
        }
    }
}

INT HtmlTableLayout::NextFreeSlot(const std::vector<INT>& grid, INT row, INT column) const
{
    for (INT c = std::max(column, INT(0)); c < m_columns; ++c)
        if (grid[size_t(row) * size_t(m_columns) + size_t(c)] == FreeSlot)
            return c;
    return -1;
}

void HtmlTableLayout::PlaceCells(std::vector<INT>& grid) const
{
    INT previousRow = -1, column = 0;
    for (size_t n = 0; n < m_cells.size(); ++n) {
        const CellEntry& c = m_cells[n];
        // These cells belong to a row that EndRow has not closed, which the grid has no line for.
        if (c.row >= m_rows)
            continue;
        if (c.row != previousRow) {
            previousRow = c.row;
            column = 0;
        }
        // Slots taken from above are stepped over: under a two-row cell in column 0, the next
        // row's first cell lands in column 1. A cell that finds no slot stays unplaced and keeps
        // its width.
        for (INT k = 0; k < c.columnSpan; ++k) {
            const INT slot = NextFreeSlot(grid, c.row, column);
            if (slot < 0)
                break;
            column = slot + 1;
            grid[size_t(c.row) * size_t(m_columns) + size_t(slot)] = INT(n);
            // The rows below it, as far as the grid reaches.
            for (INT r = c.row + 1; r < m_rows && r < c.row + c.rowSpan; ++r)
                grid[size_t(r) * size_t(m_columns) + size_t(slot)] = SpannedSlot;
        }
    }
}

void HtmlTableLayout::ComputeWidths()
{
    if (m_tableWidth > 0)
        m_available = m_tableWidth;
    m_columnWidths.assign(size_t(std::max(m_columns, INT(0))), -1);
    // At 1000 columns the limit allows 4194 rows. Beyond it the column widths stay -1 and the
    // cells keep their widths.
    if (m_columns <= 0 || m_rows <= 0 || size_t(m_rows) * size_t(m_columns) > MaxGridSlots)
        return;
    std::vector<INT> grid(size_t(m_rows) * size_t(m_columns), FreeSlot);
    PlaceCells(grid);
    auto slot = [&](INT r, INT c) { return grid[size_t(r) * size_t(m_columns) + size_t(c)]; };
    // A COL's length is its column's width; "N*" weighs a share of what the lengths leave.
    std::vector<INT> weights(m_columnWidths.size(), 0);
    for (size_t c = 0; c < m_columnTexts.size() && c < m_columnWidths.size(); ++c) {
        const std::u16string& t = m_columnTexts[c];
        if (t.empty())
            continue;
        if (t.back() == u'*') {
            // "3*" weighs 3. A bare "*" weighs 0 and is treated as a column without a width.
            // Reading stops after six digits at most, which keeps the number within range.
            INT n = 0;
            for (size_t i = 0; i + 1 < t.size() && t[i] >= u'0' && t[i] <= u'9' && n < 100000; ++i)
                n = n * 10 + (t[i] - u'0');
            weights[c] = n;
        } else if (const INT w = ParseWidth(t); w >= 1) {
            m_columnWidths[c] = w;
        }
    }
    for (INT r = 0; r < m_rows; ++r)
        for (INT c = 0; c < m_columns; ++c) {
            const INT n = slot(r, c);
            if (n < 0 || (c > 0 && slot(r, c - 1) == n))
                continue;
            const CellEntry& cell = m_cells[size_t(n)];
            // Rows are read from the top, so the first usable cell width wins, and a COL length or
            // weight goes before it.
            if (cell.columnSpan == 1 && !cell.widthText.empty() && m_columnWidths[size_t(c)] < 1 && weights[size_t(c)] == 0)
                m_columnWidths[size_t(c)] = ParseWidth(cell.widthText);
        }
    INT set = 0, open = 0;
    long long weight = 0;
    for (size_t c = 0; c < m_columnWidths.size(); ++c)
        if (m_columnWidths[c] >= 1)
            set += m_columnWidths[c];
        else if (weights[c] > 0)
            weight += weights[c];
        else
            ++open;
    if (weight > 0) {
        const long long rest = std::max<long long>(0, (long long)m_available - set);
        for (size_t c = 0; c < m_columnWidths.size(); ++c)
            if (m_columnWidths[c] < 1 && weights[c] > 0) {
                // With 600 available and 200 set, "1*" and "3*" get 100 and 300. The minimum of 1
                // keeps the loop for open columns from overwriting a weighted one.
                m_columnWidths[c] = INT(std::max<long long>(1, rest * weights[c] / weight));
                set += m_columnWidths[c];
            }
    }
    if (open > 0) {
        const INT share = (m_available - set) / open;
        for (INT& w : m_columnWidths)
            if (w < 1)
                w = share;
    }
    // Each placed cell gets the sum of the widths of its columns.
    std::vector<INT> widths(m_cells.size(), 0);
    std::vector<bool> placed(m_cells.size(), false);
    for (INT r = 0; r < m_rows; ++r)
        for (INT c = 0; c < m_columns; ++c)
            if (const INT n = slot(r, c); n >= 0) {
                widths[size_t(n)] += m_columnWidths[size_t(c)];
                placed[size_t(n)] = true;
            }
    for (size_t n = 0; n < m_cells.size(); ++n)
        if (placed[n])
            m_cells[n].cell->SetWidth(widths[n]);
}
