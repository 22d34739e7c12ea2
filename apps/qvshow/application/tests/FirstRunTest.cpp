// A user's first runs of the presentation program: the built program, started as a user starts
// it (build/bin/qvshow /p FILE), on presentations LibreOffice wrote, on a profile that no
// installer, sample writer or earlier run prepared; then a second start on the same profile.
#include "libs/qvcore/tests/DamagedPackages.h"
#include "libs/qvcore/tests/ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace qvtest;

namespace {

// One slide of a title and a rectangle, as a flat ODF presentation LibreOffice converts.
std::string FlatPresentation(const std::string& words)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:automatic-styles><style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="21cm" style:print-orientation="landscape"/></style:page-layout></office:automatic-styles>
 <office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
 <office:body><office:presentation><draw:page draw:name="one" draw:master-page-name="Default">
  <draw:frame svg:x="2cm" svg:y="1cm" svg:width="24cm" svg:height="3cm"><draw:text-box><text:p>)" +
           words + R"(</text:p></draw:text-box></draw:frame>
  <draw:rect svg:x="2cm" svg:y="12cm" svg:width="6cm" svg:height="3cm"/>
 </draw:page></office:presentation></office:body></office:document>
)";
}

class FirstRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("qvshow-firstrun-" + std::to_string(::getpid()) + "-" +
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
    // LibreOffice's .pptx or .ppt of a one-slide presentation showing `words`, named `name`.
    bool PeerPresentation(const std::string& name, const std::string& words)
    {
        const fs::path source = dir / "lo" / "talk.fodp";
        fs::create_directories(source.parent_path());
        std::ofstream(source) << FlatPresentation(words);
        const std::string format = fs::path(name).extension().string().substr(1);
        if (!LibreOfficeConvert(source, format, dir / "lo-profile"))
            return false;
        fs::copy_file(dir / "lo" / ("talk." + format), dir / "work" / name, fs::copy_options::overwrite_existing);
        return true;
    }

    const std::string program = std::string(QV_BIN_DIR) + "/qvshow";
    fs::path dir;
};

// The first start prints the peer's presentation (its in-process servers registered by the
// program); the second start, which changes nothing the first did not, moves each registry
// store file into place at most once.
TEST_F(FirstRun, PeerPresentationPrintsOnAFreshProfileAndTheSecondStartWritesTheStoreAtMostOnce)
{
    if (!HaveProgram("/usr/bin/soffice"))
        GTEST_SKIP() << "/usr/bin/soffice is missing: no peer presentation";
    for (const char* file : {"talk.pptx", "talk.ppt"}) {
        ASSERT_TRUE(PeerPresentation(file, "Annual review")) << file;
        const Profile profile(dir / (std::string("profile-") + file));
        const ProgramRun first = Print(file, profile);
        EXPECT_EQ(first.status, 0) << file << ": " << first.err;
        const fs::path pdf = dir / "work" / (std::string(file) + ".pdf");
        EXPECT_EQ(Joined(PdfWords(pdf)), "Annual review") << file;
        fs::remove(pdf);

        const ProgramRun second = Print(file, profile);
        EXPECT_EQ(second.status, 0) << file << ": " << second.err;
        EXPECT_EQ(Joined(PdfWords(pdf)), "Annual review") << file;
        int writes = 0;
        for (const auto& [store, n] : second.storeWrites) {
            EXPECT_LE(n, 1) << file << ": " << store << " written " << n << " times by the second start";
            writes += n;
        }
        RecordProperty(std::string("second_start_store_writes_") + fs::path(file).extension().string().substr(1),
                       writes);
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
        {"missing.pptx", ""},
        {"damaged.pptx", std::string("PK\x03\x04", 4) + "not a package at all"},
        {"damaged.ppt", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\x01')},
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

// Printing reads the presentation and nothing more: whether the open succeeds (an empty .ppt is a
// new presentation) or fails, every kind of file the program opens keeps its bytes and its time.
TEST_F(FirstRun, PrintingAndFailedOpensLeaveTheFileAsItWas)
{
    const Profile profile(dir / "profile");
    struct Case {
        std::string name, bytes;
    };
    std::vector<Case> cases;
    for (const char* ext : {"ppt", "pot", "pps"}) {
        cases.push_back({std::string("empty.") + ext, ""});
        cases.push_back({std::string("damaged.") + ext, DamagedCompoundFile()});
        cases.push_back({std::string("text.") + ext, "just some text"});
    }
    for (const char* ext : {"pptx", "ppsx", "potx", "pptm", "ppsm", "potm"}) {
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
    struct Case {
        std::string name;
        int status;
    };
    std::vector<Case> cases;
    std::ofstream(dir / "work" / "damaged.ppt", std::ios::binary) << DamagedCompoundFile();
    cases.push_back({"damaged.ppt", 1});
    std::ofstream(dir / "work" / "damaged.pptx", std::ios::binary) << DamagedPackage();
    cases.push_back({"damaged.pptx", 1});
    // A deck LibreOffice wrote, which prints.
    if (HaveProgram("/usr/bin/soffice") && PeerPresentation("talk.pptx", "Quarterly talk"))
        cases.push_back({"talk.pptx", 0});
    const Profile profile(dir / "profile");
    const fs::path home = dir / "home", tmp = dir / "tmp";
    fs::create_directories(home);
    fs::create_directories(tmp);
    const ScopedEnvironment env({{"HOME", home.string()}, {"TMPDIR", tmp.string()}});
    for (const Case& c : cases) {
        const ProgramRun run = Print(c.name, profile);
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
        EXPECT_EQ(ListingOf(home), "") << c.name;
        EXPECT_EQ(ListingOf(tmp), "") << c.name;
    }
}

// The PDF is named after the presentation's whole file name, however long, with spaces and
// letters beyond ASCII; two names that start alike print to two files, and a presentation named
// like another's PDF leaves that file alone.
TEST_F(FirstRun, ThePdfTakesThePresentationsWholeName)
{
    if (!HaveProgram("/usr/bin/soffice"))
        GTEST_SKIP() << "/usr/bin/soffice is missing: no peer presentation";
    ASSERT_TRUE(PeerPresentation("talk.pptx", "Quarterly talk"));
    const std::string unrelated = "a PDF that no print made";
    std::ofstream(dir / "work" / "Report.pdf") << unrelated;
    const Profile profile(dir / "profile");
    const std::vector<std::string> names = {
        "a rather long presentation file name, first.pptx",
        "a rather long presentation file name, second.pptx",
        "Grüße aus Köln – Übersicht.pptx",
        "Report.pdf.pptx",
    };
    for (const std::string& name : names) {
        fs::copy_file(dir / "work" / "talk.pptx", dir / "work" / name);
        const ProgramRun run = Print(name, profile);
        EXPECT_EQ(run.status, 0) << name << ": " << run.err;
        EXPECT_EQ(Joined(PdfWords(dir / "work" / (name + ".pdf"))), "Quarterly talk") << name;
    }
    EXPECT_EQ(ReadAll(dir / "work" / "Report.pdf"), unrelated);
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir / "work"))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, names.size() * 2 + 2); // and talk.pptx
}

// Two presentations of one name in two folders, printed from a third: the PDF is replaced by its
// own presentation's next print only; the other's print ends with 1, names the PDF and why on
// standard error, and the PDF keeps its bytes.
TEST_F(FirstRun, APrintReplacesOnlyThePdfItMadeForTheSamePresentation)
{
    if (!HaveProgram("/usr/bin/soffice"))
        GTEST_SKIP() << "/usr/bin/soffice is missing: no peer presentation";
    ASSERT_TRUE(PeerPresentation("talk.pptx", "Quarterly talk"));
    const Profile profile(dir / "profile");
    for (const char* folder : {"a", "b"}) {
        fs::create_directories(dir / folder);
        fs::copy_file(dir / "work" / "talk.pptx", dir / folder / "x.pptx");
    }
    const fs::path a = fs::canonical(dir / "a") / "x.pptx", pdf = fs::canonical(dir / "work") / "x.pptx.pdf";
    ProgramRun run = Print(a.string(), profile);
    ASSERT_EQ(run.status, 0) << run.err;
    run = Print(a.string(), profile);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string made = ReadAll(pdf);
    EXPECT_EQ(Joined(PdfWords(pdf)), "Quarterly talk");

    run = Print("../b/x.pptx", profile);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.find("MessageBox"), std::string::npos) << run.err; // the reason is the one message
    EXPECT_NE(run.err.find(pdf.string() + " was printed from " + a.string()), std::string::npos) << run.err;
    EXPECT_EQ(ReadAll(pdf), made);
}

// A presentation whose chart or diagram part is damaged, or with a slide that cannot be read,
// prints the rest; standard error names what was left out, and the print ends with 1: its PDF
// is not the whole presentation (they printed with 0 and, but for the slide, not a word).
TEST_F(FirstRun, APrintThatLeftContentOutNamesItAndEndsWithOne)
{
    if (!HaveProgram("/usr/bin/python3"))
        GTEST_SKIP() << "/usr/bin/python3 is missing";
    const Profile profile(dir / "profile");
    const std::string chart = "A chart on slide 2 (/ppt/charts/chart1.xml) was left out";
    const std::string diagram = "A diagram on slide 3 (/ppt/diagrams/drawing1.xml) was left out";
    const struct {
        const char* name;
        const char* damage;
        const char* part;
        std::string said; // on standard error; empty: nothing was left out
        std::string kept; // the slides' words that print
    } cases[] = {
        {"sound.pptx", "none", "", "",
         "Opening slide words Chart slide words Quarterly sales|Diagram slide words Diagram box words"},
        {"cut-chart.pptx", "cut", "ppt/charts/chart1.xml", chart, "Opening slide words Chart slide words Diagram slide words Diagram box words"},
        {"xml-chart.pptx", "xml", "ppt/charts/chart1.xml", chart, "Opening slide words Chart slide words Diagram slide words Diagram box words"},
        {"deflate-chart.pptx", "deflate", "ppt/charts/chart1.xml", chart + ": it is damaged in the package",
         "Opening slide words Chart slide words Diagram slide words Diagram box words"},
        {"cut-diagram.pptx", "cut", "ppt/diagrams/drawing1.xml", diagram, "Opening slide words Chart slide words Quarterly sales|Diagram slide words"},
        {"xml-diagram.pptx", "xml", "ppt/diagrams/drawing1.xml", diagram, "Opening slide words Chart slide words Quarterly sales|Diagram slide words"},
        {"deflate-diagram.pptx", "deflate", "ppt/diagrams/drawing1.xml", diagram + ": it is damaged in the package",
         "Opening slide words Chart slide words Quarterly sales|Diagram slide words"},
        {"xml-slide.pptx", "xml", "ppt/slides/slide2.xml", "Slide 2 (/ppt/slides/slide2.xml) was left out",
         "Opening slide words Diagram slide words Diagram box words"},
        {"deflate-slide.pptx", "deflate", "ppt/slides/slide2.xml", "Slide 2 (/ppt/slides/slide2.xml) was left out",
         "Opening slide words Diagram slide words Diagram box words"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteDamagedPackage(dir / "work" / c.name, "pptx", c.damage, c.part)) << c.name;
        const ProgramRun run = Print(c.name, profile);
        const std::string words = Joined(PdfWords(dir / "work" / (std::string(c.name) + ".pdf")));
        // The words before a "|" and after it, each in order (a chart's axis labels lie between).
        const std::string kept = c.kept.substr(0, c.kept.find('|'));
        EXPECT_NE(words.find(kept), std::string::npos) << c.name << ": " << words;
        if (c.kept.find('|') != std::string::npos) {
            EXPECT_NE(words.find(c.kept.substr(c.kept.find('|') + 1)), std::string::npos) << c.name << ": " << words;
        }
        if (c.said.empty()) {
            EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
            EXPECT_EQ(run.err.find("left out"), std::string::npos) << c.name << ": " << run.err;
            continue;
        }
        EXPECT_EQ(run.status, 1) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << c.name << ": \"" << c.said << "\" is not said in: " << run.err;
        EXPECT_NE(run.err.find("The print of \"" + std::string(c.name) + "\" is incomplete"), std::string::npos)
            << c.name << ": " << run.err;
    }
}

// A PowerPoint 97-2003 presentation whose chart's picture does not inflate prints its other
// slides and words; standard error names the picture, and the print ends with 1 (it ended with
// 0, the chart gone without a word).
TEST_F(FirstRun, APowerPointFileWithAPictureThatDoesNotInflateNamesItAndEndsWithOne)
{
    if (!HaveProgram("/usr/bin/python3") || !HaveProgram("/usr/bin/soffice"))
        GTEST_SKIP() << "/usr/bin/python3 or /usr/bin/soffice is missing";
    fs::create_directories(dir / "lo");
    ASSERT_TRUE(WriteDamagedPackage(dir / "lo" / "deck.pptx", "pptx", "none"));
    ASSERT_TRUE(LibreOfficeConvert(dir / "lo" / "deck.pptx", "ppt", dir / "lo-profile"));
    std::string bytes = ReadAll(dir / "lo" / "deck.ppt");
    std::ofstream(dir / "work" / "sound.ppt", std::ios::binary) << bytes;
    const Profile profile(dir / "profile");
    ProgramRun run = Print("sound.ppt", profile);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(Joined(PdfWords(dir / "work" / "sound.ppt.pdf")).find("Chart slide words Quarterly sales"), std::string::npos);
    // The chart's picture: an EMF record (instance 0x3D4, type 0xF01A) of the "Pictures" stream;
    // the first byte of its deflated data after the zlib header becomes a block of the reserved
    // type.
    const size_t blip = bytes.find(std::string("\x40\x3D\x1A\xF0", 4));
    ASSERT_NE(blip, std::string::npos);
    const size_t data = blip + 8 + 16 + 34;
    ASSERT_LT(data + 2, bytes.size());
    ASSERT_EQ(bytes.substr(data, 1), "\x78");
    bytes[data + 2] = '\x07';
    std::ofstream(dir / "work" / "damaged.ppt", std::ios::binary) << bytes;
    run = Print("damaged.ppt", profile);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("Picture 1 of the file's pictures (an EMF picture) was left out: its compressed data do not inflate."),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("The print of \"damaged.ppt\" is incomplete"), std::string::npos) << run.err;
    const std::string words = Joined(PdfWords(dir / "work" / "damaged.ppt.pdf"));
    EXPECT_NE(words.find("Opening slide words Chart slide words Diagram slide words"), std::string::npos) << words;
}

} // namespace

// A presentation whose diagram the file holds no drawing of (its drawing part holds no shapes,
// as some writers leave it, or the package has none) prints its other slides; standard error
// names the diagram, and the print ends with 1 (it ended with 0, the diagram gone unsaid).
TEST_F(FirstRun, ADiagramWithoutItsDrawingIsNamedAndThePrintEndsWithOne)
{
    if (!HaveProgram("/usr/bin/python3"))
        GTEST_SKIP() << "/usr/bin/python3 is missing";
    const Profile profile(dir / "profile");
    // Copies the package; "empty" writes the drawing part without its shapes, "none" leaves it
    // and the slide's relationship to it out.
    static const char* const script = R"py(
import re, sys, zipfile
source, target, how = sys.argv[1], sys.argv[2], sys.argv[3]
drawing = 'ppt/diagrams/drawing1.xml'
with zipfile.ZipFile(source) as z, zipfile.ZipFile(target, 'w', zipfile.ZIP_DEFLATED) as out:
    for item in z.infolist():
        data = z.read(item.filename)
        if item.filename == drawing:
            if how == 'none':
                continue
            data = re.sub(rb'<dsp:sp[ >].*</dsp:sp>', b'', data, flags=re.S)
        elif how == 'none' and item.filename.endswith('.rels'):
            data = re.sub(rb'<Relationship [^>]*diagramDrawing"[^>]*/>', b'', data)
        elif how == 'none' and item.filename == '[Content_Types].xml':
            data = re.sub(rb'<Override PartName="/ppt/diagrams/drawing1.xml"[^>]*/>', b'', data)
        out.writestr(item, data)
)py";
    ASSERT_TRUE(WriteDamagedPackage(dir / "sound.pptx", "pptx", "none"));
    for (const char* how : {"empty", "none"}) {
        const std::string name = std::string(how) + "-drawing.pptx";
        ASSERT_TRUE(RunPython(script, {(dir / "sound.pptx").string(), (dir / "work" / name).string(), how})) << how;
        const ProgramRun run = Print(name, profile);
        EXPECT_EQ(run.status, 1) << how << ": " << run.err;
        EXPECT_NE(run.err.find("A diagram on slide 3 was left out: its file holds no drawing of it."), std::string::npos)
            << how << ": " << run.err;
        const std::string words = Joined(PdfWords(dir / "work" / (name + ".pdf")));
        EXPECT_NE(words.find("Opening slide words Chart slide words"), std::string::npos) << how << ": " << words;
        EXPECT_NE(words.find("Diagram slide words"), std::string::npos) << how << ": " << words;
        EXPECT_EQ(words.find("Diagram box words"), std::string::npos) << how << ": " << words;
    }
}
