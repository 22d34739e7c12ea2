// The span lists of laid-out paragraph bands.
#include "apps/qvwrite/dialogs/LayoutSpanList.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/text/TextBody.h"

#include <gtest/gtest.h>


namespace {
// Builds a span from its left edge, width, first character and optional character positions. A
// first character of -1 marks a blocked span.
LayoutSpan Text(INT x, INT width, INT first, std::vector<INT> positions = {})
{
    return LayoutSpan{x, width, first, std::move(positions)};
}
} // namespace

TEST(LayoutSpanList, BlockedSpans)
{
    LayoutSpanList empty;
    // An empty list stays empty: there is no text span to block.
    empty.AddBlockedSpan(10, 20);
    EXPECT_EQ(empty.GetCount(), 0);

    // A span that covers two neighbours removes both.
    LayoutSpanList list;
    list.InsertAt(Text(0, 100, 0), 0);
    list.InsertAt(Text(200, 50, 10), 1);
    list.InsertAt(Text(260, 40, 20), 2);
    list.InsertAt(Text(400, 50, 30), 3);
    // The blocked span covers 150 to 310, which swallows 200 to 250 and 260 to 300 whole. Four
    // spans less two plus the new one makes 3, and the span at 400 is not touched.
    list.AddBlockedSpan(150, 160);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[1].x, 150);
    EXPECT_EQ(list[1].firstChar, -1);
    EXPECT_EQ(list[2].x, 400);

    // Starting inside a span extends it and drops its positions.
    LayoutSpanList inside;
    inside.InsertAt(Text(0, 100, 0, {0, 10, 20}), 0);
    // The blocked part runs from 50 to 150, past the old end at 100, so the existing span grows to
    // 150 and no second one is inserted.
    inside.AddBlockedSpan(50, 100);
    ASSERT_EQ(inside.GetCount(), 1);
    EXPECT_EQ(inside[0].width, 150);
    EXPECT_TRUE(inside[0].positions.empty());
    inside.AddBlockedSpan(20, 10); // covered: nothing changes
    EXPECT_EQ(inside[0].width, 150);

    // Reaching the next span moves that span's left edge.
    LayoutSpanList touch;
    touch.InsertAt(Text(0, 100, 0), 0);
    touch.InsertAt(Text(300, 100, 5), 1);
    // The range 200 to 350 runs into the span at 300. That span takes the new left edge 200, and
    // the count stays at 2.
    touch.AddBlockedSpan(200, 150);
    ASSERT_EQ(touch.GetCount(), 2);
    EXPECT_EQ(touch[1].x, 200);
}

TEST(LayoutSpanList, CapacityGrowsAndShrinksByWholeSteps)
{
    // The argument is the step by which capacity changes, so a fifth entry raises it from 4 to 8.
    LayoutSpanList list(4);
    for (int i = 0; i < 5; ++i)
        list.InsertAt(Text(i * 10, 5, i), i);
    EXPECT_EQ(list.GetCapacity(), 8);
    list.RemoveAt(0); // four left: one whole step stands empty
    EXPECT_EQ(list.GetCapacity(), 4);
    list.RemoveAt(0);
    EXPECT_EQ(list.GetCapacity(), 4);
    list.RemoveAt(0);
    list.RemoveAt(0);
    // With one entry left, three places are empty, which is less than a step of 4, so the capacity
    // is kept.
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetCapacity(), 4);
    list.RemoveAt(7); // a bad index does nothing
    EXPECT_EQ(list.GetCount(), 1);
}

// A blocked span between two text spans does not hide the characters of the first.
TEST(LayoutSpanList, CharacterPositions)
{
    LayoutSpanList list;
    list.InsertAt(Text(0, 100, 10, {0, 7, 14}), 0);
    list.InsertAt(Text(120, 50, -1), 1);
    // The characters go on at 13 as if the blocked span were not there. Character 14 is therefore
    // index 1 here, at 209, just as character 11 is index 1 in the first span, at 7.
    list.InsertAt(Text(200, 80, 13, {200, 209}), 2);
    EXPECT_EQ(list.FindCharPosition(10, 9), nullptr);
    ASSERT_NE(list.FindCharPosition(10, 11), nullptr);
    EXPECT_EQ(*list.FindCharPosition(10, 11), 7);
    ASSERT_NE(list.FindCharPosition(10, 14), nullptr);
    EXPECT_EQ(*list.FindCharPosition(10, 14), 209);
}

namespace {

class SpanRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc = new CWDocument;
        body = doc->GetMainBody();
        doc->recordUndo = 0;
    }
    void TearDown() override { doc->OnCloseDocument(); }
    void Put(std::u16string_view text)
    {
        body->InsertText(0, text, nullptr, FALSE);
        // Done after every insertion because the tests read body->lines straight away.
        body->ReformatAll();
    }
    struct Run {
        INT x, width, position;
        // Lets one EXPECT_EQ compare all three values.
        bool operator==(const Run&) const = default;
    };
    // The default of -7 is not the x of any span used here, so seeing it in a result means that no
    // span was taken.
    Run Of(const LayoutSpanList& spans, int line, int span, INT defaultX = -7) const
    {
        Run r{};
        body->GetSpanRun(spans, line, span, defaultX, r.x, r.width, r.position);
        return r;
    }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace

TEST_F(SpanRun, TextBlockedAndEndOfLine)
{
    // Lines: "one\r" 0..3, "two\r\f" 4..8 (a page break), "three\r" 9..14, "four" + the end.
    Put(u"one\rtwo\x0c" u"three\rfour");
    ASSERT_EQ(body->lines.GetCount(), 5);
    ASSERT_EQ(body->lines[1].start, 4);
    // The page break is stored as two characters, so the third line starts at 9 although only
    // eight characters were put in before it.
    ASSERT_EQ(body->lines[2].start, 9);
    GParaStyle indent(1);
    indent.m_nFirstIndent = {300, 1};
    body->SetParaFormat(body->ParagraphStart(2), body->ParagraphStart(2), indent);

    LayoutSpanList text;
    text.InsertAt(LayoutSpan{0, 500, 0, {}}, 0);
    LayoutSpanList blocked;
    blocked.InsertAt(LayoutSpan{600, 100, -1, {}}, 0);
    // Both spans start at character 9 on the indented line. The first ends at 200, before the
    // indent of 300, and the second at 400, beyond it.
    LayoutSpanList early, late;
    early.InsertAt(LayoutSpan{0, 200, 9, {}}, 0);
    late.InsertAt(LayoutSpan{0, 400, 9, {}}, 0);
    struct Case {
        const LayoutSpanList* spans;
        int line, span;
        Run expected;
        const char* what;
    };
    const Case cases[] = {
        {&text, 0, 1, {-7, 0, 4}, "the end of a line: the next line's start"},
        {&text, 0, 0, {0, 500, 0}, "a text span starts at its first character"},
        {&blocked, 0, 0, {600, 100, 3}, "a blocked span in a paragraph's only line ends before its mark"},
        {&text, 1, 1, {-7, 0, 8}, "a line ending with a page break ends before the break"},
        {&blocked, 3, 0, {600, 100, 19}, "a blocked span on the body's last line ends before the end marks"},
        {&early, 2, 0, {-7, 0, 15}, "a span ending before the first-line indent"},
        {&late, 2, 0, {0, 400, 9}, "a span reaching past the indent"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Of(*c.spans, c.line, c.span), c.expected) << c.what;

    // A span beyond the frame's width gives the default.
    if (body->GetChainFrameCount() > 0) {
        LayoutSpanList far;
        far.InsertAt(LayoutSpan{1000000, 10, 4, {}}, 0);
        EXPECT_EQ(Of(far, 1, 0), (Run{-7, 0, 8}));
    }
}
