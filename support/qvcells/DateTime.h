// Serial dates: days since 30 December 1899 (day 61 is 1 March 1900, as in the older
// spreadsheets, which count a 29 February 1900 that never was; this engine's functions do not,
// its number formats do), with the time of day as the fraction.
#pragma once

#include "platform/win/WinDef.h"

namespace cells {

// The serial of a date; months and days outside their range roll over (month 13 is January of
// the next year, day 0 the last day of the previous month), as DATE does.
double DateSerial(int year, int month, int day);
// The date of a serial's day part (the floor). Years outside 1..9999 still convert.
void SerialToDate(double serial, int& year, int& month, int& day);
// 0 Sunday .. 6 Saturday.
int SerialWeekday(double serial);
// Hours, minutes, seconds of the fraction, rounded to whole seconds (a value that rounds to
// the next day gives 24:00:00 only for the caller to carry).
void SerialToTime(double serial, int& hour, int& minute, int& second);
// The date a number format shows for a serial, and the serial of a typed date: the workbook
// formats count 1900 as a leap year, so days 1 to 59 are 1 January to 28 February 1900, day 60
// is 29 February 1900 and day 0 is 0 January 1900 (from day 61 on both counts agree).
void SerialToShownDate(double serial, int& year, int& month, int& day);
double ShownDateSerial(int year, int month, int day);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

} // namespace cells

// The serial of a date and of a time of day, as the callers of the engine know them.
double DateToDouble(int year, int month, int day);
double TimeToDouble(int hour, int minute, int second);
