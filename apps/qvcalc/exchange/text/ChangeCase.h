// The five case changes of the sheet's change-case command, each rewriting the letters of a text
// in place; digits, punctuation and every other character stay.
#pragma once

#include <string>

// Every letter the test holds for becomes its conversion.
void ConvertLetters(char16_t* text, int length, bool (*test)(char16_t), char16_t (*conversion)(char16_t));
// Lower-case letters become upper case, every other letter lower case.
void ToggleCase(char16_t* text, int length);
// The first letter and each letter right after a word separator upper case, others lower case.
void TitleCase(char16_t* text, int length);
// A lower-case letter at a sentence start (the text's start, or a sentence end before it with
// only white space between) becomes upper case; an upper-case letter elsewhere lower case.
void SentenceCase(char16_t* text, int length);
// Command cases 0 sentence, 1 lower, 2 upper, 3 title, 4 toggle; any other leaves the text.
void ChangeTextCase(std::u16string& text, int commandCase);
