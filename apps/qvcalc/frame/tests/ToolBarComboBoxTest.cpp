// The classic toolbar box base: a chosen item applied at once, and the toolbar keys (Enter applies, Tab moves on, Down opens the list; other keys are the box's).
#include "apps/qvcalc/frame/ToolBarComboBox.h"

#include "platform/mfcui/FrameWnd.h"
#include "platform/user/WinUser.h"

#include <gtest/gtest.h>

namespace {

class CountingBox : public CSToolBarComboBox {
public:
    void Apply() override { ++applied; }
    int applied = 0;
};

} // namespace

TEST(ToolBarComboBox, ChoicesAndKeysApplyAndMoveOn)
{
    CFrameWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"Bar", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200, nullptr, nullptr));
    CountingBox box;
    ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, CRect(0, 0, 100, 150), &frame, 40016));
    HWND next = ::CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 110, 0, 60, 20, frame.GetSafeHwnd(),
                                  reinterpret_cast<HMENU>(UINT_PTR(40017)), nullptr, nullptr);
    ASSERT_NE(next, nullptr);

    box.AddString(u"100%");
    box.AddString(u"200%");
    box.SetCurSel(1);
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(40016, CBN_SELENDOK), reinterpret_cast<LPARAM>(box.GetSafeHwnd()));
    EXPECT_EQ(box.applied, 1) << "a chosen item applies";

    MSG key{box.GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    EXPECT_TRUE(box.PreTranslateMessage(&key));
    EXPECT_EQ(box.applied, 2) << "Enter applies";
    key.wParam = VK_TAB;
    EXPECT_TRUE(box.PreTranslateMessage(&key));
    EXPECT_EQ(::GetFocus(), next) << "Tab moves to the next tab stop";
    key.wParam = VK_DOWN;
    EXPECT_TRUE(box.PreTranslateMessage(&key));
    EXPECT_TRUE(box.GetDroppedState()) << "Down opens the list";
    box.ShowDropDown(FALSE);
    key.wParam = 'A';
    EXPECT_FALSE(box.PreTranslateMessage(&key));
    EXPECT_EQ(box.applied, 2);
    box.DestroyWindow();
    frame.DestroyWindow();
}
