/*
 * Builds and changes element nodes whose arrays, attributes and copied texts are allocated from a
 * CTSCOPE. Nothing here frees what it replaces, so an outgrown array or an overwritten attribute
 * is simply left behind in the scope. A node needs its scope set before a call that allocates;
 * make_output_node does so before it links the node to its parent. set_text and add ignore nodes
 * not marked as output, while add_child and add_text work on both kinds.
 */
#include "support/xmlbind/internal/Tree.h"

#include <cstring>
#include <new>

namespace xmlbind::impl {

template <class T>
void scope_array<T>::push(CTSCOPE* scope, const T& value)
{
    if (count == capacity) {
        std::uint32_t grown = capacity ? capacity * 2 : 4;
        // A capacity of 2^31 doubles to 0 in 32 bits and is caught here.
        if (grown < capacity)
            throw std::bad_alloc();
        T* fresh = static_cast<T*>(scope->allocate_aligned(sizeof(T) * grown, alignof(T)));
        if (count)
            std::memcpy(static_cast<void*>(fresh), static_cast<const void*>(items), sizeof(T) * count);
        items = fresh;
        capacity = grown;
    }
    items[count++] = value;
}

template <class T>
void scope_array<T>::reserve(CTSCOPE* scope, std::uint32_t n)
{
    // Grows to the exact need: with 3 of 4 slots used and n = 2, the new capacity is 5.
    if (n == 0 || capacity - count >= n)
        return;
    std::uint32_t wanted = count + n;
    if (wanted < count)
        throw std::bad_alloc();
    T* fresh = static_cast<T*>(scope->allocate_aligned(sizeof(T) * wanted, alignof(T)));
    if (count)
        std::memcpy(static_cast<void*>(fresh), static_cast<const void*>(items), sizeof(T) * count);
    items = fresh;
    capacity = wanted;
}

// The template bodies are visible only here, so another element type needs its own line to link.
template struct scope_array<A_node*>;
template struct scope_array<const ParsedAttr*>;
template struct scope_array<ns_decl>;
template struct scope_array<content_item>;

std::u16string TreeNode::text() const
{
    return std::u16string(text_);
}

void TreeNode::set_text(std::u16string_view text)
{
    if (!output_)
        return;
    text_ = scope_copy(scope_, text);
}

void TreeNode::add(std::u16string_view uri, std::u16string_view prefix, std::u16string_view local,
                   std::u16string_view, std::u16string_view value)
{
    if (!output_)
        return;
    const qname* name = scope_->intern(uri, prefix, local);
    auto* attr = new (scope_->allocate_aligned(sizeof(ParsedAttr), alignof(ParsedAttr)))
        ParsedAttr(name, scope_copy(scope_, value));
    // One attribute a name: a second value for (URI, local name) replaces the first.
    for (std::uint32_t i = 0; i < attrs_.count; ++i) {
        if (attrs_.items[i]->is_named(uri, local)) {
            // Taking over the old slot keeps the attributes' order and count.
            attrs_.items[i] = attr;
            return;
        }
    }
    attrs_.push(scope_, attr);
}

void TreeNode::add_child(TreeNode* child, bool keep_order)
{
    children_.push(scope_, child);
    if (keep_order)
        content_.push(scope_, content_item{child, {}});
}

void TreeNode::add_text(std::u16string_view text, bool keep_order)
{
    if (text.empty())
        return;
    // The first piece is kept as a view, so its characters must outlive the node; joined text is
    // copied because the local string dies here.
    if (text_.empty()) {
        text_ = text;
    } else {
        std::u16string joined(text_);
        joined.append(text);
        text_ = scope_copy(scope_, joined);
    }
    if (keep_order)
        content_.push(scope_, content_item{nullptr, text});
}

OutNode* TreeNode::make_child(IOSCOPE* io, std::u16string_view uri, std::u16string_view prefix, std::u16string_view local)
{
    return make_output_node(io->ct_scope(), this, uri, prefix, local);
}

TreeNode* make_output_node(CTSCOPE* scope, A_node* parent, std::u16string_view uri, std::u16string_view prefix,
                           std::u16string_view local)
{
    const qname* name = scope->intern(uri, prefix, local);
    auto* p = static_cast<TreeNode*>(parent);
    auto* node = new (scope->allocate_aligned(sizeof(TreeNode), alignof(TreeNode))) TreeNode(name, p, true);
    node->set_scope(scope);
    // Children enter the ordered content only if the parent's keep_prefix was set before they are
    // made.
    if (p)
        p->add_child(node, p->keep_prefix());
    return node;
}

} // namespace xmlbind::impl
