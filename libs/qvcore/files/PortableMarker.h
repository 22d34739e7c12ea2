// The portable installation: while "office_portable.ini" exists in the folder the program
// started in, the framework's settings writes go into that file as a private profile.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/Handle.h"

namespace qvcore {
// The marker's full path, fixed at the first call from the current folder then, so that a
// later change of the current folder cannot redirect settings writes.
CString PortableMarkerPath();
// Whether the marker exists now (tested afresh on every call).
bool IsPortable();
// Forgets the fixed path (tests).
void ResetPortableMarkerForTesting();
// Reads a registry value into a buffer the caller frees with delete[]: the Win32 error code, 0
// on success; on failure nothing is left allocated.
LONG ReadRegistryValueBuffer(HKEY root, LPCWSTR subKey, LPCWSTR valueName, BYTE** buffer, DWORD* length);
} // namespace qvcore
