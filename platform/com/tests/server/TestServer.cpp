// A small in-process server: registers its class in the registry store and hands out
// counters through its class factory.
#include "TestServer.h"

#include "platform/com/ObjBase.h"
#include "platform/win/Registry.h"

#include <atomic>
#include <string>

namespace {

// Live Counter objects and server locks. DllCanUnloadNow answers S_OK once both are back to 0.
std::atomic<LONG> g_objects{0};
std::atomic<LONG> g_locks{0};

class Counter final : public ICounter {
public:
    Counter() { ++g_objects; }
    ~Counter() { --g_objects; }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        // ICounter derives from IUnknown alone, so one pointer serves both ids.
        if (riid == IID_IUnknown || riid == IID_ICounter) {
            *ppv = static_cast<ICounter*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The new count is kept in a local because m_refs is gone once the object deletes itself.
        ULONG n = --m_refs;
        if (!n)
            delete this;
        return n;
    }
    STDMETHODIMP Increment(LONG* value) override
    {
        if (!value)
            return E_POINTER;
        *value = ++m_count;
        return S_OK;
    }

private:
    // Starts at 1 for the reference held by CreateInstance, which gives it up after
    // QueryInterface.
    std::atomic<ULONG> m_refs{1};
    LONG m_count = 0;
};

class Factory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            // No AddRef here, since the lifetime of the factory does not depend on a count.
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; } // static object
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // Aggregation would need Counter to forward its IUnknown calls to outer, which it does not
        // do.
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* c = new Counter;
        // The count goes 1, 2, 1 when riid is supported. If it is not, Release takes it from 1 to
        // 0 and deletes the object, so nothing is left behind and the caller's pointer stays null.
        HRESULT hr = c->QueryInterface(riid, ppv);
        c->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL lock) override
    {
        g_locks += lock ? 1 : -1;
        return S_OK;
    }
};

Factory g_factory;

bool SetDefault(const std::u16string& path, const std::u16string& value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    // The length is in bytes and includes the final zero: "Test Counter" has 12 characters, so (12
    // + 1) * 2 = 26.
    LSTATUS rc = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                DWORD((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

} // namespace

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (rclsid != CLSID_TestCounter)
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, ppv);
}

STDAPI DllCanUnloadNow() { return g_objects == 0 && g_locks == 0 ? S_OK : S_FALSE; }

STDAPI DllRegisterServer()
{
    std::u16string clsid = qvcom::GuidToString(CLSID_TestCounter);
    // Stops at the first failed write and leaves the keys written before it in place;
    // DllUnregisterServer removes them.
    bool ok = SetDefault(u"CLSID\\" + clsid, u"Test Counter") &&
              SetDefault(u"CLSID\\" + clsid + u"\\InprocServer32", u"qvcomtestsrv.dll") &&
              SetDefault(u"CLSID\\" + clsid + u"\\ProgID", u"QvTest.Counter.1") &&
              SetDefault(u"CLSID\\" + clsid + u"\\VersionIndependentProgID", u"QvTest.Counter") &&
              SetDefault(u"QvTest.Counter.1\\CLSID", clsid) && SetDefault(u"QvTest.Counter\\CurVer", u"QvTest.Counter.1");
    return ok ? S_OK : SELFREG_E_CLASS;
}

STDAPI DllUnregisterServer()
{
    std::u16string clsid = qvcom::GuidToString(CLSID_TestCounter);
    // Removes a key together with the keys below it. The results are not looked at, so
    // unregistering a server that was not registered also gives S_OK.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (u"CLSID\\" + clsid).c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, u"QvTest.Counter.1");
    RegDeleteTreeW(HKEY_CLASSES_ROOT, u"QvTest.Counter");
    return S_OK;
}
