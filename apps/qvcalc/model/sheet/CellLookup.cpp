/*
 * Forwards searches for a text cell above or below a position to the given table.
 */
#include "apps/qvcalc/model/sheet/CellLookup.h"

#include "apps/qvcalc/model/sheet/Table.h"

CSCell* GetTextCellAbove(int col, int row, const CSTable& sheet)
{
    return sheet.FindTextCellAbove(col, row);
}

CSCell* GetTextCellBelow(int col, int row, const CSTable& sheet)
{
    return sheet.FindTextCellBelow(col, row);
}
