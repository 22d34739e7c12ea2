// View and layout commands: freeze variants (a cell, whole columns, a second freeze unfreezes),
// select all, formulas shown, standard sizes and manual breaks; the commands' dialogs.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/views/ViewCommands.h"

#include "apps/qvcalc/datadlg/GotoDialog.h"
#include "apps/qvcalc/printing/HeaderFooterEditors.h"
#include "platform/user/Menu.h"
#include "support/qvcells/Dialogs.h"

namespace {

using viewtest::ViewTest;

class ViewCommand : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // FALSE makes the view the frame's active one without the activation notice; the base
        // TearDown clears it again before the frame is destroyed.
        frame.SetActiveView(view, FALSE);
    }
    // Sends the command as a menu would and returns when it is done, so the sheet can be checked
    // at once; a dialog's script must be in place before.
    void Command(UINT id) { ::SendMessageW(hwnd(), WM_COMMAND, id, 0); }
};

TEST_F(ViewCommand, FreezeVariants)
{
    // The command's text follows the state: one string while nothing is frozen, another, checked
    // below, once something is.
    EXPECT_EQ(CSViewCommands::FreezeText(grid()), u"#10138");
    grid().SelectRangeWithActive(RECT{1, 2, 1, 2}, POINT{1, 2});
    Command(ID_S_WINDOW_FREEZE);
    // The active cell belongs to the frozen part: column 1 and row 2, counted from 0, give 1 + 1 =
    // 2 columns and 2 + 1 = 3 rows.
    EXPECT_EQ(sheet().GetFrozenColumns(), 2);
    EXPECT_EQ(sheet().GetFrozenRows(), 3);
    EXPECT_TRUE(grid().HasFrozenColumns());
    EXPECT_TRUE(grid().HasFrozenRows());
    EXPECT_EQ(CSViewCommands::FreezeText(grid()), u"#10139");
    // The second command id shares the toggle, so with panes frozen it unfreezes them, whatever is
    // selected.
    Command(ID_S_WINDOW_FREEZE2);
    EXPECT_FALSE(sheet().HasFrozenColumns());
    EXPECT_FALSE(sheet().HasFrozenRows());
    EXPECT_FALSE(grid().HasFrozenRows());
    // Whole columns freeze columns only.
    grid().SetCurrentRange(RECT{0, 0, 1, sheet().GetLastRow()}, POINT{0, 0});
    Command(ID_S_WINDOW_FREEZE);
    EXPECT_EQ(sheet().GetFrozenColumns(), 2);
    EXPECT_FALSE(sheet().HasFrozenRows());
    // Unfreezes the columns, so the top row is frozen from a clean state.
    Command(ID_S_WINDOW_FREEZE);
    Command(ID_S_FREEZE_TOP_ROW);
    EXPECT_EQ(sheet().GetFrozenRows(), 1);
    EXPECT_FALSE(sheet().HasFrozenColumns());
    // Scrolled down (right), the first visible row (column) alone is frozen; the ones above
    // (left) stay out of sight, and the scrolling pane goes on after it.
    Command(ID_S_WINDOW_FREEZE);
    // Row 5 becomes the first visible one, and it is this row that the next command freezes, not
    // row 0.
    grid().ScrollRows(5);
    Command(ID_S_FREEZE_TOP_ROW);
    EXPECT_FALSE(grid().HasFrozenColumns());
    ASSERT_TRUE(grid().HasFrozenRows());
    EXPECT_EQ(grid().FrozenRowMap().m_nFirst, 5);
    EXPECT_EQ(grid().FrozenRowMap().m_nLast, 5);
    EXPECT_EQ(grid().RowMap().m_nFirst, 6);
    // The view's map holds only row 5, but the sheet stores a count that includes the hidden rows
    // 0 to 4: 5 + 1 = 6. The columns below work alike, 3 + 1 = 4.
    EXPECT_EQ(sheet().GetFrozenRows(), 6) << "the sheet counts from its first row";
    Command(ID_S_WINDOW_FREEZE);
    grid().ScrollColumns(3);
    Command(ID_S_FREEZE_FIRST_COLUMN);
    EXPECT_FALSE(grid().HasFrozenRows());
    ASSERT_TRUE(grid().HasFrozenColumns());
    EXPECT_EQ(grid().FrozenColumnMap().m_nFirst, 3);
    EXPECT_EQ(grid().FrozenColumnMap().m_nLast, 3);
    EXPECT_EQ(grid().ColumnMap().m_nFirst, 4);
    EXPECT_EQ(sheet().GetFrozenColumns(), 4);
    // Not while a cell is edited.
    frame.BeginEdit(u"x", CSEDIT_ENTER);
    EXPECT_FALSE(CSViewCommands::IsEnabled(grid(), ID_S_WINDOW_FREEZE));
    // Ends the entry, so that no edit is open when the fixture takes the frame down.
    frame.CancelEdit();
}

TEST_F(ViewCommand, SelectAllFormulasSizesAndBreaks)
{
    // Starts away from the first cell, so that the move of the active cell to the top left corner
    // can be seen.
    grid().SelectRangeWithActive(RECT{3, 3, 3, 3}, POINT{3, 3});
    Command(ID_EDIT_SELECT_ALL);
    EXPECT_TRUE(grid().IsWholeSheetSelected());
    EXPECT_EQ(grid().GetActiveCell().x, 0);
    EXPECT_EQ(grid().GetActiveCell().y, 0);

    // The setting is compared with its own earlier value, so the check holds whichever state a
    // sheet starts in.
    const BOOL shown = sheet().IsShowingFormulas();
    Command(ID_S_VIEW_FORMULAS);
    EXPECT_NE(sheet().IsShowingFormulas(), shown);

    // Any width other than the standard one will do; it shows that the command really resets the
    // column.
    sheet().SetColumnWidth(2, 200);
    grid().SelectRangeWithActive(RECT{2, 0, 2, 0}, POINT{2, 0});
    Command(ID_S_STANDARD_WIDTH);
    // The standard width is stored; formulas shown, it shows twice as wide.
    ASSERT_TRUE(sheet().IsShowingFormulas());
    // The formulas turned on above are still shown, so the width reads doubled; the next command
    // turns them off and the same stored width reads as it is.
    EXPECT_EQ(sheet().GetColumnWidth(2), 2 * CSAppSettings::Get().columnSize);
    Command(ID_S_VIEW_FORMULAS);
    EXPECT_EQ(sheet().GetColumnWidth(2), CSAppSettings::Get().columnSize);

    grid().SelectRangeWithActive(RECT{2, 4, 2, 4}, POINT{2, 4});
    Command(ID_S_ROW_BREAK);
    EXPECT_NE(sheet().GetRowPageBreak(4), 0);
    EXPECT_EQ(sheet().GetColumnPageBreak(2), 0);
    // A column break is added to the row break already at this cell and must not replace it; the
    // remove command then clears both at once.
    Command(ID_S_COLUMN_BREAK);
    EXPECT_NE(sheet().GetColumnPageBreak(2), 0);
    EXPECT_NE(sheet().GetRowPageBreak(4), 0);
    Command(ID_S_REMOVE_BREAKS);
    EXPECT_EQ(sheet().GetColumnPageBreak(2), 0);
    EXPECT_EQ(sheet().GetRowPageBreak(4), 0);
}

} // namespace

TEST_F(ViewCommand, FormulaMarksProtectionBreaksGoToAndHeadersRunFromTheView)
{
    // Fails the test for a command the view does not know but still returns a default state, so
    // the caller never reads an empty optional.
    auto state = [&](UINT id) {
        const auto s = grid().GetCommandState(id);
        EXPECT_TRUE(s.has_value()) << id;
        return s.value_or(CSSpreadView::CommandState{});
    };
    const BOOL marks = sheet().GetShowFormulaMarks();
    Command(ID_S_VIEW_FORMULAMARKS);
    EXPECT_NE(sheet().GetShowFormulaMarks(), marks);
    EXPECT_EQ(state(ID_S_VIEW_FORMULAMARKS).check, sheet().GetShowFormulaMarks() ? 1 : 0);

    EXPECT_EQ(state(ID_S_TOOLS_PROTECT).text, u"#10087...");
    // Protecting asks for the password twice. The same command on a protected sheet lifts the
    // protection, and its dialog is answered with the password alone.
    HeadlessScriptSetForTesting({{u"Protect", IDOK, {{IDC_CC_PASSWORD, u"pw"}, {IDC_CC_CONFIRM, u"pw"}}}});
    Command(ID_S_TOOLS_PROTECT);
    EXPECT_TRUE(sheet().IsProtected());
    EXPECT_EQ(state(ID_S_TOOLS_PROTECT).text, u"#10088...");
    HeadlessScriptSetForTesting({{u"Protect", IDOK, {{IDC_CC_PASSWORD, u"pw"}}}});
    Command(ID_S_TOOLS_PROTECT);
    EXPECT_FALSE(sheet().IsProtected());

    // The page-break dialog starts from the cell's flags; OK with a change places the breaks.
    grid().SelectRangeWithActive(RECT{2, 4, 2, 4}, POINT{2, 4});
    HeadlessScriptSetForTesting({{u"Page Break", IDOK, {{1128, u"1"}}}});
    Command(ID_S_INSERT_PAGEBREAK);
    // The one control set in the script stands for the row break, so the column must stay without
    // one.
    EXPECT_NE(sheet().GetRowPageBreak(4), 0);
    EXPECT_EQ(sheet().GetColumnPageBreak(2), 0);

    // The dialog's current kind outlives a single dialog, so it is reset to keep earlier use from
    // affecting this one.
    CSGotoDialog::ResetCurrentKindForTesting();
    HeadlessScriptSetForTesting({{u"Go To", IDOK, {{CSIDC_GOTO_TARGET, u"F9"}}}});
    Command(ID_S_EDIT_GOTO);
    // Cells are counted from 0: F is column 5 and row 9 is 8.
    EXPECT_EQ(grid().GetActiveCell().x, 5);
    EXPECT_EQ(grid().GetActiveCell().y, 8);

    // The commands above may have marked the workbook as changed; clearing the flag makes the
    // check below speak for the header dialog alone.
    book->SetModifiedFlag(FALSE);
    HeadlessScriptSetForTesting({{u"Header and Footer", IDOK, {{CSIDC_HF_CENTRE, u"Page &P"}, {CSIDC_HF_FIRST_PAGE, u"5"}}}});
    Command(ID_S_FORMAT_HEADERFOOTER);
    EXPECT_TRUE(book->IsModified());
    // Index 1 is the centre part of the header.
    EXPECT_EQ(std::u16string(sheet().GetHeader().text[1].GetString()), u"Page &P");
    EXPECT_EQ(sheet().GetFirstPageNumber(), 5);
    // Cancel keeps the records.
    HeadlessScriptSetForTesting({{u"Header and Footer", IDCANCEL, {{CSIDC_HF_CENTRE, u"lost"}}}});
    Command(ID_S_FORMAT_HEADERFOOTER);
    EXPECT_EQ(std::u16string(sheet().GetHeader().text[1].GetString()), u"Page &P");
    HeadlessScriptSetForTesting({});

    frame.BeginEdit(u"x", CSEDIT_ENTER);
    for (UINT id : {ID_S_VIEW_FORMULAMARKS, ID_S_TOOLS_PROTECT, ID_S_INSERT_PAGEBREAK, ID_S_EDIT_GOTO,
                    ID_S_FORMAT_HEADERFOOTER})
        EXPECT_FALSE(state(id).enabled) << id;
    frame.CancelEdit();
}

TEST_F(ViewCommand, TheThesaurusPutsTheChosenWordIntoTheActiveCell)
{
    sheet().SetCellText(1, 1, u"happy");
    grid().SelectRangeWithActive(RECT{1, 1, 1, 1}, POINT{1, 1});
    // The settings are one global object; the fixture resets them before and after each test, so
    // this change does not leak.
    CSAppSettings::Get().spellLanguage = -1;
    EXPECT_FALSE(CSViewCommands::IsEnabled(grid(), ID_THESAURUS)) << "no spelling language";
    CSAppSettings::Get().spellLanguage = 1;
    EXPECT_TRUE(CSViewCommands::IsEnabled(grid(), ID_THESAURUS));
    EXPECT_TRUE(CSViewCommands::IsEnabled(grid(), ID_S_TOOLS_THESAURUS));
    grid().SelectRangeWithActive(RECT{5, 7, 5, 7}, POINT{5, 7});
    EXPECT_FALSE(CSViewCommands::IsEnabled(grid(), ID_THESAURUS)) << "an empty row and column";
    grid().SelectRangeWithActive(RECT{1, 1, 1, 1}, POINT{1, 1});

    // Without an answer the dialog logs its cancel, which it shows only with a thesaurus.
    HeadlessScriptSetForTesting({});
    // Taking the log empties it, so the lines read after the command are its own.
    HeadlessLogTakeForTesting();
    Command(ID_THESAURUS);
    bool shown = false;
    for (const std::u16string& line : HeadlessLogTakeForTesting())
        shown = shown || line.find(u"Thesaurus") != std::u16string::npos;
    // Whether a thesaurus exists depends on the machine; without one no dialog appears, and the
    // rest of the test would have nothing to check.
    if (!shown)
        GTEST_SKIP() << "no thesaurus for the language";
    int kind = 0;
    // The dialog was shown but cancelled, so the word must be unchanged before the real choice is
    // made.
    EXPECT_EQ(sheet().GetCellEditText(1, 1, kind), u"happy");
    HeadlessScriptSetForTesting({{u"Thesaurus", IDOK, {{1, u"glad"}}}});
    Command(ID_THESAURUS);
    EXPECT_EQ(sheet().GetCellEditText(1, 1, kind), u"glad");
    HeadlessScriptSetForTesting({{u"Thesaurus", IDCANCEL, {}}});
    Command(ID_S_TOOLS_THESAURUS);
    EXPECT_EQ(sheet().GetCellEditText(1, 1, kind), u"glad");
    HeadlessScriptSetForTesting({});
}

TEST_F(ViewCommand, TheKeyboardsContextMenuIsTheSelectionsAndItsChoiceRuns)
{
    sheet().SetCellText(2, 2, u"gone");
    grid().SelectRangeWithActive(RECT{2, 2, 2, 2}, POINT{2, 2});
    EXPECT_TRUE(CSViewCommands::IsEnabled(grid(), ID_S_SELECTION_MENU));
    // The choice is set up before the command, because the menu runs inside it and would otherwise
    // wait for an answer.
    TestPopupMenuChoose(37111); // Clear Contents, an item of the cell's menu
    Command(ID_S_SELECTION_MENU);
    // Lets anything the menu choice left in the message queue run before the cell is read.
    TestPumpMessages();
    int kind = 0;
    EXPECT_EQ(sheet().GetCellEditText(2, 2, kind), u"");
}
