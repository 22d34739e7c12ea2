/*
 * Computes where a cell's small marks and buttons sit and paints them with GDI. CSDecoratorRect
 * chains the two placement functions, from kind to placement to a rectangle clamped to the cell,
 * while the paint functions work out their positions from the cell rectangle themselves. They keep
 * no state between calls.
 */
#include "apps/qvcalc/views/CellDecorators.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"

#include <algorithm>

RECT CSPlaceDecorator(const RECT& c, const CSDecoratorPlacement& p)
{
    RECT r{};
    // In a cell {10, 20, 90, 40} the placement {0, -1, 6, 6} gives {10, 34, 16, 40}. In a cell 4
    // pixels high the max keeps the top at the cell's own top.
    if (p.y == -1) {
        r.top = p.height == -1 ? c.top : std::max<LONG>(c.top, c.bottom - p.height);
        r.bottom = c.bottom;
    } else {
        r.top = std::min<LONG>(c.top + p.y, c.bottom);
        r.bottom = p.height == -1 ? c.bottom : std::min<LONG>(c.top + p.height, c.bottom);
    }
    if (p.x == -1) {
        r.left = p.width == -1 ? c.left : std::max<LONG>(c.left, c.right - p.width);
        r.right = c.right;
    } else {
        r.left = std::min<LONG>(c.left + p.x, c.right);
        r.right = p.width == -1 ? c.right : std::min<LONG>(c.left + p.width, c.right);
    }
    return r;
}

CSDecoratorPlacement CSDecoratorPlacementOf(int kind)
{
    // The system metrics are read each time: they follow the settings.
    switch (kind) {
    case 0:
        return {0, -1, 6, 6};
    case 1:
        return {-1, 0, 6, 6};
    case 2:
        // Five thirds of the arrow width make room for both parts that CSPaintFilterDecorator
        // draws: at 17 pixels, 28 is 17 for the button and 11 for the arrow.
        return {-1, -1, 5 * GetSystemMetrics(SM_CXHSCROLL) / 3, GetSystemMetrics(SM_CYHSCROLL)};
    case 3:
        return {-1, -1, GetSystemMetrics(SM_CXHSCROLL), GetSystemMetrics(SM_CYHSCROLL)};
    default:
        return {};
    }
}

RECT CSDecoratorRect(int kind, const RECT& cell) { return CSPlaceDecorator(cell, CSDecoratorPlacementOf(kind)); }

namespace {

void Triangle(HDC dc, const POINT (&points)[3], COLORREF colour)
{
    const int saved = SaveDC(dc);
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HBRUSH brush = CreateSolidBrush(colour);
    SelectObject(dc, brush);
    SelectObject(dc, pen);
    Polygon(dc, points, 3);
    // Restoring the DC deselects the pen and brush, which must happen before they are deleted.
    RestoreDC(dc, saved);
    DeleteObject(pen);
    DeleteObject(brush);
}

} // namespace

void CSPaintFormulaMark(HDC dc, const RECT& r, bool printing)
{
    if (printing || !dc)
        return;
    // The bottom edge lies outside the rectangle, so the last row is bottom - 1: {10, 20, 90, 40}
    // gives (10, 39), (14, 39) and (10, 35).
    const POINT points[3] = {{r.left, r.bottom - 1}, {r.left + 4, r.bottom - 1}, {r.left, r.bottom - 5}};
    Triangle(dc, points, RGB(0, 0, 255));
}

void CSPaintCommentMark(HDC dc, const RECT& r, bool printing)
{
    if (printing || !dc)
        return;
    const POINT points[3] = {{r.right - 1, r.top}, {r.right - 5, r.top}, {r.right - 1, r.top + 4}};
    Triangle(dc, points, RGB(255, 0, 0));
}

void CSPaintFilterDecorator(HDC dc, const RECT& cell, bool printing)
{
    if (printing || !dc)
        return;
    const int cx = GetSystemMetrics(SM_CXHSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
    RECT glyph = cell;
    // A part that would not fit starts at the cell's own edge. With a metric of 17 and a cell from
    // 0 to 100, the arrow takes 89 to 100 and the button 72 to 89; in a cell 8 wide the arrow
    // fills it and the button has no width.
    if (const LONG left = cell.right - (2 * cx) / 3; left >= glyph.left)
        glyph.left = left;
    if (const LONG top = cell.bottom - cy; top >= glyph.top)
        glyph.top = top;
    DrawFrameControl(dc, &glyph, DFC_MENU, DFCS_MENUARROW);
    RECT button{cell.left, glyph.top, glyph.left, cell.bottom};
    if (const LONG left = button.right - cx; left >= button.left)
        button.left = left;
    DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLDOWN);
}

void CSPaintPivotFilterDecorator(HDC dc, const RECT& cell, bool printing)
{
    if (printing || !dc)
        return;
    RECT r = cell;
    if (const LONG left = r.right - GetSystemMetrics(SM_CXHSCROLL); left >= r.left)
        r.left = left;
    if (const LONG top = r.bottom - GetSystemMetrics(SM_CYHSCROLL); top >= r.top)
        r.top = top;
    DrawFrameControl(dc, &r, DFC_SCROLL, DFCS_SCROLLDOWN);
}
