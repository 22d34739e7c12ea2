// Tree operations of the document object model: names, text, insertion and removal, copies,
// XML text and XPath selection over libxml2.
#include "platform/msxml/internal/DomObjects.h"

#include "platform/com/OleAuto.h"
#include "platform/win/Utf.h"

#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstring>

namespace qvmsxml::dom {

// The mutex is built on the first call, and being recursive it lets a thread that already holds it
// lock it again. The functions below do not lock it themselves.
std::recursive_mutex& DomLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// Passes the length explicitly, so embedded nulls survive and an empty string gives an allocated,
// zero-length BSTR, not null. The caller owns the result.
BSTR AllocBstr(const std::u16string& s)
{
    return SysAllocStringLen(s.data(), UINT(s.size()));
}

BSTR AllocBstrUtf8(const std::string& s)
{
    return AllocBstr(qvwin::FromUtf8(s));
}

// The parameter type allows any wide string, but the length comes from SysStringLen, which reads
// the prefix in front of the characters. So s must be a real BSTR or null; null gives an empty
// string.
std::string Utf8Of(const OLECHAR* s)
{
    return s ? qvwin::ToUtf8(std::u16string_view(s, SysStringLen(const_cast<BSTR>(s)))) : std::string();
}

std::u16string Text16(const OLECHAR* s)
{
    return s ? std::u16string(s, SysStringLen(const_cast<BSTR>(s))) : std::u16string();
}

namespace {

std::string Str(const xmlChar* s)
{
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

// Borrows the string's buffer: the pointer is good only while that string lives and is unchanged.
// A temporary, as in X("1.0"), lasts until the end of the full expression.
const xmlChar* X(const std::string& s)
{
    return reinterpret_cast<const xmlChar*>(s.c_str());
}

// libxml2 keeps the local name on the node and the prefix on its namespace. Prefix "a" with name
// "b" gives "a:b"; a default namespace has a null prefix and gives plain "b".
std::string QName(xmlNodePtr node)
{
    std::string name = Str(node->name);
    if (node->ns && node->ns->prefix)
        return Str(node->ns->prefix) + ":" + name;
    return name;
}

// Copies made by libxml2 may carry the original's back pointer; a copy has no object yet.
void ClearPrivate(xmlNodePtr node)
{
    if (!node)
        return;
    // An explicit work list takes the place of recursion, so a deeply nested tree cannot exhaust
    // the call stack.
    std::vector<xmlNodePtr> work{node};
    while (!work.empty()) {
        xmlNodePtr n = work.back();
        work.pop_back();
        n->_private = nullptr;
        // Attributes hang on properties, not on children, and only element nodes have that list.
        // Their own text children are reached when the attribute is popped.
        if (n->type == XML_ELEMENT_NODE)
            for (xmlAttrPtr a = n->properties; a; a = a->next)
                work.push_back(reinterpret_cast<xmlNodePtr>(a));
        for (xmlNodePtr c = n->children; c; c = c->next)
            work.push_back(c);
    }
}

// Climbs the parent links from node, so the cost is the depth and not the size of the tree. A node
// counts as its own ancestor here.
bool IsAncestorOrSelf(xmlNodePtr candidate, xmlNodePtr node)
{
    for (xmlNodePtr n = node; n; n = n->parent)
        if (n == candidate)
            return true;
    return false;
}

// Links a node under parent before ref (null: last) without libxml2's merging of text nodes.
void LinkChild(xmlNodePtr parent, xmlNodePtr node, xmlNodePtr ref)
{
    node->parent = parent;
    // Only this node's doc is set, not that of its descendants, so a subtree must already belong
    // to the parent's document. InsertChild copies foreign nodes before it gets here.
    node->doc = parent->doc;
    // Putting N before B in A, B gives A, N, B. If B was first, parent->children moves to N;
    // parent->last stays right, because ref still follows the new node.
    if (ref) {
        node->next = ref;
        node->prev = ref->prev;
        if (ref->prev)
            ref->prev->next = node;
        else
            parent->children = node;
        ref->prev = node;
    } else {
        node->next = nullptr;
        node->prev = parent->last;
        if (parent->last)
            parent->last->next = node;
        else
            parent->children = node;
        parent->last = node;
    }
}

bool HasElementChild(xmlNodePtr parent)
{
    for (xmlNodePtr c = parent->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            return true;
    return false;
}

} // namespace

// Kinds left to the default, such as a DTD or an entity reference, stay in the libxml2 tree but
// are passed over by DocumentBytes and Select.
bool IsShown(xmlNodePtr node)
{
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_PI_NODE:
    case XML_COMMENT_NODE:
    case XML_DOCUMENT_NODE:
        return true;
    default:
        return false;
    }
}

std::u16string NodeName(xmlNodePtr node)
{
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
        return qvwin::FromUtf8(QName(node));
    case XML_TEXT_NODE:
        return u"#text";
    case XML_CDATA_SECTION_NODE:
        return u"#cdata-section";
    case XML_COMMENT_NODE:
        return u"#comment";
    case XML_PI_NODE:
        return qvwin::FromUtf8(Str(node->name));
    case XML_DOCUMENT_NODE:
        return u"#document";
    default:
        return {};
    }
}

std::u16string NodeText(xmlNodePtr node)
{
    // For an element this joins the text of all descendants: x followed by a child holding y gives
    // "xy". The string is newly allocated and must go back through xmlFree.
    xmlChar* content = xmlNodeGetContent(node);
    std::u16string text = qvwin::FromUtf8(Str(content));
    xmlFree(content);
    return text;
}

// Takes the node out of its tree without freeing it and records it in core.orphans, so pointers to
// it stay good.
void Orphan(DocCore& core, xmlNodePtr node)
{
    if (node->parent || (node->type != XML_ATTRIBUTE_NODE && (node->prev || node->next)))
        xmlUnlinkNode(node);
    core.orphans.insert(node);
}

void SetNodeText(DocCore& core, xmlNodePtr node, const std::string& utf8)
{
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_DOCUMENT_NODE: {
        if (node->type == XML_DOCUMENT_NODE)
            return; // a document's text cannot be set
        // Each Orphan call unlinks the first child, which moves node->children on to the next, so
        // the loop ends when none is left.
        while (node->children)
            Orphan(core, node->children);
        // Empty text leaves the node with no children, not with an empty text node.
        if (!utf8.empty()) {
            // xmlNewDocText takes the characters literally. For an element or attribute,
            // xmlNodeSetContent would read entity references in the string, so a bare ampersand
            // would not survive as text.
            xmlNodePtr text = xmlNewDocText(node->doc, X(utf8));
            if (text)
                LinkChild(node, text, nullptr);
        }
        return;
    }
    default:
        xmlNodeSetContent(node, X(utf8));
        return;
    }
}

// The copy belongs to core.doc and has no parent, so it is listed in core.orphans until
// InsertChild links it into the tree.
_xmlNode* CopyNode(DocCore& core, xmlNodePtr node, bool deep)
{
    xmlNodePtr copy = nullptr;
    if (node->type == XML_ATTRIBUTE_NODE) {
        copy = reinterpret_cast<xmlNodePtr>(xmlCopyProp(nullptr, reinterpret_cast<xmlAttrPtr>(node)));
        if (copy)
            copy->doc = core.doc;
    } else {
        // Mode 1 copies the whole subtree. Mode 2 copies the element with its attributes and
        // namespaces but no children, so a shallow copy still has its attributes.
        copy = xmlDocCopyNode(node, core.doc, deep ? 1 : 2);
    }
    if (!copy)
        return nullptr;
    ClearPrivate(copy);
    core.orphans.insert(copy);
    return copy;
}

// Compares the name as written, prefix included: "a:x" does not find "b:x" even when both prefixes
// have the same URI. Namespace declarations are not found, since libxml2 keeps them apart from
// properties.
_xmlNode* FindAttribute(xmlNodePtr element, const std::string& qname)
{
    if (!element || element->type != XML_ELEMENT_NODE)
        return nullptr;
    for (xmlAttrPtr a = element->properties; a; a = a->next)
        if (QName(reinterpret_cast<xmlNodePtr>(a)) == qname)
            return reinterpret_cast<xmlNodePtr>(a);
    return nullptr;
}

// All checks come before the unlink, so a refused call leaves the node where it was. For a node
// from another document, outNewChild answers the copy, and the original stays in place.
HRESULT InsertChild(DocCore& core, xmlNodePtr parent, IXMLDOMNode* newChild, xmlNodePtr ref,
                    IXMLDOMNode** outNewChild)
{
    if (outNewChild)
        *outNewChild = nullptr;
    if (!newChild)
        return E_INVALIDARG;
    xmlNodePtr node = NodeOf(newChild);
    if (!node || node->type == XML_DOCUMENT_NODE || node->type == XML_ATTRIBUTE_NODE)
        return E_INVALIDARG;
    if (parent->type != XML_ELEMENT_NODE && parent->type != XML_DOCUMENT_NODE)
        return E_FAIL;
    if (ref && ref->parent != parent)
        return E_INVALIDARG;
    if (node->doc != core.doc) {
        // From another document: a copy of it goes in.
        node = CopyNode(core, node, true);
        if (!node)
            return E_OUTOFMEMORY;
    } else if (IsAncestorOrSelf(node, parent)) {
        // Linking a node under itself or its own descendant would close a parent loop, and walks
        // such as IsAncestorOrSelf would never end.
        return E_FAIL;
    }
    // Unlinking the node would also detach ref, and LinkChild would then link it to itself.
    if (node == ref)
        return E_INVALIDARG;
    if (parent->type == XML_DOCUMENT_NODE) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
            return E_FAIL;
        // The parent test lets the present document element move among its sibling comments and
        // instructions, while a second element is refused.
        if (node->type == XML_ELEMENT_NODE && node->parent != parent && HasElementChild(parent))
            return E_FAIL; // only one document element
    }
    // This must precede LinkChild, which overwrites the node's links and reads ref->prev. Moving N
    // before B in A, N, B first makes A the neighbour of B.
    if (node->parent || node->prev || node->next)
        xmlUnlinkNode(node);
    core.orphans.erase(node);
    LinkChild(parent, node, ref);
    // The names in the subtree may use namespaces declared on former ancestors; this finds or adds
    // declarations that are in scope at the new place.
    if (node->type == XML_ELEMENT_NODE)
        xmlReconciliateNs(core.doc, node);
    return outNewChild ? AnswerNode(node, outNewChild) : S_OK;
}

HRESULT RemoveChild(DocCore& core, xmlNodePtr parent, IXMLDOMNode* child, IXMLDOMNode** outOldChild)
{
    if (outOldChild)
        *outOldChild = nullptr;
    xmlNodePtr node = child ? NodeOf(child) : nullptr;
    // An attribute's parent is its element too, so the parent test alone would let one through.
    if (!node || node->parent != parent || node->type == XML_ATTRIBUTE_NODE)
        return E_INVALIDARG;
    Orphan(core, node);
    return outOldChild ? AnswerNode(node, outOldChild) : S_OK;
}

namespace {

std::string Dump(xmlNodePtr node)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer)
        return {};
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL);
    std::string out;
    if (save) {
        // Without a document encoding libxml2 writes non-ASCII attribute text as references.
        xmlDocPtr doc = node->doc;
        const xmlChar* encoding = doc ? doc->encoding : nullptr;
        // The borrowed literal must be taken out again after the save, because xmlFreeDoc would
        // try to free it.
        if (doc && !encoding)
            doc->encoding = reinterpret_cast<const xmlChar*>("UTF-8");
        xmlSaveTree(save, node);
        // Closing flushes the pending output, so the buffer may be read only afterwards.
        xmlSaveClose(save);
        if (doc && !encoding)
            doc->encoding = nullptr;
        out.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)), size_t(xmlBufferLength(buffer)));
    }
    xmlBufferFree(buffer);
    return out;
}

// Working byte by byte is sound for UTF-8, whose multibyte sequences hold no ASCII bytes. A single
// quote can stay, since NodeXml puts the value in double quotes.
std::string EscapeAttribute(const std::string& value)
{
    std::string out;
    for (char c : value) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

std::string NodeXml(xmlNodePtr node)
{
    switch (node->type) {
    case XML_DOCUMENT_NODE:
        return DocumentBytes(reinterpret_cast<xmlDocPtr>(node));
    case XML_ATTRIBUTE_NODE: {
        xmlChar* value = xmlNodeGetContent(node);
        std::string out = QName(node) + "=\"" + EscapeAttribute(Str(value)) + "\"";
        xmlFree(value);
        return out;
    }
    case XML_ELEMENT_NODE: {
        // A copy in a document of its own declares the namespaces its names use.
        xmlDocPtr scratch = xmlNewDoc(X("1.0"));
        if (!scratch)
            return {};
        xmlNodePtr copy = xmlDocCopyNode(node, scratch, 1);
        std::string out;
        if (copy) {
            // Once it is the root, the copy is owned by scratch and freed with it; the live node
            // is never changed.
            xmlDocSetRootElement(scratch, copy);
            xmlReconciliateNs(scratch, copy);
            out = Dump(copy);
        }
        xmlFreeDoc(scratch);
        return out;
    }
    default:
        return Dump(node);
    }
}

std::string DocumentBytes(xmlDocPtr doc)
{
    std::string out;
    xmlNodePtr first = doc->children;
    while (first && !IsShown(first))
        first = first->next;
    // A processing instruction named "xml" counts as the declaration only when it is the first
    // shown node. Its content is then written as it stands, and the loop below skips it so that it
    // does not appear twice.
    const bool declaration = first && first->type == XML_PI_NODE && Str(first->name) == "xml";
    if (declaration)
        out = "<?xml " + Str(first->content) + "?>\r\n";
    else if (doc->version)
        out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    for (xmlNodePtr n = doc->children; n; n = n->next) {
        if (!IsShown(n) || (declaration && n == first))
            continue;
        out += Dump(n);
        out += "\r\n";
    }
    return out;
}

// Reads text such as xmlns:a='urn:x' into the pair "a", "urn:x". Blank text succeeds with no
// pairs. After a false return, bindings may still hold the pairs read before the error.
bool ParseSelectionNamespaces(const std::u16string& text,
                              std::vector<std::pair<std::string, std::string>>& bindings)
{
    bindings.clear();
    const std::string s = qvwin::ToUtf8(text);
    size_t i = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (true) {
        while (i < s.size() && blank(s[i]))
            ++i;
        if (i == s.size())
            return true;
        if (s.compare(i, 5, "xmlns") != 0)
            return false;
        i += 5;
        std::string prefix;
        if (i < s.size() && s[i] == ':') {
            ++i;
            while (i < s.size() && s[i] != '=' && !blank(s[i]))
                prefix += s[i++];
            if (prefix.empty())
                return false;
        }
        while (i < s.size() && blank(s[i]))
            ++i;
        // This also turns down a name that merely starts with xmlns: in xmlnsfoo='u' the next
        // character is f, not an equals sign.
        if (i == s.size() || s[i] != '=')
            return false;
        ++i;
        while (i < s.size() && blank(s[i]))
            ++i;
        if (i == s.size() || (s[i] != '\'' && s[i] != '"'))
            return false;
        const char quote = s[i++];
        // Only the quote that opened the value closes it, so the other kind may occur inside the
        // URI.
        const size_t end = s.find(quote, i);
        if (end == std::string::npos)
            return false;
        std::string uri = s.substr(i, end - i);
        i = end + 1;
        // A default declaration names no prefix: unprefixed XPath names stay without namespace.
        if (!prefix.empty())
            bindings.emplace_back(std::move(prefix), std::move(uri));
    }
}

namespace {

// Keeps libxml2 from printing XPath errors; Select learns of a failure from the null results
// instead.
void IgnoreXPathError(void*, xmlErrorPtr)
{
}

} // namespace

HRESULT Select(DocCore& core, xmlNodePtr context, const std::u16string& query, bool firstOnly,
               std::vector<xmlNodePtr>& out)
{
    out.clear();
    const std::string expression = qvwin::ToUtf8(query);
    // libxml2 takes a null-terminated string, so an embedded null would silently cut the query
    // short.
    if (expression.empty() || expression.find('\0') != std::string::npos)
        return E_FAIL;
    xmlXPathContextPtr ctx = xmlXPathNewContext(core.doc);
    if (!ctx)
        return E_OUTOFMEMORY;
    ctx->error = IgnoreXPathError;
    ctx->node = context;
    for (const auto& [prefix, uri] : core.properties->bindings)
        xmlXPathRegisterNs(ctx, X(prefix), X(uri));
    HRESULT hr = E_FAIL;
    xmlXPathCompExprPtr compiled = xmlXPathCtxtCompile(ctx, X(expression));
    if (compiled) {
        xmlXPathObjectPtr result = xmlXPathCompiledEval(compiled, ctx);
        // An expression that yields a number, string or boolean, such as count(//a), gives E_FAIL.
        // A node set without matches is S_OK with out empty.
        if (result && result->type == XPATH_NODESET) {
            hr = S_OK;
            if (xmlNodeSetPtr set = result->nodesetval) {
                for (int i = 0; i < set->nodeNr; ++i) {
                    xmlNodePtr n = set->nodeTab[i];
                    // Namespace entries are not real nodes and are freed with the result, so they
                    // must not reach out. The nodes that are kept belong to the document and
                    // outlive the result.
                    if (!n || n->type == XML_NAMESPACE_DECL || !IsShown(n))
                        continue;
                    out.push_back(n);
                    if (firstOnly)
                        break;
                }
            }
        }
        xmlXPathFreeObject(result);
        xmlXPathFreeCompExpr(compiled);
    }
    xmlXPathFreeContext(ctx);
    return hr;
}

} // namespace qvmsxml::dom
