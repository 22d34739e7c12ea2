// The document object model of the msxml6 server over libxml2 trees. Internal to platform_msxml.
//
// One libxml2 document is held by a DocCore that every object of it shares (the document object
// and each node object), so a node stays valid while anyone holds it. Nodes are never freed
// while their document lives: a removed node becomes an orphan of its document and is freed
// with it. Each libxml2 node has at most one node object (its _private points to it), so node
// identity holds. One process-wide lock guards every tree and the node objects' lookup.
#pragma once

#include "platform/msxml/MsXmlDom.h"
#include "platform/msxml/internal/MsXmlObjects.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace qvmsxml::dom {
struct DocCore;
}

// Private interface through which the server finds its own objects behind interface pointers.
struct IQvDomObject : IUnknown {
    virtual _xmlNode* QvNode() = 0;
    virtual std::shared_ptr<qvmsxml::dom::DocCore> QvCore() = 0;
};
QV_DECLARE_INTERFACE_IID(IQvDomObject, "6a1f3c52-2b1e-4d6e-9a57-0c3e5d4b7f10");

namespace qvmsxml::dom {

std::recursive_mutex& DomLock();

// What a document object sets and its nodes read.
struct Properties {
    std::u16string selectionNamespaces;
    std::u16string selectionLanguage = u"XPath";
    std::vector<std::pair<std::string, std::string>> bindings; // prefix -> URI (UTF-8)
};

class Document;

struct DocCore : std::enable_shared_from_this<DocCore> {
    explicit DocCore(_xmlDoc* d, std::shared_ptr<Properties> p);
    ~DocCore();
    DocCore(const DocCore&) = delete;
    DocCore& operator=(const DocCore&) = delete;

    _xmlDoc* doc;
    std::shared_ptr<Properties> properties;
    std::unordered_set<_xmlNode*> orphans; // detached nodes (and attributes), freed with the doc
    Document* object = nullptr;            // the live document object of this core, if any
};

// The core of a node's document (the node belongs to a live document).
std::shared_ptr<DocCore> CoreOf(_xmlNode* node);

// The object of a node (made when it has none), AddRef'ed; the document object for the
// document node. Null for node kinds that are not offered (namespace declarations, DTDs).
IXMLDOMNode* NodeObject(_xmlNode* node);
HRESULT AnswerNode(_xmlNode* node, IXMLDOMNode** out); // S_FALSE and null for none

// The libxml2 node behind an object of this server, else null.
_xmlNode* NodeOf(IUnknown* object);
// The core behind an object of this server (node or document), else null.
std::shared_ptr<DocCore> CoreOfObject(IUnknown* object);

class Node final : public IXMLDOMElement,
                   public IXMLDOMAttribute,
                   public IXMLDOMText,
                   public IXMLDOMProcessingInstruction,
                   public IQvDomObject {
public:
    Node(std::shared_ptr<DocCore> core, _xmlNode* node);
    ~Node();

    IXMLDOMNode* Primary();

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    // IDispatch: no type information
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
    // IXMLDOMNode
    STDMETHODIMP get_nodeName(BSTR* name) override;
    STDMETHODIMP get_nodeType(DOMNodeType* type) override;
    STDMETHODIMP get_parentNode(IXMLDOMNode** parent) override;
    STDMETHODIMP get_childNodes(IXMLDOMNodeList** children) override;
    STDMETHODIMP get_firstChild(IXMLDOMNode** child) override;
    STDMETHODIMP get_lastChild(IXMLDOMNode** child) override;
    STDMETHODIMP get_previousSibling(IXMLDOMNode** sibling) override;
    STDMETHODIMP get_nextSibling(IXMLDOMNode** sibling) override;
    STDMETHODIMP get_attributes(IXMLDOMNamedNodeMap** attributes) override;
    STDMETHODIMP insertBefore(IXMLDOMNode* newChild, VARIANT refChild, IXMLDOMNode** outNewChild) override;
    STDMETHODIMP replaceChild(IXMLDOMNode* newChild, IXMLDOMNode* oldChild, IXMLDOMNode** outOldChild) override;
    STDMETHODIMP removeChild(IXMLDOMNode* child, IXMLDOMNode** outOldChild) override;
    STDMETHODIMP appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) override;
    STDMETHODIMP hasChildNodes(VARIANT_BOOL* has) override;
    STDMETHODIMP get_ownerDocument(IXMLDOMDocument** document) override;
    STDMETHODIMP cloneNode(VARIANT_BOOL deep, IXMLDOMNode** clone) override;
    STDMETHODIMP get_text(BSTR* text) override;
    STDMETHODIMP put_text(BSTR text) override;
    STDMETHODIMP get_xml(BSTR* xml) override;
    STDMETHODIMP selectNodes(BSTR queryString, IXMLDOMNodeList** result) override;
    STDMETHODIMP selectSingleNode(BSTR queryString, IXMLDOMNode** result) override;
    STDMETHODIMP get_baseName(BSTR* name) override;
    STDMETHODIMP get_namespaceURI(BSTR* uri) override;
    // IXMLDOMElement
    STDMETHODIMP get_tagName(BSTR* name) override;
    STDMETHODIMP getAttribute(BSTR name, VARIANT* value) override;
    STDMETHODIMP setAttribute(BSTR name, VARIANT value) override;
    STDMETHODIMP removeAttribute(BSTR name) override;
    STDMETHODIMP getAttributeNode(BSTR name, IXMLDOMAttribute** attribute) override;
    // IXMLDOMAttribute
    STDMETHODIMP get_name(BSTR* name) override;
    STDMETHODIMP get_value(VARIANT* value) override;
    STDMETHODIMP put_value(VARIANT value) override;
    // IXMLDOMCharacterData, IXMLDOMProcessingInstruction
    STDMETHODIMP get_data(BSTR* data) override;
    STDMETHODIMP put_data(BSTR data) override;
    STDMETHODIMP get_target(BSTR* target) override;
    // IQvDomObject
    _xmlNode* QvNode() override { return m_node; }
    std::shared_ptr<DocCore> QvCore() override { return m_core; }

private:
    std::shared_ptr<DocCore> m_core;
    _xmlNode* m_node;
    ULONG m_refs = 1; // under DomLock
    ServerRef m_server;
};

class Document final : public IXMLDOMDocument2, public IQvDomObject {
public:
    // A new empty document, or the object of an existing core.
    Document();
    explicit Document(std::shared_ptr<DocCore> core);
    ~Document();

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
    // IXMLDOMNode
    STDMETHODIMP get_nodeName(BSTR* name) override;
    STDMETHODIMP get_nodeType(DOMNodeType* type) override;
    STDMETHODIMP get_parentNode(IXMLDOMNode** parent) override;
    STDMETHODIMP get_childNodes(IXMLDOMNodeList** children) override;
    STDMETHODIMP get_firstChild(IXMLDOMNode** child) override;
    STDMETHODIMP get_lastChild(IXMLDOMNode** child) override;
    STDMETHODIMP get_previousSibling(IXMLDOMNode** sibling) override;
    STDMETHODIMP get_nextSibling(IXMLDOMNode** sibling) override;
    STDMETHODIMP get_attributes(IXMLDOMNamedNodeMap** attributes) override;
    STDMETHODIMP insertBefore(IXMLDOMNode* newChild, VARIANT refChild, IXMLDOMNode** outNewChild) override;
    STDMETHODIMP replaceChild(IXMLDOMNode* newChild, IXMLDOMNode* oldChild, IXMLDOMNode** outOldChild) override;
    STDMETHODIMP removeChild(IXMLDOMNode* child, IXMLDOMNode** outOldChild) override;
    STDMETHODIMP appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) override;
    STDMETHODIMP hasChildNodes(VARIANT_BOOL* has) override;
    STDMETHODIMP get_ownerDocument(IXMLDOMDocument** document) override;
    STDMETHODIMP cloneNode(VARIANT_BOOL deep, IXMLDOMNode** clone) override;
    STDMETHODIMP get_text(BSTR* text) override;
    STDMETHODIMP put_text(BSTR text) override;
    STDMETHODIMP get_xml(BSTR* xml) override;
    STDMETHODIMP selectNodes(BSTR queryString, IXMLDOMNodeList** result) override;
    STDMETHODIMP selectSingleNode(BSTR queryString, IXMLDOMNode** result) override;
    STDMETHODIMP get_baseName(BSTR* name) override;
    STDMETHODIMP get_namespaceURI(BSTR* uri) override;
    // IXMLDOMDocument
    STDMETHODIMP get_documentElement(IXMLDOMElement** element) override;
    STDMETHODIMP putref_documentElement(IXMLDOMElement* element) override;
    STDMETHODIMP createElement(BSTR tagName, IXMLDOMElement** element) override;
    STDMETHODIMP createTextNode(BSTR data, IXMLDOMText** text) override;
    STDMETHODIMP createAttribute(BSTR name, IXMLDOMAttribute** attribute) override;
    STDMETHODIMP createProcessingInstruction(BSTR target, BSTR data,
                                             IXMLDOMProcessingInstruction** instruction) override;
    STDMETHODIMP get_parseError(IXMLDOMParseError** error) override;
    STDMETHODIMP get_async(VARIANT_BOOL* async) override;
    STDMETHODIMP put_async(VARIANT_BOOL async) override;
    STDMETHODIMP get_validateOnParse(VARIANT_BOOL* validate) override;
    STDMETHODIMP put_validateOnParse(VARIANT_BOOL validate) override;
    STDMETHODIMP get_preserveWhiteSpace(VARIANT_BOOL* preserve) override;
    STDMETHODIMP put_preserveWhiteSpace(VARIANT_BOOL preserve) override;
    STDMETHODIMP load(VARIANT source, VARIANT_BOOL* isSuccessful) override;
    STDMETHODIMP loadXML(BSTR xml, VARIANT_BOOL* isSuccessful) override;
    STDMETHODIMP save(VARIANT destination) override;
    // IXMLDOMDocument2
    STDMETHODIMP get_schemas(VARIANT* cache) override;
    STDMETHODIMP putref_schemas(VARIANT cache) override;
    STDMETHODIMP validate(IXMLDOMParseError** error) override;
    STDMETHODIMP setProperty(BSTR name, VARIANT value) override;
    STDMETHODIMP getProperty(BSTR name, VARIANT* value) override;
    // IQvDomObject
    _xmlNode* QvNode() override;
    std::shared_ptr<DocCore> QvCore() override { return m_core; }

    // The error of the last load or validation (code 0: none).
    struct Error {
        LONG code = 0;
        std::u16string reason, url, srcText;
        LONG line = 0, linepos = 0, filepos = 0;
    };

private:
    // Replaces the content by a parsed tree (or an empty one) and records the outcome.
    HRESULT Adopt(_xmlDoc* parsed, const Error& error, VARIANT_BOOL* isSuccessful);
    HRESULT LoadBytes(const std::string& bytes, bool forceUtf8, const std::u16string& url,
                      VARIANT_BOOL* isSuccessful);
    bool ValidateAgainstSchemas(_xmlDoc* doc, Error& error);

    std::shared_ptr<DocCore> m_core;
    ULONG m_refs = 1; // under DomLock
    VARIANT_BOOL m_async = VARIANT_TRUE;
    VARIANT_BOOL m_validateOnParse = VARIANT_TRUE;
    VARIANT_BOOL m_preserveWhiteSpace = VARIANT_FALSE;
    IUnknown* m_schemas = nullptr; // owned reference
    Error m_error;
    ServerRef m_server;
};

// A snapshot list of nodes of one document.
class NodeList final : public DispatchStub<IXMLDOMNodeList> {
public:
    NodeList(std::shared_ptr<DocCore> core, std::vector<_xmlNode*> nodes);
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP get_item(LONG index, IXMLDOMNode** item) override;
    STDMETHODIMP get_length(LONG* length) override;
    STDMETHODIMP nextNode(IXMLDOMNode** next) override;
    STDMETHODIMP reset() override;

private:
    std::atomic<ULONG> m_refs{1};
    std::shared_ptr<DocCore> m_core;
    std::vector<_xmlNode*> m_nodes;
    size_t m_next = 0;
    ServerRef m_server;
};

// ---- tree helpers (DomTree.cpp), all under DomLock ----

// The children that the object model shows (DTD and entity declarations left out).
bool IsShown(_xmlNode* node);
std::u16string NodeName(_xmlNode* node);
std::u16string NodeText(_xmlNode* node);
// Replaces the children (an attribute's value) by one text node; children become orphans.
void SetNodeText(DocCore& core, _xmlNode* node, const std::string& utf8);
// Detaches a node from its parent (or its element, for an attribute) into the orphans.
void Orphan(DocCore& core, _xmlNode* node);
// Inserts newChild (an object of this server) under parent before ref (null: at the end);
// answers the node inserted (a copy when it came from another document).
HRESULT InsertChild(DocCore& core, _xmlNode* parent, IXMLDOMNode* newChild, _xmlNode* ref,
                    IXMLDOMNode** outNewChild);
HRESULT RemoveChild(DocCore& core, _xmlNode* parent, IXMLDOMNode* child, IXMLDOMNode** outOldChild);
// A copy of the node in its own document, with no parent (an orphan).
_xmlNode* CopyNode(DocCore& core, _xmlNode* node, bool deep);
// The attribute of an element by its qualified name, else null.
_xmlNode* FindAttribute(_xmlNode* element, const std::string& qname);
// XML text of a node (the whole document for the document node).
std::string NodeXml(_xmlNode* node);
// The document as saved: declaration from a leading "xml" instruction, UTF-8.
std::string DocumentBytes(_xmlDoc* doc);
// Evaluates an XPath expression from the node; E_FAIL for an invalid one or a result that is
// not a node set.
HRESULT Select(DocCore& core, _xmlNode* context, const std::u16string& query, bool firstOnly,
               std::vector<_xmlNode*>& out);
// Parses "xmlns:p='uri' xmlns='uri'"; false for anything else.
bool ParseSelectionNamespaces(const std::u16string& text,
                              std::vector<std::pair<std::string, std::string>>& bindings);

// ---- schema cache (SchemaCache.cpp) ----

// Validates a document against the cache's schema for its root element's namespace; false
// with the reason (and line) when it does not pass or there is no such schema.
bool ValidateWithCache(IUnknown* cache, _xmlDoc* doc, std::u16string& reason, LONG& line);

HRESULT CreateDomDocument(REFIID riid, void** ppv);
HRESULT CreateSchemaCache(REFIID riid, void** ppv);

BSTR AllocBstr(const std::u16string& s);
BSTR AllocBstrUtf8(const std::string& s);
std::string Utf8Of(const OLECHAR* s);
std::u16string Text16(const OLECHAR* s); // a BSTR's text; empty for null

} // namespace qvmsxml::dom
