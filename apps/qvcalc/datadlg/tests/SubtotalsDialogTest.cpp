/*
 * Opens the subtotals dialog on three column names and follows it from its default choices,
 * through a state with no column checked, to an accepted OK. The checks in the list drive both the
 * count and the OK button, and the result fields are filled when OK is accepted.
 */
#include "apps/qvcalc/datadlg/SubtotalsDialog.h"

#include "platform/mfcui/DialogControls.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(SubtotalsDialog, OpensOnTheFirstColumnWithTheSecondCheckedAndOkFollowsTheChecks)
{
    const std::vector<std::u16string> names{u"Region", u"Sales", u"Units"};
    CSSubtotalsDlg d;
    // The dialog is given the address of the list, so the names have to stay alive while it is in
    // use.
    d.columnNames = &names;
    ASSERT_TRUE(d.Create(CSIDD_SUBTOTALS, nullptr));
    HWND ok = ::GetDlgItem(d.m_hWnd, IDOK);
    EXPECT_EQ(::SendMessageW(::GetDlgItem(d.m_hWnd, CSIDC_SUBTOTAL_CHANGE), CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(::SendMessageW(::GetDlgItem(d.m_hWnd, CSIDC_SUBTOTAL_FUNCTION), CB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(d.List().GetCheck(1));
    EXPECT_FALSE(d.List().GetCheck(0));
    EXPECT_TRUE(::IsWindowEnabled(ok));
    EXPECT_TRUE(d.IsDlgButtonChecked(CSIDC_SUBTOTAL_BELOW));
    EXPECT_TRUE(d.IsDlgButtonChecked(CSIDC_SUBTOTAL_REPLACE));
    EXPECT_FALSE(d.IsDlgButtonChecked(CSIDC_SUBTOTAL_PAGEBREAK));

    // The last checked column unchecked: OK is disabled (and pressing it does nothing).
    d.List().SetCheck(1, false);
    EXPECT_FALSE(::IsWindowEnabled(ok));
    EXPECT_EQ(d.checkedCount, 0);
    ::SendMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // An accepted OK would have stored a function name, so the empty string shows that the press
    // was ignored.
    EXPECT_TRUE(d.functionName.empty());
    // A click on the third item checks it.
    d.List().SetCaretIndex(2);
    ::SendMessageW(d.List().m_hWnd, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(d.List().GetCheck(2));
    EXPECT_TRUE(::IsWindowEnabled(ok));

    ::SendMessageW(::GetDlgItem(d.m_hWnd, CSIDC_SUBTOTAL_FUNCTION), CB_SETCURSEL, 1, 0);
    ::SendMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(d.functionIndex, 1);
    EXPECT_EQ(d.functionName, u"COUNT");
    EXPECT_EQ(d.changeColumn, 0);
    // One flag per column in list order: Region and Sales are off, Units is on.
    EXPECT_EQ(d.subtotalColumns, (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(d.summaryBelow);
    d.DestroyWindow();
}
