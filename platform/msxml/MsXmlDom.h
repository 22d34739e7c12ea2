// MSXML's document object model: documents with XPath selection, nodes, node lists, attribute
// maps, parse errors and the XML schema cache, as far as the suite calls them. The classes live
// in the in-process server "msxml6" beside the SAX reader and writer (MsXml.h).
//
// Behaviour of this stand-in, for every document class alike:
// - load and loadXML are synchronous (async is kept but not used) and safe: no DTD entity is
//   expanded, nothing external is loaded, no network is used; a failed load leaves the
//   document empty and sets parseError.
// - Selection is XPath 1.0 ("SelectionLanguage" accepts "XPath" and "XSLPattern", both
//   evaluated as XPath). "SelectionNamespaces" binds prefixes ("xmlns:p='uri'" declarations,
//   blank-separated); a default declaration "xmlns='uri'" is accepted and, as in XPath 1.0,
//   unprefixed names still name no namespace.
// - With preserveWhiteSpace off (the default) a load drops text nodes made only of white space.
// - appendChild, insertBefore and replaceChild of a node that belongs to another document
//   insert a deep copy of it and answer that copy; within one document the node itself moves.
// - save writes UTF-8; a leading processing instruction named "xml" is written as the
//   document's declaration.
#pragma once

#include "platform/com/OaIdl.h"

struct IXMLDOMAttribute;
struct IXMLDOMDocument;
struct IXMLDOMNodeList;
struct IXMLDOMNamedNodeMap;
struct IXMLDOMParseError;

typedef enum tagDOMNodeType {
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_ENTITY_REFERENCE = 5,
    NODE_ENTITY = 6,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
    NODE_DOCUMENT_FRAGMENT = 11,
    NODE_NOTATION = 12
} DOMNodeType;

// Out pointers answer null with S_FALSE where there is nothing (no parent, no child, no match).
struct IXMLDOMNode : IDispatch {
    STDMETHOD(get_nodeName)(BSTR* name) PURE;
    STDMETHOD(get_nodeType)(DOMNodeType* type) PURE;
    STDMETHOD(get_parentNode)(IXMLDOMNode** parent) PURE;
    STDMETHOD(get_childNodes)(IXMLDOMNodeList** children) PURE;
    STDMETHOD(get_firstChild)(IXMLDOMNode** child) PURE;
    STDMETHOD(get_lastChild)(IXMLDOMNode** child) PURE;
    STDMETHOD(get_previousSibling)(IXMLDOMNode** sibling) PURE;
    STDMETHOD(get_nextSibling)(IXMLDOMNode** sibling) PURE;
    // Elements only; null for the other kinds.
    STDMETHOD(get_attributes)(IXMLDOMNamedNodeMap** attributes) PURE;
    // refChild VT_EMPTY or VT_NULL: appends. E_INVALIDARG for a node that cannot go there.
    STDMETHOD(insertBefore)(IXMLDOMNode* newChild, VARIANT refChild, IXMLDOMNode** outNewChild) PURE;
    STDMETHOD(replaceChild)(IXMLDOMNode* newChild, IXMLDOMNode* oldChild, IXMLDOMNode** outOldChild) PURE;
    // E_INVALIDARG when the node is not a child of this one.
    STDMETHOD(removeChild)(IXMLDOMNode* child, IXMLDOMNode** outOldChild) PURE;
    STDMETHOD(appendChild)(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) PURE;
    STDMETHOD(hasChildNodes)(VARIANT_BOOL* has) PURE;
    STDMETHOD(get_ownerDocument)(IXMLDOMDocument** document) PURE;
    // A copy that belongs to the same document and has no parent.
    STDMETHOD(cloneNode)(VARIANT_BOOL deep, IXMLDOMNode** clone) PURE;
    // The text of the node and all below it; an attribute's value. Setting it replaces the
    // node's children by one text node (an attribute's value).
    STDMETHOD(get_text)(BSTR* text) PURE;
    STDMETHOD(put_text)(BSTR text) PURE;
    // The node as XML text, with the namespace declarations its names need.
    STDMETHOD(get_xml)(BSTR* xml) PURE;
    // E_FAIL for an expression that is not valid XPath.
    STDMETHOD(selectNodes)(BSTR queryString, IXMLDOMNodeList** result) PURE;
    STDMETHOD(selectSingleNode)(BSTR queryString, IXMLDOMNode** result) PURE;
    STDMETHOD(get_baseName)(BSTR* name) PURE;
    STDMETHOD(get_namespaceURI)(BSTR* uri) PURE;
};
QV_DECLARE_INTERFACE_IID(IXMLDOMNode, "2933bf80-7b36-11d2-b20e-00c04f983e60");

// A snapshot of nodes taken when the list was made.
struct IXMLDOMNodeList : IDispatch {
    STDMETHOD(get_item)(LONG index, IXMLDOMNode** item) PURE;
    STDMETHOD(get_length)(LONG* length) PURE;
    STDMETHOD(nextNode)(IXMLDOMNode** next) PURE;
    STDMETHOD(reset)() PURE;
};
QV_DECLARE_INTERFACE_IID(IXMLDOMNodeList, "2933bf82-7b36-11d2-b20e-00c04f983e60");

// The attributes of one element, live.
struct IXMLDOMNamedNodeMap : IDispatch {
    STDMETHOD(getNamedItem)(BSTR name, IXMLDOMNode** item) PURE;
    // Puts an attribute of the element's document in, replacing one of the same name (answered).
    STDMETHOD(setNamedItem)(IXMLDOMNode* newItem, IXMLDOMNode** replaced) PURE;
    STDMETHOD(removeNamedItem)(BSTR name, IXMLDOMNode** removed) PURE;
    STDMETHOD(get_item)(LONG index, IXMLDOMNode** item) PURE;
    STDMETHOD(get_length)(LONG* length) PURE;
};
QV_DECLARE_INTERFACE_IID(IXMLDOMNamedNodeMap, "2933bf83-7b36-11d2-b20e-00c04f983e60");

struct IXMLDOMElement : IXMLDOMNode {
    STDMETHOD(get_tagName)(BSTR* name) PURE;
    // VT_BSTR, or VT_NULL with S_FALSE when the attribute is missing.
    STDMETHOD(getAttribute)(BSTR name, VARIANT* value) PURE;
    STDMETHOD(setAttribute)(BSTR name, VARIANT value) PURE;
    STDMETHOD(removeAttribute)(BSTR name) PURE;
    STDMETHOD(getAttributeNode)(BSTR name, IXMLDOMAttribute** attribute) PURE;
};
QV_DECLARE_INTERFACE_IID(IXMLDOMElement, "2933bf86-7b36-11d2-b20e-00c04f983e60");

struct IXMLDOMAttribute : IXMLDOMNode {
    STDMETHOD(get_name)(BSTR* name) PURE;
    STDMETHOD(get_value)(VARIANT* value) PURE;
    STDMETHOD(put_value)(VARIANT value) PURE;
};
QV_DECLARE_INTERFACE_IID(IXMLDOMAttribute, "2933bf85-7b36-11d2-b20e-00c04f983e60");

struct IXMLDOMCharacterData : IXMLDOMNode {
    STDMETHOD(get_data)(BSTR* data) PURE;
    STDMETHOD(put_data)(BSTR data) PURE;
};
QV_DECLARE_INTERFACE_IID(IXMLDOMCharacterData, "2933bf84-7b36-11d2-b20e-00c04f983e60");

struct IXMLDOMText : IXMLDOMCharacterData {
};
QV_DECLARE_INTERFACE_IID(IXMLDOMText, "2933bf87-7b36-11d2-b20e-00c04f983e60");

struct IXMLDOMProcessingInstruction : IXMLDOMNode {
    STDMETHOD(get_target)(BSTR* target) PURE;
    STDMETHOD(get_data)(BSTR* data) PURE;
    STDMETHOD(put_data)(BSTR data) PURE;
};
QV_DECLARE_INTERFACE_IID(IXMLDOMProcessingInstruction, "2933bf89-7b36-11d2-b20e-00c04f983e60");

// errorCode 0: the last load or validation succeeded.
struct IXMLDOMParseError : IDispatch {
    STDMETHOD(get_errorCode)(LONG* code) PURE;
    STDMETHOD(get_url)(BSTR* url) PURE;
    STDMETHOD(get_reason)(BSTR* reason) PURE;
    STDMETHOD(get_srcText)(BSTR* text) PURE;
    STDMETHOD(get_line)(LONG* line) PURE;
    STDMETHOD(get_linepos)(LONG* position) PURE;
    STDMETHOD(get_filepos)(LONG* position) PURE;
};
QV_DECLARE_INTERFACE_IID(IXMLDOMParseError, "3efaa426-272f-11d2-836f-0000f87a7782");

struct IXMLDOMDocument : IXMLDOMNode {
    STDMETHOD(get_documentElement)(IXMLDOMElement** element) PURE;
    STDMETHOD(putref_documentElement)(IXMLDOMElement* element) PURE;
    STDMETHOD(createElement)(BSTR tagName, IXMLDOMElement** element) PURE;
    STDMETHOD(createTextNode)(BSTR data, IXMLDOMText** text) PURE;
    STDMETHOD(createAttribute)(BSTR name, IXMLDOMAttribute** attribute) PURE;
    STDMETHOD(createProcessingInstruction)(BSTR target, BSTR data,
                                           IXMLDOMProcessingInstruction** instruction) PURE;
    STDMETHOD(get_parseError)(IXMLDOMParseError** error) PURE;
    STDMETHOD(get_async)(VARIANT_BOOL* async) PURE;
    STDMETHOD(put_async)(VARIANT_BOOL async) PURE;
    STDMETHOD(get_validateOnParse)(VARIANT_BOOL* validate) PURE;
    STDMETHOD(put_validateOnParse)(VARIANT_BOOL validate) PURE;
    STDMETHOD(get_preserveWhiteSpace)(VARIANT_BOOL* preserve) PURE;
    STDMETHOD(put_preserveWhiteSpace)(VARIANT_BOOL preserve) PURE;
    // A local file: a path or a "file:" URL (VT_BSTR), or a stream (VT_UNKNOWN) read from its
    // current position. S_FALSE with VARIANT_FALSE on failure.
    STDMETHOD(load)(VARIANT source, VARIANT_BOOL* isSuccessful) PURE;
    // The text is UTF-16; its encoding declaration is not read.
    STDMETHOD(loadXML)(BSTR xml, VARIANT_BOOL* isSuccessful) PURE;
    // A file path (VT_BSTR); the file is replaced whole or left as it was.
    STDMETHOD(save)(VARIANT destination) PURE;
};
QV_DECLARE_INTERFACE_IID(IXMLDOMDocument, "2933bf81-7b36-11d2-b20e-00c04f983e60");

struct IXMLDOMDocument2 : IXMLDOMDocument {
    STDMETHOD(get_schemas)(VARIANT* cache) PURE;
    // VT_DISPATCH or VT_UNKNOWN holding a schema cache; VT_EMPTY or VT_NULL removes it.
    STDMETHOD(putref_schemas)(VARIANT cache) PURE;
    // Validates the document element against the schema of its namespace; S_FALSE and the
    // error object on failure.
    STDMETHOD(validate)(IXMLDOMParseError** error) PURE;
    // "SelectionNamespaces" and "SelectionLanguage"; E_FAIL for any other name or a bad value.
    STDMETHOD(setProperty)(BSTR name, VARIANT value) PURE;
    STDMETHOD(getProperty)(BSTR name, VARIANT* value) PURE;
};
QV_DECLARE_INTERFACE_IID(IXMLDOMDocument2, "2933bf95-7b36-11d2-b20e-00c04f983e60");

// Compiled W3C XML schemas by target namespace.
struct IXMLDOMSchemaCollection : IDispatch {
    // schema: a document (VT_DISPATCH/VT_UNKNOWN) or the path of a schema file (VT_BSTR); the
    // namespace must equal the schema's target namespace. A schema that includes or imports
    // others, or does not compile, fails with E_FAIL.
    STDMETHOD(add)(BSTR namespaceURI, VARIANT schema) PURE;
    STDMETHOD(get)(BSTR namespaceURI, IXMLDOMNode** schema) PURE;
    STDMETHOD(remove)(BSTR namespaceURI) PURE;
    STDMETHOD(get_length)(LONG* length) PURE;
};
QV_DECLARE_INTERFACE_IID(IXMLDOMSchemaCollection, "373984c8-b845-449b-91e7-45ac83036ade");

struct IXMLDOMSchemaCollection2 : IXMLDOMSchemaCollection {
    STDMETHOD(validate)() PURE;
    // Schemas are always checked when added; the value is kept.
    STDMETHOD(put_validateOnLoad)(VARIANT_BOOL validate) PURE;
    STDMETHOD(get_validateOnLoad)(VARIANT_BOOL* validate) PURE;
};
QV_DECLARE_INTERFACE_IID(IXMLDOMSchemaCollection2, "50ea08b0-dd1b-4664-9a50-c2f40f4bd79a");

// The version-independent document class and the 3.0 and 6.0 ones behave alike here.
inline constexpr CLSID CLSID_DOMDocument = qvcom::ParseGuidLiteral("f6d90f11-9c73-11d3-b32e-00c04f990bb4");
// The version-independent document class ("Microsoft.XMLDOM").
inline constexpr CLSID CLSID_DOMDocumentVI = qvcom::ParseGuidLiteral("2933bf90-7b36-11d2-b20e-00c04f983e60");
inline constexpr CLSID CLSID_DOMDocument30 = qvcom::ParseGuidLiteral("f5078f32-c551-11d3-89b9-0000f81fe221");
inline constexpr CLSID CLSID_DOMDocument60 = qvcom::ParseGuidLiteral("88d96a05-f192-11d4-a65f-0040963251e5");
inline constexpr CLSID CLSID_XMLSchemaCache60 = qvcom::ParseGuidLiteral("88d96a07-f192-11d4-a65f-0040963251e5");

namespace MSXML2 {
using ::IXMLDOMAttribute;
using ::IXMLDOMDocument;
using ::IXMLDOMDocument2;
using ::IXMLDOMElement;
using ::IXMLDOMNamedNodeMap;
using ::IXMLDOMNode;
using ::IXMLDOMNodeList;
using ::IXMLDOMParseError;
using ::IXMLDOMProcessingInstruction;
using ::IXMLDOMSchemaCollection;
using ::IXMLDOMSchemaCollection2;
using ::IXMLDOMText;
} // namespace MSXML2
