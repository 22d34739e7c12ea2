// The status-bar progress of a conversion: shown in the main frame's status bar with its caption
// and position, and the pane's text back afterwards; nothing without a main frame.
#include "apps/qvwrite/filters/FilterProgress.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/frames/WMainFrame.h"

#include <gtest/gtest.h>

namespace {

class FilterProgress : public qvwtest::AppFixture {};

TEST_F(FilterProgress, ShowsInTheStatusBarAndRestoresIt)
{
    {
        CWFilterProgress headless(14740, 10);
        EXPECT_FALSE(headless.Shown());
        headless.Set(5);
    }
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWMainFrame* frame = GetWMainFrame();
    ASSERT_NE(frame, nullptr);
    CXProgressStatusBar* bar = frame->GetStatusbar();
    ASSERT_NE(bar, nullptr);
    // The frame's bars come with the frame's own work; the bar is made here when missing.
    if (!bar->GetSafeHwnd()) {
        ASSERT_TRUE(bar->Create(frame));
        static const UINT indicators[] = {0};
        ASSERT_TRUE(bar->SetIndicators(indicators, 1));
    }
    bar->SetPaneText(0, u"Ready");
    {
        CWFilterProgress progress(14740, 10);
        ASSERT_TRUE(progress.Shown());
        EXPECT_TRUE(bar->IsProgressShown());
        EXPECT_EQ(bar->GetProgressRange(), 10);
        EXPECT_EQ(bar->GetPaneText(0), CString(u"Converting..."));
        progress.Set(7);
        EXPECT_EQ(bar->GetProgressPos(), 7);
    }
    EXPECT_FALSE(bar->IsProgressShown());
    EXPECT_EQ(bar->GetPaneText(0), CString(u"Ready"));
    Finish(*app);
}

} // namespace
