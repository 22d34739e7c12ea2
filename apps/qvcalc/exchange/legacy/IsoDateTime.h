// ISO 8601 date-time texts ("2010-05-17T10:30:00+02:00", as package properties hold them) read
// into a SYSTEMTIME, and the zone designator applied to it.
#pragma once

#include "platform/win/WinDef.h"

#include <string_view>

struct IsoDateTime {
    SYSTEMTIME time{};
    WORD zoneHours = 0;
    WORD zoneMinutes = 0;
    int zoneSign = 0; // 0 for "Z" (or none read), -1 for "+", +1 for "-"
};

// False for a malformed text; the record then holds what was read until the fault. A year,
// a year and month, or a full date alone are whole texts; a time needs a zone designator.
// A fraction of a second is scaled to milliseconds.
bool ParseIsoDateTime(std::u16string_view text, IsoDateTime& out);
// Moves the time by the zone's offset (nothing for sign 0) and fills the day of the week;
// false (the record unchanged) for fields out of range (years before 1900 included).
bool ApplyIsoZone(IsoDateTime& value);
