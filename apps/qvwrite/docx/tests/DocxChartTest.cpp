// Charts of a DOCX: chart parts read into the chart server's charts and charts written into chart
// parts, through the word processor's bridge and the drawing import.
#include "apps/qvwrite/docx/DocxChart.h"
#include "apps/qvwrite/docx/DocxExporter.h"
#include "apps/qvwrite/docx/tests/DocxFixture.h"
#include "apps/qvwrite/docx/tests/DrawnTexts.h"

#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "libs/qvo/objects/ObjectInterfaces.h"
#include "libs/qvow/session/Session.h"
#include "libs/qvow/sty/StyleManager.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OcIdl.h"
#include "platform/com/OleAuto.h"
#include "platform/win/Module.h"
#include "platform/win/Utf.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "servers/qvdraw/public/Drawings.h"
#include "support/graphics/public/DrawingTypes.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include "ooxml/oxscopes/Scopes.h"
#include "oxcomplex/ch_ct.h"

#include "cmake/QvPaths.h"

#include <bit>
#include <cctype>
#include <clocale>
#include <set>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

using namespace docxtest;
namespace ch = msox::ooxml::dml::_2006::ch;

namespace {

const std::string kC = "http://schemas.openxmlformats.org/drawingml/2006/chart";
const std::string kA = "http://schemas.openxmlformats.org/drawingml/2006/main";

std::string Points(const std::string& kind, const std::vector<std::string>& values, int count = -1)
{
    std::string s = "<c:ptCount val=\"" + std::to_string(count < 0 ? int(values.size()) : count) + "\"/>";
    for (size_t i = 0; i < values.size(); ++i)
        s += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + values[i] + "</c:v></c:pt>";
    return "<c:" + kind + ">" + s + "</c:" + kind + ">";
}

// A chart part: the plot area's chart element given whole, a title when one is given.
std::string ChartPart(const std::string& plot, const std::string& title = "", const std::string& extra = "")
{
    std::string t;
    if (!title.empty())
        t = "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>" + title + "</a:t></a:r></a:p></c:rich></c:tx></c:title>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><c:chartSpace xmlns:c=\"" + kC + "\" xmlns:a=\"" + kA +
           "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" + extra + "<c:chart>" +
           t + "<c:plotArea><c:layout/>" + plot + "</c:plotArea><c:legend><c:legendPos val=\"r\"/></c:legend></c:chart></c:chartSpace>";
}

std::string BarSeries(int order, const std::string& name, const std::vector<std::string>& values)
{
    return "<c:ser><c:idx val=\"" + std::to_string(order) + "\"/><c:order val=\"" + std::to_string(order) +
           "\"/><c:tx><c:strRef><c:f>Sheet1!$B$1</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>" + name +
           "</c:v></c:pt></c:strCache></c:strRef></c:tx><c:cat>" + Points("strLit", {"Q1", "Q2", "Q3"}) +
           "</c:cat><c:val>" + Points("numLit", values) + "</c:val></c:ser>";
}

// The document's drawing: an in-line chart graphic of 4 x 3 inches naming relationship id.
std::string ChartDrawing(const std::string& id)
{
    return "<w:p><w:r><w:t>Before</w:t></w:r><w:r><w:drawing><wp:inline "
           "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
           "<wp:extent cx=\"3657600\" cy=\"2743200\"/><wp:docPr id=\"1\" name=\"Chart 1\"/>"
           "<a:graphic xmlns:a=\"" + kA + "\"><a:graphicData uri=\"" + kC + "\"><c:chart xmlns:c=\"" + kC +
           "\" r:id=\"" + id + "\"/></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>"
           "<w:r><w:t>After</w:t></w:r></w:p>";
}

// A package whose document holds the chart drawing and relates the chart part (when given) and the
// theme part (when given).
// picture: the bytes of a PNG the chart part relates to; its id replaces every "@PIC@" of chart.
std::filesystem::path ChartPackage(const std::filesystem::path& file, const std::string& chart,
                                   const std::string& relId = "rIdChart", const std::string& theme = "",
                                   const std::string& before = "", const std::string& picture = "")
{
    std::filesystem::remove(file);
    auto pkg = pkgzip::zip_package(file.u16string());
    pkgzip::Part* main = pkg->create_part(u"/word/document.xml",
                                          u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    pkg->relationships().add(main, kRel + u"officeDocument");
    std::string id = relId;
    if (!chart.empty()) {
        pkgzip::Part* part =
            pkg->create_part(u"/word/charts/chart1.xml", u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
        std::string text = chart;
        if (!picture.empty()) {
            pkgzip::Part* media = pkg->create_part(u"/word/media/image1.png", u"image/png");
            WritePart(media, picture);
            const std::u16string pic = part->relationships().add(media, kRel + u"image")->id();
            for (size_t at = text.find("@PIC@"); at != std::string::npos; at = text.find("@PIC@"))
                text.replace(at, 5, std::string(pic.begin(), pic.end()));
        }
        WritePart(part, text);
        const std::u16string given = main->relationships().add(part, kRel + u"chart")->id();
        if (relId == "rIdChart")
            id = std::string(given.begin(), given.end());
    }
    if (!theme.empty()) {
        pkgzip::Part* part =
            pkg->create_part(u"/word/theme/theme1.xml", u"application/vnd.openxmlformats-officedocument.theme+xml");
        WritePart(part, theme);
        main->relationships().add(part, kRel + u"theme");
    }
    WritePart(main, Wrap("document", "<w:body>" + before + ChartDrawing(id) + "</w:body>"));
    pkg->commit();
    return file;
}

template <class I>
struct Held {
    I* p = nullptr;
    ~Held()
    {
        if (p)
            p->Release();
    }
    I** put() { return &p; }
    I* operator->() const { return p; }
};

IQVChartSeries* SeriesOf(IQVChart* chart, LONG i)
{
    Held<IQVChartSeriesCollection> all;
    chart->get_Series(all.put());
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = i;
    IQVChartSeries* s = nullptr;
    all->get_Item(v, &s);
    return s;
}

LONG SeriesCount(IQVChart* chart)
{
    Held<IQVChartSeriesCollection> all;
    LONG n = -1;
    if (SUCCEEDED(chart->get_Series(all.put())) && all.p)
        all->get_Count(&n);
    return n;
}

// A data part's cells as text, row by row ("" for empty cells).
std::vector<std::u16string> Cells(IQVChartSeries* series, int which)
{
    std::vector<std::u16string> out;
    Held<IQVDataSource> source;
    if (!series || FAILED(series->get_Data(which, source.put())) || !source.p)
        return out;
    LONG cols = 0, rows = 0;
    source->ColumnCount(&cols);
    source->RowCount(&rows);
    for (LONG r = 0; r < rows; ++r)
        for (LONG c = 0; c < cols; ++c) {
            VARIANT v;
            VariantInit(&v);
            source->ValueOf(c, r, &v);
            if (v.vt == VT_BSTR)
                out.emplace_back(v.bstrVal, SysStringLen(v.bstrVal));
            else if (v.vt == VT_R8 || v.vt == VT_I4) {
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, "%g", v.vt == VT_R8 ? v.dblVal : double(v.lVal));
                out.push_back(U16(buffer));
            } else
                out.emplace_back();
            VariantClear(&v);
        }
    return out;
}

std::u16string TitleOf(IQVChart* chart)
{
    Held<IQVChartTitle> title;
    BSTR b = nullptr;
    if (FAILED(chart->get_ChartTitle(title.put())) || !title.p || FAILED(title->get_Text(&b)) || !b)
        return {};
    std::u16string s(b, SysStringLen(b));
    SysFreeString(b);
    return s;
}

bool IsClean(IQVChart* chart)
{
    Held<IPersistStreamInit> persist;
    return SUCCEEDED(chart->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(persist.put()))) &&
           persist->IsDirty() == S_FALSE;
}

// A chart space read from text, or made new, in a scope of its own, and written to text.
struct ChartXml {
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    xmlbind::impl::IOCONTEXT ctx{};
    ch::C_CT_ChartSpace* space = nullptr;

    ChartXml()
    {
        space = ch::C_CT_ChartSpace::create(io->ct_scope());
        space->set_element_name(U16(kC), u"c", u"chartSpace");
    }
    explicit ChartXml(const std::string& xml)
    {
        xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        space = static_cast<ch::C_CT_ChartSpace*>(xmlbind::sax::load_element(io, &ctx, in));
    }
    ~ChartXml() { io->destroy(); }
    ChartXml(const ChartXml&) = delete;
    ChartXml& operator=(const ChartXml&) = delete;
    std::string Text()
    {
        xmlbind::Stream out;
        xmlbind::impl::IOCONTEXT w{};
        if (!xmlbind::sax::save_element(io, &w, nullptr, space, out))
            return {};
        return std::string(out.content().begin(), out.content().end());
    }
};

class DocxChart : public Import {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::filesystem::temp_directory_path() / ("qv_docx_chart_" + std::to_string(::getpid()));
        std::filesystem::create_directories(s_dir);
        ::setenv("QV_CONFIG_DIR", s_dir.c_str(), 1);
        CoInitialize(nullptr);
        s_ready = true;
        for (const char16_t* name : {u"msxml6", u"qvdraw", u"support_graphics", u"qvchart", u"pptconv"}) {
            HMODULE m = LoadLibraryW(name);
            auto reg = m ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer")) : nullptr;
            s_ready = s_ready && reg && reg() == S_OK;
        }
        s_session = qvo::qvow_startup().get<LONG>(0);
    }
    static void TearDownTestSuite()
    {
        qvo::qvow_shutdown(s_session);
        CoUninitialize();
        ::unsetenv("QV_CONFIG_DIR");
        std::error_code ec;
        std::filesystem::remove_all(s_dir, ec);
    }
    void SetUp() override
    {
        Import::SetUp();
        if (!s_ready)
            GTEST_SKIP() << "the chart server or the drawing servers are not built beside the tests";
    }
    static IQVChart* NewChart()
    {
        IQVChart* c = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_QVChart, nullptr, CLSCTX_INPROC_SERVER, IID_IQVChart, reinterpret_cast<void**>(&c)),
                  S_OK);
        return c;
    }
    // Imports a chart part through the whole DOCX route; the chart of its one anchor, or null.
    IQVChart* ImportPart(const std::string& chart, Doc& doc, size_t* anchors = nullptr, const std::string& theme = "",
                         const std::string& picture = "")
    {
        doc.reset(new CWDocument);
        // The drawing styles the program sets up: an embedded object's frame style draws a line.
        EXPECT_EQ(qvo::sty::setup(doc->context), qvo::ok);
        DocxImporter importer(doc.get(),
                              ChartPackage(dir / "chart.docx", chart, "rIdChart", theme, "", picture).u16string());
        EXPECT_EQ(importer.Import(), DocxImporter::Imported);
        if (anchors)
            *anchors = importer.ChartsForTesting().size();
        return importer.ChartsForTesting().empty() ? nullptr
                                                   : ooxml::DocxChartOf(*doc, importer.ChartsForTesting().front());
    }

    static inline std::filesystem::path s_dir;
    static inline bool s_ready = false;
    static inline LONG s_session = 0;
};

} // namespace

TEST_F(DocxChart, ImportedStackedBarKeepsTypeTitleSeriesAndPlacesTheObjectInTheLine)
{
    Doc doc;
    const std::string plot = "<c:barChart><c:barDir val=\"bar\"/><c:grouping val=\"stacked\"/>" +
                             BarSeries(0, "North", {"2.5", "4", "1e1"}) + BarSeries(1, "South", {"3", "", "7"}) +
                             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                             "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:majorTickMark val=\"out\"/>"
                             "<c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/>"
                             "<c:majorGridlines/><c:majorTickMark val=\"none\"/><c:crossAx val=\"1\"/></c:valAx>";
    // Numbers are read with a point whatever the user's locale.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    size_t anchors = 0;
    IQVChart* chart = ImportPart(ChartPart(plot, "Sales"), doc, &anchors);
    std::setlocale(LC_ALL, previous.c_str());
    ASSERT_TRUE(chart);
    EXPECT_EQ(anchors, 1u);
    EXPECT_EQ(MainText(doc.get()).find(u"Before"), 0u);
    EXPECT_NE(MainText(doc.get()).find(u"After"), std::u16string::npos);
    qvChartType type = -1;
    qvChartSubType subtype = -1;
    chart->get_ChartType(&type);
    chart->get_ChartSubType(&subtype);
    EXPECT_EQ(type, qvBar);
    EXPECT_EQ(subtype, qvStacked);
    EXPECT_EQ(TitleOf(chart), u"Sales");
    ASSERT_GE(SeriesCount(chart), 2);
    Held<IQVChartSeries> north, south;
    north.p = SeriesOf(chart, 0);
    south.p = SeriesOf(chart, 1);
    EXPECT_EQ(Cells(north.p, 0), std::vector<std::u16string>({u"North"}));
    EXPECT_EQ(Cells(north.p, 1), std::vector<std::u16string>({u"2.5", u"4", u"10"})) << "decimal comma locale: " << comma;
    EXPECT_EQ(Cells(south.p, 1), std::vector<std::u16string>({u"3", u"", u"7"}));
    Held<IQVChartAxis> values, categories;
    chart->get_ValueAxis(values.put());
    chart->get_CategoryAxis(categories.put());
    LONG grid = -1, tick = 0;
    values->get_HasMajorGridlines(&grid);
    EXPECT_EQ(grid, 1);
    // No marks but labels (tickLblPos absent: next to the axis): inside marks, so the labels show.
    values->get_MajorTickMarks(&tick);
    EXPECT_EQ(tick, QVTickMarkInside);
    categories->get_HasMajorGridlines(&grid);
    EXPECT_EQ(grid, 0);
    categories->get_MajorTickMarks(&tick);
    EXPECT_EQ(tick, QVTickMarkOutside);
    EXPECT_TRUE(IsClean(chart));
    chart->Release();
}


// The main job: the program prints the document with its chart (the servers registered as an
// installer would). The PDF holds the body's text; the chart is drawn between (its plot area's
// grey fills a good part of the chart's 4 x 3 inches).
TEST_F(DocxChart, PrintedDocumentShowsTheChart)
{
    const std::string program = std::string(QV_BIN_DIR) + "/qvwrite";
    if (!std::filesystem::exists(program) || !std::filesystem::exists("/usr/bin/pdftotext") ||
        !std::filesystem::exists("/usr/bin/pdftoppm"))
        GTEST_SKIP() << "qvwrite, /usr/bin/pdftotext or /usr/bin/pdftoppm is missing";
    const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                             BarSeries(0, "North", {"2.5", "4", "10"}) + BarSeries(1, "South", {"3", "5", "7"}) +
                             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>";
    ChartPackage(dir / "print.docx", ChartPart(plot, "Sales"));
    std::filesystem::create_directories(dir / "run");
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
    const std::string env = "cd '" + dir.string() + "' && QV_CONFIG_DIR='" + s_dir.string() + "' XDG_CONFIG_HOME='" +
                            s_dir.string() + "' XDG_DATA_HOME='" + (dir / "data").string() + "' XDG_RUNTIME_DIR='" +
                            (dir / "run").string() + "' ";
    ASSERT_EQ(std::system((env + "'" + program + "' /p print.docx >/dev/null 2>&1").c_str()), 0);
    const std::filesystem::path pdf = dir / "print.docx.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    ASSERT_EQ(std::system(("/usr/bin/pdftotext '" + pdf.string() + "' '" + (dir / "print.txt").string() + "'").c_str()), 0);
    std::ifstream in(dir / "print.txt");
    std::stringstream text;
    text << in.rdbuf();
    for (const char* word : {"Before", "After"})
        EXPECT_NE(text.str().find(word), std::string::npos) << word << " in:\n" << text.str();
    // The first page in grey at 30 dpi: a binary PGM.
    ASSERT_EQ(std::system(("/usr/bin/pdftoppm -gray -r 30 -f 1 -l 1 -singlefile '" + pdf.string() + "' '" +
                           (dir / "page").string() + "'").c_str()),
              0);
    std::ifstream pgm(dir / "page.pgm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    pgm >> magic >> width >> height >> maxval;
    pgm.get();
    ASSERT_EQ(magic, "P5");
    std::vector<char> pixels(size_t(width) * size_t(height));
    pgm.read(pixels.data(), std::streamsize(pixels.size()));
    // The bars in the theme's accents (a plot area of no fill of its own is not filled).
    size_t bars = 0;
    for (char p : pixels)
        if (const int v = static_cast<unsigned char>(p); v >= 90 && v <= 165)
            ++bars;
    EXPECT_GT(bars, 300u) << "no bars drawn";
}

namespace {

// A flat ODF text with charts of the given classes over one local table (North and South by
// quarter), each between paragraphs.
std::string FlatOdtWithCharts(const std::vector<std::string>& classes)
{
    std::string body = "<text:p>Quarterly report before the charts.</text:p>";
    int n = 0;
    for (const std::string& c : classes) {
        body +=
            "<text:p><draw:frame draw:name=\"Chart" + std::to_string(++n) +
            "\" text:anchor-type=\"as-char\" svg:width=\"12cm\" svg:height=\"8cm\"><draw:object>"
            "<office:document office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.chart\">"
            "<office:body><office:chart><chart:chart chart:class=\"chart:" + c + "\" svg:width=\"12cm\" svg:height=\"8cm\">"
            "<chart:title><text:p>Sales " + c + "</text:p></chart:title><chart:legend chart:legend-position=\"end\"/>"
            "<chart:plot-area table:cell-range-address=\"local-table.$A$1:.$C$4\" chart:data-source-has-labels=\"both\">"
            "<chart:axis chart:dimension=\"x\" chart:name=\"primary-x\"><chart:categories "
            "table:cell-range-address=\"local-table.$A$2:.$A$4\"/></chart:axis>"
            "<chart:axis chart:dimension=\"y\" chart:name=\"primary-y\"><chart:grid chart:class=\"major\"/></chart:axis>"
            "<chart:series chart:values-cell-range-address=\"local-table.$B$2:.$B$4\" chart:label-cell-address=\"local-table.$B$1\"/>"
            "<chart:series chart:values-cell-range-address=\"local-table.$C$2:.$C$4\" chart:label-cell-address=\"local-table.$C$1\"/>"
            "</chart:plot-area><table:table table:name=\"local-table\">"
            "<table:table-header-columns><table:table-column/></table:table-header-columns>"
            "<table:table-columns><table:table-column table:number-columns-repeated=\"2\"/></table:table-columns>"
            "<table:table-header-rows><table:table-row><table:table-cell/>"
            "<table:table-cell office:value-type=\"string\"><text:p>North</text:p></table:table-cell>"
            "<table:table-cell office:value-type=\"string\"><text:p>South</text:p></table:table-cell></table:table-row>"
            "</table:table-header-rows><table:table-rows>";
        const char* rows[3][3] = {{"Q1", "2.5", "3"}, {"Q2", "4", "5"}, {"Q3", "10", "7"}};
        for (const auto& r : rows)
            body += std::string("<table:table-row><table:table-cell office:value-type=\"string\"><text:p>") + r[0] +
                    "</text:p></table:table-cell><table:table-cell office:value-type=\"float\" office:value=\"" + r[1] +
                    "\"/><table:table-cell office:value-type=\"float\" office:value=\"" + r[2] + "\"/></table:table-row>";
        body += "</table:table-rows></table:table></chart:chart></office:chart></office:body></office:document>"
                "</draw:object></draw:frame></text:p><text:p>Words after chart " + std::to_string(n) + ".</text:p>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
           "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
           "xmlns:chart=\"urn:oasis:names:tc:opendocument:xmlns:chart:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.2\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text>" +
           body + "</office:text></office:body></office:document>";
}

std::string ReadText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

} // namespace

// LibreOffice writes charts of a text document as chart parts: each comes back with its type,
// title and series, and the printed words are LibreOffice's own PDF's less the charts' texts.
TEST_F(DocxChart, LibreOfficeChartsComeBackAndPrint)
{
    if (!std::filesystem::exists("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice)";
    std::ofstream(dir / "charts.fodt") << FlatOdtWithCharts({"bar", "circle", "line"});
    const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    const std::string convert = "cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice --headless " +
                                profile + " --convert-to 'docx:MS Word 2007 XML' --outdir . charts.fodt >/dev/null 2>&1";
    ASSERT_EQ(std::system(convert.c_str()), 0);
    ASSERT_TRUE(std::filesystem::exists(dir / "charts.docx"));
    {
        Doc doc(new CWDocument);
        DocxImporter importer(doc.get(), (dir / "charts.docx").u16string());
        ASSERT_EQ(importer.Import(), DocxImporter::Imported);
        ASSERT_EQ(importer.ChartsForTesting().size(), 3u);
        const struct {
            qvChartType type;
            const char16_t* title;
        } want[] = {{qvColumn, u"Sales bar"}, {qvPie, u"Sales circle"}, {qvLine, u"Sales line"}};
        for (size_t i = 0; i < 3; ++i) {
            Held<IQVChart> chart;
            chart.p = ooxml::DocxChartOf(*doc, importer.ChartsForTesting()[i]);
            ASSERT_TRUE(chart.p);
            qvChartType type = -1;
            chart->get_ChartType(&type);
            EXPECT_EQ(type, want[i].type) << i;
            EXPECT_EQ(TitleOf(chart.p), want[i].title);
            ASSERT_GE(SeriesCount(chart.p), 1);
            Held<IQVChartSeries> first;
            first.p = SeriesOf(chart.p, 0);
            EXPECT_EQ(Cells(first.p, 0), std::vector<std::u16string>({u"North"})) << i;
            EXPECT_EQ(Cells(first.p, 1), std::vector<std::u16string>({u"2.5", u"4", u"10"})) << i;
        }
    }
    const std::string program = std::string(QV_BIN_DIR) + "/qvwrite";
    if (!std::filesystem::exists(program) || !std::filesystem::exists("/usr/bin/pdftotext"))
        return;
    std::filesystem::create_directories(dir / "run");
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
    const std::string env = "cd '" + dir.string() + "' && QV_CONFIG_DIR='" + s_dir.string() + "' XDG_CONFIG_HOME='" +
                            s_dir.string() + "' XDG_DATA_HOME='" + (dir / "data").string() + "' XDG_RUNTIME_DIR='" +
                            (dir / "run").string() + "' ";
    ASSERT_EQ(std::system((env + "'" + program + "' /p charts.docx >/dev/null 2>&1").c_str()), 0);
    std::filesystem::create_directories(dir / "lo");
    ASSERT_EQ(std::system(("cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice --headless " + profile +
                           " --convert-to pdf --outdir lo charts.docx >/dev/null 2>&1")
                              .c_str()),
              0);
    ASSERT_EQ(std::system(("/usr/bin/pdftotext '" + (dir / "charts.docx.pdf").string() + "' '" +
                           (dir / "ours.txt").string() + "' && /usr/bin/pdftotext '" + (dir / "lo/charts.pdf").string() +
                           "' '" + (dir / "lo.txt").string() + "'")
                              .c_str()),
              0);
    // The charts' texts (titles, legends, axes) are words in both prints: the paragraphs' words
    // come in LibreOffice's order between them, and every word of LibreOffice's charts is ours too.
    const std::set<std::string> chartWords = {"Sales", "bar", "circle", "line", "North", "South", "Q1", "Q2", "Q3"};
    auto axisNumber = [](const std::string& w) {
        size_t digits = 0, i = 0;
        for (; i < w.size() && std::isdigit(static_cast<unsigned char>(w[i])); ++i, ++digits) {}
        if (i < w.size() && (w[i] == '.' || w[i] == ','))
            for (++i; i < w.size() && std::isdigit(static_cast<unsigned char>(w[i])); ++i) {}
        return digits > 0 && i == w.size() && std::isdigit(static_cast<unsigned char>(w.back()));
    };
    std::vector<std::string> ours, theirs;
    std::set<std::string> ourChartWords, theirChartWords;
    auto split = [&](const std::vector<std::string>& words, std::vector<std::string>& text, std::set<std::string>& chart) {
        for (const std::string& w : words)
            if (chartWords.count(w))
                chart.insert(w);
            else if (!axisNumber(w))
                text.push_back(w);
    };
    split(Words(ReadText(dir / "ours.txt")), ours, ourChartWords);
    split(Words(ReadText(dir / "lo.txt")), theirs, theirChartWords);
    EXPECT_EQ(ourChartWords, theirChartWords);
    EXPECT_EQ(ours, theirs) << ReadText(dir / "ours.txt") << "\n---\n" << ReadText(dir / "lo.txt");
}

// Chart parts openpyxl writes (literal data) in python-docx's document: a stacked bar chart, an
// exploded pie and a line chart come back with their types and subtypes. The line chart asks for
// markers (marker 1) but gives every series the symbol none, so it draws its lines alone.
TEST_F(DocxChart, OpenpyxlChartPartsInPythonDocxDocument)
{
    if (std::system("/usr/bin/python3 -c 'import docx, openpyxl' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-docx or python3-openpyxl is not installed";
    const std::string script = std::string(QV_SOURCE_ROOT) + "/apps/qvwrite/docx/tests/peer/make_chart_docx.py";
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + dir.string() + "'").c_str()), 0);
    Doc doc(new CWDocument);
    DocxImporter importer(doc.get(), (dir / "chart_peer.docx").u16string());
    ASSERT_EQ(importer.Import(), DocxImporter::Imported);
    ASSERT_EQ(importer.ChartsForTesting().size(), 3u);
    const struct {
        qvChartType type;
        qvChartSubType subtype;
        const char16_t* title;
    } want[] = {{qvBar, qvStacked, u"Stacked"}, {qvPie, 1, u"Pie"}, {qvLine, 0, u"Lines"}};
    for (size_t i = 0; i < 3; ++i) {
        Held<IQVChart> chart;
        chart.p = ooxml::DocxChartOf(*doc, importer.ChartsForTesting()[i]);
        ASSERT_TRUE(chart.p);
        qvChartType type = -1;
        qvChartSubType subtype = -1;
        chart->get_ChartType(&type);
        chart->get_ChartSubType(&subtype);
        EXPECT_EQ(type, want[i].type) << i;
        EXPECT_EQ(subtype, want[i].subtype) << i;
        EXPECT_EQ(TitleOf(chart.p), want[i].title);
        ASSERT_EQ(SeriesCount(chart.p), 2) << i;
        Held<IQVChartSeries> south;
        south.p = SeriesOf(chart.p, 1);
        EXPECT_EQ(Cells(south.p, 0), std::vector<std::u16string>({u"South"})) << i;
        EXPECT_EQ(Cells(south.p, 1), std::vector<std::u16string>({u"3", u"5", u"7"})) << i;
    }
    const std::u16string text = MainText(doc.get());
    for (const char16_t* words : {u"Charts written by openpyxl follow.", u"After chart 1.", u"After chart 3."})
        EXPECT_NE(text.find(words), std::u16string::npos) << qvwin::ToUtf8(words);
}

namespace {

std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* f = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            out.append(buffer, n);
        ::pclose(f);
    }
    return out;
}

// xmllint's verdict on a part against the schemas of the namespaces given (namespace, schema
// file); empty when it validates or when xmllint is absent.
std::string SchemaFailures(const std::string& xml, const std::filesystem::path& work,
                           const std::vector<std::pair<std::string, std::string>>& schemas)
{
    if (!std::filesystem::exists("/usr/bin/xmllint"))
        return {};
    const std::filesystem::path data =
        std::filesystem::weakly_canonical(std::filesystem::path(QV_SOURCE_ROOT) / "data" / "ooxml");
    const std::filesystem::path driver = work / "driver.xsd", part = work / "part.xml";
    std::ofstream d(driver);
    d << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
         "<xs:import namespace='http://www.w3.org/XML/1998/namespace' schemaLocation='"
      << (data / "xml.xsd").string() << "'/>";
    for (const auto& [ns, file] : schemas)
        d << "<xs:import namespace='" << ns << "' schemaLocation='" << (data / file).string() << "'/>";
    d << "</xs:schema>\n";
    d.close();
    std::ofstream(part, std::ios::binary) << xml;
    const std::string verdict =
        Shell("/usr/bin/xmllint --noout --nonet --schema '" + driver.string() + "' '" + part.string() + "'");
    return verdict.find(" validates") != std::string::npos ? std::string() : verdict;
}

std::string ChartSchemaFailures(const std::string& xml, const std::filesystem::path& work)
{
    return SchemaFailures(xml, work, {{kC, "dml-chart.xsd"}});
}

// The document part against WordprocessingML with its drawings.
std::string DocumentSchemaFailures(const std::filesystem::path& docx, const std::filesystem::path& work)
{
    pkgzip::PackagePtr pkg = pkgzip::zip_package(docx.u16string());
    pkgzip::Part* part = pkg ? pkg->part(pkgzip::URI(u"/word/document.xml")) : nullptr;
    if (!part)
        return "no document part";
    auto bytes = part->stream()->content();
    return SchemaFailures(std::string(bytes.begin(), bytes.end()), work,
                          {{"http://schemas.openxmlformats.org/wordprocessingml/2006/main", "wml.xsd"},
                           {"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", "dml-wordprocessingDrawing.xsd"},
                           {kC, "dml-chart.xsd"}});
}

} // namespace

// Every type and subtype the bridge writes: the element and settings in the part, and the same
// type and subtype read back; the part validates and the chart reports no unsaved changes.
TEST_F(DocxChart, TypesWriteTheirElementsAndReadBack)
{
    const struct {
        qvChartType type;
        qvChartSubType subtype;
        std::vector<std::string> expected;
        qvChartSubType readBack = -1; // the subtype read back, where it differs
    } cases[] = {
        {qvColumn, 0, {"<c:barChart>", "<c:barDir val=\"col\"/>", "<c:grouping val=\"clustered\"/>", "<c:catAx>", "<c:valAx>"}},
        {qvBar, 1, {"<c:barChart>", "<c:barDir val=\"bar\"/>", "<c:grouping val=\"stacked\"/>"}},
        {qvColumn, 2, {"<c:grouping val=\"percentStacked\"/>"}},
        {qvColumn, 4, {"<c:bar3DChart>", "<c:grouping val=\"stacked\"/>", "<c:shape val=\"box\"/>"}},
        {qvColumn, 7, {"<c:bar3DChart>", "<c:shape val=\"cylinder\"/>"}},
        {qvLine, 4, {"<c:lineChart>", "<c:grouping val=\"stacked\"/>", "<c:marker val=\"1\"/>"}},
        {qvPie, 1, {"<c:pieChart>", "<c:varyColors val=\"1\"/>", "<c:explosion val=\"25\"/>", "<c:firstSliceAng val=\"0\"/>"}},
        {qvArea, 2, {"<c:areaChart>", "<c:grouping val=\"percentStacked\"/>"}},
        {qvScatter, 2, {"<c:scatterChart>", "<c:scatterStyle val=\"lineMarker\"/>", "<c:xVal>", "<c:yVal>"}},
        {qvScatter, 1, {"<c:scatterStyle val=\"line\"/>"}},
        {qvDoughnut, 0, {"<c:doughnutChart>", "<c:holeSize val=\"50\"/>"}},
        {qvBubble, 0, {"<c:bubbleChart>", "<c:bubbleSize>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.subtype));
        Held<IQVChart> chart;
        chart.p = NewChart();
        ASSERT_TRUE(chart.p);
        ASSERT_EQ(chart->GenerateRandomDataSet(4, 3), S_OK);
        chart->ChangeType(c.type, c.subtype);
        Held<IQVChartTitle> title;
        chart->get_ChartTitle(title.put());
        BSTR text = SysAllocString(u"Random");
        title->put_Text(text);
        SysFreeString(text);
        ChartXml out;
        {
            ooxml::CWOOXMLChart bridge(out.space, out.io);
            ASSERT_TRUE(bridge.export_chart(chart.p));
        }
        EXPECT_TRUE(IsClean(chart.p));
        const std::string xml = out.Text();
        for (const std::string& e : c.expected)
            EXPECT_NE(xml.find(e), std::string::npos) << e << " in " << xml;
        EXPECT_NE(xml.find("<c:style val=\"2\"/>"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<a:t>Random</a:t>"), std::string::npos) << xml;
        EXPECT_EQ(ChartSchemaFailures(xml, dir), "");
        if (c.type == qvPie || c.type == qvDoughnut) {
            EXPECT_EQ(xml.find("<c:catAx>"), std::string::npos) << "no axes";
        }
        ChartXml in(xml);
        ASSERT_TRUE(in.space);
        Held<IQVChart> back;
        back.p = NewChart();
        ooxml::CWOOXMLChart reader(in.space, in.io);
        EXPECT_TRUE(reader.LoadChart(back.p));
        qvChartType type = -1;
        qvChartSubType subtype = -1;
        back->get_ChartType(&type);
        back->get_ChartSubType(&subtype);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(subtype, c.readBack >= 0 ? c.readBack : c.subtype);
        EXPECT_EQ(SeriesCount(back.p), SeriesCount(chart.p));
        EXPECT_EQ(TitleOf(back.p), u"Random");
        EXPECT_TRUE(IsClean(back.p));
    }
}

TEST_F(DocxChart, AStyleGivenIsKeptAndOtherTypesWriteNothing)
{
    Held<IQVChart> chart;
    chart.p = NewChart();
    ASSERT_EQ(chart->GenerateRandomDataSet(2, 2), S_OK);
    chart->ChangeType(qvColumn, 0);
    ChartXml out;
    out.space->new_style()->set_val(xmlbind::opt_u32(7));
    ooxml::CWOOXMLChart bridge(out.space, out.io);
    ASSERT_TRUE(bridge.export_chart(chart.p));
    const std::string xml = out.Text();
    EXPECT_NE(xml.find("<c:style val=\"7\"/>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<c:style val=\"2\"/>"), std::string::npos) << xml;
    EXPECT_FALSE(bridge.export_chart(nullptr));
}

namespace {

// The value of an attribute of a chart part's own set (its parents are not asked); -1 when unset.
LONG_PTR PartAttribute(IUnknown* part, LONG id)
{
    Held<IQVAttrSupport> support;
    Held<IUnknown> unknown;
    Held<IAttributeSet> set;
    LONG_PTR v = -1;
    if (!part || FAILED(part->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(support.put()))) ||
        FAILED(support->GetAttributtes(unknown.put())) ||
        FAILED(unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(set.put()))) ||
        FAILED(set->GetAttribute(id, 0, &v)))
        return -1;
    return v;
}

// Colours pass out as scRGB: a channel may come back one off.
bool SameColour(LONG_PTR got, LONG want)
{
    if (got < 0)
        return false;
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 1)
            return false;
    return true;
}

std::string SolidLine(const std::string& fill, const std::string& line, int width)
{
    return "<c:spPr><a:solidFill><a:srgbClr val=\"" + fill + "\"/></a:solidFill><a:ln w=\"" + std::to_string(width) +
           "\"><a:solidFill><a:srgbClr val=\"" + line + "\"/></a:solidFill></a:ln></c:spPr>";
}

} // namespace

// Fills and lines of the chart's parts come in from their spPr and go out again: series, plot
// area and chart area keep their colours (0x00BBGGRR) and line widths through a second pass, and
// the written part validates.
TEST_F(DocxChart, ColoursAndLinesComeInAndGoOut)
{
    std::string red = BarSeries(0, "North", {"2.5", "4", "10"}), blue = BarSeries(1, "South", {"3", "5", "7"});
    red.insert(red.find("<c:cat>"), SolidLine("FF0000", "00FF00", 25400));
    blue.insert(blue.find("<c:cat>"), SolidLine("0000FF", "000000", 12700));
    const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + red + blue +
                             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                             "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/>" +
                             SolidLine("FFFFFF", "808080", 19050) + "</c:catAx>" +
                             "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>" +
                             SolidLine("FFFF00", "000000", 12700);
    std::string part = ChartPart(plot, "Sales", "");
    part.insert(part.find("</c:chartSpace>"), SolidLine("C0C0C0", "000080", 12700));

    struct Expect {
        const char* what;
        LONG fill, line;
        double width; // points
    };
    auto check = [](IQVChart* chart, const std::string& pass) {
        SCOPED_TRACE(pass);
        Held<IQVChartSeries> north, south;
        north.p = SeriesOf(chart, 0);
        south.p = SeriesOf(chart, 1);
        Held<IQVPlotArea> plotArea;
        chart->get_PlotArea(plotArea.put());
        Held<IChartArea> chartArea;
        chart->get_ChartArea(chartArea.put());
        Held<IQVChartAxis> axis;
        chart->get_CategoryAxis(axis.put());
        const std::pair<IUnknown*, Expect> parts[] = {
            {north.p, {"north", 0x0000FF, 0x00FF00, 2.0}},
            {south.p, {"south", 0xFF0000, 0x000000, 1.0}},
            {plotArea.p, {"plot area", 0x00FFFF, 0x000000, 1.0}},
            {chartArea.p, {"chart area", 0xC0C0C0, 0x800000, 1.0}},
            {axis.p, {"category axis", -1, 0x808080, 1.5}},
        };
        for (const auto& [unknown, e] : parts) {
            SCOPED_TRACE(e.what);
            ASSERT_TRUE(unknown);
            if (e.fill >= 0) {
                EXPECT_TRUE(SameColour(PartAttribute(unknown, 385), e.fill)) << std::hex << PartAttribute(unknown, 385);
            }
            EXPECT_TRUE(SameColour(PartAttribute(unknown, 448), e.line)) << std::hex << PartAttribute(unknown, 448);
            // Line widths are held as the bits of a float in points.
            EXPECT_FLOAT_EQ(std::bit_cast<float>(std::int32_t(PartAttribute(unknown, 459))), float(e.width));
        }
    };

    ChartXml in(part);
    ASSERT_TRUE(in.space);
    Held<IQVChart> chart;
    chart.p = NewChart();
    {
        ooxml::CWOOXMLChart bridge(in.space, in.io);
        ASSERT_TRUE(bridge.LoadChart(chart.p));
    }
    check(chart.p, "read");
    EXPECT_TRUE(IsClean(chart.p));

    ChartXml out;
    {
        ooxml::CWOOXMLChart bridge(out.space, out.io);
        ASSERT_TRUE(bridge.export_chart(chart.p));
    }
    const std::string xml = out.Text();
    EXPECT_NE(xml.find("<c:spPr>"), std::string::npos) << xml;
    EXPECT_EQ(ChartSchemaFailures(xml, dir), "");
    ChartXml again(xml);
    ASSERT_TRUE(again.space);
    Held<IQVChart> back;
    back.p = NewChart();
    {
        ooxml::CWOOXMLChart bridge(again.space, again.io);
        ASSERT_TRUE(bridge.LoadChart(back.p));
    }
    check(back.p, "written and read again");

    // Without the host's scope no formatting passes, the rest does.
    ChartXml plain(part);
    Held<IQVChart> bare;
    bare.p = NewChart();
    {
        ooxml::CWOOXMLChart bridge(plain.space, nullptr);
        ASSERT_TRUE(bridge.LoadChart(bare.p));
    }
    Held<IQVChartSeries> first;
    first.p = SeriesOf(bare.p, 0);
    EXPECT_NE(PartAttribute(first.p, 385) & 0xFFFFFF, 0x0000FF);
}

namespace {

// A fill and a line of scheme colours, the line's with lumMod and lumOff.
std::string SchemeFill(const std::string& fill, const std::string& line)
{
    return "<c:spPr><a:solidFill><a:schemeClr val=\"" + fill + "\"/></a:solidFill><a:ln w=\"12700\"><a:solidFill>"
           "<a:schemeClr val=\"" + line + "\"><a:lumMod val=\"15000\"/><a:lumOff val=\"85000\"/></a:schemeClr>"
           "</a:solidFill></a:ln></c:spPr>";
}

// A theme part of the given colours (dk1 lt1 dk2 lt2 accent1 accent2; the rest the Office theme's).
std::string ThemePart(const std::vector<std::string>& colours)
{
    const char* names[] = {"dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6",
                           "hlink", "folHlink"};
    const char* office[] = {"000000", "FFFFFF", "44546A", "E7E6E6", "4472C4", "ED7D31",
                            "A5A5A5", "FFC000", "5B9BD5", "70AD47", "0563C1", "954F72"};
    std::string scheme;
    for (size_t i = 0; i < 12; ++i)
        scheme += std::string("<a:") + names[i] + "><a:srgbClr val=\"" + (i < colours.size() ? colours[i] : office[i]) +
                  "\"/></a:" + names[i] + ">";
    return "<?xml version=\"1.0\"?><a:theme xmlns:a=\"" + kA + "\" name=\"T\"><a:themeElements><a:clrScheme name=\"c\">" +
           scheme + "</a:clrScheme><a:fontScheme name=\"f\"><a:majorFont><a:latin typeface=\"Arial\"/><a:ea typeface=\"\"/>"
           "<a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"Arial\"/><a:ea typeface=\"\"/>"
           "<a:cs typeface=\"\"/></a:minorFont></a:fontScheme><a:fmtScheme name=\"m\"><a:fillStyleLst><a:noFill/>"
           "<a:noFill/><a:noFill/></a:fillStyleLst><a:lnStyleLst><a:ln/><a:ln/><a:ln/></a:lnStyleLst><a:effectStyleLst>"
           "<a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle>"
           "<a:effectLst/></a:effectStyle></a:effectStyleLst><a:bgFillStyleLst><a:noFill/><a:noFill/><a:noFill/>"
           "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
}

} // namespace

// Scheme colours of a chart part (as charts other programs write give every colour) take the
// document theme's colours, the Office theme's without one: the chart area filled with bg1 is
// white (not black), the series take their accents, tx1 at 15% is a light grey line.
TEST_F(DocxChart, SchemeColoursTakeTheDocumentTheme)
{
    std::string north = BarSeries(0, "North", {"2", "4", "6"}), south = BarSeries(1, "South", {"3", "5", "7"});
    north.insert(north.find("<c:cat>"), SchemeFill("accent1", "tx1"));
    south.insert(south.find("<c:cat>"), SchemeFill("accent2", "tx1"));
    std::string part = ChartPart("<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + north + south +
                                 "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>");
    part.insert(part.find("</c:chartSpace>"), SchemeFill("bg1", "tx1"));
    struct Case {
        const char* what;
        std::string theme;
        LONG background, accent1, accent2, line; // 0x00BBGGRR
    } cases[] = {
        {"no theme part", "", 0xFFFFFF, 0xC47244, 0x317DED, 0xD9D9D9},
        {"the document's theme", ThemePart({"102030", "F0F0E0", "44546A", "E7E6E6", "0000C0", "00A000"}), 0xE0F0F0,
         0xC00000, 0x00A000, 0xEEDECD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Doc doc;
        Held<IQVChart> chart;
        chart.p = ImportPart(part, doc, nullptr, c.theme);
        ASSERT_TRUE(chart.p);
        Held<IQVChartSeries> first, second;
        first.p = SeriesOf(chart.p, 0);
        second.p = SeriesOf(chart.p, 1);
        Held<IChartArea> area;
        chart.p->get_ChartArea(area.put());
        EXPECT_TRUE(SameColour(PartAttribute(area.p, 385), c.background)) << std::hex << PartAttribute(area.p, 385);
        EXPECT_TRUE(SameColour(PartAttribute(area.p, 448), c.line)) << std::hex << PartAttribute(area.p, 448);
        EXPECT_TRUE(SameColour(PartAttribute(first.p, 385), c.accent1)) << std::hex << PartAttribute(first.p, 385);
        EXPECT_TRUE(SameColour(PartAttribute(second.p, 385), c.accent2)) << std::hex << PartAttribute(second.p, 385);
    }
}

// Printed through the program, bars take their series' colours, not the drawing server's default.
TEST_F(DocxChart, PrintedBarsTakeTheirSeriesColours)
{
    const std::string program = std::string(QV_BIN_DIR) + "/qvwrite";
    if (!std::filesystem::exists(program) || !std::filesystem::exists("/usr/bin/pdftoppm"))
        GTEST_SKIP() << "qvwrite or /usr/bin/pdftoppm is missing";
    std::string red = BarSeries(0, "North", {"8", "9", "10"}), green = BarSeries(1, "South", {"7", "8", "9"});
    red.insert(red.find("<c:cat>"), SolidLine("FF0000", "FF0000", 12700));
    green.insert(green.find("<c:cat>"), SolidLine("00C000", "00C000", 12700));
    ChartPackage(dir / "colours.docx", ChartPart("<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                                                    red + green + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"));
    std::filesystem::create_directories(dir / "run");
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
    const std::string env = "cd '" + dir.string() + "' && QV_CONFIG_DIR='" + s_dir.string() + "' XDG_CONFIG_HOME='" +
                            s_dir.string() + "' XDG_DATA_HOME='" + (dir / "data").string() + "' XDG_RUNTIME_DIR='" +
                            (dir / "run").string() + "' ";
    ASSERT_EQ(std::system((env + "'" + program + "' /p colours.docx >/dev/null 2>&1").c_str()), 0);
    const std::filesystem::path pdf = dir / "colours.docx.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    ASSERT_EQ(std::system(("/usr/bin/pdftoppm -r 30 -f 1 -l 1 -singlefile '" + pdf.string() + "' '" +
                           (dir / "colours").string() + "'").c_str()),
              0);
    std::ifstream ppm(dir / "colours.ppm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    ppm >> magic >> width >> height >> maxval;
    ppm.get();
    ASSERT_EQ(magic, "P6");
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 3);
    ppm.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size()));
    size_t reds = 0, greens = 0;
    for (size_t i = 0; i + 2 < pixels.size(); i += 3) {
        const int r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
        reds += r > 200 && g < 60 && b < 60;
        greens += g > 150 && r < 60 && b < 60;
    }
    EXPECT_GT(reds, 30u);
    EXPECT_GT(greens, 30u);
}

// Damaged or odd data: points past ptCount are dropped, a huge ptCount is capped, a radar chart
// has no type here, a missing relationship or chart part places nothing and the text stays.
TEST_F(DocxChart, OddPartsLoseOnlyWhatTheyCannotCarry)
{
    {
        const std::string plot = "<c:lineChart><c:grouping val=\"standard\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
                                 "<c:val>" + Points("numLit", {"1", "x", "3", "4"}, 3) + "</c:val></c:ser>"
                                 "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart>";
        ChartXml in(ChartPart(plot));
        ASSERT_TRUE(in.space);
        Held<IQVChart> chart;
        chart.p = NewChart();
        ooxml::CWOOXMLChart bridge(in.space, in.io);
        ASSERT_TRUE(bridge.LoadChart(chart.p));
        Held<IQVChartSeries> s;
        s.p = SeriesOf(chart.p, 0);
        EXPECT_EQ(Cells(s.p, 1), std::vector<std::u16string>({u"1", u"", u"3"})) << "idx 3 is past ptCount 3";
    }
    {
        const std::string plot = "<c:radarChart><c:radarStyle val=\"marker\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
                                 "</c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:radarChart>";
        ChartXml in(ChartPart(plot));
        ASSERT_TRUE(in.space);
        Held<IQVChart> chart;
        chart.p = NewChart();
        ooxml::CWOOXMLChart bridge(in.space, in.io);
        EXPECT_FALSE(bridge.LoadChart(chart.p));
        Doc doc;
        size_t anchors = 9;
        EXPECT_EQ(ImportPart(ChartPart(plot), doc, &anchors), nullptr);
        EXPECT_EQ(anchors, 0u);
        EXPECT_EQ(MainText(doc.get()).find(u"Before"), 0u);
    }
    {
        ooxml::CWOOXMLChart none(nullptr, nullptr);
        Held<IQVChart> chart;
        chart.p = NewChart();
        EXPECT_FALSE(none.LoadChart(chart.p));
    }
    for (const std::string& damaged : {std::string(), std::string("<c:chartSpace xmlns:c=\"") + kC + "\"><c:chart>"}) {
        Doc doc(new CWDocument);
        DocxImporter importer(doc.get(), ChartPackage(dir / "odd.docx", damaged, "rIdNone").u16string());
        ASSERT_EQ(importer.Import(), DocxImporter::Imported);
        EXPECT_TRUE(importer.ChartsForTesting().empty());
        EXPECT_NE(MainText(doc.get()).find(u"After"), std::u16string::npos);
    }
}

// A document's chart saved as .docx: the chart part validates, the package reads back with the
// same chart, python-docx opens it and LibreOffice shows the chart's title and series names.
TEST_F(DocxChart, ExportedChartReadsBackAndOpensInPeers)
{
    const std::string plot = "<c:barChart><c:barDir val=\"bar\"/><c:grouping val=\"stacked\"/>" +
                             BarSeries(0, "North", {"2.5", "4", "10"}) + BarSeries(1, "South", {"3", "5", "7"}) +
                             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>";
    Doc doc;
    Held<IQVChart> imported;
    imported.p = ImportPart(ChartPart(plot, "Sales"), doc);
    ASSERT_TRUE(imported.p);
    const std::filesystem::path out = dir / "saved.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    EXPECT_TRUE(exporter.LeftOut().empty());
    pkgzip::PackagePtr pkg = pkgzip::zip_package(out.u16string());
    pkgzip::Part* part = pkg->part(pkgzip::URI(u"/word/charts/chart1.xml"));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->content_type().str(), u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
    auto bytes = part->stream()->content();
    const std::string xml(bytes.begin(), bytes.end());
    EXPECT_EQ(ChartSchemaFailures(xml, dir), "");
    pkg.reset();
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    {
        Doc again(new CWDocument);
        DocxImporter importer(again.get(), out.u16string());
        ASSERT_EQ(importer.Import(), DocxImporter::Imported);
        ASSERT_EQ(importer.ChartsForTesting().size(), 1u);
        Held<IQVChart> chart;
        chart.p = ooxml::DocxChartOf(*again, importer.ChartsForTesting().front());
        ASSERT_TRUE(chart.p);
        qvChartType type = -1;
        qvChartSubType subtype = -1;
        chart->get_ChartType(&type);
        chart->get_ChartSubType(&subtype);
        EXPECT_EQ(type, qvBar);
        EXPECT_EQ(subtype, qvStacked);
        EXPECT_EQ(TitleOf(chart.p), u"Sales");
        Held<IQVChartSeries> south;
        south.p = SeriesOf(chart.p, 1);
        EXPECT_EQ(Cells(south.p, 0), std::vector<std::u16string>({u"South"}));
        EXPECT_EQ(Cells(south.p, 1), std::vector<std::u16string>({u"3", u"5", u"7"}));
        EXPECT_EQ(MainText(again.get()).find(u"Before"), 0u);
    }
    if (std::system("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1") == 0) {
        const std::string read = Shell("/usr/bin/python3 -c \"import docx,sys; d=docx.Document(sys.argv[1]); "
                                       "print([p.text for p in d.paragraphs]); "
                                       "print(len(d.part.rels), [r.reltype.split('/')[-1] for r in d.part.rels.values()])\" '" +
                                       out.string() + "'");
        EXPECT_NE(read.find("'BeforeAfter'"), std::string::npos) << read;
        EXPECT_NE(read.find("'chart'"), std::string::npos) << read;
    }
    if (std::filesystem::exists("/usr/bin/soffice") && std::filesystem::exists("/usr/bin/pdftotext")) {
        const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
        std::filesystem::create_directories(dir / "lo");
        Shell("cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice --headless " + profile +
              " --convert-to pdf --outdir lo saved.docx");
        const std::string text = Shell("/usr/bin/pdftotext '" + (dir / "lo/saved.pdf").string() + "' -");
        for (const char* word : {"Before", "After", "Sales", "North", "South", "Q1", "Q3"})
            EXPECT_NE(text.find(word), std::string::npos) << word << " in:\n" << text;
    }
}

// A floating chart offset from the page or its margins, or aligned within them, keeps its place;
// one offset from its column (or character) stands from the column holding it, one offset from
// its paragraph (or line) from the paragraph's top.
TEST_F(DocxChart, AnchoredChartsFloatWhereThePageSays)
{
    // Paragraphs of one line exactly 1 cm high.
    auto Lines = [](int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += "<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"567\" w:lineRule=\"exact\"/></w:pPr>"
                   "<w:r><w:t>a</w:t></w:r></w:p>";
        return out;
    };
    const std::string plot = "<c:pieChart><c:varyColors val=\"1\"/>" + BarSeries(0, "North", {"1", "2", "3"}) +
                             "</c:pieChart>";
    const struct {
        const char* h;
        const char* v;
        bool inLine;
        double x0, y0;
        const char* hPlace = "<wp:posOffset>1800000</wp:posOffset>";
        std::string before = "";   // paragraphs ahead of the chart's
        std::string inside = "";   // runs of the chart's paragraph ahead of it
        bool checkY = true;
        bool twoColumns = false;
    } cases[] = {
        {"page", "page", false, 500, 100},
        {"margin", "margin", false, 500 + 254, 100 + 254},
        {"column", "paragraph", false, 500 + 254, 100 + 254},
        {"character", "line", false, 500 + 254, 100 + 254},
        // Two lines of exactly 1 cm ahead: the paragraph's top is 200 lower.
        {"column", "paragraph", false, 500 + 254, 100 + 254 + 200, "<wp:posOffset>1800000</wp:posOffset>",
         Lines(2)},
        // In the second of two columns, a column (732) and the gap (127) from the margin: the
        // last section's columns are balanced, 13 lines each, so the chart's paragraph is the
        // second column's 13th line, 1200 below its top.
        {"column", "paragraph", false, 254 + 859 + 500, 254 + 1200 + 100, "<wp:posOffset>1800000</wp:posOffset>",
         Lines(25), "", true, true},
        // Centred on the A4 page (2100 wide), the chart 500 wide.
        {"page", "page", false, 800, 100, "<wp:align>center</wp:align>"},
        {"margin", "page", false, 2100 - 254 - 500, 100, "<wp:align>right</wp:align>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.h);
        std::filesystem::remove(dir / "anchor.docx");
        auto pkg = pkgzip::zip_package((dir / "anchor.docx").u16string());
        pkgzip::Part* main = pkg->create_part(u"/word/document.xml",
                                              u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
        pkg->relationships().add(main, kRel + u"officeDocument");
        pkgzip::Part* part = pkg->create_part(u"/word/charts/chart1.xml",
                                              u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
        WritePart(part, ChartPart(plot));
        const std::u16string id = main->relationships().add(part, kRel + u"chart")->id();
        WritePart(main, Wrap("document", "<w:body>" + c.before + "<w:p>" + c.inside + std::string("<w:r><w:t>Text</w:t></w:r><w:r><w:drawing><wp:anchor "
                                                     "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                                                     "simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">"
                                                     "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"") +
                                             c.h + "\">" + c.hPlace + "</wp:positionH><wp:positionV relativeFrom=\"" + c.v +
                                             "\"><wp:posOffset>360000</wp:posOffset></wp:positionV><wp:extent cx=\"1800000\" cy=\"1800000\"/>"
                                             "<wp:wrapNone/><wp:docPr id=\"1\" name=\"c\"/><a:graphic xmlns:a=\"" + kA +
                                             "\"><a:graphicData uri=\"" + kC + "\"><c:chart xmlns:c=\"" + kC + "\" r:id=\"" +
                                             std::string(id.begin(), id.end()) +
                                             "\"/></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r></w:p>"
                                             "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
                                             "w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>" +
                                             (c.twoColumns ? "<w:cols w:num=\"2\" w:space=\"720\"/>" : "") + "</w:sectPr></w:body>"));
        pkg->commit();
        pkg.reset();
        Doc doc(new CWDocument);
        DocxImporter importer(doc.get(), (dir / "anchor.docx").u16string());
        ASSERT_EQ(importer.Import(), DocxImporter::Imported);
        ASSERT_EQ(importer.ChartsForTesting().size(), 1u);
        GFieldAnchor* anchor = importer.ChartsForTesting().front();
        ASSERT_TRUE(anchor->impl && anchor->impl->holder);
        EXPECT_EQ(anchor->impl->holder->mode == CWPlaceHolder::InLine, c.inLine);
        if (!c.inLine) {
            qvo::TPtr<qvo::I_anchor> a = qvo::query<qvo::I_anchor>(anchor->impl->object());
            ASSERT_TRUE(a);
            const qvo::DRect r = a->get_bounds(doc->context);
            EXPECT_NEAR(r.x0, c.x0, 2);
            if (c.checkY) {
                EXPECT_NEAR(r.y0, c.y0, 2);
            }
            EXPECT_NEAR(r.x1 - r.x0, 500, 1);
        }
        // Saved and read again: the same place, and the document part validates.
        DocxExporter exporter(doc.get(), (dir / "again.docx").u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
        EXPECT_EQ(DocumentSchemaFailures(dir / "again.docx", dir), "");
        Doc again(new CWDocument);
        DocxImporter reader(again.get(), (dir / "again.docx").u16string());
        ASSERT_EQ(reader.Import(), DocxImporter::Imported);
        ASSERT_EQ(reader.ChartsForTesting().size(), 1u);
        GFieldAnchor* back = reader.ChartsForTesting().front();
        EXPECT_EQ(back->impl->holder->mode == CWPlaceHolder::InLine, c.inLine);
        if (!c.inLine) {
            const qvo::DRect r = qvo::query<qvo::I_anchor>(back->impl->object())->get_bounds(again->context);
            EXPECT_NEAR(r.x0, c.x0, 2);
            if (c.checkY) {
                EXPECT_NEAR(r.y0, c.y0, 2);
            }
        }
    }
}

// Charts share the drawings' numbering: a picture and then a chart save the chart as chart2.
TEST_F(DocxChart, AChartAfterAPictureIsSavedAsChartTwo)
{
    if (std::system("test -x /usr/bin/convert") != 0)
        GTEST_SKIP() << "ImageMagick is missing (/usr/bin/convert)";
    const std::filesystem::path png = dir / "p.png";
    ASSERT_EQ(std::system(("/usr/bin/convert -size 40x20 xc:'#c03020' '" + png.string() + "'").c_str()), 0);
    const std::filesystem::path file = dir / "both.docx";
    {
        auto pkg = pkgzip::zip_package(file.u16string());
        pkgzip::Part* main = pkg->create_part(
            u"/word/document.xml", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
        pkg->relationships().add(main, kRel + u"officeDocument");
        pkgzip::Part* picture = pkg->create_part(u"/word/media/image1.png", u"image/png");
        std::ifstream in(png, std::ios::binary);
        WritePart(picture, std::string(std::istreambuf_iterator<char>(in), {}));
        const std::u16string pid = main->relationships().add(picture, kRel + u"image")->id();
        pkgzip::Part* chart =
            pkg->create_part(u"/word/charts/chart1.xml", u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
        WritePart(chart, ChartPart("<c:barChart><c:barDir val=\"col\"/>" + BarSeries(0, "A", {"1", "2"}) +
                                   "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"));
        const std::u16string cid = main->relationships().add(chart, kRel + u"chart")->id();
        const std::string p = "http://schemas.openxmlformats.org/drawingml/2006/picture";
        const std::string inlinePicture =
            "<w:p><w:r><w:drawing><wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/"
            "wordprocessingDrawing\"><wp:extent cx=\"914400\" cy=\"457200\"/><wp:docPr id=\"1\" name=\"Picture 1\"/>"
            "<a:graphic xmlns:a=\"" + kA + "\"><a:graphicData uri=\"" + p + "\"><pic:pic xmlns:pic=\"" + p +
            "\"><pic:nvPicPr><pic:cNvPr id=\"1\" name=\"p.png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>"
            "<a:blip r:embed=\"" + std::string(pid.begin(), pid.end()) + "\"/><a:stretch><a:fillRect/></a:stretch>"
            "</pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"457200\"/></a:xfrm>"
            "<a:prstGeom prst=\"rect\"/></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>"
            "</w:r></w:p>";
        WritePart(main, Wrap("document", "<w:body>" + inlinePicture + ChartDrawing(std::string(cid.begin(), cid.end())) +
                                             "</w:body>"));
        pkg->commit();
    }
    Doc doc(new CWDocument);
    {
        DocxImporter importer(doc.get(), file.u16string());
        ASSERT_EQ(importer.Import(), DocxImporter::Imported);
        ASSERT_EQ(importer.ChartsForTesting().size(), 1u);
    }
    const std::filesystem::path out = dir / "both-saved.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    pkgzip::PackagePtr saved = pkgzip::zip_package(out.u16string());
    EXPECT_TRUE(saved->part(pkgzip::URI(u"/word/charts/chart2.xml")));
    EXPECT_FALSE(saved->part(pkgzip::URI(u"/word/charts/chart1.xml")));
    EXPECT_TRUE(saved->part(pkgzip::URI(u"/word/media/image1.png")));
}

// A floating chart saves the wrap, distances, stacking height, flags and non-visual properties its
// file gave it, as pictures do (it wrote a square wrap and fixed values).
TEST_F(DocxChart, AFloatingChartKeepsItsWrapAndPlacementOnSave)
{
    std::filesystem::remove(dir / "wrap.docx");
    auto pkg = pkgzip::zip_package((dir / "wrap.docx").u16string());
    pkgzip::Part* main = pkg->create_part(u"/word/document.xml",
                                          u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    pkg->relationships().add(main, kRel + u"officeDocument");
    pkgzip::Part* part = pkg->create_part(u"/word/charts/chart1.xml",
                                          u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
    WritePart(part, ChartPart("<c:pieChart><c:varyColors val=\"1\"/>" + BarSeries(0, "North", {"1", "2"}) + "</c:pieChart>"));
    const std::u16string id = main->relationships().add(part, kRel + u"chart")->id();
    WritePart(main, Wrap("document",
                         "<w:body><w:p><w:r><w:t>Text</w:t></w:r><w:r><w:drawing><wp:anchor "
                         "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" distT=\"91440\" "
                         "distB=\"45720\" distL=\"0\" distR=\"0\" simplePos=\"0\" relativeHeight=\"251660288\" behindDoc=\"0\" "
                         "locked=\"1\" layoutInCell=\"0\" allowOverlap=\"0\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH "
                         "relativeFrom=\"page\"><wp:posOffset>1800000</wp:posOffset></wp:positionH><wp:positionV "
                         "relativeFrom=\"page\"><wp:posOffset>360000</wp:posOffset></wp:positionV><wp:extent cx=\"1800000\" "
                         "cy=\"1800000\"/><wp:effectExtent l=\"0\" t=\"7200\" r=\"0\" b=\"0\"/><wp:wrapTopAndBottom distT=\"91440\" "
                         "distB=\"45720\"/><wp:docPr id=\"1\" name=\"c\" descr=\"Sales\"/><a:graphic xmlns:a=\"" + kA +
                         "\"><a:graphicData uri=\"" + kC + "\"><c:chart xmlns:c=\"" + kC + "\" r:id=\"" +
                         std::string(id.begin(), id.end()) + "\"/></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r></w:p>"
                         "</w:body>"));
    pkg->commit();
    pkg.reset();
    Doc doc(new CWDocument);
    DocxImporter importer(doc.get(), (dir / "wrap.docx").u16string());
    ASSERT_EQ(importer.Import(), DocxImporter::Imported);
    ASSERT_EQ(importer.ChartsForTesting().size(), 1u);
    DocxExporter exporter(doc.get(), (dir / "again.docx").u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    EXPECT_EQ(DocumentSchemaFailures(dir / "again.docx", dir), "");
    pkgzip::PackagePtr saved = pkgzip::zip_package((dir / "again.docx").u16string());
    auto bytes = saved->part(pkgzip::URI(u"/word/document.xml"))->stream()->content();
    const std::string xml(bytes.begin(), bytes.end());
    for (const char* expected :
         {"distT=\"91440\" distB=\"45720\" distL=\"0\" distR=\"0\"", "relativeHeight=\"251660288\"", "locked=\"1\"",
          "layoutInCell=\"0\"", "allowOverlap=\"0\"", "<wp:effectExtent l=\"0\" t=\"7200\" r=\"0\" b=\"0\"/>",
          "<wp:wrapTopAndBottom distT=\"91440\" distB=\"45720\"/>", "descr=\"Sales\""})
        EXPECT_NE(xml.find(expected), std::string::npos) << expected << "\n" << xml;
}

// An in-line chart that the text puts on a later page is drawn there alone: it was also drawn on
// the first page, at the page's corner, where the import had put it before the text was laid
// out (the page drawing never moved it off that page).
TEST_F(DocxChart, AnInLineChartOnALaterPageIsDrawnThereAlone)
{
    // 40 lines of 11 points fill the first page.
    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += "<w:p><w:r><w:rPr><w:sz w:val=\"22\"/></w:rPr><w:t>Line</w:t></w:r></w:p>";
    const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                             BarSeries(0, "North", {"2.5", "4", "10"}) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                             "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                             "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
    Doc doc(new CWDocument);
    DocxImporter importer(doc.get(), ChartPackage(dir / "later.docx", ChartPart(plot, "Sales"), "rIdChart", "", lines).u16string());
    ASSERT_EQ(importer.Import(), DocxImporter::Imported);
    doc->LayoutAllBodies();
    ASSERT_EQ(doc->GetPageCount(), 2);
    std::string first;
    for (int i = 0; i < 40; ++i)
        first += "Line ";
    EXPECT_EQ(JoinedTexts(PageTexts(*doc, 0)), first);
    EXPECT_EQ(JoinedTexts(PageTexts(*doc, 1)), "Before After Q1 Q2 Q3 12 10 8 6 4 2 0 North Sales ");
    // Drawn again, the first page still holds only its lines.
    EXPECT_EQ(JoinedTexts(PageTexts(*doc, 0)), first);
}

// Axis labels show as tickLblPos says, tick marks or none: Office's charts give majorTickMark
// none with labels next to the axis, and the chart, which places labels with major tick marks
// only, drew none. Such an axis takes inside marks (on the plot's side, over its gridlines).
TEST_F(DocxChart, AxisLabelsShowWithoutTickMarksAsTheirPositionSays)
{
    const struct {
        const char* marks;
        const char* labels; // "" for no tickLblPos element
        LONG major;         // the chart's major tick marks
        const char* drawn;
    } cases[] = {
        {"none", "nextTo", QVTickMarkInside, "Before After Q1 Q2 Q3 12 10 8 6 4 2 0 North Sales "},
        {"none", "", QVTickMarkInside, "Before After Q1 Q2 Q3 12 10 8 6 4 2 0 North Sales "},
        {"none", "low", QVTickMarkInside, "Before After Q1 Q2 Q3 12 10 8 6 4 2 0 North Sales "},
        // No marks, no labels: the chart is told so (its first picture still shows the labels
        // of its layout before the part's settings; see the room's report).
        {"none", "none", QVTickMarkNone, nullptr},
        {"out", "nextTo", QVTickMarkOutside, "Before After Q1 Q2 Q3 12 10 8 6 4 2 0 North Sales "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.marks) + " " + c.labels);
        const std::string axis = std::string("<c:majorTickMark val=\"") + c.marks + "\"/>" +
                                 (*c.labels ? std::string("<c:tickLblPos val=\"") + c.labels + "\"/>" : "");
        const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                                 BarSeries(0, "North", {"2.5", "4", "10"}) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                                 "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/>" + axis +
                                 "<c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/>"
                                 "<c:majorGridlines/>" + axis + "<c:crossAx val=\"1\"/></c:valAx>";
        Doc doc;
        IQVChart* chart = ImportPart(ChartPart(plot, "Sales"), doc);
        ASSERT_TRUE(chart);
        Held<IQVChartAxis> values, categories;
        chart->get_ValueAxis(values.put());
        chart->get_CategoryAxis(categories.put());
        LONG tick = 0;
        values->get_MajorTickMarks(&tick);
        EXPECT_EQ(tick, c.major);
        categories->get_MajorTickMarks(&tick);
        EXPECT_EQ(tick, c.major);
        chart->Release();
        if (c.drawn) {
            EXPECT_EQ(JoinedTexts(PageTexts(*doc, 0)), c.drawn);
        }
    }
}

// A value axis's own number format (not linked to the source) gives its labels' texts; they were
// the chart's "%g" whatever the part said. A format linked to the source, or General, keeps them.
TEST_F(DocxChart, ValueAxisLabelsTakeTheirAxisOwnNumberFormat)
{
    const std::pair<std::string, std::string> cases[] = {
        {"<c:numFmt formatCode=\"&quot;$&quot;#,##0.00\" sourceLinked=\"0\"/>",
         "Before After Q1 Q2 Q3 $12.00 $10.00 $8.00 $6.00 $4.00 $2.00 $0.00 North Sales "},
        {"<c:numFmt formatCode=\"[$$-409]#,##0;\\([$$-409]#,##0\\)\" sourceLinked=\"0\"/>",
         "Before After Q1 Q2 Q3 $12 $10 $8 $6 $4 $2 $0 North Sales "},
        {"<c:numFmt formatCode=\"0.0\" sourceLinked=\"1\"/>", "Before After Q1 Q2 Q3 12 10 8 6 4 2 0 North Sales "},
        {"<c:numFmt formatCode=\"General\" sourceLinked=\"0\"/>", "Before After Q1 Q2 Q3 12 10 8 6 4 2 0 North Sales "},
    };
    for (const auto& [format, drawn] : cases) {
        SCOPED_TRACE(format);
        const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                                 BarSeries(0, "North", {"2.5", "4", "10"}) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                                 "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                                 "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/>" + format +
                                 "<c:crossAx val=\"1\"/></c:valAx>";
        Doc doc;
        IQVChart* chart = ImportPart(ChartPart(plot, "Sales"), doc);
        ASSERT_TRUE(chart);
        chart->Release();
        EXPECT_EQ(JoinedTexts(PageTexts(*doc, 0)), drawn);
    }
}

// Data labels that show values print each point's value by it, in the labels' own number
// format; the chart drew none. Labels a series deletes, or that show no value, print nothing.
TEST_F(DocxChart, DataLabelsShowThePointsValues)
{
    const std::string show = "<c:showLegendKey val=\"0\"/><c:showVal val=\"1\"/>";
    const std::pair<std::string, std::string> cases[] = {
        {"<c:dLbls>" + show + "</c:dLbls>", "Before After Q1 Q2 Q3 12 10 8 6 4 2 0 2.5 4 10 North Sales "},
        {"<c:dLbls><c:numFmt formatCode=\"0.0\" sourceLinked=\"0\"/><c:dLblPos val=\"inEnd\"/>" + show + "</c:dLbls>",
         "Before After Q1 Q2 Q3 12 10 8 6 4 2 0 2.5 4.0 10.0 North Sales "},
        {"<c:dLbls><c:showVal val=\"0\"/></c:dLbls>", "Before After Q1 Q2 Q3 12 10 8 6 4 2 0 North Sales "},
        {"<c:dLbls><c:delete val=\"1\"/></c:dLbls>", "Before After Q1 Q2 Q3 12 10 8 6 4 2 0 North Sales "},
    };
    for (const auto& [labels, drawn] : cases) {
        SCOPED_TRACE(labels);
        const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                                 BarSeries(0, "North", {"2.5", "4", "10"}) + labels +
                                 "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                                 "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                                 "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
        Doc doc;
        IQVChart* chart = ImportPart(ChartPart(plot, "Sales"), doc);
        ASSERT_TRUE(chart);
        chart->Release();
        EXPECT_EQ(JoinedTexts(PageTexts(*doc, 0)), drawn);
    }
}

// A point's own label stands where its part puts it, at its own position, moved from there by its
// manual layout's share of the chart's size, and at its own text size; the other points' labels
// at the series'. All three were dropped (every label stood at the series' position and size).
TEST_F(DocxChart, APointsOwnLabelStandsWhereItsPartPutsIt)
{
    const std::string show = "<c:showLegendKey val=\"0\"/><c:showVal val=\"1\"/>";
    std::map<std::string, int> heights; // of the last drawing
    auto drawn = [&](const std::string& own) {
        std::string series = BarSeries(0, "North", {"2.5", "3.5", "9.5"});
        series.insert(series.find("<c:cat>"), "<c:dLbls>" + own + "<c:dLblPos val=\"outEnd\"/>" + show + "</c:dLbls>");
        const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + series +
                                 "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                                 "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                                 "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
        Doc doc;
        IQVChart* chart = ImportPart(ChartPart(plot, "Sales"), doc);
        std::map<std::string, std::pair<int, int>> at;
        if (!chart)
            return at;
        chart->Release();
        for (const DrawnText& t : PageTexts(*doc, 0))
            at[t.text] = {t.x, t.y};
        heights.clear();
        for (const DrawnText& t : PageTexts(*doc, 0))
            heights[t.text] = t.fontHeight;
        return at;
    };
    auto moved = [&](const char* x) {
        return "<c:dLbl><c:idx val=\"2\"/><c:layout><c:manualLayout><c:x val=\"" + std::string(x) +
               "\"/><c:y val=\"0\"/></c:manualLayout></c:layout>" + show + "</c:dLbl>";
    };
    const auto plain = drawn("");
    const auto inBase = drawn("<c:dLbl><c:idx val=\"1\"/><c:dLblPos val=\"inBase\"/>" + show + "</c:dLbl>");
    const auto tenth = drawn(moved("0.1")), fifth = drawn(moved("0.2"));
    for (const auto* texts : {&plain, &inBase, &tenth, &fifth})
        for (const char* label : {"2.5", "3.5", "9.5"})
            ASSERT_EQ(texts->count(label), 1u) << label;
    // Above its taller column's end, then inside its foot, below the shorter column's label.
    EXPECT_LT(plain.at("3.5").second, plain.at("2.5").second);
    EXPECT_GT(inBase.at("3.5").second, inBase.at("2.5").second);
    EXPECT_EQ(inBase.at("2.5"), plain.at("2.5"));
    // Moved right by a tenth and a fifth of the chart, not up or down; the others stay.
    const int tenthRight = tenth.at("9.5").first - plain.at("9.5").first;
    EXPECT_GT(tenthRight, 0);
    EXPECT_NEAR(fifth.at("9.5").first - plain.at("9.5").first, 2 * tenthRight, 2);
    EXPECT_EQ(tenth.at("9.5").second, plain.at("9.5").second);
    EXPECT_EQ(tenth.at("3.5"), plain.at("3.5"));
    // Its own text size: twice the others'.
    drawn("");
    const std::map<std::string, int> plainHeights = heights;
    drawn("<c:dLbl><c:idx val=\"0\"/><c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"2000\" b=\"1\"/></a:pPr>"
          "<a:endParaRPr lang=\"en-US\"/></a:p></c:txPr>" + show + "</c:dLbl>");
    ASSERT_GT(plainHeights.at("3.5"), 0);
    EXPECT_EQ(heights.at("3.5"), plainHeights.at("3.5"));
    EXPECT_NEAR(heights.at("2.5"), 2 * plainHeights.at("2.5"), 2);
}

// Data labels print at the chart's text size, which their own set inherits from the series and
// the chart: measured at the default 10 points, an 18-point label was fitted to a box of 10.
TEST_F(DocxChart, DataLabelsTakeTheChartsTextSize)
{
    const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                             BarSeries(0, "North", {"2.5", "4", "10"}) +
                             "<c:dLbls><c:showLegendKey val=\"0\"/><c:showVal val=\"1\"/></c:dLbls>"
                             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                             "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                             "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
    std::string part = ChartPart(plot);
    part.insert(part.find("</c:chart>") + 10, "<c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"1400\"/></a:pPr>"
                                              "<a:endParaRPr lang=\"en-US\"/></a:p></c:txPr>");
    Doc doc;
    IQVChart* chart = ImportPart(part, doc);
    ASSERT_TRUE(chart);
    chart->Release();
    int category = 0;
    std::map<std::string, int> labels;
    for (const DrawnText& t : PageTexts(*doc, 0)) {
        if (t.text == "Q1")
            category = t.fontHeight;
        if (t.text == "2.5" || t.text == "10")
            labels[t.text] = t.fontHeight;
    }
    ASSERT_GT(category, 0);
    ASSERT_EQ(labels.size(), 2u);
    for (const auto& [text, height] : labels)
        EXPECT_EQ(height, category) << text;
}

// Data labels show what their flags ask, series name, category name, value and percent in that
// order (the chart showed the value alone, and none on pies or scatter points), and a point's own
// label its own text or nothing when deleted.
TEST_F(DocxChart, DataLabelsShowTheirPartsOnEveryKind)
{
    auto flags = [](int value, int category, int series, int percent) {
        return "<c:showLegendKey val=\"0\"/><c:showVal val=\"" + std::to_string(value) + "\"/><c:showCatName val=\"" +
               std::to_string(category) + "\"/><c:showSerName val=\"" + std::to_string(series) +
               "\"/><c:showPercent val=\"" + std::to_string(percent) + "\"/>";
    };
    const std::string axes = "<c:axId val=\"1\"/><c:axId val=\"2\"/>";
    const std::string catAx = "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>";
    const std::string valAx = "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
    const std::string scatter =
        "<c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:dLbls>"
        "<c:dLbl><c:idx val=\"0\"/><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>foobar</a:t></a:r></a:p></c:rich></c:tx>" +
        flags(1, 0, 0, 0) + "</c:dLbl><c:dLbl><c:idx val=\"2\"/><c:delete val=\"1\"/></c:dLbl>" + flags(1, 0, 0, 0) +
        "</c:dLbls><c:xVal>" + Points("numLit", {"1", "2", "3"}) + "</c:xVal><c:yVal>" + Points("numLit", {"2.7", "3.2", "0.8"}) +
        "</c:yVal></c:ser>" + axes + "</c:scatterChart>" +
        "<c:valAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:valAx>" + valAx;
    const std::pair<std::string, std::string> cases[] = {
        {"<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + BarSeries(0, "North", {"2.5", "4", "10"}) +
             "<c:dLbls>" + flags(1, 1, 1, 0) + "</c:dLbls>" + axes + "</c:barChart>" + catAx + valAx,
         "Before After Q1 Q2 Q3 12 10 8 6 4 2 0 North, Q1, 2.5 North, Q2, 4 North, Q3, 10 North Sales "},
        {"<c:pieChart>" + BarSeries(0, "North", {"2.5", "4", "10"}) + "<c:dLbls>" + flags(0, 0, 0, 1) +
             "<c:separator>; </c:separator></c:dLbls></c:pieChart>",
         "Before After 15% 24% 61% Q1 Q2 Q3 Sales "},
        {scatter, "Before After 0 0.5 1 1.5 2 2.5 3 3.5 3.5 3 2.5 2 1.5 1 0.5 0 foobar 3.2 Series 1 Sales "},
    };
    for (const auto& [plot, drawn] : cases) {
        SCOPED_TRACE(plot);
        Doc doc;
        IQVChart* chart = ImportPart(ChartPart(plot, "Sales"), doc);
        ASSERT_TRUE(chart);
        chart->Release();
        EXPECT_EQ(JoinedTexts(PageTexts(*doc, 0)), drawn);
    }
}

// Axis labels stepped in tenths end on "0": the single-precision step left 1 - 10 x 0.1 as
// "-1.49012e-08" on the value axis and on a scatter chart's X axis.
TEST_F(DocxChart, AxisLabelsInTenthsEndOnZero)
{
    const std::string plot =
        "<c:scatterChart><c:scatterStyle val=\"marker\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:xVal>" +
        Points("numLit", {"0.35", "0.6", "0.95"}) + "</c:xVal><c:yVal>" + Points("numLit", {"0.95", "0.5", "0.3"}) +
        "</c:yVal></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:scatterChart>"
        "<c:valAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:valAx>"
        "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
    Doc doc;
    IQVChart* chart = ImportPart(ChartPart(plot), doc);
    ASSERT_TRUE(chart);
    chart->Release();
    EXPECT_EQ(JoinedTexts(PageTexts(*doc, 0)), "Before After 0 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1 "
                                               "1 0.9 0.8 0.7 0.6 0.5 0.4 0.3 0.2 0.1 0 Series 1 ");
}

// Text category labels that would have to shrink below half their size to fit their bands
// across are turned upright (reading upward), as the workbooks' programs turn them: fitted
// across, two dozen dates printed as dots. Labels that fit, and an axis that shows none, stay.
TEST_F(DocxChart, CrowdedCategoryLabelsTurnUpright)
{
    auto categories = [](int n, const std::string& stem) {
        std::vector<std::string> names, values;
        for (int i = 0; i < n; ++i) {
            names.push_back(stem + std::to_string(10 + i) + "/2000");
            values.push_back(std::to_string(1 + i % 5));
        }
        return "<c:cat>" + Points("strLit", names) + "</c:cat><c:val>" + Points("numLit", values) + "</c:val>";
    };
    // The quarter turns the page's records make (one a turned label).
    auto turns = [](const std::vector<BYTE>& bytes) {
        int n = 0;
        for (size_t at = 0; at + 8 <= bytes.size();) {
            DWORD type = 0, size = 0;
            std::memcpy(&type, &bytes[at], 4);
            std::memcpy(&size, &bytes[at + 4], 4);
            if (size < 8 || size > bytes.size() - at)
                break;
            if (type == EMR_MODIFYWORLDTRANSFORM && size >= 36) {
                float m[4];
                std::memcpy(m, &bytes[at + 8], sizeof m);
                n += m[0] == 0 && m[1] == -1 && m[2] == 1 && m[3] == 0;
            }
            at += size;
        }
        return n;
    };
    const struct {
        int count;
        std::string stem, labels;
        int turned;
    } cases[] = {
        {24, "1/", "", 24},
        {3, "", "", 0},
        {24, "1/", "<c:majorTickMark val=\"none\"/><c:minorTickMark val=\"none\"/><c:tickLblPos val=\"none\"/>", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + c.labels);
        const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:ser><c:idx val=\"0\"/>"
                                 "<c:order val=\"0\"/>" + categories(c.count, c.stem) +
                                 "</c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                                 "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/>" + c.labels +
                                 "<c:crossAx val=\"2\"/></c:catAx>"
                                 "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
        Doc doc;
        IQVChart* chart = ImportPart(ChartPart(plot), doc);
        ASSERT_TRUE(chart);
        chart->Release();
        EXPECT_EQ(turns(PageRecords(*doc, 0)), c.turned);
    }
}

// Categories of several levels label the categories with the innermost level and, in rows under
// them, each group of an outer level once under its categories; the outer levels were left out.
TEST_F(DocxChart, MultiLevelCategoriesLabelTheirGroups)
{
    auto level = [](const std::vector<std::pair<int, std::string>>& points) {
        std::string s = "<c:lvl>";
        for (const auto& [idx, text] : points)
            s += "<c:pt idx=\"" + std::to_string(idx) + "\"><c:v>" + text + "</c:v></c:pt>";
        return s + "</c:lvl>";
    };
    const std::string cat = "<c:cat><c:multiLvlStrRef><c:f>Sheet1!$A$2:$B$5</c:f><c:multiLvlStrCache><c:ptCount val=\"4\"/>" +
                            level({{0, "SF"}, {1, "LA"}, {2, "Leeds"}, {3, "York"}}) + level({{0, "US"}, {2, "UK"}}) +
                            "</c:multiLvlStrCache></c:multiLvlStrRef></c:cat>";
    const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:ser><c:idx val=\"0\"/>"
                             "<c:order val=\"0\"/><c:tx><c:v>North</c:v></c:tx>" + cat + "<c:val>" +
                             Points("numLit", {"1", "2", "3", "4"}) + "</c:val></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                             "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                             "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
    Doc doc;
    IQVChart* chart = ImportPart(ChartPart(plot), doc);
    ASSERT_TRUE(chart);
    chart->Release();
    EXPECT_EQ(JoinedTexts(PageTexts(*doc, 0)), "Before After SF LA Leeds York US UK 4.5 4 3.5 3 2.5 2 1.5 1 0.5 0 North ");
}

// Categories of several levels whose labels do not fit their bands at their size are turned
// upright, each at that size, as the workbooks' programs turn them: fitted across, the long ones
// shrank to a fraction of the short ones' size.
TEST_F(DocxChart, MultiLevelLabelsThatDoNotFitAreTurnedAtTheirSize)
{
    auto level = [](const std::vector<std::string>& texts, int every) {
        std::string s = "<c:lvl>";
        for (size_t i = 0; i < texts.size(); ++i)
            s += "<c:pt idx=\"" + std::to_string(i * size_t(every)) + "\"><c:v>" + texts[i] + "</c:v></c:pt>";
        return s + "</c:lvl>";
    };
    const std::vector<std::string> leaves = {"SF", "LA", "NY", "Albany", "London", "Surrey", "Glasgow", "Edinburgh"};
    const std::string cat = "<c:cat><c:multiLvlStrRef><c:f>Sheet1!$A$2:$B$9</c:f><c:multiLvlStrCache><c:ptCount val=\"8\"/>" +
                            level(leaves, 1) + level({"CA", "NY", "GB", "Scotland"}, 2) +
                            "</c:multiLvlStrCache></c:multiLvlStrRef></c:cat>";
    const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:ser><c:idx val=\"0\"/>"
                             "<c:order val=\"0\"/><c:tx><c:v>North</c:v></c:tx>" + cat + "<c:val>" +
                             Points("numLit", {"1", "2", "3", "4", "5", "6", "7", "8"}) +
                             "</c:val></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                             "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                             "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
    Doc doc;
    IQVChart* chart = ImportPart(ChartPart(plot), doc);
    ASSERT_TRUE(chart);
    chart->Release();
    std::map<std::string, int> heights;
    for (const DrawnText& t : PageTexts(*doc, 0))
        heights.emplace(t.text, t.fontHeight);
    for (const std::string& leaf : leaves)
        ASSERT_TRUE(heights.count(leaf)) << leaf << ": " << JoinedTexts(PageTexts(*doc, 0));
    EXPECT_GT(heights["SF"], 0);
    for (const std::string& leaf : leaves)
        EXPECT_EQ(heights[leaf], heights["SF"]) << leaf;
}

// Pie slices take their data points' own fills, whether or not their colours vary by point, and
// the legend shows them; the slices were in the chart's palette whatever the part said.
TEST_F(DocxChart, PieSlicesTakeTheirPointsFills)
{
    auto point = [](int idx, const std::string& rgb) {
        return "<c:dPt><c:idx val=\"" + std::to_string(idx) + "\"/><c:spPr><a:solidFill><a:srgbClr val=\"" + rgb +
               "\"/></a:solidFill></c:spPr></c:dPt>";
    };
    for (const bool vary : {true, false}) {
        SCOPED_TRACE(vary);
        const std::string series = "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>" + point(0, "FF0000") + point(1, "00FF00") +
                                   "<c:cat>" + Points("strLit", {"Q1", "Q2", "Q3"}) + "</c:cat><c:val>" +
                                   Points("numLit", {"2.5", "4", "10"}) + "</c:val></c:ser>";
        const std::string plot = std::string("<c:pieChart><c:varyColors val=\"") + (vary ? "1" : "0") + "\"/>" + series +
                                 "</c:pieChart>";
        Doc doc;
        IQVChart* chart = ImportPart(ChartPart(plot), doc);
        ASSERT_TRUE(chart);
        chart->Release();
        const std::vector<DWORD> pens = PenRecords(PageRecords(*doc, 0));
        const bool red = std::find(pens.begin(), pens.end(), DWORD(0x0000FF)) != pens.end();
        const bool green = std::find(pens.begin(), pens.end(), DWORD(0x00FF00)) != pens.end();
        EXPECT_TRUE(red);
        EXPECT_TRUE(green);
    }
}

// A bubble part's axes are scaled to its values as its workbook scales them, with bubbles sized
// against the plot: the chart's own rule widened both axes by 10 units for its bubbles (X -10 to
// 10, Y -15 to 15 for values of a few units), so that none of the values' labels showed.
TEST_F(DocxChart, BubbleAxesScaleToTheValuesAlone)
{
    const std::string series = "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:tx><c:v>Sizes</c:v></c:tx><c:xVal>" +
                               Points("numLit", {"0.7", "1.8", "2.6"}) + "</c:xVal><c:yVal>" +
                               Points("numLit", {"2.7", "3.2", "0.8"}) + "</c:yVal><c:bubbleSize>" +
                               Points("numLit", {"10", "4", "8"}) + "</c:bubbleSize></c:ser>";
    const std::string plot = "<c:bubbleChart>" + series + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:bubbleChart>"
                             "<c:valAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:valAx>"
                             "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
    Doc doc;
    IQVChart* chart = ImportPart(ChartPart(plot), doc);
    ASSERT_TRUE(chart);
    chart->Release();
    EXPECT_EQ(JoinedTexts(PageTexts(*doc, 0)), "Before After 0 0.5 1 1.5 2 2.5 3 3.5 3 2.5 2 1.5 1 0.5 0 Sizes ");
}

// A scatter chart's X axis keeps the limits and unit its part fixes (the chart set only their
// automatic flags and scaled the axis to the values, 0 to 3); a date axis, laid out as text
// categories, takes none of its day units as the categories' band.
TEST_F(DocxChart, FixedXLimitsHoldAndDateUnitsLeaveTheCategories)
{
    const std::string series = "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:tx><c:v>Points</c:v></c:tx><c:xVal>" +
                               Points("numLit", {"0.7", "1.8", "2.6"}) + "</c:xVal><c:yVal>" +
                               Points("numLit", {"2", "3", "1"}) + "</c:yVal></c:ser>";
    const std::string scatter =
        "<c:scatterChart><c:scatterStyle val=\"lineMarker\"/>" + series + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:scatterChart>"
        "<c:valAx><c:axId val=\"1\"/><c:scaling><c:max val=\"8\"/><c:min val=\"2\"/></c:scaling><c:axPos val=\"b\"/>"
        "<c:crossAx val=\"2\"/><c:majorUnit val=\"2\"/></c:valAx>"
        "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
    const std::string dated =
        "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + BarSeries(0, "North", {"2.5", "4", "10"}) +
        "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
        "<c:dateAx><c:axId val=\"1\"/><c:scaling><c:max val=\"40000\"/><c:min val=\"39000\"/></c:scaling>"
        "<c:axPos val=\"b\"/><c:crossAx val=\"2\"/><c:baseTimeUnit val=\"days\"/><c:majorUnit val=\"7\"/></c:dateAx>"
        "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
    for (const auto& [plot, drawn] : {std::pair{scatter, std::string("Before After 2 4 6 8 3.5 3 2.5 2 1.5 1 0.5 0 Points ")},
                                      std::pair{dated, std::string("Before After Q1 Q2 Q3 12 10 8 6 4 2 0 North ")}}) {
        Doc doc;
        IQVChart* chart = ImportPart(ChartPart(plot), doc);
        ASSERT_TRUE(chart);
        chart->Release();
        EXPECT_EQ(JoinedTexts(PageTexts(*doc, 0)), drawn);
    }
}

// A line on a secondary axis group (its own value axis at the right, crossing at the maximum)
// leaves the primary axes as their part gives them: the chart has one pair of axes, and the
// secondary value axis's fixed maximum and tick marks replaced the primary's (0 to 100 for
// columns of 2.5 to 10).
TEST_F(DocxChart, ASecondaryAxisGroupLeavesThePrimaryAxes)
{
    const std::string line = "<c:ser><c:idx val=\"1\"/><c:order val=\"1\"/><c:tx><c:v>South</c:v></c:tx><c:cat>" +
                             Points("strLit", {"Q1", "Q2", "Q3"}) + "</c:cat><c:val>" + Points("numLit", {"30", "60", "90"}) +
                             "</c:val></c:ser>";
    const std::string plot =
        "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + BarSeries(0, "North", {"2.5", "4", "10"}) +
        "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
        "<c:lineChart><c:grouping val=\"standard\"/>" + line + "<c:axId val=\"3\"/><c:axId val=\"4\"/></c:lineChart>"
        "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
        "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>"
        "<c:valAx><c:axId val=\"4\"/><c:scaling><c:max val=\"100\"/></c:scaling><c:delete val=\"0\"/><c:axPos val=\"r\"/>"
        "<c:majorTickMark val=\"cross\"/><c:crossAx val=\"3\"/><c:crosses val=\"max\"/></c:valAx>"
        "<c:catAx><c:axId val=\"3\"/><c:scaling/><c:delete val=\"1\"/><c:axPos val=\"b\"/><c:majorTickMark val=\"cross\"/>"
        "<c:crossAx val=\"4\"/></c:catAx>";
    Doc doc;
    IQVChart* chart = ImportPart(ChartPart(plot), doc);
    ASSERT_TRUE(chart);
    for (const bool value : {true, false}) {
        Held<IQVChartAxis> axis;
        ASSERT_EQ(value ? chart->get_ValueAxis(axis.put()) : chart->get_CategoryAxis(axis.put()), S_OK);
        LONG tick = 0;
        axis->get_MajorTickMarks(&tick);
        EXPECT_EQ(tick, QVTickMarkOutside) << value;
        LONG automatic = -1;
        axis->get_MaxValueIsAuto(&automatic);
        EXPECT_EQ(automatic, 1) << value;
    }
    chart->Release();
}

// A value axis in reverse order (orientation maxMin) runs from 0 at the top down to its maximum,
// its columns hanging from the top; it ran upward as any other.
TEST_F(DocxChart, ReversedValueAxesRunFromTheTop)
{
    for (const auto& [orientation, drawn] :
         {std::pair{std::string("maxMin"), std::string("Before After Q1 Q2 Q3 0 2 4 6 8 10 12 North Sales ")},
          std::pair{std::string("minMax"), std::string("Before After Q1 Q2 Q3 12 10 8 6 4 2 0 North Sales ")}}) {
        SCOPED_TRACE(orientation);
        const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                                 BarSeries(0, "North", {"2.5", "4", "10"}) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                                 "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"t\"/><c:crossAx val=\"2\"/></c:catAx>"
                                 "<c:valAx><c:axId val=\"2\"/><c:scaling><c:orientation val=\"" + orientation +
                                 "\"/></c:scaling><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
        Doc doc;
        IQVChart* chart = ImportPart(ChartPart(plot, "Sales"), doc);
        ASSERT_TRUE(chart);
        Held<IQVChartAxis> values;
        chart->get_ValueAxis(values.put());
        LONG reversed = -1;
        values->get_Reversed(&reversed);
        EXPECT_EQ(reversed, orientation == "maxMin" ? 1 : 0);
        chart->Release();
        EXPECT_EQ(JoinedTexts(PageTexts(*doc, 0)), drawn);
    }
}

// Category labels stand next to their axis where the value axis puts it inside the plot: under
// the line at 0 above negative values, above it when the value axis runs from the top (the axis
// then runs along the top). Their boxes ran from the axis to the chart's foot, so they printed
// half way down over the negative bars, and under the line of a reversed axis.
TEST_F(DocxChart, CategoryLabelsStandNextToAnAxisInsideThePlot)
{
    for (const std::string orientation : {"minMax", "maxMin"}) {
        SCOPED_TRACE(orientation);
        const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                                 BarSeries(0, "North", {"-5", "4", "10"}) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                                 "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                                 "<c:valAx><c:axId val=\"2\"/><c:scaling><c:orientation val=\"" + orientation +
                                 "\"/></c:scaling><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
        Doc doc;
        IQVChart* chart = ImportPart(ChartPart(plot), doc);
        ASSERT_TRUE(chart);
        chart->Release();
        std::map<std::string, int> at;
        for (const DrawnText& t : PageTexts(*doc, 0))
            at.emplace(t.text, t.y);
        for (const char* label : {"Q1", "0", "2"})
            ASSERT_TRUE(at.count(label)) << label << ": " << JoinedTexts(PageTexts(*doc, 0));
        // The value labels' step, and where the category labels stand from the axis's "0".
        const int step = std::abs(at["2"] - at["0"]);
        const int offset = at["Q1"] - at["0"];
        EXPECT_GT(step, 0);
        if (orientation == "minMax")
            EXPECT_GT(offset, 0) << "under the axis";
        else
            EXPECT_LT(offset, 0) << "above the axis";
        EXPECT_LT(std::abs(offset), step) << "within a step of the axis";
    }
}

// A scatter chart's X axis stands where its part says it crosses the value axis: at its maximum
// (at the top, its labels above it), its minimum, or a value of its own; automatic at 0. It
// stood at 0 whatever the part said.
TEST_F(DocxChart, TheXAxisStandsWhereItCrossesTheValueAxis)
{
    const std::string series = "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:tx><c:v>Points</c:v></c:tx><c:xVal>" +
                               Points("numLit", {"1", "2", "3"}) + "</c:xVal><c:yVal>" +
                               Points("numLit", {"-4", "2", "8"}) + "</c:yVal></c:ser>";
    const struct {
        const char* crossing;
        const char* level; // the value label the X axis's labels stand beside
        bool above;
        bool foot; // at the plot's foot the labels stand in a row under it
    } cases[] = {
        {"", "0", false, false},
        {"<c:crosses val=\"max\"/>", "8", true, false},
        {"<c:crosses val=\"min\"/>", "-4", false, true},
        {"<c:crossesAt val=\"4\"/>", "4", false, false},
    };
    int inside = 0; // the labels' offset from an axis inside the plot
    for (const auto& c : cases) {
        SCOPED_TRACE(c.crossing);
        const std::string plot =
            "<c:scatterChart><c:scatterStyle val=\"marker\"/>" + series + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:scatterChart>"
            "<c:valAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/>" + std::string(c.crossing) +
            "<c:majorUnit val=\"1\"/></c:valAx>"
            "<c:valAx><c:axId val=\"2\"/><c:scaling><c:max val=\"8\"/><c:min val=\"-4\"/></c:scaling><c:axPos val=\"l\"/>"
            "<c:crossAx val=\"1\"/><c:majorUnit val=\"2\"/></c:valAx>";
        Doc doc;
        IQVChart* chart = ImportPart(ChartPart(plot), doc);
        ASSERT_TRUE(chart);
        chart->Release();
        // The page draws the X labels (0 to 4), then the value labels from the maximum ("8").
        std::map<std::string, int> values;
        int x = 0;
        int drawnPart = 0; // 1 the X labels, 2 the value labels
        for (const DrawnText& t : PageTexts(*doc, 0)) {
            if (t.text == "After" || (drawnPart == 1 && t.text == "8") || t.text == "Points")
                drawnPart = t.text == "After" ? 1 : t.text == "8" ? 2 : 3;
            if (drawnPart == 1 && t.text == "1")
                x = t.y;
            else if (drawnPart == 2)
                values.emplace(t.text, t.y);
        }
        ASSERT_TRUE(x && values.count(c.level) && values.count("2") && values.count("4")) << JoinedTexts(PageTexts(*doc, 0));
        const int step = std::abs(values["4"] - values["2"]);
        const int offset = x - values[c.level];
        if (c.above)
            EXPECT_LT(offset, 0) << "above the axis";
        else
            EXPECT_GT(offset, 0) << "under the axis";
        // At the foot the labels stand in a row right under the tick marks, as next to an axis
        // inside the plot (the first case); centred down to the chart's foot they stood lower.
        if (c.foot) {
            EXPECT_NEAR(offset, inside, 2) << "a row under the plot's foot, past its marks";
        }
        EXPECT_LT(std::abs(offset), step) << "within a step of the axis";
        if (!inside)
            inside = offset;
    }
}

// A title of several paragraphs prints line under line, and the plot area stands below its last
// line: drawn as one line, its breaks printed as boxes ("Sales?by region") and the text ran off the
// chart's sides. One line keeps its place.
TEST_F(DocxChart, ATitleOfSeveralLinesPrintsThemAboveThePlot)
{
    const struct {
        const char* paragraphs;
        const char* drawn; // the title's texts, then the value axis's
    } cases[] = {
        {"<a:p><a:r><a:t>Sales</a:t></a:r></a:p>", "Sales 12 10 8 6 4 2 0 "},
        {"<a:p><a:r><a:t>Sales</a:t></a:r></a:p><a:p><a:r><a:t>by region</a:t></a:r></a:p>"
         "<a:p><a:r><a:t>2024</a:t></a:r></a:p>",
         "Sales by region 2024 12 10 8 6 4 2 0 "},
    };
    int oneLineTop = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paragraphs);
        const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                                 BarSeries(0, "North", {"2.5", "4", "10"}) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                                 "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                                 "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
        std::string part = ChartPart(plot);
        part.replace(part.find("<c:chart>") + 9, 0,
                     std::string("<c:title><c:tx><c:rich><a:bodyPr/>") + c.paragraphs + "</c:rich></c:tx></c:title>");
        Doc doc;
        IQVChart* chart = ImportPart(part, doc);
        ASSERT_TRUE(chart);
        chart->Release();
        const std::vector<DrawnText> texts = PageTexts(*doc, 0);
        // The page draws the category labels, the value axis's labels from its top, the legend
        // ("North"), then the title's lines.
        std::string title, axis;
        std::vector<int> lineTops;
        int highestLabel = 0;
        int drawnPart = 0; // 1 the value axis's labels, 2 the title's lines
        for (const DrawnText& t : texts) {
            if (t.text == "Q3" || t.text == "North") {
                drawnPart = t.text == "Q3" ? 1 : 2;
                continue;
            }
            if (drawnPart == 1) {
                axis += t.text + " ";
                if (t.text == "12")
                    highestLabel = t.y;
            } else if (drawnPart == 2) {
                title += t.text + " ";
                lineTops.push_back(t.y);
            }
        }
        EXPECT_EQ(title + axis, c.drawn);
        ASSERT_FALSE(lineTops.empty());
        for (size_t i = 1; i < lineTops.size(); ++i)
            EXPECT_GT(lineTops[i], lineTops[i - 1]) << "line " << i << " under the one before";
        EXPECT_GT(highestLabel, lineTops.back()) << "the plot's top label under the title's last line";
        if (lineTops.size() == 1)
            oneLineTop = highestLabel;
        else
            EXPECT_GT(highestLabel, oneLineTop) << "the plot area moved down";
    }
}

// A chart without title text whose title is not deleted shows its single series' name as its
// title, and a title element over several series "Chart Title"; it printed without one.
TEST_F(DocxChart, AnAutomaticTitleNamesTheSingleSeries)
{
    const struct {
        const char* inChart; // the chart element's children before the plot area
        bool twoSeries;
        const char16_t* title;
    } cases[] = {
        {"<c:autoTitleDeleted val=\"0\"/>", false, u"North"},
        {"<c:title><c:overlay val=\"0\"/></c:title><c:autoTitleDeleted val=\"0\"/>", false, u"North"},
        {"<c:title><c:overlay val=\"0\"/></c:title>", false, u"North"},
        {"<c:autoTitleDeleted val=\"1\"/>", false, u""},
        {"", false, u""},
        {"<c:autoTitleDeleted val=\"0\"/>", true, u""},
        {"<c:title><c:overlay val=\"0\"/></c:title><c:autoTitleDeleted val=\"0\"/>", true, u"Chart Title"},
        {"<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Sales</a:t></a:r></a:p></c:rich></c:tx></c:title>"
         "<c:autoTitleDeleted val=\"0\"/>",
         false, u"Sales"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inChart);
        const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                                 BarSeries(0, "North", {"2.5", "4", "10"}) +
                                 (c.twoSeries ? BarSeries(1, "South", {"3", "5", "7"}) : "") +
                                 "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>";
        std::string part = ChartPart(plot);
        part.replace(part.find("<c:chart>") + 9, 0, c.inChart);
        Doc doc;
        IQVChart* chart = ImportPart(part, doc);
        ASSERT_TRUE(chart);
        EXPECT_EQ(TitleOf(chart), c.title);
        chart->Release();
    }
}

// A chart in the line keeps its size when its line places it: moving it there set its extent
// from the layer's 0.1 mm taken as points (4 inches became 1016 points), so the chart laid
// itself out three and a half times larger and printed its text that much smaller.
TEST_F(DocxChart, AChartPlacedInTheLineKeepsItsSize)
{
    const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                             BarSeries(0, "North", {"2.5", "4", "10"}) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>";
    Doc doc;
    IQVChart* chart = ImportPart(ChartPart(plot, "Sales"), doc);
    ASSERT_TRUE(chart);
    // The line stands below the top margin and right of "Before": the chart is moved there.
    EXPECT_NE(JoinedTexts(PageTexts(*doc, 0)).find("Sales"), std::string::npos);
    float width = 0, height = 0;
    chart->GetWidth(TWIPS, &width);
    chart->GetHeight(TWIPS, &height);
    EXPECT_NEAR(width, 288, 1);
    EXPECT_NEAR(height, 216, 1);
    chart->Release();
}

// The axes' attributes inherit the plot area's: Word writes a plot area without an outline
// (`a:ln` of no fill), and its axes printed without their lines. An axis whose part gives a line
// of its own keeps that.
TEST_F(DocxChart, APlotAreaWithoutOutlineKeepsItsAxisLines)
{
    const struct {
        const char* plotArea;  // the plot area's spPr
        const char* valueAxis; // the value axis's spPr
        LONG plot, values, categories;
    } cases[] = {
        {"<c:spPr><a:noFill/><a:ln><a:noFill/></a:ln></c:spPr>", "", 0, 1, 1},
        {"<c:spPr><a:noFill/><a:ln><a:noFill/></a:ln></c:spPr>", "<c:spPr><a:ln><a:noFill/></a:ln></c:spPr>", 0, 0, 1},
        {"", "", 0, 1, 1}, // nothing given: DrawingML's plot area of no line, the axes keep theirs
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.plotArea) + " / " + c.valueAxis);
        const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                                 BarSeries(0, "North", {"2.5", "4", "10"}) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                                 "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                                 "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:majorGridlines/>" +
                                 c.valueAxis + "<c:crossAx val=\"1\"/></c:valAx>" + c.plotArea;
        Doc doc;
        IQVChart* chart = ImportPart(ChartPart(plot, "Sales"), doc);
        ASSERT_TRUE(chart);
        // The line's on flag as drawn: through the parents.
        auto lineOn = [](IUnknown* part) {
            Held<IQVAttrSupport> support;
            Held<IUnknown> unknown;
            Held<IAttributeSet> set;
            LONG_PTR v = -1;
            if (part && SUCCEEDED(part->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(support.put()))) &&
                SUCCEEDED(support->GetAttributtes(unknown.put())) &&
                SUCCEEDED(unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(set.put()))))
                set->GetAttribute2(508, &v); // the line's on flag
            return v;
        };
        Held<IQVPlotArea> area;
        Held<IQVChartAxis> values, categories;
        ASSERT_EQ(chart->get_PlotArea(area.put()), S_OK);
        ASSERT_EQ(chart->get_ValueAxis(values.put()), S_OK);
        ASSERT_EQ(chart->get_CategoryAxis(categories.put()), S_OK);
        EXPECT_EQ(lineOn(area.p), c.plot);
        EXPECT_EQ(lineOn(values.p), c.values);
        EXPECT_EQ(lineOn(categories.p), c.categories);
        chart->Release();
    }
}

// The chart prints the frame its part gives and no other: an object in a document is framed by
// its drawing style, and the chart's graphic frame, which has no outline, printed a black
// hairline over the chart area's light grey one.
TEST_F(DocxChart, AChartPrintsOnlyTheFrameItsPartGives)
{
    const std::string none = "<c:spPr><a:noFill/><a:ln><a:noFill/></a:ln></c:spPr>";
    const std::string axes = "<c:majorTickMark val=\"none\"/><c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/>" + none;
    std::string bars = BarSeries(0, "North", {"2.5", "4", "10"});
    bars.insert(bars.find("</c:tx>") + 7, "<c:spPr><a:solidFill><a:srgbClr val=\"4472C4\"/></a:solidFill><a:ln><a:noFill/></a:ln></c:spPr>");
    const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + bars +
                             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                             "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/>" + axes +
                             "<c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/>" + axes +
                             "<c:crossAx val=\"1\"/></c:valAx>" + none;
    const std::string grey = "<c:spPr><a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill><a:ln w=\"9525\"><a:solidFill>"
                             "<a:srgbClr val=\"D9D9D9\"/></a:solidFill></a:ln></c:spPr>";
    const struct {
        const char* area;   // the chart space's spPr
        const char* legend; // the legend's spPr
        const char* pens;   // the colours of the pens the page draws with
    } cases[] = {
        {grey.c_str(), "", "D9D9D9 "},
        {"<c:spPr><a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill><a:ln><a:noFill/></a:ln></c:spPr>", "", ""},
        // A legend frames itself only with a line of its own.
        {grey.c_str(), "<c:spPr><a:ln><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></c:spPr>", "D9D9D9 FF0000 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.area) + " " + c.legend);
        std::string part = ChartPart(plot);
        part.insert(part.find("</c:chartSpace>"), c.area);
        part.insert(part.find("</c:legend>"), c.legend);
        Doc doc;
        IQVChart* chart = ImportPart(part, doc);
        ASSERT_TRUE(chart);
        chart->Release();
        std::string pens;
        for (DWORD colour : PenRecords(PageRecords(*doc, 0))) {
            char b[16];
            std::snprintf(b, sizeof b, "%02X%02X%02X ", unsigned(colour & 0xFF), unsigned(colour >> 8 & 0xFF),
                          unsigned(colour >> 16 & 0xFF));
            pens += b;
        }
        EXPECT_EQ(pens, c.pens);
    }
}

// A chart area and a plot area filled with a picture of the chart part (stretched, or tiled)
// show it: the chart's formatting had no part to resolve the picture in and no image pool, so
// both printed white.
TEST_F(DocxChart, PictureFillsOfTheChartPartShowTheirPicture)
{
    // A 2 x 2 PNG.
    const std::string png("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00"
                          "\x00\x02\x08\x02\x00\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\xf8"
                          "\xcf\xc0\x00\x44\x0c\x10\x0a\x00\x1f\xee\x03\xfd\x8b\x5f\x14\xd4\x00\x00\x00\x00\x49\x45\x4e"
                          "\x44\xae\x42\x60\x82",
                          73);
    for (const auto& [how, type] : {std::pair{"<a:stretch><a:fillRect/></a:stretch>", 3L}, std::pair{"<a:tile/>", 2L}}) {
        SCOPED_TRACE(how);
        const std::string fill = std::string("<c:spPr><a:blipFill><a:blip r:embed=\"@PIC@\"/>") + how + "</a:blipFill></c:spPr>";
        const std::string plot = "<c:barChart><c:barDir val=\"col\"/>" + BarSeries(0, "North", {"1", "2", "3"}) +
                                 "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                                 "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                                 "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>" +
                                 fill;
        std::string part = ChartPart(plot);
        part.insert(part.find("</c:chartSpace>"), fill);
        Doc doc;
        IQVChart* chart = ImportPart(part, doc, nullptr, "", png);
        ASSERT_TRUE(chart);
        Held<IChartArea> area;
        chart->get_ChartArea(area.put());
        Held<IQVPlotArea> plotArea;
        chart->get_PlotArea(plotArea.put());
        chart->Release();
        std::string fills;
        for (IUnknown* u : {static_cast<IUnknown*>(area.p), static_cast<IUnknown*>(plotArea.p)})
            fills += "type " + std::to_string(PartAttribute(u, 384)) + " picture " +
                     (PartAttribute(u, 390) > 0 ? "yes" : "no") + "\n";
        const std::string want = "type " + std::to_string(type) + " picture yes\n";
        EXPECT_EQ(fills, want + want);
    }
}

// Number categories print as their number format says: a date format shows dates (serial
// numbers printed instead), a point's own format wins over the cache's, the 1904 system counts
// from 1904, and a format without date fields leaves the number.
TEST_F(DocxChart, DateCategoriesPrintAsTheirFormatSays)
{
    const struct {
        const char* code;  // the cache's formatCode
        const char* point; // the first point's own formatCode, or ""
        bool date1904;
        const char* axis;  // the category axis's number format, "" for no axes
        const char* first; // the first category as printed
    } cases[] = {
        {"m/d/yyyy", "", false, "", "1/15/2024"},
        {"mmm\\-yy", "", false, "", "Jan-24"},
        {"[$-409]d\\ mmmm yyyy;@", "", false, "", "15 January 2024"},
        {"yyyy-mm-dd hh:mm", "", false, "", "2024-01-15 00:00"},
        {"General", "dd/mm/yy", false, "", "15/01/24"},
        {"m/d/yyyy", "", true, "", "1/16/2028"},
        {"General", "", false, "", "45306"},
        // A date axis's own format wins; one linked to the source leaves the cache's.
        {"m/d/yyyy", "", false, "<c:numFmt formatCode=\"d\\-mmm\" sourceLinked=\"0\"/>", "15-Jan"},
        {"m/d/yyyy", "", false, "<c:numFmt formatCode=\"d\\-mmm\" sourceLinked=\"1\"/>", "1/15/2024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        std::string pt0 = "<c:pt idx=\"0\"";
        if (*c.point)
            pt0 += std::string(" formatCode=\"") + c.point + "\"";
        const std::string cat = "<c:cat><c:numRef><c:f>Sheet1!$A$2:$A$3</c:f><c:numCache><c:formatCode>" + std::string(c.code) +
                                "</c:formatCode><c:ptCount val=\"2\"/>" + pt0 + "><c:v>45306</c:v></c:pt><c:pt idx=\"1\"><c:v>45337</c:v></c:pt>"
                                "</c:numCache></c:numRef></c:cat>";
        std::string series = BarSeries(0, "North", {"2.5", "4"});
        const std::size_t from = series.find("<c:cat>"), to = series.find("</c:cat>") + 8;
        series.replace(from, to - from, cat);
        const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + series +
                                 "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>" +
                                 (*c.axis ? "<c:dateAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/>" + std::string(c.axis) +
                                                "<c:crossAx val=\"2\"/></c:dateAx><c:valAx><c:axId val=\"2\"/><c:scaling/>"
                                                "<c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>"
                                          : std::string());
        std::string part = ChartPart(plot, "Sales");
        if (c.date1904)
            part.insert(part.find("<c:chart>"), "<c:date1904 val=\"1\"/>");
        Doc doc;
        IQVChart* chart = ImportPart(part, doc);
        ASSERT_TRUE(chart);
        chart->Release();
        const std::string drawn = JoinedTexts(PageTexts(*doc, 0));
        EXPECT_NE(drawn.find(std::string(" ") + c.first + " "), std::string::npos) << drawn;
    }
}

// A chart-type element on axes of its own (a line on a secondary axis at the right) is measured
// on a second value axis scaled to its series alone, labelled right of the plot: drawn on the
// primary axis, the line's points stood far above the plot, and its axis's labels were missing.
TEST_F(DocxChart, ASecondaryAxisGroupMeasuresItsSeriesOnAnAxisAtTheRight)
{
    std::string line = BarSeries(1, "Count", {"100", "300", "200"});
    line.replace(line.find("<c:cat>"), 0, "<c:dLbls><c:showVal val=\"1\"/></c:dLbls>");
    const std::string plot =
        "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + BarSeries(0, "North", {"2", "4", "3"}) +
        "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
        "<c:lineChart><c:grouping val=\"standard\"/>" + line + "<c:axId val=\"3\"/><c:axId val=\"4\"/></c:lineChart>"
        "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
        "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>"
        "<c:valAx><c:axId val=\"4\"/><c:scaling/><c:axPos val=\"r\"/><c:crossAx val=\"3\"/><c:crosses val=\"max\"/>"
        "<c:majorUnit val=\"50\"/></c:valAx>"
        "<c:catAx><c:axId val=\"3\"/><c:scaling/><c:delete val=\"1\"/><c:axPos val=\"b\"/><c:crossAx val=\"4\"/></c:catAx>";
    Doc doc;
    IQVChart* chart = ImportPart(ChartPart(plot), doc);
    ASSERT_TRUE(chart);
    chart->Release();
    std::map<std::string, std::vector<DrawnText>> at;
    for (const DrawnText& t : PageTexts(*doc, 0))
        at[t.text].push_back(t);
    const std::string drawn = JoinedTexts(PageTexts(*doc, 0));
    // The primary axis runs past 4, the secondary past 300 in steps of 50.
    for (const char* label : {"4", "0", "150", "250", "300"})
        ASSERT_TRUE(at.count(label)) << label << ": " << drawn;
    EXPECT_FALSE(at.count("5.5")) << drawn;
    const DrawnText& zero = at["0"].front();
    const DrawnText& top = at["4"].front();
    // "250" is the secondary axis's label alone; right of the primary's, level with its "0"..."4".
    const DrawnText& secondary = at["250"].front();
    EXPECT_GT(secondary.x, zero.x + 100) << drawn;
    EXPECT_GT(secondary.y, top.y - 5) << drawn;
    EXPECT_LT(secondary.y, zero.y) << drawn;
    // The line's largest point ("300", its value label: the later of the two) stands within
    // the plot, at the secondary axis's top.
    ASSERT_EQ(at["300"].size(), 2u) << drawn;
    const DrawnText& point = at["300"][0].x < at["300"][1].x ? at["300"][0] : at["300"][1];
    EXPECT_GE(point.y, top.y - 20) << drawn;
    EXPECT_LT(point.y, zero.y) << drawn;
}

// A 100% stacked chart with negative values runs its percent axis below 0%, past the largest
// negative share of a category's whole (the values' sizes summed: -50% for -2 beside 2), to the
// next mark (-60% in steps of 20%). It ran 0% to 100% whatever the values.
TEST_F(DocxChart, AHundredPercentStackWithNegativeValuesRunsBelowZero)
{
    const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"percentStacked\"/><c:overlap val=\"100\"/>" +
                             BarSeries(0, "North", {"2", "-2", "3"}) + BarSeries(1, "South", {"2", "2", "1"}) +
                             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                             "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                             "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
    Doc doc;
    IQVChart* chart = ImportPart(ChartPart(plot), doc);
    ASSERT_TRUE(chart);
    chart->Release();
    const std::string drawn = JoinedTexts(PageTexts(*doc, 0));
    EXPECT_NE(drawn.find("100%"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("0%"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("-60%"), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find("-80%"), std::string::npos) << drawn;
}

// The secondary value axis's title is drawn, right of that axis's labels, which move left to give
// it room (as the value axis's title stands left of its own): the chart had one value axis title
// and left the second out. Turned texts are drawn in their own frames, so the labels' places
// tell where the title went.
TEST_F(DocxChart, TheSecondaryAxisTitleStandsRightOfItsLabels)
{
    auto title = [](const char* text) {
        return std::string("<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>") + text +
               "</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title>";
    };
    int labelX[2] = {0, 0}; // the secondary axis's "250", untitled and titled
    for (const bool secondaryTitled : {false, true}) {
        SCOPED_TRACE(secondaryTitled);
        const std::string plot =
            "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + BarSeries(0, "North", {"2", "4", "3"}) +
            "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
            "<c:lineChart><c:grouping val=\"standard\"/>" + BarSeries(1, "Count", {"100", "300", "200"}) +
            "<c:axId val=\"3\"/><c:axId val=\"4\"/></c:lineChart>"
            "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
            "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/>" + title("Sold") +
            "<c:crossAx val=\"1\"/></c:valAx>"
            "<c:valAx><c:axId val=\"4\"/><c:scaling/><c:axPos val=\"r\"/>" + (secondaryTitled ? title("Counted") : "") +
            "<c:crossAx val=\"3\"/><c:crosses val=\"max\"/><c:majorUnit val=\"50\"/></c:valAx>"
            "<c:catAx><c:axId val=\"3\"/><c:scaling/><c:delete val=\"1\"/><c:axPos val=\"b\"/><c:crossAx val=\"4\"/></c:catAx>";
        Doc doc;
        IQVChart* chart = ImportPart(ChartPart(plot), doc);
        ASSERT_TRUE(chart);
        chart->Release();
        std::map<std::string, std::vector<DrawnText>> at;
        for (const DrawnText& t : PageTexts(*doc, 0))
            at[t.text].push_back(t);
        const std::string drawn = JoinedTexts(PageTexts(*doc, 0));
        for (const char* text : {"Sold", "250"})
            ASSERT_EQ(at.count(text), 1u) << text << ": " << drawn;
        EXPECT_EQ(at.count("Counted"), secondaryTitled ? 1u : 0u) << drawn;
        labelX[secondaryTitled ? 1 : 0] = at["250"].front().x;
    }
    EXPECT_LT(labelX[1], labelX[0]);
}
