// The three programs on an X display (Xvfb, no window manager) as a user works them and as the
// display treats them: a view's scroll bar dragged by its thumb, stepped by its arrow and paged
// by its track; a context menu from the right button and from Shift+F10; the display going away
// under a program; a frame told thousands of sizes, by the server and by another client's
// synthetic events.
#include "libs/qvcore/tests/ProgramRun.h"
#include "platform/user/tests/XvfbRun.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace qvtest;

namespace {

const char* const kImport = "/usr/bin/import";

// A window's pixels as the display shows them, 3 bytes a pixel.
struct Shot {
    int width = 0, height = 0;
    std::string rgb;
    bool ok() const { return width > 0 && rgb.size() == size_t(width) * size_t(height) * 3; }
    uint32_t at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0xFFFFFFFF;
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return uint32_t(uint8_t(rgb[i])) << 16 | uint32_t(uint8_t(rgb[i + 1])) << 8 | uint8_t(rgb[i + 2]);
    }
    // The pixels of a rectangle, to compare two takes of it.
    std::string part(int x0, int y0, int x1, int y1) const
    {
        std::string out;
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
                const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
                out.append(rgb, i, 3);
            }
        return out;
    }
};

// A vertical scroll bar's thumb as the window layer draws it: a raised face whose bottom edge is
// a row of the darkest shade, its inner shadow above, the bar's track below, and no arrow on it.
struct Thumb {
    int x = -1;      // the bar's middle
    int top = -1;    // the face's first row
    int bottom = -1; // its last row
    int track = -1;  // the last row of track below it (the down arrow starts after)
    bool found() const { return x >= 0; }
};

constexpr uint32_t kTrack = 0xD4D0C8, kDarkest = 0x404040, kShadow = 0x808080, kLight = 0xFFFFFF;

std::vector<Thumb> verticalThumbs(const Shot& s)
{
    std::vector<Thumb> out;
    for (int y = 1; y + 8 < s.height; ++y)
        for (int x = 0; x < s.width;) {
            int run = 0;
            while (x + run < s.width && s.at(x + run, y) == kDarkest)
                ++run;
            if (run < 14 || run > 18) {
                x += std::max(run, 1);
                continue;
            }
            const int middle = x + run / 2;
            bool below = true;
            for (int dy = 1; dy <= 6 && below; ++dy)
                for (int dx = 0; dx < run - 1 && below; ++dx)
                    below = s.at(x + dx, y + dy) == kTrack;
            if (below && s.at(middle, y - 1) == kShadow) {
                Thumb t{middle, y, y, y};
                while (t.top > 0 && s.at(middle, t.top) != kLight)
                    --t.top;
                while (t.track + 1 < s.height && s.at(middle, t.track + 1) == kTrack)
                    ++t.track;
                // An arrow's button looks the same but for its arrow, drawn in black.
                bool arrow = false;
                for (int yy = t.top; yy < t.bottom && !arrow; ++yy)
                    arrow = s.at(middle, yy) == 0;
                if (!arrow)
                    out.push_back(t);
            }
            x += run;
        }
    return out;
}

// The program's document on a display of its own, without a window manager.
class Desktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {kXvfb, kXdotool, kImport})
            if (!HaveProgram(tool))
                GTEST_SKIP() << tool << " is not installed (Debian's xvfb, xdotool, imagemagick)";
        m_dir = fs::temp_directory_path() / ("qv-desktop-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_profile = std::make_unique<Profile>(m_dir / "profile");
        m_env = m_profile->Environment();
        m_server = std::make_unique<XServer>("1280x1024x24");
        ASSERT_FALSE(m_server->display().empty()) << "Xvfb did not start";
    }
    void TearDown() override
    {
        m_app.reset();
        m_server.reset();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    // Starts a program (its standard error with its output) on a file it is given; false when
    // its frame does not show.
    bool start(const char* program, const fs::path& file, const char* title)
    {
        const std::string path = std::string(QV_BIN_DIR) + "/" + program;
        if (!fs::exists(path))
            return false;
        m_app = std::make_unique<Child>(
            std::vector<std::string>{"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", path, file.string()}, display(), false,
            &m_env);
        m_frame = m_app->started() ? waitForWindow(display(), title) : 0;
        return m_frame != 0;
    }
    // A document python-docx writes, a workbook openpyxl writes.
    fs::path letter(int paragraphs, bool table = false)
    {
        const fs::path path = m_dir / "letter.docx";
        EXPECT_TRUE(RunPython("import sys, docx\n"
                              "d = docx.Document()\n"
                              "if sys.argv[3] == '1':\n"
                              "    t = d.add_table(rows=2, cols=2)\n"
                              "    t.style = 'Table Grid'\n"
                              "    for c in t._cells: c.text = 'cell'\n"
                              "for i in range(int(sys.argv[2])):\n"
                              "    d.add_paragraph('Paragraph %d of a letter long enough to scroll.' % i)\n"
                              "d.save(sys.argv[1])\n",
                              {path.string(), std::to_string(paragraphs), table ? "1" : "0"}));
        return path;
    }
    fs::path workbook()
    {
        const fs::path path = m_dir / "book.xlsx";
        EXPECT_TRUE(RunPython("import sys, openpyxl\n"
                              "b = openpyxl.Workbook()\n"
                              "s = b.active\n"
                              "for r in range(1, 400):\n"
                              "    for c in range(1, 30): s.cell(row=r, column=c, value=r * 100 + c)\n"
                              "b.save(sys.argv[1])\n",
                              {path.string()}));
        return path;
    }

    const std::string& display() const { return m_server->display(); }
    std::string frame() const { return std::to_string(m_frame); }

    Shot shot()
    {
        Shot s;
        asWindowManager(display(), [&](xcb_connection_t* c) {
            if (xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, m_frame), nullptr)) {
                s.width = g->width;
                s.height = g->height;
                std::free(g);
            }
        });
        const fs::path raw = m_dir / "shot.rgb";
        bool ok = false;
        run({kImport, "-window", frame(), "-depth", "8", "rgb:" + raw.string()}, display(), ok);
        std::ifstream in(raw, std::ios::binary);
        s.rgb.assign(std::istreambuf_iterator<char>(in), {});
        return s;
    }
    // The one thumb of a vertical bar once the frame shows it (its first paint rounds done).
    Thumb thumb()
    {
        for (const auto until = Clock::now() + kPatience; Clock::now() < until;) {
            const Shot s = shot();
            if (const std::vector<Thumb> all = verticalThumbs(s); all.size() == 1)
                return all.front();
        }
        return {};
    }
    // Takes the frame until `changed` says it did; false when it does not in time.
    template <class Changed>
    bool until(Changed changed)
    {
        for (const auto end = Clock::now() + kPatience; Clock::now() < end;)
            if (changed(shot()))
                return true;
        return false;
    }
    bool pointer(std::vector<std::string> steps)
    {
        steps.insert(steps.begin(), {"mousemove", "--window", frame()});
        return xdotool(display(), steps);
    }

    fs::path m_dir;
    std::unique_ptr<Profile> m_profile;
    std::vector<std::string> m_env;
    std::unique_ptr<XServer> m_server;
    std::unique_ptr<Child> m_app;
    uint32_t m_frame = 0;
};

bool haveDocx() { return HavePythonModules("docx"); }

// The view left of the bar, from the thumb's top to the track's end.
std::string textBeside(const Shot& s, const Thumb& t) { return s.part(0, t.top, t.x - 20, t.track); }

TEST_F(Desktop, TheWordProcessorsThumbDraggedMovesTheView)
{
    if (!haveDocx())
        GTEST_SKIP() << "/usr/bin/python3 has no docx module (python3-docx)";
    ASSERT_TRUE(start("qvwrite", letter(300), "^Orvanta Write$")) << "the frame did not show";
    const Thumb before = thumb();
    ASSERT_TRUE(before.found()) << "no scroll bar thumb on the frame";
    const std::string text = textBeside(shot(), before);
    // Held on its face, moved down 200 pixels in steps, released.
    const int x = before.x, y = before.bottom - 4;
    ASSERT_TRUE(pointer({std::to_string(x), std::to_string(y), "mousedown", "1"}));
    for (int dy = 40; dy <= 200; dy += 40)
        ASSERT_TRUE(pointer({std::to_string(x), std::to_string(y + dy)}));
    ASSERT_TRUE(xdotool(display(), {"mouseup", "1"}));
    Thumb after;
    EXPECT_TRUE(until([&](const Shot& s) {
        const std::vector<Thumb> all = verticalThumbs(s);
        after = all.size() == 1 ? all.front() : Thumb{};
        return after.found() && after.bottom >= before.bottom + 190;
    })) << "the thumb did not follow the pointer (now at " << after.bottom << ", was " << before.bottom << ")";
    EXPECT_TRUE(textBeside(shot(), before) != text) << "the view did not move";
}

TEST_F(Desktop, TheWordProcessorsArrowStepsAndItsTrackPages)
{
    if (!haveDocx())
        GTEST_SKIP() << "/usr/bin/python3 has no docx module (python3-docx)";
    ASSERT_TRUE(start("qvwrite", letter(300), "^Orvanta Write$")) << "the frame did not show";
    const Thumb t = thumb();
    ASSERT_TRUE(t.found()) << "no scroll bar thumb on the frame";
    // The down arrow starts after the track: a click on it moves the view a line.
    const std::string first = textBeside(shot(), t);
    ASSERT_TRUE(pointer({std::to_string(t.x), std::to_string(t.track + 8), "click", "1"}));
    EXPECT_TRUE(until([&](const Shot& s) { return textBeside(s, t) != first; })) << "the arrow moved nothing";
    // A click on the track below the thumb pages the view: the thumb comes down towards it.
    ASSERT_TRUE(pointer({std::to_string(t.x), std::to_string((t.bottom + t.track) / 2), "click", "1"}));
    EXPECT_TRUE(until([&](const Shot& s) {
        const std::vector<Thumb> all = verticalThumbs(s);
        return all.size() == 1 && all.front().top > t.top + 5;
    })) << "the track did not page";
}

TEST_F(Desktop, TheSpreadsheetsThumbDraggedMovesTheRows)
{
    if (!HavePythonModules("openpyxl"))
        GTEST_SKIP() << "/usr/bin/python3 has no openpyxl module (python3-openpyxl)";
    ASSERT_TRUE(start("qvcalc", workbook(), "^Orvanta Spreadsheet$")) << "the frame did not show";
    const Thumb before = thumb();
    ASSERT_TRUE(before.found()) << "no scroll bar thumb on the frame";
    const std::string rows = textBeside(shot(), before);
    const int x = before.x, y = before.bottom - 4;
    ASSERT_TRUE(pointer({std::to_string(x), std::to_string(y), "mousedown", "1"}));
    for (int dy = 50; dy <= 150; dy += 50)
        ASSERT_TRUE(pointer({std::to_string(x), std::to_string(y + dy)}));
    ASSERT_TRUE(xdotool(display(), {"mouseup", "1"}));
    EXPECT_TRUE(until([&](const Shot& s) { return textBeside(s, before) != rows; })) << "the rows did not move";
    const std::vector<Thumb> all = verticalThumbs(shot());
    ASSERT_EQ(all.size(), 1u);
    // The sheet puts the thumb where its first row now stands: down, not back.
    EXPECT_GT(all.front().bottom, before.bottom + 40) << "the thumb went back";
}

// The uppermost pop-up of the display once one shows, waited for.
bool popupShown(const std::string& display, Shown& menu)
{
    for (const auto end = Clock::now() + kPatience; Clock::now() < end;)
        if (topmostPopup(display, menu))
            return true;
    return false;
}

bool popupGone(const std::string& display)
{
    Shown menu;
    for (const auto end = Clock::now() + kPatience; Clock::now() < end;)
        if (!topmostPopup(display, menu))
            return true;
    return false;
}

// The first row of the frame with a black rule at least `length` long (a table's border): its
// start, and the row; x < 0 when there is none.
struct Spot {
    int x, y;
};
Spot blackRule(const Shot& s, int length)
{
    for (int y = 0; y < s.height; ++y)
        for (int x = 0, run = 0; x < s.width; ++x) {
            run = s.at(x, y) == 0 ? run + 1 : 0;
            if (run >= length)
                return Spot{x - run + 1, y};
        }
    return Spot{-1, -1};
}

TEST_F(Desktop, TheRightButtonAndShiftF10OpenTheProgramsContextMenus)
{
    if (!haveDocx())
        GTEST_SKIP() << "/usr/bin/python3 has no docx module (python3-docx)";
    ASSERT_TRUE(start("qvwrite", letter(3, true), "^Orvanta Write$")) << "the frame did not show";
    // The keyboard's menu (Shift+F10) opens; Escape closes it.
    ASSERT_TRUE(xdotool(display(), {"windowfocus", "--sync", frame(), "key", "ctrl+End", "shift+F10"}));
    Shown keyed;
    ASSERT_TRUE(popupShown(display(), keyed)) << "Shift+F10 opened no menu";
    ASSERT_TRUE(xdotool(display(), {"key", "Escape"}));
    ASSERT_TRUE(popupGone(display()));
    // The right button opens the menu where the pointer is: in the table's first cell it holds
    // the table's commands, in the text below the table it does not.
    Spot rule{-1, -1};
    ASSERT_TRUE(until([&](const Shot& s) { return (rule = blackRule(s, 200)).x >= 0; })) << "no table on the page";
    int frameX = 0, frameY = 0;
    asWindowManager(display(), [&](xcb_connection_t* c) {
        if (auto* r = xcb_translate_coordinates_reply(
                c, xcb_translate_coordinates(c, m_frame, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, 0, 0),
                nullptr)) {
            frameX = r->dst_x;
            frameY = r->dst_y;
            std::free(r);
        }
    });
    // The view builds its menu for what lies under the caret: the caret goes there first.
    struct Place {
        int x, y;
        const char* caret;
        Shown menu;
    } cell{rule.x + 40, rule.y + 10, "ctrl+Home", {}}, text{rule.x + 40, rule.y + 80, "ctrl+End", {}};
    for (Place* p : {&cell, &text}) {
        ASSERT_TRUE(xdotool(display(), {"key", p->caret}));
        ASSERT_TRUE(pointer({std::to_string(p->x), std::to_string(p->y), "click", "3"}));
        ASSERT_TRUE(popupShown(display(), p->menu)) << "the right button opened no menu";
        EXPECT_NEAR(p->menu.x, frameX + p->x, 2) << "the menu opens at the pointer";
        EXPECT_NEAR(p->menu.y, frameY + p->y, 2);
        ASSERT_TRUE(xdotool(display(), {"key", "Escape"}));
        ASSERT_TRUE(popupGone(display()));
    }
    for (const Place* p : {&cell, &text})
        EXPECT_GT(p->menu.height, 100) << "the view's own menu, its commands in rows";
}

TEST_F(Desktop, ThePresentationsSlideMenuOpensFromTheKeyboard)
{
    const std::string maker = std::string(QV_BIN_DIR) + "/qvshow_make_sample";
    if (!fs::exists(maker))
        GTEST_SKIP() << maker << " is not built";
    const fs::path deck = m_dir / "deck.pptx";
    {
        Child make({maker, deck.string(), (m_dir / "deck.txt").string()}, "", true, &m_env);
        ASSERT_TRUE(make.started());
        ASSERT_EQ(make.wait(), 0);
    }
    ASSERT_TRUE(start("qvshow", deck, "^Orvanta Presentation$")) << "the frame did not show";
    ASSERT_TRUE(xdotool(display(), {"windowfocus", "--sync", frame(), "key", "shift+F10"}));
    Shown menu;
    EXPECT_TRUE(popupShown(display(), menu)) << "Shift+F10 opened no menu";
    ASSERT_TRUE(xdotool(display(), {"key", "Escape"}));
    EXPECT_TRUE(popupGone(display()));
}

TEST_F(Desktop, EachProgramEndsWithAMessageWhenTheDisplayGoesAway)
{
    if (!haveDocx() || !HavePythonModules("openpyxl"))
        GTEST_SKIP() << "/usr/bin/python3 has no docx or openpyxl module (python3-docx, python3-openpyxl)";
    const std::string maker = std::string(QV_BIN_DIR) + "/qvshow_make_sample";
    const fs::path deck = m_dir / "deck.pptx";
    if (fs::exists(maker)) {
        Child make({maker, deck.string(), (m_dir / "deck.txt").string()}, "", true, &m_env);
        ASSERT_TRUE(make.started());
        ASSERT_EQ(make.wait(), 0);
    }
    const struct {
        const char* program;
        fs::path file;
        const char* title;
    } programs[] = {{"qvwrite", letter(20), "^Orvanta Write$"},
                    {"qvcalc", workbook(), "^Orvanta Spreadsheet$"},
                    {"qvshow", deck, "^Orvanta Presentation$"}};
    for (const auto& p : programs) {
        if (!fs::exists(p.file))
            continue;
        if (!m_server)
            m_server = std::make_unique<XServer>("1280x1024x24");
        ASSERT_FALSE(display().empty());
        ASSERT_TRUE(start(p.program, p.file, p.title)) << p.program << ": the frame did not show";
        m_server.reset(); // the X server goes away under the program
        std::vector<std::string> said;
        const bool told = m_app->waitFor("The X display closed the connection: the program ends", &said);
        EXPECT_TRUE(told) << p.program << " said nothing of it";
        EXPECT_EQ(m_app->wait(), 1) << p.program << ": ended otherwise than with status 1 (an abort is -1)";
        std::string rest, line;
        while (m_app->readLine(line))
            rest += line + "\n";
        EXPECT_EQ(rest.find("corrupted"), std::string::npos) << rest;
        m_app.reset();
    }
}

// Peak thread count and memory of a process while a test acts on it.
class ProcessWatch {
public:
    explicit ProcessWatch(pid_t pid) : m_pid(pid), m_sampler([this] { sample(); }) {}
    ~ProcessWatch() { stop(); }
    void stop()
    {
        {
            std::lock_guard g(m_lock);
            m_done = true;
        }
        m_stopped.notify_all();
        if (m_sampler.joinable())
            m_sampler.join();
    }
    long peakThreads() const { return m_peakThreads; }
    long peakKilobytes() const { return status("VmHWM:"); }

private:
    long status(const char* name) const
    {
        std::ifstream in("/proc/" + std::to_string(m_pid) + "/status");
        for (std::string l; std::getline(in, l);)
            if (l.rfind(name, 0) == 0)
                return std::atol(l.c_str() + std::strlen(name));
        return -1;
    }
    void sample()
    {
        std::unique_lock lk(m_lock);
        while (!m_done) {
            m_peakThreads = std::max(m_peakThreads.load(), status("Threads:"));
            m_stopped.wait_for(lk, std::chrono::milliseconds(2), [&] { return m_done.load(); });
        }
    }
    pid_t m_pid;
    std::mutex m_lock;
    std::condition_variable m_stopped;
    std::atomic<bool> m_done{false};
    std::atomic<long> m_peakThreads{0};
    std::thread m_sampler;
};

TEST_F(Desktop, AFrameToldThousandsOfSizesKeepsItsThreadsAndMemoryAndAnswersAtOnce)
{
    if (!haveDocx() || !HavePythonModules("openpyxl"))
        GTEST_SKIP() << "/usr/bin/python3 has no docx or openpyxl module (python3-docx, python3-openpyxl)";
    const std::string maker = std::string(QV_BIN_DIR) + "/qvshow_make_sample";
    const fs::path deck = m_dir / "deck.pptx";
    if (fs::exists(maker)) {
        Child make({maker, deck.string(), (m_dir / "deck.txt").string()}, "", true, &m_env);
        ASSERT_TRUE(make.started());
        ASSERT_EQ(make.wait(), 0);
    }
    const struct {
        const char* program;
        fs::path file;
        const char* title;
    } programs[] = {{"qvwrite", letter(50), "^Orvanta Write$"},
                    {"qvcalc", workbook(), "^Orvanta Spreadsheet$"},
                    {"qvshow", deck, "^Orvanta Presentation$"}};
    for (const auto& p : programs) {
        if (!fs::exists(p.file))
            continue;
        ASSERT_TRUE(start(p.program, p.file, p.title)) << p.program << ": the frame did not show";
        ProcessWatch watch(m_app->pid());
        double answered = -1;
        int width = 0, height = 0;
        ASSERT_TRUE(asWindowManager(display(), [&](xcb_connection_t* c) {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
            const uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
            xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootEvents);
            // The server's own resizes (some as large as it takes), and another client's
            // synthetic ConfigureNotify events claiming sizes up to the largest.
            for (int i = 0; i < 2000; ++i) {
                uint32_t size[] = {uint32_t(300 + (i * 7) % 900), uint32_t(200 + (i * 13) % 600)};
                if (i % 97 == 0)
                    size[0] = size[1] = 32767;
                xcb_configure_window(c, m_frame, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
                xcb_configure_notify_event_t e{};
                e.response_type = XCB_CONFIGURE_NOTIFY;
                e.event = e.window = m_frame;
                e.x = int16_t(i % 40);
                e.y = int16_t(i % 30);
                e.width = e.height = uint16_t(i % 2 ? 32767 : 1 + i);
                xcb_send_event(c, 0, m_frame, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&e));
            }
            const uint32_t last[] = {900, 700};
            xcb_configure_window(c, m_frame, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, last);
            // Then the window manager's ping: the program answers once it has taken all that.
            auto atom = [&](const char* name) {
                xcb_intern_atom_reply_t* r =
                    xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
                const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
                std::free(r);
                return a;
            };
            xcb_client_message_event_t ping{};
            ping.response_type = XCB_CLIENT_MESSAGE;
            ping.format = 32;
            ping.window = m_frame;
            ping.type = atom("WM_PROTOCOLS");
            ping.data.data32[0] = atom("_NET_WM_PING");
            ping.data.data32[1] = 4242;
            ping.data.data32[2] = m_frame;
            xcb_send_event(c, 0, m_frame, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ping));
            xcb_flush(c);
            const auto sent = Clock::now();
            while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
                const bool pong = (e->response_type & 0x7F) == XCB_CLIENT_MESSAGE &&
                                  reinterpret_cast<xcb_client_message_event_t*>(e)->data.data32[1] == 4242;
                std::free(e);
                if (pong) {
                    answered = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                    break;
                }
            }
            if (auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, m_frame), nullptr)) {
                width = g->width;
                height = g->height;
                std::free(g);
            }
        }));
        watch.stop();
        EXPECT_GE(answered, 0) << p.program << " never answered";
        EXPECT_LT(answered, 5000) << p.program << " took the sizes one by one";
        EXPECT_LE(watch.peakThreads(), 16) << p.program << ": a thread a size";
        EXPECT_LT(watch.peakKilobytes(), 1024 * 1024) << p.program << ": buffers beyond the screen";
        EXPECT_EQ(width, 900) << p.program;
        EXPECT_EQ(height, 700) << p.program;
        // The last size is the one it shows: its far corner painted.
        EXPECT_TRUE(until([&](const Shot& s) {
            const std::string corner = s.part(s.width - 20, s.height - 20, s.width, s.height);
            return s.width == 900 && corner.find_first_not_of('\0') != std::string::npos;
        })) << p.program << ": the last size is not painted";
        ASSERT_TRUE(asWindowManager(display(), [&](xcb_connection_t* c) { sendDeleteWindow(c, m_frame); }));
        EXPECT_EQ(m_app->wait(), 0) << p.program << " did not end";
        m_app.reset();
    }
}

} // namespace
