// The number styles of lists, captions and the numbering page: decimal, letters, Roman numerals,
// ordinal suffixes, numbers in words and the script-based styles whose texts come from the
// language library's number lists ("BINARY" resources 14018 to 14035).
#pragma once

#include "platform/win/WinDef.h"

#include <string>
#include <vector>

// The decimal digits; empty for n <= 0.
std::u16string FormatDecimal(int n);
// a..z, then a1..z1, a2 ...; empty for n < 1 or n >= 26000.
std::u16string FormatLetters(int n, bool lower);
// Empty outside 1..3999.
std::u16string FormatRoman(int n, bool lower);
// The digits with their suffix from string 14646; empty outside 1..1000.
std::u16string FormatOrdinalSuffix(int n);
// Upper case; from list 14027 when it has entries, else composed (empty outside 1..1000).
std::u16string FormatCardinalWords(int n);
// Upper case; from list 14026 when it has entries, else composed (empty outside 1..9999).
std::u16string FormatOrdinalWords(int n);
// Entry n - 1, or n in decimal outside the list.
std::u16string FormatFromList(const std::vector<std::u16string>& list, int n);
// Entry (n - 1) mod count; n in decimal for an empty list, empty for n < 1.
std::u16string FormatFromListCyclic(const std::vector<std::u16string>& list, int n);

// Reads a number list from its resource into `list` (entries after the first token of each
// line); false when the resource is missing, leaving the list empty.
bool LoadNumberList(UINT resourceId, std::vector<std::u16string>& list);
// The process-wide list of a resource id, loaded on first use and again while it is empty.
const std::vector<std::u16string>& NumberList(UINT resourceId);
// Parses the bytes of a number list (UTF-16LE, optionally after a byte-order mark).
std::vector<std::u16string> ParseNumberList(const BYTE* data, size_t size);

// The text of number n in a style code (1..24 or its letter '1', 'a', 'A', 'i', 'I', 'S', 'F',
// 'O'); empty for code 0 and for codes that are no number style.
std::u16string FormatNumberStyle(int code, int n);
