// Capitalisation corrections on the word just finished (the caret stands behind the delimiter
// that ended it): first letters of sentences and cells, two initial capitals, Caps Lock.
#pragma once

#include "platform/win/WinDef.h"

class CTextBody;

// Option bits, in the order they run: 1 two initial capitals, 4 Caps Lock, 8 first letter in a
// table cell, 2 first letter elsewhere.
void AutoFormatAsYouType(CTextBody* body, int options);
void CapitalizeFirstLetter(CTextBody* body);
void CorrectTwoInitialCaps(CTextBody* body);
// Only while Caps Lock is on; switches it off afterwards.
void CorrectCapsLock(CTextBody* body);

// Back over spaces and tabs from pos: a paragraph end or the text start.
BOOL IsParagraphStartBefore(int pos, CTextBody* body);
// pos > 2 holds a space after '!', '.' or '?' that follows two word characters.
BOOL IsAfterSentenceEnd(int pos, CTextBody* body);
// Every character of [first, last] is upper case; an empty run is not.
BOOL IsUpperRun(int first, int last, CTextBody* body);
