// The options' number formatters that list labels and fields use.
#pragma once

#include <string>

namespace numfmt {
// Empty for values <= 0.
std::u16string Decimal(int v);
// a..z, then the round in decimal ("a1" for 27); empty for v <= 0 or v >= 26000.
std::u16string Letters(int v, bool upper);
// Empty for v <= 0 or v >= 4000.
std::u16string Roman(int v, bool upper);
// The number with its ordinal suffix (suffixes from string 14646); empty for v < 1 or v > 1000.
std::u16string Ordinal(int v);
// The number in words; empty for v < 0.
std::u16string Words(int v);
std::u16string OrdinalWords(int v);
// The further styles of kinds 9 to 24.
std::u16string Further(int kind, int v);
} // namespace numfmt
