// The writer: escaping, prefixes and declarations, and open content written back as it was read.
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"
#include "support/xmlbind/tests/TestScopes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace xmlbind::impl;

std::string save_tree(xmlbind_test::TestIoScope* io, A_node* root)
{
    xmlbind::Stream out;
    EXPECT_TRUE(xmlbind::sax::vml_save_node_tree(io, nullptr, root, out));
    std::string text(out.content().begin(), out.content().end());
    return text.substr(text.find("?>") + 4);
}

TEST(Writer, EscapesTextAndAttributesAndLeavesOutWhatXmlCannotHold)
{
    auto* io = new xmlbind_test::TestIoScope();
    A_node* root = io->create_node(nullptr, u"", u"", u"a");
    root->attributes().add(u"", u"", u"v", u"", u"<\"&'>\t\n\r");
    root->set_text(u"<&>\"\r\x01\xD800ok");
    EXPECT_EQ(save_tree(io, root), "<a v=\"&lt;&quot;&amp;'&gt;&#9;&#10;&#13;\">&lt;&amp;&gt;\"&#13;\xEF\xBF\xBDok</a>");
    io->destroy();
}

TEST(Writer, EscapesRunsOfPlainTextBesideOtherCharacters)
{
    struct Case {
        std::u16string text;
        std::string element, attribute;
    };
    const std::vector<Case> cases = {
        {u"plain words", "plain words", "plain words"},
        {u"caf\u00E9 au lait", "caf\xC3\xA9 au lait", "caf\xC3\xA9 au lait"},
        {u"a\U0001F600b", "a\xF0\x9F\x98\x80" "b", "a\xF0\x9F\x98\x80" "b"},
        {u"x<y & \"z\"", "x&lt;y &amp; \"z\"", "x&lt;y &amp; &quot;z&quot;"},
        {u"\x7F~", "\x7F~", "\x7F~"},
        {u"end\x1F", "end", "end"},
        {u"", "", ""},
    };
    for (const Case& c : cases) {
        std::string element, attribute;
        xmlbind::sax::append_escaped_text(element, c.text, false);
        xmlbind::sax::append_escaped_text(attribute, c.text, true);
        EXPECT_EQ(element, c.element);
        EXPECT_EQ(attribute, c.attribute);
        std::string after = "kept:";
        xmlbind::sax::append_escaped_text(after, c.text, false);
        EXPECT_EQ(after, "kept:" + c.element); // appends, keeping what was there
    }
}

TEST(Writer, DeclaresCustomaryPrefixesOnceAndResolvesClashes)
{
    auto* io = new xmlbind_test::TestIoScope();
    io->prefixes = {{u"urn:w", u"w"}, {u"urn:s", u""}, {u"urn:r", u"r"}};
    A_node* root = io->create_node(nullptr, u"urn:w", u"wml", u"doc");
    A_node* p = io->create_node(root, u"urn:w", u"wml", u"p");
    p->attributes().add(u"urn:r", u"rel", u"id", u"", u"rId1");
    p->attributes().add(u"http://www.w3.org/XML/1998/namespace", u"xml", u"space", u"", u"preserve");
    p->attributes().add(u"http://www.w3.org/XML/1998/namespace", u"xml", u"space", u"", u"default"); // replaces
    io->create_node(p, u"urn:s", u"sml", u"c");
    A_node* other = io->create_node(p, u"urn:other", u"w", u"x"); // "w" is taken by urn:w
    io->create_node(other, u"", u"", u"plain");
    EXPECT_EQ(save_tree(io, root),
              "<w:doc xmlns:w=\"urn:w\" xmlns:r=\"urn:r\" xmlns=\"urn:s\"><w:p r:id=\"rId1\" xml:space=\"default\">"
              "<c/><w1:x xmlns:w1=\"urn:other\"><plain xmlns=\"\"/></w1:x></w:p></w:doc>");
    io->destroy();
}

TEST(Writer, WritesOpenContentBackVerbatim)
{
    auto* io = new xmlbind_test::TestIoScope();
    std::string in = "<x:ext xmlns:x='urn:x' xmlns:q='urn:q' x:uri='u'>lead<q:a q:b='1'>t</q:a> tail<y xmlns='urn:y'/></x:ext>";
    xmlbind::Stream s(std::vector<std::uint8_t>(in.begin(), in.end()));
    A_node* tree = xmlbind::sax::load_node_tree(io, nullptr, s);
    ASSERT_NE(tree, nullptr);
    IOCONTEXT ctx;
    A_CT_base* object = io->catch_element(&ctx, tree, nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->type_id(), 0x10000u);
    xmlbind::Stream out;
    ASSERT_TRUE(xmlbind::sax::save_element(io, &ctx, nullptr, object, out));
    std::string text(out.content().begin(), out.content().end());
    EXPECT_EQ(text.substr(text.find("?>") + 4),
              "<x:ext xmlns:x=\"urn:x\" xmlns:q=\"urn:q\" x:uri=\"u\">lead<q:a q:b=\"1\">t</q:a> tail<y xmlns=\"urn:y\"/></x:ext>");
    io->destroy();
}

} // namespace
