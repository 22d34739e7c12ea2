#include "platform/win/Module.h"

#include "platform/win/LastError.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"
#include "platform/win/WString.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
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
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(dir))
            names.emplace_back(e->d_name);
        ::closedir(dir);
    }
    for (const std::string& w : wanted) {
        if (IsFile(folder + "/" + w)) // the exact spelling first
            return folder + "/" + w;
        for (const std::string& n : names)
            if (EqualsNoCase(n, w) && IsFile(folder + "/" + n))
                return folder + "/" + n;
    }
    return {};
}

std::string ResolveModule(LPCWSTR name)
{
    std::u16string w(name);
    bool hasFolder = w.find_first_of(u"\\/") != std::u16string::npos || (w.size() >= 2 && w[1] == u':');
    if (!hasFolder)
        return FindSuiteLibrary(FolderOf(ExePath()), qvwin::ToUtf8(w));
    std::string path = qvwin::ToLinuxPath(w);
    if (path.empty())
        return {};
    if (IsFile(path))
        return path;
    if (EndsWithNoCase(path, ".dll"))
        return FindSuiteLibrary(FolderOf(path), path.substr(path.find_last_of('/') + 1));
    return {};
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

HMODULE LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE, DWORD)
{
    if (!lpLibFileName || !*lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string path = ResolveModule(lpLibFileName);
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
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
    std::string path = ResolveModule(lpModuleName);
    void* h = path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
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
