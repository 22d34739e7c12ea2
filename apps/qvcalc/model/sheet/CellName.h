// A cell's "A1" name: column letters ("A" .. "IV", and on past the sheet's columns as "AAA")
// and a 1-based row number, from a 0-based column and row and back.
#pragma once

#include <string>
#include <string_view>

// "A1" for column 0, row 0; "IV65536" for the sheet's last cell. Negative places are not names.
std::u16string CSCellName(int col, int row);
// The same name appended as ASCII (for writers that build UTF-8 text).
void CSAppendCellName(std::string& out, int col, int row);
// "A1", "$A$1" or "a1" as a 0-based column and row; false (col and row untouched) for anything
// else, for more than three letters or seven digits, and for row 0. Columns and rows past the
// sheet's last are answered: the caller decides what they mean.
bool CSParseCellName(std::u16string_view text, int& col, int& row);
