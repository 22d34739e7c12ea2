/*
 * Takes shape definitions from XML to finished layouts and checks the handles, text rectangle,
 * connection sites and drawn path. read_definition fills an IDEAL_parts, create_ideal turns it
 * into an object, and layout reads the frame and any requested handle positions from a request and
 * writes its results back into it. Guides are normally evaluated in a square with the side of the
 * frame's shorter edge; handles, text and sites are then stretched to the frame, while the tape
 * gets points in square units. Moved handles change the adjust values stored in the object, so
 * later calls on it see them. The PresetData tests run whole definition files through the same
 * path.
 */
#include "servers/qvdraw/shape-model/BuiltinGuides.h"
#include "servers/qvdraw/shape-model/Ideal.h"
#include "servers/qvdraw/tests/RecordingTape.h"
#include "servers/qvdraw/tests/TestDom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

using namespace qvo;
using namespace qvo::shapes;
using qvdraw_test::RecordingTape;
using qvo::xml::dom::I_node;

namespace {

TPtr<I_ideal> definition(const std::string& xml)
{
    // The text is wrapped in a root so that the definition is that root's first child; it must
    // therefore begin with the element itself, without white space before it.
    TPtr<I_node> doc = qvdraw_test::parse_xml("<root>" + xml + "</root>");
    IDEAL_parts r;
    if (!shapes::xml::read_definition(ctx::c_ctx::local(), qvdraw_test::child_named(doc, u"root")->first_child(), r)
             .succeeded())
        return {};
    return create_ideal(r);
}

// Owns the arrays a request receives.
struct Request : layout_request {
    explicit Request(TDRect<double> f) { frame = f; }
    ~Request()
    {
        // After layout, handles may be an array made by layout or still the one passed in. The
        // latter is counted and goes through release below, so deleting it here as well would free
        // it twice.
        if (handles != held)
            delete handles;
        if (held)
            held->release();
        delete sites;
    }
    // The caller keeps its own reference to the array it hands in.
    void request_handles(std::initializer_list<TDPoint<double>> pts)
    {
        held = new arg::imp_arr::IMP_simple<point_array>(pts.begin(), pts.end());
        // This extra reference belongs to held and is given back in the destructor, which keeps
        // the array valid for the whole life of the request.
        held->add_ref();
        handles = held;
    }
    point_array* held = nullptr;
};

// One adjust value driving an xy handle at x = adj/1000 of the square, a text rectangle 10 % in.
const char* kBox = "<box><avLst><gd name='adj' fmla='val 30000'/></avLst>"
                   "<gdLst><gd name='x' fmla='*/ w adj 100000'/><gd name='i' fmla='*/ ss 1 10'/>"
                   "<gd name='ir' fmla='+- r 0 i'/><gd name='ib' fmla='+- b 0 i'/></gdLst>"
                   "<ahLst><ahXY gdRefX='adj' minX='0' maxX='100000'><pos x='x' y='vc'/></ahXY></ahLst>"
                   "<cxnLst><cxn ang='0'><pos x='r' y='vc'/></cxn></cxnLst>"
                   "<rect l='i' t='i' r='ir' b='ib'/>"
                   "<pathLst><path><moveTo><pt x='l' y='t'/></moveTo><lnTo><pt x='r' y='b'/></lnTo></path></pathLst>"
                   "</box>";

} // namespace

TEST(Ideal, LayoutEvaluatesInASquareAndStretches)
{
    TPtr<I_ideal> box = definition(kBox);
    ASSERT_TRUE(box);
    EXPECT_EQ(std::u16string(box->name()), u"box");
    struct Row {
        TDRect<double> frame;
        TDPoint<double> handle;
        TDRect<double> text;
        const char* drawn;
    } rows[] = {
        {{0, 0, 200, 100}, {60, 50}, {20, 10, 180, 90}, "begin 4 stroke\nM 0,0\nL 100,100\nE\n"},
        {{0, 0, 100, 300}, {30, 150}, {10, 30, 90, 270}, "begin 4 stroke\nM 0,0\nL 100,100\nE\n"},
        {{0, 0, 0, 50}, {0, 25}, {0, 0.1, 0, 49.9}, "begin 4 stroke\nM 0,0\nL 1,50\nE\n"},
        {{50, 50, 150, 150}, {30, 50}, {60, 60, 140, 140}, "begin 4 stroke\nM 0,0\nL 100,100\nE\n"},
    };
    // For the 200 by 100 frame the square is 100, adj = 30000 gives x = 30, and stretching by 2
    // gives 60. In the frame of zero width, 1 stands in for the width, so i = 0.1 and the path
    // runs to (1, 50), but handle and text x shrink back to 0. In the frame that starts at (50,
    // 50) the text rectangle includes the origin, while the handle position does not.
    for (const Row& r : rows) {
        Request rq(r.frame);
        RecordingTape tape;
        rq.tape = &tape;
        box->layout(rq);
        ASSERT_EQ(rq.handles->count(), 1u);
        EXPECT_NEAR(rq.handles->at(0).x, r.handle.x, 1e-9);
        EXPECT_NEAR(rq.handles->at(0).y, r.handle.y, 1e-9);
        EXPECT_NEAR(rq.text_rect.x0, r.text.x0, 1e-9);
        EXPECT_NEAR(rq.text_rect.y0, r.text.y0, 1e-9);
        EXPECT_NEAR(rq.text_rect.x1, r.text.x1, 1e-9);
        EXPECT_NEAR(rq.text_rect.y1, r.text.y1, 1e-9);
        ASSERT_EQ(rq.sites->count(), 1u);
        EXPECT_EQ(tape.text, r.drawn); // points stay in path units; the tape maps them
    }
}

TEST(Ideal, NoTextRectangleGivesTheFrameCorner)
{
    TPtr<I_ideal> plain = definition("<plain/>");
    Request rq({50, 50, 150, 150});
    plain->layout(rq);
    // Without a rect element the text rectangle is empty and sits at the frame's top left corner.
    EXPECT_EQ(rq.text_rect, (TDRect<double>{50, 50, 50, 50}));
    // The array exists even when there are no handles, so a caller can read its count without a
    // null check.
    EXPECT_EQ(rq.handles->count(), 0u);
}

TEST(Ideal, RequestedHandlePositionsMoveTheHandles)
{
    TPtr<I_ideal> box = definition(kBox);
    Request rq({0, 0, 200, 100});
    // Requested positions are in frame units: x = 50 of 200 is 25 in the square, so adj becomes
    // 25000. The y of 0 has no effect because the handle only drives x.
    rq.request_handles({{50, 0}, {1, 1}}); // an extra entry is ignored
    box->layout(rq);
    ASSERT_EQ(rq.handles->count(), 1u);
    EXPECT_NEAR(rq.handles->at(0).x, 50, 1e-9);
    std::unique_ptr<int_array> coords(box->handle_coordinates(rq));
    rq.reference = {0, 0, 21600, 21600};
    // The caller owns each returned array, and reset frees the earlier one. This call uses the
    // reference rectangle set just before it.
    coords.reset(box->handle_coordinates(rq));
    ASSERT_EQ(coords->count(), 1u);
    EXPECT_EQ(coords->at(0), 5400); // x = 25 of the 100 square, in 21600 units
}

TEST(Ideal, HandleCoordinatesSkipAdjustValuesWithoutHandles)
{
    TPtr<I_ideal> d = definition("<d><avLst><gd name='a1' fmla='val 1'/><gd name='a2' fmla='val 20000'/></avLst>"
                                 "<gdLst><gd name='x' fmla='*/ w a2 100000'/></gdLst>"
                                 "<ahLst><ahXY gdRefX='a2' minX='0' maxX='100000'><pos x='x' y='t'/></ahXY></ahLst></d>");
    Request rq({0, 0, 100, 100});
    rq.reference = {0, 0, 100, 100};
    // a1 is an adjust value but no handle drives it, so the result has one entry, for a2: 20000 /
    // 100000 of 100 is 20.
    std::unique_ptr<int_array> coords(d->handle_coordinates(rq));
    ASSERT_EQ(coords->count(), 1u);
    EXPECT_EQ(coords->at(0), 20);

    arg::imp_arr::IMP_simple<int_array> one;
    one.push_back(70);
    d->set_handle_coordinates(rq, &one); // pairs with a1, which has no handle
    coords.reset(d->handle_coordinates(rq));
    EXPECT_EQ(coords->at(0), 20);
    // Incoming coordinates pair with all adjust values in order, including those without a handle,
    // whereas the returned array leaves those out. To reach a2 the first entry has to be there as
    // a filler for a1.
    arg::imp_arr::IMP_simple<int_array> two;
    two.push_back(0);
    two.push_back(70);
    d->set_handle_coordinates(rq, &two);
    coords.reset(d->handle_coordinates(rq));
    EXPECT_EQ(coords->at(0), 70);

    TPtr<I_ideal> none = definition("<n><avLst><gd name='a' fmla='val 1'/></avLst></n>");
    // With no handle at all the result is an empty array, not a null pointer.
    coords.reset(none->handle_coordinates(rq));
    EXPECT_EQ(coords->count(), 0u);
}

TEST(Ideal, CloneHasIndependentAdjustValues)
{
    TPtr<I_ideal> box = definition(kBox);
    TPtr<I_ideal> copy = box->clone();
    ASSERT_TRUE(copy);
    EXPECT_EQ(std::u16string(copy->name()), u"box");
    Request move({0, 0, 100, 100});
    move.request_handles({{80, 50}});
    // Moving the handle of the copy sets the copy's adj to 80000. The original still has 30000 and
    // so reports x = 30 below, which would fail if both shared one variable.
    copy->layout(move);
    EXPECT_NEAR(move.handles->at(0).x, 80, 1e-9);
    Request rq({0, 0, 100, 100});
    box->layout(rq);
    EXPECT_NEAR(rq.handles->at(0).x, 30, 1e-9);
}

namespace {

// Passes each operation on to RecordingTape after testing its coordinates. The flag stays false
// once a NaN or an infinity has been seen, so one check after layout covers the whole path.
struct FiniteTape : RecordingTape {
    bool finite = true;
    void check(const TDPoint<double>& p) { finite = finite && std::isfinite(p.x) && std::isfinite(p.y); }
    void move_to(path_draw_state& s, const TDPoint<double>& p) override
    {
        check(p);
        RecordingTape::move_to(s, p);
    }
    void line_to(path_draw_state& s, const TDPoint<double>& p) override
    {
        check(p);
        RecordingTape::line_to(s, p);
    }
    void curve_to(path_draw_state& s, const TDPoint<double>& e, const TDPoint<double>& a,
                  const TDPoint<double>& b) override
    {
        // The two control points are tested as well, since a bad angle or radius could show up
        // there and not in the end point.
        check(e);
        check(a);
        check(b);
        RecordingTape::curve_to(s, e, a, b);
    }
};

// Reads the definitions of one data file into a map by name. A later element with the same name
// replaces the earlier one, so the map can be smaller than the element count.
std::map<std::u16string, TPtr<I_ideal>> load_all(const char* file, const char16_t* root_name, int& elements)
{
    std::map<std::u16string, TPtr<I_ideal>> out;
    elements = 0;
    TPtr<I_node> doc = qvdraw_test::parse_xml_file(std::string(QV_OOXML_DATA_DIR) + "/" + file);
    TPtr<I_node> root = qvdraw_test::child_named(doc, root_name);
    // The count stays 0 when the root is not found, which callers take to mean that there is no
    // data and skip the test.
    if (!root)
        return out;
    for (TPtr<I_node> e = root->first_child(); e; e = e->next_sibling()) {
        // Siblings also include nodes such as white space between the elements, which must not be
        // counted.
        if (e->node_type() != qvo::xml::dom::element_node)
            continue;
        // Counted before reading, so that a definition which cannot be read shows up as a
        // difference between this count and the size of the map.
        ++elements;
        IDEAL_parts r;
        if (shapes::xml::read_definition(ctx::c_ctx::local(), e, r).succeeded())
            out[r.name] = create_ideal(r);
    }
    return out;
}

void expect_draws(const std::map<std::u16string, TPtr<I_ideal>>& defs)
{
    for (const auto& [name, ideal] : defs) {
        // A square, a wide frame and a tall one that does not start at the origin, so that
        // stretching in either direction and an offset are covered.
        for (TDRect<double> frame : {TDRect<double>{0, 0, 100, 100}, {0, 0, 200, 100}, {10, 10, 110, 310}}) {
            Request rq(frame);
            FiniteTape tape;
            rq.tape = &tape;
            ideal->layout(rq);
            EXPECT_TRUE(tape.finite) << std::string(name.begin(), name.end());
            EXPECT_GT(tape.count('M') + tape.count('L'), 0u) << std::string(name.begin(), name.end());
            // Each layout has to finish the tape exactly once, however many paths the shape has.
            EXPECT_EQ(tape.count('E'), 1u);
            for (UINT32 i = 0; i < rq.handles->count(); ++i)
                EXPECT_TRUE(std::isfinite(rq.handles->at(i).x) && std::isfinite(rq.handles->at(i).y));
        }
    }
}

} // namespace

TEST(PresetData, EveryPresetShapeLoadsAndDraws)
{
    int elements = 0;
    // The root name has to match the data file letter for letter: with another spelling no root is
    // found and the test skips instead of failing.
    auto shapes = load_all("presetShapeDefinitions.xml", u"presetShapeDefinitons", elements);
    if (elements == 0)
        GTEST_SKIP() << "no preset data beside the checkout";
    EXPECT_EQ(elements, 187);
    EXPECT_EQ(shapes.size(), 186u); // upDownArrow twice, upArrow missing in the data
    expect_draws(shapes);
}

TEST(PresetData, EveryTextWarpLoadsAndDraws)
{
    int elements = 0;
    auto warps = load_all("presetTextWarpDefinitions.xml", u"presetTextWarpDefinitions", elements);
    if (elements == 0)
        GTEST_SKIP() << "no preset data beside the checkout";
    EXPECT_EQ(elements, 40);
    EXPECT_EQ(warps.size(), 40u);
    expect_draws(warps);
}

TEST(PresetData, RoundRectAt200By100)
{
    int elements = 0;
    auto shapes = load_all("presetShapeDefinitions.xml", u"presetShapeDefinitons", elements);
    if (elements == 0)
        GTEST_SKIP() << "no preset data beside the checkout";
    TPtr<I_ideal> rr = shapes[u"roundRect"];
    ASSERT_TRUE(rr);
    Request rq({0, 0, 200, 100});
    rr->layout(rq);
    // The corner is 16.667 in the square, and the text inset is 0.29289 of that, about 4.88, which
    // is 1 - cos 45 degrees: the point where the diagonal meets the arc. All x values are doubled
    // below because the frame is twice as wide as the square.
    const double x1 = 100 * (16667 / 100000.0);
    const double il = x1 * (29289 / 100000.0);
    ASSERT_EQ(rq.handles->count(), 1u);
    EXPECT_DOUBLE_EQ(rq.handles->at(0).x, x1 * 2);
    EXPECT_EQ(rq.handles->at(0).y, 0.0);
    EXPECT_DOUBLE_EQ(rq.text_rect.x0, il * 2);
    EXPECT_DOUBLE_EQ(rq.text_rect.y0, il);
    EXPECT_DOUBLE_EQ(rq.text_rect.x1, (100 - il) * 2);
    EXPECT_DOUBLE_EQ(rq.text_rect.y1, 100 - il);
    ASSERT_EQ(rq.sites->count(), 4u);
    // The sites come in the order top, left, bottom, right, in frame units.
    const TDPoint<double> sites[] = {{100, 0}, {0, 50}, {100, 100}, {200, 50}};
    for (UINT32 i = 0; i < 4; ++i)
        EXPECT_EQ(rq.sites->at(i), sites[i]);
}

TEST(PresetData, RightArrowAt200By100)
{
    int elements = 0;
    auto shapes = load_all("presetShapeDefinitions.xml", u"presetShapeDefinitons", elements);
    if (elements == 0)
        GTEST_SKIP() << "no preset data beside the checkout";
    TPtr<I_ideal> ra = shapes[u"rightArrow"];
    ASSERT_TRUE(ra);
    Request rq({0, 0, 200, 100});
    RecordingTape tape;
    rq.tape = &tape;
    ra->layout(rq);
    // adj1 50000, adj2 50000 in a 100 square: dy1 = 25, x1 = 50, y1 = 25, y2 = 75.
    ASSERT_EQ(rq.handles->count(), 2u);
    EXPECT_DOUBLE_EQ(rq.handles->at(0).x, 0.0);
    EXPECT_DOUBLE_EQ(rq.handles->at(0).y, 25.0);
    // x1 = 50 in the square becomes 100 in the frame, while the tape below still shows the same
    // corner as 50,0.
    EXPECT_DOUBLE_EQ(rq.handles->at(1).x, 100.0);
    EXPECT_DOUBLE_EQ(rq.handles->at(1).y, 0.0);
    EXPECT_EQ(tape.text, "begin 4 stroke\nM 0,25\nL 50,25\nL 50,0\nL 100,50\nL 50,100\nL 50,75\nL 0,75\nZ\nE\n");
}

namespace {

// Same walk over the elements as load_all, but over the generated definitions, which lie in a
// directory of their own.
std::map<std::u16string, TPtr<I_ideal>> load_generated(int& elements)
{
    std::map<std::u16string, TPtr<I_ideal>> out;
    elements = 0;
    TPtr<I_node> doc = qvdraw_test::parse_xml_file(std::string(QVDRAW_GEN_DIR) + "/SHAPES.xml");
    TPtr<I_node> root = qvdraw_test::child_named(doc, u"presetShapeDefinitons");
    if (!root)
        return out;
    for (TPtr<I_node> e = root->first_child(); e; e = e->next_sibling()) {
        if (e->node_type() != qvo::xml::dom::element_node)
            continue;
        ++elements;
        IDEAL_parts r;
        if (shapes::xml::read_definition(ctx::c_ctx::local(), e, r).succeeded())
            out[r.name] = create_ideal(r);
    }
    return out;
}

// Lays the shape out and returns the first recorded point of each operation, in square units.
// Operations without points, such as close, are left out.
std::vector<TDPoint<double>> outline(const TPtr<I_ideal>& d, TDRect<double> frame, layout_request* keep = nullptr)
{
    Request rq(frame);
    FiniteTape tape;
    rq.tape = &tape;
    d->layout(rq);
    // End points only: control points may lie outside the outline.
    std::vector<TDPoint<double>> pts;
    for (const auto& op : tape.ops)
        if (!op.points.empty())
            pts.push_back(op.points.front());
    if (keep) {
        // Only the rectangle is copied. The handle and site arrays are freed with rq when this
        // function returns, so handing out their pointers would leave them dangling.
        keep->text_rect = rq.text_rect;
    }
    return pts;
}

} // namespace

TEST(PresetData, GeneratedShapesHaveEveryTypeOnce)
{
    int elements = 0;
    auto shapes = load_generated(elements);
    // There is no skip here, unlike for the preset data: the generated file has to be present.
    ASSERT_EQ(elements, 187);
    EXPECT_EQ(shapes.size(), 187u);
    // Indexing the map with a missing name would insert an empty pointer, and outline would then
    // call layout through it, so the name is checked first.
    ASSERT_TRUE(shapes.count(u"upArrow"));
    expect_draws(shapes);

    // upArrow is downArrow upside down: every point's y mirrored, the text rectangle too.
    layout_request up_rect, down_rect;
    const auto up = outline(shapes[u"upArrow"], {0, 0, 100, 200}, &up_rect);
    const auto down = outline(shapes[u"downArrow"], {0, 0, 100, 200}, &down_rect);
    ASSERT_EQ(up.size(), down.size());
    for (size_t i = 0; i < up.size(); ++i) {
        EXPECT_NEAR(up[i].x, down[i].x, 1e-9);
        EXPECT_NEAR(up[i].y, 100 - down[i].y, 1e-9); // path units: the square is 100
    }
    // Mirroring swaps top and bottom, so the upper edge of one rectangle matches the lower edge of
    // the other. The sum is 200 and not 100 because the text rectangle is in frame units.
    EXPECT_NEAR(up_rect.text_rect.y0, 200 - down_rect.text_rect.y1, 1e-9);
    EXPECT_NEAR(up_rect.text_rect.y1, 200 - down_rect.text_rect.y0, 1e-9);

    // The guides the data leaves undefined now have their values.
    Request rq({0, 0, 100, 100});
    shapes[u"flowChartManualInput"]->layout(rq);
    ASSERT_EQ(rq.sites->count(), 4u);
    EXPECT_DOUBLE_EQ(rq.sites->at(0).y, 10.0);
}

TEST(PresetData, Star5At200By100)
{
    int elements = 0;
    auto shapes = load_all("presetShapeDefinitions.xml", u"presetShapeDefinitons", elements);
    if (elements == 0)
        GTEST_SKIP() << "no preset data beside the checkout";
    Request rq({0, 0, 200, 100});
    shapes[u"star5"]->layout(rq);
    // In the 100 square: swd2 = 50 * 1.05146, shd2 = svc = 50 * 1.10557, points at 18 degrees.
    const double k = 3.14159265358979 / 180;
    // This gives swd2 = 52.573 and shd2 = svc = 55.2785, so the star's centre lies a little below
    // the middle of the square.
    const double swd2 = 50 * (105146 / 100000.0), shd2 = 50 * (110557 / 100000.0), svc = shd2;
    const double x1 = 50 - swd2 * std::cos(18 * k), y1 = svc - shd2 * std::sin(18 * k);
    // The inner points lie at 19098 / 50000 of the outer radius, so ihd2 is about 21.11. The
    // handle sits at the top of that inner ellipse, at y = 34.16, and the text rectangle ends at
    // its bottom, at 76.39.
    const double ihd2 = shd2 * (19098 / 50000.0);
    ASSERT_EQ(rq.handles->count(), 1u);
    EXPECT_NEAR(rq.handles->at(0).x, 100, 1e-9);
    EXPECT_NEAR(rq.handles->at(0).y, svc - ihd2, 1e-9);
    ASSERT_EQ(rq.sites->count(), 5u);
    // Site 1 is the left point of the star, 18 degrees above its centre; its x is doubled for the
    // frame and its y is not.
    EXPECT_NEAR(rq.sites->at(1).x, x1 * 2, 1e-9);
    EXPECT_NEAR(rq.sites->at(1).y, y1, 1e-9);
    EXPECT_NEAR(rq.text_rect.y1, svc + ihd2, 1e-9);
}

TEST(PresetData, WedgeRectCalloutHandleDragsBothAdjustValues)
{
    int elements = 0;
    auto shapes = load_all("presetShapeDefinitions.xml", u"presetShapeDefinitons", elements);
    if (elements == 0)
        GTEST_SKIP() << "no preset data beside the checkout";
    TPtr<I_ideal> w = shapes[u"wedgeRectCallout"];
    Request rq({0, 0, 200, 100});
    w->layout(rq);
    ASSERT_EQ(rq.handles->count(), 1u);
    // By default the tip lies 20.833 left of and 62.5 below the middle of the square. That makes y
    // = 112.5, outside the frame: handle positions are not clamped to it.
    EXPECT_NEAR(rq.handles->at(0).x, (50 - 20.833) * 2, 1e-9);
    EXPECT_NEAR(rq.handles->at(0).y, 112.5, 1e-9);

    rq.reference = {0, 0, 100, 100};
    Request drag({0, 0, 200, 100});
    drag.request_handles({{100, 25}}); // square (50, 25): adj1 0, adj2 -25000
    w->layout(drag);
    EXPECT_NEAR(drag.handles->at(0).x, 100, 1e-6);
    EXPECT_NEAR(drag.handles->at(0).y, 25, 1e-6);
    drag.reference = {0, 0, 100000, 100000};
    std::unique_ptr<int_array> coords(w->handle_coordinates(drag));
    // One handle drives two adjust values here, so there are two coordinates for a single handle.
    ASSERT_EQ(coords->count(), 2u);
}

TEST(PresetData, BlockArcAndCurvedRightArrowAt200By100)
{
    int elements = 0;
    auto shapes = load_all("presetShapeDefinitions.xml", u"presetShapeDefinitons", elements);
    if (elements == 0)
        GTEST_SKIP() << "no preset data beside the checkout";
    // blockArc's defaults: the upper half ring from 180 to 360 degrees, ring width ss / 4.
    const auto arc = outline(shapes[u"blockArc"], {0, 0, 200, 100});
    ASSERT_FALSE(arc.empty());
    EXPECT_NEAR(arc.front().x, 0, 1e-9);
    EXPECT_NEAR(arc.front().y, 50, 1e-9);
    // The scan looks for the tops of both arcs: (50, 0) on the outer one and (50, 25) on the inner
    // one, since the ring is 100 / 4 = 25 wide. As outline returns end points only, these are
    // found only if a curve ends at 270 degrees.
    double min_y = 1e9, max_y = -1e9;
    bool top = false, inner = false;
    for (const auto& p : arc) {
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
        top = top || (std::fabs(p.x - 50) < 1e-6 && std::fabs(p.y) < 1e-6);
        inner = inner || (std::fabs(p.x - 50) < 1e-6 && std::fabs(p.y - 25) < 1e-6);
    }
    EXPECT_TRUE(top);
    EXPECT_TRUE(inner);
    EXPECT_NEAR(min_y, 0, 1e-9);
    // Nothing of the upper half ring may lie below the middle of the square.
    EXPECT_NEAR(max_y, 50, 1e-9);

    // curvedRightArrow: every outline point inside the square, the arrow tip on the right edge.
    const auto curved = outline(shapes[u"curvedRightArrow"], {0, 0, 200, 100});
    ASSERT_FALSE(curved.empty());
    double max_x = -1e9;
    for (const auto& p : curved) {
        // The bounds hold for end points; controls are not part of the outline and are not tested
        // here. The small tolerance allows for rounding in the arc calculations.
        EXPECT_GE(p.x, -1e-9);
        EXPECT_LE(p.x, 100 + 1e-9);
        EXPECT_GE(p.y, -1e-9);
        EXPECT_LE(p.y, 100 + 1e-9);
        max_x = std::max(max_x, p.x);
    }
    // 100 is the right edge of the square, which corresponds to 200 in the frame.
    EXPECT_NEAR(max_x, 100, 1e-9);
}
