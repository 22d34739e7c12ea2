// The word processor's command line as a user types it, run as processes of their own on fresh
// profiles: every start ends, with the status and the one message its case calls for.
#include "libs/qvcore/tests/CommandLineRuns.h"

#include <gtest/gtest.h>

#include <algorithm>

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
              ("qvwrite-cmdline-" + std::to_string(::getpid()) + "-" +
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

    const std::string program = std::string(QV_BIN_DIR) + "/qvwrite";
    fs::path dir;
};

TEST_F(CommandLine, EveryStartEndsWithItsStatusAndNamesTheFileAndTheReason)
{
    const std::string letter = "Dear reader, this letter prints.\n";
    Write("letter.txt", letter);
    Write("Lettre à Zoé.txt", letter);
    Write("r\xE9sum\xE9.txt", letter);
    Write("book.docx", WorkbookPackageNames()); // a workbook named as a document
    Write("notes.docx", "plain words, not a package\n");
    Write("blank.docx", "");
    Write("cut.qzw", DamagedCompoundFile());
    Write("memo", letter);             // no extension: opened by its bytes
    Write("memo.xyz", letter);         // an extension no program knows
    Write("letter.docx", WordPackageNames());
    Write("word.doc", CompoundFileOfStreams({u"WordDocument"}));
    Write("locked.docx", CompoundFileOfStreams({u"EncryptionInfo", u"EncryptedPackage"}));
    Write("open.docx", OpenDocumentOf("application/vnd.oasis.opendocument.text"));
    Write("rich.rtf", WordPackageNames()); // a .docx named .rtf
    Write("taken.txt", letter);
    Write("taken.txt.pdf", "the user's own file");
    const std::string longName = std::string(251, 'n') + ".txt"; // its PDF's name is too long for the folder
    Write(longName, letter);
    const std::string nearlyLong = std::string(240, 'm') + ".txt"; // its PDF's name fits, the print's part name not whole
    Write(nearlyLong, letter);
    MakeSpecialFiles(dir / "work", ".txt");
    std::vector<CommandLineCase> cases = SharedCommandLineCases("qvwrite", "letter.txt", ".txt", "book.docx", "qvcalc");
    const std::vector<CommandLineCase> own = {
        {"an .xlsx named .docx", {"/p", "book.docx"}, 1, {"\"book.docx\" was not printed: it is a workbook (an .xlsx package): open it with qvcalc."}},
        {"text named .docx", {"/p", "notes.docx"}, 1, {"\"notes.docx\" was not printed: it is a text file although its name ends in .docx"}},
        {"an empty .docx", {"/p", "blank.docx"}, 1, {"\"blank.docx\" was not printed: the file is empty (0 bytes)"}},
        {"text without an extension", {"/p", "memo"}, 0, {}, "memo.pdf"},
        {"text with an extension no program knows", {"/p", "memo.xyz"}, 1,
         {"\"memo.xyz\" was not printed: it is a text file, but its name ends in .xyz: rename it to end in .txt."}},
        {"a damaged native document", {"/p", "cut.qzw"}, 1, {"\"cut.qzw\" was not printed: it is damaged: its compound file header is not valid."}},
        {"a PDF that is not the print's", {"/p", "taken.txt"}, 1,
         {"taken.txt.pdf exists and was not printed from", "(remove or rename it to print the document)"}},
        {"a PDF whose name the folder refuses", {"/p", longName}, 1,
         {"print: the PDF " + (dir / "work").string() + "/" + longName + ".pdf cannot be written: File name too long"}},
        {"a name whose PDF's name just fits", {"/p", nearlyLong}, 0, {}, nearlyLong + ".pdf"},
        {"a missing document with a macro", {"report.qzw#Summary"}, 1, {"\"report.qzw\" was not opened: there is no such file or folder."}},
        {"a macro after a four-letter extension", {"letter.docx#Summary"}, 1, {"The macro Summary could not be run in letter.docx"}},
        {"a missing .docx with a macro", {"gone.docx#Summary"}, 1, {"\"gone.docx\" was not opened: there is no such file or folder."}},
        {"a folder directly under the root", {"/p", "/etc"}, 1, {"\"/etc\" was not printed: it is a folder"}},
        {"a Word 97-2003 document", {"/p", "word.doc"}, 1,
         {"\"word.doc\" was not printed: it is a Word 97-2003 document (.doc), a format qvwrite does not read: save it as "
          ".docx in the program that made it, then open that."}},
        {"a password-protected .docx", {"/p", "locked.docx"}, 1,
         {"\"locked.docx\" was not printed: it is protected by a password (an encrypted package), which qvwrite does not open"}},
        {"an OpenDocument text named .docx", {"/p", "open.docx"}, 1,
         {"\"open.docx\" was not printed: it is an OpenDocument text (an .odt file) although its name ends in .docx, a format "
          "qvwrite does not read: save it as .docx"}},
        {"a .docx named .rtf", {"/p", "rich.rtf"}, 1,
         {"\"rich.rtf\" was not printed: it is a word-processing document (a .docx package) although its name ends in .rtf: "
          "rename it to end in .docx."}},
    };
    cases.insert(cases.end(), own.begin(), own.end());
    RunCommandLineCases(program, cases, dir / "work", dir / "profile");
}

// A document opened to run its macro ends once the macro ran, with its outcome as the status.
TEST_F(CommandLine, ADocumentOpenedForItsMacroEndsWhenTheMacroHasRun)
{
    const std::string sample = std::string(QV_BIN_DIR) + "/qvwrite_make_sample";
    if (!fs::exists(sample))
        GTEST_SKIP() << sample << " is not built";
    ASSERT_EQ(std::system(("cd '" + (dir / "work").string() + "' && '" + sample + "' report.qzw report.txt").c_str()), 0);
    const ProgramRun run = RunProgram(program, {"report.qzw#NoSuchMacro"}, dir / "work", Profile(dir / "profile"),
                                      kCommandLineLimitSeconds);
    ASSERT_FALSE(run.timedOut) << "still running after " << kCommandLineLimitSeconds << " s";
    EXPECT_EQ(run.status, 1) << run.err; // the document has no such macro
    EXPECT_NE(run.err.find("The macro NoSuchMacro could not be run in report.qzw."), std::string::npos) << run.err;
}

// A native document whose records are damaged says so, naming the file, where the framework's
// words spoke of "a bad format" (and, before, of an unnamed file).
TEST_F(CommandLine, ANativeDocumentWithDamagedRecordsSaysItIsDamaged)
{
    const std::string sample = std::string(QV_BIN_DIR) + "/qvwrite_make_sample";
    if (!fs::exists(sample))
        GTEST_SKIP() << sample << " is not built";
    ASSERT_EQ(std::system(("cd '" + (dir / "work").string() + "' && '" + sample + "' memo.qzw memo.txt >/dev/null").c_str()), 0);
    std::string bytes = ReadAll(dir / "work" / "memo.qzw");
    ASSERT_GT(bytes.size(), 6000u);
    // The records after the compound file's header and tables, scribbled over.
    std::fill(bytes.begin() + 3000, bytes.begin() + 6000, 'A');
    Write("scribbled.qzw", bytes);
    const ProgramRun run = RunProgram(program, {"/p", "scribbled.qzw"}, dir / "work", Profile(dir / "profile"),
                                      kCommandLineLimitSeconds);
    ASSERT_FALSE(run.timedOut) << "still running after " << kCommandLineLimitSeconds << " s";
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("\"scribbled.qzw\" was not printed: scribbled.qzw is damaged: "), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("bad format"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir / "work" / "scribbled.qzw.pdf"));
}

// A record of printed PDFs that is a named pipe is moved aside with a message, and the print goes
// on (it waited on the pipe forever before).
TEST_F(CommandLine, ARecordOfPrintedPdfsThatIsAPipeIsSetAside)
{
    Write("letter.txt", "Dear reader.\n");
    ExpectPipeRecordSetAside(program, dir / "work", dir / "profile", "letter.txt");
}

// Without a profile folder that can be written, a print says once that settings are not kept,
// and writes nothing at the file system's root.
TEST_F(CommandLine, WithoutAWritableProfileSettingsAreNotKeptAndSaidOnce)
{
    Write("letter.txt", "Dear reader.\n");
    ExpectNoProfileSaidOnce(program, dir / "work", dir / "profile", "letter.txt", "qvwrite.qzd");
}

} // namespace

namespace {

// Runs `shell` (a command line for /bin/sh) with the profile's environment, its standard error
// kept; the status it ended with.
int RunShell(const std::string& shell, const Profile& profile, std::string& said)
{
    const std::filesystem::path err = profile.root / "err";
    std::string env;
    for (const std::string& entry : profile.Environment())
        env += "'" + entry + "' ";
    const int status = std::system(("env -i " + env + "/bin/sh -c '" + shell + "' 2>'" + err.string() + "'").c_str());
    said = ReadAll(err);
    return WEXITSTATUS(status);
}

} // namespace

// A print from a current folder deleted after the start names the folder and says it is gone.
TEST_F(CommandLine, APrintFromADeletedFolderSaysTheFolderIsGone)
{
    Write("letter.txt", "Dear reader.\n");
    const fs::path gone = dir / "gone";
    const Profile profile(dir / "profile");
    std::string said;
    EXPECT_EQ(RunShell("mkdir \"" + gone.string() + "\" && cd \"" + gone.string() + "\" && rmdir \"" + gone.string() +
                           "\" && exec \"" + program + "\" /p \"" + (dir / "work" / "letter.txt").string() + "\"",
                       profile, said),
              1);
    EXPECT_NE(said.find("the PDF " + gone.string() + "/letter.txt.pdf cannot be written: the current folder (" +
                        gone.string() + ") no longer exists"),
              std::string::npos)
        << said;
}

// Pictures go through a folder of the print's own, made under TMPDIR: where none can be made the
// print says the pictures were left out and ends with status 1 (it printed without them, with 0).
TEST_F(CommandLine, PicturesThatCannotPassThroughATemporaryFolderAreNamed)
{
    if (!HavePythonModules("docx PIL"))
        GTEST_SKIP() << "python3-docx or python3-pil is missing";
    ASSERT_TRUE(RunPython("import docx, PIL.Image, sys\n"
                          "PIL.Image.new('RGB', (40, 30), 'red').save(sys.argv[1] + '/red.png')\n"
                          "d = docx.Document()\n"
                          "d.add_paragraph('A picture follows.')\n"
                          "d.add_picture(sys.argv[1] + '/red.png')\n"
                          "d.save(sys.argv[1] + '/picture.docx')\n",
                          {(dir / "work").string()}));
    fs::remove(dir / "work" / "red.png");
    Write("not-a-folder", "a file where the temporary folder should be");
    const Profile profile(dir / "profile");
    std::string said;
    EXPECT_EQ(RunShell("cd \"" + (dir / "work").string() + "\" && TMPDIR=\"" + (dir / "work" / "not-a-folder").string() +
                           "\" exec \"" + program + "\" /p picture.docx",
                       profile, said),
              1);
    EXPECT_NE(said.find("The pictures of the document were left out: no temporary folder could be made"), std::string::npos)
        << said;
    fs::remove(dir / "work" / "picture.docx.pdf");
}
