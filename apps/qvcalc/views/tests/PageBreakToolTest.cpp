// Page breaks and print areas dragged in page-break preview: hits within 2 pixels of a break,
// cursors, moves that snap to the nearer boundary, removal outside the print area, area edges.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/printing/Repaginator.h"
#include "apps/qvcalc/views/PageBreakTool.h"
#include "apps/qvcalc/views/ViewCommands.h"

#include <string>

namespace {

using viewtest::ViewTest;

class PageBreakTool : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        // Content over A1:F20; manual breaks after column B and after row 4.
        for (int row = 0; row < 20; ++row)
            for (int col = 0; col < 6; ++col)
                sheet().SetCellText(col, row, u"x");
        sheet().SetColumnPageBreak(1, true);
        sheet().SetRowPageBreak(3, true);
        sheet().SetPageBreakPreview(TRUE);
    }
    // The window x of the line after the column, y of the line after the row.
    int ColumnLine(int col) { return grid().RangeToClientRect(RECT{col, 0, col, 0}, 0).right; }
    int RowLine(int row) { return grid().RangeToClientRect(RECT{0, row, 0, row}, 0).bottom; }
    int CellMiddleY(int row)
    {
        const RECT r = grid().RangeToClientRect(RECT{0, row, 0, row}, 0);
        return (r.top + r.bottom) / 2;
    }
    CSPageBreakTool& Tool()
    {
        if (!probe)
            probe = std::make_unique<CSPageBreakTool>(&grid());
        return *probe;
    }
    void Drag(POINT from, POINT to)
    {
        Click(WM_LBUTTONDOWN, from);
        TestPumpMessages();
        Click(WM_MOUSEMOVE, to);
        Click(WM_LBUTTONUP, to);
        TestPumpMessages();
    }
    std::unique_ptr<CSPageBreakTool> probe;
};

TEST_F(PageBreakTool, ABreakIsHitWithinTwoPixelsOnEitherSide)
{
    const int x = ColumnLine(1), y = CellMiddleY(8);
    const struct {
        int dx;
        bool hit;
    } cases[] = {{-3, false}, {-2, true}, {-1, true}, {0, true}, {1, true}, {2, true}, {3, false}};
    for (const auto& c : cases) {
        POINT cell{};
        EXPECT_EQ(Tool().HitBreaks(POINT{x + c.dx, y}, &cell) == 1, c.hit) << c.dx;
        if (c.hit) {
            EXPECT_EQ(cell.x, 1) << "the break is named by the column before it, at " << c.dx;
        }
    }
}

TEST_F(PageBreakTool, CursorsFollowTheBreaksUnderThePointer)
{
    const int x = ColumnLine(1), y = RowLine(3);
    EXPECT_EQ(Tool().CursorAt(POINT{x, CellMiddleY(8)}), 14272u);
    EXPECT_EQ(Tool().CursorAt(POINT{x + 30, y + 1}), 14273u);
    EXPECT_EQ(Tool().CursorAt(POINT{x - 1, y + 2}), 10003u) << "a crossing";
    EXPECT_EQ(Tool().CursorAt(POINT{x + 30, CellMiddleY(8)}), 10030u);
    EXPECT_TRUE(Tool().HitTest(0, POINT{x, CellMiddleY(8)}, 1));
    EXPECT_FALSE(Tool().HitTest(0, POINT{x, CellMiddleY(8)}, 2)) << "a right press is not the tool's";
    sheet().SetPageBreakPreview(FALSE);
    EXPECT_FALSE(Tool().HitTest(0, POINT{x, CellMiddleY(8)}, 1)) << "outside the preview";
}

TEST_F(PageBreakTool, ADraggedBreakMovesToTheNearerBoundaryHalfwayRight)
{
    const int y = CellMiddleY(8);
    const RECT d = grid().RangeToClientRect(RECT{3, 0, 3, 0}, 0);
    // Exactly halfway across column D: the line goes to D's right edge, the break follows D.
    ASSERT_EQ((d.right - d.left) % 2, 0);
    Drag(POINT{ColumnLine(1) + 2, y}, POINT{(d.left + d.right) / 2, y});
    EXPECT_FALSE(sheet().GetColumnPageBreak(1));
    EXPECT_TRUE(sheet().GetColumnPageBreak(3));
    EXPECT_EQ(Tool().GetDragKind(), 0);
    // A press and release without a move leaves the breaks alone.
    Drag(POINT{ColumnLine(3) + 1, y}, POINT{ColumnLine(3) + 2, y});
    EXPECT_TRUE(sheet().GetColumnPageBreak(3));
    EXPECT_EQ(grid().GetCapturingTool(), nullptr);
}

TEST_F(PageBreakTool, ReleasedOutsideThePrintedAreaTheBreakGoes)
{
    const int x = ColumnLine(1);
    // Below the used rows (row 20 on) lies outside the printed cells.
    Drag(POINT{x + 30, RowLine(3)}, POINT{x + 30, RowLine(19) + 5});
    EXPECT_FALSE(sheet().GetRowPageBreak(3));
    EXPECT_TRUE(sheet().GetColumnPageBreak(1)) << "only the dragged kind";
}

TEST_F(PageBreakTool, APrintAreaEdgeMovesAndKeepsAColumn)
{
    sheet().GetRepaginator().AddFragment(CSPrintRect{1, 1, 4, 10});
    const RECT area = grid().RangeToClientRect(RECT{1, 1, 4, 10}, 0);
    const int y = CellMiddleY(6);
    EXPECT_EQ(Tool().CursorAt(POINT{area.left + 3, y}), 14272u);
    EXPECT_EQ(Tool().CursorAt(POINT{area.left - 2, area.top + 2}), 10001u) << "top-left corner";
    EXPECT_EQ(Tool().CursorAt(POINT{area.right + 1, area.top - 3}), 10002u) << "top-right corner";
    // The left edge to the boundary nearest the pointer: the area starts at column D.
    const RECT c = grid().RangeToClientRect(RECT{2, 0, 2, 0}, 0);
    Drag(POINT{area.left + 1, y}, POINT{c.right - 3, y});
    EXPECT_EQ(sheet().GetRepaginator().GetFragment(0)->GetRange(), (CSPrintRect{3, 1, 4, 10}));
    // Onto the right edge it stops a column before it: the area keeps column E.
    const RECT now = grid().RangeToClientRect(RECT{3, 1, 4, 10}, 0);
    const RECT e = grid().RangeToClientRect(RECT{4, 0, 4, 0}, 0);
    Click(WM_LBUTTONDOWN, POINT{now.left, y});
    TestPumpMessages();
    Click(WM_MOUSEMOVE, POINT{e.left + 3, y});
    Click(WM_MOUSEMOVE, POINT{now.right - 2, y});
    Click(WM_MOUSEMOVE, POINT{now.right + 200, y});
    Click(WM_LBUTTONUP, POINT{now.right + 200, y});
    TestPumpMessages();
    ASSERT_EQ(sheet().GetRepaginator().GetFragmentCount(), 1);
    EXPECT_EQ(sheet().GetRepaginator().GetFragment(0)->GetRange(), (CSPrintRect{4, 1, 4, 10}));
}

TEST_F(PageBreakTool, TheViewCommandsSwitchThePreview)
{
    const auto command = [&](UINT id) { ::SendMessageW(hwnd(), WM_COMMAND, id, 0); };
    command(ID_S_VIEW_NORMAL);
    EXPECT_FALSE(sheet().GetPageBreakPreview());
    EXPECT_TRUE(CSViewCommands::IsChecked(grid(), ID_S_VIEW_NORMAL));
    command(ID_S_VIEW_PAGEBREAKVIEW);
    EXPECT_TRUE(sheet().GetPageBreakPreview());
    EXPECT_TRUE(CSViewCommands::IsChecked(grid(), ID_S_VIEW_PAGEBREAKVIEW));
    command(ID_S_VIEW_PAGEBREAKVIEW);
    EXPECT_FALSE(sheet().GetPageBreakPreview()) << "the preview command switches back";
}

} // namespace
