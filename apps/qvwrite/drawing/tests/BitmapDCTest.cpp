/*
 * Checks what reaches a real window when drawing goes through CWBitmapDC with a given rectangle, a
 * moved origin or the pending update area. The fixture makes a 200 by 100 window and fills it
 * blue, so a pixel that is still blue was left alone. Each test draws the same red square inside
 * an inner scope and samples window pixels once that scope has closed, because the result is
 * judged after the destructor has run.
 */
#include "apps/qvwrite/drawing/BitmapDC.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/WinUser.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF Blue = RGB(0, 0, 255);
constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF White = RGB(255, 255, 255);

class BitmapDC : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A plain WS_POPUP has no caption or border, so the client area is the full 200 by 100
        // that FillBlue and the sampled points assume.
        ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), u"p", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
        FillBlue();
    }
    void FillBlue()
    {
        HDC dc = ::GetDC(window.m_hWnd);
        const RECT all{0, 0, 200, 100};
        HBRUSH blue = CreateSolidBrush(Blue);
        ::FillRect(dc, &all, blue);
        DeleteObject(blue);
        ::ReleaseDC(window.m_hWnd, dc);
    }
    void TearDown() override { window.DestroyWindow(); }

    COLORREF Pixel(int x, int y)
    {
        HDC dc = ::GetDC(window.m_hWnd);
        const COLORREF c = ::GetPixel(dc, x, y);
        ::ReleaseDC(window.m_hWnd, dc);
        return c;
    }
    // The drawing code of a handler: a red square in client coordinates.
    static void DrawSquare(CDC& dc)
    {
        CBrush red;
        red.CreateSolidBrush(Red);
        // FillRect leaves out the right and bottom edges, so this covers x 60 to 99 and y 30 to
        // 59: (99, 59) is red, (100, 60) is not.
        const CRect square(60, 30, 100, 60);
        dc.FillRect(&square, &red);
    }

    CWnd window;
};

TEST_F(BitmapDC, ClientCoordinatesLandInPlaceWhereverTheRectangleStarts)
{
    const struct {
        CRect rect;
        COLORREF background;
        COLORREF insideUndrawn; // inside the rectangle, outside the square
    } cases[] = {
        {CRect(0, 0, 200, 100), CWBitmapDC::NoBackground, Blue},
        {CRect(50, 20, 150, 80), CWBitmapDC::NoBackground, Blue},
        {CRect(50, 20, 150, 80), White, White},
    };
    for (const auto& c : cases) {
        // Without this reset, red left by the previous case could satisfy the checks of the next
        // one.
        FillBlue();
        {
            CWBitmapDC dc(&window, &c.rect, c.background);
            DrawSquare(dc);
            EXPECT_EQ(dc.GetViewportOrg(), CPoint(0, 0));
        }
        EXPECT_EQ(Pixel(60, 30), Red);
        EXPECT_EQ(Pixel(99, 59), Red);
        EXPECT_EQ(Pixel(100, 60), c.insideUndrawn);
        EXPECT_EQ(Pixel(55, 25), c.insideUndrawn);
        EXPECT_EQ(Pixel(199, 99), Blue); // never drawn
    }
}

TEST_F(BitmapDC, AMovedOriginIsRelativeToTheWindow)
{
    const CRect rect(50, 20, 150, 80);
    {
        CWBitmapDC dc(&window, &rect, White);
        dc.SetViewportOrg(16, 0); // a ruler's margin
        EXPECT_EQ(dc.GetViewportOrg(), CPoint(16, 0));
        DrawSquare(dc);
    }
    // The square's left edge moves from 60 to 60 + 16 = 76, so x = 70 shows background; with the
    // shift lost it would be red.
    EXPECT_EQ(Pixel(76, 30), Red);
    EXPECT_EQ(Pixel(70, 30), White);
    {
        CWBitmapDC dc(&window, &rect, White);
        // A window origin of -16 maps logical 60 to 60 - (-16) = 76, the same place as the
        // viewport shift above.
        dc.SetWindowOrg(-16, 0);
        EXPECT_EQ(dc.GetWindowOrg(), CPoint(-16, 0));
        DrawSquare(dc);
    }
    EXPECT_EQ(Pixel(76, 30), Red);
    EXPECT_EQ(Pixel(70, 30), White);
}

TEST_F(BitmapDC, WithoutARectangleTheUpdateAreaIsPaintedAndNothingStaysInvalid)
{
    const RECT part{40, 10, 120, 70};
    ::InvalidateRect(window.m_hWnd, &part, FALSE);
    const RECT other{150, 80, 190, 95};
    ::InvalidateRect(window.m_hWnd, &other, FALSE);
    {
        CWBitmapDC dc(&window, nullptr, White);
        EXPECT_EQ(dc.GetPaintRect(), CRect(40, 10, 190, 95)); // the update area's bounds
        DrawSquare(dc);
    }
    EXPECT_EQ(Pixel(60, 30), Red);
    EXPECT_EQ(Pixel(45, 15), White);
    EXPECT_EQ(Pixel(20, 5), Blue);
    RECT left{};
    // GetUpdateRect returns zero only when no update area is left.
    EXPECT_FALSE(::GetUpdateRect(window.m_hWnd, &left, FALSE));
}

TEST_F(BitmapDC, AnEmptyUpdateAreaDrawsNothingAndDoesNotFail)
{
    {
        CWBitmapDC dc(&window, nullptr, CWBitmapDC::NoBackground);
        DrawSquare(dc);
    }
    EXPECT_EQ(Pixel(60, 30), Blue);
}

} // namespace
