#include "libs/inmsg/xml/MsgXMLHandler.h"

#include "libs/inmsg/exchange/Trackers.h"
#include "libs/inmsg/util/FolderUtil.h"
#include "libs/inmsg/util/XmlText.h"
#include "libs/inmsg/xml/MessageQueries.h"

#include "platform/com/OleAuto.h"

#include <algorithm>
#include <cstring>

namespace MRVMCX {

namespace {

const char16_t* const kPushTypes[4] = {u"None", u"Bubble", u"Popup", u"Custom"};

} // namespace

bool IsXmlName(const std::u16string& name)
{
    if (name.empty())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        const bool other = (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
        if (!letter && !(i > 0 && other))
            return false;
    }
    return true;
}

NodeList CopyMessages(const NodeList& messages)
{
    DocumentPtr doc;
    if (!CreateDocument(doc).IsOk())
        return {};
    SetSelectionNamespaces(doc);
    CComPtr<IXMLDOMElement> root;
    if (FAILED(doc->createElement(CComBSTR(u"messages"), &root)) || FAILED(doc->appendChild(root, nullptr)))
        return {};
    NodeList copies;
    copies.reserve(messages.size());
    for (const NodePtr& message : messages)
        if (NodePtr copy = AppendChild(root, message))
            copies.push_back(copy);
    return copies;
}

CMsgXMLHandler::CMsgXMLHandler() = default;
CMsgXMLHandler::~CMsgXMLHandler() = default;

bool CMsgXMLHandler::GetFolder(WCHAR* buffer, int& length)
{
    const int folderLength = int(m_folder.size());
    if (!buffer) {
        length = folderLength;
        return true;
    }
    const bool fits = folderLength < length;
    if (fits)
        std::memcpy(buffer, m_folder.c_str(), (m_folder.size() + 1) * sizeof(WCHAR));
    length = folderLength;
    return fits;
}

std::u16string CMsgXMLHandler::MakePath(const std::u16string& relativePath)
{
    std::u16string path = m_folder;
    if (!path.empty() && path.back() != u'\\' && path.back() != u'/')
        path += u'\\';
    path += relativePath;
    std::replace(path.begin(), path.end(), u'/', u'\\');
    return path;
}

std::u16string CMsgXMLHandler::GetMessagesFilePath()
{
    return MakePath(u"Messages.xml");
}

bool CMsgXMLHandler::MessagesFileExists()
{
    return !m_folder.empty() && FileExists(GetMessagesFilePath().c_str());
}

DocumentPtr CMsgXMLHandler::LoadDocument()
{
    if (!MessagesFileExists())
        return m_document;
    if (!m_document && !CreateDocument(m_document).IsOk())
        return m_document;
    LoadXMLFileInto(m_document, GetMessagesFilePath());
    return m_document;
}

NodeList CMsgXMLHandler::SelectByAttribute(const NodeList& messages, const std::u16string& name,
                                           const std::u16string& value)
{
    NodeList chosen;
    for (const NodePtr& message : messages)
        if (HasAttribute(message, name) && AttributeText(message, name) == value)
            chosen.push_back(message);
    return CopyMessages(chosen);
}

NodeList CMsgXMLHandler::GetMessages(const std::u16string& type, bool applyFilters, IXMLDOMDocument2* document,
                                     const std::u16string& context)
{
    DocumentPtr doc = document;
    if (!doc) {
        if (!m_document)
            LoadDocument();
        doc = m_document;
    }
    if (!doc)
        return {};
    SetSelectionNamespaces(doc);
    const NodeList selected = type.empty() ? SelectAll(doc, u"//message")
                                           : SelectAll(doc, u"/messages/message[@type=" + XPathLiteral(type) + u"]");
    if (applyFilters) {
        NodeList chosen;
        for (const NodePtr& message : selected)
            if (m_filter.IsValid(message) && m_filter.IsVisible(message) && MessageMatchesContext(message, context))
                chosen.push_back(message);
        return CopyMessages(chosen);
    }
    if (!context.empty())
        return FilterByContext(selected, context);
    return selected;
}

NodeList CMsgXMLHandler::GetPushMessages(int displayType, bool onlyDue, const std::u16string& trackingKey)
{
    if (!m_document)
        LoadDocument();
    if (!m_document || displayType < 0 || displayType > 3)
        return {};
    SetSelectionNamespaces(m_document);
    const NodeList selected =
        SelectAll(m_document, u"//messages/message[@pushdisplaytype=" + XPathLiteral(kPushTypes[displayType]) + u"]");
    if (!onlyDue)
        return selected;
    WMsgTracker tracker;
    tracker.Initialize(trackingKey);
    struct Due {
        NodePtr node;
        int priority;
    };
    std::vector<Due> due;
    for (const NodePtr& message : selected) {
        const std::u16string id = GetMessageId(message);
        if (m_filter.IsValid(message) && m_filter.IsVisible(message) && !tracker.HasEvent(id, u"", u"Click") &&
            !tracker.IsDoNotDisplay(id))
            due.push_back(Due{message, GetMessagePriority(message)});
    }
    // Highest priority first; of equal ones, the last in the file first.
    std::reverse(due.begin(), due.end());
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.priority > b.priority; });
    NodeList ordered;
    for (const Due& d : due)
        ordered.push_back(d.node);
    return CopyMessages(ordered);
}

std::u16string CMsgXMLHandler::ContentAttribute(IXMLDOMNode* message, const std::u16string& contentType,
                                                const std::u16string& attribute)
{
    if (!message || !IsXmlName(attribute))
        return {};
    return SelectNodeText(message, u"contents/content[@type=" + XPathLiteral(contentType) + u"]/@" + attribute);
}

bool CMsgXMLHandler::GetContentAttribute(IXMLDOMNode* message, const std::u16string& contentType,
                                         const std::u16string& attribute, WCHAR* buffer, int& length)
{
    if (!message || !IsXmlName(attribute))
        return false;
    NodePtr node = SelectSingle(message, u"contents/content[@type=" + XPathLiteral(contentType) + u"]/@" + attribute);
    if (!node)
        return false;
    const std::u16string value = NodeText(node);
    const int needed = int(value.size()) + 1;
    bool ok = false;
    if (length >= needed) {
        if (buffer)
            std::memcpy(buffer, value.c_str(), size_t(needed) * sizeof(WCHAR));
        ok = true;
    } else if (length == 0) {
        ok = true;
    }
    length = needed;
    return ok;
}

std::u16string CMsgXMLHandler::GetMainContentType(IXMLDOMNode* message)
{
    if (SelectSingle(message, u"contents/content[@type='body']/@localpath"))
        return u"body";
    if (SelectSingle(message, u"contents/content[@type='detail']/@localpath"))
        return u"detail";
    return {};
}

bool CMsgXMLHandler::GetMainContentAttribute(IXMLDOMNode* message, const std::u16string& attribute, WCHAR* buffer,
                                             int& length)
{
    const std::u16string type = GetMainContentType(message);
    return !type.empty() && GetContentAttribute(message, type, attribute, buffer, length);
}

NodeList CMsgXMLHandler::FilterByContext(const NodeList& messages, const std::u16string& context)
{
    NodeList chosen;
    for (const NodePtr& message : messages)
        if (MessageMatchesContext(message, context))
            chosen.push_back(message);
    return CopyMessages(chosen);
}

} // namespace MRVMCX
