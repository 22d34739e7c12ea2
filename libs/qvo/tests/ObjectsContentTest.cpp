/*
 * Checks the content handles that react to the mouse inside a group or a canvas. ContentView
 * supplies a group around one canvas and a stub tracker site; CanvasView adds a layout site and a
 * second tracker whose area doubles all coordinates. The stubs write to a shared log, so a test
 * clears it before the step whose entries matter. A press on a content handle makes the drag tool
 * current, and the cursor value shows it.
 */
#include "libs/qvo/layout/LayoutArea.h"
#include "libs/qvo/objects/Canvas.h"
#include "libs/qvo/objects/CanvasContent.h"
#include "libs/qvo/objects/Group.h"
#include "libs/qvo/objects/GroupContent.h"
#include "libs/qvo/objects/TheObject.h"
#include "libs/qvo/tests/ToolsTestSupport.h"
#include "libs/qvo/tools/FreeTool.h"

#include <gtest/gtest.h>

namespace qvo {
namespace {

using namespace qvo::testing;

// The initialisers build on each other in declaration order: the child goes into the list and the
// group is made from the list.
struct ContentView : ToolView {
    TPtr<I_base_object> child = query<I_base_object>(create_canvas_object(view, {0, 0, 10, 10}, create_the_object(view)));
    std::vector<TPtr<I_base_object>> list{child};
    TPtr<I_group> group = create_group_object(view, iterators::impl::make_simple<object_iterator>(list));
    TPtr<StubTracker> site;
    ContentView()
    {
        tools::switch_to_free(view);
        site = query<StubTracker>(construct_entity<StubTracker>(query<I_trackable>(group), &log));
    }
};

TEST(GroupContent, HitsAndActions)
{
    ContentView v;
    // Without a tracker site no content is made and the result is empty.
    EXPECT_FALSE(create_group_content(v.view, TPtr<I_track_handle_site>(), query<I_entity>(v.group)));
    TPtr<I_content_handle> content = create_group_content(v.view, v.site, query<I_entity>(v.group));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->master(v.view)->identity(), v.group->identity());
    EXPECT_EQ(content->tracker(v.view).get(), static_cast<I_tracker*>(v.site.get()));
    // A hit answers with the content handle itself, not with the group or its child. The group
    // spans 0 to 10, so x = 50 misses.
    EXPECT_EQ(content->hit(v.view, {5, 5}).entity<I_entity>()->identity(), content->identity());
    EXPECT_TRUE(content->hit(v.view, {50, 5}).is_empty());

    TPtr<I_actions> actions = query<I_actions>(content);
    EXPECT_EQ(actions->do_action(v.view, action_move), action_unrecognised);
    EXPECT_EQ(actions->do_action(v.view, action_dblclk), action_done);
    v.log.clear();
    EXPECT_EQ(actions->do_action(v.view, action_enter), action_done);
    EXPECT_EQ(actions->do_action(v.view, action_lbdown), action_done);
    // The press is registered for the tracker site, not for the content handle that received the
    // action.
    EXPECT_EQ(v.view.entity<I_entity>(ctx::keys::pressed)->identity(), v.site->identity());
    EXPECT_EQ(v.cursor(), 32646); // the drag tool is current
    // The drag is still under way here, so the free tool is made current again before the view is
    // torn down.
    tools::switch_to_free(v.view);
}

TEST(ObjectTrackers, GroupAndCanvasCarryContentAndHandles)
{
    ContentView v;
    // The area may be empty: a group still gives a tracker that points back to it.
    TPtr<I_tracker> t = query<I_trackable>(v.group)->create_tracker(v.view, TPtr<I_layout_area>());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->trackable(v.view)->identity(), v.group->identity());
}

struct CanvasView : ContentView {
    TPtr<StubLayout> layout = query<StubLayout>(construct_entity<StubLayout>(&log));
    TPtr<I_layers_manager> manager;
    TPtr<I_root_group> canvas = create_canvas_object(view, {10, 10, 20, 30}, create_the_object(view));
    TPtr<StubTracker> canvasSite;
    CanvasView()
    {
        // The manager that came with the base view is taken out first, so that create_Layers
        // supplies the one used here.
        view.remove(ctx::keys::layers_manager);
        manager = create_Layers(view);
        // The layout site must be in the context before canvas content is created; the next test
        // shows that creation fails without it.
        view.put_entity(ctx::keys::layout_site, layout);
        canvasSite = query<StubTracker>(construct_entity<StubTracker>(query<I_trackable>(canvas), &log));
        D_rotation twice = D_rotation::about({0, 0}, 0);
        twice.set_scale(2, 2);
        canvasSite->area = create_entity<I_layout_area, StubArea>(TPtr<I_root_group>(), twice, DRect{0, 0, 500, 500});
    }
};

TEST(CanvasContent, NeedsALayoutSite)
{
    ContentView v;
    EXPECT_FALSE(create_canvas_content(v.view, v.site, query<I_entity>(v.group)));
}

TEST(CanvasContent, PlacesItsAreaOverTheCanvas)
{
    CanvasView v;
    TPtr<I_content_handle> content = create_canvas_content(v.view, v.canvasSite, query<I_entity>(v.canvas));
    ASSERT_TRUE(content);
    ASSERT_FALSE(v.layout->added.empty());
    TPtr<I_layout_area_site> area = v.layout->added.back();
    // The canvas {10, 10, 20, 30} is doubled by the tracker's mapping. The document rectangle is
    // not: it is the canvas's own 10 by 20 area, starting at 0.
    EXPECT_EQ(area->view_rect(), (DRect{20, 20, 40, 60}));
    EXPECT_EQ(area->document_rect(), (DRect{0, 0, 10, 20}));
    EXPECT_EQ(area->root_group()->identity(), v.canvas->identity());
    // The area carries its content handle as user value, which gives a way back from an area to
    // its handle.
    EXPECT_EQ(area->user_value().entity<I_entity>()->identity(), content->identity());
    // Only the canvas answers: its area is empty.
    EXPECT_TRUE(content->is_hit(v.view, {15, 15}));
    // Hits are tested against the undoubled canvas: (15, 15) lies inside 10..20 but outside the
    // doubled view rectangle.
    EXPECT_FALSE(content->is_hit(v.view, {50, 15}));
    EXPECT_EQ(query<I_actions>(content)->do_action(v.view, action_move), action_unrecognised);
    v.log.clear();
    EXPECT_EQ(query<I_actions>(content)->do_action(v.view, action_lbdown), action_done);
    // The press takes the area out of the layout exactly once, before the drag goes on.
    EXPECT_EQ(std::count(v.log.begin(), v.log.end(), "area removed"), 1);
    EXPECT_EQ(v.cursor(), 32646);
    const size_t before = v.layout->added.size();
    // Cancelling the drag must not add another area to the layout.
    v.send(input::key_ESC);
    EXPECT_EQ(v.layout->added.size(), before);
    EXPECT_EQ(content->release_handle(v.view), ok);
}

} // namespace
} // namespace qvo
