// Other programs of the display and the display itself as outside input: a program of the
// test's own (clipowner) owns CLIPBOARD and answers as a careless or hostile one does, and the
// probe (xprobe) pastes: it takes only what the owner lists, refuses what is damaged, too large or
// too slow with a message, keeps answering the window manager while it waits, and takes another
// program's copy after its own. A socket that takes connections but never answers as an X server
// leaves a program headless after a short wait.
#include "platform/gdi/CairoPng.h"
#include "platform/user/tests/XSelectionClient.h"
#include "platform/user/tests/XvfbRun.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace qvtest;

fs::path binPath(const char* name) { return fs::path(qv_bin_dir) / name; }

// The most memory the process has held (VmHWM), in MiB; -1 when it cannot be read.
long peakMemoryMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    return -1;
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A PNG file's signature and header chunk claiming a size (no pixels follow).
std::string pngHeader(uint32_t width, uint32_t height)
{
    std::string b = "\x89PNG\r\n\x1a\n";
    auto be32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            b += char(v >> shift);
    };
    be32(13);
    b += "IHDR";
    be32(width);
    be32(height);
    b += std::string("\x08\x06\x00\x00\x00", 5);
    be32(0); // the checksum, never reached
    return b;
}

class OutsideDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {kXvfb, kXdotool})
            if (!fs::exists(tool))
                GTEST_SKIP() << tool << " is not installed (Debian's xvfb, xdotool)";
        m_server = std::make_unique<XServer>();
        ASSERT_FALSE(m_server->display().empty()) << "Xvfb did not start";
        m_dir = fs::temp_directory_path() / ("outside-display-" + std::to_string(getpid()));
        fs::create_directories(m_dir);
        m_title = "Probe " + std::to_string(getpid());
        m_probe = std::make_unique<Child>(
            std::vector<std::string>{binPath("xprobe").string(), m_title, (m_dir / "headless.png").string()},
            m_server->display(), false, nullptr, true);
        ASSERT_TRUE(m_probe->waitFor("ready on a display"));
        m_window = waitForWindow(display(), "^" + m_title + "$");
        ASSERT_NE(m_window, 0u);
    }
    void TearDown() override
    {
        m_probe.reset();
        m_server.reset();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    const std::string& display() const { return m_server->display(); }

    // The probe's key, typed into its frame.
    void key(char c)
    {
        ASSERT_TRUE(xdotool(display(), {"windowfocus", "--sync", std::to_string(m_window), "type", std::string(1, c)}));
    }

    // clipowner in one of its modes, once it owns CLIPBOARD.
    std::unique_ptr<Child> owner(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{binPath("clipowner").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        auto c = std::make_unique<Child>(argv, display());
        if (!c->waitFor("owning"))
            return nullptr;
        return c;
    }

    // Reads the probe's lines until `want`; whether it came, the lines before it in *said.
    bool probeSays(const std::string& want, std::string* said = nullptr)
    {
        std::vector<std::string> before;
        const bool found = m_probe->waitFor(want, &before);
        if (said)
            for (const std::string& line : before)
                *said += line + "\n";
        return found;
    }

    std::unique_ptr<XServer> m_server;
    std::unique_ptr<Child> m_probe;
    fs::path m_dir;
    std::string m_title;
    uint32_t m_window = 0;
};

TEST_F(OutsideDisplay, AnotherProgramsCopyIsPastedAfterOurOwn)
{
    key('c');
    ASSERT_TRUE(probeSays("copied"));
    for (const char* text : {"Pasted", "Pasted again"}) {
        SCOPED_TRACE(text);
        auto other = owner({"text", text});
        ASSERT_TRUE(other);
        key('v');
        std::string said;
        EXPECT_TRUE(probeSays("pasted " + std::string(text), &said));
        // The probe's window owned what it copied: it is told that it no longer does.
        if (std::string(text) == "Pasted") {
            EXPECT_NE(said.find("destroyclipboard"), std::string::npos) << said;
        }
    }
    // Ours again once copied again, as other programs find.
    key('c');
    ASSERT_TRUE(probeSays("copied"));
    SelectionClient reader(display());
    ASSERT_TRUE(reader.ok());
    std::string bytes;
    ASSERT_TRUE(reader.fetch(reader.atom("UTF8_STRING"), bytes));
    EXPECT_EQ(bytes, "Orvanta copy \u2713 caf\u00e9");
}

struct HostileCase {
    const char* name;
    std::vector<std::string> owner; // clipowner's arguments; "@NAME" is a file of the test's
    char key;                       // the probe's paste
    const char* pasted;             // the probe's line
    const char* message;            // on standard error; null: none
    bool waits;                     // the owner keeps the probe waiting: its window answers pings meanwhile
};

TEST_F(OutsideDisplay, PasteTakesWhatTheOwnerOffersWithinBoundsAndSaysWhyNot)
{
    GdiArgbPixels red;
    red.width = 40;
    red.height = 30;
    red.pixels.assign(size_t(40 * 30), 0xFFFF0000u);
    std::vector<uint8_t> png;
    ASSERT_TRUE(GdiPngFromPixels(red, png));
    writeFile(m_dir / "red.png", std::string(png.begin(), png.end()));
    writeFile(m_dir / "damaged.png", std::string(png.begin(), png.begin() + 40) + std::string(200, '\x5a'));
    writeFile(m_dir / "bomb.png", pngHeader(30000, 30000));
    writeFile(m_dir / "damaged.bmp", "BM" + std::string(300, '\x01'));
    writeFile(m_dir / "damaged.emf", std::string("\x01\x00\x00\x00", 4) + std::string(36, '\0') + " EMF" +
                                         std::string(40, '\xff'));
    const HostileCase cases[] = {
        {"a picture and no text, asked for text", {"file", "image/png", "@red.png"}, 'v', "pasted nothing", nullptr, false},
        {"a picture and no text, its formats", {"file", "image/png", "@red.png"}, 'a', "available dib bitmap", nullptr, false},
        {"a damaged PNG", {"file", "image/png", "@damaged.png"}, 'j', "pasted no picture", "damaged or unsupported PNG", false},
        {"a PNG claiming 30000 x 30000 pixels", {"file", "image/png", "@bomb.png"}, 'j', "pasted no picture",
         "more than the 40 million a paste may take", false},
        {"a damaged BMP", {"file", "image/bmp", "@damaged.bmp"}, 'j', "pasted no picture", "damaged or unsupported BMP", false},
        {"a damaged enhanced metafile", {"file", "image/x-emf", "@damaged.emf"}, 'E', "pasted no metafile",
         "enhanced metafile from another program is damaged", false},
        {"an owner that lists text and gives none", {"targets-only"}, 'v', "pasted nothing", "was refused", false},
        {"an owner that never answers", {"silent"}, 'v', "pasted nothing", "did not say what it offers", true},
        {"an owner that promises parts and sends none", {"promise"}, 'v', "pasted nothing", "stopped coming", true},
        {"an owner sending parts without end", {"endless"}, 'v', "pasted nothing", "larger than the 32 MiB", false},
        {"200 MiB of text", {"big", "200"}, 'v', "pasted nothing", "larger than the 32 MiB", false},
    };
    SelectionClient manager(display()); // pings as a window manager does
    ASSERT_TRUE(manager.ok());
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.owner;
        for (std::string& a : args)
            if (a[0] == '@')
                a = (m_dir / a.substr(1)).string();
        auto other = owner(args);
        ASSERT_TRUE(other);
        const auto start = Clock::now();
        key(c.key);
        Clock::time_point pinged{}, pasted{};
        bool answered = false;
        std::string said;
        bool found = false;
        std::thread reader([&] {
            found = probeSays(c.pasted, &said);
            pasted = Clock::now();
        });
        if (c.waits)
            answered = manager.ping(m_window, pinged);
        reader.join();
        EXPECT_TRUE(found) << said;
        const auto seconds = std::chrono::duration<double>(pasted - start).count();
        // Within the bounds of a paste (10 s in all), with room for a busy machine.
        EXPECT_LT(seconds, 20.0);
        if (c.message) {
            EXPECT_NE(said.find(c.message), std::string::npos) << said;
        } else {
            EXPECT_EQ(said.find("from another program"), std::string::npos) << said;
        }
        if (c.waits) {
            EXPECT_TRUE(answered) << "no answer to the window manager's ping";
            EXPECT_LT(pinged, pasted) << "the ping was answered only after the paste";
        }
        // Far below what the data offered would take.
        const long peak = peakMemoryMiB(m_probe->pid());
        EXPECT_GT(peak, 0);
        EXPECT_LT(peak, 400) << "MiB";
    }
    // The probe went through all of them.
    key('c');
    EXPECT_TRUE(probeSays("copied"));
}

// A local TCP port of the X protocol's range (6000 + display number) that takes connections and
// never answers; its display name.
class SilentServer {
public:
    SilentServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        for (int n = 150; m_fd >= 0 && n < 250 && m_name.empty(); ++n) {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(uint16_t(6000 + n));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(m_fd, 8) == 0)
                m_name = "127.0.0.1:" + std::to_string(n);
        }
    }
    ~SilentServer()
    {
        for (int c : m_taken)
            ::close(c);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    const std::string& display() const { return m_name; }
    // The connections made so far (taken, and kept open unanswered).
    int connections()
    {
        for (;;) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0)
                break;
            const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                break;
            m_taken.push_back(c);
        }
        return int(m_taken.size());
    }

private:
    int m_fd = -1;
    std::string m_name;
    std::vector<int> m_taken;
};

TEST(XDisplaySilent, DisplayThatNeverAnswersIsPassedOverAfterAShortWait)
{
    SilentServer silent;
    ASSERT_FALSE(silent.display().empty()) << "no free port for the silent display";
    const fs::path dir = fs::temp_directory_path() / ("xsilent-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const auto start = Clock::now();
    Child probe({binPath("xprobe").string(), "Silent", (dir / "p.png").string()}, silent.display(), false, nullptr, true);
    std::vector<std::string> said;
    EXPECT_TRUE(probe.waitFor("ready headless", &said));
    const auto seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_GE(seconds, 4.5); // it was given its few seconds
    EXPECT_LT(seconds, 25.0);
    std::string all;
    for (const std::string& line : said)
        all += line + "\n";
    EXPECT_NE(all.find("The X display at " + silent.display() + " did not answer within 5 seconds"), std::string::npos)
        << all;
    EXPECT_EQ(silent.connections(), 1);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
