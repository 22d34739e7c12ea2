// VML shadows and text boxes, and the order of a VML shape's children when written.
#include "shared/dgxio/core/tests/Doubles.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/tables/PresetGeometry.h"
#include "shared/dgxio/vml/VmlItems.h"

#include "ooxml/oxscopes/Scopes.h"
#include "oxcomplex/vml/CT_Shape.h"
#include "oxcomplex/vml/CT_Textbox.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

namespace {

using dgxtest::FakeContext;
using dgxtest::FakeSet;

constexpr const char* k_v = " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:w10=\"urn:schemas-microsoft-com:office:word\"";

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
    msox::vml::C_CT_Shape* shape(const std::string& inner, const std::string& attrs = "")
    {
        std::string xml = std::string("<v:shape") + k_v + " " + attrs + ">" + inner + "</v:shape>";
        auto* root = msox::vml::C_CT_Shape::create(io->ct_scope());
        xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        EXPECT_TRUE(xmlbind::sax::load_element_here(io, nullptr, in, root)) << xmlbind::sax::last_error();
        return root;
    }
    std::string print(xmlbind::impl::A_CT_base* e)
    {
        if (!e)
            return "(null)";
        xmlbind::Stream out;
        EXPECT_TRUE(xmlbind::sax::save_element(io, nullptr, nullptr, e, out));
        std::string s(out.content().begin(), out.content().end());
        return s.substr(s.find('<', s.find("?>")));
    }
};

TEST(VmlShadow, DefaultsOffAndUnits)
{
    Fixture f;
    FakeContext ctx(f.manager);
    auto* plain = new dgxio::VmlShadow(f.scope.get());
    plain->read_vml_children(f.shape("<v:shadow/>"));
    EXPECT_EQ(plain->colour->Resolve({}), (dgxio::color::RGBA{128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}));
    EXPECT_EQ(plain->offset.size(), 2u);
    std::string xml = f.print(plain->write_vml());
    EXPECT_NE(xml.find("color=\"#808080\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("offset=\"2.00pt,2.00pt\""), std::string::npos) << xml;
    EXPECT_EQ(xml.find("color2"), std::string::npos) << xml;
    FakeSet set;
    plain->apply(ctx, &set, {});
    EXPECT_EQ(std::bit_cast<float>(static_cast<std::int32_t>(set.values[517])), 2.0f);
    EXPECT_EQ(set.values[574], 1);

    auto* off = new dgxio::VmlShadow(f.scope.get());
    off->read_vml_children(f.shape("<v:shadow on=\"f\" offset=\"1in,1in\" color=\"#4f81bd\" opacity=\"0.5\"/>"));
    FakeSet second;
    off->apply(ctx, &second, {});
    EXPECT_EQ(second.values[574], 0);
    EXPECT_EQ(second.values.count(517), 0u);
    EXPECT_EQ(second.values[516], 0x8000);
    xml = f.print(off->write_vml());
    EXPECT_NE(xml.find("color=\"#4f81bd\" opacity=\"32768f\""), std::string::npos) << xml;

    auto* none = new dgxio::VmlShadow(f.scope.get());
    EXPECT_EQ(none->write_vml(), nullptr);
}

TEST(VmlTextbox, PropertiesAndTheLastTextbox)
{
    Fixture f;
    auto* tb = new dgxio::VmlTextbox(f.scope.get());
    tb->read(f.shape("<v:textbox id=\"a\"/><v:textbox id=\"b\"/>",
                     "style=\"width:10pt;mso-fit-shape-to-text:t;v-text-anchor:middle;@\""));
    ASSERT_TRUE(tb->props);
    EXPECT_FALSE(tb->props->props.v_text_anchor); // the whole string failed to tokenize
    ASSERT_TRUE(tb->textbox);
    EXPECT_NE(f.print(tb->textbox).find("id=\"b\""), std::string::npos);
    auto* none = new dgxio::VmlTextbox(f.scope.get());
    none->read(f.shape(""));
    EXPECT_FALSE(none->props);
    EXPECT_FALSE(none->textbox);
    none->read(nullptr);
}

TEST(VmlShapeWriting, ChildrenInOrder)
{
    Fixture f;
    FakeContext ctx(f.manager);
    auto* in = f.shape("<w10:wrap type=\"square\"/><v:shadow on=\"t\"/><v:textbox><div/></v:textbox>"
                       "<v:stroke dashstyle=\"dash\"/><v:fill color=\"red\"/>",
                       "id=\"_x0000_s7\" type=\"#_x0000_t202\" style=\"position:absolute;v-text-anchor:middle\"");
    dgxio::Group* top = f.scope->factory()->create_top_group(f.scope.get());
    dgxio::Shape* s = top->add_shape();
    s->read_vml(in);
    s->set_id(7);
    ASSERT_TRUE(s->vml_textbox() && s->vml_textbox()->props);
    EXPECT_EQ(s->vml_textbox()->props->props.v_text_anchor, 1);
    std::string xml = f.print(s->write_vml());
    std::size_t last = 0;
    for (const char* child : {"id=\"_x0000_s7\"", "style=", "<v:fill", "<v:stroke", "<v:textbox", "<v:shadow", "<w10:wrap"}) {
        std::size_t at = xml.find(child);
        ASSERT_NE(at, std::string::npos) << child << " in " << xml;
        EXPECT_GT(at, last) << child << " in " << xml;
        last = at;
    }
    // The shadow on the object's own set only makes a VML shadow.
    FakeSet parent, set;
    set.parent = &parent;
    parent.values[574] = 1;
    dgxio::Shape* exported = top->add_shape();
    exported->import_attributes(ctx, &set);
    EXPECT_EQ(exported->vml_shadow, nullptr);
    set.values[574] = 0x101;
    exported->import_attributes(ctx, &set);
    EXPECT_NE(exported->vml_shadow, nullptr);
}

} // namespace
