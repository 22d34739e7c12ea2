// The formula tip: a press in the bottom-left corner of a formula cell shows the formula below
// the cell after 100 ms without selecting it; a press elsewhere takes the box down.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/views/FormulaTipTool.h"
#include "platform/mfcui/RichEditCtrl.h"
#include "platform/user/TestInput.h"

namespace {

// Drives the formula tip through real button messages and a test clock, so the delay passes by
// advancing time, not by sleeping. Press sends down and up at one point, Wait moves the clock, and
// both then pump messages so that pending work runs before the next check. The clock is on only
// between SetUp and TearDown.
class FormulaTip : public viewtest::ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        UserTestClockEnableForTesting(TRUE);
    }
    void TearDown() override
    {
        UserTestClockEnableForTesting(FALSE);
        ViewTest::TearDown();
    }
    // Two pixels in from the left and bottom edges, in client coordinates, so the point follows
    // the cell's current position.
    POINT Corner(int col, int row)
    {
        const RECT r = grid().RangeToClientRect(RECT{col, row, col, row}, 0);
        return POINT{r.left + 2, r.bottom - 2};
    }
    void Press(POINT p)
    {
        Click(WM_LBUTTONDOWN, p);
        Click(WM_LBUTTONUP, p);
        TestPumpMessages();
    }
    void Wait(DWORD ms)
    {
        UserTestClockAdvanceForTesting(ms);
        TestPumpMessages();
    }
    CSPointTimerTool& Tool() { return *grid().GetFormulaTipTool(); }
};

TEST_F(FormulaTip, TheFormulaShowsBelowTheCellAfterTheDelay)
{
    sheet().SetCellText(1, 1, u"=1+2");
    Press(Corner(1, 1));
    EXPECT_EQ(grid().GetActiveCell().x, 0) << "the cell is not selected";
    // 99 ms must show nothing and one more must show the box, which pins the delay at exactly 100
    // ms.
    Wait(99);
    EXPECT_EQ(Tool().GetTipBox(), nullptr);
    Wait(1);
    ASSERT_NE(Tool().GetTipBox(), nullptr);
    CString text;
    Tool().GetTipBox()->GetWindowText(text);
    EXPECT_EQ(std::u16string(text.GetString()), u"=1+2");
    const RECT cell = grid().RangeToClientRect(RECT{1, 1, 1, 1}, 0);
    const RECT tip = Tool().GetTipRect();
    EXPECT_EQ(tip.top, cell.bottom);
    EXPECT_EQ(tip.bottom - tip.top, cell.bottom - cell.top);
    EXPECT_EQ(tip.left, cell.left);
    // A press elsewhere takes it down.
    Press(CellCenter(3, 4));
    EXPECT_EQ(Tool().GetTipBox(), nullptr);
    EXPECT_EQ(grid().GetActiveCell().x, 3);
}

TEST_F(FormulaTip, ValuesAndCoveredCellsShowNoTip)
{
    sheet().SetCellText(1, 1, u"12");
    Press(Corner(1, 1));
    Wait(100);
    EXPECT_EQ(Tool().GetTipBox(), nullptr) << "a value";
    EXPECT_EQ(grid().GetActiveCell().y, 1) << "a value's corner selects its cell";
    sheet().SetCellText(2, 5, u"=2*3");
    // The merge spans columns 1 to 2 of row 5, so the formula in column 2 lies under the merged
    // area.
    sheet().MergeCells(CSRange{1, 5, 2, 5}, nullptr);
    EXPECT_FALSE(Tool().HitTest(0, CellCenter(4, 8), 1));
    Tool().HitTest(0, Corner(2, 5), 1);
    Wait(100);
    EXPECT_EQ(Tool().GetTipBox(), nullptr) << "covered by a merged area";
    // No timer is left pending, so the missing box is not merely late.
    EXPECT_EQ(Tool().GetRunningTimer(), 0u);
}

} // namespace
