/*
 * Runs draw commands against a tape that logs one letter per operation, so a test can compare a
 * whole drawing with a short string. CmdRun turns each value into a constant of one build and
 * makes a command from the resulting ids; draw then compiles the build and runs the commands in
 * the order they were added, on one context. The tape moves that context's current point, from
 * which a later arc or spline starts. The arc tests call the piece functions directly and count
 * points.
 */
#include "servers/qvdraw/preset-engine/DrawCmd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace qvo;
using namespace qvo::shp;
using namespace qvo::shp::imp;

namespace {

// Records operations as letters and keeps each point as the current point.
struct Tape : I_tape {
    std::string ops;
    std::vector<std::vector<TDPoint<double>>> curves;
    std::vector<INT32> codes;
    void fill(I_draw_ctx&, INT32 s) override
    {
        ops += 'F';
        codes.push_back(s);
    }
    void stroke(I_draw_ctx&, INT32 s) override
    {
        ops += 'S';
        codes.push_back(s);
    }
    void move_to(I_draw_ctx& c, const TDPoint<double>& p) override
    {
        ops += 'M';
        c.set_current_point(p);
        c.set_start_point(p);
    }
    void line_to(I_draw_ctx& c, const TDPoint<double>& p) override
    {
        ops += 'L';
        c.set_current_point(p);
    }
    void curve_to(I_draw_ctx& c, const TDPoint<double>& e, const TDPoint<double>& c1, const TDPoint<double>& c2) override
    {
        ops += 'C';
        // The end point goes first, so curves[i][0] is where curve i ends, and [1] and [2] are its
        // controls.
        curves.push_back({e, c1, c2});
        c.set_current_point(e);
    }
    void close(I_draw_ctx&) override { ops += 'Z'; }
    void end(I_draw_ctx&) override { ops += 'E'; }
    void escape(I_draw_ctx&, INT32 code) override
    {
        ops += 'X';
        codes.push_back(code);
    }
};

struct CmdRun {
    ref<A_build> build = imp::create_build(fmla_2003(), nullptr);
    Tape tape;
    std::vector<ref<BASE_draw_cmd>> cmds;

    void add(UINT32 code, std::initializer_list<double> values)
    {
        std::vector<UINT32> ids;
        for (double v : values)
            ids.push_back(build->add_constant(v));
        cmds.push_back(create_draw_cmd(code, ids));
    }
    void draw(TDRect<double> frame = {0, 0, 21600, 21600})
    {
        // The build is compiled here, so the constants of the commands must have been added before
        // this call.
        ref<DRAW_CTX> ctx = create_draw_ctx(build->compile(), &tape, create_limo(frame), frame);
        for (auto& c : cmds)
            c->draw(*ctx.get());
    }
};

} // namespace

TEST(ShpDrawCmd, SimpleCommands)
{
    CmdRun r;
    r.add(cmd_moveto, {1, 2, 3, 4});
    r.add(cmd_lineto, {5, 6, 7, 8});
    r.add(cmd_rlineto, {1, 1, 1, 1});
    r.add(cmd_curveto, {1, 1, 2, 2, 3, 3});
    r.add(cmd_nofill, {});
    r.add(cmd_nostroke, {});
    r.add(cmd_esc, {2.9});
    r.add(cmd_esc, {-2.9});
    r.add(cmd_close, {});
    r.add(cmd_end, {});
    r.draw();
    // Two pairs for each of the two line commands account for the four Ls, so the second pair of
    // the move adds no letter.
    EXPECT_EQ(r.tape.ops, "MLLLLCFSXXZE");
    // 2.9 and -2.9 arrive as 2 and -2: escape codes are cut toward zero, not rounded down.
    EXPECT_EQ(r.tape.codes, (std::vector<INT32>{0, 0, 2, -2}));
    EXPECT_EQ(r.tape.curves[0][0], (TDPoint<double>{3, 3}));
    EXPECT_FALSE(create_draw_cmd(22, {}));
}

TEST(ShpDrawCmd, ArcPieceCounts)
{
    const TDRect<double> box{-100, -100, 100, 100};
    // A run of n cubics has 3n + 1 points, since neighbours share an end point. From 10 to 350 is
    // 340 degrees, so 4 pieces and 13 points; from 350 to 10 wraps through 0 as 20 degrees and
    // needs one piece.
    EXPECT_EQ(arc_pieces(box, 30, 30, false).size(), 4u);
    EXPECT_EQ(arc_pieces(box, 350, 10, false).size(), 4u);
    EXPECT_EQ(arc_pieces(box, 10, 350, false).size(), 13u);
    EXPECT_EQ(signed_pieces(box, 0, 0).size(), 4u);
    EXPECT_EQ(signed_pieces(box, 0, -90).size(), 4u);
    EXPECT_EQ(signed_pieces(box, 0, 540).size(), 19u);
    // The number of pieces is capped at 4096 however large the sweep is, and a NaN sweep still
    // yields one piece.
    EXPECT_LE(signed_pieces(box, 0, 1e300).size(), 3 * 4096 + 1u);
    EXPECT_EQ(signed_pieces(box, 0, std::nan("")).size(), 4u);

    const auto q = arc_pieces(box, 0, 90, false);
    ASSERT_EQ(q.size(), 4u);
    // The controls of a quarter circle lie 0.5522847498 of the radius along the tangents at its
    // ends.
    EXPECT_NEAR(q[1].y, 55.22847498, 1e-6);
    EXPECT_NEAR(q[2].x, 55.22847498, 1e-6);
}

TEST(ShpDrawCmd, DrawingMlArcRunsThroughItsSignedSweep)
{
    CmdRun r;
    r.add(cmd_moveto, {100, 0});
    // Angles count 60000 to a degree, so the sweep is -90. Angle 0 at (100, 0) puts the centre at
    // (0, 0) and the end at (0, -100).
    r.add(cmd_x_arcto, {100, 100, 0, -5400000});
    r.draw();
    EXPECT_EQ(r.tape.ops, "MLC");
    EXPECT_NEAR(r.tape.curves[0][0].x, 0, 1e-9);
    EXPECT_NEAR(r.tape.curves[0][0].y, -100, 1e-9);
}

TEST(ShpDrawCmd, QuadrantsAndSplines)
{
    CmdRun r;
    r.add(cmd_moveto, {0, 0});
    r.add(cmd_qx, {100, 100, 0, 200});
    r.add(cmd_qb, {30, 60, 90, 0});
    r.draw();
    EXPECT_EQ(r.tape.ops, "MCCC");
    const auto& first = r.tape.curves[0];
    EXPECT_NEAR(first[1].x, 55.22847498, 1e-6);
    EXPECT_EQ(first[1].y, 0.0);
    EXPECT_EQ(first[2].x, 100.0);
    const auto& second = r.tape.curves[1]; // y-first from (100, 100) to (0, 200)
    EXPECT_EQ(second[1].x, 100.0);
    EXPECT_EQ(second[2].y, 200.0);
    const auto& spline = r.tape.curves[2]; // from (0, 200) with control (30, 60) to (90, 0)
    EXPECT_EQ(spline[0], (TDPoint<double>{90, 0}));
    // The quadratic spline is raised to a cubic whose first control is (start + 2 * control) / 3,
    // here (0 + 60) / 3 = 20.
    EXPECT_NEAR(spline[1].x, 20, 1e-9);
    EXPECT_NEAR(spline[1].y, (200 + 120) / 3.0, 1e-9);
}

TEST(ShpDrawCmd, AngleEllipseAlternatesDirection)
{
    CmdRun r;
    r.add(cmd_angleellipse, {0, 0, 100, 100, 0, 90, 0, 0, 100, 100, 0, 90});
    r.draw();
    // The first ellipse sweeps 270 degrees in three curves and the second 90 in one, with the L
    // joining them, so curves[2] and curves[3] hold the two final points.
    EXPECT_EQ(r.tape.ops, "MCCCLC");
    // The first ellipse runs 0 -> 90 backwards (through 360 down to 90), the second forwards.
    EXPECT_NEAR(r.tape.curves[2][0].y, 100, 1e-9);
    EXPECT_NEAR(r.tape.curves[3][0].y, 100, 1e-9);
}

TEST(ShpDrawCmd, ExtentRemapsLaterCommands)
{
    CmdRun r;
    r.add(cmd_x_extent, {100, 50});
    r.add(cmd_moveto, {50, 25});
    r.add(cmd_rmoveto, {50, 25});
    r.draw({0, 0, 200, 200});
    EXPECT_EQ(r.tape.ops, "MM");
}
