// Enhanced metafiles: recording GDI calls as EMF records, and the metafile handles.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.inl"
#include "platform/gdi/ShapePath.inl"
#include "platform/gdi/Metafiles.inl"
#include "platform/win/Path.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <utility>

using qv::gdi::metafile::Cursor;
using qv::gdi::metafile::emfOf;
using qv::gdi::metafile::readHeader;
using qv::gdi::metafile::wmfOf;

namespace qv::gdi {

namespace {

// Little-endian byte buffer from which record bodies and the file header are built. Values are
// split by shifts, so the output does not depend on the host's struct layout or padding.
class Writer {
public:
    std::vector<BYTE> b;
    void u32(DWORD v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<BYTE>(v >> (8 * i)));
    }
    void i32(LONG v) { u32(static_cast<DWORD>(v)); }
    void u16(WORD v)
    {
        b.push_back(static_cast<BYTE>(v));
        b.push_back(static_cast<BYTE>(v >> 8));
    }
    void f32(float f)
    {
        // The float's bit pattern is copied, not its value converted, so 1.0f is stored as
        // 0x3F800000.
        DWORD v;
        std::memcpy(&v, &f, 4);
        u32(v);
    }
    void rect(const RECT& r)
    {
        i32(r.left);
        i32(r.top);
        i32(r.right);
        i32(r.bottom);
    }
    void bytes(const void* p, size_t n) { b.insert(b.end(), static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n); }
    // Alignment counts from the start of this buffer. A record body sits behind an 8-byte record
    // header, so a body offset that is a multiple of 4 is also one within the whole record.
    void pad()
    {
        while (b.size() % 4)
            b.push_back(0);
    }
};

} // namespace

// State of one recording, owned by the metafile DC from CreateEnhMetaFileW to CloseEnhMetaFile.
// Records pile up here without the file header, because the header holds totals (size, record
// count, handles, bounds) that are known only at the end.
struct EmfRecorder {
    std::vector<BYTE> records; // everything after the header
    DWORD count = 0;
    // Objects already given a creation record, mapped to their index in the metafile's handle
    // table, so that selecting one again adds no second creation record.
    std::map<HGDIOBJ, DWORD> handles;
    // Index 0 of an EMF handle table is reserved for the metafile itself, so numbering starts at
    // 1. That leaves 0 free as handleFor's failure value, and makes this field equal to the table
    // size that the header wants.
    DWORD nextHandle = 1;
    // Device-space box of what was drawn. It starts inverted so that the first point replaces all
    // four sides; a left still greater than right at close means nothing was added.
    RECT bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    std::string file;
    bool haveFrame = false;
    RECT frame{};
    std::u16string description;
    // Appends one record: type, total size, body, then zero padding. The size includes the 8-byte
    // record header and the padding, so a 5-byte body gives 8 + 8 = 16. The count excludes the
    // file header, which CloseEnhMetaFile adds.
    void add(DWORD type, const std::vector<BYTE>& body)
    {
        Writer w;
        w.u32(type);
        w.u32(static_cast<DWORD>(8 + ((body.size() + 3) & ~size_t(3))));
        w.bytes(body.data(), body.size());
        w.pad();
        records.insert(records.end(), w.b.begin(), w.b.end());
        ++count;
    }
    void addBound(double x, double y)
    {
        // Minimums round down and maximums round up, so a fractional point stays inside the box: x
        // = 10.4 gives left 10 and right 11.
        bounds.left = std::min<LONG>(bounds.left, dround(std::floor(x)));
        bounds.top = std::min<LONG>(bounds.top, dround(std::floor(y)));
        bounds.right = std::max<LONG>(bounds.right, dround(std::ceil(x)));
        bounds.bottom = std::max<LONG>(bounds.bottom, dround(std::ceil(y)));
    }
};

// Defined here, where EmfRecorder is a complete type, so that delete runs its destructor.
void EmfRecorderDeleter::operator()(EmfRecorder* r) const { delete r; }

MetaFileObj::~MetaFileObj() = default;

namespace {

// Widens the recording's bounds by a logical point, using the transform in force now. It must
// therefore run while the DC still has the state the drawing call used, and it needs dc.emf to be
// set.
void boundLogical(Dc& dc, double x, double y)
{
    toDevice(dc.st).apply(x, y);
    dc.emf->addBound(x, y);
}

// Does two jobs in one pass: it widens the recorder's bounds by each point, and returns the box of
// the points as they were passed in.
RECT deviceBoundsOf(Dc& dc, const POINT* pts, size_t n)
{
    RECT r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (size_t i = 0; i < n; ++i) {
        boundLogical(dc, pts[i].x, pts[i].y);
        r.left = std::min(r.left, pts[i].x);
        r.top = std::min(r.top, pts[i].y);
        r.right = std::max(r.right, pts[i].x);
        r.bottom = std::max(r.bottom, pts[i].y);
    }
    // With no points the inverted start values would leak into the record, so the empty box with
    // right and bottom at -1 is returned instead.
    if (!n)
        r = RECT{0, 0, -1, -1};
    return r;
}

// A 32-bit bottom-up DIB (or 1-bit for monochrome bitmaps) of a device rectangle of a surface.
void writeDib(Writer& bmi, Writer& bits, cairo_surface_t* s, bool mono, int sx, int sy, int w, int h)
{
    Pixels px(s);
    int bpp = mono ? 1 : 32;
    bmi.u32(40);
    bmi.i32(w);
    bmi.i32(h);
    bmi.u16(1);
    bmi.u16(static_cast<WORD>(bpp));
    bmi.u32(BI_RGB);
    // Rows are padded to whole 32-bit units: a 1-bit image 33 pixels wide needs 33 bits, which
    // takes 8 bytes per row.
    size_t stride = WIDTHBYTES(uint64_t(w) * bpp);
    bmi.u32(static_cast<DWORD>(stride * size_t(h)));
    bmi.i32(3780);
    bmi.i32(3780);
    bmi.u32(mono ? 2 : 0);
    bmi.u32(0);
    // A 1-bit DIB needs its two colours after the header, which grows it from 40 to 48 bytes.
    // Entry 0 is black and entry 1 is white, matching the bit test below.
    if (mono) {
        bmi.u32(0x00000000);
        bmi.u32(0x00FFFFFF);
    }
    // A positive height in the header means bottom-up storage, so the last row is written first.
    for (int r = h - 1; r >= 0; --r) {
        std::vector<BYTE> row(stride, 0);
        for (int x = 0; x < w; ++x) {
            int X = sx + x, Y = sy + r;
            // Pixels of the rectangle that fall off the surface are written as 0 instead of being
            // read out of range.
            uint32_t p = (X >= 0 && Y >= 0 && X < px.width && Y < px.height) ? px.row(Y)[X] : 0;
            if (mono) {
                if (p & 0xFFFFFF)
                    row[size_t(x) >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
            } else {
                row[size_t(x) * 4] = BYTE(p);
                row[size_t(x) * 4 + 1] = BYTE(p >> 8);
                row[size_t(x) * 4 + 2] = BYTE(p >> 16);
                row[size_t(x) * 4 + 3] = BYTE(p >> 24);
            }
        }
        bits.bytes(row.data(), row.size());
    }
}

// Declared ahead because emfSelectObject uses it before its definition.
DWORD handleFor(Dc& dc, HGDIOBJ h);

} // namespace

// Records a body that the caller has already laid out. For the box-shaped types the body must
// begin with the shape's rectangle, whose two corners are read back to widen the bounds; other
// types are stored without touching the bounds.
void emfRecord(Dc& dc, DWORD type, const std::vector<BYTE>& body)
{
    if (!dc.emf)
        return;
    switch (type) {
    case EMR_RECTANGLE:
    case EMR_ELLIPSE:
    case EMR_ROUNDRECT:
    case EMR_ARC:
    case EMR_ARCTO:
    case EMR_CHORD:
    case EMR_PIE: {
        Cursor c(body);
        RECT r = c.rect();
        boundLogical(dc, r.left, r.top);
        boundLogical(dc, r.right, r.bottom);
        break;
    }
    default:
        break;
    }
    dc.emf->add(type, body);
}

// Records calls whose body is a plain list of 32-bit values. For the line, move and pixel types
// the first two values must be x and y; the cast to LONG brings back negative coordinates.
void emfSimple(Dc& dc, DWORD type, std::initializer_list<DWORD> params)
{
    if (!dc.emf)
        return;
    if (type == EMR_LINETO || type == EMR_MOVETOEX || type == EMR_SETPIXELV) {
        auto it = params.begin();
        boundLogical(dc, static_cast<LONG>(it[0]), static_cast<LONG>(it[1]));
        // The line's start point is taken from the DC's current position, so the record has to be
        // made before that position moves to the line's end.
        if (type == EMR_LINETO)
            boundLogical(dc, dc.st.cur.x, dc.st.cur.y);
    }
    dc.emf->add(type, emfDwords(std::vector<DWORD>(params)));
}

void emfXform(Dc& dc, DWORD type, const XFORM& x, DWORD mode)
{
    if (!dc.emf)
        return;
    Writer w;
    for (float f : {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy})
        w.f32(f);
    // Only the modify record carries a mode after the six matrix values, making its body 28 bytes
    // instead of 24.
    if (type == EMR_MODIFYWORLDTRANSFORM)
        w.u32(mode);
    dc.emf->add(type, w.b);
}

void emfSelectObject(Dc& dc, HGDIOBJ h)
{
    if (!dc.emf)
        return;
    // handleFor may itself append a creation record, so it has to run first: on playback the
    // object must exist before the record that selects it.
    DWORD index = handleFor(dc, h);
    if (index)
        dc.emf->add(EMR_SELECTOBJECT, emfDwords({index}));
}

namespace {

// Returns the metafile index of an object, adding its creation record on first use, or 0 if the
// handle is unknown or its type cannot be recorded.
DWORD handleFor(Dc& dc, HGDIOBJ h)
{
    Object* o = lookup(h);
    if (!o)
        return 0;
    // Stock objects exist wherever the metafile is played, so they need no creation record. Their
    // index is the stock number with the high bit set: NULL_BRUSH, number 5, becomes 0x80000005.
    if (o->stock)
        for (int i = 0; i <= STOCK_LAST; ++i)
            if (GetStockObject(i) == h)
                return ENHMETA_STOCK_OBJECT | DWORD(i);
    EmfRecorder& r = *dc.emf;
    auto it = r.handles.find(h);
    if (it != r.handles.end())
        return it->second;
    // The index is taken before the type is known to be recordable; the default case below gives
    // it back, so the numbering has no gaps.
    DWORD index = r.nextHandle++;
    Writer w;
    w.u32(index);
    switch (o->type) {
    case OBJ_PEN: {
        auto* p = static_cast<Pen*>(o);
        w.u32(p->style);
        w.i32(p->width);
        w.i32(0);
        // A DC pen has no fixed colour of its own, so the colour the DC holds at this moment is
        // written into the record.
        w.u32(p->dcPen ? dc.st.dcPenColor : p->color);
        r.add(EMR_CREATEPEN, w.b);
        break;
    }
    case OBJ_EXTPEN: {
        auto* p = static_cast<Pen*>(o);
        // These four zeros are the offsets and sizes of an optional brush bitmap. None is stored,
        // which is why brush styles that would need one are written as BS_SOLID below.
        w.u32(0);
        w.u32(0);
        w.u32(0);
        w.u32(0);
        w.u32(p->style);
        w.u32(static_cast<DWORD>(p->width));
        w.u32(p->brush.lbStyle == BS_SOLID || p->brush.lbStyle == BS_HATCHED || p->brush.lbStyle == BS_NULL
                  ? p->brush.lbStyle
                  : BS_SOLID);
        w.u32(p->brush.lbColor);
        w.u32(static_cast<DWORD>(p->brush.lbHatch));
        w.u32(static_cast<DWORD>(p->user.size()));
        for (DWORD d : p->user)
            w.u32(d);
        r.add(EMR_EXTCREATEPEN, w.b);
        break;
    }
    case OBJ_BRUSH: {
        auto* b = static_cast<Brush*>(o);
        if (b->pattern) {
            Writer bmi, bits;
            int pw = cairo_image_surface_get_width(b->pattern.get()), ph = cairo_image_surface_get_height(b->pattern.get());
            writeDib(bmi, bits, b->pattern.get(), b->monoPattern, 0, 0, pw, ph);
            w.u32(DIB_RGB_COLORS);
            // Offsets count from the start of the record: 8 bytes of record header plus six 32-bit
            // fields make 32. The pixels follow the bitmap info directly, so a 40-byte info puts
            // them at 72.
            w.u32(32);
            w.u32(static_cast<DWORD>(bmi.b.size()));
            w.u32(static_cast<DWORD>(32 + bmi.b.size()));
            w.u32(static_cast<DWORD>(bits.b.size()));
            w.bytes(bmi.b.data(), bmi.b.size());
            w.bytes(bits.b.data(), bits.b.size());
            r.add(b->monoPattern ? EMR_CREATEMONOBRUSH : EMR_CREATEDIBPATTERNBRUSHPT, w.b);
        } else {
            w.u32(b->style);
            w.u32(b->dcBrush ? dc.st.dcBrushColor : b->color);
            w.u32(static_cast<DWORD>(b->hatch));
            r.add(EMR_CREATEBRUSHINDIRECT, w.b);
        }
        break;
    }
    case OBJ_FONT: {
        const LOGFONTW& lf = static_cast<Font*>(o)->lf;
        // The LOGFONTW fields go out one by one in declaration order: five 32-bit values, eight
        // single bytes, then the whole fixed-size face name array, including what follows its
        // terminator.
        for (LONG v : {lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation, lf.lfWeight})
            w.i32(v);
        for (BYTE v : {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision,
                       lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily})
            w.b.push_back(v);
        for (WCHAR c : lf.lfFaceName)
            w.u16(c);
        r.add(EMR_EXTCREATEFONTINDIRECTW, w.b);
        break;
    }
    case OBJ_PAL: {
        auto* p = static_cast<Palette*>(o);
        w.u16(0x300);
        w.u16(static_cast<WORD>(p->entries.size()));
        for (const PALETTEENTRY& e : p->entries) {
            w.b.push_back(e.peRed);
            w.b.push_back(e.peGreen);
            w.b.push_back(e.peBlue);
            w.b.push_back(e.peFlags);
        }
        r.add(EMR_CREATEPALETTE, w.b);
        break;
    }
    default:
        // Nothing was added for this object type, so the index is released for the next one.
        r.nextHandle--;
        return 0;
    }
    r.handles[h] = index;
    return index;
}

} // namespace

void emfSelectClip(Dc& dc, HRGN rgn, int mode)
{
    if (!dc.emf)
        return;
    Writer w;
    RegionObj* r = rgn ? regionOf(rgn) : nullptr;
    // Without a region only a zero data size and the mode are written, which is how a reset of the
    // clip is recorded.
    if (!r) {
        w.u32(0);
        w.u32(static_cast<DWORD>(mode));
    } else {
        // The data size covers the 32-byte region header and 16 bytes per rectangle, so three
        // rectangles give 32 + 48 = 80.
        w.u32(static_cast<DWORD>(32 + r->rgn.rects.size() * 16));
        w.u32(static_cast<DWORD>(mode));
        w.u32(32);
        w.u32(RDH_RECTANGLES);
        w.u32(static_cast<DWORD>(r->rgn.rects.size()));
        w.u32(static_cast<DWORD>(r->rgn.rects.size() * 16));
        w.rect(r->rgn.box());
        for (const RECT& rc : r->rgn.rects)
            w.rect(rc);
    }
    dc.emf->add(EMR_EXTSELECTCLIPRGN, w.b);
}

// Records a text call. If given, cell must point to four corner points of the text's box, and
// these widen the bounds; otherwise the bounds get only the line from the origin along the summed
// advances.
void emfText(Dc& dc, int x, int y, UINT options, const RECT* rc, LPCWSTR s, UINT n, const INT* dx, const POINT* cell)
{
    if (!dc.emf)
        return;
    Writer w;
    // An empty rectangle, right and bottom being below left and top. It fills the record's own
    // bounds field, while the real extent is kept in the recorder.
    RECT none{0, 0, -1, -1};
    if (cell) {
        for (int i = 0; i < 4; ++i)
            boundLogical(dc, cell[i].x, cell[i].y);
    } else {
        boundLogical(dc, x, y);
        int total = 0;
        for (UINT i = 0; dx && i < n; ++i)
            total += dx[i];
        boundLogical(dc, x + total, y);
    }
    w.rect(none);
    w.u32(static_cast<DWORD>(dc.st.graphicsMode));
    w.f32(1.0f);
    w.f32(1.0f);
    w.i32(x);
    w.i32(y);
    w.u32(n);
    // The string starts after 8 bytes of record header and 68 bytes of fixed fields. Any change to
    // the fields written here must change this number too.
    size_t strOff = 76;
    // The advances start at the next multiple of 4 after the string: three characters take 6
    // bytes, rounded to 8, so they start at 84. The pad() after the string must agree with this
    // rounding.
    size_t dxOff = strOff + ((size_t(n) * 2 + 3) & ~size_t(3));
    w.u32(static_cast<DWORD>(strOff));
    // With ETO_PDY the caller's array holds x,y pairs. Only the x of each pair is stored below, so
    // the flag is cleared to match the single-value layout.
    w.u32(options & ~ETO_PDY);
    w.rect(rc ? *rc : RECT{0, 0, 0, 0});
    w.u32(static_cast<DWORD>(dxOff));
    for (UINT i = 0; i < n; ++i)
        w.u16(s[i]);
    w.pad();
    for (UINT i = 0; i < n; ++i)
        w.i32(dx ? dx[i * ((options & ETO_PDY) ? 2 : 1)] : 0);
    dc.emf->add(EMR_EXTTEXTOUTW, w.b);
}

// Gives the same little-endian layout as Writer, for bodies made only of 32-bit values.
std::vector<BYTE> emfDwords(const std::vector<DWORD>& v)
{
    std::vector<BYTE> out;
    for (DWORD d : v)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<BYTE>(d >> (8 * i)));
    return out;
}

// Records a poly call. The caller passes the 16-bit record type, and counts holds the number of
// points in each figure, laid end to end in pts.
void emfPoly(Dc& dc, DWORD type, const POINT* pts, const DWORD* counts, size_t nPolys)
{
    if (!dc.emf)
        return;
    size_t total = 0;
    for (size_t i = 0; i < nPolys; ++i)
        total += counts[i];
    // One coordinate outside the 16-bit range, such as 40000, moves the whole record to 32-bit
    // points, since a record has a single point format.
    bool small = std::all_of(pts, pts + total, [](const POINT& p) {
        return p.x >= INT16_MIN && p.x <= INT16_MAX && p.y >= INT16_MIN && p.y <= INT16_MAX;
    });
    // Tested on the type as passed, because t may change to the 32-bit number. Only these types
    // carry a figure count and the per-figure point counts.
    bool poly = type == EMR_POLYPOLYLINE16 || type == EMR_POLYPOLYGON16;
    DWORD t = type;
    // For example, EMR_POLYGON16 (86) becomes EMR_POLYGON (3).
    if (!small) // the 32-bit record of each kind sits 83 numbers below its 16-bit form
        t = type - (EMR_POLYBEZIER16 - EMR_POLYBEZIER);
    Writer w;
    w.rect(deviceBoundsOf(dc, pts, total));
    if (poly)
        w.u32(static_cast<DWORD>(nPolys));
    w.u32(static_cast<DWORD>(total));
    if (poly)
        for (size_t i = 0; i < nPolys; ++i)
            w.u32(counts[i]);
    for (size_t i = 0; i < total; ++i) {
        if (small) {
            w.u16(static_cast<WORD>(pts[i].x));
            w.u16(static_cast<WORD>(pts[i].y));
        } else {
            w.i32(pts[i].x);
            w.i32(pts[i].y);
        }
    }
    dc.emf->add(t, w.b);
}

void emfGradient(Dc& dc, const TRIVERTEX* v, ULONG nv, const void* mesh, ULONG nm, ULONG mode)
{
    if (!dc.emf)
        return;
    Writer w;
    RECT none{0, 0, -1, -1};
    w.rect(none);
    w.u32(nv);
    w.u32(nm);
    w.u32(mode);
    for (ULONG i = 0; i < nv; ++i) {
        boundLogical(dc, v[i].x, v[i].y);
        w.i32(v[i].x);
        w.i32(v[i].y);
        w.u16(v[i].Red);
        w.u16(v[i].Green);
        w.u16(v[i].Blue);
        w.u16(v[i].Alpha);
    }
    // Each mesh element is a list of vertex indexes: three for a triangle, two opposite corners
    // for a rectangle.
    size_t per = mode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
    const ULONG* m = static_cast<const ULONG*>(mesh);
    for (size_t i = 0; i < nm * per; ++i)
        w.u32(m[i]);
    dc.emf->add(EMR_GRADIENTFILL, w.b);
}

// Records a blit with a copy of the source pixels, so that playback does not need the source DC. A
// null src means a raster operation without a source. The source's transform is applied here,
// which is why the record carries an identity matrix.
void emfBlt(Dc& dc, int x, int y, int w, int h, Dc* src, int sx, int sy, int sw, int sh, DWORD rop,
            const BLENDFUNCTION* blend, std::optional<UINT> transparent)
{
    if (!dc.emf)
        return;
    boundLogical(dc, x, y);
    boundLogical(dc, x + w, y + h);
    Writer bmi, bits;
    int dsw = 0, dsh = 0;
    if (src) {
        Bitmap* bm = src->bitmap();
        if (!bm || !bm->surface)
            return;
        if (bm->dib)
            bm->pullFromBits();
        Affine a = toDevice(src->st);
        double x1 = sx, y1 = sy, x2 = double(sx) + sw, y2 = double(sy) + sh;
        a.apply(x1, y1);
        a.apply(x2, y2);
        // Only the part of the source on its bitmap is recorded, the destination shrunk with it:
        // a source rectangle reaching far past a small bitmap would otherwise record a picture
        // of nothing as large as the rectangle. A mirrored source is clipped the same way.
        if (x2 != x1 && y2 != y1) {
            const Pixels px(bm->surface.get());
            const auto span = [](double a, double b, double size) {
                // Finds where the edge from a to b crosses 0 and size, as fractions of its length.
                // For a = -50, b = 150, size = 100 these are 0.25 and 0.75. A mirrored edge yields
                // them in reverse order, which min and max put right; clamping to 0..1 keeps the
                // original ends.
                const double p = -a / (b - a), q = (size - a) / (b - a);
                return std::pair{std::max(0.0, std::min(p, q)), std::min(1.0, std::max(p, q))};
            };
            const auto [t0, t1] = span(x1, x2, px.width);
            const auto [u0, u1] = span(y1, y2, px.height);
            // An empty overlap ends with t1 at or below t0: a = 120, b = 200, size = 100 gives 0
            // and -0.25, and nothing is recorded.
            if (!(t1 > t0) || !(u1 > u0))
                return;
            if (t0 > 0 || t1 < 1 || u0 > 0 || u1 < 1) {
                const double nx1 = x1 + t0 * (x2 - x1), nx2 = x1 + t1 * (x2 - x1);
                const double ny1 = y1 + u0 * (y2 - y1), ny2 = y1 + u1 * (y2 - y1);
                const int nx = dround(x + t0 * w), ny = dround(y + u0 * h);
                // Both edges are rounded and then subtracted, so the right edge lands where the
                // unclipped one would. With x = 10, w = 200 and fractions 0.25 and 0.75, nx is 60
                // and w becomes 160 - 60 = 100. This uses the old x and y, so they are replaced
                // only afterwards.
                w = dround(x + t1 * w) - nx;
                h = dround(y + u1 * h) - ny;
                x = nx;
                y = ny;
                x1 = nx1;
                x2 = nx2;
                y1 = ny1;
                y2 = ny2;
            }
        }
        int dx = dround((std::min(x1, x2))), dy = dround((std::min(y1, y2)));
        dsw = dround((std::fabs(x2 - x1)));
        dsh = dround((std::fabs(y2 - y1)));
        // Limits a recorded image to 2^26 pixels, 256 MiB at 32 bits each; 8192 by 8192 just fits.
        // The product is taken in 64 bits because two large ints could overflow.
        if (dsw <= 0 || dsh <= 0 || int64_t(dsw) * dsh > (1 << 26))
            return;
        // The source is recorded upright: a mirrored one mirrors the destination instead.
        if (x2 < x1) {
            // The start moves to the opposite edge and the size turns negative, covering the same
            // area reversed: x = 100, w = 50 becomes x = 150, w = -50.
            x += w;
            w = -w;
        }
        if (y2 < y1) {
            y += h;
            h = -h;
        }
        writeDib(bmi, bits, bm->surface.get(), bm->bpp == 1, dx, dy, dsw, dsh);
    }
    DWORD type = blend ? EMR_ALPHABLEND : transparent ? EMR_TRANSPARENTBLT : EMR_STRETCHBLT;
    Writer r;
    RECT none{0, 0, -1, -1};
    r.rect(none);
    r.i32(x);
    r.i32(y);
    r.i32(w);
    r.i32(h);
    DWORD code = rop;
    // An alpha blend has no raster operation, so the field holds the four BLENDFUNCTION bytes:
    // constant alpha 128 with alpha format 1 gives 0x01800000. A transparent blit keeps its key
    // colour in the same place.
    if (blend)
        code = DWORD(blend->BlendOp) | DWORD(blend->BlendFlags) << 8 | DWORD(blend->SourceConstantAlpha) << 16 |
               DWORD(blend->AlphaFormat) << 24;
    else if (transparent)
        code = *transparent;
    r.u32(code);
    // The source origin is zero because the stored image already begins at the clipped corner.
    r.i32(0);
    r.i32(0);
    for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f})
        r.f32(f);
    r.u32(src ? resolveColor(*src, src->st.bkColor) : 0);
    r.u32(DIB_RGB_COLORS);
    // The bitmap info is 40 or 48 bytes and the rows are whole 32-bit units, so the pixels can
    // follow without padding. The 100 must match the fields written above and below.
    size_t head = 8 + 100; // the record header and the fixed fields
    r.u32(src ? static_cast<DWORD>(head) : 0);
    r.u32(static_cast<DWORD>(bmi.b.size()));
    r.u32(src ? static_cast<DWORD>(head + bmi.b.size()) : 0);
    r.u32(static_cast<DWORD>(bits.b.size()));
    r.i32(src ? dsw : w);
    r.i32(src ? dsh : h);
    r.bytes(bmi.b.data(), bmi.b.size());
    r.bytes(bits.b.data(), bits.b.size());
    dc.emf->add(type, r.b);
}

// Records a blit from a caller's DIB. Unlike emfBlt it stores the whole image and leaves the
// source rectangle as given. bits must therefore hold the full image size that the header implies,
// not just the part drawn.
void emfStretchDib(Dc& dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                   const BITMAPINFO* bmi, UINT usage, DWORD rop)
{
    if (!dc.emf || !bmi || !bits)
        return;
    boundLogical(dc, x, y);
    boundLogical(dc, x + w, y + h);
    const BITMAPINFOHEADER& hdr = bmi->bmiHeader;
    if (hdr.biSize < QV_BITMAPINFOHEADER_SIZE)
        return;
    size_t colors = dibColorCount(hdr);
    // Palette entries are 2-byte indexes with DIB_PAL_COLORS and 4-byte colours otherwise. The
    // extra 12 bytes are the three colour masks, which follow only a plain BITMAPINFOHEADER;
    // longer headers contain them.
    size_t info = hdr.biSize + colors * (usage == DIB_PAL_COLORS ? 2 : 4) +
                  (hdr.biCompression == BI_BITFIELDS && hdr.biSize == QV_BITMAPINFOHEADER_SIZE ? 12 : 0);
    size_t size = dibImageSize(hdr);
    Writer r;
    RECT none{0, 0, -1, -1};
    r.rect(none);
    for (int v : {x, y, sx, sy, sw, sh})
        r.i32(v);
    size_t head = 8 + 72;
    r.u32(static_cast<DWORD>(head));
    r.u32(static_cast<DWORD>(info));
    // An odd number of 2-byte palette entries leaves the info off a 4-byte boundary, for example
    // 40 + 3 * 2 = 46, so the pixels start after rounding to 48. The pad() below writes those
    // bytes.
    r.u32(static_cast<DWORD>(head + ((info + 3) & ~size_t(3))));
    r.u32(static_cast<DWORD>(size));
    r.u32(usage);
    r.u32(rop);
    r.i32(w);
    r.i32(h);
    r.bytes(bmi, info);
    r.pad();
    r.bytes(bits, size);
    dc.emf->add(EMR_STRETCHDIBITS, r.b);
}

} // namespace qv::gdi

using namespace qv::gdi;

namespace qv::gdi::metafile {

// Header fields read from EMF bytes.
bool readHeader(std::span<const BYTE> b, ENHMETAHEADER& h)
{
    // 88 bytes is the smallest EMF header. Later forms extend it to 100 and 108 bytes, and the
    // fields they add are read only if nSize covers them, otherwise set to zero.
    if (b.size() < 88)
        return false;
    Cursor c(b);
    h.iType = c.u32();
    h.nSize = c.u32();
    h.rclBounds = c.rect();
    h.rclFrame = c.rect();
    h.dSignature = c.u32();
    h.nVersion = c.u32();
    h.nBytes = c.u32();
    h.nRecords = c.u32();
    h.nHandles = c.u16();
    h.sReserved = c.u16();
    h.nDescription = c.u32();
    h.offDescription = c.u32();
    h.nPalEntries = c.u32();
    h.szlDevice.cx = c.i32();
    h.szlDevice.cy = c.i32();
    h.szlMillimeters.cx = c.i32();
    h.szlMillimeters.cy = c.i32();
    h.cbPixelFormat = h.nSize >= 100 ? c.u32() : 0;
    h.offPixelFormat = h.nSize >= 100 ? c.u32() : 0;
    h.bOpenGL = h.nSize >= 100 ? c.u32() : 0;
    h.szlMicrometers = SIZEL{0, 0};
    if (h.nSize >= 108) {
        h.szlMicrometers.cx = c.i32();
        h.szlMicrometers.cy = c.i32();
    }
    // Reading runs to the end and the cursor's error flag is tested once here. The fields are
    // filled even when this returns false, so callers must check the result before using them.
    return !c.bad && h.iType == EMR_HEADER && h.dSignature == ENHMETA_SIGNATURE && h.nSize >= 88 && h.nSize <= b.size();
}

} // namespace qv::gdi::metafile

namespace {

// Walks the records from the file header, itself the first record, by their sizes. It succeeds at
// the EOF record, ignoring bytes after it, or when the records end exactly at the end of the data.
bool validEmf(std::span<const BYTE> b)
{
    ENHMETAHEADER h;
    if (!readHeader(b, h))
        return false;
    // Every record must frame inside the bytes.
    size_t off = 0;
    while (off + 8 <= b.size()) {
        Cursor c(b.subspan(off, 8));
        DWORD type = c.u32(), size = c.u32();
        // A size below 8 could not cover the record's own header, and 0 would keep the loop in
        // place for ever. Comparing with the bytes left, instead of adding to off, avoids
        // overflow.
        if (size < 8 || size % 4 || size > b.size() - off)
            return false;
        off += size;
        if (type == EMR_EOF)
            return true;
    }
    return off == b.size();
}

} // namespace

HDC WINAPI CreateEnhMetaFileW(HDC hdcRef, LPCWSTR lpFilename, const RECT* lprc, LPCWSTR lpDesc)
{
    std::lock_guard g(lock());
    // The reference DC is only checked for being valid; the recording DC gets the fixed size below
    // whatever the reference is.
    if (hdcRef && !dcOf(hdcRef))
        return nullptr;
    auto dc = std::make_unique<Dc>();
    dc->type = OBJ_ENHMETADC;
    dc->kind = DcKind::Metafile;
    dc->devWidth = 1920;
    dc->devHeight = 1080;
    std::unique_ptr<EmfRecorder, EmfRecorderDeleter> rec(new EmfRecorder);
    if (lpFilename != nullptr) {
        rec->file = qvwin::ToLinuxPath(lpFilename);
        if (rec->file.empty())
            return nullptr;
    }
    if (lprc) {
        rec->haveFrame = true;
        rec->frame = *lprc;
    }
    // The description is a pair of strings ended by two zeros, so a single zero is kept as the
    // separator. "App", zero, "Picture" is stored as 11 characters plus the one terminator added
    // below.
    for (size_t i = 0; lpDesc && (lpDesc[i] || lpDesc[i + 1]); ++i)
        rec->description += lpDesc[i];
    if (lpDesc)
        rec->description += u'\0';
    dc->emf = std::move(rec);
    return newDc(std::move(dc));
}

// Ends the recording and turns it into a metafile object, writing it to disk if a name was given.
// The DC is destroyed before the file is written, so the HDC is gone even when the write fails and
// null is returned.
HENHMETAFILE WINAPI CloseEnhMetaFile(HDC hdc)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->emf)
        return nullptr;
    EmfRecorder& r = *dc->emf;
    // The EOF record has no palette entries, and its last value repeats its own size, 8 + 12 = 20,
    // so it can be located from the end of the data. It goes in before the totals below are taken.
    r.add(EMR_EOF, emfDwords({0, 16, 20}));
    RECT b = r.bounds;
    if (b.left > b.right)
        b = RECT{0, 0, 0, 0};
    const double mmW = dc->devWidth * 25.4 / dc->dpiX, mmH = dc->devHeight * 25.4 / dc->dpiY;
    // Without a caller's frame, the drawn bounds are converted from pixels to hundredths of a
    // millimetre: at 96 dpi, 96 pixels are one inch, or 2540 units.
    RECT frame = r.haveFrame ? r.frame
                             : RECT{dround((b.left * 2540.0 / dc->dpiX)),
                                    dround((b.top * 2540.0 / dc->dpiY)),
                                    dround((b.right * 2540.0 / dc->dpiX)),
                                    dround((b.bottom * 2540.0 / dc->dpiY))};
    Writer h;
    size_t descBytes = r.description.size() * 2;
    // The description sits inside the header record, behind 108 fixed bytes: 12 characters take 24
    // bytes, giving 132.
    DWORD headerSize = static_cast<DWORD>(108 + ((descBytes + 3) & ~size_t(3)));
    h.u32(EMR_HEADER);
    h.u32(headerSize);
    h.rect(b);
    h.rect(frame);
    h.u32(ENHMETA_SIGNATURE);
    h.u32(0x10000);
    h.u32(static_cast<DWORD>(headerSize + r.records.size()));
    // One more than the recorder counted, for the header record itself.
    h.u32(r.count + 1);
    h.u16(static_cast<WORD>(std::min<DWORD>(r.nextHandle, 0xFFFF)));
    h.u16(0);
    h.u32(static_cast<DWORD>(r.description.size()));
    h.u32(descBytes ? 108 : 0);
    h.u32(0);
    h.i32(dc->devWidth);
    h.i32(dc->devHeight);
    h.i32(dround((mmW)));
    h.i32(dround((mmH)));
    h.u32(0);
    h.u32(0);
    h.u32(0);
    h.i32(dround((mmW * 1000)));
    h.i32(dround((mmH * 1000)));
    for (char16_t c : r.description)
        h.u16(c);
    h.pad();
    auto mf = std::make_unique<MetaFileObj>(OBJ_ENHMETAFILE);
    mf->bytes = std::move(h.b);
    mf->bytes.insert(mf->bytes.end(), r.records.begin(), r.records.end());
    // The name is copied because r refers into the recorder, which the next statement frees.
    // Nothing may use r after that.
    std::string file = r.file;
    dc->emf.reset();
    destroyObject(hdc);
    if (!file.empty()) {
        // Writing to a second name and renaming it keeps a failed write from leaving a partial
        // metafile under the requested name.
        std::string tmp = file + ".part";
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(mf->bytes.data()), static_cast<std::streamsize>(mf->bytes.size()));
            out.close();
            // Tested after close, because buffered data may be flushed only then and a full disk
            // would show up no earlier.
            if (!out) {
                std::remove(tmp.c_str());
                return nullptr;
            }
        }
        if (std::rename(tmp.c_str(), file.c_str()) != 0) {
            std::remove(tmp.c_str());
            return nullptr;
        }
    }
    return static_cast<HENHMETAFILE>(addObject(std::move(mf)));
}

BOOL WINAPI DeleteEnhMetaFile(HENHMETAFILE hmf)
{
    std::lock_guard g(lock());
    if (!emfOf(hmf))
        return FALSE;
    destroyObject(hmf);
    return TRUE;
}

UINT WINAPI GetEnhMetaFileBits(HENHMETAFILE hEMF, UINT nSize, LPBYTE lpData)
{
    std::lock_guard g(lock());
    MetaFileObj* m = emfOf(hEMF);
    if (!m)
        return 0;
    // A null buffer asks for the size needed. A buffer that is too small gets 0 and no partial
    // copy.
    if (!lpData)
        return static_cast<UINT>(m->bytes.size());
    if (nSize < m->bytes.size())
        return 0;
    std::memcpy(lpData, m->bytes.data(), m->bytes.size());
    return static_cast<UINT>(m->bytes.size());
}

HENHMETAFILE WINAPI SetEnhMetaFileBits(UINT nSize, const BYTE* pb)
{
    // The records are checked before anything is copied, so a metafile object made here has a
    // readable header and records that stay inside its bytes.
    if (!pb || !validEmf(std::span<const BYTE>(pb, nSize)))
        return nullptr;
    auto mf = std::make_unique<MetaFileObj>(OBJ_ENHMETAFILE);
    mf->bytes.assign(pb, pb + nSize);
    return static_cast<HENHMETAFILE>(addObject(std::move(mf)));
}

HENHMETAFILE WINAPI GetEnhMetaFileW(LPCWSTR lpName)
{
    std::ifstream in(lpName != nullptr ? qvwin::ToLinuxPath(lpName) : std::string(), std::ios::binary);
    if (!in)
        return nullptr;
    std::vector<BYTE> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Checked before the cast to UINT below, which would cut down a larger size.
    if (b.size() > 0x7FFFFFFF)
        return nullptr;
    return SetEnhMetaFileBits(static_cast<UINT>(b.size()), b.data());
}

UINT WINAPI GetEnhMetaFileHeader(HENHMETAFILE hemf, UINT nSize, LPENHMETAHEADER lpEnhMetaHeader)
{
    std::lock_guard g(lock());
    MetaFileObj* m = emfOf(hemf);
    ENHMETAHEADER h{};
    if (!m || !readHeader(m->bytes, h))
        return 0;
    // An older, shorter header asks only for its own size, so a caller with an 88-byte buffer can
    // still read an 88-byte header. A larger buffer also receives the later fields, as zeros.
    UINT size = std::min<UINT>(h.nSize, sizeof(ENHMETAHEADER));
    if (!lpEnhMetaHeader)
        return size;
    if (nSize < size)
        return 0;
    std::memcpy(lpEnhMetaHeader, &h, std::min<size_t>(nSize, sizeof h));
    return std::min<UINT>(nSize, sizeof h);
}

// On a DC that is not recording, the comment is dropped and the call still succeeds. Null data is
// accepted only with a size of 0.
BOOL WINAPI GdiComment(HDC hdc, UINT nSize, const BYTE* lpData)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || (nSize && !lpData))
        return FALSE;
    if (dc->emf) {
        Writer w;
        // The exact length is stored because add() pads the body: a 5-byte comment makes a 20-byte
        // record, and only this value tells data from padding.
        w.u32(nSize);
        w.bytes(lpData, nSize);
        dc->emf->add(EMR_GDICOMMENT, w.b);
    }
    return TRUE;
}

// ---- playback ----
