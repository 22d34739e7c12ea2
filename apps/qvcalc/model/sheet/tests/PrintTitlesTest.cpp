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
