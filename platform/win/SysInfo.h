// The system's version and the user's locale as the Win32 API reports them.
#pragma once

#include "platform/win/WinDef.h"

#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 1
#define VER_NT_DOMAIN_CONTROLLER 2
#define VER_NT_SERVER 3

typedef struct _OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
} OSVERSIONINFOW, *LPOSVERSIONINFOW, OSVERSIONINFO;

typedef struct _OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
} OSVERSIONINFOEXW, *LPOSVERSIONINFOEXW, OSVERSIONINFOEX;

// The Windows version the stand-in offers: what Windows answers a program that declares no
// newer version, 6.2.9200, an NT workstation. lpVersionInformation is an OSVERSIONINFOW or,
// by its size, an OSVERSIONINFOEXW; FALSE with ERROR_INSUFFICIENT_BUFFER for another size.
BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation);
#define GetVersionEx GetVersionExW

// Makes GetVersionExW answer another version (the extended fields included) so that code that
// depends on it can be run on every branch; null restores the default. With failEx the
// extended request fails (as on systems that do not know it).
void SetWindowsVersionForTesting(const OSVERSIONINFOEXW* version, BOOL failEx = FALSE);

#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_ARCHITECTURE_ARM 5
#define PROCESSOR_ARCHITECTURE_IA64 6
#define PROCESSOR_ARCHITECTURE_AMD64 9
#define PROCESSOR_ARCHITECTURE_IA32_ON_WIN64 10
#define PROCESSOR_ARCHITECTURE_ARM64 12
#define PROCESSOR_ARCHITECTURE_UNKNOWN 0xffff

// The fields of the system information that callers read.
typedef struct _SYSTEM_INFO {
    WORD wProcessorArchitecture;
    WORD wReserved;
    DWORD dwPageSize;
    DWORD dwNumberOfProcessors;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
} SYSTEM_INFO, *LPSYSTEM_INFO;

// The machine's own architecture (AMD64 on x86-64, ARM64 on AArch64), page size and processors.
void GetNativeSystemInfo(LPSYSTEM_INFO lpSystemInfo);
// Makes GetNativeSystemInfo answer another architecture; PROCESSOR_ARCHITECTURE_UNKNOWN
// restores the machine's.
void SetNativeArchitectureForTesting(WORD architecture);

// The system folder, CSIDL_SYSTEM of the shell's folders (ShlObj.h). The length copied, or the
// size needed with the terminator when the buffer is too small; 0 on failure.
UINT GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize);

typedef DWORD LCTYPE;
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_SISO639LANGNAME 0x0059
#define LOCALE_SISO3166CTRYNAME 0x005A
#define LOCALE_SDECIMAL 0x000E
#define LOCALE_IMEASURE 0x000D
#define LOCALE_SLIST 0x000C

// The user's locale from LC_ALL, LC_MESSAGES or LANG ("de_DE.UTF-8": language "de", country
// "DE"); "en" and "US" without one. Only the two ISO fields, the decimal separator (a comma
// or a period by language and country), the list separator and the measurement system are offered (else ERROR_INVALID_FLAGS); cchData 0 returns the size needed with the terminator.
int GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData);
#define GetLocaleInfo GetLocaleInfoW

// Answered for the locale given (see LocaleEnum.h).
#define LOCALE_SLANGUAGE 0x0002
#define LOCALE_ICALENDARTYPE 0x1009
#define LOCALE_IOPTIONALCALENDAR 0x100B
