// Namespace-aware canonical dumps of XML, for comparing what was read with what was written.
#pragma once

#include "support/xmlbind/Node.h"

#include <string>

namespace oxparts_test {

// Elements as {uri}local, attributes sorted by (uri, local), text as read, one element a line.
std::string canonical(const xmlbind::impl::A_node* node);
// The canonical dump of an XML text (parsed with the binding's reader), or "unreadable: <why>".
std::string canonical_of(const std::string& xml);

std::string read_file(const std::string& path);

} // namespace oxparts_test
