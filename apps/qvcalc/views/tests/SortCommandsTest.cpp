// The sort commands over the one selected range (ascending, descending, the sort dialog),
// Fill... with a series, their enabling, undo and repeat.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/datadlg/FillDialog.h"
#include "apps/qvcalc/datadlg/SortDialog.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/views/SortCommands.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "platform/mfc/Exceptions.h"
#include "platform/user/TestInput.h"

#include <string>
#include <vector>

namespace {

using viewtest::ViewTest;

// Sends sort and fill commands to the sheet window as a menu would and compares the cells
// afterwards, a column at a time, as one joined string. Dialogs are answered from a headless
// script, and message boxes go to a hook that stores their text in this list. The hook, the script
// and the list outlive a single test, so the fixture resets them around each one.
std::vector<std::u16string> g_messages;
// Answering IDOK lets the command go on without a user. A null text is stored as an empty string,
// since a string cannot be built from a null pointer.
int Record(LPCWSTR text, UINT, UINT)
{
    g_messages.emplace_back(text ? text : u"");
    return IDOK;
}

class SortCommand : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        g_messages.clear();
        qvmfc::SetMessageBoxHook(Record);
        HeadlessScriptSetForTesting({});
    }
    // The hook and the script go first, so that nothing the base fixture does while closing is
    // still caught by them.
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        qvmfc::SetMessageBoxHook(nullptr);
        ViewTest::TearDown();
    }
    // SendMessage returns only after the window has handled the command, so the cells can be
    // checked on the next line.
    void Command(UINT id) { ::SendMessageW(hwnd(), WM_COMMAND, id, 0); }
    std::u16string Cell(int col, int row)
    {
        int kind = 0;
        return sheet().GetCellEditText(col, row, kind);
    }
    // Names in column A, numbers in column B, rows 1 to 4.
    void Table()
    {
        // "d" and "a" share the value 3, with "d" above "a". That tie is what shows whether a sort
        // keeps equal rows in order.
        const char16_t* cells[][2] = {{u"d", u"3"}, {u"b", u"1"}, {u"a", u"3"}, {u"c", u"2"}};
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 2; ++col)
                sheet().SetCellText(col, row, cells[row][col]);
    }
    // A space follows each cell, even an empty one, so a blank row shows up as an extra space at
    // its place.
    std::u16string Column(int col, int rows = 4)
    {
        std::u16string out;
        for (int row = 0; row < rows; ++row)
            out += Cell(col, row) + u" ";
        return out;
    }
};

TEST_F(SortCommand, EnablingFollowsTheRangeAndItsShape)
{
    // The rectangles hold inclusive cell indexes, column before row: {0, 2, 3, 2} is A3:D3. The
    // classic and the ribbon ids differ on such a single row, so both kinds are listed.
    const struct {
        const char* what;
        std::vector<RECT> ranges;
        UINT id;
        bool enabled;
    } cases[] = {
        {"classic id, one row of cells", {{0, 2, 3, 2}}, ID_S_TOOLS_SORT_ROWS_ASCENDING, false},
        {"ribbon id, one row of cells", {{0, 2, 3, 2}}, ID_S_RBNS_SORT_AZ, true},
        {"classic id, a block", {{0, 0, 1, 3}}, ID_S_TOOLS_SORT_ROWS_DECENDING, true},
        {"ribbon id, one cell", {{1, 1, 1, 1}}, ID_S_RBNS_SORT_ZA, false},
        {"the dialog, two ranges", {{0, 0, 1, 3}, {4, 0, 4, 3}}, ID_S_RBNS_SORT, false},
        {"Fill..., a column", {{0, 0, 0, 3}}, ID_S_EDIT_FILL, true},
    };
    for (const auto& c : cases) {
        // The first range replaces the selection of the case before, and further ranges are added
        // to it.
        grid().SelectRangeWithActive(c.ranges[0], POINT{c.ranges[0].left, c.ranges[0].top});
        for (size_t i = 1; i < c.ranges.size(); ++i)
            grid().AddRange(c.ranges[i], POINT{c.ranges[i].left, c.ranges[i].top});
        EXPECT_EQ(CSSortCommands::IsEnabled(grid(), c.id) != FALSE, c.enabled) << c.what;
    }
    grid().SelectRangeWithActive(RECT{0, 0, 1, 3}, POINT{0, 0});
    frame.SetEditModeValue(1);
    EXPECT_FALSE(CSSortCommands::IsEnabled(grid(), ID_S_RBNS_SORT)) << "while a cell is edited";
    frame.SetEditModeValue(0);
}

TEST_F(SortCommand, AscendingAndDescendingByTheActiveColumnKeepTiesInOrder)
{
    Table();
    // The active cell B1 makes column B the key. The values 3 1 3 2 sort to 1 2 3 3, and the names
    // follow their rows.
    grid().SelectRangeWithActive(RECT{0, 0, 1, 3}, POINT{1, 0});
    Command(ID_S_TOOLS_SORT_ROWS_ASCENDING);
    EXPECT_EQ(Column(1), u"1 2 3 3 ");
    EXPECT_EQ(Column(0), u"b c d a ") << "d stays before a: both are 3";
    // Descending must keep ties in order as well. Simply reversing the ascending result would give
    // a d c b.
    Command(ID_S_RBNS_SORT_ZA);
    EXPECT_EQ(Column(1), u"3 3 2 1 ");
    EXPECT_EQ(Column(0), u"d a c b ");
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(Column(0), u"b c d a ") << "one sort, one step";
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(Column(0), u"d b a c ");
}

TEST_F(SortCommand, OneRowStaysAndALockedRangeIsRefused)
{
    Table();
    grid().SelectRangeWithActive(RECT{0, 1, 1, 1}, POINT{0, 1});
    // The ribbon id is enabled for a single row, so the command itself has to cope with it and
    // leave "b" where it is.
    Command(ID_S_RBNS_SORT_AZ);
    EXPECT_EQ(Column(0), u"d b a c ");
    CSFormat locked;
    // A4 gets the lock explicitly, so the block surely holds a locked cell once the sheet is
    // protected. The sort is then refused as a whole, with one message and no row moved.
    locked.Engine().SetLock(TRUE);
    sheet().ApplyFormatToRange({0, 3, 0, 3}, locked, nullptr);
    ASSERT_TRUE(sheet().Protect(u""));
    grid().SelectRangeWithActive(RECT{0, 0, 1, 3}, POINT{0, 0});
    Command(ID_S_RBNS_SORT_AZ);
    EXPECT_EQ(Column(0), u"d b a c ");
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], u"#10041");
    sheet().UnProtect(u"");
}

TEST_F(SortCommand, WholeColumnsSortOnlyTheUsedRows)
{
    Table();
    grid().SelectRangeWithActive(RECT{0, 0, 1, sheet().GetLastRow()}, POINT{0, 0});
    Command(ID_S_RBNS_SORT_AZ);
    // The fifth cell is read too: it is empty and must stay below the data, which gives the second
    // space at the end.
    EXPECT_EQ(Column(0, 5), u"a b c d  ") << "empty rows are not sorted to the top";
    EXPECT_EQ(Column(1, 5), u"3 1 2 3  ");
}

TEST_F(SortCommand, RepeatSortsAnotherRangeByTheSameKeys)
{
    Table();
    // "p" and "q" already stand in ascending order, so only a repeat that remembers the descending
    // direction turns them round.
    sheet().SetCellText(0, 6, u"p");
    sheet().SetCellText(0, 7, u"q");
    grid().SelectRangeWithActive(RECT{0, 0, 1, 3}, POINT{0, 0});
    Command(ID_S_RBNS_SORT_ZA);
    EXPECT_EQ(Column(0), u"d c b a ");
    // Repeat takes the range from the present selection and only the keys from the last sort.
    grid().SelectRangeWithActive(RECT{0, 6, 0, 7}, POINT{0, 6});
    Command(ID_EDIT_REPEAT);
    EXPECT_EQ(Cell(0, 6) + Cell(0, 7), u"qp") << "descending again";
}

TEST_F(SortCommand, TheDialogSortsByItsKeysAndCancelChangesNothing)
{
    Table();
    grid().SelectRangeWithActive(RECT{0, 0, 1, 3}, POINT{0, 0});
    HeadlessScriptSetForTesting({{u"#11307", IDCANCEL, {}}});
    Command(ID_S_RBNS_SORT);
    EXPECT_EQ(Column(0), u"d b a c ");
    // Key 1 on column B descending, key 2 on column A ascending.
    HeadlessScriptSetForTesting({{u"#11307", IDOK,
                                  {{CSIDC_SORT_KEY1, u"b"}, {CSIDC_SORT_KEY1 + 3, u"1"}, {CSIDC_SORT_KEY2, u"a"}}}});
    // Column B descending puts the two 3s first, and the second key then orders them as a, d.
    // Without it the tie would stay d, a.
    Command(ID_S_TOOLS_SORT);
    EXPECT_EQ(Column(0), u"a d c b ");
}

TEST_F(SortCommand, FillDialogFillsASeriesOrFromTheEdge)
{
    sheet().SetCellText(0, 0, u"5");
    // From 5 with step 2, the four selected cells become 5, 7, 9 and 11.
    grid().SelectRangeWithActive(RECT{0, 0, 0, 3}, POINT{0, 0});
    HeadlessScriptSetForTesting({{u"#11300", IDOK, {{CSIDC_FILL_SERIES, u"1"}, {CSIDC_FILL_STEP, u"2"}}}});
    Command(ID_S_EDIT_FILL);
    EXPECT_EQ(Column(0), u"5 7 9 11 ");
    // Now A1:C1 is selected, and filling right carries the 5 from the left edge as far as C1.
    grid().SelectRangeWithActive(RECT{0, 0, 2, 0}, POINT{0, 0});
    HeadlessScriptSetForTesting({{u"#11300", IDOK, {{CSIDC_FILL_RIGHT, u"1"}}}});
    Command(ID_S_EDIT_FILL);
    EXPECT_EQ(Cell(2, 0), u"5");
}

} // namespace
