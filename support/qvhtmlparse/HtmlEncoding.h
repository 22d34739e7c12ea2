// How a page's bytes become UTF-8 before libxml2 sees them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qvhtml {

// The encoding of a page: a byte order mark first, then the charset of a META element in the
// first 4096 bytes, else "WINDOWS-1252". The name is in upper case.
std::string ChooseEncoding(std::span<const uint8_t> bytes);

// The bytes as UTF-8 (byte order mark dropped). Bytes the encoding cannot decode and NUL become
// U+FFFD; an encoding that is not known decodes as Windows-1252 and `encoding` says so.
std::string DecodeToUtf8(std::span<const uint8_t> bytes, std::string& encoding);

} // namespace qvhtml
