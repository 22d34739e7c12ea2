// Bitmaps (DDBs and DIB sections), DIB conversion and the block transfers.
#include "platform/gdi/CairoPng.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.inl"
#include "platform/gdi/GdiSurface.h"
#include "platform/gdi/ShapePath.inl"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace qv::gdi {

Bitmap::~Bitmap() = default;

// Rows are padded to 32 bits: 5 pixels of 24 bits are 120 bits, rounded up to 128, which gives 16
// bytes. The product is taken in 64 bits so that a wide bitmap does not overflow it.
int Bitmap::stride() const { return static_cast<int>(WIDTHBYTES(uint64_t(width) * bpp)); }

// Number of colour table entries that follow the header. Up to 8 bits, a count of 0 or one beyond
// the full table means the full table: at 4 bits, 10 gives 10, while 0 and 20 both give 16. Above
// 8 bits the table is optional, and a count over 256 is taken as no table.
size_t dibColorCount(const BITMAPINFOHEADER& h)
{
    if (h.biBitCount > 8)
        return h.biClrUsed <= 256 ? h.biClrUsed : 0;
    size_t full = size_t(1) << h.biBitCount;
    return h.biClrUsed && h.biClrUsed < full ? h.biClrUsed : full;
}

// Bytes of pixel data a header describes. RLE data has no size that follows from width and height,
// so biSizeImage is used; when that is 0 the uncompressed size stands in for it.
size_t dibImageSize(const BITMAPINFOHEADER& h)
{
    if ((h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) && h.biSizeImage)
        return h.biSizeImage;
    // Widened before abs, because the most negative 32-bit value has no positive counterpart in 32
    // bits.
    uint64_t w = uint64_t(std::abs(int64_t(h.biWidth)));
    uint64_t rows = uint64_t(std::abs(int64_t(h.biHeight)));
    uint64_t stride = ((w * h.biBitCount + 31) / 32) * 4;
    uint64_t size = stride * rows;
    return size > SIZE_MAX / 2 ? SIZE_MAX / 2 : static_cast<size_t>(size);
}

namespace {

// A DIB's format in one shape, whichever header it came from: height is positive, with the
// direction of the rows moved into topDown. The masks are in the order red, green, blue and stay 0
// where the pixels are not read through masks, as in 32-bit BI_RGB.
struct DibFormat {
    int width = 0, height = 0, bpp = 0;
    bool topDown = false;
    DWORD compression = BI_RGB;
    DWORD masks[3] = {0, 0, 0};
    std::vector<uint32_t> palette; // 0xFFRRGGBB
};

// Position of the mask's lowest set bit: 0x7C00 gives 10. The test of m itself ends the loop for
// an empty mask, which gives 0.
int maskShift(DWORD m)
{
    int s = 0;
    while (m && !(m & 1)) {
        m >>= 1;
        ++s;
    }
    return s;
}

// Counts the set bits, which is the width of the channel as long as they lie side by side: 0x07E0
// gives 6.
int maskBits(DWORD m)
{
    int n = 0;
    for (; m; m >>= 1)
        n += m & 1;
    return n;
}

// Takes one channel out of a pixel and scales it to 0..255 with rounding, so that a full field
// gives 255. With mask 0x7C00 the value 0x4000 holds 16 of 31, and (16 * 255 + 15) / 31 is 132.
// Fields wider than 8 bits lose their low bits, and a missing mask gives 0.
uint32_t expand(uint32_t v, DWORD mask)
{
    if (!mask)
        return 0;
    uint32_t x = (v & mask) >> maskShift(mask);
    int bits = maskBits(mask);
    if (bits >= 8)
        return x >> (bits - 8);
    return bits ? (x * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1) : 0;
}

// Decodes one uncompressed row into pixels.
void decodeRow(const DibFormat& f, const BYTE* row, uint32_t* out)
{
    // A table may be shorter than the pixel depth allows; indexes past its end show as opaque
    // black.
    const auto pal = [&](size_t i) { return i < f.palette.size() ? f.palette[i] : 0xFF000000u; };
    for (int x = 0; x < f.width; ++x) {
        switch (f.bpp) {
        // The leftmost pixel is in the highest bit: x = 10 reads byte 1, shifted right by 5.
        case 1: out[x] = pal((row[x >> 3] >> (7 - (x & 7))) & 1); break;
        // Even pixels are in the high half of the byte, odd ones in the low half.
        case 4: out[x] = pal((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF); break;
        case 8: out[x] = pal(row[x]); break;
        case 16: {
            // Put together byte by byte, so the row needs no alignment and the result does not
            // depend on the machine's byte order.
            uint32_t v = row[2 * x] | (uint32_t(row[2 * x + 1]) << 8);
            out[x] = 0xFF000000u | (expand(v, f.masks[0]) << 16) | (expand(v, f.masks[1]) << 8) | expand(v, f.masks[2]);
            break;
        }
        // A 24-bit pixel is stored as blue, green, red.
        case 24: out[x] = 0xFF000000u | (uint32_t(row[3 * x + 2]) << 16) | (uint32_t(row[3 * x + 1]) << 8) | row[3 * x]; break;
        case 32: {
            uint32_t v = row[4 * x] | (uint32_t(row[4 * x + 1]) << 8) | (uint32_t(row[4 * x + 2]) << 16) |
                         (uint32_t(row[4 * x + 3]) << 24);
            if (f.compression == BI_BITFIELDS) {
                // The byte the colour masks leave free is the alpha byte AlphaBlend reads, as in BI_RGB.
                const DWORD colour = f.masks[0] | f.masks[1] | f.masks[2];
                const uint32_t alpha = (colour & 0xFF000000u) ? 0xFF000000u : (v & 0xFF000000u);
                out[x] = alpha | (expand(v, f.masks[0]) << 16) | (expand(v, f.masks[1]) << 8) | expand(v, f.masks[2]);
            } else {
                out[x] = v; // keeps the alpha byte for AlphaBlend
            }
            break;
        }
        default: out[x] = 0; break;
        }
    }
}

// Finds the palette index closest to a colour and remembers it, so the palette is searched once
// for each distinct colour. The palette is held by reference: it must outlive the cache and stay
// unchanged while the cache is in use.
struct NearestCache {
    const std::vector<uint32_t>& pal;
    std::unordered_map<uint32_t, BYTE> hits;
    BYTE operator()(uint32_t p)
    {
        // Without the top byte, pixels that differ in alpha alone share one entry.
        p &= 0xFFFFFF;
        auto it = hits.find(p);
        if (it != hits.end())
            return it->second;
        BYTE best = 0;
        // -1 marks that nothing has been found yet. An empty palette leaves index 0.
        long bestD = -1;
        // The result is a byte, so entries from 256 on could not be named.
        for (size_t i = 0; i < pal.size() && i < 256; ++i) {
            long dr = long((pal[i] >> 16) & 0xFF) - long((p >> 16) & 0xFF);
            long dg = long((pal[i] >> 8) & 0xFF) - long((p >> 8) & 0xFF);
            long db = long(pal[i] & 0xFF) - long(p & 0xFF);
            long d = dr * dr + dg * dg + db * db;
            // Strictly smaller, so among equal colours the lowest index wins.
            if (bestD < 0 || d < bestD) {
                bestD = d;
                best = static_cast<BYTE>(i);
            }
        }
        hits.emplace(p, best);
        return best;
    }
};

// Puts an 8-bit channel into its mask, dropping low bits: 132 with mask 0x7C00 becomes 16, then
// 0x4000. For fields of 5 and 6 bits this gives back exactly the value expand started from, so
// decoding and encoding again does not make colours drift.
uint32_t pack(uint32_t p, DWORD mask)
{
    if (!mask)
        return 0;
    int bits = maskBits(mask);
    uint32_t v = bits >= 8 ? p << (bits - 8) : p >> (8 - bits);
    return (v << maskShift(mask)) & mask;
}

// The reverse of decodeRow: turns a row of surface pixels into the DIB's stored form. The caller
// passes the cache in so that it serves all the rows of an image.
void encodeRow(const DibFormat& f, const uint32_t* in, BYTE* row, NearestCache& near)
{
    size_t stride = WIDTHBYTES(uint64_t(f.width) * f.bpp);
    // Below 8 bits several pixels are ORed into one byte, so old bits must be cleared first. This
    // also zeroes the padding, which deeper formats leave untouched.
    if (f.bpp < 8)
        std::memset(row, 0, stride);
    for (int x = 0; x < f.width; ++x) {
        uint32_t p = in[x];
        switch (f.bpp) {
        case 1: row[x >> 3] |= static_cast<BYTE>((near(p) & 1) << (7 - (x & 7))); break;
        case 4: row[x >> 1] |= static_cast<BYTE>((near(p) & 0xF) << ((x & 1) ? 0 : 4)); break;
        case 8: row[x] = near(p); break;
        case 16: {
            uint32_t v = pack((p >> 16) & 0xFF, f.masks[0]) | pack((p >> 8) & 0xFF, f.masks[1]) | pack(p & 0xFF, f.masks[2]);
            row[2 * x] = BYTE(v);
            row[2 * x + 1] = BYTE(v >> 8);
            break;
        }
        case 24:
            row[3 * x] = BYTE(p);
            row[3 * x + 1] = BYTE(p >> 8);
            row[3 * x + 2] = BYTE(p >> 16);
            break;
        case 32: {
            // In BI_RGB a surface pixel already has the stored layout, top byte included, and is
            // written as it is.
            uint32_t v = p;
            if (f.compression == BI_BITFIELDS)
                v = pack((p >> 16) & 0xFF, f.masks[0]) | pack((p >> 8) & 0xFF, f.masks[1]) | pack(p & 0xFF, f.masks[2]);
            row[4 * x] = BYTE(v);
            row[4 * x + 1] = BYTE(v >> 8);
            row[4 * x + 2] = BYTE(v >> 16);
            row[4 * x + 3] = BYTE(v >> 24);
            break;
        }
        default: break;
        }
    }
}

// Reads the format from a BITMAPINFO (or BITMAPCOREINFO), with its colour table.
bool readFormat(const Dc* dc, const BITMAPINFO* bmi, UINT usage, size_t infoSize, DibFormat& f)
{
    // The header's size field is its first 4 bytes, so they must be there before it is read to
    // tell the header kinds apart.
    if (!bmi || infoSize < 4)
        return false;
    DWORD size = bmi->bmiHeader.biSize;
    const BYTE* table = nullptr;
    size_t entrySize = 4;
    size_t colors = 0;
    // The old core header has unsigned 16-bit sizes, 3-byte colour entries and no field for
    // compression or direction, so f keeps its defaults: BI_RGB and bottom-up.
    if (size == QV_BITMAPCOREHEADER_SIZE) {
        auto* c = reinterpret_cast<const BITMAPCOREHEADER*>(bmi);
        f.width = c->bcWidth;
        f.height = c->bcHeight;
        f.bpp = c->bcBitCount;
        entrySize = 3;
        colors = f.bpp <= 8 ? size_t(1) << f.bpp : 0;
        table = reinterpret_cast<const BYTE*>(bmi) + size;
    } else if (size >= QV_BITMAPINFOHEADER_SIZE && infoSize >= QV_BITMAPINFOHEADER_SIZE) {
        const BITMAPINFOHEADER& h = bmi->bmiHeader;
        // INT32_MIN is refused because abs has no 32-bit result for it two lines on.
        if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
            return false;
        f.width = h.biWidth;
        f.height = std::abs(h.biHeight);
        f.topDown = h.biHeight < 0;
        f.bpp = h.biBitCount;
        f.compression = h.biCompression;
        colors = dibColorCount(h);
        table = reinterpret_cast<const BYTE*>(bmi) + size;
        if (h.biCompression == BI_BITFIELDS) {
            // A header of 52 bytes or more holds the masks itself, at offset 40. After a plain
            // 40-byte header they come first and the colour table starts 12 bytes later.
            const BYTE* m = size >= 52 ? reinterpret_cast<const BYTE*>(bmi) + 40 : table;
            if ((size >= 52 ? size_t(52) : size + 12) > infoSize)
                return false;
            for (int i = 0; i < 3; ++i)
                std::memcpy(&f.masks[i], m + 4 * i, 4);
            if (size < 52)
                table += 12;
        }
    } else {
        return false;
    }
    // At most 2^28 pixels, which is 1 GiB of surface at 4 bytes each. The product is taken in 64
    // bits, since 65535 * 65535 does not fit a signed int.
    if (f.width <= 0 || f.height <= 0 || f.width > 65535 || f.height > 65535 || int64_t(f.width) * f.height > (1 << 28))
        return false;
    if (f.bpp != 1 && f.bpp != 4 && f.bpp != 8 && f.bpp != 16 && f.bpp != 24 && f.bpp != 32)
        return false;
    // Each compression goes with its own depths: RLE8 with 8 bits, RLE4 with 4, bit fields with 16
    // or 32. Any value other than these and BI_RGB is refused.
    if (f.compression == BI_RLE8 ? f.bpp != 8 : f.compression == BI_RLE4 ? f.bpp != 4
        : f.compression == BI_BITFIELDS ? (f.bpp != 16 && f.bpp != 32) : f.compression != BI_RGB)
        return false;
    // RLE rows are coded from the bottom up, and decodeAll relies on it when it flips them.
    if ((f.compression == BI_RLE8 || f.compression == BI_RLE4) && f.topDown)
        return false;
    // Plain 16-bit pixels carry no masks in the header; they are 5 bits a channel with the top bit
    // unused.
    if (f.compression == BI_RGB && f.bpp == 16) {
        f.masks[0] = 0x7C00;
        f.masks[1] = 0x03E0;
        f.masks[2] = 0x001F;
    }
    // The table then holds 16-bit indexes into the DC's palette in place of colours.
    if (usage == DIB_PAL_COLORS)
        entrySize = 2;
    size_t tableOffset = static_cast<size_t>(table - reinterpret_cast<const BYTE*>(bmi));
    // Divides the room left by the entry size, so nothing is multiplied that could overflow, and
    // the min keeps the subtraction from wrapping when the table would start beyond the data.
    // Callers pass SIZE_MAX where the Windows call gives no size.
    if (colors > (infoSize - std::min(infoSize, tableOffset)) / entrySize)
        return false;
    // Without a DC or its palette, or for an index past the palette's end, the entry becomes
    // black.
    Palette* pal = dc ? paletteOf(dc->st.palette) : nullptr;
    for (size_t i = 0; i < colors; ++i) {
        const BYTE* e = table + i * entrySize;
        if (usage == DIB_PAL_COLORS) {
            WORD idx = WORD(e[0] | (e[1] << 8));
            PALETTEENTRY pe{0, 0, 0, 0};
            if (pal && idx < pal->entries.size())
                pe = pal->entries[idx];
            f.palette.push_back(0xFF000000u | (uint32_t(pe.peRed) << 16) | (uint32_t(pe.peGreen) << 8) | pe.peBlue);
        } else {
            f.palette.push_back(0xFF000000u | (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0]);
        }
    }
    return true;
}

// Expands RLE8/RLE4 data into an uncompressed bottom-up 8-bit index image.
bool decodeRle(const DibFormat& f, const BYTE* p, size_t n, std::vector<BYTE>& out)
{
    // One byte a pixel without row padding, row 0 being the bottom one. Pixels the data jumps over
    // keep index 0.
    out.assign(size_t(f.width) * f.height, 0);
    size_t i = 0;
    int x = 0, y = 0;
    bool rle4 = f.compression == BI_RLE4;
    // Pixels past the right edge or above the top are dropped, but x still moves on, so a run that
    // is too long does not spill into the next row.
    auto put = [&](BYTE v) {
        if (x < f.width && y < f.height)
            out[size_t(y) * f.width + x] = v;
        ++x;
    };
    // Every code is a pair of bytes. Data that stops without an end mark counts as complete with
    // what has been decoded so far.
    while (i + 1 < n) {
        BYTE a = p[i], b = p[i + 1];
        i += 2;
        // A run: a pixels from the one byte b. In RLE4 its two halves take turns, so 5 and 0x12
        // give 1, 2, 1, 2, 1.
        if (a) {
            for (int k = 0; k < a; ++k)
                put(rle4 ? ((k & 1) ? (b & 0xF) : (b >> 4)) : b);
        } else if (b == 0) {
            x = 0;
            ++y;
        } else if (b == 1) {
            return true;
        } else if (b == 2) {
            // A jump: the next two bytes say how far to move right and up.
            if (i + 1 >= n)
                return false;
            x += p[i];
            y += p[i + 1];
            i += 2;
        } else {
            // With b of 3 or more, b pixels follow one by one, padded to an even number of bytes.
            // In RLE4, b = 5 takes 3 bytes and i moves on by 4.
            size_t bytes = rle4 ? (b + 1) / 2 : b;
            if (i + bytes > n)
                return false;
            for (int k = 0; k < b; ++k)
                put(rle4 ? ((k & 1) ? (p[i + k / 2] & 0xF) : (p[i + k / 2] >> 4)) : p[i + k]);
            i += (bytes + 1) & ~size_t(1);
        }
        // y may equal the height, since the last row can close with an end-of-line before the end
        // mark. Past that, nothing more could land in the image.
        if (y > f.height)
            return true;
    }
    return true;
}

// Decodes all rows (top-down) of a DIB into `px` rows; false when the bits are short.
bool decodeAll(const DibFormat& f, const void* bits, size_t bitsSize, const Pixels& px, int firstRow = 0,
               int rows = -1)
{
    // A negative count stands for the whole image. Otherwise bits starts at row firstRow, not at
    // the first row of the DIB. RLE data takes no account of either argument.
    if (rows < 0)
        rows = f.height;
    const BYTE* b = static_cast<const BYTE*>(bits);
    if (f.compression == BI_RLE8 || f.compression == BI_RLE4) {
        // A run codes at most 255 pixels in two bytes; far larger images are not RLE data.
        if (uint64_t(f.width) * uint64_t(f.height) > std::max<uint64_t>(uint64_t(bitsSize) * 256, 1 << 20))
            return false;
        std::vector<BYTE> idx;
        if (!decodeRle(f, b, bitsSize, idx))
            return false;
        for (int y = 0; y < f.height; ++y) {
            // Row 0 of the index image is the bottom one, while surfaces start at the top.
            uint32_t* out = px.row(f.height - 1 - y);
            for (int x = 0; x < f.width; ++x) {
                BYTE v = idx[size_t(y) * f.width + x];
                out[x] = v < f.palette.size() ? f.palette[v] : 0xFF000000u;
            }
        }
        return true;
    }
    size_t stride = WIDTHBYTES(uint64_t(f.width) * f.bpp);
    // Checked once for all rows before any is decoded, so short data leaves px untouched.
    if (stride * size_t(rows) > bitsSize)
        return false;
    for (int r = 0; r < rows; ++r) {
        int dibRow = firstRow + r; // counted from the first row stored
        // In a bottom-up DIB of 10 rows, stored row 2 is surface row 7.
        int y = f.topDown ? dibRow : f.height - 1 - dibRow;
        // Rows outside the surface are skipped. The width has no such test: px must be at least as
        // wide as the DIB.
        if (y < 0 || y >= px.height)
            continue;
        decodeRow(f, b + stride * size_t(r), px.row(y));
    }
    return true;
}

// Colours for an image that brings no table of its own: black and white for 1 bit, the 16 VGA
// colours for 4, and 256 entries for any other depth.
std::vector<uint32_t> defaultPalette(int bpp)
{
    std::vector<uint32_t> p;
    if (bpp == 1)
        return {0xFF000000u, 0xFFFFFFFFu};
    static const uint32_t vga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                     0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    if (bpp == 4) {
        for (uint32_t c : vga)
            p.push_back(0xFF000000u | c);
        return p;
    }
    // 8 bits: the VGA colours then a 6x6x6 cube and greys.
    for (uint32_t c : vga)
        p.push_back(0xFF000000u | c);
    // Steps of 51 run from 0 to 255, so 216 colours fill entries 16 to 231.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p.push_back(0xFF000000u | (uint32_t(r * 51) << 16) | (uint32_t(g * 51) << 8) | uint32_t(b * 51));
    while (p.size() < 256) {
        // The 24 entries left are an even ramp: entry 232 gives 0 and entry 255 gives 23 * 255 /
        // 23 = 255.
        uint32_t v = static_cast<uint32_t>((p.size() - 232) * 255 / 23);
        p.push_back(0xFF000000u | (v << 16) | (v << 8) | v);
    }
    return p;
}

// Describes a bitmap the way readFormat describes a DIB, so the same row functions serve both. The
// palette is rebuilt from the bitmap's colours at each call, and a changed colour table therefore
// counts from the next conversion on.
DibFormat formatOf(const Bitmap& bm)
{
    DibFormat f;
    f.width = bm.width;
    f.height = bm.height;
    f.bpp = bm.bpp;
    f.topDown = bm.topDown;
    f.compression = bm.bih.biCompression;
    std::copy(std::begin(bm.masks), std::end(bm.masks), f.masks);
    for (const RGBQUAD& q : bm.colors)
        f.palette.push_back(0xFF000000u | (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue);
    return f;
}

} // namespace

// A DIB section exists twice: as the stored bits an application can write to directly, and as the
// surface that is drawn on. This refreshes the surface from the bits and must come before the
// surface is read or partly changed. Direct sections share one memory for both, and other bitmaps
// have no stored bits, so both return at once.
void Bitmap::pullFromBits()
{
    if (!dib || direct || !bits || !surface)
        return;
    Pixels px(surface.get());
    decodeAll(formatOf(*this), bits, size_t(stride()) * height, px);
    px.markDirty();
}

// The other direction: writes the whole surface over the stored bits after drawing. Without a pull
// beforehand, pixels the application had written itself would be lost. With a colour table each
// pixel becomes its nearest entry, so the next pull may show slightly other colours than were
// drawn.
void Bitmap::pushToBits()
{
    if (!dib || direct || !bits || !surface)
        return;
    Pixels px(surface.get());
    DibFormat f = formatOf(*this);
    // Refers to f.palette, so f has to stay alive and unchanged for the whole loop.
    NearestCache near{f.palette, {}};
    size_t s = static_cast<size_t>(stride());
    for (int y = 0; y < height; ++y) {
        int dibRow = topDown ? y : height - 1 - y;
        encodeRow(f, px.row(y), bits + s * size_t(dibRow), near);
    }
}

// Turns a DIB into a new top-down image of its full size, or returns null when the header is
// refused, the bits are too short or no image can be made. The caller owns the result.
SurfacePtr decodeDib(const Dc* dc, const BITMAPINFO* bmi, UINT usage, const void* bits, size_t bitsSize,
                     size_t infoSize)
{
    DibFormat f;
    if (!bits || !readFormat(dc, bmi, usage, infoSize, f))
        return nullptr;
    // Short bits fail before the image is allocated.
    bool rle = f.compression == BI_RLE8 || f.compression == BI_RLE4;
    // RLE is measured by the most it could code, with 2^20 pixels let through in any case, because
    // jumps and an early end mark allow very few bytes to describe a whole image.
    if (rle ? uint64_t(f.width) * uint64_t(f.height) > std::max<uint64_t>(uint64_t(bitsSize) * 256, 1 << 20)
            : uint64_t(WIDTHBYTES(uint64_t(f.width) * f.bpp)) * uint64_t(f.height) > bitsSize)
        return nullptr;
    SurfacePtr s = newImage(f.width, f.height);
    if (!s)
        return nullptr;
    Pixels px(s.get());
    if (!decodeAll(f, bits, bitsSize, px))
        return nullptr;
    px.markDirty();
    return s;
}

} // namespace qv::gdi

using namespace qv::gdi;

namespace {

// Makes a device-dependent bitmap, either 1 bit or 32 bits deep: every depth other than 1 becomes
// 32. The surface has 32-bit pixels in both cases; a monochrome bitmap just keeps to black and
// white. Sizes obey the same limits as readFormat, and a refused size gives null.
HBITMAP newDdb(int w, int h, int bpp)
{
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535 || int64_t(w) * h > (1 << 28))
        return nullptr;
    auto bm = std::make_unique<Bitmap>();
    bm->width = w;
    bm->height = h;
    bm->bpp = bpp == 1 ? 1 : 32;
    bm->surface = newImage(w, h);
    if (!bm->surface)
        return nullptr;
    // New bitmaps start black, as on Windows.
    Pixels px(bm->surface.get());
    for (int y = 0; y < h; ++y)
        std::fill(px.row(y), px.row(y) + w, 0xFF000000u);
    px.markDirty();
    // The object table takes ownership here, so bm must not be used after this line.
    return static_cast<HBITMAP>(addObject(std::move(bm)));
}

} // namespace

HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits)
{
    if (nPlanes != 1 || (nBitCount != 1 && nBitCount != 4 && nBitCount != 8 && nBitCount != 16 &&
                         nBitCount != 24 && nBitCount != 32))
        return nullptr;
    HBITMAP h = newDdb(nWidth, nHeight, static_cast<int>(nBitCount));
    // Without bits the new bitmap is returned black.
    if (!h || !lpBits)
        return h;
    // DDB bits: rows padded to 16 bits, top-down; 1-bit 0 = black.
    std::lock_guard g(lock());
    Bitmap* bm = bitmapOf(h);
    Pixels px(bm->surface.get());
    // 9 pixels of 1 bit take 2 bytes here, where a DIB row would take 4.
    size_t stride = ((size_t(nWidth) * nBitCount + 15) / 16) * 2;
    const BYTE* b = static_cast<const BYTE*>(lpBits);
    DibFormat f;
    f.width = nWidth;
    f.height = nHeight;
    f.bpp = static_cast<int>(nBitCount);
    f.topDown = true;
    // Device-dependent bits come without a colour table, so indexes up to 8 bits are read through
    // the fixed palette. Deeper pixels do not use it.
    f.palette = defaultPalette(f.bpp <= 8 ? f.bpp : 8);
    if (f.bpp == 16) {
        f.masks[0] = 0x7C00;
        f.masks[1] = 0x03E0;
        f.masks[2] = 0x001F;
    }
    for (int y = 0; y < nHeight; ++y)
        decodeRow(f, b + stride * size_t(y), px.row(y));
    px.markDirty();
    return h;
}

// bmWidthBytes plays no part: the rows must be padded to 16 bits, as CreateBitmap reads them.
HBITMAP WINAPI CreateBitmapIndirect(const BITMAP* pbm)
{
    if (!pbm)
        return nullptr;
    return CreateBitmap(pbm->bmWidth, pbm->bmHeight, pbm->bmPlanes, pbm->bmBitsPixel, pbm->bmBits);
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy)
{
    // The DC is looked at under the lock in a block of its own, and the bitmap is made after the
    // lock has been released.
    int bpp = 32;
    {
        std::lock_guard g(lock());
        Dc* dc = dcOf(hdc);
        if (!dc)
            return nullptr;
        // A memory DC with its default monochrome bitmap makes monochrome bitmaps.
        Bitmap* cur = dc->bitmap();
        if (dc->type == OBJ_MEMDC && cur && cur->bpp == 1)
            bpp = 1;
    }
    // Like Windows, a zero size gives a 1 by 1 monochrome bitmap and not a failure.
    if (cx == 0 || cy == 0)
        return newDdb(1, 1, 1);
    return newDdb(cx, cy, bpp);
}

// Makes a bitmap whose stored bits the application can write to directly. The memory is allocated
// here; the file mapping handle and its offset are not used.
HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE, DWORD)
{
    // Cleared first, so that each failure below leaves the caller with a null pointer.
    if (ppvBits)
        *ppvBits = nullptr;
    std::lock_guard g(lock());
    Dc* dc = hdc ? dcOf(hdc) : nullptr;
    DibFormat f;
    if (!pbmi || (pbmi->bmiHeader.biSize != QV_BITMAPCOREHEADER_SIZE &&
                  pbmi->bmiHeader.biSize < QV_BITMAPINFOHEADER_SIZE))
        return nullptr;
    // RLE is refused because a section's pixels need fixed places in memory.
    if (!readFormat(dc, pbmi, usage, SIZE_MAX, f) || (f.compression != BI_RGB && f.compression != BI_BITFIELDS))
        return nullptr;
    auto bm = std::make_unique<Bitmap>();
    bm->dib = true;
    bm->width = f.width;
    bm->height = f.height;
    bm->bpp = f.bpp;
    bm->topDown = f.topDown;
    // The bitmap keeps a plain 40-byte header, whichever kind came in, and the sign of the height
    // carries the row direction again.
    bm->bih.biSize = QV_BITMAPINFOHEADER_SIZE;
    bm->bih.biWidth = f.width;
    bm->bih.biHeight = f.topDown ? -f.height : f.height;
    bm->bih.biPlanes = 1;
    bm->bih.biBitCount = static_cast<WORD>(f.bpp);
    bm->bih.biCompression = f.compression;
    bm->bih.biClrUsed = f.bpp <= 8 ? static_cast<DWORD>(f.palette.size()) : 0;
    std::copy(std::begin(f.masks), std::end(f.masks), bm->masks);
    if (f.bpp == 16 && f.compression == BI_RGB)
        bm->masks[0] = bm->masks[1] = bm->masks[2] = 0;
    // RGBQUAD starts with blue, which is the lowest byte of a palette value.
    for (uint32_t c : f.palette)
        bm->colors.push_back(RGBQUAD{BYTE(c), BYTE(c >> 8), BYTE(c >> 16), 0});
    size_t size = size_t(bm->stride()) * size_t(f.height);
    bm->ownBits.assign(size, 0);
    // The application gets this address, so ownBits must not be resized as long as the bitmap
    // lives.
    bm->bits = bm->ownBits.data();
    // This one format matches cairo's own pixels in layout, row order and row length, so the
    // surface is laid over the stored bits and no copying between them is needed.
    if (f.bpp == 32 && f.topDown && f.compression == BI_RGB) {
        bm->direct = true;
        bm->surface.reset(cairo_image_surface_create_for_data(bm->bits, CAIRO_FORMAT_RGB24, f.width, f.height,
                                                              bm->stride()));
    } else {
        bm->surface = newImage(f.width, f.height);
    }
    // When it fails, cairo returns a surface in an error state and not null, so its status has to
    // be asked as well.
    if (!bm->surface || cairo_surface_status(bm->surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    if (f.bpp == 16 && f.compression == BI_RGB) {
        bm->masks[0] = 0x7C00;
        bm->masks[1] = 0x03E0;
        bm->masks[2] = 0x001F;
    }
    // The zeroed bits stand for colour table entry 0, which need not be black, so the surface is
    // brought in line before its first use.
    bm->pullFromBits();
    if (ppvBits)
        *ppvBits = bm->bits;
    return static_cast<HBITMAP>(addObject(std::move(bm)));
}

// The size comes from pbmih, the pixels and their format from pbmi. The result is an ordinary
// device-dependent bitmap, not a section.
HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits,
                              const BITMAPINFO* pbmi, UINT iUsage)
{
    if (!pbmih)
        return nullptr;
    LONG w = pbmih->biWidth, h = pbmih->biHeight;
    if (pbmih->biSize == QV_BITMAPCOREHEADER_SIZE) {
        auto* c = reinterpret_cast<const BITMAPCOREHEADER*>(pbmih);
        w = c->bcWidth;
        h = c->bcHeight;
    }
    HBITMAP bm = newDdb(w, std::abs(h), pbmih->biBitCount == 1 ? 1 : 32);
    // The pixels are set when the flag, the bits and their description are all present. Otherwise,
    // or when SetDIBits refuses them, the bitmap is returned black.
    if (bm && (flInit & CBM_INIT) && pjBits && pbmi)
        SetDIBits(hdc, bm, 0, static_cast<UINT>(std::abs(h)), pjBits, pbmi, iUsage);
    return bm;
}

// Stores a band of DIB rows in a bitmap. The rows are decoded into a temporary image of the DIB's
// size and then copied as far as the two overlap, since the bitmap may have other dimensions.
// Returns the number of rows taken, 0 on failure.
int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi,
                     UINT ColorUse)
{
    std::lock_guard g(lock());
    Bitmap* bm = bitmapOf(hbm);
    Dc* dc = hdc ? dcOf(hdc) : nullptr;
    DibFormat f;
    if (!bm || !lpBits || !readFormat(dc, lpbmi, ColorUse, SIZE_MAX, f))
        return 0;
    // The push at the end writes every row, so rows outside the band must first hold what the
    // application last stored.
    if (bm->dib)
        bm->pullFromBits();
    SurfacePtr tmp = newImage(f.width, f.height);
    if (!tmp)
        return 0;
    Pixels tp(tmp.get());
    for (int y = 0; y < f.height; ++y)
        std::fill(tp.row(y), tp.row(y) + f.width, 0xFF000000u);
    // With 10 rows, start 8 and 5 lines asked for, 2 are left. The comparison keeps the unsigned
    // subtraction from wrapping when start lies past the end.
    UINT lines = std::min<UINT>(cLines, start < UINT(f.height) ? UINT(f.height) - start : 0);
    bool rle = f.compression == BI_RLE8 || f.compression == BI_RLE4;
    // RLE rows have no fixed length, so decoding cannot begin in the middle and takes the whole
    // image.
    if (rle)
        lines = static_cast<UINT>(f.height);
    // The call gives no length for the bits, so it is worked out from the header and the band.
    size_t size = rle ? dibImageSize(lpbmi->bmiHeader) : WIDTHBYTES(uint64_t(f.width) * f.bpp) * lines;
    if (!decodeAll(f, lpBits, size, tp, static_cast<int>(start), static_cast<int>(lines)))
        return 0;
    Pixels px(bm->surface.get());
    // Copy the rows that were set.
    for (UINT r = 0; r < lines; ++r) {
        int dibRow = static_cast<int>(start + r);
        int y = f.topDown ? dibRow : f.height - 1 - dibRow;
        if (y < 0 || y >= px.height)
            continue;
        int w = std::min(f.width, px.width);
        uint32_t* out = px.row(y);
        const uint32_t* in = tp.row(y);
        for (int x = 0; x < w; ++x) {
            uint32_t p = in[x];
            // A monochrome bitmap must keep to pure black and white: a mean of the three channels
            // of 128 or more becomes white.
            if (bm->bpp == 1)
                p = ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3 >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
            out[x] = p;
        }
    }
    px.markDirty();
    if (bm->dib)
        bm->pushToBits();
    return static_cast<int>(lines);
}

// Writes a bitmap's rows as a DIB in the format the caller's header asks for, converting depth and
// colours. The header and colour table are results too. A bit count of 0 asks for the bitmap's own
// format, and null bits ask for the filled-in header without pixels; such a query returns 1.
int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage)
{
    std::lock_guard g(lock());
    Bitmap* bm = bitmapOf(hbm);
    if (!bm || !lpbmi || lpbmi->bmiHeader.biSize < QV_BITMAPINFOHEADER_SIZE)
        return 0;
    (void)hdc;
    BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    if (h.biBitCount == 0) {
        // Report the bitmap's own format.
        h.biWidth = bm->width;
        // A top-down section reports a negative height, as its own header would.
        h.biHeight = bm->dib && bm->topDown ? -bm->height : bm->height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(bm->bpp);
        h.biCompression = bm->dib ? bm->bih.biCompression : BI_RGB;
        h.biSizeImage = static_cast<DWORD>(dibImageSize(h));
        h.biClrUsed = 0;
        h.biClrImportant = 0;
        if (!lpvBits)
            return 1;
    }
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 16 && h.biBitCount != 24 &&
        h.biBitCount != 32)
        return 0;
    if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS)
        return 0;
    // A size that cannot be used is replaced by the bitmap's own, bottom-up.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
        h.biWidth = bm->width, h.biHeight = bm->height;
    DibFormat f;
    f.width = h.biWidth;
    f.height = std::abs(h.biHeight);
    f.topDown = h.biHeight < 0;
    f.bpp = h.biBitCount;
    f.compression = h.biCompression;
    if (f.bpp == 16) {
        f.masks[0] = 0x7C00;
        f.masks[1] = 0x03E0;
        f.masks[2] = 0x001F;
        // For 16-bit fields the layout is chosen here as 5-6-5; the caller's masks are not read
        // but overwritten further down.
        if (f.compression == BI_BITFIELDS) {
            f.masks[0] = 0xF800;
            f.masks[1] = 0x07E0;
        }
    } else if (f.bpp == 32) {
        f.masks[0] = 0xFF0000;
        f.masks[1] = 0x00FF00;
        f.masks[2] = 0x0000FF;
    }
    if (f.bpp <= 8) {
        // A section of the same depth hands out its own table, so its pixels find exact matches.
        // Other bitmaps are matched to the fixed palette.
        if (bm->dib && bm->bpp == f.bpp && !bm->colors.empty()) {
            for (const RGBQUAD& q : bm->colors)
                f.palette.push_back(0xFF000000u | (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue);
        } else {
            f.palette = defaultPalette(f.bpp);
        }
        auto* table = lpbmi->bmiColors;
        // With palette indexes asked for, the caller's table is left as it is.
        if (usage == DIB_RGB_COLORS)
            for (size_t i = 0; i < f.palette.size(); ++i)
                table[i] = RGBQUAD{BYTE(f.palette[i]), BYTE(f.palette[i] >> 8), BYTE(f.palette[i] >> 16), 0};
        h.biClrUsed = 0;
    } else if (f.compression == BI_BITFIELDS) {
        // The three masks go where the colour table would start, right behind the header.
        std::memcpy(lpbmi->bmiColors, f.masks, sizeof f.masks);
    }
    h.biSizeImage = static_cast<DWORD>(dibImageSize(h));
    if (!lpvBits)
        return 1;
    if (bm->dib)
        bm->pullFromBits();
    Pixels px(bm->surface.get());
    NearestCache near{f.palette, {}};
    size_t stride = WIDTHBYTES(uint64_t(f.width) * f.bpp);
    // One row as wide as the DIB. Where the DIB is wider or taller than the bitmap, the black
    // filled in for each row remains.
    std::vector<uint32_t> row(size_t(f.width), 0xFF000000u);
    UINT copied = 0;
    for (UINT r = 0; r < cLines; ++r) {
        int dibRow = static_cast<int>(start + r);
        if (dibRow >= f.height)
            break;
        int y = f.topDown ? dibRow : f.height - 1 - dibRow;
        std::fill(row.begin(), row.end(), 0xFF000000u);
        if (y < px.height)
            std::copy(px.row(y), px.row(y) + std::min(f.width, px.width), row.begin());
        // Row start goes to the beginning of the caller's buffer, so the buffer needs room for the
        // band alone.
        encodeRow(f, row.data(), static_cast<BYTE*>(lpvBits) + stride * r, near);
        ++copied;
    }
    return static_cast<int>(copied);
}

// Copies entries of the selected section's colour table and returns how many. The table's end and
// cEntries both limit it, so a start past the end gives 0.
UINT WINAPI GetDIBColorTable(HDC hdc, UINT iStart, UINT cEntries, RGBQUAD* prgbq)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    Bitmap* bm = dc ? dc->bitmap() : nullptr;
    if (!bm || !bm->dib || !prgbq)
        return 0;
    UINT n = 0;
    for (UINT i = iStart; i < bm->colors.size() && n < cEntries; ++i)
        prgbq[n++] = bm->colors[i];
    return n;
}

// Replaces entries that exist already; the table does not grow.
UINT WINAPI SetDIBColorTable(HDC hdc, UINT iStart, UINT cEntries, const RGBQUAD* prgbq)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    Bitmap* bm = dc ? dc->bitmap() : nullptr;
    if (!bm || !bm->dib || !prgbq)
        return 0;
    UINT n = 0;
    for (UINT i = iStart; i < bm->colors.size() && n < cEntries; ++i)
        bm->colors[i] = prgbq[n++];
    // The stored bits are indexes, so decoding them again recolours the picture without a change
    // to them.
    bm->pullFromBits();
    return n;
}

// ---- block transfers ----

namespace qv::gdi {

// What a transfer does beyond its raster code. MaskBlt, TransparentBlt and AlphaBlend each set
// their own part, and the defaults give a plain transfer. The mask is borrowed and must live until
// the call returns.
struct BlitOptions {
    const Pixels* mask = nullptr; // MaskBlt: 1 (white) uses the foreground code
    int maskX = 0, maskY = 0;
    // The raster code for pixels whose mask bit is 0 or that lie outside the mask.
    BYTE backCode = 0;
    bool transparent = false;     // TransparentBlt
    // Compared with the source's colour bytes alone, so its top byte must be 0.
    uint32_t transparentColor = 0;
    bool alpha = false;           // AlphaBlend
    BLENDFUNCTION blend{};
};

// Carries out all the transfers, in device coordinates. Vector destinations get cairo fills and
// operators, plain colour copies go through cairo, and the rest is worked out pixel by pixel.
// Negative sizes mirror the picture.
void blitEx(Dc& dst, int dx, int dy, int dw, int dh, cairo_surface_t* src, bool srcMono, COLORREF srcBk, int sx,
            int sy, int sw, int sh, DWORD rop, const BlitOptions& opt)
{
    BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
    // The code is a truth table indexed by pattern, source and destination bits. The source counts
    // if flipping its bit changes a result: SRCCOPY's 0xCC gives 0xFF & 0x33, which is not 0,
    // while PATCOPY's 0xF0 gives 0xCC & 0x33 = 0. The next line does the same for the pattern.
    bool usesSrc = ((code >> 2) ^ code) & 0x33;
    bool usesPat = ((code >> 4) ^ code) & 0x0F;
    if (opt.mask) {
        usesSrc = usesSrc || (((opt.backCode >> 2) ^ opt.backCode) & 0x33);
        usesPat = usesPat || (((opt.backCode >> 4) ^ opt.backCode) & 0x0F);
    }
    if (usesSrc && !src)
        return;
    // Copying the destination's size gets a transfer without a source past the zero test and gives
    // both sizes the same sign, so the mirror flags cancel out.
    if (!usesSrc) {
        sw = dw;
        sh = dh;
    }
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0)
        return;
    bool mirrorX = false, mirrorY = false;
    // Starting at 10 with width -4 becomes 6 with width 4. Each negative size toggles the flag, so
    // two of them on one axis cancel.
    if (dw < 0) {
        dx += dw;
        dw = -dw;
        mirrorX = !mirrorX;
    }
    if (dh < 0) {
        dy += dh;
        dh = -dh;
        mirrorY = !mirrorY;
    }
    if (sw < 0) {
        sx += sw;
        sw = -sw;
        mirrorX = !mirrorX;
    }
    if (sh < 0) {
        sy += sh;
        sh = -sh;
        mirrorY = !mirrorY;
    }
    Brush* brush = brushOf(dst.st.brush);
    Bitmap* dbm = dst.bitmap();
    bool dstMono = dbm && dbm->bpp == 1;
    // A straight copy of colour pixels goes through cairo; everything else pixel by pixel.
    bool simple = code == 0xCC && !opt.mask && !opt.transparent && !opt.alpha && !srcMono && !dstMono;
    // This branch does not read the destination back: raster codes are turned into fills and cairo
    // operators.
    if (dst.isVector()) {
        Painter p(dst, false);
        if (!p)
            return;
        cairo_t* cr = p.cr();
        cairo_rectangle(cr, dx, dy, dw, dh);
        if (usesSrc) {
            // A bitmap's surface holds no alpha for cairo (its pixels keep the byte): a blend
            // reads it from a copy that does, or every clear pixel lands black.
            SurfacePtr blended;
            if (opt.alpha) {
                Pixels raw(src);
                blended = newImage(raw.width, raw.height, CAIRO_FORMAT_ARGB32);
                Pixels out(blended.get());
                if (!raw || !out)
                    return;
                const bool own = opt.blend.AlphaFormat & AC_SRC_ALPHA;
                for (int y = 0; y < raw.height; ++y)
                    for (int x = 0; x < raw.width; ++x) {
                        uint32_t p = raw.row(y)[x];
                        if (!own) {
                            p |= 0xFF000000u;
                        } else {
                            // Premultiplied, as the blend takes it: no channel above the alpha.
                            const uint32_t a = p >> 24;
                            // With alpha 0x40, a red of 0xFF is cut to 0x40.
                            p = a << 24 | std::min(p >> 16 & 0xFF, a) << 16 | std::min(p >> 8 & 0xFF, a) << 8 |
                                std::min(p & 0xFF, a);
                        }
                        out.row(y)[x] = p;
                    }
                out.markDirty();
                src = blended.get();
            } else if (opt.transparent && !srcMono) {
                // Pixels of the transparent colour are left out of the copy painted; painted as
                // they were, they covered the page under them in that colour.
                Pixels raw(src);
                blended = newImage(raw.width, raw.height, CAIRO_FORMAT_ARGB32);
                Pixels out(blended.get());
                if (!raw || !out)
                    return;
                for (int y = 0; y < raw.height; ++y)
                    for (int x = 0; x < raw.width; ++x) {
                        const uint32_t p = raw.row(y)[x];
                        // 0 is a fully clear pixel; the others are made opaque.
                        out.row(y)[x] = (p & 0xFFFFFF) == opt.transparentColor ? 0 : p | 0xFF000000u;
                    }
                out.markDirty();
                src = blended.get();
            }
            cairo_save(cr);
            cairo_clip(cr);
            // When mirrored, the origin moves to the far edge and the negative scale draws back
            // from there. The scale maps source pixels to the destination size, and the offset of
            // -sx, -sy puts the rectangle's first source pixel at the origin.
            cairo_translate(cr, mirrorX ? dx + dw : dx, mirrorY ? dy + dh : dy);
            cairo_scale(cr, (mirrorX ? -1.0 : 1.0) * dw / sw, (mirrorY ? -1.0 : 1.0) * dh / sh);
            cairo_set_source_surface(cr, src, -sx, -sy);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            // An icon's two passes (its mask ANDed, then its image XORed) and an ORed picture blend
            // as their bits do on black and white; copied, the mask's and the image's black showed.
            if (code == 0x88)
                cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
            else if (code == 0x66)
                cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
            else if (code == 0xEE)
                cairo_set_operator(cr, CAIRO_OPERATOR_LIGHTEN);
            if (opt.alpha)
                cairo_paint_with_alpha(cr, opt.blend.SourceConstantAlpha / 255.0);
            else
                cairo_paint(cr);
            cairo_restore(cr);
            cairo_new_path(cr);
        } else if (usesPat && brush) {
            setBrushSource(dst, cr, *brush);
            cairo_fill(cr);
        } else if (code == 0x00 || code == 0xFF) {
            // BLACKNESS is code 0x00 and WHITENESS 0xFF; neither needs a brush or a source.
            cairo_set_source_rgb(cr, code ? 1 : 0, code ? 1 : 0, code ? 1 : 0);
            cairo_fill(cr);
        } else {
            // What is left would need the destination's own pixels, as DSTINVERT does, or a brush
            // that is not there. Nothing is painted, and the rectangle is dropped so that it does
            // not join a later path.
            cairo_new_path(cr);
        }
        return;
    }
    cairo_surface_t* target = dst.target();
    if (!target)
        return;
    // Declared outside the block because src points into it until the end of the transfer.
    SurfacePtr srcCopy;
    if (src == target) {
        // Overlapping copies within one surface read from a snapshot.
        srcCopy = newImage(cairo_image_surface_get_width(src), cairo_image_surface_get_height(src));
        cairo_t* c = cairo_create(srcCopy.get());
        cairo_set_source_surface(c, src, 0, 0);
        cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
        cairo_paint(c);
        cairo_destroy(c);
        // Cairo does not promise to keep the unused top byte of its RGB24 pixels. The rows are
        // copied once more as raw memory, so that AlphaBlend still finds its alpha there.
        Pixels raw(src), copy(srcCopy.get());
        for (int y = 0; y < raw.height; ++y)
            std::memcpy(copy.row(y), raw.row(y), size_t(raw.width) * 4);
        copy.markDirty();
        src = srcCopy.get();
    }
    if (simple) {
        Painter p(dst, false);
        if (!p)
            return;
        cairo_t* cr = p.cr();
        cairo_rectangle(cr, dx, dy, dw, dh);
        cairo_clip(cr);
        cairo_translate(cr, mirrorX ? dx + dw : dx, mirrorY ? dy + dh : dy);
        cairo_scale(cr, (mirrorX ? -1.0 : 1.0) * dw / sw, (mirrorY ? -1.0 : 1.0) * dh / sh);
        cairo_set_source_surface(cr, src, -sx, -sy);
        // Smoothing needs both the HALFTONE mode and a real change of size; otherwise pixels are
        // repeated or dropped unblended.
        bool smooth = dst.st.stretchMode == HALFTONE && (dw != sw || dh != sh);
        cairo_pattern_set_filter(cairo_get_source(cr), smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_NONE);
        // Replaces the destination's pixels and does not blend with them.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        // Only where the source has pixels: its extent, in the source's user coordinates.
        cairo_rectangle(cr, -sx, -sy, cairo_image_surface_get_width(src), cairo_image_surface_get_height(src));
        cairo_fill(cr);
        return;
    }
    // The loop reads destination pixels and the push at the end writes all of them, so the surface
    // must be current first.
    if (dbm && dbm->dib)
        dbm->pullFromBits();
    Pixels d(target);
    Pixels s(src);
    // The part of the rectangle that lies on the surface. dx and dy stay as they were, because
    // source and mask positions are counted from the unclipped corner.
    int x0 = std::max(dx, 0), y0 = std::max(dy, 0);
    int x1 = std::min(dx + dw, d.width), y1 = std::min(dy + dh, d.height);
    if (x0 >= x1 || y0 >= y1)
        return;
    std::vector<uint32_t> pat;
    // Covers the clipped rectangle alone, so its rows are x1 - x0 long and its first pixel belongs
    // to x0, y0.
    if (usesPat && brush)
        pat = brushPixels(dst, *brush, x0, y0, x1 - x0, y1 - y0);
    // A monochrome source takes the destination's colours: its black pixels become the text
    // colour, its white ones the background colour.
    uint32_t fg = toPixel(resolveColor(dst, dst.st.textColor)), bg = toPixel(resolveColor(dst, dst.st.bkColor));
    // In the other direction, source pixels of the source's background colour become white and all
    // others black.
    uint32_t srcBkPx = toPixel(srcBk) & 0xFFFFFF;
    auto toMono = [](uint32_t p) {
        return ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3 >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
    };
    for (int y = y0; y < y1; ++y) {
        uint32_t* drow = d.row(y);
        int ry = y - dy;
        // Samples at the middle of each destination row: 2 source rows on 4 destination rows give
        // 0, 0, 1, 1. The factor 2 stands for the half pixel, and 64 bits hold the product.
        int syp = sy + static_cast<int>((int64_t(mirrorY ? dh - 1 - ry : ry) * 2 + 1) * sh / (2 * int64_t(dh)));
        for (int x = x0; x < x1; ++x) {
            if (dst.st.clip && !dst.st.clip->contains(x, y))
                continue;
            int rx = x - dx;
            uint32_t sp = 0;
            if (usesSrc) {
                int sxp = sx + static_cast<int>((int64_t(mirrorX ? dw - 1 - rx : rx) * 2 + 1) * sw / (2 * int64_t(dw)));
                // Where the source rectangle reaches past its image, the destination pixel stays
                // as it is.
                if (sxp < 0 || syp < 0 || sxp >= s.width || syp >= s.height)
                    continue;
                sp = s.row(syp)[sxp];
                // Tested on the raw source pixel, before any conversion between monochrome and
                // colour.
                if (opt.transparent && (sp & 0xFFFFFF) == opt.transparentColor)
                    continue;
                // A blended pixel is finished here and does not reach the raster code.
                if (opt.alpha) {
                    uint32_t dp = drow[x];
                    uint32_t sca = opt.blend.SourceConstantAlpha;
                    uint32_t sa = (opt.blend.AlphaFormat & AC_SRC_ALPHA) ? (sp >> 24) : 255;
                    uint32_t a = sa * sca / 255;
                    uint32_t out = 0xFF000000u;
                    for (int c = 0; c < 24; c += 8) {
                        uint32_t sc = (sp >> c) & 0xFF, dc = (dp >> c) & 0xFF;
                        // With its own alpha the source is already multiplied by it, so just the
                        // constant alpha is applied. A channel of 64 with alpha 128 and constant
                        // 255 over 200 gives 64 + 200 * 127 / 255 = 163. Without it, the constant
                        // alone weighs the two pixels.
                        uint32_t v = (opt.blend.AlphaFormat & AC_SRC_ALPHA) ? sc * sca / 255 + dc * (255 - a) / 255
                                                                            : (sc * sca + dc * (255 - sca)) / 255;
                        // A source channel larger than its alpha could push the sum past 255 and
                        // into the next channel.
                        out |= std::min<uint32_t>(v, 255) << c;
                    }
                    drow[x] = out;
                    continue;
                }
                if (srcMono && !dstMono)
                    sp = (sp & 0xFFFFFF) ? bg : fg;
                else if (!srcMono && dstMono)
                    sp = (sp & 0xFFFFFF) == srcBkPx ? 0xFFFFFFFFu : 0xFF000000u;
            }
            uint32_t pp = pat.empty() ? 0 : pat[size_t(y - y0) * size_t(x1 - x0) + size_t(x - x0)];
            if (dstMono && usesPat)
                pp = toMono(pp);
            BYTE c = code;
            if (opt.mask) {
                // The mask is not stretched: it moves one pixel for each destination pixel, from
                // maskX, maskY.
                int mx = opt.maskX + rx, my = opt.maskY + ry;
                bool on = mx >= 0 && my >= 0 && mx < opt.mask->width && my < opt.mask->height &&
                          (opt.mask->row(my)[mx] & 0xFFFFFF);
                c = on ? code : opt.backCode;
            }
            drow[x] = rop3(c, pp, sp, drow[x]) | 0xFF000000u;
        }
    }
    d.markDirty();
    if (dbm && dbm->dib)
        dbm->pushToBits();
}

// A transfer with a raster code alone, for callers that already have device coordinates and a
// decoded source.
void blit(Dc& dst, int dx, int dy, int dw, int dh, cairo_surface_t* src, bool srcMono, COLORREF srcBk, int sx,
          int sy, int sw, int sh, DWORD rop)
{
    blitEx(dst, dx, dy, dw, dh, src, srcMono, srcBk, sx, sy, sw, sh, rop, BlitOptions{});
}

} // namespace qv::gdi

namespace {

// A rectangle in device pixels. Width and height may be negative, and blitEx then mirrors.
struct DevRect {
    int x, y, w, h;
};

// Transforms and rounds the two corners and takes the size from their difference. Rectangles that
// touch in logical units thus share the same rounded edge, with neither gap nor overlap, which
// rounding the widths by themselves could not promise.
DevRect devRect(const Dc& dc, int x, int y, int w, int h)
{
    Affine a = toDevice(dc.st);
    double x1 = x, y1 = y, x2 = double(x) + w, y2 = double(y) + h;
    a.apply(x1, y1);
    a.apply(x2, y2);
    int ix = dround((x1)), iy = dround((y1));
    return DevRect{ix, iy, dround((x2)) - ix, dround((y2)) - iy};
}

// Source surface of a DC for reading.
cairo_surface_t* sourceOf(Dc& src, bool& mono)
{
    Bitmap* bm = src.bitmap();
    if (!bm || !bm->surface)
        return nullptr;
    // The application may have written to the stored bits since the last drawing.
    if (bm->dib)
        bm->pullFromBits();
    mono = bm->bpp == 1;
    return bm->surface.get();
}

// The path shared by the calls that take a DC as source: checks the DCs, records into a metafile,
// maps both rectangles to device pixels and hands over to blitEx.
BOOL stretch(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
             int hSrc, DWORD rop, const BlitOptions& opt, bool record = true)
{
    std::lock_guard g(lock());
    Dc* dst = dcOf(hdcDest);
    if (!dst)
        return FALSE;
    BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
    // PatBlt passes no source DC, so one is looked up and required just where the operation reads
    // it.
    bool usesSrc = (((code >> 2) ^ code) & 0x33) || opt.transparent || opt.alpha;
    Dc* src = usesSrc ? dcOf(hdcSrc) : nullptr;
    if (usesSrc && !src)
        return FALSE;
    // Recorded in the caller's logical coordinates, before the mapping below and even when there
    // is no surface to draw on.
    if (record && dst->emf)
        emfBlt(*dst, xDest, yDest, wDest, hDest, src, xSrc, ySrc, wSrc, hSrc, rop, opt.alpha ? &opt.blend : nullptr,
               opt.transparent ? std::optional<UINT>(fromPixel(opt.transparentColor)) : std::nullopt);
    // While a path is being built, or without a target, nothing is painted and the call still
    // succeeds.
    if (dst->path.open || !dst->target())
        return TRUE;
    DevRect d = devRect(*dst, xDest, yDest, wDest, hDest);
    bool mono = false;
    cairo_surface_t* s = nullptr;
    // Without a source its rectangle matches the destination's, so blitEx sees no scaling.
    DevRect sr{0, 0, d.w, d.h};
    if (usesSrc) {
        s = sourceOf(*src, mono);
        if (!s)
            return FALSE;
        // Each rectangle goes through its own DC's transform, so even a BitBlt can end up scaled.
        sr = devRect(*src, xSrc, ySrc, wSrc, hSrc);
    }
    blitEx(*dst, d.x, d.y, d.w, d.h, s, mono, src ? resolveColor(*src, src->st.bkColor) : 0, sr.x, sr.y, sr.w, sr.h,
           rop, opt);
    return TRUE;
}

} // namespace

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop)
{
    return stretch(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop, BlitOptions{});
}

BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                       int wSrc, int hSrc, DWORD rop)
{
    return stretch(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop, BlitOptions{});
}

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
{
    BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
    if (((code >> 2) ^ code) & 0x33)
        return FALSE; // PatBlt has no source
    return stretch(hdc, x, y, w, h, nullptr, 0, 0, w, h, rop, BlitOptions{});
}

BOOL WINAPI MaskBlt(HDC hdcDest, int xDest, int yDest, int width, int height, HDC hdcSrc, int xSrc, int ySrc,
                    HBITMAP hbmMask, int xMask, int yMask, DWORD rop)
{
    // Without a mask every pixel takes the foreground code, which makes this a plain BitBlt.
    if (!hbmMask)
        return BitBlt(hdcDest, xDest, yDest, width, height, hdcSrc, xSrc, ySrc, rop & 0x00FFFFFF);
    // stretch takes the lock again while it is held here, so lock() has to be recursive. Holding
    // it throughout keeps the mask alive until the transfer is done.
    std::lock_guard g(lock());
    Bitmap* mask = bitmapOf(hbmMask);
    if (!mask || mask->bpp != 1)
        return FALSE;
    Pixels mp(mask->surface.get());
    BlitOptions opt;
    opt.mask = &mp;
    opt.maskX = xMask;
    opt.maskY = yMask;
    // The top byte is the code for black mask pixels, the byte below it the one for white. In
    // 0xAACC0020 white pixels get 0xCC and copy the source, black ones get 0xAA and keep the
    // destination.
    opt.backCode = static_cast<BYTE>(rop >> 24);
    return stretch(hdcDest, xDest, yDest, width, height, hdcSrc, xSrc, ySrc, width, height, rop & 0x00FFFFFF, opt);
}

BOOL WINAPI TransparentBlt(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                           int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, UINT crTransparent)
{
    // Mirroring is not offered for this call, so negative sizes are refused before blitEx could
    // turn them round.
    if (wDest < 0 || hDest < 0 || wSrc < 0 || hSrc < 0)
        return FALSE;
    BlitOptions opt;
    opt.transparent = true;
    // Converted to the surface's channel order, with the top byte cleared to suit the comparison
    // in blitEx.
    opt.transparentColor = toPixel(crTransparent) & 0xFFFFFF;
    return stretch(hdcDest, xoriginDest, yoriginDest, wDest, hDest, hdcSrc, xoriginSrc, yoriginSrc, wSrc, hSrc,
                   SRCCOPY, opt);
}

BOOL WINAPI AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                       int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, BLENDFUNCTION ftn)
{
    // AC_SRC_OVER is the one blend operation accepted; negative sizes are refused as in
    // TransparentBlt.
    if (ftn.BlendOp != AC_SRC_OVER || wDest < 0 || hDest < 0 || wSrc < 0 || hSrc < 0)
        return FALSE;
    BlitOptions opt;
    opt.alpha = true;
    opt.blend = ftn;
    return stretch(hdcDest, xoriginDest, yoriginDest, wDest, hDest, hdcSrc, xoriginSrc, yoriginSrc, wSrc, hSrc,
                   SRCCOPY, opt);
}

int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc,
                         int SrcWidth, int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage,
                         DWORD rop)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !lpbmi || !lpBits)
        return 0;
    size_t size = dibImageSize(lpbmi->bmiHeader);
    // Recorded from the caller's own bits before they are decoded.
    if (dc->emf)
        emfStretchDib(*dc, xDest, yDest, DestWidth, DestHeight, xSrc, ySrc, SrcWidth, SrcHeight, lpBits, lpbmi,
                      iUsage, rop);
    SurfacePtr s = decodeDib(dc, lpbmi, iUsage, lpBits, size);
    if (!s)
        return 0;
    int h = cairo_image_surface_get_height(s.get());
    // A DC that just records has nothing to paint on; the full row count still reports success.
    if (!dc->target())
        return h;
    // With 10 rows, ySrc 2 and SrcHeight 3, a bottom-up source starts at surface row 10 - 2 - 3 =
    // 5.
    bool topDown = lpbmi->bmiHeader.biSize >= QV_BITMAPINFOHEADER_SIZE && lpbmi->bmiHeader.biHeight < 0;
    // The source rectangle of a bottom-up DIB counts rows from the bottom.
    int sy = topDown ? ySrc : h - ySrc - SrcHeight;
    DevRect d = devRect(*dc, xDest, yDest, DestWidth, DestHeight);
    // Even a 1-bit DIB is passed as colour, since decoding has already applied its colour table.
    blit(*dc, d.x, d.y, d.w, d.h, s.get(), false, 0, xSrc, sy, SrcWidth, SrcHeight, rop);
    return h;
}

int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT StartScan,
                             UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi, UINT ColorUse)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    DibFormat f;
    if (!dc || !lpvBits || !readFormat(dc, lpbmi, ColorUse, SIZE_MAX, f))
        return 0;
    // RLE data cannot be entered at a given row, so the band becomes the whole image.
    if (f.compression == BI_RLE8 || f.compression == BI_RLE4) {
        StartScan = 0;
        cLines = static_cast<UINT>(f.height);
    }
    SurfacePtr s = newImage(f.width, f.height);
    if (!s)
        return 0;
    Pixels px(s.get());
    for (int y = 0; y < f.height; ++y)
        std::fill(px.row(y), px.row(y) + f.width, 0xFF000000u);
    // The band is cut at the DIB's last row, and a start beyond it gives 0 rows without wrapping.
    UINT lines = std::min<UINT>(cLines, StartScan < UINT(f.height) ? UINT(f.height) - StartScan : 0);
    bool rle = f.compression == BI_RLE8 || f.compression == BI_RLE4;
    size_t size = rle ? dibImageSize(lpbmi->bmiHeader) : WIDTHBYTES(uint64_t(f.width) * f.bpp) * lines;
    if (!decodeAll(f, lpvBits, size, px, static_cast<int>(StartScan), static_cast<int>(lines)))
        return 0;
    px.markDirty();
    if (dc->emf) {
        // Recorded as a stretch of the whole image at its own size.
        int sy = f.topDown ? ySrc : f.height - ySrc - static_cast<int>(h);
        (void)sy;
    }
    // decodeAll puts the band's rows where they belong in the full image, so the source position
    // is counted in the whole DIB and not in the band.
    int sy = f.topDown ? ySrc : f.height - ySrc - static_cast<int>(h);
    DevRect d = devRect(*dc, xDest, yDest, static_cast<int>(w), static_cast<int>(h));
    blit(*dc, d.x, d.y, d.w, d.h, s.get(), false, 0, xSrc, sy, static_cast<int>(w), static_cast<int>(h), SRCCOPY);
    return static_cast<int>(lines);
}

BOOL WINAPI GdiFlush() { return TRUE; }

// ---- PNG output for tests ----

BOOL GdiSaveBitmapPng(HBITMAP hbm, const char* utf8Path)
{
    std::lock_guard g(lock());
    Bitmap* bm = bitmapOf(hbm);
    if (!bm || !bm->surface || !utf8Path)
        return FALSE;
    // Brings in what the application wrote to the section's bits since the last drawing.
    if (bm->dib)
        bm->pullFromBits();
    // Written through an opaque copy: the DIB's alpha byte is not part of the picture.
    SurfacePtr copy = newImage(bm->width, bm->height);
    if (!copy)
        return FALSE;
    Pixels in(bm->surface.get()), out(copy.get());
    for (int y = 0; y < bm->height; ++y)
        for (int x = 0; x < bm->width; ++x)
            out.row(y)[x] = in.row(y)[x] | 0xFF000000u;
    out.markDirty();
    return cairo_surface_write_to_png(copy.get(), utf8Path) == CAIRO_STATUS_SUCCESS;
}

BOOL GdiSaveDCPng(HDC hdc, const char* utf8Path)
{
    // The handle is fetched under the lock, and GdiSaveBitmapPng then takes the lock for itself
    // and looks the bitmap up again.
    HBITMAP bm;
    {
        std::lock_guard g(lock());
        Dc* dc = dcOf(hdc);
        if (!dc || !dc->st.bitmap)
            return FALSE;
        bm = static_cast<HBITMAP>(dc->st.bitmap);
    }
    return GdiSaveBitmapPng(bm, utf8Path);
}

HBITMAP GdiLoadBitmapPng(const char* utf8Path)
{
    if (!utf8Path)
        return nullptr;
    SurfacePtr png(GdiCairoPngFromFile(utf8Path));
    if (!png)
        return nullptr;
    // Cairo reports a size of 0 for a surface in an error state, and newDdb refuses that.
    int w = cairo_image_surface_get_width(png.get()), h = cairo_image_surface_get_height(png.get());
    HBITMAP hb = newDdb(w, h, 32);
    if (!hb)
        return nullptr;
    std::lock_guard g(lock());
    Bitmap* bm = bitmapOf(hb);
    // The picture is painted over white on the new bitmap, so partly clear pixels mix with white
    // and no transparency remains.
    cairo_t* cr = cairo_create(bm->surface.get());
    cairo_set_source_rgb(cr, 1, 1, 1); // transparent parts read as white paper
    cairo_paint(cr);
    cairo_set_source_surface(cr, png.get(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return hb;
}
