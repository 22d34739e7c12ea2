/*
 * Pins the numeric conventions of the matrix, rectangle and arc helpers with small inputs that can
 * be worked by hand. Points are row vectors, so translation sits in row 2 of the matrix and a
 * product applies its left factor first. Several cases fix the results for zero, reversed or
 * out-of-range input.
 */
#include "servers/qvdraw/shape-model/MatrixHelpers.h"

#include <gtest/gtest.h>

using namespace qvo::shapes;

TEST(MatrixHelpers, FixedPoint)
{
    // Fixed point has 16 fraction bits: 1.5 * 65536 = 98304.
    EXPECT_EQ(float_to_fixed(1.5f), 98304);
    EXPECT_EQ(float_to_fixed(-1.5f), -98304);
    EXPECT_EQ(float_to_fixed(-0.25f), -16384);
    EXPECT_EQ(fixed_to_float(-98304), -1.5f);
    // A value too large for the fixed format gives 0, not the nearest limit.
    EXPECT_EQ(float_to_fixed(1e20f), 0);
}

TEST(MatrixHelpers, Matrices)
{
    _tagMatrix_i m;
    matrix_identity(m);
    // A zero divisor is replaced by 0.0001, so 1 becomes 10000.
    m.M[2][2] = 0;
    fpoint p{1, 0};
    matrix_transform_point(p, m);
    EXPECT_FLOAT_EQ(p.x, 10000);
    EXPECT_FLOAT_EQ(p.y, 0);

    matrix_identity(m);
    // A tiny divisor is raised to 0.0001 in size but keeps its sign: -10000, where plain division
    // would give -20000.
    m.M[2][2] = -0.00005f;
    p = {1, 1};
    matrix_transform_point(p, m);
    EXPECT_FLOAT_EQ(p.x, -10000);

    _tagMatrix_i s, inv;
    matrix_scaling(s, 2, 4);
    matrix_invert(s, inv);
    EXPECT_FLOAT_EQ(inv.M[0][0], 0.5f);
    EXPECT_FLOAT_EQ(inv.M[1][1], 0.25f);
    EXPECT_FLOAT_EQ(inv.M[2][2], 1);
    EXPECT_EQ(inv.M[0][1], 0);

    matrix_rotation(m, 90);
    fpoint out;
    matrix_transform_point_affine({1, 0}, m, out);
    EXPECT_NEAR(out.x, 0, 1e-6);
    EXPECT_NEAR(out.y, -1, 1e-6);

    _tagMatrix_i t, both;
    matrix_translation(t, 5, 6);
    // (1, 1) scales to (2, 4) and moves to (7, 10); the other order would give (12, 28).
    matrix_multiply(s, t, both); // scale, then move
    matrix_transform_point_affine({1, 1}, both, out);
    EXPECT_EQ(out, (fpoint{7, 10}));
    matrix_multiply_in_place(s, t);
    EXPECT_EQ(s.M[2][0], 5);
    matrix_clear_translation(s);
    EXPECT_EQ(s.M[2][0], 0);
    EXPECT_FLOAT_EQ(matrix_determinant(both), 8);
}

TEST(MatrixHelpers, BoxesAndRectangles)
{
    frect b;
    bbox_reset(b);
    bbox_add_point(b, {3, 4});
    EXPECT_EQ(b, (frect{3, 4, 3, 4}));
    // Points on an edge count as outside; reversed corners are accepted.
    EXPECT_FALSE(rect_contains({0, 0, 10, 10}, {0, 5}));
    EXPECT_FALSE(rect_contains({0, 0, 10, 10}, {10, 5}));
    EXPECT_TRUE(rect_contains({0, 0, 10, 10}, {5, 5}));
    EXPECT_TRUE(rect_contains({10, 10, 0, 0}, {5, 5}));
    frect r{0, 0, 10, 20};
    rect_scale_about_center(r, 0.5f);
    EXPECT_EQ(r, (frect{2.5f, 5, 7.5f, 15}));
    rect_flip(r, true, false);
    EXPECT_EQ(r, (frect{7.5f, 5, 2.5f, 15}));
    // The first corner is lowered and the second raised whatever their order, so the flipped x
    // span shrinks from 5 to 3.
    rect_inflate_all(r, 1);
    EXPECT_EQ(r, (frect{6.5f, 4, 3.5f, 16}));
    fpoint c;
    rect_center({0, 0, 10, 20}, c);
    EXPECT_EQ(c, (fpoint{5, 10}));
}

TEST(MatrixHelpers, EllipsesAndArcs)
{
    EXPECT_EQ(arc_segment_count(0, 90), 1);
    // Each started quarter turn takes one cubic, and an empty sweep still takes one. From 90 to 0
    // the sweep wraps to 270 degrees, giving 3.
    EXPECT_EQ(arc_segment_count(0, 91), 2);
    EXPECT_EQ(arc_segment_count(0, 0), 1);
    EXPECT_EQ(arc_segment_count(90, 0), 3);
    // Four cubics need 1 + 4 * 3 = 13 points.
    fpoint pts[13];
    EXPECT_EQ(arc_bezier_points(pts, {0, 0, 100, 100}, 0, 0), 1);
    EXPECT_EQ(pts[1], pts[0]);
    EXPECT_EQ(pts[2], pts[0]);
    EXPECT_EQ(arc_bezier_points(pts, {0, 0, 200, 200}, 0, 90), 1);
    EXPECT_NEAR(pts[1].y, 100 + 55.228f, 0.01);
    EXPECT_EQ(arc_bezier_points(pts, {0, 0, 200, 200}, 90, 0), 3);

    ellipse_bezier_points(pts, {0, 0, 100, 50});
    EXPECT_EQ(pts[0], (fpoint{0, 25}));
    EXPECT_EQ(pts[3], (fpoint{50, 0}));
    EXPECT_EQ(pts[12], pts[0]);
    fpoint q[4];
    quarter_ellipse_bezier(q, 1, true, {0, 0, 10, 10});
    // The rectangle bounds the quarter itself, not the full ellipse.
    EXPECT_EQ(q[0], (fpoint{10, 10}));
    EXPECT_EQ(q[3], (fpoint{0, 0}));
    fpoint h[7];
    half_ellipse_bezier(h, false, {0, 0, 10, 10});
    EXPECT_EQ(h[3], (fpoint{5, 10}));
}
