// The XML reader of the binding: bytes to a parsed tree in the scope's memory, with markup
// compatibility applied and every limit enforced.
#pragma once

#include "support/xmlbind/Limits.h"

#include <cstdint>
#include <span>
#include <string>

namespace xmlbind::impl {

class CTSCOPE;
class IOSCOPE;
class TreeNode;

struct reader_options {
    parse_limits limits;
    IOSCOPE* io = nullptr;  // its known namespaces are the understood ones; none: only the core set
};

// The document element, or null with the reason in error.
TreeNode* read_tree(CTSCOPE* scope, std::span<const std::uint8_t> bytes, const reader_options& options,
                    std::string& error);

} // namespace xmlbind::impl
