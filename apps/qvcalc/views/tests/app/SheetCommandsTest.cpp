// The sheet commands of the program's menus open their dialogs: move or copy offers every open
// workbook, unhide offers the hidden sheets, the active-sheet dialog and the tab colour; data
// validation gives the selection the rule chosen.
#include "apps/qvcalc/datadlg/SheetDialogs.h"
#include "apps/qvcalc/datadlg/ValidationDialog.h"
#include "apps/qvcalc/datadlg/ValidationRule.h"
#include "apps/qvcalc/views/GridCommands.h"
#include "apps/qvcalc/views/GridDataCommands.h"
#include "apps/qvcalc/frame/tests/app/ProgramTesting.h"
#include "platform/win/Utf.h"

#include <string>

namespace {

// Adds helpers to the program fixture. Enabled asks the view what state a menu command has,
// SendToView sends a command straight to the view, and Names joins a workbook's sheet names for a
// failure message.
class SheetCommands : public frametest::ProgramTest {
protected:
    std::u16string Names(CSWorkbook& wb)
    {
        std::u16string out;
        for (int i = 0; i < wb.GetSheetCount(); ++i)
            out += (i ? u"," : u"") + std::u16string(wb.GetSheetName(i).GetString());
        return out;
    }
    BOOL Enabled(UINT id)
    {
        struct State : CCmdUI {
            // Starts at -1, neither TRUE nor FALSE, so a command whose handler never calls Enable
            // differs from one that is disabled.
            BOOL enabled = -1;
            void Enable(BOOL on) override { enabled = on; }
        } state;
        state.m_nID = id;
        // Goes the way a menu update goes: the view's handler calls Enable on the state object,
        // and the override records the answer.
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
        return state.enabled;
    }
    void SendToView(UINT id)
    {
        view->SendMessage(WM_COMMAND, id, 0);
        TestPumpMessages();
    }
};

} // namespace

TEST_F(SheetCommands, MoveOrCopyOffersEveryOpenWorkbook)
{
    // A null path makes a new, untitled workbook, as in MFC, so there are two to choose from.
    auto* second = dynamic_cast<CSWorkbook*>(app->GetSTemplate()->OpenDocumentFile(nullptr));
    ASSERT_NE(second, nullptr);
    TestPumpMessages();
    const int before = second->GetSheetCount();
    const std::u16string title = second->GetTitle().GetString();
    for (UINT id : {37165u, 37168u}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Enabled(id), TRUE);
        // Copy the active sheet into the other workbook, then close the dialog.
        HeadlessScriptSetForTesting({{u"#11323", CSIDC_MOVE_COPY, {{CSIDC_MOVE_BOOK, title}}},
                                     {u"#11324", IDOK, {{CSIDC_RENAME_NAME, id == 37165u ? u"CopyA" : u"CopyB"}}},
                                     {u"#11323", IDCANCEL, {}}});
        // The script plays three steps: pick the second workbook by its title and press copy, name
        // the copied sheet, then cancel the first dialog when it is asked again. An entry left
        // over would mean that it stopped early.
        SendToView(id);
        EXPECT_FALSE(HeadlessScriptTake(u"#11323", u"", nullptr)) << "the dialog ran to its end";
    }
    // Both commands run the same dialog and each pass copies one sheet, under its own name, so two
    // are added.
    EXPECT_EQ(second->GetSheetCount(), before + 2) << qvwin::ToUtf8(Names(*second));
}

TEST_F(SheetCommands, UnhideOffersTheHiddenSheetsAndActiveSheetChoosesOne)
{
    while (book->GetSheetCount() < 3)
        ASSERT_TRUE(book->InsertSheetNamed(book->MakeDefaultSheetName()));
    EXPECT_EQ(Enabled(37172), FALSE) << "no sheet is hidden";
    book->ActivateSheet(1);
    Command(37171);
    ASSERT_FALSE(book->GetSheet(1)->IsShown());
    EXPECT_EQ(Enabled(37172), TRUE);
    // The flag is cleared after hiding, so the check further down shows that unhiding by itself
    // marks the workbook as changed.
    book->SetModifiedFlag(FALSE);
    // The list holds only hidden sheets, so entry 0 here is sheet 1 of the workbook.
    HeadlessScriptSetForTesting({{u"#11322", IDOK, {{CSIDC_SELECT_LIST, u"0"}}}});
    Command(37172);
    EXPECT_TRUE(book->GetSheet(1)->IsShown());
    EXPECT_EQ(book->GetActiveSheetIndex(), 1);
    EXPECT_TRUE(book->IsModified());

    // All three sheets are visible again, so entry 2 is sheet 2.
    HeadlessScriptSetForTesting({{u"#11333", IDOK, {{CSIDC_ACTIVE_LIST, u"2"}}}});
    Command(37213);
    EXPECT_EQ(book->GetActiveSheetIndex(), 2);
}

TEST_F(SheetCommands, TabColourCommandAsksForTheColour)
{
    // Cancel is enough: the test only asks whether the command is enabled and reaches the dialog,
    // not what a colour does.
    HeadlessScriptSetForTesting({{u"#11346", IDCANCEL, {}}});
    EXPECT_EQ(Enabled(37173), TRUE);
    Command(37173);
    EXPECT_FALSE(HeadlessScriptTake(u"#11346", u"", nullptr)) << "the colour dialog was asked";
}

TEST_F(SheetCommands, SubtotalsAskTheirDialogAndInsertTheSummaries)
{
    const char16_t* rows[3][2] = {{u"Key", u"Value"}, {u"a", u"5"}, {u"a", u"7"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            sheet->SetCellText(c, r, rows[r][c]);
    grid().SelectRangeWithActive(RECT{0, 0, 1, 2}, POINT{0, 0});
    // Cancel: nothing changes.
    HeadlessScriptSetForTesting({{u"#11360", IDCANCEL, {}}});
    Command(ID_S_SUBTOTALS);
    EXPECT_FALSE(HeadlessScriptTake(u"#11360", u"", nullptr)) << "the command shows the dialog";
    // FindCell takes the row first, SetCellText the column first: this is row 3, column 1, just
    // below the data and still empty.
    EXPECT_EQ(sheet->FindCell(3, 1), nullptr);
    // OK as it opens: grouped by the first column, the second totalled below each group.
    HeadlessScriptSetForTesting({{u"#11360", IDOK, {}}});
    Command(ID_S_SUBTOTALS);
    const CSCell* summary = sheet->FindCell(3, 1);
    ASSERT_NE(summary, nullptr);
    // The summary must be a formula and not a fixed number; its value is 5 + 7 = 12 for the one
    // group "a".
    EXPECT_NE(summary->GetFormula(), nullptr);
    EXPECT_EQ(Text(1, 3), u"12");
}

TEST_F(SheetCommands, DataValidationGivesEverySelectedCellTheRule)
{
    for (int r = 0; r < 3; ++r)
        sheet->SetCellText(0, r, u"1");
    // The selection is columns 0 and 1, rows 0 and 1. Column 1 has no cells yet, and row 2 of
    // column 0 is filled but stays outside.
    grid().SelectRangeWithActive(RECT{0, 0, 1, 1}, POINT{0, 0});
    EXPECT_EQ(Enabled(ID_S_RBNS_VALIDATION), TRUE);
    // Cancel: nothing changes.
    HeadlessScriptSetForTesting({{u"Data Validation", IDCANCEL, {}}});
    Command(ID_S_RBNS_VALIDATION);
    EXPECT_FALSE(HeadlessScriptTake(u"Data Validation", u"", nullptr)) << "the command shows the sheet";
    EXPECT_EQ(sheet->GetValidationRule(0, 0), nullptr);
    // OK: each cell of the selection, empty ones made, its own copy of the rule.
    book->SetModifiedFlag(FALSE);
    HeadlessScriptSetForTesting({{u"Data Validation", IDOK,
                                  {{CSIDC_VAL_TYPE, u"Whole number"}, {CSIDC_VAL_OPERATOR, u"between"},
                                   {CSIDC_VAL_FORMULA1, u"1"}, {CSIDC_VAL_FORMULA2, u"10"}}}});
    Command(ID_S_RBNS_VALIDATION);
    for (const POINT at : {POINT{0, 0}, POINT{1, 0}, POINT{0, 1}, POINT{1, 1}}) {
        const CSValidationRule* rule = sheet->GetValidationRule(at.x, at.y);
        ASSERT_NE(rule, nullptr) << at.x << "," << at.y;
        EXPECT_EQ(rule->type, CSVT_WHOLE);
        EXPECT_EQ(rule->formula2, u"10");
        EXPECT_NE(sheet->FindCell(WORD(at.y), BYTE(at.x)), nullptr);
    }
    // Different addresses show that the cells don't share one rule object, so changing one cell's
    // rule leaves the other's alone.
    EXPECT_NE(sheet->GetValidationRule(0, 0), sheet->GetValidationRule(1, 0)) << "copies";
    EXPECT_EQ(sheet->GetValidationRule(2, 2), nullptr);
    EXPECT_TRUE(book->IsModified());
    // The menu's twin opens on the active cell's rule; a whole column stops at the used rows.
    grid().SelectRangeWithActive(RECT{3, 0, 3, sheet->GetLastRow()}, POINT{3, 0});
    // Adds the first cell, which already has the rule, as a second range with the active cell in
    // it. The dialog opens on that rule, and OK without a change gives it to column 3 as well.
    grid().AddRange(RECT{0, 0, 0, 0}, POINT{0, 0});
    HeadlessScriptSetForTesting({{u"Data Validation", IDOK, {}}});
    Command(ID_S_DATA_VALIDATION);
    // Column 0 is filled down to row 2, the last used row. So (3, 2) has the rule and (3, 3) has
    // none, though the selection runs to the sheet's last row.
    const CSValidationRule* column = sheet->GetValidationRule(3, 2);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->type, CSVT_WHOLE);
    EXPECT_EQ(column->formula1, u"1");
    EXPECT_EQ(sheet->GetValidationRule(3, 3), nullptr);
}
