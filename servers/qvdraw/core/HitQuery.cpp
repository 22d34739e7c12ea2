/*
 * Decides whether a point lies near a drawing's outline (1), inside it (2) or neither (0). Query
 * collects the subpaths, rejects far points by a bounding box, then tries the outline and, if the
 * attributes allow it, the interior. Lines are solved directly; for cubics both tests turn the
 * question into a polynomial in Bernstein form and leave its roots to CBernsteinRootFinder. The
 * point, squared tolerance and subpaths are members set by Query, so the helpers depend on it
 * having run.
 */
#include "servers/qvdraw/core/HitQuery.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qvdraw {

namespace {

// Bounds the recursion of Find when an interval never passes the flatness test.
constexpr int kMaxDepth = 64;

float Dist2(_tagPoint_i a, _tagPoint_i b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

_tagPoint_i NearestOnLine(_tagPoint_i p, _tagPoint_i a, _tagPoint_i b)
{
    const float ex = b.x - a.x, ey = b.y - a.y;
    const float len2 = ex * ex + ey * ey;
    // A segment of no length is its end point.
    if (len2 == 0)
        return b;
    // Position of the foot of the perpendicular along the segment. For p = (3, 4), a = (0, 0) and
    // b = (10, 0), t is 30 / 100 = 0.3 and the nearest point is (3, 0).
    const float t = ((p.x - a.x) * ex + (p.y - a.y) * ey) / len2;
    if (t < 0)
        return a;
    if (t > 1)
        return b;
    return {a.x + t * ex, a.y + t * ey};
}

// De Casteljau's scheme in place: each round leaves one point fewer, and w[i] can be overwritten
// because only w[i + 1] and later are still to be read.
_tagPoint_i Bezier(const _tagPoint_i v[4], float t)
{
    _tagPoint_i w[4] = {v[0], v[1], v[2], v[3]};
    for (int j = 1; j <= 3; ++j)
        for (int i = 0; i <= 3 - j; ++i)
            w[i] = {(1 - t) * w[i].x + t * w[i + 1].x, (1 - t) * w[i].y + t * w[i + 1].y};
    return w[0];
}

float Bernstein3(const float c[4], float t)
{
    const float s = 1 - t;
    return c[0] * s * s * s + 3 * c[1] * s * s * t + 3 * c[2] * s * t * t + c[3] * t * t * t;
}

} // namespace

// ---- root finder ----

CBernsteinRootFinder::CBernsteinRootFinder(int degree, float tolerance) : m_degree(degree), m_tolerance(tolerance) {}

CBernsteinRootFinder::~CBernsteinRootFinder() = default;

// Takes m_degree + 1 Bernstein coefficients and treats them as the heights of a control polygon at
// evenly spaced x from 0 to 1, so the x of a zero is the parameter itself. The degree must be 1 to
// 5 to fit the six-element arrays. Each call discards the previous roots.
int CBernsteinRootFinder::FindRoots(const float* b)
{
    m_count = 0;
    float xs[6], ys[6];
    for (int i = 0; i <= m_degree; ++i) {
        xs[i] = float(i) / float(m_degree);
        ys[i] = b[i];
    }
    Find(xs, ys, 0);
    return m_count;
}

// The caller's array needs room for as many roots as the degree.
int CBernsteinRootFinder::GetRoots(float* out) const
{
    std::copy(m_roots, m_roots + m_count, out);
    return m_count;
}

void CBernsteinRootFinder::Find(const float* xs, const float* ys, int depth)
{
    const int D = m_degree;
    int crossings = 0;
    for (int i = 0; i < D; ++i) {
        // A polynomial in this form has no more roots than its coefficients have sign changes, so
        // no change ends the search. Zero counts as positive: for heights 0, 1, 2, 3 the root at
        // the very start is not reported, and a root exactly on a split is found in one half only.
        const int s0 = ys[i] < 0 ? -1 : 1, s1 = ys[i + 1] < 0 ? -1 : 1;
        if (s0 != s1)
            ++crossings;
    }
    if (crossings == 0)
        return;
    auto push = [&](float r) {
        if (m_count < D)
            m_roots[m_count++] = r;
    };
    if (depth >= kMaxDepth) {
        push((xs[0] + xs[D]) / 2);
        return;
    }
    // With a single sign change there is just one root, so a chord may stand in for the curve.
    if (crossings == 1) {
        // Flat enough: the polygon lies between two lines parallel to the chord close enough at y = 0.
        const float A = ys[0] - ys[D], B = xs[D] - xs[0], C = xs[0] * ys[D] - xs[D] * ys[0];
        // The chord is the line A·x + B·y + C = 0. Below, s is the signed square of a control
        // point's distance from it, and the square root of s · ab turns that back into the line's
        // offset d.
        const float ab = A * A + B * B;
        float above = 0, below = 0;
        for (int i = 1; i < D; ++i) {
            const float v = A * xs[i] + B * ys[i] + C;
            const float s = ab > 0 ? v * std::fabs(v) / ab : 0;
            above = std::max(above, s);
            below = std::min(below, s);
        }
        // The two lines A·x + B·y + C = d cross y = 0 at x = (d - C) / A.
        bool flat = false;
        if (A != 0) {
            const float d1 = std::copysign(std::sqrt(std::fabs(above) * ab), above);
            const float d2 = std::copysign(std::sqrt(std::fabs(below) * ab), below);
            const float x1 = (d1 - C) / A, x2 = (d2 - C) / A;
            flat = 0.5f * std::fabs(x1 - x2) < m_tolerance;
        }
        if (flat) {
            // Where the chord meets zero: from (0, -1) to (1, 3), dy is 4 and the root is 0 + 1 /
            // 4 = 0.25.
            const float dy = ys[D] - ys[0];
            push(dy != 0 ? xs[0] - ys[0] * (xs[D] - xs[0]) / dy : (xs[0] + xs[D]) / 2);
            return;
        }
    }
    // Split at one half (de Casteljau).
    float wx[6][6], wy[6][6];
    for (int i = 0; i <= D; ++i) {
        wx[0][i] = xs[i];
        wy[0][i] = ys[i];
    }
    for (int j = 1; j <= D; ++j)
        for (int i = 0; i <= D - j; ++i) {
            wx[j][i] = 0.5f * (wx[j - 1][i] + wx[j - 1][i + 1]);
            wy[j][i] = 0.5f * (wy[j - 1][i] + wy[j - 1][i + 1]);
        }
    float lx[6], ly[6], rx[6], ry[6];
    // The first entry of each row forms the left half's polygon and the last entry the right
    // half's. They share wx[D][0], the point on the curve at the split.
    for (int j = 0; j <= D; ++j) {
        lx[j] = wx[j][0];
        ly[j] = wy[j][0];
        rx[j] = wx[D - j][j];
        ry[j] = wy[D - j][j];
    }
    // Left before right, so the roots come out in ascending order.
    Find(lx, ly, depth + 1);
    Find(rx, ry, depth + 1);
}

// ---- query ----

CHitQuery::CHitQuery() : m_degree5(5, std::ldexp(1.0f, -65)), m_degree3(3, std::ldexp(1.0f, -65)) {}

int CHitQuery::Query(IHitQueryClient* source, _tagPoint_i point, float tolerance)
{
    m_point = point;
    m_tol2 = tolerance * tolerance;
    if (!source)
        return 0;
    // A query object can be used again, so the parts of the previous drawing must go first.
    m_subpaths.clear();
    source->CollectParts(m_subpaths);
    IAttributeSet* set = source->HitAttributes();
    if (!set || m_subpaths.empty())
        return 0;
    const float inf = std::numeric_limits<float>::infinity();
    float l = inf, t = inf, r = -inf, b = -inf;
    auto add = [&](float x, float y) {
        l = std::min(l, x);
        r = std::max(r, x);
        t = std::min(t, y);
        b = std::max(b, y);
    };
    for (const SSubpath* s : m_subpaths) {
        add(s->start->x, s->start->y);
        for (const SSegment* seg : s->segments) {
            add(seg->end->x, seg->end->y);
            // A cubic stays within the hull of its control points, so adding them makes the box
            // enclose the curve without finding its extremes.
            if (seg->kind == 1) {
                add(seg->control1.x, seg->control1.y);
                add(seg->control2.x, seg->control2.y);
            }
        }
    }
    for (float* side : {&l, &t, &r, &b})
        if (std::isinf(*side))
            *side = 0;
    l -= tolerance;
    t -= tolerance;
    r += tolerance;
    b += tolerance;
    // Written as a negated conjunction so that a NaN coordinate is rejected too. Points exactly on
    // the widened box count as outside.
    if (!(point.x > l && point.x < r && point.y > t && point.y < b))
        return 0;
    // The outline wins over the interior, and this test reads no attributes.
    if (OutlineHit())
        return 1;
    auto isSet = [&](LONG id) {
        LONG_PTR v = 0;
        return set->GetAttribute(id, 1, &v) == S_OK && v != 0;
    };
    LONG_PTR flags = 0;
    // Any one of the three attributes opens the interior to hits; 447 counts by its lowest bit,
    // the other two by being nonzero.
    const bool interior = isSet(443) || (set->GetAttribute(447, 1, &flags) == S_OK && (flags & 1)) || isSet(260);
    if (!interior)
        return 0;
    LONG_PTR rule = 0;
    if (set->GetAttribute(1000, 1, &rule) != S_OK)
        return 0;
    return InteriorHit(LONG(rule), isSet(1001)) ? 2 : 0;
}

bool CHitQuery::OutlineHit() const
{
    const _tagPoint_i P = m_point;
    for (const SSubpath* s : m_subpaths) {
        for (size_t i = 0; i < s->segments.size(); ++i) {
            const SNode* a = s->StartOf(i);
            const SSegment* seg = s->segments[i];
            const _tagPoint_i A{a->x, a->y}, B{seg->end->x, seg->end->y};
            _tagPoint_i Q;
            // Kind 1 is a cubic; every other kind is treated as a straight line.
            if (seg->kind == 1) {
                const _tagPoint_i v[4] = {A, seg->control1, seg->control2, B};
                // Nearest point by the degree-5 polynomial of the distance's derivative.
                float c[4][2], d[3][2];
                // At the nearest inner point, the vector from P to the curve is perpendicular to
                // the tangent. c holds the curve relative to P and d its derivative, so the zeros
                // of their dot product are the candidates.
                for (int k = 0; k < 4; ++k) {
                    c[k][0] = v[k].x - P.x;
                    c[k][1] = v[k].y - P.y;
                }
                for (int k = 0; k < 3; ++k) {
                    d[k][0] = 3 * (v[k + 1].x - v[k].x);
                    d[k][1] = 3 * (v[k + 1].y - v[k].y);
                }
                // Weights for multiplying a quadratic by a cubic in Bernstein form: C(2,j) ·
                // C(3,i) / C(5,i+j). For j = 0 and i = 1 that is 1 · 3 / 5 = 0.6.
                static constexpr float z[3][4] = {{1.0f, 0.6f, 0.3f, 0.1f}, {0.4f, 0.6f, 0.6f, 0.4f},
                                                  {0.1f, 0.3f, 0.6f, 1.0f}};
                float w[6] = {};
                for (int k = 0; k <= 5; ++k)
                    for (int j = std::max(0, k - 3); j <= std::min(k, 2); ++j) {
                        const int ii = k - j;
                        w[k] += (d[j][0] * c[ii][0] + d[j][1] * c[ii][1]) * z[j][ii];
                    }
                CBernsteinRootFinder finder(5, std::ldexp(1.0f, -65));
                const int n = finder.FindRoots(w);
                float roots[5];
                finder.GetRoots(roots);
                // The ends compete as well, since the nearest point may be an end where the
                // derivative is not zero.
                float best = Dist2(A, P), bestT = 0;
                for (int k = 0; k < n; ++k) {
                    const float dd = Dist2(Bezier(v, roots[k]), P);
                    if (dd < best) {
                        best = dd;
                        bestT = roots[k];
                    }
                }
                if (Dist2(B, P) < best)
                    bestT = 1;
                Q = Bezier(v, bestT);
            } else {
                Q = NearestOnLine(P, A, B);
            }
            // Strictly less: with tolerance 2, a distance of exactly 2 misses, and tolerance 0
            // never hits.
            if (Dist2(Q, P) < m_tol2)
                return true;
        }
    }
    return false;
}

int CHitQuery::Crossings(const _tagPoint_i& a, const _tagPoint_i& b, bool nonZero) const
{
    const float ex = b.x - a.x, ey = b.y - a.y;
    const float wx = m_point.x - a.x, wy = m_point.y - a.y;
    const float den = ey - ex;
    // The ray runs along (1, 1): an edge counts when the point's y - x lies in the half-open
    // range of its ends', so that a ray through a corner counts the two edges there once.
    const float ua = a.y - a.x, ub = b.y - b.x, up = m_point.y - m_point.x;
    if ((ua <= up) == (ub <= up) || std::fabs(den) < 1e-5f)
        return 0;
    // Solves a + s·e = P + r·(1, 1). For P = (0, 0), a = (2, 0) and b = (0, 2), den is 4, s is 0.5
    // and r is 1, so the ray meets the edge at (1, 1). A negative r lies behind the point.
    const float s = (wy - wx) / den;
    const float r = (wy * ex - wx * ey) / den;
    if (s < 0 || s > 1 || r < 0)
        return 0;
    if (!nonZero)
        return 1;
    // Crossing point minus P, crossed with the edge direction.
    const float qx = a.x + s * ex - m_point.x, qy = a.y + s * ey - m_point.y;
    return ex * (-qy) - ey * (-qx) > 0 ? 1 : -1;
}

// g is the curve's signed offset from the diagonal through P, so its roots are where the curve
// meets that line; the height h then tells the ray from its backward extension. Since g >= 0 means
// y - x is at most the point's, the finder's treatment of zero matches the half-open rule in
// Crossings where a line joins a curve.
int CHitQuery::CubicCrossings(const _tagPoint_i v[4], bool nonZero)
{
    float g[4], hy[4];
    for (int i = 0; i < 4; ++i) {
        g[i] = (v[i].x - m_point.x) - (v[i].y - m_point.y);
        hy[i] = v[i].y - m_point.y;
    }
    const int n = m_degree3.FindRoots(g);
    float roots[3];
    m_degree3.GetRoots(roots);
    int total = 0;
    for (int k = 0; k < n; ++k) {
        const float t = roots[k];
        const float h = Bernstein3(hy, t);
        if (!nonZero) {
            if (h > 0)
                ++total;
            continue;
        }
        if (t < 0 || t > 1 || h < 0)
            continue;
        const float s = 1 - t;
        const float dx = 3 * (s * s * (v[1].x - v[0].x) + 2 * s * t * (v[2].x - v[1].x) + t * t * (v[3].x - v[2].x));
        const float dy = 3 * (s * s * (v[1].y - v[0].y) + 2 * s * t * (v[2].y - v[1].y) + t * t * (v[3].y - v[2].y));
        const _tagPoint_i q = Bezier(v, t);
        const float qx = m_point.x - q.x, qy = m_point.y - q.y;
        // The same sign rule as in Crossings, with the curve's tangent as the edge direction, so
        // both kinds of segment can be summed.
        total += dx * qy - dy * qx > 0 ? 1 : -1;
    }
    return total;
}

bool CHitQuery::InteriorHit(LONG rule, bool closeOpen)
{
    // Rule 1 takes the parity of the crossings, 2 and -1 the signed sum; other values never hit.
    // Inside two nested loops drawn the same way the total is 2 or -2 when signed: even-odd says
    // outside, nonzero says inside.
    const bool evenOdd = rule == 1;
    const bool nonZero = rule == 2 || rule == -1;
    if (!evenOdd && !nonZero)
        return false;
    int total = 0;
    for (const SSubpath* s : m_subpaths) {
        for (size_t i = 0; i < s->segments.size(); ++i) {
            const SNode* a = s->StartOf(i);
            const SSegment* seg = s->segments[i];
            const _tagPoint_i A{a->x, a->y}, B{seg->end->x, seg->end->y};
            if (seg->kind == 1) {
                const _tagPoint_i v[4] = {A, seg->control1, seg->control2, B};
                total += CubicCrossings(v, nonZero);
            } else {
                total += Crossings(A, B, nonZero);
            }
        }
        // An open subpath gets its missing last edge here for the count alone; the outline test
        // does not see it.
        if (!s->closed && closeOpen && !s->segments.empty()) {
            const SNode* last = s->segments.back()->end;
            total += Crossings({last->x, last->y}, {s->start->x, s->start->y}, nonZero);
        }
    }
    return evenOdd ? (total % 2) != 0 : total != 0;
}

} // namespace qvdraw
