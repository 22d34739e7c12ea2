// The node interface over the platform's XML document object model.
#pragma once

#include "libs/qvo/ctx/Context.h"
#include "servers/qvdraw/shape-model/Dom.h"

struct IStream;
struct IXMLDOMNode;
struct IXMLDOMNodeList;
struct IXMLDOMNamedNodeMap;

namespace qvo::xml::dom {

// Each is empty for a null pointer or one without the wrapper's interface.
TPtr<I_node> wrap_node(const ctx::c_ctx& context, IXMLDOMNode* node);
TPtr<I_node_list> wrap_node_list(const ctx::c_ctx& context, IXMLDOMNodeList* list);
TPtr<I_node_map> wrap_node_map(const ctx::c_ctx& context, IXMLDOMNamedNodeMap* map);
// At position 0; the caller deletes it.
node_iterator* make_iterator(const ctx::c_ctx& context, TPtr<I_node_list> list);

// The document node, or empty when no document object can be made or the load call fails; a
// document that does not parse writes the parser's reason to the debugger output and is
// still given.
TPtr<I_node> load_document(const ctx::c_ctx& context, IStream* stream);
TPtr<I_node> load_document_file(const ctx::c_ctx& context, const std::u16string& file_name);
// The first node of the iteration named exactly so (the iterator is left on it), or empty.
TPtr<I_node> find_child(const ctx::c_ctx& context, node_iterator* nodes, const std::u16string& name);

} // namespace qvo::xml::dom
