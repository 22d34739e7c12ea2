// The validation drop-down in a sheet window: the button beside a list cell only, the list under
// the cell, choosing through the typed-entry path, Escape and the next cell hiding it.
#include "apps/qvcalc/datadlg/ValidationDropDown.h"

#include "apps/qvcalc/datadlg/ValidationRule.h"
#include "apps/qvcalc/views/tests/ViewTesting.h"
#include "support/qvcells/Parse.h"

#include <string>
#include <vector>

namespace {

using viewtest::ViewTest;

class DropDown : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        const std::u16string s(1, GetListSeparartor(*sheet().ctx()));
        CSValidationRule rule;
        rule.type = CSVT_LIST;
        rule.inCellList = 1;
        rule.showError = 1;
        rule.formula1 = u"red" + s + u" green " + s + s + u"blue" + s;
        sheet().SetValidationRule(1, 2, rule);
        rule.inCellList = 0;
        sheet().SetValidationRule(2, 2, rule);
        CSDoc::SetValidationHooks([this](const CSValidationRule&) { ++alerts; return IDCANCEL; }, nullptr);
    }
    void TearDown() override
    {
        CSDoc::SetValidationHooks(nullptr, nullptr);
        ViewTest::TearDown();
    }
    CSValidationListDropDown& Drop() { return grid().ValidationDropDown(); }
    std::vector<std::u16string> Entries()
    {
        std::vector<std::u16string> out;
        CSValidationListBox& list = Drop().GetList();
        for (int i = 0; i < list.GetCount(); ++i) {
            CString t;
            list.GetText(i, t);
            out.emplace_back(t.GetString(), size_t(t.GetLength()));
        }
        return out;
    }
    std::u16string Cell(int col, int row)
    {
        int kind = 0;
        return sheet().GetCellEditText(col, row, kind);
    }
    int alerts = 0;
};

TEST_F(DropDown, StandsBesideAListCellOnly)
{
    grid().MoveToCell(POINT{2, 2}); // a list rule without the in-cell flag
    EXPECT_EQ(Drop().GetState(), 0);
    grid().MoveToCell(POINT{1, 2});
    ASSERT_EQ(Drop().GetState(), CSValidationListDropDown::StateShown);
    ASSERT_NE(Drop().m_hWnd, nullptr);
    EXPECT_TRUE(Drop().IsWindowVisible());
    EXPECT_FALSE(Drop().GetList().IsWindowVisible());
    EXPECT_EQ(::GetDlgCtrlID(Drop().m_hWnd), 60844);
    EXPECT_EQ(::GetDlgCtrlID(Drop().GetList().m_hWnd), 57005);
    EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"red", u"green", u"", u"blue"}));

    // Beside the cell, as high as a scroll bar; the list under it.
    const RECT cell = grid().RangeToClientRect(RECT{1, 2, 1, 2}, 0);
    const RECT b = Drop().GetButtonRect();
    EXPECT_EQ(b.left, cell.right + 2);
    EXPECT_EQ(b.right - b.left, ::GetSystemMetrics(SM_CXHSCROLL));
    EXPECT_EQ(b.bottom, cell.bottom);
    RECT list{};
    ::GetWindowRect(Drop().GetList().m_hWnd, &list);
    ::MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&list), 2);
    EXPECT_EQ(list.top, cell.bottom + 1);
    // 112 high, less the part of a row a list box of whole rows does not show.
    const int row = int(::SendMessageW(Drop().GetList().m_hWnd, LB_GETITEMHEIGHT, 0, 0));
    EXPECT_LE(list.bottom - list.top, 112);
    EXPECT_GT(list.bottom - list.top, 112 - row);
    EXPECT_EQ(list.left, cell.left);

    // Another cell hides it.
    grid().MoveToCell(POINT{4, 4});
    EXPECT_EQ(Drop().GetState(), 0);
    EXPECT_FALSE(Drop().IsWindowVisible());
}

TEST_F(DropDown, ChoosingEntersTheValueAsTyped)
{
    grid().MoveToCell(POINT{1, 2});
    ::SendMessageW(Drop().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    EXPECT_EQ(Drop().GetState(), CSValidationListDropDown::StateShown | CSValidationListDropDown::StateOpen);
    EXPECT_TRUE(Drop().GetList().IsWindowVisible());
    // Escape closes the list; the button stays.
    ::SendMessageW(Drop().GetList().m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(Drop().GetState(), CSValidationListDropDown::StateShown);
    EXPECT_FALSE(Drop().GetList().IsWindowVisible());

    Drop().OpenList();
    Drop().GetList().SetCurSel(1);
    book->SetModifiedFlag(FALSE);
    ::SendMessageW(Drop().GetList().m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(Cell(1, 2), u"green");
    EXPECT_TRUE(book->IsModified());
    EXPECT_EQ(Drop().GetState(), CSValidationListDropDown::StateShown);
    EXPECT_EQ(alerts, 0);

    // The rule tests a chosen entry like a typed one: one the rule no longer allows is refused.
    Drop().OpenList();
    Drop().GetList().AddString(u"purple");
    Drop().GetList().SetCurSel(4);
    ::SendMessageW(Drop().GetList().m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(Cell(1, 2), u"green");
}

} // namespace
