// Files dropped on a window: the drop block a WM_DROPFILES message carries (a DROPFILES header
// and the double-zero-ended list of paths, in movable global memory) and the shell calls that
// read it.
#pragma once

#include "platform/user/UserTypes.h"

DECLARE_HANDLE(HDROP);

typedef struct _DROPFILES {
    DWORD pFiles; // offset of the list from the block's start
    POINT pt;
    BOOL fNC;
    BOOL fWide; // UTF-16 paths; 8-bit ones otherwise
} DROPFILES, *LPDROPFILES;

// Sets or clears the window's WS_EX_ACCEPTFILES: only such windows are offered drops.
void DragAcceptFiles(HWND hWnd, BOOL fAccept);
// iFile 0xFFFFFFFF: the number of files. Otherwise, without a buffer, the length of that path
// (without its zero); with one, the path cut to cch - 1 characters and ended, and the number
// of characters copied. 0 for a file past the list or a damaged block.
UINT DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch);
// Frees the block.
void DragFinish(HDROP hDrop);

#define DragQueryFile DragQueryFileW
