/*
 * Draws a straight line with optional arrowheads through GDI. DrawBorderLine strokes the line with
 * its own pen or the one already selected in the DC, then picks the ends that get a head from
 * arrowKind. Each head's triangle comes from ArrowHeadPoints, scaled by a unit taken from the line
 * style, so thicker styles get larger heads. Open heads are stroked with the current pen, so the
 * line's own pen has to stay selected until the heads are done.
 */
#include "apps/qvwrite/text/ArrowLine.h"

#include "apps/qvwrite/tables/TableBorderLine.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cmath>

namespace {

const FrameLineStyle& LineType(INT type) { return kFrameLineStyles[std::clamp<INT>(type, 0, 9)]; }

// The arrow unit: half the sample's thickness with the line's own pen, else its pen width.
INT Unit(const ArrowLineRecord& line)
{
    const FrameLineStyle& s = LineType(line.lineType);
    const INT d = line.ownPen ? s.sampleThickness / 2 : s.penWidth;
    // Halving a thickness of 1 gives 0, which would shrink the head to a point.
    return d == 0 ? 1 : d;
}

void Stroke(HDC dc, POINT a, POINT b)
{
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
}

void DrawHead(HDC dc, const ArrowLineRecord& line, POINT tip, POINT from, bool filled)
{
    POINT p[3];
    if (!ArrowHeadPoints(line, tip, from, p))
        return;
    if (!filled) {
        Stroke(dc, p[0], p[1]);
        Stroke(dc, p[0], p[2]);
        return;
    }
    // A filled head brings its own brush and one-pixel outline, and both are deselected before
    // deletion because GDI objects must not be deleted while selected.
    HBRUSH brush = CreateSolidBrush(line.colour);
    HPEN outline = CreatePen(PS_SOLID, 1, line.colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, outline);
    Polygon(dc, p, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(outline);
    DeleteObject(brush);
}

} // namespace

bool ArrowHeadPoints(const ArrowLineRecord& line, POINT tip, POINT from, POINT out[3])
{
    const double dx = double(from.x) - tip.x, dy = double(from.y) - tip.y;
    const double len = std::hypot(dx, dy);
    if (len == 0)
        return false;
    const INT d = Unit(line);
    // The head is 4 to 6 units long and each wing stands 3 to 5 units off the line. With a unit of
    // 2, both classes 1, the tip at (0, 0) and the line coming from (100, 0), the wings are (8, 6)
    // and (8, -6).
    const double length = double(d) * (3 + std::clamp<INT>(line.headLength, 1, 3));
    const double width = double(d) * (2 + std::clamp<INT>(line.headWidth, 1, 3));
    const double ux = dx / len, uy = dy / len;
    const double bx = tip.x + ux * length, by = tip.y + uy * length;
    out[0] = tip;
    out[1] = POINT{INT(std::lround(bx - uy * width)), INT(std::lround(by + ux * width))};
    out[2] = POINT{INT(std::lround(bx + uy * width)), INT(std::lround(by - ux * width))};
    return true;
}

void DrawBorderLine(HDC dc, const ArrowLineRecord& line)
{
    if (!dc)
        return;
    HPEN own = nullptr;
    HGDIOBJ previous = nullptr;
    if (line.ownPen) {
        const FrameLineStyle& s = LineType(line.lineType);
        const INT type = std::clamp<INT>(line.lineType, 0, 9);
        // Types 0 to 5 get widths 1 to 6, and types 6 to 9 stay at width 1.
        own = CreatePen(s.penStyle, type <= 5 ? type + 1 : 1, line.colour);
        previous = SelectObject(dc, own);
    }
    Stroke(dc, line.start, line.end);
    switch (line.arrowKind) {
    case 0:
        break;
    case 1:
    case 2:
        DrawHead(dc, line, line.end, line.start, line.arrowKind == 2);
        break;
    case 3:
    case 4:
        DrawHead(dc, line, line.start, line.end, line.arrowKind == 4);
        break;
    case 5:
    case 6:
        DrawHead(dc, line, line.end, line.start, line.arrowKind == 6);
        DrawHead(dc, line, line.start, line.end, line.arrowKind == 6);
        break;
    default:
        Stroke(dc, line.start, line.end);
        break;
    }
    if (own) {
        SelectObject(dc, previous);
        DeleteObject(own);
    }
}
