/*
 * Walks a sheet by keeping a position and a validity flag, and looks the cell up when Current is
 * called. An iterator stands on its first position once built, so callers test IsValid, read
 * Current, then call Next. Plain and indexed iterators also stop at positions without a cell,
 * where Current is null while the iterator is still valid; the full-cells ones move on until
 * Current finds something.
 */
#include "apps/qvcalc/model/iterators/CellIterator.h"

#include "apps/qvcalc/model/cells/Cell.h"

#include <algorithm>

CSCellIteratorImpl::~CSCellIteratorImpl() = default;

CSCellIteratorBaseImpl::CSCellIteratorBaseImpl(const CSCellContainer* sheet, const CSRange& r)
    : m_firstCol(r.left), m_firstRow(r.top), m_lastCol(r.right), m_lastRow(r.bottom), m_col(r.left), m_row(r.top),
      m_valid(r.bottom >= r.top || r.right >= r.left), m_sheet(sheet)
{
}

CSCell* CSCellIteratorBaseImpl::Current() const
{
    // The limits are checked before the casts below, which would otherwise wrap: column 256 would
    // become column 0.
    if (!m_valid || !m_sheet || m_col < 0 || m_row < 0 || m_col > 255 || m_row > 65535)
        return nullptr;
    return m_sheet->FindCell(WORD(m_row), BYTE(m_col));
}

void CSCellIteratorByRows::Next()
{
    // The row stays at the top of the range: columns 2 to 4 give three positions, and reaching 5
    // ends the walk.
    if (++m_col > m_lastCol)
        m_valid = false;
}

void CSCellIteratorByColumns::Next()
{
    if (++m_row > m_lastRow)
        m_valid = false;
}

CSFullCellsIteratorByRows::CSFullCellsIteratorByRows(const CSCellContainer* sheet, const CSRange& range)
    : CSCellIteratorBaseImpl(sheet, range)
{
    int highCol = 0, highRow = 0;
    // The sheet must not be null here. Cutting the range to the last cell keeps a range down to
    // row 65535 from being walked through its empty tail.
    sheet->GetLastCell(highCol, highRow);
    m_lastCol = std::min(m_lastCol, highCol);
    m_lastRow = std::min(m_lastRow, highRow);
    // The first corner may be empty, so the walk moves on to the first cell there is, or ends if
    // there is none.
    if (m_valid && !Current())
        Next();
}

void CSFullCellsIteratorByRows::Next()
{
    // Current answers null while the flag is down, so it is raised before the loop relies on
    // Current. Call Next only while the iterator is valid.
    m_valid = true;
    do {
        if (m_col < m_lastCol) {
            ++m_col;
        } else {
            m_col = m_firstCol;
            do {
                ++m_row;
                // Tested before the sheet is asked about the row, so the skipping of empty rows
                // stops at the range's end.
                if (m_row > m_lastRow) {
                    m_valid = false;
                    return;
                }
            } while (!m_sheet->HasCellsInRow(m_row));
        }
    } while (!Current());
}

CSFullCellsIteratorByColumns::CSFullCellsIteratorByColumns(const CSCellContainer* sheet, const CSRange& range)
    : CSCellIteratorBaseImpl(sheet, range)
{
    int highCol = 0, highRow = 0;
    sheet->GetLastCell(highCol, highRow);
    m_lastCol = std::min(m_lastCol, highCol);
    m_lastRow = std::min(m_lastRow, highRow);
    if (m_valid && !Current())
        Next();
}

// The same walk with the axes exchanged: down a column first, then on to the next column whose
// count is not zero.
void CSFullCellsIteratorByColumns::Next()
{
    m_valid = true;
    do {
        if (m_row < m_lastRow) {
            ++m_row;
        } else {
            m_row = m_firstRow;
            do {
                ++m_col;
                if (m_col > m_lastCol) {
                    m_valid = false;
                    return;
                }
            } while (m_sheet->GetColumnCount(m_col) == 0);
        }
    } while (!Current());
}

CSIndexedCellIteratorByRows::CSIndexedCellIteratorByRows(const CSCellContainer* sheet, int firstRow, int lastRow,
                                                         std::vector<int> columns)
    : CSCellIteratorBaseImpl(sheet, CSRange{0, firstRow, 0, lastRow}), m_columns(std::move(columns))
{
    // The base was given column 0 as a placeholder; the list decides the columns. They are taken
    // in list order, so {3, 1} over rows 5 and 6 visits 3 and 1 in row 5, then 3 and 1 in row 6.
    m_valid = !m_columns.empty();
    m_col = m_valid ? m_columns[0] : 0;
}

void CSIndexedCellIteratorByRows::Next()
{
    if (m_columns.empty()) {
        m_valid = false;
        return;
    }
    m_valid = true;
    if (++m_index < m_columns.size()) {
        m_col = m_columns[m_index];
        return;
    }
    m_index = 0;
    m_col = m_columns[0];
    if (++m_row > m_lastRow)
        m_valid = false;
}

CSCellIterator MakeFullCellsIteratorByRows(const CSCellContainer* sheet, const CSRange& range)
{
    return CSCellIterator(std::make_unique<CSFullCellsIteratorByRows>(sheet, range));
}

CSCellIterator MakeCellIterator(const CSCellContainer* sheet, const CSRange& range, bool byColumns)
{
    // Despite covering a rectangle, the range is walked along one line: down its left column, or
    // along its top row.
    if (byColumns)
        return CSCellIterator(std::make_unique<CSCellIteratorByColumns>(sheet, range));
    return CSCellIterator(std::make_unique<CSCellIteratorByRows>(sheet, range));
}
