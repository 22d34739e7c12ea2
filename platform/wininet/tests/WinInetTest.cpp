#include "platform/wininet/WinInet.h"
#include "platform/wininet/internal/Internet.h"

#include "platform/win/LastError.h"
#include "platform/win/Module.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A port nothing listens on.
INTERNET_PORT ClosedPort()
{
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

struct Status {
    DWORD_PTR context;
    DWORD status;
    std::string info;
};
std::vector<Status> g_statuses;

void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD)
{
    g_statuses.push_back({context, status, qvwin::ToUtf8(static_cast<const char16_t*>(info))});
}

// The servers run once for the suite: a Python child on 127.0.0.1, stopped at the end.
class WinInet : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!fs::exists("/usr/bin/python3") || std::system("/usr/bin/python3 -c 'import pyftpdlib' 2>/dev/null") != 0)
            return;
        s_root = fs::temp_directory_path() / ("qv_wininet_" + std::to_string(::getpid()));
        fs::create_directories(s_root / "sub");
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
            return;
        s_pid = ::fork();
        if (s_pid == 0) {
            ::dup2(toChild[0], 0);
            ::dup2(fromChild[1], 1);
            ::close(toChild[1]);
            ::close(fromChild[0]);
            const std::string script = std::string(QV_SOURCE_ROOT) + "/platform/wininet/tests/servers.py";
            ::execl("/usr/bin/python3", "python3", script.c_str(), s_root.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        s_stdin = toChild[1];
        FILE* out = ::fdopen(fromChild[0], "r");
        unsigned ftp = 0, http = 0;
        if (out && std::fscanf(out, "%u %u", &ftp, &http) == 2) {
            s_ftpPort = INTERNET_PORT(ftp);
            s_httpPort = INTERNET_PORT(http);
        }
    }
    static void TearDownTestSuite()
    {
        if (s_pid > 0) {
            ::close(s_stdin);
            ::kill(s_pid, SIGTERM);
            ::waitpid(s_pid, nullptr, 0);
            s_pid = -1;
        }
        std::error_code ec;
        fs::remove_all(s_root, ec);
    }
    void SetUp() override
    {
        if (!s_ftpPort)
            GTEST_SKIP() << "/usr/bin/python3 with pyftpdlib is needed for the servers";
        m_session = InternetOpenW(u"QvTest", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        ASSERT_NE(m_session, nullptr);
        g_statuses.clear();
    }
    void TearDown() override
    {
        if (m_session)
            InternetCloseHandle(m_session);
    }
    std::string Body(HINTERNET h)
    {
        std::string body;
        char buf[1000];
        DWORD got = 0;
        while (InternetReadFile(h, buf, sizeof buf, &got) && got)
            body.append(buf, got);
        return body;
    }
    std::string Query(HINTERNET h, DWORD level)
    {
        char16_t buf[2048];
        DWORD len = sizeof buf;
        return HttpQueryInfoW(h, level, buf, &len, nullptr) ? qvwin::ToUtf8(buf) : std::string("<none>");
    }
    HINTERNET Post(HINTERNET conn, const char16_t* path, DWORD flags, const std::string& body)
    {
        HINTERNET req = HttpOpenRequestW(conn, u"POST", path, nullptr, nullptr, nullptr,
                                         INTERNET_FLAG_EXISTING_CONNECT | flags, 1);
        EXPECT_NE(req, nullptr);
        const char16_t* header = u"content-type: text/xml";
        EXPECT_TRUE(HttpAddRequestHeadersW(req, header, DWORD(-1), HTTP_ADDREQ_FLAG_ADD_IF_NEW));
        EXPECT_TRUE(HttpSendRequestW(req, header, DWORD(-1), const_cast<char*>(body.data()), DWORD(body.size())))
            << GetLastError();
        return req;
    }

    static inline fs::path s_root;
    static inline pid_t s_pid = -1;
    static inline int s_stdin = -1;
    static inline INTERNET_PORT s_ftpPort = 0;
    static inline INTERNET_PORT s_httpPort = 0;
    HINTERNET m_session = nullptr;
};

TEST_F(WinInet, FtpRoundTripsBytesInPassiveMode)
{
    EXPECT_EQ(InternetSetStatusCallbackW(m_session, OnStatus), nullptr);
    HINTERNET conn = InternetConnectW(m_session, u"127.0.0.1", s_ftpPort, u"user", u"secret", INTERNET_SERVICE_FTP,
                                      INTERNET_FLAG_PASSIVE, 7);
    ASSERT_NE(conn, nullptr) << GetLastError();
    std::vector<DWORD> seen;
    for (const Status& s : g_statuses) {
        seen.push_back(s.status);
        EXPECT_EQ(s.context, 7u);
    }
    EXPECT_EQ(seen, (std::vector<DWORD>{10, 11, 20, 21}));
    EXPECT_EQ(g_statuses.back().info, "127.0.0.1:" + std::to_string(s_ftpPort));

    char16_t dir[MAX_PATH];
    DWORD len = MAX_PATH;
    ASSERT_TRUE(FtpGetCurrentDirectoryW(conn, dir, &len));
    EXPECT_EQ(std::u16string(dir), u"/");

    std::string bytes(300 * 1024 + 17, '\0');
    std::mt19937 rng(42);
    for (char& c : bytes)
        c = char(rng());
    HINTERNET up = FtpOpenFileW(conn, u"sub/data file.bin", GENERIC_WRITE, FTP_TRANSFER_TYPE_BINARY, 7);
    ASSERT_NE(up, nullptr) << GetLastError();
    EXPECT_EQ(FtpOpenFileW(conn, u"sub/other.bin", GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 7), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FTP_TRANSFER_IN_PROGRESS));
    const int handovers = qvinet::Transfer::UploadHandoversForTesting();
    for (size_t off = 0; off < bytes.size(); off += 1024) {
        DWORD n = DWORD(std::min<size_t>(1024, bytes.size() - off)), written = 0;
        ASSERT_TRUE(InternetWriteFile(up, bytes.data() + off, n, &written));
        ASSERT_EQ(written, n);
    }
    ASSERT_TRUE(InternetCloseHandle(up));
    EXPECT_EQ(ReadFile(s_root / "sub" / "data file.bin"), bytes);
    // The 1 KB writes reach curl in batches (the rest when the handle closes), not one by one.
    EXPECT_LE(qvinet::Transfer::UploadHandoversForTesting() - handovers, 20);

    HINTERNET down = FtpOpenFileW(conn, u"/sub/data file.bin", GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 7);
    ASSERT_NE(down, nullptr) << GetLastError();
    DWORD avail = 0;
    EXPECT_TRUE(InternetQueryDataAvailable(down, &avail, 0, 0));
    EXPECT_GT(avail, 0u);
    EXPECT_EQ(Body(down), bytes);
    InternetCloseHandle(down);

    WIN32_FIND_DATAW found{};
    HINTERNET find = FtpFindFirstFileW(conn, u"sub/*.bin", &found, INTERNET_FLAG_RELOAD, 7);
    ASSERT_NE(find, nullptr) << GetLastError();
    EXPECT_EQ(std::u16string(found.cFileName), u"data file.bin");
    EXPECT_EQ(found.nFileSizeLow, DWORD(bytes.size()));
    EXPECT_FALSE(InternetFindNextFileW(find, &found));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
    InternetCloseHandle(find);
    // A file's own path gives that file, as the transfer dialog asks for the size.
    find = FtpFindFirstFileW(conn, u"sub/data file.bin", &found, INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 7);
    ASSERT_NE(find, nullptr) << GetLastError();
    EXPECT_EQ(std::u16string(found.cFileName), u"data file.bin");
    EXPECT_EQ(found.nFileSizeLow, DWORD(bytes.size()));
    InternetCloseHandle(find);
    find = FtpFindFirstFileW(conn, u"/", &found, 0, 7);
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(std::u16string(found.cFileName), u"sub");
    EXPECT_EQ(found.dwFileAttributes, DWORD(FILE_ATTRIBUTE_DIRECTORY));
    InternetCloseHandle(find);
    EXPECT_EQ(FtpFindFirstFileW(conn, u"missing/*", &found, 0, 7), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));

    ASSERT_TRUE(FtpCommandW(conn, FALSE, FTP_TRANSFER_TYPE_BINARY, u"REST 100", 0, nullptr));
    DWORD error = 0, size = 0;
    EXPECT_FALSE(InternetGetLastResponseInfoW(&error, nullptr, &size));
    std::u16string reply(size, u'\0');
    ASSERT_TRUE(InternetGetLastResponseInfoW(&error, reply.data(), &size));
    EXPECT_EQ(reply.substr(0, 3), u"350");

    // Renaming replaces an existing name; a missing source is the server's refusal.
    { std::ofstream(s_root / "sub" / "old.bin") << "old"; }
    ASSERT_TRUE(FtpRenameFileW(conn, u"sub/data file.bin", u"sub/old.bin"));
    EXPECT_EQ(ReadFile(s_root / "sub" / "old.bin"), bytes);
    EXPECT_FALSE(FtpRenameFileW(conn, u"sub/data file.bin", u"sub/x.bin"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INTERNET_EXTENDED_ERROR));
    // Relative names start at the log-on folder even after a transfer inside "sub".
    HINTERNET again = FtpOpenFileW(conn, u"sub/old.bin", GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 7);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Body(again), bytes);
    InternetCloseHandle(again);
    ASSERT_TRUE(FtpRenameFileW(conn, u"sub/old.bin", u"sub/data file.bin"));
    ASSERT_TRUE(FtpDeleteFileW(conn, u"sub/data file.bin"));
    EXPECT_FALSE(fs::exists(s_root / "sub" / "data file.bin"));
    EXPECT_FALSE(FtpDeleteFileW(conn, u"sub/data file.bin"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INTERNET_EXTENDED_ERROR));
    EXPECT_FALSE(FtpCommandW(conn, FALSE, 0, u"NOOP\r\nDELE x", 0, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(InternetCloseHandle(conn));
    EXPECT_FALSE(InternetCloseHandle(conn));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(WinInet, FtpLogOnFailuresAndAnonymous)
{
    EXPECT_EQ(InternetConnectW(m_session, u"127.0.0.1", s_ftpPort, u"user", u"wrong", INTERNET_SERVICE_FTP,
                               INTERNET_FLAG_PASSIVE, 0),
              nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INTERNET_LOGIN_FAILURE));
    EXPECT_EQ(InternetConnectW(m_session, u"127.0.0.1", ClosedPort(), u"user", u"secret", INTERNET_SERVICE_FTP,
                               INTERNET_FLAG_PASSIVE, 0),
              nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INTERNET_CANNOT_CONNECT));
    HINTERNET anon = InternetConnectW(m_session, u"127.0.0.1", s_ftpPort, nullptr, nullptr, INTERNET_SERVICE_FTP,
                                      INTERNET_FLAG_PASSIVE, 0);
    ASSERT_NE(anon, nullptr) << GetLastError();
    // Anonymous users may read but not write.
    EXPECT_EQ(FtpOpenFileW(anon, u"sub/anon.bin", GENERIC_WRITE, FTP_TRANSFER_TYPE_BINARY, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INTERNET_EXTENDED_ERROR));
    InternetCloseHandle(anon);
}

TEST_F(WinInet, PostFollowsRedirectOnlyWhenAllowed)
{
    HINTERNET conn = InternetConnectW(m_session, u"127.0.0.1", s_httpPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1);
    ASSERT_NE(conn, nullptr);
    HINTERNET req = Post(conn, u"/redirect", INTERNET_FLAG_NO_AUTO_REDIRECT, "<a/>");
    DWORD status = 0, len = sizeof status;
    ASSERT_TRUE(HttpQueryInfoW(req, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &len, nullptr));
    EXPECT_EQ(status, 302u);
    const std::string raw = Query(req, HTTP_QUERY_RAW_HEADERS_CRLF);
    EXPECT_EQ(raw.rfind("HTTP/1.1 302", 0), 0u) << raw;
    EXPECT_NE(raw.find("\r\nLocation: /target\r\n"), std::string::npos) << raw;
    EXPECT_EQ(raw.substr(raw.size() - 4), "\r\n\r\n");
    EXPECT_EQ(Body(req), "moved");
    InternetCloseHandle(req);

    req = Post(conn, u"/redirect", 0, "<a/>");
    EXPECT_EQ(Query(req, HTTP_QUERY_STATUS_CODE), "200");
    EXPECT_EQ(Body(req), "target");
    InternetCloseHandle(req);

    req = Post(conn, u"/echo", 0, "<request>\xC3\xA9</request>");
    EXPECT_EQ(Query(req, HTTP_QUERY_CONTENT_LENGTH), "25");
    char16_t custom[64] = u"X-Content-Type";
    len = sizeof custom;
    ASSERT_TRUE(HttpQueryInfoW(req, HTTP_QUERY_CUSTOM, custom, &len, nullptr));
    EXPECT_EQ(std::u16string(custom), u"text/xml");
    EXPECT_EQ(Query(req, HTTP_QUERY_LOCATION), "<none>");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_HTTP_HEADER_NOT_FOUND));
    EXPECT_EQ(Body(req), "got:<request>\xC3\xA9</request>");
    InternetCloseHandle(conn); // closes the request with it
    DWORD got = 0;
    char c;
    EXPECT_FALSE(InternetReadFile(req, &c, 1, &got));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(WinInet, ClosedPortGivesTheConnectError)
{
    HINTERNET conn = InternetConnectW(m_session, u"127.0.0.1", ClosedPort(), nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    ASSERT_NE(conn, nullptr);
    HINTERNET req = HttpOpenRequestW(conn, u"GET", u"/", nullptr, nullptr, nullptr, 0, 0);
    EXPECT_FALSE(HttpSendRequestW(req, nullptr, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INTERNET_CANNOT_CONNECT));
    const std::u16string url = u"http://127.0.0.1:" + qvwin::FromUtf8(std::to_string(ClosedPort())) + u"/";
    EXPECT_EQ(InternetOpenUrlW(m_session, url.c_str(), nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INTERNET_CANNOT_CONNECT));
    EXPECT_EQ(InternetOpenUrlW(m_session, u"gopher://127.0.0.1/", nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INTERNET_UNRECOGNIZED_SCHEME));
    InternetCloseHandle(conn);
}

TEST_F(WinInet, OpenUrlReadsWholeBodiesAndHonoursProxyModes)
{
    const std::string base = "http://127.0.0.1:" + std::to_string(s_httpPort);
    HINTERNET h = InternetOpenUrlW(m_session, qvwin::FromUtf8(base + "/big").c_str(), nullptr, 0,
                                   INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 1);
    ASSERT_NE(h, nullptr) << GetLastError();
    std::string expected;
    for (int i = 0; i < 1000; ++i)
        for (int b = 0; b < 256; ++b)
            expected += char(b);
    EXPECT_EQ(Body(h), expected);
    InternetCloseHandle(h);

    // The proxy list, the environment's proxy, and no proxy at all.
    const std::u16string proxy = u"http=127.0.0.1:" + qvwin::FromUtf8(std::to_string(s_httpPort));
    const std::u16string far = u"http://far.example.invalid/page";
    ::setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(s_httpPort)).c_str(), 1);
    struct Case {
        DWORD access;
        const char16_t* list;
        const char* body;
    } cases[] = {{INTERNET_OPEN_TYPE_PROXY, proxy.c_str(), "proxied http://far.example.invalid/page"},
                 {INTERNET_OPEN_TYPE_PRECONFIG, nullptr, "proxied http://far.example.invalid/page"},
                 {INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.access);
        HINTERNET s = InternetOpenW(u"QvTest", c.access, c.list, nullptr, 0);
        ASSERT_NE(s, nullptr);
        HINTERNET page = InternetOpenUrlW(s, far.c_str(), nullptr, 0, 0, 0);
        if (c.body) {
            ASSERT_NE(page, nullptr) << GetLastError();
            EXPECT_EQ(Body(page), c.body);
        } else {
            EXPECT_EQ(page, nullptr);
            EXPECT_EQ(GetLastError(), DWORD(ERROR_INTERNET_NAME_NOT_RESOLVED));
        }
        InternetCloseHandle(s);
    }
    ::unsetenv("http_proxy");
}

TEST_F(WinInet, CertificatesAreVerified)
{
    if (!fs::exists("/usr/bin/openssl"))
        GTEST_SKIP() << "/usr/bin/openssl is needed to make a certificate";
    const fs::path dir = s_root / "tls";
    fs::create_directories(dir);
    const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
    ASSERT_EQ(std::system(("/usr/bin/openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" +
                           key + "' -out '" + cert + "' >/dev/null 2>&1")
                              .c_str()),
              0);
    const std::string script = "import http.server, ssl, sys\n"
                               "s = http.server.HTTPServer(('127.0.0.1', 0), http.server.SimpleHTTPRequestHandler)\n"
                               "c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); c.load_cert_chain(sys.argv[1], sys.argv[2])\n"
                               "s.socket = c.wrap_socket(s.socket, server_side=True)\n"
                               "print(s.server_address[1], flush=True)\n"
                               "s.handle_request()\n";
    std::ofstream(dir / "tls.py") << script;
    FILE* p = ::popen(("/usr/bin/python3 '" + (dir / "tls.py").string() + "' '" + cert + "' '" + key + "'").c_str(), "r");
    ASSERT_NE(p, nullptr);
    unsigned port = 0;
    ASSERT_EQ(std::fscanf(p, "%u", &port), 1);
    const std::u16string url = u"https://127.0.0.1:" + qvwin::FromUtf8(std::to_string(port)) + u"/";
    EXPECT_EQ(InternetOpenUrlW(m_session, url.c_str(), nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INTERNET_INVALID_CA));
    ::pclose(p); // the server ends after the one refused handshake
}

TEST_F(WinInet, StalledTransfersEndByTimeOutOrByClosingTheSession)
{
    // The receive time-out ends a transfer that stalls.
    DWORD ms = 1000;
    EXPECT_TRUE(InternetSetOptionW(m_session, INTERNET_OPTION_RECEIVE_TIMEOUT, &ms, sizeof ms));
    EXPECT_FALSE(InternetSetOptionW(m_session, 77, &ms, sizeof ms));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INTERNET_INVALID_OPTION));
    const std::u16string url = u"http://127.0.0.1:" + qvwin::FromUtf8(std::to_string(s_httpPort)) + u"/stall";
    HINTERNET file = InternetOpenUrlW(m_session, url.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 1);
    ASSERT_NE(file, nullptr);
    char buf[2000];
    DWORD got = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(InternetReadFile(file, buf, 10, &got));
    EXPECT_FALSE(InternetReadFile(file, buf, sizeof buf, &got));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    InternetCloseHandle(file);

    // Closing the session on another thread cancels the transfer within a fraction of a second.
    HINTERNET session = InternetOpenW(u"QvTest", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    file = InternetOpenUrlW(session, url.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 1);
    ASSERT_NE(file, nullptr);
    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        InternetCloseHandle(session);
    });
    EXPECT_TRUE(InternetReadFile(file, buf, 10, &got));
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(InternetReadFile(file, buf, sizeof buf, &got));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INTERNET_OPERATION_CANCELLED));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(800));
    closer.join();
}

TEST_F(WinInet, CommandIsFoundByName)
{
    HMODULE module = LoadLibraryW(u"wininet.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_NE(GetProcAddress(module, "FtpCommandW"), nullptr);
    EXPECT_EQ(InternetAttemptConnect(0), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(InternetSetStatusCallbackW(reinterpret_cast<HINTERNET>(uintptr_t(0xdead)), OnStatus),
              INTERNET_INVALID_STATUS_CALLBACK);
    EXPECT_EQ(InternetOpenW(u"x", INTERNET_OPEN_TYPE_PROXY, nullptr, nullptr, 0), nullptr);
}

} // namespace
