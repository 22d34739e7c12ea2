/*
 * Finds word boundaries by sorting each UTF-16 unit into a class and scanning while the class
 * stays the same. The three scans clamp pos to the text first, so an out-of-range position is
 * harmless.
 */
#include "platform/richedit/internal/WordBreak.h"

#include "platform/win/WString.h"

#include <algorithm>

namespace qvre {

CharClass ClassOf(WCHAR c)
{
    if (c == u' ' || c == u'\t' || c == u'\u00A0' || c == u'\u3000')
        return CharClass::Space;
    if (c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f')
        return CharClass::Break;
    // Tested after Space, because U+3000 also lies above 0x2E80. Both halves of a surrogate pair
    // land here, so a scan does not stop between them.
    if (c == u'_' || c == u'\'' || c == u'\u2019' || IsCharAlphaNumericW(c) || c >= 0x2E80)
        return CharClass::Letter;
    return CharClass::Punct;
}

LONG NextWordStart(std::u16string_view text, LONG pos)
{
    LONG n = LONG(text.size());
    pos = std::clamp<LONG>(pos, 0, n);
    if (pos >= n)
        return n;
    CharClass k = ClassOf(text[size_t(pos)]);
    if (k == CharClass::Break)
        return pos + 1;
    // In "ab, cd", 0 leads to 2 and 2 to 4; from a space, just the spaces are skipped.
    if (k != CharClass::Space)
        while (pos < n && ClassOf(text[size_t(pos)]) == k)
            ++pos;
    while (pos < n && ClassOf(text[size_t(pos)]) == CharClass::Space)
        ++pos;
    return pos;
}

LONG PrevWordStart(std::u16string_view text, LONG pos)
{
    LONG n = LONG(text.size());
    pos = std::clamp<LONG>(pos, 0, n);
    while (pos > 0 && ClassOf(text[size_t(pos) - 1]) == CharClass::Space)
        --pos;
    if (pos == 0)
        return 0;
    CharClass k = ClassOf(text[size_t(pos) - 1]);
    if (k == CharClass::Break)
        return pos - 1;
    while (pos > 0 && ClassOf(text[size_t(pos) - 1]) == k)
        --pos;
    return pos;
}

LONG WordEnd(std::u16string_view text, LONG pos)
{
    LONG n = LONG(text.size());
    pos = std::clamp<LONG>(pos, 0, n);
    if (pos >= n)
        return n;
    CharClass k = ClassOf(text[size_t(pos)]);
    if (k == CharClass::Break)
        return pos + 1;
    // Started on a space, this runs to the end of the spaces.
    while (pos < n && ClassOf(text[size_t(pos)]) == k)
        ++pos;
    return pos;
}

} // namespace qvre
