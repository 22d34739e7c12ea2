// The field code of a date/time field: "#lcid", "#calid", "#df" and "#tf", each followed by its
// value, which the field reads up to the next "#".
#pragma once

#include "platform/win/WinDef.h"

#include <string>
#include <string_view>

// "#lcid<locale>#calid<calendar>" followed by the date and time parts of a custom format: the
// part before the first time character ("hHmst") is the date format when a date character
// ("dMyg") comes first, and the reverse.
std::u16string DateTimeCodeFromCustom(LCID locale, INT calendar, std::u16string_view text);
// A custom format the field can read back whole: no "#".
bool IsStorableDateTimeFormat(std::u16string_view text);
