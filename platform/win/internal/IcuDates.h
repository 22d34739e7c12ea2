// ICU's calendars and date formats (libicui18n), loaded at their first use: a program that
// formats no date neither loads nor relocates the library at its start. Internal to platform_win.
#pragma once

#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unicode/udatpg.h>

namespace qvwin::detail {

struct IcuDates {
    decltype(&::ucal_open) calOpen;
    decltype(&::ucal_close) calClose;
    decltype(&::ucal_setDateTime) calSetDateTime;
    decltype(&::ucal_getMillis) calGetMillis;
    decltype(&::ucal_setMillis) calSetMillis;
    decltype(&::ucal_get) calGet;
    decltype(&::udat_open) datOpen;
    decltype(&::udat_close) datClose;
    decltype(&::udat_format) datFormat;
    decltype(&::udat_toPattern) datToPattern;
    decltype(&::udatpg_open) patternsOpen;
    decltype(&::udatpg_close) patternsClose;
    decltype(&::udatpg_getBestPattern) patternsBest;
};

// The functions, loaded once for the process; null when the library or one of them is missing
// (said once on standard error).
const IcuDates* LoadIcuDates();

} // namespace qvwin::detail
