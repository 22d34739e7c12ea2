// The window layer on an X display: a small windowed program (xprobe) runs under Xvfb, and the
// test acts on its frame as a user and a window manager would (xdotool, the close protocol),
// reading what the program received from its output. This process itself stays headless.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(30); // bounds every wait on another process

const char* const kXvfb = "/usr/bin/Xvfb";
const char* const kXdotool = "/usr/bin/xdotool";
const char* const kImport = "/usr/bin/import";

// A child process with its standard output on a pipe; killed and reaped at the end.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::string& display, bool quiet = false)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "DISPLAY=", 8) != 0)
                env.emplace_back(*e);
        if (!display.empty())
            env.push_back("DISPLAY=" + display);
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        if (quiet)
            posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        std::vector<char*> args, envp;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        if (posix_spawn(&m_pid, args[0], &fa, nullptr, args.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&fa);
        close(out[1]);
        m_out = out[0];
    }
    ~Child()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            close(m_out);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return m_pid > 0; }

    // The next line of output; false at its end or when none comes in time.
    bool readLine(std::string& line)
    {
        const auto until = Clock::now() + kPatience;
        for (;;) {
            if (size_t nl = m_buffer.find('\n'); nl != std::string::npos) {
                line = m_buffer.substr(0, nl);
                m_buffer.erase(0, nl + 1);
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            pollfd p{m_out, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, int(left)) <= 0)
                return false;
            char buf[512];
            const ssize_t n = read(m_out, buf, sizeof buf);
            if (n <= 0)
                return false;
            m_buffer.append(buf, size_t(n));
        }
    }

    // Reads lines until one equals `want`; the lines before it go to *skipped.
    bool waitFor(const std::string& want, std::vector<std::string>* skipped = nullptr)
    {
        std::string line;
        while (readLine(line)) {
            if (line == want)
                return true;
            if (skipped)
                skipped->push_back(line);
        }
        return false;
    }

    // Waits for the process to end by itself; its exit code, or -1 when it does not in time.
    int wait()
    {
        const auto until = Clock::now() + kPatience;
        while (Clock::now() < until) {
            int status = 0;
            const pid_t r = waitpid(m_pid, &status, WNOHANG);
            if (r == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            pollfd p{m_out, POLLIN, 0};
            poll(&p, 1, 20); // drains nothing: only paces the check
            if (p.revents & POLLIN) {
                char buf[512];
                if (read(m_out, buf, sizeof buf) > 0)
                    continue;
            }
        }
        return -1;
    }

    int out() const { return m_out; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
};

// Runs a command on the display to its end: its output, and in ok whether it succeeded.
std::string run(const std::vector<std::string>& argv, const std::string& display, bool& ok)
{
    Child c(argv, display);
    std::string all, line;
    while (c.readLine(line))
        all += line + "\n";
    ok = c.started() && c.wait() == 0;
    return all;
}

// An X server of its own on a display number it picks free.
class XServer {
public:
    // Its complaints about numbers in use as it looks for a free one are left out.
    XServer() : m_child({kXvfb, "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, "", true)
    {
        std::string number;
        if (m_child.readLine(number) && !number.empty())
            m_display = ":" + number;
    }
    const std::string& display() const { return m_display; }

private:
    Child m_child;
    std::string m_display;
};

// Pixels of two PNGs equal, same size.
::testing::AssertionResult samePicture(const fs::path& a, const fs::path& b)
{
    HBITMAP x = GdiLoadBitmapPng(a.c_str());
    HBITMAP y = GdiLoadBitmapPng(b.c_str());
    auto result = ::testing::AssertionSuccess();
    BITMAP bx{}, by{};
    if (!x || !y) {
        result = ::testing::AssertionFailure() << "cannot read " << (x ? b : a);
    } else if (GetObjectW(x, sizeof bx, &bx), GetObjectW(y, sizeof by, &by),
               bx.bmWidth != by.bmWidth || bx.bmHeight != by.bmHeight) {
        result = ::testing::AssertionFailure() << "sizes " << bx.bmWidth << "x" << bx.bmHeight << " and "
                                               << by.bmWidth << "x" << by.bmHeight;
    } else {
        HDC dx = CreateCompatibleDC(nullptr), dy = CreateCompatibleDC(nullptr);
        HGDIOBJ ox = SelectObject(dx, x), oy = SelectObject(dy, y);
        int differ = 0;
        POINT first{-1, -1};
        for (int j = 0; j < bx.bmHeight; ++j)
            for (int i = 0; i < bx.bmWidth; ++i)
                if (GetPixel(dx, i, j) != GetPixel(dy, i, j) && differ++ == 0)
                    first = POINT{i, j};
        SelectObject(dx, ox);
        SelectObject(dy, oy);
        DeleteDC(dx);
        DeleteDC(dy);
        if (differ)
            result = ::testing::AssertionFailure() << differ << " pixels differ, first at " << first.x << ","
                                                   << first.y;
    }
    if (x)
        DeleteObject(x);
    if (y)
        DeleteObject(y);
    return result;
}

// Acts on the display as a window manager would, through a connection of its own that is
// closed only once the server has done what it asked.
template <class Act>
bool asWindowManager(const std::string& display, Act act)
{
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    act(c);
    xcb_get_input_focus_reply_t* sync = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    std::free(sync);
    xcb_disconnect(c);
    return true;
}

// Sends the window manager's close request (WM_DELETE_WINDOW) to a window.
void sendDeleteWindow(xcb_connection_t* c, uint32_t window)
{
    auto atom = [&](const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    };
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = window;
    m.type = atom("WM_PROTOCOLS");
    m.data.data32[0] = atom("WM_DELETE_WINDOW");
    m.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
}

fs::path probePath() { return fs::path(qv_bin_dir) / "xprobe"; }

class XDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {kXvfb, kXdotool, kImport})
            if (!fs::exists(tool))
                GTEST_SKIP() << tool << " is not installed (Debian's xvfb, xdotool, imagemagick)";
        m_server = std::make_unique<XServer>();
        ASSERT_FALSE(m_server->display().empty()) << "Xvfb did not start";
        m_dir = fs::temp_directory_path() / ("xdisplay-" + std::to_string(getpid()));
        fs::create_directories(m_dir);
        m_title = "Probe " + std::to_string(getpid());
        m_probe = std::make_unique<Child>(
            std::vector<std::string>{probePath().string(), m_title, (m_dir / "headless.png").string()},
            m_server->display());
        ASSERT_TRUE(m_probe->waitFor("ready on a display"));
        bool ok = false;
        const std::string found = run({"/usr/bin/timeout", "30", kXdotool, "search", "--sync", "--name",
                                       "^" + m_title + "$"},
                                      m_server->display(), ok);
        ASSERT_TRUE(ok) << "xdotool did not find the window";
        m_window = std::strtoul(found.c_str(), nullptr, 10);
        ASSERT_NE(m_window, 0u);
    }
    void TearDown() override
    {
        m_probe.reset();
        m_server.reset();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    bool xdotool(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"/usr/bin/timeout", "30", kXdotool});
        bool ok = false;
        run(args, m_server->display(), ok);
        return ok;
    }
    std::string window() const { return std::to_string(m_window); }

    std::unique_ptr<XServer> m_server;
    std::unique_ptr<Child> m_probe;
    fs::path m_dir;
    std::string m_title;
    unsigned long m_window = 0;
};

// The frame as the display shows it, taken until it matches the picture (the frame is shown
// after its paint round, which the test cannot see end).
::testing::AssertionResult shownAs(const std::string& display, const std::string& window, const fs::path& shot,
                                   const fs::path& picture)
{
    ::testing::AssertionResult same = ::testing::AssertionFailure() << "no screenshot";
    for (const auto until = Clock::now() + kPatience; Clock::now() < until;) {
        bool ok = false;
        run({kImport, "-window", window, shot.string()}, display, ok);
        if (ok && (same = samePicture(shot, picture)))
            break;
    }
    return same;
}

TEST_F(XDisplay, FrameShowsWhatItPaintsHeadless)
{
    EXPECT_TRUE(shownAs(m_server->display(), window(), m_dir / "shot.png", m_dir / "headless.png"));
}

TEST_F(XDisplay, RepaintedPartShowsAfterThePaintRound)
{
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", window()}));
    ASSERT_TRUE(xdotool({"type", "--delay", "0", "#"}));
    ASSERT_TRUE(m_probe->waitFor("repainted"));
    EXPECT_TRUE(shownAs(m_server->display(), window(), m_dir / "shot.png", m_dir / "headless.png.repainted.png"));
}

TEST_F(XDisplay, TypedKeysArriveAsKeysAndTheLayoutsCharacters)
{
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", window()}));
    ASSERT_TRUE(xdotool({"type", "--delay", "0", "aZ!"}));
    std::vector<std::string> before;
    ASSERT_TRUE(m_probe->waitFor("char 33", &before));
    std::vector<std::string> keys;
    for (const std::string& l : before)
        if (l.rfind("char ", 0) == 0 || l.rfind("keydown ", 0) == 0)
            keys.push_back(l);
    const std::vector<std::string> want{"keydown 65", "char 97", "keydown 16", "keydown 90", "char 90",
                                        "keydown 16", "keydown 49"};
    EXPECT_EQ(keys, want);
}

TEST_F(XDisplay, PointerInputArrivesAtTheWindowUnderItInClientCoordinates)
{
    struct Case {
        std::vector<std::string> action;
        const char* want;
    };
    const Case cases[] = {
        {{"mousemove", "--window", window(), "10", "20", "click", "1"}, "lbuttondown frame 10 20"},
        {{"mousemove", "--window", window(), "60", "75", "click", "1"}, "lbuttondown child 10 15"},
        {{"click", "1"}, "lbuttondblclk child 10 15"},
        {{"mousemove", "--window", window(), "300", "200", "click", "3"}, "rbuttondown frame 300 200"},
        {{"click", "4"}, "mousewheel 120"},
        {{"click", "5"}, "mousewheel -120"},
        {{"click", "6"}, "mousehwheel -120"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(xdotool(c.action)) << c.want;
        EXPECT_TRUE(m_probe->waitFor(c.want)) << c.want;
    }
}

TEST_F(XDisplay, DisplaysResizeArrivesAsSize)
{
    ASSERT_TRUE(xdotool({"windowsize", "--sync", window(), "400", "300"}));
    EXPECT_TRUE(m_probe->waitFor("size 400 300"));
}

TEST_F(XDisplay, DisplaysFocusActivatesAndFocusesTheFrame)
{
    // Focus given to the frame that is active already changes nothing; taken away and given
    // back, the frame is deactivated and activated.
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", window()}));
    ASSERT_TRUE(asWindowManager(m_server->display(), [](xcb_connection_t* c) {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_NONE, XCB_NONE, XCB_CURRENT_TIME);
    }));
    EXPECT_TRUE(m_probe->waitFor("activate 0"));
    EXPECT_TRUE(m_probe->waitFor("killfocus frame"));
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", window()}));
    EXPECT_TRUE(m_probe->waitFor("activate 1"));
    EXPECT_TRUE(m_probe->waitFor("setfocus frame"));
}

TEST_F(XDisplay, ClipboardCarriesTextBetweenPrograms)
{
    const std::string title = m_title + " second";
    Child second({probePath().string(), title, (m_dir / "second.png").string()}, m_server->display());
    ASSERT_TRUE(second.waitFor("ready on a display"));
    bool ok = false;
    const std::string found =
        run({"/usr/bin/timeout", "30", kXdotool, "search", "--sync", "--name", "^" + title + "$"}, m_server->display(), ok);
    ASSERT_TRUE(ok);
    const std::string other = std::to_string(std::strtoul(found.c_str(), nullptr, 10));
    // Copied in the first, pasted in the second; then the other way round.
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", window(), "type", "c"}));
    ASSERT_TRUE(m_probe->waitFor("copied"));
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", other, "type", "v"}));
    EXPECT_TRUE(second.waitFor("pasted Orvanta copy \u2713 caf\u00e9"));
    ASSERT_TRUE(xdotool({"type", "c"}));
    ASSERT_TRUE(second.waitFor("copied"));
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", window(), "type", "v"}));
    EXPECT_TRUE(m_probe->waitFor("pasted Orvanta copy \u2713 caf\u00e9"));
}

TEST_F(XDisplay, CloseProtocolClosesTheFrame)
{
    ASSERT_TRUE(asWindowManager(m_server->display(), [&](xcb_connection_t* c) { sendDeleteWindow(c, uint32_t(m_window)); }));
    EXPECT_TRUE(m_probe->waitFor("close"));
    EXPECT_TRUE(m_probe->waitFor("quit"));
    EXPECT_EQ(m_probe->wait(), 0);
}

TEST(XDisplayAbsent, ProgramStaysHeadlessWithoutADisplay)
{
    const fs::path dir = fs::temp_directory_path() / ("xabsent-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // No DISPLAY, and one naming a display nobody serves.
    std::string unserved;
    for (int n = 990; n < 1100 && unserved.empty(); ++n)
        if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
            unserved = ":" + std::to_string(n);
    for (const std::string& display : {std::string(), unserved}) {
        Child probe({probePath().string(), "Absent", (dir / "p.png").string()}, display);
        EXPECT_TRUE(probe.waitFor("ready headless")) << "DISPLAY=" << display;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
