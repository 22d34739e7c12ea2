/*
 * Checks the formula functions of both dialects, the calculator compiled from them, and the name
 * lookup of the builder. An A_build hands out ids as variables, constants and formulas are added,
 * and compile turns them into an A_calc that is still addressed by those ids. Traces written to a
 * Collect show which slots were evaluated and which came from the cache.
 */
#include "servers/qvdraw/preset-engine/Calc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace qvo;
using namespace qvo::shp;

namespace {

struct Collect : A_trace {
    std::vector<std::string> texts;
    void write(const std::string& t) override { texts.push_back(t); }
};

// The code must exist in the factory's table, because create gives null for others and the result
// is used at once. Arguments left out are 0.
double run(A_fmla_factory& f, UINT32 code, double x, double y = 0, double z = 0)
{
    return f.create(code)->compute(x, y, z);
}

} // namespace

TEST(ShpFunctions, DialectTables)
{
    A_fmla_factory& d3 = fmla_2003();
    A_fmla_factory& d7 = fmla_2007();
    EXPECT_STREQ(d3.create(0)->name(), "sum");
    EXPECT_STREQ(d7.create(0)->name(), "product");
    EXPECT_EQ(d3.create(16)->arity(), 3);
    EXPECT_FALSE(d3.create(17));
    EXPECT_FALSE(d7.create(16));
    EXPECT_EQ(d3.create(4).get(), d3.create(4).get()); // one shared object per code
    EXPECT_NE(static_cast<const void*>(d3.create(3).get()), static_cast<const void*>(d7.create(4).get()));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(run(d3, 6, 0, 1, 2), 2.0);
    // NaN does not count as a positive condition, so the third argument is chosen, as it is for 0.
    EXPECT_EQ(run(d3, 6, nan, 1, 2), 2.0);
    EXPECT_EQ(run(d3, 4, 2, 2), 2.0);
    EXPECT_EQ(run(d3, 2, 1, 2), 1.5);
    // Pins the middle argument between the outer two: 5 is raised to 10, 25 is cut to 20 and 15
    // passes through.
    EXPECT_EQ(run(d7, 12, 10, 5, 20), 10.0);
    EXPECT_EQ(run(d7, 12, 10, 25, 20), 20.0);
    EXPECT_EQ(run(d7, 12, 10, 15, 20), 15.0);
    const double right = run(d3, 12, 0, 1);
    EXPECT_NEAR(right, 90, 1e-12);
    // Holds the result to a value just off 90, so a more exact conversion to degrees would fail
    // here.
    EXPECT_NE(right, 90.0);
    // This dialect counts angles in 60000ths of a degree: 90 * 60000 = 5400000.
    EXPECT_NEAR(run(d7, 5, 0, 1), 5400000, 0.00001);
    EXPECT_EQ(run(d7, 14, 1, 5400000), 1.0);
    EXPECT_EQ(run(d3, 16, 0, 2, 3), 3.0);
    EXPECT_EQ(run(d3, 1, 6, 4, 3), 8.0);
    EXPECT_TRUE(std::isinf(run(d7, 2, 1, 1, 0)));
}

TEST(ShpCalc, CompilesVariablesThenConstantsThenFormulas)
{
    ref<A_build> b = imp::create_build(fmla_2003(), nullptr);
    // A formula may name ids that do not exist yet; they have to exist by the time of evaluation
    // to give more than 0. Here the sum is 2 + 3 - 1 = 4.
    const UINT32 f0 = b->add_formula(0, 1, 2, 3); // sum of the items made next
    const UINT32 v1 = b->add_variable(2);
    const UINT32 v2 = b->add_variable(3);
    const UINT32 c3 = b->add_constant(1);
    EXPECT_EQ(f0, 0u);
    EXPECT_EQ(c3, 3u);
    ref<A_calc> calc = b->compile();
    EXPECT_EQ(calc->value(f0), 4.0);

    Collect first;
    calc->trace_fresh(first, f0);
    // The trace shows compiled slots, not ids: variables take 0 and 1, the constant 2 and the
    // formula 3, although the formula has id 0.
    EXPECT_EQ(first.texts, (std::vector<std::string>{"sum", "{", "value[0](2)", "value[1](3)", "value[2](1)",
                                                     " evaluated[3](4)", "}"}));
    Collect second;
    calc->trace(second, f0);
    EXPECT_EQ(second.texts, (std::vector<std::string>{"sum", "{", " cached[3](4)", "}"}));

    // Changing a variable must drop the cached 4, giving 10 + 3 - 1 = 12.
    calc->set_value(v1, 10);
    EXPECT_EQ(calc->value(f0), 12.0);
    calc->set_value(c3, 50); // not a variable: ignored
    EXPECT_EQ(calc->value(c3), 1.0);

    ref<A_calc> copy = calc->clone();
    // The clone starts with the changed 10 but has its own values: 10 + 0 - 1 = 9, while the
    // original still gives 12.
    copy->set_value(v2, 0);
    EXPECT_EQ(copy->value(f0), 9.0);
    EXPECT_EQ(calc->value(f0), 12.0);
    EXPECT_EQ(calc->value(99), 0.0);
}

TEST(ShpCalc, CyclesAndUnknownIdsEvaluateToZero)
{
    ref<A_build> b = imp::create_build(fmla_2003(), nullptr);
    const UINT32 a = b->add_formula(0, 1, 2, 2); // a = b + c - c
    b->add_formula(0, 0, 3, 3);                  // b = a + ...
    b->add_constant(5);
    const UINT32 far = b->add_formula(3, 4000, 0, 0);
    const UINT32 bad = b->add_formula(99, 2, 2, 2);
    ref<A_calc> calc = b->compile();
    // The value inside a cycle is not fixed here, just that evaluation ends with a finite number.
    EXPECT_TRUE(std::isfinite(calc->value(a)));
    // Id 4000 was never handed out and reads as 0.
    EXPECT_EQ(calc->value(far), 0.0);
    EXPECT_EQ(calc->value(bad), 0.0);
    Collect t;
    calc->trace_fresh(t, a);
    EXPECT_FALSE(t.texts.empty());

    // A long chain of formulas is cut off, not a stack overflow.
    ref<A_build> chain = imp::create_build(fmla_2003(), nullptr);
    UINT32 last = chain->add_constant(1);
    for (int i = 0; i < 100000; ++i)
        last = chain->add_formula(3, last, 0, 0);
    EXPECT_TRUE(std::isfinite(chain->compile()->value(last)));
}

TEST(ShpBuild, NamesAndBuiltins)
{
    ref<A_build> b = imp::create_build(fmla_2007(), nullptr);
    const UINT32 v = b->add_variable(1);
    b->set_name(INT32(v), "adj");
    // Narrow and wide names are set and looked up by separate calls, so an item needs both to be
    // found either way.
    b->set_wide_name(INT32(v), u"adj");
    EXPECT_EQ(b->find_name("adj"), INT32(v));
    // Lookup is case-sensitive, and a miss is -1 because 0 is a valid id.
    EXPECT_EQ(b->find_name("Adj"), -1);
    EXPECT_EQ(b->find_wide_name(u"adj"), INT32(v));
    EXPECT_EQ(*b->name(INT32(v)), "adj");
    EXPECT_EQ(b->name(5), nullptr);
    EXPECT_EQ(b->wide_name(5), nullptr);
    EXPECT_EQ(b->builtin(3), -1);
}
