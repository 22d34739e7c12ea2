#include "platform/gdi/PackedDib.h"

#include "platform/gdi/Gdi.h"
#include "platform/win/LastError.h"
#include "platform/win/WinError.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

WORD le16(const BYTE* p) { return WORD(p[0] | (p[1] << 8)); }
DWORD le32(const BYTE* p) { return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24); }

HBITMAP Bad()
{
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
}

// bitsOffset 0: the bits follow the colour table; else where they start, at or after it.
HBITMAP FromDib(const BYTE* p, size_t size, uint64_t bitsOffset)
{
    if (!p || size < QV_BITMAPINFOHEADER_SIZE)
        return Bad();
    DWORD hdr = le32(p);
    if (hdr < QV_BITMAPINFOHEADER_SIZE || hdr > size)
        return Bad();
    LONG w = LONG(le32(p + 4)), hgt = LONG(le32(p + 8));
    WORD bpp = le16(p + 14);
    DWORD comp = le32(p + 16), used = le32(p + 32);
    if (w <= 0 || w > 0x8000 || hgt == 0 || hgt < -0x8000 || hgt > 0x8000 ||
        (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) ||
        (comp != BI_RGB && comp != BI_BITFIELDS))
        return Bad();
    uint64_t colors = bpp <= 8 ? (used ? used : (1u << bpp)) : used;
    // The three masks of bit fields follow a plain header, or are the fields after its first 40
    // bytes in the later headers (52 bytes and more); a header between the two cannot hold them.
    const uint64_t maskBytes = comp == BI_BITFIELDS ? 12 : 0;
    if (maskBytes && hdr > QV_BITMAPINFOHEADER_SIZE && hdr < QV_BITMAPINFOHEADER_SIZE + maskBytes)
        return Bad();
    const uint64_t masks = hdr == QV_BITMAPINFOHEADER_SIZE ? maskBytes : 0; // after the header
    const BYTE* maskFrom = p + QV_BITMAPINFOHEADER_SIZE;
    uint64_t bitsAt = hdr + masks + colors * 4;
    if (bitsOffset != 0) {
        if (bitsOffset < bitsAt)
            return Bad();
        bitsAt = bitsOffset;
    }
    uint64_t stride = ((uint64_t(w) * bpp + 31) / 32) * 4;
    uint64_t need = stride * uint64_t(hgt < 0 ? -hgt : hgt);
    if (colors > 256 || bitsAt > size || need > size - bitsAt)
        return Bad();
    // The header, the masks and the colour table are copied as a plain header's, so that the
    // BITMAPINFO is aligned.
    const uint64_t infoSize = QV_BITMAPINFOHEADER_SIZE + maskBytes + colors * 4;
    std::vector<BYTE> info(infoSize > sizeof(BITMAPINFO) ? infoSize : sizeof(BITMAPINFO));
    BITMAPINFOHEADER bih{};
    bih.biSize = QV_BITMAPINFOHEADER_SIZE;
    bih.biWidth = w;
    bih.biHeight = hgt;
    bih.biPlanes = 1;
    bih.biBitCount = bpp;
    bih.biCompression = comp;
    bih.biClrUsed = DWORD(colors);
    std::memcpy(info.data(), &bih, sizeof bih);
    std::memcpy(info.data() + sizeof bih, maskFrom, maskBytes);
    std::memcpy(info.data() + sizeof bih + maskBytes, p + hdr + masks, colors * 4);
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits,
                                  nullptr, 0);
    if (!bm || !bits) {
        if (bm)
            DeleteObject(bm);
        return Bad();
    }
    std::memcpy(bits, p + bitsAt, need);
    return bm;
}

} // namespace

HBITMAP QvBitmapFromPackedDib(const BYTE* p, size_t size) { return FromDib(p, size, 0); }

HBITMAP QvBitmapFromBmpFile(const BYTE* p, size_t size)
{
    // "BM", the file size, two reserved words and the offset of the bits, which may leave a gap
    // after the colour table but never start inside it.
    if (!p || size < 14 + QV_BITMAPINFOHEADER_SIZE || p[0] != 'B' || p[1] != 'M')
        return Bad();
    const DWORD offBits = le32(p + 10);
    if (offBits < 14 + QV_BITMAPINFOHEADER_SIZE)
        return Bad();
    return FromDib(p + 14, size - 14, offBits - 14);
}
