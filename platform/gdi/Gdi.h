// The GDI functions of the stand-in, with their Windows names, parameters and results.
// Handles come from GDI's own handle table; a handle of the wrong kind or a stale one fails
// the call as on Windows (0, FALSE, ERROR, CLR_INVALID or GDI_ERROR).
#pragma once

#include "platform/gdi/GdiTypes.h"

// ---- system colours: the classic Windows scheme, fixed ----
// An index out of range yields 0 (black).
COLORREF WINAPI GetSysColor(int nIndex);
