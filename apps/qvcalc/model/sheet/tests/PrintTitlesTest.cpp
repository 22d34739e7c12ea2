// Print titles: the sheet's frozen lines, kept out of every page's room for the other lines.
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"

using booktest::BookTest;

namespace {

class PrintTitles : public BookTest {};

} // namespace

TEST_F(PrintTitles, AreTheFrozenLinesAndTakeTheirRoomFromEveryPage)
{
    CSAppSettings::Get().worksheetCount = 1;
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    const int height = s.GetPrintableHeight(), width = s.GetPrintableWidth();
    EXPECT_FALSE(s.GetPrintTitlesFirst());
    EXPECT_FALSE(s.GetPrintTitlesSecond());

    s.SetRowHeight(1, 30);
    s.SetPrintTitles(std::make_pair(0, 2), std::make_pair(0, 1));
    EXPECT_EQ(s.GetPrintTitlesFirst(), std::make_optional(std::make_pair(0, 2)));
    EXPECT_EQ(s.GetPrintTitlesSecond(), std::make_optional(std::make_pair(0, 1)));
    EXPECT_EQ(s.GetFrozenRows(), 2);
    EXPECT_EQ(s.GetFrozenColumns(), 3);
    EXPECT_EQ(s.GetPrintableHeight(), height - s.GetDefaultRowHeight() - 30);
    EXPECT_EQ(s.GetPrintableWidth(), width - 3 * s.GetDefaultColumnWidth());

    // Titles taller than the page keep no room (and are not repeated).
    s.SetRowHeight(0, 2000);
    EXPECT_EQ(s.GetPrintTitleExtent(true), 0);
    EXPECT_EQ(s.GetPrintableHeight(), height);

    s.SetPrintTitles(std::nullopt, std::nullopt);
    EXPECT_FALSE(s.HasFrozenColumns() || s.HasFrozenRows());
    EXPECT_EQ(s.GetPrintableWidth(), width);
    Close(wb);
}

// The first page holds the titles as its own lines: it has their room for the lines after them,
// and the pages after it take it off (the first page stopped short by the titles' height).
TEST_F(PrintTitles, LeaveTheFirstPageItsWholeRoom)
{
    CSAppSettings::Get().worksheetCount = 1;
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    const int height = s.GetPrintableHeight(), width = s.GetPrintableWidth();
    const int rowHeight = s.GetDefaultRowHeight(), colWidth = s.GetDefaultColumnWidth();
    s.SetPrintTitles(std::make_pair(0, 1), std::make_pair(0, 2));
    const int rowsOnFirst = height / rowHeight, colsOnFirst = width / colWidth;
    const int rowsAfter = s.GetPrintableHeight() / rowHeight, colsAfter = s.GetPrintableWidth() / colWidth;
    ASSERT_LT(rowsAfter, rowsOnFirst);
    ASSERT_LT(colsAfter, colsOnFirst);
    s.SetCellText(colsOnFirst + colsAfter - 1, rowsOnFirst + rowsAfter - 1, u"last");

    int across = 0, down = 0;
    s.GetPageGrid(across, down);
    EXPECT_EQ(across, 2);
    EXPECT_EQ(down, 2);
    const CSRange first = s.GetPrintPageRange(1);
    EXPECT_EQ(first.right, colsOnFirst - 1);
    EXPECT_EQ(first.bottom, rowsOnFirst - 1);
    // Down first: page 4 is the second column of pages' second page.
    const CSRange last = s.GetPrintPageRange(4);
    EXPECT_EQ(last.left, colsOnFirst);
    EXPECT_EQ(last.top, rowsOnFirst);
    EXPECT_EQ(last.right, colsOnFirst + colsAfter - 1);
    EXPECT_EQ(last.bottom, rowsOnFirst + rowsAfter - 1);
    Close(wb);
}
