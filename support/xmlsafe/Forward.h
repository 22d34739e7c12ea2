#pragma once

// libxml2's own types, named here so that no public header needs libxml2's headers.
struct _xmlDoc;
struct _xmlParserCtxt;
struct _xmlSAXHandler;

namespace qv::xmlsafe {
class ByteSource;
struct Options;
struct XmlError;
struct XmlResult;
struct ParsedDocument;
} // namespace qv::xmlsafe
