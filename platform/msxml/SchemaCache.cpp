// The XML schema cache (XMLSchemaCache60): W3C schemas compiled with libxml2, by namespace.
#include "platform/msxml/internal/DomObjects.h"

#include "platform/com/OleAuto.h"
#include "platform/win/Utf.h"

#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <map>
#include <new>

namespace qvmsxml::dom {

namespace {

// Keeps compiled W3C schemas by target namespace and validates documents with them. add takes a
// loaded document, or a string from which it loads a temporary one, and has Compile check and
// parse copies of it, so the caller's document is not needed afterwards. get turns the kept copy
// back into a new document. ValidateWithCache leads from a bare interface pointer to Validate,
// which picks the schema by the root element's namespace. The map and the libxml2 data in it are
// used under DomLock.
constexpr const char* kSchemaNamespace = "http://www.w3.org/2001/XMLSchema";

// Receives the errors of one libxml2 run; an empty first means that no message has been kept yet.
struct ErrorSink {
    std::string first;
    int line = 0;
};

// libxml2 calls this for each error, with data being the sink registered on the context. Once a
// message is kept, later ones are dropped, so text and line belong to the same error.
void CollectError(void* data, xmlErrorPtr error)
{
    auto* sink = static_cast<ErrorSink*>(data);
    if (!sink->first.empty() || !error || !error->message)
        return;
    sink->first = error->message;
    // libxml2 messages usually end in a line feed, which would otherwise end up in the reason that
    // Validate hands out.
    while (!sink->first.empty() && (sink->first.back() == '\n' || sink->first.back() == ' '))
        sink->first.pop_back();
    sink->line = error->line;
}

std::string Attribute(xmlNodePtr node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string out = value ? reinterpret_cast<const char*>(value) : "";
    // xmlGetProp returns an allocated string that the caller must free, so its text is copied to
    // out first.
    xmlFree(value);
    return out;
}

// A schema that reaches for other schema documents is refused: nothing is loaded from outside.
bool ReachesOutside(xmlNodePtr root)
{
    // Only direct children of the root are examined, since XML Schema allows these elements
    // nowhere deeper. An element called import in some other namespace does not count.
    for (xmlNodePtr c = root->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE || !c->ns || !c->ns->href ||
            std::string(reinterpret_cast<const char*>(c->ns->href)) != kSchemaNamespace)
            continue;
        const std::string name = reinterpret_cast<const char*>(c->name);
        if (name == "include" || name == "import" || name == "redefine" || name == "override")
            return true;
    }
    return false;
}

// Owns both libxml2 objects. Copying is deleted because two owners would free the same pointers.
struct Compiled {
    xmlDocPtr source = nullptr; // a copy of the schema document
    xmlSchemaPtr schema = nullptr;
    Compiled() = default;
    Compiled(const Compiled&) = delete;
    Compiled& operator=(const Compiled&) = delete;
    Compiled(Compiled&& other) noexcept : source(other.source), schema(other.schema)
    {
        other.source = nullptr;
        other.schema = nullptr;
    }
    // Swaps instead of freeing: what this object held passes to other and is freed with it. When
    // add replaces a schema, the old one thus ends up in its local variable, which is destroyed
    // before the lock is released.
    Compiled& operator=(Compiled&& other) noexcept
    {
        std::swap(source, other.source);
        std::swap(schema, other.schema);
        return *this;
    }
    ~Compiled()
    {
        if (schema)
            xmlSchemaFree(schema);
        if (source)
            xmlFreeDoc(source);
    }
};

// Compiles a copy of a schema document; false when it is not a schema for `ns`.
bool Compile(xmlDocPtr schemaDoc, const std::string& ns, Compiled& out)
{
    xmlNodePtr root = xmlDocGetRootElement(schemaDoc);
    if (!root || !root->ns || std::string(reinterpret_cast<const char*>(root->name)) != "schema" ||
        std::string(reinterpret_cast<const char*>(root->ns->href)) != kSchemaNamespace)
        return false;
    // The target namespace must equal ns exactly: a schema for urn:a added under urn:b is refused
    // here. Validate relies on this, as it looks schemas up by the namespace of the root element.
    if (Attribute(root, "targetNamespace") != ns || ReachesOutside(root))
        return false;
    // A deep copy, kept so that get can write the schema out again whatever happens to the
    // caller's document.
    out.source = xmlCopyDoc(schemaDoc, 1);
    if (!out.source)
        return false;
    out.source->_private = nullptr;
    // The parser keeps pointers into the document it compiles; that copy stays with the schema.
    xmlDocPtr work = xmlCopyDoc(schemaDoc, 1);
    if (!work)
        return false;
    work->_private = nullptr;
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewDocParserCtxt(work);
    if (!parser) {
        xmlFreeDoc(work);
        return false;
    }
    ErrorSink sink;
    // With this handler set, messages go to the sink and not to libxml2's default output. Compile
    // itself reports only success or failure.
    xmlSchemaSetParserStructuredErrors(parser, CollectError, &sink);
    out.schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    xmlFreeDoc(work);
    return out.schema != nullptr;
}

class SchemaCache final : public DispatchStub<IXMLDOMSchemaCollection2> {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IXMLDOMSchemaCollection ||
            riid == IID_IXMLDOMSchemaCollection2) {
            *ppv = static_cast<IXMLDOMSchemaCollection2*>(this);
        } else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG n = --m_refs;
        if (n == 0) {
            // The destructor frees libxml2 trees and schemas, so it runs under the process-wide
            // lock; the count is atomic and needs no lock.
            std::lock_guard lock(DomLock());
            delete this;
        }
        return n;
    }
    STDMETHODIMP add(BSTR namespaceURI, VARIANT schema) override
    {
        // Held for the whole call. The document calls below may take it again, because the mutex
        // is recursive.
        std::lock_guard lock(DomLock());
        const std::string ns = Utf8Of(namespaceURI);
        Compiled compiled;
        if (schema.vt == VT_DISPATCH || schema.vt == VT_UNKNOWN) {
            IUnknown* given = schema.vt == VT_DISPATCH ? static_cast<IUnknown*>(schema.pdispVal) : schema.punkVal;
            // Null for an object that is not this server's. For a node object this is the core of
            // its document, so the whole document is compiled and not just the node's subtree.
            auto core = CoreOfObject(given);
            if (!core)
                return E_INVALIDARG;
            if (!Compile(core->doc, ns, compiled))
                return E_FAIL;
        } else if (schema.vt == VT_BSTR) {
            // The string is passed to load and not to loadXML, so it names a source and is not
            // read as XML text.
            IXMLDOMDocument* doc = nullptr;
            if (FAILED(CreateDomDocument(IID_IXMLDOMDocument, reinterpret_cast<void**>(&doc))))
                return E_OUTOFMEMORY;
            VARIANT_BOOL ok = VARIANT_FALSE;
            doc->load(schema, &ok);
            auto core = CoreOfObject(doc);
            // The outcome is kept in a flag so that the temporary document is released on success
            // and failure alike.
            const bool compiledOk = ok == VARIANT_TRUE && core && Compile(core->doc, ns, compiled);
            doc->Release();
            if (!compiledOk)
                return E_FAIL;
        } else {
            return E_INVALIDARG;
        }
        // Reached only after a successful compile, so a failed add leaves an earlier schema for ns
        // in place, while a good one replaces it.
        m_schemas.insert_or_assign(ns, std::move(compiled));
        return S_OK;
    }
    STDMETHODIMP get(BSTR namespaceURI, IXMLDOMNode** schema) override
    {
        if (!schema)
            return E_POINTER;
        *schema = nullptr;
        std::lock_guard lock(DomLock());
        auto it = m_schemas.find(Utf8Of(namespaceURI));
        // An unknown namespace is not an error: the caller gets S_FALSE and a null node.
        if (it == m_schemas.end())
            return S_FALSE;
        IXMLDOMDocument* doc = nullptr;
        if (FAILED(CreateDomDocument(IID_IXMLDOMDocument, reinterpret_cast<void**>(&doc))))
            return E_OUTOFMEMORY;
        // The caller's document is parsed afresh from the text of the stored copy, so edits to it
        // do not reach the cache.
        BSTR text = AllocBstrUtf8(DocumentBytes(it->second.source));
        VARIANT_BOOL ok = VARIANT_FALSE;
        doc->loadXML(text, &ok);
        SysFreeString(text);
        IXMLDOMElement* root = nullptr;
        doc->get_documentElement(&root);
        // The element shares the DocCore, so the tree outlives this document object.
        doc->Release();
        *schema = root;
        return root ? S_OK : S_FALSE;
    }
    STDMETHODIMP remove(BSTR namespaceURI) override
    {
        std::lock_guard lock(DomLock());
        // Erasing frees the schema and its source copy. A namespace that is not in the map changes
        // nothing and still gives S_OK.
        m_schemas.erase(Utf8Of(namespaceURI));
        return S_OK;
    }
    STDMETHODIMP get_length(LONG* length) override
    {
        if (!length)
            return E_POINTER;
        std::lock_guard lock(DomLock());
        *length = LONG(m_schemas.size());
        return S_OK;
    }
    STDMETHODIMP validate() override { return S_OK; }
    STDMETHODIMP put_validateOnLoad(VARIANT_BOOL validate) override
    {
        // Any nonzero input is stored as VARIANT_TRUE, so 1 reads back as -1.
        m_validateOnLoad = validate ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP get_validateOnLoad(VARIANT_BOOL* validate) override
    {
        if (!validate)
            return E_POINTER;
        *validate = m_validateOnLoad;
        return S_OK;
    }

    // Under DomLock.
    bool Validate(xmlDocPtr doc, std::u16string& reason, LONG& line)
    {
        // Only the root element's namespace selects the schema. If the cache holds just urn:a, a
        // document with its root in urn:b fails here whatever it contains.
        xmlNodePtr root = xmlDocGetRootElement(doc);
        const std::string ns = root && root->ns && root->ns->href ? reinterpret_cast<const char*>(root->ns->href) : "";
        auto it = m_schemas.find(ns);
        if (!root || it == m_schemas.end()) {
            reason = u"No schema is known for the namespace '" + qvwin::FromUtf8(ns) + u"' of the document element.";
            line = root ? LONG(xmlGetLineNo(root)) : 0;
            return false;
        }
        // The context carries the state of a single validation, while the compiled schema is
        // reused for later documents.
        xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(it->second.schema);
        if (!context) {
            reason = u"Out of memory.";
            return false;
        }
        ErrorSink sink;
        xmlSchemaSetValidStructuredErrors(context, CollectError, &sink);
        // 0 means valid, a positive value is an error code and -1 an internal failure; both of the
        // latter count as not valid.
        const int rc = xmlSchemaValidateDoc(context, doc);
        xmlSchemaFreeValidCtxt(context);
        if (rc == 0)
            return true;
        reason = qvwin::FromUtf8(sink.first.empty() ? "The document does not match its schema." : sink.first);
        line = sink.line;
        return false;
    }

private:
    // Starts at 1 for the creator, who must release that reference after handing out an interface.
    std::atomic<ULONG> m_refs{1};
    // Maps a target namespace in UTF-8 to its schema, under DomLock. Entries come only from a
    // successful Compile, so the schema pointer in them is not null.
    std::map<std::string, Compiled> m_schemas;
    VARIANT_BOOL m_validateOnLoad = VARIANT_TRUE;
    ServerRef m_server;
};

} // namespace

// Takes no lock itself although Validate expects DomLock, so the caller must hold it. When the
// cache is not usable, line keeps the value the caller gave it.
bool ValidateWithCache(IUnknown* cache, xmlDocPtr doc, std::u16string& reason, LONG& line)
{
    IXMLDOMSchemaCollection* collection = nullptr;
    if (!cache || FAILED(cache->QueryInterface(IID_IXMLDOMSchemaCollection, reinterpret_cast<void**>(&collection)))) {
        reason = u"The schema cache is not usable.";
        return false;
    }
    // Only caches of this server can validate; the interface pointer is this server's object.
    auto* own = dynamic_cast<SchemaCache*>(collection);
    bool ok = false;
    if (own)
        ok = own->Validate(doc, reason, line);
    else
        reason = u"The schema cache is not usable.";
    collection->Release();
    return ok;
}

HRESULT CreateSchemaCache(REFIID riid, void** ppv)
{
    auto* cache = new (std::nothrow) SchemaCache();
    if (!cache)
        return E_OUTOFMEMORY;
    // On success the count goes from 1 to 2 and Release brings it back to 1, the caller's
    // reference. On failure Release takes it to 0 and the cache is destroyed.
    HRESULT hr = cache->QueryInterface(riid, ppv);
    cache->Release();
    return hr;
}

} // namespace qvmsxml::dom
