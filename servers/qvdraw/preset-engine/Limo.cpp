#include "servers/qvdraw/preset-engine/Limo.h"

#include <cmath>

namespace qvo::shp {

TDPoint<double> map_point(const D_rotation& m, const TDPoint<double>& p)
{
    const double c = (p.x - m.cx) * m.sx;
    const double d = (p.y - m.cy) * m.sy;
    return {c * m.cos - d * m.sin + m.ox, c * m.sin + d * m.cos + m.oy};
}

TDPoint<double> unmap_point(const D_rotation& m, const TDPoint<double>& q)
{
    const double e = q.x - m.ox;
    const double f = q.y - m.oy;
    return {(e * m.cos + f * m.sin) * m.isx + m.cx, (f * m.cos - e * m.sin) * m.isy + m.cy};
}

D_rotation rect_to_rect(const TDRect<double>& s, const TDRect<double>& t)
{
    D_rotation m;
    m.cx = (s.x0 + s.x1) / 2;
    m.cy = (s.y0 + s.y1) / 2;
    m.ox = (t.x0 + t.x1) / 2;
    m.oy = (t.y0 + t.y1) / 2;
    m.cos = 1;
    m.sin = 0;
    const double sw = s.x1 - s.x0;
    const double sh = s.y1 - s.y0;
    m.sx = std::fabs(sw) < 1e-7 ? 0 : (t.x1 - t.x0) / sw;
    m.sy = std::fabs(sh) < 1e-7 ? 0 : (t.y1 - t.y0) / sh;
    m.isx = std::fabs(m.sx) < 1e-7 ? 0 : 1 / m.sx;
    m.isy = std::fabs(m.sy) < 1e-7 ? 0 : 1 / m.sy;
    m.angle = 0;
    return m;
}

namespace imp {

namespace {

constexpr TDRect<double> kDesign{0, 0, 21600, 21600};

class C_limo : public I_limo {
public:
    explicit C_limo(const TDRect<double>& frame)
    {
        m_map = rect_to_rect(kDesign, frame);
        m_mapped = map_point(m_map, m_limo);
    }
    C_limo(const TDRect<double>& frame, const TDPoint<double>& limo) : m_limo(limo)
    {
        m_enabled = m_saved = true;
        const double w = frame.x1 - frame.x0;
        const double h = frame.y1 - frame.y0;
        const double cx = (frame.x0 + frame.x1) / 2;
        const double cy = (frame.y0 + frame.y1) / 2;
        TDRect<double> target = frame;
        if (w / h > 1) {
            m_ex = (w - h) / 2;
            target.x0 = cx - h / 2;
            target.x1 = cx + h / 2;
        } else {
            m_ey = (h - w) / 2;
            target.y0 = cy - w / 2;
            target.y1 = cy + w / 2;
        }
        m_map = rect_to_rect(kDesign, target);
        m_mapped = map_point(m_map, m_limo);
    }

    void push_enabled(bool enabled) override
    {
        m_saved = m_enabled;
        m_enabled = enabled;
    }
    void pop_enabled() override { m_enabled = m_saved; }

    TDPoint<double> map(const TDPoint<double>& p) const override
    {
        TDPoint<double> q = map_point(m_map, p);
        if (std::fabs(q.x - m_mapped.x) > 2)
            q.x = shift(q.x, q.x, m_mapped.x, m_ex);
        if (std::fabs(q.y - m_mapped.y) > 2)
            q.y = shift(q.y, q.y, m_mapped.y, m_ey);
        return q;
    }
    TDPoint<double> map_curve_end(const TDPoint<double>& end, const TDPoint<double>& r1, const TDPoint<double>& r2,
                                  const TDPoint<double>& r3) const override
    {
        const TDPoint<double> a = map_point(m_map, r1), b = map_point(m_map, r2), c = map_point(m_map, r3);
        return decided(map_point(m_map, end), {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3});
    }
    TDPoint<double> map_line_end(const TDPoint<double>& end, const TDPoint<double>& reference) const override
    {
        return decided(map_point(m_map, end), map_point(m_map, reference));
    }
    TDPoint<double> map_shifted(const TDPoint<double>& p) const override
    {
        const TDPoint<double> q = map_point(m_map, p);
        return {shift(q.x, q.x, m_mapped.x, m_ex), shift(q.y, q.y, m_mapped.y, m_ey)};
    }
    TDPoint<double> unmap(const TDPoint<double>& q) const override
    {
        TDPoint<double> u = q;
        if (m_enabled) {
            if (u.x < m_mapped.x)
                u.x += m_ex;
            else if (u.x > m_mapped.x)
                u.x -= m_ex;
            if (u.y < m_mapped.y)
                u.y += m_ey;
            else if (u.y > m_mapped.y)
                u.y -= m_ey;
        }
        return unmap_point(m_map, u);
    }

    LONG add_ref() override { return ++m_refs; }
    LONG release() override
    {
        const LONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

private:
    // Moves v away from the limo coordinate by the excess, the side decided by `side`.
    double shift(double v, double side, double limo, double excess) const
    {
        if (!m_enabled)
            return v;
        if (side < limo)
            return v - excess;
        if (side > limo)
            return v + excess;
        return v;
    }
    TDPoint<double> decided(const TDPoint<double>& q, const TDPoint<double>& ref) const
    {
        TDPoint<double> out = q;
        const bool near_x = m_enabled && std::fabs(q.x - m_mapped.x) < 2;
        const bool near_y = m_enabled && std::fabs(q.y - m_mapped.y) < 2;
        out.x = shift(q.x, near_x ? ref.x : q.x, m_mapped.x, m_ex);
        out.y = shift(q.y, near_y ? ref.y : q.y, m_mapped.y, m_ey);
        return out;
    }

    TDPoint<double> m_limo{0, 0};
    TDPoint<double> m_mapped{0, 0};
    double m_ex = 0;
    double m_ey = 0;
    bool m_enabled = false;
    bool m_saved = false;
    D_rotation m_map;
    LONG m_refs = 0;
};

} // namespace

ref<I_limo> create_limo(const TDRect<double>& frame)
{
    return ref<I_limo>(new C_limo(frame));
}

ref<I_limo> create_limo(const TDRect<double>& frame, const TDPoint<double>& limo)
{
    return ref<I_limo>(new C_limo(frame, limo));
}

double C_handle::C_pos_val::value(const handle_ctx& c) const
{
    return c.calc ? c.calc->value(UINT32(m_value)) : 0;
}

double C_handle::C_pos_val::lower(const handle_ctx& c) const
{
    return c.calc ? c.calc->value(UINT32(m_lower)) : 0;
}

double C_handle::C_pos_val::set_component(const handle_ctx& c, double v) const
{
    if (!c.calc)
        return 0;
    if (!m_fixed) {
        if (m_upper != -1) {
            const double u = c.calc->value(UINT32(m_upper));
            if (u < v)
                v = u;
        }
        if (m_lower != -1) {
            const double l = c.calc->value(UINT32(m_lower));
            if (l > v)
                v = l;
        }
        c.calc->set_value(UINT32(m_value), v);
    }
    return c.calc->value(UINT32(m_value));
}

bool C_xy_handle::swapped(const handle_ctx& c) const
{
    return m_switch && (c.frame.x1 - c.frame.x0) / (c.frame.y1 - c.frame.y0) < 1;
}

TDPoint<double> C_xy_handle::position(const handle_ctx& c) const
{
    if (!m_x || !m_y || !c.limo)
        return {};
    const bool sw = swapped(c);
    const double xv = m_x->value(c);
    const double yv = m_y->value(c);
    if (!m_x->has_lower() || !m_y->has_lower())
        return c.limo->map_shifted(sw ? TDPoint<double>{yv, xv} : TDPoint<double>{xv, yv});
    const double xl = m_x->lower(c);
    const double yl = m_y->lower(c);
    const TDPoint<double> a = sw ? TDPoint<double>{yv, xv} : TDPoint<double>{xv, yv};
    const TDPoint<double> b = sw ? TDPoint<double>{yl, xl} : TDPoint<double>{xl, yl};
    return c.limo->map_line_end(a, b);
}

void C_xy_handle::set_position(const handle_ctx& c, const TDPoint<double>& p) const
{
    if (!m_x || !m_y || !c.limo)
        return;
    TDPoint<double> q = p;
    if (swapped(c))
        q = {c.frame.x0 + (p.y - c.frame.y0), c.frame.y0 + (p.x - c.frame.x0)};
    const TDPoint<double> d = c.limo->unmap(q);
    if (!c.narrow)
        m_x->set_component(c, d.x);
    if (!c.flat)
        m_y->set_component(c, d.y);
}

ref<C_handle::C_pos_val> create_pos_val(bool fixed, INT32 kept, INT32 value, INT32 lower, INT32 upper)
{
    if (fixed)
        lower = upper = value;
    return ref<C_handle::C_pos_val>(new FINAL_ref_count<C_handle::C_pos_val>(fixed, kept, value, lower, upper));
}

ref<C_handle> create_xy_handle(ref<C_handle::C_pos_val> x, ref<C_handle::C_pos_val> y, bool swap)
{
    return ref<C_handle>(new FINAL_ref_count<C_xy_handle>(std::move(x), std::move(y), swap));
}

} // namespace imp
} // namespace qvo::shp
