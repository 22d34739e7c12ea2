#include "libs/inmsg/text/TokenReplacer.h"
#include "libs/inmsg/text/WStringEx.h"

#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

std::u16string S(const WStringEx& s)
{
    return s.Str();
}

TEST(WStringEx, EmptyCopyAndCapacity)
{
    WStringEx empty;
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_TRUE(empty.IsEmpty());
    ASSERT_NE(empty.GetText(), nullptr);
    EXPECT_EQ(empty.GetText()[0], 0);
    WStringEx abc(u"abc");
    WStringEx copy(abc);
    EXPECT_EQ(copy.GetCapacity(), 8);
    EXPECT_EQ(WStringEx(nullptr).GetLength(), 0);
    EXPECT_EQ(S(WStringEx(u'x', 3)), u"xxx");
    EXPECT_EQ(WStringEx(u'x', 3).GetCapacity(), 8);
}

TEST(WStringEx, SearchEditAndExtraction)
{
    WStringEx abc(u"abc");
    EXPECT_EQ(abc.Find(u'a', 3), -1);
    EXPECT_EQ(abc.Find(u'c', 2), 2);
    EXPECT_EQ(abc.Find(u"bc"), 1);
    EXPECT_EQ(abc.ReverseFind(u'a'), 0);
    EXPECT_EQ(S(abc.Right(5)), u"abc");
    EXPECT_TRUE(abc.Left(0).IsEmpty());
    EXPECT_TRUE(abc.Left(-2).IsEmpty());
    EXPECT_EQ(S(abc.Mid(1, 10)), u"bc");
    EXPECT_TRUE(abc.Mid(5, 1).IsEmpty());

    WStringEx aba(u"aba");
    EXPECT_EQ(aba.Replace(u"a", u"aa"), 2);
    EXPECT_EQ(S(aba), u"aabaa");
    EXPECT_EQ(aba.Replace(u"", u"x"), 0);
    EXPECT_EQ(aba.Replace(u"aa", u"c"), 2);
    EXPECT_EQ(S(aba), u"cbc");
    EXPECT_EQ(aba.Remove(u'c'), 2);
    EXPECT_EQ(S(aba), u"b");

    WStringEx ins(u"abc");
    ins.Insert(3, u"d");
    EXPECT_EQ(S(ins), u"abcd");
    ins.Insert(-2, u"z");
    EXPECT_EQ(S(ins), u"zabcd");

    WStringEx trim(u"\r \tx \n");
    trim.TrimLeft();
    EXPECT_EQ(S(trim), u"\r \tx \n");
    trim.TrimRight();
    EXPECT_EQ(S(trim), u"\r \tx");
    WStringEx blanks(u"   ");
    blanks.TrimRight();
    EXPECT_TRUE(blanks.IsEmpty());

    WStringEx formatted;
    formatted.Format(u"%s-%d;", u"m1", 2);
    EXPECT_EQ(S(formatted), u"m1-2;");
    EXPECT_EQ(S(WStringEx::Concat(WStringEx(u"a"), WStringEx(u"b"))), u"ab");
    EXPECT_TRUE(WStringEx::EqualsText(WStringEx(u"a"), u"a"));
    EXPECT_FALSE(WStringEx::Equals(WStringEx(u"a"), WStringEx(u"A")));
}

class Provider final : public WTokenValueProvider {
public:
    std::map<std::u16string, std::u16string> values;
    std::u16string lastAsked = u"<none>";
    bool GetTokenValue(const WCHAR* name, WStringEx& value) override
    {
        lastAsked = name;
        for (const auto& [key, v] : values)
            if (IsToken(name, key.c_str())) {
                value.AssignText(v.c_str());
                return true;
            }
        return AskNextProvider(name, value);
    }
};

TEST(TokenReplacer, ReplacesNamesItsProvidersKnow)
{
    Provider provider;
    provider.values = {{u"AppContext", u"Write"}, {u"Self", u"<Self>"}, {u"Loop", u"x<Loop>"}};
    WTokenReplacer replacer;
    replacer.SetProvider(&provider);
    const struct {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"<AppContext>", u"Write"},
        {u"<appcontext>", u"Write"},
        {u"<Unknown><AppContext>", u"<Unknown><AppContext>"}, // resumes two after ">"
        {u"<Unknown> <AppContext>", u"<Unknown> Write"},
        {u"<AppContext>/<AppContext>", u"Write/Write"},
        {u"a < b", u"a < b"},
        {u"<Self>!", u"<Self>!"}, // a value equal to its token is left
    };
    for (const auto& c : cases) {
        WStringEx text(c.in);
        replacer.ReplaceTokens(text);
        EXPECT_EQ(S(text), c.out) << qvwin::ToUtf8(c.in);
    }
    WStringEx empty(u"x<>y");
    replacer.ReplaceTokens(empty);
    EXPECT_EQ(provider.lastAsked, u"");
    // A value holding its own token cannot grow the text for ever.
    WStringEx loop(u"<Loop>");
    replacer.ReplaceTokens(loop);
    EXPECT_LE(loop.GetLength(), 65536 + 8);
}

TEST(TokenReplacer, ReplaceIntoReportsTheLengthNeeded)
{
    Provider provider;
    provider.values = {{u"AppContext", u"Write"}};
    WTokenReplacer replacer;
    replacer.SetProvider(&provider);
    int length = 0;
    EXPECT_TRUE(replacer.ReplaceInto(nullptr, length));
    EXPECT_EQ(length, 0);
    WCHAR buffer[16] = u"<AppContext>";
    length = 5; // exactly the replaced length: no room for the terminator
    EXPECT_FALSE(replacer.ReplaceInto(buffer, length));
    EXPECT_EQ(length, 5);
    EXPECT_EQ(std::u16string(buffer), u"<AppContext>");
    length = 6;
    EXPECT_TRUE(replacer.ReplaceInto(buffer, length));
    EXPECT_EQ(std::u16string(buffer), u"Write");
}

} // namespace
