/*
 * Checks the arithmetic behind a chart axis: choosing limits and a major unit, rounding limits
 * outward, placing tick marks and turning values or date serials into label text. Most tests run a
 * table of inputs and expected results, and a fresh scale per row keeps one case's limits out of
 * the next. The scale tests set fields, call one step and read the same fields back, since the
 * scale is changed in place.
 */
#include "servers/qvchart/model/AxisScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

using namespace qvchart;

namespace {

TEST(AxisScale, DecimalExponent)
{
    // Above 1 the exponent is rounded up (11 gives 2), below 1 it is rounded down (0.05 gives -2).
    // Exactly 1 gives -1, and 0 is kept for zero, negative and infinite input.
    const std::pair<double, int> cases[] = {{5, 1},    {10, 1},    {11, 2}, {100, 2}, {1, -1}, {0.5, -1},
                                            {0.1, -1}, {0.05, -2}, {0, 0},  {-3, 0},  {std::numeric_limits<double>::infinity(), 0}};
    for (auto [x, e] : cases)
        EXPECT_EQ(DecimalExponent(x), e) << x;
}

TEST(AxisScale, AutomaticMajorUnitFollowsTheRange)
{
    // The unit is a round step that leaves a handful of parts: 30 / 5 is 6, 80 / 10 is 8, 15 / 2
    // is 7.5. The small range 0.15 gets only one and a half.
    const std::pair<double, float> cases[] = {{30, 5}, {20, 5}, {80, 10}, {100, 10}, {15, 2}, {0.5f, 0.1f}, {0.15, 0.1f}, {1, 0.2f}};
    for (auto [range, unit] : cases) {
        CAxisScale s;
        s.minimum = 0;
        s.maximum = range;
        s.needsRounding = false;
        s.AutoScale();
        EXPECT_FLOAT_EQ(s.majorUnit, unit) << range;
    }
}

TEST(AxisScale, ZeroOrBrokenRangeTakesTheDefaultOnlyWhenTheUnitIsAutomatic)
{
    // With a minimum of 3, the first value makes the range zero and the other two make it
    // unusable. All three end in the same default of 0 to 100.
    for (double high : {3.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        CAxisScale s;
        s.minimum = 3;
        s.maximum = high;
        s.AutoScale();
        EXPECT_EQ(s.minimum, 0);
        EXPECT_EQ(s.maximum, 100);
        EXPECT_EQ(s.majorUnit, 100);
        EXPECT_EQ(s.minorTickCount, 20);
    }
    // A unit set by hand switches the default off, so even the empty range 3 to 3 is left as it
    // was.
    CAxisScale fixed;
    fixed.majorUnitIsAuto = false;
    fixed.majorUnit = 7;
    fixed.minimum = fixed.maximum = 3;
    fixed.AutoScale();
    EXPECT_EQ(fixed.majorUnit, 7);
    EXPECT_EQ(fixed.maximum, 3);
}

TEST(AxisScale, RoundingPushesAutomaticLimitsOutward)
{
    struct Case {
        double value;
        bool isMaximum;
        double expected;
    };
    // With a unit of 2, a maximum of 95 stops at 96, but 5.9, only 0.1 short of 6, goes on to 8.
    // The minimum -5.9 mirrors this down to -8, while 0 stays where it is.
    const Case cases[] = {{95, true, 96}, {5.9, true, 8}, {5, false, 4}, {-5.9, false, -8}, {0, false, 0}};
    for (const Case& c : cases) {
        CAxisScale s;
        s.majorUnit = 2;
        s.minorTickCount = 4;
        (c.isMaximum ? s.maximum : s.minimum) = c.value;
        s.RoundLimitsToMajorUnit();
        EXPECT_DOUBLE_EQ(c.isMaximum ? s.maximum : s.minimum, c.expected) << c.value;
        EXPECT_FALSE(s.needsRounding);
    }
    // A major unit of 0 leaves the limits alone instead of making them infinite.
    CAxisScale zero;
    zero.majorUnit = 0;
    zero.maximum = 5;
    zero.RoundLimitsToMajorUnit();
    EXPECT_EQ(zero.maximum, 5);
}

TEST(AxisScale, TickOffsets)
{
    struct Case {
        int mark;
        int crosses;
        float major, minor;
    };
    // An axis crossing at the maximum swaps the roles of inside and outside: there the inside mark
    // has the offsets -6 and -3. No mark at all gets the same offsets as an outside one, and a
    // cross mark gets about half of them.
    const Case cases[] = {
        {QVTickMarkInside, QVAxisCrossesAutomatic, 0, 0},
        {QVTickMarkCross, QVAxisCrossesAutomatic, -3, -2},
        {QVTickMarkOutside, QVAxisCrossesAutomatic, -6, -3},
        {QVTickMarkNone, QVAxisCrossesMinimum, -6, -3},
        {QVTickMarkOutside, QVAxisCrossesMaximum, 0, 0},
        {QVTickMarkInside, QVAxisCrossesMaximum, -6, -3},
    };
    for (const Case& c : cases) {
        CAxisScale s;
        s.majorTickMark = s.minorTickMark = c.mark;
        s.crosses = c.crosses;
        EXPECT_EQ(s.MajorTickOffset(), c.major) << c.mark << " " << c.crosses;
        EXPECT_EQ(s.MinorTickOffset(), c.minor) << c.mark << " " << c.crosses;
    }
}

TEST(AxisScale, LabelTexts)
{
    EXPECT_EQ(ValueLabelText(2.5, false), u"2.5");
    // Percent labels cut the fraction towards zero instead of rounding, so 37.9 and -37.9 both
    // lose their .9. A value too large for a 32-bit integer stops at the largest one.
    EXPECT_EQ(ValueLabelText(37.9, true), u"37%");
    EXPECT_EQ(ValueLabelText(-37.9, true), u"-37%");
    EXPECT_EQ(ValueLabelText(1e300, true), u"2147483647%");
}

TEST(AxisScale, WalksAreBounded)
{
    // Marks fall at 0, 50, 100, 150, 200 and 250; the next, 300, would lie past the end.
    int n = WalkMarks(0, 280, 50, [](double, int) {});
    EXPECT_EQ(n, 6);
    // A zero, negative or non-finite step marks the start once.
    for (double step : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(WalkMarks(0, 100, step, [](double, int) {}), 1) << step;
    // A tiny step gives at most one mark per point of length.
    EXPECT_EQ(WalkMarks(0, 200, 1e-9, [](double, int) {}), 201);
    // Doubles near 1e17 are 16 apart, so adding 1 changes nothing. The walk has to notice that it
    // stands still and end after the first mark.
    EXPECT_EQ(WalkMarks(1e17, 1e17 + 100, 1, [](double, int) {}), 1);
    EXPECT_EQ(WalkMarks(10, 0, 1, [](double, int) {}), 0);
}

// The workbook rule: from 0 when the values spread over more than a sixth of the largest, a
// twentieth of headroom away from 0, at most ten parts of 1, 2 or 5 times a power of ten; once
// for new limits; no headroom where it is not asked for (a 100% scale ends at 100).
TEST(AxisScale, WorkbookRuleChoosesAsWorkbooksDo)
{
    struct Case {
        double low, high;
        bool headroom;
        double minimum, maximum;
        float major;
    };
    // Row one: 4.4 with headroom is 4.62, and ten parts of 0.5 reach 5. Row two: 5 becomes 5.25,
    // which would take eleven parts of 0.5, so the unit is 1 and the maximum 6. For 95 to 100 the
    // spread of 5 is under a sixth of 100, so the minimum stays away from 0.
    const Case cases[] = {
        {0, 4.4, true, 0, 5, 0.5f},  {0, 5, true, 0, 6, 1},      {0, 100, false, 0, 100, 10}, {0, 100, true, 0, 120, 20},
        {1, 5, true, 0, 6, 1},       {95, 100, true, 95, 101, 1}, {-4.3, 5, true, -6, 6, 2},   {-10, -2, true, -12, 0, 2},
        {3, 3, true, 0, 3.5, 0.5f},  {0, 0, true, 0, 1, 0.1f},
    };
    for (const Case& c : cases) {
        CAxisScale s;
        s.workbookRule = true;
        s.minimum = c.low;
        s.maximum = c.high;
        s.AutoScale(c.headroom);
        EXPECT_NEAR(s.minimum, c.minimum, 1e-9) << c.low << " " << c.high;
        EXPECT_NEAR(s.maximum, c.maximum, 1e-9) << c.low << " " << c.high;
        EXPECT_FLOAT_EQ(s.majorUnit, c.major) << c.low << " " << c.high;
        // Chosen once: a second layout keeps them.
        s.AutoScale(c.headroom);
        // Applying the rule to its own result would add headroom again: the 5 of the first row
        // would become 5.25 and move on to 6.
        EXPECT_NEAR(s.maximum, c.maximum, 1e-9) << c.low << " " << c.high;
    }
    CAxisScale fixed;
    fixed.workbookRule = true;
    // A maximum set by hand gets no headroom, yet the unit is still chosen: eight parts of 1,
    // where 0.5 would need sixteen.
    fixed.maximumIsAuto = false;
    fixed.minimum = 0;
    fixed.maximum = 8;
    fixed.AutoScale();
    EXPECT_EQ(fixed.maximum, 8);
    EXPECT_FLOAT_EQ(fixed.majorUnit, 1);
}

// Workbook number format codes for axis labels; what they cannot show is left to the chart.
TEST(AxisScale, AxisNumberFormats)
{
    // The section after the semicolon formats negative values and brings its own parentheses, so
    // no minus sign is added. An underscore leaves a space in place of the character after it,
    // hence the trailing blank in "3 ", and a colour such as [Red] leaves no trace in the text.
    const std::tuple<double, std::u16string_view, std::u16string_view> cases[] = {
        {2e9, u"[$$-409]#,##0.00;\\([$$-409]#,##0.00\\)", u"$2,000,000,000.00"},
        {-2e8, u"[$$-409]#,##0.00;\\([$$-409]#,##0.00\\)", u"($200,000,000.00)"},
        {0, u"[$$-409]#,##0.00;\\([$$-409]#,##0.00\\)", u"$0.00"},
        {1500, u"\"$\"#,##0", u"$1,500"},
        {12345.678, u"#,##0", u"12,346"},
        {0.25, u"0%", u"25%"},
        {0.125, u"0.0%", u"12.5%"},
        {-3, u"0_);[Red]\\(0\\)", u"(3)"},
        {3, u"0_);[Red]\\(0\\)", u"3 "},
        {-3, u"0.00", u"-3.00"},
        {0.5, u"#.0", u".5"},
        {7, u"0 \"pts\"", u"7 pts"},
        // Halves round away from zero, on the value's 15 digits (1.005 is a hair below in binary).
        {11962.5, u"#,##0", u"11,963"},
        {-2.5, u"0", u"-3"},
        {1.005, u"0.00", u"1.01"},
        {0.125, u"0.00", u"0.13"},
    };
    for (const auto& [value, code, want] : cases) {
        const auto got = FormatAxisNumber(value, code);
        ASSERT_TRUE(got.has_value()) << value;
        EXPECT_EQ(*got, want) << value;
    }
    for (std::u16string_view code : {u"", u"General", u"m/d/yy", u"0.00E+00", u"# ?/?", u"[h]:mm"})
        EXPECT_FALSE(FormatAxisNumber(1.5, code).has_value());
}

// Date serials of the 1900 system in date and time codes; codes without a date or time field,
// or with digits, give nothing.
TEST(AxisScale, AxisDateFormats)
{
    // The 1900 system counts a 29 February 1900 as serial 60, so 61 is 1 March and serial 1 falls
    // on a Sunday. The fraction is the time of day: 0.5625 * 24 is 13.5, or 1:30 PM. In
    // "yyyy-mm-dd hh:mm" the first mm is the month and the one after the hour the minutes.
    const std::tuple<double, std::u16string_view, std::u16string_view> cases[] = {
        {45000, u"d/m/yyyy", u"15/3/2023"},
        {45000, u"m/d/yy", u"3/15/23"},
        {45000, u"dd\\-mmm\\-yyyy", u"15-Mar-2023"},
        {45000, u"[$-409]mmmm d, yyyy;@", u"March 15, 2023"},
        {45000, u"dddd \"the\" d", u"Wednesday the 15"},
        {45000, u"mmmmm", u"M"},
        {45000.75, u"yyyy-mm-dd hh:mm", u"2023-03-15 18:00"},
        {0.5625, u"h:mm AM/PM", u"1:30 PM"},
        {0.0000116, u"h:mm:ss", u"0:00:01"},
        {60, u"d/m/yyyy", u"29/2/1900"},
        {61, u"d/m/yyyy ddd", u"1/3/1900 Thu"},
        {1, u"d/m/yyyy ddd", u"1/1/1900 Sun"},
    };
    for (const auto& [serial, code, want] : cases) {
        const auto got = FormatAxisDate(serial, code);
        ASSERT_TRUE(got.has_value()) << serial;
        EXPECT_EQ(*got, want) << serial;
    }
    for (std::u16string_view code : {u"", u"General", u"0.00", u"#,##0", u"\"text\"", u"[h]:mm"})
        EXPECT_FALSE(FormatAxisDate(45000, code).has_value());
    EXPECT_FALSE(FormatAxisDate(-1, u"d/m/yyyy").has_value());
}

} // namespace
