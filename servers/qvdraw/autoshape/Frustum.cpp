// The frustum shapes: round or square cross-section, upright or lying, drawn in a fixed oblique
// view with scalable top and bottom.
#include "servers/qvdraw/autoshape/Strategy.h"

#include "support/graphics/public/GraphicsInterfaces.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qvdraw {

namespace {

using Pt = std::pair<double, double>;

// The arc of the box's ellipse from a to b radians as 3n + 1 points.
std::vector<Pt> ArcPieces(double x0, double y0, double x1, double y1, float a, float b)
{
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, rx = (x1 - x0) / 2, ry = (y1 - y0) / 2;
    const float diff = b - a;
    // One cubic covers at most 45 degrees. The half turns passed by SetBox are 3.1415927f, just
    // over pi, so the quotient of about 4.0000001 rounds up to 5 pieces and 16 points.
    int n = int(std::ceil(double(std::fabs(diff)) / 0.785398163397448279));
    // A zero sweep would give n = 0 and divide by zero in the step below.
    n = std::max(n, 1);
    const float s = diff / float(n);
    std::vector<float> th(size_t(n) + 1);
    for (int k = 0; k < n; ++k)
        th[size_t(k)] = a + float(k) * s;
    // The last angle is b itself, so rounding in the steps cannot move the end of the arc.
    th[size_t(n)] = b;
    auto at = [&](double t) {
        return Pt{cx + rx * double(float(std::cos(t))), cy + ry * double(float(std::sin(t)))};
    };
    std::vector<Pt> out;
    for (int k = 0; k < n; ++k) {
        const double t0 = th[size_t(k)], t1 = th[size_t(k) + 1];
        const Pt p0 = at(t0), p3 = at(t1);
        if (k == 0) {
            out.push_back(p0);
            const double dx = p3.first - p0.first, dy = p3.second - p0.second;
            // A first piece with almost no chord ends the arc as one collapsed cubic. That still
            // returns 3n + 1 points, so AddCubics can read it like any other arc.
            if (std::sqrt(dx * dx + dy * dy) < 0.000001) {
                const Pt mid{(p0.first + p3.first) / 2, (p0.second + p3.second) / 2};
                out.insert(out.end(), {mid, mid, p3});
                return out;
            }
        }
        const Pt m = at((t0 + t1) / 2);
        const Pt T0{-rx * std::sin(t0), ry * std::cos(t0)}, T1{-rx * std::sin(t1), ry * std::cos(t1)};
        // The control points are p0 + alpha * T0 and p3 + beta * T1. Requiring the cubic to pass
        // through m at its middle, (p0 + 3c1 + 3c2 + p3) / 8 = m, gives alpha * T0 + beta * T1 =
        // S, solved below by Cramer's rule.
        const Pt S{(8 * m.first - 4 * (p0.first + p3.first)) / 3, (8 * m.second - 4 * (p0.second + p3.second)) / 3};
        const double det = T0.first * T1.second - T1.first * T0.second;
        double alpha = 0, beta = 0;
        // Parallel tangents have no unique solution; alpha and beta then stay 0 and the piece
        // becomes a straight line.
        if (det != 0) {
            alpha = (S.first * T1.second - T1.first * S.second) / det;
            beta = (T0.first * S.second - T0.second * S.first) / det;
        }
        out.push_back({p0.first + alpha * T0.first, p0.second + alpha * T0.second});
        out.push_back({p3.first + beta * T1.first, p3.second + beta * T1.second});
        out.push_back(p3);
    }
    return out;
}

std::vector<Pt> FullEllipse(double x0, double y0, double x1, double y1)
{
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // The factor is half of the usual quarter-circle constant 0.5523 because it multiplies the
    // full width, not the radius. The 13 points run from the left over the smaller y side, the
    // right and the larger y side back to the left.
    const double kx = 0.2761423885822296 * (x1 - x0), ky = 0.2761423885822296 * (y1 - y0);
    return {{x0, cy},      {x0, cy - ky}, {cx - kx, y0}, {cx, y0},      {cx + kx, y0}, {x1, cy - ky}, {x1, cy},
            {x1, cy + ky}, {cx + kx, y1}, {cx, y1},      {cx - kx, y1}, {x0, cy + ky}, {x0, cy}};
}

// Overrides SetBox itself, so the points are stored in final coordinates and the base class's
// mapping pass does not run. A lying shape is built as an upright one in a turned box, and finish
// lays each point down.
class C_3d_cone final : public CAutoShapeStrategy {
public:
    C_3d_cone(LONG section, bool upright) : m_upright(upright), m_section(section) {}

    void SetBox(const _tagAARect_i& box) override
    {
        ClearParts();
        m_box = box;
        if (m_box.Ymin > m_box.Ymax)
            std::swap(m_box.Ymin, m_box.Ymax);
        if (m_box.Xmin > m_box.Xmax)
            std::swap(m_box.Xmin, m_box.Xmax);
        double x0 = m_box.Xmin, y0 = m_box.Ymin, x1 = m_box.Xmax, y1 = m_box.Ymax;
        if (!m_upright) {
            const double px = x1, py = (y0 + y1) / 2;
            // Turns the box a quarter about the middle of its right edge. A box of (0, 0) to (200,
            // 100) becomes about (150, 50) to (250, 250), so width and height trade places.
            const CFrameMap r = CFrameMap::RotateScale(px, py, px, py, 1, 1, -1.5707964f);
            double ax = x0, ay = y0, bx = x1, by = y1;
            r.Map(ax, ay);
            r.Map(bx, by);
            x0 = std::min(ax, bx), x1 = std::max(ax, bx), y0 = std::min(ay, by), y1 = std::max(ay, by);
        }
        const double w = x1 - x0, d = 0.2 * w, cx = (x0 + x1) / 2;
        // Takes the turned frame back to the real box: in the example above the top centre (200,
        // 50) stays on the right edge and the bottom centre (200, 250) lands at (0, 50).
        const CFrameMap lie = CFrameMap::RotateScale(cx, y0, cx, y0, 1, -1, -1.5707964f);
        auto finish = [&](Pt p) {
            if (!m_upright)
                lie.Map(p.first, p.second);
            return p;
        };
        if (m_section == 1) {
            // Each end scales about the middle of its front edge, so a scale of 0 shrinks the end
            // to a point and gives a pyramid.
            const CFrameMap top = CFrameMap::ScaleAbout(cx, y0, m_top, m_top);
            const CFrameMap bottom = CFrameMap::ScaleAbout(cx, y1, m_bottom, m_bottom);
            auto T = [&](double x, double y) {
                top.Map(x, y);
                return finish({x, y});
            };
            auto B = [&](double x, double y) {
                bottom.Map(x, y);
                return finish({x, y});
            };
            const Pt P0 = T(x0, y0), P1 = B(x0, y1), P2 = B(x1 - d, y1), P3 = T(x1 - d, y0), P4 = T(x0 + d, y0 - d),
                     P5 = T(x1, y0 - d), P6 = B(x1, y1 - d);
            SASPart* front = Quad(0, P0, P1, P2, P3);
            SASPart* side = Quad(4, P2, P6, P5, P3);
            SASPart* topFace = m_hideTop ? nullptr : Quad(4, P0, P3, P5, P4);
            // Parts are drawn in list order, so the front goes last and its edges lie over those
            // of the other faces.
            m_parts.push_back(side);
            if (topFace)
                m_parts.push_back(topFace);
            m_parts.push_back(front);
            return;
        }
        // The round ends keep a scale of at least 0.01, and NaN is treated the same way, so their
        // arcs do not collapse to a point.
        const double ts = std::isnan(m_top) || m_top < 0.01 ? 0.01 : m_top;
        const double bs = std::isnan(m_bottom) || m_bottom < 0.01 ? 0.01 : m_bottom;
        const CFrameMap top = CFrameMap::ScaleAbout(cx, y0, ts, ts);
        const CFrameMap bottom = CFrameMap::ScaleAbout(cx, y1, bs, bs);
        // The end ellipses are d high and inset by d / 2 on both sides. For w = 100 and d = 20
        // they are 80 wide, and the top one reaches 20 beyond y0.
        double tx0 = x0 + d / 2, ty0 = y0 - d, tx1 = x1 - d / 2, ty1 = y0;
        top.Map(tx0, ty0);
        top.Map(tx1, ty1);
        double bx0 = x0 + d / 2, by0 = y1 - d, bx1 = x1 - d / 2, by1 = y1;
        bottom.Map(bx0, by0);
        bottom.Map(bx1, by1);
        const float deg = 0.017453292519943278f;
        // Both arcs follow the larger y half of their ellipse, in opposite directions. Joined by
        // two straight lines they form one closed outline of the body, whose upper edge is the
        // near rim of the top.
        const std::vector<Pt> topArc = ArcPieces(tx0, ty0, tx1, ty1, 180 * deg, 0);
        const std::vector<Pt> bottomArc = ArcPieces(bx0, by0, bx1, by1, 0, 180 * deg);
        const std::vector<Pt> ellipse = FullEllipse(tx0, ty0, tx1, ty1);
        SASPart* side = NewPart(0, 1, 1);
        Pt s0 = finish(bottomArc[0]);
        auto* sp = new SSubpath(float(s0.first), float(s0.second));
        AddCubics(sp, bottomArc, finish);
        const Pt t0 = finish(topArc[0]);
        sp->LineTo(float(t0.first), float(t0.second), 1);
        AddCubics(sp, topArc, finish);
        sp->LineTo(float(s0.first), float(s0.second), 1);
        sp->Close();
        side->subpaths.push_back(sp);
        // The attribute set is missing if its creation failed in AttachAttributes.
        if (side->attributes) {
            side->attributes->SetAttribute(20001, 1);
            side->attributes->SetAttribute(20002, m_upright ? 0 : -90);
        }
        if (!m_hideTop) {
            SASPart* topFace = NewPart(3, 1, 1);
            const Pt e0 = finish(ellipse[0]);
            auto* ep = new SSubpath(float(e0.first), float(e0.second));
            AddCubics(ep, ellipse, finish);
            ep->Close();
            topFace->subpaths.push_back(ep);
            m_parts.push_back(topFace);
        }
        m_parts.push_back(side);
    }

    HRESULT Draw(IGraphics* g) override
    {
        g->ClearPath();
        g->PushAttributes();
        g->SetAttributes(m_owner ? m_owner->GetShapeAttributes() : nullptr);
        for (const SASPart* p : m_parts)
            p->Send(g);
        g->Draw();
        return g->PopAttributes();
    }
    LONG GetHandleCount() override { return 2; }
    // The handles carry settings, not positions: handle 0 holds the top and bottom scales as x and
    // y, and handle 1 holds the sign of the top's visibility, positive meaning hidden.
    _tagPoint_i GetHandle(LONG index) override
    {
        if (index == 0)
            return {float(m_top), float(m_bottom)};
        if (index == 1)
            return m_hideTop ? _tagPoint_i{1, 1} : _tagPoint_i{-1, -1};
        return {0, 0};
    }
    // Stores the setting without rebuilding; the parts change at the next SetBox.
    void SetHandle(_tagPoint_i p, LONG index) override
    {
        if (index == 0) {
            m_top = p.x;
            m_bottom = p.y;
        } else if (index == 1) {
            m_hideTop = p.x > 0;
        }
    }
    void GetHandleType(LONG, LONG*) override {}
    LONG GetAdjustCount() override { return 3; }
    float GetAdjust(LONG) override { return 0.0f; }
    float SetAdjust(LONG, float) override { return 0.0f; }
    LONG GetAdjustInt(LONG index) override
    {
        if (index == 2)
            return m_hideTop ? 1 : 0;
        // Scales cross as 21600 units to 1.0, so 0.5 reads as 10800. An index other than 0 or 2
        // reads the bottom scale.
        return LONG(std::trunc((index == 0 ? m_top : m_bottom) * 21600));
    }
    LONG SetAdjustInt(LONG index, LONG v) override
    {
        if (index == 2) {
            m_hideTop = v != 0;
            return m_hideTop ? 1 : 0;
        }
        (index == 0 ? m_top : m_bottom) = double(v) / 21600;
        return GetAdjustInt(index);
    }

private:
    template <class F>
    static void AddCubics(SSubpath* s, const std::vector<Pt>& pts, F finish)
    {
        // Point 0 is skipped because the caller has already moved or drawn to it. Mapping the
        // control points is enough, as the map is affine.
        for (size_t i = 1; i + 2 < pts.size(); i += 3) {
            const Pt c1 = finish(pts[i]), c2 = finish(pts[i + 1]), e = finish(pts[i + 2]);
            s->CubicTo(float(e.first), float(e.second), float(c1.first), float(c1.second), float(c2.first),
                       float(c2.second), 1);
        }
    }
    SASPart* Quad(LONG shade, Pt a, Pt b, Pt c, Pt d)
    {
        SASPart* part = NewPart(shade, 1, 1);
        auto* s = new SSubpath(float(a.first), float(a.second));
        // The edge back to a is a real segment, so it carries a flag like the other three.
        for (const Pt& p : {b, c, d, a})
            s->LineTo(float(p.first), float(p.second), 1);
        s->Close();
        part->subpaths.push_back(s);
        return part;
    }

    bool m_upright;
    bool m_hideTop = false;
    LONG m_section;
    double m_top = 1.0, m_bottom = 1.0;
};

} // namespace

// Null means the type is not a frustum, and CreateStrategy goes on to its next source.
std::unique_ptr<CAutoShapeStrategy> CreateFrustum(LONG shapeType)
{
    switch (shapeType) {
    case 205:
        return std::make_unique<C_3d_cone>(0, true);
    case 206:
        return std::make_unique<C_3d_cone>(0, false);
    case 207:
        return std::make_unique<C_3d_cone>(1, true);
    case 208:
        return std::make_unique<C_3d_cone>(1, false);
    default:
        return nullptr;
    }
}

} // namespace qvdraw
