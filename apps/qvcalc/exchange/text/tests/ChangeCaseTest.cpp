#include "apps/qvcalc/exchange/text/ChangeCase.h"

#include <gtest/gtest.h>

namespace {

TEST(ChangeCase, EachCommandCase)
{
    const struct {
        const char16_t* in;
        int commandCase;
        const char16_t* out;
    } cases[] = {
        {u"hello-world (new)", 3, u"Hello-World (New)"},
        {u"it's here", 3, u"It's Here"},
        {u"it\u2019s here", 3, u"It\u2019S Here"},
        {u"HELLO. wORLD", 0, u"Hello. World"},
        {u"one.two.   three", 0, u"One.Two.   Three"},
        {u"a1b? 2c", 0, u"A1b? 2c"},
        {u"line\rnext", 0, u"Line\rNext"},
        {u"aBc", 4, u"AbC"},
        {u"MiXeD 12!", 1, u"mixed 12!"},
        {u"mixed 12!", 2, u"MIXED 12!"},
        {u"3 + 4 = 7 #$%", 3, u"3 + 4 = 7 #$%"},
        {u"same", 5, u"same"},
        {u"", 0, u""},
    };
    for (const auto& c : cases) {
        std::u16string text = c.in;
        ChangeTextCase(text, c.commandCase);
        EXPECT_EQ(text, c.out) << c.commandCase;
    }
}

TEST(ChangeCase, OnlyTheGivenLengthChanges)
{
    char16_t text[] = u"abcdef";
    ConvertLetters(text, 3, [](char16_t c) { return c >= u'a' && c <= u'z'; },
                   [](char16_t c) { return char16_t(c - 32); });
    EXPECT_EQ(std::u16string(text), u"ABCdef");
    TitleCase(nullptr, 4);
    SentenceCase(text, 0);
    EXPECT_EQ(std::u16string(text), u"ABCdef");
}

} // namespace
