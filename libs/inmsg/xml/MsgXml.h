// The messaging library's XML document operations (documents of the version-independent MSXML
// document class with the selection namespaces set), and the namespaces of its documents.
#pragma once

#include "libs/inmsg/xml/KeyedString.h"

#include "platform/atl/AtlBase.h"
#include "platform/msxml/MsXmlDom.h"

#include <string>
#include <vector>

namespace MRVMCX {

// Message elements stand in no namespace in the documents; these URNs are declared for
// selection (the default and "dm" for messages, "wm" for workflow elements, which do stand in
// the workflow namespace).
extern const char16_t* const kMessageNamespace;
extern const char16_t* const kWorkflowNamespace;

using DocumentPtr = CComPtr<IXMLDOMDocument2>;
using NodePtr = CComPtr<IXMLDOMNode>;

// A new document (3: the class cannot be created).
KeyedString CreateDocument(DocumentPtr& doc);
void SetSelectionNamespaces(IXMLDOMDocument2* doc);
// Loads a file into a new document (3 or 4 on failure; the document then exists, empty).
KeyedString LoadXMLFile(const std::u16string& path, DocumentPtr& doc);
KeyedString LoadXMLFileInto(IXMLDOMDocument2* doc, const std::u16string& path);
// Clears a read-only attribute of the file first; 0 or 4.
KeyedString SaveXMLFile(IXMLDOMDocument2* doc, const std::u16string& path);
// A new file with the declaration and the given root element (5: no document); null root: 0.
KeyedString CreateXMLFile(const std::u16string& path, IXMLDOMNode* root);
// The text of the first node the XPath selects from the node; empty when none (or on error).
std::u16string SelectNodeText(IXMLDOMNode* node, const std::u16string& xpath);
// Replaces the text of the first selected node; false when there is none.
bool SetNodeText(IXMLDOMNode* node, const std::u16string& xpath, const std::u16string& text);
// Splits at any separator, trims white space, skips empty pieces; the number appended.
int SplitList(const std::u16string& text, const std::u16string& separators, std::vector<std::u16string>& list);

// Small helpers over the DOM interfaces; null / empty / false on any failure.
NodePtr SelectSingle(IXMLDOMNode* from, const std::u16string& xpath);
std::vector<NodePtr> SelectAll(IXMLDOMNode* from, const std::u16string& xpath);
std::u16string NodeText(IXMLDOMNode* node);
std::u16string NodeXml(IXMLDOMNode* node);
std::u16string AttributeText(IXMLDOMNode* node, const std::u16string& name);
bool HasAttribute(IXMLDOMNode* node, const std::u16string& name);
bool SetAttribute(IXMLDOMNode* node, const std::u16string& name, const std::u16string& value);
bool RemoveChild(IXMLDOMNode* parent, IXMLDOMNode* child);
// Appends a node under the parent; answers the node inserted (a copy when it came from another
// document).
NodePtr AppendChild(IXMLDOMNode* parent, IXMLDOMNode* child);
// Parses text into a new document; false when it is not XML.
bool LoadXmlText(const std::u16string& text, DocumentPtr& doc);

} // namespace MRVMCX
