// The handle table, sessions, connections, URLs and the read and write calls.
#include "platform/wininet/internal/Internet.h"

#include "platform/win/LastError.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"

#include "platform/wininet/internal/Curl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace qvinet {

namespace {

// Keeps the process-wide table behind every HINTERNET and the calls shared by FTP and HTTP:
// opening sessions and connections, reading, writing, options and closing. A handle is a number
// that Register gives out and Lookup turns back into a shared object, so an object in use outlives
// its removal from the table. Handles form a tree through their parent ids, and closing one closes
// all below it. The table has one mutex and each handle another; InternetCloseHandle lets go of
// the first before it takes the others.
struct Table {
    std::mutex mutex;
    std::map<uintptr_t, std::shared_ptr<Handle>> handles;
    // Starts at 1 because 0 would look like the null handle that means failure. It only grows, so
    // a closed handle's number does not come to mean another object.
    uintptr_t next = 1;
};

// Never deleted, so the table still exists for calls made while static objects are being destroyed
// at exit.
Table& Handles()
{
    static auto* t = new Table;
    return *t;
}

// libcurl's global setup must come before its other use. InternetOpenW calls this first, and
// connections and URLs need a session, so it has run by then; later sessions skip it.
void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { qvcurl::global_init(CURL_GLOBAL_DEFAULT); });
}

// One text per thread, as with the last error: a thread sees only the answers stored by its own
// calls.
thread_local std::string t_lastResponse;

// "http=proxy:80 ftp=other:21" or "proxy:80" (every scheme); ';' also separates.
std::string ProxyFor(const std::string& list, const std::string& scheme)
{
    std::string normalized = list;
    std::replace(normalized.begin(), normalized.end(), ';', ' ');
    std::istringstream in(normalized);
    std::string entry;
    std::string fallback;
    // An entry naming the scheme wins wherever it stands, while the first bare entry is only kept
    // in reserve. With "proxy:80 ftp=other:21", "ftp" gives "other:21" and "http" gives
    // "proxy:80". The result is empty if neither kind fits.
    while (in >> entry) {
        size_t eq = entry.find('=');
        if (eq == std::string::npos) {
            if (fallback.empty())
                fallback = entry;
        } else if (entry.compare(0, eq, scheme) == 0) {
            return entry.substr(eq + 1);
        }
    }
    return fallback;
}

// Takes a handle and everything below it out of the table, parent before children. The caller must
// hold the table's mutex. Nothing is destroyed here, because each object is put in closed before
// its entry goes.
void CloseTree(uintptr_t id, std::vector<std::shared_ptr<Handle>>& closed)
{
    Table& t = Handles();
    auto it = t.handles.find(id);
    if (it == t.handles.end())
        return;
    closed.push_back(it->second);
    t.handles.erase(it);
    // The ids are collected first because the recursion erases entries, which could pull the
    // element out from under the loop.
    std::vector<uintptr_t> children;
    for (const auto& [childId, h] : t.handles)
        if (h->parent == id)
            children.push_back(childId);
    for (uintptr_t child : children)
        CloseTree(child, closed);
}

} // namespace

Handle::~Handle() = default;

// File handles share ownership of their connection, so this runs after the last of them and its
// transfer are gone. A connection refused before it got a multi handle has none to free.
Connection::~Connection()
{
    if (multi)
        qvcurl::multi_cleanup(multi);
}

FileHandle::~FileHandle()
{
    // The transfer must leave the multi handle before that is cleaned up. Left to the member
    // destructors, it would go only after the cleanup below.
    transfer.reset();
    if (ownMulti)
        qvcurl::multi_cleanup(ownMulti);
}

// Gives the handle its number and makes it visible to all threads. The parent must be set before,
// as CloseTree reads it to find children.
HINTERNET Register(std::shared_ptr<Handle> handle)
{
    Table& t = Handles();
    std::lock_guard g(t.mutex);
    handle->id = t.next++;
    t.handles[handle->id] = handle;
    return reinterpret_cast<HINTERNET>(handle->id);
}

// Null for an unknown or closed handle, without setting an error. The shared pointer keeps the
// object alive even if another thread closes the handle right after.
std::shared_ptr<Handle> Lookup(HINTERNET h)
{
    Table& t = Handles();
    std::lock_guard g(t.mutex);
    auto it = t.handles.find(reinterpret_cast<uintptr_t>(h));
    return it == t.handles.end() ? nullptr : it->second;
}

// Sets what all transfers of a session have in common. The values are read here, so a changed
// connect time-out counts for transfers set up afterwards. The scheme only matters for the proxy.
void ApplySessionOptions(CURL* easy, const Session& session, const std::string& scheme)
{
    // Keeps libcurl from using signals for time-outs, which does not work in a program with
    // several threads.
    qvcurl::easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    qvcurl::easy_setopt(easy, CURLOPT_USERAGENT, session.agent.c_str());
    qvcurl::easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    qvcurl::easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    qvcurl::easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,ftp,ftps");
    // Narrower than the line above: a redirect may not lead from a web address to an ftp one.
    qvcurl::easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    qvcurl::easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(session.connectTimeoutMs.load()));
    // Stalled for the receive time-out: the server is gone.
    qvcurl::easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // libcurl counts whole seconds, so the time is rounded up: 1500 ms becomes 2. At least 1 is
    // used, because 0 would turn the check off.
    qvcurl::easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(std::max<DWORD>(1, (session.receiveTimeoutMs + 999) / 1000)));
    switch (session.accessType) {
    case INTERNET_OPEN_TYPE_DIRECT:
        // An empty string, unlike leaving the option unset, also makes libcurl ignore the proxy
        // variables of the environment.
        qvcurl::easy_setopt(easy, CURLOPT_PROXY, "");
        break;
    case INTERNET_OPEN_TYPE_PROXY: {
        // If the list has no entry for this scheme the result is empty, and the transfer goes out
        // without a proxy: "ftp=other:21" leaves http direct.
        const std::string proxy = ProxyFor(session.proxyList, scheme);
        qvcurl::easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
        if (!session.bypass.empty())
            qvcurl::easy_setopt(easy, CURLOPT_NOPROXY, session.bypass.c_str());
        break;
    }
    default:
        break; // libcurl reads http_proxy, https_proxy, ftp_proxy and no_proxy itself
    }
}

// Turns a libcurl result into the WinINet error a caller expects. Several results share one error,
// so the exact cause is lost here.
DWORD ErrorFor(int code)
{
    switch (code) {
    case CURLE_OK:
        return ERROR_SUCCESS;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
        return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
        return ERROR_INTERNET_TIMEOUT;
    case CURLE_LOGIN_DENIED:
        return ERROR_INTERNET_LOGIN_FAILURE;
    case CURLE_URL_MALFORMAT:
        return ERROR_INTERNET_INVALID_URL;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_PEER_FAILED_VERIFICATION:
        return ERROR_INTERNET_INVALID_CA;
    case CURLE_SSL_CONNECT_ERROR:
        return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_TOO_MANY_REDIRECTS:
        return ERROR_HTTP_REDIRECT_FAILED;
    case CURLE_ABORTED_BY_CALLBACK:
        return ERROR_INTERNET_OPERATION_CANCELLED;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return ERROR_INTERNET_CONNECTION_RESET;
    // These are refusals or odd answers from an FTP server. In WinINet this error tells the caller
    // to fetch the server's own words with InternetGetLastResponseInfoW.
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_QUOTE_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_WEIRD_PASV_REPLY:
        return ERROR_INTERNET_EXTENDED_ERROR;
    default:
        return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

// Lets a BOOL function set the error and return in one statement. Functions that return a handle
// set it themselves.
BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

void SetLastResponse(std::string text)
{
    t_lastResponse = std::move(text);
}

// The three digits that begin an FTP reply: "550 No such file" gives 550. A text that is too short
// or does not start with digits gives 0.
int LastResponseCode()
{
    return t_lastResponse.size() >= 3 ? std::atoi(t_lastResponse.substr(0, 3).c_str()) : 0;
}

// Called after the transfer has started or failed, so the stages are told in order afterwards,
// from what libcurl knows by then. The easy handle must still exist.
void ReportConnect(Handle& handle, HINTERNET h, const std::string& host, CURL* easy, bool connected)
{
    if (!handle.callback)
        return;
    // The length is in bytes and includes the terminator, so "ab" is reported as 6. The text lives
    // only as long as the callback runs.
    auto report = [&](DWORD status, const std::string& text) {
        std::u16string wide = qvwin::FromUtf8(text);
        handle.callback(h, handle.context, status, wide.data(), DWORD((wide.size() + 1) * sizeof(char16_t)));
    };
    report(INTERNET_STATUS_RESOLVING_NAME, host);
    char* ip = nullptr;
    long port = 0;
    qvcurl::easy_getinfo(easy, CURLINFO_PRIMARY_IP, &ip);
    qvcurl::easy_getinfo(easy, CURLINFO_PRIMARY_PORT, &port);
    // No address means the name was not resolved or no connection was tried, so the report stops
    // after the first stage.
    if (!ip || !*ip)
        return;
    report(INTERNET_STATUS_NAME_RESOLVED, ip);
    const std::string address = std::string(ip) + ":" + std::to_string(port);
    report(INTERNET_STATUS_CONNECTING_TO_SERVER, address);
    // After a failure the last stage told is the attempt to connect.
    if (connected)
        report(INTERNET_STATUS_CONNECTED_TO_SERVER, address);
}

std::string Utf8(LPCWSTR text)
{
    return text ? qvwin::ToUtf8(text) : std::string();
}

std::string Utf8(LPCWSTR text, DWORD length)
{
    if (!text)
        return {};
    // A length of -1 means the text ends at its zero; any other length is taken as an exact count
    // of UTF-16 units.
    if (length == DWORD(-1))
        return qvwin::ToUtf8(text);
    return qvwin::ToUtf8(std::u16string_view(text, length));
}

// Turns a server path into the path part of an ftp URL. libcurl changes directory part by part,
// starting from the login directory, so a leading slash must become "%2F" to mean the root:
// "/pub/a b" gives "%2Fpub/a%20b". "pub/a" stays relative.
std::string FtpUrlPath(const std::string& path)
{
    std::string out;
    size_t start = 0;
    if (!path.empty() && path[0] == '/') {
        out = "%2F";
        start = 1;
    }
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        // Only the piece between slashes is escaped, so the slashes themselves go on separating
        // directories.
        char* escaped = qvcurl::easy_escape(nullptr, path.data() + start, static_cast<int>(slash - start));
        out += escaped ? escaped : "";
        qvcurl::free(escaped);
        if (slash < path.size())
            out += '/';
        start = slash + 1;
    }
    return out;
}

// An IPv6 address needs brackets, or its colons would run into the port: "::1" becomes "[::1]". A
// host that already has them is left alone.
std::string HostForUrl(const std::string& host)
{
    return host.find(':') != std::string::npos && host.front() != '[' ? "[" + host + "]" : host;
}

// A zero byte counts too, because c_str() would hand libcurl a text cut short at that point.
bool HasLineBreak(const std::string& s)
{
    return s.find_first_of("\r\n") != std::string::npos || s.find('\0') != std::string::npos;
}

} // namespace qvinet

using namespace qvinet;

HINTERNET WINAPI InternetOpenW(LPCWSTR lpszAgent, DWORD dwAccessType, LPCWSTR lpszProxy, LPCWSTR lpszProxyBypass,
                               DWORD dwFlags)
{
    GlobalInit();
    if (dwFlags != 0 || (dwAccessType != INTERNET_OPEN_TYPE_PRECONFIG && dwAccessType != INTERNET_OPEN_TYPE_DIRECT &&
                         dwAccessType != INTERNET_OPEN_TYPE_PROXY && dwAccessType != 4)) {
        SetLastError(ERROR_INVALID_PARAMETER); // asynchronous use does not exist here
        return nullptr;
    }
    auto session = std::make_shared<Session>();
    session->kind = Kind::Session;
    session->agent = Utf8(lpszAgent);
    // Type 4 is accepted but stored as PRECONFIG, so it ends in the default branch of
    // ApplySessionOptions.
    session->accessType = dwAccessType == 4 ? INTERNET_OPEN_TYPE_PRECONFIG : dwAccessType;
    session->proxyList = Utf8(lpszProxy);
    std::string bypass = Utf8(lpszProxyBypass);
    // Windows lists separate hosts with semicolons or spaces, while libcurl is given commas: "a;b
    // c" becomes "a,b,c".
    std::replace(bypass.begin(), bypass.end(), ';', ',');
    std::replace(bypass.begin(), bypass.end(), ' ', ',');
    session->bypass = bypass;
    // Proxy access without a list is refused here; otherwise every transfer would quietly go out
    // directly.
    if (session->accessType == INTERNET_OPEN_TYPE_PROXY && session->proxyList.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Register(session);
}

HINTERNET WINAPI InternetConnectW(HINTERNET hInternet, LPCWSTR lpszServerName, INTERNET_PORT nServerPort,
                                  LPCWSTR lpszUserName, LPCWSTR lpszPassword, DWORD dwService, DWORD dwFlags,
                                  DWORD_PTR dwContext)
{
    auto session = LookupAs<Session>(hInternet, Kind::Session);
    if (!session) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto c = std::make_shared<Connection>();
    c->session = session;
    c->parent = session->id;
    c->context = dwContext;
    c->callback = session->callback;
    c->host = Utf8(lpszServerName);
    c->user = Utf8(lpszUserName);
    // A password without a user is dropped, since the transfers set credentials only when there is
    // a user.
    c->password = c->user.empty() ? std::string() : Utf8(lpszPassword);
    c->flags = dwFlags;
    // The host is pasted into a URL, where any of these characters would end it early or turn part
    // of it into a user name.
    if (c->host.empty() || HasLineBreak(c->host) || HasLineBreak(c->user) || HasLineBreak(c->password) ||
        c->host.find_first_of("/@?#") != std::string::npos) {
        SetLastError(ERROR_INTERNET_INVALID_URL);
        return nullptr;
    }
    // An HTTP connection makes no contact yet; the first request does. FTP below logs on before it
    // returns.
    if (dwService == INTERNET_SERVICE_HTTP) {
        c->kind = Kind::HttpConnection;
        c->port = nServerPort ? nServerPort : INTERNET_DEFAULT_HTTP_PORT;
        c->multi = qvcurl::multi_init();
        return Register(c);
    }
    if (dwService != INTERNET_SERVICE_FTP) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    c->kind = Kind::FtpConnection;
    c->port = nServerPort ? nServerPort : INTERNET_DEFAULT_FTP_PORT;
    c->multi = qvcurl::multi_init();
    // Log on now, as WinINet does; the control connection stays in the multi handle's cache.
    Transfer probe(c->multi);
    CURL* easy = probe.Easy();
    const std::string url = "ftp://" + HostForUrl(c->host) + ":" + std::to_string(c->port) + "/";
    qvcurl::easy_setopt(easy, CURLOPT_URL, url.c_str());
    ApplySessionOptions(easy, *session, "ftp");
    // Only the logon is wanted, so no listing or file is fetched.
    qvcurl::easy_setopt(easy, CURLOPT_NOBODY, 1L);
    if (!c->user.empty()) {
        qvcurl::easy_setopt(easy, CURLOPT_USERNAME, c->user.c_str());
        qvcurl::easy_setopt(easy, CURLOPT_PASSWORD, c->password.c_str());
    }
    if (!(dwFlags & INTERNET_FLAG_PASSIVE))
        qvcurl::easy_setopt(easy, CURLOPT_FTPPORT, "-");
    probe.Start(false); // a transfer without data runs to its end here
    // Registered even when the logon failed, because the callback needs a handle to report under.
    HINTERNET h = Register(c);
    ReportConnect(*c, h, c->host, easy, probe.Result() == CURLE_OK);
    if (probe.Result() != CURLE_OK) {
        // The handle never reaches the caller.
        std::lock_guard g(Handles().mutex);
        Handles().handles.erase(c->id);
        SetLastError(ErrorFor(probe.Result()));
        return nullptr;
    }
    // The directory the server put us in after logon. The text belongs to the easy handle, so it
    // is copied before the probe goes away.
    char* entry = nullptr;
    if (qvcurl::easy_getinfo(easy, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry)
        c->entryPath = entry;
    if (c->entryPath.empty())
        c->entryPath = "/";
    return h;
}

// Closes a handle and all below it in three steps: take them out of the table, tell them to stop,
// then wait for each one and end its transfer. New calls fail to find the handles from the first
// step on.
BOOL WINAPI InternetCloseHandle(HINTERNET hInternet)
{
    // Lives outside the locked block, so the last references, and the destructors that may come
    // with them, are dropped after the table is unlocked.
    std::vector<std::shared_ptr<Handle>> closed;
    {
        std::lock_guard g(Handles().mutex);
        if (!Handles().handles.count(reinterpret_cast<uintptr_t>(hInternet)))
            return Fail(ERROR_INVALID_HANDLE);
        CloseTree(reinterpret_cast<uintptr_t>(hInternet), closed);
    }
    // A transfer running on another thread under a handle of the tree gives up first.
    for (auto& h : closed)
        h->cancelled = true;
    BOOL ok = TRUE;
    DWORD error = ERROR_SUCCESS;
    for (auto& h : closed) {
        // Waits until a call in progress on this handle has returned.
        std::lock_guard g(h->mutex);
        h->closed = true;
        if (h->kind == Kind::FtpFile) {
            auto* f = static_cast<FileHandle*>(h.get());
            // An upload is complete only when the server has taken all of it.
            if (f->upload && f->transfer && !f->transfer->FinishUpload() &&
                h->id == reinterpret_cast<uintptr_t>(hInternet)) {
                ok = FALSE;
                error = ErrorFor(f->transfer->Result());
            }
            // Ended here rather than in the destructor, since another thread may still hold a
            // reference to the object.
            f->transfer.reset();
        }
    }
    if (!ok)
        SetLastError(error);
    return ok;
}

// Changes this handle only; handles already opened under it keep the callback they copied. Null is
// a valid previous value, so failure needs the special return value.
INTERNET_STATUS_CALLBACK WINAPI InternetSetStatusCallbackW(HINTERNET hInternet,
                                                          INTERNET_STATUS_CALLBACK lpfnInternetCallback)
{
    auto h = Lookup(hInternet);
    if (!h) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INTERNET_INVALID_STATUS_CALLBACK;
    }
    std::lock_guard g(h->mutex);
    INTERNET_STATUS_CALLBACK previous = h->callback;
    h->callback = lpfnInternetCallback;
    return previous;
}

BOOL WINAPI InternetReadFile(HINTERNET hFile, LPVOID lpBuffer, DWORD dwNumberOfBytesToRead,
                             LPDWORD lpdwNumberOfBytesRead)
{
    if (!lpdwNumberOfBytesRead || (!lpBuffer && dwNumberOfBytesToRead))
        return Fail(ERROR_INVALID_PARAMETER);
    *lpdwNumberOfBytesRead = 0;
    auto h = Lookup(hFile);
    if (!h)
        return Fail(ERROR_INVALID_HANDLE);
    // These are the kinds made as FileHandle, so this test must come before the cast below.
    if (h->kind != Kind::FtpFile && h->kind != Kind::HttpRequest && h->kind != Kind::UrlFile)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    std::lock_guard g(h->mutex);
    auto* f = static_cast<FileHandle*>(h.get());
    // There is nothing to read before a request is sent, after a send has failed, or on a file
    // opened for writing.
    if (!f->transfer || f->upload)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    size_t got = 0;
    // The count is stored even when the read fails, so bytes that arrived before the failure are
    // not lost to the caller.
    const bool ok = f->transfer->Read(lpBuffer, dwNumberOfBytesToRead, got);
    *lpdwNumberOfBytesRead = static_cast<DWORD>(got);
    return ok ? TRUE : Fail(ErrorFor(f->transfer->Result()));
}

BOOL WINAPI InternetWriteFile(HINTERNET hFile, LPCVOID lpBuffer, DWORD dwNumberOfBytesToWrite,
                              LPDWORD lpdwNumberOfBytesWritten)
{
    if (!lpdwNumberOfBytesWritten || (!lpBuffer && dwNumberOfBytesToWrite))
        return Fail(ERROR_INVALID_PARAMETER);
    *lpdwNumberOfBytesWritten = 0;
    auto f = LookupAs<FileHandle>(hFile, Kind::FtpFile);
    if (!f)
        return Fail(Lookup(hFile) ? ERROR_INTERNET_INCORRECT_HANDLE_TYPE : ERROR_INVALID_HANDLE);
    std::lock_guard g(f->mutex);
    if (!f->upload || !f->transfer)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    // A write can fail while the transfer still shows CURLE_OK, and ErrorFor would turn that into
    // ERROR_SUCCESS. CURLE_SEND_ERROR stands in, so the caller sees a reset connection.
    if (!f->transfer->Write(lpBuffer, dwNumberOfBytesToWrite))
        return Fail(ErrorFor(f->transfer->Result() == CURLE_OK ? CURLE_SEND_ERROR : f->transfer->Result()));
    *lpdwNumberOfBytesWritten = dwNumberOfBytesToWrite;
    return TRUE;
}

BOOL WINAPI InternetQueryDataAvailable(HINTERNET hFile, LPDWORD lpdwNumberOfBytesAvailable, DWORD, DWORD_PTR)
{
    if (!lpdwNumberOfBytesAvailable)
        return Fail(ERROR_INVALID_PARAMETER);
    auto h = Lookup(hFile);
    if (!h)
        return Fail(ERROR_INVALID_HANDLE);
    if (h->kind != Kind::FtpFile && h->kind != Kind::HttpRequest && h->kind != Kind::UrlFile)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    std::lock_guard g(h->mutex);
    auto* f = static_cast<FileHandle*>(h.get());
    if (!f->transfer || f->upload)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    const size_t n = f->transfer->Available();
    // A failed transfer is reported only when no bytes are left, so the caller can first read what
    // did arrive.
    if (n == 0 && f->transfer->Done() && f->transfer->Result() != CURLE_OK)
        return Fail(ErrorFor(f->transfer->Result()));
    *lpdwNumberOfBytesAvailable = static_cast<DWORD>(std::min<size_t>(n, 0xFFFFFFFFu));
    return TRUE;
}

BOOL WINAPI InternetGetLastResponseInfoW(LPDWORD lpdwError, LPWSTR lpszBuffer, LPDWORD lpdwBufferLength)
{
    if (!lpdwError || !lpdwBufferLength)
        return Fail(ERROR_INVALID_PARAMETER);
    *lpdwError = 0;
    const std::u16string text = qvwin::FromUtf8(t_lastResponse);
    // Lengths count characters here, not bytes as in HttpQueryInfoW. A text of 6 characters asks
    // for 7 with the terminator and reports 6 on success. Even an empty text needs room for the
    // terminator.
    if (!lpszBuffer || *lpdwBufferLength < text.size() + 1) {
        *lpdwBufferLength = static_cast<DWORD>(text.size() + 1);
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::copy(text.begin(), text.end(), lpszBuffer);
    lpszBuffer[text.size()] = 0;
    *lpdwBufferLength = static_cast<DWORD>(text.size());
    return TRUE;
}

// Reports success without touching the network; a real failure shows up when a connection is made.
DWORD WINAPI InternetAttemptConnect(DWORD)
{
    return ERROR_SUCCESS;
}

BOOL WINAPI InternetSetOptionW(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer, DWORD dwBufferLength)
{
    auto h = Lookup(hInternet);
    if (!h)
        return Fail(ERROR_INVALID_HANDLE);
    if (dwOption != INTERNET_OPTION_CONNECT_TIMEOUT && dwOption != INTERNET_OPTION_SEND_TIMEOUT &&
        dwOption != INTERNET_OPTION_RECEIVE_TIMEOUT)
        return Fail(ERROR_INTERNET_INVALID_OPTION);
    if (!lpBuffer || dwBufferLength != sizeof(DWORD))
        return Fail(ERROR_INVALID_PARAMETER);
    // Time-outs are kept in the session, so setting one on a connection or request changes it for
    // everything under that session.
    std::shared_ptr<Session> session;
    if (h->kind == Kind::Session)
        session = std::static_pointer_cast<Session>(h);
    else if (h->kind == Kind::FtpConnection || h->kind == Kind::HttpConnection)
        session = std::static_pointer_cast<Connection>(h)->session;
    else
        session = std::static_pointer_cast<FileHandle>(h)->session;
    if (!session)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    DWORD value = 0;
    // Copied byte by byte, so the caller's buffer need not be aligned for a DWORD.
    std::memcpy(&value, lpBuffer, sizeof value);
    if (dwOption == INTERNET_OPTION_CONNECT_TIMEOUT)
        session->connectTimeoutMs = value;
    else
        session->receiveTimeoutMs = value;
    return TRUE;
}
