// Limits of the XML reader: input beyond any of them fails the load cleanly.
#pragma once

#include <cstddef>
#include <cstdint>

namespace xmlbind {

struct parse_limits {
    std::uint32_t max_depth = 256;          // element nesting
    std::uint64_t max_nodes = 16u << 20;    // elements in one part
    std::uint32_t max_attributes = 1024;    // on one element
    std::size_t max_attribute_length = 4u << 20; // UTF-16 units of one value
    std::size_t max_text_length = 64u << 20;     // UTF-16 units of one element's text
    std::uint64_t max_input_bytes = 1ull << 31;  // bytes of one part
};

// The limits every load uses; tests lower them.
parse_limits& default_parse_limits();

} // namespace xmlbind
