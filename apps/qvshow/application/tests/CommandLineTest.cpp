// The presentation program's command line as a user types it, run as processes of their own on fresh
// profiles: every start ends, with the status and the one message its case calls for.
#include "libs/qvcore/tests/CommandLineRuns.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace qvtest;

namespace {

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("qvshow-cmdline-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "work");
        if (!fs::exists(program))
            GTEST_SKIP() << program << " is not built";
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(dir / "work" / name, std::ios::binary) << bytes;
    }

    const std::string program = std::string(QV_BIN_DIR) + "/qvshow";
    fs::path dir;
};

TEST_F(CommandLine, EveryStartEndsWithItsStatusAndNamesTheFileAndTheReason)
{
    const std::string sample = std::string(QV_BIN_DIR) + "/qvshow_make_sample";
    if (!fs::exists(sample))
        GTEST_SKIP() << sample << " is not built";
    ASSERT_EQ(std::system(("cd '" + (dir / "work").string() + "' && '" + sample + "' deck.pptx deck.txt >/dev/null").c_str()), 0);
    const std::string deck = ReadAll(dir / "work" / "deck.pptx");
    Write("Lettre à Zoé.pptx", deck);
    Write("r\xE9sum\xE9.pptx", deck);
    Write("book.pptx", WorkbookPackageNames()); // a workbook named as a presentation
    Write("notes.pptx", "plain words, not a package\n");
    Write("notes.txt", "plain words\n");
    Write("bare", deck);
    Write("cut.ppt", DamagedCompoundFile());
    Write("taken.pptx", deck);
    Write("taken.pptx.pdf", "the user's own file");
    MakeSpecialFiles(dir / "work", ".pptx");
    std::vector<CommandLineCase> cases = SharedCommandLineCases("qvshow", "deck.pptx", ".pptx", "book.pptx", "qvcalc");
    const std::vector<CommandLineCase> own = {
        {"an .xlsx named .pptx", {"/p", "book.pptx"}, 1,
         {"\"book.pptx\" was not printed: it is a workbook (an .xlsx package): open it with qvcalc."}},
        {"text named .pptx", {"/p", "notes.pptx"}, 1, {"\"notes.pptx\" was not printed: it is a text file although its name ends in .pptx"}},
        {"text", {"/p", "notes.txt"}, 1, {"\"notes.txt\" was not printed: it is a text file, not a presentation qvshow opens."}},
        {"a presentation without an extension", {"/p", "bare"}, 1,
         {"\"bare\" was not printed: it is a presentation (a .pptx package), but its name has no extension: rename it to end in .pptx."}},
        {"a damaged .ppt", {"/p", "cut.ppt"}, 1, {"\"cut.ppt\" was not printed: it is damaged: its compound file header is not valid."}},
        {"a PDF that is not the print's", {"/p", "taken.pptx"}, 1,
         {"taken.pptx.pdf exists and was not printed from", "(remove or rename it to print the document)"}},
        {"a macro string", {"deck.ppt#Run"}, 2, {"\"deck.ppt#Run\" was not opened: without a display qvshow opens no window"}},
    };
    cases.insert(cases.end(), own.begin(), own.end());
    RunCommandLineCases(program, cases, dir / "work", dir / "profile");
}

// A record of printed PDFs that is a named pipe is moved aside with a message, and the print goes
// on (it waited on the pipe forever before).
TEST_F(CommandLine, ARecordOfPrintedPdfsThatIsAPipeIsSetAside)
{
    const std::string sample = std::string(QV_BIN_DIR) + "/qvshow_make_sample";
    if (!fs::exists(sample))
        GTEST_SKIP() << sample << " is not built";
    ASSERT_EQ(std::system(("cd '" + (dir / "work").string() + "' && '" + sample + "' deck.pptx deck.txt >/dev/null").c_str()), 0);
    ExpectPipeRecordSetAside(program, dir / "work", dir / "profile", "deck.pptx");
}

// Without a profile folder that can be written, a print says once that settings are not kept,
// and writes nothing at the file system's root.
TEST_F(CommandLine, WithoutAWritableProfileSettingsAreNotKeptAndSaidOnce)
{
    const std::string sample = std::string(QV_BIN_DIR) + "/qvshow_make_sample";
    if (!fs::exists(sample))
        GTEST_SKIP() << sample << " is not built";
    ASSERT_EQ(std::system(("cd '" + (dir / "work").string() + "' && '" + sample + "' deck.pptx deck.txt >/dev/null").c_str()), 0);
    ExpectNoProfileSaidOnce(program, dir / "work", dir / "profile", "deck.pptx", "qvshow.qzd");
}

} // namespace
