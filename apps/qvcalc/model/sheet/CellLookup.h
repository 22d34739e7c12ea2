// Lookups the frame and the dialogs make of a sheet: the nearest text cell above or below a
// position in its column.
#pragma once

class CSCell;
class CSTable;

// Null when the column holds no text cell on that side.
CSCell* GetTextCellAbove(int col, int row, const CSTable& sheet);
CSCell* GetTextCellBelow(int col, int row, const CSTable& sheet);
