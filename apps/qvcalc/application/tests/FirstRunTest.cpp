// A user's first runs of the spreadsheet: the built program, started as a user starts it
// (build/bin/qvcalc /p FILE), on workbooks other programs wrote, on a profile that no installer,
// sample writer or earlier run prepared; then a second start on the same profile.
#include "libs/qvcore/tests/DamagedPackages.h"
#include "libs/qvcore/tests/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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
              ("qvcalc-firstrun-" + std::to_string(::getpid()) + "-" +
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
    // A workbook whose first column holds `cells`, written by openpyxl (.xlsx) or xlwt (.xls).
    bool PeerWorkbook(const fs::path& path, const std::vector<std::string>& cells)
    {
        std::vector<std::string> args{path.string()};
        args.insert(args.end(), cells.begin(), cells.end());
        if (path.extension() == ".xls")
            return RunPython("import sys, xlwt\n"
                             "b = xlwt.Workbook()\n"
                             "s = b.add_sheet('Sheet1')\n"
                             "s.header_str = b''\n"
                             "s.footer_str = b''\n"
                             "for i, c in enumerate(sys.argv[2:]):\n"
                             "    s.write(i, 0, c)\n"
                             "b.save(sys.argv[1])\n",
                             args);
        return RunPython("import sys, openpyxl\n"
                         "b = openpyxl.Workbook()\n"
                         "for i, c in enumerate(sys.argv[2:]):\n"
                         "    b.active.cell(row=i + 1, column=1, value=c)\n"
                         "b.save(sys.argv[1])\n",
                         args);
    }

    const std::string program = std::string(QV_BIN_DIR) + "/qvcalc";
    fs::path dir;
};

// The first start prints the peer's workbook; the second start, which changes nothing the
// first did not, moves each registry store file into place at most once.
TEST_F(FirstRun, PeerWorkbookPrintsOnAFreshProfileAndTheSecondStartWritesTheStoreAtMostOnce)
{
    struct Case {
        const char* file;
        const char* module; // the peer's Python module
    } cases[] = {{"budget.xlsx", "openpyxl"}, {"budget.xls", "xlwt"}};
    const std::vector<std::string> cells = {"Budget", "for", "the", "first", "run"};
    for (const Case& c : cases) {
        if (!HavePythonModules(c.module)) {
            std::printf("%s: python3-%s is missing, not checked\n", c.file, c.module);
            continue;
        }
        ASSERT_TRUE(PeerWorkbook(dir / "work" / c.file, cells)) << c.file;
        const Profile profile(dir / (std::string("profile-") + c.file));
        const ProgramRun first = Print(c.file, profile);
        EXPECT_EQ(first.status, 0) << c.file << ": " << first.err;
        const fs::path pdf = dir / "work" / (std::string(c.file) + ".pdf");
        EXPECT_EQ(Joined(PdfWords(pdf)), "Budget for the first run") << c.file;
        fs::remove(pdf);

        const ProgramRun second = Print(c.file, profile);
        EXPECT_EQ(second.status, 0) << c.file << ": " << second.err;
        EXPECT_EQ(Joined(PdfWords(pdf)), "Budget for the first run") << c.file;
        int writes = 0;
        for (const auto& [file, n] : second.storeWrites) {
            EXPECT_LE(n, 1) << c.file << ": " << file << " written " << n << " times by the second start";
            writes += n;
        }
        RecordProperty(std::string("second_start_store_writes_") + c.module, writes);
    }
}

// The default value of `key` in a registry store file's text (UTF-16 as hexadecimal, the
// terminator included), "" when the key has none.
std::string StoreDefaultValue(const std::string& store, const std::string& key)
{
    const size_t k = store.find(" " + key + "\n");
    if (k == std::string::npos)
        return {};
    const size_t line = store.find('\n', k) + 1;
    if (store.compare(line, 7, "V 1 : :") != 0)
        return {};
    const size_t from = line + 7, end = store.find('\n', from);
    return store.substr(from, end - from);
}

std::string Utf16Hex(const std::string& ascii)
{
    std::string out;
    char digits[8];
    for (const char c : ascii + '\0') {
        std::snprintf(digits, sizeof digits, "%02x00", unsigned(static_cast<unsigned char>(c)));
        out += digits;
    }
    return out;
}

// The first start on a fresh profile registers the drawing server beside the program, the second
// finds it registered; a registration an older program left elsewhere is made again.
TEST_F(FirstRun, TheFirstStartRegistersTheServersAndAStartRenewsOnesRegisteredElsewhere)
{
    if (!HavePythonModules("openpyxl"))
        GTEST_SKIP() << "python3-openpyxl is missing";
    if (!fs::exists(std::string(QV_BIN_DIR) + "/libqvdraw.so"))
        GTEST_SKIP() << "the drawing server is not built";
    std::string beside = std::string(QV_BIN_DIR) + "/libqvdraw.so";
    std::replace(beside.begin(), beside.end(), '/', '\\');
    const std::string key = "\\CLSID\\{3E3402BF-B779-4036-8A3F-8155EE6ABB67}\\InprocServer32"; // an auto shape
    ASSERT_TRUE(PeerWorkbook(dir / "work" / "shapes.xlsx", {"Shapes"}));
    const Profile profile(dir / "profile");
    const fs::path store = profile.StoreFolder() / "registry-hkcr.dat";
    const struct {
        const char* name;
        std::string left; // what the profile's registration names before the start; empty: as it is
    } cases[] = {
        {"first start", ""},
        {"second start", ""},
        {"an older program's folder", Utf16Hex("\\opt\\orvanta-4\\libqvdraw.so")},
        {"a folder that is gone", Utf16Hex("\\no such folder\\libqvdraw.so")},
    };
    for (const auto& c : cases) {
        if (!c.left.empty()) {
            // Every class of the server, as the older program's registration of it wrote them.
            std::string text = ReadAll(store);
            const std::string was = ":" + Utf16Hex(beside) + "\n", now = ":" + c.left + "\n";
            int classes = 0;
            for (size_t at = text.find(was); at != std::string::npos; at = text.find(was, at + now.size())) {
                text.replace(at, was.size(), now);
                ++classes;
            }
            ASSERT_GE(classes, 2) << c.name;
            std::ofstream(store, std::ios::binary | std::ios::trunc) << text;
        }
        const ProgramRun run = Print("shapes.xlsx", profile);
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
        EXPECT_EQ(StoreDefaultValue(ReadAll(store), key), Utf16Hex(beside)) << c.name;
        EXPECT_EQ(Joined(PdfWords(dir / "work" / "shapes.xlsx.pdf")), "Shapes") << c.name;
    }
}

// An open that fails says why on standard error, names the file and ends with status 1; the
// file is left as it was and no PDF is written.
TEST_F(FirstRun, AFailedOpenSaysWhyAndEndsWithOne)
{
    const Profile profile(dir / "profile");
    struct Case {
        const char* name;
        std::string bytes; // empty: no such file
    } cases[] = {
        {"missing.xlsx", ""},
        {"damaged.xlsx", std::string("PK\x03\x04", 4) + "not a package at all"},
        {"damaged.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\x01')},
    };
    for (const Case& c : cases) {
        const fs::path file = dir / "work" / c.name;
        if (!c.bytes.empty())
            std::ofstream(file, std::ios::binary) << c.bytes;
        const ProgramRun run = Print(c.name, profile);
        EXPECT_EQ(run.status, 1) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(c.name), std::string::npos) << c.name << " is not named in: " << run.err;
        EXPECT_TRUE(NoRawPlaceholder(run.err)) << run.err;
        EXPECT_FALSE(fs::exists(file.string() + ".pdf")) << c.name;
        if (!c.bytes.empty()) {
            EXPECT_EQ(ReadAll(file), c.bytes) << c.name << " was changed";
        }
    }
}

// Printing reads the workbook and nothing more: whether the open succeeds or fails, every kind of
// file the program opens keeps its bytes and its time.
TEST_F(FirstRun, PrintingAndFailedOpensLeaveTheFileAsItWas)
{
    const Profile profile(dir / "profile");
    struct Case {
        std::string name, bytes;
    };
    std::vector<Case> cases = {
        {"sums.csv", "a,b\n1,2\n=A2+B2,3\n"},
        {"empty.csv", ""},
        {"sums.txt", "a\tb\n1\t2\n"},
        {"sums.prn", "a   b\n1   2\n"},
        {"empty.wk1", ""},
        {"damaged.wk1", std::string("\x00\x00\x02\x00\x06\x04\xff\xff", 8)},
        {"empty.wb3", ""},
    };
    for (const char* ext : {"qzs", "qxt", "qvw", "qv2", "xls"}) {
        cases.push_back({std::string("empty.") + ext, ""});
        cases.push_back({std::string("damaged.") + ext, DamagedCompoundFile()});
        cases.push_back({std::string("half.") + ext, DamagedCompoundFile().substr(0, 300)});
    }
    for (const char* ext : {"xlsx", "xlsm"}) {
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
        {"sums.csv", "a,b\n1,2\n=A2+B2,3\n", 0},
        {"damaged.xls", DamagedCompoundFile(), 1},
        {"damaged.xlsx", DamagedPackage(), 1},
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

// The PDF is named after the workbook's whole file name, however long, with spaces and letters
// beyond ASCII; two names that start alike print to two files, and a workbook named like
// another's PDF leaves that file alone.
TEST_F(FirstRun, ThePdfTakesTheWorkbooksWholeName)
{
    if (!HavePythonModules("openpyxl"))
        GTEST_SKIP() << "python3-openpyxl is missing";
    const std::string unrelated = "a PDF that no print made";
    std::ofstream(dir / "work" / "Report.pdf") << unrelated;
    const Profile profile(dir / "profile");
    const std::vector<std::string> names = {
        "a rather long workbook file name, first.xlsx",
        "a rather long workbook file name, second.xlsx",
        "Grüße aus Köln – Übersicht.xlsx",
        "Report.pdf.xlsx",
    };
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(PeerWorkbook(dir / "work" / names[i], {"Sheet", "number", std::to_string(i + 1)}));
        const ProgramRun run = Print(names[i], profile);
        EXPECT_EQ(run.status, 0) << names[i] << ": " << run.err;
    }
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(Joined(PdfWords(dir / "work" / (names[i] + ".pdf"))), "Sheet number " + std::to_string(i + 1))
            << names[i];
    EXPECT_EQ(ReadAll(dir / "work" / "Report.pdf"), unrelated);
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir / "work"))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, names.size() * 2 + 1);
}

// Two workbooks of one name in two folders, printed from a third: the PDF is replaced by its own
// workbook's next print only; the other's print ends with 1, names the PDF and why on standard
// error, and the PDF keeps its bytes.
TEST_F(FirstRun, APrintReplacesOnlyThePdfItMadeForTheSameWorkbook)
{
    const Profile profile(dir / "profile");
    for (const char* folder : {"a", "b"})
        fs::create_directories(dir / folder);
    const fs::path a = fs::canonical(dir / "a") / "x.csv", pdf = fs::canonical(dir / "work") / "x.csv.pdf";
    std::ofstream(a) << "Apples,1\n";
    std::ofstream(dir / "b" / "x.csv") << "Pears,2\n";
    ProgramRun run = Print(a.string(), profile);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string first = ReadAll(pdf);
    std::ofstream(a) << "Apples,1\nPlums,3\n";
    run = Print(a.string(), profile);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string made = ReadAll(pdf);
    EXPECT_NE(made, first);

    run = Print("../b/x.csv", profile);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.find("MessageBox"), std::string::npos) << run.err; // the reason is the one message
    EXPECT_NE(run.err.find(pdf.string() + " was printed from " + a.string()), std::string::npos) << run.err;
    EXPECT_EQ(ReadAll(pdf), made);
}

// A workbook whose chart or drawing part is damaged, or whose rows run past the sheet's last
// row, prints the rest; standard error names what was left out, and the print ends with 1: its
// PDF is not the whole workbook (they printed with 0 and, but for the rows, not a word).
TEST_F(FirstRun, APrintThatLeftContentOutNamesItAndEndsWithOne)
{
    if (!HaveProgram("/usr/bin/python3"))
        GTEST_SKIP() << "/usr/bin/python3 is missing";
    const Profile profile(dir / "profile");
    const struct {
        const char* name;
        const char* kind;
        const char* damage;
        const char* part;
        std::vector<std::string> said; // on standard error; none: nothing was left out
    } cases[] = {
        {"sound.xlsx", "xlsx", "none", "", {}},
        {"cut-chart.xlsx", "xlsx", "cut", "xl/charts/chart1.xml", {"A chart on sheet Sheet1 (/xl/charts/chart1.xml) was left out"}},
        {"xml-chart.xlsx", "xlsx", "xml", "xl/charts/chart1.xml", {"A chart on sheet Sheet1 (/xl/charts/chart1.xml) was left out"}},
        {"deflate-chart.xlsx", "xlsx", "deflate", "xl/charts/chart1.xml",
         {"A chart on sheet Sheet1 (/xl/charts/chart1.xml) was left out: it is damaged in the package"}},
        {"cut-drawing.xlsx", "xlsx", "cut", "xl/drawings/drawing1.xml",
         {"The drawing on sheet Sheet1 (/xl/drawings/drawing1.xml) is damaged; what follows the damage was left out"}},
        {"xml-drawing.xlsx", "xlsx", "xml", "xl/drawings/drawing1.xml",
         {"The drawing on sheet Sheet1 (/xl/drawings/drawing1.xml) is damaged; what follows the damage was left out"}},
        {"deflate-drawing.xlsx", "xlsx", "deflate", "xl/drawings/drawing1.xml",
         {"The drawing on sheet Sheet1 (/xl/drawings/drawing1.xml) was left out: it is damaged in the package"}},
        {"rows.xlsx", "rows", "none", "", {"(65,536); 34,464 rows were not opened."}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteDamagedPackage(dir / "work" / c.name, c.kind, c.damage, c.part)) << c.name;
        const ProgramRun run = Print(c.name, profile);
        const std::string words = Joined(PdfWords(dir / "work" / (std::string(c.name) + ".pdf")));
        EXPECT_NE(words.find("North 1 South 2 East 3 Kept words of the sheet"), std::string::npos) << c.name << ": " << words;
        if (c.said.empty()) {
            EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
            EXPECT_NE(words.find("Quarterly sales"), std::string::npos) << c.name << ": the chart is missing: " << words;
            EXPECT_EQ(run.err.find("left out"), std::string::npos) << c.name << ": " << run.err;
            continue;
        }
        EXPECT_EQ(run.status, 1) << c.name << ": " << run.err;
        for (const std::string& line : c.said)
            EXPECT_NE(run.err.find(line), std::string::npos) << c.name << ": \"" << line << "\" is not said in: " << run.err;
        EXPECT_NE(run.err.find("The print of \"" + std::string(c.name) + "\" is incomplete"), std::string::npos)
            << c.name << ": " << run.err;
        EXPECT_EQ(words.find("Quarterly sales"), std::string::npos) << c.name << ": " << words;
    }
}

// An Excel 97-2003 workbook whose chart's records are damaged prints what is intact; standard
// error says what of which chart was passed over, and the print ends with 1 (it ended with 0).
TEST_F(FirstRun, AnExcelWorkbookWithADamagedChartNamesWhatWasPassedOverAndEndsWithOne)
{
    if (!HaveProgram("/usr/bin/python3") || !HaveProgram("/usr/bin/soffice"))
        GTEST_SKIP() << "/usr/bin/python3 or /usr/bin/soffice is missing";
    ASSERT_TRUE(WriteDamagedPackage(dir / "work" / "chart.xlsx", "xlsx", "none"));
    ASSERT_TRUE(LibreOfficeConvert(dir / "work" / "chart.xlsx", "xls", dir / "lo"));
    // The chart's substream starts with a BOF of type 0x20; the records after its first few
    // become bytes of 0xFF, a record that claims more than the stream holds.
    std::string bytes = ReadAll(dir / "work" / "chart.xls");
    const size_t bof = bytes.find(std::string("\x09\x08\x10\x00\x00\x06\x20\x00", 8));
    ASSERT_NE(bof, std::string::npos);
    ASSERT_LT(bof + 200, bytes.size());
    std::fill(bytes.begin() + long(bof) + 20, bytes.begin() + long(bof) + 200, '\xFF');
    std::ofstream(dir / "work" / "damaged-chart.xls", std::ios::binary) << bytes;
    const ProgramRun run = Print("damaged-chart.xls", Profile(dir / "profile"));
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("Passed over: a chart on sheet Sheet1: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("were passed over"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("The print of \"damaged-chart.xls\" is incomplete"), std::string::npos) << run.err;
    EXPECT_NE(Joined(PdfWords(dir / "work" / "damaged-chart.xls.pdf")).find("Kept words of the sheet"), std::string::npos);
}

// A text file read only in part prints what was read; standard error says what was left out,
// and the print ends with 1 (it ended with 0).
TEST_F(FirstRun, ATextFileReadInPartSaysWhatWasLeftOutAndEndsWithOne)
{
    const Profile profile(dir / "profile");
    const std::string deep = std::string(300, '(') + "1" + std::string(300, ')');
    const struct {
        const char* name;
        std::string bytes;
        const char* said;
        const char* printed;
    } cases[] = {
        {"stop.csv", std::string("Kept,words\nof,the\n\x00\x01" "binary,x\nlater,words\n", 41),
         "stop.csv: reading stopped at line 3 (byte 18), at a character that is not text. The cells before it were read.",
         "Kept of words the"},
        {"deep.csv", "Kept,words\n=" + deep + ",x\nlater,words\n",
         "deep.csv: the field in cell A2 could not be entered and was left out: it is a formula nested 300 levels deep",
         "Kept later words x words"},
    };
    for (const auto& c : cases) {
        std::ofstream(dir / "work" / c.name, std::ios::binary) << c.bytes;
        const ProgramRun run = Print(c.name, profile);
        EXPECT_EQ(run.status, 1) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find("The print of \"" + std::string(c.name) + "\" is incomplete"), std::string::npos)
            << c.name << ": " << run.err;
        EXPECT_EQ(Joined(PdfWords(dir / "work" / (std::string(c.name) + ".pdf"))), c.printed) << c.name;
    }
}

} // namespace
