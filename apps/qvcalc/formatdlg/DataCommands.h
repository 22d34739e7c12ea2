// The grid view's Data commands: each ribbon command and its menu twin reach one action and one
// enabling operation of the view. And the lookup of the active cell's validation rule.
#pragma once

#include "platform/win/WinDef.h"

#include <array>

class CSDoc;
class CSValidationRule;

enum class CSDataAction { Filter, ShowAll, AdvancedFilter, Subtotals, Validation, TextToColumns, InsertPivotTable };

struct CSDataCommand {
    UINT ribbon; // 0: none
    UINT menu;
    CSDataAction action;
};

inline constexpr std::array<CSDataCommand, 7> kDataCommands{{
    {37411, 37224, CSDataAction::Filter},
    {37412, 37225, CSDataAction::ShowAll},
    {37413, 37226, CSDataAction::AdvancedFilter},
    {0, 37228, CSDataAction::Subtotals},
    {37415, 37229, CSDataAction::Validation},
    {37414, 37230, CSDataAction::TextToColumns},
    {37297, 37232, CSDataAction::InsertPivotTable},
}};

// The action a command id reaches; false for an id of no pair.
bool FindDataAction(UINT command, CSDataAction& action);
// The rule of the cell at (column, row): null when the cell does not exist or has none.
const CSValidationRule* FindCellValidation(int column, int row, const CSDoc& sheet);
