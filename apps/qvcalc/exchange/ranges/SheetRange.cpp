/*
 * Describes a block of cells on a named sheet and walks it by row, by column or by chosen header
 * fields, and converts system times to serial dates. Field lookup reads the range's first row as
 * headers, and the filtered iterator is built from the columns it finds. The date limits are one
 * shared object that InitDateLimits fills, so it has to run before GetDateLimits gives computed
 * values.
 */
#include "apps/qvcalc/exchange/ranges/SheetRange.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/com/OleAuto.h"
#include "platform/mfc/Exceptions.h"

// An unknown sheet name throws, so a returned range has come from a found index. The corners are
// stored as given, neither ordered nor checked against the sheet.
std::unique_ptr<CSSheetRange> CreateSheetRange(CSWorkbook& workbook, std::u16string_view sheetName, int firstRow,
                                               int firstCol, int lastRow, int lastCol)
{
    const int index = workbook.FindSheetByName(sheetName);
    if (index < 0)
        AfxThrowInvalidArgException();
    auto range = std::make_unique<CSSheetRange>();
    range->sheet = workbook.GetSheet(index);
    range->firstCol = firstCol, range->firstRow = firstRow, range->lastCol = lastCol, range->lastRow = lastRow;
    return range;
}

std::unique_ptr<CSSheetRange> CreateSheetRange(CSWorkbook& workbook, std::u16string_view sheetName,
                                               const CSRange& corners)
{
    return CreateSheetRange(workbook, sheetName, corners.top, corners.left, corners.bottom, corners.right);
}

CSRowIterator::~CSRowIterator() = default;

CSCellIterator CSRowIterator::CreateCellIterator() const
{
    return MakeCellIterator(m_range.sheet, {m_range.firstCol, m_row, m_range.lastCol, m_row}, false);
}

// Last column minus first, not a count of columns: 2 to 5 gives 3, and a single column gives 0.
int CSRowIterator::GetWidth() const
{
    return m_range.lastCol - m_range.firstCol;
}

CSCellIterator CSFilteredRowIterator::CreateCellIterator() const
{
    return CSCellIterator(std::make_unique<CSIndexedCellIteratorByRows>(m_range.sheet, m_row, m_row, m_columns));
}

CSCellIterator CreateColumnIterator(const CSSheetRange& range, int column)
{
    return MakeCellIterator(range.sheet, {column, range.firstRow, column, range.lastRow}, true);
}

// The first exact match wins. Without a match, or without a sheet, the column keeps its default
// while the range is still filled in.
CSFieldColumn FindFieldColumn(const CSSheetRange& range, std::u16string_view header)
{
    CSFieldColumn out;
    out.range = range;
    if (!range.sheet)
        return out;
    int column = range.firstCol;
    // The column number advances in step with the iterator, empty cells included: in a range
    // starting at column 2, a match on the third cell gives 4.
    for (CSCellIterator it = CSRowIterator(range, range.firstRow).CreateCellIterator(); it.IsValid(); it.Next(), ++column) {
        const CSCell* cell = it.Current();
        if (cell && !cell->GetValue().IsEmpty() && cell->GetValueString(*range.sheet->ctx()) == header) {
            out.column = column;
            break;
        }
    }
    return out;
}

CSFilteredRowIterator CreateFilteredRowIterator(const CSSheetRange& range, const std::vector<std::u16string>& fields)
{
    std::vector<int> columns;
    for (const std::u16string& field : fields) {
        const int column = FindFieldColumn(range, field).column;
        // Fields outside the range are dropped, so there may be fewer columns than fields; the
        // rest keep the order of the fields, repeats included.
        if (column >= range.firstCol && column <= range.lastCol)
            columns.push_back(column);
    }
    return CSFilteredRowIterator(range, range.firstRow, std::move(columns));
}

// Returns 1 only if the serial converts back to the same date and time to the second; milliseconds
// and weekday are not compared. The serial may have been written even when 0 is returned.
int SystemTimeToSerialDate(double* serial, const SYSTEMTIME& time)
{
    if (!serial)
        AfxThrowOleException(E_FAIL);
    SYSTEMTIME in = time;
    if (!SystemTimeToVariantTime(&in, serial))
        return 0;
    SYSTEMTIME back{};
    if (!VariantTimeToSystemTime(*serial, &back))
        return 0;
    return back.wYear == time.wYear && back.wMonth == time.wMonth && back.wDay == time.wDay &&
                   back.wHour == time.wHour && back.wMinute == time.wMinute && back.wSecond == time.wSecond
               ? 1
               : 0;
}

namespace {

CSDateLimits& DateLimits()
{
    static CSDateLimits limits;
    return limits;
}

} // namespace

const CSDateLimits& GetDateLimits()
{
    return DateLimits();
}

void InitDateLimits()
{
    // Gives true on failure, the reverse of the function it calls, to suit the failed flags.
    auto convert = [](WORD year, WORD month, WORD day, double& serial) {
        SYSTEMTIME t{};
        t.wYear = year, t.wMonth = month, t.wDay = day;
        return SystemTimeToSerialDate(&serial, t) == 0;
    };
    CSDateLimits& limits = DateLimits();
    limits.earliestFailed = convert(100, 1, 1, limits.earliest);
    limits.latestFailed = convert(9999, 12, 31, limits.latest);
}
