/*
 * Computes where drag handles sit on a turned rectangle and what rectangle or angle a drag gives.
 * The functions keep no state: each result comes from the pose at the start of the drag and the
 * current pointer, so repeated moves add up no rounding errors. A resize turns the pointer back
 * into the unturned frame, moves the edges there, and then shifts the result so that it fits once
 * turned about its new centre.
 */
#include "libs/qvo/layout/AnchorDrag.h"

#include "libs/qvo/layout/Mapping.h"

#include <cmath>

namespace qvo {

DPoint handle_point(LONG kind, const DRect& r, double s)
{
    const double mx = r.x0 * 0.5 + r.x1 * 0.5;
    const double my = r.y0 * 0.5 + r.y1 * 0.5;
    switch (kind) {
    case handle_top_left: return {r.x0, r.y0};
    case handle_top_right: return {r.x1, r.y0};
    case handle_bottom_left: return {r.x0, r.y1};
    case handle_bottom_right: return {r.x1, r.y1};
    case handle_top: return {mx, r.y0};
    case handle_left: return {r.x0, my};
    case handle_bottom: return {mx, r.y1};
    case handle_right: return {r.x1, my};
    // The rotation handle, and any unknown kind, lands above the middle of the top edge: with y0
    // at 100 and s at 2 it stands at 80.
    default: return {mx, r.y0 - 10 * s};
    }
}

double handle_half_size(LONG kind, double s)
{
    // At scale 1 an edge handle spans 6 units and a corner or rotation handle 8.
    return kind >= handle_top && kind <= handle_right ? 3 * s : 3 * s + 1;
}

DPoint handle_centre(LONG kind, const DRect& r, float angle, double s)
{
    const D_rotation turn = D_rotation::about({(r.x0 + r.x1) * 0.5, (r.y1 + r.y0) * 0.5}, angle);
    return turn.apply(handle_point(kind, r, s));
}

namespace {

// The corner that stays put while corner kind is dragged.
DPoint fixed_corner(LONG kind, const DRect& r)
{
    switch (kind) {
    case handle_top_left: return {r.x1, r.y1};
    case handle_top_right: return {r.x0, r.y1};
    case handle_bottom_left: return {r.x1, r.y0};
    default: return {r.x0, r.y0};
    }
}

} // namespace

bool drag_resize(LONG kind, const DRect& start, float start_angle, const DPoint& p, DWORD modifiers, bool keep,
                 DRect& out)
{
    if (kind < handle_top_left || kind > handle_right)
        return false;
    const double l = start.x0, t = start.y0, r = start.x1, b = start.y1;
    const DPoint centre{(l + r) * 0.5, (b + t) * 0.5};
    const D_rotation turn = rotation_from_parts(centre, centre, 1, 1, start_angle);
    // Undoing the turn lets the rest treat the edges as upright and level, whatever the angle.
    const DPoint m = turn.unapply(p);

    DPoint a = m;
    const bool shift = (modifiers & modifier_shift) == modifier_shift;
    if (kind <= handle_bottom_right && (keep || shift)) {
        const DPoint f = fixed_corner(kind, start);
        const double w = std::fabs(r - l), h = std::fabs(b - t);
        // Cross-multiplying compares the two growth ratios without dividing by the start size. For
        // a 100 by 50 start fixed at 0, 0 and the pointer at 150, 60, fy is 6000 and gx is 7500,
        // so sy becomes 1.25 and the corner moves to 150, 75, again 2 to 1. The axis that lags is
        // stretched, so the result never falls short of the pointer.
        const double fy = std::fabs(m.y - f.y) * w;
        const double gx = std::fabs(m.x - f.x) * h;
        // Level with the fixed corner (or a flat start) the proportions cannot be kept.
        if (fy == 0 || gx == 0)
            return false;
        double sx = 1, sy = 1;
        if (fy < gx)
            sy = gx / fy;
        else
            sx = fy / gx;
        // The pointer's corner of the rectangle from F, scaled about F.
        a = scaling_about(f, sx, sy).apply(m);
    }

    const bool ctrl = (modifiers & modifier_ctrl) == modifier_ctrl;
    double nl = l, nt = t, nr = r, nb = b;
    const bool left = kind == handle_top_left || kind == handle_bottom_left || kind == handle_left;
    const bool right = kind == handle_top_right || kind == handle_bottom_right || kind == handle_right;
    const bool top = kind == handle_top_left || kind == handle_top_right || kind == handle_top;
    const bool bottom = kind == handle_bottom_left || kind == handle_bottom_right || kind == handle_bottom;
    // With Ctrl the opposite edge moves as far the other way, which keeps the centre in place:
    // dragging the right edge from 100 to 120 takes the left edge from 0 to -20.
    if (left) {
        nl = a.x;
        if (ctrl)
            nr = r - (a.x - l);
    }
    if (right) {
        nr = a.x;
        if (ctrl)
            nl = l - (a.x - r);
    }
    if (top) {
        nt = a.y;
        if (ctrl)
            nb = b - (a.y - t);
    }
    if (bottom) {
        nb = a.y;
        if (ctrl)
            nt = t - (a.y - b);
    }

    // Keep the unturned rectangle turned about its own centre where the user sees it.
    const DPoint q{(nl + nr) * 0.5, (nt + nb) * 0.5};
    // Moving one edge shifts the centre, and the figure will be turned about the new one. For a
    // start of 0 to 100 turned by half a circle, an unturned right edge at 120 gives the centre
    // 60, which turns to 40; the shift of -20 yields -20 to 100, so the edge seen at 100 has not
    // moved.
    const DPoint q2 = turn.apply(q);
    const double dx = q2.x - q.x, dy = q2.y - q.y;
    const DRect moved{nl + dx, nt + dy, nr + dx, nb + dy};
    // The absolute values let an edge be dragged past its opposite, so out may have x0 above x1 or
    // y0 above y1. Written as a negated test, it also rejects coordinates that are not numbers.
    if (!(std::fabs(nr - nl) >= 0.001 && std::fabs(nb - nt) >= 0.001))
        return false;
    out = moved;
    return true;
}

float drag_rotate(const DRect& start, float start_angle, const DPoint& press, const DPoint& p)
{
    const DPoint c{(start.x0 + start.x1) * 0.5, (start.y1 + start.y0) * 0.5};
    // Measuring from the press point and not from the handle's centre keeps the figure from
    // jumping when the handle is grabbed off-centre.
    return start_angle + rotation_angle_between(c, press, p);
}

} // namespace qvo
