// The message policy: whether the library may talk to the message server, whether update
// messages are processed automatically, and which reports it may send; read and written through
// the settings core's policy store. Without a store nothing is allowed and the user counts as
// opted out.
#pragma once

#include <string>

class WMCXPolicyStore;

namespace MRVMCX {

class CMsgPolicy {
public:
    CMsgPolicy();
    virtual ~CMsgPolicy();
    // False without a store; length: capacity in, value length out.
    virtual bool GetValue(const std::u16string& name, char16_t* buffer, int& length);
    virtual bool SetValue(const std::u16string& name, const std::u16string& value, int fromServer);

    void SetStore(WMCXPolicyStore* store) { m_store = store; }
    // False for "opt-out" and "disable" (any case); true for other values and unreadable ones.
    bool IsAllowed(const std::u16string& name);
    bool IsAutoUpdateEnabled() { return IsAllowed(u"auto_update"); }
    bool IsTrackingAllowed() { return IsAllowed(u"communication_request_type_message_tracking"); }
    bool IsFeatureUsageAllowed() { return IsAllowed(u"communication_request_type_feature_usage_track"); }
    // The first query of a fresh installation writes "opt-in" and answers false.
    bool IsCommunicationOptedIn();
    // Stores the policies of a "message_policy" response with status "ok" (never an opt-in of
    // "communication_option"); false when there is no such response.
    bool ApplyPolicyResponse(const std::u16string& responseText);

private:
    WMCXPolicyStore* m_store = nullptr;
};

} // namespace MRVMCX
