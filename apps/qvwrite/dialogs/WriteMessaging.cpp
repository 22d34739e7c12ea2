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
    hooks.ipmInit = [](BOOL startedForDde) { return WriteMessaging().IPM_Init(startedForDde) != 0 ? TRUE : FALSE; };
    hooks.ipmRelease = [] { WriteMessaging().IPM_Release(); };
    hooks.ipmShowBubblePushMsg = [] { WriteMessaging().IPM_ShowBubblePushMsg(); };
    hooks.ipmCheckForUpdates = [] { WriteMessaging().IPM_CheckForUpdates(); };
    hooks.ipmShowMessageArchiveDlg = [] { WriteMessaging().IPM_ShowMessageArchiveDlg(); };
}
