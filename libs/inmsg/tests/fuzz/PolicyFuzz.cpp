// The policy store reading a policy file of any content, then answering and writing.
#include "libs/inmsg/store/PolicyStore.h"

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    inmsgfuzz::Root();
    inmsgfuzz::WriteBytes("data/pol/Message.policy", data, size);
    WMCXPolicyStore store;
    if (!store.Open(inmsgfuzz::Win("install/Message.policy"), inmsgfuzz::Win("common/pol/Message.policy"),
                    inmsgfuzz::Win("data/pol/Message.policy")))
        return 0;
    store.SetContext(u"<productmanifest version='1'><licenseinfolist><licenseinfo licenseid='L'/></licenseinfolist></productmanifest>");
    for (const char16_t* name : {u"communication_option", u"auto_update", u"communication_request_type_message_tracking"})
        store.GetValueText(name);
    store.SetValue(u"auto_update", u"opt-in", true);
    return 0;
}
