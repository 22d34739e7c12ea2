// CExeModule: the program's ATL module. It registers the program's AppID and COM classes,
// removes them again ("UnregServer"), and keeps the classes' objects registered while the
// program runs. The classes themselves come from the object map.
#pragma once

#include "platform/atl/AtlCom.h"

#include <string>
#include <vector>

class CExeModule : public ATL::CComModule {
public:
    // The program's AppID, registered under the name "Qvwrite".
    static const GUID AppId;

    CExeModule();
    ~CExeModule() override;

    LONG Lock() noexcept override;
    LONG Unlock() noexcept override;

    // The start: "RegServer" or "UnregServer" among the arguments (after '-' or '/', any case)
    // registers or removes everything and answers FALSE (the program ends); otherwise the
    // classes are registered and their objects made available, and the answer is TRUE. A
    // failure answers FALSE.
    BOOL Start(const std::vector<std::u16string>& args);
    // The end: the class objects are revoked in order (stopping at the first failure).
    void Stop();
    BOOL IsStarted() const { return m_bStarted; }

    // The object map of the program's classes (null entries end it); tests put their own.
    static ATL::_ATL_OBJMAP_ENTRY* s_pObjectMap;

private:
    static void UpdateAppId(BOOL bRegister);
    HRESULT RegisterClasses(BOOL bRegister);

    std::vector<DWORD> m_cookies;
    DWORD m_threadId = 0;
    BOOL m_bStarted = FALSE;
};
