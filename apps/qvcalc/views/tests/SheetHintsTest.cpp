// The sheet window follows changes the sheet makes itself (not through the window's commands):
// an edited cell repaints, new widths and heights move the grid, the scroll range follows the
// used cells, nothing reaches it while view updates are off.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "platform/user/ScrollBar.h"
#include "support/qvcells/FindData.h"
#include "support/qvcells/Parse.h"

#include <vector>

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

// The sheet's frozen panes reach the window showing it, and another sheet's do not.
TEST_F(SheetHints, FrozenPanesReachTheWindowOfTheirSheet)
{
    sheet().SetFrozenPanes(2, 3);
    EXPECT_TRUE(grid().HasFrozenColumns());
    EXPECT_TRUE(grid().HasFrozenRows());
    sheet().SetFrozenPanes(0, 0);
    EXPECT_FALSE(grid().HasFrozenColumns());
    EXPECT_FALSE(grid().HasFrozenRows());
    ASSERT_GT(book->GetSheetCount(), 1);
    book->GetSheet(1)->SetFrozenPanes(1, 1);
    EXPECT_FALSE(grid().HasFrozenRows());
}

// A second window on the workbook: the active sheet's panes reach both, another sheet's change
// neither the panes nor the scroll place.
TEST_F(SheetHints, AnotherSheetsPanesLeaveEveryWindowAsItWas)
{
    viewtest::TestFrame second;
    ASSERT_TRUE(second.CreateEx(0, nullptr, u"Sheet:2", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, nullptr));
    auto* other = dynamic_cast<CSView*>(second.CreateView(&context, AFX_IDW_PANE_FIRST));
    ASSERT_NE(other, nullptr);
    other->MoveWindow(0, 0, width, height, FALSE);
    other->OnInitialUpdate();
    RECT client{};
    ::GetClientRect(other->m_hWnd, &client);
    CSSpreadView& otherGrid = *other->GetSpreadView();
    otherGrid.OnSize(0, client.right, client.bottom);

    sheet().SetFrozenPanes(2, 3);
    for (CSSpreadView* g : {&grid(), &otherGrid}) {
        EXPECT_TRUE(g->HasFrozenColumns());
        EXPECT_TRUE(g->HasFrozenRows());
    }
    otherGrid.SetFirstRow(40, 0);
    ASSERT_EQ(otherGrid.RowMap().m_nFirst, 40);
    ASSERT_GT(book->GetSheetCount(), 1);
    book->GetSheet(1)->SetFrozenPanes(0, 5);
    EXPECT_EQ(otherGrid.RowMap().m_nFirst, 40) << "the scroll place stays";
    EXPECT_EQ(otherGrid.FrozenRowMap().m_nLast, 2);
    EXPECT_EQ(grid().FrozenRowMap().m_nLast, 2);
    EXPECT_TRUE(grid().HasFrozenColumns());

    sheet().SetFrozenPanes(0, 0);
    EXPECT_FALSE(otherGrid.HasFrozenRows());
    EXPECT_FALSE(grid().HasFrozenColumns());
    second.SetActiveView(nullptr);
    second.DestroyWindow();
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

TEST_F(SheetHints, ASearchSelectsItsMatchInEveryViewOfTheSheet)
{
    // A second window on the same workbook.
    CCreateContext second;
    second.m_pCurrentDoc = book;
    second.m_pNewViewClass = RUNTIME_CLASS(CSView);
    viewtest::TestFrame otherFrame;
    ASSERT_TRUE(otherFrame.CreateEx(0, nullptr, u"Second", WS_OVERLAPPEDWINDOW, 700, 0, 600, 400, nullptr, nullptr));
    auto* otherView = dynamic_cast<CSView*>(otherFrame.CreateView(&second, AFX_IDW_PANE_FIRST));
    ASSERT_NE(otherView, nullptr);
    otherView->MoveWindow(0, 0, width, height, FALSE);
    otherView->OnInitialUpdate();
    CSSpreadView& other = *otherView->GetSpreadView();
    RECT client{};
    ::GetClientRect(otherView->m_hWnd, &client);
    other.OnSize(0, client.right, client.bottom);

    sheet().SetCellText(1, 40, u"needle");
    sheet().SetCellText(3, 6, u"needle");
    struct Case {
        int left, top, right, bottom; // the searched range
        RECT selected;
        POINT active;
    };
    // The whole sheet: the found cell alone; a range: the range with the found cell active.
    const Case cases[] = {
        {0, 0, CC_MAXCOL, CC_MAXROW, RECT{3, 6, 3, 6}, POINT{3, 6}},
        {0, 30, 2, 50, RECT{0, 30, 2, 50}, POINT{1, 40}},
    };
    for (const Case& c : cases) {
        for (CSSpreadView* v : {&grid(), &other})
            v->SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
        CCFindData f;
        f.m_find = u"needle";
        f.m_left = c.left, f.m_top = c.top, f.m_right = c.right, f.m_bottom = c.bottom;
        f.m_curCol = f.m_startCol = c.left;
        f.m_curRow = f.m_startRow = c.top;
        ASSERT_EQ(sheet().FindNextMatch(f, false), 0);
        for (CSSpreadView* v : {&grid(), &other}) {
            ASSERT_EQ(v->CountRanges(), 1);
            EXPECT_TRUE(EqualRect(&v->GetRangeList().front().range, &c.selected)) << c.top;
            EXPECT_EQ(v->GetActiveCell().x, c.active.x);
            EXPECT_EQ(v->GetActiveCell().y, c.active.y);
        }
    }
    // Row 41 was scrolled into both windows.
    EXPECT_GT(grid().RowMap().m_nFirst, 0);
    EXPECT_GT(other.RowMap().m_nFirst, 0);

    // Another sheet's selection leaves these views as they are.
    ASSERT_TRUE(book->InsertSheetNamed(u"Other"));
    CSDoc* hidden = nullptr;
    for (int n = 0; n < book->GetSheetCount(); ++n)
        if (book->GetSheet(n) != &sheet())
            hidden = book->GetSheet(n);
    ASSERT_NE(hidden, nullptr);
    const CSDoc* shown = grid().GetActiveSheet();
    if (hidden == shown)
        GTEST_SKIP() << "the new sheet became the shown one";
    hidden->SelectCellInViews(7, 7);
    EXPECT_EQ(grid().GetActiveCell().x, 1);
    EXPECT_EQ(other.GetActiveCell().y, 40);
    otherFrame.DestroyWindow();
}

TEST_F(SheetHints, AShortenedTextRepaintsWhereItRanAndNoFurther)
{
    sheet().SetCellText(1, 2, u"a long text that runs over a few columns");
    ::UpdateWindow(hwnd());
    ASSERT_TRUE(NothingPending());
    sheet().SetCellText(1, 2, u"x");
    const RECT c3 = grid().RangeToClientRect(RECT{2, 2, 2, 2}, 0);
    const RECT f3 = grid().RangeToClientRect(RECT{5, 2, 5, 2}, 0);
    ASSERT_LT(f3.left, width);
    EXPECT_TRUE(Covers(Pending(), c3)) << "the old text's spill";
    EXPECT_LT(Pending().right, f3.left) << "not the rest of the row";
    ::UpdateWindow(hwnd());
    // Emptying the cell between a long text and its stop lets the text run further.
    sheet().SetCellText(0, 4, u"another long text, stopped by the text in B5 until that goes");
    sheet().SetCellText(1, 4, u"b");
    ::UpdateWindow(hwnd());
    sheet().SetCellText(1, 4, u"");
    EXPECT_TRUE(Covers(Pending(), grid().RangeToClientRect(RECT{1, 4, 2, 4}, 0)));
}

TEST_F(SheetHints, AChangedCellRepaintsWhereverItsTextCanReachAPane)
{
    grid().SetFirstColumn(5, 0);
    const int last = grid().ColumnMap().m_nLast;
    ASSERT_LT(last, 30);
    struct Case {
        POINT cell;
        std::vector<int> textColumns; // text cells of the cell's row
        bool visible;
    };
    const Case cases[] = {
        {POINT{6, 1}, {}, true},              // in the window
        {POINT{1, 1}, {}, true},              // left of it, nothing stops its text
        {POINT{1, 1}, {3}, false},            // a text cell stops it before the window
        {POINT{1, 1}, {6}, true},             // the stop is inside the window
        {POINT{last + 5, 1}, {}, true},       // right of it, a right-aligned text can reach it
        {POINT{last + 5, 1}, {last + 2}, false},
        {POINT{6, 5000}, {}, false},          // a row out of the window
    };
    for (const Case& c : cases) {
        for (int col : c.textColumns)
            sheet().SetCellText(col, c.cell.y, u"t");
        EXPECT_EQ(grid().IsCellVisible(c.cell), c.visible) << c.cell.x << "," << c.cell.y;
        for (int col : c.textColumns)
            sheet().SetCellText(col, c.cell.y, u"");
    }
}

TEST(SpillRect, TheAlignmentDecidesWhereAWideTextRuns)
{
    const RECT cell{100, 0, 164, 20};
    struct Case {
        int align; // horizontal alignment, 4 for wrapped
        int width;
        RECT spill;
    };
    const Case cases[] = {
        {0, 100, RECT{100, 0, 200, 20}}, {1, 100, RECT{82, 0, 182, 20}}, {2, 100, RECT{64, 0, 164, 20}},
        {3, 100, cell},                  {4, 100, cell},                 {0, 64, cell},
    };
    for (const Case& c : cases) {
        CSFormat f;
        if (c.align == 4)
            f.Record().SetWrap(true);
        else
            f.Record().SetHAlign(c.align);
        const RECT r = CSDataView::ComputeSpillRect(cell, c.width, f);
        EXPECT_TRUE(r.left == c.spill.left && r.right == c.spill.right && r.top == 0 && r.bottom == 20)
            << c.align << " " << c.width << ": " << r.left << ".." << r.right;
    }
}
