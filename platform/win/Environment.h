// Environment of the Win32 API. Names are matched exactly first, then case-insensitively.
#pragma once

#include "platform/win/WinDef.h"

// The length without terminator when it fits, else the size needed with it; 0 with
// ERROR_ENVVAR_NOT_FOUND for an unset name.
DWORD GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize);
BOOL SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue); // null value removes it
// %NAME% of a set variable is replaced; unknown names stay as written. Returns the size
// needed with the terminator.
DWORD ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize);

#define MAX_COMPUTERNAME_LENGTH 15
#define UNLEN 256
// Both take the buffer size in *nSize; on success it holds the length (computer) or the length
// with terminator (user); ERROR_BUFFER_OVERFLOW / ERROR_INSUFFICIENT_BUFFER with the size needed.
BOOL GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize);
BOOL GetUserNameW(LPWSTR lpBuffer, LPDWORD nSize);
