#include "libs/qvo/ctx/LateBinding.h"
#include "libs/qvo/layout/FixedGadget.h"
#include "libs/qvo/objects/TheObject.h"
#include "libs/qvo/tests/ObjectsTestSupport.h"
#include "libs/qvo/tests/ToolsTestSupport.h"
#include "libs/qvo/tools/FreeTool.h"
#include "libs/qvo/tools/RectSelTool.h"

#include <gtest/gtest.h>

#include <map>

namespace qvo::tools {
namespace {

using namespace qvo::testing;

// Trackers as a content area layer holds them: items that offer bounds and handles.
class Marked : public StubTracker, public I_layer_item, public I_hit_test {
public:
    TPtr<I_layer> get_layer(ctx::c_ctx) override { return {}; }
    result32 set_layer(ctx::c_ctx, TPtr<I_layer>) override { return ok; }
    result32 remove_from_layer(ctx::c_ctx) override { return ok; }
    // Items are never hit by a point; they take part through their bounds alone.
    bool is_hit(ctx::c_ctx, const DPoint&) override { return false; }
    c_variant hit_object(ctx::c_ctx, const DPoint&) override { return {}; }
    DRect get_aabounds(ctx::c_ctx) override { return bounds; }
    DRect bounds{};
};

// The band gadget loads its shape through the late-bound stub creator.
TPtr<I_shape, TRACKRC, I_render> make_stub_shape(ctx::c_ctx, LONG kind)
{
    return TPtr<I_shape, TRACKRC, I_render>(create_entity<I_shape, FakeShape>(std::string("band"), kind).get());
}

struct RectSelView : ToolView {
    TPtr<I_layers_manager> manager;
    TPtr<I_layer> content;
    std::vector<TPtr<Marked>> objects;
    RectSelView()
    {
        view.remove(ctx::keys::layers_manager);
        setup_late_binding(root, 3);
        // Static, so the address given to the pool stays valid after this constructor returns. The
        // inner cast makes the compiler check the creator's signature before the pointer loses its
        // type.
        static const proc_desc desc{names::shared_create_shape, u"creates X_shape drawing stub",
                                    reinterpret_cast<void*>(static_cast<gadgets::create_shape_fn*>(&make_stub_shape))};
        proc_pool_of(root)->register_proc(root, &desc);
        manager = create_Layers(view);
        TPtr<I_layout_area> area = create_entity<I_layout_area, StubArea>(TPtr<I_root_group>(), D_rotation{},
                                                                          DRect{0, 0, 500, 500});
        areas.push_back(area);
        content = create_content_area_layer(view, area);
        manager->add_render_layer(view, content);
        switch_to_free(view);
    }
    TPtr<Marked> object(const char* name, DRect bounds)
    {
        TPtr<Marked> m = query<Marked>(construct_entity<Marked>(TPtr<I_trackable>(), &log));
        m->bounds = bounds;
        // Names are keyed by identity because the selection holds the item through another
        // interface than the one used here.
        names[m->identity()] = name;
        content->add_item(view, query<I_layer_item>(m));
        objects.push_back(m);
        return m;
    }
    std::vector<std::string> selected()
    {
        std::vector<std::string> out;
        // An entity that object() did not create would show up as an empty name, since the map
        // lookup inserts a missing key.
        for (auto& e : selection->items)
            out.push_back(names[e->identity()]);
        return out;
    }
    std::map<I_entity*, std::string> names;
    std::vector<TPtr<I_layout_area>> areas;
};

TEST(RectSelTool, PressAndReleaseWithoutMovingSelectsNothing)
{
    RectSelView v;
    v.object("A", {10, 10, 20, 20});
    ASSERT_EQ(switch_to_rect_sel(v.view), ok);
    v.send(input::mouse_lbdown, {0, 0});
    v.send(input::mouse_lbup, {0, 0});
    EXPECT_TRUE(v.selection->items.empty());
    // The pointer is captured and released once even when the band never gets a size.
    EXPECT_EQ(v.driver->log, (std::vector<std::string>{"capture 7", "release 7"}));
    EXPECT_EQ(std::count(v.log.begin(), v.log.end(), "signal 88000"), 1);
    EXPECT_EQ(std::count(v.log.begin(), v.log.end(), "signal 88001"), 1);
}

TEST(RectSelTool, DragSelectsWhatLiesInsideWithAPreview)
{
    RectSelView v;
    TPtr<Marked> a = v.object("A", {10, 10, 20, 20});
    TPtr<Marked> b = v.object("B", {30, 10, 40, 20});
    v.object("C", {10, 60, 20, 70});
    // A is selected beforehand to show that collecting it again does not list it twice.
    v.selection->items.push_back(query<I_entity>(a));
    ASSERT_EQ(switch_to_rect_sel(v.view), ok);
    v.send(input::mouse_lbdown, {5, 5});
    v.send(input::mouse_move, {25, 25}); // only rebinds
    v.log.clear();
    v.send(input::mouse_move, {25, 25});
    // The band now runs from (5,5) to (25,25) and holds A at 10 to 20, but not B, which starts at
    // x = 30.
    EXPECT_EQ(v.log.front(), "show handles");
    v.send(input::mouse_move, {45, 25});
    v.send(input::mouse_move, {25, 25});
    // Widening to x = 45 takes in B for the second show, and going back to 25 drops it for the one
    // hide. C starts at y = 60 and is never reached.
    EXPECT_EQ(std::count(v.log.begin(), v.log.end(), "show handles"), 2);
    EXPECT_EQ(std::count(v.log.begin(), v.log.end(), "hide handles"), 1);
    v.send(input::mouse_move, {45, 25});
    v.send(input::mouse_lbup, {45, 25});
    EXPECT_EQ(v.selected(), (std::vector<std::string>{"A", "B"}));
}

TEST(RectSelTool, OneMoveThenReleaseCollectsWithThePointBand)
{
    RectSelView v;
    v.object("A", {10, 10, 20, 20});
    switch_to_rect_sel(v.view);
    v.send(input::mouse_lbdown, {5, 5});
    v.send(input::mouse_move, {50, 50});
    v.send(input::mouse_lbup, {50, 50});
    // The single move did not stretch the band, so it is still the point (5,5). A band up to
    // (50,50) would have held A.
    EXPECT_TRUE(v.selection->items.empty());
}

TEST(RectSelTool, EscapeEndsAndNeedsASite)
{
    RectSelView v;
    EXPECT_EQ(switch_to_rect_sel(ctx::c_ctx::local()), failed);
    ASSERT_EQ(switch_to_rect_sel(v.view), ok);
    // Until the press the free tool's bindings stay: a right release passes on.
    EXPECT_EQ(v.send(input::mouse_rbup, {400, 400}), handled);
    EXPECT_EQ(v.send(input::key_ESC), handled);
    // The capture begins with the switch and not with the press, so Escape has one to release
    // here.
    EXPECT_EQ(v.driver->log, (std::vector<std::string>{"capture 7", "release 7"}));
}

} // namespace
} // namespace qvo::tools
