// Drawing of the border line strips: plain pen lines, mitred bands of two and four gaps, and
// tiled border art clipped to the mitred outline of its side.
#include "apps/qvwrite/tables/FrameLine.h"

#include "apps/qvwrite/fields/Image.h"

#include "apps/qvwrite/tables/TableBorderLine.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/GdiObject.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

constexpr COLORREF White = 0xFFFFFF;
constexpr COLORREF Silver = 0xC0C0C0;
constexpr COLORREF Grey = 0x808080;
// The set top byte keeps this marker apart from White, whose top byte is 0 as in a plain RGB
// colour.
constexpr COLORREF Line = 0xFFFFFFFF; // stands for the line's own colour

struct Bands {
    int count;
    std::array<int, 5> units;
    std::array<COLORREF, 5> colours;
};

// Types 5 to 19, outer band first.
constexpr Bands kBands[15] = {
    {3, {1, 1, 1}, {Line, White, Line}},
    {3, {3, 1, 1}, {Line, White, Line}},
    {3, {1, 1, 3}, {Line, White, Line}},
    {3, {4, 2, 2}, {Line, White, Line}},
    {3, {2, 2, 4}, {Line, White, Line}},
    {3, {2, 3, 1}, {Line, White, Line}},
    {3, {1, 3, 2}, {Line, White, Line}},
    {3, {2, 3, 2}, {Silver, Grey, Line}},
    {3, {2, 3, 2}, {Line, Grey, Silver}},
    {3, {1, 4, 1}, {Silver, White, Line}},
    {3, {1, 4, 1}, {Line, White, Silver}},
    {5, {1, 1, 1, 1, 1}, {Line, White, Line, White, Line}},
    {5, {2, 2, 3, 2, 2}, {Line, White, Line, White, Line}},
    {5, {1, 3, 2, 3, 1}, {Line, White, Line, White, Line}},
    {5, {1, 1, 4, 1, 1}, {Line, White, Line, White, Line}},
};

// The colour of line i of n across the strip: the band whose running share holds it.
COLORREF BandColour(const TableBorderLine& line, int i, int n)
{
    // A type outside 5 to 19 takes the nearest row of the table: type 3 is coloured as type 5.
    const int type = std::clamp<int>(line.type, 5, 19);
    const Bands& b = kBands[type - 5];
    int sum = 0;
    for (int k = 0; k < b.count; ++k)
        sum += b.units[size_t(k)];
    float running = 0;
    for (int k = 0; k < b.count; ++k) {
        running += float(b.units[size_t(k)]) / float(sum);
        // The last band takes what is left, so a float sum a little under 1 still gives the
        // innermost line a colour.
        if (i < int(running * float(n)) || k + 1 == b.count) {
            const COLORREF c = b.colours[size_t(k)];
            return c == Line ? line.colour : c;
        }
    }
    return line.colour;
}

// A solid pen exactly one device pixel wide. The strips are drawn in device units, and a
// cosmetic pen is widened on paper so that a lone hairline stays visible there: packed side by
// side, those lines made every strip three pixels wider in print than on screen.
HPEN DevicePixelPen(COLORREF colour)
{
    // A geometric pen measures its width in logical units, so 1 is one pixel only while the DC
    // maps one to one. Flat end caps keep the line from running past its ends.
    LOGBRUSH brush{BS_SOLID, colour, 0};
    return ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 1, &brush, 0, nullptr);
}

void OnePixelLine(HDC dc, COLORREF colour, int x0, int y0, int x1, int y1)
{
    HPEN pen = DevicePixelPen(colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    // The old pen goes back first: a pen still selected into a DC must not be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}

// Draws the strip as single lines from the outer edge inwards, each starting and ending one unit
// further in than the one before, which gives the mitred corners. The longer dimension decides the
// direction, a square counting as vertical, and a side that does not fit it draws nothing.
void DrawBands(const LineDrawContext& context, const RECT& r)
{
    const TableBorderLine& line = context.line;
    const int side = line.side;
    if (r.bottom - r.top >= r.right - r.left) {
        if ((side != 0 && side != 2) || r.right - r.left < 1)
            return;
        const int n = r.right - r.left + 1;
        for (int i = 0; i < r.right - r.left; ++i) {
            const int x = side == 0 ? r.left + i : r.right - i;
            OnePixelLine(context.dc, BandColour(line, i, n), x, r.top + i, x, r.bottom - i);
        }
        return;
    }
    const int n = r.bottom - r.top;
    if ((side != 1 && side != 3) || n < 1)
        return;
    for (int i = 0; i < n; ++i) {
        if (side == 1)
            OnePixelLine(context.dc, BandColour(line, i, n), r.left + i, r.top + i, r.right - i, r.top + i);
        else
            OnePixelLine(context.dc, BandColour(line, i, n), r.left + i, r.bottom - i, r.right + 1 - i, r.bottom - i);
    }
}

// The mitred outline of a side's band, in logical units; false for an unknown side.
bool MitredOutline(int side, const RECT& r, std::array<POINT, 4>& p)
{
    const int a = std::min(r.left, r.right), b = std::max(r.left, r.right);
    const int c = std::min(r.top, r.bottom), d = std::max(r.top, r.bottom);
    switch (side) {
    // The outer edge keeps its full length and the inner one loses the strip's thickness at both
    // ends. A left band from (0, 0) to (4, 20) becomes (0, 0), (4, 4), (4, 16), (0, 20).
    case 0: p = {POINT{a, c}, POINT{b, c + (b - a)}, POINT{b, d - (b - a)}, POINT{a, d}}; return true;
    case 2: p = {POINT{a, c + (b - a)}, POINT{b, c}, POINT{b, d}, POINT{a, d - (b - a)}}; return true;
    case 1: p = {POINT{a, c}, POINT{b, c}, POINT{b - (d - c), d}, POINT{a + (d - c), d}}; return true;
    case 3: p = {POINT{a + (d - c), c}, POINT{b - (d - c), c}, POINT{b, d}, POINT{a, d}}; return true;
    default: return false;
    }
}

} // namespace

// Widens the bare line between the points into a strip that grows towards the inside of the frame,
// then leaves the drawing to DrawStrip. The points may come in either order; an unknown side draws
// nothing.
void CWBaseFrameLine::DrawLine(const LineDrawContext& context, POINT p1, POINT p2)
{
    RECT r{std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::max(p1.x, p2.x), std::max(p1.y, p2.y)};
    const int extent = context.line.width + GetExtent();
    switch (context.line.side) {
    case 0: r.right += extent; break;
    case 1: r.bottom += extent; break;
    case 2: r.left -= extent; break;
    case 3: r.top -= extent; break;
    default: return;
    }
    r.top -= 4;
    DrawStrip(context, r);
}

void CWBaseFrameLine::DrawRect(const LineDrawContext& context, const RECT& rect) { DrawStrip(context, rect); }

HPEN CWStandartFrameLine::CreatePen(const TableBorderLine& line)
{
    int style = PS_SOLID;
    switch (line.type) {
    case 1: style = PS_DOT; break;
    case 2: style = PS_DASH; break;
    case 3: style = PS_DASHDOT; break;
    case 4: style = PS_DASHDOTDOT; break;
    default: break;
    }
    // Width 0 makes a cosmetic pen, one pixel wide under any mapping; pens from CreatePen keep
    // their dashes and dots only at that thickness.
    return ::CreatePen(style, 0, line.colour);
}

void CWStandartFrameLine::DrawLine(const LineDrawContext& context, POINT p1, POINT p2)
{
    HPEN pen = CreatePen(context.line);
    HGDIOBJ old = SelectObject(context.dc, pen);
    MoveToEx(context.dc, p1.x, p1.y, nullptr);
    LineTo(context.dc, p2.x, p2.y);
    SelectObject(context.dc, old);
    DeleteObject(pen);
}

void CWStandartFrameLine::DrawStrip(const LineDrawContext& context, const RECT& r)
{
    // Patterned lines keep the cosmetic pen, whose dashes are sized in device pixels.
    const bool solid = context.line.type == 0 || context.line.type > 4;
    HPEN pen = solid ? DevicePixelPen(context.line.colour) : CreatePen(context.line);
    HGDIOBJ old = SelectObject(context.dc, pen);
    // Both loops include the far edge, so a rectangle of no thickness still gets one line. LineTo
    // leaves out its end point, hence the + 1.
    if (r.bottom - r.top < r.right - r.left) {
        for (int y = r.top; y <= r.bottom; ++y) {
            MoveToEx(context.dc, r.left, y, nullptr);
            LineTo(context.dc, r.right + 1, y);
        }
    } else {
        for (int x = r.left; x <= r.right; ++x) {
            MoveToEx(context.dc, x, r.top, nullptr);
            LineTo(context.dc, x, r.bottom + 1);
        }
    }
    SelectObject(context.dc, old);
    DeleteObject(pen);
}

void CWStandartFrameLine::DrawRect(const LineDrawContext& context, const RECT& r)
{
    HPEN pen = CreatePen(context.line);
    HGDIOBJ old = SelectObject(context.dc, pen);
    // Rectangle also fills the inside with whatever brush the DC holds, and leaves out the right
    // and bottom edges.
    Rectangle(context.dc, r.left, r.top, r.right, r.bottom);
    SelectObject(context.dc, old);
    DeleteObject(pen);
}

void CWThreeLineStrip::DrawStrip(const LineDrawContext& context, const RECT& rect) { DrawBands(context, rect); }
void CWFiveLineStrip::DrawStrip(const LineDrawContext& context, const RECT& rect) { DrawBands(context, rect); }

void CWImageLineStrip::DrawStrip(const LineDrawContext& context, const RECT& rect)
{
    const CWImage* image = context.line.image;
    std::array<POINT, 4> outline{};
    if (!image || !image->GetBitmap() || !MitredOutline(context.line.side, rect, outline))
        return;
    LPtoDP(context.dc, outline.data(), 4);
    HRGN region = CreatePolygonRgn(outline.data(), 4, ALTERNATE);
    const int saved = SaveDC(context.dc);
    // This replaces the clip the DC had until RestoreDC brings it back. GDI selects a copy, so the
    // region still has to be deleted here.
    SelectClipRgn(context.dc, region);
    image->Tile(context.dc, rect);
    RestoreDC(context.dc, saved);
    DeleteObject(region);
}

void CWQVImageLineStrip::DrawStrip(const LineDrawContext& context, const RECT& rect)
{
    const TableBorderLine& line = context.line;
    auto* picture = line.picture ? dynamic_cast<GImage*>(line.picture->GetPicture()) : nullptr;
    if (!picture) {
        // The placeholder pattern stands where a picture line has no picture.
        CWImage placeholder;
        placeholder.SetBitmapForType(12);
        placeholder.Tile(context.dc, rect);
        return;
    }
    std::array<POINT, 4> outline{};
    if (!MitredOutline(line.side, rect, outline))
        return;
    // The picture's band reaches from the outer edge as far as the cell last drawn is wide or high.
    RECT box{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
             std::max(rect.top, rect.bottom)};
    // With a right strip from x 100 to 106 and a pictureWidth of 80, the box runs from 26 to 106;
    // the clip below then shows only the part under the strip.
    switch (line.side) {
    case 0: box.right = box.left + line.pictureWidth; break;
    case 2: box.left = box.right - line.pictureWidth; break;
    case 1: box.bottom = box.top + line.pictureHeight; break;
    case 3: box.top = box.bottom - line.pictureHeight; break;
    default: return;
    }
    picture->m_rcDraw = box;
    LPtoDP(context.dc, outline.data(), 4);
    HRGN region = CreatePolygonRgn(outline.data(), 4, WINDING);
    const int saved = SaveDC(context.dc);
    // Intersecting with the clip already set keeps a limit on the area to repaint in force.
    ExtSelectClipRgn(context.dc, region, RGN_AND);
    picture->DrawInto(context.dc, box);
    RestoreDC(context.dc, saved);
    DeleteObject(region);
}

void CWImage::Tile(HDC dc, const RECT& rect) const
{
    CBitmap* bitmap = GetBitmap();
    BITMAP info{};
    // An empty tile must stop here: with a width or height of 0 the loops below would not advance.
    if (!bitmap || !bitmap->GetSafeHandle() || !GetObjectW(bitmap->GetSafeHandle(), sizeof info, &info) ||
        info.bmWidth <= 0 || info.bmHeight <= 0)
        return;
    HDC memory = CreateCompatibleDC(dc);
    if (!memory)
        return;
    HGDIOBJ old = SelectObject(memory, bitmap->GetSafeHandle());
    const RECT r{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
                 std::max(rect.top, rect.bottom)};
    // Tiling starts at the rectangle's own corner, and the last tile is cut to fit: 10 units
    // across with a bitmap 4 wide give pieces of 4, 4 and 2.
    for (int y = r.top; y < r.bottom; y += info.bmHeight)
        for (int x = r.left; x < r.right; x += info.bmWidth)
            BitBlt(dc, x, y, std::min<int>(info.bmWidth, r.right - x), std::min<int>(info.bmHeight, r.bottom - y), memory, 0,
                   0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}
