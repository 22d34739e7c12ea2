/*
 * Sets paragraph borders, shading and columns on a small body and reads back the groups and blocks
 * that the body keeps for them. A border group is a half-open span of text positions over whole
 * paragraphs; setting borders on part of one splits it, and setting equal ones with joining merges
 * neighbours. Border widths also feed the column gaps and the extents beyond the text. The undo
 * tests clear the stack after preparing their text, so that the undo calls meet just the edits
 * made after that.
 */
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"

#include <array>

namespace {

class Borders : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        body = doc->GetMainBody();
        body->InsertText(0, u"aa\rbb\rcc\rdd", nullptr, FALSE); // paragraphs at 0, 3, 6, 9
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    // Builds the flat array that SetParaBorder takes: four triples with the line style at index 2
    // of each. Index 8 is the style of the third triple, which comes back as the group's top; a
    // negative topStyle leaves it like the other sides.
    static std::array<INT, 12> Spec(INT style, INT topStyle = -1)
    {
        std::array<INT, 12> s{};
        for (int i = 0; i < 4; ++i)
            s[size_t(i * 3 + 2)] = style;
        if (topStyle >= 0)
            s[8] = topStyle;
        return s;
    }
    // Spans come out in the order the body stores them, as start and end, with the end one past
    // the last position covered.
    std::vector<std::pair<int, int>> Spans() const
    {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < body->borderGroups.GetCount(); ++i)
            out.push_back({body->borderGroups[i].start, body->borderGroups[i].end});
        return out;
    }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace

TEST_F(Borders, ToggleRemoveAndRepeat)
{
    const auto box = Spec(1);
    body->SetParaBorder(0, 32 + 15, box.data(), 5, 5, FALSE);
    // The range ended at 5, the mark of "bb", and the group covers both paragraphs up to 6, where
    // "cc" starts.
    ASSERT_EQ(Spans(), (std::vector<std::pair<int, int>>{{0, 6}}));
    EXPECT_EQ(body->borderGroups[0].sides, 15);
    // Without bit 32 the named side is toggled: the left bit takes 15 to 14, and the same call
    // again brings it back to 15.
    body->SetParaBorder(0, 1, box.data(), 5, 5, FALSE);
    EXPECT_EQ(body->borderGroups[0].sides, 14);
    body->SetParaBorder(0, 1, box.data(), 5, 5, FALSE);
    EXPECT_EQ(body->borderGroups[0].sides, 15);
    // Cleared first, so that the check after the next call sees that call's effect alone.
    doc->SetModifiedFlag(FALSE);
    body->SetParaBorder(0, 32 + 15, box.data(), 5, 5, FALSE);
    EXPECT_FALSE(doc->IsModified()) << "the same borders again change nothing";
    // No side bits at all takes the borders away, and a group left without sides is dropped from
    // the list.
    body->SetParaBorder(0, 0, box.data(), 5, 5, FALSE);
    EXPECT_EQ(body->borderGroups.GetCount(), 0);
}

TEST_F(Borders, GroupsSplitIntoThreeAndJoinBack)
{
    const auto box = Spec(1);
    body->SetParaBorder(0, 32 + 15, box.data(), 5, 8, FALSE); // three paragraphs
    ASSERT_EQ(Spans(), (std::vector<std::pair<int, int>>{{0, 9}}));
    const auto thickTop = Spec(1, 4);
    body->SetParaBorder(3, 32 + 15, thickTop.data(), 5, 5, FALSE);
    // The middle paragraph's new top splits the group. The outer two keep style 1, which the
    // checks on top[2] show.
    ASSERT_EQ(Spans(), (std::vector<std::pair<int, int>>{{0, 3}, {3, 6}, {6, 9}}));
    EXPECT_EQ(body->borderGroups[1].top[2], 4);
    EXPECT_EQ(body->borderGroups[0].top[2], 1);
    EXPECT_EQ(body->borderGroups[2].top[2], 1);
    // Back to the box with joining: one group again.
    body->SetParaBorder(3, 32 + 15, box.data(), 5, 5, TRUE);
    // With the last argument TRUE the changed group merges with equal neighbours on both sides;
    // the earlier call passed FALSE and left three groups.
    EXPECT_EQ(Spans(), (std::vector<std::pair<int, int>>{{0, 9}}));
    // Different distances still join; the first keeps its own.
    body->SetParaBorder(9, 32 + 15, box.data(), 9, 11, TRUE);
    // The text is 11 characters and the body's length is 3 more, 14, so the sentinel position that
    // ends the last group is 13.
    ASSERT_EQ(Spans(), (std::vector<std::pair<int, int>>{{0, 13}})) << "the last group ends at the sentinel";
    EXPECT_EQ(body->borderGroups[0].distance, 5);
}

TEST_F(Borders, AnEmptyParagraphsMarkBordersThatParagraphAlone)
{
    body->InsertText(3, u"\r", nullptr, FALSE); // an empty paragraph at 3: "aa\r\rbb\rcc\rdd"
    const auto box = Spec(1);
    // Position 4 is already the start of "bb". The empty paragraph is just its mark at 3, so a
    // range from 3 to 4 must stop there.
    body->SetParaBorder(3, 32 + 8, box.data(), 5, 4, FALSE);
    EXPECT_EQ(Spans(), (std::vector<std::pair<int, int>>{{3, 4}})) << "the next paragraph is not the range's";
    // Clearing from 4 on must leave the group that ends exactly at 4 untouched.
    body->SetParaBorder(4, 0, box.data(), 5, 7, FALSE);
    EXPECT_EQ(Spans(), (std::vector<std::pair<int, int>>{{3, 4}}));
}

TEST_F(Borders, SpaceAboveCountsAbsentSides)
{
    const auto box = Spec(3);
    body->SetParaBorder(3, 32 + 3, box.data(), 5, 5, FALSE); // left and right only
    // BorderSpaceAbove takes a paragraph index, not a text position. Paragraph 1 is the bordered
    // one and paragraph 2 follows it, so the first check is for a missing top and the second for a
    // missing bottom.
    EXPECT_EQ(body->BorderSpaceAbove(1), 6) << "no top side still gives 0.6 mm";
    EXPECT_EQ(body->BorderSpaceAbove(2), 6);
    EXPECT_EQ(body->BorderSpaceAbove(0), 0);
    body->SetSelection(3, 4);
    // The result is an index into the border groups, so 0 here means the first group was found.
    EXPECT_EQ(body->FindBorderGroupAtSelection(), 0);
}

TEST_F(Borders, ColumnGapsWidenForSideBorders)
{
    ColumnBlock& block = body->columnBlocks[0];
    // The columns have to be in place before the border is set, because SetParaBorder itself
    // widens the gap.
    block.count = 2;
    block.equalWidths = 0;
    block.columns[0][0] = 800;
    block.columns[0][1] = 20;
    block.columns[1][0] = 800;
    const auto sides = Spec(3); // width 10, at distance 5: 17 wide each
    body->SetParaBorder(0, 32 + 3, sides.data(), 5, 2, FALSE);
    EXPECT_EQ(CTextBody::BorderSideWidth(body->borderGroups[0], 1), 17);
    // The gap must hold a right side and a left side, 17 + 17 = 34. The 14 it gains over 20 comes
    // half from each column, 800 - 7 = 793, and the total stays 1620.
    EXPECT_EQ(body->columnBlocks[0].columns[0][1], 34);
    EXPECT_EQ(body->columnBlocks[0].columns[0][0], 793);
    EXPECT_EQ(body->columnBlocks[0].columns[1][0], 793);
}

TEST_F(Borders, UndoRestoresBordersAndShadingPerParagraph)
{
    const auto box = Spec(1);
    body->SetParaBorder(3, 32 + 15, box.data(), 5, 5, FALSE); // the second paragraph only
    // The third value is the density, read back below as 20.
    const INT grey[4] = {0, 0xFFFFFF, 20, 1};
    body->SetParaShading(3, 5, grey, FALSE);
    doc->undoStack->Clear();

    // A box over all four, then undo: the second keeps its box, the others lose theirs.
    const auto thick = Spec(4);
    body->SetParaBorder(0, 32 + 15, thick.data(), 7, 11, FALSE);
    ASSERT_EQ(body->borderGroups.GetCount(), 1);
    doc->undoStack->Undo(-1);
    // Undoing one box over four paragraphs has to bring back different states: the second gets its
    // style 1 at distance 5 again, and the others end up in no group.
    ASSERT_EQ(Spans(), (std::vector<std::pair<int, int>>{{3, 6}}));
    EXPECT_EQ(body->borderGroups[0].left[2], 1);
    EXPECT_EQ(body->borderGroups[0].distance, 5);
    doc->undoStack->Redo(-1);
    EXPECT_EQ(body->borderGroups.GetCount(), 1);

    // Shading over two paragraphs, one of which had its own: undo gives each its state back.
    const INT blue[4] = {0xFF0000, 0xFFFFFF, 50, 1};
    body->SetParaShading(0, 5, blue, FALSE);
    doc->undoStack->Undo(-1);
    ASSERT_EQ(body->shadeGroups.GetCount(), 1);
    EXPECT_EQ(body->shadeGroups[0].start, 3);
    EXPECT_EQ(body->shadeGroups[0].density, 20);
}

TEST_F(Borders, FormatColumnsMakesBlockBoundaries)
{
    // Pairs of column width and the gap after it; a call reads as many pairs as it has columns.
    const INT pairs[12] = {800, 20, 800, 99};
    auto starts = [&] {
        std::vector<int> out;
        // The last block is a sentinel that ends the list, so it is left out of the starts.
        for (int i = 0; i + 1 < body->columnBlocks.GetCount(); ++i)
            out.push_back(body->columnBlocks[i].start);
        return out;
    };
    // The middle two paragraphs: a block of their own, the rest keeps one column.
    body->FormatColumns(2, 4, 7, pairs, FALSE, TRUE);
    // The range 4 to 7 begins and ends inside paragraphs and is widened to whole ones, 3 to 9. The
    // text after it gets a block of its own at 9.
    EXPECT_EQ(starts(), (std::vector<int>{0, 3, 9}));
    const ColumnBlock& two = body->columnBlocks[1];
    EXPECT_EQ(two.Columns(), 2);
    EXPECT_EQ(two.columns[1][1], 0) << "the last gap is dropped";
    EXPECT_EQ(two.separator, 1);
    EXPECT_EQ(two.equalWidths, 0);
    EXPECT_EQ(body->columnBlocks[2].Columns(), 1);
    // The last frame start points at the sentinel block, and both lists have to keep their ends in
    // step when blocks are added or removed.
    EXPECT_EQ(body->frameStarts[body->frameStarts.GetCount() - 1], body->columnBlocks.GetCount() - 1);

    // A range over several blocks absorbs the ones inside it; equal widths share the text width.
    body->FormatColumns(3, 0, 10, pairs, TRUE, FALSE);
    EXPECT_EQ(starts(), (std::vector<int>{0}));
    const ColumnBlock& three = body->columnBlocks[0];
    const int width = doc->GetSection(0).Effective().PrintableWidth();
    EXPECT_EQ(three.Columns(), 3);
    for (int c = 0; c < 3; ++c) {
        // With equal widths the 800s in the pairs are ignored: two gaps of 20 come off the
        // printable width and the rest is divided by three, rounding down.
        EXPECT_EQ(three.columns[c][0], (width - 2 * 20) / 3);
        EXPECT_EQ(three.columns[c][1], c < 2 ? 20 : 0);
    }
    EXPECT_EQ(body->frameStarts.GetCount(), 2);
}

TEST_F(Borders, FormatColumnsWidensGapsForBordersAndWorksPerSection)
{
    const auto sides = Spec(3); // 17 wide at distance 5
    body->SetParaBorder(3, 32 + 3, sides.data(), 5, 5, FALSE);
    const INT pairs[12] = {800, 20, 800, 0};
    body->FormatColumns(2, 3, 5, pairs, FALSE, FALSE);
    const ColumnBlock& block = body->columnBlocks[body->FindColumnBlockAt(3)];
    // The same widths as when the border comes after the columns, so the order of the two commands
    // makes no difference to the result.
    EXPECT_EQ(block.columns[0][1], 34);
    EXPECT_EQ(block.columns[0][0], 793);
    EXPECT_EQ(block.columns[1][0], 793);

    CWDocument* other = new CWDocument;
    CTextBody* main = other->GetMainBody();
    // The breaks take two positions each in the body, which puts "b" at 3 and "c" at 6.
    main->InsertText(0, u"a\bb\bc", nullptr, FALSE); // sections at 0, 3, 6
    main->FormatColumns(2, 0, main->GetTextLength() - 3, pairs, FALSE, FALSE);
    std::vector<int> starts;
    for (int i = 0; i + 1 < main->columnBlocks.GetCount(); ++i)
        starts.push_back(main->columnBlocks[i].start);
    // One call over the whole text still gives a block for each section, since a block doesn't
    // reach across a section break.
    EXPECT_EQ(starts, (std::vector<int>{0, 3, 6}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(main->columnBlocks[i].Columns(), 2);
    // The fixture closes just its own document, so this one has to be closed here.
    other->OnCloseDocument();
}

TEST_F(Borders, UndoingADeletionBringsBackFormatsBordersAndShading)
{
    // "bb\r" is bold, indented, boxed and shaded; "cc" is indented on its own.
    GFontStyle bold;
    bold.SetEffect(GFontStyle::Bold, 1);
    body->ApplyFontStyle(3, 5, bold);
    body->SetParaLeftIndent(3, 5, 120);
    body->SetParaLeftIndent(6, 8, 80);
    const auto box = Spec(2);
    body->SetParaBorder(3, 32 + 15, box.data(), 5, 5, FALSE);
    const INT grey[4] = {0, 0xFFFFFF, 20, 1};
    body->SetParaShading(3, 5, grey, FALSE);
    // Put at the far end of the range to be deleted, so that undo can be seen to restore the caret
    // as well.
    body->SetCaret(7);
    doc->undoStack->Clear();

    // Takes out "\rbb\rc", positions 2 to 6. That removes two paragraph marks, so undo must
    // rebuild the formats of the paragraphs that were merged, not just their characters.
    body->DeleteRange(2, 7, TRUE); // from the end of "aa" into "cc": "aac\rdd"
    ASSERT_EQ(body->GetTextRange(0, body->GetTextLength() - 3), u"aac\rdd");
    doc->undoStack->Undo(1);
    ASSERT_EQ(body->GetTextRange(0, body->GetTextLength() - 3), u"aa\rbb\rcc\rdd");
    EXPECT_EQ(body->GetFontStyleAt(3).GetEffect(GFontStyle::Bold), 1);
    EXPECT_EQ(body->GetFontStyleAt(4).GetEffect(GFontStyle::Bold), 1);
    EXPECT_EQ(body->GetFontStyleAt(0).GetEffect(GFontStyle::Bold), 0);
    EXPECT_EQ(body->GetFontStyleAt(6).GetEffect(GFontStyle::Bold), 0);
    // Paragraph formats are looked up by paragraph index, font styles above by text position.
    EXPECT_EQ(body->GetParaStyle(1).m_nLeftIndent.value, 120);
    EXPECT_EQ(body->GetParaStyle(2).m_nLeftIndent.value, 80);
    EXPECT_EQ(body->GetParaStyle(0).m_nLeftIndent.value, 0);
    ASSERT_EQ(Spans(), (std::vector<std::pair<int, int>>{{3, 6}}));
    EXPECT_EQ(body->borderGroups[0].top[2], 2);
    ASSERT_EQ(body->shadeGroups.GetCount(), 1);
    EXPECT_EQ(body->shadeGroups[0].start, 3);
    EXPECT_EQ(body->shadeGroups[0].density, 20);
    EXPECT_EQ(body->caretPos, 7);

    doc->undoStack->Redo(1);
    EXPECT_EQ(body->GetTextRange(0, body->GetTextLength() - 3), u"aac\rdd");
}

TEST_F(Borders, ExtentsBeyondTheText)
{
    RECT r{0, 0, 100, 100};
    body->GetBorderExtents(r);
    EXPECT_EQ(r.left, 0) << "no groups: unchanged";
    const auto box = Spec(3); // width 10 at distance 5: 15 beyond the text
    body->SetParaBorder(3, 32 + 15, box.data(), 5, 5, FALSE);
    // The rectangle is widened in place, so it is reset before each measurement.
    r = RECT{0, 0, 100, 100};
    body->GetBorderExtents(r);
    EXPECT_EQ(r.left, -15);
    EXPECT_EQ(r.right, 115);
    EXPECT_EQ(r.top, 0) << "the group does not start the body";
    EXPECT_EQ(r.bottom, 100);

    body->SetParaBorder(9, 32 + 8, box.data(), 5, 11, FALSE); // the last paragraph: bottom only
    body->SetParaBorder(0, 32 + 4, box.data(), 2, 2, FALSE); // the first: top only
    r = RECT{0, 0, 100, 100};
    body->GetBorderExtents(r);
    // The top is 10 wide at distance 2, which gives -12; the bottom is 10 wide at distance 5,
    // which gives 115.
    EXPECT_EQ(r.top, -12);
    EXPECT_EQ(r.bottom, 115);

    r = RECT{0, 0, 100, 100};
    body->GetFrameBorderExtents(0, r);
    // The first and last paragraphs have no side borders, so the 15 on the left comes from the
    // boxed paragraph between them.
    EXPECT_EQ(r.left, -15);
    EXPECT_EQ(r.top, -12);
    EXPECT_EQ(r.bottom, 115);
    r = RECT{0, 0, 100, 100};
    body->GetFrameBorderExtents(1, r);
    EXPECT_EQ(r.left, 0) << "no frame after the last frame start";
}
