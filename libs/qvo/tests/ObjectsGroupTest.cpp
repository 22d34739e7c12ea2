/*
 * Checks how a group is made from a sequence of objects and how it passes its own changes on to
 * them. A group has a frame, its anchor rectangle, and a reference rectangle; both start as the
 * bounds of the children. Changing the frame leaves the children alone until apply_transform
 * writes the mapping from reference to frame into them, while rescale_children takes the target
 * rectangle directly. The remaining tests cover hits, refused requests and painting.
 */
#include "libs/qvo/objects/Canvas.h"
#include "libs/qvo/objects/Group.h"
#include "libs/qvo/objects/TheObject.h"
#include "libs/qvo/tests/ObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace qvo {
namespace {

using namespace qvo::testing;

struct GroupFixture {
    ctx::c_ctx ctx = ctx::c_ctx::sub_of(ctx::c_ctx::root_at(3), 6);
    // Canvases: anchored objects that hit-test by their rectangle.
    TPtr<I_base_object> object(DRect r)
    {
        return query<I_base_object>(create_canvas_object(ctx, r, create_the_object(ctx)));
    }
    TPtr<I_group> group(const std::vector<TPtr<I_base_object>>& objects)
    {
        // The list is kept in the fixture, so it lives on after this call whether or not the
        // iterator copies it.
        m_lists.push_back(objects);
        return create_group_object(ctx, iterators::impl::make_simple<object_iterator>(m_lists.back()));
    }
    DRect rect(const TPtr<I_base_object>& o) { return query<I_anchor>(o)->get_rect(ctx); }
    std::vector<std::vector<TPtr<I_base_object>>> m_lists;
};

void expect_rect(const DRect& a, const DRect& b)
{
    EXPECT_NEAR(a.x0, b.x0, 1e-9);
    EXPECT_NEAR(a.y0, b.y0, 1e-9);
    EXPECT_NEAR(a.x1, b.x1, 1e-9);
    EXPECT_NEAR(a.y1, b.y1, 1e-9);
}

TEST(Group, EmptySequenceGivesAnEmptyGroup)
{
    GroupFixture f;
    TPtr<I_group> g = f.group({});
    // An empty sequence is valid and gives a group with zero rectangles, unlike a null iterator,
    // which gives no group.
    ASSERT_TRUE(g);
    EXPECT_EQ(g->count(), 0);
    EXPECT_EQ(g->get_reference_rect(), (DRect{}));
    EXPECT_EQ(query<I_anchor>(g)->get_rect(f.ctx), (DRect{}));
}

TEST(Group, DuplicatesJoinOnceAndChildrenPointToTheGroup)
{
    GroupFixture f;
    TPtr<I_base_object> a = f.object({0, 0, 10, 10}), b = f.object({20, 5, 30, 40});
    // The second a is ignored. The bounds are the union of both children: {0, 0, 30, 40}.
    TPtr<I_group> g = f.group({a, b, a});
    EXPECT_EQ(g->count(), 2);
    std::unique_ptr<object_iterator> it(g->iterate());
    EXPECT_EQ(it->current()->identity(), a->identity());
    EXPECT_EQ(query<I_node>(a)->get_parent()->identity(), g->identity());
    EXPECT_EQ(query<I_anchor>(g)->get_rect(f.ctx), (DRect{0, 0, 30, 40}));
    EXPECT_EQ(g->get_reference_rect(), (DRect{0, 0, 30, 40}));
}

TEST(Group, ApplyTransformBakesTheMappingIntoTheChildren)
{
    GroupFixture f;
    TPtr<I_base_object> a = f.object({0, 0, 10, 10}), b = f.object({20, 5, 30, 40});
    TPtr<I_group> g = f.group({a, b});
    TPtr<I_anchor> anchor = query<I_anchor>(g);
    // The frame is now twice the 30 by 40 reference, but the children stay put until the transform
    // is applied.
    anchor->set_rect(f.ctx, 0, 0, 60, 80);
    EXPECT_EQ(f.rect(a), (DRect{0, 0, 10, 10}));
    EXPECT_EQ(g->apply_transform(f.ctx), ok);
    expect_rect(f.rect(a), {0, 0, 20, 20});
    // Both axes double: 20 to 40 and 30 to 60 across, 5 to 10 and 40 to 80 down.
    expect_rect(f.rect(b), {40, 10, 60, 80});
    EXPECT_EQ(anchor->get_rect(f.ctx), (DRect{0, 0, 60, 80}));
}

TEST(Group, AnglesAddUpAndAZeroWidthReferenceFlattens)
{
    GroupFixture f;
    TPtr<I_the_object> shell = create_the_object(f.ctx);
    // The shell is placed before grouping, because the group takes its bounds from the children
    // when it is made.
    query<I_anchor>(shell)->set_rect(f.ctx, 0, 0, 10, 10);
    query<I_anchor>(shell)->set_angle(f.ctx, 0.25f);
    TPtr<I_group> g = f.group({query<I_base_object>(shell)});
    query<I_anchor>(g)->set_angle(f.ctx, 0.5f);
    g->apply_transform(f.ctx);
    EXPECT_FLOAT_EQ(query<I_anchor>(shell)->get_angle(f.ctx), 0.75f);
    // Only the child's angle changes, to 0.25 + 0.5; the group keeps its own.
    EXPECT_FLOAT_EQ(query<I_anchor>(g)->get_angle(f.ctx), 0.5f);

    GroupFixture h;
    TPtr<I_the_object> thin = create_the_object(h.ctx);
    // The only child has no width, so the reference has none either and there is no ratio to a
    // frame of 40. The mapping flattens x instead, and both edges land on the middle of the frame,
    // 20.
    query<I_anchor>(thin)->set_rect(h.ctx, 5, 0, 5, 10);
    TPtr<I_group> flat = h.group({query<I_base_object>(thin)});
    query<I_anchor>(flat)->set_rect(h.ctx, 0, 0, 40, 10);
    flat->apply_transform(h.ctx);
    const DRect r = query<I_anchor>(thin)->get_rect(h.ctx);
    EXPECT_EQ(r.x0, r.x1);
    EXPECT_EQ(r.x0, 20);
}

TEST(Group, RescaleChildrenToTheReferenceChangesNothing)
{
    GroupFixture f;
    TPtr<I_base_object> a = f.object({0, 0, 10, 10}), b = f.object({20, 5, 30, 40});
    TPtr<I_group> g = f.group({a, b});
    // Source and target are the same rectangle, a factor of 1.
    g->rescale_children(f.ctx, g->get_reference_rect());
    expect_rect(f.rect(a), {0, 0, 10, 10});
    g->rescale_children(f.ctx, {0, 0, 60, 80});
    expect_rect(f.rect(b), {40, 10, 60, 80});
    // The reference follows to the new rectangle, so the next rescaling is measured from there.
    EXPECT_EQ(g->get_reference_rect(), (DRect{0, 0, 60, 80}));
}

TEST(Group, AnswersAsAGroup)
{
    GroupFixture f;
    TPtr<I_base_object> a = f.object({0, 0, 10, 10}), b = f.object({20, 5, 30, 40});
    TPtr<I_group> g = f.group({a, b});
    TPtr<I_base_object> base = query<I_base_object>(g);
    EXPECT_EQ(base->get_shape_type(f.ctx), 203);
    EXPECT_EQ(base->get_kind(f.ctx), 0);
    EXPECT_EQ(query<I_actions>(g)->do_action(f.ctx, 0x70004), action_unrecognised);
    EXPECT_FALSE(query<I_clone>(g)->clone(f.ctx));
    EXPECT_FALSE(base->get_attributes());
    // The answer is the child under the point, not the group.
    EXPECT_EQ(query<I_hit_test>(g)->hit_object(f.ctx, {25, 20}).entity<I_entity>()->identity(), b->identity());
    // x = 15 is inside the frame but falls in the gap between a, ending at 10, and b, starting at
    // 20.
    EXPECT_TRUE(query<I_hit_test>(g)->hit_object(f.ctx, {15, 20}).is_empty());
    EXPECT_FALSE(create_group_object(f.ctx, nullptr));
}

TEST(Group, PaintsChildrenInsideItsFrame)
{
    GroupFixture f;
    std::vector<std::string> log;
    f.ctx.put_entity(ctx::keys::old_gfx, recording_gfx(&log));
    TPtr<I_the_object> shell = create_the_object(f.ctx);
    shell->set_shape(f.ctx, fake_shape("S"));
    query<I_anchor>(shell)->set_rect(f.ctx, 0, 0, 10, 10);
    TPtr<I_group> g = f.group({query<I_base_object>(shell)});
    // Drops whatever was logged while the group was built, so only the painting is compared.
    log.clear();
    query<I_render>(g)->render(f.ctx);
    // The push opens the group's frame and the last restore closes it; the child is painted in
    // between. Source and target rectangles are equal because nothing has been rescaled.
    EXPECT_EQ(log, (std::vector<std::string>{"push (0,0,10,10)(0,0,10,10) 0.000000",
                                             "apply (0,0,10,10)(0,0,10,10) 0.000000", "S.render", "restore",
                                             "apply (0,0,10,10)(0,0,10,10) 0.000000", "restore", "restore"}));
}

} // namespace
} // namespace qvo
