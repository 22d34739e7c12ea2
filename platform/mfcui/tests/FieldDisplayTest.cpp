// The input controls on an X display, as a user meets them: a small windowed program
// (fieldprobe) runs under Xvfb, and the test clicks, drags and types into its edits, up-down,
// list box and combo box with xdotool, reading the controls' state from the program's output.
#include "platform/user/tests/XvfbRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace qvtest;

enum : int { kEdit = 10, kPaste = 11, kNumber = 12, kUpDown = 13, kList = 14, kCombo = 15, kMulti = 16 };

struct Place {
    int x = 0, y = 0, width = 0, height = 0;
};

class FieldsOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {kXvfb, kXdotool})
            if (!fs::exists(tool))
                GTEST_SKIP() << tool << " is not installed (Debian's xvfb, xdotool)";
        m_server = std::make_unique<XServer>();
        ASSERT_FALSE(m_server->display().empty()) << "Xvfb did not start";
    }
    // The probe, then the keyboard layout (an XKB name) if one is given: the server goes back
    // to its own keymap when its last client leaves, so the layout is set while the probe runs.
    void start(const char* layout = nullptr)
    {
        m_title = "Field probe " + std::to_string(getpid());
        m_probe = std::make_unique<Child>(std::vector<std::string>{(fs::path(qv_bin_dir) / "fieldprobe").string(), m_title},
                                          display());
        std::vector<std::string> before;
        ASSERT_TRUE(m_probe->waitFor("ready on a display", &before));
        for (const std::string& line : before) {
            std::istringstream in(line);
            std::string word;
            int id = 0;
            Place p;
            if (in >> word && word == "row")
                in >> m_row;
            else if (in >> id >> p.x >> p.y >> p.width >> p.height && word == "place")
                m_places[id] = p;
        }
        ASSERT_EQ(m_places.size(), 7u);
        ASSERT_GT(m_row, 0);
        ASSERT_TRUE(m_probe->waitFor("state shown"));
        const uint32_t frame = waitForWindow(display(), "^" + m_title + "$");
        ASSERT_NE(frame, 0u);
        ASSERT_TRUE(xdotool(display(), {"windowfocus", "--sync", std::to_string(frame)}));
        if (layout) {
            bool ok = false;
            run({"/usr/bin/timeout", "30", "/usr/bin/setxkbmap", "-layout", layout}, display(), ok);
            ASSERT_TRUE(ok) << "setxkbmap failed";
        }
    }
    void TearDown() override
    {
        m_probe.reset();
        m_server.reset();
    }
    const std::string& display() const { return m_server->display(); }
    // A point of a control's client area, from its left and top.
    std::vector<std::string> at(int id, int dx, int dy)
    {
        const Place& p = m_places[id];
        return {"mousemove", std::to_string(p.x + dx), std::to_string(p.y + dy)};
    }
    bool click(int id, int dx, int dy, int count = 1)
    {
        std::vector<std::string> args = at(id, dx, dy);
        args.insert(args.end(), {"click", "--repeat", std::to_string(count), "--delay", "60", "1"});
        return xdotool(display(), args);
    }
    bool keys(std::vector<std::string> names)
    {
        names.insert(names.begin(), "key");
        return xdotool(display(), names);
    }
    bool type(const std::string& text) { return xdotool(display(), {"type", "--delay", "20", text}); }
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

    std::unique_ptr<XServer> m_server;
    std::unique_ptr<Child> m_probe;
    std::string m_title;
    std::map<int, Place> m_places;
    int m_row = 0; // the list's row height
};

TEST_F(FieldsOnDisplay, AClickGivesAFieldTheFocusAndTheCaretAndItTakesTyping)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    // The second field, not the one focused at the start, takes the click and then the typing.
    ASSERT_TRUE(click(kPaste, 20, 8));
    EXPECT_TRUE(says("focus 11"));
    ASSERT_TRUE(type("hello world"));
    EXPECT_TRUE(says("text 11 hello world"));
    // Home, then Ctrl+Right to the second word; typing goes in there.
    ASSERT_TRUE(keys({"Home"}));
    EXPECT_TRUE(says("sel 11 0 0"));
    ASSERT_TRUE(keys({"ctrl+Right"}));
    EXPECT_TRUE(says("sel 11 6 6"));
    ASSERT_TRUE(type("big "));
    EXPECT_TRUE(says("text 11 hello big world"));
}

TEST_F(FieldsOnDisplay, TextOutsideTheAsciiRangeIsTypedFromTheKeyboardsLayout)
{
    if (!fs::exists("/usr/bin/setxkbmap"))
        GTEST_SKIP() << "/usr/bin/setxkbmap is not installed (Debian's x11-xkb-utils)";
    // A French keyboard has keys of its own for these letters.
    start("fr");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(click(kEdit, 20, 8));
    ASSERT_TRUE(type("café crème à"));
    EXPECT_TRUE(says("text 10 café crème à"));
    // The caret steps over each letter as one.
    ASSERT_TRUE(keys({"Left", "Left", "Left"}));
    EXPECT_TRUE(says("sel 10 9 9"));
    ASSERT_TRUE(keys({"BackSpace"}));
    EXPECT_TRUE(says("text 10 café crèe à"));
}

TEST_F(FieldsOnDisplay, KeysAndThePointerSelectAndTheClipboardCopiesAndPastes)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(click(kEdit, 20, 8));
    ASSERT_TRUE(type("one two three"));
    EXPECT_TRUE(says("text 10 one two three"));
    struct Case {
        std::vector<std::string> keys;
        const char* selection;
    };
    const Case cases[] = {
        {{"shift+Left", "shift+Left"}, "sel 10 11 13"},
        {{"shift+ctrl+Left"}, "sel 10 8 13"},
        {{"shift+Home"}, "sel 10 0 13"},
        {{"End"}, "sel 10 13 13"},
        {{"ctrl+a"}, "sel 10 0 13"},
        {{"Right"}, "sel 10 13 13"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(keys(c.keys));
        EXPECT_TRUE(says(c.selection)) << c.keys.front();
    }
    // A double click takes a word with the space after it; a drag from the start takes what
    // the pointer went over.
    ASSERT_TRUE(click(kEdit, 2 + 30, 8, 2));
    EXPECT_TRUE(says("sel 10 4 8"));
    std::vector<std::string> drag = at(kEdit, 1, 8);
    drag.push_back("mousedown");
    drag.push_back("1");
    for (const std::string& s : at(kEdit, 150, 8))
        drag.push_back(s);
    drag.insert(drag.end(), {"mouseup", "1"});
    ASSERT_TRUE(xdotool(display(), drag));
    EXPECT_TRUE(says("sel 10 0 13"));
    // Copied, then pasted into the other field; cut, then undone.
    ASSERT_TRUE(keys({"ctrl+c"}));
    ASSERT_TRUE(click(kPaste, 20, 8));
    EXPECT_TRUE(says("focus 11"));
    ASSERT_TRUE(keys({"ctrl+v"}));
    EXPECT_TRUE(says("text 11 one two three"));
    ASSERT_TRUE(keys({"shift+Home", "ctrl+x"}));
    EXPECT_TRUE(says("text 11 "));
    ASSERT_TRUE(keys({"ctrl+z"}));
    EXPECT_TRUE(says("text 11 one two three"));
}

TEST_F(FieldsOnDisplay, ANumberOnlyFieldRefusesLetters)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(click(kNumber, 50, 8));
    EXPECT_TRUE(says("focus 12"));
    ASSERT_TRUE(keys({"End"}));
    ASSERT_TRUE(type("4x2-"));
    EXPECT_TRUE(says("text 12 542"));
    ASSERT_TRUE(type("z7"));
    EXPECT_TRUE(says("text 12 5427"));
}

TEST_F(FieldsOnDisplay, AnUpDownChangesItsBuddyByClicksHeldPressesAndKeys)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    const Place& spin = m_places[kUpDown];
    // The up arrow, then the down one; the buddy takes the focus.
    ASSERT_TRUE(click(kUpDown, spin.width / 2, spin.height / 4));
    EXPECT_TRUE(says("delta 1"));
    EXPECT_TRUE(says("focus 12"));
    EXPECT_TRUE(says("text 12 6"));
    ASSERT_TRUE(click(kUpDown, spin.width / 2, spin.height * 3 / 4));
    EXPECT_TRUE(says("text 12 5"));
    // The arrow keys in the buddy step it too.
    ASSERT_TRUE(keys({"Up", "Up", "Up"}));
    EXPECT_TRUE(says("text 12 8"));
    ASSERT_TRUE(keys({"Down"}));
    EXPECT_TRUE(says("text 12 7"));
    // A press held down repeats until it is let go.
    std::vector<std::string> hold = at(kUpDown, spin.width / 2, spin.height / 4);
    hold.insert(hold.end(), {"mousedown", "1"});
    ASSERT_TRUE(xdotool(display(), hold));
    EXPECT_TRUE(says("text 12 12"));
    ASSERT_TRUE(xdotool(display(), {"mouseup", "1"}));
    // A typed number is where the arrows go on from.
    ASSERT_TRUE(keys({"ctrl+a"}));
    ASSERT_TRUE(type("40"));
    EXPECT_TRUE(says("text 12 40"));
    ASSERT_TRUE(click(kUpDown, spin.width / 2, spin.height / 4));
    EXPECT_TRUE(says("text 12 41"));
}

TEST_F(FieldsOnDisplay, AListBoxItemIsChosenByClickKeysAndTypingAndTheListScrolls)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    const int row = m_row;
    const int rows = m_places[kList].height / row; // shown whole
    ASSERT_TRUE(click(kList, 20, 2 * row + row / 2));
    EXPECT_TRUE(says("notify 14 1")) << "LBN_SELCHANGE";
    EXPECT_TRUE(says("focus 14"));
    EXPECT_TRUE(says("list 2 0"));
    ASSERT_TRUE(keys({"Down", "Down"}));
    EXPECT_TRUE(says("list 4 0"));
    // End shows the last item at the bottom; Home the first at the top.
    ASSERT_TRUE(keys({"End"}));
    EXPECT_TRUE(says("list 19 " + std::to_string(20 - rows)));
    ASSERT_TRUE(keys({"Home"}));
    EXPECT_TRUE(says("list 0 0"));
    // Typing finds an item by its start: "Item F" for "item f".
    ASSERT_TRUE(type("item f"));
    EXPECT_TRUE(says("list 5 0"));
    // A double click tells the parent.
    ASSERT_TRUE(click(kList, 20, row + row / 2, 2));
    EXPECT_TRUE(says("notify 14 2")) << "LBN_DBLCLK";
}

TEST_F(FieldsOnDisplay, AnEditableCombosFieldTakesClicksAndTyping)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(click(kCombo, 20, m_places[kCombo].height / 2));
    EXPECT_TRUE(says("focus 15"));
    ASSERT_TRUE(type("14"));
    EXPECT_TRUE(says("notify 15 5")) << "CBN_EDITCHANGE";
    EXPECT_TRUE(says("combo -1 14"));
    // Down chooses the first item; its text replaces the typed one.
    ASSERT_TRUE(keys({"Down"}));
    EXPECT_TRUE(says("combo 0 8"));
    ASSERT_TRUE(keys({"End", "BackSpace"}));
    EXPECT_TRUE(says("combo -1 "));
    ASSERT_TRUE(type("10"));
    EXPECT_TRUE(says("combo -1 10"));
}

TEST_F(FieldsOnDisplay, AMultiLineFieldTakesEnterAsALineBreak)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(click(kMulti, 20, 8));
    EXPECT_TRUE(says("focus 16"));
    ASSERT_TRUE(type("first"));
    ASSERT_TRUE(keys({"Return"}));
    ASSERT_TRUE(type("second"));
    EXPECT_TRUE(says("text 16 first|/second"));
    // Up goes to the line above, at the same place along it.
    ASSERT_TRUE(keys({"Up"}));
    EXPECT_TRUE(says("sel 16 5 5"));
}

} // namespace
