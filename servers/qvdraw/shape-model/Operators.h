// The sixteen operators of the guide-formula language, one shared instance each.
#pragma once

#include "servers/qvdraw/shape-model/ShapeInterfaces.h"

namespace qvo::shapes {

// Operator codes of the formula parser; "val" (17) has no operator object.
enum formula_code : INT32 {
    op_mul_div = 1,
    op_add_sub,
    op_add_div,
    op_if_else,
    op_abs,
    op_at2,
    op_cat2,
    op_sat2,
    op_cos,
    op_sin,
    op_max,
    op_min,
    op_mod,
    op_pin,
    op_sqrt,
    op_tan,
    op_val,
};

// The shared operator of a code; null for "val" and for codes outside 1 to 16.
const I_formula* formula_of(INT32 code);

// Degrees to radians and back, from pi written as 3.14159265358979.
inline constexpr double deg_to_rad = 3.14159265358979 / 180;
inline constexpr double rad_to_deg = 180 / 3.14159265358979;

} // namespace qvo::shapes
