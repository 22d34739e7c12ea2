// The insert-object dialog on an X display, as a user meets it: a small windowed program
// (insertprobe) runs the dialog under Xvfb, and the test chooses a type by a click and by keys,
// switches to a file and types its path, with xdotool, reading what the dialog answered from the
// program's output.
#include "platform/user/tests/XvfbRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace qvtest;

// A control's rectangle as the probe reports it. click() adds its offsets to x and y and hands the
// sum to xdotool's mousemove with no window named, so these are screen coordinates.
struct Place {
    int x = 0, y = 0, width = 0, height = 0;
};

class InsertObjectOnDisplay : public ::testing::Test {
protected:
    // A missing tool skips the test instead of failing it. GTEST_SKIP returns from here at once,
    // so TearDown can run with m_dir empty and both pointers null.
    void SetUp() override
    {
        for (const char* tool : {kXvfb, kXdotool})
            if (!fs::exists(tool))
                GTEST_SKIP() << tool << " is not installed (Debian's xvfb, xdotool)";
        // The process id and the test name keep tests that run at the same time out of each
        // other's directories.
        m_dir = fs::temp_directory_path() / ("qv-insert-object-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "config");
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the probe starts. missing.bin is deliberately never created.
        std::ofstream(m_dir / "picture.bin") << "bytes";
        m_server = std::make_unique<XServer>("1280x1024x24");
        ASSERT_FALSE(m_server->display().empty()) << "Xvfb did not start";
    }
    void TearDown() override
    {
        // The probe is a client of the display, so it goes before the server does.
        m_probe.reset();
        m_server.reset();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    const std::string& display() const { return m_server->display(); }

    void start(bool controls = false)
    {
        std::vector<std::string> env;
        // An inherited QV_CONFIG_DIR is left out so that the entry added below is the only one and
        // the probe uses this test's own empty directory.
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("QV_CONFIG_DIR=", 0) != 0)
                env.emplace_back(*e);
        env.push_back("QV_CONFIG_DIR=" + (m_dir / "config").string());
        std::vector<std::string> args{(fs::path(qv_bin_dir) / "insertprobe").string(),
                                      "Insert probe " + std::to_string(getpid())};
        if (controls)
            args.push_back("controls");
        m_probe = std::make_unique<Child>(args, display(), false, &env);
        std::vector<std::string> before;
        // Lines that arrive ahead of "shown" are kept in before; the loop below takes the layout
        // from them.
        ASSERT_TRUE(m_probe->waitFor("shown", &before)) << "the dialog did not show";
        m_dialog = waitForWindow(display(), "^Insert Object$");
        ASSERT_NE(m_dialog, 0u) << "the dialog is not on the screen";
        ASSERT_TRUE(xdotool(display(), {"windowfocus", "--sync", std::to_string(m_dialog)}));
        // "row 16" sets m_row to 16, and "place ok 300 400 80 25" stores that rectangle under
        // "ok". Other lines, and place lines with a number missing, are ignored.
        for (const std::string& line : before) {
            std::istringstream in(line);
            std::string word, name;
            Place p;
            if (in >> word && word == "row")
                in >> m_row;
            else if (word == "place" && in >> name >> p.x >> p.y >> p.width >> p.height)
                m_places[name] = p;
        }
        ASSERT_TRUE(m_places.count("list") && m_places.count("ok") && m_places.count("file"));
        ASSERT_GT(m_row, 0);
    }
    // operator[] makes an all-zero Place for an unknown name, which would click near the screen's
    // corner; start() therefore checks for the three names the tests use.
    bool click(const std::string& control, int dx, int dy)
    {
        const Place& p = m_places[control];
        return xdotool(display(), {"mousemove", std::to_string(p.x + dx), std::to_string(p.y + dy), "click", "1"});
    }
    bool keys(std::vector<std::string> names)
    {
        names.insert(names.begin(), "key");
        return xdotool(display(), names);
    }
    bool type(const std::string& text) { return xdotool(display(), {"type", "--delay", "30", text}); }
    // The probe's answer: its "result ..." line.
    std::string result()
    {
        std::string line;
        // Other output is passed over. When no more lines can be read, the text returned below
        // matches no expected answer, so the comparison fails and shows why.
        while (m_probe->readLine(line))
            if (line.rfind("result ", 0) == 0)
                return line;
        return "(no result)";
    }

    fs::path m_dir;
    std::unique_ptr<XServer> m_server;
    std::unique_ptr<Child> m_probe;
    std::map<std::string, Place> m_places;
    uint32_t m_dialog = 0;
    int m_row = 0;
};

constexpr const char* kBeta = "{6A1E0002-0000-4000-8000-000000000002}";
constexpr const char* kGamma = "{6A1E0003-0000-4000-8000-000000000003}";

TEST_F(InsertObjectOnDisplay, AClickOnATypeAndOnOkInsertsIt)
{
    start();
    // With a row of 16 pixels this is 16 + 8 = 24 down from the list's top, the middle of the
    // second row.
    ASSERT_TRUE(click("list", 30, m_row + m_row / 2)); // the second row: Beta Object
    ASSERT_TRUE(click("ok", 10, 10));
    EXPECT_EQ(result(), std::string("result ok 1 ") + kBeta + " -");
}

TEST_F(InsertObjectOnDisplay, TheKeysChooseATypeAndEnterInsertsIt)
{
    start();
    // The list has the focus with its first type chosen: Down, Up, Down is the second.
    ASSERT_TRUE(keys({"Down", "Up", "Down", "Return"}));
    EXPECT_EQ(result(), std::string("result ok 1 ") + kBeta + " -");
}

TEST_F(InsertObjectOnDisplay, EscapeCancels)
{
    start();
    ASSERT_TRUE(keys({"Escape"}));
    EXPECT_EQ(result(), "result cancel");
}

TEST_F(InsertObjectOnDisplay, CreateControlListsTheControls)
{
    start(true);
    ASSERT_TRUE(keys({"alt+c"}));
    ASSERT_TRUE(keys({"alt+t", "Return"}));
    EXPECT_EQ(result(), std::string("result ok 4 ") + kGamma + " -");
}

// One dialog serves both attempts. result() returns the first result line, so had the missing path
// been accepted, its answer would be read at the end and the comparison would fail.
TEST_F(InsertObjectOnDisplay, CreateFromFileTakesATypedPathAndRefusesAMissingOne)
{
    start();
    ASSERT_TRUE(click("file", 5, 5));
    ASSERT_TRUE(keys({"alt+e"}));
    ASSERT_TRUE(type((m_dir / "missing.bin").string()));
    ASSERT_TRUE(keys({"Return"}));
    // The refusal comes in a message over the dialog, which stays open behind it.
    bool two = false;
    // The message has the same title as the dialog, and xdotool prints one window id per line, so
    // two newlines mean both are up. The dialog alone gives one, and the search repeats until
    // kPatience runs out.
    for (const auto until = Clock::now() + kPatience; !two && Clock::now() < until;) {
        bool ok = false;
        const std::string found =
            run({"/usr/bin/timeout", "30", kXdotool, "search", "--onlyvisible", "--name", "^Insert Object$"}, display(), ok);
        two = std::count(found.begin(), found.end(), '\n') >= 2;
    }
    ASSERT_TRUE(two) << "no message over the dialog";
    ASSERT_TRUE(keys({"Return"})); // the message's OK
    // The message had the keyboard, so the dialog is given the focus again before more keys are
    // sent.
    ASSERT_TRUE(xdotool(display(), {"windowfocus", "--sync", std::to_string(m_dialog)}));
    // ctrl+a selects the refused path, so that typing replaces it instead of adding to it.
    ASSERT_TRUE(keys({"alt+e", "ctrl+a"}));
    ASSERT_TRUE(type((m_dir / "picture.bin").string()));
    ASSERT_TRUE(keys({"Return"}));
    // The answer is expected with backslashes: /tmp/a/picture.bin is compared as
    // \tmp\a\picture.bin.
    std::string windows = (m_dir / "picture.bin").string();
    for (char& c : windows)
        if (c == '/')
            c = '\\';
    EXPECT_EQ(result(), "result ok 2 {00000000-0000-0000-0000-000000000000} " + windows);
}

} // namespace
