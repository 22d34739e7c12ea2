// Serial dates: days since 30 December 1899, with the time of day as the fraction. Days 0 to 60
// have the names the workbook formats give them, which count a 29 February 1900 that never was:
// day 0 is 0 January 1900, day 1 is 1 January 1900, day 60 is 29 February 1900. From day 61
// (1 March 1900) on, and before day 0, a day has its calendar date; weekdays run on from the
// serial either way (day 1 is a Sunday).
//
// A workbook of the 1904 date system counts from 1 January 1904 (its day 0) instead; the
// calendar functions below take the 1900 count, so a 1904 serial is moved by kDays1904 on the
// way in (SystemTo1900) and back on the way out (SystemFrom1900).
#pragma once

#include "platform/win/WinDef.h"

namespace cells {

// 1 January 1904 in the 1900 count: day 0 of the 1904 system.
constexpr double kDays1904 = 1462;

// A serial of the workbook's system in the 1900 count, and back.
inline double SystemTo1900(double serial, bool date1904)
{
    return date1904 ? serial + kDays1904 : serial;
}
inline double SystemFrom1900(double serial, bool date1904)
{
    return date1904 ? serial - kDays1904 : serial;
}

// The serial of a date; months and days outside their range roll over (month 13 is January of
// the next year, day 0 the last day of the previous month), as DATE does. 30 and 31 December
// 1899 give days 0 and 1, whose names are of January 1900.
double DateSerial(int year, int month, int day);
// The date of a serial's day part (the floor). Years outside 1..9999 still convert.
void SerialToDate(double serial, int& year, int& month, int& day);
// 0 Sunday .. 6 Saturday.
int SerialWeekday(double serial);
// Hours, minutes, seconds of the fraction, rounded to whole seconds (a value that rounds to
// the next day gives 24:00:00 only for the caller to carry).
void SerialToTime(double serial, int& hour, int& minute, int& second);
bool IsLeapYear(int year);
// February 1900 has 29 days, as the serials name them.
int DaysInMonth(int year, int month);

} // namespace cells

// The serial of a date and of a time of day, as the callers of the engine know them.
double DateToDouble(int year, int month, int day);
double TimeToDouble(int hour, int minute, int second);
