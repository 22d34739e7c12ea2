// Rendering of styled paths onto a canvas.
#include "support/graphics/render/PathRenderer.h"

#include <algorithm>
#include <cmath>

namespace qvgfx {

namespace {

// Turns a styled path into a short series of fills and strokes on a canvas, in target units.
// Subpaths are first mapped through the context's matrix, then split into two paths: one for the
// interior, with each figure closed, and one for the outlined edges. Paints keep their geometry in
// path units and carry the matrix along, while pen widths and arrowheads are worked out in target
// units straight away. Drawing goes from back to front: shadow, fill, picture, line, arrowheads.
// The interior must be taken before arrowheads shorten the open ends, and the outline after it. No
// state outlives a call.
constexpr double kPi = 3.14159265358979323846;
constexpr double kScreenDpi = 96; // pictures that give no resolution of their own
// Upper limit for each side of a raster asked for at target size, so a huge box on a fine target
// still asks for at most 4096 by 4096.
constexpr int kMaxPictureSide = 4096;

// One segment in target units; it starts where the previous one ended, or at the subpath's start.
// The control points mean something only when `bezier` is set. `edge` tells whether the segment is
// outlined; filling ignores it.
struct TSeg {
    bool bezier = false;
    double c1x = 0, c1y = 0, c2x = 0, c2y = 0, x = 0, y = 0;
    bool edge = true;
};

struct TSub {
    double x = 0, y = 0;
    std::vector<TSeg> segs;
    bool closed = false;
};

bool Finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// Subpaths in target units; a subpath with a point that is not a number is dropped.
std::vector<TSub> ToTarget(const std::vector<Subpath>& subpaths, const Affine& m)
{
    std::vector<TSub> out;
    for (const Subpath& sp : subpaths) {
        TSub t;
        t.x = sp.x;
        t.y = sp.y;
        // Tested before the mapping as well as after it, so a bad coordinate in the source drops
        // the subpath whatever the matrix makes of it.
        bool ok = Finite(t.x, t.y);
        m.apply(t.x, t.y);
        for (const Segment& s : sp.segments) {
            TSeg ts{s.bezier, s.c1x, s.c1y, s.c2x, s.c2y, s.x, s.y, s.edge};
            // Control points of a straight segment are never drawn, so only those of a curve can
            // disqualify the subpath.
            ok = ok && Finite(ts.x, ts.y) && (!s.bezier || (Finite(ts.c1x, ts.c1y) && Finite(ts.c2x, ts.c2y)));
            m.apply(ts.x, ts.y);
            m.apply(ts.c1x, ts.c1y);
            m.apply(ts.c2x, ts.c2y);
            t.segs.push_back(ts);
        }
        t.closed = sp.closed;
        if (ok && Finite(t.x, t.y))
            out.push_back(std::move(t));
    }
    return out;
}

void Emit(DevPath& p, const TSeg& s)
{
    if (s.bezier)
        p.curveTo(s.c1x, s.c1y, s.c2x, s.c2y, s.x, s.y);
    else
        p.lineTo(s.x, s.y);
}

// Open subpaths are filled as if closed by a straight edge, as GDI's FillPath fills open figures:
// a filled freeform that returns to its start without a close mark still has its interior.
DevPath FillPath(const std::vector<TSub>& subs)
{
    DevPath p;
    for (const TSub& s : subs) {
        // A subpath that is only a start point encloses nothing and would leave a stray move in
        // the path.
        if (s.segs.empty())
            continue;
        p.moveTo(s.x, s.y);
        for (const TSeg& seg : s.segs)
            Emit(p, seg);
        p.close();
    }
    return p;
}

// The outlined edges: runs of flagged segments; a closed subpath outlined all round closes.
DevPath StrokePath(const std::vector<TSub>& subs)
{
    DevPath p;
    for (const TSub& s : subs) {
        if (s.segs.empty())
            continue;
        // Outlined all round, the subpath stays a single figure, and closing it gives a join at
        // the start point where two line caps would otherwise stand.
        bool all = std::all_of(s.segs.begin(), s.segs.end(), [](const TSeg& g) { return g.edge; });
        if (all) {
            p.moveTo(s.x, s.y);
            for (const TSeg& seg : s.segs)
                Emit(p, seg);
            if (s.closed)
                p.close();
            continue;
        }
        // Otherwise each run of flagged segments becomes an open figure. For A-B, B-C, C-D, D-A
        // with only B-C unflagged, the result is move A, line B, then move C, line D, line A. No
        // close is emitted here, even for a closed subpath, as it could draw an edge that is not
        // flagged.
        double px = s.x, py = s.y;
        bool inRun = false;
        for (const TSeg& seg : s.segs) {
            if (seg.edge) {
                if (!inRun)
                    p.moveTo(px, py);
                Emit(p, seg);
                inRun = true;
            } else {
                inRun = false;
            }
            // Advanced over skipped segments too, since the next run starts at the end of whatever
            // came before it.
            px = seg.x;
            py = seg.y;
        }
    }
    return p;
}

// Box of the points in path units, before any mapping. Control points count, so the box can be
// larger than the curve itself. The four results are set only when true is returned; with
// `closedOnly`, open subpaths are passed over.
bool LocalBounds(const std::vector<Subpath>& subs, bool closedOnly, double& l, double& t, double& r, double& b)
{
    bool any = false;
    auto add = [&](double x, double y) {
        // Only the bad point is left out here, not its whole subpath, so one NaN cannot spread
        // through the min and max.
        if (!Finite(x, y))
            return;
        if (!any) {
            l = r = x;
            t = b = y;
            any = true;
            return;
        }
        l = std::min(l, x);
        r = std::max(r, x);
        t = std::min(t, y);
        b = std::max(b, y);
    };
    for (const Subpath& s : subs) {
        if (closedOnly && !s.closed)
            continue;
        add(s.x, s.y);
        for (const Segment& g : s.segments) {
            add(g.x, g.y);
            if (g.bezier) {
                add(g.c1x, g.c1y);
                add(g.c2x, g.c2y);
            }
        }
    }
    return any;
}

// Stops for a two-colour gradient from its focus in percent, with a = color and b = backColor. 100
// gives a to b, 0 and -100 give b to a, 50 gives a, b at 0.5, a, and -50 gives b, a at 0.5, b. The
// ends are handled apart so that no two stops share a position.
std::vector<GradientStop> FocusStops(const FillStyle& f)
{
    const Rgba& a = f.color;
    const Rgba& b = f.backColor;
    double focus = f.focus / 100.0;
    if (focus >= 1)
        return {{0, a}, {1, b}};
    if (focus == 0)
        return {{0, b}, {1, a}};
    if (focus > 0)
        return {{0, a}, {focus, b}, {1, a}};
    if (focus <= -1)
        return {{0, b}, {1, a}};
    return {{0, b}, {-focus, a}, {1, b}};
}

// Two-colour version of a pattern: dark pixels become `fg`, the others `bg`. Null when the raster
// cannot be made.
std::shared_ptr<const Raster> Recolored(const Raster& src, const Rgba& fg, const Rgba& bg)
{
    auto out = Raster::make(src.width, src.height);
    if (!out)
        return nullptr;
    // Packs a colour as premultiplied ARGB: red at alpha 0.5 has alpha 128 and a red channel of
    // 128, not 255.
    auto pack = [](const Rgba& c) {
        uint32_t a = uint32_t(std::lround(std::clamp(c.a, 0.0, 1.0) * 255));
        auto ch = [&](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * a)); };
        return (a << 24) | (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
    };
    uint32_t f = pack(fg), g = pack(bg);
    for (size_t i = 0; i < src.px.size(); ++i) {
        uint32_t p = src.px[i];
        double lum = 0.299 * ((p >> 16) & 0xFF) + 0.587 * ((p >> 8) & 0xFF) + 0.114 * (p & 0xFF);
        // The source is premultiplied, so the threshold shrinks with the pixel's alpha: at alpha
        // 128 it is about 64 instead of 128. A wholly transparent pixel compares 0 < 0 and so
        // takes the background.
        out->px[i] = lum < 128 * ((p >> 24) / 255.0) ? f : g;
    }
    // Each pixel is one of the two colours, so the result is opaque only if both are.
    out->opaque = fg.a >= 1 && bg.a >= 1;
    return out;
}

// The fill of a box (l, t, r, b in path units) as a paint; false when nothing is to be drawn.
// `records`: the canvas plays an opaque stretched metafile from its records, so no raster of it
// is made (on a printer that raster is the page's size in device pixels, played pixel by pixel).
bool FillPaint(const FillStyle& f, double l, double t, double r, double b, const RenderContext& ctx, Paint& p,
               bool records = false)
{
    p.toTarget = ctx.toTarget;
    // Set before the type is looked at: the picture cases below can return early and leave a plain
    // fill in this colour.
    p.color = f.color;
    p.outer[0] = l;
    p.outer[1] = t;
    p.outer[2] = r;
    p.outer[3] = b;
    double w = r - l, h = b - t;
    switch (f.type) {
    case 4:
    case 7:
    case 8: {
        // Angle 0 runs from top to bottom; -90 from left to right.
        double rad = f.angle * kPi / 180.0;
        double dx = -std::sin(rad), dy = std::cos(rad);
        double cx = (l + r) / 2, cy = (t + b) / 2;
        // Half the box's extent along the gradient's direction, so that t = 0 and t = 1 fall on
        // the outermost corners. A 100 by 50 box at 45 degrees gives (70.7 + 35.4) / 2, about 53
        // on either side of the centre.
        double half = (std::fabs(dx) * w + std::fabs(dy) * h) / 2;
        p.kind = Paint::Kind::Linear;
        p.x0 = cx - dx * half;
        p.y0 = cy - dy * half;
        p.x1 = cx + dx * half;
        p.y1 = cy + dy * half;
        p.stops = f.stops.empty() ? FocusStops(f) : f.stops;
        // A box with no extent in this direction leaves no axis to run along, so the plain colour
        // is used.
        if (half < 1e-9) {
            p.kind = Paint::Kind::Solid;
            p.stops.clear();
        }
        return true;
    }
    case 5:
    case 6: {
        double tl = f.toLeft, tt = f.toTop, tr = f.toRight, tb = f.toBottom;
        // Type 6 with all four fractions at zero starts from the centre of the box; type 5 keeps
        // the zeros, which is the top left corner.
        if (f.type == 6 && tl == 0 && tt == 0 && tr == 0 && tb == 0)
            tl = tt = tr = tb = 0.5;
        p.kind = Paint::Kind::RectGradient;
        // The fractions are measured from the left and top edges, for the right and bottom sides
        // too: toRight = 0.75 on a box from 100 to 300 puts the inner right side at 250.
        p.inner[0] = l + tl * w;
        p.inner[1] = t + tt * h;
        p.inner[2] = l + tr * w;
        p.inner[3] = t + tb * h;
        p.stops = f.stops.empty() ? FocusStops(f) : f.stops;
        return true;
    }
    case 1:
    case 2:
    case 3: {
        int pw = 0, ph = 0;
        // Pattern 0 is a pool picture too (the pattern indexes are the pool's first ids).
        if ((!f.blip && f.type != 1) || !ctx.pictureSize || !ctx.picture || !ctx.pictureSize(f.blip, pw, ph) || pw <= 0 ||
            ph <= 0)
            return true; // the picture is missing: plain colour
        double scale = ctx.toTarget.scale();
        std::shared_ptr<const Raster> img;
        // Only an opaque stretched fill qualifies, as records cannot be played half transparent.
        // The paint then has a metafile and no image, so callers that need pixels must leave
        // `records` false.
        if (f.type == 3 && records && f.color.a >= 1 && ctx.metafile) {
            if (std::shared_ptr<const Picture> emf = ctx.metafile(f.blip)) {
                p.kind = Paint::Kind::Image;
                p.metafile = std::move(emf);
                p.opacity = 1;
                return true;
            }
        }
        if (f.type == 3) {
            // Asks for the picture at the size it covers on the target. The lower limit of 1 keeps
            // a box of no width or height from asking for 0, which is what the tiled branch
            // passes.
            int tw = std::clamp(int(std::ceil(std::fabs(w) * scale)), 1, kMaxPictureSide);
            int th = std::clamp(int(std::ceil(std::fabs(h) * scale)), 1, kMaxPictureSide);
            img = ctx.picture(f.blip, tw, th);
        } else {
            img = ctx.picture(f.blip, 0, 0);
            if (img && f.type == 1)
                img = Recolored(*img, f.color, f.backColor);
            // A tile is the picture at its own resolution (patterns and pictures without one at 96).
            double dpiX = kScreenDpi, dpiY = kScreenDpi;
            // A failed lookup or a resolution that is zero, negative or NaN on either axis puts
            // both back to 96, since the values are divided by below.
            if (f.type == 2 && ctx.pictureDpi && (!ctx.pictureDpi(f.blip, dpiX, dpiY) || !(dpiX > 0) || !(dpiY > 0)))
                dpiX = dpiY = kScreenDpi;
            // Path units per inch: 72 points in target units, taken back through the matrix's
            // scale. With 2 target units per point and a scale of 0.5 this is 288, so a 48 pixel
            // tile at 96 dpi is 144 path units wide. A matrix that flattens everything gives 0,
            // and the size test below then draws nothing.
            double tile = scale > 1e-12 ? 72.0 * ctx.targetPerPoint / scale : 0;
            p.tile = true;
            p.tileWidth = pw * tile / dpiX * f.tileScaleX;
            p.tileHeight = ph * tile / dpiY * f.tileScaleY;
            if (!(p.tileWidth > 1e-9) || !(p.tileHeight > 1e-9))
                return false;
            // The first tile stands at the box's corner, side or centre its alignment names,
            // moved by its offset; the others repeat from it.
            const int column = f.tileAlign % 3, row = f.tileAlign / 3;
            // Column 0 keeps the left edge already in `outer`. In a box from 0 to 100 a tile 30
            // wide starts at 35 when centred and at 70 when aligned right.
            if (column != 0)
                p.outer[0] = std::min(l, r) + (std::fabs(w) - p.tileWidth) * (column == 1 ? 0.5 : 1.0);
            if (row != 0)
                p.outer[1] = std::min(t, b) + (std::fabs(h) - p.tileHeight) * (row == 1 ? 0.5 : 1.0);
            // The offsets are in points; `tile / 72` is the number of path units in one.
            p.outer[0] += f.tileOffsetX * tile / 72.0;
            p.outer[1] += f.tileOffsetY * tile / 72.0;
            // Mirrored tiles: one repeating cell of the tile and its mirror image beside it
            // (across) or below it (down).
            if (img && f.tileFlip != 0) {
                // Bit 0 mirrors across and bit 1 down; both together make a cell of four pictures.
                const bool across = f.tileFlip & 1, down = f.tileFlip & 2;
                const int iw = img->width, ih = img->height;
                if (std::shared_ptr<Raster> cell = Raster::make(across ? 2 * iw : iw, down ? 2 * ih : ih)) {
                    for (int y = 0; y < cell->height; ++y)
                        for (int x = 0; x < cell->width; ++x) {
                            // The second half reads backwards from the last pixel: with a width of
                            // 3, columns 3, 4, 5 take 2, 1, 0. The edge pixel is repeated, so
                            // neighbouring cells meet without a break.
                            const int sx = x < iw ? x : 2 * iw - 1 - x, sy = y < ih ? y : 2 * ih - 1 - y;
                            cell->px[size_t(y) * size_t(cell->width) + size_t(x)] = img->px[size_t(sy) * size_t(iw) + size_t(sx)];
                        }
                    cell->opaque = img->opaque;
                    img = std::move(cell);
                    // The cell holds two pictures along a mirrored axis, so it covers twice the
                    // length and each picture keeps its size. If the cell could not be made, the
                    // tiles repeat unmirrored.
                    p.tileWidth *= across ? 2 : 1;
                    p.tileHeight *= down ? 2 : 1;
                }
            }
        }
        // The kind is still Solid at this point, so a picture that cannot be had falls back to the
        // plain colour.
        if (!img)
            return true;
        // JPEG bytes are handed on only for a stretched picture; a pattern's pixels have been
        // recoloured and a tile may have been mirrored.
        if (f.type == 3 && ctx.jpeg)
            p.jpeg = ctx.jpeg(f.blip);
        p.kind = Paint::Kind::Image;
        p.image = std::move(img);
        // A pattern's two alphas are already in its pixels, so applying the colour's alpha again
        // would fade it twice.
        p.opacity = f.type == 1 ? 1.0 : f.color.a;
        return true;
    }
    default:
        p.kind = Paint::Kind::Solid;
        return true;
    }
}

Paint SolidPaint(const Rgba& c)
{
    Paint p;
    p.kind = Paint::Kind::Solid;
    p.color = c;
    return p;
}

// An arrowhead in target units, together with how far the line must be pulled back from the tip to
// end beneath it.
struct Arrow {
    DevPath shape;
    bool open = false; // stroked, not filled
    double shorten = 0;
};

// An arrowhead at `tip`, the line arriving from the direction (ux, uy) (pointing at the tip).
Arrow MakeArrow(int kind, double tipX, double tipY, double ux, double uy, double width, double length,
                double lineWidth)
{
    Arrow a;
    // Frame: back along the line, and across it.
    double bx = -ux, by = -uy, nx = -uy, ny = ux;
    // Maps a distance back from the tip and a distance across the line to target units. For a tip
    // at (10, 0) on a line running right, at(4, 2) is (6, 2).
    auto at = [&](double along, double across, double& x, double& y) {
        x = tipX + bx * along + nx * across;
        y = tipY + by * along + ny * across;
    };
    double x, y;
    switch (kind) {
    case 1: // triangle
        at(0, 0, x, y);
        a.shape.moveTo(x, y);
        at(length, width / 2, x, y);
        a.shape.lineTo(x, y);
        at(length, -width / 2, x, y);
        a.shape.lineTo(x, y);
        a.shape.close();
        // The line ends halfway into the head, so its square end does not show beside the narrow
        // tip.
        a.shorten = length * 0.5;
        break;
    case 2: // stealth
        at(0, 0, x, y);
        a.shape.moveTo(x, y);
        at(length, width / 2, x, y);
        a.shape.lineTo(x, y);
        at(length * 0.7, 0, x, y);
        a.shape.lineTo(x, y);
        at(length, -width / 2, x, y);
        a.shape.lineTo(x, y);
        a.shape.close();
        // Half the length is less than the 0.7 at which the notch lies, so the line still reaches
        // into the head.
        a.shorten = length * 0.5;
        break;
    case 3: // diamond, centred on the end
        // A negative distance along lies beyond the end of the line. The shape covers the end on
        // both sides, so nothing is shortened.
        at(-length / 2, 0, x, y);
        a.shape.moveTo(x, y);
        at(0, width / 2, x, y);
        a.shape.lineTo(x, y);
        at(length / 2, 0, x, y);
        a.shape.lineTo(x, y);
        at(0, -width / 2, x, y);
        a.shape.lineTo(x, y);
        a.shape.close();
        break;
    case 4: { // oval, centred on the end
        // Control point distance with which four cubic curves closely follow an ellipse, as a
        // fraction of the radius.
        const double k = 0.5522847498;
        double rx = length / 2, ry = width / 2;
        const double seg[4][6] = {{rx, k * ry, k * rx, ry, 0, ry},
                                  {-k * rx, ry, -rx, k * ry, -rx, 0},
                                  {-rx, -k * ry, -k * rx, -ry, 0, -ry},
                                  {k * rx, -ry, rx, -k * ry, rx, 0}};
        at(rx, 0, x, y);
        a.shape.moveTo(x, y);
        for (const auto& g : seg) {
            double c1x, c1y, c2x, c2y, ex, ey;
            at(g[0], g[1], c1x, c1y);
            at(g[2], g[3], c2x, c2y);
            at(g[4], g[5], ex, ey);
            a.shape.curveTo(c1x, c1y, c2x, c2y, ex, ey);
        }
        a.shape.close();
        break;
    }
    case 5: // open arrow
        at(length, width / 2, x, y);
        a.shape.moveTo(x, y);
        at(0, 0, x, y);
        a.shape.lineTo(x, y);
        at(length, -width / 2, x, y);
        a.shape.lineTo(x, y);
        a.open = true;
        // Pulled back by half the line's width, so the end of the line does not stick out past the
        // point where the two strokes meet.
        a.shorten = lineWidth / 2;
        break;
    default:
        break;
    }
    return a;
}

// Moves a subpath's start (or end) back along its first (or last) segment.
void Shorten(TSub& s, bool atStart, double by)
{
    // Written as a negated comparison so that a NaN distance also leaves the subpath alone.
    if (s.segs.empty() || !(by > 0))
        return;
    if (atStart) {
        TSeg& g = s.segs.front();
        // A curve is shortened along its tangent, towards its first control point; only the end
        // point moves and the control points stay.
        double tx = g.bezier ? g.c1x : g.x, ty = g.bezier ? g.c1y : g.y;
        double dx = tx - s.x, dy = ty - s.y, len = std::hypot(dx, dy);
        // A segment too short for the move is left whole, as it would otherwise shrink to almost
        // nothing or turn round. With `by` = 4 a length of 10 becomes 6, while a length of 6
        // stays.
        if (len > by * 1.5) {
            s.x += dx / len * by;
            s.y += dy / len * by;
        }
    } else {
        TSeg& g = s.segs.back();
        double fx, fy;
        if (g.bezier) {
            fx = g.c2x;
            fy = g.c2y;
        } else if (s.segs.size() > 1) {
            fx = s.segs[s.segs.size() - 2].x;
            fy = s.segs[s.segs.size() - 2].y;
        } else {
            fx = s.x;
            fy = s.y;
        }
        double dx = fx - g.x, dy = fy - g.y, len = std::hypot(dx, dy);
        if (len > by * 1.5) {
            g.x += dx / len * by;
            g.y += dy / len * by;
        }
    }
}

// Direction (unit) with which a subpath leaves its start (pointing back to the start) or
// arrives at its end; false for a zero-length end.
bool EndDirection(const TSub& s, bool atStart, double& ux, double& uy, double& tipX, double& tipY)
{
    if (s.segs.empty())
        return false;
    double fromX, fromY;
    if (atStart) {
        tipX = s.x;
        tipY = s.y;
        const TSeg& g = s.segs.front();
        fromX = g.x;
        fromY = g.y;
        // A control point lying on the tip gives no direction; the segment's far end is used
        // instead.
        if (g.bezier && std::hypot(g.c1x - tipX, g.c1y - tipY) > 1e-9) {
            fromX = g.c1x;
            fromY = g.c1y;
        }
    } else {
        const TSeg& g = s.segs.back();
        tipX = g.x;
        tipY = g.y;
        if (g.bezier && std::hypot(g.c2x - tipX, g.c2y - tipY) > 1e-9) {
            fromX = g.c2x;
            // For a straight last segment, or a curve whose second control point is on the tip,
            // the direction comes from the point before the end: the previous segment's end, or
            // the start when there is only one segment.
            fromY = g.c2y;
        } else if (s.segs.size() > 1) {
            fromX = s.segs[s.segs.size() - 2].x;
            fromY = s.segs[s.segs.size() - 2].y;
        } else {
            fromX = s.x;
            fromY = s.y;
        }
    }
    double dx = tipX - fromX, dy = tipY - fromY, len = std::hypot(dx, dy);
    if (!(len > 1e-9))
        return false;
    ux = dx / len;
    uy = dy / len;
    return true;
}

Pen MakePen(const LineStyle& line, const RenderContext& ctx)
{
    Pen pen;
    pen.width = line.width > 0 ? line.width * ctx.targetPerPoint : 1.0; // 0 is a hairline
    // An unusable width becomes 0, which RenderPath takes as no line and no arrowheads.
    if (!std::isfinite(pen.width) || pen.width <= 0)
        pen.width = 0;
    // Dash lengths are multiples of the line width: a 3 on a pen 2 units wide is 6 target units.
    // They must follow the final width set above.
    for (double d : DashPattern(line.dashing))
        pen.dashes.push_back(d * pen.width);
    pen.cap = line.cap;
    pen.join = line.join;
    pen.miterLimit = line.miterLimit;
    pen.color = line.color;
    pen.compound = line.compound != 0;
    return pen;
}

// The picture's own shape in one colour: its alpha kept, its colour the shadow's (premultiplied).
std::shared_ptr<const Raster> Silhouette(const Raster& picture, const Rgba& color)
{
    std::shared_ptr<Raster> out = Raster::make(picture.width, picture.height);
    if (!out)
        return nullptr;
    auto channel = [](double v) { return std::uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    const std::uint32_t r = channel(color.r), g = channel(color.g), b = channel(color.b);
    for (size_t i = 0; i < picture.px.size() && i < out->px.size(); ++i) {
        const std::uint32_t a = picture.px[i] >> 24;
        // Colour times alpha, divided by 255 with rounding: 200 at alpha 128 gives 25727 / 255 =
        // 100. The shadow colour's own alpha is not used here; the callers put it in the paint's
        // opacity.
        out->px[i] = a << 24 | (r * a + 127) / 255 << 16 | (g * a + 127) / 255 << 8 | (b * a + 127) / 255;
    }
    out->opaque = picture.opaque;
    return out;
}

// The shadow: the outline filled and stroked in the shadow's colour, and a picture's shape where
// the outline is not filled, mapped by the shadow's scale and skew and moved by its offset.
void Shadow(Canvas& canvas, const DevPath& fill, const DevPath& stroke, const std::vector<DevPath>& arrows,
            const ShapeStyle& style, const Pen& pen, const RenderContext& ctx, const Paint* picture,
            const DevPath& pictureArea, const Paint* fillPaint)
{
    const ShadowStyle& s = style.shadow;
    // The scale and skew act in the page's axes about the top left corner of the box, which on
    // the target is the corner the viewport maps the page's top left to.
    const Affine& v = ctx.logicalToTarget;
    Affine shape;
    double l = 0, t = 0, r = 0, b = 0;
    // The box that anchors the scale and skew comes from the interior, else from the outline, else
    // from the picture's area.
    const DevPath& outline = !fill.empty() ? fill : !stroke.empty() ? stroke : pictureArea;
    const bool mapped = (s.scaleX != 1 || s.scaleY != 1 || s.skewX != 0 || s.skewY != 0) && v.invertible() &&
                        outline.bounds(l, t, r, b);
    if (mapped) {
        Affine linear = v;
        // Only the viewport's linear part is used; its translation is replaced by the anchor
        // corner.
        linear.e = linear.f = 0;
        Affine page;
        page.a = s.scaleX;
        page.c = s.skewX;
        page.b = s.skewY;
        page.d = s.scaleY;
        // Where the viewport mirrors an axis, the page's left or top lands on the larger target
        // coordinate, so the anchor is taken from that side.
        const double ox = linear.a < 0 ? r : l, oy = linear.d < 0 ? b : t;
        // Moves the anchor to the origin, goes back to page axes, scales and skews there, returns
        // to target axes and, on the next line, moves the anchor back. The corner therefore stays
        // where it was, and a mirrored viewport does not reverse the skew.
        shape = Affine::then(Affine::then(Affine::then(Affine::translate(-ox, -oy), linear.inverse()), page), linear);
        shape = Affine::then(shape, Affine::translate(ox, oy));
        if (!shape.finite())
            return;
    }
    // Draws one copy of the shadow. Its offset goes from points to logical units to target units
    // as a vector, so the viewport's translation does not enter into it.
    auto draw = [&](double dxPt, double dyPt, const Rgba& color) {
        double dx = dxPt * ctx.logicalPerPoint, dy = dyPt * ctx.logicalPerPoint;
        ctx.logicalToTarget.applyVector(dx, dy);
        if (!Finite(dx, dy))
            return;
        // The offset comes after the scale and skew, so it is not itself enlarged or slanted.
        const Affine to = Affine::then(shape, Affine::translate(dx, dy));
        auto place = [&](const DevPath& path) { return mapped ? path.transformed(to) : path.translated(dx, dy); };
        Paint p = SolidPaint(color);
        if (style.fill.on && fillPaint && fillPaint->kind == Paint::Kind::Image && fillPaint->image) {
            // A picture fill casts its picture's shape, as clear as the picture is.
            Paint shape = *fillPaint;
            shape.image = Silhouette(*fillPaint->image, color);
            // The records and the JPEG bytes carry the picture's own colours, and a canvas may
            // prefer them to the raster, so they must not go along with the silhouette.
            shape.metafile = nullptr;
            shape.jpeg = nullptr;
            shape.opacity = color.a * fillPaint->opacity;
            // The paint's geometry is in path units, so its matrix has to be extended by the same
            // move as the path, or the silhouette would stay behind.
            shape.toTarget = Affine::then(fillPaint->toTarget, to);
            if (shape.image)
                canvas.fill(place(fill), style.evenOdd, shape);
        } else if (style.fill.on) {
            // A solid fill casts a shadow as clear as itself.
            Paint solid = p;
            // A fill at alpha 0.5 with a shadow colour at 0.5 casts one at 0.25. Gradients and
            // other types that reach this branch keep the shadow colour's alpha.
            if (style.fill.type == 0)
                solid.color.a *= std::clamp(style.fill.color.a, 0.0, 1.0);
            canvas.fill(place(fill), style.evenOdd, solid);
        } else if (picture) {
            Paint shape = *picture;
            shape.image = Silhouette(*picture->image, color);
            shape.jpeg = nullptr;
            shape.opacity = color.a;
            shape.toTarget = Affine::then(picture->toTarget, to);
            if (shape.image)
                canvas.fill(place(pictureArea), style.evenOdd, shape);
        }
        if (style.line.on) {
            Pen sp = pen;
            sp.color = color;
            canvas.stroke(place(stroke), sp);
            for (const DevPath& a : arrows)
                canvas.fill(place(a), false, p);
        }
    };
    switch (s.type) {
    case 1: // double
        // The highlight copy goes first, so the main shadow covers it where they overlap.
        draw(s.dx2, s.dy2, s.highlight);
        draw(s.dx, s.dy, s.color);
        break;
    case 5: // emboss or engrave
        // The highlight is offset the opposite way: with dx = dy = 1 it lies at (-1, -1) and the
        // shadow at (1, 1).
        draw(-s.dx, -s.dy, s.highlight);
        draw(s.dx, s.dy, s.color);
        break;
    default:
        draw(s.dx, s.dy, s.color);
        break;
    }
}

} // namespace

void RenderPath(Canvas& canvas, const std::vector<Subpath>& subpaths, const ShapeStyle& style,
                const RenderContext& ctx)
{
    if (!ctx.toTarget.finite())
        return;
    std::vector<TSub> subs = ToTarget(subpaths, ctx.toTarget);
    if (subs.empty())
        return;
    // Taken before the arrowheads shorten any end, so the interior keeps the path's true shape.
    DevPath fill = FillPath(subs);
    Pen pen = MakePen(style.line, ctx);

    // Arrowheads at the open ends of the outline.
    std::vector<DevPath> filledArrows, openArrows;
    if (style.line.on && pen.width > 0) {
        TSub* first = nullptr;
        TSub* last = nullptr;
        // The start arrow belongs to the first open subpath and the end arrow to the last; with
        // one open subpath they are the same. Closed subpaths have no ends and get none.
        for (TSub& s : subs) {
            if (s.closed || s.segs.empty())
                continue;
            if (!first)
                first = &s;
            last = &s;
        }
        // Heads are sized from at least 1.5 points, so a thin line still has one that can be seen:
        // a 0.25 point line with factor 3 gets 4.5 points. The style's sizes 0, 1 and 2 pick the
        // factors 2, 3 and 5.
        double base = std::max(pen.width, 1.5 * ctx.targetPerPoint);
        const double factor[3] = {2, 3, 5};
        auto place = [&](TSub* s, bool atStart, int kind, int w, int l) {
            if (!s || kind <= 0 || kind > 5)
                return;
            // An end whose segment is not outlined has no line for a head to sit on.
            if (!(atStart ? s->segs.front().edge : s->segs.back().edge))
                return;
            double ux, uy, tx, ty;
            if (!EndDirection(*s, atStart, ux, uy, tx, ty))
                return;
            Arrow a = MakeArrow(kind, tx, ty, ux, uy, base * factor[w], base * factor[l], pen.width);
            // The direction and the tip must be read before this call, which moves the end point.
            Shorten(*s, atStart, a.shorten);
            (a.open ? openArrows : filledArrows).push_back(std::move(a.shape));
        };
        place(first, true, style.line.startArrow, style.line.startWidth, style.line.startLength);
        // Sees the subpath as the start arrow left it. On a single line of length 10 with 4 to
        // take off at each end, the start moves, 6 remain, and the end stays put because 6 is not
        // more than 1.5 times 4.
        place(last, false, style.line.endArrow, style.line.endWidth, style.line.endLength);
    }
    // Built only now, so that it runs between the shortened ends.
    DevPath stroke = StrokePath(subs);

    // The picture over the path's box, clipped by the fill.
    Paint picture;
    DevPath pictureArea;
    double l, t, r, b;
    // When there is an interior, only closed subpaths set the picture's box, and a path with none
    // closed shows no picture. When there is none, the points of all subpaths count.
    if (style.picture > 0 && ctx.picture && LocalBounds(subpaths, !fill.empty(), l, t, r, b)) {
        double scale = ctx.toTarget.scale();
        int tw = std::clamp(int(std::ceil(std::fabs(r - l) * scale)), 1, kMaxPictureSide);
        int th = std::clamp(int(std::ceil(std::fabs(b - t) * scale)), 1, kMaxPictureSide);
        std::shared_ptr<const Picture> records = ctx.metafile ? ctx.metafile(style.picture) : nullptr;
        // A metafile the canvas plays needs no raster, except for a shadow of its pixels or a
        // picture seen through (the canvas plays metafiles opaque).
        std::shared_ptr<const Raster> img;
        if (!records || !canvas.playsMetafiles() || style.shadow.on || style.pictureOpacity < 1)
            img = ctx.picture(style.picture, tw, th);
        if (img || (records && canvas.playsMetafiles())) {
            picture.kind = Paint::Kind::Image;
            picture.image = std::move(img);
            picture.metafile = std::move(records);
            if (ctx.jpeg)
                picture.jpeg = ctx.jpeg(style.picture);
            picture.toTarget = ctx.toTarget;
            picture.opacity = style.pictureOpacity;
            // A cropped picture spreads over a larger box, of which the shape's box shows the
            // part the crop leaves.
            const double w = (r - l) / (1 - style.cropLeft - style.cropRight);
            const double h = (b - t) / (1 - style.cropTop - style.cropBottom);
            picture.outer[0] = l - style.cropLeft * w;
            picture.outer[1] = t - style.cropTop * h;
            picture.outer[2] = r + style.cropRight * w;
            picture.outer[3] = b + style.cropBottom * h;
            pictureArea = fill;
            // With no interior to clip by, the box itself is used. Its corners are mapped one by
            // one, so a rotated or skewed matrix is followed.
            if (pictureArea.empty()) {
                double x[4] = {l, r, r, l}, y[4] = {t, t, b, b};
                for (int i = 0; i < 4; ++i) {
                    ctx.toTarget.apply(x[i], y[i]);
                    i ? pictureArea.lineTo(x[i], y[i]) : pictureArea.moveTo(x[i], y[i]);
                }
                pictureArea.close();
            }
        }
    }

    if (style.shadow.on) {
        std::vector<DevPath> arrowsForShadow = filledArrows;
        Paint fillPaint;
        // `records` is left at false because the silhouette needs pixels. The box variables are
        // reused, which is possible since the picture's box has already been copied into its
        // paint.
        const bool painted = style.fill.on && !fill.empty() && LocalBounds(subpaths, false, l, t, r, b) &&
                             FillPaint(style.fill, l, t, r, b, ctx, fillPaint);
        Shadow(canvas, fill, stroke, arrowsForShadow, style, pen, ctx, picture.image ? &picture : nullptr,
               pictureArea, painted ? &fillPaint : nullptr);
    }
    if (style.fill.on && !fill.empty() && LocalBounds(subpaths, false, l, t, r, b)) {
        // A second paint, separate from the shadow's: this one may hold only a metafile when the
        // canvas plays records.
        Paint paint;
        if (FillPaint(style.fill, l, t, r, b, ctx, paint, canvas.playsMetafiles()))
            canvas.fill(fill, style.evenOdd, paint);
    }
    if (picture.image || picture.metafile)
        canvas.fill(pictureArea, style.evenOdd, picture);
    if (style.line.on && pen.width > 0) {
        canvas.stroke(stroke, pen);
        Paint arrowPaint = SolidPaint(style.line.color);
        for (const DevPath& a : filledArrows)
            canvas.fill(a, false, arrowPaint);
        Pen open = pen;
        // The head of an open arrow is drawn as one solid stroke; dashes or a double line would
        // break up so small a shape.
        open.dashes.clear();
        open.compound = false;
        for (const DevPath& a : openArrows)
            canvas.stroke(a, open);
    }
}

void RenderBackground(Canvas& canvas, double l, double t, double r, double b, const ShapeStyle& style,
                      const RenderContext& ctx)
{
    if (!style.fill.on || !ctx.toTarget.finite())
        return;
    Subpath box;
    box.x = l;
    box.y = t;
    // The edges are flagged as not outlined; only the interior of this box is used.
    box.segments = {Segment{false, 0, 0, 0, 0, r, t, false}, Segment{false, 0, 0, 0, 0, r, b, false},
                    Segment{false, 0, 0, 0, 0, l, b, false}, Segment{false, 0, 0, 0, 0, l, t, false}};
    box.closed = true;
    std::vector<TSub> subs = ToTarget({box}, ctx.toTarget);
    Paint paint;
    // The corners may come in either order, so they are sorted to keep the gradient fractions and
    // tile positions measured from the left and top.
    if (!subs.empty() && FillPaint(style.fill, std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b), ctx,
                                   paint, canvas.playsMetafiles()))
        canvas.fill(FillPath(subs), false, paint);
}

void RenderFeedback(Canvas& canvas, const std::vector<Subpath>& subpaths, const RenderContext& ctx)
{
    std::vector<TSub> subs = ToTarget(subpaths, ctx.toTarget);
    // All segments are shown in the feedback, including those the style would leave without an
    // outline.
    for (TSub& s : subs)
        for (TSeg& g : s.segs)
            g.edge = true;
    Pen pen;
    // One target unit wide whatever the line style is; no fill, arrowhead or shadow is drawn.
    pen.width = 1;
    pen.invert = true;
    canvas.stroke(StrokePath(subs), pen);
}

} // namespace qvgfx
