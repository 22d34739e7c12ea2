// The library's in-process server: the one class of the effect control, its class factory,
// registration from the REGISTRY script 16081 and the type library (TYPELIB 1).
#include "libs/pagefx/control/QVPageFX.h"

#include "libs/pagefx/templates/PredefinedEffects.h"
#include "platform/com/TypeLib.h"
#include "platform/win/Module.h"

namespace {

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_QVPageFX, CQVPageFX)
END_OBJECT_MAP()

// Sets the COM module up when the library loads and tears it down, with the ready-made
// effects, when it unloads.
struct PageFXApp {
    ATL::CComModule module;
    PageFXApp() { module.Init(ObjectMap, nullptr, &LIBID_PAGEFXLib); }
    ~PageFXApp()
    {
        module.Term();
        pagefx::FreePredefinedEffects();
    }
};

PageFXApp& App()
{
    static PageFXApp app;
    return app;
}

const PageFXApp& g_app = App();

} // namespace

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) { return App().module.GetClassObject(rclsid, riid, ppv); }

STDAPI DllCanUnloadNow() { return App().module.DllCanUnloadNow(); }

STDAPI DllRegisterServer()
{
    HRESULT hr = App().module.RegisterServer(FALSE);
    if (FAILED(hr))
        return hr;
    char16_t path[4096] = {};
    if (!GetModuleFileNameW(GetModuleHandleW(u"PageFX"), path, 4096))
        return E_FAIL;
    ITypeLib* lib = nullptr;
    hr = LoadTypeLib(path, &lib);
    if (FAILED(hr))
        return hr;
    hr = RegisterTypeLib(lib, path, nullptr);
    lib->Release();
    return hr;
}

STDAPI DllUnregisterServer()
{
    HRESULT hr = App().module.UnregisterServer(FALSE);
    UnRegisterTypeLib(LIBID_PAGEFXLib, 1, 0, 0, SYS_WIN32);
    return hr;
}
