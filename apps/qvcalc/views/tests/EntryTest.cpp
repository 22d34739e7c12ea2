// Cell entry through the window tree: keys typed into the grid start the in-cell editor, the
// editor commits into the sheet (one undo step) or points at references, autocorrect, function
// insertion, AutoSum, the input method, the keypad's decimal key, and the paste command.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/views/CellEdit.h"
#include "apps/qvcalc/views/FormatCommands.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/StdControls.h"
#include "libs/qvcore/autocorrect/AutoCorrect.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/user/Clipboard.h"
#include "platform/user/Imm.h"
#include "platform/win/GlobalMemory.h"
#include "support/envkit/LocaleContext.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using viewtest::ViewTest;

// Test texts in messages (non-ASCII units as '?').
std::string U8(std::u16string_view text)
{
    // Works unit by unit, so a surrogate pair gives two '?'. Two different non-ASCII texts can
    // therefore look equal after it, which matters where a test compares the converted texts.
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

// Drives entry the way a user does: keys and clicks are injected as input and then pumped through
// the windows, and the results are read back from the sheet, the frame and the grid. Two modes are
// watched throughout: the frame's tells how the editor was opened, the grid's is 1 while arrow
// keys or clicks point at references.
class Entry : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // The view is made the frame's active one before its window takes the focus. Injected keys
        // go to the focused window, so without the focus typing would not reach the grid and open
        // an entry.
        frame.SetActiveView(view, FALSE);
        ::SetFocus(hwnd());
        TestPumpMessages();
    }
    void TearDown() override
    {
        // The autocorrect test installs the address of a list on its own stack, and that list is
        // gone when TearDown runs. The pointer is cleared before the base class takes the windows
        // down.
        CSEdit::SetAutoCorrectListForTesting(nullptr);
        ViewTest::TearDown();
    }
    void Type(std::u16string_view text)
    {
        // The first character may open the editor while the messages are pumped; the rest of the
        // text must then arrive there, not in the grid.
        TestInputText(text);
        TestPumpMessages();
    }
    void Key(UINT vk, std::initializer_list<UINT> held = {})
    {
        // Modifiers go down before the key and come up after it, so that a chord such as
        // Shift+Down is seen as one.
        for (UINT h : held)
            TestInputKey(h, TRUE);
        TestInputKeyPress(vk);
        for (UINT h : held)
            TestInputKey(h, FALSE);
        TestPumpMessages();
    }
    std::u16string Cell(int col, int row)
    {
        // The edit text is what an editor would show, so a formula cell gives "=1+2" and not 3; an
        // empty cell gives an empty string. Tests that need the result ask for GetCellValueText
        // instead.
        int kind = 0;
        return sheet().GetCellEditText(col, row, kind);
    }
    // The frame has one in-cell editor object that outlives the entries; its m_hWnd is null while
    // no entry is open, which is how the tests see that the editor has closed.
    CSCellEdit& InCell() { return *frame.GetCellEdit(); }
    // Valid only while an entry is open, because the active editor is dereferenced without a
    // check.
    std::u16string EditorText() { return frame.GetActiveEditor()->GetText(); }
    POINT Active() { return grid().GetActiveCell(); }
    void Select(int col, int row) { grid().SelectRangeWithActive(RECT{col, row, col, row}, POINT{col, row}); }
    // Dark pixels of the window's picture inside the rectangle.
    int DarkPixels(const RECT& r, const std::string& name)
    {
        // The window is saved as a PNG and read back, so the count covers what was really painted,
        // child windows such as the editor included. A failed save returns -1 and a failed load 0,
        // and both fail a check for more than 10 pixels.
        const std::string path = TempPath(name);
        if (!UserSaveWindowPng(hwnd(), path.c_str()))
            return -1;
        HBITMAP bmp = GdiLoadBitmapPng(path.c_str());
        int dark = 0;
        if (bmp) {
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, bmp);
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) {
                    const COLORREF c = GetPixel(dc, x, y);
                    // The three channels add up to at most 765. Black text gives 0 and counts; a
                    // grey of 70, 70, 70 gives 210 and does not.
                    if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 200)
                        ++dark;
                }
            // The bitmap has to leave the DC before it is deleted, since GDI does not delete a
            // bitmap that is still selected.
            SelectObject(dc, old);
            DeleteDC(dc);
            DeleteObject(bmp);
        }
        std::remove(path.c_str());
        return dark;
    }
};

TEST_F(Entry, TypedTextIsCommittedByEnterAsOneUndoStep)
{
    Select(1, 1);
    Type(u"Hello");
    EXPECT_EQ(frame.GetEditMode(), CSEDIT_ENTER);
    ASSERT_NE(InCell().m_hWnd, nullptr);
    EXPECT_EQ(::GetFocus(), InCell().m_hWnd);
    EXPECT_EQ(EditorText(), u"Hello");
    // Taken once and used for both pictures, so that the editor's text and the painted text are
    // looked for in the same place.
    const RECT cell = grid().RangeToClientRect(RECT{1, 1, 1, 1}, 0);
    // The editor shows the text over the cell before anything is stored.
    EXPECT_GT(DarkPixels(cell, "typing.png"), 10);
    EXPECT_EQ(Cell(1, 1), u"");

    // Counted after typing and before Enter, so the difference of one belongs to the commit alone.
    const size_t steps = sheet().GetUndoStackSize();
    Key(VK_RETURN);
    EXPECT_EQ(Cell(1, 1), u"Hello");
    EXPECT_EQ(frame.GetEditMode(), CSEDIT_NONE);
    EXPECT_EQ(InCell().m_hWnd, nullptr);
    EXPECT_EQ(::GetFocus(), hwnd());
    EXPECT_EQ(Active().x, 1);
    EXPECT_EQ(Active().y, 2);
    EXPECT_EQ(sheet().GetUndoStackSize(), steps + 1);
    // The grid paints the stored text.
    EXPECT_GT(DarkPixels(cell, "committed.png"), 10);

    ::SendMessageW(hwnd(), WM_COMMAND, ID_EDIT_UNDO, 0);
    EXPECT_EQ(Cell(1, 1), u"");
}

TEST_F(Entry, EscapeAndTabAndBackspace)
{
    sheet().SetCellText(0, 0, u"keep");
    // Nothing is selected first: the entry goes to the cell that is active at the start, (0, 0).
    Type(u"xyz");
    Key(VK_ESCAPE);
    EXPECT_EQ(Cell(0, 0), u"keep");
    EXPECT_EQ(frame.GetEditMode(), CSEDIT_NONE);
    EXPECT_EQ(InCell().m_hWnd, nullptr);

    Type(u"7");
    Key(VK_TAB);
    EXPECT_EQ(Cell(0, 0), u"7");
    EXPECT_EQ(Active().x, 1);

    // Backspace starts an empty, modified entry: committing it empties the cell.
    Select(0, 0);
    // The character is sent rather than the key. It opens an entry with no text that still counts
    // as changed; if it counted as unchanged, Enter would leave the 7 in the cell.
    Type(u"\b");
    EXPECT_EQ(frame.GetEditMode(), CSEDIT_ENTER);
    Key(VK_RETURN);
    EXPECT_EQ(Cell(0, 0), u"");
}

// Navigation keys in Enter mode: a formula waiting for an operand points, anything else commits.
TEST_F(Entry, NavigationKeysCommitOrPoint)
{
    struct Case {
        const char16_t* typed;
        UINT key;
        bool pointing;
        const char16_t* editor; // while pointing
        const char16_t* stored;
    };
    // The edited cell is C3, column 2 and row 2 counted from zero, so Down points at C4, Right at
    // D3 and Up at C2. "=A" ends in a letter and "12" is no formula, so both are committed. In the
    // last case the space after the equals sign is not kept in the stored formula.
    const Case cases[] = {
        {u"=A", VK_RIGHT, false, nullptr, u"=A"},
        {u"12", VK_DOWN, false, nullptr, u"12"},
        {u"=A1+", VK_DOWN, true, u"=A1+C4", u"=A1+C4"},
        {u"=A1*", VK_RIGHT, true, u"=A1*D3", u"=A1*D3"},
        {u"= ", VK_UP, true, u"= C2", u"=C2"},
    };
    for (const Case& c : cases) {
        Select(2, 2);
        ::SetFocus(hwnd());
        Type(c.typed);
        ASSERT_EQ(frame.GetEditMode(), CSEDIT_ENTER) << U8(c.typed);
        Key(c.key);
        // Pointing shows in the grid's mode; the frame's mode stays CSEDIT_ENTER meanwhile, since
        // the entry is still open.
        EXPECT_EQ(grid().GetEditMode() == 1, c.pointing) << U8(c.typed);
        if (c.pointing) {
            EXPECT_EQ(EditorText(), c.editor);
            EXPECT_EQ(frame.GetEditMode(), CSEDIT_ENTER);
            EXPECT_EQ(frame.GetIdleStringId(), 10192u);
            Key(VK_RETURN);
            EXPECT_EQ(Cell(2, 2), c.stored) << U8(c.typed);
            EXPECT_EQ(grid().GetEditMode(), 0);
        } else {
            EXPECT_EQ(frame.GetEditMode(), CSEDIT_NONE) << U8(c.typed);
            EXPECT_EQ(Cell(2, 2), c.stored);
            // Column and row are folded into one number, 2002 for the edited cell, so the check
            // says that the active cell moved without naming where, which differs from key to key.
            EXPECT_NE(Active().x * 1000 + Active().y, 2 * 1000 + 2) << U8(c.typed);
        }
        sheet().SetCellText(2, 2, u"");
    }
}

// While pointing, Enter commits and stays on the edited cell; Tab commits and moves on.
TEST_F(Entry, EnterAfterPointingStaysOnTheEditedCellAndTabMovesOn)
{
    struct Case {
        UINT key;
        POINT after;
    };
    // Without pointing, Enter moves down a row. After pointing it goes back to C3 and stops there,
    // while Tab goes back and then one column on, to D3.
    for (const Case& c : {Case{VK_RETURN, POINT{2, 2}}, Case{VK_TAB, POINT{3, 2}}}) {
        Select(2, 2);
        ::SetFocus(hwnd());
        Type(u"=A1+");
        Key(VK_DOWN);
        ASSERT_EQ(grid().GetEditMode(), 1);
        Key(c.key);
        EXPECT_EQ(Cell(2, 2), u"=A1+C4") << c.key;
        EXPECT_EQ(frame.GetEditMode(), CSEDIT_NONE);
        EXPECT_EQ(grid().GetEditMode(), 0);
        EXPECT_EQ(Active().x, c.after.x) << c.key;
        EXPECT_EQ(Active().y, c.after.y) << c.key;
        // Pointing had moved the selection to C4, so the selection has to come back along with the
        // active cell; otherwise the next command would work on the pointed cell.
        const RECT sel = grid().GetSelectionRange();
        EXPECT_EQ(sel.left, c.after.x);
        EXPECT_EQ(sel.bottom, c.after.y);
        sheet().SetCellText(2, 2, u"");
    }
}

// The window back in front while an entry is typed hands the keys to the editor; the frame's
// grid stays this window while the focus is in another control.
TEST_F(Entry, TheFocusBackOnTheGridGoesToTheEntryAndTheFrameKeepsItsGrid)
{
    Select(1, 1);
    Type(u"12");
    ASSERT_EQ(::GetFocus(), InCell().m_hWnd);
    ::SetFocus(hwnd());
    TestPumpMessages();
    // The grid passes the focus on while an entry is open. If it kept it, the Down key would move
    // in the grid and leave the 12 uncommitted.
    EXPECT_EQ(::GetFocus(), InCell().m_hWnd);
    Key(VK_DOWN);
    EXPECT_EQ(Cell(1, 1), u"12");
    EXPECT_EQ(Active().y, 2);

    // An ordinary child of the frame that is no view: the focus in it must not make the frame
    // forget its grid.
    CEdit other;
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 60, 20}, &frame, 4321));
    ::SetFocus(hwnd());
    other.SetFocus();
    TestPumpMessages();
    // Taking away the active view leaves the grid the frame has remembered, so commands sent from
    // other controls still find one.
    frame.SetActiveView(nullptr, FALSE);
    EXPECT_EQ(frame.GetActiveGrid(), &grid());
}

// An input method composing over the grid opens the entry as the composition starts; its
// result is typed once, into the cell's editor.
TEST_F(Entry, AnInputMethodOverTheGridOpensTheEntryAsItStarts)
{
    Select(1, 1);
    ASSERT_EQ(::GetFocus(), hwnd());
    // The composition starts while the grid has the focus. The editor must be open and focused
    // before the result arrives, or the text would have no place to go.
    ASSERT_TRUE(TestImeStartComposition());
    TestPumpMessages();
    EXPECT_EQ(frame.GetEditMode(), CSEDIT_ENTER);
    EXPECT_EQ(::GetFocus(), InCell().m_hWnd);
    ASSERT_TRUE(TestImeUpdateComposition(u"\u306B\u307B", {}, {}, 2));
    TestPumpMessages();
    // The committed character differs from the ones being composed, so finding it alone in the
    // editor shows that the composing text never went in and that the result was neither lost nor
    // doubled.
    ASSERT_TRUE(TestImeCommit(u"\u65E5"));
    TestPumpMessages();
    EXPECT_EQ(EditorText(), u"\u65E5");
    Key(VK_RETURN);
    EXPECT_EQ(Cell(1, 1), u"\u65E5");
}

TEST_F(Entry, PointingMovesOnAndTypingResumes)
{
    // Starting from B5, the first Up points at B4 and the second at B3; each step rewrites the
    // reference in place, so the text ends in B3 and not in B4B3.
    Select(1, 4);
    Type(u"=A1+");
    Key(VK_UP);
    Key(VK_UP);
    EXPECT_EQ(EditorText(), u"=A1+B3");
    // Shift extends the pointed range; the reference is replaced, not appended.
    Key(VK_DOWN, {VK_SHIFT});
    // B3 stays the fixed end while Shift+Down moves the other end to B4; ranges are written with
    // two dots.
    EXPECT_EQ(EditorText(), u"=A1+B3..B4");
    // A typed character ends pointing and goes in after the reference.
    Type(u"*");
    EXPECT_EQ(grid().GetEditMode(), 0);
    // Pointing had moved the active cell up, and ending it brings the active cell back to row 4,
    // where the formula will be stored.
    EXPECT_EQ(Active().y, 4);
    EXPECT_EQ(EditorText(), u"=A1+B3..B4*");
    EXPECT_EQ(::GetFocus(), InCell().m_hWnd);
    Type(u"2");
    Key(VK_RETURN);
    EXPECT_EQ(Cell(1, 4), u"=A1+B3..B4*2");
}

TEST_F(Entry, F2WhilePointingGoesBackToTheEntry)
{
    Select(1, 4);
    Type(u"=A1+");
    Key(VK_UP);
    ASSERT_EQ(grid().GetEditMode(), 1);
    Key(VK_F2);
    EXPECT_EQ(grid().GetEditMode(), 0);
    EXPECT_EQ(Active().y, 4);
    EXPECT_EQ(::GetFocus(), InCell().m_hWnd);
    Type(u"1");
    Key(VK_RETURN);
    // F2 leaves the reference as plain text with the caret behind it, so the typed 1 lengthens B4
    // to B41 instead of starting a new operand.
    EXPECT_EQ(Cell(1, 4), u"=A1+B41");
}

TEST_F(Entry, CaretAtTheStartCommitsAndAClickTurnsToEditMode)
{
    Select(0, 0);
    Type(u"=1+2");
    // With the caret at the very start there is nothing before it that could wait for an operand.
    // In Enter mode the Right key then commits the formula instead of moving the caret.
    InCell().SetSel(0, 0);
    Key(VK_RIGHT);
    EXPECT_EQ(frame.GetEditMode(), CSEDIT_NONE);
    EXPECT_EQ(Cell(0, 0), u"=1+2");

    Select(0, 0);
    Type(u"abc");
    // A click inside the editor turns Enter mode into Edit mode, where the arrow keys move the
    // caret and no longer end the entry.
    TestInputMouseAt(InCell().m_hWnd, WM_LBUTTONDOWN, 2, 2);
    TestInputMouseAt(InCell().m_hWnd, WM_LBUTTONUP, 2, 2);
    TestPumpMessages();
    EXPECT_EQ(frame.GetEditMode(), CSEDIT_EDIT);
    EXPECT_EQ(frame.GetIdleStringId(), 10191u);
    // The caret is set to 3 so that the result does not depend on where the click put it; two
    // steps left give 1.
    InCell().SetSel(3, 3);
    Key(VK_LEFT);
    Key(VK_LEFT);
    EXPECT_EQ(frame.GetEditMode(), CSEDIT_EDIT);
    int a = 0, b = 0;
    InCell().GetSelection(a, b);
    EXPECT_EQ(a, 1);
    Key(VK_RETURN);
    EXPECT_EQ(Cell(0, 0), u"abc");
}

TEST_F(Entry, DoubleClickAndF2EditTheStoredText)
{
    sheet().SetCellText(1, 1, u"=1+2");
    Select(1, 1);
    const POINT p = CellCenter(1, 1);
    // Two presses at the same point in quick succession make the double click; the first one just
    // selects the cell.
    Click(WM_LBUTTONDOWN, p);
    Click(WM_LBUTTONUP, p);
    Click(WM_LBUTTONDOWN, p);
    Click(WM_LBUTTONUP, p);
    TestPumpMessages();
    EXPECT_EQ(frame.GetEditMode(), CSEDIT_EDIT);
    EXPECT_EQ(EditorText(), u"=1+2");
    Key(VK_ESCAPE);
    EXPECT_EQ(frame.GetEditMode(), CSEDIT_NONE);
    Key(VK_F2);
    EXPECT_EQ(frame.GetEditMode(), CSEDIT_EDIT);
    // The text goes in after what is there, giving "=1+2+3": F2 opens the editor with its caret at
    // the end.
    Type(u"+3");
    Key(VK_RETURN);
    EXPECT_EQ(Cell(1, 1), u"=1+2+3");
}

// F2 edits a cell that exists, also one left with its formats only, and enters an empty one.
TEST_F(Entry, F2EditsACellThatExistsAndEntersAnEmptyOne)
{
    sheet().SetCellText(1, 1, u"x");
    CSFormat bold;
    bold.Record().SetBold(true);
    sheet().ApplyFormatToRange(CSRange{1, 1, 1, 1}, bold, nullptr);
    // The order matters: the format is applied first and then the values and formulas alone are
    // cleared, so the cell stays in the sheet with its bold format and no text. Clearing the
    // formats too could remove what the test is about.
    sheet().ClearRange(CSRange{1, 1, 1, 1}, CSCLEAR_VALUES | CSCLEAR_FORMULAS);
    ASSERT_NE(sheet().FindCell(1, 1), nullptr);
    ASSERT_EQ(Cell(1, 1), u"");
    // The cell at (1, 1) exists though it is empty and opens in Edit mode; the one at (3, 3) was
    // never filled and opens in Enter mode.
    for (const POINT cell : {POINT{1, 1}, POINT{3, 3}}) {
        Select(cell.x, cell.y);
        ::SetFocus(hwnd());
        Key(VK_F2);
        EXPECT_EQ(frame.GetEditMode(), cell.x == 1 ? CSEDIT_EDIT : CSEDIT_ENTER) << cell.x;
        EXPECT_EQ(EditorText(), u"");
        Key(VK_ESCAPE);
    }
}

// A number shown as a fraction is edited as its value, not as the fraction it shows (which
// would round it on commit); a formula giving such a number keeps its formula text.
TEST_F(Entry, F2EditsAFractionAsItsFifteenDigits)
{
    CCNumberFormat fraction;
    fraction.SetDefault(4, &sheet().ctx()->GetLCTX());
    CSFormat f;
    f.Engine().SetNumberFormat(fraction);
    // Both rows get the fraction format before their contents, so the same number is reached once
    // as a typed value and once through a formula.
    sheet().ApplyFormatToRange(CSRange{1, 1, 1, 2}, f, nullptr);
    sheet().SetCellText(1, 1, u"0 1/3");
    sheet().SetCellText(1, 2, u"=1/3");
    int kind = 0;
    const std::u16string stored = sheet().GetCellEditText(1, 1, kind);
    ASSERT_EQ(kind, 7) << U8(stored);
    // The sheet's own edit text is not the fifteen digits, so the editor must get them in another
    // way. Without this check the test could pass with the special case removed.
    ASSERT_NE(stored, u"0.333333333333333");
    struct Case {
        int row;
        std::u16string text;
    };
    for (const Case& c : {Case{1, u"0.333333333333333"}, Case{2, u"=1/3"}}) {
        Select(1, c.row);
        ::SetFocus(hwnd());
        Key(VK_F2);
        EXPECT_EQ(frame.GetEditMode(), CSEDIT_EDIT);
        EXPECT_EQ(U8(EditorText()), U8(c.text)) << c.row;
        Key(VK_ESCAPE);
        // After Escape the formula bar shows the same text that the editor offered, so both follow
        // one rule for fractions.
        EXPECT_EQ(U8(grid().GetFormulaBarText()), U8(c.text)) << c.row;
    }
}

// A click on another cell and an arrow key decide alike whether a typed formula points at a
// cell: only a letter or a digit before the caret (white space skipped) ends the entry.
TEST_F(Entry, AClickAndAnArrowKeyAgreeWhetherTheEntryPoints)
{
    struct Case {
        const char16_t* typed;
        bool points;
    };
    // The character before the caret decides: ')' and a closing quote are neither letter nor
    // digit, so "=SUM(A1)" points, while in "=1+2 " the space is skipped, the 2 is found and the
    // entry is committed. "abc" ends in a letter and is stored as text.
    const Case cases[] = {
        {u"=A1+", true}, {u"=SUM(A1)", true}, {u"=\"a\"", true}, {u"=A1", false}, {u"=1+2 ", false}, {u"abc", false},
    };
    int row = 4; // each click on another cell, so that no two make a double click
    for (const Case& c : cases)
        for (const bool click : {false, true}) {
            SCOPED_TRACE(U8(c.typed) + (click ? " click" : " key"));
            const POINT target = CellCenter(4, row);
            Select(2, 2);
            ::SetFocus(hwnd());
            Type(c.typed);
            ASSERT_EQ(frame.GetEditMode(), CSEDIT_ENTER);
            if (click) {
                Click(WM_LBUTTONDOWN, target);
                Click(WM_LBUTTONUP, target);
                TestPumpMessages();
                ++row;
            } else {
                Key(VK_DOWN);
            }
            EXPECT_EQ(grid().GetEditMode() == 1, c.points);
            // A single Escape ends the pointing and the entry together, and the cell stays empty.
            // In the other cases the text was already stored by the click or the key.
            if (grid().GetEditMode() == 1) {
                EXPECT_EQ(frame.GetEditMode(), CSEDIT_ENTER);
                Key(VK_ESCAPE);
                EXPECT_EQ(Cell(2, 2), u"");
            } else {
                EXPECT_EQ(frame.GetEditMode(), CSEDIT_NONE);
                EXPECT_NE(Cell(2, 2), u"");
            }
            ASSERT_EQ(frame.GetEditMode(), CSEDIT_NONE);
            sheet().SetCellText(2, 2, u"");
        }
}

// A second window on the workbook in the same frame.
class TwoWindows : public Entry {
protected:
    void SetUp() override
    {
        Entry::SetUp();
        second = dynamic_cast<CSView*>(frame.CreateView(&context, AFX_IDW_PANE_FIRST + 1));
        ASSERT_NE(second, nullptr);
        second->MoveWindow(0, 0, width, height, FALSE);
        second->ShowWindow(SW_SHOW);
        // Creating the view through the frame does not run its first update, so it is called here,
        // once the window has its size and is visible.
        second->OnInitialUpdate();
        RECT r{};
        ::GetClientRect(second->m_hWnd, &r);
        // The grid is given the client size of its view directly, so that its layout is ready
        // before a test selects or clicks in it.
        Second().OnSize(0, r.right, r.bottom);
    }
    CSSpreadView& Second() { return *second->GetSpreadView(); }
    CSView* second = nullptr;
};

TEST_F(TwoWindows, TheWindowInFrontOwnsBothEditorsButAnOpenEntryKeepsItsCell)
{
    Select(1, 1);
    Second().SelectRangeWithActive(RECT{3, 3, 3, 3}, POINT{3, 3});
    ::SetFocus(second->m_hWnd);
    TestPumpMessages();
    // Moving the focus between the windows hands over both editors at once; if one lagged behind,
    // the formula bar would show or change a cell of the wrong window.
    EXPECT_EQ(frame.GetCellEdit()->GetView(), &Second());
    EXPECT_EQ(frame.GetFormulaEdit()->GetView(), &Second());
    ::SetFocus(hwnd());
    TestPumpMessages();
    EXPECT_EQ(frame.GetCellEdit()->GetView(), &grid());
    EXPECT_EQ(frame.GetFormulaEdit()->GetView(), &grid());

    // The other window comes in front while an entry is typed here: the entry is stored where
    // it was typed.
    Type(u"abc");
    ASSERT_EQ(frame.GetEditMode(), CSEDIT_ENTER);
    // The activation is delivered by a direct call while the entry in the first window is open.
    // The editors must not change hands now: Enter would store "abc" in D4 of the second window's
    // selection instead of in B2.
    second->OnActivateView(TRUE, second, view);
    EXPECT_EQ(frame.GetCellEdit()->GetView(), &grid());
    Key(VK_RETURN);
    EXPECT_EQ(Cell(1, 1), u"abc");
    EXPECT_EQ(Cell(3, 3), u"");
}

TEST_F(TwoWindows, TheWorkbookRemembersTheWindowLastInFrontUntilItGoes)
{
    ::SetFocus(second->m_hWnd);
    TestPumpMessages();
    EXPECT_EQ(book->GetLastActiveView(), second->m_hWnd);
    ::SetFocus(hwnd());
    TestPumpMessages();
    EXPECT_EQ(book->GetLastActiveView(), hwnd());
    // A sheet shown in the window with the focus; then the window goes.
    ::SetFocus(second->m_hWnd);
    TestPumpMessages();
    // The remembered window is cleared first, so what is found afterwards can come from
    // ActivateSheet alone and not from the focus change before it.
    book->SetLastActiveView(nullptr);
    Second().ActivateSheet();
    EXPECT_EQ(book->GetLastActiveView(), second->m_hWnd);
    ::SetFocus(hwnd());
    TestPumpMessages();
    // The window about to go is made the remembered one while the focus is in the other. Its
    // destruction then has to clear the handle, which would otherwise name a window that no longer
    // exists.
    book->SetLastActiveView(second->m_hWnd);
    second->DestroyWindow();
    // The view has gone with its window, so the pointer must not be used again.
    second = nullptr;
    EXPECT_EQ(book->GetLastActiveView(), nullptr);
}

TEST_F(TwoWindows, AWindowMadeCurrentBehindAnotherBecomesTheFramesGrid)
{
    ::SetFocus(hwnd());
    TestPumpMessages();
    ASSERT_EQ(frame.GetActiveGrid(), &grid());
    viewtest::TestFrame other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, u"Other", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr));
    other.ShowWindow(SW_SHOW);
    ::SetActiveWindow(other.m_hWnd);
    ::SetFocus(other.m_hWnd);
    TestPumpMessages();
    // The view is made current with notification while another top-level window is active. The
    // frame must note the new grid even though the view does not get the focus, so the grid cannot
    // be tracked through focus messages alone.
    frame.SetActiveView(second, TRUE);
    TestPumpMessages();
    EXPECT_NE(::GetFocus(), second->m_hWnd);
    EXPECT_EQ(frame.GetActiveGrid(), &Second());
    other.DestroyWindow();
}

TEST_F(Entry, ADoubleClickPastTheLastShownCellsIsIgnored)
{
    sheet().SetCellText(2, 0, u"kept");
    // A width of 0 hides columns D to the last, index 255, and a height of 0 does the same for row
    // 4 to the last, index 65535. What remains is a small block with empty space to its right and
    // below it.
    sheet().SetColumnWidths(CSRange{3, 0, 255, 0}, 0);
    sheet().SetRowHeights(CSRange{0, 3, 0, 65535}, 0);
    Resize();
    Select(2, 0);
    const RECT area = grid().GetCellAreaRect();
    // The points tested lie 10 pixels past the cells; a margin of 20 makes sure that they are
    // still inside the view.
    ASSERT_LT(area.right + 20, width) << "the shown columns end inside the view";
    ASSERT_LT(area.bottom + 20, height) << "the shown rows end inside the view";
    const POINT c = CellCenter(2, 0);
    for (POINT p : {POINT{area.right + 10, c.y}, POINT{c.x, area.bottom + 10}}) {
        // The handler is called directly, so neither the double-click time nor an earlier press
        // plays a part.
        grid().OnLButtonDblClk(MK_LBUTTON, p.x, p.y);
        EXPECT_EQ(frame.GetEditMode(), CSEDIT_NONE) << p.x << "," << p.y;
        // An ignored double click must not leave a tool holding the mouse, or later moves would go
        // on selecting.
        EXPECT_EQ(grid().GetCapturingTool(), nullptr);
    }
    // Inside the cells the same call edits the active cell.
    grid().OnLButtonDblClk(MK_LBUTTON, c.x, c.y);
    EXPECT_EQ(frame.GetEditMode(), CSEDIT_EDIT);
    EXPECT_EQ(EditorText(), u"kept");
    EXPECT_EQ(grid().GetCapturingTool(), nullptr);
    Key(VK_ESCAPE);
}

TEST_F(Entry, KeypadDecimalTypesTheLocaleSeparator)
{
    envkit::multilang::CLegacyLocaleContext german(0x0407);
    ASSERT_EQ(german.DecimalSeparator(), u',');
    // The sheet's locale is switched for the rest of the test. The switch is declared after the
    // German context, so it is undone before that context is destroyed.
    cells::CLCTXSwitch use(*sheet().ctx(), german);
    Type(u"1");
    // The keypad's key arrives as a '.' character from the layout.
    // The layout sends the keypad's key as '.'.
    TestInputKey(VK_DECIMAL, TRUE);
    TestInputText(u".");
    TestInputKey(VK_DECIMAL, FALSE);
    // Here '.' is typed without the keypad key being down and stays a point, while the one sent
    // with VK_DECIMAL held became a comma; together they give "1,5.".
    Type(u"5.");
    EXPECT_EQ(EditorText(), u"1,5.");
}

TEST_F(Entry, AutocorrectReplacesTheWordBeforeTheCaret)
{
    CQVAutoCorrArr list;
    auto add = [&](const char16_t* from, const char16_t* to, bool automatic) {
        auto* item = new CQVAutoCorrectItem;
        item->GetStrReplaceRef() = from;
        item->GetStrWithRef() = to;
        item->SetIsAutoReplace(automatic ? 1 : 0);
        list.AddAutoCorrItem(item, FALSE, FALSE);
    };
    add(u"teh", u"the", true);
    // The replacement ends in a line break, and the cell is expected to hold the sign alone: the
    // break does not reach the entry.
    add(u"(c)", u"\u00A9\r\n", true);
    add(u"manual", u"MANUAL", false);
    CSEdit::SetAutoCorrectListForTesting(&list);
    struct Case {
        const char16_t* typed;
        UINT key; // the key that ends the word
        const char16_t* stored;
    };
    // The word must end at the caret, match in full and in case, and belong to an automatic item.
    // So "tehx", "Teh" and "manual" stay as they are. In "teh " a space stands before the caret
    // when Enter comes, so there is no word left to replace.
    const Case cases[] = {
        {u"teh", VK_RETURN, u"the"},
        {u"see teh", VK_RETURN, u"see the"},
        {u"(c)", VK_RETURN, u"\u00A9"},
        {u"teh ", VK_RETURN, u"teh "},
        {u"manual", VK_RETURN, u"manual"},
        {u"Teh", VK_RETURN, u"Teh"},
        {u"tehx", VK_RETURN, u"tehx"},
    };
    for (const Case& c : cases) {
        Select(0, 0);
        ::SetFocus(hwnd());
        Type(c.typed);
        Key(c.key);
        EXPECT_EQ(Cell(0, 0), c.stored) << U8(c.typed);
    }
    // A space replaces too, and is typed after the replacement.
    Select(0, 0);
    Type(u"a teh");
    // The space key is pressed here, unlike the space sent as a mere character in "teh " above,
    // and it is the key that sets off the replacement.
    Key(VK_SPACE);
    EXPECT_EQ(EditorText(), u"a the ");
}

TEST_F(Entry, FunctionInsertionTakesItsPrefixFromTheCaretsNeighbour)
{
    struct Case {
        const char16_t* typed;
        const char16_t* result;
    };
    // An empty entry gets its equals sign, and "=A1" ends in an operand, so a plus is put in to
    // join the function. After an operator nothing is needed: "=A1*" takes the name directly, and
    // a space that was typed is kept.
    const Case cases[] = {
        {u"", u"= SUM()"},
        {u"=A1", u"=A1+ SUM()"},
        {u"=A1*", u"=A1*SUM()"},
        {u"=A1* ", u"=A1* SUM()"},
    };
    for (const Case& c : cases) {
        Select(0, 0);
        ::SetFocus(hwnd());
        // Typing an empty text would open no editor, so the empty case begins its entry through
        // the frame.
        if (*c.typed)
            Type(c.typed);
        else
            frame.BeginEdit(u"", CSEDIT_ENTER);
        ASSERT_TRUE(frame.GetActiveEditor()->InsertFunction(u"SUM()"));
        EXPECT_EQ(EditorText(), c.result) << U8(c.typed);
        int a = 0, b = 0;
        frame.GetActiveEditor()->GetSelection(a, b);
        // The caret stands between the parentheses.
        EXPECT_EQ(a, int(std::u16string(c.result).size()) - 1) << U8(c.typed);
        frame.CancelEdit();
    }
}

TEST_F(Entry, AutoSumFindsTheRunAboveOrEntersTheBareFunction)
{
    // C2 to C5 get the digits 1 to 4.
    for (int r = 1; r <= 4; ++r)
        sheet().SetCellText(2, r, std::u16string(1, char16_t(u'0' + r)));
    // C7 is active and C6 is empty: the search passes the gap and takes the range down to the cell
    // right above, C2..C6, whose sum is 1 + 2 + 3 + 4 = 10.
    Select(2, 6);
    ::SendMessageW(hwnd(), WM_COMMAND, ID_S_SUM, 0);
    EXPECT_EQ(frame.GetEditMode(), CSEDIT_ENTER);
    // The proposed range is left in pointing mode and selected, so the user can still change it
    // before Enter; the formula is stored without the space that the editor shows.
    EXPECT_EQ(grid().GetEditMode(), 1);
    EXPECT_EQ(EditorText(), u"= SUM(C2..C6)");
    const RECT sel = grid().GetSelectionRange();
    EXPECT_EQ(sel.top, 1);
    EXPECT_EQ(sel.bottom, 5);
    Key(VK_RETURN);
    EXPECT_EQ(Cell(2, 6), u"=SUM(C2..C6)");
    EXPECT_EQ(sheet().GetCellValueText(2, 6), u"10");

    // No occupied neighbour: the bare function with the caret inside, no pointing.
    Select(6, 10);
    ::SendMessageW(hwnd(), WM_COMMAND, ID_S_SUM, 0);
    EXPECT_EQ(grid().GetEditMode(), 0);
    EXPECT_EQ(EditorText(), u"= SUM()");
    frame.CancelEdit();

    // Two ranges: nothing.
    Select(6, 10);
    grid().AddRange(RECT{8, 8, 8, 9}, POINT{8, 8});
    ::SendMessageW(hwnd(), WM_COMMAND, ID_S_SUM, 0);
    EXPECT_EQ(frame.GetEditMode(), CSEDIT_NONE);
}

TEST_F(Entry, AutoSumOverAFilledBlockPutsTotalsAlongItsEdgesAsOneStep)
{
    for (int c = 1; c <= 2; ++c)
        for (int r = 1; r <= 2; ++r)
            sheet().SetCellText(c, r, u"2");
    // B2:D4 with D and row 4 empty: the totals go inside the block.
    grid().SelectRangeWithActive(RECT{1, 1, 3, 3}, POINT{1, 1});
    ::SendMessageW(hwnd(), WM_COMMAND, ID_S_SUM, 0);
    EXPECT_EQ(frame.GetEditMode(), CSEDIT_NONE);
    // D2 adds its row, B4 its column, and the corner D4 the whole block of four cells, 4 times 2 =
    // 8.
    EXPECT_EQ(Cell(3, 1), u"=SUM(B2..C2)");
    EXPECT_EQ(Cell(1, 3), u"=SUM(B2..B3)");
    EXPECT_EQ(Cell(3, 3), u"=SUM(B2..C3)");
    EXPECT_EQ(sheet().GetCellValueText(3, 3), u"8");
    // One Undo must take back all the totals; checking the corner and a row total shows that they
    // were not stored as separate steps.
    sheet().Undo();
    EXPECT_EQ(Cell(3, 3), u"");
    EXPECT_EQ(Cell(3, 1), u"");
    // A full block: the totals go after it and the selection takes them in.
    grid().SelectRangeWithActive(RECT{1, 1, 2, 2}, POINT{1, 1});
    ::SendMessageW(hwnd(), WM_COMMAND, ID_S_SUM, 0);
    EXPECT_EQ(Cell(3, 3), u"=SUM(B2..C3)");
    const RECT sel = grid().GetSelectionRange();
    // The selection grows by one column and one row, from B2:C3 to B2:D4, so that it covers the
    // new totals.
    EXPECT_EQ(sel.right, 3);
    EXPECT_EQ(sel.bottom, 3);
}

TEST_F(Entry, DeactivationCommits)
{
    Type(u"42");
    // Called directly, as when the frame's view loses its activation: the entry is stored, not
    // dropped.
    frame.OnViewActivate(FALSE);
    EXPECT_EQ(Cell(0, 0), u"42");
    EXPECT_EQ(frame.GetEditMode(), CSEDIT_NONE);
}

TEST_F(Entry, InputMethodCompositionCommitsIntoTheCell)
{
    Type(u"x");
    ASSERT_TRUE(TestImeStartComposition());
    TestPumpMessages();
    ASSERT_TRUE(TestImeUpdateComposition(u"\u306B\u307B\u3093", {}, {}, 3));
    TestPumpMessages();
    // The composition shows in the input method's own window; the text stays.
    EXPECT_EQ(EditorText(), u"x");
    ASSERT_TRUE(TestImeCommit(u"\u65E5\u672C"));
    TestPumpMessages();
    // The result goes in at the caret, after the x that was typed before the composition started.
    EXPECT_EQ(EditorText(), u"x\u65E5\u672C");
    Type(u"!");
    Key(VK_RETURN);
    EXPECT_EQ(Cell(0, 0), u"x\u65E5\u672C!");
}

TEST_F(Entry, PasteOfTabbedTextFillsCellsAsOneStep)
{
    ASSERT_TRUE(::OpenClipboard(hwnd()));
    ::EmptyClipboard();
    const std::u16string text = u"a\t\tb";
    // The clipboard needs movable memory for this format, and the text must end in a null, hence
    // the extra character. Once SetClipboardData has taken the handle, the memory belongs to the
    // system and is not freed here.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    auto* p = static_cast<char16_t*>(GlobalLock(h));
    std::copy(text.begin(), text.end(), p);
    p[text.size()] = 0;
    GlobalUnlock(h);
    ::SetClipboardData(CF_UNICODETEXT, h);
    ::CloseClipboard();

    const size_t steps = sheet().GetUndoStackSize();
    ::SendMessageW(hwnd(), WM_COMMAND, ID_EDIT_PASTE, 0);
    EXPECT_EQ(Cell(0, 0), u"a");
    // Two tabs in a row stand for an empty cell between them, so b lands in the third column and
    // not in the second.
    EXPECT_EQ(Cell(1, 0), u"");
    EXPECT_EQ(Cell(2, 0), u"b");
    EXPECT_EQ(sheet().GetUndoStackSize(), steps + 1);
    ::SendMessageW(hwnd(), WM_COMMAND, ID_EDIT_UNDO, 0);
    EXPECT_EQ(Cell(0, 0), u"");
    EXPECT_EQ(Cell(2, 0), u"");

    // While editing, the paste goes into the editor.
    Type(u"<");
    ::SendMessageW(hwnd(), WM_COMMAND, ID_EDIT_PASTE, 0);
    // The same text is not split in the editor: the tabs go in as characters after the '<' and no
    // further cell is filled.
    EXPECT_EQ(EditorText(), u"<a\t\tb");
    Key(VK_ESCAPE);

    // Two ranges refuse with 10068.
    grid().AddRange(RECT{4, 4, 5, 5}, POINT{4, 4});
    ::SendMessageW(hwnd(), WM_COMMAND, ID_EDIT_PASTE, 0);
    EXPECT_EQ(Cell(4, 4), u"");
}

} // namespace

namespace {

class EditCommand : public Entry {};

TEST_F(EditCommand, RepeatLabelAndRepeatOverTwoRanges)
{
    // Nothing has been done yet that could be repeated: the item carries its plain label and is
    // disabled until a command such as the clearing below has run.
    EXPECT_EQ(grid().GetRepeatText(), u"#10132\t#10133");
    EXPECT_FALSE(grid().IsCommandEnabled(ID_S_EDIT_REPEAT));
    for (int r = 0; r < 3; ++r)
        sheet().SetCellText(0, r, u"x");
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    ::SendMessageW(hwnd(), WM_COMMAND, ID_S_EDIT_CLEAR_CONTENTS, 0);
    EXPECT_TRUE(grid().IsCommandEnabled(ID_S_EDIT_REPEAT));
    EXPECT_NE(grid().GetRepeatText().find(u"#10134 #"), std::u16string::npos);
    grid().SelectRangeWithActive(RECT{0, 1, 0, 1}, POINT{0, 1});
    // The two ranges do not touch the cell cleared first, so empty cells in both show that the
    // repeat ran on each range and not just on the active one.
    grid().AddRange(RECT{0, 2, 0, 2}, POINT{0, 2});
    ::SendMessageW(hwnd(), WM_COMMAND, ID_EDIT_REPEAT, 0);
    EXPECT_EQ(Cell(0, 1), u"");
    EXPECT_EQ(Cell(0, 2), u"");
    // Not while a cell is edited.
    Type(u"1");
    EXPECT_FALSE(grid().IsCommandEnabled(ID_S_EDIT_REPEAT));
    Key(VK_ESCAPE);
}

TEST_F(EditCommand, CutOverTwoRangesIsRefusedAndPasteValuesTakesValues)
{
    sheet().SetCellText(0, 0, u"=1+1");
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    grid().AddRange(RECT{2, 2, 2, 2}, POINT{2, 2});
    ::SendMessageW(hwnd(), WM_COMMAND, ID_EDIT_CUT, 0);
    // The formula is still in place, so the cut was refused as a whole and did not run on one of
    // the two ranges.
    EXPECT_EQ(Cell(0, 0), u"=1+1");
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    ::SendMessageW(hwnd(), WM_COMMAND, ID_EDIT_COPY, 0);
    grid().SelectRangeWithActive(RECT{1, 0, 1, 0}, POINT{1, 0});
    ::SendMessageW(hwnd(), WM_COMMAND, ID_S_PASTE_VALUES, 0);
    EXPECT_EQ(sheet().GetCellValueText(1, 0), u"2");
    // The edit text is "2" as well, so the result was pasted and the formula was not.
    EXPECT_EQ(Cell(1, 0), u"2");
    grid().SelectRangeWithActive(RECT{2, 0, 2, 0}, POINT{2, 0});
    ::SendMessageW(hwnd(), WM_COMMAND, ID_S_PASTE_FORMULAS, 0);
    // The copied cell can be pasted a second time, now as a formula; it has no references, so its
    // text does not change with the position.
    EXPECT_EQ(Cell(2, 0), u"=1+1");
}

} // namespace

namespace {

TEST_F(EditCommand, TheArgumentDialogsOutcomeGoesIntoTheCell)
{
    Type(u"x");
    CSEdit* editor = frame.GetActiveEditor();
    ASSERT_NE(editor, nullptr);
    // The typed x serves to open the editor; the text is emptied again so that the insertion
    // starts from an empty entry, which gives "= SUM()".
    editor->SetEditText(u"");
    // Without its template the dialog cannot open: the function goes in bare.
    editor->EditFunctionArguments(13079);
    EXPECT_EQ(EditorText(), u"= SUM()");
    EXPECT_EQ(grid().GetEditMode(), 0);
    // The frame keeps its dialog object even though the dialog did not open, so a pointer that is
    // not null does not mean that it is showing.
    EXPECT_NE(frame.GetFunctionArgsDialog(), nullptr);
    Key(VK_ESCAPE);
}

} // namespace

namespace {

TEST_F(EditCommand, FocusToAFontBoxKeepsTheEntryAndElsewhereCommits)
{
    CComboBox sizeBox, other;
    // The two boxes are alike but for their ids: it is the id of the font size box that keeps the
    // entry open when the focus goes there.
    ASSERT_TRUE(sizeBox.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, RECT{0, 0, 60, 100}, &frame, ID_FONTSIZE_COMBO));
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, RECT{70, 0, 130, 100}, &frame, 4321));
    Type(u"12");
    sizeBox.SetFocus();
    TestPumpMessages();
    EXPECT_EQ(frame.GetEditMode(), CSEDIT_ENTER);
    EXPECT_EQ(Cell(0, 0), u"");
    // The focus returns to the editor first, so the next change is again one from the editor to a
    // box.
    InCell().SetFocus();
    other.SetFocus();
    TestPumpMessages();
    EXPECT_EQ(frame.GetEditMode(), CSEDIT_NONE);
    EXPECT_EQ(Cell(0, 0), u"12");
}

} // namespace

namespace {

TEST_F(EditCommand, RepeatOfASeriesFillOverTwoRangesEnds)
{
    // Start 1 and step 1 fill three cells downwards with 1, 2 and 3.
    CSFillSeries series;
    series.start = CCCellValue(1.0);
    series.step = CCCellValue(1.0);
    series.direction = CSFILL_DOWN;
    sheet().FillSeries(CSRange{0, 0, 0, 2}, series);
    // The fill was made on the sheet and not through a menu command, yet it can be repeated.
    ASSERT_TRUE(grid().IsCommandEnabled(ID_S_EDIT_REPEAT));
    grid().SelectRangeWithActive(RECT{2, 0, 2, 2}, POINT{2, 0});
    grid().AddRange(RECT{4, 5, 4, 7}, POINT{4, 5});
    ::SendMessageW(hwnd(), WM_COMMAND, ID_S_EDIT_REPEAT, 0);
    EXPECT_EQ(Cell(0, 2), u"3");
    // Each range got the series once, and the command came back.
    for (POINT first : {POINT{2, 0}, POINT{4, 5}}) {
        EXPECT_EQ(Cell(first.x, first.y), u"1");
        EXPECT_EQ(Cell(first.x, first.y + 2), u"3");
    }
}

} // namespace

namespace {

// Opens its entries through the frame's BeginEdit and not by typing, so the focus is not set here.
class EntryCommits : public viewtest::ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
    }
    std::u16string Cell(int col, int row)
    {
        int kind = 0;
        return sheet().GetCellEditText(col, row, kind);
    }
};

// A picture of the sheet (a metafile) shows the entry being typed: it is committed first. The
// screen's painting leaves it being typed.
TEST_F(EntryCommits, DrawingIntoAMetafileCommitsTheEntry)
{
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    frame.BeginEdit(u"42", CSEDIT_ENTER);
    ::UpdateWindow(hwnd());
    ::InvalidateRect(hwnd(), nullptr, TRUE);
    ::UpdateWindow(hwnd());
    // The first UpdateWindow clears any painting still due; the whole window is then made invalid
    // and painted again, so a full paint on the screen has taken place with the entry open.
    EXPECT_NE(frame.GetEditMode(), 0);
    HDC emf = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(emf, nullptr);
    grid().OnDraw(emf);
    // Only the commit matters here, so the recorded picture is closed and deleted at once.
    DeleteEnhMetaFile(CloseEnhMetaFile(emf));
    EXPECT_EQ(frame.GetEditMode(), 0);
    EXPECT_EQ(Cell(0, 0), u"42");
}

// The spelling walk selecting another cell (hint 6) starts the editor again over that cell's
// text; other entries are left alone.
TEST_F(EntryCommits, TheSpellingEditorFollowsTheSelectedCell)
{
    sheet().SetCellText(0, 0, u"one");
    sheet().SetCellText(2, 3, u"dogg");
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    frame.BeginEdit(Cell(0, 0), CSEDIT_SPELL);
    auto selectInViews = [&](int col, int row) {
        CSSelectionRecord record;
        record.ranges.push_back(RECT{col, row, col, row});
        record.active = POINT{col, row};
        // The record is on the stack, so the views may read it during the call but must not keep
        // its address.
        sheet().UpdateViews(nullptr, 6, &record);
    };
    selectInViews(2, 3);
    EXPECT_EQ(frame.GetEditMode(), CSEDIT_SPELL);
    EXPECT_EQ(frame.GetActiveEditor()->GetText(), u"dogg");
    const RECT cell = grid().RangeToClientRect(RECT{2, 3, 2, 3}, 0);
    // The editor's rectangle comes in screen coordinates and is mapped to the grid's before the
    // comparison; 2 pixels are allowed for its border.
    RECT box{};
    ::GetWindowRect(frame.GetCellEdit()->m_hWnd, &box);
    ::MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&box), 2);
    EXPECT_NEAR(box.left, cell.left, 2);
    EXPECT_NEAR(box.top, cell.top, 2);
    frame.CancelEdit();

    frame.BeginEdit(u"typed", CSEDIT_ENTER);
    // The same notice in Enter mode must not load the text of the newly selected cell over what
    // the user typed.
    selectInViews(0, 0);
    EXPECT_EQ(frame.GetActiveEditor()->GetText(), u"typed");
    frame.CancelEdit();
}

// The in-cell editor parks the tools: a drag running when typing starts ends, and only the
// editor's cell keeps the selection's marks. Afterwards the whole selection shows again (never
// collapsed to the active cell), in the unfocused look when the focus went elsewhere.
TEST_F(Entry, AnEntryParksTheToolsAndTheSelectionSurvivesIt)
{
    // Repaints the window and takes the colour at a cell's centre, or CLR_INVALID if no picture
    // could be made. The cells looked at are empty, so the colour is the background, with or
    // without the selection's tint.
    auto colorAt = [&](int col, int row, const std::string& name) {
        ::InvalidateRect(hwnd(), nullptr, TRUE);
        ::UpdateWindow(hwnd());
        const std::string path = TempPath(name);
        COLORREF c = CLR_INVALID;
        if (UserSaveWindowPng(hwnd(), path.c_str()))
            if (HBITMAP bmp = GdiLoadBitmapPng(path.c_str())) {
                HDC dc = CreateCompatibleDC(nullptr);
                HGDIOBJ old = SelectObject(dc, bmp);
                const POINT p = CellCenter(col, row);
                c = GetPixel(dc, p.x, p.y);
                SelectObject(dc, old);
                DeleteDC(dc);
                DeleteObject(bmp);
            }
        std::remove(path.c_str());
        return c;
    };
    const COLORREF plain = colorAt(0, 10, "plain.png");
    ASSERT_NE(plain, CLR_INVALID);
    grid().SelectRangeWithActive(RECT{1, 1, 3, 3}, POINT{2, 2});
    grid().AddRange(RECT{5, 5, 6, 6}, POINT{5, 5});
    ASSERT_NE(colorAt(1, 1, "tinted.png"), plain);

    Type(u"x");
    ASSERT_EQ(frame.GetEditMode(), CSEDIT_ENTER);
    // Both ranges are still in the list while the entry is open; it is their marks that are gone,
    // except on the editor's cell (5, 5). This is why the selection can come back whole
    // afterwards.
    EXPECT_EQ(grid().CountRanges(), 2);
    EXPECT_FALSE(grid().IsCellMarked(1, 1));
    EXPECT_TRUE(grid().IsCellMarked(5, 5));
    EXPECT_EQ(colorAt(1, 1, "parked.png"), plain);
    ASSERT_TRUE(frame.EndEdit());
    EXPECT_EQ(Cell(5, 5), u"x");
    ASSERT_EQ(grid().CountRanges(), 2);
    const RECT first = grid().GetRangeList().front().range;
    EXPECT_TRUE(EqualRect(&first, std::initializer_list<RECT>{RECT{1, 1, 3, 3}}.begin()));
    EXPECT_EQ(Active().x, 5);
    EXPECT_EQ(Active().y, 5);
    EXPECT_NE(colorAt(1, 1, "restored.png"), plain);
    EXPECT_TRUE(grid().GetSelectionFocusState());

    // Typing during a drag: the drag ends where it was; later moves select nothing.
    Click(WM_LBUTTONDOWN, CellCenter(1, 7));
    Click(WM_MOUSEMOVE, CellCenter(2, 8));
    TestPumpMessages();
    ASSERT_NE(grid().GetCapturingTool(), nullptr);
    Type(u"y");
    EXPECT_EQ(grid().GetCapturingTool(), nullptr);
    // The drag had reached (2, 8) when typing ended it. The move to (4, 10) and the release come
    // too late, so the range still ends at column 2 and row 8.
    Click(WM_MOUSEMOVE, CellCenter(4, 10));
    Click(WM_LBUTTONUP, CellCenter(4, 10));
    TestPumpMessages();
    ASSERT_EQ(grid().CountRanges(), 1);
    RECT dragged = CSGridView::Normalize(grid().GetRangeList().front().range);
    EXPECT_EQ(dragged.right, 2);
    EXPECT_EQ(dragged.bottom, 8);

    // The editor goes while the focus is elsewhere: the unfocused look.
    ::SetFocus(nullptr);
    // The window is destroyed without a commit or a cancel, and the frame must still leave its
    // edit mode and show the selection again.
    ASSERT_TRUE(frame.GetCellEdit()->DestroyWindow());
    EXPECT_EQ(frame.GetEditMode(), CSEDIT_NONE);
    EXPECT_FALSE(grid().GetSelectionFocusState());
    dragged = CSGridView::Normalize(grid().GetRangeList().front().range);
    EXPECT_EQ(dragged.right, 2);
    EXPECT_TRUE(grid().IsCellMarked(2, 8));
}

} // namespace

TEST_F(EditCommand, UndoRedoAndRepeatItemsCarryTheirTextsAndClearItemsNoCheckMark)
{
    // An id that gives no state yields a default one, so its text reads as empty.
    auto state = [&](UINT id) { return grid().GetCommandState(id).value_or(CSSpreadView::CommandState{}); };
    EXPECT_EQ(state(ID_S_EDIT_REPEAT).text, u"#10132\t#10133");
    sheet().SetCellText(0, 0, u"x");
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    ::SendMessageW(hwnd(), WM_COMMAND, ID_S_EDIT_CLEAR_CONTENTS, 0);
    const CString& undo = sheet().GetUndoText();
    // The item's text is the sheet's own undo text followed by a tab and a second string; the undo
    // text is read after the clearing, so it names that step.
    EXPECT_EQ(state(ID_S_EDIT_UNDO).text, std::u16string(undo.GetString(), size_t(undo.GetLength())) + u"\t#10129");
    EXPECT_EQ(state(ID_S_EDIT_REPEAT).text, grid().GetRepeatText());
    // The class library's own ids keep their item's text.
    EXPECT_TRUE(state(ID_EDIT_UNDO).text.empty());
    // The redo text is there once a step has been undone, so the undo has to come first.
    sheet().Undo();
    const CString& redo = sheet().GetRedoText();
    EXPECT_EQ(state(ID_S_EDIT_REDO).text, std::u16string(redo.GetString(), size_t(redo.GetLength())) + u"\t#10211");
    for (UINT id : {UINT(ID_EDIT_CLEAR_ALL), UINT(ID_S_EDIT_CLEAR_CONTENTS), UINT(ID_S_EDIT_CLEAR_FORMAT)})
        EXPECT_EQ(state(id).check, 0) << id;
}

TEST_F(EditCommand, ClearAsksWhatToClearAndClearsItOnEveryRange)
{
    sheet().SetCellText(0, 0, u"a");
    sheet().SetCellText(2, 2, u"c");
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    grid().AddRange(RECT{2, 2, 2, 2}, POINT{2, 2});
    // The script answers the dialog in advance: Cancel must leave both cells alone, and OK with
    // nothing else changed clears the cells of both ranges.
    HeadlessScriptSetForTesting({{u"#11301", IDCANCEL, {}}});
    ::SendMessageW(hwnd(), WM_COMMAND, ID_EDIT_CLEAR, 0);
    int kind = 0;
    EXPECT_EQ(sheet().GetCellEditText(0, 0, kind), u"a");
    HeadlessScriptSetForTesting({{u"#11301", IDOK, {}}});
    ::SendMessageW(hwnd(), WM_COMMAND, ID_EDIT_CLEAR, 0);
    // The script is emptied so that no answer is left over for a later dialog.
    HeadlessScriptSetForTesting({});
    EXPECT_EQ(sheet().GetCellEditText(0, 0, kind), u"");
    EXPECT_EQ(sheet().GetCellEditText(2, 2, kind), u"");
}
