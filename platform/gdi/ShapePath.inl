// Shapes built as GDI-style point lists (PT_MOVETO/LINETO/BEZIERTO) in device space.
#pragma once

#include "platform/gdi/GdiObjects.inl"

#include <cmath>
#include <utility>
#include <vector>

namespace qv::gdi {

class ShapePath {
public:
    explicit ShapePath(const Affine& a) : a_(a) {}
    std::vector<std::pair<double, double>> pts;
    std::vector<BYTE> types;

    void moveTo(double x, double y) { add(x, y, PT_MOVETO); }
    void lineTo(double x, double y)
    {
        if (pts.empty())
            add(x, y, PT_MOVETO);
        else
            add(x, y, PT_LINETO);
    }
    void bezierTo(double x1, double y1, double x2, double y2, double x3, double y3)
    {
        add(x1, y1, PT_BEZIERTO);
        add(x2, y2, PT_BEZIERTO);
        add(x3, y3, PT_BEZIERTO);
    }
    void close()
    {
        if (!types.empty())
            types.back() |= PT_CLOSEFIGURE;
    }
    // Elliptical arc from angle a0 sweeping by `sweep` radians, in cubic pieces of at most 90 degrees.
    void arc(double cx, double cy, double rx, double ry, double a0, double sweep)
    {
        int n = std::max(1, dround(std::ceil(std::fabs(sweep) / (M_PI / 2) - 1e-9)));
        double step = sweep / n;
        double k = 4.0 / 3.0 * std::tan(step / 4);
        for (int i = 0; i < n; ++i) {
            double t0 = a0 + step * i, t1 = t0 + step;
            double c0 = std::cos(t0), s0 = std::sin(t0), c1 = std::cos(t1), s1 = std::sin(t1);
            bezierTo(cx + rx * (c0 - k * s0), cy + ry * (s0 + k * c0), cx + rx * (c1 + k * s1),
                     cy + ry * (s1 - k * c1), cx + rx * c1, cy + ry * s1);
        }
    }
    void ellipse(double l, double t, double r, double b)
    {
        double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
        moveTo(cx + rx, cy);
        arc(cx, cy, rx, ry, 0, 2 * M_PI);
        close();
    }
    void roundRect(double l, double t, double r, double b, double rx, double ry)
    {
        moveTo(l + rx, t);
        lineTo(r - rx, t);
        arc(r - rx, t + ry, rx, ry, -M_PI / 2, M_PI / 2);
        lineTo(r, b - ry);
        arc(r - rx, b - ry, rx, ry, 0, M_PI / 2);
        lineTo(l + rx, b);
        arc(l + rx, b - ry, rx, ry, M_PI / 2, M_PI / 2);
        lineTo(l, t + ry);
        arc(l + rx, t + ry, rx, ry, M_PI, M_PI / 2);
        close();
    }
    // In path mode: start at the DC's current position unless the open figure ends there.
    void continueFromCurrent(const Dc& dc)
    {
        if (!pts.empty())
            return;
        double x = dc.st.cur.x, y = dc.st.cur.y;
        a_.apply(x, y);
        const PathData& p = dc.path;
        POINT d{dround((x)), dround((y))};
        if (p.pts.empty() || (p.types.back() & PT_CLOSEFIGURE) || p.pts.back().x != d.x || p.pts.back().y != d.y) {
            pts.push_back({x, y});
            types.push_back(PT_MOVETO);
        }
        started_ = true;
    }
    void lineToFromCurrent(const Dc& dc, double x, double y)
    {
        if (pts.empty() && !started_)
            continueFromCurrent(dc);
        add(x, y, PT_LINETO);
    }

private:
    void add(double x, double y, BYTE t)
    {
        a_.apply(x, y);
        pts.push_back({x, y});
        types.push_back(t);
    }
    Affine a_;
    bool started_ = false;
};

void appendToPath(Dc& dc, const ShapePath& sp);
void renderShape(Dc& dc, const ShapePath& sp, bool fill, bool stroke);
void fillDeviceRect(Dc& dc, const Brush& b, double l, double t, double r, double bt, bool useRop2);
RECT deviceRect(const Dc& dc, const RECT& r);

// Metafile record bodies.
std::vector<BYTE> emfDwords(const std::vector<DWORD>& v);
void emfPoly(Dc& dc, DWORD type, const POINT* pts, const DWORD* counts, size_t nPolys);
void emfSelectClip(Dc& dc, HRGN rgn, int mode);
// cell: the four corners of the text's cell in logical units, which bound the record.
void emfText(Dc& dc, int x, int y, UINT options, const RECT* rc, LPCWSTR s, UINT n, const INT* dx,
             const POINT* cell = nullptr);
void emfGradient(Dc& dc, const TRIVERTEX* v, ULONG nv, const void* mesh, ULONG nm, ULONG mode);
void emfBlt(Dc& dc, int x, int y, int w, int h, Dc* src, int sx, int sy, int sw, int sh, DWORD rop,
            const BLENDFUNCTION* blend, std::optional<UINT> transparent);
void emfStretchDib(Dc& dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                   const BITMAPINFO* bmi, UINT usage, DWORD rop);

} // namespace qv::gdi
