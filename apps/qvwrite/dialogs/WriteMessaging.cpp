#include "apps/qvwrite/dialogs/WriteMessaging.h"

#include "libs/inmsg/interface/XIPMImpl.h"
#include "libs/qvcore/seams/Seams.h"

CXIPMImpl& WriteMessaging()
{
    static CXIPMImpl messaging;
    return messaging;
}

IMessagingSystem* WriteMessagingSystem()
{
    return WriteMessaging().GetIPMMessaging();
}

void InstallWriteMessaging()
{
    auto& hooks = qvcore::seams::Get();
    // Messaging that cannot start (no message store, no XML component registered) is let go:
    // the word processor starts without it rather than not at all.
    hooks.ipmInit = [](BOOL startedForDde) {
        if (WriteMessaging().IPM_Init(startedForDde) == 0)
            WriteMessaging().IPM_Release();
        return TRUE;
    };
    hooks.ipmRelease = [] { WriteMessaging().IPM_Release(); };
    hooks.ipmShowBubblePushMsg = [] { WriteMessaging().IPM_ShowBubblePushMsg(); };
    hooks.ipmCheckForUpdates = [] { WriteMessaging().IPM_CheckForUpdates(); };
    hooks.ipmShowMessageArchiveDlg = [] { WriteMessaging().IPM_ShowMessageArchiveDlg(); };
}
