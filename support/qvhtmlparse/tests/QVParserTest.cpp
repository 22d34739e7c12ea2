/*
 * Exercises the HTML parser and its conversion helper on small pages held in memory. A test passes
 * a page to Parse, looks up an element of the finished tree with Find, and compares its text or
 * style through TextOf and Prop. The lookups accept a null node, so a missing element shows up as
 * a failed comparison and not as a crash. The nodes belong to the parser, which therefore has to
 * outlive each pointer a test takes from its tree.
 */
#include "support/qvhtmlparse/HtmlEncoding.h"
#include "support/qvhtmlparse/QVHTMLHelper.h"
#include "support/qvhtmlparse/QVParser.h"

#include "platform/mfc/Exceptions.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// Copies by the view's length, not up to a zero byte, so UTF-16 pages with zeros inside arrive
// whole.
std::vector<uint8_t> Bytes(std::string_view s)
{
    return {s.begin(), s.end()};
}

// Parses and fails the test on an exception.
bool Parse(CQVParser& parser, std::string_view page)
{
    // The exception is swallowed here, but the parser keeps its state, so a test can still ask it
    // for GetError and GetTree after a false result.
    try {
        parser.ReadBytes(Bytes(page), u"page.htm");
        return true;
    } catch (CException* e) {
        // Framework exceptions are caught by pointer and have to be released with Delete, or each
        // expected failure would leak one.
        e->Delete();
        return false;
    }
}

// The concatenated text of every text node below n.
std::u16string TextOf(const CQVHTMLNode* n)
{
    if (!n)
        return {};
    if (n->IsTextNode())
        return n->GetText().GetString();
    std::u16string out;
    for (int i = 0; i < n->GetChildrenCount(); ++i)
        out += TextOf(n->GetChildNode(i));
    return out;
}

// Depth first with the node itself included, so the first match in page order wins: with two P
// elements the earlier one is returned. The comparison is exact, and the tree holds tag names in
// capitals, so ask for "TD" and not "td".
const CQVHTMLNode* Find(const CQVHTMLNode* n, std::u16string_view tag)
{
    if (!n)
        return nullptr;
    if (std::u16string_view(n->GetTagName().GetString()) == tag)
        return n;
    for (int i = 0; i < n->GetChildrenCount(); ++i)
        if (const CQVHTMLNode* f = Find(n->GetChildNode(i), tag))
            return f;
    return nullptr;
}

std::u16string Prop(const CQVHTMLNode* n, const char16_t* name)
{
    CString v;
    return n && n->GetStyle().GetPropW(name, v) ? std::u16string(v.GetString()) : u"<none>";
}

TEST(QVParser, ChoosesTheEncoding)
{
    struct Case {
        // A std::string, as the UTF-16 pages contain zero bytes. They pass their length
        // explicitly: 2 bytes of mark plus four characters of 2 bytes make 10, where a plain
        // literal would be cut at the first zero.
        std::string bytes;
        const char* encoding;
        std::u16string text;
    } cases[] = {
        // No hint: Windows-1252, whose 0x80 is the euro sign.
        {"<p>\x80 caf\xe9</p>", "WINDOWS-1252", u"\u20ac caf\u00e9"},
        {"\xEF\xBB\xBF<p>caf\xc3\xa9</p>", "UTF-8", u"caf\u00e9"},
        {std::string("\xFF\xFE<\0p\0>\0\xe9\0", 10), "UTF-16LE", u"\u00e9"},
        {std::string("\xFE\xFF\0<\0p\0>\0\xe9", 10), "UTF-16BE", u"\u00e9"},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><p>caf\xc3\xa9</p>", "UTF-8",
         u"caf\u00e9"},
        {"<META charset='windows-1251'><p>\xcf\xf0\xe8</p>", "WINDOWS-1251", u"\u041f\u0440\u0438"},
        // A BOM wins over the META; an unknown charset falls back to Windows-1252.
        {"\xEF\xBB\xBF<meta charset=windows-1251><p>\xc3\xa9</p>", "UTF-8", u"\u00e9"},
        {"<meta charset=no-such-thing><p>\xe9</p>", "WINDOWS-1252", u"\u00e9"},
        // Broken UTF-8 becomes U+FFFD instead of ending the text.
        {"<meta charset=utf-8><p>a\xc3z</p>", "UTF-8", u"a\ufffdz"},
    };
    for (const Case& c : cases) {
        CQVParser parser;
        ASSERT_TRUE(Parse(parser, c.bytes)) << c.encoding;
        EXPECT_EQ(parser.GetEncoding(), c.encoding) << c.bytes;
        EXPECT_EQ(TextOf(Find(parser.GetTree(), u"P")), c.text) << c.bytes;
    }
}

TEST(QVParser, TreeNamesAndStyles)
{
    CQVParser parser;
    // One page with a source for each kind of style. The P gets font-size from the .big rule
    // (20pt) and from its own style attribute (9pt), while the CSS comment before the first rule
    // must not spoil that rule's selector.
    ASSERT_TRUE(Parse(parser, "<html><head><base href='http://x.org/a/'><style>/* c */ p { margin-top: 2mm }"
                              " .big, h1 { font-size: 20pt } td.c { text-align: right }</style></head>"
                              "<body><p class=big align=center style='font-size:9pt; color : red !important'>x"
                              "<b>y</b></p><div><table><tr><td class=c>1</td></tr></table></div>"
                              "<p>&lt;&amp;&gt;</p></body></html>"));
    const CQVHTMLNode* root = parser.GetTree();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(std::u16string(root->GetTagName().GetString()), u"HTML");
    EXPECT_EQ(std::u16string(parser.GetURL().GetString()), u"http://x.org/a/");
    const CQVHTMLNode* p = Find(root, u"P");
    ASSERT_NE(p, nullptr);
    // Attribute, tag rule, class rule and inline style, the inline one winning.
    EXPECT_EQ(Prop(p, u"align"), u"center");
    EXPECT_EQ(Prop(p, u"margin-top"), u"2mm");
    EXPECT_EQ(Prop(p, u"font-size"), u"9pt");
    // Expects the blanks around the colon and the "!important" to be gone from the value.
    EXPECT_EQ(Prop(p, u"color"), u"red");
    EXPECT_EQ(Prop(p, u"font-weight"), u"<none>");
    // Text nodes carry a lower-case pseudo tag in angle brackets, so a search for a real tag name
    // does not hit them.
    EXPECT_EQ(std::u16string(p->GetChildNode(0)->GetTagName().GetString()), u"<justtext>");
    EXPECT_TRUE(p->GetChildNode(0)->IsTextNode());
    // The P has two children, the text and the B. An index past the end or below zero has to give
    // null.
    EXPECT_EQ(p->GetChildNode(5), nullptr);
    EXPECT_EQ(p->GetChildNode(-1), nullptr);
    EXPECT_EQ(Prop(Find(root, u"TD"), u"text-align"), u"right");
    // The table counts at any depth: directly below the DIV, and further down from the root.
    EXPECT_TRUE(Find(root, u"DIV")->IsContainTable());
    EXPECT_TRUE(root->IsContainTable());
    EXPECT_FALSE(p->IsContainTable());
    EXPECT_EQ(TextOf(Find(root, u"BODY")), u"xy1<&>");
}

// An element keeps its first attributes; with 100,000 of them the page took minutes to read.
TEST(QVParser, ElementKeepsItsFirstAttributes)
{
    const size_t max = CQVParser::MaxAttributes;
    struct Case {
        const char* name;
        size_t attributes;
        const char* quote;
    };
    // The style attribute follows the numbered ones. With 1024 of those it is the 1025th, so it is
    // dropped even in the first case.
    const Case cases[] = {
        {"all kept at the cap", max, "\""},
        {"one past the cap", max + 1, "'"},
        {"many, unquoted", 100000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string page = "<html><body><script>var s = '<p";
        // Script text is no markup: it keeps whatever looks like attributes in it.
        for (size_t i = 0; i < max + 5; ++i)
            page += " s" + std::to_string(i);
        page += ">';</script><p";
        for (size_t i = 0; i < c.attributes; ++i)
            page += " a" + std::to_string(i) + "=" + c.quote + (i == 0 ? "x>y" : "v" + std::to_string(i)) + c.quote;
        page += " style='color: red'>text <b>bold</b></p><p title=t>after</p></body></html>";
        // Without quotes the ">" in "x>y" would end the tag early, so the unquoted page uses "xy"
        // instead.
        if (!*c.quote)
            page.replace(page.find("a0=x>y"), 6, "a0=xy");
        CQVParser parser;
        ASSERT_TRUE(Parse(parser, page));
        const CQVHTMLNode* p = Find(parser.GetTree(), u"P");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Prop(p, u"a0"), *c.quote ? u"x>y" : u"xy");
        // The last attribute kept is a1023 in all three cases, since min(attributes, 1024) - 1 is
        // 1023 for 1024, 1025 and 100000.
        const std::u16string last = qvwin::FromUtf8(std::to_string(std::min(c.attributes, max) - 1));
        EXPECT_EQ(Prop(p, (u"a" + last).c_str()), u"v" + last);
        EXPECT_EQ(Prop(p, (u"a" + qvwin::FromUtf8(std::to_string(max))).c_str()), u"<none>");
        // Within the cap the last attribute stays; past it, it goes with the others.
        EXPECT_EQ(Prop(p, u"color"), c.attributes < max ? u"red" : u"<none>");
        // Dropping attributes must not eat into the content: the text of the long tag and of the
        // paragraph after it has to follow on unbroken.
        EXPECT_NE(TextOf(Find(parser.GetTree(), u"BODY")).find(u"text boldafter"), std::u16string::npos);
        // The script holds s0 to s1028, more names than the cap, and the last one must still be
        // there.
        EXPECT_NE(TextOf(Find(parser.GetTree(), u"SCRIPT")).find(u"s" + qvwin::FromUtf8(std::to_string(max + 4))),
                  std::u16string::npos);
    }
}

TEST(QVParser, CapsAndBadInput)
{
    {
        CQVParser parser;
        // A cap of 100 bytes against 101 bytes of input, the smallest size that must fail. The 0
        // leaves the depth cap at its default.
        parser.SetLimitsForTesting(100, 0);
        EXPECT_FALSE(Parse(parser, std::string(101, 'x')));
        EXPECT_EQ(parser.GetTree(), nullptr);
        EXPECT_NE(parser.GetError().find("larger"), std::string::npos);
    }
    {
        CQVParser parser;
        // Thirty nested elements against a depth of 20. The same parser then reads a shallow page,
        // which shows that a failed read does not block the next one.
        parser.SetLimitsForTesting(0, 20);
        std::string deep;
        for (int i = 0; i < 30; ++i)
            deep += "<div>";
        EXPECT_FALSE(Parse(parser, deep));
        EXPECT_EQ(parser.GetTree(), nullptr);
        EXPECT_NE(parser.GetError().find("deeper"), std::string::npos);
        // Within the cap the same page reads.
        EXPECT_TRUE(Parse(parser, "<div><div>x</div></div>"));
    }
    {
        // Very deep input under the default caps: a clean failure or a tree, no stack overflow.
        CQVParser parser;
        std::string deep;
        for (int i = 0; i < 100000; ++i)
            deep += "<span>";
        (void)Parse(parser, deep);
    }
    {
        // Entities of a DTD and external ones are not loaded; nothing breaks.
        CQVParser parser;
        // The known entity turns into U+00A0, while the undefined one stays in the text as
        // written.
        EXPECT_TRUE(Parse(parser, "<!DOCTYPE html SYSTEM \"http://127.0.0.1:1/x.dtd\"><p>&nbsp;&foo;</p>"));
        EXPECT_EQ(TextOf(Find(parser.GetTree(), u"P")), u"\u00a0&foo;");
    }
    {
        CQVParser parser;
        // An empty page is a success without a tree, so a caller has to check GetTree for null
        // even when nothing was thrown.
        EXPECT_TRUE(Parse(parser, ""));
        EXPECT_EQ(parser.GetTree(), nullptr);
    }
    CQVParser parser;
    try {
        parser.ReadFile(u"/nonexistent/dir/page.htm");
        ADD_FAILURE() << "no exception";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        e->Delete();
    }
}

TEST(QVHTMLHelper, Conversions)
{
    // Lengths come out in tenths of a millimetre at 96 pixels to the inch: 96 pixels are 25.4 mm,
    // or 254. So 12pt is 12 * 254 / 72 = 42, and a bare 48 counts as pixels and gives 127. A
    // percentage is taken from the second argument.
    CQVHTMLHelper h(nullptr);
    EXPECT_EQ(h.dc_to_lc(96), 254);
    EXPECT_EQ(h.get_number(u"12pt", 0), 42);
    EXPECT_EQ(h.get_number(u"2cm", 0), 200);
    EXPECT_EQ(h.get_number(u"1in", 0), 254);
    EXPECT_EQ(h.get_number(u"50%", 1600), 800);
    EXPECT_EQ(h.get_number(u"48", 0), 127);
    // Zero is also a valid length, so errno tells a bad one apart. It is cleared first so that an
    // older error cannot pass for this one.
    errno = 0;
    EXPECT_EQ(h.get_number(u"wide", 10), 0);
    EXPECT_EQ(errno, ERANGE);
    // COLORREF keeps red in the lowest byte, so #FF8000 reads backwards as 0x0080FF. 0x80000000 is
    // the answer for text that is no colour.
    EXPECT_EQ(h.get_color_from_html_attr(u"#FF8000"), COLORREF(0x0080FF));
    EXPECT_EQ(h.get_color_from_html_attr(u"Red"), COLORREF(0x0000FF));
    EXPECT_EQ(h.get_color_from_html_attr(u"#f00"), COLORREF(0x0000FF));
    EXPECT_EQ(h.get_color_from_html_attr(u"#12345"), COLORREF(0x80000000));
    // The CSS form, as style sheets write colours (the word processor's among them).
    EXPECT_EQ(h.get_color_from_html_attr(u"rgb(54, 95, 145)"), COLORREF(0x915F36));
    EXPECT_EQ(h.get_color_from_html_attr(u" RGB(255,0,0) "), COLORREF(0x0000FF));
    EXPECT_EQ(h.get_color_from_html_attr(u"rgb(100%, 50%, 0%)"), COLORREF(0x007FFF));
    EXPECT_EQ(h.get_color_from_html_attr(u"rgb(300, 0, 0)"), COLORREF(0x0000FF));
    EXPECT_EQ(h.get_color_from_html_attr(u"rgb(1, 2)"), COLORREF(0x80000000));
    EXPECT_EQ(h.get_color_from_html_attr(u"rgb(1, 2, 3"), COLORREF(0x80000000));
    EXPECT_EQ(h.get_color_from_html_attr(u"rgb(1, 2, 3, 4)"), COLORREF(0x80000000));
    // Signed sizes count from 3: "+1" gives index 4, and "-5" would give -2 and is held at 1.
    EXPECT_EQ(h.get_size_from_html_attr(u"3"), h.get_size_from_index(3));
    EXPECT_EQ(h.get_size_from_html_attr(u"+1"), h.get_size_from_index(4));
    EXPECT_EQ(h.get_size_from_html_attr(u"-5"), h.get_size_from_index(1));
    EXPECT_EQ(h.get_size_from_html_attr(u"x-large"), h.get_size_from_index(6));
    EXPECT_EQ(h.get_size_from_html_attr(u"12pt"), 42);
    EXPECT_EQ(h.get_index_from_size(h.get_size_from_index(5) + 3), 5);
    // Row spacing comes in two forms: a percentage becomes a factor, a length becomes an amount to
    // add.
    EXPECT_FLOAT_EQ(h.get_row_space_multiplier(u"150%"), 1.5f);
    EXPECT_FLOAT_EQ(h.get_row_space_multiplier(u"normal"), 1.0f);
    EXPECT_EQ(h.get_row_space_addend(u"5mm"), 50);
    // A plain name replaces the last part of the base address, a leading slash replaces the whole
    // path, and a full address ignores the base.
    EXPECT_EQ(std::u16string(h.get_abs_url(u"http://x.org/a/b.htm", u"c.png").GetString()), u"http://x.org/a/c.png");
    EXPECT_EQ(std::u16string(h.get_abs_url(u"http://x.org/a/b.htm", u"/c.png").GetString()), u"http://x.org/c.png");
    EXPECT_EQ(std::u16string(h.get_abs_url(u"/home/u/p.htm", u"img/c.png").GetString()), u"/home/u/img/c.png");
    EXPECT_EQ(std::u16string(h.get_abs_url(u"/home/u/p.htm", u"https://y/z").GetString()), u"https://y/z");
    // A file address loses its scheme and has %20 decoded, a plain path passes unchanged, and a
    // web address gives an empty string as it has no local file.
    EXPECT_EQ(std::u16string(h.get_local_file(u"file:///tmp/a%20b.png").GetString()), u"/tmp/a b.png");
    EXPECT_EQ(std::u16string(h.get_local_file(u"/tmp/x.png").GetString()), u"/tmp/x.png");
    EXPECT_TRUE(h.get_local_file(u"http://x.org/c.png").IsEmpty());
    EXPECT_TRUE(h.get_font_from_list(u"No Such Face Anywhere, Neither This").IsEmpty());
}

} // namespace
