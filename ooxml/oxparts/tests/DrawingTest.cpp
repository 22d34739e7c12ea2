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
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace xmlbind::impl;
namespace ch = msox::ooxml::dml::_2006::ch;
namespace dml = msox::ooxml::dml::_2006::main;
namespace sd = msox::ooxml::dml::_2006::spreadsheetDrawing;

const std::string k_data = QV_TEST_DATA_DIR "/drawing/";

struct Read {
    IOSCOPE* io = msox::create_ioscope();
    IOCONTEXT ctx;
    A_CT_base* root = nullptr;
    explicit Read(const std::string& xml)
    {
        xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        root = xmlbind::sax::load_element(io, &ctx, in);
    }
    ~Read() { io->destroy(); }
    std::string write()
    {
        xmlbind::Stream out;
        EXPECT_TRUE(xmlbind::sax::save_element(io, &ctx, nullptr, root, out)) << xmlbind::sax::last_error();
        return std::string(out.content().begin(), out.content().end());
    }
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
    if (!fs::exists("/usr/bin/xmllint"))
        return {};
    const fs::path data = fs::weakly_canonical(fs::path(QV_SOURCE_ROOT) / ".." / "shared" / "data" / "ooxml");
    const fs::path dir = fs::temp_directory_path() / ("oxparts-drawing-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string target;
    {
        std::ifstream in(data / schema);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto at = text.find("targetNamespace=\"");
        target = text.substr(at + 17, text.find('"', at + 17) - at - 17);
    }
    const fs::path driver = dir / ("driver-" + schema);
    std::ofstream(driver) << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>\n"
                          << "<xs:import namespace='http://www.w3.org/XML/1998/namespace' schemaLocation='"
                          << (data / "xml.xsd").string() << "'/>\n<xs:import namespace='" << target
                          << "' schemaLocation='" << (data / schema).string() << "'/>\n</xs:schema>\n";
    const fs::path file = dir / name;
    std::ofstream(file, std::ios::binary) << xml;
    std::string cmd = "/usr/bin/xmllint --noout --nonet --schema '" + driver.string() + "' '" + file.string() + "' 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p))
            out.append(buffer, n);
        pclose(p);
    }
    fs::remove_all(dir);
    return out.find(" validates") != std::string::npos ? std::string() : out;
}

struct Fixture {
    const char* file;
    const char* schema;
};

class DrawingRoundTrip : public ::testing::TestWithParam<Fixture> {};

TEST_P(DrawingRoundTrip, ComesBackCanonicalEqualAndSchemaValid)
{
    const Fixture f = GetParam();
    const std::string xml = oxparts_test::read_file(k_data + f.file);
    ASSERT_FALSE(xml.empty()) << f.file;
    Read first(xml);
    ASSERT_NE(first.root, nullptr) << xmlbind::sax::last_error();
    EXPECT_EQ(first.ctx.failures, 0u) << first.trace();
    EXPECT_EQ(first.ctx.dropped_values, 0u) << first.trace();
    const std::string written = first.write();
    EXPECT_EQ(oxparts_test::canonical_of(written), oxparts_test::canonical_of(xml)) << first.trace();
    Read second(written);
    ASSERT_NE(second.root, nullptr) << xmlbind::sax::last_error();
    EXPECT_EQ(second.write(), written);
    EXPECT_EQ(schema_errors(written, f.schema, f.file), "");
}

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
                             std::string name = info.param.file;
                             name = name.substr(0, name.find('.'));
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

TEST(Drawing, ThemeHoldsEverySchemeEntry)
{
    Read r(oxparts_test::read_file(k_data + "theme.xml"));
    auto* theme = static_cast<dml::C_CT_OfficeStyleSheet*>(r.root);
    ASSERT_NE(theme, nullptr);
    auto* elements = theme->get_themeElements();
    ASSERT_NE(elements, nullptr);
    auto* colours = elements->get_clrScheme();
    ASSERT_NE(colours, nullptr);
    for (const dml::C_CT_Color* entry : {colours->get_dk1(), colours->get_lt1(), colours->get_dk2(), colours->get_lt2(),
                             colours->get_accent1(), colours->get_accent2(), colours->get_accent3(),
                             colours->get_accent4(), colours->get_accent5(), colours->get_accent6(),
                             colours->get_hlink(), colours->get_folHlink()})
        EXPECT_NE(entry, nullptr);
    auto* fonts = elements->get_fontScheme();
    ASSERT_NE(fonts, nullptr);
    ASSERT_NE(fonts->get_majorFont(), nullptr);
    EXPECT_EQ(fonts->get_majorFont()->font_count(), 2u);
    EXPECT_EQ(fonts->get_minorFont()->font_count(), 1u);
    auto* formats = elements->get_fmtScheme();
    ASSERT_NE(formats, nullptr);
    ASSERT_NE(formats->get_fillStyleLst(), nullptr);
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
    auto* anchor = drawing->twoCellAnchor_at(0);
    ASSERT_NE(anchor, nullptr);
    auto* shape = anchor->get_sp();
    ASSERT_NE(shape, nullptr);
    auto* off = shape->get_spPr()->get_xfrm()->get_off();
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->get_x().value, 9876543210LL);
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
    EXPECT_EQ(labels->dLbl_count(), 2u);
    // numFmt, spPr, dLblPos, six show flags and the separator: every one kept, in order.
    ASSERT_EQ(labels->count(), 10u);
    EXPECT_NE(labels->numFmt_at(0), nullptr);
    EXPECT_NE(labels->showVal_at(4), nullptr);
    EXPECT_EQ(labels->showVal_at(4)->get_val().value, true);
    // <c:delete/> carries no value: absent, and the schema default says true.
    auto* hidden = labels->dLbl_at(0)->delete__at(0);
    ASSERT_NE(hidden, nullptr);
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
    EXPECT_EQ(oxparts_test::canonical_of(written), oxparts_test::canonical_of(xml)) << written;
    EXPECT_EQ(r.ctx.dropped_values, 0u) << r.trace();
    // Children in the wrong namespace ("wrap" of VML, "ClientData" of office) and attributes of the
    // wrong one (an unqualified "gfxdata") are not taken.
    Read wrong("<v:shape xmlns:v='urn:schemas-microsoft-com:vml' xmlns:o='urn:schemas-microsoft-com:office:office'"
               " gfxdata='UEsDBA=='><v:wrap type='square'/><o:ClientData/></v:shape>");
    ASSERT_NE(wrong.root, nullptr);
    const std::string out = wrong.write();
    EXPECT_EQ(out.find("wrap"), std::string::npos) << out;
    EXPECT_EQ(out.find("ClientData"), std::string::npos) << out;
    EXPECT_EQ(out.find("gfxdata"), std::string::npos) << out;
}

TEST(Drawing, VmlIsWrittenWithTheCustomaryPrefixesAndComplexLast)
{
    Read r(oxparts_test::read_file(k_data + "vml-group.xml"));
    ASSERT_NE(r.root, nullptr);
    const std::string written = r.write();
    for (const char* element : {"<v:group", "<v:shapetype", "<o:lock", "<w10:wrap", "<x:ClientData", "<p:textdata",
                                "<v:roundrect", "<o:diagram", "<w:txbxContent"})
        EXPECT_NE(written.find(element), std::string::npos) << element;
    // In a shape type, o:complex follows every shape child, wherever it stood.
    Read type("<v:shapetype xmlns:v='urn:schemas-microsoft-com:vml' xmlns:o='urn:schemas-microsoft-com:office:office'"
              " id='t1'><o:complex v:ext='view'/><v:path o:connecttype='rect'/><o:lock v:ext='edit'/></v:shapetype>");
    ASSERT_NE(type.root, nullptr);
    const std::string out = type.write();
    const auto complex = out.find("<o:complex"), path = out.find("<v:path"), lock = out.find("<o:lock");
    ASSERT_NE(complex, std::string::npos) << out;
    EXPECT_LT(path, lock) << out;
    EXPECT_LT(lock, complex) << out;
}

} // namespace
