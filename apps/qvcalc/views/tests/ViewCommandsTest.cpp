// View and layout commands: freeze variants (a cell, whole columns, a second freeze unfreezes),
// select all, formulas shown, standard sizes and manual breaks.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/views/ViewCommands.h"

namespace {

using viewtest::ViewTest;

class ViewCommand : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
    }
    void Command(UINT id) { ::SendMessageW(hwnd(), WM_COMMAND, id, 0); }
};

TEST_F(ViewCommand, FreezeVariants)
{
    EXPECT_EQ(CSViewCommands::FreezeText(grid()), u"#10138");
    grid().SelectRangeWithActive(RECT{1, 2, 1, 2}, POINT{1, 2});
    Command(ID_S_WINDOW_FREEZE);
    EXPECT_EQ(sheet().GetFrozenColumns(), 2);
    EXPECT_EQ(sheet().GetFrozenRows(), 3);
    EXPECT_TRUE(grid().HasFrozenColumns());
    EXPECT_TRUE(grid().HasFrozenRows());
    EXPECT_EQ(CSViewCommands::FreezeText(grid()), u"#10139");
    Command(ID_S_WINDOW_FREEZE2);
    EXPECT_FALSE(sheet().HasFrozenColumns());
    EXPECT_FALSE(sheet().HasFrozenRows());
    EXPECT_FALSE(grid().HasFrozenRows());
    // Whole columns freeze columns only.
    grid().SetCurrentRange(RECT{0, 0, 1, sheet().GetLastRow()}, POINT{0, 0});
    Command(ID_S_WINDOW_FREEZE);
    EXPECT_EQ(sheet().GetFrozenColumns(), 2);
    EXPECT_FALSE(sheet().HasFrozenRows());
    Command(ID_S_WINDOW_FREEZE);
    Command(ID_S_FREEZE_TOP_ROW);
    EXPECT_EQ(sheet().GetFrozenRows(), 1);
    EXPECT_FALSE(sheet().HasFrozenColumns());
    // Not while a cell is edited.
    frame.BeginEdit(u"x", CSEDIT_ENTER);
    EXPECT_FALSE(CSViewCommands::IsEnabled(grid(), ID_S_WINDOW_FREEZE));
    frame.CancelEdit();
}

TEST_F(ViewCommand, SelectAllFormulasSizesAndBreaks)
{
    grid().SelectRangeWithActive(RECT{3, 3, 3, 3}, POINT{3, 3});
    Command(ID_EDIT_SELECT_ALL);
    EXPECT_TRUE(grid().IsWholeSheetSelected());
    EXPECT_EQ(grid().GetActiveCell().x, 0);
    EXPECT_EQ(grid().GetActiveCell().y, 0);

    const BOOL shown = sheet().IsShowingFormulas();
    Command(ID_S_VIEW_FORMULAS);
    EXPECT_NE(sheet().IsShowingFormulas(), shown);

    sheet().SetColumnWidth(2, 200);
    grid().SelectRangeWithActive(RECT{2, 0, 2, 0}, POINT{2, 0});
    Command(ID_S_STANDARD_WIDTH);
    // The standard width is stored; formulas shown, it shows twice as wide.
    ASSERT_TRUE(sheet().IsShowingFormulas());
    EXPECT_EQ(sheet().GetColumnWidth(2), 2 * CSAppSettings::Get().columnSize);
    Command(ID_S_VIEW_FORMULAS);
    EXPECT_EQ(sheet().GetColumnWidth(2), CSAppSettings::Get().columnSize);

    grid().SelectRangeWithActive(RECT{2, 4, 2, 4}, POINT{2, 4});
    Command(ID_S_ROW_BREAK);
    EXPECT_NE(sheet().GetRowPageBreak(4), 0);
    EXPECT_EQ(sheet().GetColumnPageBreak(2), 0);
    Command(ID_S_COLUMN_BREAK);
    EXPECT_NE(sheet().GetColumnPageBreak(2), 0);
    EXPECT_NE(sheet().GetRowPageBreak(4), 0);
    Command(ID_S_REMOVE_BREAKS);
    EXPECT_EQ(sheet().GetColumnPageBreak(2), 0);
    EXPECT_EQ(sheet().GetRowPageBreak(4), 0);
}

} // namespace
