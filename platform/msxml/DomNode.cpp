// Node objects, node lists and attribute maps of the document object model.
#include "platform/msxml/internal/DomObjects.h"

#include "platform/com/OleAuto.h"
#include "platform/win/Utf.h"

#include <libxml/tree.h>

#include <new>

namespace qvmsxml::dom {

namespace {

std::string Str(const xmlChar* s)
{
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

const xmlChar* X(const std::string& s)
{
    return reinterpret_cast<const xmlChar*>(s.c_str());
}

// The next or previous node that the object model shows.
xmlNodePtr Shown(xmlNodePtr n, bool forward)
{
    while (n && !IsShown(n))
        n = forward ? n->next : n->prev;
    return n;
}

HRESULT TextOfVariant(const VARIANT& value, std::string& out)
{
    VARIANT converted;
    VariantInit(&converted);
    HRESULT hr = VariantChangeType(&converted, const_cast<VARIANT*>(&value), 0, VT_BSTR);
    if (FAILED(hr))
        return hr;
    out = Utf8Of(converted.bstrVal);
    VariantClear(&converted);
    return S_OK;
}

// An element's attributes, live.
class AttributeMap final : public DispatchStub<IXMLDOMNamedNodeMap> {
public:
    AttributeMap(std::shared_ptr<DocCore> core, xmlNodePtr element) : m_core(std::move(core)), m_element(element) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IXMLDOMNamedNodeMap) {
            *ppv = static_cast<IXMLDOMNamedNodeMap*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG n = --m_refs;
        if (n == 0) {
            std::lock_guard lock(DomLock());
            delete this;
        }
        return n;
    }
    STDMETHODIMP getNamedItem(BSTR name, IXMLDOMNode** item) override
    {
        if (!item)
            return E_POINTER;
        std::lock_guard lock(DomLock());
        return AnswerNode(FindAttribute(m_element, Utf8Of(name)), item);
    }
    STDMETHODIMP setNamedItem(IXMLDOMNode* newItem, IXMLDOMNode** replaced) override
    {
        if (replaced)
            *replaced = nullptr;
        std::lock_guard lock(DomLock());
        xmlNodePtr attr = newItem ? NodeOf(newItem) : nullptr;
        if (!attr || attr->type != XML_ATTRIBUTE_NODE)
            return E_INVALIDARG;
        if (attr->parent == m_element)
            return replaced ? AnswerNode(attr, replaced) : S_OK;
        if (attr->doc != m_core->doc) {
            attr = CopyNode(*m_core, attr, true);
            if (!attr)
                return E_OUTOFMEMORY;
        } else if (attr->parent) {
            return E_FAIL; // belongs to another element
        }
        const std::string name = Str(attr->name);
        xmlNodePtr old = FindAttribute(m_element, (attr->ns && attr->ns->prefix ? Str(attr->ns->prefix) + ":" : "") + name);
        if (old) {
            Orphan(*m_core, old);
            if (replaced)
                AnswerNode(old, replaced);
        }
        m_core->orphans.erase(attr);
        xmlAddChild(m_element, attr);
        return S_OK;
    }
    STDMETHODIMP removeNamedItem(BSTR name, IXMLDOMNode** removed) override
    {
        if (removed)
            *removed = nullptr;
        std::lock_guard lock(DomLock());
        xmlNodePtr attr = FindAttribute(m_element, Utf8Of(name));
        if (!attr)
            return S_FALSE;
        Orphan(*m_core, attr);
        return removed ? AnswerNode(attr, removed) : S_OK;
    }
    STDMETHODIMP get_item(LONG index, IXMLDOMNode** item) override
    {
        if (!item)
            return E_POINTER;
        std::lock_guard lock(DomLock());
        xmlAttrPtr a = m_element->properties;
        for (LONG i = 0; a && i < index; ++i)
            a = a->next;
        return AnswerNode(index >= 0 ? reinterpret_cast<xmlNodePtr>(a) : nullptr, item);
    }
    STDMETHODIMP get_length(LONG* length) override
    {
        if (!length)
            return E_POINTER;
        std::lock_guard lock(DomLock());
        LONG n = 0;
        for (xmlAttrPtr a = m_element->properties; a; a = a->next)
            ++n;
        *length = n;
        return S_OK;
    }

private:
    std::atomic<ULONG> m_refs{1};
    std::shared_ptr<DocCore> m_core;
    xmlNodePtr m_element;
    ServerRef m_server;
};

} // namespace

// ---- lookup of node objects ----

std::shared_ptr<DocCore> CoreOf(xmlNodePtr node)
{
    if (!node || !node->doc || !node->doc->_private)
        return nullptr;
    return static_cast<DocCore*>(node->doc->_private)->shared_from_this();
}

IXMLDOMNode* NodeObject(xmlNodePtr node)
{
    std::lock_guard lock(DomLock());
    if (!node || !IsShown(node))
        return nullptr;
    if (node->type == XML_DOCUMENT_NODE) {
        auto core = CoreOf(node);
        if (!core)
            return nullptr;
        if (core->object) {
            core->object->AddRef();
            return core->object;
        }
        return new (std::nothrow) Document(core);
    }
    if (node->_private) {
        Node* existing = static_cast<Node*>(node->_private);
        existing->AddRef();
        return existing->Primary();
    }
    auto core = CoreOf(node);
    if (!core)
        return nullptr;
    Node* created = new (std::nothrow) Node(std::move(core), node);
    return created ? created->Primary() : nullptr;
}

HRESULT AnswerNode(xmlNodePtr node, IXMLDOMNode** out)
{
    if (!out)
        return E_POINTER;
    *out = node ? NodeObject(node) : nullptr;
    if (node && !*out && IsShown(node))
        return E_OUTOFMEMORY;
    return *out ? S_OK : S_FALSE;
}

xmlNodePtr NodeOf(IUnknown* object)
{
    if (!object)
        return nullptr;
    IQvDomObject* own = nullptr;
    if (FAILED(object->QueryInterface(IID_IQvDomObject, reinterpret_cast<void**>(&own))) || !own)
        return nullptr;
    xmlNodePtr node = own->QvNode();
    own->Release();
    return node;
}

std::shared_ptr<DocCore> CoreOfObject(IUnknown* object)
{
    if (!object)
        return nullptr;
    IQvDomObject* own = nullptr;
    if (FAILED(object->QueryInterface(IID_IQvDomObject, reinterpret_cast<void**>(&own))) || !own)
        return nullptr;
    auto core = own->QvCore();
    own->Release();
    return core;
}

// ---- Node ----

Node::Node(std::shared_ptr<DocCore> core, xmlNodePtr node) : m_core(std::move(core)), m_node(node)
{
    m_node->_private = this;
}

Node::~Node() = default;

IXMLDOMNode* Node::Primary()
{
    switch (m_node->type) {
    case XML_ATTRIBUTE_NODE:
        return static_cast<IXMLDOMAttribute*>(this);
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
        return static_cast<IXMLDOMText*>(this);
    case XML_PI_NODE:
        return static_cast<IXMLDOMProcessingInstruction*>(this);
    default:
        return static_cast<IXMLDOMElement*>(this);
    }
}

STDMETHODIMP Node::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    const int type = m_node->type;
    if (riid == IID_IUnknown)
        *ppv = static_cast<IUnknown*>(static_cast<IXMLDOMElement*>(this));
    else if (riid == IID_IDispatch || riid == IID_IXMLDOMNode)
        *ppv = Primary();
    else if (riid == IID_IXMLDOMElement && type == XML_ELEMENT_NODE)
        *ppv = static_cast<IXMLDOMElement*>(this);
    else if (riid == IID_IXMLDOMAttribute && type == XML_ATTRIBUTE_NODE)
        *ppv = static_cast<IXMLDOMAttribute*>(this);
    else if ((riid == IID_IXMLDOMText && type == XML_TEXT_NODE) ||
             (riid == IID_IXMLDOMCharacterData &&
              (type == XML_TEXT_NODE || type == XML_CDATA_SECTION_NODE || type == XML_COMMENT_NODE)))
        *ppv = static_cast<IXMLDOMText*>(this);
    else if (riid == IID_IXMLDOMProcessingInstruction && type == XML_PI_NODE)
        *ppv = static_cast<IXMLDOMProcessingInstruction*>(this);
    else if (riid == IID_IQvDomObject)
        *ppv = static_cast<IQvDomObject*>(this);
    if (!*ppv)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) Node::AddRef()
{
    std::lock_guard lock(DomLock());
    return ++m_refs;
}

STDMETHODIMP_(ULONG) Node::Release()
{
    std::unique_lock lock(DomLock());
    const ULONG n = --m_refs;
    if (n == 0) {
        m_node->_private = nullptr;
        delete this; // the core may go with it, still under the lock
    }
    return n;
}

STDMETHODIMP Node::GetTypeInfoCount(UINT* pctinfo)
{
    if (!pctinfo)
        return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

STDMETHODIMP Node::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo)
{
    if (ppTInfo)
        *ppTInfo = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP Node::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

STDMETHODIMP Node::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}

STDMETHODIMP Node::get_nodeName(BSTR* name)
{
    if (!name)
        return E_POINTER;
    std::lock_guard lock(DomLock());
    *name = AllocBstr(NodeName(m_node));
    return S_OK;
}

STDMETHODIMP Node::get_nodeType(DOMNodeType* type)
{
    if (!type)
        return E_POINTER;
    switch (m_node->type) {
    case XML_ELEMENT_NODE: *type = NODE_ELEMENT; break;
    case XML_ATTRIBUTE_NODE: *type = NODE_ATTRIBUTE; break;
    case XML_TEXT_NODE: *type = NODE_TEXT; break;
    case XML_CDATA_SECTION_NODE: *type = NODE_CDATA_SECTION; break;
    case XML_PI_NODE: *type = NODE_PROCESSING_INSTRUCTION; break;
    case XML_COMMENT_NODE: *type = NODE_COMMENT; break;
    default: *type = NODE_INVALID; break;
    }
    return S_OK;
}

STDMETHODIMP Node::get_parentNode(IXMLDOMNode** parent)
{
    std::lock_guard lock(DomLock());
    return AnswerNode(m_node->type == XML_ATTRIBUTE_NODE ? nullptr : m_node->parent, parent);
}

STDMETHODIMP Node::get_childNodes(IXMLDOMNodeList** children)
{
    if (!children)
        return E_POINTER;
    std::lock_guard lock(DomLock());
    std::vector<xmlNodePtr> nodes;
    if (m_node->type == XML_ELEMENT_NODE)
        for (xmlNodePtr c = m_node->children; c; c = c->next)
            if (IsShown(c))
                nodes.push_back(c);
    *children = new (std::nothrow) NodeList(m_core, std::move(nodes));
    return *children ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP Node::get_firstChild(IXMLDOMNode** child)
{
    std::lock_guard lock(DomLock());
    return AnswerNode(m_node->type == XML_ELEMENT_NODE ? Shown(m_node->children, true) : nullptr, child);
}

STDMETHODIMP Node::get_lastChild(IXMLDOMNode** child)
{
    std::lock_guard lock(DomLock());
    return AnswerNode(m_node->type == XML_ELEMENT_NODE ? Shown(m_node->last, false) : nullptr, child);
}

STDMETHODIMP Node::get_previousSibling(IXMLDOMNode** sibling)
{
    std::lock_guard lock(DomLock());
    return AnswerNode(m_node->type == XML_ATTRIBUTE_NODE ? nullptr : Shown(m_node->prev, false), sibling);
}

STDMETHODIMP Node::get_nextSibling(IXMLDOMNode** sibling)
{
    std::lock_guard lock(DomLock());
    return AnswerNode(m_node->type == XML_ATTRIBUTE_NODE ? nullptr : Shown(m_node->next, true), sibling);
}

STDMETHODIMP Node::get_attributes(IXMLDOMNamedNodeMap** attributes)
{
    if (!attributes)
        return E_POINTER;
    *attributes = nullptr;
    if (m_node->type != XML_ELEMENT_NODE)
        return S_FALSE;
    *attributes = new (std::nothrow) AttributeMap(m_core, m_node);
    return *attributes ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP Node::insertBefore(IXMLDOMNode* newChild, VARIANT refChild, IXMLDOMNode** outNewChild)
{
    std::lock_guard lock(DomLock());
    xmlNodePtr ref = nullptr;
    if (refChild.vt == VT_DISPATCH || refChild.vt == VT_UNKNOWN) {
        ref = NodeOf(refChild.vt == VT_DISPATCH ? static_cast<IUnknown*>(refChild.pdispVal) : refChild.punkVal);
        if (!ref && (refChild.pdispVal || refChild.punkVal))
            return E_INVALIDARG;
    } else if (refChild.vt != VT_EMPTY && refChild.vt != VT_NULL) {
        return E_INVALIDARG;
    }
    return InsertChild(*m_core, m_node, newChild, ref, outNewChild);
}

STDMETHODIMP Node::replaceChild(IXMLDOMNode* newChild, IXMLDOMNode* oldChild, IXMLDOMNode** outOldChild)
{
    std::lock_guard lock(DomLock());
    if (outOldChild)
        *outOldChild = nullptr;
    xmlNodePtr old = oldChild ? NodeOf(oldChild) : nullptr;
    if (!old || old->parent != m_node)
        return E_INVALIDARG;
    HRESULT hr = InsertChild(*m_core, m_node, newChild, old, nullptr);
    if (FAILED(hr))
        return hr;
    return RemoveChild(*m_core, m_node, oldChild, outOldChild);
}

STDMETHODIMP Node::removeChild(IXMLDOMNode* child, IXMLDOMNode** outOldChild)
{
    std::lock_guard lock(DomLock());
    return RemoveChild(*m_core, m_node, child, outOldChild);
}

STDMETHODIMP Node::appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild)
{
    std::lock_guard lock(DomLock());
    return InsertChild(*m_core, m_node, newChild, nullptr, outNewChild);
}

STDMETHODIMP Node::hasChildNodes(VARIANT_BOOL* has)
{
    if (!has)
        return E_POINTER;
    std::lock_guard lock(DomLock());
    const bool any = m_node->type == XML_ELEMENT_NODE && Shown(m_node->children, true);
    *has = any ? VARIANT_TRUE : VARIANT_FALSE;
    return any ? S_OK : S_FALSE;
}

STDMETHODIMP Node::get_ownerDocument(IXMLDOMDocument** document)
{
    if (!document)
        return E_POINTER;
    std::lock_guard lock(DomLock());
    IXMLDOMNode* doc = NodeObject(reinterpret_cast<xmlNodePtr>(m_core->doc));
    *document = nullptr;
    if (!doc)
        return E_OUTOFMEMORY;
    HRESULT hr = doc->QueryInterface(IID_IXMLDOMDocument, reinterpret_cast<void**>(document));
    doc->Release();
    return hr;
}

STDMETHODIMP Node::cloneNode(VARIANT_BOOL deep, IXMLDOMNode** clone)
{
    if (!clone)
        return E_POINTER;
    std::lock_guard lock(DomLock());
    xmlNodePtr copy = CopyNode(*m_core, m_node, deep != VARIANT_FALSE);
    if (!copy) {
        *clone = nullptr;
        return E_OUTOFMEMORY;
    }
    return AnswerNode(copy, clone);
}

STDMETHODIMP Node::get_text(BSTR* text)
{
    if (!text)
        return E_POINTER;
    std::lock_guard lock(DomLock());
    *text = AllocBstr(NodeText(m_node));
    return S_OK;
}

STDMETHODIMP Node::put_text(BSTR text)
{
    std::lock_guard lock(DomLock());
    SetNodeText(*m_core, m_node, Utf8Of(text));
    return S_OK;
}

STDMETHODIMP Node::get_xml(BSTR* xml)
{
    if (!xml)
        return E_POINTER;
    std::lock_guard lock(DomLock());
    *xml = AllocBstrUtf8(NodeXml(m_node));
    return S_OK;
}

STDMETHODIMP Node::selectNodes(BSTR queryString, IXMLDOMNodeList** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    std::lock_guard lock(DomLock());
    std::vector<xmlNodePtr> nodes;
    HRESULT hr = Select(*m_core, m_node, Text16(queryString), false, nodes);
    if (FAILED(hr))
        return hr;
    *result = new (std::nothrow) NodeList(m_core, std::move(nodes));
    return *result ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP Node::selectSingleNode(BSTR queryString, IXMLDOMNode** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    std::lock_guard lock(DomLock());
    std::vector<xmlNodePtr> nodes;
    HRESULT hr = Select(*m_core, m_node, Text16(queryString), true, nodes);
    if (FAILED(hr))
        return hr;
    return AnswerNode(nodes.empty() ? nullptr : nodes.front(), result);
}

STDMETHODIMP Node::get_baseName(BSTR* name)
{
    if (!name)
        return E_POINTER;
    std::lock_guard lock(DomLock());
    const bool named = m_node->type == XML_ELEMENT_NODE || m_node->type == XML_ATTRIBUTE_NODE || m_node->type == XML_PI_NODE;
    *name = AllocBstrUtf8(named ? Str(m_node->name) : std::string());
    return S_OK;
}

STDMETHODIMP Node::get_namespaceURI(BSTR* uri)
{
    if (!uri)
        return E_POINTER;
    std::lock_guard lock(DomLock());
    const bool named = m_node->type == XML_ELEMENT_NODE || m_node->type == XML_ATTRIBUTE_NODE;
    *uri = AllocBstrUtf8(named && m_node->ns ? Str(m_node->ns->href) : std::string());
    return S_OK;
}

STDMETHODIMP Node::get_tagName(BSTR* name)
{
    return get_nodeName(name);
}

STDMETHODIMP Node::getAttribute(BSTR name, VARIANT* value)
{
    if (!value)
        return E_POINTER;
    VariantInit(value);
    std::lock_guard lock(DomLock());
    xmlNodePtr attr = FindAttribute(m_node, Utf8Of(name));
    if (!attr) {
        value->vt = VT_NULL;
        return S_FALSE;
    }
    value->vt = VT_BSTR;
    value->bstrVal = AllocBstr(NodeText(attr));
    return S_OK;
}

STDMETHODIMP Node::setAttribute(BSTR name, VARIANT value)
{
    std::lock_guard lock(DomLock());
    if (m_node->type != XML_ELEMENT_NODE)
        return E_FAIL;
    const std::string qname = Utf8Of(name);
    if (qname.empty() || xmlValidateQName(X(qname), 0) != 0)
        return E_INVALIDARG;
    std::string text;
    HRESULT hr = TextOfVariant(value, text);
    if (FAILED(hr))
        return hr;
    if (xmlNodePtr attr = FindAttribute(m_node, qname)) {
        SetNodeText(*m_core, attr, text);
        return S_OK;
    }
    return xmlNewProp(m_node, X(qname), X(text)) ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP Node::removeAttribute(BSTR name)
{
    std::lock_guard lock(DomLock());
    xmlNodePtr attr = FindAttribute(m_node, Utf8Of(name));
    if (attr)
        Orphan(*m_core, attr);
    return S_OK;
}

STDMETHODIMP Node::getAttributeNode(BSTR name, IXMLDOMAttribute** attribute)
{
    if (!attribute)
        return E_POINTER;
    *attribute = nullptr;
    std::lock_guard lock(DomLock());
    xmlNodePtr attr = FindAttribute(m_node, Utf8Of(name));
    if (!attr)
        return S_FALSE;
    IXMLDOMNode* node = NodeObject(attr);
    if (!node)
        return E_OUTOFMEMORY;
    HRESULT hr = node->QueryInterface(IID_IXMLDOMAttribute, reinterpret_cast<void**>(attribute));
    node->Release();
    return hr;
}

STDMETHODIMP Node::get_name(BSTR* name)
{
    return get_nodeName(name);
}

STDMETHODIMP Node::get_value(VARIANT* value)
{
    if (!value)
        return E_POINTER;
    VariantInit(value);
    std::lock_guard lock(DomLock());
    value->vt = VT_BSTR;
    value->bstrVal = AllocBstr(NodeText(m_node));
    return S_OK;
}

STDMETHODIMP Node::put_value(VARIANT value)
{
    std::string text;
    HRESULT hr = TextOfVariant(value, text);
    if (FAILED(hr))
        return hr;
    std::lock_guard lock(DomLock());
    SetNodeText(*m_core, m_node, text);
    return S_OK;
}

STDMETHODIMP Node::get_data(BSTR* data)
{
    return get_text(data);
}

STDMETHODIMP Node::put_data(BSTR data)
{
    return put_text(data);
}

STDMETHODIMP Node::get_target(BSTR* target)
{
    return get_nodeName(target);
}

// ---- NodeList ----

NodeList::NodeList(std::shared_ptr<DocCore> core, std::vector<xmlNodePtr> nodes)
    : m_core(std::move(core)), m_nodes(std::move(nodes))
{
}

STDMETHODIMP NodeList::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IXMLDOMNodeList) {
        *ppv = static_cast<IXMLDOMNodeList*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) NodeList::AddRef()
{
    return ++m_refs;
}

STDMETHODIMP_(ULONG) NodeList::Release()
{
    const ULONG n = --m_refs;
    if (n == 0) {
        std::lock_guard lock(DomLock());
        delete this;
    }
    return n;
}

STDMETHODIMP NodeList::get_item(LONG index, IXMLDOMNode** item)
{
    if (!item)
        return E_POINTER;
    std::lock_guard lock(DomLock());
    if (index < 0 || size_t(index) >= m_nodes.size()) {
        *item = nullptr;
        return S_FALSE;
    }
    return AnswerNode(m_nodes[size_t(index)], item);
}

STDMETHODIMP NodeList::get_length(LONG* length)
{
    if (!length)
        return E_POINTER;
    *length = LONG(m_nodes.size());
    return S_OK;
}

STDMETHODIMP NodeList::nextNode(IXMLDOMNode** next)
{
    if (!next)
        return E_POINTER;
    std::lock_guard lock(DomLock());
    if (m_next >= m_nodes.size()) {
        *next = nullptr;
        return S_FALSE;
    }
    return AnswerNode(m_nodes[m_next++], next);
}

STDMETHODIMP NodeList::reset()
{
    m_next = 0;
    return S_OK;
}

HRESULT CreateDomDocument(REFIID riid, void** ppv)
{
    auto* document = new (std::nothrow) Document();
    if (!document)
        return E_OUTOFMEMORY;
    HRESULT hr = document->QueryInterface(riid, ppv);
    document->Release();
    return hr;
}

} // namespace qvmsxml::dom
