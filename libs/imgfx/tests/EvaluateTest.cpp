/*
 * Checks the expression evaluator on an 8 x 8 picture whose channels are computed from the
 * position, so results can be worked out by hand. The fixture fills a filter_env and prepares
 * pixel (3, 2); eval parses a text and evaluates its tree against that environment. Cells written
 * by put stay there for the rest of a test, so the order of eval calls matters. The last two tests
 * need no picture and cover the random generator and the trig tables.
 */
#include "libs/imgfx/Evaluate.h"

#include "libs/imgfx/Expression.h"
#include "libs/imgfx/FilterRecord.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <thread>

namespace {

struct EvalFixture : testing::Test {
    imgfx_test::Picture pic{8, 8};
    filter_env env;

    void SetUp() override
    {
        for (int y = 0; y < pic.h; ++y)
            for (int x = 0; x < pic.w; ++x) {
                uint8_t* p = pic.at(x, y);
                p[0] = uint8_t(x * 30);      // blue
                p[1] = uint8_t(y * 30);      // green
                // Numbers the pixels 0 to 63, so a red value names its pixel: 19 is (3, 2).
                p[2] = uint8_t(x + y * 8);   // red
                p[3] = 200;                  // alpha
            }
        env.X = pic.w;
        env.Y = pic.h;
        env.image = pic.bytes.data();
        env.source = imgfx_test::picture_reader;
        env.half_diagonal = 5;
        for (int n = 0; n < 8; ++n)
            env.ctl[n] = 10 * (n + 1);
        // Comes last because preparing the pixel reads the picture and sizes set above.
        at(3, 2, 0);
    }

    // Keeps the order of user_filter's loops: position, prepare_pixel, scale_pixel, then c, which
    // the caller sets. Call it again after changing form_factor.
    void at(int x, int y, int z)
    {
        env.x = x;
        env.y = y;
        env.z = z;
        prepare_pixel(env);
        scale_pixel(env);
        env.c = imgfx_test::picture_reader(env, x, y, z);
    }

    int32_t eval(const char* text)
    {
        auto tree = parse_expression(text);
        EXPECT_NE(tree, nullptr) << text;
        return evaluate(env, tree.get());
    }
};

TEST_F(EvalFixture, OperatorsAndFunctionsGiveTheirValues)
{
    // Rules behind the less obvious rows: division by zero gives 1 and its remainder 0, 1<<33
    // gives 2 as the count is taken modulo 32, and a full turn is 1024 steps. A cnv divisor of 0
    // gives 255; with nine ones and divisor 9, the reds around (3, 2) sum to 171 and give 19.
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"7/0", 1}, {"7%0", 0}, {"(0-7)/2", -3}, {"(0-7)%2", -1}, {"1<<33", 2}, {"0-8>>1", -4},
        {"sin(0)", -4}, {"sin(256)", 512}, {"cos(0)", 512}, {"cos(512)", -512}, {"tan(384)", 1024},
        {"tan(0)", -167772}, {"cos(0-1)", 511}, {"sin(1280)", 512},
        {"c2d(5,0)", 0}, {"c2d(0-5,0)", -512}, {"c2d(0,10)", 256}, {"c2d(0,0-10)", -256}, {"c2m(3,4)", 5},
        {"val(9,10,20)", 10}, {"val(0,0,255)", 10}, {"map(0,255)", 20}, {"map(0,0)", 10}, {"map(4,255)", 0},
        {"put(7,300)", 0}, {"get(0-1)", 0}, {"get(256)", 0}, {"ctl(8)", 0}, {"ctl(7)", 80},
        {"scl(5,3,3,0,255)", 0}, {"scl(5,0,10,0,100)", 50}, {"mix(10,20,1,0)", 0}, {"mix(10,20,1,2)", 15},
        {"add(200,100,255)", 255}, {"add(1,2,255)", 3}, {"sub(10,50,0)", 40}, {"sub(10,11,5)", 5},
        {"dif(3,10)", 7}, {"min(3,0-4)", -4}, {"max(3,0-4)", 3}, {"abs(0-9)", 9}, {"sqr(0-4)", 0},
        {"sqr(17)", 4}, {"rnd(3,3)", 3}, {"!0", 1}, {"!5", 0}, {"~0", -1}, {"3==3", 1}, {"3!=3", 0},
        {"2<=2", 1}, {"2>=3", 0}, {"1&&2", 1}, {"0||0", 0}, {"6&3", 2}, {"6|3", 7}, {"6^3", 5},
        {"1?2:3", 2}, {"0?2:3", 3}, {"1,2", 2}, {"R", 255}, {"Z", 4}, {"X", 8}, {"Y", 8},
        {"M", 5}, {"z", 0}, {"x", 3}, {"y", 2}, {"r", 19}, {"g", 60}, {"b", 90}, {"a", 200}, {"c", 19},
        {"src(3,2,0)", 19}, {"src(0-5,0-5,2)", 0}, {"src(0,0,4)", 255}, {"src(1,0,0-1)", 1},
        {"r2x(0,10)", 10}, {"r2y(256,10)", 10}, {"rst(put(1,5))", 0}, {"get(5)", 0},
        {"cnv(0,0,0,0,1,0,0,0,0,0)", 255}, {"cnv(0,0,0,0,1,0,0,0,0,1)", 19},
        {"cnv(1,1,1,1,1,1,1,1,1,9)", 19},
        {"2147483647+1", INT_MIN}, {"65536*65536", 0},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(eval(c.text), c.value) << c.text;
        testing::internal::GetCapturedStderr();
    }
}

// In C++ this quotient overflows, which is undefined and traps on x86, so the evaluator can't
// leave it to a plain division.
TEST_F(EvalFixture, MostNegativeDividedByMinusOneWraps)
{
    EXPECT_EQ(eval("(0-2147483647-1)/(0-1)"), INT_MIN);
    EXPECT_EQ(eval("(0-2147483647-1)%(0-1)"), 0);
}

TEST_F(EvalFixture, RstReportsAnUnknownOperationWithoutDrawing)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(eval("rst(rnd(0,100))"), 0);
    // 282 is the node kind of rst, which dump prints as f282.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "unhandled operator 282 !\n");
}

TEST_F(EvalFixture, PixelValuesComeFromTheSource)
{
    // (3, 2): red 19, green 60, blue 90.
    EXPECT_EQ(env.i, (76 * 19 + 150 * 60 + 29 * 90) / 256);
    // (5040 - 361 - 2220) / 256 = 2459 / 256, cut to 9.
    EXPECT_EQ(env.u, (56 * 90 - 19 * 19 - 37 * 60) / 256);
    // 13 * -276 = -3588, and the division truncates toward zero to -14.
    EXPECT_EQ(env.v, 13 * (6 * 19 - 5 * 60 - 90) / 256);
    EXPECT_EQ(env.m, 2); // from (4, 4)
    EXPECT_EQ(env.d, imgfx::direction(1, 2));
}

TEST_F(EvalFixture, OperandsRunRightFirstExceptLogicSequenceAndCondition)
{
    // put takes its cell before its value: the cell's get sees the old value.
    eval("put(3,0)");
    // The cell number stores 9 in cell 0 before the value reads it.
    EXPECT_EQ(eval("put(get(0)+1,put(9,0)-8)"), 10);
    // put(9,0)-8 gave cell number 1, then get(0)+1 read the 9, so 10 went into cell 1.
    EXPECT_EQ(eval("get(1)"), 10);
    eval("put(0,2)");
    EXPECT_EQ(eval("put(1,2)+put(5,2)*0"), 1);
    EXPECT_EQ(eval("get(2)"), 1) << "the right operand runs first, so the left put lands last";
    // Both branches run, the second one last, so cell 0 ends as 2 although the condition is true.
    eval("1?put(1,0):put(2,0)");
    EXPECT_EQ(eval("get(0)"), 2);
    eval("put(7,1)");
    // A left side that decides the result skips the right one, so cell 1 keeps its 7.
    eval("0&&put(5,1)");
    EXPECT_EQ(eval("get(1)"), 7);
    eval("1||put(5,1)");
    EXPECT_EQ(eval("get(1)"), 7);
    eval("put(1,3),put(get(3)+1,3)");
    EXPECT_EQ(eval("get(3)"), 2);
}

TEST_F(EvalFixture, FormFactorScalesPositionsAndSizesWhenRead)
{
    form_factor = 2.0;
    at(3, 2, 0);
    EXPECT_EQ(eval("x"), 6);
    EXPECT_EQ(eval("y"), 4);
    EXPECT_EQ(eval("X"), 16);
    EXPECT_EQ(eval("M"), 10);
    EXPECT_EQ(eval("m"), 4);
    EXPECT_EQ(eval("d"), imgfx::direction(1, 2)) << "the direction is not scaled";
    // x and y reach the source as 6 and 4, so the red read is 6 + 4 * 8 = 38.
    EXPECT_EQ(eval("src(x,y,0)"), imgfx_test::picture_reader(env, 6, 4, 0));
    // form_factor is global, so later tests in the same process depend on this reset.
    form_factor = 1.0;
}

TEST(RandomNumbers, FollowTheGeneratorPerThread)
{
    auto draws = [] {
        std::vector<int32_t> out;
        for (int k = 0; k < 3; ++k)
            out.push_back(imgfx::next_random());
        return out;
    };
    // New threads are used because the test's own thread may already have drawn numbers.
    std::vector<int32_t> first, second;
    std::thread([&] { first = draws(); }).join();
    std::thread([&] { second = draws(); }).join();
    // state 1 -> 1 * 214013 + 2531011 = 2745024 -> 41; then 18467, 6334.
    EXPECT_EQ(first, (std::vector<int32_t>{41, 18467, 6334}));
    EXPECT_EQ(second, first) << "every thread starts at state 1";

    std::thread([] {
        // No picture is set, as the formula reads no pixel. With the bounds given as 10 and 0,
        // results run from 10 to 19.
        filter_env env;
        auto tree = parse_expression("rnd(10,0)");
        std::set<int32_t> seen;
        for (int k = 0; k < 2000; ++k) {
            int32_t v = evaluate(env, tree.get());
            ASSERT_GE(v, 10);
            ASSERT_LE(v, 19);
            seen.insert(v);
        }
        EXPECT_EQ(seen.size(), 10u);
    }).join();
}

TEST(TrigTables, HoldTheListedEntries)
{
    const std::pair<int, int> cos_entries[] = {
        {0, 512}, {1, 511}, {11, 510}, {64, 473}, {128, 362}, {192, 195}, {255, 3}, {256, -4}, {257, -7},
        {320, -199}, {384, -365}, {448, -475}, {511, -512}, {512, -512}, {513, -512}, {640, -363}, {767, -4},
        {768, 3}, {769, 6}, {896, 364}, {1023, 512}};
    for (auto [i, v] : cos_entries)
        EXPECT_EQ(imgfx::table_cos(i), v) << i;
    const std::pair<int, int> tan_entries[] = {
        {0, -6}, {1, 6}, {2, 12}, {64, 424}, {128, 1024}, {192, 2471}, {255, 167761}, {256, -167772},
        {257, -83463}, {320, -2436}, {384, -1017}, {448, -423}, {510, -12}, {511, -6}};
    // The list starts a quarter turn in: its entry 128 is table_tan(384), the same 1024 that
    // tan(384) gives above.
    for (auto [i, v] : tan_entries)
        EXPECT_EQ(imgfx::table_tan(i + 256), v) << i;
    // The table is not exactly rounded: entry 256 is -4 where the cosine is 0, hence the bound of
    // 4.1.
    for (int i = 0; i < 1024; ++i)
        EXPECT_LT(std::abs(imgfx::table_cos(i) - 512 * std::cos(i * 2 * M_PI / 1024)), 4.1) << i;
}

} // namespace
