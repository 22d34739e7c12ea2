// The calling thread's last-error code, as the Win32 functions of the stand-in set it.
#pragma once

#include "platform/win/WinDef.h"

DWORD GetLastError();
void SetLastError(DWORD code);
