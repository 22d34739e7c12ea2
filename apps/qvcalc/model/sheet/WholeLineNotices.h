// What a copy or fill between whole lines tells the worksheet's hooks.
#pragma once

#include "apps/qvcalc/model/sheet/Table.h"

namespace sheetnotices {

enum class WholeLines { None, Sheet, Columns, Rows };

// Source and target both whole sheets, columns or rows: the views and the page breaks hear that
// the lines' sizes and layout changed (the whole sheet also has its breaks computed again).
// Repainting is left to the caller.
inline WholeLines TellWholeLinesChanged(CSTable& table, const CSRange& source, const CSRange& target)
{
    if (table.IsWholeSheet(source) && table.IsWholeSheet(target)) {
        table.OnColumnWidthsChanged();
        table.OnRowHeightsChanged();
        table.RecomputeAllBreaks();
        return WholeLines::Sheet;
    }
    if (table.IsWholeColumns(source) && table.IsWholeColumns(target)) {
        table.OnColumnWidthsChanged();
        table.OnColumnLayoutChanged();
        return WholeLines::Columns;
    }
    if (table.IsWholeRows(source) && table.IsWholeRows(target)) {
        table.OnRowHeightsChanged();
        table.OnRowLayoutChanged();
        return WholeLines::Rows;
    }
    return WholeLines::None;
}

} // namespace sheetnotices
