// The registrar scripts of the exchange classes: each class's ProgID and class keys in HKCR,
// written at every start of the program and removed by "UnregServer".
#pragma once

#include "platform/com/Guid.h"
#include "platform/win/WinDef.h"

namespace impex {

// The program's type library and the filters' one.
extern const GUID LibQVWrite;
extern const GUID LibQVWordImpEx;

struct ClassRegistration {
    const CLSID* clsid = nullptr;
    // The coclass name; the display name is it followed by " Class" unless displayName is given.
    const char16_t* coclass = nullptr;
    // Null for a class without a ProgID; one ending in "." and digits is versioned.
    const char16_t* progId = nullptr;
    const GUID& typeLib = LibQVWrite;
    // LocalServer32 instead of InprocServer32 with its threading model.
    bool localServer = false;
    // The value "AppID" naming the program's AppID.
    bool appId = false;
    const char16_t* displayName = nullptr;
};

// Writes (or removes) the class's keys; the module is the program's file. E_FAIL when a key
// cannot be written.
HRESULT UpdateClassRegistry(const ClassRegistration& c, BOOL bRegister);

} // namespace impex
