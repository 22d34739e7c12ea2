#include "platform/atl/AtlCom.h"

#include "platform/win/Registry.h"

#include <dlfcn.h>
#include <string>

namespace ATL {

CAtlModule* _pAtlModule = nullptr;

CAtlModule::CAtlModule() noexcept { _pAtlModule = this; }

CAtlModule::~CAtlModule()
{
    if (_pAtlModule == this)
        _pAtlModule = nullptr;
}

CComModule::~CComModule() { Term(); }

HRESULT CComModule::Init(_ATL_OBJMAP_ENTRY* map, HINSTANCE, const GUID* plibid)
{
    m_pObjMap = map;
    if (plibid)
        m_libid = *plibid;
    return S_OK;
}

void CComModule::Term()
{
    for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e && e->pclsid; ++e) {
        if (e->pCF) {
            e->pCF->Release();
            e->pCF = nullptr;
        }
    }
    m_pObjMap = nullptr;
}

HRESULT CComModule::GetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e && e->pclsid; ++e) {
        if (*e->pclsid != rclsid)
            continue;
        if (!e->pCF) {
            HRESULT hr = e->pfnGetClassObject(nullptr, IID_IUnknown, reinterpret_cast<void**>(&e->pCF));
            if (FAILED(hr))
                return hr;
        }
        return e->pCF->QueryInterface(riid, ppv);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

namespace {

// Classes that register through the module of the process (DECLARE_REGISTRY) register through
// the module that registers them: each server is a module of its own, whichever was loaded last.
class RegisteringModule {
public:
    explicit RegisteringModule(CAtlModule* module) : m_saved(_pAtlModule) { _pAtlModule = module; }
    ~RegisteringModule() { _pAtlModule = m_saved; }
    RegisteringModule(const RegisteringModule&) = delete;
    RegisteringModule& operator=(const RegisteringModule&) = delete;

private:
    CAtlModule* m_saved;
};

} // namespace

HRESULT CComModule::RegisterServer(BOOL, const CLSID* pCLSID)
{
    RegisteringModule registering(this);
    for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e && e->pclsid; ++e) {
        if (pCLSID && *pCLSID != *e->pclsid)
            continue;
        HRESULT hr = e->pfnUpdateRegistry(TRUE);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT CComModule::UnregisterServer(BOOL, const CLSID* pCLSID)
{
    RegisteringModule registering(this);
    for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e && e->pclsid; ++e) {
        if (pCLSID && *pCLSID != *e->pclsid)
            continue;
        HRESULT hr = e->pfnUpdateRegistry(FALSE);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

std::u16string CComModule::ModuleFileName() const
{
    // The object map lives in the server module itself.
    Dl_info info{};
    if (!m_pObjMap || !::dladdr(static_cast<const void*>(m_pObjMap), &info) || !info.dli_fname)
        return {};
    std::string path = info.dli_fname;
    return std::u16string(path.begin(), path.end());
}

namespace {

bool SetDefault(const std::u16string& path, const std::u16string& name, const std::u16string& value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    LSTATUS rc = RegSetValueExW(key, name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(value.c_str()), DWORD((value.size() + 1) * 2));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

} // namespace

HRESULT CComModule::UpdateRegistryClass(const CLSID& clsid, LPCOLESTR lpszProgID, LPCOLESTR lpszVerIndProgID,
                                        LPCOLESTR lpszDescription, DWORD dwFlags, BOOL bRegister)
{
    std::u16string key = u"CLSID\\" + qvcom::GuidToString(clsid);
    std::u16string progId = lpszProgID ? lpszProgID : u"";
    std::u16string vpid = lpszVerIndProgID ? lpszVerIndProgID : u"";
    if (!bRegister) {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
        if (!progId.empty())
            RegDeleteTreeW(HKEY_CLASSES_ROOT, progId.c_str());
        if (!vpid.empty())
            RegDeleteTreeW(HKEY_CLASSES_ROOT, vpid.c_str());
        return S_OK;
    }
    std::u16string module = ModuleFileName();
    if (module.empty())
        return SELFREG_E_CLASS;
    std::u16string description = lpszDescription ? lpszDescription : u"";
    std::u16string clsidText = qvcom::GuidToString(clsid);
    bool ok = SetDefault(key, u"", description) && SetDefault(key + u"\\InprocServer32", u"", module) &&
              SetDefault(key + u"\\InprocServer32", u"ThreadingModel",
                         (dwFlags & THREADFLAGS_BOTH) ? u"Both" : u"Apartment");
    if (ok && !progId.empty())
        ok = SetDefault(key + u"\\ProgID", u"", progId) && SetDefault(progId, u"", description) &&
             SetDefault(progId + u"\\CLSID", u"", clsidText);
    if (ok && !vpid.empty()) {
        ok = SetDefault(key + u"\\VersionIndependentProgID", u"", vpid) && SetDefault(vpid, u"", description) &&
             SetDefault(vpid + u"\\CLSID", u"", clsidText);
        if (ok && !progId.empty())
            ok = SetDefault(vpid + u"\\CurVer", u"", progId);
    }
    return ok ? S_OK : SELFREG_E_CLASS;
}

} // namespace ATL
