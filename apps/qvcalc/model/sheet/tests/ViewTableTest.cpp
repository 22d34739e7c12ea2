/*
 * Checks how a sheet's row and column records answer for sizes, hiding, page breaks, shifts and
 * inherited formats. Each test builds its own tables and sheet, then changes them step by step, so
 * later expectations rest on earlier calls. A row or column without a record takes the sheet's
 * defaults.
 */
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/sheet/ViewTable.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"

#include <gtest/gtest.h>

using calctest::FormatTables;

namespace {

// Ranges run column, row, column, row, so this covers columns 0 to 255 of the given rows;
// GetOrCreateCell takes the row first.
CSRangeNode Rows(int first, int last)
{
    return CSRangeNode(nullptr, CSRange{0, first, 255, last});
}

} // namespace

TEST(RowColumnRecords, GeometryOfANewSheet)
{
    FormatTables tables;
    CSViewTable s;
    EXPECT_EQ(s.GetRowHeight(500), 20);
    EXPECT_EQ(s.RowAtOffset(0), 0);
    // An offset on a boundary belongs to the row that ends there: with rows of 20, offset 20 is
    // still row 0 and 21 is row 1.
    EXPECT_EQ(s.RowAtOffset(20), 0);
    EXPECT_EQ(s.RowAtOffset(21), 1);
    EXPECT_EQ(s.RowSpanHeight(1000, 0, false), 20000u);
    EXPECT_EQ(s.NextRowRecord(-1), -1);

    s.SetRowHeight(2, 30);
    // With the flag set the end row counts too: rows 0 to 4 give four times 20 plus 30, or 110.
    // Rows 0 to 2 end at 70, hence the offsets checked next.
    EXPECT_EQ(s.RowSpanHeight(4, 0, true), 20u * 4 + 30);
    EXPECT_EQ(s.RowAtOffset(70), 2);
    EXPECT_EQ(s.RowAtOffset(71), 3);
    EXPECT_EQ(s.NextRowRecord(-1), 2);
    WORD h = 0;
    BYTE differs = 0;
    s.GetUniformRowHeight({0, 0, 0, 1}, h, differs);
    EXPECT_EQ(differs, 0);
    s.GetUniformRowHeight({0, 1, 0, 5}, h, differs);
    EXPECT_EQ(differs, 1);

    // A default height of 0 beyond the records: the largest row.
    s.SetRowHeights({0, 0, 255, 65535}, 0);
    EXPECT_EQ(s.RowAtOffset(100000), 65535);
}

TEST(RowColumnRecords, SizesHideAndShow)
{
    FormatTables tables;
    CSViewTable s;
    s.SetRowHeight(7, 33);
    ASSERT_NE(s.GetRowRecord(7), nullptr);
    s.SetRowHeight(7, 20);
    EXPECT_EQ(s.GetRowRecord(7), nullptr);

    s.HideRows(Rows(3, 3));
    EXPECT_EQ(s.GetRowHeight(3), 0);
    s.HideRows(Rows(3, 3));
    // With no size kept to restore, showing the row falls back to the settings' row size and marks
    // it custom.
    EXPECT_EQ(s.GetRowRecord(3)->restoreSize, 0);
    s.ShowRows(Rows(3, 3));
    ASSERT_NE(s.GetRowRecord(3), nullptr);
    EXPECT_TRUE(s.GetRowRecord(3)->IsCustomSize());
    EXPECT_EQ(s.GetRowRecord(3)->size, CSAppSettings::Get().rowSize);
    s.ShowRows(Rows(9, 9)); // visible: an empty record all the same
    ASSERT_NE(s.GetRowRecord(9), nullptr);
    EXPECT_TRUE(CSViewTable::IsRecordEmpty(*s.GetRowRecord(9)));

    // A hidden row keeps a new height for when it shows again.
    s.HideRows(Rows(4, 4));
    s.SetRowHeight(4, 44);
    EXPECT_EQ(s.GetRowHeight(4), 0);
    s.ShowRows(Rows(4, 4));
    EXPECT_EQ(s.GetRowHeight(4), 44);

    s.SetShowFormulas(true);
    s.SetColumnWidth(2, 128);
    // While formulas show, widths are stored halved and read back doubled: 128 is kept as 64, and
    // a column without a record reads as twice the default.
    EXPECT_EQ(s.GetColumnRecord(2)->size, 64);
    EXPECT_EQ(s.GetColumnWidth(2), 128);
    EXPECT_EQ(s.GetColumnWidth(3), 2 * CSAppSettings::Get().columnSize);

    s.SetRowPageBreak(12, true);
    EXPECT_EQ(s.GetRowPageBreak(12), 1);
    s.SetRowPageBreak(12, false);
    EXPECT_EQ(s.GetRowRecord(12), nullptr);
}

TEST(RowColumnRecords, RecordsFollowInsertedAndDeletedLines)
{
    FormatTables tables;
    CSViewTable s;
    s.SetRowHeight(1000, 50);
    s.SetRowHeight(300, 40);
    s.InsertCells({0, 290, 255, 291}, false); // two rows at 291
    // Both records move down by two, 300 to 302 and 1000 to 1002. The single row inserted later
    // moves the second to 1003, the index swapped at the end.
    EXPECT_EQ(s.GetRowHeight(302), 40);
    EXPECT_EQ(s.GetRowHeight(1002), 50);
    EXPECT_EQ(s.GetRowRecord(1000), nullptr);
    // The inserted rows copy the row above them.
    s.SetRowHeight(289, 25);
    s.InsertCells({0, 290, 255, 290}, false);
    EXPECT_EQ(s.GetRowHeight(290), s.GetRowHeight(289));

    s.SetColumnWidth(3, 99);
    s.DeleteCells({1, 0, 1, 65535}, true);
    EXPECT_EQ(s.GetColumnWidth(2), 99);
    EXPECT_EQ(s.GetColumnRecord(3), nullptr);
    EXPECT_EQ(s.GetLastColumnRecord(), 2);

    s.SwapRowRecords(1003, 5);
    EXPECT_EQ(s.GetRowHeight(5), 50);
}

TEST(RowColumnRecords, CellsInheritColumnOverRowOverSheet)
{
    FormatTables tables;
    CSViewTable s;
    // B2 lies in both row 1 and column 1 and shows the column's 5; A2 meets just the row's 4.
    s.GetDefaultRecord().Record().SetTextColor(3);
    s.GetOrCreateRowRecord(1)->Record().SetTextColor(4);
    s.GetOrCreateColumnRecord(1)->Record().SetTextColor(5);
    CSCell* b2 = s.GetOrCreateCell(1, 1);
    CSFormat shown;
    b2->GetDisplayFormat(shown, false);
    EXPECT_EQ(shown.Record().GetTextColor(), 5);
    CSFormat a2;
    s.GetOrCreateCell(1, 0)->GetDisplayFormat(a2, false);
    EXPECT_EQ(a2.Record().GetTextColor(), 4);

    // Bold over a bold column stores nothing in the cell.
    s.GetOrCreateColumnRecord(2)->Record().SetBold(true);
    CSCell* c1 = s.GetOrCreateCell(0, 2);
    CSFormat bold;
    bold.Record().SetBold(true);
    c1->ApplyFormat(*s.ctx(), bold);
    EXPECT_FALSE(tables.records.GetAt(c1->GetRecordIndex()).IsSet(CSCF_BOLD));

    // Protection comes from the column, then the row, then the sheet.
    s.GetOrCreateRowRecord(5)->Engine().SetLock(TRUE);
    EXPECT_TRUE(s.GetOrCreateCell(5, 7)->IsLocked());
    s.GetOrCreateColumnRecord(7)->Engine().SetLock(FALSE);
    // FALSE set on the column beats the row's TRUE, so it differs from a lock never set.
    EXPECT_FALSE(s.FindCell(5, 7)->IsLocked());

    // Clearing formats of whole columns takes the column's width and format.
    s.SetColumnWidth(1, 90);
    s.ClearRange({1, 0, 1, 65535}, CSCLEAR_FORMATS);
    EXPECT_EQ(s.GetColumnRecord(1), nullptr);
}
