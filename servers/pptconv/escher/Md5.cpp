/*
 * Computes an MD5 digest in one call over bytes already in memory. Md5 feeds the whole 64-byte
 * blocks straight from the input, then one or two padded blocks from a local buffer, and Block
 * folds each into the four-word state. The blocks must go through in order, since each starts from
 * the state the last one left.
 */
#include "servers/pptconv/escher/Md5.h"

#include <cstring>

namespace pptconv::escher {

namespace {

constexpr DWORD kK[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr int kR[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// Valid for counts 1 to 31, as a shift by 32 would be undefined; the table above stays within 4 to
// 23.
DWORD Rotl(DWORD x, int c) { return (x << c) | (x >> (32 - c)); }

void Block(DWORD h[4], const BYTE* p)
{
    DWORD w[16];
    // Words are put together low byte first, so the result depends on neither the machine's byte
    // order nor the alignment of p.
    for (int i = 0; i < 16; ++i)
        w[i] = static_cast<DWORD>(p[4 * i]) | static_cast<DWORD>(p[4 * i + 1]) << 8 |
               static_cast<DWORD>(p[4 * i + 2]) << 16 | static_cast<DWORD>(p[4 * i + 3]) << 24;
    DWORD a = h[0], b = h[1], c = h[2], d = h[3];
    for (int i = 0; i < 64; ++i) {
        DWORD f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // The old d is saved because it becomes the new a after the other three words have moved
        // along.
        DWORD t = d;
        d = c;
        c = b;
        b = b + Rotl(a + f + kK[i] + w[g], kR[i]);
        a = t;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
}

} // namespace

std::array<BYTE, 16> Md5(std::span<const BYTE> bytes)
{
    DWORD h[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    size_t full = bytes.size() / 64 * 64;
    for (size_t i = 0; i < full; i += 64)
        Block(h, bytes.data() + i);
    BYTE tail[128] = {};
    size_t rest = bytes.size() - full;
    // An empty span may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (rest)
        std::memcpy(tail, bytes.data() + full, rest);
    tail[rest] = 0x80;
    // The 0x80 byte and the 8-byte length must both fit: with 55 bytes left over they end exactly
    // at 64, with 56 a second block is needed.
    size_t tailLen = rest < 56 ? 64 : 128;
    unsigned long long bits = static_cast<unsigned long long>(bytes.size()) * 8;
    // The length is in bits, low byte first: a 3-byte input puts 24 into tail[56] and zeros after
    // it.
    for (int i = 0; i < 8; ++i)
        tail[tailLen - 8 + i] = static_cast<BYTE>(bits >> (8 * i));
    for (size_t i = 0; i < tailLen; i += 64)
        Block(h, tail + i);
    std::array<BYTE, 16> out{};
    for (int i = 0; i < 16; ++i)
        out[i] = static_cast<BYTE>(h[i / 4] >> (8 * (i % 4)));
    return out;
}

} // namespace pptconv::escher
