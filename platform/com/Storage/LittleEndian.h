// Little-endian field access for the compound file's on-disk structures.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qvcom::storage {

inline uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t Read32(const uint8_t* p)
{
    // Each byte is widened to unsigned first; as an int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t Read64(const uint8_t* p) { return uint64_t(Read32(p)) | (uint64_t(Read32(p + 4)) << 32); }

inline void Write16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
// Storing byte by byte ignores host order and alignment: 0x11223344 becomes 44 33 22 11.
inline void Write32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
inline void Write64(uint8_t* p, uint64_t v)
{
    Write32(p, uint32_t(v));
    Write32(p + 4, uint32_t(v >> 32));
}

} // namespace qvcom::storage
