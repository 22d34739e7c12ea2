/*
 * Plays, stops and closes an AVI resource in an animation control, checking the control's state
 * after each call and the ACN_ notifications its parent collects from WM_COMMAND.
 */
#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/WinApp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CParent : public CWnd {
public:
    std::vector<WORD> codes;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // 40 is the id passed to Create below; the high word carries the notification code.
        if (LOWORD(wParam) == 40)
            codes.push_back(HIWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
};

TEST(AnimateCtrl, OpensAnAviResourceAndPlaysUntilStoppedOrClosed)
{
    InitCommonControls();
    CParent parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"p", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    CAnimateCtrl anim;
    ASSERT_TRUE(anim.Create(WS_CHILD | ACS_CENTER, CRect(0, 0, 50, 20), &parent, 40));
    EXPECT_FALSE(anim.Play(0, UINT(-1), UINT(-1))); // nothing open
    EXPECT_FALSE(anim.Open(999u));
    ASSERT_TRUE(anim.Open(310u));
    EXPECT_TRUE(anim.Play(0, UINT(-1), UINT(-1)));
    EXPECT_TRUE(anim.IsPlaying());
    EXPECT_TRUE(anim.Stop());
    EXPECT_FALSE(anim.IsPlaying());
    EXPECT_TRUE(anim.Play(0, UINT(-1), 1));
    EXPECT_TRUE(anim.Close());
    EXPECT_FALSE(anim.IsPlaying());
    // Closing during playback sends ACN_STOP just as Stop does, while the refused Play and Open
    // add nothing.
    EXPECT_EQ(parent.codes, (std::vector<WORD>{ACN_START, ACN_STOP, ACN_START, ACN_STOP}));
    parent.DestroyWindow();
}

} // namespace
