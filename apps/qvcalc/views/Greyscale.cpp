/*
 * Turns the colours of a metafile or a packed bitmap into grey by editing their bytes.
 * CSGreyscaleMetafile copies a metafile's bytes, has CSGreyscaleEmfBytes walk the records and
 * builds a new metafile from the result. The record kinds handled keep their colours at fixed
 * offsets, and a bitmap inside a record goes through GreyRecordDib to CSGreyscaleDib. Sizes and
 * offsets come from the data itself, so they are checked against the spans before use.
 */
#include "apps/qvcalc/views/Greyscale.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cstdint>

namespace {

// Little-endian read. A field past the end reads as 0, so a size or count missing from a short
// record means there is nothing to do.
DWORD Get32(std::span<const BYTE> b, size_t at)
{
    return at + 4 <= b.size() ? DWORD(b[at]) | DWORD(b[at + 1]) << 8 | DWORD(b[at + 2]) << 16 | DWORD(b[at + 3]) << 24
                              : 0;
}

WORD Get16(std::span<const BYTE> b, size_t at) { return at + 2 <= b.size() ? WORD(b[at] | b[at + 1] << 8) : 0; }

// A COLORREF field (red first) made grey in place.
void GreyColorRef(std::span<BYTE> b, size_t at)
{
    if (at + 4 > b.size())
        return;
    const COLORREF grey = GreyOfRGB(RGB(b[at], b[at + 1], b[at + 2]));
    b[at] = GetRValue(grey);
    b[at + 1] = GetGValue(grey);
    b[at + 2] = GetBValue(grey);
}

// An RGBQUAD or a 24-bit pixel (blue first).
void GreyBgr(BYTE* p)
{
    const BYTE v = GetRValue(GreyOfComponents(p[2], p[1], p[0]));
    p[0] = p[1] = p[2] = v;
}

// A bitmap inside the record: offset and size fields of its info and of its bits.
void GreyRecordDib(std::span<BYTE> record, size_t offInfo, size_t offBits)
{
    const DWORD infoAt = Get32(record, offInfo), infoSize = Get32(record, offInfo + 4);
    const DWORD bitsAt = Get32(record, offBits), bitsSize = Get32(record, offBits + 4);
    // The offset is tested first so that the subtraction cannot wrap; a sum of the two 32-bit
    // values could overflow and pass.
    if (infoSize == 0 || infoAt > record.size() || infoSize > record.size() - infoAt)
        return;
    // Bits that do not fit leave this span empty: a colour table is still greyed, but no pixel is
    // touched.
    std::span<BYTE> bits;
    if (bitsAt <= record.size() && bitsSize <= record.size() - bitsAt)
        bits = record.subspan(bitsAt, bitsSize);
    CSGreyscaleDib(record.subspan(infoAt, infoSize), bits);
}

} // namespace

bool CSGreyscaleDib(std::span<BYTE> info, std::span<BYTE> bits)
{
    const DWORD headerSize = Get32(info, 0);
    // This refuses the 12-byte BITMAPCOREHEADER, whose fields are laid out differently, and a
    // header that claims more than the info holds.
    if (info.size() < 40 || headerSize < 40 || headerSize > info.size())
        return false;
    const int width = int(Get32(info, 4));
    const int height = int(Get32(info, 8));
    const int bitCount = Get16(info, 14);
    if (width <= 0 || height == 0)
        return false;
    // A negative height marks a top-down bitmap; widening before the negation keeps the lowest int
    // from overflowing.
    const uint64_t rowsCount = uint64_t(height < 0 ? -int64_t(height) : int64_t(height));
    // Here the pixels are indexes, so greying the table is enough and the bits are not read.
    if (bitCount >= 1 && bitCount <= 15) {
        // The colour table follows the header; it never runs past the info bytes.
        const uint64_t entries = uint64_t(1) << bitCount;
        const uint64_t room = (info.size() - headerSize) / 4;
        for (uint64_t i = 0; i < std::min(entries, room); ++i)
            GreyBgr(info.data() + headerSize + 4 * i);
        return true;
    }
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 is 4, so 16
    // bytes. A bit count of 0 gives 0, which must be refused before the division below.
    const uint64_t stride = ((uint64_t(width) * uint64_t(bitCount) + 31) / 32) * 4;
    if (stride == 0)
        return false;
    // Only the rows the bits hold are walked, whatever height the header claims.
    const uint64_t rows = std::min<uint64_t>(rowsCount, bits.size() / stride);
    auto rowAt = [&](uint64_t r) -> BYTE* { return r * stride + stride <= bits.size() ? bits.data() + r * stride : nullptr; };
    switch (bitCount) {
    case 32:
        for (uint64_t r = 0; r < rows; ++r)
            if (BYTE* row = rowAt(r))
                for (int x = 0; x < width; ++x) {
                    GreyBgr(row + 4 * x);
                    row[4 * x + 3] = 0;
                }
        return true;
    case 24:
        for (uint64_t r = 0; r < rows; ++r)
            if (BYTE* row = rowAt(r))
                for (int x = 0; x < width; ++x)
                    GreyBgr(row + 3 * x);
        return true;
    case 16:
        for (uint64_t r = 0; r < rows; ++r)
            if (BYTE* row = rowAt(r))
                for (int x = 0; x < width; ++x) {
                    const WORD v = WORD(row[2 * x] | row[2 * x + 1] << 8);
                    const int red = (v >> 10) & 31, green = (v >> 5) & 31, blue = v & 31;
                    // The components stay on their 0 to 31 scale, and the limit keeps the grey
                    // within five bits. A grey of 10 packs to 10240 + 320 + 10 = 10570, or 0x294A,
                    // stored as 4A 29.
                    const int grey = std::min(31, int(GetRValue(GreyOfComponents(red, green, blue))));
                    const WORD g = WORD(grey << 10 | grey << 5 | grey);
                    row[2 * x] = BYTE(g);
                    row[2 * x + 1] = BYTE(g >> 8);
                }
        return true;
    default:
        return false;
    }
}

size_t CSGreyscaleEmfBytes(std::span<BYTE> bytes)
{
    size_t at = 0, walked = 0;
    while (at + 8 <= bytes.size()) {
        const DWORD type = Get32(bytes, at), size = Get32(bytes, at + 4);
        // Type and size alone take 8 bytes, and a size of 0 would hold the walk in place. Records
        // before the stop keep their grey.
        if (size < 8 || size % 4 != 0 || size > bytes.size() - at)
            break;
        std::span<BYTE> r = bytes.subspan(at, size);
        switch (type) {
        case EMR_SETPIXELV:
        case EMR_CREATEBRUSHINDIRECT:
        case EMR_EXTFLOODFILL:
            GreyColorRef(r, 16);
            break;
        case EMR_SETTEXTCOLOR:
        case EMR_SETBKCOLOR:
            GreyColorRef(r, 8);
            break;
        case EMR_CREATEPEN:
            GreyColorRef(r, 24);
            break;
        case EMR_CREATEPALETTE: {
            const size_t count = Get16(r, 14);
            for (size_t i = 0; i < count && 16 + 4 * i + 4 <= r.size(); ++i)
                GreyColorRef(r, 16 + 4 * i);
            break;
        }
        case EMR_SETPALETTEENTRIES: {
            const size_t count = Get32(r, 16);
            for (size_t i = 0; i < count && 20 + 4 * i + 4 <= r.size(); ++i)
                GreyColorRef(r, 20 + 4 * i);
            break;
        }
        case EMR_BITBLT:
        case EMR_STRETCHBLT:
        case EMR_MASKBLT:
            // A blit carries a background colour beside its source bitmap; the separate mask of a
            // mask blit is not touched.
            GreyColorRef(r, 76);
            GreyRecordDib(r, 84, 92);
            break;
        case EMR_PLGBLT:
            GreyColorRef(r, 88);
            GreyRecordDib(r, 96, 104);
            break;
        case EMR_SETDIBITSTODEVICE:
        case EMR_STRETCHDIBITS:
            GreyRecordDib(r, 48, 56);
            break;
        case EMR_CREATEMONOBRUSH:
        case EMR_CREATEDIBPATTERNBRUSHPT:
            GreyRecordDib(r, 16, 24);
            break;
        case EMR_EXTCREATEPEN:
            GreyColorRef(r, 40);
            GreyRecordDib(r, 12, 20);
            break;
        default:
            break;
        }
        at += size;
        ++walked;
    }
    return walked;
}

HENHMETAFILE CSGreyscaleMetafile(HENHMETAFILE source)
{
    if (!source)
        return nullptr;
    const UINT size = GetEnhMetaFileBits(source, 0, nullptr);
    if (size == 0)
        return nullptr;
    std::vector<BYTE> bytes(size);
    if (GetEnhMetaFileBits(source, size, bytes.data()) != size)
        return nullptr;
    CSGreyscaleEmfBytes(bytes);
    // The source stays as it was; the caller owns the new handle and frees it with
    // DeleteEnhMetaFile.
    return SetEnhMetaFileBits(size, bytes.data());
}
