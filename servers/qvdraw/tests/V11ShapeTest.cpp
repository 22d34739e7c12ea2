/*
 * Parses small shape definitions held as inline text and checks the resulting I_ideal through its
 * drawing, sites, handles and adjust values. Drawing goes to a Tape that logs one letter per call,
 * so an expected string such as MLLZE pins the order of the path commands. The inner grammars are
 * also run directly on a C_geometry, whose builder is set before the first parse and which gathers
 * what successive parses add. The factory test writes definition files to a temporary folder and
 * loads them by shape number.
 */
#include "servers/qvdraw/preset-engine/Factory.h"
#include "servers/qvdraw/preset-engine/Prefactory.h"
#include "servers/qvdraw/preset-engine/V11Shape.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace qvo;
using namespace qvo::shp;
using namespace qvo::shp::imp;

namespace {

// Logs a letter per call and the end point of each move, line or curve; a curve's control points
// are dropped. The three moving calls also hand that point to the context as its new current
// point.
struct Tape : I_tape {
    std::string ops;
    std::vector<TDPoint<double>> points;
    void fill(I_draw_ctx&, INT32) override { ops += 'F'; }
    void stroke(I_draw_ctx&, INT32) override { ops += 'S'; }
    void move_to(I_draw_ctx& c, const TDPoint<double>& p) override
    {
        ops += 'M';
        points.push_back(p);
        c.set_current_point(p);
    }
    void line_to(I_draw_ctx& c, const TDPoint<double>& p) override
    {
        ops += 'L';
        points.push_back(p);
        c.set_current_point(p);
    }
    void curve_to(I_draw_ctx& c, const TDPoint<double>& e, const TDPoint<double>&, const TDPoint<double>&) override
    {
        ops += 'C';
        points.push_back(e);
        c.set_current_point(e);
    }
    void close(I_draw_ctx&) override { ops += 'Z'; }
    void end(I_draw_ctx&) override { ops += 'E'; }
    void escape(I_draw_ctx&, INT32) override { ops += 'K'; }
};

// Formula 0 is the adjust value plus zeros, 5400, and formula 1 is 5400 * 2 / 1 = 10800, so the
// first line ends at x 10800. Changing the adjust value to 1000 moves that point to 2000.
const char* kBox = "shape box {\n adjust { \"5400\" }\n guide { \"sum #0 0 0 prod @0 2 1\" }\n"
                   " path { \"m 0,0 l @1,0 21600,21600 x e\" }\n}";

// Passes only when f throws parse_exception; an exception of another type leaves the helper and
// fails the test in gtest.
void expect_throws(const char* what, auto&& f)
{
    try {
        f();
        ADD_FAILURE() << what;
    } catch (const parse_exception&) {
    }
}

} // namespace

TEST(ShpV11, SampleDefinition)
{
    TPtr<I_ideal> d = v11::parse_shape(kBox);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->adjust_count(), 1);
    EXPECT_EQ(d->adjust_value(0), 5400.0);
    // The definition gives no sites, so these four are defaults. Valid indexes are 0 to 3, and
    // index 4 below yields the origin instead of an error.
    EXPECT_EQ(d->site_count(), 4);
    EXPECT_EQ(d->handle_count(), 0);
    EXPECT_FALSE(d->has_limo());
    Tape tape;
    d->draw({0, 0, 21600, 21600}, &tape);
    EXPECT_EQ(tape.ops, "MLLZE");
    EXPECT_EQ(tape.points[1], (TDPoint<double>{10800, 0}));
    EXPECT_EQ(d->site_position(2), (TDPoint<double>{10800, 0}));
    EXPECT_EQ(d->site_position(4), (TDPoint<double>{0, 0}));
    EXPECT_EQ(d->set_adjust_value(0, 1000), 1000.0);
    // There is only adjust value 0, so setting index 3 stores nothing visible and returns 0.
    EXPECT_EQ(d->set_adjust_value(3, 1000), 0.0);
    Tape again;
    d->draw({0, 0, 21600, 21600}, &again);
    EXPECT_EQ(again.points[1], (TDPoint<double>{2000, 0}));
}

TEST(ShpV11, InnerGrammarsAndErrors)
{
    C_geometry g;
    g.builder = create_build_2003();
    v11::N_path::parse_path(g, "l");
    // The gap between the two commas counts as an argument of its own, which makes three. A
    // command without arguments, as above, is accepted too.
    v11::N_path::parse_path(g, "k 10,,20");
    EXPECT_EQ(g.commands.size(), 2u);
    EXPECT_EQ(g.commands.back()->arguments().size(), 3u);
    // Points need both coordinates, so an odd number of arguments is rejected. In formulas, sum
    // needs exactly three operands separated by blanks, numbers are whole, and an operator name
    // must end where the word ends.
    expect_throws("m 1", [&] { v11::N_path::parse_path(g, "m 1"); });
    expect_throws("l 1 2 3", [&] { v11::N_path::parse_path(g, "l 1 2 3 x"); });
    expect_throws("semicolon", [&] { v11::N_path::parse_path(g, "l 1;2"); });
    expect_throws("sum 1 2", [&] { v11::N_fmla::parse_formulas(g, "sum 1 2"); });
    expect_throws("sum 1,2,3", [&] { v11::N_fmla::parse_formulas(g, "sum 1,2,3"); });
    expect_throws("1.5", [&] { v11::N_fmla::parse_formulas(g, "val 1.5"); });
    expect_throws("sumx", [&] { v11::N_fmla::parse_formulas(g, "sumx 1 2 3"); });
    // Both counts are taken after the failing parses, so the comparison does not depend on what
    // those left in g.
    const size_t before = g.formulas.size();
    const UINT32 items = g.builder->item_count();
    v11::N_fmla::parse_formulas(g, "val 7");
    EXPECT_EQ(g.formulas.size(), before + 1);
    EXPECT_EQ(g.builder->item_count(), items + 1); // the constant only
    // Semicolons separate the points here, and the trailing 5 has no partner, so it is dropped
    // without an error.
    v11::N_cite::parse_points(g, "0,0;#0,@0;5");
    EXPECT_EQ(g.points.size(), 2u);
    expect_throws("width in points", [&] { v11::N_cite::parse_points(g, "width,0"); });

    // A name must be an identifier, nothing may follow the closing brace, and errors inside a
    // quoted path or formula come out of parse_shape as well.
    for (const char* text : {"shape 1 { }", "shape { }", "shape s { } guide { }", "", "shape s { 5 }",
                             "shape s { path { \"m 1\" } }", "shape s { guide { \"xrange\" } }"})
        expect_throws(text, [&] { v11::parse_shape(text); });
    // "pathology" reads as the keyword path and the identifier ology: no shape name.
    expect_throws("pathology", [&] { v11::parse_shape("shape pathology { }"); });
    EXPECT_TRUE(v11::parse_shape("shape s9 { txbox { \"x\" } }"));
    // 200 nested blocks, none of them closed, must end in a parse_exception and not in a crash.
    std::string deep = "shape s { ";
    for (int i = 0; i < 200; ++i)
        deep += "path { ";
    expect_throws("deep", [&] { v11::parse_shape(deep); });
}

TEST(ShpV11, BlocksHandlesAndLimo)
{
    TPtr<I_ideal> d = v11::parse_shape(
        "shape s { guide { \"val 1\" } guide { \"val 2\" } adjust { \"7000 3000\" }\n"
        " handle { pos = \"#0, center\" xrange = \"0, 21600\" pos = \"#1,topLeft\" polar = \"1\" }\n"
        " limo { \"100 200\" } }");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->handle_count(), 1);
    EXPECT_TRUE(d->has_limo());
    EXPECT_EQ(d->limo_point(), (TDPoint<double>{100, 200}));
    Tape t;
    d->draw({0, 0, 216, 216}, &t);
    // The frame is 216 wide for 21600 units, a scale of 1/100: 7000 gives 70 and center gives 108.
    // The first pos wins, as the second would give (30, 0).
    EXPECT_EQ(d->handle_position(0), (TDPoint<double>{70, 108}));
    // x 300 maps back to 30000, which xrange cuts to 21600. y stays at center because no adjust
    // value feeds it.
    EXPECT_EQ(d->set_handle_position(0, {300, 0}), (TDPoint<double>{216, 108})); // clamped at 21600
    EXPECT_EQ(d->adjust_value(0), 21600.0);
    EXPECT_EQ(d->handle_position(1), (TDPoint<double>{0, 0}));

    TPtr<I_ideal> one = v11::parse_shape("shape s { limo { \"5\" } }");
    EXPECT_FALSE(one->has_limo());
    // 10800 is half of 21600, so x falls midway between -1 and 1, while y 0 is the top edge.
    TPtr<I_ideal> fresh = v11::parse_shape("shape s { adjust { \"10800\" } handle { pos = \"#0,0\" } }");
    // Before any draw the handle lives in the frame (-1, -1, 1, 1).
    EXPECT_EQ(fresh->handle_position(0), (TDPoint<double>{0, -1}));
}

TEST(ShpV11, ExceptionMessagesAreTheRestOfTheText)
{
    C_geometry g;
    g.builder = create_build_2003();
    try {
        v11::N_fmla::parse_formulas(g, "val 1 sum 1 2");
        ADD_FAILURE();
    } catch (const parse_exception& e) {
        // The text starts at the formula that failed, not at its missing operand, and the val 1
        // already read is gone.
        EXPECT_STREQ(e.what(), "sum 1 2");
    }
}

TEST(ShpFactory, CopiesFallbackAndKeyedEntries)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qvdraw-defs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Each temporary stream closes at the end of its statement, so the contents are on disk before
    // the factory reads them.
    std::ofstream(dir / "001.txt") << "shape rect { path { \"m 0,0 l 21600,0 21600,21600 0,21600 x e\" } }";
    std::ofstream(dir / "007.txt") << kBox;
    std::ofstream(dir / "004.txt") << "shape bad { path { \"m 1\" } }";
    std::u16string folder;
    for (char c : (dir.string() + "/"))
        folder.push_back(char16_t(c));
    TPtr<I_factory> f = create_factory(create_file_rsrc_loc(folder));

    TPtr<I_ideal> a = f->get(5);
    TPtr<I_ideal> b = f->get(5);
    ASSERT_TRUE(a && b);
    // Two gets of one number must return separate objects, or this change would show up in b.
    a->set_adjust_value(0, 1);
    EXPECT_EQ(b->adjust_value(0), 5400.0);
    // These numbers all yield the rectangle from 001, unlike 4 below, whose own text is broken and
    // gives null instead of the rectangle.
    for (INT32 n : {2, 0, 203, 1}) {
        TPtr<I_ideal> r = f->get(n);
        ASSERT_TRUE(r) << n;
        EXPECT_EQ(r->adjust_count(), 0);
        Tape t;
        r->draw({0, 0, 21600, 21600}, &t);
        EXPECT_EQ(t.ops, "MLLLZE") << n;
    }
    EXPECT_FALSE(f->get(4)); // does not parse: no definition
    EXPECT_STREQ(definition_name(202), "001");
    EXPECT_EQ(definition_name(2), nullptr);
    std::filesystem::remove_all(dir);

    // The cipher is its own inverse and depends on the key.
    std::string text = "shape s { }";
    // The key has 4 bytes and the text 11, so the round trip also covers bytes beyond the key's
    // length.
    const BYTE key[] = {7, 1, 250, 33};
    std::vector<BYTE> bytes(text.begin(), text.end());
    apply_key(bytes.data(), bytes.size(), key, sizeof key);
    EXPECT_NE(std::string(bytes.begin(), bytes.end()), text);
    apply_key(bytes.data(), bytes.size(), key, sizeof key);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
}
