#include "libs/image/formats/PCXImage.h"

#include "libs/image/ByteReader.h"
#include "libs/image/Decoders.h"
#include "libs/image/FileIo.h"

#include <algorithm>
#include <vector>

using namespace image_detail;

namespace image_detail {

DibPtr DecodePCX(std::span<const uint8_t> file)
{
    if (file.size() < 128 || file[0] != 10)
        return nullptr;
    const uint8_t* hd = file.data();
    uint32_t version = hd[1], bpp = hd[3], planes = hd[65];
    uint32_t xMin = Get16(hd + 4), yMin = Get16(hd + 6), xMax = Get16(hd + 8), yMax = Get16(hd + 10);
    uint32_t bytesPerLine = Get16(hd + 66);
    uint32_t total = bpp * planes;
    if (total != 1 && total != 4 && total != 8 && total != 24)
        return nullptr;
    // One plane of 24 bits, or 24 bits other than three 8-bit planes, are not PCX forms we read.
    if ((bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8) || (total == 24 && bpp != 8))
        return nullptr;
    if (xMax < xMin || yMax < yMin)
        return nullptr;
    uint32_t width = xMax - xMin + 1, height = yMax - yMin + 1;
    uint32_t lineBytes = (width * bpp + 7) / 8;
    if (bytesPerLine < lineBytes)
        return nullptr;
    uint64_t rowBytes = uint64_t{bytesPerLine} * planes;
    uint64_t decodedSize = rowBytes * height;
    std::span<const uint8_t> data = file.subspan(128);
    // A run pair of two bytes gives at most 63 bytes.
    if (!DataCanFill(decodedSize, data.size(), 32))
        return nullptr;

    uint32_t colors = total == 1 ? 2 : 16;
    const uint8_t* trailer = nullptr;
    if (version > 4 && total > 4 && file.size() >= 128 + 769 && file[file.size() - 769] == 12) {
        colors = 256;
        trailer = file.data() + file.size() - 768;
        data = data.first(data.size() - 769);
    }
    bool greyRamp = false;
    if (total == 8 && !trailer) {
        // An 8-bit picture without its palette: a grey ramp keeps the table whole.
        colors = 256;
        greyRamp = true;
    }
    if (total > 8)
        colors = 0;

    std::vector<uint8_t> decoded(static_cast<size_t>(decodedSize));
    size_t at = 0;
    for (size_t i = 0; i < data.size() && at < decoded.size();) {
        uint8_t b = data[i++];
        if (b >= 0xC0) {
            if (i >= data.size())
                break;
            uint8_t v = data[i++];
            size_t n = std::min<size_t>(b & 0x3F, decoded.size() - at);
            std::fill_n(decoded.begin() + static_cast<ptrdiff_t>(at), n, v);
            at += n;
        } else {
            decoded[at++] = b;
        }
    }

    DibPtr dib = NewDib(static_cast<int32_t>(width), static_cast<int32_t>(height), static_cast<uint16_t>(total),
                        colors);
    if (!dib)
        return nullptr;
    if (colors) {
        // The table is the full 2^bits entries, so the colours-used field can stay 0.
        DibHeader h = ReadDibHeader(dib.get());
        h.clrUsed = 0;
        WriteDibHeader(dib.get(), h);
    }
    for (uint32_t i = 0; i < colors; ++i) {
        if (trailer)
            SetDibColor(dib.get(), i, trailer[3 * i], trailer[3 * i + 1], trailer[3 * i + 2]);
        else if (greyRamp)
            SetDibColor(dib.get(), i, static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i));
        else if (colors == 2)
            SetDibColor(dib.get(), i, i ? 255 : 0, i ? 255 : 0, i ? 255 : 0);
        else
            SetDibColor(dib.get(), i, hd[16 + 3 * i], hd[17 + 3 * i], hd[18 + 3 * i]);
    }

    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* src = decoded.data() + rowBytes * y;
        uint8_t* dst = DibRowFromTop(dib.get(), y);
        if (planes == 1) {
            std::copy_n(src, lineBytes, dst);
        } else if (total == 24) {
            for (uint32_t x = 0; x < width; ++x) {
                dst[3 * x] = src[2 * bytesPerLine + x];
                dst[3 * x + 1] = src[bytesPerLine + x];
                dst[3 * x + 2] = src[x];
            }
        } else {
            // Plane p holds bits p × bpp and up of each colour index.
            uint32_t mask = (1u << bpp) - 1;
            for (uint32_t x = 0; x < width; ++x) {
                uint32_t index = 0;
                for (uint32_t p = 0; p < planes; ++p) {
                    uint32_t bit = x * bpp;
                    uint32_t v = (src[p * bytesPerLine + bit / 8] >> (8 - bpp - bit % 8)) & mask;
                    index |= v << (p * bpp);
                }
                uint32_t outBit = x * total;
                dst[outBit / 8] = static_cast<uint8_t>(dst[outBit / 8] | (index << (8 - total - outBit % 8)));
            }
        }
    }
    return dib;
}

} // namespace image_detail

PCXImage::PCXImage() = default;
PCXImage::PCXImage(const PCXImage& source) = default;
PCXImage::PCXImage(const Image& source) : Image(source) {}
PCXImage::~PCXImage() = default;
PCXImage& PCXImage::operator=(const PCXImage& source) = default;

int PCXImage::read(LPCWSTR path)
{
    if (image_loaded())
        detach();
    std::vector<uint8_t> file;
    if (!ReadWholeFile(path, file) || file.size() < 128)
        return 0;
    const uint8_t* hd = file.data();
    manufacturer = hd[0];
    version = hd[1];
    encoding = hd[2];
    bits_per_pixel = hd[3];
    x_min = Get16(hd + 4);
    y_min = Get16(hd + 6);
    x_max = Get16(hd + 8);
    y_max = Get16(hd + 10);
    h_res = Get16(hd + 12);
    v_res = Get16(hd + 14);
    std::copy_n(hd + 16, 48, colormap);
    reserved = hd[64];
    planes = hd[65];
    bytes_per_line = Get16(hd + 66);
    DibPtr dib = DecodePCX(file);
    if (!dib)
        return 0;
    attach(dib.release());
    return 1;
}

int PCXImage::write(LPCWSTR)
{
    return 0;
}
