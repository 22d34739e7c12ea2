// The chart server's entry points: its class table (data source, chart), class factories,
// registration from the "REGISTRY" scripts and the type library (TYPELIB 1).
#include "platform/atl/AtlRegistrar.h"
#include "platform/com/ObjBase.h"
#include "platform/com/TypeLib.h"
#include "platform/win/Module.h"
#include "servers/qvchart/control/ChartControl.h"
#include "servers/qvchart/control/ClassFactory.h"
#include "servers/qvchart/control/DataSource.h"
#include "servers/qvchart/control/Module.h"

#include <atomic>

namespace {

struct ClassEntry {
    const CLSID* clsid;
    UINT script;
    qvchart::Creator create; // null while the class cannot be created here
    // Holds a reference of its own once set: DllGetClassObject fills it on the first request for
    // the class, and ModuleLife gives the reference back.
    std::atomic<IClassFactory*> factory;
};

ClassEntry g_classes[] = {
    {&CLSID_QVDataSource, 102, &qvchart::CDataSource::Create, {nullptr}},
    {&CLSID_QVChart, 104, &qvchart::CChart::Create, {nullptr}},
};

HMODULE Self() { return GetModuleHandleW(u"qvchart"); }

// Unload releases the cached factories.
struct ModuleLife {
    ~ModuleLife()
    {
        // The exchange empties the slot as it takes the pointer, so the table's reference is
        // released once and no released pointer stays behind.
        for (ClassEntry& e : g_classes)
            if (IClassFactory* f = e.factory.exchange(nullptr))
                f->Release();
    }
} g_life;

} // namespace

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    for (ClassEntry& e : g_classes) {
        if (*e.clsid != rclsid || !e.create)
            continue;
        IClassFactory* f = e.factory.load();
        if (!f) {
            IClassFactory* made = qvchart::NewClassFactory(e.create);
            if (!made)
                return E_OUTOFMEMORY;
            IClassFactory* expected = nullptr;
            // Two threads may both find the slot empty and each make a factory. Only one exchange
            // succeeds; the loser finds the stored pointer in expected, drops its own factory and
            // goes on with the winner's, so the class keeps a single cached factory.
            if (e.factory.compare_exchange_strong(expected, made)) {
                f = made;
            } else {
                made->Release();
                f = expected;
            }
        }
        // QueryInterface adds the caller's reference, so the cached one stays with the table. An
        // interface the factory lacks fails with the factory's own code, not with
        // CLASS_E_CLASSNOTAVAILABLE.
        return f->QueryInterface(riid, ppv);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow() { return qvchart::ModuleLockCount() == 0 ? S_OK : S_FALSE; }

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
    // Reached only when every script succeeded. Version 5.0, language 1033 and the 64-bit kind
    // select the registration to remove, so they have to match the type library's own.
    return UnRegisterTypeLib(LIBID_QVCHARTLib, 5, 0, 1033, SYS_WIN64);
}
