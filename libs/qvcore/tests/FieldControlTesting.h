// Registers the field control's class from its module, which is built beside the tests, so
// that documents can make field and link cells. Callers initialise COM first.
#pragma once

#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

namespace qvcoretest {

// False, with nothing registered, where the module or its class is missing; a class that is
// there but cannot be registered fails the test.
inline bool RegisterFieldControl(DWORD& cookie)
{
    cookie = 0;
    HMODULE m = LoadLibraryW(u"fieldctl");
    auto get = m ? reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(m, "DllGetClassObject"))
                 : nullptr;
    IUnknown* factory = nullptr;
    if (!get || get(CQVFieldItem::GetClsid(), IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
        return false;
    HRESULT hr = CoRegisterClassObject(CQVFieldItem::GetClsid(), factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                       &cookie);
    factory->Release();
    EXPECT_EQ(hr, S_OK) << "the field control's class could not be registered";
    return hr == S_OK;
}

inline void RevokeFieldControl(DWORD& cookie)
{
    if (cookie)
        CoRevokeClassObject(cookie);
    cookie = 0;
}

} // namespace qvcoretest
