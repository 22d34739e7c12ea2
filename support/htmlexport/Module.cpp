// The engine's module entry points: its one class's factory and its registration from the
// "REGISTRY" script 101.
#include "platform/atl/AtlRegistrar.h"
#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"
#include "support/htmlexport/HtmlExportEngine.h"

#include <atomic>
#include <new>

namespace {

// The balance of LockServer calls, atomic because they may come from different threads.
std::atomic<LONG> g_locks{0};

class Factory final : public qvcom::ComImpl<IClassFactory> {
public:
    Factory() = default;
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // The engine cannot be made part of another object, so an outer object is refused.
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return htmlexport::CHtmlExportEngine::Create(riid, ppv);
    }
    STDMETHODIMP LockServer(BOOL lock) override
    {
        g_locks += lock ? 1 : -1;
        return S_OK;
    }
};

// Looks the module up by name. This adds no reference, so the handle must not be freed.
HMODULE Self() { return GetModuleHandleW(u"support_htmlexport"); }

} // namespace

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (rclsid != CLSID_HtmlExport)
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) Factory;
    if (!factory)
        return E_OUTOFMEMORY;
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    // After this only the caller's reference is left; if the query failed, the factory is
    // destroyed.
    factory->Release();
    return hr;
}

STDAPI DllCanUnloadNow() { return g_locks == 0 ? S_OK : S_FALSE; }

// Registering and unregistering run the same script; the TRUE or FALSE decides whether its entries
// are added or removed.
STDAPI DllRegisterServer() { return ATL::AtlUpdateRegistryFromResource(Self(), 101, TRUE, nullptr); }

STDAPI DllUnregisterServer() { return ATL::AtlUpdateRegistryFromResource(Self(), 101, FALSE, nullptr); }
