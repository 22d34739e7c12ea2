// The pixels of an icon resource: an icon file's bytes (directory, then images that are packed
// DIBs of twice their height with an AND mask after the colours, or PNG files), the image
// nearest a wanted size decoded into premultiplied BGRA, top-down.
#include "platform/gdi/CairoPng.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/PackedDib.h"
#include "platform/user/internal/UserState.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Little-endian fields of a block: a read past its end gives 0 and marks the cursor bad.
struct Cursor {
    std::span<const BYTE> bytes;
    size_t at = 0;
    bool bad = false;
    bool skip(size_t n)
    {
        bad = bad || n > bytes.size() - std::min(at, bytes.size());
        if (!bad)
            at += n;
        return !bad;
    }
    uint32_t take(size_t n) // n <= 4
    {
        const size_t from = at;
        if (!skip(n))
            return 0;
        uint32_t v = 0;
        for (size_t i = 0; i < n; ++i)
            v |= uint32_t(bytes[from + i]) << (8 * i);
        return v;
    }
};

constexpr int kLargest = 256; // the largest side an icon file's image has

struct Entry {
    int side;      // the width the directory gives (0 there: 256)
    int bits;      // its colour depth
    std::span<const BYTE> image;
};

// A DIB image: its colours and AND mask (1: transparent), unless its alpha says it all.
bool decodeDib(std::span<const BYTE> image, int& cx, int& cy, std::vector<DWORD>& pixels)
{
    Cursor c{image};
    const uint32_t header = c.take(4);
    const int32_t width = int32_t(c.take(4)), doubled = int32_t(c.take(4));
    c.skip(2); // planes
    const uint32_t bpp = c.take(2), compression = c.take(4);
    c.at = 32;
    const uint32_t used = c.take(4);
    if (c.bad || header < 40 || header > image.size() || width <= 0 || width > kLargest || doubled <= 0 ||
        doubled % 2 || doubled / 2 > kLargest || compression != BI_RGB)
        return false;
    const int height = doubled / 2;
    // The colour part is an ordinary packed DIB once its height is its own.
    std::vector<BYTE> dib(image.begin(), image.end());
    const uint32_t half = uint32_t(height);
    std::memcpy(dib.data() + 8, &half, 4); // little-endian, as the block's fields
    HBITMAP colour = QvBitmapFromPackedDib(dib.data(), dib.size());
    if (!colour)
        return false;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    pixels.assign(size_t(width) * size_t(height), 0);
    HDC dc = CreateCompatibleDC(nullptr);
    const int rows = GetDIBits(dc, colour, 0, UINT(height), pixels.data(), &bmi, DIB_RGB_COLORS);
    DeleteDC(dc);
    DeleteObject(colour);
    if (rows != height)
        return false;
    const size_t colours = bpp <= 8 ? (used ? used : size_t(1) << bpp) : used;
    const size_t stride = ((size_t(width) * bpp + 31) / 32) * 4;
    const size_t maskAt = header + colours * 4 + stride * size_t(height);
    const size_t maskStride = ((size_t(width) + 31) / 32) * 4;
    const bool hasMask = maskAt <= image.size() && maskStride * size_t(height) <= image.size() - maskAt;
    const bool alpha =
        bpp == 32 && std::any_of(pixels.begin(), pixels.end(), [](DWORD p) { return (p >> 24) != 0; });
    if (!alpha && !hasMask)
        return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            DWORD& p = pixels[size_t(y) * size_t(width) + size_t(x)];
            DWORD a = alpha ? p >> 24 : 255;
            if (!alpha) {
                const BYTE row = image[maskAt + size_t(height - 1 - y) * maskStride + size_t(x) / 8];
                if (row & (0x80 >> (x % 8)))
                    a = 0;
            }
            const DWORD r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
            p = a << 24 | r << 16 | g << 8 | b;
        }
    cx = width;
    cy = height;
    return true;
}

bool decodePng(std::span<const BYTE> image, int& cx, int& cy, std::vector<DWORD>& pixels)
{
    GdiArgbPixels png;
    if (!GdiPngPixels(image, png) || png.width <= 0 || png.height <= 0 || png.width > kLargest ||
        png.height > kLargest)
        return false;
    cx = png.width;
    cy = png.height;
    pixels.assign(png.pixels.begin(), png.pixels.end()); // premultiplied ARGB words, as an icon keeps them
    return true;
}

} // namespace

bool qvuser::iconFilePixels(std::span<const BYTE> bytes, int want, int& cx, int& cy, std::vector<DWORD>& pixels)
{
    Cursor c{bytes};
    const uint32_t reserved = c.take(2), type = c.take(2), count = c.take(2);
    if (c.bad || reserved != 0 || type != 1 || count == 0 || count * 16u > bytes.size() - 6)
        return false;
    std::vector<Entry> entries;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t width = c.take(1);
        c.skip(5); // height, colour count, reserved, planes
        const uint32_t bits = c.take(2), size = c.take(4), offset = c.take(4);
        if (offset > bytes.size() || size > bytes.size() - offset || size == 0)
            continue; // an image past the file's end is left out
        entries.push_back(Entry{width ? int(width) : 256, int(bits), bytes.subspan(offset, size)});
    }
    // The wanted size first, then the nearest larger, then the nearest smaller; the most colours
    // among images of one size.
    auto distance = [&](const Entry& e) { return e.side >= want ? e.side - want : 1000 + want - e.side; };
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        return distance(a) != distance(b) ? distance(a) < distance(b) : a.bits > b.bits;
    });
    static const BYTE kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const Entry& e : entries) {
        const bool png = e.image.size() >= sizeof kPng && std::equal(kPng, kPng + sizeof kPng, e.image.begin());
        if (png ? decodePng(e.image, cx, cy, pixels) : decodeDib(e.image, cx, cy, pixels))
            return true;
    }
    return false;
}
