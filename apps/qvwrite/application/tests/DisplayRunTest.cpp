// The word processor on an X display (Xvfb): started on a document as a user starts it, its
// frame shows, text typed into it goes into the document and the Save keystroke writes it, and
// the window manager's close request ends the program.
#include "libs/qvcore/tests/ProgramRun.h"
#include "platform/user/tests/XvfbRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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

} // namespace
