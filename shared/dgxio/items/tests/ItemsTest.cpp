// Shape items: transforms, identifiers and connections between the bound elements and the items.
#include "shared/dgxio/core/Scope.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/core/tests/Doubles.h"
#include "shared/dgxio/theme/Theme.h"

#include "ooxml/oxscopes/Scopes.h"
#include "oxcomplex/dml/CT_Connection.h"
#include "oxcomplex/dml/CT_GraphicalObject.h"
#include "oxcomplex/dml/CT_NonVisualConnectorProperties.h"
#include "oxcomplex/dml/CT_NonVisualDrawingProps.h"
#include "oxcomplex/dml/CT_Point2D.h"
#include "oxcomplex/dml/CT_PositiveSize2D.h"
#include "oxcomplex/dml/CT_ShapeProperties.h"
#include "oxcomplex/dml/CT_Transform2D.h"
#include "oxcomplex/vml/CT_Group.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace dml = msox::ooxml::dml::_2006::main;

// Gives each test its own binding scope, item scope and top group, so no items or elements are
// shared between tests. The members are initialised in declaration order: the item scope needs io,
// and the top group needs the scope's factory.
struct Fixture {
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    dgxio::ScopeRef scope = dgxio::create_scope(nullptr, io, dgxio::ImagesRef());
    dgxio::Group* top = scope->factory()->create_top_group(scope.get());
    // The scope hands its colour manager out through a reference parameter; this wrapper turns
    // that into a return value for building a FakeContext.
    dgxio::color::ManagerRef manager()
    {
        dgxio::color::ManagerRef m;
        scope->color_manager(m);
        return m;
    }
    ~Fixture()
    {
        // The reference to the item scope is dropped before io is destroyed, because the item
        // scope was built on io. Left to the implicit member destruction, it would be released
        // only after io was gone.
        scope = dgxio::ScopeRef();
        io->destroy();
    }
    // Builds an input transform in EMU. The second new_off() and new_ext() calls must return the
    // element made by the first, or x and cx would be lost; the round trip below depends on that.
    dml::C_CT_Transform2D* xfrm(std::int64_t x, std::int64_t y, std::int64_t cx, std::int64_t cy)
    {
        auto* t = dml::C_CT_Transform2D::create(io->ct_scope());
        t->new_off()->set_x(xmlbind::opt_i64(x));
        t->new_off()->set_y(xmlbind::opt_i64(y));
        t->new_ext()->set_cx(xmlbind::opt_i64(cx));
        t->new_ext()->set_cy(xmlbind::opt_i64(cy));
        return t;
    }
    std::string print(xmlbind::impl::A_CT_base* e, const char16_t* local)
    {
        // The shape writers leave spPr and cNvPr unnamed, since the name depends on where the
        // element is used, so it is set here before saving.
        e->set_element_name(u"http://schemas.openxmlformats.org/drawingml/2006/main", u"a", local);
        xmlbind::Stream out;
        EXPECT_TRUE(xmlbind::sax::save_element(io, nullptr, nullptr, e, out));
        return std::string(out.content().begin(), out.content().end());
    }
};

// Checks that read() moves the flips into the edge order and that write() recovers the flags along
// with the original offset and extent. Each case gets a new fixture, so no state carries over.
TEST(Transform, FlipsLiveInTheBoundsAndComeBack)
{
    struct Case {
        bool flip_h, flip_v;
        std::int32_t rot;
    };
    // Covers all four flip combinations, with rotations that are zero, positive, negative and as
    // small as the file can express. A rotation of 1 is a 60000th of a degree and has to survive
    // the float and the truncation in write().
    for (Case c : {Case{false, false, 0}, Case{true, false, 5400000}, Case{false, true, -60000}, Case{true, true, 1}}) {
        Fixture f;
        auto* in = f.xfrm(127000, 254000, 1270000, 635000);
        in->set_flipH(xmlbind::opt_bool(c.flip_h));
        in->set_flipV(xmlbind::opt_bool(c.flip_v));
        in->set_rot(xmlbind::opt_i32(c.rot));
        dgxio::Shape* s = f.top->add_shape();
        s->create_transform()->read(*in);
        const auto& b = *s->transform()->bounds;
        EXPECT_EQ(b.left > b.right, c.flip_h);
        EXPECT_EQ(b.top > b.bottom, c.flip_v);
        // In points the edges are left 127000 / 12700 = 10, top 20, right (127000 + 1270000) /
        // 12700 = 110 and bottom (254000 + 635000) / 12700 = 70. Taking min and max makes the
        // checks independent of the flips.
        EXPECT_DOUBLE_EQ(std::min(b.left, b.right), 10.0);
        EXPECT_DOUBLE_EQ(std::max(b.top, b.bottom), 70.0);
        EXPECT_FLOAT_EQ(*s->transform()->rotation, static_cast<float>(c.rot / -60000.0));
        dml::C_CT_Transform2D* out = s->transform()->write();
        // The offset must be that of the smaller edge even when flipped. If write() did not
        // reorder the edges, a horizontal flip would give x = 1397000 and cx = -1270000.
        EXPECT_EQ(out->get_off()->get_x().value, 127000);
        EXPECT_EQ(out->get_off()->get_y().value, 254000);
        EXPECT_EQ(out->get_ext()->get_cx().value, 1270000);
        EXPECT_EQ(out->get_ext()->get_cy().value, 635000);
        EXPECT_EQ(out->get_rot().value, c.rot);
        // Presence is checked apart from the value, because the flags have to be written even when
        // they are false.
        ASSERT_TRUE(out->has_flipH() && out->has_flipV());
        EXPECT_EQ(out->get_flipH().value != 0, c.flip_h);
        EXPECT_EQ(out->get_flipV().value != 0, c.flip_v);
    }
}

// Pins the sign and the unit: 5400000 / -60000 = -90, a quarter turn clockwise in the file. The
// second half checks that a missing rotation stays missing in both directions and does not become
// 0.
TEST(Transform, Rot5400000IsMinusNinety)
{
    Fixture f;
    auto* in = f.xfrm(0, 0, 12700, 12700);
    in->set_rot(xmlbind::opt_i32(5400000));
    dgxio::Transform2D* t = f.scope->factory()->create_transform(f.scope.get());
    t->read(*in);
    EXPECT_FLOAT_EQ(*t->rotation, -90.0f);
    EXPECT_EQ(t->write()->get_rot().value, 5400000);
    dgxio::Transform2D* none = f.scope->factory()->create_transform(f.scope.get());
    none->read(*f.xfrm(0, 0, 1, 1));
    EXPECT_FALSE(none->rotation);
    EXPECT_FALSE(none->write()->has_rot());
}

// A shape that never received a transform must write no xfrm at all, not one with zeros. After
// reading one, the offset comes back and the unflipped state is spelled out as flipH="0".
TEST(ShapeProperties, WithoutTransformNoXfrm)
{
    Fixture f;
    dgxio::Shape* s = f.top->add_shape();
    std::string xml = f.print(s->write_shape_properties(), u"spPr");
    EXPECT_EQ(xml.find("xfrm"), std::string::npos) << xml;
    auto* sp = dml::C_CT_ShapeProperties::create(f.io->ct_scope());
    // An offset of 12700 and an extent of 25400 by 12700 give the edges 1, 0, 3 and 1 in points,
    // which write() turns back into x="12700" and y="0".
    sp->put_xfrm(f.xfrm(12700, 0, 25400, 12700));
    s->read_shape_properties(sp);
    xml = f.print(s->write_shape_properties(), u"spPr");
    EXPECT_NE(xml.find("<a:off x=\"12700\" y=\"0\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("flipH=\"0\""), std::string::npos) << xml;
}

// Before an id is read, the attribute has to be missing, while the empty name is written all the
// same.
TEST(ShapeIds, DrawingPropsAndVmlGroup)
{
    Fixture f;
    dgxio::Shape* s = f.top->add_shape();
    std::string xml = f.print(s->write_drawing_props(), u"cNvPr");
    EXPECT_EQ(xml.find("id="), std::string::npos) << xml;
    EXPECT_NE(xml.find("name=\"\""), std::string::npos) << xml;
    auto* nv = dml::C_CT_NonVisualDrawingProps::create(f.io->ct_scope());
    nv->set_id(xmlbind::opt_u32(42));
    s->read_id(nv);
    // A null element must leave the id just read in place; the checks for 42 below would fail if
    // it were cleared.
    s->read_id(nullptr);
    EXPECT_EQ(s->id(), 42);
    EXPECT_EQ(s->write_drawing_props()->get_id().value, 42u);
    dgxio::Group* g = f.top->add_group();
    // The same kind of number is written differently by the two formats: plain in DrawingML,
    // behind the "_x0000_s" prefix in VML.
    g->set_id(1025);
    EXPECT_EQ(g->write_vml_group()->get_id().value, u"_x0000_s1025");
}

// Only the start is connected, so the test can tell a connection that was carried over from one
// that was made up: the end must stay null in the item and be missing from the output.
TEST(ShapeConnections, ReadAndWriteWithPresence)
{
    Fixture f;
    auto* in = dml::C_CT_NonVisualConnectorProperties::create(f.io->ct_scope());
    in->new_stCxn()->set_id(xmlbind::opt_u32(3));
    in->get_stCxn()->set_idx(xmlbind::opt_u32(2));
    dgxio::Shape* s = f.top->add_shape();
    // Reading null first must neither crash nor create connections.
    s->read_connections(nullptr);
    s->read_connections(in);
    ASSERT_TRUE(s->start_connection());
    EXPECT_EQ(s->start_connection()->id, 3);
    EXPECT_EQ(s->start_connection()->idx, 2);
    EXPECT_FALSE(s->end_connection());
    auto* out = s->write_connector_props();
    ASSERT_TRUE(out->get_stCxn());
    EXPECT_EQ(out->get_stCxn()->get_idx().value, 2u);
    EXPECT_FALSE(out->get_endCxn());
}

// A graphic frame lists what its graphicData holds in document order; the DOCX code hands each on
// by its kind.
TEST(GraphicFrame, CollectsTheGraphicDataInOrder)
{
    Fixture f;
    // Two children of different kinds and namespaces. The uri names the chart, yet the picture has
    // to be collected too, so the uri does not act as a filter.
    const std::string xml =
        "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
        "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
        "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:id=\"rId4\"/>"
        "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:nvPicPr>"
        "<pic:cNvPr id=\"3\" name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill/><pic:spPr/></pic:pic>"
        "</a:graphicData></a:graphic>";
    auto* graphic = dml::C_CT_GraphicalObject::create(f.io->ct_scope());
    xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
    // Parses into the graphic element that already exists. ASSERT ends the test on a parse
    // failure, as the later checks would have nothing to work on.
    ASSERT_TRUE(xmlbind::sax::load_element_here(f.io, nullptr, in, graphic)) << xmlbind::sax::last_error();
    dgxio::Graphic* frame = f.top->add_graphic();
    // Either argument may be null; both calls have to leave the frame's list empty.
    dgxio::collect_graphic_data(frame, nullptr);
    dgxio::collect_graphic_data(nullptr, graphic);
    EXPECT_TRUE(frame->elements.empty());
    dgxio::collect_graphic_data(frame, graphic);
    // Two and not more: the elements nested in pic, such as nvPicPr and spPr, are reached through
    // pic and are not listed themselves.
    ASSERT_EQ(frame->elements.size(), 2u);
    EXPECT_EQ(frame->elements[0]->info().local_name(), u"chart");
    EXPECT_EQ(frame->elements[1]->info().local_name(), u"pic");
}

// Importing a style takes nothing over from the object: the shape gets an empty style.
TEST(ShapeStyleImport, MakesAnEmptyStyle)
{
    Fixture f;
    dgxio::Shape* s = f.top->add_shape();
    dgxtest::FakeSet set;
    // The set holds values on purpose, so that the unset indices below show that import_style
    // ignored them and not that there was nothing to read.
    set.values = {{385, 0xFF}, {448, 0xFF00}};
    dgxtest::FakeContext ctx(f.manager());
    s->import_style(ctx, &set);
    ASSERT_TRUE(s->style);
    EXPECT_FALSE(s->style->line.index);
    EXPECT_FALSE(s->style->fill.index);
    // Only the style is made. Fill and outline stay null, in contrast to import_attributes, which
    // creates both.
    EXPECT_FALSE(s->fill);
    EXPECT_FALSE(s->outline);
}

} // namespace
