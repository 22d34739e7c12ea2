/*
 * Converts between positions on a sheet, in the units of its column widths and row heights, and
 * cells with offsets inside them. ColumnAt and RowAt find the cell by walking the sizes in the
 * view table; ColumnStart and RowStart go the other way. RectToClientAnchor combines both into an
 * 18-byte record, which ClientAnchorToRect turns back into edges. No state is kept, so a result
 * holds only for the sizes the sheet has at the call.
 */
#include "apps/qvcalc/drawing/SheetGeometry.h"

#include "apps/qvcalc/model/sheet/ViewTable.h"

#include <algorithm>
#include <cmath>

namespace calcdraw {

namespace {

constexpr int kLastColumn = 254;
constexpr int kLastRow = 65534;

// Low byte first, whatever the alignment of the buffer; Get16 reads the same order.
void Put16(BYTE* at, WORD v)
{
    at[0] = BYTE(v);
    at[1] = BYTE(v >> 8);
}

WORD Get16(const BYTE* at)
{
    return WORD(at[0] | (at[1] << 8));
}

// Truncated toward zero into 32 bits; NaN and far values are held at the ends.
INT32 Truncate(double v)
{
    // Tested before the clamp, which would pass NaN on to an undefined integer cast.
    if (!(v == v))
        return 0;
    return INT32(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

} // namespace

// A position on a boundary belongs to the column that ends there: with widths of 64, 64 gives
// column 0 and 65 gives column 1. Zero-width columns are stepped over.
BYTE ColumnAt(INT32 d, const CSViewTable& sheet)
{
    if (d <= 0)
        return 0;
    int i = 0;
    for (;; ++i) {
        d -= INT32(sheet.GetColumnWidth(i));
        if (d <= 0 || i >= kLastColumn)
            break;
    }
    return BYTE(i);
}

WORD RowAt(INT32 d, const CSViewTable& sheet)
{
    if (d <= 0)
        return 0;
    int i = 0;
    // Rows past the last record all have the default height: jump over them at once.
    const int last = std::min(sheet.GetLastRowRecord(), kLastRow);
    for (;; ++i) {
        if (i > last) {
            const INT32 h = INT32(sheet.GetDefaultRowHeight());
            if (h <= 0)
                return WORD(kLastRow);
            // Rounds up: at i = 10 with d = 45 and h = 20, steps is 3 and the row is 12.
            const INT32 steps = (d + h - 1) / h; // rows still to pass, the holding one included
            return WORD(std::min<INT64>(INT64(i) + steps - 1, kLastRow));
        }
        d -= INT32(sheet.GetRowHeight(i));
        if (d <= 0 || i >= kLastRow)
            break;
    }
    return WORD(i);
}

double ColumnStart(int col, const CSViewTable& sheet)
{
    return col <= 0 ? 0.0 : double(sheet.ColumnSpanWidth(col, 0, false));
}

double RowStart(int row, const CSViewTable& sheet)
{
    return row <= 0 ? 0.0 : double(sheet.RowSpanHeight(row, 0, false));
}

CellBox CellsOfRect(const qvo::DRect& rect, const CSViewTable& sheet)
{
    CellBox b;
    b.left = ColumnAt(Truncate(rect.x0), sheet);
    b.top = RowAt(Truncate(rect.y0), sheet);
    b.right = ColumnAt(Truncate(rect.x1), sheet);
    b.bottom = RowAt(Truncate(rect.y1), sheet);
    return b;
}

void RectToClientAnchor(const qvo::DRect& in, const CSViewTable& sheet, BYTE out[18])
{
    qvo::DRect r{std::min(in.x0, in.x1), std::min(in.y0, in.y1), std::max(in.x0, in.x1), std::max(in.y0, in.y1)};
    if (r.y0 < 0) {
        // Moves the whole rectangle so that its top lands on 1, keeping the height: -5 to 20
        // becomes 1 to 26.
        const double by = 1 - r.y0;
        r.y0 += by;
        r.y1 += by;
    }
    if (r.x0 < 0) {
        const double by = 1 - r.x0;
        r.x0 += by;
        r.x1 += by;
    }
    auto offset = [](double at, double start, double size, double parts) {
        // A cell of no size has no fraction to measure, and the test avoids dividing by zero.
        return size > 0 ? WORD(Truncate((at - start) / size * parts)) : WORD(0);
    };
    const int c0 = ColumnAt(Truncate(r.x0), sheet), c1 = ColumnAt(Truncate(r.x1), sheet);
    const int r0 = RowAt(Truncate(r.y0), sheet), r1 = RowAt(Truncate(r.y1), sheet);
    Put16(out, 0);
    Put16(out + 2, WORD(c0));
    Put16(out + 4, offset(r.x0, ColumnStart(c0, sheet), sheet.GetColumnWidth(c0), 1024));
    Put16(out + 6, WORD(r0));
    Put16(out + 8, offset(r.y0, RowStart(r0, sheet), sheet.GetRowHeight(r0), 256));
    Put16(out + 10, WORD(c1));
    Put16(out + 12, offset(r.x1, ColumnStart(c1, sheet), sheet.GetColumnWidth(c1), 1024));
    Put16(out + 14, WORD(r1));
    Put16(out + 16, offset(r.y1, RowStart(r1, sheet), sheet.GetRowHeight(r1), 256));
}

void ClientAnchorToRect(const BYTE in[18], const CSViewTable& sheet, LONG out[4])
{
    auto edge = [&](int at, bool column) {
        const int index = std::min<int>(Get16(in + at), column ? 255 : 65535);
        // Held below a full cell, so the edge stays within the cell named.
        const INT64 part = std::min<int>(Get16(in + at + 2), column ? 1023 : 255);
        const INT64 start = INT64(column ? ColumnStart(index, sheet) : RowStart(index, sheet));
        const INT64 size = column ? sheet.GetColumnWidth(index) : sheet.GetRowHeight(index);
        // Multiplying first keeps the fraction: part 512 of width 65 gives 32.
        return LONG(start + part * size / (column ? 1024 : 256));
    };
    out[0] = edge(2, true);
    out[1] = edge(6, false);
    out[2] = edge(10, true);
    out[3] = edge(14, false);
}

} // namespace calcdraw
