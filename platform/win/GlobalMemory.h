// Global memory blocks (HGLOBAL): fixed blocks whose handle is their address, and moveable
// blocks reached through a handle and locked to get their address, as clipboard data, OLE
// streams and lock-bytes objects use them.
#pragma once

#include "platform/win/WinDef.h"

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_INVALID_HANDLE 0x8000
#define GMEM_LOCKCOUNT 0x00FF
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// NULL with ERROR_NOT_ENOUGH_MEMORY when the block cannot be had.
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// The block's address (locks a moveable block); NULL with ERROR_INVALID_HANDLE for a bad handle.
LPVOID GlobalLock(HGLOBAL hMem);
// FALSE once the lock count reaches zero (last error NO_ERROR) or for a block not locked.
BOOL GlobalUnlock(HGLOBAL hMem);
// Size in bytes; 0 with ERROR_INVALID_HANDLE for a bad handle.
SIZE_T GlobalSize(HGLOBAL hMem);
// GMEM_MODIFY changes only flags; a fixed block grows in place only when GMEM_MOVEABLE allows it
// to move. NULL on failure, the old block untouched.
HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
// NULL on success; the handle itself when it is bad.
HGLOBAL GlobalFree(HGLOBAL hMem);
// The handle of a block from its address; NULL when the address is not a block's.
HGLOBAL GlobalHandle(LPCVOID pMem);
// Lock count in the low byte plus GMEM_* flags; GMEM_INVALID_HANDLE for a bad handle.
UINT GlobalFlags(HGLOBAL hMem);

// ---- local memory: fixed blocks of the same heap (what LocalAlloc returns LocalFree takes) ----
#define LMEM_FIXED 0x0000
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes); // LMEM_FIXED only
HLOCAL LocalFree(HLOCAL hMem);                 // null on success, as Windows
