#include "servers/qvchart/model/AxisScale.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace qvchart {

namespace {

// 10 raised to n in single precision, by repeated squaring.
float PowerOfTen(int n)
{
    float result = 1.0f;
    float base = 10.0f;
    for (unsigned e = unsigned(n < 0 ? -n : n); e; e >>= 1) {
        if (e & 1)
            result *= base;
        base *= base;
    }
    return n < 0 ? 1.0f / result : result;
}

int SignOf(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

} // namespace

int DecimalExponent(double x)
{
    if (!(x > 0) || !std::isfinite(x))
        return 0;
    int count = 0;
    if (x > 1) {
        while (x > 1) {
            x /= 10;
            ++count;
        }
    } else {
        do {
            x *= 10;
            --count;
        } while (x < 1);
    }
    return count;
}

void CAxisScale::Reset()
{
    if (majorUnitIsAuto)
        majorUnit = -1.0f;
    if (minorUnitIsAuto)
        minorTickCount = 4.0f;
    if (minimumIsAuto)
        minimum = -1.0;
    if (maximumIsAuto)
        maximum = -1.0;
}

void CAxisScale::SetDefaultScale()
{
    minimum = 0.0;
    maximum = 100.0;
    majorUnit = 100.0f;
    minorTickCount = 20.0f;
}

void CAxisScale::AutoScale()
{
    const double range = std::fabs(maximum - minimum);
    if (range == 0 || !std::isfinite(range)) {
        if (majorUnitIsAuto)
            SetDefaultScale();
        return;
    }
    ChooseMajorUnit(DecimalExponent(range), range);
    if (needsRounding)
        RoundLimitsToMajorUnit();
}

void CAxisScale::ChooseMajorUnit(int exponent, double range)
{
    const float p = PowerOfTen(exponent > 0 ? exponent - 1 : exponent + 1);
    if (!majorUnitIsAuto)
        return;
    if (range < p)
        majorUnit = p / 10;
    else if (range < 2 * p)
        majorUnit = 2 * p / 10;
    else if (range < 5 * p)
        majorUnit = 5 * p / 10;
    else if (range <= 10 * p)
        majorUnit = p;
}

void CAxisScale::RoundLimitsToMajorUnit()
{
    needsRounding = false;
    if (!(majorUnit > 0) || !std::isfinite(majorUnit))
        return;
    const float m = float(majorUnit / (minorTickCount + 1));
    if (maximumIsAuto) {
        const double q = maximum / majorUnit;
        const double d = std::ceil(std::fabs(q)) - std::fabs(q);
        const int k = m > d ? SignOf(maximum) : 0;
        maximum = (std::ceil(q) + k) * majorUnit;
    }
    if (minimumIsAuto) {
        const double q = minimum / majorUnit;
        const double d = std::ceil(std::fabs(q)) - std::fabs(q);
        const int k = m > d ? SignOf(minimum) : 0;
        minimum = std::floor(q + k) * majorUnit;
    }
}

float CAxisScale::MajorTickOffset() const
{
    float offset = majorTickMark == QVTickMarkInside ? 0.0f : majorTickMark == QVTickMarkCross ? -3.0f : -6.0f;
    return crosses == QVAxisCrossesMaximum ? -(offset + 6.0f) : offset;
}

float CAxisScale::MinorTickOffset() const
{
    float offset = minorTickMark == QVTickMarkInside ? 0.0f : minorTickMark == QVTickMarkCross ? -2.0f : -3.0f;
    return crosses == QVAxisCrossesMaximum ? -(offset + 3.0f) : offset;
}

double CAxisScale::MinorStep() const { return double(majorUnit) / (double(minorTickCount) + 1); }

std::u16string ValueLabelText(double value, bool percent)
{
    char buf[64];
    if (percent) {
        double t = std::trunc(value);
        if (!std::isfinite(t))
            t = 0;
        t = std::fmax(std::fmin(t, double(std::numeric_limits<int>::max())), double(std::numeric_limits<int>::min()));
        std::snprintf(buf, sizeof buf, "%d%%", int(t));
    } else {
        std::snprintf(buf, sizeof buf, "%g", value);
    }
    return std::u16string(buf, buf + std::char_traits<char>::length(buf));
}

int WalkMarks(double start, double end, double step, const std::function<void(double, int)>& visit)
{
    if (!std::isfinite(start) || !std::isfinite(end) || start > end)
        return 0;
    const double length = end - start;
    const double limit = std::floor(std::fmin(length, 1e7)) + 1;
    // The scale is single precision: a run's last mark can land a hair past its end, and was lost
    // (the minimum of an upright value axis, its "0"). Such a mark is placed on the end.
    const double slack = std::isfinite(step) ? std::fabs(step) * 1e-4 : 0.0;
    int count = 0;
    double position = start;
    while (position <= end + slack && count < limit) {
        visit(std::fmin(position, end), count++);
        // Multiplied, not summed, so that long walks do not drift.
        const double next = start + count * step;
        if (!(step > 0) || !std::isfinite(step) || !(next > position))
            break;
        position = next;
    }
    return count;
}

} // namespace qvchart
