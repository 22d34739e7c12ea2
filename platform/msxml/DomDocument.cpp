// Document objects of the document object model: load, save, properties, validation.
#include "platform/msxml/internal/DomObjects.h"

#include "platform/com/ObjIdl.h"
#include "platform/com/OleAuto.h"
#include "platform/win/File.h"
#include "platform/win/LastError.h"
#include "platform/win/Utf.h"
#include "platform/win/WString.h"
#include "support/xmlsafe/XmlSafe.h"

#include <libxml/tree.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <random>

#include <unistd.h>

namespace qvmsxml::dom {

namespace {

// Parse errors report an MSXML-style failure code; the reason says what went wrong.
constexpr LONG kParseFailed = LONG(0xC00CE502);
constexpr LONG kFileNotFound = LONG(0x800C0006);
constexpr LONG kValidationFailed = LONG(0xC00CE014);

// The result points into the string passed in and is good only while that string lives. A
// temporary, as in X(Utf8Of(data)), lasts to the end of the whole call, which is enough because
// the libxml2 constructors copy their text.
const xmlChar* X(const std::string& s)
{
    return reinterpret_cast<const xmlChar*>(s.c_str());
}

// Keeps its own copy of the error, so a later load or validate does not change an object already
// handed out. The copy is not altered after construction, which is why the getters work without
// DomLock.
class ParseError final : public DispatchStub<IXMLDOMParseError> {
public:
    explicit ParseError(Document::Error error) : m_error(std::move(error)) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IXMLDOMParseError) {
            *ppv = static_cast<IXMLDOMParseError*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The count is copied first; once the object has deleted itself, m_refs can no longer be
        // read.
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    STDMETHODIMP get_errorCode(LONG* code) override { return Put(code, m_error.code); }
    STDMETHODIMP get_url(BSTR* url) override { return Put(url, m_error.url); }
    STDMETHODIMP get_reason(BSTR* reason) override { return Put(reason, m_error.reason); }
    STDMETHODIMP get_srcText(BSTR* text) override { return Put(text, m_error.srcText); }
    STDMETHODIMP get_line(LONG* line) override { return Put(line, m_error.line); }
    STDMETHODIMP get_linepos(LONG* position) override { return Put(position, m_error.linepos); }
    STDMETHODIMP get_filepos(LONG* position) override { return Put(position, m_error.filepos); }

private:
    static HRESULT Put(LONG* out, LONG value)
    {
        if (!out)
            return E_POINTER;
        *out = value;
        return S_OK;
    }
    // Each call makes a new string, which passes to the caller to free.
    static HRESULT Put(BSTR* out, const std::u16string& value)
    {
        if (!out)
            return E_POINTER;
        *out = AllocBstr(value);
        return S_OK;
    }
    // Starts at one, and that reference belongs to the receiver: get_parseError and validate store
    // the new pointer without an AddRef.
    std::atomic<ULONG> m_refs{1};
    Document::Error m_error;
    ServerRef m_server;
};

// Drops text nodes made only of white space (the loader's default).
void DropBlankText(xmlNodePtr node)
{
    // A work list instead of recursion, so deeply nested documents do not use up the call stack.
    // The walk begins at the document itself, cast to a node, and goes down through elements only.
    std::vector<xmlNodePtr> work{node};
    while (!work.empty()) {
        xmlNodePtr n = work.back();
        work.pop_back();
        for (xmlNodePtr c = n->children; c;) {
            // Taken before the node may be freed, as its next pointer is gone after that.
            xmlNodePtr next = c->next;
            // In "<a> <b/> </a>" both blanks go and only b stays, while " x" is kept with its
            // leading space. CDATA sections have another node type and stay even when blank. No
            // xml:space attribute is looked at.
            if (c->type == XML_TEXT_NODE && xmlIsBlankNode(c)) {
                xmlUnlinkNode(c);
                xmlFreeNode(c);
            } else if (c->type == XML_ELEMENT_NODE) {
                work.push_back(c);
            }
            c = next;
        }
    }
}

// A local file's path from a path or a "file:" URL; empty for anything else.
std::u16string LocalPath(const std::u16string& source)
{
    if (source.size() < 5 || _wcsnicmp(source.c_str(), u"file:", 5) != 0) {
        // "scheme://" of two or more letters is a URL of another kind.
        const size_t colon = source.find(u"://");
        if (colon != std::u16string::npos && colon >= 2)
            return {};
        return source;
    }
    std::u16string rest = source.substr(5);
    if (rest.rfind(u"///", 0) == 0)
        rest = rest.substr(3);
    else if (rest.rfind(u"//", 0) == 0)
        rest = rest.substr(2);
    // Percent escapes of the URL form.
    std::string bytes = qvwin::ToUtf8(rest);
    // Escapes stand for bytes, not characters, so decoding runs on UTF-8 and is converted back at
    // the end: "%C3%A9" becomes two bytes that together read as é.
    std::string decoded;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Setting bit 0x20 folds upper-case letters to lower case, so "A" and "a" both give 10. A
        // character that is no hex digit gives -1.
        auto hex = [](char c) { return (c >= '0' && c <= '9') ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : -1; };
        // A "%" without two hex digits after it is kept as it stands, so "100%" and "%zz" come
        // through unchanged. The index check keeps the look-ahead inside the string.
        if (bytes[i] == '%' && i + 2 < bytes.size() && hex(bytes[i + 1]) >= 0 && hex(bytes[i + 2]) >= 0) {
            decoded += char(hex(bytes[i + 1]) * 16 + hex(bytes[i + 2]));
            i += 2;
        } else {
            decoded += bytes[i];
        }
    }
    // "/C:/x" names the drive path "C:/x".
    if (decoded.size() >= 3 && decoded[0] == '/' && decoded[2] == ':')
        decoded.erase(0, 1);
    return qvwin::FromUtf8(decoded);
}

bool ReadWholeFile(const std::u16string& path, std::string& bytes, DWORD& error)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return false;
    }
    bytes.clear();
    char buffer[65536];
    DWORD got = 0;
    bool ok = true;
    // A read that succeeds with no bytes marks the end. A file of 150000 bytes arrives as 65536,
    // 65536 and 18928, followed by that empty read.
    while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr)) && got > 0)
        bytes.append(buffer, got);
    // Fetched before CloseHandle, which may replace the thread's last error. The bytes read so far
    // stay in the output on failure, so callers must go by the result.
    if (!ok)
        error = GetLastError();
    CloseHandle(file);
    return ok;
}

bool WriteWholeFile(const std::u16string& path, const std::string& bytes)
{
    // Written beside the target and renamed over it: a failed save leaves the old file whole.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES covers a target that does not exist yet, which is fine for a save.
    // An existing target that is read-only or a directory is turned down before a temporary file
    // is made.
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    // Under a name of its own, made new: a name planted beside the target (a link to another
    // file) is never written through.
    static std::mt19937 rng{std::random_device{}()};
    std::u16string temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    // Only a name already taken leads to another try with a new random number, up to 16 times.
    // Other errors, such as a missing directory, end the save at once because a new name would not
    // help.
    for (int attempt = 0; attempt < 16 && file == INVALID_HANDLE_VALUE; ++attempt) {
        char suffix[40];
        // Fits with room to spare: at the longest it is 2 characters, 11 for the process id, a
        // dash, 8 hex digits and 7 for the ending, 29 in all plus the terminator.
        std::snprintf(suffix, sizeof suffix, ".~%d-%08x.qvsave", int(::getpid()), unsigned(rng()));
        temp = path + std::u16string(suffix, suffix + std::strlen(suffix));
        file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // Comparing the count with the full size catches a short write, and also content too long for
    // a DWORD, whose size is cut down in the call.
    const bool ok = bytes.empty() ||
                    (WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size());
    // Closed before the rename because the file was opened without sharing, and because a write
    // error may show up only on closing. A failed close counts as a failed save.
    const bool closed = CloseHandle(file);
    if (!ok || !closed || !MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(temp.c_str());
        return false;
    }
    return true;
}

} // namespace

// ---- DocCore ----

DocCore::DocCore(_xmlDoc* d, std::shared_ptr<Properties> p) : doc(d), properties(std::move(p))
{
    // Gives a way back from the libxml2 document, and so from a node through its doc field, to the
    // core that owns it.
    doc->_private = this;
}

DocCore::~DocCore()
{
    // Nodes that are created or removed but not in the tree are out of reach of xmlFreeDoc, so
    // they are freed here. They go before the document because libxml2 looks at the node's
    // document while freeing it. A node must be either in the tree or in orphans, not in both, or
    // it would be freed twice.
    for (xmlNodePtr orphan : orphans) {
        if (orphan->type == XML_ATTRIBUTE_NODE)
            xmlFreeProp(reinterpret_cast<xmlAttrPtr>(orphan));
        else
            xmlFreeNode(orphan);
    }
    xmlFreeDoc(doc);
}

// ---- Document ----

Document::Document()
{
    // If this fails, m_core stays null. QueryInterface then answers E_OUTOFMEMORY, while the other
    // methods use m_core unchecked, so a new object has to be asked for its interface before
    // anything else.
    xmlDocPtr doc = xmlNewDoc(X("1.0"));
    if (doc) {
        // A new document has no declaration until one is created.
        xmlFree(const_cast<xmlChar*>(doc->version));
        doc->version = nullptr;
        m_core = std::make_shared<DocCore>(doc, std::make_shared<Properties>());
        m_core->object = this;
    }
}

Document::Document(std::shared_ptr<DocCore> core) : m_core(std::move(core))
{
    m_core->object = this;
}

Document::~Document()
{
    // The core is shared and can outlive this object, so its plain pointer back must be cleared.
    // The comparison leaves the pointer alone if the core has meanwhile been given to another
    // Document.
    if (m_core && m_core->object == this)
        m_core->object = nullptr;
    if (m_schemas)
        m_schemas->Release();
}

STDMETHODIMP Document::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!m_core)
        return E_OUTOFMEMORY;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IXMLDOMNode || riid == IID_IXMLDOMDocument ||
        riid == IID_IXMLDOMDocument2)
        *ppv = static_cast<IXMLDOMDocument2*>(this);
    else if (riid == IID_IQvDomObject)
        *ppv = static_cast<IQvDomObject*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) Document::AddRef()
{
    // The count is an ordinary number, unlike the atomic one in ParseError, and depends on this
    // lock.
    std::lock_guard lock(DomLock());
    return ++m_refs;
}

STDMETHODIMP_(ULONG) Document::Release()
{
    // The guard is still alive when the object deletes itself and unlocks afterwards, so the lock
    // must not be stored in the object.
    std::lock_guard lock(DomLock());
    const ULONG n = --m_refs;
    if (n == 0)
        delete this;
    return n;
}

// The IDispatch part is there in form only: no type information is offered, and name lookup and
// Invoke answer E_NOTIMPL. Callers have to use the typed methods.
STDMETHODIMP Document::GetTypeInfoCount(UINT* pctinfo)
{
    if (!pctinfo)
        return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

STDMETHODIMP Document::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo)
{
    if (ppTInfo)
        *ppTInfo = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP Document::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

STDMETHODIMP Document::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}

_xmlNode* Document::QvNode()
{
    // Works because libxml2 lays out xmlDoc and xmlNode with the same leading fields, from
    // _private through type, children, last and parent to doc. Fields beyond those must not be
    // read through this pointer.
    return reinterpret_cast<xmlNodePtr>(m_core->doc);
}

STDMETHODIMP Document::get_nodeName(BSTR* name)
{
    if (!name)
        return E_POINTER;
    *name = AllocBstr(u"#document");
    return S_OK;
}

STDMETHODIMP Document::get_nodeType(DOMNodeType* type)
{
    if (!type)
        return E_POINTER;
    *type = NODE_DOCUMENT;
    return S_OK;
}

STDMETHODIMP Document::get_parentNode(IXMLDOMNode** parent)
{
    return AnswerNode(nullptr, parent);
}

STDMETHODIMP Document::get_childNodes(IXMLDOMNodeList** children)
{
    if (!children)
        return E_POINTER;
    std::lock_guard lock(DomLock());
    // A snapshot: the list gets the nodes that are children now, and later insertions are not
    // added to this vector.
    std::vector<xmlNodePtr> nodes;
    for (xmlNodePtr c = m_core->doc->children; c; c = c->next)
        if (IsShown(c))
            nodes.push_back(c);
    *children = new (std::nothrow) NodeList(m_core, std::move(nodes));
    return *children ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP Document::get_firstChild(IXMLDOMNode** child)
{
    std::lock_guard lock(DomLock());
    xmlNodePtr c = m_core->doc->children;
    while (c && !IsShown(c))
        c = c->next;
    return AnswerNode(c, child);
}

STDMETHODIMP Document::get_lastChild(IXMLDOMNode** child)
{
    std::lock_guard lock(DomLock());
    // Starts at the end and goes backwards, so hidden nodes after the last shown one are passed
    // over.
    xmlNodePtr c = m_core->doc->last;
    while (c && !IsShown(c))
        c = c->prev;
    return AnswerNode(c, child);
}

STDMETHODIMP Document::get_previousSibling(IXMLDOMNode** sibling)
{
    return AnswerNode(nullptr, sibling);
}

STDMETHODIMP Document::get_nextSibling(IXMLDOMNode** sibling)
{
    return AnswerNode(nullptr, sibling);
}

STDMETHODIMP Document::get_attributes(IXMLDOMNamedNodeMap** attributes)
{
    if (!attributes)
        return E_POINTER;
    *attributes = nullptr;
    return S_FALSE;
}

STDMETHODIMP Document::insertBefore(IXMLDOMNode* newChild, VARIANT refChild, IXMLDOMNode** outNewChild)
{
    std::lock_guard lock(DomLock());
    // Stays null for VT_EMPTY and VT_NULL, which makes the insertion an append, just as in
    // appendChild.
    xmlNodePtr ref = nullptr;
    if (refChild.vt == VT_DISPATCH || refChild.vt == VT_UNKNOWN)
        ref = NodeOf(refChild.vt == VT_DISPATCH ? static_cast<IUnknown*>(refChild.pdispVal) : refChild.punkVal);
    else if (refChild.vt != VT_EMPTY && refChild.vt != VT_NULL)
        return E_INVALIDARG;
    return InsertChild(*m_core, QvNode(), newChild, ref, outNewChild);
}

STDMETHODIMP Document::replaceChild(IXMLDOMNode* newChild, IXMLDOMNode* oldChild, IXMLDOMNode** outOldChild)
{
    std::lock_guard lock(DomLock());
    if (outOldChild)
        *outOldChild = nullptr;
    xmlNodePtr old = oldChild ? NodeOf(oldChild) : nullptr;
    // Only a direct child of the document qualifies; an element further down, or a node of another
    // document, is refused before anything changes.
    if (!old || old->parent != QvNode())
        return E_INVALIDARG;
    // The old document element goes first, so that the new one may take its place.
    xmlNodePtr next = old->next;
    // The following sibling was saved first because unlinking clears it. With children A, B and C,
    // replacing B saves C, and the new node then goes in before C; with no sibling left it is
    // appended.
    HRESULT hr = RemoveChild(*m_core, QvNode(), oldChild, outOldChild);
    if (FAILED(hr))
        return hr;
    hr = InsertChild(*m_core, QvNode(), newChild, next, nullptr);
    if (FAILED(hr)) {
        // The insertion failed, so the old node goes back to its place. It leaves orphans because
        // the tree owns it again; left in both, it would be freed twice when the core goes away.
        m_core->orphans.erase(old);
        xmlNodePtr parent = QvNode();
        if (next)
            xmlAddPrevSibling(next, old);
        else
            xmlAddChild(parent, old);
    }
    return hr;
}

STDMETHODIMP Document::removeChild(IXMLDOMNode* child, IXMLDOMNode** outOldChild)
{
    std::lock_guard lock(DomLock());
    return RemoveChild(*m_core, QvNode(), child, outOldChild);
}

STDMETHODIMP Document::appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild)
{
    std::lock_guard lock(DomLock());
    return InsertChild(*m_core, QvNode(), newChild, nullptr, outNewChild);
}

STDMETHODIMP Document::hasChildNodes(VARIANT_BOOL* has)
{
    if (!has)
        return E_POINTER;
    std::lock_guard lock(DomLock());
    bool any = false;
    // Stops at the first shown child. A document whose children are all hidden answers
    // VARIANT_FALSE with S_FALSE, like an empty one.
    for (xmlNodePtr c = m_core->doc->children; c && !any; c = c->next)
        any = IsShown(c);
    *has = any ? VARIANT_TRUE : VARIANT_FALSE;
    return any ? S_OK : S_FALSE;
}

STDMETHODIMP Document::get_ownerDocument(IXMLDOMDocument** document)
{
    if (!document)
        return E_POINTER;
    *document = nullptr;
    return S_FALSE;
}

STDMETHODIMP Document::cloneNode(VARIANT_BOOL, IXMLDOMNode** clone)
{
    if (clone)
        *clone = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP Document::get_text(BSTR* text)
{
    if (!text)
        return E_POINTER;
    std::lock_guard lock(DomLock());
    *text = AllocBstr(NodeText(QvNode()));
    return S_OK;
}

STDMETHODIMP Document::put_text(BSTR)
{
    // The text of a whole document can be read but not set.
    return E_FAIL;
}

STDMETHODIMP Document::get_xml(BSTR* xml)
{
    if (!xml)
        return E_POINTER;
    std::lock_guard lock(DomLock());
    *xml = AllocBstrUtf8(DocumentBytes(m_core->doc));
    return S_OK;
}

STDMETHODIMP Document::selectNodes(BSTR queryString, IXMLDOMNodeList** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    std::lock_guard lock(DomLock());
    std::vector<xmlNodePtr> nodes;
    // The query runs from the document node, with the language and namespace bindings held in the
    // core's properties.
    HRESULT hr = Select(*m_core, QvNode(), Text16(queryString), false, nodes);
    if (FAILED(hr))
        return hr;
    *result = new (std::nothrow) NodeList(m_core, std::move(nodes));
    return *result ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP Document::selectSingleNode(BSTR queryString, IXMLDOMNode** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    std::lock_guard lock(DomLock());
    std::vector<xmlNodePtr> nodes;
    HRESULT hr = Select(*m_core, QvNode(), Text16(queryString), true, nodes);
    if (FAILED(hr))
        return hr;
    // No match is not an error in itself: a null node goes to AnswerNode, as for a missing child.
    return AnswerNode(nodes.empty() ? nullptr : nodes.front(), result);
}

STDMETHODIMP Document::get_baseName(BSTR* name)
{
    if (!name)
        return E_POINTER;
    *name = AllocBstr(u"");
    return S_OK;
}

STDMETHODIMP Document::get_namespaceURI(BSTR* uri)
{
    return get_baseName(uri);
}

STDMETHODIMP Document::get_documentElement(IXMLDOMElement** element)
{
    if (!element)
        return E_POINTER;
    *element = nullptr;
    std::lock_guard lock(DomLock());
    xmlNodePtr root = xmlDocGetRootElement(m_core->doc);
    if (!root)
        return S_FALSE;
    IXMLDOMNode* node = NodeObject(root);
    if (!node)
        return E_OUTOFMEMORY;
    // Takes a reference of its own for the caller, so the one that came from NodeObject is dropped
    // right after, whether or not the query succeeded.
    HRESULT hr = node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element));
    node->Release();
    return hr;
}

STDMETHODIMP Document::putref_documentElement(IXMLDOMElement* element)
{
    std::lock_guard lock(DomLock());
    if (!element)
        return E_INVALIDARG;
    xmlNodePtr old = xmlDocGetRootElement(m_core->doc);
    if (old) {
        IXMLDOMNode* oldNode = NodeObject(old);
        if (!oldNode)
            return E_OUTOFMEMORY;
        // replaceChild takes DomLock again on the same thread, so that lock has to be recursive.
        // The old element keeps its position: the new one goes in where it stood.
        HRESULT hr = replaceChild(static_cast<IXMLDOMElement*>(element), oldNode, nullptr);
        oldNode->Release();
        return hr;
    }
    return InsertChild(*m_core, QvNode(), element, nullptr, nullptr);
}

STDMETHODIMP Document::createElement(BSTR tagName, IXMLDOMElement** element)
{
    if (!element)
        return E_POINTER;
    *element = nullptr;
    std::lock_guard lock(DomLock());
    const std::string name = Utf8Of(tagName);
    // The check returns 0 for a good name, and the second argument of 0 allows no blanks around
    // it. "a:b" and "item" pass; "1a", "a b" and the empty name give E_FAIL.
    if (name.empty() || xmlValidateQName(X(name), 0) != 0)
        return E_FAIL;
    xmlNodePtr node = xmlNewDocNode(m_core->doc, nullptr, X(name), nullptr);
    if (!node)
        return E_OUTOFMEMORY;
    // Entered before the object is made, so if that fails the node still has an owner and is freed
    // with the core. The other create methods keep the same order.
    m_core->orphans.insert(node);
    IXMLDOMNode* object = NodeObject(node);
    if (!object)
        return E_OUTOFMEMORY;
    HRESULT hr = object->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element));
    object->Release();
    return hr;
}

STDMETHODIMP Document::createTextNode(BSTR data, IXMLDOMText** text)
{
    if (!text)
        return E_POINTER;
    *text = nullptr;
    std::lock_guard lock(DomLock());
    // No check on the content, unlike the names in the other create methods; an empty string gives
    // an empty text node.
    xmlNodePtr node = xmlNewDocText(m_core->doc, X(Utf8Of(data)));
    if (!node)
        return E_OUTOFMEMORY;
    m_core->orphans.insert(node);
    IXMLDOMNode* object = NodeObject(node);
    if (!object)
        return E_OUTOFMEMORY;
    HRESULT hr = object->QueryInterface(IID_IXMLDOMText, reinterpret_cast<void**>(text));
    object->Release();
    return hr;
}

STDMETHODIMP Document::createAttribute(BSTR name, IXMLDOMAttribute** attribute)
{
    if (!attribute)
        return E_POINTER;
    *attribute = nullptr;
    std::lock_guard lock(DomLock());
    const std::string qname = Utf8Of(name);
    if (qname.empty() || xmlValidateQName(X(qname), 0) != 0)
        return E_FAIL;
    xmlAttrPtr attr = xmlNewDocProp(m_core->doc, X(qname), nullptr);
    if (!attr)
        return E_OUTOFMEMORY;
    // An attribute is a different libxml2 struct that shares its leading fields with a node, so it
    // can sit in orphans. The core's destructor tells it apart by its type.
    xmlNodePtr node = reinterpret_cast<xmlNodePtr>(attr);
    m_core->orphans.insert(node);
    IXMLDOMNode* object = NodeObject(node);
    if (!object)
        return E_OUTOFMEMORY;
    HRESULT hr = object->QueryInterface(IID_IXMLDOMAttribute, reinterpret_cast<void**>(attribute));
    object->Release();
    return hr;
}

STDMETHODIMP Document::createProcessingInstruction(BSTR target, BSTR data, IXMLDOMProcessingInstruction** instruction)
{
    if (!instruction)
        return E_POINTER;
    *instruction = nullptr;
    std::lock_guard lock(DomLock());
    const std::string name = Utf8Of(target);
    // Stricter than for elements: a target may not contain a colon, so "xml-stylesheet" passes and
    // "a:b" is refused.
    if (name.empty() || xmlValidateNCName(X(name), 0) != 0)
        return E_FAIL;
    xmlNodePtr node = xmlNewDocPI(m_core->doc, X(name), X(Utf8Of(data)));
    if (!node)
        return E_OUTOFMEMORY;
    m_core->orphans.insert(node);
    IXMLDOMNode* object = NodeObject(node);
    if (!object)
        return E_OUTOFMEMORY;
    HRESULT hr = object->QueryInterface(IID_IXMLDOMProcessingInstruction, reinterpret_cast<void**>(instruction));
    object->Release();
    return hr;
}

STDMETHODIMP Document::get_parseError(IXMLDOMParseError** error)
{
    if (!error)
        return E_POINTER;
    std::lock_guard lock(DomLock());
    *error = new (std::nothrow) ParseError(m_error);
    return *error ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP Document::get_async(VARIANT_BOOL* async)
{
    if (!async)
        return E_POINTER;
    *async = m_async;
    return S_OK;
}

STDMETHODIMP Document::put_async(VARIANT_BOOL async)
{
    // The setting is stored and read back, but load does not consult it and finishes its work
    // before returning. Any non-zero value becomes VARIANT_TRUE, so 1 reads back as -1.
    m_async = async ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP Document::get_validateOnParse(VARIANT_BOOL* validate)
{
    if (!validate)
        return E_POINTER;
    *validate = m_validateOnParse;
    return S_OK;
}

STDMETHODIMP Document::put_validateOnParse(VARIANT_BOOL validate)
{
    m_validateOnParse = validate ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP Document::get_preserveWhiteSpace(VARIANT_BOOL* preserve)
{
    if (!preserve)
        return E_POINTER;
    *preserve = m_preserveWhiteSpace;
    return S_OK;
}

STDMETHODIMP Document::put_preserveWhiteSpace(VARIANT_BOOL preserve)
{
    m_preserveWhiteSpace = preserve ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT Document::Adopt(_xmlDoc* parsed, const Error& error, VARIANT_BOOL* isSuccessful)
{
    // A new core: objects of the old content keep theirs.
    xmlDocPtr doc = parsed;
    // A failed load does not bring back the earlier content: the document becomes an empty one
    // without a declaration.
    if (!doc) {
        doc = xmlNewDoc(X("1.0"));
        if (!doc)
            return E_OUTOFMEMORY;
        xmlFree(const_cast<xmlChar*>(doc->version));
        doc->version = nullptr;
    }
    // The properties go over to the new core, so a selection language or namespace set before a
    // load still holds after it.
    auto core = std::make_shared<DocCore>(doc, m_core->properties);
    // The old core may live on for nodes still held by callers, but it must no longer name this
    // object as its document.
    if (m_core->object == this)
        m_core->object = nullptr;
    m_core = std::move(core);
    m_core->object = this;
    m_error = error;
    if (isSuccessful)
        *isSuccessful = parsed ? VARIANT_TRUE : VARIANT_FALSE;
    // Failure to load is S_FALSE, which passes a SUCCEEDED test; callers must look at isSuccessful
    // or the parse error to notice it.
    return parsed ? S_OK : S_FALSE;
}

bool Document::ValidateAgainstSchemas(_xmlDoc* doc, Error& error)
{
    std::u16string reason;
    LONG line = 0;
    if (ValidateWithCache(m_schemas, doc, reason, line))
        return true;
    // The url field is left as it was, so the caller decides what it says.
    error.code = kValidationFailed;
    error.reason = reason;
    error.line = line;
    return false;
}

HRESULT Document::LoadBytes(const std::string& bytes, bool forceUtf8, const std::u16string& url,
                            VARIANT_BOOL* isSuccessful)
{
    qv::xmlsafe::Options options;
    // Text handed over as a string has already been converted to UTF-8. A declaration inside it,
    // such as encoding="UTF-16", no longer matches the bytes and must not be followed.
    if (forceUtf8)
        options.forcedEncoding = "UTF-8";
    auto parsed = qv::xmlsafe::ReadDocument(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
        qvwin::ToUtf8(url), options);
    Error error;
    error.url = url;
    if (!parsed.result) {
        error.code = kParseFailed;
        error.reason = qvwin::FromUtf8(parsed.result.error.reason);
        error.line = parsed.result.error.line;
        error.linepos = parsed.result.error.column;
        error.filepos = LONG(parsed.result.error.offset);
        return Adopt(nullptr, error, isSuccessful);
    }
    // From here the tree is a plain pointer with no owner: it must end in Adopt, or in xmlFreeDoc
    // when validation fails.
    xmlDocPtr doc = parsed.doc.release();
    // Done before validation, so the schema check sees the same tree that callers will get.
    if (m_preserveWhiteSpace == VARIANT_FALSE)
        DropBlankText(reinterpret_cast<xmlNodePtr>(doc));
    // With no schemas set the document loads unchecked, even though validation on parse is
    // switched on. validate differs and reports the missing schema as an error.
    if (m_validateOnParse != VARIANT_FALSE && m_schemas && !ValidateAgainstSchemas(doc, error)) {
        error.url = url;
        xmlFreeDoc(doc);
        return Adopt(nullptr, error, isSuccessful);
    }
    return Adopt(doc, error, isSuccessful);
}

// Streams larger than this are refused rather than held in memory whole.
constexpr size_t kMaxStreamBytes = size_t(256) << 20;

STDMETHODIMP Document::load(VARIANT source, VARIANT_BOOL* isSuccessful)
{
    std::lock_guard lock(DomLock());
    if (isSuccessful)
        *isSuccessful = VARIANT_FALSE;
    if (source.vt == VT_UNKNOWN) {
        // A stream (ISequentialStream is enough): read from its current position to its end.
        ISequentialStream* stream = nullptr;
        // The query hands over a reference, which is released once the loop is done. A failure
        // here returns before Adopt, so the current content stays.
        if (!source.punkVal || FAILED(source.punkVal->QueryInterface(&stream)) || !stream)
            return E_INVALIDARG;
        std::string bytes;
        char chunk[65536];
        HRESULT hr = S_OK;
        for (;;) {
            ULONG got = 0;
            hr = stream->Read(chunk, sizeof chunk, &got);
            // A short read is no end: a stream that gives 10 bytes at a time is read on until it
            // gives none.
            if (FAILED(hr) || got == 0)
                break;
            // Tested before appending, so a stream of exactly 268435456 bytes still loads and one
            // byte more is refused.
            if (bytes.size() + got > kMaxStreamBytes) {
                hr = E_OUTOFMEMORY;
                break;
            }
            bytes.append(chunk, got);
        }
        stream->Release();
        // The code goes into the parse error and the document is emptied. The caller therefore
        // sees S_FALSE from Adopt, even where the stream answered E_OUTOFMEMORY.
        if (FAILED(hr)) {
            Error error;
            error.code = LONG(hr);
            error.reason = u"The stream could not be read.";
            return Adopt(nullptr, error, isSuccessful);
        }
        return LoadBytes(bytes, false, std::u16string(), isSuccessful);
    }
    // Just VT_UNKNOWN and VT_BSTR are taken. Another type leaves the document and its last parse
    // error as they were.
    if (source.vt != VT_BSTR)
        return E_INVALIDARG;
    const std::u16string url = Text16(source.bstrVal);
    const std::u16string path = LocalPath(url);
    Error error;
    error.url = url;
    // Reached for an empty string as well as for a URL of another scheme, since LocalPath gives an
    // empty path for both.
    if (path.empty()) {
        error.code = LONG(E_ACCESSDENIED);
        error.reason = u"Only local files are loaded.";
        return Adopt(nullptr, error, isSuccessful);
    }
    std::string bytes;
    DWORD code = 0;
    if (!ReadWholeFile(path, bytes, code)) {
        // A missing file and a missing directory share one code. Other errors are wrapped as an
        // HRESULT: access denied, 5, becomes 0x80070005.
        error.code = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? kFileNotFound
                                                                                  : LONG(HRESULT_FROM_WIN32(code));
        error.reason = u"The file could not be read.";
        return Adopt(nullptr, error, isSuccessful);
    }
    return LoadBytes(bytes, false, url, isSuccessful);
}

STDMETHODIMP Document::loadXML(BSTR xml, VARIANT_BOOL* isSuccessful)
{
    std::lock_guard lock(DomLock());
    if (isSuccessful)
        *isSuccessful = VARIANT_FALSE;
    return LoadBytes(Utf8Of(xml), true, std::u16string(), isSuccessful);
}

STDMETHODIMP Document::save(VARIANT destination)
{
    std::lock_guard lock(DomLock());
    if (destination.vt != VT_BSTR || !destination.bstrVal || !destination.bstrVal[0])
        return E_INVALIDARG;
    const std::u16string path = LocalPath(Text16(destination.bstrVal));
    if (path.empty())
        return E_ACCESSDENIED;
    // All failures of the write, from a read-only target to a full disk, come back as the same
    // code, and no parse error is recorded.
    return WriteWholeFile(path, DocumentBytes(m_core->doc)) ? S_OK : E_ACCESSDENIED;
}

STDMETHODIMP Document::get_schemas(VARIANT* cache)
{
    if (!cache)
        return E_POINTER;
    VariantInit(cache);
    std::lock_guard lock(DomLock());
    if (!m_schemas) {
        cache->vt = VT_NULL;
        return S_FALSE;
    }
    cache->vt = VT_UNKNOWN;
    cache->punkVal = m_schemas;
    // The caller gets a reference of its own and has to release it, for example through
    // VariantClear.
    m_schemas->AddRef();
    return S_OK;
}

STDMETHODIMP Document::putref_schemas(VARIANT cache)
{
    std::lock_guard lock(DomLock());
    IUnknown* next = nullptr;
    if (cache.vt == VT_DISPATCH || cache.vt == VT_UNKNOWN) {
        IUnknown* given = cache.vt == VT_DISPATCH ? static_cast<IUnknown*>(cache.pdispVal) : cache.punkVal;
        // On success next holds a new reference, which the document keeps. A null pointer skips
        // the query and leaves next null, which removes the schemas, as VT_EMPTY and VT_NULL do.
        if (given && FAILED(given->QueryInterface(IID_IXMLDOMSchemaCollection, reinterpret_cast<void**>(&next))))
            return E_INVALIDARG;
    } else if (cache.vt != VT_EMPTY && cache.vt != VT_NULL) {
        return E_INVALIDARG;
    }
    // Dropped only now that the new reference is held, so setting the same collection again cannot
    // destroy it in between.
    if (m_schemas)
        m_schemas->Release();
    m_schemas = next;
    return S_OK;
}

STDMETHODIMP Document::validate(IXMLDOMParseError** error)
{
    std::lock_guard lock(DomLock());
    Error result;
    if (!xmlDocGetRootElement(m_core->doc)) {
        result.code = kValidationFailed;
        result.reason = u"The document has no document element.";
    } else if (!m_schemas) {
        result.code = kValidationFailed;
        result.reason = u"No schema is set for the document.";
    } else {
        // The returned bool is not needed: on failure the code in result is set, and the answer
        // below is taken from that code.
        ValidateAgainstSchemas(m_core->doc, result);
    }
    // Replaces the error of the last load, so get_parseError reports this outcome from now on,
    // also when validation succeeded. The content itself is kept.
    m_error = result;
    if (error) {
        *error = new (std::nothrow) ParseError(result);
        if (!*error)
            return E_OUTOFMEMORY;
    }
    return result.code == 0 ? S_OK : S_FALSE;
}

STDMETHODIMP Document::setProperty(BSTR name, VARIANT value)
{
    std::lock_guard lock(DomLock());
    const std::u16string property = Text16(name);
    // Checked ahead of the name, so a number or an empty VARIANT fails for known properties too.
    if (value.vt != VT_BSTR)
        return E_FAIL;
    const std::u16string text = Text16(value.bstrVal);
    Properties& p = *m_core->properties;
    if (property == u"SelectionNamespaces") {
        // Parsed into a local list first; a malformed string then fails without disturbing the
        // bindings in use. Text and bindings are replaced together so that they keep matching.
        std::vector<std::pair<std::string, std::string>> bindings;
        if (!ParseSelectionNamespaces(text, bindings))
            return E_FAIL;
        p.selectionNamespaces = text;
        p.bindings = std::move(bindings);
        return S_OK;
    }
    if (property == u"SelectionLanguage") {
        if (text != u"XPath" && text != u"XSLPattern")
            return E_FAIL;
        p.selectionLanguage = text;
        return S_OK;
    }
    return E_FAIL;
}

STDMETHODIMP Document::getProperty(BSTR name, VARIANT* value)
{
    if (!value)
        return E_POINTER;
    // Leaves the result as VT_EMPTY when the name is unknown. Names compare exactly, so
    // "selectionlanguage" gives E_FAIL.
    VariantInit(value);
    std::lock_guard lock(DomLock());
    const std::u16string property = Text16(name);
    const Properties& p = *m_core->properties;
    if (property == u"SelectionNamespaces" || property == u"SelectionLanguage") {
        value->vt = VT_BSTR;
        value->bstrVal = AllocBstr(property == u"SelectionNamespaces" ? p.selectionNamespaces : p.selectionLanguage);
        return S_OK;
    }
    return E_FAIL;
}

} // namespace qvmsxml::dom
