// The interface and ids of the test in-process server (module "qvcomtestsrv.dll").
#pragma once

#include "platform/com/Unknwn.h"

struct ICounter : IUnknown {
    STDMETHOD(Increment)(LONG* value) PURE;
};
QV_DECLARE_INTERFACE_IID(ICounter, "6f1c3a52-9b0e-4d27-8a41-3c5e7b9d2f10");

inline constexpr CLSID CLSID_TestCounter = qvcom::ParseGuidLiteral("6f1c3a53-9b0e-4d27-8a41-3c5e7b9d2f10");
