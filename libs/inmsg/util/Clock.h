// The one clock of the messaging library: every rule that reads the time (schedules, validity
// windows, policy stamps, tracking times, file times of downloads) asks it, so that tests can
// set the time.
#pragma once

#include <cstdint>

namespace MRVMCX {

class IClock {
public:
    virtual ~IClock();
    // Seconds since 1970-01-01 UTC.
    virtual int64_t Now() = 0;
};

// The installed clock's time (the system's when none is installed).
int64_t Now();
// Installs a clock (null: the system's again); the caller keeps it alive while installed.
void SetClockForTesting(IClock* clock);

} // namespace MRVMCX
