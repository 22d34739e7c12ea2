// Small routines several parts of the presentation program share: standard slide sizes, font
// size steps, the text-art shape types, a colour contrast pair, the nearest point and a wide
// string order.
#pragma once

#include "apps/qvshow/doc/Geometry.h"
#include "platform/win/WinDef.h"

#include <span>
#include <string_view>

namespace qvshow::util {

// Points; 0 for the types without a standard size (4, 6, 9) and outside 0-13.
int GetStandardSlideWidth(int type);
int GetStandardSlideHeight(int type);
// The size compared as 16 bits.
int NextLargerFontSize(int size);
// Never below 1.
int NextSmallerFontSize(int size);
bool IsTextArtShapeType(int type);
// The red, green and blue differences add up to less than 20.
bool AreColorsClose(COLORREF a, COLORREF b);
// Each of red, green and blue becomes 255 minus itself; the fourth byte is cleared.
void InvertColor(COLORREF& colour);
// -1 for an empty list; the first of equal distances wins.
int FindNearestPoint(std::span<const PointF> points, const PointF& point);
// Code units compared as unsigned numbers.
bool WideStringLess(std::u16string_view a, std::u16string_view b);
// A palette picture's colour-table entry `index` (0-7) set to the colour, or entries 0-7 to the
// eight colours (0x00BBGGRR each), in a memory context compatible with `dc` (the screen's when
// null); the bitmap is answered. Nothing for a null bitmap.
HBITMAP SetDibColor(HDC dc, UINT index, COLORREF colour, HBITMAP bitmap);
HBITMAP SetDibColors(HDC dc, const COLORREF (&colours)[8], HBITMAP bitmap);

} // namespace qvshow::util
