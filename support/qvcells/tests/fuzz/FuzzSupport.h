// Shared pieces of the engine's fuzz targets: input text and a stop on a broken property.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace qvfuzz {

// The input as UTF-16: bytes below 0x80 as themselves, a byte from 0x80 takes the next byte
// too and makes one unit of anything from U+0080 up (surrogates included on purpose).
inline std::u16string Text(const uint8_t* data, size_t size, size_t limit = 4096)
{
    std::u16string t;
    for (size_t i = 0; i < size && t.size() < limit; ++i) {
        if (data[i] < 0x80) {
            t.push_back(char16_t(data[i]));
        } else if (i + 1 < size) {
            t.push_back(char16_t(0x80 + (((data[i] & 0x7F) << 8) | data[i + 1])));
            ++i;
        }
    }
    return t;
}

inline std::string Narrow(const std::u16string& s)
{
    std::string r;
    for (char16_t c : s)
        r.push_back(c < 0x80 ? char(c) : '?');
    return r;
}

[[noreturn]] inline void Broken(const char* what, const std::u16string& a, const std::u16string& b)
{
    std::fprintf(stderr, "%s\n  first:  %s\n  second: %s\n", what, Narrow(a).c_str(), Narrow(b).c_str());
    std::abort();
}

} // namespace qvfuzz
