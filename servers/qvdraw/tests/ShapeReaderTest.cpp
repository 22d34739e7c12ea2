#include "servers/qvdraw/shape-model/BuiltinGuides.h"
#include "servers/qvdraw/shape-model/Ideal.h"
#include "servers/qvdraw/shape-model/ShapeReader.h"
#include "servers/qvdraw/tests/RecordingTape.h"
#include "servers/qvdraw/tests/TestDom.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qvo;
using namespace qvo::shapes;
using qvdraw_test::RecordingTape;
using qvo::xml::dom::I_node;

namespace {

// Reads the single definition element of <root>body</root>.
result32 read(const std::string& body, IDEAL_parts& record)
{
    TPtr<I_node> doc = qvdraw_test::parse_xml("<root>" + body + "</root>");
    EXPECT_TRUE(doc);
    TPtr<I_node> root = qvdraw_test::child_named(doc, u"root");
    return shapes::xml::read_definition(ctx::c_ctx::local(), root ? root->first_child() : TPtr<I_node>(), record);
}

double frame_guide(const IDEAL_parts& r, INT32 id)
{
    return r.values->get(id)->evaluate();
}

struct PathInfo {
    INT32 fill;
    bool ext;
    bool stroke;
};

std::string draw(const IDEAL_parts& r, TDRect<double> frame = {0, 0, 100, 100})
{
    TPtr<I_ideal> ideal = create_ideal(r);
    RecordingTape tape;
    layout_request rq;
    rq.frame = frame;
    rq.tape = &tape;
    ideal->layout(rq);
    delete rq.handles;
    delete rq.sites;
    return tape.text;
}

} // namespace

TEST(ShapeReader, EmptyDefinitionGetsTheDefaultFrame)
{
    IDEAL_parts r;
    ASSERT_TRUE(read("<plain/>", r).succeeded());
    EXPECT_EQ(r.name, u"plain");
    EXPECT_EQ(r.handle_count, 0);
    EXPECT_EQ(r.site_count, 0);
    EXPECT_FALSE(r.paths);
    EXPECT_FALSE(r.text_rect);
    EXPECT_EQ(frame_guide(r, guide_w), 100.0);
    EXPECT_EQ(frame_guide(r, guide_b), 100.0);
    EXPECT_EQ(frame_guide(r, guide_l), 0.0);
}

TEST(ShapeReader, ListsOutOfOrderOrAfterOtherNodesAreIgnored)
{
    struct Row {
        const char* body;
        bool has_rect;
        bool has_paths;
    } rows[] = {
        {"<s><gdLst/><avLst/><rect l='1'/></s>", false, false},
        {"<s><avLst/><!-- note --><rect l='1'/><pathLst/></s>", false, false},
        {"<s><a:avLst xmlns:a='urn:x'/><rect l='1'/></s>", false, false},
        {"<s><avLst/><gdLst/><ahLst/><cxnLst/><rect l='1'/><pathLst/></s>", true, true},
        {"<s><rect l='1'/><pathLst><!-- off --></pathLst></s>", true, true},
    };
    for (const Row& row : rows) {
        IDEAL_parts r;
        ASSERT_TRUE(read(row.body, r).succeeded()) << row.body;
        EXPECT_EQ(bool(r.text_rect), row.has_rect) << row.body;
        EXPECT_EQ(bool(r.paths), row.has_paths) << row.body;
    }
}

TEST(ShapeReader, GuidesAndHandles)
{
    IDEAL_parts r;
    ASSERT_TRUE(read("<s><avLst><gd name='adj' fmla='val 25000'/><gd name='nofmla'/></avLst>"
                     "<gdLst><gd name='x1' fmla='*/ w adj 100000'/><gd name='y' fmla='*/ h nofmla 1'/></gdLst>"
                     "<ahLst><ahXY gdRefX='adj' minX='0' maxX='100000'><pos x='x1' y='t'/></ahXY>"
                     "<ahXY><pos x='0' y='0'/></ahXY><other/>"
                     "<ahPolar gdRefAng='adj' minAng='0' maxAng='21600000'><pos x='hc' y='vc'/></ahPolar></ahLst>"
                     "<cxnLst><cxn ang='cd4'><pos x='x1' y='b'/></cxn><cxn><pos x='0' y='0'/></cxn></cxnLst>"
                     "<rect l='x1' t='t'/></s>",
                     r)
                    .succeeded());
    EXPECT_EQ(r.handle_count, 3);
    ASSERT_TRUE(r.handles[0]);
    EXPECT_FALSE(r.handles[1]); // neither guide: an empty entry that still counts
    EXPECT_EQ(r.handles[2]->kind(), 1);
    EXPECT_EQ(r.handles[0]->position(), (TDPoint<double>{25, 0}));
    EXPECT_EQ(r.site_count, 2);
    EXPECT_EQ(r.sites[0]->angle(), 5400000.0);
    EXPECT_EQ(r.sites[0]->position(), (TDPoint<double>{25, 100}));
    EXPECT_EQ(r.sites[1]->angle(), 0.0);
    EXPECT_FALSE(r.text_rect->r());
    EXPECT_FALSE(r.names->contains(u"nofmla"));
    EXPECT_EQ(r.values->get(r.names->index_of(u"y"))->evaluate(), 0.0);
}

TEST(ShapeReader, DefinitionFailures)
{
    const char* bodies[] = {
        "<s><ahLst><ahXY gdRefX='a'><pos x='0'/></ahXY></ahLst></s>",
        "<s><ahLst><ahXY gdRefX='a'><notpos x='0' y='0'/></ahXY></ahLst></s>",
        "<s><cxnLst><cxn/></cxnLst></s>",
        "<s><pathLst><path><arcTo wR='1' hR='1' stAng='0'/></path></pathLst></s>",
        "<s><pathLst><path><lnTo/></path></pathLst></s>",
        "<s><pathLst><path><cubicBezTo><pt x='1' y='1'/><pt x='1' y='1'/></cubicBezTo></path></pathLst></s>",
        "<s><pathLst><path><quadBezTo><pt x='1' y='1'/></quadBezTo></path></pathLst></s>",
        "<s><pathLst><path><bogus/></path></pathLst></s>",
        "<s><pathLst><path><!-- c --></path></pathLst></s>",
    };
    for (const char* body : bodies) {
        IDEAL_parts r;
        EXPECT_FALSE(read(body, r).succeeded()) << body;
        EXPECT_FALSE(r.values) << body;
    }
    IDEAL_parts r;
    EXPECT_FALSE(shapes::xml::read_definition(ctx::c_ctx::local(), {}, r).succeeded());
}

TEST(ShapeReader, PathAttributesAndCommands)
{
    IDEAL_parts r;
    ASSERT_TRUE(read("<s><pathLst>"
                     "<path fill='darkenLess' stroke='false'><moveTo><any x='0' y='0'/></moveTo></path>"
                     "<path fill='odd' stroke='1' extrusionOk='true' w='50' h='50'>"
                     "<moveTo><pt x='0' y='0'/></moveTo><lnTo><pt x='50' y='0'/></lnTo>"
                     "<quadBezTo><pt x='50' y='50'/><pt x='0' y='50'/></quadBezTo>"
                     "<cubicBezTo><pt x='0' y='40'/><pt x='0' y='30'/><pt x='0' y='20'/></cubicBezTo>"
                     "<arcTo wR='10' hR='10' stAng='0' swAng='0'/><close/></path>"
                     "<path><lnTo><pt x='w' y='h'/></lnTo></path>"
                     "</pathLst></s>",
                     r)
                    .succeeded());
    const std::string text = draw(r, {0, 0, 100, 100});
    EXPECT_EQ(text, "begin 3\nM 0,0\n"
                    "begin 4 ext\nM 0,0\nL 100,0\nC 0,100 100,66.6667 66.6667,100\nC 0,40 0,80 0,60\n"
                    "C 0,40 0,40 0,40\nZ\n"
                    "begin 4 stroke\nM 100,100\nE\n");
    EXPECT_EQ(shapes::xml::fill_mode_of(u"lighten"), 6);
    EXPECT_EQ(shapes::xml::path_command_of(u"close"), 6);
    EXPECT_EQ(shapes::xml::path_command_of(u"Close"), -1);
}

TEST(ShapeReader, MoreThanTenHandlesKeepTheFirstTen)
{
    std::string body = "<s><avLst><gd name='a' fmla='val 0'/></avLst><ahLst>";
    for (int i = 0; i < 12; ++i)
        body += "<ahXY gdRefX='a' minX='0' maxX='" + std::to_string(i + 1) + "'><pos x='" + std::to_string(i) +
                "' y='0'/></ahXY>";
    body += "</ahLst><cxnLst>";
    for (int i = 0; i < 22; ++i)
        body += "<cxn><pos x='" + std::to_string(i) + "' y='0'/></cxn>";
    body += "</cxnLst></s>";
    IDEAL_parts r;
    ASSERT_TRUE(read(body, r).succeeded());
    EXPECT_EQ(r.handle_count, 10);
    EXPECT_EQ(r.site_count, 20);
    EXPECT_EQ(r.sites[19]->position().x, 19.0);
    TPtr<I_ideal> ideal = create_ideal(r);
    std::unique_ptr<handle_array> hs(ideal->handles());
    EXPECT_EQ(hs->count(), 10u);
}
