// Border knots: the four half-edges that meet at a grid intersection, with the winning border
// of each, drawn so that neighbouring knots continue each other's lines.
#pragma once

#include "platform/win/WinDef.h"

struct CSBorderKnot {
    BYTE style[4] = {0, 0, 0, 0};  // 0 up, 1 right, 2 down, 3 left
    BYTE colour[4] = {0, 0, 0, 0}; // palette indexes
    BYTE doubles = 0;              // bit k: segment k is a double line
    int row = 0;                   // the knot is the top-left corner of cell (row, column)
    int column = 0;
};

// The colour between the lines of a double border and behind dash patterns.
void CSSetBorderEraseColour(COLORREF colour);
// extents: how far each segment reaches from the knot point (x, y), in segment order.
void CSPaintBorderKnot(const RECT& clip, const CSBorderKnot& knot, HDC dc, const int extents[4], double ratioX,
                       double ratioY, int x, int y, bool printer);
// range: {left, top, right + 1, bottom + 1}; segments leaving the range are cleared.
void CSTrimKnotToRange(CSBorderKnot& knot, const RECT& range);
