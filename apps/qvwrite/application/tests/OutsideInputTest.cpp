// The programs with the display's clipboard and the display itself as outside input: another
// program's copy after the program's own is what a paste takes (word processor and
// spreadsheet); a clipboard owner of the test's own (clipowner) that offers only a picture,
// never delivers, or sends without end neither crashes nor holds the programs, nor grows them;
// and a display that takes connections but never answers leaves a start headless after a short
// wait, while a print never connects at all.
#include "libs/qvcore/tests/ProgramRun.h"
#include "platform/user/tests/XSelectionClient.h"
#include "platform/user/tests/XvfbRun.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace qvtest;

namespace {

std::string bin(const char* name) { return std::string(QV_BIN_DIR) + "/" + name; }

// The most memory the process has held (VmHWM), in MiB; -1 when it cannot be read.
long peakMemoryMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    return -1;
}

// Lines of a child's output until one contains `part`; whether it came, all lines read in *said.
bool saysSomething(Child& c, const std::string& part, std::string* said)
{
    for (std::string line; c.readLine(line);) {
        *said += line + "\n";
        if (line.find(part) != std::string::npos)
            return true;
    }
    return false;
}

// A program of the suite on a document under an X server of its own, its standard error read.
class ProgramOnDisplay {
public:
    ProgramOnDisplay(const fs::path& dir, const std::string& program, const fs::path& document, const char* frameName)
        : m_profile(dir / ("profile-" + program)), m_env(m_profile.Environment())
    {
        m_app = std::make_unique<Child>(std::vector<std::string>{bin(program.c_str()), document.string()},
                                        m_server.display(), false, &m_env, true);
        m_frame = waitForWindow(display(), frameName);
        if (m_frame)
            xdotool(display(), {"windowfocus", "--sync", std::to_string(m_frame)});
    }
    bool shown() const { return m_frame != 0; }
    const std::string& display() const { return m_server.display(); }
    uint32_t frame() const { return m_frame; }
    Child& app() { return *m_app; }
    const std::vector<std::string>& environment() const { return m_env; }
    bool keys(std::vector<std::string> keys)
    {
        keys.insert(keys.begin(), {"windowfocus", "--sync", std::to_string(m_frame), "key", "--delay", "50"});
        return xdotool(display(), keys);
    }
    // clipowner in one of its modes, once it owns CLIPBOARD.
    std::unique_ptr<Child> owner(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{bin("clipowner")};
        argv.insert(argv.end(), args.begin(), args.end());
        auto c = std::make_unique<Child>(argv, display());
        return c->waitFor("owning") ? std::move(c) : nullptr;
    }
    // Answers the message box the program shows over its frame (a paste that failed says so):
    // whether one came.
    bool answerMessageBox()
    {
        for (const auto until = Clock::now() + kPatience; Clock::now() < until;) {
            std::string found;
            if (!xdotool(display(), {"search", "--onlyvisible", "--name", "Orvanta"}, &found))
                continue;
            std::istringstream ids(found);
            for (unsigned long id; ids >> id;)
                if (id != m_frame && transientFor(display(), uint32_t(id)) == m_frame)
                    return xdotool(display(), {"windowfocus", "--sync", std::to_string(id), "key", "Return"});
        }
        return false;
    }
    // The window manager's close request; the program ends by itself.
    int close()
    {
        asWindowManager(display(), [&](xcb_connection_t* c) { sendDeleteWindow(c, m_frame); });
        return m_app->wait();
    }

private:
    XServer m_server{"1280x1024x24"};
    Profile m_profile;
    std::vector<std::string> m_env;
    std::unique_ptr<Child> m_app;
    uint32_t m_frame = 0;
};

class OutsideInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {kXvfb, kXdotool})
            if (!HaveProgram(tool))
                GTEST_SKIP() << tool << " is not installed (Debian's xvfb, xdotool)";
        for (const char* program : {"qvwrite", "qvcalc", "clipowner"})
            if (!fs::exists(bin(program)))
                GTEST_SKIP() << bin(program) << " is not built";
        if (!HavePythonModules("docx openpyxl"))
            GTEST_SKIP() << "/usr/bin/python3 has no docx or openpyxl module (python3-docx, python3-openpyxl)";
        m_dir = fs::temp_directory_path() / ("outside-input-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    fs::path m_dir;
};

TEST_F(OutsideInput, WordProcessorPastesAnotherProgramsCopyMadeAfterItsOwn)
{
    const fs::path letter = m_dir / "letter.docx";
    ASSERT_TRUE(RunPython("import sys, docx\n"
                          "d = docx.Document()\n"
                          "d.add_paragraph('Copied here')\n"
                          "d.save(sys.argv[1])\n",
                          {letter.string()}));
    const fs::path text = m_dir / "text.txt";
    {
        ProgramOnDisplay write(m_dir, "qvwrite", letter, "Orvanta Write");
        ASSERT_TRUE(write.shown()) << "the frame did not show";
        ASSERT_TRUE(write.keys({"ctrl+a", "ctrl+c", "ctrl+End"}));
        auto other = write.owner({"text", "Pasted"});
        ASSERT_TRUE(other);
        ASSERT_TRUE(write.keys({"ctrl+v", "ctrl+s"}));
        // Saved once the other program was asked for its text and the keys were taken.
        std::string said;
        EXPECT_TRUE(saysSomething(*other, "asked UTF8_STRING", &said)) << said;
        EXPECT_EQ(write.close(), 0);
    }
    ASSERT_TRUE(RunPython("import sys, docx\n"
                          "open(sys.argv[2], 'w').write('|'.join(p.text for p in docx.Document(sys.argv[1]).paragraphs))\n",
                          {letter.string(), text.string()}));
    EXPECT_EQ(ReadAll(text), "Copied herePasted");
}

// Copied text reaches the display's other programs with its lines ended as theirs are (LF: each
// CR of the Windows line end stayed in the text they read), and their LF-ended text pasted here
// gives paragraphs.
TEST_F(OutsideInput, WordProcessorLinesCrossTheClipboardEndedAsTheDisplaysProgramsEndThem)
{
    const fs::path letter = m_dir / "letter.docx";
    ASSERT_TRUE(RunPython("import sys, docx\n"
                          "d = docx.Document()\n"
                          "d.add_paragraph('Alpha one')\n"
                          "d.add_paragraph('Beta two')\n"
                          "d.save(sys.argv[1])\n",
                          {letter.string()}));
    const fs::path text = m_dir / "text.txt";
    {
        ProgramOnDisplay write(m_dir, "qvwrite", letter, "Orvanta Write");
        ASSERT_TRUE(write.shown()) << "the frame did not show";
        ASSERT_TRUE(write.keys({"ctrl+a", "ctrl+c"}));
        SelectionClient reader(write.display());
        ASSERT_TRUE(reader.ok());
        for (const char* target : {"UTF8_STRING", "STRING", "TEXT"}) {
            SCOPED_TRACE(target);
            std::string bytes;
            // The copy is the program's once it took the keys.
            for (const auto until = Clock::now() + kPatience; Clock::now() < until;)
                if (reader.fetch(reader.atom(target), bytes) && !bytes.empty())
                    break;
            EXPECT_EQ(bytes, "Alpha one\nBeta two");
        }
        auto other = write.owner({"text", "Gamma three\nDelta four\n"});
        ASSERT_TRUE(other);
        ASSERT_TRUE(write.keys({"ctrl+End", "Return", "ctrl+v", "ctrl+s"}));
        std::string said;
        EXPECT_TRUE(saysSomething(*other, "asked UTF8_STRING", &said)) << said;
        EXPECT_EQ(write.close(), 0);
    }
    ASSERT_TRUE(RunPython("import sys, docx\n"
                          "open(sys.argv[2], 'w').write('|'.join(repr(p.text) for p in docx.Document(sys.argv[1]).paragraphs))\n",
                          {letter.string(), text.string()}));
    EXPECT_EQ(ReadAll(text), "'Alpha one'|'Beta two'|'Gamma three'|'Delta four'|''");
}

TEST_F(OutsideInput, SpreadsheetPastesAnotherProgramsCopyMadeAfterItsOwn)
{
    const fs::path book = m_dir / "book.xlsx";
    ASSERT_TRUE(RunPython("import sys, openpyxl\n"
                          "b = openpyxl.Workbook()\n"
                          "b.active['A1'] = 'Copied here'\n"
                          "b.save(sys.argv[1])\n",
                          {book.string()}));
    {
        ProgramOnDisplay calc(m_dir, "qvcalc", book, "Orvanta Spreadsheet");
        ASSERT_TRUE(calc.shown()) << "the frame did not show";
        ASSERT_TRUE(calc.keys({"ctrl+Home", "ctrl+c"}));
        auto other = calc.owner({"text", "Pasted"});
        ASSERT_TRUE(other);
        ASSERT_TRUE(calc.keys({"Down", "ctrl+v", "ctrl+s"}));
        std::string said;
        EXPECT_TRUE(saysSomething(*other, "asked UTF8_STRING", &said)) << said;
        EXPECT_EQ(calc.close(), 0);
    }
    const fs::path text = m_dir / "cells.txt";
    ASSERT_TRUE(RunPython("import sys, openpyxl\n"
                          "s = openpyxl.load_workbook(sys.argv[1]).active\n"
                          "open(sys.argv[2], 'w').write(str(s['A1'].value) + '|' + str(s['A2'].value))\n",
                          {book.string(), text.string()}));
    EXPECT_EQ(ReadAll(text), "Copied here|Pasted");
}

struct HostileOwnerCase {
    const char* program;
    const char* frame;
    std::vector<std::string> owner; // clipowner's arguments; "@" a picture file of the test's
    bool paste;                     // ctrl+v, else no key at all
    const char* message;            // on standard error, and the program says the paste failed; null: none
    bool pastes = false;            // the picture: in the document, saved
    bool unsaved = false;           // a picture pasted and not saved: the program is ended by the test
};

TEST_F(OutsideInput, HostileClipboardOwnersNeitherCrashNorHoldNorGrowThePrograms)
{
    if (!fs::exists(bin("qvshow")) || !fs::exists(bin("qvshow_make_sample")))
        GTEST_SKIP() << "qvshow is not built";
    const fs::path letter = m_dir / "letter.docx", book = m_dir / "book.xlsx", deck = m_dir / "deck.pptx";
    ASSERT_TRUE(RunPython("import sys, docx, openpyxl\n"
                          "d = docx.Document()\n"
                          "d.add_paragraph('A letter')\n"
                          "d.save(sys.argv[1])\n"
                          "b = openpyxl.Workbook()\n"
                          "b.active['A1'] = 5\n"
                          "b.save(sys.argv[2])\n",
                          {letter.string(), book.string()}));
    {
        const Profile maker(m_dir / "maker");
        const std::vector<std::string> env = maker.Environment();
        Child make({bin("qvshow_make_sample"), deck.string(), (m_dir / "deck.txt").string()}, "", true, &env);
        ASSERT_TRUE(make.started());
        ASSERT_EQ(make.wait(), 0);
    }
    // A picture as any other program copies one: no text with it (a red PNG of 40 x 30).
    const fs::path picture = m_dir / "red.png";
    ASSERT_TRUE(RunPython("import sys, struct, zlib\n"
                          "def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))\n"
                          "rows = b''.join(b'\\0' + b'\\xff\\0\\0' * 40 for _ in range(30))\n"
                          "open(sys.argv[1], 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 40, 30, 8, 2, 0, 0, 0))"
                          " + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))\n",
                          {picture.string()}));
    const HostileOwnerCase cases[] = {
        {"qvwrite", "Orvanta Write", {"file", "image/png", "@"}, true, nullptr, true},
        {"qvshow", "Orvanta Presentation", {"file", "image/png", "@"}, true, nullptr, false, true},
        {"qvwrite", "Orvanta Write", {"promise"}, true, "stopped coming"},
        {"qvwrite", "Orvanta Write", {"endless"}, true, "larger than the 32 MiB"},
        {"qvwrite", "Orvanta Write", {"big", "200"}, true, "larger than the 32 MiB"},
        {"qvcalc", "Orvanta Spreadsheet", {"endless"}, false, nullptr},
    };
    for (const HostileOwnerCase& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.owner[0]);
        const fs::path document = std::string(c.program) == "qvwrite"  ? letter
                                  : std::string(c.program) == "qvcalc" ? book
                                                                       : deck;
        ProgramOnDisplay program(m_dir, c.program, document, c.frame);
        ASSERT_TRUE(program.shown()) << "the frame did not show";
        std::vector<std::string> args = c.owner;
        for (std::string& a : args) {
            if (a == "@")
                a = picture.string();
        }
        auto other = program.owner(args);
        ASSERT_TRUE(other);
        if (c.paste) {
            ASSERT_TRUE(program.keys({"ctrl+v"}));
        }
        std::string said;
        if (c.message) {
            EXPECT_TRUE(saysSomething(program.app(), c.message, &said)) << said;
            EXPECT_TRUE(program.answerMessageBox()) << "no word of the failed paste";
        }
        if (!c.paste) {
            // The spreadsheet looks at what the clipboard offers whenever it updates its commands
            // (after any input: here the frame's focus again), and takes none of it unasked.
            ASSERT_TRUE(xdotool(program.display(), {"windowfocus", "--sync", std::to_string(program.frame())}));
            std::string asked;
            EXPECT_TRUE(saysSomething(*other, "asked TARGETS", &asked)) << asked;
        }
        // It answers the window manager, its paste (or its own look at the clipboard) over; the
        // second answer comes after what the first one's message set going.
        SelectionClient manager(program.display());
        ASSERT_TRUE(manager.ok());
        Clock::time_point answered;
        EXPECT_TRUE(manager.ping(program.frame(), answered));
        EXPECT_TRUE(manager.ping(program.frame(), answered));
        if (!c.paste) {
            ::kill(other->pid(), SIGTERM);
            std::string asked;
            for (std::string line; other->readLine(line);)
                asked += line + "\n";
            EXPECT_EQ(asked.find("asked UTF8_STRING"), std::string::npos) << asked;
        }
        const long peak = peakMemoryMiB(program.app().pid());
        EXPECT_GT(peak, 0);
        EXPECT_LT(peak, 600) << "MiB";
        if (c.unsaved)
            continue;
        if (!c.pastes) {
            EXPECT_EQ(program.close(), 0) << said;
            continue;
        }
        // The picture is in the document: saved, it is there.
        ASSERT_TRUE(program.keys({"ctrl+s"}));
        EXPECT_EQ(program.close(), 0) << said;
        const fs::path shapes = m_dir / "shapes.txt";
        ASSERT_TRUE(RunPython("import sys, docx\n"
                              "open(sys.argv[2], 'w').write(str(len(docx.Document(sys.argv[1]).inline_shapes)))\n",
                              {letter.string(), shapes.string()}));
        EXPECT_EQ(ReadAll(shapes), "1");
    }
}

// A local TCP port of the X protocol's range (6000 + display number) that takes connections and
// never answers.
class SilentDisplay {
public:
    SilentDisplay()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        for (int n = 250; m_fd >= 0 && n < 350 && m_name.empty(); ++n) {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(uint16_t(6000 + n));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(m_fd, 8) == 0)
                m_name = "127.0.0.1:" + std::to_string(n);
        }
    }
    ~SilentDisplay()
    {
        for (int c : m_taken)
            ::close(c);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SilentDisplay(const SilentDisplay&) = delete;
    SilentDisplay& operator=(const SilentDisplay&) = delete;
    const std::string& name() const { return m_name; }
    int connections()
    {
        for (pollfd p{m_fd, POLLIN, 0}; ::poll(&p, 1, 0) > 0;) {
            const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                break;
            m_taken.push_back(c);
        }
        return int(m_taken.size());
    }

private:
    int m_fd = -1;
    std::string m_name;
    std::vector<int> m_taken;
};

struct SilentCase {
    const char* program;
    const char* document; // made by the test
    bool print;
    int status;
    bool waits; // it asked the display, and was told after a short wait
};

TEST_F(OutsideInput, DisplayThatNeverAnswersHoldsNoProgramAndAPrintNeverAsksIt)
{
    SilentDisplay silent;
    ASSERT_FALSE(silent.name().empty()) << "no free port for the silent display";
    std::ofstream(m_dir / "note.txt") << "A note to print\n";
    std::ofstream(m_dir / "table.csv") << "1,2\n3,4\n";
    const SilentCase cases[] = {
        {"qvwrite", "note.txt", true, 0, false},
        {"qvcalc", "table.csv", true, 0, false},
        {"qvwrite", "note.txt", false, 2, true},
    };
    for (const SilentCase& c : cases) {
        SCOPED_TRACE(std::string(c.program) + (c.print ? " /p" : " windowed"));
        const Profile profile(m_dir / ("silent-" + std::string(c.program)));
        const std::vector<std::string> env = profile.Environment();
        // The PDF goes in the current folder: the test's own.
        std::vector<std::string> argv{"/usr/bin/env", "-C", m_dir.string(), bin(c.program)};
        if (c.print)
            argv.push_back("/p");
        argv.push_back((m_dir / c.document).string());
        const int before = silent.connections();
        const auto start = Clock::now();
        Child app(argv, silent.name(), false, &env, true);
        ASSERT_TRUE(app.started());
        std::string said;
        for (std::string line; app.readLine(line);)
            said += line + "\n";
        EXPECT_EQ(app.wait(), c.status) << said;
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_LT(seconds, 25.0);
        const bool told = said.find("The X display at " + silent.name() + " did not answer within 5 seconds") !=
                          std::string::npos;
        EXPECT_EQ(told, c.waits) << said;
        EXPECT_EQ(silent.connections() - before, c.waits ? 1 : 0) << "connections to the display";
        if (c.print) {
            EXPECT_TRUE(fs::exists(m_dir / (std::string(c.document) + ".pdf"))) << said;
        }
    }
}

} // namespace
