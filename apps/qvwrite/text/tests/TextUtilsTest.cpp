#include "apps/qvwrite/text/TextUtils.h"
#include "platform/com/ComImpl.h"
#include "platform/com/Moniker.h"

#include <gtest/gtest.h>

TEST(TextUtils, LineEnds)
{
    char16_t text[] = u"a\r\nb\nc\rd\x1A";
    EXPECT_EQ(NormalizeLineEndsW(text), 7);
    EXPECT_EQ(std::u16string(text), u"a\rb\rc\rd");
    char narrow[] = "x\n\n";
    EXPECT_EQ(NormalizeLineEnds(narrow), 3);
    EXPECT_STREQ(narrow, "x\r\r");
}

TEST(TextUtils, Hyperlinks)
{
    struct Case {
        const char16_t* in;
        int ok;
        const char16_t* address;
    };
    const Case cases[] = {
        {u"www.Example.org", 1, u"http://www.example.org"},
        {u"www3.example.org", 1, u"http://www3.example.org"},
        {u"me@host.org", 1, u"mailto:me@host.org"},
        {u"https://a.b/c", 1, u"https://a.b/c"},
        {u"C:\\dir\\file", 1, u"c:/dir/file"},
        {u"plain words", 0, u""},
        {u"me@host", 0, u""},
    };
    for (const Case& c : cases) {
        std::u16string in = c.in, out;
        EXPECT_EQ(MakeHyperlinkAddress(260, out, in), c.ok);
        EXPECT_EQ(out, c.address);
    }
    EXPECT_TRUE(IsHyperlinkText(u"WWW.x.org"));
    EXPECT_TRUE(IsHyperlinkText(u"ftp://files"));
    EXPECT_FALSE(IsHyperlinkText(u"hello"));
    EXPECT_TRUE(WildcardMatch(u"a*b*c", u"aXXbYc"));
    EXPECT_FALSE(WildcardMatch(u"a[0-9]", u"ax"));
    EXPECT_FALSE(WildcardMatch(u"a[0-9", u"a1")) << "an unclosed set matches nothing";
}

TEST(TextUtils, CommaList)
{
    std::vector<std::u16string> items;
    SplitCommaList(u"a,,b", items);
    EXPECT_EQ(items, (std::vector<std::u16string>{u"a", u"", u"b"}));
}

TEST(TextUtils, FontCoverage)
{
    EXPECT_TRUE(IsFontInstalled(u"DejaVu Sans"));
    EXPECT_FALSE(IsFontInstalled(u"dejavu sans")) << "exact name";
    EXPECT_FALSE(IsFontInstalled(u"No Such Face"));
    EXPECT_TRUE(FontCoversText(u"DejaVu Sans", u"Abc \u0436"));
    EXPECT_FALSE(FontCoversText(u"DejaVu Sans", u"A\u65E5"));
    EXPECT_TRUE(FontCoversText(u"No Such Face", u"\u65E5")) << "not installed counts as covering";
    EXPECT_FALSE(FontHasNoCodePages(u"DejaVu Sans"));
}

namespace {

class RunningThing final : public qvcom::ComImpl<IUnknown> {};

} // namespace

TEST(TextUtils, RunningObjectNames)
{
    EXPECT_FALSE(IsNameInRunningObjectTable(nullptr));
    EXPECT_FALSE(IsNameInRunningObjectTable(u""));
    const char16_t* name = u"C:\\qvwrite\\Clipboard 7";
    EXPECT_FALSE(IsNameInRunningObjectTable(name)); // neither running nor a file: cannot be parsed

    IRunningObjectTable* table = nullptr;
    ASSERT_EQ(GetRunningObjectTable(0, &table), S_OK);
    IMoniker* moniker = nullptr;
    ASSERT_EQ(CreateFileMoniker(name, &moniker), S_OK);
    auto* thing = new RunningThing;
    DWORD cookie = 0;
    ASSERT_EQ(table->Register(0, thing, moniker, &cookie), S_OK);
    EXPECT_TRUE(IsNameInRunningObjectTable(name));
    EXPECT_FALSE(IsNameInRunningObjectTable(u"C:\\qvwrite\\Clipboard 8"));
    EXPECT_EQ(table->Revoke(cookie), S_OK);
    EXPECT_FALSE(IsNameInRunningObjectTable(name));
    moniker->Release();
    thing->Release();
    table->Release();
}
