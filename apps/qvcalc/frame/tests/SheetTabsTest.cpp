/*
 * Checks the tab strip's logic without a window, by exact numbers. The fixture gives the strip a
 * measure of 7 pixels a letter and a callback that stores each notification, then adds three tabs.
 * Resizing decides whether the tabs overflow, and with that which scroll buttons work and how far
 * the offset can go. Switching tabs by ActivateTab stays silent, while clicks that change the
 * active tab report through the callback. The colour and track width functions are tested on their
 * own, without a strip.
 */
#include "apps/qvcalc/frame/SheetTabs.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Red sits in the lowest byte: (200, 100, 50) becomes 0x3264C8. The arguments must be 0 to 255, as
// nothing masks them.
constexpr COLORREF Rgb(int r, int g, int b)
{
    return COLORREF(r | (g << 8) | (b << 16));
}

// Three tabs of 62 pixels (six letters of 7 pixels, plus the padding) behind four 17-pixel
// buttons: the tab area starts at 68 and the last tab ends at 68 + 3 * 62 - 2 * 5 = 244.
class SheetTabsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The measure is in place before the first label goes in, so the tabs get their widths
        // from it and not from a real font.
        tabs.SetMeasure([](std::u16string_view label) { return 7 * int(label.size()); });
        tabs.SetNotify([this](UINT message, WPARAM w) { told.emplace_back(message, int(w)); });
        tabs.SetButtons(CSSheetTabs::kAllButtons, 17);
        tabs.Resize(400, 17);
        for (const char16_t* label : {u"Sheet1", u"Sheet2", u"Sheet3"})
            tabs.InsertTab(tabs.GetCount(), label);
    }
    std::vector<bool> Selected() const
    {
        std::vector<bool> out;
        for (int i = 0; i < tabs.GetCount(); ++i)
            out.push_back(tabs.GetTab(i)->selected);
        return out;
    }

    CSSheetTabs tabs;
    std::vector<std::pair<UINT, int>> told;
};

TEST_F(SheetTabsTest, TabsOverlapAndTheLeftOneWinsTheOverlap)
{
    // The second tab starts 5 pixels before the first one ends: 68 + 62 - 5 = 125.
    const RECT first = tabs.TabBox(0), second = tabs.TabBox(1);
    EXPECT_EQ(first.left, 68);
    EXPECT_EQ(first.right, 130);
    EXPECT_EQ(second.left, 125);
    const struct {
        POINT pt;
        int tab;
    } cases[] = {
        {{127, 0}, 0},  // the overlap at the top: the left tab
        {{128, 8}, 1},  // halfway down the first tab's slant has passed
        {{69, 16}, -1}, // the bottom corner's slant
        {{300, 5}, -1}, // past the last tab
        {{20, 5}, -1},  // a button
    };
    for (const auto& c : cases)
        EXPECT_EQ(tabs.HitTest(c.pt), c.tab) << c.pt.x << "," << c.pt.y;
    // With 17 pixels a button, x = 20 falls in the second and x = 60 in the fourth; 70 is already
    // in the tab area.
    EXPECT_EQ(tabs.ButtonAt(POINT{20, 5}), UINT(CSSheetTabs::kPrevious));
    EXPECT_EQ(tabs.ButtonAt(POINT{60, 5}), UINT(CSSheetTabs::kLast));
    EXPECT_EQ(tabs.ButtonAt(POINT{70, 5}), 0u);
}

TEST_F(SheetTabsTest, TheButtonsScrollWithinTheTabsAndDisableAtEitherEnd)
{
    EXPECT_EQ(tabs.GetDisabledButtons(), UINT(CSSheetTabs::kAllButtons)) << "all tabs fit";
    EXPECT_EQ(tabs.PressButton(CSSheetTabs::kNext), 0);

    tabs.Resize(168, 17); // a 100-pixel area: the last tab ends 76 pixels beyond it
    EXPECT_EQ(tabs.GetDisabledButtons(), UINT(CSSheetTabs::kFirst | CSSheetTabs::kPrevious));
    // A press returns the change of the offset, not the offset itself. After the first 10 pixels
    // the last button has only 66 of the 76 left to go, and the first button then returns all 76.
    EXPECT_EQ(tabs.PressButton(CSSheetTabs::kNext), -10);
    EXPECT_EQ(tabs.GetDisabledButtons(), 0u);
    EXPECT_EQ(tabs.PressButton(CSSheetTabs::kLast), -66);
    EXPECT_EQ(tabs.GetOffset(), -76);
    EXPECT_EQ(tabs.GetDisabledButtons(), UINT(CSSheetTabs::kNext | CSSheetTabs::kLast));
    EXPECT_EQ(tabs.PressButton(CSSheetTabs::kNext), 0) << "disabled";
    EXPECT_EQ(tabs.PressButton(CSSheetTabs::kFirst), 76);

    // Bringing a tab into view keeps a margin but never scrolls past the ends.
    tabs.ActivateTab(2);
    // The margin of 20 would ask for -96, but the scroll stops where the last tab's end meets the
    // strip's: 244 - 168 = 76.
    EXPECT_EQ(tabs.GetOffset(), -76);
    tabs.ActivateTab(1);
    // The second tab starts at 125 and should start at 68 + 20 = 88, which makes the offset 88 -
    // 125 = -37.
    EXPECT_EQ(tabs.GetOffset(), -37) << "its left end comes in, 20 pixels from the buttons";
    tabs.ActivateTab(2);
    tabs.ActivateTab(2);
    EXPECT_EQ(tabs.GetOffset(), -76) << "already in view";
    tabs.ActivateTab(0);
    EXPECT_EQ(tabs.GetOffset(), 0);
    EXPECT_TRUE(told.empty()) << "the program's own switch is not reported back";

    // A wider strip takes the offset back within the tabs.
    tabs.PressButton(CSSheetTabs::kLast);
    tabs.Resize(200, 17);
    // At a width of 200 only 244 - 200 = 44 pixels lie outside, so the old offset of -76 would
    // leave a gap behind the last tab.
    EXPECT_EQ(tabs.GetOffset(), -44);
    tabs.Resize(400, 17);
    EXPECT_EQ(tabs.GetOffset(), 0);
    EXPECT_EQ(tabs.GetDisabledButtons(), UINT(CSSheetTabs::kAllButtons));
}

TEST_F(SheetTabsTest, ClicksSelectAndActivateByTheirKeys)
{
    tabs.ActivateTab(0);
    tabs.Click(0, false, false);
    EXPECT_TRUE(told.empty()) << "the active tab again";

    // The second argument toggles one tab and leaves the active tab as it is, so no notification
    // follows.
    tabs.Click(2, true, false);
    EXPECT_EQ(Selected(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(tabs.GetActiveTab(), 0);
    // Toggling the active tab off takes it out of the selection but keeps its index. IsActiveValid
    // is what tells the two states apart.
    tabs.Click(0, true, false);
    EXPECT_EQ(Selected(), (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(tabs.IsActiveValid());
    EXPECT_TRUE(told.empty());

    // The third argument selects a range and replaces the old selection. It starts at tab 0, which
    // is still the active index although it was toggled off.
    tabs.Click(1, false, true);
    EXPECT_EQ(Selected(), (std::vector<bool>{true, true, false})) << "from the active tab to the clicked one";
    EXPECT_EQ(tabs.GetActiveTab(), 1);
    EXPECT_TRUE(tabs.IsActiveValid());

    tabs.Click(2, false, false);
    EXPECT_EQ(Selected(), (std::vector<bool>{false, false, true}));
    tabs.ClearTabSelection();
    EXPECT_EQ(Selected(), (std::vector<bool>{false, false, false}));
    // 390 lies past the last tab's end at 244 and is reported with 0; 150 lies in the second tab
    // and is reported with 1. The click on index 7, where no tab exists, adds nothing to the list.
    tabs.DoubleClick(POINT{390, 5});
    tabs.DoubleClick(POINT{150, 5});
    tabs.Click(7, false, false);
    const std::vector<std::pair<UINT, int>> expected{
        {CSSheetTabs::kActivated, 1},        {CSSheetTabs::kActivated, 2},     {CSSheetTabs::kSelectionCleared, 0},
        {CSSheetTabs::kDoubleClicked, 0}, {CSSheetTabs::kDoubleClicked, 1},
    };
    EXPECT_EQ(told, expected);
}

TEST_F(SheetTabsTest, EditsKeepTheActiveTabAndTheWidths)
{
    tabs.ActivateTab(1);
    tabs.InsertTab(0, u"New");
    // A tab inserted before the active one moves it up, so the index must change from 1 to 2.
    EXPECT_EQ(tabs.GetActiveTab(), 2) << "the same sheet stays active";
    // Three letters make 3 * 7 = 21, plus 20 of padding; the longer label gives 42 + 20 = 62.
    EXPECT_EQ(tabs.GetTab(0)->width, 41);
    tabs.SetLabel(0, u"Longer");
    EXPECT_EQ(tabs.GetTab(0)->width, 62);
    // This deletes the active tab itself. The last sheet moves into index 2 and becomes both
    // active and selected.
    tabs.DeleteTab(2);
    EXPECT_EQ(tabs.GetActiveTab(), 2) << "the tab now at its place";
    EXPECT_TRUE(tabs.GetTab(2)->selected);
    while (tabs.GetCount() > 0)
        tabs.DeleteTab(0);
    // An empty strip has to answer the same calls as a full one: no valid active tab, all buttons
    // disabled, no scrolling and no hit.
    EXPECT_FALSE(tabs.IsActiveValid());
    EXPECT_EQ(tabs.GetDisabledButtons(), UINT(CSSheetTabs::kAllButtons));
    EXPECT_EQ(tabs.PressButton(CSSheetTabs::kLast), 0);
    EXPECT_EQ(tabs.HitTest(POINT{70, 2}), -1);
}

// A light colour gets black text and a shade 70 darker per channel, a dark one white text and a
// shade 70 lighter. In the dark red, 250 + 70 would pass 255, so the channel becomes 249, while 10
// becomes 80.
TEST(SheetTabColours, TextAndCheckerboardShadeFollowTheColoursLightness)
{
    const struct {
        COLORREF tab, text, shade;
    } cases[] = {
        {Rgb(255, 255, 255), Rgb(0, 0, 0), Rgb(185, 185, 185)},
        {Rgb(0, 0, 0), Rgb(255, 255, 255), Rgb(70, 70, 70)},
        {Rgb(200, 100, 50), Rgb(0, 0, 0), Rgb(130, 30, 50)},     // light: a channel below 70 stays
        {Rgb(250, 10, 10), Rgb(255, 255, 255), Rgb(249, 80, 80)}, // dark: one that would overflow drops by 1
        {Rgb(100, 70, 100), Rgb(255, 255, 255), Rgb(170, 140, 170)}, // exactly 380 counts as dark
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CSSheetTabs::TextColor(c.tab), c.text) << std::hex << c.tab;
        EXPECT_EQ(CSSheetTabs::ContrastShade(c.tab), c.shade) << std::hex << c.tab;
    }
    // The minimum is five button widths, 5 * 17 = 85. The maximum leaves the same 85 free at the
    // other end: 500 - 85 = 415.
    EXPECT_EQ(CSSheetTabs::MinTrackWidth(17), 85);
    EXPECT_EQ(CSSheetTabs::MaxTrackWidth(500, 17), 415);
}

} // namespace
