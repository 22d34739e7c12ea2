// Find next in the active view's document: the passes from the caret and round from the other
// end with their questions, searches inside a selection, in table cells and after a replacement,
// and the document order of places in cells.
#include "apps/qvwrite/fields/FindRequest.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"

#include "libs/qvcore/textfind/FormatCheckers.h"
#include "libs/qvcore/textfind/SpecialCharDictionary.h"
#include "platform/mfc/Exceptions.h"

#include <deque>
#include <string>
#include <vector>

namespace {

// The messages shown, by their string ids, and the answers the next questions get.
std::vector<UINT> g_shown;
// Taken from the front, one for each yes/no question. When it is empty the answer is no.
std::deque<int> g_answers;

// The message hook receives finished text and no id, so the known strings are loaded again and
// compared. A text that matches none of the five gives 0, which makes an unexpected message
// visible in g_shown.
UINT IdOfText(LPCWSTR text)
{
    for (UINT id : {14632u, 14635u, 15113u, 15114u, 15115u}) {
        CString s;
        if (s.LoadString(id) && s == CString(text))
            return id;
    }
    return 0;
}

// Replaces the message box: it records each message and returns without waiting for a user.
int Answer(LPCWSTR text, UINT type, UINT)
{
    g_shown.push_back(IdOfText(text));
    // The low four bits of the type hold the button set. A plain notice returns IDOK and leaves
    // the queued answers for real questions.
    if ((type & 0xF) != MB_YESNO)
        return IDOK;
    // No is the default, so a test that queues nothing also checks that the search stops at the
    // question.
    if (g_answers.empty())
        return IDNO;
    const int a = g_answers.front();
    g_answers.pop_front();
    return a;
}

// Starts the application for each test and works on the document of its active view. The tests set
// text and caret, call FindNextInDocument with a request that remembers its progress, and compare
// the selection and the messages shown.
class FindNext : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        qvwtest::AppFixture::SetUp();
        // The place of a letter in this string is its code, so p is code 0. It is set before the
        // application starts, so that the searches work with these letters.
        textFRG::CSpecialCharDictionarySingleton::ResetForTesting(CString(u"pt?#$^+=dfglwxai"));
        g_shown.clear();
        g_answers.clear();
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        // Set after the start, so messages shown during start-up do not get into g_shown.
        qvmfc::SetMessageBoxHook(&Answer);
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        doc = view->GetWDocument();
        body = doc->GetMainBody();
    }
    void TearDown() override
    {
        qvmfc::SetMessageBoxHook(nullptr);
        // TearDown also runs when an ASSERT in SetUp has failed, so app may still be empty here.
        // The hook is removed before this, which keeps messages of the shutdown away from Answer.
        if (app)
            Finish(*app);
        textFRG::CSpecialCharDictionarySingleton::ResetForTesting(CString());
        qvwtest::AppFixture::TearDown();
    }
    // Selection and caret are set last, on text that is already laid out. The selection is empty,
    // so the search starts at the caret and is not limited to a range.
    void SetText(std::u16string_view text, int caret)
    {
        body->InsertText(0, text, nullptr, TRUE);
        doc->LayoutAllBodies();
        view->OnUpdate(nullptr, 0, nullptr);
        body->SetSelection(caret, caret);
        body->SetCaret(caret);
    }
    // A table of rows x 2 cells after the text, each cell holding its text of texts.
    void AddTable(int rows, const std::vector<std::u16string>& texts)
    {
        // The new table starts with a reference held here. After AppendTo the field keeps the
        // table alive and Release gives that reference back, so table is a borrowed pointer from
        // then on.
        table = new CTable;
        for (int r = 0; r < rows; ++r) {
            auto* row = new TableRow(table, 100);
            table->m_rows.push_back(row);
            for (int c = 0; c < 2; ++c) {
                auto* cell = new CTableItemCell(row, 400);
                row->AddItem(cell);
                auto* content = new CWTableCellContent(body, cell, 400, 100);
                // texts is read row by row and needs rows * 2 entries: row 1, column 0 takes
                // texts[2].
                content->GetBody()->InsertText(0, texts[size_t(r * 2 + c)], nullptr, FALSE);
                cell->SetContent(content);
            }
        }
        part = GFieldTable::AppendTo(body, table);
        table->Release();
        // Inserted before the three closing positions of the body. Documents with a table thus
        // have a paragraph after it that contains "cell", which several tests search for.
        body->InsertText(body->GetTextLength() - 3, u"\rAfter cell", nullptr, FALSE);
        // The layout is renewed before the view hears of the edit, since tables and text were
        // added without it.
        body->ReformatAll();
        view->AfterEdit(0);
    }
    // Does not check its arguments: table must be set, and r and c must name an existing cell.
    CTextBody* CellBody(int r, int c) const
    {
        return table->GetRow(r)->m_items[size_t(c)]->GetCell()->GetContent()->GetBody();
    }
    // "body:start-end" of the active body's selection.
    std::string Selection() const
    {
        // The body is the one with the caret, so the result also shows whether a search has moved
        // from the main text into a cell or back.
        CTextBody* b = view->GetCaretBody();
        std::string name = b == body ? "main" : "cell";
        // table is null in tests without one and after a test has deleted it. Otherwise the cells
        // are compared to find the row and column for the name.
        for (int r = 0; table && r < table->GetRowCount(); ++r)
            for (int c = 0; c < 2; ++c)
                if (CellBody(r, c) == b)
                    name = "cell" + std::to_string(r) + std::to_string(c);
        return name + ":" + std::to_string(b->selStart) + "-" + std::to_string(b->selEnd);
    }

    std::unique_ptr<CWApp> app;
    CWView* view = nullptr;
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
    // Borrowed from the field in part. A test that deletes the field has to set this to null, or
    // Selection would walk through freed rows.
    CTable* table = nullptr;
    GFieldTable* part = nullptr;
};

// From caret 5 no "abc" follows, so question 15114 comes, and after a yes the pass from the start
// finds 0-3. The next call reaches the origin without a match, gives message 14632 and clears the
// request for a new search.
TEST_F(FindNext, AllAsksToGoRoundAndThenEndsWithNoFurtherMatches)
{
    SetText(u"abc middle xyz", 5);
    FindRequest r;
    r.m_nDirection = FindRequest::All;
    g_answers = {IDYES};
    EXPECT_TRUE(FindNextInDocument(r, u"abc"));
    EXPECT_EQ(g_shown, std::vector<UINT>{15114});
    EXPECT_EQ(Selection(), "main:0-3");
    // The caret sits at the start of a match, not at its end. Other tests rely on this when they
    // change direction.
    EXPECT_EQ(body->caretPos, 0);

    g_shown.clear();
    EXPECT_FALSE(FindNextInDocument(r, u"abc"));
    EXPECT_EQ(g_shown, std::vector<UINT>{14632});
    EXPECT_EQ(Selection(), "main:5-5") << "the caret goes back where the search began";
    EXPECT_EQ(r.m_pLast, nullptr);
    EXPECT_EQ(r.m_nState, FindRequest::FirstDown);
}

TEST_F(FindNext, AnsweringNoLeavesTheSearchAsItWas)
{
    SetText(u"abc middle xyz", 5);
    FindRequest r;
    r.m_nDirection = FindRequest::All;
    // No answer is queued, so Answer says no. The call then reports failure and the caret stays at
    // 5.
    EXPECT_FALSE(FindNextInDocument(r, u"abc"));
    EXPECT_EQ(g_shown, std::vector<UINT>{15114});
    EXPECT_EQ(Selection(), "main:5-5");
}

// From caret 9 the match at 12 comes first, then the search goes round to 0 and 4. The fourth call
// meets the origin and fails. Unlike All, Down asks no question on the way.
TEST_F(FindNext, DownGoesRoundWithoutAskingAndStopsAtTheOrigin)
{
    SetText(u"abc abc xyz abc", 9);
    FindRequest r;
    r.m_nDirection = FindRequest::Down;
    std::vector<std::string> found;
    // The bound is one more than the expected number of matches, so a search that fails to stop
    // shows up as an extra entry and not as an endless loop.
    for (int i = 0; i < 4 && FindNextInDocument(r, u"abc"); ++i)
        found.push_back(Selection());
    EXPECT_EQ(found, (std::vector<std::string>{"main:12-15", "main:0-3", "main:4-7"}));
    EXPECT_EQ(g_shown, std::vector<UINT>{14632});
}

TEST_F(FindNext, NothingAnywhereSaysNotFound)
{
    SetText(u"abc", 0);
    FindRequest r;
    r.m_nDirection = FindRequest::All;
    EXPECT_FALSE(FindNextInDocument(r, u"zz"));
    EXPECT_EQ(g_shown, std::vector<UINT>{14635}) << "a search from the start asks nothing";
    // An empty search text is refused.
    EXPECT_FALSE(FindNextInDocument(r, u""));
}

TEST_F(FindNext, UpFromTheEndAsksNothing)
{
    // Caret 7 is the end of the text, so the upward pass covers everything and there is no
    // remainder to ask about.
    SetText(u"abc def", 7);
    FindRequest r;
    r.m_nDirection = FindRequest::Up;
    EXPECT_FALSE(FindNextInDocument(r, u"zz"));
    EXPECT_EQ(g_shown, std::vector<UINT>{14635});
}

TEST_F(FindNext, UpFromAMatchOrACaretAtTheStartSearchesNothingBeforeIt)
{
    // The range before position 0 is empty: it is never read as the whole text.
    SetText(u"ab x ab", 3);
    FindRequest r;
    r.m_nDirection = FindRequest::Up;
    g_answers = {IDNO};
    ASSERT_TRUE(FindNextInDocument(r, u"ab"));
    EXPECT_EQ(Selection(), "main:0-2");
    // Starts as TRUE so that the check below proves that the call wrote FALSE.
    BOOL selected = TRUE;
    // The return value and selected say different things: TRUE because the earlier match still
    // stands, and FALSE because this call selected nothing new.
    EXPECT_TRUE(FindNextInDocument(r, u"ab", &selected)) << "the question answered no keeps the match";
    EXPECT_FALSE(selected);
    EXPECT_EQ(g_shown, std::vector<UINT>{15115});
    EXPECT_EQ(Selection(), "main:0-2");

    body->SetSelection(0, 0);
    body->SetCaret(0);
    // A fresh request has no earlier match to keep, so the same answer no now makes the call
    // return FALSE.
    FindRequest fresh;
    fresh.m_nDirection = FindRequest::Up;
    g_shown.clear();
    g_answers = {IDNO};
    EXPECT_FALSE(FindNextInDocument(fresh, u"ab", &selected));
    EXPECT_FALSE(selected);
    EXPECT_EQ(g_shown, std::vector<UINT>{15115}) << "nothing above the caret: only the question";
}

// After the yes, the pass from the end takes 6-9 and then 2-5. The third call reaches caret 1,
// gives message 14632 and puts the caret back there.
TEST_F(FindNext, UpGoesRoundFromTheEndAndStopsAtTheCaret)
{
    // Nothing above the caret: the pass from the end finds every match below it, nearest the
    // end first, and ends at the caret.
    SetText(u"x abc abc", 1);
    FindRequest r;
    r.m_nDirection = FindRequest::Up;
    g_answers = {IDYES};
    std::vector<std::string> found;
    for (int i = 0; i < 4 && FindNextInDocument(r, u"abc"); ++i)
        found.push_back(Selection());
    EXPECT_EQ(found, (std::vector<std::string>{"main:6-9", "main:2-5"}));
    EXPECT_EQ(g_shown, (std::vector<UINT>{15115, 14632}));
    EXPECT_EQ(Selection(), "main:1-1");
}

TEST_F(FindNext, ATypographicApostropheIsFoundWithThePlainOne)
{
    SetText(u"it\u2019s here", 0);
    FindRequest r;
    EXPECT_TRUE(FindNextInDocument(r, u"it's"));
    EXPECT_EQ(Selection(), "main:0-4");
}

TEST_F(FindNext, ACodeThatNamesAnObjectFindsTheObjectItself)
{
    SetText(u"abcd", 0);
    // The object takes one position, so the text is a, b, object, c, d. The two characters "^p" of
    // the search text match that single position, and the match is 2-5.
    body->InsertField(new GDateTime(2, nullptr), FALSE);
    FindRequest r;
    r.m_nDirection = FindRequest::Down;
    // A date object carries code 0 (p): a match may start at the object.
    EXPECT_TRUE(FindNextInDocument(r, u"^pcd"));
    EXPECT_EQ(Selection(), "main:2-5");
}

// A selected word is usually the last match or a double click, so the search runs on from it. A
// selection of several words limits the search to itself at first.
TEST_F(FindNext, AOneWordSelectionIsNoRangeButAPhraseIs)
{
    SetText(u"one two one two one", 0);
    FindRequest r;
    r.m_nDirection = FindRequest::Down;
    body->SetSelection(0, 3);
    body->SetCaret(3);
    EXPECT_TRUE(FindNextInDocument(r, u"one"));
    // The state shows which pass found the match. FirstDown means that the selected "one" was not
    // taken as a range.
    EXPECT_EQ(r.m_pLast->m_nState, FindRequest::FirstDown);
    EXPECT_EQ(Selection(), "main:8-11");

    FindRequest phrase;
    body->SetSelection(4, 15); // "two one two"
    body->SetCaret(15);
    EXPECT_TRUE(FindNextInDocument(phrase, u"one"));
    EXPECT_EQ(phrase.m_pLast->m_nState, FindRequest::InSelection);
    EXPECT_EQ(Selection(), "main:8-11");
    // The selection holds no further match: the rest of the document is offered.
    g_answers = {IDYES};
    // The occurrence at 16-19 lies outside the selection 4-15. It is reached only after a yes to
    // question 15113, and the state changes to AfterSelection.
    EXPECT_TRUE(FindNextInDocument(phrase, u"one"));
    EXPECT_EQ(g_shown, std::vector<UINT>{15113});
    EXPECT_EQ(Selection(), "main:16-19");
    EXPECT_EQ(phrase.m_pLast->m_nState, FindRequest::AfterSelection);
}

// Cells are searched in reading order at the place of the table in the main text. Within cell01
// the search goes on from 0-3 to 4-7 before it moves to the next cells, and at the end the main
// body is active again.
TEST_F(FindNext, AMatchInACellMakesTheCellActiveAndTheSearchGoesOnThere)
{
    SetText(u"Before", 0);
    AddTable(2, {u"no", u"key key", u"x", u"key"});
    FindRequest r;
    r.m_nDirection = FindRequest::Down;
    std::vector<std::string> found;
    for (int i = 0; i < 5 && FindNextInDocument(r, u"key"); ++i)
        found.push_back(Selection());
    EXPECT_EQ(found, (std::vector<std::string>{"cell01:0-3", "cell01:4-7", "cell11:0-3"}));
    EXPECT_EQ(g_shown, std::vector<UINT>{14632});
    EXPECT_EQ(Selection(), "main:0-0") << "back at the origin in the main text";
}

TEST_F(FindNext, FromACellTheSearchGoesOnAfterTheTableAndUpBeforeIt)
{
    SetText(u"cell Before", 0);
    AddTable(1, {u"a", u"b"});
    view->SetActiveTextBody(CellBody(0, 0));
    FindRequest r;
    r.m_nDirection = FindRequest::Down;
    EXPECT_TRUE(FindNextInDocument(r, u"cell"));
    // The offset of "cell" in the added paragraph, as "After " has 6 characters. The "cell" at
    // position 0 lies before the table and must not be found first on the way down.
    const int after = body->GetTextRange(0, body->GetTextLength() - 3).find(u"After cell") + 6;
    EXPECT_EQ(Selection(), "main:" + std::to_string(after) + "-" + std::to_string(after + 4));

    FindRequest upwards;
    upwards.m_nDirection = FindRequest::Up;
    // Upwards from the cell, the text before the table is next, so the match is 0-4 and not the
    // one in the paragraph after it.
    view->SetActiveTextBody(CellBody(0, 1));
    EXPECT_TRUE(FindNextInDocument(upwards, u"cell"));
    EXPECT_EQ(Selection(), "main:0-4");
}

TEST_F(FindNext, ASearchWhoseCellWasDeletedStartsAgain)
{
    SetText(u"cell Before", 0);
    AddTable(1, {u"a", u"b"});
    view->SetActiveTextBody(CellBody(0, 0));
    FindRequest r;
    r.m_nDirection = FindRequest::Down;
    ASSERT_TRUE(FindNextInDocument(r, u"cell"));
    ASSERT_EQ(view->GetCaretBody(), body);
    ASSERT_NE(r.m_pLast->m_pOriginBody, body) << "the search began in the cell";
    // Both numbers are taken before the deletion, because the field and the record of the last
    // match may change with it.
    const int at = part->GetPos();
    const int match = r.m_pLast->m_nPosition;
    body->DeleteRange(at, at + 1, TRUE);
    // The table went with its field, so the pointer is dropped before Selection is called.
    table = nullptr;
    // The selection still starts at the last match: only the deleted cell tells the search apart.
    body->SetSelection(match, match + 3);
    body->SetCaret(match);
    r.m_bAfterReplace = 1;
    EXPECT_TRUE(FindNextInDocument(r, u"cell"));
    // The deletion moved the text after the table back by one, so its "cell" now starts just
    // before the caret. The new search passes it and goes round to the one at 0.
    EXPECT_EQ(Selection(), "main:0-4");
    EXPECT_EQ(r.m_pLast->m_pOriginBody, body);
}

// After the exchange the text is "aaaa aaa". A search from 0 or 1 would find "aa" within the
// inserted letters. Starting behind them at 3 there is one "a" before the blank, so the next match
// is 5-7.
TEST_F(FindNext, AfterAReplacementTheNextStepStartsBehindIt)
{
    SetText(u"aaa aaa", 0);
    FindRequest r;
    r.m_nDirection = FindRequest::Down;
    ASSERT_TRUE(FindNextInDocument(r, u"aa"));
    EXPECT_EQ(Selection(), "main:0-2");
    // The pane replaces the match by "aa" + "a" (length 3) and marks the request.
    body->DeleteRange(0, 2, FALSE);
    body->InsertText(0, u"aaa", nullptr, FALSE);
    body->SetSelection(0, 3);
    r.m_bAfterReplace = 1;
    r.m_nReplaceLength = 3;
    ASSERT_TRUE(FindNextInDocument(r, u"aa"));
    EXPECT_EQ(Selection(), "main:5-7") << "what was inserted is not searched again";
    // The mark counts for one step and is cleared by the search, so the caller has to set it again
    // after the next replacement.
    EXPECT_EQ(r.m_bAfterReplace, 0);
}

TEST_F(FindNext, ADifferentTextOrDirectionStartsANewSearch)
{
    SetText(u"ab ab ab", 0);
    FindRequest r;
    r.m_nDirection = FindRequest::Down;
    ASSERT_TRUE(FindNextInDocument(r, u"ab"));
    ASSERT_TRUE(FindNextInDocument(r, u"ab"));
    EXPECT_EQ(Selection(), "main:3-5");
    // A changed direction drops the old search. The new one starts at 3, the start of the last
    // match, and finds 0-2. From the end at 5 it would find 3-5 again.
    r.m_nDirection = FindRequest::Up;
    ASSERT_TRUE(FindNextInDocument(r, u"ab"));
    EXPECT_EQ(Selection(), "main:0-2") << "up from the caret at the last match's start";
    EXPECT_EQ(r.m_pLast->m_nOrigin, 0);
}

TEST_F(FindNext, FontConditionsComeFromTheRecord)
{
    FindRequest r;
    textFRG::Font f;
    // Six units for five letters, so that the closing zero is copied too.
    std::char_traits<char16_t>::copy(f.faceName, u"Arial", 6);
    f.styleFlags = textFRG::kFontBold | textFRG::kFontUnderline;
    f.size = 12;
    f.color = 0xFF;
    r.SetFont(f);
    ASSERT_NE(r.m_pFontFormat, nullptr);
    EXPECT_TRUE(r.m_pFontFormat->IsBold());
    f.styleFlags = textFRG::kFontItalic;
    f.size = 14;
    f.faceName[0] = 0;
    // The second call replaces the earlier conditions and does not add to them, so bold is gone.
    // The empty face name gives no condition on the font name, while the colour still in f sets
    // one again.
    r.SetFont(f);
    EXPECT_FALSE(r.m_pFontFormat->IsBold());
    EXPECT_TRUE(r.m_pFontFormat->IsItalic());
    EXPECT_EQ(r.m_pFontFormat->GetSize(), 14);
    EXPECT_TRUE(r.m_pFontFormat->IsColorSet());
    EXPECT_FALSE(r.m_pFontFormat->IsTextFontSelected());
    r.SetStyle(3);
    // The later style replaces the earlier one.
    r.SetStyle(5);
    EXPECT_EQ(r.m_pStyleFormat->GetStyle(), 5);
}

// For places in different bodies, a cell counts as lying between the position of its table and the
// next one. Position at is therefore before a cell, and a cell is before at + 1, whatever the
// offset inside it. Between cells the row decides first and then the column, so cell 0,1 comes
// before cell 1,0.
TEST_F(FindNext, PlacesInCellsFollowTheTablesPositionAndReadingOrder)
{
    SetText(u"Before", 0);
    AddTable(2, {u"a", u"b", u"c", u"d"});
    const int at = part->GetPos();
    struct Case {
        CTextBody* a;
        int pa;
        CTextBody* b;
        int pb;
        // The relation is strict: equal places give FALSE, and so does a null body.
        BOOL before;
    } cases[] = {
        {body, 1, body, 2, TRUE},
        {body, 2, body, 2, FALSE},
        {body, at, CellBody(0, 0), 0, TRUE},
        {CellBody(0, 0), 5, body, at, FALSE},
        {CellBody(0, 0), 5, body, at + 1, TRUE},
        {CellBody(0, 1), 0, CellBody(1, 0), 0, TRUE},
        {CellBody(1, 0), 0, CellBody(0, 1), 0, FALSE},
        {CellBody(0, 0), 0, CellBody(0, 1), 0, TRUE},
        {nullptr, 0, body, 0, FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsBefore(c.a, c.pa, c.b, c.pb), c.before) << c.pa << " " << c.pb;
}

} // namespace
