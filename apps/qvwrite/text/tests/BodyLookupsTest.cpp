/*
 * Exercises the lookups a text body answers from its tables (script runs, tabs, lines, column
 * blocks, frames, borders, styles), together with small table updates and the pattern matches for
 * styles. Several tests overwrite those tables by hand, so the method under test meets a state
 * that is known exactly and doesn't depend on layout. The fixture makes a fresh document and body
 * for each test. With n typed characters, the final paragraph mark stands at GetTextLength() - 3,
 * which is n, and the tables' sentinels normally start at GetTextLength() - 1.
 */
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/formats/GParaStyle.h"

#include <clocale>
#include <cwctype>
#include <string>
#include <utility>
#include <vector>

namespace {

class BodyLookups : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        body = doc->GetMainBody();
    }
    void TearDown() override
    {
        // The document is closed while the base fixture is still up, the reverse of the order in
        // SetUp.
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    // Replaces the whole table, so neither the runs InsertText left behind nor those of the
    // previous case leak in. Nothing is sorted or merged here: callers pass ascending starts, the
    // first at 0.
    void SetRuns(std::vector<std::pair<INT, INT>> runs)
    {
        body->scriptRuns.RemoveAll();
        for (auto [start, eastAsian] : runs)
            body->scriptRuns.Append(ScriptRun{start, eastAsian});
    }
    // Plain pairs let one EXPECT_EQ compare the count, the starts and the script flags together
    // and print them on a mismatch.
    std::vector<std::pair<INT, INT>> Runs() const
    {
        std::vector<std::pair<INT, INT>> out;
        for (int i = 0; i < body->scriptRuns.GetCount(); ++i)
            out.emplace_back(body->scriptRuns[i].start, body->scriptRuns[i].eastAsian);
        return out;
    }
    // Gives the body n pages, page p starting with a line at position p.
    void MakePages(int n)
    {
        while (body->lines.GetCount())
            body->RemoveLine(0);
        body->columnBlocks.RemoveAll();
        body->frameStarts.RemoveAll();
        // The text and the hyphen flags grow by the same n places, which keeps the two aligned by
        // position.
        body->text.OpenGap(0, n);
        body->hyphenFlags.OpenGap(0, n);
        // Runs one step past the pages: entry n is the sentinel of the three tables. On an empty
        // body MakePages(3) makes the length 6, so the lines start at 0, 1, 2 and 5.
        for (int p = 0; p <= n; ++p) {
            LineRecord line = CTextBody::NewLine(p == n ? body->GetTextLength() - 1 : p);
            line.top = 40 * p;
            body->lines.Append(line);
            ColumnBlock block{};
            block.start = line.start;
            block.count = p == n ? ColumnBlock::SentinelCount : 1;
            // Page, block and line p share one number, which is why the tests can compare answers
            // with the frame index itself.
            block.firstLine[0] = p;
            body->columnBlocks.Append(block);
            body->frameStarts.Append(p);
        }
    }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

constexpr char16_t Kanji1 = u'\u65E5', Kanji2 = u'\u672C';

} // namespace

TEST_F(BodyLookups, ScriptRunsFollowOneInsertion)
{
    struct Case {
        const char16_t* after; // the text once the character is in
        std::vector<std::pair<INT, INT>> before;
        char16_t ch;
        int pos;
        std::vector<std::pair<INT, INT>> expected;
    };
    const Case cases[] = {
        // East-Asian inside Latin: Latin, East-Asian, Latin again.
        {u"ab\u65E5cd", {{0, 0}}, Kanji1, 2, {{0, 0}, {2, 1}, {3, 0}}},
        // A second one after the first extends it and pushes the resuming run on.
        {u"ab\u65E5\u672Ccd", {{0, 0}, {2, 1}, {3, 0}}, Kanji2, 3, {{0, 0}, {2, 1}, {4, 0}}},
        // At the end of the text nothing resumes.
        {u"abcd\u65E5", {{0, 0}}, Kanji1, 4, {{0, 0}, {4, 1}}},
        // At the start: a run of its own before the old first run.
        {u"\u65E5abcd", {{0, 0}}, Kanji1, 0, {{0, 1}, {1, 0}}},
        // Latin into Latin only moves what follows.
        {u"abXcd", {{0, 0}, {4, 1}}, u'X', 2, {{0, 0}, {5, 1}}},
        // The run after starts at the position with the same script: it takes the character.
        {u"a\u65E5\u672Cb", {{0, 0}, {1, 1}, {2, 0}}, Kanji1, 1, {{0, 0}, {1, 1}, {3, 0}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        // The body is reused between cases; this clears the typed text and leaves the final
        // paragraph mark.
        body->DeleteRange(0, body->GetTextLength() - 3, FALSE);
        body->InsertText(0, c.after, nullptr, FALSE);
        // InsertText has already updated the runs for the new text. They are set back to the state
        // before the character came in, so that the call below is the one update being measured.
        SetRuns(c.before);
        body->UpdateScriptRunsOnInsert(c.ch, c.pos);
        EXPECT_EQ(Runs(), c.expected) << "case " << n;
    }
}

TEST_F(BodyLookups, ScriptRunsFollowADeletion)
{
    body->InsertText(0, u"ab\u65E5\u672Ccd", nullptr, FALSE);
    struct Case {
        int start, end;
        std::vector<std::pair<INT, INT>> expected;
    };
    // Starts behind the removed range move down by its length: for 0..1 the runs at 2 and 4 go to
    // 1 and 3. Removing 2..4 empties the East-Asian run, and the Latin run after it then joins the
    // one at 0.
    const Case cases[] = {
        {2, 4, {{0, 0}}},                 // the whole East-Asian stretch: one Latin run
        {2, 3, {{0, 0}, {2, 1}, {3, 0}}}, // part of it: the stretch stays, what follows moves
        {0, 1, {{0, 0}, {1, 1}, {3, 0}}},
        {3, 3, {{0, 0}, {2, 1}, {4, 0}}}, // nothing removed
    };
    for (const Case& c : cases) {
        // The table is reset for each case, while the text keeps its six characters throughout;
        // the update is driven by the positions alone.
        SetRuns({{0, 0}, {2, 1}, {4, 0}});
        body->UpdateScriptRunsOnDelete(c.start, c.end);
        EXPECT_EQ(Runs(), c.expected) << c.start << ".." << c.end;
    }
}

TEST_F(BodyLookups, NextKeysAndSpanEnds)
{
    body->InsertText(0, u"ab\tcd\ref\tg", nullptr, FALSE);
    // The tabs stand at 2 and 8. The search looks strictly after the position, so 2 answers 8, and
    // a negative position finds the first tab.
    const std::pair<int, int> tabs[] = {{-5, 2}, {0, 2}, {2, 8}, {5, 8}, {8, -1}, {12, -1}};
    for (auto [pos, next] : tabs)
        EXPECT_EQ(body->GetNextTabPos(pos), next) << pos;
    EXPECT_EQ(body->GetNextFieldPos(0), -1) << "no objects";
    EXPECT_EQ(body->GetNextScriptRunStart(0), -1) << "one script run";

    const int finalMark = body->GetTextLength() - 3;
    const std::pair<int, int> spans[] = {
        {0, 2},  // up to the tab
        {2, 3},  // the tab alone
        {3, 5},  // up to the paragraph end
        {6, 8},  // to the next tab
        {9, finalMark}, // never past the final mark
        {finalMark, finalMark + 1},
    };
    for (auto [pos, end] : spans)
        EXPECT_EQ(body->GetSpanEnd(pos), end) << pos;
}

TEST_F(BodyLookups, TextBetweenPositions)
{
    body->InsertText(0, u"hello", nullptr, FALSE);
    // The start is included and the end is not: 1..3 gives "el". The limit is the body and not the
    // typed text, so 4..6 brings the final paragraph mark along.
    const struct {
        int from, to;
        std::u16string text;
    } cases[] = {{0, 5, u"hello"}, {1, 3, u"el"}, {3, 3, u""}, {4, 2, u""}, {-1, 2, u""}, {0, 99, u""},
                 {4, 6, u"o\r"}};
    for (const auto& c : cases)
        EXPECT_EQ(body->GetTextBetween(c.from, c.to), c.text) << c.from << ".." << c.to;
}

TEST_F(BodyLookups, FramesColumnsAndLineOffsets)
{
    MakePages(3);
    struct Case {
        int frame;
        INT start, end;
    };
    const INT last = body->GetTextLength() - 1;
    for (const Case& c : {Case{0, 0, 1}, Case{1, 1, 2}, Case{2, 2, last}}) {
        INT s = 0, e = 0;
        body->GetFrameTextRange(c.frame, s, e);
        EXPECT_EQ(s, c.start) << c.frame;
        EXPECT_EQ(e, c.end) << c.frame;
        EXPECT_EQ(body->GetFrameFirstLine(c.frame), c.frame);
        EXPECT_EQ(body->GetFrameStartPos(c.frame), c.frame);
        EXPECT_EQ(body->GetFrameSection(c.frame), 0);
    }
    // An empty continuation frame: it begins where the next one does.
    body->frameStarts[1] = 2;
    // Frames 1 and 2 now share a start, so frame 1 holds nothing. Both ends come back as
    // 0x80000000, negative as an INT and so no real position; a caller has to test for it before
    // using the range.
    INT s = 0, e = 0;
    body->GetFrameTextRange(1, s, e);
    EXPECT_EQ(s, INT(0x80000000));
    EXPECT_EQ(e, INT(0x80000000));

    EXPECT_EQ(body->GetLineColumn(2), 0);
    EXPECT_EQ(body->GetColumnFirstLine(1, 0), 1);
    EXPECT_EQ(body->GetColumnStartPos(1, 3), 2) << "a column past the count: the next block's first";
    EXPECT_EQ(body->GetSectionFirstFrame(0), 0);
    EXPECT_EQ(body->GetSectionFirstFrame(5), 0);

    // Two columns in one block: the line's column and its offset from the column's top.
    ColumnBlock& b = body->columnBlocks[0];
    body->columnBlocks.RemoveAt(1);
    b.count = 2;
    b.firstLine[1] = 1;
    EXPECT_EQ(body->GetLineColumn(0), 0);
    EXPECT_EQ(body->GetLineColumn(1), 1);
    EXPECT_EQ(body->GetLineOffsetInColumn(1), 0) << "first line of its column";
    b.firstLine[1] = -1;
    EXPECT_EQ(body->GetLineColumn(1), 0);
    EXPECT_EQ(body->GetLineOffsetInColumn(1), 40);
    EXPECT_EQ(body->GetLineOffsetInColumn(-1), 0);
}

TEST_F(BodyLookups, FontPatterns)
{
    GFontStyle candidate;
    candidate.SetFaceName(u"Serif");
    candidate.m_nSize = 24;
    candidate.m_crColor = 0x0000FF;
    candidate.m_wEffects = 1;
    candidate.m_wEffectMask = 0xFFFF;
    candidate.m_nCharSet = 0;
    // Builds a pattern that constrains nothing, as the first row confirms. It is called again for
    // each row, so no setting carries over to the next.
    auto pattern = [] {
        GFontStyle p;
        p.SetFaceName(u"");
        p.m_nSize = -1;
        p.m_crColor = GFontStyle::AutoColour;
        p.m_wEffects = 0;
        p.m_wEffectMask = 0;
        p.m_nCharSet = 255;
        return p;
    };
    struct Case {
        const char* what;
        void (*set)(GFontStyle&);
        BOOL matches;
    };
    // An effect counts only when the pattern's mask has its bit: effects 2 with mask 2 fails, as
    // the candidate has that bit clear, while effects 2 with mask 0 passes. Face names are
    // compared with case, unlike the style names looked up further down.
    const Case cases[] = {
        {"empty pattern", [](GFontStyle&) {}, TRUE},
        {"same face", [](GFontStyle& p) { p.SetFaceName(u"Serif"); }, TRUE},
        {"face differs in case", [](GFontStyle& p) { p.SetFaceName(u"serif"); }, FALSE},
        {"size", [](GFontStyle& p) { p.m_nSize = 20; }, FALSE},
        {"colour", [](GFontStyle& p) { p.m_crColor = 0x0000FF; }, TRUE},
        {"bold set", [](GFontStyle& p) { p.m_wEffects = 1; p.m_wEffectMask = 1; }, TRUE},
        {"italic required", [](GFontStyle& p) { p.m_wEffects = 2; p.m_wEffectMask = 2; }, FALSE},
        {"unmasked bits ignored", [](GFontStyle& p) { p.m_wEffects = 2; }, TRUE},
        {"character set", [](GFontStyle& p) { p.m_nCharSet = 161; }, FALSE},
    };
    for (const Case& c : cases) {
        GFontStyle p = pattern();
        c.set(p);
        EXPECT_EQ(FontStyleMatchesPattern(candidate, p), c.matches) << c.what;
    }
    // The effect bit still agrees on both sides; clearing the candidate's mask alone is enough to
    // make the match fail.
    GFontStyle unsure = candidate;
    unsure.m_wEffectMask = 0;
    GFontStyle bold = pattern();
    bold.m_wEffects = 1;
    bold.m_wEffectMask = 1;
    EXPECT_FALSE(FontStyleMatchesPattern(unsure, bold)) << "a candidate that does not know the bit";
}

TEST_F(BodyLookups, ParagraphPatterns)
{
    GParaStyle candidate(64, 0, 1.0f);
    candidate.m_nAlign = 2;
    candidate.m_tabs.Clear();
    candidate.m_tabs.FindOrAdd(TabStop{2, 500, 1});
    GParaStyle pattern(1);
    for (int i = 0; i < TabStops::Count; ++i)
        pattern.m_tabs[i].defined = 0;
    // The pattern is the first argument here and the second in FontStyleMatchesPattern. Both
    // arguments have the same type, so a swap would compile.
    EXPECT_TRUE(ParaFormatMatchesPattern(pattern, candidate)) << "nothing defined";
    pattern.m_nLeftIndent = {64, 1};
    EXPECT_TRUE(ParaFormatMatchesPattern(pattern, candidate));
    pattern.m_nSpaceBefore = {10, 1};
    EXPECT_FALSE(ParaFormatMatchesPattern(pattern, candidate)) << "candidate lacks the value";
    pattern.m_nSpaceBefore = {};
    pattern.m_tabs[0] = TabStop{2, 500, 1};
    EXPECT_TRUE(ParaFormatMatchesPattern(pattern, candidate));
    // The position 500 still agrees; the first number alone decides against the match.
    pattern.m_tabs[0] = TabStop{0, 500, 1};
    EXPECT_FALSE(ParaFormatMatchesPattern(pattern, candidate)) << "another kind of stop";
}

TEST_F(BodyLookups, StylesByNameAndInForce)
{
    // "two" is at 4..6, its paragraph mark at 7 and "three" from 8, so positions 5 and 10 lie in
    // different paragraphs.
    body->InsertText(0, u"one two\rthree", nullptr, FALSE);
    EXPECT_EQ(body->GetNamedStyleAt(-1), -1);
    EXPECT_EQ(body->GetNamedStyleAt(body->GetTextLength() - 1), -1);
    // The caret in "two": the heading (named style 1, "#14784") goes on its paragraph.
    body->SetCaret(5);
    body->ApplyStyleByNameId(14784);
    EXPECT_EQ(body->GetNamedStyleAt(5), 1);
    EXPECT_EQ(body->GetNamedStyleAt(10), 0) << "the next paragraph keeps the normal style";
    body->ApplyStyleByNameId(99999); // no such style: nothing changes
    EXPECT_EQ(body->GetNamedStyleAt(5), 1);

    // The lookups return an index and ignore case. The named entry isn't the first one, so a hit
    // can't be mistaken for a plain 0.
    std::vector<FontStyleEntry> table(2);
    table[1].SetName(u"Body Text");
    EXPECT_EQ(FindFontStyleByName(u"body TEXT", table), 1);
    EXPECT_EQ(FindFontStyleByName(u"Heading", table), -1);
    std::vector<ParaStyleEntry> paras(3);
    paras[2].SetName(u"Quote");
    EXPECT_EQ(FindParaStyleByName(u"QUOTE", paras), 2);
    EXPECT_EQ(FindParaStyleByName(u"", paras), 0) << "the first unnamed entry";
}

TEST_F(BodyLookups, ScriptDefaultsAsOneUndoStep)
{
    body->InsertText(0, u"abc", nullptr, FALSE);
    GFontStyle big;
    big.SetFaceName(u"");
    big.m_nSize = 80;
    body->ApplyFontStyle(0, 3, big);
    ASSERT_EQ(body->GetFontStyleAt(1).m_nSize, 80);
    // Drops the steps recorded so far, so that the single undo below can only take back what
    // ResetScriptFonts did.
    doc->undoStack->Clear();
    body->SetSelection(0, 3);
    body->ResetScriptFonts();
    EXPECT_EQ(body->GetFontStyleAt(1).m_nSize, doc->defaultCharFormat.m_nSize);
    doc->UndoSteps(1);
    EXPECT_EQ(body->GetFontStyleAt(1).m_nSize, 80);
}

TEST_F(BodyLookups, BorderGroupsFromRecords)
{
    body->InsertText(0, u"one\rtwo\rthree", nullptr, FALSE);
    // Three values for each of four sides: the third of each triple is 1, the others 0x112233. As
    // the triples are equal, the test doesn't show which triple belongs to which side.
    INT spec[12];
    for (int i = 0; i < 12; ++i)
        spec[i] = i % 3 == 2 ? 1 : 0x112233;
    // Position 8 is the start of "three", so 0..8 covers the first two paragraphs. Of the flags, 4
    // | 8 = 12 remains in sides and 32 does not.
    const BorderGroup g = CTextBody::InitBorderGroup(7, 0, 8, 32 | 4 | 8, spec);
    EXPECT_EQ(g.sides, 12);
    EXPECT_EQ(g.distance, 7);
    EXPECT_EQ(g.top[2], 1);
    EXPECT_EQ(g.left[2], 9) << "sides not set stay unset";
    body->ApplyBorderSpec(g);
    ASSERT_EQ(body->borderGroups.GetCount(), 1);
    EXPECT_EQ(body->borderGroups[0].sides, 12);
    EXPECT_EQ(body->borderGroups[0].top[0], 0x112233);
    EXPECT_EQ(body->AppendBorderGroup(g), 1);
    EXPECT_EQ(body->GetBorderSideWidth(0, 1), -4) << "left is off";
    EXPECT_EQ(body->GetBorderSideWidth(0, 4), CTextBody::BorderSideWidth(g, 4));
    // Two groups exist, so 7 is out of range; it gets the same -4 as a side that is off.
    EXPECT_EQ(body->GetBorderSideWidth(7, 4), -4);
}

TEST_F(BodyLookups, LetterClassFollowsTheCharset)
{
    // Copied into a string because a later setlocale call may overwrite the buffer the pointer
    // refers to.
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    body->InsertText(0, u"\u03B1\u03B2", nullptr, FALSE);
    GFontStyle greek = body->GetFontStyleAt(0);
    greek.m_nCharSet = 161;
    // The changed style is a copy; the text takes it up only once its runs point to the new index,
    // and the locale is chosen from the style at the position.
    body->PointRunsAt(0, 2, SHORT(doc->FindOrAddFontStyle(greek)), 0);
    body->SetCTypeLocaleForCharset(0);
    EXPECT_TRUE(std::iswalpha(wint_t(0x03B1)));
    // The locale belongs to the whole process, so it is put back for later tests. EXPECT above,
    // unlike ASSERT, lets a failure still reach this line.
    std::setlocale(LC_CTYPE, saved.c_str());
}

TEST_F(BodyLookups, DoubleClickOnTextSelectsTheWord)
{
    body->InsertText(0, u"one two three", nullptr, FALSE);
    body->SetCaret(5);
    // The caret is inside "two", with no object there, so the call selects the word; the end 7 is
    // exclusive.
    body->EditObjectOrSelectWord(nullptr);
    EXPECT_EQ(body->selStart, 4);
    EXPECT_EQ(body->selEnd, 7);
}

// Run, line, paragraph and column-block lookups share one range search: the last entry whose key
// is at or below the position, equal keys giving the later entry, the sentinel at or past the
// last key, and 0 for an empty table.
TEST_F(BodyLookups, RangeSearchesAnswerAsOneTable)
{
    struct Case {
        std::vector<int> keys;
        int pos;
        int want;
    };
    // In {0, 2, 4, 4, 4, 9} entries 0 to 4 are at or below 5, so the answer is 4. The last key
    // serves as the sentinel: 9 and 15 both give entry 2 of {0, 4, 9}.
    const Case cases[] = {
        {{}, 0, 0},
        {{}, 1, 0},
        {{0}, 1, 0},
        {{0, 4, 9}, 3, 0},
        {{0, 4, 9}, 4, 1},
        {{0, 4, 9}, 8, 1},
        {{0, 4, 4, 9}, 4, 2},
        {{0, 2, 4, 4, 4, 9}, 5, 4},
        {{0, 2, 2, 9}, 2, 2},
        {{0, 4, 9}, 9, 2},
        {{0, 4, 9}, 15, 2},
        {{0, 2, 4, 6, 8, 10}, 10, 5},
        {{0, 2, 4, 6, 8, 10}, 7, 3},
    };
    // One line per position, so a paragraph's first line is its start.
    while (body->lines.GetCount())
        body->RemoveLine(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pos " << c.pos << ", " << c.keys.size() << " keys");
        body->charRuns.RemoveAll();
        body->paragraphs.RemoveAll();
        body->columnBlocks.RemoveAll();
        for (int k : c.keys) {
            body->charRuns.Append(CharRun{k, 0, 0});
            // A paragraph record starts with a line number, not a position, so it equals the key
            // only while line k starts at position k.
            body->paragraphs.Append(ParaRecord{k, 0, 0});
            ColumnBlock block{};
            block.start = k;
            block.count = 1;
            body->columnBlocks.Append(block);
        }
        EXPECT_EQ(body->FindCharRunAt(c.pos), c.want);
        EXPECT_EQ(body->FindColumnBlockAt(c.pos), c.want);
        while (body->lines.GetCount())
            body->RemoveLine(0);
        for (int k : c.keys)
            body->lines.Append(CTextBody::NewLine(k));
        EXPECT_EQ(body->FindLineAt(c.pos), c.want);
        while (body->lines.GetCount())
            body->RemoveLine(0);
        for (int p = 0; p <= 16; ++p)
            body->lines.Append(CTextBody::NewLine(p));
        EXPECT_EQ(body->FindParagraphAt(c.pos), c.want);
    }
}
