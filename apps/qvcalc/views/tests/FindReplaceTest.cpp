// Find and replace from the sheet window through the dialog script: the dialog's search is kept
// only when it searched, Find Next repeats it without a dialog, Replace All is one undo step.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/frame/SessionState.h"

#include <string>

namespace {

using viewtest::ViewTest;

class FindReplace : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        ClearHistoriesForTesting();
        HeadlessScriptSetForTesting({});
        sheet().SetCellText(0, 0, u"apple");
        sheet().SetCellText(1, 2, u"pineapple");
        sheet().SetCellText(2, 4, u"pear");
        grid().SelectRangeWithActive(RECT{3, 7, 3, 7}, POINT{3, 7});
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        ClearHistoriesForTesting();
        ViewTest::TearDown();
    }
    void Command(UINT id) { ::SendMessageW(hwnd(), WM_COMMAND, id, 0); }
    std::u16string Cell(int col, int row)
    {
        int kind = 0;
        return sheet().GetCellEditText(col, row, kind);
    }
    POINT Active() { return grid().GetActiveCell(); }
};

TEST_F(FindReplace, FindKeepsItsSearchForFindNext)
{
    EXPECT_FALSE(grid().IsCommandEnabled(ID_S_FIND_NEXT));
    EXPECT_EQ(grid().GetRepeatSearchText(), u"#10116\t#10130");
    HeadlessScriptSetForTesting({{u"#1206", 55185, {{55179, u"apple"}}}, {u"#1206", IDCANCEL, {}}});
    Command(ID_EDIT_FIND);
    const POINT first = Active();
    const bool onA1 = first.x == 0 && first.y == 0, onB3 = first.x == 1 && first.y == 2;
    EXPECT_TRUE(onA1 || onB3) << first.x << "," << first.y;
    EXPECT_EQ(GetLastFindText(), u"apple");
    EXPECT_EQ(grid().GetFindMode(), 1);
    EXPECT_TRUE(grid().IsCommandEnabled(ID_S_FIND_NEXT));
    EXPECT_EQ(grid().GetRepeatSearchText(), u"#10118\t#10130");
    // The menu item carries that text.
    const auto state = grid().GetCommandState(ID_S_FIND_NEXT);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->text, u"#10118\t#10130");
    EXPECT_TRUE(state->enabled);

    // Find Next goes on to the other match without a dialog.
    Command(ID_S_FIND_NEXT);
    const POINT second = Active();
    EXPECT_TRUE(second.x != first.x || second.y != first.y);
    EXPECT_TRUE((second.x == 0 && second.y == 0) || (second.x == 1 && second.y == 2));

    // A dialog closed without searching leaves the kept search as it was.
    HeadlessScriptSetForTesting({{u"#1207", IDCANCEL, {}}});
    Command(ID_EDIT_REPLACE);
    EXPECT_EQ(grid().GetFindMode(), 1);
}

TEST_F(FindReplace, ReplaceAllIsOneUndoStep)
{
    HeadlessScriptSetForTesting({{u"#1207", 55187, {{55179, u"apple"}, {55184, u"plum"}}}, {u"#1207", IDCANCEL, {}}});
    Command(ID_EDIT_REPLACE);
    EXPECT_EQ(Cell(0, 0), u"plum");
    EXPECT_EQ(Cell(1, 2), u"pineplum");
    EXPECT_EQ(Cell(2, 4), u"pear");
    EXPECT_EQ(grid().GetFindMode(), 2);
    EXPECT_EQ(grid().GetRepeatSearchText(), u"#10119\t#10130");
    sheet().Undo();
    EXPECT_EQ(Cell(0, 0), u"apple");
    EXPECT_EQ(Cell(1, 2), u"pineapple");
}

TEST_F(FindReplace, EachReplaceDialogStartsItsOwnUndoStep)
{
    HeadlessScriptSetForTesting({{u"#1207", 55187, {{55179, u"apple"}, {55184, u"plum"}}}, {u"#1207", IDCANCEL, {}}});
    Command(ID_EDIT_REPLACE);
    HeadlessScriptSetForTesting({{u"#1207", 55187, {{55179, u"pear"}, {55184, u"fig"}}}, {u"#1207", IDCANCEL, {}}});
    Command(ID_EDIT_REPLACE);
    ASSERT_EQ(Cell(2, 4), u"fig");
    sheet().Undo();
    EXPECT_EQ(Cell(2, 4), u"pear");
    EXPECT_EQ(Cell(0, 0), u"plum");
}

} // namespace
