// Wide-string functions of the Win32 API and small char16_t equivalents of the C library's
// wide functions (wchar_t is 32 bits here, the suite's text is UTF-16).
//
// Case rules: ASCII, Latin-1 Supplement and Latin Extended-A as Windows maps them (the dotted
// and dotless i, the long s and the sharp s keep their case); other characters through the
// C library's Unicode tables. Comparisons are ordinal by code unit (lstrcmpiW folds to lower
// case first, as _wcsicmp does).
#pragma once

#include "platform/win/WinDef.h"

#include <cstdio>
#include <cwchar> // first, so that std:: names keep only the wchar_t forms

// ---- Win32 (kernel32 / user32) ----
int lstrlenW(LPCWSTR s);                            // 0 for a null pointer
int lstrlenA(LPCSTR s);                             // 0 for a null pointer
LPWSTR lstrcpyW(LPWSTR dst, LPCWSTR src);           // null when either is null
LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int max); // copies at most max-1 units, always terminates
LPWSTR lstrcatW(LPWSTR dst, LPCWSTR src);           // null when either is null
int lstrcmpW(LPCWSTR a, LPCWSTR b);                 // null sorts before any string
int lstrcmpiW(LPCWSTR a, LPCWSTR b);

// A pointer whose high bits are zero is one character in its low word, returned the same way.
LPWSTR CharUpperW(LPWSTR sz);
LPWSTR CharLowerW(LPWSTR sz);
DWORD CharUpperBuffW(LPWSTR sz, DWORD len); // returns the number of units processed
DWORD CharLowerBuffW(LPWSTR sz, DWORD len);
BOOL IsCharAlphaW(WCHAR ch);
BOOL IsCharAlphaNumericW(WCHAR ch);
BOOL IsCharUpperW(WCHAR ch);
BOOL IsCharLowerW(WCHAR ch);

namespace qvwin {
// One UTF-16 unit through the case rules above.
char16_t ToUpper(char16_t ch);
char16_t ToLower(char16_t ch);
// Classification of one UTF-16 unit by the Unicode tables (what iswdigit and iswspace answer
// for it on Windows); surrogates are neither.
bool IsDigit(char16_t ch);
bool IsSpace(char16_t ch);
// Punctuation and symbols (what iswpunct answers on Windows in any locale): the fullwidth and
// ideographic marks among them.
bool IsPunct(char16_t ch);
} // namespace qvwin

// ---- C library wide functions on char16_t (MSVC CRT names) ----
size_t wcslen(const char16_t* s);
size_t wcsnlen(const char16_t* s, size_t max);
int wcscmp(const char16_t* a, const char16_t* b);
int wcsncmp(const char16_t* a, const char16_t* b, size_t n);
int _wcsicmp(const char16_t* a, const char16_t* b);
int _wcsnicmp(const char16_t* a, const char16_t* b, size_t n);
const char16_t* wcschr(const char16_t* s, char16_t c);
char16_t* wcschr(char16_t* s, char16_t c);
const char16_t* wcsrchr(const char16_t* s, char16_t c);
char16_t* wcsrchr(char16_t* s, char16_t c);
const char16_t* wcsstr(const char16_t* s, const char16_t* find);
char16_t* wcsstr(char16_t* s, const char16_t* find);
char16_t* _wcsdup(const char16_t* s); // malloc'd, free() it; null for null or no memory

typedef int errno_t;
// Secure copies: EINVAL for null arguments, ERANGE (and dst emptied) when dst is too small.
errno_t wcscpy_s(char16_t* dst, size_t dstSize, const char16_t* src);
errno_t wcscat_s(char16_t* dst, size_t dstSize, const char16_t* src);
errno_t wcsncpy_s(char16_t* dst, size_t dstSize, const char16_t* src, size_t count);

// Number parsing as the CRT: leading white space, optional sign, digits; no digits gives 0.
// Out-of-range values saturate (strtol semantics); _wtoi truncates as the CRT's does.
LONG wcstol(const char16_t* s, char16_t** end, int base);   // saturates at 32 bits, as Windows' long
ULONG wcstoul(const char16_t* s, char16_t** end, int base);
double wcstod(const char16_t* s, char16_t** end); // '.' is the decimal point
int _wtoi(const char16_t* s);
LONG _wtol(const char16_t* s);
LONGLONG _wtoi64(const char16_t* s);
double _wtof(const char16_t* s);

// Splits a path into drive, directory (with trailing separator), name and extension (with dot).
// Null buffers are skipped; EINVAL for a null path, ERANGE when a part does not fit (all emptied).
errno_t _wsplitpath_s(const char16_t* path, char16_t* drive, size_t driveSize, char16_t* dir,
                      size_t dirSize, char16_t* fname, size_t fnameSize, char16_t* ext, size_t extSize);

// ---- C runtime locales: only the "C" locale can be created; numbers read with '.' ----
typedef struct qvwin_locale* _locale_t;
_locale_t _create_locale(int category, const char* locale); // null for any locale but "C"
void _free_locale(_locale_t locale);
double _wcstod_l(const char16_t* s, char16_t** end, _locale_t locale);
// Sets or (null name) queries the C library's locale; Windows-style names the system lacks
// give null, as on Windows. The result stays valid until the next call in the thread.
char16_t* _wsetlocale(int category, const char16_t* locale);

#define _TRUNCATE ((size_t)-1)
#ifndef STRUNCATE
#define STRUNCATE 80
#endif
// Wide to multibyte in the C library's current locale: UTF-8 when its character set is UTF-8,
// else one byte per character up to U+00FF. *converted counts the bytes with the terminator.
// EILSEQ for a character that has no form, ERANGE (dst emptied) when dst is too small.
errno_t wcstombs_s(size_t* converted, char* dst, size_t dstSize, const char16_t* src, size_t count);

// Files by Windows-style name (mapped as Path.h says); mode as fopen's ("rb", "w+", ...; a
// ",ccs=" suffix is not supported). ENOENT/EACCES/EINVAL as errno values.
errno_t _wfopen_s(FILE** file, const char16_t* name, const char16_t* mode);
FILE* _wfopen(const char16_t* name, const char16_t* mode);
int _wremove(const char16_t* name); // 0 on success, -1 with errno

struct _stat64i32 {
    unsigned int st_dev;
    unsigned short st_ino;
    unsigned short st_mode; // _S_IFDIR / _S_IFREG and permission bits
    short st_nlink;
    short st_uid;
    short st_gid;
    unsigned int st_rdev;
    LONG st_size; // 32-bit: larger files report their size modulo 2^32, as on Windows
    // No time members: glibc's <sys/stat.h> defines st_atime and friends as macros.
};
#define _S_IFDIR 0x4000
#define _S_IFREG 0x8000
int _wstat64i32(const char16_t* path, struct _stat64i32* buffer); // 0, or -1 with errno
