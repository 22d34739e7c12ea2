// The module the pivot library takes its texts and templates from.
#pragma once

#include "platform/win/WinDef.h"

// Null sets none: the library then looks in the process's own modules.
void setPivotResourceHandle(HINSTANCE module);
HINSTANCE getPivotResourceHandle();
