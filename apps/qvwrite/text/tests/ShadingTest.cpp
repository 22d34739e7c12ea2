/*
 * Checks how paragraph shading is kept as a list of text spans in the body, and how a cell's
 * density and kind map to a pattern style. SetParaShading widens a range to whole paragraphs, then
 * splits, merges or removes spans in shadeGroups, which Spans() reads back as start and end pairs.
 * Undo recording stays on here, because one test counts and undoes the steps.
 */
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"

namespace {

class Shading : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        body = doc->GetMainBody();
        // The paragraphs start at 0, 3, 6 and 9, each mark belonging to the paragraph it ends.
        body->InsertText(0, u"aa\rbb\rcc\rdd", nullptr, FALSE);
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    std::vector<std::pair<int, int>> Spans() const
    {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < body->shadeGroups.GetCount(); ++i)
            out.push_back({body->shadeGroups[i].start, body->shadeGroups[i].end});
        return out;
    }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace

TEST_F(Shading, SplitsIntoThreeMergesAndRemoves)
{
    // The third value is the density: group 1 reports the 50 given in blue.
    const INT grey[4] = {0, 0xFFFFFF, 20, 1};
    const INT blue[4] = {0xFF0000, 0xFFFFFF, 50, 1};
    const INT none[4] = {0, 0, 0, 0};
    body->SetParaShading(0, 8, grey, FALSE);
    ASSERT_EQ(Spans(), (std::vector<std::pair<int, int>>{{0, 9}}));
    // 3 to 5 covers only "bb", but the span runs to 6 to take in its mark, cutting 0 to 9 in
    // three.
    body->SetParaShading(3, 5, blue, FALSE);
    ASSERT_EQ(Spans(), (std::vector<std::pair<int, int>>{{0, 3}, {3, 6}, {6, 9}}));
    EXPECT_EQ(body->shadeGroups[1].density, 50);
    body->SetParaShading(3, 5, grey, FALSE);
    EXPECT_EQ(Spans(), (std::vector<std::pair<int, int>>{{0, 9}})) << "equal neighbours merge";
    body->SetParaShading(0, 8, none, FALSE);
    EXPECT_EQ(body->shadeGroups.GetCount(), 0) << "density 0 removes";
    // At the caret: the caret's paragraph.
    body->SetCaret(10);
    // -1, -1 stands for the caret. The last paragraph's span ends at 13, one less than the text
    // length of 14.
    body->SetParaShading(-1, -1, grey, FALSE);
    EXPECT_EQ(Spans(), (std::vector<std::pair<int, int>>{{9, 13}}));
}

// -1 means that no style fits. Kind 1 takes 5, 90 and 100 alike but not 15, while kind 2 takes 100
// and not 50.
TEST(ShadingCells, PatternStyleOfDensityAndKind)
{
    struct Case {
        int density, kind, style;
    } cases[] = {{0, 1, 0},   {100, 1, 1}, {5, 1, 1},    {90, 1, 1},  {15, 1, -1}, {100, 2, 2}, {100, 3, 7},
                 {100, 4, 4}, {100, 5, 3}, {100, 6, 5},  {100, 7, 6}, {50, 2, -1}, {100, 8, -1}, {0, 0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(CTextBody::CellPatternStyle(c.density, c.kind), c.style) << c.density << "," << c.kind;
}

TEST_F(Shading, ARangeEndingAtAMarkStopsThereAndARepeatRecordsAgain)
{
    const INT grey[4] = {0, 0xFFFFFF, 20, 1};
    // Empties the stack so that the counts below start from 0, whatever the insertion in SetUp
    // recorded.
    doc->undoStack->Clear();
    // [0, 3) ends right after the first paragraph's mark: the second paragraph stays plain.
    body->SetParaShading(0, 3, grey, FALSE);
    ASSERT_EQ(Spans(), (std::vector<std::pair<int, int>>{{0, 3}}));
    EXPECT_EQ(doc->undoStack->GetUndoCount(), 1);
    body->SetParaShading(0, 3, grey, FALSE);
    EXPECT_EQ(Spans(), (std::vector<std::pair<int, int>>{{0, 3}})) << "nothing changes";
    EXPECT_EQ(doc->undoStack->GetUndoCount(), 2) << "but the repeat is a step of its own";
    // The first undo takes back only the repeat, so the span stays; the second removes it.
    doc->undoStack->Undo(1);
    EXPECT_EQ(Spans(), (std::vector<std::pair<int, int>>{{0, 3}}));
    doc->undoStack->Undo(1);
    EXPECT_EQ(body->shadeGroups.GetCount(), 0);
}
