#include "libs/inmsg/util/Clock.h"

#include <atomic>
#include <chrono>

namespace MRVMCX {

namespace {

std::atomic<IClock*> g_clock{nullptr};

} // namespace

IClock::~IClock() = default;

int64_t Now()
{
    if (IClock* clock = g_clock.load())
        return clock->Now();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void SetClockForTesting(IClock* clock)
{
    g_clock.store(clock);
}

} // namespace MRVMCX
