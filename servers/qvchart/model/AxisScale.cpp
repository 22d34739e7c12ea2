/*
 * Chooses an axis's limits and major unit, places its marks and writes their label texts.
 * AutoScale is the entry to scaling: it follows either the workbook rule or the older one, which
 * picks a unit from the range's power of ten and then rounds the limits to it. Both read the
 * data's extremes from minimum and maximum and overwrite them there, with needsRounding telling
 * whether that is still to be done. The label formatters hold no state and return nullopt for a
 * number format they do not handle.
 */
#include "servers/qvchart/model/AxisScale.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

namespace qvchart {

namespace {

// 10 raised to n in single precision, by repeated squaring.
float PowerOfTen(int n)
{
    // The bits of n select the squares to multiply: for 5 (binary 101) they are 10 and 10000,
    // giving 100000.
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

// Above 1 it counts the divisions by 10 needed to reach 1 or less: 250 gives 3, 100 gives 2.
// Otherwise it counts, negatively, the multiplications needed to reach at least 1: 0.05 gives -2,
// and 1 itself gives -1. 0 stands for input without an exponent.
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

// Only automatic values are replaced; those fixed by the user keep their setting. The -1 in
// majorUnit also makes the workbook rule choose afresh, as it skips a scale whose unit is positive
// and whose limits are rounded.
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

void CAxisScale::AutoScale(bool headroom)
{
    if (workbookRule) {
        AutoScaleLikeWorkbooks(headroom);
        return;
    }
    // The absolute value lets the limits stand in either order.
    const double range = std::fabs(maximum - minimum);
    if (range == 0 || !std::isfinite(range)) {
        // With equal or non-finite limits no unit can be derived; a fixed unit leaves the scale as
        // it is.
        if (majorUnitIsAuto)
            SetDefaultScale();
        return;
    }
    // The unit comes first, because the rounding divides the limits by it.
    ChooseMajorUnit(DecimalExponent(range), range);
    if (needsRounding)
        RoundLimitsToMajorUnit();
}

void CAxisScale::AutoScaleLikeWorkbooks(bool headroom)
{
    // The limits are the data's once: chosen, they would grow by their headroom at every layout.
    if (!needsRounding && majorUnit > 0 && std::isfinite(majorUnit))
        return;
    // Cleared before the early returns; with a positive unit it marks the scale as done for the
    // next layout.
    needsRounding = false;
    double low = std::fmin(minimum, maximum), high = std::fmax(minimum, maximum);
    if (!std::isfinite(low) || !std::isfinite(high)) {
        if (majorUnitIsAuto)
            SetDefaultScale();
        return;
    }
    // Values all on one side of 0 and spread over more than a sixth of the farthest from it are
    // measured from 0.
    if (minimumIsAuto && low > 0 && low < high * 5 / 6)
        low = 0;
    // For -100 to -80 the upper end becomes 0, as -80 lies above -83.3; for -100 to -90 it stays.
    if (maximumIsAuto && high < 0 && high > low * 5 / 6)
        high = 0;
    if (high == low) {
        // One value: measured from 0; none but 0: 0 to 1, without headroom.
        if (low == 0) {
            high = 1;
            headroom = false;
        } else if (low > 0 && minimumIsAuto)
            low = 0;
        else if (high < 0 && maximumIsAuto)
            high = 0;
    }
    // Taken before the headroom, so both ends grow by a twentieth of the same span: -40 to 60
    // becomes -45 to 65. An end at 0 gets none and stays the base line.
    const double span = high - low;
    if (headroom) {
        if (maximumIsAuto && high > 0)
            high += span / 20;
        if (minimumIsAuto && low < 0)
            low -= span / 20;
    }
    // Parts of the span a unit gives once the automatic ends are rounded outward to it.
    auto parts = [&](double unit) {
        // The 1e-9 absorbs division error: a quotient of 3.0000000000000004 would otherwise round
        // up to 4 and add an empty part. A fixed end is not rounded and counts with its fraction.
        const double top = maximumIsAuto ? std::ceil(high / unit - 1e-9) : high / unit;
        const double bottom = minimumIsAuto ? std::floor(low / unit + 1e-9) : low / unit;
        return top - bottom;
    };
    // Two equal fixed limits, or fixed limits left without a span, end here unchanged; the
    // logarithm below needs a positive span.
    if (!(span > 0))
        return;
    double unit = majorUnit;
    // A fixed unit that is zero, negative or not finite cannot divide the span and is replaced as
    // if it were automatic.
    if (majorUnitIsAuto || !(unit > 0) || !std::isfinite(unit)) {
        unit = 0;
        // Starts at the power of ten at or below a tenth of the span and tries 1, 2 and 5 times
        // each power upward, so the smallest fitting unit wins. For 20 to 95 with headroom the
        // ends are 0 and 99.75; if maxParts is 10, the units 1, 2 and 5 give 100, 50 and 20 parts,
        // and 10 is taken.
        for (double power = std::pow(10.0, std::floor(std::log10(span / 10))); !unit && std::isfinite(power); power *= 10)
            for (double k : {1.0, 2.0, 5.0})
                if (parts(k * power) <= double(std::max(maxParts, 1)) + 1e-9) {
                    unit = k * power;
                    break;
                }
        if (!unit)
            return;
        // Stored in single precision, while the limits below use the double, so that they do not
        // take over the float's rounding error.
        majorUnit = float(unit);
    }
    // In the example above, 99.75 / 10 rounds up to 10 units and the maximum becomes 100.
    if (maximumIsAuto)
        maximum = std::ceil(high / unit - 1e-9) * unit;
    if (minimumIsAuto)
        minimum = std::floor(low / unit + 1e-9) * unit;
}

void CAxisScale::ChooseMajorUnit(int exponent, double range)
{
    // p is chosen so that the range normally lies at or below 10 p. A range of 250 has exponent 3,
    // so p is 100 and the unit 50; a range of 0.05 has exponent -2, so p is 0.1 and the unit 0.01.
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
    // Cleared even when the unit proves unusable, so a later layout does not round limits that
    // were already rounded.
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

// When the axis crosses at the maximum, the offset is mirrored over a length of 6: inside changes
// from 0 to -6, cross stays at -3, and the remaining marks change from -6 to 0.
float CAxisScale::MajorTickOffset() const
{
    float offset = majorTickMark == QVTickMarkInside ? 0.0f : majorTickMark == QVTickMarkCross ? -3.0f : -6.0f;
    return crosses == QVAxisCrossesMaximum ? -(offset + 6.0f) : offset;
}

// The same mirroring over a length of 3, where cross changes from -2 to -1.
float CAxisScale::MinorTickOffset() const
{
    float offset = minorTickMark == QVTickMarkInside ? 0.0f : minorTickMark == QVTickMarkCross ? -2.0f : -3.0f;
    return crosses == QVAxisCrossesMaximum ? -(offset + 3.0f) : offset;
}

// n ticks between two major marks make n + 1 steps: a unit of 10 with 4 ticks gives 2.
double CAxisScale::MinorStep() const { return double(majorUnit) / (double(minorTickCount) + 1); }

// The percent form cuts the fraction off and does not multiply by 100: 12.9 gives "12%". The other
// form keeps six significant digits.
std::u16string ValueLabelText(double value, bool percent)
{
    char buf[64];
    if (percent) {
        double t = std::trunc(value);
        if (!std::isfinite(t))
            t = 0;
        // Converting a double outside int's range is undefined, hence the clamp before the cast.
        t = std::fmax(std::fmin(t, double(std::numeric_limits<int>::max())), double(std::numeric_limits<int>::min()));
        std::snprintf(buf, sizeof buf, "%d%%", int(t));
    } else {
        std::snprintf(buf, sizeof buf, "%g", value);
    }
    return std::u16string(buf, buf + std::char_traits<char>::length(buf));
}

namespace {

// Splits at semicolons, except those in quotes or after a backslash: `0;"a;b"` has two sections.
// The result has at least one element, and its views point into `code`, which must outlive them.
std::vector<std::u16string_view> Sections(std::u16string_view code)
{
    std::vector<std::u16string_view> out;
    size_t start = 0;
    bool quoted = false;
    for (size_t i = 0; i < code.size(); ++i) {
        const char16_t c = code[i];
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'\\')
            ++i;
        else if (!quoted && c == u';') {
            out.push_back(code.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(code.substr(start));
    return out;
}

} // namespace

// Picks the section for the value's sign, reads it into text before, digits and text after, then
// prints the rounded value into that picture. -1234.5 under "#,##0.00" has two decimals, one
// required integer digit and grouping, and gives "-1,234.50".
std::optional<std::u16string> FormatAxisNumber(double value, std::u16string_view code)
{
    if (!std::isfinite(value) || code.empty())
        return std::nullopt;
    std::vector<std::u16string_view> sections = Sections(code);
    if (sections.size() > 4)
        return std::nullopt;
    for (std::u16string_view one : sections)
        if (one.size() >= 7 && (one.substr(0, 7) == u"General" || one.substr(0, 7) == u"general" || one.substr(0, 7) == u"GENERAL"))
            return std::nullopt;
    std::u16string_view section = sections[0];
    // With a single section the minus is written here; a separate negative section gets the bare
    // magnitude.
    bool sign = value < 0;
    if (value < 0 && sections.size() >= 2) {
        section = sections[1];
        sign = false; // the negative section writes its own sign, if any
    } else if (value == 0 && sections.size() >= 3)
        section = sections[2];
    // The picture: literal pieces and one run of digit placeholders.
    std::u16string before, after;
    int decimals = 0, integerDigits = 0;
    bool grouped = false, percent = false, inNumber = false, seenNumber = false, fraction = false;
    for (size_t i = 0; i < section.size(); ++i) {
        const char16_t c = section[i];
        if (c == u'"') {
            inNumber = false;
            size_t j = section.find(u'"', i + 1);
            if (j == std::u16string_view::npos)
                j = section.size();
            (seenNumber ? after : before) += section.substr(i + 1, j - i - 1);
            i = j;
        } else if (c == u'\\' && i + 1 < section.size()) {
            inNumber = false;
            (seenNumber ? after : before) += section[++i];
        } else if (c == u'[') {
            inNumber = false;
            const size_t j = section.find(u']', i);
            if (j == std::u16string_view::npos)
                return std::nullopt;
            const std::u16string_view inside = section.substr(i + 1, j - i - 1);
            if (!inside.empty() && inside[0] == u'$') {
                // [$symbol-locale]: the symbol.
                const size_t dash = inside.find(u'-');
                (seenNumber ? after : before) += inside.substr(1, dash == std::u16string_view::npos ? inside.npos : dash - 1);
            } else if (!inside.empty() && (inside[0] == u'h' || inside[0] == u'm' || inside[0] == u's' || inside[0] == u'H' ||
                                           inside[0] == u'M' || inside[0] == u'S'))
                return std::nullopt; // elapsed time
            i = j;
        } else if (c == u'_' && i + 1 < section.size()) {
            inNumber = false;
            (seenNumber ? after : before) += u' ';
            ++i;
        } else if (c == u'*' && i + 1 < section.size()) {
            ++i; // a fill: nothing at this width
        } else if (c == u'0' || c == u'#' || c == u'?') {
            // Placeholders may follow each other within one run; a new run after a literal means a
            // second number.
            if (seenNumber && !inNumber)
                return std::nullopt; // two numbers (a fraction's parts)
            inNumber = true;
            if (fraction)
                ++decimals;
            else if (c == u'0')
                ++integerDigits;
        } else if (c == u'.' && (inNumber || (i + 1 < section.size() && (section[i + 1] == u'0' || section[i + 1] == u'#')))) {
            inNumber = true;
            fraction = true;
        } else if (c == u',' && inNumber) {
            grouped = true;
        } else if (c == u'%') {
            percent = true;
            if (inNumber) {
                inNumber = false;
                seenNumber = true;
            }
            (seenNumber ? after : before) += u'%';
        } else if (std::u16string_view(u"eEdDyYhHsS/@").find(c) != std::u16string_view::npos ||
                   ((c == u'm' || c == u'M') && !inNumber)) {
            return std::nullopt; // dates, times, exponents, fractions, text
        } else {
            if (inNumber) {
                inNumber = false;
                seenNumber = true;
            }
            (seenNumber ? after : before) += c;
        }
        // Set as soon as a run begins, because the quote, backslash, bracket and underscore
        // branches end the run without setting it, and their text must still go after the number.
        if (inNumber)
            seenNumber = true;
    }
    // A section without placeholders shows its text alone. An empty one, as the second in "0;;0",
    // gives an empty label rather than nullopt.
    if (!seenNumber)
        return before + after;
    double v = std::fabs(value) * (percent ? 100.0 : 1.0);
    char digits[400];
    // Also catches an infinity from the percent factor. With the clamp below, at most about 300
    // integer digits and 30 decimals are printed, which fits the buffer.
    if (v >= 1e300)
        return std::nullopt;
    decimals = std::clamp(decimals, 0, 30);
    // Halves round away from zero, on the value's 15 significant digits, as the workbooks'
    // programs show them: "%.0f" rounds 11962.5 to the even 11962 (11,963 in the cell beside).
    if (const double scale = std::pow(10.0, decimals); v * scale < 1e15) {
        // 1.005 with two decimals scales to 100.49999999999999; through 15 digits it reads 100.5
        // and rounds to 1.01 rather than 1.00.
        std::snprintf(digits, sizeof digits, "%.15g", v * scale);
        v = std::round(std::strtod(digits, nullptr)) / scale;
    }
    std::snprintf(digits, sizeof digits, "%.*f", decimals, v);
    std::string number(digits);
    const size_t point = number.find('.');
    std::string whole = number.substr(0, point), part = point == std::string::npos ? "" : number.substr(point + 1);
    // Without a required integer digit the lone zero is dropped: 0.5 under "#.0" gives ".5".
    if (whole == "0" && integerDigits == 0)
        whole.clear();
    while (int(whole.size()) < integerDigits)
        whole.insert(whole.begin(), '0');
    // Works from the right, so the positions still to come do not shift: 1234567 becomes 1234,567
    // and then 1,234,567. Padding zeros are already in place and are grouped too.
    if (grouped)
        for (int k = int(whole.size()) - 3; k > 0; k -= 3)
            whole.insert(size_t(k), 1, ',');
    // A value that rounds to a bare 0 loses its minus: -0.4 under "0" gives "0".
    std::u16string out = (sign && (v != 0 || !part.empty()) ? u"-" : u"") + before;
    out.append(whole.begin(), whole.end());
    if (decimals > 0) {
        out += u'.';
        out.append(part.begin(), part.end());
    }
    return out + after;
}

// Splits the first section into tokens, decides which "m" are minutes, converts the serial day
// number to a calendar date, and only then writes the tokens out. Deciding afterwards matters,
// since the meaning of an "m" or "h" can depend on tokens to its right.
std::optional<std::u16string> FormatAxisDate(double serial, std::u16string_view code)
{
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    static const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return std::nullopt;
    // The first section's tokens: a field (letter and count) or text.
    struct Token {
        char16_t field = 0;
        int count = 0;
        std::u16string text;
    };
    std::vector<Token> tokens;
    bool twelveHours = false;
    for (size_t i = 0; i < code.size() && code[i] != u';';) {
        const char16_t c = code[i];
        const char16_t lower = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        // Setting bit 0x20 lowers ASCII letters and leaves the slash as it is, so one comparison
        // serves both cases.
        auto starts = [&](std::u16string_view word) {
            if (code.size() - i < word.size())
                return false;
            for (size_t k = 0; k < word.size(); ++k)
                if ((code[i + k] | 0x20) != word[k])
                    return false;
            return true;
        };
        if (c == u'"') {
            const size_t end = code.find(u'"', i + 1);
            tokens.push_back({0, 0, std::u16string(code.substr(i + 1, (end == code.npos ? code.size() : end) - i - 1))});
            i = end == code.npos ? code.size() : end + 1;
        } else if (c == u'\\' && i + 1 < code.size()) {
            tokens.push_back({0, 0, std::u16string(1, code[i + 1])});
            i += 2;
        } else if (c == u'[') {
            const size_t end = code.find(u']', i);
            if (end != code.npos && end > i + 1 && std::u16string_view(u"hHmMsS").find(code[i + 1]) != code.npos)
                return std::nullopt; // elapsed time
            // Other brackets, such as colours or locales, are dropped without a trace.
            i = end == code.npos ? code.size() : end + 1;
        } else if (c == u'_' || c == u'*') {
            // Both consume the character after them; the underscore leaves a space in its place.
            if (c == u'_')
                tokens.push_back({0, 0, u" "});
            i += 2;
        } else if (starts(u"am/pm") || starts(u"a/p")) {
            // The length is kept as the count, which later tells "AM" from "A".
            const size_t n = starts(u"am/pm") ? 5 : 3;
            tokens.push_back({u'a', int(n), {}});
            twelveHours = true;
            i += n;
        } else if (lower == u'd' || lower == u'm' || lower == u'y' || lower == u'h' || lower == u's') {
            size_t n = 0;
            while (i + n < code.size() && (code[i + n] | 0x20) == lower)
                ++n;
            tokens.push_back({lower, int(n), {}});
            i += n;
        } else if (c == u'0' || c == u'#' || c == u'?' || c == u'@' || lower == u'e') {
            return std::nullopt; // digits, text or an exponent: not a date
        } else {
            tokens.push_back({0, 0, std::u16string(1, c)});
            ++i;
        }
    }
    bool any = false;
    for (size_t k = 0; k < tokens.size(); ++k) {
        // A lone am/pm marker does not make the code a date.
        any = any || (tokens[k].field && tokens[k].field != u'a');
        if (tokens[k].field != u'm' || tokens[k].count > 2)
            continue;
        // "m" after an hour or before seconds is minutes.
        auto nearest = [&](size_t from, int step) -> char16_t {
            // A step of -1 wraps as size_t: going below 0 gives a huge index, which ends the loop.
            // Text tokens are passed over.
            for (size_t j = from; j < tokens.size(); j += size_t(step))
                if (tokens[j].field)
                    return tokens[j].field;
            return 0;
        };
        // In "d/m h:mm" the first "m" has d and h as neighbours and stays the month; the second
        // follows h and becomes minutes. Three or more letters were skipped above and remain a
        // month name.
        if ((k > 0 && nearest(k - 1, -1) == u'h') || nearest(k + 1, 1) == u's')
            tokens[k].field = u'n';
    }
    if (!any)
        return std::nullopt;
    // Seconds rounded, then the day and the civil date from days since 1970-01-01.
    double whole = std::floor(serial);
    // Rounding comes before the split into hours, or 1.999999 would need a 60th second; here it
    // reaches 86400 and carries into day 2 at midnight.
    long long seconds = std::llround((serial - whole) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        whole += 1;
    }
    const long long day = (long long)whole;
    // Serial 1 falls on index 0, Sunday; 45292 gives 1, Monday.
    const int weekday = int((day + 6) % 7);
    // Serial 60 is 29 February 1900, which the calendar lacks but the serial numbering counts, so
    // no calculation can yield it.
    int year = 1900, month = 2, mday = 29;
    if (day != 60) {
        // 25569 is the serial of 1970-01-01, and serials below 60 move up by one for the extra
        // day. 719468 shifts the origin to 1 March of year 0, so that a leap day ends its year.
        // For 45292, z0 is 739191.
        const long long z0 = day - 25569 + (day < 60 ? 1 : 0) + 719468;
        // An era is 400 years, or 146097 days, after which the calendar repeats. In the example
        // era is 5, doe 8706, yoe 23 and doy 306.
        const long long era = (z0 >= 0 ? z0 : z0 - 146096) / 146097;
        const long long doe = z0 - era * 146097;
        const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        // Months count from March as 0, so 10 is January and belongs to the next calendar year:
        // the example ends as 1 January 2024.
        const long long mp = (5 * doy + 2) / 153;
        mday = int(doy - (153 * mp + 2) / 5 + 1);
        month = int(mp < 10 ? mp + 3 : mp - 9);
        year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
    }
    // Day 0 is shown as the 0th of January 1900.
    if (day == 0) {
        year = 1900;
        month = 1;
        mday = 0;
    }
    const int hour = int(seconds / 3600), minute = int(seconds / 60 % 60), second = int(seconds % 60);
    std::u16string out;
    auto ascii = [&](std::string_view text) { out.append(text.begin(), text.end()); };
    auto number = [&](int v, int width) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%0*d", width, v);
        ascii(buf);
    };
    for (const Token& t : tokens) {
        const std::string_view monthName = kMonths[month - 1], dayName = kDays[weekday];
        switch (t.field) {
        case 0:
            out += t.text;
            break;
        case u'y':
            t.count <= 2 ? number(year % 100, 2) : number(year, 4);
            break;
        case u'm':
            if (t.count <= 2)
                number(month, t.count);
            else
                ascii(t.count == 3 ? monthName.substr(0, 3) : t.count == 4 ? monthName : monthName.substr(0, 1));
            break;
        case u'd':
            if (t.count <= 2)
                number(mday, t.count);
            else
                ascii(t.count == 3 ? dayName.substr(0, 3) : dayName);
            break;
        case u'h':
            // On the twelve-hour clock 0 and 12 both show as 12, and 13 as 1, wherever the marker
            // stands in the code.
            number(twelveHours ? (hour % 12 == 0 ? 12 : hour % 12) : hour, std::min(t.count, 2));
            break;
        case u'n':
            number(minute, std::min(t.count, 2));
            break;
        case u's':
            number(second, std::min(t.count, 2));
            break;
        case u'a':
            ascii(t.count == 5 ? (hour < 12 ? "AM" : "PM") : (hour < 12 ? "A" : "P"));
            break;
        }
    }
    return out;
}

// Snaps a near-zero sum to 0: -0.3 plus 3 times 0.1 leaves about 5.6e-17, which a label would show
// as such.
double MarkValue(double first, double unit, int index)
{
    const double value = first + index * unit;
    return std::fabs(value) < std::fabs(unit) * 1e-6 ? 0.0 : value;
}

// Visits the positions from start to end with an index from 0 and returns how many there were: 0
// to 10 by 2.5 gives five. Equal ends give one mark, reversed or non-finite ends none.
int WalkMarks(double start, double end, double step, const std::function<void(double, int)>& visit)
{
    if (!std::isfinite(start) || !std::isfinite(end) || start > end)
        return 0;
    const double length = end - start;
    // Bounds the walk to one mark per whole unit of length plus one, and to 1e7 + 1 in all,
    // however small the step.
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
        // The start has been visited by now, so a zero, negative or non-finite step yields that
        // one mark. The last test stops a step too small to change the position.
        if (!(step > 0) || !std::isfinite(step) || !(next > position))
            break;
        position = next;
    }
    return count;
}

} // namespace qvchart
