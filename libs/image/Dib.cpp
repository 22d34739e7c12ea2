#include "libs/image/Dib.h"

namespace image_detail {

DibHeader ReadDibHeader(const void* dib)
{
    const auto* p = static_cast<const uint8_t*>(dib);
    DibHeader h;
    h.size = Get32(p);
    h.width = static_cast<int32_t>(Get32(p + 4));
    h.height = static_cast<int32_t>(Get32(p + 8));
    h.planes = Get16(p + 12);
    h.bitCount = Get16(p + 14);
    h.compression = Get32(p + 16);
    h.sizeImage = Get32(p + 20);
    h.xPelsPerMeter = static_cast<int32_t>(Get32(p + 24));
    h.yPelsPerMeter = static_cast<int32_t>(Get32(p + 28));
    h.clrUsed = Get32(p + 32);
    h.clrImportant = Get32(p + 36);
    return h;
}

void WriteDibHeader(void* dib, const DibHeader& h)
{
    auto* p = static_cast<uint8_t*>(dib);
    Put32(p, h.size);
    Put32(p + 4, static_cast<uint32_t>(h.width));
    Put32(p + 8, static_cast<uint32_t>(h.height));
    Put16(p + 12, h.planes);
    Put16(p + 14, h.bitCount);
    Put32(p + 16, h.compression);
    Put32(p + 20, h.sizeImage);
    Put32(p + 24, static_cast<uint32_t>(h.xPelsPerMeter));
    Put32(p + 28, static_cast<uint32_t>(h.yPelsPerMeter));
    Put32(p + 32, h.clrUsed);
    Put32(p + 36, h.clrImportant);
}

uint32_t DibColorCount(const DibHeader& h)
{
    if (h.clrUsed != 0)
        return h.clrUsed;
    switch (h.bitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

DibPtr NewDib(int32_t width, int32_t height, uint16_t bitCount, uint32_t colors)
{
    if (width <= 0 || height <= 0 || static_cast<uint32_t>(width) > kMaxDibSide ||
        static_cast<uint32_t>(height) > kMaxDibSide || colors > 256)
        return nullptr;
    uint64_t stride = DibStride(bitCount, static_cast<uint64_t>(width));
    uint64_t pixels = stride * static_cast<uint64_t>(height);
    uint64_t total = kDibHeaderSize + 4ull * (colors ? colors : DibColorCount(DibHeader{40, 0, 0, 1, bitCount}));
    total += pixels;
    if (pixels > kMaxDibBytes || total > kMaxDibBytes)
        return nullptr;
    DibPtr dib(DibAlloc(total));
    if (!dib)
        return nullptr;
    DibHeader h;
    h.width = width;
    h.height = height;
    h.bitCount = bitCount;
    h.sizeImage = static_cast<uint32_t>(pixels);
    h.clrUsed = colors;
    WriteDibHeader(dib.get(), h);
    return dib;
}

uint8_t* DibRow(void* dib, uint32_t y)
{
    DibHeader h = ReadDibHeader(dib);
    return static_cast<uint8_t*>(dib) + DibPixelOffset(h) + DibStride(h.bitCount, static_cast<uint32_t>(h.width)) * y;
}

uint8_t* DibRowFromTop(void* dib, uint32_t y)
{
    DibHeader h = ReadDibHeader(dib);
    return DibRow(dib, static_cast<uint32_t>(h.height) - 1 - y);
}

void SetDibColor(void* dib, uint32_t index, uint8_t red, uint8_t green, uint8_t blue)
{
    uint8_t* e = DibColorTable(dib) + 4 * index;
    e[0] = blue;
    e[1] = green;
    e[2] = red;
    e[3] = 0;
}

} // namespace image_detail
