#include "servers/qvdraw/tests/TestDom.h"

#include "libs/qvo/core/EntityRoot.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

using namespace qvo;
using namespace qvo::xml::dom;

namespace qvdraw_test {

namespace {

std::u16string widen(const xmlChar* s)
{
    std::u16string out;
    if (!s)
        return out;
    const unsigned char* p = s;
    while (*p) {
        char32_t c = *p++;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra)
            c &= (0x3F >> extra);
        while (extra-- > 0 && *p)
            c = (c << 6) | (*p++ & 0x3F);
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
    }
    return out;
}

struct Tree;

struct Data {
    INT32 type = element_node;
    std::u16string name;
    std::u16string value;
    std::vector<std::unique_ptr<Data>> attributes;
    std::vector<std::unique_ptr<Data>> children;
    Data* parent = nullptr;
    size_t index = 0;
};

// Shares the whole tree, so any node keeps its document alive.
struct Tree {
    std::unique_ptr<Data> root;
};

class Node : public O_entity_root, public I_node {
public:
    Node(std::shared_ptr<Tree> t, Data* d) : m_tree(std::move(t)), m_d(d) {}
    static TPtr<I_node> make(const std::shared_ptr<Tree>& t, Data* d)
    {
        return d ? TPtr<I_node>(new FINAL_entity<Node>(t, d)) : TPtr<I_node>();
    }
    TPtr<I_node_map> attributes() override;
    node_iterator* children() override { return nullptr; }
    TPtr<I_node_list> child_nodes() override { return {}; }
    TPtr<I_node> first_child() override
    {
        return m_d->children.empty() ? TPtr<I_node>() : make(m_tree, m_d->children.front().get());
    }
    TPtr<I_node> last_child() override
    {
        return m_d->children.empty() ? TPtr<I_node>() : make(m_tree, m_d->children.back().get());
    }
    std::u16string name() override { return m_d->name; }
    INT32 node_type() override { return m_d->type; }
    std::u16string value() override { return m_d->value; }
    TPtr<I_document> owner_document() override { return {}; }
    TPtr<I_node> parent() override { return make(m_tree, m_d->parent); }
    TPtr<I_node> previous_sibling() override
    {
        if (!m_d->parent || m_d->index == 0 || m_d->type == attribute_node)
            return {};
        return make(m_tree, m_d->parent->children[m_d->index - 1].get());
    }
    TPtr<I_node> next_sibling() override
    {
        if (!m_d->parent || m_d->type == attribute_node || m_d->index + 1 >= m_d->parent->children.size())
            return {};
        return make(m_tree, m_d->parent->children[m_d->index + 1].get());
    }
    bool has_children() override { return !m_d->children.empty(); }
    void dump() override {}

private:
    std::shared_ptr<Tree> m_tree;
    Data* m_d;
};

class Map : public O_entity_root, public I_node_map {
public:
    Map(std::shared_ptr<Tree> t, Data* d) : m_tree(std::move(t)), m_d(d) {}
    INT32 length() override { return INT32(m_d->attributes.size()); }
    TPtr<I_node> item(INT32 i) override
    {
        return i >= 0 && i < length() ? Node::make(m_tree, m_d->attributes[i].get()) : TPtr<I_node>();
    }
    node_iterator* iterator() override { return nullptr; }
    TPtr<I_node> named_item(const std::u16string& name) override
    {
        for (auto& a : m_d->attributes)
            if (a->name == name)
                return Node::make(m_tree, a.get());
        return {};
    }

private:
    std::shared_ptr<Tree> m_tree;
    Data* m_d;
};

TPtr<I_node_map> Node::attributes()
{
    if (m_d->type != element_node)
        return {};
    return TPtr<I_node_map>(new FINAL_entity<Map>(m_tree, m_d));
}

std::u16string qualified(const xmlNode* n)
{
    std::u16string name;
    if (n->ns && n->ns->prefix)
        name = widen(n->ns->prefix) + u":";
    return name + widen(n->name);
}

void convert(xmlNode* from, Data* to)
{
    for (xmlAttr* a = from->properties; a; a = a->next) {
        auto d = std::make_unique<Data>();
        d->type = attribute_node;
        d->name = widen(a->name);
        if (a->ns && a->ns->prefix)
            d->name = widen(a->ns->prefix) + u":" + d->name;
        xmlChar* v = xmlNodeListGetString(from->doc, a->children, 1);
        d->value = widen(v);
        xmlFree(v);
        d->parent = to;
        to->attributes.push_back(std::move(d));
    }
    for (xmlNode* c = from->children; c; c = c->next) {
        auto d = std::make_unique<Data>();
        if (c->type == XML_ELEMENT_NODE) {
            d->name = qualified(c);
            convert(c, d.get());
        } else if (c->type == XML_COMMENT_NODE) {
            d->type = comment_node;
            d->name = u"#comment";
            d->value = widen(c->content);
        } else if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            if (xmlIsBlankNode(c))
                continue;
            d->type = text_node;
            d->name = u"#text";
            d->value = widen(c->content);
        } else {
            continue;
        }
        d->parent = to;
        d->index = to->children.size();
        to->children.push_back(std::move(d));
    }
}

} // namespace

TPtr<I_node> parse_xml(const std::string& text)
{
    xmlDocPtr doc = xmlReadMemory(text.data(), int(text.size()), "mem.xml", nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    if (!doc)
        return {};
    auto tree = std::make_shared<Tree>();
    tree->root = std::make_unique<Data>();
    tree->root->type = document_node;
    tree->root->name = u"#document";
    xmlNode fake{};
    fake.children = doc->children;
    fake.doc = doc;
    convert(&fake, tree->root.get());
    xmlFreeDoc(doc);
    return Node::make(tree, tree->root.get());
}

TPtr<I_node> parse_xml_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return parse_xml(ss.str());
}

TPtr<I_node> child_named(const TPtr<I_node>& node, const std::u16string& name)
{
    if (!node)
        return {};
    for (TPtr<I_node> c = node->first_child(); c; c = c->next_sibling())
        if (c->name() == name)
            return c;
    return {};
}

} // namespace qvdraw_test
