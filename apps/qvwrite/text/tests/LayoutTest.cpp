#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/text/LayoutState.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"

#include <sstream>
#include <vector>

// Rectangles compare field by field.
static bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace {

// The test font's advances at size 100 on the 600-dpi measuring context, in device pixels
// (ppem 236), and their sums back in 0.1 mm.
constexpr int Latin = 118, Space = 59, Cjk = 236;
int Lo(int px) { return int(px * 254.0 / 600 + 0.5); }

using Layout = qvwtest::LayoutTest;

} // namespace

TEST_F(Layout, MeasuresSpansInTenthsOfAMillimetre)
{
    Put(u"Hello world  \rab\u65E5\u672C");
    int ascent = 0;
    const SIZE hello = body->MeasureSpan(0, 5, FALSE, &ascent, nullptr, -1);
    EXPECT_EQ(hello.cx, Lo(5 * Latin));
    EXPECT_EQ(hello.cy, 100);
    EXPECT_EQ(ascent, 80);
    // Trailing spaces count only when asked for.
    EXPECT_EQ(body->MeasureSpan(0, 13, FALSE, nullptr, nullptr, -1).cx, Lo(10 * Latin + Space));
    EXPECT_EQ(body->MeasureSpan(0, 13, TRUE, nullptr, nullptr, -1).cx, Lo(10 * Latin + 3 * Space));
    // Breaks and paragraph marks take no width.
    EXPECT_EQ(body->MeasureSpan(13, 14, FALSE, nullptr, nullptr, -1).cx, 0);
    // A Latin word directly followed by Japanese text: a quarter of the size more (option 50).
    EXPECT_EQ(body->MeasureSpan(14, 18, FALSE, nullptr, nullptr, -1).cx, Lo(2 * Latin) + Lo(2 * Cjk) + 25);
}

TEST_F(Layout, BreaksLinesAtSpacesAndLongWordsWhereTheyNoLongerFit)
{
    Put(u"Hello world and more words here\rABCDEFGHIJKLMNOPQRSTUVWXYZ\r\r");
    body->ReformatAll();
    EXPECT_EQ(Lines(), "0 top 0 h 100 b 80\n"
                       "21 top 100 h 100 b 80\n"
                       "32 top 200 h 100 b 80\n"
                       "52 top 300 h 100 b 80\n"
                       "59 top 400 h 100 b 80\n"
                       "60 top 500 h 100 b 80\n");
    // Every line's segment 0 ends where its text begins.
    EXPECT_EQ((*body->lines[1].segments)[0].end, 21);
}

TEST_F(Layout, TrailingSpacesHangAndOneCharacterAlwaysFits)
{
    Put(u"aaaaaaaaaaaaaaaaaaaa          bb", 1000);
    body->ReformatAll();
    // Twenty letters fill the line; the spaces hang at its end.
    ASSERT_EQ(body->lines.GetCount(), 3);
    EXPECT_EQ(body->lines[1].start, 30);
    body->Reset();
    Put(u"WW", 10);
    body->ReformatAll();
    ASSERT_EQ(body->lines.GetCount(), 3);
    EXPECT_EQ(body->lines[1].start, 1);
}

TEST_F(Layout, ParagraphSpacingTakesTheLargerOfAfterAndBefore)
{
    for (auto [after, before] : {std::pair<SHORT, SHORT>{60, 40}, {40, 60}}) {
        SCOPED_TRACE(after);
        body->Reset();
        Put(u"one\rtwo");
        GParaStyle first = body->GetParaStyle(0), second = body->GetParaStyle(1);
        first.m_nSpaceAfter = {after, 1};
        second.m_nSpaceBefore = {before, 1};
        body->SetParaFormat(0, 1, first);
        body->SetParaFormat(4, 5, second);
        body->ReformatAll();
        EXPECT_EQ(body->lines[0].height, 100 + after);
        EXPECT_EQ(body->lines[1].height, 100 + std::max(0, before - after));
        // From the bottom of the first text to the top of the second: the larger spacing.
        const LineRecord& l0 = body->lines[0];
        const LineRecord& l1 = body->lines[1];
        EXPECT_EQ((l1.top + l1.baseline - 80) - (l0.top + l0.baseline + 20), 60);
    }
}

// After a page or column break the previous paragraph's space after stays on the page before, so
// the next paragraph keeps its whole space before (as Word and LibreOffice print it).
TEST_F(Layout, SpaceBeforeIsWholeAfterAPageOrColumnBreak)
{
    struct Case {
        const char16_t* text;
        int para; // the spaced paragraph
        int before;
    } cases[] = {
        {u"one\r\f\rtwo", 2, 60},   // the break in a paragraph of its own
        {u"one\r\ftwo", 1, 60},      // the break closing the paragraph before
        {u"one\r\b\rtwo", 2, 60},   // a column break
        {u"one\r\rtwo", 2, 20},      // no break: 60 less the 40 after
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(&c - cases));
        body->Reset();
        Put(c.text);
        ASSERT_GT(body->paragraphs.GetCount(), c.para);
        for (int i = 0; i < c.para; ++i) {
            GParaStyle f = body->GetParaStyle(i);
            f.m_nSpaceAfter = {40, 1};
            const int at = body->lines[body->paragraphs[i].firstLine].start;
            body->SetParaFormat(at, at + 1, f);
        }
        GParaStyle spaced = body->GetParaStyle(c.para);
        spaced.m_nSpaceBefore = {60, 1};
        const int at = body->lines[body->paragraphs[c.para].firstLine].start;
        body->SetParaFormat(at, at + 1, spaced);
        body->ReformatAll();
        const LineRecord& first = body->lines[body->paragraphs[c.para].firstLine];
        EXPECT_EQ(first.height, 100 + c.before);
        EXPECT_EQ(first.baseline, 80 + c.before);
    }
}

TEST_F(Layout, LineSpacingRoundsUpAndMinimumHeightRaisesTheBaseline)
{
    Put(u"x");
    GParaStyle f = body->GetParaStyle(0);
    f.m_fLineSpacing = 1.5f;
    body->SetParaFormat(0, 1, f);
    body->SetFontSize(0, 2, 41);
    body->ReformatAll();
    const int single = body->MeasureSpan(0, 1, FALSE, nullptr, nullptr, -1).cy;
    ASSERT_EQ(single, 41);
    EXPECT_EQ(body->lines[0].height, 62);
    const int baseline = body->lines[0].baseline;
    f.m_nLineHeight = {100, 1};
    body->SetParaFormat(0, 1, f);
    body->ReformatAll();
    EXPECT_EQ(body->lines[0].height, 100);
    EXPECT_EQ(body->lines[0].baseline, baseline + 38);
}

TEST_F(Layout, TabsOfEveryKind)
{
    // Stops: left 300, centre 600, right 800, decimal 950 (kinds 0, 1, 2, 3).
    Put(u"a\tb\tcc\tdd\t1.25", 2000);
    GParaStyle f = body->GetParaStyle(0);
    f.m_tabs.Clear();
    f.m_tabs[0] = TabStop{0, 300, 1};
    f.m_tabs[1] = TabStop{1, 600, 1};
    f.m_tabs[2] = TabStop{2, 800, 1};
    f.m_tabs[3] = TabStop{3, 950, 1};
    body->SetParaFormat(0, 1, f);
    body->ReformatAll();
    body->LayoutTabs(CTextBody::GetMeasureDC(FALSE), 0, 0, body->GetTextLength() - 3, 0);
    ASSERT_EQ(body->tabs.GetCount(), 4);
    auto tab = [&](int i) { return std::pair<int, int>{body->tabs[i].x, body->tabs[i].width}; };
    EXPECT_EQ(tab(0), std::make_pair(50, 250));         // left: b at 300
    EXPECT_EQ(tab(1), std::make_pair(350, 250 - 50));    // centre: cc (100) centred on 600
    EXPECT_EQ(tab(2), std::make_pair(650, 800 - 100 - 650)); // right: dd ends at 800
    EXPECT_EQ(tab(3), std::make_pair(800, 950 - 50 - 800));  // decimal: "1" before the point
    // In a centred paragraph a tab is 100 wide from 0.
    f.m_nAlign = 2;
    body->SetParaFormat(0, 1, f);
    body->LayoutTabs(CTextBody::GetMeasureDC(FALSE), 0, 0, body->GetTextLength() - 3, 0);
    EXPECT_EQ(tab(0), std::make_pair(0, 100));
}

// A paragraph of many tabbed cells is broken where its tabs run past the right edge: each line
// holds what fits, its tabs at their stops (measured with the tabs of an earlier layout, the
// first line took the whole paragraph and the tabs after the last stop piled up past the edge).
TEST_F(Layout, TabbedCellsBreakIntoLinesThatFit)
{
    std::u16string s;
    for (int i = 0; i < 40; ++i)
        s += u"c\t";
    Put(s + u"end");
    auto linesFit = [&](int atLeast) {
        const int lines = body->lines.GetCount() - 1;
        ASSERT_GE(lines, atLeast);
        for (int k = 0; k < lines; ++k) {
            const int from = body->lines[k].start, to = body->lines[k + 1].start;
            EXPECT_LE(body->MeasureSpan(from, to, FALSE, nullptr, nullptr, -1).cx, 1000) << k;
        }
    };
    // One stop, the right edge's: two cells a line.
    GParaStyle f = body->GetParaStyle(0);
    f.m_tabs.Clear();
    f.m_tabs.FindOrAdd(TabStop{2, 1000, 1});
    body->SetParaFormat(0, 1, f);
    body->ReformatAll();
    linesFit(20);
    // Left stops every 127 (the default interval) to the right edge.
    f.m_tabs.Reset();
    body->SetParaFormat(0, 1, f);
    body->ReformatAll();
    linesFit(4);
    // The first line: "c" (50 wide) and a tab to each stop in turn.
    const int first = body->FindTabIndexAt(1);
    ASSERT_GE(first, 0);
    EXPECT_EQ(body->tabs[first].x, 50);
    EXPECT_EQ(body->tabs[first].width, TabStops::DefaultInterval - 50);
    EXPECT_EQ(body->tabs[first + 1].x, TabStops::DefaultInterval + 50);
}

// A line's tabs depend on its paragraph and its width alone: laying the paragraph out at other
// widths first (as an import does before the pages are known) changes neither the tabs of the
// last layout nor the paragraph's stops.
TEST_F(Layout, TabsDoNotDependOnEarlierLayoutsAtOtherWidths)
{
    Put(u"a\tb\tc\td\te", 1500);
    GParaStyle f = body->GetParaStyle(0);
    f.m_tabs.Clear();
    f.m_tabs[0] = TabStop{0, 400, 1};
    f.m_nLeftIndent = {200, 1};
    f.m_nFirstIndent = {0, 1};
    body->SetParaFormat(0, 1, f);
    const TabStops given = body->GetParaStyle(0).m_tabs;
    auto layOut = [&](int width) {
        for (int b = 0; b < body->columnBlocks.GetCount(); ++b)
            body->columnBlocks[b].columns[0][0] = width;
        body->ReformatAll();
        std::ostringstream o;
        for (int i = 0; i < body->tabs.GetCount(); ++i)
            o << body->tabs[i].pos << "@" << body->tabs[i].x << "+" << body->tabs[i].width << " ";
        return o.str();
    };
    const std::string once = layOut(1500);
    ASSERT_FALSE(once.empty());
    const std::vector<std::vector<int>> histories = {{1000}, {600, 1000}, {1500, 1500}, {2000}, {1000, 2000, 600}};
    for (const auto& widths : histories) {
        std::string trace;
        for (int w : widths) {
            layOut(w);
            trace += std::to_string(w) + " ";
        }
        SCOPED_TRACE(trace);
        EXPECT_EQ(layOut(1500), once);
        EXPECT_EQ(body->GetParaStyle(0).m_tabs, given);
    }
}

TEST_F(Layout, IndentBeforeTheNextStopCatchesATab)
{
    Put(u"ab\tc");
    GParaStyle f = body->GetParaStyle(0);
    f.m_tabs.Clear();
    f.m_nLeftIndent = {150, 1};
    body->SetParaFormat(0, 1, f);
    body->ReformatAll();
    body->LayoutTabs(CTextBody::GetMeasureDC(FALSE), 0, 0, 4, 0);
    EXPECT_EQ(body->tabs[0].x, 100);
    EXPECT_EQ(body->tabs[0].width, 50);
}

TEST_F(Layout, JustifiedLinesFillTheColumnExceptTheLast)
{
    Put(u"aa bb cc dd ee ff gg hh", 600);
    GParaStyle f = body->GetParaStyle(0);
    f.m_nAlign = 4;
    body->SetParaFormat(0, 1, f);
    body->ReformatAll();
    ASSERT_EQ(body->lines.GetCount(), 3);
    const int firstEnd = body->lines[1].start;
    EXPECT_EQ(body->MeasureRange(0, firstEnd, TRUE, nullptr, nullptr).cx, 600);
    // The last line is measured left-aligned.
    const int last = body->GetTextLength() - 3;
    EXPECT_EQ(body->MeasureRange(firstEnd, last, TRUE, nullptr, nullptr).cx,
              body->MeasureSpan(firstEnd, last, TRUE, nullptr, nullptr, -1).cx);
    EXPECT_EQ(body->CountInnerSpaces(0, 5), 1);
}

TEST_F(Layout, CentredLineReportsHalfItsFreeWidth)
{
    Put(u"abcd  ");
    GParaStyle f = body->GetParaStyle(0);
    f.m_nAlign = 2;
    body->SetParaFormat(0, 1, f);
    body->ReformatAll();
    body->MeasureRange(0, 4, FALSE, nullptr, nullptr);
    EXPECT_EQ(wlayout::AlignmentOffset(), (1000 - 200) / 2);
}

TEST_F(Layout, FindBreakBeforeAndLinePlaces)
{
    Put(u"ab-cd efgh\rx");
    EXPECT_EQ(body->FindBreakBefore(5, 0), 5);
    EXPECT_EQ(body->FindBreakBefore(4, 0), 3);
    EXPECT_EQ(body->FindBreakBefore(2, 0), -1);
    body->hyphenFlags[7] = 2;
    EXPECT_EQ(body->FindBreakBefore(9, 6), 8);
    body->ReformatAll();
    EXPECT_EQ(body->GetLinePlace(0), 5);
}

TEST_F(Layout, ParagraphLosesAndGainsLinesOnReformat)
{
    Put(u"aaaa bbbb cccc dddd eeee ffff");
    body->ReformatAll();
    const int count = body->lines.GetCount();
    body->DeleteRange(5, 29, FALSE);
    body->ReformatRange(0, 5, TRUE, FALSE, TRUE);
    EXPECT_EQ(body->lines.GetCount(), 2);
    body->InsertText(5, u"bbbb cccc dddd eeee ffff", nullptr, FALSE);
    body->SetFontFace(0, body->GetTextLength() - 1, qvwtest::TestFace);
    body->SetFontSize(0, body->GetTextLength() - 1, 100);
    body->ReformatRange(0, 29, TRUE, FALSE, TRUE);
    EXPECT_EQ(body->lines.GetCount(), count);
    EXPECT_EQ(body->lines[1].segments->GetCount(), 1);
}

TEST_F(Layout, AFloatingFrameSplitsTheLinesBesideIt)
{
    std::u16string s;
    for (int i = 0; i < 40; ++i)
        s += u"xx ";
    Put(s);
    // A fixed 200 x 150 frame anchored in the text, placed on the page 400 right of the text
    // area's top-left corner.
    PageFormat& f = doc->GetSection(0).Effective();
    auto* content = new CTextBody(doc, CTextBody::FrameBody);
    doc->bodies.push_back(content);
    auto* frame =
        new CFrame(doc, body, content, f.LeftMargin() + 400, f.TopMargin(), 200, 150, 0, 0, 1, 1, 2, 1, 0, 0, 1);
    content->firstFrame = frame;
    body->anchoredFrames.Append(frame);
    frame->UpdateRect(TRUE);
    auto segments = [&] {
        body->ReformatAll();
        std::ostringstream o;
        for (int a = 0; a < 3; ++a) {
            const SegmentTable& segs = *body->lines[a].segments;
            o << body->lines[a].start << ":";
            for (int k = 0; k < segs.GetCount(); ++k)
                o << " [" << segs[k].x << " " << segs[k].width << " " << segs[k].end << "]";
            o << "\n";
        }
        return o.str();
    };
    // Lines 0 and 1 lie beside the frame: three words before it and three after it.
    EXPECT_EQ(segments(), "0: [0 0 0] [400 200 9]\n18: [0 0 18] [400 200 27]\n36: [0 0 36]\n");
    // A frame that text does not flow around leaves the lines whole.
    frame->wrapAround = 0;
    EXPECT_EQ(segments(), "0: [0 0 0]\n24: [0 0 24]\n48: [0 0 48]\n");
}

TEST_F(Layout, ALongParagraphInANarrowColumnFillsEachLine)
{
    // The first probe of the bisection is far too wide: the search must go on below it.
    std::u16string s;
    for (int i = 0; i < 200; ++i)
        s += u"xx ";
    Put(s, 400);
    body->ReformatAll();
    EXPECT_EQ(body->lines[1].start, 9);
    EXPECT_EQ(body->lines[2].start, 18);
}

TEST_F(Layout, ALongParagraphIsMeasuredOnlyAsFarAsEachLineNeeds)
{
    // 4,000 words of 225 (four letters and a space) in a column of 1000: four words a line.
    std::u16string s;
    for (int i = 0; i < 4000; ++i)
        s += u"word ";
    Put(s);
    const long long before = CTextBody::LayoutUnitsForTesting();
    body->ReformatAll();
    const long long measured = CTextBody::LayoutUnitsForTesting() - before;
    ASSERT_EQ(body->lines.GetCount(), 1000 + 1);
    for (int k = 0; k < 1000; ++k)
        ASSERT_EQ(body->lines[k].start, 20 * k) << k;
    // Each line measures a few prefixes of about its own length and looks for a line feed once,
    // not to the end of the paragraph for every line (some 500 times the text).
    EXPECT_LT(measured, 20LL * LONGLONG(s.size()));
}

TEST_F(Layout, AParagraphOfManyLinesIsBrokenToItsEndAndAgainInStepsOfItsLines)
{
    // 30,000 words of 225 (four letters and a space): four words a line in a column of 1000,
    // five in one of 1300, past the 5,000 lines a paragraph was once broken for. The breaks are
    // made anew after each change of the width, to the last line.
    std::u16string s;
    for (int i = 0; i < 30000; ++i)
        s += u"word ";
    Put(s);
    const long long before = CTextBody::LayoutUnitsForTesting();
    for (const int perLine : {4, 5, 4}) {
        SCOPED_TRACE(perLine);
        for (int b = 0; b < body->columnBlocks.GetCount(); ++b)
            body->columnBlocks[b].columns[0][0] = perLine == 4 ? 1000 : 1300;
        body->ReformatAll();
        const int count = 30000 / perLine;
        ASSERT_EQ(body->lines.GetCount(), count + 1);
        for (int k = 0; k < count; ++k)
            ASSERT_EQ(body->lines[k].start, 5 * perLine * k) << k;
    }
    // Each breaking looks at each line a few times, not at every line after it as well (some
    // 3,000 times the text).
    EXPECT_LT(CTextBody::LayoutUnitsForTesting() - before, 3 * 20LL * LONGLONG(s.size()));
}

TEST_F(Layout, AFreshTextOfManyParagraphsMovesEachParagraphsFirstLineOnce)
{
    // 3,000 paragraphs of twelve words of 225 (four letters and a space): three lines each in
    // a column of 1000. Laying them out at once inserts two lines into each; every line inserted
    // moved the first line of every paragraph after it (some 9 million moves).
    std::u16string paragraph;
    for (int i = 0; i < 12; ++i)
        paragraph += u"word ";
    paragraph += u"\r";
    std::u16string s;
    for (int p = 0; p < 3000; ++p)
        s += paragraph;
    s.pop_back();
    Put(s);
    const long long before = CTextBody::LayoutUnitsForTesting();
    body->ReformatAll();
    const long long units = CTextBody::LayoutUnitsForTesting() - before;
    ASSERT_EQ(body->paragraphs.GetCount(), 3000 + 1);
    ASSERT_EQ(body->lines.GetCount(), 9000 + 1);
    const int length = int(paragraph.size());
    for (int p = 0; p < 3000; ++p) {
        ASSERT_EQ(body->paragraphs[p].firstLine, 3 * p) << p;
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(body->lines[3 * p + k].start, p * length + 20 * k) << p << " " << k;
        ASSERT_EQ(body->FindParagraphAt(p * length + 30), p);
        ASSERT_EQ(body->FindParagraphOfLine(3 * p + 2), p);
    }
    // The measuring looks at each line a few times; the paragraphs' first lines move once each.
    EXPECT_LT(units, 30LL * LONGLONG(s.size()));
}

TEST_F(Layout, AFreshTextOfManyPageBreaksMovesEachBlocksFirstLinesOnce)
{
    // 1,500 paragraphs of twelve words of 225, three lines each, each closed by a page break
    // that starts a block: laying them out inserts two lines into each, and every line inserted
    // moved the first lines of every block after it (some 2 million moves). The same text without
    // the breaks is the measure of the rest of the work.
    std::u16string paragraph;
    for (int i = 0; i < 12; ++i)
        paragraph += u"word ";
    long long work[2] = {};
    for (const bool breaks : {false, true}) {
        SCOPED_TRACE(breaks);
        body->Reset();
        std::u16string s;
        for (int p = 0; p < 1500; ++p)
            s += paragraph + (breaks ? u"\r\f" : u"\r ");
        Put(s);
        const long long before = CTextBody::LayoutUnitsForTesting();
        body->ReformatAll();
        work[breaks] = CTextBody::LayoutUnitsForTesting() - before;
        if (!breaks)
            continue;
        ASSERT_GT(body->columnBlocks.GetCount(), 1500);
        // Each block's columns start at the line that holds its start, wherever the moves wait.
        for (int b = 0; b + 1 < body->columnBlocks.GetCount(); ++b) {
            const ColumnBlock& block = body->columnBlocks[b];
            ASSERT_EQ(block.firstLine[0], body->FindLineAt(block.start)) << b;
        }
    }
    EXPECT_LT(work[1] - work[0], 20LL * 1500);
}

TEST_F(Layout, EmptyParagraphsGoBelowAFrameThatLeavesNoRoomBesideIt)
{
    Put(u"a\r\r\rb");
    PageFormat& f = doc->GetSection(0).Effective();
    auto* content = new CTextBody(doc, CTextBody::FrameBody);
    doc->bodies.push_back(content);
    // A frame 300 high across the whole column, first far below the text.
    auto* frame =
        new CFrame(doc, body, content, f.LeftMargin(), f.TopMargin() + 5000, 1000, 300, 0, 0, 1, 1, 2, 1, 0, 0, 1);
    content->firstFrame = frame;
    body->anchoredFrames.Append(frame);
    frame->UpdateRect(TRUE);
    // The top of each paragraph's last line.
    auto tops = [&] {
        body->ReformatAll();
        std::vector<int> out;
        for (int p = 0; p + 1 < body->paragraphs.GetCount(); ++p)
            out.push_back(body->lines[body->paragraphs[p + 1].firstLine - 1].top);
        return out;
    };
    const std::vector<int> free = tops();
    ASSERT_EQ(free.size(), 4u);
    const int h = free[1];
    ASSERT_GT(h, 0);
    EXPECT_EQ(free, (std::vector<int>{0, h, 2 * h, 3 * h}));
    // Moved to start below the first line: the empty paragraphs and the text after them stand
    // below it, one line apart.
    const int top = h + h / 2, bottom = top + 300;
    frame->y = f.TopMargin() + top;
    frame->UpdateRect(FALSE);
    const std::vector<int> across = tops();
    EXPECT_EQ(across[0], 0);
    EXPECT_GE(across[1], bottom);
    EXPECT_LT(across[1], bottom + h);
    EXPECT_EQ(across[2], across[1] + h);
    EXPECT_EQ(across[3], across[2] + h);
    // A frame that leaves a column's room beside it keeps the empty paragraphs beside it.
    frame->x = f.LeftMargin() + 600;
    frame->width = 400;
    frame->UpdateRect(FALSE);
    EXPECT_EQ(tops(), free);
}

TEST_F(Layout, MovingAFloatingFrameReflowsTheTextOfItsPage)
{
    std::u16string s;
    for (int i = 0; i < 40; ++i)
        s += u"xx ";
    Put(s);
    PageFormat& f = doc->GetSection(0).Effective();
    auto* content = new CTextBody(doc, CTextBody::FrameBody);
    doc->bodies.push_back(content);
    // Placed below the text first, then moved beside its first lines: the move alone lays the
    // lines out around it, and moving it away again makes them whole.
    auto* frame =
        new CFrame(doc, body, content, f.LeftMargin() + 400, f.TopMargin() + 2000, 200, 150, 0, 0, 1, 1, 2, 1, 0, 0, 1);
    content->firstFrame = frame;
    body->anchoredFrames.Append(frame);
    frame->UpdateRect(TRUE);
    body->ReformatAll();
    auto firstLine = [&] {
        const SegmentTable& segs = *body->lines[0].segments;
        std::ostringstream o;
        for (int k = 0; k < segs.GetCount(); ++k)
            o << "[" << segs[k].x << " " << segs[k].width << " " << segs[k].end << "]";
        return o.str();
    };
    EXPECT_EQ(firstLine(), "[0 0 0]");
    frame->y = f.TopMargin();
    frame->UpdateRect(FALSE);
    EXPECT_EQ(firstLine(), "[0 0 0][400 200 9]");
    frame->y = f.TopMargin() + 2000;
    frame->UpdateRect(FALSE);
    EXPECT_EQ(firstLine(), "[0 0 0]");
}

TEST_F(Layout, IndentExtentCoversTheParagraphsOfTheLines)
{
    Put(u"one\rtwo\rthree");
    body->ReformatAll();
    const int textWidth = doc->GetSection(0).Effective().PrintableWidth();
    body->SetParaLeftIndent(0, 1, 40);
    body->SetParaFirstLineIndent(0, 1, 60);
    body->SetParaRightIndent(0, 1, 30);
    body->SetParaLeftIndent(4, 5, 20);
    body->SetParaFirstLineIndent(4, 5, 20);
    body->SetParaRightIndent(4, 5, 10);
    body->ReformatAll();
    ASSERT_EQ(body->lines.GetCount(), 4);
    struct Case {
        int a, b;
        RECT extent;
    } cases[] = {
        {0, -1, {40, 0, textWidth - 30, 100}},
        {0, 2, {20, 0, textWidth - 10, 200}},
        {1, 3, {0, 0, textWidth, 200}},
    };
    for (const Case& c : cases) {
        RECT out{};
        body->GetIndentExtent(c.a, out, c.b);
        EXPECT_EQ(out, c.extent) << c.a << ", " << c.b;
    }
}
