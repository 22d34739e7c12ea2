// Builders of the mappings that layout areas and track handles use.
#pragma once

#include "libs/qvo/core/Rotation.h"

namespace qvo {

// The turn from a - c to b - c (atan2 of cross and dot), counter-clockwise positive in a
// y-up frame; 0 when either vector is null.
float rotation_angle_between(const DPoint& c, const DPoint& a, const DPoint& b);

// Centre = offset = p, no turn, scale (sx, sy); scales below 1e-7 in magnitude are 0.
D_rotation scaling_about(const DPoint& p, double sx, double sy);
D_rotation scaling_about(const DPoint& p, const DPoint& scale);

// Centre c, offset o, scale (sx, sy), turned by angle (cosine and sine taken in float).
D_rotation rotation_from_parts(const DPoint& c, const DPoint& o, double sx, double sy, float angle);

// Document to view: the document centre lands on the view centre, scaled per axis; an axis
// whose document extent is below 1e-7 maps to the view centre (scale 0).
D_rotation area_mapping(const DRect& view, const DRect& document);

} // namespace qvo
