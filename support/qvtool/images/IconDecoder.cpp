/*
 * Turns the bytes of an icon file or of a bare bitmap into premultiplied 32-bit pixels.
 * FindIconEntry picks one directory entry, DecodeIconEntry sends it to libpng or to the bitmap
 * path by its signature, and ScaleImage brings the result to the wanted side. Both bitmap paths
 * start with ParseDib, which checks the colour rows against the length of the input; the pixel
 * loops after it rely on that and index without checks of their own. No state is kept between
 * calls.
 */
#include "support/qvtool/images/IconDecoder.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace qvtool {

namespace {

// Little-endian reads over a span; a read past the end yields 0 and sets the sticky error.
class Cursor {
public:
    explicit Cursor(std::span<const BYTE> data, size_t pos = 0) : m_data(data), m_pos(pos) {}
    BYTE u8()
    {
        if (m_pos + 1 > m_data.size()) {
            m_bad = true;
            return 0;
        }
        return m_data[m_pos++];
    }
    WORD u16()
    {
        // The low byte is read in a statement of its own: u8() moves the position, and the
        // operands of | have no fixed order of evaluation.
        WORD lo = u8();
        return WORD(lo | (WORD(u8()) << 8));
    }
    DWORD u32()
    {
        DWORD lo = u16();
        return lo | (DWORD(u16()) << 16);
    }
    int32_t i32() { return int32_t(u32()); }
    bool bad() const { return m_bad; }

private:
    std::span<const BYTE> m_data;
    size_t m_pos;
    bool m_bad = false;
};

// Limit for either side of a decoded image. It is tested before the pixels are allocated, so a
// damaged header can ask for at most 1024 * 1024 pixels, 4 MB.
constexpr int kMaxSide = 1024;

// Scales each channel by alpha, rounded to the nearest value: c = 200 with a = 128 gives (25600 +
// 127) / 255 = 100. Alpha 255 leaves a channel as it is, and alpha 0 makes the whole pixel 0.
DWORD Premultiply(BYTE a, BYTE r, BYTE g, BYTE b)
{
    auto mul = [a](BYTE c) { return DWORD((c * a + 127) / 255); };
    return (DWORD(a) << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

struct Dib {
    int width = 0, height = 0; // height positive
    bool topDown = false;
    int bpp = 0;
    std::vector<DWORD> palette; // 0x00RRGGBB
    // A view into the caller's bytes, so a Dib must not outlive them. It runs on to the end of the
    // data, which is how DecodeIconDib reaches the mask behind the colour rows.
    std::span<const BYTE> bits;
    size_t stride = 0;
};

// Reads a BITMAPINFOHEADER and what follows; for icons the header's height counts both masks.
bool ParseDib(std::span<const BYTE> data, bool icon, Dib& dib)
{
    Cursor c(data);
    DWORD headerSize = c.u32();
    int32_t w = c.i32();
    int32_t h = c.i32();
    WORD planes = c.u16();
    WORD bpp = c.u16();
    DWORD compression = c.u32();
    c.u32(); // image size
    c.i32();
    c.i32();
    DWORD clrUsed = c.u32();
    // One test of bad() covers all the reads above. Headers longer than 40 bytes pass, because the
    // same fields come first in them and the colour table is looked for at headerSize.
    if (c.bad() || headerSize < 40 || headerSize > data.size() || planes != 1 || compression != 0)
        return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return false;
    // A negative height marks rows stored top first. The sign is removed in 64 bits, since the
    // smallest int32_t has no positive counterpart.
    dib.topDown = h < 0;
    int64_t absH = h < 0 ? -int64_t(h) : int64_t(h);
    if (icon)
        absH /= 2;
    if (w <= 0 || w > kMaxSide || absH <= 0 || absH > kMaxSide)
        return false;
    dib.width = w;
    dib.height = int(absH);
    dib.bpp = bpp;
    // A count of 0 stands for the full table: 2, 16 or 256 colours at 1, 4 or 8 bits.
    size_t colors = bpp <= 8 ? (clrUsed != 0 ? clrUsed : (1u << bpp)) : 0;
    if (colors > 256)
        return false;
    size_t pos = headerSize;
    // Comparing with what is left after pos cannot wrap, because headerSize was found to be no
    // larger than data.size().
    if (colors * 4 > data.size() - pos)
        return false;
    Cursor pc(data, pos);
    for (size_t i = 0; i < colors; ++i) {
        // The declarators run from left to right, so the bytes are taken in their stored order:
        // blue, green, red, then one that is dropped.
        BYTE b = pc.u8(), g = pc.u8(), r = pc.u8();
        pc.u8();
        dib.palette.push_back((DWORD(r) << 16) | (DWORD(g) << 8) | b);
    }
    pos += colors * 4;
    // Rows are padded to whole 4-byte units: 17 pixels at 24 bits are 408 bits, (408 + 31) / 32 =
    // 13 units, 52 bytes.
    dib.stride = ((size_t(w) * bpp + 31) / 32) * 4;
    size_t need = dib.stride * size_t(dib.height);
    if (need > data.size() - pos)
        return false;
    dib.bits = data.subspan(pos);
    return true;
}

// The colour (0x00RRGGBB) and alpha of pixel (x, row) of the stored rows.
void PixelAt(const Dib& dib, int x, int row, DWORD& rgb, BYTE& alpha)
{
    const BYTE* p = dib.bits.data() + dib.stride * size_t(row);
    alpha = 255;
    switch (dib.bpp) {
    case 32:
        rgb = (DWORD(p[x * 4 + 2]) << 16) | (DWORD(p[x * 4 + 1]) << 8) | p[x * 4];
        alpha = p[x * 4 + 3];
        return;
    case 24: rgb = (DWORD(p[x * 3 + 2]) << 16) | (DWORD(p[x * 3 + 1]) << 8) | p[x * 3]; return;
    default: {
        int perByte = 8 / dib.bpp;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 is in byte 1 with shift 8
        // - 4 * 2 = 0, the low half.
        int shift = 8 - dib.bpp * (x % perByte + 1);
        size_t index = (p[x / perByte] >> shift) & ((1 << dib.bpp) - 1);
        // The table may be shorter than the index range; an index past its end reads as black.
        rgb = index < dib.palette.size() ? dib.palette[index] : 0;
        return;
    }
    }
}

// Turns a row counted from the top into a stored row: in a bottom-up bitmap 16 high, y = 0 is row
// 15.
int StoredRow(const Dib& dib, int y) { return dib.topDown ? y : dib.height - 1 - y; }

bool DecodeIconDib(std::span<const BYTE> data, DecodedImage& out)
{
    Dib dib;
    if (!ParseDib(data, true, dib))
        return false;
    // The AND mask follows the colour rows (absent masks count as opaque).
    size_t maskStride = ((size_t(dib.width) + 31) / 32) * 4;
    // ParseDib has made sure that bits holds at least this much, so the subtraction below cannot
    // wrap. A mask that is cut short is ignored as a whole.
    size_t colorBytes = dib.stride * size_t(dib.height);
    std::span<const BYTE> mask;
    if (dib.bits.size() - colorBytes >= maskStride * size_t(dib.height))
        mask = dib.bits.subspan(colorBytes, maskStride * size_t(dib.height));
    // A 32-bit bitmap whose alpha bytes are all 0 is taken to have no alpha, as it would otherwise
    // be invisible, and the mask decides instead. A single nonzero alpha byte turns the mask off
    // for the whole image.
    bool anyAlpha = false;
    if (dib.bpp == 32) {
        for (int y = 0; y < dib.height && !anyAlpha; ++y)
            for (int x = 0; x < dib.width; ++x)
                if (dib.bits[dib.stride * size_t(y) + size_t(x) * 4 + 3] != 0) {
                    anyAlpha = true;
                    break;
                }
    }
    out.width = dib.width;
    out.height = dib.height;
    out.pixels.assign(size_t(dib.width) * size_t(dib.height), 0);
    for (int y = 0; y < dib.height; ++y) {
        int row = StoredRow(dib, y);
        for (int x = 0; x < dib.width; ++x) {
            DWORD rgb;
            BYTE a;
            PixelAt(dib, x, row, rgb, a);
            if (!anyAlpha) {
                a = 255;
                // The mask rows follow the same order as the colour rows, so row serves for both.
                // A set bit means transparent; x = 10 is bit 5 of byte 1.
                if (!mask.empty() && (mask[maskStride * size_t(row) + size_t(x) / 8] >> (7 - x % 8)) & 1)
                    a = 0;
            }
            out.pixels[size_t(y) * size_t(dib.width) + size_t(x)] =
                Premultiply(a, BYTE(rgb >> 16), BYTE(rgb >> 8), BYTE(rgb));
        }
    }
    return true;
}

bool DecodePng(std::span<const BYTE> data, DecodedImage& out)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
        return false;
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        // After a successful begin, libpng holds read state that has to be freed when
        // png_image_finish_read is not reached.
        png_image_free(&image);
        return false;
    }
    // Set between begin and finish, this makes libpng convert the image to 8-bit blue, green, red,
    // alpha. The colours come out not premultiplied, hence the loop below.
    image.format = PNG_FORMAT_BGRA;
    std::vector<BYTE> buffer(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    out.width = int(image.width);
    out.height = int(image.height);
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    for (size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = Premultiply(buffer[i * 4 + 3], buffer[i * 4 + 2], buffer[i * 4 + 1], buffer[i * 4]);
    return true;
}

bool IsPng(std::span<const BYTE> data)
{
    static const BYTE kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return data.size() >= 8 && std::memcmp(data.data(), kPngSignature, 8) == 0;
}

} // namespace

// Each target pixel takes one source pixel: 32 to 16 wide reads columns 0, 2, 4 and so on, 16 to
// 32 reads each column twice. If a size is not positive or nothing changes, the result is a plain
// copy of the input.
DecodedImage ScaleImage(const DecodedImage& in, int width, int height)
{
    if (width <= 0 || height <= 0 || (width == in.width && height == in.height) || in.width <= 0 || in.height <= 0)
        return in;
    DecodedImage out;
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.pixels[size_t(y) * size_t(width) + size_t(x)] =
                in.pixels[size_t(y * in.height / height) * size_t(in.width) + size_t(x * in.width / width)];
    return out;
}

bool FindIconEntry(std::span<const BYTE> ico, int wantWidth, std::span<const BYTE>& entry)
{
    Cursor c(ico);
    WORD reserved = c.u16();
    WORD type = c.u16();
    WORD count = c.u16();
    if (c.bad() || reserved != 0 || (type != 1 && type != 2) || count == 0)
        return false;
    // The three words read make up the 6 header bytes, so the subtraction cannot wrap; each
    // directory entry takes 16 bytes.
    if (size_t(count) * 16 > ico.size() - 6)
        return false;
    struct Entry {
        int width;
        DWORD size, offset;
        int bpp;
    };
    std::vector<Entry> entries;
    for (WORD i = 0; i < count; ++i) {
        BYTE w = c.u8();
        c.u8();
        c.u8();
        c.u8();
        c.u16();
        WORD bpp = c.u16();
        DWORD size = c.u32();
        DWORD offset = c.u32();
        // An entry that is empty or reaches past the data is left out, and the others stay usable.
        // The offset is tested first so that the subtraction cannot wrap; subspan below depends on
        // this check.
        if (offset > ico.size() || size > ico.size() - offset || size == 0)
            continue;
        // The width is a single byte, in which 0 stands for 256.
        entries.push_back({w == 0 ? 256 : int(w), size, offset, bpp});
    }
    if (entries.empty())
        return false;
    // The exact width (the deepest colour first), else the smallest wider, else the widest.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.width != b.width ? a.width < b.width : a.bpp > b.bpp;
    });
    // In the sorted list the first entry that is wide enough is also the best one. With widths 16,
    // 32 and 48, a wanted 24 gives 32 and a wanted 64 gives 48.
    const Entry* pick = nullptr;
    if (wantWidth > 0)
        for (const Entry& e : entries)
            if (e.width >= wantWidth) {
                pick = &e;
                break;
            }
    if (pick == nullptr)
        pick = &entries.back();
    entry = ico.subspan(pick->offset, pick->size);
    return true;
}

// DecodeIconDib fails only where ParseDib does, so running the same parse here answers for the
// decoding without touching a pixel.
bool IsIconDib(std::span<const BYTE> entry)
{
    Dib dib;
    return !IsPng(entry) && ParseDib(entry, true, dib);
}

bool DecodeIconEntry(std::span<const BYTE> entry, int wantWidth, DecodedImage& out)
{
    // Decoding goes into a local image, so out stays untouched on failure.
    DecodedImage image;
    if (!(IsPng(entry) ? DecodePng(entry, image) : DecodeIconDib(entry, image)))
        return false;
    out = wantWidth > 0 ? ScaleImage(image, wantWidth, wantWidth) : std::move(image);
    return true;
}

bool DecodeIcon(std::span<const BYTE> ico, int wantWidth, DecodedImage& out)
{
    std::span<const BYTE> entry;
    return FindIconEntry(ico, wantWidth, entry) && DecodeIconEntry(entry, wantWidth, out);
}

bool DecodeDib(std::span<const BYTE> dibBytes, DecodedImage& out)
{
    Dib dib;
    if (!ParseDib(dibBytes, false, dib))
        return false;
    out.width = dib.width;
    out.height = dib.height;
    out.pixels.assign(size_t(dib.width) * size_t(dib.height), 0);
    for (int y = 0; y < dib.height; ++y) {
        int row = StoredRow(dib, y);
        for (int x = 0; x < dib.width; ++x) {
            DWORD rgb;
            BYTE a;
            PixelAt(dib, x, row, rgb, a);
            if (dib.bpp != 32)
                a = 255;
            // The test is on the stored colour, before premultiplying, and needs an exact match.
            if (rgb == 0x00C0C0C0)
                a = 0; // the tool-bar bitmaps' transparent grey
            out.pixels[size_t(y) * size_t(dib.width) + size_t(x)] =
                Premultiply(a, BYTE(rgb >> 16), BYTE(rgb >> 8), BYTE(rgb));
        }
    }
    return true;
}

} // namespace qvtool
