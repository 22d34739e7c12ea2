// A batch of an element's children as the parser met them, without nodes: for children as
// regular as a sheet's rows, whose nodes would cost more than their reading.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace xmlbind::impl {
class A_node;
struct qname;
}

namespace xmlbind::sax {

// Only elements of the batches' element's namespace without namespace declarations or
// qualified attributes, and without text beside child elements, are kept this way: their nodes
// follow from these records alone.
struct flat_attribute {
    const impl::qname* name;
    std::u16string_view value;
};

struct flat_element {
    const impl::qname* name;
    std::uint32_t depth = 0;           // 0: a child of the batches' element
    std::uint32_t children = 0;        // its child elements, which follow it
    std::uint32_t first_attribute = 0; // in flat_batch::attributes
    std::uint32_t attributes = 0;
    std::u16string_view text;          // a leaf's character data (an element with children has none)
};

struct flat_batch {
    const impl::A_node* element = nullptr; // the batches' element (its name and attributes)
    std::vector<flat_element> elements;    // in document order
    std::vector<flat_attribute> attributes;
};

} // namespace xmlbind::sax
