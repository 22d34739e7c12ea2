// Device contexts: creation, saved states, attributes and the coordinate spaces.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.inl"
#include "platform/gdi/GdiSurface.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>

namespace qv::gdi {

Dc::~Dc()
{
    // Let the selected objects go (a pending delete may run now).
    for (HGDIOBJ h : {st.pen, st.brush, st.font, st.palette, st.bitmap})
        if (h)
            deselect(h);
    for (DcState& s : saved)
        for (HGDIOBJ h : {s.pen, s.brush, s.font, s.palette, s.bitmap})
            if (h)
                deselect(h);
}

Bitmap* Dc::bitmap() const { return st.bitmap ? bitmapOf(st.bitmap) : nullptr; }

cairo_surface_t* Dc::target() const
{
    if (Bitmap* b = bitmap())
        return b->surface.get();
    if (pendingText)
        flushPendingText(*this);
    return printTarget(*this);
}

bool Dc::hasTarget() const
{
    if (Bitmap* b = bitmap())
        return b->surface != nullptr;
    return printPage(*this) != nullptr;
}

bool Dc::isVector() const
{
    cairo_surface_t* s = target();
    return s && cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE;
}

Affine Affine::inverse() const
{
    double det = xx * yy - xy * yx;
    if (det == 0)
        return Affine{};
    Affine r;
    r.xx = yy / det;
    r.xy = -xy / det;
    r.yx = -yx / det;
    r.yy = xx / det;
    r.x0 = -(r.xx * x0 + r.xy * y0);
    r.y0 = -(r.yx * x0 + r.yy * y0);
    return r;
}

double Affine::scale() const { return std::sqrt(std::fabs(xx * yy - xy * yx)); }

Affine toDevice(const DcState& s)
{
    double sx = double(s.vpExt.cx) / s.winExt.cx;
    double sy = double(s.vpExt.cy) / s.winExt.cy;
    // page: d = (l - winOrg) * scale + vpOrg; world first.
    const XFORM& w = s.world;
    Affine a;
    a.xx = w.eM11 * sx;
    a.xy = w.eM21 * sx;
    a.x0 = (w.eDx - s.winOrg.x) * sx + s.vpOrg.x;
    a.yx = w.eM12 * sy;
    a.yy = w.eM22 * sy;
    a.y0 = (w.eDy - s.winOrg.y) * sy + s.vpOrg.y;
    const Affine& b = s.base;
    if (b.xx == 1 && b.yy == 1 && b.xy == 0 && b.yx == 0 && b.x0 == 0 && b.y0 == 0)
        return a;
    Affine r;
    r.xx = b.xx * a.xx + b.xy * a.yx;
    r.xy = b.xx * a.xy + b.xy * a.yy;
    r.yx = b.yx * a.xx + b.yy * a.yx;
    r.yy = b.yx * a.xy + b.yy * a.yy;
    r.x0 = b.xx * a.x0 + b.xy * a.y0 + b.x0;
    r.y0 = b.yx * a.x0 + b.yy * a.y0 + b.y0;
    return r;
}

void fixIsotropic(DcState& s)
{
    if (s.mapMode != MM_ISOTROPIC || !s.winExt.cx || !s.winExt.cy)
        return;
    double sx = std::fabs(double(s.vpExt.cx) / s.winExt.cx);
    double sy = std::fabs(double(s.vpExt.cy) / s.winExt.cy);
    if (sx < sy) {
        double v = std::fabs(double(s.winExt.cy) * sx);
        s.vpExt.cy = dround((s.vpExt.cy < 0 ? -v : v));
    } else if (sy < sx) {
        double v = std::fabs(double(s.winExt.cx) * sy);
        s.vpExt.cx = dround((s.vpExt.cx < 0 ? -v : v));
    }
    if (s.vpExt.cx == 0)
        s.vpExt.cx = 1;
    if (s.vpExt.cy == 0)
        s.vpExt.cy = 1;
}

void setSource(cairo_t* cr, COLORREF c)
{
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

SurfacePtr newImage(int w, int h, cairo_format_t fmt)
{
    SurfacePtr s(cairo_image_surface_create(fmt, std::max(w, 1), std::max(h, 1)));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return s;
}

} // namespace qv::gdi

using namespace qv::gdi;

namespace {

void setExtentsForMode(DcState& s, int mode, int dpiX, int dpiY)
{
    LONG unitsPerInch = 0;
    switch (mode) {
    case MM_LOMETRIC:
    case MM_ISOTROPIC:
        unitsPerInch = 254;
        break;
    case MM_HIMETRIC:
        unitsPerInch = 2540;
        break;
    case MM_LOENGLISH:
        unitsPerInch = 100;
        break;
    case MM_HIENGLISH:
        unitsPerInch = 1000;
        break;
    case MM_TWIPS:
        unitsPerInch = 1440;
        break;
    default:
        break;
    }
    if (mode == MM_TEXT) {
        s.winExt = {1, 1};
        s.vpExt = {1, 1};
    } else if (unitsPerInch) {
        s.winExt = {unitsPerInch, unitsPerInch};
        s.vpExt = {dpiX, -dpiY};
    }
}

template <class R, class F> R withDc(HDC h, R bad, F f)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(h);
    return dc ? static_cast<R>(f(*dc)) : bad;
}

} // namespace

HDC qvNewMemoryDc(int dpiX, int dpiY)
{
    auto dc = std::make_unique<Dc>();
    dc->type = OBJ_MEMDC;
    dc->dpiX = dpiX;
    dc->dpiY = dpiY;
    dc->devWidth = 1920;
    dc->devHeight = 1080;
    HDC h = newDc(std::move(dc));
    // A memory DC starts with a 1x1 monochrome bitmap.
    HBITMAP mono = CreateBitmap(1, 1, 1, 1, nullptr);
    SelectObject(h, mono);
    dcOf(h)->ownedDefaultBitmap = mono;
    return h;
}

HDC WINAPI CreateCompatibleDC(HDC hdc)
{
    int dx = GdiScreenDpi(), dy = dx;
    if (hdc) {
        std::lock_guard g(lock());
        Dc* src = dcOf(hdc);
        if (!src)
            return nullptr;
        dx = src->dpiX;
        dy = src->dpiY;
    }
    return qvNewMemoryDc(dx, dy);
}

HDC qvNewInfoDc()
{
    auto dc = std::make_unique<Dc>();
    dc->type = OBJ_DC;
    dc->kind = DcKind::Info;
    dc->dpiX = dc->dpiY = GdiScreenDpi();
    dc->devWidth = 1920;
    dc->devHeight = 1080;
    return newDc(std::move(dc));
}

HDC WINAPI CreateICW(LPCWSTR pszDriver, LPCWSTR pszDevice, LPCWSTR pszPort, const DEVMODEW* pdm)
{
    return CreateDCW(pszDriver, pszDevice, pszPort, pdm);
}

HDC GdiCreateSurfaceDC(HBITMAP target)
{
    std::lock_guard g(lock());
    Bitmap* bm = bitmapOf(target);
    if (!bm || bm->selected > 0)
        return nullptr;
    auto dc = std::make_unique<Dc>();
    dc->type = OBJ_MEMDC; // holds its bitmap like a memory DC; reported as a screen DC
    dc->kind = DcKind::Info;
    dc->dpiX = dc->dpiY = GdiScreenDpi();
    dc->devWidth = 1920;
    dc->devHeight = 1080;
    dc->surfaceDc = true;
    HDC h = newDc(std::move(dc));
    SelectObject(h, target);
    dcOf(h)->type = OBJ_DC;
    return h;
}

BOOL WINAPI DeleteDC(HDC hdc)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    HBITMAP own = dc->ownedDefaultBitmap;
    if (dc->print)
        AbortDoc(hdc);
    if (dc->emf)
        return FALSE; // closed by CloseEnhMetaFile
    destroyObject(hdc);
    if (own)
        DeleteObject(own);
    return TRUE;
}

int WINAPI SaveDC(HDC hdc)
{
    return withDc(hdc, 0, [&](Dc& dc) {
        if (dc.emf)
            emfSimple(dc, EMR_SAVEDC, {});
        for (HGDIOBJ h : {dc.st.pen, dc.st.brush, dc.st.font, dc.st.palette, dc.st.bitmap})
            if (h)
                selectInto(h);
        dc.saved.push_back(dc.st);
        return static_cast<int>(dc.saved.size());
    });
}

BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC)
{
    return withDc(hdc, FALSE, [&](Dc& dc) -> BOOL {
        int n = static_cast<int>(dc.saved.size());
        int level = nSavedDC < 0 ? n + nSavedDC + 1 : nSavedDC;
        if (level < 1 || level > n)
            return FALSE;
        if (dc.emf)
            emfSimple(dc, EMR_RESTOREDC, {static_cast<DWORD>(nSavedDC)});
        DcState restored = dc.saved[static_cast<size_t>(level - 1)];
        // Pop every state above the restored one.
        while (static_cast<int>(dc.saved.size()) >= level) {
            DcState& s = dc.saved.back();
            if (static_cast<int>(dc.saved.size()) != level)
                for (HGDIOBJ h : {s.pen, s.brush, s.font, s.palette, s.bitmap})
                    if (h)
                        deselect(h);
            dc.saved.pop_back();
        }
        DcState old = std::move(dc.st);
        dc.st = std::move(restored);
        // The restored state's selections were counted at SaveDC; the old ones go now.
        for (HGDIOBJ h : {old.pen, old.brush, old.font, old.palette, old.bitmap})
            if (h)
                deselect(h);
        return TRUE;
    });
}

namespace {
std::atomic<int> g_screenBitsPerPixel{32};
std::atomic<int> g_screenDpi{96};
}

void GdiSetScreenBitsPerPixelForTesting(int bitsPerPixel) { g_screenBitsPerPixel = bitsPerPixel > 0 ? bitsPerPixel : 32; }
void GdiSetScreenDpi(int dpi) { g_screenDpi = dpi >= 24 && dpi <= 960 ? dpi : 96; }
int GdiScreenDpi() { return g_screenDpi.load(); }

int WINAPI GetDeviceCaps(HDC hdc, int index)
{
    return withDc(hdc, 0, [&](Dc& dc) -> int {
        int w = dc.devWidth, h = dc.devHeight;
        int offX = 0, offY = 0, physW = w, physH = h;
        if (Bitmap* bm = dc.bitmap(); bm && dc.type == OBJ_MEMDC && !dc.surfaceDc) {
            w = bm->width;
            h = bm->height;
        }
        if (dc.kind == DcKind::Printer)
            printCaps(dc, physW, physH, offX, offY, w, h);
        bool printer = dc.kind == DcKind::Printer;
        switch (index) {
        case DRIVERVERSION:
            return 0x4000;
        case TECHNOLOGY:
            return printer ? DT_RASPRINTER : dc.kind == DcKind::Metafile ? DT_METAFILE : DT_RASDISPLAY;
        case HORZSIZE:
            return dround((w * 25.4 / dc.dpiX));
        case VERTSIZE:
            return dround((h * 25.4 / dc.dpiY));
        case HORZRES:
            return w;
        case VERTRES:
            return h;
        case DESKTOPHORZRES:
            return dc.devWidth;
        case DESKTOPVERTRES:
            return dc.devHeight;
        case BITSPIXEL: {
            Bitmap* bm = dc.bitmap();
            if (dc.type == OBJ_MEMDC && bm && bm->bpp == 1)
                return 1;
            return dc.kind == DcKind::Printer || dc.kind == DcKind::Metafile ? 32 : g_screenBitsPerPixel.load();
        }
        case PLANES:
            return 1;
        case NUMBRUSHES:
        case NUMPENS:
        case NUMCOLORS:
            return -1;
        case NUMFONTS:
            return 0;
        case CURVECAPS:
            return 0xFF;
        case LINECAPS:
            return 0xFE;
        case POLYGONALCAPS:
            return 0xFF;
        case TEXTCAPS:
            return 0x7807;
        case CLIPCAPS:
            return 1;
        case RASTERCAPS:
            return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT |
                   RC_STRETCHDIB | (printer ? 0 : RC_FLOODFILL);
        case ASPECTX:
        case ASPECTY:
            return 36;
        case ASPECTXY:
            return 51;
        case LOGPIXELSX:
            return dc.dpiX;
        case LOGPIXELSY:
            return dc.dpiY;
        case SIZEPALETTE:
        case NUMRESERVED:
            return 0;
        case COLORRES:
            return 24;
        case PHYSICALWIDTH:
            return printer ? physW : 0;
        case PHYSICALHEIGHT:
            return printer ? physH : 0;
        case PHYSICALOFFSETX:
            return printer ? offX : 0;
        case PHYSICALOFFSETY:
            return printer ? offY : 0;
        case VREFRESH:
            return printer ? 0 : 60;
        case SHADEBLENDCAPS:
            return SB_CONST_ALPHA | SB_PIXEL_ALPHA | SB_GRAD_RECT;
        default:
            return 0;
        }
    });
}

#define QV_ATTR(Set, Get, field, Type, bad, emr)                                    \
    Type WINAPI Set(HDC hdc, Type v)                                                \
    {                                                                               \
        return withDc(hdc, static_cast<Type>(bad), [&](Dc& dc) {                    \
            if (emr && dc.emf)                                                      \
                emfSimple(dc, emr, {static_cast<DWORD>(v)});                        \
            return static_cast<Type>(std::exchange(dc.st.field, v));                \
        });                                                                         \
    }                                                                               \
    Type WINAPI Get(HDC hdc)                                                        \
    {                                                                               \
        return withDc(hdc, static_cast<Type>(bad), [&](Dc& dc) { return dc.st.field; }); \
    }

QV_ATTR(SetTextColor, GetTextColor, textColor, COLORREF, CLR_INVALID, EMR_SETTEXTCOLOR)
QV_ATTR(SetBkColor, GetBkColor, bkColor, COLORREF, CLR_INVALID, EMR_SETBKCOLOR)
QV_ATTR(SetTextAlign, GetTextAlign, textAlign, UINT, GDI_ERROR, EMR_SETTEXTALIGN)
QV_ATTR(SetLayout, GetLayout, layout, DWORD, GDI_ERROR, EMR_SETLAYOUT)
QV_ATTR(SetTextCharacterExtra, GetTextCharacterExtra, charExtra, int, 0x80000000, 0)
#undef QV_ATTR

BOOL WINAPI SetTextJustification(HDC hdc, int extra, int count)
{
    return withDc(hdc, FALSE, [&](Dc& dc) {
        dc.st.breakExtra = count > 0 ? extra : 0;
        dc.st.breakCount = count > 0 ? count : 0;
        return TRUE;
    });
}

#define QV_MODE(Set, Get, field, lo, hi, emr)                                       \
    int WINAPI Set(HDC hdc, int v)                                                  \
    {                                                                               \
        if (v < lo || v > hi)                                                       \
            return 0;                                                               \
        return withDc(hdc, 0, [&](Dc& dc) {                                         \
            if (dc.emf)                                                             \
                emfSimple(dc, emr, {static_cast<DWORD>(v)});                        \
            return std::exchange(dc.st.field, v);                                   \
        });                                                                         \
    }                                                                               \
    int WINAPI Get(HDC hdc) { return withDc(hdc, 0, [&](Dc& dc) { return dc.st.field; }); }

QV_MODE(SetBkMode, GetBkMode, bkMode, TRANSPARENT, OPAQUE, EMR_SETBKMODE)
QV_MODE(SetROP2, GetROP2, rop2, R2_BLACK, R2_WHITE, EMR_SETROP2)
QV_MODE(SetPolyFillMode, GetPolyFillMode, polyFillMode, ALTERNATE, WINDING, EMR_SETPOLYFILLMODE)
QV_MODE(SetStretchBltMode, GetStretchBltMode, stretchMode, BLACKONWHITE, HALFTONE, EMR_SETSTRETCHBLTMODE)
QV_MODE(SetArcDirection, GetArcDirection, arcDirection, AD_COUNTERCLOCKWISE, AD_CLOCKWISE, EMR_SETARCDIRECTION)
#undef QV_MODE

BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return withDc(hdc, FALSE, [&](Dc& dc) {
        if (lppt)
            *lppt = dc.st.brushOrg;
        dc.st.brushOrg = {x, y};
        if (dc.emf)
            emfSimple(dc, EMR_SETBRUSHORGEX, {DWORD(x), DWORD(y)});
        return TRUE;
    });
}

BOOL WINAPI GetBrushOrgEx(HDC hdc, LPPOINT lppt)
{
    return withDc(hdc, FALSE, [&](Dc& dc) {
        if (lppt)
            *lppt = dc.st.brushOrg;
        return TRUE;
    });
}

BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT lppt)
{
    return withDc(hdc, FALSE, [&](Dc& dc) {
        if (lppt)
            *lppt = dc.st.cur;
        return TRUE;
    });
}

BOOL WINAPI SetMiterLimit(HDC hdc, FLOAT limit, FLOAT* old)
{
    return withDc(hdc, FALSE, [&](Dc& dc) {
        if (old)
            *old = dc.st.miterLimit;
        dc.st.miterLimit = limit;
        return TRUE;
    });
}

int WINAPI SetMapMode(HDC hdc, int iMode)
{
    if (iMode < MM_MIN || iMode > MM_MAX)
        return 0;
    return withDc(hdc, 0, [&](Dc& dc) {
        if (dc.emf)
            emfSimple(dc, EMR_SETMAPMODE, {DWORD(iMode)});
        int old = dc.st.mapMode;
        dc.st.mapMode = iMode;
        if (iMode != MM_ANISOTROPIC)
            setExtentsForMode(dc.st, iMode, dc.dpiX, dc.dpiY);
        return old;
    });
}

int WINAPI GetMapMode(HDC hdc) { return withDc(hdc, 0, [&](Dc& dc) { return dc.st.mapMode; }); }

namespace {

BOOL setPoint(HDC hdc, POINT DcState::*field, int x, int y, LPPOINT old, bool offset, DWORD emr)
{
    return withDc(hdc, FALSE, [&](Dc& dc) {
        POINT& p = dc.st.*field;
        if (old)
            *old = p;
        if (offset) {
            p.x += x;
            p.y += y;
        } else {
            p = {x, y};
        }
        if (dc.emf)
            emfSimple(dc, emr, {DWORD(p.x), DWORD(p.y)});
        return TRUE;
    });
}

BOOL getPoint(HDC hdc, POINT DcState::*field, LPPOINT out)
{
    return withDc(hdc, FALSE, [&](Dc& dc) {
        if (out)
            *out = dc.st.*field;
        return TRUE;
    });
}

BOOL setExt(HDC hdc, SIZE DcState::*field, int x, int y, LPSIZE old, DWORD emr)
{
    return withDc(hdc, FALSE, [&](Dc& dc) -> BOOL {
        SIZE& s = dc.st.*field;
        if (old)
            *old = s;
        if (dc.st.mapMode != MM_ISOTROPIC && dc.st.mapMode != MM_ANISOTROPIC)
            return TRUE;
        if (x == 0 || y == 0)
            return FALSE;
        if (dc.emf)
            emfSimple(dc, emr, {DWORD(x), DWORD(y)});
        s = {x, y};
        fixIsotropic(dc.st);
        return TRUE;
    });
}

BOOL scaleExt(HDC hdc, SIZE DcState::*field, int xn, int xd, int yn, int yd, LPSIZE old)
{
    return withDc(hdc, FALSE, [&](Dc& dc) -> BOOL {
        SIZE& s = dc.st.*field;
        if (old)
            *old = s;
        if (dc.st.mapMode != MM_ISOTROPIC && dc.st.mapMode != MM_ANISOTROPIC)
            return TRUE;
        if (!xd || !yd)
            return FALSE;
        LONG nx = static_cast<LONG>(int64_t(s.cx) * xn / xd), ny = static_cast<LONG>(int64_t(s.cy) * yn / yd);
        if (!nx || !ny)
            return FALSE;
        s = {nx, ny};
        fixIsotropic(dc.st);
        return TRUE;
    });
}

BOOL getExt(HDC hdc, SIZE DcState::*field, LPSIZE out)
{
    return withDc(hdc, FALSE, [&](Dc& dc) {
        if (out)
            *out = dc.st.*field;
        return TRUE;
    });
}

} // namespace

BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT p)
{
    return setPoint(hdc, &DcState::winOrg, x, y, p, false, EMR_SETWINDOWORGEX);
}
BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT p) { return getPoint(hdc, &DcState::winOrg, p); }
BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT p)
{
    return setPoint(hdc, &DcState::vpOrg, x, y, p, false, EMR_SETVIEWPORTORGEX);
}
BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT p) { return getPoint(hdc, &DcState::vpOrg, p); }
BOOL WINAPI OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT p)
{
    return setPoint(hdc, &DcState::winOrg, x, y, p, true, EMR_SETWINDOWORGEX);
}
BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT p)
{
    return setPoint(hdc, &DcState::vpOrg, x, y, p, true, EMR_SETVIEWPORTORGEX);
}
BOOL WINAPI SetWindowExtEx(HDC hdc, int x, int y, LPSIZE s)
{
    return setExt(hdc, &DcState::winExt, x, y, s, EMR_SETWINDOWEXTEX);
}
BOOL WINAPI GetWindowExtEx(HDC hdc, LPSIZE s) { return getExt(hdc, &DcState::winExt, s); }
BOOL WINAPI SetViewportExtEx(HDC hdc, int x, int y, LPSIZE s)
{
    return setExt(hdc, &DcState::vpExt, x, y, s, EMR_SETVIEWPORTEXTEX);
}
BOOL WINAPI GetViewportExtEx(HDC hdc, LPSIZE s) { return getExt(hdc, &DcState::vpExt, s); }
BOOL WINAPI ScaleWindowExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE s)
{
    return scaleExt(hdc, &DcState::winExt, xn, xd, yn, yd, s);
}
BOOL WINAPI ScaleViewportExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE s)
{
    return scaleExt(hdc, &DcState::vpExt, xn, xd, yn, yd, s);
}

int WINAPI SetGraphicsMode(HDC hdc, int iMode)
{
    if (iMode != GM_COMPATIBLE && iMode != GM_ADVANCED)
        return 0;
    return withDc(hdc, 0, [&](Dc& dc) -> int {
        const XFORM& w = dc.st.world;
        // Leaving GM_ADVANCED needs the identity transform, as on Windows.
        if (iMode == GM_COMPATIBLE &&
            (w.eM11 != 1 || w.eM12 != 0 || w.eM21 != 0 || w.eM22 != 1 || w.eDx != 0 || w.eDy != 0))
            return 0;
        return std::exchange(dc.st.graphicsMode, iMode);
    });
}

int WINAPI GetGraphicsMode(HDC hdc) { return withDc(hdc, 0, [&](Dc& dc) { return dc.st.graphicsMode; }); }

BOOL WINAPI SetWorldTransform(HDC hdc, const XFORM* lpxf)
{
    if (!lpxf)
        return FALSE;
    return withDc(hdc, FALSE, [&](Dc& dc) -> BOOL {
        if (dc.st.graphicsMode != GM_ADVANCED || lpxf->eM11 * lpxf->eM22 - lpxf->eM12 * lpxf->eM21 == 0)
            return FALSE;
        dc.st.world = *lpxf;
        if (dc.emf)
            emfXform(dc, EMR_SETWORLDTRANSFORM, *lpxf, 0);
        return TRUE;
    });
}

BOOL WINAPI GetWorldTransform(HDC hdc, LPXFORM lpxf)
{
    if (!lpxf)
        return FALSE;
    return withDc(hdc, FALSE, [&](Dc& dc) {
        *lpxf = dc.st.world;
        return TRUE;
    });
}

BOOL WINAPI ModifyWorldTransform(HDC hdc, const XFORM* x, DWORD mode)
{
    return withDc(hdc, FALSE, [&](Dc& dc) -> BOOL {
        if (dc.st.graphicsMode != GM_ADVANCED)
            return FALSE;
        XFORM& w = dc.st.world;
        auto mul = [](const XFORM& a, const XFORM& b) {
            XFORM r;
            r.eM11 = a.eM11 * b.eM11 + a.eM12 * b.eM21;
            r.eM12 = a.eM11 * b.eM12 + a.eM12 * b.eM22;
            r.eM21 = a.eM21 * b.eM11 + a.eM22 * b.eM21;
            r.eM22 = a.eM21 * b.eM12 + a.eM22 * b.eM22;
            r.eDx = a.eDx * b.eM11 + a.eDy * b.eM21 + b.eDx;
            r.eDy = a.eDx * b.eM12 + a.eDy * b.eM22 + b.eDy;
            return r;
        };
        switch (mode) {
        case MWT_IDENTITY:
            w = XFORM{1, 0, 0, 1, 0, 0};
            break;
        case MWT_LEFTMULTIPLY:
            if (!x)
                return FALSE;
            w = mul(*x, w);
            break;
        case MWT_RIGHTMULTIPLY:
            if (!x)
                return FALSE;
            w = mul(w, *x);
            break;
        default:
            return FALSE;
        }
        if (dc.emf)
            emfXform(dc, EMR_MODIFYWORLDTRANSFORM, x ? *x : XFORM{1, 0, 0, 1, 0, 0}, mode);
        return TRUE;
    });
}

BOOL WINAPI LPtoDP(HDC hdc, LPPOINT lppt, int c)
{
    return withDc(hdc, FALSE, [&](Dc& dc) -> BOOL {
        if (c < 0 || (c && !lppt))
            return FALSE;
        Affine a = toDevice(dc.st);
        for (int i = 0; i < c; ++i) {
            double x = lppt[i].x, y = lppt[i].y;
            a.apply(x, y);
            lppt[i] = {dround((x)), dround((y))};
        }
        return TRUE;
    });
}

BOOL WINAPI DPtoLP(HDC hdc, LPPOINT lppt, int c)
{
    return withDc(hdc, FALSE, [&](Dc& dc) -> BOOL {
        if (c < 0 || (c && !lppt))
            return FALSE;
        Affine a = toDevice(dc.st).inverse();
        for (int i = 0; i < c; ++i) {
            double x = lppt[i].x, y = lppt[i].y;
            a.apply(x, y);
            lppt[i] = {dround((x)), dround((y))};
        }
        return TRUE;
    });
}
