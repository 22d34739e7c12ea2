// Set-up of the controls library: it registers its window classes and links itself into the
// MFC resource chain when it loads; the spreadsheet also calls InitQvctrlsDLL.
#pragma once

#include "platform/win/WinDef.h"

// Registers the grid control's window class and links one more resource-chain entry of this
// library.
void InitQvctrlsDLL();

namespace qvctrls {
// This library's module (its own resources); null only if the loader cannot name it.
HINSTANCE ModuleHandle();
} // namespace qvctrls
