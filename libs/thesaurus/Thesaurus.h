// The thesaurus engine's exports: synonym lookup in a per-language thesaurus data file. Text
// is narrow, in the code page of the data file. All state is process-wide; one thread at a
// time.
#pragma once

#include <cstdint>

// Room the caller's results buffer needs: at most 272 strings (255 synonyms, the derived-forms
// key and 16 derived words) of at most 128 bytes each with their terminators.
constexpr int kThesaurusResultsSize = 272 * 128;
// Room of the group information array: 18 records of 4 bytes.
constexpr int kThesaurusGroupInfoSize = 18 * 4;
// Bytes XThesGetChars writes.
constexpr int kThesaurusCharsSize = 1883;

// The loader that reaches the exports by ordinal finds them here.
struct ThesaurusExport {
    const char* name;
    int ordinal;
};
inline constexpr ThesaurusExport kThesaurusExports[] = {
    {"WEP", 1}, {"XThessSynonyms", 11}, {"XThessInit", 12}, {"XThessSwitchLanguage", 13}, {"XThesGetChars", 21},
};

extern "C" {
void WEP(int32_t);
// 1..999 strings with groups; 1000 + n neighbours of an absent word; 0 for "ZZZ" or unreadable
// groups; -1 a query the alphabet cannot write, -2 an accented variant it cannot write, -3 a
// borrowed group of a word outside the file, -4/-5 synonyms that cannot be positioned/read.
int XThessSynonyms(const char* query, char* results, unsigned char* groupInfo);
int XThessInit(int32_t);
// Closes the open file; -1 answers 0. Opens `path` for `language`: the language number, also
// when opening fails (a message box then shows the error number).
int XThessSwitchLanguage(int16_t language, const char* path);
// 1 when the file was opened and its character tables copied into `out` (1883 bytes), else 0.
int XThesGetChars(const char* path, unsigned char* out);
}
