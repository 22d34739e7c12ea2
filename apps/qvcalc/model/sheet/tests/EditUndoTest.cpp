/*
 * Drives workbook sheets through edits and checks what undo, redo and repeat do with them, along
 * with protection messages, replacing, searching and clipboard ownership. Most tests open a
 * one-sheet book, edit it through CSDoc, compare cell texts, and close the book; the two on nested
 * edits build a CSDoc subclass directly, whose hook edits again in mid-operation. Messages the
 * sheet raises collect in Shown(), which a test clears before the call it wants to judge. Ranges
 * are written as first column, first row, last column, last row, all counted from 0, so {0, 5,
 * 255, 5} is the whole of row 6.
 */
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "platform/user/Clipboard.h"
#include "support/qvcells/FindData.h"

#include <iterator>

using booktest::BookTest;
using booktest::Shown;

namespace {

class EditUndo : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 1;
    }
    // The sheet's cells as "A1=v" in position order.
    static std::string Cells(CSDoc& s)
    {
        std::string out;
        int cols = 0, rows = 0;
        s.GetLastCell(cols, rows);
        s.EnumCells(0, 0, cols, rows, [&](CCCell* c, int col, int row) {
            // The column becomes a single character, so this reads properly only up to column 25
            // (Z). GetValueString gives the shown text, so a formula appears as its result.
            out += (out.empty() ? "" : " ") + std::string(1, char('A' + col)) + std::to_string(row + 1) + "=" +
                   booktest::U8(static_cast<CSCell*>(c)->GetValueString(*s.ctx()));
            return true;
        });
        return out;
    }
};

// Runs a nested edit from inside an operation, as a lower level's callback would.
class NestingSheet : public CSDoc {
public:
    using CSDoc::CSDoc;
    // The flag drops before the nested edit because writing F6 can grow the used area itself and
    // call this hook again; with the flag still set, that would recurse.
    void OnExtentChanged() override
    {
        if (nest) {
            nest = false;
            SetCellText(5, 5, u"nested");
        }
    }
    bool nest = false;
};

} // namespace

TEST_F(EditUndo, ProtectedSheetsRefuseWithTheirMessages)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    Enter(s, 0, 0, u"1");
    CSFormat locked;
    locked.Engine().SetLock(TRUE);
    // Only A1 gets the lock. B1 stays open, which the last two cases rely on, and C1 gets a hidden
    // formula further down. The formats go on before Protect, while the sheet still accepts them.
    s.ApplyFormatToRange({0, 0, 0, 0}, locked, nullptr);
    Enter(s, 1, 0, u"open");
    Enter(s, 2, 0, u"=1+1");
    CSFormat hidden;
    hidden.Engine().SetHide(TRUE);
    s.ApplyFormatToRange({2, 0, 2, 0}, hidden, nullptr);
    s.Protect(u"");
    Shown().clear();
    // A null message means the action must go through silently. The clear of A1:B1 is refused
    // although only A1 is locked, so one locked cell is enough to stop a range.
    struct Case {
        const char* what;
        std::function<void()> run;
        const char16_t* message;
    } cases[] = {
        {"text into a locked cell", [&] { s.SetCellText(0, 0, u"2"); }, u"#10041"},
        {"clear a locked range", [&] { s.ClearRange({0, 0, 1, 0}, CSCLEAR_ALL); }, u"#10041"},
        {"column width", [&] { s.SetColumnWidth(1, 99); }, u"#10043"},
        {"row heights", [&] { s.SetRowHeights({0, 2, 255, 3}, 40); }, u"#10043"},
        {"delete whole rows", [&] { s.DeleteCells({0, 5, 255, 5}, false); }, u"#10043"},
        {"cut a hidden formula", [&] { s.CutRange({2, 0, 2, 0}); }, u"#10042"},
        {"copy a hidden formula", [&] { s.CopyRange({2, 0, 2, 0}); }, u"#10042"},
        {"text into an unlocked cell", [&] { s.SetCellText(1, 0, u"taken"); }, nullptr},
        {"clear an unlocked cell", [&] { s.ClearRange({1, 0, 1, 0}, CSCLEAR_VALUES); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shown().clear();
        c.run();
        if (c.message) {
            // An ASSERT, since the next line reads element 0 and must not run on an empty list.
            ASSERT_EQ(Shown().size(), 1u);
            EXPECT_EQ(Shown()[0], c.message);
        } else {
            EXPECT_TRUE(Shown().empty());
        }
    }
    // The refused actions must also have changed nothing: A1 keeps its value and column B its
    // default width.
    EXPECT_EQ(Text(s, 0, 0), u"1");
    EXPECT_EQ(s.GetColumnWidth(1), s.GetDefaultColumnWidth());
    Close(wb);
}

TEST_F(EditUndo, DepthBoundsTheUndoStack)
{
    struct Case {
        int depth;
        int edits;
        int lowerTo; // 0: keep
        // Eleven edits at depth 10 lose the oldest step. Lowering the depth to 3 after ten edits
        // leaves 3 steps, and a depth of 0 still keeps one.
        int undoable;
    } cases[] = {{10, 11, 0, 10}, {1, 3, 0, 1}, {10, 10, 3, 3}, {0, 2, 0, 1}};
    for (const Case& c : cases) {
        // Packs both numbers into the trace: depth 10 lowered to 3 shows as 1003.
        SCOPED_TRACE(c.depth * 100 + c.lowerTo);
        // Set before the book exists, so its sheet starts out with this depth; a sheet that is
        // already open is changed through SetUndoDepth.
        CSAppSettings::Get().undoSteps = WORD(c.depth);
        CSWorkbook* wb = NewBook();
        CSDoc& s = *wb->GetSheet(0);
        for (int i = 0; i < c.edits; ++i)
            s.SetCellText(0, 0, qvwin::FromUtf8(std::to_string(i + 1)));
        if (c.lowerTo)
            s.SetUndoDepth(c.lowerTo);
        int undone = 0;
        // The limit of 50 ends the loop if CanUndo never turns false; it lies well above the
        // largest expected count, 10, so such a failure still shows as a wrong number.
        while (s.CanUndo() && undone < 50) {
            s.Undo();
            ++undone;
        }
        EXPECT_EQ(undone, c.undoable);
        Close(wb);
    }
}

TEST_F(EditUndo, UndoRestoresRedoReplaysAndANewEditClearsRedo)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    Enter(s, 0, 0, u"a");
    Enter(s, 0, 1, u"b");
    s.SetColumnWidth(2, 150);
    // The label describes the latest step, the width change. After two undos the redo label
    // describes the A2 entry instead, since that is the step Redo would replay first.
    EXPECT_EQ(s.GetUndoText(), CString(u"#10127 #10120"));
    s.Undo();
    EXPECT_EQ(s.GetColumnWidth(2), s.GetDefaultColumnWidth());
    s.Undo();
    EXPECT_EQ(Cells(s), "A1=a");
    EXPECT_EQ(s.GetRedoText(), CString(u"#10125 #10121"));
    s.Redo();
    EXPECT_EQ(Cells(s), "A1=a A2=b");
    EXPECT_TRUE(s.CanRedo());
    s.Redo();
    EXPECT_EQ(s.GetColumnWidth(2), 150);
    EXPECT_FALSE(s.CanRedo());
    s.Undo();
    s.Undo();
    EXPECT_TRUE(s.CanRedo());
    // Two steps are waiting to be redone here, and the new entry discards both. What remains to
    // undo is D4 and then A1, so two undos empty the sheet and the stack.
    Enter(s, 3, 3, u"new");
    EXPECT_FALSE(s.CanRedo());
    s.Undo();
    s.Undo();
    EXPECT_EQ(Cells(s), "");
    EXPECT_FALSE(s.CanUndo());
    Close(wb);
}

TEST_F(EditUndo, ANestedOperationRecordsNoStep)
{
    CSAppSettings::Get().worksheetCount = 1;
    // Declared before the sheet so that it is destroyed after it; no NewBook is involved here.
    calctest::FormatTables tables;
    NestingSheet s(nullptr, u"Nest");
    s.nest = true;
    s.SetCellText(2, 3, u"outer"); // the used area grows: the hook runs inside the operation
    EXPECT_EQ(Text(s, 5, 5), u"nested");
    EXPECT_EQ(s.GetUndoStackSize(), 2u); // the outer step above the initial empty buffer
    // Undo reverts just what the outer step recorded, which is C4. The nested text in F6 belongs
    // to no step, so it stays and nothing further can be undone.
    s.Undo();
    EXPECT_EQ(Text(s, 2, 3), u"");
    EXPECT_EQ(Text(s, 5, 5), u"nested");
    EXPECT_FALSE(s.CanUndo());
}

namespace {

// Clears a cell from inside the operation that grows the used area.
class NestedClearSheet : public CSDoc {
public:
    using CSDoc::CSDoc;
    void OnExtentChanged() override
    {
        // As in NestingSheet, the flag is dropped first so the hook runs its edit once. The edit
        // here is a clear, an operation that could be remembered for repeating.
        if (nest) {
            nest = false;
            ClearRange({5, 5, 5, 5}, 15);
        }
    }
    bool nest = false;
};

} // namespace

TEST_F(EditUndo, ANestedOperationLeavesNothingToRepeat)
{
    CSAppSettings::Get().worksheetCount = 1;
    calctest::FormatTables tables;
    NestedClearSheet s(nullptr, u"Nest");
    // The flag is still off, so this entry only fills F6 for the hook to clear later. ClearRepeat
    // then drops whatever the entry may have left to repeat.
    s.SetCellText(5, 5, u"x");
    s.ClearRepeat();
    s.nest = true;
    // C10 lies below the used area, which ended at row 6, so this entry grows it and triggers the
    // hook.
    s.SetCellText(2, 9, u"outer");
    EXPECT_EQ(Text(s, 5, 5), u"");
    // The outer text entry repeats nothing, and the clear it ran inside is not its repeat.
    EXPECT_FALSE(s.CanRepeat());
}

TEST_F(EditUndo, ReplaceAllIsUndoneInOneStep)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    Enter(s, 0, 0, u"keep");
    for (int r = 1; r < 4; ++r)
        Enter(s, 1, r, u"cat");
    CCFindData f;
    f.m_find = u"cat";
    f.m_replace = u"dog";
    // The result is 1 for the finished pass, not a count: three cells change here.
    EXPECT_EQ(s.ReplaceAllMatches(f), 1);
    EXPECT_EQ(Cells(s), "A1=keep B2=dog B3=dog B4=dog");
    EXPECT_TRUE(Shown().empty());
    s.Undo();
    EXPECT_EQ(Cells(s), "A1=keep B2=cat B3=cat B4=cat");
    // The first undo took back all three replacements together, so this one reaches the entry
    // before them, the "cat" in B4.
    s.Undo();
    EXPECT_EQ(Cells(s), "A1=keep B2=cat B3=cat");
    // Nothing to replace: 10048 once, and the pass still answers 1.
    CCFindData none;
    none.m_find = u"zebra";
    EXPECT_EQ(s.ReplaceAllMatches(none), 1);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], u"#10048");
    Close(wb);
}

TEST_F(EditUndo, ChangingAWordEverywhereReachesItInsideTextsAsOneStep)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    struct Case {
        const char16_t* before;
        const char16_t* after;
    };
    const Case cases[] = {
        {u"teh", u"the"},                           // the whole cell
        {u"teh cat, teh dog", u"the cat, the dog"}, // every occurrence among other words
        {u"tehran tehteh", u"tehran tehteh"},       // inside longer words: not the word
        {u"Teh", u"Teh"},                           // another case
        {u"(teh)", u"(the)"},                       // punctuation ends words
        {u"=\"teh\"", u"teh"},                       // a formula keeps its text (its result is shown)
    };
    for (int row = 0; row < int(std::size(cases)); ++row)
        Enter(s, 0, row, cases[row].before);
    Enter(s, 1, 0, u"'=teh"); // a text that would read as a formula
    CSFormat locked;
    locked.Engine().SetLock(TRUE);
    // The lock on A1 has no effect until Protect is called below, so the first pass still changes
    // the cell.
    s.ApplyFormatToRange({0, 0, 0, 0}, locked, nullptr);
    // A find-and-replace run before keeps its own step.
    Enter(s, 2, 0, u"cat");
    CCFindData find;
    find.m_find = u"cat";
    find.m_replace = u"dog";
    find.m_curCol = 2;
    ASSERT_TRUE(s.ReplaceCurrentCell(find));
    s.ReplaceEverywhere(u"teh", u"the");
    for (int row = 0; row < int(std::size(cases)); ++row)
        EXPECT_EQ(Text(s, 0, row), cases[row].after) << row;
    // Receives the second result of GetCellEditText, which this test does not check.
    int kind = 0;
    EXPECT_EQ(s.GetCellEditText(1, 0, kind), u"'=the") << "a leading apostrophe stays";
    EXPECT_EQ(s.GetCellEditText(0, 5, kind), u"=\"teh\"");
    EXPECT_TRUE(Shown().empty());
    // One undo restores every text the pass changed, while C1 keeps "dog" because its replacement
    // was a step of its own.
    s.Undo();
    EXPECT_EQ(Text(s, 0, 0), u"teh");
    EXPECT_EQ(Text(s, 0, 1), u"teh cat, teh dog");
    EXPECT_EQ(s.GetCellEditText(1, 0, kind), u"'=teh");
    EXPECT_EQ(Text(s, 2, 0), u"dog");
    // A locked cell anywhere refuses the whole pass.
    ASSERT_TRUE(s.Protect(u""));
    s.ReplaceEverywhere(u"teh", u"the");
    EXPECT_EQ(Text(s, 0, 0), u"teh");
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], u"#10041");
    s.UnProtect(u"");
    Close(wb);
}

TEST_F(EditUndo, SearchesAskOnceBeforeWrappingAndEndWithTheirMessages)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    Enter(s, 0, 1, u"hit");
    Enter(s, 0, 5, u"hit");
    CCFindData f;
    f.m_find = u"hit";
    f.m_curCol = f.m_startCol = 0;
    f.m_curRow = f.m_startRow = 3;
    // Starting at A4, the search goes down to A6. It returns 0 for a match and leaves the match's
    // position in f.
    ASSERT_EQ(s.FindNextMatch(f, true), 0);
    EXPECT_EQ(f.m_curRow, 5);
    f.m_hits = 1;
    // The answer has to be in place before the call, because the question comes up inside it.
    // Declining returns 1 and leaves the position on A6; accepting goes round to A2.
    booktest::Answer() = IDNO;
    EXPECT_EQ(s.FindNextMatch(f, true), 1);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], u"#10047");
    EXPECT_EQ(f.m_curRow, 5);
    booktest::Answer() = IDYES;
    Shown().clear();
    ASSERT_EQ(s.FindNextMatch(f, true), 0);
    EXPECT_EQ(f.m_curRow, 1);
    EXPECT_EQ(Shown().size(), 1u);
    // Starting at the range's first cell wraps without asking.
    CCFindData g;
    g.m_find = u"absent";
    Shown().clear();
    EXPECT_EQ(s.FindNextMatch(g, true), 2);
    EXPECT_TRUE(Shown().empty());
    // The same record passed twice gives two different messages, so the order of these calls
    // matters.
    s.ShowSearchEndMessage(g);
    s.ShowSearchEndMessage(g);
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"#10048", u"#10045"}));
    Close(wb);
}

TEST_F(EditUndo, RepeatAfterAFillStartsAtTheActiveCell)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    CSFillSeries series;
    series.start.Set(1.0);
    series.step.Set(2.0);
    s.FillSeries({0, 0, 0, 2}, series);
    EXPECT_EQ(Cells(s), "A1=1 A2=3 A3=5");
    ASSERT_TRUE(s.CanRepeat());
    EXPECT_EQ(s.GetRepeatTextId(), 10131u);
    Enter(s, 2, 0, u"10");
    // The active cell C1 holds 10 and the remembered step is 2, so C1:C3 becomes 10, 12, 14 rather
    // than 1, 3, 5.
    s.RepeatLastAction({2, 0, 2, 2}, 2, 0);
    EXPECT_EQ(Text(s, 2, 1), u"12");
    EXPECT_EQ(Text(s, 2, 2), u"14");
    Close(wb);
}

// An active cell that shows no value (empty, or locked on a protected sheet) leaves the series
// starting where the repeated fill did, instead of writing empty cells over the target.
TEST_F(EditUndo, RepeatingASeriesStartsAtTheActiveCellsValueOnlyWhenItShowsOne)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    CSFillSeries series;
    series.start.Set(1.0);
    series.step.Set(2.0);
    s.FillSeries({0, 0, 0, 2}, series);
    Enter(s, 2, 0, u"old");
    // The active cell is C6, which is empty, so the series starts at 1 again and overwrites "old"
    // in C1.
    s.RepeatLastAction({2, 0, 2, 2}, 2, 5);
    EXPECT_EQ(Cells(s), "A1=1 C1=1 A2=3 C2=3 A3=5 C3=5") << "an empty active cell";

    Enter(s, 4, 9, u"100");
    CSFormat locked;
    locked.Engine().SetLock(TRUE);
    s.ApplyFormatToRange({4, 9, 4, 9}, locked, nullptr);
    // Filling again makes the series the last action to repeat, whatever the entry and the
    // formatting above have recorded. The repeat into D1:D2 must then give 1 and 3, not 100 and
    // 102.
    s.FillSeries({0, 0, 0, 2}, series);
    s.Protect(u"");
    s.RepeatLastAction({3, 0, 3, 1}, 4, 9);
    EXPECT_EQ(Text(s, 3, 0), u"1") << "a locked active cell's value stays out of it";
    EXPECT_EQ(Text(s, 3, 1), u"3");
    Close(wb);
}

TEST_F(EditUndo, RemovingCellsRunsTheLowerLevelsBookkeeping)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    Enter(s, 3, 7, u"x");
    Enter(s, 3, 8, u"y");
    s.MergeCells({3, 7, 4, 7}, nullptr);
    // The merge D8:E8 spans two columns but counts as one cell in its row. Deleting D8 must lower
    // the row, column and total counts and drop the merge, leaving only D9.
    EXPECT_EQ(s.GetRowCount(7), 1);
    s.DeleteCell(3, 7);
    EXPECT_EQ(s.GetRowCount(7), 0);
    EXPECT_EQ(s.GetColumnCount(3), 1);
    EXPECT_EQ(s.GetCellCount(), 1u);
    EXPECT_TRUE(s.GetMergedRegions().empty());
    Close(wb);
}

TEST_F(EditUndo, UndoingABlockMoveMovesItBackAndRedoMovesItAgain)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    Enter(s, 0, 0, u"a");
    Enter(s, 1, 0, u"b");
    s.MoveCells({0, 0, 1, 0}, 2, 3, 0, 0);
    EXPECT_EQ(Cells(s), "C4=a D4=b");
    EXPECT_EQ(s.GetCurrentAction(), 10126);
    s.Undo();
    EXPECT_EQ(Cells(s), "A1=a B1=b");
    ASSERT_TRUE(s.CanRedo());
    s.Redo();
    EXPECT_EQ(Cells(s), "C4=a D4=b");
    EXPECT_FALSE(s.CanRepeat());
    // A second undo after the redo shows that the redone move can itself be taken back.
    s.Undo();
    EXPECT_EQ(Cells(s), "A1=a B1=b");
    Close(wb);
}

TEST_F(EditUndo, AFillByDragIsOneStepAndCannotBeRepeated)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    Enter(s, 0, 0, u"1");
    Enter(s, 0, 1, u"2");
    Enter(s, 0, 4, u"old");
    // The target A3:A5 includes the filled cell A5. Undo must therefore both remove the new cells
    // A3 and A4 and bring back "old".
    s.FillByDrag({0, 0, 0, 1}, {0, 2, 0, 4}, CSFILL_DOWN, false);
    EXPECT_EQ(Cells(s), "A1=1 A2=2 A3=3 A4=4 A5=5");
    EXPECT_FALSE(s.CanRepeat());
    s.Undo();
    EXPECT_EQ(Cells(s), "A1=1 A2=2 A5=old");
    Close(wb);
}

// Undo brings a cleared comment back with the note it showed: the snapshot's identity was
// handed out here and binds again.
TEST_F(EditUndo, UndoingAClearBindsTheCommentsNoteAgain)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    Enter(s, 1, 1, u"noted");
    CSCell* b2 = s.FindCell(1, 1);
    b2->SetComment(std::make_unique<CSCommentData>(b2));
    b2->GetComment()->SetNote(0x0BEEF1);
    s.ClearRange({1, 1, 1, 1}, CSCLEAR_ALL);
    ASSERT_TRUE(!s.FindCell(1, 1) || !s.FindCell(1, 1)->GetComment());
    s.Undo();
    // Looked up again because the clear may have removed the cell, which would leave the earlier
    // pointer dangling.
    b2 = s.FindCell(1, 1);
    ASSERT_TRUE(b2 && b2->GetComment());
    EXPECT_EQ(b2->GetComment()->GetNoteId(), 0x0BEEF1u);
    EXPECT_EQ(b2->GetComment()->GetStoredNoteId(), 0u);
    EXPECT_EQ(Cells(s), "B2=noted");
    Close(wb);
}

// A native block on a clipboard that no window of this process owns is read as another
// process's: its comments come without notes.
TEST_F(EditUndo, TheClipboardsOwnerDecidesWhetherNotesBind)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    Enter(s, 0, 0, u"1");
    s.CopyRange({0, 0, 0, 0});
    EXPECT_TRUE(CSTable::ClipboardIsOurs());
    // EmptyClipboard gives ownership to the window that opened the clipboard. Opened with a null
    // window it ends up with no owner, so the sheet must stop regarding it as its own.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_FALSE(CSTable::ClipboardIsOurs());
    Close(wb);
}
