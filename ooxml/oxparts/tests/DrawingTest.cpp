// DrawingML, chart, chart-drawing, diagram, word-processing drawing and VML parts read and written
// through the handlers: each fixture comes back canonical-equal (prefixes and attribute order
// aside), is written the same way a second time, and validates against its schema; what the
// programs rely on (theme entries, data-label lists, the chart boolean's default, 64-bit
// coordinates, VML's customary prefixes and o:complex last) is checked through the data objects.
#include "ooxml/oxparts/tests/Canon.h"
#include "ooxml/oxscopes/Scopes.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include "platform/win/Utf.h"

#include "ooxml_type_ids.h"
#include "oxcomplex/ch_ct.h"
#include "oxcomplex/dml_ct.h"
#include "oxcomplex/sd_ct.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace xmlbind::impl;
namespace ch = msox::ooxml::dml::_2006::ch;
namespace dml = msox::ooxml::dml::_2006::main;
namespace sd = msox::ooxml::dml::_2006::spreadsheetDrawing;

// Ends in a slash, so tests append a bare file name.
const std::string k_data = std::string(QV_TEST_DATA_DIR) + "/drawing/";

// Reads a text in its constructor and keeps the scope, the context and the root together until the
// end of the test. The destructor destroys the scope, so pointers taken from root are good only
// while the Read lives. It must not be copied, because both copies would destroy the same scope.
struct Read {
    IOSCOPE* io = msox::create_ioscope();
    IOCONTEXT ctx;
    A_CT_base* root = nullptr;
    explicit Read(const std::string& xml)
    {
        xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        // root is null when the text can't be read. Nothing is reported at this point, so a test
        // has to check root before it uses it or calls write().
        root = xmlbind::sax::load_element(io, &ctx, in);
    }
    ~Read() { io->destroy(); }
    std::string write()
    {
        xmlbind::Stream out;
        // EXPECT records a failed save without stopping, and whatever reached the stream is still
        // returned, so the comparison that follows can show how far the writing got.
        EXPECT_TRUE(xmlbind::sax::save_element(io, &ctx, nullptr, root, out)) << xmlbind::sax::last_error();
        return std::string(out.content().begin(), out.content().end());
    }
    // Joins the context's trace into one text with a line for each entry. Tests attach it to their
    // checks, so a failure shows what the reader noted.
    std::string trace() const
    {
        std::string all;
        for (const auto& line : ctx.trace)
            all += qvwin::ToUtf8(line) + "\n";
        return all;
    }
};

// xmllint's complaints about a written part against the schema of its namespace; empty when valid
// (or when xmllint is not installed).
std::string schema_errors(const std::string& xml, const std::string& schema, const std::string& name)
{
    // Without xmllint the result is the same as for a valid part, so the round-trip test still
    // passes on such a machine but says nothing about the schema.
    if (!fs::exists("/usr/bin/xmllint"))
        return {};
    const fs::path data = fs::weakly_canonical(fs::path(QV_SOURCE_ROOT) / "data" / "ooxml");
    // The process id keeps test processes that run side by side out of each other's directory,
    // which is removed as a whole at the end.
    const fs::path dir = fs::temp_directory_path() / ("oxparts-drawing-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string target;
    {
        std::ifstream in(data / schema);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The target namespace is cut out of the schema text itself. The 17 is the length of
        // targetNamespace=" with its opening quote, so the value runs from at + 17 up to the next
        // double quote. The schema therefore has to write the attribute with double quotes and no
        // spaces around the equals sign.
        auto at = text.find("targetNamespace=\"");
        target = text.substr(at + 17, text.find('"', at + 17) - at - 17);
    }
    // xmllint takes a single schema, so a small driver imports both xml.xsd and the part's own
    // schema. The namespace in each import has to equal the target namespace of the file it names,
    // which is why it was read above.
    const fs::path driver = dir / ("driver-" + schema);
    std::ofstream(driver) << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>\n"
                          << "<xs:import namespace='http://www.w3.org/XML/1998/namespace' schemaLocation='"
                          << (data / "xml.xsd").string() << "'/>\n<xs:import namespace='" << target
                          << "' schemaLocation='" << (data / schema).string() << "'/>\n</xs:schema>\n";
    const fs::path file = dir / name;
    std::ofstream(file, std::ios::binary) << xml;
    // xmllint reports on stderr; 2>&1 joins that to the output that popen reads. The paths are
    // quoted for the shell, so spaces in them do no harm.
    std::string cmd = "/usr/bin/xmllint --noout --nonet --schema '" + driver.string() + "' '" + file.string() + "' 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buffer[4096];
        // fread returns 0 at the end of the output, which ends the loop; a short last block is
        // appended with its real length.
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p))
            out.append(buffer, n);
        pclose(p);
    }
    fs::remove_all(dir);
    // On success xmllint prints the file name followed by "validates", on failure "fails to
    // validate". With its leading space and final s, the search text matches only the first. Any
    // other outcome returns the full output, which then appears in the failed check.
    return out.find(" validates") != std::string::npos ? std::string() : out;
}

// Names a file under the drawing test data and the schema under data/ooxml that its root element
// belongs to.
struct Fixture {
    const char* file;
    const char* schema;
};

class DrawingRoundTrip : public ::testing::TestWithParam<Fixture> {};

// Checks one fixture in stages. The first read must succeed with no failure and no dropped value,
// and its output must equal the source in canonical form, so prefixes and attribute order may
// differ. That output is then read and written again and must come back byte for byte, which shows
// that the written form is stable. Last, the output is validated.
TEST_P(DrawingRoundTrip, ComesBackCanonicalEqualAndSchemaValid)
{
    const Fixture f = GetParam();
    const std::string xml = oxparts_test::read_file(k_data + f.file);
    // A missing fixture reads as an empty string, so this stops the test with the file's name
    // before a less clear parse error can.
    ASSERT_FALSE(xml.empty()) << f.file;
    Read first(xml);
    ASSERT_NE(first.root, nullptr) << xmlbind::sax::last_error();
    EXPECT_EQ(first.ctx.failures, 0u) << first.trace();
    // A value the reader couldn't keep is counted here even if the load as a whole succeeded.
    EXPECT_EQ(first.ctx.dropped_values, 0u) << first.trace();
    const std::string written = first.write();
    EXPECT_EQ(oxparts_test::canonical_of(written), oxparts_test::canonical_of(xml)) << first.trace();
    Read second(written);
    ASSERT_NE(second.root, nullptr) << xmlbind::sax::last_error();
    // This compares the raw strings, not the canonical dumps, so a prefix or an attribute order
    // that changed between two writings would fail.
    EXPECT_EQ(second.write(), written);
    EXPECT_EQ(schema_errors(written, f.schema, f.file), "");
}

// The schema is chosen by the namespace of each file's root, which is why the four diagram files
// share one and the two VML files use different ones.
INSTANTIATE_TEST_SUITE_P(Parts, DrawingRoundTrip,
                         ::testing::Values(Fixture{"theme.xml", "dml-main.xsd"},
                                           Fixture{"shapes.xml", "dml-spreadsheetDrawing.xsd"},
                                           Fixture{"wp-anchor.xml", "dml-wordprocessingDrawing.xsd"},
                                           Fixture{"chart.xml", "dml-chart.xsd"},
                                           Fixture{"chart-drawing.xml", "dml-chartDrawing.xsd"},
                                           Fixture{"diagram-data.xml", "dml-diagram.xsd"},
                                           Fixture{"diagram-layout.xml", "dml-diagram.xsd"},
                                           Fixture{"diagram-style.xml", "dml-diagram.xsd"},
                                           Fixture{"diagram-colors.xml", "dml-diagram.xsd"},
                                           Fixture{"vml-group.xml", "vml-main.xsd"},
                                           Fixture{"vml-defaults.xml", "vml-officeDrawing.xsd"}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the extension is cut off and hyphens are replaced:
                             // wp-anchor.xml becomes wp_anchor. Two fixtures that differ only in
                             // extension would clash.
                             std::string name = info.param.file;
                             name = name.substr(0, name.find('.'));
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

// Reordered, repeated and doubled content as the handlers' specifications describe it: what is
// read in one order is written in the schema's, repeats go where the model keeps them.
struct EdgeCase {
    // A short statement of the rule under test. It is printed with a failure and takes the place
    // of a readable test name.
    const char* what;
    std::string in, out;
};

// Namespace declarations to paste into a start tag. C and WP append A, which works because
// variables in one source file are initialised in the order they are defined; A has to stay first.
const std::string A = "xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main'";
const std::string C = "xmlns:c='http://schemas.openxmlformats.org/drawingml/2006/chart' " + A;
const std::string WP = "xmlns:wp='http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing' " + A;
const std::string V = "xmlns:v='urn:schemas-microsoft-com:vml' xmlns:o='urn:schemas-microsoft-com:office:office'";

// Puts the given fill styles into an otherwise fixed theme, with all twelve colours, both fonts
// and the other style lists in place. A case that uses it for input and expected output can
// therefore differ only in the fill list.
std::string theme_with(const std::string& fill_style)
{
    return "<a:theme " + A + "><a:themeElements><a:clrScheme name='c'><a:dk1><a:srgbClr val='000000'/></a:dk1>"
           "<a:lt1><a:srgbClr val='ffffff'/></a:lt1><a:dk2><a:srgbClr val='000000'/></a:dk2><a:lt2><a:srgbClr val='ffffff'/></a:lt2>"
           "<a:accent1><a:srgbClr val='000000'/></a:accent1><a:accent2><a:srgbClr val='000000'/></a:accent2>"
           "<a:accent3><a:srgbClr val='000000'/></a:accent3><a:accent4><a:srgbClr val='000000'/></a:accent4>"
           "<a:accent5><a:srgbClr val='000000'/></a:accent5><a:accent6><a:srgbClr val='000000'/></a:accent6>"
           "<a:hlink><a:srgbClr val='000000'/></a:hlink><a:folHlink><a:srgbClr val='000000'/></a:folHlink></a:clrScheme>"
           "<a:fontScheme name='f'><a:majorFont><a:latin typeface='A'/><a:ea typeface=''/><a:cs typeface=''/></a:majorFont>"
           "<a:minorFont><a:latin typeface='B'/><a:ea typeface=''/><a:cs typeface=''/></a:minorFont></a:fontScheme>"
           "<a:fmtScheme><a:fillStyleLst>" + fill_style + "</a:fillStyleLst><a:lnStyleLst><a:ln/><a:ln/><a:ln/></a:lnStyleLst>"
           "<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst>"
           "<a:bgFillStyleLst><a:noFill/></a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
}

// GoogleTest finds this by the argument's type and uses it to print a parameter. Without it, the
// bytes of the structure would be printed.
void PrintTo(const EdgeCase& e, std::ostream* os)
{
    *os << e.what;
}

// Wraps a chart type in a chart space with two value axes, ids 1 and 2, that cross each other. The
// plot passed in has to name those two ids.
std::string chart_with(const std::string& plot)
{
    return "<c:chartSpace " + C + "><c:chart><c:plotArea>" + plot + "<c:valAx><c:axId val='1'/><c:scaling/><c:axPos val='b'/>"
           "<c:crossAx val='2'/></c:valAx><c:valAx><c:axId val='2'/><c:scaling/><c:axPos val='l'/><c:crossAx val='1'/></c:valAx>"
           "</c:plotArea></c:chart></c:chartSpace>";
}

class DrawingEdge : public ::testing::TestWithParam<EdgeCase> {};

// Reads the case's input, writes it once and compares the result with the expected text in
// canonical form. The quotes and prefixes used in the cases therefore don't matter, while the
// order of elements does. The written text is added to the message because the canonical dump
// hides its prefixes.
TEST_P(DrawingEdge, WrittenAsTheModelHoldsIt)
{
    const EdgeCase& e = GetParam();
    Read r(e.in);
    ASSERT_NE(r.root, nullptr) << e.what << ": " << xmlbind::sax::last_error();
    const std::string written = r.write();
    EXPECT_EQ(oxparts_test::canonical_of(written), oxparts_test::canonical_of(e.out)) << e.what << "\n" << written;
}

// Four cases expect a new order: the paragraph, the run fonts, the anchor and the VML stroke. In
// the first, pPr stands last in the input and is written first, while endParaRPr moves from first
// to last. The other four use the same text on both sides and show that nothing is sorted, merged
// or recounted: points with indexes 2 and 0 stay that way round, and a ptCount of 5 stays although
// only two points follow. Names come from the position, case0 to case7, so adding a case at the
// end leaves the others' names alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawingEdge,
    ::testing::Values(
        EdgeCase{"a paragraph's pPr and endParaRPr go around its runs, which keep their order",
                 "<a:graphic " + A + "><a:graphicData uri='u'><a:tbl><a:tblGrid/><a:tr h='1'><a:tc><a:txBody><a:bodyPr/>"
                 "<a:p><a:endParaRPr lang='en'/><a:r><a:t>1</a:t></a:r><a:fld id='{00000000-0000-0000-0000-000000000001}'/>"
                 "<a:br/><a:r><a:t>2</a:t></a:r><a:pPr algn='r'/></a:p></a:txBody></a:tc></a:tr></a:tbl></a:graphicData></a:graphic>",
                 "<a:graphic " + A + "><a:graphicData uri='u'><a:tbl><a:tblGrid/><a:tr h='1'><a:tc><a:txBody><a:bodyPr/>"
                 "<a:p><a:pPr algn='r'/><a:r><a:t>1</a:t></a:r><a:fld id='{00000000-0000-0000-0000-000000000001}'/>"
                 "<a:br/><a:r><a:t>2</a:t></a:r><a:endParaRPr lang='en'/></a:p></a:txBody></a:tc></a:tr></a:tbl></a:graphicData></a:graphic>"},
        EdgeCase{"run fonts in reverse order come back in schema order",
                 "<a:tbl " + A + "><a:tblGrid/><a:tr h='1'><a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:rPr b='1'><a:sym typeface='S'/>"
                 "<a:ea typeface='E'/><a:latin typeface='L'/></a:rPr><a:t>x</a:t></a:r></a:p></a:txBody></a:tc></a:tr></a:tbl>",
                 "<a:tbl " + A + "><a:tblGrid/><a:tr h='1'><a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:rPr b='1'><a:latin typeface='L'/>"
                 "<a:ea typeface='E'/><a:sym typeface='S'/></a:rPr><a:t>x</a:t></a:r></a:p></a:txBody></a:tc></a:tr></a:tbl>"},
        EdgeCase{"fill styles of mixed kinds keep their order; a duotone keeps a third colour",
                 theme_with("<a:solidFill><a:srgbClr val='ff0000'/></a:solidFill><a:blipFill><a:blip><a:duotone><a:prstClr val='black'/>"
                            "<a:srgbClr val='ffffff'/><a:schemeClr val='accent1'/></a:duotone></a:blip></a:blipFill><a:noFill/>"
                            "<a:solidFill><a:srgbClr val='00ff00'/></a:solidFill>"),
                 theme_with("<a:solidFill><a:srgbClr val='ff0000'/></a:solidFill><a:blipFill><a:blip><a:duotone><a:prstClr val='black'/>"
                            "<a:srgbClr val='ffffff'/><a:schemeClr val='accent1'/></a:duotone></a:blip></a:blipFill><a:noFill/>"
                            "<a:solidFill><a:srgbClr val='00ff00'/></a:solidFill>")},
        EdgeCase{"cached points out of index order keep document order; ptCount is left as it is",
                 chart_with("<c:scatterChart><c:scatterStyle val='marker'/><c:ser><c:idx val='0'/><c:order val='0'/><c:yVal><c:numLit>"
                            "<c:ptCount val='5'/><c:pt idx='2'><c:v>3</c:v></c:pt><c:pt idx='0'><c:v>1</c:v></c:pt></c:numLit></c:yVal>"
                            "</c:ser><c:axId val='1'/><c:axId val='2'/></c:scatterChart>"),
                 chart_with("<c:scatterChart><c:scatterStyle val='marker'/><c:ser><c:idx val='0'/><c:order val='0'/><c:yVal><c:numLit>"
                            "<c:ptCount val='5'/><c:pt idx='2'><c:v>3</c:v></c:pt><c:pt idx='0'><c:v>1</c:v></c:pt></c:numLit></c:yVal>"
                            "</c:ser><c:axId val='1'/><c:axId val='2'/></c:scatterChart>")},
        EdgeCase{"a scatter series keeps both its error bars",
                 chart_with("<c:scatterChart><c:scatterStyle val='lineMarker'/><c:ser><c:idx val='0'/><c:order val='0'/>"
                            "<c:errBars><c:errDir val='x'/><c:errBarType val='both'/><c:errValType val='fixedVal'/><c:val val='1'/></c:errBars>"
                            "<c:errBars><c:errDir val='y'/><c:errBarType val='both'/><c:errValType val='fixedVal'/><c:val val='2'/></c:errBars>"
                            "</c:ser><c:axId val='1'/><c:axId val='2'/></c:scatterChart>"),
                 chart_with("<c:scatterChart><c:scatterStyle val='lineMarker'/><c:ser><c:idx val='0'/><c:order val='0'/>"
                            "<c:errBars><c:errDir val='x'/><c:errBarType val='both'/><c:errValType val='fixedVal'/><c:val val='1'/></c:errBars>"
                            "<c:errBars><c:errDir val='y'/><c:errBarType val='both'/><c:errValType val='fixedVal'/><c:val val='2'/></c:errBars>"
                            "</c:ser><c:axId val='1'/><c:axId val='2'/></c:scatterChart>")},
        EdgeCase{"an anchor's children in any order are written in the table's order, simplePos twice",
                 "<wp:anchor " + WP + " simplePos='1' behindDoc='0' locked='0' layoutInCell='1' allowOverlap='1' relativeHeight='3'>"
                 "<wp:docPr id='1' name='n'/><wp:wrapNone/><wp:extent cx='1' cy='2'/>"
                 "<wp:positionV relativeFrom='page'><wp:align>bottom</wp:align></wp:positionV>"
                 "<wp:positionH relativeFrom='page'><wp:posOffset>10</wp:posOffset></wp:positionH><wp:simplePos x='1' y='2'/>"
                 "<a:graphic><a:graphicData uri='u'/></a:graphic></wp:anchor>",
                 "<wp:anchor " + WP + " simplePos='1' behindDoc='0' locked='0' layoutInCell='1' allowOverlap='1' relativeHeight='3'>"
                 "<wp:simplePos x='1' y='2'/><wp:positionH relativeFrom='page'><wp:posOffset>10</wp:posOffset></wp:positionH>"
                 "<wp:positionV relativeFrom='page'><wp:align>bottom</wp:align></wp:positionV><wp:extent cx='1' cy='2'/>"
                 "<wp:wrapNone/><wp:docPr id='1' name='n'/><a:graphic><a:graphicData uri='u'/></a:graphic></wp:anchor>"},
        EdgeCase{"a VML stroke's office children come back in schema order",
                 "<v:stroke " + V + " weight='2pt'><o:column color='red'/><o:bottom color='blue'/><o:left weight='1pt'/></v:stroke>",
                 "<v:stroke " + V + " weight='2pt'><o:left weight='1pt'/><o:bottom color='blue'/><o:column color='red'/></v:stroke>"},
        EdgeCase{"unknown namespaces in an extension stay verbatim, in order",
                 "<a:graphic " + A + "><a:graphicData uri='u'><x:one xmlns:x='urn:x' k='1'><x:two/></x:one><y:three xmlns:y='urn:y'>t</y:three>"
                 "</a:graphicData></a:graphic>",
                 "<a:graphic " + A + "><a:graphicData uri='u'><x:one xmlns:x='urn:x' k='1'><x:two/></x:one><y:three xmlns:y='urn:y'>t</y:three>"
                 "</a:graphicData></a:graphic>"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Drawing, ThemeHoldsEverySchemeEntry)
{
    Read r(oxparts_test::read_file(k_data + "theme.xml"));
    // static_cast makes no check at run time, so it relies on the fixture having a theme as its
    // root. A failed read gives a null root, which stays null through the cast and is caught by
    // the next line.
    auto* theme = static_cast<dml::C_CT_OfficeStyleSheet*>(r.root);
    ASSERT_NE(theme, nullptr);
    auto* elements = theme->get_themeElements();
    ASSERT_NE(elements, nullptr);
    auto* colours = elements->get_clrScheme();
    ASSERT_NE(colours, nullptr);
    // The twelve slots are separate members and not a list, so each is fetched by its own getter;
    // a slot that was read into the wrong member would leave another one null.
    for (const dml::C_CT_Color* entry : {colours->get_dk1(), colours->get_lt1(), colours->get_dk2(), colours->get_lt2(),
                             colours->get_accent1(), colours->get_accent2(), colours->get_accent3(),
                             colours->get_accent4(), colours->get_accent5(), colours->get_accent6(),
                             colours->get_hlink(), colours->get_folHlink()})
        EXPECT_NE(entry, nullptr);
    auto* fonts = elements->get_fontScheme();
    ASSERT_NE(fonts, nullptr);
    ASSERT_NE(fonts->get_majorFont(), nullptr);
    // The counts here and below describe theme.xml: two further font entries under the major font,
    // one under the minor, and three entries in each style list. They have to change with the
    // fixture.
    EXPECT_EQ(fonts->get_majorFont()->font_count(), 2u);
    EXPECT_EQ(fonts->get_minorFont()->font_count(), 1u);
    auto* formats = elements->get_fmtScheme();
    ASSERT_NE(formats, nullptr);
    ASSERT_NE(formats->get_fillStyleLst(), nullptr);
    // The fill lists are counted over all kinds of fill together, whereas the line and effect
    // lists hold one kind each and are counted by its name.
    EXPECT_EQ(formats->get_fillStyleLst()->count(), 3u);
    EXPECT_EQ(formats->get_bgFillStyleLst()->count(), 3u);
    EXPECT_EQ(formats->get_lnStyleLst()->ln_count(), 3u);
    EXPECT_EQ(formats->get_effectStyleLst()->effectStyle_count(), 3u);
}

TEST(Drawing, CoordinatesBeyond32BitsAreKept)
{
    Read r(oxparts_test::read_file(k_data + "shapes.xml"));
    auto* drawing = static_cast<sd::C_CT_Drawing*>(r.root);
    ASSERT_NE(drawing, nullptr);
    // The shape with the large offset must stay the first two-cell anchor in shapes.xml, since it
    // is found by position.
    auto* anchor = drawing->twoCellAnchor_at(0);
    ASSERT_NE(anchor, nullptr);
    auto* shape = anchor->get_sp();
    ASSERT_NE(shape, nullptr);
    auto* off = shape->get_spPr()->get_xfrm()->get_off();
    ASSERT_NE(off, nullptr);
    // The value lies above 4,294,967,295, the largest unsigned 32-bit number. Cut to 32 bits it
    // would read 1,286,608,618, a plausible coordinate, so only an exact comparison shows the
    // loss.
    EXPECT_EQ(off->get_x().value, 9876543210LL);
    // A negative offset is valid and has to keep its sign.
    EXPECT_EQ(off->get_y().value, -190500);
}

TEST(Drawing, ChartDataLabelsKeepEveryEntryAndEmptyBooleansReadTrue)
{
    Read r(oxparts_test::read_file(k_data + "chart.xml"));
    auto* space = static_cast<ch::C_CT_ChartSpace*>(r.root);
    ASSERT_NE(space, nullptr);
    auto* bar = space->get_chart()->get_plotArea()->barChart_at(0);
    ASSERT_NE(bar, nullptr);
    auto* labels = bar->ser_at(0)->get_dLbls();
    ASSERT_NE(labels, nullptr);
    // The labels for single points are counted on their own; the list counted next holds the
    // settings that apply to the series as a whole.
    EXPECT_EQ(labels->dLbl_count(), 2u);
    // numFmt, spPr, dLblPos, six show flags and the separator: every one kept, in order.
    ASSERT_EQ(labels->count(), 10u);
    EXPECT_NE(labels->numFmt_at(0), nullptr);
    // The index is a place in the mixed list, not the number of a showVal: numFmt is at 0, spPr at
    // 1, dLblPos at 2, and the flags start at 3, so showVal is the second flag, at 4.
    EXPECT_NE(labels->showVal_at(4), nullptr);
    EXPECT_EQ(labels->showVal_at(4)->get_val().value, true);
    // <c:delete/> carries no value: absent, and the schema default says true.
    auto* hidden = labels->dLbl_at(0)->delete__at(0);
    ASSERT_NE(hidden, nullptr);
    // has_val separates a missing attribute from one that was written as true. The default comes
    // from the type and isn't stored in the object, which is what allows the element to be written
    // back without a value.
    EXPECT_FALSE(hidden->has_val());
    EXPECT_EQ(ch::C_CT_Boolean::val_default().value, true);
    const std::string written = r.write();
    EXPECT_NE(written.find("<c:delete/>"), std::string::npos) << "the absent value is not written";
}

TEST(Drawing, VmlShapeChildrenKeepDocumentOrderAndRepeats)
{
    // Interleaved and repeated children, an attribute and a child of one name, base64 data.
    const std::string xml =
        "<v:shape xmlns:v='urn:schemas-microsoft-com:vml' xmlns:o='urn:schemas-microsoft-com:office:office'"
        " xmlns:w10='urn:schemas-microsoft-com:office:word' id='s1' equationxml='&lt;m/&gt;' o:gfxdata='UEsDBA=='>"
        "<v:stroke weight='1pt'/><v:path o:connecttype='rect'/><v:fill color='red'/><v:path textpathok='t'/>"
        "<w10:wrap type='square'/><w10:wrap type='none'/><o:equationxml contentType='application/mathml+xml'/>"
        "</v:shape>";
    Read r(xml);
    ASSERT_NE(r.root, nullptr) << xmlbind::sax::last_error();
    const std::string written = r.write();
    // The canonical dump keeps children in document order and lists every repeat, so this one
    // comparison covers the interleaving of stroke, path and fill, both wrap elements, and the
    // equationxml attribute beside the child of the same name.
    EXPECT_EQ(oxparts_test::canonical_of(written), oxparts_test::canonical_of(xml)) << written;
    // The base64 text of o:gfxdata has to be understood and kept; a value that didn't convert
    // would be counted here.
    EXPECT_EQ(r.ctx.dropped_values, 0u) << r.trace();
    // Children in the wrong namespace ("wrap" of VML, "ClientData" of office) and attributes of the
    // wrong one (an unqualified "gfxdata") are not taken.
    Read wrong("<v:shape xmlns:v='urn:schemas-microsoft-com:vml' xmlns:o='urn:schemas-microsoft-com:office:office'"
               " gfxdata='UEsDBA=='><v:wrap type='square'/><o:ClientData/></v:shape>");
    // Content that isn't recognised must not make the load fail; the shape itself is still read,
    // and only the strange parts are missing from what is written.
    ASSERT_NE(wrong.root, nullptr);
    const std::string out = wrong.write();
    // Searching for the bare names is enough, since the input holds each of them once and in the
    // wrong namespace: a hit under any prefix would mean it had been taken.
    EXPECT_EQ(out.find("wrap"), std::string::npos) << out;
    EXPECT_EQ(out.find("ClientData"), std::string::npos) << out;
    EXPECT_EQ(out.find("gfxdata"), std::string::npos) << out;
}

TEST(Drawing, VmlIsWrittenWithTheCustomaryPrefixesAndComplexLast)
{
    Read r(oxparts_test::read_file(k_data + "vml-group.xml"));
    ASSERT_NE(r.root, nullptr);
    const std::string written = r.write();
    // The prefixes are looked for in the written text itself, because the canonical dump replaces
    // them with namespaces and couldn't show a wrong one.
    for (const char* element : {"<v:group", "<v:shapetype", "<o:lock", "<w10:wrap", "<x:ClientData", "<p:textdata",
                                "<v:roundrect", "<o:diagram", "<w:txbxContent"})
        EXPECT_NE(written.find(element), std::string::npos) << element;
    // In a shape type, o:complex follows every shape child, wherever it stood.
    Read type("<v:shapetype xmlns:v='urn:schemas-microsoft-com:vml' xmlns:o='urn:schemas-microsoft-com:office:office'"
              " id='t1'><o:complex v:ext='view'/><v:path o:connecttype='rect'/><o:lock v:ext='edit'/></v:shapetype>");
    ASSERT_NE(type.root, nullptr);
    const std::string out = type.write();
    // The input has complex, path, lock; the expected order is path, lock, complex. Only complex
    // has to move.
    const auto complex = out.find("<o:complex"), path = out.find("<v:path"), lock = out.find("<o:lock");
    // npos is the largest possible position. If path or lock were missing, one of the comparisons
    // below would fail by itself, but a missing complex would make lock < complex true, so its
    // presence has to be checked first.
    ASSERT_NE(complex, std::string::npos) << out;
    EXPECT_LT(path, lock) << out;
    EXPECT_LT(lock, complex) << out;
}

} // namespace
