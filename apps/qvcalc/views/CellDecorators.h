// The marks and buttons the grid paints over a cell (0 the formula mark, 1 the comment mark,
// and those a cell lists: 2 the auto-filter button, 3 the pivot field's drop-down button): where
// each sits inside the cell's rectangle and how it paints.
#pragma once

#include "platform/win/WinDef.h"

// A decorator's place: x -1 anchors at the right edge, y -1 at the bottom; else offsets from
// the left or top. A width or height of -1 takes the cell's whole extent.
struct CSDecoratorPlacement {
    int x = 0, y = 0, width = 0, height = 0;
};

// The placement inside the cell rectangle; it never leaves the rectangle.
RECT CSPlaceDecorator(const RECT& cell, const CSDecoratorPlacement& placement);
// The placement of a decorator kind (0 to 3); zero extents for another kind.
CSDecoratorPlacement CSDecoratorPlacementOf(int kind);
// The rectangle of the kind's button or mark inside the cell rectangle.
RECT CSDecoratorRect(int kind, const RECT& cell);
// The formula mark: a blue triangle in the bottom-left corner; nothing on a printer.
void CSPaintFormulaMark(HDC dc, const RECT& cell, bool printing);
// The comment mark: a red triangle in the top-right corner; nothing on a printer.
void CSPaintCommentMark(HDC dc, const RECT& cell, bool printing);
// The auto-filter button: the drop-down arrow glyph at the bottom-right corner with a scroll-down
// button left of it; nothing on a printer.
void CSPaintFilterDecorator(HDC dc, const RECT& cell, bool printing);
// The pivot field's drop-down button (a scroll-down frame control in the bottom-right corner);
// nothing on a printer.
void CSPaintPivotFilterDecorator(HDC dc, const RECT& cell, bool printing);
