/*
 * Checks the value layer under the shape model: guide operators, the set that owns constants,
 * variables, formulas and references, the name registry, and the copying of whole graphs.
 * Operators are called directly on constants, while the set tests change a variable such as w and
 * read a dependent guide such as hc to see that cached results are dropped. The clone tests copy a
 * set or a connection site through one context and then change the copy, which must leave the
 * source as it was.
 */
#include "servers/qvdraw/shape-model/BuiltinGuides.h"
#include "servers/qvdraw/shape-model/CloneCtx.h"
#include "servers/qvdraw/shape-model/ConnectionSite.h"
#include "servers/qvdraw/shape-model/Operators.h"
#include "servers/qvdraw/shape-model/Values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace qvo;
using namespace qvo::shapes;

namespace {

// A formula argument that counts its evaluations.
class CountingValue : public O_entity_root, public I_value {
public:
    explicit CountingValue(double v) : m_v(v) {}
    INT32 id() override { return 0; }
    double evaluate() override
    {
        ++calls;
        return m_v;
    }
    // Nothing is cached here, so calls rises with every evaluate; a formula that answers from its
    // own cache shows up as a count that stays put.
    void invalidate() override {}
    int calls = 0;

private:
    double m_v;
};

// Turns plain numbers into constants and applies one operator to them. The operator must have a
// formula object, as formula_of returns null for some ids and the result is used unchecked.
struct Fixture {
    TPtr<I_values> values = create_values();
    TPtr<I_value> c(double v) { return values->create_constant(0, v); }
    double apply(INT32 op, double x, double y = 0, double z = 0) { return formula_of(op)->apply(c(x), c(y), c(z)); }
};

} // namespace

TEST(GuideOperators, ArithmeticAtEdgeValues)
{
    Fixture f;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(f.apply(op_mul_div, 3, 1, 3), 1.0);
    EXPECT_EQ(f.apply(op_mul_div, 21600, 1, 2), 10800.0);
    EXPECT_TRUE(std::isinf(f.apply(op_mul_div, 1, 1, 0)));
    // The exact double sum is expected, so the operator must not round its result.
    EXPECT_EQ(f.apply(op_add_sub, 0.1, 0.2, 0), 0.30000000000000004);
    EXPECT_EQ(f.apply(op_add_div, 1, 2, 3), 1.0);
    EXPECT_EQ(f.apply(op_if_else, 0, 1, 2), 2.0);
    // The test is x > 0, which is false for NaN as it is for 0, so the third argument is chosen.
    EXPECT_EQ(f.apply(op_if_else, nan, 1, 2), 2.0);
    EXPECT_EQ(f.apply(op_if_else, 1, 1, 2), 1.0);
    EXPECT_EQ(f.apply(op_abs, -4), 4.0);
    EXPECT_EQ(f.apply(op_max, 2, 2), 2.0);
    // NaN must survive max and min when it is the first argument.
    EXPECT_TRUE(std::isnan(f.apply(op_max, nan, 2)));
    EXPECT_TRUE(std::isnan(f.apply(op_min, nan, 2)));
    // The middle argument is the value and the outer two its limits: -5 rises to 0, 15 falls to 10
    // and 5 passes unchanged.
    EXPECT_EQ(f.apply(op_pin, 0, -5, 10), 0.0);
    EXPECT_EQ(f.apply(op_pin, 0, 15, 10), 10.0);
    EXPECT_EQ(f.apply(op_pin, 0, 5, 10), 5.0);
    // mod is the length of a vector: the root of 9 + 16 + 0 is 5.
    EXPECT_EQ(f.apply(op_mod, 3, 4, 0), 5.0);
    EXPECT_EQ(f.apply(op_sqrt, 16), 4.0);
    EXPECT_TRUE(std::isnan(f.apply(op_sqrt, -1)));

    // The angle factors come from 3.14159265358979, not from the full pi.
    EXPECT_EQ(deg_to_rad, 0.017453292519943278);
    EXPECT_EQ(rad_to_deg, 57.29577951308238);
    // Arguments are x then y, and angles are in 60000ths of a degree, so straight up is 90 * 60000
    // = 5400000. The shortened pi makes the result slightly larger, hence a range instead of
    // equality.
    const double up = f.apply(op_at2, 0, 1);
    EXPECT_GT(up, 5400000.0);
    EXPECT_LT(up - 5400000.0, 1e-7);
    EXPECT_GT(f.apply(op_at2, -1, 0), 10800000.0);
    EXPECT_NEAR(f.apply(op_at2, 1, -1), -2700000.0, 1e-6);
    // With the shortened pi the angle stays about 1.6e-15 short of a right angle, which times 100
    // leaves 1.6e-13 instead of zero.
    const double c = f.apply(op_cos, 100, 5400000);
    EXPECT_GT(c, 0.0);
    EXPECT_NEAR(c, 1.6e-13, 1e-13);
    EXPECT_NEAR(f.apply(op_sin, 100, 5400000), 100.0, 1e-12);
    EXPECT_NEAR(f.apply(op_tan, 100, 2700000), 100.0, 1e-9);
    EXPECT_NEAR(f.apply(op_cat2, 10, 1, 1), 10 * std::cos(std::atan2(1.0, 1.0)), 0);
    // The angle of (0, 1) is a right angle with sine 1, so the first argument comes back whole.
    EXPECT_NEAR(f.apply(op_sat2, 10, 0, 1), 10.0, 1e-15);

    // op_val has no formula object, and ids outside the operator range, here 0 and 18, give null
    // as well.
    EXPECT_EQ(formula_of(op_val), nullptr);
    EXPECT_EQ(formula_of(0), nullptr);
    EXPECT_EQ(formula_of(18), nullptr);
}

TEST(GuideOperators, IfElseEvaluatesOnlyTheChosenArgument)
{
    TPtr<I_values> values = create_values();
    auto* y = new FINAL_entity<CountingValue>(1);
    auto* z = new FINAL_entity<CountingValue>(2);
    // The holders keep both objects alive, so the raw pointers can still be used to read the
    // counters after the call.
    TPtr<I_value> hold_y(y), hold_z(z);
    EXPECT_EQ(formula_of(op_if_else)->apply(values->create_constant(0, 1), hold_y, hold_z), 1.0);
    EXPECT_EQ(y->calls, 1);
    EXPECT_EQ(z->calls, 0);
}

TEST(GuideOperators, AbsentArgumentsCountAsZero)
{
    EXPECT_EQ(formula_of(op_abs)->apply({}, {}, {}), 0.0);
    // Three zeros make 0 * 0 / 0, which is NaN and not an error.
    EXPECT_TRUE(std::isnan(formula_of(op_mul_div)->apply({}, {}, {})));
}

TEST(ValuesSet, FormulaCachesUntilInvalidated)
{
    TPtr<I_values> values = create_values();
    auto* x = new FINAL_entity<CountingValue>(4);
    TPtr<I_value> hold(x);
    TPtr<I_value> f = values->create_formula(7, formula_of(op_abs), hold, {}, {});
    // Only values added to the set are reached by invalidate_all, so the formula is registered
    // before its cache is tested.
    values->add(f);
    EXPECT_EQ(f->evaluate(), 4.0);
    EXPECT_EQ(f->evaluate(), 4.0);
    EXPECT_EQ(x->calls, 1);
    values->invalidate_all();
    EXPECT_EQ(f->evaluate(), 4.0);
    EXPECT_EQ(x->calls, 2);
}

TEST(ValuesSet, SettingAVariableInvalidatesTheSet)
{
    TPtr<I_values> values = create_values();
    TPtr<I_value> w = values->get_or_create(guide_w);
    TPtr<I_value> hc = values->get_or_create(builtin_guide_id(u"hc"));
    EXPECT_EQ(hc->evaluate(), 0.0);
    // Setting w must drop the cached hc, or the 0 read above would be returned again instead of
    // 200 / 2.
    query<I_variable>(w)->set(200);
    EXPECT_EQ(hc->evaluate(), 100.0);
}

TEST(ValuesSet, GetOrCreateBuildsBuiltinsOnDemand)
{
    TPtr<I_values> values = create_values();
    // ls is the longer side, so asking for it also creates w and h, which both start at 0.
    TPtr<I_value> ls = values->get_or_create(builtin_id(0x80000011));
    ASSERT_TRUE(ls);
    EXPECT_TRUE(values->get(guide_w));
    EXPECT_TRUE(values->get(guide_h));
    EXPECT_TRUE(query<I_variable>(values->get(guide_w)));
    EXPECT_EQ(ls->evaluate(), 0.0);
    EXPECT_EQ(values->get_or_create(builtin_id(0x80000001))->evaluate(), 16200000.0);
    // An id past the built-in range and an ordinary id that was never added both yield null;
    // nothing is invented for them.
    EXPECT_FALSE(values->get_or_create(builtin_id(0x80000026)));
    EXPECT_FALSE(values->get_or_create(5));

    query<I_variable>(values->get(guide_w))->set(300);
    query<I_variable>(values->get(guide_h))->set(120);
    // With w 300 and h 120 the shorter side ss is 120, so ssd16 is 120 / 16 = 7.5 and wd32 is 300
    // / 32 = 9.375.
    struct Row {
        const char16_t* name;
        double expected;
    } rows[] = {{u"wd5", 60}, {u"wd6", 50}, {u"hd3", 40}, {u"wd3", 100}, {u"ssd16", 7.5},
                {u"ssd32", 3.75}, {u"ls", 300}, {u"ss", 120}, {u"vc", 60}, {u"wd32", 9.375}};
    for (const Row& r : rows)
        EXPECT_EQ(values->get_or_create(builtin_guide_id(r.name))->evaluate(), r.expected)
            << std::u16string(r.name).size();
    // The ids do not follow the divisors: wd6 comes just before wd5. Lookup is case-sensitive, and
    // an unknown name gives -1.
    EXPECT_EQ(builtin_guide_id(u"wd5"), builtin_id(0x8000001E));
    EXPECT_EQ(builtin_guide_id(u"wd6"), builtin_id(0x8000001D));
    EXPECT_EQ(builtin_guide_id(u"W"), -1);
    EXPECT_EQ(builtin_guide_id(u"wd12"), -1);
}

TEST(ValuesSet, SnapshotRestoresVariables)
{
    TPtr<I_values> values = create_values();
    // Without variables there is nothing to save, and -1 says so; restoring -1 later is harmless.
    EXPECT_EQ(values->save(), -1);
    TPtr<I_variable> a = query<I_variable>(values->create_variable(2, 10));
    values->add_variable(a);
    // Adding the same variable twice must leave a single entry, which the iterator count confirms.
    values->add_variable(a);
    std::unique_ptr<variable_iterator> it(values->variables());
    int n = 0;
    for (; !it->is_done(); it->next())
        ++n;
    EXPECT_EQ(n, 1);

    const INT32 snap = values->save();
    EXPECT_GE(snap, 0);
    a->set(99);
    // An unknown snapshot number changes nothing, so the variable keeps 99 until the real one is
    // restored.
    values->restore(snap + 100);
    EXPECT_EQ(a->evaluate(), 99.0);
    values->restore(-1);
    values->restore(snap);
    EXPECT_EQ(a->evaluate(), 10.0);
    a->set(5);
    values->restore(snap); // used once
    EXPECT_EQ(a->evaluate(), 5.0);
    // Each save gets its own number, even when no value has changed in between.
    EXPECT_NE(values->save(), values->save());
}

TEST(ValuesSet, ReferenceFollowsItsTarget)
{
    TPtr<I_values> values = create_values();
    // The target is looked up by id on evaluation, so a reference may be created before value 2
    // exists and reads 0 until then.
    TPtr<I_value> r = values->create_reference(3, 2);
    EXPECT_EQ(r->evaluate(), 0.0);
    values->add(values->create_constant(2, 7));
    EXPECT_EQ(r->evaluate(), 7.0);
    // A built-in target needs no prior creation: this one evaluates to 90 degrees, 5400000, in an
    // otherwise unprepared set.
    TPtr<I_value> rb = values->create_reference(4, builtin_id(0x80000007));
    EXPECT_EQ(rb->evaluate(), 5400000.0);
}

TEST(NamesRegistry, NumbersNamesFromTwo)
{
    TPtr<I_names> names = create_names();
    EXPECT_FALSE(names->contains(u"a"));
    // The contains call above must not register the name, and asking again for a known name
    // returns its first number.
    EXPECT_EQ(names->index_of(u"a"), 2);
    EXPECT_EQ(names->index_of(u"b"), 3);
    EXPECT_EQ(names->index_of(u"a"), 2);
    EXPECT_TRUE(names->contains(u"a"));
    EXPECT_FALSE(names->contains(u"A"));
}

TEST(CloneCtx, CopiesEachEntityOnceAndKeepsSharing)
{
    TPtr<I_values> values = create_values();
    TPtr<I_value> w = values->get_or_create(guide_w);
    TPtr<I_value> hc = values->get_or_create(builtin_guide_id(u"hc"));
    TPtr<I_variable> adj = query<I_variable>(values->create_variable(2, 50000));
    values->add_variable(adj);

    TPtr<I_clone_ctx> ctx = create_clone_ctx(ctx::c_ctx::local());
    TPtr<I_values> copy = query<I_values>(ctx->clone_of(TPtr<I_entity>(values.get())));
    ASSERT_TRUE(copy);
    // A second request returns the copy already made. That is how entities shared in the source
    // stay shared in the copy.
    EXPECT_TRUE(same_entity(ctx->clone_of(TPtr<I_entity>(values.get())).get(), copy.get()));
    TPtr<I_value> w2 = copy->get(guide_w);
    ASSERT_TRUE(w2);
    EXPECT_FALSE(same_entity(w2.get(), w.get()));
    // The copy's formula reads the copy's w, and the source stays independent.
    query<I_variable>(w2)->set(80);
    EXPECT_EQ(copy->get(builtin_guide_id(u"hc"))->evaluate(), 40.0);
    EXPECT_EQ(hc->evaluate(), 0.0);
    std::unique_ptr<variable_iterator> it(copy->variables());
    ASSERT_FALSE(it->is_done());
    EXPECT_EQ(it->current()->evaluate(), 50000.0);

    TPtr<I_entity> other = values->create_constant(0, 1);
    // An entity that already has a copy cannot be given another; the call fails and the first copy
    // stays in force.
    EXPECT_FALSE(ctx->register_copy(TPtr<I_entity>(values.get()), other).succeeded());
    EXPECT_TRUE(same_entity(ctx->clone_of(TPtr<I_entity>(values.get())).get(), copy.get()));
    EXPECT_FALSE(ctx->clone_of({}));
    // Null gives null, and so does a name registry, which the context cannot copy.
    EXPECT_FALSE(ctx->clone_of(TPtr<I_entity>(create_names().get())));
}

TEST(CloneCtx, QueueKeepsOneEntryPerEntity)
{
    TPtr<I_clone_ctx> ctx = create_clone_ctx(ctx::c_ctx::local());
    TPtr<I_values> values = create_values();
    TPtr<I_entity> a = values->create_constant(0, 1);
    TPtr<I_entity> b = values->create_constant(0, 2);
    ctx->enqueue(a);
    ctx->enqueue(b);
    // a is still queued, so this adds nothing; order of arrival is kept and an empty queue returns
    // null.
    ctx->enqueue(a);
    EXPECT_TRUE(same_entity(ctx->dequeue().get(), a.get()));
    EXPECT_TRUE(same_entity(ctx->dequeue().get(), b.get()));
    EXPECT_FALSE(ctx->dequeue());
}

TEST(ConnectionSite, EvaluatesAndCopiesWithTheDefinition)
{
    TPtr<I_values> values = create_values();
    TPtr<I_value> hc = values->get_or_create(builtin_guide_id(u"hc"));
    TPtr<I_value> t = values->get_or_create(guide_t);
    TPtr<I_value> ang = values->get_or_create(builtin_guide_id(u"3cd4"));
    query<I_variable>(values->get(guide_w))->set(21600);
    TPtr<I_connection_site> site = query<I_connection_site>(create_connection_site(values, create_point(hc, t), ang));
    EXPECT_EQ(site->position(), (TDPoint<double>{10800, 0}));
    EXPECT_EQ(site->angle(), 16200000.0);

    TPtr<I_clone_ctx> ctx = create_clone_ctx(ctx::c_ctx::local());
    TPtr<I_connection_site> copy = query<I_connection_site>(ctx->clone_of(TPtr<I_entity>(site.get())));
    ASSERT_TRUE(copy);
    // Copying the site already copied its set, so this returns that same set, and w 1000 moves the
    // copied site to 500.
    TPtr<I_values> vcopy = query<I_values>(ctx->clone_of(TPtr<I_entity>(values.get())));
    query<I_variable>(vcopy->get(guide_w))->set(1000);
    EXPECT_EQ(copy->position(), (TDPoint<double>{500, 0}));
    EXPECT_EQ(site->position(), (TDPoint<double>{10800, 0}));
    // A site without point and angle is allowed, and its missing angle reads as 0.
    TPtr<I_connection_site> bare = query<I_connection_site>(create_connection_site(values, {}, {}));
    EXPECT_EQ(bare->angle(), 0.0);
}
