/*
 * Computes the date and time functions of cell formulas. Each function reads its arguments through
 * the Call, returns early when a read fails, and otherwise sets either one number or one error.
 * Date arguments mostly pass through DateArg, which brings them from the workbook's date system to
 * the 1900 count; the calendar work is done in that count, and a result that is itself a date goes
 * back through SystemFrom1900 just before it is set. Differences, weekdays and week numbers need
 * no way back. YearFraction has external linkage because the financial functions use it too.
 */
#include "support/qvcells/CellValue.h"
#include "support/qvcells/DateTime.h"
#include "support/qvcells/internal/Entry.h"
#include "support/qvcells/internal/FuncImpl.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <set>

namespace cells::fn {

namespace {

// 1 January of year 1.
constexpr double kFirstSerial = -693593;

bool Is1904(const Call& c)
{
    return c.ev.ctx.IsDate1904();
}

// A date argument: a number, or a text read as a date; the serial is of the workbook's date
// system and answered in the 1900 count the calendar works in.
bool DateArg(Call& c, int i, double& serial)
{
    Operand v = c.Value(i);
    if (v.kind == Operand::Text) {
        CCCellValue parsed;
        if (!ScanEntry(c.ev.ctx.GetLCTX(), v.text.view(), parsed, Is1904(c)) || !parsed.IsNumber()) {
            c.SetErr(EK_VALUE);
            return false;
        }
        // Text and number alike leave a serial of the workbook's own system here, so the one
        // conversion below serves both branches; converting in a branch as well would shift the
        // date twice.
        serial = parsed.GetDouble();
    } else if (!c.Num(i, serial)) {
        return false;
    }
    // Days before 30 December 1899 count back (day -1 is 29 December); up to 31 December 9999.
    // The 1904 system has no day before its day 0.
    serial = SystemTo1900(serial, Is1904(c));
    // The check follows the conversion, so both systems share one upper limit, whose fraction
    // leaves room for a time on the last day. Only the lower limit depends on the system.
    if (serial < (Is1904(c) ? kDays1904 : kFirstSerial) || serial > 2958465.99999) {
        c.SetErr(EK_NUM);
        return false;
    }
    return true;
}

void Ymd(double serial, int& y, int& m, int& d)
{
    SerialToDate(serial, y, m, d);
}

// Local date and time as a serial of the 1900 count; callers convert it to the workbook's system.
// The milliseconds come from the epoch count, since the broken-down time stops at whole seconds.
double Now()
{
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    double ms = double(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return DateSerial(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
           (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec + ms / 1000) / 86400.0;
}

// Fills the set with whole days of the 1900 count, the same form the callers' loops count in, so a
// plain lookup finds them. An omitted argument is no failure: the set stays empty. A holiday
// listed twice is held once.
bool Holidays(Call& c, int i, std::set<long long>& out)
{
    if (c.Omitted(i))
        return true;
    std::vector<double> v;
    if (!c.CollectNumbers(v, i, i))
        return false;
    for (double d : v)
        out.insert(WholeLL(std::floor(SystemTo1900(d, Is1904(c)))));
    return true;
}

bool IsWeekend(long long d)
{
    int w = SerialWeekday(double(d));
    return w == 0 || w == 6;
}

// Counts days as if each month had 30. From 28 February 2023 to 31 March 2023 the European rule
// only cuts the 31 to 30 and gives 30 + (30 - 28) = 32; the US rule, told that the start ends
// February, moves both days to 30 and gives 30.
double Days360(int y1, int m1, int d1, int y2, int m2, int d2, bool european, bool startLastOfFeb, bool endLastOfFeb)
{
    if (european) {
        if (d1 == 31)
            d1 = 30;
        if (d2 == 31)
            d2 = 30;
    } else {
        // The US (NASD) rule.
        if (startLastOfFeb && endLastOfFeb)
            d2 = 30;
        // This must come before the test of d2 below: a start moved from 28 to 30 here is what
        // lets an end on the 31st become 30 too. A start on the 29th of another month leaves the
        // 31 alone, so 29 January to 31 March is 62 days.
        if (startLastOfFeb)
            d1 = 30;
        if (d2 == 31 && d1 >= 30)
            d2 = 30;
        if (d1 == 31)
            d1 = 30;
    }
    return (y2 - y1) * 360.0 + (m2 - m1) * 30.0 + (d2 - d1);
}

bool LastOfFeb(int y, int m, int d)
{
    return m == 2 && d == DaysInMonth(y, 2);
}

} // namespace

// The year fraction between two serials by a day-count basis (0..4); false for a bad basis.
bool YearFraction(double s, double e, int basis, double& out)
{
    // The order of the two dates does not matter to the result, which is never negative.
    if (s > e)
        std::swap(s, e);
    int y1, m1, d1, y2, m2, d2;
    SerialToDate(s, y1, m1, d1);
    SerialToDate(e, y2, m2, d2);
    // Times of day are dropped on both sides, so the actual-day bases divide whole days.
    double days = std::floor(e) - std::floor(s);
    switch (basis) {
    case 0:
        out = Days360(y1, m1, d1, y2, m2, d2, false, LastOfFeb(y1, m1, d1), LastOfFeb(y2, m2, d2)) / 360.0;
        return true;
    case 1: {
        // Actual/actual: the average year length over the years spanned.
        bool withinYear = y1 == y2 || (y2 == y1 + 1 && (m1 > m2 || (m1 == m2 && d1 >= d2)));
        double yearLen;
        // A span of at most one year takes 366 or 365 by whether it can hold a 29 February. From 1
        // March 2023 to 1 March 2024 the second year is leap and the end lies past February, so
        // 366 / 366 gives exactly 1.
        if (withinYear) {
            bool leap = (y1 == y2 && IsLeapYear(y1)) ||
                        (y1 != y2 && ((IsLeapYear(y1) && (m1 < 3)) || (IsLeapYear(y2) && (m2 > 2 || (m2 == 2 && d2 == 29)))));
            yearLen = leap ? 366 : 365;
        } else {
            // Whole calendar years are averaged, both end years included: 1 January 2020 to 1 July
            // 2022 gives (366 + 365 + 365) / 3 = 365.33 days a year, and 912 days become about
            // 2.496.
            double total = DateSerial(y2 + 1, 1, 1) - DateSerial(y1, 1, 1);
            yearLen = total / double(y2 - y1 + 1);
        }
        out = days / yearLen;
        return true;
    }
    case 2:
        out = days / 360.0;
        return true;
    case 3:
        out = days / 365.0;
        return true;
    case 4:
        out = Days360(y1, m1, d1, y2, m2, d2, true, false, false) / 360.0;
        return true;
    default:
        return false;
    }
}

void DATE(Call& c)
{
    double y, m, d;
    if (!c.Num(0, y) || !c.Num(1, m) || !c.Num(2, d))
        return;
    y = std::trunc(y), m = std::trunc(m), d = std::trunc(d);
    // Years below 1000 are of the 1900s and later (99 is 1999, 150 is 2050); from 1000 on a
    // year is itself, so 1899 is 1899 and its last days count back from day 0.
    if (y >= 0 && y < 1000)
        y += 1900;
    // The limits on month and day also keep the conversions to int below in range. Months outside
    // 1 to 12 and days outside the month are let through to DateSerial; the serial it gives is
    // checked afterwards.
    if (y < 0 || y >= 10000 || std::fabs(m) > 1e6 || std::fabs(d) > 1e8) {
        c.SetErr(EK_NUM);
        return;
    }
    double s = DateSerial(int(y), int(m), int(d));
    if (s < (Is1904(c) ? kDays1904 : kFirstSerial) || s > 2958465) {
        c.SetErr(EK_NUM);
        return;
    }
    c.SetNum(SystemFrom1900(s, Is1904(c)), 7);
}

void DATEVALUE(Call& c)
{
    std::u16string s;
    if (!c.Str(0, s))
        return;
    CCCellValue parsed;
    if (!ScanEntry(c.ev.ctx.GetLCTX(), s, parsed, Is1904(c)) || !parsed.IsNumber() ||
        parsed.GetSubKind() != NSK_DATE) {
        c.SetErr(EK_VALUE);
        return;
    }
    // The scan was told the workbook's date system, so its serial is already in that system and is
    // not converted. The floor drops a time written after the date.
    c.SetNum(std::floor(parsed.GetDouble()));
}

void TIMEVALUE(Call& c)
{
    std::u16string s;
    if (!c.Str(0, s))
        return;
    CCCellValue parsed;
    if (!ScanEntry(c.ev.ctx.GetLCTX(), s, parsed, Is1904(c)) || !parsed.IsNumber() ||
        (parsed.GetSubKind() != NSK_TIME && parsed.GetSubKind() != NSK_DATE)) {
        c.SetErr(EK_VALUE);
        return;
    }
    double v = parsed.GetDouble();
    // Subtracting the floor, not truncating, keeps the time positive for serials below zero: 1.25
    // gives 0.25 and -0.25 gives 0.75.
    c.SetNum(v - std::floor(v));
}

static void DatePart(Call& c, int which)
{
    double s;
    if (!DateArg(c, 0, s))
        return;
    // Whole seconds decide: 0.99999999 is the next day's midnight.
    s = std::round(s * 86400.0) / 86400.0;
    int y, m, d;
    Ymd(s, y, m, d);
    c.SetNum(which == 0 ? y : which == 1 ? m : d);
}

void YEAR(Call& c)
{
    DatePart(c, 0);
}
void MONTH(Call& c)
{
    DatePart(c, 1);
}
void DAY(Call& c)
{
    DatePart(c, 2);
}

static void TimePart(Call& c, int which)
{
    double s;
    if (!DateArg(c, 0, s))
        return;
    int h, mi, se;
    SerialToTime(s, h, mi, se);
    // Hour 24 from SerialToTime is midnight and is answered as 0.
    if (h == 24)
        h = 0;
    c.SetNum(which == 0 ? h : which == 1 ? mi : se);
}

void HOUR(Call& c)
{
    TimePart(c, 0);
}
void MINUTE(Call& c)
{
    TimePart(c, 1);
}
void SECOND(Call& c)
{
    TimePart(c, 2);
}

void NOW(Call& c)
{
    c.SetNum(SystemFrom1900(Now(), Is1904(c)), 17);
}

void TODAY(Call& c)
{
    c.SetNum(SystemFrom1900(std::floor(Now()), Is1904(c)), 7);
}

void TIME(Call& c)
{
    double h, m, s;
    if (!c.Num(0, h) || !c.Num(1, m) || !c.Num(2, s))
        return;
    // Fractions count (1.5 seconds, half an hour); a negative total is no time.
    double total = h * 3600 + m * 60 + s;
    if (total < 0 || !std::isfinite(total)) {
        c.SetErr(EK_NUM);
        return;
    }
    // Whole days fall away, so 25 hours is 90000 seconds, leaves 3600 and answers the serial of
    // 01:00.
    double v = std::fmod(total, 86400.0) / 86400.0;
    c.SetNum(v, 6);
}

void WEEKDAY(Call& c)
{
    double s, type;
    if (!DateArg(c, 0, s) || !c.NumOr(1, 1, type))
        return;
    int w = SerialWeekday(s); // 0 Sunday
    int t = WholeInt(type);
    int first; // weekday that counts as 1 (0 Sunday)
    int base = 1;
    switch (t) {
    case 1: first = 0; break;
    case 2: first = 1; break;
    case 3: first = 1, base = 0; break;
    case 11: first = 1; break;
    case 12: first = 2; break;
    case 13: first = 3; break;
    case 14: first = 4; break;
    case 15: first = 5; break;
    case 16: first = 6; break;
    case 17: first = 0; break;
    default: c.SetErr(EK_NUM); return;
    }
    // Adding 7 before the remainder keeps it from going negative. For type 2 a Sunday gives (0 - 1
    // + 7) % 7 + 1 = 7; type 3 differs only in its base of 0, so its Monday is 0 and its Sunday 6.
    c.SetNum(double((w - first + 7) % 7 + base));
}

void WEEKNUM(Call& c)
{
    double s, type;
    if (!DateArg(c, 0, s) || !c.NumOr(1, 1, type))
        return;
    int t = WholeInt(type);
    int y, m, d;
    Ymd(s, y, m, d);
    if (t == 21) {
        double v = 0;
        // ISO week.
        int wd = (SerialWeekday(s) + 6) % 7; // 0 Monday
        // A week belongs to the year that holds its Thursday. Sunday 1 January 2023 has wd 6, so
        // its Thursday is 29 December 2022, 362 days after that year's start: 362 / 7 rounds down
        // to 51, and the week is 52.
        double thursday = std::floor(s) - wd + 3;
        int ty, tm2, td;
        SerialToDate(thursday, ty, tm2, td);
        v = std::floor((thursday - DateSerial(ty, 1, 1)) / 7) + 1;
        c.SetNum(v);
        return;
    }
    int first;
    switch (t) {
    case 1: case 17: first = 0; break;
    case 2: case 11: first = 1; break;
    case 12: first = 2; break;
    case 13: first = 3; break;
    case 14: first = 4; break;
    case 15: first = 5; break;
    case 16: first = 6; break;
    default: c.SetErr(EK_NUM); return;
    }
    double jan1 = DateSerial(y, 1, 1);
    // The number of days by which the week holding 1 January began before it. 2024 starts on a
    // Monday, so with weeks from Sunday the offset is 1: 6 January gives (5 + 1) / 7, week 1, and
    // 7 January gives (6 + 1) / 7, week 2.
    int offset = (SerialWeekday(jan1) - first + 7) % 7;
    c.SetNum(std::floor((std::floor(s) - jan1 + offset) / 7) + 1);
}

void ISOWEEKNUM(Call& c)
{
    double s;
    if (!DateArg(c, 0, s))
        return;
    // The same Thursday rule as WEEKNUM with type 21, and the two must stay in step. Tuesday 31
    // December 2024 has its Thursday on 2 January 2025 and so is in week 1.
    int wd = (SerialWeekday(s) + 6) % 7;
    double thursday = std::floor(s) - wd + 3;
    int ty, tm2, td;
    SerialToDate(thursday, ty, tm2, td);
    c.SetNum(std::floor((thursday - DateSerial(ty, 1, 1)) / 7) + 1);
}

void DAYS360(Call& c)
{
    double s, e;
    bool european;
    if (!DateArg(c, 0, s) || !DateArg(c, 1, e) || !c.BoolOr(2, false, european))
        return;
    int y1, m1, d1, y2, m2, d2;
    Ymd(s, y1, m1, d1);
    Ymd(e, y2, m2, d2);
    // The NASD rule's February adjustment applies only when the start is before the end.
    c.SetNum(Days360(y1, m1, d1, y2, m2, d2, european, !european && LastOfFeb(y1, m1, d1) && s <= e,
                     !european && LastOfFeb(y2, m2, d2) && LastOfFeb(y1, m1, d1) && s <= e));
}

static void MonthShift(Call& c, bool endOfMonth)
{
    double s, n;
    if (!DateArg(c, 0, s) || !c.Num(1, n))
        return;
    int y, m, d;
    Ymd(s, y, m, d);
    // Months are counted from zero so that division and remainder split them again: January 2024
    // plus one is 24288 + 1, which gives year 2024 and remainder 1, February.
    long long months = (long long)y * 12 + (m - 1) + WholeLL(n);
    // The same span as a date argument: year 1 to 9999 (day 0, 0 January 1900, included).
    if (months < 1 * 12 || months >= 10000 * 12) {
        c.SetErr(EK_NUM);
        return;
    }
    int ny = int(months / 12), nm = int(months % 12) + 1;
    // A day the target month lacks becomes its last day: 31 January 2024 shifted by one month is
    // 29 February.
    int nd = endOfMonth ? DaysInMonth(ny, nm) : std::min(d, DaysInMonth(ny, nm));
    // A serial number, as other programs give it: not shown as a date unless the cell says so.
    c.SetNum(SystemFrom1900(DateSerial(ny, nm, nd), Is1904(c)));
}

void EDATE(Call& c)
{
    MonthShift(c, false);
}
void EOMONTH(Call& c)
{
    MonthShift(c, true);
}

void NETWORKDAYS(Call& c)
{
    double s, e;
    if (!DateArg(c, 0, s) || !DateArg(c, 1, e))
        return;
    std::set<long long> hol;
    if (!Holidays(c, 2, hol))
        return;
    long long a = (long long)std::floor(s), b = (long long)std::floor(e);
    int sign = 1;
    if (a > b) {
        std::swap(a, b);
        sign = -1;
    }
    if (b - a > 4'000'000) {
        c.SetErr(EK_NUM);
        return;
    }
    double n = 0;
    // Both ends count, so Monday to Friday of one week is 5, and -5 with the dates swapped. A
    // holiday on a weekend takes nothing off a second time.
    for (long long d = a; d <= b; ++d)
        if (!IsWeekend(d) && !hol.count(d))
            ++n;
    c.SetNum(sign * n);
}

void WORKDAY(Call& c)
{
    double s, days;
    if (!DateArg(c, 0, s) || !c.Num(1, days))
        return;
    std::set<long long> hol;
    if (!Holidays(c, 2, hol))
        return;
    long long d = (long long)std::floor(s);
    // The start day itself is not counted: one workday after a Friday is the Monday, and one
    // before a Monday is the Friday. With zero days the loop does not run and the start is
    // answered, even on a weekend. The limit below bounds the loop.
    long long left = WholeLL(days);
    if (std::llabs(left) > 1'000'000) {
        c.SetErr(EK_NUM);
        return;
    }
    int step = left < 0 ? -1 : 1;
    while (left != 0) {
        d += step;
        if (!IsWeekend(d) && !hol.count(d))
            left -= step;
    }
    c.SetNum(SystemFrom1900(double(d), Is1904(c)), 7);
}

void YEARFRAC(Call& c)
{
    double s, e, basis;
    if (!DateArg(c, 0, s) || !DateArg(c, 1, e) || !c.NumOr(2, 0, basis))
        return;
    double r;
    if (!YearFraction(std::floor(s), std::floor(e), WholeInt(basis), r)) {
        c.SetErr(EK_NUM);
        return;
    }
    c.SetNum(r);
}

void DATEDIF(Call& c)
{
    double s, e;
    std::u16string unit;
    if (!DateArg(c, 0, s) || !DateArg(c, 1, e) || !c.Str(2, unit))
        return;
    if (s > e) {
        c.SetErr(EK_NUM);
        return;
    }
    for (char16_t& ch : unit)
        if (ch >= u'a' && ch <= u'z')
            ch = char16_t(ch - 32);
    int y1, m1, d1, y2, m2, d2;
    Ymd(s, y1, m1, d1);
    Ymd(e, y2, m2, d2);
    // Whole months elapsed: one is taken off when the end's day of month is not yet reached. 15
    // January to 10 March is 2 - 1 = 1. The check above, start not after end, keeps this from
    // going negative.
    int months = (y2 - y1) * 12 + (m2 - m1) - (d2 < d1 ? 1 : 0);
    if (unit == u"Y")
        c.SetNum(std::floor(months / 12.0));
    else if (unit == u"M")
        c.SetNum(months);
    else if (unit == u"D")
        c.SetNum(std::floor(e) - std::floor(s));
    else if (unit == u"YM")
        c.SetNum(months % 12);
    else if (unit == u"MD") {
        // Days left over after the whole months, borrowing the length of the month before the end;
        // January borrows from December of the previous year. 15 January to 10 March 2023 gives 28
        // - 15 + 10 = 23.
        int pm = m2 - 1, py = y2;
        if (pm < 1)
            pm = 12, --py;
        c.SetNum(d2 >= d1 ? d2 - d1 : DaysInMonth(py, pm) - d1 + d2);
    } else if (unit == u"YD") {
        // Counts from the start's latest anniversary on or before the end. A start on 29 February
        // uses the 28th in common years: from 29 February 2020 to 1 January 2023 the anniversary
        // is 28 February 2022, and the answer 307.
        int ny = (m2 > m1 || (m2 == m1 && d2 >= d1)) ? y2 : y2 - 1;
        double anniv = DateSerial(ny, m1, std::min(d1, DaysInMonth(ny, m1)));
        c.SetNum(std::floor(e) - anniv);
    } else {
        c.SetErr(EK_NUM);
    }
}

void DAYS(Call& c)
{
    // The end date is the first argument here, unlike in DATEDIF; an end before the start gives a
    // negative count.
    double e, s;
    if (!DateArg(c, 0, e) || !DateArg(c, 1, s))
        return;
    c.SetNum(std::floor(e) - std::floor(s));
}

} // namespace cells::fn
