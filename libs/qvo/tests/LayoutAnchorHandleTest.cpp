/*
 * Runs anchor handles inside a tracker, from their placement to whole drags sent as input events.
 * The fixture tracks one object; handle() makes a handle, adds it to the tracker and places it,
 * and begin_drag() starts it as the tool. From there the events go through the view: moves change
 * only the figure, and the release of the button that began the drag changes the object and
 * records one undo step. Escape ends the drag with neither.
 */
#include "libs/qvo/layout/AnchorHandle.h"

#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/commands/CommandSupport.h"
#include "libs/qvo/commands/UndoCommands.h"
#include "libs/qvo/layout/FixedGadget.h"
#include "libs/qvo/layout/LayoutArea.h"
#include "libs/qvo/layout/RootGroup.h"
#include "libs/qvo/layout/Tracker.h"
#include "libs/qvo/tests/LayoutFakes.h"
#include "libs/qvo/tests/ToolsTestSupport.h"
#include "libs/qvo/tools/FreeTool.h"

#include <gtest/gtest.h>

#include <numbers>

namespace qvo {
namespace {

using namespace test;

// Just enough of a site to create an area with; it finds no area at any point.
class NullSite : public O_entity_root, public I_layout_site {
public:
    result32 final_construct() { return ok; }
    TPtr<I_layout_area> area_at(ctx::c_ctx, const DPoint&) override { return {}; }
    result32 install(ctx::c_ctx) override { return ok; }
    result32 uninstall(ctx::c_ctx) override { return ok; }
    result32 add_area(ctx::c_ctx, TPtr<I_layout_area_site>) override { return not_implemented; }
    result32 remove_area(ctx::c_ctx, TPtr<I_layout_area_site>) override { return not_implemented; }
};

// Answers each action with a result chosen by the test, which shows whether a handle passes its
// owner's answer on.
class Owner : public O_entity_root, public I_actions {
public:
    result32 final_construct(result32 a)
    {
        answer = a;
        return ok;
    }
    result32 do_action(ctx::c_ctx, LONG action) override
    {
        last = action;
        return answer;
    }
    result32 answer = ok;
    LONG last = 0;
};

// A view with tools, a command manager with the library's undo history, and one object of
// rectangle (0, 0)-(100, 50) tracked in an identity area.
struct AnchorTrackHandles : ::testing::Test {
    testing::ToolView tv;
    // Refers into tv, so tv must be declared before it; the members below use it in their
    // initialisers.
    ctx::c_ctx& c = tv.view;
    TPtr<I_layout_area_site> area = create_layout_area(c, query<I_layout_site>(construct_entity<NullSite>()), false);
    TPtr<I_root_group> root = create_root_group(c);
    TPtr<I_base_object> object = make_object({0, 0, 100, 50}, "o");
    TPtr<I_track_handle_site> tracker;

    void SetUp() override
    {
        // Equal rectangles make view and document coordinates the same, so the pointer positions
        // in the tests can be read as object coordinates.
        area->set_rects(c, {0, 0, 1000, 1000}, {0, 0, 1000, 1000});
        area->set_layers(c, make_layer("content"), make_layer("handles"));
        area->set_root_group(c, root);
        root->insert(c, object, -1);
        tracker = query<I_track_handle_site>(create_tracker(c, query<I_trackable>(object), area));
        cmd::setup_commands_manager(c);
        setup_cmd_add_undo(c);
        setup_cmd_undo(c);
    }
    // Runs while the context, the area and the object are still alive, before the fixture's
    // members are destroyed.
    void TearDown() override { tracker->reset(c); }
    TPtr<I_track_handle> handle(LONG kind, LONG flags = 0, TPtr<I_actions> owner = {})
    {
        auto h = create_Anchor_Track_Handle(c, kind, flags, TPtr<I_tracker>(tracker.get()), owner);
        tracker->add_track_handle(c, h);
        // The visual takes its place and size from an update, at the scale then in the context.
        // After a later change of scale the handle must be updated again.
        h->update(c);
        return h;
    }
    // The visual answers for the handle; its anchor is reached by a cross-cast of its part.
    DRect visual(const TPtr<I_track_handle>& h)
    {
        auto* anchor = dynamic_cast<I_anchor*>(query<I_draw>(h).get());
        // The fallback matches no rectangle the tests expect, so a failed cast shows up as a
        // failed comparison.
        return anchor ? anchor->get_rect(c) : DRect{-1, -1, -1, -1};
    }
    DRect rect() { return query<I_anchor>(object)->get_rect(c); }
    // Press on the handle with the left button, then let it become the tool.
    void begin_drag(const TPtr<I_track_handle>& h, DPoint at, LONG button = 1)
    {
        // The button decides which release ends the drag, and the press point is where it is
        // measured from, so both go into the context before tracking begins.
        c.put_value_at<LONG>(6, ctx::keys::pressed_button, button);
        c.put_value_at<DPoint>(6, ctx::keys::hold_start, at);
        query<I_actions>(h)->do_action(c, action_begin_track);
    }
};

void expect_near(const DRect& got, const DRect& want)
{
    EXPECT_NEAR(got.x0, want.x0, 1e-4);
    EXPECT_NEAR(got.y0, want.y0, 1e-4);
    EXPECT_NEAR(got.x1, want.x1, 1e-4);
    EXPECT_NEAR(got.y1, want.y1, 1e-4);
}

TEST_F(AnchorTrackHandles, SitOnTheObjectWithVisualsSizedByTheScale)
{
    c.put_value<double>(ctx::keys::view_scale, 1.0);
    auto top = handle(handle_top);
    auto corner = handle(handle_top_left);
    auto right = handle(handle_right);
    // An edge handle has a half size of 3 at scale 1, so around (50,0) it spans 47 to 53 and -3 to
    // 3; a corner has 4.
    EXPECT_EQ(visual(top), (DRect{47, -3, 53, 3}));
    EXPECT_EQ(visual(corner), (DRect{-4, -4, 4, 4}));
    EXPECT_EQ(query<I_hit_test>(right)->get_aabounds(c), (DRect{97, 22, 103, 28}));
    c.put_value<double>(ctx::keys::view_scale, 2.0);
    auto rotation = handle(handle_rotation);
    // At scale 2 the handle is 20 above the top with a half size of 7: 50 plus or minus 7, and -20
    // plus or minus 7.
    EXPECT_EQ(visual(rotation), (DRect{43, -27, 57, -13}));
    c.put_value<double>(ctx::keys::view_scale, 0.5);
    rotation->update(c);
    EXPECT_EQ(visual(rotation), (DRect{47.5, -7.5, 52.5, -2.5}));
}

TEST_F(AnchorTrackHandles, TurnedObjectAndNoScale)
{
    query<I_anchor>(object)->set_angle(c, static_cast<float>(std::numbers::pi / 2));
    auto corner = handle(handle_top_left);
    auto rotation = handle(handle_rotation);
    auto edge = handle(handle_bottom);
    // No scale was put into the context, so a corner shrinks to a half size of 1 around (75,-25),
    // where the turn about (50,25) takes (0,0). The rotation handle loses its distance too and
    // sits on the turned top edge at (75,25).
    expect_near(visual(corner), {74, -26, 76, -24});
    expect_near(visual(rotation), {74, 24, 76, 26});
    const DRect e = visual(edge);
    EXPECT_NEAR(e.x1 - e.x0, 0, 1e-9) << "edge visuals have no size without a scale";
}

TEST_F(AnchorTrackHandles, HitTestWithinNine)
{
    auto h = query<I_hit_test>(handle(handle_top_left));
    // The reach is 9 from the centre, with 9 itself outside. It is much wider than the visual,
    // which without a scale has a half size of only 1.
    EXPECT_TRUE(h->is_hit(c, {8.999, 0}));
    EXPECT_FALSE(h->is_hit(c, {9, 0}));
    EXPECT_TRUE(same_entity(h->hit_object(c, {1, 1}).entity<I_entity>().get(), h.get()));
    EXPECT_TRUE(h->hit_object(c, {20, 20}).is_empty());
}

TEST_F(AnchorTrackHandles, DoubleClicks)
{
    auto owner = query<I_actions>(construct_entity<Owner>(action_done));
    // A double click goes to the owner when there is one. Without an owner an edge handle does not
    // know the action, while the rotation handle deals with it by itself.
    EXPECT_EQ(query<I_actions>(handle(handle_left, 0, owner))->do_action(c, action_dblclk), action_done);
    EXPECT_EQ(query<I_actions>(handle(handle_left))->do_action(c, action_dblclk), action_unrecognised);
    EXPECT_EQ(query<I_actions>(handle(handle_rotation))->do_action(c, action_dblclk), action_done);
    EXPECT_EQ(query<I_actions>(handle(handle_left))->do_action(c, 0x79999), action_unrecognised);
}

TEST_F(AnchorTrackHandles, LockedHandleDoesNotStartADrag)
{
    auto h = handle(handle_bottom_right, 1);
    // The flag 1 locks the handle: the press is still answered as done, but no drag begins.
    EXPECT_EQ(query<I_actions>(h)->do_action(c, action_lbdown), action_done);
    tv.send(input::mouse_move, {150, 80});
    EXPECT_EQ(rect(), (DRect{0, 0, 100, 50}));
}

TEST_F(AnchorTrackHandles, SetsRegisterTheirKindsInOrder)
{
    auto site = query<I_track_handle_site>(create_tracker(c, query<I_trackable>(object), area));
    EXPECT_EQ(create_anchor_track_8_handle_set_and_rotation(c, 0, site, {}), 0);
    // A null site gives 0 and no handles. Below, kind 9 is one past the last kind, 8, and like a
    // null tracker it gives no handle.
    EXPECT_EQ(create_anchor_track_4_handle_set(c, 0, TPtr<I_track_handle_site>(), {}), 0);
    site->update_handles(c);
    EXPECT_EQ(create_Anchor_Track_Handle(c, 9, 0, TPtr<I_tracker>(site.get()), {}).get(), nullptr);
    EXPECT_FALSE(create_Anchor_Track_Handle(c, 0, 0, TPtr<I_tracker>(), {}));
    // TearDown resets only the fixture's own tracker, so this second one is reset here.
    site->reset(c);
}

TEST_F(AnchorTrackHandles, CornerDragReleasedIsOneUndoStep)
{
    auto h = handle(handle_bottom_right);
    begin_drag(h, {100, 50});
    tv.send(input::mouse_move, {120, 70});
    EXPECT_EQ(rect(), (DRect{0, 0, 100, 50})) << "only the figure moves while dragging";
    // This move carries modifiers and the release does not. The result is 150 wide and not the 160
    // that Shift would give, so the modifiers of the release decide.
    tv.send(input::DEvent{input::mouse_move.code, input::mouse_move.qualifier, 0xC}, {150, 80});
    tv.send(input::mouse_lbup, {150, 80});
    EXPECT_EQ(rect(), (DRect{0, 0, 150, 80})) << "the release applies the pointer without Shift";
    EXPECT_TRUE(cmd::fire(c, cmd::kind_execute, cmd_undo, nullptr));
    EXPECT_EQ(rect(), (DRect{0, 0, 100, 50}));
    // One undo leaves nothing more to undo, although several moves came before the release.
    EXPECT_FALSE(cmd::fire(c, cmd::kind_can_execute, cmd_undo, nullptr));
}

TEST_F(AnchorTrackHandles, CornerDragWithCtrlAndShift)
{
    auto h = handle(handle_bottom_right);
    begin_drag(h, {100, 50});
    // The release alone is enough to finish a drag, with no move before it. Keeping the ratio
    // makes the height of 80 a width of 160, and mirroring adds the same growth of 60 and 30 on
    // the other side.
    tv.send(input::DEvent{input::mouse_lbup.code, input::mouse_lbup.qualifier, 0xF}, {150, 80});
    EXPECT_EQ(rect(), (DRect{-60, -30, 160, 80}));
}

TEST_F(AnchorTrackHandles, EscapeLeavesTheObjectAndNoUndoStep)
{
    auto h = handle(handle_top_left);
    begin_drag(h, {0, 0});
    tv.send(input::mouse_move, {-30, -30});
    tv.send(input::key_ESC, {-30, -30});
    // The drag is over after Escape, so this release must not apply the position.
    tv.send(input::mouse_lbup, {-30, -30});
    EXPECT_EQ(rect(), (DRect{0, 0, 100, 50}));
    EXPECT_FALSE(cmd::fire(c, cmd::kind_can_execute, cmd_undo, nullptr));
}

TEST_F(AnchorTrackHandles, RightButtonDragIgnoresTheLeftButton)
{
    auto h = handle(handle_right);
    // Button 2 starts the drag, so the left release is passed over and only the right one applies
    // it. A right edge follows x alone: the width becomes 130 and the height stays 50.
    begin_drag(h, {100, 25}, 2);
    tv.send(input::mouse_lbup, {130, 25});
    EXPECT_EQ(rect(), (DRect{0, 0, 100, 50}));
    tv.send(input::mouse_rbup, {130, 25});
    EXPECT_EQ(rect(), (DRect{0, 0, 130, 50}));
}

TEST_F(AnchorTrackHandles, RotationDrag)
{
    auto h = handle(handle_rotation);
    begin_drag(h, {50, -10});
    // Seen from the centre (50,25), the pointer goes from straight up to straight right, a quarter
    // turn. The angle is kept apart from the rectangle, which does not change.
    tv.send(input::mouse_lbup, {85, 25});
    EXPECT_FLOAT_EQ(query<I_anchor>(object)->get_angle(c), static_cast<float>(std::numbers::pi / 2));
    EXPECT_EQ(rect(), (DRect{0, 0, 100, 50}));
}

} // namespace
} // namespace qvo
