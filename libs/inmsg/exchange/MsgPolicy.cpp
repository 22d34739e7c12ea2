#include "libs/inmsg/exchange/MsgPolicy.h"

#include "libs/inmsg/store/PolicyStore.h"
#include "libs/inmsg/xml/MsgXml.h"

#include "platform/win/WString.h"

namespace MRVMCX {

CMsgPolicy::CMsgPolicy() = default;
CMsgPolicy::~CMsgPolicy() = default;

bool CMsgPolicy::GetValue(const std::u16string& name, char16_t* buffer, int& length)
{
    return m_store && m_store->GetValue(name, buffer, length);
}

bool CMsgPolicy::SetValue(const std::u16string& name, const std::u16string& value, int fromServer)
{
    return m_store && m_store->SetValue(name, value, fromServer != 0);
}

bool CMsgPolicy::IsAllowed(const std::u16string& name)
{
    if (!m_store)
        return false;
    char16_t buffer[260] = {};
    int length = 260;
    if (!GetValue(name, buffer, length) || !buffer[0])
        return true;
    return _wcsicmp(buffer, u"opt-out") != 0 && _wcsicmp(buffer, u"disable") != 0;
}

bool CMsgPolicy::IsCommunicationOptedIn()
{
    if (!m_store)
        return false;
    char16_t buffer[260] = {};
    int length = 260;
    if (!GetValue(u"communication_option", buffer, length))
        return true;
    if (!buffer[0]) {
        SetValue(u"communication_option", u"opt-in", 0);
        return false;
    }
    return _wcsicmp(buffer, u"opt-out") != 0;
}

bool CMsgPolicy::ApplyPolicyResponse(const std::u16string& responseText)
{
    DocumentPtr doc;
    if (!CreateDocument(doc).IsOk())
        return false;
    VARIANT_BOOL ok = VARIANT_FALSE;
    doc->loadXML(CComBSTR(responseText.c_str()), &ok);
    NodePtr status = SelectSingle(doc, u"//response[@type='message_policy']/@status");
    if (!status || _wcsicmp(NodeText(status).c_str(), u"ok") != 0)
        return false;
    for (const NodePtr& policy : SelectAll(doc, u"//response[@type='message_policy']/messagepolicies/policy")) {
        const std::u16string type = SelectNodeText(policy, u"@type");
        const std::u16string value = SelectNodeText(policy, u"@value");
        if (_wcsicmp(type.c_str(), u"communication_option") == 0 && _wcsicmp(value.c_str(), u"opt-in") == 0)
            continue;
        SetValue(type, value, 1);
    }
    return true;
}

} // namespace MRVMCX
