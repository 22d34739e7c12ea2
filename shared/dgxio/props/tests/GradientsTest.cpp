// Gradient fills between gradFill, VML gradient fills and the shade attributes.
#include "shared/dgxio/core/tests/Doubles.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/props/Fills.h"

#include "ooxml/oxscopes/Scopes.h"
#include "oxcomplex/dml/CT_GradientFillProperties.h"
#include "oxcomplex/dml/CT_ShapeProperties.h"
#include "oxcomplex/vml/CT_Fill.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace dml = msox::ooxml::dml::_2006::main;
using dgxtest::FakeContext;
using dgxtest::FakeSet;

constexpr const char* k_a = " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
constexpr const char* k_v = " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\"";
// Attribute colours keep red in the low byte and blue in the high one, so srgbClr FF0000 is
// expected as 0x0000FF. Comparing with the XML digits as they stand would exchange red and blue.
constexpr LONG k_red = 0x0000FF, k_blue = 0xFF0000, k_white = 0xFFFFFF;

// Gives each test an io scope, a dgxio scope on top of it and the colour manager that the fake
// context needs. The scope's initialiser uses io, so io has to stay declared before it.
struct Fixture {
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    dgxio::ScopeRef scope = dgxio::create_scope(nullptr, io, dgxio::ImagesRef());
    dgxio::color::ManagerRef manager;
    Fixture() { scope->color_manager(manager); }
    ~Fixture()
    {
        // Member destructors run after this body, which would be too late: the scope was created
        // on io, so its reference is dropped by hand before io is destroyed.
        scope = dgxio::ScopeRef();
        io->destroy();
    }
    // Creates the root in the io scope's complex-type scope and lets the loader fill it from the
    // text. A failed load is recorded as a test failure, but the root is still returned, so the
    // test goes on with whatever was read.
    template <class T>
    T* parse(const std::string& xml)
    {
        T* root = T::create(io->ct_scope());
        xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        EXPECT_TRUE(xmlbind::sax::load_element_here(io, nullptr, in, root)) << xmlbind::sax::last_error();
        return root;
    }
    // Saves the element and cuts off the XML declaration by looking for the first '<' after "?>".
    // Text without a declaration comes back whole.
    std::string print(xmlbind::impl::A_CT_base* e)
    {
        xmlbind::Stream out;
        EXPECT_TRUE(xmlbind::sax::save_element(io, nullptr, nullptr, e, out));
        std::string s(out.content().begin(), out.content().end());
        auto decl = s.find("?>");
        return decl == std::string::npos ? s : s.substr(s.find('<', decl));
    }
    // A gradFill read into a gradient fill.
    dgxio::GradientFill* grad(const std::string& content, const std::string& attrs = "")
    {
        // The fill is not deleted by the helper or its callers, because the scope passed to the
        // constructor owns it. It must therefore not be used after the fixture is gone.
        auto* g = new dgxio::GradientFill(scope.get());
        g->read_element(parse<dml::C_CT_GradientFillProperties>(std::string("<a:gradFill") + k_a + attrs + ">" +
                                                                 content + "</a:gradFill>"));
        return g;
    }
    // Wraps the attributes in one empty v:fill. Both the v and o namespaces are declared on it, so
    // a caller can pass o:opacity2 beside the plain attributes.
    dgxio::VmlGradientFill* vml(const std::string& attrs)
    {
        auto* g = new dgxio::VmlGradientFill(scope.get());
        g->read_vml_fill(parse<msox::vml::C_CT_Fill>(std::string("<v:fill") + k_v + " " + attrs + "/>"));
        return g;
    }
};

// Builds a gsLst with two stops at 0 and 100 percent, or three with the middle one at 40 percent.
// Positions are in thousandths of a percent, so 40000 is 40 percent. The uneven middle lets a test
// tell a focus of 60 from one of 40.
std::string stops(const char* a, const char* b, const char* c = nullptr)
{
    auto gs = [](const char* pos, const char* rgb) {
        return std::string("<a:gs pos=\"") + pos + "\"><a:srgbClr val=\"" + rgb + "\"/></a:gs>";
    };
    return "<a:gsLst>" + gs("0", a) + (c ? gs("40000", b) + gs("100000", c) : gs("100000", b)) + "</a:gsLst>";
}

// normalize_360 folds into 0 up to but not including 360, so 360 and 720 both give 0.
// normalize_180 folds into -180 up to but not including 180, so 270 gives -90 and 180 itself gives
// -180.
TEST(Gradient, AngleNormalisation)
{
    EXPECT_EQ(dgxio::normalize_360(-90), 270);
    EXPECT_EQ(dgxio::normalize_360(720), 0);
    EXPECT_EQ(dgxio::normalize_360(360), 0);
    EXPECT_EQ(dgxio::normalize_360(359.5), 359.5);
    EXPECT_EQ(dgxio::normalize_180(270), -90);
    EXPECT_EQ(dgxio::normalize_180(180), -180);
    EXPECT_EQ(dgxio::normalize_180(90), 90);
    // Huge angles end (they used to be stepped down 360 at a time).
    EXPECT_GE(dgxio::normalize_360(1e300), 0);
}

TEST(Gradient, LinearAnglesDecideWhichEndIsFirst)
{
    Fixture f;
    FakeContext ctx(f.manager);
    struct Case {
        const char* lin;
        // Expected value of attribute 395, where -1 means that the attribute must not be set at
        // all.
        LONG angle;
        LONG first_into; // the attribute the first stop's colour goes to
        LONG type;
    };
    const Case cases[] = {
        {"<a:lin ang=\"0\" scaled=\"1\"/>", 270 * 65536, 387, 7},        // left to right
        {"<a:lin ang=\"5400000\" scaled=\"1\"/>", 180 * 65536, 385, 7},  // top to bottom
        {"", -1, 385, 7},                                                // no shade: b = 0 becomes 1
        {"<a:lin scaled=\"0\"/>", -1, 385, 4},
    };
    for (const Case& c : cases) {
        dgxio::GradientFill* g = f.grad(stops("FF0000", "0000FF") + c.lin);
        FakeSet set;
        g->apply(ctx, &set, {});
        // The count is checked first because operator[] on the map would insert a zero, and a
        // missing angle would then look like an angle of 0.
        EXPECT_EQ(set.values.count(395) ? set.values[395] : -1, c.angle) << c.lin;
        EXPECT_EQ(set.values[384], c.type) << c.lin;
        EXPECT_EQ(set.values[c.first_into], k_red) << c.lin;
        // The second stop has to land in whichever of the two colour attributes the first one did
        // not take.
        EXPECT_EQ(set.values[c.first_into == 385 ? 387 : 385], k_blue) << c.lin;
        EXPECT_EQ(set.values[396], 0);
        // Opacity is 16.16 fixed point as well, so a colour without an alpha gives 0x10000, which
        // is 1.0.
        EXPECT_EQ(set.values[386], 0x10000);
    }
    // scaled 0 comes back from the fill type.
    FakeSet set;
    // Type 4 is what scaled="0" produced in the last case above, so reading it must clear the
    // flag. Type 7 stands for the scaled form.
    set.values = {{384, 4}, {385, k_red}, {387, k_blue}};
    auto* back = new dgxio::GradientFill(f.scope.get()); // the scope's collector owns it
    back->read_attributes(ctx, &set);
    EXPECT_FALSE(back->scaled);
}

// A two-colour gradient with a focus can express three stops if the outer two have the same
// colour. The middle stop at 40 percent becomes a focus of 100 - 40 = 60, the outer colour goes to
// 385 and the middle one to 387.
TEST(Gradient, ThreeStopsOfOneColourAtTheEndsBecomeAFocus)
{
    Fixture f;
    FakeContext ctx(f.manager);
    dgxio::GradientFill* g = f.grad(stops("FF0000", "0000FF", "FF0000"));
    FakeSet set;
    g->apply(ctx, &set, {});
    EXPECT_EQ(set.values[396], 60);
    EXPECT_EQ(set.values[385], k_red);
    EXPECT_EQ(set.values[387], k_blue);

    // One channel three steps off: the ends differ, the outer stops are applied, no focus.
    dgxio::GradientFill* h = f.grad(stops("FF0000", "0000FF", "FC0000"));
    // A fresh set is used because apply writes into the set it is given, and values from the first
    // gradient could hide an attribute that the second one leaves out.
    FakeSet other;
    h->apply(ctx, &other, {});
    EXPECT_EQ(other.values[396], 0);
    EXPECT_EQ(other.values[385], k_red);
    EXPECT_EQ(other.values[387], 0x0000FC);
    // The middle stop is a loss the format conversion states: never written to attributes.
    for (auto [id, v] : other.values)
        EXPECT_NE(v, k_blue) << id;
}

// fillToRect gives insets from each side in thousandths of a percent, while 397 to 400 hold
// positions from the left and top in 16.16. Right and bottom are therefore taken from 1: b="98000"
// leaves 0.02 * 65536 = 1310.72, stored as 1310, and l="65000" gives 0.65 * 65536, stored as
// 42598. An r left out is 0 and so gives 0x10000.
TEST(Gradient, PathShadeWithItsRectangle)
{
    Fixture f;
    FakeContext ctx(f.manager);
    struct Case {
        const char* path;
        LONG left, top, right, bottom; // 397..400, 16.16 fixed
        // The fillToRect expected on export. A rectangle that was read is written with all four
        // sides, zeros included; when none was read, an empty element is written, although the
        // attributes still received the centre.
        const char* written;
    };
    const Case cases[] = {
        {"<a:path path=\"circle\"><a:fillToRect l=\"50000\" t=\"50000\" r=\"50000\" b=\"50000\"/></a:path>", 0x8000,
         0x8000, 0x8000, 0x8000, "<a:fillToRect l=\"50000\" t=\"50000\" r=\"50000\" b=\"50000\"/>"},
        // Sides left out are 0 (at the edge), not the centre: a theme's shade from a strip at
        // the top right stays there.
        {"<a:path path=\"circle\"><a:fillToRect l=\"65000\" b=\"98000\"/></a:path>", 42598, 0, 0x10000, 1310,
         "<a:fillToRect l=\"65000\" t=\"0\" r=\"0\" b=\"98000\"/>"},
        {"<a:path path=\"rect\"><a:fillToRect/></a:path>", 0, 0, 0x10000, 0x10000,
         "<a:fillToRect l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>"},
        // No rectangle at all: the centre.
        {"<a:path path=\"circle\"/>", 0x8000, 0x8000, 0x8000, 0x8000, "<a:fillToRect/>"},
    };
    for (const Case& c : cases) {
        dgxio::GradientFill* g = f.grad(stops("FF0000", "0000FF") + c.path, " rotWithShape=\"1\"");
        FakeSet set;
        g->apply(ctx, &set, {});
        EXPECT_EQ(set.values[384], 6) << c.path;
        EXPECT_EQ(set.values[397], c.left) << c.path;
        EXPECT_EQ(set.values[398], c.top) << c.path;
        EXPECT_EQ(set.values[399], c.right) << c.path;
        EXPECT_EQ(set.values[400], c.bottom) << c.path;
        EXPECT_EQ(set.values[396], 100) << c.path;
        EXPECT_EQ(set.values[442], 1) << c.path;
        EXPECT_EQ(set.values[385], k_red) << c.path;

        // The same fill object is printed after being applied, so this also shows that apply
        // leaves what was read intact. The path is written as "rect" even where "circle" was read.
        const std::string out = f.print(g->make_element());
        EXPECT_NE(out.find(std::string("<a:path path=\"rect\">") + c.written + "</a:path>"), std::string::npos)
            << c.path << ": " << out;
        EXPECT_NE(out.find("rotWithShape=\"1\""), std::string::npos) << out;
    }
}

// A focus of 50 exports the colours as red, blue, red; -50 exports them as blue, red, blue and
// turns the direction by half a circle, from 16200000 (270 degrees) to 5400000 (90 degrees). The
// colours are written as scrgbClr percentages, where 100000 is full strength.
TEST(Gradient, FocusOfADrawingObjectExportsThreeStops)
{
    Fixture f;
    FakeContext ctx(f.manager);
    struct Case {
        LONG focus;
        // The expected text breaks off inside the last stop's colour. Its red value is enough to
        // tell red from blue.
        const char* stops;
        const char* ang;
    };
    const Case cases[] = {
        {50, "<a:gs pos=\"0\"><a:scrgbClr r=\"100000\" g=\"0\" b=\"0\"/></a:gs><a:gs pos=\"50000\">"
             "<a:scrgbClr r=\"0\" g=\"0\" b=\"100000\"/></a:gs><a:gs pos=\"100000\"><a:scrgbClr r=\"100000\"",
         "ang=\"16200000\""},
        {-50, "<a:gs pos=\"0\"><a:scrgbClr r=\"0\" g=\"0\" b=\"100000\"/></a:gs><a:gs pos=\"50000\">"
              "<a:scrgbClr r=\"100000\" g=\"0\" b=\"0\"/></a:gs><a:gs pos=\"100000\"><a:scrgbClr r=\"0\"",
         "ang=\"5400000\""},
    };
    for (const Case& c : cases) {
        FakeSet set;
        set.values = {{384, 7}, {385, k_red}, {387, k_blue}, {395, 0}, {396, c.focus}};
        auto& g = *new dgxio::GradientFill(f.scope.get());
        g.read_attributes(ctx, &set);
        const std::string out = f.print(g.make_element());
        EXPECT_NE(out.find(c.stops), std::string::npos) << c.focus << ": " << out;
        EXPECT_NE(out.find(c.ang), std::string::npos) << c.focus << ": " << out;
        EXPECT_NE(out.find("scaled=\"1\""), std::string::npos) << out;

        // Applied again, the three stops give the focus and the two colours back.
        FakeSet again;
        g.apply(ctx, &again, {});
        // The sign of the focus is not recovered: a middle stop at 50 percent gives 100 - 50 = 50
        // in both cases. What the sign meant now lies in the order of the colours and in the
        // angle.
        EXPECT_EQ(again.values[396], 50) << c.focus;
    }
}

// A ShapeFill holds a DrawingML fill in primary and a VML fill in vml. Reading attributes must
// produce both, reading XML must pick a gradient for primary, and a style number must choose the
// kind of gradient.
TEST(Gradient, HolderPicksGradientsForEveryForm)
{
    Fixture f;
    FakeContext ctx(f.manager);
    auto* holder = new dgxio::ShapeFill(f.scope.get());
    FakeSet set;
    set.values = {{384, 7}, {385, k_red}, {387, k_blue}};
    holder->read_attributes(ctx, &set);
    // dynamic_cast gives null both for a missing fill and for one of another class, so a single
    // check covers both. It is an ASSERT because the exports below need the two fills.
    ASSERT_NE(dynamic_cast<dgxio::GradientFill*>(holder->primary), nullptr);
    ASSERT_NE(dynamic_cast<dgxio::VmlGradientFill*>(holder->vml), nullptr);
    EXPECT_NE(f.print(holder->make_element()).find("<a:gradFill"), std::string::npos);
    const std::string v = f.print(holder->make_vml_element());
    EXPECT_NE(v.find("type=\"gradient\""), std::string::npos) << v;

    auto* from_xml = new dgxio::ShapeFill(f.scope.get());
    dgxio::read_fill_choice(*from_xml, f.parse<dml::C_CT_ShapeProperties>(std::string("<a:spPr") + k_a + "><a:gradFill>" +
                                                                         stops("FF0000", "0000FF") +
                                                                         "</a:gradFill></a:spPr>"));
    EXPECT_NE(dynamic_cast<dgxio::GradientFill*>(from_xml->primary), nullptr);
    // DrawingML gradients have no VML form of their own: an empty fill.
    EXPECT_EQ(f.print(from_xml->primary->make_vml_element()).find("type="), std::string::npos);

    auto* style = new dgxio::ShapeFill(f.scope.get());
    // Style 3 overrides the set: the set's type 7 would mean a scaled gradient, yet the result is
    // unscaled, at 270 degrees counted in 60000ths.
    style->make_style_fill(3, ctx, &set);
    auto* g = dynamic_cast<dgxio::GradientFill*>(style->primary);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->angle, 270.0 * 60000);
    EXPECT_FALSE(g->scaled);
    style->make_style_fill(514, ctx, &set);
    // The holder is asked for its fill again instead of using g, because g was fetched before the
    // second call and need not be the current primary any more.
    EXPECT_TRUE(dynamic_cast<dgxio::GradientFill*>(style->primary)->path);
}

// Covers a linear VML fill that relies on defaults and a radial one with its attributes spelled
// out, first as drawing attributes and then as VML again. Here the sign of the angle and of the
// focus survives: -90 degrees is stored as -90 * 65536 and focus="-50%" as -50.
TEST(VmlGradient, ReadAppliedAndWritten)
{
    Fixture f;
    FakeContext ctx(f.manager);
    // No colours: both white; -90 degrees puts the first colour into 387.
    dgxio::VmlGradientFill* g = f.vml("type=\"gradient\" angle=\"-90\"");
    FakeSet set;
    g->apply(ctx, &set, {});
    EXPECT_EQ(set.values[395], -90 * 65536);
    EXPECT_EQ(set.values[385], k_white);
    EXPECT_EQ(set.values[387], k_white);
    EXPECT_EQ(set.values[384], 7);

    // focusposition has just one number, so it counts for x and y falls back to 0. With no focus
    // size given, the rectangle is a point: left equals right at 0x8000 (0.5), and top equals
    // bottom at 0.
    dgxio::VmlGradientFill* p = f.vml("type=\"gradientRadial\" color=\"red\" color2=\"#0000ff\" opacity=\"0.5\" "
                                      "o:opacity2=\"0.25\" focus=\"-50%\" focusposition=\".5\" rotate=\"t\"");
    FakeSet radial;
    p->apply(ctx, &radial, {});
    EXPECT_EQ(radial.values[384], 6);
    EXPECT_EQ(radial.values[396], -50);
    EXPECT_EQ(radial.values[397], 0x8000);
    EXPECT_EQ(radial.values[399], 0x8000);
    EXPECT_EQ(radial.values[398], 0);
    EXPECT_EQ(radial.values[400], 0);
    EXPECT_EQ(radial.values[442], 1);
    EXPECT_EQ(radial.values[385], k_red);
    EXPECT_EQ(radial.values[387], k_blue);
    EXPECT_EQ(radial.values[386], 0x8000);
    EXPECT_EQ(radial.values[388], 0x4000);

    // The output is normalised, not a copy of the input: the colour name red turns into #ff0000,
    // ".5" into "0.5,0", and an opacity of 0.25 into 16384f, since 0.25 * 65536 is 16384.
    const std::string out = f.print(p->make_vml_element());
    for (const char* part : {"type=\"gradientRadial\"", "focus=\"-50%\"", "focusposition=\"0.5,0\"", "rotate=\"t\"",
                             "color=\"#ff0000\"", "color2=\"#0000ff\"", "o:opacity2=\"16384f\""})
        EXPECT_NE(out.find(part), std::string::npos) << part << " in " << out;
}

// A negative focus is turned into a positive one on reading, by exchanging the colours and adding
// half a turn to the angle.
TEST(VmlGradient, FromAttributesWithANegativeFocus)
{
    Fixture f;
    FakeContext ctx(f.manager);
    FakeSet set;
    set.values = {{384, 7}, {385, k_red}, {387, k_blue}, {396, -50}, {395, 90 * 65536}};
    auto& g = *new dgxio::VmlGradientFill(f.scope.get());
    g.read_attributes(ctx, &set);
    EXPECT_EQ(g.focus, 50);
    EXPECT_EQ(g.angle, 270); // 90 + 180 is -90, written as 270
    FakeSet back;
    g.apply(ctx, &back, {});
    // The round trip does not bring the original number back: 395 went in as 90 degrees and comes
    // out as -90, because the stored 270 is folded into the range around zero when applied.
    EXPECT_EQ(back.values[395], -90 * 65536);
    // The colours were exchanged when the focus turned; -90 exchanges them again when applied.
    EXPECT_EQ(back.values[385], k_red);
    EXPECT_EQ(back.values[387], k_blue);
}

} // namespace
