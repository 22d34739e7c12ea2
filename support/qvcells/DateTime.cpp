/*
 * Turns calendar dates and clock times into serial day numbers and back. Outside serials 0 to 60,
 * both directions go through a count of days from 1970-01-01, shifted by kEpoch. The early 1900
 * days are special-cased in DateSerial, SerialToDate and DaysInMonth, which have to agree for a
 * date to survive the round trip.
 */
#include "support/qvcells/DateTime.h"

#include <cmath>

namespace cells {

namespace {

// Days from 1 March of year 0 (proleptic Gregorian) to the date: the usual civil algorithm.
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // January and February count as months of the previous year, which puts the leap day at the
    // year's end.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468; // days since 1970-01-01
}

void CivilFromDays(long long z, int& year, int& month, int& day)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = (long long)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    year = int(y + (m <= 2));
    month = int(m);
    day = int(d);
}

// 1899-12-30 in days since 1970-01-01.
const long long kEpoch = DaysFromCivil(1899, 12, 30);

} // namespace

bool IsLeapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 30;
    return month == 2 && (IsLeapYear(year) || year == 1900) ? 29 : days[month - 1];
}

double DateSerial(int year, int month, int day)
{
    long long y = year;
    long long m = month - 1;
    // Floors toward earlier years, as plain division would not: month 0 gives m = -1, so one year
    // back and December.
    y += m >= 0 ? m / 12 : -((11 - m) / 12);
    m = ((m % 12) + 12) % 12;
    long long first = DaysFromCivil(y, unsigned(m + 1), 1) - kEpoch;
    // Days 0 to 60 carry the workbook formats' names: 1 January 1900 is day 1, not 2.
    if (y == 1900 && m < 2)
        --first;
    return double(first + (long long)day - 1);
}

void SerialToDate(double serial, int& year, int& month, int& day)
{
    // A serial that is not finite or is beyond 1e9 is read as day 0, so the casts below stay in
    // range.
    double f = std::floor(serial);
    if (!std::isfinite(f) || std::fabs(f) > 1e9)
        f = 0;
    // Days 0 to 60 are 0 January to 29 February 1900, as the workbook formats name them.
    if (f >= 0 && f <= 60) {
        year = 1900;
        month = f < 32 ? 1 : 2;
        day = int(f) - (month == 1 ? 0 : 31);
        return;
    }
    CivilFromDays((long long)f + kEpoch, year, month, day);
}

int SerialWeekday(double serial)
{
    // 30 December 1899 was a Saturday.
    double f = std::floor(serial);
    if (!std::isfinite(f) || std::fabs(f) > 1e15)
        return 0;
    long long d = (long long)f;
    // The second modulo keeps negative serials in 0..6: day -10 gives -4, then 3, a Wednesday.
    return int(((d + 6) % 7 + 7) % 7);
}

void SerialToTime(double serial, int& hour, int& minute, int& second)
{
    double frac = serial - std::floor(serial);
    // Rounding comes before the split, so 0.999999 becomes 86400 seconds and hour 24.
    long long secs = std::llround(frac * 86400.0);
    hour = int(secs / 3600);
    minute = int((secs / 60) % 60);
    second = int(secs % 60);
}

} // namespace cells

double DateToDouble(int year, int month, int day)
{
    return cells::DateSerial(year, month, day);
}

double TimeToDouble(int hour, int minute, int second)
{
    return (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}
