// System time, file times and counters of the Win32 API.
// FILETIME counts 100 ns since 1601-01-01 UTC. Local time is the process's time zone (TZ).
#pragma once

#include "platform/win/WinDef.h"

// FALSE with ERROR_INVALID_PARAMETER for times past the year 30827 / invalid fields.
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime); // wDayOfWeek ignored
// These two apply the current offset from UTC (daylight saving as now), as Windows does.
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);
LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2); // -1, 0, 1
void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
void GetLocalTime(LPSYSTEMTIME lpSystemTime);
void GetSystemTime(LPSYSTEMTIME lpSystemTime);

DWORD GetTickCount(); // milliseconds of the monotonic clock, wrapping at 2^32
ULONGLONG GetTickCount64();
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount); // nanoseconds
BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);       // 1e9
