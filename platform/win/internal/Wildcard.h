// Windows wildcard matching shared by FindFirstFileW and PathMatchSpecW. Internal.
#pragma once

#include <string_view>

namespace qvwin::detail {

// '*' any run, '?' one unit, case-insensitive; "*.*" matches every name, with or without a dot.
bool WildcardMatch(std::u16string_view name, std::u16string_view pattern);

} // namespace qvwin::detail
