// The language table: one row a language resource library, read once from the framework's
// text resource "TEXT" 23165 (file name, help folder, two-letter code, Windows language id in
// hexadecimal, separated by white space; at most 31 rows). A row's id is 45081 plus its index,
// also the Language menu's command.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinDef.h"

#include <vector>

struct SLangsData {
    UINT id = 0;           // 45081 + row; 0 for "none"
    WCHAR file[30] = {};   // at most 29 units each
    WCHAR help[30] = {};
    WCHAR abbr[30] = {};
    UINT lcid = 0;
};

namespace qvcore {

constexpr UINT kFirstLanguageId = 45081;
constexpr UINT kEnglishLanguageId = 45084;
constexpr int kMaxLanguages = 31;

// The rows of a table text (UTF-16); rows with fewer than four fields end the table.
std::vector<SLangsData> ParseLanguageTable(std::u16string_view text);
// The text of a table resource: UTF-16LE (with or without byte-order mark) or, when the bytes
// show no UTF-16, 8-bit text widened unit by unit; an odd trailing byte is ignored.
std::u16string DecodeLanguageTableText(const void* data, size_t size);
// The table of the framework's resource (loaded once; empty when the resource is missing).
const std::vector<SLangsData>& LanguageTable();
// Replaces the table (tests); no rows: the resource's table is read again on next use.
void SetLanguageTableForTesting(std::vector<SLangsData> rows);

// An all-zero row when nothing matches.
SLangsData FindLanguageByID(UINT id);
SLangsData FindLanguageByLangID(UINT lcid);
// The library file can be opened for reading in the running program's folder.
BOOL IsLanguageAvailable(const SLangsData& row);
SLangsData FirstAvailableLanguage();

} // namespace qvcore
