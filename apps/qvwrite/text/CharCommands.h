// Case converters of the case-change command: each converts the letters of text[first..last].
#pragma once

void ToSentenceCase(char16_t* text, int first, int last);
void ToLowerCase(char16_t* text, int first, int last);
void ToUpperCase(char16_t* text, int first, int last);
void ToTitleCase(char16_t* text, int first, int last);
void ToggleCase(char16_t* text, int first, int last);
// Position 0, or the first character before it past white space ends a sentence.
bool IsSentenceStart(int pos, const char16_t* text);
