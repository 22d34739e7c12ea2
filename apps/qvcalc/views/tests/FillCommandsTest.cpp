// Fill Down and Fill Right over every range, the fill menus after a right drag of the handle,
// and the format painter (10069 when the two ranges overlap).
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/views/FillCommands.h"
#include "apps/qvcalc/views/FillTool.h"
#include "platform/mfc/Exceptions.h"

#include <string>
#include <vector>

namespace {

using viewtest::ViewTest;

std::vector<std::u16string> g_messages;
// Answers IDOK to each message without waiting for a user, and keeps the text for the tests that
// expect a refusal or none.
int Record(LPCWSTR text, UINT, UINT)
{
    g_messages.emplace_back(text ? text : u"");
    return IDOK;
}

// Sends the fill and painter commands to the sheet window and drags with either mouse button, then
// reads the cells back to see what was done.
class FillCommand : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        g_messages.clear();
        qvmfc::SetMessageBoxHook(Record);
    }
    // The hook goes first, so that nothing said while the view is taken down reaches Record.
    void TearDown() override
    {
        qvmfc::SetMessageBoxHook(nullptr);
        ViewTest::TearDown();
    }
    void Command(UINT id) { ::SendMessageW(hwnd(), WM_COMMAND, id, 0); }
    // Gives the cell's text as it would be edited; the kind that comes with it is not used.
    std::u16string Cell(int col, int row)
    {
        int kind = 0;
        return sheet().GetCellEditText(col, row, kind);
    }
    // One press, one move and one release, in client pixels; down and up must belong to the same
    // button. The queue is emptied after the press, so posted work is done before the pointer
    // moves. With from equal to to it is a plain click.
    void Drag(UINT down, UINT up, POINT from, POINT to)
    {
        Click(down, from);
        TestPumpMessages();
        Click(WM_MOUSEMOVE, to);
        Click(up, to);
        TestPumpMessages();
    }
};

TEST_F(FillCommand, FillDownEveryRangeAndFillRight)
{
    sheet().SetCellText(0, 0, u"a");
    sheet().SetCellText(2, 0, u"c");
    grid().SelectRangeWithActive(RECT{0, 0, 0, 2}, POINT{0, 0});
    // A second range, C1:C2, beside A1:A3. The command must fill each from its own top cell: A3
    // gets "a" and C2 gets "c".
    grid().AddRange(RECT{2, 0, 2, 1}, POINT{2, 0});
    Command(ID_S_EDIT_FILL_DOWN);
    EXPECT_EQ(Cell(0, 2), u"a");
    EXPECT_EQ(Cell(2, 1), u"c");
    grid().SelectRangeWithActive(RECT{0, 0, 1, 0}, POINT{0, 0});
    Command(ID_S_EDIT_FILL_RIGHT);
    EXPECT_EQ(Cell(1, 0), u"a");
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    // A single cell has nothing below its first row to fill, so the command is off.
    EXPECT_FALSE(CSFillCommands::IsEnabled(grid(), ID_S_EDIT_FILL_DOWN));
}

TEST_F(FillCommand, TheFillMenusCompleteARightDrag)
{
    sheet().SetCellText(1, 1, u"5");
    grid().SelectRangeWithActive(RECT{1, 1, 1, 1}, POINT{1, 1});
    // The handle sits at the bottom right corner of the selected cell, so the drag starts at this
    // rectangle's right and bottom.
    const RECT cell = grid().RangeToClientRect(RECT{1, 1, 1, 1}, 0);
    Drag(WM_RBUTTONDOWN, WM_RBUTTONUP, POINT{cell.right, cell.bottom}, CellCenter(1, 3));
    CSGridFCTool* tool = grid().GetFillTool();
    ASSERT_NE(tool, nullptr);
    // After a right drag the tool only remembers the fill: state 1 is an outward drag waiting for
    // a menu command, and B3 is still empty.
    EXPECT_EQ(tool->GetPendingState(), 1);
    EXPECT_EQ(Cell(1, 2), u"");
    // Copy values (37148: kind 1) over the dragged-over cells.
    Command(37148);
    EXPECT_EQ(Cell(1, 2), u"5");
    EXPECT_EQ(Cell(1, 3), u"5");
    // Carrying out the command ends the waiting state, and with it the menu command is off again.
    EXPECT_EQ(tool->GetPendingState(), 0);
    EXPECT_FALSE(CSFillCommands::IsEnabled(grid(), 37148));
}

TEST_F(FillCommand, DeletingAWholeShrunkBlockAsksWhichWayTheCellsShift)
{
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            sheet().SetCellText(c, r, u"x");
    // B5, right under the block B2:D4. Removing three rows and shifting up must bring it from row
    // 4 to row 1.
    sheet().SetCellText(1, 4, u"below");
    grid().SelectRangeWithActive(RECT{1, 1, 3, 3}, POINT{1, 1});
    const RECT block = grid().RangeToClientRect(RECT{1, 1, 3, 3}, 0);
    // Back onto the first cell: the whole block is the part to remove.
    Drag(WM_RBUTTONDOWN, WM_RBUTTONUP, POINT{block.right, block.bottom}, CellCenter(1, 1));
    CSGridFCTool* tool = grid().GetFillTool();
    ASSERT_NE(tool, nullptr);
    // State 2 is an inward drag waiting for its command. Target equal to source means that no part
    // of the block would be kept.
    ASSERT_EQ(tool->GetPendingState(), 2);
    const RECT target = tool->GetTarget(), source = tool->GetSource();
    ASSERT_TRUE(EqualRect(&target, &source));
    HeadlessScriptSetForTesting({{u"Delete", IDCANCEL, {}}});
    Command(ID_S_FILL_HANDLE_DELETE);
    EXPECT_EQ(Cell(1, 1), u"x") << "a cancelled question changes nothing";
    // The drag is still waiting after the cancel, so the same command can be sent again without a
    // new drag.
    EXPECT_EQ(tool->GetPendingState(), 2);
    // OK with the preselected choice: the cells below shift up.
    HeadlessScriptSetForTesting({{u"Delete", IDOK, {}}});
    Command(ID_S_FILL_HANDLE_DELETE);
    HeadlessScriptSetForTesting({});
    EXPECT_EQ(Cell(1, 1), u"below");
    // Column C had nothing below the block, so its cell is empty after the shift.
    EXPECT_EQ(Cell(2, 1), u"");
    EXPECT_EQ(tool->GetPendingState(), 0);
}

TEST_F(FillCommand, FormatPainterCopiesFormatsOrRefusesAnOverlap)
{
    sheet().SetCellText(0, 0, u"b");
    // Text in the target cell D4, there to show that painting brings the bold format but leaves
    // the contents alone.
    sheet().SetCellText(3, 3, u"t");
    CSFormat bold;
    bold.Record().SetBold(true);
    sheet().ApplyFormatToRange(CSRange{0, 0, 0, 0}, bold, nullptr);
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    Command(ID_S_FORMAT_PAINTER);
    EXPECT_TRUE(grid().IsFormatPainterOn());
    // Press and release on the same cell make D4 the whole target; the release paints and turns
    // the painter off.
    Drag(WM_LBUTTONDOWN, WM_LBUTTONUP, CellCenter(3, 3), CellCenter(3, 3));
    EXPECT_FALSE(grid().IsFormatPainterOn());
    CSFormat shown;
    grid().GetDisplayFormat(3, 3, shown);
    EXPECT_TRUE(shown.Record().IsBold());
    EXPECT_EQ(Cell(3, 3), u"t");

    // The source A1:B2 and the target B2:C3 share B2, which is enough for the refusal. The painter
    // goes off in this case too.
    grid().SelectRangeWithActive(RECT{0, 0, 1, 1}, POINT{0, 0});
    Command(ID_S_FORMAT_PAINTER);
    Drag(WM_LBUTTONDOWN, WM_LBUTTONUP, CellCenter(1, 1), CellCenter(2, 2));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], u"#10069");
    EXPECT_FALSE(grid().IsFormatPainterOn());
}

// With the painter on, a press on a row header's border selects rows to paint instead of resizing.
TEST_F(FillCommand, ThePainterDragsTheSelectionEvenFromAHeaderBorder)
{
    CSFormat bold;
    bold.Record().SetBold(true);
    sheet().ApplyFormatToRange(CSRange{0, 0, 0, 0}, bold, nullptr);
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    Command(ID_S_FORMAT_PAINTER);
    // Kept for comparison: a resize by the 30 pixels dragged below would change it.
    const int height = sheet().GetRowHeight(2);
    const RECT r = grid().RangeToClientRect(RECT{0, 2, 0, 2}, 0);
    Drag(WM_LBUTTONDOWN, WM_LBUTTONUP, POINT{10, r.bottom}, POINT{10, r.bottom + 30});
    EXPECT_EQ(sheet().GetRowHeight(2), height);
    EXPECT_FALSE(grid().IsFormatPainterOn());
    EXPECT_TRUE(g_messages.empty());
    const RECT target = grid().GetSelectionRange();
    // Columns 0 to 255, so whole rows were selected.
    EXPECT_EQ(target.right - target.left, 255);
    CSFormat shown;
    // The row is taken from the selection, so the test does not depend on which side of the border
    // the press picks. Column 5 lies away from the bold A1 and shows that the format went across
    // the row.
    grid().GetDisplayFormat(5, target.top, shown);
    EXPECT_TRUE(shown.Record().IsBold());
}

} // namespace
