// ICU's calendars and date formats (libicui18n), loaded at their first use: a program that
// formats no date neither loads nor relocates the library at its start. Internal to platform_win.
#pragma once

namespace qvwin::detail {

// The function of that library of the versioned name (QV_ICU_NAME); null when the library or
// the function is missing (the library's absence is said once on standard error).
void* IcuDatesFunction(const char* name);

} // namespace qvwin::detail

// The name ICU's headers give a function of this build's version ("udat_open_72").
#define QV_ICU_NAME2(x) #x
#define QV_ICU_NAME(x) QV_ICU_NAME2(x)
// The function `f` of ICU's headers as loaded from the library, of its declared type.
#define QV_ICU_FUNCTION(f) reinterpret_cast<decltype(&f)>(::qvwin::detail::IcuDatesFunction(QV_ICU_NAME(f)))
