#include "libs/inmsg/xml/MessageQueries.h"

#include "libs/inmsg/util/XmlText.h"

#include "platform/win/WString.h"

namespace MRVMCX {

std::u16string MakeAttributePredicate(const std::u16string& name, const std::u16string& value)
{
    return u"[@" + name + u"=" + XPathLiteral(value) + u"]";
}

NodePtr FindMessageById(IXMLDOMNode* document, const std::u16string& id)
{
    if (!document)
        return nullptr;
    std::u16string path = u"//messages/message";
    if (!id.empty())
        path += MakeAttributePredicate(u"id", id);
    return SelectSingle(document, path);
}

std::u16string GetMessageAttribute(IXMLDOMNode* node, const std::u16string& name)
{
    return node ? SelectNodeText(node, u"@" + name) : std::u16string();
}

std::u16string GetMessageId(IXMLDOMNode* node)
{
    return GetMessageAttribute(node, u"id");
}

std::u16string GetMessageType(IXMLDOMNode* node)
{
    return GetMessageAttribute(node, u"type");
}

int GetMessagePriority(IXMLDOMNode* node)
{
    const std::u16string text = GetMessageAttribute(node, u"priority");
    return text.empty() ? 0 : _wtoi(text.c_str());
}

int64_t GetModifiedTimestamp(IXMLDOMNode* node)
{
    const std::u16string text = GetMessageAttribute(node, u"modified-timestamp");
    return text.empty() ? 0 : _wtoi64(text.c_str());
}

std::u16string GetLatestModifiedTimestamp(IXMLDOMNode* document)
{
    int64_t latest = 0;
    if (document)
        for (const NodePtr& stamp : SelectAll(document, u"/messages/message/@modified-timestamp"))
            latest = std::max<int64_t>(latest, _wtoi64(NodeText(stamp).c_str()));
    std::string digits = std::to_string(latest);
    return std::u16string(digits.begin(), digits.end());
}

namespace {

std::vector<NodePtr> ContextElements(IXMLDOMNode* node, const std::u16string& id)
{
    return SelectAll(node, u"//messages/message" + MakeAttributePredicate(u"id", id) + u"//contexts/context");
}

} // namespace

bool GetMessageContexts(IXMLDOMNode* node, std::vector<std::u16string>& contexts)
{
    contexts.clear();
    const std::u16string id = GetMessageId(node);
    if (id.empty())
        return false;
    for (const NodePtr& context : ContextElements(node, id))
        contexts.push_back(SelectNodeText(context, u"@id"));
    return true;
}

bool MessageHasContext(IXMLDOMNode* node, const std::u16string& context)
{
    if (context.empty())
        return true;
    const std::u16string id = GetMessageId(node);
    if (id.empty())
        return false;
    for (const NodePtr& element : ContextElements(node, id))
        if (SelectNodeText(element, u"@id") == context)
            return true;
    return false;
}

bool MessageMatchesContext(IXMLDOMNode* node, const std::u16string& context)
{
    std::vector<std::u16string> contexts;
    if (!GetMessageContexts(node, contexts))
        return false;
    if (contexts.empty())
        return true;
    return MessageHasContext(node, context);
}

bool StringsEqual(const std::u16string& a, const std::u16string& b)
{
    return a == b;
}

} // namespace MRVMCX
