// Single-precision 2-D helpers of the shapes: matrices, boxes, 16.16 numbers and the cubic
// Bezier forms of ellipses and elliptic arcs. Matrix entries m0..m8 are M[0][0]..M[2][2].
#pragma once

#include "libs/qvo/core/Geometry.h"
#include "platform/win/WinDef.h"
#include "support/graphics/public/DrawingTypes.h"

namespace qvo::shapes {

using fpoint = TDPoint<float>;
using frect = TDRect<float>; // left, top, right, bottom

// Degree factors from the float 3.1415927, fixed at start-up.
extern const float deg_to_rad_f;
extern const float rad_to_deg_f;

float fixed_to_float(INT32 value);
// Truncates toward zero; values beyond 32 bits give 0.
INT32 float_to_fixed(float value);

void matrix_identity(_tagMatrix_i& m);
void matrix_translation(_tagMatrix_i& m, float dx, float dy);
void matrix_scaling(_tagMatrix_i& m, float sx, float sy);
void matrix_rotation(_tagMatrix_i& m, float degrees);
float matrix_determinant(const _tagMatrix_i& m);
// A singular matrix gives infinite or not-a-number entries.
void matrix_invert(const _tagMatrix_i& source, _tagMatrix_i& destination);
void matrix_multiply(const _tagMatrix_i& a, const _tagMatrix_i& b, _tagMatrix_i& out);
void matrix_multiply_in_place(_tagMatrix_i& m, const _tagMatrix_i& b);
void matrix_clear_translation(_tagMatrix_i& m);
void matrix_transform_point_affine(const fpoint& p, const _tagMatrix_i& m, fpoint& out);
// The projective map; |w| below 0.0001 becomes 0.0001 with w's sign.
void matrix_transform_point(fpoint& p, const _tagMatrix_i& m);

void bbox_reset(frect& box);
void bbox_add_point(frect& box, const fpoint& p);
void rect_center(const frect& r, fpoint& out);
void rect_offset(frect& r, const fpoint& by);
void rect_inflate(frect& r, float dl, float dt, float dr, float db);
void rect_inflate_all(frect& r, float d);
void rect_scale_about_center(frect& r, float factor);
// Strictly inside, either orientation of each axis.
bool rect_contains(const frect& r, const fpoint& p);
void rect_swap_x(frect& r);
void rect_swap_y(frect& r);
void rect_flip(frect& r, bool flip_x, bool flip_y);

void ellipse_bezier_points(fpoint out[13], const frect& r);
void quarter_ellipse_bezier(fpoint out[4], INT32 quadrant, bool reverse, const frect& r);
void half_ellipse_bezier(fpoint out[7], bool reverse, const frect& r);
INT32 arc_segment_count(float start, float end);
// Writes 1 + 3n points (n at most 4) and answers n; room for 13 points is enough.
INT32 arc_bezier_points(fpoint out[13], const frect& r, float start, float end);

} // namespace qvo::shapes
