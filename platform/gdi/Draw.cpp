// Lines, shapes, fills and the classic 3-D helpers, drawn with cairo in device space.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.inl"
#include "platform/gdi/ShapePath.inl"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv::gdi {

// Implements GDI's drawing calls on top of cairo. The vector-shape calls build a device-space
// ShapePath from logical points and hand it to renderShape, which either appends it to an open
// path or fills and strokes it through a Painter. A Painter picks the cairo context, applies the
// clip and, for raster operations, merges a scratch image into the target when it is destroyed, so
// results are complete only after its scope ends. Pixel-level calls such as SetPixel and
// ExtFloodFill skip the Painter and edit the surface through Pixels, bracketing the work with the
// same pull and push of DIB bits. Calls made while an EMF recorder is attached write their record
// before drawing. The 3-D helpers at the end are composed from these public calls, so the global
// lock is taken again by the thread that already holds it and must allow that.
Pixels::Pixels(cairo_surface_t* s)
{
    if (!s || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE)
        return;
    // cairo may still hold pending drawing, so it has to be flushed before the bytes are read or
    // written directly. Surfaces that are not images, such as a PDF page, have returned above and
    // leave the object empty, which callers test with !px.
    cairo_surface_flush(s);
    surface = s;
    data = cairo_image_surface_get_data(s);
    width = cairo_image_surface_get_width(s);
    height = cairo_image_surface_get_height(s);
    stride = cairo_image_surface_get_stride(s);
}

// Must follow direct writes through row(). cairo may otherwise go on using what it cached about
// the surface before the change.
void Pixels::markDirty() const
{
    if (surface)
        cairo_surface_mark_dirty(surface);
}

// Combines pen p and destination d bit by bit. An unlisted mode behaves as R2_COPYPEN and returns
// the pen.
uint32_t rop2(int mode, uint32_t p, uint32_t d)
{
    uint32_t r;
    switch (mode) {
    case R2_BLACK: r = 0; break;
    case R2_NOTMERGEPEN: r = ~(p | d); break;
    case R2_MASKNOTPEN: r = ~p & d; break;
    case R2_NOTCOPYPEN: r = ~p; break;
    case R2_MASKPENNOT: r = p & ~d; break;
    case R2_NOT: r = ~d; break;
    case R2_XORPEN: r = p ^ d; break;
    case R2_NOTMASKPEN: r = ~(p & d); break;
    case R2_MASKPEN: r = p & d; break;
    case R2_NOTXORPEN: r = ~(p ^ d); break;
    case R2_NOP: r = d; break;
    case R2_MERGENOTPEN: r = ~p | d; break;
    case R2_MERGEPENNOT: r = p | ~d; break;
    case R2_MERGEPEN: r = p | d; break;
    case R2_WHITE: r = 0xFFFFFFFF; break;
    default: r = p; break;
    }
    // The logic also runs over the alpha byte and can clear it: with R2_XORPEN two opaque pixels
    // give FF ^ FF = 00. Forcing it back to FF keeps the result opaque.
    return r | 0xFF000000u;
}

// Evaluates a ternary raster operation for 32 pixel bits at once. The common codes are answered
// directly and the rest go through the truth table below. Unlike rop2 the alpha byte is not
// forced, so code 0x00 returns a pixel whose alpha is 0 as well.
uint32_t rop3(BYTE code, uint32_t p, uint32_t s, uint32_t d)
{
    switch (code) {
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFF;
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x55: return ~d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x5A: return p ^ d;
    case 0x33: return ~s;
    case 0xAA: return d;
    default: break;
    }
    // Bit i of the code is the result for the input combination p = bit 2 of i, s = bit 1, d = bit
    // 0. Each set bit adds the positions where that combination occurs. For 0xB8, bits 3, 4, 5 and
    // 7 are set, which yields d where s is 1 and p where s is 0.
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (code & (1 << i))
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r;
}

// Limits cr to the DC's clip region, whose rectangles are already in device pixels. A null clip
// means no limit, while a clip with an empty list means nothing may be drawn.
void applyClip(const Dc& dc, cairo_t* cr)
{
    if (!dc.st.clip)
        return;
    for (const RECT& r : dc.st.clip->rects)
        cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    // An area of zero size makes cairo_clip shut out all drawing, which is what an empty region
    // calls for.
    if (dc.st.clip->rects.empty())
        cairo_rectangle(cr, 0, 0, 0, 0);
    cairo_clip(cr);
}

namespace {

// Builds the 8 by 8 tile for a hatched brush. With an opaque background mode the gaps take the
// background colour; otherwise they are 0, fully transparent, which is why the tile needs an alpha
// channel. Since y grows downwards, x == y is the diagonal that falls to the right.
SurfacePtr hatchTile(const Dc& dc, const Brush& b, COLORREF color)
{
    SurfacePtr t = newImage(8, 8, CAIRO_FORMAT_ARGB32);
    Pixels px(t.get());
    uint32_t fg = toPixel(color);
    uint32_t bg = dc.st.bkMode == OPAQUE ? toPixel(resolveColor(dc, dc.st.bkColor)) : 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool on = false;
            switch (b.hatch) {
            case HS_HORIZONTAL: on = y == 7; break;
            case HS_VERTICAL: on = x == 7; break;
            case HS_FDIAGONAL: on = x == y; break;
            case HS_BDIAGONAL: on = x + y == 7; break;
            case HS_CROSS: on = x == 7 || y == 7; break;
            case HS_DIAGCROSS: on = x == y || x + y == 7; break;
            default: break;
            }
            px.row(y)[x] = on ? fg : bg;
        }
    px.markDirty();
    return t;
}

// Colours a monochrome pattern from the DC: black pixels become the text colour and the others the
// background colour. The tile is built anew at each use, so a later change of the DC colours shows
// in the next drawing.
SurfacePtr monoTile(const Dc& dc, cairo_surface_t* src)
{
    int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    SurfacePtr t = newImage(w, h);
    Pixels in(src), out(t.get());
    uint32_t fg = toPixel(resolveColor(dc, dc.st.textColor)), bg = toPixel(resolveColor(dc, dc.st.bkColor));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.row(y)[x] = (in.row(y)[x] & 0xFFFFFF) ? bg : fg;
    out.markDirty();
    return t;
}

} // namespace

// Makes the brush the source of cr, as a repeating tile or a plain colour. BS_NULL has no case
// here and would end as a solid colour, so callers must rule it out first.
void setBrushSource(const Dc& dc, cairo_t* cr, const Brush& b)
{
    COLORREF color = resolveColor(dc, b.dcBrush ? dc.st.dcBrushColor : b.color);
    SurfacePtr tile;
    cairo_surface_t* src = nullptr;
    switch (b.style) {
    case BS_HATCHED:
        tile = hatchTile(dc, b, color);
        src = tile.get();
        break;
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT:
        if (b.monoPattern && b.pattern) {
            tile = monoTile(dc, b.pattern.get());
            src = tile.get();
        } else {
            src = b.pattern.get();
        }
        break;
    default:
        break;
    }
    // Reached for solid brushes and also for a pattern brush that has no surface, which then
    // paints in its plain colour.
    if (!src) {
        setSource(cr, color);
        return;
    }
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(src);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
    cairo_matrix_t m;
    // A cairo pattern matrix maps from the drawing to the tile, hence the minus signs. With a
    // brush origin of (3, 0), device column 3 samples tile column 0.
    cairo_matrix_init_translate(&m, -dc.st.brushOrg.x, -dc.st.brushOrg.y);
    cairo_pattern_set_matrix(pat, &m);
    cairo_set_source(cr, pat);
    // The context keeps its own reference to the pattern, and the pattern one to its surface, so
    // both the local pattern and the temporary tile can be released here.
    cairo_pattern_destroy(pat);
}

// Renders the brush for the device rectangle at (x, y) into a row-by-row array of w * h pixels. A
// null brush or a failed image gives zeros, meaning transparent, and a width or height of zero or
// less gives an empty array.
std::vector<uint32_t> brushPixels(const Dc& dc, const Brush& b, int x, int y, int w, int h)
{
    std::vector<uint32_t> out(size_t(std::max(w, 0)) * size_t(std::max(h, 0)), 0);
    if (b.style == BS_NULL || w <= 0 || h <= 0)
        return out;
    SurfacePtr s = newImage(w, h, CAIRO_FORMAT_ARGB32);
    if (!s)
        return out;
    cairo_t* cr = cairo_create(s.get());
    // Moves device point (x, y) to the image's corner while keeping the tile phase. It has to come
    // before setBrushSource, because cairo ties a source to the transform in force when it is set.
    cairo_translate(cr, -x, -y);
    setBrushSource(dc, cr, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    Pixels px(s.get());
    for (int r = 0; r < h; ++r)
        std::copy(px.row(r), px.row(r) + w, out.begin() + ptrdiff_t(r) * w);
    return out;
}

// Opens a drawing session on the DC's target. If there is no usable target, or the operation is
// R2_NOP, no context is created and callers must test the Painter before using it.
Painter::Painter(Dc& dc, bool useRop2) : dc_(dc)
{
    cairo_surface_t* t = dc.target();
    // A failed surface takes no drawing; a context made on it would only report the failure.
    if (!t || cairo_surface_status(t) != CAIRO_STATUS_SUCCESS)
        return;
    // Takes in the current DIB bits before anything is drawn; the destructor pushes the result
    // back. Without the pull, changes made straight to the bits would be overwritten by that push.
    if (Bitmap* bm = dc.bitmap(); bm && bm->dib)
        bm->pullFromBits();
    rop_ = useRop2 ? dc.st.rop2 : R2_COPYPEN;
    if (rop_ == R2_NOP)
        return;
    bool vector = dc.isVector();
    if (vector && rop_ != R2_BLACK && rop_ != R2_WHITE)
        rop_ = R2_COPYPEN; // a PDF page has no destination pixels to combine with
    // cairo has no matching bitwise operators, so other modes draw on a transparent image first.
    // It is as large as the target, so coordinates need no shift, and the destructor combines the
    // two.
    if (rop_ != R2_COPYPEN && !vector) {
        scratch_ = newImage(cairo_image_surface_get_width(t), cairo_image_surface_get_height(t),
                            CAIRO_FORMAT_ARGB32);
        if (!scratch_)
            return;
        cr_ = cairo_create(scratch_.get());
    } else {
        cr_ = cairo_create(t);
    }
    // On raster targets a pixel is either fully covered or untouched, as GDI draws it. Blended
    // edges would also have no clear meaning in a bitwise combination.
    if (!vector)
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    // Has to run before the fill rule is set. cairo_clip uses the current rule, and under the
    // default winding rule overlapping clip rectangles join, whereas even-odd would cut out the
    // overlap.
    applyClip(dc, cr_);
    cairo_set_fill_rule(cr_, dc.st.polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
}

// Finishes the session by merging the scratch image, if there is one, and writing DIB bits back.
// Fill and outline drawn in one session meet the destination once: under R2_XORPEN an outline
// pixel replaces the fill in the scratch image and is then XORed a single time.
Painter::~Painter()
{
    if (cr_) {
        cairo_destroy(cr_);
        if (scratch_) {
            Pixels src(scratch_.get()), dst(dc_.target());
            bool vector = dc_.isVector();
            for (int y = 0; y < dst.height && !vector; ++y) {
                uint32_t* s = src.row(y);
                uint32_t* d = dst.row(y);
                // Alpha tells where the scratch image was drawn on. Pixels below half coverage
                // leave the destination as it was.
                for (int x = 0; x < dst.width; ++x)
                    if ((s[x] >> 24) >= 128)
                        d[x] = rop2(rop_, s[x], d[x]);
            }
            dst.markDirty();
        } else {
            cairo_surface_flush(dc_.target());
        }
    }
    if (Bitmap* bm = dc_.bitmap(); bm && bm->dib)
        bm->pushToBits();
}

} // namespace qv::gdi

using namespace qv::gdi;

namespace {

// Pen set-up on a context; false for a null pen.
bool setupPen(Dc& dc, cairo_t* cr, double& widthOut)
{
    Pen* pen = penOf(dc.st.pen);
    if (!pen)
        return false;
    DWORD style = pen->style & PS_STYLE_MASK;
    if (style == PS_NULL)
        return false;
    // Extended pens state whether they are geometric; a plain pen counts as geometric once its
    // logical width is above 1. This decides how caps, joins and dashes are worked out below.
    bool geometric = pen->type == OBJ_EXTPEN ? (pen->style & PS_TYPE_MASK) == PS_GEOMETRIC : pen->width > 1;
    double scale = toDevice(dc.st).scale();
    double w = 1;
    // Widths are logical and follow the transform, rounded to whole pixels but never under one:
    // width 3 at scale 2 gives 6. A plain pen of width 0 and an extended cosmetic pen stay at one
    // pixel whatever the scale.
    if (pen->type == OBJ_EXTPEN ? geometric : pen->width > 0)
        w = std::max(1.0, std::round(pen->width * scale));
    // At 600 dpi, for example, this gives 600 / 150 = 4 device pixels.
    if (dc.kind == DcKind::Printer && w <= 1 && !geometric)
        w = std::max(1.0, dc.dpiX / 150.0); // hairlines stay visible on paper
    widthOut = w;
    cairo_set_line_width(cr, w);
    COLORREF color = resolveColor(dc, pen->dcPen ? dc.st.dcPenColor : pen->color);
    setSource(cr, color);
    if (geometric || pen->type == OBJ_EXTPEN) {
        switch (pen->style & PS_ENDCAP_MASK) {
        case PS_ENDCAP_SQUARE: cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE); break;
        case PS_ENDCAP_FLAT: cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT); break;
        // A round cap on a one-pixel line would only lengthen it, so such lines end flat.
        default: cairo_set_line_cap(cr, w > 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT); break;
        }
        switch (pen->style & PS_JOIN_MASK) {
        case PS_JOIN_BEVEL: cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL); break;
        case PS_JOIN_MITER:
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
            cairo_set_miter_limit(cr, dc.st.miterLimit);
            break;
        default: cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND); break;
        }
    } else {
        cairo_set_line_cap(cr, w > 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, w > 1 ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
    }
    // Dash lengths are kept in units until the end: the pen width for geometric pens, one device
    // pixel for the rest. A geometric PS_DASH pen 4 pixels wide turns {3, 1} into 12 on and 4 off.
    double unit = geometric ? w : 1;
    std::vector<double> dash;
    switch (style) {
    case PS_DASH: dash = geometric ? std::vector<double>{3, 1} : std::vector<double>{18, 6}; break;
    case PS_DOT: dash = geometric ? std::vector<double>{1, 1} : std::vector<double>{3, 3}; break;
    case PS_DASHDOT: dash = geometric ? std::vector<double>{3, 1, 1, 1} : std::vector<double>{9, 6, 3, 6}; break;
    case PS_DASHDOTDOT:
        dash = geometric ? std::vector<double>{3, 1, 1, 1, 1, 1} : std::vector<double>{9, 3, 3, 3, 3, 3};
        break;
    case PS_ALTERNATE: dash = {1, 1}; break;
    case PS_USERSTYLE:
        // Dividing by the unit cancels the multiplication below, so user lengths follow the
        // transform and not the pen width: length 10 at scale 2 ends as 20. Zero entries are
        // raised to 0.5, since cairo puts the context into an error state when a dash array is all
        // zeros.
        for (DWORD d : pen->user)
            dash.push_back(std::max<double>(d, 0.5) * (geometric ? scale : 1) / unit);
        break;
    default: break;
    }
    for (double& d : dash)
        d *= unit;
    if (!dash.empty())
        cairo_set_dash(cr, dash.data(), static_cast<int>(dash.size()), 0);
    else
        cairo_set_dash(cr, nullptr, 0, 0);
    return true;
}

// Replays the parallel arrays of points and type bytes as cairo path calls. The off value shifts
// each coordinate so that strokes can be centred on pixels. A Bezier takes three consecutive
// entries, and one without enough entries after it is drawn as a line.
void addToCairo(cairo_t* cr, const ShapePath& sp, double off)
{
    size_t n = sp.pts.size();
    for (size_t i = 0; i < n; ++i) {
        BYTE t = sp.types[i] & ~PT_CLOSEFIGURE;
        auto [x, y] = sp.pts[i];
        if (t == PT_MOVETO) {
            cairo_move_to(cr, x + off, y + off);
        } else if (t == PT_BEZIERTO && i + 2 < n) {
            cairo_curve_to(cr, x + off, y + off, sp.pts[i + 1].first + off, sp.pts[i + 1].second + off,
                           sp.pts[i + 2].first + off, sp.pts[i + 2].second + off);
            // This leaves i on the curve's end point, so the close flag tested below is the one
            // stored with that point.
            i += 2;
        } else {
            cairo_line_to(cr, x + off, y + off);
        }
        if (sp.types[i] & PT_CLOSEFIGURE)
            cairo_close_path(cr);
    }
}

} // namespace

namespace qv::gdi {

// The common end of the vector-shape calls. The shape is already in device space, and any EMF
// record has been written by the caller. While a path is open the shape is only collected, and
// neither brush nor pen is used.
void renderShape(Dc& dc, const ShapePath& sp, bool fill, bool stroke)
{
    if (dc.path.open) {
        appendToPath(dc, sp);
        return;
    }
    // A DC that only records has no surface to draw on.
    if (dc.emf && !dc.target())
        return;
    Painter p(dc);
    if (!p)
        return;
    cairo_t* cr = p.cr();
    Brush* brush = fill ? brushOf(dc.st.brush) : nullptr;
    // The interior goes first so that the outline lies on top. cairo_fill consumes the path, which
    // is why it is built again for the stroke, this time with the pixel offset.
    if (brush && brush->style != BS_NULL) {
        addToCairo(cr, sp, 0);
        setBrushSource(dc, cr, *brush);
        cairo_fill(cr);
    }
    double w = 1;
    if (stroke && setupPen(dc, cr, w)) {
        // A line of odd width centred on a whole coordinate would straddle two pixel rows. Half a
        // pixel puts it squarely on one: width 1 or 3 gives 0.5, width 2 gives 0.
        double off = std::fmod(w, 2.0) == 1.0 ? 0.5 : 0.0;
        Pen* pen = penOf(dc.st.pen);
        DWORD style = pen->style & PS_STYLE_MASK;
        addToCairo(cr, sp, off);
        // In opaque mode the gaps of a dashed line show the background colour, so a solid line in
        // that colour goes underneath. Save and restore bring back the pen's dash and colour, and
        // the preserved path is stroked a second time. The range test leaves out PS_ALTERNATE and
        // PS_USERSTYLE.
        if (dc.st.bkMode == OPAQUE && style >= PS_DASH && style <= PS_DASHDOTDOT) {
            cairo_save(cr);
            cairo_set_dash(cr, nullptr, 0, 0);
            setSource(cr, resolveColor(dc, dc.st.bkColor));
            cairo_stroke_preserve(cr);
            cairo_restore(cr);
        }
        cairo_stroke(cr);
    }
}

// Fills a rectangle given in device coordinates, with r and bt exclusive. With useRop2 false the
// DC's raster operation is ignored and the brush simply covers what was there.
void fillDeviceRect(Dc& dc, const Brush& b, double l, double t, double r, double bt, bool useRop2)
{
    if (b.style == BS_NULL)
        return;
    Painter p(dc, useRop2);
    if (!p)
        return;
    cairo_rectangle(p.cr(), l, t, r - l, bt - t);
    setBrushSource(dc, p.cr(), b);
    cairo_fill(p.cr());
}

// Maps a logical rectangle to its bounding box in device pixels. The result is ordered even when
// an axis is flipped: left 0 and right 10 under a horizontal scale of -1 become left -10 and right
// 0.
RECT deviceRect(const Dc& dc, const RECT& r)
{
    // All four corners: under a turning world transform two opposite ones may nearly meet.
    Affine a = toDevice(dc.st);
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    const double corners[4][2] = {{double(r.left), double(r.top)}, {double(r.right), double(r.top)},
                                  {double(r.left), double(r.bottom)}, {double(r.right), double(r.bottom)}};
    for (const auto& c : corners) {
        double x = c[0], y = c[1];
        a.apply(x, y);
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    return RECT{dround(x0), dround(y0), dround(x1), dround(y1)};
}

} // namespace qv::gdi

// Sets the current position, kept in logical units, and hands back the old one if asked. With a
// path open it also starts a new figure there.
BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    if (lppt)
        *lppt = dc->st.cur;
    dc->st.cur = {x, y};
    if (dc->emf)
        emfSimple(*dc, EMR_MOVETOEX, {DWORD(x), DWORD(y)});
    if (dc->path.open) {
        ShapePath sp(toDevice(dc->st));
        sp.moveTo(x, y);
        appendToPath(*dc, sp);
    }
    return TRUE;
}

BOOL WINAPI LineTo(HDC hdc, int x, int y)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    if (dc->emf)
        emfSimple(*dc, EMR_LINETO, {DWORD(x), DWORD(y)});
    ShapePath sp(toDevice(dc->st));
    // In an open path the line must continue the current figure. A moveTo here, as used for direct
    // drawing, would start a new one and break the outline apart.
    if (dc->path.open)
        sp.lineToFromCurrent(*dc, x, y);
    else {
        sp.moveTo(dc->st.cur.x, dc->st.cur.y);
        sp.lineTo(x, y);
    }
    renderShape(*dc, sp, false, true);
    // Updated only after the shape is built, because the line starts at the old position.
    dc->st.cur = {x, y};
    return TRUE;
}

namespace {

// Shared by the polyline and polygon calls. apt holds the points of all figures one after another
// and counts gives the length of each. They go into a single shape, so the fill rule works across
// figures: under the alternate rule, a polygon inside another leaves a hole. A count below 2 ends
// the call before anything is drawn.
BOOL polyShape(HDC hdc, const POINT* apt, const DWORD* counts, size_t nPolys, bool closed, bool fill, DWORD emr)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !apt || !counts)
        return FALSE;
    if (dc->emf)
        emfPoly(*dc, emr, apt, counts, nPolys);
    ShapePath sp(toDevice(dc->st));
    size_t k = 0;
    for (size_t i = 0; i < nPolys; ++i) {
        DWORD n = counts[i];
        if (n < 2)
            return FALSE;
        sp.moveTo(apt[k].x, apt[k].y);
        for (DWORD j = 1; j < n; ++j)
            sp.lineTo(apt[k + j].x, apt[k + j].y);
        if (closed)
            sp.close();
        // Moves on to the next figure's first point: with counts {3, 4} the figures start at
        // indexes 0 and 3.
        k += n;
    }
    renderShape(*dc, sp, fill, true);
    return TRUE;
}

} // namespace

BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt)
{
    // The count is signed. Testing it before the cast keeps a negative value from turning into a
    // huge unsigned one.
    if (cpt < 2)
        return FALSE;
    DWORD n = static_cast<DWORD>(cpt);
    return polyShape(hdc, apt, &n, 1, false, false, EMR_POLYLINE16);
}

BOOL WINAPI PolyPolyline(HDC hdc, const POINT* apt, const DWORD* asz, DWORD csz)
{
    return polyShape(hdc, apt, asz, csz, false, false, EMR_POLYPOLYLINE16);
}

BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt)
{
    if (cpt < 2)
        return FALSE;
    DWORD n = static_cast<DWORD>(cpt);
    return polyShape(hdc, apt, &n, 1, true, true, EMR_POLYGON16);
}

BOOL WINAPI PolyPolygon(HDC hdc, const POINT* apt, const INT* asz, int csz)
{
    if (csz <= 0 || !asz)
        return FALSE;
    // The counts arrive signed but polyShape wants DWORDs, so they are checked and copied one by
    // one.
    std::vector<DWORD> counts;
    for (int i = 0; i < csz; ++i) {
        if (asz[i] < 2)
            return FALSE;
        counts.push_back(static_cast<DWORD>(asz[i]));
    }
    return polyShape(hdc, apt, counts.data(), counts.size(), true, true, EMR_POLYPOLYGON16);
}

// Draws from the current position through the given points and leaves the position at the last of
// them, unlike Polyline, which neither uses nor moves it.
BOOL WINAPI PolylineTo(HDC hdc, const POINT* apt, DWORD cpt)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !apt || cpt == 0)
        return FALSE;
    if (dc->emf)
        emfPoly(*dc, EMR_POLYLINETO16, apt, &cpt, 1);
    ShapePath sp(toDevice(dc->st));
    if (!dc->path.open)
        sp.moveTo(dc->st.cur.x, dc->st.cur.y);
    for (DWORD i = 0; i < cpt; ++i)
        dc->path.open ? sp.lineToFromCurrent(*dc, apt[i].x, apt[i].y) : sp.lineTo(apt[i].x, apt[i].y);
    renderShape(*dc, sp, false, true);
    dc->st.cur = apt[cpt - 1];
    return TRUE;
}

namespace {

// Draws joined cubic curves, each taking two control points and an end point. When to is set the
// first curve starts at the current position and the count must be a multiple of 3; otherwise the
// first point is the start and the count must be 4, 7, 10 and so on.
BOOL bezier(HDC hdc, const POINT* apt, DWORD cpt, bool to)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !apt || (to ? cpt % 3 != 0 : (cpt < 4 || (cpt - 1) % 3 != 0)))
        return FALSE;
    if (dc->emf)
        emfPoly(*dc, to ? EMR_POLYBEZIERTO16 : EMR_POLYBEZIER16, apt, &cpt, 1);
    ShapePath sp(toDevice(dc->st));
    DWORD i = 0;
    if (to) {
        if (!dc->path.open)
            sp.moveTo(dc->st.cur.x, dc->st.cur.y);
        else
            sp.continueFromCurrent(*dc);
    } else {
        sp.moveTo(apt[0].x, apt[0].y);
        i = 1;
    }
    // For PolyBezier with 7 points, i takes the values 1 and 4, giving two curves; each starts
    // where the one before ended.
    for (; i + 2 < cpt; i += 3) {
        sp.bezierTo(apt[i].x, apt[i].y, apt[i + 1].x, apt[i + 1].y, apt[i + 2].x, apt[i + 2].y);
    }
    renderShape(*dc, sp, false, true);
    if (to)
        dc->st.cur = apt[cpt - 1];
    return TRUE;
}

} // namespace

BOOL WINAPI PolyBezier(HDC hdc, const POINT* apt, DWORD cpt) { return bezier(hdc, apt, cpt, false); }
BOOL WINAPI PolyBezierTo(HDC hdc, const POINT* apt, DWORD cpt) { return bezier(hdc, apt, cpt, true); }

namespace {

// Box shapes share GDI's convention: the outline runs through the pixels of
// (left, top)-(right - 1, bottom - 1).
struct Box {
    double l, t, r, b;
};

Box normBox(int left, int top, int right, int bottom)
{
    return Box{double(std::min(left, right)), double(std::min(top, bottom)), double(std::max(left, right)),
               double(std::max(top, bottom))};
}

// Shared by the calls that take a bounding box. The build callback receives the box, the arc
// direction and the extra values, and adds the outline to the path. Without rotation or shear the
// box is worked out in device pixels; otherwise it is built in logical units and the ShapePath's
// transform turns it.
BOOL boxShape(HDC hdc, int left, int top, int right, int bottom, DWORD emr,
              void (*build)(ShapePath&, const Box&, int, const int*), const int* extra, size_t nExtra)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    if (dc->emf) {
        std::vector<DWORD> p{DWORD(left), DWORD(top), DWORD(right), DWORD(bottom)};
        // The extra values follow the four box coordinates in the record, in the order in which
        // the caller listed them.
        for (size_t i = 0; i < nExtra; ++i)
            p.push_back(DWORD(extra[i]));
        emfRecord(*dc, emr, emfDwords(p));
    }
    Affine a = toDevice(dc->st);
    bool simple = a.xy == 0 && a.yx == 0;
    Box bx = normBox(left, top, right, bottom);
    ShapePath sp(a);
    if (simple) {
        // Device-space box, shrunk by a pixel on the right and bottom as GDI draws it.
        double x1 = left, y1 = top, x2 = right, y2 = bottom;
        a.apply(x1, y1);
        a.apply(x2, y2);
        // Rectangle(0, 0, 10, 10) at scale 1 becomes 0, 0, 9, 9. The one-pixel outline then runs
        // through pixels 0 to 9, and the fill under it covers 0 to 8.
        Box d{std::round(std::min(x1, x2)), std::round(std::min(y1, y2)), std::round(std::max(x1, x2)) - 1,
              std::round(std::max(y1, y2)) - 1};
        // Shapes collected in a path keep their full extent, so the pixel is given back.
        if (dc->path.open) {
            d.r += 1;
            d.b += 1;
        }
        // The box is in device space already, so this path uses the identity transform. Passing
        // the DC's transform would apply it twice.
        ShapePath ds(Affine{});
        // Extra parameters (corner sizes, radial points) map to device space as well.
        std::vector<int> ex(extra, extra + nExtra);
        // Two extra values are the corner width and height, which are only scaled. Four are two
        // radial points, which need the whole transform including its offset.
        if (nExtra == 2) {
            ex[0] = dround((std::fabs(extra[0] * a.xx)));
            ex[1] = dround((std::fabs(extra[1] * a.yy)));
        } else {
            for (size_t i = 0; i + 1 < nExtra; i += 2) {
                double x = extra[i], y = extra[i + 1];
                a.apply(x, y);
                ex[i] = dround((x));
                ex[i + 1] = dround((y));
            }
        }
        // A flipped axis turns the arc direction round.
        int dir = dc->st.arcDirection;
        // One flipped axis mirrors the shape, as when y grows upwards. With both flipped it is
        // merely turned by 180 degrees, and the direction holds.
        if ((a.xx < 0) != (a.yy < 0))
            dir = dir == AD_CLOCKWISE ? AD_COUNTERCLOCKWISE : AD_CLOCKWISE;
        build(ds, d, dir, ex.data());
        // Open arcs have no interior and are only stroked; the other box shapes are filled as
        // well.
        renderShape(*dc, ds, emr != EMR_ARC && emr != EMR_ARCTO, true);
        return TRUE;
    }
    build(sp, Box{bx.l, bx.t, bx.r, bx.b}, dc->st.arcDirection, extra);
    renderShape(*dc, sp, emr != EMR_ARC && emr != EMR_ARCTO, true);
    return TRUE;
}

void buildRect(ShapePath& sp, const Box& b, int, const int*)
{
    sp.moveTo(b.l, b.t);
    sp.lineTo(b.r, b.t);
    sp.lineTo(b.r, b.b);
    sp.lineTo(b.l, b.b);
    sp.close();
}

void buildEllipse(ShapePath& sp, const Box& b, int, const int*)
{
    sp.ellipse(b.l, b.t, b.r, b.b);
}

// The extra values are the full width and height of the corner ellipse, so the radii are half of
// them. They are limited to half the box: a width of 40 on a box 9 wide gives 4.5 and not 20.
void buildRoundRect(ShapePath& sp, const Box& b, int, const int* e)
{
    double rx = std::min(std::fabs(double(e[0])) / 2, (b.r - b.l) / 2);
    double ry = std::min(std::fabs(double(e[1])) / 2, (b.b - b.t) / 2);
    sp.roundRect(b.l, b.t, b.r, b.b, rx, ry);
}

enum class ArcKind { Arc, ArcTo, Chord, Pie };

// Adds the part of the box's ellipse that lies between two radial directions. Both radial points
// may lie anywhere, as only their direction from the centre counts.
template <ArcKind K> void buildArc(ShapePath& sp, const Box& b, int arcDir, const int* e)
{
    double cx = (b.l + b.r) / 2, cy = (b.t + b.b) / 2;
    double rx = (b.r - b.l) / 2, ry = (b.b - b.t) / 2;
    // The radial points give directions from the centre; the ellipse's own parameter follows.
    double a1 = std::atan2((e[1] - cy) / std::max(ry, 1e-9), (e[0] - cx) / std::max(rx, 1e-9));
    double a2 = std::atan2((e[3] - cy) / std::max(ry, 1e-9), (e[2] - cx) / std::max(rx, 1e-9));
    // In device space y grows downwards: counter-clockwise on screen is decreasing angle.
    bool ccw = arcDir == AD_COUNTERCLOCKWISE;
    double sweep = ccw ? a1 - a2 : a2 - a1;
    // Brings the sweep above 0 and up to a full turn. From 0 to 90 degrees it is 90 clockwise and
    // 270 counter-clockwise. Two equal directions give 0, which becomes the whole ellipse.
    while (sweep <= 0)
        sweep += 2 * M_PI;
    double sx = cx + rx * std::cos(a1), sy = cy + ry * std::sin(a1);
    // A pie starts at the centre, so the closing line runs back there. A chord starts on the curve
    // and closes straight from end to start.
    if (K == ArcKind::Pie) {
        sp.moveTo(cx, cy);
        sp.lineTo(sx, sy);
    } else if (K == ArcKind::ArcTo) {
        sp.lineTo(sx, sy);
    } else {
        sp.moveTo(sx, sy);
    }
    sp.arc(cx, cy, rx, ry, a1, ccw ? -sweep : sweep);
    if (K == ArcKind::Pie || K == ArcKind::Chord)
        sp.close();
}

} // namespace

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    return boxShape(hdc, left, top, right, bottom, EMR_RECTANGLE, buildRect, nullptr, 0);
}

BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    return boxShape(hdc, left, top, right, bottom, EMR_ELLIPSE, buildEllipse, nullptr, 0);
}

BOOL WINAPI RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height)
{
    int e[2] = {width, height};
    return boxShape(hdc, left, top, right, bottom, EMR_ROUNDRECT, buildRoundRect, e, 2);
}

BOOL WINAPI Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    int e[4] = {x3, y3, x4, y4};
    return boxShape(hdc, x1, y1, x2, y2, EMR_ARC, buildArc<ArcKind::Arc>, e, 4);
}

BOOL WINAPI ArcTo(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    // Projects a radial point onto the ellipse in logical units, with the same parameter as
    // buildArc, so that the joining line meets the arc.
    auto onEllipse = [&](int px, int py) {
        double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
        double rx = std::max(std::fabs(right - left) / 2.0, 1e-9), ry = std::max(std::fabs(bottom - top) / 2.0, 1e-9);
        double t = std::atan2((py - cy) / ry, (px - cx) / rx);
        return POINT{dround((cx + rx * std::cos(t))), dround((cy + ry * std::sin(t)))};
    };
    POINT start = onEllipse(xr1, yr1), end = onEllipse(xr2, yr2);
    // A line from the current position to the arc's start, then the arc; the arc's end becomes
    // the current position.
    if (dc->emf)
        emfRecord(*dc, EMR_ARCTO, emfDwords({DWORD(left), DWORD(top), DWORD(right), DWORD(bottom), DWORD(xr1),
                                             DWORD(yr1), DWORD(xr2), DWORD(yr2)}));
    // The recorder is set aside because LineTo and boxShape would each add a record of their own
    // to the EMR_ARCTO already written. It must be put back before returning, or recording would
    // stop here.
    std::unique_ptr<EmfRecorder, EmfRecorderDeleter> rec = std::move(dc->emf);
    LineTo(hdc, start.x, start.y);
    int e[4] = {xr1, yr1, xr2, yr2};
    BOOL ok = boxShape(hdc, left, top, right, bottom, EMR_ARCTO, buildArc<ArcKind::Arc>, e, 4);
    dc->emf = std::move(rec);
    // Replaces the position that LineTo left at the arc's start.
    dc->st.cur = end;
    return ok;
}

BOOL WINAPI Chord(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    int e[4] = {x3, y3, x4, y4};
    return boxShape(hdc, x1, y1, x2, y2, EMR_CHORD, buildArc<ArcKind::Chord>, e, 4);
}

BOOL WINAPI Pie(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2)
{
    int e[4] = {xr1, yr1, xr2, yr2};
    return boxShape(hdc, left, top, right, bottom, EMR_PIE, buildArc<ArcKind::Pie>, e, 4);
}

namespace {

// Converts a logical point to a device pixel and reports whether the clip admits it. The surface
// bounds are not tested here, so callers that index pixels must do that themselves.
bool devicePoint(const Dc& dc, int x, int y, int& dx, int& dy)
{
    double fx = x, fy = y;
    toDevice(dc.st).apply(fx, fy);
    dx = dround(std::floor(fx + 0.5));
    dy = dround(std::floor(fy + 0.5));
    if (dc.st.clip && !dc.st.clip->contains(dx, dy))
        return false;
    return true;
}

} // namespace

// Returns the colour actually stored, which may differ from the one asked for, or CLR_INVALID when
// the point falls outside the clip or the surface.
COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc)
        return CLR_INVALID;
    if (dc->emf)
        emfSimple(*dc, EMR_SETPIXELV, {DWORD(x), DWORD(y), color});
    int dx, dy;
    if (!devicePoint(*dc, x, y, dx, dy))
        return CLR_INVALID;
    Bitmap* bm = dc->bitmap();
    COLORREF c = resolveColor(*dc, color);
    // A one-bit bitmap can hold just two colours, so the nearest one is stored and returned.
    if (bm && bm->bpp == 1)
        c = GetNearestColor(hdc, c);
    // A vector page has no pixels to address, so the point becomes a filled square one device unit
    // wide.
    if (dc->isVector()) {
        Painter p(*dc, false);
        if (p) {
            setSource(p.cr(), c);
            cairo_rectangle(p.cr(), dx, dy, 1, 1);
            cairo_fill(p.cr());
        }
        return c;
    }
    if (bm && bm->dib)
        bm->pullFromBits();
    Pixels px(dc->target());
    if (!px || dx < 0 || dy < 0 || dx >= px.width || dy >= px.height)
        return CLR_INVALID;
    px.row(dy)[dx] = toPixel(c);
    px.markDirty();
    if (bm && bm->dib)
        bm->pushToBits();
    return c;
}

BOOL WINAPI SetPixelV(HDC hdc, int x, int y, COLORREF color) { return SetPixel(hdc, x, y, color) != CLR_INVALID; }

// Reads one pixel after taking in the current DIB bits; nothing is pushed back because nothing
// changes. A vector target yields an empty Pixels and so CLR_INVALID.
COLORREF WINAPI GetPixel(HDC hdc, int x, int y)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc)
        return CLR_INVALID;
    int dx, dy;
    if (!devicePoint(*dc, x, y, dx, dy))
        return CLR_INVALID;
    if (Bitmap* bm = dc->bitmap(); bm && bm->dib)
        bm->pullFromBits();
    Pixels px(dc->target());
    if (!px || dx < 0 || dy < 0 || dx >= px.width || dy >= px.height)
        return CLR_INVALID;
    return fromPixel(px.row(dy)[dx]);
}

// Fills the rectangle without its right and bottom edges. The brush need not be selected, and on
// the direct route the DC's raster operation is ignored.
int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hDC);
    // A brush may be given as a system colour index plus one, as on Windows.
    uintptr_t v = reinterpret_cast<uintptr_t>(hbr);
    // COLOR_WINDOW, for example, is 5 and arrives as 6.
    if (v > 0 && v <= 31)
        hbr = GetSysColorBrush(static_cast<int>(v - 1));
    Brush* b = brushOf(hbr);
    if (!dc || !lprc || !b)
        return 0;
    // While recording, the fill is expressed as a Rectangle with no pen, which both records and
    // draws it. Without a pen the last column and row of the box stay unpainted, hence the + 1:
    // for right = 10 the box ends at 11, shrinks to 10, and pixels up to 9 are filled. The earlier
    // pen and brush are selected again afterwards.
    if (dc->emf) {
        HGDIOBJ old = dc->st.brush;
        SelectObject(hDC, hbr);
        HGDIOBJ oldPen = SelectObject(hDC, GetStockObject(NULL_PEN));
        Rectangle(hDC, lprc->left, lprc->top, lprc->right + 1, lprc->bottom + 1);
        SelectObject(hDC, oldPen);
        SelectObject(hDC, old);
        return 1;
    }
    // A fill adds no outline to an open path; the call succeeds without drawing.
    if (dc->path.open)
        return 1;
    RECT d = deviceRect(*dc, *lprc);
    fillDeviceRect(*dc, *b, d.left, d.top, d.right, d.bottom, false);
    return 1;
}

// Draws a border one logical unit thick, inside the rectangle, as four filled strips. An empty or
// reversed rectangle counts as done and draws nothing.
int WINAPI FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    if (!lprc)
        return 0;
    RECT r = *lprc;
    if (r.right <= r.left || r.bottom <= r.top)
        return 1;
    RECT sides[4] = {{r.left, r.top, r.right, r.top + 1},
                     {r.left, r.bottom - 1, r.right, r.bottom},
                     {r.left, r.top, r.left + 1, r.bottom},
                     {r.right - 1, r.top, r.right, r.bottom}};
    for (const RECT& s : sides)
        if (!FillRect(hDC, &s, hbr))
            return 0;
    return 1;
}

BOOL WINAPI InvertRect(HDC hDC, const RECT* lprc)
{
    if (!lprc)
        return FALSE;
    return PatBlt(hDC, lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top, DSTINVERT);
}

// Inverts a dotted frame directly in the pixels, so a second call with the same rectangle removes
// it. That holds only while each pixel is flipped at most once per call, which the loops below
// ensure.
BOOL WINAPI DrawFocusRect(HDC hDC, const RECT* lprc)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hDC);
    if (!dc || !lprc)
        return FALSE;
    if (dc->isVector() || dc->emf)
        return TRUE; // an XOR frame has no meaning on paper
    RECT d = deviceRect(*dc, *lprc);
    if (Bitmap* bm = dc->bitmap(); bm && bm->dib)
        bm->pullFromBits();
    Pixels px(dc->target());
    if (!px)
        return FALSE;
    auto flip = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= px.width || y >= px.height)
            return;
        if (dc->st.clip && !dc->st.clip->contains(x, y))
            return;
        // The dots depend on absolute device coordinates, so a repeated call meets the same
        // pixels. The mask leaves alpha alone.
        if ((x + y) % 2 == 0)
            px.row(y)[x] ^= 0x00FFFFFF;
    };
    for (int x = d.left; x < d.right; ++x) {
        flip(x, d.top);
        // With a height of one pixel both edges are the same row, and flipping it twice would
        // erase the frame. The sides have the same check for width, and they start one row in so
        // that corners are not flipped again.
        if (d.bottom - 1 > d.top)
            flip(x, d.bottom - 1);
    }
    for (int y = d.top + 1; y < d.bottom - 1; ++y) {
        flip(d.left, y);
        if (d.right - 1 > d.left)
            flip(d.right - 1, y);
    }
    px.markDirty();
    if (Bitmap* bm = dc->bitmap(); bm && bm->dib)
        bm->pushToBits();
    return TRUE;
}

// Fills the area around a point, either up to a border colour or as far as one surface colour
// reaches. It first marks the area in a mask and paints afterwards. The spread runs through left,
// right, upper and lower neighbours, not diagonals.
BOOL WINAPI ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || (type != FLOODFILLBORDER && type != FLOODFILLSURFACE))
        return FALSE;
    Brush* b = brushOf(dc->st.brush);
    int dx, dy;
    if (!b || dc->isVector() || !devicePoint(*dc, x, y, dx, dy))
        return FALSE;
    if (Bitmap* bm = dc->bitmap(); bm && bm->dib)
        bm->pullFromBits();
    Pixels px(dc->target());
    if (!px || dx < 0 || dy < 0 || dx >= px.width || dy >= px.height)
        return FALSE;
    uint32_t ref = toPixel(resolveColor(*dc, color)) & 0xFFFFFF;
    // Compares colours without alpha. Pixels outside the clip count as not fillable, so the clip
    // edge stops the spread like a border.
    auto inside = [&](int cx, int cy) {
        uint32_t p = px.row(cy)[cx] & 0xFFFFFF;
        if (dc->st.clip && !dc->st.clip->contains(cx, cy))
            return false;
        return type == FLOODFILLBORDER ? p != ref : p == ref;
    };
    if (!inside(dx, dy))
        return FALSE;
    // Marking apart from painting keeps the tests on the original pixels. A fill in the searched
    // colour, or a pattern containing it, could otherwise mislead the search.
    std::vector<uint8_t> mask(size_t(px.width) * size_t(px.height), 0);
    std::vector<std::pair<int, int>> stack{{dx, dy}};
    while (!stack.empty()) {
        auto [sx, sy] = stack.back();
        stack.pop_back();
        // The same pixel can be pushed from several neighbours, so it is checked again when taken
        // off the stack.
        if (mask[size_t(sy) * px.width + sx] || !inside(sx, sy))
            continue;
        // Widens the seed to the whole free run in its row, then queues the pixels above and below
        // that run.
        int l = sx, r = sx;
        while (l > 0 && !mask[size_t(sy) * px.width + l - 1] && inside(l - 1, sy))
            --l;
        while (r + 1 < px.width && !mask[size_t(sy) * px.width + r + 1] && inside(r + 1, sy))
            ++r;
        for (int i = l; i <= r; ++i) {
            mask[size_t(sy) * px.width + i] = 1;
            if (sy > 0)
                stack.push_back({i, sy - 1});
            if (sy + 1 < px.height)
                stack.push_back({i, sy + 1});
        }
    }
    // The brush is rendered for the whole surface from (0, 0), so a pattern lines up with other
    // fills using the same brush origin.
    std::vector<uint32_t> fill = brushPixels(*dc, *b, 0, 0, px.width, px.height);
    for (int cy = 0; cy < px.height; ++cy)
        for (int cx = 0; cx < px.width; ++cx) {
            size_t i = size_t(cy) * px.width + cx;
            // Transparent brush pixels, such as the gaps of a hatch in transparent mode, leave the
            // picture unchanged.
            if (mask[i] && (fill[i] >> 24))
                px.row(cy)[cx] = fill[i] | 0xFF000000u;
        }
    px.markDirty();
    if (Bitmap* bm = dc->bitmap(); bm && bm->dib)
        bm->pushToBits();
    return TRUE;
}

BOOL WINAPI FloodFill(HDC hdc, int x, int y, COLORREF color) { return ExtFloodFill(hdc, x, y, color, FLOODFILLBORDER); }

// Paints rectangles or triangles whose colours blend between vertices. pMesh holds indexes into
// pVertex, as GRADIENT_TRIANGLE or GRADIENT_RECT depending on the mode. The DC's raster operation
// is not used.
BOOL WINAPI GradientFill(HDC hdc, PTRIVERTEX pVertex, ULONG nVertex, PVOID pMesh, ULONG nMesh, ULONG ulMode)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !pVertex || !pMesh || ulMode > GRADIENT_FILL_TRIANGLE)
        return FALSE;
    if (dc->emf)
        emfGradient(*dc, pVertex, nVertex, pMesh, nMesh, ulMode);
    Painter p(*dc, false);
    if (!p)
        return TRUE;
    cairo_t* cr = p.cr();
    // This matters for vector targets, where the Painter leaves smoothing on. Smoothed edges would
    // let the background shine through along the seam between adjoining triangles.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    Affine a = toDevice(dc->st);
    auto dev = [&](const TRIVERTEX& v) {
        double x = v.x, y = v.y;
        a.apply(x, y);
        return std::pair<double, double>{x, y};
    };
    auto stop = [](cairo_pattern_t* pat, double off, const TRIVERTEX& v) {
        // Channels are 16 bits wide: 0xFF00 becomes 65280 / 65535, about 0.996. The vertex alpha
        // is not used.
        cairo_pattern_add_color_stop_rgb(pat, off, v.Red / 65535.0, v.Green / 65535.0, v.Blue / 65535.0);
    };
    for (ULONG i = 0; i < nMesh; ++i) {
        if (ulMode == GRADIENT_FILL_TRIANGLE) {
            const GRADIENT_TRIANGLE& t = static_cast<const GRADIENT_TRIANGLE*>(pMesh)[i];
            // Indexes are checked before use. A bad one ends the call with FALSE, though elements
            // ahead of it in the mesh are already painted.
            if (t.Vertex1 >= nVertex || t.Vertex2 >= nVertex || t.Vertex3 >= nVertex)
                return FALSE;
            const TRIVERTEX* v[3] = {&pVertex[t.Vertex1], &pVertex[t.Vertex2], &pVertex[t.Vertex3]};
            cairo_pattern_t* mesh = cairo_pattern_create_mesh();
            cairo_mesh_pattern_begin_patch(mesh);
            for (int k = 0; k < 3; ++k) {
                auto [x, y] = dev(*v[k]);
                k == 0 ? cairo_mesh_pattern_move_to(mesh, x, y) : cairo_mesh_pattern_line_to(mesh, x, y);
            }
            for (int k = 0; k < 3; ++k)
                cairo_mesh_pattern_set_corner_color_rgb(mesh, static_cast<unsigned>(k), v[k]->Red / 65535.0,
                                                        v[k]->Green / 65535.0, v[k]->Blue / 65535.0);
            // Ending the patch closes the third side; only two lines were added above.
            cairo_mesh_pattern_end_patch(mesh);
            cairo_set_source(cr, mesh);
            auto [x0, y0] = dev(*v[0]);
            auto [x1, y1] = dev(*v[1]);
            auto [x2, y2] = dev(*v[2]);
            cairo_move_to(cr, x0, y0);
            cairo_line_to(cr, x1, y1);
            cairo_line_to(cr, x2, y2);
            cairo_close_path(cr);
            cairo_fill(cr);
            cairo_pattern_destroy(mesh);
        } else {
            const GRADIENT_RECT& r = static_cast<const GRADIENT_RECT*>(pMesh)[i];
            if (r.UpperLeft >= nVertex || r.LowerRight >= nVertex)
                return FALSE;
            const TRIVERTEX& v1 = pVertex[r.UpperLeft];
            const TRIVERTEX& v2 = pVertex[r.LowerRight];
            auto [x1, y1] = dev(v1);
            auto [x2, y2] = dev(v2);
            // A horizontal blend varies along x alone and a vertical one along y alone, so the
            // other coordinate can stay 0.
            cairo_pattern_t* pat = ulMode == GRADIENT_FILL_RECT_H ? cairo_pattern_create_linear(x1, 0, x2, 0)
                                                                  : cairo_pattern_create_linear(0, y1, 0, y2);
            stop(pat, 0, v1);
            stop(pat, 1, v2);
            cairo_set_source(cr, pat);
            // The vertices may come in either order. With x1 = 100 and x2 = 0 the rectangle starts
            // at 0, while the blend still runs from v1's colour at 100 to v2's at 0.
            cairo_rectangle(cr, std::min(x1, x2), std::min(y1, y2), std::fabs(x2 - x1), std::fabs(y2 - y1));
            cairo_fill(cr);
            cairo_pattern_destroy(pat);
        }
    }
    return TRUE;
}

// ---- classic 3-D helpers ----

namespace {

// Fills a rectangle with one colour by way of a temporary brush. An empty or reversed rectangle is
// ignored, so callers need not check after shrinking one.
void solidRect(HDC hdc, int l, int t, int r, int b, COLORREF c)
{
    if (r <= l || b <= t)
        return;
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc)
        return;
    HBRUSH br = CreateSolidBrush(c);
    RECT rc{l, t, r, b};
    FillRect(hdc, &rc, br);
    DeleteObject(br);
}

// Draws the requested sides one unit thick and shrinks r by them, so that the next call nests
// inside. Bottom and right come last and win the corners they share with top and left. The
// shrinking waits until all sides are drawn, as they all need the original bounds.
void edgePair(HDC hdc, RECT& r, UINT flags, COLORREF tl, COLORREF br)
{
    if (flags & BF_TOP)
        solidRect(hdc, r.left, r.top, r.right, r.top + 1, tl);
    if (flags & BF_LEFT)
        solidRect(hdc, r.left, r.top, r.left + 1, r.bottom, tl);
    if (flags & BF_BOTTOM)
        solidRect(hdc, r.left, r.bottom - 1, r.right, r.bottom, br);
    if (flags & BF_RIGHT)
        solidRect(hdc, r.right - 1, r.top, r.right, r.bottom, br);
    if (flags & BF_TOP)
        r.top++;
    if (flags & BF_LEFT)
        r.left++;
    if (flags & BF_BOTTOM)
        r.bottom--;
    if (flags & BF_RIGHT)
        r.right--;
}

} // namespace

// Draws an outer and an inner bevel, then optionally the middle. edgePair shrinks r in between, so
// with both bevels and BF_RECT a rectangle of 0, 0, 20, 20 leaves 2, 2, 18, 18 for the middle.
BOOL WINAPI DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags)
{
    if (!qrc || !dcOf(hdc))
        return FALSE;
    RECT r = *qrc;
    COLORREF light = GetSysColor(COLOR_3DLIGHT), hi = GetSysColor(COLOR_BTNHIGHLIGHT),
             shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
    // Mono and flat replace the four shades by a single colour, which takes away the relief; mono
    // wins if both are given.
    if (grfFlags & BF_MONO) {
        light = hi = shadow = dark = GetSysColor(COLOR_WINDOWFRAME);
    } else if (grfFlags & BF_FLAT) {
        light = hi = shadow = dark = GetSysColor(COLOR_BTNSHADOW);
    }
    UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
    if (outer == BDR_RAISEDOUTER)
        edgePair(hdc, r, grfFlags, (grfFlags & BF_SOFT) ? hi : light, dark);
    else if (outer == BDR_SUNKENOUTER)
        edgePair(hdc, r, grfFlags, (grfFlags & BF_SOFT) ? dark : shadow, hi);
    if (inner == BDR_RAISEDINNER)
        edgePair(hdc, r, grfFlags, (grfFlags & BF_SOFT) ? light : hi, shadow);
    else if (inner == BDR_SUNKENINNER)
        edgePair(hdc, r, grfFlags, (grfFlags & BF_SOFT) ? shadow : dark, light);
    if (grfFlags & BF_MIDDLE)
        solidRect(hdc, r.left, r.top, r.right, r.bottom,
                  GetSysColor((grfFlags & (BF_MONO | BF_FLAT)) ? COLOR_WINDOW : COLOR_BTNFACE));
    // Hands back what lies inside the drawn sides, so the caller can place its content there.
    if (grfFlags & BF_ADJUST)
        *qrc = r;
    return TRUE;
}

// Draws a one-unit frame in two colours. The top and left strips stop one short, leaving the
// top-right and bottom-left corners to the second colour: with cx = 10 the top covers 9 pixels.
void Draw3dRect(HDC hdc, int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    solidRect(hdc, x, y, x + cx - 1, y + 1, clrTopLeft);
    solidRect(hdc, x, y, x + 1, y + cy - 1, clrTopLeft);
    solidRect(hdc, x + cx - 1, y, x + cx, y + cy, clrBottomRight);
    solidRect(hdc, x, y + cy - 1, x + cx, y + cy, clrBottomRight);
}

namespace {

// Draws a filled polygon in one colour. The pen has that colour too, because the fill alone leaves
// out the right and bottom edge pixels.
void glyphPolygon(HDC hdc, std::initializer_list<POINT> pts, COLORREF c)
{
    HBRUSH b = CreateSolidBrush(c);
    HPEN p = CreatePen(PS_SOLID, 0, c);
    HGDIOBJ ob = SelectObject(hdc, b), op = SelectObject(hdc, p);
    std::vector<POINT> v(pts);
    Polygon(hdc, v.data(), static_cast<int>(v.size()));
    // The earlier objects go back into the DC before the temporary ones are deleted, so that it
    // never keeps a deleted brush or pen.
    SelectObject(hdc, ob);
    SelectObject(hdc, op);
    DeleteObject(b);
    DeleteObject(p);
}

// Draws a tick in the largest square centred in r, scaled from its side s. For s = 13 the pen is 2
// wide and the points are (2, 6), (5, 9) and (10, 3) from the square's corner.
void checkMark(HDC hdc, const RECT& r, COLORREF c)
{
    int s = std::min(r.right - r.left, r.bottom - r.top);
    int x = r.left + (r.right - r.left - s) / 2, y = r.top + (r.bottom - r.top - s) / 2;
    HPEN p = CreatePen(PS_SOLID, std::max(1, s / 6), c);
    HGDIOBJ op = SelectObject(hdc, p);
    POINT pts[3] = {{x + s / 5, y + s / 2}, {x + s * 2 / 5, y + s * 7 / 10}, {x + s * 4 / 5, y + s / 4}};
    Polyline(hdc, pts, 3);
    SelectObject(hdc, op);
    DeleteObject(p);
}

} // namespace

// Draws a standard control from edges, simple shapes and glyphs. The low five bits of uState
// select the variant within uType and the higher ones carry state such as pushed, checked or
// inactive. An unknown uType returns FALSE.
BOOL WINAPI DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState)
{
    if (!lprc || !dcOf(hdc))
        return FALSE;
    RECT r = *lprc;
    COLORREF text = GetSysColor((uState & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    // A checked push button is drawn sunken, just like a pressed one.
    bool pushed = uState & (DFCS_PUSHED | DFCS_CHECKED);
    // Draws the button face and shrinks the rectangle to the area inside its edges, where the
    // glyph is centred afterwards.
    auto button = [&](RECT& rc) {
        UINT flags = BF_RECT | BF_MIDDLE | BF_SOFT | ((uState & DFCS_FLAT) ? BF_FLAT : 0) |
                     ((uState & DFCS_MONO) ? BF_MONO : 0);
        DrawEdge(hdc, &rc, pushed ? EDGE_SUNKEN : EDGE_RAISED, flags | BF_ADJUST);
    };
    switch (uType) {
    case DFC_BUTTON: {
        UINT kind = uState & 0x1F;
        if (kind == DFCS_BUTTONPUSH) {
            button(r);
            if (uState & DFCS_ADJUSTRECT)
                *lprc = r;
            return TRUE;
        }
        // Check boxes and radio buttons are at most 13 units large, placed at the left and centred
        // vertically. In a rectangle of 0, 0, 100, 20 the box is 0, 3, 13, 16.
        int s = std::min({r.right - r.left, r.bottom - r.top, 13});
        RECT box{r.left, r.top + (r.bottom - r.top - s) / 2, r.left + s, r.top + (r.bottom - r.top - s) / 2 + s};
        if (kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
            HBRUSH b = CreateSolidBrush(GetSysColor((uState & DFCS_INACTIVE) ? COLOR_BTNFACE : COLOR_WINDOW));
            HPEN p = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_BTNSHADOW));
            HGDIOBJ ob = SelectObject(hdc, b), op = SelectObject(hdc, p);
            Ellipse(hdc, box.left, box.top, box.right, box.bottom);
            SelectObject(hdc, ob);
            SelectObject(hdc, op);
            DeleteObject(b);
            DeleteObject(p);
            if (uState & DFCS_CHECKED) {
                // For s = 13 the centre offset is 6 and the radius 3, so the dot spans 3 to 9
                // inside the box.
                int c = s / 2, d = std::max(2, s / 4);
                HBRUSH dot = CreateSolidBrush(text);
                HGDIOBJ o2 = SelectObject(hdc, dot), o3 = SelectObject(hdc, GetStockObject(NULL_PEN));
                Ellipse(hdc, box.left + c - d, box.top + c - d, box.left + c + d, box.top + c + d);
                SelectObject(hdc, o2);
                SelectObject(hdc, o3);
                DeleteObject(dot);
            }
            return TRUE;
        }
        // BF_ADJUST takes the two-unit edge off the box, so the fill and the tick below stay
        // inside it: 13 becomes 9.
        DrawEdge(hdc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST | ((uState & DFCS_FLAT) ? BF_FLAT : 0));
        solidRect(hdc, box.left, box.top, box.right, box.bottom,
                  GetSysColor((uState & (DFCS_INACTIVE | DFCS_PUSHED)) ? COLOR_BTNFACE : COLOR_WINDOW));
        if (uState & DFCS_CHECKED)
            checkMark(hdc, box, (kind & DFCS_BUTTON3STATE) ? GetSysColor(COLOR_BTNSHADOW) : text);
        return TRUE;
    }
    case DFC_SCROLL:
    case DFC_CAPTION:
    case DFC_MENU:
    case DFC_POPUPMENU: {
        // Menu glyphs stand on the menu's own background and get no button face.
        if (uType != DFC_MENU && uType != DFC_POPUPMENU)
            button(r);
        int w = r.right - r.left, h = r.bottom - r.top;
        // A pushed button shifts its glyph by one unit to the right and down, along with the
        // sunken face.
        int cx = r.left + w / 2 + (pushed ? 1 : 0), cy = r.top + h / 2 + (pushed ? 1 : 0);
        // The glyph's half-size, a quarter of the shorter side, but at least 2 so that small
        // buttons still show a shape.
        int a = std::max(2, std::min(w, h) / 4);
        UINT kind = uState & 0x1F;
        if (uType == DFC_SCROLL) {
            switch (kind) {
            case DFCS_SCROLLUP: glyphPolygon(hdc, {{cx - a, cy + a / 2}, {cx + a, cy + a / 2}, {cx, cy - a / 2}}, text); break;
            case DFCS_SCROLLDOWN:
            case DFCS_SCROLLCOMBOBOX:
                glyphPolygon(hdc, {{cx - a, cy - a / 2}, {cx + a, cy - a / 2}, {cx, cy + a / 2}}, text);
                break;
            case DFCS_SCROLLLEFT: glyphPolygon(hdc, {{cx + a / 2, cy - a}, {cx + a / 2, cy + a}, {cx - a / 2, cy}}, text); break;
            case DFCS_SCROLLRIGHT: glyphPolygon(hdc, {{cx - a / 2, cy - a}, {cx - a / 2, cy + a}, {cx + a / 2, cy}}, text); break;
            default: break;
            }
        } else if (uType == DFC_CAPTION) {
            HPEN p = CreatePen(PS_SOLID, std::max(1, a / 2), text);
            HGDIOBJ op = SelectObject(hdc, p);
            switch (kind) {
            case DFCS_CAPTIONCLOSE: {
                POINT l1[2] = {{cx - a, cy - a}, {cx + a, cy + a}}, l2[2] = {{cx + a, cy - a}, {cx - a, cy + a}};
                Polyline(hdc, l1, 2);
                Polyline(hdc, l2, 2);
                break;
            }
            case DFCS_CAPTIONMIN: {
                POINT l[2] = {{cx - a, cy + a}, {cx + a, cy + a}};
                Polyline(hdc, l, 2);
                break;
            }
            default: {
                // The hollow brush keeps the button face visible inside the frame. Any caption
                // kind other than close and minimise gets this frame.
                HGDIOBJ ob = SelectObject(hdc, GetStockObject(NULL_BRUSH));
                Rectangle(hdc, cx - a, cy - a, cx + a, cy + a);
                SelectObject(hdc, ob);
                break;
            }
            }
            SelectObject(hdc, op);
            DeleteObject(p);
        } else {
            switch (kind) {
            case DFCS_MENUCHECK: checkMark(hdc, r, text); break;
            case DFCS_MENUBULLET: {
                HBRUSH dot = CreateSolidBrush(text);
                HGDIOBJ o2 = SelectObject(hdc, dot), o3 = SelectObject(hdc, GetStockObject(NULL_PEN));
                // Box shapes are drawn one pixel short on the right and bottom, so the + 1 centres
                // the dot: for a = 4 it reaches from cx - 2 to cx + 2.
                Ellipse(hdc, cx - a / 2, cy - a / 2, cx + a / 2 + 1, cy + a / 2 + 1);
                SelectObject(hdc, o2);
                SelectObject(hdc, o3);
                DeleteObject(dot);
                break;
            }
            default: glyphPolygon(hdc, {{cx - a / 2, cy - a}, {cx - a / 2, cy + a}, {cx + a / 2, cy}}, text); break;
            }
        }
        // For scroll and caption buttons r has been shrunk to the inside of the edges; for menus
        // it is still the rectangle passed in.
        if (uState & DFCS_ADJUSTRECT)
            *lprc = r;
        return TRUE;
    }
    default:
        return FALSE;
    }
}
