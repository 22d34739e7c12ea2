// The word processor on an X display (Xvfb): started on a document as a user starts it, its
// frame shows, text typed into it goes into the document and the Save keystroke writes it, and
// the window manager's close request ends the program; a click on a ribbon tab opens the tab, a
// dialog opens modal over the frame and closes with Escape or Enter, and text copied here is
// pasted into the spreadsheet; the frame shows the program's icon. The presentation program
// started on a deck shows its painted frame too.
#include "libs/qvcore/tests/ProgramRun.h"
#include "platform/user/tests/XvfbRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace qvtest;

namespace {

TEST(DisplayRun, TypedTextIsSavedByTheSaveKeystrokeAndTheCloseRequestEndsTheProgram)
{
    const std::string program = std::string(QV_BIN_DIR) + "/qvwrite";
    if (!fs::exists(program))
        GTEST_SKIP() << program << " is not built";
    for (const char* tool : {kXvfb, kXdotool})
        if (!HaveProgram(tool))
            GTEST_SKIP() << tool << " is not installed (Debian's xvfb, xdotool)";
    if (!HavePythonModules("docx"))
        GTEST_SKIP() << "/usr/bin/python3 has no docx module (python3-docx)";
    const fs::path dir = fs::temp_directory_path() / ("qvwrite-display-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path letter = dir / "letter.docx";
    ASSERT_TRUE(RunPython("import sys, docx\n"
                          "d = docx.Document()\n"
                          "d.add_paragraph('Hello from a display')\n"
                          "d.save(sys.argv[1])\n",
                          {letter.string()}));
    const Profile profile(dir / "profile");
    const std::vector<std::string> env = profile.Environment();
    {
        XServer server;
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
        Child app({program, letter.string()}, server.display(), false, &env);
        ASSERT_TRUE(app.started());
        bool ok = false;
        const std::string found = run({"/usr/bin/timeout", "60", kXdotool, "search", "--sync", "--onlyvisible",
                                       "--name", "Orvanta Write"},
                                      server.display(), ok);
        ASSERT_TRUE(ok) << "the frame did not show";
        const std::string frame = std::to_string(std::strtoul(found.c_str(), nullptr, 10));
        run({"/usr/bin/timeout", "60", kXdotool, "windowfocus", "--sync", frame, "type", "--delay", "0", "Typed "},
            server.display(), ok);
        ASSERT_TRUE(ok);
        run({"/usr/bin/timeout", "60", kXdotool, "key", "ctrl+s"}, server.display(), ok);
        ASSERT_TRUE(ok);
        ASSERT_TRUE(asWindowManager(server.display(), [&](xcb_connection_t* c) {
            sendDeleteWindow(c, uint32_t(std::strtoul(frame.c_str(), nullptr, 10)));
        }));
        EXPECT_EQ(app.wait(), 0) << "the program did not end";
    }
    const fs::path text = dir / "text.txt";
    ASSERT_TRUE(RunPython("import sys, docx\n"
                          "open(sys.argv[2], 'w').write(docx.Document(sys.argv[1]).paragraphs[0].text)\n",
                          {letter.string(), text.string()}));
    EXPECT_EQ(ReadAll(text), "Typed Hello from a display");
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// A window's place on the screen (its area, the window manager's frame left out) and whether its
// _NET_WM_STATE holds _NET_WM_STATE_FULLSCREEN; the root's size in rootWidth/rootHeight.
struct Placed {
    int x = 0, y = 0, width = 0, height = 0;
    bool fullScreen = false;
    bool operator==(const Placed& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height && fullScreen == o.fullScreen;
    }
};

Placed placeOf(const std::string& display, uint32_t window, int* rootWidth = nullptr, int* rootHeight = nullptr)
{
    Placed p;
    asWindowManager(display, [&](xcb_connection_t* c) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        if (rootWidth)
            *rootWidth = screen->width_in_pixels;
        if (rootHeight)
            *rootHeight = screen->height_in_pixels;
        if (xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr)) {
            p.width = g->width;
            p.height = g->height;
            std::free(g);
        }
        if (xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(
                c, xcb_translate_coordinates(c, window, screen->root, 0, 0), nullptr)) {
            p.x = t->dst_x;
            p.y = t->dst_y;
            std::free(t);
        }
        auto atom = [&](const char* name) {
            xcb_intern_atom_reply_t* r =
                xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
            const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(r);
            return a;
        };
        const xcb_atom_t state = atom("_NET_WM_STATE"), full = atom("_NET_WM_STATE_FULLSCREEN");
        if (xcb_get_property_reply_t* r =
                xcb_get_property_reply(c, xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 32), nullptr)) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
            for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
                p.fullScreen = p.fullScreen || atoms[i] == full;
            std::free(r);
        }
    });
    return p;
}

// Waits until a window manager runs on the display: its _NET_SUPPORTING_WM_CHECK is on the root
// (the root's property changes are waited for, not polled); false when none comes in time.
bool waitForWindowManager(const std::string& display)
{
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_intern_atom_reply_t* a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 24, "_NET_SUPPORTING_WM_CHECK"), nullptr);
    const xcb_atom_t check = a ? a->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(a);
    bool found = false;
    for (const auto until = Clock::now() + kPatience; !found && Clock::now() < until;) {
        if (xcb_get_property_reply_t* r =
                xcb_get_property_reply(c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr)) {
            found = xcb_get_property_value_length(r) == 4;
            std::free(r);
        }
        if (found)
            break;
        // The next change of the root's properties, or the end of the wait.
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0 || poll(&p, 1, int(left)) <= 0)
            break;
        while (xcb_generic_event_t* e = xcb_poll_for_event(c))
            std::free(e);
    }
    xcb_disconnect(c);
    return found;
}

// Under a window manager (openbox), View > Full Screen (F11) gives the frame the whole screen:
// no title bar, the manager's full-screen state; F11 again and Shift+Esc leave it, and the
// frame has its earlier place again, maximised or not.
TEST(DisplayRun, FullScreenCoversTheScreenUnderAWindowManagerAndLeavingGivesThePlaceBack)
{
    const std::string program = std::string(QV_BIN_DIR) + "/qvwrite";
    const char* const openbox = "/usr/bin/openbox";
    if (!fs::exists(program))
        GTEST_SKIP() << program << " is not built";
    for (const char* tool : {kXvfb, kXdotool, openbox})
        if (!HaveProgram(tool))
            GTEST_SKIP() << tool << " is not installed (Debian's xvfb, xdotool, openbox)";
    const fs::path dir = fs::temp_directory_path() / ("qvwrite-full-screen-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const Profile profile(dir / "profile");
    const std::vector<std::string> env = profile.Environment();
    {
        XServer server("1280x1024x24");
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
        Child wm({openbox}, server.display(), true, &env);
        ASSERT_TRUE(waitForWindowManager(server.display()))
            << "openbox did not start" << (::kill(wm.pid(), 0) == 0 ? " (it runs)" : " (it ended)");
        Child app({program}, server.display(), false, &env);
        ASSERT_TRUE(app.started());
        const uint32_t frame = waitForWindow(server.display(), "^Orvanta Write");
        ASSERT_NE(frame, 0u) << "the frame did not show";
        ASSERT_TRUE(xdotool(server.display(), {"windowfocus", "--sync", std::to_string(frame)}));
        // The place it settles in once the manager has framed it.
        Placed before, again;
        for (const auto until = Clock::now() + kPatience;
             Clock::now() < until && (before.width == 0 || !(before == again));) {
            before = again;
            again = placeOf(server.display(), frame);
        }
        ASSERT_FALSE(before.fullScreen);
        ASSERT_GT(before.y, 0) << "the manager's title bar is above the frame";
        const auto waitFor = [&](auto done) {
            Placed now;
            for (const auto until = Clock::now() + kPatience; Clock::now() < until;)
                if (done(now = placeOf(server.display(), frame)))
                    break;
            return now;
        };
        for (const char* leave : {"F11", "shift+Escape"}) {
            ASSERT_TRUE(xdotool(server.display(), {"key", "F11"}));
            int rootWidth = 0, rootHeight = 0;
            placeOf(server.display(), frame, &rootWidth, &rootHeight);
            const Placed full = waitFor([&](const Placed& p) {
                return p.fullScreen && p.x == 0 && p.y == 0 && p.width == rootWidth && p.height == rootHeight;
            });
            EXPECT_TRUE(full.fullScreen) << "entering, then leaving with " << leave;
            EXPECT_EQ(full.x, 0);
            EXPECT_EQ(full.y, 0) << "no title bar above it";
            EXPECT_EQ(full.width, rootWidth);
            EXPECT_EQ(full.height, rootHeight);
            ASSERT_TRUE(xdotool(server.display(), {"key", leave}));
            const Placed after = waitFor([&](const Placed& p) { return p == before; });
            EXPECT_TRUE(after == before) << "left with " << leave << ": " << after.x << "," << after.y << " "
                                         << after.width << "x" << after.height << " for " << before.x << ","
                                         << before.y << " " << before.width << "x" << before.height;
        }
        ASSERT_TRUE(asWindowManager(server.display(), [&](xcb_connection_t* c) { sendDeleteWindow(c, frame); }));
        EXPECT_EQ(app.wait(), 0) << "the program did not end";
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

const char* const kImport = "/usr/bin/import";

// The word processor on a letter under an X server of its own.
class WriteOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_program = std::string(QV_BIN_DIR) + "/qvwrite";
        if (!fs::exists(m_program))
            GTEST_SKIP() << m_program << " is not built";
        for (const char* tool : {kXvfb, kXdotool, kImport})
            if (!HaveProgram(tool))
                GTEST_SKIP() << tool << " is not installed (Debian's xvfb, xdotool, imagemagick)";
        if (!HavePythonModules("docx openpyxl"))
            GTEST_SKIP() << "/usr/bin/python3 has no docx or openpyxl module (python3-docx, python3-openpyxl)";
        m_dir = fs::temp_directory_path() / ("qvwrite-desk-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_letter = m_dir / "letter.docx";
        ASSERT_TRUE(RunPython("import sys, docx\n"
                              "d = docx.Document()\n"
                              "d.add_paragraph('Copied from a letter')\n"
                              "d.save(sys.argv[1])\n",
                              {m_letter.string()}));
        m_profile = std::make_unique<Profile>(m_dir / "profile");
        m_env = m_profile->Environment();
        m_server = std::make_unique<XServer>("1280x1024x24");
        ASSERT_FALSE(m_server->display().empty()) << "Xvfb did not start";
        m_app = std::make_unique<Child>(std::vector<std::string>{m_program, m_letter.string()}, m_server->display(),
                                        false, &m_env);
        ASSERT_TRUE(m_app->started());
        // The frame names the document it shows, as MDI frames do.
        m_frame = waitForWindow(display(), "^Orvanta Write - \\[letter\\.docx\\]$");
        ASSERT_NE(m_frame, 0u) << "the frame did not show";
        ASSERT_TRUE(xdotool(display(), {"windowfocus", "--sync", frame()}));
    }
    void TearDown() override
    {
        m_app.reset();
        m_server.reset();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    const std::string& display() const { return m_server->display(); }
    std::string frame() const { return std::to_string(m_frame); }

    // The window manager's close request ends the program.
    void closeAndWait(Child& app, uint32_t window)
    {
        ASSERT_TRUE(asWindowManager(display(), [&](xcb_connection_t* c) { sendDeleteWindow(c, window); }));
        EXPECT_EQ(app.wait(), 0) << "the program did not end";
    }

    // The pixels of a part of a window as the display shows them (no picture file's dates).
    std::string pixels(const std::string& window, const std::string& geometry)
    {
        const fs::path raw = m_dir / "shot.rgb";
        bool ok = false;
        run({kImport, "-window", window, "-crop", geometry, "rgb:" + raw.string()}, display(), ok);
        if (!ok)
            return {};
        std::ifstream in(raw, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string m_program;
    fs::path m_dir, m_letter;
    std::unique_ptr<Profile> m_profile;
    std::vector<std::string> m_env;
    std::unique_ptr<XServer> m_server;
    std::unique_ptr<Child> m_app;
    uint32_t m_frame = 0;
};

TEST_F(WriteOnDisplay, ClickOnARibbonTabOpensItAndTheFirstTabComesBack)
{
    // The ribbon's strip, its tabs in the row under the frame's title: Home first, then Insert.
    const std::string strip = "1200x130+0+20";
    // The strip as the frame shows it once its first paint rounds are over: two takes alike,
    // and painted (a frame mapped before its first paint shows one colour, which stays alike too
    // on a busy machine).
    const auto painted = [](const std::string& shot) {
        const size_t pixel = shot.size() / (1200 * 130);
        for (size_t i = pixel; pixel && i + pixel <= shot.size(); i += pixel)
            if (shot.compare(i, pixel, shot, 0, pixel) != 0)
                return true;
        return false;
    };
    std::string home, again;
    for (const auto until = Clock::now() + kPatience;
         Clock::now() < until && (home.empty() || home != again || !painted(home));) {
        home = std::move(again);
        again = pixels(frame(), strip);
    }
    ASSERT_TRUE(painted(home)) << "the ribbon is not painted";
    ASSERT_EQ(home, again) << "the ribbon does not settle";
    struct Click {
        const char* x;
        bool same; // the strip shows what it showed at the start
    };
    for (const Click& c : {Click{"127", false}, Click{"77", true}}) {
        ASSERT_TRUE(xdotool(display(), {"mousemove", "--window", frame(), c.x, "34", "click", "1"}));
        // The strip is taken until it shows the change (its repaint comes after the click).
        bool shown = false;
        for (const auto until = Clock::now() + kPatience; !shown && Clock::now() < until;) {
            const std::string now = pixels(frame(), strip);
            shown = !now.empty() && (now == home) == c.same;
        }
        EXPECT_TRUE(shown) << "after the click at " << c.x;
    }
    closeAndWait(*m_app, m_frame);
}

// The images of a window's _NET_WM_ICON, as "<width>x<height>", each with how many colours it has.
std::vector<std::pair<std::string, size_t>> iconImages(const std::string& display, uint32_t window)
{
    std::vector<std::pair<std::string, size_t>> images;
    asWindowManager(display, [&](xcb_connection_t* c) {
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 12, "_NET_WM_ICON"), nullptr);
        if (!atom)
            return;
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1 << 16), nullptr);
        std::free(atom);
        if (!r)
            return;
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
        const size_t n = size_t(xcb_get_property_value_length(r)) / 4;
        for (size_t at = 0; at + 2 <= n;) {
            const size_t w = v[at], h = v[at + 1];
            if (w == 0 || h == 0 || w * h > n - at - 2)
                break;
            std::set<uint32_t> colours(v + at + 2, v + at + 2 + w * h);
            images.emplace_back(std::to_string(w) + "x" + std::to_string(h), colours.size());
            at += 2 + w * h;
        }
        std::free(r);
    });
    return images;
}

TEST_F(WriteOnDisplay, TheFrameShowsTheProgramsIconBigAndSmall)
{
    std::vector<std::pair<std::string, size_t>> images;
    for (const auto until = Clock::now() + kPatience; images.empty() && Clock::now() < until;)
        images = iconImages(display(), m_frame);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].first, "32x32");
    EXPECT_EQ(images[1].first, "16x16");
    for (const auto& [size, colours] : images)
        EXPECT_GE(colours, 3u) << size << ": a picture, not a blank";
    closeAndWait(*m_app, m_frame);
}

TEST_F(WriteOnDisplay, DialogOpensModalOverTheFrameAndClosesWithEscapeOrEnter)
{
    for (const char* close : {"Escape", "Return"}) {
        ASSERT_TRUE(xdotool(display(), {"key", "ctrl+d"}));
        const uint32_t dialog = waitForWindow(display(), "^Text Properties$");
        ASSERT_NE(dialog, 0u) << "the dialog did not show";
        EXPECT_EQ(transientFor(display(), dialog), m_frame);
        ASSERT_TRUE(xdotool(display(), {"key", close}));
        EXPECT_TRUE(waitForNoWindow(display(), "^Text Properties$")) << close << " did not close the dialog";
    }
    // The frame has the keys again: the dialog opened a second time from them.
}

TEST_F(WriteOnDisplay, ClipboardCarriesTextToTheSpreadsheet)
{
    const std::string calc = std::string(QV_BIN_DIR) + "/qvcalc";
    if (!fs::exists(calc))
        GTEST_SKIP() << calc << " is not built";
    const fs::path book = m_dir / "book.xlsx";
    ASSERT_TRUE(RunPython("import sys, openpyxl\n"
                          "b = openpyxl.Workbook()\n"
                          "b.active['B2'] = 5\n"
                          "b.save(sys.argv[1])\n",
                          {book.string()}));
    ASSERT_TRUE(xdotool(display(), {"key", "ctrl+a", "ctrl+c"}));
    Child sheet({calc, book.string()}, display(), false, &m_env);
    ASSERT_TRUE(sheet.started());
    const uint32_t calcFrame = waitForWindow(display(), "^Orvanta Spreadsheet - \\[book\\.xlsx\\]$");
    ASSERT_NE(calcFrame, 0u) << "the spreadsheet's frame did not show";
    ASSERT_TRUE(xdotool(display(), {"windowfocus", "--sync", std::to_string(calcFrame), "key", "ctrl+v", "ctrl+s"}));
    closeAndWait(sheet, calcFrame);
    const fs::path text = m_dir / "a1.txt";
    ASSERT_TRUE(RunPython("import sys, openpyxl\n"
                          "open(sys.argv[2], 'w').write(str(openpyxl.load_workbook(sys.argv[1]).active['A1'].value))\n",
                          {book.string(), text.string()}));
    EXPECT_EQ(ReadAll(text), "Copied from a letter");
    closeAndWait(*m_app, m_frame);
}

TEST_F(WriteOnDisplay, ThePresentationProgramShowsItsPaintedFrameOnADeck)
{
    const std::string show = std::string(QV_BIN_DIR) + "/qvshow";
    const std::string maker = std::string(QV_BIN_DIR) + "/qvshow_make_sample";
    if (!fs::exists(show) || !fs::exists(maker))
        GTEST_SKIP() << show << " or " << maker << " is not built";
    const fs::path deck = m_dir / "deck with a long name.pptx";
    {
        Child make({maker, deck.string(), (m_dir / "deck.txt").string()}, "", true, &m_env);
        ASSERT_TRUE(make.started());
        ASSERT_EQ(make.wait(), 0);
    }
    Child slides({show, deck.string()}, display(), false, &m_env);
    ASSERT_TRUE(slides.started());
    const uint32_t showFrame = waitForWindow(display(), "^Orvanta Presentation - \\[deck with a long name\\.pptx\\]$");
    ASSERT_NE(showFrame, 0u) << "the presentation's frame did not show";
    // Its ribbon's strip and its slide pane: painted, not one colour.
    const auto painted = [](const std::string& shot) {
        const size_t pixel = 3;
        for (size_t i = pixel; i + pixel <= shot.size(); i += pixel)
            if (shot.compare(i, pixel, shot, 0, pixel) != 0)
                return true;
        return false;
    };
    std::string shot;
    for (const auto until = Clock::now() + kPatience; Clock::now() < until && !painted(shot);)
        shot = pixels(std::to_string(showFrame), "900x400+0+20");
    EXPECT_TRUE(painted(shot)) << "the presentation's frame is not painted";
    closeAndWait(slides, showFrame);
    closeAndWait(*m_app, m_frame);
}

// Insert > Object opens the insert-object dialog over the frame; a type chosen by a click or by
// the keys and OK puts an object at the caret (the page shows it), and a file's typed path
// makes one from the file.
TEST_F(WriteOnDisplay, InsertObjectPutsTheChosenTypeOrFileIntoTheDocument)
{
    // The page's top part, where the caret's line is.
    const std::string page = "600x300+300+200";
    std::string before, again;
    for (const auto until = Clock::now() + kPatience; Clock::now() < until && (before.empty() || before != again);) {
        before = std::move(again);
        again = pixels(frame(), page);
    }
    ASSERT_FALSE(before.empty());
    const auto openDialog = [&] {
        // The Insert tab, then its Object button.
        EXPECT_TRUE(xdotool(display(), {"mousemove", "--window", frame(), "127", "34", "click", "1"}));
        EXPECT_TRUE(xdotool(display(), {"mousemove", "--window", frame(), "350", "60", "click", "1"}));
        const uint32_t dialog = waitForWindow(display(), "^Insert Object$");
        EXPECT_NE(dialog, 0u) << "the dialog did not show";
        if (dialog) {
            EXPECT_TRUE(xdotool(display(), {"windowfocus", "--sync", std::to_string(dialog)}));
        }
        return dialog;
    };
    const auto pageChanged = [&](const std::string& from) {
        for (const auto until = Clock::now() + kPatience; Clock::now() < until;)
            if (const std::string now = pixels(frame(), page); !now.empty() && now != from)
                return now;
        return std::string();
    };
    // A type chosen by a click on the list's first row (the chart) and on OK.
    uint32_t dialog = openDialog();
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(xdotool(display(), {"mousemove", "--window", std::to_string(dialog), "200", "36", "click", "1"}));
    ASSERT_TRUE(xdotool(display(), {"mousemove", "--window", std::to_string(dialog), "456", "25", "click", "1"}));
    ASSERT_TRUE(waitForNoWindow(display(), "^Insert Object$"));
    const std::string withOne = pageChanged(before);
    ASSERT_FALSE(withOne.empty()) << "no object shows on the page";
    // Then by the keys (the list has the focus, its first type chosen): Down, Up, Enter.
    ASSERT_NE(openDialog(), 0u);
    ASSERT_TRUE(xdotool(display(), {"key", "Down", "Up", "Return"}));
    ASSERT_TRUE(waitForNoWindow(display(), "^Insert Object$"));
    EXPECT_FALSE(pageChanged(withOne).empty()) << "no second object shows on the page";
    // Create from File with a typed path: a document of the word processor's own saved here.
    const fs::path inner = m_dir / "inner.qzw";
    ASSERT_TRUE(xdotool(display(), {"key", "ctrl+n"}));
    ASSERT_TRUE(xdotool(display(), {"type", "--delay", "20", "Inner"}));
    ASSERT_TRUE(xdotool(display(), {"key", "F12"}));
    const uint32_t save = waitForWindow(display(), "^Save As$");
    ASSERT_NE(save, 0u);
    ASSERT_TRUE(xdotool(display(), {"windowfocus", "--sync", std::to_string(save), "type", "--delay", "20",
                                    inner.string()}));
    ASSERT_TRUE(xdotool(display(), {"key", "Return"}));
    ASSERT_TRUE(waitForNoWindow(display(), "^Save As$"));
    // The frame names the document once it is saved.
    ASSERT_NE(waitForWindow(display(), "^Orvanta Write - \\[inner\\.qzw\\]$"), 0u) << "the document was not saved";
    ASSERT_TRUE(fs::exists(inner));
    ASSERT_TRUE(xdotool(display(), {"key", "ctrl+n"}));
    std::string blank, settled;
    for (const auto until = Clock::now() + kPatience; Clock::now() < until && (blank.empty() || blank != settled);) {
        blank = std::move(settled);
        settled = pixels(frame(), page);
    }
    ASSERT_NE(openDialog(), 0u);
    ASSERT_TRUE(xdotool(display(), {"key", "alt+f", "alt+e"}));
    ASSERT_TRUE(xdotool(display(), {"type", "--delay", "20", inner.string()}));
    ASSERT_TRUE(xdotool(display(), {"key", "Return"}));
    ASSERT_TRUE(waitForNoWindow(display(), "^Insert Object$"));
    EXPECT_FALSE(pageChanged(blank).empty()) << "no object from the file shows on the page";
}

} // namespace
