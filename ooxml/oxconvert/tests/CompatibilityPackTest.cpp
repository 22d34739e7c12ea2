// Installing the converter pack, with the system's answers (language, rights, network,
// signatures) played by the test.
#include "ooxml/oxconvert/CompatibilityPack.h"
#include "ooxml/oxconvert/Converters.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Morvo::Conversions::ooxml;

namespace {

std::vector<double> g_percents;
bool g_go_on = true;
std::size_t g_stop_after = 0; // reports; 0: never stop

// Stores the report before deciding, so the limit includes the current one: with g_stop_after at 2
// the first report answers true (1 < 2) and the second false.
bool record(double percent)
{
    g_percents.push_back(percent);
    return g_go_on && (g_stop_after == 0 || g_percents.size() < g_stop_after);
}

// A download body of a given length without a network. read does not fail; once left_ is used up
// it still returns true with got at 0, which is how the reader learns of the end.
class Body : public Transfer {
public:
    Body(std::size_t size, double available) : left_(size), available_(available) {}
    double available() override { return available_; }
    bool read(void* buffer, DWORD size, DWORD& got) override
    {
        got = static_cast<DWORD>(std::min<std::size_t>(size, left_));
        std::memset(buffer, 'p', got);
        left_ -= got;
        return true;
    }

private:
    std::size_t left_;
    double available_;
};

// Answers from its public fields, which a test changes between calls, and records what it was
// asked: the agent and address of the last open and the path of the last signature check.
class FakeSystem : public PackSystem {
public:
    LANGID interface_language() override { return language; }
    bool administrator() override { return admin; }
    DWORD major_version() override { return major; }
    std::u16string server() override { return host; }
    std::unique_ptr<Transfer> open(const std::u16string& agent, const std::u16string& url) override
    {
        last_agent = agent;
        last_url = url;
        if (!reachable)
            return nullptr;
        return std::make_unique<Body>(body_size, available);
    }
    bool signature_verifies(const std::u16string& path) override
    {
        // Whether the file exists has to be noted during the check, because the installation
        // deletes the download before the test can look.
        checked = path;
        seen_file = fs::exists(qvwin::ToLinuxPath(path));
        return verifies;
    }

    // By default the server is reachable and sends 30000 bytes without announcing a size, and the
    // signature does not verify.
    LANGID language = 0x0409;
    bool admin = false;
    DWORD major = 6;
    std::u16string host = u"downloads.example";
    bool reachable = true;
    std::size_t body_size = 30000;
    double available = 0;
    bool verifies = false;
    std::u16string last_agent, last_url, checked;
    bool seen_file = false;
};

class Pack : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "oxpack-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern holds the real folder name
        // afterwards.
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        root_ = pattern;
        ::setenv("TMPDIR", root_.c_str(), 1);
        ::setenv("QV_CONFIG_DIR", root_.c_str(), 1);
        // Only a pointer is handed over; TearDown withdraws it before system_ is destroyed.
        install_pack_system(&system_);
        EXPECT_EQ(ooxmlInit(), OXC_E_NOT_REGISTERED); // leaves the Word converter's status at 0
        g_percents.clear();
        g_go_on = true;
        g_stop_after = 0;
    }
    void TearDown() override
    {
        install_pack_system(nullptr);
        ::unsetenv("TMPDIR");
        ::unsetenv("QV_CONFIG_DIR");
        fs::remove_all(root_);
    }
    // The temporary and the configuration folder are both root_, so a file left in either makes
    // this false.
    bool temp_empty() const { return fs::is_empty(root_); }

    FakeSystem system_;
    fs::path root_;
};

TEST(PackTable, LanguagesChooseTheirPack)
{
    // Several languages share a pack (0x0404 and 0x0C04, 0x0416 and 0x0816), and a language
    // without one, such as 0x0405 or 0, gets the English pack.
    struct {
        LANGID language;
        const char16_t* lang;
    } cases[] = {
        {0x0804, u"cs"}, {0x0404, u"ct"}, {0x0C04, u"ct"}, {0x0416, u"bp"}, {0x0816, u"bp"}, {0x0409, u"en"},
        {0x0410, u"it"}, {0x040C, u"fr"}, {0x0407, u"de"}, {0x0C0A, u"es"}, {0x0413, u"nl"}, {0x041D, u"sv"},
        {0x0412, u"kr"}, {0x0411, u"jp"}, {0x0419, u"ru"}, {0x0405, u"en"}, {0x0000, u"en"},
    };
    for (const auto& c : cases) {
        std::u16string url = CompatibilityPack::url(u"host", CompatibilityPack::index(c.language));
        EXPECT_EQ(url.substr(url.size() - 2), c.lang) << std::hex << c.language;
    }
    // Indexes 0 and 7 differ in more than the language: the path and the order of the parameters
    // change too, so both forms are compared in full.
    EXPECT_EQ(CompatibilityPack::url(u"h", 0),
              u"https://h/redirect/command.asp?_redirect=command&function=download&app=QHS&subfunction=ffc&lang=en");
    EXPECT_EQ(CompatibilityPack::url(u"h", 7),
              u"https://h/redirect?_redirect=command&app=QHS&function=download&subfunction=ffc&lang=cs");
    EXPECT_EQ(CompatibilityPack::expected_size(9), 31381640.0);
    // An index past the table gives an empty address instead of reading beyond it.
    EXPECT_TRUE(CompatibilityPack::url(u"h", 13).empty());
}

TEST(PackProgress, PercentagesAreCappedAndFollowTheSteps)
{
    g_percents.clear();
    g_go_on = true;
    g_stop_after = 0;
    Progress p(record);
    // Starting a step reports 0 at once; 250 of 1000 then gives 25, 5000 is capped at 100, and
    // each end_step reports 100, which makes the five values expected below.
    p.begin_step(1000);
    EXPECT_TRUE(p.report(250));
    EXPECT_TRUE(p.report(5000)); // more than expected: stays at 100
    p.end_step();
    p.end_step(); // never beyond the number of steps
    EXPECT_EQ(g_percents, (std::vector<double>{0, 25, 100, 100, 100}));

    // Without a callback nobody can stop the download, so report answers true.
    Progress silent(nullptr);
    EXPECT_TRUE(silent.report(10));
}

TEST_F(Pack, DownloadReportsProgressAndCanBeStopped)
{
    InternetFile file;
    Progress progress(record);
    // The body is larger than the expected 20480 bytes: it arrives as blocks of 10240, 10240 and
    // 9520 bytes, which the percentages below follow.
    ASSERT_EQ(file.download(u"https://downloads.example/pack", progress, 20480), S_OK);
    EXPECT_EQ(system_.last_agent, u"oxconvert");
    std::u16string path;
    ASSERT_EQ(file.path(path), S_OK);
    EXPECT_NE(path.find(u"ooxCP1.exe"), std::u16string::npos);
    EXPECT_EQ(fs::file_size(qvwin::ToLinuxPath(path)), 30000u);
    // Two full blocks reach 100; the last block, beyond the expected size, stays there.
    EXPECT_EQ(g_percents, (std::vector<double>{0, 50, 100, 100, 100}));
    // Removing deletes the file and also forgets its name, so path fails afterwards.
    file.remove();
    EXPECT_TRUE(temp_empty());
    EXPECT_EQ(file.path(path), OXC_E_FAIL);

    // Without an expected size the server's figure is used.
    g_percents.clear();
    system_.available = 30000;
    Progress second(record);
    ASSERT_EQ(file.download(u"u", second, 0), S_OK);
    // Entry 0 is the report that opens the step; entry 1 is the first block, 10240 of 30000 bytes,
    // about 34.13 percent.
    EXPECT_NEAR(g_percents[1], 10240.0 / 300, 1e-9);

    // A callback that answers false breaks the download off, and the partial file goes.
    g_stop_after = 2;
    // Emptying the list matters for the limit too, since record compares its length: the opening
    // report is the first and the first block the second, which answers false.
    g_percents.clear();
    Progress third(record);
    EXPECT_EQ(file.download(u"u", third, 20480), OXC_E_DOWNLOAD_BROKEN);
    EXPECT_TRUE(temp_empty()); // the earlier download was removed first
    system_.reachable = false;
    // No transfer could be opened, which has its own code, apart from a download that began and
    // broke off.
    EXPECT_EQ(file.download(u"u", third, 20480), OXC_E_DOWNLOAD_UNREACHABLE);
}

TEST_F(Pack, InstallRefusesWhatCannotBeVerified)
{
    // The converters as the last initialisation left them: not registered (status 0).
    system_.language = 0x0804;
    EXPECT_EQ(ooxmlInstallCompack(record), OXC_E_INSTALLER);
    EXPECT_EQ(system_.last_url.substr(system_.last_url.size() - 7), u"lang=cs");
    EXPECT_TRUE(system_.seen_file);
    EXPECT_TRUE(temp_empty()); // downloaded, not verified, deleted without being run

    // Verified, but no installer ships beside the module here.
    system_.verifies = true;
    // The result is the same as for the unverified file, but it now comes from the step after the
    // signature check; the download is deleted here as well.
    EXPECT_EQ(ooxmlInstallCompack(nullptr), OXC_E_INSTALLER);
    EXPECT_TRUE(temp_empty());

    // An empty server name is reported like a server that does not answer.
    system_.host.clear();
    EXPECT_EQ(ooxmlInstallCompack(nullptr), OXC_E_DOWNLOAD_UNREACHABLE);
    system_.host = u"downloads.example";
    system_.reachable = false;
    EXPECT_EQ(ooxmlInstallCompack(nullptr), OXC_E_DOWNLOAD_UNREACHABLE);
    system_.reachable = true;
    g_go_on = false;
    EXPECT_EQ(ooxmlInstallCompack(record), OXC_E_DOWNLOAD_BROKEN);

    // Rights are checked before anything else on an old system.
    system_.major = 5;
    // Clearing the address lets the test see that open was not called before the rights were
    // refused.
    system_.last_url.clear();
    EXPECT_EQ(ooxmlInstallCompack(nullptr), OXC_E_NEEDS_ADMIN);
    EXPECT_TRUE(system_.last_url.empty());
    // With the rights granted the installation reaches the download, which breaks off because
    // g_go_on is still false.
    system_.admin = true;
    EXPECT_EQ(ooxmlInstallCompack(record), OXC_E_DOWNLOAD_BROKEN);
}

TEST(PackSystemDefaults, UnreachableServersAndUnverifiedFiles)
{
    // Uses PackSystem itself instead of the fake, so these are the answers it gives on this
    // machine.
    PackSystem system;
    EXPECT_EQ(system.open(u"oxconvert", u"http://127.0.0.1:1/pack"), nullptr); // nothing listens there
    EXPECT_FALSE(system.signature_verifies(u"\\tmp\\x.exe"));
    EXPECT_GT(system.major_version(), 5u);
    ::setenv("LC_ALL", "zh_TW.UTF-8", 1);
    // The territory decides and the encoding suffix is ignored: zh_TW gives 0x0404. The plain "C"
    // locale below falls back to 0x0409.
    EXPECT_EQ(system.interface_language(), 0x0404);
    ::setenv("LC_ALL", "pt_BR", 1);
    EXPECT_EQ(system.interface_language(), 0x0416);
    ::setenv("LC_ALL", "C", 1);
    EXPECT_EQ(system.interface_language(), 0x0409);
    ::unsetenv("LC_ALL");
}

// The download through the internet library, from a web server on this machine.
TEST(PackSystemDefaults, DownloadsThroughTheInternetLibrary)
{
    if (!fs::exists("/usr/bin/python3"))
        GTEST_SKIP() << "/usr/bin/python3 is needed for the web server";
    std::string pattern = (fs::temp_directory_path() / "oxweb-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    fs::path root = pattern;
    fs::create_directories(root / "site");
    fs::create_directories(root / "temp");
    // The letters repeat every 26 bytes, which does not divide the block size of 10240 (22 left
    // over), so lost or swapped blocks would change the content.
    std::string body(25000, 'x');
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>('a' + i % 26);
    std::ofstream(root / "site" / "pack.exe", std::ios::binary) << body;
    // Port 0 lets the system choose a free one. The server is already listening when it prints its
    // port and process number, and the flush sends that line through the pipe at once.
    std::ofstream(root / "server.py") << "import http.server, os, sys\n"
                                         "os.chdir(sys.argv[1])\n"
                                         "class Quiet(http.server.SimpleHTTPRequestHandler):\n"
                                         "    def log_message(self, *a): pass\n"
                                         "s = http.server.HTTPServer(('127.0.0.1', 0), Quiet)\n"
                                         "print(s.server_address[1], os.getpid(), flush=True)\n"
                                         "s.serve_forever()\n";
    // exec replaces the shell with the server, so pclose waits for the server itself; it must be
    // killed first, because serve_forever does not return.
    std::string cmd = "exec /usr/bin/python3 '" + (root / "server.py").string() + "' '" + (root / "site").string() + "'";
    std::FILE* server = ::popen(cmd.c_str(), "r");
    ASSERT_NE(server, nullptr);
    int port = 0, pid = 0;
    // Waits until the server has printed its line, so the download cannot start before the port is
    // open.
    ASSERT_EQ(std::fscanf(server, "%d %d", &port, &pid), 2);
    ::unsetenv("http_proxy");
    ::unsetenv("HTTP_PROXY");
    ::setenv("TMPDIR", (root / "temp").c_str(), 1);

    // Null brings back the default system; with the proxy variables removed above, the request
    // goes straight to the local server.
    install_pack_system(nullptr);
    g_percents.clear();
    g_go_on = true;
    g_stop_after = 0;
    {
        // The block ends the life of the InternetFile, whose destructor deletes the download; the
        // check for an empty folder must come after it.
        InternetFile file;
        Progress progress(record);
        std::u16string url = u"http://127.0.0.1:" + qvwin::FromUtf8(std::to_string(port)) + u"/pack.exe";
        ASSERT_EQ(file.download(url, progress, 0), S_OK);
        std::u16string path;
        ASSERT_EQ(file.path(path), S_OK);
        std::ifstream in(qvwin::ToLinuxPath(path), std::ios::binary);
        std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(got, body);
        ASSERT_FALSE(g_percents.empty());
        EXPECT_EQ(g_percents.back(), 100.0);
    }
    EXPECT_TRUE(fs::is_empty(root / "temp")); // the file goes with the InternetFile

    ::kill(pid, SIGTERM);
    ::pclose(server);
    ::unsetenv("TMPDIR");
    fs::remove_all(root);
}

} // namespace
