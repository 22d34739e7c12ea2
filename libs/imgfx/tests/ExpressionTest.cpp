/*
 * Checks the parser by printing its trees with dump, which writes an operator and its operands in
 * parentheses. The tests cover how operators group, what is refused, how deep nesting may go and
 * where reading stops in an unterminated slot.
 */
#include "libs/imgfx/Expression.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using imgfx_test::dump;

namespace {

std::string parsed(const char* text) { return dump(parse_expression(text).get()); }

TEST(ParseExpression, BuildsTheTreesOfTheLanguage)
{
    // Grouping differs from C: || binds tighter than &&, == groups to the right, and shifts bind
    // looser than comparisons, so a<<b<c shifts by the result of b<c. Names such as R and umin
    // become numbers, and 4294967297 wraps modulo 2^32 to 1.
    struct Case {
        const char* text;
        const char* tree;
    } cases[] = {
        {"r", "r"},
        {"R", "255"},
        {"D", "1024"},
        {"U", "56"},
        {"umin", "-56"},
        {"vmin", "-78"},
        {"M", "M"},
        {"xmax", "X"},
        {"1-2-3", "(- (- 1 2) 3)"},
        {"a==b==c", "(== a (== b c))"},
        {"put(1,0),get(0)", "(, (f265 1 0) (f264 0))"},
        {"rst(5)", "(f282 5)"},
        {"--a", "(- 0 (- 0 a))"},
        {"\"r+1\"", "(+ r 1)"},
        {"a&b|c^d", "(^ (| (& a b) c) d)"},
        {"a&&b||c", "(&& a (|| b c))"},
        {"a||b&&c", "(&& (|| a b) c)"},
        {"a|b&&c", "(| a (&& b c))"},
        {"a<b==c", "(== (< a b) c)"},
        {"a<<1+2", "(<< a (+ 1 2))"},
        {"a<<b<c", "(<< a (< b c))"},
        {"a?b,c:d", "(? a (, b c) d)"},
        {"a?b:c,d", "(, (? a b c) d)"},
        {"-a*b", "(* (- 0 a) b)"},
        {"rmax+x", "(+ 255 x)"},
        {"a?b:c?d:x", "(? a b (? c d x))"},
        {"!~a", "(! (~ a))"},
        {"1<2<3", "(< (< 1 2) 3)"},
        {"7%2*3/4", "(/ (* (% 7 2) 3) 4)"},
        {"\t1 +\r\n 2", "(+ 1 2)"},
        {"4294967297", "1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parsed(c.text), c.tree) << c.text;
    }
}

TEST(ParseExpression, RefusesWhatNoRuleAccepts)
{
    // Refused texts include a comma sequence inside parentheses, calls with a wrong number of
    // arguments and blank input. Each gives a null tree and exactly one message.
    for (const char* text : {"(put(1,0),get(0))", "src(x,y)", "rnd(1)", "+a", "a b", "1 2", "a=b", "", "(a))",
                             "a+)", "(a", "e", "q+1", "sin1", "a?b", "a?b:", "put(1,0", "rmaxx", "max(1,2,3)", "a,", ",a",
                             "   ", "\"\""}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(parse_expression(text), nullptr) << text;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "parse error\n") << text;
    }
}

TEST(ParseExpression, NestsAsDeepAsAFormulaSlotAllows)
{
    // 1001 characters, and 1021 in the next case: both fit a formula field, which holds 1023 and a
    // terminator.
    std::string deep(500, '(');
    deep += "1";
    deep += std::string(500, ')');
    EXPECT_EQ(parsed(deep.c_str()), "1");
    std::string minus(1020, '-');
    minus += "a";
    EXPECT_NE(parse_expression(minus.c_str()), nullptr);
    // Beyond any slot's reach the parser refuses instead of exhausting the stack.
    std::string too_deep(200000, '(');
    testing::internal::CaptureStderr();
    EXPECT_EQ(parse_expression(too_deep.c_str()), nullptr);
    testing::internal::GetCapturedStderr();
    // Balanced, unlike the text above, so only its depth can cause the refusal.
    std::string too_many(4000, '(');
    too_many += "1";
    too_many += std::string(4000, ')');
    EXPECT_EQ(parse_expression(too_many.c_str()), nullptr);
}

TEST(ParseExpression, ReadsNoFurtherThanItsSlot)
{
    // expression_path passes its slot size in the same way. With size 3 the last digit stays
    // unread, and 23 becomes 2.
    char slot[4] = {'1', '+', '2', '3'}; // no terminator inside the slot
    EXPECT_EQ(dump(parse_expression(slot, sizeof slot).get()), "(+ 1 23)");
    EXPECT_EQ(dump(parse_expression(slot, 3).get()), "(+ 1 2)");
}

} // namespace
