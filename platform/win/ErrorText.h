// The system's texts of its error codes.
#pragma once

#include "platform/win/WinDef.h"

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000

// FORMAT_MESSAGE_FROM_SYSTEM only (any language; inserts are not expanded). The text ends in
// "\r\n"; its length without the null is returned. With FORMAT_MESSAGE_ALLOCATE_BUFFER,
// lpBuffer receives a LocalAlloc block of at least nSize characters, freed with LocalFree.
// 0 with ERROR_MR_MID_NOT_FOUND (317) for a code without a text, ERROR_INSUFFICIENT_BUFFER
// when the caller's buffer is too small.
DWORD FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPWSTR lpBuffer,
                     DWORD nSize, void* arguments);
