// Typed entries: what a user types into a cell, read as a number with the number format it
// implies (percent, currency, thousands, date, time, fraction), a logical, an error or text.
#pragma once

#include "support/qvcells/CTX.h"

#include <string_view>

class CCCellValue;

namespace cells {

// Fills `out` from the entry; returns false (and sets text) when the entry is not a number,
// date, time, logical or error literal. A leading apostrophe forces text. date1904: a date
// gets its serial in the 1904 system (a day before 1 January 1904 is no date there).
bool ScanEntry(const LCTX& locale, std::u16string_view entry, CCCellValue& out, bool date1904 = false);
// A plain number in the locale (sign, digits, decimal separator, exponent; thousands
// separators when allowed); `used` receives the units consumed. False when none is there.
bool ScanNumber(const LCTX& locale, std::u16string_view text, double& value, size_t& used,
                bool allowThousands = false);
// The year today (the entry of a date without a year takes it).
int CurrentYear();

} // namespace cells
