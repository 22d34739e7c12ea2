#include "libs/image/formats/BMPImage.h"

#include "libs/image/ByteReader.h"
#include "libs/image/Decoders.h"
#include "libs/image/FileIo.h"

#include <algorithm>
#include <fstream>
#include <istream>
#include <sstream>
#include <vector>

using namespace image_detail;

namespace {

enum : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

struct Mask {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
};

Mask MakeMask(uint32_t m)
{
    Mask r;
    r.mask = m;
    if (!m)
        return r;
    while (!((m >> r.shift) & 1))
        ++r.shift;
    while (r.shift + r.bits < 32 && ((m >> (r.shift + r.bits)) & 1))
        ++r.bits;
    return r;
}

uint8_t Channel(uint32_t pixel, const Mask& m)
{
    if (!m.mask)
        return 0;
    uint32_t v = (pixel & m.mask) >> m.shift;
    if (m.bits >= 8)
        return static_cast<uint8_t>(v >> (m.bits - 8));
    // Widen by repeating the top bits, so full scale stays full scale.
    uint32_t out = 0;
    for (int have = 0; have < 8; have += m.bits)
        out = (out << m.bits) | v;
    int total = ((8 + m.bits - 1) / m.bits) * m.bits;
    return static_cast<uint8_t>(out >> (total - 8));
}

// Run-length rows (4 or 8 bits) into a bottom-up picture of stride bytes per row. Escapes:
// end of line, end of picture, move, literal run. Writes stay inside the picture.
void DecodeRle(ByteReader& r, uint8_t* pixels, uint64_t stride, uint32_t width, uint32_t height, bool four)
{
    uint32_t x = 0, y = 0;
    auto put = [&](uint8_t value) {
        if (x < width && y < height) {
            uint8_t* row = pixels + stride * y;
            if (four) {
                if (x & 1)
                    row[x / 2] = static_cast<uint8_t>((row[x / 2] & 0xF0) | (value & 0x0F));
                else
                    row[x / 2] = static_cast<uint8_t>((row[x / 2] & 0x0F) | (value << 4));
            } else {
                row[x] = value;
            }
        }
        ++x;
    };
    while (!r.failed() && y < height) {
        uint8_t count = r.u8();
        uint8_t value = r.u8();
        if (r.failed())
            break;
        if (count > 0) {
            for (uint32_t i = 0; i < count; ++i)
                put(four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            x += r.u8();
            y += r.u8();
        } else {
            uint32_t n = value;
            uint32_t bytes = four ? (n + 1) / 2 : n;
            auto lit = r.bytes(bytes + (bytes & 1));
            if (lit.empty())
                break;
            for (uint32_t i = 0; i < n; ++i)
                put(four ? ((i & 1) ? lit[i / 2] & 0x0F : lit[i / 2] >> 4) : lit[i]);
        }
    }
}

} // namespace

namespace image_detail {

DibPtr DecodeBMP(std::span<const uint8_t> file)
{
    ByteReader r(file);
    if (r.u16() != 0x4D42)
        return nullptr;
    r.u32();
    r.u32();
    uint32_t offBits = r.u32();
    uint32_t headerSize = r.u32();
    if (r.failed())
        return nullptr;
    int64_t width = 0, height = 0;
    uint32_t planes = 1, bits = 0, compression = kRgb, clrUsed = 0;
    int32_t xRes = 0, yRes = 0;
    uint32_t masks[4] = {};
    bool core = headerSize == 12;
    size_t headerStart = 14;
    if (core) {
        width = r.u16();
        height = static_cast<int16_t>(r.u16());
        planes = r.u16();
        bits = r.u16();
    } else {
        if (headerSize < 40 || headerSize > file.size())
            return nullptr;
        width = static_cast<int32_t>(r.u32());
        height = static_cast<int32_t>(r.u32());
        planes = r.u16();
        bits = r.u16();
        compression = r.u32();
        r.u32();
        xRes = static_cast<int32_t>(r.u32());
        yRes = static_cast<int32_t>(r.u32());
        clrUsed = r.u32();
        r.u32();
        if (headerSize >= 52) {
            for (int i = 0; i < (headerSize >= 56 ? 4 : 3); ++i)
                masks[i] = r.u32();
        }
    }
    if (r.failed() || !r.seek(headerStart + headerSize))
        return nullptr;
    if (headerSize == 40 && (compression == kBitFields || compression == kAlphaBitFields)) {
        for (int i = 0; i < (compression == kAlphaBitFields ? 4 : 3); ++i)
            masks[i] = r.u32();
    }
    if (r.failed() || planes != 1 || width <= 0 || height == 0 || height < -0x7FFFFFFFll)
        return nullptr;
    bool topDown = height < 0;
    if (topDown)
        height = -height;
    switch (compression) {
    case kRgb:
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return nullptr;
        break;
    case kRle8:
        if (bits != 8 || topDown)
            return nullptr;
        break;
    case kRle4:
        if (bits != 4 || topDown)
            return nullptr;
        break;
    case kBitFields:
    case kAlphaBitFields:
        if (bits != 16 && bits != 32)
            return nullptr;
        break;
    default:
        return nullptr;
    }

    // Colour table: as many entries as the header says (or the bit count allows), no more than
    // lie between the header and the pixels.
    uint32_t entrySize = core ? 3 : 4;
    uint32_t colors = 0;
    size_t tableStart = r.pos();
    if (bits <= 8) {
        uint32_t maxColors = 1u << bits;
        colors = clrUsed ? std::min(clrUsed, maxColors) : maxColors;
        if (offBits > tableStart && offBits <= file.size())
            colors = std::min<uint64_t>(colors, (offBits - tableStart) / entrySize);
        colors = std::min<uint64_t>(colors, r.remaining() / entrySize);
        if (colors == 0)
            return nullptr;
    }
    uint64_t pixelStart = offBits;
    if (pixelStart < tableStart + uint64_t{colors} * entrySize || pixelStart >= file.size())
        pixelStart = tableStart + uint64_t{colors} * entrySize;

    // Normalised form: uncompressed, bottom-up, 16-bit only as 5-5-5, bit fields made plain.
    Mask mr, mg, mb;
    uint32_t outBits = bits;
    bool convert = false;
    if (compression == kBitFields || compression == kAlphaBitFields) {
        mr = MakeMask(masks[0]);
        mg = MakeMask(masks[1]);
        mb = MakeMask(masks[2]);
        bool plain555 = bits == 16 && masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F;
        bool plain32 = bits == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
        if (!plain555 && !plain32) {
            convert = true;
            outBits = bits == 16 ? 24 : 32;
        }
    }
    uint64_t w = static_cast<uint64_t>(width), h = static_cast<uint64_t>(height);
    uint64_t inStride = DibStride(bits, w);
    bool rle = compression == kRle8 || compression == kRle4;
    std::span<const uint8_t> pixels = file.subspan(static_cast<size_t>(pixelStart));
    if (rle ? !DataCanFill(DibStride(outBits, w) * h, pixels.size(), 256) : inStride * h > pixels.size())
        return nullptr;
    if (w > 0x7FFFFFFF)
        return nullptr;

    DibPtr dib = NewDib(static_cast<int32_t>(w), static_cast<int32_t>(h), static_cast<uint16_t>(outBits),
                        bits <= 8 ? colors : 0);
    if (!dib)
        return nullptr;
    DibHeader out = ReadDibHeader(dib.get());
    out.xPelsPerMeter = xRes;
    out.yPelsPerMeter = yRes;
    WriteDibHeader(dib.get(), out);
    ByteReader table(file.subspan(tableStart));
    for (uint32_t i = 0; i < colors; ++i) {
        uint8_t b = table.u8(), g = table.u8(), red = table.u8();
        if (!core)
            table.u8();
        SetDibColor(dib.get(), i, red, g, b);
    }
    uint8_t* base = DibRow(dib.get(), 0);
    uint64_t outStride = DibStride(outBits, w);
    if (rle) {
        ByteReader pr(pixels);
        DecodeRle(pr, base, outStride, static_cast<uint32_t>(w), static_cast<uint32_t>(h), compression == kRle4);
        return dib;
    }
    for (uint64_t y = 0; y < h; ++y) {
        const uint8_t* src = pixels.data() + inStride * (topDown ? h - 1 - y : y);
        uint8_t* dst = base + outStride * y;
        if (!convert) {
            std::copy_n(src, std::min(inStride, outStride), dst);
            continue;
        }
        for (uint64_t x = 0; x < w; ++x) {
            uint32_t p = bits == 16 ? Get16(src + 2 * x) : Get32(src + 4 * x);
            uint8_t* d = dst + x * (outBits / 8);
            d[0] = Channel(p, mb);
            d[1] = Channel(p, mg);
            d[2] = Channel(p, mr);
            if (outBits == 32)
                d[3] = masks[3] ? Channel(p, MakeMask(masks[3])) : 0;
        }
    }
    return dib;
}

} // namespace image_detail

BMPImage::BMPImage() = default;
BMPImage::BMPImage(const BMPImage& source) = default;
BMPImage::BMPImage(const Image& source) : Image(source) {}
BMPImage::~BMPImage() = default;
BMPImage& BMPImage::operator=(const BMPImage& source) = default;

int BMPImage::read(std::istream& in)
{
    if (!in)
        return 0;
    std::vector<uint8_t> bytes(14);
    in.read(reinterpret_cast<char*>(bytes.data()), 14);
    if (in.gcount() != 14 || Get16(bytes.data()) != 0x4D42)
        return 0;
    file_type = Get16(bytes.data());
    file_size = Get32(bytes.data() + 2);
    file_reserved1 = Get16(bytes.data() + 6);
    file_reserved2 = Get16(bytes.data() + 8);
    file_offset = Get32(bytes.data() + 10);
    // The file size field is not trusted (writers get it wrong): the block is sized by what the
    // stream holds.
    char buf[30720];
    while (in) {
        in.read(buf, sizeof buf);
        bytes.insert(bytes.end(), buf, buf + in.gcount());
    }
    DibPtr dib = DecodeBMP(bytes);
    if (!dib)
        return 0;
    attach(dib.release());
    return 1;
}

int BMPImage::read(LPCWSTR path)
{
    if (image_loaded())
        detach();
    const std::string name = LinuxPath(path);
    if (name.empty())
        return 0;
    std::ifstream in(name, std::ios::binary);
    return read(static_cast<std::istream&>(in));
}

int BMPImage::write(LPCWSTR path)
{
    if (!image_loaded())
        return 0;
    return write_dib(path);
}
