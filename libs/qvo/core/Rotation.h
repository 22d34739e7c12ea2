// Affine mapping between two frames: turn about a centre, scale, and move to an offset.
#pragma once

#include "libs/qvo/core/Geometry.h"

namespace qvo {

struct D_rotation {
    double cx = 0, cy = 0;   // centre in the source frame
    double ox = 0, oy = 0;   // where the centre lands
    double cos = 1, sin = 0; // of the angle, computed in single precision
    double sx = 1, sy = 1;
    double isx = 1, isy = 1; // 0 where the scale is 0
    float angle = 0;

    D_rotation() = default;
    static D_rotation about(const DPoint& centre, float angle);
    static D_rotation from_centre_offset(const DPoint& centre, const DPoint& offset, float angle);
    // Factors below 1e-7 in magnitude are stored as 0 with inverse 0.
    static D_rotation from_parts(float angle, double cos, double sin, const DPoint& offset,
                                 const D_rotation& centreOf, double sx, double sy);
    // Maps the source rectangle onto the target rectangle, turned by angle.
    static D_rotation from_rects(const DRect& target, const DRect& source, float angle);
    static D_rotation compose(const D_rotation& outer, const D_rotation& inner);
    void compose_in_place(const D_rotation& outer) { *this = compose(outer, *this); }

    DPoint apply(const DPoint& p) const;
    DPoint unapply(const DPoint& p) const;
    DRect apply_to_rect(const DRect& r) const;
    DRect unapply_to_rect(const DRect& r) const;
    void set_scale(double sx, double sy);
};

// The bounding box of r turned by angle about its own centre.
DRect rotated_bounds(const DRect& r, float angle);

} // namespace qvo
