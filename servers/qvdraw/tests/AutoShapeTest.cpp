/*
 * Checks the auto shape object through its COM interfaces: its defaults, geometry, adjust values,
 * handles, connection sites, path data, hit tests and cloning. Most tests follow one path: create
 * a shape, set its type, set its box, then draw it into a recording graphics object and compare
 * the recorded path commands as text. Adjust values are written to the shape's own attribute set
 * and reach the geometry through DoAttributeSet with option 1, while option 2 reads the present
 * values out into a new set. The expected numbers depend on the box, so changing a box means
 * working them out again.
 */
#include "servers/qvdraw/tests/RecordingGraphics.h"
#include "servers/qvdraw/tests/ServerFixture.h"

#include "platform/com/OleAuto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace qvdraw_test;

namespace {

// Plays the connector at the other end of a connection and records what the shape tells it. The
// reference counts are fixed because instances live on the stack, so a test must end the
// connection or destroy the shape before the instance goes.
class Advise final : public IConnectionAdvise {
public:
    std::vector<DWORD> disconnected;
    std::vector<std::pair<_tagPoint_i, DWORD>> moved;
    STDMETHOD(QueryInterface)(REFIID, void** pp) override
    {
        *pp = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(OnSitePointChanged)(_tagPoint_i* Pt, DWORD cookie) override
    {
        moved.emplace_back(*Pt, cookie);
        return S_OK;
    }
    STDMETHOD(OnDisconnect)(DWORD cookie) override
    {
        disconnected.push_back(cookie);
        return S_OK;
    }
    STDMETHOD(OnToolDraw)(IGraphics*) override { return S_OK; }
};

// Draws the shape and keeps only the move, line, curve and close commands. The space in each
// prefix matters: without it "C" would also match "ClearPath".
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

} // namespace

using AutoShapes = ServerTest;

TEST_F(AutoShapes, NewShapeDefaultsAndInterfaces)
{
    Ref<IDrawing> shape;
    ASSERT_EQ(Create(CLSID_AutoShape, &shape), S_OK);
    LONG type = 0;
    EXPECT_EQ(shape->get_ShapeType(&type), S_OK);
    // Until a type is set the shape reports -1.
    EXPECT_EQ(type, -1);
    _tagAARect_i box{};
    shape->GetBox(&box);
    EXPECT_FLOAT_EQ(box.Xmax, 0.9f);
    // The flip state is given by the result code itself: S_OK for mirrored, S_FALSE for not.
    EXPECT_EQ(shape->get_FlipX(), S_FALSE);
    LONG_PTR kind = 0;
    EXPECT_EQ(shape->GetType(&kind), S_OK);
    EXPECT_EQ(kind, 3);
    INT z = 0;
    EXPECT_EQ(shape->get_Zorder(&z), S_OK);
    EXPECT_EQ(z, -1);
    // Interfaces an auto shape must refuse. They are asked for here so that adding one by accident
    // shows up.
    for (const IID& iid : {qvcom::uuid_of<IPersistStream>(), qvcom::uuid_of<IConnector>(), IID_IDispatch}) {
        IUnknown* unk = nullptr;
        EXPECT_EQ(shape->QueryInterface(iid, reinterpret_cast<void**>(&unk)), E_NOINTERFACE);
    }
    Ref<ISupportErrorInfo> errors;
    ASSERT_EQ(shape.As(&errors.p), S_OK);
    // The shape has the error-info interface but reports no rich errors for IDrawing.
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(qvcom::uuid_of<IDrawing>()), S_FALSE);
    Ref<ISpecifyPropertyPages> pages;
    ASSERT_EQ(shape.As(&pages.p), S_OK);
    CAUUID list{};
    ASSERT_EQ(pages->GetPages(&list), S_OK);
    EXPECT_EQ(list.cElems, 9u);
    EXPECT_EQ(list.pElems[0], qvcom::ParseGuidLiteral("93AC49FE-71C3-467D-A654-64A95F7D8337"));
    // The array inside the structure belongs to the caller, who must free it.
    CoTaskMemFree(list.pElems);
}

TEST_F(AutoShapes, DrawSequenceWithMirrorColumnAndSinkHooks)
{
    Ref<IDrawing> shape;
    ASSERT_EQ(Create(CLSID_AutoShape, &shape), S_OK);
    shape->put_ShapeType(1);
    // Xmin is 10 and Xmax is 0: exchanged ends are how a box says that the shape is mirrored in x.
    _tagAARect_i box{10, 0, 0, 5};
    shape->SetBox(&box);
    EXPECT_EQ(shape->get_FlipX(), S_OK);
    EXPECT_EQ(shape->get_FlipY(), S_FALSE);
    RecordingGraphics g;
    ASSERT_EQ(shape->Draw(&g), S_OK);
    ASSERT_EQ(g.modified.size(), 1u);
    // The third column of the matrix carries the mirror signs, -1 for x and 1 for y.
    EXPECT_EQ(g.modified[0].M[0][2], -1.0f);
    EXPECT_EQ(g.modified[0].M[1][2], 1.0f);
    // The order is part of the check. The transform is pushed before the attributes and popped
    // after them, so a draw leaves the graphics object as it found it. The path starts at 10,0,
    // because the outline follows the exchanged ends of the box.
    const std::vector<std::string> expected = {
        "PushTransform", "GetTransform", "ModifyTransform 1", "GetTransform", "PushAttributes", "SetAttributes",
        "ClearPath", "ClearPath", "AddPath set", "M 10,0", "L 0,0 1", "L 0,5 1", "L 10,5 1", "L 10,0 1", "Z",
        "Draw", "ClearPath", "PopAttributes", "PopTransform"};
    EXPECT_EQ(g.calls, expected);
}

TEST_F(AutoShapes, OutBoxUnderAQuarterTurn)
{
    Ref<IDrawing> shape;
    ASSERT_EQ(Create(CLSID_AutoShape, &shape), S_OK);
    _tagAARect_i box{0, 0, 10, 20};
    shape->SetBox(&box);
    shape->SetRotationA(90);
    _tagAARect_i out{};
    ASSERT_EQ(shape->GetOutBox(&out), S_OK);
    // The 10 by 20 box turns about its centre (5, 10), so its half sizes change places: x is 5 ±
    // 10 and y is 10 ± 5.
    EXPECT_NEAR(out.Xmin, -5, 1e-4);
    EXPECT_NEAR(out.Ymin, 5, 1e-4);
    EXPECT_NEAR(out.Xmax, 15, 1e-4);
    EXPECT_NEAR(out.Ymax, 15, 1e-4);
    float angle = 0;
    shape->GetRotationA(&angle);
    EXPECT_NEAR(angle, 90, 1e-4);

    _tagAARect_i wide{0, 0, 40, 20};
    shape->SetBox(&wide);
    shape->SetRotationA(90);
    _tagAARect_i anchor{};
    shape->get_MSAnchor(&anchor);
    // At a quarter turn the anchor is the box with width and height exchanged about the same
    // centre. 40 by 20 around (20, 10) gives x from 10 to 30 and y from -10 to 30.
    EXPECT_NEAR(anchor.Xmin, 10, 1e-4);
    EXPECT_NEAR(anchor.Ymin, -10, 1e-4);
    EXPECT_NEAR(anchor.Xmax, 30, 1e-4);
    EXPECT_NEAR(anchor.Ymax, 30, 1e-4);
}

TEST_F(AutoShapes, AdjustValuesCrossAsAttributes)
{
    Ref<IDrawing> shape;
    ASSERT_EQ(Create(CLSID_AutoShape, &shape), S_OK);
    ASSERT_EQ(shape->put_ShapeType(2), S_OK);
    _tagAARect_i box{0, 0, 200, 100};
    shape->SetBox(&box);
    Ref<IAttributeSet> out;
    ASSERT_EQ(shape->DoAttributeSet(2, &out), S_OK);
    LONG_PTR v = 0;
    EXPECT_EQ(out->GetAttribute1(327, &v), S_OK);
    // Adjust values count in 21600ths of the shorter side. 3607 / 21600 * 100 is about 16.7, which
    // is where the handle is found below.
    EXPECT_EQ(v, 3607);
    EXPECT_EQ(shape->DoAttributeSet(2, nullptr), E_INVALIDARG);

    Ref<IDrawingCtrls> ctrls;
    ASSERT_EQ(shape.As(&ctrls.p), S_OK);
    double x = 0, y = 0;
    ctrls->GetCtrlPos(0, 0, &x, &y);
    EXPECT_NEAR(x, 16.7, 1e-3);
    EXPECT_EQ(y, 0);
    // 80 on a shorter side of 100 would be 17280, so the value is held at its limit of 10800, half
    // of the side.
    ctrls->SetCtrlPos(0, 0, 80, 0);
    Ref<IAttributeSet> clamped;
    shape->DoAttributeSet(2, &clamped);
    clamped->GetAttribute1(327, &v);
    EXPECT_EQ(v, 10800);

    // Applying a set: 0x101 acts as 1.
    Ref<IAttributeSet> own;
    shape->GetAttributes(&own);
    // With a corner radius of 0 the outline must begin exactly in the corner of the box.
    own->SetAttribute(327, 0);
    ASSERT_EQ(shape->DoAttributeSet(0x101, nullptr), S_OK);
    const std::vector<std::string> square = Outline(shape);
    ASSERT_FALSE(square.empty());
    EXPECT_EQ(square.front(), "M 0,0");
}

TEST_F(AutoShapes, PresetTypesDrawTheirDefinitions)
{
    struct Row {
        LONG type;
        std::vector<std::string> outline;
    } rows[] = {
        {1, {"M 0,0", "L 30,0 1", "L 30,20 1", "L 0,20 1", "L 0,0 1", "Z"}},
        {5, {"M 0,20", "L 15,0 1", "L 30,20 1", "L 0,20 1", "Z"}},
        {4, {"M 0,10", "L 15,0 1", "L 30,10 1", "L 15,20 1", "L 0,10 1", "Z"}},
    };
    // The box is wider than high, so an exchange of the two sizes would show in the coordinates.
    for (const Row& r : rows) {
        Ref<IDrawing> shape;
        ASSERT_EQ(Create(CLSID_AutoShape, &shape), S_OK);
        ASSERT_EQ(shape->put_ShapeType(r.type), S_OK);
        _tagAARect_i box{0, 0, 30, 20};
        shape->SetBox(&box);
        EXPECT_EQ(Outline(shape), r.outline) << "type " << r.type;
    }
}

// The definitions are read through the XML reader's class. A shape drawn while that class is not
// registered (a store before its first registration) finds none, and the next shape, drawn once
// it is registered, finds them.
TEST_F(AutoShapes, PresetsAreReadAgainAfterAReadWithoutTheXmlReader)
{
    // Copied into a string because the pointer getenv returns may not survive the setenv below.
    const std::string registered = std::getenv("QV_CONFIG_DIR");
    // An empty configuration directory. Only the drawing server is registered in it, so the XML
    // reader's class cannot be found there.
    const std::filesystem::path bare = s_dir.string() + "-bare";
    std::filesystem::create_directories(bare);
    ::setenv("QV_CONFIG_DIR", bare.c_str(), 1);
    auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(s_module, "DllRegisterServer"));
    ASSERT_EQ(reg(), S_OK); // the drawing server only
    _tagAARect_i box{0, 0, 30, 20};
    {
        Ref<IDrawing> early;
        ASSERT_EQ(Create(CLSID_AutoShape, &early), S_OK);
        ASSERT_EQ(early->put_ShapeType(5), S_OK);
        early->SetBox(&box);
        // What it draws does not matter. The call is there to make the server try to read the
        // definitions and fail, and that failure must not be remembered.
        Outline(early);
    }
    ::setenv("QV_CONFIG_DIR", registered.c_str(), 1);
    // Removed only after the setting points back to the registered store.
    std::filesystem::remove_all(bare);
    Ref<IDrawing> shape;
    ASSERT_EQ(Create(CLSID_AutoShape, &shape), S_OK);
    ASSERT_EQ(shape->put_ShapeType(5), S_OK);
    shape->SetBox(&box);
    EXPECT_EQ(Outline(shape), (std::vector<std::string>{"M 0,20", "L 15,0 1", "L 30,20 1", "L 0,20 1", "Z"}));
}

TEST_F(AutoShapes, PresetAdjustValuesCrossThroughTheRows)
{
    Ref<IDrawing> arrow;
    ASSERT_EQ(Create(CLSID_AutoShape, &arrow), S_OK);
    ASSERT_EQ(arrow->put_ShapeType(13), S_OK); // rightArrow: two adjust values with rows both ways
    _tagAARect_i box{0, 0, 200, 100};
    arrow->SetBox(&box);
    Ref<IAttributeSet> out;
    ASSERT_EQ(arrow->DoAttributeSet(2, &out), S_OK);
    LONG_PTR a0 = 0, a1 = 0;
    EXPECT_EQ(out->GetAttribute1(327, &a0), S_OK);
    EXPECT_EQ(out->GetAttribute1(328, &a1), S_OK);
    EXPECT_EQ(out->GetAttribute1(329, &a1), S_FALSE);
    // Read again because the failed lookup of 329 overwrote a1 with -1.
    out->GetAttribute1(328, &a1);
    EXPECT_EQ(a0, 10800); // guide adj2 50000 through the export row solved for it
    EXPECT_EQ(a1, 5400);  // guide adj1 50000
    Ref<IAttributeSet> own;
    arrow->GetAttributes(&own);
    own->SetAttribute(328, 0); // a shaft of full height
    arrow->DoAttributeSet(1, nullptr);
    Ref<IAttributeSet> back;
    arrow->DoAttributeSet(2, &back);
    back->GetAttribute1(328, &a1);
    EXPECT_EQ(a1, 0);
    // With the shaft as high as the box, its upper left corner falls on the box's own corner, so
    // the outline starts at 0,0.
    const std::vector<std::string> outline = Outline(arrow);
    ASSERT_FALSE(outline.empty());
    EXPECT_EQ(outline[0], "M 0,0");

    Ref<IConnectionSites> sites;
    ASSERT_EQ(arrow.As(&sites.p), S_OK);
    LONG n = 0;
    sites->Count(&n);
    EXPECT_EQ(n, 4);
    Ref<IDrawingCtrls> ctrls;
    arrow.As(&ctrls.p);
    ctrls->GetCtrlCount(&n);
    EXPECT_EQ(n, 2);
}

// A type number the server has no shape for is kept and reported as given. Only the drawing falls
// back to type 1.
TEST_F(AutoShapes, TypesWithoutAKindDrawLikeTypeOne)
{
    std::vector<std::vector<std::string>> outlines;
    for (LONG type : {1, 75, 4321}) {
        Ref<IDrawing> shape;
        ASSERT_EQ(Create(CLSID_AutoShape, &shape), S_OK);
        ASSERT_EQ(shape->put_ShapeType(type), S_OK);
        _tagAARect_i box{0, 0, 30, 20};
        shape->SetBox(&box);
        LONG got = 0;
        shape->get_ShapeType(&got);
        EXPECT_EQ(got, type);
        outlines.push_back(Outline(shape));
    }
    EXPECT_EQ(outlines[0], outlines[1]);
    EXPECT_EQ(outlines[0], outlines[2]);
}

TEST_F(AutoShapes, PathDataOfARectangle)
{
    Ref<IDrawing> shape;
    ASSERT_EQ(Create(CLSID_AutoShape, &shape), S_OK);
    _tagAARect_i box{0, 0, 10, 10};
    shape->put_ShapeType(1);
    shape->SetBox(&box);
    Ref<IDrawingPathData> data;
    ASSERT_EQ(shape.As(&data.p), S_OK);
    BYTE* block = nullptr;
    ASSERT_EQ(data->GetPathData(&block), S_OK);
    INT32 count = 0;
    // The block starts with the number of points. The bounds follow as doubles, with xmax at byte
    // 24, and the points start at byte 40.
    std::memcpy(&count, block, 4);
    ASSERT_EQ(count, 5);
    std::vector<INT32> kinds;
    for (int i = 0; i < count; ++i) {
        INT32 k = 0;
        // A record takes 24 bytes and has its kind at byte 16, so the kind of the last one (i = 4)
        // is at 40 + 96 + 16 = 152.
        std::memcpy(&k, block + 40 + 24 * i + 16, 4);
        kinds.push_back(k);
    }
    // 0 starts the figure and 1 is a line. The last line carries 0x10 as well, which closes the
    // figure, so there is no separate record for closing.
    EXPECT_EQ(kinds, (std::vector<INT32>{0, 1, 1, 1, 0x11}));
    double xmax = 0;
    std::memcpy(&xmax, block + 24, 8);
    EXPECT_EQ(xmax, 10.0);
    // The block belongs to the caller and is freed with the COM allocator.
    CoTaskMemFree(block);
    EXPECT_EQ(data->GetPathData(nullptr), E_INVALIDARG);
}

TEST_F(AutoShapes, ConnectionsAndTypeChanges)
{
    Ref<IDrawing> shape;
    ASSERT_EQ(Create(CLSID_AutoShape, &shape), S_OK);
    shape->put_ShapeType(2);
    _tagAARect_i box{0, 0, 100, 50};
    shape->SetBox(&box);
    Ref<IConnectionSites> sites;
    ASSERT_EQ(shape.As(&sites.p), S_OK);
    LONG n = 0;
    sites->Count(&n);
    EXPECT_EQ(n, 4);
    _tagPoint_i p{};
    sites->GetSitePoint(1, &p);
    EXPECT_EQ(p.x, 0);
    // Site 1 is the middle of the left side: half of the height of 50.
    EXPECT_EQ(p.y, 25);
    Advise a, b;
    DWORD c1 = 0, c2 = 0;
    sites->Connect(1, &a, &c1);
    sites->Connect(0, &b, &c2);
    EXPECT_NE(c1, c2);
    // A small move keeps the geometry but still tells the connectors.
    _tagAARect_i nudged{0, 0, 100.05f, 50};
    shape->SetBox(&nudged);
    EXPECT_EQ(a.moved.size(), 1u);
    // Setting the type the shape already has must leave its connections alone.
    EXPECT_EQ(shape->put_ShapeType(2), S_OK);
    EXPECT_TRUE(a.disconnected.empty());
    sites->Disconnect(c1);
    EXPECT_EQ(a.disconnected, (std::vector<DWORD>{c1}));
    EXPECT_TRUE(b.disconnected.empty());
    // A real change of type ends the connections that are left, since the sites are no longer the
    // same ones. It also lets go of b, which is destroyed before the shape at the end of the test.
    shape->put_ShapeType(3);
    EXPECT_EQ(b.disconnected, (std::vector<DWORD>{c2}));
    sites->Count(&n);
    EXPECT_EQ(n, 8);
    sites->GetSitePoint(0, &p);
    // Half of 100.05: the new type's sites are computed from the nudged box, although the small
    // move itself had kept the old geometry.
    EXPECT_NEAR(p.x, 50.025, 1e-3);
    EXPECT_NEAR(p.y, 0, 1e-3);
}

TEST_F(AutoShapes, CloneKeepsTypeAdjustsAndBoxWithANewId)
{
    Ref<IDrawing> shape;
    ASSERT_EQ(Create(CLSID_AutoShape, &shape), S_OK);
    shape->put_ShapeType(16);
    _tagAARect_i box{5, 5, 65, 45};
    shape->SetBox(&box);
    Ref<IAttributeSet> own;
    shape->GetAttributes(&own);
    own->SetAttribute(327, 10000);
    // Applied before cloning, so that the copy is made from a shape whose geometry already uses
    // the changed value.
    shape->DoAttributeSet(1, nullptr);
    Ref<IDrawing> copy;
    ASSERT_EQ(shape->Clone(&copy), S_OK);
    LONG type = 0;
    copy->get_ShapeType(&type);
    EXPECT_EQ(type, 16);
    Ref<IAttributeSet> a, b;
    shape->DoAttributeSet(2, &a);
    copy->DoAttributeSet(2, &b);
    LONG_PTR va = 0, vb = 0;
    a->GetAttribute1(327, &va);
    b->GetAttribute1(327, &vb);
    EXPECT_EQ(va, vb);
    EXPECT_EQ(Outline(shape), Outline(copy));
    LONG_PTR ida = 0, idb = 0;
    shape->GetId(&ida);
    copy->GetId(&idb);
    // The ids must differ, or the two shapes could not be told apart.
    EXPECT_NE(ida, idb);
}

TEST_F(AutoShapes, ControlPointsFollowTheHandles)
{
    Ref<IDrawing> shape;
    ASSERT_EQ(Create(CLSID_AutoShape, &shape), S_OK);
    shape->put_ShapeType(2);
    _tagAARect_i box{0, 0, 200, 100};
    shape->SetBox(&box);
    Ref<IControlPoints> points;
    ASSERT_EQ(shape->GetControlPoints(&points), S_OK);
    LONG n = 0;
    points->Count(&n);
    EXPECT_EQ(n, 1);
    VARIANT index;
    VariantInit(&index);
    // The collection takes a 16-bit index only. The same position given as VT_I4 is refused at the
    // end of this test.
    index.vt = VT_I2;
    index.iVal = 0;
    Ref<IControlPoint> a, b;
    ASSERT_EQ(points->Item(index, &a), S_OK);
    ASSERT_EQ(points->Item(index, &b), S_OK);
    // Asking twice for one index gives the same object, so a caller can compare control points by
    // pointer.
    EXPECT_EQ(a.p, b.p);
    float x = 0, y = 0;
    a->get_Pos(&x, &y);
    EXPECT_NEAR(x, 16.7f, 1e-3);
    // Moving the control point moves the shape's handle: 40 of the shorter side of 100 is 0.4 *
    // 21600 = 8640, with a little room for rounding.
    a->put_Pos(40, 0);
    Ref<IAttributeSet> out;
    shape->DoAttributeSet(2, &out);
    LONG_PTR v = 0;
    out->GetAttribute1(327, &v);
    EXPECT_NEAR(double(v), 0.4 * 21600, 2);
    INT type = 0;
    a->get_Type(&type);
    EXPECT_EQ(type, 1);
    // There is one handle, so index 1 is already past the end.
    index.iVal = 1;
    IControlPoint* none = nullptr;
    EXPECT_EQ(points->Item(index, &none), E_INVALIDARG);
    index.vt = VT_I4;
    index.lVal = 0;
    EXPECT_EQ(points->Item(index, &none), E_INVALIDARG);
    // A type with more handles grows the collection on Count.
    shape->put_ShapeType(1);
    // Type 1 has no handles, and Count follows the change of type from 1 to 0.
    points->Count(&n);
    EXPECT_EQ(n, 0);
}

TEST_F(AutoShapes, HitsItsOutlineAndInterior)
{
    Ref<IDrawing> shape;
    ASSERT_EQ(Create(CLSID_AutoShape, &shape), S_OK);
    shape->put_ShapeType(1);
    _tagAARect_i box{0, 0, 100, 50};
    shape->SetBox(&box);
    Ref<IAttributeSet> own;
    shape->GetAttributes(&own);
    own->SetAttribute(443, 1);
    own->SetAttribute(1000, 2);
    // The middle of the shape gives 2, a point half a unit inside the left edge gives 1 for the
    // outline, and a point outside gives 0. A miss is still S_OK, so the caller must look at the
    // value.
    for (auto [x, y, expected] : {std::tuple{50.0f, 25.0f, 2UL}, {0.5f, 25.0f, 1UL}, {150.0f, 25.0f, 0UL}}) {
        _tagPoint_i p{x, y};
        ULONG hit = 9;
        ASSERT_EQ(shape->QueryHitPoint(&p, 1, &hit), S_OK);
        EXPECT_EQ(hit, expected);
    }
}

TEST_F(AutoShapes, EnumeratesTheConnectionsOfASite)
{
    Advise a, b, c; // outlive the shape, which tells them when it goes
    Ref<IDrawing> shape;
    ASSERT_EQ(Create(CLSID_AutoShape, &shape), S_OK);
    Ref<IConnectionSites> sites;
    ASSERT_EQ(shape.As(&sites.p), S_OK);
    DWORD k = 0;
    sites->Connect(2, &a, &k);
    // Connected between the two others at a different site, to show that the enumerator filters by
    // site and otherwise keeps the order of connecting.
    sites->Connect(5, &b, &k);
    sites->Connect(2, &c, &k);
    Ref<IEnumSiteConnections> e;
    ASSERT_EQ(sites->EnumConnections(2, &e), S_OK);
    IConnectionAdvise* got[3] = {};
    ULONG n = 0;
    // Site 2 has two connections, so asking for three returns a and c with S_FALSE.
    EXPECT_EQ(e->Next(3, got, &n), S_FALSE);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(got[0], &a);
    EXPECT_EQ(got[1], &c);
    EXPECT_EQ(e->Next(1, got, &n), S_FALSE);
    e->Reset();
    EXPECT_EQ(e->Next(1, got, &n), S_OK);
    EXPECT_EQ(e->Next(1, got, &n), S_OK);
    EXPECT_EQ(e->Next(1, got, &n), S_FALSE);
    Ref<IEnumSiteConnections> all;
    // Site -1 stands for no filter, and b then appears between a and c.
    ASSERT_EQ(sites->EnumConnections(-1, &all), S_OK);
    EXPECT_EQ(all->Next(3, got, &n), S_OK);
    EXPECT_EQ(got[1], &b);
    EXPECT_EQ(all->Clone(nullptr), E_NOTIMPL);
}

TEST_F(AutoShapes, FrustumFacesAndScales)
{
    Ref<IDrawing> box;
    ASSERT_EQ(Create(CLSID_AutoShape, &box), S_OK);
    box->put_ShapeType(207);
    _tagAARect_i b{0, 0, 100, 50};
    box->SetBox(&b);
    // The three visible faces are recorded one after the other, six commands each: the right side,
    // the top and the front. The depth of 20 moves the back edges right and up, so the outline
    // leaves the box at y = -20.
    EXPECT_EQ(Outline(box), (std::vector<std::string>{"M 80,50", "L 100,30 1", "L 100,-20 1", "L 80,0 1", "L 80,50 1",
                                                      "Z", "M 0,0", "L 80,0 1", "L 100,-20 1", "L 20,-20 1",
                                                      "L 0,0 1", "Z", "M 0,0", "L 0,50 1", "L 80,50 1", "L 80,0 1",
                                                      "L 0,0 1", "Z"}));
    Ref<IAttributeSet> own;
    box->GetAttributes(&own);
    own->SetAttribute(327, 10800);
    // Attribute 329 set to 1 drops one face, leaving 2 * 6 = 12 of the 18 commands.
    own->SetAttribute(329, 1);
    box->DoAttributeSet(1, nullptr);
    Ref<IAttributeSet> out;
    box->DoAttributeSet(2, &out);
    LONG_PTR v = 0;
    out->GetAttribute1(327, &v);
    EXPECT_EQ(v, 10800);
    out->GetAttribute1(329, &v);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(Outline(box).size(), 12u); // the top face is hidden

    Ref<IDrawing> cylinder;
    ASSERT_EQ(Create(CLSID_AutoShape, &cylinder), S_OK);
    cylinder->put_ShapeType(205);
    cylinder->SetBox(&b);
    const std::vector<std::string> round = Outline(cylinder);
    int cubics = 0;
    for (const std::string& c : round)
        cubics += c[0] == 'C';
    EXPECT_EQ(cubics, 5 + 5 + 4); // two half arcs of five pieces each, the top ellipse of four
}

TEST_F(AutoShapes, BlockArcAdjustForms)
{
    Ref<IDrawing> arc;
    ASSERT_EQ(Create(CLSID_AutoShape, &arc), S_OK);
    arc->put_ShapeType(95);
    _tagAARect_i box{0, 0, 100, 100};
    arc->SetBox(&box);
    Ref<IAttributeSet> out;
    arc->DoAttributeSet(2, &out);
    LONG_PTR v = 0;
    out->GetAttribute1(327, &v);
    EXPECT_EQ(v, -11796480); // -180 degrees in 16.16
    out->GetAttribute1(328, &v);
    EXPECT_EQ(v, 5400);
    const std::vector<std::string> outline = Outline(arc);
    ASSERT_FALSE(outline.empty());
    // The arc starts at 180 degrees, which is the left end of the circle around (50, 50).
    EXPECT_EQ(outline.front(), "M 0,50"); // the upper half ring starts on the left
    EXPECT_EQ(outline.back(), "Z");
}

TEST_F(AutoShapes, BracesArcsAndCircularArrows)
{
    Ref<IDrawing> brace;
    ASSERT_EQ(Create(CLSID_AutoShape, &brace), S_OK);
    brace->put_ShapeType(186);
    _tagAARect_i box{0, 0, 100, 50};
    brace->SetBox(&box);
    const std::vector<std::string> b = Outline(brace);
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b[0], "M 8.3,0");
    EXPECT_NE(std::find(b.begin(), b.end(), "C 0,25 1"), b.end()); // the left tip
    EXPECT_NE(std::find(b.begin(), b.end(), "C 100,25 1"), b.end()); // the right tip

    Ref<IDrawing> arc;
    ASSERT_EQ(Create(CLSID_AutoShape, &arc), S_OK);
    arc->put_ShapeType(19);
    arc->SetBox(&box);
    Ref<IAttributeSet> out;
    arc->DoAttributeSet(2, &out);
    LONG_PTR v = 0;
    out->GetAttribute1(327, &v);
    EXPECT_EQ(v, -1179648);
    out->GetAttribute1(329, &v);
    EXPECT_EQ(v, 21600);
    int cubics = 0;
    for (const std::string& c : Outline(arc))
        cubics += c[0] == 'C';
    EXPECT_EQ(cubics, 4);
    Ref<IDrawingCtrls> ctrls;
    arc.As(&ctrls.p);
    double hx = 0, hy = 0;
    ctrls->GetCtrlPos(1, 0, &hx, &hy);
    ctrls->SetCtrlPos(1, 0, 50, 50); // the end dragged to the centre's bottom side changes the box
    _tagAARect_i after{};
    arc->GetBox(&after);
    // Asks only that some side of the box moved. Which one depends on the handle's geometry and is
    // left open.
    EXPECT_FALSE(after.Xmin == box.Xmin && after.Xmax == box.Xmax && after.Ymin == box.Ymin && after.Ymax == box.Ymax);

    Ref<IDrawing> arrow;
    ASSERT_EQ(Create(CLSID_AutoShape, &arrow), S_OK);
    arrow->put_ShapeType(99);
    arrow->SetBox(&box);
    Ref<IConnectionSites> sites;
    arrow.As(&sites.p);
    LONG n = 0;
    sites->Count(&n);
    // This type has seven sites, against the four and eight of the types tested above.
    EXPECT_EQ(n, 7);
    const std::vector<std::string> a = Outline(arrow);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.back(), "Z");
}
