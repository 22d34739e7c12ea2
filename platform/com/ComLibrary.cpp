// The COM library: per-thread initialisation, class objects registered by the program, and
// class creation through the registry store and in-process server modules.
#include "platform/com/ObjBase.h"

#include "platform/com/OleIdl.h"
#include "platform/com/internal/OleLinkClass.h"

#include "platform/win/Registry.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/Module.h"

namespace {

thread_local int t_initCount = 0;

struct RegisteredClass {
    CLSID clsid;
    IUnknown* object;
    DWORD context;
};

typedef HRESULT (*DllGetClassObjectFn)(REFCLSID, REFIID, LPVOID*);
typedef HRESULT (*DllCanUnloadNowFn)();

struct LoadedServer {
    void* module;
    DllGetClassObjectFn getClassObject;
    DllCanUnloadNowFn canUnloadNow;
};

struct ComState {
    std::mutex mutex;
    std::map<DWORD, RegisteredClass> classes;
    DWORD nextCookie = 1;
    // Server modules by the name the registry gives, upper-cased.
    std::map<std::u16string, LoadedServer> servers;
};

ComState& State()
{
    static ComState* s = new ComState; // outlives every static object that may call into COM
    return *s;
}

std::u16string Upper(std::u16string s)
{
    for (auto& c : s)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - 0x20);
    return s;
}

// The default value of HKEY_CLASSES_ROOT\<path>, or false when the key or value is missing.
bool ReadClassesRootString(const std::u16string& path, std::u16string& out)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    DWORD size = 0;
    bool ok = false;
    if (RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && size < 65536) {
        std::u16string value(size / 2 + 1, u'\0');
        if (RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) ==
            ERROR_SUCCESS) {
            value.resize(size / 2);
            while (!value.empty() && value.back() == 0)
                value.pop_back();
            out = value;
            ok = !out.empty();
        }
    }
    RegCloseKey(key);
    return ok;
}

bool KeyExists(const std::u16string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// A name without a folder is one of the suite's modules beside the program; InprocServer32
// may also name the module's file in full.
void* OpenModule(const std::u16string& name) { return LoadLibraryW(name.c_str()); }
void* ModuleSymbol(void* module, const char* symbol)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), symbol));
}
void CloseModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

// Finds or loads the server module. The module is loaded outside the lock: its start-up code
// may call back into COM.
HRESULT ServerFor(const std::u16string& moduleName, LoadedServer& out)
{
    auto& state = State();
    std::u16string key = Upper(moduleName);
    {
        std::lock_guard lock(state.mutex);
        auto it = state.servers.find(key);
        if (it != state.servers.end()) {
            out = it->second;
            return S_OK;
        }
    }
    void* module = OpenModule(moduleName);
    if (!module)
        return CO_E_DLLNOTFOUND;
    LoadedServer server{module, reinterpret_cast<DllGetClassObjectFn>(ModuleSymbol(module, "DllGetClassObject")),
                        reinterpret_cast<DllCanUnloadNowFn>(ModuleSymbol(module, "DllCanUnloadNow"))};
    if (!server.getClassObject) {
        CloseModule(module);
        return CO_E_ERRORINDLL;
    }
    std::lock_guard lock(state.mutex);
    auto [it, inserted] = state.servers.emplace(key, server);
    if (!inserted)
        CloseModule(module); // another thread loaded it meanwhile: drops our extra reference
    out = it->second;
    return S_OK;
}

} // namespace

HRESULT CoInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(LPVOID, DWORD) { return t_initCount++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize()
{
    if (t_initCount > 0)
        --t_initCount;
}

HRESULT CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext, DWORD, LPDWORD lpdwRegister)
{
    if (!pUnk || !lpdwRegister)
        return E_INVALIDARG;
    auto& s = State();
    std::lock_guard lock(s.mutex);
    pUnk->AddRef();
    DWORD cookie = s.nextCookie++;
    s.classes[cookie] = RegisteredClass{rclsid, pUnk, dwClsContext};
    *lpdwRegister = cookie;
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD dwRegister)
{
    IUnknown* object = nullptr;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        auto it = s.classes.find(dwRegister);
        if (it == s.classes.end())
            return CO_E_OBJNOTREG;
        object = it->second.object;
        s.classes.erase(it);
    }
    object->Release(); // outside the lock: the release may call back into COM
    return S_OK;
}

HRESULT CoTreatAsClass(REFCLSID clsidOld, REFCLSID clsidNew)
{
    const std::u16string key = u"CLSID\\" + qvcom::GuidToString(clsidOld) + u"\\TreatAs";
    if (clsidNew == GUID{} || clsidNew == clsidOld) {
        const LSTATUS removed = RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
        return removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND ? S_OK : REGDB_E_WRITEREGDB;
    }
    HKEY opened = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr) !=
        ERROR_SUCCESS)
        return REGDB_E_WRITEREGDB;
    const std::u16string text = qvcom::GuidToString(clsidNew);
    const LSTATUS written = RegSetValueExW(opened, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                           DWORD((text.size() + 1) * sizeof(char16_t)));
    RegCloseKey(opened);
    return written == ERROR_SUCCESS ? S_OK : REGDB_E_WRITEREGDB;
}

HRESULT CoGetTreatAsClass(REFCLSID clsidOld, LPCLSID pClsidNew)
{
    if (!pClsidNew)
        return E_INVALIDARG;
    *pClsidNew = clsidOld;
    std::u16string text;
    GUID other{};
    if (!ReadClassesRootString(u"CLSID\\" + qvcom::GuidToString(clsidOld) + u"\\TreatAs", text) ||
        !qvcom::ParseGuid(text, other) || other == clsidOld)
        return S_FALSE;
    *pClsidNew = other;
    return S_OK;
}

HRESULT CoGetClassObject(REFCLSID requested, DWORD dwClsContext, LPVOID, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_INVALIDARG;
    *ppv = nullptr;
    // A class treated as another is served by that one (one step, as a chain could loop).
    CLSID rclsid = requested;
    CoGetTreatAsClass(requested, &rclsid);
    IUnknown* registered = nullptr;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        for (auto& [cookie, entry] : s.classes) {
            if (entry.clsid == rclsid && (entry.context & dwClsContext)) {
                registered = entry.object;
                registered->AddRef();
                break;
            }
        }
    }
    if (registered) {
        HRESULT hr = registered->QueryInterface(riid, ppv);
        registered->Release();
        return hr;
    }
    // Links are OLE's own objects, there without any server.
    if (rclsid == CLSID_StdOleLink && (dwClsContext & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)))
        return qvcom::GetLinkClassObject(riid, ppv);
    std::u16string key = u"CLSID\\" + qvcom::GuidToString(rclsid);
    if (!KeyExists(key))
        return REGDB_E_CLASSNOTREG;
    std::u16string module;
    if (!(dwClsContext & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)) ||
        !ReadClassesRootString(key + u"\\InprocServer32", module))
        return REGDB_E_CLASSNOTREG; // only in-process servers exist here
    LoadedServer server{};
    HRESULT hr = ServerFor(module, server);
    if (FAILED(hr))
        return hr;
    return server.getClassObject(rclsid, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    hr = factory->CreateInstance(pUnkOuter, riid, ppv);
    factory->Release();
    return hr;
}

HRESULT CoLockObjectExternal(LPUNKNOWN pUnk, BOOL fLock, BOOL fLastUnlockReleases)
{
    if (!pUnk)
        return E_INVALIDARG;
    if (fLock)
        pUnk->AddRef();
    else if (fLastUnlockReleases)
        pUnk->Release();
    return S_OK;
}

void CoFreeUnusedLibraries()
{
    auto& s = State();
    std::vector<std::pair<std::u16string, LoadedServer>> loaded;
    {
        std::lock_guard lock(s.mutex);
        loaded.assign(s.servers.begin(), s.servers.end());
    }
    // Asked outside the lock: a server's answer may involve COM calls of its own.
    for (const auto& [key, server] : loaded) {
        if (!server.canUnloadNow || server.canUnloadNow() != S_OK)
            continue;
        {
            std::lock_guard lock(s.mutex);
            auto it = s.servers.find(key);
            if (it == s.servers.end() || it->second.module != server.module)
                continue;
            s.servers.erase(it);
        }
        CloseModule(server.module);
    }
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid)
{
    if (!lpszProgID || !lpclsid)
        return E_INVALIDARG;
    *lpclsid = CLSID_NULL;
    std::u16string progId = lpszProgID;
    // A version-independent ProgID names its current version through CurVer.
    for (int hop = 0; hop < 4 && !progId.empty(); ++hop) {
        std::u16string text;
        if (ReadClassesRootString(progId + u"\\CLSID", text))
            return qvcom::ParseGuid(text, *lpclsid) ? S_OK : CO_E_CLASSSTRING;
        std::u16string next;
        if (!ReadClassesRootString(progId + u"\\CurVer", next) || Upper(next) == Upper(progId))
            break;
        progId = next;
    }
    return CO_E_CLASSSTRING;
}

HRESULT OleRegGetUserType(REFCLSID clsid, DWORD dwFormOfType, LPOLESTR* pszUserType)
{
    if (!pszUserType)
        return E_INVALIDARG;
    *pszUserType = nullptr;
    const std::u16string key = u"CLSID\\" + qvcom::GuidToString(clsid);
    std::u16string name;
    const bool aux = dwFormOfType >= 2 && dwFormOfType <= 3 &&
                     ReadClassesRootString(key + u"\\AuxUserType\\" + char16_t(u'0' + dwFormOfType), name) &&
                     !name.empty();
    if (!aux && (!ReadClassesRootString(key, name) || name.empty()))
        return REGDB_E_CLASSNOTREG;
    auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
    if (!p)
        return E_OUTOFMEMORY;
    std::copy(name.begin(), name.end(), p);
    p[name.size()] = 0;
    *pszUserType = p;
    return S_OK;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID)
{
    if (!lplpszProgID)
        return E_INVALIDARG;
    *lplpszProgID = nullptr;
    std::u16string key = u"CLSID\\" + qvcom::GuidToString(clsid);
    if (!KeyExists(key))
        return REGDB_E_CLASSNOTREG;
    std::u16string progId;
    if (!ReadClassesRootString(key + u"\\ProgID", progId))
        return REGDB_E_CLASSNOTREG;
    auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc((progId.size() + 1) * sizeof(OLECHAR)));
    if (!p)
        return E_OUTOFMEMORY;
    std::copy(progId.begin(), progId.end(), p);
    p[progId.size()] = 0;
    *lplpszProgID = p;
    return S_OK;
}
