/*
 * Checks how a formula string turns into a value: the first token selects the operator and the
 * others become guides, built-ins or numbers. Definition pairs one name table with one value set
 * and feeds them formulas in reading order, which decides what a token refers to. Tests set the
 * frame variables and then evaluate guides by name, so derived built-ins such as ss and wd4 follow
 * the frame.
 */
#include "servers/qvdraw/shape-model/BuiltinGuides.h"
#include "servers/qvdraw/shape-model/GuideFormula.h"
#include "servers/qvdraw/shape-model/Values.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qvo;
using namespace qvo::shapes;
using qvo::shapes::xml::XML_fmla;

namespace {

struct Definition {
    TPtr<I_names> names = create_names();
    TPtr<I_values> values = create_values();

    // Reads one gd element as the definition reader does; false when it was skipped.
    bool gd(const char16_t* name, const char16_t* fmla, bool adjust = false)
    {
        XML_fmla f(ctx::c_ctx::local(), names, values);
        if (!f.parse(fmla))
            return false;
        // The name is looked up only after a successful parse, so a skipped formula leaves it
        // unregistered, and a formula that mentions its own new name does not find itself.
        const INT32 index = names->index_of(name);
        adjust ? f.define_adjust_value(index) : f.define_guide(index);
        return true;
    }
    double eval(const char16_t* name) { return values->get(names->index_of(name))->evaluate(); }
    void frame(double w, double h)
    {
        for (auto [id, v] : {std::pair{guide_w, w}, {guide_h, h}, {guide_l, 0.0}, {guide_t, 0.0}, {guide_r, w},
                             {guide_b, h}})
            query<I_variable>(values->get_or_create(id))->set(v);
    }
    int adjust_count()
    {
        // The caller owns the iterator that variables() returns.
        std::unique_ptr<variable_iterator> it(values->variables());
        int n = 0;
        for (; !it->is_done(); it->next())
            ++n;
        return n;
    }
};

} // namespace

TEST(GuideFormula, SplitsAtSpacesOnly)
{
    Definition d;
    XML_fmla f(ctx::c_ctx::local(), d.names, d.values);
    // Repeated and trailing spaces yield no empty arguments, so this still has three.
    ASSERT_TRUE(f.parse(u"*/ vc  vf 100000 "));
    EXPECT_EQ(f.code(), 1);
    ASSERT_EQ(f.arguments().size(), 3u);
    EXPECT_EQ(f.arguments()[2]->evaluate(), 100000.0);

    ASSERT_TRUE(f.parse(u"+- xI 0 dxJ 0"));
    EXPECT_EQ(f.arguments().size(), 4u);
    // Missing arguments are filled up to three with empty values, while the four given above are
    // all kept.
    ASSERT_TRUE(f.parse(u"abs"));
    EXPECT_EQ(f.code(), 5);
    EXPECT_EQ(f.arguments().size(), 3u);
    EXPECT_FALSE(f.arguments()[0]);

    // A leading space makes the operator token empty, and operators are case-sensitive, so these
    // fail to parse.
    EXPECT_FALSE(f.parse(u" */ w 1 2"));
    EXPECT_FALSE(f.parse(u""));
    EXPECT_FALSE(f.parse(u"VAL 5"));
    EXPECT_FALSE(f.parse(u"*/\tw 1 2")); // a tab is part of the operator token
}

TEST(GuideFormula, TokensBecomeGuidesBuiltinsOrNumbers)
{
    Definition d;
    XML_fmla f(ctx::c_ctx::local(), d.names, d.values);
    struct Row {
        const char16_t* token;
        double expected;
    } rows[] = {{u"hd10", 0}, {u"12ab", 12}, {u"-5", -5}, {u"+2.5e1", 25}, {u"  7", 7}, {u"x", 0}, {u"--1", 0},
                {u"cd4", 5400000}, {u"\u00b9", 0}};
    // Numbers are read from the longest valid prefix, so 12ab gives 12, and a token without one
    // gives 0. The superscript one does not count as a digit.
    for (const Row& r : rows)
        EXPECT_EQ(f.value_of(r.token)->evaluate(), r.expected);
    EXPECT_EQ(number_of(u"0.1"), 0.1);
    EXPECT_FALSE(f.guide_of(u"w"));
}

TEST(GuideFormula, GuidesResolveInReadingOrder)
{
    Definition d;
    EXPECT_TRUE(d.gd(u"a", u"*/ ss b 100000")); // b is the built-in bottom here
    EXPECT_TRUE(d.gd(u"c", u"*/ ss x 100000")); // x not yet defined: constant 0
    EXPECT_TRUE(d.gd(u"x", u"val 50000"));
    EXPECT_TRUE(d.gd(u"y", u"*/ ss x 100000"));
    EXPECT_FALSE(d.gd(u"z", u"Abs w"));
    EXPECT_FALSE(d.names->contains(u"z"));
    d.frame(200, 100);
    EXPECT_EQ(d.eval(u"a"), 100.0 * (100.0 / 100000));
    // Still 0 although x is 50000 by now: the token was resolved when c was read, and a later
    // definition does not change it.
    EXPECT_EQ(d.eval(u"c"), 0.0);
    EXPECT_EQ(d.eval(u"y"), 50.0);

    // A guide named like a built-in hides it for later tokens.
    EXPECT_TRUE(d.gd(u"w", u"val 7"));
    EXPECT_TRUE(d.gd(u"v", u"+- w 0 0"));
    EXPECT_EQ(d.eval(u"v"), 7.0);
}

// A number is taken once; a guide naming another guide or a built-in follows it (star24's
// "val wd4" and swooshArrow's "val wd6" would otherwise stay 0).
TEST(GuideFormula, ValTakesItsNumberOnceAndFollowsNames)
{
    Definition d;
    EXPECT_TRUE(d.gd(u"adj", u"val 50000", true));
    EXPECT_TRUE(d.gd(u"g", u"val 25000"));
    EXPECT_TRUE(d.gd(u"q", u"val wd4"));
    EXPECT_TRUE(d.gd(u"f", u"abs -3", true)); // a formula in avLst is a plain guide
    // g is an I_variable as well, but only a value defined as an adjust value is listed by
    // variables().
    EXPECT_EQ(d.adjust_count(), 1);
    d.frame(400, 400);
    EXPECT_EQ(d.eval(u"adj"), 50000.0);
    EXPECT_EQ(d.eval(u"q"), 100.0);
    // q is evaluated anew after the frame changes: wd4 goes from 400 / 4 to 800 / 4.
    d.frame(800, 400);
    EXPECT_EQ(d.eval(u"q"), 200.0);
    EXPECT_EQ(d.eval(u"f"), 3.0);
    EXPECT_TRUE(query<I_variable>(d.values->get(d.names->index_of(u"g"))));
}

TEST(GuideFormula, NamedCreatorsRegisterWithoutStoring)
{
    Definition d;
    XML_fmla f(ctx::c_ctx::local(), d.names, d.values);
    TPtr<I_value> c = f.create_named_constant(u"k", 3);
    EXPECT_EQ(c->id(), 2);
    // The name has its index, but the set has no value under it until the caller adds one.
    EXPECT_FALSE(d.values->get(2));
    // Operands are passed as values and not as ids, so the formula can use k although the set does
    // not hold it.
    TPtr<I_value> m = f.create_named_formula(u"m", 11, c, f.value_of(u"4"), {});
    EXPECT_EQ(m->evaluate(), 4.0);
    EXPECT_TRUE(query<I_variable>(f.create_named_variable(u"v", 1)));
}
