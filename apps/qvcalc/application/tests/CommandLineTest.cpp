// The spreadsheet's command line as a user types it, run as processes of their own on fresh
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
              ("qvcalc-cmdline-" + std::to_string(::getpid()) + "-" +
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

    const std::string program = std::string(QV_BIN_DIR) + "/qvcalc";
    fs::path dir;
};

TEST_F(CommandLine, EveryStartEndsWithItsStatusAndNamesTheFileAndTheReason)
{
    const std::string book = "Item,Amount\nApples,3\n";
    Write("book.csv", book);
    Write("Lettre à Zoé.csv", book);
    Write("r\xE9sum\xE9.csv", book);
    Write("letter.xlsx", WordPackageNames()); // a document named as a workbook
    Write("notes.xlsx", "plain words, not a package\n");
    Write("bare", WorkbookPackageNames());
    Write("cut.xls", DamagedCompoundFile());
    Write("locked.xlsx", CompoundFileOfStreams({u"EncryptionInfo", u"EncryptedPackage"}));
    Write("open.ods", OpenDocumentOf("application/vnd.oasis.opendocument.spreadsheet"));
    Write("taken.csv", book);
    Write("taken.csv.pdf", "the user's own file");
    MakeSpecialFiles(dir / "work", ".csv");
    std::vector<CommandLineCase> cases = SharedCommandLineCases("qvcalc", "book.csv", ".csv", "letter.xlsx", "qvwrite");
    const std::vector<CommandLineCase> own = {
        {"a .docx named .xlsx", {"/p", "letter.xlsx"}, 1,
         {"\"letter.xlsx\" was not printed: it is a word-processing document (a .docx package): open it with qvwrite."}},
        {"text named .xlsx", {"/p", "notes.xlsx"}, 1, {"\"notes.xlsx\" was not printed: it is a text file although its name ends in .xlsx"}},
        {"a workbook without an extension", {"/p", "bare"}, 1,
         {"\"bare\" was not printed: it is a workbook (an .xlsx package), but its name has no extension: rename it to end in .xlsx."}},
        {"a damaged .xls", {"/p", "cut.xls"}, 1, {"\"cut.xls\" was not printed: it is damaged: its compound file header is not valid."}},
        {"a PDF that is not the print's", {"/p", "taken.csv"}, 1,
         {"taken.csv.pdf exists and was not printed from", "(remove or rename it to print the document)"}},
        {"a missing workbook with a macro", {"budget.qzs#Total"}, 1, {"\"budget.qzs\" was not opened: there is no such file or folder."}},
        {"a missing .xlsm with a macro", {"book.xlsm#Macro1"}, 1, {"\"book.xlsm\" was not opened: there is no such file or folder."}},
        {"a password-protected .xlsx", {"/p", "locked.xlsx"}, 1,
         {"\"locked.xlsx\" was not printed: it is protected by a password (an encrypted package), which qvcalc does not open"}},
        {"an OpenDocument spreadsheet", {"/p", "open.ods"}, 1,
         {"\"open.ods\" was not printed: it is an OpenDocument spreadsheet (an .ods file), a format qvcalc does not read: "
          "save it as .xlsx in the program that made it, then open that."}},
    };
    cases.insert(cases.end(), own.begin(), own.end());
    RunCommandLineCases(program, cases, dir / "work", dir / "profile");
}

// A workbook whose embedded objects are presentations and documents (storages of their own in
// its compound file) is the spreadsheet's to print, not refused as a presentation.
TEST_F(CommandLine, AWorkbookEmbeddingAPresentationPrints)
{
    for (const char* name : {"poi-spreadsheet_ole2-embedding.xls", "poi-spreadsheet_excel_with_embeded.xls"}) {
        SCOPED_TRACE(name);
        const fs::path source = fs::path(QV_CORPUS_DIR) / "xls" / name;
        if (!fs::exists(source))
            GTEST_SKIP() << source << " is not there (the corpus beside the checkout)";
        fs::copy_file(source, dir / "work" / name, fs::copy_options::overwrite_existing);
        const ProgramRun run =
            RunProgram(program, {"/p", name}, dir / "work", Profile(dir / "profile"), kCommandLineLimitSeconds);
        ASSERT_FALSE(run.timedOut) << "still running after " << kCommandLineLimitSeconds << " s";
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find("presentation"), std::string::npos) << run.err;
        EXPECT_TRUE(fs::exists(dir / "work" / (std::string(name) + ".pdf"))) << run.err;
    }
}

// A document opened to run its macro ends once the macro ran, with its outcome as the status.
TEST_F(CommandLine, ADocumentOpenedForItsMacroEndsWhenTheMacroHasRun)
{
    const std::string sample = std::string(QV_BIN_DIR) + "/qvcalc_make_sample";
    if (!fs::exists(sample))
        GTEST_SKIP() << sample << " is not built";
    ASSERT_EQ(std::system(("cd '" + (dir / "work").string() + "' && '" + sample + "' report.qzs report.txt").c_str()), 0);
    const ProgramRun run = RunProgram(program, {"report.qzs#NoSuchMacro"}, dir / "work", Profile(dir / "profile"),
                                      kCommandLineLimitSeconds);
    ASSERT_FALSE(run.timedOut) << "still running after " << kCommandLineLimitSeconds << " s";
    EXPECT_EQ(run.status, 1) << run.err; // the workbook has no such macro
    EXPECT_NE(run.err.find("The macro NoSuchMacro could not be run in report.qzs."), std::string::npos) << run.err;
}

// A record of printed PDFs that is a named pipe is moved aside with a message, and the print goes
// on (it waited on the pipe forever before).
TEST_F(CommandLine, ARecordOfPrintedPdfsThatIsAPipeIsSetAside)
{
    Write("book.csv", "Item,Amount\nApples,3\n");
    ExpectPipeRecordSetAside(program, dir / "work", dir / "profile", "book.csv");
}

// Without a profile folder that can be written, a print says once that settings are not kept,
// and writes nothing at the file system's root.
TEST_F(CommandLine, WithoutAWritableProfileSettingsAreNotKeptAndSaidOnce)
{
    Write("book.csv", "Item,Amount\nApples,3\n");
    ExpectNoProfileSaidOnce(program, dir / "work", dir / "profile", "book.csv", "qvcalc.qzd");
}

} // namespace
