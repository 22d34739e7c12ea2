// Runs the demonstration program as its own process: start, open from the command line,
// commands through the frame, a scripted dialog, a picture of the view, save on close, and
// printing with /p.
#include "platform/win/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct DemoRun {
    int exitCode = -1;
    std::vector<std::string> log;
};

std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// Runs the program in `dir` with the given arguments and script; the log comes back.
DemoRun RunDemo(const std::string& dir, std::vector<std::string> args, const std::string& script)
{
    const std::string scriptPath = dir + "/script.txt", logPath = dir + "/log.txt";
    std::ofstream(scriptPath) << script;
    std::filesystem::remove(logPath);

    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);
    env.push_back("QV_DEMO_LOG=" + logPath);
    env.push_back("QV_DEMO_SCRIPT=" + scriptPath);
    env.push_back("QV_DEMO_PNG=" + dir + "/view.png");
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::string program = std::string(QV_BIN_DIR) + "/qvmfc_demo";
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    DemoRun run;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            run.exitCode = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.log = ReadLines(logPath);
    return run;
}

std::string Capture(const std::string& cmd)
{
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    if (!p)
        return out;
    std::array<char, 4096> buf;
    for (size_t n; (n = fread(buf.data(), 1, buf.size(), p.get())) > 0;)
        out.append(buf.data(), n);
    return out;
}

// The log without paints: when they come depends on when the queue runs empty.
std::vector<std::string> Steps(const std::vector<std::string>& log)
{
    std::vector<std::string> steps;
    for (const std::string& l : log)
        if (l != "view draw")
            steps.push_back(l);
    return steps;
}

TEST(DemoProgram, OpensRoutesAsksPaintsSavesAndExitsInOrder)
{
    qvwintest::TempDir dir;
    std::ofstream(dir.linux() + "/a.qvd") << "alpha\nbeta\n";

    DemoRun run = RunDemo(dir.linux(), {"a.qvd"}, "Stamp|1|1000=Hello\nSave changes|6\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Steps(run.log), (std::vector<std::string>{
                                  "app start", "document open ok", "view: stamp", "stamp Hello", "document: count 3",
                                  "snapshot saved",
                                  "document save ok", "document close", "app exit 0"}));
    EXPECT_EQ(ReadLines(dir.linux() + "/a.qvd"), (std::vector<std::string>{"alpha", "beta", "Hello", "lines: 3"}));

    // The picture shows the four lines of text: dark pixels in each line's band.
    ASSERT_TRUE(std::filesystem::exists(dir.linux() + "/view.png"));
    const std::string bands = Capture(
        "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('L'); "
        "print(' '.join(str(sum(1 for y in range(10 + 20 * i, 28 + 20 * i) for x in range(im.width) "
        "if im.getpixel((x, y)) < 128)) for i in range(5)))\" " +
        dir.linux() + "/view.png 2>/dev/null");
    if (bands.empty())
        GTEST_SKIP() << "python3-pil is needed to read the picture";
    std::istringstream counts(bands);
    std::vector<int> dark;
    for (int n; counts >> n;)
        dark.push_back(n);
    ASSERT_EQ(dark.size(), 5u) << bands;
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(dark[i], 20) << "line " << i;
    EXPECT_EQ(dark[4], 0);
}

TEST(DemoProgram, CancelledDialogAndDiscardedChangesLeaveTheFile)
{
    qvwintest::TempDir dir;
    std::ofstream(dir.linux() + "/b.qvd") << "one\n";

    DemoRun run = RunDemo(dir.linux(), {"b.qvd"}, "Stamp|2\nSave changes|7\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Steps(run.log),
              (std::vector<std::string>{"app start", "document open ok", "view: stamp", "stamp cancelled",
                                        "document: count 1", "snapshot saved", "document close", "app exit 0"}));
    EXPECT_EQ(ReadLines(dir.linux() + "/b.qvd"), (std::vector<std::string>{"one"}));
}

TEST(DemoProgram, MissingFileEndsTheProgramWithoutAWindow)
{
    qvwintest::TempDir dir;
    DemoRun run = RunDemo(dir.linux(), {"missing.qvd"}, "");
    EXPECT_NE(run.exitCode, -1);
    EXPECT_EQ(run.log.front(), "app start");
    EXPECT_EQ(run.log.back().rfind("app exit", 0), 0u);
    EXPECT_EQ(std::count(run.log.begin(), run.log.end(), "view draw"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.linux() + "/view.png"));
}

TEST(DemoProgram, PrintsToPdfWithSlashP)
{
    qvwintest::TempDir dir;
    std::ofstream(dir.linux() + "/c.qvd") << "printed line\n";

    DemoRun run = RunDemo(dir.linux(), {"/p", "c.qvd"}, "");
    EXPECT_EQ(Steps(run.log), (std::vector<std::string>{"app start", "document open ok", "print begin", "print page 1",
                                                         "print page 2", "print end", "document close",
                                                         "app exit 0"}));
    std::string pdf;
    for (const auto& e : std::filesystem::directory_iterator(dir.linux()))
        if (e.path().extension() == ".pdf")
            pdf = e.path().string();
    ASSERT_FALSE(pdf.empty()) << "no PDF was written";
    if (!std::filesystem::exists("/usr/bin/pdftotext"))
        GTEST_SKIP() << "poppler-utils is needed to read the PDF";
    EXPECT_NE(Capture("/usr/bin/pdfinfo '" + pdf + "'").find("Pages:           2"), std::string::npos);
    const std::string text = Capture("/usr/bin/pdftotext '" + pdf + "' -");
    EXPECT_NE(text.find("printed line"), std::string::npos) << text;
    EXPECT_NE(text.find("page 2"), std::string::npos) << text;
}

} // namespace
