// Windows locale ids and the POSIX locale names they correspond to.
#pragma once

#include "platform/win/WinDef.h"

#include <string>
#include <string_view>

namespace envkit::multilang {

// "de_DE.UTF-8", "de_DE@euro", "de-DE" or "de" -> 0x0407; "C", "POSIX", empty or an unknown
// language -> 0 (the caller decides the default).
LCID LcidFromLocaleName(std::string_view name);
// 0x0407 -> "de_DE"; an unknown id -> "".
std::string LocaleNameFromLcid(LCID lcid);

} // namespace envkit::multilang
