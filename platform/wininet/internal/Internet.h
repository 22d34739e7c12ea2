// Handles of the WinINet stand-in and the libcurl transfer behind a file handle. Internal to
// platform_wininet.
#pragma once

#include "platform/wininet/WinInet.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef void CURL;
typedef void CURLM;

namespace qvinet {

// One libcurl transfer, driven from the calling thread: reads pull the received bytes, writes
// push bytes to send (gathered into batches); the transfer pauses while its buffer is full or empty.
class Transfer {
public:
    // `multi` is the connection's (its connections are reused) or null for one of its own.
    explicit Transfer(CURLM* multi);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    CURL* Easy() const { return m_easy; }
    void EnableUpload();
    // The transfer ends as cancelled once the flag is set (its handle closed on another thread),
    // and as timed out when nothing moved for stallMs.
    void Watch(const std::atomic<bool>* cancelled, DWORD stallMs)
    {
        m_cancelled = cancelled;
        m_stallMs = stallMs;
    }
    // Starts the transfer and runs it until the answer's headers (HTTP), the first data, a
    // wish for data to send, or the end.
    void Start(bool followsRedirects);

    bool Done() const { return m_done; }
    int Result() const { return m_result; } // CURLcode once done
    // Up to `size` bytes; fewer only at the end. False when the transfer failed.
    bool Read(void* buffer, size_t size, size_t& got);
    size_t Available();
    bool Write(const void* buffer, size_t size);
    bool FinishUpload();
    // How many times curl has taken bytes to send, in every transfer of the process.
    static int UploadHandoversForTesting();

    // The last complete header block of an HTTP answer, lines ended by CR LF.
    const std::vector<std::string>& Headers() const { return m_headers; }

private:
    static size_t OnWrite(char* data, size_t size, size_t count, void* self);
    static size_t OnRead(char* data, size_t size, size_t count, void* self);
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    template <class Pred>
    void PumpUntil(Pred ready);
    void CheckDone();
    bool HeadersFinal() const;

    CURLM* m_multi = nullptr;
    bool m_ownMulti = false;
    const std::atomic<bool>* m_cancelled = nullptr;
    DWORD m_stallMs = 0;
    uint64_t m_lastMove = 0; // milliseconds of the monotonic clock
    CURL* m_easy = nullptr;
    bool m_added = false;
    bool m_done = false;
    int m_result = 0;
    bool m_follow = false;
    std::string m_in;
    size_t m_inPos = 0;
    bool m_writePaused = false;
    std::string m_out;
    size_t m_outPos = 0;
    bool m_uploadEnd = false;
    bool m_readPaused = false;
    bool m_bodyStarted = false;
    std::vector<std::string> m_headers;  // of the current answer
    std::vector<std::string> m_building; // lines of an answer not complete yet
    bool m_headersComplete = false;
    std::string m_ftpReply;
};

enum class Kind { Session, FtpConnection, HttpConnection, FtpFile, FtpFind, HttpRequest, UrlFile };

struct Handle {
    virtual ~Handle();
    Kind kind = Kind::Session;
    uintptr_t id = 0;
    uintptr_t parent = 0;
    DWORD_PTR context = 0;
    INTERNET_STATUS_CALLBACK callback = nullptr;
    std::mutex mutex; // one operation at a time
    bool closed = false;
    std::atomic<bool> cancelled{false}; // set by InternetCloseHandle before it waits for `mutex`
};

struct Session : Handle {
    std::string agent;
    DWORD accessType = INTERNET_OPEN_TYPE_PRECONFIG;
    std::string proxyList;
    std::string bypass;
    std::atomic<DWORD> connectTimeoutMs{60000};
    std::atomic<DWORD> receiveTimeoutMs{120000}; // a transfer stalled this long fails
};

struct Connection : Handle {
    std::shared_ptr<Session> session;
    std::string host; // UTF-8, as given
    INTERNET_PORT port = 0;
    std::string user;
    std::string password;
    DWORD flags = 0;
    CURLM* multi = nullptr; // keeps the FTP control connection between operations
    std::string entryPath;  // FTP: the folder after log-on
    std::weak_ptr<Handle> openFile;
    ~Connection() override;
};

struct FileHandle : Handle {
    std::shared_ptr<Connection> connection; // null for a URL opened directly
    std::shared_ptr<Session> session;
    std::unique_ptr<Transfer> transfer;
    bool upload = false;
    CURLM* ownMulti = nullptr;
    // HTTP requests
    std::string verb;
    std::string object;
    DWORD flags = 0;
    std::vector<std::string> requestHeaders;
    ~FileHandle() override;
};

struct FindHandle : Handle {
    std::vector<WIN32_FIND_DATAW> entries;
    size_t next = 0;
};

// The handle table: ids are never reused, so a stale handle is refused, not misread.
HINTERNET Register(std::shared_ptr<Handle> handle);
std::shared_ptr<Handle> Lookup(HINTERNET h);
template <class T>
std::shared_ptr<T> LookupAs(HINTERNET h, Kind kind)
{
    auto handle = Lookup(h);
    if (!handle || handle->kind != kind)
        return nullptr;
    return std::static_pointer_cast<T>(handle);
}

// Options every transfer of the session gets (agent, proxy, TLS checks, time limits).
void ApplySessionOptions(CURL* easy, const Session& session, const std::string& scheme);
// The Windows error for a libcurl result.
DWORD ErrorFor(int curlCode);
// Sets the last error and answers FALSE (or null through the cast).
BOOL Fail(DWORD error);
void SetLastResponse(std::string text);
// The code of the calling thread's last FTP reply (0 when there is none).
int LastResponseCode();
// Reports the connection steps to the handle's status callback.
void ReportConnect(Handle& handle, HINTERNET h, const std::string& host, CURL* easy, bool connected);

std::string Utf8(LPCWSTR text);
std::string Utf8(LPCWSTR text, DWORD length); // (DWORD)-1: zero-terminated
// An FTP path as a URL path below "ftp://host/" ("%2F" first for an absolute path).
std::string FtpUrlPath(const std::string& path);
std::string HostForUrl(const std::string& host);
bool HasLineBreak(const std::string& s);

} // namespace qvinet
