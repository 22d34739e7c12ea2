// Words as the control moves by them: a word is a stretch of letters and digits, or of
// punctuation, with the spaces after it; a paragraph mark is a word of its own.
#pragma once

#include "platform/win/WinDef.h"

#include <string_view>

namespace qvre {

enum class CharClass { Space, Break, Punct, Letter };

CharClass ClassOf(WCHAR c);

// The start of the next word after pos (the end of the text when there is none).
LONG NextWordStart(std::u16string_view text, LONG pos);
// The start of the word before pos, or of the word holding it.
LONG PrevWordStart(std::u16string_view text, LONG pos);
// The end of the word holding pos, before its trailing spaces.
LONG WordEnd(std::u16string_view text, LONG pos);

} // namespace qvre
