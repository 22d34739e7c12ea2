// A test-only XML node tree (parsed with libxml2) behind the shape model's node interface:
// comments kept, blank text dropped, no DTD, entities or network.
#pragma once

#include "servers/qvdraw/shape-model/Dom.h"

#include <string>

namespace qvdraw_test {

// The document node, or empty when the text is not well-formed.
qvo::TPtr<qvo::xml::dom::I_node> parse_xml(const std::string& text);
qvo::TPtr<qvo::xml::dom::I_node> parse_xml_file(const std::string& path);
// The first child element of the node with the name.
qvo::TPtr<qvo::xml::dom::I_node> child_named(const qvo::TPtr<qvo::xml::dom::I_node>& node, const std::u16string& name);

} // namespace qvdraw_test
