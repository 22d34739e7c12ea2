// Formulas that documents read from files give their field cells: set in the cell engine with the
// document current, refused when they would reach another document or sheet.
#pragma once

#include <string_view>

class CCFormula;
class CQVCell;

namespace cellformula {

// A reference to another document or sheet, or a call that goes through the engine's transport,
// anywhere in the formula; false for null.
bool ReachesOutside(const CCFormula* formula);

// Gives the item the formula, on its control and in the engine, with the engine's change
// notifications off meanwhile. False, the engine cell unchanged, when there is no engine cell,
// the formula does not parse or the formula reaches outside the document.
bool Set(CQVCell& item, std::u16string_view formula);

} // namespace cellformula
