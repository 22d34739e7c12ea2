#include "apps/qvcalc/views/CellDecorators.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"

#include <algorithm>

RECT CSPlaceDecorator(const RECT& c, const CSDecoratorPlacement& p)
{
    RECT r{};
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
        return {-1, -1, 5 * GetSystemMetrics(SM_CXHSCROLL) / 3, GetSystemMetrics(SM_CYHSCROLL)};
    case 3:
        return {-1, -1, GetSystemMetrics(SM_CXHSCROLL), GetSystemMetrics(SM_CYHSCROLL)};
    default:
        return {};
    }
}

RECT CSDecoratorRect(int kind, const RECT& cell) { return CSPlaceDecorator(cell, CSDecoratorPlacementOf(kind)); }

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
