// A right press puts the caret where it was before the context menu opens, so that the menu is
// the one of that place: outside the selection the caret goes there, into a table cell wherever
// the cell is pressed (below its text too); on the selection nothing moves.
#include "apps/qvwrite/view/tests/TableViewTestSupport.h"

#include "apps/qvwrite/view/HitTest.h"

#include "platform/user/TestInput.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

class RightPress : public qvwtest::ViewTable {
protected:
    void RightClick(POINT at)
    {
        Mouse(WM_RBUTTONDOWN, at);
        Mouse(WM_RBUTTONUP, at);
        HeadlessScriptSetForTesting({}); // the menu that followed is not answered
    }
    // The client point on the left edge of the character at pos, half a line down.
    POINT PointOf(CTextBody* b, int pos)
    {
        int x = 0, y = 0;
        SIZE size{};
        view->GetCaretRect(b, pos, x, y, &size);
        view->DocToDevice(x, y);
        return POINT{x, y + view->ToDevice(size.cy, FALSE) / 2};
    }
};

TEST_F(RightPress, TakesTheCaretIntoEveryCellWhereverTheCellIsPressed)
{
    AddTable(2, true);
    // One cell of each row has three lines: the other cell of its row is taller than its text.
    for (auto [r, c] : {std::pair{0, 0}, std::pair{1, 1}}) {
        CellBody(r, c)->InsertText(1, u"\rtwo\rthree", nullptr, FALSE);
        CellBody(r, c)->ReformatAll();
    }
    part->ReformatCells();
    body->ReformatAll();
    view->AfterEdit(0);
    TestPumpMessages();
    struct Place {
        int row, col;
        bool low; // in the row's last tenth (below the text of a one-line cell), else its first
        int caret;
    };
    const Place places[] = {{0, 0, false, 1}, {0, 1, true, 1}, {1, 0, true, 1}, {1, 1, false, 1}, {0, 0, true, 11}};
    for (const Place& p : places) {
        SCOPED_TRACE("cell " + std::to_string(p.row) + "," + std::to_string(p.col) + (p.low ? " low" : " high"));
        view->SetActiveTextBody(body, TRUE);
        view->MoveCaretTo(body, 0);
        ASSERT_EQ(view->GetCaretBody(), body);
        int top = 0;
        for (int r = 0; r < p.row; ++r)
            top += part->GetShownRowHeight(r);
        const int height = part->GetShownRowHeight(p.row);
        RightClick(TablePoint(p.col * 400 + 250, top + (p.low ? height - height / 10 : height / 10)));
        EXPECT_EQ(view->GetCaretBody(), CellBody(p.row, p.col)) << "the menu is the cell's, with the table's commands";
        EXPECT_EQ(CellBody(p.row, p.col)->caretPos, p.caret);
        EXPECT_EQ(view->GetCurrentCell(), Cell(p.row, p.col));
    }
}

TEST_F(RightPress, MovesTheCaretOutsideTheSelectionAndKeepsTheSelectionItIsOn)
{
    Type(u"first words here\rsecond line of text");
    body->SetSelection(0, 5);
    body->caretPos = 5;
    // On the selected word: the selection stays for the menu's commands.
    RightClick(PointOf(body, 2));
    EXPECT_EQ(body->selStart, 0);
    EXPECT_EQ(body->selEnd, 5);
    EXPECT_EQ(body->caretPos, 5);
    // Elsewhere: the selection goes and the caret is where the press was.
    RightClick(PointOf(body, 22));
    EXPECT_EQ(body->caretPos, 22);
    EXPECT_EQ(body->selStart, body->selEnd);
    const CWHitTest* place = view->GetInputPos();
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->GetPosition(), 22);
}

} // namespace
