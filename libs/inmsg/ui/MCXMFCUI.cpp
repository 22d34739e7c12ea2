#include "libs/inmsg/ui/MCXMFCUI.h"

#include "libs/inmsg/net/HttpTransfer.h"
#include "libs/inmsg/util/McxUtil.h"

#include "platform/win/File.h"
#include "platform/win/LastError.h"
#include "platform/win/WinError.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "platform/win/Resource.h"
#include "platform/win/Sync.h"
#include "platform/win/Utf.h"
#include "platform/win/WFormat.h"

#include <chrono>
#include <cstdio>
#include <ctime>

McxTimeStamp McxTimeNow()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    return McxTimeStamp{ms / 1000, int(ms % 1000)};
}

IMCX_UIBase::~IMCX_UIBase() = default;

namespace {

std::u16string LogName(const std::u16string& folder, int number)
{
    return qvwin::Format(u"%sMCXLog%d.txt", folder.c_str(), number);
}

// The most a log file holds: lines past it are dropped, so the four files stay small.
constexpr ULONGLONG kMaxLogBytes = 256 * 1024;

ULONGLONG LogSize(const std::u16string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool CanRead(const std::u16string& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

// A file of its own: a plain file with no other name.
bool IsOwnFile(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && info.nNumberOfLinks == 1;
}

// The log opened to append, never through a link or into another name of a file, and never
// waiting on a named pipe: whatever else stands at the name is replaced by a new file.
HANDLE OpenLog(const std::u16string& path)
{
    constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, kShare, nullptr, OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT,
                              nullptr);
    if (file != INVALID_HANDLE_VALUE && IsOwnFile(file))
        return file;
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    // A link, a pipe or a second name of another file: the name is taken back (the file it led
    // to is untouched), and a new file is made there only if nothing came back in between.
    if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
        return INVALID_HANDLE_VALUE;
    file = CreateFileW(path.c_str(), FILE_APPEND_DATA, kShare, nullptr, CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE && !IsOwnFile(file)) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

// The local date and time as the C runtime's "%c" gives it.
std::string LocalTimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[128];
    std::strftime(text, sizeof text, "%c", &local);
    return text;
}

} // namespace

WMCXMFCUI::WMCXMFCUI()
{
    DWORD disable = 0;
    if (ReadRegistryValue(HKEY_LOCAL_MACHINE, u"Software\\Morvo\\MCX", u"DisableLog", disable) && disable == 1) {
        m_logging = false;
        return;
    }
    const std::u16string folder = GetPrivateTempFolder();
    if (folder.empty()) {
        m_logging = false;
        return;
    }
    int k = 0;
    while (k < 4 && CanRead(LogName(folder, k)))
        ++k;
    const int i = k % 4;
    DeleteFileW(LogName(folder, i + 1).c_str());
    m_logPath = LogName(folder, i);
    // File 0 is continued once every four runs: past its bound it starts anew rather than grow
    // without end.
    if (LogSize(m_logPath) >= kMaxLogBytes)
        DeleteFileW(m_logPath.c_str());
    WCHAR module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    WriteRaw("\r\n\r\n***************** New Log **************************\r\n\r\n");
    WriteRaw("Start time: " + LocalTimeText() + "\r\n\r\n");
    WriteRaw("Module: " + qvwin::ToUtf8(module) + "\r\n");
}

WMCXMFCUI::~WMCXMFCUI()
{
    if (m_resourceModule)
        FreeLibrary(m_resourceModule);
}

void WMCXMFCUI::Initialize(const std::u16string& folder, const std::u16string& fileName, const std::u16string&,
                           WMCXCoreMap* coreMap)
{
    m_coreMap = coreMap;
    if (fileName.empty())
        return;
    m_resourceModulePath = (folder + fileName).substr(0, MAX_PATH - 1);
    if (m_resourceModule)
        FreeLibrary(m_resourceModule);
    m_resourceModule = LoadLibraryW(m_resourceModulePath.c_str());
}

int WMCXMFCUI::Release()
{
    const LONG n = InterlockedDecrement(&m_referenceCount);
    if (n == 0)
        delete this;
    return n;
}

int WMCXMFCUI::AddRef()
{
    return InterlockedIncrement(&m_referenceCount);
}

void WMCXMFCUI::WriteRaw(const std::string& utf8)
{
    if (!m_logging || m_logPath.empty())
        return;
    // One open, append and close a line; a line whose open fails is lost.
    HANDLE file = OpenLog(m_logPath);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const DWORD end = SetFilePointer(file, 0, nullptr, FILE_END);
    DWORD written = 0;
    if (end != INVALID_SET_FILE_POINTER && ULONGLONG(end) + utf8.size() <= kMaxLogBytes)
        WriteFile(file, utf8.data(), DWORD(utf8.size()), &written, nullptr);
    CloseHandle(file);
}

void WMCXMFCUI::WriteLog(const std::u16string& text)
{
    WriteRaw(LocalTimeText() + "   " + qvwin::ToUtf8(text) + "\r\n");
}

void WMCXMFCUI::LogElapsedTime(const McxTimeStamp& start, const std::u16string& format)
{
    const McxTimeStamp now = McxTimeNow();
    const double elapsed = (double(now.seconds) + now.milliseconds / 1000.0) -
                           (double(start.seconds) + start.milliseconds / 1000.0);
    WCHAR buffer[150] = {};
    _snwprintf_s(buffer, 150, _TRUNCATE, format.c_str(), elapsed);
    WriteLog(buffer);
}

bool WMCXMFCUI::IsInternetConnected(const std::u16string& url)
{
    UINT reason = 0;
    DWORD error = 0, socketError = 0;
    const bool connected = TestInternetConnection(url, reason, error, socketError, false);
    WriteLog(qvwin::Format(u"In IsInternetConnected - strURL=%s, Return=%s, Reason=%u, Error:%u, WSAError=%u", url.c_str(),
                           connected ? u"true" : u"false", reason, error, socketError));
    return connected;
}

std::u16string WMCXMFCUI::GetString(UINT id)
{
    if (!m_resourceModule)
        return {};
    WCHAR buffer[1024] = {};
    const int length = ::LoadStringW(m_resourceModule, id, buffer, 1024);
    return std::u16string(buffer, size_t(length > 0 ? length : 0));
}
