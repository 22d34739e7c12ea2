// The programs' Open and Save As on an X display (Xvfb), as a user meets them: a new document
// is typed into, saved through Save As under a typed path and name (spaces and letters of a
// German keyboard) in a chosen type, and a peer reads the file (python-docx, openpyxl,
// LibreOffice); a file is opened by typing its name and saved again under another one.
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

const char* const kSetxkbmap = "/usr/bin/setxkbmap";
const char* const kSoffice = "/usr/bin/soffice";

// One program under an X server of its own, in a folder of its own.
class ProgramFileDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {kXvfb, kXdotool, kSetxkbmap})
            if (!HaveProgram(tool))
                GTEST_SKIP() << tool << " is not installed (Debian's xvfb, xdotool, x11-xkb-utils)";
        m_dir = fs::temp_directory_path() / ("qv-program-dialogs-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
    const std::string& display() const { return m_server->display(); }

    // Starts the program (skipping when it is not built) and waits for its frame.
    void start(const char* program, const char* frameTitle)
    {
        const std::string path = std::string(qv_bin_dir) + "/" + program;
        if (!fs::exists(path))
            GTEST_SKIP() << path << " is not built";
        m_app = std::make_unique<Child>(std::vector<std::string>{path}, display(), false, &m_env);
        ASSERT_TRUE(m_app->started());
        m_frame = waitForWindow(display(), std::string("^") + frameTitle + "( - \\[.*\\])?$");
        ASSERT_NE(m_frame, 0u) << "the frame did not show";
        ASSERT_TRUE(xdotool(display(), {"windowfocus", "--sync", std::to_string(m_frame)}));
        // Typed names need a German keyboard's letters; the layout is set while the program runs.
        bool ok = false;
        run({"/usr/bin/timeout", "30", kSetxkbmap, "-layout", "de"}, display(), ok);
        ASSERT_TRUE(ok) << "setxkbmap failed";
    }
    bool keys(std::vector<std::string> names)
    {
        names.insert(names.begin(), "key");
        return xdotool(display(), names);
    }
    bool type(const std::string& text) { return xdotool(display(), {"type", "--delay", "30", text}); }
    // Waits for the dialog by its title and gives it the keyboard.
    void dialog(const std::string& title)
    {
        const uint32_t w = waitForWindow(display(), "^" + title + "$");
        ASSERT_NE(w, 0u) << "no dialog \"" << title << "\" showed";
        ASSERT_TRUE(xdotool(display(), {"windowfocus", "--sync", std::to_string(w)}));
    }
    // Once the dialog is gone, the window manager's close request ends the program: a document
    // that was not saved would keep it asking.
    void close(const std::string& dialogTitle)
    {
        ASSERT_TRUE(waitForNoWindow(display(), "^" + dialogTitle + "$")) << "the dialog stayed";
        ASSERT_TRUE(asWindowManager(display(), [&](xcb_connection_t* c) { sendDeleteWindow(c, m_frame); }));
        EXPECT_EQ(m_app->wait(), 0) << "the program did not end";
        m_app.reset();
    }

    fs::path m_dir;
    std::unique_ptr<Profile> m_profile;
    std::vector<std::string> m_env;
    std::unique_ptr<XServer> m_server;
    std::unique_ptr<Child> m_app;
    uint32_t m_frame = 0;
};

TEST_F(ProgramFileDialogs, TheWordProcessorSavesANewDocumentAsWordUnderATypedPath)
{
    if (!HavePythonModules("docx"))
        GTEST_SKIP() << "/usr/bin/python3 has no docx module (python3-docx)";
    start("qvwrite", "Orvanta Write");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(type("Typed on a display"));
    ASSERT_TRUE(keys({"F12"}));
    dialog("Save As");
    ASSERT_FALSE(HasFatalFailure());
    // The proposed name is selected: the typed path replaces it. The fourth type is Word's.
    ASSERT_TRUE(type((m_dir / "Brief für Jürgen").string()));
    ASSERT_TRUE(keys({"Tab", "Down", "Down", "Down", "Return"}));
    close("Save As");
    ASSERT_FALSE(HasFatalFailure());
    const fs::path saved = m_dir / "Brief für Jürgen.docx";
    ASSERT_TRUE(fs::exists(saved)) << ListingOf(m_dir);
    const fs::path text = m_dir / "text.txt";
    ASSERT_TRUE(RunPython("import sys, docx\n"
                          "open(sys.argv[2], 'w').write(docx.Document(sys.argv[1]).paragraphs[0].text)\n",
                          {saved.string(), text.string()}));
    EXPECT_EQ(ReadAll(text), "Typed on a display");
}

TEST_F(ProgramFileDialogs, TheSpreadsheetSavesANewWorkbookAsExcelAndOpensOneByItsTypedName)
{
    if (!HavePythonModules("openpyxl"))
        GTEST_SKIP() << "/usr/bin/python3 has no openpyxl module (python3-openpyxl)";
    start("qvcalc", "Orvanta Spreadsheet");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(type("42"));
    ASSERT_TRUE(keys({"Return", "F12"}));
    dialog("Save As");
    ASSERT_FALSE(HasFatalFailure());
    // Excel's workbook is the third type from the end.
    ASSERT_TRUE(type((m_dir / "Zahlen für Köln").string()));
    ASSERT_TRUE(keys({"Tab", "End", "Up", "Up", "Return"}));
    close("Save As");
    ASSERT_FALSE(HasFatalFailure());
    const fs::path saved = m_dir / "Zahlen für Köln.xlsx";
    ASSERT_TRUE(fs::exists(saved)) << ListingOf(m_dir);
    const fs::path value = m_dir / "value.txt";
    ASSERT_TRUE(RunPython("import sys, openpyxl\n"
                          "open(sys.argv[2], 'w').write(str(openpyxl.load_workbook(sys.argv[1]).active['A1'].value))\n",
                          {saved.string(), value.string()}));
    EXPECT_EQ(ReadAll(value), "42");

    // Opened by its typed name with every file's type, then saved under another name in the
    // type it came in.
    start("qvcalc", "Orvanta Spreadsheet");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(keys({"ctrl+o"}));
    dialog("Open");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(type(saved.string()));
    ASSERT_TRUE(keys({"Tab", "End", "Return"}));
    ASSERT_TRUE(waitForNoWindow(display(), "^Open$"));
    ASSERT_TRUE(keys({"F12"}));
    dialog("Save As");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(type((m_dir / "again").string()));
    ASSERT_TRUE(keys({"Return"}));
    close("Save As");
    ASSERT_FALSE(HasFatalFailure());
    const fs::path again = m_dir / "again.xlsx";
    ASSERT_TRUE(fs::exists(again)) << ListingOf(m_dir);
    ASSERT_TRUE(RunPython("import sys, openpyxl\n"
                          "open(sys.argv[2], 'w').write(str(openpyxl.load_workbook(sys.argv[1]).active['A1'].value))\n",
                          {again.string(), value.string()}));
    EXPECT_EQ(ReadAll(value), "42");
}

TEST_F(ProgramFileDialogs, ThePresentationProgramSavesANewPresentationThatLibreOfficeReads)
{
    if (!HaveProgram(kSoffice))
        GTEST_SKIP() << kSoffice << " is not installed (Debian's libreoffice)";
    start("qvshow", "Orvanta Presentation");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(keys({"F12"}));
    dialog("Save As");
    ASSERT_FALSE(HasFatalFailure());
    // The proposed name is selected; the program's own type gives the extension.
    ASSERT_TRUE(type((m_dir / "Vortrag für Köln").string()));
    ASSERT_TRUE(keys({"Return"}));
    close("Save As");
    ASSERT_FALSE(HasFatalFailure());
    const fs::path saved = m_dir / "Vortrag für Köln.ppt";
    ASSERT_TRUE(fs::exists(saved)) << ListingOf(m_dir);
    const fs::path out = m_dir / "converted";
    const std::string command = std::string("/usr/bin/timeout 180 ") + kSoffice +
                                " -env:UserInstallation=file://" + (m_dir / "lo").string() +
                                " --headless --convert-to pdf --outdir '" + out.string() + "' '" + saved.string() +
                                "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(fs::exists(out / "Vortrag für Köln.pdf")) << ListingOf(out);
}

} // namespace
