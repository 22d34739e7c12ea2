// One straight line of a standard frame-line style with arrowheads at either end: callout lines
// and the previews of the frame's and dialogs' line pickers draw through it.
#pragma once

#include "platform/win/WinDef.h"

struct ArrowLineRecord {
    // Draw with the line type's own pen (else the DC's current pen draws the line).
    BOOL ownPen = FALSE;
    POINT start{};
    POINT end{};
    INT lineType = 0;  // 0..9 of the standard frame-line styles
    INT arrowKind = 0; // 0 none; 1/2 open/filled at the end; 3/4 at the start; 5/6 at both
    INT headWidth = 1;  // class 1..3
    INT headLength = 1; // class 1..3
    COLORREF colour = 0;
};

// The tip and the two wing points of one arrowhead at `tip` for a line coming from `from`;
// false (and nothing set) when the two points coincide.
bool ArrowHeadPoints(const ArrowLineRecord& line, POINT tip, POINT from, POINT out[3]);

// Draws the line and its heads; classes outside 1..3 are taken as the nearest class.
void DrawBorderLine(HDC dc, const ArrowLineRecord& line);
