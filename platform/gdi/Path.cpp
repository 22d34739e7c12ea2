// Paths: figures collected between BeginPath and EndPath, in device coordinates.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.inl"
#include "platform/gdi/ShapePath.inl"

#include <cmath>

namespace qv::gdi {

void appendToPath(Dc& dc, const ShapePath& sp)
{
    for (size_t i = 0; i < sp.pts.size(); ++i) {
        dc.path.pts.push_back(POINT{dround((sp.pts[i].first)),
                                    dround((sp.pts[i].second))});
        dc.path.types.push_back(sp.types[i]);
    }
}

} // namespace qv::gdi

using namespace qv::gdi;

namespace {

// Flattens the DC's path into polygons (one per figure).
std::vector<std::vector<std::pair<double, double>>> figures(const PathData& p)
{
    std::vector<std::vector<std::pair<double, double>>> out;
    for (size_t i = 0; i < p.pts.size(); ++i) {
        BYTE t = p.types[i] & ~PT_CLOSEFIGURE;
        if (t == PT_MOVETO || out.empty())
            out.emplace_back();
        auto& f = out.back();
        if (t == PT_BEZIERTO && i + 2 < p.pts.size() && !f.empty()) {
            auto p0 = f.back();
            double x1 = p.pts[i].x, y1 = p.pts[i].y, x2 = p.pts[i + 1].x, y2 = p.pts[i + 1].y,
                   x3 = p.pts[i + 2].x, y3 = p.pts[i + 2].y;
            for (int k = 1; k <= 16; ++k) {
                double u = k / 16.0, v = 1 - u;
                f.push_back({v * v * v * p0.first + 3 * v * v * u * x1 + 3 * v * u * u * x2 + u * u * u * x3,
                             v * v * v * p0.second + 3 * v * v * u * y1 + 3 * v * u * u * y2 + u * u * u * y3});
            }
            i += 2;
        } else {
            f.push_back({double(p.pts[i].x), double(p.pts[i].y)});
        }
    }
    return out;
}

BOOL usePath(HDC hdc, bool fill, bool stroke, DWORD emr)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->path.closed)
        return FALSE;
    if (dc->emf)
        emfSimple(*dc, emr, {0, 0, 0, 0});
    ShapePath sp(Affine{});
    for (size_t i = 0; i < dc->path.pts.size(); ++i) {
        sp.pts.push_back({double(dc->path.pts[i].x), double(dc->path.pts[i].y)});
        sp.types.push_back(dc->path.types[i]);
    }
    // Filled figures close themselves.
    if (fill)
        for (size_t i = 0; i < sp.types.size(); ++i)
            if (i + 1 == sp.types.size() || (sp.types[i + 1] & ~PT_CLOSEFIGURE) == PT_MOVETO)
                sp.types[i] |= PT_CLOSEFIGURE;
    dc->path = PathData{};
    renderShape(*dc, sp, fill, stroke);
    return TRUE;
}

} // namespace

BOOL WINAPI BeginPath(HDC hdc)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    if (dc->emf)
        emfSimple(*dc, EMR_BEGINPATH, {});
    dc->path = PathData{};
    dc->path.open = true;
    return TRUE;
}

BOOL WINAPI EndPath(HDC hdc)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->path.open)
        return FALSE;
    if (dc->emf)
        emfSimple(*dc, EMR_ENDPATH, {});
    dc->path.open = false;
    dc->path.closed = true;
    return TRUE;
}

BOOL WINAPI AbortPath(HDC hdc)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    if (dc->emf)
        emfSimple(*dc, EMR_ABORTPATH, {});
    dc->path = PathData{};
    return TRUE;
}

BOOL WINAPI CloseFigure(HDC hdc)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->path.open || dc->path.types.empty())
        return FALSE;
    if (dc->emf)
        emfSimple(*dc, EMR_CLOSEFIGURE, {});
    dc->path.types.back() |= PT_CLOSEFIGURE;
    return TRUE;
}

BOOL WINAPI FillPath(HDC hdc) { return usePath(hdc, true, false, EMR_FILLPATH); }
BOOL WINAPI StrokePath(HDC hdc) { return usePath(hdc, false, true, EMR_STROKEPATH); }
BOOL WINAPI StrokeAndFillPath(HDC hdc) { return usePath(hdc, true, true, EMR_STROKEANDFILLPATH); }

BOOL WINAPI FlattenPath(HDC hdc)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->path.closed)
        return FALSE;
    PathData flat;
    flat.closed = true;
    size_t src = 0;
    for (auto& f : figures(dc->path)) {
        bool first = true;
        for (auto& [x, y] : f) {
            flat.pts.push_back(POINT{dround((x)), dround((y))});
            flat.types.push_back(first ? PT_MOVETO : PT_LINETO);
            first = false;
        }
        // Keep the figure's closing flag.
        while (src < dc->path.types.size()) {
            bool end = src + 1 == dc->path.types.size() || (dc->path.types[src + 1] & ~PT_CLOSEFIGURE) == PT_MOVETO;
            if (end) {
                if ((dc->path.types[src] & PT_CLOSEFIGURE) && !flat.types.empty())
                    flat.types.back() |= PT_CLOSEFIGURE;
                ++src;
                break;
            }
            ++src;
        }
    }
    dc->path = std::move(flat);
    return TRUE;
}

HRGN WINAPI PathToRegion(HDC hdc)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->path.closed)
        return nullptr;
    auto o = std::make_unique<RegionObj>();
    o->rgn = Region::fromPolygons(figures(dc->path), dc->st.polyFillMode);
    dc->path = PathData{};
    return static_cast<HRGN>(addObject(std::move(o)));
}

BOOL WINAPI SelectClipPath(HDC hdc, int mode)
{
    HRGN r = PathToRegion(hdc);
    if (!r)
        return FALSE;
    int res = ExtSelectClipRgn(hdc, r, mode);
    DeleteObject(r);
    return res != ERROR;
}

int WINAPI GetPath(HDC hdc, LPPOINT apt, LPBYTE aj, int cpt)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->path.closed)
        return -1;
    int n = static_cast<int>(dc->path.pts.size());
    if (cpt == 0)
        return n;
    if (cpt < n || !apt || !aj)
        return -1;
    Affine inv = toDevice(dc->st).inverse();
    for (int i = 0; i < n; ++i) {
        double x = dc->path.pts[size_t(i)].x, y = dc->path.pts[size_t(i)].y;
        inv.apply(x, y);
        apt[i] = POINT{dround((x)), dround((y))};
        aj[i] = dc->path.types[size_t(i)];
    }
    return n;
}
