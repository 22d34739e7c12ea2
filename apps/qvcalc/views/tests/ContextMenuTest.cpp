// The grid's context menus through the test input driver: which menu a right press shows for
// the selection, a press inside the selection keeping it, one outside selecting first, and the
// chosen item running on the selection.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/cells/CommentData.h"
#include "apps/qvcalc/views/GridTools.h"
#include "apps/qvcalc/views/InsertDeleteCommands.h"
#include "platform/user/Menu.h"

#include <memory>
#include <string>

namespace {

using viewtest::ViewTest;

class ContextMenu : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
    }
    void RightClick(POINT p)
    {
        Click(WM_RBUTTONDOWN, p);
        Click(WM_RBUTTONUP, p);
        TestPumpMessages();
    }
    std::u16string Cell(int col, int row)
    {
        int kind = 0;
        return sheet().GetCellEditText(col, row, kind);
    }
    UINT MenuId() { return grid().GetSelectionTool()->ContextMenuId(); }
    POINT ColumnHeader(int col) { return POINT{CellCenter(col, 0).x, 10}; }
    POINT RowHeader(int row) { return POINT{20, CellCenter(0, row).y}; }
};

TEST_F(ContextMenu, APressInsideTheSelectionKeepsItAndTheItemActsOnIt)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            sheet().SetCellText(c, r, u"v");
    grid().SelectRangeWithActive(RECT{1, 1, 2, 2}, POINT{1, 1});
    TestPopupMenuChoose(ID_S_EDIT_CLEAR_CONTENTS);
    RightClick(CellCenter(2, 2));
    const RECT sel = grid().GetSelectionRange();
    EXPECT_EQ(sel.left, 1);
    EXPECT_EQ(sel.bottom, 2);
    EXPECT_EQ(grid().GetActiveCell().x, 1);
    EXPECT_EQ(grid().GetCapturingTool(), nullptr);
    EXPECT_EQ(Cell(1, 1), u"");
    EXPECT_EQ(Cell(2, 2), u"");
    EXPECT_EQ(Cell(0, 0), u"v");
    EXPECT_EQ(Cell(3, 3), u"v");
}

TEST_F(ContextMenu, APressOutsideSelectsTheCellFirst)
{
    sheet().SetCellText(4, 4, u"e5");
    sheet().SetCellText(1, 1, u"b2");
    grid().SelectRangeWithActive(RECT{1, 1, 2, 2}, POINT{1, 1});
    Click(WM_RBUTTONDOWN, CellCenter(4, 4));
    TestPumpMessages();
    // The press selects; the menu waits for the release.
    EXPECT_EQ(grid().GetActiveCell().x, 4);
    EXPECT_NE(grid().GetCapturingTool(), nullptr);
    TestPopupMenuChoose(ID_S_EDIT_CLEAR_CONTENTS);
    Click(WM_RBUTTONUP, CellCenter(4, 4));
    TestPumpMessages();
    EXPECT_EQ(grid().GetCapturingTool(), nullptr);
    EXPECT_EQ(Cell(4, 4), u"");
    EXPECT_EQ(Cell(1, 1), u"b2");
}

TEST_F(ContextMenu, TheMenuKeyShowsTheSelectionsMenuAndMovesNothing)
{
    for (int c = 0; c < 4; ++c)
        sheet().SetCellText(c, 1, u"v");
    grid().SelectRangeWithActive(RECT{1, 1, 2, 1}, POINT{2, 1});
    ::SetFocus(hwnd());
    TestPopupMenuChoose(ID_S_EDIT_CLEAR_CONTENTS);
    TestInputKeyPress(0x5D); // the menu key
    TestPumpMessages();
    EXPECT_EQ(Cell(1, 1), u"");
    EXPECT_EQ(Cell(2, 1), u"");
    EXPECT_EQ(Cell(3, 1), u"v");
    EXPECT_EQ(grid().GetActiveCell().x, 2);
    EXPECT_EQ(grid().GetSelectionRange().left, 1);
}

TEST_F(ContextMenu, TheSelectionDecidesTheMenu)
{
    // A comment on the far column of a merged active cell counts for the cell.
    sheet().MergeCells(CSRange{5, 6, 6, 6}, nullptr);
    sheet().SetCellText(6, 6, u"x");
    if (CSCell* c = sheet().FindCell(6, 6))
        c->SetComment(std::make_unique<CSCommentData>(c));
    struct Case {
        const char* press;
        POINT at;
        UINT menu;
    } cases[] = {
        {"a merged cell with a comment", CellCenter(5, 6), 11474},
        {"a cell", CellCenter(1, 1), 11455},
        {"a column header", ColumnHeader(2), 11456},
        {"a row header", RowHeader(3), 11457},
        {"the corner", POINT{5, 5}, 11460},
        // Inside the whole sheet the menu stays the sheet's.
        {"a cell of the selected sheet", CellCenter(5, 6), 11460},
    };
    for (const Case& c : cases) {
        RightClick(c.at);
        EXPECT_EQ(MenuId(), c.menu) << c.press;
    }
}

TEST_F(ContextMenu, EachMenuCarriesItsOwnCommands)
{
    for (int r = 0; r < 6; ++r)
        sheet().SetCellText(0, r, u"r" + std::u16string(1, char16_t(u'0' + r)));
    // Row 3 selected from its header; a right press on it keeps the rows and deletes them.
    Click(WM_LBUTTONDOWN, RowHeader(2));
    Click(WM_LBUTTONUP, RowHeader(2));
    TestPopupMenuChoose(ID_S_EDIT_DELETE_ROWS);
    RightClick(RowHeader(2));
    EXPECT_EQ(Cell(0, 2), u"r3");
    // Cells have no row deletion: the pick is refused and the menu dismissed.
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    TestPopupMenuChoose(ID_S_EDIT_DELETE_ROWS);
    RightClick(CellCenter(0, 0));
    EXPECT_EQ(Cell(0, 0), u"r0");
    EXPECT_EQ(Cell(0, 2), u"r3");
}

} // namespace
