// Helpers of the image library's tests: temporary folders, peers, and pixels of a DIB block.
#pragma once

#include "libs/image/Dib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace image_test {

inline std::u16string U16(const std::string& s)
{
    return std::u16string(s.begin(), s.end()); // test paths are ASCII
}

inline std::filesystem::path MakeTempDir(const std::string& tag)
{
    // Two random numbers keep parallel runs apart. Clearing the path first means the folder starts
    // empty even if the name was already taken; nothing here deletes it afterwards, so that is
    // left to the caller.
    auto dir = std::filesystem::temp_directory_path() /
               ("qv_image_" + tag + "_" + std::to_string(std::random_device()()) + std::to_string(std::random_device()()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline bool HavePeers()
{
    // By their Debian paths: another program of the same name may come first on PATH.
    return std::filesystem::exists("/usr/bin/convert") &&
           std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0;
}

inline std::string PeerScript()
{
    return std::string(QV_SOURCE_ROOT) + "/libs/image/tests/peer_images.py";
}

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& p)
{
    // A file that cannot be opened gives an empty vector, just as an empty file does.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Top-down RGB pixels of a block of 1, 4, 8, 16 (5-5-5), 24 or 32 bits.
inline std::vector<uint8_t> DibRgb(const void* dib)
{
    using namespace image_detail;
    DibHeader h = ReadDibHeader(dib);
    const auto* table = static_cast<const uint8_t*>(dib) + kDibHeaderSize;
    const auto* pixels = static_cast<const uint8_t*>(dib) + DibPixelOffset(h);
    uint64_t stride = DibStride(h.bitCount, static_cast<uint32_t>(h.width));
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < h.height; ++y) {
        // Rows are stored bottom-up, so with a height of 3 the top line y = 0 is stored row 2. A
        // height of zero or less never enters the loop and gives no pixels.
        const uint8_t* row = pixels + stride * static_cast<uint64_t>(h.height - 1 - y);
        for (int32_t x = 0; x < h.width; ++x) {
            uint8_t r = 0, g = 0, b = 0;
            if (h.bitCount <= 8) {
                uint32_t bit = static_cast<uint32_t>(x) * h.bitCount;
                // The leftmost pixel sits in the highest bits of its byte. With 1 bit per pixel, x
                // = 10 is bit 10: byte 1, shifted right by 8 - 1 - 2 = 5 and masked with 1.
                uint32_t i = (row[bit / 8] >> (8 - h.bitCount - bit % 8)) & ((1u << h.bitCount) - 1);
                // Table entries take four bytes each, blue first; the fourth byte is ignored.
                b = table[4 * i];
                g = table[4 * i + 1];
                r = table[4 * i + 2];
            } else if (h.bitCount == 16) {
                uint32_t v = Get16(row + 2 * x);
                // Scales 0..31 to 0..255, rounding down: 31 becomes 255 and 16 becomes 131.
                r = static_cast<uint8_t>(((v >> 10) & 31) * 255 / 31);
                g = static_cast<uint8_t>(((v >> 5) & 31) * 255 / 31);
                b = static_cast<uint8_t>((v & 31) * 255 / 31);
            } else {
                const uint8_t* p = row + static_cast<uint64_t>(x) * (h.bitCount / 8);
                b = p[0];
                g = p[1];
                r = p[2];
            }
            out.insert(out.end(), {r, g, b});
        }
    }
    return out;
}

// The .rgb dump of the peer script: width, height, pixels.
inline void WriteRgbDump(const std::filesystem::path& p, uint32_t w, uint32_t h, const std::vector<uint8_t>& rgb)
{
    // Eight bytes of header: the width at offset 0 and the height at offset 4. The pixels follow
    // as given, without a check against w * h * 3.
    std::vector<uint8_t> bytes(8);
    image_detail::Put32(bytes.data(), w);
    image_detail::Put32(bytes.data() + 4, h);
    bytes.insert(bytes.end(), rgb.begin(), rgb.end());
    WriteFile(p, bytes);
}

inline int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // Bytes differ by at most 255, so 1000 marks a size mismatch that no sensible tolerance lets
    // through.
    if (a.size() != b.size())
        return 1000;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

} // namespace image_test
