// Decimal digits of doubles as a spreadsheet shows them: at most 15 significant digits, rounded
// half away from zero in decimal (so 2.675 to two places is 2.68, as users expect).
#pragma once

#include <string>

namespace cells::dec {

struct Digits {
    std::string digits; // significant digits, no leading zeros ("" for zero)
    int exp = 0;        // power of ten of the first digit
    bool negative = false;
    bool zero() const { return digits.empty(); }
};

// v to at most `sig` significant digits (1..17), trailing zeros removed. Infinite and NaN
// values are the caller's to exclude.
Digits ToDigits(double v, int sig = 15);
// Rounds to `frac` digits after the point (frac may be negative: to tens, hundreds...).
Digits RoundFrac(const Digits& d, int frac);
// The integer digits ("" for a value below one) and exactly `frac` fraction digits.
void Split(const Digits& d, int frac, std::string& intPart, std::string& fracPart);
// The digits as a double again.
double ToDouble(const Digits& d);
// Rounds v to `frac` decimals through the 15-digit form (Excel's ROUND, and what is shown).
double RoundTo(double v, int frac);

// The General form of a number: at most 15 significant digits, fixed between 1E-10 and
// 1E+15, else scientific with a two-digit exponent ("1.5E+20"); decimal point as given.
std::u16string General(double v, char16_t decimal = u'.', int sig = 15);
// Shortest text that reads back as the same double ("0.1", "1E+21").
std::u16string Shortest(double v, char16_t decimal = u'.');

} // namespace cells::dec

namespace cells::dec {
// Rounds v to `frac` decimals: mode 0 half away from zero, 1 away from zero, 2 toward zero.
double Round(double v, int frac, int mode);
} // namespace cells::dec
