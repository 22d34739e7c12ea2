#include "support/xmlbind/internal/Writer.h"

#include "support/xmlbind/Scopes.h"
#include "support/xmlbind/Stream.h"
#include "support/xmlbind/internal/Tree.h"

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xmlbind::impl {

// Views into the tree being written, the writer's own strings or static text: all outlive the run.
struct Binding {
    std::u16string_view prefix;
    std::u16string_view uri;
};

// A part's text as the streaming writer makes it: the bytes a stream takes over when the part is
// complete (a copy of a large part faulted in every page again).
class PartText {
public:
    std::size_t size() const { return bytes_.size(); }
    std::size_t capacity() const { return bytes_.capacity(); }
    void reserve(std::size_t n) { bytes_.reserve(n); }
    char* data() { return reinterpret_cast<char*>(bytes_.data()); }
    const char* data() const { return reinterpret_cast<const char*>(bytes_.data()); }
    void resize(std::size_t n) { bytes_.resize(n); }
    void push_back(char c) { bytes_.push_back(static_cast<std::uint8_t>(c)); }
    PartText& operator+=(std::string_view text)
    {
        // Bytes to bytes, so that the insertion is one copy of the block.
        const auto* from = reinterpret_cast<const std::uint8_t*>(text.data());
        bytes_.insert(bytes_.end(), from, from + text.size());
        return *this;
    }
    void insert(std::size_t at, std::string_view text)
    {
        const auto* from = reinterpret_cast<const std::uint8_t*>(text.data());
        bytes_.insert(bytes_.begin() + static_cast<std::ptrdiff_t>(at), from, from + text.size());
    }
    void erase(std::size_t at, std::size_t count)
    {
        const auto first = bytes_.begin() + static_cast<std::ptrdiff_t>(at);
        bytes_.erase(first, first + static_cast<std::ptrdiff_t>(count));
    }
    std::string_view view() const { return {data(), size()}; }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

void append_escaped(PartText& out, std::u16string_view text, bool attribute);

namespace {

constexpr std::u16string_view k_xml_ns = u"http://www.w3.org/XML/1998/namespace";

// same_text for the names checked at every element: prefixes and most local names are a few
// units, compared here in line (a call to memcmp cost more than the comparison).
[[gnu::always_inline]] inline bool same_name_text(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    if (a.size() > 12)
        return same_text(a, b);
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

template <class Out>
void append_utf8(Out& out, std::uint32_t c)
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

// ---- the streaming writer ------------------------------------------------------------------------

class EmitNode;

class Emitter::Impl {
public:
    explicit Impl(IOSCOPE* io);
    ~Impl();

    OutNode* root(std::u16string_view uri, std::u16string_view prefix, std::u16string_view local);
    bool finish(Stream& out);
    bool gave_up() const { return gave_up_; }

    // What the nodes ask for.
    // fixed: the name's views hold the same text at the same place for the whole write.
    OutNode* child(EmitNode* parent, std::u16string_view uri, std::u16string_view prefix, std::u16string_view local,
                   bool fixed);
    void add_attribute(EmitNode* node, std::u16string_view uri, std::u16string_view prefix, std::u16string_view local,
                       std::u16string_view value, bool fixed);
    void set_text(EmitNode* node, std::u16string_view text, bool append);
    void add_ordered_text(EmitNode* node, std::u16string_view text);
    void set_keep(EmitNode* node, bool keep);
    void add_ns_decl(EmitNode* node, std::u16string_view prefix, std::u16string_view uri);

private:
    // What the run keeps about an element or attribute name: its customary prefix and whether its
    // namespace was collected for the document element.
    struct NameInfo {
        const qname* name;
        const char16_t* customary;
        bool collected;
        // In the xml namespace (xml:space on every preserved text): found once, not compared
        // with the namespace's name at every start tag.
        bool xml = false;
        // The name as last written (nearly always with the same prefix), in UTF-8, spelled as a
        // start tag begins ("<w:p"), as an end tag ("</w:p>") and as an attribute (" w:val=\"").
        std::u16string_view written_prefix = {};
        std::string open_tag = {};
        std::string end_tag = {};
        std::string attr_start = {};
        bool has_written = false;
        // The document element's binding its customary prefix found, as an element name and as an
        // attribute's: the answer wherever no open element declares anything.
        const Binding* at_root[2] = {nullptr, nullptr};
    };
    struct NameKey {
        const char16_t* uri;
        const char16_t* prefix;
        const char16_t* local;
        std::size_t sizes;
        bool operator==(const NameKey&) const = default;
    };
    struct NameKeyHash {
        std::size_t operator()(const NameKey& k) const
        {
            std::size_t h = std::hash<const void*>()(k.local);
            h = h * 31 + std::hash<const void*>()(k.uri);
            h = h * 31 + std::hash<const void*>()(k.prefix);
            return h ^ k.sizes;
        }
    };

    // A declaration an element made of a prefix nothing declared yet.
    struct Provisional {
        std::u16string_view prefix, uri;
        std::size_t binding = 0;   // its index in bindings_ while its start tag is made
        bool kept = false;         // one of open content's own declarations
        bool drop = false;         // the document element declares the same binding: taken out
        bool in_root = false;      // in root_rest_ rather than body_
        std::size_t begin = 0, end = 0;
    };

    // The name for views: a fixed name asked for again is answered in line, the rest by find_name.
    NameInfo* name_of(std::u16string_view uri, std::u16string_view prefix, std::u16string_view local, bool fixed)
    {
        const NameKey key = key_of(uri, prefix, local);
        RecentName& recent = recent_[recent_slot(key)];
        if (fixed && recent.fixed && recent.key == key)
            return recent.info;
        return find_name(recent, key, uri, prefix, local, fixed);
    }
    struct RecentName;
    static NameKey key_of(std::u16string_view uri, std::u16string_view prefix, std::u16string_view local)
    {
        return NameKey{uri.data(), prefix.data(), local.data(), (uri.size() << 40) ^ (prefix.size() << 20) ^ local.size()};
    }
    static std::size_t recent_slot(const NameKey& key)
    {
        const std::uint64_t spread = (reinterpret_cast<std::uintptr_t>(key.local) ^
                                      (reinterpret_cast<std::uintptr_t>(key.uri) << 7)) * 0x9E3779B97F4A7C15ull;
        return spread >> (64 - 8);
    }
    NameInfo* find_name(RecentName& recent, const NameKey& key, std::u16string_view uri, std::u16string_view prefix,
                        std::u16string_view local, bool fixed);
    NameInfo* name_of_slow(const NameKey& key, std::u16string_view uri, std::u16string_view prefix,
                           std::u16string_view local);
    void give_up() { gave_up_ = true; }
    EmitNode* make(NameInfo* name);
    bool open(const EmitNode* node) const;
    void close_above(EmitNode* node);
    void close_top();
    void start(EmitNode* node);
    void begin_content(EmitNode* node, bool ordered);
    // Collects the name's namespace for the document element (once a name).
    void want(NameInfo& name, bool attribute)
    {
        if (!name.collected)
            collect(name, attribute);
    }
    void collect(NameInfo& name, bool attribute);
    const Binding* bound(std::u16string_view prefix);
    void declare(std::u16string_view prefix, std::u16string_view uri) { bindings_.push_back(Binding{prefix, uri}); }
    // The prefix written for a name; the document element's binding in line where no open element
    // declares anything.
    std::u16string_view prefix_for(NameInfo& name, bool keep, bool attribute)
    {
        if (!keep && bindings_.empty() && name.at_root[attribute])
            return name.at_root[attribute]->prefix;
        return find_prefix(name, keep, attribute);
    }
    std::u16string_view find_prefix(NameInfo& name, bool keep, bool attribute);
    void name(std::string& out, std::u16string_view prefix, std::u16string_view local);
    // The name spelled for the prefix: in line when it is the view of the last spelling.
    NameInfo& spelled(NameInfo& info, std::u16string_view prefix)
    {
        if (info.has_written && info.written_prefix.data() == prefix.data() && info.written_prefix.size() == prefix.size())
            return info;
        return respell(info, prefix);
    }
    NameInfo& respell(NameInfo& info, std::u16string_view prefix);

    IOSCOPE* io_;
    bool gave_up_ = false;
    bool finished_ = false;
    PartText body_; // everything after the document element's start tag
    static constexpr std::size_t k_body_room = 16 * 1024;      // left before an element is begun
    static constexpr std::size_t k_body_step = 16 * 1024 * 1024; // the first growth
    void grow_body();
    std::string root_name_; // "<" and the document element's name
    PartText root_rest_; // its own declarations and attributes
    std::vector<std::unique_ptr<EmitNode>> nodes_;
    // Ended elements' nodes, oldest first from free_head_ (a queue in a vector: a deque's
    // bookkeeping cost more than the element's node).
    std::vector<EmitNode*> free_;
    std::size_t free_head_ = 0;
    std::vector<EmitNode*> stack_; // the open elements, the document element first
    std::unique_ptr<EmitNode> dead_; // what is made once the emitter gave up
    std::vector<Binding> bindings_; // declared on the open elements
    std::deque<Binding> roots_; // the document element's collected declarations, in order
    std::deque<std::u16string> owned_;
    // Looked up past every binding and not found, where a later declaration on the document
    // element would have changed the answer.
    std::vector<std::u16string> missed_prefixes_;
    std::vector<std::u16string> missed_uris_;
    std::vector<Provisional> provisional_;
    std::vector<std::u16string_view> attr_prefixes_;
    std::unordered_map<NameKey, NameInfo*, NameKeyHash> by_view_;
    // The last name asked for through views at each of a few places, in front of by_view_ (whose
    // hashing and buckets cost more than the element's name is worth): a handful of names make
    // most of a part.
    struct RecentName {
        NameKey key{};
        NameInfo* info = nullptr;
        bool fixed = false; // asked for with views that keep their text: no need to compare it
    };
    static constexpr std::size_t k_recent = 256;
    std::array<RecentName, k_recent> recent_{};
    std::unordered_map<const qname*, NameInfo> infos_;
};

class EmitNode final : public OutNode {
public:
    struct Attr final : A_attribute {
        Emitter::Impl* owner = nullptr;
        const qname* qn = nullptr;
        void* info = nullptr;
        std::u16string text;
        bool is_named(std::u16string_view uri, std::u16string_view local) const override
        {
            return same_text(qn->local, local) && same_text(qn->uri, uri);
        }
        std::u16string_view value() const override { return text; }
        const qname& name() const override { return *qn; }
    };

    explicit EmitNode(Emitter::Impl* em) : em_(em) {}

    void reset(const qname* name, void* info)
    {
        name_ = name;
        info_ = info;
        attr_count_ = 0;
        text_.clear();
        decls_.clear();
        linked_ = nullptr;
        keep_ = started_ = content_ = ordered_ = plain_children_ = wrote_text_ = false;
        mark_ = insert_at_ = 0;
        prefix_ = {};
    }

    bool is_named(std::u16string_view uri, std::u16string_view local) const override
    {
        return same_text(name_->local, local) && same_text(name_->uri, uri);
    }
    const qname& name() const override { return *name_; }
    std::uint32_t child_count() const override { return 0; } // children are written, not kept
    A_node* child(std::uint32_t) const override { return nullptr; }
    A_attributes& attributes() override { return *this; }
    const A_attributes& attributes() const override { return *this; }
    std::u16string text() const override { return text_; }
    std::u16string_view text_view() const override { return text_; }
    void set_text(std::u16string_view text) override { em_->set_text(this, text, false); }
    void link(A_CT_info* record) override { linked_ = record; }
    A_CT_info* linked() const override { return linked_; }
    std::u16string_view space() const override { return {}; }
    bool is_output() const override { return true; }

    std::uint32_t count() const override { return attr_count_; }
    const A_attribute* item(std::uint32_t index) const override { return index < attr_count_ ? &attrs_[index] : nullptr; }
    void add(std::u16string_view uri, std::u16string_view prefix, std::u16string_view local, std::u16string_view,
             std::u16string_view value) override
    {
        em_->add_attribute(this, uri, prefix, local, value, false);
    }
    void add_fixed(std::u16string_view uri, std::u16string_view prefix, std::u16string_view local,
                   std::u16string_view value) override
    {
        em_->add_attribute(this, uri, prefix, local, value, true);
    }

    void set_keep_prefix(bool keep) override { em_->set_keep(this, keep); }
    bool keep_prefix() const override { return keep_; }
    void add_ns_decl(std::u16string_view prefix, std::u16string_view uri) override { em_->add_ns_decl(this, prefix, uri); }
    void add_text(std::u16string_view text, bool keep_order) override
    {
        if (keep_order)
            em_->add_ordered_text(this, text);
        else
            em_->set_text(this, text, true);
    }
    OutNode* make_child(IOSCOPE*, std::u16string_view uri, std::u16string_view prefix, std::u16string_view local) override
    {
        return em_->child(this, uri, prefix, local, false);
    }
    OutNode* make_fixed_child(IOSCOPE*, std::u16string_view uri, std::u16string_view prefix,
                              std::u16string_view local) override
    {
        return em_->child(this, uri, prefix, local, true);
    }

    Attr& push_attr()
    {
        if (attr_count_ == attrs_.size())
            attrs_.emplace_back();
        return attrs_[attr_count_++];
    }

    Emitter::Impl* em_;
    const qname* name_ = nullptr;
    void* info_ = nullptr;
    std::vector<Attr> attrs_; // reused: only the first attr_count_ are this element's
    std::uint32_t attr_count_ = 0;
    std::u16string text_;
    std::vector<std::pair<std::u16string, std::u16string>> decls_;
    A_CT_info* linked_ = nullptr;
    bool keep_ = false;
    bool started_ = false;        // the start tag is out (up to its closing bracket)
    bool content_ = false;        // and its closing bracket
    bool ordered_ = false;        // children and text in document order: own text is not written
    bool plain_children_ = false; // children made while it kept no order
    bool wrote_text_ = false;     // its own text went out before its children
    bool dead_ = false;
    std::size_t mark_ = 0;        // bindings_ before its declarations
    std::size_t insert_at_ = 0;   // where in body_ its start tag ends
    std::u16string_view prefix_;  // as written
};

Emitter::Impl::Impl(IOSCOPE* io) : io_(io), dead_(std::make_unique<EmitNode>(this))
{
    dead_->dead_ = true;
    body_.reserve(64 * 1024);
}

Emitter::Impl::~Impl() = default;

void Emitter::Impl::grow_body()
{
    // A part past its first block is given room for a large one at once: the pages are only taken
    // as the text reaches them, where each doubling copied (and faulted in) all that was written.
    body_.reserve(std::max(2 * body_.capacity(), k_body_step));
}

Emitter::Impl::NameInfo* Emitter::Impl::find_name(RecentName& recent, const NameKey& key, std::u16string_view uri,
                                                  std::u16string_view prefix, std::u16string_view local, bool fixed)
{
    // Callers pass the same static or scope-kept views for a name again and again: remembered by
    // where they point, checked against the name in case a view's memory now holds other text
    // (unless both this call's views and those the name was remembered by keep their text).
    static_assert(k_recent == 1u << 8, "recent_slot gives eight bits");
    if (recent.info && recent.key == key) {
        if (fixed && recent.fixed)
            return recent.info;
        const qname* n = recent.info->name;
        if (same_name_text(n->local, local) && same_name_text(n->prefix, prefix) && same_text(n->uri, uri))
            return recent.info;
    }
    NameInfo* found = name_of_slow(key, uri, prefix, local);
    recent = RecentName{key, found, fixed};
    return found;
}

Emitter::Impl::NameInfo* Emitter::Impl::name_of_slow(const NameKey& key, std::u16string_view uri,
                                                     std::u16string_view prefix, std::u16string_view local)
{
    auto [it, added] = by_view_.try_emplace(key, nullptr);
    if (!added) {
        const qname* n = it->second->name;
        if (same_name_text(n->local, local) && same_name_text(n->prefix, prefix) && same_text(n->uri, uri))
            return it->second;
    }
    const qname* n = io_->ct_scope()->intern(uri, prefix, local);
    auto [info, fresh] = infos_.try_emplace(n, NameInfo{n, nullptr, false});
    if (fresh) {
        info->second.customary = io_->customary_prefix(n->uri);
        info->second.xml = n->uri == k_xml_ns;
    }
    it->second = &info->second;
    return &info->second;
}

EmitNode* Emitter::Impl::make(NameInfo* info)
{
    // An ended element's node is reused only after a while, so that a change made to it through a
    // pointer kept too long finds it ended (and the emitter gives up) rather than another element.
    EmitNode* node;
    if (free_.size() - free_head_ > 64) {
        node = free_[free_head_++];
        if (free_head_ >= 1024 && 2 * free_head_ >= free_.size()) {
            free_.erase(free_.begin(), free_.begin() + static_cast<std::ptrdiff_t>(free_head_));
            free_head_ = 0;
        }
    } else {
        nodes_.push_back(std::make_unique<EmitNode>(this));
        node = nodes_.back().get();
    }
    node->reset(info->name, info);
    stack_.push_back(node);
    return node;
}

bool Emitter::Impl::open(const EmitNode* node) const
{
    if (node->dead_)
        return false;
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
        if (*it == node)
            return true;
    return false;
}

OutNode* Emitter::Impl::root(std::u16string_view uri, std::u16string_view prefix, std::u16string_view local)
{
    if (!stack_.empty() || finished_) {
        give_up();
        return dead_.get();
    }
    return make(name_of(uri, prefix, local, false));
}

void Emitter::Impl::name(std::string& out, std::u16string_view prefix, std::u16string_view local)
{
    if (!prefix.empty()) {
        append_escaped(out, prefix, false);
        out.push_back(':');
    }
    append_escaped(out, local, false);
}

Emitter::Impl::NameInfo& Emitter::Impl::respell(NameInfo& info, std::u16string_view prefix)
{
    // The prefix is nearly always the same view as last time (a binding's or the customary one).
    if (info.has_written && info.written_prefix.size() == prefix.size()) {
        if (info.written_prefix.data() == prefix.data())
            return info;
        if (same_name_text(info.written_prefix, prefix)) {
            info.written_prefix = prefix; // the view the next call most likely passes
            return info;
        }
    }
    std::string written;
    name(written, prefix, info.name->local);
    info.open_tag = "<" + written;
    info.end_tag = "</" + written + ">";
    info.attr_start = " " + written + "=\"";
    info.written_prefix = prefix;
    info.has_written = true;
    return info;
}

const Binding* Emitter::Impl::bound(std::u16string_view prefix)
{
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
        if (same_text(it->prefix, prefix))
            return &*it;
    for (const Binding& b : roots_)
        if (same_text(b.prefix, prefix))
            return &b;
    return nullptr;
}

void Emitter::Impl::collect(NameInfo& info, bool attribute)
{
    const qname& n = *info.name;
    if (n.uri.empty() || info.xml || info.collected)
        return;
    info.collected = true;
    std::u16string_view prefix = info.customary ? std::u16string_view(info.customary) : n.prefix;
    if (attribute && prefix.empty())
        return;
    for (const auto& [p, u] : roots_)
        if (same_text(p, prefix) || same_text(u, n.uri))
            return;
    for (const std::u16string& m : missed_prefixes_)
        if (same_text(m, prefix))
            return give_up();
    for (const std::u16string& m : missed_uris_)
        if (same_text(m, n.uri))
            return give_up();
    // Declarations made where the document element did not declare the prefix yet: the same
    // binding there now makes them needless (they are taken out at the end); another namespace
    // there would have given those elements another prefix.
    for (Provisional& d : provisional_) {
        if (!same_text(d.prefix, prefix))
            continue;
        if (same_text(d.uri, n.uri))
            d.drop = true;
        else if (!d.kept)
            return give_up();
    }
    roots_.push_back(Binding{owned_.emplace_back(prefix), owned_.emplace_back(n.uri)});
}

std::u16string_view Emitter::Impl::find_prefix(NameInfo& info, bool keep, bool attribute)
{
    const qname& name = *info.name;
    std::u16string_view uri = name.uri;
    if (uri.empty())
        return u"";
    if (info.xml)
        return u"xml";
    if (!keep && bindings_.empty() && info.at_root[attribute])
        return info.at_root[attribute]->prefix;
    std::u16string_view desired = name.prefix;
    if (!keep && info.customary)
        desired = info.customary;
    if (attribute && desired.empty())
        desired = u"ns";
    const Binding* cur = bound(desired);
    if (cur && same_text(cur->uri, uri)) {
        // The document element's bindings stay as they are once made.
        if (!keep && bindings_.empty())
            info.at_root[attribute] = cur;
        return desired;
    }
    if (!cur) {
        declare(desired, uri);
        provisional_.push_back(Provisional{desired, uri, bindings_.size() - 1});
        return desired;
    }
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
        if (same_text(it->uri, uri) && !(attribute && it->prefix.empty()) && bound(it->prefix) == &*it)
            return it->prefix;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
        if (same_text(it->uri, uri) && !(attribute && it->prefix.empty()) && bound(it->prefix) == &*it)
            return it->prefix;
    // A binding of the URI the document element declares later would have been taken.
    missed_uris_.emplace_back(uri);
    std::u16string base(desired.empty() ? u"ns" : desired);
    for (int i = 1;; ++i) {
        std::u16string candidate = base;
        for (char c : std::to_string(i))
            candidate.push_back(static_cast<char16_t>(c));
        const Binding* b = bound(candidate);
        if (!b)
            missed_prefixes_.push_back(candidate);
        if (b && same_text(b->uri, uri))
            return owned_.emplace_back(std::move(candidate));
        if (!b) {
            std::u16string_view kept = owned_.emplace_back(std::move(candidate));
            declare(kept, uri);
            return kept;
        }
    }
}

// The start tag up to its closing bracket, with the declarations it needs; the document element's
// goes aside, to be put in front of the rest with every collected declaration.
void Emitter::Impl::start(EmitNode* node)
{
    node->started_ = true;
    node->mark_ = bindings_.size();
    const bool keep = node->keep_;
    auto& info = *static_cast<NameInfo*>(node->info_);
    if (!keep) {
        want(info, false);
        for (std::uint32_t i = 0; i < node->attr_count_; ++i)
            want(*static_cast<NameInfo*>(node->attrs_[i].info), true);
    }
    const std::size_t first_provisional = provisional_.size();
    if (keep) {
        for (const auto& [p, u] : node->decls_) {
            const Binding* b = bound(p);
            if (b && same_text(b->uri, u))
                continue;
            declare(p, u);
            if (!b)
                provisional_.push_back(Provisional{owned_.emplace_back(p), owned_.emplace_back(u), bindings_.size() - 1, true});
        }
    }
    const qname& qn = *node->name_;
    node->prefix_ = prefix_for(info, keep, false);
    if (qn.uri.empty()) {
        const Binding* def = bound(u"");
        if (def && !def->uri.empty())
            declare(u"", u"");
        if (!def)
            missed_prefixes_.emplace_back(); // a default namespace declared later would be undeclared here
    }
    attr_prefixes_.clear();
    for (std::uint32_t i = 0; i < node->attr_count_; ++i)
        attr_prefixes_.push_back(prefix_for(*static_cast<NameInfo*>(node->attrs_[i].info), keep, true));

    const bool is_root = stack_.front() == node;
    PartText& out = is_root ? root_rest_ : body_;
    if (is_root)
        root_name_ = spelled(info, node->prefix_).open_tag;
    else
        out += spelled(info, node->prefix_).open_tag;
    std::size_t next = first_provisional;
    for (std::size_t i = node->mark_; i < bindings_.size(); ++i) {
        const Binding& d = bindings_[i];
        const std::size_t at = out.size();
        out += d.prefix.empty() ? " xmlns" : " xmlns:";
        append_escaped(out, d.prefix, false);
        out += "=\"";
        append_escaped(out, d.uri, true);
        out.push_back('"');
        if (next < provisional_.size() && provisional_[next].binding == i) {
            Provisional& p = provisional_[next++];
            p.begin = at;
            p.end = out.size();
            p.in_root = is_root;
        }
    }
    for (std::uint32_t i = 0; i < node->attr_count_; ++i) {
        out += spelled(*static_cast<NameInfo*>(node->attrs_[i].info), attr_prefixes_[i]).attr_start;
        append_escaped(out, node->attrs_[i].text, true);
        out.push_back('"');
    }
    node->insert_at_ = body_.size();
}

// The closing bracket of the start tag, then the element's own text unless it keeps document order.
void Emitter::Impl::begin_content(EmitNode* node, bool ordered)
{
    if (!node->started_)
        start(node);
    if (ordered && !node->ordered_ && (node->plain_children_ || node->wrote_text_))
        return give_up(); // the tree would write only what came in order
    if (!ordered && node->ordered_)
        return give_up(); // the tree would leave this child out
    if (!node->content_) {
        node->content_ = true;
        body_.push_back('>');
        if (!ordered && !node->text_.empty()) {
            append_escaped(body_, node->text_, false);
            node->wrote_text_ = true;
        }
    }
    if (ordered)
        node->ordered_ = true;
    else
        node->plain_children_ = true;
}

void Emitter::Impl::close_top()
{
    EmitNode* node = stack_.back();
    if (!node->started_)
        start(node);
    if (!node->content_) {
        if (node->text_.empty() || node->ordered_) {
            body_ += "/>";
        } else {
            body_.push_back('>');
            append_escaped(body_, node->text_, false);
            node->content_ = true;
        }
    }
    if (node->content_) {
        body_ += spelled(*static_cast<NameInfo*>(node->info_), node->prefix_).end_tag;
    }
    bindings_.resize(node->mark_);
    stack_.pop_back();
    if (!stack_.empty())
        free_.push_back(node); // the document element stays: the caller's handler holds it
}

void Emitter::Impl::close_above(EmitNode* node)
{
    while (!gave_up_ && stack_.back() != node)
        close_top();
}

OutNode* Emitter::Impl::child(EmitNode* parent, std::u16string_view uri, std::u16string_view prefix,
                              std::u16string_view local, bool fixed)
{
    if (gave_up_ || !open(parent)) {
        give_up();
        return dead_.get();
    }
    close_above(parent);
    if (body_.capacity() - body_.size() < k_body_room)
        grow_body();
    NameInfo* info = name_of(uri, prefix, local, fixed);
    begin_content(parent, parent->keep_);
    if (gave_up_)
        return dead_.get();
    return make(info);
}

void Emitter::Impl::add_attribute(EmitNode* node, std::u16string_view uri, std::u16string_view prefix,
                                  std::u16string_view local, std::u16string_view value, bool fixed)
{
    if (gave_up_ || !open(node))
        return give_up();
    for (std::uint32_t i = 0; i < node->attr_count_; ++i) {
        EmitNode::Attr& a = node->attrs_[i];
        if (a.is_named(uri, local)) {
            if (node->started_)
                return give_up(); // the value is already out
            NameInfo* info = name_of(uri, prefix, local, fixed);
            a.qn = info->name;
            a.info = info;
            a.text.assign(value);
            return;
        }
    }
    NameInfo* info = name_of(uri, prefix, local, fixed);
    if (node->started_) {
        // An attribute after children (a base type's children come before the extension's
        // attributes): it goes at the end of the start tag, where the tree would have written it,
        // when it needs no declaration and takes no part in the document element's.
        if (!uri.empty() && uri != k_xml_ns)
            return give_up();
        std::string text = " ";
        name(text, uri.empty() ? u"" : u"xml", local);
        text += "=\"";
        append_escaped(text, value, true);
        text.push_back('"');
        if (node == stack_.front()) {
            root_rest_ += text;
        } else {
            body_.insert(node->insert_at_, text);
            for (Provisional& p : provisional_)
                if (!p.in_root && p.begin >= node->insert_at_) {
                    p.begin += text.size();
                    p.end += text.size();
                }
            bool after = false;
            for (EmitNode* open_node : stack_) {
                if (after)
                    open_node->insert_at_ += text.size();
                after = after || open_node == node;
            }
        }
    }
    EmitNode::Attr& a = node->push_attr();
    a.qn = info->name;
    a.info = info;
    a.text.assign(value);
}

void Emitter::Impl::set_text(EmitNode* node, std::u16string_view text, bool append)
{
    if (gave_up_ || !open(node))
        return give_up();
    if (node->content_) {
        if (node->ordered_)
            return; // the tree writes only what came in order
        return give_up(); // its text would stand before the children already out
    }
    if (append)
        node->text_.append(text);
    else
        node->text_.assign(text);
}

void Emitter::Impl::add_ordered_text(EmitNode* node, std::u16string_view text)
{
    if (text.empty())
        return;
    if (gave_up_ || !open(node))
        return give_up();
    close_above(node);
    begin_content(node, true);
    if (gave_up_)
        return;
    node->text_.append(text);
    append_escaped(body_, text, false);
}

void Emitter::Impl::set_keep(EmitNode* node, bool keep)
{
    if (gave_up_ || !open(node))
        return give_up();
    if (node->started_ && node->keep_ != keep)
        return give_up();
    node->keep_ = keep;
}

void Emitter::Impl::add_ns_decl(EmitNode* node, std::u16string_view prefix, std::u16string_view uri)
{
    if (gave_up_ || !open(node) || node->started_)
        return give_up();
    node->decls_.emplace_back(std::u16string(prefix), std::u16string(uri));
}

bool Emitter::Impl::finish(Stream& out)
{
    if (gave_up_ || finished_ || stack_.empty())
        return false;
    while (!gave_up_ && !stack_.empty())
        close_top();
    finished_ = true;
    if (gave_up_)
        return false;
    std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
    head += root_name_;
    for (const Binding& d : roots_) {
        head += d.prefix.empty() ? " xmlns" : " xmlns:";
        append_escaped(head, d.prefix, false);
        head += "=\"";
        append_escaped(head, d.uri, true);
        head.push_back('"');
    }
    // The needless declarations out, from the end so that earlier offsets hold.
    for (auto it = provisional_.rbegin(); it != provisional_.rend(); ++it)
        if (it->drop && it->in_root)
            root_rest_.erase(it->begin, it->end - it->begin);
    head += root_rest_.view();
    const bool drops_in_body =
        std::any_of(provisional_.begin(), provisional_.end(), [](const Provisional& p) { return p.drop && !p.in_root; });
    if (!drops_in_body && out.size() == 0 && out.position() == 0) {
        // The stream takes the text over, the head put in front in place.
        body_.insert(0, head);
        out.assign(body_.take());
        return true;
    }
    out.write(head.data(), head.size());
    std::size_t from = 0;
    for (const Provisional& p : provisional_) {
        if (!p.drop || p.in_root)
            continue;
        out.write(body_.data() + from, p.begin - from);
        from = p.end;
    }
    out.write(body_.data() + from, body_.size() - from);
    return true;
}



#if defined(__SSE2__)
namespace {

// True when the eight units at p are all printable ASCII that needs no escaping (the plain table's
// units: 0x20 to 0x7E but & < > ").
bool plain_eight(const char16_t* p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Signed compares: units from 0x8000 are negative and fail the first.
    __m128i ok = _mm_and_si128(_mm_cmpgt_epi16(v, _mm_set1_epi16(0x1F)), _mm_cmplt_epi16(v, _mm_set1_epi16(0x7F)));
    __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('&')), _mm_cmpeq_epi16(v, _mm_set1_epi16('<'))),
                                   _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('>')), _mm_cmpeq_epi16(v, _mm_set1_epi16('"'))));
    ok = _mm_andnot_si128(special, ok);
    return _mm_movemask_epi8(ok) == 0xFFFF;
}

// The eight ASCII units at p as eight bytes at to.
void narrow_eight(const char16_t* p, char* to)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(v, v));
}

} // namespace
#endif

namespace {

template <class Out>
void escape_into(Out& out, std::u16string_view text, bool attribute)
{
    // Runs of printable ASCII that need no escaping go in at once (names and most text); which
    // units they hold is looked up, one test a unit.
    static constexpr auto k_plain = [] {
        std::array<bool, 128> t{};
        for (int c = 0x20; c < 0x7F; ++c)
            t[std::size_t(c)] = c != '&' && c != '<' && c != '>' && c != '"';
        return t;
    }();
    auto plain = [](char16_t c) { return c < 0x80 && k_plain[c]; };
    const char16_t* const units = text.data();
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        if (plain(units[i])) {
            std::size_t end = i + 1;
#if defined(__SSE2__)
            // Eight units a test: a text's words go by in a few steps.
            while (end + 8 <= size && plain_eight(units + end))
                end += 8;
#endif
            while (end < size && plain(units[end]))
                ++end;
            std::size_t at = out.size();
            out.resize(at + (end - i));
            char* to = out.data() + at;
            std::size_t k = i;
#if defined(__SSE2__)
            for (; k + 8 <= end; k += 8, to += 8)
                narrow_eight(units + k, to);
#endif
            for (; k < end; ++k)
                *to++ = static_cast<char>(units[k]);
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

} // namespace

void append_escaped(std::string& out, std::u16string_view text, bool attribute)
{
    escape_into(out, text, attribute);
}

void append_escaped(PartText& out, std::u16string_view text, bool attribute)
{
    escape_into(out, text, attribute);
}

void write_tree(IOSCOPE* io, const TreeNode* root, Stream& out)
{
    Writer(io, out).run(root);
}

Emitter::Emitter(IOSCOPE* io) : impl_(std::make_unique<Impl>(io)) {}

Emitter::~Emitter() = default;

OutNode* Emitter::root(std::u16string_view uri, std::u16string_view prefix, std::u16string_view local)
{
    return impl_->root(uri, prefix, local);
}

bool Emitter::finish(Stream& out)
{
    return impl_->finish(out);
}

bool Emitter::gave_up() const
{
    return impl_->gave_up();
}

} // namespace xmlbind::impl
