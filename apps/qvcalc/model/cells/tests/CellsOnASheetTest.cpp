// Cells on a workbook's sheet: what their changes tell the workbook.
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"

#include <string>

using booktest::BookTest;

namespace {

class CellsOnASheet : public BookTest {};

} // namespace

TEST_F(CellsOnASheet, SwappingCellsMarksTheWorkbookModified)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    Enter(s, 0, 0, u"1");
    Enter(s, 0, 1, u"2");
    wb->SetModifiedFlag(FALSE);
    s.SwapCells(CCRCRef(0, 0), CCRCRef(0, 1));
    EXPECT_TRUE(wb->IsModified());
    EXPECT_EQ(Text(s, 0, 0), u"2");
    EXPECT_EQ(Text(s, 0, 1), u"1");
    Close(wb);
}

TEST_F(CellsOnASheet, ACopiedMergedRegionKeepsTheBordersAroundIt)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    Enter(s, 1, 1, u"boxed");
    // A region as a file gives it: each edge cell has its own side of the box, the anchor only
    // its left and top.
    const CSRange region{1, 1, 2, 2};
    for (int col = 1; col <= 2; ++col)
        for (int row = 1; row <= 2; ++row) {
            CSFormat sides;
            if (col == 1)
                sides.Record().SetLeftBorder(1);
            if (row == 1)
                sides.Record().SetTopBorder(1);
            if (col == 2)
                sides.Record().SetRightBorder(1);
            if (row == 2)
                sides.Record().SetBottomBorder(1);
            s.GetOrCreateCell(WORD(row), BYTE(col))->ApplyFormat(*s.ctx(), sides);
        }
    s.LoadMergedRegion(region);
    // Copied three columns right: the region is merged again there with its whole outline.
    s.MoveCells(region, 3, 0, 1, 0);
    ASSERT_TRUE(s.IsMergedRegion(CSRange{4, 1, 5, 2}));
    EXPECT_EQ(Text(s, 4, 1), u"boxed");
    const struct {
        int col, row, side;
    } edges[] = {{4, 1, 0}, {4, 1, 1}, {5, 1, 1}, {5, 1, 2}, {5, 2, 2}, {5, 2, 3}, {4, 2, 3}, {4, 2, 0}};
    for (const auto& e : edges) {
        CSCell* cell = s.FindCell(WORD(e.row), BYTE(e.col));
        ASSERT_NE(cell, nullptr) << e.col << "," << e.row;
        CSFormat shown;
        cell->GetDisplayFormat(shown, false);
        EXPECT_EQ(shown.Record().GetBorderStyle(e.side), 1) << e.col << "," << e.row << " side " << e.side;
    }
    Close(wb);
}
