// The word processor (and the spreadsheet beside it) on an X display of its own, driven as a
// user drives them: files made by the test with Debian's python3-docx, keys and clicks through
// xdotool, the screen read back through ImageMagick's import, the saved file read by the peer.
// Every wait is for a condition, bounded by kPatience.
#pragma once

#include "libs/qvcore/tests/ProgramRun.h"
#include "platform/user/tests/XvfbRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace qvdesk {

using namespace qvtest;
namespace fs = std::filesystem;

inline const char* const kImport = "/usr/bin/import";

// A part of the screen as the display shows it: width x height pixels, three bytes each.
struct Shot {
    int width = 0, height = 0;
    std::string rgb;
    bool empty() const { return rgb.size() < size_t(width) * size_t(height) * 3 || width <= 0; }
    bool dark(int x, int y) const
    {
        const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
        const int r = (unsigned char)rgb[at], g = (unsigned char)rgb[at + 1], b = (unsigned char)rgb[at + 2];
        return r + g + b < 3 * 110;
    }
    int DarkPixels() const
    {
        int n = 0;
        for (int y = 0; !empty() && y < height; ++y)
            for (int x = 0; x < width; ++x)
                n += dark(x, y) ? 1 : 0;
        return n;
    }
    // Rows that hold a dark pixel, and the runs of such rows (the lines of text shown).
    std::vector<std::pair<int, int>> InkBands() const
    {
        std::vector<std::pair<int, int>> bands;
        for (int y = 0; !empty() && y < height; ++y) {
            bool ink = false;
            for (int x = 0; x < width && !ink; ++x)
                ink = dark(x, y);
            if (!ink)
                continue;
            if (!bands.empty() && bands.back().second == y - 1)
                bands.back().second = y;
            else
                bands.push_back({y, y});
        }
        return bands;
    }
    // Groups of dark columns within rows [top, bottom] that stand at least `gap` apart.
    int InkGroups(int top, int bottom, int gap) const
    {
        int groups = 0, last = -gap - 1;
        for (int x = 0; !empty() && x < width; ++x) {
            bool ink = false;
            for (int y = std::max(top, 0); y <= std::min(bottom, height - 1) && !ink; ++y)
                ink = dark(x, y);
            if (!ink)
                continue;
            if (x - last > gap)
                ++groups;
            last = x;
        }
        return groups;
    }
};

class Desk : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_write = std::string(QV_BIN_DIR) + "/qvwrite";
        m_calc = std::string(QV_BIN_DIR) + "/qvcalc";
        if (!fs::exists(m_write))
            GTEST_SKIP() << m_write << " is not built";
        for (const char* tool : {kXvfb, kXdotool, kImport})
            if (!HaveProgram(tool))
                GTEST_SKIP() << tool << " is not installed (Debian's xvfb, xdotool, imagemagick)";
        if (!HavePythonModules("docx openpyxl"))
            GTEST_SKIP() << "/usr/bin/python3 has no docx or openpyxl module (python3-docx, python3-openpyxl)";
        m_dir = fs::temp_directory_path() /
                ("qvwrite-desk-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                 std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_profile = std::make_unique<Profile>(m_dir / "profile");
        m_env = m_profile->Environment();
        m_server = std::make_unique<XServer>("1280x1024x24");
        ASSERT_FALSE(m_server->display().empty()) << "Xvfb did not start";
    }
    void TearDown() override
    {
        m_programs.clear();
        m_server.reset();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    const std::string& display() const { return m_server->display(); }
    fs::path file(const std::string& name) const { return m_dir / name; }

    // Writes a document with python-docx: the script gets the path as sys.argv[1] and a docx
    // module imported as `docx`.
    fs::path MakeDocx(const std::string& name, const std::string& body)
    {
        const fs::path path = file(name);
        EXPECT_TRUE(RunPython("import sys, docx\n"
                              "from docx.enum.text import WD_ALIGN_PARAGRAPH, WD_BREAK\n"
                              "from docx.shared import Pt\n"
                              "d = docx.Document()\n" +
                                  body + "d.save(sys.argv[1])\n",
                              {path.string()}))
            << name;
        return path;
    }

    // Runs a python-docx check on the file: the script sets `out` (a string) from `d`, the
    // opened document; its value comes back.
    std::string ReadDocx(const fs::path& path, const std::string& script)
    {
        const fs::path result = m_dir / "peer.txt";
        fs::remove(result);
        const bool ok = RunPython("import sys, docx\n"
                                  "d = docx.Document(sys.argv[1])\n"
                                  "out = ''\n" +
                                      script + "open(sys.argv[2], 'w', encoding='utf-8').write(out)\n",
                                  {path.string(), result.string()});
        EXPECT_TRUE(ok) << "python-docx could not read " << path;
        return ok ? ReadAll(result) : std::string();
    }

    // A program started on the display, and its frame once shown with a title matching pattern.
    struct Running {
        std::unique_ptr<Child> child;
        uint32_t frame = 0;
        std::string id() const { return std::to_string(frame); }
    };
    Running& Start(const std::string& program, const std::vector<std::string>& args, const std::string& title)
    {
        auto run = std::make_unique<Running>();
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        run->child = std::make_unique<Child>(argv, display(), false, &m_env);
        EXPECT_TRUE(run->child->started());
        run->frame = waitForWindow(display(), title);
        EXPECT_NE(run->frame, 0u) << "no window titled " << title;
        m_programs.push_back(std::move(run));
        return *m_programs.back();
    }

    // Keys to the program's frame, raised over the others first (with no window manager the
    // last one mapped covers the screen: the screen read back is the frame's then).
    bool Keys(const Running& p, std::vector<std::string> keys)
    {
        keys.insert(keys.begin(), {"windowraise", p.id(), "windowfocus", "--sync", p.id(), "key", "--delay", "40"});
        return xdotool(display(), keys);
    }
    bool TypeText(const Running& p, const std::string& text)
    {
        return xdotool(display(), {"windowfocus", "--sync", p.id(), "type", "--delay", "40", text});
    }
    // A click at a point of the frame's window.
    bool Click(const Running& p, int x, int y)
    {
        return xdotool(display(), {"mousemove", "--window", p.id(), std::to_string(x), std::to_string(y), "click", "1"});
    }

    // The pixels of a part of a window.
    Shot Take(const Running& p, int x, int y, int width, int height)
    {
        Shot shot;
        const fs::path raw = m_dir / "shot.rgb";
        bool ok = false;
        run({kImport, "-window", p.id(), "-crop",
             std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y),
             "+repage", "-depth", "8", "rgb:" + raw.string()},
            display(), ok);
        if (!ok)
            return shot;
        std::ifstream in(raw, std::ios::binary);
        shot.rgb.assign(std::istreambuf_iterator<char>(in), {});
        shot.width = width;
        shot.height = height;
        return shot;
    }
    // Takes the part until it shows what the test waits for; the last take.
    Shot WaitFor(const Running& p, int x, int y, int width, int height, const std::function<bool(const Shot&)>& shows)
    {
        Shot shot;
        for (const auto until = Clock::now() + kPatience; Clock::now() < until;) {
            shot = Take(p, x, y, width, height);
            if (!shot.empty() && shows(shot))
                break;
        }
        return shot;
    }
    // Takes the part until two takes in a row are alike (the repaints after an input are over).
    Shot Settled(const Running& p, int x, int y, int width, int height)
    {
        Shot before = Take(p, x, y, width, height);
        for (const auto until = Clock::now() + kPatience; Clock::now() < until;) {
            Shot now = Take(p, x, y, width, height);
            if (!now.empty() && now.rgb == before.rgb)
                return now;
            before = std::move(now);
        }
        return before;
    }

    // With QV_DESK_SHOTS naming a folder, the whole screen as a PNG there (to look at by hand).
    void Snapshot(const std::string& name)
    {
        if (const char* folder = std::getenv("QV_DESK_SHOTS")) {
            bool ok = false;
            run({kImport, "-window", "root", (fs::path(folder) / (name + ".png")).string()}, display(), ok);
        }
    }

    // The window manager's close request; the program ends by itself with status 0.
    void Close(Running& p)
    {
        ASSERT_TRUE(asWindowManager(display(), [&](xcb_connection_t* c) { sendDeleteWindow(c, p.frame); }));
        EXPECT_EQ(p.child->wait(), 0) << "the program did not end by itself";
    }

    // The title of a window as the window manager reads it.
    std::string TitleOf(uint32_t window)
    {
        std::string name;
        xdotool(display(), {"getwindowname", std::to_string(window)}, &name);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
            name.pop_back();
        return name;
    }
    // Waits until the window's title is `want`; the last title read.
    std::string WaitForTitle(uint32_t window, const std::string& want)
    {
        std::string now;
        for (const auto until = Clock::now() + kPatience; Clock::now() < until && now != want;)
            now = TitleOf(window);
        return now;
    }

    // The page of the document view, as the frame shows it on a 1280 x 1024 screen.
    static constexpr int PageX = 40, PageY = 192, PageWidth = 980, PageHeight = 756;

    std::string m_write, m_calc;
    fs::path m_dir;
    std::unique_ptr<Profile> m_profile;
    std::vector<std::string> m_env;
    std::unique_ptr<XServer> m_server;
    std::vector<std::unique_ptr<Running>> m_programs;
};

} // namespace qvdesk
