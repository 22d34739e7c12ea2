// Field cells of DOCX documents: formula fields read into cells of the document's cell engine,
// and the instruction a cell is written back as.
#pragma once

#include <string>
#include <string_view>

class CTextBody;
class GCell;

namespace docx {

// A formula cell at pos with the formula's value; null, with nothing inserted, when the document
// makes no field item, the engine refuses the formula or computes an error for it, or the formula
// names another document or sheet (a file never makes the engine reach outside the document).
GCell* InsertFormulaCell(CTextBody& body, int pos, std::u16string_view formula);

// The cell's formula as its item holds it, else as the engine prints it; empty without either.
std::u16string FormulaOf(GCell& cell);

// The formula as a field instruction: the field name alone when exactly one known field name
// occurs in it as a whole word, else the formula unchanged.
std::u16string ReduceToFieldName(std::u16string_view formula);

} // namespace docx
