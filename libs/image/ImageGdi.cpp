// The Image operations that go through GDI: palettes, device bitmaps and drawing.
#include "libs/image/Image.h"

#include "libs/image/Dib.h"
#include "platform/gdi/Gdi.h"

#include <cstring>
#include <vector>

using namespace image_detail;

namespace {

// A BITMAPINFO with room for the block's colour table, filled from the block.
struct BitmapInfo {
    explicit BitmapInfo(const void* dib)
    {
        DibHeader h = ReadDibHeader(dib);
        colors = DibColorCount(h);
        storage.resize((sizeof(BITMAPINFOHEADER) + 4 * (colors ? colors : 1) + 3) / 4 + 1, 0);
        BITMAPINFO* bmi = get();
        bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi->bmiHeader.biWidth = h.width;
        bmi->bmiHeader.biHeight = h.height;
        bmi->bmiHeader.biPlanes = h.planes;
        bmi->bmiHeader.biBitCount = h.bitCount;
        bmi->bmiHeader.biCompression = h.compression;
        bmi->bmiHeader.biSizeImage = h.sizeImage;
        bmi->bmiHeader.biXPelsPerMeter = h.xPelsPerMeter;
        bmi->bmiHeader.biYPelsPerMeter = h.yPelsPerMeter;
        bmi->bmiHeader.biClrUsed = h.clrUsed;
        bmi->bmiHeader.biClrImportant = h.clrImportant;
        const uint8_t* table = static_cast<const uint8_t*>(dib) + kDibHeaderSize;
        for (uint32_t i = 0; i < colors; ++i) {
            bmi->bmiColors[i].rgbBlue = table[4 * i];
            bmi->bmiColors[i].rgbGreen = table[4 * i + 1];
            bmi->bmiColors[i].rgbRed = table[4 * i + 2];
            bmi->bmiColors[i].rgbReserved = 0;
        }
    }
    BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(storage.data()); }

    uint32_t colors = 0;
    std::vector<uint32_t> storage;
};

} // namespace

namespace image_detail {

void ReleaseGdiObjects(HPALETTE palette, HBITMAP ddb)
{
    if (palette)
        DeleteObject(palette);
    if (ddb)
        DeleteObject(ddb);
}

} // namespace image_detail

Image::Image(HDC dc, Image* source, short x, short y, unsigned short cx, unsigned short cy) : data_(new ImageData)
{
    if (!source)
        return;
    int left = x < 0 ? 0 : x, top = y < 0 ? 0 : y;
    int w = cx ? cx : source->width(), h = cy ? cy : source->height();
    if (left + w > source->width())
        w = source->width() - left;
    if (top + h > source->height())
        h = source->height() - top;
    if (w <= 0 || h <= 0)
        return;
    data_->width_ = static_cast<WORD>(w);
    data_->height_ = static_cast<WORD>(h);
    data_->ddb_ = CreateCompatibleBitmap(dc, w, h);
    if (!data_->ddb_)
        return;
    HDC from = CreateCompatibleDC(dc);
    HDC to = CreateCompatibleDC(dc);
    if (from && to && source->get_ddb()) {
        HGDIOBJ oldFrom = SelectObject(from, source->get_ddb());
        HGDIOBJ oldTo = SelectObject(to, data_->ddb_);
        BitBlt(to, 0, 0, w, h, from, left, top, SRCCOPY);
        SelectObject(from, oldFrom);
        SelectObject(to, oldTo);
    }
    if (from)
        DeleteDC(from);
    if (to)
        DeleteDC(to);
}

void Image::make_palette()
{
    if (!data_->dib_)
        return;
    if (data_->palette_) {
        DeleteObject(data_->palette_);
        data_->palette_ = nullptr;
    }
    uint32_t colors = numcolors();
    if (colors == 0 || colors > 0xFFFF)
        return;
    std::vector<uint8_t> storage(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * colors);
    auto* pal = reinterpret_cast<LOGPALETTE*>(storage.data());
    pal->palVersion = 0x300;
    pal->palNumEntries = static_cast<WORD>(colors);
    const uint8_t* table = static_cast<const uint8_t*>(data_->dib_) + kDibHeaderSize;
    for (uint32_t i = 0; i < colors; ++i) {
        pal->palPalEntry[i].peRed = table[4 * i + 2];
        pal->palPalEntry[i].peGreen = table[4 * i + 1];
        pal->palPalEntry[i].peBlue = table[4 * i];
        pal->palPalEntry[i].peFlags = 0;
    }
    data_->palette_ = CreatePalette(pal);
}

void Image::DIBtoDDB(HDC dc)
{
    if (!data_->dib_)
        return;
    if (data_->ddb_) {
        DeleteObject(data_->ddb_);
        data_->ddb_ = nullptr;
    }
    HPALETTE previous = nullptr;
    if (data_->palette_) {
        previous = SelectPalette(dc, data_->palette_, FALSE);
        RealizePalette(dc);
    }
    BitmapInfo info(data_->dib_);
    const uint8_t* pixels = static_cast<const uint8_t*>(data_->dib_) + DibPixelOffset(ReadDibHeader(data_->dib_));
    data_->ddb_ = CreateDIBitmap(dc, &info.get()->bmiHeader, CBM_INIT, pixels, info.get(), DIB_RGB_COLORS);
    if (previous)
        SelectPalette(dc, previous, FALSE);
}

void Image::DDBtoDIB()
{
    if (!data_->ddb_ || data_->dib_)
        return;
    BITMAP bm{};
    if (!GetObjectW(data_->ddb_, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return;
    data_->width_ = static_cast<WORD>(bm.bmWidth);
    data_->height_ = static_cast<WORD>(bm.bmHeight);
    auto bits = static_cast<uint16_t>(bm.bmPlanes * bm.bmBitsPixel);
    uint32_t colors = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    DibPtr dib = NewDib(bm.bmWidth, bm.bmHeight, bits, colors);
    if (!dib)
        return;
    DibHeader h = ReadDibHeader(dib.get());
    h.xPelsPerMeter = h.yPelsPerMeter = 0;
    WriteDibHeader(dib.get(), h);
    BitmapInfo info(dib.get());
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    int rows = GetDIBits(screen, data_->ddb_, 0, static_cast<UINT>(bm.bmHeight), DibRow(dib.get(), 0), info.get(),
                         DIB_RGB_COLORS);
    if (screen)
        DeleteDC(screen);
    if (rows <= 0)
        return;
    for (uint32_t i = 0; i < colors; ++i)
        SetDibColor(dib.get(), i, info.get()->bmiColors[i].rgbRed, info.get()->bmiColors[i].rgbGreen,
                    info.get()->bmiColors[i].rgbBlue);
    data_->dib_ = dib.release();
    data_->stride_ = static_cast<WORD>(DibStride(bits, static_cast<uint32_t>(bm.bmWidth)));
}

void Image::show(HDC dc, short xSrc, short ySrc, short xDest, short yDest, short w, short h, DWORD rop)
{
    if (data_->dib_) {
        if (!data_->palette_ && numcolors() != 0)
            make_palette();
        if (!data_->ddb_)
            DIBtoDDB(dc);
    }
    if (!data_->ddb_)
        return;
    HDC mem = CreateCompatibleDC(dc);
    if (!mem)
        return;
    HGDIOBJ old = SelectObject(mem, data_->ddb_);
    int cx = w ? w : width(), cy = h ? h : height();
    StretchBlt(dc, xDest, yDest, cx, cy, mem, xSrc, ySrc, cx, cy, rop);
    SelectObject(mem, old);
    DeleteDC(mem);
}
