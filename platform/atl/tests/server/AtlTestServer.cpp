// An in-process server written with ATL's module and object templates.
#include "AtlTestServer.h"

#include "platform/atl/AtlCom.h"

#include <cstring>

class CGreeter : public CComObjectRootEx<CComSingleThreadModel>,
                 public CComCoClass<CGreeter, &CLSID_Greeter>,
                 public IGreeter,
                 public IGreeterCount {
public:
    DECLARE_REGISTRY(CGreeter, u"QvTest.Greeter.1", u"QvTest.Greeter", u"Greeter", THREADFLAGS_APARTMENT)
    BEGIN_COM_MAP(CGreeter)
        COM_INTERFACE_ENTRY(IGreeter)
        COM_INTERFACE_ENTRY(IGreeterCount)
    END_COM_MAP()

    STDMETHODIMP Greet(const OLECHAR* name, OLECHAR** text) override
    {
        if (!name || !text)
            return E_POINTER;
        CComBSTR s(u"Hello, ");
        s += name;
        size_t n = s.Length();
        *text = static_cast<OLECHAR*>(CoTaskMemAlloc((n + 1) * sizeof(OLECHAR)));
        std::memcpy(*text, s.m_str, (n + 1) * sizeof(OLECHAR));
        ++m_count;
        return S_OK;
    }
    STDMETHODIMP Count(LONG* count) override
    {
        *count = m_count;
        return S_OK;
    }

private:
    LONG m_count = 0;
};

CComModule _Module;

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_Greeter, CGreeter)
END_OBJECT_MAP()

namespace {
struct Init {
    Init() { _Module.Init(ObjectMap); }
} g_init;
} // namespace

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) { return _Module.GetClassObject(rclsid, riid, ppv); }
STDAPI DllCanUnloadNow() { return _Module.DllCanUnloadNow(); }
STDAPI DllRegisterServer() { return _Module.RegisterServer(); }
STDAPI DllUnregisterServer() { return _Module.UnregisterServer(); }
