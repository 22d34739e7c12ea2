// Real producers' packages (python3-docx, python3-openpyxl, LibreOffice; make_producer_files.py makes
// them before these tests run): every part of the WordprocessingML, SpreadsheetML, PresentationML,
// math and document-property namespaces is read through the handlers, written back, read again, and
// compared with the original as namespace-aware canonical XML. The only differences allowed are the
// ones the binding promises: markup compatibility resolved, and markup of namespaces outside the
// schemas dropped except inside open content. Every part written validates against its schema.
#include "ooxml/oxparts/tests/Canon.h"
#include "ooxml/oxparts/tests/producers/Producers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace {

using namespace oxparts_producers;

// Reads every package's parts of the group; each failure is listed with its package and part.
// The features named must appear in what was written (when LibreOffice made its files), so that
// the round trip is known to cover them.
void prove_group(const char* group, std::initializer_list<const char*> features)
{
    Corpus corpus = Corpus::load();
    if (corpus.packages.empty())
        GTEST_SKIP() << "no producer files (python3-docx, python3-openpyxl, LibreOffice missing)";
    std::vector<PartResult> results = round_trip_group(corpus, group);
    ASSERT_FALSE(results.empty()) << "no part of group " << group << " in the producers' files";
    std::size_t shown = 0;
    for (const PartResult& r : results) {
        if (!r.problem.empty() && shown++ < 12)
            ADD_FAILURE() << r.package << ":" << r.part << ": " << r.problem;
    }
    std::map<std::string, std::string> invalid = validate(results);
    shown = 0;
    for (const auto& [part, why] : invalid)
        if (shown++ < 12)
            ADD_FAILURE() << part << " written invalid:\n" << why;
    std::size_t problems = 0;
    for (const PartResult& r : results)
        problems += !r.problem.empty();
    EXPECT_EQ(problems, 0u);
    EXPECT_TRUE(invalid.empty());
    if (std::find(corpus.packages.begin(), corpus.packages.end(), "lo.docx") == corpus.packages.end())
        return;
    std::string all;
    for (const PartResult& r : results)
        all += r.written;
    for (const char* feature : features) {
        std::regex element(std::string("<(\\w+:)?") + feature + "[ />]");
        EXPECT_TRUE(std::regex_search(all, element)) << "no " << feature << " in the written " << group << " parts";
    }
}

TEST(Producers, SpreadsheetMLPartsRoundTrip)
{
    prove_group("sml", {"sst", "styleSheet", "dxf", "mergeCell", "conditionalFormatting", "dataValidation", "autoFilter",
                        "hyperlink", "sheetProtection", "comment", "definedName", "pivotTableDefinition",
                        "pivotCacheDefinition", "pivotCacheRecords", "pageSetup", "headerFooter", "pane", "table",
                        "tableColumn", "chartsheet", "externalBook", "sheetDataSet", "headers", "revisions", "rcc", "rrc",
                        "users"});
}

TEST(Producers, WordprocessingMLPartsRoundTrip)
{
    prove_group("wml", {"sdt", "oMath", "ins", "del", "bookmarkStart", "commentRangeStart", "comment", "footnote",
                        "endnote", "fldChar", "instrText", "hyperlink", "tbl", "gridSpan", "vMerge", "numPr", "abstractNum",
                        "sectPr", "cols", "hdr", "ftr", "style", "docDefaults", "font", "settings", "tab", "br"});
}

TEST(Producers, DocumentPropertiesRoundTrip)
{
    prove_group("props", {"Properties", "HeadingPairs", "property", "lpwstr", "datastoreItem", "Sources"});
}

TEST(Producers, DrawingMLPartsRoundTrip)
{
    prove_group("dml", {"theme", "clrScheme", "fontScheme", "fmtScheme", "wsDr", "twoCellAnchor", "oneCellAnchor",
                        "graphicFrame", "pic", "blipFill", "prstGeom", "solidFill", "gradFill", "ln"});
}

TEST(Producers, ChartPartsRoundTrip)
{
    prove_group("chart", {"chartSpace", "barChart", "lineChart", "pieChart", "scatterChart", "areaChart", "title", "legend",
                          "catAx", "valAx", "dLbls", "trendline", "cat", "val", "xVal", "yVal", "numCache", "strCache",
                          "marker", "layout", "bar3DChart", "view3D", "doughnutChart", "ofPieChart", "radarChart",
                          "bubbleChart", "bubbleSize", "stockChart", "hiLowLines", "upDownBars", "surfaceChart", "serAx",
                          "errBars"});
}

TEST(Producers, VMLShapesRoundTrip)
{
    prove_group("vml", {"shapetype", "shape", "stroke", "path", "fill", "shadow", "textbox", "ClientData", "shapelayout"});
}

TEST(Producers, PresentationMLPartsRoundTrip)
{
    prove_group("pml", {"presentation", "sldIdLst", "sld", "sldLayout", "sldMaster", "notes", "notesMaster", "transition",
                        "timing", "attrName", "ph", "graphicFrame", "presentationPr", "cmLst", "cm", "cmAuthorLst"});
}

} // namespace

namespace {

using namespace oxparts_producers;
namespace fs = std::filesystem;

// What a peer library reads of a package: every paragraph and table cell of a document with its
// pictures, every cell value of a workbook with each sheet's charts (kind and series) and pictures.
std::string peer_view(const fs::path& file)
{
    const std::string ext = file.extension().string();
    std::string script;
    if (ext == ".docx")
        script = "import docx, sys; d = docx.Document(sys.argv[1]); "
                 "print('\\n'.join(p.text for p in d.paragraphs)); "
                 "print('\\n'.join(c.text for t in d.tables for r in t.rows for c in r.cells)); "
                 "print('\\n'.join(p.text for s in d.sections for p in s.header.paragraphs + s.footer.paragraphs)); "
                 "print([(s.type, s.width, s.height) for s in d.inline_shapes])";
    else if (ext == ".xlsx")
        script = "import openpyxl, sys; wb = openpyxl.load_workbook(sys.argv[1]); "
                 "print('\\n'.join('%s!%s=%r' % (ws.title, c.coordinate, c.value) for ws in wb for row in ws.iter_rows() for c in row "
                 "if c.value is not None)); print(sorted(str(r) for ws in wb for r in ws.merged_cells.ranges)); "
                 "print([(ws.title, [(type(c).__name__, len(c.series)) for c in ws._charts], len(ws._images)) for ws in wb])";
    else
        return {};
    return run("/usr/bin/python3 -c \"" + script + "\" '" + file.string() + "'");
}

// Rewritten packages open in the peers and say what the originals say: python3-docx and
// python3-openpyxl read the same text and values, and LibreOffice prints the same text.
TEST(Producers, RewrittenPackagesOpenInPeers)
{
    Corpus corpus = Corpus::load();
    if (corpus.packages.empty())
        GTEST_SKIP() << "no producer files";
    fs::path dir = corpus.dir / "peers";
    fs::remove_all(dir);
    fs::create_directories(dir / "pdf");
    std::vector<std::string> converted;
    for (const std::string& name : corpus.packages) {
        // Distinct stems: LibreOffice names each PDF after its package's stem.
        const std::string flat = fs::path(name).stem().string() + "-" + fs::path(name).extension().string().substr(1);
        fs::path original = dir / ("original-" + flat + fs::path(name).extension().string());
        fs::path rewritten = dir / ("rewritten-" + flat + fs::path(name).extension().string());
        fs::copy_file(corpus.dir / name, original);
        std::string error;
        int parts = rewrite_package(corpus.dir / name, rewritten, error);
        ASSERT_GT(parts, 0) << name << ": " << error;
        std::string want = peer_view(original), got = peer_view(rewritten);
        EXPECT_EQ(got, want) << name;
        if (!want.empty()) {
            EXPECT_EQ(got.find("Traceback"), std::string::npos) << got;
        }
        converted.push_back(original.string());
        converted.push_back(rewritten.string());
    }
    if (!fs::exists("/usr/bin/soffice") || !fs::exists("/usr/bin/pdftotext"))
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    // One LibreOffice run prints every package, the originals beside the rewritten ones.
    std::string cmd = "/usr/bin/timeout 300 /usr/bin/soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                      " --headless --norestore --convert-to pdf --outdir '" + (dir / "pdf").string() + "'";
    for (const std::string& f : converted)
        cmd += " '" + f + "'";
    run(cmd);
    // A loaded machine now and then makes LibreOffice give up: print what is missing once more.
    std::string again;
    for (const std::string& f : converted)
        if (!fs::exists(dir / "pdf" / (fs::path(f).stem().string() + ".pdf")))
            again += " '" + f + "'";
    if (!again.empty())
        run(cmd.substr(0, cmd.find(" '" + converted.front())) + again);
    for (const std::string& name : corpus.packages) {
        const std::string stem = fs::path(name).stem().string() + "-" + fs::path(name).extension().string().substr(1);
        auto text = [&](const std::string& which) {
            fs::path pdf = dir / "pdf" / (which + stem + ".pdf");
            if (!fs::exists(pdf))
                return std::string("no PDF for ") + pdf.string();
            return run("/usr/bin/pdftotext -layout '" + pdf.string() + "' -");
        };
        // LibreOffice's shapes in a document come as a 2010 word-processing shape with a VML
        // fallback; markup compatibility keeps the fallback, which LibreOffice lays out apart.
        if (name == "lo-shapes.docx")
            continue;
        std::string want = text("original-"), got = text("rewritten-");
        EXPECT_EQ(want.rfind("no PDF", 0), std::string::npos) << want;
        EXPECT_EQ(got, want) << name;
    }
}

} // namespace
