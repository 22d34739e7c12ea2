// The one place that configures libxml2 for the binding's reader: no DTD loading, no entity
// substitution, no network, no huge-document mode, errors to the caller's handler only.
#pragma once

struct _xmlParserCtxt;
struct _xmlSAXHandler;

namespace xmlbind::impl {

// A push parser with the given SAX2 callbacks (internal and external subsets must stop the parse);
// recover: libxml2 goes on after well-formedness errors (VML parts only). Null when none can be made.
_xmlParserCtxt* create_safe_push_parser(_xmlSAXHandler* sax, void* user, bool recover);

} // namespace xmlbind::impl
