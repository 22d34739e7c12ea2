// The theme: loading colour scheme and style lists, clamped style lookups, saving the fixed
// lists with the theme's own colours and background fills, and shape styles applied through it.
#include "shared/dgxio/color/XmlColor.h"
#include "shared/dgxio/core/tests/Doubles.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/props/Effects.h"
#include "shared/dgxio/props/Fills.h"
#include "shared/dgxio/props/Outline.h"
#include "shared/dgxio/theme/Theme.h"

#include "ooxml/oxscopes/Scopes.h"
#include "oxcomplex/dml/CT_OfficeStyleSheet.h"
#include "oxcomplex/dml/CT_SchemeColor.h"
#include "oxcomplex/dml/CT_ShapeStyle.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <utility>

namespace {

namespace dml = msox::ooxml::dml::_2006::main;
using dgxtest::FakeSet;
using namespace dgxio::color;

// Starts with a blank so that it can follow a tag name directly, as in "<a:theme" + k_a + ">".
constexpr const char* k_a = " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";

// Holds the io scope and the dgxio scope on top of it, and turns XML text into bound elements and
// back. Elements made by parse live in the io scope, so they are usable for as long as the fixture
// is.
struct Fixture {
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    dgxio::ScopeRef scope = dgxio::create_scope(nullptr, io, dgxio::ImagesRef());
    ~Fixture()
    {
        // Member destructors run after this body, so without this assignment the dgxio scope would
        // be released after the io scope it was created on had been destroyed.
        scope = dgxio::ScopeRef();
        io->destroy();
    }
    template <class T>
    T* parse(const std::string& xml)
    {
        T* root = T::create(io->ct_scope());
        xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
        // function has one to return. A failed parse is reported and the partly filled root still
        // goes back to the caller.
        EXPECT_TRUE(xmlbind::sax::load_element_here(io, nullptr, in, root)) << xmlbind::sax::last_error();
        return root;
    }
    // Takes just the children of themeElements; the wrapper added here binds the "a" prefix for
    // them.
    dgxio::Theme* load(const std::string& elements)
    {
        auto* t = new dgxio::Theme(scope.get());
        t->Load(parse<dml::C_CT_OfficeStyleSheet>(std::string("<a:theme") + k_a + "><a:themeElements>" + elements +
                                                  "</a:themeElements></a:theme>"));
        return t;
    }
    std::string print(xmlbind::impl::A_CT_base* e)
    {
        xmlbind::Stream out;
        EXPECT_TRUE(xmlbind::sax::save_element(io, nullptr, nullptr, e, out)) << xmlbind::sax::last_error();
        return std::string(out.content().begin(), out.content().end());
    }
};

TEST(Theme, LoadsSchemeAndListsAndClampsLookups)
{
    Fixture f;
    // Gives two scheme slots and neither fonts nor style lists, so the checks below also show what
    // a theme holds for the parts its XML leaves out.
    dgxio::Theme* bare = f.load("<a:clrScheme name=\"x\"><a:dk1><a:srgbClr val=\"111111\"/></a:dk1>"
                                "<a:accent1><a:srgbClr val=\"FF0000\"/></a:accent1></a:clrScheme>");
    // Slot 4 is accent1. Slot 5 is not given by the XML and reads as opaque black.
    EXPECT_EQ(bare->scheme()->GetColor(4), (RGBA{1, 0, 0, 1}));
    EXPECT_EQ(bare->scheme()->GetColor(5), (RGBA{0, 0, 0, 1}));
    // accent1 with lumMod resolved through the loaded theme: red at half its lightness.
    ManagerRef manager;
    f.scope->color_manager(manager);
    dgxio::XML_color xc{manager};
    ValueRef dark = xc.load(f.parse<dml::C_CT_SchemeColor>(std::string("<a:schemeClr") + k_a +
                                                           " val=\"accent1\"><a:lumMod val=\"50000\"/></a:schemeClr>"));
    ASSERT_TRUE(dark);
    const RGBA r = dark->Resolve(bare->scheme());
    // Pure red has lightness 0.5; lumMod 50000 is a factor of 0.5, giving 0.25. At full saturation
    // that is a red of 0.5 with green and blue at 0.
    EXPECT_NEAR(r.r, 0.5f, 1e-5f);
    EXPECT_NEAR(r.g, 0.0f, 1e-5f);
    EXPECT_NEAR(r.b, 0.0f, 1e-5f);
    // There is no fmtScheme, yet the list has one default entry, so a lookup has something to
    // return and index 3 clamps to it.
    EXPECT_EQ(bare->fills.size(), 1u);
    EXPECT_EQ(bare->FillStyle(3), bare->fills[0]);

    dgxio::Theme* t = f.load(
        "<a:fmtScheme><a:fillStyleLst><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill><a:noFill/>"
        "<a:pattFill prst=\"dkVert\"/></a:fillStyleLst><a:lnStyleLst/><a:effectStyleLst><a:effectStyle>"
        "<a:effectLst><a:outerShdw dist=\"12700\"/></a:effectLst></a:effectStyle></a:effectStyleLst>"
        "<a:bgFillStyleLst><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>"
        "<a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:bgFillStyleLst></a:fmtScheme>");
    ASSERT_EQ(t->fills.size(), 3u);
    EXPECT_EQ(t->lines.size(), 1u); // an empty list gets its default entry
    // Index 0 must be caught before the step from 1-based to 0-based, where it would wrap around.
    EXPECT_EQ(t->FillStyle(0), t->fills[0]);
    EXPECT_EQ(t->FillStyle(1), t->fills[0]);
    EXPECT_EQ(t->FillStyle(7), t->fills[2]);
    // The largest unsigned index goes to the last entry. Handled as a signed -1 it would land on
    // the first one instead.
    EXPECT_EQ(t->FillStyle(static_cast<std::uint32_t>(-1)), t->fills[2]);
    EXPECT_EQ(t->EffectStyle(1)->effects.size(), 1u);

    // fillRef 1001 and 1000 both name the first background fill; 0 applies nothing.
    auto& style = *new dgxio::ShapeStyle(f.scope.get());
    FakeSet set;
    // Indexes from 1000 up address the background list. Its second entry and the first ordinary
    // fill are both blue, so a lookup in the wrong list or one place too far would not give green.
    for (std::uint32_t idx : {1000u, 1001u}) {
        style.fill.index = idx;
        dgxio::apply_style(style, *t, &set);
        EXPECT_EQ(set.values[385], 0x00FF00) << idx;
    }
    // Emptied first, so that whatever is found below could have come only from the call with index
    // 0.
    set.values.clear();
    style.fill.index = 0;
    dgxio::apply_style(style, *t, &set);
    EXPECT_TRUE(set.values.empty());
}

TEST(Theme, SavesFixedListsWithItsColoursAndBackgrounds)
{
    Fixture f;
    dgxio::Theme* t = f.load("<a:clrScheme name=\"x\"><a:accent1><a:srgbClr val=\"FF0000\"/></a:accent1></a:clrScheme>"
                             "<a:fontScheme name=\"f\"><a:majorFont><a:latin typeface=\"Georgia\"/><a:ea typeface=\"\"/>"
                             "<a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"Verdana\"/>"
                             "<a:ea typeface=\"\"/><a:cs typeface=\"\"/><a:font script=\"Jpan\" typeface=\"A\"/>"
                             "<a:font script=\"Jpan\" typeface=\"B\"/></a:minorFont></a:fontScheme>"
                             "<a:fmtScheme><a:bgFillStyleLst><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>"
                             "</a:bgFillStyleLst></a:fmtScheme>");
    // The theme itself keeps the typefaces it read, although Save does not write them.
    EXPECT_EQ(t->major->latin->typeface, u"Georgia");
    ASSERT_EQ(t->minor->scripts.size(), 1u);
    // The script "Jpan" is listed twice; the map holds one entry for it and the later typeface
    // wins.
    EXPECT_EQ(t->minor->scripts[u"Jpan"]->typeface, u"B");
    std::string xml = f.print(t->Save());
    // The accent comes back as scrgbClr with channels in 100000ths, so FF is 100000. A slot
    // missing from the source, such as hlink, is written as an empty element, and the rest comes
    // from the fixed fonts and style lists.
    for (const char* want : {"<a:accent1><a:scrgbClr r=\"100000\" g=\"0\" b=\"0\"/></a:accent1>", "<a:hlink/>",
                             "typeface=\"Arial\"", "script=\"Uigh\"", "<a:ln w=\"38100\"", "dist=\"23000\"",
                             "<a:bevelT w=\"63500\" h=\"25400\"/>", "<a:objectDefaults/>", "<a:extraClrSchemeLst/>"})
        EXPECT_NE(xml.find(want), std::string::npos) << want;
    EXPECT_EQ(xml.find("Georgia"), std::string::npos);
    // The one background fill the theme has is written, nothing more.
    auto bg = xml.substr(xml.find("<a:bgFillStyleLst>"));
    // The first and the last position of the tag agree when there is no second one. The text is
    // cut at the closing tag so that solid fills elsewhere in the theme do not count.
    EXPECT_EQ(bg.substr(0, bg.find("</a:bgFillStyleLst>")).find("<a:solidFill>"),
              bg.substr(0, bg.find("</a:bgFillStyleLst>")).rfind("<a:solidFill>"));
    // The written theme loads again with the same colour scheme.
    auto* again = new dgxio::Theme(f.scope.get());
    again->Load(f.parse<dml::C_CT_OfficeStyleSheet>(xml));
    EXPECT_EQ(again->scheme()->GetColor(4), t->scheme()->GetColor(4));
    // Three fills come from the fixed list that Save writes; the theme saved here had no fill list
    // of its own.
    EXPECT_EQ(again->fills.size(), 3u);
}

TEST(Theme, BuiltFromAttributes)
{
    Fixture f;
    ManagerRef m;
    f.scope->color_manager(m);
    auto* t = new dgxio::Theme(f.scope.get());
    FakeSet set, background;
    set.values = {{385, 0x0000FF}, {448, 0x00FF00}};
    background.values = {{385, 0xFF0000}};
    t->BuildFromAttributes(dgxio::create_color_translator(m, SchemeRef()), &set, &background);
    // One fill colour and one line colour are enough input for full lists of three.
    EXPECT_EQ(t->fills.size(), 3u);
    EXPECT_EQ(t->lines.size(), 3u);
    EXPECT_EQ(t->lines[1]->width, 25400.0);
    FakeSet out;
    t->BackgroundFillStyle(1)->apply(*t, &out, {});
    // The colour is that of the third argument and not the 0x0000FF of the shape set, so
    // background fills are built from the background attributes.
    EXPECT_EQ(out.values[385], 0xFF0000);
}

TEST(ShapeStyle, ReadsReferencesAndWritesTheDefault)
{
    Fixture f;
    auto* e = f.parse<dml::C_CT_ShapeStyle>(std::string("<a:style") + k_a +
                                            "><a:lnRef idx=\"2\"><a:schemeClr val=\"accent2\"/></a:lnRef>"
                                            "<a:fillRef idx=\"3\"/><a:effectRef idx=\"0\"/>"
                                            "<a:fontRef idx=\"major\"/></a:style>");
    auto& s = *new dgxio::ShapeStyle(f.scope.get());
    s.read_style(e);
    EXPECT_EQ(s.line.index, 2u);
    EXPECT_TRUE(s.line.colour);
    EXPECT_EQ(s.fill.index, 3u);
    // The font reference names its collection by a word instead of a number, and "major" is stored
    // as 1.
    EXPECT_EQ(s.font.index, 1u);
    // The style read above has line index 2 with accent2, but index 1 with accent1 is written: the
    // content does not depend on the style passed in.
    std::string xml = f.print(dgxio::write_default_style(s));
    EXPECT_NE(xml.find("<a:lnRef idx=\"1\"><a:schemeClr val=\"accent1\"><a:shade val=\"50000\"/>"), std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<a:fontRef idx=\"minor\"><a:schemeClr val=\"dk1\"/>"), std::string::npos) << xml;
}

// A themeable outline applies its direct outline when it has one, else the theme's line style at
// its index (clamped) in its own placeholder colour, else nothing.
TEST(ThemeableOutline, DirectOutlineOrTheThemesLineInItsOwnPlaceholder)
{
    Fixture f;
    // Both lines take the placeholder colour and differ in width, 12700 and 38100 units or 1 and 3
    // points, so the width tells which one was picked and the colour tells which placeholder was
    // used.
    dgxio::Theme* t = f.load(
        "<a:fmtScheme><a:fillStyleLst><a:noFill/></a:fillStyleLst><a:lnStyleLst>"
        "<a:ln w=\"12700\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
        "<a:ln w=\"38100\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
        "</a:lnStyleLst><a:effectStyleLst/><a:bgFillStyleLst><a:noFill/></a:bgFillStyleLst></a:fmtScheme>");
    ManagerRef m;
    f.scope->color_manager(m);
    ValueRef blue = m->CreateRGB(RGBA{0, 0, 1, 1}), red = m->CreateRGB(RGBA{1, 0, 0, 1});

    auto* themed = f.scope->factory()->create_themeable_outline(f.scope.get());
    FakeSet none;
    // With neither an index nor a direct outline nothing is written, even though the caller
    // supplies a colour.
    themed->apply(*t, &none, red);
    EXPECT_TRUE(none.values.empty());

    themed->placeholder_colour = blue;
    // Index 0 gives the first line and 9 the last of the two, by the same clamping as in the other
    // lookups.
    for (auto [index, width] : {std::pair{0u, 1.0f}, std::pair{2u, 3.0f}, std::pair{9u, 3.0f}}) {
        themed->index = index;
        FakeSet set;
        themed->apply(*t, &set, red);
        // Colours arrive with blue in the high byte, so blue is 0xFF0000 and the caller's red
        // would be 0x0000FF.
        EXPECT_EQ(set.values[448], 0xFF0000) << index; // its own placeholder, not the caller's
        // The width is stored as the bits of a float. The cast to 32 bits comes first because
        // bit_cast needs both types to have the same size.
        EXPECT_EQ(std::bit_cast<float>(static_cast<std::int32_t>(set.values[459])), width) << index;
    }

    auto* direct = f.scope->factory()->create_shape_outline(f.scope.get());
    direct->kind = 1;
    // A placeholder entry instead of a fixed colour, so that the result shows whose placeholder is
    // put in.
    direct->colour = m->CreateSchemeEntry(k_placeholder);
    direct->width = 2.0;
    themed->direct = direct;
    FakeSet set;
    themed->apply(*t, &set, red);
    // The index is still 9 and the own placeholder still blue from above. The direct outline
    // overrides both: it is resolved with the caller's red and has its own width of 2.
    EXPECT_EQ(set.values[448], 0x0000FF);
    EXPECT_EQ(std::bit_cast<float>(static_cast<std::int32_t>(set.values[459])), 2.0f);
}

} // namespace
