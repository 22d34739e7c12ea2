// Test hooks of qvcloud. Internal.
#pragma once

#include "platform/win/WinDef.h"

namespace qvcloud {

// Replaces the 10 ms waits of the download entry point (null: real sleeping).
void SetSleepForTesting(void (*sleep)(DWORD milliseconds));

} // namespace qvcloud
