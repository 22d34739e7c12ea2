/*
 * Turns path commands into moves, lines and cubic curves on a tape. On draw a command reads its
 * arguments from the context's calculator, works in path coordinates and maps its points into the
 * frame. Arcs are cut into cubic pieces, which are sent from start to end or backwards. Commands
 * that continue from the pen read the context's current point but do not set it, so they depend on
 * the tape calls to keep it up to date. An extent command replaces the mapping, so it has to be
 * drawn before the commands it scales.
 */
#include "servers/qvdraw/preset-engine/DrawCmd.h"

#include <cmath>

namespace qvo::shp {

I_tape::~I_tape() = default;

namespace imp {

namespace {

constexpr double K = 3.14159265358979 / 180;
constexpr double R = 180 / 3.14159265358979;
// A sweep too large (or not a number) still draws a bounded number of pieces.
constexpr double kMaxPieces = 4096;

using point = TDPoint<double>;

int piece_count(double sweep)
{
    double n = std::ceil(sweep / 90);
    // The negated test catches a NaN as well as a sweep of 0, and one piece at least keeps the
    // angle list at the two entries that pieces needs. A sweep of 200 gives ceil(2.22) = 3.
    if (!(n >= 1))
        n = 1;
    // The cap has to come before the conversion, since converting a double too large for int is
    // undefined.
    if (n > kMaxPieces)
        n = kMaxPieces;
    return int(n);
}

// Brings a finite angle into 0 up to, but not including, 360: -450 gets two turns added and
// becomes 270. Infinity and NaN pass through; piece_count keeps the work bounded for them.
double wrap360(double a)
{
    if (!std::isfinite(a))
        return a;
    if (a < 0)
        a += 360 * std::ceil(-a / 360);
    return std::fmod(a, 360);
}

struct ellipse {
    double cx, cy, rx, ry;
    explicit ellipse(const TDRect<double>& b)
        : cx((b.x0 + b.x1) / 2), cy((b.y0 + b.y1) / 2), rx((b.x1 - b.x0) / 2), ry((b.y1 - b.y0) / 2)
    {
    }
    point at(double t) const { return {cx + rx * std::cos(t), cy + ry * std::sin(t)}; }
    point tangent(double t) const { return {-rx * std::sin(t), ry * std::cos(t)}; }
};

// Pieces over the angle list t (radians); the first point, then three points a piece.
std::vector<point> pieces(const ellipse& e, const std::vector<double>& t)
{
    std::vector<point> out;
    const size_t n = t.size() - 1;
    out.reserve(3 * n + 1);
    const point p0 = e.at(t[0]);
    const point p1 = e.at(t[1]);
    out.push_back(p0);
    // Coinciding first points, as after a sweep of 0, would make d zero below, so one piece
    // without length stands for the arc.
    if (std::hypot(p1.x - p0.x, p1.y - p0.y) < 1e-6) {
        const point mid{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2};
        out.push_back(mid);
        out.push_back(mid);
        out.push_back(p1);
        return out;
    }
    for (size_t i = 0; i < n; ++i) {
        const point pi = e.at(t[i]);
        const point pj = e.at(t[i + 1]);
        const point m = e.at((t[i] + t[i + 1]) / 2);
        // A cubic passes its middle at (pi + 3 c1 + 3 c2 + pj) / 8. Setting that equal to m, with
        // c1 = pi + lambda ti and c2 = pj + mu tj, leaves lambda ti + mu tj = v.
        const point v{(8 * m.x - 4 * (pi.x + pj.x)) / 3, (8 * m.y - 4 * (pi.y + pj.y)) / 3};
        const point ti = e.tangent(t[i]);
        const point tj = e.tangent(t[i + 1]);
        // Solves for lambda and mu by determinants. For the unit circle from 0 to 90 degrees v is
        // (0.5523, 0.5523) and d is 1, so the control points are (1, 0.5523) and (0.5523, 1).
        const double d = ti.x * tj.y - tj.x * ti.y;
        const double lambda = (v.x * tj.y - tj.x * v.y) / d;
        const double mu = (ti.x * v.y - ti.y * v.x) / d;
        out.push_back({pi.x + lambda * ti.x, pi.y + lambda * ti.y});
        out.push_back({pj.x + mu * tj.x, pj.y + mu * tj.y});
        out.push_back(pj);
    }
    return out;
}

// Both ends are set directly and only inner angles are stepped, so rounding cannot shift the end.
// From 0 to 200 in 3 pieces gives 0, 66.7, 133.3 and 200 degrees, held in radians.
std::vector<double> angles(double a, double e, double s, int n)
{
    std::vector<double> t(n + 1);
    t[0] = a * K;
    t[n] = e * K;
    for (int i = 1; i < n; ++i)
        t[i] = t[i - 1] + (s / n) * K;
    return t;
}

class cmd_base : public BASE_draw_cmd {
public:
    using BASE_draw_cmd::BASE_draw_cmd;
    LONG add_ref() override { return ++m_refs; }
    LONG release() override
    {
        const LONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

protected:
    // Arguments are evaluated anew on each draw, so a changed variable shows without rebuilding
    // the command. Without a calculator they read 0 but keep their number, so the length checks in
    // the commands still hold.
    std::vector<double> values(DRAW_CTX& c) const
    {
        std::vector<double> v;
        v.reserve(m_args.size());
        ref<A_calc> calc = c.calc();
        for (UINT32 id : m_args)
            v.push_back(calc ? calc->value(id) : 0.0);
        return v;
    }
    static point M(DRAW_CTX& c, const point& p) { return map_point(c.path_mapping(), p); }
    static point current(DRAW_CTX& c) { return unmap_point(c.path_mapping(), c.current_point()); }
    static void curve(DRAW_CTX& c, const point& end, const point& c1, const point& c2)
    {
        c.tape()->curve_to(c, M(c, end), M(c, c1), M(c, c2));
    }
    // Emits pieces as produced by arc_pieces (in order, or reversed).
    static void emit(DRAW_CTX& c, const std::vector<point>& pts, bool reversed)
    {
        // The list holds 3n + 1 points, and the pen must already stand on the first, or on the
        // last when reversed.
        const size_t n = (pts.size() - 1) / 3;
        if (!reversed) {
            for (size_t i = 0; i < n; ++i)
                curve(c, pts[3 * i + 3], pts[3 * i + 1], pts[3 * i + 2]);
        } else {
            // Backwards, a piece ends at its first point and its control points change places;
            // with two pieces the indices run 6 to 3 and then 3 to 0.
            for (size_t i = n; i-- > 0;)
                curve(c, pts[3 * i], pts[3 * i + 2], pts[3 * i + 1]);
        }
    }

private:
    LONG m_refs = 0;
};

struct DCMD_moveto final : cmd_base {
    using cmd_base::cmd_base;
    void draw(DRAW_CTX& c) const override
    {
        const auto v = values(c);
        if (v.size() >= 2)
            c.tape()->move_to(c, M(c, {v[0], v[1]}));
    }
};
struct DCMD_lineto final : cmd_base {
    using cmd_base::cmd_base;
    void draw(DRAW_CTX& c) const override
    {
        const auto v = values(c);
        for (size_t i = 0; i + 1 < v.size(); i += 2)
            c.tape()->line_to(c, M(c, {v[i], v[i + 1]}));
    }
};
struct DCMD_curveto final : cmd_base {
    using cmd_base::cmd_base;
    void draw(DRAW_CTX& c) const override
    {
        const auto v = values(c);
        for (size_t i = 0; i + 5 < v.size(); i += 6)
            curve(c, {v[i + 4], v[i + 5]}, {v[i], v[i + 1]}, {v[i + 2], v[i + 3]});
    }
};
struct DCMD_close final : cmd_base {
    using cmd_base::cmd_base;
    void draw(DRAW_CTX& c) const override { c.tape()->close(c); }
};
struct DCMD_end final : cmd_base {
    using cmd_base::cmd_base;
    void draw(DRAW_CTX& c) const override { c.tape()->end(c); }
};
struct DCMD_nofill final : cmd_base {
    using cmd_base::cmd_base;
    void draw(DRAW_CTX& c) const override { c.tape()->fill(c, 0); }
};
struct DCMD_nostroke final : cmd_base {
    using cmd_base::cmd_base;
    void draw(DRAW_CTX& c) const override { c.tape()->stroke(c, 0); }
};
struct DCMD_esc final : cmd_base {
    using cmd_base::cmd_base;
    void draw(DRAW_CTX& c) const override
    {
        const auto v = values(c);
        const double x = v.empty() ? 0 : v[0];
        // Converting a NaN or a value outside INT32 is undefined, so those become 0. A fraction is
        // cut off: 2.7 gives 2.
        const INT32 code = std::isfinite(x) && std::fabs(x) < 2147483648.0 ? INT32(x) : 0;
        c.tape()->escape(c, code);
    }
};
struct DCMD_rmove_or_line final : cmd_base {
    DCMD_rmove_or_line(std::vector<UINT32> a, bool move) : cmd_base(std::move(a)), m_move(move) {}
    void draw(DRAW_CTX& c) const override
    {
        const auto v = values(c);
        for (size_t i = 0; i + 1 < v.size(); i += 2) {
            // Read again for each pair, so offsets add up: from (10, 10) the pairs 5, 0 and 0, 5
            // lead to (15, 10) and (15, 15).
            const point p0 = current(c);
            const point p = M(c, {p0.x + v[i], p0.y + v[i + 1]});
            m_move ? c.tape()->move_to(c, p) : c.tape()->line_to(c, p);
        }
    }
    bool m_move;
};
struct DCMD_rcurveto final : cmd_base {
    using cmd_base::cmd_base;
    void draw(DRAW_CTX& c) const override
    {
        const auto v = values(c);
        for (size_t i = 0; i + 5 < v.size(); i += 6) {
            const point p0 = current(c);
            curve(c, {p0.x + v[i + 4], p0.y + v[i + 5]}, {p0.x + v[i], p0.y + v[i + 1]},
                  {p0.x + v[i + 2], p0.y + v[i + 3]});
        }
    }
};
// Draws quarter ellipses that leave along one axis and arrive along the other, swapping the axes
// from one to the next. From (0, 0) to (100, 100) with x first the control points are about (55.2,
// 0) and (100, 44.8).
struct DCMD_quadrant final : cmd_base {
    DCMD_quadrant(std::vector<UINT32> a, bool x_first) : cmd_base(std::move(a)), m_x_first(x_first) {}
    void draw(DRAW_CTX& c) const override
    {
        constexpr double k = 0.5522847498;
        constexpr double k2 = 0.4477152502;
        const auto v = values(c);
        bool x_first = m_x_first;
        for (size_t i = 0; i + 1 < v.size(); i += 2) {
            const point p0 = current(c);
            const double x = v[i];
            const double y = v[i + 1];
            if (x_first)
                curve(c, {x, y}, {p0.x * k2 + x * k, p0.y}, {x, y * k2 + p0.y * k});
            else
                curve(c, {x, y}, {p0.x, p0.y * k2 + y * k}, {x * k2 + p0.x * k, y});
            x_first = !x_first;
        }
    }
    bool m_x_first;
};
// The last pair is the end and those before it are quadratic control points; between two
// neighbouring controls the curve passes through their midpoint.
struct DCMD_qb final : cmd_base {
    using cmd_base::cmd_base;
    void draw(DRAW_CTX& c) const override
    {
        const auto v = values(c);
        const size_t pairs = v.size() / 2;
        if (pairs < 2)
            return;
        std::vector<point> pts;
        for (size_t i = 0; i < pairs; ++i)
            pts.push_back({v[2 * i], v[2 * i + 1]});
        const point end = pts.back();
        const size_t m = pairs - 1;
        point p = current(c);
        for (size_t i = 0; i < m; ++i) {
            const point ctl = pts[i];
            const point q = i + 1 < m ? point{(pts[i].x + pts[i + 1].x) / 2, (pts[i].y + pts[i + 1].y) / 2} : end;
            // Raises the quadratic to a cubic: from (0, 0) over (30, 30) to (60, 0) the control
            // points are (20, 20) and (40, 20), two thirds of the way towards ctl.
            curve(c, q, {(p.x + 2 * ctl.x) / 3, (p.y + 2 * ctl.y) / 3}, {(q.x + 2 * ctl.x) / 3, (q.y + 2 * ctl.y) / 3});
            p = q;
        }
    }
};
struct DCMD_x_extent final : cmd_base {
    using cmd_base::cmd_base;
    void draw(DRAW_CTX& c) const override
    {
        const auto v = values(c);
        if (v.size() < 2)
            return;
        c.path_mapping() = rect_to_rect({0, 0, v[0], v[1]}, c.frame());
    }
};
// A group is centre, radii, start and end angle in degrees. A line joins the pen to the arc's
// start, and the arc then runs towards growing angles.
struct DCMD_angleellipseto final : cmd_base {
    using cmd_base::cmd_base;
    void draw(DRAW_CTX& c) const override
    {
        const auto v = values(c);
        for (size_t i = 0; i + 5 < v.size(); i += 6) {
            const double cx = v[i], cy = v[i + 1], rx = v[i + 2], ry = v[i + 3];
            const TDRect<double> box{cx - rx, cy - ry, cx + rx, cy + ry};
            c.tape()->line_to(c, M(c, {cx + rx * std::cos(v[i + 4] * K), cy + ry * std::sin(v[i + 4] * K)}));
            emit(c, arc_pieces(box, v[i + 4], v[i + 5], false), false);
        }
    }
};
struct DCMD_angleellipse final : cmd_base {
    using cmd_base::cmd_base;
    void draw(DRAW_CTX& c) const override
    {
        const auto v = values(c);
        for (size_t i = 0, g = 0; i + 5 < v.size(); i += 6, ++g) {
            const double cx = v[i], cy = v[i + 1], rx = v[i + 2], ry = v[i + 3];
            double st = v[i + 4], en = v[i + 5];
            if (st < 0)
                st += 360;
            if (en < 0)
                en += 360;
            const TDRect<double> box{cx - rx, cy - ry, cx + rx, cy + ry};
            const point s = M(c, {cx + rx * std::cos(st * K), cy + ry * std::sin(st * K)});
            g == 0 ? c.tape()->move_to(c, s) : c.tape()->line_to(c, s);
            // Groups 1, 3 and so on follow growing angles, the others shrinking ones. For those
            // the arc is computed from en to st and sent backwards, so 90 to 0 in the first group
            // draws one quarter.
            if (g % 2 == 1)
                emit(c, arc_pieces(box, st, en, false), false);
            else
                emit(c, arc_pieces(box, en, st, true), true);
        }
    }
};
struct DCMD_arc_box final : cmd_base {
    DCMD_arc_box(std::vector<UINT32> a, bool clockwise, bool move_first)
        : cmd_base(std::move(a)), m_clockwise(clockwise), m_move_first(move_first)
    {
    }
    // Finds the ellipse parameter of the ray through (x, y) by shrinking the longer axis until the
    // ellipse is a circle. In a 200 by 100 box the offset (100, 50) becomes (50, 50), which is 45
    // degrees; the point need not lie on the ellipse.
    static double angle_of(double x, double y, double cx, double cy, double w, double h)
    {
        double u = x - cx;
        double t = y - cy;
        if (std::fabs(h) < std::fabs(w))
            u *= h / w;
        else
            t *= w / h;
        double a = std::atan2(t, u) * R;
        if (a < 0)
            a += 360;
        return a;
    }
    void draw(DRAW_CTX& c) const override
    {
        const auto v = values(c);
        for (size_t i = 0, g = 0; i + 7 < v.size(); i += 8, ++g) {
            const TDRect<double> box{v[i], v[i + 1], v[i + 2], v[i + 3]};
            const double cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
            const double w = box.x1 - box.x0, h = box.y1 - box.y0;
            const double st = angle_of(v[i + 4], v[i + 5], cx, cy, w, h);
            const double en = angle_of(v[i + 6], v[i + 7], cx, cy, w, h);
            const point s = M(c, ellipse(box).at(st * K));
            (m_move_first && g == 0) ? c.tape()->move_to(c, s) : c.tape()->line_to(c, s);
            if (m_clockwise)
                emit(c, arc_pieces(box, st, en, false), false);
            else
                emit(c, arc_pieces(box, en, st, true), true);
        }
    }
    bool m_clockwise;
    bool m_move_first;
};
struct DCMD_x_arcto final : cmd_base {
    using cmd_base::cmd_base;
    void draw(DRAW_CTX& c) const override
    {
        const auto v = values(c);
        for (size_t i = 0; i + 3 < v.size(); i += 4) {
            const double wr = v[i], hr = v[i + 1];
            const double st = v[i + 2] / 60000, sw = v[i + 3] / 60000;
            const point p0 = current(c);
            // Works back from the pen, taken to lie on the ellipse at st, to the centre: at (100,
            // 50) with radii 50 and st 0 the centre is (50, 50).
            const double cx = p0.x - wr * std::cos(st * K);
            const double cy = p0.y - hr * std::sin(st * K);
            const TDRect<double> box{cx - wr, cy - hr, cx + wr, cy + hr};
            c.tape()->line_to(c, M(c, ellipse(box).at(st * K)));
            emit(c, signed_pieces(box, st, sw), false);
        }
    }
};

} // namespace

// Runs from a towards growing angles to b: 350 to 10 gives a sweep of 20. Angles equal after
// wrapping, such as 0 and 360, give a sweep of 0.
std::vector<TDPoint<double>> arc_pieces(const TDRect<double>& box, double a, double b, bool)
{
    const double a1 = wrap360(a);
    const double b1 = wrap360(b);
    double s = b1 - a1;
    if (s < 0)
        s += 360;
    const int n = piece_count(s);
    // The end may pass 360 so that the last piece's middle falls inside the arc: between 350 and
    // 370 it is 360, where 350 and 10 would give 180.
    const double e = b1 - a1 < 0 ? b1 + 360 : b1;
    return pieces(ellipse(box), angles(a1, e, s, n));
}

std::vector<TDPoint<double>> signed_pieces(const TDRect<double>& box, double st, double sw)
{
    const double a1 = wrap360(st);
    double s = sw;
    if (s < -360 && std::isfinite(s))
        s += 360 * std::ceil((-360 - s) / 360);
    // The sign of the sweep sets the direction and only its size decides the number of pieces.
    // Unlike in arc_pieces a full turn is possible: 360 gives 4 pieces.
    const int n = piece_count(std::fabs(s));
    return pieces(ellipse(box), angles(a1, a1 + sw, s, n));
}

ref<DRAW_CTX> create_draw_ctx(ref<A_calc> calc, I_tape* tape, ref<I_limo> limo, const TDRect<double>& frame)
{
    return ref<DRAW_CTX>(new FINAL_ref_count<DRAW_CTX>(std::move(calc), tape, std::move(limo), frame));
}

// An unknown code gives an empty result, which the caller has to test for. Argument counts are not
// checked here; the draw methods skip incomplete groups.
ref<BASE_draw_cmd> create_draw_cmd(UINT32 code, std::vector<UINT32> a)
{
    BASE_draw_cmd* c = nullptr;
    switch (code) {
    case cmd_moveto: c = new DCMD_moveto(std::move(a)); break;
    case cmd_lineto: c = new DCMD_lineto(std::move(a)); break;
    case cmd_curveto: c = new DCMD_curveto(std::move(a)); break;
    case cmd_close: c = new DCMD_close(std::move(a)); break;
    case cmd_end: c = new DCMD_end(std::move(a)); break;
    case cmd_rmoveto: c = new DCMD_rmove_or_line(std::move(a), true); break;
    case cmd_rlineto: c = new DCMD_rmove_or_line(std::move(a), false); break;
    case cmd_rcurveto: c = new DCMD_rcurveto(std::move(a)); break;
    case cmd_nofill: c = new DCMD_nofill(std::move(a)); break;
    case cmd_nostroke: c = new DCMD_nostroke(std::move(a)); break;
    case cmd_angleellipseto: c = new DCMD_angleellipseto(std::move(a)); break;
    case cmd_angleellipse: c = new DCMD_angleellipse(std::move(a)); break;
    case cmd_arcto: c = new DCMD_arc_box(std::move(a), false, false); break;
    case cmd_arc: c = new DCMD_arc_box(std::move(a), false, true); break;
    case cmd_clockwise_arcto: c = new DCMD_arc_box(std::move(a), true, false); break;
    case cmd_clockwise_arc: c = new DCMD_arc_box(std::move(a), true, true); break;
    case cmd_qx: c = new DCMD_quadrant(std::move(a), true); break;
    case cmd_qy: c = new DCMD_quadrant(std::move(a), false); break;
    case cmd_qb: c = new DCMD_qb(std::move(a)); break;
    case cmd_esc: c = new DCMD_esc(std::move(a)); break;
    case cmd_x_extent: c = new DCMD_x_extent(std::move(a)); break;
    case cmd_x_arcto: c = new DCMD_x_arcto(std::move(a)); break;
    default: return {};
    }
    return ref<BASE_draw_cmd>(c);
}

} // namespace imp
} // namespace qvo::shp
