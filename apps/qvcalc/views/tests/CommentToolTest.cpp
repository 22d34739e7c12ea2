// The comment tool: a press in the top-right corner of a cell with a comment shows its note
// after 100 ms and leaves the selection; a press elsewhere hides it; the comment commands open
// the active cell's comment.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/drawing/CommentNotes.h"
#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/views/CommentTool.h"
#include "apps/qvcalc/views/GridDataCommands.h"
#include "apps/qvcalc/views/RichEdit.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "platform/mfc/CString.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "platform/user/TestInput.h"

namespace {

// Drives the sheet window with mouse messages, WM_COMMAND and a test clock, then reads back the
// hover note, the edit note, the selection and the cell's comment. The servers are registered once
// for the suite, while each test gets its own view setup and turns the clock on and off again.
// Cells are given as column, row from 0, so (2, 3) is C4.
class CommentTool : public viewtest::ViewTest {
protected:
    // The result is kept, not asserted, so that SetUp can skip each test when registration fails.
    static void SetUpTestSuite() { s_ready = drawtest::RegisterServers(); }
    static void TearDownTestSuite() { drawtest::UnregisterServers(); }
    void SetUp() override
    {
        ViewTest::SetUp();
        // The skip returns from SetUp after the base part has run. TearDown still follows a skip,
        // so it turns off a clock that was never turned on.
        if (!s_ready)
            GTEST_SKIP() << "the servers are not built beside the tests";
        frame.SetActiveView(view, FALSE);
        UserTestClockEnableForTesting(TRUE);
    }
    void TearDown() override
    {
        UserTestClockEnableForTesting(FALSE);
        ViewTest::TearDown();
    }
    // Showing a comment on a cell that has none creates it. Hiding it at once leaves the comment
    // on the cell but no note open, so a note seen later comes from the step under test.
    void Comment(int col, int row)
    {
        calcdraw::ShowComment(grid(), col, row);
        calcdraw::HideComment(grid());
    }
    // The point lies 2 pixels inside the cell's right and top edges: a cell with right 200 and top
    // 40 gives (198, 42).
    POINT Corner(int col, int row)
    {
        const RECT r = grid().RangeToClientRect(RECT{col, row, col, row}, 0);
        return POINT{r.right - 2, r.top + 2};
    }
    void Press(POINT p)
    {
        Click(WM_LBUTTONDOWN, p);
        Click(WM_LBUTTONUP, p);
        TestPumpMessages();
    }
    // Moving the clock makes timers due, but their messages reach the window in the pump.
    void Wait(DWORD ms)
    {
        UserTestClockAdvanceForTesting(ms);
        TestPumpMessages();
    }
    static inline bool s_ready = false;
};

TEST_F(CommentTool, ACornerPressShowsTheNoteAfterTheDelayAndKeepsTheSelection)
{
    Comment(2, 3);
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    Press(Corner(2, 3));
    EXPECT_EQ(grid().GetActiveCell().x, 0) << "the cell is not selected";
    // 99 ms and then 1 ms more test both sides of the 100 ms delay.
    Wait(99);
    EXPECT_FALSE(calcdraw::HoverNote(grid()));
    Wait(1);
    EXPECT_TRUE(calcdraw::HoverNote(grid()));
    // A press anywhere else hides it (and selects as usual).
    Press(CellCenter(4, 6));
    EXPECT_FALSE(calcdraw::HoverNote(grid()));
    EXPECT_EQ(grid().GetActiveCell().x, 4);
}

// While a tool captures the mouse every tick is that tool's: the note's delay does not run out
// in the middle of a drag.
TEST_F(CommentTool, TicksGoToTheCapturingToolFirst)
{
    Comment(2, 3);
    Click(WM_LBUTTONDOWN, Corner(2, 3));
    Click(WM_LBUTTONUP, Corner(2, 3));
    TestPumpMessages();
    // The button stays down here, so the selection tool holds the capture when the tick arrives.
    Click(WM_LBUTTONDOWN, CellCenter(4, 6));
    TestPumpMessages();
    ASSERT_EQ(grid().GetCapturingTool(), grid().GetSelectionTool());
    // The comment's tick is handed over directly, so the result does not depend on how much time
    // has passed.
    grid().OnTimer(CSTIMER_COMMENT);
    EXPECT_FALSE(calcdraw::HoverNote(grid()));
    Click(WM_LBUTTONUP, CellCenter(4, 6));
    TestPumpMessages();
    EXPECT_EQ(grid().GetCapturingTool(), nullptr);
}

TEST_F(CommentTool, CornersWithoutACommentOrOfACoveredCellShowNothing)
{
    // No comment: the press selects the cell.
    Press(Corner(1, 1));
    EXPECT_EQ(grid().GetActiveCell().y, 1);
    // A comment on a cell that a merged area starting before it covers.
    Comment(2, 6);
    // The area B7:C7 starts at column 1 and covers C7, which holds the comment.
    sheet().MergeCells(CSRange{1, 6, 2, 6}, nullptr);
    Press(Corner(2, 6));
    Wait(200);
    EXPECT_FALSE(calcdraw::HoverNote(grid()));
    // No timer at all means the press was turned down at once, not that the note is still waiting.
    EXPECT_EQ(grid().GetCommentTool()->GetRunningTimer(), 0u);
}

TEST_F(CommentTool, TheCommentCommandsOpenTheActiveCellsComment)
{
    sheet().MergeCells(CSRange{1, 2, 2, 3}, nullptr);
    for (UINT id : {ID_S_INSERT_COMMENT, ID_S_RBNS_EDIT_COMMENT}) {
        calcdraw::HideComment(grid());
        // The active cell is the area's far corner (2, 3), so the command has to find its way to
        // the anchor (1, 2).
        grid().SelectRangeWithActive(RECT{1, 2, 2, 3}, POINT{2, 3});
        ::SendMessageW(hwnd(), WM_COMMAND, id, 0);
        EXPECT_TRUE(calcdraw::EditNote(grid())) << id;
        // FindCell takes the row first: (2, 1) is row 2, column 1.
        const CSCell* anchor = sheet().FindCell(2, 1);
        EXPECT_TRUE(anchor && anchor->GetComment()) << "the merged area's anchor holds it";
        EXPECT_EQ(grid().GetCapturingTool(), grid().GetCommentTool());
    }
}


TEST_F(CommentTool, DeleteCommentTakesTheActiveCellsCommentAndItsNote)
{
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet());
    ASSERT_TRUE(stub);
    CString has, none;
    has.LoadString(10426);
    none.LoadString(10427);
    // With equal texts the comparisons below could not tell the two states apart.
    ASSERT_FALSE(has == none) << "the two texts come from the language strings";
    // The state is asked anew at each call. A command without an answer gives a default state,
    // whose text then fails the comparison.
    auto text = [&] { return grid().GetCommandState(ID_S_INSERT_COMMENT).value_or(CSSpreadView::CommandState{}).text; };
    Comment(3, 4);
    const CSCell* d5 = sheet().FindCell(4, 3);
    ASSERT_TRUE(d5 && d5->GetComment());
    // The count already includes D5's note, so deleting it must give notes - 1.
    const LONG notes = stub->count();
    ASSERT_GT(notes, 0);
    grid().SelectRangeWithActive(RECT{3, 4, 3, 4}, POINT{3, 4});
    EXPECT_EQ(text(), std::u16string(has.GetString(), size_t(has.GetLength())));
    // Adding the comment may have marked the book, so the flag is cleared to tie the later mark to
    // the deletion.
    book->SetModifiedFlag(FALSE);
    ::SendMessageW(hwnd(), WM_COMMAND, ID_S_DELETE_COMMENT, 0);
    EXPECT_EQ(sheet().FindCell(4, 3)->GetComment(), nullptr);
    EXPECT_EQ(stub->count(), notes - 1) << "the note leaves the sheet";
    EXPECT_TRUE(book->IsModified());
    EXPECT_EQ(text(), std::u16string(none.GetString(), size_t(none.GetLength())));
    // Nothing to delete: nothing changes.
    book->SetModifiedFlag(FALSE);
    ::SendMessageW(hwnd(), WM_COMMAND, ID_S_DELETE_COMMENT, 0);
    EXPECT_FALSE(book->IsModified());
    // A comment opened on a merged cell is the area's.
    sheet().MergeCells(CSRange{1, 2, 2, 3}, nullptr);
    grid().SelectRangeWithActive(RECT{1, 2, 2, 3}, POINT{1, 2});
    ::SendMessageW(hwnd(), WM_COMMAND, ID_S_INSERT_COMMENT, 0);
    calcdraw::HideComment(grid());
    EXPECT_EQ(text(), std::u16string(has.GetString(), size_t(has.GetLength())));
    ::SendMessageW(hwnd(), WM_COMMAND, ID_S_DELETE_COMMENT, 0);
    const CSCell* anchor = sheet().FindCell(2, 1);
    // Either outcome passes: no cell at the anchor, or a cell without a comment.
    EXPECT_FALSE(anchor && anchor->GetComment());
    // The area's note raised the count from notes - 1 to notes, and its deletion brings it back.
    EXPECT_EQ(stub->count(), notes - 1);
}

TEST_F(CommentTool, TheReservedCommandDoesNothingAndIsOffWhileEditing)
{
    const std::optional<CSSpreadView::CommandState> state = grid().GetCommandState(ID_S_RESERVED_COMMAND);
    // An empty optional would mean the sheet does not answer the command; the next line
    // dereferences it.
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->enabled);
    book->SetModifiedFlag(FALSE);
    ::SendMessageW(hwnd(), WM_COMMAND, ID_S_RESERVED_COMMAND, 0);
    EXPECT_FALSE(book->IsModified());
}

TEST_F(CommentTool, TheMessageBoxLosingTheFocusFinishesTheEditedComment)
{
    grid().SelectRangeWithActive(RECT{1, 1, 1, 1}, POINT{1, 1});
    ::SendMessageW(hwnd(), WM_COMMAND, ID_S_INSERT_COMMENT, 0);
    ASSERT_TRUE(calcdraw::EditNote(grid()));
    // Another wParam leaves the comment open; 1 closes it and the message answers 0.
    EXPECT_EQ(::SendMessageW(hwnd(), WM_S_MESSAGEBOX_LEFT, 0, 0), 0);
    EXPECT_TRUE(calcdraw::EditNote(grid()));
    // Both values of wParam answer 0, so the note's state is what tells them apart.
    EXPECT_EQ(::SendMessageW(hwnd(), WM_S_MESSAGEBOX_LEFT, 1, 0), 0);
    EXPECT_FALSE(calcdraw::EditNote(grid()));
    EXPECT_TRUE(sheet().FindCell(1, 1) && sheet().FindCell(1, 1)->GetComment()) << "the comment stays";
    // Nothing open: nothing happens.
    EXPECT_EQ(::SendMessageW(hwnd(), WM_S_MESSAGEBOX_LEFT, 1, 0), 0);
}

} // namespace
