// The list of pages typed into the print dialog: single pages and ranges separated by commas.
#pragma once

#include "platform/win/WinDef.h"

#include <string_view>
#include <vector>

// Appends the pages of the text in the order typed. An item of digits (spaces ignored) adds its
// number; "a-b" with a <= b adds a to b; empty items and anything else add nothing.
void ParsePageRangeList(std::u16string_view text, std::vector<INT>& pages);
