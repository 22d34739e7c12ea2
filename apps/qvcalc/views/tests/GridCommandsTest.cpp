// The grid's sheet commands through the window: subtotals (the worked examples below and
// above, a protected sheet, a reversed selection), gridlines, hiding rows, best fit and the size
// dialogs, conditional formats over the selection, and the commands disabled while a cell is
// edited.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/datadlg/CondFmtDlg.h"
#include "apps/qvcalc/formatdlg/SizeDialog.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/print/PrintViewOptions.h"
#include "apps/qvcalc/views/GridCommands.h"
#include "platform/user/TestInput.h"
#include "support/qvcells/Parse.h"

#include <string>
#include <vector>

namespace {

using viewtest::ViewTest;

// Runs sheet commands against the base fixture's window with the dialogs answered in advance. The
// answers live outside the fixture, in a static dialog replacement and in the headless script, so
// each test sets the ones it needs and TearDown clears both.
class GridCommand : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
    }
    void TearDown() override
    {
        // The replacement is static and may hold a pointer to a test's local title list, so it
        // must not outlive the test.
        CSGridCommands::SetSubtotalsDialog(nullptr);
        HeadlessScriptSetForTesting({});
        ViewTest::TearDown();
    }
    std::u16string Cell(int col, int row)
    {
        int kind = 0;
        // This is the text an editor would show, so a formula cell gives its formula and not its
        // result; results are checked through GetCellValueText.
        return sheet().GetCellEditText(col, row, kind);
    }
    // SendMessage returns only after the window has handled the command, so a test can check the
    // sheet on the next line.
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
            // The amount is the row index as one digit, which works only up to row 9. Here x holds
            // 1 and 2, y holds 3 to 5 and z holds 6, 21 together.
            sheet().SetCellText(2, r, std::u16string(1, char16_t(u'0' + r)));
        }
        // The rectangle counts cells from zero and includes its right and bottom edges, so 0, 0,
        // 2, 6 is A1:C7.
        grid().SelectRangeWithActive(RECT{0, 0, 2, 6}, POINT{0, 0});
    }
    // Installs the answer the next subtotals command gets in place of its dialog. The lambda
    // copies its captures because it runs after Answer has returned; a titles vector passed in
    // must still exist when the command is sent.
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
    // The list separator comes from the sheet's context, so expected formulas are put together
    // with it and not written with a fixed character.
    std::u16string Sep() { return std::u16string(1, GetListSeparartor(*sheet().ctx())); }
};

TEST_F(GridCommand, SubtotalsBelowTheirGroups)
{
    Table();
    std::vector<std::u16string> titles;
    Answer(true, &titles);
    Command(ID_S_SUBTOTALS);
    EXPECT_EQ(titles, (std::vector<std::u16string>{u"Key", u"Note", u"Amount"}));
    // Each summary pushes the later rows down by one: x keeps rows 2 and 3 and gets its summary in
    // row 4, y moves to rows 5 to 7 with row 8, z to row 9 with row 10, and the total lands in row
    // 11.
    EXPECT_EQ(Cell(0, 3), u"x #10013");
    EXPECT_EQ(Cell(2, 3), u"=SUM(C2..C3)");
    EXPECT_EQ(Cell(0, 7), u"y #10013");
    EXPECT_EQ(Cell(2, 7), u"=SUM(C5..C7)");
    EXPECT_EQ(Cell(0, 9), u"z #10013");
    EXPECT_EQ(Cell(2, 9), u"=SUM(C9..C9)");
    EXPECT_EQ(Cell(0, 10), u"#10014");
    // The total lists the data rows of each group and leaves out the summaries in rows 4, 8 and
    // 10, so no amount is counted twice.
    EXPECT_EQ(Cell(2, 10), u"=SUM(C2..C3" + Sep() + u"C5..C7" + Sep() + u"C9..C9)");
    EXPECT_EQ(sheet().GetCellValueText(2, 10), u"21");
}

// Each group's summary reads its own rows after the total's row went in above them all (they
// kept the rows they read before it, each one row short and the first its own cell).
TEST_F(GridCommand, SubtotalsAboveTheirGroups)
{
    Table();
    Answer(false);
    Command(ID_S_SUBTOTALS);
    // With summaries above, the total takes row 2 and the x summary row 3, so x's data moves to
    // rows 4 and 5. The y summary in row 6 heads rows 7 to 9, and the z summary in row 10 heads
    // row 11.
    EXPECT_EQ(Cell(2, 1), u"=SUM(C4..C5" + Sep() + u"C7..C9" + Sep() + u"C11..C11)");
    EXPECT_EQ(Cell(0, 1), u"#10014");
    EXPECT_EQ(Cell(2, 2), u"=SUM(C4..C5)");
    EXPECT_EQ(Cell(0, 2), u"x #10013");
    EXPECT_EQ(Cell(2, 5), u"=SUM(C7..C9)");
    EXPECT_EQ(Cell(2, 9), u"=SUM(C11..C11)");
    EXPECT_EQ(sheet().GetCellValueText(2, 2), u"3");
    EXPECT_EQ(Cell(0, 10), u"z");
}

TEST_F(GridCommand, SubtotalsRefuseAProtectedSheetAndAReversedSelection)
{
    Table();
    Answer(true);
    sheet().Protect(u"");
    // One scripted message box, answered with OK and no fields typed.
    HeadlessScriptSetForTesting({{u"#10043", IDOK, {}}});
    Command(ID_S_SUBTOTALS);
    // Row 4 still holds the first y and its amount 3; an inserted x summary would have taken this
    // place.
    EXPECT_EQ(Cell(0, 3), u"y");
    EXPECT_EQ(Cell(2, 3), u"3");
    sheet().UnProtect(u"");
    HeadlessScriptSetForTesting({});

    // The left column 2 lies beyond the right column 0, and the top row 6 below the bottom row 0.
    grid().SetCurrentRange(RECT{2, 6, 0, 0}, POINT{2, 6});
    EXPECT_FALSE(CSGridCommands::IsEnabled(grid(), ID_S_SUBTOTALS));
    // The command is sent although it is disabled. The accepting answer is still installed, so a
    // run that got through would insert rows and change A4.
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
    // Function and placement are left unset, so the expectations below also fix the defaults: SUM,
    // with summaries under their groups.
    CSGridCommands::SetSubtotalsDialog([](const std::vector<std::u16string>&, CSSubtotalsChoice& c) {
        c.groupColumn = 0;
        c.summaryColumns = {0, 1};
        return TRUE;
    });
    Command(ID_S_SUBTOTALS);
    // The group column among the summaries gets a formula, no label.
    EXPECT_EQ(Cell(0, 2), u"=SUM(A2..A2)");
    EXPECT_EQ(Cell(1, 2), u"=SUM(B2..B2)");
    // The total reads the data cell B2, not the summary in B3.
    EXPECT_EQ(Cell(1, 3), u"=SUM(B2..B2)");
}

// The application shows no gridlines: a new workbook's sheet shows none until the command gives
// it its own, which the application's later choices leave alone.
class GridCommandWithoutGridlines : public GridCommand {
protected:
    void BeforeWorkbook() override { CSAppSettings::Get().viewOptions.Set(SSOPT_GRID, 0); }
    // Bit 0 of the grid's option values is the gridlines switch.
    DWORD Shown() { return grid().GetOptionValues() & 1; }
};

TEST_F(GridCommandWithoutGridlines, TheCommandGivesTheSheetGridlinesOfItsOwn)
{
    EXPECT_EQ(Shown(), 0u);
    EXPECT_EQ(grid().GetCommandState(ID_S_VIEW_GRIDLINES)->check, 0);
    // Clears the flag so that the later check sees only what the command changed.
    book->SetModifiedFlag(FALSE);
    Command(ID_S_VIEW_GRIDLINES);
    EXPECT_EQ(Shown(), 1u);
    EXPECT_EQ(grid().GetCommandState(ID_S_VIEW_GRIDLINES)->check, 1);
    // The mask bit marks the option as the sheet's own; the value alone could not tell an own
    // setting from an inherited one.
    EXPECT_NE(sheet().ViewOptions().mask & 1u, 0u);
    EXPECT_EQ(sheet().ViewOptions().Get(SSOPT_GRID), 1u);
    EXPECT_TRUE(book->IsModified()) << "the sheet's option is saved with it";
    book->ApplyOptions();
    EXPECT_EQ(Shown(), 1u) << "the options applied again";

    Command(ID_S_VIEW_GRIDLINES);
    // The sheet's own value is now 0 and the application's 1, so what is shown tells which of the
    // two was used.
    CSAppSettings::Get().viewOptions.Set(SSOPT_GRID, 1);
    book->ApplyOptions();
    EXPECT_EQ(Shown(), 0u) << "the sheet's own over the application's";
    // Fresh options have no mask bits set, so the application's value 1 applies again.
    sheet().ViewOptions() = SSPrintViewOptions();
    book->ApplyOptions();
    EXPECT_EQ(Shown(), 1u) << "the application's once the sheet has none";
}

TEST_F(GridCommand, GridlinesHidingAndTheEditState)
{
    // The starting state is read and not assumed, and the checks compare against it.
    const DWORD before = grid().GetOptionValues() & 1;
    Command(ID_S_VIEW_GRIDLINES);
    EXPECT_NE(grid().GetOptionValues() & 1, before);
    EXPECT_EQ(sheet().ViewOptions().Get(0), before ? 0u : 1u);
    Command(ID_S_VIEW_GRIDLINES);
    EXPECT_EQ(grid().GetOptionValues() & 1, before);

    // Only columns A to D of rows 3 and 4 are selected, yet the commands act on the whole rows.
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
    // Sent while disabled: row 3 has to stay visible, so the command is refused when it runs and
    // not only greyed in a menu.
    Command(ID_S_HIDE_ROWS);
    EXPECT_FALSE(sheet().IsRowHidden(2));
    frame.CancelEdit();
}

TEST_F(GridCommand, BestFitCommandsFitEverySelectedRange)
{
    const int def = sheet().GetDefaultColumnWidth();
    sheet().SetCellText(0, 0, u"a text wider than its column");
    sheet().SetCellText(3, 4, u"a text wider than its column");
    // Column F has the same long text but is not selected, so it must keep the default width.
    sheet().SetCellText(5, 0, u"a text wider than its column");
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    // Adds D3:D7 to the selection beside A1. The text in D5 lies inside it, so both columns fit
    // the same text and end equally wide.
    grid().AddRange(RECT{3, 2, 3, 6}, POINT{3, 2});
    Command(ID_S_FIT_COLUMNS);
    EXPECT_GT(sheet().GetColumnWidth(0), def);
    EXPECT_EQ(sheet().GetColumnWidth(3), sheet().GetColumnWidth(0));
    EXPECT_EQ(sheet().GetColumnWidth(5), def);
    // The grid's column positions follow.
    int left = 0, right = 0;
    grid().GetColumnExtent(0, &left, &right);
    EXPECT_EQ(right - left, sheet().GetColumnWidth(0));
    // A single undo restores both columns, so fitting several ranges has to stay one undo step.
    sheet().Undo();
    EXPECT_EQ(sheet().GetColumnWidth(0), def);
    EXPECT_EQ(sheet().GetColumnWidth(3), def);

    // Row 5 lies in the second range, D3:D7, which is still selected. The fitted height must drop
    // below 70 without collapsing to almost nothing.
    sheet().SetRowHeight(4, 70);
    Command(ID_S_FIT_ROWS2);
    EXPECT_LT(sheet().GetRowHeight(4), 70);
    EXPECT_GT(sheet().GetRowHeight(4), 5);
}

TEST_F(GridCommand, SizeDialogsProposeTheCommonSizeAndFitWithoutANumber)
{
    sheet().SetCellText(0, 1, u"x");
    sheet().SetRowHeights(CSRange{0, 1, sheet().GetLastColumn(), 2}, 50);
    grid().SelectRangeWithActive(RECT{0, 1, 2, 2}, POINT{0, 1});
    // A null typed text leaves the value field as the dialog filled it: 50 when both rows agree,
    // empty when they are 50 and 60. OK on the empty field fits the rows instead of setting a
    // height.
    struct Case {
        const char* what;
        int secondRow; // height given to row 3 first
        INT_PTR result;
        const char16_t* typed;
        bool fitted;
        int height; // of row 2 afterwards when not fitted
    } cases[] = {
        {"common size kept", 50, IDOK, nullptr, false, 50},
        {"a typed size", 50, IDOK, u"33", false, 33},
        {"cancel", 50, IDCANCEL, u"12", false, 50},
        {"the standard button fits", 50, CSIDC_SIZE_STANDARD, nullptr, true, 0},
        {"sizes differ: no number, so OK fits", 60, IDOK, nullptr, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both rows are set again for each case, because the case before may have resized or
        // fitted them.
        sheet().SetRowHeights(CSRange{0, 1, sheet().GetLastColumn(), 1}, 50);
        sheet().SetRowHeight(2, c.secondRow);
        std::vector<std::pair<int, std::u16string>> fields;
        if (c.typed)
            fields.emplace_back(CSIDC_SIZE_VALUE, c.typed);
        HeadlessScriptSetForTesting({{u"#11312", int(c.result), fields}});
        Command(ID_S_ROW_HEIGHT_DLG);
        if (c.fitted) {
            EXPECT_LT(sheet().GetRowHeight(1), 50);
            // Row 3 is empty, so fitting gives it the default height, while row 2 is fitted to its
            // text.
            EXPECT_EQ(sheet().GetRowHeight(2), sheet().GetDefaultRowHeight());
        } else {
            EXPECT_EQ(sheet().GetRowHeight(1), c.height);
        }
    }
    // The column dialog works in the sheet's own units: while formulas are shown (the columns
    // twice as wide) a typed 100 shows as 200.
    sheet().SetShowFormulas(true);
    HeadlessScriptSetForTesting({{u"#11303", IDOK, {{CSIDC_SIZE_VALUE, u"100"}}}});
    Command(ID_S_COLUMN_WIDTH_DLG);
    EXPECT_EQ(sheet().GetColumnWidth(0), 200);
    sheet().SetShowFormulas(false);
    EXPECT_EQ(sheet().GetColumnWidth(0), 100);
    // A protected sheet disables both dialogs.
    sheet().Protect(u"");
    EXPECT_FALSE(CSGridCommands::IsEnabled(grid(), ID_S_ROW_HEIGHT_DLG));
    EXPECT_FALSE(CSGridCommands::IsEnabled(grid(), ID_S_COLUMN_WIDTH_DLG));
    // Fitting rows stays enabled on a protected sheet, unlike the two size dialogs.
    EXPECT_TRUE(CSGridCommands::IsEnabled(grid(), ID_S_FIT_ROWS));
}

} // namespace

TEST_F(GridCommand, ConditionalFormatsGoOnEverySelectedRange)
{
    // The range must reach the sheet's last row to count as a whole column; its conditions are
    // then looked for on the column record and not in cells.
    const int lastRow = sheet().GetLastRow();
    // Only D2 has content. D3 stays empty, so the command has to create that cell to hold its
    // format.
    sheet().SetCellText(3, 1, u"7");
    grid().SelectRangeWithActive(RECT{1, 0, 1, lastRow}, POINT{1, 0});
    grid().AddRange(RECT{3, 1, 3, 2}, POINT{3, 1});
    // Cancel changes nothing; OK adds the typed condition (between 5 and 10) to whole column B
    // and to D2:D3, each cell's copy anchored at itself.
    HeadlessScriptSetForTesting({{u"#11339", IDCANCEL, {{CSIDC_COND_VALUE1, u"5"}, {CSIDC_COND_VALUE2, u"10"}}},
                                 {u"#11339", IDOK, {{CSIDC_COND_VALUE1, u"5"}, {CSIDC_COND_VALUE2, u"10"}}}});
    Command(ID_S_FORMAT_CONDITIONAL);
    EXPECT_EQ(sheet().GetColumnRecord(1), nullptr);
    EXPECT_EQ(sheet().GetConditionalFormatAt(3, 1), nullptr);
    // A second command id opens the same dialog and takes the next script entry, the one answered
    // with OK.
    Command(ID_S_COND_FORMAT_BTN);
    ASSERT_NE(sheet().GetColumnRecord(1), nullptr);
    const CSConditionalFormat* column = sheet().GetColumnRecord(1)->GetConditionalFormat();
    ASSERT_NE(column, nullptr);
    ASSERT_EQ(column->GetConditionCount(), 1);
    EXPECT_EQ(column->GetCondition(0)->op, CSCOND_BETWEEN);
    // FindCell takes the row first, so 2, 3 is D3, whereas GetConditionalFormatAt takes the column
    // first.
    const CSCell* d3 = sheet().FindCell(2, 3);
    ASSERT_NE(d3, nullptr);
    ASSERT_NE(d3->GetConditionalFormat(), nullptr);
    // The anchor word is row times 256 plus column, 515 for D3. A copy still anchored at the
    // range's first cell D2 would give 259.
    EXPECT_EQ(d3->GetConditionalFormat()->GetWord(), DWORD(2 * 256 + 3));
    // D4 lies just below the selected D2:D3 and must have no conditions.
    EXPECT_EQ(sheet().GetConditionalFormatAt(3, 3), nullptr);
    // A cell typed into column B later starts the dialog from the column's conditions.
    EXPECT_EQ(sheet().GetConditionalFormatAt(1, 500), column);

    frame.BeginEdit(u"x", CSEDIT_ENTER);
    EXPECT_FALSE(CSGridCommands::IsEnabled(grid(), ID_S_FORMAT_CONDITIONAL));
    frame.CancelEdit();
}
