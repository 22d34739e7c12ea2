// The validation input message box beside the active cell, change case and the advanced filter.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/datadlg/AdvancedFilterDialog.h"
#include "apps/qvcalc/datadlg/ValidationRule.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/views/FormatCommands.h"
#include "apps/qvcalc/views/GridDataCommands.h"
#include "apps/qvcalc/views/RichEdit.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "platform/mfc/Exceptions.h"
#include "platform/richedit/public/RichEdit.h"
#include "platform/user/UserResource.h"

#include <string>

namespace {

using viewtest::ViewTest;

// Each test puts a rule on a cell with Rule, enters the cell with Go and then looks for the box
// among the sheet window's children.
class InputMessage : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
    }
    void TearDown() override
    {
        // The table is made by a test, not by the frame, so it is freed here and the handle
        // cleared before the base TearDown destroys the frame. Tests that set no table skip the
        // call.
        if (frame.m_hAccelTable)
            ::DestroyAcceleratorTable(frame.m_hAccelTable);
        frame.m_hAccelTable = nullptr;
        ViewTest::TearDown();
    }
    // Puts a rule with a fixed title and message on one cell; only a list rule gets a formula, its
    // two items. A failed assertion in here ends this helper alone, and the calling test goes on.
    void Rule(int col, int row, BYTE type, BYTE show)
    {
        CSValidationRule rule;
        rule.type = type;
        rule.formula1 = type == CSVT_LIST ? u"a;b" : u"";
        rule.showInput = show;
        rule.inputTitle = u"Amount";
        rule.inputMessage = u"Whole euros only";
        ASSERT_NE(sheet().SetValidationRule(col, row, rule), nullptr);
    }
    void Go(int col, int row) { grid().MoveToCell(POINT{col, row}); }
    // Looks the box up anew on each call, since it comes and goes with the active cell; null means
    // that no box is open.
    HWND Box() { return ::GetDlgItem(hwnd(), int(CSIDC_VALIDATION_MESSAGE)); }
    // Gives the box in the sheet window's client coordinates, the ones RangeToClientRect uses, so
    // that the two can be compared. The box must exist: callers assert that first.
    RECT BoxRect()
    {
        RECT r{};
        ::GetWindowRect(Box(), &r);
        ::MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    // Reads a cell as the text an edit would start from, so a formula comes back with its equals
    // sign; the kind that is also returned is not needed.
    std::u16string Text(int col, int row)
    {
        int kind = 0;
        return sheet().GetCellEditText(col, row, kind);
    }
};

TEST_F(InputMessage, OpensBesideTheCellAndGoesWhenTheCellChanges)
{
    Rule(1, 1, CSVT_WHOLE, 1);
    Rule(1, 3, CSVT_WHOLE, 0); // asks for no message
    Go(1, 1);
    ASSERT_NE(Box(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(Box()));
    // The box is placed by the cell to the right of the active one, column 2 of the same row: it
    // starts 10 pixels inside that cell and ends 100 pixels past its right and bottom edges.
    const RECT next = grid().RangeToClientRect(RECT{2, 1, 2, 1}, 0);
    const RECT r = BoxRect();
    EXPECT_EQ(r.left, next.left + 10) << "zoom 100: a tenth of it";
    EXPECT_EQ(r.right, next.right + 100);
    EXPECT_EQ(r.bottom, next.bottom + 100);

    CSRichEdit* box = grid().GetValidationMessageBox();
    ASSERT_NE(box, nullptr);
    CString all;
    box->GetTextRange(0, box->GetTextLength(), all);
    // Title and message are a paragraph each, and the rich edit control gives a paragraph's end as
    // a lone carriage return.
    EXPECT_EQ(std::u16string(all.GetString()), u"Amount\rWhole euros only\r");
    CHARFORMAT2 title{};
    title.cbSize = sizeof title;
    // Characters 0 to 3 lie inside the title, so the formats read next are the title's own.
    box->SetSel(0, 3);
    box->GetSelectionCharFormat(title);
    EXPECT_TRUE(title.dwEffects & CFE_BOLD);
    // Rich edit heights are in twips, a twentieth of a point: 150 is 7.5 points.
    EXPECT_EQ(title.yHeight, 150);
    PARAFORMAT2 para{};
    para.cbSize = sizeof para;
    box->GetParaFormat(para);
    EXPECT_EQ(para.wAlignment, PFA_CENTER);
    CHARFORMAT2 body{};
    body.cbSize = sizeof body;
    // "Amount" and its paragraph end take positions 0 to 6 and the message starts at 7, so 10 to
    // 12 lies well inside the message.
    box->SetSel(10, 12);
    box->GetSelectionCharFormat(body);
    EXPECT_FALSE(body.dwEffects & CFE_BOLD);
    box->GetParaFormat(para);
    EXPECT_EQ(para.wAlignment, PFA_LEFT);

    // Caption area: no caret from a click, the arrow cursor.
    EXPECT_EQ(::SendMessageW(Box(), WM_NCHITTEST, 0, 0), HTCAPTION);
    // The low word of the parameter is the hit-test code and the high word the mouse message; a
    // nonzero result says that the box set the cursor itself.
    EXPECT_TRUE(::SendMessageW(Box(), WM_SETCURSOR, WPARAM(Box()), MAKELPARAM(HTCAPTION, WM_MOUSEMOVE)));
    // The system's cursors are shared, so loading the arrow again gives the same handle and the
    // two can be compared.
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_ARROW));

    Go(1, 2);
    EXPECT_EQ(Box(), nullptr) << "gone with the cell";
    // This rule has a title and a message like the other; its showInput of 0 alone keeps the box
    // away.
    Go(1, 3);
    EXPECT_EQ(Box(), nullptr) << "the rule shows no message";
    Go(1, 1);
    EXPECT_NE(Box(), nullptr);
}

TEST_F(InputMessage, AListRuleLeavesRoomForItsButton)
{
    Rule(1, 1, CSVT_LIST, 1);
    Go(1, 1);
    ASSERT_NE(Box(), nullptr);
    const RECT next = grid().RangeToClientRect(RECT{2, 1, 2, 1}, 0);
    // The box moves right by the width of the list button, taken from the scroll bar metric, plus
    // 2 and less the usual gap of 10. With a metric of 17, b is 9 and the box starts at next.left
    // + 19, which is 17 + 2; its right edge moves by the same 9.
    const int b = ::GetSystemMetrics(SM_CXHSCROLL) + 2 - 10;
    EXPECT_EQ(BoxRect().left, next.left + b + 10);
    EXPECT_EQ(BoxRect().right, next.right + b + 100);
}

TEST_F(InputMessage, KeysReachTheFramesAcceleratorsButEscapeAndDelete)
{
    Rule(0, 0, CSVT_ANY, 1);
    sheet().SetCellText(0, 0, u"abc");
    // Leaving the cell and entering it again makes sure that the active cell changes after the
    // rule was set, even if the sheet starts on this cell.
    grid().MoveToCell(POINT{1, 0});
    Go(0, 0);
    ASSERT_NE(Box(), nullptr);
    // All three keys carry the upper-case command, so the cell's text shows whether an accelerator
    // ran: "abc" means no, "ABC" means yes. Escape and Delete are in the table on purpose, to show
    // that the box takes them before the frame's table is asked.
    ACCEL keys[] = {{FVIRTKEY, BYTE(VK_F2), WORD(ID_S_CASE_SENTENCE + 2)},
                    {FVIRTKEY, BYTE(VK_ESCAPE), WORD(ID_S_CASE_SENTENCE + 2)},
                    {FVIRTKEY, BYTE(VK_DELETE), WORD(ID_S_CASE_SENTENCE + 2)}};
    frame.m_hAccelTable = ::CreateAcceleratorTableW(keys, 3);
    CSRichEdit* box = grid().GetValidationMessageBox();
    for (UINT vk : {UINT(VK_ESCAPE), UINT(VK_DELETE)}) {
        MSG m{Box(), WM_KEYDOWN, vk, 0, 0, {}};
        // TRUE means that the message is used up and must not be dispatched again; the text must
        // still be unchanged.
        EXPECT_TRUE(box->PreTranslateMessage(&m));
        EXPECT_EQ(Text(0, 0), u"abc") << vk << " is the box's own";
    }
    MSG f2{Box(), WM_KEYDOWN, VK_F2, 0, 0, {}};
    EXPECT_TRUE(box->PreTranslateMessage(&f2));
    EXPECT_EQ(Text(0, 0), u"ABC") << "the frame's command ran";
    // The same key that just ran the command, now addressed to the sheet window: the box has to
    // look at the message's target before its key.
    MSG other{hwnd(), WM_KEYDOWN, VK_F2, 0, 0, {}};
    EXPECT_FALSE(box->PreTranslateMessage(&other)) << "another window's message is not the box's";
}

TEST(ConvertTextCase, EachMode)
{
    // Mode 0 lowers everything and raises the first letter of each sentence, 1 lowers, 2 raises, 3
    // raises the first letter of each word and 4 swaps. Mode 2 keeps the sharp s, so the length
    // does not change. In mode 3 a hyphen starts a new word but an apostrophe or a digit does not:
    // "It's", "3rd", "Time-Out". An unknown mode such as 7 leaves the text alone.
    const struct {
        const char16_t* in;
        int mode;
        const char16_t* out;
    } cases[] = {
        {u"hello wORLD. aGAIN! yes? no", 0, u"Hello world. Again! Yes? No"},
        {u"MiXeD 12", 1, u"mixed 12"},
        {u"straße ok", 2, u"STRAßE OK"},
        {u"it's the 3rd tIME-out", 3, u"It's The 3rd Time-Out"},
        {u"AbC d", 4, u"aBc D"},
        {u"same", 7, u"same"},
        {u"", 2, u""},
    };
    for (const auto& c : cases) {
        std::u16string text = c.in;
        ConvertTextCase(text, c.mode);
        EXPECT_EQ(text, c.out) << "mode " << c.mode;
    }
}

class SheetDataCommands : public ViewTest {
protected:
    std::u16string Text(int col, int row)
    {
        int kind = 0;
        return sheet().GetCellEditText(col, row, kind);
    }
    // SendMessage returns only when the command is done, including any dialog it opens, so a
    // dialog's scripted answers have to be set before this call.
    void Command(UINT id) { ::SendMessageW(hwnd(), WM_COMMAND, id, 0); }
};

TEST_F(SheetDataCommands, WholeColumnsStopAtTheUsedRowsAsOneStep)
{
    sheet().SetCellText(0, 0, u"ab");
    {
        // A text that reads as a logical value once upper-cased.
        CSCell* cell = sheet().GetOrCreateCell(2, 0);
        // The value is set on the cell directly, so that no parsing of typed input can turn the
        // word into a logical value.
        CCCellValue value;
        value.SetText(u"true");
        cell->SetValue(*sheet().ctx(), value);
    }
    sheet().SetCellText(0, 3, u"=\"x\"");
    // This entry makes row 4 the last used row, while the selection below runs to the last row of
    // the sheet.
    sheet().SetCellText(1, 4, u"12");
    sheet().SetCellText(2, 1, u"right");
    // Counted after the cells are filled, so that only the command's own step is measured.
    const size_t steps = sheet().GetUndoStackSize();
    grid().SelectRangeWithActive(RECT{0, 0, 1, sheet().GetLastRow()}, POINT{0, 0});
    Command(ID_S_CASE_SENTENCE + 2);
    EXPECT_EQ(Text(0, 0), u"AB");
    EXPECT_EQ(Text(0, 2), u"'TRUE") << "typed back, it stays text";
    // FindCell and GetOrCreateCell take the row first: (2, 0) here is the cell that Text reads as
    // (0, 2).
    EXPECT_TRUE(sheet().FindCell(2, 0)->IsValueText()) << "stays text";
    EXPECT_EQ(Text(0, 3), u"=\"x\"") << "formulas are left";
    EXPECT_EQ(Text(2, 1), u"right") << "outside the selection";
    EXPECT_EQ(sheet().GetUndoStackSize(), steps + 1);
    // One undo has to bring back both changed texts, which shows that they were recorded together.
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(Text(0, 0), u"ab");
    EXPECT_EQ(Text(0, 2), u"'true");
}

TEST_F(SheetDataCommands, ASelectionRightOfTheUsedAreaChangesNothing)
{
    sheet().SetCellText(0, 0, u"ab");
    const size_t steps = sheet().GetUndoStackSize();
    grid().SelectRangeWithActive(RECT{5, 0, 7, 3}, POINT{5, 0});
    Command(ID_S_CASE_SENTENCE + 2);
    EXPECT_EQ(Text(0, 0), u"ab");
    // A command that changes no cell must not leave an empty step for the user to undo.
    EXPECT_EQ(sheet().GetUndoStackSize(), steps);
    // Two ranges, one step.
    sheet().SetCellText(3, 3, u"cd");
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    grid().AddRange(RECT{3, 3, 3, 3}, POINT{3, 3});
    // Counted again, because filling the second cell may have recorded a step of its own.
    const size_t before = sheet().GetUndoStackSize();
    Command(ID_S_CASE_SENTENCE + 2);
    EXPECT_EQ(Text(0, 0), u"AB");
    EXPECT_EQ(Text(3, 3), u"CD");
    EXPECT_EQ(sheet().GetUndoStackSize(), before + 1);
}

// The message box hook is a plain function without a context argument, so the view it looks at and
// the mode it finds are passed through these globals.
CSSpreadView* g_pointingView = nullptr;
// Stays -1 if no message box comes up, which the test's expected 2 tells apart from a real mode.
int g_modeWhileOpen = -1;
// Stands in for the message box: it runs while the dialog is still open, notes the view's edit
// mode at that moment and answers OK.
int RecordMode(LPCWSTR, UINT, UINT)
{
    g_modeWhileOpen = g_pointingView ? g_pointingView->GetEditMode() : -1;
    return IDOK;
}

TEST_F(SheetDataCommands, TheSheetPointsForTheAdvancedFilterWhileItsDialogIsOpen)
{
    sheet().SetCellText(0, 0, u"Name");
    // The active cell is not the range's first one, so the checks at the end would notice if the
    // dialog moved it there.
    grid().SelectRangeWithActive(RECT{0, 0, 1, 3}, POINT{1, 2});
    g_pointingView = &grid();
    qvmfc::SetMessageBoxHook(RecordMode);
    // A criteria range that reads as none: the dialog warns and stays open, then is cancelled.
    HeadlessScriptSetForTesting({{u"#11341", IDOK, {{CSIDC_ADV_LIST, u"A1..B4"}, {CSIDC_ADV_CRITERIA, u"?"}}},
                                 {u"#11341", IDCANCEL, {}}});
    Command(ID_S_DATA_ADVFILTER);
    // Script, hook and view pointer are global and outlive the fixture, so they are cleared before
    // the checks.
    HeadlessScriptSetForTesting({});
    qvmfc::SetMessageBoxHook(nullptr);
    g_pointingView = nullptr;
    EXPECT_EQ(g_modeWhileOpen, 2) << "range picking while the dialog is open";
    EXPECT_EQ(grid().GetEditMode(), 0);
    EXPECT_EQ(grid().GetActiveCell().x, 1);
    EXPECT_EQ(grid().GetActiveCell().y, 2);
}

TEST_F(SheetDataCommands, AfterTheAdvancedFilterTheMouseIsFreeAndTheWindowIsPainted)
{
    // A press left a gesture under way when the dialog opened.
    Click(WM_LBUTTONDOWN, CellCenter(1, 1));
    // The press takes effect only when the messages are pumped; without this no tool would hold
    // the capture yet.
    TestPumpMessages();
    ASSERT_NE(grid().GetCapturingTool(), nullptr);
    ::InvalidateRect(hwnd(), nullptr, TRUE);
    HeadlessScriptSetForTesting({{u"#11341", IDCANCEL, {}}});
    Command(ID_S_DATA_ADVFILTER);
    HeadlessScriptSetForTesting({});
    EXPECT_EQ(grid().GetCapturingTool(), nullptr);
    // No messages are pumped after the command, so an empty update region means that the command
    // itself had the window painted.
    EXPECT_FALSE(::GetUpdateRect(hwnd(), nullptr, FALSE)) << "painted at once, nothing left to paint";
}

TEST_F(SheetDataCommands, TheAdvancedFilterRunsOnTheDialogsRanges)
{
    // The criteria formula names the sheet (the tests' string loader names it "#id").
    book->RenameSheetOf(&sheet(), u"Data");
    // Row 0 holds the headings and rows 1 to 3 the data; the criteria beside them, in D1 and D2,
    // ask for the name "b".
    const char16_t* cells[][2] = {{u"Name", u"N"}, {u"a", u"1"}, {u"b", u"2"}, {u"c", u"3"}};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 2; ++col)
            sheet().SetCellText(col, row, cells[row][col]);
    sheet().SetCellText(3, 0, u"Name");
    sheet().SetCellText(3, 1, u"b");
    // The second command id opens the same dialog; cancelling it must leave every data row
    // visible.
    HeadlessScriptSetForTesting({{u"#11341", IDCANCEL, {}}});
    Command(ID_S_RBNS_ADVFILTER);
    EXPECT_FALSE(sheet().IsRowHidden(1)) << "cancelled";
    HeadlessScriptSetForTesting({{u"#11341", IDOK, {{CSIDC_ADV_LIST, u"A1..B4"}, {CSIDC_ADV_CRITERIA, u"D1..D2"}}}});
    grid().SelectRangeWithActive(RECT{0, 0, 1, 3}, POINT{1, 2});
    Command(ID_S_DATA_ADVFILTER);
    HeadlessScriptSetForTesting({});
    EXPECT_EQ(grid().GetEditMode(), 0) << "pointing ends with the dialog";
    EXPECT_EQ(grid().GetActiveCell().x, 1);
    EXPECT_EQ(grid().GetActiveCell().y, 2) << "the active cell is where it was";
    // Filtering in place hides the rows that do not match: "a" in row 1 and "c" in row 3 go, "b"
    // in row 2 stays.
    EXPECT_TRUE(sheet().IsRowHidden(1));
    EXPECT_FALSE(sheet().IsRowHidden(2));
    EXPECT_TRUE(sheet().IsRowHidden(3));
}

// Holds the text of each message box shown while RecordText is the hook. It outlives the test, so
// the test empties it at its end.
std::vector<std::u16string> g_boxTexts;
int RecordText(LPCWSTR text, UINT, UINT)
{
    // A null text is stored as an empty one, so the box still counts.
    g_boxTexts.emplace_back(text ? text : u"");
    return IDOK;
}

TEST_F(SheetDataCommands, TheAdvancedFilterProposesEverySelectedRange)
{
    book->RenameSheetOf(&sheet(), u"Data");
    const char16_t* cells[][2] = {{u"Name", u"N"}, {u"a", u"1"}, {u"b", u"2"}, {u"c", u"3"}};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 2; ++col)
            sheet().SetCellText(col, row, cells[row][col]);
    sheet().SetCellText(3, 0, u"Name");
    sheet().SetCellText(3, 1, u"b");
    qvmfc::SetMessageBoxHook(RecordText);
    // One range, its corners in either order: the proposal is the list range OK filters.
    grid().SelectRangeWithActive(RECT{1, 3, 0, 0}, POINT{1, 2});
    // The script leaves the list range alone, so OK works on what the dialog itself proposed from
    // the selection.
    HeadlessScriptSetForTesting({{u"#11341", IDOK, {{CSIDC_ADV_CRITERIA, u"D1..D2"}}}});
    Command(ID_S_DATA_ADVFILTER);
    EXPECT_TRUE(g_boxTexts.empty());
    EXPECT_TRUE(sheet().IsRowHidden(1));
    EXPECT_TRUE(sheet().IsRowHidden(3));
    // Two blocks are proposed together, which names no single list range: OK says so.
    grid().SelectRangeWithActive(RECT{0, 0, 1, 3}, POINT{0, 0});
    grid().AddRange(RECT{5, 0, 6, 1}, POINT{5, 0});
    // The first answer ends in a message and leaves the dialog open, so a second one is needed to
    // cancel it.
    HeadlessScriptSetForTesting({{u"#11341", IDOK, {{CSIDC_ADV_CRITERIA, u"D1..D2"}}}, {u"#11341", IDCANCEL, {}}});
    Command(ID_S_DATA_ADVFILTER);
    HeadlessScriptSetForTesting({});
    qvmfc::SetMessageBoxHook(nullptr);
    // The single entry comes from the second run, as the list was still empty after the first.
    ASSERT_EQ(g_boxTexts.size(), 1u);
    // The tests' string loader gives each string as "#" and its id, so the message is recognised
    // by its id and not by its wording.
    EXPECT_EQ(g_boxTexts[0], u"#10455");
    g_boxTexts.clear();
}

TEST_F(SheetDataCommands, CopiesOfTheFilteredRowsTakeTheirLooksOnlyWhenAsked)
{
    book->RenameSheetOf(&sheet(), u"Data");
    const char16_t* cells[][2] = {{u"Name", u"N"}, {u"a", u"1"}, {u"b", u"2"}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col)
            sheet().SetCellText(col, row, cells[row][col]);
    sheet().SetCellText(3, 0, u"Name");
    sheet().SetCellText(3, 1, u"b");
    grid().SelectRangeWithActive(RECT{0, 2, 0, 2}, POINT{0, 2});
    Command(ID_S_FONT_BOLD);
    // Reads the format as the view displays the cell, which is what a user would see of the copy.
    auto bold = [&](int col, int row) {
        CSFormat f;
        grid().GetDisplayFormat(col, row, f);
        return f.Record().IsBold();
    };
    ASSERT_TRUE(bold(0, 2));
    struct Case {
        const char16_t* formats; // the check box
        const char16_t* to;
        bool bold;
    };
    // Each run copies to a column of its own, so the bold copy of the second cannot be mistaken
    // for a leftover of the first.
    for (Case c : {Case{u"0", u"F1", false}, Case{u"1", u"H1", true}}) {
        HeadlessScriptSetForTesting({{u"#11341", IDOK,
                                      {{CSIDC_ADV_LIST, u"A1..B3"}, {CSIDC_ADV_CRITERIA, u"D1..D2"}, {CSIDC_ADV_COPY, u"1"},
                                       {CSIDC_ADV_DESTINATION, c.to}, {CSIDC_ADV_COPY_FORMATS, c.formats}}}});
        Command(ID_S_DATA_ADVFILTER);
        HeadlessScriptSetForTesting({});
        // Takes the column from the destination's letter, so "F1" gives 5 and "H1" gives 7; this
        // works for single-letter columns only.
        const int col = c.to[0] - u'A';
        EXPECT_EQ(Text(col, 0), u"b") << "the matching row is copied to the destination";
        EXPECT_EQ(bold(col, 0), c.bold) << col;
    }
}

} // namespace

namespace {

class ValidationAlert : public viewtest::ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        ::SetFocus(hwnd());
        TestPumpMessages();
    }
    void TearDown() override
    {
        // Done here and not in the tests, so that answers left over after a failed assertion do
        // not reach the next test.
        HeadlessScriptSetForTesting({});
        ViewTest::TearDown();
    }
};

TEST_F(ValidationAlert, EachStyleAnswersKeepRetryOrDiscard)
{
    // The result is 2 to keep the entry, 1 to go back to it and 0 to discard it. A stop alert has
    // no answer that keeps the entry, and an information alert has none that goes back.
    const struct {
        int style;
        int button;
        int result;
    } cases[] = {
        {CSVS_WARNING, IDYES, 2},      {CSVS_WARNING, IDNO, 1},     {CSVS_WARNING, IDCANCEL, 0},
        {CSVS_STOP, IDRETRY, 1},       {CSVS_STOP, IDCANCEL, 0},    {CSVS_INFORMATION, IDOK, 2},
        {CSVS_INFORMATION, IDCANCEL, 0},
    };
    for (const auto& c : cases) {
        CSValidationRule rule;
        rule.showError = 1;
        rule.errorStyle = c.style;
        rule.errorTitle = u"Limits";
        rule.errorMessage = u"Out of range";
        // The scripted answer names the alert by its message, not by its title.
        HeadlessScriptSetForTesting({{u"Out of range", c.button, {}}});
        EXPECT_EQ(ShowValidationAlert(&rule, &grid()), c.result) << c.style << " " << c.button;
    }
}

TEST_F(ValidationAlert, ARefusedEntryAsksTheRulesAlert)
{
    CSValidationRule rule;
    rule.type = CSVT_WHOLE;
    // Only whole numbers below 10 pass, so the 50 and 60 typed later both raise the alert, while
    // the 3 is valid.
    rule.op = CSVO_LESS;
    rule.formula1 = u"10";
    rule.showError = 1;
    rule.errorStyle = CSVS_WARNING;
    rule.errorMessage = u"Below ten";
    ASSERT_NE(sheet().SetValidationRule(0, 0, rule), nullptr);
    sheet().SetCellText(0, 0, u"3");
    auto text = [&] {
        int kind = 0;
        return sheet().GetCellEditText(0, 0, kind);
    };
    // Cancel: the old contents stay and the entry ends.
    HeadlessScriptSetForTesting({{u"Below ten", IDCANCEL, {}}});
    grid().MoveToCell(POINT{0, 0});
    TestInputText(u"50");
    TestPumpMessages();
    TestInputKeyPress(VK_RETURN);
    TestPumpMessages();
    EXPECT_EQ(text(), u"3");
    EXPECT_EQ(frame.GetEditMode(), CSEDIT_NONE);
    // Yes keeps the entry.
    HeadlessScriptSetForTesting({{u"Below ten", IDYES, {}}});
    // Makes the second entry in the same cell, wherever Return left the active cell.
    grid().MoveToCell(POINT{0, 0});
    TestInputText(u"60");
    TestPumpMessages();
    TestInputKeyPress(VK_RETURN);
    TestPumpMessages();
    // 60 breaks the rule as 50 did; the answer alone decides that it is stored.
    EXPECT_EQ(text(), u"60");
}

} // namespace
