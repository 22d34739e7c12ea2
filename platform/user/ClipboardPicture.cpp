// Pictures of the clipboard as PNG and BMP files for other programs of the display, PNG and BMP
// files of theirs as a packed DIB (CF_DIB), and a bitmap (CF_BITMAP) and a DIB made from each
// other.
#include "platform/user/Clipboard.h"

#include "platform/gdi/CairoPng.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/PackedDib.h"
#include "platform/user/internal/UserState.h"
#include "platform/win/GlobalMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace qvuser {

namespace {

// The bitmap's pixels, opaque, rows from the top.
bool bitmapPixels(HBITMAP bm, GdiArgbPixels& out)
{
    BITMAP info{};
    if (!bm || !GetObjectW(bm, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return false;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = info.bmWidth;
    bi.bmiHeader.biHeight = -info.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    out.width = info.bmWidth;
    out.height = info.bmHeight;
    out.alpha = false;
    out.pixels.assign(size_t(out.width) * size_t(out.height), 0);
    HDC dc = CreateCompatibleDC(nullptr);
    const int rows = GetDIBits(dc, bm, 0, UINT(out.height), out.pixels.data(), &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    if (rows != out.height)
        return false;
    for (uint32_t& p : out.pixels) // a DIB's fourth byte is no alpha
        p |= 0xFF000000u;
    return true;
}

} // namespace

// A bitmap made from a packed DIB (header, colours, bits).
HBITMAP clipboardBitmapFromDib(HANDLE dib)
{
    const SIZE_T size = GlobalSize(dib);
    const auto* p = static_cast<const BYTE*>(GlobalLock(dib));
    if (!p)
        return nullptr;
    HBITMAP bm = nullptr;
    BITMAPINFOHEADER h{};
    if (size >= sizeof h) {
        std::memcpy(&h, p, sizeof h);
        SIZE_T colours = h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? (SIZE_T(1) << h.biBitCount) : 0);
        SIZE_T offset = h.biSize + colours * 4;
        if (h.biCompression == BI_BITFIELDS && h.biSize == sizeof(BITMAPINFOHEADER))
            offset += 12;
        const SIZE_T stride = ((SIZE_T(h.biWidth) * h.biBitCount + 31) / 32) * 4;
        const SIZE_T rows = SIZE_T(h.biHeight < 0 ? -SIZE_T(h.biHeight) : SIZE_T(h.biHeight));
        if (h.biSize >= sizeof h && h.biWidth > 0 && h.biHeight != 0 && h.biPlanes == 1 && offset <= size &&
            (h.biCompression != BI_RGB || stride * rows <= size - offset)) {
            HDC dc = GetDC(nullptr);
            bm = CreateDIBitmap(dc, &h, CBM_INIT, p + offset, reinterpret_cast<const BITMAPINFO*>(p), DIB_RGB_COLORS);
            ReleaseDC(nullptr, dc);
        }
    }
    GlobalUnlock(dib);
    return bm;
}

namespace {

// The pixels as a 32-bit BMP file, rows from the bottom, each field little-endian; FALSE for a
// picture larger than a BMP file's sizes can say.
bool bmpFromPixels(const GdiArgbPixels& pixels, std::vector<uint8_t>& bmp)
{
    const uint64_t size = uint64_t(pixels.width) * uint64_t(pixels.height) * 4;
    if (size > UINT32_MAX - 54)
        return false;
    const uint32_t bits = uint32_t(size);
    bmp.clear();
    bmp.reserve(54 + size_t(bits));
    auto u16 = [&](uint32_t v) {
        bmp.push_back(uint8_t(v));
        bmp.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    bmp.push_back('B');
    bmp.push_back('M');
    u32(54 + bits); // file size
    u32(0);         // reserved
    u32(54);        // offset of the bits
    u32(40);        // BITMAPINFOHEADER
    u32(uint32_t(pixels.width));
    u32(uint32_t(pixels.height));
    u16(1);  // planes
    u16(32); // bits a pixel
    u32(BI_RGB);
    u32(bits);
    u32(2835); // 72 dots an inch, in dots a metre
    u32(2835);
    u32(0); // colours used
    u32(0); // colours important
    for (int y = pixels.height - 1; y >= 0; --y)
        for (int x = 0; x < pixels.width; ++x)
            u32(pixels.pixels[size_t(y) * size_t(pixels.width) + size_t(x)]);
    return true;
}

// The size a PNG or BMP file's header claims, read before anything is decoded; FALSE when the
// header is cut short.
bool claimedSize(std::span<const uint8_t> file, bool png, uint64_t& width, uint64_t& height)
{
    auto be32 = [&](size_t at) {
        return uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 | uint32_t(file[at + 2]) << 8 | file[at + 3];
    };
    auto le32 = [&](size_t at) {
        return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16 | uint32_t(file[at + 3]) << 24;
    };
    if (png) { // the IHDR chunk comes first
        if (file.size() < 24 || std::memcmp(file.data() + 12, "IHDR", 4) != 0)
            return false;
        width = be32(16);
        height = be32(20);
        return width <= INT32_MAX && height <= INT32_MAX; // larger ones are damage, said as such
    }
    if (file.size() < 18 + 4)
        return false;
    if (le32(14) == 12) { // BITMAPCOREHEADER: 16-bit sizes
        width = uint32_t(file[18]) | uint32_t(file[19]) << 8;
        height = uint32_t(file[20]) | uint32_t(file[21]) << 8;
        return true;
    }
    const uint32_t header = le32(14);
    if (file.size() < 26 || (header != 40 && header != 52 && header != 56 && header != 64 && header != 108 &&
                             header != 124)) // the header kinds a BMP file has
        return false;
    const auto w = int32_t(le32(18)), h = int32_t(le32(22));
    width = uint64_t(w < 0 ? -int64_t(w) : int64_t(w));
    height = uint64_t(h < 0 ? -int64_t(h) : int64_t(h));
    return true;
}

// Pixels of a picture file another program gave: PNG or BMP, by its first bytes, of no more
// pixels than a paste takes.
bool filePixels(std::span<const uint8_t> file, GdiArgbPixels& pixels)
{
    static const uint8_t png[] = {0x89, 'P', 'N', 'G'};
    static const uint8_t jpeg[] = {0xFF, 0xD8, 0xFF};
    const bool isPng = file.size() >= sizeof png && std::equal(png, png + sizeof png, file.begin());
    const bool isBmp = !isPng && file.size() >= 2 && file[0] == 'B' && file[1] == 'M';
    const char* kind = isPng ? "PNG file" : isBmp ? "BMP file" : "picture of an unknown kind";
    bool ok = false;
    uint64_t width = 0, height = 0;
    if ((isPng || isBmp) && claimedSize(file, isPng, width, height) && width * height > kClipboardPicturePixels) {
        std::fprintf(stderr, "The clipboard's picture from another program is a %s of %llu x %llu pixels, more than "
                             "the %llu million a paste may take: not taken\n",
                     kind, (unsigned long long)width, (unsigned long long)height,
                     (unsigned long long)(kClipboardPicturePixels / 1000000));
        return false;
    }
    if (isPng) {
        ok = GdiPngPixels(file, pixels) && pixels.width > 0 && pixels.height > 0;
    } else if (isBmp) {
        HBITMAP bm = QvBitmapFromBmpFile(file.data(), file.size());
        ok = bitmapPixels(bm, pixels);
        if (bm)
            DeleteObject(bm);
    } else if (file.size() >= sizeof jpeg && std::equal(jpeg, jpeg + sizeof jpeg, file.begin())) {
        std::fprintf(stderr, "The clipboard's picture from another program is a JPEG file, which the clipboard "
                             "cannot read: not taken\n");
        return false;
    }
    if (!ok)
        std::fprintf(stderr, "The clipboard's picture from another program is a damaged or unsupported %s "
                             "(%zu bytes): not taken\n",
                     kind, file.size());
    return ok;
}

// The pixels as a packed DIB of 32 bits a pixel, rows from the bottom, in the file's colours
// (not premultiplied); null when memory runs out.
HANDLE dibFromPixels(const GdiArgbPixels& pixels)
{
    const SIZE_T count = SIZE_T(pixels.width) * SIZE_T(pixels.height);
    HANDLE dib = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + count * 4);
    auto* p = static_cast<BYTE*>(GlobalLock(dib));
    if (!p) {
        if (dib)
            GlobalFree(dib);
        return nullptr;
    }
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = pixels.width;
    h.biHeight = pixels.height; // rows from the bottom, as programs expect of a DIB
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = BI_RGB;
    h.biSizeImage = DWORD(count * 4);
    std::memcpy(p, &h, sizeof h);
    auto* bits = reinterpret_cast<uint32_t*>(p + sizeof h);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            uint32_t v = pixels.pixels[size_t(y) * size_t(pixels.width) + size_t(x)];
            const uint32_t a = v >> 24;
            if (a && a != 255) { // the file's colours, not cairo's premultiplied ones
                auto un = [&](int shift) { return std::min<uint32_t>(255, ((v >> shift) & 0xFF) * 255 / a) << shift; };
                v = (a << 24) | un(16) | un(8) | un(0);
            }
            bits[size_t(pixels.height - 1 - y) * size_t(pixels.width) + size_t(x)] = v;
        }
    GlobalUnlock(dib);
    return dib;
}

} // namespace

bool clipboardPictureFile(UINT id, HANDLE data, PictureFile kind, std::vector<uint8_t>& file)
{
    GdiArgbPixels pixels;
    bool ok = false;
    if (id == CF_BITMAP) {
        ok = bitmapPixels(static_cast<HBITMAP>(data), pixels);
    } else if (id == CF_DIB) {
        HBITMAP bm = clipboardBitmapFromDib(data);
        ok = bitmapPixels(bm, pixels);
        if (bm)
            DeleteObject(bm);
    }
    if (!ok)
        return false;
    if (kind == PictureFile::bmp)
        return bmpFromPixels(pixels, file);
    return GdiPngFromPixels(pixels, file);
}

HANDLE clipboardPictureFromFile(std::span<const uint8_t> file)
{
    GdiArgbPixels pixels;
    return filePixels(file, pixels) ? dibFromPixels(pixels) : nullptr;
}

HANDLE clipboardDibFromBitmap(HBITMAP bitmap)
{
    GdiArgbPixels pixels;
    return bitmapPixels(bitmap, pixels) ? dibFromPixels(pixels) : nullptr;
}

} // namespace qvuser
