// A chart sheet's chart stays put under small resizes and returns to 90 % of the window, centred,
// under larger ones; it prints on one page fitted to the printable area.
#include "apps/qvcalc/views/ChartSheetGeometry.h"

#include <gtest/gtest.h>

namespace {

using chartsheet::DRect;

TEST(ChartSheetGeometry, SmallResizesKeepTheChartLargerOnesRecentreIt)
{
    const DRect page = chartsheet::PageOfWindow(800, 600);
    EXPECT_EQ(page, (DRect{0, 0, 600, 450}));
    const DRect fitted = chartsheet::FitChartToPage(page, DRect{});
    EXPECT_EQ(fitted, (DRect{30, 22.5, 570, 427.5})) << "90 %, centred";
    const struct {
        int width, height;
        bool moves;
    } cases[] = {{808, 600, false}, {800, 610, false}, {820, 600, true}, {700, 500, true}};
    for (const auto& c : cases) {
        const DRect now = chartsheet::FitChartToPage(chartsheet::PageOfWindow(c.width, c.height), fitted);
        EXPECT_EQ(now != fitted, c.moves) << c.width << "x" << c.height;
    }
}

TEST(ChartSheetGeometry, OnePageFittedWithItsProportions)
{
    const DRect page{0, 0, 600, 300};
    const DRect printed = chartsheet::FitPageToPrintable(page, DRect{100, 100, 1100, 1500});
    EXPECT_DOUBLE_EQ(printed.Width(), 1000) << "the width fills the printable area";
    EXPECT_DOUBLE_EQ(printed.Height(), 500);
    EXPECT_DOUBLE_EQ((printed.top + printed.bottom) / 2, 800) << "centred";
    EXPECT_EQ(chartsheet::FitPageToPrintable(DRect{}, DRect{1, 2, 3, 4}), (DRect{1, 2, 3, 4}));
}

} // namespace
