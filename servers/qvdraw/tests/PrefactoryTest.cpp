/*
 * Checks the built-in values that a builder creates on demand, and the formula parser that refers
 * to them by name. Both hand out item indices in the builder, with -1 where there is no item.
 * Those indices are then used on the calc compiled from that builder, so the items a test reads
 * are requested before compile. The frame edges are inputs, set on the calc afterwards.
 */
#include "servers/qvdraw/preset-engine/Prefactory.h"
#include "servers/qvdraw/preset-engine/V12Formula.h"

#include <gtest/gtest.h>

using namespace qvo;
using namespace qvo::shp;
using namespace qvo::shp::imp;

TEST(ShpPrefactory, BuiltinsAppendTheirDependenciesOnce)
{
    ref<A_build> b = create_build_2007();
    const INT32 hd2 = b->builtin(10);
    // Indices count from 0 in order of creation. Index 6 of seven items means that hd2 was
    // appended last, after the items it needs, with h at 5.
    EXPECT_EQ(hd2, 6);
    EXPECT_EQ(b->item_count(), 7u);
    EXPECT_EQ(b->builtin(8), 5); // h already made
    EXPECT_EQ(b->builtin(10), hd2);
    // A key without a built-in gives -1. The 2003 builder has its own set, so key 10 is missing
    // there while key 1 exists.
    EXPECT_EQ(b->builtin(38), -1);
    EXPECT_EQ(create_build_2003()->builtin(10), -1);
    EXPECT_EQ(create_build_2003()->builtin(1), 0);
}

TEST(ShpPrefactory, FrameDerivedValues)
{
    ref<A_build> b = create_build_2007();
    const INT32 l = b->builtin(pre_l), r = b->builtin(pre_r), t = b->builtin(pre_t), bt = b->builtin(pre_b);
    // Expected results for a frame of 200 by 100, for example 100 / 32 = 3.125 and 200 / 32 =
    // 6.25. They are exact in binary, so plain equality works.
    struct Row {
        INT32 key;
        double expected;
    } rows[] = {{29, 200}, {8, 100}, {20, 100}, {18, 200}, {9, 100}, {28, 50}, {35, 25}, {26, 3.125}, {pre_wd32, 6.25},
                {0, 16200000}, {16, 10}};
    std::vector<INT32> ids;
    for (const Row& row : rows)
        ids.push_back(b->builtin(row.key));
    ref<A_calc> calc = b->compile();
    calc->set_value(UINT32(l), 0);
    calc->set_value(UINT32(r), 200);
    calc->set_value(UINT32(t), 0);
    calc->set_value(UINT32(bt), 100);
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(calc->value(UINT32(ids[i])), rows[i].expected) << rows[i].key;
}

TEST(ShpV12Formula, ReadsOperatorsValuesAndNames)
{
    C_geometry g;
    g.builder = create_build_2007();
    A_build& b = *g.builder.get();
    const INT32 adj = INT32(b.add_variable(50000));
    b.set_name(adj, "adj");

    const INT32 f = v12::N_fmla::parse_formula(g, "*/ w adj 100000");
    EXPECT_EQ(g.formulas.size(), 1u);
    EXPECT_EQ(b.find_name("w"), b.builtin(29));
    const INT32 w_named = v12::N_fmla::parse_formula(g, "w");
    EXPECT_EQ(w_named, b.builtin(29));

    // A leading digit does not make a word a number: this one is looked up as a name.
    EXPECT_EQ(v12::N_fmla::parse_formula(g, "3cd4"), b.builtin(0));
    const size_t before = g.formulas.size();
    const INT32 neg = v12::N_fmla::parse_formula(g, "-12");
    // A bare number becomes a formula of its own.
    EXPECT_EQ(g.formulas.size(), before + 1);
    // Formulas can follow one another in one text; the index of the last one is returned.
    const INT32 six = v12::N_fmla::parse_formula(g, "val 5 val 6");
    EXPECT_EQ(v12::N_fmla::parse_formula(g, ""), -1);
    EXPECT_EQ(v12::N_fmla::parse_formula(g, " \t "), -1);
    EXPECT_EQ(v12::N_fmla::parse_formula(g, "nothing"), -1);
    EXPECT_EQ(v12::N_fmla::parse_formula(g, "*/\nw"), -1); // one word, a name
    const INT32 unknown = v12::N_fmla::parse_formula(g, "+- missing 1 2"); // -1 operand reads 0
    // A built-in after val is that built-in (star24 and swooshArrow write "val wd4").
    EXPECT_EQ(v12::N_fmla::parse_formula(g, "val w"), b.builtin(29));

    ref<A_calc> calc = b.compile();
    // With w at 400, the first formula gives 400 * 50000 / 100000 = 200. The unknown name reads 0,
    // so 0 + 1 - 2 = -1.
    calc->set_value(UINT32(b.builtin(pre_r)), 400);
    EXPECT_EQ(calc->value(UINT32(f)), 200.0);
    EXPECT_EQ(calc->value(UINT32(neg)), -12.0);
    EXPECT_EQ(calc->value(UINT32(six)), 6.0);
    EXPECT_EQ(calc->value(UINT32(unknown)), -1.0);
}

TEST(ShpV12Formula, Errors)
{
    C_geometry g;
    g.builder = create_build_2007();
    // The texts have too few operands, an operator where an operand belongs, or a word left over
    // after a complete formula.
    for (const char* text : {"+- 1 2", "val", "val abs", "*/ 1 abs 2", "abs 1 2"}) {
        try {
            v12::N_fmla::parse_formula(g, text);
            ADD_FAILURE() << text;
        } catch (const parse_exception& e) {
            EXPECT_FALSE(std::string(e.what()).empty()) << text;
        }
    }
    try {
        v12::N_fmla::parse_formula(g, "x +- 1 2");
    } catch (const parse_exception& e) {
        // The message is the text that remains after the first word.
        EXPECT_STREQ(e.what(), "+- 1 2");
    }
}
