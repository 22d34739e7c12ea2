// DrawingML colour elements read into colour values and written back.
#include "shared/dgxio/color/XmlColor.h"

#include "ooxml/oxscopes/Scopes.h"
#include "oxcomplex/dml/CT_HslColor.h"
#include "oxcomplex/dml/CT_NoFillProperties.h"
#include "oxcomplex/dml/CT_PresetColor.h"
#include "oxcomplex/dml/CT_SRgbColor.h"
#include "oxcomplex/dml/CT_ScRgbColor.h"
#include "oxcomplex/dml/CT_SchemeColor.h"
#include "oxcomplex/dml/CT_SystemColor.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

namespace dml = msox::ooxml::dml::_2006::main;
using namespace dgxio::color;

// Members initialise in declaration order, so xc must stay below the manager it is built from.
// Elements made by parse live in the io's scope and the tests never delete them; use them only
// while the fixture is alive.
struct Fixture {
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    ManagerRef manager = create_manager();
    dgxio::XML_color xc{manager};
    ~Fixture() { io->destroy(); }

    // The body closes the start tag itself: "/>" gives an empty element, while children need an
    // explicit end tag such as "</a:srgbClr>". T and name must describe the same element, since
    // nothing here compares them. A failed load is recorded without stopping the test, and root is
    // returned all the same.
    template <class T>
    T* parse(const std::string& body, const std::string& name)
    {
        std::string xml = "<a:" + name + " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" " + body;
        T* root = T::create(io->ct_scope());
        xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        EXPECT_TRUE(xmlbind::sax::load_element_here(io, nullptr, in, root)) << xmlbind::sax::last_error();
        return root;
    }
    // Cuts the XML declaration by jumping from its "?>" to the next '<', so the result starts with
    // the root element and callers can test for a match at position 0. Text without a declaration
    // comes back whole.
    std::string print(xmlbind::impl::A_CT_base* e)
    {
        xmlbind::Stream out;
        EXPECT_TRUE(xmlbind::sax::save_element(io, nullptr, nullptr, e, out));
        std::string s(out.content().begin(), out.content().end());
        auto decl = s.find("?>");
        return decl == std::string::npos ? s : s.substr(s.find('<', decl));
    }
    // Flattens the modifier list into name and value pairs in list order, so comparing two results
    // checks the order as well as the contents.
    std::vector<std::pair<std::string, float>> mods(const ValueRef& v)
    {
        std::vector<std::pair<std::string, float>> out;
        C_mod_list l = v->GetMods();
        for (std::size_t i = 0; i < l.size(); ++i)
            out.emplace_back(l.at(i)->Name(), l.at(i)->Value());
        return out;
    }
};

// Gives null for a value of any class other than RGBConstant, so a test that is unsure of the
// class asserts on the result before dereferencing it.
const RGBA* stored(const ValueRef& v)
{
    auto* c = dynamic_cast<RGBConstant*>(v.get());
    return c ? &c->stored() : nullptr;
}

TEST(XmlColor, SrgbReadsChannelsAndWritesScrgb)
{
    Fixture f;
    ValueRef v = f.xc.load(f.parse<dml::C_CT_SRgbColor>("val=\"FF8000\"/>", "srgbClr"));
    ASSERT_TRUE(stored(v));
    // 0x80 is 128, and 128 / 255 is about 0.50196. The division is done in double and then
    // narrowed to float, and the comparison is exact.
    EXPECT_EQ(*stored(v), (RGBA{1, static_cast<float>(128 / 255.0), 0, 1}));
    EXPECT_TRUE(v->GetMods().empty());
    auto* out = static_cast<dml::C_CT_ScRgbColor*>(f.xc.save(f.io, v));
    // The cast above is unchecked, so the type id is asserted before any channel is read through
    // it.
    ASSERT_EQ(out->type_id(), dml::C_CT_ScRgbColor::k_type_id);
    EXPECT_EQ(out->get_r().value.fraction, 1.0f);
    float g = static_cast<float>(128 / 255.0);
    // Saving raises each channel to the power 2.2: 0.50196 becomes about 0.2195. Red and blue are
    // 1 and 0, which the power leaves unchanged, so they can be compared exactly.
    EXPECT_FLOAT_EQ(static_cast<float>(out->get_g().value.fraction), std::pow(g, 2.2f));
    EXPECT_EQ(out->get_b().value.fraction, 0.0);
    EXPECT_EQ(f.print(out).find("<a:scrgbClr"), 0u) << f.print(out);
}

TEST(XmlColor, ScrgbPowersAreBitExact)
{
    Fixture f;
    ValueRef v = f.xc.load(f.parse<dml::C_CT_ScRgbColor>("r=\"50000\" g=\"0\" b=\"100000\"/>", "scrgbClr"));
    // 50000 stands for 0.5, and loading applies the inverse power: 0.5 to the power 1 / 2.2 is
    // about 0.72974. The end points 0 and 1 stay exact.
    EXPECT_NEAR(stored(v)->r, 0.72974f, 0.00001f);
    EXPECT_EQ(stored(v)->g, 0.0f);
    EXPECT_EQ(stored(v)->b, 1.0f);
    auto* out = static_cast<dml::C_CT_ScRgbColor*>(f.xc.save(f.io, v));
    // The round trip through single precision ends one float step below 0.5. The exact comparison
    // pins that result, so a change of precision or of power function shows up here.
    EXPECT_EQ(static_cast<float>(out->get_r().value.fraction), 0.49999997f);
}

TEST(XmlColor, SchemeWithTransformsKeepsOrderAndWritesNoChildren)
{
    Fixture f;
    // Element names are case sensitive: "Alpha" is no transform, and it is passed over without
    // failing the load or disturbing the two modifiers around it.
    ValueRef v = f.xc.load(f.parse<dml::C_CT_SchemeColor>(
        "val=\"accent1\"><a:lumMod val=\"75000\"/><a:Alpha val=\"1\"/><a:lumOff val=\"25000\"/></a:schemeClr>",
        "schemeClr"));
    auto* entry = dynamic_cast<SchemeEntry*>(v.get());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->index(), 4);
    EXPECT_EQ(f.mods(v), (std::vector<std::pair<std::string, float>>{{"lumMod", 0.75f}, {"lumOff", 0.25f}}));
    // The value still holds both modifiers, as checked just above, yet the whole printed element
    // is compared to show that neither is written.
    EXPECT_EQ(f.print(f.xc.save(f.io, v)),
              "<a:schemeClr xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" val=\"accent1\"/>");
    // accent1 with lumMod resolved through a loaded scheme.
    SchemeRef scheme = f.manager->CreateScheme();
    scheme->SetValue(4, f.manager->CreateRGB({0.2f, 0.4f, 0.8f, 1}));
    RGBA r = v->Resolve(scheme);
    HSL base = rgb_to_hsl(0.2f, 0.4f, 0.8f);
    HSL got = rgb_to_hsl(r.r, r.g, r.b);
    // The base colour has luminance (0.8 + 0.2) / 2 = 0.5, so lumMod and then lumOff give 0.5 *
    // 0.75 + 0.25 = 0.625. The other order would give 0.5625, so this also proves that modifiers
    // apply in list order.
    EXPECT_NEAR(got.l, base.l * 0.75f + 0.25f, 1e-5f);
    ValueRef ph = f.xc.load(f.parse<dml::C_CT_SchemeColor>("val=\"phClr\"/>", "schemeClr"));
    EXPECT_EQ(dynamic_cast<SchemeEntry*>(ph.get())->index(), 12);
    EXPECT_NE(f.print(f.xc.save(f.io, ph)).find("val=\"phClr\""), std::string::npos);
}

TEST(XmlColor, EveryTransformReadsAsItsModifier)
{
    Fixture f;
    // The second alpha at the end checks that a repeated transform is kept as a separate entry
    // instead of replacing the first.
    ValueRef v = f.xc.load(f.parse<dml::C_CT_SRgbColor>(
        "val=\"000000\"><a:tint val=\"1000\"/><a:shade val=\"2000\"/><a:comp/><a:inv/><a:gray/>"
        "<a:alpha val=\"30000\"/><a:alphaOff val=\"-4000\"/><a:alphaMod val=\"5000\"/><a:hue val=\"7200000\"/>"
        "<a:hueOff val=\"-10800000\"/><a:hueMod val=\"6000\"/><a:sat val=\"7000\"/><a:satOff val=\"8000\"/>"
        "<a:satMod val=\"9000\"/><a:lum val=\"10000\"/><a:lumOff val=\"11000\"/><a:lumMod val=\"12000\"/>"
        "<a:red val=\"13000\"/><a:redOff val=\"14000\"/><a:redMod val=\"15000\"/><a:green val=\"16000\"/>"
        "<a:greenOff val=\"17000\"/><a:greenMod val=\"18000\"/><a:blue val=\"19000\"/><a:blueOff val=\"20000\"/>"
        "<a:blueMod val=\"21000\"/><a:gamma/><a:invGamma/><a:alpha val=\"60000\"/></a:srgbClr>",
        "srgbClr"));
    // Percentages are divided by 100000 and hue angles by 21600000, a full turn: 7200000 becomes
    // 1/3 and -10800000 becomes -0.5. Transforms without a val attribute read as 0.
    std::vector<std::pair<std::string, float>> want = {
        {"tint", 0.01f},      {"shade", 0.02f},     {"comp", 0},         {"inv", 0},           {"gray", 0},
        {"alpha", 0.3f},      {"alphaOff", -0.04f}, {"alphaMod", 0.05f}, {"hue", 1.0f / 3},    {"hueOff", -0.5f},
        {"hueMod", 0.06f},    {"sat", 0.07f},       {"satOff", 0.08f},   {"satMod", 0.09f},    {"lum", 0.1f},
        {"lumOff", 0.11f},    {"lumMod", 0.12f},    {"red", 0.13f},      {"redOff", 0.14f},    {"redMod", 0.15f},
        {"green", 0.16f},     {"greenOff", 0.17f},  {"greenMod", 0.18f}, {"blue", 0.19f},      {"blueOff", 0.2f},
        {"blueMod", 0.21f},   {"gamma", 0},         {"invGamma", 0},     {"alpha", 0.6f}};
    auto got = f.mods(v);
    // The loop indexes got by the length of want, so a difference in size has to end the test
    // here.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].first, want[i].first) << i;
        EXPECT_FLOAT_EQ(got[i].second, want[i].second) << want[i].first;
    }
    // Only the last alpha is written.
    std::string xml = f.print(f.xc.save(f.io, v));
    EXPECT_NE(xml.find("<a:alpha val=\"60000\"/>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("30000"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("tint"), std::string::npos) << xml;
}

TEST(XmlColor, KindsAndFallbacks)
{
    Fixture f;
    ValueRef hsl = f.xc.load(f.parse<dml::C_CT_HslColor>("hue=\"14400000\" sat=\"100000\" lum=\"50000\"/>", "hslClr"));
    // 14400000 is two thirds of a turn, or 240 degrees; with full saturation and half luminance
    // that is pure blue.
    EXPECT_EQ(*stored(hsl), (RGBA{0, 0, 1, 1}));
    ValueRef red = f.xc.load(f.parse<dml::C_CT_PresetColor>("/>", "prstClr"));
    // A preset colour with no val attribute falls back to opaque red.
    EXPECT_EQ(*stored(red), (RGBA{1, 0, 0, 1}));
    ValueRef olive = f.xc.load(f.parse<dml::C_CT_PresetColor>("val=\"darkOliveGreen\"/>", "prstClr"));
    // A COLORREF keeps red in its low byte, so 0x2F6B55 means red 0x55, green 0x6B and blue 0x2F.
    EXPECT_EQ(*stored(olive), rgba_from_colorref(0x2F6B55));
    ValueRef sys = f.xc.load(f.parse<dml::C_CT_SystemColor>("val=\"windowText\" lastClr=\"000000\"/>", "sysClr"));
    // The index follows the Windows system colour numbering, where 8 is the window text and 26,
    // used below, the hot-tracking colour.
    EXPECT_EQ(dynamic_cast<SystemColor*>(sys.get())->index(), 8);
    std::string hot = f.print(f.xc.save(f.io, f.manager->CreateSystemColor(26, sys->GetMods())));
    C_mod_list one;
    one.append(f.manager->CreateMod("tint", 0.5f));
    hot = f.print(f.xc.save(f.io, f.manager->CreateSystemColor(26, one)));
    EXPECT_NE(hot.find("val=\"hotLight\""), std::string::npos) << hot;
    EXPECT_EQ(hot.find("lastClr"), std::string::npos) << hot;
    // An RGB value's own alpha is not written.
    EXPECT_EQ(f.print(f.xc.save(f.io, f.manager->CreateRGB({1, 1, 1, 0.5f}))).find("alpha"), std::string::npos);
    // A null element and an element that is no colour both load as an empty reference, and an
    // empty reference saves as null, so callers have to test the result.
    EXPECT_FALSE(f.xc.load(nullptr));
    EXPECT_FALSE(f.xc.load(dml::C_CT_NoFillProperties::create(f.io->ct_scope())));
    EXPECT_EQ(f.xc.save(f.io, ValueRef()), nullptr);
}

} // namespace
