// The editor over the cell: how it grows with the text (sideways by the alignment, then
// wrapping at the pane's edge), Alt+Enter, the row raised after a wrapped entry, following the
// cell when the view scrolls, and an entry the engine cannot read.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/views/CellEdit.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/UserResource.h"

#include <string>

namespace {

using viewtest::ViewTest;

// Types into the grid through the test input and checks the editor window that opens over the
// active cell. The view has the focus at the start, so the first character reaches the grid and
// opens the editor; later ones go to the editor itself. Results are read from three places: the
// editor's window and text, the sheet's cell text, and the row height. Several tests also create
// the frame's formula bar, a second window on the same entry, and check that text, selection and
// the end of the entry agree in both.
class InCellEditor : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        ::SetFocus(hwnd());
        // Lets the focus change settle before a test sends its first key.
        TestPumpMessages();
    }
    void Type(std::u16string_view text)
    {
        TestInputText(text);
        TestPumpMessages();
    }
    void Key(UINT vk, std::initializer_list<UINT> held = {})
    {
        // Held keys go down before the key and come up after it, and the messages are pumped only
        // at the end. Alt+Enter is therefore VK_MENU down, VK_RETURN pressed, VK_MENU up.
        for (UINT h : held)
            TestInputKey(h, TRUE);
        TestInputKeyPress(vk);
        for (UINT h : held)
            TestInputKey(h, FALSE);
        TestPumpMessages();
    }
    CSCellEdit& Editor() { return *frame.GetCellEdit(); }
    // The editor's window in the view's client coordinates.
    RECT Placed()
    {
        RECT r{};
        ::GetWindowRect(Editor().m_hWnd, &r);
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        ::ScreenToClient(hwnd(), &a);
        ::ScreenToClient(hwnd(), &b);
        return RECT{a.x, a.y, b.x, b.y};
    }
    int TextWidth(const std::u16string& text)
    {
        HDC dc = ::GetDC(Editor().m_hWnd);
        // A fresh DC carries the default font, which would measure other widths than the editor
        // shows. The old font goes back in before the DC is released.
        HGDIOBJ old = SelectObject(dc, Editor().GetCellFont());
        SIZE s{};
        GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &s);
        SelectObject(dc, old);
        ::ReleaseDC(Editor().m_hWnd, dc);
        return s.cx;
    }
    void Align(int col, int row, int code)
    {
        // Only the horizontal alignment is set in the new format; the tests pass 2 for a
        // right-aligned cell and 1 for a centred one.
        sheet().SetCellText(col, row, u"x");
        CSFormat f;
        f.Record().SetHAlign(code);
        sheet().ApplyFormatToRange(CSRange{col, row, col, row}, f, nullptr);
    }
    std::u16string Cell(int col, int row)
    {
        int kind = 0;
        return sheet().GetCellEditText(col, row, kind);
    }
};

TEST_F(InCellEditor, GrowsToTheTextThenByHundredPixels)
{
    grid().SelectRangeWithActive(RECT{0, 1, 0, 1}, POINT{0, 1});
    const RECT cell = grid().RangeToClientRect(RECT{0, 1, 0, 1}, 0);
    Type(u"a");
    ASSERT_NE(Editor().m_hWnd, nullptr);
    // The editor starts one pixel inside the cell's left edge.
    EXPECT_EQ(Placed().left, cell.left + 1);
    EXPECT_GE(Placed().right - Placed().left, cell.right - cell.left - 1);
    std::u16string text = u"a";
    auto width = [&] { return int(Placed().right - Placed().left); };
    auto typeUntilWider = [&] {
        const int was = width();
        // The limit of 200 characters ends the loop when the editor never grows, so that the
        // checks after it fail instead of the test hanging.
        while (width() == was && text.size() < 200) {
            Type(u"a");
            text += u"a";
        }
    };
    const int start = width();
    typeUntilWider();
    // The first overflow fits the text exactly; a text up to 2 px narrower than that still fits.
    EXPECT_GT(TextWidth(text), start - 2);
    // The window is the text plus 2 pixels: a text of 80 pixels gives a window of 82.
    EXPECT_EQ(width(), TextWidth(text) + 2);
    const int fitted = width();
    typeUntilWider();
    // The second overflow does not fit the text again but adds 100 pixels at once, so a window of
    // 82 becomes 182 and the next letters need no resize.
    EXPECT_EQ(width(), fitted + 100);
    EXPECT_EQ(Editor().GetLineCount(), 1);
}

TEST_F(InCellEditor, StopsAtThePaneAndWraps)
{
    grid().SelectRangeWithActive(RECT{2, 1, 2, 1}, POINT{2, 1});
    const RECT pane = grid().GetPaneRect(0);
    // The entry starts in the third column and is longer than the rest of the pane, so growing
    // sideways alone cannot show it.
    Type(u"the quick brown fox jumps over the lazy dog and runs on past the edge of the window pane");
    const RECT r = Placed();
    EXPECT_EQ(r.right, pane.right);
    EXPECT_TRUE(Editor().IsClipped());
    EXPECT_GT(Editor().GetLineCount(), 1);
    const RECT cell = grid().RangeToClientRect(RECT{2, 1, 2, 1}, 0);
    EXPECT_GT(r.bottom - r.top, cell.bottom - cell.top);
}

TEST_F(InCellEditor, RightAlignedGrowsLeftAndCentredBothWays)
{
    Align(3, 2, 2);
    Align(3, 4, 1);
    const RECT right = grid().RangeToClientRect(RECT{3, 2, 3, 2}, 0);
    grid().SelectRangeWithActive(RECT{3, 2, 3, 2}, POINT{3, 2});
    Type(u"a text wider than its column");
    EXPECT_EQ(Editor().GetHAlign(), 2);
    EXPECT_EQ(Placed().right, right.right);
    EXPECT_LT(Placed().left, right.left);
    // The first entry has to be ended before the next cell is selected, so that the centred cell
    // gets an editor of its own.
    Key(VK_ESCAPE);

    const RECT centre = grid().RangeToClientRect(RECT{3, 4, 3, 4}, 0);
    grid().SelectRangeWithActive(RECT{3, 4, 3, 4}, POINT{3, 4});
    Type(u"a text wider than its column");
    const RECT r = Placed();
    EXPECT_LT(r.left, centre.left);
    EXPECT_GT(r.right, centre.right);
    // The middles are compared with 2 pixels to spare, since halving whole pixels already rounds
    // and the window need not be exactly symmetrical about the cell.
    EXPECT_LE(std::abs((r.left + r.right) / 2 - (centre.left + centre.right) / 2), 2);
}

TEST_F(InCellEditor, AltEnterWrapsAndRaisesTheRowButNeverLowersIt)
{
    grid().SelectRangeWithActive(RECT{1, 3, 1, 3}, POINT{1, 3});
    const int before = sheet().GetRowHeight(3);
    Type(u"one");
    // Taken while the entry still has one line, as the measure for the growth after the line
    // breaks.
    const int oneLine = Placed().bottom - Placed().top;
    Key(VK_RETURN, {VK_MENU});
    Type(u"two");
    Key(VK_RETURN, {VK_MENU});
    Type(u"three");
    EXPECT_TRUE(Editor().IsWrapping());
    EXPECT_EQ(Editor().GetText(), u"one\r\ntwo\r\nthree");
    EXPECT_GT(Placed().bottom - Placed().top, oneLine);
    // The wrap bit must show in the cell's displayed format while the entry is still open, before
    // Enter stores anything.
    CSFormat shown;
    grid().GetDisplayFormat(1, 3, shown);
    EXPECT_TRUE(shown.Record().IsSet(CSCF_WRAP));
    // Without Alt the same key commits the entry; the breaks are stored as "\r\n", and the row is
    // raised to hold the three lines.
    Key(VK_RETURN);
    EXPECT_EQ(Cell(1, 3), u"one\r\ntwo\r\nthree");
    const int raised = sheet().GetRowHeight(3);
    EXPECT_GT(raised, before);

    // A short entry in the tall row leaves its height.
    grid().SelectRangeWithActive(RECT{1, 3, 1, 3}, POINT{1, 3});
    Type(u"x");
    Key(VK_RETURN);
    EXPECT_EQ(sheet().GetRowHeight(3), raised);
}

TEST_F(InCellEditor, AWrappedEntryFinishedInTheFormulaBarRaisesTheRow)
{
    CSFormulaEdit& bar = *frame.GetFormulaEdit();
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 20}, &frame, 40100));
    grid().SelectRangeWithActive(RECT{1, 3, 1, 3}, POINT{1, 3});
    const int before = sheet().GetRowHeight(3);
    Type(u"one");
    Key(VK_RETURN, {VK_MENU});
    Type(u"two");
    Key(VK_RETURN, {VK_MENU});
    Type(u"three");
    ASSERT_TRUE(Editor().IsWrapping());
    // Brings the wrapped text into the bar, so that committing from the bar stores all three lines
    // and not an older text.
    frame.SyncEditors();
    ASSERT_TRUE(bar.CommitEdit());
    EXPECT_EQ(Cell(1, 3), u"one\r\ntwo\r\nthree");
    EXPECT_GT(sheet().GetRowHeight(3), before);
    // The entry is one for both windows: a commit in the bar also closes the cell's editor.
    EXPECT_EQ(Editor().m_hWnd, nullptr);
}

TEST_F(InCellEditor, EachEditorShowsWhatIsTypedInTheOtherAsItIsTyped)
{
    CSFormulaEdit& bar = *frame.GetFormulaEdit();
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 20}, &frame, 40100));
    grid().SelectRangeWithActive(RECT{1, 3, 1, 3}, POINT{1, 3});
    Type(u"Typed");
    EXPECT_EQ(bar.GetText(), u"Typed");
    Key(VK_BACK);
    EXPECT_EQ(bar.GetText(), u"Type");

    // The bar takes the keyboard: the cell's editor follows and grows with the text.
    const int narrow = Placed().right - Placed().left;
    bar.SetFocus();
    // Puts the caret behind the four letters of "Type", so that the words typed next are appended.
    bar.SetSel(4, 4);
    TestPumpMessages();
    Type(u" and a good many more words");
    EXPECT_EQ(Editor().GetText(), u"Type and a good many more words");
    EXPECT_GT(Placed().right - Placed().left, narrow);
    ASSERT_TRUE(bar.CommitEdit());
    EXPECT_EQ(Cell(1, 3), u"Type and a good many more words");
}

TEST_F(InCellEditor, FinishingInTheFormulaBarShowsTheSelectionsOutlineAgain)
{
    CSFormulaEdit& bar = *frame.GetFormulaEdit();
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 20}, &frame, 40100));
    // Both ways of ending the entry have to bring the focused outline back, so the same steps run
    // once with a commit and once with a cancel.
    for (bool commit : {true, false}) {
        grid().SelectRangeWithActive(RECT{1, 3, 1, 3}, POINT{1, 3});
        Type(u"12");
        frame.SyncEditors();
        // The bar took the keyboard: the outline shows unfocused.
        grid().ShowSelectionFocus(false);
        if (commit)
            ASSERT_TRUE(bar.CommitEdit());
        else
            bar.CancelEdit();
        EXPECT_TRUE(grid().GetSelectionFocusState()) << (commit ? "commit" : "cancel");
    }
}

TEST_F(InCellEditor, TheFormulaBarShowsTheCellsTextWhenItPaints)
{
    CSFormulaEdit& bar = *frame.GetFormulaEdit();
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 20}, &frame, 40100));
    grid().SelectRangeWithActive(RECT{1, 1, 1, 1}, POINT{1, 1});
    Type(u"abc");
    // Selects the letter c, from position 2 to 3; the bar must show the same selection as well as
    // the same text.
    Editor().SetSel(2, 3);
    bar.Invalidate(FALSE);
    // UpdateWindow paints at once, so the bar has gone through its painting before its text and
    // selection are read.
    bar.UpdateWindow();
    EXPECT_EQ(bar.GetText(), u"abc");
    int a = 0, b = 0;
    bar.GetSelection(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 3);
}

TEST_F(InCellEditor, KeysTryTheFramesAcceleratorsButEscapeAndDeleteEditTheText)
{
    constexpr WORD kCommand = 0x7F30;
    // All three keys are bound to the frame's command, so that the editor's exceptions for Escape
    // and Delete can be told from a key that is merely not in the table.
    ACCEL keys[] = {{FVIRTKEY, BYTE(VK_END), kCommand},
                    {FVIRTKEY, BYTE(VK_ESCAPE), kCommand},
                    {FVIRTKEY, BYTE(VK_DELETE), kCommand}};
    frame.m_hAccelTable = ::CreateAcceleratorTableW(keys, 3);
    Type(u"abc");
    HWND editor = Editor().m_hWnd;
    ASSERT_NE(editor, nullptr);
    // End is the frame's command now: the entry is not committed by it.
    MSG end{editor, WM_KEYDOWN, VK_END, 0, 0, {}};
    EXPECT_TRUE(Editor().PreTranslateMessage(&end));
    EXPECT_EQ(frame.GetEditMode(), CSEDIT_ENTER);
    EXPECT_EQ(Cell(0, 0), u"");
    // With the caret at the start, Delete takes the "a" away and leaves "bc", which shows that the
    // key edited the text.
    Editor().SetSel(0, 0);
    MSG del{editor, WM_KEYDOWN, VK_DELETE, 0, 0, {}};
    EXPECT_TRUE(Editor().PreTranslateMessage(&del));
    EXPECT_EQ(Editor().GetText(), u"bc");
    // This message is for the grid's window, so the editor must leave it alone although End is in
    // the table.
    MSG other{hwnd(), WM_KEYDOWN, VK_END, 0, 0, {}};
    EXPECT_FALSE(Editor().PreTranslateMessage(&other));
    MSG esc{editor, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    EXPECT_TRUE(Editor().PreTranslateMessage(&esc));
    EXPECT_EQ(frame.GetEditMode(), CSEDIT_NONE);
    EXPECT_EQ(Cell(0, 0), u"");
    ::DestroyAcceleratorTable(frame.m_hAccelTable);
    // The frame must not keep the handle of a table that has just been destroyed.
    frame.m_hAccelTable = nullptr;
}

TEST_F(InCellEditor, TheControlsVerticalScrollResizesItForTheText)
{
    grid().SelectRangeWithActive(RECT{1, 2, 1, 2}, POINT{1, 2});
    const std::u16string text = u"a rather longer entry than the cell";
    Type(text);
    const RECT grown = Placed();
    // Something else left the window at the cell's size; the scroll notice fits it again.
    Editor().SetWindowPos(nullptr, grown.left, grown.top, 20, grown.bottom - grown.top, SWP_NOZORDER);
    // Makes sure that the window really was narrowed; otherwise the last check could pass without
    // the notice doing anything.
    ASSERT_EQ(Placed().right - Placed().left, 20);
    ::SendMessageW(::GetParent(Editor().m_hWnd), WM_COMMAND, MAKEWPARAM(0xFFFF, EN_VSCROLL),
                   LPARAM(Editor().m_hWnd));
    EXPECT_GE(Placed().right - Placed().left, TextWidth(text));
}

TEST_F(InCellEditor, ScrolledOutHidesAndBackShowsTheFormulaBarsText)
{
    CSFormulaEdit& bar = *frame.GetFormulaEdit();
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 20}, &frame, 40100));
    grid().SelectRangeWithActive(RECT{1, 1, 1, 1}, POINT{1, 1});
    Type(u"abc");
    frame.SyncEditors();
    EXPECT_EQ(bar.GetText(), u"abc");
    // Forty rows down takes row 1 out of the pane. The editor is only hidden, and the entry stays
    // open.
    grid().ScrollRows(40);
    TestPumpMessages();
    EXPECT_FALSE(Editor().IsWindowVisible());
    // Typing goes on in the formula bar meanwhile.
    bar.SetWindowText(u"abcdef");
    grid().ScrollRows(-40);
    TestPumpMessages();
    EXPECT_TRUE(Editor().IsWindowVisible());
    // On its return the editor takes over what the bar holds, so Enter commits "abcdef" and not
    // the "abc" it had when it was hidden.
    EXPECT_EQ(Editor().GetText(), u"abcdef");
    Key(VK_RETURN);
    EXPECT_EQ(Cell(1, 1), u"abcdef");
}

TEST_F(InCellEditor, AnUnreadableFormulaStaysInTheEditor)
{
    // An old value in the cell shows that the refused entry changes nothing.
    sheet().SetCellText(0, 0, u"5");
    Type(u"=1+");
    Key(VK_RETURN);
    EXPECT_EQ(Cell(0, 0), u"5");
    // The refusal also changes the mode from Enter to Edit, which decides what End does below.
    EXPECT_EQ(frame.GetEditMode(), CSEDIT_EDIT);
    ASSERT_NE(Editor().m_hWnd, nullptr);
    EXPECT_EQ(Editor().GetText(), u"=1+");
    // The refused text is selected whole; End goes to its end in Edit mode.
    Key(VK_END);
    Type(u"2");
    Key(VK_RETURN);
    EXPECT_EQ(Cell(0, 0), u"=1+2");
    EXPECT_EQ(frame.GetEditMode(), CSEDIT_NONE);
}

} // namespace
