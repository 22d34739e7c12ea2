// Whole-text matching against a wildcard pattern ("*", "?", "[set]", "[!set]"), exact in case;
// the text engine lower-cases typed text before testing it against its link patterns.
#pragma once

#include "platform/win/WinDef.h"

// 1 when the whole text matches the whole pattern, else 0; null strings are empty.
INT MatchWildcard(const char16_t* pattern, const char16_t* text);
