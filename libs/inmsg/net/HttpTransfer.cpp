#include "libs/inmsg/net/HttpTransfer.h"

#include "libs/inmsg/ui/DisableAutoDial.h"
#include "libs/inmsg/util/FolderUtil.h"

#include "platform/mfc/AfxInet.h"
#include "platform/win/CodePage.h"
#include "platform/win/File.h"
#include "platform/win/Time.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"
#include "platform/win/WinSock2.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace {

constexpr int kMaxRedirects = 10;
constexpr DWORD kConnectTimeoutMs = 15000;
constexpr DWORD kStallTimeoutMs = 60000;
constexpr DWORD kTestConnectTimeoutMs = 2000; // the connectivity check ends well inside 3000 ms
constexpr size_t kMaxAnswerBuffer = 65536;

// The sessions of running transfers, so that StopTransfers can end them.
struct Registry {
    std::mutex lock;
    std::set<HINTERNET> sessions;
    bool stopped = false;
};

Registry& Transfers()
{
    static Registry registry;
    return registry;
}

class Registration {
public:
    explicit Registration(HINTERNET session) : m_session(session)
    {
        Registry& r = Transfers();
        std::lock_guard guard(r.lock);
        m_allowed = !r.stopped && session;
        if (m_allowed)
            r.sessions.insert(session);
    }
    ~Registration()
    {
        Registry& r = Transfers();
        std::lock_guard guard(r.lock);
        r.sessions.erase(m_session);
    }
    bool Allowed() const { return m_allowed; }

private:
    HINTERNET m_session;
    bool m_allowed = false;
};

void Configure(CInternetSession& session)
{
    session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, kConnectTimeoutMs);
    session.SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, kStallTimeoutMs);
}

struct Target {
    DWORD service = 0;
    CString server;
    CString object;
    INTERNET_PORT port = 0;
};

bool IsHttp(DWORD service)
{
    return service == AFX_INET_SERVICE_HTTP || service == AFX_INET_SERVICE_HTTPS;
}

// A redirect's new target: a full URL replaces server, path and port (never turning https into
// http); anything else is a new path on the same server.
bool FollowLocation(const CString& rawHeaders, Target& target)
{
    const int at = rawHeaders.Find(u"Location:");
    if (at < 0)
        return false;
    const int end = rawHeaders.Find(u"\r\n", at);
    if (end < 0)
        return false;
    const CString location = rawHeaders.Mid(at + 10, end - (at + 10));
    Target next;
    if (AfxParseURL(location, next.service, next.server, next.object, next.port)) {
        if (!IsHttp(next.service) || (target.service == AFX_INET_SERVICE_HTTPS && next.service != AFX_INET_SERVICE_HTTPS))
            return false;
        target = next;
    } else {
        if (location.IsEmpty())
            return false;
        target.object = location;
    }
    return true;
}

DWORD RequestFlags(const Target& target, DWORD flags)
{
    return target.service == AFX_INET_SERVICE_HTTPS ? flags | INTERNET_FLAG_SECURE : flags;
}

// Opens a file for writing that others may only read; INVALID_HANDLE_VALUE on failure.
HANDLE CreateOutput(const std::u16string& path)
{
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

bool WriteAll(HANDLE file, const char* data, UINT size)
{
    DWORD written = 0;
    return WriteFile(file, data, size, &written, nullptr) && written == size;
}

// "Tue, 05 Mar 2024 13:04:05" of a FILETIME.
std::u16string HttpDate(const FILETIME& time)
{
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    SYSTEMTIME st{};
    if (!FileTimeToSystemTime(&time, &st))
        return {};
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02u %s %04u %02u:%02u:%02u", days[st.wDayOfWeek % 7], st.wDay,
                  months[(st.wMonth + 11) % 12], st.wYear, st.wHour, st.wMinute, st.wSecond);
    return std::u16string(text, text + std::strlen(text));
}

} // namespace

namespace MRVMCX {

void StopTransfers()
{
    std::vector<HINTERNET> sessions;
    {
        Registry& r = Transfers();
        std::lock_guard guard(r.lock);
        r.stopped = true;
        sessions.assign(r.sessions.begin(), r.sessions.end());
    }
    // Closing a session on this thread cancels what runs under it on another.
    for (HINTERNET session : sessions)
        InternetCloseHandle(session);
}

void AllowTransfers()
{
    Registry& r = Transfers();
    std::lock_guard guard(r.lock);
    r.stopped = false;
}

} // namespace MRVMCX

int WideToUtf8(int length, const WCHAR* text, char*& out)
{
    out = nullptr;
    if (length <= 0 || !text)
        return 0;
    const int count = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (count <= 0)
        return 0;
    out = new char[size_t(count) + 1];
    WideCharToMultiByte(CP_UTF8, 0, text, length, out, count, nullptr, nullptr);
    out[count] = 0;
    return count;
}

bool PostRequest(const std::u16string& url, const std::u16string& header, const std::u16string& request,
                 const std::u16string& answerFile)
{
    char* body = nullptr;
    const int bodyLength = WideToUtf8(int(request.size()), request.c_str(), body);
    std::unique_ptr<char[]> bodyOwner(body);
    Target target;
    if (!AfxParseURL(url.c_str(), target.service, target.server, target.object, target.port) || !IsHttp(target.service))
        return false;
    bool result = false;
    try {
        CInternetSession session(u"MCX", 1, PRE_CONFIG_INTERNET_ACCESS);
        Configure(session);
        Registration registration(session);
        if (!registration.Allowed())
            return false;
        for (int redirects = 0; redirects <= kMaxRedirects; ++redirects) {
            std::unique_ptr<CHttpConnection> connection(session.GetHttpConnection(target.server, target.port));
            std::unique_ptr<CHttpFile> file(connection->OpenRequest(
                CHttpConnection::HTTP_VERB_POST, target.object, nullptr, 1, nullptr, nullptr,
                RequestFlags(target, INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_NO_AUTO_REDIRECT)));
            file->AddRequestHeaders(header.c_str());
            file->SendRequest(header.c_str(), DWORD(header.size()), body, DWORD(bodyLength));
            DWORD status = 0;
            file->QueryInfoStatusCode(status);
            if (status == HTTP_STATUS_OK) {
                CString length;
                size_t bufferSize = 10240;
                if (file->QueryInfo(HTTP_QUERY_CONTENT_LENGTH, length) && length.GetLength() <= 32) {
                    const long long n = std::atoll(qvwin::ToUtf8(std::u16string(length.GetString())).c_str());
                    if (n > 0)
                        bufferSize = size_t(std::min<long long>(n + 1, kMaxAnswerBuffer));
                }
                HANDLE out = CreateOutput(answerFile);
                if (out == INVALID_HANDLE_VALUE)
                    break;
                std::vector<char> buffer(std::max<size_t>(bufferSize, 2));
                bool ok = true;
                while (UINT got = file->Read(buffer.data(), UINT(buffer.size() - 1)))
                    if (!(ok = WriteAll(out, buffer.data(), got)))
                        break;
                ok = CloseHandle(out) && ok;
                result = ok;
                break;
            }
            if (status != HTTP_STATUS_MOVED && status != HTTP_STATUS_REDIRECT && status != HTTP_STATUS_REDIRECT_KEEP_VERB)
                break;
            CString raw;
            if (!file->QueryInfo(HTTP_QUERY_RAW_HEADERS_CRLF, raw) || !FollowLocation(raw, target))
                break;
            file->Close();
            connection->Close();
        }
        session.Close();
    } catch (CException* e) {
        e->Delete();
        result = false;
    }
    return result;
}

bool DownloadFile(const std::u16string& url, const std::u16string& target, bool force)
{
    Target where;
    if (!AfxParseURL(url.c_str(), where.service, where.server, where.object, where.port) || !IsHttp(where.service))
        return false;
    std::u16string condition;
    if (!force && FileExists(target.c_str())) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &data)) {
            const std::u16string date = HttpDate(data.ftLastWriteTime);
            if (!date.empty())
                condition = u"If-Modified-Since: " + date + u" GMT \r\n";
        }
    }
    bool result = false;
    const std::u16string partial = target + u".part";
    try {
        CInternetSession session(u"MCX", 1, PRE_CONFIG_INTERNET_ACCESS);
        Configure(session);
        Registration registration(session);
        if (!registration.Allowed())
            return false;
        for (int redirects = 0; redirects <= kMaxRedirects; ++redirects) {
            std::unique_ptr<CHttpConnection> connection(session.GetHttpConnection(where.server, where.port));
            std::unique_ptr<CHttpFile> file(connection->OpenRequest(
                CHttpConnection::HTTP_VERB_GET, where.object, nullptr, 1, nullptr, nullptr,
                RequestFlags(where, INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_NO_AUTO_REDIRECT)));
            if (!condition.empty())
                file->AddRequestHeaders(condition.c_str());
            file->SendRequest();
            DWORD status = 0;
            file->QueryInfoStatusCode(status);
            if (status == HTTP_STATUS_OK) {
                // The new body goes beside the target and replaces it whole.
                HANDLE out = CreateOutput(partial);
                if (out == INVALID_HANDLE_VALUE)
                    break;
                char buffer[1024];
                bool ok = true;
                while (UINT got = file->Read(buffer, sizeof buffer))
                    if (!(ok = WriteAll(out, buffer, got)))
                        break;
                ok = CloseHandle(out) && ok;
                if (ok) {
                    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
                    ok = MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
                }
                if (!ok)
                    DeleteFileW(partial.c_str());
                result = ok;
                break;
            }
            if (status == HTTP_STATUS_NOT_MODIFIED) {
                result = true;
                break;
            }
            if (status != HTTP_STATUS_MOVED && status != HTTP_STATUS_REDIRECT && status != HTTP_STATUS_REDIRECT_KEEP_VERB)
                break;
            CString raw;
            if (!file->QueryInfo(HTTP_QUERY_RAW_HEADERS_CRLF, raw) || !FollowLocation(raw, where))
                break;
            file->Close();
            connection->Close();
        }
        session.Close();
    } catch (CException* e) {
        e->Delete();
        DeleteFileW(partial.c_str());
        result = false;
    }
    return result;
}

bool TestInternetConnection(const std::u16string& url, UINT& reason, DWORD& error, DWORD& socketError, bool allowDial)
{
    bool result = true;
    Target where;
    if (!AfxParseURL(url.c_str(), where.service, where.server, where.object, where.port))
        return false;
    ++reason;
    if (where.service == AFX_INET_SERVICE_FILE)
        return true;
    ++reason;
    HINTERNET internet = InternetOpenW(u"IPM", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!internet)
        return true;
    DWORD timeout = kTestConnectTimeoutMs;
    InternetSetOptionW(internet, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
    InternetSetOptionW(internet, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
    Registration registration(internet);
    if (!registration.Allowed()) {
        InternetCloseHandle(internet);
        return false;
    }
    {
        auto guard = std::make_unique<CDisableAutoDial>();
        std::u16string base = url;
        const size_t objectAt = base.find(where.object.GetString());
        if (objectAt != std::u16string::npos && objectAt > 0)
            base.erase(objectAt);
        HINTERNET opened = InternetOpenUrlW(internet, base.c_str(), nullptr, 0,
                                            INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
        if (opened) {
            InternetCloseHandle(opened);
        } else {
            WSADATA data;
            if (WSAStartup(MAKEWORD(2, 2), &data) == 0) {
                ++reason;
                SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
                if (s == INVALID_SOCKET) {
                    error = socketError = DWORD(WSAGetLastError());
                    result = false;
                } else {
                    ++reason;
                    std::u16string host = where.server.GetString();
                    std::string portDigits = std::to_string(where.port ? where.port
                                                                       : where.service == AFX_INET_SERVICE_HTTPS ? 443 : 80);
                    std::u16string port(portDigits.begin(), portDigits.end());
                    TIMEVAL limit{LONG(kTestConnectTimeoutMs / 1000), 0};
                    if (!WSAConnectByNameW(s, host.data(), port.data(), nullptr, nullptr, nullptr, nullptr, &limit, nullptr)) {
                        ++reason;
                        error = socketError = DWORD(WSAGetLastError());
                        result = false;
                        if (allowDial) {
                            guard.reset(); // dialling allowed again
                            if (InternetAttemptConnect(0) == ERROR_SUCCESS) {
                                ++reason;
                                closesocket(s);
                                WSACleanup();
                                InternetCloseHandle(internet);
                                DWORD scratch1 = 0, scratch2 = 0;
                                return TestInternetConnection(url, reason, scratch1, scratch2, false);
                            }
                        }
                    }
                    closesocket(s);
                }
                WSACleanup();
            }
        }
    }
    InternetCloseHandle(internet);
    return result;
}
