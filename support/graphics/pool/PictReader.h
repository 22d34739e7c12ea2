// Macintosh QuickDraw pictures (PICT, versions 1 and 2) turned into enhanced metafiles: the
// drawing opcodes (lines, rectangles, ovals, arcs, polygons, text, bitmaps and pixel maps)
// become GDI records; what a picture asks beyond them is left out.
#pragma once

#include "platform/win/WinDef.h"

#include <cstdint>
#include <span>

namespace qvgfx {

// Whether the bytes start as a picture's opcode stream (its size word, frame and version
// opcode), without the 512-byte lead of a PICT file.
bool LooksLikePict(std::span<const uint8_t> bytes);

// The picture as a metafile framed himetricWidth × himetricHeight (0.01 mm; the picture's own
// frame at 72 units an inch when either is 0). Null when the stream is damaged before its
// header ends.
HENHMETAFILE EmfFromPict(std::span<const uint8_t> bytes, LONG himetricWidth, LONG himetricHeight);

} // namespace qvgfx
