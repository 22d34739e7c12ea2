/*
 * Drives the curve recorder through its own calls, without mouse input, and reads the points and
 * kinds back as vectors to compare. One path is built from straight points, another from segments
 * committed after their end and handle are set. The last test puts the gadget on a view's layer
 * and takes it off again, which needs a layers manager in the view first.
 */
#include "libs/qvow/tools/CurveGadget.h"

#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/layout/LayerItem.h"
#include "libs/qvow/tests/QvowFixture.h"

#include <vector>

namespace {

using namespace qvo;
using CurveGadget = qvow_test::ServersTest;

struct Record {
    std::vector<DPoint> points;
    std::vector<LONG> kinds;
};

// The vectors copy the arrays before p and k go out of scope, so a Record keeps its values when
// the gadget changes later.
Record record_of(gadgets::I_curve_record* r)
{
    const LONG n = r->count();
    auto p = r->copy_points();
    auto k = r->copy_kinds();
    return {std::vector<DPoint>(p.get(), p.get() + n), std::vector<LONG>(k.get(), k.get() + n)};
}

TEST_F(CurveGadget, StraightSegmentsAndBoundsOnALine)
{
    TPtr<gadgets::I_curve_record> g = query<gadgets::I_curve_record>(gadgets::curve(ctx::c_ctx::local()));
    ASSERT_TRUE(g);
    g->start({5, 0});
    for (int i = 1; i <= 4; ++i)
        g->add_point({5, 10.0 * i});
    const Record r = record_of(g.get());
    EXPECT_EQ(r.kinds, (std::vector<LONG>{0, 1, 1, 1, 1}));
    EXPECT_EQ(r.points.back().y, 40.0);
    TPtr<I_anchor> anchor = query<I_anchor>(g);
    const DRect b = anchor->get_rect(ctx::c_ctx::local());
    // All five points have x = 5, so the box has no width.
    EXPECT_EQ(b.x0, b.x1);
    EXPECT_EQ(b.y1, 40.0);
    EXPECT_EQ(anchor->get_angle(ctx::c_ctx::local()), 0.0f);

    // Moving the anchor moves the bounds only.
    anchor->set_center(ctx::c_ctx::local(), 100, 100);
    EXPECT_EQ(anchor->get_center(ctx::c_ctx::local()).x, 100.0);
    EXPECT_EQ(record_of(g.get()).points.front().x, 5.0);
}

TEST_F(CurveGadget, CommitsBezierSegmentsThatLeaveSmoothly)
{
    TPtr<gadgets::I_curve_record> g = query<gadgets::I_curve_record>(gadgets::curve(ctx::c_ctx::local()));
    ASSERT_TRUE(g);
    g->start({1, 2});
    g->commit();
    Record r = record_of(g.get());
    // With neither end nor handle set, the segment collapses and its three points repeat the
    // start.
    EXPECT_EQ(r.kinds, (std::vector<LONG>{0, 2, 2, 2}));
    for (const DPoint& p : r.points) {
        EXPECT_EQ(p.x, 1.0);
        EXPECT_EQ(p.y, 2.0);
    }

    g->move_end({30, 2});
    g->set_handle({40, 12});
    g->commit();
    // The next segment's first control point mirrors the last handle about the new anchor.
    g->commit();
    // One start plus three commits of three points gives 10. The handle (40, 12) mirrored about
    // (30, 2) is (2*30 - 40, 2*2 - 12) = (20, -8).
    r = record_of(g.get());
    ASSERT_EQ(r.points.size(), 10u);
    EXPECT_EQ(r.points[6].x, 30.0);
    EXPECT_EQ(r.points[7].x, 20.0);
    EXPECT_EQ(r.points[7].y, -8.0);
}

TEST_F(CurveGadget, ShowsOnTheGadgetLayerAndLeavesTheTrackedKeyClean)
{
    ctx::c_ctx view = ctx::c_ctx::root_at(ctx::level_view);
    TPtr<gadgets::I_gadget> g = query<gadgets::I_gadget>(gadgets::curve(view));
    ASSERT_TRUE(g);
    // Without a layers manager in the view there is no layer to show on.
    EXPECT_EQ(g->show(view), failed);
    TPtr<I_layers_manager> layers = create_Layers(view);
    ASSERT_TRUE(layers);
    EXPECT_EQ(g->show(view), ok);
    TPtr<I_layer_item> item = query<I_layer_item>(g);
    EXPECT_TRUE(layers->get_back_layer(view)->has_item(view, item));
    // The view now holds the item as hovered, and taking it off the layer has to drop that entry
    // too.
    view.put_entity_at(ctx::level_view, ctx::keys::hovered, item);
    EXPECT_EQ(item->remove_from_layer(view), ok);
    EXPECT_FALSE(view.entity<I_entity>(ctx::keys::hovered));
    EXPECT_EQ(item->remove_from_layer(view), ok);
}

} // namespace
