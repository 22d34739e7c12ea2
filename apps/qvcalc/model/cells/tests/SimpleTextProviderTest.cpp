#include "apps/qvcalc/model/cells/SimpleTextProvider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The words of one round, then whether the walk reports its end.
std::vector<std::u16string> Round(CSSimpleTextProvider& p)
{
    std::vector<std::u16string> words;
    SpellItem item;
    for (int guard = 0; guard < 100 && p.GetNextWord(item) == 0; ++guard)
        words.emplace_back(item.text);
    return words;
}

} // namespace

TEST(SimpleTextProvider, WordsEndAndStartAgainThenAReplacement)
{
    CSSimpleTextProvider p(u"  hello, world");
    using Words = std::vector<std::u16string>;
    EXPECT_EQ(Round(p), (Words{u"hello", u"world"}));
    // After the end the walk starts again from the beginning.
    EXPECT_EQ(Round(p), (Words{u"hello", u"world"}));

    SpellItem item;
    ASSERT_EQ(p.GetNextWord(item), 0);
    ASSERT_EQ(p.GetNextWord(item), 0);
    ASSERT_EQ(std::u16string(item.text), u"world");
    SpellItem earth;
    earth.text = u"earth";
    EXPECT_TRUE(p.ReplaceWord(earth));
    EXPECT_EQ(p.GetText(), u"  hello, earth");
    EXPECT_EQ(p.GetNextWord(item), 1);

    // The first word replaced by a longer one: the walk goes on after it.
    ASSERT_EQ(p.GetNextWord(item), 0);
    earth.text = u"goodbye";
    EXPECT_TRUE(p.ReplaceWord(earth));
    ASSERT_EQ(p.GetNextWord(item), 0);
    EXPECT_EQ(std::u16string(item.text), u"earth");
    EXPECT_EQ(p.GetText(), u"  goodbye, earth");
}

TEST(SimpleTextProvider, EdgesOfTheText)
{
    struct Case {
        std::u16string text;
        std::vector<std::u16string> words;
    } cases[] = {
        {u"", {}},
        {u" ,.; \t\r\n", {}},
        {u"one", {u"one"}},
        {u"(a)-b_c\u2014d", {u"a", u"b", u"c", u"d"}},
        {u"Stra\u00DFe \u0436\u0443\u043A 42x", {u"Stra\u00DFe", u"\u0436\u0443\u043A", u"42x"}},
        // A NUL ends the text: nothing after it is a word.
        {std::u16string(u"ab\0cd", 5), {u"ab"}},
        {std::u16string(u"\0cd", 3), {}},
    };
    for (const Case& c : cases) {
        CSSimpleTextProvider p(c.text);
        EXPECT_EQ(Round(p), c.words);
        EXPECT_EQ(Round(p), c.words);
    }
    SpellItem item;
    CSSimpleTextProvider empty;
    EXPECT_EQ(empty.GetNextWord(item), 1);
    DWORD start = 7, end = 7;
    EXPECT_EQ(empty.GetWordRange(&start, &end), E_NOTIMPL);
    EXPECT_FALSE(empty.ReplaceAll(item));
    EXPECT_FALSE(empty.DeleteWord(item));
}

TEST(SimpleTextProvider, AWordLongerThan4096IsCut)
{
    CSSimpleTextProvider p(std::u16string(5000, u'x') + u" y");
    SpellItem item;
    ASSERT_EQ(p.GetNextWord(item), 0);
    EXPECT_EQ(std::u16string(item.text).size(), 4096u);
    ASSERT_EQ(p.GetNextWord(item), 0);
    EXPECT_EQ(std::u16string(item.text), std::u16string(904, u'x'));
    ASSERT_EQ(p.GetNextWord(item), 0);
    EXPECT_EQ(std::u16string(item.text), u"y");
    EXPECT_EQ(p.GetNextWord(item), 1);
}
