// UTF-8 <-> UTF-16 conversion for file names, the terminal and the C library.
#pragma once

#include <string>
#include <string_view>

namespace qvwin {

// Invalid input (lone surrogates, bad UTF-8) becomes U+FFFD; never throws.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// File names are bytes: a name that is not valid UTF-8 keeps each invalid byte b as the lone
// unit U+DC00 + b (b is 0x80 to 0xFF), so that the name maps back to the same bytes.
std::u16string FromUtf8Name(std::string_view bytes);
std::string ToUtf8Name(std::u16string_view name);
// For the terminal: such a unit is shown as \xNN (its byte in hexadecimal), the rest as UTF-8.
std::string ToUtf8Shown(std::u16string_view text);

} // namespace qvwin
