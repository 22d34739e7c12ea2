/*
 * Supplies the base behaviour of the shape kinds, a set of hand-coded kinds, the frame map and the
 * factory that picks a strategy. SetBox orders the box, has BuildGeometry fill m_parts in that
 * ordered frame, then moves the points through m_map, which carries any mirroring. Handles and
 * sites take the same route: the Local methods work in the ordered frame and the public ones
 * convert. In the base code a changed handle or adjust value is just stored, so SetBox must run
 * again before the shape follows it.
 */
#include "servers/qvdraw/autoshape/Strategy.h"

#include "servers/qvdraw/autoshape/VmlStrategy.h"

#include "servers/qvdraw/shape-model/MatrixHelpers.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qvdraw {

// ---- frame map ----

void CFrameMap::Map(double& x, double& y) const
{
    // Scales about the source centre, then rotates, then moves to the target centre. Unmap has to
    // undo these in reverse order.
    const double u = (x - cx0) * sx, v = (y - cy0) * sy;
    x = u * cos - v * sin + cx1;
    y = u * sin + v * cos + cy1;
}

void CFrameMap::Unmap(double& x, double& y) const
{
    const double dx = x - cx1, dy = y - cy1;
    // A scale of 0 has an inverse of 0, so a flattened axis unmaps to the source centre and not to
    // infinity.
    x = (dx * cos + dy * sin) * isx + cx0;
    y = (dy * cos - dx * sin) * isy + cy0;
}

void CFrameMap::MapPoint(float& x, float& y) const
{
    double dx = x, dy = y;
    Map(dx, dy);
    x = float(dx);
    y = float(dy);
}

namespace {
// Treats a scale below 1e-7 as flat, the same limit the factories use when they set sx and sy.
double Inverse(double s) { return std::fabs(s) < 1e-7 ? 0 : 1 / s; }
} // namespace

CFrameMap CFrameMap::FromRects(double sx0, double sy0, double sx1, double sy1, double tx0, double ty0, double tx1,
                               double ty1)
{
    CFrameMap m;
    m.cx0 = (sx0 + sx1) / 2;
    m.cy0 = (sy0 + sy1) / 2;
    m.cx1 = (tx0 + tx1) / 2;
    m.cy1 = (ty0 + ty1) / 2;
    // The signs are kept, so a target given from right to left yields a negative scale, which
    // mirrors. A source without width gets scale 0 and puts each x at the target centre.
    m.sx = std::fabs(sx1 - sx0) < 1e-7 ? 0 : (tx1 - tx0) / (sx1 - sx0);
    m.sy = std::fabs(sy1 - sy0) < 1e-7 ? 0 : (ty1 - ty0) / (sy1 - sy0);
    m.isx = Inverse(m.sx);
    m.isy = Inverse(m.sy);
    return m;
}

CFrameMap CFrameMap::FromBox(const _tagAARect_i& b)
{
    // The source is the ordered box and the target is the box as given. For an ordered box this
    // changes nothing; for a reversed one it mirrors about the centre.
    return FromRects(std::min(b.Xmin, b.Xmax), std::min(b.Ymin, b.Ymax), std::max(b.Xmin, b.Xmax),
                     std::max(b.Ymin, b.Ymax), b.Xmin, b.Ymin, b.Xmax, b.Ymax);
}

// Source and target centre are the same point, which therefore stays where it is.
CFrameMap CFrameMap::ScaleAbout(double px, double py, double sx, double sy)
{
    CFrameMap m;
    m.cx0 = m.cx1 = px;
    m.cy0 = m.cy1 = py;
    m.sx = std::fabs(sx) < 1e-7 ? 0 : sx;
    m.sy = std::fabs(sy) < 1e-7 ? 0 : sy;
    m.isx = Inverse(m.sx);
    m.isy = Inverse(m.sy);
    return m;
}

CFrameMap CFrameMap::RotateScale(double cx0, double cy0, double cx1, double cy1, double sx, double sy, float angle)
{
    CFrameMap m = ScaleAbout(cx0, cy0, sx, sy);
    m.cx1 = cx1;
    m.cy1 = cy1;
    // Rounded to float first, so a quarter turn given as -1.5707964f has a cosine of about
    // -4.4e-8, not 0.
    m.cos = double(float(std::cos(double(angle))));
    m.sin = double(float(std::sin(double(angle))));
    m.angle = angle;
    return m;
}

// ---- base ----

CAutoShapeStrategy::CAutoShapeStrategy() : m_map(std::make_unique<CFrameMap>(CFrameMap::FromBox(m_box))) {}

CAutoShapeStrategy::~CAutoShapeStrategy() { ClearParts(); }

void CAutoShapeStrategy::ClearParts()
{
    // The strategy owns its parts. BuildGeometry overrides call this before adding new ones, since
    // otherwise the old shape would stay in the list.
    for (SASPart* p : m_parts)
        delete p;
    m_parts.clear();
}

// Does nothing by default, for kinds that override SetBox and build their parts there.
void CAutoShapeStrategy::BuildGeometry(const _tagAARect_i*) {}

_tagPoint_i CAutoShapeStrategy::GetHandleLocal(LONG)
{
    // NaN marks a kind without handles, and it stays NaN through the mapping in GetHandle.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {nan, nan};
}

void CAutoShapeStrategy::SetHandleLocal(_tagPoint_i, LONG) {}

_tagPoint_i CAutoShapeStrategy::GetSiteLocal(LONG index)
{
    // Takes the owner's current box, as the stored one may be older.
    if (m_owner)
        m_box = m_owner->GetShapeBox();
    static constexpr float kSites[4][2] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
    // The four sites are the middles of the top, left, bottom and right edges, and higher indexes
    // wrap, so 5 is the left again. A negative remainder would index before the table; it returns
    // the origin.
    const LONG k = index % 4;
    if (k < 0)
        return {0, 0};
    const float fx = kSites[k][0], fy = kSites[k][1];
    return {(1 - fx) * m_box.Xmin + fx * m_box.Xmax, (1 - fy) * m_box.Ymin + fy * m_box.Ymax};
}

void CAutoShapeStrategy::SetBox(const _tagAARect_i& box)
{
    m_box = box;
    m_norm = box;
    if (m_norm.Xmax < m_norm.Xmin)
        std::swap(m_norm.Xmin, m_norm.Xmax);
    if (m_norm.Ymax < m_norm.Ymin)
        std::swap(m_norm.Ymin, m_norm.Ymax);
    // The map must match this box before the point loop runs. The parts built below are still in
    // the ordered frame.
    m_map = std::make_unique<CFrameMap>(CFrameMap::FromBox(box));
    _tagAARect_i norm = m_norm;
    BuildGeometry(&norm);
    for (SASPart* part : m_parts) {
        for (SSubpath* s : part->subpaths) {
            // The start of a closed subpath is also the end node of its last segment and is mapped
            // with the segments. Mapping it here as well would move it twice, which in a mirrored
            // box puts it back on the wrong side.
            if (!s->closed)
                m_map->MapPoint(s->start->x, s->start->y);
            for (SSegment* seg : s->segments) {
                m_map->MapPoint(seg->end->x, seg->end->y);
                if (seg->kind == 1) {
                    m_map->MapPoint(seg->control1.x, seg->control1.y);
                    m_map->MapPoint(seg->control2.x, seg->control2.y);
                }
            }
            // A closed subpath without segments has its start reached by nothing else.
            if (s->closed && s->segments.empty())
                m_map->MapPoint(s->start->x, s->start->y);
        }
    }
}

void CAutoShapeStrategy::OnAttributesChanged()
{
    // The parts keep their own overrides and just inherit from another parent set. Without an
    // owner the parent becomes null.
    IAttributeSet* parent = m_owner ? m_owner->GetShapeAttributes() : nullptr;
    for (SASPart* p : m_parts)
        if (p->attributes)
            p->attributes->SetParentSet(parent);
}

HRESULT CAutoShapeStrategy::DrawParts(IGraphics* g, bool tool)
{
    g->ClearPath();
    for (const SASPart* p : m_parts)
        p->Send(g);
    return tool ? g->ToolDraw() : g->Draw();
}

HRESULT CAutoShapeStrategy::Draw(IGraphics* g) { return DrawParts(g, false); }
HRESULT CAutoShapeStrategy::ToolDraw(IGraphics* g) { return DrawParts(g, true); }

_tagAARect_i CAutoShapeStrategy::GetOutlineBounds()
{
    // Starts inverted so that the first point sets all four sides. If no part has shade 0, the
    // caller gets this inverted box back.
    const float inf = std::numeric_limits<float>::infinity();
    _tagAARect_i box{inf, inf, -inf, -inf};
    for (const SASPart* p : m_parts) {
        // The first unshaded part alone gives the bounds. For the cube that is the front face, not
        // the whole drawing.
        if (p->shade == 0) {
            p->AddToBounds(box);
            break;
        }
    }
    return box;
}

_tagPoint_i CAutoShapeStrategy::GetHandle(LONG index)
{
    _tagPoint_i p = GetHandleLocal(index);
    m_map->MapPoint(p.x, p.y);
    return p;
}

void CAutoShapeStrategy::SetHandle(_tagPoint_i point, LONG index)
{
    double x = point.x, y = point.y;
    // Undoes the mirroring first, because SetHandleLocal compares the point with the ordered box.
    m_map->Unmap(x, y);
    SetHandleLocal({float(x), float(y)}, index);
}

float CAutoShapeStrategy::GetAdjust(LONG index)
{
    return index >= 0 && index < m_adjustCount ? m_adjust[index] : std::numeric_limits<float>::quiet_NaN();
}

float CAutoShapeStrategy::SetAdjust(LONG index, float value)
{
    // The limit here is 0 to 9 and not m_adjustCount. A value set beyond the count is stored, yet
    // GetAdjust still answers NaN for it.
    if (index < 0 || index > 9)
        return std::numeric_limits<float>::quiet_NaN();
    m_adjust[index] = value;
    return value;
}

LONG CAutoShapeStrategy::GetAdjustInt(LONG index)
{
    // 0x80000000 is the integer answer for an index without a value, as NaN is in GetAdjust.
    if (index < 0 || index >= m_adjustCount)
        return LONG(0x80000000u);
    // Adjust values cross as 21600 units to 1.0 and are cut towards zero: 0.25 is 5400, and the
    // rounded rectangle's 0.167 is 3607, not 3607.2.
    return LONG(std::trunc(double(m_adjust[index] * 21600.0f)));
}

LONG CAutoShapeStrategy::SetAdjustInt(LONG index, LONG value)
{
    if (index < 0 || index > 9)
        return LONG(0x80000000u);
    m_adjust[index] = float(value) / 21600.0f;
    return GetAdjustInt(index);
}

_tagPoint_i CAutoShapeStrategy::GetSite(LONG index)
{
    _tagPoint_i p = GetSiteLocal(index);
    m_map->MapPoint(p.x, p.y);
    return p;
}

void CAutoShapeStrategy::CollectSubpaths(std::vector<SSubpath*>& list)
{
    // Adds the parts' own subpath pointers, not copies, so a change made through the list changes
    // the shape.
    for (const SASPart* p : m_parts)
        p->AppendSubpathsTo(list);
}

void CAutoShapeStrategy::WritePathData(DrawingPathDataBuilder& builder)
{
    for (const SASPart* p : m_parts)
        builder.AddSubpaths(p->subpaths);
}

// The part is not yet in m_parts; the caller must push it, or nothing will free it. Shade, fill
// and stroke are set before AttachAttributes because that call turns them into overrides.
SASPart* CAutoShapeStrategy::NewPart(LONG shade, BYTE filled, BYTE stroked)
{
    auto* part = new SASPart;
    part->shade = shade;
    part->filled = filled;
    part->stroked = stroked;
    part->AttachAttributes(m_owner ? m_owner->GetShapeAttributes() : nullptr);
    return part;
}

_tagAARect_i CAutoShapeStrategy::PrepareBox(const _tagAARect_i* box)
{
    if (box) {
        _tagAARect_i b = *box;
        // A side that is almost zero becomes 0.1 long so that kinds can divide by it: Xmin = Xmax
        // = 5 gives Xmax = 5.1. This comes before the ordering, which then sees a clear
        // difference.
        if (std::fabs(b.Xmax - b.Xmin) < 0.00001f)
            b.Xmax = b.Xmin + 0.1f;
        if (std::fabs(b.Ymax - b.Ymin) < 0.00001f)
            b.Ymax = b.Ymin + 0.1f;
        if (b.Xmax < b.Xmin)
            std::swap(b.Xmin, b.Xmax);
        if (b.Ymax < b.Ymin)
            std::swap(b.Ymin, b.Ymax);
        // From here on m_box is the ordered box, which the handle and site code of the kinds
        // reads. A null box keeps the one stored earlier.
        m_box = b;
    }
    return m_box;
}

// ---- hand-coded kinds ----

namespace {

// Distance of the control points, as a share of the radius, at which a cubic follows a quarter
// circle.
constexpr float kKappa = 0.5522848f;

struct Box {
    // Members are initialised in the order declared here, and w, h, cx and cy read the four edges,
    // so the edges must stay first.
    float L, T, R, B, w, h, cx, cy;
    explicit Box(const _tagAARect_i& b)
        : L(b.Xmin), T(b.Ymin), R(b.Xmax), B(b.Ymax), w(R - L), h(B - T), cx((R + L) * 0.5f), cy((B + T) * 0.5f)
    {
    }
    // Measured against the shorter side, so corners stay equally deep in both directions: 0.25 in
    // a 200 by 100 box is 25.
    float Corner(float a) const { return a * std::min(w, h); }
    // The share of the width that the shorter side is.
    float Q() const { return std::fabs(w) > std::fabs(h) ? std::fabs(h) / std::fabs(w) : 1.0f; }
};

// One rounded corner from (x0, y0) to (x1, y1) about the box corner (kx, ky).
void Corner(SSubpath* s, float x0, float y0, float x1, float y1, float kx, float ky, DWORD flags = 1)
{
    // Both control points lie kKappa of the way from their end towards the corner. From (10, 0) to
    // (0, 10) about (0, 0) they are about (4.48, 0) and (0, 4.48).
    const float c1x = x0 + (kx - x0) * kKappa, c1y = y0 + (ky - y0) * kKappa;
    const float c2x = x1 + (kx - x1) * kKappa, c2y = y1 + (ky - y1) * kKappa;
    s->CubicTo(x1, y1, c1x, c1y, c2x, c2y, flags);
}

// Shared by the kinds whose one adjust value is a corner size relative to the shorter side. The
// single handle slides along the top edge at that distance from the left.
class CornerKind : public CAutoShapeStrategy {
public:
    explicit CornerKind(float a)
    {
        m_adjust[0] = a;
        m_adjustCount = 1;
        m_handleCount = 1;
    }
    _tagPoint_i GetHandleLocal(LONG) override
    {
        Box b(m_box);
        const float a = m_adjust[0];
        // Equals b.L + a * b.w * b.Q(). In a 200 by 100 box Q is 0.5, so a = 0.25 puts the handle
        // 25 from the left.
        return {a * (b.L + b.w * b.Q()) + (1 - a) * b.L, b.T};
    }
    void SetHandleLocal(_tagPoint_i p, LONG) override
    {
        Box b(m_box);
        const float span = b.w * b.Q();
        float a = span != 0 ? (p.x - b.L) / span : 0;
        // At 0.5 two corners meet in the middle of the shorter side; a larger value would make
        // them cross.
        m_adjust[0] = std::clamp(a, 0.0f, 0.5f);
    }
};

class CASRect : public CAutoShapeStrategy {
public:
    void BuildGeometry(const _tagAARect_i* box) override
    {
        Box b(PrepareBox(box));
        ClearParts();
        SASPart* part = NewPart(0, 1, 1);
        auto* s = new SSubpath(b.L, b.T);
        s->LineTo(b.L, b.B);
        s->LineTo(b.R, b.B);
        s->LineTo(b.R, b.T);
        // The edge back to the start is drawn as a segment before Close, so it has a flag of its
        // own like the other edges.
        s->LineTo(b.L, b.T);
        s->Close();
        part->subpaths.push_back(s);
        m_parts.push_back(part);
    }
};

SSubpath* RoundRectPath(const Box& b, float r, DWORD bottomFlags, DWORD lastFlags)
{
    // Starts on the top edge just after the top left corner and goes down the left side first. The
    // two flag arguments apply to the bottom and top edges, which the double bracket leaves open.
    auto* s = new SSubpath(b.L + r, b.T);
    Corner(s, b.L + r, b.T, b.L, b.T + r, b.L, b.T);
    s->LineTo(b.L, b.B - r);
    Corner(s, b.L, b.B - r, b.L + r, b.B, b.L, b.B);
    s->LineTo(b.R - r, b.B, bottomFlags);
    Corner(s, b.R - r, b.B, b.R, b.B - r, b.R, b.B);
    s->LineTo(b.R, b.T + r);
    Corner(s, b.R, b.T + r, b.R - r, b.T, b.R, b.T);
    s->LineTo(b.L + r, b.T, lastFlags);
    s->Close();
    return s;
}

class CASRoundRect : public CornerKind {
public:
    CASRoundRect() : CornerKind(0.167f) {}
    void BuildGeometry(const _tagAARect_i* box) override
    {
        Box b(PrepareBox(box));
        ClearParts();
        SASPart* part = NewPart(0, 1, 1);
        // With the default 0.167 a 200 by 100 box gets corners of radius 16.7.
        part->subpaths.push_back(RoundRectPath(b, b.Corner(m_adjust[0]), 1, 1));
        m_parts.push_back(part);
    }
};

class CASDoubleBracket : public CornerKind {
public:
    CASDoubleBracket() : CornerKind(0.167f) {}
    void BuildGeometry(const _tagAARect_i* box) override
    {
        Box b(PrepareBox(box));
        const float r = b.Corner(m_adjust[0]);
        ClearParts();
        // The fill is one closed rounded rectangle without an outline. The two brackets follow as
        // outline parts without a fill, so the open top and bottom show no line.
        SASPart* fill = NewPart(0, 1, 0);
        fill->subpaths.push_back(RoundRectPath(b, r, 0, 0));
        m_parts.push_back(fill);
        SASPart* left = NewPart(0, 0, 1);
        auto* l = new SSubpath(b.L + r, b.T);
        Corner(l, b.L + r, b.T, b.L, b.T + r, b.L, b.T);
        l->LineTo(b.L, b.B - r);
        Corner(l, b.L, b.B - r, b.L + r, b.B, b.L, b.B);
        left->subpaths.push_back(l);
        m_parts.push_back(left);
        SASPart* right = NewPart(0, 0, 1);
        // The right bracket runs from the bottom up and the left one from the top down, the same
        // direction round the box as the fill.
        auto* rt = new SSubpath(b.R - r, b.B);
        Corner(rt, b.R - r, b.B, b.R, b.B - r, b.R, b.B);
        rt->LineTo(b.R, b.T + r);
        Corner(rt, b.R, b.T + r, b.R - r, b.T, b.R, b.T);
        right->subpaths.push_back(rt);
        m_parts.push_back(right);
    }
};

// Needs at least one point, since the first is read without a check. The closing edge is added
// here, so callers do not repeat the first point.
SSubpath* Polygon(std::initializer_list<std::pair<float, float>> points)
{
    auto it = points.begin();
    auto* s = new SSubpath(it->first, it->second);
    for (++it; it != points.end(); ++it)
        s->LineTo(it->first, it->second);
    s->LineTo(points.begin()->first, points.begin()->second);
    s->Close();
    return s;
}

class CASOctagon : public CornerKind {
public:
    // 0.293 is about 1 - 1 / sqrt(2), which makes the octagon regular in a square: with side 100
    // the straight edges are 100 - 2 * 29.3 = 41.4 and the slanted ones 29.3 * 1.414 = 41.4.
    CASOctagon() : CornerKind(0.293f) {}
    void BuildGeometry(const _tagAARect_i* box) override
    {
        Box b(PrepareBox(box));
        const float r = b.Corner(m_adjust[0]);
        ClearParts();
        SASPart* part = NewPart(0, 1, 1);
        part->subpaths.push_back(Polygon({{b.L + r, b.T}, {b.L, b.T + r}, {b.L, b.B - r}, {b.L + r, b.B},
                                          {b.R - r, b.B}, {b.R, b.B - r}, {b.R, b.T + r}, {b.R - r, b.T}}));
        m_parts.push_back(part);
    }
};

class CASPlus : public CornerKind {
public:
    CASPlus() : CornerKind(0.25f) {}
    void BuildGeometry(const _tagAARect_i* box) override
    {
        Box b(PrepareBox(box));
        // The corner notches are d deep in both directions. In a square of 100 the default leaves
        // arms from 25 to 75, and at 0.5 the arms have no width.
        const float d = b.Corner(m_adjust[0]);
        ClearParts();
        SASPart* part = NewPart(0, 1, 1);
        part->subpaths.push_back(Polygon({{b.L + d, b.T}, {b.L + d, b.T + d}, {b.L, b.T + d}, {b.L, b.B - d},
                                          {b.L + d, b.B - d}, {b.L + d, b.B}, {b.R - d, b.B}, {b.R - d, b.B - d},
                                          {b.R, b.B - d}, {b.R, b.T + d}, {b.R - d, b.T + d}, {b.R - d, b.T}}));
        m_parts.push_back(part);
    }
};

class CASPentagon : public CAutoShapeStrategy {
public:
    void BuildGeometry(const _tagAARect_i* box) override
    {
        Box b(PrepareBox(box));
        const Vertices v(b);
        ClearParts();
        SASPart* part = NewPart(0, 1, 1);
        part->subpaths.push_back(Polygon({{b.cx, b.T}, {b.L, v.ys}, {v.xl, b.B}, {v.xr, b.B}, {b.R, v.ys}}));
        m_parts.push_back(part);
    }
    // The six sites are the five corners and the middle of the bottom edge, counted from the tip
    // down the left side. An index outside 1 to 5 gives the tip.
    LONG GetSiteCount() override { return 6; }
    _tagPoint_i GetSiteLocal(LONG n) override
    {
        if (m_owner)
            m_box = m_owner->GetShapeBox();
        Box b(m_box);
        const Vertices v(b);
        switch (n) {
        case 1:
            return {b.L, v.ys};
        case 2:
            return {v.xl, b.B};
        case 3:
            return {b.cx, b.B};
        case 4:
            return {v.xr, b.B};
        case 5:
            return {b.R, v.ys};
        default:
            return {b.cx, b.T};
        }
    }

private:
    // Corner positions of a regular pentagon stretched to the box. For a square of 100 at the
    // origin ys is 36.3, xl is 19.1 and xr is 80.9.
    struct Vertices {
        float ys, xl, xr;
        explicit Vertices(const Box& b)
            : ys(float(0.636728733778 * b.T + 0.363271266222 * b.B)),
              xl(float((1.6180340051651 * b.L + 0.3819659948349 * b.R) * 0.5)),
              xr(float((0.3819659948349 * b.L + 1.6180340051651 * b.R) * 0.5))
        {
        }
    };
};

class CASEllipse : public CAutoShapeStrategy {
public:
    void BuildGeometry(const _tagAARect_i* box) override
    {
        Box b(PrepareBox(box));
        qvo::shapes::fpoint p[13];
        qvo::shapes::ellipse_bezier_points(p, qvo::shapes::frect{b.L, b.T, b.R, b.B});
        ClearParts();
        SASPart* part = NewPart(0, 1, 1);
        auto* s = new SSubpath(p[0].x, p[0].y);
        // The 13 points are a start and four cubics of two controls and an end, while CubicTo
        // wants the end first.
        for (int i = 1; i < 13; i += 3)
            s->CubicTo(p[i + 2].x, p[i + 2].y, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y);
        s->Close();
        part->subpaths.push_back(s);
        m_parts.push_back(part);
    }
    LONG GetSiteCount() override { return 8; }
    _tagPoint_i GetSiteLocal(LONG i) override
    {
        // Translates a site into a step round the path: an even step v is node v / 2 and an odd
        // one the middle of segment (v - 1) / 2. Site 0 is step 2, so node 1; site 1 is step 1,
        // the middle of segment 0.
        static constexpr LONG T[] = {2, 1, 0, 7, 6, 5, 4, 3, 0};
        const LONG v = T[std::clamp<LONG>(i, 0, 8)];
        _tagPoint_i p{0, 0};
        // The sites are read from the built path, so before the first build they are at the
        // origin.
        if (m_parts.empty())
            return p;
        if (v % 2 == 0)
            m_parts[0]->GetNodePosition(v / 2, p);
        else
            m_parts[0]->GetSegmentMidpoint((v - 1) / 2, p);
        return p;
    }
};

class CASCube : public CAutoShapeStrategy {
public:
    CASCube()
    {
        m_adjust[0] = 0.25f;
        m_adjustCount = 1;
        m_handleCount = 1;
    }
    void BuildGeometry(const _tagAARect_i* box) override
    {
        Box b(PrepareBox(box));
        // The depth is a share of the shorter side: 0.25 in a 200 by 100 box is 25. The front face
        // loses this much at the top and right.
        const float d = m_adjust[0] * (std::fabs(b.w) <= std::fabs(b.h) ? b.w : b.h);
        const float X1 = b.L + d, X2 = b.R - d, Y1 = b.T + d, Y2 = b.B - d;
        ClearParts();
        // The third value of a point is the flag of the edge that leads to it. The first point has
        // no such edge, so its flag is not read.
        auto face = [&](LONG shade, std::initializer_list<std::tuple<float, float, DWORD>> pts) {
            SASPart* part = NewPart(shade, 1, 1);
            auto it = pts.begin();
            auto* s = new SSubpath(std::get<0>(*it), std::get<1>(*it));
            for (++it; it != pts.end(); ++it)
                s->LineTo(std::get<0>(*it), std::get<1>(*it), std::get<2>(*it));
            s->Close();
            part->subpaths.push_back(s);
            m_parts.push_back(part);
        };
        // An edge shared by two faces has flag 1 in one of them and 0 in the other, so it is not
        // marked twice. The front face comes last and lies on top.
        face(4, {{b.R, b.T, 0}, {X2, Y1, 0}, {X2, b.B, 0}, {b.R, Y2, 1}, {b.R, b.T, 1}});
        face(2, {{b.R, b.T, 0}, {X1, b.T, 1}, {b.L, Y1, 1}, {X2, Y1, 0}, {b.R, b.T, 1}});
        face(0, {{b.L, b.B, 0}, {X2, b.B, 1}, {X2, Y1, 1}, {b.L, Y1, 1}, {b.L, b.B, 1}});
    }
    _tagPoint_i GetHandleLocal(LONG) override
    {
        Box b(m_box);
        const float a = m_adjust[0];
        // The handle sits on a front face corner line, on the left edge when the box is wider than
        // high and otherwise on the top edge. SetHandleLocal must make the same choice.
        if (std::fabs(b.h) < std::fabs(b.w))
            return {b.L, (1 - a) * b.T + a * b.B};
        return {(1 - a) * b.L + a * b.R, b.T};
    }
    void SetHandleLocal(_tagPoint_i p, LONG) override
    {
        Box b(m_box);
        float a = std::fabs(b.h) < std::fabs(b.w) ? (b.h != 0 ? (p.y - b.T) / b.h : 0)
                                                  : (b.w != 0 ? (p.x - b.L) / b.w : 0);
        // The range goes up to 1, not 0.5 as for the corner kinds, because there is one depth
        // offset per axis and not two facing corners.
        m_adjust[0] = std::clamp(a, 0.0f, 1.0f);
    }
};

class CASBevel : public CornerKind {
public:
    CASBevel() : CornerKind(0.125f) {}
    void BuildGeometry(const _tagAARect_i* box) override
    {
        Box b(PrepareBox(box));
        const float d = b.Corner(m_adjust[0]);
        const float IL = b.L + d, IR = b.R - d, IT = b.T + d, IB = b.B - d;
        ClearParts();
        auto face = [&](LONG shade, std::initializer_list<std::tuple<float, float, DWORD>> pts) {
            SASPart* part = NewPart(shade, 1, 1);
            auto it = pts.begin();
            auto* s = new SSubpath(std::get<0>(*it), std::get<1>(*it));
            for (++it; it != pts.end(); ++it)
                s->LineTo(std::get<0>(*it), std::get<1>(*it), std::get<2>(*it));
            s->Close();
            part->subpaths.push_back(s);
            m_parts.push_back(part);
        };
        // Each slanted edge has flag 1 in just one of the two faces that meet there. The inner
        // edges have flag 0 in the sloping faces and 1 in the flat middle, which is drawn last.
        face(2, {{b.L, b.T, 0}, {IL, IT, 1}, {IR, IT, 0}, {b.R, b.T, 0}, {b.L, b.T, 1}});
        face(4, {{b.R, b.T, 0}, {IR, IT, 1}, {IR, IB, 0}, {b.R, b.B, 0}, {b.R, b.T, 1}});
        face(3, {{b.R, b.B, 0}, {IR, IB, 1}, {IL, IB, 0}, {b.L, b.B, 0}, {b.R, b.B, 1}});
        face(1, {{b.L, b.B, 0}, {IL, IB, 1}, {IL, IT, 0}, {b.L, b.T, 0}, {b.L, b.B, 1}});
        face(0, {{IL, IT, 0}, {IR, IT, 1}, {IR, IB, 1}, {IL, IB, 1}, {IL, IT, 1}});
    }
};

// Adjust value 0 is the start angle in radians and value 1 the inner radius as a share of the
// width, from 0 to 0.5. The single handle sets both.
class CASBlockArc : public CAutoShapeStrategy {
public:
    CASBlockArc()
    {
        m_adjust[0] = -3.1415927f;
        m_adjust[1] = 0.25f;
        m_adjustCount = 2;
        m_handleCount = 1;
    }
    void BuildGeometry(const _tagAARect_i* box) override
    {
        Box b(PrepareBox(box));
        const float A = m_adjust[0] * (180.0f / 3.1415927f);
        // The end angle mirrors the start about the vertical axis, so the block stays symmetrical:
        // -180 gives 0, and -135 gives -45.
        const float E = A >= 0 ? 180 - A : -180 - A;
        qvo::shapes::fpoint outer[13], inner[13];
        const INT32 n = qvo::shapes::arc_bezier_points(outer, qvo::shapes::frect{b.L, b.T, b.R, b.B}, A, E);
        // The inset of the inner ellipse on each side, as a share of the box. A radius of 0.25
        // gives 0.25, so the hole is half as wide as the box; 0.5 gives no inset and the band has
        // no thickness.
        const float c = (1 - 2 * m_adjust[1]) * 0.5f;
        const qvo::shapes::frect in{b.L * (1 - c) + b.R * c, b.T * (1 - c) + b.B * c, b.R * (1 - c) + b.L * c,
                                    b.B * (1 - c) + b.T * c};
        const INT32 m = qvo::shapes::arc_bezier_points(inner, in, A, E);
        ClearParts();
        SASPart* part = NewPart(0, 1, 1);
        auto* s = new SSubpath(outer[0].x, outer[0].y);
        for (INT32 i = 0; i < n; ++i)
            s->CubicTo(outer[3 * i + 3].x, outer[3 * i + 3].y, outer[3 * i + 1].x, outer[3 * i + 1].y,
                       outer[3 * i + 2].x, outer[3 * i + 2].y);
        s->LineTo(inner[3 * m].x, inner[3 * m].y);
        // The inner arc is walked backwards to come back to the start. Reversing a cubic swaps its
        // control points, so 3j + 2 goes before 3j + 1.
        for (INT32 j = m - 1; j >= 0; --j)
            s->CubicTo(inner[3 * j].x, inner[3 * j].y, inner[3 * j + 2].x, inner[3 * j + 2].y, inner[3 * j + 1].x,
                       inner[3 * j + 1].y);
        s->LineTo(outer[0].x, outer[0].y);
        s->Close();
        part->subpaths.push_back(s);
        m_parts.push_back(part);
    }
    _tagPoint_i GetHandleLocal(LONG) override
    {
        Box b(m_box);
        const float t = m_adjust[0], r = m_adjust[1];
        return {b.cx + std::cos(t) * r * b.w, b.cy + std::sin(t) * r * b.h};
    }
    void SetHandleLocal(_tagPoint_i p, LONG) override
    {
        Box b(m_box);
        // Stretches y to the scale of the width, so angle and radius are measured on a circle. In
        // a 200 by 100 box a point 25 below the centre counts as 50.
        const float dx = p.x - b.cx, dy = b.h != 0 ? (p.y - b.cy) * b.w / b.h : 0;
        m_adjust[0] = std::atan2(dy, dx);
        m_adjust[1] = std::clamp(b.w != 0 ? std::sqrt(dx * dx + dy * dy) / std::fabs(b.w) : 0.0f, 0.0f, 0.5f);
    }
    // Adjust value 0 crosses as 16.16 degrees in (-180, 180].
    LONG GetAdjustInt(LONG index) override
    {
        if (index != 0)
            return CAutoShapeStrategy::GetAdjustInt(index);
        float deg = m_adjust[0] * (180.0f / 3.1415927f);
        // 270 degrees crosses as -90, the same direction within the signed range.
        if (deg > 180)
            deg -= 360;
        return qvo::shapes::float_to_fixed(deg);
    }
    LONG SetAdjustInt(LONG index, LONG value) override
    {
        if (index != 0)
            return CAutoShapeStrategy::SetAdjustInt(index, value);
        m_adjust[0] = qvo::shapes::fixed_to_float(value) * (3.1415927f / 180.0f);
        return GetAdjustInt(0);
    }
};

class CASDoubleBrace : public CAutoShapeStrategy {
public:
    CASDoubleBrace()
    {
        m_adjust[0] = 0.083f;
        m_adjustCount = 1;
        m_handleCount = 1;
    }
    void BuildGeometry(const _tagAARect_i* box) override
    {
        Box b(PrepareBox(box));
        // d is the radius of the brace's curves. In a square of 100 the default gives 8.3: the
        // point touches the box edge, the straight part lies at 8.3 and the ends at 16.6.
        const float d = m_adjust[0] * b.w * b.Q(), ym = (b.T + b.B) / 2, k = kKappa;
        struct Seg {
            bool cubic;
            float c1x, c1y, c2x, c2y, x, y;
        };
        const float sx = b.L + 2 * d, sy = b.T;
        // The left brace from its top end to its bottom end, in the order drawn. The right brace
        // is derived from this list, so a change here alters both.
        const std::vector<Seg> left = {
            {true, b.L + 2 * d - k * d, b.T, b.L + d, b.T + d - k * d, b.L + d, b.T + d},
            {false, 0, 0, 0, 0, b.L + d, ym - d},
            {true, b.L + d, ym - d + k * d, b.L + k * d, ym, b.L, ym},
            {true, b.L + k * d, ym, b.L + d, ym + d - k * d, b.L + d, ym + d},
            {false, 0, 0, 0, 0, b.L + d, b.B - d},
            {true, b.L + d, b.B - d + k * d, b.L + 2 * d - k * d, b.B, b.L + 2 * d, b.B},
        };
        const float mx = 2 * b.cx;
        auto addLeft = [&](SSubpath* s) {
            for (const Seg& g : left)
                g.cubic ? s->CubicTo(g.x, g.y, g.c1x, g.c1y, g.c2x, g.c2y) : s->LineTo(g.x, g.y);
        };
        auto addRight = [&](SSubpath* s) {
            // Walks the left brace from its last piece to its first and mirrors x as mx - x, which
            // draws the right brace from the bottom up. A reversed piece ends where the one before
            // it ended, or at (sx, sy) for the first, and its control points swap.
            for (size_t i = left.size(); i-- > 0;) {
                const Seg& g = left[i];
                const float ex = i == 0 ? sx : left[i - 1].x, ey = i == 0 ? sy : left[i - 1].y;
                if (g.cubic)
                    s->CubicTo(mx - ex, ey, mx - g.c2x, g.c2y, mx - g.c1x, g.c1y);
                else
                    s->LineTo(mx - ex, ey);
            }
        };
        ClearParts();
        SASPart* fill = NewPart(0, 1, 0);
        auto* f = new SSubpath(sx, sy);
        addLeft(f);
        // Links the two braces along the bottom, and the line after addRight does so along the
        // top. These links have flag 0 because they belong to the filled area and not to the
        // braces.
        f->LineTo(mx - sx, b.B, 0);
        addRight(f);
        f->LineTo(sx, sy, 0);
        f->Close();
        fill->subpaths.push_back(f);
        m_parts.push_back(fill);
        SASPart* l = NewPart(0, 0, 1);
        auto* ls = new SSubpath(sx, sy);
        addLeft(ls);
        l->subpaths.push_back(ls);
        m_parts.push_back(l);
        SASPart* r = NewPart(0, 0, 1);
        auto* rs = new SSubpath(mx - sx, b.B);
        addRight(rs);
        r->subpaths.push_back(rs);
        m_parts.push_back(r);
    }
    _tagPoint_i GetHandleLocal(LONG) override
    {
        Box b(m_box);
        return {b.L + 2 * m_adjust[0] * b.w * b.Q(), b.T};
    }
    void SetHandleLocal(_tagPoint_i p, LONG) override
    {
        Box b(m_box);
        const float span = b.w * b.Q();
        // The handle marks the end of the brace, 2d from the edge, so the share is halved: 16.6 of
        // 100 gives 0.083. The value stays at or below 0.25, where the two braces meet in the
        // middle.
        m_adjust[0] = std::clamp(span != 0 ? (p.x - b.L) / span : 0.0f, 0.0f, 0.5f) / 2;
    }
};

float FixedDegrees(float deg)
{
    if (deg > 180)
        deg -= 360;
    return float(qvo::shapes::float_to_fixed(deg));
}

// Adjust values 0 and 1 are the start and end angles as shares of a full turn. Value 2 is stored
// and returned but does not affect the drawn arc. The box surrounds the arc together with its
// centre, not the whole ellipse.
class CASArc : public CAutoShapeStrategy {
public:
    CASArc()
    {
        m_adjust[0] = 0.95f;
        m_adjust[1] = 0.85f;
        m_adjust[2] = 21600;
        m_adjustCount = 3;
        m_handleCount = 2;
    }
    void BuildGeometry(const _tagAARect_i* box) override
    {
        Box b(PrepareBox(box));
        Fitted f = Fit(b);
        ClearParts();
        SASPart* part = NewPart(0, 1, 1);
        // The subpath is left open, so SetBox maps its start point separately from the segments.
        auto* s = new SSubpath(f.p[0].x, f.p[0].y);
        for (INT32 i = 0; i < f.n; ++i)
            s->CubicTo(f.p[3 * i + 3].x, f.p[3 * i + 3].y, f.p[3 * i + 1].x, f.p[3 * i + 1].y, f.p[3 * i + 2].x,
                       f.p[3 * i + 2].y);
        part->subpaths.push_back(s);
        m_parts.push_back(part);
    }
    _tagPoint_i GetHandleLocal(LONG k) override
    {
        Box b(m_box);
        Fitted f = Fit(b);
        if (k == 0)
            return {f.p[0].x, f.p[0].y};
        if (k == 1)
            return {f.p[3 * f.n].x, f.p[3 * f.n].y};
        return {b.L, b.T};
    }
    void SetHandleLocal(_tagPoint_i p, LONG k) override
    {
        Box b(m_box);
        // Taken before the angle changes: its transform fixes the ellipse that the handle moves
        // on.
        Fitted f = Fit(b);
        qvo::shapes::fpoint c0{0, 0}, c1{1, 1};
        qvo::shapes::matrix_transform_point(c0, f.F);
        qvo::shapes::matrix_transform_point(c1, f.F);
        // The transformed unit box is the full ellipse's size. Its proportions are used below to
        // turn the point's y into circle measure before the angle is taken.
        const float fw = c1.x - c0.x, fh = c1.y - c0.y;
        if ((k == 0 || k == 1) && fh != 0) {
            p.y = f.C.y + (p.y - f.C.y) * fw / fh;
            float angle = std::atan2(p.y - f.C.y, p.x - f.C.x);
            if (angle < 0)
                angle += 2 * 3.1415927f;
            m_adjust[k] = angle / (2 * 3.1415927f);
        }
        qvo::shapes::fpoint pts[13];
        // The arc with the new angle is put through the old transform, so the ellipse stays in
        // place while the box changes to fit the new arc and the centre.
        const INT32 n = Arc(pts);
        qvo::shapes::frect r{f.C.x, f.C.y, f.C.x, f.C.y};
        for (INT32 i = 0; i <= 3 * n; ++i) {
            qvo::shapes::matrix_transform_point(pts[i], f.F);
            qvo::shapes::bbox_add_point(r, pts[i]);
        }
        m_box = {r.x0, r.y0, r.x1, r.y1};
        // Unlike the other hand-coded kinds, this one rebuilds as soon as a handle moves, because
        // its box has changed too.
        BuildGeometry(&m_box);
    }
    LONG GetAdjustInt(LONG index) override
    {
        if (index == 2)
            return LONG(std::trunc(m_adjust[2]));
        // Three quarters of a turn is 270 degrees, becomes -90 and crosses as -90 * 65536 =
        // -5898240. SetAdjustInt adds 360 again and stores 0.75.
        if (index == 0 || index == 1)
            return LONG(FixedDegrees(m_adjust[index] * 360));
        return CAutoShapeStrategy::GetAdjustInt(index);
    }
    LONG SetAdjustInt(LONG index, LONG v) override
    {
        if (index == 2) {
            m_adjust[2] = float(v);
            return GetAdjustInt(2);
        }
        if (index == 0 || index == 1) {
            float deg = qvo::shapes::fixed_to_float(v);
            if (deg < 0)
                deg += 360;
            m_adjust[index] = deg / 360;
            return GetAdjustInt(index);
        }
        return CAutoShapeStrategy::SetAdjustInt(index, v);
    }

private:
    struct Fitted {
        qvo::shapes::fpoint p[13];
        INT32 n;
        _tagMatrix_i F;
        qvo::shapes::fpoint C;
    };
    INT32 Arc(qvo::shapes::fpoint out[13]) const
    {
        const float s = (m_adjust[0] * 2 * 3.1415927f) * (180.0f / 3.1415927f);
        const float e = (m_adjust[1] * 2 * 3.1415927f) * (180.0f / 3.1415927f);
        return qvo::shapes::arc_bezier_points(out, qvo::shapes::frect{0, 0, 1, 1}, s, e);
    }
    Fitted Fit(const Box& b) const
    {
        Fitted f{};
        f.n = Arc(f.p);
        qvo::shapes::frect r;
        qvo::shapes::bbox_reset(r);
        // The centre counts towards the bounds even when the arc does not reach it.
        qvo::shapes::bbox_add_point(r, {0.5f, 0.5f});
        for (INT32 i = 0; i <= 3 * f.n; ++i)
            qvo::shapes::bbox_add_point(r, f.p[i]);
        const float bw = r.x1 - r.x0, bh = r.y1 - r.y0;
        _tagMatrix_i S;
        // If arc and centre span 0.5 of the unit box, a box 100 wide gives a scale of 200. A span
        // of zero keeps the scale at 1 to avoid dividing by zero.
        qvo::shapes::matrix_scaling(S, bw != 0 ? b.w / bw : 1, bh != 0 ? b.h / bh : 1);
        qvo::shapes::fpoint corner{r.x0, r.y0};
        qvo::shapes::matrix_transform_point(corner, S);
        _tagMatrix_i T;
        qvo::shapes::matrix_translation(T, b.L - corner.x, b.T - corner.y);
        // Scale first, then shift: the shift was worked out from the scaled corner, so the bounds
        // start exactly at the top left of the box.
        qvo::shapes::matrix_multiply(S, T, f.F);
        for (INT32 i = 0; i <= 3 * f.n; ++i)
            qvo::shapes::matrix_transform_point(f.p[i], f.F);
        f.C = {0.5f, 0.5f};
        qvo::shapes::matrix_transform_point(f.C, f.F);
        return f;
    }
};

// Values 0 and 1 are the start and end angles in radians, and value 2 is the inner radius as a
// share of the width. The head sits at the end angle.
class CASCircularArrow : public CAutoShapeStrategy {
public:
    CASCircularArrow()
    {
        m_adjust[0] = 3.14f;
        m_adjust[1] = 0;
        m_adjust[2] = 0.25f;
        m_adjustCount = 3;
        m_handleCount = 2;
    }
    void BuildGeometry(const _tagAARect_i* box) override
    {
        Box b(PrepareBox(box));
        const float s = m_adjust[0] * 180.0f / 3.1415927f, e = m_adjust[1] * 180.0f / 3.1415927f;
        const float th = e * 3.1415927f / 180.0f;
        const qvo::shapes::frect full{b.L, b.T, b.R, b.B};
        qvo::shapes::fpoint outer[13], inner[13];
        const INT32 m = qvo::shapes::arc_bezier_points(outer, full, s, e);
        const qvo::shapes::frect in = Scaled(b, 2 * m_adjust[2]);
        const INT32 j = qvo::shapes::arc_bezier_points(inner, in, s, e);
        auto at = [&](const qvo::shapes::frect& r, float t) {
            return qvo::shapes::fpoint{(r.x0 + r.x1) / 2 + (r.x1 - r.x0) / 2 * std::cos(t),
                                       (r.y0 + r.y1) / 2 + (r.y1 - r.y0) / 2 * std::sin(t)};
        };
        // The head's base lies along the end angle and reaches 0.25 past the band on both sides.
        // With the default radius the band covers 0.5 to 1 of the ellipse and the base 0.25 to
        // 1.25, so it can leave the box.
        const qvo::shapes::fpoint PA = at(Scaled(b, 2 * m_adjust[2] - 0.25f), th);
        const qvo::shapes::fpoint PB = at(Scaled(b, 1.25f), th);
        const qvo::shapes::frect mid = Scaled(b, (2 * m_adjust[2] + 1) / 2);
        const qvo::shapes::fpoint PM = at(mid, th);
        // The tangent of the middle ellipse in the direction of growing angles. The tip lies along
        // it, half the base's length ahead: in a square of 100 the default base is 50 long and the
        // tip 25 in front of it.
        const float tx = -(mid.x1 - mid.x0) / 2 * std::sin(th), ty = (mid.y1 - mid.y0) / 2 * std::cos(th);
        const float tl = std::sqrt(tx * tx + ty * ty);
        const float half = std::hypot(PB.x - PA.x, PB.y - PA.y) / 2;
        // Without a tangent there is no direction, and the tip falls back to the middle of the
        // base.
        const qvo::shapes::fpoint PT{PM.x + (tl != 0 ? half * tx / tl : 0), PM.y + (tl != 0 ? half * ty / tl : 0)};
        ClearParts();
        SASPart* part = NewPart(0, 1, 1);
        auto* sp = new SSubpath(outer[0].x, outer[0].y);
        for (INT32 i = 0; i < m; ++i)
            sp->CubicTo(outer[3 * i + 3].x, outer[3 * i + 3].y, outer[3 * i + 1].x, outer[3 * i + 1].y,
                        outer[3 * i + 2].x, outer[3 * i + 2].y);
        for (const auto& q : {PB, PT, PA, inner[3 * j]})
            sp->LineTo(q.x, q.y);
        for (INT32 i = j - 1; i >= 0; --i)
            sp->CubicTo(inner[3 * i].x, inner[3 * i].y, inner[3 * i + 2].x, inner[3 * i + 2].y, inner[3 * i + 1].x,
                        inner[3 * i + 1].y);
        sp->LineTo(outer[0].x, outer[0].y);
        sp->Close();
        part->subpaths.push_back(sp);
        m_parts.push_back(part);
        // The sweep is made positive so that the middle angle lies on the arc: from 180 to 0 it
        // becomes 180, and the middle is 180 + 90 = 270.
        float sweep = e - s;
        if (sweep < 0)
            sweep += 360;
        const float midAngle = (s + sweep / 2) * 3.1415927f / 180.0f;
        const qvo::shapes::fpoint s4 = at(full, midAngle), s5 = at(in, midAngle);
        // The sites are stored during the build, as they depend on the arc just worked out; until
        // then they are zero. In order: both ends of the head's base, its tip, the middle of the
        // tail, the outer and inner middles of the band, and the centre.
        m_sites[0] = {PB.x, PB.y};
        m_sites[1] = {PA.x, PA.y};
        m_sites[2] = {PT.x, PT.y};
        m_sites[3] = {(outer[0].x + inner[0].x) / 2, (outer[0].y + inner[0].y) / 2};
        m_sites[4] = {s4.x, s4.y};
        m_sites[5] = {s5.x, s5.y};
        m_sites[6] = {b.cx, b.cy};
    }
    LONG GetSiteCount() override { return 7; }
    _tagPoint_i GetSiteLocal(LONG i) override { return m_sites[std::clamp<LONG>(i, 0, 6)]; }
    _tagPoint_i GetHandleLocal(LONG k) override
    {
        Box b(m_box);
        // Handle 0 moves on the outer ellipse and changes the start angle alone. Handle 1 lies on
        // the inner ellipse at the end angle and sets both the angle and the inner radius.
        const float r = k == 0 ? 0.5f : m_adjust[2];
        const float a = m_adjust[k == 0 ? 0 : 1];
        return {b.cx + std::cos(a) * r * b.w, b.cy + std::sin(a) * r * b.h};
    }
    void SetHandleLocal(_tagPoint_i p, LONG k) override
    {
        Box b(m_box);
        if (b.h != 0)
            p.y = b.cy + (p.y - b.cy) * b.w / b.h;
        const float dx = p.x - b.cx, dy = p.y - b.cy, angle = std::atan2(dy, dx);
        if (k == 0) {
            m_adjust[0] = angle;
        } else if (k == 1) {
            m_adjust[1] = angle;
            // 0.5 is half the width, where the inner ellipse meets the outer one.
            m_adjust[2] = std::clamp(b.w != 0 ? std::hypot(dx, dy) / std::fabs(b.w) : 0.0f, 0.0f, 0.5f);
        }
    }
    LONG GetAdjustInt(LONG index) override
    {
        if (index == 2)
            return LONG(std::trunc(m_adjust[2] * 21600));
        if (index == 0 || index == 1)
            return LONG(FixedDegrees(m_adjust[index] * 180 / 3.1415927f));
        return CAutoShapeStrategy::GetAdjustInt(index);
    }
    LONG SetAdjustInt(LONG index, LONG v) override
    {
        if (index == 2) {
            m_adjust[2] = float(v) / 21600;
            return GetAdjustInt(2);
        }
        if (index == 0 || index == 1) {
            m_adjust[index] = 3.1415927f * qvo::shapes::fixed_to_float(v) / 180;
            return GetAdjustInt(index);
        }
        return CAutoShapeStrategy::SetAdjustInt(index, v);
    }

private:
    static qvo::shapes::frect Scaled(const Box& b, float f)
    {
        // A factor of 1 returns the box itself, 0.5 insets each side by a quarter, and 1.25 makes
        // c negative and grows the box by an eighth on each side.
        const float c = (1 - f) * 0.5f;
        return {b.L * (1 - c) + b.R * c, b.T * (1 - c) + b.B * c, b.R * (1 - c) + b.L * c, b.B * (1 - c) + b.T * c};
    }
    _tagPoint_i m_sites[7] = {};
};

} // namespace

std::unique_ptr<CAutoShapeStrategy> CreateRectStrategy() { return std::make_unique<CASRect>(); }

// Null means the type has no hand-coded kind. A type listed here takes precedence over a preset
// definition, because CreateStrategy asks this function first.
std::unique_ptr<CAutoShapeStrategy> CreateHandCoded(LONG type)
{
    switch (type) {
    case 2:
        return std::make_unique<CASRoundRect>();
    case 3:
        return std::make_unique<CASEllipse>();
    case 10:
        return std::make_unique<CASOctagon>();
    case 11:
        return std::make_unique<CASPlus>();
    case 16:
        return std::make_unique<CASCube>();
    case 56:
        return std::make_unique<CASPentagon>();
    case 84:
        return std::make_unique<CASBevel>();
    case 95:
        return std::make_unique<CASBlockArc>();
    case 19:
        return std::make_unique<CASArc>();
    case 99:
        return std::make_unique<CASCircularArrow>();
    case 186:
        return std::make_unique<CASDoubleBrace>();
    case 185:
        return std::make_unique<CASDoubleBracket>();
    default:
        return nullptr;
    }
}

} // namespace qvdraw

namespace qvdraw {

// Tries the sources in a fixed order and takes the first that knows the type. An unknown type
// becomes a rectangle, so callers do not get null.
std::unique_ptr<CAutoShapeStrategy> CreateStrategy(LONG shapeType)
{
    if (auto s = CreateHandCoded(shapeType))
        return s;
    if (auto s = CreateFrustum(shapeType))
        return s;
    if (auto s = CreateDefinitionStrategy(shapeType))
        return s;
    // Without the preset definitions (a module that cannot read them) type 1 is drawn by hand.
    return CreateRectStrategy();
}

} // namespace qvdraw
