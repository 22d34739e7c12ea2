// Cutting lines into fields at delimiters or at fixed breaks.
#include "libs/qvdialogs/columns/TextToColumnSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fields as texts; "<null>" for a null column.
std::vector<std::u16string> Fields(CSTextToColumnSplitter& s, const char16_t* line, INT* count = nullptr)
{
    // Split hands back pointers; their texts are copied at once, so the comparison does not depend
    // on later calls.
    LPWSTR* columns = nullptr;
    // A count of 0 or -1 skips the loop and gives an empty vector.
    const INT n = s.Split(line, columns);
    if (count)
        *count = n;
    std::vector<std::u16string> out;
    for (INT i = 0; i < n; ++i)
        out.push_back(columns[i] ? columns[i] : u"<null>");
    return out;
}

using V = std::vector<std::u16string>;

TEST(Splitter, DelimitedWithQualifiers)
{
    // A delimiter at the end opens no further field, while one at the start leaves an empty first
    // field, even when runs count as one. Qualifiers may open in the middle of a field and are
    // dropped: p'q,r's becomes pq,rs. A doubled qualifier is no escape, and an unclosed one still
    // yields its field. Qualifier 0 turns quoting off.
    const struct {
        bool treatAsOne;
        char16_t qualifier;
        const char16_t* line;
        V fields;
    } cases[] = {
        {false, u'"', u"a,b,c", {u"a", u"b", u"c"}},
        {false, u'"', u"a,,c", {u"a", u"", u"c"}},
        {true, u'"', u"a,,c", {u"a", u"c"}},
        {true, u'"', u",,a", {u"", u"a"}},
        {false, u'"', u",a", {u"", u"a"}},
        {false, u'"', u"a,", {u"a"}},
        {false, u'"', u",", {u""}},
        {false, u'"', u"", {}},
        {false, u'\'', u"'x,y',z", {u"x,y", u"z"}},
        {false, u'\'', u"p'q,r's,t", {u"pq,rs", u"t"}},
        {false, u'\'', u"'k ''m'' n'", {u"k m n"}},
        {false, u'\'', u"a,'bc'", {u"a", u"bc"}},
        {false, u'\'', u"a,'", {u"a", u""}},
        {false, 0, u"'x,y',z", {u"'x", u"y'", u"z"}},
    };
    for (const auto& c : cases) {
        CSTextToColumnSplitter s(c.treatAsOne, 1, u",");
        s.m_qualifier = c.qualifier;
        // The line is narrowed character by character for the failure message, which suits these
        // ASCII texts.
        EXPECT_EQ(Fields(s, c.line), c.fields) << std::string(c.line, c.line + std::char_traits<char16_t>::length(c.line));
    }
}

TEST(Splitter, FixedBreaks)
{
    CSTextToColumnSplitter s;
    // Breaks are character offsets: 3 and 10 cut twelve characters into pieces of 3, 7 and 2. A
    // break beyond the end of a line adds no field.
    const INT breaks[] = {3, 10};
    s.SetColumnBreaks(2, breaks);
    EXPECT_TRUE(s.IsFixed());
    EXPECT_EQ(Fields(s, u"klmnopqrstuv"), (V{u"klm", u"nopqrst", u"uv"}));
    EXPECT_EQ(Fields(s, u"klmno"), (V{u"klm", u"no"}));
    EXPECT_EQ(Fields(s, u"kl"), (V{u"kl"}));
    EXPECT_EQ(Fields(s, u""), V{});
    const INT atZero[] = {0, 3};
    s.SetColumnBreaks(2, atZero);
    // A break at offset 0 gives a null column, not an empty string, so callers have to check the
    // pointers.
    EXPECT_EQ(Fields(s, u"klmnop"), (V{u"<null>", u"klm", u"nop"}));
    // With no breaks the splitter returns the line uncut.
    s.SetColumnBreaks(0, nullptr);
    EXPECT_EQ(Fields(s, u"whole line"), (V{u"whole line"}));
}

TEST(Splitter, BlankAndNullLines)
{
    CSTextToColumnSplitter s(false, 1, u",");
    INT n = 7;
    EXPECT_EQ(Fields(s, u" \t ", &n), (V{u" \t "}));
    // Without this flag a line of blanks is one field; with it the line yields none.
    s.m_ignoreBlank = true;
    Fields(s, u" \t ", &n);
    EXPECT_EQ(n, 0);
    // A pointer that is not null and is never followed: only Split can have cleared it by the
    // check below. A null line returns -1, unlike a skipped one, which returns 0.
    LPWSTR* columns = reinterpret_cast<LPWSTR*>(1);
    EXPECT_EQ(s.Split(nullptr, columns), -1);
    EXPECT_EQ(columns, nullptr);
}

TEST(Splitter, MoreThan256FieldsKeepTheRestInTheLast)
{
    std::u16string line;
    // 300 pieces and the end make 301 fields, 45 more than the limit of 256.
    for (int i = 0; i < 300; ++i)
        line += u"x,";
    line += u"end";
    CSTextToColumnSplitter s(false, 1, u",");
    const V fields = Fields(s, line.c_str());
    ASSERT_EQ(fields.size(), 256u);
    EXPECT_EQ(fields[254], u"x");
    std::u16string rest;
    // Fields 0 to 254 use up 255 pieces, so the last one holds the other 45 with their delimiters,
    // then the end.
    for (int i = 255; i < 300; ++i)
        rest += u"x,";
    rest += u"end";
    EXPECT_EQ(fields[255], rest);
}

TEST(Splitter, DelimiterSetsAndTabs)
{
    CSTextToColumnSplitter s;
    s.SetDelimiterChars(u"\t; ", 3);
    EXPECT_FALSE(s.IsFixed());
    EXPECT_EQ(Fields(s, u"a\tb;c d"), (V{u"a", u"b", u"c", u"d"}));
    s.m_treatAsOne = true;
    EXPECT_EQ(Fields(s, u"a \t;b"), (V{u"a", u"b"})) << "any run of the set counts once";
}

} // namespace
