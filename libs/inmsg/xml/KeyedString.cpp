#include "libs/inmsg/xml/KeyedString.h"

KeyedString::~KeyedString() = default;

std::u16string KeyedString::GetText() const
{
    std::u16string text;
    switch (m_key) {
    case kOk: break;
    case kNoResponse: text = u"No response from server"; break;
    case kXmlComponent: text = u"Error using MSXML2"; break;
    case kInvalidXml: text = u"Response is invalid XML"; break;
    case kExtractFailed: text = u"Error extracting messages"; break;
    default: text = u"Uknown error occured"; break;
    }
    if (!m_detail.empty())
        text += u" - " + m_detail;
    return text;
}
