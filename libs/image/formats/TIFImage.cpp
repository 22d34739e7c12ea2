/*
 * Decodes the first picture of a TIFF file into a bitmap block that the image object then owns.
 * DecodeTIF reads the directory into a table indexed by tag number, checks that the form is one it
 * handles, unpacks the strips into one buffer and only then makes the bitmap and fills its palette
 * and rows. Values are fetched through TiffContext, whose one reader must have its byte order set
 * before the first multi-byte number is read. A null result from DecodeTIF becomes 0 in
 * TIFImage::read.
 */
#include "libs/image/formats/TIFImage.h"

#include "libs/image/ByteReader.h"
#include "libs/image/Decoders.h"
#include "libs/image/FileIo.h"

#include <algorithm>
#include <vector>

using namespace image_detail;

namespace {

// kColorMap is the highest tag here and sizes the table in DecodeTIF, so a higher tag needs a
// larger table.
enum : uint16_t {
    kImageWidth = 256,
    kImageLength = 257,
    kBitsPerSample = 258,
    kCompression = 259,
    kPhotometric = 262,
    kStripOffsets = 273,
    kSamplesPerPixel = 277,
    kRowsPerStrip = 278,
    kStripByteCounts = 279,
    kPlanarConfiguration = 284,
    kColorMap = 320,
};

// One directory entry. valuePos is the file position of its four-byte value field, which holds
// either the values themselves or the offset where they lie.
struct Entry {
    uint16_t type = 0;
    uint32_t count = 0;
    size_t valuePos = 0;
    bool present = false;
};

struct TiffContext {
    explicit TiffContext(std::span<const uint8_t> data) : r(data) {}

    // Element i of an entry of BYTE, SHORT or LONG values, inline or at the offset.
    bool value(const Entry& e, uint32_t i, uint32_t& out)
    {
        // Any other type gets size 0 and is refused. Three SHORT values take 6 bytes, so the field
        // holds an offset; two take 4 and lie in the field itself.
        uint32_t size = e.type == 1 ? 1 : e.type == 3 ? 2 : e.type == 4 ? 4 : 0;
        if (!e.present || size == 0 || i >= e.count)
            return false;
        uint64_t pos = e.valuePos;
        if (uint64_t{e.count} * size > 4) {
            r.seek(e.valuePos);
            pos = r.u32();
        }
        if (!r.seek(pos + uint64_t{i} * size))
            return false;
        out = size == 1 ? r.u8() : size == 2 ? r.u16() : r.u32();
        return !r.failed();
    }
    // An entry that is absent, empty or of another type gives the fallback, which is how DecodeTIF
    // applies its defaults.
    uint32_t first(const Entry& e, uint32_t fallback)
    {
        uint32_t v = fallback;
        return value(e, 0, v) ? v : fallback;
    }

    ByteReader r;
};

// PackBits into out; the number of bytes produced (short when the data ends early).
size_t UnpackBits(std::span<const uint8_t> in, uint8_t* out, size_t want)
{
    size_t at = 0, i = 0;
    while (at < want && i < in.size()) {
        uint8_t n = in[i++];
        // A control byte below 128 is followed by n + 1 literal bytes, one above 128 by a byte to
        // repeat 257 - n times, and 128 does nothing. So 2 copies three bytes, and 254 repeats one
        // byte three times.
        if (n < 128) {
            size_t len = std::min<size_t>({n + 1u, in.size() - i, want - at});
            std::copy_n(in.data() + i, len, out + at);
            i += n + 1u;
            at += len;
        } else if (n > 128) {
            if (i >= in.size())
                break;
            size_t len = std::min<size_t>(257u - n, want - at);
            std::fill_n(out + at, len, in[i++]);
            at += len;
        }
    }
    return at;
}

} // namespace

namespace image_detail {

DibPtr DecodeTIF(std::span<const uint8_t> file)
{
    TiffContext c(file);
    ByteReader& r = c.r;
    uint8_t order = r.u8();
    uint8_t order2 = r.u8();
    if ((order != 'I' && order != 'M') || order2 != order)
        return nullptr;
    r.setBigEndian(order == 'M');
    if (r.u16() != 42)
        return nullptr;
    uint32_t ifd = r.u32();
    if (r.failed() || !r.seek(ifd))
        return nullptr;
    uint32_t entries = r.u16();
    if (r.failed() || uint64_t{entries} * 12 > r.remaining())
        return nullptr;
    Entry tags[kColorMap + 1];
    for (uint32_t i = 0; i < entries; ++i) {
        size_t at = ifd + 2 + 12ull * i;
        r.seek(at);
        uint16_t tag = r.u16();
        Entry e;
        e.type = r.u16();
        e.count = r.u32();
        e.valuePos = at + 8;
        e.present = true;
        // Higher tags are ignored; a tag that occurs twice keeps its last entry.
        if (tag <= kColorMap)
            tags[tag] = e;
    }
    uint32_t width = c.first(tags[kImageWidth], 0), height = c.first(tags[kImageLength], 0);
    uint32_t bps = c.first(tags[kBitsPerSample], 1), spp = c.first(tags[kSamplesPerPixel], 1);
    uint32_t compression = c.first(tags[kCompression], 1), photometric = c.first(tags[kPhotometric], 1);
    uint32_t planar = c.first(tags[kPlanarConfiguration], 1), rps = c.first(tags[kRowsPerStrip], height);
    if (width == 0 || height == 0 || width > 0x7FFFFFF || height > 0x7FFFFFF)
        return nullptr;
    if (compression != 1 && compression != 32773)
        return nullptr;
    // RGB may carry extra samples (alpha and others) after its three, which are skipped.
    bool rgb = spp >= 3 && spp <= 8 && bps == 8 && photometric == 2;
    bool single = spp == 1 && (bps == 1 || bps == 4 || bps == 8) && photometric <= 3 && photometric != 2;
    if (!rgb && !single)
        return nullptr;
    // A later sample without a stored depth is accepted; one that has a depth must also say 8
    // bits.
    for (uint32_t s = 1; rgb && s < spp; ++s) {
        uint32_t v = 0;
        if (c.value(tags[kBitsPerSample], s, v) && v != 8)
            return nullptr;
    }
    uint32_t bits = rgb ? 24 : bps;
    uint32_t planes = rgb && planar == 2 ? spp : 1;
    // With separate planes a row holds one sample per pixel, otherwise all of them. Packed rows
    // round up to whole bytes: 10 pixels of 1 bit take 2 bytes.
    uint64_t sampleRowBytes = planes > 1 ? (uint64_t{bps} * width + 7) / 8
                              : rgb      ? uint64_t{spp} * width
                                         : (uint64_t{bits} * width + 7) / 8;

    const Entry& offsets = tags[kStripOffsets];
    const Entry& counts = tags[kStripByteCounts];
    if (!offsets.present)
        return nullptr;
    if (rps == 0 || rps > height)
        rps = height;
    // Rounds up for a short last strip: 10 rows at 4 per strip make 3 strips.
    uint64_t stripsPerPlane = (uint64_t{height} + rps - 1) / rps;
    // With too few offsets the file is still read if there is exactly one per plane; each strip
    // then covers the full height.
    if (offsets.count < stripsPerPlane * planes) {
        if (offsets.count != planes)
            return nullptr;
        rps = height;
        stripsPerPlane = 1;
    }
    // Checked before the buffer is allocated, as the size comes from the header. PackBits grows
    // data at most 64 times: two bytes yield up to 128.
    uint64_t decodedSize = sampleRowBytes * height * planes;
    if (!DataCanFill(decodedSize, file.size(), compression == 1 ? 1 : 64))
        return nullptr;
    std::vector<uint8_t> decoded(static_cast<size_t>(decodedSize));
    for (uint64_t s = 0; s < stripsPerPlane * planes; ++s) {
        // Strips are numbered plane by plane: with 3 per plane, strip 4 is the second strip of
        // plane 1.
        uint64_t plane = s / stripsPerPlane, firstRow = (s % stripsPerPlane) * rps;
        uint64_t rows = std::min<uint64_t>(rps, height - firstRow);
        uint64_t want = rows * sampleRowBytes;
        uint8_t* dst = decoded.data() + (plane * height + firstRow) * sampleRowBytes;
        uint32_t offset = 0, byteCount = 0;
        if (!c.value(offsets, static_cast<uint32_t>(s), offset) || offset >= file.size())
            return nullptr;
        uint64_t available = file.size() - offset;
        // Without a usable byte count the strip may run to the end of the file.
        if (c.value(counts, static_cast<uint32_t>(s), byteCount) && byteCount > 0)
            available = std::min<uint64_t>(available, byteCount);
        auto strip = file.subspan(offset, static_cast<size_t>(available));
        if (compression == 1) {
            if (strip.size() < want)
                return nullptr;
            std::copy_n(strip.data(), want, dst);
        } else if (UnpackBits(strip, dst, static_cast<size_t>(want)) < want) {
            return nullptr;
        }
    }

    uint32_t colors = bits <= 8 ? 1u << bits : 0;
    DibPtr dib = NewDib(static_cast<int32_t>(width), static_cast<int32_t>(height), static_cast<uint16_t>(bits), 0);
    if (!dib)
        return nullptr;
    const Entry& map = tags[kColorMap];
    if (photometric == 3) {
        if (!map.present || map.type != 3 || map.count < 3)
            return nullptr;
        // The map lists all reds, then all greens, then all blues as 16-bit values, of which the
        // high byte is kept. A count of 768 gives 256 entries.
        uint32_t mapEntries = map.count / 3;
        for (uint32_t i = 0; i < std::min(mapEntries, colors); ++i) {
            uint32_t red = 0, green = 0, blue = 0;
            c.value(map, i, red);
            c.value(map, mapEntries + i, green);
            c.value(map, 2 * mapEntries + i, blue);
            SetDibColor(dib.get(), i, static_cast<uint8_t>(red >> 8), static_cast<uint8_t>(green >> 8),
                        static_cast<uint8_t>(blue >> 8));
        }
    } else {
        for (uint32_t i = 0; i < colors; ++i) {
            // Spreads the levels over 0 to 255: index 5 of 16 becomes 85. Photometric 0 means that
            // zero is white, so the ramp is turned round.
            auto level = static_cast<uint8_t>(i * 255 / (colors - 1));
            if (photometric == 0)
                level = static_cast<uint8_t>(255 - level);
            SetDibColor(dib.get(), i, level, level, level);
        }
    }

    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* dst = DibRowFromTop(dib.get(), y);
        const uint8_t* src = decoded.data() + y * sampleRowBytes;
        if (!rgb) {
            std::copy_n(src, sampleRowBytes, dst);
        } else if (planes == 1) {
            for (uint32_t x = 0; x < width; ++x) {
                // The file stores red first, the bitmap blue first; samples after the third are
                // passed over.
                dst[3 * x] = src[spp * x + 2];
                dst[3 * x + 1] = src[spp * x + 1];
                dst[3 * x + 2] = src[spp * x];
            }
        } else {
            uint64_t planeBytes = sampleRowBytes * height;
            for (uint32_t x = 0; x < width; ++x) {
                dst[3 * x] = src[2 * planeBytes + x];
                dst[3 * x + 1] = src[planeBytes + x];
                dst[3 * x + 2] = src[x];
            }
        }
    }
    return dib;
}

} // namespace image_detail

TIFImage::TIFImage() = default;
TIFImage::TIFImage(const TIFImage& source) = default;
TIFImage::TIFImage(const Image& source) : Image(source) {}
TIFImage::~TIFImage() = default;
TIFImage& TIFImage::operator=(const TIFImage& source) = default;

// The old picture goes before the file is opened, so after a failed read the object holds none.
int TIFImage::read(LPCWSTR path)
{
    if (image_loaded())
        detach();
    std::vector<uint8_t> file;
    if (!ReadWholeFile(path, file))
        return 0;
    DibPtr dib = DecodeTIF(file);
    if (!dib)
        return 0;
    attach(dib.release());
    return 1;
}

int TIFImage::write(LPCWSTR)
{
    return 0;
}
