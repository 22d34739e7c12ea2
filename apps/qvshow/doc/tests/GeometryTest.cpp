/*
 * Checks the geometry helpers, the page setup and the slide layout tables against small tables of
 * inputs and expected results. The tests share no state, but inside a test later steps often work
 * on what earlier ones left, as with the rectangle that is normalised, inflated and then moved, so
 * their order matters. Points are multiplied as row vectors, which makes the left factor of a
 * matrix product the one applied first. Several cases pin what happens at the limits: a singular
 * matrix, NaN, overflow and unknown kinds.
 */
#include "apps/qvshow/doc/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qvshow::geom;

TEST(Geometry, MatrixTable)
{
    Matrix3 R;
    MakeRotation(R, 90);
    EXPECT_NEAR(R.m[0], 0, 1e-7);
    EXPECT_NEAR(R.m[4], 0, 1e-7);
    EXPECT_EQ(R.m[1], -1);
    EXPECT_EQ(R.m[3], 1);
    PointF p;
    // The point picks out the first matrix row, (m[0], m[1]) = (0, -1). With points as column
    // vectors the result would be (0, 1).
    TransformPoint(R, {1, 0}, p);
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, -1, 1e-6);

    struct Case {
        Matrix3 m;
        PointF in, out;
    };
    Matrix3 t, s;
    MakeTranslation(t, 10, -5);
    MakeScale(s, 2, 3);
    Matrix3 ts;
    Multiply(t, s, ts); // translate first, then scale
    // Through ts the point (1, 1) first moves to (11, -4) and then scales to (22, -12). The other
    // order would give (12, -2).
    for (const Case& c : {Case{t, {1, 1}, {11, -4}}, Case{s, {1, 1}, {2, 3}}, Case{ts, {1, 1}, {22, -12}}}) {
        TransformPoint(c.m, c.in, p);
        EXPECT_FLOAT_EQ(p.x, c.out.x);
        EXPECT_FLOAT_EQ(p.y, c.out.y);
    }
    Matrix3 inv;
    ASSERT_TRUE(Invert(ts, inv));
    TransformPoint(inv, {22, -12}, p);
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 1, 1e-5);
    Matrix3 zero{{0, 0, 0, 0, 0, 0, 0, 0, 0}};
    EXPECT_FALSE(Invert(zero, inv));

    // Rotating about a centre keeps the centre.
    Matrix3 about = RotationAbout(50, 50, 30);
    TransformPoint(about, {50, 50}, p);
    EXPECT_NEAR(p.x, 50, 1e-4);
    EXPECT_NEAR(p.y, 50, 1e-4);

    PointF q{3, 4};
    Matrix3 flat = Matrix3{{1, 0, 0, 0, 1, 0, 0, 0, 0}};
    // The last column is all zeros, so w is 0 for this point. The result must stay finite: the
    // coordinates come out 10000 times larger.
    ProjectPoint(q, flat);
    EXPECT_FLOAT_EQ(q.x, 30000);
    EXPECT_FLOAT_EQ(q.y, 40000);
}

TEST(Geometry, RectTable)
{
    RectF r;
    SetEmptyRect(r);
    // An empty rectangle takes the first point as all four edges. Growing a rectangle of plain
    // zeros would give {0, 0, 3, 4} instead.
    IncludePoint(r, {3, 4});
    EXPECT_EQ(r, (RectF{3, 4, 3, 4}));
    IncludePoint(r, {-1, 10});
    EXPECT_EQ(r, (RectF{-1, 4, 3, 10}));

    RectF a{0, 0, 10, 20};
    RectF b = a;
    ScaleRectAboutCentre(b, 1);
    EXPECT_EQ(b, a);
    ScaleRectAboutCentre(b, 0);
    EXPECT_EQ(b, (RectF{5, 10, 5, 10}));
    b = a;
    // The centre (5, 10) stays and the half sizes 5 and 10 double, so the left edge is 5 - 10 = -5
    // and the bottom 10 + 20 = 30.
    ScaleRectAboutCentre(b, 2);
    EXPECT_EQ(b, (RectF{-5, -10, 15, 30}));

    struct Hit {
        PointF p;
        bool in;
    };
    // Points on the left, right and bottom edges count as outside.
    for (Hit h : {Hit{{5, 5}, true}, Hit{{0, 5}, false}, Hit{{10, 5}, false}, Hit{{5, 20}, false}, Hit{{11, 5}, false}})
        EXPECT_EQ(RectContainsPoint(a, h.p), h.in) << h.p.x << "," << h.p.y;
    // Swapped corners are accepted without normalising first.
    EXPECT_TRUE(RectContainsPoint(RectF{10, 20, 0, 0}, {5, 5}));

    RectF n{10, 20, 0, 0};
    NormalizeRectF(n);
    EXPECT_EQ(n, a);
    InflateRectBy(n, 1, 2);
    EXPECT_EQ(n, (RectF{-1, -2, 11, 22}));
    OffsetRectF(n, {1, 2});
    EXPECT_EQ(n, (RectF{0, 0, 12, 24}));
    // Fractions are cut towards zero, so -1.7 gives -1 and not -2. A value too large for an int
    // stops at its maximum, and NaN becomes 0.
    RECT ir = RectFromRectF({-1.7f, 2.9f, 1e20f, std::numeric_limits<float>::quiet_NaN()});
    EXPECT_EQ(ir.left, -1);
    EXPECT_EQ(ir.top, 2);
    EXPECT_EQ(ir.right, 2147483647);
    EXPECT_EQ(ir.bottom, 0);
}

TEST(Geometry, FixedPointTable)
{
    struct Case {
        float f;
        int fixed;
    };
    // The fixed format has 16 fraction bits: -1.5 * 65536 = -98304, and the smallest step,
    // 1/65536, is 1.
    for (Case c : {Case{-1.5f, -98304}, Case{2.25f, 147456}, Case{0, 0}, Case{1.0f / 65536, 1}}) {
        EXPECT_EQ(FloatToFixed(c.f), c.fixed) << c.f;
        EXPECT_FLOAT_EQ(FixedToFloat(c.fixed), c.f);
    }
    EXPECT_EQ(unsigned(FloatToFixed(-1.5f)), 0xFFFE8000u);
    EXPECT_EQ(FloatToFixed(1e9f), 2147483647);
    EXPECT_EQ(FloatToFixed(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(PageSetup, SizeKindsAndOrientation)
{
    CPPageSetupSettings ps;
    EXPECT_EQ(ps.sizeKind, 12);
    // Orientations 2 and 1 both leave the short side as the width, and 0 below makes the long side
    // the width. A new size kind keeps the current orientation, so kind 7 arrives as 72 x 576.
    ps.SetOrientation(2);
    EXPECT_EQ(ps.width, 540);
    EXPECT_EQ(ps.height, 720);
    ps.SetOrientation(1);
    EXPECT_EQ(ps.width, 540);
    ps.SetSizeKind(7);
    EXPECT_EQ(ps.width, 72);
    EXPECT_EQ(ps.height, 576);
    ps.SetOrientation(0);
    EXPECT_EQ(ps.width, 576);
    // Kinds without a size keep the current one.
    for (int kind : {4, 6, 9, -1, 14}) {
        ps.SetSizeKind(kind);
        EXPECT_EQ(ps.sizeKind, 7) << kind;
        EXPECT_EQ(ps.width, 576);
    }
    ps.SetStandardSize(8, 100, 100);
    EXPECT_EQ(ps.width, 576);
    EXPECT_EQ(CPPageSetupSettings::GetSizeKindNameId(4), 0u);
    EXPECT_EQ(CPPageSetupSettings::GetSizeKindNameId(12), 17369u);
}

TEST(LayoutTables, LookupsAndTypes)
{
    using namespace qvshow::layouts;
    EXPECT_EQ(GetLayoutRecord(29), nullptr);
    EXPECT_EQ(GetLayoutRecord(2)->geometry, 0);
    EXPECT_EQ(GetLayoutRegions(14).count, 5);
    EXPECT_EQ(GetLayoutRegions(99).count, 0);
    EXPECT_EQ(GetMasterPlaceholderType(13), 1);
    EXPECT_EQ(GetMasterPlaceholderType(40), 2);
    struct Case {
        int type, size, text;
    };
    // Only type 14 is tried with several sizes, because there the size decides the text type: 2
    // gives 7, 6 gives 8 and 0 gives 1.
    for (Case c : {Case{13, 0, 0}, Case{14, 2, 7}, Case{14, 6, 8}, Case{14, 0, 1}, Case{15, 0, 6}, Case{16, 0, 5}, Case{19, 0, 4}})
        EXPECT_EQ(GetPlaceholderTextType(c.type, c.size), c.text) << c.type << "/" << c.size;
    EXPECT_TRUE(IsTitlePlaceholder(15));
    EXPECT_FALSE(IsTitlePlaceholder(14));
    CPColorScheme x, y;
    DWORD nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    DWORD other[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
    x.SetColors(nine, 9);
    y.SetColors(other, 9);
    // The schemes differ in the ninth colour only, and the comparison does not count it.
    EXPECT_TRUE(x.Equals(y));
}
