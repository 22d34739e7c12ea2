/*
 * Checks anchors, which hold a rectangle and an angle, then the property store and the D_rotation
 * mapping. box() builds one small entity that serves as both anchor and property store, and the
 * tests reach the second role through query. Each test makes its own boxes and context, so nothing
 * carries over between them. expect_rect compares with a tolerance where trigonometry or scaling
 * is involved, while plain placements are compared exactly.
 */
#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/core/EntityRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qvo {
namespace {

class IMP_box : public O_entity_root, public IMP_anchor, public IMP_props {
public:
    result32 final_construct(DRect r)
    {
        m_rect = r;
        return ok;
    }
};

TPtr<I_anchor> box(DRect r)
{
    return create_entity<I_anchor, IMP_box>(r);
}

void expect_rect(const DRect& a, const DRect& b, double tol = 1e-5)
{
    EXPECT_NEAR(a.x0, b.x0, tol);
    EXPECT_NEAR(a.y0, b.y0, tol);
    EXPECT_NEAR(a.x1, b.x1, tol);
    EXPECT_NEAR(a.y1, b.y1, tol);
}

TEST(Anchor, SetCenterMovesWithoutResizing)
{
    ctx::c_ctx c = ctx::c_ctx::local();
    TPtr<I_anchor> a = box({10, 20, 30, 60});
    // The centre is ((10+30)/2, (20+60)/2) = (20, 40). The box is 20 by 40, so moving the centre
    // to the origin has to give -10..10 and -20..20.
    EXPECT_EQ(a->get_center(c), (DPoint{20, 40}));
    a->set_center(c, 0, 0);
    EXPECT_EQ(a->get_rect(c), (DRect{-10, -20, 10, 20}));
}

TEST(Anchor, BoundsTurnWithTheAngle)
{
    ctx::c_ctx c = ctx::c_ctx::local();
    TPtr<I_anchor> a = box({0, 0, 2, 2});
    // A quarter turn about the centre (1, 1) maps the square onto itself. At 45 degrees the half
    // diagonal, 1.41421, reaches out from the centre, so the bounds run from 1 - 1.41421 to 1 +
    // 1.41421.
    a->set_angle(c, static_cast<float>(std::numbers::pi / 2));
    expect_rect(a->get_bounds(c), {0, 0, 2, 2});
    a->set_angle(c, static_cast<float>(std::numbers::pi / 4));
    expect_rect(a->get_bounds(c), {-0.41421, -0.41421, 2.41421, 2.41421});
}

TEST(Anchor, StateFlagsKeepRectOrAngle)
{
    ctx::c_ctx c = ctx::c_ctx::local();
    struct Case {
        LONG flags;
        DRect rect;
        float angle;
    };
    // Bit 1 keeps the box's own rectangle and bit 2 keeps its own angle. Flags 2 therefore takes
    // {1, 1, 2, 2} from the state but leaves the angle at 0.
    const Case cases[] = {{0, {1, 1, 2, 2}, 0.5f}, {1, {0, 0, 5, 5}, 0.5f}, {2, {1, 1, 2, 2}, 0.0f},
                          {3, {0, 0, 5, 5}, 0.0f}};
    for (const Case& k : cases) {
        TPtr<I_anchor> a = box({0, 0, 5, 5});
        set_anchor_state(c, a, anchor_state{k.flags, {1, 1, 2, 2}, 0.5f});
        EXPECT_EQ(a->get_rect(c), k.rect) << k.flags;
        EXPECT_EQ(a->get_angle(c), k.angle) << k.flags;
        // The flags only steer the setting; a state read back carries 0 whichever bits were passed
        // in.
        EXPECT_EQ(get_anchor_state(c, a).flags, 0);
    }
    // An empty anchor must be tolerated; returning normally is the whole check.
    set_anchor_state(c, TPtr<I_anchor>(), anchor_state{});
}

TEST(Anchor, CenterOrderingIsStrict)
{
    ctx::c_ctx c = ctx::c_ctx::local();
    TPtr<I_anchor> left = box({0, 10, 2, 12}), right = box({4, 0, 6, 2});
    // The bool selects the axis. With true the x centres 1 and 5 are compared, with false the y
    // centres 11 and 1, so left comes first on x only.
    EXPECT_TRUE(anchor_center_less(query<I_entity>(left), query<I_entity>(right), true, c));
    EXPECT_FALSE(anchor_center_less(query<I_entity>(right), query<I_entity>(left), true, c));
    EXPECT_FALSE(anchor_center_less(query<I_entity>(left), query<I_entity>(right), false, c));
    EXPECT_FALSE(anchor_center_less(query<I_entity>(left), query<I_entity>(left), true, c));
    // A NaN centre is less than nothing and nothing is less than it, so both directions have to
    // answer false.
    TPtr<I_anchor> nan = box({std::nan(""), 0, 1, 1});
    EXPECT_FALSE(anchor_center_less(query<I_entity>(nan), query<I_entity>(left), true, c));
    EXPECT_FALSE(anchor_center_less(query<I_entity>(left), query<I_entity>(nan), true, c));
}

TEST(Properties, AbsentKeysGiveTheEmptyVariant)
{
    ctx::c_ctx c = ctx::c_ctx::local();
    TPtr<I_properties> p = query<I_properties>(box({}));
    EXPECT_TRUE(p->get_property(c, 5).is_empty());
    EXPECT_EQ(p->get_property(c, 5).status(), ok);
    EXPECT_FALSE(p->has_property(c, 5));
    EXPECT_TRUE(p->take_property(c, 5).is_empty());
    c_variant stored = p->set_property2(c, 5, c_variant::make<LONG>(8));
    EXPECT_EQ(stored.get<LONG>(), 8);
    EXPECT_TRUE(p->has_property(c, 5));
    // Taking hands back the value and removes the key, which the last check confirms.
    c_variant taken = p->take_property2(c, 5);
    EXPECT_EQ(taken.get<LONG>(), 8);
    EXPECT_FALSE(p->has_property(c, 5));
}

TEST(Rotation, ApplyUnapplyAndCompose)
{
    const D_rotation id = D_rotation::about({1, 1}, 0);
    EXPECT_EQ(id.apply({5, -3}), (DPoint{5, -3}));

    D_rotation m = D_rotation::from_centre_offset({1, 2}, {10, 20}, 0.7f);
    m.set_scale(2, 0.5);
    const DPoint p = m.unapply(m.apply({3, -4}));
    EXPECT_NEAR(p.x, 3, 1e-5);
    EXPECT_NEAR(p.y, -4, 1e-5);

    D_rotation flat = D_rotation::about({1, 2}, 0);
    // A scale this small is flattened to 0, and its inverse becomes 0 too instead of a huge
    // number. unapply then drops the x offset and gives the centre's x, 1, for whatever x goes in.
    flat.set_scale(1e-8, 1);
    EXPECT_EQ(flat.sx, 0);
    EXPECT_EQ(flat.isx, 0);
    EXPECT_EQ(flat.unapply({50, 2}).x, 1);

    D_rotation a = D_rotation::about({0, 0}, 0.5f), b = D_rotation::about({0, 0}, 0.25f);
    a.set_scale(2, 3);
    b.set_scale(4, 5);
    // Composing adds the angles (0.5 + 0.25) and multiplies the scales per axis (2*4 and 3*5). The
    // stored cosine must match the summed angle.
    const D_rotation ab = D_rotation::compose(a, b);
    EXPECT_FLOAT_EQ(ab.angle, 0.75f);
    EXPECT_EQ(ab.sx, 8);
    EXPECT_EQ(ab.sy, 15);
    EXPECT_NEAR(ab.cos, std::cos(0.75f), 1e-7);
}

TEST(Rotation, RectMappings)
{
    // The target rectangle comes first and the source second, so this maps 20 by 10 onto 200 by
    // 100, a factor of 10.
    D_rotation m = D_rotation::from_rects({0, 0, 200, 100}, {0, 0, 20, 10}, 0);
    expect_rect(m.apply_to_rect({0, 0, 20, 10}), {0, 0, 200, 100});
    expect_rect(m.unapply_to_rect({0, 0, 200, 100}), {0, 0, 20, 10});
    EXPECT_EQ(m.apply({10, 5}), (DPoint{100, 50}));
}

} // namespace
} // namespace qvo
