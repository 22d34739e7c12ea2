#include "libs/qvo/core/Rotation.h"

#include <cmath>

namespace qvo {

namespace {
void set_angle(D_rotation& m, float angle)
{
    m.angle = angle;
    m.cos = static_cast<double>(std::cos(angle));
    m.sin = static_cast<double>(std::sin(angle));
}
} // namespace

void D_rotation::set_scale(double x, double y)
{
    sx = std::fabs(x) < 1e-7 ? 0.0 : x;
    sy = std::fabs(y) < 1e-7 ? 0.0 : y;
    isx = sx == 0.0 ? 0.0 : 1.0 / sx;
    isy = sy == 0.0 ? 0.0 : 1.0 / sy;
}

D_rotation D_rotation::about(const DPoint& c, float a)
{
    return from_centre_offset(c, c, a);
}

D_rotation D_rotation::from_centre_offset(const DPoint& c, const DPoint& o, float a)
{
    D_rotation m;
    m.cx = c.x;
    m.cy = c.y;
    m.ox = o.x;
    m.oy = o.y;
    set_angle(m, a);
    return m;
}

D_rotation D_rotation::from_parts(float a, double c, double s, const DPoint& offset, const D_rotation& centreOf,
                                  double x, double y)
{
    D_rotation m;
    m.angle = a;
    m.cos = c;
    m.sin = s;
    m.ox = offset.x;
    m.oy = offset.y;
    m.cx = centreOf.cx;
    m.cy = centreOf.cy;
    m.set_scale(x, y);
    return m;
}

D_rotation D_rotation::from_rects(const DRect& target, const DRect& source, float a)
{
    D_rotation m = from_centre_offset({(source.x0 + source.x1) / 2, (source.y0 + source.y1) / 2},
                                      {(target.x0 + target.x1) / 2, (target.y0 + target.y1) / 2}, a);
    const double sw = source.x1 - source.x0, sh = source.y1 - source.y0;
    m.set_scale(sw == 0 ? 0.0 : (target.x1 - target.x0) / sw, sh == 0 ? 0.0 : (target.y1 - target.y0) / sh);
    return m;
}

D_rotation D_rotation::compose(const D_rotation& outer, const D_rotation& inner)
{
    D_rotation m;
    m.cx = inner.cx;
    m.cy = inner.cy;
    const DPoint o = outer.apply({inner.ox, inner.oy});
    m.ox = o.x;
    m.oy = o.y;
    set_angle(m, outer.angle + inner.angle);
    m.set_scale(inner.sx * outer.sx, inner.sy * outer.sy);
    return m;
}

DPoint D_rotation::apply(const DPoint& p) const
{
    const double dx = p.x - cx, dy = p.y - cy;
    return {sx * dx * cos - sy * dy * sin + ox, sy * dy * cos + sx * dx * sin + oy};
}

DPoint D_rotation::unapply(const DPoint& p) const
{
    const double u = p.x - ox, v = p.y - oy;
    return {(u * cos + v * sin) * isx + cx, (v * cos - u * sin) * isy + cy};
}

DRect D_rotation::apply_to_rect(const DRect& r) const
{
    const DPoint c = apply({(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2});
    const double hw = std::fabs((r.x1 - r.x0) / 2 * sx), hh = std::fabs((r.y1 - r.y0) / 2 * sy);
    return {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
}

DRect D_rotation::unapply_to_rect(const DRect& r) const
{
    const DPoint c = unapply({(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2});
    const double hw = std::fabs((r.x1 - r.x0) / 2 * isx), hh = std::fabs((r.y1 - r.y0) / 2 * isy);
    return {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
}

DRect rotated_bounds(const DRect& r, float angle)
{
    const D_rotation m = D_rotation::about({(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}, angle);
    const DPoint p0 = m.apply({r.x0, r.y0});
    DRect b{p0.x, p0.y, p0.x, p0.y};
    for (const DPoint& c : {DPoint{r.x1, r.y0}, DPoint{r.x0, r.y1}, DPoint{r.x1, r.y1}}) {
        const DPoint p = m.apply(c);
        b.x0 = std::fmin(b.x0, p.x);
        b.y0 = std::fmin(b.y0, p.y);
        b.x1 = std::fmax(b.x1, p.x);
        b.y1 = std::fmax(b.y1, p.y);
    }
    return b;
}

} // namespace qvo
