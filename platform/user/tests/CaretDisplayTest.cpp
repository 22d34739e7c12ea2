// The caret as the display shows it: the caret probe's frame is read back from the X server
// and every pixel compared with what the windows paint, the caret's rectangle inverted. Time is
// told by the turns of the caret's own blink clock, which the probe reports as they happen.
#include "platform/user/tests/XvfbRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <unistd.h>

using namespace qvtest;
namespace fs = std::filesystem;

namespace {

struct Box {
    int left, top, right, bottom;
};

constexpr int kWidth = 320, kHeight = 240;
constexpr Box kChild{50, 60, 210, 160};
constexpr Box kFirst{60, 70, 62, 90};    // (10, 10) of the child, 2 by 20
constexpr Box kMoved{150, 110, 152, 130}; // (100, 50) of the child
constexpr Box kNone{0, 0, 0, 0};
// Turns of the blink clock watched: a shown caret is on through at least one of them.
constexpr int kTurns = 3;

bool inside(const Box& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// What the frame's client shows, compared with the windows' painting and a caret at `caret`.
enum class Seen { Caret, NoCaret, Other, Unread };

class CaretDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {kXvfb, kXdotool})
            if (!fs::exists(tool))
                GTEST_SKIP() << tool << " is not installed (Debian's xvfb, xdotool)";
        m_server = std::make_unique<XServer>();
        ASSERT_FALSE(m_server->display().empty()) << "Xvfb did not start";
        const std::string title = "Caret " + std::to_string(getpid());
        m_probe = std::make_unique<Child>(
            std::vector<std::string>{(fs::path(qv_bin_dir) / "caretprobe").string(), title}, m_server->display());
        ASSERT_TRUE(m_probe->waitFor("ready on a display"));
        m_window = waitForWindow(m_server->display(), "^" + title + "$");
        ASSERT_NE(m_window, 0u);
        m_c = xcb_connect(m_server->display().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(m_c));
        ASSERT_TRUE(xdotool(m_server->display(), {"windowfocus", "--sync", std::to_string(m_window)}));
    }
    void TearDown() override
    {
        if (m_c)
            xcb_disconnect(m_c);
        m_probe.reset();
        m_server.reset();
    }

    bool key(const char* k, const char* said)
    {
        return xdotool(m_server->display(), {"key", "--window", std::to_string(m_window), k}) &&
               m_probe->waitFor(said);
    }

    // The client's pixels against white with the grey child, inverted inside `caret`.
    Seen look(const Box& caret, std::string* why = nullptr)
    {
        xcb_get_image_reply_t* img = xcb_get_image_reply(
            m_c, xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, 0, 0, kWidth, kHeight, ~0u), nullptr);
        if (!img)
            return Seen::Unread;
        const auto* px = reinterpret_cast<const uint32_t*>(xcb_get_image_data(img));
        const int n = xcb_get_image_data_length(img) / 4;
        bool caretSeen = false, plainSeen = false, other = n < kWidth * kHeight;
        for (int y = 0; y < kHeight && !other; ++y)
            for (int x = 0; x < kWidth && !other; ++x) {
                const uint32_t back = inside(kChild, x, y) ? 0xC8C8C8u : 0xFFFFFFu;
                const uint32_t p = px[y * kWidth + x] & 0xFFFFFFu;
                if (inside(caret, x, y)) {
                    if (p == (~back & 0xFFFFFFu))
                        caretSeen = true;
                    else if (p == back)
                        plainSeen = true;
                    else
                        other = true;
                } else if (p != back) {
                    other = true;
                }
                if (other && why)
                    *why = "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " + std::to_string(p);
            }
        std::free(img);
        if (other || (caretSeen && plainSeen))
            return Seen::Other; // a stale caret, half a caret, or paint missing
        return caretSeen ? Seen::Caret : Seen::NoCaret;
    }

    // Looks until `want` shows; false when it does not within the patience.
    bool shows(const Box& caret, Seen want)
    {
        for (const auto until = Clock::now() + kPatience; Clock::now() < until;)
            if (look(caret) == want)
                return true;
        return false;
    }

    // A turn of the blink clock reported since the last one taken: 1 on, 0 off, -1 none yet.
    int turn()
    {
        for (std::string line; m_probe->pollLine(line);) {
            if (line == "blink on")
                return 1;
            if (line == "blink off")
                return 0;
        }
        return -1;
    }
    // Waits for the next turn; whether the caret shows after it, -1 when none comes in time.
    int nextTurn()
    {
        for (const auto until = Clock::now() + kPatience; Clock::now() < until;)
            if (const int t = turn(); t >= 0)
                return t;
        return -1;
    }

    // Through kTurns turns of the blink clock, every look shows the caret at `caret` or nothing,
    // and after the last the screen shows what it turned to; whether the caret showed.
    ::testing::AssertionResult onlyEver(const Box& caret, bool& showed)
    {
        showed = false;
        int turns = 0, last = -1;
        for (const auto until = Clock::now() + kPatience; turns < kTurns;) {
            if (Clock::now() >= until)
                return ::testing::AssertionFailure() << "the blink clock turned " << turns << " times";
            std::string why;
            const Seen s = look(caret, &why);
            if (s == Seen::Other || s == Seen::Unread)
                return ::testing::AssertionFailure() << "the frame shows something else: " << why;
            showed |= s == Seen::Caret;
            if (const int t = turn(); t >= 0) {
                ++turns;
                last = t;
            }
        }
        // The last turn's picture comes with the present after it.
        if (!shows(caret, last == 1 ? Seen::Caret : Seen::NoCaret))
            return ::testing::AssertionFailure() << "the last turn did not show";
        showed |= last == 1;
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<XServer> m_server;
    std::unique_ptr<Child> m_probe;
    uint32_t m_window = 0;
    xcb_connection_t* m_c = nullptr;
};

TEST_F(CaretDisplay, ShownCaretInvertsItsRectangleAndBlinks)
{
    ASSERT_TRUE(shows(kFirst, Seen::Caret));
    // It turns off and on again by itself, the screen following each turn.
    for (int want : {0, 1}) {
        int t = nextTurn();
        while (t >= 0 && t != want)
            t = nextTurn();
        ASSERT_EQ(t, want) << "the blink clock stopped";
        EXPECT_TRUE(shows(kFirst, want ? Seen::Caret : Seen::NoCaret)) << "turned " << (want ? "on" : "off");
    }
    bool showed = false;
    EXPECT_TRUE(onlyEver(kFirst, showed));
}

TEST_F(CaretDisplay, MovedCaretLeavesNothingBehind)
{
    ASSERT_TRUE(shows(kFirst, Seen::Caret));
    ASSERT_TRUE(key("m", "moved"));
    EXPECT_TRUE(shows(kMoved, Seen::Caret));
    bool showed = false;
    EXPECT_TRUE(onlyEver(kMoved, showed));
    EXPECT_TRUE(showed);
}

TEST_F(CaretDisplay, HiddenCaretStaysAwayUntilShownAgain)
{
    ASSERT_TRUE(shows(kFirst, Seen::Caret));
    ASSERT_TRUE(key("h", "hidden"));
    ASSERT_TRUE(shows(kNone, Seen::NoCaret));
    bool showed = true;
    EXPECT_TRUE(onlyEver(kFirst, showed));
    EXPECT_FALSE(showed) << "a hidden caret blinks on";
    ASSERT_TRUE(key("s", "shown"));
    EXPECT_TRUE(shows(kFirst, Seen::Caret));
}

TEST_F(CaretDisplay, RepaintUnderTheCaretLeavesExactlyOne)
{
    ASSERT_TRUE(shows(kFirst, Seen::Caret));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(key("r", "repainted"));
        bool showed = false;
        EXPECT_TRUE(onlyEver(kFirst, showed));
        EXPECT_TRUE(showed) << "the repaint erased the caret (or inverted it twice)";
    }
}

// Gone at once and for good: while a new caret blinks elsewhere, nothing shows where it was.
TEST_F(CaretDisplay, DestroyedCaretIsGone)
{
    ASSERT_TRUE(shows(kFirst, Seen::Caret));
    ASSERT_TRUE(key("d", "destroyed"));
    ASSERT_TRUE(shows(kNone, Seen::NoCaret));
    ASSERT_TRUE(key("n", "made"));
    bool showed = false;
    EXPECT_TRUE(onlyEver(kMoved, showed));
    EXPECT_TRUE(showed) << "the new caret did not blink";
}

} // namespace
