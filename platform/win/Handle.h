// Kernel-object handles: one table for files, find handles, events, mutexes, threads and
// processes. Handle values are small multiples of 4 and are not reused within a process.
#pragma once

#include "platform/win/WinDef.h"

// Handles are not inherited; a security descriptor is applied only by CreateDirectoryW (Security.h).
typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// FALSE with ERROR_INVALID_HANDLE for a handle that is not open (and for pseudo-handles).
BOOL CloseHandle(HANDLE hObject);

#define DUPLICATE_CLOSE_SOURCE 0x00000001
#define DUPLICATE_SAME_ACCESS 0x00000002

// Within the current process only (both process handles must be GetCurrentProcess()).
// The pseudo-handles of GetCurrentThread/GetCurrentProcess duplicate into real handles.
BOOL DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle, HANDLE hTargetProcessHandle,
                     LPHANDLE lpTargetHandle, DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwOptions);

HANDLE GetCurrentProcess(); // pseudo-handle (HANDLE)-1
HANDLE GetCurrentThread();  // pseudo-handle (HANDLE)-2
