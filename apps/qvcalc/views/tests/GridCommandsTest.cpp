// The grid's sheet commands through the window: subtotals (the worked examples below and
// above, a protected sheet, a reversed selection), gridlines, hiding rows, and the commands
// disabled while a cell is edited.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/views/GridCommands.h"
#include "support/qvcells/Parse.h"

#include <string>
#include <vector>

namespace {

using viewtest::ViewTest;

class GridCommand : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
    }
    void TearDown() override
    {
        CSGridCommands::SetSubtotalsDialog(nullptr);
        ViewTest::TearDown();
    }
    std::u16string Cell(int col, int row)
    {
        int kind = 0;
        return sheet().GetCellEditText(col, row, kind);
    }
    void Command(UINT id) { ::SendMessageW(hwnd(), WM_COMMAND, id, 0); }
    // A1:C7: titles, then groups x, x, y, y, y, z in A with numbers in C.
    void Table()
    {
        sheet().SetCellText(0, 0, u"Key");
        sheet().SetCellText(1, 0, u"Note");
        sheet().SetCellText(2, 0, u"Amount");
        const char16_t* keys[] = {u"x", u"x", u"y", u"y", u"y", u"z"};
        for (int r = 1; r <= 6; ++r) {
            sheet().SetCellText(0, r, keys[r - 1]);
            sheet().SetCellText(2, r, std::u16string(1, char16_t(u'0' + r)));
        }
        grid().SelectRangeWithActive(RECT{0, 0, 2, 6}, POINT{0, 0});
    }
    void Answer(bool below, std::vector<std::u16string>* titles = nullptr)
    {
        CSGridCommands::SetSubtotalsDialog([=](const std::vector<std::u16string>& t, CSSubtotalsChoice& c) {
            if (titles)
                *titles = t;
            c.groupColumn = 0;
            c.function = u"SUM";
            c.summaryColumns = {2};
            c.below = below;
            return TRUE;
        });
    }
    std::u16string Sep() { return std::u16string(1, GetListSeparartor(*sheet().ctx())); }
};

TEST_F(GridCommand, SubtotalsBelowTheirGroups)
{
    Table();
    std::vector<std::u16string> titles;
    Answer(true, &titles);
    Command(ID_S_SUBTOTALS);
    EXPECT_EQ(titles, (std::vector<std::u16string>{u"Key", u"Note", u"Amount"}));
    EXPECT_EQ(Cell(0, 3), u"x #10013");
    EXPECT_EQ(Cell(2, 3), u"=SUM(C2..C3)");
    EXPECT_EQ(Cell(0, 7), u"y #10013");
    EXPECT_EQ(Cell(2, 7), u"=SUM(C5..C7)");
    EXPECT_EQ(Cell(0, 9), u"z #10013");
    EXPECT_EQ(Cell(2, 9), u"=SUM(C9..C9)");
    EXPECT_EQ(Cell(0, 10), u"#10014");
    EXPECT_EQ(Cell(2, 10), u"=SUM(C2..C3" + Sep() + u"C5..C7" + Sep() + u"C9..C9)");
    EXPECT_EQ(sheet().GetCellValueText(2, 10), u"21");
}

TEST_F(GridCommand, SubtotalsAboveTheirGroups)
{
    Table();
    Answer(false);
    Command(ID_S_SUBTOTALS);
    EXPECT_EQ(Cell(2, 1), u"=SUM(C4..C5" + Sep() + u"C7..C9" + Sep() + u"C11..C11)");
    EXPECT_EQ(Cell(0, 1), u"#10014");
    EXPECT_EQ(Cell(2, 2), u"=SUM(C3..C4)");
    EXPECT_EQ(Cell(0, 2), u"x #10013");
    EXPECT_EQ(Cell(2, 5), u"=SUM(C6..C8)");
    EXPECT_EQ(Cell(2, 9), u"=SUM(C10..C10)");
    EXPECT_EQ(Cell(0, 10), u"z");
}

TEST_F(GridCommand, SubtotalsRefuseAProtectedSheetAndAReversedSelection)
{
    Table();
    Answer(true);
    sheet().Protect(u"");
    HeadlessScriptSetForTesting({{u"#10043", IDOK, {}}});
    Command(ID_S_SUBTOTALS);
    EXPECT_EQ(Cell(0, 3), u"y");
    EXPECT_EQ(Cell(2, 3), u"3");
    sheet().UnProtect(u"");
    HeadlessScriptSetForTesting({});

    grid().SetCurrentRange(RECT{2, 6, 0, 0}, POINT{2, 6});
    EXPECT_FALSE(CSGridCommands::IsEnabled(grid(), ID_S_SUBTOTALS));
    Command(ID_S_SUBTOTALS);
    EXPECT_EQ(Cell(0, 3), u"y");
}

TEST_F(GridCommand, OneDataRowGetsASummaryAndTheTotal)
{
    sheet().SetCellText(0, 0, u"K");
    sheet().SetCellText(1, 0, u"V");
    sheet().SetCellText(0, 1, u"a");
    sheet().SetCellText(1, 1, u"5");
    grid().SelectRangeWithActive(RECT{0, 0, 1, 1}, POINT{0, 0});
    CSGridCommands::SetSubtotalsDialog([](const std::vector<std::u16string>&, CSSubtotalsChoice& c) {
        c.groupColumn = 0;
        c.summaryColumns = {0, 1};
        return TRUE;
    });
    Command(ID_S_SUBTOTALS);
    // The group column among the summaries gets a formula, no label.
    EXPECT_EQ(Cell(0, 2), u"=SUM(A2..A2)");
    EXPECT_EQ(Cell(1, 2), u"=SUM(B2..B2)");
    EXPECT_EQ(Cell(1, 3), u"=SUM(B2..B2)");
}

TEST_F(GridCommand, GridlinesHidingAndTheEditState)
{
    const DWORD before = grid().GetOptionValues() & 1;
    Command(ID_S_VIEW_GRIDLINES);
    EXPECT_NE(grid().GetOptionValues() & 1, before);
    EXPECT_EQ(sheet().ViewOptions().Get(0), before ? 0u : 1u);
    Command(ID_S_VIEW_GRIDLINES);
    EXPECT_EQ(grid().GetOptionValues() & 1, before);

    grid().SelectRangeWithActive(RECT{0, 2, 3, 3}, POINT{0, 2});
    Command(ID_S_HIDE_ROWS);
    EXPECT_TRUE(sheet().IsRowHidden(2));
    EXPECT_TRUE(sheet().IsRowHidden(3));
    Command(ID_S_UNHIDE_ROWS);
    EXPECT_FALSE(sheet().IsRowHidden(2));

    frame.BeginEdit(u"x", CSEDIT_ENTER);
    for (UINT id : {ID_S_VIEW_GRIDLINES, ID_S_HIDE_ROWS, ID_S_SUBTOTALS})
        EXPECT_FALSE(CSGridCommands::IsEnabled(grid(), id)) << id;
    EXPECT_FALSE(grid().IsCommandEnabled(ID_EDIT_UNDO));
    Command(ID_S_HIDE_ROWS);
    EXPECT_FALSE(sheet().IsRowHidden(2));
    frame.CancelEdit();
}

} // namespace
