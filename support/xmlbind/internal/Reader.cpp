#include "support/xmlbind/internal/Reader.h"

#include "support/xmlbind/Scopes.h"
#include "support/xmlbind/Stream.h"
#include "support/xmlbind/StrictNames.h"
#include "support/xmlbind/internal/Tree.h"
#include "support/xmlsafe/XmlSafe.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace xmlbind::impl {
namespace {

constexpr const char* k_mce = "http://schemas.openxmlformats.org/markup-compatibility/2006";
constexpr const char* k_xml_ns = "http://www.w3.org/XML/1998/namespace";

bool equal(const xmlChar* a, const char* b)
{
    return a && std::strcmp(reinterpret_cast<const char*>(a), b) == 0;
}

// Writes UTF-8 (valid: libxml2 checked it) as UTF-16 at out, which has room for n units (no
// more are ever needed); the units written. The ASCII run it starts with (most names and values
// are all ASCII) is widened without a check per unit.
std::size_t widen_utf8(char16_t* out, const xmlChar* p, std::size_t n)
{
    char16_t* d = out;
    const xmlChar* end = p + n;
    while (p < end && *p < 0x80)
        *d++ = static_cast<char16_t>(*p++);
    while (p < end) {
        std::uint32_t c = *p++;
        if (c >= 0x80) {
            int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
            c &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : 0x1F;
            while (extra-- > 0 && p < end)
                c = (c << 6) | (*p++ & 0x3F);
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            *d++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *d++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            *d++ = static_cast<char16_t>(c);
        }
    }
    return static_cast<std::size_t>(d - out);
}

// Appends UTF-8 (valid) as UTF-16.
void append_utf16(std::u16string& out, const xmlChar* p, std::size_t n)
{
    const std::size_t at = out.size();
    out.resize(at + n);
    out.resize(at + widen_utf8(out.data() + at, p, n));
}

std::u16string to_utf16(const xmlChar* p)
{
    std::u16string out;
    if (p)
        append_utf16(out, p, std::strlen(reinterpret_cast<const char*>(p)));
    return out;
}

bool only_white(std::u16string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// A node like the given one (name, parent and attributes), with room for its elements.
TreeNode* holder_like(CTSCOPE* in, const TreeNode* like, std::uint32_t elements)
{
    void* memory = in->allocate_aligned(sizeof(TreeNode), alignof(TreeNode));
    auto* holder = new (memory) TreeNode(&like->name(), like->parent(), false);
    holder->set_scope(in);
    holder->set_space(like->space());
    holder->reserve_attributes(like->count());
    for (std::uint32_t i = 0; i < like->count(); ++i)
        holder->add_attribute(static_cast<const ParsedAttr*>(like->item(i)));
    holder->reserve_children(elements, 0);
    return holder;
}

// The node the read makes of a flat record, under the parent (not yet among its children): the
// record's attributes and, for a leaf, its text; the space in force is the parent's, as the
// record has no xml:space of its own.
TreeNode* node_of(CTSCOPE* in, const sax::flat_batch& batch, const sax::flat_element& e, TreeNode* parent)
{
    const std::size_t n = e.attributes;
    auto* memory = static_cast<unsigned char*>(
        in->allocate_aligned(sizeof(TreeNode) + n * (sizeof(const ParsedAttr*) + sizeof(ParsedAttr)), alignof(TreeNode)));
    auto* node = new (memory) TreeNode(e.name, parent, false);
    node->set_scope(in);
    auto** table = reinterpret_cast<const ParsedAttr**>(memory + sizeof(TreeNode));
    auto* attrs = reinterpret_cast<ParsedAttr*>(table + n);
    node->use_attribute_room(n ? table : nullptr, e.attributes);
    for (std::uint32_t i = 0; i < e.attributes; ++i) {
        const sax::flat_attribute& a = batch.attributes[e.first_attribute + i];
        node->add_attribute(new (attrs + i) ParsedAttr(a.name, a.value));
    }
    node->set_space(parent ? parent->space() : std::u16string_view());
    if (!e.children && !e.text.empty())
        node->set_text_direct(e.text);
    return node;
}

enum class frame_kind { node, unwrap, alternate };

struct Frame {
    frame_kind kind = frame_kind::node;
    TreeNode* node = nullptr;    // node frames
    std::size_t target = 0;      // index of the node frame that takes children (self for node frames)
    bool selected = false;       // alternate content: a branch was taken
    std::size_t ns_mark = 0;
    std::size_t ignorable_mark = 0;
    std::size_t process_mark = 0;
    bool preserve = false;
    bool has_children = false;
    bool batch = false;       // the element whose children come in batches
    bool batch_child = false; // one of those children
    bool flat = false;        // kept as a flat record (see start_flat), not a node yet
    std::uint32_t flat_index = 0;
    std::vector<content_item> content; // node frames: text runs and elements in order
    std::u16string pending;            // text not yet closed into a run
};

// The open elements. Frames are reused level by level, so that their buffers are allocated once
// per depth and not once per element.
class FrameStack {
public:
    std::size_t size() const { return depth_; }
    bool empty() const { return depth_ == 0; }
    Frame& back() { return frames_[depth_ - 1]; }
    Frame& operator[](std::size_t i) { return frames_[i]; }
    Frame& push(frame_kind kind)
    {
        if (depth_ == frames_.size())
            frames_.emplace_back();
        Frame& f = frames_[depth_++];
        f.kind = kind;
        f.node = nullptr;
        f.target = 0;
        f.selected = false;
        f.preserve = false;
        f.has_children = false;
        f.batch = false;
        f.batch_child = false;
        f.flat = false;
        f.content.clear();
        f.pending.clear();
        return f;
    }
    // The frame stays valid until the next push.
    Frame& pop() { return frames_[--depth_]; }

private:
    std::vector<Frame> frames_;
    std::size_t depth_ = 0;
};

struct Reader {
    CTSCOPE* scope;      // where nodes go now: the main scope, or a batch's
    CTSCOPE* main_scope; // names and everything outside the batches
    const reader_options& options;
    void* ctxt = nullptr; // the parser context of the running callback
    std::string error;
    bool failed = false;
    TreeNode* root = nullptr;
    std::uint64_t nodes = 0;
    std::uint32_t skip_depth = 0;
    FrameStack stack;
    std::vector<std::pair<const xmlChar*, const xmlChar*>> ns_scope; // (prefix, URI) in scope
    std::vector<std::string> ignorable;                              // URIs
    std::vector<std::pair<std::string, std::string>> process_content; // (URI, local or "*")
    std::map<std::tuple<const xmlChar*, const xmlChar*, const xmlChar*>, const qname*> names;
    // The last names found, by where the parser keeps their texts (a part repeats a few names
    // thousands of times: most elements find theirs here, not in the map).
    struct RecentName {
        const xmlChar* uri = nullptr;
        const xmlChar* prefix = nullptr;
        const xmlChar* local = nullptr;
        const qname* name = nullptr;
    };
    std::array<RecentName, 64> recent_names{};
    // The last URI compared with the markup-compatibility one, and whether it was that.
    const char* last_uri = nullptr;
    bool last_uri_mce = false;
    std::map<std::string, bool> understood_cache;
    // Batches (options.batch): the frame of the element whose children they are, the scope of
    // the batch being read and how many children it holds.
    std::size_t batch_frame = 0;
    CTSCOPE* batch_scope = nullptr;
    std::uint32_t batched = 0;
    std::uint32_t batch_limit = 0; // children the batch being read takes
    // The batch being read while all its children are flat records (options.batch->take_flat);
    // once one is not, batch_nodes: the batch's children are nodes up to its end.
    std::unique_ptr<sax::flat_batch> flat;
    bool batch_nodes = false;
    const xmlChar* batch_uri = nullptr; // the batches' element's namespace, as the parser keeps it
    std::size_t flat_elements_seen = 0, flat_attributes_seen = 0; // the last flat batch's sizes
    // For a batch parsed apart: text other than layout among the batches' element's children,
    // and the line its end was met on.
    bool batch_text = false;
    int batch_end_line = 0;

    Reader(CTSCOPE* s, const reader_options& o) : scope(s), main_scope(s), options(o) {}

    void fail(std::string why)
    {
        if (failed)
            return;
        failed = true;
        error = std::move(why);
        if (ctxt)
            qv::xmlsafe::Abort(ctxt, error);
    }

    void fail_at(const std::string& why)
    {
        int line = ctxt ? xmlSAX2GetLineNumber(ctxt) : 0;
        fail(why + " (line " + std::to_string(line) + ")");
    }

    bool understood(const char* uri)
    {
        if (!uri || !*uri)
            return true;
        if (std::strcmp(uri, k_mce) == 0 || std::strcmp(uri, k_xml_ns) == 0)
            return true;
        auto it = understood_cache.find(uri);
        if (it != understood_cache.end())
            return it->second;
        bool known = false;
        if (options.io) {
            std::u16string u = transitional_uri(to_utf16(reinterpret_cast<const xmlChar*>(uri)));
            known = options.io->is_known_namespace(u.c_str());
        }
        understood_cache.emplace(uri, known);
        return known;
    }

    const char* resolve(std::string_view prefix)
    {
        for (auto it = ns_scope.rbegin(); it != ns_scope.rend(); ++it) {
            std::string_view p = it->first ? reinterpret_cast<const char*>(it->first) : "";
            if (p == prefix)
                return reinterpret_cast<const char*>(it->second);
        }
        return nullptr;
    }

    bool is_ignorable(const char* uri) const
    {
        if (!uri)
            return false;
        for (const std::string& u : ignorable)
            if (u == uri)
                return true;
        return false;
    }

    bool processes_content(const char* uri, const char* local) const
    {
        for (const auto& [u, l] : process_content)
            if (u == uri && (l == "*" || l == local))
                return true;
        return false;
    }

    bool is_mce(const char* uri)
    {
        if (uri != last_uri) {
            last_uri = uri;
            last_uri_mce = std::strcmp(uri, k_mce) == 0;
        }
        return last_uri_mce;
    }

    const qname* name_of(const xmlChar* uri, const xmlChar* prefix, const xmlChar* local)
    {
        const std::uintptr_t mix = reinterpret_cast<std::uintptr_t>(local) ^ (reinterpret_cast<std::uintptr_t>(uri) >> 3) ^
                                   (reinterpret_cast<std::uintptr_t>(prefix) >> 5);
        RecentName& recent = recent_names[(mix ^ (mix >> 7) ^ (mix >> 13)) % recent_names.size()];
        if (recent.name && recent.local == local && recent.uri == uri && recent.prefix == prefix)
            return recent.name;
        auto key = std::make_tuple(uri, prefix, local);
        auto it = names.find(key);
        const qname* name;
        if (it != names.end()) {
            name = it->second;
        } else {
            // Names are interned once each, so the Strict form's renaming costs nothing per element.
            std::u16string u = transitional_uri(to_utf16(uri)), p = to_utf16(prefix), l = to_utf16(local);
            name = main_scope->intern(u, p, l);
            names.emplace(key, name);
        }
        recent = RecentName{uri, prefix, local, name};
        return name;
    }

    std::u16string_view copy(std::u16string_view text) { return scope_copy(scope, text); }

    void flush_text(Frame& node_frame)
    {
        if (node_frame.pending.empty())
            return;
        node_frame.content.push_back(content_item{nullptr, copy(node_frame.pending)});
        node_frame.pending.clear();
    }

    static std::vector<std::string> tokens(const xmlChar* value, const xmlChar* end)
    {
        std::vector<std::string> out;
        std::string cur;
        for (const xmlChar* p = value; p < end; ++p) {
            if (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') {
                if (!cur.empty())
                    out.push_back(std::move(cur));
                cur.clear();
            } else {
                cur.push_back(static_cast<char>(*p));
            }
        }
        if (!cur.empty())
            out.push_back(std::move(cur));
        return out;
    }

    void start(const xmlChar* local, const xmlChar* prefix, const xmlChar* uri, int nb_namespaces,
               const xmlChar** namespaces, int nb_attributes, const xmlChar** attributes)
    {
        if (failed)
            return;
        if (skip_depth) {
            ++skip_depth;
            return;
        }
        if (stack.size() >= options.limits.max_depth)
            return fail_at("elements nest deeper than " + std::to_string(options.limits.max_depth));
        if (++nodes > options.limits.max_nodes)
            return fail_at("more than " + std::to_string(options.limits.max_nodes) + " elements");
        if (static_cast<std::uint32_t>(nb_attributes) > options.limits.max_attributes)
            return fail_at("more than " + std::to_string(options.limits.max_attributes) + " attributes on an element");
        if (batch_frame && options.batch->take_flat) {
            const Frame& top = stack.back();
            if (top.flat || (stack.size() - 1 == batch_frame && !batch_nodes)) {
                if (start_flat(local, prefix, uri, nb_namespaces, nb_attributes, attributes))
                    return;
                unflatten();
            }
        }

        std::size_t ns_mark = ns_scope.size();
        for (int i = 0; i < nb_namespaces; ++i)
            ns_scope.emplace_back(namespaces[2 * i], namespaces[2 * i + 1]);
        std::size_t ignorable_mark = ignorable.size();
        std::size_t process_mark = process_content.size();

        // Markup-compatibility attributes of this element apply to it and to what it holds.
        for (int i = 0; i < nb_attributes; ++i) {
            const xmlChar** a = attributes + 5 * i;
            if (!equal(a[2], k_mce))
                continue;
            auto list = tokens(a[3], a[4]);
            if (equal(a[0], "Ignorable")) {
                for (const auto& p : list)
                    if (const char* u = resolve(p))
                        ignorable.emplace_back(u);
            } else if (equal(a[0], "ProcessContent")) {
                for (const auto& t : list) {
                    auto colon = t.find(':');
                    if (colon == std::string::npos)
                        continue;
                    if (const char* u = resolve(t.substr(0, colon)))
                        process_content.emplace_back(u, t.substr(colon + 1));
                }
            } else if (equal(a[0], "MustUnderstand")) {
                for (const auto& p : list) {
                    const char* u = resolve(p);
                    if (u && !understood(u))
                        return fail_at("markup that must be understood: " + std::string(u));
                }
            }
        }

        auto push_frame = [&](frame_kind kind, std::size_t target) -> Frame& {
            Frame& f = stack.push(kind);
            f.target = target;
            f.ns_mark = ns_mark;
            f.ignorable_mark = ignorable_mark;
            f.process_mark = process_mark;
            return f;
        };
        auto skip = [&] {
            ns_scope.resize(ns_mark);
            ignorable.resize(ignorable_mark);
            process_content.resize(process_mark);
            skip_depth = 1;
        };

        const char* uri8 = reinterpret_cast<const char*>(uri);
        if (uri8 && is_mce(uri8)) {
            Frame* parent = stack.empty() ? nullptr : &stack.back();
            if (equal(local, "AlternateContent") && parent) {
                push_frame(frame_kind::alternate, parent->kind == frame_kind::node ? stack.size() - 1 : parent->target);
                return;
            }
            if ((equal(local, "Choice") || equal(local, "Fallback")) && parent &&
                parent->kind == frame_kind::alternate && !parent->selected) {
                bool take = true;
                if (equal(local, "Choice")) {
                    take = false;
                    for (int i = 0; i < nb_attributes; ++i) {
                        const xmlChar** a = attributes + 5 * i;
                        if (equal(a[0], "Requires") && !a[2]) {
                            take = true;
                            for (const auto& p : tokens(a[3], a[4])) {
                                const char* u = resolve(p);
                                if (!u || !understood(u))
                                    take = false;
                            }
                        }
                    }
                }
                if (take) {
                    parent->selected = true;
                    push_frame(frame_kind::unwrap, parent->target);
                    return;
                }
            }
            return skip();
        }
        if (uri8 && is_ignorable(uri8) && !understood(uri8)) {
            if (processes_content(uri8, reinterpret_cast<const char*>(local)) && !stack.empty()) {
                push_frame(frame_kind::unwrap, stack.back().kind == frame_kind::node ? stack.size() - 1 : stack.back().target);
                return;
            }
            return skip();
        }

        TreeNode* parent_node = nullptr;
        std::size_t parent_target = 0;
        if (!stack.empty()) {
            Frame& top = stack.back();
            parent_target = top.kind == frame_kind::node ? stack.size() - 1 : top.target;
            parent_node = stack[parent_target].node;
        } else if (root) {
            return fail_at("more than one document element");
        }
        const bool batch_child = batch_frame && parent_node && parent_target == batch_frame;
        if (batch_child) {
            if (!batch_scope && !(batch_scope = options.batch->open()))
                return fail("no memory for a batch of elements");
            scope = batch_scope;
        }
        // The node, its table of attributes, the attributes and their values (widened straight
        // into it, no more units than bytes) in one piece of the scope's memory. When a value is
        // too long to be read, each value takes its own piece, so that no room is taken for the
        // one refused below.
        static_assert(sizeof(TreeNode) % alignof(const ParsedAttr*) == 0 && alignof(const ParsedAttr*) <= alignof(TreeNode));
        static_assert(sizeof(const ParsedAttr*) % alignof(ParsedAttr) == 0 && alignof(ParsedAttr) <= alignof(TreeNode));
        static_assert(sizeof(ParsedAttr) % alignof(char16_t) == 0);
        const std::size_t most = options.limits.max_attribute_length;
        const auto attr_count = static_cast<std::size_t>(nb_attributes);
        std::size_t value_bytes = 0;
        bool values_apart = false;
        for (int i = 0; i < nb_attributes; ++i) {
            const auto bytes = static_cast<std::size_t>(attributes[5 * i + 4] - attributes[5 * i + 3]);
            if (bytes / 3 > most) {
                values_apart = true;
                value_bytes = 0;
                break;
            }
            value_bytes += bytes;
        }
        const std::size_t fixed = sizeof(TreeNode) + attr_count * (sizeof(const ParsedAttr*) + sizeof(ParsedAttr));
        auto* memory = static_cast<unsigned char*>(
            scope->allocate_aligned(fixed + value_bytes * sizeof(char16_t), alignof(TreeNode)));
        char16_t* value_room = reinterpret_cast<char16_t*>(memory + fixed);
        auto* node = new (memory) TreeNode(name_of(uri, prefix, local), parent_node, false);
        node->set_scope(scope);
        auto** attr_table = reinterpret_cast<const ParsedAttr**>(memory + sizeof(TreeNode));
        auto* attrs = nb_attributes ? reinterpret_cast<ParsedAttr*>(attr_table + attr_count) : nullptr;
        node->use_attribute_room(nb_attributes ? attr_table : nullptr, static_cast<std::uint32_t>(nb_attributes));
        for (int i = 0; i < nb_namespaces; ++i)
            node->add_ns_decl(copy(to_utf16(namespaces[2 * i])), copy(to_utf16(namespaces[2 * i + 1])));

        bool preserve = parent_node ? stack[parent_target].preserve : false;
        std::u16string_view space = parent_node ? parent_node->space() : std::u16string_view();
        for (int i = 0; i < nb_attributes; ++i) {
            const xmlChar** a = attributes + 5 * i;
            const char* auri = reinterpret_cast<const char*>(a[2]);
            if (auri && (is_mce(auri) || (is_ignorable(auri) && !understood(auri))))
                continue;
            const std::size_t bytes = static_cast<std::size_t>(a[4] - a[3]);
            // No fewer units than a third of the bytes: a value that long is refused unread.
            if (bytes / 3 > most)
                return fail_at("an attribute value longer than " + std::to_string(most));
            std::u16string_view stored;
            if (bytes) {
                char16_t* units = value_room;
                if (values_apart)
                    units = static_cast<char16_t*>(scope->allocate_aligned(bytes * sizeof(char16_t), alignof(char16_t)));
                else
                    value_room += bytes;
                stored = std::u16string_view(units, widen_utf8(units, a[3], bytes));
            }
            if (stored.size() > most)
                return fail_at("an attribute value longer than " + std::to_string(most));
            const qname* name = name_of(a[2], a[1], a[0]);
            if (auri && std::strcmp(auri, k_xml_ns) == 0 && equal(a[0], "space")) {
                space = stored;
                preserve = stored == u"preserve";
            }
            node->add_attribute(new (attrs + i) ParsedAttr(name, stored));
        }
        node->set_space(space);

        if (parent_node) {
            Frame& pf = stack[parent_target];
            flush_text(pf);
            pf.has_children = true;
            pf.content.push_back(content_item{node, {}});
        } else {
            root = node;
        }
        Frame& f = push_frame(frame_kind::node, stack.size());
        f.node = node;
        f.preserve = preserve;
        f.batch_child = batch_child;
        if (options.batch && stack.size() == 2 && parent_node == root && node->name().uri == root->name().uri &&
            node->name().local == options.batch->local) {
            f.batch = true;
            batch_frame = 1;
            batch_uri = uri;
            begin_batches();
        }
    }

    // A child of the batches' element, or an element inside one kept so, kept as a flat record
    // where its node would follow from the record alone: of the batches' element's namespace,
    // without namespace declarations or qualified attributes (so without markup compatibility or
    // xml:space), not after text of its parent. False (nothing done) for any other; true also
    // when the read failed on it, as the node's making would have.
    bool start_flat(const xmlChar* local, const xmlChar* prefix, const xmlChar* uri, int nb_namespaces,
                    int nb_attributes, const xmlChar** attributes)
    {
        if (nb_namespaces || !uri || !batch_uri)
            return false;
        if (uri != batch_uri && std::strcmp(reinterpret_cast<const char*>(uri), reinterpret_cast<const char*>(batch_uri)) != 0)
            return false;
        for (int i = 0; i < nb_attributes; ++i)
            if (attributes[5 * i + 2])
                return false;
        Frame& parent = stack.back();
        if (parent.flat && !parent.pending.empty())
            return false;
        const bool row = !parent.flat;
        if (row) {
            if (!batch_scope && !(batch_scope = options.batch->open())) {
                fail("no memory for a batch of elements");
                return true;
            }
            scope = batch_scope;
            if (!flat) {
                flat = std::make_unique<sax::flat_batch>();
                flat->element = parent.node;
                flat->elements.reserve(flat_elements_seen);
                flat->attributes.reserve(flat_attributes_seen);
            }
        }
        // The values widened into one piece of the batch's memory, under the checks (and in the
        // words) of a node's making.
        const std::size_t most = options.limits.max_attribute_length;
        std::size_t value_bytes = 0;
        bool values_apart = false;
        for (int i = 0; i < nb_attributes; ++i) {
            const auto bytes = static_cast<std::size_t>(attributes[5 * i + 4] - attributes[5 * i + 3]);
            if (bytes / 3 > most) {
                values_apart = true;
                value_bytes = 0;
                break;
            }
            value_bytes += bytes;
        }
        char16_t* value_room = value_bytes
            ? static_cast<char16_t*>(scope->allocate_aligned(value_bytes * sizeof(char16_t), alignof(char16_t)))
            : nullptr;
        const auto first_attribute = static_cast<std::uint32_t>(flat->attributes.size());
        for (int i = 0; i < nb_attributes; ++i) {
            const xmlChar** a = attributes + 5 * i;
            const std::size_t bytes = static_cast<std::size_t>(a[4] - a[3]);
            if (bytes / 3 > most) {
                fail_at("an attribute value longer than " + std::to_string(most));
                return true;
            }
            std::u16string_view stored;
            if (bytes) {
                char16_t* units = value_room;
                if (values_apart)
                    units = static_cast<char16_t*>(scope->allocate_aligned(bytes * sizeof(char16_t), alignof(char16_t)));
                else
                    value_room += bytes;
                stored = std::u16string_view(units, widen_utf8(units, a[3], bytes));
            }
            if (stored.size() > most) {
                fail_at("an attribute value longer than " + std::to_string(most));
                return true;
            }
            flat->attributes.push_back(sax::flat_attribute{name_of(a[2], a[1], a[0]), stored});
        }
        const auto index = static_cast<std::uint32_t>(flat->elements.size());
        sax::flat_element& e = flat->elements.emplace_back();
        e.name = name_of(uri, prefix, local);
        e.first_attribute = first_attribute;
        e.attributes = static_cast<std::uint32_t>(nb_attributes);
        if (row) {
            flush_text(parent);
        } else {
            sax::flat_element& up = flat->elements[parent.flat_index];
            e.depth = up.depth + 1;
            ++up.children;
        }
        parent.has_children = true;
        const bool preserve = parent.preserve;
        const std::size_t ns_mark = ns_scope.size(), ignorable_mark = ignorable.size(), process_mark = process_content.size();
        Frame& f = stack.push(frame_kind::node);
        f.target = stack.size() - 1;
        f.ns_mark = ns_mark;
        f.ignorable_mark = ignorable_mark;
        f.process_mark = process_mark;
        f.preserve = preserve;
        f.flat = true;
        f.flat_index = index;
        f.batch_child = row;
        return true;
    }

    // A flat record's element ended.
    void end_flat()
    {
        Frame& f = stack.pop();
        if (!f.has_children) {
            if (f.pending.size() > options.limits.max_text_length)
                return fail_at("a text longer than " + std::to_string(options.limits.max_text_length));
            if (!f.pending.empty())
                flat->elements[f.flat_index].text = copy(f.pending);
            f.pending.clear();
        }
        end_batch_child(f);
    }

    // The batch's flat records made into the nodes and frames the read would have had by now:
    // the ended children among their parents' children, the open ones (the elements of the
    // frames kept flat) in their frames; what follows in the batch is read into nodes.
    // Only the order of the batches' element's own text among its children is not kept, which
    // nothing reads: the batch takes its elements and leaves its text.
    void unflatten()
    {
        batch_nodes = true;
        std::unique_ptr<sax::flat_batch> rows = std::move(flat);
        if (!rows)
            return;
        Frame& holder = stack[batch_frame];
        std::vector<TreeNode*> path; // the nodes of the elements around the next one, by depth
        std::vector<Frame*> open;    // their frames, null for those that ended
        std::size_t next_open = batch_frame + 1;
        for (std::uint32_t i = 0; i < rows->elements.size(); ++i) {
            const sax::flat_element& e = rows->elements[i];
            path.resize(e.depth);
            open.resize(e.depth);
            TreeNode* parent = e.depth ? path.back() : holder.node;
            Frame* parent_frame = e.depth ? open.back() : &holder;
            TreeNode* node = node_of(batch_scope, *rows, e, parent);
            Frame* own = nullptr;
            if (next_open < stack.size() && stack[next_open].flat && stack[next_open].flat_index == i) {
                own = &stack[next_open++];
                own->node = node;
                own->flat = false;
            }
            if (parent_frame)
                parent_frame->content.push_back(content_item{node, {}});
            else
                parent->add_child(node, false);
            path.push_back(node);
            open.push_back(own);
        }
    }

    // A node like the given one (name, parent and attributes) holding the frame's elements.
    TreeNode* holder_of(CTSCOPE* in, const TreeNode* like, const std::vector<content_item>& content, std::size_t leave_out)
    {
        std::uint32_t elements = 0;
        for (std::size_t i = 0; i + leave_out < content.size(); ++i)
            elements += content[i].element ? 1 : 0;
        TreeNode* holder = holder_like(in, like, elements);
        for (std::size_t i = 0; i + leave_out < content.size(); ++i)
            if (content[i].element)
                holder->add_child(static_cast<TreeNode*>(content[i].element), false);
        return holder;
    }

    // The document element as read so far (without the element just started).
    void begin_batches()
    {
        if (options.batch->begin && !options.batch->begin(holder_of(main_scope, root, stack[0].content, 1)))
            fail_at("the part was refused before its " + std::string(options.batch->local.begin(), options.batch->local.end()) + " element");
    }

    // Hands the children read since the last batch over; their nodes go with the batch's scope.
    void flush_batch()
    {
        Frame& parent = stack[batch_frame];
        CTSCOPE* in = batch_scope;
        batch_scope = nullptr;
        batched = 0;
        batch_nodes = false;
        std::unique_ptr<sax::flat_batch> rows = std::move(flat);
        if (!in)
            return;
        if (rows) {
            // Every child a flat record: no nodes were made.
            parent.content.clear();
            flat_elements_seen = rows->elements.size();
            flat_attributes_seen = rows->attributes.size();
            const int line = ctxt ? xmlSAX2GetLineNumber(ctxt) : 0;
            if (!options.batch->take_flat(std::move(rows), line))
                fail(refused_batch(line));
            return;
        }
        TreeNode* holder = holder_of(in, parent.node, parent.content, 0);
        parent.content.clear();
        const int line = ctxt ? xmlSAX2GetLineNumber(ctxt) : 0;
        if (!options.batch->take(holder, line))
            fail(refused_batch(line));
    }

    // After the parse stopped at damage (malformed XML, a source that broke): the children of
    // the batch being read that ended before it are handed over as a last batch, as those of
    // the batches before it were; the child the damage cut is not.
    void take_ended_children(int line)
    {
        ctxt = nullptr; // the parser is gone
        if (failed || !batch_frame || !batch_scope || batch_frame >= stack.size())
            return;
        if (flat)
            unflatten();
        Frame& parent = stack[batch_frame];
        std::size_t leave = 0;
        for (std::size_t k = batch_frame + 1; k < stack.size(); ++k)
            if (stack[k].kind == frame_kind::node) {
                if (!parent.content.empty() && parent.content.back().element == stack[k].node)
                    leave = 1;
                break;
            }
        bool any = false;
        for (std::size_t i = 0; i + leave < parent.content.size() && !any; ++i)
            any = parent.content[i].element != nullptr;
        if (!any)
            return;
        CTSCOPE* in = std::exchange(batch_scope, nullptr);
        TreeNode* holder = holder_of(in, parent.node, parent.content, leave);
        parent.content.clear();
        (void)options.batch->take(holder, line);
    }

    void end()
    {
        if (failed)
            return;
        if (skip_depth) {
            --skip_depth;
            return;
        }
        if (stack.empty())
            return;
        if (stack.back().batch && stack.back().kind == frame_kind::node) {
            batch_end_line = ctxt ? xmlSAX2GetLineNumber(ctxt) : 0;
            // The last batch, before the element's own end.
            flush_batch();
            batch_frame = 0;
            if (failed)
                return;
        }
        if (stack.back().flat)
            return end_flat();
        Frame& f = stack.pop();
        ns_scope.resize(f.ns_mark);
        ignorable.resize(f.ignorable_mark);
        process_content.resize(f.process_mark);
        if (f.kind != frame_kind::node)
            return;
        if (!f.has_children && f.content.empty()) {
            // A leaf (most elements of a large part): its text is its own, nothing to order.
            if (f.pending.size() > options.limits.max_text_length)
                return fail_at("a text longer than " + std::to_string(options.limits.max_text_length));
            if (!f.pending.empty())
                f.node->set_text_direct(copy(f.pending));
            f.pending.clear();
            end_batch_child(f);
            return;
        }
        flush_text(f);
        TreeNode* node = f.node;
        bool any_text = false, all_white = true;
        std::size_t text_units = 0;
        for (const content_item& c : f.content) {
            if (!c.element) {
                any_text = true;
                text_units += c.text.size();
                if (!only_white(c.text))
                    all_white = false;
            }
        }
        if (text_units > options.limits.max_text_length)
            return fail_at("a text longer than " + std::to_string(options.limits.max_text_length));
        bool mixed = f.has_children && any_text && (!all_white || f.preserve);
        std::uint32_t elements = 0;
        for (const content_item& c : f.content)
            elements += c.element ? 1 : 0;
        node->reserve_children(elements, mixed ? static_cast<std::uint32_t>(f.content.size()) : 0);
        for (const content_item& c : f.content) {
            if (c.element)
                node->add_child(static_cast<TreeNode*>(c.element), mixed);
            else if (!f.has_children || mixed)
                node->add_text(c.text, mixed);
        }
        end_batch_child(f);
    }

    // A child of the batches' element ended: the batch is handed over once it holds its count.
    void end_batch_child(const Frame& f)
    {
        if (f.batch_child) {
            scope = main_scope;
            const std::uint32_t size = options.batch->size;
            if (batch_limit == 0)
                batch_limit = options.batch->first ? std::min(options.batch->first, size) : size;
            if (++batched >= batch_limit) {
                batch_limit = batch_limit >= size / 2 ? size : batch_limit * 2;
                flush_batch();
            }
        }
    }

    void characters(const xmlChar* ch, int len)
    {
        if (failed || skip_depth || stack.empty())
            return;
        Frame& top = stack.back();
        // Text beside an element's children: their order is kept, which a flat record cannot.
        if (top.flat && top.has_children)
            unflatten();
        Frame& target = top.kind == frame_kind::node ? top : stack[top.target];
        if (top.kind != frame_kind::node) {
            // Text between markup-compatibility elements: kept only when it is more than layout.
            std::u16string t;
            append_utf16(t, ch, static_cast<std::size_t>(len));
            if (!only_white(t))
                target.pending += t;
            return;
        }
        const std::size_t before = target.pending.size();
        append_utf16(target.pending, ch, static_cast<std::size_t>(len));
        if (batch_frame && stack.size() - 1 == batch_frame && !batch_text)
            batch_text = !only_white(std::u16string_view(target.pending).substr(before));
        if (target.pending.size() > options.limits.max_text_length)
            fail_at("a text longer than " + std::to_string(options.limits.max_text_length));
    }
};

Reader* reader_of(void* ctx)
{
    auto* r = static_cast<Reader*>(qv::xmlsafe::UserData(ctx));
    r->ctxt = ctx;
    return r;
}

void on_start(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri, int nb_namespaces,
              const xmlChar** namespaces, int nb_attributes, int, const xmlChar** attributes)
{
    try {
        reader_of(ctx)->start(local, prefix, uri, nb_namespaces, namespaces, nb_attributes, attributes);
    } catch (const std::bad_alloc&) {
        reader_of(ctx)->fail("out of memory");
    }
}

void on_end(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
{
    try {
        reader_of(ctx)->end();
    } catch (const std::bad_alloc&) {
        reader_of(ctx)->fail("out of memory");
    }
}

void on_characters(void* ctx, const xmlChar* ch, int len)
{
    try {
        reader_of(ctx)->characters(ch, len);
    } catch (const std::bad_alloc&) {
        reader_of(ctx)->fail("out of memory");
    }
}

void on_subset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
{
    reader_of(ctx)->fail_at("a document type declaration is not allowed");
}

// Only UTF-8 and UTF-16 are accepted, whatever libxml2 could decode.
bool supported_encoding(std::span<const std::uint8_t> b, std::string& why)
{
    if (b.size() >= 4 && ((b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) ||
                          (b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0))) {
        why = "UTF-32 is not supported";
        return false;
    }
    if (b.size() >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF)))
        return true;
    std::size_t start = b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF ? 3 : 0;
    std::string head(reinterpret_cast<const char*>(b.data()) + start, std::min<std::size_t>(b.size() - start, 256));
    if (head.rfind("<?xml", 0) != 0)
        return true;
    auto close = head.find("?>");
    std::string decl = head.substr(0, close);
    auto pos = decl.find("encoding");
    if (pos == std::string::npos)
        return true;
    auto q = decl.find_first_of("\"'", pos);
    if (q == std::string::npos)
        return true;
    auto q2 = decl.find(decl[q], q + 1);
    std::string enc = decl.substr(q + 1, q2 == std::string::npos ? std::string::npos : q2 - q - 1);
    std::transform(enc.begin(), enc.end(), enc.begin(), [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    if (enc == "utf-8" || enc == "utf8" || enc == "utf-16" || enc == "utf-16le" || enc == "utf-16be")
        return true;
    why = "the encoding " + enc + " is not supported (only UTF-8 and UTF-16)";
    return false;
}

// What a refused document type declaration declares, for the reason given: entities (the way
// to an expansion bomb) or external ones (the way to other files and the network).
std::string what_the_declaration_holds(std::span<const std::uint8_t> bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 1u << 20));
    const std::size_t end = text.find("]>");
    const std::string_view subset = text.substr(0, end);
    bool external = false;
    bool any = false;
    for (std::size_t at = subset.find("<!ENTITY"); at != std::string_view::npos; at = subset.find("<!ENTITY", at + 1)) {
        any = true;
        const std::string_view decl = subset.substr(at, subset.find('>', at) - at);
        external = external || decl.find("SYSTEM") != std::string_view::npos || decl.find("PUBLIC") != std::string_view::npos;
    }
    if (external)
        return ": it declares an external entity, and none is ever loaded";
    if (any)
        return ": it declares entities, and none is ever expanded";
    return {};
}

} // namespace

namespace {

// The slices of bytes in memory.
class SpanSlices final : public Source {
public:
    explicit SpanSlices(std::span<const std::uint8_t> bytes) : rest_(bytes) {}
    std::span<const std::uint8_t> next() override
    {
        const std::size_t n = std::min<std::size_t>(64 * 1024, rest_.size());
        const std::span<const std::uint8_t> slice = rest_.first(n);
        rest_ = rest_.subspan(n);
        return slice;
    }

private:
    std::span<const std::uint8_t> rest_;
};

// The part's slices as the parser takes them, under the reader's own checks: its size against
// the limit as it is read (no size is trusted beforehand) and its encoding from its first bytes.
// The bytes before the document element are kept for the reason a refused declaration gets.
class CheckedSource final : public qv::xmlsafe::ByteSource {
public:
    CheckedSource(Source& in, std::uint64_t limit, const Reader& reader) : in_(in), limit_(limit), reader_(reader) {}

    std::span<const std::uint8_t> Next() override
    {
        if (failed)
            return {};
        std::span<const std::uint8_t> slice = in_.next();
        if (first_) {
            first_ = false;
            // The encoding is told from a byte order mark and the declaration's first 256 bytes.
            constexpr std::size_t kHead = 3 + 256;
            if (!slice.empty() && slice.size() < kHead && !in_.failed()) {
                head_.assign(slice.begin(), slice.end());
                while (head_.size() < kHead) {
                    const std::span<const std::uint8_t> more = in_.next();
                    if (more.empty())
                        break;
                    head_.insert(head_.end(), more.begin(), more.end());
                }
                slice = head_;
            }
            std::string why;
            if (!in_.failed() && !supported_encoding(slice, why))
                return fail(std::move(why));
        }
        if (in_.failed())
            return fail(in_.why());
        total_ += slice.size();
        if (total_ > limit_)
            return fail("the part is larger than " + std::to_string(limit_) + " bytes");
        if (!reader_.root && prolog_.size() < kProlog)
            prolog_.insert(prolog_.end(), slice.begin(), slice.begin() + std::min(slice.size(), kProlog - prolog_.size()));
        return slice;
    }

    std::span<const std::uint8_t> prolog() const { return prolog_; }

private:
    static constexpr std::size_t kProlog = 1u << 20;

    std::span<const std::uint8_t> fail(std::string why)
    {
        failed = true;
        reason = std::move(why);
        return {};
    }

    Source& in_;
    const std::uint64_t limit_;
    const Reader& reader_;
    bool first_ = true;
    std::uint64_t total_ = 0;
    std::vector<std::uint8_t> head_;
    std::vector<std::uint8_t> prolog_;
};


xmlSAXHandler reader_sax()
{
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = on_start;
    sax.endElementNs = on_end;
    sax.characters = on_characters;
    sax.cdataBlock = on_characters;
    sax.internalSubset = on_subset; // a document type declaration is refused, not just left unexpanded
    return sax;
}

qv::xmlsafe::Options safe_options(const reader_options& options)
{
    qv::xmlsafe::Options safe;
    safe.maxDepth = static_cast<int>(options.limits.max_depth) + 1; // our own check reports first
    return safe;
}

std::atomic<std::uint64_t> g_parsed_apart{0};

// The memory and names of a batch parsed apart, until it is handed over: the batch's own scope
// is only made then, in order, where the batches are handed over.
class ScratchScope final : public CTSCOPE {
public:
    ScratchScope() = default;
    ScratchScope(const ScratchScope&) = delete;
    ScratchScope& operator=(const ScratchScope&) = delete;
    ~ScratchScope() override
    {
        for (A_auto* object : adopted_)
            object->destroy();
    }
    void destroy() override { delete this; }
    void adopt(A_auto* object) override
    {
        if (object)
            adopted_.push_back(object);
    }
    A_CT_base* create_object(std::uint32_t) override { return nullptr; }
    void* allocate(std::size_t bytes) override
    {
        return bytes >= (1u << 20) ? nullptr : allocate_aligned(bytes, alignof(std::max_align_t));
    }
    void* allocate_aligned(std::size_t bytes, std::size_t align) override
    {
        std::size_t at = (used_ + align - 1) & ~(align - 1);
        if (blocks_.empty() || at + bytes > size_) {
            size_ = std::max<std::size_t>(bytes + align, 256 * 1024);
            blocks_.emplace_back(new std::max_align_t[size_ / sizeof(std::max_align_t) + 1]);
            used_ = 0;
            at = 0;
        }
        auto* base = reinterpret_cast<unsigned char*>(blocks_.back().get());
        const auto address = reinterpret_cast<std::uintptr_t>(base + at);
        const std::size_t pad = ((address + align - 1) & ~(std::uintptr_t(align) - 1)) - address;
        used_ = at + pad + bytes;
        return base + at + pad;
    }
    const qname* intern(std::u16string_view uri, std::u16string_view prefix, std::u16string_view local) override
    {
        for (const qname* name : names_)
            if (name->uri == uri && name->prefix == prefix && name->local == local)
                return name;
        auto* name = new (allocate_aligned(sizeof(scratch_name), alignof(scratch_name)))
            scratch_name{qname{scope_copy(this, uri), scope_copy(this, prefix), scope_copy(this, local)}, nullptr};
        names_.push_back(&name->name);
        return &name->name;
    }

    // The name of the scope as another scope interns it, found once.
    static const qname* name_in(const qname* name, CTSCOPE* scope)
    {
        auto* own = reinterpret_cast<scratch_name*>(const_cast<qname*>(name));
        if (!own->in)
            own->in = scope->intern(name->uri, name->prefix, name->local);
        return own->in;
    }

private:
    struct scratch_name {
        qname name; // first: the name's address is the record's
        const qname* in;
    };
    static_assert(std::is_standard_layout_v<scratch_name>);

    std::vector<std::unique_ptr<std::max_align_t[]>> blocks_;
    std::size_t used_ = 0, size_ = 0;
    std::vector<const qname*> names_;
    std::vector<A_auto*> adopted_;
};

// One batch's bytes, parsed apart, and what came of it.
struct SplitChunk {
    std::vector<std::uint8_t> input; // the wrapper's start, the batch's bytes, the wrapper's end
    std::size_t raw_begin = 0, raw_end = 0; // the batch's bytes in input
    std::uint32_t limit = 0;  // children the batch takes
    std::uint32_t rows = 0;   // children found in its bytes
    bool last = false;        // the bytes end where the element does
    bool bad = false;         // bytes no batch parsed apart reads as the whole part would
    bool done = false;
    bool ok = false;
    std::unique_ptr<ScratchScope> scope;
    std::unique_ptr<sax::flat_batch> flat;
    int line = 0;     // where the batch was taken, a line of its bytes (from 1)
    int end_line = 0; // where its bytes end
    std::uint64_t elements = 0;

    std::span<const std::uint8_t> raw() const { return std::span(input).subspan(raw_begin, raw_end - raw_begin); }
};

// What a batch parsed apart takes from the part's reader: its limits, its namespaces and the
// markup-compatibility rules in force where the batches' element starts.
struct SplitContext {
    reader_options options;
    std::u16string_view local;
    std::vector<std::string> ignorable;
    std::vector<std::pair<std::string, std::string>> process_content;
    std::map<std::string, bool> understood;
};

// Parses one batch's bytes inside a copy of the elements around them; ok when they come out as
// one batch of flat records only, of the expected children, without text beside them.
void parse_chunk(const SplitContext& in, SplitChunk& chunk)
{
    chunk.scope = std::make_unique<ScratchScope>();
    ScratchScope* scratch = chunk.scope.get();
    bool other = false; // a batch of nodes, or more than one
    batch_hook hook;
    hook.local = in.local;
    hook.size = chunk.limit;
    hook.begin = [](TreeNode*) { return true; };
    hook.open = [scratch]() -> CTSCOPE* { return scratch; };
    hook.take = [&other](TreeNode*, int) {
        other = true;
        return false;
    };
    hook.take_flat = [&](std::unique_ptr<sax::flat_batch> batch, int line) {
        if (chunk.flat) {
            other = true;
            return false;
        }
        chunk.flat = std::move(batch);
        chunk.line = line;
        return true;
    };
    reader_options options = in.options;
    options.batch = &hook;
    Reader reader(scratch, options);
    reader.ignorable = in.ignorable;
    reader.process_content = in.process_content;
    reader.understood_cache = in.understood;
    xmlSAXHandler sax = reader_sax();
    const qv::xmlsafe::XmlResult result = qv::xmlsafe::ParseSax(chunk.input, "part", sax, &reader, safe_options(in.options));
    if (!result || reader.failed || other || reader.batch_text || !chunk.flat || !reader.root)
        return;
    std::uint32_t rows = 0;
    for (const sax::flat_element& e : chunk.flat->elements)
        rows += e.depth == 0 ? 1 : 0;
    if (rows != chunk.rows)
        return;
    chunk.elements = reader.nodes - 2; // the elements around the batch
    chunk.end_line = reader.batch_end_line;
    chunk.ok = true;
}

// The part's bytes on their way to the parser, with the batches' element's children cut into
// the bytes of each batch where that element starts (as "<name>", the parser having read up
// to it alone), parsed apart on worker threads and handed over in order as the parser would
// have. The first batch that does not come out the same way, and everything after it, goes to
// the parser as it came, with its line and counts where the batches before took them: the
// part then reads, fails and reports as without the cut.
class RowSplitter final : public qv::xmlsafe::ByteSource {
public:
    RowSplitter(qv::xmlsafe::ByteSource& in, Reader& reader) : in_(in), reader_(reader)
    {
        const batch_hook* hook = reader.options.batch;
        if (!hook || !hook->workers || !hook->take_flat || !hook->open || hook->child.empty() ||
            !ascii(hook->local) || !ascii(hook->child))
            state_ = state::pass;
        else {
            start_tag_ = "<" + std::string(hook->local.begin(), hook->local.end()) + ">";
            child_tag_ = "<" + std::string(hook->child.begin(), hook->child.end());
            end_tag_ = "</" + start_tag_.substr(1);
        }
    }

    ~RowSplitter() override { stop_workers(); }

    std::span<const std::uint8_t> Next() override
    {
        if (state_ == state::head)
            return head();
        if (state_ == state::region) {
            state_ = state::pass;
            if (can_split())
                split_guarded();
        }
        return pass();
    }

private:
    enum class state { head, region, pass };

    static bool ascii(std::u16string_view name)
    {
        return std::all_of(name.begin(), name.end(), [](char16_t c) { return c > ' ' && c < 0x7F; });
    }

    // Up to and with the batches' element's start tag, which the parser then reads alone.
    std::span<const std::uint8_t> head()
    {
        for (;;) {
            const std::string_view held(reinterpret_cast<const char*>(held_.data()) + at_, held_.size() - at_);
            const std::size_t found = held.find(start_tag_, std::min(scanned_, held.size()));
            if (found != std::string_view::npos) {
                state_ = state::region;
                scanned_ = 0;
                return give(found + start_tag_.size());
            }
            scanned_ = held.size() >= start_tag_.size() ? held.size() - start_tag_.size() + 1 : 0;
            if (held.size() >= 64 * 1024) {
                const std::size_t n = scanned_;
                scanned_ = 0;
                return give(n);
            }
            if (!read_more()) {
                state_ = state::pass;
                return pass();
            }
        }
    }

    // The next n held bytes for the parser (held until the next call).
    std::span<const std::uint8_t> give(std::size_t n)
    {
        const std::span<const std::uint8_t> slice = std::span<const std::uint8_t>(held_).subspan(at_, n);
        at_ += n;
        return slice;
    }

    // The held bytes, then the source's own slices.
    std::span<const std::uint8_t> pass()
    {
        if (at_ < held_.size())
            return give(std::min<std::size_t>(held_.size() - at_, 256 * 1024));
        held_.clear();
        at_ = 0;
        if (reader_.failed)
            return {}; // stopped where the batches were handed over, as in a callback
        std::span<const std::uint8_t> slice = in_.Next();
        if (slice.empty() && in_.failed) {
            failed = true;
            reason = in_.reason;
        }
        return slice;
    }

    // More of the source's bytes held; false at its end or failure.
    bool read_more()
    {
        if (source_ended_)
            return false;
        if (at_ > 0 && at_ * 2 >= held_.size()) {
            held_.erase(held_.begin(), held_.begin() + std::ptrdiff_t(at_));
            region_ -= std::min(region_, at_);
            scan_ -= std::min(scan_, at_);
            at_ = 0;
        }
        const std::span<const std::uint8_t> slice = in_.Next();
        if (slice.empty()) {
            source_ended_ = true;
            return false;
        }
        held_.insert(held_.end(), slice.begin(), slice.end());
        return true;
    }

    xmlParserCtxtPtr ctxt() const { return static_cast<xmlParserCtxtPtr>(reader_.ctxt); }

    // Whether the parser stands right inside the batches' element, before any child, with
    // nothing of the input left unread, in UTF-8 and with nothing in force the wrapper of a
    // batch parsed apart would not give.
    bool can_split()
    {
        Reader& r = reader_;
        xmlParserCtxtPtr c = ctxt();
        if (!c || !c->input || r.failed || r.skip_depth || r.batch_frame != 1 || r.stack.size() != 2 || !r.root)
            return false;
        const Frame& frame = r.stack[1];
        if (!frame.batch || frame.kind != frame_kind::node || frame.has_children || !frame.content.empty() ||
            frame.preserve || r.stack[0].preserve || r.batch_scope || r.flat || r.batched || r.batch_nodes)
            return false;
        if (!frame.node->space().empty() || (c->input->buf && c->input->buf->encoder) || c->input->cur != c->input->end)
            return false;
        // The wrapper: the document element as named, with the namespaces in force.
        std::string wrapper = "<" + qvwin_utf8(r.root->name().prefix, r.root->name().local);
        for (const auto& [prefix, uri] : r.ns_scope) {
            wrapper += prefix ? " xmlns:" + std::string(reinterpret_cast<const char*>(prefix)) : std::string(" xmlns");
            wrapper += "=\"";
            for (const xmlChar* p = uri; p && *p; ++p)
                wrapper += *p == '&' ? "&amp;" : *p == '<' ? "&lt;" : *p == '"' ? "&quot;" : std::string(1, char(*p));
            wrapper += "\"";
        }
        prefix_ = wrapper + ">" + start_tag_;
        suffix_ = "</" + start_tag_.substr(1) + "</" + qvwin_utf8(r.root->name().prefix, r.root->name().local) + ">";
        context_.options = r.options;
        context_.options.batch = nullptr;
        context_.local = r.options.batch->local;
        context_.ignorable = r.ignorable;
        context_.process_content = r.process_content;
        context_.understood = r.understood_cache;
        return true;
    }

    static std::string qvwin_utf8(std::u16string_view prefix, std::u16string_view local)
    {
        std::string out;
        auto add = [&out](std::u16string_view text) {
            for (char16_t ch : text)
                out += ch < 0x80 ? char(ch) : '?';
        };
        if (!prefix.empty()) {
            add(prefix);
            out += ':';
        }
        add(local);
        return out;
    }

    static bool is_delimiter(std::uint8_t c) { return c == ' ' || c == '>' || c == '/' || c == '\t' || c == '\n' || c == '\r'; }

    // Where the next chunk of children ends: before the start of the child after its limit, or
    // where the element ends. False when more bytes are needed.
    bool cut(SplitChunk& chunk, std::size_t& end)
    {
        const std::uint8_t* const base = held_.data();
        const std::size_t size = held_.size();
        const std::string& end_tag = end_tag_;
        std::size_t p = scan_;
        while (p < size) {
            const void* lt = std::memchr(base + p, '<', size - p);
            if (!lt)
                break;
            p = std::size_t(static_cast<const std::uint8_t*>(lt) - base);
            if (p + std::max(end_tag.size(), child_tag_.size()) + 1 > size)
                return false; // too near the end to tell what starts here
            const char next = char(base[p + 1]);
            if (next == '!' || next == '?') {
                chunk.bad = true; // comments, sections of character data, instructions
            } else if (next == child_tag_[1] && std::memcmp(base + p, child_tag_.data(), child_tag_.size()) == 0 &&
                       is_delimiter(base[p + child_tag_.size()])) {
                if (scan_rows_ == chunk.limit) {
                    end = p;
                    return true;
                }
                ++scan_rows_;
            } else if (next == '/' && base[p + 2] == std::uint8_t(end_tag[2]) &&
                       std::memcmp(base + p, end_tag.data(), end_tag.size()) == 0) {
                chunk.last = true;
                end = p;
                return true;
            }
            ++p;
            scan_ = p;
        }
        scan_ = size;
        return false;
    }

    // The next chunk of children from the held bytes; null at the source's end (or failure)
    // before its end was found, or when a chunk grows past any batch's likely size.
    std::unique_ptr<SplitChunk> next_chunk()
    {
        auto chunk = std::make_unique<SplitChunk>();
        chunk->limit = limit_;
        scan_ = region_;
        scan_rows_ = 0;
        std::size_t end = 0;
        while (!cut(*chunk, end)) {
            if (held_.size() - region_ > (64u << 20) || !read_more())
                return nullptr;
        }
        chunk->rows = scan_rows_;
        chunk->input.reserve(prefix_.size() + (end - region_) + suffix_.size());
        chunk->input.assign(prefix_.begin(), prefix_.end());
        chunk->raw_begin = chunk->input.size();
        chunk->input.insert(chunk->input.end(), held_.begin() + std::ptrdiff_t(region_), held_.begin() + std::ptrdiff_t(end));
        chunk->raw_end = chunk->input.size();
        chunk->input.insert(chunk->input.end(), suffix_.begin(), suffix_.end());
        region_ = end;
        at_ = end; // the held bytes before are the chunk's now
        const std::uint32_t size = reader_.options.batch->size;
        limit_ = limit_ >= size / 2 ? size : limit_ * 2;
        return chunk;
    }

    void start_workers(std::uint32_t n)
    {
        for (std::uint32_t i = 0; i < n; ++i) {
            try {
                workers_.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    void stop_workers()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        to_workers_.notify_all();
        for (std::thread& t : workers_)
            t.join();
        workers_.clear();
    }

    void work()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            to_workers_.wait(lock, [this] { return stop_ || !todo_.empty(); });
            if (stop_)
                return;
            SplitChunk* chunk = todo_.front();
            todo_.pop_front();
            lock.unlock();
            try {
                parse_chunk(context_, *chunk);
            } catch (...) {
                chunk->ok = false;
            }
            lock.lock();
            chunk->done = true;
            to_splitter_.notify_one();
        }
    }

    // The chunk's records in a batch of the part's own, under the part's names: as the parser
    // would have handed them over.
    bool hand_over(SplitChunk& chunk)
    {
        Reader& r = reader_;
        sax::flat_batch& batch = *chunk.flat;
        CTSCOPE* into = r.options.batch->open();
        if (!into) {
            r.fail("no memory for a batch of elements");
            return false;
        }
        std::size_t units = 0;
        for (const sax::flat_attribute& a : batch.attributes)
            units += a.value.size();
        for (const sax::flat_element& e : batch.elements)
            units += e.text.size();
        auto* room = units ? static_cast<char16_t*>(into->allocate_aligned(units * sizeof(char16_t), alignof(char16_t))) : nullptr;
        auto move = [&room](std::u16string_view& text) {
            if (text.empty())
                return;
            std::memcpy(room, text.data(), text.size() * sizeof(char16_t));
            text = std::u16string_view(room, text.size());
            room += text.size();
        };
        for (sax::flat_attribute& a : batch.attributes) {
            move(a.value);
            a.name = ScratchScope::name_in(a.name, r.main_scope);
        }
        for (sax::flat_element& e : batch.elements) {
            move(e.text);
            e.name = ScratchScope::name_in(e.name, r.main_scope);
        }
        batch.element = r.stack[1].node;
        chunk.scope.reset();
        r.nodes += chunk.elements;
        r.stack[1].has_children = true;
        r.batch_limit = chunk.limit >= r.options.batch->size / 2 ? r.options.batch->size : chunk.limit * 2;
        r.flat_elements_seen = batch.elements.size();
        r.flat_attributes_seen = batch.attributes.size();
        ++g_parsed_apart;
        const int line = line0_ + lines_ + chunk.line - 1;
        lines_ += chunk.end_line - 1;
        if (!r.options.batch->take_flat(std::move(chunk.flat), line)) {
            r.fail(refused_batch(line));
            return false;
        }
        return true;
    }

    // The children cut into chunks, parsed apart and handed over, up to the element's end or
    // the first chunk that does not come out the same; the bytes from there are held for the
    // parser, its line moved on by those handed over.
    void split_guarded()
    {
        try {
            split();
        } catch (const std::bad_alloc&) {
            // As where the parser's callbacks run out of memory: the read fails with that.
            stop_workers();
            reader_.fail("out of memory");
        } catch (...) {
            stop_workers();
            throw;
        }
    }

    void split()
    {
        Reader& r = reader_;
        line0_ = xmlSAX2GetLineNumber(ctxt());
        region_ = at_;
        const std::uint32_t size = r.options.batch->size;
        const std::uint32_t first = r.options.batch->first;
        limit_ = r.batch_limit ? r.batch_limit : first ? std::min(first, size) : size;
        const std::uint32_t workers = r.options.batch->workers;
        start_workers(workers);
        std::deque<std::unique_ptr<SplitChunk>>& chunks = chunks_;
        bool ended = false;  // no more chunks: the element's end was cut, or no chunk could be
        bool handed_last = false;
        bool stopped = workers_.empty();
        const std::size_t ahead = 2 * workers_.size() + 1;
        while (!stopped) {
            while (!ended && chunks.size() < ahead) {
                std::unique_ptr<SplitChunk> chunk = next_chunk();
                if (!chunk) {
                    ended = true;
                    break;
                }
                ended = chunk->last;
                std::lock_guard lock(mutex_);
                if (chunk->bad)
                    chunk->done = true;
                else {
                    todo_.push_back(chunk.get());
                    to_workers_.notify_one();
                }
                chunks.push_back(std::move(chunk));
            }
            if (chunks.empty())
                break;
            {
                std::unique_lock lock(mutex_);
                to_splitter_.wait(lock, [&] { return chunks.front()->done; });
            }
            SplitChunk& front = *chunks.front();
            if (!front.ok || r.nodes + front.elements > r.options.limits.max_nodes)
                break;
            if (!hand_over(front)) {
                stopped = true;
                break;
            }
            handed_last = front.last;
            chunks.pop_front();
            if (handed_last)
                break;
        }
        stop_workers();
        {
            std::lock_guard lock(mutex_);
            todo_.clear();
        }
        if (r.failed) {
            held_.clear();
            at_ = 0;
            return;
        }
        // What was not handed over goes to the parser as it came.
        std::vector<std::uint8_t> rest;
        for (const std::unique_ptr<SplitChunk>& chunk : chunks) {
            const std::span<const std::uint8_t> raw = chunk->raw();
            rest.insert(rest.end(), raw.begin(), raw.end());
        }
        rest.insert(rest.end(), held_.begin() + std::ptrdiff_t(region_), held_.end());
        held_ = std::move(rest);
        at_ = 0;
        if (xmlParserCtxtPtr c = ctxt())
            c->input->line += lines_;
    }

    qv::xmlsafe::ByteSource& in_;
    Reader& reader_;
    state state_ = state::head;
    std::string start_tag_, child_tag_, end_tag_;
    std::vector<std::uint8_t> held_; // bytes read, from at_ not yet the parser's
    std::size_t at_ = 0;
    std::size_t scanned_ = 0;        // held bytes from at_ searched for the start tag
    bool source_ended_ = false;
    // The cut: where the next chunk starts in held_, how far it was scanned and its children
    // so far, the next batch's limit, the wrapper, where the element started and the lines of
    // the chunks handed over.
    std::size_t region_ = 0, scan_ = 0;
    std::uint32_t scan_rows_ = 0, limit_ = 0;
    std::string prefix_, suffix_;
    int line0_ = 0, lines_ = 0;
    SplitContext context_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable to_workers_, to_splitter_;
    std::deque<SplitChunk*> todo_;
    bool stop_ = false;
    std::deque<std::unique_ptr<SplitChunk>> chunks_; // cut, in order, handed over from the front
};

} // namespace

TreeNode* flat_nodes(CTSCOPE* in, const sax::flat_batch& batch)
{
    const auto* like = static_cast<const TreeNode*>(batch.element);
    std::uint32_t rows = 0;
    for (const sax::flat_element& e : batch.elements)
        rows += e.depth == 0 ? 1 : 0;
    TreeNode* holder = holder_like(in, like, rows);
    std::vector<TreeNode*> path;
    for (const sax::flat_element& e : batch.elements) {
        path.resize(e.depth);
        // The batch's children belong to the element itself, as in a batch of nodes.
        TreeNode* parent = e.depth ? path.back() : const_cast<TreeNode*>(like);
        TreeNode* node = node_of(in, batch, e, parent);
        (e.depth ? parent : holder)->add_child(node, false);
        path.push_back(node);
    }
    return holder;
}

std::uint64_t batches_parsed_apart()
{
    return g_parsed_apart;
}

void prepare_reading_threads()
{
    xmlInitParser();
}

std::string refused_batch(int line)
{
    return "a batch of elements could not be read (line " + std::to_string(line) + ")";
}

TreeNode* read_tree(CTSCOPE* scope, std::span<const std::uint8_t> bytes, const reader_options& options,
                    std::string& error)
{
    SpanSlices source(bytes);
    return read_tree(scope, source, options, error);
}

TreeNode* read_tree(CTSCOPE* scope, Source& in, const reader_options& options, std::string& error)
{
    error.clear();
    xmlSAXHandler sax = reader_sax();
    Reader reader(scope, options);
    CheckedSource source(in, options.limits.max_input_bytes, reader);
    RowSplitter split(source, reader);
    qv::xmlsafe::XmlResult result = qv::xmlsafe::ParseSax(split, "part", sax, &reader, safe_options(options));
    // The source's failure as the parser met it: read ahead of the parser, the source may have
    // failed past bytes the parser refused.
    const bool source_failed = split.failed && !reader.failed;
    if (options.source_failed)
        *options.source_failed = source_failed;
    if (source_failed) {
        reader.error = split.reason;
        // Bytes that could not be had (damage), not a limit: what came before them stays.
        if (in.failed())
            reader.take_ended_children(result.error.line);
    } else if (!reader.failed && !result) {
        reader.error = "malformed XML: " + result.error.reason + " (line " + std::to_string(result.error.line) + ")";
        reader.take_ended_children(result.error.line);
    } else if (!reader.failed && !reader.root) {
        reader.error = "no document element";
    }
    error = reader.error;
    if (error.rfind("a document type declaration is not allowed", 0) == 0) {
        const std::size_t at = error.find(" (line");
        error.insert(at == std::string::npos ? error.size() : at, what_the_declaration_holds(source.prolog()));
    }
    return error.empty() ? reader.root : nullptr;
}

} // namespace xmlbind::impl

