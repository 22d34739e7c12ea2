/*
 * These tests cover the handle that sits on one control point of an object: the size of its
 * gadget, the area in which it is hit, how it follows a turned object, its cursor and hint, and
 * the start of a drag. The fixture gives an object three control points and a tracker, and
 * handle(i) makes the handle for point i. Results are read from the gadget's rectangle, the
 * hit-test interface, the cursor and two logs, one of the tracker and one of the driver.
 */
#include "libs/qvo/layout/AutoShape.h"
#include "libs/qvo/layout/CtrlHandle.h"
#include "libs/qvo/tests/LayoutFakes.h"
#include "libs/qvo/tests/ToolsTestSupport.h"
#include "libs/qvo/tools/FreeTool.h"
#include "libs/qvo/tools/MouseHandlers.h"

#include <gtest/gtest.h>

#include <numbers>

namespace qvo {
namespace {

using namespace test;

// A tracker that also logs its hint.
class HintTracker : public FakeTracker {
public:
    // Replaces the silent version in FakeTracker, so entering a handle shows up in the log as
    // "hint o".
    result32 show_hint(ctx::c_ctx) override
    {
        note("hint");
        return ok;
    }
    result32 hide_hint(ctx::c_ctx) override
    {
        note("unhint");
        return ok;
    }
};

// A view with tools and one object of rectangle (0, 0)-(100, 50) with control points
// (10, 0), (100, 0) and (50, 50), tracked by a hint-logging tracker.
struct ControlHandle : ::testing::Test {
    testing::ToolView tv;
    ctx::c_ctx& c = tv.view;
    // Declared before the tracker, which keeps a pointer to it.
    std::vector<std::string> log;
    TPtr<I_base_object> object = make_object({0, 0, 100, 50}, "o");
    TPtr<I_entity> site = construct_entity<HintTracker>(query<I_trackable>(object), &log);

    // The points must be set before a handle is made, since tests read its position right after
    // creation.
    void SetUp() override { fake(object)->m_controls = {{10, 0}, {100, 0}, {50, 50}}; }
    TPtr<I_track_handle> handle(UINT32 index) { return create_ctrl_handle(c, query<I_tracker>(site), index); }
    DRect gadget(const TPtr<I_track_handle>& h)
    {
        auto* anchor = dynamic_cast<I_anchor*>(query<I_draw>(h).get());
        // The rectangle of -1 values stands for a gadget that cannot be placed. No test expects
        // it, so such a gadget fails the comparison.
        return anchor ? anchor->get_rect(c) : DRect{-1, -1, -1, -1};
    }
};

// Turning by a float angle leaves small rounding errors, so turned rectangles are compared within
// 1e-4.
void expect_near(const DRect& got, const DRect& want)
{
    EXPECT_NEAR(got.x0, want.x0, 1e-4);
    EXPECT_NEAR(got.y0, want.y0, 1e-4);
    EXPECT_NEAR(got.x1, want.x1, 1e-4);
    EXPECT_NEAR(got.y1, want.y1, 1e-4);
}

TEST_F(ControlHandle, GadgetIsATenPixelSquareOnThePoint)
{
    c.put_value<double>(ctx::keys::view_scale, 1.0);
    auto h = handle(0);
    ASSERT_TRUE(h);
    EXPECT_TRUE(same_entity(h->tracker(c).get(), site.get()));
    // At scale 1 the gadget reaches 5 to each side of (10, 0). The bounds below are a smaller
    // square, 3 to each side.
    EXPECT_EQ(gadget(h), (DRect{5, -5, 15, 5}));
    EXPECT_EQ(query<I_hit_test>(h)->get_aabounds(c), (DRect{7, -3, 13, 3}));
    // Without a view scale the gadget shrinks to its point, (100, 0) for the second handle.
    c.remove(ctx::keys::view_scale);
    EXPECT_EQ(gadget(handle(1)), (DRect{100, 0, 100, 0})) << "no scale gives no size";
}

TEST_F(ControlHandle, FollowsTheTurnedObject)
{
    c.put_value<double>(ctx::keys::view_scale, 1.0);
    auto h = handle(1);
    query<I_anchor>(object)->set_angle(c, static_cast<float>(std::numbers::pi / 2));
    // The handle was made before the turn; update places it anew. From the centre the point lies
    // at (50, -25), a quarter turn makes that (25, 50), and so it ends at (75, 75).
    EXPECT_EQ(h->update(c), ok);
    // (100, 0) turned a quarter about the centre (50, 25).
    expect_near(query<I_hit_test>(h)->get_aabounds(c), {72, 72, 78, 78});
    expect_near(gadget(h), {70, 70, 80, 80});
}

TEST_F(ControlHandle, HitsWithinNineOfThePoint)
{
    auto h = query<I_hit_test>(handle(0));
    // Distances from the point (10, 0). The limit of 9 is exclusive: 8.99 hits and 9 misses,
    // sideways as well as upwards. (4, 6) is about 8.49 away and hits.
    const struct {
        DPoint p;
        bool hit;
    } cases[] = {{{10, 0}, true}, {{18.99, 0}, true}, {{19, 0}, false}, {{10, -9}, false}, {{4, 6}, true}};
    for (const auto& k : cases) {
        EXPECT_EQ(h->is_hit(c, k.p), k.hit) << k.p.x << "," << k.p.y;
        EXPECT_EQ(h->hit_object(c, k.p).is_empty(), !k.hit);
    }
    EXPECT_TRUE(same_entity(h->hit_object(c, {10, 0}).entity<I_entity>().get(), h.get()));
}

TEST_F(ControlHandle, PointerEnterLeaveAndOtherActions)
{
    auto a = query<I_actions>(handle(2));
    // Entering sets the cursor and shows the hint, yet the action is reported as unrecognised;
    // leaving does the same with the hint's removal.
    EXPECT_EQ(a->do_action(c, action_enter), action_unrecognised);
    EXPECT_EQ(tv.cursor(), 32515);
    EXPECT_EQ(a->do_action(c, action_leave), action_unrecognised);
    EXPECT_EQ(a->do_action(c, action_dblclk), action_unrecognised);
    EXPECT_EQ(log, (std::vector<std::string>{"hint o", "unhint o"}));
}

TEST_F(ControlHandle, PressHandsTheDragToTheControlTool)
{
    tools::switch_to_free(c);
    // Drops what switching tools has logged, so the log starts with the capture made by the press.
    tv.driver->log.clear();
    // The pressed button is recorded before the handle gets the action, in the order a real press
    // would arrive.
    tools::record_pressed_button(c, input::mouse_lbdown);
    EXPECT_EQ(query<I_actions>(handle(1))->do_action(c, action_lbdown), action_done);
    EXPECT_EQ(tv.cursor(), 32515);
    EXPECT_EQ(tv.driver->log, (std::vector<std::string>{"capture 7"}));
    // Escape ends the drag, and the capture taken by the press is given back.
    tv.send(input::key_ESC);
    EXPECT_EQ(tv.driver->log, (std::vector<std::string>{"capture 7", "release 7"}));
}

TEST_F(ControlHandle, WithoutAnObjectTheHandleStaysPut)
{
    // The null log matters here: noting anything would ask the missing object for its name.
    TPtr<I_entity> other = construct_entity<HintTracker>(TPtr<I_trackable>(), nullptr);
    auto h = create_ctrl_handle(c, query<I_tracker>(other), 0);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->update(c), ok);
    // With no object to give a position, the handle stays at the origin, with bounds 3 to each
    // side.
    EXPECT_EQ(query<I_hit_test>(h)->get_aabounds(c), (DRect{-3, -3, 3, 3}));
    // A handle can even be made without a tracker; leaving it then has no hint to hide and must
    // not fail.
    auto lone = create_ctrl_handle(c, TPtr<I_tracker>(), 0);
    ASSERT_TRUE(lone);
    EXPECT_FALSE(lone->tracker(c));
    EXPECT_EQ(query<I_actions>(lone)->do_action(c, action_leave), action_unrecognised);
}

TEST_F(ControlHandle, AutoShapeGetsOneHandlePerControlPoint)
{
    auto d = create_autoshape_object(c, false);
    d->attach(c, query<I_the_object>(object));
    d->add_track_handles(c, query<I_track_handle_site>(site));
    const auto& tracks = dynamic_cast<FakeTracker*>(site.get())->m_tracks;
    // Nine resize handles come first, then one handle per control point in index order, so point i
    // is at 9 + i.
    ASSERT_EQ(tracks.size(), 9u + 3u);
    const DRect want[] = {{7, -3, 13, 3}, {97, -3, 103, 3}, {47, 47, 53, 53}};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(query<I_hit_test>(tracks[9 + i])->get_aabounds(c), want[i]) << i;
    d->detach(c, TPtr<I_the_object>());
}

} // namespace
} // namespace qvo
