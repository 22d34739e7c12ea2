// The drawing-shapes server's entry points: its class table, class factories and registration.
// The module carries the shape engine, the preset resources ("SCRIPTS"), the registration
// scripts ("REGISTRY") and its type library (TYPELIB 1).
#include "platform/atl/AtlRegistrar.h"
#include "platform/com/ObjBase.h"
#include "platform/com/TypeLib.h"
#include "platform/win/Module.h"
#include "servers/qvdraw/core/AttributeSet.h"
#include "servers/qvdraw/module/ServerClasses.h"

#include <atomic>
#include <new>

namespace {

using Creator = HRESULT (*)(IUnknown* outer, REFIID iid, void** pp);

// The module's class table in its order; a class without a class id is never created by id.
struct ClassEntry {
    const CLSID* clsid;
    UINT script;
    Creator create;
    std::atomic<IClassFactory*> factory;
};

ClassEntry g_classes[] = {
    {&CLSID_Curve, 102, qvdraw::CreatorOf(CLSID_Curve), {nullptr}},
    {nullptr, 104, nullptr, {nullptr}},
    {&CLSID_Group, 106, qvdraw::CreatorOf(CLSID_Group), {nullptr}},
    {&CLSID_SimpleText, 107, qvdraw::CreatorOf(CLSID_SimpleText), {nullptr}},
    {&CLSID_AutoShape, 109, qvdraw::CreatorOf(CLSID_AutoShape), {nullptr}},
    {&CLSID_Connector, 114, qvdraw::CreatorOf(CLSID_Connector), {nullptr}},
    {&CLSID_TextArt, 130, qvdraw::CreatorOf(CLSID_TextArt), {nullptr}},
    {&CLSID_DrawingDocument, 127, qvdraw::CreatorOf(CLSID_DrawingDocument), {nullptr}},
    {nullptr, 123, nullptr, {nullptr}},
    {&CLSID_AttributeSet, 125, &qvdraw::CreateInstance<qvdraw::CAttributeSet>, {nullptr}},
    {&CLSID_DrawingsLibraryX, 131, qvdraw::CreatorOf(CLSID_DrawingsLibraryX), {nullptr}},
};

class ClassFactory final : public IClassFactory {
public:
    explicit ClassFactory(Creator create) : m_create(create) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = --m_refs;
        if (!n)
            delete this;
        return n;
    }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override { return m_create(outer, riid, ppv); }
    STDMETHODIMP LockServer(BOOL fLock) override
    {
        fLock ? qvdraw::ModuleLock() : qvdraw::ModuleUnlock();
        return S_OK;
    }

private:
    std::atomic<ULONG> m_refs{1};
    Creator m_create;
};

HMODULE Self() { return GetModuleHandleW(u"qvdraw"); }

// Module load: the clipboard format is registered with the system (its number is not used here);
// the attribute value rules are a constant table. Unload releases the cached factories.
struct ModuleLife {
    ModuleLife() { qvdraw::DrawingShapeClipboardFormat(); }
    ~ModuleLife()
    {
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
        if (!e.clsid || *e.clsid != rclsid || !e.create)
            continue;
        IClassFactory* f = e.factory.load();
        if (!f) {
            auto* made = new (std::nothrow) ClassFactory(e.create);
            if (!made)
                return E_OUTOFMEMORY;
            IClassFactory* expected = nullptr;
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

STDAPI DllCanUnloadNow() { return qvdraw::ModuleLockCount() == 0 ? S_OK : S_FALSE; }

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
    for (const ClassEntry& e : g_classes)
        ATL::AtlUpdateRegistryFromResource(self, e.script, FALSE, nullptr);
    UnRegisterTypeLib(LIBID_DRAWINGSLib, 5, 0, 0, SYS_WIN64);
    return S_OK;
}
