// The find engine of find and replace: walks candidate positions of a range forward or backward
// and matches an expression element by element (plain characters with or without case, special
// codes), with whole-word and format conditions. Stateless; everything is static.
#pragma once

#include "libs/qvcore/textfind/FormatCheckers.h"

#include <vector>

namespace textFRG {

class CTextFinder {
public:
    struct TextFinderContext {
        LONG start = 0;    // first position of the range
        LONG end = -1;     // last position of the range, inclusive
        int wholeWord = 0;
        int matchCase = 0;
        IFormatCheckerArray* checkers = nullptr; // not owned
        int direction = 2; // 0 backward; 1 and 2 forward; others find nothing
        int IsCheckerArray() const { return checkers != nullptr && !checkers->IsEmpty() ? 1 : 0; }
    };

    struct FoundInfo {
        LONG position = -1; // -1: nothing found
        LONG length = 0;
        int stopped = 0;    // 1: the search ended on a stop character
        bool IsTextFounded() const { return position != -1; }
    };

    // The first match in the context's direction; {-1, 0, 0} when none.
    static FoundInfo FindTextW(const IDocText& doc, const ITextExpression& expr, const TextFinderContext& context);
    // The same, ending with {candidate, 0, 1} at the first candidate whose character is one of
    // the stop characters.
    static FoundInfo FindTextW(const IDocText& doc, const ITextExpression& expr, const TextFinderContext& context,
                               std::vector<WCHAR> stopCharacters);

    // A special checker: positions matched at p (not past rangeEnd), or -1.
    using SpecialChecker = LONG (*)(const IBaseTextInterface& doc, LONG p, CharacterSpecial code, LONG rangeEnd);
    static const SpecialChecker mFuncArray[kCharacterSpecialCount];

    // Positions matched from p, or -1 (a code outside 0 … 15 matches nothing).
    static LONG IsCharSpecial(const IBaseTextInterface& doc, LONG p, int code, LONG rangeEnd);

protected:
    static LONG FindTextFromCurPos(const IDocText& doc, const ITextExpression& expr, const TextFinderContext& context,
                                   LONG start);
    static int CompareTwoTChars(WCHAR docChar, WCHAR exprChar, int matchCase);
    static bool IsTextWholeWordOnly(const IDocText& doc, LONG first, LONG last);

    friend class CLiteralFinderSingleton;
};

} // namespace textFRG
