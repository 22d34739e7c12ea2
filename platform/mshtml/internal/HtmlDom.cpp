/*
 * Turns HTML into a tree of Node objects and writes that tree back as text, inner HTML or markup
 * for layout. libxml2 parses, Convert copies its result, and ParseInto completes the page and sets
 * the form state, for whole pages and fragments alike. Parsed tag and attribute names are in lower
 * case and lookups compare exactly, so names must be passed in lower case. Walks keep their own
 * stacks instead of recursing. The numbers SerializeForLayout writes into the markup lead from a
 * laid-out element back to its Node.
 */
#include "platform/mshtml/internal/HtmlDom.h"

#include "platform/win/Utf.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cctype>
#include <climits>

namespace qvhtml {

// The pointer leads into the attribute list, so it must not be kept across a SetAttribute, which
// may add an entry and move the others.
const std::u16string* Node::Attribute(std::u16string_view name) const
{
    for (const auto& [n, v] : attributes)
        if (n == name)
            return &v;
    return nullptr;
}

// An existing attribute is overwritten in place, so its position stays and no second entry of that
// name appears.
void Node::SetAttribute(std::u16string_view name, std::u16string_view v)
{
    std::u16string lower = ToLower(name);
    for (auto& [n, old] : attributes) {
        if (n == lower) {
            old = v;
            return;
        }
    }
    attributes.emplace_back(std::move(lower), std::u16string(v));
}

std::u16string Node::AttributeOr(std::u16string_view name, std::u16string_view fallback) const
{
    const std::u16string* v = Attribute(name);
    return v ? *v : std::u16string(fallback);
}

// Changes ASCII letters only, whatever the locale; other characters pass through.
std::u16string ToLower(std::u16string_view s)
{
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
    return out;
}

namespace {

std::u16string FromXml(const xmlChar* s)
{
    return s ? qvwin::FromUtf8(reinterpret_cast<const char*>(s)) : std::u16string();
}

// Copies the libxml2 tree with an explicit stack: deep input costs no C++ stack.
NodePtr Convert(xmlNodePtr top, NodePtr into)
{
    struct Frame {
        xmlNodePtr next;
        NodePtr parent;
        int depth;
    };
    std::vector<Frame> stack{{top, into, 0}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        xmlNodePtr n = f.next;
        if (!n) {
            stack.pop_back();
            continue;
        }
        // The frame is advanced, and its parent and depth are copied, before anything is pushed:
        // push_back may move the stack's storage and leave f dangling.
        f.next = n->next;
        NodePtr parent = f.parent;
        int depth = f.depth;
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            auto t = std::make_shared<Node>();
            t->kind = Node::Kind::Text;
            t->text = FromXml(n->content);
            t->parent = parent;
            parent->children.push_back(std::move(t));
        } else if (n->type == XML_ELEMENT_NODE) {
            auto e = std::make_shared<Node>();
            e->tag = ToLower(FromXml(n->name));
            for (xmlAttrPtr a = n->properties; a; a = a->next) {
                // The string is allocated by libxml2 and must be freed with xmlFree. An attribute
                // without a value, as in <input checked>, gives null and is stored as an empty
                // string, so its presence still counts.
                xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
                e->attributes.emplace_back(ToLower(FromXml(a->name)), FromXml(v));
                xmlFree(v);
            }
            e->parent = parent;
            parent->children.push_back(e);
            // Elements at depth kMaxDepth - 1 are kept but their children are dropped, which
            // bounds the depth of the tree. Comments and other node kinds are not copied at all.
            if (n->children && depth + 1 < kMaxDepth)
                stack.push_back({n->children, e, depth + 1});
        }
    }
    return into;
}

NodePtr ParseInto(const std::string& utf8, const char* encoding)
{
    auto document = std::make_shared<Node>();
    document->kind = Node::Kind::Document;
    const int options = HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NODEFDTD;
    // htmlReadMemory takes its length as an int. Input too long for that, like input that yields
    // no document, ends as an empty page.
    if (utf8.size() < size_t(INT_MAX)) {
        htmlDocPtr doc = htmlReadMemory(utf8.data(), int(utf8.size()), "page.htm", encoding, options);
        if (doc) {
            // Convert copies all strings, so the libxml2 document can be freed right after.
            Convert(doc->children, document);
            xmlFreeDoc(doc);
        }
    }
    // A page always has html, head and body.
    NodePtr html = FindTag(document, u"html");
    if (!html) {
        html = std::make_shared<Node>();
        html->tag = u"html";
        html->parent = document;
        document->children.push_back(html);
    }
    for (const char16_t* part : {u"head", u"body"}) {
        if (!FindTag(html, part)) {
            auto e = std::make_shared<Node>();
            e->tag = part;
            e->parent = html;
            // A missing head goes before whatever html already holds, a missing body after it.
            if (std::u16string_view(part) == u"head")
                html->children.insert(html->children.begin(), e);
            else
                html->children.push_back(e);
        }
    }
    InitFormState(document);
    return document;
}

// Quotes are escaped only inside attribute values: a"b< becomes a"b&lt; as text and a&quot;b&lt;
// in an attribute.
void EscapeInto(std::u16string& out, std::u16string_view s, bool attribute)
{
    for (char16_t c : s) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"':
            if (attribute) {
                out += u"&quot;";
                break;
            }
            [[fallthrough]];
        default: out.push_back(c);
        }
    }
}

// These elements have no end tag, and WriteChildren writes no children for them.
bool IsVoid(std::u16string_view tag)
{
    for (std::u16string_view v : {u"area", u"base", u"br", u"col", u"embed", u"hr", u"img", u"input", u"link",
                                  u"meta", u"param", u"source", u"track", u"wbr"})
        if (tag == v)
            return true;
    return false;
}

// The text of these elements is not escaped, since a parser would not decode entities in it.
bool IsRaw(std::u16string_view tag) { return tag == u"script" || tag == u"style"; }

// Writes the children of node; with indices each element gets data-qvnode.
void WriteChildren(std::u16string& out, const NodePtr& node, std::vector<NodePtr>* indices)
{
    struct Frame {
        const Node* node;
        size_t next;
    };
    std::vector<Frame> stack{{node.get(), 0}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next == f.node->children.size()) {
            // The bottom frame is the node whose children were asked for, so it gets no end tag.
            if (stack.size() > 1 && !IsVoid(f.node->tag))
                out += u"</" + f.node->tag + u">";
            stack.pop_back();
            continue;
        }
        // The reference is into the node's child list, not the stack, so it outlives the push
        // below.
        const NodePtr& child = f.node->children[f.next++];
        if (child->kind == Node::Kind::Text) {
            if (IsRaw(f.node->tag))
                out += child->text;
            else
                EscapeInto(out, child->text, false);
            continue;
        }
        if (!child->IsElement())
            continue;
        out += u"<" + child->tag;
        for (const auto& [n, v] : child->attributes) {
            // The live form state replaces these attributes: an input's checked and a value that
            // was set are written from the Node further down. A data-qvnode from the page itself
            // is left out so that it cannot collide with the index.
            if (n == u"checked" || (n == u"value" && child->valueSet) || n == u"data-qvnode")
                continue;
            out += u" " + n + u"=\"";
            EscapeInto(out, v, true);
            out += u"\"";
        }
        if (child->tag == u"input") {
            if (child->checked)
                out += u" checked=\"checked\"";
            if (child->valueSet) {
                out += u" value=\"";
                EscapeInto(out, child->value, true);
                out += u"\"";
            }
        }
        if (indices) {
            // The index is the element's position in the vector, taken before it is appended. In a
            // page of html, head and body these get 0, 1 and 2.
            std::string index = std::to_string(indices->size());
            out += u" data-qvnode=\"" + std::u16string(index.begin(), index.end()) + u"\"";
            indices->push_back(child);
        }
        out += u">";
        if (IsVoid(child->tag))
            continue;
        stack.push_back({child.get(), 0});
    }
}

} // namespace

NodePtr ParseHtml(std::span<const uint8_t> bytes)
{
    std::string s(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Without a declared encoding pages are UTF-8; libxml2 would otherwise guess Latin-1.
    bool declared = false;
    std::string head = s.substr(0, 1024);
    for (char& c : head)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // Looks for the word charset in the first 1024 bytes, or a first byte of 0xFF or 0xFE as in a
    // UTF-16 byte-order mark. In either case libxml2 is left to work out the encoding.
    if (head.find("charset") != std::string::npos || (s.size() >= 2 && (uint8_t(s[0]) == 0xFF || uint8_t(s[0]) == 0xFE)))
        declared = true;
    return ParseInto(s, declared ? nullptr : "UTF-8");
}

// The wrapper lets a fragment take the same path as a page. The nodes come back without the
// temporary page, and ReplaceChildren gives them their new parent.
std::vector<NodePtr> ParseFragment(std::u16string_view html)
{
    std::string text = "<html><body>" + qvwin::ToUtf8(html) + "</body></html>";
    NodePtr document = ParseInto(text, "UTF-8");
    NodePtr body = FindTag(document, u"body");
    std::vector<NodePtr> out = body ? body->children : std::vector<NodePtr>{};
    return out;
}

// Visits the elements below root in document order, each before its children; root itself is not
// visited. Returning false ends the whole walk. The visitor must not change child lists on the
// current path, as the walk holds references into them.
void ForEachElement(const NodePtr& root, const std::function<bool(const NodePtr&)>& visit)
{
    std::vector<std::pair<const Node*, size_t>> stack{{root.get(), 0}};
    while (!stack.empty()) {
        // These names refer into the stack and are invalid after the push below, so they are
        // fetched anew each round.
        auto& [node, next] = stack.back();
        if (next == node->children.size()) {
            stack.pop_back();
            continue;
        }
        const NodePtr& child = node->children[next++];
        if (!child->IsElement())
            continue;
        if (!visit(child))
            return;
        stack.push_back({child.get(), 0});
    }
}

// With duplicate ids the first in document order wins. The comparison is case-sensitive, and null
// means not found.
NodePtr FindById(const NodePtr& root, std::u16string_view id)
{
    NodePtr found;
    ForEachElement(root, [&](const NodePtr& e) {
        const std::u16string* v = e->Attribute(u"id");
        if (v && *v == id) {
            found = e;
            return false;
        }
        return true;
    });
    return found;
}

NodePtr FindTag(const NodePtr& root, std::u16string_view tag)
{
    NodePtr found;
    ForEachElement(root, [&](const NodePtr& e) {
        if (e->tag == tag) {
            found = e;
            return false;
        }
        return true;
    });
    return found;
}

// Joins the text as it stands, without collapsing white space: a<br>b gives a, CR LF, b. Script
// and style below the node are skipped, but asked for directly they return their own text.
std::u16string InnerText(const NodePtr& node)
{
    if (node->kind == Node::Kind::Text)
        return node->text;
    std::u16string out;
    std::vector<std::pair<const Node*, size_t>> stack{{node.get(), 0}};
    while (!stack.empty()) {
        auto& [n, next] = stack.back();
        if (next == n->children.size()) {
            stack.pop_back();
            continue;
        }
        const NodePtr& child = n->children[next++];
        if (child->kind == Node::Kind::Text)
            out += child->text;
        else if (child->IsElement() && !IsRaw(child->tag)) {
            if (child->tag == u"br")
                out += u"\r\n";
            stack.push_back({child.get(), 0});
        }
    }
    return out;
}

std::u16string InnerHtml(const NodePtr& node)
{
    std::u16string out;
    WriteChildren(out, node, nullptr);
    return out;
}

// The vector is cleared first so that each data-qvnode number is an index into it. The pairing
// holds for this markup only; after a change to the tree it must be made again.
std::string SerializeForLayout(const NodePtr& document, std::vector<NodePtr>& byIndex)
{
    byIndex.clear();
    std::u16string out = u"<!DOCTYPE html>";
    WriteChildren(out, document, &byIndex);
    return qvwin::ToUtf8(out);
}

// The old children are detached before the new ones are attached, so a node in both lists ends up
// with the right parent.
void ReplaceChildren(const NodePtr& node, std::vector<NodePtr> children)
{
    for (const NodePtr& old : node->children)
        old->parent.reset();
    node->children = std::move(children);
    for (const NodePtr& c : node->children)
        c->parent = node;
}

// Sets the starting state from the markup. The serializer then writes checked from this flag and
// not from the attribute.
void InitFormState(const NodePtr& root)
{
    ForEachElement(root, [](const NodePtr& e) {
        if (e->tag == u"input")
            e->checked = e->Attribute(u"checked") != nullptr;
        return true;
    });
}

} // namespace qvhtml
