// Loading a part into a tree of data objects and saving one back, through the handlers of an io scope.
#pragma once

#include "support/xmlbind/Scopes.h"

#include <string>

namespace xmlbind {
class Stream;
}

namespace xmlbind::impl {
class A_CT_base;
class A_node;
struct qname;
}

namespace xmlbind::sax {

// Reads the stream's XML into the root the caller made by type id. False when the XML is not
// well-formed or refused (DOCTYPE, limits, an unsupported encoding, markup that must be understood),
// when the document element is not the root's element, or when an element failed to read; what was
// read stays in the root. The parsed tree stays linked to the objects for the scope's life.
bool load_element_here(impl::IOSCOPE* io, impl::IOCONTEXT* ctx, Stream& stream, impl::A_CT_base* root);
// Reads the stream and makes the root from the document element's name; null on failure.
impl::A_CT_base* load_element(impl::IOSCOPE* io, impl::IOCONTEXT* ctx, Stream& stream);
// Writes the tree as an XML document under the root's element name (or the name given).
bool save_element(impl::IOSCOPE* io, impl::IOCONTEXT* ctx, const impl::qname* name, impl::A_CT_base* root,
                  Stream& stream);

// The parsed tree without data objects; null on failure.
impl::A_node* load_node_tree(impl::IOSCOPE* io, impl::IOCONTEXT* ctx, Stream& stream);
// The same for VML parts (no leniency: a part that is not well-formed is refused like any other).
impl::A_node* vml_load_node_tree(impl::IOSCOPE* io, impl::IOCONTEXT* ctx, Stream& stream);
bool vml_save_node_tree(impl::IOSCOPE* io, impl::IOCONTEXT* ctx, impl::A_node* root, Stream& stream);

// Why the last load on this thread failed (empty after a success).
const std::string& last_error();

} // namespace xmlbind::sax
