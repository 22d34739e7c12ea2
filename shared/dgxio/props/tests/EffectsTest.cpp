// Outer shadows between DrawingML and the drawing shadow attributes.
#include "shared/dgxio/core/tests/Doubles.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/props/Effects.h"

#include "ooxml/oxscopes/Scopes.h"
#include "oxcomplex/dml/CT_EffectList.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

namespace {

namespace dml = msox::ooxml::dml::_2006::main;
using dgxtest::FakeContext;
using dgxtest::FakeSet;

constexpr const char* k_a = " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";

// Holds a binding scope and a dgxio scope without an image pool. The destructor lets go of the
// dgxio scope before destroying io, because that scope was created over io and would otherwise
// refer to a destroyed object.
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
    // Wraps the body in an effectLst that declares the a prefix, so tests pass only the child
    // elements.
    dgxio::ShapeEffect* read(const std::string& body)
    {
        std::string xml = std::string("<a:effectLst") + k_a + ">" + body + "</a:effectLst>";
        auto* root = dml::C_CT_EffectList::create(io->ct_scope());
        xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        EXPECT_TRUE(xmlbind::sax::load_element_here(io, nullptr, in, root));
        auto* item = new dgxio::ShapeEffect(scope.get());
        dgxio::read_effects(*item, root);
        return item;
    }
    std::string print(xmlbind::impl::A_CT_base* e)
    {
        if (!e)
            return "(null)";
        xmlbind::Stream out;
        EXPECT_TRUE(xmlbind::sax::save_element(io, nullptr, nullptr, e, out));
        std::string s(out.content().begin(), out.content().end());
        // Skips the XML declaration: the text starts at the first '<' after "?>".
        return s.substr(s.find('<', s.find("?>")));
    }
};

float as_float(LONG_PTR v)
{
    // The attribute carries the bits of a float, not a number to convert; narrowing to 32 bits
    // first gives bit_cast operands of equal size.
    return std::bit_cast<float>(static_cast<std::int32_t>(v));
}

TEST(OuterShadow, AppliedFromDrawingML)
{
    Fixture f;
    FakeContext ctx(f.manager);
    FakeSet set;
    f.read("<a:outerShdw dist=\"38100\" dir=\"2700000\" sx=\"90000\"><a:srgbClr val=\"000000\"><a:alpha val=\"50000\"/></a:srgbClr></a:outerShdw>")
        ->apply(ctx, &set, {});
    // 38100 EMU at 12700 per point is 3 points, and 2700000 sixty-thousandths is 45 degrees, so
    // both offsets are 3 * 0.7071 = 2.1213.
    EXPECT_NEAR(as_float(set.values[517]), 2.1213f, 1e-4f);
    EXPECT_NEAR(as_float(set.values[518]), 2.1213f, 1e-4f);
    EXPECT_EQ(set.values[574], 1);
    // Opacity is 16.16 fixed point, so 50% is 0x8000, whereas the scale in 521 is a float.
    EXPECT_EQ(set.values[516], 0x8000);
    EXPECT_FLOAT_EQ(as_float(set.values[521]), 0.9f);
    FakeSet plain;
    // Without dist and dir an offset is still written.
    f.read("<a:outerShdw/>")->apply(ctx, &plain, {});
    EXPECT_FLOAT_EQ(as_float(plain.values[517]), 10.0f);
    // A glow is not kept as an effect, and an item that has read no effect makes no element at
    // all.
    dgxio::ShapeEffect* glow = f.read("<a:glow/>");
    EXPECT_TRUE(glow->effects.empty());
    EXPECT_EQ(glow->make_element(), nullptr);
}

TEST(OuterShadow, ExportedFromAttributes)
{
    Fixture f;
    FakeContext ctx(f.manager);
    FakeSet set;
    // The offset (0, -3) points straight up. With y growing downwards that is 270 degrees, 270 *
    // 60000 = 16200000, and its length is 3 * 12700 = 38100.
    set.values = {{574, 1}, {517, std::bit_cast<std::int32_t>(0.0f)}, {518, std::bit_cast<std::int32_t>(-3.0f)},
                  {513, 0x808080}};
    auto* item = new dgxio::ShapeEffect(f.scope.get());
    item->read_attributes(ctx, &set);
    std::string xml = f.print(item->make_element());
    EXPECT_NE(xml.find("dist=\"38100\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("dir=\"16200000\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("blurRad=\"0\""), std::string::npos) << xml;
    // With no shadow attributes the result is an empty effectLst, not null as after reading the
    // glow.
    FakeSet off;
    auto* none = new dgxio::ShapeEffect(f.scope.get());
    none->read_attributes(ctx, &off);
    xml = f.print(none->make_element());
    EXPECT_EQ(xml.find("outerShdw"), std::string::npos) << xml;
    EXPECT_NE(xml.find("effectLst"), std::string::npos) << xml;
}

TEST(OuterShadow, ThemeDefaults)
{
    Fixture f;
    FakeContext ctx(f.manager);
    FakeSet set;
    // The set stays empty, so the distances and alphas can come only from the style number; the
    // first and third styles share theirs.
    for (auto [style, dist, alpha] : {std::tuple{0x301, "20000", "38000"}, std::tuple{0x302, "23000", "35000"},
                                      std::tuple{0x303, "20000", "38000"}}) {
        auto* item = new dgxio::ShapeEffect(f.scope.get());
        item->read_attributes_as_style(style, ctx, &set);
        std::string xml = f.print(item->make_element());
        EXPECT_NE(xml.find(std::string("dist=\"") + dist + "\""), std::string::npos) << xml;
        EXPECT_NE(xml.find(std::string("<a:alpha val=\"") + alpha + "\"/>"), std::string::npos) << xml;
    }
}

} // namespace
