// Code-page conversion of the Win32 API over iconv. CP_ACP is Windows-1252, CP_OEMCP is 437.
// Single-byte pages convert through 256-entry tables (the five unassigned bytes of 1252 map to
// the C1 controls as on Windows); double-byte pages and UTF-7 go through iconv. Characters a
// page lacks become the default character (no best-fit mapping to look-alike letters).
#pragma once

#include "platform/win/WinDef.h"

#include <string>
#include <string_view>

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_SYMBOL 42
#define CP_UTF7 65000
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_COMPOSITECHECK 0x00000200
#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

// cbMultiByte / cchWideChar -1: the input ends at its terminating zero, which is converted too.
// An output size of 0 returns the size needed. Errors: ERROR_INVALID_PARAMETER,
// ERROR_INVALID_FLAGS, ERROR_INSUFFICIENT_BUFFER, ERROR_NO_UNICODE_TRANSLATION.
int MultiByteToWideChar(UINT codePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar);
// lpDefaultChar (null: '?') replaces characters the page lacks; *lpUsedDefaultChar tells
// whether that happened. Both must be null for CP_UTF8 and CP_UTF7.
int WideCharToMultiByte(UINT codePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        LPBOOL lpUsedDefaultChar);

UINT GetACP();
UINT GetOEMCP();
BOOL IsValidCodePage(UINT codePage);

// ---- installed code pages ----
#define CP_INSTALLED 0x00000001
#define CP_SUPPORTED 0x00000002
typedef BOOL(CALLBACK* CODEPAGE_ENUMPROCW)(LPWSTR);
// Calls the procedure with each code page's number in decimal until it returns FALSE.
BOOL EnumSystemCodePagesW(CODEPAGE_ENUMPROCW lpCodePageEnumProc, DWORD dwFlags);

// ---- character sets (GDI's charset numbers) ----
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define MAC_CHARSET 77
#define SHIFTJIS_CHARSET 128
#define HANGEUL_CHARSET 129
#define HANGUL_CHARSET 129
#define JOHAB_CHARSET 130
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define VIETNAMESE_CHARSET 163
#define HEBREW_CHARSET 177
#define ARABIC_CHARSET 178
#define BALTIC_CHARSET 186
#define RUSSIAN_CHARSET 204
#define THAI_CHARSET 222
#define EASTEUROPE_CHARSET 238
#define OEM_CHARSET 255

typedef struct tagFONTSIGNATURE {
    DWORD fsUsb[4];
    DWORD fsCsb[2];
} FONTSIGNATURE, *PFONTSIGNATURE, *LPFONTSIGNATURE;

#ifndef QV_CHARSETINFO_DEFINED
#define QV_CHARSETINFO_DEFINED
typedef struct tagCHARSETINFO {
    UINT ciCharset;
    UINT ciACP;
    FONTSIGNATURE fs;
} CHARSETINFO, *PCHARSETINFO, *LPCHARSETINFO;
#endif

#define TCI_SRCCHARSET 1
#define TCI_SRCCODEPAGE 2
#define TCI_SRCFONTSIG 3
#define TCI_SRCLOCALE 0x1000

// lpSrc carries the charset or code page in the pointer value itself (TCI_SRCCHARSET,
// TCI_SRCCODEPAGE) or points at fsCsb (TCI_SRCFONTSIG). FALSE for an unknown value.
BOOL TranslateCharsetInfo(DWORD* lpSrc, LPCHARSETINFO lpCs, DWORD dwFlags);

namespace qvwin {
// The narrow texts of the A functions in the ANSI code page (CP_ACP): a null text is empty.
std::u16string FromAnsi(LPCSTR text);
std::string ToAnsi(std::u16string_view text);
} // namespace qvwin
