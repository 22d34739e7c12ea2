// One search of the find and replace panes in the document the active view edits: the
// request keeps its options, the range of the next step and the last match; each find-next is
// one step that goes through the text body, the cells of the tables it meets and, at the end
// of its range, on from the other end once the user agrees.
#pragma once

#include "libs/qvcore/textfind/TextInterfaces.h"

#include <memory>
#include <string>
#include <string_view>

class CTextBody;
namespace textFRG {
class CStyleFormat;
class CFontFormat;
} // namespace textFRG

// The last match of a search, with where the search began and the range it covers.
struct FindMatch {
    std::u16string m_text;
    INT m_nDirection = 0;
    INT m_nOrigin = 0;
    CTextBody* m_pOriginBody = nullptr;
    INT m_nPosition = 0;
    INT m_nLength = 0;
    INT m_nState = 0;
    CTextBody* m_pBody = nullptr;
    INT m_nRangeStart = 0;
    INT m_nRangeEnd = 0;
};

struct FindRequest {
    enum Direction : INT { Down = 0, Up = 1, All = 2 };
    // 0 first pass down from the caret, 1 second pass from the start, 2 first pass up from the
    // caret, 3 second pass up from the end, 4 inside the selection, 5 after the selection (up:
    // from the end), 6 before the selection.
    enum State : INT {
        FirstDown = 0,
        SecondDown = 1,
        FirstUp = 2,
        SecondUp = 3,
        InSelection = 4,
        AfterSelection = 5,
        BeforeSelection = 6
    };

    FindRequest();
    ~FindRequest();
    FindRequest(const FindRequest&) = delete;
    FindRequest& operator=(const FindRequest&) = delete;

    // Creates the style condition, or changes the one there is.
    void SetStyle(textFRG::Style style);
    // Creates the font condition from the record, or sets its face, effects, size and colour.
    void SetFont(const textFRG::Font& font);

    INT m_nDirection = Down;
    INT m_bWholeWord = 0;
    INT m_bMatchCase = 0;
    std::unique_ptr<textFRG::CStyleFormat> m_pStyleFormat;
    std::unique_ptr<textFRG::CFontFormat> m_pFontFormat;
    INT m_nStart = -1;
    INT m_nEnd = -1;
    INT m_nState = FirstDown;
    std::unique_ptr<FindMatch> m_pLast;
    // Set by the replace pane after it replaced the last match; the next step clears it.
    BYTE m_bAfterReplace = 0;
    INT m_nReplaceLength = 0;
};

// One step of the search in the active view's active body: selects the next match and scrolls
// it into view, or asks whether to go on from the other end, or ends the search with its
// message. True while the request holds a match; an empty text or no view finds nothing.
// newMatch, when given, tells whether this step selected a match of its own (a question
// answered no keeps the earlier match and selects nothing).
BOOL FindNextInDocument(FindRequest& request, std::u16string_view text, BOOL* newMatch = nullptr);

// Document order of two places: in one body by position, a cell of a table of the main text
// by the position of its table, two such cells by the tables' order, rows top to bottom and
// cells left to right. Any other pair is not ordered (false both ways).
BOOL IsBefore(const CTextBody* a, int posA, const CTextBody* b, int posB);
