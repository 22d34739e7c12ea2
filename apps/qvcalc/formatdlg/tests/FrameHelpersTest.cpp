// The frames' small helpers: a bar control by its id block, nested progress on one status bar,
// the built-in function by id and the picker's automatic colour.
#include "apps/qvcalc/formatdlg/FrameHelpers.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/StdControls.h"
#include "platform/mfcui/ToolBar.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Functions.h"
#include "support/qvshare/ui/ProgressStatusBar.h"

#include <gtest/gtest.h>

#include <string>

// The asked id need not belong to a control: 40020 has none, yet it leads to the controls whose
// ids share its block. The bar hangs under the frame, and the lookup starts from the frame.
TEST(FrameHelpers, BarControlsAreFoundByTheirIdBlock)
{
    CFrameWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"Main", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr));
    CToolBar bar;
    ASSERT_TRUE(bar.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0xE800));
    CEdit low, high, other;
    // The higher id is created first, so finding 40016 below shows that id order decides and not
    // the order of creation.
    ASSERT_TRUE(high.Create(WS_CHILD, CRect(0, 0, 10, 10), &bar, 40031));
    ASSERT_TRUE(low.Create(WS_CHILD, CRect(0, 0, 10, 10), &bar, 40016));
    ASSERT_TRUE(other.Create(WS_CHILD, CRect(0, 0, 10, 10), &bar, 40032));
    CWnd* found = FindBarChildById(&frame, 40020);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->m_hWnd, low.m_hWnd) << "ids are tried upwards";
    // With 40016 gone, the same question moves on to 40031, the next id that has a control.
    low.DestroyWindow();
    found = FindBarChildById(&frame, 40020);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->m_hWnd, high.m_hWnd);
    // Neither remaining control, 40031 or 40032, answers for 40064, and a null frame gives null as
    // well.
    EXPECT_EQ(FindBarChildById(&frame, 40064), nullptr);
    EXPECT_EQ(FindBarChildById(nullptr, 40016), nullptr);
    high.DestroyWindow();
    other.DestroyWindow();
    bar.DestroyWindow();
    frame.DestroyWindow();
}

TEST(FrameHelpers, NestedProgressShowsOneDisplay)
{
    CFrameWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"Main", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr));
    CXProgressStatusBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    CSFrameProgress progress(&bar);
    progress.Begin(u"Loading");
    progress.SetRange(50);
    // The second Begin raises the depth from 1 to 2 but leaves the display and its range of 50 as
    // they are.
    progress.Begin(u"Inner");
    progress.SetPos(40); // only the outermost level moves the display
    EXPECT_EQ(progress.GetDepth(), 2);
    EXPECT_TRUE(bar.IsProgressShown());
    EXPECT_EQ(bar.GetProgressRange(), 50);
    EXPECT_EQ(bar.GetProgressPos(), 0);
    // This End only lowers the depth to 1. The display stays, and because the outer level is
    // current again, SetPos(10) moves it.
    progress.End();
    EXPECT_TRUE(bar.IsProgressShown());
    progress.SetPos(10);
    EXPECT_EQ(bar.GetProgressPos(), 10);
    progress.End();
    EXPECT_FALSE(bar.IsProgressShown());
    progress.End(); // one end too many ends nothing
    EXPECT_EQ(progress.GetDepth(), 0);

    // Suppressed, a begin does not count, so the end does not end a display begun elsewhere.
    bar.BeginProgress(u"Elsewhere");
    // The display was begun on the bar itself, so the depth here is 0. A counted Begin would let
    // the End after the suppression close that display.
    progress.SetSuppressed(true);
    progress.Begin(u"Hidden");
    progress.End();
    progress.SetSuppressed(false);
    progress.End();
    EXPECT_TRUE(bar.IsProgressShown());
    bar.EndProgress();
    bar.DestroyWindow();
    frame.DestroyWindow();
}

TEST(FrameHelpers, BuiltInFunctionsAndThePickersAutomaticColour)
{
    ASSERT_GT(GetBuiltInFuncSize(), 1);
    // Entry 1 needs a table of at least two, hence the size check before it.
    const CCFunc* second = GetBuiltInFunc()[1];
    ASSERT_NE(second, nullptr);
    ASSERT_NE(FindBuiltInFunction(second->GetId()), nullptr);
    // Ids are compared, not pointers, so the lookup need not return the very entry it was asked
    // about.
    EXPECT_EQ(FindBuiltInFunction(second->GetId())->GetId(), second->GetId());
    EXPECT_EQ(FindBuiltInFunction(0xFFFFFFF0u), nullptr);
    // By name, letter case counting.
    const std::u16string name = second->GetText();
    EXPECT_EQ(FindBuiltInFunctionIdByName(name), FindBuiltInFunction(second->GetId())->GetId());
    std::u16string lower = name;
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    // A name without capital letters equals its lowered form and would rightly be found, so it
    // can't show that case counts. The result 0 stands for no match.
    if (lower != name) {
        EXPECT_EQ(FindBuiltInFunctionIdByName(lower), 0u);
    }
    EXPECT_EQ(FindBuiltInFunctionIdByName(u"NO SUCH FUNCTION"), 0u);
    BuildAppPalettes();
    // Index 255 yields the colour of palette entry 0 with the top byte set to FF, while an
    // ordinary index such as 3 yields its palette colour unchanged.
    EXPECT_EQ(GetPickerColorRGB(255), PaletteIndexToRGB(0) | 0xFF000000u);
    EXPECT_EQ(GetPickerColorRGB(3), PaletteIndexToRGB(3));
}
