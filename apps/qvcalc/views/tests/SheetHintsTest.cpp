// The sheet window follows changes the sheet makes itself (not through the window's commands):
// an edited cell repaints, new widths and heights move the grid, the scroll range follows the
// used cells, nothing reaches it while view updates are off.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "platform/user/ScrollBar.h"
#include "support/qvcells/Parse.h"

namespace {

using viewtest::ViewTest;

class SheetHints : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        ::UpdateWindow(hwnd());
    }
    // The part of the window waiting to be painted (empty once painted).
    RECT Pending()
    {
        RECT r{};
        ::GetUpdateRect(hwnd(), &r, FALSE);
        return r;
    }
    bool NothingPending()
    {
        const RECT r = Pending();
        return ::IsRectEmpty(&r) != FALSE;
    }
    static bool Covers(const RECT& outer, const RECT& inner)
    {
        return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
               outer.bottom >= inner.bottom && inner.right > inner.left;
    }
};

} // namespace

TEST_F(SheetHints, AnEditedCellRepaintsItself)
{
    ASSERT_TRUE(NothingPending());
    sheet().SetCellText(2, 3, u"new");
    const RECT cell = grid().RangeToClientRect(RECT{2, 3, 2, 3}, 0);
    EXPECT_TRUE(Covers(Pending(), cell));
    ::UpdateWindow(hwnd());
    // A format over a range repaints the range.
    CSFormat bold;
    bold.Record().SetBold(true);
    sheet().ApplyFormatToRange(CSRange{1, 1, 3, 5}, bold, nullptr);
    EXPECT_TRUE(Covers(Pending(), grid().RangeToClientRect(RECT{1, 1, 3, 5}, 0)));
    ::UpdateWindow(hwnd());
    // Nothing while the sheet's view updates are off (as while it prints).
    sheet().EnableViewUpdate(FALSE);
    sheet().SetCellText(0, 0, u"quiet");
    EXPECT_TRUE(NothingPending());
    sheet().EnableViewUpdate(TRUE);
}

TEST_F(SheetHints, WidthsAndHeightsMoveTheGrid)
{
    sheet().SetColumnWidth(1, 150);
    int left = 0, right = 0;
    grid().GetColumnExtent(1, &left, &right);
    EXPECT_EQ(right - left, 150);
    int top = 0, bottom = 0;
    sheet().SetRowHeight(2, 45);
    grid().GetRowExtent(2, &top, &bottom);
    EXPECT_EQ(bottom - top, 45);
    // The cells right of the column move: the whole window repaints.
    EXPECT_TRUE(Covers(Pending(), RECT{right, 0, width, height}));
}

TEST_F(SheetHints, TheScrollRangeFollowsTheUsedCells)
{
    int low = 0, high = 0;
    ::GetScrollRange(hwnd(), SB_VERT, &low, &high);
    ASSERT_LT(high, 900);
    sheet().SetCellText(0, 900, u"far down");
    ::GetScrollRange(hwnd(), SB_VERT, &low, &high);
    EXPECT_GT(high, 900);
}

TEST_F(SheetHints, ACellWhoseConditionNamesAnotherRepaintsWhenThatOneChanges)
{
    // D8's rule tests B2; H20 is unrelated.
    sheet().SetCellText(3, 7, u"x");
    sheet().SetCellText(7, 19, u"y");
    CSConditionalFormat cf;
    auto c = CSConditionalFormat::NewCondition();
    c->op = CSCOND_FORMULA;
    c->first.reset(ParseFormula(*sheet().ctx(), u"=B2>5"));
    c->format = std::make_unique<CSFormat>();
    cf.AddCondition(std::move(c));
    cf.SetWord(7 * 256 + 3);
    sheet().ApplyConditionalFormats(CSRangeNode(&sheet(), CSRange{3, 7, 3, 7}), &cf);
    ::UpdateWindow(hwnd());
    const RECT d8 = grid().RangeToClientRect(RECT{3, 7, 3, 7}, 0);
    sheet().SetCellText(7, 20, u"1");
    EXPECT_FALSE(Covers(Pending(), d8));
    ::UpdateWindow(hwnd());
    sheet().SetCellText(1, 1, u"9");
    EXPECT_TRUE(Covers(Pending(), d8));
    ::UpdateWindow(hwnd());
    // Without its rule the cell no longer follows B2.
    sheet().ApplyConditionalFormats(CSRangeNode(&sheet(), CSRange{3, 7, 3, 7}), nullptr);
    ::UpdateWindow(hwnd());
    sheet().SetCellText(1, 1, u"1");
    EXPECT_FALSE(Covers(Pending(), d8));
}
