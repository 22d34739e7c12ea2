// Fills between DrawingML, VML and drawing-object attributes.
#include "shared/dgxio/core/tests/Doubles.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/props/Fills.h"

#include "ooxml/oxscopes/Scopes.h"
#include "oxcomplex/dml/CT_BlipFillProperties.h"
#include "oxcomplex/dml/CT_PatternFillProperties.h"
#include "oxcomplex/dml/CT_ShapeProperties.h"
#include "oxcomplex/dml/CT_SolidColorFillProperties.h"
#include "oxcomplex/vml/CT_Fill.h"
#include "oxcomplex/vml/CT_Shape.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

namespace dml = msox::ooxml::dml::_2006::main;
using dgxtest::FakeContext;
using dgxtest::FakeSet;

// Gives each test its own scopes and colour manager. The scope has no image pool, so relationships
// can be checked only as text. It is released before io is destroyed, because it was created over
// io.
struct Fixture {
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    dgxio::ScopeRef scope = dgxio::create_scope(nullptr, io, dgxio::ImagesRef());
    dgxio::color::ManagerRef manager;
    Fixture() { scope->color_manager(manager); }
    ~Fixture()
    {
        scope = dgxio::ScopeRef();
        io->destroy();
    }
    dgxio::ShapeFill* holder() { return new dgxio::ShapeFill(scope.get()); }
    // Loads the XML into a new T. A parse failure is reported with the parser's message but does
    // not stop the test, and the root is returned either way.
    template <class T>
    T* parse(const std::string& xml)
    {
        T* root = T::create(io->ct_scope());
        xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        EXPECT_TRUE(xmlbind::sax::load_element_here(io, nullptr, in, root)) << xmlbind::sax::last_error();
        return root;
    }
    std::string print(xmlbind::impl::A_CT_base* e)
    {
        xmlbind::Stream out;
        EXPECT_TRUE(xmlbind::sax::save_element(io, nullptr, nullptr, e, out));
        std::string s(out.content().begin(), out.content().end());
        // Drops the XML declaration if there is one, so the result starts at the element itself.
        auto decl = s.find("?>");
        return decl == std::string::npos ? s : s.substr(s.find('<', decl));
    }
};

constexpr const char* k_a = " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
constexpr const char* k_v = " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\"";

TEST(FillConversions, FixedFloatAndChannels)
{
    // These are 16.16 values: 0.5 * 65536 = 0x8000 and 1.25 * 65536 = 0x14000. Negative values
    // keep their sign.
    EXPECT_EQ(dgxio::fixed_to_float(0x8000), 0.5f);
    EXPECT_EQ(dgxio::float_to_fixed(0.5f), 0x8000);
    EXPECT_EQ(dgxio::float_to_fixed(-1.5f), -0x18000);
    EXPECT_EQ(dgxio::float_to_fixed(1.0f), 0x10000);
    EXPECT_EQ(dgxio::float_to_fixed(1.25f), 0x14000);
    EXPECT_EQ(dgxio::float_to_fixed(-0.5f), -0x8000);
    struct Case {
        float in;
        int out;
    };
    // Channels are scaled by 255, clamped and truncated, so 0.5 gives 127 and not 128. NaN ends at
    // the upper limit.
    for (Case c : {Case{1.0f, 255}, Case{0.5f, 127}, Case{-0.2f, 0}, Case{3.0f, 255},
                   Case{std::numeric_limits<float>::quiet_NaN(), 255}, Case{0.0f, 0}})
        EXPECT_EQ(dgxio::channel_byte(c.in), c.out) << c.in;
}

TEST(SolidFill, OpaqueRedAndTheFilledRule)
{
    // Both modes of the context run the same steps; only the presence of 443 after the first apply
    // differs.
    for (bool given_only : {false, true}) {
        Fixture f;
        FakeContext ctx(f.manager, given_only);
        auto* fill = new dgxio::SolidFill(f.scope.get());
        fill->colour = f.manager->CreateRGB({1, 0, 0, 1});
        FakeSet set;
        fill->apply(ctx, &set, {});
        // Red sits in the lowest byte, so pure red is 0xFF, and the colour's alpha of 1 becomes
        // 0x10000.
        EXPECT_EQ(set.values[385], 0xFF);
        EXPECT_EQ(set.values[386], 0x10000);
        EXPECT_EQ(set.values[384], 0);
        // The fill has no value of its own for on yet, so a context that writes given values only
        // leaves 443 out.
        EXPECT_EQ(set.values.count(443), given_only ? 0u : 1u);
        // Once on is given, 443 is written in both modes. The fill's own opacity replaces the
        // colour's alpha: 0.25 * 65536 = 0x4000.
        fill->on = false;
        fill->opacity = 0.25;
        fill->apply(ctx, &set, {});
        EXPECT_EQ(set.values[443], 0);
        EXPECT_EQ(set.values[386], 0x4000);
    }
}

TEST(ShapeFill, KindFromAttributes)
{
    struct Case {
        const char* what;
        std::map<LONG, LONG_PTR> parent, own;
        const char* kind; // expected primary fill class, "" for none
    };
    // The type may come from a parent, as the third case shows, but a solid colour must be in the
    // set itself, as the fourth shows. Likewise 443 turned off only in a parent gives no fill
    // item, while turned off in the set it gives NoFill. The value 0x100 reads as off although it
    // is not zero.
    const Case cases[] = {
        {"443 off in a parent only", {{443, 0}}, {{385, 5}}, ""},
        {"443 off in the set", {}, {{443, 0x100}}, "NoFill"},
        {"colour here, pattern type in a parent", {{384, 1}}, {{385, 0xFF}}, "PatternFill"},
        {"solid type without own colour", {{385, 1}}, {{384, 0}}, ""},
        {"solid with colour", {}, {{385, 0xFF00}}, "SolidFill"},
        {"background type", {}, {{384, 9}, {385, 1}}, ""},
    };
    for (const Case& c : cases) {
        Fixture f;
        FakeContext ctx(f.manager);
        FakeSet parent, set;
        parent.values = c.parent;
        set.values = c.own;
        set.parent = &parent;
        dgxio::ShapeFill* h = f.holder();
        h->read_attributes(ctx, &set);
        // Stays empty when primary is null or of some other class.
        std::string kind;
        if (dynamic_cast<dgxio::NoFill*>(h->primary))
            kind = "NoFill";
        else if (dynamic_cast<dgxio::PatternFill*>(h->primary))
            kind = "PatternFill";
        else if (dynamic_cast<dgxio::SolidFill*>(h->primary))
            kind = "SolidFill";
        EXPECT_EQ(kind, c.kind) << c.what;
        // Applies the result to a fresh set to see exactly what is written: NoFill writes 443 = 0
        // and nothing else, and a holder without a fill writes nothing.
        FakeSet out;
        h->apply(ctx, &out, {});
        if (kind == "NoFill") {
            EXPECT_EQ(out.values, (std::map<LONG, LONG_PTR>{{443, 0}})) << c.what;
        }
        if (kind.empty()) {
            EXPECT_TRUE(out.values.empty()) << c.what;
        }
    }
}

// Takes one attribute, 390, through its uses: a pattern index with a matching preset, the fallback
// index 0, and a picture identifier.
TEST(PatternFill, PresetsAndPicturesThroughAttributes)
{
    Fixture f;
    FakeContext ctx(f.manager);
    auto* ln = f.parse<dml::C_CT_PatternFillProperties>(std::string("<a:pattFill") + k_a +
                                                        " prst=\"dkVert\"><a:fgClr><a:srgbClr val=\"FF0000\"/></a:fgClr>"
                                                        "<a:bgClr><a:srgbClr val=\"0000FF\"/></a:bgClr></a:pattFill>");
    auto* fill = new dgxio::PatternFill(f.scope.get());
    fill->read_element(ln);
    FakeSet set;
    fill->apply(ctx, &set, {});
    // The pattern index in 390 and the preset number are separate numberings: dkVert is written as
    // 35 and read back as preset 18, so the round trip checks both directions of the mapping.
    EXPECT_EQ(set.values[390], 35);
    EXPECT_EQ(set.values[384], 1);
    EXPECT_EQ(set.values[385], 0xFF);
    // Blue takes bits 16 to 23, so 0000FF in the XML becomes 0xFF0000 here.
    EXPECT_EQ(set.values[387], 0xFF0000);
    auto* back = new dgxio::PatternFill(f.scope.get());
    back->read_attributes(ctx, &set);
    EXPECT_EQ(back->preset, 18); // dkVert
    EXPECT_EQ(back->foreground_value, 0xFFu);
    std::string xml = f.print(back->make_element());
    EXPECT_NE(xml.find("prst=\"dkVert\""), std::string::npos) << xml;

    // A preset without an index is written as 0, and 0 reads back as preset 1, so this case does
    // not survive a round trip.
    fill->preset = 23; // cross: no pattern index
    fill->apply(ctx, &set, {});
    EXPECT_EQ(set.values[390], 0);
    auto* pct5 = new dgxio::PatternFill(f.scope.get());
    pct5->read_attributes(ctx, &set);
    EXPECT_EQ(pct5->preset, 1);

    // Here the same attribute is read as a picture and not as an index, and the element made from
    // it is a blipFill, tiled from the top left at full size.
    set.values[390] = 48;
    auto* picture = new dgxio::PatternFill(f.scope.get());
    picture->read_attributes(ctx, &set);
    EXPECT_EQ(picture->picture_id, 48u);
    xml = f.print(picture->make_element());
    EXPECT_NE(xml.find("<a:blipFill"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<a:tile tx=\"0\" ty=\"0\" sx=\"100000\" sy=\"100000\" flip=\"none\" algn=\"tl\"/>"),
              std::string::npos)
        << xml;
}

TEST(ShapeFill, FillChoiceOfShapeProperties)
{
    Fixture f;
    // A group fill is not turned into an item, so primary stays null.
    auto* sp = f.parse<dml::C_CT_ShapeProperties>(std::string("<a:spPr") + k_a + "><a:grpFill/></a:spPr>");
    dgxio::ShapeFill* h = f.holder();
    dgxio::read_fill_choice(*h, sp);
    EXPECT_EQ(h->primary, nullptr);
    // Reuses the holder, which has no primary fill at this point.
    sp = f.parse<dml::C_CT_ShapeProperties>(std::string("<a:spPr") + k_a +
                                            "><a:solidFill><a:schemeClr val=\"accent2\"/></a:solidFill></a:spPr>");
    dgxio::read_fill_choice(*h, sp);
    ASSERT_TRUE(dynamic_cast<dgxio::SolidFill*>(h->primary));
    std::string xml = f.print(h->make_element());
    EXPECT_NE(xml.find("<a:solidFill"), std::string::npos);
    // The scheme colour is written back by name, so it has not been resolved to RGB on the way.
    EXPECT_NE(xml.find("<a:schemeClr val=\"accent2\"/>"), std::string::npos) << xml;
}

TEST(ShapeFill, VmlFillsAndShapeAttributes)
{
    Fixture f;
    FakeContext ctx(f.manager);
    // The shape and its fill child name different colours, so the result shows which one wins.
    auto* shape = f.parse<msox::vml::C_CT_Shape>(
        std::string("<v:shape") + k_v +
        " fillcolor=\"red\" filled=\"t\"><v:fill type=\"pattern\" color=\"#abc\" opacity=\"32768f\" color2=\"blue\""
        " o:relid=\"rId5\"/></v:shape>");
    dgxio::ShapeFill* h = f.holder();
    // Attributes are read before children; the fill item checked below is the one made from the
    // v:fill child.
    h->read_vml_attributes(shape);
    h->read_vml_children(shape);
    auto* pattern = dynamic_cast<dgxio::PatternFill*>(h->vml);
    ASSERT_TRUE(pattern);
    EXPECT_EQ(pattern->picture_relationship, u"rId5");
    // The f suffix marks 65536ths: 32768 / 65536 = 0.5, which goes back into 386 as 0x8000.
    EXPECT_EQ(pattern->opacity, 0.5);
    FakeSet set;
    h->apply(ctx, &set, {});
    EXPECT_EQ(set.values[384], 1); // the fill child comes after the shape's own colour
    // Each digit of #abc is doubled to AA, BB, CC; with red in the lowest byte that is 0xCCBBAA.
    EXPECT_EQ(set.values[385], 0xCCBBAA);
    EXPECT_EQ(set.values[386], 0x8000);
    EXPECT_EQ(set.values[387], 0xFF0000);
    std::string xml = f.print(h->make_vml_element());
    EXPECT_NE(xml.find("type=\"pattern\""), std::string::npos) << xml;
    // Colours are written in the six-digit form, whether they were read as a short form or as a
    // name.
    EXPECT_NE(xml.find("color=\"#aabbcc\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("color2=\"#0000ff\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("relid=\"rId5\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("opacity=\"32768f\""), std::string::npos) << xml;

    // This fill has no type attribute: it is read as solid, and the type is spelled out when
    // written.
    auto* solid = f.parse<msox::vml::C_CT_Shape>(std::string("<v:shape") + k_v +
                                                 "><v:fill color=\"#4f81bd\" on=\"f\"/></v:shape>");
    dgxio::ShapeFill* s = f.holder();
    s->read_vml_children(solid);
    ASSERT_TRUE(dynamic_cast<dgxio::SolidFill*>(s->vml));
    // on="f" is kept as a given false, which differs from a fill that says nothing about it.
    EXPECT_EQ(s->vml->on, false);
    xml = f.print(s->make_vml_element());
    EXPECT_NE(xml.find("type=\"solid\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("color=\"#4f81bd\""), std::string::npos) << xml;
}

} // namespace
