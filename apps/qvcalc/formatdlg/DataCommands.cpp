#include "apps/qvcalc/formatdlg/DataCommands.h"

#include "apps/qvcalc/model/sheet/Doc.h"

bool FindDataAction(UINT command, CSDataAction& action)
{
    for (const CSDataCommand& c : kDataCommands)
        if (command != 0 && (c.ribbon == command || c.menu == command)) {
            action = c.action;
            return true;
        }
    return false;
}

const CSValidationRule* FindCellValidation(int column, int row, const CSDoc& sheet)
{
    if (!sheet.IsInBounds(column, row) || !sheet.FindCell(WORD(row), BYTE(column)))
        return nullptr;
    return sheet.GetValidationRule(column, row);
}
