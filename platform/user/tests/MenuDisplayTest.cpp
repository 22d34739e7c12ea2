// A pop-up menu on an X display: a small windowed program (menuprobe) runs under Xvfb and the
// test opens its menu with the pointer and the keys as a user would (xdotool), reading the
// menu's notifications from the program's output and the menu's window from the server.
#include "platform/user/tests/XvfbRun.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace qvtest;

// The frame's client area is at (40, 30) of the screen; R opens the menu at (100, 100) of it.
constexpr int kClientX = 40, kClientY = 30;
constexpr int kKeyMenuX = kClientX + 100, kKeyMenuY = kClientY + 100;

// The window's pixels (0xRRGGBB, rows from the top) as the server shows them.
std::vector<uint32_t> pixelsOf(const std::string& display, const Shown& w)
{
    std::vector<uint32_t> pixels;
    asWindowManager(display, [&](xcb_connection_t* c) {
        xcb_get_image_reply_t* img = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w.window, 0, 0, uint16_t(w.width), uint16_t(w.height), ~0u),
            nullptr);
        if (!img)
            return;
        const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(img));
        if (size_t(xcb_get_image_data_length(img)) >= size_t(w.width) * size_t(w.height) * 4)
            for (size_t i = 0; i < size_t(w.width) * size_t(w.height); ++i)
                pixels.push_back(data[i] & 0xFFFFFFu);
        std::free(img);
    });
    return pixels;
}

class MenuOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {kXvfb, kXdotool})
            if (!fs::exists(tool))
                GTEST_SKIP() << tool << " is not installed (Debian's xvfb, xdotool)";
        m_server = std::make_unique<XServer>();
        ASSERT_FALSE(m_server->display().empty()) << "Xvfb did not start";
        m_title = "Menu probe " + std::to_string(getpid());
        m_probe = std::make_unique<Child>(std::vector<std::string>{(fs::path(qv_bin_dir) / "menuprobe").string(), m_title},
                                          m_server->display());
        ASSERT_TRUE(m_probe->waitFor("ready on a display"));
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
    bool moveTo(int x, int y) { return xdotool(display(), {"mousemove", std::to_string(x), std::to_string(y)}); }
    bool click(int x, int y, const char* button = "1")
    {
        return xdotool(display(), {"mousemove", std::to_string(x), std::to_string(y), "click", button});
    }
    // Waits for the probe to say a level of the menu shows, and for the display to show it on top,
    // there, standing on its own; `rows` takes the screen y of the middle of each row.
    ::testing::AssertionResult menuShown(Shown& got, std::vector<int>* rows = nullptr)
    {
        std::string line;
        while (m_probe->readLine(line) && line.rfind("menu shown ", 0) != 0)
            m_said.push_back(line);
        if (line.rfind("menu shown ", 0) != 0)
            return ::testing::AssertionFailure() << "the menu did not show";
        std::istringstream in(line.substr(11));
        Shown want;
        std::string word;
        in >> want.x >> want.y >> want.width >> want.height >> word;
        if (rows)
            for (int y; in >> y;)
                rows->push_back(y);
        for (const auto until = Clock::now() + kPatience; Clock::now() < until;)
            if (topmostPopup(display(), got) && got == want)
                return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the display shows no pop-up over the frame at " << line.substr(11);
    }
    // The probe's lines up to and with `last`; the display then shows no pop-up.
    ::testing::AssertionResult menuGone(const std::string& last, std::vector<std::string>* said = nullptr)
    {
        std::vector<std::string> lines;
        if (!m_probe->waitFor(last, &lines))
            return ::testing::AssertionFailure() << "the probe did not say " << last;
        m_said.insert(m_said.end(), lines.begin(), lines.end());
        if (said)
            *said = lines;
        Shown got;
        for (const auto until = Clock::now() + kPatience; Clock::now() < until;)
            if (!topmostPopup(display(), got))
                return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the display still shows the menu";
    }
    // Waits until the window shows a picture other than `before` (a repaint in flight).
    std::vector<uint32_t> changedFrom(const Shown& w, const std::vector<uint32_t>& before)
    {
        for (const auto until = Clock::now() + kPatience; Clock::now() < until;)
            if (std::vector<uint32_t> now = pixelsOf(display(), w); !now.empty() && now != before)
                return now;
        return before;
    }

    std::unique_ptr<XServer> m_server;
    std::unique_ptr<Child> m_probe;
    std::string m_title;
    uint32_t m_frame = 0;
    std::vector<std::string> m_said;
};

TEST_F(MenuOnDisplay, RightClickShowsThePaintedMenuOverTheFrameAndAClickChoosesAnItem)
{
    ASSERT_TRUE(click(kClientX + 60, kClientY + 50, "3"));
    Shown menu;
    std::vector<int> rows;
    ASSERT_TRUE(menuShown(menu, &rows));
    EXPECT_EQ(m_said, (std::vector<std::string>{"enter", "init 0"}));
    EXPECT_EQ(menu.x, kClientX + 60) << "at the pointer";
    EXPECT_EQ(menu.y, kClientY + 50);
    ASSERT_EQ(rows.size(), 6u);
    // Painted: items, not one colour; the row under the pointer then shows highlighted.
    std::vector<uint32_t> before;
    for (const auto until = Clock::now() + kPatience; Clock::now() < until && std::set<uint32_t>(before.begin(), before.end()).size() < 3;)
        before = pixelsOf(display(), menu);
    ASSERT_GE(std::set<uint32_t>(before.begin(), before.end()).size(), 3u) << "the menu is not painted";
    ASSERT_TRUE(moveTo(menu.x + 30, rows[0]));
    ASSERT_TRUE(m_probe->waitFor("select 101"));
    const std::vector<uint32_t> hot = changedFrom(menu, before);
    EXPECT_NE(hot, before) << "the row under the pointer does not show chosen";
    ASSERT_TRUE(click(menu.x + 30, rows[0]));
    std::vector<std::string> said;
    ASSERT_TRUE(menuGone("command 101", &said));
    EXPECT_EQ(said, (std::vector<std::string>{"select none", "uninit", "exit", "tracked 1"}));
}

TEST_F(MenuOnDisplay, KeysMoveOpenASubmenuAndChoose)
{
    Shown menu, sub;
    ASSERT_TRUE(xdotool(display(), {"key", "r"}));
    ASSERT_TRUE(menuShown(menu));
    EXPECT_EQ(menu.x, kKeyMenuX);
    EXPECT_EQ(menu.y, kKeyMenuY);
    ASSERT_TRUE(xdotool(display(), {"key", "Down", "Down", "Return"}));
    ASSERT_TRUE(menuGone("returned 102"));
    // Down past the separator to the submenu's row, Right opens it beside the menu.
    m_said.clear();
    ASSERT_TRUE(xdotool(display(), {"key", "r"}));
    ASSERT_TRUE(menuShown(menu));
    ASSERT_TRUE(xdotool(display(), {"key", "Down", "Down", "Down", "Down", "Right"}));
    ASSERT_TRUE(menuShown(sub));
    EXPECT_EQ(sub.x, menu.x + menu.width - 2) << "beside the menu";
    EXPECT_EQ(m_said, (std::vector<std::string>{"enter", "init 0", "select 101", "select 102", "select 103",
                                                "select 4", "init 4", "select 201"}))
        << "a submenu opened by a key shows its first row chosen";
    ASSERT_TRUE(xdotool(display(), {"key", "Down", "Return"}));
    std::vector<std::string> said;
    ASSERT_TRUE(menuGone("returned 202", &said));
    EXPECT_EQ(said, (std::vector<std::string>{"select 202", "select none", "uninit", "uninit", "exit"}));
    // A mnemonic letter chooses its item.
    ASSERT_TRUE(xdotool(display(), {"key", "r"}));
    ASSERT_TRUE(menuShown(menu));
    ASSERT_TRUE(xdotool(display(), {"key", "x"}));
    ASSERT_TRUE(menuGone("returned 104"));
}

TEST_F(MenuOnDisplay, EscapeLeavesASubmenuThenClosesTheMenu)
{
    Shown menu, sub;
    ASSERT_TRUE(xdotool(display(), {"key", "r"}));
    ASSERT_TRUE(menuShown(menu));
    ASSERT_TRUE(xdotool(display(), {"key", "m"}));
    ASSERT_TRUE(menuShown(sub));
    ASSERT_TRUE(xdotool(display(), {"key", "Escape"}));
    ASSERT_TRUE(m_probe->waitFor("uninit"));
    Shown top;
    for (const auto until = Clock::now() + kPatience; Clock::now() < until && !(top == menu);)
        topmostPopup(display(), top);
    EXPECT_TRUE(top == menu) << "the menu stays when its submenu closes";
    ASSERT_TRUE(xdotool(display(), {"key", "Escape"}));
    ASSERT_TRUE(menuGone("returned 0"));
}

TEST_F(MenuOnDisplay, AClickOutsideTheMenuClosesIt)
{
    Shown menu;
    ASSERT_TRUE(xdotool(display(), {"key", "r"}));
    ASSERT_TRUE(menuShown(menu));
    ASSERT_TRUE(click(kClientX + 380, kClientY + 280)); // on the frame, away from the menu
    std::vector<std::string> said;
    ASSERT_TRUE(menuGone("returned 0", &said));
    EXPECT_EQ(said, (std::vector<std::string>{"select none", "uninit", "exit"})) << "the click is the menu's, not the frame's";
    // A click away from the program's windows, on the screen's own background, closes it too.
    ASSERT_TRUE(xdotool(display(), {"key", "r"}));
    ASSERT_TRUE(menuShown(menu));
    ASSERT_TRUE(click(900, 700));
    ASSERT_TRUE(menuGone("returned 0", &said));
    EXPECT_EQ(said, (std::vector<std::string>{"select none", "uninit", "exit"}));
}

// A menu taller than the screen: as tall as the screen, it scrolls by the wheel and the keys, and
// a click chooses the row the wheel brought under the pointer.
TEST_F(MenuOnDisplay, ATallMenuScrollsByTheWheelAndTheKeys)
{
    Shown menu;
    std::vector<int> rows;
    ASSERT_TRUE(xdotool(display(), {"key", "t"}));
    ASSERT_TRUE(menuShown(menu, &rows));
    EXPECT_EQ(menu.y, 0);
    EXPECT_EQ(menu.height, 768) << "the screen's height";
    ASSERT_EQ(rows.size(), 60u);
    EXPECT_GT(rows[59], 768) << "the last rows are out of view";
    const int rowHeight = rows[1] - rows[0];
    // Five notches of the wheel down scroll 15 rows: row 21 comes where row 6 was.
    ASSERT_TRUE(xdotool(display(), {"mousemove", std::to_string(menu.x + 30), std::to_string(rows[5]), "click",
                                    "--repeat", "5", "5"}));
    ASSERT_TRUE(click(menu.x + 30, rows[20] - 15 * rowHeight));
    ASSERT_TRUE(menuGone("returned 321"));
    // Up from no choice goes round to the last row, which scrolls into view.
    ASSERT_TRUE(moveTo(kClientX + 380, kClientY + 280));
    ASSERT_TRUE(xdotool(display(), {"key", "t"}));
    ASSERT_TRUE(menuShown(menu));
    ASSERT_TRUE(xdotool(display(), {"key", "Up", "Return"}));
    ASSERT_TRUE(menuGone("returned 360"));
}

// An owner-drawn item shows as the frame paints it, and again chosen when the pointer is on it.
TEST_F(MenuOnDisplay, AnOwnerDrawnItemShowsAsItsOwnerPaintsIt)
{
    Shown menu;
    std::vector<int> rows;
    ASSERT_TRUE(xdotool(display(), {"key", "d"}));
    ASSERT_TRUE(menuShown(menu, &rows));
    ASSERT_EQ(rows.size(), 2u);
    const size_t at = size_t(rows[1] - menu.y) * size_t(menu.width) + size_t(menu.width / 2);
    const auto pixelBecomes = [&](uint32_t want) {
        for (const auto until = Clock::now() + kPatience; Clock::now() < until;)
            if (std::vector<uint32_t> p = pixelsOf(display(), menu); p.size() > at && p[at] == want)
                return true;
        return false;
    };
    EXPECT_TRUE(pixelBecomes(0x0080FF)) << "the owner's blue";
    ASSERT_TRUE(moveTo(menu.x + menu.width / 2, rows[1]));
    ASSERT_TRUE(m_probe->waitFor("select 402"));
    EXPECT_TRUE(pixelBecomes(0xFF8000)) << "the owner's orange, chosen";
    ASSERT_TRUE(click(menu.x + menu.width / 2, rows[1]));
    ASSERT_TRUE(menuGone("returned 402"));
}

} // namespace
