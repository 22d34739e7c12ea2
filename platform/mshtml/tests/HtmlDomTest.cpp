/*
 * Exercises the HTML parser and writer through the functions of HtmlDom.h: each test parses a
 * short string into a tree, then looks at it by tag or id, as inner text, or as markup written
 * back. Between them the tests cover form state, malformed input, a nesting limit, escaping and
 * the choice of text encoding. They share just the Parse helper and keep no state, so their order
 * does not matter.
 */
#include "platform/mshtml/internal/HtmlDom.h"

#include <gtest/gtest.h>

#include <string>

using namespace qvhtml;

namespace {

NodePtr Parse(const std::string& html)
{
    // The size is passed along with the pointer, so a zero byte inside the markup reaches the
    // parser instead of ending the input.
    return ParseHtml({reinterpret_cast<const uint8_t*>(html.data()), html.size()});
}

TEST(HtmlDom, ReadsElementsTextAndForms)
{
    NodePtr doc = Parse("<html><head><title>T &amp; U</title><script>var a = 1 < 2;</script></head>"
                        "<body><div id='mcx_data'>PageDimension:400,300 <b>Title:x</b></div>"
                        "<form id=Options><input type=checkbox name=allmsgschbx checked>"
                        "<input type=checkbox name=autoupdateschbx></form></body></html>");
    NodePtr data = FindById(doc, u"mcx_data");
    ASSERT_TRUE(data);
    EXPECT_EQ(InnerText(data), u"PageDimension:400,300 Title:x");
    EXPECT_EQ(InnerText(FindTag(doc, u"title")), u"T & U");
    // Script text is kept as written and left out of innerText.
    EXPECT_EQ(InnerText(FindTag(doc, u"script")), u"var a = 1 < 2;");
    // The head holds both the title and the script, yet only the title's text comes out.
    EXPECT_EQ(InnerText(FindTag(doc, u"head")), u"T & U");
    NodePtr form = FindTag(doc, u"form");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->AttributeOr(u"id"), u"Options");
    ASSERT_EQ(form->children.size(), 2u);
    EXPECT_TRUE(form->children[0]->checked);
    EXPECT_FALSE(form->children[1]->checked);
}

TEST(HtmlDom, BrokenOrEmptyInputStillGivesAPage)
{
    // The length 4 is given by hand because a plain C string would stop at the zero byte and lose
    // the "<" after it.
    for (const std::string& html : {std::string(), std::string("<<<>>&&&#;"), std::string("\xff\xfe\x00<", 4),
                                    std::string("<p><b><i>unclosed"), std::string("<!DOCTYPE html SYSTEM \"http://x/y.dtd\"><p>&nbsp;&bogus;")}) {
        NodePtr doc = Parse(html);
        EXPECT_TRUE(FindTag(doc, u"html")) << html;
        EXPECT_TRUE(FindTag(doc, u"head")) << html;
        EXPECT_TRUE(FindTag(doc, u"body")) << html;
    }
}

TEST(HtmlDom, DeepNestingIsCutNotCrashed)
{
    std::string html;
    for (int i = 0; i < 5000; ++i)
        html += "<div>";
    html += "deep";
    NodePtr doc = Parse(html);
    int depth = 0;
    NodePtr n = FindTag(doc, u"body");
    // Follows the first child down from the body; the text "deep" is not an element, so reaching
    // it ends the count.
    while (n && !n->children.empty() && n->children[0]->IsElement()) {
        n = n->children[0];
        ++depth;
    }
    EXPECT_LE(depth, kMaxDepth);
    std::vector<NodePtr> nodes;
    EXPECT_FALSE(SerializeForLayout(doc, nodes).empty());
}

TEST(HtmlDom, WritesBackEscapedAndReadsItAgain)
{
    NodePtr doc = Parse("<body><p title='a\"b'>x &lt; y</p><input type=checkbox name=c></body>");
    NodePtr body = FindTag(doc, u"body");
    // Sets the field and not an attribute, so "checked" can appear in the markup only if the
    // writer reads the live state.
    FindTag(doc, u"input")->checked = true;
    std::u16string html = InnerHtml(body);
    EXPECT_NE(html.find(u"title=\"a&quot;b\""), std::u16string::npos);
    EXPECT_NE(html.find(u"x &lt; y"), std::u16string::npos);
    EXPECT_NE(html.find(u"checked"), std::u16string::npos);
    std::vector<NodePtr> fragment = ParseFragment(html);
    ASSERT_EQ(fragment.size(), 2u);
    EXPECT_EQ(fragment[0]->AttributeOr(u"title"), u"a\"b");
    EXPECT_TRUE(fragment[1]->checked);
}

TEST(HtmlDom, UsesUtf8WithoutADeclaredEncoding)
{
    NodePtr doc = Parse("<p id=p>\xc3\xa9t\xc3\xa9</p>");
    EXPECT_EQ(InnerText(FindById(doc, u"p")), u"\u00e9t\u00e9");
    // The lone byte E9 is not valid UTF-8; it reads as é here because the meta element names the
    // encoding.
    NodePtr latin = Parse("<meta charset=iso-8859-1><p id=p>\xe9</p>");
    EXPECT_EQ(InnerText(FindById(latin, u"p")), u"\u00e9");
}

} // namespace
