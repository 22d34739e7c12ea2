#include "libs/qvcloud/CloudOps.h"

#include "libs/qvcloud/internal/Testing.h"

#include "platform/win/CodePage.h"
#include "platform/win/File.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "platform/win/Thread.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kFolderChars = 259; // 260 with the terminator

const char16_t kUninstallKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Dropbox";

// The last folder found; emptied at the start of every lookup, so that a lookup that finds
// nothing does not answer an earlier one.
std::u16string& ResultStore()
{
    static auto* store = new std::u16string;
    return *store;
}

void (*g_sleep)(DWORD) = nullptr;

LSTATUS ReadValue(HKEY root, const char16_t* name, std::u16string& out)
{
    HKEY key = nullptr;
    LSTATUS rc = RegOpenKeyExW(root, kUninstallKey, 0, KEY_READ, &key);
    if (rc != ERROR_SUCCESS)
        return rc;
    DWORD type = 0, size = 0;
    rc = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    if (rc == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ)
        rc = ERROR_INVALID_DATA;
    std::vector<BYTE> data;
    if (rc == ERROR_SUCCESS) {
        data.resize(size + 2);
        rc = RegQueryValueExW(key, name, nullptr, &type, data.data(), &size);
    }
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        return rc;
    out.assign(reinterpret_cast<const char16_t*>(data.data()), size / 2);
    while (!out.empty() && out.back() == u'\0')
        out.pop_back();
    return ERROR_SUCCESS;
}

// The current user's registration first, the machine's second.
bool ReadRegistration(const char16_t* name, std::u16string& out)
{
    return ReadValue(HKEY_CURRENT_USER, name, out) == ERROR_SUCCESS ||
           ReadValue(HKEY_LOCAL_MACHINE, name, out) == ERROR_SUCCESS;
}

void Store(std::u16string text)
{
    if (text.size() > kFolderChars)
        text.resize(kFolderChars);
    ResultStore() = std::move(text);
}

int OnRow(void*, int columns, char** values, char**)
{
    for (int i = 0; i < columns; ++i)
        if (values[i])
            Store(qvwin::FromUtf8(values[i]));
    return 0;
}

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Standard Base64 up to the first "=" or character outside the alphabet.
std::string DecodeBase64(std::string_view text)
{
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        const int v = Base64Value(c);
        if (v < 0)
            break;
        bits = (bits << 6 | static_cast<unsigned>(v)) & 0xFFFFFF;
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

void ReadHostFile(const std::u16string& folder)
{
    HANDLE f = CreateFileW((folder + u"host.db").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return;
    std::string content;
    char buffer[4096];
    DWORD read = 0;
    // The client's file holds a line or two; a megabyte is far beyond any folder name.
    while (content.size() < (1u << 20) && ReadFile(f, buffer, sizeof buffer, &read, nullptr) && read > 0)
        content.append(buffer, read);
    CloseHandle(f);
    if (content.empty())
        return;
    const size_t lf = content.find('\n');
    const std::string bytes = DecodeBase64(lf == std::string::npos ? std::string_view(content)
                                                                    : std::string_view(content).substr(lf + 1));
    if (bytes.empty())
        return;
    const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string wide(static_cast<size_t>(std::max(n, 0)), u'\0');
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
    Store(std::move(wide));
}

} // namespace

namespace qvcloud {

void SetSleepForTesting(void (*sleep)(DWORD))
{
    g_sleep = sleep;
}

} // namespace qvcloud

extern "C" {

HRESULT cloudOps_Init()
{
    std::u16string location, version;
    if (!ReadRegistration(u"InstallLocation", location))
        return QVCLOUD_E_NOT_INSTALLED;
    if (ReadRegistration(u"DisplayVersion", version) && !version.empty() && version[0] == u'1')
        return 0;
    return QVCLOUD_E_UNSUPPORTED;
}

int WINAPI cloudOps_GetDropBoxFolder(LPWSTR folder)
{
    if (!folder)
        return E_POINTER;
    std::u16string location;
    if (!ReadRegistration(u"InstallLocation", location))
        return 1;
    if (location.size() > kFolderChars)
        location.resize(kFolderChars);
    ResultStore().clear();
    // The client's settings sit in the parent of its program folder (up to the last backslash).
    const size_t slash = location.rfind(u'\\');
    const std::u16string parent = slash == std::u16string::npos ? std::u16string() : location.substr(0, slash + 1);
    const std::string database = qvwin::ToLinuxPath(parent + u"config.db");
    if (database.empty())
        return SQLITE_CANTOPEN;
    sqlite3* db = nullptr;
    // Read-only: the client's file is never created or changed here.
    const int rc = sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        return rc;
    }
    char* message = nullptr;
    sqlite3_exec(db, "select value from config where key='dropbox_path'", OnRow, nullptr, &message);
    sqlite3_free(message);
    if (ResultStore().empty())
        ReadHostFile(parent);
    sqlite3_close(db);
    const std::u16string& result = ResultStore();
    std::copy(result.begin(), result.end(), folder);
    folder[result.size()] = u'\0';
    return 0;
}

int cloudOps_DownloadDropbox(CloudProgressCallback callback)
{
    if (!callback)
        return 0;
    int answered = 0;
    for (int i = 0; i < 1000; ++i) {
        if (!callback(static_cast<double>(i)))
            break;
        ++answered;
        if (g_sleep)
            g_sleep(10);
        else
            Sleep(10);
    }
    return answered;
}

int sqlite3_Init()
{
    return 0;
}

} // extern "C"
