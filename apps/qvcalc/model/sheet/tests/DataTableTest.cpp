/*
 * Drives CSDataTable through a thin subclass and checks that cells, merged regions, comments and
 * formats stay consistent through merging, splitting, inserting, deleting, moving and formatting.
 * Each test declares its FormatTables before the sheets, so the tables are destroyed after them.
 * Ranges are zero-based and inclusive, in the order left, top, right, bottom. FindCell and
 * GetOrCreateCell take the row first, while the sheet's Enter and Text helpers take the column
 * first. Further tests cover progress percentages, an archive round trip and the number of engine
 * sessions an operation ends.
 */
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/sheet/DataTable.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"

#include <gtest/gtest.h>

#include <algorithm>

using calctest::FormatTables;

namespace {

class Sheet : public CSDataTable {
public:
    std::vector<CSRange> repainted;
    void NotifyRegionChanged(const CSRange& r) override { repainted.push_back(r); }
    // The casts keep the low 8 bits of the column and the low 16 of the row, so column 256 would
    // land in column 0.
    void Enter(int col, int row, const char16_t* text) { GetOrCreateCell(WORD(row), BYTE(col))->SetText(*ctx(), text); }
    std::u16string Text(int col, int row)
    {
        CSCell* c = FindCell(WORD(row), BYTE(col));
        // A cell that does not exist reads as empty text, so comparing with an empty string does
        // not tell a missing cell from a blank one.
        return c ? c->GetValueString(*ctx()) : u"";
    }
};

// The cell must exist, as it is dereferenced here; it takes ownership of the note, which is also
// built with a pointer to it.
void Comment(CSCell* cell, const char16_t* text)
{
    auto note = std::make_unique<CSCommentData>(cell);
    note->SetText(text);
    cell->SetComment(std::move(note));
}

} // namespace

TEST(SheetDataLevel, MergeAndSplitWithTheCommentAtTheTopRight)
{
    FormatTables tables;
    Sheet s;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            s.Enter(c, r, u"7");
    // Only A1 is made bold, so finding C3 bold after the merge shows that the anchor's format
    // spread over the region.
    CSFormat bold;
    bold.Record().SetBold(true);
    s.FindCell(0, 0)->ApplyFormat(*s.ctx(), bold);
    Comment(s.FindCell(0, 0), u"note");
    Comment(s.FindCell(0, 2), u"old"); // C1's own comment goes

    s.MergeCells({0, 0, 2, 2}, nullptr);
    ASSERT_EQ(s.GetMergedRegions().size(), 1u);
    EXPECT_EQ(s.GetMergedRegions()[0], (CSRange{0, 0, 2, 2}));
    CSCell* a1 = s.FindCell(0, 0);
    // The anchor stores how far the region reaches beyond itself, not its size: three columns, 0
    // to 2, give 2.
    EXPECT_EQ(a1->GetMergeColumns(), 2);
    EXPECT_EQ(a1->GetMergeRows(), 2);
    EXPECT_EQ(s.Text(0, 0), u"7");
    EXPECT_EQ(s.Text(1, 1), u"");
    EXPECT_TRUE(tables.records.GetAt(s.FindCell(2, 2)->GetRecordIndex()).IsBold());
    EXPECT_EQ(a1->GetComment(), nullptr);
    // Row 0, column 2 is C1, the region's top right cell: the anchor's note moves there while
    // merged and returns to A1 on the split.
    ASSERT_NE(s.FindCell(0, 2)->GetComment(), nullptr);
    EXPECT_EQ(s.FindCell(0, 2)->GetComment()->GetText(), u"note");
    EXPECT_TRUE(s.IsMergedRegion({0, 0, 2, 2}));
    EXPECT_TRUE(s.IsInMergedRegion(1, 2));

    s.UnmergeAt(1, 1); // a covered cell: nothing
    EXPECT_EQ(s.GetMergedRegions().size(), 1u);
    s.UnmergeAt(0, 0);
    EXPECT_TRUE(s.GetMergedRegions().empty());
    EXPECT_FALSE(s.FindCell(0, 0)->IsMerged());
    ASSERT_NE(s.FindCell(0, 0)->GetComment(), nullptr);
    EXPECT_EQ(s.FindCell(0, 0)->GetComment()->GetText(), u"note");
    EXPECT_TRUE(tables.records.GetAt(s.FindCell(0, 0)->GetRecordIndex()).IsBold());
}

TEST(SheetDataLevel, AnchorQueriesFollowTheRegionListThroughEveryChange)
{
    // After each step, whether a point anchors a region agrees with the list: merges over an
    // earlier region, a one-cell region merged again, splits at covered and plain cells, regions
    // loaded (an overlapping one refused) and the list rebuilt from the cells.
    FormatTables tables;
    // The using-declaration makes the rebuild callable from the test, so the list can be derived
    // again from the cells between other steps.
    struct Sheet2 : Sheet {
        using CSDataTable::RebuildMergedList;
    } s;
    // The last member is the number of regions expected after the step. For example, loading {5,
    // 1, 5, 4} leaves 2, because it shares rows 1 and 2 of column 5 with the region loaded just
    // before.
    struct Step {
        char what; // m merge, u unmerge at (left, top), l load, r rebuild from the cells
        CSRange range;
        size_t regions;
    } steps[] = {
        {'m', {1, 1, 2, 2}, 1}, {'m', {0, 0, 3, 3}, 1}, {'m', {4, 4, 4, 4}, 2}, {'m', {4, 4, 4, 4}, 2},
        {'u', {4, 4, 4, 4}, 1}, {'u', {1, 1, 1, 1}, 1}, {'l', {5, 0, 5, 2}, 2}, {'l', {5, 1, 5, 4}, 2},
        {'u', {0, 0, 0, 0}, 1}, {'r', {}, 1},           {'u', {5, 0, 5, 0}, 0},
    };
    for (const Step& step : steps) {
        switch (step.what) {
        case 'm': s.MergeCells(step.range, nullptr); break;
        case 'u': s.UnmergeAt(step.range.left, step.range.top); break;
        case 'l': s.LoadMergedRegion(step.range); break;
        default: s.RebuildMergedList(); break;
        }
        const auto& list = s.GetMergedRegions();
        EXPECT_EQ(list.size(), step.regions) << step.what;
        // Columns and rows 0 to 6 reach past every region in the steps, which end at column 5 and
        // row 4, so a stale anchor or a wrong edge would show.
        for (int col = 0; col < 7; ++col)
            for (int row = 0; row < 7; ++row)
                EXPECT_EQ(s.HasMergedAnchor(col, row),
                          std::any_of(list.begin(), list.end(),
                                      [&](const CSRange& r) { return r.left == col && r.top == row; }))
                    << step.what << " " << col << "," << row;
        // The lookups by position agree with the list too.
        for (int col = 0; col < 7; ++col)
            for (int row = 0; row < 7; ++row) {
                const bool held = std::any_of(list.begin(), list.end(), [&](const CSRange& r) {
                    return r.left <= col && col <= r.right && r.top <= row && row <= r.bottom;
                });
                EXPECT_EQ(s.IsInMergedRegion(col, row), held) << step.what << " " << col << "," << row;
                EXPECT_EQ(s.FindMergedRegionAt(col, row) != nullptr, held);
            }
        std::vector<CSRange> meeting;
        // The range spans 256 columns and 65536 rows, so each region in the list has to be
        // reported exactly once.
        s.AppendMergedRegionsMeeting({0, 0, 255, 65535}, meeting);
        EXPECT_EQ(meeting.size(), list.size()) << step.what;
    }
}

TEST(SheetDataLevel, MergingOverAnEarlierAnchorSplitsIt)
{
    FormatTables tables;
    Sheet s;
    s.MergeCells({1, 1, 2, 2}, nullptr);
    s.MergeCells({0, 0, 3, 3}, nullptr);
    ASSERT_EQ(s.GetMergedRegions().size(), 1u);
    EXPECT_EQ(s.GetMergedRegions()[0], (CSRange{0, 0, 3, 3}));
    // Either outcome is accepted for B2: no cell at all, or a cell that no longer anchors a
    // region.
    EXPECT_FALSE(s.FindCell(1, 1) && s.FindCell(1, 1)->IsMerged());

    // Clearing the anchor's formats splits the region and clears it.
    s.FindCell(0, 0)->Clear(*s.ctx(), CSCLEAR_FORMATS);
    EXPECT_TRUE(s.GetMergedRegions().empty());
}

TEST(SheetDataLevel, DeletingAColumnCarriesAndSplitsRegions)
{
    FormatTables tables;
    Sheet s;
    s.Enter(0, 0, u"a");
    s.MergeCells({0, 0, 2, 0}, nullptr); // A1:C1 straddles column B
    s.Enter(2, 3, u"c");
    s.MergeCells({2, 3, 3, 4}, nullptr); // C4:D5
    s.Enter(5, 3, u"f");
    ASSERT_EQ(s.GetMergedRegions().size(), 2u);
    // The flag selects the sideways shift: C4:D5 moves left to B4:C5 and the text in F4 goes to
    // E4, while A1:C1, which loses its middle column, is split.
    s.DeleteCells({1, 0, 1, 65535}, true);
    ASSERT_EQ(s.GetMergedRegions().size(), 1u);
    EXPECT_EQ(s.GetMergedRegions()[0], (CSRange{1, 3, 2, 4}));
    EXPECT_EQ(s.Text(1, 3), u"c");
    EXPECT_EQ(s.Text(4, 3), u"f");
    EXPECT_EQ(s.Text(5, 3), u"");
    EXPECT_EQ(s.Text(0, 0), u"a");
    EXPECT_FALSE(s.FindCell(0, 0)->IsMerged());

    // Inserting a column before it moves everything back.
    s.InsertCells({1, 0, 1, 65535}, true);
    EXPECT_EQ(s.Text(5, 3), u"f");
    // Still one region: the insertion moves C4:D5 back but does not merge A1:C1 again.
    ASSERT_EQ(s.GetMergedRegions().size(), 1u);
    EXPECT_EQ(s.GetMergedRegions()[0], (CSRange{2, 3, 3, 4}));
}

TEST(SheetDataLevel, MovingOntoARegionSplitsItFirst)
{
    FormatTables tables;
    Sheet s;
    s.MergeCells({3, 3, 4, 4}, nullptr); // D4:E5
    s.Enter(0, 0, u"1");
    // The offsets are added to the source, 0 + 4 in both directions. E5 is a covered cell and not
    // the anchor, yet writing to it splits the whole region.
    s.MoveCells({0, 0, 0, 0}, 4, 4, 0, 0); // A1 onto E5
    EXPECT_TRUE(s.GetMergedRegions().empty());
    EXPECT_EQ(s.Text(4, 4), u"1");
    // The source cell is removed from the sheet, not merely emptied.
    EXPECT_EQ(s.FindCell(0, 0), nullptr);

    // A copy leaves the source.
    s.MoveCells({4, 4, 4, 4}, -2, 0, 1, 0);
    EXPECT_EQ(s.Text(2, 4), u"1");
    EXPECT_EQ(s.Text(4, 4), u"1");
}

TEST(SheetDataLevel, ProgressAndArchive)
{
    FormatTables tables;
    Sheet s;
    s.BeginProgress(0);
    s.SetProgressRange(0, 0);
    // An empty range yields 0 instead of dividing by its zero length.
    EXPECT_EQ(s.ProgressPercent(5), 0);
    s.NextProgressStage(20);
    s.NextProgressStage(80);
    s.SetProgressRange(0, 10);
    // The stages are shares of the whole: the finished one counts 20, and 5 of 10 in the next adds
    // half of 80, giving 60.
    EXPECT_EQ(s.ProgressPercent(5), 60);

    s.Enter(0, 0, u"x");
    s.MergeCells({0, 0, 1, 1}, nullptr);
    s.SetAutoCalc(FALSE, true);
    auto bytes = calctest::Store([&](CArchive& ar) { s.WriteCells(ar); });
    // Eight hex digits are the first four bytes written.
    EXPECT_EQ(calctest::Hex(bytes).substr(0, 8), "00000000");
    Sheet t;
    calctest::Load(bytes, [&](CArchive& ar) { t.Read(ar); });
    EXPECT_FALSE(t.GetAutoCalc());
    ASSERT_EQ(t.GetMergedRegions().size(), 1u);
    EXPECT_EQ(t.GetMergedRegions()[0], (CSRange{0, 0, 1, 1}));
}

namespace {

// Counts the engine sessions that end (each ends with a recalculation and its notices).
class SessionSheet : public Sheet {
public:
    int ended = 0;

protected:
    void OnSessionEnd() override
    {
        ++ended;
        // The base call must stay, since the override only counts and the session's own closing
        // work is done there.
        Sheet::OnSessionEnd();
    }
};

} // namespace

TEST(SheetDataLevel, EdgeTotalsAreEnteredInOneSession)
{
    FormatTables tables;
    SessionSheet s;
    for (int c = 1; c <= 2; ++c)
        for (int r = 1; r <= 2; ++r)
            s.Enter(c, r, u"1");
    // Sessions ended while the cells were entered must not count towards the total checked below.
    s.ended = 0;
    s.InsertEdgeFormulas({1, 1, 2, 2}, true, true, true, true, 13079);
    // B2:C3 holds four ones, so the corner D4 shows 4 and B4, below the first column, shows 2.
    EXPECT_EQ(s.Text(3, 3), u"4");
    EXPECT_EQ(s.Text(1, 3), u"2");
    EXPECT_EQ(s.ended, 1);
    EXPECT_EQ(s.GetSessionCount(), 0);
}

TEST(SheetDataLevel, FormattingEveryCellSpendsTheNoFillRequest)
{
    FormatTables tables;
    Sheet s;
    CSFormat yellow;
    yellow.Record().SetBackground(6);
    s.GetOrCreateCell(0, 0)->ApplyFormat(*s.ctx(), yellow);
    CSFormat noFill;
    noFill.Record().SetBold(true);
    // The request is a flag beside the bold setting in the same record, so one call both removes
    // the fill and makes the cells bold.
    noFill.Record().flags |= CSCF_NOFILL;
    s.ApplyFormatToAllCells({0, 0, 1, 1}, noFill, nullptr);
    const CSCellFormat& a1 = tables.records.GetAt(s.FindCell(0, 0)->GetRecordIndex());
    EXPECT_FALSE(a1.IsSet(CSCF_BACKGROUND));
    EXPECT_TRUE(a1.IsBold());
    // B2 did not exist before; formatting the whole range creates its missing cells.
    EXPECT_NE(s.FindCell(1, 1), nullptr);
    // The request is cleared in the caller's own format while bold stays, so applying the same
    // object again would no longer ask for the fill to be removed.
    EXPECT_FALSE(noFill.Record().IsSet(CSCF_NOFILL));
    EXPECT_TRUE(noFill.Record().IsBold());
}
