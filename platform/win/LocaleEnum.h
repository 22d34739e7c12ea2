// The locales, calendars, date and time formats and keyboard layouts the system offers
// (EnumSystemLocalesW, EnumCalendarInfoExW, EnumDateFormatsExW, EnumTimeFormatsW,
// GetKeyboardLayoutList), from ICU's locale data; the formats are Windows pictures that
// GetDateFormatW and GetTimeFormatW read.
#pragma once

#include "platform/win/WinDef.h"

#include <string>

typedef DWORD CALID;
typedef DWORD CALTYPE;

#define LCID_ALTERNATE_SORTS 0x00000004

#define CAL_GREGORIAN 1
#define CAL_JAPAN 3
#define ENUM_ALL_CALENDARS 0xffffffff
#define CAL_SCALNAME 0x00000002

#define DATE_SHORTDATE 0x00000001
#define DATE_LONGDATE 0x00000002
#define DATE_YEARMONTH 0x00000008

typedef BOOL(CALLBACK* LOCALE_ENUMPROCW)(LPWSTR);
typedef BOOL(CALLBACK* CALINFO_ENUMPROCEXW)(LPWSTR, CALID);
typedef BOOL(CALLBACK* DATEFMT_ENUMPROCEXW)(LPWSTR, CALID);
typedef BOOL(CALLBACK* TIMEFMT_ENUMPROCW)(LPWSTR);

// LCID_INSTALLED or LCID_SUPPORTED: each locale once, as eight hexadecimal digits ("00000407"),
// in ascending order, until the callback returns FALSE.
BOOL EnumSystemLocalesW(LOCALE_ENUMPROCW lpLocaleEnumProc, DWORD dwFlags);
// CAL_SCALNAME of one calendar or of ENUM_ALL_CALENDARS: every locale has the Gregorian
// calendar; Japanese adds its era calendar (CAL_JAPAN).
BOOL EnumCalendarInfoExW(CALINFO_ENUMPROCEXW lpCalInfoEnumProcEx, LCID Locale, CALID Calendar, CALTYPE CalType);
// DATE_SHORTDATE, DATE_LONGDATE or DATE_YEARMONTH: the locale's formats of that kind in each of
// its calendars, with the calendar's id.
BOOL EnumDateFormatsExW(DATEFMT_ENUMPROCEXW lpDateFmtEnumProcEx, LCID Locale, DWORD dwFlags);
// The locale's time formats (dwFlags 0).
BOOL EnumTimeFormatsW(TIMEFMT_ENUMPROCW lpTimeFmtEnumProc, LCID Locale, DWORD dwFlags);

// The installed layouts: English (United States) and the user's locale's language. nBuff 0
// returns the count; otherwise up to nBuff are copied and their count returned.
int GetKeyboardLayoutList(int nBuff, HKL* lpList);

namespace qvwin {
// A Windows date or time picture for an ICU pattern: "EEEE, d. MMMM y" is "dddd, d. MMMM yyyy",
// "h:mm a" is "h:mm tt"; fields Windows has no letter for (zones, day periods) are left out.
std::u16string WindowsPictureFromIcu(const std::u16string& pattern);
// GetLocaleInfoW's answers that depend on the locale asked about: LOCALE_SLANGUAGE (the name in
// the user's interface language), LOCALE_ICALENDARTYPE and LOCALE_IOPTIONALCALENDAR (0: none).
// False for other kinds.
bool LocaleInfoOfLcid(LCID lcid, DWORD type, std::u16string& value);
} // namespace qvwin
