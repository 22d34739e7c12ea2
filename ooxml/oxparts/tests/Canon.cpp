/*
 * Turns XML into plain text in which prefixes and attribute order no longer matter, so that two
 * documents can be compared as strings. A text is parsed into a node tree inside a scope made for
 * the call, the tree is dumped recursively, and the scope is destroyed once the dump has been
 * copied out. Reading a file into a string is kept here too.
 */
#include "ooxml/oxparts/tests/Canon.h"

#include "ooxml/oxscopes/Scopes.h"
#include "platform/win/Utf.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <tuple>
#include <vector>

namespace oxparts_test {

namespace {

// Appends one line for the node and then its subtree, indented two spaces a level. Children keep
// document order, so a changed order of elements shows as a difference.
void dump(const xmlbind::impl::A_node* n, int depth, std::string& out)
{
    using qvwin::ToUtf8;
    out.append(depth * 2, ' ');
    out += "{" + ToUtf8(n->namespace_uri()) + "}" + ToUtf8(n->local_name());
    std::vector<std::tuple<std::string, std::string, std::string>> attrs;
    for (std::uint32_t i = 0; i < n->attributes().count(); ++i) {
        const auto* a = n->attributes().item(i);
        attrs.emplace_back(ToUtf8(a->name().uri), ToUtf8(a->name().local), ToUtf8(a->value()));
    }
    // Tuples compare by namespace, then local name, then value, which gives one fixed order
    // whatever order the source had.
    std::sort(attrs.begin(), attrs.end());
    for (const auto& [u, l, v] : attrs)
        out += " {" + u + "}" + l + "=\"" + v + "\"";
    // Text is dumped only for elements without children. Whitespace used to indent child elements
    // therefore makes no difference, and text mixed in between children isn't compared.
    if (n->child_count() == 0 && !n->text().empty())
        out += " text=\"" + ToUtf8(n->text()) + "\"";
    out += "\n";
    for (std::uint32_t i = 0; i < n->child_count(); ++i)
        dump(n->child(i), depth + 1, out);
}

} // namespace

std::string canonical(const xmlbind::impl::A_node* node)
{
    std::string out;
    dump(node, 0, out);
    return out;
}

std::string canonical_of(const std::string& xml)
{
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    xmlbind::Stream s(std::vector<std::uint8_t>(xml.begin(), xml.end()));
    const xmlbind::impl::A_node* root = xmlbind::sax::load_node_tree(io, nullptr, s);
    // The dump, or the reader's error, is copied into out before the scope that made the nodes is
    // destroyed.
    std::string out = root ? canonical(root) : "unreadable: " + xmlbind::sax::last_error();
    io->destroy();
    return out;
}

std::string read_file(const std::string& path)
{
    // A file that can't be opened gives an empty string, not an error; the round-trip test checks
    // for that.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace oxparts_test
