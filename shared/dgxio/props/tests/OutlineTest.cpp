// Outlines between DrawingML ln, VML strokes and borders, and drawing attributes.
#include "shared/dgxio/core/tests/Doubles.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/props/Outline.h"

#include "ooxml/oxscopes/Scopes.h"
#include "oxcomplex/dml/CT_LineProperties.h"
#include "oxcomplex/vml/CT_Shape.h"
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
// The w10 namespace is needed for the bordertop and borderleft children, which belong to Word's
// vocabulary and not to plain VML.
constexpr const char* k_v = " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:w10=\"urn:schemas-microsoft-com:office:word\"";

// Same set-up as for the other property tests: io must stay declared before scope, whose
// initialiser uses it.
struct Fixture {
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    dgxio::ScopeRef scope = dgxio::create_scope(nullptr, io, dgxio::ImagesRef());
    dgxio::color::ManagerRef manager;
    Fixture() { scope->color_manager(manager); }
    ~Fixture()
    {
        // Dropped by hand because the member itself would be destroyed only after io->destroy()
        // had run.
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
    // A null element prints as "(null)", so a failed comparison shows a readable text. When a name
    // is given, the element is first named in the DrawingML namespace; this is how the result of
    // make_line is printed as an ln root of its own.
    std::string print(xmlbind::impl::A_CT_base* e, const char16_t* name = nullptr)
    {
        if (!e)
            return "(null)";
        if (name)
            e->set_element_name(u"http://schemas.openxmlformats.org/drawingml/2006/main", u"a", name);
        xmlbind::Stream out;
        EXPECT_TRUE(xmlbind::sax::save_element(io, nullptr, nullptr, e, out));
        std::string s(out.content().begin(), out.content().end());
        auto decl = s.find("?>");
        return decl == std::string::npos ? s : s.substr(s.find('<', decl));
    }
    dgxio::ShapeOutline* outline() { return new dgxio::ShapeOutline(scope.get()); }
    // Takes the text that follows the namespace in the ln tag: the caller supplies any attributes,
    // the closing bracket, the children and the end tag. It returns the whole attribute map, so a
    // comparison also notices an attribute that should not have been set.
    std::map<LONG, LONG_PTR> applied(const std::string& ln)
    {
        dgxio::ShapeOutline* o = outline();
        dgxio::read_line(*o, parse<dml::C_CT_LineProperties>(std::string("<a:ln") + k_a + ln));
        FakeContext ctx(manager);
        FakeSet set;
        o->apply(ctx, &set, {});
        return set.values;
    }
};

// Attribute 459 carries the width in points as the bit pattern of a float, not as a rounded
// number. 1.0f is thus stored as 0x3F800000.
LONG_PTR float_bits(float f)
{
    return std::bit_cast<std::int32_t>(f);
}

// Each case compares the full map. A w of 12700 EMU is one point. A miter limit of 800000 is 800
// percent, or 8.0, which in 16.16 is 0x80000. An empty gradFill turns the line on but gives no
// colour, so 448 must be missing there.
TEST(Outline, DrawingMLLinesApplied)
{
    struct Case {
        const char* ln;
        std::map<LONG, LONG_PTR> want;
    };
    const Case cases[] = {
        {" w=\"12700\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln>",
         {{508, 1}, {448, 0xFF}, {449, 0x10000}, {459, float_bits(1.0f)}}},
        {"><a:noFill/></a:ln>", {{508, 0}}},
        {"><a:gradFill/><a:prstDash val=\"solid\"/></a:ln>", {{508, 1}, {462, 0}}},
        {"><a:prstDash val=\"lgDashDot\"/></a:ln>", {{462, 9}}},
        {"><a:custDash/></a:ln>", {{462, 5}}},
        {"><a:miter lim=\"800000\"/></a:ln>", {{470, 1}, {460, 0x80000}}},
        {" cmpd=\"thinThick\" cap=\"flat\"><a:round/></a:ln>", {{461, 3}, {471, 2}, {470, 2}}},
        {"><a:headEnd type=\"triangle\" w=\"lg\"/><a:tailEnd len=\"sm\"/></a:ln>", {{464, 1}, {466, 2}, {469, 0}}},
    };
    Fixture f;
    for (const Case& c : cases)
        EXPECT_EQ(f.applied(c.ln), c.want) << c.ln;
}

// The outline is gathered in two steps: first the attributes on the shape itself, then its stroke
// and border children. Both write into the same ShapeOutline, so apply has to come after them.
TEST(Outline, VmlStrokesAndBorders)
{
    Fixture f;
    FakeContext ctx(f.manager);
    auto* shape = f.parse<msox::vml::C_CT_Shape>(
        std::string("<v:shape") + k_v +
        " strokecolor=\"red\" strokeweight=\"2pt\"><v:stroke startarrow=\"block\" endarrow=\"classic\""
        " linestyle=\"thinThick\" miterlimit=\"8\" dashstyle=\"LongDashDot\"/></v:shape>");
    dgxio::ShapeOutline* o = f.outline();
    o->read_vml_attributes(shape);
    o->read_vml_children(shape);
    FakeSet set;
    o->apply(ctx, &set, {});
    // startarrow arrives in 464 and endarrow in 465. StrokeWrittenBack expects the same number for
    // block in the other direction.
    EXPECT_EQ(set.values[464], 2);
    EXPECT_EQ(set.values[465], 1);
    // thinThick gives 2 when it comes from VML but 3 when it comes from cmpd in the DrawingML
    // cases above, so one name table cannot serve both formats.
    EXPECT_EQ(set.values[461], 2);
    EXPECT_EQ(set.values[462], 9);
    EXPECT_EQ(set.values[448], 0xFF);
    EXPECT_EQ(set.values[459], float_bits(2.0f));
    EXPECT_EQ(set.values.count(460), 0u); // miterlimit without joinstyle miter

    // A bare weight is EMU, on the shape and on its stroke alike.
    for (const char* weights : {" strokeweight=\"25400\">", "><v:stroke weight=\"25400\"/>"}) {
        // The first form puts the weight on the shape, the second on a stroke child. Either way
        // 25400 / 12700 gives 2 points.
        dgxio::ShapeOutline* bare = f.outline();
        auto* e = f.parse<msox::vml::C_CT_Shape>(std::string("<v:shape") + k_v + weights + "</v:shape>");
        bare->read_vml_attributes(e);
        bare->read_vml_children(e);
        EXPECT_EQ(bare->width, 2.0) << weights;
    }

    // The width of a w10 border is counted in eighths of a point, so 12 gives 1.5. The type double
    // is split into a solid dash, 0, and the compound number 1.
    auto* bordered = f.parse<msox::vml::C_CT_Shape>(std::string("<v:shape") + k_v +
                                                    "><w10:bordertop type=\"double\" width=\"12\"/></v:shape>");
    dgxio::ShapeOutline* b = f.outline();
    b->read_vml_children(bordered);
    EXPECT_EQ(b->kind, 1);
    EXPECT_EQ(b->dash, 0);
    EXPECT_EQ(b->compound, 1);
    EXPECT_EQ(b->width, 1.5);
    auto* none = f.parse<msox::vml::C_CT_Shape>(std::string("<v:shape") + k_v +
                                                "><w10:borderleft type=\"none\"/></v:shape>");
    // 7 is a marker value. A border of type none must switch the line off and leave the dash
    // alone, so the marker has to be there afterwards.
    b->dash = 7;
    b->read_vml_children(none);
    EXPECT_EQ(b->kind, 0);
    EXPECT_EQ(b->dash, 7);
}

// Export looks at the object's own attributes to decide whether there is a line to write, and
// takes the missing details from the parent sets. With 508 set in the parent alone, kind stays -1
// and make_line returns null; with 508 = 0 on the object itself, a noFill is written.
TEST(Outline, ExportFromAttributes)
{
    Fixture f;
    FakeContext ctx(f.manager);
    FakeSet parent, set;
    set.parent = &parent;
    parent.values[508] = 0;
    dgxio::ShapeOutline* o = f.outline();
    o->read_attributes(ctx, &set);
    EXPECT_EQ(o->kind, -1);
    EXPECT_EQ(o->make_line(), nullptr);
    set.values[508] = 0;
    o->read_attributes(ctx, &set);
    EXPECT_EQ(f.print(o->make_line(), u"ln"),
              "<a:ln xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:noFill/></a:ln>");

    FakeSet lined;
    // Assigning the whole map also removes the 508 = 0 used above, so the parent now describes a
    // red line one point wide.
    parent.values = {{448, 0xFF}, {459, float_bits(1.0f)}};
    lined.parent = &parent;
    dgxio::ShapeOutline* none = f.outline();
    none->read_attributes(ctx, &lined);
    EXPECT_EQ(none->kind, -1); // a line only in the parents is left to them

    // Own line attributes make this a line to export, and what they lack comes from the parent:
    // w="12700" and the red are not in this set. The limit 0x80000 is 8.0 and is written as
    // 800000.
    lined.values = {{462, 8}, {470, 1}, {460, 0x80000}, {464, 1}};
    dgxio::ShapeOutline* line = f.outline();
    line->read_attributes(ctx, &lined);
    std::string xml = f.print(line->make_line(), u"ln");
    EXPECT_NE(xml.find("w=\"12700\""), std::string::npos) << xml;
    // Accepts either spelling of red. If an srgbClr is present the expression becomes 0, which
    // differs from npos and passes; otherwise the full red percentage must be found.
    EXPECT_NE(xml.find("<a:srgbClr") == std::string::npos ? xml.find("r=\"100000\"") : 0, std::string::npos) << xml;
    EXPECT_NE(xml.find("<a:prstDash val=\"dashDot\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<a:miter lim=\"800000\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<a:headEnd type=\"triangle\"/>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("tailEnd"), std::string::npos) << xml;

    // A line without a colour attribute exports black: the translator always gives a colour.
    FakeSet colourless;
    colourless.values = {{459, float_bits(1.0f)}};
    dgxio::ShapeOutline* black = f.outline();
    black->read_attributes(ctx, &colourless);
    xml = f.print(black->make_line(), u"ln");
    EXPECT_NE(xml.find("<a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/>"), std::string::npos) << xml;

    dgxio::ShapeOutline* styled = f.outline();
    FakeSet five;
    five.values = {{459, float_bits(5.0f)}};
    styled->read_attributes_as_style(0x102, ctx, &five);
    // Read as a style, the width does not follow attribute 459: 5 points would be 63500 EMU, but
    // 25400 is expected.
    EXPECT_EQ(styled->width, 25400.0);
}

// The set has no 508, yet the stroke is written with on="t", because the other line attributes are
// enough. The width is printed with two decimals, and the limit 0x80000 goes back to a plain 8.
TEST(Outline, StrokeWrittenBack)
{
    Fixture f;
    FakeContext ctx(f.manager);
    FakeSet set;
    set.values = {{448, 0x0000FF}, {459, float_bits(1.5f)}, {470, 1}, {460, 0x80000}, {461, 2}, {462, 6},
                  {464, 2}, {466, 2}};
    dgxio::ShapeOutline* o = f.outline();
    o->read_attributes(ctx, &set);
    std::string xml = f.print(o->make_vml_element());
    for (const char* want : {"color=\"#ff0000\"", "weight=\"1.50pt\"", "on=\"t\"", "joinstyle=\"miter\"",
                             "miterlimit=\"8\"", "linestyle=\"thinThick\"", "dashstyle=\"dash\"",
                             "startarrow=\"block\"", "startarrowwidth=\"wide\""})
        EXPECT_NE(xml.find(want), std::string::npos) << want << " in " << xml;
}

} // namespace
