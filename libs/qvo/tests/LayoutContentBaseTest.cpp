/*
 * These tests check the shared base of content handles: binding to a tracker and a master object,
 * hit testing, the rectangle in view coordinates, the repaint signal and the selection rules for a
 * click. SetUp builds an area that scales by two, a selection, and three objects, each with a real
 * tracker and a TestContent bound to it. A click calls the base method directly with an event in
 * the context, and the result is read from the selection by tracker. Objects are addressed by
 * index, so it does not matter that they share one rectangle.
 */
#include "libs/qvo/layout/ContentBase.h"

#include "libs/qvo/input/Event.h"
#include "libs/qvo/layout/LayoutArea.h"
#include "libs/qvo/layout/Selection.h"
#include "libs/qvo/layout/Tracker.h"
#include "libs/qvo/tests/LayoutFakes.h"

#include <gtest/gtest.h>

#include <numbers>

namespace qvo {
namespace {

using namespace test;

// The thinnest content handle over the base: its interface methods forward to the base or do
// nothing, and the using declarations make the base's helpers callable from the tests.
class TestContent : public O_entity_root, public I_content_handle, public IMP_content_base {
public:
    result32 final_construct(ctx::c_ctx c, TPtr<I_track_handle_site> site, TPtr<I_entity> master)
    {
        // The base's result is passed on, so a failed binding makes construct_entity return an
        // empty pointer.
        return imp_final_construct(c, site, master);
    }
    TPtr<I_tracker> tracker(ctx::c_ctx) override { return TPtr<I_tracker>(imp_tracker().get()); }
    result32 update(ctx::c_ctx) override { return ok; }
    result32 release_handle(ctx::c_ctx) override { return ok; }
    TPtr<I_entity> master(ctx::c_ctx) override { return imp_master(); }
    bool is_hit(ctx::c_ctx c, const DPoint& p) override { return imp_is_hit(c, p); }
    c_variant hit(ctx::c_ctx c, const DPoint& p) override
    {
        return imp_is_hit(c, p) ? c_variant::of_entity(outer_entity()) : c_variant();
    }
    using IMP_content_base::imp_fire_view_change;
    using IMP_content_base::imp_get_rect;
    using IMP_content_base::imp_master;
    using IMP_content_base::imp_tracker;
    using IMP_content_base::imp_update_selection_on_click;
    using IMP_content_base::tracker_obj;
};

// Lives in an unnamed namespace, so it does not clash with classes of this name in other test
// sources.
class NullSite : public O_entity_root, public I_layout_site {
public:
    result32 final_construct() { return ok; }
    TPtr<I_layout_area> area_at(ctx::c_ctx, const DPoint&) override { return {}; }
    result32 install(ctx::c_ctx) override { return ok; }
    result32 uninstall(ctx::c_ctx) override { return ok; }
    result32 add_area(ctx::c_ctx, TPtr<I_layout_area_site>) override { return not_implemented; }
    result32 remove_area(ctx::c_ctx, TPtr<I_layout_area_site>) override { return not_implemented; }
};

struct ContentBase : ::testing::Test {
    ViewContext v;
    TPtr<I_layout_area_site> area = create_layout_area(v.view, query<I_layout_site>(construct_entity<NullSite>()), false);
    TPtr<I_selection> sel;
    std::vector<TPtr<I_base_object>> objs;
    std::vector<TPtr<I_track_handle_site>> trackers;
    std::vector<TPtr<I_entity>> contents;

    void SetUp() override
    {
        // A 200 wide view over a 100 wide document gives a factor of 2, which the rectangle tests
        // below rely on.
        area->set_rects(v.view, {0, 0, 200, 200}, {0, 0, 100, 100});
        area->set_layers(v.view, make_layer("c"), make_layer("h"));
        create_selection(v.view, 6);
        sel = v.view.entity<I_selection>(ctx::keys::selection);
        for (const char* n : {"a", "b", "c"}) {
            objs.push_back(make_object({10, 10, 20, 30}, n));
            trackers.push_back(query<I_track_handle_site>(create_tracker(v.view, query<I_trackable>(objs.back()), area)));
            contents.push_back(construct_entity<TestContent>(v.view, trackers.back(), objs.back()));
        }
    }
    // Empties the selection while the trackers, the area and the context are all still there.
    void TearDown() override { sel->clear(v.view); }
    TestContent* content(size_t i) { return dynamic_cast<TestContent*>(contents[i].get()); }
    void click(size_t i, INT32 modifiers)
    {
        ctx::c_ctx call = ctx::c_ctx::method(v.view);
        // The last event field carries the modifier bits, the part that varies between the clicks.
        call.put_value(ctx::keys::signal_arg, input::DEvent{0x101, 1024, modifiers});
        EXPECT_EQ(content(i)->imp_update_selection_on_click(call), 0);
    }
    bool selected(size_t i) { return sel->contains(v.view, trackers[i]); }
};

TEST_F(ContentBase, ClickSelectionRules)
{
    click(0, 0);
    EXPECT_TRUE(selected(0));
    // Control means both bits of 3. Taking out the only selected object is not even put off: no
    // deferred click is recorded.
    click(0, 3);
    EXPECT_TRUE(selected(0)) << "Control on the only selected object";
    EXPECT_FALSE(v.view.entity<I_entity>(ctx::keys::deferred_click));
    // 0xF holds the Control bits and more, so the click adds object 1 to the selection.
    click(1, 0xF);
    EXPECT_TRUE(selected(0) && selected(1)) << "Control and Shift count as Control";
    // With two objects selected, a Control click on a member does not remove it at once; its
    // tracker is recorded as the deferred click.
    click(1, 3);
    EXPECT_TRUE(same_entity(v.view.entity<I_entity>(ctx::keys::deferred_click).get(), trackers[1].get()));
    EXPECT_TRUE(selected(1)) << "marked, still selected until release";
    click(0, 0);
    EXPECT_TRUE(selected(0) && selected(1)) << "a press on a member keeps the selection";
    // A plain press outside the selection replaces it as a whole.
    click(2, 0);
    EXPECT_TRUE(selected(2) && !selected(0) && !selected(1));
    // Taken as a plain press, so 0 replaces 2. Had it counted as Control, both would now be
    // selected.
    click(0, 1);
    EXPECT_FALSE(selected(0) && selected(2)) << "one Control bit is no Control";
}

TEST_F(ContentBase, ClickWithoutEventOrSelection)
{
    // Without an event in the context the click counts as one without modifiers.
    EXPECT_EQ(content(0)->imp_update_selection_on_click(v.view), 0);
    EXPECT_TRUE(selected(0));
    // A local context offers no selection, so there is nothing to change and the call fails.
    // Binding itself works without one.
    auto lone = construct_entity<TestContent>(ctx::c_ctx::local(), trackers[0], objs[0]);
    EXPECT_EQ(dynamic_cast<TestContent*>(lone.get())->imp_update_selection_on_click(ctx::c_ctx::local()), -1);
}

TEST_F(ContentBase, BindingNeedsSiteAndMaster)
{
    EXPECT_FALSE(construct_entity<TestContent>(v.view, TPtr<I_track_handle_site>(), objs[0]));
    EXPECT_FALSE(construct_entity<TestContent>(v.view, trackers[0], TPtr<I_entity>()));
    EXPECT_TRUE(same_entity(content(0)->imp_master().get(), objs[0].get()));
    EXPECT_TRUE(same_entity(content(0)->tracker_obj().get(), trackers[0].get()));
}

TEST_F(ContentBase, HitRectangleAndRepaint)
{
    auto h = query<I_content_handle>(contents[0]);
    EXPECT_TRUE(h->is_hit(v.view, {15, 15}));
    EXPECT_TRUE(same_entity(h->hit(v.view, {15, 15}).entity<I_entity>().get(), contents[0].get()));
    EXPECT_TRUE(h->hit(v.view, {50, 50}).is_empty());
    // The document rectangle (10, 10)-(20, 30) times 2: the result is in view coordinates, while
    // the hit tests above take document points.
    EXPECT_EQ(content(0)->imp_get_rect(v.view), (DRect{20, 20, 40, 60}));
    // The 10 by 20 rectangle turns about its centre (15, 20) and becomes 20 wide and 10 high.
    // Widening by 40 gives (-35, -25)-(65, 65), and the view scale then doubles that.
    query<I_anchor>(objs[0])->set_angle(v.view, static_cast<float>(std::numbers::pi / 2));
    v.log.clear();
    content(0)->imp_fire_view_change(v.view);
    const DRect r = v.signals()->lastRect;
    // Turned bounds (5, 15)-(25, 25), widened by 40, scaled by 2 about the origin.
    EXPECT_NEAR(r.x0, -70, 1e-4);
    EXPECT_NEAR(r.y0, -50, 1e-4);
    EXPECT_NEAR(r.x1, 130, 1e-4);
    EXPECT_NEAR(r.y1, 130, 1e-4);
}

} // namespace
} // namespace qvo
