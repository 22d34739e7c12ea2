// A combo box's list on an X display: a small windowed program (comboprobe) runs under Xvfb and
// the test drops its combo's list with the pointer and the keys as a user would (xdotool),
// reading the notifications from the program's output and the list's window from the server.
#include "platform/user/tests/XvfbRun.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace qvtest;

// The frame's client area is at (40, 30) of the screen, the combo at (10, 10) of it, 120 wide.
constexpr int kComboX = 50, kComboY = 40, kComboWidth = 120;

class ComboOnDisplay : public ::testing::Test {
protected:
    void SetUp() override { start({}); }
    // The probe, started anew with these arguments after its title.
    void start(const std::vector<std::string>& more)
    {
        m_probe.reset();
        if (!m_server) {
            for (const char* tool : {kXvfb, kXdotool})
                if (!fs::exists(tool))
                    GTEST_SKIP() << tool << " is not installed (Debian's xvfb, xdotool)";
            m_server = std::make_unique<XServer>();
        }
        ASSERT_FALSE(m_server->display().empty()) << "Xvfb did not start";
        m_title = "Combo probe " + std::to_string(getpid());
        std::vector<std::string> args{(fs::path(qv_bin_dir) / "comboprobe").string(), m_title};
        args.insert(args.end(), more.begin(), more.end());
        m_probe = std::make_unique<Child>(args, m_server->display());
        std::vector<std::string> before;
        ASSERT_TRUE(m_probe->waitFor("ready on a display", &before));
        ASSERT_FALSE(before.empty());
        m_field = std::stoi(before.back().substr(6)); // "field <height>"
        m_frame = waitForWindow(display(), "^" + m_title + "$");
        ASSERT_NE(m_frame, 0u);
        ASSERT_TRUE(xdotool(display(), {"windowfocus", "--sync", std::to_string(m_frame)}));
    }
    void TearDown() override
    {
        m_probe.reset();
        m_server.reset();
    }
    const std::string& display() const { return m_server->display(); }
    bool click(int x, int y) { return xdotool(display(), {"mousemove", std::to_string(x), std::to_string(y), "click", "1"}); }
    // Waits for the probe to say the list shows, and for the display to show it on top, there.
    ::testing::AssertionResult listShown()
    {
        std::string line;
        while (m_probe->readLine(line) && line.rfind("list shown ", 0) != 0)
            m_said.push_back(line);
        if (line.rfind("list shown ", 0) != 0)
            return ::testing::AssertionFailure() << "the list did not show";
        Shown want;
        std::sscanf(line.c_str(), "list shown %d %d %d %d", &want.x, &want.y, &want.width, &want.height);
        Shown got;
        for (const auto until = Clock::now() + kPatience; Clock::now() < until;)
            if (topmostPopup(display(), got) && got.x == want.x && got.y == want.y && got.width == want.width &&
                got.height == want.height) {
                m_list = want;
                return ::testing::AssertionSuccess();
            }
        return ::testing::AssertionFailure() << "the display shows no pop-up over the frame at " << line.substr(11);
    }
    // The probe's lines up to "list gone", and the display no longer shows a pop-up.
    ::testing::AssertionResult listGone(const std::vector<std::string>& notes)
    {
        std::vector<std::string> said;
        if (!m_probe->waitFor("list gone", &said))
            return ::testing::AssertionFailure() << "the list did not go";
        std::string line;
        // The notifications after the list went, up to the last one wanted.
        while (said.size() < notes.size() && m_probe->readLine(line))
            said.push_back(line);
        if (said != notes) {
            auto failure = ::testing::AssertionFailure() << "said:";
            for (const std::string& s : said)
                failure << " [" << s << "]";
            return failure;
        }
        Shown got;
        for (const auto until = Clock::now() + kPatience; Clock::now() < until;)
            if (!topmostPopup(display(), got))
                return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the display still shows the list";
    }

    std::unique_ptr<XServer> m_server;
    std::unique_ptr<Child> m_probe;
    std::string m_title;
    uint32_t m_frame = 0;
    int m_field = 0;
    Shown m_list;
    std::vector<std::string> m_said;
};

TEST_F(ComboOnDisplay, ClickOnTheButtonShowsTheListOverTheFrameAndAClickChoosesAnItem)
{
    ASSERT_TRUE(click(kComboX + kComboWidth - 5, kComboY + m_field / 2));
    ASSERT_TRUE(listShown());
    EXPECT_EQ(m_said, std::vector<std::string>{"notify 7"});
    EXPECT_EQ(m_list.x, kComboX);
    EXPECT_EQ(m_list.y, kComboY + m_field) << "under the field";
    EXPECT_EQ(m_list.width, kComboWidth);
    const int row = (m_list.height - 2) / 3;
    ASSERT_TRUE(click(m_list.x + 20, m_list.y + 1 + 2 * row + row / 2));
    EXPECT_TRUE(listGone({"notify 9", "notify 8", "notify 1", "selected 2"}));
}

TEST_F(ComboOnDisplay, KeysDropChooseAndCloseTheList)
{
    // F4 drops it, Down moves the choice, Enter takes it; Alt+Down drops it, Escape closes it.
    ASSERT_TRUE(xdotool(display(), {"key", "F4"}));
    ASSERT_TRUE(listShown());
    ASSERT_TRUE(xdotool(display(), {"key", "Down", "Return"}));
    EXPECT_TRUE(listGone({"notify 9", "notify 8", "notify 1", "selected 1"}));
    ASSERT_TRUE(xdotool(display(), {"key", "alt+Down"}));
    ASSERT_TRUE(listShown());
    ASSERT_TRUE(xdotool(display(), {"key", "Down", "Escape"}));
    EXPECT_TRUE(listGone({"notify 10", "notify 8"}));
}

TEST_F(ComboOnDisplay, AClickOutsideTheListClosesIt)
{
    ASSERT_TRUE(click(kComboX + 20, kComboY + m_field / 2));
    ASSERT_TRUE(listShown());
    ASSERT_TRUE(click(300, 250)); // on the frame, away from the list
    EXPECT_TRUE(listGone({"notify 10", "notify 8"})) << "the click is the list's, not the frame's";
}


TEST_F(ComboOnDisplay, ALongListScrollsByTheWheelAndItsScrollBar)
{
    start({"20"});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(xdotool(display(), {"key", "F4"}));
    ASSERT_TRUE(listShown());
    const int row = (m_list.height - 2) / 5;
    ASSERT_EQ(m_list.height, 5 * row + 2) << "five rows";
    // A notch of the wheel over the list: three rows on.
    ASSERT_TRUE(xdotool(display(), {"mousemove", std::to_string(m_list.x + 20), std::to_string(m_list.y + 20), "click", "5"}));
    EXPECT_TRUE(m_probe->waitFor("top 3"));
    // The scroll bar's lower arrow: a row on.
    ASSERT_TRUE(click(m_list.x + m_list.width - 4, m_list.y + m_list.height - 4));
    EXPECT_TRUE(m_probe->waitFor("top 4"));
    // The rows shown choose: the second is item 5.
    ASSERT_TRUE(click(m_list.x + 20, m_list.y + 1 + row + row / 2));
    EXPECT_TRUE(listGone({"notify 9", "notify 8", "notify 1", "selected 5"}));
}

} // namespace
