// Insert, delete and merge commands: bands of whole rows inserted far ones first, overlaps
// refused, the whole sheet deleted to A1, two blocks merged after one question, unmerge of the
// first range.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/views/FormatCommands.h"
#include "apps/qvcalc/views/InsertDeleteCommands.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/Module.h"
#include "platform/win/Utf.h"

#include <string>
#include <vector>

namespace {

using viewtest::ViewTest;

// Texts of the message boxes shown since set-up or the last clear. It is global because the hook,
// a plain function, has no access to the fixture.
std::vector<std::u16string> g_messages;
int Record(LPCWSTR text, UINT, UINT)
{
    g_messages.emplace_back(text ? text : u"");
    // Each box is answered with OK at once, so questions count as agreed to and no test waits for
    // a user.
    return IDOK;
}

class InsertDelete : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        g_messages.clear();
        qvmfc::SetMessageBoxHook(Record);
    }
    void TearDown() override
    {
        qvmfc::SetMessageBoxHook(nullptr);
        // A test's dialog function may hold references to its own locals, so it must be gone
        // before the next test can call it.
        CSInsertDeleteCommands::SetDirectionDialog(nullptr);
        ViewTest::TearDown();
    }
    void Command(UINT id) { ::SendMessageW(hwnd(), WM_COMMAND, id, 0); }
    std::u16string Cell(int col, int row)
    {
        int kind = 0;
        return sheet().GetCellEditText(col, row, kind);
    }
    // Finds where a text has moved to, looking only at the first 40 rows of column 0; -1 means it
    // isn't there.
    int RowOf(const std::u16string& text)
    {
        for (int r = 0; r < 40; ++r)
            if (Cell(0, r) == text)
                return r;
        return -1;
    }
    void Rows(int first, int last, bool add)
    {
        // The range runs to the sheet's last column, which makes it whole rows and not a block of
        // cells.
        const RECT r{0, first, sheet().GetLastColumn(), last};
        if (add)
            grid().AddRange(r, POINT{0, first});
        else
            grid().SelectRangeWithActive(r, POINT{0, first});
    }
};

TEST_F(InsertDelete, BandsOfRowsAreInsertedFarOnesFirst)
{
    for (int r = 0; r < 12; ++r)
        sheet().SetCellText(0, r, u"x" + std::u16string(1, char16_t(u'a' + r)));
    // Rows 3-4 and 8-9: both bands get new rows in front of the rows selected.
    for (UINT id : {ID_S_INSERT_DIALOG, ID_S_EDIT_INSERT_ROWS}) {
        // Two new rows go in front of index 2 and two in front of index 7. xc moves from 2 to 4,
        // xg from 6 to 8, and xh from 7 past both bands to 11.
        Rows(2, 3, false);
        Rows(7, 8, true);
        Command(id);
        EXPECT_EQ(RowOf(u"xc"), 4) << id;
        // This is the check that tells the order. With the near band first, xf would already stand
        // at row 7 when the second band goes in, and xg would end at 10; xh would reach 11 either
        // way.
        EXPECT_EQ(RowOf(u"xg"), 8) << id;
        EXPECT_EQ(RowOf(u"xh"), 11) << id;
        // Each band was one step.
        sheet().Undo();
        // Two undos bring the rows back, which also gives the second command the same start as the
        // first.
        sheet().Undo();
        ASSERT_EQ(RowOf(u"xc"), 2) << id;
        ASSERT_EQ(RowOf(u"xh"), 7) << id;
    }
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(InsertDelete, OverlapsAreRefusedAndBlocksAskTheirDirection)
{
    sheet().SetCellText(1, 1, u"b2");
    grid().SelectRangeWithActive(RECT{0, 0, 2, 2}, POINT{0, 0});
    // A1:C3 and B2:D4 share B2:C3. Both commands then show one message and leave the cells alone.
    grid().AddRange(RECT{1, 1, 3, 3}, POINT{1, 1});
    for (UINT id : {ID_S_EDIT_DELETE_CELLS, ID_S_EDIT_INSERT_ROWS}) {
        g_messages.clear();
        Command(id);
        ASSERT_EQ(g_messages.size(), 1u) << id;
        EXPECT_EQ(g_messages[0], u"#10069");
        EXPECT_EQ(Cell(1, 1), u"b2");
    }
    int asked = 0;
    // The dialog function gets the direction preset to 0 and may change it; its return value says
    // whether to go on. Direction 1 closes the gap from the right, so c2 moves from C2 into B2.
    CSInsertDeleteCommands::SetDirectionDialog([&](BOOL deleting, int& direction) {
        ++asked;
        EXPECT_TRUE(deleting);
        EXPECT_EQ(direction, 0);
        direction = 1;
        return TRUE;
    });
    sheet().SetCellText(2, 1, u"c2");
    grid().SelectRangeWithActive(RECT{1, 1, 1, 1}, POINT{1, 1});
    Command(ID_S_EDIT_DELETE_CELLS);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Cell(1, 1), u"c2");
    // Cancelled: nothing.
    CSInsertDeleteCommands::SetDirectionDialog([](BOOL, int&) { return FALSE; });
    Command(ID_S_EDIT_DELETE_CELLS);
    EXPECT_EQ(Cell(1, 1), u"c2");
}

TEST_F(InsertDelete, DeletingTheWholeSheetLeavesA1)
{
    sheet().SetCellText(3, 3, u"v");
    // The active cell is put at 3,3 on purpose, so that finding it at 0,0 afterwards shows the
    // command moved it.
    grid().SetCurrentRange(RECT{0, 0, sheet().GetLastColumn(), sheet().GetLastRow()}, POINT{3, 3});
    Command(ID_S_DELETE_DIALOG);
    EXPECT_EQ(Cell(3, 3), u"");
    EXPECT_EQ(grid().GetActiveCell().x, 0);
    EXPECT_EQ(grid().GetActiveCell().y, 0);
    EXPECT_EQ(grid().CountRanges(), 1);
}

TEST_F(InsertDelete, TwoBlocksMergeAfterOneQuestionAndUnmergeTakesTheFirst)
{
    grid().SetCurrentRange(RECT{0, 0, 1, 1}, POINT{0, 0});
    grid().AddRange(RECT{4, 4, 5, 6}, POINT{4, 4});
    Command(ID_S_MERGE_CELLS);
    // One message covers both blocks; the hook's OK lets the merge go on.
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], u"#10029");
    EXPECT_TRUE(sheet().IsMergedRegion(CSRange{0, 0, 1, 1}));
    EXPECT_TRUE(sheet().IsMergedRegion(CSRange{4, 4, 5, 6}));
    grid().SelectRangeWithActive(RECT{5, 6, 5, 6}, POINT{5, 6});
    // The corners are given in reverse, from 5,6 back to 4,4, as when a range is dragged up and to
    // the left. The unmerge must still match the region 4,4 to 5,6.
    grid().SetCurrentRange(RECT{5, 6, 4, 4}, POINT{5, 6});
    grid().AddRange(RECT{0, 0, 1, 1}, POINT{0, 0});
    ASSERT_EQ(grid().CountRanges(), 2);
    Command(ID_S_UNMERGE_CELLS);
    EXPECT_FALSE(sheet().IsMergedRegion(CSRange{4, 4, 5, 6}));
    EXPECT_TRUE(sheet().IsMergedRegion(CSRange{0, 0, 1, 1}));
    // The active cell ends up as the first range's own, not the 0,0 passed with the range added
    // last.
    EXPECT_EQ(grid().GetActiveCell().x, 5);
    EXPECT_EQ(grid().GetActiveCell().y, 6);
}

// A block takes in the merged regions it partly meets, those an earlier block merged too, so
// that the sheet never holds two overlapping regions; undo brings the old region back.
TEST_F(InsertDelete, ABlockGrowsOverTheMergedRegionsItMeets)
{
    // C1:D2 is merged beforehand. The first block, A1:C1, meets it and grows to A1:D2; the second,
    // D2:D5, meets that result at D2, and the two become A1:D5.
    sheet().MergeCells(CSRange{2, 0, 3, 1}, nullptr);
    grid().SetCurrentRange(RECT{0, 0, 2, 0}, POINT{0, 0});
    grid().AddRange(RECT{3, 4, 3, 1}, POINT{3, 1});
    Command(ID_S_MERGE_CELLS);
    ASSERT_EQ(sheet().GetMergedRegions().size(), 1u);
    EXPECT_TRUE(sheet().IsMergedRegion(CSRange{0, 0, 3, 4})) << "C1:D2 taken in, then the second block over it";

    // A single undo takes back the whole command and restores C1:D2, not the A1:D2 passed through
    // on the way.
    Command(ID_EDIT_UNDO);
    ASSERT_EQ(sheet().GetMergedRegions().size(), 1u);
    EXPECT_TRUE(sheet().IsMergedRegion(CSRange{2, 0, 3, 1}));

    // A block inside a region, and one around it, give that region alone.
    for (const RECT block : {RECT{2, 1, 2, 1}, RECT{1, 0, 4, 2}}) {
        grid().SelectRangeWithActive(block, POINT{block.left, block.top});
        ASSERT_EQ(grid().CountRanges(), 1);
        Command(ID_S_MERGE_CENTER);
        ASSERT_EQ(sheet().GetMergedRegions().size(), 1u);
        // The block C2 lies inside C1:D2 and gives that region; B1:E3 contains it and replaces it.
        // The second round starts from the region the first one left.
        const CSRange want = block.left == 2 ? CSRange{2, 0, 3, 1} : CSRange{1, 0, 4, 2};
        EXPECT_TRUE(sheet().IsMergedRegion(want)) << block.left;
        CSFormat centred;
        grid().GetDisplayFormat(want.left, want.top, centred);
        EXPECT_EQ(centred.Record().GetHAlign(), 1) << "the anchor is centred";
    }
}

TEST_F(InsertDelete, UnmergingIsAnUndoStepAndChangesTheWorkbook)
{
    sheet().SetCellText(1, 1, u"b");
    sheet().MergeCells(CSRange{1, 1, 2, 3}, nullptr);
    // The flag is cleared after the preparation, so only the unmerge itself can set it again.
    book->SetModifiedFlag(FALSE);
    grid().SelectRangeWithActive(RECT{1, 1, 2, 3}, POINT{1, 1});
    const size_t steps = sheet().GetUndoStackSize();
    Command(ID_S_UNMERGE_CELLS);
    ASSERT_FALSE(sheet().IsMergedRegion(CSRange{1, 1, 2, 3}));
    EXPECT_TRUE(book->IsModified());
    EXPECT_EQ(sheet().GetUndoStackSize(), steps + 1);

    Command(ID_EDIT_UNDO);
    EXPECT_TRUE(sheet().IsMergedRegion(CSRange{1, 1, 2, 3}));
    EXPECT_EQ(Cell(1, 1), u"b");
    Command(ID_EDIT_REDO);
    EXPECT_FALSE(sheet().IsMergedRegion(CSRange{1, 1, 2, 3}));
}

TEST_F(InsertDelete, MergingIsOneUndoStepForAllBlocks)
{
    sheet().SetCellText(0, 0, u"a");
    // B2 isn't the top left cell of its block, so the merge covers its text; undo has to restore
    // the text as well as the regions.
    sheet().SetCellText(1, 1, u"b");
    sheet().SetCellText(4, 4, u"c");
    grid().SetCurrentRange(RECT{0, 0, 1, 1}, POINT{0, 0});
    grid().AddRange(RECT{4, 4, 5, 6}, POINT{4, 4});
    const size_t steps = sheet().GetUndoStackSize();
    Command(ID_S_MERGE_CENTER);
    ASSERT_TRUE(sheet().IsMergedRegion(CSRange{0, 0, 1, 1}));
    ASSERT_TRUE(sheet().IsMergedRegion(CSRange{4, 4, 5, 6}));
    CSFormat centred;
    grid().GetDisplayFormat(4, 4, centred);
    EXPECT_EQ(centred.Record().GetHAlign(), 1);
    // Two merges and the centring add up to a single step, so one undo is enough to remove them
    // all.
    EXPECT_EQ(sheet().GetUndoStackSize(), steps + 1);

    Command(ID_EDIT_UNDO);
    EXPECT_FALSE(sheet().IsMergedRegion(CSRange{0, 0, 1, 1}));
    EXPECT_FALSE(sheet().IsMergedRegion(CSRange{4, 4, 5, 6}));
    EXPECT_FALSE(sheet().IsInMergedRegion(5, 6));
    EXPECT_EQ(Cell(1, 1), u"b") << "the covered cell's text is back";
    CSFormat plain;
    grid().GetDisplayFormat(4, 4, plain);
    EXPECT_NE(plain.Record().GetHAlign(), 1);
    Command(ID_EDIT_REDO);
    EXPECT_TRUE(sheet().IsMergedRegion(CSRange{4, 4, 5, 6}));
}

} // namespace

namespace {

TEST_F(InsertDelete, TheStepsAreNamedByTheLanguageLibrary)
{
    HMODULE language = ::LoadLibraryW(u"QVEnu.dll");
    if (!language)
        GTEST_SKIP() << "QVEnu.dll is not built";
    HINSTANCE old = AfxGetResourceHandle();
    // The resource handle is shared by the process. It must be set back before the library is
    // freed, or later string loads would use a module that is gone.
    AfxSetResourceHandle(language);
    qvmfc::SetStringLoader(nullptr); // the library's texts, not the tests' stand-ins
    // Only the end of the undo text is compared, since the action's name comes last and other
    // words may stand before it.
    auto endsWith = [](const CString& text, std::u16string_view tail) {
        const std::u16string_view all(text.GetString(), size_t(text.GetLength()));
        return all.size() >= tail.size() && all.substr(all.size() - tail.size()) == tail;
    };
    sheet().SetCellText(0, 0, u"a");
    Rows(2, 3, false);
    Command(ID_S_EDIT_INSERT_ROWS);
    EXPECT_TRUE(endsWith(sheet().GetUndoText(), u"Insert Cells")) << qvwin::ToUtf8(sheet().GetUndoText().GetString());
    Rows(2, 3, false);
    Command(ID_S_EDIT_DELETE_ROWS);
    EXPECT_TRUE(endsWith(sheet().GetUndoText(), u"Delete Cells")) << qvwin::ToUtf8(sheet().GetUndoText().GetString());
    // Repeat names what it repeats, with its key.
    const std::u16string repeat = grid().GetRepeatText();
    EXPECT_EQ(repeat.substr(0, 7), u"Repeat ");
    // The tail is seven characters, the tab and Ctrl+Y; the tab sets the key apart in a menu item.
    EXPECT_EQ(repeat.substr(repeat.size() - 7), u"\tCtrl+Y");
    // A format is named as one, in Undo and in Repeat; the string of its action id stays the
    // table element's format caption.
    grid().SelectRange(RECT{1, 1, 2, 2});
    Command(ID_S_FONT_BOLD);
    EXPECT_TRUE(endsWith(sheet().GetUndoText(), u" Format Cells")) << qvwin::ToUtf8(sheet().GetUndoText().GetString());
    EXPECT_EQ(grid().GetRepeatText(), u"Repeat Format Cells\tCtrl+Y");
    CString caption;
    caption.LoadString(10098);
    EXPECT_EQ(caption, CString(u"Format Table Element"));
    AfxSetResourceHandle(old);
    ::FreeLibrary(language);
}

} // namespace

TEST_F(InsertDelete, TheMenuTextOffersADialogOnlyWhenTheDirectionIsAsked)
{
    // A command without a state yields a default one, so the checks below fail on its values
    // instead of on an empty optional.
    auto state = [&](UINT id) { return grid().GetCommandState(id).value_or(CSSpreadView::CommandState{}); };
    struct Case {
        const char* selection;
        bool dots;
    };
    for (const Case& c : {Case{"block", true}, Case{"rows", false}, Case{"columns", false}, Case{"mixed", false}}) {
        const std::string s = c.selection;
        if (s == "block")
            grid().SelectRangeWithActive(RECT{1, 1, 2, 2}, POINT{1, 1});
        else if (s == "rows" || s == "mixed")
            Rows(2, 3, false);
        else
            grid().SelectRangeWithActive(RECT{1, 0, 2, sheet().GetLastRow()}, POINT{1, 0});
        // Mixed is the rows selection with a whole column added. It has no single direction, so
        // insert is disabled, and the texts carry no dots.
        if (s == "mixed")
            grid().AddRange(RECT{5, 0, 5, sheet().GetLastRow()}, POINT{5, 0});
        const std::u16string dots = c.dots ? u"..." : u"";
        EXPECT_EQ(state(ID_S_INSERT_DIALOG).text, u"#10091" + dots) << s;
        EXPECT_EQ(state(ID_S_DELETE_DIALOG).text, u"#10090" + dots) << s;
        EXPECT_EQ(state(ID_S_EDIT_DELETE_CELLS).text, u"#10090" + dots) << s;
        EXPECT_EQ(state(ID_S_INSERT_DIALOG).enabled, s != "mixed") << s;
    }
    EXPECT_EQ(state(ID_S_EDIT_INSERT_ROWS).check, 0);
    // An empty text means the command offers no wording of its own, unlike the dialog commands
    // above.
    EXPECT_TRUE(state(ID_S_EDIT_INSERT_ROWS).text.empty());
}
