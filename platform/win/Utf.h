// UTF-8 <-> UTF-16 conversion for file names, the terminal and the C library.
#pragma once

#include <string>
#include <string_view>

namespace qvwin {

// Invalid input (lone surrogates, bad UTF-8) becomes U+FFFD; never throws.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

} // namespace qvwin
