/*
 * Wraps MSXML so that callers work with strings, smart pointers and plain results instead of BSTRs
 * and HRESULTs. CreateDocument makes each document, LoadXMLFileInto or LoadXmlText fills it, and
 * the selection namespaces are set once the parse has succeeded, ready for the prefixed paths
 * given to SelectSingle and SelectAll. The file operations report through a KeyedString, while the
 * node helpers answer null, empty or false, so a caller of those cannot tell a failed call from a
 * missing node.
 */
#include "libs/inmsg/xml/MsgXml.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/win/File.h"

namespace MRVMCX {

const char16_t* const kMessageNamespace = u"urn:orvanta:morvo:messages:1";
const char16_t* const kWorkflowNamespace = u"urn:orvanta:morvo:workflow:1";

KeyedString CreateDocument(DocumentPtr& doc)
{
    // The reference held so far must go first: the creation writes over the raw pointer, and the
    // old document would otherwise never be released.
    doc.Release();
    if (FAILED(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                                reinterpret_cast<void**>(&doc))) ||
        !doc)
        return KeyedString(KeyedString::kXmlComponent, u"could not create MSXML document");
    // Loading is made synchronous, so the success flag that load and loadXML fill in is final when
    // they return.
    doc->put_async(VARIANT_FALSE);
    return KeyedString();
}

void SetSelectionNamespaces(IXMLDOMDocument2* doc)
{
    if (!doc)
        return;
    // Setting the property replaces all earlier declarations, so every prefix has to be in this
    // one string. Repeating the call, as SaveXMLFile does, leaves the same set.
    const std::u16string value = std::u16string(u"xmlns='") + kMessageNamespace + u"' xmlns:dm='" +
                                 kMessageNamespace + u"' xmlns:wm='" + kWorkflowNamespace + u"'";
    doc->setProperty(CComBSTR(u"SelectionNamespaces"), CComVariant(value.c_str()));
}

KeyedString LoadXMLFile(const std::u16string& path, DocumentPtr& doc)
{
    KeyedString result = CreateDocument(doc);
    if (!result.IsOk())
        return result;
    return LoadXMLFileInto(doc, path);
}

KeyedString LoadXMLFileInto(IXMLDOMDocument2* doc, const std::u16string& path)
{
    if (!doc)
        return KeyedString(KeyedString::kXmlComponent, u"could not create MSXML document");
    VARIANT_BOOL ok = VARIANT_FALSE;
    // A parse error makes load return S_FALSE, which FAILED does not catch, so the flag has to be
    // tested as well.
    if (FAILED(doc->load(CComVariant(path.c_str()), &ok)) || ok != VARIANT_TRUE)
        return KeyedString(KeyedString::kInvalidXml);
    SetSelectionNamespaces(doc);
    return KeyedString();
}

KeyedString SaveXMLFile(IXMLDOMDocument2* doc, const std::u16string& path)
{
    if (!doc)
        return KeyedString(KeyedString::kInvalidXml);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a file that does not
    // exist yet would look read-only. Writing FILE_ATTRIBUTE_NORMAL also drops flags such as
    // hidden, and they are not put back after the save.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    SetSelectionNamespaces(doc);
    if (FAILED(doc->save(CComVariant(path.c_str()))))
        return KeyedString(KeyedString::kInvalidXml);
    return KeyedString();
}

// Builds the document in memory and leaves the writing to SaveXMLFile. The declaration is appended
// before the root because XML allows it only at the very start. A failure while building gives
// kExtractFailed, a failed save gives kInvalidXml.
KeyedString CreateXMLFile(const std::u16string& path, IXMLDOMNode* root)
{
    if (!root)
        return KeyedString();
    DocumentPtr doc;
    if (!CreateDocument(doc).IsOk())
        return KeyedString(KeyedString::kExtractFailed);
    CComPtr<IXMLDOMProcessingInstruction> declaration;
    if (FAILED(doc->createProcessingInstruction(CComBSTR(u"xml"), CComBSTR(u"version=\"1.0\" encoding=\"utf-8\" "),
                                                &declaration)) ||
        FAILED(doc->appendChild(declaration, nullptr)) || FAILED(doc->appendChild(root, nullptr)))
        return KeyedString(KeyedString::kExtractFailed);
    return SaveXMLFile(doc, path);
}

NodePtr SelectSingle(IXMLDOMNode* from, const std::u16string& xpath)
{
    NodePtr node;
    if (from)
        from->selectSingleNode(CComBSTR(xpath.c_str()), &node);
    return node;
}

// Copies the result list into a vector that holds its own reference to each node, so the caller
// can move or remove nodes while walking it. A failed get_length leaves 0 and thus an empty
// result; an item that cannot be fetched is skipped.
std::vector<NodePtr> SelectAll(IXMLDOMNode* from, const std::u16string& xpath)
{
    std::vector<NodePtr> nodes;
    CComPtr<IXMLDOMNodeList> list;
    if (!from || FAILED(from->selectNodes(CComBSTR(xpath.c_str()), &list)) || !list)
        return nodes;
    LONG length = 0;
    list->get_length(&length);
    nodes.reserve(size_t(length));
    for (LONG i = 0; i < length; ++i) {
        NodePtr item;
        if (SUCCEEDED(list->get_item(i, &item)) && item)
            nodes.push_back(item);
    }
    return nodes;
}

std::u16string NodeText(IXMLDOMNode* node)
{
    CComBSTR text;
    if (!node || FAILED(node->get_text(&text)) || !text)
        return {};
    return std::u16string(text, SysStringLen(text));
}

std::u16string NodeXml(IXMLDOMNode* node)
{
    CComBSTR text;
    if (!node || FAILED(node->get_xml(&text)) || !text)
        return {};
    return std::u16string(text, SysStringLen(text));
}

std::u16string SelectNodeText(IXMLDOMNode* node, const std::u16string& xpath)
{
    return NodeText(SelectSingle(node, xpath));
}

// Setting the text of an element replaces all its children, nested elements included, so the path
// should lead to a node that holds only text.
bool SetNodeText(IXMLDOMNode* node, const std::u16string& xpath, const std::u16string& text)
{
    NodePtr target = SelectSingle(node, xpath);
    return target && SUCCEEDED(target->put_text(CComBSTR(text.c_str())));
}

int SplitList(const std::u16string& text, const std::u16string& separators, std::vector<std::u16string>& list)
{
    int count = 0;
    size_t start = 0;
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    // The comparison includes the size so that the last piece, even an empty one, is handled;
    // after it start is size + 1 and the loop ends. For " a; ;b" split at ";" start runs 0, 3, 5,
    // 7: "a" and "b" are appended, the blank piece is dropped, and the answer is 2. Entries
    // already in the list stay.
    while (start <= text.size()) {
        size_t end = text.find_first_of(separators, start);
        if (end == std::u16string::npos)
            end = text.size();
        size_t b = start, e = end;
        while (b < e && blank(text[b]))
            ++b;
        while (e > b && blank(text[e - 1]))
            --e;
        if (e > b) {
            list.push_back(text.substr(b, e - b));
            ++count;
        }
        start = end + 1;
    }
    return count;
}

std::u16string AttributeText(IXMLDOMNode* node, const std::u16string& name)
{
    CComQIPtr<IXMLDOMElement> element(node);
    if (!element)
        return {};
    CComVariant value;
    // For a missing attribute getAttribute returns S_FALSE, a success code, so the comparison is
    // with S_OK and not through SUCCEEDED.
    if (element->getAttribute(CComBSTR(name.c_str()), &value) != S_OK || value.vt != VT_BSTR || !value.bstrVal)
        return {};
    return std::u16string(value.bstrVal, SysStringLen(value.bstrVal));
}

// Tells an attribute with an empty value, which gives true, from a missing one; AttributeText
// answers an empty string for both.
bool HasAttribute(IXMLDOMNode* node, const std::u16string& name)
{
    CComQIPtr<IXMLDOMElement> element(node);
    CComVariant value;
    return element && element->getAttribute(CComBSTR(name.c_str()), &value) == S_OK;
}

bool SetAttribute(IXMLDOMNode* node, const std::u16string& name, const std::u16string& value)
{
    CComQIPtr<IXMLDOMElement> element(node);
    return element && SUCCEEDED(element->setAttribute(CComBSTR(name.c_str()), CComVariant(value.c_str())));
}

bool RemoveChild(IXMLDOMNode* parent, IXMLDOMNode* child)
{
    return parent && child && SUCCEEDED(parent->removeChild(child, nullptr));
}

NodePtr AppendChild(IXMLDOMNode* parent, IXMLDOMNode* child)
{
    NodePtr inserted;
    if (parent && child)
        parent->appendChild(child, &inserted);
    return inserted;
}

// The document passed in is replaced before the text is parsed. After a parse error doc therefore
// holds a new, empty document, neither null nor the earlier one.
bool LoadXmlText(const std::u16string& text, DocumentPtr& doc)
{
    if (!CreateDocument(doc).IsOk())
        return false;
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (FAILED(doc->loadXML(CComBSTR(text.c_str()), &ok)) || ok != VARIANT_TRUE)
        return false;
    SetSelectionNamespaces(doc);
    return true;
}

} // namespace MRVMCX
