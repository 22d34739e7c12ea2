#include "apps/qvcalc/frame/CalcMessaging.h"

#include "libs/inmsg/interface/XIPMImpl.h"
#include "libs/qvcore/seams/Seams.h"

CXIPMImpl& CalcMessaging()
{
    static CXIPMImpl messaging;
    return messaging;
}

IMessagingSystem* CalcMessagingSystem()
{
    return CalcMessaging().GetIPMMessaging();
}

void InstallCalcMessaging()
{
    auto& hooks = qvcore::seams::Get();
    // Messaging that cannot start (no message store, no XML component) is let go: the program
    // starts without it rather than not at all.
    hooks.ipmInit = [](BOOL startedForDde) {
        if (CalcMessaging().IPM_Init(startedForDde) == 0)
            CalcMessaging().IPM_Release();
        return TRUE;
    };
    hooks.ipmRelease = [] { CalcMessaging().IPM_Release(); };
    hooks.ipmShowBubblePushMsg = [] { CalcMessaging().IPM_ShowBubblePushMsg(); };
    hooks.ipmCheckForUpdates = [] { CalcMessaging().IPM_CheckForUpdates(); };
    hooks.ipmShowMessageArchiveDlg = [] { CalcMessaging().IPM_ShowMessageArchiveDlg(); };
}
