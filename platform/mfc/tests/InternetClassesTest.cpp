/*
 * Checks URL splitting without a network, then runs the FTP and HTTP session classes against local
 * servers in a child process. The suite setup starts a Python script and reads two port numbers
 * from its output. If that does not succeed the ports stay zero and the fixture's tests are
 * skipped. The tests reach the servers through a session, then a connection, then a request or a
 * file search.
 */
#include "platform/mfc/AfxInet.h"

#include "platform/win/WinError.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Table of URLs with the parts expected from each. A missing port comes from the scheme (21 for
// ftp, 80 for http), a missing path becomes "/", and a fragment is dropped. Port 99999 does not
// fit 16 bits and fails. For failing rows only the return value is compared.
TEST(AfxParseURL, SplitsUrls)
{
    struct Case {
        const char16_t* url;
        BOOL ok;
        DWORD service;
        const char16_t* server;
        const char16_t* object;
        INTERNET_PORT port;
    } cases[] = {
        {u"ftp://ftp.example.com/", TRUE, AFX_INET_SERVICE_FTP, u"ftp.example.com", u"/", 21},
        {u"ftp://user:pw@host:2121/pub/a.qzw", TRUE, AFX_INET_SERVICE_FTP, u"host", u"/pub/a.qzw", 2121},
        {u"http://server/cgi?x=1#top", TRUE, AFX_INET_SERVICE_HTTP, u"server", u"/cgi?x=1", 80},
        {u"HTTPS://server:8443", TRUE, AFX_INET_SERVICE_HTTPS, u"server", u"/", 8443},
        {u"file:///home/a.txt", TRUE, AFX_INET_SERVICE_FILE, u"", u"/home/a.txt", 0},
        {u"gopher://server/", TRUE, AFX_INET_SERVICE_UNK, u"server", u"/", 0},
        {u"ftp.example.com", FALSE, AFX_INET_SERVICE_UNK, u"", u"", 0},
        {u"http://server:99999/", FALSE, AFX_INET_SERVICE_UNK, u"", u"", 0},
        {u"http:///nohost", FALSE, AFX_INET_SERVICE_UNK, u"", u"", 0},
    };
    for (const Case& c : cases) {
        // Start values that differ from the expected results: a parse that left the port untouched
        // would show 9, which no row expects.
        DWORD service = 77;
        CString server, object;
        INTERNET_PORT port = 9;
        EXPECT_EQ(AfxParseURL(c.url, service, server, object, port), c.ok) << CStringA(c.url).GetString();
        if (!c.ok)
            continue;
        EXPECT_EQ(service, c.service);
        EXPECT_EQ(server, c.server);
        EXPECT_EQ(object, c.object);
        EXPECT_EQ(port, c.port);
    }
}

// The WinINet tests' servers: FTP and HTTP on 127.0.0.1, stopped at the end of the suite.
class InternetClasses : public ::testing::Test {
protected:
    // Runs once before the suite's first test. Each early return leaves the ports at zero, which
    // SetUp() turns into a skip.
    static void SetUpTestSuite()
    {
        if (!fs::exists("/usr/bin/python3") || std::system("/usr/bin/python3 -c 'import pyftpdlib' 2>/dev/null") != 0)
            return;
        // The process id keeps the directories of concurrent runs apart.
        s_root = fs::temp_directory_path() / ("qv_mfcinet_" + std::to_string(::getpid()));
        fs::create_directories(s_root / "pub" / "docs");
        // These 7 bytes are the file length the FTP listing test expects.
        std::ofstream(s_root / "pub" / "docs" / "a.qzw") << "content";
        // One pipe per direction; index 0 is the read end and index 1 the write end.
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
            return;
        s_pid = ::fork();
        // The child puts the pipe ends in place of its standard input and output, then becomes the
        // script. _exit is reached only if execl fails, and it leaves without running the exit
        // handlers inherited from the test program.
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
        // Kept open while the suite runs; closing it in the teardown gives the child end of file
        // on its input.
        s_stdin = toChild[1];
        FILE* out = ::fdopen(fromChild[0], "r");
        unsigned ftp = 0, http = 0;
        // Blocks until the script has printed both ports or its output ends. In the latter case
        // fewer than two values are read and the ports stay zero.
        if (out && std::fscanf(out, "%u %u", &ftp, &http) == 2) {
            s_ftpPort = INTERNET_PORT(ftp);
            s_httpPort = INTERNET_PORT(http);
        }
    }
    static void TearDownTestSuite()
    {
        // The guard is essential: kill() with -1 would signal every process the user may signal.
        // waitpid() then collects the child so that no zombie remains.
        if (s_pid > 0) {
            ::close(s_stdin);
            ::kill(s_pid, SIGTERM);
            ::waitpid(s_pid, nullptr, 0);
        }
        // With an error code remove_all does not throw, so a failed removal cannot disturb the
        // teardown.
        std::error_code ec;
        fs::remove_all(s_root, ec);
    }
    void SetUp() override
    {
        // The FTP port stands for both servers, as the two are set together.
        if (!s_ftpPort)
            GTEST_SKIP() << "/usr/bin/python3 with pyftpdlib is needed for the servers";
    }

    static inline fs::path s_root;
    static inline pid_t s_pid = -1;
    static inline int s_stdin = -1;
    static inline INTERNET_PORT s_ftpPort = 0;
    static inline INTERNET_PORT s_httpPort = 0;
};

TEST_F(InternetClasses, FtpBrowsingListsFoldersAndFiles)
{
    CInternetSession session(u"QvTest", 1, INTERNET_OPEN_TYPE_PRECONFIG);
    CFtpConnection* conn = session.GetFtpConnection(u"127.0.0.1", u"user", u"secret", s_ftpPort, TRUE);
    CString dir;
    ASSERT_TRUE(conn->GetCurrentDirectory(dir));
    EXPECT_EQ(dir, u"/");
    // One finder serves three searches in a row; each FindFile() starts afresh, and FindNextFile()
    // must follow before the entry is read.
    CFtpFileFind find(conn, 1);
    ASSERT_TRUE(find.FindFile(u"/pub/docs/*", INTERNET_FLAG_RELOAD));
    EXPECT_FALSE(find.FindNextFile()); // the only entry is also the last
    EXPECT_EQ(find.GetFileName(), u"a.qzw");
    EXPECT_FALSE(find.IsDirectory());
    EXPECT_EQ(find.GetLength(), 7u);
    EXPECT_EQ(find.GetFileURL(), u"ftp://127.0.0.1/pub/docs/a.qzw");
    ASSERT_TRUE(find.FindFile(u"/*"));
    find.FindNextFile();
    EXPECT_EQ(find.GetFileName(), u"pub");
    EXPECT_TRUE(find.IsDirectory());
    EXPECT_FALSE(find.FindFile(u"/nothing/*"));
    delete conn;

    try {
        // The login takes place inside this call, so the wrong password raises the exception here
        // and no connection is returned.
        session.GetFtpConnection(u"127.0.0.1", u"user", u"bad", s_ftpPort, TRUE);
        ADD_FAILURE() << "no exception";
    } catch (CInternetException* e) {
        EXPECT_EQ(e->m_dwError, DWORD(ERROR_INTERNET_LOGIN_FAILURE));
        char16_t text[1024];
        EXPECT_TRUE(e->GetErrorMessage(text, 1024));
        e->Delete();
    }
}

TEST_F(InternetClasses, PostRequestAsTheMessagingExchangeDoes)
{
    CInternetSession session(u"MCX", 1, INTERNET_OPEN_TYPE_PRECONFIG);
    EXPECT_TRUE(session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, 5000));
    // An option number that is not known is refused by return value, not by an exception.
    EXPECT_FALSE(session.SetOption(99, 1));
    CHttpConnection* conn = session.GetHttpConnection(u"127.0.0.1", s_httpPort);
    // Without the no-redirect flag the 302 would be followed, and neither the status nor the
    // Location header checked below would be seen.
    CHttpFile* file = conn->OpenRequest(CHttpConnection::HTTP_VERB_POST, u"/redirect", nullptr, 1, nullptr, nullptr,
                                        INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_NO_AUTO_REDIRECT);
    const char16_t* header = u"content-type: text/xml";
    EXPECT_TRUE(file->AddRequestHeaders(header));
    std::string body = "<request/>";
    ASSERT_TRUE(file->SendRequest(header, 0, body.data(), DWORD(body.size())));
    DWORD status = 0;
    ASSERT_TRUE(file->QueryInfoStatusCode(status));
    EXPECT_EQ(status, 302u);
    CString raw;
    ASSERT_TRUE(file->QueryInfo(HTTP_QUERY_RAW_HEADERS_CRLF, raw));
    EXPECT_GE(raw.Find(u"Location: /target\r\n"), 0);
    delete file;

    // The connection outlives the deleted request and carries a second one.
    file = conn->OpenRequest(u"POST", u"/echo");
    file->SendRequest(header, 0, body.data(), DWORD(body.size()));
    CString length;
    ASSERT_TRUE(file->QueryInfo(HTTP_QUERY_CONTENT_LENGTH, length));
    // The reply is "got:" and the 10-byte body, 4 + 10 = 14.
    EXPECT_EQ(length, u"14");
    char buf[64] = {};
    EXPECT_EQ(file->Read(buf, sizeof buf), 14u);
    EXPECT_EQ(std::string(buf), "got:<request/>");
    // Once the body is used up, a read returns 0.
    EXPECT_EQ(file->Read(buf, sizeof buf), 0u);
    delete file;
    delete conn;

    // A refused connection raises the exception with the Windows error.
    CHttpConnection* closed = session.GetHttpConnection(u"127.0.0.1", 1);
    // Creating the connection and the request succeeds even though the port refuses; the failure
    // surfaces in SendRequest(), so only that call is in the try block.
    CHttpFile* request = closed->OpenRequest(u"GET", u"/");
    try {
        request->SendRequest();
        ADD_FAILURE() << "no exception";
    } catch (CInternetException* e) {
        EXPECT_EQ(e->m_dwError, DWORD(ERROR_INTERNET_CANNOT_CONNECT));
        e->Delete();
    }
    // The request goes before the connection it was opened on.
    delete request;
    delete closed;
}

} // namespace
