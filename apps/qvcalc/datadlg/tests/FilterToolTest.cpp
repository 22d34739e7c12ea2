// The auto-filter in a sheet window: the toggle gives the header row its buttons, the button's
// left half opens the value list below the cell and its right half the value menu grouped by
// prefix; the entry chosen filters the rows, a cancelled custom filter keeps the criterion.
#include "apps/qvcalc/datadlg/FilterTool.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/views/CellDecorators.h"
#include "apps/qvcalc/views/GridDataCommands.h"
#include "apps/qvcalc/views/tests/ViewTesting.h"
#include "platform/user/Menu.h"

#include <string>
#include <vector>

namespace {

class FilterTool : public viewtest::ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        const char16_t* cities[] = {u"City", u"Berlin", u"Bern", u"Paris1", u"Paris2", u"Bonn"};
        for (int r = 0; r < 6; ++r) {
            sheet().SetCellText(0, r, cities[r]);
            sheet().SetCellText(1, r, r ? u"1" : u"N");
        }
        grid().MoveToCell(POINT{0, 2});
        Command(ID_S_DATA_FILTER);
    }
    void Command(UINT id)
    {
        ::SendMessageW(hwnd(), WM_COMMAND, id, 0);
        TestPumpMessages();
    }
    RECT Button(int col) { return CSDecoratorRect(CSFilterTool::kDecorator, grid().RangeToClientRect(RECT{col, 0, col, 0}, 0)); }
    void Press(POINT p)
    {
        Click(WM_LBUTTONDOWN, p);
        Click(WM_LBUTTONUP, p);
        TestPumpMessages();
    }
    POINT LeftHalf(int col)
    {
        const RECT b = Button(col);
        return POINT{b.left + 1, (b.top + b.bottom) / 2};
    }
    POINT RightHalf(int col)
    {
        const RECT b = Button(col);
        return POINT{b.right - 2, (b.top + b.bottom) / 2};
    }
    std::u16string Shown()
    {
        std::u16string out;
        for (int r = 1; r < 6; ++r)
            if (!sheet().IsRowHidden(r))
                out += sheet().GetCellDisplayText(0, r) + u";";
        return out;
    }
    CSFilterTool& Tool() { return *grid().GetFilterTool(); }
    std::vector<std::u16string> Items()
    {
        std::vector<std::u16string> out;
        for (int i = 0; Tool().GetList() && i < Tool().GetList()->GetCount(); ++i) {
            CString t;
            Tool().GetList()->GetText(i, t);
            out.emplace_back(t.GetString(), size_t(t.GetLength()));
        }
        return out;
    }
};

} // namespace

TEST_F(FilterTool, TheToggleGivesTheRegionsHeaderItsButtonsAndTakesThemAway)
{
    ASSERT_TRUE(sheet().HasAutoFilter());
    const CSRange range = sheet().GetFilterRange();
    EXPECT_EQ((std::vector<int>{range.left, range.top, range.right, range.bottom}), (std::vector<int>{0, 0, 1, 5}))
        << "a single cell grows to its region";
    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE(sheet().FindCell(0, BYTE(c))->HasDecorator(CSFilterTool::kDecorator));
    ASSERT_NE(grid().GetFilterTool(), nullptr);
    const RECT b = Button(0);
    EXPECT_TRUE(Tool().HitTest(0, POINT{b.left + 1, b.top + 1}, 1));
    EXPECT_FALSE(Tool().HitTest(0, POINT{b.left - 2, b.top + 1}, 1)) << "only the button";

    Command(ID_S_DATA_FILTER);
    EXPECT_FALSE(sheet().HasAutoFilter());
    EXPECT_FALSE(sheet().FindCell(0, 0)->HasDecorator(CSFilterTool::kDecorator));
    EXPECT_FALSE(Tool().HitTest(0, POINT{b.left + 1, b.top + 1}, 1));
}

TEST_F(FilterTool, TheListOpensBelowTheHeaderAndItsEntryFiltersTheRows)
{
    Press(LeftHalf(0));
    ASSERT_NE(Tool().GetList(), nullptr);
    // All, custom, blanks and non-blanks (the rows below the records have no cell), the values.
    EXPECT_EQ(Items(), (std::vector<std::u16string>{u"#10489", u"#10491", u"#10492", u"#10493", u"Berlin", u"Bern", u"Bonn",
                                                    u"Paris1", u"Paris2"}));
    RECT list{};
    ::GetWindowRect(Tool().GetList()->m_hWnd, &list);
    ::MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&list), 2);
    const RECT cell = grid().RangeToClientRect(RECT{0, 0, 0, 0}, 0);
    EXPECT_EQ(list.left, cell.left);
    EXPECT_EQ(list.top, cell.bottom);
    // 200 high, less the part of a row a list box of whole rows does not show.
    const int row = int(::SendMessageW(Tool().GetList()->m_hWnd, LB_GETITEMHEIGHT, 0, 0));
    EXPECT_LE(list.bottom - list.top, 200);
    EXPECT_GT(list.bottom - list.top, 200 - row);

    Tool().GetList()->SetCurSel(5);
    ::SendMessageW(Tool().GetList()->m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
    TestPumpMessages();
    EXPECT_EQ(Shown(), u"Bern;");
    EXPECT_EQ(Tool().GetList(), nullptr);

    // A custom filter cancelled keeps the column's criterion; "all" removes it.
    Press(LeftHalf(0));
    ASSERT_NE(Tool().GetList(), nullptr);
    HeadlessScriptSetForTesting({{u"#11340", IDCANCEL, {}}});
    Tool().GetList()->SetCurSel(1);
    ::SendMessageW(Tool().GetList()->m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
    TestPumpMessages();
    HeadlessScriptSetForTesting({});
    EXPECT_EQ(Shown(), u"Bern;");
    Press(LeftHalf(0));
    ASSERT_NE(Tool().GetList(), nullptr);
    // A second press on the button closes the list.
    Press(LeftHalf(0));
    EXPECT_EQ(Tool().GetList(), nullptr);
    Press(LeftHalf(0));
    Tool().GetList()->SetCurSel(0);
    ::SendMessageW(Tool().GetList()->m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
    TestPumpMessages();
    EXPECT_EQ(Shown(), u"Berlin;Bern;Paris1;Paris2;Bonn;");
}

TEST_F(FilterTool, TheRightHalfOpensTheValueMenuGroupedByPrefix)
{
    // Berl, Bern, Bonn: three items; Pari: a submenu of Paris1 (4) and Paris2 (5).
    TestPopupMenuChoose(5);
    Press(RightHalf(0));
    EXPECT_EQ(Tool().GetList(), nullptr) << "the right half never opens the list";
    EXPECT_EQ(Shown(), u"Paris2;");
    TestPopupMenuChoose(1);
    Press(RightHalf(0));
    EXPECT_EQ(Shown(), u"Berlin;");
}
