// The thesaurus engine's exports, bound by name. Internal to support_qvspell.
#pragma once

#include <string>
#include <vector>

namespace qvspell {

// True when the engine's module and the language's data file exist.
bool ThesaurusAvailable(int language);
// The synonyms (or, for an unknown word, its alphabetical neighbours) in the engine's order;
// false when there is no thesaurus for the language.
bool LookUpSynonyms(int language, const std::u16string& word, std::vector<std::u16string>& out);

// The engine's module name ("thesaurus.dll"); tests bind a stand-in before the first look-up.
void SetThesaurusModuleForTesting(std::u16string name);

} // namespace qvspell
