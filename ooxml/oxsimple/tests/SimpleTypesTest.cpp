// The simple types: literal tables against the schemas, each family's parse and print, the helpers
// and the factories.
#include "ooxml/oxsimple/SimpleTypes.h"
#include "ooxml/oxsimple/helpers/Helpers.h"
#include "ooxml/oxsimple/tests/StScope.h"

#include "platform/win/Utf.h"
#include "support/xmlbind/Numbers.h"

#include "ooxml_type_ids.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

namespace {

using xmlbind::st_value;
namespace ids = msox::ids;

struct Fixture : ::testing::Test {
    oxsimple_test::StScope* scope = new oxsimple_test::StScope();
    ~Fixture() override { scope->destroy(); }

    st_value parse(std::uint32_t id, std::u16string_view text)
    {
        st_value v;
        xmlbind::impl::A_ST_base* t = scope->simple_type(id);
        EXPECT_NE(t, nullptr) << std::hex << id;
        if (t)
            t->parse(v, text);
        return v;
    }

    std::string print(std::uint32_t id, const st_value& v)
    {
        std::u16string out;
        scope->simple_type(id)->print(out, v);
        return qvwin::ToUtf8(out);
    }

    std::string round(std::uint32_t id, std::u16string_view text) { return print(id, parse(id, text)); }
};

using SimpleTypes = Fixture;

// The enumeration literals of every namespace, read independently from the schema files.
TEST_F(SimpleTypes, LiteralTablesAgreeWithTheSchemas)
{
    const std::map<std::uint32_t, std::string> files = {
        {0x50, "sml.xsd"}, {0x51, "shared-relationshipReference.xsd"}, {0x52, "shared-commonSimpleTypes.xsd"},
        {0x53, "shared-math.xsd"}, {0x54, "shared-additionalCharacteristics.xsd"}, {0x55, "shared-bibliography.xsd"},
        {0x58, "shared-documentPropertiesVariantTypes.xsd"}, {0x5A, "dml-spreadsheetDrawing.xsd"},
        {0x5B, "dml-main.xsd"}, {0x5C, "dml-diagram.xsd"}, {0x5D, "dml-chart.xsd"}, {0x5E, "dml-chartDrawing.xsd"},
        {0x61, "dml-wordprocessingDrawing.xsd"}, {0x62, "pml.xsd"}, {0x63, "wml.xsd"}, {0x65, "vml-main.xsd"},
        {0x66, "vml-officeDrawing.xsd"}, {0x67, "vml-wordprocessingDrawing.xsd"}, {0x68, "vml-spreadsheetDrawing.xsd"},
    };
    std::filesystem::path data = std::filesystem::path(QV_SOURCE_ROOT) / "data" / "ooxml";
    int enumerations = 0;
    for (const auto& e : oxsimple::k_exports) {
        ASSERT_TRUE(files.count(e.namespace_id));
        std::ifstream in(data / files.at(e.namespace_id));
        std::string xsd((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(xsd.empty());
        for (std::uint32_t i = 0; i < e.count; ++i) {
            auto* t = static_cast<oxsimple::C_ST_row*>(scope->simple_type((e.namespace_id << 16) | i));
            ASSERT_NE(t, nullptr);
            std::string name = qvwin::ToUtf8(t->name());
            std::size_t at = xsd.find("<xsd:simpleType name=\"" + name + "\"");
            ASSERT_NE(at, std::string::npos) << name;
            std::string body = xsd.substr(at, xsd.find("</xsd:simpleType>", at) - at);
            std::vector<std::string> schema;
            std::regex lit("<xsd:enumeration value=\"([^\"]*)\"");
            for (std::sregex_iterator m(body.begin(), body.end(), lit), end; m != end; ++m)
                schema.push_back((*m)[1]);
            if (t->row().family != oxsimple::st_family::enumeration)
                continue;
            ++enumerations;
            std::vector<std::string> ours;
            for (std::size_t n = 1; n <= t->row().literal_count; ++n)
                ours.push_back(print((e.namespace_id << 16) | i, st_value::of_uint(xmlbind::value_form::u32, n)));
            EXPECT_EQ(ours, schema) << name;
        }
    }
    EXPECT_EQ(enumerations, 405);
}

TEST_F(SimpleTypes, EnumerationsMatchWholeTextExactly)
{
    const struct {
        std::uint32_t id;
        const char16_t* text;
        std::uint64_t value; // 0: fails
    } cases[] = {
        {ids::ch::ST_LayoutTarget, u"inner", 1}, {ids::ch::ST_LayoutTarget, u"outer", 2},
        {ids::ch::ST_LayoutTarget, u"Inner", 0}, {ids::ch::ST_LayoutTarget, u"inner ", 0},
        {ids::ch::ST_LayoutTarget, u"", 0},      {ids::ch::ST_LegendPos, u"tr", 2},
        {ids::sht::ST_TrueFalseBlank, u"", 5},   {ids::sht::ST_TrueFalseBlank, u"True", 6},
        {ids::sht::ST_TrueFalseBlank, u"TRUE", 0}, {ids::vml::ST_FillMethod, u"linear sigma", 5},
        {ids::vml::ST_FillMethod, u"linear  sigma", 0}, {ids::dia::ST_ConstraintType, u"wOff", 64},
        {ids::sml::ST_CellType, u"inlineStr", 7}, {ids::wml::ST_Border, u"custom", 193},
    };
    for (const auto& c : cases) {
        st_value v = parse(c.id, c.text);
        EXPECT_EQ(v.failed, c.value == 0) << qvwin::ToUtf8(c.text);
        if (c.value) {
            EXPECT_EQ(v.n.u, c.value) << qvwin::ToUtf8(c.text);
        }
    }
    EXPECT_EQ(print(ids::ch::ST_DLblPos, st_value::of_uint(xmlbind::value_form::u32, 9)), "t");
    for (std::uint64_t n : {0, 10})
        EXPECT_EQ(print(ids::ch::ST_DLblPos, st_value::of_uint(xmlbind::value_form::u32, n)), "");
    // A failed parse leaves the caller's value as it was.
    st_value held = st_value::of_uint(xmlbind::value_form::u32, 2);
    scope->simple_type(ids::ch::ST_LayoutTarget)->parse(held, u"nothing");
    EXPECT_TRUE(held.failed);
    EXPECT_EQ(held.n.u, 2u);
}

TEST_F(SimpleTypes, ParseAndPrintByFamily)
{
    const struct {
        std::uint32_t id;
        const char16_t* text;
        const char* printed; // nullptr: the parse fails
    } cases[] = {
        // restrictions through their xsd base (no schema facet, the base's own range only)
        {ids::ch::ST_RotX, u"-90", "-90"}, {ids::ch::ST_RotX, u"200", nullptr},
        {ids::ch::ST_LogBase, u"1.5", "1.5"}, {ids::dia::ST_NodeCount, u"-7", "-7"},
        {ids::dml::ST_PositiveCoordinate, u"-1", "-1"}, {ids::dml::ST_CoordinateUnqualified, u"27273042329600", "27273042329600"},
        {ids::sht::ST_OnOff, u"true", "1"}, {ids::sht::ST_OnOff, u"on", nullptr}, {ids::sht::ST_TrueFalse, u"true", "t"},
        // hexadecimal numbers print with their format
        {ids::sht::ST_HexColorRGB, u"FF0000", "ff0000"}, {ids::sht::ST_HexColorRGB, u"0000FF", "0000ff"},
        {ids::sml::ST_UnsignedShortHex, u"000A", "000a"}, {ids::wml::ST_LongHexNumber, u"0000000A", "0000000a"},
        {ids::wml::ST_UcharHexNumber, u"0A", "0a"},
        // "auto" or a colour; a text that is no colour fails rather than becoming black
        {ids::wml::ST_HexColor, u"auto", "auto"}, {ids::wml::ST_HexColor, u"FF0000", "ff0000"},
        {ids::wml::ST_HexColor, u"Auto", nullptr},
        // measures: a plain number in the type's unit, or a number with a unit converted
        {ids::sht::ST_TwipsMeasure, u"1440", "1440"}, {ids::sht::ST_TwipsMeasure, u"1in", "1440"},
        {ids::sht::ST_TwipsMeasure, u"72pt", "1440"}, {ids::sht::ST_TwipsMeasure, u"2.9", "2"},
        {ids::sht::ST_TwipsMeasure, u"-720", "-720"}, {ids::sht::ST_TwipsMeasure, u"abc", nullptr},
        {ids::wml::ST_HpsMeasure, u"12pt", "24"}, {ids::wml::ST_SignedTwipsMeasure, u"1.5in", "2160"},
        {ids::dml::ST_Coordinate, u"1in", "914400"}, {ids::dml::ST_Coordinate, u"6PI", "914400"},
        {ids::dml::ST_Coordinate, u"100000cm", "36000000000"}, {ids::dml::ST_Coordinate32, u"100000cm", nullptr},
        {ids::dml::ST_TextPoint, u"1.5pt", "150"}, {ids::sht::ST_UniversalMeasure, u"210mm", "210mm"},
        {ids::sht::ST_PositiveUniversalMeasure, u"1in", "25.4mm"},
        // percentages keep the form they were read in and print signed
        {ids::dml::ST_Percentage, u"50%", "50%"}, {ids::dml::ST_Percentage, u"50000", "50000"},
        {ids::dml::ST_FixedPercentage, u"50%", "50%"}, {ids::dml::ST_PositivePercentage, u"-25000", "-25000"},
        {ids::dml::ST_PositiveFixedPercentage, u"29000", "29000"}, {ids::dml::ST_Percentage, u"%", nullptr},
        {ids::sht::ST_Percentage, u"12.5%", "12.5%"}, {ids::wml::ST_DecimalNumberOrPercent, u"50%", "50%"},
        // text and escaped text
        {ids::sht::ST_Lang, u"en_us", "en_us"}, {ids::dia::ST_Ints, u"1 x 3", "1 x 3"}, {ids::sht::ST_Guid, u"", ""},
        {ids::sht::ST_Xstring, u"a_x0009_b", "a_x0009_b"}, {ids::sht::ST_Xstring, u"_x005f_x0041_", "_x005f_x0041_"},
    };
    for (const auto& c : cases) {
        st_value v = parse(c.id, c.text);
        EXPECT_EQ(v.failed, c.printed == nullptr) << std::hex << c.id << " " << qvwin::ToUtf8(c.text);
        if (c.printed) {
            EXPECT_EQ(print(c.id, v), c.printed) << std::hex << c.id << " " << qvwin::ToUtf8(c.text);
        }
    }
    // Values as they are held.
    EXPECT_DOUBLE_EQ(parse(ids::dml::ST_FixedPercentage, u"50%").n.d, 0.5);
    EXPECT_DOUBLE_EQ(parse(ids::dml::ST_FixedPercentage, u"50000").n.d, 0.5);
    EXPECT_EQ(parse(ids::sht::ST_UniversalMeasure, u"1in").n.i, 914400);
    EXPECT_EQ(parse(ids::sht::ST_Xstring, u"a_x0009_b").s, u"a\tb");
    EXPECT_EQ(print(ids::sht::ST_Lang, st_value()), ""); // a failed text prints nothing
}

TEST(Xstring, EscapingRoundTrips)
{
    const struct {
        const char16_t* text;
        const char16_t* escaped;
    } cases[] = {
        {u"a\tb", u"a_x0009_b"},
        {u"line\nfeed", u"line_x000a_feed"},
        {u"_x0041_", u"_x005f_x0041_"},
        {u"_x0041", u"_x0041"},
        {u"a_b", u"a_b"},
        {u"\xFFFF", u"_xffff_"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(msox::helpers::escape_xstring(c.text), c.escaped) << qvwin::ToUtf8(c.text);
        EXPECT_EQ(msox::helpers::unescape_xstring(c.escaped), c.text) << qvwin::ToUtf8(c.escaped);
    }
    EXPECT_EQ(msox::helpers::unescape_xstring(u"_x005f_"), u"_");
}

TEST_F(SimpleTypes, FactoriesCacheTypesAndRefuseForeignIds)
{
    EXPECT_EQ(scope->simple_type(ids::ch::ST_MarkerStyle), scope->simple_type(ids::ch::ST_MarkerStyle));
    EXPECT_EQ(scope->simple_type(ids::ch::ST_PageSetupOrientation + 1), nullptr);
    EXPECT_EQ(scope->simple_type(0x5E0001), nullptr);
    oxsimple_test::StScope other;
    EXPECT_NE(other.simple_type(ids::ch::ST_MarkerStyle), scope->simple_type(ids::ch::ST_MarkerStyle));
    // The helpers are simple types too; a VML fraction reads 65536ths.
    st_value v;
    scope->simple_type(msox::helpers::vml_fraction_id)->parse(v, u"32768f");
    EXPECT_DOUBLE_EQ(v.n.d, 0.5);
    EXPECT_EQ(scope->simple_type(0x400003), nullptr);
}

} // namespace
