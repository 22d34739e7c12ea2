// Decoding of icon files (.ico: device-independent bitmaps with an AND mask, 32-bit with
// alpha, or PNG entries) into premultiplied 32-bit pixels.
#pragma once

#include "platform/win/WinDef.h"

#include <span>
#include <vector>

namespace qvtool {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels; // premultiplied 0xAARRGGBB, rows top first
};

// The entry whose width is wantWidth (else the smallest wider, else the widest) decoded and
// scaled to wantWidth x wantWidth (0: its own size). False for damaged or unsupported data.
[[nodiscard]] bool DecodeIcon(std::span<const BYTE> ico, int wantWidth, DecodedImage& out);
// DecodeIcon in two steps: the bytes of the entry it decodes for wantWidth (false for a damaged
// directory), then that entry decoded and scaled.
[[nodiscard]] bool FindIconEntry(std::span<const BYTE> ico, int wantWidth, std::span<const BYTE>& entry);
[[nodiscard]] bool DecodeIconEntry(std::span<const BYTE> entry, int wantWidth, DecodedImage& out);
// True for an entry that is a bitmap DecodeIconEntry decodes, told from its header alone; false
// for a damaged one and for a PNG entry (only decoding tells whether that one is whole).
[[nodiscard]] bool IsIconDib(std::span<const BYTE> entry);
// A device-independent bitmap (BITMAPINFOHEADER, colour table, bits) as a tool-bar bitmap:
// pixels of the colour RGB(192,192,192) become transparent. False for damaged data.
[[nodiscard]] bool DecodeDib(std::span<const BYTE> dib, DecodedImage& out);
// Nearest-neighbour scaling.
DecodedImage ScaleImage(const DecodedImage& in, int width, int height);

} // namespace qvtool
