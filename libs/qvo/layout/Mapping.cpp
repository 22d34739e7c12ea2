#include "libs/qvo/layout/Mapping.h"

#include <cmath>

namespace qvo {

float rotation_angle_between(const DPoint& c, const DPoint& a, const DPoint& b)
{
    const double ux = a.x - c.x, uy = a.y - c.y;
    const double vx = b.x - c.x, vy = b.y - c.y;
    const double cross = ux * vy - uy * vx;
    const double dot = ux * vx + uy * vy;
    return static_cast<float>(std::atan2(cross, dot)); // atan2(0, 0) is 0
}

D_rotation scaling_about(const DPoint& p, double sx, double sy)
{
    return rotation_from_parts(p, p, sx, sy, 0.0f);
}

D_rotation scaling_about(const DPoint& p, const DPoint& scale)
{
    return scaling_about(p, scale.x, scale.y);
}

D_rotation rotation_from_parts(const DPoint& c, const DPoint& o, double sx, double sy, float angle)
{
    D_rotation m;
    m.cx = c.x;
    m.cy = c.y;
    m.ox = o.x;
    m.oy = o.y;
    m.angle = angle;
    m.cos = static_cast<double>(std::cos(angle));
    m.sin = static_cast<double>(std::sin(angle));
    m.set_scale(sx, sy);
    return m;
}

D_rotation area_mapping(const DRect& view, const DRect& document)
{
    const DPoint cd{(document.x0 + document.x1) / 2, (document.y0 + document.y1) / 2};
    const DPoint cv{(view.x0 + view.x1) / 2, (view.y0 + view.y1) / 2};
    const double dw = document.x1 - document.x0, dh = document.y1 - document.y0;
    const double sx = std::fabs(dw) < 1e-7 ? 0.0 : (view.x1 - view.x0) / dw;
    const double sy = std::fabs(dh) < 1e-7 ? 0.0 : (view.y1 - view.y0) / dh;
    return rotation_from_parts(cd, cv, sx, sy, 0.0f);
}

} // namespace qvo
