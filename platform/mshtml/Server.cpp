// The module's COM entry points: the class factory of the web-browser control and its
// registration in the class store.
#include "platform/mshtml/public/ExDisp.h"
#include "platform/mshtml/internal/WebBrowser.h"

#include "platform/com/Guid.h"
#include "platform/com/ObjBase.h"
#include "platform/win/Registry.h"

#include <atomic>
#include <string>

namespace {

// Moved by LockServer; DllCanUnloadNow answers S_OK while it is 0.
std::atomic<long> g_locks{0};

// The one factory is a static object, so its reference counts are constants and nothing deletes
// it. That is also why QueryInterface hands out the pointer without calling AddRef.
class Factory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        IUnknown* browser = qvhtml::CreateWebBrowser();
        HRESULT hr = browser->QueryInterface(riid, ppv);
        // The caller's reference was taken by QueryInterface, so the one from creation is dropped
        // here, on success and on failure alike.
        browser->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL lock) override
    {
        if (lock)
            ++g_locks;
        else
            --g_locks;
        return S_OK;
    }
};

Factory g_factory;

// Creates the key if needed and writes its default value, which the null value name selects. The
// byte count includes the terminator.
bool SetDefault(const std::u16string& key, const std::u16string& value)
{
    HKEY h = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) !=
        ERROR_SUCCESS)
        return false;
    LONG rc = RegSetValueExW(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             DWORD((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(h);
    return rc == ERROR_SUCCESS;
}

} // namespace

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (rclsid == CLSID_WebBrowser)
        return g_factory.QueryInterface(riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow() { return g_locks == 0 ? S_OK : S_FALSE; }

STDAPI DllRegisterServer()
{
    const std::u16string id = qvcom::GuidToString(CLSID_WebBrowser);
    // The class key and the ProgID key point at each other, so the control can be found by either.
    // The chain stops at the first failed write, and the call then reports SELFREG_E_CLASS.
    bool ok = SetDefault(u"CLSID\\" + id, u"Microsoft Web Browser") &&
              SetDefault(u"CLSID\\" + id + u"\\InprocServer32", u"ieframe.dll") &&
              SetDefault(u"CLSID\\" + id + u"\\ProgID", u"Shell.Explorer.2") &&
              SetDefault(u"Shell.Explorer.2", u"Microsoft Web Browser") &&
              SetDefault(u"Shell.Explorer.2\\CLSID", id);
    return ok ? S_OK : SELFREG_E_CLASS;
}

STDAPI DllUnregisterServer()
{
    // Both trees written by DllRegisterServer go. The results are ignored, so keys that are
    // already gone do no harm.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (u"CLSID\\" + qvcom::GuidToString(CLSID_WebBrowser)).c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, u"Shell.Explorer.2");
    return S_OK;
}
