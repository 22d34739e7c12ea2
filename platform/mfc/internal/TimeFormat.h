// strftime for CTime and COleDateTime: '%' conversions of the C library in the "C" locale, with
// Windows' '#' flag (no leading zeros on numbers).
#pragma once

#include <ctime>
#include <string>

namespace qvmfc {
std::u16string FormatTm(const char16_t* fmt, const std::tm& tm);
} // namespace qvmfc
