// Text-effect geometry: glyph outlines into cubic contours, the shape table and the warp of the
// contours between the two carrying curves.
#include "libs/pagefx/effect/FX.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Control points of the two curves. Text at height 0 lands on the lower one and text at its full
// height on the upper one.
struct ShapeDef {
    POINT lower[4];
    POINT upper[4];
};

// Indexed by the shape number. ApplyShape rotates a copy about (275, 175) and Scale then fits it
// to the target, so the absolute size of a row does not reach the result. Row 0 only keeps the
// numbering, as shape 0 goes through FlatShape.
const ShapeDef kShapes[24] = {
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}}, // the last rectangle's flat shape
    {{{50, 350}, {400, 50}, {50, 50}, {400, 350}}, {{50, 700}, {400, 1100}, {50, 1100}, {400, 700}}},
    {{{50, 50}, {200, 50}, {350, 50}, {400, 50}}, {{45, 50}, {400, 500}, {45, 500}, {400, 50}}},
    {{{45, 500}, {400, 50}, {45, 50}, {400, 500}}, {{50, 500}, {200, 500}, {350, 500}, {400, 500}}},
    {{{50, -300}, {400, 100}, {50, 100}, {400, -300}}, {{50, 200}, {400, 600}, {50, 600}, {400, 200}}},
    {{{50, 350}, {400, 50}, {50, 50}, {400, 350}}, {{50, 850}, {400, 550}, {50, 550}, {400, 850}}},
    {{{78, 81}, {134, 128}, {210, 126}, {271, 75}}, {{30, 137}, {131, 211}, {212, 210}, {323, 137}}},
    {{{16, 102}, {131, 32}, {214, 32}, {334, 99}}, {{50, 150}, {132, 94}, {213, 96}, {299, 150}}},
    {{{20, 250}, {120, 40}, {415, 40}, {560, 100}}, {{20, 450}, {160, 170}, {470, 250}, {560, 693}}},
    {{{20, 300}, {120, 40}, {415, 40}, {560, 250}}, {{20, 693}, {100, 250}, {410, 170}, {550, 450}}},
    {{{50, -100}, {150, 150}, {300, -230}, {400, -50}}, {{50, 200}, {150, 450}, {300, 70}, {400, 250}}},
    {{{50, -50}, {150, -230}, {300, 150}, {400, -100}}, {{50, 250}, {150, 70}, {300, 450}, {400, 200}}},
    {{{50, 0}, {210, 100}, {240, 100}, {400, 0}}, {{50, 200}, {210, 100}, {240, 100}, {400, 200}}},
    {{{50, 350}, {210, 170}, {240, 170}, {400, 350}}, {{50, 500}, {200, 500}, {350, 500}, {400, 500}}},
    {{{50, 350}, {210, 450}, {240, 450}, {400, 350}}, {{50, 500}, {200, 500}, {350, 500}, {400, 500}}},
    {{{50, 50}, {200, 50}, {350, 50}, {400, 50}}, {{50, 200}, {210, 380}, {240, 380}, {400, 200}}},
    {{{50, 50}, {200, 50}, {350, 50}, {400, 50}}, {{50, 200}, {210, 100}, {240, 100}, {400, 200}}},
    {{{50, 50}, {50, 50}, {500, 150}, {500, 150}}, {{50, 300}, {50, 300}, {500, 200}, {500, 200}}},
    {{{50, 150}, {50, 150}, {500, 50}, {500, 50}}, {{50, 200}, {50, 200}, {500, 300}, {500, 300}}},
    {{{50, 50}, {50, 50}, {500, 50}, {500, 50}}, {{150, 300}, {150, 300}, {400, 300}, {400, 300}}},
    {{{150, 50}, {150, 50}, {400, 50}, {400, 50}}, {{50, 300}, {50, 300}, {500, 300}, {500, 300}}},
    {{{47, 50}, {131, 64}, {214, 76}, {354, 100}}, {{20, 100}, {135, 121}, {216, 134}, {301, 150}}},
    {{{50, 50}, {50, 50}, {500, 250}, {500, 250}}, {{50, 250}, {50, 250}, {500, 300}, {500, 300}}},
    {{{50, 250}, {50, 250}, {500, 50}, {500, 50}}, {{50, 300}, {50, 300}, {500, 250}, {500, 250}}},
};

// Integer halves are cut toward zero: the middle of 0 and -3 is -1.
POINT Mid(POINT a, POINT b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Halves the curve again and again and adds only the start of each final piece, so depth 3 gives 8
// points. Joints are therefore not doubled, and the caller has to add the very last point.
void FlattenQuadratic(POINT q0, POINT q1, POINT q2, int depth, PointColl& out)
{
    if (depth == 0) {
        out.Add(q0);
        return;
    }
    POINT l = Mid(q0, q1), r = Mid(q1, q2), n = Mid(l, r);
    FlattenQuadratic(q0, l, n, depth - 1, out);
    FlattenQuadratic(n, r, q2, depth - 1, out);
}

// Every grid point from a to b, both included, stepping along the longer axis (y on a tie).
void WalkLine(POINT a, POINT b, std::vector<POINT>& out)
{
    // Differences are taken in 64 bits, as two 32-bit coordinates can lie further apart than 32
    // bits hold.
    long long dx = std::llabs((long long)b.x - a.x), dy = std::llabs((long long)b.y - a.y);
    int sx = b.x >= a.x ? 1 : -1, sy = b.y >= a.y ? 1 : -1;
    bool majorX = dx > dy;
    long long dM = majorX ? dx : dy, dm = majorX ? dy : dx;
    // Starts at half a step so that the minor axis moves near the middle of its interval. From
    // (0,0) to (4,2) the points are (0,0), (1,0), (2,1), (3,1), (4,2). Equal ends give a single
    // point.
    long long err = dM;
    POINT p = a;
    for (long long k = 0; k <= dM; ++k) {
        out.push_back(p);
        if (k == dM)
            break;
        if (majorX)
            p.x += sx;
        else
            p.y += sy;
        err += 2 * dm;
        if (err > 2 * dM) {
            if (majorX)
                p.y += sy;
            else
                p.x += sx;
            err -= 2 * dM;
        }
    }
}

// Turns the polyline into a run of neighbouring grid points, which DoTransform indexes by distance
// along the curve.
std::vector<POINT> Rasterise(const PointColl& poly)
{
    std::vector<POINT> out, seg;
    for (int i = 0; i + 1 < poly.GetCount(); ++i) {
        seg.clear();
        WalkLine(poly[i], poly[i + 1], seg);
        // Each later segment drops its first point, already added as the end of the one before:
        // (0,0), (2,0), (2,2) gives 3 + 2 = 5 points.
        out.insert(out.end(), seg.begin() + (i == 0 ? 0 : 1), seg.end());
    }
    if (out.empty() && poly.GetCount() > 0)
        out.push_back(poly[0]);
    return out;
}

RECT PolyBox(const PointColl& poly)
{
    RECT r{0, 0, 0, 0};
    for (int i = 0; i < poly.GetCount(); ++i) {
        const POINT& p = poly[i];
        if (i == 0) {
            r = {p.x, p.y, p.x, p.y};
            continue;
        }
        r.left = p.x < r.left ? p.x : r.left;
        r.right = p.x > r.right ? p.x : r.right;
        r.top = p.y < r.top ? p.y : r.top;
        r.bottom = p.y > r.bottom ? p.y : r.bottom;
    }
    // The bottom lies one past the last point while the right edge is the last point itself. A
    // level line thus has height 1, but an upright one has width 0.
    r.bottom += 1;
    return r;
}

// Joins the signed whole part and the fraction into one 16.16 number: -0.5 is stored as -1 and
// 0x8000, which gives -32768.
int32_t RawFixed(const FIXED& f) { return int32_t(uint32_t(uint16_t(f.value)) << 16 | f.fract); }

FIXED ToFixed(int64_t raw)
{
    FIXED f;
    f.value = short(int32_t(raw) >> 16);
    f.fract = WORD(raw & 0xFFFF);
    return f;
}

// Weighted mean of two points, (a * wa + b * wb) / div, computed in 64 bits so that the products
// cannot overflow.
POINTFX Combine(const POINTFX& a, int64_t wa, const POINTFX& b, int64_t wb, int64_t div)
{
    // Truncated toward zero on the raw 32-bit fixed values.
    POINTFX r;
    r.x = ToFixed((RawFixed(a.x) * wa + RawFixed(b.x) * wb) / div);
    r.y = ToFixed((RawFixed(a.y) * wa + RawFixed(b.y) * wb) / div);
    return r;
}

// Values outside the int range saturate and NaN becomes 0, so a curve scaled out of range still
// gives defined coordinates.
int TruncToInt(double v)
{
    if (!(v > -2147483648.0 && v < 2147483648.0))
        return v > 0 ? INT_MAX : (v < 0 ? INT_MIN : 0);
    return int(v);
}

} // namespace

// Replaces the cubic by two quadratics that meet at m, the middle of the midpoints of its outer
// control legs. Each adds 8 points, and the end point makes 17.
void CFX::Flatten(FXContour& c)
{
    c.poly.RemoveAll();
    POINT a = Mid(c.pt[0], c.pt[1]), cc = Mid(c.pt[2], c.pt[3]), m = Mid(a, cc);
    FlattenQuadratic(c.pt[0], a, m, 3, c.poly);
    FlattenQuadratic(m, cc, c.pt[3], 3, c.poly);
    c.poly.Add(c.pt[3]);
}

void CFX::FlatShape(const CRect& r)
{
    // The inner points are measured from both ends, so a remainder falls in the middle third: a
    // width of 100 gives 0, 33, 67, 100.
    int d = (r.right - r.left) / 3;
    const int xs[4] = {r.left, r.left + d, r.right - d, r.right};
    for (int i = 0; i < 4; ++i) {
        m_lower.pt[i] = {xs[i], r.top};
        m_upper.pt[i] = {xs[i], r.bottom};
    }
    Flatten(m_lower);
    Flatten(m_upper);
}

// Rounds to the nearest integer, with an exact half going down: 2.5 becomes 2. The sum is made in
// 64 bits so that the largest value does not wrap.
CPoint CFX::PtFx(POINTFX& p)
{
    return CPoint(int((int64_t(RawFixed(p.x)) + 0x7FFF) >> 16), int((int64_t(RawFixed(p.y)) + 0x7FFF) >> 16));
}

// Leaves the outline in m_pGlyphBuf and its size in m_nGlyphBufSize, replacing the previous
// glyph's. The result is 1 even without an outline, so callers go by the size.
int CFX::RetriveTextOutline(CDC* dc, wchar_t ch, GLYPHMETRICS* gm)
{
    m_pGlyphBuf.reset();
    m_nGlyphBufSize = 0;
    static const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    HDC hdc = dc->m_hAttribDC ? dc->m_hAttribDC : dc->m_hDC;
    // Zeroed first, so that a character whose metrics cannot be fetched moves the pen by nothing.
    std::memset(gm, 0, sizeof *gm);
    GetGlyphOutlineW(hdc, UINT(ch), GGO_METRICS, gm, 0, nullptr, &identity);
    // Called without a buffer this returns the size needed. A blank such as the space has no
    // outline and gives 0, which leaves the buffer empty.
    DWORD size = GetGlyphOutlineW(hdc, UINT(ch), GGO_NATIVE, gm, 0, nullptr, &identity);
    if (size != GDI_ERROR && size > 0) {
        m_pGlyphBuf.reset(new BYTE[size]);
        if (GetGlyphOutlineW(hdc, UINT(ch), GGO_NATIVE, gm, size, m_pGlyphBuf.get(), &identity) == GDI_ERROR)
            m_pGlyphBuf.reset();
        else
            m_nGlyphBufSize = int(size);
    }
    return 1;
}

// Converts one closed TrueType contour into a start point followed by three points per cubic
// piece, then moves it to its place in the text line. The list is added to m_glyphs, which owns
// it.
int CFX::AddColl(int baseline, int penX, int penY, GLYPHMETRICS&, TTPOLYGONHEADER* contour)
{
    PointCollFX fx;
    POINTFX current = contour->pfxStart;
    bool started = false;
    const BYTE* base = reinterpret_cast<const BYTE*>(contour);
    size_t end = contour->cb;
    size_t pos = sizeof(TTPOLYGONHEADER);
    while (pos + 4 <= end) {
        TTPOLYCURVE curve;
        std::memcpy(&curve, base + pos, 4);
        size_t n = curve.cpfx;
        // The point count comes from the outline data, so a record that reaches past the contour
        // ends the conversion with the pieces collected so far.
        if (pos + 4 + n * sizeof(POINTFX) > end)
            break;
        std::vector<POINTFX> pts(n);
        std::memcpy(pts.data(), base + pos + 4, n * sizeof(POINTFX));
        // Advanced before the type is looked at, so a record of another type is stepped over
        // whole.
        pos += 4 + n * sizeof(POINTFX);
        if (curve.wType != TT_PRIM_LINE && curve.wType != TT_PRIM_QSPLINE)
            continue;
        if (!started) {
            fx.Add(contour->pfxStart);
            started = true;
        }
        if (curve.wType == TT_PRIM_LINE) {
            // A straight line becomes a cubic with both control points at its middle: 0 to 4 gives
            // 2, 2, 4.
            for (const POINTFX& p : pts) {
                POINTFX m = Combine(fx[fx.GetCount() - 1], 1, p, 1, 2);
                fx.Add(m);
                fx.Add(m);
                fx.Add(p);
            }
        } else {
            POINTFX s = current;
            // All points of the record but the last are off the curve, and between two such points
            // the curve passes through their middle. Three points therefore give two pieces. With
            // s = 0, b = 4 and e = 8 the control points are 3 and 5.
            for (size_t i = 0; i + 1 < n; ++i) {
                const POINTFX& b = pts[i];
                const POINTFX& c = pts[i + 1];
                POINTFX e = i + 2 < n ? Combine(b, 1, c, 1, 2) : c;
                fx.Add(Combine(s, 1, b, 3, 4));
                fx.Add(Combine(b, 3, e, 1, 4));
                fx.Add(e);
                s = e;
            }
        }
        if (n > 0)
            current = pts[n - 1];
    }
    auto* list = new PointCollDouble;
    for (int i = 0; i < fx.GetCount(); ++i) {
        double x = RawFixed(fx[i].x) / 65536.0, y = RawFixed(fx[i].y) / 65536.0;
        // The shift by the baseline lifts the deepest descender of the text to 0, so heights count
        // up from there.
        double xs = x + penX, ys = y + baseline + penY;
        list->Add({xs, ys});
        if (xs > m_nMaxX)
            m_nMaxX = penX + fx[i].x.value;
        if (ys > m_nMaxY)
            m_nMaxY = TruncToInt(ys);
    }
    m_glyphs.Add(list);
    return 1;
}

int CFX::RetriveText(CDC* dc)
{
    HDC hdc = dc->m_hAttribDC ? dc->m_hAttribDC : dc->m_hDC;
    LOGFONTW lf = m_lf;
    // The height comes from stored records: kept within the largest font size there is (1638)
    // before the outlines' forty-fold scale, so that neither the product nor the glyphs run away.
    constexpr LONG kLargestHeight = 1638;
    // The default height of 40 becomes 1600, and a stored 5000 is held to 1638 and becomes 65520.
    // The sign is kept, as GDI gives negative heights another meaning.
    lf.lfHeight = std::clamp(lf.lfHeight, -kLargestHeight, kLargestHeight) * 40;
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(hdc, font);
    m_nMaxX = m_nMaxY = 0;
    TEXTMETRICW tm{};
    GetTextMetricsW(hdc, &tm);
    m_nTextHeight = tm.tmHeight;
    // Clears the contours of the last run and the warped ones made from them; DoTransform has to
    // follow before there are warped ones again.
    RemoveAll();

    static const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    // Needs a pass of its own, since every glyph is shifted by the deepest descent of the whole
    // text. A box 30 high whose top is 22 above the baseline reaches 8 below it.
    int baseline = 0;
    for (int i = 0; i < m_strText.GetLength(); ++i) {
        GLYPHMETRICS gm{};
        GetGlyphOutlineW(hdc, UINT(m_strText[i]), GGO_METRICS, &gm, 0, nullptr, &identity);
        int below = int(gm.gmBlackBoxY) - gm.gmptGlyphOrigin.y;
        baseline = below > baseline ? below : baseline;
    }
    int penX = 0, penY = 0;
    for (int i = 0; i < m_strText.GetLength(); ++i) {
        GLYPHMETRICS gm{};
        RetriveTextOutline(dc, wchar_t(m_strText[i]), &gm);
        // Moves the pen right when a glyph would start left of 0: with the pen at 0 and an origin
        // of -3 it goes to 3, and the glyph starts at 0.
        if (gm.gmptGlyphOrigin.x + penX < 0)
            penX = 2 * penX - gm.gmptGlyphOrigin.x;
        if (gm.gmptGlyphOrigin.y + penY < 0)
            penY = 2 * penY - gm.gmptGlyphOrigin.y;
        size_t pos = 0, size = size_t(m_nGlyphBufSize);
        // Each polygon header's length is checked against what is left of the outline.
        while (pos + sizeof(TTPOLYGONHEADER) <= size) {
            auto* header = reinterpret_cast<TTPOLYGONHEADER*>(m_pGlyphBuf.get() + pos);
            // A length below the header's own size could be 0 and keep the loop in place for good.
            if (header->cb < sizeof(TTPOLYGONHEADER) || header->cb > size - pos)
                break;
            AddColl(baseline, penX, penY, gm, header);
            pos += header->cb;
        }
        penX += gm.gmCellIncX;
        penY += gm.gmCellIncY;
    }
    // The font has to be deselected first, because GDI does not delete an object that is still
    // selected into a DC.
    SelectObject(hdc, old);
    DeleteObject(font);
    // Replaces the font's height by the highest point AddColl met, so that the text spans the full
    // distance between the curves. Empty text ends with height 0 and width 2.
    m_nTextHeight = m_nMaxY;
    m_nTextWidth = m_nMaxX + 2;
    return 1;
}

// Picks the curves, rotates them, fits them to r and warps the contours, in that order: fitting
// after the rotation makes the turned shape fill r. RetriveText must have run before, as it
// supplies the contours and extents. A shape number outside 0 to 23 keeps the present control
// points.
void CFX::ApplyShape(CRect r, int shape)
{
    if (shape == 0) {
        FlatShape(m_rcLast);
    } else if (shape > 0 && shape < 24) {
        for (int i = 0; i < 4; ++i) {
            m_lower.pt[i] = kShapes[shape].lower[i];
            m_upper.pt[i] = kShapes[shape].upper[i];
        }
    }
    const double pi = 3.1415926535;
    double a = m_nRotAngle * pi / 180;
    for (FXContour* c : {&m_lower, &m_upper}) {
        for (POINT& p : c->pt) {
            double dx = p.x - 275.0, dy = p.y - 175.0;
            double d = std::sqrt(dx * dx + dy * dy);
            // The centre itself has no angle; it stays where it is.
            if (d == 0)
                continue;
            // The arc cosine covers only half a turn, so the sign of dy chooses the half. At 90
            // degrees the point (375, 175) has d = 100 and theta = 0 and moves to (275, 275).
            double theta = std::acos(dx / d);
            if (dy < 0)
                theta = -theta;
            p.x = 275 + TruncToInt(d * std::cos(theta + a));
            p.y = 175 + TruncToInt(d * std::sin(theta + a));
        }
    }
    Scale(r);
    DoTransform();
}

void CFX::Scale(CRect r)
{
    // Flattened once to measure the curves themselves rather than their control points, which may
    // lie well outside, and again at the end from the scaled points.
    Flatten(m_lower);
    Flatten(m_upper);
    RECT a = PolyBox(m_lower.poly), b = PolyBox(m_upper.poly);
    // Taken by hand because UnionRect leaves out a rectangle without width, and an upright curve
    // has one.
    RECT u{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
    // A union without width or height keeps that axis unscaled.
    double sx = u.right != u.left ? double(r.right - r.left) / (u.right - u.left) : 1.0;
    double sy = u.bottom != u.top ? double(r.bottom - r.top) / (u.bottom - u.top) : 1.0;
    // With a union from 50 to 450 and a target from 0 to 200 the factor is 0.5, so 250 goes to
    // 100.
    for (FXContour* c : {&m_lower, &m_upper})
        for (POINT& p : c->pt)
            p = {TruncToInt((p.x - u.left) * sx + r.left), TruncToInt((p.y - u.top) * sy + r.top)};
    Flatten(m_lower);
    Flatten(m_upper);
}

void CFX::CalcBoundingRect(CRect& out)
{
    RECT a = PolyBox(m_lower.poly), b = PolyBox(m_upper.poly);
    RECT u;
    UnionRect(&u, &a, &b);
    out = u;
}

// Bends each glyph point: its x picks a point on either curve, and its y picks a place on the
// straight line between those two. The results go to m_warped, one contour for each in m_glyphs
// and in the same order.
int CFX::DoTransform()
{
    for (INT_PTR i = 0; i < m_warped.GetSize(); ++i)
        delete static_cast<PointColl*>(m_warped[i]);
    m_warped.RemoveAll();
    if (m_lower.poly.GetCount() == 0)
        Flatten(m_lower);
    if (m_upper.poly.GetCount() == 0)
        Flatten(m_upper);
    std::vector<POINT> lo = Rasterise(m_lower.poly), up = Rasterise(m_upper.poly);
    // These are the last valid indices. Both runs hold at least one point, because the polylines
    // were filled just above.
    const double nl = double(lo.size()) - 1, nu = double(up.size()) - 1;
    // An empty outline box has no extent to divide by: its points map to the start.
    const double width = m_nTextWidth > 0 ? m_nTextWidth : 1;
    std::vector<POINT> walk;
    for (INT_PTR k = 0; k < m_glyphs.GetSize(); ++k) {
        const auto& glyph = *static_cast<const PointCollDouble*>(m_glyphs[k]);
        auto* warped = new PointColl;
        for (int n = 0; n < glyph.GetCount(); ++n) {
            double x = glyph[n].x < 0 ? 0 : glyph[n].x, y = glyph[n].y;
            // The same share of the text width is taken on both curves, whatever their lengths:
            // with nl = 400 and a width of 800, x = 200 gives index 100.
            double fi = std::floor(x * nl / width + 0.5), fj = std::floor(x * nu / width + 0.5);
            // Clamped, since rounding or a point beyond the width could otherwise index past the
            // end.
            size_t i = fi < 0 ? 0 : (fi > nl ? size_t(nl) : size_t(fi));
            size_t j = fj < 0 ? 0 : (fj > nu ? size_t(nu) : size_t(fj));
            walk.clear();
            WalkLine(lo[i], up[j], walk);
            long long t = (long long)walk.size();
            // Share of the text height along the walk: 101 steps, y = 50 and a height of 200 give
            // 25.
            long long u = m_nTextHeight != 0 ? (long long)std::floor(t * y / m_nTextHeight) : 0;
            POINT p;
            if (u >= 0 && u < t) {
                p = walk[size_t(u)];
            } else if (u < 0 && -u < t) {
                // A point a little below 0 is mirrored about the start of the walk, so u = -3 lies
                // as far before it as step 3 lies after it.
                p = {2 * walk[0].x - walk[size_t(-u)].x, 2 * walk[0].y - walk[size_t(-u)].y};
            } else {
                long long v = u < 0 ? -u : u;
                // Mirrors about the last step. For u = t this is t - 1, so a point at the full
                // text height lands exactly on the upper curve; u = t + 2 lies two steps beyond
                // the one for t.
                long long idx = 2 * t - v - 1;
                // Reflections beyond the walk's own length stop at its start.
                idx = idx < 0 ? 0 : idx;
                p = {2 * walk[size_t(t - 1)].x - walk[size_t(idx)].x, 2 * walk[size_t(t - 1)].y - walk[size_t(idx)].y};
            }
            warped->Add(p);
        }
        m_warped.Add(warped);
    }
    return 1;
}
