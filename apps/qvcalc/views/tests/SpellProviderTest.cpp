// The spelling pane's text provider: the whole used area from a single cell, the editor showing
// each cell with the word selected, a longer replacement shifting the next word, the first
// removed word, and the end of the walk.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/views/CellEdit.h"
#include "apps/qvcalc/views/SpellTextProvider.h"
#include "support/qvcells/FindData.h"

#include <string>
#include <vector>

namespace {

using viewtest::ViewTest;

// Walks a sheet's words through the spelling text provider and checks the cells, the editor's
// selection and the undo state after each correction. A test opens the editor in spelling mode,
// hands it to the provider and starts the check; each request for a word then gives 0, or 1 at the
// end. Replacing and deleting act on the word fetched last, so fetching and correcting must
// alternate in that order. The message list serves the one test in which a correction is refused.
std::vector<std::u16string> g_messages;
int Record(LPCWSTR text, UINT, UINT)
{
    g_messages.emplace_back(text ? text : u"");
    return IDOK;
}

class SpellProvider : public ViewTest {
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
    // Gives the start and the end offset in the editor's text, the end being one past the last
    // character: "dogg" alone is 0 to 4.
    std::pair<int, int> Selected()
    {
        int a = 0, b = 0;
        frame.GetActiveEditor()->GetSelection(a, b);
        return {a, b};
    }
};

TEST_F(SpellProvider, WalksTheSheetAndWritesCorrections)
{
    sheet().SetCellText(0, 0, u"teh cat sat");
    sheet().SetCellText(2, 3, u"dogg");
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    // The editor has to be open before the provider can be given it below, and it starts with the
    // text of the first cell.
    frame.BeginEdit(Cell(0, 0), CSEDIT_SPELL);
    // The range is A1 alone, yet the walk is expected to reach C4.
    CSSpellTextProvider provider(&sheet(), POINT{0, 0}, RECT{0, 0, 0, 0});
    provider.SetContextEditor(frame.GetActiveEditor());
    ASSERT_TRUE(provider.StartCheck());
    SpellItem item;
    ASSERT_EQ(provider.GetNextWord(item), 0);
    EXPECT_EQ(std::u16string(item.text), u"teh");
    SpellItem fix;
    fix.text = u"thee";
    ASSERT_TRUE(provider.ReplaceWord(fix));
    EXPECT_EQ(Cell(0, 0), u"thee cat sat");
    // "thee" is one character longer than "teh". The offset carries that difference to the words
    // after it in the cell: "cat" moves from 4..7 to 5..8.
    EXPECT_EQ(provider.GetEditOffset(), 1);
    ASSERT_EQ(provider.GetNextWord(item), 0);
    EXPECT_EQ(std::u16string(item.text), u"cat");
    EXPECT_EQ(Selected(), std::make_pair(5, 8));
    // "cat" and "sat" are handed out although they are spelled correctly: the provider delivers
    // words and does not judge them.
    ASSERT_EQ(provider.GetNextWord(item), 0);
    EXPECT_EQ(std::u16string(item.text), u"sat");
    // The next cell with words: the views select it and the editor shows its text.
    ASSERT_EQ(provider.GetNextWord(item), 0);
    EXPECT_EQ(std::u16string(item.text), u"dogg");
    EXPECT_EQ(grid().GetActiveCell().x, 2);
    EXPECT_EQ(grid().GetActiveCell().y, 3);
    EXPECT_EQ(frame.GetActiveEditor()->GetText(), u"dogg");
    EXPECT_EQ(Selected(), std::make_pair(0, 4));
    SpellItem removed;
    removed.text = u"dogg";
    // The word was the cell's whole text, so deleting it leaves the cell empty.
    ASSERT_TRUE(provider.DeleteWord(removed));
    EXPECT_EQ(Cell(2, 3), u"");
    // The end: started at the range's first cell, nothing is asked.
    EXPECT_EQ(provider.GetNextWord(item), 1);
    frame.CancelEdit();
}

TEST_F(SpellProvider, TheEditorsApostropheShiftsTheWordAndFormulasTakeNoCorrection)
{
    // The leading apostrophe keeps this a text rather than a formula. The editor shows it, so
    // offsets there run one higher than in the text behind it.
    sheet().SetCellText(0, 0, u"'=teh cat");
    // B1 lies outside the checked range A1:A2 and only feeds the formula in A2. It must still read
    // "teh" at the end.
    sheet().SetCellText(1, 0, u"teh");
    sheet().SetCellText(0, 1, u"=B1");
    grid().SelectRangeWithActive(RECT{0, 0, 0, 1}, POINT{0, 0});
    frame.BeginEdit(Cell(0, 0), CSEDIT_SPELL);
    CSSpellTextProvider provider(&sheet(), POINT{0, 0}, RECT{0, 0, 0, 1});
    provider.SetContextEditor(frame.GetActiveEditor());
    ASSERT_TRUE(provider.StartCheck());
    SpellItem item;
    ASSERT_EQ(provider.GetNextWord(item), 0);
    EXPECT_EQ(std::u16string(item.text), u"teh");
    ASSERT_EQ(frame.GetActiveEditor()->GetText(), u"'=teh cat");
    // In "=teh cat" the word is at 1..4, and with the apostrophe in front at 2..5.
    EXPECT_EQ(Selected(), std::make_pair(2, 5));
    SpellItem fix;
    fix.text = u"thee";
    ASSERT_TRUE(provider.ReplaceWord(fix));
    EXPECT_EQ(Cell(0, 0), u"'=thee cat");
    ASSERT_EQ(provider.GetNextWord(item), 0);
    EXPECT_EQ(std::u16string(item.text), u"cat");
    // Two shifts add up here. "cat" starts at 5 in "=teh cat", one more for the apostrophe and one
    // for the longer "thee" make 7.
    EXPECT_EQ(Selected(), std::make_pair(7, 10));
    // A2 shows B1's text: the formula stays.
    ASSERT_EQ(provider.GetNextWord(item), 0);
    ASSERT_EQ(provider.GetCell().y, 1);
    EXPECT_EQ(std::u16string(item.text), u"teh");
    // Writing the word back would replace the formula with plain text, so both kinds of correction
    // report failure and change neither A2 nor the cell it refers to.
    EXPECT_FALSE(provider.ReplaceWord(fix));
    EXPECT_FALSE(provider.DeleteWord(item));
    EXPECT_EQ(Cell(0, 1), u"=B1");
    EXPECT_EQ(Cell(1, 0), u"teh");
    frame.CancelEdit();
}

TEST_F(SpellProvider, TheFirstCorrectionEndsARunningReplacementStep)
{
    sheet().SetCellText(0, 0, u"teh cat");
    sheet().SetCellText(0, 5, u"cat");
    CSFormat locked;
    locked.Engine().SetLock(TRUE);
    sheet().ApplyFormatToRange({0, 0, 0, 0}, locked, nullptr);
    CCFindData find;
    find.m_find = u"cat";
    find.m_replace = u"dog";
    // The find data points straight at A6, so the replacement works on that cell without a search
    // before it.
    find.m_curCol = 0;
    find.m_curRow = 5;
    ASSERT_TRUE(sheet().ReplaceCurrentCell(find));
    // The replacement leaves its action open, so that more replacements could join the same undo
    // step. A spelling correction must not be counted into it.
    ASSERT_EQ(sheet().GetCurrentAction(), int(CSACT_REPLACE));
    ASSERT_EQ(sheet().GetUndoText(), CString(u"#10127 #10113"));
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    frame.BeginEdit(Cell(0, 0), CSEDIT_SPELL);
    CSSpellTextProvider provider(&sheet(), POINT{0, 0}, RECT{0, 0, 0, 0});
    provider.SetContextEditor(frame.GetActiveEditor());
    ASSERT_TRUE(provider.StartCheck());
    SpellItem item;
    ASSERT_EQ(provider.GetNextWord(item), 0);
    // The correction is refused in the locked cell, so nothing but the ended run names the step.
    ASSERT_TRUE(sheet().Protect(u""));
    g_messages.clear();
    // Hooked only around the refused correction, so the list holds that one message and nothing
    // from the setup.
    qvmfc::SetMessageBoxHook(Record);
    SpellItem fix;
    fix.text = u"the";
    provider.ReplaceWord(fix);
    qvmfc::SetMessageBoxHook(nullptr);
    EXPECT_EQ(g_messages, std::vector<std::u16string>{u"#10041"});
    EXPECT_EQ(Cell(0, 0), u"teh cat");
    // The refusal adds no step of its own, so the change from CSACT_REPLACE to CSACT_NONE shows
    // that the run is closed even when the correction fails.
    EXPECT_EQ(sheet().GetCurrentAction(), int(CSACT_NONE));
    EXPECT_EQ(sheet().GetUndoText(), CString(u"#10123"));
    sheet().UnProtect(u"");
    // Unlocked, the correction is a step of its own.
    provider.ReplaceWord(fix);
    // No new word was fetched: after a refusal "teh" is still the current word and the same
    // correction can be tried again.
    EXPECT_EQ(Cell(0, 0), u"the cat");
    EXPECT_NE(sheet().GetUndoText(), CString(u"#10123"));
    frame.CancelEdit();
}

} // namespace
