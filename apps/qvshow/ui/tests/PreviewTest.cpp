#include "apps/qvshow/ui/SSPreviewWnd.h"

#include "apps/qvshow/ui/TransitionEffects.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/winmm/MmSystem.h"

#include <gtest/gtest.h>

namespace {

// A 100 x 75 control subclassed by the preview, under the test clock.
class Preview : public ::testing::Test {
protected:
    void SetUp() override
    {
        UserTestClockEnableForTesting(TRUE);
        m_control = ::CreateWindowExW(0, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 75, nullptr,
                                      nullptr, nullptr, nullptr);
        ASSERT_TRUE(m_control);
        m_preview = std::make_unique<CPSSPreviewWnd>();
        ASSERT_TRUE(m_preview->SubclassWindow(m_control));
    }
    void TearDown() override
    {
        if (m_preview) {
            m_preview->DestroyWindow();
            m_preview.reset();
        }
        UserTestClockEnableForTesting(FALSE);
        TestPumpMessages();
    }
    static void Run(DWORD ms)
    {
        UserTestClockAdvanceForTesting(ms);
        TimerSettleForTesting();
        TestPumpMessages();
    }
    void Click() { ::SendMessageW(m_control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); }
    COLORREF At(int x, int y)
    {
        HDC dc = ::GetDC(m_control);
        const COLORREF c = GetPixel(dc, x, y);
        ::ReleaseDC(m_control, dc);
        return c;
    }

    HWND m_control = nullptr;
    std::unique_ptr<CPSSPreviewWnd> m_preview;
};

} // namespace

TEST_F(Preview, TheFirstClickRevealsTheFirstPictureOverTheSecond)
{
    m_preview->SetTransition(28, 2); // wipe rightward, 400 ms
    EXPECT_EQ(m_preview->Source().BitmapId(), UINT(CPSSPreview::kSecondBitmap));
    TestPumpMessages();
    const COLORREF second = At(90, 5);
    Click();
    EXPECT_EQ(m_preview->Source().BitmapId(), UINT(CPSSPreview::kFirstBitmap));
    EXPECT_TRUE(m_preview->IsRunning());
    Run(1);
    Run(200);
    const COLORREF first = At(5, 5);
    EXPECT_NE(first, second);
    EXPECT_EQ(At(90, 5), second); // the right half still shows the second picture
    Run(300);
    EXPECT_FALSE(m_preview->IsRunning());
    EXPECT_EQ(At(90, 5), first);
}

TEST_F(Preview, ClicksRestartARunExceptARandomOne)
{
    m_preview->SetTransition(1, 0);
    Click();
    Run(100);
    EXPECT_TRUE(m_preview->IsRunning());
    Click(); // restarts with the other picture
    EXPECT_TRUE(m_preview->IsRunning());
    EXPECT_EQ(m_preview->Source().BitmapId(), UINT(CPSSPreview::kSecondBitmap));

    qvshow::show::SeedRandom(5);
    m_preview->SetTransition(30, 0);
    Click();
    const CQVAnimatedObject* effect = m_preview->Effect();
    const UINT shown = m_preview->Source().BitmapId();
    if (m_preview->IsRunning()) {
        Click(); // ignored while the random run lasts
        EXPECT_EQ(m_preview->Effect(), effect);
        EXPECT_EQ(m_preview->Source().BitmapId(), shown);
    }
    Run(2000);
    EXPECT_FALSE(m_preview->IsRunning());
    Click(); // a new random effect
    EXPECT_NE(m_preview->Source().BitmapId(), shown);
}

TEST_F(Preview, TheAppearTypeSwitchesAtOnce)
{
    m_preview->SetTransition(0, 0);
    TestPumpMessages();
    const COLORREF before = At(5, 5);
    Click();
    Run(1);
    Run(1);
    EXPECT_FALSE(m_preview->IsRunning());
    EXPECT_NE(At(5, 5), before);
}
