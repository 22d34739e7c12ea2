/*
 * Maps CSIDL numbers to Linux folders and returns them in Windows form. SHGetFolderPathW has
 * FolderOf choose the folder from an environment variable or a default, converts it, and then
 * tests or creates it on disk to decide between S_OK and S_FALSE. GetSystemDirectoryW is a thin
 * layer over that call with the return convention of its own API. The variables are read on each
 * call, so a change takes effect at the next one.
 */
#include "platform/win/ShlObj.h"

#include "platform/win/Path.h"
#include "platform/win/SysInfo.h"
#include "platform/win/WinError.h"
#include "platform/win/internal/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

// A relative or empty value is treated as unset, as the XDG base directory specification asks for
// its variables.
std::string AbsoluteEnv(const char* name)
{
    const char* v = std::getenv(name);
    return v && v[0] == '/' ? std::string(v) : std::string();
}

// The Linux folder of a CSIDL, empty for one that is not offered.
std::string FolderOf(int csidl)
{
    const std::string home = qvwin::detail::HomeFolder();
    std::string path;
    switch (csidl) {
    case CSIDL_APPDATA:
        path = AbsoluteEnv("XDG_DATA_HOME");
        return path.empty() ? home + "/.local/share" : path;
    case CSIDL_LOCAL_APPDATA:
        path = AbsoluteEnv("XDG_CACHE_HOME");
        return path.empty() ? home + "/.cache" : path;
    case CSIDL_PERSONAL:
        path = AbsoluteEnv("XDG_DOCUMENTS_DIR");
        return path.empty() ? home + "/Documents" : path;
    case CSIDL_COMMON_APPDATA:
        path = AbsoluteEnv("QV_COMMON_APPDATA");
        return path.empty() ? qvwin::ToLinuxPath(u"C:\\ProgramData") : path;
    case CSIDL_SYSTEM:
        path = AbsoluteEnv("QV_SYSTEM_DIR");
        return path.empty() ? qvwin::ToLinuxPath(u"C:\\Windows\\System32") : path;
    case CSIDL_DESKTOP:
        path = AbsoluteEnv("XDG_DESKTOP_DIR");
        return path.empty() ? home + "/Desktop" : path;
    case CSIDL_FAVORITES:
        path = AbsoluteEnv("QV_FAVORITES_DIR");
        return path.empty() ? home + "/Favorites" : path;
    case CSIDL_RECENT:
        path = AbsoluteEnv("QV_RECENT_DIR");
        return path.empty() ? home + "/Recent" : path;
    case CSIDL_NETHOOD:
        path = AbsoluteEnv("QV_NETHOOD_DIR");
        return path.empty() ? home + "/NetHood" : path;
    case CSIDL_COMMON_DOCUMENTS:
        path = AbsoluteEnv("QV_COMMON_DOCUMENTS");
        return path.empty() ? qvwin::ToLinuxPath(u"C:\\Users\\Public\\Documents") : path;
    default:
        return {};
    }
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates each prefix that ends before a slash, then the whole path: "/a/b" makes "/a" and then
// "/a/b". Starting at 1 skips the root.
bool MakeFolders(const std::string& path)
{
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        const std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is also reported when the name is a regular file, so only this last test shows that a
    // folder is there.
    return IsFolder(path);
}

} // namespace

HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR pszPath)
{
    if (!pszPath)
        return E_INVALIDARG;
    pszPath[0] = 0;
    // Strips the flag bits: 0x801a, which is CSIDL_APPDATA with CSIDL_FLAG_CREATE, becomes 0x001a.
    std::string folder = FolderOf(csidl & ~CSIDL_FLAG_MASK);
    if (folder.empty())
        return E_INVALIDARG;
    // Variables may end in slashes; these are cut before the conversion, but a lone "/" stays.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::u16string windows = qvwin::FromLinuxPath(folder);
    // The terminator needs a unit too, so at most MAX_PATH - 1 units fit. The buffer still holds
    // the empty string set above.
    if (windows.size() >= MAX_PATH)
        return E_FAIL;
    windows.copy(pszPath, windows.size());
    pszPath[windows.size()] = 0;
    if (IsFolder(folder))
        return S_OK;
    if ((csidl & CSIDL_FLAG_CREATE) && MakeFolders(folder))
        return S_OK;
    return S_FALSE;
}

UINT GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize)
{
    WCHAR path[MAX_PATH];
    // S_FALSE is not a failure, so the path is returned even when the folder does not exist.
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_SYSTEM, nullptr, SHGFP_TYPE_CURRENT, path)))
        return 0;
    const UINT length = UINT(std::char_traits<char16_t>::length(path));
    // A short buffer yields the size needed with the terminator, success the length without it.
    // For "C:\Windows\System32", 19 units, uSize 19 returns 20 and copies nothing, while uSize 20
    // copies the text and returns 19.
    if (lpBuffer == nullptr || uSize <= length)
        return length + 1;
    std::char_traits<char16_t>::copy(lpBuffer, path, length + 1);
    return length;
}
