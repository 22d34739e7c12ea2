// Dragging the selection's border: a move asks 10065 only over values, Ctrl copies without
// asking, the band near the border keeps the block at its edge cell, the fill handle's square
// is not this tool's, and the selection follows the cells.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/views/DragTool.h"
#include "apps/qvcalc/views/FillCommands.h"
#include "apps/qvcalc/views/FillTool.h"
#include "platform/mfc/Exceptions.h"
#include "platform/user/Menu.h"

#include <string>
#include <vector>

namespace {

using viewtest::ViewTest;

std::vector<std::u16string> g_messages;
int g_answer = IDYES;
int Record(LPCWSTR text, UINT, UINT)
{
    g_messages.emplace_back(text ? text : u"");
    return g_answer;
}

class DragDrop : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        g_messages.clear();
        g_answer = IDYES;
        qvmfc::SetMessageBoxHook(Record);
    }
    void TearDown() override
    {
        qvmfc::SetMessageBoxHook(nullptr);
        ViewTest::TearDown();
    }
    std::u16string Cell(int col, int row)
    {
        int kind = 0;
        return sheet().GetCellEditText(col, row, kind);
    }
    // A point on the left border of the selection, at its first row's middle.
    POINT Border()
    {
        const RECT r = grid().RangeToClientRect(grid().GetSelectionRange(), 0);
        return POINT{r.left + 1, CellCenter(grid().GetSelectionRange().left, grid().GetSelectionRange().top).y};
    }
    void Drag(POINT from, POINT to, std::initializer_list<UINT> held = {})
    {
        for (UINT h : held)
            TestInputKey(h, TRUE);
        Click(WM_LBUTTONDOWN, from);
        TestPumpMessages();
        Click(WM_MOUSEMOVE, to);
        Click(WM_LBUTTONUP, to);
        TestPumpMessages();
        for (UINT h : held)
            TestInputKey(h, FALSE);
        TestPumpMessages();
    }
};

TEST_F(DragDrop, MovesOntoEmptyCellsWithoutAskingAndTheSelectionFollows)
{
    sheet().SetCellText(1, 1, u"m");
    grid().SelectRangeWithActive(RECT{1, 1, 1, 1}, POINT{1, 1});
    const POINT b = Border();
    ASSERT_NE(dynamic_cast<CSGridDDTool*>(grid().FindToolAt(b, 0, 1)), nullptr);
    // The handle's square belongs to the fill tool.
    const RECT r = grid().RangeToClientRect(RECT{1, 1, 1, 1}, 0);
    EXPECT_NE(dynamic_cast<CSGridFCTool*>(grid().FindToolAt(POINT{r.right, r.bottom}, 0, 1)), nullptr);
    const POINT offset{CellCenter(3, 4).x - CellCenter(1, 1).x, CellCenter(3, 4).y - CellCenter(1, 1).y};
    Drag(b, POINT{b.x + offset.x, b.y + offset.y});
    EXPECT_TRUE(g_messages.empty());
    EXPECT_EQ(Cell(1, 1), u"");
    EXPECT_EQ(Cell(3, 4), u"m");
    EXPECT_EQ(grid().GetActiveCell().x, 3);
    EXPECT_EQ(grid().GetActiveCell().y, 4);
}

TEST_F(DragDrop, OverValuesAMoveAsksAndACopyDoesNot)
{
    sheet().SetCellText(1, 1, u"src");
    sheet().SetCellText(3, 1, u"old");
    grid().SelectRangeWithActive(RECT{1, 1, 1, 1}, POINT{1, 1});
    const POINT b = Border();
    const int dx = CellCenter(3, 1).x - CellCenter(1, 1).x;
    g_answer = IDNO;
    Drag(b, POINT{b.x + dx, b.y});
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], u"#10065");
    EXPECT_EQ(Cell(3, 1), u"old");
    EXPECT_EQ(Cell(1, 1), u"src");

    g_messages.clear();
    // Past the double-click time, so that the next press is a press of its own.
    UserTestClockEnableForTesting(TRUE);
    UserTestClockAdvanceForTesting(2000);
    grid().SelectRangeWithActive(RECT{1, 1, 1, 1}, POINT{1, 1});
    Drag(Border(), POINT{Border().x + dx, Border().y}, {VK_CONTROL});
    UserTestClockEnableForTesting(FALSE);
    EXPECT_TRUE(g_messages.empty());
    EXPECT_EQ(Cell(3, 1), u"src");
    EXPECT_EQ(Cell(1, 1), u"src");
}

TEST_F(DragDrop, TheBandNearTheBorderKeepsTheBlockAtItsEdge)
{
    sheet().SetCellText(1, 1, u"m");
    grid().SelectRangeWithActive(RECT{1, 1, 1, 1}, POINT{1, 1});
    const POINT b = Border();
    // 4 pixels left of the border: inside the band, the block does not move.
    Drag(b, POINT{b.x - 4, b.y});
    EXPECT_EQ(Cell(1, 1), u"m");
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(DragDrop, TheDropMenuOfARightDragCopiesMovesOrInsertsTheBlock)
{
    sheet().SetCellText(1, 1, u"a");
    sheet().SetCellText(1, 2, u"b");
    sheet().SetCellText(4, 1, u"kept");
    auto rightDrag = [&](int col, int row, UINT choice) {
        grid().SelectRangeWithActive(RECT{1, 1, 1, 2}, POINT{1, 1});
        const POINT b = Border();
        const POINT to{b.x + CellCenter(col, row).x - CellCenter(1, 1).x, b.y + CellCenter(col, row).y - CellCenter(1, 1).y};
        TestPopupMenuChoose(choice);
        TestInputResetForTesting(); // each drag starts anew, never as a double click
        Click(WM_RBUTTONDOWN, b);
        TestPumpMessages();
        Click(WM_MOUSEMOVE, to);
        Click(WM_RBUTTONUP, to);
        TestPumpMessages();
    };
    // Copy Here: the block is in both places and selected at the new one.
    rightDrag(3, 4, 37134);
    EXPECT_EQ(Cell(1, 1), u"a");
    EXPECT_EQ(Cell(3, 4), u"a");
    EXPECT_EQ(Cell(3, 5), u"b");
    EXPECT_EQ(grid().GetActiveCell().x, 3);
    EXPECT_EQ(grid().GetActiveCell().y, 4);
    EXPECT_FALSE(CSFillCommands::IsEnabled(grid(), 37134)) << "the drop is done";
    // Move Here.
    rightDrag(2, 6, 37135);
    EXPECT_EQ(Cell(1, 1), u"");
    EXPECT_EQ(Cell(2, 6), u"a");
    EXPECT_EQ(Cell(2, 7), u"b");
    // Copy and shift right below the block's rows: the cells there move right.
    sheet().SetCellText(1, 1, u"a");
    sheet().SetCellText(1, 2, u"b");
    sheet().SetCellText(4, 4, u"kept");
    rightDrag(4, 4, 37139);
    EXPECT_EQ(Cell(4, 4), u"a");
    EXPECT_EQ(Cell(4, 5), u"b");
    EXPECT_EQ(Cell(5, 4), u"kept");
    // Shifting down is offered only right of the block's columns: here the cells stay.
    sheet().SetCellText(1, 1, u"a");
    sheet().SetCellText(1, 2, u"b");
    sheet().SetCellText(1, 5, u"under");
    rightDrag(1, 5, 37138);
    EXPECT_EQ(Cell(1, 5), u"under");
    EXPECT_EQ(Cell(1, 6), u"");
    EXPECT_EQ(Cell(1, 1), u"a");
    // A dismissed menu leaves no drop for a later command.
    rightDrag(3, 1, 0);
    EXPECT_FALSE(CSFillCommands::IsEnabled(grid(), 37134));
}

} // namespace
