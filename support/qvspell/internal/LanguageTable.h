// The languages the speller knows and where their data lies. Internal to support_qvspell.
#pragma once

#include "support/qvspell/SpellTypes.h"

#include <string>

namespace qvspell {

struct LanguageInfo {
    ELanguage language;
    const char* tag;        // file names: "<tag>.aff", "hyph_<tag>.dic"
    const char* fallback;   // another tag whose files serve, or null
    const char16_t* name;
    UINT langId;            // Windows language id
    UINT thesaurusCodePage; // narrow text of the thesaurus engine
};

// Null for -1, 0 and unknown numbers.
const LanguageInfo* FindLanguage(int language);

// The folders searched, in order (dictionary folder first). Paths are Linux paths.
std::string DictionaryFolder();
void SetDictionaryFolder(std::string folder);
// The process's primary language, for the calls that have no speller.
ELanguage ProcessPrimaryLanguage();
void SetProcessPrimaryLanguage(ELanguage language);

// Paths of the language's hunspell files; false when there are none.
bool FindSpellFiles(const LanguageInfo& info, std::string& aff, std::string& dic);
// Path of the language's hyphenation patterns; empty when there are none.
std::string FindHyphenFile(const LanguageInfo& info);
// Path of the language's thesaurus data file; empty when there is none.
std::string FindThesaurusFile(const LanguageInfo& info);

// Text in a named encoding of the dictionaries ("UTF-8", "ISO8859-1", ...) and back; false
// when the text cannot be written in it.
bool ToEncoding(const std::u16string& text, const std::string& encoding, std::string& out);
std::u16string FromEncoding(const std::string& bytes, const std::string& encoding);

} // namespace qvspell
