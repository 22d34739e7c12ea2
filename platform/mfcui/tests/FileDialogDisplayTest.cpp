// The file dialogs on an X display, as a user meets them: a small windowed program (fileprobe)
// runs one dialog under Xvfb, and the test clicks into its list, goes into and up folders,
// changes the type, and types names and paths with xdotool, reading what the dialog shows and
// what it answered from the program's output.
#include "platform/user/tests/XvfbRun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace qvtest;

struct Place {
    int x = 0, y = 0, width = 0, height = 0;
};

// The Windows form of a Linux path, as the dialogs give paths back ("/a/b" is "\a\b").
std::string windowsForm(const fs::path& p)
{
    std::string s = p.string();
    for (char& c : s)
        if (c == '/')
            c = '\\';
    return s;
}

// A folder of its own: "a.txt", "b.doc", a hidden ".h.txt", and "Sub folder" holding "c.txt".
class FileDialogsOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {kXvfb, kXdotool})
            if (!fs::exists(tool))
                GTEST_SKIP() << tool << " is not installed (Debian's xvfb, xdotool)";
        m_dir = fs::temp_directory_path() / ("qv-file-dialogs-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "Sub folder");
        for (const char* name : {"a.txt", "b.doc", ".h.txt", "Sub folder/c.txt"})
            std::ofstream(m_dir / name) << name;
        m_server = std::make_unique<XServer>("1280x1024x24");
        ASSERT_FALSE(m_server->display().empty()) << "Xvfb did not start";
    }
    void TearDown() override
    {
        m_probe.reset();
        m_server.reset();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    const std::string& display() const { return m_server->display(); }
    std::string dir() const { return windowsForm(m_dir); }

    // Runs the probe's dialog over the folder and waits for it to show, with the keyboard's
    // focus; home is the probe's home folder when given.
    void start(const std::string& mode, const std::string& filter = "Text|*.txt|All files|*.*",
               const std::string& defExt = "txt", const fs::path& folder = {}, const fs::path& home = {})
    {
        m_probe.reset();
        m_places.clear();
        const std::string title = "File probe " + std::to_string(getpid());
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (home.empty() || std::strncmp(*e, "HOME=", 5) != 0)
                env.emplace_back(*e);
        if (!home.empty())
            env.push_back("HOME=" + home.string());
        m_probe = std::make_unique<Child>(std::vector<std::string>{(fs::path(qv_bin_dir) / "fileprobe").string(), title,
                                                                   mode, (folder.empty() ? m_dir : folder).string(),
                                                                   filter, defExt},
                                          display(), false, &env);
        std::vector<std::string> before;
        ASSERT_TRUE(m_probe->waitFor("shown", &before)) << "the dialog did not show";
        // The server shows it a moment later; keys go where the X focus is.
        const std::string name = mode == "browse"                             ? "Browse For Folder"
                                 : mode.find("open") != std::string::npos ? "Open"
                                                                          : "Save As";
        const uint32_t dialog = waitForWindow(display(), "^" + name + "$");
        ASSERT_NE(dialog, 0u) << "the dialog is not on the screen";
        ASSERT_TRUE(xdotool(display(), {"windowfocus", "--sync", std::to_string(dialog)}));
        for (const std::string& line : before) {
            std::istringstream in(line);
            std::string word, name;
            Place p;
            if (in >> word && word == "row")
                in >> m_row;
            else if (word == "place" && in >> name >> p.x >> p.y >> p.width >> p.height)
                m_places[name] = p;
            else if (word == "list")
                m_list = line;
        }
        ASSERT_TRUE(m_places.count("list") && m_places.count("ok") && m_places.count("name"));
        ASSERT_GT(m_row, 0);
    }
    bool click(const std::string& control, int dx, int dy, int count = 1)
    {
        const Place& p = m_places[control];
        return xdotool(display(), {"mousemove", std::to_string(p.x + dx), std::to_string(p.y + dy), "click", "--repeat",
                                   std::to_string(count), "--delay", "80", "1"});
    }
    // A click in the middle of the list's row.
    bool clickRow(int row, int count = 1) { return click("list", 60, row * m_row + m_row / 2, count); }
    // A double click on a row, once a click on it has been taken: the two clicks of a double
    // click are then not parted by the first one's work (the list's focus and first paint).
    ::testing::AssertionResult doubleClickRow(int row, const std::string& selected)
    {
        if (!clickRow(row))
            return ::testing::AssertionFailure() << "xdotool failed";
        if (::testing::AssertionResult r = says("name " + selected); !r)
            return r;
        if (!clickRow(row, 2))
            return ::testing::AssertionFailure() << "xdotool failed";
        return ::testing::AssertionSuccess();
    }
    bool keys(std::vector<std::string> names)
    {
        names.insert(names.begin(), "key");
        return xdotool(display(), names);
    }
    bool type(const std::string& text) { return xdotool(display(), {"type", "--delay", "30", text}); }
    // Waits for the probe to say `line`.
    ::testing::AssertionResult says(const std::string& line)
    {
        std::vector<std::string> skipped;
        if (m_probe->waitFor(line, &skipped))
            return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure() << "never said [" << line << "]; said:";
        for (const std::string& s : skipped)
            failure << " [" << s << "]";
        return failure;
    }

    // The places the probe says after the dialog took a size, once its client area is w x h.
    std::map<std::string, Place> placesOnceSized(int w, int h)
    {
        std::map<std::string, Place> places;
        std::string line;
        while (m_probe->readLine(line)) {
            std::istringstream in(line);
            std::string word, name;
            Place p;
            if (in >> word && word == "place" && in >> name >> p.x >> p.y >> p.width >> p.height)
                places[name] = p;
            else if (word == "sized" && places["client"].width == w && places["client"].height == h)
                return places;
        }
        return {};
    }

    fs::path m_dir;
    std::unique_ptr<XServer> m_server;
    std::unique_ptr<Child> m_probe;
    std::map<std::string, Place> m_places;
    std::string m_list;
    int m_row = 0;
};

TEST_F(FileDialogsOnDisplay, OpenShowsTheFoldersThenTheFilesOfTheTypeAndTakesAClickedFile)
{
    start("classic-open");
    ASSERT_FALSE(HasFatalFailure());
    // No hidden file, and no file of another type.
    EXPECT_EQ(m_list, "list Sub folder\\|a.txt");
    ASSERT_TRUE(clickRow(1));
    EXPECT_TRUE(says("name a.txt"));
    ASSERT_TRUE(click("ok", 30, 10));
    EXPECT_TRUE(says("type 1"));
    EXPECT_TRUE(says("result " + dir() + "\\a.txt"));
}

TEST_F(FileDialogsOnDisplay, OpenTakesATypedNameAndADoubleClickedFile)
{
    struct Case {
        const char* mode;
        bool typed;
    };
    for (const Case& c : {Case{"classic-open", true}, Case{"shell-open", true}, Case{"shell-open", false}}) {
        SCOPED_TRACE(std::string(c.mode) + (c.typed ? " typed" : " double-clicked"));
        start(c.mode);
        ASSERT_FALSE(HasFatalFailure());
        if (c.typed) {
            // A file the type hides is still opened by its name.
            ASSERT_TRUE(type("b.doc"));
            ASSERT_TRUE(keys({"Return"}));
            EXPECT_TRUE(says("result " + dir() + "\\b.doc"));
        } else {
            ASSERT_TRUE(doubleClickRow(1, "a.txt"));
            EXPECT_TRUE(says("result " + dir() + "\\a.txt"));
        }
    }
}

TEST_F(FileDialogsOnDisplay, FoldersOpenByADoubleClickAndUpOneLevelAndTheTypeFilters)
{
    for (const char* mode : {"classic-open", "shell-save"}) {
        SCOPED_TRACE(mode);
        start(mode);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(doubleClickRow(0, ""));
        EXPECT_TRUE(says("folder " + dir() + "\\Sub folder"));
        EXPECT_TRUE(says("list c.txt"));
        ASSERT_TRUE(click("up", 40, 10));
        EXPECT_TRUE(says("folder " + dir()));
        EXPECT_TRUE(says("list Sub folder\\|a.txt"));
        // Into the folder by the keyboard, and out again by Backspace.
        ASSERT_TRUE(clickRow(0));
        ASSERT_TRUE(keys({"Return"}));
        EXPECT_TRUE(says("folder " + dir() + "\\Sub folder"));
        ASSERT_TRUE(keys({"BackSpace"}));
        EXPECT_TRUE(says("folder " + dir()));
        // Every file with the second type; a typed pattern over it.
        ASSERT_TRUE(click("type", 100, 10));
        ASSERT_TRUE(keys({"Down", "Return"}));
        EXPECT_TRUE(says("list Sub folder\\|a.txt|b.doc"));
        ASSERT_TRUE(click("name", 100, 10));
        ASSERT_TRUE(type("*.doc"));
        ASSERT_TRUE(keys({"Return"}));
        ASSERT_TRUE(keys({"Escape"}));
        EXPECT_TRUE(says("type 2"));
        EXPECT_TRUE(says("cancelled"));
    }
}

TEST_F(FileDialogsOnDisplay, SaveTakesTypedNamesAndPathsWithTheTypesExtension)
{
    if (!fs::exists("/usr/bin/setxkbmap"))
        GTEST_SKIP() << "/usr/bin/setxkbmap is not installed (Debian's x11-xkb-utils)";
    const fs::path home = m_dir / "home";
    fs::create_directories(home);
    struct Case {
        std::string typed;
        fs::path chosen;
    };
    const Case cases[] = {
        {"café crème à", m_dir / "café crème à.txt"},            // spaces and letters of a French keyboard
        {"Sub folder/été", m_dir / "Sub folder" / "été.txt"},    // a relative path
        {"~/notes", home / "notes.txt"},                         // the home folder
        {(m_dir / "Sub folder" / "abs.doc").string(), m_dir / "Sub folder" / "abs.doc"}, // absolute, with its own extension
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        start("shell-save", "Text|*.txt|All files|*.*", "txt", {}, home);
        ASSERT_FALSE(HasFatalFailure());
        // The server goes back to its own keymap when its last client leaves: the layout is
        // set while the probe runs.
        bool ok = false;
        run({"/usr/bin/timeout", "30", "/usr/bin/setxkbmap", "-layout", "fr"}, display(), ok);
        ASSERT_TRUE(ok) << "setxkbmap failed";
        ASSERT_TRUE(type(c.typed));
        ASSERT_TRUE(keys({"Return"}));
        EXPECT_TRUE(says("result " + windowsForm(c.chosen)));
    }
}

TEST_F(FileDialogsOnDisplay, SaveAsksBeforeReplacingAFile)
{
    for (const char* mode : {"classic-save", "shell-save"}) {
        SCOPED_TRACE(mode);
        start(mode);
        ASSERT_FALSE(HasFatalFailure());
        // No keeps the dialog, with the name, for another choice; Yes replaces.
        ASSERT_TRUE(type("a"));
        ASSERT_TRUE(keys({"Return"}));
        EXPECT_TRUE(says("frame disabled"));
        ASSERT_TRUE(keys({"n"}));
        EXPECT_TRUE(says("frame enabled"));
        ASSERT_TRUE(keys({"Return"}));
        EXPECT_TRUE(says("frame disabled"));
        ASSERT_TRUE(keys({"y"}));
        EXPECT_TRUE(says("result " + dir() + "\\a.txt"));
    }
}

TEST_F(FileDialogsOnDisplay, AFolderThatCannotBeWrittenIsRefusedWithAMessage)
{
    // No one can make a file in the system's process folder.
    start("shell-save");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(type("/proc/new"));
    ASSERT_TRUE(keys({"Return"}));
    EXPECT_TRUE(says("frame disabled"));
    ASSERT_TRUE(keys({"Return"}));
    EXPECT_TRUE(says("frame enabled"));
    // The dialog stays for another name.
    ASSERT_TRUE(click("name", 100, 10));
    ASSERT_TRUE(keys({"ctrl+a"}));
    ASSERT_TRUE(type("fine"));
    ASSERT_TRUE(keys({"Return"}));
    EXPECT_TRUE(says("result " + dir() + "\\fine.txt"));
}

TEST_F(FileDialogsOnDisplay, TheOpenModesAProgramAddsAreChosenInTheDialog)
{
    start("shell-open-modes");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(m_places.count("custom"));
    // The third mode from the drop-down list of modes, then a file by its click.
    ASSERT_TRUE(click("custom", 60, 10));
    ASSERT_TRUE(keys({"Down", "Down", "Return"}));
    ASSERT_TRUE(clickRow(1));
    EXPECT_TRUE(says("name a.txt"));
    ASSERT_TRUE(click("ok", 30, 10));
    EXPECT_TRUE(says("mode 3"));
    EXPECT_TRUE(says("result " + dir() + "\\a.txt"));
}

TEST_F(FileDialogsOnDisplay, TheFolderBrowserGoesIntoAFolderAndChoosesIt)
{
    start("browse", "", "", m_dir);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(m_list, "list Sub folder\\");
    ASSERT_TRUE(clickRow(0));
    EXPECT_TRUE(says("selected " + dir() + "\\Sub folder"));
    ASSERT_TRUE(click("ok", 30, 10));
    EXPECT_TRUE(says("result " + dir() + "\\Sub folder named Sub folder"));
}

// The dialog is sized as the window it is: its list grows with it, the boxes below the list grow
// across, and the buttons keep their distance from the bottom right corner; it never gets
// smaller than it was made.
TEST_F(FileDialogsOnDisplay, TheListGrowsWithTheDialogAndTheButtonsKeepToTheCorner)
{
    start("classic-save");
    const Place client = m_places["client"], list = m_places["list"], ok = m_places["ok"], name = m_places["name"];
    ASSERT_GT(client.width, 0);
    const uint32_t dialog = waitForWindow(display(), "^Save As$");
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(xdotool(display(), {"windowsize", std::to_string(dialog), std::to_string(client.width + 300),
                                    std::to_string(client.height + 200)}));
    std::map<std::string, Place> grown = placesOnceSized(client.width + 300, client.height + 200);
    ASSERT_FALSE(grown.empty()) << "the dialog did not take the size";
    EXPECT_EQ(grown["list"].width, list.width + 300);
    EXPECT_EQ(grown["list"].height, list.height + 200);
    EXPECT_EQ(grown["list"].x, list.x);
    EXPECT_EQ(grown["list"].y, list.y);
    EXPECT_EQ(grown["name"].width, name.width + 300);
    EXPECT_EQ(grown["name"].height, name.height);
    const auto fromCorner = [](const Place& c, const Place& p) {
        return std::pair{c.x + c.width - p.x, c.y + c.height - p.y};
    };
    EXPECT_EQ(fromCorner(grown["client"], grown["ok"]), fromCorner(client, ok));
    EXPECT_EQ(grown["ok"].width, ok.width);
    // A size below the one it was made with is not taken.
    ASSERT_TRUE(xdotool(display(), {"windowsize", std::to_string(dialog), "200", "100"}));
    const std::map<std::string, Place> least = placesOnceSized(client.width, client.height);
    ASSERT_FALSE(least.empty()) << "the dialog did not come back to the size it was made with";
    EXPECT_EQ(least.at("list").width, list.width);
    EXPECT_EQ(least.at("list").height, list.height);
    EXPECT_EQ(fromCorner(least.at("client"), least.at("ok")), fromCorner(client, ok));
    ASSERT_TRUE(keys({"Escape"}));
    EXPECT_TRUE(says("cancelled"));
}

} // namespace
