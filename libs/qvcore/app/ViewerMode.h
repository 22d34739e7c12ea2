// Viewer (read-only) mode of the application: the programs' views take navigation only.
#pragma once

#include "platform/win/WinDef.h"

// Non-zero while the application runs in viewer mode; zero at start.
BOOL IsViewerMode();
void SetViewerMode(BOOL viewer);
