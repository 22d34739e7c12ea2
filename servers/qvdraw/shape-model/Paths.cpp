/*
 * Turns a shape's path definitions into calls on a tape. Drawing a list draws its paths in order;
 * each path resets the shared path_draw_state, works out its scale, announces itself with
 * begin_path and then runs its commands. Commands evaluate their points or values at draw time,
 * send scaled coordinates to the tape and leave the unscaled end point in the state, where a
 * following arc or quadratic curve picks it up. Cloning goes down the same tree, with the clone
 * context supplying the copies of the children.
 */
#include "servers/qvdraw/shape-model/Paths.h"

#include "servers/qvdraw/shape-model/Operators.h"

#include <cmath>

namespace qvo::shapes {

namespace path {

namespace {

// Converts path units to output units. The frame's left and top are not added here.
TDPoint<double> scaled(const path_draw_state& s, const TDPoint<double>& p)
{
    return {p.x * s.scale_x, p.y * s.scale_y};
}

TDPoint<double> eval_point(const TPtr<C_point>& p)
{
    return p ? p->evaluate() : TDPoint<double>{};
}

// Without a context or a point the copy gets a null point, which eval_point later turns into a
// default one.
TPtr<C_point> clone_point(const TPtr<I_clone_ctx>& ctx, const TPtr<C_point>& p)
{
    if (!ctx || !p)
        return {};
    return query<C_point>(ctx->clone_of(TPtr<I_entity>(p.get())));
}

} // namespace

class IMP_close : public O_entity_root, public I_draw_command, public I_cloneable {
public:
    // Leaves current_x and current_y alone, so a following arc or quadratic curve without a moveto
    // starts from the last point before the close.
    void draw(path_draw_state* s) override { s->tape->close_figure(*s); }
    TPtr<I_entity> clone(TPtr<I_clone_ctx>) override { return TPtr<I_entity>(new FINAL_entity<IMP_close>()); }
};

class IMP_moveto : public O_entity_root, public I_draw_command, public I_cloneable {
public:
    explicit IMP_moveto(TPtr<C_point> p) : m_point(std::move(p)) {}
    void draw(path_draw_state* s) override
    {
        const TDPoint<double> p = eval_point(m_point);
        s->tape->move_to(*s, scaled(*s, p));
        // The pen is stored unscaled, because arcs and quadratic curves compute in path units and
        // scale only their results. Storing scaled values would apply the scale twice.
        s->current_x = p.x;
        s->current_y = p.y;
    }
    TPtr<I_entity> clone(TPtr<I_clone_ctx> ctx) override
    {
        return TPtr<I_entity>(new FINAL_entity<IMP_moveto>(clone_point(ctx, m_point)));
    }

private:
    TPtr<C_point> m_point;
};

class IMP_lineto : public O_entity_root, public I_draw_command, public I_cloneable {
public:
    explicit IMP_lineto(TPtr<C_point> p) : m_point(std::move(p)) {}
    void draw(path_draw_state* s) override
    {
        const TDPoint<double> p = eval_point(m_point);
        // A path that opens with a line starts its figure at that point, so no stray line is drawn
        // from (0, 0).
        if (s->first_command)
            s->tape->move_to(*s, scaled(*s, p));
        else
            s->tape->line_to(*s, scaled(*s, p));
        s->current_x = p.x;
        s->current_y = p.y;
    }
    TPtr<I_entity> clone(TPtr<I_clone_ctx> ctx) override
    {
        return TPtr<I_entity>(new FINAL_entity<IMP_lineto>(clone_point(ctx, m_point)));
    }

private:
    TPtr<C_point> m_point;
};

class IMP_bezierto : public O_entity_root, public I_draw_command, public I_cloneable {
public:
    IMP_bezierto(TPtr<C_point> e, TPtr<C_point> c1, TPtr<C_point> c2)
        : m_end(std::move(e)), m_c1(std::move(c1)), m_c2(std::move(c2))
    {
    }
    void draw(path_draw_state* s) override
    {
        const TDPoint<double> e = eval_point(m_end);
        const TDPoint<double> c1 = eval_point(m_c1);
        const TDPoint<double> c2 = eval_point(m_c2);
        s->tape->curve_to(*s, scaled(*s, e), scaled(*s, c1), scaled(*s, c2));
        s->current_x = e.x;
        s->current_y = e.y;
    }
    TPtr<I_entity> clone(TPtr<I_clone_ctx> ctx) override
    {
        return TPtr<I_entity>(new FINAL_entity<IMP_bezierto>(clone_point(ctx, m_end), clone_point(ctx, m_c1),
                                                             clone_point(ctx, m_c2)));
    }

private:
    TPtr<C_point> m_end;
    TPtr<C_point> m_c1;
    TPtr<C_point> m_c2;
};

class IMP_quadbezto : public O_entity_root, public I_draw_command, public I_cloneable {
public:
    IMP_quadbezto(TPtr<C_point> e, TPtr<C_point> q) : m_end(std::move(e)), m_control(std::move(q)) {}
    void draw(path_draw_state* s) override
    {
        const TDPoint<double> e = eval_point(m_end);
        const TDPoint<double> q = eval_point(m_control);
        constexpr double third = 0.3333333333333333;
        // Raises the quadratic curve to a cubic of the same shape; each control is two thirds of
        // the way from an end point to q. Start (0, 0), q (3, 6) and end (6, 0) give c1 (2, 4) and
        // c2 (4, 4).
        const TDPoint<double> c1{(s->current_x + 2 * q.x) * third, (s->current_y + 2 * q.y) * third};
        const TDPoint<double> c2{(2 * q.x + e.x) * third, (2 * q.y + e.y) * third};
        s->tape->curve_to(*s, scaled(*s, e), scaled(*s, c1), scaled(*s, c2));
        s->current_x = e.x;
        s->current_y = e.y;
    }
    TPtr<I_entity> clone(TPtr<I_clone_ctx> ctx) override
    {
        return TPtr<I_entity>(new FINAL_entity<IMP_quadbezto>(clone_point(ctx, m_end), clone_point(ctx, m_control)));
    }

private:
    TPtr<C_point> m_end;
    TPtr<C_point> m_control;
};

class IMP_arcto : public O_entity_root, public I_draw_command, public I_cloneable {
public:
    IMP_arcto(TPtr<I_value> wr, TPtr<I_value> hr, TPtr<I_value> st, TPtr<I_value> sw)
        : m_wr(std::move(wr)), m_hr(std::move(hr)), m_start(std::move(st)), m_swing(std::move(sw))
    {
    }
    void draw(path_draw_state* s) override
    {
        const double wr = eval(m_wr);
        const double hr = eval(m_hr);
        const double st = eval(m_start);
        const double sw = eval(m_swing);
        const double st_rad = st / 60000 * 3.14159265358979 / 180;
        // The pen lies on the ellipse at the start angle, so stepping back from it gives the
        // centre. Pen (100, 50), both radii 50, start 0 and swing 5400000 give centre (50, 50) and
        // end point (50, 100).
        const double cx = s->current_x - wr * std::cos(st_rad);
        const double cy = s->current_y - hr * std::sin(st_rad);
        const TDRect<double> rect{cx - wr, cy - hr, cx + wr, cy + hr};
        const double a = st / 60000 * deg_to_rad + sw / 60000 * deg_to_rad;
        s->current_x = cx + wr * std::cos(a);
        s->current_y = cy + hr * std::sin(a);
        // arc_to_beziers divides by a determinant proportional to both radii, so an ellipse flat
        // in either direction is drawn as a straight line to the end point. The pen already holds
        // that point here.
        if (std::fabs(rect.x1 - rect.x0) > 0.0001 && std::fabs(rect.y1 - rect.y0) > 0.0001) {
            const std::vector<TDPoint<double>> pts = arc_to_beziers(rect, st / 60000, (st + sw) / 60000);
            // Point 0 is the pen's old position and is skipped. Each group of three is c1, c2,
            // end, whereas curve_to takes the end first.
            for (size_t i = 1; i + 2 < pts.size(); i += 3)
                s->tape->curve_to(*s, scaled(*s, pts[i + 2]), scaled(*s, pts[i]), scaled(*s, pts[i + 1]));
        } else {
            s->tape->line_to(*s, scaled(*s, {s->current_x, s->current_y}));
        }
    }
    TPtr<I_entity> clone(TPtr<I_clone_ctx> ctx) override
    {
        return TPtr<I_entity>(new FINAL_entity<IMP_arcto>(clone_value(ctx, m_wr), clone_value(ctx, m_hr),
                                                          clone_value(ctx, m_start), clone_value(ctx, m_swing)));
    }

private:
    TPtr<I_value> m_wr;
    TPtr<I_value> m_hr;
    TPtr<I_value> m_start;
    TPtr<I_value> m_swing;
};

class IMP_path : public O_entity_root, public I_path, public I_cloneable {
public:
    IMP_path(INT32 fill, bool extrusion_ok, bool stroke, double width, double height)
        : m_fill(fill), m_extrusion_ok(extrusion_ok), m_stroke(stroke), m_width(width), m_height(height)
    {
    }
    void draw(path_draw_state* s) override
    {
        s->current_x = 0;
        s->current_y = 0;
        s->first_command = true;
        s->scale_x = 1;
        s->scale_y = 1;
        // Both sizes must be non-zero for either axis to be scaled; otherwise path units pass
        // through unchanged. A frame 200 wide with unit_x 2 and a path width of 50 gives fw 100
        // and scale_x 2, so x = 50 lands at 100.
        if (std::fabs(m_width) > 0.0001 && std::fabs(m_height) > 0.0001) {
            const double fw = (s->frame_right - s->frame_left) / s->unit_x;
            const double fh = (s->frame_bottom - s->frame_top) / s->unit_y;
            s->scale_x = fw / m_width;
            s->scale_y = fh / m_height;
        }
        s->tape->begin_path(*s, m_fill, m_extrusion_ok, m_stroke);
        bool first = true;
        for (const auto& c : m_commands) {
            // Set again before each command, so only the first one sees true, whatever its kind.
            s->first_command = first;
            first = false;
            c->draw(s);
        }
    }
    void add_command(TPtr<I_draw_command> c) override
    {
        // Nulls are dropped here so that draw can call each entry unchecked. In clone, a command
        // the context cannot supply is likewise left out.
        if (c)
            m_commands.push_back(std::move(c));
    }
    TPtr<I_entity> clone(TPtr<I_clone_ctx> ctx) override
    {
        auto* copy = new FINAL_entity<IMP_path>(m_fill, m_extrusion_ok, m_stroke, m_width, m_height);
        // result holds the new object from here on; copy is just a typed pointer for calling
        // add_command. Without a context the copy has no commands.
        TPtr<I_entity> result(copy);
        if (ctx)
            for (const auto& c : m_commands)
                copy->add_command(query<I_draw_command>(ctx->clone_of(TPtr<I_entity>(c.get()))));
        return result;
    }

private:
    INT32 m_fill;
    bool m_extrusion_ok;
    bool m_stroke;
    double m_width;
    double m_height;
    std::vector<TPtr<I_draw_command>> m_commands;
};

class IMP_path_list : public O_entity_root, public I_path_list, public I_cloneable {
public:
    void draw(path_draw_state* s) override
    {
        // Each path resets pen and scale itself, so nothing carries over from the path before it.
        for (const auto& p : m_paths)
            p->draw(s);
    }
    void add_path(TPtr<I_path> p) override
    {
        if (p)
            m_paths.push_back(std::move(p));
    }
    TPtr<I_entity> clone(TPtr<I_clone_ctx> ctx) override
    {
        auto* copy = new FINAL_entity<IMP_path_list>();
        TPtr<I_entity> result(copy);
        if (ctx)
            for (const auto& p : m_paths)
                copy->add_path(query<I_path>(ctx->clone_of(TPtr<I_entity>(p.get()))));
        return result;
    }

private:
    std::vector<TPtr<I_path>> m_paths;
};

} // namespace path

// Splits an elliptic arc, angles in degrees, into cubics and returns 1 + 3n points. Unlike
// arc_bezier_points it keeps direction and whole turns: 0 to -270 gives three pieces stepping by
// -90, and 0 to 360 gives four pieces, 13 points.
std::vector<TDPoint<double>> arc_to_beziers(const TDRect<double>& rect, double a0, double a1)
{
    const double d = deg_to_rad;
    double span = std::ceil(std::fabs(a1 - a0) / 90);
    // A huge or not-a-number swing still gives a bounded number of pieces.
    if (!(span >= 1))
        span = 1;
    if (span > 4096)
        span = 4096;
    const int n = static_cast<int>(span);
    std::vector<double> angles(n + 1);
    angles[0] = a0 * d;
    // The end angle is set directly, so rounding in the repeated steps below does not move the
    // last point.
    angles[n] = a1 * d;
    const double step = (a1 - a0) / n * d;
    for (int i = 1; i < n; ++i)
        angles[i] = angles[i - 1] + step;

    const double cx = (rect.x0 + rect.x1) * 0.5;
    const double cy = (rect.y0 + rect.y1) * 0.5;
    const double rx = (rect.x1 - rect.x0) * 0.5;
    const double ry = (rect.y1 - rect.y0) * 0.5;
    auto at = [&](double t) { return TDPoint<double>{cx + rx * std::cos(t), cy + ry * std::sin(t)}; };

    std::vector<TDPoint<double>> out;
    out.reserve(3 * n + 1);
    TDPoint<double> p0 = at(angles[0]);
    out.push_back(p0);
    for (int i = 0; i < n; ++i) {
        const double t0 = angles[i];
        const double t1 = angles[i + 1];
        const TDPoint<double> p3 = at(t1);
        if (i == 0) {
            const double dx = p3.x - p0.x;
            const double dy = p3.y - p0.y;
            // A zero swing would make det below 0. Four points are still returned, so the caller's
            // loop emits one curve.
            if (std::sqrt(dx * dx + dy * dy) < 0.000001) {
                const TDPoint<double> mid{(p0.x + p3.x) * 0.5, (p0.y + p3.y) * 0.5};
                out.push_back(mid);
                out.push_back(mid);
                out.push_back(p3);
                return out;
            }
        }
        const TDPoint<double> m = at((t0 + t1) * 0.5);
        const TDPoint<double> T0{-rx * std::sin(t0), ry * std::cos(t0)};
        const TDPoint<double> T1{-rx * std::sin(t1), ry * std::cos(t1)};
        // R is what the two control arms must add up to for the cubic to pass through m, the arc's
        // own midpoint; k1 and k2 are their lengths along the end tangents.
        const TDPoint<double> R{(m.x * 8 - (p0.x + p3.x) * 4) / 3, (m.y * 8 - (p0.y + p3.y) * 4) / 3};
        const double det = T1.y * T0.x - T1.x * T0.y;
        const double k1 = (R.x * T1.y - T1.x * R.y) / det;
        const double k2 = (T0.x * R.y - R.x * T0.y) / det;
        out.push_back({p0.x + k1 * T0.x, p0.y + k1 * T0.y});
        out.push_back({p3.x + k2 * T1.x, p3.y + k2 * T1.y});
        out.push_back(p3);
        p0 = p3;
    }
    return out;
}

TPtr<I_draw_command> create_close()
{
    return TPtr<I_draw_command>(new FINAL_entity<path::IMP_close>());
}
TPtr<I_draw_command> create_moveto(TPtr<C_point> point)
{
    return TPtr<I_draw_command>(new FINAL_entity<path::IMP_moveto>(std::move(point)));
}
TPtr<I_draw_command> create_lineto(TPtr<C_point> point)
{
    return TPtr<I_draw_command>(new FINAL_entity<path::IMP_lineto>(std::move(point)));
}
// The four values share one type, so the compiler cannot catch a swap. Both angles are in 60000ths
// of a degree, and a negative swing reverses the direction.
TPtr<I_draw_command> create_arcto(TPtr<I_value> wr, TPtr<I_value> hr, TPtr<I_value> start, TPtr<I_value> swing)
{
    return TPtr<I_draw_command>(
        new FINAL_entity<path::IMP_arcto>(std::move(wr), std::move(hr), std::move(start), std::move(swing)));
}
// The end point comes before the controls, matching the constructor and the tape's curve_to.
TPtr<I_draw_command> create_bezierto(TPtr<C_point> end, TPtr<C_point> c1, TPtr<C_point> c2)
{
    return TPtr<I_draw_command>(new FINAL_entity<path::IMP_bezierto>(std::move(end), std::move(c1), std::move(c2)));
}
TPtr<I_draw_command> create_quadbezto(TPtr<C_point> end, TPtr<C_point> control)
{
    return TPtr<I_draw_command>(new FINAL_entity<path::IMP_quadbezto>(std::move(end), std::move(control)));
}
// A width or height of 0 means the path's coordinates are used without scaling.
TPtr<I_path> create_path(INT32 fill, bool extrusion_ok, bool stroke, double width, double height)
{
    return TPtr<I_path>(new FINAL_entity<path::IMP_path>(fill, extrusion_ok, stroke, width, height));
}
TPtr<I_path_list> create_path_list()
{
    return TPtr<I_path_list>(new FINAL_entity<path::IMP_path_list>());
}

} // namespace qvo::shapes
