/*
 * Checks how an effect turns text into outlines and bends them to a shape. RetriveText reads glyph
 * outlines through a device context into m_glyphs, AddColl converts a single glyph's outline data,
 * and ApplyShape places the lower and upper contours and fills m_warped from the glyphs. The
 * rotation angle has to be set before ApplyShape, and the text before RetriveText.
 */
#include "libs/pagefx/effect/FX.h"

#include "platform/mfcui/Dc.h"
#include "platform/user/WinUser.h"

#include <gtest/gtest.h>

namespace {

// Builds a 16.16 number whose fraction is never negative: -0.5 becomes value -1 with fract 0x8000,
// that is -1 + 0.5.
FIXED Fx(double v)
{
    int32_t raw = int32_t(v * 65536);
    FIXED f;
    f.value = short(raw >> 16);
    f.fract = WORD(raw & 0xFFFF);
    return f;
}

TEST(EffectGeometry, PtFxRoundsHalvesDown)
{
    // An exact half goes to the lower integer on either side of zero: 1.5 gives 1, -0.5 gives -1
    // and -1.5 gives -2, whereas 1.51 gives 2.
    struct Case {
        double x, y;
        LONG ex, ey;
    } cases[] = {{1.5, 2.49, 1, 2}, {1.51, -0.5, 2, -1}, {-1.5, -1.51, -2, -2}, {0, 3.0, 0, 3}};
    for (auto c : cases) {
        POINTFX p{Fx(c.x), Fx(c.y)};
        CPoint q = CFX::PtFx(p);
        EXPECT_EQ(q.x, c.ex) << c.x;
        EXPECT_EQ(q.y, c.ey) << c.y;
    }
}

TEST(EffectGeometry, ContoursFlattenToSeventeenPoints)
{
    CFX fx;
    fx.m_rcLast = CRect(0, 0, 300, 100);
    fx.SetRotationAngle(0);
    fx.ApplyShape(CRect(0, 0, 300, 100), 7);
    // The four points in pt are flattened into 16 steps, which makes 17 points with both ends.
    EXPECT_EQ(fx.m_lower.poly.GetCount(), 17);
    EXPECT_EQ(fx.m_upper.poly.GetCount(), 17);
    CRect box;
    fx.CalcBoundingRect(box);
    EXPECT_EQ(box.left, 0);
    EXPECT_LE(box.right, 300);
    // Leaves room for rounding to whole pixels at the far edge.
    EXPECT_GE(box.right, 298);
    EXPECT_LE(box.top, 1);
}

TEST(EffectGeometry, ShapeZeroOfAZeroRectangleCollapses)
{
    CFX fx;
    // The last rectangle is empty although ApplyShape is given one of 100 x 50. For shape 0 the
    // contours must follow the former, so they shrink to a point whatever the rotation.
    fx.m_rcLast = CRect(0, 0, 0, 0);
    fx.SetRotationAngle(45);
    fx.ApplyShape(CRect(10, 20, 110, 70), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fx.m_lower.pt[i].x, fx.m_lower.pt[0].x);
        EXPECT_EQ(fx.m_upper.pt[i].y, fx.m_upper.pt[0].y);
    }
}

TEST(EffectGeometry, RotationZeroKeepsTheTableAndARotationTurnsIt)
{
    CFX a, b;
    a.SetRotationAngle(0);
    b.SetRotationAngle(180);
    a.ApplyShape(CRect(0, 0, 400, 200), 16);
    b.ApplyShape(CRect(0, 0, 400, 200), 16);
    // Shape 16's lower contour is flat: after scaling it lies on the top row of the rectangle;
    // turned half round it lies on the bottom.
    EXPECT_EQ(a.m_lower.pt[0].y, a.m_lower.pt[3].y);
    // Smaller y is nearer the top, so half a turn must reverse this comparison.
    EXPECT_LT(a.m_lower.pt[0].y, a.m_upper.pt[0].y);
    EXPECT_GT(b.m_lower.pt[0].y, b.m_upper.pt[0].y);
}

TEST(EffectGeometry, SpacesOnlyHaveNoContours)
{
    CFX fx;
    fx.SetText(CString(u"   "));
    fx.SetFontName(CString(u"Arial"));
    HDC screen = GetDC(nullptr);
    CDC dc;
    dc.Attach(screen);
    fx.RetriveText(&dc);
    EXPECT_EQ(fx.m_glyphs.GetSize(), 0);
    EXPECT_EQ(fx.m_nTextWidth, 2);
    EXPECT_EQ(fx.m_nTextHeight, 0);

    fx.SetText(CString(u"Il"));
    fx.RetriveText(&dc);
    ASSERT_GT(fx.m_glyphs.GetSize(), 1);
    for (INT_PTR i = 0; i < fx.m_glyphs.GetSize(); ++i) {
        // The collections hold untyped pointers: glyph contours are PointCollDouble and warped
        // ones PointColl, and a cast to the wrong type would go unnoticed by the compiler.
        auto* c = static_cast<PointCollDouble*>(fx.m_glyphs[i]);
        EXPECT_EQ((c->GetCount() - 1) % 3, 0) << "3k + 1 points, drawable as Bezier curves";
    }
    EXPECT_GT(fx.m_nTextWidth, 100) << "outlines read at forty times the height";
    EXPECT_GT(fx.m_nTextHeight, 100);
    fx.ApplyShape(CRect(0, 0, 200, 80), 1);
    EXPECT_EQ(fx.m_warped.GetSize(), fx.m_glyphs.GetSize());
    // Warping moves points but must neither add nor drop any, or the 3k + 1 pattern needed for
    // Bezier drawing would break.
    for (INT_PTR i = 0; i < fx.m_warped.GetSize(); ++i)
        EXPECT_EQ(static_cast<PointColl*>(fx.m_warped[i])->GetCount(),
                  static_cast<PointCollDouble*>(fx.m_glyphs[i])->GetCount());
    dc.Detach();
    ReleaseDC(nullptr, screen);
}

TEST(EffectGeometry, AStoredHeightBeyondAnyFontSizeIsHeldToTheLargest)
{
    HDC screen = GetDC(nullptr);
    CDC dc;
    dc.Attach(screen);
    int heights[2] = {};
    for (int i = 0; i < 2; ++i) {
        CFX fx;
        fx.SetText(CString(u"I"));
        fx.SetFontName(CString(u"Arial"));
        // At forty times the height, 1638 gives 65520, while 754974720 would overflow a 32-bit
        // integer. Equal text heights show that the second is brought down to the first.
        fx.m_lf.lfHeight = i == 0 ? 1638 : 754974720; // the second as a damaged record gives it
        fx.RetriveText(&dc);
        heights[i] = fx.m_nTextHeight;
    }
    EXPECT_GT(heights[0], 0);
    EXPECT_EQ(heights[1], heights[0]);
    dc.Detach();
    ReleaseDC(nullptr, screen);
}

TEST(EffectGeometry, AStraightLineRecordAddsThreePointsEach)
{
    // One contour: start (0,0), a line record of two points.
    struct {
        // TTPOLYCURVE declares just one point, so the second one follows it directly as `more`,
        // and cb covers the whole block.
        TTPOLYGONHEADER h;
        TTPOLYCURVE c;
        POINTFX more;
    } buf{};
    buf.h.cb = sizeof buf;
    buf.h.dwType = 24;
    buf.h.pfxStart = {Fx(0), Fx(0)};
    buf.c.wType = TT_PRIM_LINE;
    buf.c.cpfx = 2;
    buf.c.apfx[0] = {Fx(10), Fx(0)};
    buf.more = {Fx(10), Fx(10)};
    CFX fx;
    GLYPHMETRICS gm{};
    // The first argument is the baseline, added to y, and the second the pen position, added to x.
    fx.AddColl(5, 100, 0, gm, &buf.h);
    ASSERT_EQ(fx.m_glyphs.GetSize(), 1);
    auto* c = static_cast<PointCollDouble*>(fx.m_glyphs[0]);
    // 1 start point + 2 line points x 3 = 7, with no extra segment back to the start. The last
    // point, (10, 10), lands on (110, 15), which also sets both maxima.
    ASSERT_EQ(c->GetCount(), 7);
    EXPECT_DOUBLE_EQ((*c)[1].x, 105) << "midpoint of (0,0) and (10,0), moved by the pen";
    EXPECT_DOUBLE_EQ((*c)[1].y, 5) << "moved by the baseline";
    EXPECT_DOUBLE_EQ((*c)[6].y, 15);
    EXPECT_EQ(fx.m_nMaxX, 110);
    EXPECT_EQ(fx.m_nMaxY, 15);
}

} // namespace
