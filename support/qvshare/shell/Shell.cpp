/*
 * Answers questions about the host program and its user, and makes the suite's folders. Folder
 * work is done on Linux paths in UTF-8, and the result is turned into a Windows-style path at the
 * end. Most failures come back as an empty string or 0. The message ids are registered during
 * static initialisation, before main runs.
 */
#include "support/qvshare/shell/Shell.h"

#include "platform/user/WinUser.h"
#include "platform/win/Environment.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

// Registering the same string yields the same id in each program of the session, which lets
// separate processes understand each other's messages.
UINT WM_OPENFILE = ::RegisterWindowMessageW(u"QVShare_OpenFile");
UINT WM_UPDATECONTROL = ::RegisterWindowMessageW(u"QVShare_UpdateControl");
CXLanguageProvider* share_langid = nullptr;
LCID CurrentLocaleID = 0x0409;

CXLanguageProvider::~CXLanguageProvider() = default;

UINT ShareActiveLanguageID() { return share_langid != nullptr ? share_langid->GetLanguageID() : 0; }

namespace {

CString BaseName(const CString& path)
{
    int cut = std::max(path.ReverseFind(u'\\'), path.ReverseFind(u'/'));
    CString name = path.Mid(cut + 1);
    if (name.GetLength() > 4 && name.Right(4).CompareNoCase(u".exe") == 0)
        name = name.Left(name.GetLength() - 4);
    return name;
}

// Makes every missing folder of the path with the given mode; false when one cannot be made.
bool MakeFolders(const std::string& path, mode_t mode)
{
    // Each prefix is tried in turn: "/a/b" makes "/a", then "/a/b". Starting past index 0 skips
    // the empty prefix before the root slash.
    std::string partial;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || (path[i] == '/' && i > 0)) {
            partial = path.substr(0, i);
            if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST)
                return false;
        }
    }
    // mkdir reports EEXIST for a plain file too, so the end of the path is checked to be a folder.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string HomeFolder()
{
    // A relative HOME is passed over in favour of the account database.
    if (const char* home = ::getenv("HOME"); home != nullptr && home[0] == '/')
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr)
        return pw->pw_dir;
    return {};
}

} // namespace

unsigned WhoAmIForName(const CString& programName)
{
    CString name = BaseName(programName);
    name.MakeLower();
    if (name == u"qvcalc")
        return 4;
    if (name == u"qvwrite")
        return 5;
    if (name == u"qvshow")
        return 7;
    if (name == u"qvlaunch")
        return 8;
    return 0;
}

unsigned WhoAmI()
{
    WCHAR path[MAX_PATH]{};
    DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A null module means the executable of the current process, so a library calling this learns
    // its host.
    return n == 0 ? 0 : WhoAmIForName(CString(path, int(n)));
}

CString GetAppDataFolder()
{
    std::string base;
    if (const char* xdg = ::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        base = xdg;
    else if (std::string home = HomeFolder(); !home.empty())
        base = home + "/.local/share";
    else
        return CString();
    std::string folder = base + "/orvanta";
    // MakeFolders gives its mode to every missing folder on the path, so the base is made first
    // with 0755; a single call with 0700 would close the shared parents as well.
    if (!MakeFolders(base, 0755) || !MakeFolders(folder, 0700))
        return CString();
    std::u16string windows = qvwin::FromLinuxPath(folder);
    return CString(windows.c_str(), int(windows.size()));
}

int CreateTempDir(CString& path)
{
    path.Empty();
    std::string root;
    if (const char* tmp = ::getenv("TMPDIR"); tmp != nullptr && tmp[0] == '/')
        root = tmp;
    else
        root = "/tmp";
    // Trailing slashes go, but a lone "/" stays: "/tmp//" becomes "/tmp".
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    std::string pattern = root + "/qv-XXXXXX";
    // mkdtemp makes the folder with mode 0700 under a fresh name, or fails: never an existing one.
    if (::mkdtemp(pattern.data()) == nullptr)
        return 0;
    // mkdtemp has replaced the X characters in place, so pattern now holds the real folder name.
    std::u16string windows = qvwin::FromLinuxPath(pattern);
    path = CString(windows.c_str(), int(windows.size()));
    return 1;
}

int QVGetWinVersion() { return 14; }

CString GetUserNameW()
{
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr) {
        std::string full = pw->pw_gecos != nullptr ? pw->pw_gecos : "";
        // The account description is a comma-separated list with the full name first: "Full
        // Name,Room 4" gives "Full Name".
        full = full.substr(0, full.find(','));
        if (full.empty() && pw->pw_name != nullptr)
            full = pw->pw_name;
        std::u16string name = qvwin::FromUtf8(full);
        if (!name.empty())
            return CString(name.c_str(), int(name.size()));
    }
    WCHAR buffer[257]{};
    DWORD size = 257;
    return ::GetUserNameW(buffer, &size) ? CString(buffer) : CString();
}

CString GetOrganization()
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\Common", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return CString();
    WCHAR value[256]{};
    // The size offered is 510 of the 512 bytes, so the last character stays zero and ends the text
    // even if the stored value has no terminator. A longer value makes the query fail and the
    // result stays empty.
    DWORD type = 0, size = sizeof value - sizeof(WCHAR);
    CString result;
    if (::RegQueryValueExW(key, u"Organization", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
        type == REG_SZ)
        result = value;
    ::RegCloseKey(key);
    return result;
}
