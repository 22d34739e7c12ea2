// The spelling library's own dialogs on a display: the thesaurus (the synonyms of a word, one
// of them or a typed word to take its place) and the grammar check's findings. Headless
// sessions answer from the test script instead and never come here.
#pragma once

#include "platform/win/WinDef.h"

#include <string>
#include <vector>

namespace qvspell {

// Whether the session's dialogs are the user's: the owner shows on the X display.
bool DialogsOnDisplay(HWND owner);

// The thesaurus dialog near `where` (screen pixels). Without a thesaurus (`haveThesaurus`
// false) or without synonyms it says so in words and offers only Cancel. TRUE with the word
// chosen or typed in `chosen` when the user replaced; FALSE on Cancel or an empty choice.
bool ShowThesaurusDialog(HWND owner, POINT where, const std::u16string& word,
                         const std::vector<std::u16string>& synonyms, bool haveThesaurus, std::u16string& chosen);

// One finding of the grammar check: [start, start + length) of the paragraph's text, what is
// wrong, and what would be right there (may be empty).
struct GrammarFinding {
    int start = 0;
    int length = 0;
    std::u16string problem;
    std::u16string suggestion;
};

// The findings in one paragraph's text, in order: repeated words, a sentence that starts with
// a small letter, runs of spaces between words and a space before a punctuation mark.
std::vector<GrammarFinding> FindGrammarProblems(const std::u16string& text);

// Shows one finding in its paragraph; TRUE to go on (Ignore), FALSE when the user closed.
bool ShowGrammarFinding(HWND owner, const std::u16string& text, const GrammarFinding& finding);

// The end of the check, in words.
void ShowGrammarDone(HWND owner);

} // namespace qvspell
