// The layout data a messaging page embeds in its element "mcx_data": blank-separated pairs of a
// name, a colon and a value (values hold no blanks; names are trimmed), and its "PageDimension".
#pragma once

#include <map>
#include <string>

// Fills data from the text (emptied first); a later pair of the same name replaces an earlier one.
// Reading stops at the first pair without a colon or without a value.
void ParseMcxData(const std::u16string& text, std::map<std::u16string, std::u16string>& data);

// "%d,%d" as scanf reads it: the numbers read before a failure are stored. Answers how many.
int ReadPageDimension(const std::u16string& value, int& width, int& height);
