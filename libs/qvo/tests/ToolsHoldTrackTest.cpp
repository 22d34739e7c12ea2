/*
 * Checks the tool that repeats an object's action on pointer moves while a button is held. A press
 * goes through the free tool to the Holder, which asks for the hold tool; each later move then
 * sends the object one step, wherever the pointer is. Releasing the button that began the hold, or
 * a step the object does not recognise, ends the gesture. The tool learns which release to wait
 * for from the pressed button recorded in the view, so that must be set before the switch.
 */
#include "libs/qvo/tests/ToolsTestSupport.h"
#include "libs/qvo/tools/FreeTool.h"
#include "libs/qvo/tools/HoldTrackTool.h"
#include "libs/qvo/tools/MouseHandlers.h"

#include <gtest/gtest.h>

namespace qvo::tools {
namespace {

using namespace qvo::testing;

// An object that starts a hold on its press, as the anchor handles do.
class Holder : public ActionObject {
public:
    result32 do_action(ctx::c_ctx ctx, LONG action) override
    {
        const result32 r = ActionObject::do_action(ctx, action);
        // The press arrives inside the free tool's handler, so the hold tool takes over when that
        // handler returns.
        if (action == action_lbdown)
            switch_to_hold_track(ctx, outer_entity());
        // Just tracking steps use up the count, as the action is tested first. With steps_left at
        // 0 the first step makes it -1 and is refused, but the base class has already logged it.
        if (action == action_begin_track && --steps_left < 0)
            return action_unrecognised;
        return r;
    }
    int steps_left = 100;
};

struct HoldView : ToolView {
    TPtr<Holder> target;
    HoldView()
    {
        switch_to_free(view);
        // Built by hand because object() would create a plain ActionObject that never starts a
        // hold.
        target = query<Holder>(construct_entity<Holder>(std::string("T"), &log));
        layers->items.push_back({DRect{0, 0, 10, 10}, c_variant::of_entity(target)});
    }
};

TEST(HoldTrackTool, LeftHoldStepsUntilReleaseAndSwallowsOtherButtons)
{
    HoldView v;
    v.send(input::mouse_lbdown, {5, 5});
    EXPECT_EQ(v.cursor(), 32514);
    EXPECT_EQ(v.view.get<DPoint>(ctx::keys::hold_start), (DPoint{5, 5}));
    v.log.clear();
    EXPECT_EQ(v.send(input::mouse_move, {50, 50}), handled);
    EXPECT_EQ(v.send(input::mouse_rbdown, {50, 50}), handled);
    EXPECT_EQ(v.send(input::mouse_rbup, {50, 50}), handled);
    EXPECT_EQ(v.send(input::mouse_move, {60, 60}), handled);
    EXPECT_EQ(v.send(input::mouse_lbup, {60, 60}), handled);
    EXPECT_EQ(v.log, (std::vector<std::string>{"T 6", "T 6"}));
    // Back at the free tool: a move over empty space passes on.
    EXPECT_EQ(v.send(input::mouse_move, {60, 60}), not_handled);
    // The start point and the cursor stay in the view after the hold has ended.
    EXPECT_EQ(v.view.get<DPoint>(ctx::keys::hold_start), (DPoint{5, 5}));
    EXPECT_EQ(v.cursor(), 32514);
}

TEST(HoldTrackTool, AStepNotDoneEndsTheGesture)
{
    HoldView v;
    v.target->steps_left = 0;
    v.send(input::mouse_lbdown, {5, 5});
    v.log.clear();
    v.send(input::mouse_move, {50, 50});
    v.send(input::mouse_move, {60, 60});
    EXPECT_EQ(v.log, (std::vector<std::string>{"T 6"}));
}

TEST(HoldTrackTool, RightHoldEndsOnTheRightRelease)
{
    HoldView v;
    record_pressed_button(v.view, input::mouse_rbdown);
    EXPECT_EQ(switch_to_hold_track(v.view, query<I_entity>(v.target)), ok);
    v.log.clear();
    // The left release is consumed but does not end a hold that the right button began.
    EXPECT_EQ(v.send(input::mouse_lbup, {50, 50}), handled);
    v.send(input::mouse_move, {50, 50});
    v.send(input::mouse_rbup, {50, 50});
    v.send(input::mouse_move, {50, 50});
    EXPECT_EQ(v.log, (std::vector<std::string>{"T 6"}));
}

TEST(HoldTrackTool, NeedsASiteAndAnObjectWithActions)
{
    HoldView v;
    EXPECT_EQ(switch_to_hold_track(ctx::c_ctx::local(), query<I_entity>(v.target)), failed);
    EXPECT_EQ(switch_to_hold_track(v.view, query<I_entity>(v.layers)), failed);
    // The site is left without a tool: events pass.
    EXPECT_EQ(v.send(input::key_ESC), not_handled);
    record_pressed_button(v.view, input::mouse_move);
    EXPECT_EQ(switch_to_hold_track(v.view, query<I_entity>(v.target)), failed);
    v.log.clear();
    v.send(input::mouse_move, {1, 1});
    // The failed switch has still bound moves to the target: inside the rectangle the free tool
    // would have logged T 1 and not T 6.
    EXPECT_EQ(v.log, (std::vector<std::string>{"T 6"}));
}

} // namespace
} // namespace qvo::tools
