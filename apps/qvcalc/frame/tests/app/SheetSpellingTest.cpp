// The sheets' spelling command, from the menus and from the status bar's spelling menu: the
// spelling pane opens on the first wrong word of the current range with the cell in spelling
// entry, a second command ends the session and the entry, a correction reaches the cell, and the
// command's rules (one range, a sheet holding cells).
#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/frame/SheetSpelling.h"
#include "apps/qvcalc/frame/StatusBar.h"
#include "apps/qvcalc/frame/tests/app/ProgramTesting.h"
#include "libs/qvcore/panes/SpellPanes.h"
#include "support/qvspell/Speller.h"

namespace {

// Both ids reach the same command: the first test starts the session with this one and ends it
// with the other.
constexpr UINT kSpelling = 37028;
constexpr UINT kCheckSpelling = 42055;

// Adds the application's speller to the running program and skips the test when a plain English
// word isn't accepted. Commands go to the view, and results are read back from the pane, the
// grid's edit mode and the cells.
class SheetSpelling : public frametest::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A failed assertion in the base SetUp returns only from that function, so without this
        // check the code below would go on with null pointers.
        if (HasFatalFailure())
            return;
        speller = app->GetSpeller();
        ASSERT_NE(speller, nullptr);
        SpellItem probe;
        probe.text = u"hello";
        // Kind 0 is the result for a correctly spelt word. A skip here still runs TearDown.
        if (speller->spellWord(probe).kind != 0)
            GTEST_SKIP() << "no English dictionary";
    }
    void TearDown() override
    {
        // The session is ended while its sheet still exists, since the base TearDown closes the
        // documents. The pointer is null if SetUp stopped early.
        if (speller)
            speller->endSpell();
        ProgramTest::TearDown();
    }
    void ViewCommand(UINT id)
    {
        view->SendMessage(WM_COMMAND, id, 0);
        TestPumpMessages();
    }
    CSFrameData& data() { return *grid().GetFrameData(); }
    // Yields an empty string when the pane or its word item is missing, so a comparison fails
    // instead of crashing.
    std::u16string PaneWord()
    {
        CQVSpellPane* pane = FramePane<CQVSpellPane>();
        CXTPTaskPanelGroupItem* item = pane ? pane->FindItem(CQVSpellPane::ItemWord) : nullptr;
        return item ? std::u16string(item->GetCaption().GetString()) : u"";
    }
    CSpeller* speller = nullptr;
};

} // namespace

TEST_F(SheetSpelling, TheCommandOpensThePaneOnTheRangesFirstWrongWordAndASecondOneEndsIt)
{
    sheet->SetCellText(0, 0, u"the cat");
    sheet->SetCellText(1, 1, u"teh dogg");
    sheet->SetCellText(5, 5, u"qzxvb"); // outside the range
    // The active cell holds only correct words, so the walk has to move on to column 1, row 1 to
    // find "teh".
    grid().SelectRangeWithActive(RECT{0, 0, 2, 2}, POINT{0, 0});
    ASSERT_TRUE(grid().IsCommandEnabled(kSpelling));
    ViewCommand(kSpelling);
    ASSERT_TRUE(speller->isInSpell());
    CQVSpellPane* pane = FramePane<CQVSpellPane>();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(panes->getActivePane(), pane);
    EXPECT_EQ(PaneWord(), u"teh");
    EXPECT_EQ(data().GetEditMode(), CSEDIT_SPELL);
    EXPECT_EQ(grid().GetActiveCell().x, 1);
    EXPECT_EQ(grid().GetActiveCell().y, 1);
    EXPECT_EQ(GetSheetSpellingSheet(), sheet);
    EXPECT_TRUE(grid().IsCommandEnabled(kSpelling)) << "while the cell is in spelling entry";

    // A correction from the pane goes into the cell; the walk goes on.
    SpellItem fix;
    fix.text = u"the";
    speller->change(fix);
    // "teh dogg" has become "the dogg", and the walk resumes in the same cell, stopping at its
    // second word.
    speller->doSpell();
    EXPECT_EQ(Text(1, 1), u"the dogg");
    EXPECT_EQ(PaneWord(), u"dogg");

    // "dogg" is still unresolved, so it is the command that ends the session and not the end of
    // the range.
    ViewCommand(kCheckSpelling);
    EXPECT_FALSE(speller->isInSpell());
    EXPECT_EQ(data().GetEditMode(), CSEDIT_NONE) << "the entry ends with the session";
    EXPECT_EQ(GetSheetSpellingSheet(), nullptr);
    EXPECT_EQ(Text(5, 5), u"qzxvb");
}

TEST_F(SheetSpelling, TheStatusBarsMenuCommandReachesTheSheetAndTheWalksEndLeavesTheEntry)
{
    sheet->SetCellText(0, 0, u"wrld");
    // The rectangle's bounds are inclusive: all zeros select exactly one cell.
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    // No sheet is passed, so the call has to find the active one by itself.
    CSStatusBarImpl::ForwardSpellingCommand();
    TestPumpMessages();
    ASSERT_TRUE(speller->isInSpell());
    EXPECT_EQ(PaneWord(), u"wrld");
    SpellItem word;
    word.text = u"wrld";
    speller->ignore(word);
    speller->doSpell();
    EXPECT_FALSE(speller->isInSpell()) << "the range held one word";
    EXPECT_EQ(data().GetEditMode(), CSEDIT_NONE);
}

TEST_F(SheetSpelling, TheCommandNeedsOneRangeAndACell)
{
    EXPECT_FALSE(grid().IsCommandEnabled(kSpelling)) << "an empty sheet";
    // Sent although disabled, to show that the handler refuses as well as the enabling check.
    ViewCommand(kSpelling);
    EXPECT_FALSE(speller->isInSpell());
    sheet->SetCellText(0, 0, u"teh");
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    // The first range holds a misspelt word, so the refusal can only come from the number of
    // ranges.
    grid().AddRange(RECT{3, 3, 4, 4}, POINT{3, 3});
    EXPECT_FALSE(grid().IsCommandEnabled(kSpelling)) << "two ranges";
    ViewCommand(kSpelling);
    EXPECT_FALSE(speller->isInSpell());
    // Back to one range, which leaves the open edit as the only reason for the refusal below.
    // Ordinary entry blocks the command, while spelling entry in the first test doesn't.
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    data().BeginEdit(u"x", CSEDIT_EDIT);
    EXPECT_FALSE(grid().IsCommandEnabled(kSpelling)) << "a cell being edited";
    data().CancelEdit();
    EXPECT_TRUE(grid().IsCommandEnabled(kSpelling));
}
