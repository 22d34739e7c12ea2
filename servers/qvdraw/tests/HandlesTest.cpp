/*
 * Checks that dragging a handle solves for the adjust variables that place it, and that handle
 * positions convert to and from integer coordinates and fractions. HandleFixture holds a value set
 * with the frame filled in and builds the guides a position depends on; PolarFixture adds an angle
 * and a radius around the centre. A drag writes to the variables, and the position is then
 * evaluated again through the guides, so variables and guides must belong to the same set.
 */
#include "servers/qvdraw/shape-model/BuiltinGuides.h"
#include "servers/qvdraw/shape-model/CloneCtx.h"
#include "servers/qvdraw/shape-model/Handles.h"
#include "servers/qvdraw/shape-model/Operators.h"
#include "servers/qvdraw/shape-model/Values.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qvo;
using namespace qvo::shapes;

namespace {

struct HandleFixture {
    TPtr<I_values> values = create_values();

    HandleFixture(double w = 200, double h = 100)
    {
        for (auto [id, v] : {std::pair{guide_w, w}, {guide_h, h}, {guide_l, 0.0}, {guide_t, 0.0}, {guide_r, w},
                             {guide_b, h}})
            query<I_variable>(values->get_or_create(id))->set(v);
    }
    TPtr<I_value> c(double v) { return values->create_constant(0, v); }
    TPtr<I_value> b(const char16_t* name) { return values->get_or_create(builtin_guide_id(name)); }
    TPtr<I_variable> var(INT32 id, double v)
    {
        TPtr<I_variable> x = query<I_variable>(values->create_variable(id, v));
        // Adding the variable to the set makes it reachable by id, which the copy test relies on
        // to find its counterpart.
        values->add_variable(x);
        return x;
    }
    // A guide of the set (so that setting a variable invalidates it).
    TPtr<I_value> f(INT32 op, TPtr<I_value> x, TPtr<I_value> y, TPtr<I_value> z)
    {
        TPtr<I_value> g = values->create_formula(next_id++, formula_of(op), x, y, z);
        values->add(g);
        return g;
    }
    // Guide ids start at 100 to stay clear of the ids 2 and 3 that the tests give their variables.
    INT32 next_id = 100;
    // "*/ frame adj 100000"
    TPtr<I_value> share(const char16_t* frame, const TPtr<I_variable>& adj)
    {
        // With a width of 200 and adj at 50000 this gives 200 * 50000 / 100000 = 100.
        return f(op_mul_div, b(frame), TPtr<I_value>(adj.get()), c(100000));
    }
};

} // namespace

TEST(XyHandle, DragSolvesOneVariable)
{
    HandleFixture fx;
    TPtr<I_variable> adj = fx.var(2, 50000);
    TPtr<I_adjh> h = create_xy_handle(fx.values, create_point(fx.share(u"w", adj), fx.c(0)), adj, fx.c(0),
                                      fx.c(100000), {}, {}, {});
    ASSERT_TRUE(h);
    EXPECT_EQ(h->kind(), 0);
    // Creating the handle also links the variable back to it.
    EXPECT_TRUE(same_entity(adj->handle().get(), h.get()));
    TDPoint<double> t{50, 40};
    h->drag_to(&t);
    // x = 50 of a width of 200 needs adj = 25000. The target's y has no effect, as this handle has
    // no y variable.
    EXPECT_NEAR(adj->evaluate(), 25000, 1e-6);
    // The limits serve as the two trial values of the solve, not as bounds, so x = 300 is reached
    // with adj = 150000, beyond the maximum.
    t = {300, 0};
    h->drag_to(&t);
    EXPECT_NEAR(adj->evaluate(), 150000, 1e-6); // not clamped
    EXPECT_NEAR(h->position().x, 300, 1e-9);
}

TEST(XyHandle, DragSolvesTwoCoupledVariables)
{
    HandleFixture fx;
    TPtr<I_variable> ax = fx.var(2, 10000);
    TPtr<I_variable> ay = fx.var(3, 10000);
    TPtr<I_adjh> h = create_xy_handle(fx.values, create_point(fx.share(u"w", ax), fx.share(u"h", ay)), ax, fx.c(0),
                                      fx.c(100000), ay, fx.c(0), fx.c(100000));
    TDPoint<double> t{50, 60};
    h->drag_to(&t);
    // Both variables are solved in one drag: 50 / 200 gives 25000 and 60 / 100 gives 60000.
    EXPECT_NEAR(ax->evaluate(), 25000, 1e-4);
    EXPECT_NEAR(ay->evaluate(), 60000, 1e-4);
}

TEST(XyHandle, DegenerateSolveLeavesTheVariable)
{
    HandleFixture fx;
    TPtr<I_variable> adj = fx.var(2, 50000);
    // Default limits are the position's own x: both trials coincide.
    TPtr<I_adjh> h = create_xy_handle(fx.values, create_point(fx.share(u"w", adj), fx.c(0)), adj, {}, {}, {}, {}, {});
    TDPoint<double> t{20, 0};
    // With equal trials the position does not change between them, so there is no slope to solve
    // with and the variable keeps its value.
    h->drag_to(&t);
    EXPECT_EQ(adj->evaluate(), 50000.0);
    // A handle needs at least one variable and a value set; without either, creation returns an
    // empty pointer.
    EXPECT_FALSE(create_xy_handle(fx.values, create_point(fx.c(0), fx.c(0)), {}, {}, {}, {}, {}, {}));
    EXPECT_FALSE(create_xy_handle({}, create_point(fx.c(0), fx.c(0)), adj, {}, {}, {}, {}, {}));
}

TEST(XyHandle, CoordinatesAndFractions)
{
    HandleFixture fx;
    TPtr<I_variable> adj = fx.var(2, 25000);
    TPtr<I_variable> other = fx.var(3, 0);
    TPtr<I_adjh> h = create_xy_handle(fx.values, create_point(fx.share(u"w", adj), fx.c(0)), adj, fx.c(0),
                                      fx.c(100000), {}, {}, {});
    const TDRect<double> from{0, 0, 200, 100};
    const TDRect<double> to{0, 0, 21600, 21600};
    // adj = 25000 puts x at 50, a quarter of the source width, which is 5400 in the 21600 target.
    EXPECT_EQ(h->coordinate_in(adj, from, to), 5400);
    EXPECT_EQ(h->coordinate_in({}, from, to), 0); // an empty variable is the absent y
    EXPECT_EQ(h->coordinate_in(other, from, to), 0);
    EXPECT_EQ(h->fraction_of(adj, 5400, 0, to), 0.25);
    // A variable that this handle does not drive gives NaN here, where coordinate_in gives 0, so
    // the caller can tell it from a real fraction.
    EXPECT_TRUE(std::isnan(h->fraction_of(other, 5400, 0, to)));
    h->place_by_fractions(from, adj, 0.75, other, 0.1);
    // 0.75 of the width 200 is x = 150, which needs adj = 75000.
    EXPECT_NEAR(adj->evaluate(), 75000, 1e-6);
}

namespace {

struct PolarFixture : HandleFixture {
    // These initialisers call var, which works because the base class, and with it the value set,
    // is constructed first.
    TPtr<I_variable> ang = var(2, 0);
    TPtr<I_variable> rad = var(3, 25000);
    TPtr<C_point> position;

    PolarFixture() : HandleFixture(200, 200)
    {
        // radius = ss * rad / 100000 around (hc, vc) at angle ang
        TPtr<I_value> r = f(op_mul_div, b(u"ss"), TPtr<I_value>(rad.get()), c(100000));
        TPtr<I_value> a(ang.get());
        // The position is (hc + r * cos a, vc + r * sin a). At the start r = 200 * 25000 / 100000
        // = 50 and a = 0, which is the point (150, 100).
        position = create_point(f(op_add_sub, b(u"hc"), f(op_cos, r, a, {}), c(0)),
                                f(op_add_sub, b(u"vc"), f(op_sin, r, a, {}), c(0)));
    }
    TPtr<I_adjh> handle(bool with_radius = true)
    {
        // Without a radius the variable is left empty, though the radius limits are still passed.
        return create_polar_handle(values, position, ang, c(0), c(21599999), with_radius ? rad : TPtr<I_variable>(),
                                   c(0), c(50000));
    }
};

} // namespace

TEST(PolarHandle, DragSetsAngleAndRadius)
{
    PolarFixture fx;
    TPtr<I_adjh> h = fx.handle();
    EXPECT_EQ(h->kind(), 1);
    TDPoint<double> t{100, 180}; // straight down: a quarter turn, radius 80
    h->drag_to(&t);
    EXPECT_NEAR(fx.ang->evaluate(), 5400000, 1);
    // A distance of 80 from the centre needs rad = 80 / 200 * 100000 = 40000.
    EXPECT_NEAR(fx.rad->evaluate(), 40000, 1e-6);
    t = {100, 20}; // above the centre: negative angles clamp to the minimum
    h->drag_to(&t);
    EXPECT_EQ(fx.ang->evaluate(), 0.0);
    t = {150, 100}; // along the reference direction
    h->drag_to(&t);
    EXPECT_EQ(fx.ang->evaluate(), 0.0);
    EXPECT_NEAR(fx.rad->evaluate(), 25000, 1e-6);
}

TEST(PolarHandle, AngleOnlyKeepsItsDistance)
{
    PolarFixture fx;
    TPtr<I_adjh> h = fx.handle(false);
    TDPoint<double> t{100, 190};
    h->drag_to(&t);
    const TDPoint<double> p = h->position();
    // The target is 90 from the centre, but with no radius variable the handle stays on its circle
    // of 50 and only turns toward it.
    EXPECT_NEAR(std::hypot(p.x - 100, p.y - 100), 50, 1e-9);
    EXPECT_NEAR(fx.ang->evaluate(), 5400000, 1);
}

TEST(PolarHandle, FixedPointAngleRoundTrip)
{
    PolarFixture fx;
    TPtr<I_adjh> h = create_polar_handle(fx.values, fx.position, fx.ang, fx.c(-21600000), fx.c(21600000), {}, {}, {});
    query<I_variable>(TPtr<I_value>(fx.ang.get()))->set(-90000); // -1.5 degrees
    const TDRect<double> r{0, 0, 200, 200};
    // Angles are exchanged as 16.16 fixed-point degrees: -90000 / 60000 = -1.5 degrees, times
    // 65536 is -98304.
    EXPECT_EQ(h->coordinate_in(fx.ang, r, r), -98304);
    // The cast wraps the negative number, so fraction_of has to read the bits as signed again. For
    // an angle it returns radians.
    EXPECT_DOUBLE_EQ(h->fraction_of(fx.ang, static_cast<UINT32>(-98304), 0, r), -1.5 * deg_to_rad);
    EXPECT_TRUE(std::isnan(h->fraction_of(fx.rad, 5, 0, r)));
    EXPECT_EQ(h->coordinate_in(fx.rad, r, r), 0);
    // An angle is passed in radians here as well: half of pi is a quarter turn, 5400000.
    h->place_by_fractions(r, fx.ang, 3.14159265358979 / 2, {}, 0);
    EXPECT_NEAR(fx.ang->evaluate(), 5400000, 1);
}

TEST(Handles, CopiesDriveTheCopiedVariables)
{
    HandleFixture fx;
    TPtr<I_variable> adj = fx.var(2, 50000);
    TPtr<I_adjh> h = create_xy_handle(fx.values, create_point(fx.share(u"w", adj), fx.c(0)), adj, fx.c(0),
                                      fx.c(100000), {}, {}, {});
    TPtr<I_clone_ctx> ctx = create_clone_ctx(ctx::c_ctx::local());
    TPtr<I_adjh> copy = query<I_adjh>(ctx->clone_of(TPtr<I_entity>(h.get())));
    ASSERT_TRUE(copy);
    // Asking the same context for the set returns the copy that the copied handle already works
    // on, not a second one; a new context would break that link.
    TPtr<I_values> vcopy = query<I_values>(ctx->clone_of(TPtr<I_entity>(fx.values.get())));
    TPtr<I_variable> adj2 = query<I_variable>(vcopy->get(2));
    EXPECT_TRUE(same_entity(adj2->handle().get(), copy.get()));
    TDPoint<double> t{20, 0};
    copy->drag_to(&t);
    // 20 / 200 gives 10000 in the copy, while the original variable keeps its value.
    EXPECT_NEAR(adj2->evaluate(), 10000, 1e-6);
    EXPECT_EQ(adj->evaluate(), 50000.0);
}
