/*
 * Builds a list paragraph's marker in two steps: the ordinal is added to the starting number and
 * turned into digits, letters or Roman numerals, then the style bits choose the punctuation around
 * it. Bullets and unnumbered paragraphs return before the second step.
 */
#include "platform/richedit/internal/ListMarker.h"

#include <algorithm>

namespace qvre {

namespace {

// Takes the largest value that still fits, again and again. Pairs such as "cm" stand in the table,
// so 1994 gives m, cm, xc, iv: "mcmxciv".
std::u16string Roman(int n, bool upper)
{
    static const std::pair<int, const char*> kDigits[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"},
    };
    std::u16string s;
    n = std::clamp(n, 1, 3999);
    for (auto& [value, digits] : kDigits)
        for (; n >= value; n -= value)
            for (const char* d = digits; *d; ++d)
                s.push_back(WCHAR(upper ? *d - 'a' + 'A' : *d));
    return s;
}

// Counts in base 26 without a zero digit, hence the decrement before each division: 26 gives "z",
// 27 "aa", 28 "ab".
std::u16string Letters(int n, bool upper)
{
    std::u16string s;
    n = std::max(n, 1);
    while (n > 0) {
        --n;
        s.insert(s.begin(), WCHAR((upper ? 'A' : 'a') + n % 26));
        n /= 26;
    }
    return s;
}

} // namespace

std::u16string ListMarker(const ParaProps& p, int ordinal)
{
    int n = int(p.numberingStart) + ordinal;
    std::u16string number;
    // A paragraph that continues its list without a marker of its own shows none, bullet or number.
    if (p.numbering && (p.numberingStyle & 0x7F00) == PFNS_NONUMBER)
        return {};
    switch (p.numbering) {
    case 0: return {};
    case PFN_BULLET: return u"\u2022";
    case PFN_LCLETTER: number = Letters(n, false); break;
    case PFN_UCLETTER: number = Letters(n, true); break;
    case PFN_LCROMAN: number = Roman(n, false); break;
    case PFN_UCROMAN: number = Roman(n, true); break;
    default:
        for (char c : std::to_string(n))
            number.push_back(WCHAR(c));
        break;
    }
    switch (p.numberingStyle & 0x7F00) {
    case PFNS_PARENS: return u"(" + number + u")";
    case PFNS_PERIOD: return number + u".";
    case PFNS_PLAIN: return number;
    case PFNS_NONUMBER: return {};
    // Other styles, zero among them, get a closing parenthesis: "3)".
    default: return number + u")";
    }
}

} // namespace qvre
