// The catcher: knows the global elements of every namespace (registered by their `fill` exports) and
// reads an element of open content into a data object of its declared type.
#pragma once

#include "support/xmlbind/Descriptor.h"
#include "support/xmlbind/Scopes.h"

#include <cstdint>
#include <string_view>

namespace xmlbind::impl {

class A_node;
class A_CT_base;
class A_IO_handler;

class A_catcher {
public:
    virtual void acquire() = 0;
    virtual void release() = 0; // the last release deletes it
    // The element read into a data object of its registered type; an element of a name that no
    // namespace registered becomes a generic element (0x10000) that keeps it whole. Null only when
    // no object can be made.
    virtual A_CT_base* lookup(IOSCOPE* io, IOCONTEXT* ctx, A_node* element, A_IO_handler* parent) = 0;
    virtual void register_elements(const element_table* table) = 0; // the table outlives the catcher
    // The type id registered for a global element, or 0.
    virtual std::uint32_t find(std::u16string_view uri, std::u16string_view local) const = 0;
    // The first global element registered for a type; false when none is.
    virtual bool element_of(std::uint32_t type_id, std::u16string_view& uri, std::u16string_view& local) const = 0;

protected:
    virtual ~A_catcher() = default;
};

// A new catcher holding one reference.
A_catcher* create_catcher();

} // namespace xmlbind::impl
