// Straight lines with arrowheads, drawn on a bitmap and read back by pixels.
#include "apps/qvwrite/text/ArrowLine.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct LineBitmap {
    LineBitmap()
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(GetDC(nullptr), 400, 200);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, 400, 200};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~LineBitmap()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    int Count(COLORREF colour, int left, int top, int right, int bottom) const
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += GetPixel(dc, x, y) == colour;
        return n;
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

constexpr COLORREF Red = RGB(255, 0, 0), Black = RGB(0, 0, 0);

} // namespace

TEST(ArrowLine, HeadSizesFollowTheUnitAndClasses)
{
    ArrowLineRecord line;
    line.lineType = 3; // pen width 10: the unit with the DC's pen
    line.headLength = 1;
    line.headWidth = 3;
    POINT p[3];
    ASSERT_TRUE(ArrowHeadPoints(line, POINT{100, 0}, POINT{0, 0}, p));
    // 4 units long, reaching 5 units to each side.
    EXPECT_EQ(p[0].x, 100);
    EXPECT_EQ(p[1].x, 60);
    EXPECT_EQ(p[2].x, 60);
    EXPECT_EQ(std::abs(p[1].y), 50);
    EXPECT_EQ(p[1].y, -p[2].y);
    // With its own pen the unit is half the sample's thickness (style 4: 6 → 3); classes past
    // 3 count as 3.
    line.ownPen = TRUE;
    line.lineType = 4;
    line.headLength = 9;
    line.headWidth = 0;
    ASSERT_TRUE(ArrowHeadPoints(line, POINT{0, 0}, POINT{0, 100}, p));
    EXPECT_EQ(p[1].y, 18);
    EXPECT_EQ(std::abs(p[1].x), 9);
    // A line of no length has no direction for a head.
    EXPECT_FALSE(ArrowHeadPoints(line, POINT{5, 5}, POINT{5, 5}, p));
}

TEST(ArrowLine, KindsPutOpenOrFilledHeadsAtTheirEnds)
{
    // Line type 5 with the DC's black pen: unit 15, heads 60 long and 45 to each side. A point
    // 20 below the line inside a head is filled only by a filled head; a box on the lower wing
    // stroke is inked by either head.
    struct Case {
        int kind;
        bool endFilled, endOpen, startFilled, startOpen;
    } cases[] = {
        {0, false, false, false, false}, {1, false, true, false, false}, {2, true, true, false, false},
        {3, false, false, false, true},  {4, false, false, true, true},  {5, false, true, false, true},
        {6, true, true, true, true},     {9, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        LineBitmap bmp;
        ArrowLineRecord line;
        line.start = POINT{20, 100};
        line.end = POINT{380, 100};
        line.lineType = 5;
        line.arrowKind = c.kind;
        line.colour = Red;
        DrawBorderLine(bmp.dc, line);
        EXPECT_EQ(bmp.Count(Black, 100, 100, 300, 101), 200);
        EXPECT_EQ(bmp.Count(Red, 338, 118, 342, 122) == 16, c.endFilled);
        EXPECT_EQ(bmp.Count(Red, 58, 118, 62, 122) == 16, c.startFilled);
        const auto inked = [&](int l, int t) { return bmp.Count(RGB(255, 255, 255), l, t, l + 10, t + 10) < 100; };
        EXPECT_EQ(inked(345, 117), c.endOpen);
        EXPECT_EQ(inked(45, 117), c.startOpen);
    }
}

TEST(ArrowLine, OwnPenIsSelectedOnlyForTheDrawing)
{
    LineBitmap bmp;
    HPEN mine = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HGDIOBJ before = SelectObject(bmp.dc, mine);
    ArrowLineRecord line;
    line.ownPen = TRUE;
    line.start = POINT{20, 100};
    line.end = POINT{380, 100};
    line.lineType = 2; // 3 pixels wide
    line.colour = Red;
    DrawBorderLine(bmp.dc, line);
    EXPECT_EQ(bmp.Count(Red, 100, 95, 101, 105), 3);
    EXPECT_EQ(GetCurrentObject(bmp.dc, OBJ_PEN), mine);
    SelectObject(bmp.dc, before);
    DeleteObject(mine);
}
