// The filter's entry points: its class table (import, export, drawing exchange), class
// factories, registration from the "REGISTRY" scripts and the type library (TYPELIB 1).
#include "platform/atl/AtlRegistrar.h"
#include "platform/com/ObjBase.h"
#include "platform/com/TypeLib.h"
#include "platform/win/Module.h"
#include "servers/pptconv/com/Module.h"
#include "servers/pptconv/escher/DrawingsImpEx.h"
#include "servers/pptconv/filter/QVPPTExport.h"
#include "servers/pptconv/filter/QVPPTImport.h"

#include <atomic>

namespace {

// One row per creatable class: its CLSID, the resource number of its registry script, its creator,
// and the class factory, which stays null until first asked for and then holds one reference owned
// by the table.
struct ClassEntry {
    const CLSID* clsid;
    UINT script;
    pptconv::Creator create;
    std::atomic<IClassFactory*> factory;
};

ClassEntry g_classes[] = {
    {&CLSID_QVPPTImport, 101, &pptconv::CQVPPTImport::Create, {nullptr}},
    {&CLSID_QVPPTExport, 204, &pptconv::CQVPPTExport::Create, {nullptr}},
    {&CLSID_DrawingsImpEx, 205, &pptconv::escher::CDrawingsImpEx::Create, {nullptr}},
};

HMODULE Self() { return GetModuleHandleW(u"pptconv"); }

// Unload releases the cached factories.
struct ModuleLife {
    // The exchange empties the slot before the release, so the table's reference is given up
    // exactly once.
    ~ModuleLife()
    {
        for (ClassEntry& e : g_classes)
            if (IClassFactory* f = e.factory.exchange(nullptr))
                f->Release();
    }
} g_life;

} // namespace

// Looks the class up and makes its factory on the first request; later requests share the cached
// one. The table keeps its own reference, and the caller gets the one that QueryInterface adds.
STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    for (ClassEntry& e : g_classes) {
        if (*e.clsid != rclsid)
            continue;
        IClassFactory* f = e.factory.load();
        if (!f) {
            IClassFactory* made = pptconv::NewClassFactory(e.create);
            if (!made)
                return E_OUTOFMEMORY;
            IClassFactory* expected = nullptr;
            // Two threads may both find the slot empty and each make a factory. Only one exchange
            // succeeds; on failure expected receives the pointer already stored, so the loser
            // drops its own factory and uses that one.
            if (e.factory.compare_exchange_strong(expected, made)) {
                f = made;
            } else {
                made->Release();
                f = expected;
            }
        }
        return f->QueryInterface(riid, ppv);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow() { return pptconv::ModuleLockCount() == 0 ? S_OK : S_FALSE; }

// Runs the script of each class, then registers the type library. The first failure ends the run,
// and whatever was registered before it stays.
STDAPI DllRegisterServer()
{
    HMODULE self = Self();
    for (const ClassEntry& e : g_classes) {
        HRESULT hr = ATL::AtlUpdateRegistryFromResource(self, e.script, TRUE, nullptr);
        if (FAILED(hr))
            return hr;
    }
    char16_t path[4096] = {};
    if (!GetModuleFileNameW(self, path, 4096))
        return E_FAIL;
    ITypeLib* lib = nullptr;
    // Given a module path without a resource number, LoadTypeLib takes the first type library in
    // it.
    HRESULT hr = LoadTypeLib(path, &lib);
    if (FAILED(hr))
        return hr;
    hr = RegisterTypeLib(lib, path, nullptr);
    lib->Release();
    return hr;
}

STDAPI DllUnregisterServer()
{
    HMODULE self = Self();
    for (const ClassEntry& e : g_classes) {
        HRESULT hr = ATL::AtlUpdateRegistryFromResource(self, e.script, FALSE, nullptr);
        if (FAILED(hr))
            return hr;
    }
    // The version 5.0, language and platform given here select the registration to remove, so they
    // must agree with those of the library that was registered.
    return UnRegisterTypeLib(LIBID_PPTCONVLib, 5, 0, 1033, SYS_WIN64);
}
