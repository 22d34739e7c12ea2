// The resizable dialog: registered controls follow the dialog's size by their anchors, others
// stay where the template put them.
#include "support/qvtool/misc/ResizeDialog.h"

#include "platform/user/WinUser.h"

#include <gtest/gtest.h>

namespace {

RECT ChildRect(HWND dialog, int id)
{
    RECT r{};
    ::GetWindowRect(::GetDlgItem(dialog, id), &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class Resizable : public CXTPResizeDialog {
public:
    Resizable() : CXTPResizeDialog(300) {}
    BOOL OnInitDialog() override
    {
        CXTPResizeDialog::OnInitDialog();
        registered = SetResize(301, SZ_TOP_LEFT, SZ_BOTTOM_RIGHT) && SetResize(302, SZ_BOTTOM_LEFT, SZ_BOTTOM_RIGHT);
        missing = SetResize(399, SZ_TOP_LEFT, SZ_BOTTOM_RIGHT);
        return TRUE;
    }
    BOOL registered = FALSE, missing = TRUE;
};

TEST(ResizeDialog, ControlsFollowTheirAnchorsAsTheDialogGrowsAndShrinks)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"host", WS_OVERLAPPED, 0, 0, 600, 600, nullptr, nullptr));
    Resizable dialog;
    ASSERT_TRUE(dialog.Create(300, &parent));
    EXPECT_TRUE(dialog.registered);
    EXPECT_FALSE(dialog.missing) << "no such control";
    RECT client{};
    ::GetClientRect(dialog.m_hWnd, &client);
    const RECT list = ChildRect(dialog.m_hWnd, 301), check = ChildRect(dialog.m_hWnd, 302),
               fixed = ChildRect(dialog.m_hWnd, 303);

    // 40 wider and 30 higher: the list grows by both, the check box moves down and stretches.
    ::SetWindowPos(dialog.m_hWnd, nullptr, 0, 0, client.right + 40, client.bottom + 30, SWP_NOZORDER | SWP_NOMOVE);
    RECT r = ChildRect(dialog.m_hWnd, 301);
    EXPECT_EQ(r.left, list.left);
    EXPECT_EQ(r.top, list.top);
    EXPECT_EQ(r.right, list.right + 40);
    EXPECT_EQ(r.bottom, list.bottom + 30);
    r = ChildRect(dialog.m_hWnd, 302);
    EXPECT_EQ(r.left, check.left);
    EXPECT_EQ(r.top, check.top + 30);
    EXPECT_EQ(r.right, check.right + 40);
    EXPECT_EQ(r.bottom, check.bottom + 30);
    r = ChildRect(dialog.m_hWnd, 303);
    EXPECT_EQ(r.left, fixed.left);
    EXPECT_EQ(r.top, fixed.top) << "not registered";

    // Back to the base size: every control is where it started; far smaller, none is inverted.
    ::SetWindowPos(dialog.m_hWnd, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOMOVE);
    r = ChildRect(dialog.m_hWnd, 301);
    EXPECT_EQ(r.right, list.right);
    EXPECT_EQ(r.bottom, list.bottom);
    ::SetWindowPos(dialog.m_hWnd, nullptr, 0, 0, 5, 5, SWP_NOZORDER | SWP_NOMOVE);
    r = ChildRect(dialog.m_hWnd, 301);
    EXPECT_GE(r.right, r.left);
    EXPECT_GE(r.bottom, r.top);
    dialog.DestroyWindow();
    parent.DestroyWindow();
}

} // namespace
