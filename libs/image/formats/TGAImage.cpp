#include "libs/image/formats/TGAImage.h"

#include "libs/image/ByteReader.h"
#include "libs/image/Decoders.h"
#include "libs/image/FileIo.h"

#include <algorithm>
#include <vector>

using namespace image_detail;

namespace {

uint8_t Widen5(uint32_t v)
{
    return static_cast<uint8_t>((v << 3) | (v >> 2));
}

} // namespace

namespace image_detail {

DibPtr DecodeTGA(std::span<const uint8_t> file)
{
    ByteReader r(file);
    uint32_t idLength = r.u8(), mapType = r.u8(), type = r.u8();
    r.u16();
    uint32_t mapLength = r.u16(), mapEntryBits = r.u8();
    r.u16();
    r.u16();
    uint32_t width = r.u16(), height = r.u16(), depth = r.u8(), descriptor = r.u8();
    if (r.failed() || width == 0 || height == 0)
        return nullptr;
    bool rle = (type & 8) != 0;
    uint32_t kind = type & 7;
    if (kind != 1 && kind != 2 && kind != 3)
        return nullptr;
    if ((kind == 1 || kind == 3) && depth != 8)
        return nullptr;
    if (kind == 2 && depth != 15 && depth != 16 && depth != 24 && depth != 32)
        return nullptr;
    r.skip(idLength);

    // Colour map, widened to the DIB's blue-green-red entries; at most 256 are kept.
    std::vector<uint8_t> map;
    if (mapType != 0 && mapLength != 0) {
        uint32_t entryBytes = (mapEntryBits + 1) / 8;
        if (entryBytes < 2 || entryBytes > 4)
            return nullptr;
        auto raw = r.bytes(uint64_t{mapLength} * entryBytes);
        if (raw.empty())
            return nullptr;
        for (uint32_t i = 0; i < std::min(mapLength, 256u); ++i) {
            const uint8_t* e = raw.data() + i * entryBytes;
            if (entryBytes == 2) {
                uint32_t v = Get16(e);
                map.insert(map.end(), {Widen5(v & 31), Widen5((v >> 5) & 31), Widen5((v >> 10) & 31)});
            } else {
                map.insert(map.end(), {e[0], e[1], e[2]});
            }
        }
    }
    if (r.failed() || (kind == 1 && map.empty()))
        return nullptr;

    uint32_t pixelBytes = (depth + 7) / 8;
    uint32_t attrBits = descriptor & 15;
    uint32_t outBits = depth == 15 ? 16 : (depth == 32 && attrBits ? 24 : depth);
    uint32_t colors = depth == 8 ? (kind == 1 ? static_cast<uint32_t>(map.size() / 3) : 256) : 0;
    uint64_t fileRowBytes = uint64_t{pixelBytes} * width;
    uint64_t pixelsSize = fileRowBytes * height;

    std::span<const uint8_t> data = r.data().subspan(r.pos());
    std::vector<uint8_t> rleOut;
    if (rle) {
        // A packet of one byte and one pixel gives at most 128 pixels.
        if (!DataCanFill(pixelsSize, data.size(), 128))
            return nullptr;
        rleOut.assign(static_cast<size_t>(pixelsSize), 0);
        size_t at = 0, i = 0;
        while (at < rleOut.size() && i < data.size()) {
            uint8_t packet = data[i++];
            size_t n = (packet & 0x7F) + 1u;
            if (packet & 0x80) {
                if (data.size() - i < pixelBytes)
                    break;
                for (size_t k = 0; k < n && at < rleOut.size(); ++k, at += pixelBytes)
                    std::copy_n(data.data() + i, pixelBytes, rleOut.data() + at);
                i += pixelBytes;
            } else {
                size_t bytes = std::min(n * pixelBytes, data.size() - i);
                bytes = std::min(bytes, rleOut.size() - at);
                std::copy_n(data.data() + i, bytes, rleOut.data() + at);
                i += bytes;
                at += bytes;
            }
        }
        data = rleOut;
    } else if (data.size() < pixelsSize) {
        return nullptr;
    }

    DibPtr dib = NewDib(static_cast<int32_t>(width), static_cast<int32_t>(height), static_cast<uint16_t>(outBits),
                        colors);
    if (!dib)
        return nullptr;
    for (uint32_t i = 0; i < colors; ++i) {
        if (kind == 1)
            SetDibColor(dib.get(), i, map[3 * i + 2], map[3 * i + 1], map[3 * i]);
        else
            SetDibColor(dib.get(), i, static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i));
    }
    bool rightToLeft = (descriptor & 0x10) != 0, topToBottom = (descriptor & 0x20) != 0;
    uint32_t outPixelBytes = outBits / 8;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* src = data.data() + fileRowBytes * y;
        uint8_t* dst = topToBottom ? DibRowFromTop(dib.get(), y) : DibRow(dib.get(), y);
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* s = src + uint64_t{pixelBytes} * (rightToLeft ? width - 1 - x : x);
            std::copy_n(s, outPixelBytes, dst + uint64_t{outPixelBytes} * x);
        }
    }
    return dib;
}

} // namespace image_detail

TGAImage::TGAImage() = default;
TGAImage::TGAImage(const TGAImage& source) = default;
TGAImage::TGAImage(const Image& source) : Image(source) {}
TGAImage::~TGAImage() = default;
TGAImage& TGAImage::operator=(const TGAImage& source) = default;

int TGAImage::read(LPCWSTR path)
{
    if (image_loaded())
        detach();
    std::vector<uint8_t> file;
    if (!ReadWholeFile(path, file) || file.size() < 18)
        return 0;
    const uint8_t* hd = file.data();
    id_length = hd[0];
    colormap_type = hd[1];
    image_type = hd[2];
    colormap_first = Get16(hd + 3);
    colormap_length = Get16(hd + 5);
    colormap_entry_size = hd[7];
    x_origin = Get16(hd + 8);
    y_origin = Get16(hd + 10);
    image_width = Get16(hd + 12);
    image_height = Get16(hd + 14);
    pixel_depth = hd[16];
    descriptor = hd[17];
    DibPtr dib = DecodeTGA(file);
    if (!dib)
        return 0;
    attach(dib.release());
    return 1;
}

int TGAImage::write(LPCWSTR)
{
    return 0;
}
