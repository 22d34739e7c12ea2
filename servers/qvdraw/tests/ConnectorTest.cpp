/*
 * Drives connector drawings through their COM interfaces and checks the route they draw, first
 * free, then with one end attached to a shape, then with both. Route draws the connector into a
 * RecordingGraphics and keeps the path calls, so the tests compare geometry as strings. Attaching
 * an end takes two calls in order: Connect on the shape's sites object yields a cookie for the
 * connector's advise interface, and Connect on the connector then takes the same site number, that
 * sites object and the cookie.
 */
#include "servers/qvdraw/tests/RecordingGraphics.h"
#include "servers/qvdraw/tests/ServerFixture.h"

#include "platform/com/OleAuto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvdraw_test;

namespace {

// Keeps entries by prefix, so transform and attribute calls never reach the comparison. The
// trailing 1 of an L or C entry stays in the string and has to be part of the expected text.
std::vector<std::string> Route(IDrawing* d)
{
    RecordingGraphics g;
    d->Draw(&g);
    std::vector<std::string> out;
    for (const std::string& c : g.calls)
        if (c.rfind("M ", 0) == 0 || c.rfind("L ", 0) == 0 || c.rfind("C ", 0) == 0)
            out.push_back(c);
    return out;
}

} // namespace

using Connectors = ServerTest;

TEST_F(Connectors, NewConnectorIsAnUnfilledElbow)
{
    Ref<IDrawing> d;
    ASSERT_EQ(Create(CLSID_Connector, &d), S_OK);
    Ref<IConnector> c;
    ASSERT_EQ(d.As(&c.p), S_OK);
    LONG kind = 0, type = 0;
    c->get_Type(&kind);
    EXPECT_EQ(kind, 1);
    d->get_ShapeType(&type);
    EXPECT_EQ(type, 34);
    // Starts at 9 so that the 0 below proves the call wrote its result even though it returned
    // S_FALSE for a free end.
    ULONG status = 9;
    EXPECT_EQ(c->GetConnectionStatus(0, &status), S_FALSE);
    EXPECT_EQ(status, 0u);
    Ref<IControlPoints> points;
    ASSERT_EQ(d->GetControlPoints(&points), S_OK);
    LONG n = 0;
    points->Count(&n);
    EXPECT_EQ(n, 3);
    // The elbow turns halfway between its ends: from x -50 to x 50 the upright leg stands at x 0.
    EXPECT_EQ(Route(d), (std::vector<std::string>{"M -50,-50", "L 0,-50 1", "L 0,50 1", "L 50,50 1"}));
    Ref<IAttributeSet> set;
    d->GetAttributes(&set);
    LONG_PTR filled = 9;
    set->GetAttribute1(443, &filled);
    EXPECT_EQ(filled, 0);
    LONG_PTR t = 0;
    d->GetType(&t);
    EXPECT_EQ(t, 5);

    c->put_Type(0);
    d->get_ShapeType(&type);
    EXPECT_EQ(type, 32);
    EXPECT_EQ(Route(d), (std::vector<std::string>{"M -50,-50", "L 50,50 1"}));
    c->put_Type(2);
    EXPECT_EQ(Route(d), (std::vector<std::string>{"M -50,-50", "C 0,0 1", "C 50,50 1"}));
    // S_FALSE does not mean the call was ignored: the kind was 2 just before and reads 1
    // afterwards.
    EXPECT_EQ(d->put_ShapeType(33), S_FALSE);
    c->get_Type(&kind);
    EXPECT_EQ(kind, 1);
}

TEST_F(Connectors, FollowsAndReroutesWhenItsShapeMoves)
{
    Ref<IDrawing> shape, conn;
    ASSERT_EQ(Create(CLSID_AutoShape, &shape), S_OK);
    ASSERT_EQ(Create(CLSID_Connector, &conn), S_OK);
    shape->put_ShapeType(1);
    _tagAARect_i box{0, 0, 100, 50};
    shape->SetBox(&box);
    Ref<IConnectionSites> sites;
    ASSERT_EQ(shape.As(&sites.p), S_OK);
    Ref<IConnectionAdvise> advise;
    ASSERT_EQ(conn.As(&advise.p), S_OK);
    Ref<IConnector> c;
    conn.As(&c.p);
    _tagPoint_i far{300, 200};
    c->SetPoint(1, &far);
    DWORD cookie = 0;
    ASSERT_EQ(sites->Connect(3, advise, &cookie), S_OK); // the right middle site
    ASSERT_EQ(c->Connect(0, 3, sites, cookie), S_OK);
    ULONG status = 0;
    EXPECT_EQ(c->GetConnectionStatus(0, &status), S_OK);
    _tagPoint_i start{};
    c->GetPoint(0, &start);
    // The right middle of the box 0..100 by 0..50 is (100,25), so attaching moved the start there
    // without a SetPoint.
    EXPECT_EQ(start.x, 100);
    EXPECT_EQ(start.y, 25);
    const std::vector<std::string> before = Route(conn);
    EXPECT_EQ(before, (std::vector<std::string>{"M 100,25", "L 200,25 1", "L 200,200 1", "L 300,200 1"}));
    // Attached start, free end: the connector moves rigidly with the shape.
    _tagAARect_i moved{0, 100, 100, 150};
    shape->SetBox(&moved);
    c->GetPoint(0, &start);
    EXPECT_EQ(start.y, 125);
    _tagPoint_i end{};
    c->GetPoint(1, &end);
    // The shape went down by 100, and the free end went with it from 200 to 300.
    EXPECT_EQ(end.y, 300);
    // Moving the free end reroutes around the shape.
    _tagPoint_i behind{-100, 125};
    c->SetPoint(1, &behind);
    const std::vector<std::string> around = Route(conn);
    ASSERT_GE(around.size(), 4u);
    EXPECT_EQ(around.front(), "M 100,125");
    // The target now lies behind the site, so the route first leaves the shape by 10 units, from x
    // 100 to 110, before it turns back.
    EXPECT_EQ(around[1], "L 110,125 1");
    Ref<IDrawing> attachedTo;
    EXPECT_EQ(c->GetConnectionShape(0, &attachedTo), S_OK);
    EXPECT_EQ(attachedTo.p, shape.p);
    // Changing the shape's type drops the connection.
    shape->put_ShapeType(2);
    LONG siteId = 0;
    EXPECT_EQ(c->GetConnectionSiteId(0, &siteId), S_OK); // still marked attached, without a site
    Ref<IDrawing> gone;
    EXPECT_EQ(c->GetConnectionShape(0, &gone), S_FALSE);
}

TEST_F(Connectors, BetweenTwoShapesAndHandles)
{
    Ref<IDrawing> a, b, conn;
    ASSERT_EQ(Create(CLSID_AutoShape, &a), S_OK);
    ASSERT_EQ(Create(CLSID_AutoShape, &b), S_OK);
    ASSERT_EQ(Create(CLSID_Connector, &conn), S_OK);
    _tagAARect_i ba{0, 0, 100, 50}, bb{300, 200, 400, 250};
    a->SetBox(&ba);
    b->SetBox(&bb);
    Ref<IConnectionSites> sa, sb;
    a.As(&sa.p);
    b.As(&sb.p);
    Ref<IConnectionAdvise> advise;
    conn.As(&advise.p);
    Ref<IConnector> c;
    conn.As(&c.p);
    DWORD k1 = 0, k2 = 0;
    sa->Connect(3, advise, &k1);
    c->Connect(0, 3, sa, k1);
    sb->Connect(1, advise, &k2);
    c->Connect(1, 1, sb, k2);
    // Site 1 of the second box is its left middle, (300,225). The upright leg stands at (100 +
    // 300) / 2 = 200.
    EXPECT_EQ(Route(conn), (std::vector<std::string>{"M 100,25", "L 200,25 1", "L 200,225 1", "L 300,225 1"}));
    Ref<IDrawingCtrls> none;
    EXPECT_EQ(conn.As(&none.p), E_NOINTERFACE);
    Ref<IControlPoints> points;
    conn->GetControlPoints(&points);
    LONG n = 0;
    points->Count(&n);
    EXPECT_EQ(n, 3);
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I2;
    index.iVal = 2;
    Ref<IControlPoint> handle;
    ASSERT_EQ(points->Item(index, &handle), S_OK);
    // Only the x of the handle shows in the route: the upright leg moves from 200 to 250, while
    // the y of 0 leaves both level legs at 25 and 225.
    handle->put_Pos(250, 0);
    EXPECT_EQ(Route(conn), (std::vector<std::string>{"M 100,25", "L 250,25 1", "L 250,225 1", "L 300,225 1"}));
}
