/*
 * These tests drive a layout area in two halves: how it maps its document rectangle onto its view
 * rectangle, and how it makes, updates and drops trackers on a rebuild. The fixture puts objects
 * "a" and "b" in a root group and gives the area fake layers that write to the same log as the
 * trackers, so one log shows the order of updates, resets and sorts. A rebuild succeeds once the
 * area has both its layers and its root group, so the tracker tests set the layers first, then the
 * group. Most of them clear the log after setup so that it holds just the calls under test.
 */
#include "libs/qvo/layout/LayoutArea.h"

#include "libs/qvo/gfx/OldGfx.h"
#include "libs/qvo/layout/RootGroup.h"
#include "libs/qvo/tests/LayoutFakes.h"

#include <gtest/gtest.h>

namespace qvo {
namespace {

using namespace test;
using Log = std::vector<std::string>;

// The least that create_layout_area accepts as a site. It declines to take in areas, and the
// fixture still gets a working area from it.
class NullSite : public O_entity_root, public I_layout_site {
public:
    result32 final_construct() { return ok; }
    TPtr<I_layout_area> area_at(ctx::c_ctx, const DPoint&) override { return {}; }
    result32 install(ctx::c_ctx) override { return ok; }
    result32 uninstall(ctx::c_ctx) override { return ok; }
    result32 add_area(ctx::c_ctx, TPtr<I_layout_area_site>) override { return not_implemented; }
    result32 remove_area(ctx::c_ctx, TPtr<I_layout_area_site>) override { return not_implemented; }
};

class HideFilter : public O_entity_root, public I_layout_area_view_filter {
public:
    result32 final_construct() { return ok; }
    std::string hidden;
    bool filter_out(ctx::c_ctx, TPtr<I_trackable> t) override
    {
        // The cast result is used unchecked, so the objects offered to this filter must be
        // FakeObjects.
        return dynamic_cast<FakeObject*>(t.get())->m_name == hidden;
    }
};

struct LayoutAreaFixture : ::testing::Test {
    // First member, because the area, layers and root group below are built from its context or
    // log to it. Members go in reverse order, so the log outlives whatever still points at it.
    ViewContext v;
    TPtr<I_layout_site> site = query<I_layout_site>(construct_entity<NullSite>());
    TPtr<I_layout_area_site> area = create_layout_area(v.view, site, false);
    TPtr<I_layer> content = make_layer("content", &v.log);
    TPtr<I_layer> handles = make_layer("handles", &v.log);
    TPtr<I_root_group> root = create_root_group(v.view);
    std::vector<TPtr<I_base_object>> objs;

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test calls through an
        // empty area.
        ASSERT_TRUE(area);
        for (const char* n : {"a", "b"}) {
            objs.push_back(make_object({0, 0, 10, 10}, n));
            fake(objs.back())->m_makeTrackers = true;
            fake(objs.back())->m_trackerLog = &v.log;
            // Inserting at -1 puts "a" before "b"; the logs expected below rely on that order.
            root->insert(v.view, objs.back(), -1);
        }
    }
    // Empty when the area holds no tracker for the object, which is how the tests see that one was
    // dropped.
    TPtr<I_tracker> tracker(size_t i) { return area->tracker_of(v.view, query<I_trackable>(objs[i])); }
};

using LayoutAreaMapping = LayoutAreaFixture;

TEST_F(LayoutAreaMapping, ViewToDocument)
{
    area->set_rects(v.view, {0, 0, 200, 100}, {0, 0, 100, 50});
    // The view is twice the document in both directions (200 / 100 and 100 / 50), so (10, 10) maps
    // to (20, 20).
    const D_rotation m = area->transform(v.view);
    EXPECT_EQ(m.apply({10, 10}), (DPoint{20, 20}));
    EXPECT_EQ(m.apply_to_rect({10, 10, 20, 20}), (DRect{20, 20, 40, 40}));
    // Shifting the view by 5 moves the result with it: x = 5 + 10 * 2 = 25, while y stays 20.
    area->offset_view_rect(v.view, {5, 0});
    EXPECT_EQ(area->view_rect(), (DRect{5, 0, 205, 100}));
    EXPECT_EQ(area->transform(v.view).apply({10, 10}), (DPoint{25, 20}));
    // With no document width there is no horizontal scale to compute. The view spans 5 to 205, so
    // every x, here 77, lands on its middle, 105.
    area->set_document_rect(v.view, {0, 0, 0, 50});
    EXPECT_EQ(area->transform(v.view).apply({77, 0}).x, 105) << "zero width maps to the view centre";
}

TEST_F(LayoutAreaMapping, HitTestTakesLeftAndRightEdgesOnly)
{
    area->set_view_rect(v.view, {0, 0, 100, 100});
    // Horizontally both ends of the range count as inside; vertically neither does, so points at y
    // = 0 and y = 100 miss although x is well inside.
    EXPECT_TRUE(area->is_hit(v.view, {0, 50}));
    EXPECT_TRUE(area->is_hit(v.view, {100, 50}));
    EXPECT_FALSE(area->is_hit(v.view, {50, 0}));
    EXPECT_FALSE(area->is_hit(v.view, {50, 100}));
}

class RecordingGfx : public O_entity_root, public gfx::I_old_gfx {
public:
    result32 final_construct() { return ok; }
    Log log;
    void set_scale(double s) override { log.push_back("scale " + std::to_string(s)); }
    void set_mapping(const DRect& a, const DRect& b) override
    {
        // Just the right edges are logged, enough to tell the view rectangle (200) from the
        // document rectangle (100) and so to check the argument order.
        log.push_back("map " + std::to_string(a.x1) + " " + std::to_string(b.x1));
    }
    void bind_target(c_variant) override {}
    c_variant query_value(LONG) override { return {}; }
    void push_transform(const DRect&, const DRect&, float) override {}
    void push_and_load_transform(const DRect&, const DRect&, float) override {}
    void pop_transform() override {}
};

TEST_F(LayoutAreaMapping, PrepareGfxPassesScaleThenMapping)
{
    area->set_rects(v.view, {0, 0, 200, 100}, {0, 0, 100, 50});
    EXPECT_EQ(area->prepare_gfx(v.view), 0) << "without a wrapper";
    auto gfx = construct_entity<RecordingGfx>();
    v.view.put_entity(ctx::keys::old_gfx, gfx);
    // No view scale has been put in the context yet, and the area then passes 1.
    EXPECT_EQ(area->prepare_gfx(v.view), 0);
    v.view.put_value<double>(ctx::keys::view_scale, 1.5);
    area->prepare_gfx(v.view);
    EXPECT_EQ(dynamic_cast<RecordingGfx*>(gfx.get())->log,
              (Log{"scale 1.000000", "map 200.000000 100.000000", "scale 1.500000", "map 200.000000 100.000000"}));
}

TEST(LayoutAreaCreation, NeedsALayoutSite)
{
    EXPECT_FALSE(create_layout_area(ctx::c_ctx::local(), TPtr<I_layout_site>(), false));
}

using LayoutAreaTrackers = LayoutAreaFixture;

TEST_F(LayoutAreaTrackers, RebuildNeedsLayersAndRootGroup)
{
    // Layers and root group are both missing here; after set_layers the group alone is still
    // missing, and the result is the same -1.
    EXPECT_EQ(area->rebuild(v.view), -1);
    area->set_layers(v.view, content, handles);
    EXPECT_EQ(area->rebuild(v.view), -1);
    EXPECT_EQ(area->set_root_group(v.view, root), 0);
    EXPECT_EQ(area->rebuild(v.view), 0);
}

TEST_F(LayoutAreaTrackers, OneTrackerPerObjectKeptAcrossRebuilds)
{
    area->set_layers(v.view, content, handles);
    area->set_root_group(v.view, root);
    // No rebuild was called: setting the root group has already made the trackers and put them in
    // the content layer.
    EXPECT_EQ(fake_layer(content)->m_items.size(), 2u);
    ASSERT_TRUE(tracker(0));
    EXPECT_TRUE(area->has_tracker(v.view, query<I_trackable>(objs[1])));
    v.log.clear();
    area->rebuild(v.view);
    area->rebuild(v.view);
    EXPECT_EQ(fake(objs[0])->m_trackersMade, 1);
    // Each rebuild updates the existing trackers in group order and then sorts the content layer
    // once. No tracker is made again, so the count above stays 1.
    EXPECT_EQ(v.log, (Log{"update a", "update b", "sort content", "update a", "update b", "sort content"}));
}

TEST_F(LayoutAreaTrackers, ObjectsLeavingOrFilteredLoseTheirTrackers)
{
    area->set_layers(v.view, content, handles);
    area->set_root_group(v.view, root);
    auto filter = construct_entity<HideFilter>();
    dynamic_cast<HideFilter*>(filter.get())->hidden = "b";
    area->set_view_filter(v.view, query<I_layout_area_view_filter>(filter));
    v.log.clear();
    // The filter takes effect at this rebuild and not when it is set: "reset b" is logged after
    // the log was cleared.
    area->rebuild(v.view);
    EXPECT_EQ(v.log, (Log{"update a", "reset b", "sort content"}));
    EXPECT_FALSE(tracker(1));
    EXPECT_EQ(fake_layer(content)->m_items.size(), 1u);

    root->remove(v.view, objs[0]);
    // Leaving the group is noticed in the same way, at the next rebuild.
    area->rebuild(v.view);
    EXPECT_FALSE(tracker(0));
    EXPECT_TRUE(fake_layer(content)->m_items.empty());
}

// A fake object that can also hold properties, which FakeObject alone does not offer.
class Props : public FakeObject, public IMP_props {};

TEST_F(LayoutAreaTrackers, PropertyKeepsAnObjectWithoutTracker)
{
    auto p = query<I_base_object>(construct_entity<Props>(DRect{}, std::string("p")));
    fake(p)->m_makeTrackers = true;
    // Set before the root group, since set_root_group already builds the trackers. A value of 1
    // keeps the object without one, and 0 lets the next rebuild make it.
    query<I_properties>(p)->set_property(v.view, 274438, c_variant::make<LONG>(1));
    root->insert(v.view, p, -1);
    area->set_layers(v.view, content, handles);
    area->set_root_group(v.view, root);
    EXPECT_FALSE(area->has_tracker(v.view, query<I_trackable>(p)));
    query<I_properties>(p)->set_property(v.view, 274438, c_variant::make<LONG>(0));
    area->rebuild(v.view);
    EXPECT_TRUE(area->has_tracker(v.view, query<I_trackable>(p)));
}

TEST_F(LayoutAreaTrackers, EmptyRootGroupDropsTrackersAndKeepsTheOldGroup)
{
    area->set_layers(v.view, content, handles);
    area->set_root_group(v.view, root);
    // The call reports failure but still has an effect: the trackers go and the content layer is
    // emptied, while the area keeps its former group.
    EXPECT_EQ(area->set_root_group(v.view, TPtr<I_root_group>()), -1);
    EXPECT_FALSE(tracker(0));
    EXPECT_TRUE(same_entity(area->root_group().get(), root.get()));
    EXPECT_TRUE(fake_layer(content)->m_items.empty());
}

TEST_F(LayoutAreaTrackers, InstallAndUninstallWithASharedContentLayer)
{
    auto mgr = construct_entity<FakeLayersManager>(&v.log);
    v.view.put_entity_at(6, ctx::keys::layers_manager, mgr);
    // The last argument marks the content layer as shared. Such an area adds just its handles
    // layer to the manager.
    auto shared = create_layout_area(v.view, site, true);
    shared->set_layers(v.view, content, handles);
    EXPECT_EQ(v.log, (Log{"add-draw handles"})) << "nothing to take out yet; shared content stays out";
    v.log.clear();
    shared->install(v.view);
    shared->uninstall(v.view);
    // Uninstalling is not the mirror image of installing: the content layer is taken off the
    // render list although this area did not add it.
    EXPECT_EQ(v.log, (Log{"add-draw handles", "remove-draw handles", "remove-render content"}));
}

} // namespace
} // namespace qvo
