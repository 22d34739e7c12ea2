// Selection through the test input driver: drags, header and corner presses, Shift and Ctrl,
// the resize tool at header borders, merged cells and the keyboard's walks.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/views/GridTools.h"
#include "platform/user/UserTypes.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using viewtest::ViewTest;

// Feeds mouse and key input to a live grid window and checks what the grid holds afterwards: its
// range list, active cell, capturing tool, timer and scroll position. Ranges are column and row
// RECTs counted from 0 with inclusive ends, where left and top are the corner a selection began at
// and right and bottom the corner that moved, so they may be reversed. Input tests pump the
// message queue before they read state, while other tests call the grid or its selection tool
// directly. Link tests swap the opener for a recorder, so a click only adds to a list.
class Selection : public ViewTest {
protected:
    // Returns the last range of the list by value, with its corners as stored, so a later change
    // to the grid does not show in a copy taken before. The list must not be empty, since back()
    // has no answer then.
    RECT Current() { return grid().GetRangeList().back().range; }
    // Compares corner by corner without normalising, so {3, 3, 1, 1} and {1, 1, 3, 3} differ
    // although they cover the same cells. Tests rely on this to tell the direction of a drag.
    static bool Same(const RECT& a, const RECT& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    // Holds the given keys down around one press of vk and lets them go before the queue is pumped
    // once. State read after the call therefore belongs to the finished keystroke, and no modifier
    // stays down for the next one.
    void Key(UINT vk, std::initializer_list<UINT> held = {})
    {
        for (UINT h : held)
            TestInputKey(h, TRUE);
        TestInputKeyPress(vk);
        for (UINT h : held)
            TestInputKey(h, FALSE);
        TestPumpMessages();
    }
};

// A key pressed while a drag selects keeps the drag running only while Ctrl, Shift or Alt is
// held; Escape and plain keys are not the tool's, and the drag ends there.
TEST_F(Selection, ADragGoesOnThroughModifierKeysOnly)
{
    Click(WM_LBUTTONDOWN, CellCenter(3, 3));
    Click(WM_MOUSEMOVE, CellCenter(2, 2));
    // Ctrl goes down only after the button, in the middle of the drag, so it must neither end the
    // drag nor start another range.
    TestInputKey(VK_CONTROL, TRUE);
    TestPumpMessages();
    EXPECT_NE(grid().GetCapturingTool(), nullptr);
    Click(WM_MOUSEMOVE, CellCenter(1, 1));
    Click(WM_LBUTTONUP, CellCenter(1, 1));
    TestPumpMessages();
    TestInputKey(VK_CONTROL, FALSE);
    TestPumpMessages();
    // The press at D4 stays the first corner and the release at B2 becomes the second, which
    // leaves the stored range reversed.
    EXPECT_TRUE(Same(Current(), RECT{3, 3, 1, 1}));
    EXPECT_EQ(grid().GetCapturingTool(), nullptr);

    CSGridSelTool* tool = grid().GetSelectionTool();
    ASSERT_NE(tool, nullptr);
    // The tool is asked directly here, with no drag running. False means that it does not take the
    // key.
    EXPECT_FALSE(tool->OnKeyDown(VK_ESCAPE));
    EXPECT_FALSE(tool->OnKeyDown('A'));
    // The queue is pumped before the tool is asked, so that Shift already counts as held. The same
    // 'A' is then accepted, while Escape is refused even with the modifier down.
    TestInputKey(VK_SHIFT, TRUE);
    TestPumpMessages();
    EXPECT_TRUE(tool->OnKeyDown('A'));
    EXPECT_FALSE(tool->OnKeyDown(VK_ESCAPE));
    TestInputKey(VK_SHIFT, FALSE);
    TestPumpMessages();
}

// Ctrl let go before the button: the added range's drag goes on to the release. Escape's release
// ends a drag.
TEST_F(Selection, LettingGoOfAModifierBeforeTheButtonKeepsTheDrag)
{
    // Here Ctrl is down before the button, so the press adds a range beside the existing one
    // instead of replacing it.
    TestInputKey(VK_CONTROL, TRUE);
    TestPumpMessages();
    Click(WM_LBUTTONDOWN, CellCenter(3, 4));
    Click(WM_MOUSEMOVE, CellCenter(4, 5));
    TestInputKey(VK_CONTROL, FALSE);
    TestPumpMessages();
    EXPECT_NE(grid().GetCapturingTool(), nullptr);
    Click(WM_MOUSEMOVE, CellCenter(5, 6));
    Click(WM_LBUTTONUP, CellCenter(5, 6));
    TestPumpMessages();
    EXPECT_EQ(grid().GetCapturingTool(), nullptr);
    // One range was there from the start and the drag added the other. The added one is last and
    // reaches F7, the cell of the release, not E6, where Ctrl was let go.
    ASSERT_EQ(grid().GetRangeList().size(), 2u);
    EXPECT_TRUE(Same(Current(), RECT{3, 4, 5, 6}));

    Click(WM_LBUTTONDOWN, CellCenter(1, 1));
    Click(WM_MOUSEMOVE, CellCenter(2, 2));
    // A Shift tap sends a key release during the drag too. The drag must outlast it, unlike the
    // release of Escape below.
    TestInputKey(VK_SHIFT, TRUE);
    TestInputKey(VK_SHIFT, FALSE);
    TestPumpMessages();
    EXPECT_NE(grid().GetCapturingTool(), nullptr);
    // The handler is called directly, so capture is gone at once, without a pump. The move to D4
    // that follows finds no drag, and the range stays at B2:C3.
    grid().OnKeyUp(VK_ESCAPE, 1, 0);
    EXPECT_EQ(grid().GetCapturingTool(), nullptr);
    Click(WM_MOUSEMOVE, CellCenter(3, 3));
    Click(WM_LBUTTONUP, CellCenter(3, 3));
    TestPumpMessages();
    EXPECT_TRUE(Same(Current(), RECT{1, 1, 2, 2}));
}

// The list services: copies on the active sheet, normalised order, overlaps, whole lines and
// mixed selections, and a list put back as the selection.
TEST_F(Selection, TheListServicesAnswerForTheRanges)
{
    CSGridView& g = grid();
    // Both are the indexes of the last column and row, not counts, so they serve directly as
    // inclusive range ends.
    const int lastCol = sheet().GetLastColumn(), lastRow = sheet().GetLastRow();
    // The corners go in reversed. The list keeps them so, while GetCurrentRange answers with them
    // put in order.
    g.SetCurrentRange(RECT{3, 3, 1, 1}, POINT{3, 3});
    EXPECT_TRUE(g.IsSingleRange());
    EXPECT_TRUE(Same(g.GetCurrentRange(), RECT{1, 1, 3, 3}));
    // Rows 6 and 5 are given in reverse. In order this is C6:E7, which lies below B2:D4 and so
    // does not overlap it, although the two share columns C and D.
    g.AddRange(RECT{2, 6, 4, 5}, POINT{2, 6});
    EXPECT_FALSE(g.IsSingleRange());
    EXPECT_FALSE(g.HasOverlappingRanges());
    std::unique_ptr<CSRangeNode> copy = g.CopyRangeList();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->sheet, &sheet());
    // The copy keeps the corners as made: left is 3 here, where the normalised range would have 1.
    // The bottom of the second node, 5, likewise stays above its top, 6.
    EXPECT_EQ(copy->left, 3);
    ASSERT_NE(copy->next, nullptr);
    EXPECT_EQ(copy->next->bottom, 5);
    // Normalised, the range reaching furthest down first.
    std::unique_ptr<CSRangeNode> ordered = g.NormalizedRangeList(false);
    ASSERT_NE(ordered, nullptr);
    // The range on rows 5 to 6 comes before the one on rows 1 to 3, though it was added later. Its
    // rows are now in order as well.
    EXPECT_EQ(ordered->top, 5);
    EXPECT_EQ(ordered->bottom, 6);
    ASSERT_NE(ordered->next, nullptr);
    EXPECT_EQ(ordered->next->left, 1);
    // C3 lies inside B2:D4, which is enough to count as an overlap.
    g.AddRange(RECT{2, 2, 2, 2}, POINT{2, 2});
    EXPECT_TRUE(g.HasOverlappingRanges());
    // Put back: the two ranges again, the last current, the active cell as given.
    g.MoveToCell(POINT{7, 7});
    // The copy was taken before C3 was added, so two ranges come back, not three. The unique_ptr
    // still owns the nodes, as only the raw pointer is passed.
    g.SetRangeList(copy.get(), POINT{2, 6});
    ASSERT_EQ(g.CountRanges(), 2);
    EXPECT_TRUE(Same(Current(), RECT{2, 6, 4, 5}));
    EXPECT_EQ(g.GetActiveCell().y, 6);
    // A null list leaves the selection alone rather than emptying it.
    g.SetRangeList(nullptr, POINT{0, 0});
    EXPECT_EQ(g.CountRanges(), 2);

    g.SelectRange(RECT{1, 0, 1, lastRow});
    // Columns D and E are given with their rows from last to first. They must still count as whole
    // columns, and next to whole column B the selection is not mixed.
    g.AddRange(RECT{3, lastRow, 4, 0}, POINT{3, 0});
    EXPECT_FALSE(g.IsMixedSelection());
    EXPECT_TRUE(g.IsRangeWholeColumns(g.GetRangeList().back()));
    EXPECT_FALSE(g.IsRangeWholeRows(g.GetRangeList().back()));
    EXPECT_TRUE(g.RangeCoversAllRows(RECT{5, 0, 5, lastRow}));
    // Starting at row 1 leaves out the top row, so one missing cell in the column is enough for a
    // no.
    EXPECT_FALSE(g.RangeCoversAllRows(RECT{5, 1, 5, lastRow}));
    EXPECT_TRUE(g.RangeCoversSheet(RECT{0, 0, lastCol, lastRow}));
    // A single cell next to whole columns makes the selection mixed.
    g.AddRange(RECT{6, 6, 6, 6}, POINT{6, 6});
    EXPECT_TRUE(g.IsMixedSelection());
    EXPECT_FALSE(g.IsRangeWholeColumns(g.GetRangeList().front()));
    g.SelectRange(RECT{0, 0, lastCol, lastRow});
    EXPECT_TRUE(g.IsRangeWholeSheet(g.GetRangeList().back()));
}

// Dragged up over the column headings of a scrolled window, the range stops at the top row
// shown, not at the rows scrolled out above it.
TEST_F(Selection, ADragOverTheHeadingsStopsAtTheCellsShown)
{
    grid().ScrollRows(10);
    TestPumpMessages();
    // Row 10 is the first one shown after the scroll. Its centre only supplies an x inside column
    // C and proves that the row is in view.
    const POINT top = CellCenter(2, 10);
    ASSERT_GT(top.y, 0);
    Click(WM_LBUTTONDOWN, CellCenter(2, 13));
    // A y of 2 lies in the column headings. The drag runs upwards from row 13, so
    // GetSelectionRange is compared, which gives the corners in order.
    Click(WM_MOUSEMOVE, POINT{top.x, 2});
    Click(WM_LBUTTONUP, POINT{top.x, 2});
    TestPumpMessages();
    EXPECT_TRUE(Same(grid().GetSelectionRange(), RECT{2, 10, 2, 13}));
}

// Zero widths and heights from index 3 on leave only A1:C3 with any size, so the window has empty
// space to the right of the cells and below them.
TEST_F(Selection, APressPastTheLastShownCellsIsDropped)
{
    sheet().SetColumnWidths(CSRange{3, 0, 255, 0}, 0);
    sheet().SetRowHeights(CSRange{0, 3, 0, 65535}, 0);
    Resize();
    grid().SelectRangeWithActive(RECT{1, 1, 1, 1}, POINT{1, 1});
    const RECT area = grid().GetCellAreaRect();
    // There must be more than 20 free pixels on both sides, or the points 10 pixels past the cells
    // could fall outside the window and the test would prove nothing.
    ASSERT_LT(area.right + 20, width);
    ASSERT_LT(area.bottom + 20, height);
    const POINT c = CellCenter(1, 1);
    // One point is level with B2 but right of the cells, the other is under B2 but below them. A
    // press moved to the nearest cell would select C2 or B3, so an unchanged B2 shows that it was
    // dropped.
    for (POINT p : {POINT{area.right + 10, c.y}, POINT{c.x, area.bottom + 10}}) {
        Click(WM_LBUTTONDOWN, p);
        Click(WM_LBUTTONUP, p);
        TestPumpMessages();
        EXPECT_TRUE(Same(Current(), RECT{1, 1, 1, 1})) << p.x << "," << p.y;
        EXPECT_EQ(grid().GetCapturingTool(), nullptr);
    }
}

TEST_F(Selection, ADragKeepsItsCornersAsMade)
{
    Click(WM_LBUTTONDOWN, CellCenter(3, 3));
    Click(WM_MOUSEMOVE, CellCenter(2, 2));
    Click(WM_MOUSEMOVE, CellCenter(1, 1));
    Click(WM_LBUTTONUP, CellCenter(1, 1));
    TestPumpMessages();
    // The list holds the corners in the order of the drag, while GetSelectionRange puts them in
    // order. The active cell stays where the button went down.
    EXPECT_TRUE(Same(Current(), RECT{3, 3, 1, 1}));
    EXPECT_TRUE(Same(grid().GetSelectionRange(), RECT{1, 1, 3, 3}));
    EXPECT_EQ(grid().GetActiveCell().x, 3);
    EXPECT_EQ(grid().GetCapturingTool(), nullptr);
}

TEST_F(Selection, MergedCellsWidenSelectedRanges)
{
    sheet().MergeCells(CSRange{1, 2, 2, 2}, nullptr); // B3:C3
    CSGridView& g = grid();
    // A3:B3 cuts through the merged B3:C3, so SelectRange widens it to A3:C3. SetCurrentRange
    // below takes the same rectangle and stores it as given.
    g.SelectRange(RECT{0, 2, 1, 2});
    EXPECT_TRUE(Same(Current(), RECT{0, 2, 2, 2}));
    g.SetCurrentRange(RECT{0, 2, 1, 2}, POINT{0, 2});
    EXPECT_TRUE(Same(Current(), RECT{0, 2, 1, 2}));
    // B2:B4 crosses the merged cell in row 3, which draws column C into the selection, but not D.
    g.SelectRange(RECT{1, 1, 1, 3});
    EXPECT_TRUE(g.IsColumnSelected(2));
    EXPECT_FALSE(g.IsColumnSelected(3));
}

TEST_F(Selection, HeadersCornerShiftAndCtrlPresses)
{
    CSGridView& g = grid();
    const int lastRow = sheet().GetLastRow(), lastCol = sheet().GetLastColumn();
    // The x comes from a cell of column C and the y of 10 lies in the heading row. The row heading
    // point below is built the other way round.
    const POINT colHeaderC{CellCenter(2, 0).x, 10};
    Click(WM_LBUTTONDOWN, colHeaderC);
    Click(WM_LBUTTONUP, colHeaderC);
    TestPumpMessages();
    EXPECT_TRUE(Same(Current(), RECT{2, 0, 2, lastRow}));
    const POINT rowHeader4{20, CellCenter(0, 3).y};
    Click(WM_LBUTTONDOWN, rowHeader4);
    Click(WM_LBUTTONUP, rowHeader4);
    TestPumpMessages();
    EXPECT_TRUE(Same(Current(), RECT{0, 3, lastCol, 3}));
    Click(WM_LBUTTONDOWN, POINT{10, 10});
    Click(WM_LBUTTONUP, POINT{10, 10});
    TestPumpMessages();
    EXPECT_TRUE(g.IsWholeSheetSelected());

    Click(WM_LBUTTONDOWN, CellCenter(1, 1));
    Click(WM_LBUTTONUP, CellCenter(1, 1));
    // Shift extends the range from the active cell B2 to the pressed D5, and the active cell stays
    // at B2.
    TestInputKey(VK_SHIFT, TRUE);
    Click(WM_LBUTTONDOWN, CellCenter(3, 4));
    Click(WM_LBUTTONUP, CellCenter(3, 4));
    TestInputKey(VK_SHIFT, FALSE);
    TestPumpMessages();
    EXPECT_TRUE(Same(Current(), RECT{1, 1, 3, 4}));
    EXPECT_EQ(g.GetActiveCell().x, 1);
    TestInputKey(VK_CONTROL, TRUE);
    Click(WM_LBUTTONDOWN, CellCenter(5, 8));
    Click(WM_LBUTTONUP, CellCenter(5, 8));
    TestInputKey(VK_CONTROL, FALSE);
    TestPumpMessages();
    EXPECT_EQ(g.CountRanges(), 2);
    EXPECT_TRUE(Same(Current(), RECT{5, 8, 5, 8}));
    EXPECT_EQ(g.GetActiveCell().x, 1); // a range added with Ctrl keeps the active cell
}

TEST_F(Selection, APressOnAHeaderBorderResizesTheColumn)
{
    CSGridView& g = grid();
    const RECT b = g.RangeToClientRect(RECT{1, 0, 1, 0}, 0); // column B
    const POINT border{b.right, 10};
    // The right edge of column B answers with the resize tool. The cast also gives null for a tool
    // of another kind, so the next check says only that no resize tool answers 20 pixels further
    // in.
    EXPECT_NE(dynamic_cast<CSResizeTool*>(g.FindToolAt(border, 0, 1)), nullptr);
    EXPECT_EQ(dynamic_cast<CSResizeTool*>(g.FindToolAt(POINT{b.right - 20, 10}, 0, 1)), nullptr);
    Click(WM_LBUTTONDOWN, border);
    Click(WM_MOUSEMOVE, POINT{border.x + 30, 10});
    Click(WM_LBUTTONUP, POINT{border.x + 30, 10});
    TestPumpMessages();
    EXPECT_EQ(sheet().GetColumnWidth(1), 110);
    // The selection did not change.
    EXPECT_TRUE(Same(Current(), RECT{0, 0, 0, 0}));
}

TEST_F(Selection, ADragBelowThePaneScrollsOnTheTimer)
{
    // With the test clock on, time passes only when the test advances it, so scroll ticks can be
    // counted exactly. The test turns it off again at its end.
    UserTestClockEnableForTesting(TRUE);
    CSGridView& g = grid();
    RECT client{};
    ::GetClientRect(hwnd(), &client);
    Click(WM_LBUTTONDOWN, CellCenter(1, 2));
    TestPumpMessages(); // the press takes the capture before the pointer leaves the window
    // 20 pixels below the pane: nothing scrolls until the timer ticks, then 10 rows a tick.
    Click(WM_MOUSEMOVE, POINT{CellCenter(1, 2).x, client.bottom - 1 + 20});
    TestPumpMessages();
    EXPECT_EQ(g.RowMap().m_nFirst, 0);
    // Each 100 advanced makes one tick: the first shown row goes from 0 to 10 and then to 20.
    UserTestClockAdvanceForTesting(100);
    TestPumpMessages();
    EXPECT_EQ(g.RowMap().m_nFirst, 10);
    UserTestClockAdvanceForTesting(100);
    TestPumpMessages();
    EXPECT_EQ(g.RowMap().m_nFirst, 20);
    // The selection followed the scrolled grid.
    EXPECT_GT(Current().bottom, 20);
    // Row 2 has scrolled out by now, but only the x of its centre is used here.
    Click(WM_LBUTTONUP, POINT{CellCenter(1, 2).x, client.bottom - 1 + 20});
    TestPumpMessages();
    // A timer id of 0 means that none runs. Advancing the clock once more must then leave the
    // first row at 20.
    EXPECT_EQ(g.GetScrollTimer(), 0u);
    UserTestClockAdvanceForTesting(100);
    TestPumpMessages();
    EXPECT_EQ(g.RowMap().m_nFirst, 20);
    UserTestClockEnableForTesting(FALSE);
}

TEST_F(Selection, ACancelledDragLetsGoOfThePointerAndItsScrolling)
{
    UserTestClockEnableForTesting(TRUE);
    CSGridView& g = grid();
    RECT client{};
    ::GetClientRect(hwnd(), &client);
    Click(WM_LBUTTONDOWN, CellCenter(1, 2));
    TestPumpMessages();
    Click(WM_MOUSEMOVE, POINT{CellCenter(1, 2).x, client.bottom - 1 + 20});
    TestPumpMessages();
    // The drag must really be scrolling and hold the capture first, or the checks after Cancel
    // would pass without showing anything.
    ASSERT_NE(g.GetScrollTimer(), 0u);
    ASSERT_EQ(::GetCapture(), hwnd());
    // Cancel drops the timer and the capture before it returns, as both are checked without a
    // pump. The 300 then advanced would have been enough for three ticks.
    g.GetSelectionTool()->Cancel();
    EXPECT_EQ(g.GetScrollTimer(), 0u);
    EXPECT_NE(::GetCapture(), hwnd());
    UserTestClockAdvanceForTesting(300);
    TestPumpMessages();
    EXPECT_EQ(g.RowMap().m_nFirst, 0) << "nothing scrolls after the cancel";
    UserTestClockEnableForTesting(FALSE);
}

TEST_F(Selection, TrackingAPointHoldsItInsideItsPane)
{
    CSGridView& g = grid();
    CSGridSelTool& tool = *g.GetSelectionTool();
    RECT client{};
    ::GetClientRect(hwnd(), &client);
    const RECT pane = g.GetPaneRect(0);
    const RECT shown = g.GetPaneCellRange(0);
    g.SelectRangeWithActive(RECT{1, 2, 1, 2}, POINT{1, 2});
    const POINT far{client.right + 500, client.bottom + 500};
    // The first argument carries the mouse button flags. Without MK_LBUTTON the call returns 0 and
    // the range stays as it was.
    EXPECT_EQ(tool.TrackClamped(0, far), 0) << "without a button nothing is tracked";
    EXPECT_TRUE(Same(Current(), RECT{1, 2, 1, 2}));
    EXPECT_EQ(tool.TrackClamped(MK_LBUTTON, far), 1);
    // The corner goes to the cell at the window's last pixel of the pane, and nothing scrolls.
    const LONG lastX = std::min(pane.right, client.right) - 1, lastY = std::min(pane.bottom, client.bottom) - 1;
    const POINT last = g.CellAtClientPoint(POINT{lastX, lastY});
    const RECT r = Current();
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, last.x);
    EXPECT_EQ(r.bottom, last.y);
    EXPECT_GE(last.y, shown.bottom - 1);
    EXPECT_EQ(g.RowMap().m_nFirst, 0);
    EXPECT_EQ(g.ColumnMap().m_nFirst, 0);
    // Above and left of the cells the corner stops at the pane's first cell.
    EXPECT_EQ(tool.TrackClamped(MK_LBUTTON, POINT{pane.left - 300, pane.top - 300}), 1);
    // The moving corner passes over the starting cell B3 and ends at the pane's first cell, so
    // right and bottom may now be smaller than left and top.
    EXPECT_EQ(Current().right, shown.left);
    EXPECT_EQ(Current().bottom, shown.top);
}

TEST_F(Selection, HeaderBordersShowTheResizeCursor)
{
    const RECT b = grid().RangeToClientRect(RECT{1, 0, 1, 0}, 0);
    POINT screen{b.right, 10};
    ::ClientToScreen(hwnd(), &screen);
    ::SetCursorPos(screen.x, screen.y);
    ::SendMessageW(hwnd(), WM_SETCURSOR, WPARAM(hwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // LoadCursorW gives the same handle for a cursor that is already loaded, so comparing handles
    // is enough.
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, MAKEINTRESOURCEW(10028)));
}

// The table runs one key per step from a known selection. The steps with Enter expect it to move
// down, which is afterEnter at 0.
TEST_F(Selection, KeysWalkWrapAndPage)
{
    ::SetFocus(hwnd());
    CSGridView& g = grid();
    sheet().SetCellText(6, 4, u"x"); // G5
    struct Step {
        RECT start;
        POINT active;
        UINT key;
        // The list only refers to its keys. They live as long as the table because its entries are
        // built in place from braces, whereas a Step copied out of the table would not keep them
        // alive.
        std::initializer_list<UINT> held;
        POINT expectActive;
        RECT expectRange;
    };
    const int lastCol = sheet().GetLastColumn();
    const Step steps[] = {
        // Tab in a three-by-two range wraps from the bottom-right to the top-left cell.
        {{1, 1, 3, 2}, {3, 2}, VK_TAB, {}, {1, 1}, {1, 1, 3, 2}},
        {{1, 1, 3, 2}, {1, 1}, VK_TAB, {VK_SHIFT}, {3, 2}, {1, 1, 3, 2}},
        // Enter walks down by columns and wraps to the next column's top.
        {{1, 1, 3, 2}, {1, 2}, VK_RETURN, {}, {2, 1}, {1, 1, 3, 2}},
        {{2, 2, 2, 2}, {2, 2}, VK_RETURN, {}, {2, 3}, {2, 3, 2, 3}},
        {{2, 2, 2, 2}, {2, 2}, VK_RIGHT, {}, {3, 2}, {3, 2, 3, 2}},
        {{0, 0, 0, 0}, {0, 0}, VK_LEFT, {}, {0, 0}, {0, 0, 0, 0}},
        // Ctrl+Right stops at a value, else runs to the last column; End in an empty row too.
        {{0, 4, 0, 4}, {0, 4}, VK_RIGHT, {VK_CONTROL}, {6, 4}, {6, 4, 6, 4}},
        {{0, 5, 0, 5}, {0, 5}, VK_RIGHT, {VK_CONTROL}, {lastCol, 5}, {lastCol, 5, lastCol, 5}},
        {{0, 7, 0, 7}, {0, 7}, VK_END, {}, {lastCol, 7}, {lastCol, 7, lastCol, 7}},
        {{3, 7, 3, 7}, {3, 7}, VK_HOME, {}, {0, 7}, {0, 7, 0, 7}},
        // Shift+Down moves the second corner only.
        {{1, 1, 1, 1}, {1, 1}, VK_DOWN, {VK_SHIFT}, {1, 1}, {1, 1, 1, 2}},
    };
    // Each step starts scrolled to the top left. The active cell is set after the range because
    // some steps begin at another cell than the range's first corner.
    for (const Step& s : steps) {
        g.SetFirstColumn(0, 0);
        g.SetFirstRow(0, 0);
        g.SelectRange(s.start);
        g.SetActiveCell(s.active);
        Key(s.key, s.held);
        EXPECT_EQ(g.GetActiveCell().x, s.expectActive.x) << s.key;
        EXPECT_EQ(g.GetActiveCell().y, s.expectActive.y) << s.key;
        EXPECT_TRUE(Same(Current(), s.expectRange))
            << s.key << ": " << Current().left << "," << Current().top << "," << Current().right << "," << Current().bottom;
    }
    // A second Shift+Down extends further.
    Key(VK_DOWN, {VK_SHIFT});
    // This goes on from what the last step in the table left, B2:B3, so the Shift+Down step has to
    // stay last.
    EXPECT_TRUE(Same(Current(), RECT{1, 1, 1, 3}));
    // Ctrl+Page Down past the last sheet and Ctrl+Page Up before the first change nothing.
    book->SetActiveSheet(book->GetSheetCount() - 1);
    Key(VK_NEXT, {VK_CONTROL});
    EXPECT_EQ(book->GetActiveSheetIndex(), book->GetSheetCount() - 1);
    book->SetActiveSheet(0);
    Key(VK_PRIOR, {VK_CONTROL});
    EXPECT_EQ(book->GetActiveSheetIndex(), 0);
    // The move from sheet 0 to 1 shows that the key does work, so the unchanged index at either
    // end is not just a key that was ignored.
    Key(VK_NEXT, {VK_CONTROL});
    EXPECT_EQ(book->GetActiveSheetIndex(), 1);
}

TEST_F(Selection, EnterMovesTheWayTheAfterEnterSettingSays)
{
    ::SetFocus(hwnd());
    CSGridView& g = grid();
    // The setting is shared by the whole program, so its value is kept here and put back at the
    // end.
    const WORD saved = CSAppSettings::Get().afterEnter;
    struct Case {
        WORD direction;
        POINT single;  // from C3 alone
        POINT inRange; // from B2 inside B2:D4
    };
    // Directions 0 to 3 move down, right, up and left. From C3 alone, 2 goes to C2. Inside B2:D4
    // the start is the first cell, so up and left both wrap to the last one, D4.
    const Case cases[] = {{0, {2, 3}, {1, 2}}, {1, {3, 2}, {2, 1}}, {2, {2, 1}, {3, 3}}, {3, {1, 2}, {3, 3}}};
    for (const Case& c : cases) {
        CSAppSettings::Get().afterEnter = c.direction;
        g.SelectRange(RECT{2, 2, 2, 2});
        g.SetActiveCell(POINT{2, 2});
        Key(VK_RETURN);
        EXPECT_EQ(g.GetActiveCell().x, c.single.x) << c.direction;
        EXPECT_EQ(g.GetActiveCell().y, c.single.y) << c.direction;
        g.SelectRange(RECT{1, 1, 3, 3});
        g.SetActiveCell(POINT{1, 1});
        Key(VK_RETURN);
        EXPECT_EQ(g.GetActiveCell().x, c.inRange.x) << c.direction;
        EXPECT_EQ(g.GetActiveCell().y, c.inRange.y) << c.direction;
    }
    CSAppSettings::Get().afterEnter = saved;
}

TEST_F(Selection, CtrlEndGoesToTheLastColumnAndRowWithAnEntryOrFormat)
{
    ::SetFocus(hwnd());
    CSGridView& g = grid();
    sheet().SetCellText(6, 4, u"x"); // G5
    // The furthest column comes from G5 and the furthest row from C9. Ctrl+End combines them into
    // G9, a cell that has no entry itself.
    sheet().SetCellText(2, 8, u"7"); // C9
    // A cell kept without an entry or a format of its own (as a cleared one is) is no end.
    sheet().GetOrCreateCell(19, 12);
    g.SelectRange(RECT{0, 0, 0, 0});
    g.SetActiveCell(POINT{0, 0});
    Key(VK_END, {VK_CONTROL});
    EXPECT_EQ(g.GetActiveCell().x, 6);
    EXPECT_EQ(g.GetActiveCell().y, 8);
    EXPECT_TRUE(Same(Current(), RECT{6, 8, 6, 8}));
}

TEST_F(Selection, AltPageDownPagesColumnsAndKeepsTheRelativeColumn)
{
    ::SetFocus(hwnd());
    CSGridView& g = grid();
    const RECT before = g.GetFullyVisibleRange(0);
    g.SelectRange(RECT{1, 1, 1, 1});
    Key(VK_NEXT, {VK_MENU});
    const RECT after = g.GetFullyVisibleRange(0);
    // The last column that was fully visible becomes the first of the next page, so the pages
    // share one column. The selection keeps its distance of one column from the left edge, and its
    // row.
    EXPECT_EQ(after.left, before.right);
    EXPECT_EQ(Current().left, after.left + 1);
    EXPECT_EQ(Current().top, 1);
}

TEST_F(Selection, PageDownPagesAndKeepsTheRelativeRow)
{
    ::SetFocus(hwnd());
    CSGridView& g = grid();
    g.SelectRange(RECT{1, 2, 1, 2});
    Key(VK_NEXT);
    // The page moves the first row from 0 to 13, and the selected row keeps its distance of 2 from
    // the top: 13 + 2 = 15. The 13 depends on the window height and row heights of the fixture.
    EXPECT_EQ(g.RowMap().m_nFirst, 13);
    EXPECT_EQ(Current().top, 15);
}

} // namespace

namespace {

class Links : public viewtest::ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // Links the tool would open are recorded instead, so nothing is launched. The function
        // captures this fixture.
        CSGridSelTool::SetShellOpenForTesting([this](const std::u16string& link) { opened.push_back(link); });
        HeadlessLogTakeForTesting();
    }
    void TearDown() override
    {
        // The opener is set on the class, not on one tool, so it would outlive the fixture it
        // captured. It is cleared before the base class takes the window down.
        CSGridSelTool::SetShellOpenForTesting(nullptr);
        ViewTest::TearDown();
    }
    // Press and release fall on the same point, which makes a plain click. A release on a link
    // after a press elsewhere is a drag and opens nothing.
    void ClickAt(POINT p)
    {
        Click(WM_LBUTTONDOWN, p);
        Click(WM_LBUTTONUP, p);
        TestPumpMessages();
    }
    std::vector<std::u16string> opened;
};

TEST_F(Links, APlainClickOpensAWebLinkAndADragEndingThereDoesNot)
{
    sheet().SetCellText(1, 1, u"=HYPERLINK(\"http://example.com/a\",\"site\")");
    ASSERT_TRUE(sheet().FindCell(1, 1)->IsHyperLink());
    ClickAt(CellCenter(1, 1));
    // What is opened is the first argument of the formula, the address, and not the text "site"
    // that the cell shows.
    EXPECT_EQ(opened, std::vector<std::u16string>{u"http://example.com/a"});
    // A drag from C3 that ends on the link selects and opens nothing.
    Click(WM_LBUTTONDOWN, CellCenter(2, 2));
    Click(WM_MOUSEMOVE, CellCenter(1, 1));
    Click(WM_LBUTTONUP, CellCenter(1, 1));
    TestPumpMessages();
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(grid().GetSelectionTool()->CursorIdAt(CellCenter(1, 1)), 10021u);
    EXPECT_EQ(grid().GetSelectionTool()->CursorIdAt(CellCenter(3, 3)), 10030u);
}

TEST_F(Links, AProgramOrFileRunsOnlyAfterConfirmation)
{
    sheet().SetCellText(1, 1, u"=HYPERLINK(\"C:\\tools\\run.exe\",\"run\")");
    ClickAt(CellCenter(1, 1));
    // The click alone must not reach the opener. The log's last entry has to name the file
    // instead.
    EXPECT_TRUE(opened.empty());
    const auto log = HeadlessLogTakeForTesting();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find(u"run.exe"), std::u16string::npos);
}

// The distance is the point minus the anchor, cut towards zero in steps of 20: 81 - 100 = -19
// still counts as no step, while 80 - 100 = -20 is one. Both axes take part, as the last two
// checks move 40 pixels up and then 40 right and down.
TEST(PanCursor, ChangesEveryTwentyPixels)
{
    const POINT anchor{100, 100};
    EXPECT_EQ(CSPanCursorId(POINT{81, 100}, anchor), 5531u); // dx of -19 is still 0
    EXPECT_EQ(CSPanCursorId(POINT{80, 100}, anchor), 5534u);
    EXPECT_EQ(CSPanCursorId(POINT{100, 60}, anchor), 5529u);
    EXPECT_EQ(CSPanCursorId(POINT{140, 140}, anchor), 5532u);
}

} // namespace

namespace {

// Enter after a run of Tab moves goes down to the column the run started in, as peers do; a
// cursor key between ends the run, and Enter alone goes straight down.
TEST_F(Selection, EnterAfterATabRunReturnsToTheColumnItStartedIn)
{
    ::SetFocus(hwnd());
    CSGridView& g = grid();
    // Fixed to 0 so that Enter moves down, whatever the setting was.
    CSAppSettings::Get().afterEnter = 0;
    struct Case {
        const char* what;
        // Each pair is a key and the modifiers held during it. Vectors own their contents, so a
        // case can be copied freely.
        std::vector<std::pair<UINT, std::vector<UINT>>> keys; // after B2
        POINT expect;
    };
    // In "a cursor key between", two Tabs lead from B2 to D2, Right goes to E2 and ends the run,
    // and Enter goes straight down to E3, {4, 2}. In "a second row", the first Enter returns to
    // B3, and the Tabs from there start a new run in column B, so the last Enter lands on B4, {1,
    // 3}.
    const Case cases[] = {
        {"three Tabs", {{VK_TAB, {}}, {VK_TAB, {}}, {VK_TAB, {}}, {VK_RETURN, {}}}, {1, 2}},
        {"Tab, Shift+Tab, Tab", {{VK_TAB, {}}, {VK_TAB, {VK_SHIFT}}, {VK_TAB, {}}, {VK_RETURN, {}}}, {1, 2}},
        {"a cursor key between", {{VK_TAB, {}}, {VK_TAB, {}}, {VK_RIGHT, {}}, {VK_RETURN, {}}}, {4, 2}},
        {"Enter alone", {{VK_RETURN, {}}}, {1, 2}},
        {"a second row", {{VK_TAB, {}}, {VK_RETURN, {}}, {VK_TAB, {}}, {VK_TAB, {}}, {VK_RETURN, {}}}, {1, 3}},
    };
    for (const Case& c : cases) {
        // A single cell is selected, because inside a larger range Tab would walk and wrap within
        // that range.
        g.SelectRange(RECT{1, 1, 1, 1});
        g.SetActiveCell(POINT{1, 1});
        for (const auto& [key, held] : c.keys) {
            for (UINT h : held)
                TestInputKey(h, TRUE);
            TestInputKeyPress(key);
            for (UINT h : held)
                TestInputKey(h, FALSE);
            TestPumpMessages();
        }
        EXPECT_EQ(g.GetActiveCell().x, c.expect.x) << c.what;
        EXPECT_EQ(g.GetActiveCell().y, c.expect.y) << c.what;
    }
}

} // namespace
