// The spelling pane's text provider: the whole used area from a single cell, the editor showing
// each cell with the word selected, a longer replacement shifting the next word, the first
// removed word, and the end of the walk.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/views/CellEdit.h"
#include "apps/qvcalc/views/SpellTextProvider.h"

#include <string>
#include <vector>

namespace {

using viewtest::ViewTest;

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
    frame.BeginEdit(Cell(0, 0), CSEDIT_SPELL);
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
    EXPECT_EQ(provider.GetEditOffset(), 1);
    ASSERT_EQ(provider.GetNextWord(item), 0);
    EXPECT_EQ(std::u16string(item.text), u"cat");
    EXPECT_EQ(Selected(), std::make_pair(5, 8));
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
    ASSERT_TRUE(provider.DeleteWord(removed));
    EXPECT_EQ(Cell(2, 3), u"");
    // The end: started at the range's first cell, nothing is asked.
    EXPECT_EQ(provider.GetNextWord(item), 1);
    frame.CancelEdit();
}

} // namespace
