/*
 * Turns a point dragged on a shape into new values for the variables that steer it, and turns
 * those values back into positions and integer coordinates. Each handle owns a position made of
 * formulas, and no inverse formula is available, so a drag writes trial values, looks where the
 * position lands, and solves a linear fit for the target. place_by_fractions builds a target point
 * and ends in drag_to, so both ways of moving a handle share one solver. The value set is shared
 * state: trials change it while they run, and a solver must put back or replace what it wrote. A
 * handle becomes reachable from its variables only after attach.
 */
#include "servers/qvdraw/shape-model/Handles.h"

#include "servers/qvdraw/shape-model/BuiltinGuides.h"
#include "servers/qvdraw/shape-model/Operators.h"

#include <cmath>
#include <limits>

namespace qvo::shapes {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool same(const TPtr<I_variable>& a, const TPtr<I_variable>& b)
{
    return same_entity(a.get(), b.get());
}

// Matches a stored variable; an empty stored variable matches nothing.
bool drives(const TPtr<I_variable>& stored, const TPtr<I_variable>& passed)
{
    return stored && same(stored, passed);
}

// Stores a solved value only when it is a number: a degenerate solve leaves the variable.
void set_finite(const TPtr<I_variable>& v, double value)
{
    if (v && std::isfinite(value))
        v->set(value);
}

// The trial points sit inside the limits, at 30%, 70% and 20% of the way from lo to hi. With
// limits 0 and 50000, trial1 gives 15000, trial2 gives 35000 and trial3 gives 10000.
double trial1(double lo, double hi)
{
    const double a = 0.7 * lo;
    const double b = 0.30000000000000004 * hi;
    return a + b;
}
double trial2(double lo, double hi)
{
    const double a = 0.3 * lo;
    const double b = 0.7 * hi;
    return a + b;
}
double trial3(double lo, double hi)
{
    const double a = 0.8 * lo;
    const double b = 0.19999999999999996 * hi;
    return a + b;
}

// The secant step through (s1, e1) and (s2, e2) solved for the target t.
double secant(double s1, double e1, double s2, double e2, double t)
{
    // Draws the line e = k * s + m through both samples and inverts it. Samples (15000, 30000) and
    // (35000, 70000) give k = 2 and m = 0, so t = 50000 answers 25000. If both samples land on the
    // same e, k is 0 and the division gives infinity or NaN, which callers must test for.
    const double d = s1 - s2;
    const double k = (e1 - e2) / d;
    const double m = (s1 * e2 - s2 * e1) / d;
    return (t - m) / k;
}

// Truncates toward zero and keeps the low 32 bits; non-finite or huge values give 0.
INT32 low_bits(double v)
{
    // The bound lies just under the INT64 limit, because converting a larger double to INT64 is
    // undefined. Within it, 4294967301.9 becomes 4294967301 and then 5.
    if (!std::isfinite(v) || std::fabs(v) >= 9.2e18)
        return 0;
    return static_cast<INT32>(static_cast<UINT32>(static_cast<UINT64>(static_cast<INT64>(v))));
}

TPtr<I_variable> clone_variable(const TPtr<I_clone_ctx>& ctx, const TPtr<I_variable>& v)
{
    if (!ctx || !v)
        return {};
    return query<I_variable>(ctx->clone_of(TPtr<I_entity>(v.get())));
}

} // namespace

// Moves a point along one or both axes. Either variable may be empty, and the solver is chosen by
// which ones are present. The limits only place the trial values; the solved result is not clamped
// to them.
class HANDLE_xy : public O_entity_root, public I_adjh, public I_cloneable {
public:
    HANDLE_xy(TPtr<I_values> values, TPtr<C_point> position, TPtr<I_variable> x, TPtr<I_variable> y,
              TPtr<I_value> min_x, TPtr<I_value> max_x, TPtr<I_value> min_y, TPtr<I_value> max_y)
        : m_values(std::move(values)), m_x(std::move(x)), m_y(std::move(y)), m_position(std::move(position)),
          m_min_x(std::move(min_x)), m_max_x(std::move(max_x)), m_min_y(std::move(min_y)), m_max_y(std::move(max_y))
    {
    }
    // Kept apart from the constructor because it hands out a counted pointer to this object. Both
    // callers hold the object in a TPtr first, so the temporary here is not the sole owner. The
    // variables then lead back to the handle, which is how IMP_ideal finds it through v->handle().
    void attach()
    {
        TPtr<I_adjh> self(static_cast<I_adjh*>(this));
        if (m_x)
            m_x->attach_handle(self);
        if (m_y)
            m_y->attach_handle(self);
    }

    INT32 kind() override { return 0; }
    TDPoint<double> position() override { return m_position ? m_position->evaluate() : TDPoint<double>{}; }

    void drag_to(const TDPoint<double>* target) override
    {
        if (!target)
            return;
        // The target and the sampled positions must go through the same scaling, otherwise the
        // solver would compare different units.
        const TDPoint<double> t = normalise(*target);
        if (m_x && !m_y)
            solve_one(m_x, m_min_x, m_max_x, t, true);
        else if (m_y && !m_x)
            solve_one(m_y, m_min_y, m_max_y, t, false);
        else if (m_x && m_y)
            solve_two(t);
    }

    INT32 coordinate_in(TPtr<I_variable> v, const TDRect<double>& from, const TDRect<double>& to) override
    {
        const TDPoint<double> p = position();
        if (same(m_x, v)) {
            // Rescales from one width to the other: p.x = 25 in a from width of 100 and a to width
            // of 2000 gives 0.25 and then 500.
            const double q = p.x / (from.x1 - from.x0);
            return low_bits(q * (to.x1 - to.x0));
        }
        if (same(m_y, v)) {
            const double q = p.y / (from.y1 - from.y0);
            return low_bits(q * (to.y1 - to.y0));
        }
        return 0;
    }

    double fraction_of(TPtr<I_variable> v, UINT32 c, INT32, const TDRect<double>& rect) override
    {
        if (same(m_x, v))
            return (double(c) - rect.x0) / (rect.x1 - rect.x0);
        if (same(m_y, v))
            return (double(c) - rect.y0) / (rect.y1 - rect.y0);
        // NaN marks a variable that belongs to neither axis of this handle.
        return kNaN;
    }

    void place_by_fractions(const TDRect<double>& rect, TPtr<I_variable> first, double f1, TPtr<I_variable> second,
                            double f2) override
    {
        // Starting from the current position lets an axis that gets no fraction keep its
        // coordinate. In a rectangle from 0 to 100, a fraction of 0.25 for the x variable changes
        // only p.x, to 25.
        TDPoint<double> p = position();
        auto apply = [&](const TPtr<I_variable>& v, double f) {
            // drives is used rather than same so that an absent axis cannot match an empty
            // argument, such as the empty second variable IMP_ideal passes for a single item.
            if (drives(m_x, v))
                p.x = rect.x0 + (rect.x1 - rect.x0) * f;
            else if (drives(m_y, v))
                p.y = rect.y0 + (rect.y1 - rect.y0) * f;
        };
        apply(first, f1);
        apply(second, f2);
        drag_to(&p);
    }

    TPtr<I_entity> clone(TPtr<I_clone_ctx> ctx) override
    {
        auto* copy = new FINAL_entity<HANDLE_xy>(
            ctx ? query<I_values>(ctx->clone_of(TPtr<I_entity>(m_values.get()))) : TPtr<I_values>(),
            ctx && m_position ? query<C_point>(ctx->clone_of(TPtr<I_entity>(m_position.get()))) : TPtr<C_point>(),
            clone_variable(ctx, m_x), clone_variable(ctx, m_y), clone_value(ctx, m_min_x), clone_value(ctx, m_max_x),
            clone_value(ctx, m_min_y), clone_value(ctx, m_max_y));
        // Takes ownership before attach, which creates and drops another pointer to the copy. The
        // variables attached to are the cloned ones, so the originals keep pointing to the
        // original handle.
        TPtr<I_entity> result(copy);
        copy->attach();
        return result;
    }

private:
    double guide(INT32 id) { return m_values ? eval(m_values->get(id)) : 0.0; }

    TDPoint<double> normalise(const TDPoint<double>& p)
    {
        // Maps the span from l to r, and from t to b, onto 0 to 100000. With l = 0 and r = 200, a
        // point at x = 50 becomes 25000.
        const double l = guide(guide_l);
        const double r = guide(guide_r);
        const double t = guide(guide_t);
        const double b = guide(guide_b);
        const double nx = (p.x - l) / (r - l);
        const double ny = (p.y - t) / (b - t);
        return {nx * 100000, ny * 100000};
    }

    // The normalised position with the variables set for a trial, restored afterwards.
    TDPoint<double> sample(const TPtr<I_variable>& a, double va, const TPtr<I_variable>& b, double vb)
    {
        // Callers check m_values beforehand, since it is used here without a test. The position
        // has to be evaluated between the writes and the restore: earlier it would miss the trial
        // values, later it would show the old ones.
        const INT32 snap = m_values->save();
        if (a)
            a->set(va);
        if (b)
            b->set(vb);
        const TDPoint<double> e = normalise(position());
        m_values->restore(snap);
        return e;
    }

    void solve_one(const TPtr<I_variable>& v, const TPtr<I_value>& lo_v, const TPtr<I_value>& hi_v,
                   const TDPoint<double>& target, bool along_x)
    {
        if (!m_values)
            return;
        const double lo = eval(lo_v);
        const double hi = eval(hi_v);
        const double s1 = trial1(lo, hi);
        const double s2 = trial2(lo, hi);
        // Only v changes between the two samples, so their difference along the chosen axis shows
        // the effect of v alone. If v has no effect on that axis, the secant is not finite and v
        // keeps its value.
        const TDPoint<double> p1 = sample(v, s1, {}, 0);
        const TDPoint<double> p2 = sample(v, s2, {}, 0);
        const double e1 = along_x ? p1.x : p1.y;
        const double e2 = along_x ? p2.x : p2.y;
        set_finite(v, secant(s1, e1, s2, e2, along_x ? target.x : target.y));
    }

    void solve_two(const TDPoint<double>& target)
    {
        if (!m_values)
            return;
        eval(m_min_x);
        eval(m_max_x);
        const double lo = eval(m_min_y);
        const double hi = eval(m_max_y);
        const double s1 = trial1(lo, hi);
        const double s2 = trial2(lo, hi);
        const double s3 = trial3(lo, hi);
        // Three trials are needed because each fitted row has three unknowns. The first two differ
        // only in u and the third also changes v, which keeps the points off a common line. For lo
        // = 0 and hi = 50000 they are (10000, 15000), (35000, 15000) and (15000, 35000), and det3
        // is 500000000.
        const double u[3] = {s3, s2, s1};
        const double v[3] = {s1, s1, s2};
        TDPoint<double> e[3];
        for (int i = 0; i < 3; ++i)
            e[i] = sample(m_x, u[i], m_y, v[i]);

        // Fits x' = ax u + bx v + cx and y' = ay u + by v + cy through the three trials.
        const double det3 = u[0] * (v[1] - v[2]) - v[0] * (u[1] - u[2]) + (u[1] * v[2] - u[2] * v[1]);
        // det3 is 0 when the trials lie on one line, for example when both limits are 0 and the
        // points coincide. The fit would then divide by zero, so it is skipped.
        bool fitted = std::isfinite(det3) && det3 != 0;
        double ax = 0, bx = 0, cx = 0, ay = 0, by = 0, cy = 0;
        if (fitted) {
            // Cramer's rule for one row: r0, r1 and r2 are the sampled coordinates, and a, b and c
            // are the two slopes and the offset.
            auto fit = [&](double r0, double r1, double r2, double& a, double& b, double& c) {
                a = (r0 * (v[1] - v[2]) - v[0] * (r1 - r2) + (r1 * v[2] - r2 * v[1])) / det3;
                b = (u[0] * (r1 - r2) - r0 * (u[1] - u[2]) + (u[1] * r2 - u[2] * r1)) / det3;
                c = (u[0] * (v[1] * r2 - v[2] * r1) - v[0] * (u[1] * r2 - u[2] * r1) + r0 * (u[1] * v[2] - u[2] * v[1])) /
                    det3;
            };
            fit(e[0].x, e[1].x, e[2].x, ax, bx, cx);
            fit(e[0].y, e[1].y, e[2].y, ay, by, cy);
        }
        const double dx = target.x - cx;
        const double dy = target.y - cy;
        // A determinant near zero means that both variables push the point along nearly the same
        // line, so the pair has no dependable joint solution.
        const double det = ax * by - bx * ay;
        if (fitted && std::fabs(det) > 0.0001) {
            // Inverts the fit for both variables together. With x' = 2u, y' = v and a target of
            // (50000, 30000), det is 2, nu is 25000 and nv is 30000.
            const double nu = (by * dx - bx * dy) / det;
            const double nv = (ax * dy - ay * dx) / det;
            // Both results are checked before either is stored, so the pair changes together or
            // not at all.
            if (std::isfinite(nu) && std::isfinite(nv)) {
                m_x->set(nu);
                m_y->set(nv);
            }
            return;
        }
        // Fallback that solves one axis at a time. The order matters: the y samples are taken with
        // the x value just stored.
        solve_one(m_x, m_min_x, m_max_x, target, true);
        solve_one(m_y, m_min_y, m_max_y, target, false);
    }

    TPtr<I_values> m_values;
    TPtr<I_variable> m_x;
    TPtr<I_variable> m_y;
    TPtr<C_point> m_position;
    TPtr<I_value> m_min_x;
    TPtr<I_value> m_max_x;
    TPtr<I_value> m_min_y;
    TPtr<I_value> m_max_y;
};

// Moves a point around the centre of the shape by an angle, a radius or both. The angle is
// computed directly from the target and clamped to its limits, while the radius is solved from two
// trials and not clamped.
class HANDLE_polar : public O_entity_root, public I_adjh, public I_cloneable {
public:
    HANDLE_polar(TPtr<I_values> values, TPtr<C_point> position, TPtr<I_variable> angle, TPtr<I_variable> radius,
                 TPtr<I_value> min_a, TPtr<I_value> max_a, TPtr<I_value> min_r, TPtr<I_value> max_r)
        : m_values(std::move(values)), m_angle(std::move(angle)), m_radius(std::move(radius)),
          m_position(std::move(position)), m_min_a(std::move(min_a)), m_max_a(std::move(max_a)),
          m_min_r(std::move(min_r)), m_max_r(std::move(max_r))
    {
    }
    void attach()
    {
        TPtr<I_adjh> self(static_cast<I_adjh*>(this));
        if (m_angle)
            m_angle->attach_handle(self);
        if (m_radius)
            m_radius->attach_handle(self);
    }

    INT32 kind() override { return 1; }
    TDPoint<double> position() override { return m_position ? m_position->evaluate() : TDPoint<double>{}; }

    void drag_to(const TDPoint<double>* target) override
    {
        if (!target || !m_values)
            return;
        // Read before any variable changes, because missing limits are fixed from where the handle
        // stands now.
        const TDPoint<double> now = position();
        // One missing limit replaces both with the same constant, so the clamp below pins the
        // angle to its present value. The constants stay in the members, and later drags reuse
        // them instead of measuring again.
        if (!m_min_a || !m_max_a) {
            m_min_a = m_max_a = m_values->create_constant(0, angle_units(angle_rad(now)));
        }
        if (!m_min_r || !m_max_r) {
            m_min_r = m_max_r = m_values->create_constant(0, distance(now));
        }
        double a = angle_units(angle_rad(*target));
        const double lo_a = eval(m_min_a);
        const double hi_a = eval(m_max_a);
        // The negated comparisons also catch NaN, which would pass a plain a < lo_a test. With
        // limits 0 and 5400000, a target at 120 degrees is about 7200000 and ends as 5400000. If
        // the limits are reversed, hi_a wins because it is tested last.
        if (!(a > lo_a))
            a = lo_a;
        if (!(a < hi_a))
            a = hi_a;
        if (m_angle)
            set_finite(m_angle, a);
        // Runs after the angle is stored, so the trial positions are measured along the new
        // direction.
        if (m_radius) {
            const double lo = eval(m_min_r);
            const double hi = eval(m_max_r);
            const double s1 = trial1(lo, hi);
            const double s2 = trial2(lo, hi);
            // Expresses distances in 100000ths of the half width. The same factor must apply to
            // both samples and to the target, since the secant compares them.
            const double per = 100000 / eval(m_values->get_or_create(builtin_guide_id(u"wd2")));
            // The trials here are written straight into the variable without a snapshot, so the
            // old value is kept to put back when the secant is not finite.
            const double before = m_radius->evaluate();
            m_radius->set(s1);
            const double e1 = distance(position()) * per;
            m_radius->set(s2);
            const double e2 = distance(position()) * per;
            const double u = secant(s1, e1, s2, e2, distance(*target) * per);
            m_radius->set(std::isfinite(u) ? u : before);
        }
    }

    INT32 coordinate_in(TPtr<I_variable> v, const TDRect<double>& from, const TDRect<double>& to) override
    {
        const TDPoint<double> p = position();
        if (same(m_angle, v)) {
            // An angle travels as degrees in 16.16 fixed point, independent of both rectangles: 90
            // degrees becomes 5898240.
            const float deg = static_cast<float>(angle_rad(p) * rad_to_deg);
            return low_bits(static_cast<double>(deg) * 65536);
        }
        if (same(m_radius, v)) {
            // A radius scales with the width alone: a distance of 25 in a width of 100 becomes 500
            // in a width of 2000.
            const double q = distance(p) / (from.x1 - from.x0);
            return low_bits(q * (to.x1 - to.x0));
        }
        return 0;
    }

    double fraction_of(TPtr<I_variable> v, UINT32 c, INT32, const TDRect<double>& rect) override
    {
        if (same(m_angle, v)) {
            const INT32 fixed = static_cast<INT32>(c);
            // Drops the low nine bits, which leaves steps of 1/128 degree. Masking the magnitude
            // rounds both signs toward zero: -1000 becomes -512, while masking the negative number
            // itself would give -1024. INT64 is needed because the smallest INT32 has no positive
            // counterpart.
            const INT64 magnitude = (fixed < 0 ? -INT64(fixed) : INT64(fixed)) & ~INT64(0x1FF);
            const double deg = double(fixed < 0 ? -magnitude : magnitude) / 65536;
            // For the angle the result is in radians and not a share of the rectangle;
            // place_by_fractions takes it in that form.
            return deg * deg_to_rad;
        }
        if (same(m_radius, v))
            return double(c) / (rect.x1 - rect.x0);
        return kNaN;
    }

    void place_by_fractions(const TDRect<double>& rect, TPtr<I_variable> first, double f1, TPtr<I_variable> second,
                            double f2) override
    {
        const TDPoint<double> now = position();
        // The present angle and radius are the defaults, so a part that is not passed stays as it
        // is.
        double a = static_cast<float>(angle_rad(now));
        double r = distance(now);
        auto apply = [&](const TPtr<I_variable>& v, double f) {
            if (drives(m_angle, v))
                a = f;
            else if (drives(m_radius, v))
                r = (rect.x1 - rect.x0) * f;
        };
        apply(first, f1);
        apply(second, f2);
        const TDPoint<double> c = centre();
        // Back to a point, because drag_to accepts only points. Zero radians runs along x from the
        // centre, matching the reference direction in angle_rad when w lies to the right of the
        // centre.
        const TDPoint<double> target{c.x + r * std::cos(a), c.y + r * std::sin(a)};
        drag_to(&target);
    }

    TPtr<I_entity> clone(TPtr<I_clone_ctx> ctx) override
    {
        // Limits that an earlier drag fixed are cloned too, so the copy does not measure them
        // again from its own position.
        auto* copy = new FINAL_entity<HANDLE_polar>(
            ctx ? query<I_values>(ctx->clone_of(TPtr<I_entity>(m_values.get()))) : TPtr<I_values>(),
            ctx && m_position ? query<C_point>(ctx->clone_of(TPtr<I_entity>(m_position.get()))) : TPtr<C_point>(),
            clone_variable(ctx, m_angle), clone_variable(ctx, m_radius), clone_value(ctx, m_min_a),
            clone_value(ctx, m_max_a), clone_value(ctx, m_min_r), clone_value(ctx, m_max_r));
        TPtr<I_entity> result(copy);
        copy->attach();
        return result;
    }

private:
    TDPoint<double> centre()
    {
        if (!m_values)
            return {};
        return {eval(m_values->get_or_create(builtin_guide_id(u"hc"))),
                eval(m_values->get_or_create(builtin_guide_id(u"vc")))};
    }
    double distance(const TDPoint<double>& p)
    {
        const TDPoint<double> c = centre();
        const double dx = p.x - c.x;
        const double dy = p.y - c.y;
        return std::sqrt(dx * dx + dy * dy);
    }
    // The angle from the reference direction, in single precision radians.
    float angle_rad(const TDPoint<double>& p)
    {
        const TDPoint<double> c = centre();
        // The reference point is level with the centre at x = w, so ry is 0 and the angle grows
        // toward larger y. atan2 answers from -pi to pi, and 0 for a point exactly on the centre.
        const TDPoint<double> ref{eval(m_values ? m_values->get_or_create(guide_w) : TPtr<I_value>()), c.y};
        const double rx = ref.x - c.x;
        const double ry = ref.y - c.y;
        const double px = p.x - c.x;
        const double py = p.y - c.y;
        const double cross = rx * py - ry * px;
        const double dot = rx * px + ry * py;
        return static_cast<float>(std::atan2(cross, dot));
    }
    static double angle_units(float rad)
    {
        // DrawingML angles count 60000 to the degree, so a quarter turn is 5400000.
        const double deg = static_cast<double>(rad) * rad_to_deg;
        return deg * 60000;
    }

    TPtr<I_values> m_values;
    TPtr<I_variable> m_angle;
    TPtr<I_variable> m_radius;
    TPtr<C_point> m_position;
    TPtr<I_value> m_min_a;
    TPtr<I_value> m_max_a;
    TPtr<I_value> m_min_r;
    TPtr<I_value> m_max_r;
};

TPtr<I_adjh> create_xy_handle(TPtr<I_values> values, TPtr<C_point> position, TPtr<I_variable> x,
                              TPtr<I_value> min_x, TPtr<I_value> max_x, TPtr<I_variable> y, TPtr<I_value> min_y,
                              TPtr<I_value> max_y)
{
    if (!values || !position || (!x && !y))
        return {};
    // Must come before position is moved into the handle below. Both limits then share the point's
    // own value object, which is evaluated at each solve and is not a fixed number.
    if (!min_x || !max_x)
        min_x = max_x = position->x();
    if (!min_y || !max_y)
        min_y = max_y = position->y();
    auto* h = new FINAL_entity<HANDLE_xy>(std::move(values), std::move(position), std::move(x), std::move(y),
                                          std::move(min_x), std::move(max_x), std::move(min_y), std::move(max_y));
    TPtr<I_adjh> result(h);
    h->attach();
    return result;
}

TPtr<I_adjh> create_polar_handle(TPtr<I_values> values, TPtr<C_point> position, TPtr<I_variable> angle,
                                 TPtr<I_value> min_angle, TPtr<I_value> max_angle, TPtr<I_variable> radius,
                                 TPtr<I_value> min_radius, TPtr<I_value> max_radius)
{
    if (!values || !position || (!angle && !radius))
        return {};
    // Empty limits are accepted here, because drag_to fills them from the handle's position at
    // that time.
    auto* h = new FINAL_entity<HANDLE_polar>(std::move(values), std::move(position), std::move(angle),
                                             std::move(radius), std::move(min_angle), std::move(max_angle),
                                             std::move(min_radius), std::move(max_radius));
    TPtr<I_adjh> result(h);
    h->attach();
    return result;
}

} // namespace qvo::shapes
