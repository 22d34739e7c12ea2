// The user's custom fill lists (entries separated by a line feed, lists by an empty line) and
// the text helpers of series fills.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

using CSFillList = std::vector<std::u16string>;

void ParseCustomFillLists(std::vector<CSFillList>& lists, std::u16string_view text);
std::u16string FormatCustomFillLists(const std::vector<CSFillList>& lists);
// The process-wide lists from the settings' "Custom Lists" text.
void LoadCustomFillLists();
// Empties the process-wide lists and frees their storage (the program's exit).
void ClearCustomFillLists();
int GetCustomFillListCount();
const CSFillList* GetCustomFillList(int index);
// Entries compare without case; the first hit wins.
bool FindInCustomFillList(int list, std::u16string_view text, int& entry);
bool FindCustomFillEntry(std::u16string_view text, int& list, int& entry);
// The entry index wraps both ways; "" for an unknown or empty list.
std::u16string GetCustomFillEntry(int entry, int list);
// A leading run of non-digits and the digits that end the text.
bool SplitTextAndNumber(std::u16string_view text, std::u16string& prefix, int& number);
std::u16string JoinTextAndNumber(std::u16string_view prefix, int number);

// Every non-empty line of the text (lines end at carriage returns and line feeds) appended.
void SplitLines(std::vector<std::u16string>& lines, std::u16string_view text);
// The lines of the text in a new array; none when the text has no line.
std::unique_ptr<std::vector<std::u16string>> SplitLinesToNewArray(std::u16string_view text);
// The entries with the separator between them.
std::u16string JoinStrings(const std::vector<std::u16string>& entries, std::u16string_view separator);
// The index of the first entry equal to the text (letter case counts); -1 when none is.
int FindString(const std::vector<std::u16string>& entries, std::u16string_view text);
