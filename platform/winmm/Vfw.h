// DrawDib: packed device-independent bitmaps drawn into a device context, stretched as asked.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/winmm/Forward.h"
#include "platform/win/WinDef.h"

#define DDF_HALFTONE 0x1000

// A new handle; DrawDibClose frees it.
HDRAWDIB DrawDibOpen();
// FALSE for a handle DrawDibOpen did not give (or one already closed).
BOOL DrawDibClose(HDRAWDIB hdd);
// Draws the source rectangle (dxSrc or dySrc -1: to the bitmap's edge) of the bitmap into the
// destination rectangle (dxDst or dyDst -1: the source's size). The pixels follow the header
// (and its colour table) when lpBits is null. FALSE for a bad handle, header or size.
BOOL DrawDibDraw(HDRAWDIB hdd, HDC hdc, int xDst, int yDst, int dxDst, int dyDst, LPBITMAPINFOHEADER lpbi,
                 LPVOID lpBits, int xSrc, int ySrc, int dxSrc, int dySrc, UINT wFlags);
