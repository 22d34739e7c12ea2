// The scale of a chart axis in data units (limits, major unit, minor ticks, automatic flags),
// its automatic choice from the data's range, the tick offsets and the bounded walks that
// place ticks, labels and gridlines along an axis.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qvchart {

// Tick-mark kinds and crossing rules of an axis (the automation interface's values).
enum QVTickMark : int {
    QVTickMarkCross = 4,
    QVTickMarkInside = 2,
    QVTickMarkNone = -4142,
    QVTickMarkOutside = 3,
};
enum QVAxisCrosses : int {
    QVAxisCrossesAutomatic = -4105,
    QVAxisCrossesCustom = -4114,
    QVAxisCrossesMaximum = 2,
    QVAxisCrossesMinimum = 4,
};

struct CAxisScale {
    double minimum = -1.0;
    double maximum = -1.0;
    bool needsRounding = true;
    bool minimumIsAuto = true;
    bool maximumIsAuto = true;
    bool majorUnitIsAuto = true;
    bool minorUnitIsAuto = true;
    float scale = 1.0f;          // points per data unit; never left at 0
    float majorUnit = -1.0f;
    float minorTickCount = 4.0f; // minor ticks between two major ticks
    int majorTickMark = QVTickMarkOutside;
    int minorTickMark = QVTickMarkNone;
    int crosses = QVAxisCrossesAutomatic;
    // Automatic limits and major unit chosen as the workbooks' programs choose them (see
    // AutoScaleLikeWorkbooks) instead of the chart's own rule; charts read from their files ask
    // for it, so that they show the scale their authors saw.
    bool workbookRule = false;
    // The largest value at the axis's start (the top of an upright axis, the left of a horizontal
    // one): a file's reversed axis.
    bool reversed = false;
    // The most parts AutoScaleLikeWorkbooks divides the run into (fewer where labels need room).
    int maxParts = 10;

    // Puts every automatic value back to "not chosen yet".
    void Reset();
    // 0 to 100 in one major unit with 20 minor ticks.
    void SetDefaultScale();
    // Chooses the major unit from the span of minimum and maximum and, once, rounds the
    // automatic limits outward to whole major units. A zero or non-finite span takes the
    // default scale when the major unit is automatic.
    // With the workbook rule, AutoScaleLikeWorkbooks (headroom as given) instead.
    void AutoScale(bool headroom = true);
    // The automatic limits and major unit of a workbook's chart: values on one side of 0 that
    // spread over more than a sixth of the farthest from it are measured from 0; a twentieth of
    // the span is added beyond each automatic limit away from 0 (with headroom); the major unit
    // is the smallest of 1, 2 and 5 times a power of ten that divides the limits, rounded outward
    // to it, into at most maxParts parts, and the automatic limits are so rounded. Fixed limits and a
    // fixed unit are kept. Runs once for new limits (needsRounding), as the own rule's rounding.
    void AutoScaleLikeWorkbooks(bool headroom);
    void ChooseMajorUnit(int exponent, double range);
    // Does nothing while the major unit is not a usable positive number.
    void RoundLimitsToMajorUnit();
    // Where ticks start, measured from the axis line outward; major ticks are 6 long, minor 3.
    float MajorTickOffset() const;
    float MinorTickOffset() const;
    // The minor step in data units: major unit / (minor tick count + 1).
    double MinorStep() const;
};

// The count of divisions by 10 (x > 1) or multiplications by 10 (x <= 1, at least one) that
// bring x to 1; 0 for a value that is not positive and finite.
int DecimalExponent(double x);

// The text of a value-axis label: "%g", or in a 100 % scale the value truncated toward zero
// followed by "%".
std::u16string ValueLabelText(double value, bool percent);
// A value in a workbook number format code of digits (0 # ?), a decimal point, grouping commas,
// percent, quoted and escaped text and up to three sections (positive;negative;zero); colours,
// currency and locale brackets give their symbol or nothing, padding and fill characters a space
// or nothing. Nothing for an empty or General code, or one of dates, times, fractions or
// exponents, which the caller shows its own way.
std::optional<std::u16string> FormatAxisNumber(double value, std::u16string_view code);
// A date serial of the 1900 system (its day 60 the 29th of February 1900 it counts) in a
// workbook date or time code: d, m, y, h, s fields of their lengths (m after an hour or before
// seconds is minutes), AM/PM, quoted and escaped text; brackets give nothing. English month and
// day names. Nothing for a code without such fields or with digit placeholders, or a serial out
// of the dates' range.
std::optional<std::u16string> FormatAxisDate(double serial, std::u16string_view code);

// The value of an axis's mark `index` steps of `unit` from `first`; a value within a millionth of
// a step of 0 is 0 (the unit is single precision: 1 - 10 x 0.1f printed as "-1.49012e-08").
double MarkValue(double first, double unit, int index);

// Calls visit(position, index) for position = start, start + step, … while position <= end (a
// mark within a ten-thousandth of a step past the end is visited at the end).
// The walk ends at a step that is zero, negative, not finite or too small to move the position,
// and gives at most one mark per point of length (plus the first); returns the marks visited.
int WalkMarks(double start, double end, double step, const std::function<void(double, int)>& visit);

} // namespace qvchart
