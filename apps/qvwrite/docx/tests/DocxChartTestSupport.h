// The chart tests' fixture and helpers: chart parts and packages made from XML texts, the chart
// server's charts as the tests read them, and the schemas' and peers' verdicts on saved parts.
#pragma once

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

namespace docxcharttest {

using namespace docxtest;
namespace ch = msox::ooxml::dml::_2006::ch;

// Builds the XML texts and packages that chart tests feed to the importer, and reads back what
// came out. The string builders nest: points go into a series, a series into a chart part, and the
// part with its drawing into a package on disk, which the fixture imports into a document. The
// readers then ask the resulting chart over COM for its series, cells, title and attributes. Saved
// parts are checked as text, by loading them into a chart space or running them against the
// schemas. The suite's setup must register the servers before a chart can be made or imported.
inline const std::string kC = "http://schemas.openxmlformats.org/drawingml/2006/chart";
inline const std::string kA = "http://schemas.openxmlformats.org/drawingml/2006/main";

// Gives a point list of the named kind, such as strLit or numLit. A count of zero or more
// overrides the number of values: two values with count 5 write ptCount 5 but only the points 0
// and 1, which makes a list with gaps at its end. Values go in unescaped, so they must already be
// valid XML text.
inline std::string Points(const std::string& kind, const std::vector<std::string>& values, int count = -1)
{
    std::string s = "<c:ptCount val=\"" + std::to_string(count < 0 ? int(values.size()) : count) + "\"/>";
    for (size_t i = 0; i < values.size(); ++i)
        s += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + values[i] + "</c:v></c:pt>";
    return "<c:" + kind + ">" + s + "</c:" + kind + ">";
}

// A chart part: the plot area's chart element given whole, a title when one is given.
inline std::string ChartPart(const std::string& plot, const std::string& title = "", const std::string& extra = "")
{
    // Stays empty without a title, so the part then has no title element at all rather than an
    // empty one.
    std::string t;
    if (!title.empty())
        t = "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>" + title + "</a:t></a:r></a:p></c:rich></c:tx></c:title>";
    // The extra text lands before c:chart, so it suits the chart space's children that the schema
    // orders ahead of the chart. The plot text follows the empty layout and must bring its axes
    // along with the chart element. The r prefix is declared here so that either text can name
    // relationships.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><c:chartSpace xmlns:c=\"" + kC + "\" xmlns:a=\"" + kA +
           "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" + extra + "<c:chart>" +
           t + "<c:plotArea><c:layout/>" + plot + "</c:plotArea><c:legend><c:legendPos val=\"r\"/></c:legend></c:chart></c:chartSpace>";
}

// One series whose order number also serves as its idx, so series of one chart need different
// orders. The name's formula is the same for each series; only the cached text tells them apart.
// There are always three categories, so pass three values unless the test wants a mismatch.
inline std::string BarSeries(int order, const std::string& name, const std::vector<std::string>& values)
{
    return "<c:ser><c:idx val=\"" + std::to_string(order) + "\"/><c:order val=\"" + std::to_string(order) +
           "\"/><c:tx><c:strRef><c:f>Sheet1!$B$1</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>" + name +
           "</c:v></c:pt></c:strCache></c:strRef></c:tx><c:cat>" + Points("strLit", {"Q1", "Q2", "Q3"}) +
           "</c:cat><c:val>" + Points("numLit", values) + "</c:val></c:ser>";
}

// The document's drawing: an in-line chart graphic of 4 x 3 inches naming relationship id.
inline std::string ChartDrawing(const std::string& id)
{
    // Extents are in EMU, 914400 to the inch: 3657600 is 4 inches and 2743200 is 3. The w and r
    // prefixes are not declared here, so the enclosing document element must declare them. The
    // words before and after let a test see that the chart kept its place in the text.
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
inline std::filesystem::path ChartPackage(const std::filesystem::path& file, const std::string& chart,
                                          const std::string& relId = "rIdChart", const std::string& theme = "",
                                          const std::string& before = "", const std::string& picture = "")
{
    // The same call that creates a package also opens an existing one, so a file left at this path
    // by an earlier import must go first.
    std::filesystem::remove(file);
    auto pkg = pkgzip::zip_package(file.u16string());
    pkgzip::Part* main = pkg->create_part(u"/word/document.xml",
                                          u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    pkg->relationships().add(main, kRel + u"officeDocument");
    std::string id = relId;
    // With no chart text there is neither part nor relationship, and the drawing keeps relId, an
    // id that leads nowhere.
    if (!chart.empty()) {
        pkgzip::Part* part =
            pkg->create_part(u"/word/charts/chart1.xml", u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
        std::string text = chart;
        if (!picture.empty()) {
            // The picture is related before the chart part is written, because the id that
            // relationship receives has to go into the chart's text.
            pkgzip::Part* media = pkg->create_part(u"/word/media/image1.png", u"image/png");
            WritePart(media, picture);
            const std::u16string pic = part->relationships().add(media, kRel + u"image")->id();
            // Each search starts again from the beginning, which ends because the id put in does
            // not contain the five-character mark.
            for (size_t at = text.find("@PIC@"); at != std::string::npos; at = text.find("@PIC@"))
                text.replace(at, 5, std::string(pic.begin(), pic.end()));
        }
        WritePart(part, text);
        const std::u16string given = main->relationships().add(part, kRel + u"chart")->id();
        // The default relId is a signal, not an id: it asks for the id the package has just handed
        // out. Another value goes into the drawing unchanged, so a test can make the drawing name
        // a relationship that does not match the chart's.
        if (relId == "rIdChart")
            id = std::string(given.begin(), given.end());
    }
    if (!theme.empty()) {
        pkgzip::Part* part =
            pkg->create_part(u"/word/theme/theme1.xml", u"application/vnd.openxmlformats-officedocument.theme+xml");
        WritePart(part, theme);
        main->relationships().add(part, kRel + u"theme");
    }
    // Written after the other parts, since the drawing needs the chart's relationship id.
    WritePart(main, Wrap("document", "<w:body>" + before + ChartDrawing(id) + "</w:body>"));
    pkg->commit();
    return file;
}

// Owns one COM reference and releases it at the end of the scope. Use a holder for a single out
// parameter and do not copy it: put() does not release what is already held, and a copy would
// release the same reference again.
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

// Returns the series with a reference the caller must release, or null when the collection hands
// none out. The collection itself is released on return.
inline IQVChartSeries* SeriesOf(IQVChart* chart, LONG i)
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

// Returns -1 when the chart gives no series collection, so a test can tell that from a chart with
// zero series.
inline LONG SeriesCount(IQVChart* chart)
{
    Held<IQVChartSeriesCollection> all;
    LONG n = -1;
    if (SUCCEEDED(chart->get_Series(all.put())) && all.p)
        all->get_Count(&n);
    return n;
}

// A data part's cells as text, row by row ("" for empty cells).
inline std::vector<std::u16string> Cells(IQVChartSeries* series, int which)
{
    // Cell c of row r ends up at r * cols + c: with 2 columns, the first cell of the second row is
    // entry 2. A null series or one without the asked data gives an empty list. The series stays
    // the caller's to release.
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
                // Numbers become text with six significant digits and no trailing zeros: 2.5 gives
                // "2.5", 10 gives "10", 1234567 gives "1.23457e+06". The decimal sign follows the
                // C locale in force.
                std::snprintf(buffer, sizeof buffer, "%g", v.vt == VT_R8 ? v.dblVal : double(v.lVal));
                out.push_back(U16(buffer));
            } else
                out.emplace_back();
            // Frees a string cell's BSTR, whose characters were copied into the list above.
            VariantClear(&v);
        }
    return out;
}

// A missing title, a failed call and a null text all give an empty string, so an empty result
// alone does not tell which it was.
inline std::u16string TitleOf(IQVChart* chart)
{
    Held<IQVChartTitle> title;
    BSTR b = nullptr;
    if (FAILED(chart->get_ChartTitle(title.put())) || !title.p || FAILED(title->get_Text(&b)) || !b)
        return {};
    std::u16string s(b, SysStringLen(b));
    SysFreeString(b);
    return s;
}

// IsDirty answers S_OK for changed and S_FALSE for unchanged. Both are success codes, so the
// result is compared exactly instead of with SUCCEEDED. A chart without the persistence interface
// counts as not clean.
inline bool IsClean(IQVChart* chart)
{
    Held<IPersistStreamInit> persist;
    return SUCCEEDED(chart->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(persist.put()))) &&
           persist->IsDirty() == S_FALSE;
}

// A chart space read from text, or made new, in a scope of its own, and written to text.
struct ChartXml {
    // Made by the member initialiser, so it exists before either constructor's body needs it. The
    // chart space is built or loaded in this scope and must not be used once the destructor has
    // destroyed it.
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    xmlbind::impl::IOCONTEXT ctx{};
    ch::C_CT_ChartSpace* space = nullptr;

    ChartXml()
    {
        space = ch::C_CT_ChartSpace::create(io->ct_scope());
        // A space made new has not taken its name from a parsed element, so the namespace, prefix
        // and local name are given here for saving.
        space->set_element_name(U16(kC), u"c", u"chartSpace");
    }
    explicit ChartXml(const std::string& xml)
    {
        xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        // The cast is unchecked: the text's root element must be a c:chartSpace.
        space = static_cast<ch::C_CT_ChartSpace*>(xmlbind::sax::load_element(io, &ctx, in));
    }
    ~ChartXml() { io->destroy(); }
    // A copy would hold the same scope and destroy it a second time.
    ChartXml(const ChartXml&) = delete;
    ChartXml& operator=(const ChartXml&) = delete;
    std::string Text()
    {
        // Writing uses a context of its own, apart from the one the text was read with. A failed
        // save gives an empty string.
        xmlbind::Stream out;
        xmlbind::impl::IOCONTEXT w{};
        if (!xmlbind::sax::save_element(io, &w, nullptr, space, out))
            return {};
        return std::string(out.content().begin(), out.content().end());
    }
};

// Registers the servers and starts the session once for the whole suite, then skips each test if
// that did not succeed. Tests share the directory, the ready flag and the session, while each
// import gets a document of its own.
class DocxChart : public Import {
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps test programs running side by side out of each other's directory.
        // The configuration variable is pointed at it before the servers load.
        s_dir = std::filesystem::temp_directory_path() / ("qv_docx_chart_" + std::to_string(::getpid()));
        std::filesystem::create_directories(s_dir);
        ::setenv("QV_CONFIG_DIR", s_dir.c_str(), 1);
        // COM must be up before the servers register and before a chart is created.
        CoInitialize(nullptr);
        s_ready = true;
        for (const char16_t* name : {u"msxml6", u"qvdraw", u"support_graphics", u"qvchart", u"pptconv"}) {
            HMODULE m = LoadLibraryW(name);
            auto reg = m ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer")) : nullptr;
            // Ready only if each library loads, exports its registration function and answers
            // exactly S_OK. After one failure the && chain skips the later registrations, though
            // the libraries still load.
            s_ready = s_ready && reg && reg() == S_OK;
        }
        s_session = qvo::qvow_startup().get<LONG>(0);
    }
    static void TearDownTestSuite()
    {
        // The session ends before COM does, the reverse of the setup.
        qvo::qvow_shutdown(s_session);
        CoUninitialize();
        ::unsetenv("QV_CONFIG_DIR");
        // With an error code, a directory that cannot be removed does not throw out of the
        // teardown.
        std::error_code ec;
        std::filesystem::remove_all(s_dir, ec);
    }
    void SetUp() override
    {
        // The base fixture is set up first, even for a test that is then skipped.
        Import::SetUp();
        if (!s_ready)
            GTEST_SKIP() << "the chart server or the drawing servers are not built beside the tests";
    }
    static IQVChart* NewChart()
    {
        // The caller receives the reference and must release it. A failed creation is reported but
        // does not stop the test, and null comes back.
        IQVChart* c = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_QVChart, nullptr, CLSCTX_INPROC_SERVER, IID_IQVChart, reinterpret_cast<void**>(&c)),
                  S_OK);
        return c;
    }
    // Imports a chart part through the whole DOCX route; the chart of its one anchor, or null.
    IQVChart* ImportPart(const std::string& chart, Doc& doc, size_t* anchors = nullptr, const std::string& theme = "",
                         const std::string& picture = "")
    {
        // Replaces whatever document the caller held. The new one stays with the caller after the
        // importer here is gone.
        doc.reset(new CWDocument);
        // The drawing styles the program sets up: an embedded object's frame style draws a line.
        EXPECT_EQ(qvo::sty::setup(doc->context), qvo::ok);
        DocxImporter importer(doc.get(),
                              ChartPackage(dir / "chart.docx", chart, "rIdChart", theme, "", picture).u16string());
        EXPECT_EQ(importer.Import(), DocxImporter::Imported);
        // Reports how many charts were imported, so a test can catch none or several; the return
        // value is the first one's chart.
        if (anchors)
            *anchors = importer.ChartsForTesting().size();
        return importer.ChartsForTesting().empty() ? nullptr
                                                   : ooxml::DocxChartOf(*doc, importer.ChartsForTesting().front());
    }

    static inline std::filesystem::path s_dir;
    static inline bool s_ready = false;
    static inline LONG s_session = 0;
};

// A flat ODF text with charts of the given classes over one local table (North and South by
// quarter), each between paragraphs.
inline std::string FlatOdtWithCharts(const std::vector<std::string>& classes)
{
    std::string body = "<text:p>Quarterly report before the charts.</text:p>";
    // Numbers both the frame and the paragraph after it: the first class gives "Chart1" and "Words
    // after chart 1."
    int n = 0;
    for (const std::string& c : classes) {
        // The class given appears twice, as the chart's class and in its title: "pie" gives
        // chart:pie and "Sales pie". Every range points into the table written with the chart: A2
        // to A4 are the categories, B1 and C1 the series names, and the cells below those the
        // values.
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
        // Quarter, North, South: the last row becomes A4 to C4 with Q3, 10 and 7. The header row
        // above makes this the second to fourth row, as the cell ranges expect.
        const char* rows[3][3] = {{"Q1", "2.5", "3"}, {"Q2", "4", "5"}, {"Q3", "10", "7"}};
        for (const auto& r : rows)
            body += std::string("<table:table-row><table:table-cell office:value-type=\"string\"><text:p>") + r[0] +
                    "</text:p></table:table-cell><table:table-cell office:value-type=\"float\" office:value=\"" + r[1] +
                    "\"/><table:table-cell office:value-type=\"float\" office:value=\"" + r[2] + "\"/></table:table-row>";
        body += "</table:table-rows></table:table></chart:chart></office:chart></office:body></office:document>"
                "</draw:object></draw:frame></text:p><text:p>Words after chart " + std::to_string(n) + ".</text:p>";
    }
    // The prefixes declared on this root also serve the chart documents nested in the body, which
    // declare none themselves. With no classes the text holds just its opening paragraph.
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

inline std::string ReadText(const std::filesystem::path& file)
{
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
    // not an error.
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> Words(const std::string& text)
{
    // Splits at white space, and a run of it counts as one break, so no empty words come out.
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

inline std::string Shell(const std::string& command)
{
    std::string out;
    // Standard error joins the output. The redirection is appended to the text, so in a command of
    // several parts it belongs to the last one. The exit status is dropped, and a shell that
    // cannot start gives an empty string, so callers judge by what was printed.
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
inline std::string SchemaFailures(const std::string& xml, const std::filesystem::path& work,
                                  const std::vector<std::pair<std::string, std::string>>& schemas)
{
    if (!std::filesystem::exists("/usr/bin/xmllint"))
        return {};
    const std::filesystem::path data =
        std::filesystem::weakly_canonical(std::filesystem::path(QV_SOURCE_ROOT) / "data" / "ooxml");
    // xmllint takes one schema, so a small driver is written that has no declarations of its own
    // and imports the schema of each namespace. Both files are overwritten by the next check in
    // the same directory.
    const std::filesystem::path driver = work / "driver.xsd", part = work / "part.xml";
    std::ofstream d(driver);
    // The schemas are named by local paths, since --nonet keeps xmllint from fetching any.
    d << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
         "<xs:import namespace='http://www.w3.org/XML/1998/namespace' schemaLocation='"
      << (data / "xml.xsd").string() << "'/>";
    for (const auto& [ns, file] : schemas)
        d << "<xs:import namespace='" << ns << "' schemaLocation='" << (data / file).string() << "'/>";
    d << "</xs:schema>\n";
    // The driver has to be closed, and so flushed, before xmllint reads it. The part's stream is a
    // temporary and closes at the end of its own statement.
    d.close();
    std::ofstream(part, std::ios::binary) << xml;
    const std::string verdict =
        Shell("/usr/bin/xmllint --noout --nonet --schema '" + driver.string() + "' '" + part.string() + "'");
    // Success prints the file name and "validates"; failure prints "fails to validate", which does
    // not contain that word with its s. Anything else, such as a schema that will not compile, is
    // returned whole as the failure text.
    return verdict.find(" validates") != std::string::npos ? std::string() : verdict;
}

inline std::string ChartSchemaFailures(const std::string& xml, const std::filesystem::path& work)
{
    return SchemaFailures(xml, work, {{kC, "dml-chart.xsd"}});
}

// The document part against WordprocessingML with its drawings.
inline std::string DocumentSchemaFailures(const std::filesystem::path& docx, const std::filesystem::path& work)
{
    pkgzip::PackagePtr pkg = pkgzip::zip_package(docx.u16string());
    pkgzip::Part* part = pkg ? pkg->part(pkgzip::URI(u"/word/document.xml")) : nullptr;
    // A text rather than an empty string, so a missing document part cannot pass for a valid one.
    if (!part)
        return "no document part";
    auto bytes = part->stream()->content();
    return SchemaFailures(std::string(bytes.begin(), bytes.end()), work,
                          {{"http://schemas.openxmlformats.org/wordprocessingml/2006/main", "wml.xsd"},
                           {"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", "dml-wordprocessingDrawing.xsd"},
                           {kC, "dml-chart.xsd"}});
}

// The value of an attribute of a chart part's own set (its parents are not asked); -1 when unset.
inline LONG_PTR PartAttribute(IUnknown* part, LONG id)
{
    Held<IQVAttrSupport> support;
    Held<IUnknown> unknown;
    Held<IAttributeSet> set;
    // Stays -1 unless the last call fills it. A stored value of -1 therefore looks the same as an
    // unset one.
    LONG_PTR v = -1;
    // Each step needs the interface the one before it obtained, and the chain stops at the first
    // failure. The holders release whatever had been reached by then.
    if (!part || FAILED(part->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(support.put()))) ||
        FAILED(support->GetAttributtes(unknown.put())) ||
        FAILED(unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(set.put()))) ||
        FAILED(set->GetAttribute(id, 0, &v)))
        return -1;
    return v;
}

// Colours pass out as scRGB: a channel may come back one off.
inline bool SameColour(LONG_PTR got, LONG want)
{
    // PartAttribute's -1 for an unset colour must not match: its low bytes are all FF and would
    // otherwise pass for white.
    if (got < 0)
        return false;
    // Channels are compared one by one because a difference of the whole numbers misleads:
    // 0x0000FF and 0x000100 are one apart, yet their lowest channels differ by 255. 0x4472C3
    // matches 0x4472C4, while 0x4472C2 does not. Bits above the lower 24 are ignored.
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 1)
            return false;
    return true;
}

inline std::string SolidLine(const std::string& fill, const std::string& line, int width)
{
    // Colours are six hex digits, red first, and the line width is in EMU: 12700 is one point.
    return "<c:spPr><a:solidFill><a:srgbClr val=\"" + fill + "\"/></a:solidFill><a:ln w=\"" + std::to_string(width) +
           "\"><a:solidFill><a:srgbClr val=\"" + line + "\"/></a:solidFill></a:ln></c:spPr>";
}

// A fill and a line of scheme colours, the line's with lumMod and lumOff.
inline std::string SchemeFill(const std::string& fill, const std::string& line)
{
    // lumMod scales the luminance to 15 percent and lumOff then adds 85: black goes from 0 to
    // 0.85, a light grey near D9D9D9. The line is 12700 EMU, one point, wide.
    return "<c:spPr><a:solidFill><a:schemeClr val=\"" + fill + "\"/></a:solidFill><a:ln w=\"12700\"><a:solidFill>"
           "<a:schemeClr val=\"" + line + "\"><a:lumMod val=\"15000\"/><a:lumOff val=\"85000\"/></a:schemeClr>"
           "</a:solidFill></a:ln></c:spPr>";
}

// A theme part of the given colours (dk1 lt1 dk2 lt2 accent1 accent2; the rest the Office theme's).
inline std::string ThemePart(const std::vector<std::string>& colours)
{
    // In the order the schema demands of a colour scheme. The fallback colours below run parallel
    // to these names, so the two lists must change together.
    const char* names[] = {"dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6",
                           "hlink", "folHlink"};
    const char* office[] = {"000000", "FFFFFF", "44546A", "E7E6E6", "4472C4", "ED7D31",
                            "A5A5A5", "FFC000", "5B9BD5", "70AD47", "0563C1", "954F72"};
    std::string scheme;
    // Colours given replace the first slots and the rest fall back: two colours set dk1 and lt1
    // and leave dk2 at 44546A. Entries past the twelfth are ignored.
    for (size_t i = 0; i < 12; ++i)
        scheme += std::string("<a:") + names[i] + "><a:srgbClr val=\"" + (i < colours.size() ? colours[i] : office[i]) +
                  "\"/></a:" + names[i] + ">";
    // The font and format schemes are the least the schema takes: each style list needs three
    // entries, so empty ones fill them.
    return "<?xml version=\"1.0\"?><a:theme xmlns:a=\"" + kA + "\" name=\"T\"><a:themeElements><a:clrScheme name=\"c\">" +
           scheme + "</a:clrScheme><a:fontScheme name=\"f\"><a:majorFont><a:latin typeface=\"Arial\"/><a:ea typeface=\"\"/>"
           "<a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"Arial\"/><a:ea typeface=\"\"/>"
           "<a:cs typeface=\"\"/></a:minorFont></a:fontScheme><a:fmtScheme name=\"m\"><a:fillStyleLst><a:noFill/>"
           "<a:noFill/><a:noFill/></a:fillStyleLst><a:lnStyleLst><a:ln/><a:ln/><a:ln/></a:lnStyleLst><a:effectStyleLst>"
           "<a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle>"
           "<a:effectLst/></a:effectStyle></a:effectStyleLst><a:bgFillStyleLst><a:noFill/><a:noFill/><a:noFill/>"
           "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
}

} // namespace docxcharttest
