// Drawing targets of the path renderer: cairo directly, or GDI calls recorded in a metafile.
#include "support/graphics/render/Canvas.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiCairo.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

namespace qvgfx {

namespace {

// Far enough for any page, near enough for cairo's fixed-point coordinates.
constexpr double kCoordLimit = 4.0e6;
// Upper bound for either side of the bitmap made in rasterPlace. A step that would need more
// pixels gets a coarser scale instead, and the placed bitmap still covers the same area.
constexpr int kMaxRasterSide = 4096;
// Metafile coordinates are integers: they are written at this many units a logical unit.
constexpr double kSubUnits = 16.0;

// NaN and infinities become 0 first, because std::clamp would hand a NaN straight back and one
// such number puts a cairo path in an error state.
double Clamp(double v)
{
    if (!std::isfinite(v))
        return 0;
    return std::clamp(v, -kCoordLimit, kCoordLimit);
}

// The argument order works because cairo_matrix_init takes xx, yx, xy, yy, x0, y0, which are a, b,
// c, d, e, f in the convention of Affine. Swapping b and c would transpose rotations.
cairo_matrix_t ToCairo(const Affine& m)
{
    cairo_matrix_t c;
    cairo_matrix_init(&c, m.a, m.b, m.c, m.d, m.e, m.f);
    return c;
}

// Alpha is dropped, since a COLORREF has none. Callers bring translucent colours here only for the
// inverting pen, which ignores its colour. A channel of 0.5 gives 127.5 and rounds to 128.
COLORREF ToColorRef(const Rgba& c)
{
    auto ch = [](double v) { return BYTE(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return RGB(ch(c.r), ch(c.g), ch(c.b));
}

// The order of the stops matters where two share an offset: cairo keeps them in the order added,
// which gives a hard edge there.
void AddStops(cairo_pattern_t* pat, const std::vector<GradientStop>& stops)
{
    for (const GradientStop& s : stops)
        cairo_pattern_add_color_stop_rgba(pat, std::clamp(s.t, 0.0, 1.0), s.color.r, s.color.g, s.color.b, s.color.a);
}

// Four patches a ring between the boxes at t0 and t1 of a rectangular gradient.
void AddRing(cairo_pattern_t* mesh, const double* in, const double* out, const Rgba& ci, const Rgba& co)
{
    // The caller passes two corners on the outer box and then two on the inner one, so corners 0
    // and 1 take the outer colour and 2 and 3 the inner. Three lines are enough, as ending the
    // patch closes the fourth side.
    auto patch = [&](double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) {
        cairo_mesh_pattern_begin_patch(mesh);
        cairo_mesh_pattern_move_to(mesh, x0, y0);
        cairo_mesh_pattern_line_to(mesh, x1, y1);
        cairo_mesh_pattern_line_to(mesh, x2, y2);
        cairo_mesh_pattern_line_to(mesh, x3, y3);
        cairo_mesh_pattern_set_corner_color_rgba(mesh, 0, co.r, co.g, co.b, co.a);
        cairo_mesh_pattern_set_corner_color_rgba(mesh, 1, co.r, co.g, co.b, co.a);
        cairo_mesh_pattern_set_corner_color_rgba(mesh, 2, ci.r, ci.g, ci.b, ci.a);
        cairo_mesh_pattern_set_corner_color_rgba(mesh, 3, ci.r, ci.g, ci.b, ci.a);
        cairo_mesh_pattern_end_patch(mesh);
    };
    // Boxes are left, top, right, bottom. The outer right edge is spelt `orr` because `or` is a
    // reserved token in C++.
    double il = in[0], it = in[1], ir = in[2], ib = in[3];
    double ol = out[0], ot = out[1], orr = out[2], ob = out[3];
    // Each trapezoid shares its slanted sides, from an outer corner to the matching inner one,
    // with its neighbours. The colours at those ends agree, so the ring shows no seam.
    patch(ol, ot, orr, ot, ir, it, il, it);     // top
    patch(orr, ot, orr, ob, ir, ib, ir, it);    // right
    patch(orr, ob, ol, ob, il, ib, ir, ib);     // bottom
    patch(ol, ob, ol, ot, il, it, il, ib);      // left
}

// Whether `bytes` are a JPEG whose pixels a PDF reader decodes as our decoder does: baseline,
// extended or progressive Huffman coding (what a PDF's DCT filter takes), 8-bit grey or colour
// (not CMYK, whose inversion readers disagree on), of the raster's size.
bool PlainJpegOf(std::span<const uint8_t> bytes, const Raster& raster)
{
    // The walk starts after the two-byte start-of-image marker and goes from segment to segment.
    // The loop condition guarantees that a marker and its length can be read; data that ends
    // before a frame header gives false.
    size_t i = 2;
    while (i + 4 <= bytes.size()) {
        if (bytes[i] != 0xFF)
            return false;
        const uint8_t marker = bytes[i + 1];
        // 0xFF may be repeated as fill before a marker, so step one byte and look again.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        // The big-endian length counts its own two bytes but not the marker, hence the minimum of
        // 2 and the step of 2 + length. Bytes 00 11 mean 17, so the next marker is 19 bytes on.
        const size_t length = size_t(bytes[i + 2]) << 8 | bytes[i + 3];
        if (length < 2 || i + 2 + length > bytes.size())
            return false;
        // Frame headers lie in C0 to CF, apart from C4, C8 and CC, which have other uses. Of the
        // frame types only C0, C1 and C2 are accepted. A length of at least 8 leaves the six bytes
        // read below inside the segment.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (marker > 0xC2 || length < 8)
                return false;
            const uint8_t* f = bytes.data() + i + 4;
            // After the precision byte f[0] come height and width, big-endian and in that order,
            // then the component count. The size must match because the JPEG stands in for the
            // raster's pixels.
            const int height = f[1] << 8 | f[2], width = f[3] << 8 | f[4], components = f[5];
            return f[0] == 8 && (components == 1 || components == 3) && width == raster.width &&
                   height == raster.height;
        }
        if (marker == 0xDA || marker == 0xD9)
            return false; // the scan before any frame header
        i += 2 + length;
    }
    return false;
}

// Cairo calls this and ReleasePicture when it lets go of the attached data, which may be long
// after the drawing call, at the end of a page for instance.
void DeleteBytes(void* data) { delete static_cast<std::string*>(data); }
void ReleasePicture(void* data) { delete static_cast<std::shared_ptr<const Picture>*>(data); }

// Marks an image surface that goes onto a page with its pixels' identity, so that a PDF holds a
// picture drawn on many pages (or many times on one) once; and gives it the JPEG it came from,
// which the PDF then takes as it stands instead of deflating the pixels.
void MarkPageImage(cairo_surface_t* img, const Paint& p)
{
    // Two different running hashes over the pixels, both dependent on their order. Together they
    // give 128 bits, so that two different pictures practically never share a key and get merged
    // in the PDF.
    uint64_t a = 0xcbf29ce484222325ull, b = 0x9e3779b97f4a7c15ull;
    for (uint32_t v : p.image->px) {
        a = (a ^ v) * 0x100000001b3ull;
        b = (b + v * 0xc2b2ae3d27d4eb4full);
        b = (b << 31 | b >> 33) * 0x9e3779b97f4a7c15ull;
    }
    char key[80];
    // The size is part of the key because the hashes see only a run of pixels: a 2x8 and a 4x4
    // picture could hold the same run.
    std::snprintf(key, sizeof key, "qvgfx-%dx%d-%016llx%016llx", p.image->width, p.image->height,
                  static_cast<unsigned long long>(a), static_cast<unsigned long long>(b));
    // Cairo stores the pointer and does not copy the bytes, so the string lives on the heap until
    // DeleteBytes. If the call fails, cairo has not taken it over and it is deleted here.
    auto* id = new std::string(key);
    if (cairo_surface_set_mime_data(img, CAIRO_MIME_TYPE_UNIQUE_ID, reinterpret_cast<const unsigned char*>(id->data()),
                                    id->size(), DeleteBytes, id) != CAIRO_STATUS_SUCCESS)
        delete id;
    // A JPEG carries no alpha, so it may replace only an opaque raster; otherwise the page would
    // lose the transparency.
    if (p.jpeg && p.image->opaque && PlainJpegOf(p.jpeg->bytes(), *p.image)) {
        // This extra shared reference keeps the encoded bytes alive for as long as cairo points
        // into them, even if the Paint is gone by then.
        auto* keep = new std::shared_ptr<const Picture>(p.jpeg);
        const std::vector<uint8_t>& bytes = (*keep)->bytes();
        if (cairo_surface_set_mime_data(img, CAIRO_MIME_TYPE_JPEG, bytes.data(), bytes.size(), ReleasePicture, keep) !=
            CAIRO_STATUS_SUCCESS)
            delete keep;
    }
}

// Returns a pattern that the caller must destroy. Gradients are laid out in paint space, while an
// image carries a matrix from paint space to its pixels; SetCairoPaint puts the target mapping in
// front of either. An image that can't be drawn becomes a transparent colour, so the fill leaves
// nothing behind and the context stays usable.
cairo_pattern_t* MakePattern(const Paint& p, bool page)
{
    switch (p.kind) {
    case Paint::Kind::Solid:
        return cairo_pattern_create_rgba(p.color.r, p.color.g, p.color.b, p.color.a);
    case Paint::Kind::Linear: {
        cairo_pattern_t* pat = cairo_pattern_create_linear(p.x0, p.y0, p.x1, p.y1);
        AddStops(pat, p.stops);
        // Beyond the two end points the end colours continue, so a path larger than the gradient
        // line is still covered.
        cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
        return pat;
    }
    case Paint::Kind::RectGradient: {
        cairo_pattern_t* mesh = cairo_pattern_create_mesh();
        // A mesh without patches is transparent everywhere, and the code below needs a first and a
        // last stop.
        if (p.stops.empty())
            return mesh;
        // t runs from 0 at the inner box to 1 at the outer. With a left edge of 40 inside and 0
        // outside, t = 0.25 gives 30.
        auto boxAt = [&](double t, double* box) {
            for (int i = 0; i < 4; ++i)
                box[i] = p.inner[i] + (p.outer[i] - p.inner[i]) * t;
        };
        // The focus box itself in the first colour, then a ring per pair of stops.
        const Rgba& c0 = p.stops.front().color;
        double in0[4];
        boxAt(p.stops.front().t, in0);
        cairo_mesh_pattern_begin_patch(mesh);
        cairo_mesh_pattern_move_to(mesh, p.inner[0], p.inner[1]);
        cairo_mesh_pattern_line_to(mesh, p.inner[2], p.inner[1]);
        cairo_mesh_pattern_line_to(mesh, p.inner[2], p.inner[3]);
        cairo_mesh_pattern_line_to(mesh, p.inner[0], p.inner[3]);
        for (int i = 0; i < 4; ++i)
            cairo_mesh_pattern_set_corner_color_rgba(mesh, unsigned(i), c0.r, c0.g, c0.b, c0.a);
        cairo_mesh_pattern_end_patch(mesh);
        // If the first stop lies past 0, the gap between the inner box and that stop is filled
        // flat in the first colour.
        if (p.stops.front().t > 0)
            AddRing(mesh, p.inner, in0, c0, c0);
        // One ring per neighbouring pair, which relies on the stops being in rising order of t.
        // With a single stop there is no pair, and the flat parts before and after it make up the
        // whole gradient.
        for (size_t i = 0; i + 1 < p.stops.size(); ++i) {
            double a[4], b[4];
            boxAt(p.stops[i].t, a);
            boxAt(p.stops[i + 1].t, b);
            AddRing(mesh, a, b, p.stops[i].color, p.stops[i + 1].color);
        }
        // Likewise, the part from the last stop to the outer box stays flat in the last colour.
        if (p.stops.back().t < 1) {
            double last[4];
            boxAt(p.stops.back().t, last);
            AddRing(mesh, last, p.outer, p.stops.back().color, p.stops.back().color);
        }
        return mesh;
    }
    case Paint::Kind::Image:
        break;
    }
    if (!p.image)
        return cairo_pattern_create_rgba(0, 0, 0, 0);
    // A copy that cairo owns: a PDF page may read its sources only when the page ends.
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.image->width, p.image->height);
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(img);
        return cairo_pattern_create_rgba(0, 0, 0, 0);
    }
    // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards;
    // without them it may work from stale content.
    cairo_surface_flush(img);
    unsigned char* data = cairo_image_surface_get_data(img);
    int stride = cairo_image_surface_get_stride(img);
    // Copied row by row because the stride is cairo's choice and need not be width * 4.
    for (int y = 0; y < p.image->height; ++y)
        std::memcpy(data + size_t(y) * size_t(stride), p.image->px.data() + size_t(y) * size_t(p.image->width),
                    size_t(p.image->width) * 4);
    cairo_surface_mark_dirty(img);
    if (page)
        MarkPageImage(img, p);
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(img);
    cairo_surface_destroy(img); // the pattern holds it
    // Image pixels from paint space: the box `outer` holds the whole image, or one tile of it.
    double w = p.tile ? p.tileWidth : p.outer[2] - p.outer[0];
    double h = p.tile ? p.tileHeight : p.outer[3] - p.outer[1];
    // The scale below divides by w and h, and a matrix that can't be inverted would put the
    // pattern in an error state.
    if (std::fabs(w) < 1e-9 || std::fabs(h) < 1e-9) {
        cairo_pattern_destroy(pat);
        return cairo_pattern_create_rgba(0, 0, 0, 0);
    }
    // Move first, then scale. With the box starting at x = 10, 200 wide, and an image of 100
    // pixels, paint x = 110 becomes 100 and then pixel 50.
    Affine toImage = Affine::then(Affine::translate(-p.outer[0], -p.outer[1]),
                                  Affine::scaling(p.image->width / w, p.image->height / h));
    cairo_matrix_t m = ToCairo(toImage);
    cairo_pattern_set_matrix(pat, &m);
    cairo_pattern_set_extend(pat, p.tile ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pat, CAIRO_FILTER_GOOD);
    return pat;
}

} // namespace

// `ops` and `xy` run in step: a move or line owns two numbers, a curve six, a close none. Readers
// walk `xy` with their own index, so a new op must be added to AppendCairoPath and emitPath with
// its exact count.
void DevPath::moveTo(double x, double y)
{
    ops.push_back(Move);
    xy.insert(xy.end(), {Clamp(x), Clamp(y)});
}

void DevPath::lineTo(double x, double y)
{
    ops.push_back(Line);
    xy.insert(xy.end(), {Clamp(x), Clamp(y)});
}

void DevPath::curveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    ops.push_back(Curve);
    xy.insert(xy.end(), {Clamp(x1), Clamp(y1), Clamp(x2), Clamp(y2), Clamp(x3), Clamp(y3)});
}

void DevPath::close() { ops.push_back(Close); }

// Control points count as well, so the box of a curve can be larger than the curve but never
// smaller. Without coordinates it returns false and leaves the outputs unset.
bool DevPath::bounds(double& l, double& t, double& r, double& b) const
{
    if (xy.empty())
        return false;
    l = r = xy[0];
    t = b = xy[1];
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        l = std::min(l, xy[i]);
        r = std::max(r, xy[i]);
        t = std::min(t, xy[i + 1]);
        b = std::max(b, xy[i + 1]);
    }
    return true;
}

// Shifted values are clamped again, since the offset may carry them past the limit or be
// non-finite.
DevPath DevPath::translated(double dx, double dy) const
{
    DevPath out = *this;
    for (size_t i = 0; i + 1 < out.xy.size(); i += 2) {
        out.xy[i] = Clamp(out.xy[i] + dx);
        out.xy[i + 1] = Clamp(out.xy[i + 1] + dy);
    }
    return out;
}

// Mapping the control points is enough for curves too, because an affine map of a Bezier curve is
// the curve of the mapped points.
DevPath DevPath::transformed(const Affine& map) const
{
    DevPath out = *this;
    for (size_t i = 0; i + 1 < out.xy.size(); i += 2) {
        double x = out.xy[i], y = out.xy[i + 1];
        map.apply(x, y);
        out.xy[i] = Clamp(x);
        out.xy[i + 1] = Clamp(y);
    }
    return out;
}

// True when no alpha in the paint lets the background through. DcCanvas::fill relies on it to
// choose plain GDI filling, which can't blend.
bool Paint::opaque() const
{
    switch (kind) {
    case Kind::Solid:
        return color.a >= 1;
    case Kind::Linear:
    case Kind::RectGradient:
        return std::all_of(stops.begin(), stops.end(), [](const GradientStop& s) { return s.color.a >= 1; });
    case Kind::Image:
        return opacity >= 1 && image && image->opaque;
    }
    return false;
}

Canvas::~Canvas() = default;

// Adds to the current path and doesn't clear it; the canvas methods call cairo_new_path first.
// Cairo's save and restore don't cover the path, so leftovers would otherwise be drawn too.
void AppendCairoPath(cairo_t* cr, const DevPath& path)
{
    size_t k = 0;
    for (DevPath::Op op : path.ops) {
        switch (op) {
        case DevPath::Move:
            cairo_move_to(cr, path.xy[k], path.xy[k + 1]);
            k += 2;
            break;
        case DevPath::Line:
            cairo_line_to(cr, path.xy[k], path.xy[k + 1]);
            k += 2;
            break;
        case DevPath::Curve:
            cairo_curve_to(cr, path.xy[k], path.xy[k + 1], path.xy[k + 2], path.xy[k + 3], path.xy[k + 4],
                           path.xy[k + 5]);
            k += 6;
            break;
        case DevPath::Close:
            cairo_close_path(cr);
            break;
        }
    }
}

// Call this with the context's transform already in place: cairo ties a pattern to the user space
// in force when it becomes the source.
void SetCairoPaint(cairo_t* cr, const Paint& paint)
{
    // Any surface other than an in-memory image counts as a page here.
    const bool page = cairo_surface_get_type(cairo_get_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE;
    cairo_pattern_t* pat = MakePattern(paint, page);
    if (paint.kind != Paint::Kind::Solid && paint.toTarget.invertible()) {
        // The pattern's own matrix maps paint space to its space; cairo wants target to pattern.
        cairo_matrix_t own;
        cairo_pattern_get_matrix(pat, &own);
        cairo_matrix_t fromTarget = ToCairo(paint.toTarget.inverse());
        cairo_matrix_t m;
        // cairo_matrix_multiply applies its first argument first: target to paint space, then
        // paint space to pattern. If toTarget doubles sizes and the image has one pixel per two
        // paint units, target x = 100 goes to 50 and then to pixel 25.
        cairo_matrix_multiply(&m, &fromTarget, &own);
        cairo_pattern_set_matrix(pat, &m);
        // A copy, because cairo_matrix_invert works in place. Inverted, it leads from image pixels
        // back to target units.
        cairo_matrix_t toUser = m;
        if (paint.kind == Paint::Kind::Image && !paint.tile && page &&
            cairo_matrix_invert(&toUser) == CAIRO_STATUS_SUCCESS) {
            // On a page (a PDF) the picture stands in its box alone: padded, the page would carry
            // a larger picture, padded out to the whole operation.
            cairo_pattern_set_extend(pat, CAIRO_EXTEND_NONE);
            // A picture of few pixels spread over many of the page's shows its pixels as they
            // are, as other programs print it, not smoothed into one another.
            double ax = 1, ay = 0, bx = 0, by = 1;
            // The two edges of one image pixel are carried to device units as distances, without
            // translation, and the shorter one decides. A picture 100 pixels wide over 500 units
            // has edges of 5 and is shown unsmoothed; over 300 units they are 3 and smoothing
            // stays.
            cairo_matrix_transform_distance(&toUser, &ax, &ay);
            cairo_matrix_transform_distance(&toUser, &bx, &by);
            cairo_user_to_device_distance(cr, &ax, &ay);
            cairo_user_to_device_distance(cr, &bx, &by);
            if (std::min(std::hypot(ax, ay), std::hypot(bx, by)) > 4)
                cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
        }
    }
    cairo_set_source(cr, pat);
    // The context holds its own reference by now.
    cairo_pattern_destroy(pat);
}

void CairoCanvas::fill(const DevPath& path, bool evenOdd, const Paint& paint)
{
    // A gradient or image needs the inverse of toTarget to find its colours; a solid colour
    // doesn't, so it is drawn whatever the map.
    if (path.empty() || (paint.kind != Paint::Kind::Solid && !paint.toTarget.invertible()))
        return;
    cairo_save(m_cr);
    cairo_new_path(m_cr);
    AppendCairoPath(m_cr, path);
    cairo_set_fill_rule(m_cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    SetCairoPaint(m_cr, paint);
    // An image pattern has no opacity of its own. The path therefore becomes the clip, under the
    // fill rule set above, and the picture is painted through it with one alpha; the restore
    // removes the clip.
    if (paint.kind == Paint::Kind::Image && paint.opacity < 1) {
        cairo_clip(m_cr);
        cairo_paint_with_alpha(m_cr, std::clamp(paint.opacity, 0.0, 1.0));
    } else {
        cairo_fill(m_cr);
    }
    cairo_restore(m_cr);
}

void CairoCanvas::stroke(const DevPath& path, const Pen& pen)
{
    // Written as !(width > 0) so that a NaN width is turned away along with zero and negative
    // ones.
    if (path.empty() || !(pen.width > 0) || !std::isfinite(pen.width))
        return;
    cairo_save(m_cr);
    cairo_new_path(m_cr);
    AppendCairoPath(m_cr, path);
    cairo_set_line_width(m_cr, pen.width);
    // The cap and join numbers are read the same way in gdiStroke; change both together or a
    // metafile will differ from the screen.
    cairo_set_line_cap(m_cr, pen.cap == 0 ? CAIRO_LINE_CAP_ROUND : pen.cap == 1 ? CAIRO_LINE_CAP_SQUARE
                                                                                : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(m_cr, pen.join == 0 ? CAIRO_LINE_JOIN_BEVEL : pen.join == 1 ? CAIRO_LINE_JOIN_MITER
                                                                                   : CAIRO_LINE_JOIN_ROUND);
    cairo_set_miter_limit(m_cr, std::max(1.0, pen.miterLimit));
    // Cairo puts the context in an error state for a dash list that is all zeros, so such a list
    // leaves the line solid.
    double total = 0;
    for (double d : pen.dashes)
        total += d;
    if (!pen.dashes.empty() && total > 0 && std::isfinite(total))
        cairo_set_dash(m_cr, pen.dashes.data(), int(pen.dashes.size()), 0);
    if (pen.invert) {
        // Feedback stays crisp: a half-covered pixel would only turn grey.
        cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
        // Difference with white turns each channel v into 1 - v: 0.2 becomes 0.8, and drawing the
        // same line again brings back 0.2.
        cairo_set_operator(m_cr, CAIRO_OPERATOR_DIFFERENCE);
        cairo_set_source_rgb(m_cr, 1, 1, 1);
        cairo_stroke(m_cr);
    } else if (pen.compound) {
        // A double line: the full width is drawn, then the middle third is cleared, so a width of
        // 6 leaves two lines of 2. The group keeps the clearing off what is already on the target,
        // and popping it also undoes the CLEAR operator. Alpha is applied once, to the finished
        // group.
        cairo_push_group(m_cr);
        cairo_set_source_rgb(m_cr, pen.color.r, pen.color.g, pen.color.b);
        cairo_stroke_preserve(m_cr);
        cairo_set_operator(m_cr, CAIRO_OPERATOR_CLEAR);
        cairo_set_line_width(m_cr, pen.width / 3);
        cairo_stroke(m_cr);
        cairo_pop_group_to_source(m_cr);
        cairo_paint_with_alpha(m_cr, std::clamp(pen.color.a, 0.0, 1.0));
    } else {
        cairo_set_source_rgba(m_cr, pen.color.r, pen.color.g, pen.color.b, pen.color.a);
        cairo_stroke(m_cr);
    }
    cairo_restore(m_cr);
}

// ---- DcCanvas ----

DcCanvas::DcCanvas(HDC hdc) : m_dc(hdc), m_metafile(GdiIsMetafileDC(hdc) != FALSE)
{
    // The transform is read once, at construction, and the drawing methods below keep using it. If
    // the DC's mapping changes afterwards, a new canvas is needed.
    double m[6];
    if (GdiGetLogicalToDevice(hdc, m)) {
        m_toDevice.a = m[0];
        m_toDevice.b = m[1];
        m_toDevice.c = m[2];
        m_toDevice.d = m[3];
        m_toDevice.e = m[4];
        m_toDevice.f = m[5];
    }
}

DcCanvas::~DcCanvas() = default;

// Draws a fill, a stroke or both, depending on which pointers are set, by handing them to a
// CairoCanvas on the DC's cairo context. Returns false, with nothing drawn, when there is no
// context.
bool DcCanvas::cairoStep(const DevPath& path, bool evenOdd, const Paint* paint, const Pen* pen)
{
    GdiCairoScope scope(m_dc);
    cairo_t* cr = scope.cr();
    if (!cr)
        return false;
    cairo_save(cr);
    cairo_matrix_t m = ToCairo(m_toDevice);
    // cairo_transform puts m in front of the matrix already there, so paths stay in logical units
    // and pen widths scale with them.
    cairo_transform(cr, &m);
    CairoCanvas canvas(cr);
    if (paint)
        canvas.fill(path, evenOdd, *paint);
    if (pen)
        canvas.stroke(path, *pen);
    cairo_restore(cr);
    return true;
}

void DcCanvas::fill(const DevPath& path, bool evenOdd, const Paint& paint)
{
    if (path.empty())
        return;
    // A picture with an enhanced metafile is replayed as vectors on either kind of DC. Tiled or
    // translucent pictures can't take this way, since playback neither repeats nor blends.
    if (paint.kind == Paint::Kind::Image && paint.metafile && paint.metafile->emf() && !paint.tile &&
        paint.opacity >= 1) {
        playMetafile(path, evenOdd, paint);
        return;
    }
    if (!m_metafile) {
        cairoStep(path, evenOdd, &paint, nullptr);
        return;
    }
    // GDI path filling knows one flat colour and no alpha; gradients, images and translucent
    // colours are recorded as a bitmap.
    if (paint.kind == Paint::Kind::Solid && paint.opaque())
        gdiFill(path, evenOdd, paint);
    else
        rasterPlace(path, evenOdd, path, &paint, nullptr);
}

void DcCanvas::stroke(const DevPath& path, const Pen& pen)
{
    if (path.empty() || !(pen.width > 0))
        return;
    if (!m_metafile) {
        cairoStep(path, false, nullptr, &pen);
        return;
    }
    // Inversion depends on what lies beneath when the metafile is played, which a bitmap made now
    // can't know, so it goes to GDI whatever its alpha.
    if (pen.invert || (pen.color.a >= 1 && !pen.compound))
        gdiStroke(path, pen);
    else
        rasterPlace(path, false, path, nullptr, &pen);
}

void DcCanvas::playMetafile(const DevPath& clip, bool evenOdd, const Paint& paint)
{
    // The metafile's frame lands on a square of kUnits logical units, which the world transform
    // carries onto the paint's box in target units.
    constexpr double kUnits = 16384;
    const double w = paint.outer[2] - paint.outer[0], h = paint.outer[3] - paint.outer[1];
    if (!(std::fabs(w) > 1e-9) || !(std::fabs(h) > 1e-9))
        return;
    // Scaled, moved to the box, then taken to the target: x = 16384 becomes w + outer[0] before
    // toTarget. The integer frame rectangle can thus stay fixed while the box keeps its fractions.
    const Affine place = Affine::then(
        Affine::then(Affine::scaling(w / kUnits, h / kUnits), Affine::translate(paint.outer[0], paint.outer[1])),
        paint.toTarget);
    if (!place.finite() || !place.invertible())
        return;
    const int saved = SaveDC(m_dc);
    if (!saved)
        return;
    SetGraphicsMode(m_dc, GM_ADVANCED);
    XFORM before{};
    // Kept because the clip path is written in sub-units but the picture is not. The clip doesn't
    // move when the transform is put back, as GDI holds it in device units once selected.
    GetWorldTransform(m_dc, &before);
    const XFORM sub{float(1 / kSubUnits), 0, 0, float(1 / kSubUnits), 0, 0};
    ModifyWorldTransform(m_dc, &sub, MWT_LEFTMULTIPLY);
    // Must come before SelectClipPath, which uses the current fill mode to decide what lies inside
    // the path.
    SetPolyFillMode(m_dc, evenOdd ? ALTERNATE : WINDING);
    emitPath(clip);
    // RGN_AND intersects with the clip already in the DC, so the picture can't spill past it.
    SelectClipPath(m_dc, RGN_AND);
    SetWorldTransform(m_dc, &before);
    const XFORM x{float(place.a), float(place.b), float(place.c), float(place.d), float(place.e), float(place.f)};
    ModifyWorldTransform(m_dc, &x, MWT_LEFTMULTIPLY);
    const RECT frame{0, 0, LONG(kUnits), LONG(kUnits)};
    PlayEnhMetaFile(m_dc, paint.metafile->emf(), &frame);
    // Relative: a metafile being recorded keeps only restores relative to the latest save.
    RestoreDC(m_dc, -1);
}

// Leaves a finished path in the DC for FillPath, StrokePath or SelectClipPath to consume. The
// caller must have the 1/16 world transform in force, or the shape comes out 16 times too large.
void DcCanvas::emitPath(const DevPath& path)
{
    auto pt = [](double x, double y) {
        // 10.3 becomes 164.8 and rounds to 165, which is 10.3125 units. At the clamp limit of
        // 4.0e6 the product is 6.4e7, well within a 32-bit LONG.
        return POINT{LONG(std::lround(x * kSubUnits)), LONG(std::lround(y * kSubUnits))};
    };
    BeginPath(m_dc);
    size_t k = 0;
    for (DevPath::Op op : path.ops) {
        switch (op) {
        case DevPath::Move: {
            POINT p = pt(path.xy[k], path.xy[k + 1]);
            MoveToEx(m_dc, p.x, p.y, nullptr);
            k += 2;
            break;
        }
        case DevPath::Line: {
            POINT p = pt(path.xy[k], path.xy[k + 1]);
            LineTo(m_dc, p.x, p.y);
            k += 2;
            break;
        }
        case DevPath::Curve: {
            // PolyBezierTo starts from the current position, so only the two control points and
            // the end are passed, as with cairo_curve_to.
            POINT p[3] = {pt(path.xy[k], path.xy[k + 1]), pt(path.xy[k + 2], path.xy[k + 3]),
                          pt(path.xy[k + 4], path.xy[k + 5])};
            PolyBezierTo(m_dc, p, 3);
            k += 6;
            break;
        }
        case DevPath::Close:
            CloseFigure(m_dc);
            break;
        }
    }
    EndPath(m_dc);
}

namespace {

// Logical units of the DC written in sub-units, for the length of one drawing step.
class SubUnitScope {
public:
    // Restored relative to the latest save: metafiles keep only relative restores.
    explicit SubUnitScope(HDC dc) : m_dc(dc), m_saved(SaveDC(dc))
    {
        // World transforms work only in the advanced mode. SaveDC has already run in the
        // initialiser, so the mode and the transform are both undone by the restore.
        SetGraphicsMode(dc, GM_ADVANCED);
        XFORM x{float(1 / kSubUnits), 0, 0, float(1 / kSubUnits), 0, 0};
        ModifyWorldTransform(dc, &x, MWT_LEFTMULTIPLY);
    }
    ~SubUnitScope()
    {
        // If the save failed, a restore would pop a state that belongs to someone else.
        if (m_saved)
            RestoreDC(m_dc, -1);
    }

private:
    HDC m_dc;
    int m_saved;
};

} // namespace

void DcCanvas::gdiFill(const DevPath& path, bool evenOdd, const Paint& paint)
{
    // Created outside the block and deleted after it: GDI won't delete an object that is still
    // selected, and the scope's restore is what deselects the brush. gdiStroke handles its pen the
    // same way.
    HBRUSH brush = CreateSolidBrush(ToColorRef(paint.color));
    {
        SubUnitScope scope(m_dc);
        SelectObject(m_dc, brush);
        SelectObject(m_dc, GetStockObject(NULL_PEN));
        SetPolyFillMode(m_dc, evenOdd ? ALTERNATE : WINDING);
        emitPath(path);
        FillPath(m_dc);
    }
    DeleteObject(brush);
}

void DcCanvas::gdiStroke(const DevPath& path, const Pen& pen)
{
    LOGBRUSH lb{BS_SOLID, ToColorRef(pen.color), 0};
    DWORD style = PS_GEOMETRIC;
    style |= pen.cap == 0 ? PS_ENDCAP_ROUND : pen.cap == 1 ? PS_ENDCAP_SQUARE : PS_ENDCAP_FLAT;
    style |= pen.join == 0 ? PS_JOIN_BEVEL : pen.join == 1 ? PS_JOIN_MITER : PS_JOIN_ROUND;
    std::vector<DWORD> dashes;
    // Geometric pens take dash lengths in logical units, here sub-units: 2.5 becomes 40. The lower
    // bound of 1 keeps very short dashes from rounding to nothing.
    for (double d : pen.dashes)
        dashes.push_back(DWORD(std::clamp(std::lround(d * kSubUnits), 1L, 1L << 24)));
    // The lengths are taken as dash and gap in pairs; an empty list or an odd count gives a solid
    // line.
    bool dashed = !dashes.empty() && dashes.size() % 2 == 0;
    style |= dashed ? PS_USERSTYLE : PS_SOLID;
    DWORD width = DWORD(std::clamp(std::lround(pen.width * kSubUnits), 1L, 1L << 24));
    // The inverting pen is a plain one of width 0, which GDI draws one device pixel wide at any
    // scale. Style, width and dashes don't apply to it, and R2_NOT ignores its colour.
    HPEN hpen = pen.invert ? CreatePen(PS_SOLID, 0, RGB(0, 0, 0))
                           : ExtCreatePen(style, width, &lb, dashed ? DWORD(dashes.size()) : 0,
                                          dashed ? dashes.data() : nullptr);
    if (!hpen)
        return;
    {
        SubUnitScope scope(m_dc);
        SelectObject(m_dc, hpen);
        SelectObject(m_dc, GetStockObject(NULL_BRUSH));
        if (pen.invert)
            SetROP2(m_dc, R2_NOT);
        else
            SetMiterLimit(m_dc, float(std::max(1.0, pen.miterLimit)), nullptr);
        emitPath(path);
        StrokePath(m_dc);
    }
    DeleteObject(hpen);
}

// Draws the step with cairo into a transparent raster and places it with AlphaBlend (or
// StretchDIBits when every pixel is opaque), so that the metafile holds it as one bitmap record.
void DcCanvas::rasterPlace(const DevPath& clip, bool evenOdd, const DevPath& extent, const Paint* paint,
                           const Pen* pen)
{
    // `extent` sets the area of the bitmap and `clip` is the path drawn into it; the callers here
    // pass the same path for both.
    double l, t, r, b;
    if (!extent.bounds(l, t, r, b))
        return;
    if (pen) {
        // The line reaches outside its path, and a mitred corner much further. Width 2 with a
        // miter limit of 10 adds 21 units on each side, the last one as room for smoothed edges.
        double grow = pen->width * (pen->join == 1 ? std::max(1.0, pen->miterLimit) : 1.0) + 1;
        l -= grow;
        t -= grow;
        r += grow;
        b += grow;
    }
    // Pixels per logical unit, taken from the device transform; the floor keeps the divisions by k
    // below finite for a collapsed map.
    double k = std::max(m_toDevice.scale(), 1e-6);
    double w = r - l, h = b - t;
    if (!(w > 0) || !(h > 0))
        return;
    // The tightest limit wins. For a box of 1024 by 512 at k = 10 the candidates are 10, 4 and 8,
    // so k = 4 and the bitmap is 4096 by 2048.
    k = std::min({k, kMaxRasterSide / w, kMaxRasterSide / h});
    int pw = std::max(1, int(std::ceil(w * k))), ph = std::max(1, int(std::ceil(h * k)));
    auto raster = Raster::make(pw, ph);
    if (!raster)
        return;
    // Cairo draws straight into the raster's memory, so the raster must outlive this surface, and
    // the pixels are read only after the flush below.
    cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(raster->px.data()),
                                                             CAIRO_FORMAT_ARGB32, pw, ph, pw * 4);
    cairo_t* cr = cairo_create(s);
    // The later call acts on points first: the box corner moves to the origin, then everything is
    // scaled by k.
    cairo_scale(cr, k, k);
    cairo_translate(cr, -l, -t);
    CairoCanvas canvas(cr);
    if (paint)
        canvas.fill(clip, evenOdd, *paint);
    if (pen)
        canvas.stroke(clip, *pen);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    cairo_surface_destroy(s);
    bool opaque = std::all_of(raster->px.begin(), raster->px.end(), [](uint32_t p) { return (p >> 24) == 255; });

    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = pw;
    // A negative height means rows run from the top down, as cairo stores them; a positive one
    // would flip the picture.
    bi.bmiHeader.biHeight = -ph;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    LONG dx = LONG(std::lround(l * kSubUnits)), dy = LONG(std::lround(t * kSubUnits));
    // Computed from the rounded-up pixel count, not from w, so that pixels keep their true size.
    // With w = 10.2 and k = 2 there are 21 pixels, placed over 10.5 units or 168 sub-units.
    LONG dw = LONG(std::lround(pw / k * kSubUnits)), dh = LONG(std::lround(ph / k * kSubUnits));
    SubUnitScope scope(m_dc);
    if (opaque) {
        ::StretchDIBits(m_dc, dx, dy, dw, dh, 0, 0, pw, ph, raster->px.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
        return;
    }
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC mem = CreateCompatibleDC(nullptr);
    if (bm && mem && bits) {
        std::memcpy(bits, raster->px.data(), raster->px.size() * 4);
        HGDIOBJ old = SelectObject(mem, bm);
        // AC_SRC_ALPHA expects colours already multiplied by alpha, which is how cairo's ARGB32
        // stores them, so the pixels are copied unchanged.
        BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(m_dc, dx, dy, dw, dh, mem, 0, 0, pw, ph, bf);
        // The bitmap must leave the memory DC before it can be deleted.
        SelectObject(mem, old);
    }
    // Checked one by one, as either handle may have failed to be created while the other exists.
    if (mem)
        DeleteDC(mem);
    if (bm)
        DeleteObject(bm);
}

} // namespace qvgfx
