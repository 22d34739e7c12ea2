/*
 * Checks rectangle, point and size arithmetic with small integer cases. Right and bottom edges lie
 * outside a rectangle, which decides the results for hit tests, emptiness and overlap. Several
 * tests reuse one result rectangle, so an expectation can depend on the step before it.
 */
#include "platform/mfc/Geometry.h"

#include <gtest/gtest.h>

TEST(CRect, PtInRectExcludesRightAndBottom)
{
    CRect r(0, 0, 10, 5);
    struct Case {
        CPoint p;
        BOOL inside;
    };
    const Case cases[] = {{{0, 0}, TRUE}, {{9, 4}, TRUE}, {{10, 0}, FALSE}, {{0, 5}, FALSE}, {{-1, 2}, FALSE}};
    for (const Case& c : cases)
        EXPECT_EQ(r.PtInRect(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(CRect, EmptyIsNotNull)
{
    EXPECT_TRUE(CRect().IsRectEmpty());
    EXPECT_TRUE(CRect().IsRectNull());
    // Zero width makes it empty, but null requires all four coordinates to be zero.
    EXPECT_TRUE(CRect(5, 5, 5, 10).IsRectEmpty());
    EXPECT_FALSE(CRect(5, 5, 5, 10).IsRectNull());
    EXPECT_TRUE(CRect(10, 0, 0, 10).IsRectEmpty()); // not normalised
    CRect r(10, 20, 0, 5);
    r.NormalizeRect();
    EXPECT_EQ(r, CRect(0, 5, 10, 20));
}

TEST(CRect, IntersectAndUnion)
{
    CRect a(0, 0, 10, 10), b(5, 5, 15, 15), c(20, 20, 30, 30), empty(3, 3, 3, 8);
    CRect r;
    EXPECT_TRUE(r.IntersectRect(&a, &b));
    EXPECT_EQ(r, CRect(5, 5, 10, 10));
    EXPECT_FALSE(r.IntersectRect(&a, &c));
    EXPECT_TRUE(r.IsRectNull());
    EXPECT_FALSE(r.IntersectRect(&a, CRect(10, 0, 20, 10))); // touching edges do not overlap
    EXPECT_TRUE(r.UnionRect(&a, &c));
    EXPECT_EQ(r, CRect(0, 0, 30, 30));
    EXPECT_TRUE(r.UnionRect(&empty, &c)); // an empty rectangle adds nothing
    EXPECT_EQ(r, c);
    EXPECT_FALSE(r.UnionRect(&empty, &empty));
    EXPECT_TRUE(r.IsRectNull());
    EXPECT_EQ(a & b, CRect(5, 5, 10, 10));
    EXPECT_EQ(a | b, CRect(0, 0, 15, 15));
    // The cut spans the full height, so what is left, x from 4 to 10, is still one rectangle.
    EXPECT_TRUE(r.SubtractRect(&a, CRect(0, 0, 4, 10)));
    EXPECT_EQ(r, CRect(4, 0, 10, 10));
    EXPECT_TRUE(r.SubtractRect(&a, CRect(2, 2, 4, 4))); // a hole leaves the rectangle whole
    EXPECT_EQ(r, a);
}

TEST(CRect, InflateDeflateOffset)
{
    CRect r(10, 10, 20, 20);
    r.InflateRect(2, 3);
    EXPECT_EQ(r, CRect(8, 7, 22, 23));
    // Four arguments move each edge separately: 8+1, 7+2, 22-3 and 23-4.
    r.DeflateRect(1, 2, 3, 4);
    EXPECT_EQ(r, CRect(9, 9, 19, 19));
    r.OffsetRect(-9, 1);
    EXPECT_EQ(r, CRect(0, 10, 10, 20));
    EXPECT_EQ(r.Width(), 10);
    EXPECT_EQ(r.Size(), CSize(10, 10));
    EXPECT_EQ(r.CenterPoint(), CPoint(5, 15));
    // TopLeft() yields a reference, so this moves one corner and changes the size to 9 by 19,
    // which MoveToXY() then keeps.
    r.TopLeft() = CPoint(1, 1);
    EXPECT_EQ(r, CRect(1, 1, 10, 20));
    r.MoveToXY(0, 0);
    EXPECT_EQ(r, CRect(0, 0, 9, 19));
    EXPECT_EQ(CPoint(3, 4) - CPoint(1, 1), CSize(2, 3));
    EXPECT_EQ(CPoint(3, 4) + CSize(1, 1), CPoint(4, 5));
    // The coordinates are packed as 16-bit halves, so -2 must be sign-extended when unpacked, not
    // read as 65534.
    EXPECT_EQ(CPoint(MAKELPARAM(-2, 7)), CPoint(-2, 7));
}
