// CSFillSeed: a value classified for series fills: a number (with its number-format kind), an
// entry of a custom list (list and position), or a text ending in a number (prefix, number).
#pragma once

#include <string>

class CCCell;
class CCCellValue;

struct CSFillSeed {
    int kind = 0; // 0 none, 1 number, 2 list entry, 3 text with number
    int formatKind = 0;
    int list = -1;
    int position = 0;
    std::u16string prefix;
    double number = 0;

    static void FromValue(CSFillSeed& seed, const CCCellValue& value);
    // Kind 0 for a missing or empty cell; otherwise the seed of its value.
    static void FromCell(const CCCell* cell, CSFillSeed& seed);
    // The value at an offset from the seed; a seed of kind 0 leaves the value as it is.
    static void ValueAt(double offset, const CSFillSeed& seed, CCCellValue& value);
    // The number a seed stands at: the value, the list position or the text's number.
    double Number() const { return kind == 1 ? number : kind == 2 ? position : kind == 3 ? number : 0; }
};

bool SameSeedFamily(const CSFillSeed& a, const CSFillSeed& b);
