// Conditional formats of .xls sheets: a CF record's rule (its operator, its formulas' tokens and
// the differential format it lays over the cell's own) read from the record's body, and the
// body written from a cell's condition.
#pragma once

#include "apps/qvcalc/model/formats/Format.h"
#include "platform/win/WinDef.h"

#include <functional>
#include <span>
#include <vector>

struct CSCondition;

namespace calcxls {

struct ExcelConditionRule {
    BYTE op = 0; // the conditional format's operator: 0 a formula, 1-8 a comparison of the value
    std::span<const BYTE> first, second;
    // Only what the rule sets: font colour, bold, italic, underline, strike-out, size, the
    // borders and the fill.
    CSFormat format;
};

// A workbook colour index (0-63; 64 and above the automatic colours) as the application
// palette's index, or -1 where it names no colour; `border` for the 32 a border colour can name.
using ExcelColourIndex = std::function<int(int index, bool border)>;

// Excel's line style (1-13) as the program's border style code (8 + n: doubled); 0 for none
// and for a style past 13.
int ProgramLineStyle(int excelStyle);

// The program's border style code (8 + n: doubled) as Excel's line style; 0 for none.
int ExcelLineStyle(int programStyle, bool doubled);

// An application palette index as the workbook colour index nearest to its colour.
using ExcelColourOf = std::function<int(int paletteIndex)>;

// False for a body too short for its fields or blocks, or a rule of a kind the program has no
// condition for; `out` is then not to be used.
bool ReadConditionRule(std::span<const BYTE> body, const ExcelColourIndex& colour, ExcelConditionRule& out);

// The CF record's body of a condition with its formulas' tokens: what the condition's format
// sets of bold, italic, underline, strike-out, text colour, borders and fill; all else is left
// as the cell has it. Empty for a condition of no operator the record has.
std::vector<BYTE> ConditionRuleBody(const CSCondition& condition, std::span<const BYTE> first,
                                    std::span<const BYTE> second, const ExcelColourOf& colour);

} // namespace calcxls
