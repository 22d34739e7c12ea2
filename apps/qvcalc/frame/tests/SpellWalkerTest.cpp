// The spelling walker over a sheet: words of a cell and their places in the context edit, the
// offset after a longer replacement, the dialog's actions on the current word, the walk round from mid-sheet with one question, words
// split at punctuation, the code page of the language and long cell texts.
#include "apps/qvcalc/frame/SpellWalker.h"
#include "apps/qvcalc/views/RangeNameCombo.h"
#include "apps/qvcalc/views/tests/ViewTesting.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/StdControls.h"

#include <string>
#include <vector>

namespace {

using viewtest::ViewTest;

int g_asked = 0;
int AnswerYes(LPCWSTR text, UINT, UINT)
{
    if (text && std::u16string_view(text).find(u"10050") != std::u16string_view::npos)
        ++g_asked;
    return IDYES;
}

class SpellWalker : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 20}, &frame, 4001));
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        ViewTest::TearDown();
    }
    std::pair<int, int> Selected()
    {
        int a = 0, b = 0;
        edit.GetSel(a, b);
        return {a, b};
    }
    // The context edit shows the walker's cell, as the dialog engine does.
    void ShowCell(CSSpellThes& walker) { edit.SetWindowText(walker.GetCellText().c_str()); }
    CEdit edit;
};

TEST_F(SpellWalker, WordsOfACellAndTheirPlaces)
{
    sheet().SetCellText(0, 0, u"Hello, world");
    CSSpellThes walker(&sheet(), frame.m_hWnd);
    walker.InitSettings(POINT{0, 0}, RECT{0, 0, 0, 0});
    walker.SetContextEdit(edit.m_hWnd);
    std::u16string word;
    ASSERT_TRUE(walker.NextWord(word));
    ShowCell(walker);
    walker.SelectCurrentWord();
    EXPECT_EQ(word, u"Hello");
    EXPECT_EQ(Selected(), std::make_pair(0, 5));
    ASSERT_TRUE(walker.NextWord(word));
    EXPECT_EQ(word, u"world");
    EXPECT_EQ(Selected(), std::make_pair(7, 12));
    EXPECT_FALSE(walker.NextWord(word));
}

TEST_F(SpellWalker, ALongerReplacementShiftsTheLaterWords)
{
    sheet().SetCellText(0, 0, u"the cat sat");
    sheet().SetCellText(1, 0, u"on mat");
    CSSpellThes walker(&sheet(), frame.m_hWnd);
    walker.InitSettings(POINT{0, 0}, RECT{0, 0, 1, 0});
    walker.SetContextEdit(edit.m_hWnd);
    std::u16string word;
    ASSERT_TRUE(walker.NextWord(word));
    ShowCell(walker);
    ASSERT_TRUE(walker.NextWord(word));
    EXPECT_EQ(word, u"cat");
    walker.DoSpellAction(3, u"catty", 4, 7);
    EXPECT_EQ(walker.GetEditOffset(), 2);
    int kind = 0;
    EXPECT_EQ(sheet().GetCellEditText(0, 0, kind), u"the catty sat");
    ASSERT_TRUE(walker.NextWord(word));
    EXPECT_EQ(word, u"sat");
    EXPECT_EQ(Selected(), std::make_pair(10, 13));
    ASSERT_TRUE(walker.NextWord(word));
    EXPECT_EQ(word, u"on");
    EXPECT_EQ(walker.GetEditOffset(), 0);
}

TEST_F(SpellWalker, TheDialogsActionsChangeDeleteAndChangeEverywhere)
{
    sheet().SetCellText(0, 0, u"teh cat teh dog");
    sheet().SetCellText(0, 1, u"dog");
    CSSpellThes walker(&sheet(), frame.m_hWnd);
    walker.InitSettings(POINT{0, 0}, RECT{0, 0, 0, 1});
    walker.SetContextEdit(edit.m_hWnd);
    auto text = [&](int row) {
        int kind = 0;
        return sheet().GetCellEditText(0, row, kind);
    };
    struct Step {
        const char16_t* word; // found next
        int action;
        const char16_t* with;
        const char16_t* cell; // A1 afterwards
        int offset;
    };
    const size_t steps = sheet().GetUndoStackSize();
    std::u16string word;
    ASSERT_TRUE(walker.NextWord(word));
    ShowCell(walker);
    bool first = true;
    for (Step c : {Step{u"teh", 3, u"the", u"the cat teh dog", 0}, Step{u"cat", 8, u"", u"the  teh dog", -3},
                   Step{u"teh", 1, u"x", u"the  teh dog", -3}, Step{u"teh", 3, u"thee", u"the  thee dog", -2}}) {
        if (!first) {
            ASSERT_TRUE(walker.NextWord(word));
        }
        first = c.action == 1; // an unknown action leaves the word current
        EXPECT_EQ(word, c.word);
        walker.DoSpellAction(c.action, c.with, 0, 0);
        EXPECT_EQ(text(0), c.cell) << c.action;
        EXPECT_EQ(walker.GetEditOffset(), c.offset) << c.action;
    }
    // Later words are found where the changes moved them.
    ASSERT_TRUE(walker.NextWord(word));
    EXPECT_EQ(word, u"dog");
    EXPECT_EQ(Selected(), std::make_pair(10, 13));
    EXPECT_EQ(sheet().GetUndoStackSize(), steps + 3) << "each change of the cell is a step of its own";
    // Re-checking the marks changes no text; a change everywhere reaches the other cells.
    walker.DoSpellAction(7, u"", 0, 0);
    EXPECT_EQ(text(0), u"the  thee dog");
    walker.DoSpellAction(4, u"cow", 0, 0);
    EXPECT_EQ(text(1), u"cow");
}

TEST_F(SpellWalker, ACorrectionKeepsALeadingApostropheAndLeavesFormulasAlone)
{
    // The apostrophe keeps a text that would read as a formula.
    sheet().SetCellText(0, 0, u"'=teh cat");
    sheet().SetCellText(1, 0, u"teh");
    sheet().SetCellText(0, 1, u"=B1");
    CSSpellThes walker(&sheet(), frame.m_hWnd);
    walker.InitSettings(POINT{0, 0}, RECT{0, 0, 0, 1});
    walker.SetContextEdit(edit.m_hWnd);
    auto text = [&](int col, int row) {
        int kind = 0;
        return sheet().GetCellEditText(col, row, kind);
    };
    std::u16string word;
    ASSERT_TRUE(walker.NextWord(word));
    ShowCell(walker);
    EXPECT_EQ(word, u"teh");
    walker.DoSpellAction(3, u"the", 0, 0);
    EXPECT_EQ(text(0, 0), u"'=the cat");
    ASSERT_TRUE(walker.NextWord(word));
    EXPECT_EQ(word, u"cat");
    walker.DoSpellAction(8, u"", 0, 0);
    EXPECT_EQ(text(0, 0), u"'=the ");
    // A2 shows B1's text; the formula is not replaced by a corrected copy of it.
    ASSERT_TRUE(walker.NextWord(word));
    ASSERT_EQ(walker.GetCell().y, 1);
    EXPECT_EQ(word, u"teh");
    const size_t steps = sheet().GetUndoStackSize();
    walker.DoSpellAction(3, u"the", 0, 0);
    walker.DoSpellAction(8, u"", 0, 0);
    EXPECT_EQ(text(0, 1), u"=B1");
    EXPECT_EQ(text(1, 0), u"teh");
    EXPECT_EQ(sheet().GetUndoStackSize(), steps);
}

TEST_F(SpellWalker, AWalkFromMidSheetAsksOnceAndStopsAtTheStart)
{
    sheet().SetCellText(0, 0, u"one");
    sheet().SetCellText(2, 2, u"two");
    sheet().SetCellText(4, 4, u"three");
    g_asked = 0;
    qvmfc::SetMessageBoxHook(AnswerYes);
    CSSpellThes walker(&sheet(), frame.m_hWnd);
    walker.InitSettings(POINT{2, 2}, RECT{2, 2, 2, 2});
    std::vector<std::u16string> words;
    std::u16string word;
    while (walker.GetNextSpellWord(word) && words.size() < 10)
        words.push_back(word);
    EXPECT_EQ(words, (std::vector<std::u16string>{u"two", u"three", u"one"}));
    EXPECT_TRUE(walker.IsWrapped());
    qvmfc::SetMessageBoxHook(nullptr);
    // The question was asked once.
    EXPECT_EQ(g_asked, 1);
}

TEST_F(SpellWalker, PunctuationSplitsWordsAndTheLanguageChoosesTheCodePage)
{
    sheet().SetCellText(0, 0, u"don't well-known");
    CSSpellThes walker(&sheet(), frame.m_hWnd);
    walker.InitSettings(POINT{0, 0}, RECT{0, 0, 0, 0});
    std::vector<std::u16string> words;
    std::u16string word;
    while (walker.NextWord(word))
        words.push_back(word);
    EXPECT_EQ(words, (std::vector<std::u16string>{u"don", u"t", u"well", u"known"}));
    EXPECT_EQ(walker.GetCodePage(), 1252);
    CSAppSettings::Get().spellLanguage = 18;
    walker.InitSettings(POINT{0, 0}, RECT{0, 0, 0, 0});
    EXPECT_EQ(walker.GetCodePage(), 28595);
}

TEST_F(SpellWalker, ALongCellTextStaysWithinTheBuffer)
{
    std::u16string text;
    while (text.size() < 5000)
        text += u"abcdefghi ";
    sheet().SetCellText(0, 0, text);
    CSSpellThes walker(&sheet(), frame.m_hWnd);
    walker.InitSettings(POINT{0, 0}, RECT{0, 0, 0, 0});
    std::u16string word;
    int count = 0;
    while (walker.NextWord(word))
        ++count;
    EXPECT_LE(walker.GetCellText().size(), size_t(CSSpellThes::kTextCapacity));
    // The last word is cut where the buffer ends.
    EXPECT_EQ(count, (CSSpellThes::kTextCapacity + 9) / 10);
}

TEST_F(SpellWalker, TheNameBoxShowsEachCellTheWalkVisits)
{
    ASSERT_TRUE(frame.GetNameBox()->Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, RECT{0, 0, 120, 200}, &frame, 40101));
    sheet().SetCellText(1, 1, u"first");
    sheet().SetCellText(3, 1, u"!!");
    sheet().SetCellText(2, 4, u"second");
    CSSpellThes walker(&sheet(), frame.m_hWnd);
    walker.InitSettings(POINT{0, 0}, RECT{0, 0, 0, 0});
    auto shown = [&] {
        CString text;
        frame.GetNameBox()->GetWindowText(text);
        return std::u16string(text.GetString(), size_t(text.GetLength()));
    };
    std::u16string word;
    ASSERT_TRUE(walker.NextWord(word));
    EXPECT_EQ(shown(), u"B2");
    // Past a cell without words, to the next word's cell.
    ASSERT_TRUE(walker.NextWord(word));
    EXPECT_EQ(word, u"second");
    EXPECT_EQ(shown(), u"C5");
}

} // namespace
