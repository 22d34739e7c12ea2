// Preset geometry between prstGeom, VML type and adj, and drawing attributes; and a shape read
// from DrawingML and VML, applied to a set and written back.
#include "shared/dgxio/core/tests/Doubles.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/props/Fills.h"
#include "shared/dgxio/tables/PresetGeometry.h"
#include "shared/dgxio/props/Outline.h"
#include "shared/dgxio/tables/Tables.h"
#include "shared/dgxio/vml/VmlItems.h"
#include "shared/dgxio/vml/VmlStyle.h"

#include "ooxml/oxscopes/Scopes.h"
#include "oxcomplex/dml/CT_PresetGeometry2D.h"
#include "oxcomplex/dml/CT_ShapeProperties.h"
#include "oxcomplex/vml/CT_Shape.h"
#include "oxcomplex/vml/CT_Textbox.h"
#include "support/xmlbind/Dispatch.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace dml = msox::ooxml::dml::_2006::main;
using dgxtest::FakeContext;
using dgxtest::FakeSet;

constexpr const char* k_a = " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
constexpr const char* k_v = " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:w10=\"urn:schemas-microsoft-com:office:word\"";

struct Fixture {
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    dgxio::ScopeRef scope = dgxio::create_scope(nullptr, io, dgxio::ImagesRef());
    dgxio::color::ManagerRef manager;
    dgxio::Group* top = nullptr;
    Fixture()
    {
        scope->color_manager(manager);
        top = scope->factory()->create_top_group(scope.get());
    }
    ~Fixture()
    {
        // Same order as construction in reverse: the scope has to be released while io still
        // exists, which the implicit member destruction would be too late for.
        scope = dgxio::ScopeRef();
        io->destroy();
    }
    template <class T>
    T* parse(const std::string& xml)
    {
        T* root = T::create(io->ct_scope());
        xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        EXPECT_TRUE(xmlbind::sax::load_element_here(io, nullptr, in, root)) << xmlbind::sax::last_error();
        return root;
    }
    // Returns the element's text without the XML declaration, so that it starts at the element's
    // own tag; the check for position 0 in VmlShapeInOrder relies on that. A null element gives
    // "(null)", which turns a missing result into a failed comparison.
    std::string print(xmlbind::impl::A_CT_base* e)
    {
        if (!e)
            return "(null)";
        xmlbind::Stream out;
        EXPECT_TRUE(xmlbind::sax::save_element(io, nullptr, nullptr, e, out));
        std::string s(out.content().begin(), out.content().end());
        auto decl = s.find("?>");
        return decl == std::string::npos ? s : s.substr(s.find('<', decl));
    }
    dgxio::PresetGeometry* geometry() { return scope->factory()->create_preset_geometry(scope.get()); }
    // The name and the guides are pasted in unescaped, so the guides must already be well-formed
    // a:gd elements.
    dml::C_CT_PresetGeometry2D* prst(const std::string& name, const std::string& guides = "")
    {
        return parse<dml::C_CT_PresetGeometry2D>(std::string("<a:prstGeom") + k_a + " prst=\"" + name +
                                                 "\"><a:avLst>" + guides + "</a:avLst></a:prstGeom>");
    }
};

std::int32_t preset_of(const char16_t* name)
{
    return dgxio::HELPER::preset_number(name);
}

TEST(PresetGeometry, LinesAndConnectors)
{
    Fixture f;
    // Both names share shape type 32, so the type alone can't tell them apart. The preset number
    // keeps the difference, and that is why each is written back under its own name.
    for (const char16_t* name : {u"line", u"straightConnector1"}) {
        dgxio::PresetGeometry* g = f.geometry();
        // Copying char by char narrows each char16_t, which works because these names are plain
        // ASCII.
        std::string n(name, name + std::char_traits<char16_t>::length(name));
        g->read(f.prst(n));
        EXPECT_EQ(g->shape_type(), 32) << n;
        EXPECT_EQ(g->preset, preset_of(name)) << n;
        EXPECT_NE(f.print(g->write()).find("prst=\"" + n + "\""), std::string::npos);
    }
    FakeSet set;
    dgxio::PresetGeometry* back = f.geometry();
    // Coming from type 32 alone, the import has to settle on one of the two names and takes
    // straightConnector1. Type 202 succeeds as well, but turns into type 1 with the rect preset.
    EXPECT_EQ(back->import_attributes(32, &set), 0);
    EXPECT_EQ(back->preset, preset_of(u"straightConnector1"));
    EXPECT_EQ(back->import_attributes(202, &set), 0);
    EXPECT_EQ(back->shape_type(), 1);
    EXPECT_EQ(back->preset, preset_of(u"rect"));
}

TEST(PresetGeometry, AdjustValuesRoundTrip)
{
    Fixture f;
    FakeContext ctx(f.manager);
    dgxio::PresetGeometry* g = f.geometry();
    // The guide value is rescaled on its way to the adjust list: 25000 becomes 5400, a factor of
    // 0.216.
    g->read(f.prst("roundRect", "<a:gd name=\"adj\" fmla=\"val 25000\"/>"));
    EXPECT_EQ(g->shape_type(), 2);
    ASSERT_EQ(g->adjust.size(), 10u);
    EXPECT_EQ(g->adjust[0].index, 0);
    FakeSet set;
    g->apply(ctx, &set);
    // The list has ten entries, but only the one that came from a guide reaches the set: the first
    // lands under 327 and 328 stays absent.
    ASSERT_EQ(set.values.count(327), 1u);
    EXPECT_EQ(set.values.count(328), 0u);
    dgxio::PresetGeometry* back = f.geometry();
    EXPECT_EQ(back->import_attributes(2, &set), 0);
    EXPECT_EQ(back->preset, preset_of(u"roundRect"));
    ASSERT_EQ(back->guides.size(), 1u);
    EXPECT_EQ(back->guides[0].name, u"adj");
    // The value has been scaled down and up again, so a small rounding difference is allowed.
    EXPECT_NEAR(back->guides[0].value, 25000, 50);
    // Unlike apply, write_adj puts out all ten entries, with 0 for the unused ones.
    EXPECT_EQ(dgxio::write_adj(*g), u"5400,0,0,0,0,0,0,0,0,0");
}

TEST(PresetGeometry, GuideValuesAndUnknownPresets)
{
    struct Case {
        const char* formula;
        std::int32_t value;
    };
    Fixture f;
    // The value is read only from "val" in either case, a space and a number. Reading stops at the
    // first character that doesn't belong to the number, so "val -12abc" gives -12. A missing
    // space, a missing number or another operator gives 0. The formula text itself is kept and
    // must be written back unchanged, whatever value was read.
    for (Case c : {Case{"val 5400", 5400}, Case{"VAL 5400", 5400}, Case{"val5400", 0}, Case{"val x", 0},
                   Case{"*/ 1 2 3", 0}, Case{"val -12abc", -12}}) {
        dgxio::PresetGeometry* g = f.geometry();
        g->read(f.prst("star5", std::string("<a:gd name=\"adj\" fmla=\"") + c.formula + "\"/>"));
        ASSERT_EQ(g->guides.size(), 1u);
        EXPECT_EQ(g->guides[0].value, c.value) << c.formula;
        EXPECT_NE(f.print(g->write()).find(std::string("fmla=\"") + c.formula + "\""), std::string::npos);
    }
    dgxio::PresetGeometry* unknown = f.geometry();
    FakeSet set;
    // Type 0 returns 2 instead of 0, yet the object can still be written and comes out as rect.
    EXPECT_EQ(unknown->import_attributes(0, &set), 2);
    // With the formula text empty, the written formula is built from the number, here "val 7".
    unknown->guides.push_back({u"adj", u"", 7});
    std::string xml = f.print(unknown->write());
    EXPECT_NE(xml.find("prst=\"rect\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("fmla=\"val 7\""), std::string::npos) << xml;
}

TEST(PresetGeometry, VmlTypeAndAdj)
{
    struct Case {
        const char* attrs;
        std::int32_t spt;
        std::u16string adj;
    };
    // The type number is found with or without "#", and 999 falls back to 1. In adj, blank entries
    // are skipped and a lone minus counts as 0, so " 1 , ,-2,-" becomes 1,-2,0. An entry that
    // isn't a whole number voids the complete list: with "10800,5e3" even the valid 10800 is
    // dropped.
    const Case cases[] = {
        {"type=\"#_x0000_t202\"", 202, u""},
        {"type=\"#_x0000_t32\" adj=\" 1 , ,-2,-\"", 32, u"1,-2,0"},
        {"type=\"#_x0000_t12\"", 12, u""},
        {"type=\"#_x0000_t999\"", 1, u""},
        {"type=\"_x0000_t13\" adj=\"10800,10800\"", 13, u"10800,10800"}, // without "#", as LibreOffice writes
        {"type=\"_x0000_t999\"", 1, u""},
        {"type=\"#_x0000_t5\" adj=\"10800,5e3\"", 5, u""},
        {"type=\"#_x0000_t5\" adj=\"@\"", 5, u""},
    };
    Fixture f;
    for (const Case& c : cases) {
        auto* shape = f.parse<msox::vml::C_CT_Shape>(std::string("<v:shape") + k_v + " " + c.attrs + "/>");
        dgxio::PresetGeometry* g = f.geometry();
        dgxio::read_vml_type(*g, shape);
        EXPECT_EQ(g->shape_type(), c.spt) << c.attrs;
        EXPECT_EQ(dgxio::write_adj(*g), c.adj) << c.attrs;
    }
}

// Takes a shape from XML to attributes, into a second shape, back to XML and into a third one. The
// third must yield the same attribute values as the first, which catches a loss at any of the
// steps.
TEST(ShapeRoundTrip, DrawingMLThroughAttributes)
{
    Fixture f;
    FakeContext ctx(f.manager);
    auto* sp = f.parse<dml::C_CT_ShapeProperties>(
        std::string("<a:spPr") + k_a +
        "><a:xfrm flipH=\"1\"><a:off x=\"12700\" y=\"25400\"/><a:ext cx=\"127000\" cy=\"63500\"/></a:xfrm>"
        "<a:prstGeom prst=\"roundRect\"><a:avLst><a:gd name=\"adj\" fmla=\"val 25000\"/></a:avLst></a:prstGeom>"
        "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:spPr>");
    dgxio::Shape* s = f.top->add_shape();
    s->read_shape_properties(sp);
    FakeSet set;
    s->apply(ctx, &set);
    // The colour is stored with red in the lowest byte, so FF0000 becomes 0xFF.
    EXPECT_EQ(set.values[385], 0xFF);
    EXPECT_EQ(set.values[384], 0);
    EXPECT_EQ(set.values[327], 5400);

    dgxio::Shape* again = f.top->add_shape();
    again->import_attributes(ctx, &set);
    // The geometry is attached separately because its shape type arrives as an argument, 2 for
    // roundRect; the adjust value then comes from the set.
    again->preset = f.geometry();
    again->preset->import_attributes(2, &set);
    auto* written = again->write_shape_properties();
    // The element is given its name here so that the printed text is an a:spPr that can be parsed
    // again below.
    written->set_element_name(u"http://schemas.openxmlformats.org/drawingml/2006/main", u"a", u"spPr");
    std::string xml = f.print(written);
    EXPECT_NE(xml.find("prst=\"roundRect\""), std::string::npos) << xml;
    // The colour returns in another notation: full red is 100000 in scrgbClr, not FF0000. Hence
    // the round trip is judged by attribute values and not by comparing XML text.
    EXPECT_NE(xml.find("<a:scrgbClr r=\"100000\" g=\"0\" b=\"0\"/>"), std::string::npos) << xml;
    FakeSet second;
    dgxio::Shape* third = f.top->add_shape();
    third->read_shape_properties(f.parse<dml::C_CT_ShapeProperties>(xml));
    third->apply(ctx, &second);
    EXPECT_EQ(second.values, set.values);
}

TEST(ShapeRoundTrip, VmlShapeInOrder)
{
    Fixture f;
    FakeContext ctx(f.manager);
    auto* in = f.parse<msox::vml::C_CT_Shape>(
        std::string("<v:shape") + k_v +
        " id=\"_x0000_s1025\" type=\"#_x0000_t5\" adj=\"5400\" style=\"position:absolute;width:100pt;height:50pt\""
        " fillcolor=\"#4f81bd\"><v:fill opacity=\"0.5\"/><w10:wrap type=\"square\"/></v:shape>");
    dgxio::Shape* s = f.top->add_shape();
    s->read_vml(in);
    s->set_id(1025);
    ASSERT_TRUE(s->preset);
    EXPECT_EQ(s->preset->shape_type(), 5);
    FakeSet set;
    s->apply(ctx, &set);
    // The VML adj goes into the set unscaled, whereas the DrawingML guide of 25000 had to be
    // converted to reach the same 5400.
    EXPECT_EQ(set.values[327], 5400);
    // Opacity is stored in 65536ths: 0.5 * 65536 = 32768, which is 0x8000.
    EXPECT_EQ(set.values[386], 0x8000);
    std::string xml = f.print(s->write_vml());
    auto at = [&](const char* what) { return xml.find(what); };
    // Order matters in the output, for attributes (id before style) as well as for children (fill
    // before wrap).
    EXPECT_LT(at("id=\"_x0000_s1025\""), at("style=")) << xml;
    EXPECT_NE(at("type=\"#_x0000_t5\""), std::string::npos) << xml;
    EXPECT_NE(at("adj=\"5400\""), std::string::npos) << xml;
    // The style is rebuilt from its parsed values and not copied: position came first in the input
    // but follows the size here, and lengths get two decimals.
    EXPECT_NE(at("style=\"width:100.00pt;height:50.00pt;position:absolute;\""), std::string::npos) << xml;
    EXPECT_LT(at("<v:fill"), at("<w10:wrap")) << xml;
    // Shape types with an element of their own.
    struct Kind {
        std::int32_t spt;
        const char* element;
    };
    // The tag must stand at position 0, so a nested element can't satisfy the check. Types 0 and
    // 21 have no element of their own and use the general v:shape.
    for (Kind k : {Kind{1, "<v:rect"}, Kind{2, "<v:roundrect"}, Kind{3, "<v:oval"}, Kind{19, "<v:arc"},
                   Kind{20, "<v:line"}, Kind{0, "<v:shape"}, Kind{21, "<v:shape"}}) {
        dgxio::Shape* one = f.top->add_shape();
        one->preset = f.geometry();
        one->preset->spt = k.spt;
        EXPECT_EQ(f.print(one->write_vml()).find(k.element), 0u) << k.spt;
    }
    // A shape without a preset has nothing to write and gives null.
    EXPECT_EQ(f.top->add_shape()->write_vml(), nullptr);
}

// The narrower VML readers: a shape's own parts without geometry or shadow, and its style alone.
TEST(ShapeRoundTrip, VmlShapeAndStyleReaders)
{
    Fixture f;
    auto* in = f.parse<msox::vml::C_CT_Shape>(
        std::string("<v:shape") + k_v +
        " type=\"#_x0000_t5\" path=\"m0,0l10,10xe\" style=\"width:100pt;height:50pt\" fillcolor=\"red\""
        " strokeweight=\"2pt\"><v:textbox/><v:textbox/><v:shadow on=\"t\"/></v:shape>");
    dgxio::Shape* s = f.top->add_shape();
    // A null element is accepted by both readers and leaves the style unset.
    s->read_vml_shape(nullptr);
    s->read_vml_style(nullptr);
    EXPECT_FALSE(s->vml_style());
    s->read_vml_shape(in);
    // The input does carry a type, a path and a shadow, so these three show that the reader leaves
    // them alone and not merely that they were absent.
    EXPECT_FALSE(s->preset);
    EXPECT_FALSE(s->vml_geometry);
    EXPECT_FALSE(s->vml_shadow);
    ASSERT_TRUE(s->vml_style() && s->vml_textbox() && s->fill && s->outline);
    EXPECT_EQ(s->vml_style()->write(), u"width:100.00pt;height:50.00pt;");
    EXPECT_EQ(s->outline->width, 2.0);
    // Index 1 is the second v:textbox. The shape points at the parsed element itself, not at a
    // copy, so that element must outlive the shape's use of it.
    const auto* second = xmlbind::utils::children_of(in).at(1).object;
    EXPECT_EQ(static_cast<const xmlbind::impl::A_CT_base*>(s->vml_textbox()->textbox), second); // the last one

    dgxio::Shape* styled = f.top->add_shape();
    styled->read_vml_style(in);
    ASSERT_TRUE(styled->vml_style());
    EXPECT_EQ(styled->vml_style()->write(), u"width:100.00pt;height:50.00pt;");
    // The same input has a fillcolor, which the style reader must not pick up.
    EXPECT_FALSE(styled->fill);
}

} // namespace
