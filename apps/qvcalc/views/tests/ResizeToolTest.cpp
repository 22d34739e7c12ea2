// Row and column resizing at header boundaries: sizes from 0 to 16384 pixels, the boundary
// above hidden rows, whole-row selections resized together, and double clicks that fit.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/views/GridTools.h"
#include "apps/qvcalc/views/RangeNameCombo.h"

#include <string>

namespace {

using viewtest::ViewTest;

class Resize : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
    }
    // The row header's point on the boundary below the row.
    POINT RowBorder(int row)
    {
        const RECT r = grid().RangeToClientRect(RECT{0, row, 0, row}, 0);
        return POINT{10, r.bottom};
    }
    void Drag(POINT from, POINT to)
    {
        Click(WM_LBUTTONDOWN, from);
        TestPumpMessages();
        Click(WM_MOUSEMOVE, to);
        Click(WM_LBUTTONUP, to);
        TestPumpMessages();
    }
};

TEST_F(Resize, RowHeightsRunFromZeroToTheLimit)
{
    const POINT b = RowBorder(2);
    const int h = sheet().GetRowHeight(2);
    Drag(b, POINT{b.x, b.y + 7});
    EXPECT_EQ(sheet().GetRowHeight(2), h + 7);
    // Above the row's top: 0, the row is hidden.
    const POINT b2 = RowBorder(2);
    Drag(b2, POINT{b2.x, b2.y - 60});
    EXPECT_EQ(sheet().GetRowHeight(2), 0);
    // Far below: the limit. The probe tool gives the size the pointer makes.
    CSResizeTool probe(&grid(), true);
    ASSERT_TRUE(probe.HitTest(0, RowBorder(4), 1));
    ASSERT_TRUE(probe.OnLButtonDown(0, RowBorder(4)));
    EXPECT_EQ(probe.SizeAt(POINT{10, 100000}), CSResizeTool::kMaxSize);
    const std::string size = std::to_string(sheet().GetRowHeight(4) + 3);
    EXPECT_EQ(probe.GetStatusText(POINT{10, RowBorder(4).y + 3}), std::u16string(size.begin(), size.end()));
    probe.OnLButtonUp(0, POINT{10, 100000});
    EXPECT_EQ(sheet().GetRowHeight(4), CSResizeTool::kMaxSize);
}

TEST_F(Resize, TheBoundaryAboveHiddenRowsBelongsToTheLastShownRow)
{
    sheet().SetRowHeight(3, 0);
    sheet().SetRowHeight(4, 0);
    grid().RecalcRowMaps();
    // The top of row 6 (index 5) is the bottom of the hidden rows: it resizes row 3 (index 2).
    const RECT r = grid().RangeToClientRect(RECT{0, 5, 0, 5}, 0);
    CSResizeTool probe(&grid(), true);
    ASSERT_TRUE(probe.HitTest(0, POINT{10, r.top}, 1));
    EXPECT_EQ(probe.GetIndex(), 2);
}

TEST_F(Resize, WholeRowSelectionsResizeTogether)
{
    const int last = sheet().GetLastColumn();
    grid().SetCurrentRange(RECT{0, 1, last, 2}, POINT{0, 1});
    grid().AddRange(RECT{0, 6, last, 6}, POINT{0, 6});
    const int h = sheet().GetRowHeight(1);
    const POINT b = RowBorder(1);
    Drag(b, POINT{b.x, b.y + 10});
    for (int row : {1, 2, 6})
        EXPECT_EQ(sheet().GetRowHeight(row), h + 10) << row;
    EXPECT_EQ(sheet().GetRowHeight(3), h);
    // A selection of cells: only the row itself.
    grid().SelectRangeWithActive(RECT{0, 1, 3, 2}, POINT{0, 1});
    const POINT b2 = RowBorder(1);
    Drag(b2, POINT{b2.x, b2.y + 5});
    EXPECT_EQ(sheet().GetRowHeight(1), h + 15);
    EXPECT_EQ(sheet().GetRowHeight(2), h + 10);
}

TEST_F(Resize, DoubleClickFitsTheColumnBeforeTheBoundary)
{
    sheet().SetCellText(1, 3, u"a rather long text for one column");
    const int before = sheet().GetColumnWidth(1);
    const RECT b = grid().RangeToClientRect(RECT{1, 0, 1, 0}, 0);
    const POINT border{b.right, 10};
    Click(WM_LBUTTONDOWN, border);
    Click(WM_LBUTTONUP, border);
    Click(WM_LBUTTONDOWN, border);
    Click(WM_LBUTTONUP, border);
    TestPumpMessages();
    EXPECT_GT(sheet().GetColumnWidth(1), before + 60);
    // The sheet's best fit, one undo step.
    sheet().Undo();
    EXPECT_EQ(sheet().GetColumnWidth(1), before);
    // A press while a cell is edited is not the tool's.
    frame.BeginEdit(u"x", CSEDIT_ENTER);
    CSResizeTool probe(&grid(), false);
    EXPECT_FALSE(probe.HitTest(0, POINT{grid().RangeToClientRect(RECT{1, 0, 1, 0}, 0).right, 10}, 1));
    frame.CancelEdit();
}

// While a boundary is dragged the name box shows the size the pointer gives; at the release it
// names the selection again. A right-button drag resizes as a left one does.
TEST_F(Resize, TheNameBoxShowsTheSizeWhileDraggingAndARightDragResizesToo)
{
    ASSERT_TRUE(frame.GetNameBox()->Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, RECT{0, 0, 120, 200}, &frame, 40101));
    auto nameBox = [&] {
        CString text;
        frame.GetNameBox()->GetWindowText(text);
        return std::u16string(text.GetString());
    };
    grid().SelectRangeWithActive(RECT{1, 1, 1, 1}, POINT{1, 1});
    ::SetFocus(hwnd());
    const int h = sheet().GetRowHeight(2);
    const POINT b = RowBorder(2);
    Click(WM_LBUTTONDOWN, b);
    TestPumpMessages();
    const std::string start = std::to_string(h);
    EXPECT_EQ(nameBox(), std::u16string(start.begin(), start.end()));
    Click(WM_MOUSEMOVE, POINT{b.x, b.y + 5});
    TestPumpMessages();
    const std::string moved = std::to_string(h + 5);
    EXPECT_EQ(nameBox(), std::u16string(moved.begin(), moved.end()));
    Click(WM_LBUTTONUP, POINT{b.x, b.y + 5});
    TestPumpMessages();
    EXPECT_EQ(sheet().GetRowHeight(2), h + 5);
    EXPECT_EQ(nameBox(), u"B2");

    const POINT c = RowBorder(3);
    const int h3 = sheet().GetRowHeight(3);
    Click(WM_RBUTTONDOWN, c);
    TestPumpMessages();
    EXPECT_NE(grid().GetCapturingTool(), nullptr);
    Click(WM_MOUSEMOVE, POINT{c.x, c.y + 4});
    TestPumpMessages();
    // The left button's release is not the right gesture's end.
    Click(WM_LBUTTONUP, POINT{c.x, c.y + 4});
    TestPumpMessages();
    EXPECT_NE(grid().GetCapturingTool(), nullptr);
    Click(WM_RBUTTONUP, POINT{c.x, c.y + 4});
    TestPumpMessages();
    EXPECT_EQ(sheet().GetRowHeight(3), h3 + 4);
    EXPECT_EQ(grid().GetCapturingTool(), nullptr);
    EXPECT_EQ(nameBox(), u"B2");
}

// At 200 % a drag of 40 window pixels is 20 of the sheet's. While formulas are shown columns
// show twice as wide as stored, and the status text gives the size in stored units.
TEST_F(Resize, AZoomedDragResizesBySheetPixelsAndTheTextGivesStoredUnits)
{
    sheet().SetShowFormulasFlag(true);
    sheet().SetZoom(200);
    grid().SetupZoom(nullptr);
    grid().RecalcAllMaps();
    const int w = sheet().GetColumnWidth(0);
    ASSERT_EQ(w % 2, 0);
    const RECT b = grid().RangeToClientRect(RECT{0, 0, 0, 0}, 0);
    const POINT border{b.right, grid().LogicalToDeviceY(grid().GetGridOffset().y) + 4};
    const POINT to{border.x + 40, border.y};
    ASSERT_LT(to.x, width);
    CSResizeTool probe(&grid(), false);
    ASSERT_TRUE(probe.HitTest(0, border, 1));
    ASSERT_TRUE(probe.OnLButtonDown(0, border));
    EXPECT_EQ(probe.SizeAt(to), w + 20);
    const std::string stored = std::to_string((w + 20) / 2);
    EXPECT_EQ(probe.GetStatusText(to), std::u16string(stored.begin(), stored.end()));
    probe.Cancel();
    Drag(border, to);
    EXPECT_EQ(sheet().GetColumnWidth(0), w + 20);
    sheet().SetShowFormulasFlag(false);
    EXPECT_EQ(sheet().GetColumnWidth(0), (w + 20) / 2);
}

// A key pressed during a boundary drag is the grid's as well: the active cell moves and the drag
// goes on. Escape ends the drag without resizing.
TEST_F(Resize, KeysDuringADragMoveTheCellAndEscapeEndsIt)
{
    grid().SelectRangeWithActive(RECT{1, 1, 1, 1}, POINT{1, 1});
    ::SetFocus(hwnd());
    const int h = sheet().GetRowHeight(2);
    const POINT b = RowBorder(2);
    Click(WM_LBUTTONDOWN, b);
    TestPumpMessages();
    ASSERT_NE(grid().GetCapturingTool(), nullptr);
    TestInputKeyPress(VK_DOWN);
    TestPumpMessages();
    EXPECT_NE(grid().GetCapturingTool(), nullptr);
    EXPECT_EQ(grid().GetActiveCell().y, 2);
    Click(WM_MOUSEMOVE, POINT{b.x, b.y + 6});
    TestInputKeyPress(VK_ESCAPE);
    TestPumpMessages();
    EXPECT_EQ(grid().GetCapturingTool(), nullptr);
    Click(WM_LBUTTONUP, POINT{b.x, b.y + 6});
    TestPumpMessages();
    EXPECT_EQ(sheet().GetRowHeight(2), h);
}

} // namespace
