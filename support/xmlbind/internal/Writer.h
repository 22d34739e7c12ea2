// Serialises an output tree as a UTF-8 XML document.
#pragma once

#include <string>

namespace xmlbind {
class Stream;
}

namespace xmlbind::impl {

class IOSCOPE;
class TreeNode;

// Writes the declaration and the tree. Prefixes of namespaces the io scope knows a customary prefix
// for are replaced by it, except on nodes written verbatim; every prefix is declared where needed.
void write_tree(IOSCOPE* io, const TreeNode* root, Stream& out);

// Escaping of text and attribute values; characters XML 1.0 cannot hold are left out.
void append_escaped(std::string& out, std::u16string_view text, bool attribute);

} // namespace xmlbind::impl
