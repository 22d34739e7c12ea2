/*
 * Finds the first place in a range where an expression matches. FindTextW takes candidate starts
 * from an iterator, tests each for a stop character, then lets FindTextFromCurPos match the
 * expression there and applies the whole-word test to the result. Special elements go through a
 * table of checkers that report how many positions they cover, so a match can be longer than its
 * expression. Matching runs forward from the candidate even when the candidates are walked
 * backward.
 */
#include "libs/qvcore/textfind/TextFinder.h"

#include "libs/qvcore/textfind/TextIterators.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <memory>

namespace textFRG {

namespace {

bool IsPlain(const IBaseTextInterface& doc, LONG p)
{
    return !doc.IsSpecialChar(p);
}

LONG SpecChekerStandard(const IBaseTextInterface& doc, LONG p, CharacterSpecial code, LONG)
{
    // The position must be special and carry the same code; a plain character is refused whatever
    // its value. The range end is unused here but belongs to the signature the table needs.
    return doc.IsSpecialChar(p) && doc.GetSpecialChar(p) == code ? 1 : -1;
}

LONG SpecChekerAlwaysOne(const IBaseTextInterface&, LONG, CharacterSpecial, LONG)
{
    // Special positions count too, so this element also matches a paragraph mark or a tab.
    return 1;
}

LONG SpecChekerAnyDigit(const IBaseTextInterface& doc, LONG p, CharacterSpecial, LONG)
{
    return IsPlain(doc, p) && qvwin::IsDigit(doc.GetChar(p)) ? 1 : -1;
}

LONG SpecChekerAnyLetter(const IBaseTextInterface& doc, LONG p, CharacterSpecial, LONG)
{
    return IsPlain(doc, p) && IsCharAlphaW(doc.GetChar(p)) ? 1 : -1;
}

LONG PlainCharacter(const IBaseTextInterface& doc, LONG p, WCHAR ch)
{
    return IsPlain(doc, p) && doc.GetChar(p) == ch ? 1 : -1;
}

LONG SpecChekerCaretCharacter(const IBaseTextInterface& doc, LONG p, CharacterSpecial, LONG)
{
    return PlainCharacter(doc, p, u'^');
}

LONG SpecChekerEmDash(const IBaseTextInterface& doc, LONG p, CharacterSpecial, LONG)
{
    return PlainCharacter(doc, p, u'\u2014');
}

LONG SpecChekerEnDash(const IBaseTextInterface& doc, LONG p, CharacterSpecial, LONG)
{
    return PlainCharacter(doc, p, u'\u2013');
}

// Plain spaces and tabs, at least one.
LONG SpecChekerWhiteSpace(const IBaseTextInterface& doc, LONG p, CharacterSpecial, LONG rangeEnd)
{
    LONG n = 0;
    // The range end is inclusive and the run takes as much as it can. A tab counts only as a
    // special position, a space only as a plain character.
    for (LONG q = p; q <= rangeEnd; ++q, ++n) {
        bool space = doc.IsSpecialChar(q) ? doc.GetSpecialChar(q) == csTab : doc.GetChar(q) == u' ';
        if (!space)
            break;
    }
    return n > 0 ? n : -1;
}

// Decimal digits not starting with 0, at least one.
LONG SpecChekerInteger(const IBaseTextInterface& doc, LONG p, CharacterSpecial, LONG rangeEnd)
{
    LONG n = 0;
    for (LONG q = p; q <= rangeEnd; ++q, ++n) {
        if (!IsPlain(doc, q))
            break;
        WCHAR ch = doc.GetChar(q);
        // Zero is refused only as the first digit: 1050 gives 4, while 012 gives -1 from its first
        // position and 2 from its second.
        if (ch < u'0' || ch > u'9' || (n == 0 && ch == u'0'))
            break;
    }
    return n > 0 ? n : -1;
}

} // namespace

// The index is the CharacterSpecial value, so the order of the rows must follow that enum.
const CTextFinder::SpecialChecker CTextFinder::mFuncArray[kCharacterSpecialCount] = {
    SpecChekerStandard,       // 0 paragraph mark
    SpecChekerStandard,       // 1 tab
    SpecChekerAlwaysOne,      // 2 any character
    SpecChekerAnyDigit,       // 3
    SpecChekerAnyLetter,      // 4
    SpecChekerCaretCharacter, // 5
    SpecChekerEmDash,         // 6
    SpecChekerEnDash,         // 7
    SpecChekerStandard,       // 8
    SpecChekerStandard,       // 9
    SpecChekerStandard,       // 10
    SpecChekerStandard,       // 11 line break
    SpecChekerWhiteSpace,     // 12
    SpecChekerStandard,       // 13
    SpecChekerStandard,       // 14
    SpecChekerInteger,        // 15
};

LONG CTextFinder::IsCharSpecial(const IBaseTextInterface& doc, LONG p, int code, LONG rangeEnd)
{
    if (code < 0 || code >= kCharacterSpecialCount)
        return -1;
    return mFuncArray[code](doc, p, CharacterSpecial(code), rangeEnd);
}

int CTextFinder::CompareTwoTChars(WCHAR d, WCHAR e, int matchCase)
{
    // Case is ignored only for two letters of different case; every other pair must be equal as it
    // stands. For A in the text and a in the expression, the second is raised to A and they match.
    if (matchCase || !IsCharAlphaW(d) || !IsCharAlphaW(e) || (IsCharUpperW(d) && IsCharUpperW(e)) ||
        (IsCharLowerW(d) && IsCharLowerW(e)))
        return d == e ? 1 : 0;
    if (IsCharUpperW(d))
        return qvwin::ToUpper(e) == d ? 1 : 0;
    return qvwin::ToLower(e) == d ? 1 : 0;
}

// Returns the number of positions matched, or 0 for no match. An integer followed by b on the text
// 12b takes 2 positions and then 1, giving 3.
LONG CTextFinder::FindTextFromCurPos(const IDocText& doc, const ITextExpression& expr,
                                     const TextFinderContext& context, LONG start)
{
    const LONG count = expr.GetLength();
    if (count <= 0)
        return 0;
    const bool checkFormats = context.IsCheckerArray() != 0;
    LONG matched = 0;
    LONG i = 0;
    while (i < count) {
        const LONG p = start + matched;
        // Running out of range with elements left is a failure. Equality is enough because a step
        // covers one position or a run that ends by the range end, so p cannot jump past it.
        if (p == context.end + 1)
            break;
        if (expr.IsSpecialChar(i)) {
            LONG r = IsCharSpecial(doc, p, expr.GetSpecialChar(i), context.end);
            if (r == -1)
                break;
            // A run is never shortened to help the next element: an integer followed by a literal
            // 3 cannot match 123, since the integer has taken all three digits.
            matched += r;
        } else {
            if (doc.IsSpecialChar(p))
                break;
            const bool equal = CompareTwoTChars(doc.GetChar(p), expr.GetChar(i), context.matchCase) != 0;
            matched += 1;
            if (!equal)
                break;
        }
        // The conditions hold for the last character matched (the one after it may be formatted
        // otherwise: a bold word followed by plain text is still a bold word).
        if (checkFormats && !context.checkers->Check(FormatContext{&doc, std::max(start, start + matched - 1)}))
            break;
        ++i;
    }
    // A partial match is reported as 0, the same as none; an empty expression also gives 0 and is
    // therefore never found.
    return i == count ? matched : 0;
}

// White space on both sides, by the Unicode tables; nothing past the text's end is read.
bool CTextFinder::IsTextWholeWordOnly(const IDocText& doc, LONG first, LONG last)
{
    // The neighbours come from the whole document, not the search range, and a text edge counts as
    // a boundary. In "a cat" the match 2 to 4 needs only position 1 to be white space.
    if (first > 0 && !qvwin::IsSpace(doc.GetChar(first - 1)))
        return false;
    if (last < doc.GetLength() - 1 && !qvwin::IsSpace(doc.GetChar(last + 1)))
        return false;
    return true;
}

CTextFinder::FoundInfo CTextFinder::FindTextW(const IDocText& doc, const ITextExpression& expr,
                                              const TextFinderContext& context)
{
    return FindTextW(doc, expr, context, {});
}

CTextFinder::FoundInfo CTextFinder::FindTextW(const IDocText& doc, const ITextExpression& expr,
                                              const TextFinderContext& context, std::vector<WCHAR> stopCharacters)
{
    FoundInfo found;
    CTextFinderIterAggregate aggregate(context.direction, context.start, context.end);
    std::unique_ptr<IDocTextIterator> it(aggregate.CreateIterator());
    if (!it)
        return found;
    for (it->First(); !it->IsDone(); it->Next()) {
        const LONG candidate = it->CurrentItem();
        if (!stopCharacters.empty()) {
            // The stop test comes before the match, so a candidate that is a stop character ends
            // the search even if the expression would match there.
            const WCHAR ch = doc.GetChar(candidate);
            if (std::find(stopCharacters.begin(), stopCharacters.end(), ch) != stopCharacters.end()) {
                found.position = candidate;
                found.stopped = 1;
                return found;
            }
        }
        const LONG m = FindTextFromCurPos(doc, expr, context, candidate);
        // The last position is inclusive, hence the -1. A match that fails the whole-word test
        // does not end the search. Going backward over aaa for aa, candidate 2 runs out of range
        // and candidate 1 gives position 1, length 2.
        if (m > 0 && (!context.wholeWord || IsTextWholeWordOnly(doc, candidate, candidate + m - 1))) {
            found.position = candidate;
            found.length = m;
            return found;
        }
    }
    return found;
}

} // namespace textFRG
