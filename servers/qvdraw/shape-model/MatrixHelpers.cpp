/*
 * Supplies the single-precision arithmetic behind the shapes: 3 by 3 matrices, boxes, 16.16
 * conversion and the control points of elliptic curves. Points are row vectors standing left of
 * the matrix, so translation sits in row 2, and in a product a times b the map a acts first. The
 * functions keep no state between calls; results go to an out argument or replace the input. The
 * curve functions write a start point and then three points per cubic, so neighbouring cubics
 * share an end point.
 */
#include "servers/qvdraw/shape-model/MatrixHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace qvo::shapes {

const float deg_to_rad_f = float(3.1415927f / 180.0);
const float rad_to_deg_f = float(180.0 / 3.1415927f);

float fixed_to_float(INT32 value)
{
    return float(value * (1.0 / 65536));
}

INT32 float_to_fixed(float value)
{
    const double v = double(value) * 65536;
    // Written as a negated less-than so that not-a-number fails it too, since converting that to
    // INT32 is undefined. 1.5 gives 98304; -32768.0 lies exactly on the limit and gives 0.
    if (!(std::fabs(v) < 2147483648.0))
        return 0;
    return INT32(v);
}

void matrix_identity(_tagMatrix_i& m)
{
    m = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}

void matrix_translation(_tagMatrix_i& m, float dx, float dy)
{
    matrix_identity(m);
    m.M[2][0] = dx;
    m.M[2][1] = dy;
}

void matrix_scaling(_tagMatrix_i& m, float sx, float sy)
{
    m = {{{sx, 0, 0}, {0, sy, 0}, {0, 0, 1}}};
}

// With row vectors this maps x to c*x + s*y and y to c*y - s*x: 90 degrees takes (1, 0) to about
// (0, -1), counter-clockwise when y points down.
void matrix_rotation(_tagMatrix_i& m, float degrees)
{
    const float a = degrees * deg_to_rad_f;
    const float c = std::cos(a);
    const float s = std::sin(a);
    m = {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}

float matrix_determinant(const _tagMatrix_i& m)
{
    return m.M[0][0] * m.M[1][1] * m.M[2][2] + m.M[0][1] * m.M[1][2] * m.M[2][0] + m.M[0][2] * m.M[1][0] * m.M[2][1] - m.M[0][2] * m.M[1][1] * m.M[2][0] - m.M[0][0] * m.M[1][2] * m.M[2][1] -
           m.M[0][1] * m.M[1][0] * m.M[2][2];
}

// Divides the adjugate by the determinant. d is filled while s is still being read, so the two
// must be different matrices.
void matrix_invert(const _tagMatrix_i& s, _tagMatrix_i& d)
{
    const float inv = 1.0f / matrix_determinant(s);
    d.M[0][0] = (s.M[1][1] * s.M[2][2] - s.M[1][2] * s.M[2][1]) * inv;
    d.M[0][1] = (s.M[0][2] * s.M[2][1] - s.M[0][1] * s.M[2][2]) * inv;
    d.M[0][2] = (s.M[0][1] * s.M[1][2] - s.M[0][2] * s.M[1][1]) * inv;
    d.M[1][0] = (s.M[1][2] * s.M[2][0] - s.M[1][0] * s.M[2][2]) * inv;
    d.M[1][1] = (s.M[0][0] * s.M[2][2] - s.M[0][2] * s.M[2][0]) * inv;
    d.M[1][2] = (s.M[0][2] * s.M[1][0] - s.M[0][0] * s.M[1][2]) * inv;
    d.M[2][0] = (s.M[1][0] * s.M[2][1] - s.M[1][1] * s.M[2][0]) * inv;
    d.M[2][1] = (s.M[0][1] * s.M[2][0] - s.M[0][0] * s.M[2][1]) * inv;
    d.M[2][2] = (s.M[0][0] * s.M[1][1] - s.M[0][1] * s.M[1][0]) * inv;
}

// Entries of o are written while a and b are still needed, so o must be neither of them.
void matrix_multiply(const _tagMatrix_i& a, const _tagMatrix_i& b, _tagMatrix_i& o)
{
    o.M[0][0] = a.M[0][0] * b.M[0][0] + a.M[0][1] * b.M[1][0] + a.M[0][2] * b.M[2][0];
    o.M[0][1] = a.M[0][0] * b.M[0][1] + a.M[0][1] * b.M[1][1] + a.M[0][2] * b.M[2][1];
    o.M[0][2] = a.M[0][0] * b.M[0][2] + a.M[0][1] * b.M[1][2] + a.M[0][2] * b.M[2][2];
    o.M[1][0] = a.M[1][0] * b.M[0][0] + a.M[1][1] * b.M[1][0] + a.M[1][2] * b.M[2][0];
    o.M[1][1] = a.M[1][0] * b.M[0][1] + a.M[1][1] * b.M[1][1] + a.M[1][2] * b.M[2][1];
    o.M[1][2] = a.M[1][0] * b.M[0][2] + a.M[1][1] * b.M[1][2] + a.M[1][2] * b.M[2][2];
    o.M[2][0] = a.M[2][0] * b.M[0][0] + a.M[2][1] * b.M[1][0] + a.M[2][2] * b.M[2][0];
    o.M[2][1] = a.M[2][0] * b.M[0][1] + a.M[2][1] * b.M[1][1] + a.M[2][2] * b.M[2][1];
    o.M[2][2] = a.M[2][0] * b.M[0][2] + a.M[2][1] * b.M[1][2] + a.M[2][2] * b.M[2][2];
}

void matrix_multiply_in_place(_tagMatrix_i& m, const _tagMatrix_i& b)
{
    // Only the left factor is copied, so b must not be m itself: its entries would change during
    // the product.
    const _tagMatrix_i a = m;
    matrix_multiply(a, b, m);
}

void matrix_clear_translation(_tagMatrix_i& m)
{
    m.M[2][0] = 0;
    m.M[2][1] = 0;
}

// Ignores the third column, so it suits only matrices where that column is 0, 0, 1;
// matrix_transform_point handles the others.
void matrix_transform_point_affine(const fpoint& p, const _tagMatrix_i& m, fpoint& out)
{
    out = {m.M[0][0] * p.x + m.M[1][0] * p.y + m.M[2][0], m.M[0][1] * p.x + m.M[1][1] * p.y + m.M[2][1]};
}

void matrix_transform_point(fpoint& p, const _tagMatrix_i& m)
{
    float w = m.M[0][2] * p.x + m.M[1][2] * p.y + m.M[2][2];
    if (std::fabs(w) < 0.0001f)
        w = w < 0 ? -0.0001f : 0.0001f;
    const float x = (m.M[0][0] * p.x + m.M[1][0] * p.y + m.M[2][0]) / w;
    const float y = (m.M[0][1] * p.x + m.M[1][1] * p.y + m.M[2][1]) / w;
    p = {x, y};
}

// Makes an inside-out box, so that the first finite point replaces all four sides. If no point
// follows, the box stays inverted and infinite.
void bbox_reset(frect& b)
{
    const float inf = std::numeric_limits<float>::infinity();
    b = {inf, inf, -inf, -inf};
}

void bbox_add_point(frect& b, const fpoint& p)
{
    if (p.x > b.x1)
        b.x1 = p.x;
    if (p.x < b.x0)
        b.x0 = p.x;
    if (p.y > b.y1)
        b.y1 = p.y;
    if (p.y < b.y0)
        b.y0 = p.y;
}

void rect_center(const frect& r, fpoint& out)
{
    out = {(r.x1 + r.x0) * 0.5f, (r.y1 + r.y0) * 0.5f};
}

void rect_offset(frect& r, const fpoint& by)
{
    r.x0 += by.x;
    r.x1 += by.x;
    r.y0 += by.y;
    r.y1 += by.y;
}

void rect_inflate(frect& r, float dl, float dt, float dr, float db)
{
    r.x0 -= dl;
    r.y0 -= dt;
    r.x1 += dr;
    r.y1 += db;
}

void rect_inflate_all(frect& r, float d)
{
    rect_inflate(r, d, d, d, d);
}

void rect_scale_about_center(frect& r, float f)
{
    // c is the share taken from the opposite side: for sides 0 and 8 with f = 0.5, c is 0.25 and
    // the sides become 2 and 6. The copy is needed because each new side uses both old ones.
    const float c = (1 - f) * 0.5f;
    const frect o = r;
    r.x0 = c * o.x1 + (1 - c) * o.x0;
    r.x1 = c * o.x0 + (1 - c) * o.x1;
    r.y0 = c * o.y1 + (1 - c) * o.y0;
    r.y1 = c * o.y0 + (1 - c) * o.y1;
}

bool rect_contains(const frect& r, const fpoint& p)
{
    // The second half of each test serves boxes flipped by rect_swap_x or rect_swap_y. A box
    // without width or height contains no point.
    const bool in_x = (r.x0 < p.x && p.x < r.x1) || (r.x1 < p.x && p.x < r.x0);
    const bool in_y = (r.y0 < p.y && p.y < r.y1) || (r.y1 < p.y && p.y < r.y0);
    return in_x && in_y;
}

void rect_swap_x(frect& r)
{
    std::swap(r.x0, r.x1);
}

void rect_swap_y(frect& r)
{
    std::swap(r.y0, r.y1);
}

void rect_flip(frect& r, bool flip_x, bool flip_y)
{
    if (flip_x)
        rect_swap_x(r);
    if (flip_y)
        rect_swap_y(r);
}

namespace {

constexpr float kCircle = 0.5522848f;
// Half of kCircle, for multiplying a full width or height, which is twice the radius.
constexpr float kHalf = 0.2761424f;

template <size_t N>
void reverse_points(fpoint (&pts)[N], fpoint* out)
{
    for (size_t i = 0; i < N; ++i)
        out[i] = pts[N - 1 - i];
}

} // namespace

void ellipse_bezier_points(fpoint out[13], const frect& r)
{
    const float l = r.x0, t = r.y0, rt = r.x1, b = r.y1;
    const float cx = (l + rt) * 0.5f, cy = (t + b) * 0.5f;
    const float kx = (rt - l) * kHalf, ky = (b - t) * kHalf;
    const fpoint pts[13] = {{l, cy},      {l, cy - ky}, {cx - kx, t}, {cx, t},      {cx + kx, t},
                            {rt, cy - ky}, {rt, cy},    {rt, cy + ky}, {cx + kx, b}, {cx, b},
                            {cx - kx, b}, {l, cy + ky}, {l, cy}};
    std::copy(pts, pts + 13, out);
}

void quarter_ellipse_bezier(fpoint out[4], INT32 quadrant, bool reverse, const frect& r)
{
    const float l = r.x0, t = r.y0, rt = r.x1, b = r.y1;
    // The quarter fills the whole box, so the box's width and height are the radii and take
    // kCircle.
    const float hx = (rt - l) * kCircle, hy = (b - t) * kCircle;
    fpoint pts[4];
    switch (quadrant) {
    case 1:
        pts[0] = {l, t}, pts[1] = {l + hx, t}, pts[2] = {rt, b - hy}, pts[3] = {rt, b};
        break;
    case 2:
        pts[0] = {rt, t}, pts[1] = {rt, t + hy}, pts[2] = {l + hx, b}, pts[3] = {l, b};
        break;
    case 3:
        pts[0] = {rt, b}, pts[1] = {rt - hx, b}, pts[2] = {l, t + hy}, pts[3] = {l, t};
        break;
    default:
        pts[0] = {l, b}, pts[1] = {l, b - hy}, pts[2] = {rt - hx, t}, pts[3] = {rt, t};
        break;
    }
    if (reverse)
        reverse_points(pts, out);
    else
        std::copy(pts, pts + 4, out);
}

void half_ellipse_bezier(fpoint out[7], bool reverse, const frect& r)
{
    const float l = r.x0, t = r.y0, rt = r.x1, b = r.y1;
    const float cx = (l + rt) * 0.5f;
    const float kx = (rt - l) * kHalf;
    const float dy = (b - t) * kCircle;
    fpoint pts[7] = {{rt, t}, {rt, t + dy}, {cx + kx, b}, {cx, b}, {cx - kx, b}, {l, t + dy}, {l, t}};
    if (reverse)
        reverse_points(pts, out);
    else
        std::copy(pts, pts + 7, out);
}

INT32 arc_segment_count(float start, float end)
{
    float d = end - start;
    // A negative difference means the arc crosses the wrap: 170 to -170 gives -340, which becomes
    // 20 and needs one piece.
    if (d < 0)
        d += 360;
    const float n = std::ceil(std::fabs(d) / 90);
    if (!(n > 1))
        return 1;
    return n > 4 ? 4 : INT32(n);
}

INT32 arc_bezier_points(fpoint out[13], const frect& r, float start, float end)
{
    // Brings an angle into -180 to 180, dropping whole turns, so the arc runs toward growing
    // angles whatever the caller passed: 270 to 45 becomes -90 to 45, a sweep of 135 in two
    // pieces.
    auto normal = [](float a) {
        const float rad = a * deg_to_rad_f;
        return float(std::atan2(std::sin(rad), std::cos(rad))) * rad_to_deg_f;
    };
    const float a0 = normal(start);
    const float a1 = normal(end);
    const INT32 n = arc_segment_count(a0, a1);
    float sweep = a1 - a0;
    if (sweep < 0)
        sweep += 360;
    std::vector<float> angles(size_t(n) + 1);
    angles[0] = a0 * deg_to_rad_f;
    angles[n] = (a1 < a0 ? a1 + 360 : a1) * deg_to_rad_f;
    for (INT32 i = 1; i < n; ++i)
        angles[i] = angles[i - 1] + sweep / n * deg_to_rad_f;

    const float cx = (r.x0 + r.x1) * 0.5f, cy = (r.y0 + r.y1) * 0.5f;
    const float rx = (r.x1 - r.x0) * 0.5f, ry = (r.y1 - r.y0) * 0.5f;
    auto at = [&](float t) { return fpoint{cx + rx * std::cos(t), cy + ry * std::sin(t)}; };
    fpoint p0 = at(angles[0]);
    out[0] = p0;
    for (INT32 i = 0; i < n; ++i) {
        const float t0 = angles[i], t1 = angles[i + 1];
        const fpoint p3 = at(t1);
        if (i == 0) {
            const double dx = double(p3.x) - p0.x, dy = double(p3.y) - p0.y;
            // With a near-zero sweep the end tangents are almost parallel and det below approaches
            // 0, so a tiny straight cubic is written instead.
            if (dx * dx + dy * dy < 1e-6) {
                const fpoint mid{(p0.x + p3.x) * 0.5f, (p0.y + p3.y) * 0.5f};
                out[1] = mid;
                out[2] = mid;
                out[3] = p3;
                return 1;
            }
        }
        const fpoint m = at((t0 + t1) * 0.5f);
        const fpoint T0{-rx * std::sin(t0), ry * std::cos(t0)};
        const fpoint T1{-rx * std::sin(t1), ry * std::cos(t1)};
        // A cubic is at (p0 + 3*c1 + 3*c2 + p3) / 8 halfway. With c1 and c2 on the end tangents,
        // setting that equal to m leaves k1*T0 + k2*T1 = R, solved by Cramer's rule. A unit
        // quarter circle from angle 0 gives k1 near 0.5523 and k2 near -0.5523; k2 is negative
        // because c2 lies behind p3.
        const fpoint R{(8 * m.x - 4 * (p0.x + p3.x)) / 3, (8 * m.y - 4 * (p0.y + p3.y)) / 3};
        const float det = T1.y * T0.x - T1.x * T0.y;
        const float k1 = (R.x * T1.y - T1.x * R.y) / det;
        const float k2 = (T0.x * R.y - R.x * T0.y) / det;
        out[3 * i + 1] = {p0.x + T0.x * k1, p0.y + T0.y * k1};
        out[3 * i + 2] = {p3.x + T1.x * k2, p3.y + T1.y * k2};
        out[3 * i + 3] = p3;
        p0 = p3;
    }
    return n;
}

} // namespace qvo::shapes
