#include "platform/win/Module.h"

#include "platform/win/LastError.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"
#include "platform/win/WString.h"
#include "platform/win/WinError.h"
#include "platform/win/internal/Bundle.h"

#include <algorithm>
#include <dirent.h>
#include <dlfcn.h>
#include <functional>
#include <link.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// Handles given out by this layer, with the number of LoadLibrary references each holds.
struct Modules {
    std::mutex lock;
    std::map<void*, int> loads;
    void* main = nullptr;
};

Modules& Known()
{
    static auto* modules = new Modules;
    return *modules;
}

void* MainHandle()
{
    Modules& m = Known();
    std::lock_guard<std::mutex> g(m.lock);
    if (!m.main)
        m.main = ::dlopen(nullptr, RTLD_NOW);
    return m.main;
}

std::string ExePath()
{
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

bool EndsWithNoCase(const std::string& s, const std::string& suffix)
{
    return s.size() > suffix.size() && EqualsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

bool IsFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The entries of a folder, kept for the lookups without regard to case: a start resolves a
// few dozen module names in the program's folder, which holds hundreds of files. A listing is
// read again once the folder's modification time differs, and is not kept while that time is
// within a few seconds of the reading: file times are coarse, so an entry made in the same tick
// as the reading may leave the time as it was.
struct FolderListing {
    int64_t modified = 0; // nanoseconds
    std::vector<std::string> names;
};

int64_t Nanoseconds(const timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

// Calls `f` with each entry name of `folder` until it answers true; true when one did.
bool AnyEntry(const std::string& folder, const std::function<bool(const std::string&)>& f)
{
    static std::mutex lock;
    static auto* listings = new std::map<std::string, FolderListing>; // lives to the end of the process
    std::lock_guard<std::mutex> g(lock);
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    const int64_t modified = Nanoseconds(st.st_mtim);
    auto it = listings->find(folder);
    if (it == listings->end() || it->second.modified != modified) {
        FolderListing listing{modified, {}};
        if (DIR* dir = ::opendir(folder.c_str())) {
            while (dirent* e = ::readdir(dir))
                listing.names.emplace_back(e->d_name);
            ::closedir(dir);
        }
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        if (it != listings->end())
            listings->erase(it);
        constexpr int64_t Settled = int64_t(3) * 1000000000;
        if (Nanoseconds(now) - modified < Settled) {
            for (const std::string& n : listing.names)
                if (f(n))
                    return true;
            return false;
        }
        it = listings->emplace(folder, std::move(listing)).first;
    }
    for (const std::string& n : it->second.names)
        if (f(n))
            return true;
    return false;
}

// "lib<base>.so", then "<base>.so", in `folder`, the names compared case-insensitively.
std::string FindSuiteLibrary(const std::string& folder, std::string base)
{
    if (EndsWithNoCase(base, ".dll"))
        base.resize(base.size() - 4);
    else if (EndsWithNoCase(base, ".so"))
        base.resize(base.size() - 3);
    if (base.empty())
        return {};
    const std::string wanted[] = {"lib" + base + ".so", base + ".so"};
    for (const std::string& w : wanted) {
        if (IsFile(folder + "/" + w)) // the exact spelling first
            return folder + "/" + w;
        std::string found;
        if (AnyEntry(folder, [&](const std::string& n) {
                if (!EqualsNoCase(n, w) || !IsFile(folder + "/" + n))
                    return false;
                found = folder + "/" + n;
                return true;
            }))
            return found;
    }
    return {};
}

// What a module name stands for: a bundle file (a resource library, data only) or a code
// module (a shared library).
struct Resolved {
    std::string path;
    bool bundle = false;
};

// The entry of `folder` whose name equals `leaf` without regard to case; empty when none.
std::string FindFileNoCase(const std::string& folder, const std::string& leaf)
{
    if (IsFile(folder + "/" + leaf))
        return folder + "/" + leaf;
    std::string found;
    AnyEntry(folder, [&](const std::string& n) {
        if (!EqualsNoCase(n, leaf) || !IsFile(folder + "/" + n))
            return false;
        found = folder + "/" + n;
        return true;
    });
    return found;
}

// A bare name, and a relative name with a folder (".\x.dll"), are taken in the program's
// folder, never the current folder. A file named "….dll" there (a name without extension
// gets ".dll", as on Windows) is a bundle and is only ever mapped as data; otherwise the
// name stands for one of the suite's shared libraries.
Resolved ResolveModule(LPCWSTR name)
{
    std::u16string w(name);
    const bool hasFolder = w.find_first_of(u"\\/") != std::u16string::npos || (w.size() >= 2 && w[1] == u':');
    const bool absolute = hasFolder && (w[0] == u'\\' || w[0] == u'/' || (w.size() >= 2 && w[1] == u':'));
    std::string path = qvwin::ToLinuxPath(w);
    if (path.empty())
        return {};
    if (!absolute)
        path = FolderOf(ExePath()) + "/" + path;
    const std::string folder = FolderOf(path);
    std::string leaf = path.substr(path.find_last_of('/') + 1);
    if (leaf.empty())
        return {};
    std::string dll = leaf;
    if (leaf.find('.') == std::string::npos)
        dll += ".dll";
    if (EndsWithNoCase(dll, ".dll")) {
        std::string file = FindFileNoCase(folder, dll);
        if (!file.empty())
            return {file, true};
    }
    if (absolute && IsFile(path))
        return {path, false};
    return {FindSuiteLibrary(folder, leaf), false};
}

bool IsKnown(void* h)
{
    if (h == MainHandle())
        return true;
    Modules& m = Known();
    std::lock_guard<std::mutex> g(m.lock);
    return m.loads.count(h) != 0;
}

} // namespace

HMODULE LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE, DWORD dwFlags)
{
    if (!lpLibFileName || !*lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const Resolved r = ResolveModule(lpLibFileName);
    if (r.path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    DWORD error = 0;
    if (r.bundle) {
        HMODULE h = qvwin::detail::OpenBundle(r.path, qvwin::detail::BundleSource::File, error);
        SetLastError(h ? ERROR_SUCCESS : error);
        return h;
    }
    void* h = nullptr;
    if (dwFlags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {
        // No code runs: a module already loaded gives its own resources, any other is read
        // from the bundle in its "qvres" section.
        h = ::dlopen(r.path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!h) {
            HMODULE data = qvwin::detail::OpenBundle(r.path, qvwin::detail::BundleSource::ElfSection, error);
            SetLastError(data ? ERROR_SUCCESS : error);
            return data;
        }
    } else {
        h = ::dlopen(r.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!h) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    Modules& m = Known();
    std::lock_guard<std::mutex> g(m.lock);
    ++m.loads[h];
    return static_cast<HMODULE>(h);
}

HMODULE LoadLibraryW(LPCWSTR lpLibFileName) { return LoadLibraryExW(lpLibFileName, nullptr, 0); }

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    if (hModule && qvwin::detail::IsBundle(hModule)) { // data only: no entry points
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    if (!hModule || !IsKnown(hModule)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if ((reinterpret_cast<uintptr_t>(lpProcName) >> 16) == 0) { // ordinals do not exist here
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* p = ::dlsym(hModule, lpProcName);
    if (!p) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(p);
}

BOOL FreeLibrary(HMODULE hLibModule)
{
    if (qvwin::detail::ReleaseBundle(hLibModule))
        return TRUE;
    Modules& m = Known();
    {
        std::lock_guard<std::mutex> g(m.lock);
        auto it = m.loads.find(hLibModule);
        if (it == m.loads.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (--it->second == 0)
            m.loads.erase(it);
    }
    ::dlclose(hLibModule);
    return TRUE;
}

HMODULE GetModuleHandleW(LPCWSTR lpModuleName)
{
    if (!lpModuleName)
        return static_cast<HMODULE>(MainHandle());
    const Resolved r = ResolveModule(lpModuleName);
    if (r.bundle) {
        HMODULE b = qvwin::detail::FindOpenBundle(r.path, qvwin::detail::BundleSource::File);
        if (!b)
            SetLastError(ERROR_MOD_NOT_FOUND);
        return b;
    }
    void* h = r.path.empty() ? nullptr : ::dlopen(r.path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    Modules& m = Known();
    {
        std::lock_guard<std::mutex> g(m.lock);
        if (!m.loads.count(h))
            m.loads[h] = 1; // loaded by the linker or elsewhere: stays for the process's life
    }
    ::dlclose(h); // RTLD_NOLOAD counted a reference; no reference is taken, as on Windows
    return static_cast<HMODULE>(h);
}

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize)
{
    std::string path;
    if (!hModule || hModule == MainHandle()) {
        path = ExePath();
    } else if (qvwin::detail::IsBundle(hModule)) {
        qvwin::detail::BundlePath(hModule, path);
    } else if (IsKnown(hModule)) {
        link_map* map = nullptr;
        if (::dlinfo(hModule, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
            path = map->l_name;
    } else {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (path[0] != '/') { // relative to where the program was started
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd))
            path = std::string(cwd) + "/" + path;
    }
    std::u16string w = qvwin::FromLinuxPath(path);
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (w.size() >= nSize) {
        std::copy(w.begin(), w.begin() + (nSize - 1), lpFilename);
        lpFilename[nSize - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::copy(w.begin(), w.end(), lpFilename);
    lpFilename[w.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(w.size());
}
