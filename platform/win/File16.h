// The 16-bit-compatible file calls (OpenFile, _llseek, _lread, _lclose) over the Win32 file
// layer. An HFILE is the file's handle value, as on 32-bit Windows.
#pragma once

#include "platform/win/WinDef.h"

typedef int HFILE;
#define HFILE_ERROR ((HFILE)-1)
#define OFS_MAXPATHNAME 128

#define OF_READ 0x0000

typedef struct _OFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    WORD nErrCode;
    WORD Reserved1;
    WORD Reserved2;
    CHAR szPathName[OFS_MAXPATHNAME];
} OFSTRUCT, *LPOFSTRUCT, *POFSTRUCT;

// Opens an existing file for reading only (OF_READ); the name is in the ANSI code page and at
// most 127 characters. HFILE_ERROR with nErrCode and the last error set otherwise; other
// modes are refused with ERROR_INVALID_PARAMETER.
HFILE OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff, UINT uStyle);
// The new position, or HFILE_ERROR (also for a position before the start).
LONG _llseek(HFILE hFile, LONG lOffset, int iOrigin);
// Bytes read (0 at the end), or HFILE_ERROR as UINT.
UINT _lread(HFILE hFile, LPVOID lpBuffer, UINT uBytes);
HFILE _lclose(HFILE hFile); // 0, or HFILE_ERROR for a handle that is not open
