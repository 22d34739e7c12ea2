/*
 * Keeps one atomic count, so that threads may raise, lower and read it concurrently.
 */
#include "servers/qvchart/control/Module.h"

#include <atomic>

namespace qvchart {

namespace {
std::atomic<LONG> g_locks{0};
}

void ModuleLock() noexcept { ++g_locks; }
void ModuleUnlock() noexcept { --g_locks; }
LONG ModuleLockCount() noexcept { return g_locks.load(); }

} // namespace qvchart
