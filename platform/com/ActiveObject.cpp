// The table of active objects: one entry per registration, looked up by class id.
#include "platform/com/OleAuto.h"

#include <mutex>
#include <vector>

namespace {

struct Entry {
    DWORD cookie;
    CLSID clsid;
    IUnknown* object;
    bool strong;
};

struct Table {
    std::mutex mutex;
    std::vector<Entry> entries;
    DWORD next = 1;
};

Table& TheTable()
{
    static Table table;
    return table;
}

} // namespace

HRESULT RegisterActiveObject(IUnknown* punk, REFCLSID rclsid, DWORD dwFlags, DWORD* pdwRegister)
{
    if (!punk || !pdwRegister)
        return E_INVALIDARG;
    const bool strong = (dwFlags & ACTIVEOBJECT_WEAK) == 0;
    if (strong)
        punk->AddRef();
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    *pdwRegister = t.next++;
    t.entries.push_back({*pdwRegister, rclsid, punk, strong});
    return S_OK;
}

HRESULT RevokeActiveObject(DWORD dwRegister, void*)
{
    IUnknown* release = nullptr;
    {
        Table& t = TheTable();
        std::lock_guard lock(t.mutex);
        auto it = t.entries.begin();
        while (it != t.entries.end() && it->cookie != dwRegister)
            ++it;
        if (it == t.entries.end())
            return E_INVALIDARG;
        if (it->strong)
            release = it->object;
        t.entries.erase(it);
    }
    // Released outside the lock: the object's end may revoke other entries.
    if (release)
        release->Release();
    return S_OK;
}

HRESULT GetActiveObject(REFCLSID rclsid, void*, IUnknown** ppunk)
{
    if (!ppunk)
        return E_POINTER;
    *ppunk = nullptr;
    IUnknown* found = nullptr;
    {
        Table& t = TheTable();
        std::lock_guard lock(t.mutex);
        for (auto it = t.entries.rbegin(); it != t.entries.rend(); ++it)
            if (it->clsid == rclsid) {
                found = it->object;
                found->AddRef();
                break;
            }
    }
    if (!found)
        return MK_E_UNAVAILABLE;
    const HRESULT hr = found->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppunk));
    found->Release();
    return hr;
}
