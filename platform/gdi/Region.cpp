// Regions as banded rectangle lists, and the DC's clip region.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.inl"
#include "platform/gdi/ShapePath.inl"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace qv::gdi {

namespace {

using Spans = std::vector<std::pair<LONG, LONG>>; // sorted, disjoint [x1, x2)

// Builds bands from rows of spans; neighbouring rows with equal spans merge.
struct BandBuilder {
    std::vector<RECT> out;
    LONG bandTop = 0, bandBottom = 0;
    Spans cur;
    bool have = false;
    void add(LONG top, LONG bottom, const Spans& s)
    {
        if (top >= bottom)
            return;
        if (have && s == cur && top == bandBottom) {
            bandBottom = bottom;
            return;
        }
        flush();
        cur = s;
        bandTop = top;
        bandBottom = bottom;
        have = true;
    }
    void flush()
    {
        if (have)
            for (auto& [a, b] : cur)
                out.push_back(RECT{a, bandTop, b, bandBottom});
        have = false;
    }
};

// The spans of a region's rectangles at rising y: each rectangle enters once its top is reached
// and leaves past its bottom, so a walk over every band costs the rectangles once, not once a band.
class SpanSweep {
public:
    explicit SpanSweep(const Region& r) : m_byTop(r.rects)
    {
        std::sort(m_byTop.begin(), m_byTop.end(), [](const RECT& a, const RECT& b) { return a.top < b.top; });
    }
    // y must not fall between calls.
    Spans at(LONG y)
    {
        while (m_next < m_byTop.size() && m_byTop[m_next].top <= y)
            m_active.push_back(m_byTop[m_next++]);
        std::erase_if(m_active, [y](const RECT& rc) { return rc.bottom <= y; });
        Spans s;
        for (const RECT& rc : m_active)
            s.push_back({rc.left, rc.right});
        std::sort(s.begin(), s.end());
        return s;
    }

private:
    std::vector<RECT> m_byTop;
    size_t m_next = 0;
    std::vector<RECT> m_active;
};

Spans combineSpans(const Spans& a, const Spans& b, int mode)
{
    // One walk over both sides' span edges, counting how many spans of each cover the walk
    // (a band's spans may overlap), so a band costs its edges once, not once per edge.
    struct Edge {
        LONG x;
        int da, db;
    };
    std::vector<Edge> edges;
    edges.reserve(2 * (a.size() + b.size()));
    for (auto& [l, r] : a) {
        edges.push_back({l, 1, 0});
        edges.push_back({r, -1, 0});
    }
    for (auto& [l, r] : b) {
        edges.push_back({l, 0, 1});
        edges.push_back({r, 0, -1});
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& p, const Edge& q) { return p.x < q.x; });
    Spans out;
    int ca = 0, cb = 0;
    for (size_t i = 0; i < edges.size();) {
        const LONG x = edges[i].x;
        for (; i < edges.size() && edges[i].x == x; ++i) {
            ca += edges[i].da;
            cb += edges[i].db;
        }
        if (i == edges.size())
            break;
        const bool ia = ca > 0, ib = cb > 0;
        const bool v = mode == RGN_AND ? ia && ib : mode == RGN_OR ? ia || ib : mode == RGN_XOR ? ia != ib : ia && !ib;
        if (!v)
            continue;
        const LONG next = edges[i].x;
        if (!out.empty() && out.back().second == x)
            out.back().second = next;
        else
            out.push_back({x, next});
    }
    return out;
}

} // namespace

Region Region::fromRect(LONG l, LONG t, LONG r, LONG b)
{
    Region g;
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    if (l < r && t < b)
        g.rects.push_back(RECT{l, t, r, b});
    return g;
}

Region Region::combine(const Region& a, const Region& b, int mode)
{
    if (mode == RGN_COPY)
        return a;
    // Two rectangles meet in one or in none (a clipped text's clip is mostly that): the band walk
    // below gives the same.
    if (mode == RGN_AND && a.rects.size() == 1 && b.rects.size() == 1) {
        const RECT &p = a.rects[0], &q = b.rects[0];
        if (p.left < p.right && p.top < p.bottom && q.left < q.right && q.top < q.bottom) {
            const LONG l = std::max(p.left, q.left), t = std::max(p.top, q.top);
            const LONG r = std::min(p.right, q.right), bottom = std::min(p.bottom, q.bottom);
            Region g;
            if (l < r && t < bottom)
                g.rects.push_back(RECT{l, t, r, bottom});
            return g;
        }
    }
    std::vector<LONG> ys;
    for (const RECT& r : a.rects) {
        ys.push_back(r.top);
        ys.push_back(r.bottom);
    }
    for (const RECT& r : b.rects) {
        ys.push_back(r.top);
        ys.push_back(r.bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    BandBuilder bb;
    SpanSweep sa(a), sb(b);
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        Spans s = combineSpans(sa.at(ys[i]), sb.at(ys[i]), mode);
        if (s.empty()) {
            bb.flush();
            continue;
        }
        bb.add(ys[i], ys[i + 1], s);
    }
    bb.flush();
    Region r;
    r.rects = std::move(bb.out);
    return r;
}

Region Region::fromPolygons(const std::vector<std::vector<std::pair<double, double>>>& polys, int fillMode)
{
    double minY = 1e18, maxY = -1e18;
    for (auto& p : polys)
        for (auto& [x, y] : p) {
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    BandBuilder bb;
    if (minY > maxY)
        return Region{};
    LONG y0 = dround(std::floor(minY)), y1 = dround(std::ceil(maxY));
    size_t edges = 0;
    for (auto& p : polys)
        edges += p.size();
    // Beyond this much work the shape is not a real drawing; it yields an empty region.
    if (int64_t(y1) - y0 > 1 << 20 || double(y1 - y0) * double(edges) > 5e7)
        return Region{};
    for (LONG y = y0; y < y1; ++y) {
        double cy = y + 0.5;
        std::vector<std::pair<double, int>> xs; // crossing x and winding direction
        for (auto& p : polys) {
            size_t n = p.size();
            for (size_t i = 0; i < n; ++i) {
                auto [ax, ay] = p[i];
                auto [bx, by] = p[(i + 1) % n];
                if ((ay <= cy) == (by <= cy))
                    continue;
                double x = ax + (cy - ay) * (bx - ax) / (by - ay);
                xs.push_back({x, by > ay ? 1 : -1});
            }
        }
        std::sort(xs.begin(), xs.end());
        Spans s;
        int wind = 0;
        for (size_t i = 0; i < xs.size(); ++i) {
            bool wasIn = fillMode == WINDING ? wind != 0 : (wind & 1);
            wind += fillMode == WINDING ? xs[i].second : 1;
            bool nowIn = fillMode == WINDING ? wind != 0 : (wind & 1);
            if (!wasIn && nowIn)
                s.push_back({dround((xs[i].first)), 0});
            else if (wasIn && !nowIn && !s.empty())
                s.back().second = dround((xs[i].first));
        }
        Spans clean;
        for (auto& sp : s)
            if (sp.second > sp.first) {
                if (!clean.empty() && clean.back().second >= sp.first)
                    clean.back().second = std::max(clean.back().second, sp.second);
                else
                    clean.push_back(sp);
            }
        if (clean.empty()) {
            bb.flush();
            continue;
        }
        bb.add(y, y + 1, clean);
    }
    bb.flush();
    Region r;
    r.rects = std::move(bb.out);
    return r;
}

RECT Region::box() const
{
    if (rects.empty())
        return RECT{0, 0, 0, 0};
    RECT b = rects[0];
    for (const RECT& r : rects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

bool Region::contains(LONG x, LONG y) const
{
    for (const RECT& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

void Region::offset(LONG dx, LONG dy)
{
    for (RECT& r : rects) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

} // namespace qv::gdi

using namespace qv::gdi;

namespace {

HRGN newRegion(Region r)
{
    auto o = std::make_unique<RegionObj>();
    o->rgn = std::move(r);
    return static_cast<HRGN>(addObject(std::move(o)));
}

std::vector<std::pair<double, double>> ellipsePoly(double l, double t, double r, double b)
{
    ShapePath sp(Affine{});
    sp.ellipse(l, t, r, b);
    // Flatten the curves.
    std::vector<std::pair<double, double>> out;
    for (size_t i = 0; i < sp.pts.size(); ++i) {
        if ((sp.types[i] & ~PT_CLOSEFIGURE) == PT_BEZIERTO && i + 2 < sp.pts.size() && !out.empty()) {
            auto p0 = out.back();
            auto p1 = sp.pts[i], p2 = sp.pts[i + 1], p3 = sp.pts[i + 2];
            for (int k = 1; k <= 16; ++k) {
                double u = k / 16.0, v = 1 - u;
                out.push_back({v * v * v * p0.first + 3 * v * v * u * p1.first + 3 * v * u * u * p2.first + u * u * u * p3.first,
                               v * v * v * p0.second + 3 * v * v * u * p1.second + 3 * v * u * u * p2.second + u * u * u * p3.second});
            }
            i += 2;
        } else {
            out.push_back(sp.pts[i]);
        }
    }
    return out;
}

} // namespace

HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2) { return newRegion(Region::fromRect(x1, y1, x2, y2)); }

HRGN WINAPI CreateRectRgnIndirect(const RECT* lprect)
{
    return lprect ? CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom) : nullptr;
}

HRGN WINAPI CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    return newRegion(Region::fromPolygons({ellipsePoly(x1, y1, x2, y2)}, ALTERNATE));
}

HRGN WINAPI CreateEllipticRgnIndirect(const RECT* lprect)
{
    return lprect ? CreateEllipticRgn(lprect->left, lprect->top, lprect->right, lprect->bottom) : nullptr;
}

HRGN WINAPI CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    double rx = std::min(std::abs(w) / 2.0, (x2 - x1) / 2.0), ry = std::min(std::abs(h) / 2.0, (y2 - y1) / 2.0);
    Region r = Region::fromRect(x1, static_cast<LONG>(y1 + ry), x2, static_cast<LONG>(y2 - ry));
    r = Region::combine(r, Region::fromRect(static_cast<LONG>(x1 + rx), y1, static_cast<LONG>(x2 - rx), y2), RGN_OR);
    for (auto [cx, cy] : {std::pair{x1, y1}, std::pair{static_cast<int>(x2 - 2 * rx), y1},
                          std::pair{x1, static_cast<int>(y2 - 2 * ry)},
                          std::pair{static_cast<int>(x2 - 2 * rx), static_cast<int>(y2 - 2 * ry)}})
        r = Region::combine(r, Region::fromPolygons({ellipsePoly(cx, cy, cx + 2 * rx, cy + 2 * ry)}, ALTERNATE), RGN_OR);
    return newRegion(std::move(r));
}

HRGN WINAPI CreatePolyPolygonRgn(const POINT* pptl, const INT* pc, int cPoly, int iMode)
{
    if (!pptl || !pc || cPoly <= 0 || (iMode != ALTERNATE && iMode != WINDING))
        return nullptr;
    std::vector<std::vector<std::pair<double, double>>> polys;
    size_t k = 0;
    for (int i = 0; i < cPoly; ++i) {
        if (pc[i] < 0)
            return nullptr;
        std::vector<std::pair<double, double>> p;
        for (int j = 0; j < pc[i]; ++j, ++k)
            p.push_back({double(pptl[k].x), double(pptl[k].y)});
        polys.push_back(std::move(p));
    }
    return newRegion(Region::fromPolygons(polys, iMode));
}

HRGN WINAPI CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode)
{
    return CreatePolyPolygonRgn(pptl, &cPoint, 1, iMode);
}

HRGN WINAPI ExtCreateRegion(const XFORM* lpx, DWORD nCount, const RGNDATA* lpData)
{
    if (!lpData || nCount < sizeof(RGNDATAHEADER) || lpData->rdh.iType != RDH_RECTANGLES)
        return nullptr;
    DWORD n = lpData->rdh.nCount;
    if (n > (nCount - sizeof(RGNDATAHEADER)) / sizeof(RECT) || n > 65536)
        return nullptr;
    Region raw;
    const RECT* rects = reinterpret_cast<const RECT*>(lpData->Buffer);
    for (DWORD i = 0; i < n; ++i) {
        RECT rc = rects[i];
        if (lpx) {
            double x1 = rc.left * lpx->eM11 + rc.top * lpx->eM21 + lpx->eDx;
            double y1 = rc.left * lpx->eM12 + rc.top * lpx->eM22 + lpx->eDy;
            double x2 = rc.right * lpx->eM11 + rc.bottom * lpx->eM21 + lpx->eDx;
            double y2 = rc.right * lpx->eM12 + rc.bottom * lpx->eM22 + lpx->eDy;
            rc = RECT{dround((x1)), dround((y1)),
                      dround((x2)), dround((y2))};
        }
        const Region one = Region::fromRect(rc.left, rc.top, rc.right, rc.bottom);
        raw.rects.insert(raw.rects.end(), one.rects.begin(), one.rects.end());
    }
    // The rectangles may overlap or come in any order: one union makes them bands, at the cost of
    // one sweep rather than one per rectangle.
    return newRegion(Region::combine(raw, Region{}, RGN_OR));
}

int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode)
{
    std::lock_guard g(lock());
    RegionObj* d = regionOf(hrgnDst);
    RegionObj* a = regionOf(hrgnSrc1);
    RegionObj* b = iMode == RGN_COPY ? a : regionOf(hrgnSrc2);
    if (!d || !a || !b || iMode < RGN_MIN || iMode > RGN_MAX)
        return ERROR;
    d->rgn = Region::combine(a->rgn, b->rgn, iMode);
    return d->rgn.complexity();
}

BOOL WINAPI SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom)
{
    std::lock_guard g(lock());
    RegionObj* r = regionOf(hrgn);
    if (!r)
        return FALSE;
    r->rgn = Region::fromRect(left, top, right, bottom);
    return TRUE;
}

int WINAPI OffsetRgn(HRGN hrgn, int x, int y)
{
    std::lock_guard g(lock());
    RegionObj* r = regionOf(hrgn);
    if (!r)
        return ERROR;
    r->rgn.offset(x, y);
    return r->rgn.complexity();
}

BOOL WINAPI PtInRegion(HRGN hrgn, int x, int y)
{
    std::lock_guard g(lock());
    RegionObj* r = regionOf(hrgn);
    return r && r->rgn.contains(x, y);
}

BOOL WINAPI RectInRegion(HRGN hrgn, const RECT* lprect)
{
    std::lock_guard g(lock());
    RegionObj* r = regionOf(hrgn);
    if (!r || !lprect)
        return FALSE;
    Region x = Region::combine(r->rgn, Region::fromRect(lprect->left, lprect->top, lprect->right, lprect->bottom), RGN_AND);
    return !x.rects.empty();
}

BOOL WINAPI EqualRgn(HRGN hrgn1, HRGN hrgn2)
{
    std::lock_guard g(lock());
    RegionObj* a = regionOf(hrgn1);
    RegionObj* b = regionOf(hrgn2);
    if (!a || !b)
        return ERROR;
    return Region::combine(a->rgn, b->rgn, RGN_XOR).rects.empty();
}

int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc)
{
    std::lock_guard g(lock());
    RegionObj* r = regionOf(hrgn);
    if (!r || !lprc)
        return ERROR;
    *lprc = r->rgn.box();
    return r->rgn.complexity();
}

DWORD WINAPI GetRegionData(HRGN hrgn, DWORD nCount, LPRGNDATA lpRgnData)
{
    std::lock_guard g(lock());
    RegionObj* r = regionOf(hrgn);
    if (!r)
        return 0;
    DWORD need = static_cast<DWORD>(sizeof(RGNDATAHEADER) + r->rgn.rects.size() * sizeof(RECT));
    if (!lpRgnData)
        return need;
    if (nCount < need)
        return 0;
    lpRgnData->rdh.dwSize = sizeof(RGNDATAHEADER);
    lpRgnData->rdh.iType = RDH_RECTANGLES;
    lpRgnData->rdh.nCount = static_cast<DWORD>(r->rgn.rects.size());
    lpRgnData->rdh.nRgnSize = static_cast<DWORD>(r->rgn.rects.size() * sizeof(RECT));
    lpRgnData->rdh.rcBound = r->rgn.box();
    if (!r->rgn.rects.empty())
        std::memcpy(lpRgnData->Buffer, r->rgn.rects.data(), r->rgn.rects.size() * sizeof(RECT));
    return need;
}

namespace {

// Regions given to drawing functions are in logical units; drawn on the device.
Region toDeviceRegion(const Dc& dc, const Region& r)
{
    Affine a = toDevice(dc.st);
    if (a.xx == 1 && a.yy == 1 && a.xy == 0 && a.yx == 0) {
        Region d = r;
        d.offset(dround((a.x0)), dround((a.y0)));
        return d;
    }
    Region out;
    for (const RECT& rc : r.rects) {
        RECT d = deviceRect(dc, rc);
        out = Region::combine(out, Region::fromRect(d.left, d.top, d.right, d.bottom), RGN_OR);
    }
    return out;
}

BOOL paintRegion(HDC hdc, HRGN hrgn, HBRUSH hbr, bool invert)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    RegionObj* r = regionOf(hrgn);
    Brush* b = invert ? nullptr : brushOf(hbr);
    if (!dc || !r || (!invert && !b))
        return FALSE;
    Region d = toDeviceRegion(*dc, r->rgn);
    if (invert) {
        for (const RECT& rc : d.rects)
            blit(*dc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, nullptr, false, 0, 0, 0,
                 rc.right - rc.left, rc.bottom - rc.top, DSTINVERT);
        return TRUE;
    }
    for (const RECT& rc : d.rects)
        fillDeviceRect(*dc, *b, rc.left, rc.top, rc.right, rc.bottom, false);
    return TRUE;
}

} // namespace

BOOL WINAPI FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr) { return paintRegion(hdc, hrgn, hbr, false); }
BOOL WINAPI InvertRgn(HDC hdc, HRGN hrgn) { return paintRegion(hdc, hrgn, nullptr, true); }
BOOL WINAPI PaintRgn(HDC hdc, HRGN hrgn)
{
    HBRUSH b;
    {
        std::lock_guard g(lock());
        Dc* dc = dcOf(hdc);
        if (!dc)
            return FALSE;
        b = static_cast<HBRUSH>(dc->st.brush);
    }
    return paintRegion(hdc, hrgn, b, false);
}

BOOL WINAPI FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h)
{
    std::lock_guard g(lock());
    RegionObj* r = regionOf(hrgn);
    if (!r || w <= 0 || h <= 0)
        return FALSE;
    // The frame is the region minus the region shrunk by w and h.
    Region inner = r->rgn;
    for (int dx : {-w, w}) {
        Region s = r->rgn;
        s.offset(dx, 0);
        inner = Region::combine(inner, s, RGN_AND);
    }
    for (int dy : {-h, h}) {
        Region s = r->rgn;
        s.offset(0, dy);
        inner = Region::combine(inner, s, RGN_AND);
    }
    HRGN frame = newRegion(Region::combine(r->rgn, inner, RGN_DIFF));
    BOOL ok = FillRgn(hdc, frame, hbr);
    DeleteObject(frame);
    return ok;
}

int WINAPI ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || mode < RGN_MIN || mode > RGN_MAX)
        return ERROR;
    if (dc->emf)
        emfSelectClip(*dc, hrgn, mode);
    if (!hrgn) {
        if (mode != RGN_COPY)
            return ERROR;
        dc->st.clip.reset();
        return SIMPLEREGION;
    }
    RegionObj* r = regionOf(hrgn);
    if (!r)
        return ERROR;
    if (mode == RGN_COPY) {
        dc->st.clip = r->rgn;
    } else {
        Region cur = dc->st.clip ? *dc->st.clip : Region::fromRect(-0x3FFFFFF, -0x3FFFFFF, 0x3FFFFFF, 0x3FFFFFF);
        dc->st.clip = Region::combine(cur, r->rgn, mode);
    }
    return dc->st.clip->complexity();
}

int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn) { return ExtSelectClipRgn(hdc, hrgn, RGN_COPY); }

namespace {

int clipRect(HDC hdc, int left, int top, int right, int bottom, int mode)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc)
        return ERROR;
    if (dc->emf)
        emfSimple(*dc, mode == RGN_AND ? EMR_INTERSECTCLIPRECT : EMR_EXCLUDECLIPRECT,
                  {DWORD(left), DWORD(top), DWORD(right), DWORD(bottom)});
    RECT d = deviceRect(*dc, RECT{left, top, right, bottom});
    Region cur = dc->st.clip ? *dc->st.clip : Region::fromRect(-0x3FFFFFF, -0x3FFFFFF, 0x3FFFFFF, 0x3FFFFFF);
    dc->st.clip = Region::combine(cur, Region::fromRect(d.left, d.top, d.right, d.bottom), mode);
    return dc->st.clip->complexity();
}

} // namespace

int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    return clipRect(hdc, left, top, right, bottom, RGN_AND);
}

int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    return clipRect(hdc, left, top, right, bottom, RGN_DIFF);
}

int WINAPI OffsetClipRgn(HDC hdc, int x, int y)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc)
        return ERROR;
    if (!dc->st.clip)
        return SIMPLEREGION;
    Affine a = toDevice(dc->st);
    dc->st.clip->offset(dround((x * a.xx)), dround((y * a.yy)));
    return dc->st.clip->complexity();
}

int WINAPI GetClipRgn(HDC hdc, HRGN hrgn)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    RegionObj* r = regionOf(hrgn);
    if (!dc || !r)
        return -1;
    if (!dc->st.clip)
        return 0;
    r->rgn = *dc->st.clip;
    return 1;
}

int WINAPI GetClipBox(HDC hdc, LPRECT lprect)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !lprect)
        return ERROR;
    int w = dc->devWidth, h = dc->devHeight;
    if (Bitmap* bm = dc->bitmap()) {
        w = bm->width;
        h = bm->height;
    }
    if (dc->kind == DcKind::Printer) {
        int pw, ph, ox, oy;
        printCaps(*dc, pw, ph, ox, oy, w, h);
    }
    Region vis = Region::fromRect(0, 0, w, h);
    if (dc->st.clip)
        vis = Region::combine(vis, *dc->st.clip, RGN_AND);
    RECT b = vis.box();
    // Back to logical units.
    POINT pts[2] = {{b.left, b.top}, {b.right, b.bottom}};
    DPtoLP(hdc, pts, 2);
    *lprect = RECT{std::min(pts[0].x, pts[1].x), std::min(pts[0].y, pts[1].y), std::max(pts[0].x, pts[1].x),
                   std::max(pts[0].y, pts[1].y)};
    return vis.complexity();
}

BOOL WINAPI PtVisible(HDC hdc, int x, int y)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc)
        return -1;
    POINT p{x, y};
    LPtoDP(hdc, &p, 1);
    return !dc->st.clip || dc->st.clip->contains(p.x, p.y);
}

BOOL WINAPI RectVisible(HDC hdc, const RECT* lprect)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !lprect)
        return FALSE;
    if (!dc->st.clip)
        return TRUE;
    RECT d = deviceRect(*dc, *lprect);
    return !Region::combine(*dc->st.clip, Region::fromRect(d.left, d.top, d.right, d.bottom), RGN_AND).rects.empty();
}

UINT WINAPI SetBoundsRect(HDC hdc, const RECT*, UINT flags)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc)
        return 0;
    UINT old = dc->boundsFlags;
    if (flags & DCB_ENABLE)
        dc->boundsFlags = DCB_ENABLE;
    if (flags & DCB_DISABLE)
        dc->boundsFlags = DCB_DISABLE;
    return old ? old : DCB_DISABLE;
}

UINT WINAPI GetBoundsRect(HDC hdc, LPRECT lprect, UINT)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !lprect)
        return 0;
    // Bounds are not accumulated: the whole surface may have changed.
    *lprect = RECT{0, 0, 0, 0};
    return DCB_RESET;
}
