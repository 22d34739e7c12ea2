// The spreadsheet's display tests' bench: the program on a workbook a peer made, under an X
// server of its own (1600 by 1000, no window manager) on a fresh profile, with the screen read
// back as pixels, keys and clicks through xdotool, and the saved file read by the peer. Every
// wait is for a condition, bounded by kPatience.
#pragma once

#include "libs/qvcore/tests/ProgramRun.h"
#include "platform/user/tests/XvfbRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qvcalctest {

inline const char* const kImport = "/usr/bin/import";

// A picture of the whole screen.
struct Shot {
    int width = 0, height = 0;
    std::string rgb; // three bytes a pixel, row by row
    bool Valid() const { return width > 0 && rgb.size() == size_t(width) * size_t(height) * 3; }
    const unsigned char* At(int x, int y) const
    {
        static const unsigned char none[3] = {0, 0, 0};
        if (x < 0 || y < 0 || x >= width || y >= height || !Valid())
            return none;
        return reinterpret_cast<const unsigned char*>(rgb.data()) + (size_t(y) * size_t(width) + size_t(x)) * 3;
    }
    bool Is(int x, int y, int r, int g, int b) const { return Near(x, y, r, g, b, 0); }
    bool Near(int x, int y, int r, int g, int b, int tolerance) const
    {
        const unsigned char* p = At(x, y);
        return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
    }
    std::string Region(int x, int y, int w, int h) const
    {
        std::string out;
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col)
                out.append(reinterpret_cast<const char*>(At(col, row)), 3);
        return out;
    }
};

// The X values of the table of kTableScatterWorkbook.
inline constexpr double kTableX[] = {10.5, 22.25, 47.0, 80.75};

// A chart sheet first, then the data: a table "Angles" with a totals row whose formulas name the
// table's columns, the numbers formatted 0.00"°", and a scatter chart (no legend) whose X and Y
// are the table's Angle and Height columns with the totals row.
inline const char* const kTableScatterWorkbook =
    "import sys, openpyxl\n"
    "from openpyxl.worksheet.table import Table\n"
    "from openpyxl.chart import ScatterChart, Reference, Series\n"
    "b = openpyxl.Workbook()\n"
    "c = b.active\n"
    "c.title = 'Chart'\n"
    "d = b.create_sheet('Data')\n"
    "d.append(['Name', 'Angle', 'Height'])\n"
    "for i, (a, h) in enumerate([(10.5, 3.0), (22.25, 7.5), (47.0, 2.0), (80.75, 9.0)]):\n"
    "    d.append(['p%d' % i, a, h])\n"
    "d.append(['Total', '=SUBTOTAL(101,Angles[Angle])', '=SUBTOTAL(109,Angles[Height])'])\n"
    "for r in range(2, 7):\n"
    "    for col in (2, 3):\n"
    "        d.cell(r, col).number_format = '0.00\"\\u00b0\"'\n"
    "t = Table(displayName='Angles', ref='A1:C6', totalsRowCount=1)\n"
    "t._initialise_columns()\n"
    "t.tableColumns[0].totalsRowLabel = 'Total'\n"
    "t.tableColumns[1].totalsRowFunction = 'average'\n"
    "t.tableColumns[2].totalsRowFunction = 'sum'\n"
    "d.add_table(t)\n"
    "ch = ScatterChart()\n"
    "ch.title = 'Angles'\n"
    "ch.legend = None\n"
    "x = Reference(d, min_col=2, min_row=2, max_row=6)\n"
    "y = Reference(d, min_col=3, min_row=2, max_row=6)\n"
    "s = Series(y, x, title='Height')\n"
    "s.marker.symbol = 'circle'\n"
    "s.graphicalProperties.line.noFill = True\n"
    "ch.series.append(s)\n"
    "c.add_chart(ch, 'B2')\n"
    "b.save(sys.argv[1])\n";

class CalcOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_program = std::string(QV_BIN_DIR) + "/qvcalc";
        if (!std::filesystem::exists(m_program))
            GTEST_SKIP() << m_program << " is not built";
        for (const char* tool : {qvtest::kXvfb, qvtest::kXdotool, kImport})
            if (!qvtest::HaveProgram(tool))
                GTEST_SKIP() << tool << " is not installed (Debian's xvfb, xdotool, imagemagick)";
        if (!qvtest::HavePythonModules("openpyxl"))
            GTEST_SKIP() << "/usr/bin/python3 has no openpyxl module (python3-openpyxl)";
        m_dir = std::filesystem::temp_directory_path() /
                ("qvcalc-display-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_book = m_dir / "book.xlsx";
        m_profile = std::make_unique<qvtest::Profile>(m_dir / "profile");
        m_env = m_profile->Environment();
        m_server = std::make_unique<qvtest::XServer>("1600x1000x24");
        ASSERT_FALSE(m_server->display().empty()) << "Xvfb did not start";
    }
    void TearDown() override
    {
        m_app.reset();
        m_server.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    const std::string& display() const { return m_server->display(); }
    const std::filesystem::path& book() const { return m_book; }

    // Makes the workbook with the peer's script (its path the first argument) and starts the
    // program on it; true once the frame shows.
    bool Start(const std::string& script)
    {
        if (!script.empty() && !qvtest::RunPython(script, {m_book.string()}))
            return false;
        return Open(m_book);
    }
    // Starts the program on a file; true once its frame shows.
    bool Open(const std::filesystem::path& file)
    {
        // Its standard error goes to a file of the test's own (read by Errors once it ended).
        m_app = std::make_unique<qvtest::Child>(
            std::vector<std::string>{"/bin/sh", "-c", "exec \"$0\" \"$1\" 2>>\"$2\"", m_program, file.string(),
                                     (m_dir / "stderr.txt").string()},
            display(), false, &m_env);
        if (!m_app->started())
            return false;
        m_frame = qvtest::waitForWindow(display(), "Orvanta Spreadsheet");
        return m_frame != 0 && qvtest::xdotool(display(), {"windowfocus", "--sync", std::to_string(m_frame)});
    }
    // The window manager's close request to the frame; the program ends.
    void Close()
    {
        ASSERT_TRUE(m_app);
        ASSERT_TRUE(qvtest::asWindowManager(display(), [&](xcb_connection_t* c) { qvtest::sendDeleteWindow(c, m_frame); }));
        EXPECT_EQ(m_app->wait(), 0) << "the program did not end";
        m_app.reset();
    }

    // What the program wrote on its standard error so far (whole once it ended).
    std::string Errors() const
    {
        std::ifstream in(m_dir / "stderr.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    Shot Take()
    {
        Shot s;
        const std::filesystem::path raw = m_dir / "shot.rgb";
        bool ok = false;
        std::string size = qvtest::run({kImport, "-window", "root", "-depth", "8", "rgb:" + raw.string()}, display(), ok);
        if (!ok)
            return s;
        std::ifstream in(raw, std::ios::binary);
        s.rgb.assign(std::istreambuf_iterator<char>(in), {});
        s.width = 1600;
        s.height = 1000;
        return s;
    }
    // The screen once two pictures in a row agree and it is painted.
    Shot Settled()
    {
        Shot last = Take();
        for (const auto until = qvtest::Clock::now() + qvtest::kPatience; qvtest::Clock::now() < until;) {
            Shot now = Take();
            if (now.Valid() && now.rgb == last.rgb)
                return now;
            last = std::move(now);
        }
        return last;
    }
    // Takes pictures until one meets the condition; false when none does in time.
    bool WaitFor(const std::function<bool(const Shot&)>& condition)
    {
        for (const auto until = qvtest::Clock::now() + qvtest::kPatience; qvtest::Clock::now() < until;)
            if (Shot s = Take(); s.Valid() && condition(s))
                return true;
        return false;
    }

    bool Keys(std::initializer_list<const char*> keys)
    {
        std::vector<std::string> args{"key", "--clearmodifiers"};
        for (const char* k : keys)
            args.push_back(k);
        return qvtest::xdotool(display(), args);
    }
    bool Type(const std::string& text) { return qvtest::xdotool(display(), {"type", "--delay", "30", text}); }
    bool ClickAt(int x, int y)
    {
        return qvtest::xdotool(display(), {"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
    }
    bool Click(const int (&at)[2]) { return ClickAt(at[0], at[1]); }

    // A window's place on the screen.
    bool Geometry(uint32_t window, qvtest::Shown& out)
    {
        std::string said;
        if (!qvtest::xdotool(display(), {"getwindowgeometry", "--shell", std::to_string(window)}, &said))
            return false;
        std::istringstream lines(said);
        std::map<std::string, int> v;
        for (std::string line; std::getline(lines, line);)
            if (size_t eq = line.find('='); eq != std::string::npos)
                v[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
        out = qvtest::Shown{window, v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]};
        return out.width > 0;
    }
    // A pop-up (a menu) shown on its own, waited for.
    bool WaitForPopup(qvtest::Shown& out)
    {
        for (const auto until = qvtest::Clock::now() + qvtest::kPatience; qvtest::Clock::now() < until;)
            if (qvtest::topmostPopup(display(), out) && out.height > 8)
                return true;
        return false;
    }
    bool WaitForNoPopup()
    {
        qvtest::Shown none;
        for (const auto until = qvtest::Clock::now() + qvtest::kPatience; qvtest::Clock::now() < until;)
            if (!qvtest::topmostPopup(display(), none))
                return true;
        return false;
    }
    // A shown window of that name other than the frame (a message box), waited for.
    bool WaitForSmallWindow(const std::string& name, qvtest::Shown& out)
    {
        for (const auto until = qvtest::Clock::now() + qvtest::kPatience; qvtest::Clock::now() < until;) {
            std::string found;
            if (!qvtest::xdotool(display(), {"search", "--onlyvisible", "--name", name}, &found))
                continue;
            std::istringstream ids(found);
            for (std::string id; ids >> id;)
                if (uint32_t w = uint32_t(std::strtoul(id.c_str(), nullptr, 10)); w != m_frame && Geometry(w, out))
                    return true;
        }
        return false;
    }

    // Runs the peer's script on the workbook; what it printed, "name value" a line, into facts.
    bool Peer(const std::string& script, std::map<std::string, std::string>& facts) { return PeerOn(m_book, script, facts); }
    bool PeerOn(const std::filesystem::path& file, const std::string& script, std::map<std::string, std::string>& facts)
    {
        const std::filesystem::path out = m_dir / "peer.txt";
        const std::string wrapped = "import sys, io\n"
                                    "_out = open(sys.argv[2], 'w', encoding='utf-8')\n"
                                    "sys.stdout = _out\n" +
                                    script + "\n_out.close()\n";
        if (!qvtest::RunPython(wrapped, {file.string(), out.string()}))
            return false;
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);)
            if (size_t sp = line.find(' '); sp != std::string::npos)
                facts[line.substr(0, sp)] = line.substr(sp + 1);
        return true;
    }

    std::string m_program;
    std::filesystem::path m_dir, m_book;
    std::unique_ptr<qvtest::Profile> m_profile;
    std::vector<std::string> m_env;
    std::unique_ptr<qvtest::XServer> m_server;
    std::unique_ptr<qvtest::Child> m_app;
    uint32_t m_frame = 0;
};

} // namespace qvcalctest
