// Adjust handles of the shape model: xy handles and polar handles.
#pragma once

#include "servers/qvdraw/shape-model/PointRect.h"

namespace qvo::shapes {

// Empty when the set or the position is empty or neither variable is given. A missing x
// (or y) limit makes both x (or y) limits the position's own x (or y) value.
TPtr<I_adjh> create_xy_handle(TPtr<I_values> values, TPtr<C_point> position, TPtr<I_variable> x,
                              TPtr<I_value> min_x, TPtr<I_value> max_x, TPtr<I_variable> y, TPtr<I_value> min_y,
                              TPtr<I_value> max_y);
// Empty as above; limits are kept as given (missing ones are fixed at the first drag).
TPtr<I_adjh> create_polar_handle(TPtr<I_values> values, TPtr<C_point> position, TPtr<I_variable> angle,
                                 TPtr<I_value> min_angle, TPtr<I_value> max_angle, TPtr<I_variable> radius,
                                 TPtr<I_value> min_radius, TPtr<I_value> max_radius);

} // namespace qvo::shapes
