/*
 * Runs the sheet dialogs for renaming, moving and copying, unhiding, activating and text input
 * against a real workbook, then checks the sheet names, their order and the active sheet. Modal
 * dialogs take their answers from a script in the order listed; the move and copy dialog is opened
 * modelessly and driven by messages instead. The fixture empties the script before and after each
 * test so that no unused answer reaches the next one. The last test goes through the workbook's
 * own commands, which reach the dialogs by way of installed prompts.
 */
#include "apps/qvcalc/datadlg/SheetDialogs.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "apps/qvcalc/views/InsertDeleteCommands.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/TestInput.h"

#include <string>
#include <vector>

using booktest::BookTest;

namespace {

class SheetDialogs : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        HeadlessScriptSetForTesting({});
        // Set before NewBook, which takes its number of sheets from this setting; the tests count
        // on Sheet1 to Sheet3.
        CSAppSettings::Get().worksheetCount = 3;
        m_wb = NewBook();
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        Close(m_wb);
        BookTest::TearDown();
    }
    CSWorkbook* m_wb = nullptr;
};

void Press(CDialog& d, int id)
{
    ::SendMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

} // namespace

TEST_F(SheetDialogs, RenameChecksTheName)
{
    ASSERT_EQ(Names(*m_wb), u"Sheet1,Sheet2,Sheet3");
    struct Case {
        const char* what;
        std::u16string typed;
        INT_PTR result;
        int beeps;
        // An empty string means that no message is expected.
        const char* message;
    };
    const std::vector<Case> cases{
        {"another case of its own name", u"SHEET1", IDOK, 0, ""},
        {"its own name unchanged", u"Sheet1", IDCANCEL, 0, ""},
        {"another sheet's name", u"sheet2", IDCANCEL, 1, ""},
        {"a blank inside", u"My Sheet", IDCANCEL, 0, "#10534"},
        {"a new name", u"Totals", IDOK, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        booktest::Shown().clear();
        // A refused name keeps the dialog open, so the second answer is there to cancel it. For
        // "sheet2" the OK beeps, the Cancel follows, and DoModal returns IDCANCEL; an accepted
        // name leaves the second answer unused.
        HeadlessScriptSetForTesting({{u"#11324", IDOK, {{CSIDC_RENAME_NAME, c.typed}}}, {u"#11324", IDCANCEL, {}}});
        CSRenSheetDlg d(m_wb, CSSTR_RENAME_SHEET, 0);
        d.name = u"Sheet1";
        EXPECT_EQ(d.DoModal(), c.result);
        EXPECT_EQ(d.beeps, c.beeps);
        EXPECT_EQ(booktest::Shown().empty() ? "" : booktest::U8(booktest::Shown()[0]), c.message);
        if (c.result == IDOK) {
            EXPECT_EQ(d.name, c.typed);
        }
    }
}

TEST_F(SheetDialogs, CopyAsksForClashingNamesAndMoveKeepsOneSheet)
{
    // The second book gets only Sheet1 and Sheet2, so two of the three copied sheets clash by name
    // and Sheet3 does not.
    CSAppSettings::Get().worksheetCount = 2;
    CSWorkbook* other = NewBook();
    // Marks the sheets by content, so that the copies can be recognised under whatever name they
    // end up with.
    Enter(*m_wb->GetSheet(0), 0, 0, u"first");
    Enter(*m_wb->GetSheet(2), 0, 0, u"third");
    {
        CSMoveSheetDlg d(m_wb);
        // The dialog's own workbook is entry 0 of the book box and this one becomes entry 1, which
        // the selections below rely on.
        d.workbooks.push_back(other);
        ASSERT_TRUE(d.Create(CSIDD_MOVE_SHEET, nullptr));
        HWND source = ::GetDlgItem(d.m_hWnd, CSIDC_MOVE_SOURCE);
        // Every sheet of the source chosen: copy yes, move no.
        ::SendMessageW(source, LB_SETSEL, TRUE, -1);
        ::SendMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(CSIDC_MOVE_SOURCE, LBN_SELCHANGE), LPARAM(source));
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.m_hWnd, CSIDC_MOVE_COPY)));
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d.m_hWnd, CSIDC_MOVE_MOVE)));

        // Into the other workbook: Sheet1 and Sheet2 clash there; the first gets a new name,
        // the second is cancelled and skipped (its place stays); Sheet3 goes in under its own name.
        ::SendMessageW(::GetDlgItem(d.m_hWnd, CSIDC_MOVE_BOOK), CB_SETCURSEL, 1, 0);
        ::SendMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(CSIDC_MOVE_BOOK, CBN_SELCHANGE), 0);
        HeadlessScriptSetForTesting({{u"#11324", IDOK, {{CSIDC_RENAME_NAME, u"Copied"}}}, {u"#11324", IDCANCEL, {}}});
        Press(d, CSIDC_MOVE_COPY);
        // Copied goes in at index 0. The cancelled Sheet2 still uses up index 1, so Sheet3 goes in
        // at index 2, between the target's own Sheet1 and Sheet2.
        EXPECT_EQ(Names(*other), u"Copied,Sheet1,Sheet3,Sheet2");
        EXPECT_EQ(booktest::U8(other->GetSheet(0)->GetCellValueText(0, 0)), "first");
        EXPECT_EQ(booktest::U8(other->GetSheet(2)->GetCellValueText(0, 0)), "third");
        EXPECT_EQ(Names(*m_wb), u"Sheet1,Sheet2,Sheet3");

        // Move Sheet3 within the source before Sheet1.
        ::SendMessageW(::GetDlgItem(d.m_hWnd, CSIDC_MOVE_BOOK), CB_SETCURSEL, 0, 0);
        ::SendMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(CSIDC_MOVE_BOOK, CBN_SELCHANGE), 0);
        ::SendMessageW(source, LB_SETSEL, FALSE, -1);
        ::SendMessageW(source, LB_SETSEL, TRUE, 2);
        Press(d, CSIDC_MOVE_MOVE);
        EXPECT_EQ(Names(*m_wb), u"Sheet3,Sheet1,Sheet2");
        d.DestroyWindow();
    }
    Close(other);
}

TEST_F(SheetDialogs, TheSheetLimitStopsACopy)
{
    CSWorkbook* full = NewBook();
    // Fills the book to 255 sheets, the most it may hold, so that a single further copy is too
    // many.
    while (full->GetSheetCount() < 255)
        ASSERT_TRUE(full->InsertSheetNamed(full->MakeDefaultSheetName()));
    CSMoveSheetDlg d(m_wb);
    d.workbooks.push_back(full);
    ASSERT_TRUE(d.Create(CSIDD_MOVE_SHEET, nullptr));
    ::SendMessageW(::GetDlgItem(d.m_hWnd, CSIDC_MOVE_BOOK), CB_SETCURSEL, 1, 0);
    ::SendMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(CSIDC_MOVE_BOOK, CBN_SELCHANGE), 0);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d.m_hWnd, CSIDC_MOVE_COPY)));
    // The button is disabled, so the method is called directly to show that it checks the limit
    // itself and leaves the book as it was.
    d.Copy();
    EXPECT_EQ(booktest::Shown(), std::vector<std::u16string>{u"#10077"});
    EXPECT_EQ(full->GetSheetCount(), 255);
    d.DestroyWindow();
    Close(full);
}

TEST_F(SheetDialogs, HiddenSheetsActiveSheetAndPrompt)
{
    while (m_wb->GetSheetCount() < 22)
        ASSERT_TRUE(m_wb->InsertSheetNamed(m_wb->MakeDefaultSheetName()));
    // Twenty hidden sheets: the first fifteen are offered.
    for (int i = 2; i < 22; ++i)
        m_wb->GetSheet(i)->SetShown(FALSE);
    CSSelectSheet offer;
    int offered = 0;
    // AddName's result is summed as 0 or 1, so the total is the number of names accepted.
    for (int i = 2; i < 22; ++i)
        offered += offer.AddName(std::u16string(m_wb->GetSheetName(i).GetString()));
    EXPECT_EQ(offered, 15);
    HeadlessScriptSetForTesting({{u"#11322", IDOK, {{CSIDC_SELECT_LIST, u"4"}}}});
    EXPECT_TRUE(CSSelectSheet::ShowHiddenSheet(*m_wb));
    // The hidden sheets start at index 2, so list entry 4 is sheet 2 + 4 = 6.
    EXPECT_TRUE(m_wb->GetSheet(6)->IsShown());
    EXPECT_EQ(m_wb->GetActiveSheetIndex(), 6);
    EXPECT_TRUE(m_wb->IsModified());

    // Nothing is hidden before index 2, so entry 1 of this list is sheet 1.
    HeadlessScriptSetForTesting({{u"#11333", IDOK, {{CSIDC_ACTIVE_LIST, u"1"}}}});
    CSChangeActiveSheetDlg active(m_wb);
    EXPECT_EQ(active.DoModal(), IDOK);
    EXPECT_EQ(m_wb->GetActiveSheetIndex(), 1);

    HeadlessScriptSetForTesting({{u"#11347", IDOK, {{CSIDC_INPUT_TEXT, u"hello"}}}});
    CSInputOneDlg input;
    EXPECT_EQ(input.DoModal(), IDOK);
    EXPECT_EQ(input.text, u"hello");
}

TEST_F(SheetDialogs, TheFramesPromptsRunTheDialogs)
{
    InstallSheetDialogPrompts();
    CSDoc& sheet = *m_wb->GetSheet(0);
    // The tab colour: the preset is the nearest palette entry; OK keeps it, Cancel changes nothing.
    sheet.SetTabColor(RGB(250, 5, 5));
    // The first answer serves the OK run and the second the Cancel run further down.
    HeadlessScriptSetForTesting({{u"#11346", IDOK, {}}, {u"#11346", IDCANCEL, {}}});
    EXPECT_TRUE(m_wb->OnSheetTabColor());
    // The stored colour is the palette's own value for the nearest entry, which need not equal the
    // RGB(250, 5, 5) set above.
    EXPECT_EQ(sheet.GetTabColor(), PaletteIndexToRGB(qvcalc::CSColorCtrl::NearestColorIndex(RGB(250, 5, 5))));
    sheet.SetTabColor(RGB(0, 0, 255));
    const COLORREF before = sheet.GetTabColor();
    EXPECT_FALSE(m_wb->OnSheetTabColor());
    EXPECT_EQ(sheet.GetTabColor(), before);

    // Rename through the sheet-name dialog; Cancel keeps the name.
    HeadlessScriptSetForTesting({{u"#11324", IDOK, {{CSIDC_RENAME_NAME, u"Totals"}}}, {u"#11324", IDCANCEL, {}}});
    EXPECT_TRUE(m_wb->OnRenameSheet());
    EXPECT_FALSE(m_wb->OnRenameSheet());
    EXPECT_EQ(Names(*m_wb), u"Totals,Sheet2,Sheet3");

    // The prompts are set on the classes, not on this workbook, so they would stay in force for
    // later tests if they were not removed here.
    CSWorkbook::SetTabColorPrompt(nullptr);
    CSWorkbook::SetSheetNamePrompt(nullptr);
    CSInsertDeleteCommands::SetDirectionDialog(nullptr);
}
