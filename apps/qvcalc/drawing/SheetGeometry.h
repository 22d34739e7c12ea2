// The sheet's cells in drawing units: the column or row that holds a distance from the sheet's
// edge, where a column or row starts, and the cells under a rectangle. Drawing units are the
// sheet's own displayed units (its column widths and row heights, scaled by its scale pairs).
#pragma once

#include "apps/qvcalc/drawing/SheetStub.h"

class CSViewTable;

namespace calcdraw {

// 0 for d <= 0; the column holding d, scanning columns 0 to 254 (254 beyond them). A column of
// width 0 never holds a distance.
BYTE ColumnAt(INT32 d, const CSViewTable& sheet);
// The same over rows 0 to 65534.
WORD RowAt(INT32 d, const CSViewTable& sheet);
// The left edge of the column, the top edge of the row.
double ColumnStart(int col, const CSViewTable& sheet);
double RowStart(int row, const CSViewTable& sheet);
// The inclusive cells under the rectangle (each edge truncated toward zero first).
CellBox CellsOfRect(const qvo::DRect& rect, const CSViewTable& sheet);

// The 18-byte client anchor of a rectangle: columns and rows with offsets in 1/1024 of the
// column and 1/256 of the row; a rectangle above or left of the sheet is moved onto it first.
void RectToClientAnchor(const qvo::DRect& rect, const CSViewTable& sheet, BYTE out[18]);
// The rectangle of an 18-byte anchor (offsets beyond 1023 and 255 read as those), integers.
void ClientAnchorToRect(const BYTE in[18], const CSViewTable& sheet, LONG out[4]);

} // namespace calcdraw
