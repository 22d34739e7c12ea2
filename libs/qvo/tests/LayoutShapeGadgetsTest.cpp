/*
 * Checks the fixed, preview and shape gadgets against a fake drawing shape. The fixture sets up
 * late binding in the document and registers create_shape in its procedure pool, which is where
 * the fixed gadgets get their shape from. Calls on the shape are written to g_shapeLog and view
 * signals to the view context's log, so the two are cleared and compared separately.
 */
#include "libs/qvo/ctx/LateBinding.h"
#include "libs/qvo/layout/FixedGadget.h"
#include "libs/qvo/layout/Gadgets.h"
#include "libs/qvo/tests/LayoutFakes.h"

#include <gtest/gtest.h>

namespace qvo {
namespace {

using namespace test;
using Log = std::vector<std::string>;

// Global because create_shape is called through a bare function pointer, which leaves no way to
// hand it a log. SetUp empties it so that entries do not carry over between tests.
Log g_shapeLog;

// The stand-in of the drawing windows library's shape stub: logs what it is asked.
class FakeShape : public O_entity_root, public I_shape {
public:
    result32 final_construct(LONG kind)
    {
        m_kind = kind;
        return ok;
    }
    DRect bounds{};
    result32 render(ctx::c_ctx) override { return ok; }
    // Answers a distinctive 7, so that the preview test can tell the shape's own result from a
    // plain ok made up by the gadget.
    result32 draw(ctx::c_ctx) override
    {
        g_shapeLog.push_back("draw");
        return 7;
    }
    bool is_hit(ctx::c_ctx, const DPoint&) override { return false; }
    c_variant hit_object(ctx::c_ctx, const DPoint&) override { return {}; }
    DRect get_aabounds(ctx::c_ctx) override { return bounds; }
    TPtr<I_shape> clone(ctx::c_ctx) override { return {}; }
    // Fixed gadgets draw through this call, so their drawing appears as "style n" and not as
    // "draw".
    void draw_mode(ctx::c_ctx, LONG mode) override { g_shapeLog.push_back("style " + std::to_string(mode)); }
    void set_bounds(ctx::c_ctx, const DRect& r) override { bounds = r; }
    LONG get_shape_type() override { return m_kind; }
    void set_shape_type(LONG t) override { m_kind = t; }
    smart_pointer<I_attributes_wrapper> get_attributes() override { return {}; }
    void set_attributes(smart_pointer<I_attributes_wrapper>) override {}
    smart_pointer<I_attributes_wrapper> get_extra_attributes() override { return {}; }
    void set_extra_attributes(smart_pointer<I_attributes_wrapper>) override {}
    LONG get_handle_count() override { return 0; }
    DPoint get_handle_position(LONG) override { return {}; }
    void set_handle_position(LONG, const DPoint&) override {}
    LONG get_marker() override { return 0; }
    void set_marker(LONG) override {}
    bool is_curve() override { return false; }
    result32 status(ctx::c_ctx) override { return ok; }
    bool bool_attribute(ctx::c_ctx, LONG, bool fallback) override { return fallback; }

private:
    LONG m_kind = 0;
};

// The raw pointer is wrapped again while the temporaries of the same expression still hold the
// entity, so it cannot die in between.
TPtr<I_shape, TRACKRC, I_render> create_shape(ctx::c_ctx, LONG kind)
{
    g_shapeLog.push_back("create " + std::to_string(kind));
    return TPtr<I_shape, TRACKRC, I_render>(query<I_shape>(construct_entity<FakeShape>(kind)).get());
}

// The cast to void* drops the signature, so the compiler cannot check it: a change to the
// parameters or return type of create_shape has to match what callers of this named procedure cast
// it back to.
const proc_desc shape_creator{names::shared_create_shape, u"creates X_shape drawing stub",
                              reinterpret_cast<void*>(&create_shape)};

struct ShapeGadgets : ::testing::Test {
    ViewContext v;
    void SetUp() override
    {
        g_shapeLog.clear();
        ASSERT_EQ(setup_late_binding(v.doc, 3), 0);
        proc_pool_of(v.doc)->register_proc(v.doc, &shape_creator);
    }
};

TEST_F(ShapeGadgets, FixedGadgetDrawsOnceIdleAndTwiceHot)
{
    auto g = gadgets::fixed_no_load(v.view, 3, gadgets::style_handle, TPtr<I_entity>());
    ASSERT_TRUE(g);
    EXPECT_EQ(query<I_anchor>(g)->get_rect(v.view), (DRect{0, 0, 1, 1}));
    query<I_draw>(g)->draw(v.view);
    // The log is not cleared between creation and drawing, so this shows one creation followed by
    // one pass in the idle style.
    EXPECT_EQ(g_shapeLog, (Log{"create 3", "style 720901"}));
    g_shapeLog.clear();
    v.log.clear();
    // Enter and leave change the gadget's state but still answer action_unrecognised, so the
    // answer says nothing about whether the action had an effect. Each of them leaves one "view"
    // entry, two in total.
    EXPECT_EQ(query<I_actions>(g)->do_action(v.view, action_enter), action_unrecognised);
    query<I_draw>(g)->draw(v.view);
    // The hot gadget first repeats the idle pass with 720901 and then adds a second pass with
    // 720903. No "create" entry appears, so the shape is reused.
    EXPECT_EQ(g_shapeLog, (Log{"style 720901", "style 720903"}));
    EXPECT_EQ(query<I_actions>(g)->do_action(v.view, action_leave), action_unrecognised);
    EXPECT_EQ(v.log, (Log{"view", "view"}));
}

TEST_F(ShapeGadgets, FixedOnTheBackLayer)
{
    auto mgr = construct_entity<FakeLayersManager>(&v.log);
    // The manager has to be in the context before the gadget is made, because an empty layer
    // argument sends the gadget to the manager's back layer.
    v.view.put_entity_at(6, ctx::keys::layers_manager, mgr);
    auto g = gadgets::fixed(v.view, 1, TPtr<I_layer>());
    ASSERT_TRUE(g);
    auto back = dynamic_cast<FakeLayersManager*>(mgr.get())->m_back;
    EXPECT_EQ(fake_layer(back)->m_items.size(), 1u);
    EXPECT_FALSE(gadgets::fixed(ctx::c_ctx::local(), 1, TPtr<I_layer>())) << "no layers manager";
    query<I_layer_item>(g)->remove_from_layer(v.view);
}

// Runs without the fixture, so no shape creator is registered. A standalone gadget then comes back
// empty, while one given an outer entity is still returned, even though it has no shape to draw.
TEST(FixedGadgetWithoutCreator, StandaloneFailsAggregatedStillAnswers)
{
    auto c = ctx::c_ctx::local();
    EXPECT_FALSE(gadgets::fixed_no_load(c, 3, gadgets::style_handle, TPtr<I_entity>()));
    auto outer = make_object({}, "outer");
    auto inner = gadgets::fixed_no_load(c, 3, gadgets::style_handle, query<I_entity>(outer));
    EXPECT_TRUE(inner);
}

TEST_F(ShapeGadgets, PreviewPassesItsRectangleToTheShape)
{
    auto shape = create_shape(v.view, 1);
    auto p = gadgets::preview(v.view, TPtr<I_layout_area>(), shape);
    ASSERT_TRUE(p);
    auto a = query<I_anchor>(p);
    a->set_rect(v.view, 10, 10, 50, 40);
    EXPECT_EQ(a->get_rect(v.view), (DRect{10, 10, 50, 40}));
    auto* fs = dynamic_cast<FakeShape*>(shape.get());
    EXPECT_EQ(fs->bounds, (DRect{10, 10, 50, 40}));
    a->set_center(v.view, 0, 0);
    // Moving the centre keeps the size: the rectangle is 40 by 30, so a centre at 0, 0 gives -20
    // to 20 across and -15 to 15 down. The angle set next does not alter the bounds passed to the
    // shape.
    EXPECT_EQ(fs->bounds, (DRect{-20, -15, 20, 15}));
    a->set_angle(v.view, 1.0f);
    EXPECT_EQ(fs->bounds, (DRect{-20, -15, 20, 15}));
    EXPECT_EQ(query<I_draw>(p)->draw(v.view), 7) << "the shape's drawing result";
    ASSERT_TRUE(query<I_layer_item>(p));
}

TEST_F(ShapeGadgets, ShapeGadgetHoldsTheObjectsShape)
{
    auto object = make_object({0, 0, 20, 10}, "o");
    auto shape = create_shape(v.view, 5);
    // The object needs its shape before the gadget is built, since the gadget forwards to that
    // shape and gives it the object's rectangle at once.
    fake(object)->m_shape = TPtr<I_shape>(shape.get());
    auto t = construct_entity<FakeTracker>(query<I_trackable>(object), nullptr);
    auto g = gadgets::shape(v.view, query<I_tracker>(t));
    ASSERT_TRUE(g);
    auto as_shape = query<I_shape>(g);
    ASSERT_TRUE(as_shape);
    EXPECT_EQ(as_shape->get_shape_type(), 5) << "forwarded to the object's shape";
    EXPECT_EQ(dynamic_cast<FakeShape*>(shape.get())->bounds, (DRect{0, 0, 20, 10}));
    as_shape->set_bounds(v.view, {1, 1, 2, 2});
    // Bounds set through I_shape reach the shape only; the gadget's own rectangle changes through
    // I_anchor alone.
    EXPECT_EQ(query<I_anchor>(g)->get_rect(v.view), (DRect{0, 0, 20, 10})) << "the shape face leaves the pose";
    query<I_anchor>(g)->set_rect(v.view, 5, 5, 25, 15);
    EXPECT_EQ(query<I_anchor>(g)->get_rect(v.view), (DRect{5, 5, 25, 15}));
    // The point lies well inside the current rectangle of 5, 5 to 25, 15, so the miss is not a
    // matter of position.
    EXPECT_FALSE(as_shape->is_hit(v.view, {10, 10})) << "never hit";
    EXPECT_TRUE(as_shape->hit_object(v.view, {10, 10}).is_empty());
    ASSERT_TRUE(query<I_layer_item>(g));
}

} // namespace
} // namespace qvo
