/*
 * Finds text by trying each start position in turn, from the low or the high end, comparing unit
 * by unit and then, if asked, checking the neighbouring units.
 */
#include "platform/richedit/internal/Find.h"

#include "platform/richedit/internal/WordBreak.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <string>

namespace qvre {

namespace {

WCHAR Lower(WCHAR c)
{
    WCHAR s[2] = {c, 0};
    CharLowerBuffW(s, 1);
    return s[0];
}

// The caller keeps at + what.size() within the text; there is no bounds check here.
bool MatchAt(std::u16string_view text, std::u16string_view what, size_t at, bool matchCase)
{
    for (size_t i = 0; i < what.size(); ++i) {
        WCHAR a = text[at + i], b = what[i];
        if (a != b && (matchCase || Lower(a) != Lower(b)))
            return false;
    }
    return true;
}

// Neighbours come from the whole text, even outside the searched range; either end of the text
// counts as a boundary.
bool WholeWordAt(std::u16string_view text, size_t at, size_t n)
{
    bool before = at == 0 || ClassOf(text[at - 1]) != CharClass::Letter;
    bool after = at + n >= text.size() || ClassOf(text[at + n]) != CharClass::Letter;
    return before && after;
}

} // namespace

LONG FindInText(std::u16string_view text, std::u16string_view what, LONG from, LONG to, bool forward,
                bool matchCase, bool wholeWord)
{
    LONG n = LONG(text.size());
    from = std::clamp<LONG>(from, 0, n);
    // A reversed range becomes empty and finds nothing.
    to = std::clamp<LONG>(to, from, n);
    LONG w = LONG(what.size());
    if (w == 0 || to - from < w)
        return -1;
    auto ok = [&](LONG at) {
        return MatchAt(text, what, size_t(at), matchCase) && (!wholeWord || WholeWordAt(text, size_t(at), size_t(w)));
    };
    if (forward) {
        for (LONG at = from; at + w <= to; ++at)
            if (ok(at))
                return at;
    } else {
        // The signed index can drop to -1, which ends the loop when from is 0.
        for (LONG at = to - w; at >= from; --at)
            if (ok(at))
                return at;
    }
    return -1;
}

} // namespace qvre
