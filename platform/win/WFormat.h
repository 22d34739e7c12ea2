// printf-style formatting with the Windows conventions, for UTF-16 and narrow text.
//
// In a wide format %s and %c take wide text and %S and %C narrow text; in a narrow format the
// other way round. %hs/%hc are always narrow, %ls/%lc/%ws/%wc always wide. Sizes: h, hh, l
// (32 bits, as Windows' long), ll, I64, I32, I (pointer-sized), z, t, j, L. Narrow text converts
// through the ANSI code page (Windows-1252). %n writes nothing. A null string prints "(null)".
#pragma once

#include "platform/win/WinDef.h"

#include <cstdarg>
#include <cstddef>
#include <string>

namespace qvwin {

std::u16string FormatV(const char16_t* fmt, va_list args);
std::string FormatVA(const char* fmt, va_list args);
std::u16string Format(const char16_t* fmt, ...);
std::string FormatA(const char* fmt, ...);

} // namespace qvwin

// USER32's forms: the output is cut at 1024 units including the terminating null; returns the
// units written without the null.
int wvsprintfW(LPWSTR buffer, LPCWSTR fmt, va_list args);
int wsprintfW(LPWSTR buffer, LPCWSTR fmt, ...);
int wvsprintfA(LPSTR buffer, LPCSTR fmt, va_list args);
int wsprintfA(LPSTR buffer, LPCSTR fmt, ...);
#define wsprintf wsprintfW
#define wvsprintf wvsprintfW

// The C runtime's counted wide forms (counts in units, including the null).
// swprintf/vswprintf: -1 and a terminated truncation when the text doesn't fit.
int swprintf(char16_t* buffer, size_t count, const char16_t* fmt, ...);
int vswprintf(char16_t* buffer, size_t count, const char16_t* fmt, va_list args);
// _snwprintf/_vsnwprintf: -1 when it doesn't fit, and then the buffer is not terminated.
int _snwprintf(char16_t* buffer, size_t count, const char16_t* fmt, ...);
int _vsnwprintf(char16_t* buffer, size_t count, const char16_t* fmt, va_list args);
// _s forms: a text that doesn't fit leaves an empty buffer and returns -1.
int swprintf_s(char16_t* buffer, size_t count, const char16_t* fmt, ...);
int vswprintf_s(char16_t* buffer, size_t count, const char16_t* fmt, va_list args);
// _TRUNCATE as maxCount cuts the text to fit and returns -1; otherwise at most maxCount units.
int _snwprintf_s(char16_t* buffer, size_t count, size_t maxCount, const char16_t* fmt, ...);
int _vsnwprintf_s(char16_t* buffer, size_t count, size_t maxCount, const char16_t* fmt, va_list args);
// The length the text would have, without the null.
int _scwprintf(const char16_t* fmt, ...);
int _vscwprintf(const char16_t* fmt, va_list args);

#ifndef _TRUNCATE
#define _TRUNCATE ((size_t)-1)
#endif

#define _stprintf_s swprintf_s
#define _vstprintf_s vswprintf_s
#define _sntprintf _snwprintf
#define _sntprintf_s _snwprintf_s
#define _vsntprintf _vsnwprintf
#define _vsntprintf_s _vsnwprintf_s
#define _sctprintf _scwprintf
#define _vsctprintf _vscwprintf
