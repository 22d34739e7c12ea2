// The small border pictures the bar buttons and pickers share: the ten border patterns of the
// border-pattern grid (outside box, top, bottom, left, right, all, inside, inside horizontal,
// inside vertical, none) and the nine line-style samples.
#pragma once

#include "platform/gdi/GdiTypes.h"

class CDC;

// The line bits of a pattern index: bit 0 top, 1 middle horizontal, 2 bottom, 4 left, 5 middle
// vertical, 6 right. 0 (no lines) for 9 and any index outside 0 to 8.
int BorderPatternBits(int index);
// Draws the pattern's six lines inside the rectangle: set lines solid in the DC's pen colour,
// the others dotted on the button face.
void DrawBorderPattern(CDC* pDC, RECT rect, int index, COLORREF ink = RGB(0, 0, 0));
// Line style i on the rectangle's vertical centre: 0 to 5 bars 1, 2, 3, 4, 6 and 8 pixels thick
// (an odd extra pixel below), 6 to 8 a dashed, dotted and dash-dot 1-pixel line. Nothing else.
void DrawLineStyleSample(CDC* pDC, RECT rect, int index, COLORREF colour);
