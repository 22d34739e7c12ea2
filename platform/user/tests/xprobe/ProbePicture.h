// A format of the suite's own the probe copies and pastes by name, and its data; and the
// pictures the probe copies and the display tests offer: a small one and one large enough
// (noise does not compress) to go in parts, each pixel a function of its place.
#pragma once

#include <cstdint>
#include <string>

namespace qvtest {

inline constexpr char16_t kProbeFormat[] = u"Orvanta Probe Format";
inline constexpr unsigned char kProbeFormatData[] = {'q', 'v', 0, 1, 0xFE, 0x80};

inline constexpr int kSmallPicture[2] = {37, 23};
inline constexpr int kLargePicture[2] = {400, 300};

inline uint32_t pictureRgb(int x, int y)
{
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h & 0xFFFFFFu;
}

// FNV-1a over the pixels' 0xRRGGBB, rows from the top.
inline uint64_t pictureSum(int w, int h, uint32_t (*rgb)(int, int, const void*), const void* ctx)
{
    uint64_t s = 1469598103934665603ull;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s ^= rgb(x, y, ctx);
            s *= 1099511628211ull;
        }
    return s;
}

inline std::string pictureLine(int w, int h, uint64_t sum)
{
    return "pasted picture " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(sum);
}

} // namespace qvtest
