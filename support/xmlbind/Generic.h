// The binding's own namespace (id 1): the generic element 0x10000, which keeps an element no handler
// knows, whole, and writes it back as it was read.
#pragma once

#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Handler.h"

#include <cstdint>

namespace xmlbind::impl {

inline constexpr std::uint32_t generic_element_id = 0x10000;

class A_CT_blind_factory {
public:
    // A new data object of the type in the scope's memory; null for an id of another type.
    virtual A_CT_base* create(CTSCOPE* scope, std::uint32_t type_id) = 0;

protected:
    ~A_CT_blind_factory() = default;
};

// A generic element: the parsed element it keeps (attributes, namespace declarations, prefixes,
// text and the whole subtree) is written back verbatim.
class C_generic_element : public A_CT_base {
public:
    static constexpr std::uint32_t k_type_id = generic_element_id;
    using A_CT_base::A_CT_base;
    A_node* source() const { return info().element; }
};

A_CT_blind_factory* ct_blind_factory();
A_IO_blind_factory* io_blind_factory();

} // namespace xmlbind::impl
