// A rectangular range of a sheet read as a table (the first row names the fields, each further
// row is one record): iterators over a row or a column, a row iterator over chosen fields'
// columns, a field's column by its header; and the checked calendar-to-serial date conversion.
#pragma once

#include "apps/qvcalc/model/iterators/CellIterator.h"
#include "platform/win/WinDef.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CSDataTable;
class CSWorkbook;

struct CSSheetRange {
    CSDataTable* sheet = nullptr;
    int firstCol = 0, firstRow = 0, lastCol = 0, lastRow = 0;

    bool ContainsRow(int row) const { return firstRow <= row && row <= lastRow; }
    bool ContainsColumn(int column) const { return firstCol <= column && column <= lastCol; }
    // Last row minus first row.
    int Height() const { return lastRow - firstRow; }
};

// The sheet by name (created when not loaded yet). A name the workbook lacks raises the
// invalid-argument exception.
std::unique_ptr<CSSheetRange> CreateSheetRange(CSWorkbook& workbook, std::u16string_view sheetName, int firstRow,
                                               int firstCol, int lastRow, int lastCol);
std::unique_ptr<CSSheetRange> CreateSheetRange(CSWorkbook& workbook, std::u16string_view sheetName,
                                               const CSRange& corners);

class CSRowIterator {
public:
    CSRowIterator(const CSSheetRange& range, int row) : m_range(range), m_row(row) {}
    virtual ~CSRowIterator();
    // The cells of the row from the range's first to its last column.
    virtual CSCellIterator CreateCellIterator() const;
    // Last column minus first column.
    virtual int GetWidth() const;

protected:
    CSSheetRange m_range;
    int m_row;
};

class CSFilteredRowIterator : public CSRowIterator {
public:
    CSFilteredRowIterator(const CSSheetRange& range, int row, std::vector<int> columns)
        : CSRowIterator(range, row), m_columns(std::move(columns))
    {
    }
    // Only the listed columns, in list order.
    CSCellIterator CreateCellIterator() const override;
    // The number of listed columns.
    int GetWidth() const override { return int(m_columns.size()); }
    const std::vector<int>& GetColumns() const { return m_columns; }

private:
    std::vector<int> m_columns;
};

struct CSFieldColumn {
    CSSheetRange range;
    int column = -1; // -1: no header cell has the text
};

// The cells of one column from the range's first to its last row.
CSCellIterator CreateColumnIterator(const CSSheetRange& range, int column);
// The first cell of the first row (from the left) whose shown text equals the header exactly.
CSFieldColumn FindFieldColumn(const CSSheetRange& range, std::u16string_view header);
// The first row with the columns of the fields found inside the range, in list order.
CSFilteredRowIterator CreateFilteredRowIterator(const CSSheetRange& range, const std::vector<std::u16string>& fields);
// 1 when the date converts and converts back to the same day and time, else 0 (the output then
// holds what the conversion wrote). A null output raises COleException (E_FAIL).
int SystemTimeToSerialDate(double* serial, const SYSTEMTIME& time);

// The program's earliest (100-01-01) and latest (9999-12-31) date as serial dates, each with
// whether its conversion failed; zero and unset until the program's start-up sets them.
struct CSDateLimits {
    double earliest = 0;
    double latest = 0;
    bool earliestFailed = false;
    bool latestFailed = false;
};
const CSDateLimits& GetDateLimits();
// Converts both dates again; the program's start-up calls it.
void InitDateLimits();
