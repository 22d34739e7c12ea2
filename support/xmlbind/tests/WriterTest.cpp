// The writer: escaping, prefixes and declarations, and open content written back as it was read.
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"
#include "support/xmlbind/internal/Tree.h"
#include "support/xmlbind/internal/Writer.h"
#include "support/xmlbind/tests/TestScopes.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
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


// The elements a script makes, written from a whole tree and as they are made.
struct Written {
    std::string tree, streamed;
    bool gave_up = false;
};

using Script = std::function<void(IOSCOPE* io, A_node* root)>;

Written write_both(const std::map<std::u16string, std::u16string>& prefixes, const Script& script)
{
    Written w;
    {
        auto* io = new xmlbind_test::TestIoScope();
        io->prefixes = prefixes;
        A_node* root = io->create_node(nullptr, u"urn:w", u"wml", u"doc");
        script(io, root);
        xmlbind::Stream out;
        EXPECT_TRUE(xmlbind::sax::vml_save_node_tree(io, nullptr, root, out));
        w.tree.assign(out.content().begin(), out.content().end());
        io->destroy();
    }
    auto* io = new xmlbind_test::TestIoScope();
    io->prefixes = prefixes;
    {
        Emitter emitter(io);
        script(io, emitter.root(u"urn:w", u"wml", u"doc"));
        xmlbind::Stream out;
        w.gave_up = !emitter.finish(out);
        EXPECT_EQ(w.gave_up, emitter.gave_up());
        w.streamed.assign(out.content().begin(), out.content().end());
    }
    io->destroy();
    return w;
}

const std::map<std::u16string, std::u16string> k_prefixes = {{u"urn:w", u"w"}, {u"urn:s", u""}, {u"urn:r", u"r"}};
constexpr std::u16string_view k_xml = u"http://www.w3.org/XML/1998/namespace";

TEST(Emitter, WritesTheBytesOfTheWholeTree)
{
    struct Case {
        const char* what;
        Script script;
    };
    const std::vector<Case> cases = {
        {"prefix clashes, an attribute replaced, an undeclared default namespace",
         [](IOSCOPE* io, A_node* root) {
             A_node* p = io->create_node(root, u"urn:w", u"wml", u"p");
             p->attributes().add(u"urn:r", u"rel", u"id", u"", u"rId1");
             p->attributes().add(k_xml, u"xml", u"space", u"", u"preserve");
             p->attributes().add(k_xml, u"xml", u"space", u"", u"default");
             io->create_node(p, u"urn:s", u"sml", u"c");
             A_node* other = io->create_node(p, u"urn:other", u"w", u"x");
             io->create_node(other, u"", u"", u"plain");
             io->create_node(root, u"urn:late", u"late", u"y")->attributes().add(u"urn:r", u"", u"id", u"", u"2");
         }},
        {"text, escaping and empty elements, deep and wide",
         [](IOSCOPE* io, A_node* root) {
             root->set_text(u"root text before its children");
             for (int i = 0; i < 3; ++i) {
                 A_node* p = io->create_node(root, u"urn:w", u"", u"p");
                 A_node* r = io->create_node(p, u"urn:w", u"", u"r");
                 A_node* t = io->create_node(r, u"urn:w", u"", u"t");
                 t->set_text(u"first");
                 t->set_text(u"a<b & \"c\"\r\x01");
                 t->attributes().add(k_xml, u"xml", u"space", u"", u"preserve");
                 io->create_node(r, u"urn:w", u"", u"br");
                 io->create_node(p, u"urn:w", u"", u"empty")->set_text(u"");
             }
         }},
        {"attributes after children, where the tree puts them",
         [](IOSCOPE* io, A_node* root) {
             A_node* a = io->create_node(root, u"urn:w", u"", u"a");
             A_node* b = io->create_node(a, u"urn:w", u"", u"b");
             A_node* c = io->create_node(b, u"urn:w", u"", u"c");
             a->attributes().add(u"", u"", u"late", u"", u"1");
             b->attributes().add(k_xml, u"xml", u"space", u"", u"preserve");
             c->attributes().add(u"", u"", u"own", u"", u"x");
             io->create_node(c, u"urn:w", u"", u"d");
             root->attributes().add(u"", u"", u"version", u"", u"2");
         }},
        {"open content in document order with its own declarations",
         [](IOSCOPE* io, A_node* root) {
             A_node* ext = io->create_node(root, u"urn:x", u"x", u"ext");
             auto* out = static_cast<OutNode*>(ext);
             out->set_keep_prefix(true);
             out->add_ns_decl(u"x", u"urn:x");
             out->add_ns_decl(u"q", u"urn:q");
             ext->attributes().add(u"urn:x", u"x", u"uri", u"", u"u");
             out->add_text(u"lead", true);
             A_node* a = io->create_node(ext, u"urn:q", u"q", u"a");
             keep_prefixes(a);
             static_cast<OutNode*>(a)->add_text(u"t", true);
             out->add_text(u" tail", true);
             A_node* y = io->create_node(ext, u"urn:y", u"", u"y");
             keep_prefixes(y);
             static_cast<OutNode*>(y)->add_ns_decl(u"", u"urn:y");
             A_node* w = io->create_node(ext, u"urn:w", u"w", u"kept");
             keep_prefixes(w);
             w->set_text(u"own text of an element without ordered content");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Written w = write_both(k_prefixes, c.script);
        EXPECT_FALSE(w.gave_up);
        EXPECT_EQ(w.streamed, w.tree);
    }
}

TEST(Emitter, GivesUpWhereOnlyTheWholeTreeGivesTheSameBytes)
{
    struct Case {
        const char* what;
        Script script;
    };
    const std::vector<Case> cases = {
        {"a qualified attribute after children",
         [](IOSCOPE* io, A_node* root) {
             A_node* a = io->create_node(root, u"urn:w", u"", u"a");
             io->create_node(a, u"urn:w", u"", u"b");
             a->attributes().add(u"urn:r", u"r", u"id", u"", u"rId1");
         }},
        {"an attribute replaced after children",
         [](IOSCOPE* io, A_node* root) {
             A_node* a = io->create_node(root, u"urn:w", u"", u"a");
             a->attributes().add(u"", u"", u"v", u"", u"1");
             io->create_node(a, u"urn:w", u"", u"b");
             a->attributes().add(u"", u"", u"v", u"", u"2");
         }},
        {"text after children",
         [](IOSCOPE* io, A_node* root) {
             A_node* a = io->create_node(root, u"urn:w", u"", u"a");
             io->create_node(a, u"urn:w", u"", u"b");
             a->set_text(u"late");
         }},
        {"a change to an element that has ended",
         [](IOSCOPE* io, A_node* root) {
             A_node* a = io->create_node(root, u"urn:w", u"", u"a");
             io->create_node(root, u"urn:w", u"", u"b");
             a->attributes().add(u"", u"", u"v", u"", u"1");
         }},
        {"a prefix chosen before the document element declared it for another namespace",
         [](IOSCOPE* io, A_node* root) {
             io->create_node(root, u"urn:a", u"p", u"x");
             io->create_node(root, u"urn:a", u"z", u"y"); // z: not declared yet, so declared here
             io->create_node(root, u"urn:b", u"z", u"w"); // the tree declares z for urn:b at the top
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Written w = write_both({}, c.script);
        EXPECT_TRUE(w.gave_up);
        EXPECT_TRUE(w.streamed.empty()); // nothing reaches the stream
    }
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
