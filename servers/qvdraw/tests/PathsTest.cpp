/*
 * Draws small shape paths into a RecordingTape and checks the recorded text or operations. The
 * path_draw_state carries the tape, the frame, the unit scale and the current point from command
 * to command, so what a command draws can depend on those before it. The cases cover scaling, the
 * conversion of curves and arcs to cubics, degenerate arcs and cloning. On the tape a cubic stores
 * its end point first, followed by the two control points.
 */
#include "servers/qvdraw/shape-model/CloneCtx.h"
#include "servers/qvdraw/shape-model/Paths.h"
#include "servers/qvdraw/shape-model/Values.h"
#include "servers/qvdraw/tests/RecordingTape.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qvo;
using namespace qvo::shapes;
using qvdraw_test::RecordingTape;

namespace {

// Gives a test its own values, tape and draw state, with a frame of 200 by 100. state points at
// the tape member, so a copied fixture would still draw onto the tape of the original.
struct PathFixture {
    TPtr<I_values> values = create_values();
    RecordingTape tape;
    path_draw_state state;

    PathFixture()
    {
        state.tape = &tape;
        state.frame_right = 200;
        state.frame_bottom = 100;
    }
    TPtr<I_value> c(double v) { return values->create_constant(0, v); }
    TPtr<C_point> pt(double x, double y) { return create_point(c(x), c(y)); }
    // Draws one path of the given commands and returns its tape.
    void draw(TPtr<I_path> path) { path->draw(&state); }
};

} // namespace

TEST(ShapePath, FirstLineIsAMoveAndCloseKeepsTheCurrentPoint)
{
    PathFixture f;
    TPtr<I_path> p = create_path(fill_norm, true, true, 0, 0);
    p->add_command(create_lineto(f.pt(10, 20)));
    p->add_command(create_lineto(f.pt(30, 20)));
    p->add_command(create_close());
    p->add_command(create_lineto(f.pt(30, 40)));
    // An empty command pointer adds nothing to the tape.
    p->add_command({});
    f.draw(p);
    EXPECT_EQ(f.tape.text, "begin 4 ext stroke\nM 10,20\nL 30,20\nZ\nL 30,40\n");
}

TEST(ShapePath, ScalesToTheFrameWhenItHasAnExtent)
{
    PathFixture f;
    // The path extent of 50 by 25 stretches to the frame, so x becomes 50 * 200 / 50 = 200 and is
    // then divided by unit_x to give 100. The current point stays in path units, hence 50 below.
    f.state.unit_x = 2;
    TPtr<I_path> p = create_path(fill_none, false, false, 50, 25);
    p->add_command(create_moveto(f.pt(50, 25)));
    f.draw(p);
    EXPECT_EQ(f.tape.text, "begin 1\nM 100,100\n");
    EXPECT_EQ(f.state.current_x, 50.0);

    PathFixture g;
    // One zero extent turns scaling off for both axes: y stays 25, where its own extent would have
    // made it 100.
    TPtr<I_path> q = create_path(fill_none, false, false, 0, 25);
    q->add_command(create_moveto(g.pt(50, 25)));
    g.draw(q);
    EXPECT_EQ(g.tape.text, "begin 1\nM 50,25\n");
}

TEST(ShapePath, QuadraticBezierRaisesToCubic)
{
    PathFixture f;
    TPtr<I_path> p = create_path(fill_norm, true, true, 0, 0);
    p->add_command(create_moveto(f.pt(0, 0)));
    // The end point comes first, then the control point. Each cubic control lies two thirds of the
    // way from an end to (30, 60): from (0, 0) that is (20, 40), from (90, 0) it is (50, 40).
    p->add_command(create_quadbezto(f.pt(90, 0), f.pt(30, 60)));
    f.draw(p);
    ASSERT_EQ(f.tape.count('C'), 1u);
    const auto& pts = f.tape.ops.back().points;
    EXPECT_EQ(pts[0], (TDPoint<double>{90, 0}));
    EXPECT_NEAR(pts[1].x, 20, 1e-12);
    EXPECT_NEAR(pts[1].y, 40, 1e-12);
    EXPECT_NEAR(pts[2].x, 50, 1e-12);
    EXPECT_NEAR(pts[2].y, 40, 1e-12);
}

TEST(ShapePath, QuarterArcIsOneCubicWithCircleControls)
{
    PathFixture f;
    TPtr<I_path> p = create_path(fill_norm, true, true, 0, 0);
    p->add_command(create_moveto(f.pt(100, 0)));
    // Angles are in 60000ths of a degree, so 5400000 is a quarter turn. The current point (100, 0)
    // lies at angle 0, which puts the centre at (0, 0) and the end at (0, 100).
    p->add_command(create_arcto(f.c(100), f.c(100), f.c(0), f.c(5400000)));
    f.draw(p);
    ASSERT_EQ(f.tape.count('C'), 1u);
    const auto& pts = f.tape.ops.back().points;
    const double k = 4.0 / 3 * std::tan(3.14159265358979 / 8) * 100;
    EXPECT_NEAR(k, 55.228, 0.001);
    EXPECT_NEAR(pts[0].x, 0, 1e-9);
    EXPECT_NEAR(pts[0].y, 100, 1e-9);
    EXPECT_NEAR(pts[1].x, 100, 1e-9);
    EXPECT_NEAR(pts[1].y, k, 1e-6);
    EXPECT_NEAR(pts[2].x, k, 1e-6);
    EXPECT_NEAR(pts[2].y, 100, 1e-9);
}

TEST(ShapePath, ArcSegmentCounts)
{
    // Each started quarter turn costs one cubic: one unit past 90 degrees already needs two, and a
    // negative swing counts by its size. A zero swing still gives one cubic, while a zero radius
    // gives a line.
    struct Row {
        double wr, hr, swing;
        size_t curves;
        size_t lines;
    } rows[] = {{100, 100, 21600000, 4, 0}, {100, 100, 5400001, 2, 0}, {100, 100, 0, 1, 0},
                {100, 50, -10800000, 2, 0}, {0, 100, 5400000, 0, 1}};
    for (const Row& r : rows) {
        PathFixture f;
        TPtr<I_path> p = create_path(fill_norm, true, true, 0, 0);
        p->add_command(create_moveto(f.pt(100, 0)));
        p->add_command(create_arcto(f.c(r.wr), f.c(r.hr), f.c(0), f.c(r.swing)));
        f.draw(p);
        EXPECT_EQ(f.tape.count('C'), r.curves) << r.swing;
        EXPECT_EQ(f.tape.count('L'), r.lines) << r.swing;
        if (r.swing == 0) {
            const auto& pts = f.tape.ops.back().points;
            // With no swing both control points collapse onto the start.
            EXPECT_EQ(pts[1], (TDPoint<double>{100, 0}));
            EXPECT_EQ(pts[2], (TDPoint<double>{100, 0}));
        }
    }
}

TEST(ShapePath, DegenerateArcDrawsALineToItsEnd)
{
    PathFixture f;
    TPtr<I_path> p = create_path(fill_norm, true, true, 0, 0);
    p->add_command(create_moveto(f.pt(10, 10)));
    // With a zero width radius the centre is (10, 10), and the quarter turn ends 100 below it, at
    // y 110.
    p->add_command(create_arcto(f.c(0), f.c(100), f.c(0), f.c(5400000)));
    f.draw(p);
    ASSERT_EQ(f.tape.ops.back().kind, 'L');
    EXPECT_NEAR(f.tape.ops.back().points[0].x, 10, 1e-9);
    EXPECT_NEAR(f.tape.ops.back().points[0].y, 110, 1e-9);
}

TEST(ShapePath, NonFiniteSwingStaysBounded)
{
    PathFixture f;
    TPtr<I_path> p = create_path(fill_norm, true, true, 0, 0);
    p->add_command(create_moveto(f.pt(10, 10)));
    p->add_command(create_arcto(f.c(10), f.c(10), f.c(0), f.c(std::nan(""))));
    p->add_command(create_arcto(f.c(10), f.c(10), f.c(0), f.c(1e300)));
    f.draw(p);
    // Just the upper limit matters here: 4096 operations for each of the two arcs, plus two more.
    EXPECT_LE(f.tape.ops.size(), 2u + 2 * 4096);
}

TEST(ShapePath, ListDrawsEveryPathAndCopies)
{
    PathFixture f;
    TPtr<I_path_list> list = create_path_list();
    TPtr<I_path> a = create_path(fill_norm, true, true, 0, 0);
    a->add_command(create_moveto(f.pt(1, 2)));
    a->add_command(create_bezierto(f.pt(7, 8), f.pt(3, 4), f.pt(5, 6)));
    TPtr<I_path> b = create_path(fill_none, false, true, 0, 0);
    b->add_command(create_lineto(f.pt(9, 9)));
    b->add_command(create_arcto(f.c(5), f.c(5), f.c(0), f.c(5400000)));
    list->add_path(a);
    list->add_path(b);
    // The empty path is skipped, so two begins are counted.
    list->add_path({});
    list->draw(&f.state);
    const std::string first = f.tape.text;
    EXPECT_EQ(f.tape.count('B'), 2u);

    TPtr<I_clone_ctx> ctx = create_clone_ctx(ctx::c_ctx::local());
    TPtr<I_path_list> copy = query<I_path_list>(ctx->clone_of(TPtr<I_entity>(list.get())));
    // The query gives null if the clone is no path list, so this stops the test before the copy is
    // used.
    ASSERT_TRUE(copy);
    RecordingTape t2;
    // The copied state still holds the current point left by the first draw, so equal text also
    // shows that drawing the list does not depend on it. The new tape keeps the two recordings
    // apart.
    path_draw_state s2 = f.state;
    s2.tape = &t2;
    copy->draw(&s2);
    EXPECT_EQ(t2.text, first);
}
