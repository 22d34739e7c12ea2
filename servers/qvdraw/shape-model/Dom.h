// The read-only XML node interface through which the definition readers walk documents.
#pragma once

#include "libs/qvo/layout/Iterators.h"

#include <string>

namespace qvo::xml::dom {

class I_node;
class I_node_map;
class I_node_list;
class I_document : public virtual I_entity {};

using node_iterator = iterators::T_I_simple<TPtr<I_node>, arg_by_val>;

// Node types as the DOM numbers them.
enum node_type : INT32 { element_node = 1, attribute_node = 2, text_node = 3, comment_node = 8, document_node = 9 };

// Missing nodes are empty pointers; missing texts are empty strings.
class I_node : public virtual I_entity {
public:
    virtual TPtr<I_node_map> attributes() = 0;
    // The caller deletes the iterator.
    virtual node_iterator* children() = 0;
    virtual TPtr<I_node_list> child_nodes() = 0;
    virtual TPtr<I_node> first_child() = 0;
    virtual TPtr<I_node> last_child() = 0;
    virtual std::u16string name() = 0;
    virtual INT32 node_type() = 0;
    // The text of an attribute (or text or comment) node; empty for an element.
    virtual std::u16string value() = 0;
    virtual TPtr<I_document> owner_document() = 0;
    virtual TPtr<I_node> parent() = 0;
    virtual TPtr<I_node> previous_sibling() = 0;
    virtual TPtr<I_node> next_sibling() = 0;
    virtual bool has_children() = 0;
    // Writes the names of the node and its descendants to the debugger output.
    virtual void dump() = 0;
};

class I_node_list : public virtual I_entity {
public:
    virtual INT32 length() = 0;
    // Empty outside the list.
    virtual TPtr<I_node> item(INT32 index) = 0;
    virtual node_iterator* iterator() = 0;
};

class I_node_map : public virtual I_entity {
public:
    virtual INT32 length() = 0;
    virtual TPtr<I_node> item(INT32 index) = 0;
    virtual node_iterator* iterator() = 0;
    // Case-sensitive; empty when the element lacks the attribute.
    virtual TPtr<I_node> named_item(const std::u16string& name) = 0;
};

} // namespace qvo::xml::dom
