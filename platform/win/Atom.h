// Atom tables of the Win32 API: the global table (shared by the process, as all its windows
// are) and the local one. String atoms are 0xC000..0xFFFF, counted, names compared
// case-insensitively, at most 255 units; "#123" and MAKEINTATOM(123) give integer atoms.
#pragma once

#include "platform/win/WinDef.h"

#define MAKEINTATOM(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define MAXINTATOM 0xC000

// 0 with ERROR_INVALID_PARAMETER for an empty or too long name, or an integer 0 or >= 0xC000.
ATOM GlobalAddAtomW(LPCWSTR lpString);
ATOM GlobalFindAtomW(LPCWSTR lpString); // 0 with ERROR_FILE_NOT_FOUND when absent
ATOM GlobalDeleteAtom(ATOM nAtom);      // 0 when the count drops or the atom is an integer one
UINT GlobalGetAtomNameW(ATOM nAtom, LPWSTR lpBuffer, int nSize);
ATOM AddAtomW(LPCWSTR lpString);
ATOM FindAtomW(LPCWSTR lpString);
ATOM DeleteAtom(ATOM nAtom);
UINT GetAtomNameW(ATOM nAtom, LPWSTR lpBuffer, int nSize);
#define GlobalAddAtom GlobalAddAtomW
#define GlobalFindAtom GlobalFindAtomW
#define GlobalGetAtomName GlobalGetAtomNameW
#define AddAtom AddAtomW
#define FindAtom FindAtomW
#define GetAtomName GetAtomNameW
