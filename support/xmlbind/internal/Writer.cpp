#include "support/xmlbind/internal/Writer.h"

#include "support/xmlbind/Scopes.h"
#include "support/xmlbind/Stream.h"
#include "support/xmlbind/internal/Tree.h"

#include <deque>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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

// Views into the tree being written, the writer's own strings or static text: all outlive the run.
struct Binding {
    std::u16string_view prefix;
    std::u16string_view uri;
};

class Writer {
public:
    Writer(IOSCOPE* io, Stream& stream) : io_(io), stream_(stream) {}

    void run(const TreeNode* root)
    {
        out_.reserve(2 * k_chunk);
        out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
        collect(root);
        element(root, true);
        flush();
    }

private:
    // The text goes to the stream a chunk at a time: a large part is not held twice.
    static constexpr std::size_t k_chunk = 64 * 1024;

    void flush()
    {
        stream_.write(out_.data(), out_.size());
        out_.clear();
    }

    IOSCOPE* io_;
    Stream& stream_;
    std::string out_;
    std::vector<Binding> bindings_;
    std::vector<Binding> decls_; // of the elements being opened, a stretch per open element
    std::deque<std::u16string> owned_; // prefixes made up during the run, and the root's declarations
    std::vector<Binding> root_decls_;
    std::vector<std::u16string_view> attr_prefixes_;

    // Asked for every element and attribute written: remembered per interned name for the run.
    std::unordered_map<const qname*, const char16_t*> customary_memo_;
    std::unordered_set<const qname*> collected_;

    const char16_t* customary(const qname& name)
    {
        if (!io_)
            return nullptr;
        auto [it, added] = customary_memo_.try_emplace(&name, nullptr);
        if (added)
            it->second = io_->customary_prefix(name.uri);
        return it->second;
    }

    const std::u16string_view* bound(std::u16string_view prefix) const
    {
        for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
            if (same_text(it->prefix, prefix))
                return &it->uri;
        return nullptr;
    }

    // The namespaces used by nodes that follow the customary prefixes, declared once on the root.
    void collect(const TreeNode* node)
    {
        auto want = [&](const qname& name, bool attribute) {
            if (name.uri.empty() || name.uri == k_xml_ns || !collected_.insert(&name).second)
                return;
            const char16_t* c = customary(name);
            std::u16string_view prefix = c ? std::u16string_view(c) : name.prefix;
            if (attribute && prefix.empty())
                return;
            for (const auto& [p, u] : root_decls_)
                if (same_text(p, prefix) || same_text(u, name.uri))
                    return;
            root_decls_.push_back(Binding{owned_.emplace_back(prefix), owned_.emplace_back(name.uri)});
        };
        if (!node->keep_prefix()) {
            want(node->name(), false);
            for (std::uint32_t i = 0; i < node->count(); ++i)
                want(node->item(i)->name(), true);
        }
        for (std::uint32_t i = 0; i < node->child_count(); ++i)
            collect(static_cast<const TreeNode*>(node->child(i)));
    }

    void declare(std::u16string_view prefix, std::u16string_view uri)
    {
        bindings_.push_back(Binding{prefix, uri});
        decls_.push_back(bindings_.back());
    }

    // The prefix written for a name; new declarations go onto decls_.
    std::u16string_view prefix_for(const qname& name, bool keep, bool attribute)
    {
        std::u16string_view uri = name.uri;
        if (uri.empty())
            return u"";
        if (uri == k_xml_ns)
            return u"xml";
        std::u16string_view desired = name.prefix;
        if (!keep)
            if (const char16_t* c = customary(name))
                desired = c;
        if (attribute && desired.empty())
            desired = u"ns";
        const std::u16string_view* cur = bound(desired);
        if (cur && same_text(*cur, uri))
            return desired;
        if (!cur) {
            declare(desired, uri);
            return desired;
        }
        // The prefix means another namespace here: use another binding of the URI or a fresh prefix.
        for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
            if (same_text(it->uri, uri) && !(attribute && it->prefix.empty()) && bound(it->prefix) == &it->uri)
                return it->prefix;
        std::u16string base(desired.empty() ? u"ns" : desired);
        for (int i = 1;; ++i) {
            std::u16string candidate = base;
            for (char c : std::to_string(i))
                candidate.push_back(static_cast<char16_t>(c));
            const std::u16string_view* b = bound(candidate);
            if (b && same_text(*b, uri))
                return owned_.emplace_back(std::move(candidate));
            if (!b) {
                std::u16string_view kept = owned_.emplace_back(std::move(candidate));
                declare(kept, uri);
                return kept;
            }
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
        if (out_.size() >= k_chunk)
            flush();
        std::size_t mark = bindings_.size();
        std::size_t decl_mark = decls_.size();
        if (root)
            for (const Binding& d : root_decls_)
                declare(d.prefix, d.uri);
        bool keep = node->keep_prefix();
        if (keep) {
            for (const ns_decl& d : node->ns_decls()) {
                const std::u16string_view* b = bound(d.prefix);
                if (b && same_text(*b, d.uri))
                    continue;
                declare(d.prefix, d.uri);
            }
        }
        const qname& qn = node->name();
        std::u16string_view prefix = prefix_for(qn, keep, false);
        if (qn.uri.empty()) {
            const std::u16string_view* def = bound(u"");
            if (def && !def->empty())
                declare(u"", u"");
        }
        std::size_t attr_mark = attr_prefixes_.size();
        for (std::uint32_t i = 0; i < node->count(); ++i)
            attr_prefixes_.push_back(prefix_for(node->item(i)->name(), keep, true));

        out_.push_back('<');
        name(prefix, qn.local);
        for (std::size_t i = decl_mark; i < decls_.size(); ++i) {
            const Binding& d = decls_[i];
            out_ += d.prefix.empty() ? " xmlns" : " xmlns:";
            append_escaped(out_, d.prefix, false);
            out_ += "=\"";
            append_escaped(out_, d.uri, true);
            out_.push_back('"');
        }
        decls_.resize(decl_mark);
        for (std::uint32_t i = 0; i < node->count(); ++i) {
            const A_attribute* a = node->item(i);
            out_.push_back(' ');
            name(attr_prefixes_[attr_mark + i], a->name().local);
            out_ += "=\"";
            append_escaped(out_, a->value(), true);
            out_.push_back('"');
        }
        attr_prefixes_.resize(attr_mark);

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
    // Runs of printable ASCII that need no escaping go in at once (names and most text).
    auto plain = [](char16_t c) { return c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>' && c != '"'; };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (plain(text[i])) {
            std::size_t end = i + 1;
            while (end < text.size() && plain(text[end]))
                ++end;
            std::size_t at = out.size();
            out.resize(at + (end - i));
            char* to = out.data() + at;
            for (std::size_t k = i; k < end; ++k)
                *to++ = static_cast<char>(text[k]);
            i = end - 1;
            continue;
        }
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
    Writer(io, out).run(root);
}

} // namespace xmlbind::impl
