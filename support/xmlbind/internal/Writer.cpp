#include "support/xmlbind/internal/Writer.h"

#include "support/xmlbind/Scopes.h"
#include "support/xmlbind/Stream.h"
#include "support/xmlbind/internal/Tree.h"

#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace xmlbind::impl {
namespace {

constexpr std::u16string_view k_xml_ns = u"http://www.w3.org/XML/1998/namespace";

void append_utf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

struct Binding {
    std::u16string prefix;
    std::u16string uri;
};

class Writer {
public:
    Writer(IOSCOPE* io) : io_(io) {}

    std::string run(const TreeNode* root)
    {
        out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
        collect(root);
        element(root, true);
        return std::move(out_);
    }

private:
    IOSCOPE* io_;
    std::string out_;
    std::vector<Binding> bindings_;
    std::vector<std::pair<std::u16string, std::u16string>> root_decls_; // (prefix, uri)

    // Asked twice for every element and attribute written: remembered per URI for the run (the
    // views point into the tree being written, which outlives the run).
    std::unordered_map<std::u16string_view, const char16_t*> customary_memo_;

    const char16_t* customary(std::u16string_view uri)
    {
        if (!io_)
            return nullptr;
        auto [it, added] = customary_memo_.try_emplace(uri, nullptr);
        if (added)
            it->second = io_->customary_prefix(uri);
        return it->second;
    }

    const std::u16string* bound(std::u16string_view prefix) const
    {
        for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
            if (it->prefix == prefix)
                return &it->uri;
        return nullptr;
    }

    // The namespaces used by nodes that follow the customary prefixes, declared once on the root.
    void collect(const TreeNode* node)
    {
        auto want = [&](std::u16string_view uri, std::u16string_view hint, bool attribute) {
            if (uri.empty() || uri == k_xml_ns)
                return;
            const char16_t* c = customary(uri);
            std::u16string prefix = c ? std::u16string(c) : std::u16string(hint);
            if (attribute && prefix.empty())
                return;
            for (const auto& [p, u] : root_decls_)
                if (p == prefix || u == uri)
                    return;
            root_decls_.emplace_back(prefix, std::u16string(uri));
        };
        if (!node->keep_prefix()) {
            want(node->name().uri, node->name().prefix, false);
            for (std::uint32_t i = 0; i < node->count(); ++i)
                want(node->item(i)->name().uri, node->item(i)->name().prefix, true);
        }
        for (std::uint32_t i = 0; i < node->child_count(); ++i)
            collect(static_cast<const TreeNode*>(node->child(i)));
    }

    // The prefix written for a name; new declarations go into decls.
    std::u16string prefix_for(std::u16string_view uri, std::u16string_view hint, bool keep, bool attribute,
                              std::vector<Binding>& decls)
    {
        if (uri == k_xml_ns)
            return u"xml";
        if (uri.empty())
            return u"";
        std::u16string desired(hint);
        if (!keep)
            if (const char16_t* c = customary(uri))
                desired = c;
        if (attribute && desired.empty())
            desired = u"ns";
        auto declare = [&](const std::u16string& p) {
            bindings_.push_back(Binding{p, std::u16string(uri)});
            decls.push_back(bindings_.back());
            return p;
        };
        const std::u16string* cur = bound(desired);
        if (cur && *cur == uri)
            return desired;
        if (!cur)
            return declare(desired);
        // The prefix means another namespace here: use another binding of the URI or a fresh prefix.
        for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
            if (it->uri == uri && !(attribute && it->prefix.empty()) && bound(it->prefix) == &it->uri)
                return it->prefix;
        std::u16string base = desired.empty() ? u"ns" : desired;
        for (int i = 1;; ++i) {
            std::u16string candidate = base;
            for (char c : std::to_string(i))
                candidate.push_back(static_cast<char16_t>(c));
            const std::u16string* b = bound(candidate);
            if (b && *b == uri)
                return candidate;
            if (!b)
                return declare(candidate);
        }
    }

    void name(std::u16string_view prefix, std::u16string_view local)
    {
        if (!prefix.empty()) {
            append_escaped(out_, prefix, false);
            out_.push_back(':');
        }
        append_escaped(out_, local, false);
    }

    void element(const TreeNode* node, bool root)
    {
        std::size_t mark = bindings_.size();
        std::vector<Binding> decls;
        if (root) {
            for (const auto& [p, u] : root_decls_) {
                bindings_.push_back(Binding{p, u});
                decls.push_back(bindings_.back());
            }
        }
        bool keep = node->keep_prefix();
        if (keep) {
            for (const ns_decl& d : node->ns_decls()) {
                const std::u16string* b = bound(d.prefix);
                if (b && *b == d.uri)
                    continue;
                bindings_.push_back(Binding{std::u16string(d.prefix), std::u16string(d.uri)});
                decls.push_back(bindings_.back());
            }
        }
        const qname& qn = node->name();
        std::u16string prefix = prefix_for(qn.uri, qn.prefix, keep, false, decls);
        if (qn.uri.empty()) {
            const std::u16string* def = bound(u"");
            if (def && !def->empty()) {
                bindings_.push_back(Binding{u"", u""});
                decls.push_back(bindings_.back());
            }
        }
        std::vector<std::u16string> attr_prefixes;
        attr_prefixes.reserve(node->count());
        for (std::uint32_t i = 0; i < node->count(); ++i) {
            const qname& an = node->item(i)->name();
            attr_prefixes.push_back(an.uri.empty() ? std::u16string() : prefix_for(an.uri, an.prefix, keep, true, decls));
        }

        out_.push_back('<');
        name(prefix, qn.local);
        for (const Binding& d : decls) {
            out_ += d.prefix.empty() ? " xmlns" : " xmlns:";
            append_escaped(out_, d.prefix, false);
            out_ += "=\"";
            append_escaped(out_, d.uri, true);
            out_.push_back('"');
        }
        for (std::uint32_t i = 0; i < node->count(); ++i) {
            const A_attribute* a = node->item(i);
            out_.push_back(' ');
            name(attr_prefixes[i], a->name().local);
            out_ += "=\"";
            append_escaped(out_, a->value(), true);
            out_.push_back('"');
        }

        const auto& content = node->content();
        std::u16string_view text = node->own_text();
        if (content.count == 0 && text.empty() && node->child_count() == 0) {
            out_ += "/>";
        } else {
            out_.push_back('>');
            if (content.count) {
                for (const content_item& c : content) {
                    if (c.element)
                        element(static_cast<const TreeNode*>(c.element), false);
                    else
                        append_escaped(out_, c.text, false);
                }
            } else {
                append_escaped(out_, text, false);
                for (std::uint32_t i = 0; i < node->child_count(); ++i)
                    element(static_cast<const TreeNode*>(node->child(i)), false);
            }
            out_ += "</";
            name(prefix, qn.local);
            out_.push_back('>');
        }
        bindings_.resize(mark);
    }
};

} // namespace

void append_escaped(std::string& out, std::u16string_view text, bool attribute)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD; // a lone surrogate
        }
        switch (c) {
        case '&': out += "&amp;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        case '"':
            if (attribute) {
                out += "&quot;";
                continue;
            }
            break;
        case '\t':
        case '\n':
            if (attribute) {
                out += c == '\t' ? "&#9;" : "&#10;";
                continue;
            }
            break;
        case '\r': out += "&#13;"; continue;
        default:
            if (c < 0x20 || c == 0xFFFE || c == 0xFFFF)
                continue; // XML 1.0 cannot hold it
        }
        append_utf8(out, c);
    }
}

void write_tree(IOSCOPE* io, const TreeNode* root, Stream& out)
{
    Writer writer(io);
    std::string text = writer.run(root);
    out.write(text.data(), text.size());
}

} // namespace xmlbind::impl
