// Formula texts between the cell engine and SpreadsheetML: PrintFormula writes an engine formula
// in SpreadsheetML's syntax (A1 references with "$" and quoted sheet names, ":" ranges, "," lists,
// SpreadsheetML's function names and argument orders); TranslateFormula turns a SpreadsheetML
// text into the engine's invariant syntax, which ParseFormula reads under cells::invariant_LCTX.
#pragma once

#include "support/qvcells/Forward.h"

#include <string>
#include <string_view>

class CSWorkbook;
namespace cells {
class CTX;
}

// The text without a leading "="; empty for a null formula. Sheet links are named by the
// workbook's sheet names (a 3-D reference whose sheet is gone prints "#REF!").
std::u16string PrintFormula(CSWorkbook* workbook, cells::CTX& ctx, const CCFormula* formula);

// The engine's text ("=" first when asked); empty when the text does not read as a formula, uses
// what the engine cannot express (external books, structured references, unions) or nests deeper
// than the engine allows. Each call keeps its own state.
std::u16string TranslateFormula(std::u16string_view text, bool withEquals);

// The text of a formula at (col, row), both from 0, with its cell references written as their
// offsets from that cell (their absolute parts as they are) and each range's corners' order: two
// texts of one key read as one formula moved by the difference of their cells. False for a text
// it cannot say that of: one with other sheets' or whole rows' or columns' references, quoted
// names, brackets, or a reference outside the engine's sheet.
bool RelativeFormulaKey(std::u16string_view text, int col, int row, std::u16string& key);

// A SpreadsheetML formula text moved by (cols, rows), as a shared formula's text is in each cell
// it covers: the relative parts of its cell references move, absolute ones, texts, quoted and
// bracketed names stay. False, and `out` empty, for a text it cannot move: a reference moved off
// the sheet, whole rows or columns, an unclosed quote.
bool MoveFormulaText(std::u16string_view text, int cols, int rows, std::u16string& out);

// The literal of an engine error kind and back (case ignored); "" and 0 for none.
std::u16string_view ErrorLiteral(int errorKind);
int ErrorKindOfLiteral(std::u16string_view text);
