#include "libs/inmsg/util/McxUtil.h"

#include "libs/inmsg/util/FolderUtil.h"

#include "platform/user/WinUser.h"
#include "platform/win/Environment.h"
#include "platform/win/File.h"
#include "platform/win/IpHlpApi.h"
#include "platform/win/Path.h"
#include "platform/win/Process.h"
#include "platform/win/Registry.h"
#include "platform/win/ShlObj.h"
#include "platform/win/Sync.h"
#include "platform/win/SysInfo.h"
#include "platform/win/Time.h"
#include "platform/win/Utf.h"
#include "platform/win/Version.h"
#include "platform/win/WFormat.h"
#include "platform/win/WString.h"
#include "platform/win/WinError.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr DWORD kMaxStringBytes = 4096;

struct Key {
    HKEY handle = nullptr;
    ~Key()
    {
        if (handle)
            RegCloseKey(handle);
    }
};

bool OpenRead(HKEY root, const WCHAR* subKey, Key& key)
{
    return RegOpenKeyExW(root, subKey, 0, KEY_READ, &key.handle) == ERROR_SUCCESS;
}

bool OpenWrite(HKEY root, const WCHAR* subKey, Key& key)
{
    return RegCreateKeyExW(root, subKey, 0, nullptr, 0, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr,
                           &key.handle, nullptr) == ERROR_SUCCESS;
}

std::u16string Trimmed(std::u16string s)
{
    auto blank = [](char16_t c) { return c == u'\n' || c == u'\t' || c == u' '; };
    size_t b = 0, e = s.size();
    while (b < e && blank(s[b]))
        ++b;
    while (e > b && blank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

} // namespace

WStringEx ReadRegistryStringFromKey(HKEY key, const WCHAR* valueName)
{
    DWORD type = 0;
    DWORD size = kMaxStringBytes;
    std::vector<BYTE> data(kMaxStringBytes + 2, 0);
    if (!key || RegQueryValueExW(key, valueName, nullptr, &type, data.data(), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return WStringEx();
    std::u16string text(reinterpret_cast<const WCHAR*>(data.data()), size / sizeof(WCHAR));
    text = text.substr(0, text.find(u'\0'));
    return WStringEx(Trimmed(text).c_str());
}

WStringEx ReadRegistryString(HKEY root, const WCHAR* subKey, const WCHAR* valueName)
{
    Key key;
    if (!OpenRead(root, subKey, key))
        return WStringEx();
    return ReadRegistryStringFromKey(key.handle, valueName);
}

int ReadRegistryStringBuffer(HKEY root, const WCHAR* subKey, const WCHAR* valueName, WCHAR* buffer, DWORD capacity)
{
    const WStringEx value = ReadRegistryString(root, subKey, valueName);
    const int length = value.GetLength();
    if (!buffer || length == 0 || DWORD(length) >= capacity)
        return FALSE;
    std::memcpy(buffer, value.GetText(), (size_t(length) + 1) * sizeof(WCHAR));
    return TRUE;
}

int WriteRegistryString(HKEY root, const WCHAR* subKey, const WCHAR* valueName, const WCHAR* text)
{
    Key key;
    if (!text || !OpenWrite(root, subKey, key))
        return FALSE;
    const DWORD bytes = DWORD((std::char_traits<char16_t>::length(text) + 1) * sizeof(WCHAR));
    return RegSetValueExW(key.handle, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes) ==
           ERROR_SUCCESS;
}

int ClearRegistryValue(HKEY root, const WCHAR* subKey, const WCHAR* valueName)
{
    Key key;
    return OpenWrite(root, subKey, key) && RegDeleteValueW(key.handle, valueName) == ERROR_SUCCESS;
}

int DeleteRegistryValue(HKEY root, const WCHAR* subKey, const WCHAR* valueName)
{
    Key key;
    return RegOpenKeyExW(root, subKey, 0, KEY_READ | KEY_SET_VALUE, &key.handle) == ERROR_SUCCESS &&
           RegDeleteValueW(key.handle, valueName) == ERROR_SUCCESS;
}

int QueryRegistryDword(HKEY key, const WCHAR* valueName, DWORD& out)
{
    DWORD type = 0;
    BYTE data[8] = {};
    DWORD size = sizeof data;
    if (!key || RegQueryValueExW(key, valueName, nullptr, &type, data, &size) != ERROR_SUCCESS)
        return FALSE;
    if ((type != REG_DWORD && type != REG_BINARY) || size != 4)
        return FALSE;
    out = DWORD(data[0]) | DWORD(data[1]) << 8 | DWORD(data[2]) << 16 | DWORD(data[3]) << 24;
    return TRUE;
}

int ReadRegistryValue(HKEY root, const WCHAR* subKey, const WCHAR* valueName, DWORD& out)
{
    Key key;
    return OpenRead(root, subKey, key) && QueryRegistryDword(key.handle, valueName, out);
}

int WriteRegistryDword(HKEY root, const WCHAR* subKey, const WCHAR* valueName, DWORD value)
{
    Key key;
    if (!OpenWrite(root, subKey, key))
        return FALSE;
    const BYTE data[4] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
    return RegSetValueExW(key.handle, valueName, 0, REG_DWORD, data, 4) == ERROR_SUCCESS;
}

int QueryRegistryBinary(HKEY key, const WCHAR* valueName, BYTE* buffer, DWORD& inOutSize)
{
    DWORD type = 0;
    DWORD size = buffer ? inOutSize : 0;
    const LSTATUS rc = key ? RegQueryValueExW(key, valueName, nullptr, &type, buffer, &size) : ERROR_INVALID_HANDLE;
    if (rc == ERROR_SUCCESS && type == REG_BINARY && buffer) {
        inOutSize = size;
        return TRUE;
    }
    if ((rc == ERROR_MORE_DATA || (rc == ERROR_SUCCESS && !buffer)) && type == REG_BINARY) {
        inOutSize = size;
        return FALSE;
    }
    inOutSize = 0;
    return FALSE;
}

int ReadRegistryBinary(HKEY root, const WCHAR* subKey, const WCHAR* valueName, BYTE* buffer, DWORD& inOutSize)
{
    Key key;
    if (!OpenRead(root, subKey, key)) {
        inOutSize = 0;
        return FALSE;
    }
    return QueryRegistryBinary(key.handle, valueName, buffer, inOutSize);
}

int WriteRegistryBinary(HKEY root, const WCHAR* subKey, const WCHAR* valueName, const BYTE* data, DWORD size)
{
    if (size == 0 || !data)
        return FALSE;
    Key key;
    return OpenWrite(root, subKey, key) &&
           RegSetValueExW(key.handle, valueName, 0, REG_BINARY, data, size) == ERROR_SUCCESS;
}

// ---- folders and files ----

int GetCommonAppDataFolder(WCHAR* path)
{
    if (SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path) != S_OK)
        lstrcpynW(path, u"C:\\Windows\\Common Application Data", MAX_PATH);
    return TRUE;
}

int GetUserAppDataFolder(WCHAR* buffer, DWORD& inOutLength)
{
    WCHAR path[MAX_PATH] = {};
    std::u16string folder;
    if (SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path) == S_OK) {
        folder = path;
    } else {
        WCHAR user[256] = {};
        DWORD size = 256;
        GetUserNameW(user, &size);
        folder = std::u16string(u"C:\\Windows\\Application Data\\") + user;
    }
    const DWORD capacity = inOutLength;
    inOutLength = DWORD(folder.size());
    if (!buffer || folder.size() >= capacity)
        return FALSE;
    std::memcpy(buffer, folder.c_str(), (folder.size() + 1) * sizeof(WCHAR));
    return TRUE;
}

std::u16string GetPrivateTempFolder()
{
    WCHAR base[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, base) != S_OK)
        return {};
    const std::u16string folder = std::u16string(base) + u"\\Morvo\\Temp\\";
    if (!CreatePrivateFolderPath(folder.c_str()))
        return {};
    return folder;
}

int GetFolderCurrentTime(const WCHAR* folder, int64_t& out)
{
    out = 0;
    if (!folder || !*folder)
        return FALSE;
    std::u16string path = folder;
    if (path.back() != u'\\')
        path += u'\\';
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return FALSE;
    WCHAR name[MAX_PATH] = {};
    if (!GetTempFileNameW(path.c_str(), u"mcx", 0, name))
        return FALSE;
    HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool ok = false;
    if (file != INVALID_HANDLE_VALUE) {
        FILETIME created{};
        SYSTEMTIME st{};
        if (GetFileTime(file, &created, nullptr, nullptr) && FileTimeToSystemTime(&created, &st)) {
            st.wSecond = 0;
            st.wMilliseconds = 0;
            FILETIME minute{};
            SystemTimeToFileTime(&st, &minute);
            const uint64_t t = (uint64_t(minute.dwHighDateTime) << 32) | minute.dwLowDateTime;
            out = int64_t(t / 10000000ULL) - 11644473600LL;
            ok = true;
        }
        CloseHandle(file);
    }
    DeleteFileW(name);
    return ok;
}

int GetFileVersionText(const WCHAR* path, WCHAR* buffer, DWORD& inOutLength)
{
    const DWORD size = GetFileVersionInfoSizeW(path, nullptr);
    if (size == 0)
        return FALSE;
    std::vector<BYTE> block(size_t(size) + 1);
    BOOL copied = FALSE;
    LPVOID value = nullptr;
    UINT length = 0;
    if (GetFileVersionInfoW(path, 0, size, block.data()) &&
        VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length) && length >= 4) {
        WORD pair[2];
        std::memcpy(pair, value, sizeof pair);
        WCHAR query[64];
        wsprintfW(query, u"\\StringFileInfo\\%04x%04x\\FileVersion", pair[0], pair[1]);
        if (VerQueryValueW(block.data(), query, &value, &length) && length != 0) {
            if (buffer && inOutLength >= length) {
                std::memcpy(buffer, value, length * sizeof(WCHAR));
                buffer[length - 1] = 0;
                copied = TRUE;
            }
            inOutLength = length;
        }
    }
    return copied;
}

void ShellOpenFile(HWND window, const WCHAR* file, const WCHAR* folder)
{
    ShellExecuteW(window, u"OPEN", file, u"", folder, SW_SHOW);
}

// ---- processes and machine ----

int IsUserAdministrator()
{
    static std::atomic<int> flag{-1};
    int value = flag.load();
    if (value >= 0)
        return value;
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    // Vista and later (and every version this stand-in reports) count as administrator.
    value = 1;
    if (GetVersionExW(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion < 6)
        value = 0;
    flag.store(value);
    return value;
}

DWORD StartDownloadManager(const WCHAR* folder, const WCHAR* arguments, BOOL wait)
{
    const std::u16string program = std::u16string(folder ? folder : u"") + u"DIM.exe";
    std::u16string commandLine = qvwin::QuoteArgument(program) + u" " + (arguments ? arguments : u"");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return 0;
    DWORD exitCode = 0;
    if (wait) {
        while (WaitForSingleObject(process.hProcess, 500) == WAIT_TIMEOUT) {
            MSG msg;
            if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
        }
        GetExitCodeProcess(process.hProcess, &exitCode);
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return exitCode;
}

int GetAdapterAddressText(WCHAR* buffer, DWORD& inOutCapacity)
{
    bool written = false;
    if (buffer && inOutCapacity > 16) {
        ULONG size = 0;
        if (GetAdaptersInfo(nullptr, &size) == ERROR_BUFFER_OVERFLOW && size) {
            std::vector<BYTE> memory(size);
            auto* info = reinterpret_cast<PIP_ADAPTER_INFO>(memory.data());
            if (GetAdaptersInfo(info, &size) == ERROR_SUCCESS) {
                std::u16string text;
                for (int i = 0; i < MAX_ADAPTER_ADDRESS_LENGTH; ++i)
                    text += qvwin::Format(u"%02hx", info->Address[i]);
                std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
                written = true;
            }
        }
    }
    inOutCapacity = 16;
    return written;
}

WStringEx BytesToHex(const BYTE* bytes, DWORD count)
{
    std::u16string text;
    for (DWORD i = 0; bytes && i < count; ++i)
        text += qvwin::Format(u"%.2hX", bytes[i]);
    return WStringEx(text.c_str());
}

// ---- records and text ----

BYTE* MakeScheduleRecord(WORD trigger, WORD kind, WORD interval, WORD endUnit, DWORD endLimit)
{
    auto* record = static_cast<BYTE*>(std::malloc(16));
    if (!record)
        return nullptr;
    auto put16 = [&](int at, WORD v) {
        record[at] = BYTE(v);
        record[at + 1] = BYTE(v >> 8);
    };
    const DWORD size = 16;
    for (int i = 0; i < 4; ++i) {
        record[i] = BYTE(size >> (8 * i));
        record[10 + i] = BYTE(endLimit >> (8 * i));
    }
    put16(4, trigger);
    put16(6, kind);
    put16(8, interval);
    put16(14, endUnit);
    return record;
}

int PackScheduleCodes(BYTE* block, const char* code1, const char* code2, const char* code3)
{
    if (!block)
        return FALSE;
    std::memset(block, 0, 12);
    const char* codes[3] = {code1, code2, code3};
    for (int slot = 0; slot < 3; ++slot)
        for (int i = 0; codes[slot] && i < 4 && codes[slot][i]; ++i)
            block[slot * 4 + i] = BYTE(codes[slot][i]);
    return TRUE;
}

int QuoteTitleValue(const WCHAR* text, WCHAR* buffer, DWORD& inOutSize)
{
    std::u16string copy = text ? text : u"";
    const size_t title = copy.find(u"title=");
    if (title != std::u16string::npos) {
        const size_t value = title + 6;
        if (value >= copy.size() || copy[value] != u'"') {
            const size_t blank = copy.find(u' ', value);
            copy.insert(blank == std::u16string::npos ? copy.size() : blank, 1, u'"');
            copy.insert(value, 1, u'"');
        }
    }
    const DWORD needed = DWORD(copy.size() + 1);
    const bool fits = buffer && needed < inOutSize;
    if (fits)
        std::memcpy(buffer, copy.c_str(), needed * sizeof(WCHAR));
    inOutSize = needed;
    return fits;
}

void SetServerDataValue(const WCHAR* baseKey, const WCHAR* name, const WCHAR* value)
{
    if (!baseKey || !name || !value || !*baseKey || !*name)
        return;
    const std::u16string key = std::u16string(baseKey) + u"\\KVR\\ServerData";
    if (*value)
        WriteRegistryString(HKEY_CURRENT_USER, key.c_str(), name, value);
    else
        ClearRegistryValue(HKEY_CURRENT_USER, key.c_str(), name);
}

namespace {

// Percent-encoding of a query part (UTF-8), so that no stored name or value changes the query.
std::u16string QueryEscape(const std::u16string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::u16string out;
    for (unsigned char c : qvwin::ToUtf8(text)) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += char16_t(c);
        } else {
            out += u'%';
            out += char16_t(hex[c >> 4]);
            out += char16_t(hex[c & 15]);
        }
    }
    return out;
}

} // namespace

WStringEx GetServerDataQuery(const WCHAR* baseKey)
{
    if (!baseKey || !*baseKey)
        return WStringEx();
    Key key;
    if (!OpenRead(HKEY_CURRENT_USER, (std::u16string(baseKey) + u"\\KVR\\ServerData").c_str(), key))
        return WStringEx();
    std::u16string query;
    for (DWORD index = 0;; ++index) {
        WCHAR name[2048];
        DWORD nameLength = 2048;
        BYTE data[2048 + 2] = {};
        DWORD size = 2048;
        DWORD type = 0;
        if (RegEnumValueW(key.handle, index, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS)
            break;
        if (type != REG_SZ)
            continue;
        std::u16string value(reinterpret_cast<const WCHAR*>(data), size / sizeof(WCHAR));
        value = value.substr(0, value.find(u'\0'));
        if (!query.empty())
            query += u'&';
        query += QueryEscape(std::u16string(name, nameLength)) + u"=" + QueryEscape(value);
    }
    return WStringEx(query.c_str());
}

WMCXWaitCursor::WMCXWaitCursor() : m_previous(GetCursor())
{
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

WMCXWaitCursor::~WMCXWaitCursor()
{
    SetCursor(m_previous);
}
