// FTP settings, the transfer dialog and its worker, the folder browser and web open and save,
// against pyftpdlib on 127.0.0.1 (the WinINet tests' servers), started and stopped here.
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/web/FTPBrowseDlg.h"
#include "libs/qvcore/web/FTPOptDlg.h"
#include "libs/qvcore/web/FTPTransferDlg.h"
#include "libs/qvcore/web/WebOpenSave.h"

#include "libs/qvcore/tests/FrameworkTestSupport.h"
#include "libs/qvcore/tests/ServicesTestSupport.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/win/Atom.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "platform/win/Sync.h"
#include "platform/win/Time.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string rather than an error, so a missing result
// shows up as a failed comparison in the calling test.
std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An existing file is replaced. The stream is a temporary, so it is flushed and closed by the end
// of the statement and the next line may already use the file.
void WriteAll(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

// The same size and seed give the same bytes on each run. The content has no simple pattern, so a
// block that is lost, repeated or out of place during a transfer changes the comparison.
std::string Bytes(size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    std::mt19937 rng(seed);
    for (char& c : bytes)
        c = char(rng());
    return bytes;
}

// The tests work with Linux paths, while the dialogs and settings take their local file in the
// Windows form. Local paths handed to them or compared with theirs go through here.
CString Win(const fs::path& p) { return CString(qvwin::FromLinuxPath(p.string()).c_str()); }

// Files left beside a destination (temporary copies), besides the names given.
std::vector<std::string> Others(const fs::path& folder, std::initializer_list<std::string> names)
{
    // The order follows the directory listing and is unspecified; callers check only whether the
    // result is empty.
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string n = e.path().filename().string();
        if (std::find(names.begin(), names.end(), n) == names.end())
            out.push_back(n);
    }
    return out;
}

// The key and the name together form Software\Orvanta 5.0\QvCoreWebTest, which two tests open
// directly with RegOpenKeyExW. Changing either string here means changing those paths too.
class CWebApp : public CQVApp {
public:
    CWebApp()
    {
        m_pszAppName = u"QvCoreWebTest";
        SetRegistryKey(u"Orvanta 5.0");
    }
};

// A transfer dialog whose state the tests may read and whose window they may reach.
class CProbeTransferDlg : public CFTPTransferDlg {
public:
    using CFTPTransferDlg::CFTPTransferDlg;
    // Atomic because the cancel test reads it from a second thread while the dialog's thread
    // writes it. It is null until OnInitDialog has run.
    std::atomic<HWND> window{nullptr};
    // In bytes per second: a setting of 5 KB/s reads as 5120.
    double Limit() const { return m_dLimit; }
    BOOL OnInitDialog() override
    {
        // The base class finishes its set-up first, so whoever sees the handle in window finds an
        // initialised dialog behind it.
        const BOOL r = CFTPTransferDlg::OnInitDialog();
        window = m_hWnd;
        return r;
    }
};

// One server process serves the whole suite, while each test gets its own pub and local folders
// below s_root. An s_port of 0 means that no server is running, and tests that need one are
// skipped.
class WebTransfer : public ::testing::Test {
protected:
    // Starts the server script as a child with pipes on its standard input and output, then reads
    // the two port numbers it prints. Each early return leaves s_port at 0, so a machine without
    // Python or pyftpdlib skips tests instead of failing them.
    static void SetUpTestSuite()
    {
        if (!fs::exists("/usr/bin/python3") || std::system("/usr/bin/python3 -c 'import pyftpdlib' 2>/dev/null") != 0)
            return;
        // The process id in the name keeps test programs that run at the same time out of each
        // other's folders.
        s_root = fs::temp_directory_path() / ("qvcore_ftp_" + std::to_string(::getpid()));
        fs::create_directories(s_root);
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
            return;
        // Both pipes must exist before the fork so that parent and child share them. If the fork
        // fails, s_pid is -1 and the parent's path runs on: with the write end closed the read
        // below meets the end of the pipe, and s_port stays 0.
        s_pid = ::fork();
        // The child puts the pipes on descriptors 0 and 1 and becomes the server. If the exec
        // fails, _exit ends it at once, without running the exit handlers copied from the test
        // program or going on into the tests.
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
        // Held open for as long as the server should run; TearDownTestSuite closes it.
        s_stdin = toChild[1];
        FILE* out = ::fdopen(fromChild[0], "r");
        unsigned ftp = 0, http = 0;
        // This read blocks until the server has printed its ports, so no test starts before they
        // are known. Both numbers must parse, though only the first, the FTP port, is kept.
        if (out && std::fscanf(out, "%u %u", &ftp, &http) == 2)
            s_port = WORD(ftp);
    }
    static void TearDownTestSuite()
    {
        // The test for a positive id matters: after a failed or skipped start s_pid is -1, and
        // kill with -1 would signal every process the user may signal. Waiting for the child reaps
        // it and makes sure it has ended before its folder is removed.
        if (s_pid > 0) {
            ::close(s_stdin);
            ::kill(s_pid, SIGTERM);
            ::waitpid(s_pid, nullptr, 0);
            s_pid = -1;
        }
        // With the error_code overload a failed removal does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(s_root, ec);
    }
    void SetUp() override
    {
        // The dialog script and the captured texts are shared by all tests, so steps or messages
        // left by an earlier one must not be taken for this one's.
        HeadlessScriptSetForTesting({});
        MessageCapture::Texts().clear();
        for (const char* sub : {"pub", "local"}) {
            fs::remove_all(s_root / sub);
            fs::create_directories(s_root / sub);
        }
        m_local = s_root / "local";
    }
    void TearDown() override { HeadlessScriptSetForTesting({}); }
    bool NeedServer()
    {
        if (s_port == 0)
            return false;
        return true;
    }
    INT_PTR Run(CProbeTransferDlg& dlg) { return dlg.DoModal(); }

    // Static because GoogleTest builds a new fixture object for each test, while the server and
    // its folder last for the suite. The members below are made anew each time.
    static inline fs::path s_root;
    static inline pid_t s_pid = -1;
    static inline int s_stdin = -1;
    static inline WORD s_port = 0;

    TempConfigDir m_registry;
    qvcoretest::LanguageScope m_language;
    fs::path m_local;
};

// A macro rather than a function, because GTEST_SKIP returns from the function it stands in;
// inside a helper it would leave only the helper and the test would run on. Use it before anything
// else in the test body.
#define REQUIRE_SERVER()                                                                                         \
    if (!NeedServer())                                                                                           \
    GTEST_SKIP() << "/usr/bin/python3 with pyftpdlib is needed for the FTP server"

TEST_F(WebTransfer, SettingsDefaultPerDirectoryAndThePasswordIsStoredProtected)
{
    CWebApp app;
    CString user, password, local, remote, server, proxy;
    unsigned port = 0, portProxy = 0;
    // Each start value differs from the default expected below, for example useProxy 1 against 0
    // and limit -1 against 0, so an output that is never written is noticed.
    int binary = 0, preconfig = 0, pasv = 0, useProxy = 1, prompt = 0, limit = -1;
    // The first argument picks the set, FALSE for upload and TRUE for download. With nothing
    // stored yet the call still succeeds and delivers the defaults.
    ASSERT_TRUE(CFTPOptDlg::ReadVarsFromRegistry(FALSE, user, password, local, remote, server, port, binary, preconfig,
                                                 pasv, useProxy, proxy, portProxy, prompt, limit));
    EXPECT_EQ(user, u"anonymous");
    // Only the shape of the default password is pinned, its length and an @ sign, not its text.
    EXPECT_EQ(password.GetLength(), 19);
    EXPECT_NE(password.Find(u'@'), -1);
    EXPECT_TRUE(server.IsEmpty()); // no public server is built in
    EXPECT_EQ(port, 21u);
    EXPECT_EQ(portProxy, 21u);
    EXPECT_EQ(std::vector<int>({binary, preconfig, pasv, useProxy, prompt, limit}),
              std::vector<int>({1, 1, 1, 0, 1, 0}));

    // The ports, passive mode, proxy use, prompt and limit all differ from the defaults, so a
    // value that was not stored would come back as its default and fail below.
    ASSERT_TRUE(CFTPOptDlg::WriteVarsToRegistry(TRUE, u"user", u"s3cret-pw", u"/l", u"r", u"host", 2121, 1, 0, 0, 1,
                                                u"proxy:8080", 3128, 0, 500));
    ASSERT_TRUE(CFTPOptDlg::ReadVarsFromRegistry(TRUE, user, password, local, remote, server, port, binary, preconfig,
                                                 pasv, useProxy, proxy, portProxy, prompt, limit));
    EXPECT_EQ(password, u"s3cret-pw");
    EXPECT_EQ(std::vector<CString>({user, local, remote, server, proxy}),
              std::vector<CString>({u"user", u"/l", u"r", u"host", u"proxy:8080"}));
    EXPECT_EQ(std::vector<int>({int(port), binary, preconfig, pasv, useProxy, int(portProxy), prompt, limit}),
              std::vector<int>({2121, 1, 0, 0, 1, 3128, 0, 500}));
    // The upload set is untouched by the download set.
    ASSERT_TRUE(CFTPOptDlg::ReadVarsFromRegistry(FALSE, user, password, local, remote, server, port, binary,
                                                 preconfig, pasv, useProxy, proxy, portProxy, prompt, limit));
    EXPECT_EQ(user, u"anonymous");
    EXPECT_EQ(port, 21u);

    // Stored as a binary value without the clear text.
    HKEY key = nullptr;
    // Write access is needed as well, because the same key later receives a plain-text password.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\QvCoreWebTest\\FTPDLGVarsDownload", 0,
                            KEY_READ | KEY_WRITE, &key),
              ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    // A null buffer asks only for the size, which then sizes the string for the second call.
    ASSERT_EQ(RegQueryValueExW(key, u"Password", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    std::string stored(size, '\0');
    RegQueryValueExW(key, u"Password", nullptr, &type, reinterpret_cast<BYTE*>(stored.data()), &size);
    EXPECT_EQ(type, DWORD(REG_BINARY));
    // The five bytes are the start of the password in UTF-16: s, 0, 3, 0, c. The length must be
    // given, since the string would otherwise end at the first zero byte. Each zero is written
    // with three octal digits so that the 3 after it stays a character.
    EXPECT_EQ(stored.find(std::string("s\0003\000c", 5)), std::string::npos);
    // A password stored by an older version as text is read as it is.
    const std::u16string plain = u"oldpass";
    // The size counts bytes and includes the terminator: seven characters and one zero make 16.
    ASSERT_EQ(RegSetValueExW(key, u"Password", 0, REG_SZ, reinterpret_cast<const BYTE*>(plain.c_str()),
                             DWORD((plain.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_TRUE(CFTPOptDlg::ReadVarsFromRegistry(TRUE, user, password, local, remote, server, port, binary, preconfig,
                                                 pasv, useProxy, proxy, portProxy, prompt, limit));
    EXPECT_EQ(password, u"oldpass");
}

TEST_F(WebTransfer, SettingsDialogFillsTheUploadAndChecksRequiredFields)
{
    CWebApp app;
    // The stored set has an empty server, to provoke the message, and a remote name that must give
    // way to the one taken from the local file.
    CFTPOptDlg::WriteVarsToRegistry(FALSE, u"u", u"p", u"", u"stored.qzw", u"", 21, 1, 1, 1, 0, u"", 21, 1, 0);
    // Server missing: 23557 and the dialog stays; then filled in and sent.
    HeadlessScriptSetForTesting({{u"#23127", 55141, {}}, {u"#23127", 55141, {{55129, u"ftp.example"}}}});
    MessageCapture messages;
    CFTPOptDlg dlg(Win(m_local / "Report.qzw"), FALSE);
    // A local path given to an upload wins over the stored remote name: its last component is
    // proposed instead of stored.qzw.
    EXPECT_EQ(dlg.m_strRemoteFile, u"Report.qzw");
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // One message for two presses: the first is refused for the missing server, the second passes
    // because its step fills control 55129 beforehand.
    ASSERT_EQ(MessageCapture::Texts().size(), 1u);
    EXPECT_EQ(MessageCapture::Texts()[0], u"Enter the server.");
    CString user, password, local, remote, server, proxy;
    unsigned port, portProxy;
    int binary, preconfig, pasv, useProxy, prompt, limit;
    // Accepting the dialog also writes its fields to the upload set, which is read back here.
    CFTPOptDlg::ReadVarsFromRegistry(FALSE, user, password, local, remote, server, port, binary, preconfig, pasv,
                                     useProxy, proxy, portProxy, prompt, limit);
    EXPECT_EQ(server, u"ftp.example");
    EXPECT_EQ(remote, u"Report.qzw");
    EXPECT_EQ(local, Win(m_local / "Report.qzw"));

    // The use-proxy box with the remote file empty reports 23558.
    HeadlessScriptSetForTesting({{u"#23127", 55133, {{55138, u""}, {55129, u"h"}}}, {u"#23127", IDCANCEL, {}}});
    // Without this the first text would still be the one from the first half of the test.
    MessageCapture::Texts().clear();
    CFTPOptDlg again(u"", TRUE);
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    ASSERT_FALSE(MessageCapture::Texts().empty());
    EXPECT_EQ(MessageCapture::Texts()[0], u"Enter the remote file.");
}

TEST_F(WebTransfer, DownloadAndUploadAreByteExactWithTheirTemporaryCopiesGone)
{
    REQUIRE_SERVER();
    CWebApp app;
    // Neither size is a multiple of 1 KB, so the last blocks are short, 3 and 9 bytes, and the
    // seeds differ so that the two files cannot be confused.
    const std::string down = Bytes(200 * 1024 + 3, 1), up = Bytes(150 * 1024 + 9, 2);
    WriteAll(s_root / "pub" / "in.bin", down);
    {
        // The argument after the port sets the direction, TRUE for a download and FALSE for an
        // upload. The braces destroy the dialog before its results are examined.
        CProbeTransferDlg dlg(u"", u"", Win(m_local / "in.bin"), u"pub/in.bin", u"127.0.0.1", s_port, TRUE, FALSE,
                              FALSE, TRUE, FALSE, u"", TRUE, 0);
        ASSERT_EQ(dlg.DoModal(), IDOK); // anonymous: no credentials
    }
    // Compared inside EXPECT_TRUE so that a mismatch does not print some 200 KB of binary data.
    EXPECT_TRUE(ReadAll(m_local / "in.bin") == down);
    WriteAll(m_local / "out.bin", up);
    {
        CProbeTransferDlg dlg(u"user", u"secret", Win(m_local / "out.bin"), u"pub/out.bin", u"127.0.0.1", s_port,
                              FALSE, FALSE, FALSE, TRUE, FALSE, u"", TRUE, 0);
        ASSERT_EQ(dlg.DoModal(), IDOK);
    }
    EXPECT_TRUE(ReadAll(s_root / "pub" / "out.bin") == up);
    // Each folder ends up with both files, one as a source and one as a destination; anything else
    // is a leftover temporary copy.
    EXPECT_TRUE(Others(s_root / "pub", {"in.bin", "out.bin"}).empty());
    EXPECT_TRUE(Others(m_local, {"in.bin", "out.bin"}).empty());
}

TEST_F(WebTransfer, DownloadWritesItsLocalCopyInLargeBlocks)
{
    REQUIRE_SERVER();
    CWebApp app;
    // Sizes about a batch: under one, exactly one, one and a byte, several and a part of one.
    for (size_t size : {size_t(1000), size_t(64 * 1024), size_t(64 * 1024 + 1), size_t(300 * 1024 + 7)}) {
        const std::string data = Bytes(size, unsigned(size));
        WriteAll(s_root / "pub" / "big.bin", data);
        // The counter runs on from dialog to dialog, so only the difference counts. Rounded up to
        // whole batches, the four sizes expect 1, 1, 2 and 5 writes.
        const int before = CFTPTransferDlg::LocalWritesForTesting();
        {
            // From the second size on, the local file exists already. The last argument but one is
            // FALSE, so it is replaced without a question that the empty script could not answer.
            CProbeTransferDlg dlg(u"", u"", Win(m_local / "big.bin"), u"pub/big.bin", u"127.0.0.1", s_port, TRUE, FALSE,
                                  FALSE, TRUE, FALSE, u"", FALSE, 0);
            ASSERT_EQ(dlg.DoModal(), IDOK) << size;
        }
        EXPECT_TRUE(ReadAll(m_local / "big.bin") == data) << size;
        // The dialog reads the server's file in 1 KB blocks; the local copy takes 64 KB at a time.
        EXPECT_EQ(CFTPTransferDlg::LocalWritesForTesting() - before, int((size + 64 * 1024 - 1) / (64 * 1024))) << size;
    }
}

TEST_F(WebTransfer, UploadReadsItsLocalFileInLargeBlocks)
{
    REQUIRE_SERVER();
    CWebApp app;
    for (size_t size : {size_t(1000), size_t(64 * 1024), size_t(64 * 1024 + 1), size_t(300 * 1024 + 7)}) {
        const std::string data = Bytes(size, unsigned(size) + 1);
        WriteAll(m_local / "up.bin", data);
        // As with the writes, only the difference counts. With the extra read at the end of the
        // file the four sizes expect 2, 2, 3 and 6 reads.
        const int before = CFTPTransferDlg::LocalReadsForTesting();
        {
            CProbeTransferDlg dlg(u"user", u"secret", Win(m_local / "up.bin"), u"pub/up.bin", u"127.0.0.1", s_port,
                                  FALSE, FALSE, FALSE, TRUE, FALSE, u"", FALSE, 0);
            ASSERT_EQ(dlg.DoModal(), IDOK) << size;
        }
        EXPECT_TRUE(ReadAll(s_root / "pub" / "up.bin") == data) << size;
        // The server gets 1 KB blocks; the local file is read 64 KB at a time, and once more to
        // find its end.
        EXPECT_EQ(CFTPTransferDlg::LocalReadsForTesting() - before, int((size + 64 * 1024 - 1) / (64 * 1024)) + 1)
            << size;
    }
}

TEST_F(WebTransfer, OverwriteNoAndLogOnFailureCancelAndKeepTheDestination)
{
    REQUIRE_SERVER();
    CWebApp app;
    WriteAll(s_root / "pub" / "f.bin", "new");
    WriteAll(m_local / "f.bin", "old");
    HeadlessScriptSetForTesting({{u"already exists", IDNO, {}}});
    {
        CProbeTransferDlg dlg(u"user", u"secret", Win(m_local / "f.bin"), u"pub/f.bin", u"127.0.0.1", s_port, TRUE,
                              FALSE, FALSE, TRUE, FALSE, u"", TRUE, 0);
        // Answering No ends the whole dialog with IDCANCEL; there is no separate result for a
        // refused overwrite.
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    EXPECT_EQ(ReadAll(m_local / "f.bin"), "old");
    EXPECT_EQ(ReadAll(s_root / "pub" / "f.bin"), "new");
    // The same upload, asked and refused: the server's file stays.
    HeadlessScriptSetForTesting({{u"already exists on the server", IDNO, {}}});
    {
        CProbeTransferDlg dlg(u"user", u"secret", Win(m_local / "f.bin"), u"pub/f.bin", u"127.0.0.1", s_port, FALSE,
                              FALSE, FALSE, TRUE, FALSE, u"", TRUE, 0);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    EXPECT_EQ(ReadAll(s_root / "pub" / "f.bin"), "new");

    MessageCapture messages;
    {
        // The wrong password makes the logon fail. The prompt is off here, so the failure text is
        // the only message expected.
        CProbeTransferDlg dlg(u"user", u"wrong", Win(m_local / "f.bin"), u"pub/f.bin", u"127.0.0.1", s_port, TRUE,
                              FALSE, FALSE, TRUE, FALSE, u"", FALSE, 0);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    ASSERT_EQ(MessageCapture::Texts().size(), 1u);
    // A search that may match only at position 0 works as a starts-with test; the rest of the text
    // gives the cause and is left open.
    EXPECT_EQ(MessageCapture::Texts()[0].rfind(u"The server could not be reached: ", 0), 0u);
    EXPECT_EQ(ReadAll(m_local / "f.bin"), "old");
    EXPECT_TRUE(Others(m_local, {"f.bin"}).empty());
}

TEST_F(WebTransfer, CancelMidCopyKeepsTheEarlierFileAndLeavesNoTemporaryCopy)
{
    REQUIRE_SERVER();
    CWebApp app;
    // Large enough that the copy is still going when the script turns the limit's box on (the
    // transfer starts with the dialog, before the box, and a loaded machine may run it first).
    WriteAll(s_root / "pub" / "big.bin", Bytes(16 * 1024 * 1024, 3));
    WriteAll(m_local / "big.bin", "earlier");
    // The limit (5 KB/s once its box is on) keeps the copy going while the test cancels it.
    HeadlessScriptSetForTesting({{u"#23126", 55243, {{55243, u"1"}}}});
    CProbeTransferDlg dlg(u"user", u"secret", Win(m_local / "big.bin"), u"pub/big.bin", u"127.0.0.1", s_port, TRUE,
                          FALSE, FALSE, TRUE, FALSE, u"", FALSE, 0);
    // DoModal blocks this thread, so a second one has to press Cancel. It must be running before
    // the dialog opens, and it posts the message rather than sending it, so it does not wait for
    // the dialog.
    std::thread canceller([&] {
        // Press Cancel once the temporary copy is there (it is opened before the first block
        // arrives; the copy writes 64 KB at a time, which the limit may take seconds to fill).
        // Cancel anyway after a while: a transfer left running at the limit never ends the test.
        for (int i = 0; i < 500; ++i) {
            for (const auto& e : fs::directory_iterator(m_local))
                if (e.path().filename() != "big.bin") {
                    ::PostMessageW(dlg.window, WM_COMMAND, IDCANCEL, 0);
                    return;
                }
            // 500 rounds of 10 ms give about five seconds before Cancel is pressed regardless. At
            // 5 KB/s the 16 MB file would take the better part of an hour.
            Sleep(10);
        }
        ::PostMessageW(dlg.window, WM_COMMAND, IDCANCEL, 0);
    });
    // EXPECT rather than ASSERT: an early return would destroy a thread that is not yet joined,
    // which terminates the program.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The thread uses dlg by reference and must have ended before the dialog is destroyed.
    canceller.join();
    // The constructor was given a limit of 0 and the script only switches the box on, so the 5
    // comes from the dialog itself.
    EXPECT_EQ(dlg.Limit(), 5 * 1024.0);
    EXPECT_TRUE(ReadAll(m_local / "big.bin") == "earlier");
    EXPECT_TRUE(Others(m_local, {"big.bin"}).empty());
}

TEST_F(WebTransfer, UnitChoiceSetsTheLimitAndErrorTextsFollowTheTable)
{
    REQUIRE_SERVER();
    CWebApp app;
    WriteAll(s_root / "pub" / "s.bin", "small");
    // The step selects the unit as well as switching the box on, so the same 5 now counts in units
    // of 1048576 bytes.
    HeadlessScriptSetForTesting({{u"#23126", 55243, {{55243, u"1"}, {55244, u"MB/s"}}}});
    CProbeTransferDlg dlg(u"user", u"secret", Win(m_local / "s.bin"), u"pub/s.bin", u"127.0.0.1", s_port, TRUE, FALSE,
                          FALSE, TRUE, FALSE, u"", FALSE, 0);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.Limit(), 5 * 1048576.0);

    // An empty text is a regular answer for codes without an explanation of their own.
    EXPECT_TRUE(CFTPTransferDlg::Err2Txt(12034).IsEmpty());
    EXPECT_TRUE(CFTPTransferDlg::Err2Txt(12035).IsEmpty());
    EXPECT_TRUE(CFTPTransferDlg::Err2Txt(5).IsEmpty());
    EXPECT_EQ(CFTPTransferDlg::Err2Txt(12002), u"The request has timed out.");
    EXPECT_EQ(CFTPTransferDlg::Err2Txt(12007), u"The server name could not be resolved.");
    EXPECT_EQ(CFTPTransferDlg::Err2Txt(12029), u"The attempt to connect to the server failed.");
    EXPECT_NE(CFTPTransferDlg::Err2Txt(12032).Find(u"redo the request"), -1);
    EXPECT_NE(CFTPTransferDlg::Err2Txt(12014).Find(u"password is incorrect"), -1);
    // For these codes only the presence of a text is checked; the streamed code tells which one
    // failed.
    for (DWORD code : {3u, 32u, 12001u, 12033u, 12036u, 12043u, 12110u, 12111u, 12130u, 12138u, 12150u, 12156u})
        EXPECT_FALSE(CFTPTransferDlg::Err2Txt(code).IsEmpty()) << code;
}

// The main window's side of web open: takes the file named by the atom, as the frame does.
class COpenReceiver : public CWnd {
public:
    // Filled by WindowProc, which runs on the thread that made the window. The tests read it on
    // that same thread, so it needs no lock.
    std::vector<std::u16string> opened;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The message number is obtained by a call at run time, so it cannot be a case label.
        if (message == CQVMDIFrame::GetOpenFileMessage()) {
            WCHAR name[261] = {};
            // The name must be copied out before the atom is deleted. Deleting it is the
            // receiver's duty; the sender hands the atom over with the message.
            const UINT length = ::GlobalGetAtomNameW(ATOM(lParam), name, 261);
            ::GlobalDeleteAtom(ATOM(lParam));
            opened.emplace_back(name, length);
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Serves the exchange threads' sent messages until `done` holds or 20 s pass.
template <typename Done>
bool PumpUntil(Done done)
{
    // The limit turns an exchange that never finishes into a failed expectation instead of a hung
    // test.
    const ULONGLONG until = GetTickCount64() + 20000;
    while (!done() && GetTickCount64() < until) {
        MSG msg;
        // PeekMessage also delivers messages sent from other threads, straight to the window
        // procedure. Without this call a thread that sends to the main window would stay blocked.
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        Sleep(5);
    }
    // Asked once more, so a condition that came true just as the time ran out still counts.
    return done();
}

TEST_F(WebTransfer, WebOpenDownloadsTwoSideBySideAndHandsEachFileToTheMainWindow)
{
    REQUIRE_SERVER();
    CWebApp app;
    WriteAll(s_root / "pub" / "doc.qzw", Bytes(30 * 1024, 4));
    // An older version's plain password still logs on, and is stored protected afterwards.
    CFTPOptDlg::WriteVarsToRegistry(TRUE, u"user", u"x", Win(m_local / "doc.qzw"), u"pub/doc.qzw", u"127.0.0.1",
                                    s_port, 1, 0, 1, 0, u"", 21, 0, 0);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\QvCoreWebTest\\FTPDLGVarsDownload", 0,
                            KEY_READ | KEY_WRITE, &key),
              ERROR_SUCCESS);
    const std::u16string plain = u"secret";
    RegSetValueExW(key, u"Password", 0, REG_SZ, reinterpret_cast<const BYTE*>(plain.c_str()),
                   DWORD((plain.size() + 1) * 2));

    COpenReceiver main;
    ASSERT_TRUE(main.CreateEx(0, AfxRegisterWndClass(0), u"main", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    HeadlessScriptSetForTesting({{u"#23127", 55142, {}}, {u"#23127", 55142, {}}});
    // The object is a temporary that is gone after this statement while the exchange runs on, so
    // the exchange must not depend on it. Each start shows the settings dialog and uses up one
    // step of the script.
    EXPECT_EQ(CWebOpenSave().StartDownload(main.m_hWnd), 1);
    EXPECT_EQ(CWebOpenSave().StartDownload(main.m_hWnd), 1);
    EXPECT_TRUE(PumpUntil([&] { return main.opened.size() == 2; }));
    // ASSERT, because the next line indexes the list.
    ASSERT_EQ(main.opened.size(), 2u);
    EXPECT_EQ(main.opened[0], Win(m_local / "doc.qzw").GetString());
    EXPECT_TRUE(ReadAll(m_local / "doc.qzw") == ReadAll(s_root / "pub" / "doc.qzw"));

    DWORD type = 0, size = 0;
    // The key has been open since before the downloads. The value was REG_SZ then; accepting the
    // settings dialog stored it again in binary form.
    RegQueryValueExW(key, u"Password", nullptr, &type, nullptr, &size);
    EXPECT_EQ(type, DWORD(REG_BINARY));
    RegCloseKey(key);
    // The exchanges were given this window's handle, so they must all have ended before it is
    // destroyed.
    EXPECT_TRUE(PumpUntil([] { return CWebOpenSave::RunningForTesting() == 0; }));
    main.DestroyWindow();
}

TEST_F(WebTransfer, WebSaveSendsACopyAndRemovesItsTemporaryFolder)
{
    REQUIRE_SERVER();
    CWebApp app;
    // A temporary directory of its own lets the test judge by emptiness alone whether the upload
    // removed its copy.
    const fs::path tmp = m_local / "tmp";
    fs::create_directories(tmp);
    const char* oldTmp = std::getenv("TMPDIR");
    // The text is copied because the setenv below may invalidate the pointer from getenv.
    // Afterwards oldTmp serves only to tell whether the variable was set.
    const std::string saved = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    WriteAll(m_local / "Report.qzw", "report bytes");
    // The stored remote name is deliberately not the target: the script replaces it in control
    // 55138, so the file can arrive under pub only if the dialog's value is used.
    CFTPOptDlg::WriteVarsToRegistry(FALSE, u"user", u"secret", u"", u"elsewhere.qzw", u"127.0.0.1", s_port, 1, 0, 1,
                                    0, u"", 21, 0, 0);
    HeadlessScriptSetForTesting({{u"#23127", 55141, {{55138, u"pub/Report.qzw"}}}});
    COpenReceiver main;
    ASSERT_TRUE(main.CreateEx(0, AfxRegisterWndClass(0), u"main", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    // An empty path is refused with 0 before any dialog opens, which leaves the single script step
    // for the real upload.
    EXPECT_EQ(CWebOpenSave().StartUpload(u"", main.m_hWnd), 0);
    EXPECT_EQ(CWebOpenSave().StartUpload(Win(m_local / "Report.qzw"), main.m_hWnd), 1);
    EXPECT_FALSE(fs::is_empty(tmp)); // the copy waits in its own folder
    // Both conditions are needed, since the file can appear on the server before the local copy is
    // removed.
    EXPECT_TRUE(PumpUntil([&] { return fs::exists(s_root / "pub" / "Report.qzw") && fs::is_empty(tmp); }));
    EXPECT_EQ(ReadAll(s_root / "pub" / "Report.qzw"), "report bytes");
    EXPECT_TRUE(PumpUntil([] { return CWebOpenSave::RunningForTesting() == 0; }));
    EXPECT_TRUE(fs::is_empty(tmp));
    // An upload hands no file to the main window; only a download does.
    EXPECT_TRUE(main.opened.empty());
    // A variable that was not set must be removed again, not left empty, so that later tests see
    // the environment as it was.
    if (oldTmp)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    main.DestroyWindow();
}

TEST_F(WebTransfer, BrowserWalksThePathAndAnswersTheSelection)
{
    REQUIRE_SERVER();
    CWebApp app;
    fs::create_directories(s_root / "pub" / "docs");
    WriteAll(s_root / "pub" / "docs" / "a.qzw", "a");
    WriteAll(s_root / "pub" / "top.qzw", "t");
    const CString user = u"user", password = u"secret";
    // The address is accepted with the scheme and a trailing slash as well as bare, and both must
    // lead to the same result.
    for (const char16_t* server : {u"ftp://127.0.0.1/", u"127.0.0.1"}) {
        HeadlessScriptSetForTesting({{u"#23128", IDOK, {}}});
        // The script only presses OK, so the answer shows that the dialog walked down to a.qzw and
        // selected it on its own.
        CFTPBrowseDlg browse(server, u"pub/docs/a.qzw", user, password, s_port, TRUE);
        ASSERT_EQ(browse.DoModal(), IDOK);
        EXPECT_EQ(browse.m_strResult, u"pub/docs/a.qzw") << qvwin::ToUtf8(server);
    }
    // A missing component stops at its parent, the last folder listed.
    HeadlessScriptSetForTesting({{u"#23128", IDOK, {}}});
    CFTPBrowseDlg partial(u"127.0.0.1", u"/pub/nothing/x", user, password, s_port, TRUE);
    ASSERT_EQ(partial.DoModal(), IDOK);
    // From /pub/nothing/x only pub exists, so the walk ends there; the answer comes without the
    // leading slash.
    EXPECT_EQ(partial.m_strResult, u"pub");

    MessageCapture messages;
    HeadlessScriptSetForTesting({{u"#23128", IDOK, {}}});
    CFTPBrowseDlg http(u"http://127.0.0.1", u"", user, password, s_port, TRUE);
    // The return value is not examined; what counts is the single message about the address.
    http.DoModal();
    ASSERT_EQ(MessageCapture::Texts().size(), 1u);
    EXPECT_EQ(MessageCapture::Texts()[0], u"The server address is not a valid FTP address.");
}

} // namespace
