/*
 * Checks how gadgets answer hit tests, join and leave layers, and keep or follow a pose, all
 * through the interfaces that query returns. TestGadget adds just enough to the two base
 * implementations to be constructed with a rectangle and an angle. The mirage and the hint come
 * from their creators instead, which take a FakeTracker built around a made object. Repaints are
 * seen through the view context, whose log and last signalled rectangle the mirage test compares
 * after a change of pose.
 */
#include "libs/qvo/layout/GadgetBase.h"
#include "libs/qvo/layout/Gadgets.h"
#include "libs/qvo/layout/LayoutArea.h"

#include "libs/qvo/tests/LayoutFakes.h"

#include <gtest/gtest.h>

#include <numbers>

namespace qvo {
namespace {

using namespace test;

class TestGadget : public O_entity_root, public implementations::BASE_layer_item, public implementations::BASE_anchor_and_hit {
public:
    result32 final_construct(DRect r, float a)
    {
        m_rect = r;
        m_angle = a;
        return ok;
    }
    // A hit answers with the gadget's outer entity and a miss with an empty variant, so a caller
    // can tell the two apart without a second hit test.
    c_variant hit_object(ctx::c_ctx c, const DPoint& p) override
    {
        return is_hit(c, p) ? c_variant::of_entity(outer_entity()) : c_variant();
    }
};

TEST(GadgetBase, HitTestOfTheTurnedRectangle)
{
    auto c = ctx::c_ctx::local();
    auto flat = query<I_hit_test>(construct_entity<TestGadget>(DRect{0, 0, 100, 20}, 0.0f));
    // The ends in x belong to the rectangle and the ends in y do not: x = 0 and x = 100 hit, while
    // y = 0 and y = 20 miss.
    EXPECT_TRUE(flat->is_hit(c, {0, 10}));
    EXPECT_TRUE(flat->is_hit(c, {100, 10}));
    EXPECT_FALSE(flat->is_hit(c, {50, 0}));
    EXPECT_FALSE(flat->is_hit(c, {50, 20}));
    EXPECT_FALSE(flat->is_hit(c, {100.0001, 10}));
    auto turned = query<I_hit_test>(construct_entity<TestGadget>(DRect{0, 0, 100, 20}, static_cast<float>(std::numbers::pi / 2)));
    // A quarter turn about the centre (50,10) makes the 100 by 20 box cover x 40 to 60 and y -40
    // to 60. So (50,45) is now inside, and (90,10), which the flat box contains, is outside.
    EXPECT_TRUE(turned->is_hit(c, {50, 45}));
    EXPECT_FALSE(turned->is_hit(c, {90, 10}));
    // Corners may come in reverse order; both the hit test and the bounds work on the sorted
    // rectangle.
    auto inverted = query<I_hit_test>(construct_entity<TestGadget>(DRect{100, 20, 0, 0}, 0.0f));
    EXPECT_TRUE(inverted->is_hit(c, {50, 10}));
    EXPECT_EQ(inverted->get_aabounds(c), (DRect{0, 0, 100, 20}));
}

TEST(GadgetBase, LayerMembership)
{
    ViewContext v;
    auto g = construct_entity<TestGadget>(DRect{}, 0.0f);
    auto other = construct_entity<TestGadget>(DRect{}, 0.0f);
    auto layer = make_layer("l");
    auto item = query<I_layer_item>(g);
    EXPECT_EQ(item->remove_from_layer(v.view), 0) << "on no layer";
    EXPECT_EQ(layer->add_item(v.view, item), 0);
    EXPECT_TRUE(same_entity(item->get_layer(v.view).get(), layer.get()));
    // An item that already has a layer refuses another with -1 and keeps the first, so moving it
    // takes a removal before the next add.
    EXPECT_EQ(item->set_layer(v.view, make_layer("second")), -1);
    EXPECT_TRUE(same_entity(item->get_layer(v.view).get(), layer.get()));

    // Removal clears the hovered entry only when it names the gadget being removed; here it names
    // the other one and has to survive.
    v.view.put_entity_at(6, ctx::keys::hovered, other);
    EXPECT_EQ(item->remove_from_layer(v.view), 0);
    EXPECT_TRUE(v.view.entity<I_entity>(ctx::keys::hovered)) << "another gadget stays hovered";
    // The removal above took the item off, so it is added again before the second case, where the
    // gadget itself is hovered.
    layer->add_item(v.view, item);
    v.view.put_entity_at(6, ctx::keys::hovered, g);
    item->remove_from_layer(v.view);
    EXPECT_FALSE(v.view.entity<I_entity>(ctx::keys::hovered));
    EXPECT_FALSE(item->get_layer(v.view));
    EXPECT_TRUE(fake_layer(layer)->m_items.empty());
}

// The least a layout area needs as its site: it finds no area at any point, accepts install and
// uninstall, and declines to manage areas.
class NullSite : public O_entity_root, public I_layout_site {
public:
    result32 final_construct() { return ok; }
    TPtr<I_layout_area> area_at(ctx::c_ctx, const DPoint&) override { return {}; }
    result32 install(ctx::c_ctx) override { return ok; }
    result32 uninstall(ctx::c_ctx) override { return ok; }
    result32 add_area(ctx::c_ctx, TPtr<I_layout_area_site>) override { return not_implemented; }
    result32 remove_area(ctx::c_ctx, TPtr<I_layout_area_site>) override { return not_implemented; }
};

TEST(Mirage, PoseInAreaCoordinatesRepaintsTheOldPlace)
{
    ViewContext v;
    auto site = query<I_layout_site>(construct_entity<NullSite>());
    auto area = create_layout_area(v.view, site, false);
    area->set_rects(v.view, {0, 0, 200, 200}, {0, 0, 100, 100}); // scale 2 about the origin
    auto object = make_object({10, 10, 20, 20}, "o");
    auto t = construct_entity<FakeTracker>(query<I_trackable>(object), nullptr);
    dynamic_cast<FakeTracker*>(t.get())->m_area = area;
    auto mirage = gadgets::mirage(v.view, query<I_tracker>(t));
    ASSERT_TRUE(mirage);
    auto a = query<I_anchor>(mirage);
    ASSERT_TRUE(a);
    ASSERT_TRUE(query<I_layer_item>(mirage));
    a->set_rect(v.view, 0, 0, 20, 10);
    EXPECT_EQ(a->get_rect(v.view), (DRect{0, 0, 20, 10}));
    EXPECT_EQ(v.log, (std::vector<std::string>{"view-rect"}));
    v.log.clear();
    a->set_angle(v.view, static_cast<float>(std::numbers::pi / 2));
    // The box is 0-30, 0-30, 20+30, 10+30, so it is the pose from before the turn and in the
    // area's own coordinates, not multiplied by the scale of 2.
    EXPECT_EQ(v.signals()->lastRect, (DRect{-30, -30, 50, 40})) << "the box of the old angle, widened by 30";
    const DRect b = a->get_bounds(v.view);
    // The quarter turn swaps the extents of the 20 by 10 rectangle. The comparison is approximate
    // because a float cannot hold pi / 2 exactly.
    EXPECT_NEAR(b.x1 - b.x0, 10, 1e-5);
    EXPECT_NEAR(b.y1 - b.y0, 20, 1e-5);
    a->set_center(v.view, 100, 100);
    EXPECT_EQ(a->get_center(v.view), (DPoint{100, 100}));
}

TEST(Hint, SnapshotOfTheObjectsPose)
{
    auto c = ctx::c_ctx::local();
    auto object = make_object({1, 2, 3, 4}, "o");
    // The angle has to be set before the hint is created, since the pose is copied at that moment.
    // 0.5 is exact in a float, so it can be compared for equality later.
    query<I_anchor>(object)->set_angle(c, 0.5f);
    auto t = construct_entity<FakeTracker>(query<I_trackable>(object), nullptr);
    auto hint = gadgets::hint(c, query<I_tracker>(t));
    ASSERT_TRUE(hint);
    auto a = query<I_anchor>(hint);
    EXPECT_EQ(a->get_rect(c), (DRect{1, 2, 3, 4}));
    EXPECT_EQ(a->get_angle(c), 0.5f);
    // Moving the object afterwards must leave the hint where it was; a hint that read the object
    // on demand would now answer 50, 50, 60, 60.
    query<I_anchor>(object)->set_rect(c, 50, 50, 60, 60);
    EXPECT_EQ(a->get_rect(c), (DRect{1, 2, 3, 4}));
    EXPECT_EQ(query<I_draw>(hint)->draw(c), 0);
    ASSERT_TRUE(query<I_layer_item>(hint));
}

} // namespace
} // namespace qvo
