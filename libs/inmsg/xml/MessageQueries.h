// Reading message documents: messages by id, their attributes, contexts and priority, and the
// newest modification stamp. Missing nodes, attributes or documents give empty, 0, null or false.
#pragma once

#include "platform/msxml/MsXmlDom.h"

#include "libs/inmsg/xml/MsgXml.h"

#include <cstdint>
#include <string>
#include <vector>

namespace MRVMCX {

// "[@name=<value as an XPath string literal>]": any id is found, none changes the expression.
std::u16string MakeAttributePredicate(const std::u16string& name, const std::u16string& value);
// The first "//messages/message" (with the id when it is not empty); null when none.
NodePtr FindMessageById(IXMLDOMNode* document, const std::u16string& id);
std::u16string GetMessageAttribute(IXMLDOMNode* node, const std::u16string& name);
std::u16string GetMessageId(IXMLDOMNode* node);
std::u16string GetMessageType(IXMLDOMNode* node);
int GetMessagePriority(IXMLDOMNode* node);
int64_t GetModifiedTimestamp(IXMLDOMNode* node);
// The largest "modified-timestamp" of the messages directly below "/messages", in decimal ("0"
// for none or only negative ones).
std::u16string GetLatestModifiedTimestamp(IXMLDOMNode* document);
// False when the message has no id; the contexts of every message with that id otherwise.
bool GetMessageContexts(IXMLDOMNode* node, std::vector<std::u16string>& contexts);
bool MessageHasContext(IXMLDOMNode* node, const std::u16string& context);
bool MessageMatchesContext(IXMLDOMNode* node, const std::u16string& context);
bool StringsEqual(const std::u16string& a, const std::u16string& b);

} // namespace MRVMCX
