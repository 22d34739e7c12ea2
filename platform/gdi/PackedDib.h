// A bitmap from a packed DIB (BITMAPINFOHEADER or a later header, the colour table or masks,
// then the bits), as bitmap resources and the body of .bmp files hold it. The only reader of
// such bytes from outside: every size is checked against the block.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <cstddef>

// A new DIB section, or null with ERROR_INVALID_DATA for a damaged or unsupported block
// (1, 4, 8, 16, 24 and 32 bits; BI_RGB and BI_BITFIELDS; at most 32768 pixels a side).
HBITMAP QvBitmapFromPackedDib(const BYTE* p, size_t size);
// The same from a whole .bmp file (the 14-byte file header first).
HBITMAP QvBitmapFromBmpFile(const BYTE* p, size_t size);
