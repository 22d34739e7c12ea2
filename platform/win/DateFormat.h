// Dates and times in a locale's words (GetDateFormatW, GetTimeFormatW), from a Windows
// picture ("dddd, MMMM d, yyyy", "gg y'年'M'月'd'日'", "hh:mm tt") on ICU's locale data.
#pragma once

#include "platform/win/WinDef.h"

#define DATE_USE_ALT_CALENDAR 0x00000004

// lpDate null: the current local time. Returns the units written with the terminator (the
// units needed when cchDate is 0); 0 with ERROR_INVALID_PARAMETER for a missing picture or an
// impossible date, ERROR_INSUFFICIENT_BUFFER when it does not fit. DATE_USE_ALT_CALENDAR
// counts years in the locale's era calendar (Japanese eras for 1041).
int GetDateFormatW(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpDate, LPCWSTR lpFormat, LPWSTR lpDateStr,
                   int cchDate);
int GetTimeFormatW(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpTime, LPCWSTR lpFormat, LPWSTR lpTimeStr,
                   int cchTime);
#define GetDateFormat GetDateFormatW
#define GetTimeFormat GetTimeFormatW
