// The new-slide dialog as a window from its template: the layout grid in place of its
// placeholder, a click choosing a layout, a double click choosing and closing, the check box
// deciding whether the dialog shows again, and the change-layout mode.
#include "apps/qvshow/ui/SlideLayouts.h"

#include "apps/qvshow/doc/Settings.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"

#include <gtest/gtest.h>

namespace {

class NewSlideDialog : public ::testing::Test {
protected:
    void SetUp() override { CPGlobalSettings::Instance().ResetForTesting(); }
    void TearDown() override
    {
        if (dialog.m_hWnd)
            dialog.DestroyWindow();
        CPGlobalSettings::Instance().ResetForTesting();
    }
    // The middle of a cell of the grid, in the grid's client coordinates.
    LPARAM CellPoint(int cell)
    {
        CPSlidesGrid& grid = dialog.GetGrid();
        const int columns = grid.GetOptions().columns;
        const CRect r = grid.CellRect(cell % columns, cell / columns);
        return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    CPNewSlideDlg dialog{2};
};

} // namespace

TEST_F(NewSlideDialog, TheGridStandsInThePlaceholderAndAClickChoosesALayout)
{
    ASSERT_TRUE(dialog.Create(CPNewSlideDlg::IDD, nullptr));
    CPSlidesGrid& grid = dialog.GetGrid();
    ASSERT_NE(grid.m_hWnd, nullptr);
    EXPECT_EQ(grid.GetDlgCtrlID(), 10023);
    EXPECT_TRUE(::GetWindowLongW(::GetDlgItem(dialog.m_hWnd, 55000), GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(grid.GetOptions().selected, 1) << "code 2 preselects row 1";
    EXPECT_EQ(grid.GetOptions().columns, 4);
    EXPECT_EQ(grid.GetOptions().rows, 5);
    EXPECT_EQ(::GetFocus(), grid.m_hWnd);
    ::SendMessageW(grid.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, CellPoint(18));
    ::SendMessageW(grid.m_hWnd, WM_LBUTTONUP, 0, CellPoint(18));
    EXPECT_EQ(dialog.m_row, 18);
    EXPECT_EQ(dialog.GetLayout(), 22);
    // A double click chooses and ends the dialog like OK; the check box is clear, so the dialog
    // stays on.
    ::SendMessageW(grid.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, CellPoint(19));
    ::SendMessageW(grid.m_hWnd, WM_LBUTTONUP, 0, CellPoint(19));
    ::SendMessageW(grid.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, CellPoint(19));
    EXPECT_EQ(dialog.GetLayout(), 28);
    EXPECT_EQ(CPGlobalSettings::Instance().newSlideDialog, 1);
}

TEST_F(NewSlideDialog, TheCheckBoxTurnsTheDialogOffAndTheChangeModeHidesIt)
{
    HeadlessScriptSetForTesting({{u"#17180", IDOK, {{55000, u"1"}}}});
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(CPGlobalSettings::Instance().newSlideDialog, 0);
    EXPECT_EQ(dialog.GetLayout(), 3);

    CPNewSlideDlg change(1, 22);
    ASSERT_TRUE(change.Create(CPNewSlideDlg::IDD, nullptr));
    EXPECT_FALSE(::GetWindowLongW(::GetDlgItem(change.m_hWnd, 55000), GWL_STYLE) & WS_VISIBLE) << "the check box is hidden";
    EXPECT_EQ(change.GetGrid().GetOptions().selected, 18);
    change.DestroyWindow();
    HeadlessScriptSetForTesting({});
}
