/*
 * Finds resources in two places: the bundle behind the module handle, then a process-wide table of
 * bundles that code modules registered through QvResourceRegistration. An HRSRC is a ResourceEntry
 * pointer under another type and an HGLOBAL is the data pointer itself, so loading, locking and
 * sizing read fields and ignore the module argument. One mutex guards the table while it is
 * filled, searched and pruned. LoadStringW goes through the same find, load and size calls and
 * then walks the string block itself.
 */
#include "platform/win/Resource.h"

#include "platform/win/LastError.h"
#include "platform/win/Module.h"
#include "platform/win/WString.h"
#include "platform/win/WinError.h"
#include "platform/win/internal/Bundle.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using qvwin::detail::ResourceEntry;
using qvwin::detail::ResourceSet;

// The resources a code module registered when it loaded.
struct ModuleTable {
    void* linkMap;
    const BYTE* bundle;
    // Held by pointer so that the set keeps its address when the vector grows or drops another
    // row.
    std::unique_ptr<ResourceSet> resources;
};

// Allocated once and never deleted, as is the table below, so a QvResourceRegistration destroyed
// late in process exit still finds both.
std::mutex& lock()
{
    static auto* m = new std::mutex;
    return *m;
}

std::vector<ModuleTable>& tables()
{
    static auto* t = new std::vector<ModuleTable>;
    return *t;
}

// Turns a handle into the loader's link_map pointer, the key the constructor gets from dladdr1 for
// the bundle's address. A null result matches no row, because the constructor never stores a null
// map.
void* linkMapOf(HMODULE module)
{
    void* h = module ? static_cast<void*>(module) : static_cast<void*>(GetModuleHandleW(nullptr));
    link_map* map = nullptr;
    if (!h || ::dlinfo(h, RTLD_DI_LINKMAP, &map) != 0)
        return nullptr;
    return map;
}

} // namespace

// When the module is not found or the bundle cannot be read, no row is added, and the destructor
// then has nothing to remove.
QvResourceRegistration::QvResourceRegistration(const BYTE* bundle, size_t size) : m_bundle(bundle)
{
    Dl_info info;
    void* map = nullptr;
    if (!::dladdr1(bundle, &info, &map, RTLD_DL_LINKMAP) || !map)
        return;
    auto resources = std::make_unique<ResourceSet>();
    if (!resources->Read(std::span<const BYTE>(bundle, size)))
        return; // the compiler's own output: cannot be damaged unless the module is
    std::lock_guard g(lock());
    tables().push_back(ModuleTable{map, bundle, std::move(resources)});
}

QvResourceRegistration::~QvResourceRegistration()
{
    std::lock_guard g(lock());
    auto& t = tables();
    // Matched by bundle address, not by link map, so a module that registered several bundles
    // loses just this one.
    t.erase(std::remove_if(t.begin(), t.end(), [&](const ModuleTable& m) { return m.bundle == m_bundle; }), t.end());
}

HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD)
{
    if (!type || !name) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    bool typeSeen = false;
    bool isBundle = false;
    // A resource library, or a code module loaded as a data file.
    if (const ResourceEntry* e = qvwin::detail::FindInBundle(module, type, name, isBundle, typeSeen))
        return (HRSRC)const_cast<ResourceEntry*>(e);
    // A handle that is itself a bundle is answered from that bundle alone; the table is searched
    // only for other handles.
    if (!isBundle) {
        void* map = linkMapOf(module);
        std::lock_guard g(lock());
        for (const ModuleTable& m : tables()) {
            if (m.linkMap != map)
                continue;
            if (const ResourceEntry* e = m.resources->Find(type, name, typeSeen))
                return (HRSRC)const_cast<ResourceEntry*>(e);
        }
    }
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) { return FindResourceExW(module, type, name, 0); }

HGLOBAL LoadResource(HMODULE, HRSRC res)
{
    if (!res) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    auto* e = reinterpret_cast<const ResourceEntry*>(res);
    return const_cast<BYTE*>(e->data);
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE, HRSRC res)
{
    if (!res) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    return reinterpret_cast<const ResourceEntry*>(res)->size;
}

BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadStringW(HINSTANCE inst, UINT id, LPWSTR buf, int max)
{
    if (!buf || max < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Blocks are numbered from 1 and hold 16 strings: id 37 is in block (37 >> 4) + 1 = 3, at
    // position 37 & 15 = 5.
    HRSRC r = FindResourceW(inst, MAKEINTRESOURCEW((id >> 4) + 1), RT_STRING);
    const BYTE* p = r ? static_cast<const BYTE*>(LockResource(LoadResource(inst, r))) : nullptr;
    DWORD size = r ? SizeofResource(inst, r) : 0;
    if (!p) {
        // With max 0, buf is the address of a pointer variable and not text, so nothing is written
        // to it here.
        if (max > 0)
            buf[0] = 0;
        return 0;
    }
    // A block holds 16 strings, each a WORD length and that many UTF-16 units.
    DWORD at = 0;
    // Strings have no index, so the ones before the wanted one are stepped over by their lengths.
    // A string of 3 units moves the offset by 2 + 6 = 8 bytes, and the offset is checked before
    // each length is read.
    for (UINT i = 0; i < (id & 15); ++i) {
        if (at + 2 > size)
            return 0;
        WORD len = (WORD)(p[at] | (p[at + 1] << 8));
        at += 2 + 2u * len;
    }
    if (at + 2 > size)
        return 0;
    WORD len = (WORD)(p[at] | (p[at + 1] << 8));
    at += 2;
    if (at + 2u * len > size)
        return 0;
    if (max == 0) {
        // The caller gets a pointer into the module's read-only table.
        *reinterpret_cast<const WCHAR**>(buf) = reinterpret_cast<const WCHAR*>(p + at);
        return len;
    }
    // max is at least 1 here, so one unit always remains for the terminator: a string of 10 units
    // with max 4 copies 3 and returns 3.
    int n = std::min<int>(len, max - 1);
    for (int i = 0; i < n; ++i)
        buf[i] = (WCHAR)(p[at + 2 * i] | (p[at + 2 * i + 1] << 8));
    buf[n] = 0;
    if (len == 0)
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return n;
}
