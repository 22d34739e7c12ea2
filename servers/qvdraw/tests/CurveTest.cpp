/*
 * Exercises curve drawings from the outside: shapes built by helper calls, path data exported and
 * decoded again, box changes, and the subpath, segment and node objects that edit the path.
 * Results are read either as the drawn outline, which Outline collects from a RecordingGraphics,
 * or as raw bytes taken apart by U32 and U16. Vertices and Segments build the byte input for
 * CreateMSGeoPath. Objects handed out by a curve refer to its records, so they answer E_FAIL once
 * Clear has removed those.
 */
#include "servers/qvdraw/paths/MsoGeometry.h"
#include "servers/qvdraw/preset-engine/Builders.h"
#include "servers/qvdraw/tests/RecordingGraphics.h"
#include "servers/qvdraw/tests/ServerFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace qvdraw_test;

namespace {

// Unlike a plain list of points, the result keeps Z, so an open path and a closed one with the
// same points compare as different.
std::vector<std::string> Outline(IDrawing* d)
{
    RecordingGraphics g;
    d->Draw(&g);
    std::vector<std::string> out;
    for (const std::string& c : g.calls)
        if (c.rfind("M ", 0) == 0 || c.rfind("L ", 0) == 0 || c.rfind("C ", 0) == 0 || c == "Z")
            out.push_back(c);
    return out;
}

// Packs each coordinate as 16 bits with the low byte first, x before y. The value 10 becomes 0A
// 00, and masking also gives negative values their two's complement bytes.
std::vector<BYTE> Vertices(std::initializer_list<std::pair<int, int>> pts)
{
    std::vector<BYTE> b;
    for (auto [x, y] : pts)
        for (int v : {x, y}) {
            b.push_back(BYTE(v & 0xFF));
            b.push_back(BYTE((v >> 8) & 0xFF));
        }
    return b;
}

// Uses the same low byte first order, so 0x6001 is stored as 01 60.
std::vector<BYTE> Segments(std::initializer_list<int> entries)
{
    std::vector<BYTE> b;
    for (int e : entries) {
        b.push_back(BYTE(e & 0xFF));
        b.push_back(BYTE(e >> 8));
    }
    return b;
}

// The top byte is widened to UINT32 before the shift, because shifting a promoted int by 24 could
// reach its sign bit.
UINT32 U32(const BYTE* p) { return UINT32(p[0] | (p[1] << 8) | (p[2] << 16) | (UINT32(p[3]) << 24)); }
std::uint16_t U16(const BYTE* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

} // namespace

using Curves = ServerTest;

TEST_F(Curves, NewCurveAndBuilders)
{
    Ref<ICurve2> curve;
    ASSERT_EQ(Create(CLSID_Curve, &curve), S_OK);
    Ref<IDrawing> drawing;
    ASSERT_EQ(curve.As(&drawing.p), S_OK);
    LONG n = 9;
    curve->get_SubpathCount(&n);
    EXPECT_EQ(n, 0);
    LONG type = 9;
    drawing->get_ShapeType(&type);
    EXPECT_EQ(type, 0);
    LONG_PTR kind = 0;
    drawing->GetType(&kind);
    EXPECT_EQ(kind, 1);
    _tagAARect_i box{1, 1, 1, 1};
    drawing->GetBox(&box);
    EXPECT_EQ(box.Xmax, 0);

    // The last two numbers are a width and a height: the corners reach 10 + 30 = 40 and 20 + 40 =
    // 60. The path runs back to its start explicitly before Z.
    curve->CreateRectangle2(10, 20, 30, 40, nullptr);
    EXPECT_EQ(Outline(drawing), (std::vector<std::string>{"M 10,20", "L 10,60 1", "L 40,60 1", "L 40,20 1",
                                                          "L 10,20 1", "Z"}));
    curve->Clear();
    curve->CreateEllipse3(0, 0, 100, 50, nullptr);
    Ref<IDrawingPathData> data;
    ASSERT_EQ(curve.As(&data.p), S_OK);
    BYTE* block = nullptr;
    ASSERT_EQ(data->GetPathData(&block), S_OK);
    double v[4];
    // Records start 40 bytes into the block and are 24 bytes apart, each beginning with two
    // doubles. The copies use memcpy, so they do not depend on how the block is aligned.
    std::memcpy(v, block + 40, 16);                // the start
    std::memcpy(v + 2, block + 40 + 24, 16);       // first control point
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 25);
    EXPECT_NEAR(v[2], 0, 1e-5);
    // The ellipse starts at its left middle, (0,25). The first control point lies 0.5523 of the
    // radius 25 away, the usual factor for a quarter ellipse: 25 - 13.807 = 11.193.
    EXPECT_NEAR(v[3], 11.19288, 1e-4);
    // The block belongs to the caller of GetPathData, which releases it with the COM task
    // allocator.
    CoTaskMemFree(block);

    // In the type 0 rows, 90 degrees gives 2 segments and 270 gives 4, one more than the quarter
    // turns. From 350 to 10 the sweep wraps through 0 and counts as 20 degrees. Equal angles still
    // give 2, and type 1 adds one segment for the same quarter.
    struct Arc {
        float san, ean;
        LONG type;
        LONG segments;
    } arcs[] = {{0, 90, 0, 2}, {0, 270, 0, 4}, {350, 10, 0, 2}, {0, 0, 0, 2}, {0, 90, 1, 3}, {0, 90, 5, 2}};
    for (const Arc& a : arcs) {
        curve->Clear();
        curve->CreateArcs6(0, 0, 10, 10, a.san, a.ean, a.type, nullptr);
        curve->get_SegmentCount(&n);
        EXPECT_EQ(n, a.segments) << a.san << " " << a.ean << " " << a.type;
    }
    curve->Clear();
    curve->CreateSector1(0, 0, 10, 10, 5, 5, 0, 90, nullptr);
    curve->get_SegmentCount(&n);
    EXPECT_EQ(n, 4);
    curve->Clear();
    // One point is accepted but yields no segment. A null array or a count of zero is refused.
    _tagPoint_i one{3, 4};
    curve->CreatePolyline(&one, 1, nullptr);
    curve->get_SegmentCount(&n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(curve->CreatePolyline(nullptr, 1, nullptr), E_INVALIDARG);
    EXPECT_EQ(curve->CreatePolygone(&one, 0, nullptr), E_INVALIDARG);
}

TEST_F(Curves, TrianglePathDataAndMsodrawBlocks)
{
    Ref<ICurve2> curve;
    ASSERT_EQ(Create(CLSID_Curve, &curve), S_OK);
    _tagPoint_i tri[] = {{0, 0}, {10, 0}, {10, 10}};
    curve->CreatePolygone(tri, 3, nullptr);
    Ref<IDrawingPathData> data;
    ASSERT_EQ(curve.As(&data.p), S_OK);
    BYTE* block = nullptr;
    ASSERT_EQ(data->GetPathData(&block), S_OK);
    ASSERT_EQ(U32(block), 4u);
    std::vector<UINT32> kinds;
    for (int i = 0; i < 4; ++i)
        kinds.push_back(U32(block + 40 + 24 * i + 16));
    // Three corners give four records, since the edge back to the start has its own. That last one
    // is a line, 1, with bit 0x10 set as well.
    EXPECT_EQ(kinds, (std::vector<UINT32>{0, 1, 1, 0x11}));
    CoTaskMemFree(block);

    Ref<IDrawing> drawing;
    curve.As(&drawing.p);
    Ref<IAttributeSet> out;
    ASSERT_EQ(drawing->DoAttributeSet(2, &out), S_OK);
    LONG_PTR vx = 0, sg = 0, pathKind = 0;
    ASSERT_EQ(out->GetAttribute1(325, &vx), S_OK);
    ASSERT_EQ(out->GetAttribute1(326, &sg), S_OK);
    out->GetAttribute1(324, &pathKind);
    EXPECT_EQ(pathKind, 4);
    // The attributes carry pointers as LONG_PTR values. They are read while the attribute set is
    // still held, and this test does not free them.
    const BYTE* vb = reinterpret_cast<const BYTE*>(vx);
    const BYTE* sb = reinterpret_cast<const BYTE*>(sg);
    // The leading length does not count its own four bytes. Six bytes of array header and 4
    // vertices of 4 bytes make 22; for the segments below, 6 + 10 * 2 makes 26.
    EXPECT_EQ(U32(vb), 22u); // a 26-byte block
    EXPECT_EQ(U16(vb + 4), 4u);
    EXPECT_EQ(U16(vb + 8), 0xFFF0u);
    EXPECT_EQ(U32(sb), 26u); // a 30-byte block
    std::vector<std::uint16_t> entries;
    for (int i = 0; i < 10; ++i)
        entries.push_back(U16(sb + 10 + 2 * i));
    // Three edges lie between the move 0x4000 and the close 0x6001, and 0x8000 ends the list. The
    // order matters, because the decoder consumes vertices as it walks the entries.
    EXPECT_EQ(entries, (std::vector<std::uint16_t>{0x4000, 0xAC00, 1, 0xAC00, 1, 0xAC00, 1, 0xAF00, 0x6001, 0x8000}));

    // Decoded back: the same closed triangle.
    Ref<ICurve> back;
    ASSERT_EQ(Create(CLSID_Curve, &back), S_OK);
    // The offset of 10 skips the 4 byte length and the 6 byte array header, since this call takes
    // bare elements and separate counts.
    ASSERT_EQ(back->CreateMSGeoPath(4, const_cast<BYTE*>(vb + 10), 10, const_cast<BYTE*>(sb + 10)), S_OK);
    Ref<IDrawing> backDrawing;
    back.As(&backDrawing.p);
    EXPECT_EQ(Outline(backDrawing), Outline(drawing));
}

TEST_F(Curves, DecodesSegmentInformation)
{
    struct Case {
        std::vector<int> entries;
        int vertices;
        HRESULT hr;
        std::vector<std::string> outline;
    };
    // The low bits of an entry are a count: 0x0003 draws three lines, while 0x2001 draws one curve
    // that uses three vertices. A second move in a row still uses up a vertex, so that path starts
    // at (10,0). A list without 0x8000 succeeds but draws nothing. 0xA404 and 0xA504 reach the
    // same last two vertices in opposite orders, and 0xC123 and 0x1005 use no vertex, so the next
    // line still ends at (10,0).
    const std::vector<Case> cases = {
        {{0x4000, 0x0003, 0x6001, 0x8000}, 4, S_OK, {"M 0,0", "L 10,0 1", "L 10,10 1", "L 0,0 1", "Z"}},
        {{0x4000, 0x0003, 0x8000}, 4, S_OK, {"M 0,0", "L 10,0 1", "L 10,10 1", "L 0,10 1"}},
        {{0x4000, 0x0001, 0x4000, 0x0001, 0x8000}, 4, S_OK, {"M 0,0", "L 10,0 1", "M 10,10", "L 0,10 1"}},
        {{0x4000, 0x2001, 0x8000}, 4, S_OK, {"M 0,0", "C 0,10 1"}},
        {{0x4000, 0x0002}, 4, S_OK, {}},
        {{0x4000, 0x4000, 0x0001, 0x8000}, 4, S_OK, {"M 10,0", "L 10,10 1"}},
        {{0x4000, 0xA404, 0x8000}, 5, S_OK, {"M 0,0", "L 0,10 1", "L 5,5 1"}},
        {{0x4000, 0xA504, 0x8000}, 5, S_OK, {"M 0,0", "L 5,5 1", "L 0,10 1"}},
        {{0x4000, 0x6001, 0x8000}, 4, S_OK, {"M 0,0"}},          // a close right after a move stays open
        {{0x4000, 0x0009, 0x8000}, 4, E_INVALIDARG, {}},         // past the vertices
        {{0x4000, 0xC123, 0x1005, 0x0001, 0x8000}, 4, S_OK, {"M 0,0", "L 10,0 1"}},
    };
    // The cases share these five points, and their vertex count says how many the decoder may use.
    // With 4, a move plus the nine lines of 0x0009 would need ten and is refused.
    const std::vector<BYTE> vx = Vertices({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}});
    for (const Case& c : cases) {
        Ref<ICurve> curve;
        ASSERT_EQ(Create(CLSID_Curve, &curve), S_OK);
        std::vector<BYTE> sg = Segments(std::initializer_list<int>{});
        for (int e : c.entries) {
            sg.push_back(BYTE(e & 0xFF));
            sg.push_back(BYTE(e >> 8));
        }
        EXPECT_EQ(curve->CreateMSGeoPath(c.vertices, const_cast<BYTE*>(vx.data()), LONG(c.entries.size()), sg.data()),
                  c.hr);
        Ref<IDrawing> d;
        curve.As(&d.p);
        // Reading entry 1 needs at least two entries in each case, which the table above keeps to;
        // a new row must do so as well.
        EXPECT_EQ(Outline(d), c.outline) << c.entries.size() << " entries, first " << std::hex << c.entries[1];
    }
    Ref<ICurve> empty;
    ASSERT_EQ(Create(CLSID_Curve, &empty), S_OK);
    BYTE dummy[4] = {};
    EXPECT_EQ(empty->CreateMSGeoPath(0, dummy, 1, dummy), S_FALSE);
}

TEST_F(Curves, DefaultLineStretchesOverTheFirstBox)
{
    Ref<ICurve> curve;
    ASSERT_EQ(Create(CLSID_Curve, &curve), S_OK);
    // Null arrays with zero counts ask for a default line and succeed. Zero vertices with real
    // pointers gave S_FALSE in the test before.
    ASSERT_EQ(curve->CreateMSGeoPath(0, nullptr, 0, nullptr), S_OK);
    Ref<IDrawing> d;
    curve.As(&d.p);
    _tagAARect_i box{20, 30, 50, 70};
    d->SetBox(&box);
    // The line runs from corner to corner of whatever box is set, and a second SetBox stretches it
    // again instead of adding to it.
    EXPECT_EQ(Outline(d), (std::vector<std::string>{"M 20,30", "L 50,70 1"}));
    LONG type = 0;
    d->get_ShapeType(&type);
    EXPECT_EQ(type, 20);
    Ref<IAttributeSet> out;
    d->DoAttributeSet(2, &out);
    LONG_PTR v = 0;
    // The default line exports no vertex block, although the path kind, 324, is present. A reader
    // of the set has to cope with one without the other.
    EXPECT_EQ(out->GetAttribute1(325, &v), S_FALSE);
    EXPECT_EQ(out->GetAttribute1(324, &v), S_OK);
    _tagAARect_i twice{0, 0, 60, 80};
    d->SetBox(&twice);
    EXPECT_EQ(Outline(d), (std::vector<std::string>{"M 0,0", "L 60,80 1"}));
}

TEST_F(Curves, MirroringSetBoxAndAnchor)
{
    Ref<ICurve2> curve;
    ASSERT_EQ(Create(CLSID_Curve, &curve), S_OK);
    _tagPoint_i pts[] = {{0, 0}, {10, 10}, {0, 10}};
    curve->CreatePolyline(pts, 3, nullptr);
    Ref<IDrawing> d;
    curve.As(&d.p);
    _tagAARect_i mirrored{10, 0, 0, 10};
    d->SetBox(&mirrored);
    EXPECT_EQ(d->get_FlipX(), S_OK);
    _tagAARect_i box{};
    d->GetBox(&box);
    EXPECT_EQ(box.Xmin, 10);
    EXPECT_EQ(box.Xmax, 0);
    // Each x becomes 10 - x and y stays: (0,0) goes to (10,0), (10,10) to (0,10) and (0,10) to
    // (10,10). GetBox keeps the reversed edges, which is how the flip stays visible.
    EXPECT_EQ(Outline(d), (std::vector<std::string>{"M 10,0", "L 0,10 1", "L 10,10 1"}));
    _tagAARect_i plain{0, 0, 10, 10};
    d->SetBox(&plain);
    EXPECT_EQ(d->get_FlipX(), S_FALSE);

    Ref<ICurve2> wide;
    ASSERT_EQ(Create(CLSID_Curve, &wide), S_OK);
    wide->CreateRectangle3(0, 0, 40, 20, nullptr);
    Ref<IDrawing> w;
    wide.As(&w.p);
    w->SetRotationA(90);
    _tagAARect_i anchor{};
    w->get_MSAnchor(&anchor);
    // At 90 degrees the anchor swaps width and height around the centre (20,10): 20 - 10 = 10 for
    // Xmin and 10 - 20 = -10 for Ymin.
    EXPECT_NEAR(anchor.Xmin, 10, 1e-4);
    EXPECT_NEAR(anchor.Ymin, -10, 1e-4);
}

TEST_F(Curves, SubpathObjectsAreSharedAndOutliveNothing)
{
    Ref<ICurve> curve;
    ASSERT_EQ(Create(CLSID_Curve, &curve), S_OK);
    Ref<ISubpath> a, b;
    ASSERT_EQ(curve->CreateSubpath(0, 0, &a), S_OK);
    ASSERT_EQ(curve->get_Subpath(0, &b), S_OK);
    EXPECT_EQ(a.p, b.p);
    a->AppendLineSegment1(10, 0, 1);
    a->AppendBezierSegment4(10, 10, 12, 2, 12, 8, 1);
    a->AppendLineSegment1(0, 0, 1);
    a->Close(1);
    Ref<ISubpath2> two;
    ASSERT_EQ(a.As(&two.p), S_OK);
    EXPECT_EQ(two->IsClosed(), S_OK);
    LONG nodes = 0;
    a->get_NodeCount(&nodes);
    // The start and three segment ends make four positions, but the last one falls on the start of
    // the closed path and is not counted twice.
    EXPECT_EQ(nodes, 3);
    ISubpath* none = nullptr;
    EXPECT_EQ(curve->get_Subpath(1, &none), E_INVALIDARG);
    curve->Clear();
    // The element is gone: the object says so instead of touching freed records.
    EXPECT_EQ(a->AppendLineSegment1(1, 1, 1), E_FAIL);
    EXPECT_EQ(two->IsClosed(), E_FAIL);
    // Combining a curve with itself copies what it had.
    curve->CreateSubpath(0, 0, nullptr);
    ASSERT_EQ(curve->CombineWith(curve), S_OK);
    LONG count = 0;
    curve->get_SubpathCount(&count);
    // The single subpath is copied once, giving two. Appending to the list while reading it must
    // not pick up the new copy again.
    EXPECT_EQ(count, 2);
}

TEST_F(Curves, EngineBuildersDrawIntoACurve)
{
    Ref<IDrawing> d;
    ASSERT_EQ(Create(CLSID_Curve, &d), S_OK);
    qvo::shp::imp::v11::C_cgbuild b;
    b.set_attribute("path", "m0,0l21600,0,21600,21600xe");
    EXPECT_EQ(b.build(d, {0, 0, 100, 50}), 0);
    Ref<ICurve> curve;
    d.As(&curve.p);
    LONG n = 0;
    curve->get_SubpathCount(&n);
    EXPECT_GE(n, 1);
    _tagAARect_i box{};
    d->GetBox(&box);
    // The path is written in units up to 21600, yet the curve's box ends at 100, the right edge
    // passed to build.
    EXPECT_EQ(box.Xmax, 100);
}

TEST_F(Curves, SegmentAndNodeObjects)
{
    Ref<ICurve2> curve;
    ASSERT_EQ(Create(CLSID_Curve, &curve), S_OK);
    _tagPoint_i pts[] = {{0, 0}, {10, 0}, {20, 10}};
    curve->CreatePolyline(pts, 3, nullptr);
    Ref<INode> node, again;
    ASSERT_EQ(curve->get_Node(1, &node), S_OK);
    ASSERT_EQ(curve->get_Node(1, &again), S_OK);
    EXPECT_EQ(node.p, again.p);
    INode* none = nullptr;
    EXPECT_EQ(curve->get_Node(3, &none), E_INVALIDARG);
    Ref<INode> start;
    curve->get_Node(0, &start);
    ICurveSegment* noSeg = nullptr;
    EXPECT_EQ(start->get_PrevSegment(&noSeg), S_FALSE);
    ASSERT_EQ(node->put_Type(2), S_OK);
    Ref<ICurveSegment> in, out;
    node->get_PrevSegment(&in);
    node->get_NextSegment(&out);
    _tagPoint_i c{};
    out->get_StartControl(&c);
    // The handle after the node is 0.35 of the next segment: (10,0) plus 0.35 * (10,10) gives
    // (13.5,3.5). The handle before it points the opposite way but takes its length from its own
    // segment, 0.35 * 10 = 3.5, hence the division by the square root of 2.
    EXPECT_NEAR(c.x, 13.5, 1e-4);
    EXPECT_NEAR(c.y, 3.5, 1e-4);
    in->get_EndControl(&c);
    EXPECT_NEAR(c.x, 10 - 3.5 / std::sqrt(2.0f), 1e-3);
    EXPECT_NEAR(c.y, -3.5 / std::sqrt(2.0f), 1e-3);
    ASSERT_EQ(node->put_Type(3), S_OK);
    in->get_EndControl(&c);
    // Type 3 makes the handles equal in length as well: mirroring (13.5,3.5) through the node
    // (10,0) gives (6.5,-3.5).
    EXPECT_NEAR(c.x, 6.5, 1e-4);
    EXPECT_NEAR(c.y, -3.5, 1e-4);
    Ref<INode> last;
    curve->get_Node(2, &last);
    _tagPoint_i p{1, 1};
    // The last node of an open path has no following segment to carry the control, so the call
    // reports S_FALSE and not an error.
    EXPECT_EQ(last->put_NextControl(&p), S_FALSE);

    Ref<ICurveSegment> seg;
    curve->get_Segment(0, &seg);
    LONG kind = 9;
    seg->get_Type(&kind);
    EXPECT_EQ(kind, 1);
    seg->put_Type(0);
    seg->get_Type(&kind);
    EXPECT_EQ(kind, 0);
    LONG index = 0;
    last->get_Index(&index);
    EXPECT_EQ(index, 2);
    curve->Clear();
    // Clear invalidates segment and node objects as well. The references remain valid to call, but
    // each access must check its result.
    EXPECT_EQ(seg->get_Type(&kind), E_FAIL);
    EXPECT_EQ(node->get_Pos(&p), E_FAIL);
}
