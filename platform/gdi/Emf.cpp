// Enhanced metafiles: recording GDI calls as EMF records and playing EMF records back.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.inl"
#include "platform/gdi/ShapePath.inl"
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

namespace qv::gdi {

namespace {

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
    void pad()
    {
        while (b.size() % 4)
            b.push_back(0);
    }
};

// Little-endian reads over one record body; a read past the end yields 0 and sets `bad`.
class Cursor {
public:
    explicit Cursor(std::span<const BYTE> s) : s_(s) {}
    bool bad = false;
    size_t pos = 0;
    DWORD u32()
    {
        if (pos + 4 > s_.size()) {
            bad = true;
            pos = s_.size();
            return 0;
        }
        DWORD v = DWORD(s_[pos]) | DWORD(s_[pos + 1]) << 8 | DWORD(s_[pos + 2]) << 16 | DWORD(s_[pos + 3]) << 24;
        pos += 4;
        return v;
    }
    // Coordinates from files stay well inside 32 bits, so that sums of them cannot overflow.
    LONG i32() { return std::clamp<LONG>(static_cast<LONG>(u32()), -(1 << 27), 1 << 27); }
    WORD u16()
    {
        if (pos + 2 > s_.size()) {
            bad = true;
            pos = s_.size();
            return 0;
        }
        WORD v = static_cast<WORD>(s_[pos] | s_[pos + 1] << 8);
        pos += 2;
        return v;
    }
    SHORT i16() { return static_cast<SHORT>(u16()); }
    BYTE u8()
    {
        if (pos + 1 > s_.size()) {
            bad = true;
            return 0;
        }
        return s_[pos++];
    }
    float f32()
    {
        DWORD v = u32();
        float f;
        std::memcpy(&f, &v, 4);
        return std::isfinite(f) ? f : 0.0f;
    }
    RECT rect()
    {
        RECT r;
        r.left = i32();
        r.top = i32();
        r.right = i32();
        r.bottom = i32();
        return r;
    }
    size_t remaining() const { return s_.size() - pos; }
    // A sub-span at an offset from the record start (the record header included).
    std::span<const BYTE> at(size_t off, size_t len, size_t headerSize) const
    {
        if (off < headerSize || len > s_.size() || off - headerSize > s_.size() - len)
            return {};
        return s_.subspan(off - headerSize, len);
    }

private:
    std::span<const BYTE> s_;
};

} // namespace

struct EmfRecorder {
    std::vector<BYTE> records; // everything after the header
    DWORD count = 0;
    std::map<HGDIOBJ, DWORD> handles;
    DWORD nextHandle = 1;
    RECT bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    std::string file;
    bool haveFrame = false;
    RECT frame{};
    std::u16string description;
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
        bounds.left = std::min<LONG>(bounds.left, dround(std::floor(x)));
        bounds.top = std::min<LONG>(bounds.top, dround(std::floor(y)));
        bounds.right = std::max<LONG>(bounds.right, dround(std::ceil(x)));
        bounds.bottom = std::max<LONG>(bounds.bottom, dround(std::ceil(y)));
    }
};

void EmfRecorderDeleter::operator()(EmfRecorder* r) const { delete r; }

struct MetaFileObj : Object {
    explicit MetaFileObj(DWORD t) : Object(t) {}
    ~MetaFileObj() override;
    std::vector<BYTE> bytes;
    // An enhanced metafile converted from an old one plays the old records themselves, laid
    // out at the size it is drawn, with the set-up the conversion gave them.
    std::vector<BYTE> sourceWmf;
    int sourceMapMode = 0;
    SIZE sourceViewport{0, 0}; // 0: not set
};
MetaFileObj::~MetaFileObj() = default;

namespace {

void boundLogical(Dc& dc, double x, double y)
{
    toDevice(dc.st).apply(x, y);
    dc.emf->addBound(x, y);
}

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
    size_t stride = WIDTHBYTES(uint64_t(w) * bpp);
    bmi.u32(static_cast<DWORD>(stride * size_t(h)));
    bmi.i32(3780);
    bmi.i32(3780);
    bmi.u32(mono ? 2 : 0);
    bmi.u32(0);
    if (mono) {
        bmi.u32(0x00000000);
        bmi.u32(0x00FFFFFF);
    }
    for (int r = h - 1; r >= 0; --r) {
        std::vector<BYTE> row(stride, 0);
        for (int x = 0; x < w; ++x) {
            int X = sx + x, Y = sy + r;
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

DWORD handleFor(Dc& dc, HGDIOBJ h);

} // namespace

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

void emfSimple(Dc& dc, DWORD type, std::initializer_list<DWORD> params)
{
    if (!dc.emf)
        return;
    if (type == EMR_LINETO || type == EMR_MOVETOEX || type == EMR_SETPIXELV) {
        auto it = params.begin();
        boundLogical(dc, static_cast<LONG>(it[0]), static_cast<LONG>(it[1]));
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
    if (type == EMR_MODIFYWORLDTRANSFORM)
        w.u32(mode);
    dc.emf->add(type, w.b);
}

void emfSelectObject(Dc& dc, HGDIOBJ h)
{
    if (!dc.emf)
        return;
    DWORD index = handleFor(dc, h);
    if (index)
        dc.emf->add(EMR_SELECTOBJECT, emfDwords({index}));
}

namespace {

DWORD handleFor(Dc& dc, HGDIOBJ h)
{
    Object* o = lookup(h);
    if (!o)
        return 0;
    if (o->stock)
        for (int i = 0; i <= STOCK_LAST; ++i)
            if (GetStockObject(i) == h)
                return ENHMETA_STOCK_OBJECT | DWORD(i);
    EmfRecorder& r = *dc.emf;
    auto it = r.handles.find(h);
    if (it != r.handles.end())
        return it->second;
    DWORD index = r.nextHandle++;
    Writer w;
    w.u32(index);
    switch (o->type) {
    case OBJ_PEN: {
        auto* p = static_cast<Pen*>(o);
        w.u32(p->style);
        w.i32(p->width);
        w.i32(0);
        w.u32(p->dcPen ? dc.st.dcPenColor : p->color);
        r.add(EMR_CREATEPEN, w.b);
        break;
    }
    case OBJ_EXTPEN: {
        auto* p = static_cast<Pen*>(o);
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
    if (!r) {
        w.u32(0);
        w.u32(static_cast<DWORD>(mode));
    } else {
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

void emfText(Dc& dc, int x, int y, UINT options, const RECT* rc, LPCWSTR s, UINT n, const INT* dx, const POINT* cell)
{
    if (!dc.emf)
        return;
    Writer w;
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
    size_t strOff = 76;
    size_t dxOff = strOff + ((size_t(n) * 2 + 3) & ~size_t(3));
    w.u32(static_cast<DWORD>(strOff));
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

std::vector<BYTE> emfDwords(const std::vector<DWORD>& v)
{
    std::vector<BYTE> out;
    for (DWORD d : v)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<BYTE>(d >> (8 * i)));
    return out;
}

void emfPoly(Dc& dc, DWORD type, const POINT* pts, const DWORD* counts, size_t nPolys)
{
    if (!dc.emf)
        return;
    size_t total = 0;
    for (size_t i = 0; i < nPolys; ++i)
        total += counts[i];
    bool small = std::all_of(pts, pts + total, [](const POINT& p) {
        return p.x >= INT16_MIN && p.x <= INT16_MAX && p.y >= INT16_MIN && p.y <= INT16_MAX;
    });
    bool poly = type == EMR_POLYPOLYLINE16 || type == EMR_POLYPOLYGON16;
    DWORD t = type;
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
    size_t per = mode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
    const ULONG* m = static_cast<const ULONG*>(mesh);
    for (size_t i = 0; i < nm * per; ++i)
        w.u32(m[i]);
    dc.emf->add(EMR_GRADIENTFILL, w.b);
}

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
                const double p = -a / (b - a), q = (size - a) / (b - a);
                return std::pair{std::max(0.0, std::min(p, q)), std::min(1.0, std::max(p, q))};
            };
            const auto [t0, t1] = span(x1, x2, px.width);
            const auto [u0, u1] = span(y1, y2, px.height);
            if (!(t1 > t0) || !(u1 > u0))
                return;
            if (t0 > 0 || t1 < 1 || u0 > 0 || u1 < 1) {
                const double nx1 = x1 + t0 * (x2 - x1), nx2 = x1 + t1 * (x2 - x1);
                const double ny1 = y1 + u0 * (y2 - y1), ny2 = y1 + u1 * (y2 - y1);
                const int nx = dround(x + t0 * w), ny = dround(y + u0 * h);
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
        if (dsw <= 0 || dsh <= 0 || int64_t(dsw) * dsh > (1 << 26))
            return;
        // The source is recorded upright: a mirrored one mirrors the destination instead.
        if (x2 < x1) {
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
    if (blend)
        code = DWORD(blend->BlendOp) | DWORD(blend->BlendFlags) << 8 | DWORD(blend->SourceConstantAlpha) << 16 |
               DWORD(blend->AlphaFormat) << 24;
    else if (transparent)
        code = *transparent;
    r.u32(code);
    r.i32(0);
    r.i32(0);
    for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f})
        r.f32(f);
    r.u32(src ? resolveColor(*src, src->st.bkColor) : 0);
    r.u32(DIB_RGB_COLORS);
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

namespace {

MetaFileObj* emfOf(HENHMETAFILE h) { return lookupAs<MetaFileObj>(h, OBJ_ENHMETAFILE); }
MetaFileObj* wmfOf(HMETAFILE h) { return lookupAs<MetaFileObj>(h, OBJ_METAFILE); }

// Header fields read from EMF bytes.
bool readHeader(std::span<const BYTE> b, ENHMETAHEADER& h)
{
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
    return !c.bad && h.iType == EMR_HEADER && h.dSignature == ENHMETA_SIGNATURE && h.nSize >= 88 && h.nSize <= b.size();
}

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
    for (size_t i = 0; lpDesc && (lpDesc[i] || lpDesc[i + 1]); ++i)
        rec->description += lpDesc[i];
    if (lpDesc)
        rec->description += u'\0';
    dc->emf = std::move(rec);
    return newDc(std::move(dc));
}

HENHMETAFILE WINAPI CloseEnhMetaFile(HDC hdc)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->emf)
        return nullptr;
    EmfRecorder& r = *dc->emf;
    r.add(EMR_EOF, emfDwords({0, 16, 20}));
    RECT b = r.bounds;
    if (b.left > b.right)
        b = RECT{0, 0, 0, 0};
    const double mmW = dc->devWidth * 25.4 / dc->dpiX, mmH = dc->devHeight * 25.4 / dc->dpiY;
    RECT frame = r.haveFrame ? r.frame
                             : RECT{dround((b.left * 2540.0 / dc->dpiX)),
                                    dround((b.top * 2540.0 / dc->dpiY)),
                                    dround((b.right * 2540.0 / dc->dpiX)),
                                    dround((b.bottom * 2540.0 / dc->dpiY))};
    Writer h;
    size_t descBytes = r.description.size() * 2;
    DWORD headerSize = static_cast<DWORD>(108 + ((descBytes + 3) & ~size_t(3)));
    h.u32(EMR_HEADER);
    h.u32(headerSize);
    h.rect(b);
    h.rect(frame);
    h.u32(ENHMETA_SIGNATURE);
    h.u32(0x10000);
    h.u32(static_cast<DWORD>(headerSize + r.records.size()));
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
    std::string file = r.file;
    dc->emf.reset();
    destroyObject(hdc);
    if (!file.empty()) {
        std::string tmp = file + ".part";
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(mf->bytes.data()), static_cast<std::streamsize>(mf->bytes.size()));
            out.close();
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
    if (!lpData)
        return static_cast<UINT>(m->bytes.size());
    if (nSize < m->bytes.size())
        return 0;
    std::memcpy(lpData, m->bytes.data(), m->bytes.size());
    return static_cast<UINT>(m->bytes.size());
}

HENHMETAFILE WINAPI SetEnhMetaFileBits(UINT nSize, const BYTE* pb)
{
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
    UINT size = std::min<UINT>(h.nSize, sizeof(ENHMETAHEADER));
    if (!lpEnhMetaHeader)
        return size;
    if (nSize < size)
        return 0;
    std::memcpy(lpEnhMetaHeader, &h, std::min<size_t>(nSize, sizeof h));
    return std::min<UINT>(nSize, sizeof h);
}

BOOL WINAPI GdiComment(HDC hdc, UINT nSize, const BYTE* lpData)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || (nSize && !lpData))
        return FALSE;
    if (dc->emf) {
        Writer w;
        w.u32(nSize);
        w.bytes(lpData, nSize);
        dc->emf->add(EMR_GDICOMMENT, w.b);
    }
    return TRUE;
}

// ---- playback ----

namespace {

struct Player {
    HDC hdc;
    Dc* dc;
    std::vector<HGDIOBJ> table;
    int saves = 0;
    std::vector<HDC> scratch;

    HGDIOBJ obj(DWORD index)
    {
        if (index & ENHMETA_STOCK_OBJECT)
            return GetStockObject(static_cast<int>(index & 0x7FFFFFFF));
        return index < table.size() ? table[index] : nullptr;
    }
    void put(DWORD index, HGDIOBJ h)
    {
        if (index == 0 || index >= table.size()) {
            if (h)
                DeleteObject(h);
            return;
        }
        if (table[index]) {
            // Keep the DC valid if the replaced object is selected.
            DeleteObject(table[index]);
        }
        table[index] = h;
    }
    ~Player()
    {
        for (HGDIOBJ h : table)
            if (h)
                DeleteObject(h);
    }
};

std::vector<POINT> readPoints(Cursor& c, DWORD n, bool small)
{
    std::vector<POINT> p;
    if (n > c.remaining() / (small ? 4 : 8)) {
        c.bad = true;
        return p;
    }
    p.reserve(n);
    for (DWORD i = 0; i < n; ++i) {
        POINT q;
        if (small) {
            q.x = c.i16();
            q.y = c.i16();
        } else {
            q.x = c.i32();
            q.y = c.i32();
        }
        p.push_back(q);
    }
    return p;
}

// A pattern brush of a DIB given as header (with its colour table, if any) and bits. A
// monochrome pattern (`mono`, or a 1-bit DIB without a colour table) paints its 0 bits in the
// DC's text colour and its 1 bits in the background colour, as a brush of a 1-bit bitmap does.
HBRUSH patternBrush(std::span<const BYTE> bmi, std::span<const BYTE> bits, UINT usage, bool mono)
{
    if (bmi.size() < QV_BITMAPINFOHEADER_SIZE)
        return nullptr;
    Cursor c(bmi);
    DWORD size = c.u32();
    LONG width = static_cast<LONG>(c.u32()), height = static_cast<LONG>(c.u32());
    WORD planes = c.u16(), bpp = c.u16();
    DWORD compression = c.u32();
    if (size < QV_BITMAPINFOHEADER_SIZE || size > bmi.size())
        return nullptr;
    if (usage != DIB_PAL_COLORS)
        usage = DIB_RGB_COLORS;
    mono = mono || (bpp == 1 && bmi.size() == size);
    if (mono) {
        if (planes != 1 || bpp != 1 || compression != BI_RGB || width <= 0 || height == 0 || width > 4096 ||
            height < -4096 || height > 4096)
            return nullptr;
        int w = static_cast<int>(width), h = static_cast<int>(std::abs(height));
        size_t dibStride = ((size_t(w) + 31) / 32) * 4, ddbStride = ((size_t(w) + 15) / 16) * 2;
        if (dibStride * size_t(h) > bits.size())
            return nullptr;
        std::vector<BYTE> rows(ddbStride * size_t(h));
        for (int y = 0; y < h; ++y) {
            int from = height > 0 ? h - 1 - y : y; // bottom-up unless the height is negative
            std::memcpy(rows.data() + ddbStride * size_t(y), bits.data() + dibStride * size_t(from), ddbStride);
        }
        HBITMAP bm = CreateBitmap(w, h, 1, 1, rows.data());
        HBRUSH b = bm ? CreatePatternBrush(bm) : nullptr;
        if (bm)
            DeleteObject(bm);
        return b;
    }
    std::vector<uint32_t> header((bmi.size() + 3) / 4 + 1, 0);
    std::memcpy(header.data(), bmi.data(), bmi.size());
    const auto* hdr = reinterpret_cast<const BITMAPINFOHEADER*>(header.data());
    size_t info = hdr->biSize + dibColorCount(*hdr) * (usage == DIB_PAL_COLORS ? 2 : 4) +
                  (hdr->biCompression == BI_BITFIELDS && hdr->biSize == QV_BITMAPINFOHEADER_SIZE ? 12 : 0);
    size_t image = dibImageSize(*hdr);
    if (info > bmi.size() || image > bits.size())
        return nullptr;
    std::vector<uint32_t> packed((info + image) / 4 + 2, 0);
    std::memcpy(packed.data(), bmi.data(), info);
    std::memcpy(reinterpret_cast<BYTE*>(packed.data()) + info, bits.data(), image);
    return CreateDIBPatternBrushPt(packed.data(), usage);
}

// A packed DIB (header, colour table, bits) of an old-style record as a pattern brush.
HBRUSH patternBrushOfDib(std::span<const BYTE> dib, UINT usage, bool mono)
{
    if (dib.size() < QV_BITMAPINFOHEADER_SIZE)
        return nullptr;
    Cursor c(dib);
    DWORD size = c.u32();
    LONG width = static_cast<LONG>(c.u32()), height = static_cast<LONG>(c.u32());
    c.u16();
    WORD bpp = c.u16();
    c.u32();
    c.u32();
    c.u32();
    c.u32();
    DWORD used = c.u32();
    if (size < QV_BITMAPINFOHEADER_SIZE || size > dib.size() || width <= 0 || width > 65535)
        return nullptr;
    size_t colors = bpp <= 8 ? (used ? std::min<size_t>(used, size_t(1) << bpp) : size_t(1) << bpp) : used;
    size_t table = std::min(colors * (usage == DIB_PAL_COLORS ? 2 : 4), dib.size() - size);
    // Writers may leave out the table of a monochrome pattern: the bits then follow the header.
    size_t rows = ((size_t(width) + 31) / 32) * 4 * size_t(std::min<int64_t>(std::abs(int64_t(height)), 65535));
    if (bpp == 1 && dib.size() - size == rows)
        table = 0;
    return patternBrush(dib.subspan(0, size + table), dib.subspan(size + table), usage, mono);
}

// Draws a DIB carried in a record through a temporary memory DC.
bool playBitmap(Player& p, const Cursor& c, size_t offBmi, size_t cbBmi, size_t offBits, size_t cbBits, UINT usage,
                int x, int y, int w, int h, int sx, int sy, int sw, int sh, DWORD rop, int kind)
{
    auto bmi = c.at(offBmi, cbBmi, 8);
    auto bits = c.at(offBits, cbBits, 8);
    if (bmi.size() < 12 || bits.empty())
        return false;
    // An aligned copy of the header and colour table.
    std::vector<uint32_t> info((bmi.size() + 3) / 4 + 1, 0);
    std::memcpy(info.data(), bmi.data(), bmi.size());
    auto* bi = reinterpret_cast<const BITMAPINFO*>(info.data());
    SurfacePtr s = decodeDib(p.dc, bi, usage, bits.data(), bits.size(), bmi.size());
    if (!s)
        return false;
    auto bm = std::make_unique<Bitmap>();
    bm->width = cairo_image_surface_get_width(s.get());
    bm->height = cairo_image_surface_get_height(s.get());
    bm->bpp = (bi->bmiHeader.biSize >= 40 && bi->bmiHeader.biBitCount == 1) ? 1 : 32;
    bool bottomUp = bi->bmiHeader.biSize < 40 || bi->bmiHeader.biHeight > 0;
    bm->surface = std::move(s);
    HBITMAP hb = static_cast<HBITMAP>(addObject(std::move(bm)));
    HDC mem = CreateCompatibleDC(p.hdc);
    HGDIOBJ old = SelectObject(mem, hb);
    BOOL ok = FALSE;
    if (kind == 0) { // StretchDIBits: the source rectangle counts rows from the bottom
        int height = static_cast<int>(std::abs(static_cast<int64_t>(bi->bmiHeader.biHeight)));
        int top = bottomUp ? height - sy - sh : sy;
        ok = StretchBlt(p.hdc, x, y, w, h, mem, sx, top, sw, sh, rop);
    } else if (kind == 1) {
        ok = StretchBlt(p.hdc, x, y, w, h, mem, sx, sy, sw, sh, rop);
    } else if (kind == 2) {
        BLENDFUNCTION bf{BYTE(rop), BYTE(rop >> 8), BYTE(rop >> 16), BYTE(rop >> 24)};
        ok = AlphaBlend(p.hdc, x, y, w, h, mem, sx, sy, sw, sh, bf);
    } else {
        ok = TransparentBlt(p.hdc, x, y, w, h, mem, sx, sy, sw, sh, rop);
    }
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(hb);
    return ok;
}

// Plays one record; false for a damaged record.
bool playRecord(Player& p, DWORD type, std::span<const BYTE> body)
{
    Cursor c(body);
    HDC hdc = p.hdc;
    switch (type) {
    case EMR_HEADER:
    case EMR_EOF:
    case EMR_GDICOMMENT:
        return true;
    case EMR_POLYBEZIER:
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYBEZIERTO:
    case EMR_POLYLINETO:
    case EMR_POLYBEZIER16:
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16: {
        bool small = type >= EMR_POLYBEZIER16;
        DWORD base = small ? type - (EMR_POLYBEZIER16 - EMR_POLYBEZIER) : type;
        c.rect();
        DWORD n = c.u32();
        auto pts = readPoints(c, n, small);
        if (c.bad || pts.empty())
            return !c.bad;
        switch (base) {
        case EMR_POLYBEZIER: PolyBezier(hdc, pts.data(), n); break;
        case EMR_POLYGON: Polygon(hdc, pts.data(), static_cast<int>(n)); break;
        case EMR_POLYLINE: Polyline(hdc, pts.data(), static_cast<int>(n)); break;
        case EMR_POLYBEZIERTO: PolyBezierTo(hdc, pts.data(), n); break;
        default: PolylineTo(hdc, pts.data(), n); break;
        }
        return true;
    }
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16: {
        bool small = type >= EMR_POLYPOLYLINE16;
        c.rect();
        DWORD polys = c.u32(), n = c.u32();
        if (polys > c.remaining() / 4)
            return false;
        std::vector<DWORD> counts(polys);
        uint64_t sum = 0;
        for (DWORD& k : counts) {
            k = c.u32();
            sum += k;
        }
        if (sum != n)
            return false;
        auto pts = readPoints(c, n, small);
        if (c.bad)
            return false;
        if (type == EMR_POLYPOLYLINE || type == EMR_POLYPOLYLINE16) {
            PolyPolyline(hdc, pts.data(), counts.data(), polys);
        } else {
            std::vector<INT> ic(counts.begin(), counts.end());
            PolyPolygon(hdc, pts.data(), ic.data(), static_cast<int>(polys));
        }
        return true;
    }
    case EMR_SETWINDOWEXTEX: { LONG x = c.i32(), y = c.i32(); SetWindowExtEx(hdc, x, y, nullptr); return !c.bad; }
    case EMR_SETWINDOWORGEX: { LONG x = c.i32(), y = c.i32(); SetWindowOrgEx(hdc, x, y, nullptr); return !c.bad; }
    case EMR_SETVIEWPORTEXTEX: { LONG x = c.i32(), y = c.i32(); SetViewportExtEx(hdc, x, y, nullptr); return !c.bad; }
    case EMR_SETVIEWPORTORGEX: { LONG x = c.i32(), y = c.i32(); SetViewportOrgEx(hdc, x, y, nullptr); return !c.bad; }
    case EMR_SETBRUSHORGEX: { LONG x = c.i32(), y = c.i32(); SetBrushOrgEx(hdc, x, y, nullptr); return !c.bad; }
    case EMR_SETPIXELV: { LONG x = c.i32(), y = c.i32(); SetPixelV(hdc, x, y, c.u32()); return !c.bad; }
    case EMR_SETMAPMODE: SetMapMode(hdc, static_cast<int>(c.u32())); return !c.bad;
    case EMR_SETBKMODE: SetBkMode(hdc, static_cast<int>(c.u32())); return !c.bad;
    case EMR_SETPOLYFILLMODE: SetPolyFillMode(hdc, static_cast<int>(c.u32())); return !c.bad;
    case EMR_SETROP2: SetROP2(hdc, static_cast<int>(c.u32())); return !c.bad;
    case EMR_SETSTRETCHBLTMODE: SetStretchBltMode(hdc, static_cast<int>(c.u32())); return !c.bad;
    case EMR_SETTEXTALIGN: SetTextAlign(hdc, c.u32()); return !c.bad;
    case EMR_SETTEXTCOLOR: SetTextColor(hdc, c.u32()); return !c.bad;
    case EMR_SETBKCOLOR: SetBkColor(hdc, c.u32()); return !c.bad;
    case EMR_SETARCDIRECTION: SetArcDirection(hdc, static_cast<int>(c.u32())); return !c.bad;
    case EMR_SETMITERLIMIT: SetMiterLimit(hdc, static_cast<FLOAT>(c.u32()), nullptr); return !c.bad;
    case EMR_SETLAYOUT: SetLayout(hdc, c.u32()); return !c.bad;
    case EMR_MOVETOEX: { LONG x = c.i32(), y = c.i32(); MoveToEx(hdc, x, y, nullptr); return !c.bad; }
    case EMR_LINETO: { LONG x = c.i32(), y = c.i32(); LineTo(hdc, x, y); return !c.bad; }
    case EMR_OFFSETCLIPRGN: { LONG x = c.i32(), y = c.i32(); OffsetClipRgn(hdc, x, y); return !c.bad; }
    case EMR_EXCLUDECLIPRECT: { RECT r = c.rect(); ExcludeClipRect(hdc, r.left, r.top, r.right, r.bottom); return !c.bad; }
    case EMR_INTERSECTCLIPRECT: { RECT r = c.rect(); IntersectClipRect(hdc, r.left, r.top, r.right, r.bottom); return !c.bad; }
    case EMR_SCALEVIEWPORTEXTEX: { LONG a = c.i32(), b = c.i32(), d = c.i32(), e = c.i32(); ScaleViewportExtEx(hdc, a, b, d, e, nullptr); return !c.bad; }
    case EMR_SCALEWINDOWEXTEX: { LONG a = c.i32(), b = c.i32(), d = c.i32(), e = c.i32(); ScaleWindowExtEx(hdc, a, b, d, e, nullptr); return !c.bad; }
    case EMR_SAVEDC:
        SaveDC(hdc);
        ++p.saves;
        return true;
    case EMR_RESTOREDC: {
        LONG rel = c.i32();
        // Only the saves made by this metafile can be restored.
        if (rel < 0 && -rel <= p.saves) {
            RestoreDC(hdc, rel);
            p.saves += rel;
        }
        return !c.bad;
    }
    case EMR_SETWORLDTRANSFORM:
    case EMR_MODIFYWORLDTRANSFORM: {
        XFORM x{c.f32(), c.f32(), c.f32(), c.f32(), c.f32(), c.f32()};
        if (c.bad)
            return false;
        if (type == EMR_SETWORLDTRANSFORM)
            SetWorldTransform(hdc, &x);
        else
            ModifyWorldTransform(hdc, &x, c.u32());
        return !c.bad;
    }
    case EMR_SELECTOBJECT: {
        HGDIOBJ h = p.obj(c.u32());
        if (h)
            SelectObject(hdc, h);
        return !c.bad;
    }
    case EMR_DELETEOBJECT: {
        DWORD i = c.u32();
        if (i < p.table.size() && p.table[i]) {
            DeleteObject(p.table[i]);
            p.table[i] = nullptr;
        }
        return !c.bad;
    }
    case EMR_CREATEPEN: {
        DWORD i = c.u32();
        DWORD style = c.u32();
        LONG w = c.i32();
        c.i32();
        COLORREF col = c.u32();
        if (c.bad)
            return false;
        HPEN h = CreatePen(static_cast<int>(style & PS_STYLE_MASK) <= PS_INSIDEFRAME ? static_cast<int>(style & PS_STYLE_MASK) : PS_SOLID, w, col);
        p.put(i, h);
        return true;
    }
    case EMR_EXTCREATEPEN: {
        DWORD i = c.u32();
        c.u32();
        c.u32();
        c.u32();
        c.u32();
        DWORD style = c.u32(), width = c.u32();
        LOGBRUSH lb{c.u32(), c.u32(), c.u32()};
        DWORD n = c.u32();
        if (c.bad || n > c.remaining() / 4 || n > 16)
            return false;
        std::vector<DWORD> entries(n);
        for (DWORD& e : entries)
            e = c.u32();
        if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_HATCHED && lb.lbStyle != BS_NULL)
            lb.lbStyle = BS_SOLID;
        // Writers put 0 as the width of cosmetic pens, which are one pixel whatever the record says.
        if ((style & PS_TYPE_MASK) == PS_COSMETIC && width == 0)
            width = 1;
        HGDIOBJ h = ExtCreatePen(style, width, &lb, (style & PS_STYLE_MASK) == PS_USERSTYLE ? n : 0,
                                 (style & PS_STYLE_MASK) == PS_USERSTYLE ? entries.data() : nullptr);
        // A pen GDI refuses (or a null one) draws nothing rather than a line the picture never had.
        if (!h)
            h = GetStockObject(NULL_PEN);
        p.put(i, h);
        return true;
    }
    case EMR_CREATEBRUSHINDIRECT: {
        DWORD i = c.u32();
        LOGBRUSH lb{c.u32(), c.u32(), c.u32()};
        if (c.bad)
            return false;
        if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_HATCHED && lb.lbStyle != BS_NULL)
            lb.lbStyle = BS_SOLID;
        p.put(i, lb.lbStyle == BS_NULL ? GetStockObject(NULL_BRUSH) : CreateBrushIndirect(&lb));
        return true;
    }
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT: {
        DWORD i = c.u32();
        UINT usage = c.u32();
        DWORD offBmi = c.u32(), cbBmi = c.u32(), offBits = c.u32(), cbBits = c.u32();
        auto bmi = c.at(offBmi, cbBmi, 8);
        auto bits = c.at(offBits, cbBits, 8);
        if (c.bad || bmi.empty() || bits.empty())
            return false;
        HBRUSH b = patternBrush(bmi, bits, usage, type == EMR_CREATEMONOBRUSH);
        p.put(i, b);
        return b != nullptr;
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
        DWORD i = c.u32();
        LOGFONTW lf{};
        lf.lfHeight = c.i32();
        lf.lfWidth = c.i32();
        lf.lfEscapement = c.i32();
        lf.lfOrientation = c.i32();
        lf.lfWeight = c.i32();
        lf.lfItalic = c.u8();
        lf.lfUnderline = c.u8();
        lf.lfStrikeOut = c.u8();
        lf.lfCharSet = c.u8();
        lf.lfOutPrecision = c.u8();
        lf.lfClipPrecision = c.u8();
        lf.lfQuality = c.u8();
        lf.lfPitchAndFamily = c.u8();
        for (int k = 0; k < LF_FACESIZE; ++k)
            lf.lfFaceName[k] = c.u16();
        lf.lfFaceName[LF_FACESIZE - 1] = 0;
        if (c.bad)
            return false;
        p.put(i, CreateFontIndirectW(&lf));
        return true;
    }
    case EMR_CREATEPALETTE: {
        DWORD i = c.u32();
        WORD ver = c.u16(), n = c.u16();
        if (n == 0 || n > c.remaining() / 4)
            return false;
        std::vector<BYTE> buf(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
        auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
        lp->palVersion = ver == 0x300 ? ver : 0x300;
        lp->palNumEntries = n;
        for (WORD k = 0; k < n; ++k)
            lp->palPalEntry[k] = PALETTEENTRY{c.u8(), c.u8(), c.u8(), c.u8()};
        p.put(i, CreatePalette(lp));
        return true;
    }
    case EMR_SELECTPALETTE: {
        HGDIOBJ h = p.obj(c.u32());
        if (h && GetObjectType(h) == OBJ_PAL)
            SelectPalette(hdc, static_cast<HPALETTE>(h), FALSE);
        return !c.bad;
    }
    case EMR_REALIZEPALETTE:
        RealizePalette(hdc);
        return true;
    case EMR_RECTANGLE: { RECT r = c.rect(); Rectangle(hdc, r.left, r.top, r.right, r.bottom); return !c.bad; }
    case EMR_ELLIPSE: { RECT r = c.rect(); Ellipse(hdc, r.left, r.top, r.right, r.bottom); return !c.bad; }
    case EMR_ROUNDRECT: { RECT r = c.rect(); LONG w = c.i32(), h = c.i32(); RoundRect(hdc, r.left, r.top, r.right, r.bottom, w, h); return !c.bad; }
    case EMR_ARC:
    case EMR_ARCTO:
    case EMR_CHORD:
    case EMR_PIE: {
        RECT r = c.rect();
        LONG a = c.i32(), b = c.i32(), d = c.i32(), e = c.i32();
        if (c.bad)
            return false;
        if (type == EMR_ARC) Arc(hdc, r.left, r.top, r.right, r.bottom, a, b, d, e);
        else if (type == EMR_ARCTO) ArcTo(hdc, r.left, r.top, r.right, r.bottom, a, b, d, e);
        else if (type == EMR_CHORD) Chord(hdc, r.left, r.top, r.right, r.bottom, a, b, d, e);
        else Pie(hdc, r.left, r.top, r.right, r.bottom, a, b, d, e);
        return true;
    }
    case EMR_BEGINPATH: BeginPath(hdc); return true;
    case EMR_ENDPATH: EndPath(hdc); return true;
    case EMR_CLOSEFIGURE: CloseFigure(hdc); return true;
    case EMR_ABORTPATH: AbortPath(hdc); return true;
    case EMR_FLATTENPATH: FlattenPath(hdc); return true;
    case EMR_FILLPATH: FillPath(hdc); return true;
    case EMR_STROKEPATH: StrokePath(hdc); return true;
    case EMR_STROKEANDFILLPATH: StrokeAndFillPath(hdc); return true;
    case EMR_SELECTCLIPPATH: SelectClipPath(hdc, static_cast<int>(c.u32())); return !c.bad;
    case EMR_EXTSELECTCLIPRGN: {
        DWORD cb = c.u32();
        int mode = static_cast<int>(c.u32());
        if (c.bad)
            return false;
        if (cb == 0) {
            if (mode == RGN_COPY)
                p.dc->st.clip = p.dc->savedClipForPlay;
            return true;
        }
        if (cb < 32 || cb > c.remaining())
            return false;
        c.u32();
        c.u32();
        DWORD n = c.u32();
        c.u32();
        c.rect();
        // Region data past a few thousand rectangles is not what a picture carries.
        if (n > (cb - 32) / 16 || n > 4096)
            return false;
        // Region rectangles are in the metafile's device units: map them to the target.
        Region rg;
        const Affine& b = p.dc->st.base;
        for (DWORD k = 0; k < n; ++k) {
            RECT r = c.rect();
            double x1 = r.left, y1 = r.top, x2 = r.right, y2 = r.bottom;
            b.apply(x1, y1);
            b.apply(x2, y2);
            rg = Region::combine(rg, Region::fromRect(dround((x1)), dround((y1)),
                                                      dround((x2)), dround((y2))),
                                 RGN_OR);
        }
        if (mode < RGN_MIN || mode > RGN_MAX)
            return false;
        if (mode == RGN_COPY) {
            // Within the clip the target had when playback began.
            p.dc->st.clip = p.dc->savedClipForPlay ? Region::combine(*p.dc->savedClipForPlay, rg, RGN_AND) : rg;
        } else {
            Region cur = p.dc->st.clip ? *p.dc->st.clip
                                       : Region::fromRect(-0x3FFFFFF, -0x3FFFFFF, 0x3FFFFFF, 0x3FFFFFF);
            p.dc->st.clip = Region::combine(cur, rg, mode);
        }
        return true;
    }
    case EMR_EXTTEXTOUTW:
    case EMR_EXTTEXTOUTA: {
        c.rect();
        c.u32();
        c.f32();
        c.f32();
        LONG x = c.i32(), y = c.i32();
        DWORD n = c.u32(), offString = c.u32(), options = c.u32();
        RECT rc = c.rect();
        DWORD offDx = c.u32();
        if (c.bad || n > 0x100000)
            return false;
        bool wide = type == EMR_EXTTEXTOUTW;
        auto str = c.at(offString, size_t(n) * (wide ? 2 : 1), 8);
        if (n && str.empty())
            return false;
        std::vector<INT> dx;
        size_t per = (options & ETO_PDY) ? 2 : 1;
        auto dxs = offDx ? c.at(offDx, size_t(n) * 4 * per, 8) : std::span<const BYTE>{};
        if (!dxs.empty()) {
            Cursor d(dxs);
            for (size_t k = 0; k < n * per; ++k)
                dx.push_back(d.i32());
        }
        std::u16string text;
        if (wide) {
            for (DWORD k = 0; k < n; ++k)
                text += char16_t(str[2 * k] | str[2 * k + 1] << 8);
        } else {
            DecodedText t = decodeFontText(hdc, str);
            text = std::move(t.text);
            if (!dx.empty()) {
                // Pairs of advances (ETO_PDY) are summed as their x parts; the y parts are dropped.
                std::vector<INT> xs;
                for (size_t k = 0; k < n; ++k)
                    xs.push_back(dx[k * per]);
                dx = unitAdvances(t, xs);
                options &= ~UINT(ETO_PDY);
            }
        }
        ExtTextOutW(hdc, x, y, options, (options & (ETO_OPAQUE | ETO_CLIPPED)) ? &rc : nullptr, text.c_str(),
                    static_cast<UINT>(text.size()), dx.empty() ? nullptr : dx.data());
        return true;
    }
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
    case EMR_ALPHABLEND:
    case EMR_TRANSPARENTBLT: {
        c.rect();
        LONG x = c.i32(), y = c.i32(), w = c.i32(), h = c.i32();
        DWORD rop = c.u32();
        LONG sx = c.i32(), sy = c.i32();
        XFORM xf{c.f32(), c.f32(), c.f32(), c.f32(), c.f32(), c.f32()};
        c.u32();
        UINT usage = c.u32();
        DWORD offBmi = c.u32(), cbBmi = c.u32(), offBits = c.u32(), cbBits = c.u32();
        LONG sw = w, sh = h;
        if (type != EMR_BITBLT) {
            sw = c.i32();
            sh = c.i32();
        }
        if (c.bad)
            return false;
        if (cbBmi == 0) {
            if (type == EMR_BITBLT || type == EMR_STRETCHBLT)
                PatBlt(hdc, x, y, w, h, rop);
            return true;
        }
        int sxp = dround((sx * xf.eM11 + sy * xf.eM21 + xf.eDx));
        int syp = dround((sx * xf.eM12 + sy * xf.eM22 + xf.eDy));
        int kind = type == EMR_ALPHABLEND ? 2 : type == EMR_TRANSPARENTBLT ? 3 : 1;
        playBitmap(p, c, offBmi, cbBmi, offBits, cbBits, usage, x, y, w, h, sxp, syp, sw, sh, rop, kind);
        return true;
    }
    case EMR_STRETCHDIBITS:
    case EMR_SETDIBITSTODEVICE: {
        c.rect();
        LONG x = c.i32(), y = c.i32(), sx = c.i32(), sy = c.i32(), sw = c.i32(), sh = c.i32();
        DWORD offBmi = c.u32(), cbBmi = c.u32(), offBits = c.u32(), cbBits = c.u32();
        UINT usage = c.u32();
        DWORD rop = SRCCOPY;
        LONG w = sw, h = sh;
        if (type == EMR_STRETCHDIBITS) {
            rop = c.u32();
            w = c.i32();
            h = c.i32();
        }
        if (c.bad)
            return false;
        if (cbBmi && cbBits)
            playBitmap(p, c, offBmi, cbBmi, offBits, cbBits, usage, x, y, w, h, sx, sy, sw, sh, rop, 0);
        return true;
    }
    case EMR_FILLRGN:
    case EMR_FRAMERGN:
    case EMR_INVERTRGN:
    case EMR_PAINTRGN: {
        c.rect();
        DWORD cb = c.u32();
        HGDIOBJ brush = nullptr;
        if (type == EMR_FILLRGN || type == EMR_FRAMERGN)
            brush = p.obj(c.u32());
        LONG fw = 1, fh = 1;
        if (type == EMR_FRAMERGN) {
            fw = c.i32();
            fh = c.i32();
        }
        if (c.bad || cb < 32 || cb > c.remaining())
            return false;
        c.u32();
        c.u32();
        DWORD n = c.u32();
        c.u32();
        c.rect();
        // Region data past a few thousand rectangles is not what a picture carries.
        if (n > (cb - 32) / 16 || n > 4096)
            return false;
        HRGN rg = CreateRectRgn(0, 0, 0, 0);
        for (DWORD k = 0; k < n; ++k) {
            RECT r = c.rect();
            HRGN one = CreateRectRgnIndirect(&r);
            CombineRgn(rg, rg, one, RGN_OR);
            DeleteObject(one);
        }
        if (type == EMR_FILLRGN && brush)
            FillRgn(hdc, rg, static_cast<HBRUSH>(brush));
        else if (type == EMR_FRAMERGN && brush)
            FrameRgn(hdc, rg, static_cast<HBRUSH>(brush), fw, fh);
        else if (type == EMR_INVERTRGN)
            InvertRgn(hdc, rg);
        else if (type == EMR_PAINTRGN)
            PaintRgn(hdc, rg);
        DeleteObject(rg);
        return true;
    }
    case EMR_GRADIENTFILL: {
        c.rect();
        DWORD nv = c.u32(), nm = c.u32(), mode = c.u32();
        if (c.bad || mode > GRADIENT_FILL_TRIANGLE || nv > c.remaining() / 16)
            return false;
        std::vector<TRIVERTEX> v(nv);
        for (TRIVERTEX& t : v) {
            t.x = c.i32();
            t.y = c.i32();
            t.Red = c.u16();
            t.Green = c.u16();
            t.Blue = c.u16();
            t.Alpha = c.u16();
        }
        size_t per = mode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
        if (nm > c.remaining() / (4 * per))
            return false;
        std::vector<ULONG> mesh(nm * per);
        for (ULONG& m : mesh)
            m = c.u32();
        GradientFill(hdc, v.data(), nv, mesh.data(), nm, mode);
        return true;
    }
    default:
        return true; // records we do not draw are skipped, as GDI skips unknown ones
    }
}

} // namespace

namespace {
BOOL playWmf(HDC hdc, std::span<const BYTE> all);
void setUpConversion(HDC hdc, int mapMode, SIZE viewport);
} // namespace

namespace {

// The enumerations running on this thread, innermost last: PlayEnhMetaFileRecord finds its
// player by the handle table the callback was given.
thread_local std::vector<Player*> t_enumerations;

struct EnumerationScope {
    explicit EnumerationScope(Player* p) { t_enumerations.push_back(p); }
    ~EnumerationScope() { t_enumerations.pop_back(); }
};

// Walks the records once the framing holds; false when a record's size is impossible or the
// record limit is reached. `each` answers whether to go on.
template <class Each>
BOOL walkRecords(std::span<const BYTE> all, Each each)
{
    size_t off = 0;
    size_t records = 0;
    BOOL ok = TRUE;
    while (off + 8 <= all.size()) {
        Cursor c(all.subspan(off, 8));
        DWORD type = c.u32(), size = c.u32();
        if (size < 8 || size % 4 || size > all.size() - off)
            return FALSE;
        int go = each(type, all.subspan(off, size));
        if (go < 0)
            ok = FALSE;
        if (go == 0)
            return FALSE;
        off += size;
        if (type == EMR_EOF || ++records > 10000000)
            break;
    }
    return ok;
}

// Plays every record onto the rectangle, or hands each to `proc` (which may play it with
// PlayEnhMetaFileRecord) when one is given.
BOOL playEnh(HDC hdc, HENHMETAFILE hmf, const RECT* lprect, ENHMFENUMPROC proc, LPVOID param)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    MetaFileObj* m = emfOf(hmf);
    ENHMETAHEADER h{};
    if (!dc || !m || !lprect || !readHeader(m->bytes, h))
        return FALSE;
    std::vector<BYTE> bytes = m->bytes; // the handle may be deleted by a callback-free caller later
    std::vector<BYTE> sourceWmf = m->sourceWmf;
    const int sourceMapMode = m->sourceMapMode;
    const SIZE sourceViewport = m->sourceViewport;
    int saved = SaveDC(hdc);
    // Map the frame (0.01 mm on the reference device) onto the target rectangle.
    double refX = h.szlMillimeters.cx > 0 ? double(h.szlDevice.cx) / (h.szlMillimeters.cx * 100.0) : 96 / 2540.0;
    double refY = h.szlMillimeters.cy > 0 ? double(h.szlDevice.cy) / (h.szlMillimeters.cy * 100.0) : 96 / 2540.0;
    double fl = h.rclFrame.left * refX, ft = h.rclFrame.top * refY;
    double fw = (h.rclFrame.right - h.rclFrame.left) * refX, fh = (h.rclFrame.bottom - h.rclFrame.top) * refY;
    // GDI's frame includes its right and bottom edges (one hundredth of a millimetre).
    fw += refX;
    fh += refY;
    if (fw <= 0 || fh <= 0)
        fw = fh = 1;
    Affine t0 = toDevice(dc->st);
    double sx = (lprect->right - lprect->left) / fw, sy = (lprect->bottom - lprect->top) / fh;
    Affine f;
    f.xx = sx;
    f.yy = sy;
    f.x0 = lprect->left - fl * sx;
    f.y0 = lprect->top - ft * sy;
    // A metafile being recorded keeps the records as they are played, in the source's own units:
    // the placement goes in front of them as a world transform (undone by the restore at the
    // end), so the nested picture lands on the rectangle when the outer one is played.
    if (dc->emf) {
        const XFORM placement{float(f.xx), float(f.yx), float(f.xy), float(f.yy), float(f.x0), float(f.y0)};
        emfXform(*dc, EMR_MODIFYWORLDTRANSFORM, placement, MWT_LEFTMULTIPLY);
    }
    Affine base;
    base.xx = t0.xx * f.xx + t0.xy * f.yx;
    base.xy = t0.xx * f.xy + t0.xy * f.yy;
    base.yx = t0.yx * f.xx + t0.yy * f.yx;
    base.yy = t0.yx * f.xy + t0.yy * f.yy;
    base.x0 = t0.xx * f.x0 + t0.xy * f.y0 + t0.x0;
    base.y0 = t0.yx * f.x0 + t0.yy * f.y0 + t0.y0;
    int dpiX = dc->dpiX, dpiY = dc->dpiY;
    {
        DcState& s = dc->st;
        s.mapMode = MM_TEXT;
        s.winOrg = s.vpOrg = POINT{0, 0};
        s.winExt = s.vpExt = SIZE{1, 1};
        s.world = XFORM{1, 0, 0, 1, 0, 0};
        s.graphicsMode = GM_ADVANCED;
        s.base = base;
        // Turned pictures keep their text as it is: the stretch is along the picture's own axes.
        // Under 2% it is the frame's rounding to hundredths of a millimetre.
        const double across = std::hypot(base.xx, base.yx), down = std::hypot(base.xy, base.yy);
        s.pictureStretch = std::fabs(base.yx) < 1e-9 && std::fabs(base.xy) < 1e-9 && down > 0 &&
                                   std::fabs(across / down - 1) > 0.02
                               ? across / down
                               : 1;
        s.cur = POINT{0, 0};
        dc->savedClipForPlay = s.clip;
        // Mapping modes of the records refer to the reference device's resolution.
        if (h.szlMillimeters.cx > 0 && h.szlMillimeters.cy > 0) {
            dc->dpiX = dround((h.szlDevice.cx * 25.4 / h.szlMillimeters.cx));
            dc->dpiY = dround((h.szlDevice.cy * 25.4 / h.szlMillimeters.cy));
            dc->dpiX = std::clamp(dc->dpiX, 1, 10000);
            dc->dpiY = std::clamp(dc->dpiY, 1, 10000);
        }
    }
    BOOL ok = TRUE;
    if (!sourceWmf.empty() && !proc) {
        setUpConversion(hdc, sourceMapMode, sourceViewport);
        ok = playWmf(hdc, sourceWmf);
    } else {
        Player p;
        p.hdc = hdc;
        p.dc = dc;
        p.table.assign(std::min<size_t>(std::max<size_t>(h.nHandles, 1), 65536), nullptr);
        EnumerationScope scope(&p);
        auto* table = reinterpret_cast<HANDLETABLE*>(p.table.data());
        const int handles = int(p.table.size());
        ok = walkRecords(bytes, [&](DWORD type, std::span<const BYTE> record) {
            if (proc)
                return proc(hdc, table, reinterpret_cast<const ENHMETARECORD*>(record.data()), handles, LPARAM(param))
                           ? 1
                           : 0;
            return playRecord(p, type, record.subspan(8)) ? 1 : -1;
        });
        // Release the metafile's objects before its state goes: select the stock ones.
        SelectObject(hdc, GetStockObject(BLACK_PEN));
        SelectObject(hdc, GetStockObject(WHITE_BRUSH));
        SelectObject(hdc, GetStockObject(SYSTEM_FONT));
        while (p.saves-- > 0)
            RestoreDC(hdc, -1);
    }
    dc->dpiX = dpiX;
    dc->dpiY = dpiY;
    dc->savedClipForPlay.reset();
    // A recorded restore must be relative: a player ignores absolute levels.
    const int depth = int(dc->saved.size()) - saved + 1;
    RestoreDC(hdc, dc->emf && depth > 0 ? -depth : saved);
    return ok;
}

} // namespace

BOOL WINAPI PlayEnhMetaFile(HDC hdc, HENHMETAFILE hmf, const RECT* lprect)
{
    return playEnh(hdc, hmf, lprect, nullptr, nullptr);
}

BOOL WINAPI EnumEnhMetaFile(HDC hdc, HENHMETAFILE hmf, ENHMFENUMPROC proc, LPVOID param, const RECT* lprect)
{
    if (!proc)
        return FALSE;
    if (hdc)
        return playEnh(hdc, hmf, lprect, proc, param);
    // Without a device the records are only handed over, with an empty handle table.
    std::vector<BYTE> bytes;
    DWORD handles = 1;
    {
        std::lock_guard g(lock());
        MetaFileObj* m = emfOf(hmf);
        ENHMETAHEADER h{};
        if (!m || !readHeader(m->bytes, h))
            return FALSE;
        bytes = m->bytes;
        handles = std::clamp<DWORD>(h.nHandles, 1, 65536);
    }
    std::vector<HGDIOBJ> table(handles, nullptr);
    return walkRecords(bytes, [&](DWORD, std::span<const BYTE> record) {
        return proc(nullptr, reinterpret_cast<HANDLETABLE*>(table.data()),
                    reinterpret_cast<const ENHMETARECORD*>(record.data()), int(handles), LPARAM(param))
                   ? 1
                   : 0;
    });
}

BOOL WINAPI PlayEnhMetaFileRecord(HDC hdc, HANDLETABLE* table, const ENHMETARECORD* record, UINT handles)
{
    if (!hdc || !table || !record || record->nSize < 8 || record->nSize % 4)
        return FALSE;
    std::lock_guard g(lock());
    for (auto it = t_enumerations.rbegin(); it != t_enumerations.rend(); ++it) {
        Player& p = **it;
        if (p.hdc != hdc || reinterpret_cast<HANDLETABLE*>(p.table.data()) != table || handles > p.table.size())
            continue;
        auto* bytes = reinterpret_cast<const BYTE*>(record);
        return playRecord(p, record->iType, std::span<const BYTE>(bytes + 8, record->nSize - 8)) ? TRUE : FALSE;
    }
    return FALSE;
}

// ---- old-style metafiles ----

namespace {

constexpr DWORD kPlaceableKey = 0x9AC6CDD7;

// Strips a placeable header; checks the METAHEADER and the record framing.
bool wmfBody(std::span<const BYTE> in, std::span<const BYTE>& body)
{
    if (in.size() >= 22) {
        Cursor c(in);
        if (c.u32() == kPlaceableKey)
            in = in.subspan(22);
    }
    if (in.size() < 18)
        return false;
    Cursor c(in);
    WORD type = c.u16(), headerWords = c.u16();
    c.u16();
    DWORD sizeWords = c.u32();
    if ((type != 1 && type != 2) || headerWords != 9)
        return false;
    size_t size = std::min<size_t>(in.size(), size_t(sizeWords) * 2);
    if (size < 18)
        return false;
    body = in.subspan(0, size);
    size_t off = 18;
    while (off + 6 <= body.size()) {
        Cursor r(body.subspan(off, 6));
        DWORD words = r.u32();
        WORD fn = r.u16();
        if (words < 3 || words > (body.size() - off) / 2)
            return fn == 0 && off > 18;
        off += size_t(words) * 2;
        if (fn == 0)
            return true;
    }
    return true;
}

struct WmfPlayer {
    HDC hdc;
    std::vector<std::pair<HGDIOBJ, bool>> slots;
    int saves = 0;
    // The clip in force when playing began (null: none): a clip region the picture resets or
    // cannot give falls back to it, never to the whole device.
    HRGN startClip = nullptr;
    void add(HGDIOBJ h)
    {
        for (auto& s : slots)
            if (!s.second) {
                s = {h, true};
                return;
            }
        if (h)
            DeleteObject(h);
    }
    ~WmfPlayer()
    {
        for (auto& s : slots)
            if (s.first)
                DeleteObject(s.first);
        if (startClip)
            DeleteObject(startClip);
    }
};

COLORREF readColor(Cursor& c)
{
    DWORD lo = c.u16(), hi = c.u16();
    return lo | (hi << 16);
}


bool wmfDib(WmfPlayer& p, Cursor& c, std::span<const BYTE> rec, int x, int y, int w, int h, int sx, int sy, int sw,
            int sh, DWORD rop, UINT usage, bool rowsFromBottom)
{
    size_t off = c.pos;
    if (off >= rec.size())
        return false;
    auto dib = rec.subspan(off);
    if (dib.size() < 40)
        return false;
    std::vector<uint32_t> aligned(dib.size() / 4 + 2, 0);
    std::memcpy(aligned.data(), dib.data(), dib.size());
    auto* bi = reinterpret_cast<const BITMAPINFO*>(aligned.data());
    const BITMAPINFOHEADER& hdr = bi->bmiHeader;
    if (hdr.biSize < 12 || hdr.biSize > dib.size())
        return false;
    size_t info = hdr.biSize;
    if (hdr.biSize >= 40)
        info += dibColorCount(hdr) * (usage == DIB_PAL_COLORS ? 2 : 4) +
                (hdr.biCompression == BI_BITFIELDS && hdr.biSize == 40 ? 12 : 0);
    else
        info += (hdr.biBitCount <= 8 ? (size_t(1) << std::min<WORD>(reinterpret_cast<const BITMAPCOREHEADER*>(bi)->bcBitCount, 8)) * 3 : 0);
    if (info > dib.size())
        return false;
    Dc* dc = dcOf(p.hdc);
    SurfacePtr s = decodeDib(dc, bi, usage, dib.data() + info, dib.size() - info, info);
    if (!s)
        return false;
    auto bm = std::make_unique<Bitmap>();
    bm->width = cairo_image_surface_get_width(s.get());
    bm->height = cairo_image_surface_get_height(s.get());
    bm->bpp = 32;
    bm->surface = std::move(s);
    int height = bm->height;
    HBITMAP hb = static_cast<HBITMAP>(addObject(std::move(bm)));
    HDC mem = CreateCompatibleDC(p.hdc);
    HGDIOBJ old = SelectObject(mem, hb);
    // The bitmap-to-device records (StretchDIBits, SetDIBitsToDevice) count a bottom-up bitmap's
    // rows from its bottom; the blits from a bitmap (BitBlt, StretchBlt) from its top, as a
    // bitmap in a device context does: an icon's mask is the upper half of its mask pair.
    bool bottomUp = rowsFromBottom && (hdr.biSize < 40 || hdr.biHeight > 0);
    StretchBlt(p.hdc, x, y, w, h, mem, sx, bottomUp ? height - sy - sh : sy, sw, sh, rop);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(hb);
    return true;
}

// An old-style device-dependent bitmap (Bitmap16: type, width, height, row bytes, planes,
// bits per pixel, a 4-byte pointer the file's bits replace) drawn by StretchBlt.
bool wmfBitmap16(WmfPlayer& p, Cursor& c, std::span<const BYTE> rec, int x, int y, int w, int h, int sx, int sy,
                 int sw, int sh, DWORD rop)
{
    c.u16();
    int bw = c.i16(), bh = c.i16(), rowBytes = c.i16();
    int planes = c.u8(), bpp = c.u8();
    if (c.bad || planes != 1 || bw <= 0 || bh <= 0 || rowBytes <= 0)
        return false;
    size_t stride = ((size_t(bw) * size_t(bpp) + 15) >> 4) << 1;
    if (size_t(rowBytes) != stride || stride * size_t(bh) > c.remaining())
        return false;
    HBITMAP bm = CreateBitmap(bw, bh, 1, static_cast<UINT>(bpp), rec.data() + c.pos);
    if (!bm)
        return false;
    HDC mem = CreateCompatibleDC(p.hdc);
    HGDIOBJ old = SelectObject(mem, bm);
    BOOL ok = StretchBlt(p.hdc, x, y, w, h, mem, sx, sy, sw, sh, rop);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bm);
    return ok != FALSE;
}

bool playWmfRecord(WmfPlayer& p, WORD fn, std::span<const BYTE> rec)
{
    Cursor c(rec);
    HDC hdc = p.hdc;
    auto s = [&] { return static_cast<int>(c.i16()); };
    switch (fn) {
    case META_SETBKCOLOR: SetBkColor(hdc, readColor(c)); break;
    case META_SETTEXTCOLOR: SetTextColor(hdc, readColor(c)); break;
    case META_SETBKMODE: SetBkMode(hdc, s()); break;
    case META_SETMAPMODE: SetMapMode(hdc, s()); break;
    case META_SETROP2: SetROP2(hdc, s()); break;
    case META_SETPOLYFILLMODE: SetPolyFillMode(hdc, s()); break;
    case META_SETSTRETCHBLTMODE: SetStretchBltMode(hdc, s()); break;
    case META_SETTEXTALIGN: SetTextAlign(hdc, c.u16()); break;
    case META_SETTEXTCHAREXTRA: SetTextCharacterExtra(hdc, s()); break;
    case META_SETWINDOWORG: { int y = s(), x = s(); SetWindowOrgEx(hdc, x, y, nullptr); break; }
    case META_SETWINDOWEXT: { int y = s(), x = s(); SetWindowExtEx(hdc, x, y, nullptr); break; }
    case META_SETVIEWPORTORG: { int y = s(), x = s(); SetViewportOrgEx(hdc, x, y, nullptr); break; }
    case META_SETVIEWPORTEXT: { int y = s(), x = s(); SetViewportExtEx(hdc, x, y, nullptr); break; }
    case META_OFFSETWINDOWORG: { int y = s(), x = s(); OffsetWindowOrgEx(hdc, x, y, nullptr); break; }
    case META_OFFSETVIEWPORTORG: { int y = s(), x = s(); OffsetViewportOrgEx(hdc, x, y, nullptr); break; }
    case META_SCALEWINDOWEXT: { int yd = s(), yn = s(), xd = s(), xn = s(); ScaleWindowExtEx(hdc, xn, xd, yn, yd, nullptr); break; }
    case META_SCALEVIEWPORTEXT: { int yd = s(), yn = s(), xd = s(), xn = s(); ScaleViewportExtEx(hdc, xn, xd, yn, yd, nullptr); break; }
    case META_MOVETO: { int y = s(), x = s(); MoveToEx(hdc, x, y, nullptr); break; }
    case META_LINETO: { int y = s(), x = s(); LineTo(hdc, x, y); break; }
    case META_RECTANGLE: { int b = s(), r = s(), t = s(), l = s(); Rectangle(hdc, l, t, r, b); break; }
    case META_ELLIPSE: { int b = s(), r = s(), t = s(), l = s(); Ellipse(hdc, l, t, r, b); break; }
    case META_ROUNDRECT: { int h = s(), w = s(), b = s(), r = s(), t = s(), l = s(); RoundRect(hdc, l, t, r, b, w, h); break; }
    case META_ARC:
    case META_PIE:
    case META_CHORD: {
        int ye = s(), xe = s(), ys = s(), xs = s(), b = s(), r = s(), t = s(), l = s();
        if (fn == META_ARC) Arc(hdc, l, t, r, b, xs, ys, xe, ye);
        else if (fn == META_PIE) Pie(hdc, l, t, r, b, xs, ys, xe, ye);
        else Chord(hdc, l, t, r, b, xs, ys, xe, ye);
        break;
    }
    case META_SETPIXEL: { COLORREF col = readColor(c); int y = s(), x = s(); SetPixelV(hdc, x, y, col); break; }
    case META_INTERSECTCLIPRECT: { int b = s(), r = s(), t = s(), l = s(); IntersectClipRect(hdc, l, t, r, b); break; }
    case META_EXCLUDECLIPRECT: { int b = s(), r = s(), t = s(), l = s(); ExcludeClipRect(hdc, l, t, r, b); break; }
    case META_SAVEDC: SaveDC(hdc); ++p.saves; break;
    case META_RESTOREDC: {
        int n = s();
        if (n < 0 && -n <= p.saves) {
            RestoreDC(hdc, n);
            p.saves += n;
        }
        break;
    }
    case META_POLYGON:
    case META_POLYLINE: {
        int n = s();
        if (n < 0 || size_t(n) > c.remaining() / 4)
            return false;
        std::vector<POINT> pts(static_cast<size_t>(n));
        for (POINT& q : pts) {
            q.x = s();
            q.y = s();
        }
        if (n >= 2)
            fn == META_POLYGON ? Polygon(hdc, pts.data(), n) : Polyline(hdc, pts.data(), n);
        break;
    }
    case META_POLYPOLYGON: {
        int np = s();
        if (np <= 0 || size_t(np) > c.remaining() / 2)
            return false;
        std::vector<INT> counts(static_cast<size_t>(np));
        size_t total = 0;
        for (INT& k : counts) {
            k = s();
            if (k < 0)
                return false;
            total += size_t(k);
        }
        if (total > c.remaining() / 4)
            return false;
        std::vector<POINT> pts(total);
        for (POINT& q : pts) {
            q.x = s();
            q.y = s();
        }
        PolyPolygon(hdc, pts.data(), counts.data(), np);
        break;
    }
    case META_TEXTOUT: {
        int n = s();
        if (n < 0 || size_t(n) > c.remaining())
            return false;
        auto str = rec.subspan(c.pos, size_t(n));
        c.pos += (size_t(n) + 1) & ~size_t(1);
        int y = s(), x = s();
        DecodedText t = decodeFontText(hdc, str);
        TextOutW(hdc, x, y, t.text.c_str(), static_cast<int>(t.text.size()));
        break;
    }
    case META_EXTTEXTOUT: {
        int y = s(), x = s(), n = s();
        UINT opt = c.u16();
        RECT rc{};
        if (opt & (ETO_OPAQUE | ETO_CLIPPED)) {
            rc.left = s();
            rc.top = s();
            rc.right = s();
            rc.bottom = s();
        }
        if (c.bad || n < 0 || size_t(n) > c.remaining())
            return false;
        auto str = rec.subspan(c.pos, size_t(n));
        c.pos += (size_t(n) + 1) & ~size_t(1);
        std::vector<INT> dx;
        if (c.remaining() >= size_t(n) * 2)
            for (int k = 0; k < n; ++k)
                dx.push_back(s());
        DecodedText t = decodeFontText(hdc, str);
        dx = unitAdvances(t, dx);
        ExtTextOutW(hdc, x, y, opt & (ETO_OPAQUE | ETO_CLIPPED), (opt & (ETO_OPAQUE | ETO_CLIPPED)) ? &rc : nullptr,
                    t.text.c_str(), static_cast<UINT>(t.text.size()), dx.empty() ? nullptr : dx.data());
        break;
    }
    case META_CREATEPENINDIRECT: {
        int style = c.u16(), w = s();
        s();
        COLORREF col = readColor(c);
        p.add(CreatePen((style & PS_STYLE_MASK) <= PS_INSIDEFRAME ? (style & PS_STYLE_MASK) : PS_SOLID, w, col));
        break;
    }
    case META_CREATEBRUSHINDIRECT: {
        UINT style = c.u16();
        COLORREF col = readColor(c);
        UINT hatch = c.u16();
        if (style == BS_NULL)
            p.add(GetStockObject(NULL_BRUSH));
        else if (style == BS_HATCHED && hatch <= HS_DIAGCROSS)
            p.add(CreateHatchBrush(static_cast<int>(hatch), col));
        else
            p.add(CreateSolidBrush(col));
        break;
    }
    case META_CREATEFONTINDIRECT: {
        LOGFONTW lf{};
        lf.lfHeight = s();
        lf.lfWidth = s();
        lf.lfEscapement = s();
        lf.lfOrientation = s();
        lf.lfWeight = s();
        lf.lfItalic = c.u8();
        lf.lfUnderline = c.u8();
        lf.lfStrikeOut = c.u8();
        lf.lfCharSet = c.u8();
        lf.lfOutPrecision = c.u8();
        lf.lfClipPrecision = c.u8();
        lf.lfQuality = c.u8();
        lf.lfPitchAndFamily = c.u8();
        for (int k = 0; k < LF_FACESIZE - 1 && c.remaining(); ++k) {
            BYTE ch = c.u8();
            if (!ch)
                break;
            lf.lfFaceName[k] = ch;
        }
        c.bad = false; // the face name may be shorter than 32 bytes
        p.add(CreateFontIndirectW(&lf));
        break;
    }
    case META_DIBCREATEPATTERNBRUSH: {
        UINT style = c.u16(), usage = c.u16();
        if (c.bad)
            return false;
        HBRUSH b = patternBrushOfDib(rec.subspan(c.pos), style == BS_PATTERN ? DIB_RGB_COLORS : usage,
                                     style == BS_PATTERN);
        p.add(b);
        return b != nullptr;
    }
    case META_CREATEPATTERNBRUSH: {
        // A partial bitmap header (the bits pointer ignored), 18 reserved bytes, then the rows.
        c.u16();
        int w = c.u16(), h = c.u16();
        c.u16();
        int planes = c.u8(), bpp = c.u8();
        if (c.bad || c.remaining() < 4 + 18) {
            p.add(nullptr);
            return false;
        }
        c.pos += 4 + 18;
        size_t stride = ((size_t(w) * size_t(bpp) + 15) >> 4) << 1;
        HBRUSH b = nullptr;
        if (planes == 1 && w > 0 && h > 0 && stride * size_t(h) <= c.remaining()) {
            HBITMAP bm = CreateBitmap(w, h, 1, static_cast<UINT>(bpp), rec.data() + c.pos);
            b = bm ? CreatePatternBrush(bm) : nullptr;
            if (bm)
                DeleteObject(bm);
        }
        p.add(b);
        return b != nullptr;
    }
    case META_CREATEPALETTE:
    case META_CREATEREGION:
        // Kept as placeholders so that later indices stay right.
        p.add(nullptr);
        break;
    case META_SELECTCLIPREGION: {
        // Index 0 (or a region not kept) ends the picture's own clipping: its later records
        // draw within the clip it started with. A clip left empty by an earlier intersection
        // would otherwise hide everything after it.
        WORD i = c.u16();
        HGDIOBJ r = i != 0 && i < p.slots.size() ? p.slots[i].first : nullptr;
        if (r && GetObjectType(r) == OBJ_REGION) {
            SelectClipRgn(hdc, static_cast<HRGN>(r));
            if (p.startClip)
                ExtSelectClipRgn(hdc, p.startClip, RGN_AND);
        } else {
            SelectClipRgn(hdc, p.startClip);
        }
        break;
    }
    case META_SELECTOBJECT: {
        WORD i = c.u16();
        if (i < p.slots.size() && p.slots[i].first)
            SelectObject(hdc, p.slots[i].first);
        break;
    }
    case META_DELETEOBJECT: {
        WORD i = c.u16();
        if (i < p.slots.size()) {
            if (p.slots[i].first)
                DeleteObject(p.slots[i].first);
            p.slots[i] = {nullptr, false};
        }
        break;
    }
    case META_PATBLT: {
        DWORD rop = c.u32();
        int h = s(), w = s(), y = s(), x = s();
        PatBlt(hdc, x, y, w, h, rop);
        break;
    }
    case META_STRETCHDIB: {
        DWORD rop = c.u32();
        UINT usage = c.u16();
        int sh = s(), sw = s(), sy = s(), sx = s(), h = s(), w = s(), y = s(), x = s();
        if (c.bad)
            return false;
        return wmfDib(p, c, rec, x, y, w, h, sx, sy, sw, sh, rop, usage, true);
    }
    case META_DIBSTRETCHBLT:
    case META_STRETCHBLT:
    case META_DIBBITBLT:
    case META_BITBLT: {
        bool stretch = fn == META_DIBSTRETCHBLT || fn == META_STRETCHBLT;
        // The form without a source holds exactly the parameter words the function's high byte
        // counts, a reserved word among them; the form with one carries a bitmap after them.
        bool sourceless = rec.size() == size_t(fn >> 8) * 2;
        DWORD rop = c.u32();
        int sh = 0, sw = 0;
        if (stretch) {
            sh = s();
            sw = s();
        }
        int sy = s(), sx = s();
        if (sourceless)
            s();
        int h = s(), w = s(), y = s(), x = s();
        if (c.bad)
            return false;
        if (!stretch) {
            sw = w;
            sh = h;
        }
        if (sourceless) {
            // A pattern blit; raster operations that need a source leave the picture as it is.
            BYTE code = static_cast<BYTE>(rop >> 16);
            if (!(((code >> 2) ^ code) & 0x33))
                PatBlt(hdc, x, y, w, h, rop);
            return true;
        }
        if (fn == META_BITBLT || fn == META_STRETCHBLT)
            return wmfBitmap16(p, c, rec, x, y, w, h, sx, sy, sw, sh, rop);
        return wmfDib(p, c, rec, x, y, w, h, sx, sy, sw, sh, rop, DIB_RGB_COLORS, false);
    }
    case META_SETDIBTODEV: {
        UINT usage = c.u16();
        s();
        s();
        int sy = s(), sx = s(), h = s(), w = s(), y = s(), x = s();
        if (c.bad)
            return false;
        return wmfDib(p, c, rec, x, y, w, h, sx, sy, w, h, SRCCOPY, usage, true);
    }
    default:
        return true;
    }
    return !c.bad;
}

} // namespace

HMETAFILE WINAPI SetMetaFileBitsEx(UINT cbBuffer, const BYTE* lpData)
{
    std::span<const BYTE> body;
    if (!lpData || !wmfBody(std::span<const BYTE>(lpData, cbBuffer), body))
        return nullptr;
    auto mf = std::make_unique<MetaFileObj>(OBJ_METAFILE);
    mf->bytes.assign(body.begin(), body.end());
    return static_cast<HMETAFILE>(addObject(std::move(mf)));
}

UINT WINAPI GetMetaFileBitsEx(HMETAFILE hMF, UINT cbBuffer, LPVOID lpData)
{
    std::lock_guard g(lock());
    MetaFileObj* m = wmfOf(hMF);
    if (!m)
        return 0;
    if (!lpData)
        return static_cast<UINT>(m->bytes.size());
    if (cbBuffer < m->bytes.size())
        return 0;
    std::memcpy(lpData, m->bytes.data(), m->bytes.size());
    return static_cast<UINT>(m->bytes.size());
}

BOOL WINAPI DeleteMetaFile(HMETAFILE hmf)
{
    std::lock_guard g(lock());
    if (!wmfOf(hmf))
        return FALSE;
    destroyObject(hmf);
    return TRUE;
}

namespace {

// Plays old-style records (bytes as SetMetaFileBitsEx keeps them); FALSE when a record failed.
BOOL playWmf(HDC hdc, std::span<const BYTE> all)
{
    Cursor h(all);
    h.u16();
    h.u16();
    h.u16();
    h.u32();
    WORD objects = h.u16();
    int saved = SaveDC(hdc);
    BOOL ok = TRUE;
    {
        WmfPlayer p;
        p.hdc = hdc;
        p.slots.assign(objects, {nullptr, false});
        p.startClip = CreateRectRgn(0, 0, 0, 0);
        if (GetClipRgn(hdc, p.startClip) != 1) {
            DeleteObject(p.startClip);
            p.startClip = nullptr;
        }
        size_t off = 18;
        while (off + 6 <= all.size()) {
            Cursor r(all.subspan(off, 6));
            DWORD words = r.u32();
            WORD fn = r.u16();
            if (fn == 0)
                break;
            if (words < 3 || words > (all.size() - off) / 2) {
                ok = FALSE;
                break;
            }
            if (!playWmfRecord(p, fn, all.subspan(off + 6, size_t(words) * 2 - 6)))
                ok = FALSE;
            off += size_t(words) * 2;
        }
        SelectObject(hdc, GetStockObject(BLACK_PEN));
        SelectObject(hdc, GetStockObject(WHITE_BRUSH));
        SelectObject(hdc, GetStockObject(SYSTEM_FONT));
        while (p.saves-- > 0)
            RestoreDC(hdc, -1);
    }
    RestoreDC(hdc, saved);
    return ok;
}

// The set-up of a recording DC for converted old records: the picture's mapping mode and, for
// a sized picture, its extent in the reference device's pixels.
void setUpConversion(HDC hdc, int mapMode, SIZE viewport)
{
    if (mapMode < MM_MIN || mapMode > MM_MAX)
        return;
    SetMapMode(hdc, mapMode);
    if (viewport.cx > 0 && viewport.cy > 0)
        SetViewportExtEx(hdc, viewport.cx, viewport.cy, nullptr);
}

} // namespace

BOOL WINAPI PlayMetaFile(HDC hdc, HMETAFILE hmf)
{
    std::lock_guard g(lock());
    MetaFileObj* m = wmfOf(hmf);
    if (!dcOf(hdc) || !m)
        return FALSE;
    std::vector<BYTE> bytes = m->bytes;
    return playWmf(hdc, bytes);
}

HENHMETAFILE WINAPI SetWinMetaFileBits(UINT nSize, const BYTE* lpMeta16Data, HDC hdcRef, const METAFILEPICT* lpMFP)
{
    std::lock_guard g(lock());
    HMETAFILE wmf = SetMetaFileBitsEx(nSize, lpMeta16Data);
    if (!wmf)
        return nullptr;
    // Converted by playing the old records onto a recording DC, for GetEnhMetaFileBits.
    RECT frame{0, 0, 0, 0};
    bool sized = lpMFP && (lpMFP->mm == MM_ISOTROPIC || lpMFP->mm == MM_ANISOTROPIC) && lpMFP->xExt > 0 && lpMFP->yExt > 0;
    if (sized)
        frame = RECT{0, 0, lpMFP->xExt, lpMFP->yExt};
    int mapMode = lpMFP ? static_cast<int>(lpMFP->mm) : 0;
    SIZE viewport{0, 0};
    if (sized)
        viewport = SIZE{dround((lpMFP->xExt * 96.0 / 2540.0)), dround((lpMFP->yExt * 96.0 / 2540.0))};
    HDC rec = CreateEnhMetaFileW(hdcRef, nullptr, sized ? &frame : nullptr, nullptr);
    if (!rec) {
        DeleteMetaFile(wmf);
        return nullptr;
    }
    setUpConversion(rec, mapMode, viewport);
    PlayMetaFile(rec, wmf);
    std::vector<BYTE> source = wmfOf(wmf)->bytes;
    DeleteMetaFile(wmf);
    HENHMETAFILE emf = CloseEnhMetaFile(rec);
    if (MetaFileObj* m = emfOf(emf)) {
        m->sourceWmf = std::move(source);
        m->sourceMapMode = mapMode;
        m->sourceViewport = viewport;
    }
    return emf;
}
