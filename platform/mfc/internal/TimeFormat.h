// strftime for CTime and COleDateTime: '%' conversions of the C library in the "C" locale, with
// Windows' '#' flag (no leading zeros on numbers).
#pragma once

#include <ctime>
#include <string>

namespace qvmfc {
std::u16string FormatTm(const char16_t* fmt, const std::tm& tm);
// A time span's "%D %H:%M:%S" format; other characters after '%' stand for themselves.
std::u16string FormatSpan(const char16_t* fmt, long long days, int hours, int minutes, int seconds);
} // namespace qvmfc
