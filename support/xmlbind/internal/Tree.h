// The element trees of the binding: parsed nodes (built by the reader) and output nodes (built by
// the handlers through create_node). Both live in the complex-type scope's memory.
#pragma once

#include "support/xmlbind/Node.h"
#include "support/xmlbind/Scopes.h"

#include <cstdint>
#include <string_view>

namespace xmlbind::impl {

// A growable array in scope memory (old storage is left to the scope).
template <class T>
struct scope_array {
    T* items = nullptr;
    std::uint32_t count = 0;
    std::uint32_t capacity = 0;

    void push(CTSCOPE* scope, const T& value);
    // Room for n more items in one allocation (parsed nodes know their counts).
    void reserve(CTSCOPE* scope, std::uint32_t n);
    T* begin() const { return items; }
    T* end() const { return items + count; }
};

struct ns_decl {
    std::u16string_view prefix; // empty: the default namespace
    std::u16string_view uri;
};

// Character data or an element, in document order (kept only where both occur).
struct content_item {
    A_node* element;          // null for text
    std::u16string_view text;
};

class ParsedAttr final : public A_attribute {
public:
    ParsedAttr(const qname* name, std::u16string_view value) : name_(name), value_(value) {}
    bool is_named(std::u16string_view uri, std::u16string_view local) const override
    {
        return same_text(name_->local, local) && same_text(name_->uri, uri);
    }
    std::u16string_view value() const override { return value_; }
    const qname& name() const override { return *name_; }

private:
    const qname* name_;
    std::u16string_view value_;
};

class IOSCOPE;

// What the handlers and the verbatim copy of open content do to an output element beyond the
// public node interface: every output node is one (a node of a whole tree, or one the streaming
// writer puts out as it is made).
class OutNode : public A_node, public A_attributes {
public:
    virtual void set_keep_prefix(bool keep) = 0;
    virtual bool keep_prefix() const = 0;
    // A namespace declaration written on the element (open content keeps those it was read with).
    virtual void add_ns_decl(std::u16string_view prefix, std::u16string_view uri) = 0;
    // Character data; with keep_order, in document order among the children.
    virtual void add_text(std::u16string_view text, bool keep_order) = 0;
    // A new output element under this one.
    virtual OutNode* make_child(IOSCOPE* io, std::u16string_view uri, std::u16string_view prefix,
                                std::u16string_view local) = 0;
    // The same for a name whose views hold the same text at the same place for the whole write.
    virtual OutNode* make_fixed_child(IOSCOPE* io, std::u16string_view uri, std::u16string_view prefix,
                                      std::u16string_view local)
    {
        return make_child(io, uri, prefix, local);
    }

protected:
    ~OutNode() = default;
};

class TreeNode final : public OutNode {
public:
    TreeNode(const qname* name, TreeNode* parent, bool output) : name_(name), parent_(parent), output_(output) {}

    bool is_named(std::u16string_view uri, std::u16string_view local) const override
    {
        return same_text(name_->local, local) && same_text(name_->uri, uri);
    }
    const qname& name() const override { return *name_; }
    std::uint32_t child_count() const override { return children_.count; }
    A_node* child(std::uint32_t index) const override { return index < children_.count ? children_.items[index] : nullptr; }
    A_attributes& attributes() override { return *this; }
    const A_attributes& attributes() const override { return *this; }
    std::u16string text() const override;
    std::u16string_view text_view() const override { return text_; }
    void set_text(std::u16string_view text) override;
    void link(A_CT_info* record) override { linked_ = record; }
    A_CT_info* linked() const override { return linked_; }
    std::u16string_view space() const override { return space_; }
    bool is_output() const override { return output_; }

    std::uint32_t count() const override { return attrs_.count; }
    const A_attribute* item(std::uint32_t index) const override
    {
        return index < attrs_.count ? attrs_.items[index] : nullptr;
    }
    void add(std::u16string_view uri, std::u16string_view prefix, std::u16string_view local,
             std::u16string_view type, std::u16string_view value) override;

    TreeNode* parent() const { return parent_; }
    void set_scope(CTSCOPE* scope) { scope_ = scope; }
    void set_space(std::u16string_view space) { space_ = space; }
    void add_child(TreeNode* child, bool keep_order);
    void add_text(std::u16string_view text, bool keep_order) override;
    OutNode* make_child(IOSCOPE* io, std::u16string_view uri, std::u16string_view prefix,
                        std::u16string_view local) override;
    void add_attribute(const ParsedAttr* attr)
    {
        // Parsed elements add no more attributes than the room made with them.
        if (attrs_.count < attrs_.capacity)
            attrs_.items[attrs_.count++] = attr;
        else
            attrs_.push(scope_, attr);
    }
    void reserve_attributes(std::uint32_t n) { attrs_.reserve(scope_, n); }
    // Room for n attributes made with the node (before any is added).
    void use_attribute_room(const ParsedAttr** room, std::uint32_t n)
    {
        attrs_.items = room;
        attrs_.capacity = n;
    }
    void reserve_children(std::uint32_t elements, std::uint32_t content)
    {
        children_.reserve(scope_, elements);
        content_.reserve(scope_, content);
    }
    void add_ns_decl(std::u16string_view prefix, std::u16string_view uri) override
    {
        decls_.push(scope_, ns_decl{prefix, uri});
    }
    void set_text_direct(std::u16string_view text) { text_ = text; }

    const scope_array<ns_decl>& ns_decls() const { return decls_; }
    const scope_array<content_item>& content() const { return content_; }
    std::u16string_view own_text() const { return text_; }
    // Output nodes written verbatim keep the prefixes given to them.
    bool keep_prefix() const override { return keep_prefix_; }
    void set_keep_prefix(bool keep) override { keep_prefix_ = keep; }

private:
    const qname* name_;
    TreeNode* parent_;
    CTSCOPE* scope_ = nullptr;
    scope_array<A_node*> children_;
    scope_array<const ParsedAttr*> attrs_;
    scope_array<ns_decl> decls_;
    scope_array<content_item> content_; // document order of text and elements, when both occur
    std::u16string_view text_;
    std::u16string_view space_;
    A_CT_info* linked_ = nullptr;
    bool output_;
    bool keep_prefix_ = false;
};

// A new output node under the parent (null for a root), in the scope's memory.
TreeNode* make_output_node(CTSCOPE* scope, A_node* parent, std::u16string_view uri, std::u16string_view prefix,
                           std::u16string_view local);

} // namespace xmlbind::impl
