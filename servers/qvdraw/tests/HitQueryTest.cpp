/*
 * Checks hit testing of a point against subpaths, where 0 is a miss, 1 the outline and 2 the
 * filled interior, and the root finder for Bernstein polynomials. Source plays the client: it
 * hands its subpaths and attribute set to CHitQuery, which gets the point and a width. Attribute
 * 443 turns filling on, 1000 selects the fill rule and 1001 closes open paths for filling.
 */
#include "servers/qvdraw/core/AttributeSet.h"
#include "servers/qvdraw/core/HitQuery.h"

#include <gtest/gtest.h>

#include <cmath>

#include <vector>

using namespace qvdraw;

namespace {

struct Source final : IHitQueryClient {
    std::vector<SSubpath*> paths;
    IAttributeSet* set = nullptr;
    Source() { NewAttributeSet(&set); }
    ~Source()
    {
        ClearSubpaths(paths);
        set->Release();
    }
    // The list receives plain pointers and Source still frees the subpaths, which lets a test
    // query the same source repeatedly.
    void CollectParts(std::vector<SSubpath*>& list) override { list.insert(list.end(), paths.begin(), paths.end()); }
    IAttributeSet* HitAttributes() override { return set; }
};

// The direction matters for the non-zero rule, where nested squares add up or cancel out. The
// caller owns the result.
SSubpath* Square(float l, float t, float r, float b, bool clockwise = true)
{
    auto* s = new SSubpath(l, t);
    if (clockwise) {
        s->LineTo(r, t);
        s->LineTo(r, b);
        s->LineTo(l, b);
    } else {
        s->LineTo(l, b);
        s->LineTo(r, b);
        s->LineTo(r, t);
    }
    s->LineTo(l, t);
    s->Close();
    return s;
}

} // namespace

TEST(RootFinder, FindsRootsOfBernsteinPolynomials)
{
    CBernsteinRootFinder three(3, std::ldexp(1.0f, -65));
    // A polynomial of degree 3 takes four coefficients. With no sign change among them there can
    // be no root inside the interval.
    const float none[] = {1, 1, 1, 1};
    EXPECT_EQ(three.FindRoots(none), 0);
    const float one[] = {-1, -1, 1, 1};
    ASSERT_EQ(three.FindRoots(one), 1);
    float r[3];
    three.GetRoots(r);
    EXPECT_NEAR(r[0], 0.5f, 1e-6);
    // Two sign changes give two roots, returned in ascending order.
    const float two[] = {1, -1, -1, 1};
    ASSERT_EQ(three.FindRoots(two), 2);
    three.GetRoots(r);
    EXPECT_LT(r[0], r[1]);
    EXPECT_NEAR(r[0] + r[1], 1.0f, 1e-5); // symmetric
    CBernsteinRootFinder five(5, std::ldexp(1.0f, -65));
    // The first coefficient is the value at 0, so the only root lies on the start of the interval,
    // and it is not reported.
    const float zeroFirst[] = {0, 1, 1, 1, 1, 1};
    EXPECT_EQ(five.FindRoots(zeroFirst), 0);
}

TEST(HitQuery, OutlineAndInteriorOfASquare)
{
    struct Row {
        float x, y;
        LONG_PTR filled;
        int expected;
    } rows[] = {
        {0.5f, 0.25f, 1, 2}, {0.05f, 0.5f, 1, 1}, {1.05f, 0.5f, 1, 1}, {1.2f, 0.5f, 1, 0}, {0.5f, 0.25f, 0, 0},
        {1.1f, 0.5f, 1, 0}, // exactly on the widened box edge
        // The ray through a corner crosses two edges there: it counts once.
        {0.5f, 0.5f, 1, 2}, {0.25f, 0.25f, 1, 2},
    };
    for (const Row& r : rows) {
        Source src;
        src.paths.push_back(Square(0, 0, 1, 1));
        src.set->SetAttribute(1000, 1);
        src.set->SetAttribute(443, r.filled);
        CHitQuery q;
        EXPECT_EQ(q.Query(&src, {r.x, r.y}, 0.1f), r.expected) << r.x << "," << r.y;
        // A single square has the same interior under both rules, so the expected results do not
        // change.
        src.set->SetAttribute(1000, 2);
        EXPECT_EQ(q.Query(&src, {r.x, r.y}, 0.1f), r.expected) << "non-zero " << r.x << "," << r.y;
    }
}

TEST(HitQuery, FillRulesOfNestedSquares)
{
    for (bool same : {true, false}) {
        for (LONG_PTR rule : {1, 2, 3}) {
            Source src;
            src.paths.push_back(Square(0, 0, 10, 10));
            src.paths.push_back(Square(3, 2.5f, 7, 7.5f, same));
            src.set->SetAttribute(443, 1);
            src.set->SetAttribute(1000, rule);
            CHitQuery q;
            const int got = q.Query(&src, {5, 4.5f}, 0.1f);
            // At this point the ray crosses both squares. Rule 1 counts two crossings, which is
            // even and so outside; rule 2 sums the directions to 2 for equal squares and to 0 for
            // opposite ones. Rule 3 gives a miss in both cases.
            const int expected = rule == 1 ? 0 : rule == 3 ? 0 : (same ? 2 : 0);
            EXPECT_EQ(got, expected) << "rule " << rule << " same " << same;
        }
    }
}

TEST(HitQuery, OpenPathsCloseOnlyWhenAsked)
{
    for (LONG_PTR close : {0, 1}) {
        Source src;
        auto* v = new SSubpath(0, 10);
        v->LineTo(5, 0);
        v->LineTo(10, 10);
        src.paths.push_back(v);
        src.set->SetAttribute(443, 1);
        src.set->SetAttribute(1000, 1);
        src.set->SetAttribute(1001, close);
        CHitQuery q;
        // (5, 7) is far from both strokes, so only the closing edge from (10, 10) to (0, 10) can
        // make it an interior hit.
        EXPECT_EQ(q.Query(&src, {5, 7}, 0.1f), close ? 2 : 0);
    }
}

TEST(HitQuery, CubicOutlineAndHalfDisc)
{
    Source src;
    // A half disc: the straight edge along y = 0 and an arc below.
    auto* s = new SSubpath(0, 0);
    s->LineTo(10, 0);
    // The end point (0, 0) comes first, then the controls. The curve reaches down to three
    // quarters of the control depth, 13.33 * 0.75 = 10.
    s->CubicTo(0, 0, 10, 13.33f, 0, 13.33f);
    s->Close();
    src.paths.push_back(s);
    src.set->SetAttribute(443, 1);
    src.set->SetAttribute(1000, 2);
    CHitQuery q;
    EXPECT_EQ(q.Query(&src, {5, 10}, 0.1f), 1);  // on the arc (its lowest point is at 10)
    EXPECT_EQ(q.Query(&src, {5, 5}, 0.1f), 2);   // inside
    EXPECT_EQ(q.Query(&src, {0.5f, 8}, 0.1f), 0); // outside, below the chord's end
    Source empty;
    // A client without subpaths and a null client both count as a miss.
    EXPECT_EQ(q.Query(&empty, {0, 0}, 1), 0);
    EXPECT_EQ(q.Query(nullptr, {0, 0}, 1), 0);
}
