// Interface and ids of the ATL test server module ("qvatltestsrv.dll").
#pragma once

#include "platform/com/Unknwn.h"

struct IGreeter : IUnknown {
    STDMETHOD(Greet)(const OLECHAR* name, OLECHAR** text) PURE; // text: CoTaskMemAlloc'ed
};
QV_DECLARE_INTERFACE_IID(IGreeter, "0d7e8a51-55b1-4a9e-9d59-7c1b2e6f4a01");

struct IGreeterCount : IUnknown {
    STDMETHOD(Count)(LONG* count) PURE;
};
QV_DECLARE_INTERFACE_IID(IGreeterCount, "0d7e8a52-55b1-4a9e-9d59-7c1b2e6f4a01");

inline constexpr CLSID CLSID_Greeter = qvcom::ParseGuidLiteral("0d7e8a53-55b1-4a9e-9d59-7c1b2e6f4a01");
