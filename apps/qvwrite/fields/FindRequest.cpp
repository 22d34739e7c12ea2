/*
 * Carries out one find-next step from the caret's text body and selects what it finds.
 * FindNextInDocument wraps the request in a Step, whose Run has Prepare choose a range and state,
 * Search look through it, and then either RecordMatch store the hit or EndOfRange wrap round, ask
 * the user or give up. A search descends into table cells where it meets a table's placeholder,
 * and climbs out of a cell into its table's outer body. What lasts between steps lives in the
 * request: its last match, with the origin and first range of the whole search, and its state.
 * Prepare therefore has to run first, because it decides whether that last match still holds.
 */
#include "apps/qvwrite/fields/FindRequest.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/DocRegText.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/TextExpression.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"

#include "libs/qvcore/textfind/FormatCheckers.h"
#include "libs/qvcore/textfind/TextFinder.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <array>
#include <optional>

using textFRG::CTextFinder;

namespace {

// Message ids: Finish shows one of the first two with an OK button, while EndOfRange puts the
// other three as yes/no questions through Ask.
constexpr UINT kNoFurtherMatch = 14632;
constexpr UINT kNotFound = 14635;
constexpr UINT kSearchRest = 15113;
constexpr UINT kFromStart = 15114;
constexpr UINT kFromEnd = 15115;

bool Ask(UINT id) { return AfxMessageBox(id, MB_YESNO | MB_ICONQUESTION) == IDYES; }

// The inclusive end of a body's searchable text. A very short body gives a negative index (length
// 3 gives -1), which SearchBody treats as an empty range.
LONG LastIndex(const CTextBody* body) { return body->GetTextLength() - 4; }

// The finder's one-candidate test, for an object placeholder the search stopped at: the
// expression may name the object itself (^g, ^d, ...).
class CandidateMatch : public CTextFinder {
public:
    // Returns the length of the match at p, or 0 for none. With whole words on, a match whose span
    // p to p + m - 1 is not a whole word also counts as none.
    static LONG At(const textFRG::IDocText& doc, const textFRG::ITextExpression& expr,
                   const TextFinderContext& context, LONG p)
    {
        const LONG m = FindTextFromCurPos(doc, expr, context, p);
        return m > 0 && (!context.wholeWord || IsTextWholeWordOnly(doc, p, p + m - 1)) ? m : 0;
    }
};

// A match in one body's text, counted from that body's start. A null body means no match, so the
// position and length have a meaning only when the conversion to bool gives true.
struct Hit {
    CTextBody* body = nullptr;
    LONG position = -1;
    LONG length = 0;
    explicit operator bool() const { return body != nullptr; }
};

// The table object of one of the document's bodies that shows the cell body's row.
CTextBody* OuterOfCell(const CTextBody* cellBody, CTableItemCell** cell, GFieldTable** part)
{
    *cell = nullptr;
    *part = nullptr;
    if (!cellBody || cellBody->kind != CTextBody::CellBody || !cellBody->document)
        return nullptr;
    for (CTextBody* outer : cellBody->document->bodies) {
        GField* piece = nullptr;
        // Null entries and the cell body itself are passed over. The first body that knows the
        // cell settles the result: if no table field came back with it, the function returns null
        // although *cell is set, so callers must test the returned body and not the cell.
        if (CTableItemCell* found = outer && outer != cellBody ? outer->FindTableCellByBody(cellBody, &piece) : nullptr) {
            *cell = found;
            *part = static_cast<GFieldTable*>(piece);
            return *part ? outer : nullptr;
        }
    }
    return nullptr;
}

// Whether b is one of the document's bodies or the text of a cell of one of their tables,
// found by address only: a body deleted since the last step is never read.
bool IsBodyOf(const CWDocument* doc, const CTextBody* b)
{
    if (!doc || !b)
        return false;
    // The list grows while it is walked, so cells of tables inside cells are reached too. The loop
    // goes by index because push_back may move the elements and would invalidate iterators.
    std::vector<const CTextBody*> pending(doc->bodies.begin(), doc->bodies.end());
    // The cap bounds the walk even if bodies were to contain each other.
    for (size_t i = 0; i < pending.size() && i < 100000; ++i) {
        const CTextBody* outer = pending[i];
        if (!outer)
            continue;
        if (outer == b)
            return true;
        for (CTextBody* cell : TableCellBodies(*outer))
            pending.push_back(cell);
    }
    return false;
}

// The real cells of the rows a table object shows, in reading order.
std::vector<CTableItemCell*> ShownCells(const GFieldTable& part)
{
    std::vector<CTableItemCell*> cells;
    CTable* table = part.m_pTable;
    if (!table)
        return cells;
    // The part's rows are clamped to the table: a part showing rows 2 to 9 of a table with 6 rows
    // yields rows 2 to 5, and a table without rows yields none.
    const int last = std::min(part.GetLastShownRow(), table->GetRowCount() - 1);
    for (int r = std::max(part.m_nFirstRow, 0); r <= last; ++r)
        for (CTableItem* item : table->GetRow(r)->m_items)
            if (item->m_nKind == CTableItem::RealCell) {
                auto* cell = static_cast<CTableItemCell*>(item);
                // Callers use GetContent()->GetBody() on the returned cells without a check, so
                // cells lacking either are dropped here.
                if (cell->GetContent() && cell->GetContent()->GetBody())
                    cells.push_back(cell);
            }
    return cells;
}

// A place in the main text's order: (position in the main text, 0) for the main text itself,
// (its table object's position, 1, row, item) for a cell of one of its tables.
std::optional<std::array<int, 4>> MainOrderKey(const CTextBody* body, int pos)
{
    if (!body)
        return std::nullopt;
    // The second element puts a table's cells between its placeholder and the next character: {40,
    // 0, 0, 0} < {40, 1, 2, 0} < {41, 0, 0, 0}.
    if (body->kind == CTextBody::MainText)
        return std::array<int, 4>{pos, 0, 0, 0};
    if (body->kind != CTextBody::CellBody || !body->document || !body->document->GetMainBody())
        return std::nullopt;
    GField* piece = nullptr;
    CTableItemCell* cell = body->document->GetMainBody()->FindTableCellByBody(body, &piece);
    if (!cell || !piece || !cell->m_pRow || !cell->m_pRow->m_pTable)
        return std::nullopt;
    const TableRow* row = cell->m_pRow;
    const auto at = std::find(row->m_items.begin(), row->m_items.end(), static_cast<CTableItem*>(cell));
    // The position inside the cell is not part of the key, so two places in one cell get equal
    // keys. IsBefore compares positions directly when the bodies are the same.
    return std::array<int, 4>{piece->GetPos(), 1, row->m_pTable->IndexOfRow(row), int(at - row->m_items.begin())};
}

// One find-next step: its options, the body it began in and the body its search ended in.
class Step {
public:
    // Keeps a view of the text and references to the request and view, so all of them must outlive
    // the step.
    Step(FindRequest& request, std::u16string_view text, CWView& view, CTextBody& body)
        : R(request), T(text), view(view), body(&body), expression(text)
    {
        up = R.m_nDirection == FindRequest::Up;
        context.wholeWord = R.m_bWholeWord;
        context.matchCase = R.m_bMatchCase;
        const int kind = 0;
        checkers.reset(textFRG::FormatCheckerArraySimpleFactory::BuildFormatCheckerArray(kind));
        if (checkers) {
            // The checkers get plain pointers to formats the request owns, so the request must not
            // replace them during the step.
            if (R.m_pStyleFormat)
                checkers->Add(R.m_pStyleFormat.get());
            if (R.m_pFontFormat)
                checkers->Add(R.m_pFontFormat.get());
        }
        context.checkers = checkers.get();
        // The finder's direction code: 0 for up, 2 for down, 1 for all.
        context.direction = up ? 0 : R.m_nDirection == FindRequest::Down ? 2 : 1;
    }

    void Run();
    bool Recorded() const { return recorded; }

private:
    void Prepare();
    // Searches from the request's range; a match outside what the state allows does not count.
    Hit Search(CTextBody* from);
    Hit SearchBody(CTextBody* b, LONG start, LONG end, int depth);
    Hit SearchCells(const GFieldTable& part, int depth);
    bool CheckRange(const Hit& hit) const;
    void RecordMatch(const Hit& hit);
    // Searches again over the whole body the last pass ended in.
    bool SearchWhole(INT state, INT rememberedOrigin, bool takeOrigin);
    void Finish();
    void EndOfRange();

    FindRequest& R;
    std::u16string_view T;
    CWView& view;
    CTextBody* body;       // the body the step began in
    CTextBody* lastBody{}; // the body its search ended in
    CWTextExpression expression;
    CTextFinder::TextFinderContext context;
    std::unique_ptr<textFRG::IFormatCheckerArray> checkers;
    bool up = false;
    bool recorded = false;
};

// Sets the request's start, end (inclusive) and state, from one of three sources: the last match
// if the selection still shows it, a selection of several words, or the caret.
void Step::Prepare()
{
    const int selLo = std::min(body->selStart, body->selEnd), selHi = std::max(body->selStart, body->selEnd);
    // Both remembered bodies must still exist before anything reads through them, as
    // LastIndex(L->m_pBody) does below.
    if (const FindMatch* L = R.m_pLast.get();
        L && (!IsBodyOf(body->document, L->m_pBody) || !IsBodyOf(body->document, L->m_pOriginBody))) {
        R.m_pLast.reset();
        R.m_nState = FindRequest::FirstDown;
    }
    if (const FindMatch* L = R.m_pLast.get()) {
        // The search continues only from an untouched match: one at 10 with length 4 needs the
        // selection 10 to 14, the same text, body and direction. After a replacement the
        // selection's end is not compared, since the new text may differ in length.
        const bool sameEnd = R.m_bAfterReplace || selHi == L->m_nPosition + L->m_nLength;
        if (L->m_text != T || L->m_pBody != body || selLo != L->m_nPosition || !sameEnd ||
            L->m_nDirection != R.m_nDirection) {
            R.m_pLast.reset();
            R.m_nState = FindRequest::FirstDown;
        }
    }
    if (const FindMatch* L = R.m_pLast.get()) {
        R.m_nState = L->m_nState;
        if (up) {
            // What a replacement inserted lies at and after the match: the text before it is
            // searched up to the match.
            R.m_nStart = 0;
            // A match at 0 gives the end -1, an empty range, so the step goes on to EndOfRange.
            R.m_nEnd = L->m_nPosition - 1;
        } else {
            // Going on one character later lets matches overlap: "aa" in "aaa" is found at 0 and
            // then at 1. After a replacement of length 3 at 10 the search resumes at 13, so the
            // inserted text is not searched again.
            R.m_nStart = L->m_nPosition + (R.m_bAfterReplace ? R.m_nReplaceLength : 1);
            // This runs to the end of the body even in the InSelection state; CheckRange then
            // rejects hits beyond the selection.
            R.m_nEnd = LastIndex(L->m_pBody);
        }
        return;
    }
    const std::u16string selected = body->GetTextRange(selLo, selHi);
    // The selection limits the search only when it is longer than the text sought and holds a
    // character that is not alphanumeric. Looking for "car", a selected "red car" becomes the
    // range, while a selected "cartoon" does not.
    const bool wordsSelected =
        selected.size() > T.size() &&
        std::any_of(selected.begin(), selected.end(), [](char16_t c) { return !IsCharAlphaNumericW(c); });
    if (wordsSelected) {
        R.m_nStart = selLo;
        // selHi is exclusive and the range end inclusive, hence the 1.
        R.m_nEnd = selHi - 1;
        R.m_nState = FindRequest::InSelection;
    } else if (up) {
        R.m_nStart = 0;
        // A caret at 12 searches 0 to 11; a negative caret position means searching up from the
        // end.
        R.m_nEnd = body->caretPos >= 0 ? body->caretPos - 1 : LastIndex(body);
        R.m_nState = FindRequest::FirstUp;
    } else {
        R.m_nStart = std::max(body->caretPos, 0);
        R.m_nEnd = LastIndex(body);
        R.m_nState = FindRequest::FirstDown;
    }
}

// Finds the first match between start and end, both inclusive, in the search direction. The finder
// halts at each object placeholder (character 1), which is handled here before the rest of the
// range is searched. The depth limit ends the descent into nested tables.
Hit Step::SearchBody(CTextBody* b, LONG start, LONG end, int depth)
{
    if (!b || depth > 8)
        return {};
    CWDocRegText doc(b);
    CTextFinder::TextFinderContext c = context;
    c.start = std::max<LONG>(start, 0);
    c.end = std::min<LONG>(end, doc.GetLength() - 1);
    while (c.start <= c.end) {
        const CTextFinder::FoundInfo found = CTextFinder::FindTextW(doc, expression, c, {char16_t(1)});
        if (!found.IsTextFounded())
            return {};
        if (!found.stopped)
            return {b, found.position, found.length};
        const LONG q = found.position;
        GField* field = b->GetFieldAt(int(q));
        // A table's placeholder is not tested against the expression itself; its shown cells are
        // searched instead. Other objects get the one-candidate test.
        if (field && field->m_nKind == GField::Table) {
            if (Hit hit = SearchCells(*static_cast<GFieldTable*>(field), depth + 1))
                return hit;
        } else if (const LONG m = CandidateMatch::At(doc, expression, c, q)) {
            return {b, q, m};
        }
        // Moving the bound past the placeholder makes the loop advance: after one at 7, a search
        // down resumes at 8 and a search up ends at 6.
        if (up)
            c.end = q - 1;
        else
            c.start = q + 1;
    }
    return {};
}

// Searches the whole text of each cell this part shows, last cell first when going up. Rows shown
// by another part are reached through that part's own field.
Hit Step::SearchCells(const GFieldTable& part, int depth)
{
    std::vector<CTableItemCell*> cells = ShownCells(part);
    if (up)
        std::reverse(cells.begin(), cells.end());
    for (CTableItemCell* cell : cells) {
        CTextBody* b = cell->GetContent()->GetBody();
        if (Hit hit = SearchBody(b, 0, LastIndex(b), depth))
            return hit;
    }
    return {};
}

// Searches the request's range in the given body and, if that is a cell without a match, works
// outwards level by level. It leaves in lastBody the body where a wrap has to continue.
Hit Step::Search(CTextBody* from)
{
    CTextBody* b = from;
    Hit hit;
    // Every step sets its range first: an end below 0 is the empty range before a match or
    // a caret at 0 (going up), never an open one.
    hit = SearchBody(b, std::max(R.m_nStart, 0), R.m_nEnd, 0);
    // From a cell the search goes on in the cells after it, then after its table.
    for (int guard = 0; !hit && b->kind == CTextBody::CellBody && guard < 16; ++guard) {
        CTableItemCell* cell = nullptr;
        GFieldTable* part = nullptr;
        CTextBody* outer = OuterOfCell(b, &cell, &part);
        if (!outer)
            break;
        std::vector<CTableItemCell*> cells = ShownCells(*part);
        if (up)
            std::reverse(cells.begin(), cells.end());
        auto at = std::find(cells.begin(), cells.end(), cell);
        // If the cell is not among the shown ones, the loop starts at the end and does nothing,
        // since at + 1 would step beyond it.
        for (auto it = at == cells.end() ? at : at + 1; it != cells.end() && !hit; ++it) {
            CTextBody* next = (*it)->GetContent()->GetBody();
            hit = SearchBody(next, 0, LastIndex(next), 1);
        }
        if (hit)
            break;
        // The outer body becomes the active one even if nothing is found in it.
        view.SetActiveTextBody(outer);
        b = outer;
        const int fieldPos = part->GetPos();
        // The range leaves out the table's own placeholder, otherwise the cells already searched
        // would be searched again.
        hit = up ? SearchBody(outer, 0, fieldPos - 1, 0) : SearchBody(outer, fieldPos + 1, LastIndex(outer), 0);
    }
    lastBody = b;
    // A rejected hit counts as no hit, which sends Run to EndOfRange and so ends the current
    // state.
    if (hit && !CheckRange(hit))
        return {};
    return hit;
}

// Tells whether a hit still belongs to the current state, measured against the origin and first
// range kept in the last match. Without a last match there is nothing to measure against and the
// hit passes.
bool Step::CheckRange(const Hit& hit) const
{
    const FindMatch* L = R.m_pLast.get();
    if (!L)
        return true;
    const CTextBody* o = L->m_pOriginBody;
    switch (R.m_nState) {
    // After the wrap, hits must lie before the place where the search began: with origin 50 a hit
    // at 49 passes and one at 50 ends the search.
    case FindRequest::SecondDown: return IsBefore(hit.body, int(hit.position), o, L->m_nOrigin);
    case FindRequest::SecondUp: return IsBefore(o, L->m_nOrigin, hit.body, int(hit.position));
    case FindRequest::InSelection:
        if (up)
            return (hit.body == o && hit.position >= L->m_nRangeStart) ||
                   IsBefore(o, L->m_nRangeStart, hit.body, int(hit.position));
        // The whole match has to fit: in a range of 10 to 19, a match of length 4 passes at 16,
        // where it ends at 19, but not at 17.
        return IsBefore(hit.body, int(hit.position + hit.length) - 1, o, L->m_nRangeEnd + 1);
    case FindRequest::AfterSelection:
        return up ? IsBefore(o, L->m_nRangeEnd, hit.body, int(hit.position)) : true;
    case FindRequest::BeforeSelection:
        return up ? true : IsBefore(hit.body, int(hit.position), o, L->m_nRangeStart);
    default: return true;
    }
}

// Stores the hit as the request's last match, then selects it and puts the caret at its start.
// Prepare accepts the match on the next step only while that selection stands.
void Step::RecordMatch(const Hit& hit)
{
    auto match = std::make_unique<FindMatch>();
    // Origin and first range pass from match to match, so a wrapped search is measured from where
    // the whole search began and not from the latest hit.
    if (const FindMatch* L = R.m_pLast.get()) {
        match->m_nOrigin = L->m_nOrigin;
        match->m_pOriginBody = L->m_pOriginBody;
        match->m_nRangeStart = L->m_nRangeStart;
        match->m_nRangeEnd = L->m_nRangeEnd;
    } else {
        match->m_pOriginBody = body;
        match->m_nRangeStart = R.m_nStart;
        match->m_nRangeEnd = R.m_nEnd;
        match->m_nOrigin = up ? INT(hit.position) : R.m_nStart;
    }
    match->m_text = std::u16string(T);
    match->m_nDirection = R.m_nDirection;
    match->m_nPosition = INT(hit.position);
    match->m_nLength = INT(hit.length);
    match->m_nState = R.m_nState;
    match->m_pBody = hit.body;
    R.m_pLast = std::move(match);
    recorded = true;
    if (up) {
        R.m_nStart = 0;
        R.m_nEnd = INT(hit.position);
    } else {
        R.m_nStart = INT(hit.position) + 1;
        R.m_nEnd = LastIndex(hit.body);
    }
    // The hit may lie in another body than the caret, for instance in a table cell, so that body
    // is activated before its selection is set.
    if (view.GetCaretBody() != hit.body)
        view.SetActiveTextBody(hit.body);
    hit.body->SetSelection(int(hit.position), int(hit.position + hit.length));
    hit.body->SetCaret(int(hit.position));
    view.ScrollCaretIntoView();
}

// Ends the whole search: tells the user, takes the caret back to the origin if there had been a
// match, and clears the last match so that the next step starts afresh.
void Step::Finish()
{
    AfxMessageBox(R.m_pLast ? kNoFurtherMatch : kNotFound, MB_OK);
    if (CTextBody* active = view.GetCaretBody())
        active->ClearSelection();
    if (const FindMatch* L = R.m_pLast.get(); L && L->m_pOriginBody) {
        if (view.GetCaretBody() != L->m_pOriginBody)
            view.SetActiveTextBody(L->m_pOriginBody);
        L->m_pOriginBody->ClearSelection();
        L->m_pOriginBody->SetCaret(L->m_nOrigin);
    }
    R.m_pLast.reset();
    R.m_nState = FindRequest::FirstDown;
}

bool Step::SearchWhole(INT state, INT rememberedOrigin, bool takeOrigin)
{
    // When Search climbed out of a cell, the wrap covers the outer body it ended in, not just the
    // cell.
    CTextBody* b = lastBody ? lastBody : body;
    R.m_nState = state;
    R.m_nStart = 0;
    R.m_nEnd = LastIndex(b);
    // Has to be read before RecordMatch, which sets the last match.
    const bool hadMatch = R.m_pLast != nullptr;
    Hit hit = Search(b);
    if (!hit)
        return false;
    RecordMatch(hit);
    // If the first match comes only after the wrap, RecordMatch has taken its origin from the
    // wrapped search, for a search down the start 0. The remembered origin, say 120, replaces it
    // so that later steps stop there.
    if (takeOrigin && !hadMatch && rememberedOrigin > 0)
        R.m_pLast->m_nOrigin = rememberedOrigin;
    return true;
}

// Chooses what follows an exhausted range by direction and state. From a selection, a search down
// goes on to the text after it and then to the text before it; a search up takes them the other
// way round. Without a selection there is one wrap. Answering No leaves the last match in place,
// while running out of states calls Finish.
void Step::EndOfRange()
{
    const FindMatch* L = R.m_pLast.get();
    // Where the search began: up from the caret, the end of the first range (a wrap from the
    // end then stops there, not at its own first match).
    const INT origin = L ? L->m_nOrigin : up ? R.m_nEnd + 1 : R.m_nStart;
    auto searchRange = [&](INT state, INT start, INT end) {
        R.m_nState = state;
        R.m_nStart = start;
        R.m_nEnd = end;
        Hit hit = Search(body);
        if (hit)
            RecordMatch(hit);
        else
            Finish();
    };
    const INT selectionEnd = L ? L->m_nRangeEnd : R.m_nEnd;
    switch (R.m_nDirection) {
    case FindRequest::Down:
    case FindRequest::All: {
        switch (R.m_nState) {
        case FindRequest::FirstDown:
            // Down goes round without asking; all asks unless the search began at the start.
            if (R.m_nDirection == FindRequest::All && (origin <= 0 || !Ask(kFromStart))) {
                if (origin <= 0)
                    Finish();
                return;
            }
            if (!SearchWhole(FindRequest::SecondDown, origin, true))
                Finish();
            return;
        case FindRequest::InSelection:
            if (Ask(kSearchRest))
                searchRange(FindRequest::AfterSelection, selectionEnd + 1, LastIndex(body));
            return;
        case FindRequest::AfterSelection:
            // No origin is passed on here, because in this state CheckRange measures hits against
            // the selection's bounds.
            if (Ask(kFromStart) && !SearchWhole(FindRequest::BeforeSelection, origin, false))
                Finish();
            return;
        default: Finish(); return;
        }
    }
    case FindRequest::Up: {
        switch (R.m_nState) {
        case FindRequest::FirstUp:
            // A search that began at the end has seen the whole text: it ends with its message.
            if (R.m_nEnd >= LastIndex(body)) {
                Finish();
                return;
            }
            if (Ask(kFromEnd) && !SearchWhole(FindRequest::SecondUp, origin, true))
                Finish();
            return;
        case FindRequest::InSelection:
            if (Ask(kSearchRest))
                searchRange(FindRequest::BeforeSelection, 0, L ? L->m_nPosition - 1 : R.m_nEnd);
            return;
        case FindRequest::BeforeSelection:
            if (Ask(kFromEnd) && !SearchWhole(FindRequest::AfterSelection, origin, false))
                Finish();
            return;
        default: Finish(); return;
        }
    }
    default: Finish(); return;
    }
}

void Step::Run()
{
    Prepare();
    // Prepare has used the replacement's details by now; clearing them keeps them from shifting
    // the start of the next step.
    R.m_bAfterReplace = 0;
    R.m_nReplaceLength = 0;
    if (Hit hit = Search(body))
        RecordMatch(hit);
    else
        EndOfRange();
}

} // namespace

FindRequest::FindRequest() = default;
FindRequest::~FindRequest() = default;

void FindRequest::SetStyle(textFRG::Style style)
{
    if (m_pStyleFormat)
        m_pStyleFormat->SetStyle(style);
    else
        m_pStyleFormat = std::make_unique<textFRG::CStyleFormat>(style);
}

void FindRequest::SetFont(const textFRG::Font& font)
{
    // The first call creates the format from the font; later calls update the same object property
    // by property.
    if (!m_pFontFormat) {
        m_pFontFormat = std::make_unique<textFRG::CFontFormat>(font);
        return;
    }
    m_pFontFormat->SetFontName(font.faceName);
    m_pFontFormat->SetStrikeOut((font.styleFlags & textFRG::kFontStrikeOut) != 0);
    m_pFontFormat->SetUnderline((font.styleFlags & textFRG::kFontUnderline) != 0);
    m_pFontFormat->SetBold((font.styleFlags & textFRG::kFontBold) != 0);
    m_pFontFormat->SetItalic((font.styleFlags & textFRG::kFontItalic) != 0);
    m_pFontFormat->SetSize(1, font.size);
    m_pFontFormat->SetColor(1, font.color);
}

// Returns whether the request holds a match after the step, which may be an earlier one: when the
// user declines to go on, the result can be TRUE while *newMatch is FALSE. Empty text or no caret
// body gives FALSE and leaves the request unchanged.
BOOL FindNextInDocument(FindRequest& request, std::u16string_view text, BOOL* newMatch)
{
    if (newMatch)
        *newMatch = FALSE;
    if (text.empty())
        return FALSE;
    CWView* view = GetActiveWView();
    CTextBody* body = view ? view->GetCaretBody() : nullptr;
    if (!body)
        return FALSE;
    Step step(request, text, *view, *body);
    step.Run();
    if (newMatch)
        *newMatch = step.Recorded() ? TRUE : FALSE;
    return request.m_pLast ? TRUE : FALSE;
}

// Compares two places in the main text's order. Places in different bodies need a key each, so a
// body outside the main text and its tables gives FALSE both ways round; FALSE does not prove that
// b comes first.
BOOL IsBefore(const CTextBody* a, int posA, const CTextBody* b, int posB)
{
    if (!a || !b)
        return FALSE;
    if (a == b)
        return posA < posB;
    const auto ka = MainOrderKey(a, posA), kb = MainOrderKey(b, posB);
    return ka && kb && *ka < *kb ? TRUE : FALSE;
}
