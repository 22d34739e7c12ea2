/*
 * Checks how a limo maps the 21600-unit design space onto a frame, and how handles turn frame
 * points back into calc variables. The handle tests add variables and constants to a builder,
 * compile it, and pair the calc with a limo in a handle_ctx. A drag through that context writes
 * the variables, and a later position call reads them, so the steps within a test depend on their
 * order.
 */
#include "servers/qvdraw/preset-engine/Limo.h"

#include <gtest/gtest.h>

using namespace qvo;
using namespace qvo::shp;
using namespace qvo::shp::imp;

namespace {

// The calc is shared with the caller, which can read the dragged values from its own ref. An
// extent under 1 marks the frame as narrow or flat, and so does a reversed frame, whose extent is
// negative.
handle_ctx context(ref<A_calc> calc, TDRect<double> frame)
{
    handle_ctx c;
    c.calc = std::move(calc);
    c.frame = frame;
    c.limo = create_limo(frame);
    c.narrow = frame.x1 - frame.x0 < 1;
    c.flat = frame.y1 - frame.y0 < 1;
    return c;
}

} // namespace

TEST(ShpLimo, MapsTheDesignSpaceOntoTheFrame)
{
    ref<I_limo> l = create_limo({0, 0, 216, 432});
    // 10800 is half of 21600, so it lands halfway along each axis: 108 of 216 and 216 of 432.
    EXPECT_EQ(l->map({10800, 10800}), (TDPoint<double>{108, 216}));
    EXPECT_EQ(l->map({21600, 0}), (TDPoint<double>{216, 0}));
    EXPECT_EQ(l->unmap({108, 216}), (TDPoint<double>{10800, 10800}));
    l->push_enabled(true); // no excess: nothing shifts
    EXPECT_EQ(l->map_shifted({21600, 0}), (TDPoint<double>{216, 0}));
    l->pop_enabled();

    ref<I_limo> wide = create_limo({0, 0, 200, 100}, {0, 0});
    // The square target is (50, 0, 150, 100); points right of the limo point move right by 50.
    EXPECT_EQ(wide->map_shifted({21600, 21600}), (TDPoint<double>{200, 100}));
    EXPECT_EQ(wide->map({0, 0}), (TDPoint<double>{50, 0}));
    // unmap takes the shift back out: 200 - 50 = 150, the right edge of the square target, hence
    // 21600.
    EXPECT_EQ(wide->unmap({200, 100}), (TDPoint<double>{21600, 21600}));
}

TEST(ShpHandle, DragClampsAndRespectsFixedAndThinFrames)
{
    ref<A_build> b = imp::create_build(fmla_2003(), nullptr);
    const UINT32 vx = b->add_variable(5400);
    const UINT32 vy = b->add_variable(10800);
    const UINT32 lo = b->add_constant(0);
    const UINT32 hi = b->add_constant(10800);
    ref<A_calc> calc = b->compile();
    // The variable vx is limited by the constants lo and hi; the -1 pair leaves vy without limits.
    ref<C_handle> h = create_xy_handle(create_pos_val(false, 0, INT32(vx), INT32(lo), INT32(hi)),
                                       create_pos_val(false, 0, INT32(vy), -1, -1), false);
    handle_ctx c = context(calc, {0, 0, 216, 216});
    EXPECT_EQ(h->position(c), (TDPoint<double>{54, 108}));
    // x 200 unmaps to 20000 and is clamped to hi, 10800. y 20 unmaps to 2000 and is stored as it
    // is.
    h->set_position(c, {200, 20});
    EXPECT_EQ(calc->value(vx), 10800.0);
    EXPECT_EQ(calc->value(vy), 2000.0);
    EXPECT_EQ(h->position(c), (TDPoint<double>{108, 20}));

    handle_ctx narrow = context(calc, {0, 0, 0.5, 216});
    // At a width of 0.5 the x drag is dropped; otherwise x 0 would store 0 in vx. y still follows.
    h->set_position(narrow, {0, 216});
    EXPECT_EQ(calc->value(vx), 10800.0);
    EXPECT_EQ(calc->value(vy), 21600.0);

    ref<C_handle> fixed = create_xy_handle(create_pos_val(true, 0, INT32(vx), -1, -1),
                                           create_pos_val(true, 0, INT32(vy), -1, -1), false);
    fixed->set_position(c, {0, 0});
    EXPECT_EQ(calc->value(vx), 10800.0);
    EXPECT_EQ(fixed->position(c), (TDPoint<double>{108, 216}));
}

TEST(ShpHandle, SwitchExchangesOnTallFrames)
{
    ref<A_build> b = imp::create_build(fmla_2003(), nullptr);
    const UINT32 vx = b->add_variable(5400);
    const UINT32 vy = b->add_variable(10800);
    ref<A_calc> calc = b->compile();
    ref<C_handle> h = create_xy_handle(create_pos_val(false, 0, INT32(vx), -1, -1),
                                       create_pos_val(false, 0, INT32(vy), -1, -1), true);
    handle_ctx tall = context(calc, {0, 0, 100, 200});
    // With the switch on, a tall frame takes x from vy and y from vx.
    const TDPoint<double> expected = tall.limo->map({10800, 5400});
    EXPECT_EQ(h->position(tall), expected);
    // A drag mirrors the frame point about the diagonal through the frame's corner.
    h->set_position(tall, {20, 80});
    // (20, 80) mirrors to (80, 20); then 80 / 100 * 21600 = 17280 and 20 / 200 * 21600 = 2160.
    EXPECT_NEAR(calc->value(vx), 17280, 1e-9);
    EXPECT_NEAR(calc->value(vy), 2160, 1e-9);
}
