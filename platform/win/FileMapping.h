// Read-only views of whole files. A mapping handle is closed with CloseHandle; a view stays
// valid until UnmapViewOfFile, even after its mapping and file handles are closed.
#pragma once

#include "platform/win/Handle.h"
#include "platform/win/WinDef.h"

#define PAGE_READONLY 0x02
#define FILE_MAP_READ 0x0004

// Only PAGE_READONLY mappings of the whole file (sizes 0, 0) and no name. Null with
// ERROR_INVALID_PARAMETER otherwise, ERROR_INVALID_HANDLE for a handle that is no file and
// ERROR_FILE_INVALID for an empty file.
HANDLE CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES lpAttributes, DWORD flProtect, DWORD dwMaximumSizeHigh,
                          DWORD dwMaximumSizeLow, LPCWSTR lpName);
// FILE_MAP_READ of the whole mapping (offset 0, size 0 or the file's size); null otherwise.
LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh, DWORD dwFileOffsetLow,
                     SIZE_T dwNumberOfBytesToMap);
// FALSE with ERROR_INVALID_ADDRESS for an address no view starts at.
BOOL UnmapViewOfFile(LPCVOID lpBaseAddress);
