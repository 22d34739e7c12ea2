#include "apps/qvwrite/docx/WildcardMatch.h"

#include <gtest/gtest.h>

#include <iterator>

TEST(WildcardMatch, PatternTable)
{
    struct Case {
        const char16_t* pattern;
        const char16_t* text;
        INT expected;
    };
    const Case cases[] = {
        {u"*://*", u"a://b", 1},
        {u"*://*", u"a:/b", 0},
        {u"*://*", u"http://example.org/x", 1},
        {u"*:\\*", u"c:\\dir", 1},
        {u"[mM][aA][iI][lL][tT][oO]:*", u"Mailto:x", 1},
        {u"[mM][aA][iI][lL][tT][oO]:*", u"mailto:", 1},
        {u"[mM][aA][iI][lL][tT][oO]:*", u"mailbox:", 0},
        {u"a?c", u"abc", 1},
        {u"a?c", u"ac", 0},
        {u"a*", u"a", 1},
        {u"*", u"", 1},
        {u"?", u"", 0},
        {u"[a-c]x", u"bx", 1},
        {u"[c-a]x", u"cx", 1},
        {u"[c-a]x", u"-x", 1},
        {u"[c-a]x", u"ax", 1},
        {u"[c-a]x", u"bx", 0},
        {u"[!0-9]", u"5", 0},
        {u"[!0-9]", u"x", 1},
        {u"[]]", u"]", 1},
        {u"[-a]", u"-", 1},
        {u"[a-]", u"-", 1},
        {u"[ab", u"b", 1},
        {u"*.txt", u"notes.txt", 1},
        {u"*.txt", u"notes.txt.bak", 0},
        {u"*a*b", u"xxaxxb", 1},
        {u"*?*", u"x", 1},
        {u"abc", u"ABC", 0},
        {nullptr, nullptr, 1},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(MatchWildcard(cases[i].pattern, cases[i].text), cases[i].expected) << "case " << i;
}
