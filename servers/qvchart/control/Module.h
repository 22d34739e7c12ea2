// The chart server's module lock count: live objects plus LockServer locks.
#pragma once

#include "platform/win/WinDef.h"

namespace qvchart {

void ModuleLock() noexcept;
void ModuleUnlock() noexcept;
LONG ModuleLockCount() noexcept;

} // namespace qvchart
