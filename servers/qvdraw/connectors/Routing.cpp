/*
 * Computes the bends of a connector and turns them into path segments, with a straight, an elbow
 * and a curved strategy. Route looks at which ends are attached, measures the boxes of the
 * attached drawings and stores up to four bends ordered from start to end. BuildPath then clears
 * the owner's path and writes it from the ends and those bends, so it must follow a change of
 * either. The curved kind shares the elbow's routing and differs in how it writes the path.
 */
#include "servers/qvdraw/connectors/Routing.h"

#include "servers/qvdraw/module/Module.h"
#include "servers/qvdraw/shape-model/MatrixHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace qvdraw {

namespace {

// Distance kept between a detour line and the box it passes.
constexpr float kMargin = 10;
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Port {
    _tagPoint_i p{0, 0};
    bool horizontal = true; // exits through an x side
    bool positive = true;   // through the max side
    // Stays false when no side distance compares below infinity, as with NaN coordinates.
    bool found = false;
};

// Picks the side nearest to the point. In a box 0..100 by 0..40, point (95,20) has distances 5,
// 95, 20 and 20 and leaves through Xmax. A point outside gets a negative distance to the side it
// has passed, so that side wins. On a tie the earlier test holds: (50,20) leaves through Ymax.
Port FindExitSide(_tagPoint_i p, const _tagAARect_i& b)
{
    Port port;
    port.p = p;
    float best = kInf;
    auto test = [&](float d, bool h, bool pos) {
        if (d < best) {
            best = d;
            port.horizontal = h;
            port.positive = pos;
            port.found = true;
        }
    };
    test(b.Xmax - p.x, true, true);
    test(p.x - b.Xmin, true, false);
    test(b.Ymax - p.y, false, true);
    test(p.y - b.Ymin, false, false);
    return port;
}

// True if a ray leaving P through its x side cannot meet the box: P is already past the box in
// that direction, or above or below it. Touching an edge counts as not clear.
bool IsClearOfBoxX(const Port& P, const _tagAARect_i& b)
{
    return (P.positive ? P.p.x > b.Xmax : P.p.x < b.Xmin) || P.p.y < b.Ymin || P.p.y > b.Ymax;
}

bool IsClearOfBoxY(const Port& P, const _tagAARect_i& b)
{
    return (P.positive ? P.p.y > b.Ymax : P.p.y < b.Ymin) || P.p.x < b.Xmin || P.p.x > b.Xmax;
}

// Finds the single corner joining a horizontal and a vertical port; callers pass one of each. Both
// ports must head towards the corner. P at (0,0) leaving right and Q at (50,30) leaving through
// its min side meet at (50,0). On false, corner is untouched.
bool TryElbowCorner(const Port& P, const Port& Q, _tagPoint_i& corner)
{
    if (P.horizontal) {
        if (P.positive == (Q.p.x > P.p.x) && Q.positive == (Q.p.y < P.p.y)) {
            corner = {Q.p.x, P.p.y};
            return true;
        }
        return false;
    }
    if (Q.positive == (P.p.x > Q.p.x) && P.positive == (P.p.y < Q.p.y)) {
        corner = {P.p.x, Q.p.y};
        return true;
    }
    return false;
}

// Checks the leg from P to T.x at height P.y. It is clear if it passes the box by more than m, or
// if both its ends lie strictly on the same side. T.y plays no part.
bool IsHorizontalLegClear(const Port& P, const _tagAARect_i& b, _tagPoint_i T, float m)
{
    return P.p.y > b.Ymax + m || P.p.y < b.Ymin - m || (P.p.x < b.Xmin && T.x < b.Xmin) ||
           (P.p.x > b.Xmax && T.x > b.Xmax);
}

bool IsVerticalLegClear(const Port& P, const _tagAARect_i& b, _tagPoint_i T, float m)
{
    return P.p.x > b.Xmax + m || P.p.x < b.Xmin - m || (P.p.y < b.Ymin && T.y < b.Ymin) ||
           (P.p.y > b.Ymax && T.y > b.Ymax);
}

bool IsLegClear(const Port& P, const _tagAARect_i& b, _tagPoint_i T, float m)
{
    return P.horizontal ? IsHorizontalLegClear(P, b, T, m) : IsVerticalLegClear(P, b, T, m);
}

// The returned drawing carries a reference that the caller must release. Null means no site, or a
// site that is not a drawing.
IDrawing* DrawingOf(const ConnectorEnd& e)
{
    if (!e.site)
        return nullptr;
    IDrawing* d = nullptr;
    if (FAILED(e.site->QueryInterface(qvcom::uuid_of<IDrawing>(), reinterpret_cast<void**>(&d))))
        return nullptr;
    return d;
}

_tagAARect_i OutBox(IDrawing* d)
{
    // Zeroed so the box is defined even if GetOutBox writes nothing, as its result is not checked.
    _tagAARect_i b{};
    d->GetOutBox(&b);
    return b;
}

// Gives sorted candidate positions for detour lines on one axis. If the two boxes fit side by side
// there are three: outside, mid-gap, outside. Boxes 0..100 and 160..200 give -10, 130 and 210. If
// they overlap there are four, one beside each edge: 0..100 and 60..200 give -10, 50, 110 and 210.
// Callers read a size of 3 as proof of a gap.
std::vector<float> Lines(float aMin, float aMax, float bMin, float bMax, float sum, float extent)
{
    if (sum <= extent) {
        const float mid = aMax <= bMax ? (aMax + bMin) / 2 : (bMax + aMin) / 2;
        return {std::min(aMin, bMin) - kMargin, mid, std::max(aMax, bMax) + kMargin};
    }
    std::vector<float> v{aMin - kMargin, bMin - kMargin, aMax + kMargin, bMax + kMargin};
    std::sort(v.begin(), v.end());
    return v;
}

class CStraightConnector final : public CConnectorStrategy {
public:
    // A straight line has no bends, so Route and Transform have nothing to do; the owner moves the
    // ends itself.
    void Route() override {}
    HRESULT BuildPath() override
    {
        ConnectorEnd* s = m_owner ? m_owner->GetStart() : nullptr;
        ConnectorEnd* e = m_owner ? m_owner->GetEnd() : nullptr;
        SSubpath* path = m_owner ? m_owner->GetPath() : nullptr;
        if (!s || !e || !path)
            return S_OK;
        m_owner->ClearPath();
        path->start->x = s->point.x;
        path->start->y = s->point.y;
        path->LineTo(e->point.x, e->point.y, 1);
        return S_OK;
    }
    void Transform(const _tagMatrix_i&) override {}
    LONG GetKind() override { return 0; }
};

// Bends exclude the two end points. Neighbouring bends span the inner segments, and each such
// segment has one handle.
class CElbowConnector : public CConnectorStrategy {
public:
    void Route() override
    {
        ConnectorEnd* s = m_owner ? m_owner->GetStart() : nullptr;
        ConnectorEnd* e = m_owner ? m_owner->GetEnd() : nullptr;
        if (!s || !e)
            return;
        if (std::isnan(s->point.x) || std::isnan(s->point.y) || std::isnan(e->point.x) || std::isnan(e->point.y)) {
            m_count = 0; // no route through undefined points
            return;
        }
        if (!s->attached && !e->attached) {
            RouteFree(*s, *e);
        } else if (s->attached && !e->attached) {
            RouteFromShape(*s, *e);
        } else if (!s->attached) {
            // RouteFromShape traces outwards from the attached end, here the connector's end, so
            // the bends are reversed to run from start to end again.
            RouteFromShape(*e, *s);
            std::reverse(m_bends, m_bends + m_count);
        } else {
            RouteBetweenShapes(*s, *e);
        }
    }
    HRESULT BuildPath() override
    {
        ConnectorEnd* s = m_owner ? m_owner->GetStart() : nullptr;
        ConnectorEnd* e = m_owner ? m_owner->GetEnd() : nullptr;
        SSubpath* path = m_owner ? m_owner->GetPath() : nullptr;
        if (!s || !e || !path)
            return S_OK;
        m_owner->ClearPath();
        path->start->x = s->point.x;
        path->start->y = s->point.y;
        Write(*path, s->point, e->point);
        return S_OK;
    }
    // The first and last segments are tied to the ends and get no handle, so three bends give two.
    LONG GetHandleCount() override { return m_count >= 2 ? m_count - 1 : 0; }
    void GetHandle(LONG i, _tagPoint_i& out) override
    {
        if (i < 0 || i >= m_count - 1) {
            CConnectorStrategy::GetHandle(i, out);
            return;
        }
        _tagPoint_i P;
        if (i == 0) {
            ConnectorEnd* s = m_owner ? m_owner->GetStart() : nullptr;
            if (!s)
                return;
            P = s->point;
        } else {
            P = m_bends[i - 1];
        }
        const _tagPoint_i a = m_bends[i], b = m_bends[i + 1];
        // Sharing x with the previous point means the leg into bend i is vertical, so the segment
        // after it is horizontal and the handle sits at its middle. From (0,0) with bends (50,0)
        // and (50,40), the handle is (50,20).
        out = P.x == a.x ? _tagPoint_i{(a.x + b.x) / 2, a.y} : _tagPoint_i{a.x, (a.y + b.y) / 2};
    }
    void SetHandle(LONG i, const _tagPoint_i& point) override
    {
        if (i < 0 || i >= m_count - 1)
            return;
        _tagPoint_i P;
        if (i == 0) {
            ConnectorEnd* s = m_owner ? m_owner->GetStart() : nullptr;
            if (!s)
                return;
            P = s->point;
        } else {
            P = m_bends[i - 1];
        }
        // Only the coordinate across the segment is taken from the drag, and both its bends get
        // it, which keeps the neighbouring legs square. Dragging that same handle to (70,33) gives
        // bends (70,0) and (70,40).
        if (P.x == m_bends[i].x) {
            m_bends[i].y = point.y;
            m_bends[i + 1].y = point.y;
        } else {
            m_bends[i].x = point.x;
            m_bends[i + 1].x = point.x;
        }
    }
    // Maps the bends only. The owner maps the end points with the same matrix before it calls
    // BuildPath.
    void Transform(const _tagMatrix_i& m) override
    {
        for (LONG i = 0; i < m_count; ++i) {
            qvo::shapes::fpoint p{m_bends[i].x, m_bends[i].y};
            qvo::shapes::matrix_transform_point(p, m);
            m_bends[i] = {p.x, p.y};
        }
    }
    LONG GetKind() override { return 1; }

protected:
    // Called by BuildPath once the path start is set; the override changes the segment type while
    // routing stays shared.
    virtual void Write(SSubpath& path, _tagPoint_i, _tagPoint_i end)
    {
        for (LONG i = 0; i < m_count; ++i)
            path.LineTo(m_bends[i].x, m_bends[i].y, 1);
        path.LineTo(end.x, end.y, 1);
    }

    // The list must hold at most four points, the size of m_bends, as there is no bounds check.
    void Set(std::initializer_list<_tagPoint_i> bends)
    {
        m_count = 0;
        for (const _tagPoint_i& b : bends)
            m_bends[m_count++] = b;
    }

    // Splits the longer axis halfway, so the middle segment runs along the shorter one. From (0,0)
    // to (100,40) the bends are (50,0) and (50,40). Equal distances split x.
    void RouteFree(const ConnectorEnd& s, const ConnectorEnd& e)
    {
        const _tagPoint_i A = s.point, F = e.point;
        if (std::fabs(F.y - A.y) > std::fabs(F.x - A.x)) {
            const float m = (A.y + F.y) / 2;
            Set({{A.x, m}, {F.x, m}});
        } else {
            const float m = (A.x + F.x) / 2;
            Set({{m, A.y}, {m, F.y}});
        }
    }

    // Routes from one shape to a free point F. The examples below use a box 0..100 by 0..40 with
    // the attached point at (100,20), so it leaves through Xmax.
    void RouteFromShape(const ConnectorEnd& attached, const ConnectorEnd& free)
    {
        IDrawing* d = DrawingOf(attached);
        if (!d)
            return;
        m_count = 0;
        const _tagAARect_i B = OutBox(d);
        d->Release();
        const _tagPoint_i A = attached.point, F = free.point;
        const Port port = FindExitSide(A, B);
        // With m_count already 0, the path becomes one direct line.
        if (!port.found) {
            DebugOutput(u"Error in Connector _TraceIfOneAttached!!!\n");
            return;
        }
        const bool h = port.horizontal;
        // These helpers swap axes for vertical exits, so one set of rules covers all four sides:
        // along is the exit direction, across the other axis.
        auto along = [h](_tagPoint_i p) { return h ? p.x : p.y; };
        auto across = [h](_tagPoint_i p) { return h ? p.y : p.x; };
        auto pt = [h](float al, float ac) { return h ? _tagPoint_i{al, ac} : _tagPoint_i{ac, al}; };
        const float d1 = port.positive ? 1.0f : -1.0f;
        // e1 is the exit side and f1 the side opposite. With d1 as sign, a positive (along - e1) *
        // d1 means beyond the exit side.
        const float e1 = h ? (port.positive ? B.Xmax : B.Xmin) : (port.positive ? B.Ymax : B.Ymin);
        const float f1 = h ? (port.positive ? B.Xmin : B.Xmax) : (port.positive ? B.Ymin : B.Ymax);
        const float o = e1 + kMargin * d1;
        const float cmin = h ? B.Ymin : B.Xmin, cmax = h ? B.Ymax : B.Xmax;
        if ((along(F) - e1) * d1 > 0) {
            const float D = (along(F) - e1) * d1;
            // F lies ahead. At (160,30) it is 60 ahead and 10 across, so the line turns midway at
            // x = 130. At (120,200) the sideways distance is larger and one bend at (120,20) is
            // enough.
            if (std::fabs(across(F) - across(A)) < D) {
                const float m = (along(F) + e1) / 2;
                Set({pt(m, across(A)), pt(m, across(F))});
            } else {
                Set({pt(along(F), across(A))});
            }
        } else if (across(F) <= cmin || across(F) >= cmax) {
            // F lies beside the box. At (20,50) the line steps out to x = 110, drops to F's height
            // and runs back. At (80,100) it is further across than along, so it turns at y = 70,
            // halfway between box and F, and arrives vertically at x = 80.
            if (std::fabs(across(F) - across(A)) <= std::fabs(along(A) - along(F))) {
                Set({pt(o, across(A)), pt(o, across(F))});
            } else {
                const float g = across(F) > across(A) ? cmax : cmin;
                const float m = (across(F) + g) / 2;
                Set({pt(o, across(A)), pt(o, m), pt(along(F), m)});
            }
        } else {
            const float lo = std::min(e1, f1), hi = std::max(e1, f1);
            // F is inside the box, so no detour is made and a direct line is drawn.
            if (along(F) > lo && along(F) < hi)
                return;
            // F is behind the box, so the line goes around the nearer side. For F at (-40,10) that
            // side is y = -10, giving (110,20), (110,-10), (-20,-10) and (-20,10).
            const float q = across(F) - cmin <= cmax - across(F) ? cmin - kMargin : cmax + kMargin;
            const float m = (along(F) + f1) / 2;
            Set({pt(o, across(A)), pt(o, q), pt(m, q), pt(m, across(F))});
        }
    }

    void RouteBetweenShapes(const ConnectorEnd& s, const ConnectorEnd& e)
    {
        IDrawing* da = DrawingOf(s);
        IDrawing* db = DrawingOf(e);
        // One end has no drawing to measure, so the route is made as if both were free. Whichever
        // drawing was obtained is still released.
        if (!da || !db) {
            if (da)
                da->Release();
            if (db)
                db->Release();
            RouteFree(s, e);
            return;
        }
        m_count = 0;
        const _tagAARect_i BA = OutBox(da), BB = OutBox(db);
        da->Release();
        db->Release();
        // Starts inverted, so the first corner added sets every side.
        qvo::shapes::frect u{kInf, kInf, -kInf, -kInf};
        for (const _tagAARect_i* b : {&BA, &BB}) {
            qvo::shapes::bbox_add_point(u, {b->Xmin, b->Ymin});
            qvo::shapes::bbox_add_point(u, {b->Xmax, b->Ymax});
        }
        const _tagAARect_i U{u.x0, u.y0, u.x1, u.y1};
        const Port PA = FindExitSide(s.point, BA), PB = FindExitSide(e.point, BB);
        const _tagPoint_i A = s.point, B = e.point;
        const float W = U.Xmax - U.Xmin, H = U.Ymax - U.Ymin;
        const float sumW = (BA.Xmax - BA.Xmin) + (BB.Xmax - BB.Xmin), sumH = (BA.Ymax - BA.Ymin) + (BB.Ymax - BB.Ymin);
        // A union smaller than the summed sizes on both axes means the boxes overlap, leaving no
        // gap between them. These routes therefore go around the union.
        if (W < sumW && H < sumH) {
            if (PA.horizontal == PB.horizontal && PA.positive == PB.positive) {
                if (PA.horizontal) {
                    const float X = PA.positive ? U.Xmax + kMargin : U.Xmin - kMargin;
                    Set({{X, A.y}, {X, B.y}});
                } else {
                    const float Y = PA.positive ? U.Ymax + kMargin : U.Ymin - kMargin;
                    Set({{A.x, Y}, {B.x, Y}});
                }
            } else if (PA.horizontal == PB.horizontal) {
                if (PA.horizontal) {
                    // Summed distance from both ends to each outer side; the smaller sum decides
                    // which way round the detour goes.
                    const float dMin = (A.y - U.Ymin) + (B.y - U.Ymin), dMax = (U.Ymax - A.y) + (U.Ymax - B.y);
                    const bool minSide = dMin < dMax;
                    const float Y = minSide ? U.Ymin - kMargin : U.Ymax + kMargin;
                    const bool beyond = A.y > B.y;
                    // The end further from line Y has to run past the other shape, so it steps out
                    // beyond the union while the nearer end clears just its own box. With boxes
                    // 0..100 by 0..100 and 50..150 by 30..60, A (100,50) and B (50,45), Y is -10,
                    // xA is 160 and xB is 40.
                    const bool aUsesU = minSide ? beyond : !beyond;
                    const _tagAARect_i& boxA = aUsesU ? U : BA;
                    const _tagAARect_i& boxB = aUsesU ? BB : U;
                    const float xA = PA.positive ? boxA.Xmax + kMargin : boxA.Xmin - kMargin;
                    const float xB = PB.positive ? boxB.Xmax + kMargin : boxB.Xmin - kMargin;
                    Set({{xA, A.y}, {xA, Y}, {xB, Y}, {xB, B.y}});
                } else {
                    const float dMin = (A.x - U.Xmin) + (B.x - U.Xmin), dMax = (U.Xmax - A.x) + (U.Xmax - B.x);
                    const bool minSide = dMin < dMax;
                    const float X = minSide ? U.Xmin - kMargin : U.Xmax + kMargin;
                    const bool beyond = A.x > B.x;
                    const bool aUsesU = minSide ? beyond : !beyond;
                    const _tagAARect_i& boxA = aUsesU ? U : BA;
                    const _tagAARect_i& boxB = aUsesU ? BB : U;
                    const float yA = PA.positive ? boxA.Ymax + kMargin : boxA.Ymin - kMargin;
                    const float yB = PB.positive ? boxB.Ymax + kMargin : boxB.Ymin - kMargin;
                    Set({{A.x, yA}, {X, yA}, {X, yB}, {B.x, yB}});
                }
            } else {
                _tagPoint_i c{};
                const Port& PH = PA.horizontal ? PA : PB;
                const Port& PV = PA.horizontal ? PB : PA;
                const _tagAARect_i& BH = PA.horizontal ? BA : BB;
                const _tagAARect_i& BV = PA.horizontal ? BB : BA;
                // One corner is enough only if neither port's ray runs into the other's box;
                // otherwise three bends go outside the union on both exit sides.
                if (TryElbowCorner(PA, PB, c) && IsClearOfBoxX(PH, BV) && IsClearOfBoxY(PV, BH)) {
                    Set({c});
                } else if (PA.horizontal) {
                    const float X1 = PA.positive ? U.Xmax + kMargin : U.Xmin - kMargin;
                    const float Y1 = PB.positive ? U.Ymax + kMargin : U.Ymin - kMargin;
                    Set({{X1, A.y}, {X1, Y1}, {B.x, Y1}});
                } else {
                    const float Y1 = PA.positive ? U.Ymax + kMargin : U.Ymin - kMargin;
                    const float X1 = PB.positive ? U.Xmax + kMargin : U.Xmin - kMargin;
                    Set({{A.x, Y1}, {X1, Y1}, {X1, B.y}});
                }
            }
            return;
        }
        const std::vector<float> xs = Lines(BA.Xmin, BA.Xmax, BB.Xmin, BB.Xmax, sumW, W);
        const std::vector<float> ys = Lines(BA.Ymin, BA.Ymax, BB.Ymin, BB.Ymax, sumH, H);
        // From here the boxes are apart on at least one axis. Perpendicular exits need one bend or
        // three, parallel ones two or four.
        if (PA.horizontal != PB.horizontal) {
            _tagPoint_i c{};
            if (TryElbowCorner(PA, PB, c) && IsLegClear(PA, BB, c, kMargin)) {
                Set({c});
                return;
            }
            const Port& PH = PA.horizontal ? PA : PB;
            const Port& PV = PA.horizontal ? PB : PA;
            const _tagAARect_i& BH = PA.horizontal ? BA : BB;
            const _tagAARect_i& BV = PA.horizontal ? BB : BA;
            // Keeps up to three lines at or past the port's own exit side, nearest first.
            auto beyond = [](const std::vector<float>& lines, bool positive, float lo, float hi) {
                std::vector<float> out;
                if (positive) {
                    for (float v : lines)
                        if (v >= hi && out.size() < 3)
                            out.push_back(v);
                } else {
                    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
                        if (*it <= lo && out.size() < 3)
                            out.push_back(*it);
                }
                return out;
            };
            const std::vector<float> cx = beyond(xs, PH.positive, BH.Xmin, BH.Xmax);
            const std::vector<float> cy = beyond(ys, PV.positive, BV.Ymin, BV.Ymax);
            bool chosen = false;
            float bestLen = kInf, bx = 0, by = 0;
            int accepted = 0;
            for (float x : cx)
                for (float y : cy) {
                    if (accepted >= 9)
                        break;
                    // Only the legs leaving the ports are tested against the other box; the two
                    // middle legs run on the candidate lines.
                    if (!IsHorizontalLegClear(PH, BV, {x, y}, kMargin) || !IsVerticalLegClear(PV, BH, {x, y}, kMargin))
                        continue;
                    ++accepted;
                    // Length of the whole route through (x, y). The strict comparison below keeps
                    // the first of equally long ones.
                    const float len = std::fabs(PH.p.x - x) + std::fabs(PH.p.y - y) + std::fabs(PV.p.x - x) +
                                      std::fabs(PV.p.y - y);
                    if (len < bestLen) {
                        bestLen = len;
                        bx = x;
                        by = y;
                        chosen = true;
                    }
                }
            if (!chosen) {
                // No clear pair: the free elbow keeps the route drawable.
                RouteFree(s, e);
                return;
            }
            // Bends must run from A to B, so the order depends on which of the two leaves
            // horizontally.
            if (PA.horizontal)
                Set({{bx, A.y}, {bx, by}, {B.x, by}});
            else
                Set({{A.x, by}, {bx, by}, {bx, B.y}});
            return;
        }
        if (PA.positive == PB.positive) {
            // Both leave the same way, so one line beyond both boxes joins them, provided neither
            // is blocked by the other's box.
            if (PA.horizontal && IsClearOfBoxX(PA, BB) && IsClearOfBoxX(PB, BA)) {
                const float X = PA.positive ? xs.back() : xs.front();
                Set({{X, A.y}, {X, B.y}});
                return;
            }
            if (!PA.horizontal && IsClearOfBoxY(PA, BB) && IsClearOfBoxY(PB, BA)) {
                const float Y = PA.positive ? ys.back() : ys.front();
                Set({{A.x, Y}, {B.x, Y}});
                return;
            }
        } else {
            // Three lines mean a gap on this axis, and the sign test means the ports face each
            // other across it. A at x = 100 leaving right and B at x = 160 leaving left meet on x
            // = 130.
            if (PA.horizontal && xs.size() == 3 && PA.positive == (A.x < B.x)) {
                const float m = (A.x + B.x) / 2;
                Set({{m, A.y}, {m, B.y}});
                return;
            }
            if (!PA.horizontal && ys.size() == 3 && PA.positive == (A.y < B.y)) {
                const float m = (A.y + B.y) / 2;
                Set({{A.x, m}, {B.x, m}});
                return;
            }
        }
        // Finds the nearest line past a box's exit side, or the outermost line if none qualifies.
        auto first_ge = [](const std::vector<float>& v, float t) {
            for (float x : v)
                if (x >= t)
                    return x;
            return v.back();
        };
        auto last_le = [](const std::vector<float>& v, float t) {
            for (auto it = v.rbegin(); it != v.rend(); ++it)
                if (*it <= t)
                    return *it;
            return v.front();
        };
        if (PA.horizontal) {
            const float xA = PA.positive ? first_ge(xs, BA.Xmax) : last_le(xs, BA.Xmin);
            const float xB = PB.positive ? first_ge(xs, BB.Xmax) : last_le(xs, BB.Xmin);
            float y;
            // Crosses through the gap between the boxes if there is one; otherwise takes the outer
            // line with the smaller summed distance from A and B, the front one on a tie.
            if (ys.size() == 3)
                y = ys[1];
            else
                y = (A.y - ys.front()) + (B.y - ys.front()) <= (ys.back() - A.y) + (ys.back() - B.y) ? ys.front()
                                                                                                    : ys.back();
            Set({{xA, A.y}, {xA, y}, {xB, y}, {xB, B.y}});
        } else {
            const float yA = PA.positive ? first_ge(ys, BA.Ymax) : last_le(ys, BA.Ymin);
            const float yB = PB.positive ? first_ge(ys, BB.Ymax) : last_le(ys, BB.Ymin);
            float x;
            if (xs.size() == 3)
                x = xs[1];
            else
                x = (A.x - xs.front()) + (B.x - xs.front()) <= (xs.back() - A.x) + (xs.back() - B.x) ? xs.front()
                                                                                                    : xs.back();
            Set({{A.x, yA}, {x, yA}, {x, yB}, {B.x, yB}});
        }
    }

    // Only the first m_count entries are in use.
    _tagPoint_i m_bends[4] = {};
    LONG m_count = 1;
};

class CCurvedConnector final : public CElbowConnector {
public:
    LONG GetKind() override { return 2; }

protected:
    void Write(SSubpath& path, _tagPoint_i start, _tagPoint_i end) override
    {
        const LONG n = m_count;
        if (n == 0) {
            path.LineTo(end.x, end.y, 1);
            return;
        }
        auto mid = [](_tagPoint_i a, _tagPoint_i b) { return _tagPoint_i{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
        _tagPoint_i prev = start;
        for (LONG i = 1; i <= n; ++i) {
            // Each bend yields one cubic, and neighbouring cubics join halfway between their
            // bends. From (0,0) with bends (50,0) and (50,40) to (100,40), the join is (50,20).
            const _tagPoint_i P = i == n ? end : mid(m_bends[i - 1], m_bends[i]);
            const _tagPoint_i bend = m_bends[i - 1];
            // Control points lie halfway towards the bend. Around that join they are (50,10) and
            // (50,30), in line with it, so the curve passes through without a kink.
            const _tagPoint_i c1 = mid(prev, bend), c2 = mid(P, bend);
            path.CubicTo(P.x, P.y, c1.x, c1.y, c2.x, c2.y, 1);
            prev = P;
        }
    }
};

} // namespace

CConnectorStrategy::~CConnectorStrategy() = default;

// The owner's ends must be set and its path created by now. The pointer is not owned; the
// connector holds the strategy and so outlives it.
HRESULT CConnectorStrategy::Attach(CConnectorStrategyOwner* owner)
{
    m_owner = owner;
    Route();
    return BuildPath();
}

// NaN marks a handle that does not exist. A caller that feeds it into an end point gets no bends,
// because the elbow's Route tests for NaN.
void CConnectorStrategy::GetHandle(LONG, _tagPoint_i& out)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    out = {nan, nan};
}

// Kinds other than 0 and 2 give the elbow, which reports kind 1 whatever was asked for.
std::unique_ptr<CConnectorStrategy> CreateConnectorStrategy(LONG kind)
{
    if (kind == 0)
        return std::make_unique<CStraightConnector>();
    if (kind == 2)
        return std::make_unique<CCurvedConnector>();
    return std::make_unique<CElbowConnector>();
}

} // namespace qvdraw
