// The module's COM entry points: one class factory per engine, registration of both
// classes (with the ProgIDs "VBScript" and "JScript") in the class store.
#include "platform/activescript/internal/Engines.h"

#include "platform/com/Guid.h"
#include "platform/com/ObjBase.h"
#include "platform/win/Registry.h"

#include <atomic>
#include <string>

namespace qvscript {

// Counts what keeps the module loaded: living engines, references to the factories and LockServer
// locks. DllCanUnloadNow agrees to unload only at zero.
std::atomic<long> g_moduleRefs{0};
void ModuleAddRef() { ++g_moduleRefs; }
void ModuleRelease() { --g_moduleRefs; }

namespace {

// The factories are static objects that are never deleted. AddRef and Release therefore keep no
// count of their own: they adjust the module count and return fixed numbers that callers must not
// read as a real count.
class Factory final : public IClassFactory {
public:
    explicit Factory(IActiveScript* (*make)()) : m_make(make) {}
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
    STDMETHODIMP_(ULONG) AddRef() override
    {
        ModuleAddRef();
        return 2;
    }
    STDMETHODIMP_(ULONG) Release() override
    {
        ModuleRelease();
        return 1;
    }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // The engines cannot be part of an outer object, so any outer unknown is refused before an
        // engine is made.
        if (outer)
            return CLASS_E_NOAGGREGATION;
        IActiveScript* engine = m_make();
        if (!engine)
            return E_OUTOFMEMORY;
        HRESULT hr = engine->QueryInterface(riid, ppv);
        // Drops the creation reference. After a successful query the caller holds the only one
        // left; after a failed query this destroys the engine.
        engine->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL lock) override
    {
        if (lock)
            ModuleAddRef();
        else
            ModuleRelease();
        return S_OK;
    }

private:
    IActiveScript* (*m_make)();
};

Factory g_vbsFactory(&CreateVbsEngine);
Factory g_jsFactory(&CreateJsEngine);

// Creates or opens the key and writes its unnamed default value, which is why the value name
// passed on is null.
bool SetDefault(const std::u16string& key, const std::u16string& value)
{
    HKEY h = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) !=
        ERROR_SUCCESS)
        return false;
    // The size is in bytes and includes the terminating zero: "VBScript" has 8 characters, so (8 +
    // 1) * 2 = 18 bytes are written.
    LONG rc = RegSetValueExW(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             DWORD((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(h);
    return rc == ERROR_SUCCESS;
}

// Links both ways: the class id key names its module and ProgID, and the ProgID key leads back to
// the class id. The first failed write ends the chain and gives false.
bool RegisterClass(const CLSID& clsid, const std::u16string& name, const std::u16string& progId)
{
    std::u16string id = qvcom::GuidToString(clsid);
    return SetDefault(u"CLSID\\" + id, name + u" Language") &&
           SetDefault(u"CLSID\\" + id + u"\\InprocServer32", u"platform_activescript.dll") &&
           SetDefault(u"CLSID\\" + id + u"\\ProgID", progId) && SetDefault(progId, name + u" Language") &&
           SetDefault(progId + u"\\CLSID", id);
}

} // namespace
} // namespace qvscript

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // Going through QueryInterface checks the requested interface and also counts the reference
    // handed out, which keeps the module loaded.
    if (rclsid == CLSID_VBScript)
        return qvscript::g_vbsFactory.QueryInterface(riid, ppv);
    if (rclsid == CLSID_JScript)
        return qvscript::g_jsFactory.QueryInterface(riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow() { return qvscript::g_moduleRefs == 0 ? S_OK : S_FALSE; }

STDAPI DllRegisterServer()
{
    bool ok = qvscript::RegisterClass(CLSID_VBScript, u"VB Script", u"VBScript") &&
              qvscript::RegisterClass(CLSID_JScript, u"JScript", u"JScript");
    return ok ? S_OK : SELFREG_E_CLASS;
}

STDAPI DllUnregisterServer()
{
    // Removing the tree takes the InprocServer32 and ProgID subkeys with it. Results are ignored,
    // so unregistering classes that are not there still succeeds.
    for (const CLSID* clsid : {&CLSID_VBScript, &CLSID_JScript})
        RegDeleteTreeW(HKEY_CLASSES_ROOT, (u"CLSID\\" + qvcom::GuidToString(*clsid)).c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, u"VBScript");
    RegDeleteTreeW(HKEY_CLASSES_ROOT, u"JScript");
    return S_OK;
}
