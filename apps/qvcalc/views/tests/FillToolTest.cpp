// The fill handle through the test input driver: series and copies outward, clearing inward,
// steps of merged sources, the 6-pixel band that cancels, diagonal drags and the cursor.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/datadlg/CellsDialogs.h"
#include "apps/qvcalc/views/FillTool.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/TestInput.h"

#include <string>
#include <vector>

namespace {

using viewtest::ViewTest;

// Drives the handle with separate presses, moves and releases, so that a test can look at the
// tool's mode and target in the middle of a drag. Most tests select a source, press on its corner,
// move, check the tool, then release and read the sheet.
class FillHandle : public ViewTest {
protected:
    // The window takes the focus after the view is active, because the tests also send key
    // presses, which go to the window that has it.
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        ::SetFocus(hwnd());
    }
    std::u16string Cell(int col, int row)
    {
        int kind = 0;
        return sheet().GetCellEditText(col, row, kind);
    }
    // The bottom right corner of the current selection in client pixels. It is worked out at each
    // call, so the source must be selected first.
    POINT Handle()
    {
        const RECT r = grid().RangeToClientRect(grid().GetSelectionRange(), 0);
        return POINT{r.right, r.bottom};
    }
    // Null when no tool holds the mouse or when another kind of tool does. A test asserts it after
    // the press to be sure that the handle was hit.
    CSGridFCTool* Tool() { return dynamic_cast<CSGridFCTool*>(grid().GetCapturingTool()); }
    // Each step empties the message queue before it returns, so the tool has caught up when the
    // test looks at it.
    void Press(POINT p)
    {
        Click(WM_LBUTTONDOWN, p);
        TestPumpMessages();
    }
    void Move(POINT p)
    {
        Click(WM_MOUSEMOVE, p);
        TestPumpMessages();
    }
    void Release(POINT p)
    {
        Click(WM_LBUTTONUP, p);
        TestPumpMessages();
    }
    static bool Same(const RECT& a, const RECT& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

TEST_F(FillHandle, DraggingDownContinuesTheSeriesAsOneStep)
{
    sheet().SetCellText(0, 0, u"1");
    sheet().SetCellText(0, 1, u"2");
    grid().SelectRangeWithActive(RECT{0, 0, 0, 1}, POINT{0, 0});
    // Read after the source cells are filled, since setting them may add steps of its own.
    const size_t steps = sheet().GetUndoStackSize();
    Press(Handle());
    ASSERT_NE(Tool(), nullptr);
    // Two moves in one drag: the target must follow the last one, to A5, and not stay at A4.
    Move(CellCenter(0, 3));
    Move(CellCenter(0, 4));
    EXPECT_EQ(Tool()->GetMode(), 1);
    EXPECT_TRUE(Same(Tool()->GetTarget(), RECT{0, 0, 0, 4}));
    // The target takes in the source, A1:A5, while the status text names only the cells to be
    // filled.
    EXPECT_EQ(Tool()->GetStatusText(), u"A3..A5");
    Release(CellCenter(0, 4));
    // The source 1, 2 rises by 1, so A3 gets 3 and A5 gets 5.
    EXPECT_EQ(Cell(0, 2), u"3");
    EXPECT_EQ(Cell(0, 4), u"5");
    EXPECT_TRUE(Same(grid().GetSelectionRange(), RECT{0, 0, 0, 4}));
    // Three cells were filled, yet a single undo must take them all back.
    EXPECT_EQ(sheet().GetUndoStackSize(), steps + 1);
    EXPECT_EQ(grid().GetCapturingTool(), nullptr);
}

TEST_F(FillHandle, CtrlCopiesAndChangesTheCursorAtOnce)
{
    sheet().SetCellText(1, 1, u"7");
    grid().SelectRangeWithActive(RECT{1, 1, 1, 1}, POINT{1, 1});
    Press(Handle());
    ASSERT_NE(Tool(), nullptr);
    EXPECT_EQ(Tool()->CurrentCursorId(), 10026u);
    Move(CellCenter(1, 3));
    // Ctrl goes down with no mouse move after it, so the cursor has to change from 10026 to 10025
    // on the key alone.
    TestInputKey(VK_CONTROL, TRUE);
    TestPumpMessages();
    ASSERT_NE(Tool(), nullptr); // Ctrl is the tool's, the drag goes on
    EXPECT_EQ(Tool()->GetCursorId(), 10025u);
    // Ctrl is still held when the button goes up, so the drop is made as a copy. The key is let go
    // only afterwards, and must be, or it would stay down for later tests.
    Release(CellCenter(1, 3));
    TestInputKey(VK_CONTROL, FALSE);
    TestPumpMessages();
    EXPECT_EQ(Cell(1, 2), u"7");
    EXPECT_EQ(Cell(1, 3), u"7");
}

TEST_F(FillHandle, MergedSourceExtendsInWholeSteps)
{
    sheet().SetCellText(1, 4, u"x");
    sheet().MergeCells(CSRange{1, 4, 1, 6}, nullptr); // B5:B7
    // Only the top cell is named, yet the tool takes the whole merge of three rows as its source.
    grid().SelectRangeWithActive(RECT{1, 4, 1, 4}, POINT{1, 4});
    Press(Handle());
    ASSERT_NE(Tool(), nullptr);
    Move(CellCenter(1, 7)); // one row below
    // One row below still needs a full copy of the merge: rows 4 to 6 grow by three, to row 9.
    EXPECT_TRUE(Same(Tool()->GetTarget(), RECT{1, 4, 1, 9}));
    Move(CellCenter(1, 3)); // one row above
    // Upward the start moves by three, from row 4 to row 1, and the source's end at row 6 stays.
    EXPECT_TRUE(Same(Tool()->GetTarget(), RECT{1, 1, 1, 6}));
    Move(CellCenter(1, 0)); // a whole step would leave the sheet: the last target stays
    // Row 0 is four rows above the source, which takes two steps of three and would start at row
    // -2.
    EXPECT_TRUE(Same(Tool()->GetTarget(), RECT{1, 1, 1, 6}));
    Release(CellCenter(1, 0));
}

TEST_F(FillHandle, BackNearTheBorderCancelsAndDiagonalGoesRight)
{
    grid().SelectRangeWithActive(RECT{1, 1, 1, 1}, POINT{1, 1});
    Press(Handle());
    ASSERT_NE(Tool(), nullptr);
    Move(CellCenter(1, 5));
    EXPECT_EQ(Tool()->GetMode(), 1);
    const RECT cell = grid().RangeToClientRect(RECT{1, 1, 1, 1}, 0);
    // Two pixels inside the right edge and four below the bottom, so within the band. The mode
    // falls to 0 and the target is the source again, but the tool keeps the mouse and the next
    // move starts a new fill.
    Move(POINT{cell.right - 2, cell.bottom + 4});
    EXPECT_EQ(Tool()->GetMode(), 0);
    EXPECT_TRUE(Same(Tool()->GetTarget(), RECT{1, 1, 1, 1}));
    // As far right as down: right.
    Move(CellCenter(3, 3));
    EXPECT_EQ(Tool()->GetMode(), 1);
    // D4 is two columns right and two rows down of B2. The tie goes to the right, direction 2, and
    // the target stays in the source's row: B2:D2.
    EXPECT_EQ(Tool()->FillDirection(), 2);
    EXPECT_TRUE(Same(Tool()->GetTarget(), RECT{1, 1, 3, 1}));
    Release(CellCenter(3, 3));
    EXPECT_TRUE(Same(grid().GetSelectionRange(), RECT{1, 1, 3, 1}));
}

TEST_F(FillHandle, ShrinkingClearsWhatIsLeftBehind)
{
    for (int r = 0; r < 4; ++r)
        sheet().SetCellText(0, r, u"v");
    grid().SelectRangeWithActive(RECT{0, 0, 0, 3}, POINT{0, 0});
    Press(Handle());
    ASSERT_NE(Tool(), nullptr);
    Move(CellCenter(0, 2));
    EXPECT_EQ(Tool()->GetMode(), 2);
    // In mode 2 the target is the part to be cleared, not the part kept. It begins with the cell
    // under the pointer, so A3:A4 go and the selection shrinks to A1:A2.
    EXPECT_TRUE(Same(Tool()->GetTarget(), RECT{0, 2, 0, 3}));
    Release(CellCenter(0, 2));
    EXPECT_EQ(Cell(0, 1), u"v");
    EXPECT_EQ(Cell(0, 2), u"");
    EXPECT_EQ(Cell(0, 3), u"");
    EXPECT_TRUE(Same(grid().GetSelectionRange(), RECT{0, 0, 0, 1}));
}

TEST_F(FillHandle, CtrlShrinkingOverTheWholeSourceAsksWhichWayCellsShift)
{
    // One answer to the question: the button that closes the dialog, the texts put into its
    // controls first, and what the block's top left cell must hold after that.
    struct Case {
        const char* what;
        int button;
        std::vector<std::pair<int, std::u16string>> values;
        const char16_t* a1; // what A1 holds afterwards
    };
    const std::vector<Case> cases{
        {"cancelled: nothing happens", IDCANCEL, {}, u"v"},
        {"shift left", IDOK, {{CSIDC_SHIFT_LEFT, u"1"}, {CSIDC_SHIFT_UP, u"0"}}, u"c"},
        {"shift up", IDOK, {{CSIDC_SHIFT_LEFT, u"0"}, {CSIDC_SHIFT_UP, u"1"}}, u"r"},
    };
    // Each case has its own cells, so that its press is no double click of the one before.
    int b = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int col = 0; col < 2; ++col)
            for (int row = b; row < b + 2; ++row)
                sheet().SetCellText(col, row, u"v");
        // Two markers next to the 2 by 2 block, one to its right and one below. Whichever arrives
        // in the block's first cell tells which way the cells moved.
        sheet().SetCellText(2, b, u"c");
        sheet().SetCellText(0, b + 2, u"r");
        grid().SelectRangeWithActive(RECT{0, b, 1, b + 1}, POINT{0, b});
        HeadlessScriptSetForTesting({{u"#11302", c.button, c.values}});
        Press(Handle());
        ASSERT_NE(Tool(), nullptr);
        Move(CellCenter(0, b));
        ASSERT_EQ(Tool()->GetMode(), 2);
        // The pointer is back on the first cell, so everything in the source is to be removed.
        ASSERT_TRUE(Same(Tool()->GetTarget(), RECT{0, b, 1, b + 1}));
        // Ctrl makes this a deletion, with the question; without it an inward drag only clears the
        // cells. It is held until after the release.
        TestInputKey(VK_CONTROL, TRUE);
        TestPumpMessages();
        Release(CellCenter(0, b));
        TestInputKey(VK_CONTROL, FALSE);
        TestPumpMessages();
        // Shifting left moves "c" from column 2 to 0; shifting up moves "r" from row b + 2 to b.
        EXPECT_EQ(Cell(0, b), c.a1);
        if (c.button == IDCANCEL) {
            EXPECT_EQ(Cell(1, b + 1), u"v");
            EXPECT_TRUE(Same(grid().GetSelectionRange(), RECT{0, b, 1, b + 1}));
        }
        // A case uses rows b to b + 2, so a step of four leaves a free row before the next block.
        b += 4;
    }
    HeadlessScriptSetForTesting({});
}

// A picture of the sheet taken while the handle is dragged asks the tools for their feedback
// as a repaint does, yet holds only the cells: nothing inverted, no raster operation; the
// drag goes on as before.
TEST_F(FillHandle, APictureTakenDuringADragHoldsNoFeedback)
{
    sheet().SetCellText(0, 0, u"1");
    sheet().SetCellText(0, 1, u"2");
    grid().SelectRangeWithActive(RECT{0, 0, 0, 1}, POINT{0, 0});
    Press(Handle());
    ASSERT_NE(Tool(), nullptr);
    Move(CellCenter(0, 4));
    ASSERT_EQ(Tool()->GetMode(), 1);
    // Taken with the button still down and a target of A1:A5, when the tool does have feedback to
    // show.
    const std::vector<PictureRecord> picture = DrawnPicture();
    ASSERT_FALSE(picture.empty());
    for (const PictureRecord& r : picture) {
        EXPECT_NE(r.type, DWORD(EMR_INVERTRGN));
        // Setting the drawing mode is allowed as long as it is the plain copying pen; other modes
        // would mix with what is already drawn.
        if (r.type == EMR_SETROP2) {
            EXPECT_EQ(r.first, DWORD(R2_COPYPEN));
        }
    }
    // The source's 1 and 2 only: the cells under the drag have no text until the release.
    EXPECT_EQ(Texts(picture).size(), 2u);
    Release(CellCenter(0, 4));
    EXPECT_EQ(Cell(0, 4), u"5");
}

TEST_F(FillHandle, NoHandleForTwoRangesOrWhileEditing)
{
    grid().SelectRangeWithActive(RECT{1, 1, 1, 1}, POINT{1, 1});
    // Kept for all the checks below, so the point stays the same while only the selection and the
    // editing state change.
    const POINT h = Handle();
    // A tool of the test's own that never takes the mouse; it is only asked whether a point is on
    // the handle.
    CSGridFCTool probe(&grid());
    EXPECT_TRUE(probe.HitTest(0, h, 1));
    EXPECT_FALSE(probe.HitTest(0, POINT{h.x + 5, h.y}, 1));
    grid().AddRange(RECT{4, 4, 4, 4}, POINT{4, 4});
    EXPECT_FALSE(probe.HitTest(0, h, 1));
    // Back to the single range that was accepted above, so that editing alone can be the reason
    // for the next refusal.
    grid().SelectRangeWithActive(RECT{1, 1, 1, 1}, POINT{1, 1});
    frame.BeginEdit(u"x", CSEDIT_ENTER);
    EXPECT_FALSE(probe.HitTest(0, h, 1));
    frame.CancelEdit();
}

} // namespace
