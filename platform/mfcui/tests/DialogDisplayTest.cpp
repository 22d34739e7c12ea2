// The dialog manager on an X display: a small windowed program (dialogprobe) opens a modal
// dialog or property sheet under Xvfb, and the test works it with the pointer and the keys as a
// user would (xdotool), reading what changed from the program's output and what shows from the
// server's own pixels.
#include "platform/user/tests/XvfbRun.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace qvtest;

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    int midX() const { return (left + right) / 2; }
    int midY() const { return (top + bottom) / 2; }
};

// A window's client area on the screen: where the server shows it.
bool placeOnScreen(const std::string& display, uint32_t window, Box& out)
{
    bool ok = false;
    asWindowManager(display, [&](xcb_connection_t* c) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        xcb_translate_coordinates_reply_t* t =
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
        if (g && t) {
            out = Box{t->dst_x, t->dst_y, t->dst_x + g->width, t->dst_y + g->height};
            ok = true;
        }
        std::free(g);
        std::free(t);
    });
    return ok;
}

// The colour the screen shows at a point, as 0xRRGGBB.
uint32_t screenPixel(const std::string& display, int x, int y)
{
    uint32_t pixel = 0xFFFFFFFF;
    asWindowManager(display, [&](xcb_connection_t* c) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_get_image_reply_t* img = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(x), int16_t(y), 1, 1, ~0u), nullptr);
        if (img && xcb_get_image_data_length(img) >= 4) {
            const uint8_t* p = xcb_get_image_data(img);
            pixel = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
        std::free(img);
    });
    return pixel;
}

class DialogOnDisplay : public ::testing::Test {
protected:
    void TearDown() override
    {
        m_probe.reset();
        m_server.reset();
    }
    // Starts the probe on a dialog ("dialog") or a sheet ("sheet") and reads its layout.
    void open(const std::string& kind)
    {
        for (const char* tool : {kXvfb, kXdotool})
            if (!fs::exists(tool))
                GTEST_SKIP() << tool << " is not installed (Debian's xvfb, xdotool)";
        m_server = std::make_unique<XServer>();
        ASSERT_FALSE(m_server->display().empty()) << "Xvfb did not start";
        const std::string title = "Dialog probe owner " + std::to_string(getpid());
        m_probe = std::make_unique<Child>(
            std::vector<std::string>{(fs::path(qv_bin_dir) / "dialogprobe").string(), title, kind},
            m_server->display());
        std::string line;
        while (m_probe->readLine(line) && line != "ready") {
            std::istringstream in(line);
            std::string word;
            in >> word;
            if (word == "shown") {
                in >> m_client.right >> m_client.bottom;
            } else if (word == "control") {
                int id = 0;
                Box b;
                in >> id >> b.left >> b.top >> b.right >> b.bottom;
                m_controls[id] = b;
            } else {
                m_said.push_back(line);
            }
        }
        ASSERT_EQ(line, "ready");
        m_window = waitForWindow(display(), kind == "dialog" ? "^Dialog probe$" : "^Sheet probe$");
        ASSERT_NE(m_window, 0u);
        ASSERT_TRUE(xdotool(display(), {"windowfocus", "--sync", std::to_string(m_window)}));
        ASSERT_TRUE(placeOnScreen(display(), m_window, m_screen));
    }
    const std::string& display() const { return m_server->display(); }
    // A point of the dialog's client area, on the screen.
    bool click(int x, int y)
    {
        return xdotool(display(), {"mousemove", std::to_string(m_screen.left + x), std::to_string(m_screen.top + y),
                                   "click", "1"});
    }
    bool clickControl(int id) { return click(m_controls[id].midX(), m_controls[id].midY()); }
    bool keys(std::vector<std::string> names)
    {
        names.insert(names.begin(), "key");
        return xdotool(display(), names);
    }
    // Reads the probe's lines until one starts with `prefix`; that line, the ones before it in
    // *skipped.
    std::string next(const std::string& prefix, std::vector<std::string>* skipped = nullptr)
    {
        std::string line;
        while (m_probe->readLine(line)) {
            if (line.rfind(prefix, 0) == 0)
                return line;
            if (skipped)
                skipped->push_back(line);
        }
        return "(no " + prefix + " line)";
    }
    uint32_t pixel(int x, int y) { return screenPixel(display(), m_screen.left + x, m_screen.top + y); }
    // Waits for the screen to show a colour at a point of the client area (or not to).
    ::testing::AssertionResult shows(int x, int y, uint32_t colour, bool wanted = true)
    {
        uint32_t got = 0;
        for (const auto until = Clock::now() + kPatience; Clock::now() < until;)
            if (((got = pixel(x, y)) == colour) == wanted)
                return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "at " << x << "," << y << " the screen shows " << std::hex << got;
    }

    std::unique_ptr<XServer> m_server;
    std::unique_ptr<Child> m_probe;
    uint32_t m_window = 0;
    Box m_client, m_screen;
    std::map<int, Box> m_controls;
    std::vector<std::string> m_said;
};

constexpr uint32_t kBlack = 0x000000;

TEST_F(DialogOnDisplay, TheClientAreaHoldsEveryControlAndTheDisplayShowsItWhole)
{
    open("dialog");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(m_screen.right - m_screen.left, m_client.right) << "the window shown is the client area";
    EXPECT_EQ(m_screen.bottom - m_screen.top, m_client.bottom);
    for (const auto& [id, b] : m_controls) {
        EXPECT_GE(b.left, 0) << id;
        EXPECT_GE(b.top, 0) << id;
        EXPECT_LE(b.right, m_client.right) << id;
        EXPECT_LE(b.bottom, m_client.bottom) << id;
    }
    // OK and Cancel sit at the bottom, inside: the default button's thick frame shows whole,
    // its lower edge too.
    const Box ok = m_controls[1];
    ASSERT_GT(ok.bottom, m_client.bottom / 2);
    EXPECT_TRUE(shows(ok.midX(), ok.top, kBlack));
    EXPECT_TRUE(shows(ok.midX(), ok.bottom - 1, kBlack));
    const Box cancel = m_controls[2];
    EXPECT_TRUE(shows(cancel.midX(), cancel.top, kBlack, false)) << "Cancel is no default button";
}

TEST_F(DialogOnDisplay, ARadioGroupInsideAGroupBoxSwitchesByClickAndByKeys)
{
    open("dialog");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(m_said, std::vector<std::string>{"focus 1001"}) << "the first tab stop has the focus";
    // The radio buttons lie inside the group box: a click reaches the one under the pointer.
    ASSERT_TRUE(m_controls[1000].left < m_controls[1002].left && m_controls[1002].bottom < m_controls[1000].bottom);
    const struct {
        std::vector<std::string> keys; // none: a click on 1002
        std::string state;
    } steps[] = {
        {{}, "state 1001=0 1002=1 1003=0 1004=0 1005=0"},
        {{"Down"}, "state 1001=0 1002=0 1003=1 1004=0 1005=0"},
        {{"Down"}, "state 1001=1 1002=0 1003=0 1004=0 1005=0"}, // round to the first
        {{"Up"}, "state 1001=0 1002=0 1003=1 1004=0 1005=0"},
        {{"alt+s"}, "state 1001=0 1002=1 1003=0 1004=0 1005=0"},
        {{"f"}, "state 1001=1 1002=0 1003=0 1004=0 1005=0"}, // a radio takes no characters
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(step.keys.empty() ? clickControl(1002) : keys(step.keys));
        EXPECT_EQ(next("state"), step.state) << (step.keys.empty() ? "click" : step.keys[0]);
    }
    // The screen shows the checked one: the dot of the first, none in the second.
    const Box first = m_controls[1001], second = m_controls[1002];
    EXPECT_TRUE(shows(first.left + 6, first.midY(), kBlack));
    EXPECT_TRUE(shows(second.left + 6, second.midY(), kBlack, false));
}

TEST_F(DialogOnDisplay, TabShiftTabAndMnemonicsMoveTheFocusThroughTheTabOrder)
{
    open("dialog");
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        std::vector<std::string> keys;
        std::string focus;
    } steps[] = {
        {{"Tab"}, "focus 1004"}, {{"Tab"}, "focus 1005"}, {{"Tab"}, "focus 1006"}, {{"Tab"}, "focus 1007"},
        {{"Tab"}, "focus 1"},    {{"Tab"}, "focus 2"},    {{"Tab"}, "focus 1001"}, {{"shift+Tab"}, "focus 2"},
        {{"alt+n"}, "focus 1006"}, // a label hands its mnemonic on to the control after it
        {{"alt+w"}, "focus 1004"},
    };
    std::vector<std::string> before;
    for (const auto& step : steps) {
        ASSERT_TRUE(keys(step.keys));
        before.clear();
        EXPECT_EQ(next("focus", &before), step.focus) << step.keys[0];
    }
    EXPECT_EQ(before, std::vector<std::string>{"state 1001=0 1002=0 1003=0 1004=1 1005=0"}) << "Alt+W checks the box";
    // The three-state box goes checked, indeterminate, unchecked by clicks.
    for (const char* state : {"1005=1", "1005=2", "1005=0"}) {
        ASSERT_TRUE(clickControl(1005));
        EXPECT_NE(next("state").find(state), std::string::npos) << state;
    }
}

TEST_F(DialogOnDisplay, TheDefaultButtonFollowsTheFocusAndEnterPressesIt)
{
    open("dialog");
    ASSERT_FALSE(HasFatalFailure());
    const Box ok = m_controls[1], cancel = m_controls[2];
    EXPECT_TRUE(shows(ok.midX(), ok.top, kBlack));
    ASSERT_TRUE(keys({"shift+Tab"}));
    EXPECT_EQ(next("focus"), "focus 2");
    EXPECT_TRUE(shows(cancel.midX(), cancel.top, kBlack)) << "the focused push button is drawn as default";
    EXPECT_TRUE(shows(ok.midX(), ok.top, kBlack, false));
    ASSERT_TRUE(keys({"Return"}));
    EXPECT_EQ(next("end"), "end 2");
}

TEST_F(DialogOnDisplay, EnterOnAControlPressesTheDefaultButtonAndEscapeCancels)
{
    open("dialog");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(keys({"Return"}));
    EXPECT_EQ(next("end"), "end 1");
    m_probe.reset();
    m_server.reset();
    open("dialog");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(keys({"Escape"}));
    EXPECT_EQ(next("end"), "end 2");
}

TEST_F(DialogOnDisplay, APropertySheetShowsEveryPageInsideItAndApplies)
{
    open("sheet");
    ASSERT_FALSE(HasFatalFailure());
    auto boxOf = [](const std::string& line, size_t skip) {
        std::istringstream in(line.substr(skip));
        Box b;
        in >> b.left >> b.top >> b.right >> b.bottom;
        return b;
    };
    ASSERT_GE(m_said.size(), 2u);
    ASSERT_EQ(m_said[0].rfind("page 0 ", 0), 0u) << m_said[0];
    const Box firstPage = boxOf(m_said[0], 7);
    Box mark = boxOf(m_said[1], 5);
    EXPECT_TRUE(shows(mark.midX(), mark.midY(), kBlack)) << "the first page paints";
    // Page 1 by a click on its tab (right of the first, above the pages), then on and back by
    // Ctrl+Tab and Ctrl+Shift+Tab, round the ends: each shows inside the sheet with its own
    // mark, and the mark of the page before is gone.
    const struct {
        int page;
        std::vector<std::string> keys; // none: the click on the second tab
    } steps[] = {{1, {}}, {2, {"ctrl+Tab"}}, {0, {"ctrl+Tab"}}, {2, {"ctrl+shift+Tab"}}, {0, {"ctrl+Next"}}};
    for (const auto& step : steps) {
        ASSERT_TRUE(step.keys.empty() ? click(firstPage.left + 60, firstPage.top - 10) : keys(step.keys));
        const std::string line = next("page");
        ASSERT_EQ(line.rfind("page " + std::to_string(step.page) + " ", 0), 0u) << line << " for page " << step.page;
        const Box page = boxOf(line, 7);
        EXPECT_TRUE(page.left >= 0 && page.top >= 0 && page.right <= m_client.right && page.bottom <= m_client.bottom)
            << "page " << step.page << " lies inside the sheet";
        const Box before = mark;
        mark = boxOf(next("mark"), 5);
        EXPECT_TRUE(shows(mark.midX(), mark.midY(), kBlack)) << "page " << step.page << " paints";
        EXPECT_TRUE(shows(before.midX(), before.midY(), kBlack, false)) << "page " << step.page << " covers the last";
    }
    // A change on the page enables Apply, which applies the page; Enter then ends the sheet
    // with OK.
    ASSERT_EQ(m_controls.count(2101), 1u);
    ASSERT_EQ(m_controls.count(0x3021), 1u) << "Apply";
    ASSERT_TRUE(clickControl(2101));
    ASSERT_TRUE(clickControl(0x3021));
    EXPECT_EQ(next("apply"), "apply 0");
    ASSERT_TRUE(keys({"Return"}));
    EXPECT_EQ(next("end"), "end 1");
}

} // namespace
