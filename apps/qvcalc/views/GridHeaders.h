// The screen drawing of the grid's header strips: one column or row header cell, the corner box
// and the two-colour gradient a column header is filled with. Colours are the command-bar
// toolkit's theme colours (its default theme is made when none exists).
#pragma once

#include "platform/gdi/GdiTypes.h"

// One column header cell; accentLeft draws its left edge in the selection's accent (the header
// right of a selected one). The fill starts one pixel right of the cell's left edge.
void DrawColumnHeaderCell(const RECT& cell, HDC dc, bool accentLeft, bool selected);
// One row header cell; accentTop draws its top edge in the selection's accent.
void DrawRowHeaderCell(const RECT& cell, HDC dc, bool accentTop, bool selected);
// The box where the two strips meet, marked when the whole sheet is selected.
void DrawCornerBox(const RECT& corner, HDC dc, bool wholeSheetSelected);
// Fills (left, top)-(right, bottom) from top to bottom colour; nothing for an empty rectangle.
void FillVerticalGradient(COLORREF top, HDC dc, COLORREF bottom, int left, int topEdge, int right, int bottomEdge);
