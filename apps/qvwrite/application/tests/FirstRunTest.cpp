// A user's first runs of the word processor: the built program, started as a user starts it
// (build/bin/qvwrite /p FILE), on a document another program wrote, on a profile that no
// installer, sample writer or earlier run prepared; then a second start on the same profile.
#include "libs/qvcore/tests/DamagedPackages.h"
#include "libs/qvcore/tests/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace qvtest;

namespace {

class FirstRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("qvwrite-firstrun-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "work");
        if (!fs::exists(program))
            GTEST_SKIP() << program << " is not built";
        if (!HaveProgram("/usr/bin/pdftotext"))
            GTEST_SKIP() << "/usr/bin/pdftotext is missing (poppler-utils)";
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    ProgramRun Print(const std::string& file, const Profile& profile)
    {
        return RunProgram(program, {"/p", file}, dir / "work", profile);
    }
    // Paragraphs in a .docx that python-docx writes.
    bool PeerDocument(const fs::path& path, const std::vector<std::string>& paragraphs)
    {
        std::vector<std::string> args{path.string()};
        args.insert(args.end(), paragraphs.begin(), paragraphs.end());
        return RunPython("import sys, docx\n"
                         "d = docx.Document()\n"
                         "for p in sys.argv[2:]:\n"
                         "    d.add_paragraph(p)\n"
                         "d.save(sys.argv[1])\n",
                         args);
    }

    const std::string program = std::string(QV_BIN_DIR) + "/qvwrite";
    fs::path dir;
};

// The first start prints the peer's document; the second start, which changes nothing the
// first did not, moves each registry store file into place at most once.
TEST_F(FirstRun, PeerDocumentPrintsOnAFreshProfileAndTheSecondStartWritesTheStoreAtMostOnce)
{
    if (!HavePythonModules("docx"))
        GTEST_SKIP() << "python3-docx is missing";
    ASSERT_TRUE(PeerDocument(dir / "work" / "letter.docx", {"Dear reader,", "the first run prints this letter."}));
    const Profile profile(dir / "profile");
    const ProgramRun first = Print("letter.docx", profile);
    EXPECT_EQ(first.status, 0) << first.err;
    const fs::path pdf = dir / "work" / "letter.docx.pdf";
    EXPECT_EQ(Joined(PdfWords(pdf)), "Dear reader, the first run prints this letter.");
    fs::remove(pdf);

    const ProgramRun second = Print("letter.docx", profile);
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(Joined(PdfWords(pdf)), "Dear reader, the first run prints this letter.");
    int writes = 0;
    for (const auto& [file, n] : second.storeWrites) {
        EXPECT_LE(n, 1) << file << " written " << n << " times by the second start";
        writes += n;
    }
    RecordProperty("second_start_store_writes", writes);
}

// A chart in a document python-docx and openpyxl wrote prints on a fresh profile: the program
// registers the chart server with the others (page 1 at 30 dpi: the three charts' fills and
// lines, where text alone leaves the page nearly white).
TEST_F(FirstRun, DocumentChartsPrintOnAFreshProfile)
{
    if (!HavePythonModules("docx openpyxl") || !HaveProgram("/usr/bin/pdftoppm"))
        GTEST_SKIP() << "python3-docx, python3-openpyxl or /usr/bin/pdftoppm is missing";
    const std::string script = std::string(QV_SOURCE_ROOT) + "/apps/qvwrite/docx/tests/peer/make_chart_docx.py";
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + (dir / "work").string() + "'").c_str()), 0);
    const Profile profile(dir / "profile");
    const ProgramRun run = Print("chart_peer.docx", profile);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GT(InkedPixels(dir / "work" / "chart_peer.docx.pdf", dir / "page"), 5000) << "the charts are not drawn";
}

// A compound file of 512-byte sectors: the header, one FAT sector (sector 0) and one directory
// sector (sector 1) holding only the root entry: a file of no streams. With `loop` the
// directory's chain points back at itself.
std::string CompoundFileOfNoStreams(bool loop)
{
    std::string file(3 * 512, '\0');
    auto put16 = [&](size_t at, unsigned v) { file[at] = char(v & 0xFF), file[at + 1] = char(v >> 8); };
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    file.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    put16(24, 0x3E), put16(26, 3), put16(28, 0xFFFE), put16(30, 9), put16(32, 6); // version 3, 512-byte sectors
    put32(44, 1), put32(48, 1), put32(56, 4096);                                 // 1 FAT sector, directory at 1
    put32(60, 0xFFFFFFFE), put32(68, 0xFFFFFFFE), put32(76, 0);                  // no mini FAT, no DIFAT; FAT at 0
    for (size_t i = 1; i < 109; ++i)
        put32(76 + 4 * i, 0xFFFFFFFF);
    for (size_t i = 0; i < 128; ++i)
        put32(512 + 4 * i, 0xFFFFFFFF);
    put32(512, 0xFFFFFFFD);                     // sector 0: the FAT itself
    put32(516, loop ? 1 : 0xFFFFFFFE);          // sector 1: the directory, ending or pointing at itself
    const std::u16string root = u"Root Entry";
    for (size_t i = 0; i < root.size(); ++i)
        put16(1024 + 2 * i, root[i]);
    put16(1024 + 64, unsigned(2 * root.size() + 2));
    file[1024 + 66] = 5; // root storage
    file[1024 + 67] = 1; // black
    for (size_t e = 0; e < 4; ++e)
        put32(1024 + 128 * e + 68, 0xFFFFFFFF), put32(1024 + 128 * e + 72, 0xFFFFFFFF),
            put32(1024 + 128 * e + 76, 0xFFFFFFFF);
    put32(1024 + 116, 0xFFFFFFFE);
    return file;
}

// An open that fails says why on standard error, names the file and ends with status 1; the
// file is left as it was and no PDF is written.
TEST_F(FirstRun, AFailedOpenSaysWhyAndEndsWithOne)
{
    const Profile profile(dir / "profile");
    std::string deepPage;
    for (int i = 0; i < 3000; ++i)
        deepPage += "<div>";
    const std::string deepRtf = "{\\rtf1 " + std::string(600, '{') + "x";
    struct Case {
        const char* name;
        std::string bytes; // empty: no such file, unless written
        const char* why = ""; // said on standard error
        bool written = false;
    } cases[] = {
        {"missing.docx", ""},
        {"damaged.docx", std::string("PK\x03\x04", 4) + "not a package at all"},
        // Compound files that hold no document: printed as a blank page with status 0 before.
        {"hollow.qzw", CompoundFileOfNoStreams(false)},
        {"loop.qzw", CompoundFileOfNoStreams(true)},
        {"damaged.qzw", DamagedCompoundFile()},
        {"half.qzw", CompoundFileOfNoStreams(false).substr(0, 700)},
        {"empty.qzw", "", "the file is empty", true},
        // A page the reader refuses says why (it said nothing of its own before).
        {"deep.html", deepPage, "nested deeper than"},
        // Rich text the reader refuses says what is wrong and at which byte ("could not be read"
        // alone before).
        {"letter.rtf", "Dear reader,", "could not be read: it is not RTF: it does not start with {\\rtf (at byte 0)."},
        {"deep.rtf", deepRtf, "could not be read: its groups nest deeper than 512 (at byte 518)."},
        {"cut.rtf", "{\\rtf1 a\\bin99 b}", "could not be read: it is cut short: a \\bin of 99 bytes runs past the end (at byte 15)."},
        {"empty.rtf", "", "could not be read: it is empty.", true},
    };
    for (const Case& c : cases) {
        const fs::path file = dir / "work" / c.name;
        if (!c.bytes.empty() || c.written)
            std::ofstream(file, std::ios::binary) << c.bytes;
        const ProgramRun run = Print(c.name, profile);
        EXPECT_EQ(run.status, 1) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(c.name), std::string::npos) << c.name << " is not named in: " << run.err;
        EXPECT_NE(run.err.find(c.why), std::string::npos) << c.name << ": " << run.err;
        EXPECT_TRUE(NoRawPlaceholder(run.err)) << run.err;
        EXPECT_EQ(run.err.find("invalid file handle"), std::string::npos) << c.name << ": " << run.err;
        EXPECT_FALSE(fs::exists(file.string() + ".pdf")) << c.name;
        if (!c.bytes.empty()) {
            EXPECT_EQ(ReadAll(file), c.bytes) << c.name << " was changed";
        }
    }
    // Rich text past what is read into memory (a file with a hole: nothing of it is stored).
    const fs::path huge = dir / "work" / "huge.rtf";
    std::ofstream(huge) << "{\\rtf1 ";
    fs::resize_file(huge, 300u << 20);
    const ProgramRun run = Print("huge.rtf", profile);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("huge.rtf could not be read: it is too large (314572800 bytes"), std::string::npos)
        << run.err;
}

// A paragraph of more lines than a page holds many times over prints whole: one line of text of
// 80,000 numbered words (some 7,500 printed lines; the first 5,000 alone printed before).
TEST_F(FirstRun, AParagraphOfThousandsOfLinesPrintsToItsLastWord)
{
    std::string text;
    for (int i = 1; i <= 80000; ++i)
        text += "w" + std::to_string(i) + " ";
    text += "end";
    std::ofstream(dir / "work" / "long.txt", std::ios::binary) << text;
    const ProgramRun run = Print("long.txt", Profile(dir / "profile"));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> words = PdfWords(dir / "work" / "long.txt.pdf");
    ASSERT_EQ(words.size(), 80001u);
    EXPECT_EQ(words[39999], "w40000");
    EXPECT_EQ(words[79999], "w80000");
    EXPECT_EQ(words.back(), "end");
}

// Printing reads the document and nothing more: whether the open succeeds or fails, every kind of
// file the program opens keeps its bytes and its time.
TEST_F(FirstRun, PrintingAndFailedOpensLeaveTheFileAsItWas)
{
    const Profile profile(dir / "profile");
    struct Case {
        std::string name, bytes;
    };
    std::vector<Case> cases = {
        {"letter.txt", "Dear reader,\nthis is plain text.\n"},
        {"empty.txt", ""},
        {"letter.rtf", "{\\rtf1\\ansi Dear reader.\\par}"},
        {"cut.rtf", "{\\rtf1\\ansi {\\b Dear"},
        {"empty.rtf", ""},
        {"page.html", "<html><body><p>Dear reader.</p></body></html>"},
        {"page.htm", "<p>Dear <b>reader"},
        {"empty.html", ""},
    };
    for (const char* ext : {"qzw"}) {
        cases.push_back({std::string("empty.") + ext, ""});
        cases.push_back({std::string("damaged.") + ext, DamagedCompoundFile()});
        cases.push_back({std::string("half.") + ext, DamagedCompoundFile().substr(0, 300)});
    }
    for (const char* ext : {"docx"}) {
        cases.push_back({std::string("empty.") + ext, ""});
        cases.push_back({std::string("damaged.") + ext, DamagedPackage()});
    }
    for (const Case& c : cases) {
        const fs::path file = dir / "work" / c.name;
        const FileState before = WriteDatedBack(file, c.bytes);
        const ProgramRun run = Print(c.name, profile);
        EXPECT_TRUE(StateOf(file) == before) << c.name << " was changed (status " << run.status << ")";
        std::error_code ec;
        fs::remove(file.string() + ".pdf", ec);
    }
}

// A print keeps its caches under XDG_CACHE_HOME and its temporary files under TMPDIR, and none
// of them stays: with HOME and TMPDIR folders of their own, HOME stays empty and TMPDIR is empty
// again when the program ends, whether the open succeeds or fails.
TEST_F(FirstRun, CachesAndTemporaryFilesGoWhereTheUserSaysAndGoWithTheRun)
{
    const Profile profile(dir / "profile");
    const fs::path home = dir / "home", tmp = dir / "tmp";
    fs::create_directories(home);
    fs::create_directories(tmp);
    const struct {
        std::string name, bytes;
        int status;
    } cases[] = {
        {"letter.txt", "Dear reader,\nthis is plain text.\n", 0},
        {"letter.rtf", "{\\rtf1\\ansi Dear {\\b reader}.\\par}", 0},
        {"page.html", "<html><body><p>Dear reader.</p></body></html>", 0},
        {"damaged.qzw", DamagedCompoundFile(), 1},
    };
    const ScopedEnvironment env({{"HOME", home.string()}, {"TMPDIR", tmp.string()}});
    for (const auto& c : cases) {
        std::ofstream(dir / "work" / c.name, std::ios::binary) << c.bytes;
        const ProgramRun run = Print(c.name, profile);
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
        EXPECT_EQ(ListingOf(home), "") << c.name;
        EXPECT_EQ(ListingOf(tmp), "") << c.name;
    }
}

// The PDF is named after the document's whole file name, however long, with spaces and letters
// beyond ASCII; two names that start alike print to two files, and a document named like
// another's PDF leaves that file alone.
TEST_F(FirstRun, ThePdfTakesTheDocumentsWholeName)
{
    if (!HavePythonModules("docx"))
        GTEST_SKIP() << "python3-docx is missing";
    const std::string unrelated = "a PDF that no print made";
    std::ofstream(dir / "work" / "Report.pdf") << unrelated;
    const Profile profile(dir / "profile");
    const std::vector<std::string> names = {
        "a rather long document file name, first.docx",
        "a rather long document file name, second.docx",
        "Grüße aus Köln – Übersicht.docx",
        "Report.pdf.docx",
    };
    for (const std::string& name : names) {
        ASSERT_TRUE(PeerDocument(dir / "work" / name, {"Words of " + name.substr(0, name.size() - 5)}));
        const ProgramRun run = Print(name, profile);
        EXPECT_EQ(run.status, 0) << name << ": " << run.err;
    }
    for (const std::string& name : names)
        EXPECT_EQ(Joined(PdfWords(dir / "work" / (name + ".pdf"))), "Words of " + name.substr(0, name.size() - 5))
            << name;
    EXPECT_EQ(ReadAll(dir / "work" / "Report.pdf"), unrelated);
    // Nothing else: no PDF under a shortened name, no temporary file left.
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir / "work"))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, names.size() * 2 + 1);
}

// Links planted under the name a print's temporary file had, or under the PDF's own name, are
// never followed: the files they point at stay as they were. The PDF replaces the first; the
// second is no PDF a print made, so the print leaves it and says so.
TEST_F(FirstRun, APrintNeverWritesThroughAPlantedLink)
{
    if (!HavePythonModules("docx"))
        GTEST_SKIP() << "python3-docx is missing";
    ASSERT_TRUE(PeerDocument(dir / "work" / "memo.docx", {"A short memo."}));
    const std::string kept = "a file the print must not touch";
    std::ofstream(dir / "victim") << kept;
    std::ofstream(dir / "other victim") << kept;
    fs::create_symlink(dir / "other victim", dir / "work" / "memo.docx.pdf.part");
    const Profile profile(dir / "profile");
    ProgramRun run = Print("memo.docx", profile);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadAll(dir / "other victim"), kept);
    EXPECT_EQ(Joined(PdfWords(dir / "work" / "memo.docx.pdf")), "A short memo.");

    fs::remove(dir / "work" / "memo.docx.pdf");
    fs::create_symlink(dir / "victim", dir / "work" / "memo.docx.pdf");
    run = Print("memo.docx", profile);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.find("MessageBox"), std::string::npos) << run.err; // the reason is the one message
    EXPECT_NE(run.err.find("is not a file a print made"), std::string::npos) << run.err;
    EXPECT_EQ(ReadAll(dir / "victim"), kept);
    EXPECT_TRUE(fs::is_symlink(dir / "work" / "memo.docx.pdf"));
}

// Two documents of one name in two folders, printed from a third: a PDF is replaced by its own
// document's next print only. The other document's print, or one over a PDF the user made, ends
// with 1 and names the PDF and why on standard error, and the PDF keeps its bytes.
TEST_F(FirstRun, APrintReplacesOnlyThePdfItMadeForTheSameDocument)
{
    const Profile profile(dir / "profile");
    for (const char* folder : {"a", "b"})
        fs::create_directories(dir / folder);
    const fs::path a = fs::canonical(dir / "a") / "x.txt", pdf = fs::canonical(dir / "work") / "x.txt.pdf";
    std::ofstream(a) << "Words from a\n";
    std::ofstream(dir / "b" / "x.txt") << "Words from b\n";
    ProgramRun run = Print(a.string(), profile);
    ASSERT_EQ(run.status, 0) << run.err;
    std::ofstream(a) << "New words from a\n";
    run = Print(a.string(), profile);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Joined(PdfWords(pdf)), "New words from a");

    const std::string made = ReadAll(pdf);
    run = Print("../b/x.txt", profile);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.find("MessageBox"), std::string::npos) << run.err; // the reason is the one message
    EXPECT_NE(run.err.find(pdf.string() + " was printed from " + a.string()), std::string::npos) << run.err;
    EXPECT_EQ(ReadAll(pdf), made);

    std::ofstream(dir / "work" / "y.txt.pdf") << "the user's";
    std::ofstream(dir / "a" / "y.txt") << "Words\n";
    run = Print("../a/y.txt", profile);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.find("MessageBox"), std::string::npos) << run.err; // the reason is the one message
    EXPECT_NE(run.err.find("y.txt.pdf exists and was not printed from"), std::string::npos) << run.err;
    EXPECT_EQ(ReadAll(dir / "work" / "y.txt.pdf"), "the user's");
}

// A document whose chart part is damaged prints the rest; standard error names the part, and
// the print ends with 1: its PDF is not the whole document (it ended with 0).
TEST_F(FirstRun, APrintThatLeftContentOutNamesItAndEndsWithOne)
{
    if (!HaveProgram("/usr/bin/python3"))
        GTEST_SKIP() << "/usr/bin/python3 is missing";
    const Profile profile(dir / "profile");
    const struct {
        const char* name;
        const char* damage;
    } cases[] = {{"sound.docx", "none"}, {"cut-chart.docx", "cut"}, {"xml-chart.docx", "xml"}, {"deflate-chart.docx", "deflate"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteDamagedPackage(dir / "work" / c.name, "docx", c.damage, "word/charts/chart1.xml")) << c.name;
        const ProgramRun run = Print(c.name, profile);
        const std::string words = Joined(PdfWords(dir / "work" / (std::string(c.name) + ".pdf")));
        EXPECT_NE(words.find("Kept words of the document"), std::string::npos) << c.name << ": " << words;
        EXPECT_NE(words.find("Words after the chart"), std::string::npos) << c.name << ": " << words;
        if (std::string(c.damage) == "none") {
            EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
            EXPECT_NE(words.find("Quarterly sales"), std::string::npos) << c.name << ": the chart is missing: " << words;
            EXPECT_EQ(run.err.find("left out"), std::string::npos) << c.name << ": " << run.err;
            continue;
        }
        EXPECT_EQ(run.status, 1) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find("/word/charts/chart1.xml could not be read and was left out"), std::string::npos)
            << c.name << ": " << run.err;
        EXPECT_NE(run.err.find("The print of \"" + std::string(c.name) + "\" is incomplete"), std::string::npos)
            << c.name << ": " << run.err;
        EXPECT_EQ(words.find("Quarterly sales"), std::string::npos) << c.name << ": " << words;
    }
}

// pdfinfo's page count of a PDF; 0 without one.
int PdfPages(const fs::path& pdf)
{
    const fs::path info = pdf.string() + ".info";
    if (std::system(("/usr/bin/pdfinfo '" + pdf.string() + "' >'" + info.string() + "' 2>/dev/null").c_str()) != 0)
        return 0;
    const std::string text = ReadAll(info);
    const size_t at = text.find("Pages:");
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 6);
}

// Inputs whose layout grew faster than their text: each took from half a minute to several
// minutes to print (one page a form feed or 47 empty lines walked every page before it; the
// parser compared each attribute with all before it). Each prints whole.
TEST_F(FirstRun, LongRunsOfBreaksLinesAndAttributesPrintWhole)
{
    if (!HaveProgram("/usr/bin/pdfinfo"))
        GTEST_SKIP() << "/usr/bin/pdfinfo is missing (poppler-utils)";
    struct Case {
        std::string name, bytes;
        int pages;
        std::vector<std::string> first, last; // the first and last words printed
        size_t words;
    };
    std::string feeds = "p1";
    for (int i = 2; i <= 20001; ++i)
        feeds += "\fp" + std::to_string(i);
    std::string attributes = "<html><body><p";
    for (int i = 0; i < 100000; ++i)
        attributes += " a" + std::to_string(i) + "=\"v" + std::to_string(i) + "\"";
    attributes += ">Hello world</p></body></html>";
    const Case cases[] = {
        // 20,000 form feeds: a page each, with its number on it.
        {"feeds.txt", feeds, 20001, {"p1", "p2"}, {"p20000", "p20001"}, 20001},
        // 500,000 empty lines between two words: 47 lines a page.
        {"lines.txt", "first" + std::string(500000, '\n') + "last", 10639, {"first"}, {"last"}, 2},
        // One paragraph of 100,000 attributes.
        {"attributes.html", attributes, 1, {"Hello"}, {"world"}, 2},
    };
    const Profile profile(dir / "profile");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir / "work" / c.name, std::ios::binary) << c.bytes;
        const ProgramRun run = Print(c.name, profile);
        ASSERT_EQ(run.status, 0) << run.err;
        const fs::path pdf = dir / "work" / (c.name + ".pdf");
        EXPECT_EQ(PdfPages(pdf), c.pages);
        const std::vector<std::string> words = PdfWords(pdf);
        ASSERT_EQ(words.size(), c.words);
        EXPECT_EQ(std::vector<std::string>(words.begin(), words.begin() + long(c.first.size())), c.first);
        EXPECT_EQ(std::vector<std::string>(words.end() - long(c.last.size()), words.end()), c.last);
        fs::remove(pdf);
    }
}

// Text files past what the word processor reads are refused at once, with the reason, before
// they are read (a paragraph of 200 MB took minutes and gigabytes and printed nothing). The files
// have holes: nothing of them is stored.
TEST_F(FirstRun, TextFilesPastTheLimitAreRefusedWithTheReason)
{
    struct Case {
        const char* name;
        const char* head;
    };
    const Case cases[] = {
        {"paragraph.txt", "one paragraph "},
        {"line.rtf", "{\\rtf1\\ansi one line "},
        {"wide.txt", "\xFF\xFE"},
    };
    const Profile profile(dir / "profile");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "work" / c.name;
        std::ofstream(file, std::ios::binary) << c.head;
        fs::resize_file(file, 200u << 20);
        const ProgramRun run = Print(c.name, profile);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(std::string(c.name) + " could not be read: it is too large (209715200 bytes"),
                  std::string::npos)
            << run.err;
        EXPECT_FALSE(fs::exists(file.string() + ".pdf"));
    }
}

} // namespace
