// The system's version and the user's locale as the Win32 API reports them.
#pragma once

#include "platform/win/WinDef.h"

#define VER_PLATFORM_WIN32_NT 2

typedef struct _OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
} OSVERSIONINFOW, *LPOSVERSIONINFOW, OSVERSIONINFO;

// The Windows version the stand-in offers: 10.0.19045 on the NT platform. FALSE with
// ERROR_INSUFFICIENT_BUFFER when dwOSVersionInfoSize is not the structure's size.
BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation);
#define GetVersionEx GetVersionExW

typedef DWORD LCTYPE;
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_SISO639LANGNAME 0x0059
#define LOCALE_SISO3166CTRYNAME 0x005A
#define LOCALE_SDECIMAL 0x000E

// The user's locale from LC_ALL, LC_MESSAGES or LANG ("de_DE.UTF-8": language "de", country
// "DE"); "en" and "US" without one. Only the two ISO fields and the decimal separator (a comma
// or a period by language and country) are offered (else ERROR_INVALID_FLAGS); cchData 0 returns the size needed with the terminator.
int GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData);
#define GetLocaleInfo GetLocaleInfoW
