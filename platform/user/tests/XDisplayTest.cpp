// The window layer on an X display: a small windowed program (xprobe) runs under Xvfb, and the
// test acts on its frame as a user and a window manager would (xdotool, the close protocol),
// reading what the program received from its output. This process itself stays headless.
#include "platform/gdi/CairoPng.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/user/tests/XSelectionClient.h"
#include "platform/user/tests/XvfbRun.h"
#include "platform/user/tests/xprobe/ProbePicture.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace qvtest;

// shownAs runs this ImageMagick tool to grab one window into a PNG. SetUp looks for it first, so a
// machine without it skips the tests instead of running shownAs to its deadline.
const char* const kImport = "/usr/bin/import";

// Pixels of two PNGs equal, same size.
::testing::AssertionResult samePicture(const fs::path& a, const fs::path& b)
{
    // Both files are loaded before either handle is tested, and no branch returns early, so the
    // cleanup at the end sees whatever was loaded, including when just one of the two could be
    // read.
    HBITMAP x = GdiLoadBitmapPng(a.c_str());
    HBITMAP y = GdiLoadBitmapPng(b.c_str());
    auto result = ::testing::AssertionSuccess();
    BITMAP bx{}, by{};
    if (!x || !y) {
        // If x loaded, y is the one that failed, so b is named. If both failed, the message names
        // a.
        result = ::testing::AssertionFailure() << "cannot read " << (x ? b : a);
    } else if (GetObjectW(x, sizeof bx, &bx), GetObjectW(y, sizeof by, &by),
               bx.bmWidth != by.bmWidth || bx.bmHeight != by.bmHeight) {
        // The comma expression in the condition above fills bx and by before comparing them, so
        // this message and the pixel loop below can both rely on the sizes.
        result = ::testing::AssertionFailure() << "sizes " << bx.bmWidth << "x" << bx.bmHeight << " and "
                                               << by.bmWidth << "x" << by.bmHeight;
    } else {
        HDC dx = CreateCompatibleDC(nullptr), dy = CreateCompatibleDC(nullptr);
        // The bitmaps each context held before are kept, because GDI does not delete a bitmap that
        // is still selected into a context. They are put back before the contexts and then x and y
        // are deleted.
        HGDIOBJ ox = SelectObject(dx, x), oy = SelectObject(dy, y);
        // The post-increment in the loop runs just for pixels that differ, thanks to the && before
        // it. It counts them all but stores the position when the count was still 0, so first is
        // the topmost row's leftmost difference. With no difference it stays at -1,-1 and is not
        // printed.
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

fs::path probePath() { return fs::path(qv_bin_dir) / "xprobe"; }

// Gives each test a server, a probe process and a scratch directory of its own, with the frame's X
// window id in m_window. Tests drive the frame through xdotool() or asWindowManager() and then
// wait for the line the probe prints. Nothing is carried over from one test to the next, so a test
// may change the keymap, resize the frame or stop the server.
class XDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a failed assertion here returns before the members below are set. The test
        // body is then not run, but TearDown still is, so it has to cope with null pointers and an
        // empty m_dir.
        for (const char* tool : {kXvfb, kXdotool, kImport})
            if (!fs::exists(tool))
                GTEST_SKIP() << tool << " is not installed (Debian's xvfb, xdotool, imagemagick)";
        m_server = std::make_unique<XServer>();
        ASSERT_FALSE(m_server->display().empty()) << "Xvfb did not start";
        // The process id in the directory name and in the window title keeps test processes that
        // run at the same time out of each other's files.
        m_dir = fs::temp_directory_path() / ("xdisplay-" + std::to_string(getpid()));
        fs::create_directories(m_dir);
        m_title = "Probe " + std::to_string(getpid());
        // The last argument is the path of the probe's reference picture. The tests read that file
        // and others whose names add a suffix to it, such as headless.png.popup.png.
        m_probe = std::make_unique<Child>(
            std::vector<std::string>{probePath().string(), m_title, (m_dir / "headless.png").string()},
            m_server->display());
        ASSERT_TRUE(m_probe->waitFor("ready on a display"));
        bool ok = false;
        // With --sync the search blocks until a window matches, so timeout bounds it to 30
        // seconds. The ^ and $ matter: without them "Probe 123" would also match "popup Probe 123"
        // and "dialog Probe 123".
        const std::string found = run({"/usr/bin/timeout", "30", kXdotool, "search", "--sync", "--name",
                                       "^" + m_title + "$"},
                                      m_server->display(), ok);
        ASSERT_TRUE(ok) << "xdotool did not find the window";
        // The output is text. strtoul reads the first id and stops at the line end, and gives 0
        // when there are no digits, which the next assertion catches.
        m_window = std::strtoul(found.c_str(), nullptr, 10);
        ASSERT_NE(m_window, 0u);
    }
    void TearDown() override
    {
        // The probe goes before its server. In the other order it would see its display vanish,
        // which makes it quit with status 1, as ProgramEndsWithItsDisplay checks.
        m_probe.reset();
        m_server.reset();
        // With an error code remove_all reports a failure through ec instead of throwing, so
        // leftovers in the scratch directory cannot fail a test.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    // Runs one xdotool command line on the test's display and drops its output. Commands can be
    // chained in one call: {"windowfocus", "--sync", id, "type", "m"} focuses the window and then
    // types. The limit of 30 seconds covers the whole chain, since --sync can block.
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
    // Zero means that no window was found. The type is that of strtoul's result; X ids fit in 32
    // bits, so the casts to uint32_t in the tests lose nothing.
    unsigned long m_window = 0;
};

// The frame as the display shows it, taken until it matches the picture (the frame is shown
// after its paint round, which the test cannot see end).
::testing::AssertionResult shownAs(const std::string& display, const std::string& window, const fs::path& shot,
                                   const fs::path& picture)
{
    ::testing::AssertionResult same = ::testing::AssertionFailure() << "no screenshot";
    // Each round overwrites the same shot file. The deadline is tested between rounds, so a grab
    // already running is finished first. On timeout the caller gets the result of the last
    // comparison made, which says how the final picture differed.
    for (const auto until = Clock::now() + kPatience; Clock::now() < until;) {
        bool ok = false;
        run({kImport, "-window", window, shot.string()}, display, ok);
        // samePicture runs just when the grab succeeded, so a failed grab leaves the previous
        // result standing, or "no screenshot" if there has been none.
        if (ok && (same = samePicture(shot, picture)))
            break;
    }
    return same;
}

TEST_F(XDisplay, FrameShowsWhatItPaintsHeadless)
{
    // No key or focus change comes before the shot, so this compares the frame as it was first
    // shown.
    EXPECT_TRUE(shownAs(m_server->display(), window(), m_dir / "shot.png", m_dir / "headless.png"));
}

TEST_F(XDisplay, RepaintedPartShowsAfterThePaintRound)
{
    // Typed keys go through the server to whichever window has the focus, so the frame must hold
    // it first. --sync waits until it does; without it the key could be sent too early and be
    // lost.
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", window()}));
    ASSERT_TRUE(xdotool({"type", "--delay", "0", "#"}));
    // The probe's line does not prove that the display shows the new pixels yet. shownAs keeps
    // grabbing while the old picture is still up.
    ASSERT_TRUE(m_probe->waitFor("repainted"));
    EXPECT_TRUE(shownAs(m_server->display(), window(), m_dir / "shot.png", m_dir / "headless.png.repainted.png"));
}

TEST_F(XDisplay, PopupsAndDialogsShowInWindowsOfTheirOwn)
{
    // One window the probe opens on a key: the line it prints, the prefix its title puts before
    // the frame's title, and the suffix file to compare with. For "p" the title searched for is
    // "popup Probe 123" if the frame is "Probe 123".
    struct Case {
        const char* key;
        const char* said;
        const char* name;
        const char* picture;
    };
    const Case cases[] = {{"p", "popup shown", "popup ", "headless.png.popup.png"},
                          {"d", "dialog shown", "dialog ", "headless.png.dialog.png"}};
    // The focus is set once for both cases. The key for the dialog is typed after the popup has
    // been shown, so it also checks that the probe still gets keys then.
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", window()}));
    for (const Case& c : cases) {
        ASSERT_TRUE(xdotool({"type", c.key}));
        ASSERT_TRUE(m_probe->waitFor(c.said));
        bool ok = false;
        const std::string found = run({"/usr/bin/timeout", "30", kXdotool, "search", "--sync", "--name",
                                       "^" + std::string(c.name) + m_title + "$"},
                                      m_server->display(), ok);
        ASSERT_TRUE(ok) << c.said;
        const std::string id = std::to_string(std::strtoul(found.c_str(), nullptr, 10));
        EXPECT_TRUE(shownAs(m_server->display(), id, m_dir / "shot.png", m_dir / c.picture)) << c.said;
    }
}

// Whether the window carries the named state in its _NET_WM_STATE.
bool hasState(const std::string& display, uint32_t window, const char* name)
{
    bool has = false;
    // Atoms are numbers given out by the server, so the names are turned into atoms on this same
    // display before they can be compared with the property's contents.
    asWindowManager(display, [&](xcb_connection_t* c) {
        auto atom = [&](const char* n) {
            xcb_intern_atom_reply_t* r =
                xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(n)), n), nullptr);
            const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(r);
            return a;
        };
        const xcb_atom_t wanted = atom(name);
        // The length asked for counts 32-bit units, so up to 64 states are read.
        if (xcb_get_property_reply_t* r = xcb_get_property_reply(
                c, xcb_get_property(c, 0, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr)) {
            // The value's length is in bytes, hence the division by 4. A window without the
            // property answers with format 0, so the loop does not run and the result is false.
            // The reply is allocated by xcb with malloc and has to be freed here.
            const auto* v = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
            for (int i = 0; r->format == 32 && i < xcb_get_property_value_length(r) / 4; ++i)
                has |= v[i] == wanted;
            std::free(r);
        }
    });
    return has;
}

TEST_F(XDisplay, MessageBoxWaitsForTheUserAndKeepsItsOwnerDisabled)
{
    // The keys that answer the box and the probe's line with the id of the chosen button.
    struct Case {
        std::vector<std::string> keys;
        const char* said;
    };
    // The numbers are Windows's button ids: Escape gives 2 (IDCANCEL), Tab then Return presses the
    // button after the first focused one and gives 7 (IDNO), and the letter y picks 6 (IDYES)
    // directly.
    const Case cases[] = {{{"Escape"}, "messagebox 2"}, {{"Tab", "Return"}, "messagebox 7"}, {{"y"}, "messagebox 6"}};
    for (const Case& c : cases) {
        // An answer closes the box, so each case focuses the frame again and opens a new one.
        ASSERT_TRUE(xdotool({"windowfocus", "--sync", window(), "type", "m"}));
        bool ok = false;
        // --onlyvisible makes the search wait for a window that is mapped, not merely created,
        // because the keys sent below need a box that is up.
        const std::string found = run({"/usr/bin/timeout", "30", kXdotool, "search", "--sync", "--onlyvisible",
                                       "--name", "^question " + m_title + "$"},
                                      m_server->display(), ok);
        ASSERT_TRUE(ok) << "the message box did not show";
        const uint32_t box = uint32_t(std::strtoul(found.c_str(), nullptr, 10));
        // The transient-for property is how an X window manager learns which window a dialog
        // belongs to, so it must name the frame.
        EXPECT_EQ(transientFor(m_server->display(), box), uint32_t(m_window));
        // Modal: the window manager minimises and restores it with its owner, and focuses it
        // when the owner is clicked.
        EXPECT_TRUE(hasState(m_server->display(), box, "_NET_WM_STATE_MODAL"));
        // The frame's close button does nothing while the box is up.
        ASSERT_TRUE(asWindowManager(m_server->display(), [&](xcb_connection_t* x) { sendDeleteWindow(x, uint32_t(m_window)); }));
        // The box is not focused by the test before these keys: they must reach it by way of the
        // focus the program itself arranged.
        std::vector<std::string> args{"key"};
        args.insert(args.end(), c.keys.begin(), c.keys.end());
        ASSERT_TRUE(xdotool(args));
        // Collects the lines read before the box's answer. The close request was sent before the
        // keys, so if the frame had acted on it, its "close" line would stand among them.
        std::vector<std::string> before;
        ASSERT_TRUE(m_probe->waitFor(c.said, &before)) << c.said;
        EXPECT_EQ(std::count(before.begin(), before.end(), "close"), 0) << c.said;
    }
}

// Turns a name into its atom on the given connection, at the cost of one round trip. The 0 tells
// the server to create the atom if no client has named it yet, so a name can be asked for before
// the probe uses it. A failed reply gives XCB_ATOM_NONE.
xcb_atom_t atomOf(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// The functions and decorations a window asks of the window manager (_MOTIF_WM_HINTS):
// functions, decorations; empty when it asks nothing.
std::vector<uint32_t> frameHints(const std::string& display, uint32_t window)
{
    std::vector<uint32_t> hints;
    asWindowManager(display, [&](xcb_connection_t* c) {
        // This property's type is an atom of the same name, so one atom serves as both name and
        // type in the request below. Up to five 32-bit fields are read.
        const xcb_atom_t atom = atomOf(c, "_MOTIF_WM_HINTS");
        if (xcb_get_property_reply_t* r =
                xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom, atom, 0, 5), nullptr)) {
            // The first three fields are flags, functions and decorations, which take 12 bytes.
            // Flags 3 means that both of the others are set (1 for functions, 2 for decorations).
            // With one bit missing the field beside it would carry no meaning, so the result stays
            // empty.
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
            if (r->format == 32 && xcb_get_property_value_length(r) >= 12 && v[0] == 3)
                hints = {v[1], v[2]};
            std::free(r);
        }
    });
    return hints;
}

TEST_F(XDisplay, TheWindowManagersFrameHasTheButtonsOfTheWindowsStyle)
{
    // Functions: resize 2, move 4, minimise 8, maximise 16, close 32. Decorations: border 2,
    // resize handles 4, title 8, window menu 16, minimise 32, maximise 64.
    const std::vector<uint32_t> everything{2 | 4 | 8 | 16 | 32, 2 | 4 | 8 | 16 | 32 | 64};
    // The vectors are compared whole, so a bit too many fails as surely as one too few. The frame
    // must ask for functions 62 and decorations 126.
    EXPECT_EQ(frameHints(m_server->display(), uint32_t(m_window)), everything)
        << "an overlapped window has every button and a sizing border";
    struct Case {
        const char* key;
        const char* name;
        std::vector<uint32_t> hints;
    };
    // The dialog asks for {4, 10}: it can be moved and has a border and a title. The message box
    // asks for {36, 26}, adding the close function and the window menu. The box comes last because
    // it keeps the frame disabled until it is answered, so the "d" key would get nowhere after it.
    const Case cases[] = {{"d", "^dialog ", {4, 2 | 8}}, {"m", "^question ", {4 | 32, 2 | 8 | 16}}};
    for (const Case& c : cases) {
        ASSERT_TRUE(xdotool({"windowfocus", "--sync", window(), "type", c.key}));
        bool ok = false;
        const std::string found = run({"/usr/bin/timeout", "30", kXdotool, "search", "--sync", "--onlyvisible",
                                       "--name", c.name + m_title + "$"},
                                      m_server->display(), ok);
        ASSERT_TRUE(ok) << c.name << " did not show";
        EXPECT_EQ(frameHints(m_server->display(), uint32_t(std::strtoul(found.c_str(), nullptr, 10))), c.hints)
            << c.name << ": a dialog's caption without minimise and maximise boxes gets neither button";
    }
    // Answers the box left open by the last case, so that the probe is out of its modal wait
    // before the fixture takes it down.
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    ASSERT_TRUE(m_probe->waitFor("messagebox 2"));
}

TEST_F(XDisplay, WindowManagersStatesArriveAsTheSizeKinds)
{
    // A property the test writes on the frame as a window manager would, and the line the probe
    // should print for it. A null line means that the step is not checked by itself.
    struct Case {
        const char* property;
        std::vector<const char*> atoms; // _NET_WM_STATE's, or WM_STATE's state as its only name
        const char* said;
    };
    // The steps build on each other. The printed state is the WM_SIZE kind: 2 maximised, 1
    // minimised, 0 restored. WM_STATE holds 3 for iconic and 1 for normal. The third step takes
    // the maximised atoms away while the frame is iconic; without it they would still be set when
    // the fourth step brings the frame back, which is expected to arrive as plain restored.
    const Case cases[] = {
        {"_NET_WM_STATE", {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}, "state 2 iconic 0 zoomed 1"},
        {"WM_STATE", {"3"}, "state 1 iconic 1 zoomed 0"},
        {"_NET_WM_STATE", {}, nullptr},
        {"WM_STATE", {"1"}, "state 0 iconic 0 zoomed 0"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(asWindowManager(m_server->display(), [&](xcb_connection_t* x) {
            const xcb_atom_t property = atomOf(x, c.property);
            if (std::strcmp(c.property, "WM_STATE") == 0) {
                // WM_STATE is two 32-bit values, the state and an icon window, here none. Its type
                // is the atom WM_STATE itself, unlike the atom list written for the other
                // property.
                const uint32_t value[] = {uint32_t(std::atoi(c.atoms.front())), XCB_NONE};
                xcb_change_property(x, XCB_PROP_MODE_REPLACE, uint32_t(m_window), property, property, 32, 2, value);
                return;
            }
            // The list replaces the whole property. An empty list writes a property of length
            // zero, which clears both maximised states at once.
            std::vector<xcb_atom_t> list;
            for (const char* name : c.atoms)
                list.push_back(atomOf(x, name));
            xcb_change_property(x, XCB_PROP_MODE_REPLACE, uint32_t(m_window), property, XCB_ATOM_ATOM, 32,
                                uint32_t(list.size()), list.data());
        }));
        if (c.said) {
            EXPECT_TRUE(m_probe->waitFor(c.said)) << c.said;
        }
    }
}

TEST_F(XDisplay, MaximiseAndMinimiseAreAskedOfTheWindowManager)
{
    // This connection stands in for the window manager: the requests to the root come to it.
    xcb_connection_t* wm = xcb_connect(m_server->display().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(wm));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(wm)).data->root;
    // The server lets one client at a time select this event on the root. With it, other clients'
    // requests to map or configure top-level windows are sent here instead of being carried out,
    // and this test answers none of them. The frame is already up, because SetUp found its window
    // before this point.
    const uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    // The checked form reports the refusal directly: if another client holds the redirect, the
    // server answers with an access error, and the check returns it.
    xcb_generic_error_t* refused =
        xcb_request_check(wm, xcb_change_window_attributes_checked(wm, root, XCB_CW_EVENT_MASK, &redirect));
    ASSERT_EQ(refused, nullptr) << "another window manager runs";
    const xcb_atom_t netState = atomOf(wm, "_NET_WM_STATE"), changeState = atomOf(wm, "WM_CHANGE_STATE"),
                     maxVert = atomOf(wm, "_NET_WM_STATE_MAXIMIZED_VERT"),
                     maxHorz = atomOf(wm, "_NET_WM_STATE_MAXIMIZED_HORZ");
    // The next client message to the root about the frame.
    auto request = [&](xcb_client_message_event_t& out) {
        // The queue is emptied before poll is called. xcb may already have read events from the
        // socket while waiting for the atoms above, and poll would not wake for those.
        for (const auto until = Clock::now() + kPatience; Clock::now() < until;) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(wm)) {
                // The top bit of the type marks an event sent by another client, as these requests
                // are. It is masked off before comparing: 0xA1 & 0x7F is 0x21, a client message.
                const bool found = (e->response_type & 0x7F) == XCB_CLIENT_MESSAGE &&
                                   reinterpret_cast<xcb_client_message_event_t*>(e)->window == m_window;
                // The event is copied out because it is freed straight after, whether it matched
                // or not.
                if (found)
                    out = *reinterpret_cast<xcb_client_message_event_t*>(e);
                std::free(e);
                if (found)
                    return true;
            }
            // The wait is given the time left until the deadline, so it ends on new traffic or at
            // about kPatience, whichever comes first.
            pollfd p{xcb_get_file_descriptor(wm), POLLIN, 0};
            poll(&p, 1, int(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count()));
        }
        return false;
    };
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", window(), "type", "x"}));
    // The probe's line shows that the key was handled, so a missing request afterwards is the
    // window layer's doing and not a lost key.
    ASSERT_TRUE(m_probe->waitFor("shown x"));
    xcb_client_message_event_t m{};
    ASSERT_TRUE(request(m)) << "no request to maximise";
    EXPECT_EQ(m.type, netState);
    EXPECT_EQ(m.data.data32[0], 1u); // add
    EXPECT_EQ(m.data.data32[1], maxVert);
    EXPECT_EQ(m.data.data32[2], maxHorz);
    ASSERT_TRUE(xdotool({"type", "n"}));
    ASSERT_TRUE(m_probe->waitFor("shown n"));
    ASSERT_TRUE(request(m)) << "no request to minimise";
    EXPECT_EQ(m.type, changeState);
    EXPECT_EQ(m.data.data32[0], 3u); // IconicState
    xcb_disconnect(wm);
}

TEST_F(XDisplay, WindowsIconIsTheDisplaysIcon)
{
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", window(), "type", "i"}));
    ASSERT_TRUE(m_probe->waitFor("icon set"));
    std::vector<uint32_t> icon;
    // The icon is read from the server as any other client would read it. If there is no reply,
    // icon stays empty and the size check below stops the test before it is indexed.
    ASSERT_TRUE(asWindowManager(m_server->display(), [&](xcb_connection_t* x) {
        if (xcb_get_property_reply_t* r = xcb_get_property_reply(
                x, xcb_get_property(x, 0, uint32_t(m_window), atomOf(x, "_NET_WM_ICON"), XCB_ATOM_CARDINAL, 0, 4096),
                nullptr)) {
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
            icon.assign(v, v + xcb_get_property_value_length(r) / 4);
            std::free(r);
        }
    }));
    // The property is the width, the height and then the pixels row by row: 2 + 256 = 258 values.
    // The request above allows 4096, so the picture is not cut short.
    ASSERT_EQ(icon.size(), 2u + 16 * 16);
    EXPECT_EQ(icon[0], 16u);
    EXPECT_EQ(icon[1], 16u);
    EXPECT_EQ(icon[2], 0u);                    // the transparent half
    // Index 2 + 15 * 16 + 15 = 257 is the last value, the bottom right pixel.
    EXPECT_EQ(icon[2 + 15 * 16 + 15], 0xFFF08020u); // the opaque one, straight ARGB
}

TEST_F(XDisplay, WindowTextIsTheDisplaysTitleInUtf8)
{
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", window(), "type", "t"}));
    ASSERT_TRUE(m_probe->waitFor("retitled"));
    bool ok = false;
    // The search blocks until the new title is on the display, so the order in which the title and
    // the probe's line arrive does not matter.
    const std::string found = run({"/usr/bin/timeout", "30", kXdotool, "search", "--sync", "--name",
                                   "^Retitled \u2713 " + m_title + "$"},
                                  m_server->display(), ok);
    ASSERT_TRUE(ok);
    // The id must be the one found in SetUp: the window was given a new title, not replaced by
    // another.
    EXPECT_EQ(std::strtoul(found.c_str(), nullptr, 10), m_window);
}

TEST_F(XDisplay, TypedKeysArriveAsKeysAndTheLayoutsCharacters)
{
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", window()}));
    ASSERT_TRUE(xdotool({"type", "--delay", "0", "aZ!"}));
    std::vector<std::string> before;
    // 33 is '!', the last character typed. The line waited for is not put into before, which is
    // why the expected list ends with the key that makes it.
    ASSERT_TRUE(m_probe->waitFor("char 33", &before));
    std::vector<std::string> keys;
    // Other lines the probe prints in between, such as those about focus, are dropped, while the
    // order of the key lines is kept.
    for (const std::string& l : before)
        if (l.rfind("char ", 0) == 0 || l.rfind("keydown ", 0) == 0)
            keys.push_back(l);
    // Key lines carry Windows virtual key codes, which do not depend on the case: 65 for a, 16 for
    // Shift, 90 for Z, 49 for the 1 key. Shift turns Z's key into character 90 and the 1 key into
    // '!'.
    const std::vector<std::string> want{"keydown 65", "char 97", "keydown 16", "keydown 90", "char 90",
                                        "keydown 16", "keydown 49"};
    EXPECT_EQ(keys, want);
}

TEST_F(XDisplay, CharactersTheKeymapLacksArriveThroughAKeymapChange)
{
    // xdotool maps a spare key to each character the layout has no key for, presses it and maps
    // it back: each press is read with the keymap in force as it came, as VK_PACKET.
    const std::u16string text = u"Zo\u00eb \u00efk\u00f4 \u00ff\u20ac\u0152";
    // The delay of 40 ms spaces the keys out, since several of them come with a keymap change
    // before and after.
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", window(), "type", "--delay", "40", qvwin::ToUtf8(text)}));
    std::vector<std::string> before;
    // 338 is U+0152, the last character of the text. It ends the wait and is not among the
    // collected lines, so it is added to typed by hand below.
    ASSERT_TRUE(m_probe->waitFor("char 338", &before));
    std::u16string typed;
    std::vector<std::string> packets;
    for (const std::string& l : before) {
        // The number starts after the five characters of "char ".
        if (l.rfind("char ", 0) == 0)
            typed += char16_t(std::stoul(l.substr(5)));
        // 231 is VK_PACKET. The last character's keydown comes before its char line, so it is
        // counted here although its character is not. The six are ë, ï, ô, ÿ, € and Œ; the Z, o, k
        // and the spaces have keys of their own.
        if (l == "keydown 231")
            packets.push_back(l);
    }
    typed += u'\u0152';
    EXPECT_EQ(qvwin::ToUtf8(typed), qvwin::ToUtf8(text));
    EXPECT_EQ(packets.size(), 6u) << "each character of no key comes as VK_PACKET";
}

TEST_F(XDisplay, DeadKeyComposesWithTheNextKey)
{
    // A spare key becomes the dead acute while the program runs: it reads the keymap again.
    bool mapped = false;
    ASSERT_TRUE(asWindowManager(m_server->display(), [&](xcb_connection_t* c) {
        // The server names the range of key codes it uses, and the mapping request has to stay
        // within it. With codes 8 to 255 count is 248, which still fits in a byte.
        const xcb_setup_t* setup = xcb_get_setup(c);
        const uint8_t first = setup->min_keycode, count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
        xcb_get_keyboard_mapping_reply_t* r =
            xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first, count), nullptr);
        if (!r)
            return;
        // The keysyms come as one flat array with per entries for each key, so key k's entries
        // start at k * per, and its key code is first + k.
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
        const int per = r->keysyms_per_keycode;
        // Searches from the highest code downwards and takes the first key with no keysym at all,
        // so no key that types something is changed.
        for (int k = count - 1; k >= 0 && !mapped; --k) {
            bool empty = true;
            for (int i = 0; i < per; ++i)
                empty &= syms[k * per + i] == 0;
            if (!empty)
                continue;
            std::vector<xcb_keysym_t> dead(size_t(per), 0);
            // The dead accent is put on the key's plain and shifted levels, so it comes out either
            // way.
            dead[0] = dead[1] = 0xfe51; // dead_acute
            xcb_change_keyboard_mapping(c, 1, xcb_keycode_t(first + k), uint8_t(per), dead.data());
            mapped = true;
        }
        std::free(r);
    }));
    ASSERT_TRUE(mapped) << "no spare key";
    // x is typed last as a marker: once "char 120" arrives, everything the two keys before it
    // produced has been printed.
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", window(), "key", "dead_acute", "e", "key", "x"}));
    std::vector<std::string> before;
    ASSERT_TRUE(m_probe->waitFor("char 120", &before));
    // The prefix must stand at the start of the line, so "deadchar" lines are not taken. The
    // accent and e must give a single character, 233 (é).
    std::vector<std::string> chars;
    for (const std::string& l : before)
        if (l.rfind("char ", 0) == 0)
            chars.push_back(l);
    EXPECT_EQ(chars, std::vector<std::string>{"char 233"});
}

TEST_F(XDisplay, DeadKeyOfTheLayoutGivesItsAccentAsADeadCharacter)
{
    const char* const setxkbmap = "/usr/bin/setxkbmap";
    if (!fs::exists(setxkbmap))
        GTEST_SKIP() << setxkbmap << " is not installed (Debian's x11-xkb-utils)";
    bool ok = false;
    // The layout is changed while the probe is already running, so the probe has to pick up the
    // new keymap before the keys below make sense.
    run({"/usr/bin/timeout", "30", setxkbmap, "-layout", "us", "-variant", "intl"}, m_server->display(), ok);
    ASSERT_TRUE(ok) << "setxkbmap failed";
    // The accent first; then the composed character, or the accent and the key's own character.
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", window(), "key", "dead_acute", "e", "dead_acute", "q", "x"}));
    std::vector<std::string> before;
    ASSERT_TRUE(m_probe->waitFor("char 120", &before));
    std::vector<std::string> chars;
    for (const std::string& l : before)
        if (l.rfind("char ", 0) == 0 || l.rfind("deadchar ", 0) == 0)
            chars.push_back(l);
    // The first accent prints deadchar 39 and then joins e into 233. The second one has no
    // composition with q, so q gives two characters: 39, the accent by itself, and 113, the q.
    const std::vector<std::string> want{"deadchar 39", "char 233", "deadchar 39", "char 39", "char 113"};
    EXPECT_EQ(chars, want);
}

TEST_F(XDisplay, ShiftCapsLockAndAltGrOfALayoutGiveItsCharacters)
{
    const char* const setxkbmap = "/usr/bin/setxkbmap";
    if (!fs::exists(setxkbmap))
        GTEST_SKIP() << setxkbmap << " is not installed (Debian's x11-xkb-utils)";
    // Keys of a German and a French keyboard, pressed as their users press them; each case ends
    // with x, whose character marks that the keys before it have all arrived. A dead key's own
    // character is its spacing accent.
    struct Case {
        // The layout to load, the xdotool key chords to press in it, and the character lines they
        // should produce, without the closing x.
        const char* layout;
        std::vector<std::string> keys;
        std::vector<std::string> typed;
    };
    // In the Caps Lock case ä gives 196 (Ä), ö gives 214 (Ö), and Shift undoes the lock, giving
    // 228 (ä). The lock outlives a case, so both cases that press it press it again to release it.
    // In the French one the locked é gives 201 (É), and Shift on the ù key after release gives 37
    // (%).
    const Case cases[] = {
        {"de", {"adiaeresis", "shift+adiaeresis", "shift+odiaeresis", "shift+udiaeresis"},
         {"char 228", "char 196", "char 214", "char 220"}},
        {"de", {"Caps_Lock", "adiaeresis", "odiaeresis", "shift+adiaeresis", "Caps_Lock", "adiaeresis"},
         {"char 196", "char 214", "char 228", "char 228"}},
        {"de", {"ISO_Level3_Shift+q", "ISO_Level3_Shift+e", "ISO_Level3_Shift+less", "ssharp"},
         {"char 64", "char 8364", "char 124", "char 223"}},
        {"de", {"dead_circumflex", "shift+a", "dead_acute", "shift+e", "dead_grave", "shift+u"},
         {"deadchar 94", "char 194", "deadchar 180", "char 201", "deadchar 96", "char 217"}},
        {"fr", {"eacute", "Caps_Lock", "eacute", "egrave", "ccedilla", "Caps_Lock", "shift+ugrave"},
         {"char 233", "char 201", "char 200", "char 199", "char 37"}},
        {"fr", {"dead_circumflex", "o", "dead_diaeresis", "shift+e", "ISO_Level3_Shift+agrave"},
         {"deadchar 94", "char 244", "deadchar 168", "char 203", "char 64"}},
    };
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", window()}));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.keys.front() + " ...");
        bool ok = false;
        // Loads the case's layout in the same running display, so the probe goes from de to fr
        // without a restart.
        run({"/usr/bin/timeout", "30", setxkbmap, "-layout", c.layout}, m_server->display(), ok);
        ASSERT_TRUE(ok) << "setxkbmap " << c.layout << " failed";
        std::vector<std::string> args{"key", "--delay", "20"};
        args.insert(args.end(), c.keys.begin(), c.keys.end());
        args.push_back("x");
        ASSERT_TRUE(xdotool(args));
        std::vector<std::string> before;
        ASSERT_TRUE(m_probe->waitFor("char 120", &before));
        std::vector<std::string> typed;
        // System characters are kept too: a level 3 press mistaken for Alt would show up as
        // "syschar" and fail the comparison instead of being filtered away.
        for (const std::string& l : before)
            if (l.rfind("char ", 0) == 0 || l.rfind("deadchar ", 0) == 0 || l.rfind("syschar ", 0) == 0)
                typed.push_back(l);
        EXPECT_EQ(typed, c.typed);
    }
}

TEST_F(XDisplay, PointerInputArrivesAtTheWindowUnderItInClientCoordinates)
{
    struct Case {
        std::vector<std::string> action;
        const char* want;
    };
    // The steps share the pointer's position and must run in this order. A click at (60, 75) of
    // the frame arrives as (10, 15) of the child, so the child starts at (50, 60). The next click
    // does not move and follows at once, so it counts as a double click. Buttons 4 and 5 are X's
    // vertical wheel and 6 a sideways one, 120 to a notch. The last move has no --window, so it is
    // in screen coordinates and leaves the frame.
    const Case cases[] = {
        {{"mousemove", "--window", window(), "10", "20", "click", "1"}, "lbuttondown frame 10 20"},
        {{"mousemove", "--window", window(), "60", "75", "click", "1"}, "lbuttondown child 10 15"},
        {{"click", "1"}, "lbuttondblclk child 10 15"},
        {{"mousemove", "--window", window(), "300", "200", "click", "3"}, "rbuttondown frame 300 200"},
        {{"click", "4"}, "mousewheel 120"},
        {{"click", "5"}, "mousewheel -120"},
        {{"click", "6"}, "mousehwheel -120"},
        {{"mousemove", "700", "600"}, "mouseleave frame"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(xdotool(c.action)) << c.want;
        EXPECT_TRUE(m_probe->waitFor(c.want)) << c.want;
    }
}

TEST_F(XDisplay, CaptureTakesThePointerOutsideTheWindow)
{
    // The frame's client area starts at (40, 30) of the screen.
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", window(), "type", "g"}));
    ASSERT_TRUE(m_probe->waitFor("captured"));
    // Screen coordinates again: 900 - 40 is 860 and 700 - 30 is 670. Without the capture the click
    // would belong to whatever lies under the pointer.
    ASSERT_TRUE(xdotool({"mousemove", "900", "700", "click", "1"}));
    EXPECT_TRUE(m_probe->waitFor("lbuttondown frame 860 670"));
}

TEST_F(XDisplay, DisplaysResizeArrivesAsSize)
{
    // The new size is set on the server's side and not by the program, so the line shows that a
    // size imposed from outside reaches it as a size message.
    ASSERT_TRUE(xdotool({"windowsize", "--sync", window(), "400", "300"}));
    EXPECT_TRUE(m_probe->waitFor("size 400 300"));
}

TEST_F(XDisplay, OnlyTheServerTellsTheSizeAndASizeTooLargeIsGivenBack)
{
    // Another client's synthetic event claims the largest size: it tells a place, never a size.
    ASSERT_TRUE(asWindowManager(m_server->display(), [&](xcb_connection_t* c) {
        xcb_configure_notify_event_t e{};
        e.response_type = XCB_CONFIGURE_NOTIFY;
        e.event = e.window = uint32_t(m_window);
        e.x = 60;
        e.y = 50;
        e.width = e.height = 32767;
        xcb_send_event(c, 0, uint32_t(m_window), XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&e));
    }));
    // A real resize follows the false event and serves as a marker. Had the false size been
    // believed, its line would come before "size 400 300", so searching the lines before that is
    // enough.
    ASSERT_TRUE(xdotool({"windowsize", "--sync", window(), "400", "300"}));
    std::vector<std::string> before;
    ASSERT_TRUE(m_probe->waitFor("size 400 300", &before));
    for (const std::string& l : before)
        EXPECT_EQ(l.find("32767"), std::string::npos) << l;
    // The server's own size beyond what the screen shows: the frame keeps within its tracking
    // size and gives the display that size back.
    ASSERT_TRUE(xdotool({"windowsize", window(), "32767", "32767"}));
    std::string line;
    // If the probe's output ends without another size line, both stay 0 and the check against 400
    // fails.
    int width = 0, height = 0;
    while (m_probe->readLine(line))
        if (std::sscanf(line.c_str(), "size %d %d", &width, &height) == 2)
            break;
    // More than 400 shows that the request did reach the frame, and the upper bounds show that the
    // frame limited it.
    EXPECT_GT(width, 400);
    EXPECT_LE(width, 1024 + 12);
    EXPECT_LE(height, 768 + 12);
    // The frame's correction reaches the server some time after its size line was printed, so the
    // server's geometry is asked for again and again until both sides agree on the size or the
    // time is up.
    bool given = false;
    for (const auto until = Clock::now() + kPatience; !given && Clock::now() < until;)
        asWindowManager(m_server->display(), [&](xcb_connection_t* c) {
            if (auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, uint32_t(m_window)), nullptr)) {
                given = g->width == width && g->height == height;
                std::free(g);
            }
        });
    EXPECT_TRUE(given) << "the display keeps a size the frame did not take";
}

TEST_F(XDisplay, DisplaysFocusActivatesAndFocusesTheFrame)
{
    // Focus given to the frame that is active already changes nothing; taken away and given
    // back, the frame is deactivated and activated.
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", window()}));
    // Takes the keyboard focus away from all windows, so no other program has to be running to
    // receive it.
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
    // The longer title keeps the two programs apart: both searches are anchored at the end, so
    // "Probe 123" does not find "Probe 123 second".
    const std::string title = m_title + " second";
    // The second probe is local to the test, so it is destroyed at the end of the body, before
    // TearDown takes the server away.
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
    // No focus change is needed here: the second program still has the focus from the paste.
    ASSERT_TRUE(xdotool({"type", "c"}));
    ASSERT_TRUE(second.waitFor("copied"));
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", window(), "type", "v"}));
    EXPECT_TRUE(m_probe->waitFor("pasted Orvanta copy \u2713 caf\u00e9"));
    // Text too large for one request goes in parts, both ways.
    ASSERT_TRUE(xdotool({"type", "C"}));
    ASSERT_TRUE(m_probe->waitFor("copied"));
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", other, "type", "V"}));
    // For the large text the probe prints the length and the tail instead of the whole, so a part
    // lost or taken twice shows up in the count.
    EXPECT_TRUE(second.waitFor("pasted 300019 ending  copy \u2713 caf\u00e9"));
    ASSERT_TRUE(xdotool({"type", "C"}));
    ASSERT_TRUE(second.waitFor("copied"));
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", window(), "type", "V"}));
    EXPECT_TRUE(m_probe->waitFor("pasted 300019 ending  copy \u2713 caf\u00e9"));
}

// A test picture: the key that makes the probe copy it, its width and height as two ints, and
// whether it is too big to be handed over in one piece.
struct PictureCase {
    char copy; // the probe's key
    const int* size;
    bool inParts;
};
const PictureCase kPictureCases[] = {{'b', kSmallPicture, false}, {'B', kLargePicture, true}};

const char* const kConvert = "/usr/bin/convert"; // of imagemagick, as kImport

// Gives the whole file, or an empty vector if it cannot be opened. The callers notice that by a
// size check or by the PNG failing to decode.
std::vector<uint8_t> readFile(const fs::path& path)
{
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buf[65536];
        // fread returns fewer bytes than asked for near the end and 0 after it, so exactly n bytes
        // are added each time.
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
    }
    return bytes;
}

// A picture file turned into another kind by ImageMagick ("BMP3:out.bmp", "out.png").
bool convertPicture(const fs::path& from, const std::string& to)
{
    bool ok = false;
    // The display is empty because convert works on files alone.
    run({"/usr/bin/timeout", "30", kConvert, from.string(), to}, "", ok);
    return ok;
}

// The PNG file's pixels are the probe's picture.
::testing::AssertionResult isProbePicture(std::span<const uint8_t> png, const int* size)
{
    GdiArgbPixels got;
    // The pixels are decoded to ARGB in rows without padding, so (x, y) is at y * width + x. The
    // expected colour is given full opacity, so a pixel that lost its alpha counts as different
    // even when its colour is right.
    if (!GdiPngPixels(png, got))
        return ::testing::AssertionFailure() << "not a PNG file";
    if (got.width != size[0] || got.height != size[1])
        return ::testing::AssertionFailure() << "size " << got.width << "x" << got.height;
    int differ = 0;
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x)
            differ += got.pixels[size_t(y) * size_t(got.width) + size_t(x)] != (0xFF000000u | pictureRgb(x, y));
    if (differ)
        return ::testing::AssertionFailure() << differ << " pixels differ";
    return ::testing::AssertionSuccess();
}

TEST_F(XDisplay, ClipboardGivesPicturesToOtherProgramsAsPngAndBmp)
{
    SelectionClient other(m_server->display());
    ASSERT_TRUE(other.ok());
    const xcb_atom_t png = other.atom("image/png"), bmp = other.atom("image/bmp");
    for (const PictureCase& c : kPictureCases) {
        SCOPED_TRACE(c.copy);
        ASSERT_TRUE(xdotool({"windowfocus", "--sync", window(), "type", std::string(1, c.copy)}));
        ASSERT_TRUE(m_probe->waitFor("copied"));
        std::string bytes;
        // The targets list says which formats the selection's owner offers. It arrives as raw
        // bytes, and copying them into a vector of atoms avoids reading a char buffer through a
        // pointer of another type.
        ASSERT_TRUE(other.fetch(other.targets, bytes));
        std::vector<xcb_atom_t> targets(bytes.size() / sizeof(xcb_atom_t));
        std::memcpy(targets.data(), bytes.data(), targets.size() * sizeof(xcb_atom_t));
        EXPECT_NE(std::find(targets.begin(), targets.end(), png), targets.end());
        EXPECT_NE(std::find(targets.begin(), targets.end(), bmp), targets.end());
        // The counter is cleared just before the PNG is fetched, so that parts from earlier
        // transfers do not count. The small picture must then leave it at 0 and the large one
        // raise it.
        other.parts = 0;
        ASSERT_TRUE(other.fetch(png, bytes));
        EXPECT_EQ(other.parts > 0, c.inParts);
        EXPECT_TRUE(isProbePicture(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), c.size));
        // The BMP file as ImageMagick reads it.
        ASSERT_TRUE(other.fetch(bmp, bytes));
        // The BMP is written out and converted back to PNG by another program, so the check does
        // not rest on this project reading what it wrote itself.
        const fs::path file = m_dir / "given.bmp", back = m_dir / "given.png";
        {
            std::FILE* f = std::fopen(file.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        ASSERT_TRUE(convertPicture(file, back.string()));
        EXPECT_TRUE(isProbePicture(readFile(back), c.size));
    }
}

TEST_F(XDisplay, ClipboardTakesPngAndBmpPicturesOfOtherPrograms)
{
    for (const char* kind : {"image/png", "image/bmp"}) {
        for (const PictureCase& c : kPictureCases) {
            SCOPED_TRACE(std::string(kind) + " " + c.copy);
            // Each kind's picture its own: one pasted before cannot pass for the next.
            const uint32_t flip = std::string(kind) == "image/bmp" ? 0xFFFFFFu : 0u;
            // XOR with 0xFFFFFF inverts a colour, for example 0x102030 to 0xEFDFCF, so the BMP
            // rounds carry the negative of the PNG rounds' picture.
            GdiArgbPixels picture;
            picture.width = c.size[0];
            picture.height = c.size[1];
            for (int y = 0; y < picture.height; ++y)
                for (int x = 0; x < picture.width; ++x)
                    picture.pixels.push_back(0xFF000000u | (pictureRgb(x, y) ^ flip));
            std::vector<uint8_t> file;
            // The picture becomes a PNG in both rounds: offered as it is in the first, and used as
            // the source for the BMP in the second.
            ASSERT_TRUE(GdiPngFromPixels(picture, file));
            if (std::string(kind) == "image/bmp") {
                // Made by another program, offered as BMP only.
                const fs::path png = m_dir / "offered.png", bmp = m_dir / "offered.bmp";
                std::FILE* f = std::fopen(png.c_str(), "wb");
                ASSERT_NE(f, nullptr);
                std::fwrite(file.data(), 1, file.size(), f);
                std::fclose(f);
                ASSERT_TRUE(convertPicture(png, "BMP3:" + bmp.string()));
                file = readFile(bmp);
                // The size is checked before the first byte is read, because a file that could not
                // be opened comes back empty. BMP files start with the letters BM.
                ASSERT_GT(file.size(), 2u);
                ASSERT_EQ(file[0], 'B');
            }
            // A new client takes the selection in each round, and does so before the paste key is
            // typed, so the probe finds this picture and not the last one.
            SelectionClient other(m_server->display());
            ASSERT_TRUE(other.ok());
            ASSERT_TRUE(other.offer(other.atom(kind), std::string(file.begin(), file.end())));
            ASSERT_TRUE(xdotool({"windowfocus", "--sync", window(), "type", "j"}));
            // The generator is a lambda without captures, so that it can pass as a plain function.
            // The flip value reaches it through the untyped pointer at the end. The probe prints
            // the size and the sum of what it pasted, so a whole picture is compared in a single
            // line.
            const uint64_t sum = pictureSum(
                picture.width, picture.height,
                [](int x, int y, const void* f) { return pictureRgb(x, y) ^ *static_cast<const uint32_t*>(f); }, &flip);
            EXPECT_TRUE(m_probe->waitFor(pictureLine(picture.width, picture.height, sum) + " dib"));
        }
    }
}

TEST_F(XDisplay, ClipboardCarriesEnhancedMetafilesAsTheirBytes)
{
    SelectionClient other(m_server->display());
    ASSERT_TRUE(other.ok());
    const xcb_atom_t emf = other.atom("image/x-emf");
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", window(), "type", "e"}));
    ASSERT_TRUE(m_probe->waitFor("copied"));
    std::string bytes;
    ASSERT_TRUE(other.fetch(other.targets, bytes));
    std::vector<xcb_atom_t> targets(bytes.size() / sizeof(xcb_atom_t));
    std::memcpy(targets.data(), bytes.data(), targets.size() * sizeof(xcb_atom_t));
    EXPECT_NE(std::find(targets.begin(), targets.end(), emf), targets.end());
    ASSERT_TRUE(other.fetch(emf, bytes));
    // substr throws when its start is past the end, so the length is checked first. The signature
    // stands at offset 40 of the header, after the record's type and size and two rectangles.
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(40, 4), " EMF") << "an enhanced metafile's signature";
    // Another one, the other program's: the probe pastes it.
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < 5; ++i)
        Ellipse(dc, i, i, 20 + i, 30 + i);
    HENHMETAFILE drawn = CloseEnhMetaFile(dc);
    // The first call asks for the size alone, and the second one fills the string. After that the
    // bytes are the string's own and the handle can be deleted.
    std::string offered(GetEnhMetaFileBits(drawn, 0, nullptr), '\0');
    GetEnhMetaFileBits(drawn, UINT(offered.size()), reinterpret_cast<BYTE*>(offered.data()));
    DeleteEnhMetaFile(drawn);
    // The probe reports just a length, so the two metafiles must differ in length. Otherwise
    // pasting its own earlier copy would pass for pasting this one.
    ASSERT_NE(offered.size(), bytes.size());
    ASSERT_TRUE(other.offer(emf, offered));
    ASSERT_TRUE(xdotool({"type", "E"}));
    EXPECT_TRUE(m_probe->waitFor("pasted metafile " + std::to_string(offered.size())));
}

TEST_F(XDisplay, ClipboardCarriesRegisteredFormatsByName)
{
    SelectionClient other(m_server->display());
    ASSERT_TRUE(other.ok());
    const std::string name = "Orvanta Probe Format";
    const xcb_atom_t format = other.atom(name.c_str());
    // The length is given explicitly because the data may contain zero bytes, at which a plain C
    // string would end.
    const std::string data(reinterpret_cast<const char*>(kProbeFormatData), sizeof kProbeFormatData);
    // Copied in the probe: listed and given under its name.
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", window(), "type", "f"}));
    ASSERT_TRUE(m_probe->waitFor("copied"));
    std::string bytes;
    ASSERT_TRUE(other.fetch(other.targets, bytes));
    std::vector<xcb_atom_t> targets(bytes.size() / sizeof(xcb_atom_t));
    std::memcpy(targets.data(), bytes.data(), targets.size() * sizeof(xcb_atom_t));
    EXPECT_NE(std::find(targets.begin(), targets.end(), format), targets.end());
    ASSERT_TRUE(other.fetch(format, bytes));
    EXPECT_EQ(bytes, data);
    // Offered by another program under that name: the probe pastes it.
    const std::string offered = data + "more";
    // The added word makes these bytes differ from what the probe copied itself. Its four letters
    // are the 6d6f7265 at the end of the expected line.
    ASSERT_TRUE(other.offer(format, offered));
    ASSERT_TRUE(xdotool({"type", "F"}));
    EXPECT_TRUE(m_probe->waitFor("pasted format 71760001fe806d6f7265"));
}

TEST_F(XDisplay, CloseProtocolClosesTheFrame)
{
    ASSERT_TRUE(asWindowManager(m_server->display(), [&](xcb_connection_t* c) { sendDeleteWindow(c, uint32_t(m_window)); }));
    EXPECT_TRUE(m_probe->waitFor("close"));
    EXPECT_TRUE(m_probe->waitFor("quit"));
    // An orderly close ends with status 0, unlike the loss of the display in the next test, which
    // ends with 1.
    EXPECT_EQ(m_probe->wait(), 0);
}

TEST_F(XDisplay, ProgramEndsWithItsDisplay)
{
    // The server is stopped under the running probe. TearDown's own reset of it then has nothing
    // left to do.
    m_server.reset();
    EXPECT_TRUE(m_probe->waitFor("quit"));
    EXPECT_EQ(m_probe->wait(), 1);
}

TEST(XDisplayDpi, ScreenDotsPerInchAreTheResourceDatabasesXftDpi)
{
    if (!HaveXvfb())
        GTEST_SKIP() << kXvfb << " is not installed (Debian's xvfb)";
    struct Case {
        const char* resources; // null: the root window has none
        const char* said;
    };
    // The icon size grows with the resolution: 32 * 144 / 96 is 48 and 32 * 120 / 96 is 40.
    // Without an Xft.dpi entry 96 holds. The third case puts the entry among others, with spaces
    // around it and a decimal value.
    const Case cases[] = {{nullptr, "dpi 96 96 icon 32"},
                          {"Xft.dpi:\t144\n", "dpi 144 144 icon 48"},
                          {"Xft.antialias:\t1\n  Xft.dpi : 120.0\nXft.hinting:\t1\n", "dpi 120 120 icon 40"},
                          {"Xft.antialias:\t1\n", "dpi 96 96 icon 32"}};
    const fs::path dir = fs::temp_directory_path() / ("xdpi-" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const Case& c : cases) {
        // Each case gets a fresh server, so no resources are left over from the case before.
        XServer server;
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
        // The database is the session's: its connection stays open (the server starts anew,
        // without it, when its last client goes).
        xcb_connection_t* session = xcb_connect(server.display().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(session));
        if (c.resources) {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(session)).data->root;
            xcb_change_property(session, XCB_PROP_MODE_REPLACE, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                                uint32_t(std::strlen(c.resources)), c.resources);
            // A request with a reply is used as a barrier. The server handles one connection's
            // requests in order, so once this reply is here, the property is set. Without it the
            // probe could connect and look before the change had been carried out.
            std::free(xcb_get_input_focus_reply(session, xcb_get_input_focus(session), nullptr));
        }
        Child probe({probePath().string(), "Dpi", (dir / "p.png").string()}, server.display());
        std::vector<std::string> before;
        const bool ready = probe.waitFor("ready on a display", &before);
        // The probe has reported by now, so the session's connection is no longer needed. It is
        // closed before the assertion, which could leave the test early.
        xcb_disconnect(session);
        ASSERT_TRUE(ready);
        EXPECT_EQ(std::count(before.begin(), before.end(), c.said), 1) << (c.resources ? c.resources : "none");
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(XDisplayAbsent, ProgramStaysHeadlessWithoutADisplay)
{
    const fs::path dir = fs::temp_directory_path() / ("xabsent-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // No DISPLAY, and one naming a display nobody serves.
    std::string unserved;
    // Looks for a display number with no socket file, starting well above those in everyday use.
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


// ---- the display's keyboard, fed key codes without a display ----

// X key codes of the US keyboard (evdev) and the modifier masks.
constexpr UINT kKeyE = 26, kKeyQ = 24, kKeyApostrophe = 48, kKeyGrave = 49, kKeySpace = 65;
// X's Mod1 bit, where Alt normally sits.
constexpr UINT kMaskAlt = 8;

// One key pressed and released with the given modifiers in force. mods defaults to none, so
// {kKeyE} alone is a plain press.
struct KeyStroke {
    UINT code;
    UINT mods = 0;
};

struct DeadKeyCase {
    const char* name;
    std::vector<KeyStroke> keys;
    std::vector<std::pair<UINT, WPARAM>> typed; // the character messages, in order
};

// The window procedure has no other way to reach a test's local list. It is set just while a case
// runs and cleared before that list goes out of scope, and messages that come while it is null are
// not recorded.
std::vector<std::pair<UINT, WPARAM>>* g_typed = nullptr;

// Records character messages with their kind, so that a dead or system character is told apart
// from a plain one with the same code, and then lets the default handling go on.
LRESULT CALLBACK typedProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (g_typed && (msg == WM_CHAR || msg == WM_DEADCHAR || msg == WM_SYSCHAR || msg == WM_SYSDEADCHAR))
        g_typed->emplace_back(msg, wp);
    return DefWindowProcW(h, msg, wp, lp);
}

TEST(XKeyboard, DeadKeysGiveTheirAccentThenTheComposedCharacter)
{
    if (!TestKeyboardLayoutForTesting("us", "intl"))
        GTEST_SKIP() << "no keymap for us(intl): Debian's xkb-data is not installed";
    // An accent is announced as soon as it is pressed and then resolved by the next key. Acute and
    // e give the dead character ' and then 0xE9 (é). Acute and q do not compose, so the accent
    // comes out as a character of its own before q. With Alt held, the same pair arrives as the
    // system messages.
    const DeadKeyCase cases[] = {
        {"acute then e composes", {{kKeyApostrophe}, {kKeyE}}, {{WM_DEADCHAR, '\''}, {WM_CHAR, 0xE9}}},
        {"grave then e composes", {{kKeyGrave}, {kKeyE}}, {{WM_DEADCHAR, '`'}, {WM_CHAR, 0xE8}}},
        {"acute then q: the accent, then q", {{kKeyApostrophe}, {kKeyQ}}, {{WM_DEADCHAR, '\''}, {WM_CHAR, '\''}, {WM_CHAR, 'q'}}},
        {"acute then space: the accent alone", {{kKeyApostrophe}, {kKeySpace}}, {{WM_DEADCHAR, '\''}, {WM_CHAR, '\''}}},
        {"with Alt: the system kinds", {{kKeyApostrophe, kMaskAlt}, {kKeyE, kMaskAlt}}, {{WM_SYSDEADCHAR, '\''}, {WM_SYSCHAR, 0xE9}}},
        {"plain keys stay plain", {{kKeyQ}, {kKeyE}}, {{WM_CHAR, 'q'}, {WM_CHAR, 'e'}}},
    };
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = typedProc;
    wc.lpszClassName = u"QvTyped";
    RegisterClassExW(&wc);
    HWND h = CreateWindowExW(0, u"QvTyped", u"typed", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    // Keyboard messages go to the window with the focus, so without this the procedure would see
    // none of them.
    SetFocus(h);
    for (const DeadKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The layout is loaded and the queue emptied before recording starts, so messages still
        // waiting from the case before are not counted in this one.
        ASSERT_TRUE(TestKeyboardLayoutForTesting("us", "intl"));
        TestPumpMessages();
        std::vector<std::pair<UINT, WPARAM>> typed;
        g_typed = &typed;
        for (const KeyStroke& k : c.keys) {
            ASSERT_TRUE(TestInputKeyCodeForTesting(k.code, k.mods, TRUE));
            ASSERT_TRUE(TestInputKeyCodeForTesting(k.code, k.mods, FALSE));
            // The queue is emptied after each stroke, so a dead key has been translated before the
            // next key arrives.
            TestPumpMessages();
        }
        g_typed = nullptr;
        EXPECT_EQ(typed, c.typed);
    }
    TestInputKeyCodeForTesting(64, 0, FALSE);
    DestroyWindow(h);
    TestInputResetForTesting();
}

// A dead key alone types what Windows types: its spacing accent (´ ` ^ ¨), before a space or
// before a key it does not compose with, not the apostrophe and quote the locale's compose
// sequences give it with a space; the US international layouts type their apostrophe.
TEST(XKeyboard, ADeadKeyAloneTypesItsSpacingAccent)
{
    constexpr UINT kKeyAcuteDe = 21, kKeyCircumflexDe = 49, kKeyCircumflexFr = 34, kMaskShift = 1;
    struct Case {
        const char* name;
        const char* layout;
        const char* variant;
        std::vector<KeyStroke> keys;
        std::vector<std::pair<UINT, WPARAM>> typed;
    };
    // One key carries two accents: the German one gives 0xB4 (´) plain and ` with Shift, and the
    // French one is used with Shift for 0xA8 (¨). The character after a space equals the dead
    // character before it, whatever the layout.
    const Case cases[] = {
        {"de acute then space", "de", "", {{kKeyAcuteDe}, {kKeySpace}}, {{WM_DEADCHAR, 0xB4}, {WM_CHAR, 0xB4}}},
        {"de acute then e", "de", "", {{kKeyAcuteDe}, {kKeyE}}, {{WM_DEADCHAR, 0xB4}, {WM_CHAR, 0xE9}}},
        {"de acute then q", "de", "", {{kKeyAcuteDe}, {kKeyQ}}, {{WM_DEADCHAR, 0xB4}, {WM_CHAR, 0xB4}, {WM_CHAR, 'q'}}},
        {"de grave then space", "de", "", {{kKeyAcuteDe, kMaskShift}, {kKeySpace}}, {{WM_DEADCHAR, '`'}, {WM_CHAR, '`'}}},
        {"de circumflex then space", "de", "", {{kKeyCircumflexDe}, {kKeySpace}}, {{WM_DEADCHAR, '^'}, {WM_CHAR, '^'}}},
        {"fr diaeresis then space", "fr", "", {{kKeyCircumflexFr, kMaskShift}, {kKeySpace}}, {{WM_DEADCHAR, 0xA8}, {WM_CHAR, 0xA8}}},
        {"us intl apostrophe then space", "us", "intl", {{kKeyApostrophe}, {kKeySpace}}, {{WM_DEADCHAR, '\''}, {WM_CHAR, '\''}}},
        {"us intl quote then space", "us", "intl", {{kKeyApostrophe, kMaskShift}, {kKeySpace}}, {{WM_DEADCHAR, '"'}, {WM_CHAR, '"'}}},
    };
    if (!TestKeyboardLayoutForTesting("de", ""))
        GTEST_SKIP() << "no keymap for de: Debian's xkb-data is not installed";
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = typedProc;
    // The class name differs from the other tests' because classes stay registered for the rest of
    // the process, and these tests do not unregister theirs.
    wc.lpszClassName = u"QvTypedAccents";
    RegisterClassExW(&wc);
    HWND h = CreateWindowExW(0, u"QvTypedAccents", u"typed", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    SetFocus(h);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TestKeyboardLayoutForTesting(c.layout, c.variant));
        TestPumpMessages();
        std::vector<std::pair<UINT, WPARAM>> typed;
        g_typed = &typed;
        for (const KeyStroke& k : c.keys) {
            ASSERT_TRUE(TestInputKeyCodeForTesting(k.code, k.mods, TRUE));
            ASSERT_TRUE(TestInputKeyCodeForTesting(k.code, k.mods, FALSE));
            TestPumpMessages();
        }
        g_typed = nullptr;
        EXPECT_EQ(typed, c.typed);
    }
    DestroyWindow(h);
    TestInputResetForTesting();
}

// A pump whose accelerators take every press made with ctrl: those are dispatched untranslated.
void pumpWithCtrlAccelerators()
{
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        // GetKeyState tells the state as of the message just taken from the queue, not the key's
        // state now. So a ctrl press that was queued and released long ago still counts for the
        // key that followed it. Ctrl's own press is left out, since ctrl is already down by then.
        const bool accelerator = m.message == WM_KEYDOWN && m.wParam != VK_CONTROL && GetKeyState(VK_CONTROL) < 0;
        // Characters are made by TranslateMessage, so a press that skips it must produce none,
        // neither now nor with a later key.
        if (!accelerator)
            TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

TEST(XKeyboard, APressAnAcceleratorTookGivesNoCharacterToLaterKeys)
{
    if (!TestKeyboardLayoutForTesting("us", ""))
        GTEST_SKIP() << "no keymap for us: Debian's xkb-data is not installed";
    // X's modifier bit for Control is 4.
    constexpr UINT kKeyI = 31, kKeyM = 58, kKeyCtrl = 37, kMaskCtrl = 4;
    struct Case {
        const char* name;
        std::vector<KeyStroke> keys; // a stroke with kMaskCtrl is made with ctrl held
        bool pumpEach;                // the pump runs after each stroke (else once, at the end)
        std::vector<std::pair<UINT, WPARAM>> typed;
    };
    // Ctrl+i would make a tab and ctrl+m a carriage return. If the untranslated press left its
    // character pending, it would turn up with a later plain key. So "ctrl+i then i" must give
    // exactly one 'i', both when the strokes are pumped one by one and when all of them wait in
    // the queue together.
    const Case cases[] = {
        {"ctrl+i then i", {{kKeyI, kMaskCtrl}, {kKeyI}}, true, {{WM_CHAR, 'i'}}},
        {"ctrl+i then i, queued together", {{kKeyI, kMaskCtrl}, {kKeyI}}, false, {{WM_CHAR, 'i'}}},
        {"ctrl+i twice then i i", {{kKeyI, kMaskCtrl}, {kKeyI, kMaskCtrl}, {kKeyI}, {kKeyI}}, true, {{WM_CHAR, 'i'}, {WM_CHAR, 'i'}}},
        {"ctrl+m then m e", {{kKeyM, kMaskCtrl}, {kKeyM}, {kKeyE}}, false, {{WM_CHAR, 'm'}, {WM_CHAR, 'e'}}},
        {"i then ctrl+i then i", {{kKeyI}, {kKeyI, kMaskCtrl}, {kKeyI}}, false, {{WM_CHAR, 'i'}, {WM_CHAR, 'i'}}},
    };
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = typedProc;
    wc.lpszClassName = u"QvTypedAccel";
    RegisterClassExW(&wc);
    HWND h = CreateWindowExW(0, u"QvTypedAccel", u"typed", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(h, nullptr);
    SetFocus(h);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TestKeyboardLayoutForTesting("us", ""));
        TestPumpMessages();
        std::vector<std::pair<UINT, WPARAM>> typed;
        g_typed = &typed;
        for (const KeyStroke& k : c.keys) {
            const bool ctrl = (k.mods & kMaskCtrl) != 0;
            // An X key event carries the modifiers in force just before it. Ctrl's own press
            // therefore has none, while its release has the ctrl bit. For a stroke without ctrl
            // the || skips the call.
            ASSERT_TRUE(!ctrl || TestInputKeyCodeForTesting(kKeyCtrl, 0, TRUE));
            ASSERT_TRUE(TestInputKeyCodeForTesting(k.code, k.mods, TRUE));
            ASSERT_TRUE(TestInputKeyCodeForTesting(k.code, k.mods, FALSE));
            ASSERT_TRUE(!ctrl || TestInputKeyCodeForTesting(kKeyCtrl, kMaskCtrl, FALSE));
            if (c.pumpEach)
                pumpWithCtrlAccelerators();
        }
        // Without pumpEach this is where all the queued strokes are handled at once. Otherwise it
        // just takes what is left.
        pumpWithCtrlAccelerators();
        g_typed = nullptr;
        EXPECT_EQ(typed, c.typed);
    }
    DestroyWindow(h);
    TestInputResetForTesting();
}

} // namespace
