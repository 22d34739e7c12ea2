// The drawing-shapes server's entry points. The module carries the shape engine and the
// preset resources ("SCRIPTS": SHAPES, TEXTWARPS and the key entry S000); its COM classes
// are registered by the server classes that build on the engine.
#include "platform/com/ObjBase.h"

STDAPI DllGetClassObject(REFCLSID, REFIID, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow()
{
    return S_OK;
}

STDAPI DllRegisterServer()
{
    return S_OK;
}

STDAPI DllUnregisterServer()
{
    return S_OK;
}
