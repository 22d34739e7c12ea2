// Rendering compared with small reference images, tolerant of anti-aliasing differences.
// QV_UPDATE_REFERENCES=1 rewrites the references (look at them before committing).
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int W = 200, H = 140;

void gallery(HDC dc)
{
    RECT all{0, 0, W, H};
    FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
    // Pen styles.
    int y = 6;
    for (int style : {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT}) {
        HPEN p = CreatePen(style, 1, RGB(0, 0, 160));
        HGDIOBJ o = SelectObject(dc, p);
        MoveToEx(dc, 4, y, nullptr);
        LineTo(dc, 70, y);
        SelectObject(dc, o);
        DeleteObject(p);
        y += 5;
    }
    HPEN thick = CreatePen(PS_SOLID, 5, RGB(0, 128, 0));
    HGDIOBJ op = SelectObject(dc, thick);
    MoveToEx(dc, 8, 36, nullptr);
    LineTo(dc, 66, 36);
    SelectObject(dc, op);
    DeleteObject(thick);
    // Hatch brushes.
    for (int h = HS_HORIZONTAL; h <= HS_DIAGCROSS; ++h) {
        HBRUSH b = CreateHatchBrush(h, RGB(160, 0, 0));
        HGDIOBJ ob = SelectObject(dc, b);
        Rectangle(dc, 76 + h * 20, 4, 94 + h * 20, 22);
        SelectObject(dc, ob);
        DeleteObject(b);
    }
    // Shapes.
    HBRUSH yellow = CreateSolidBrush(RGB(255, 220, 0));
    HGDIOBJ ob = SelectObject(dc, yellow);
    RoundRect(dc, 4, 44, 50, 74, 12, 12);
    Chord(dc, 56, 44, 96, 74, 96, 59, 56, 59);
    Pie(dc, 100, 40, 140, 80, 140, 60, 120, 40);
    POINT star[5] = {{160, 40}, {172, 76}, {142, 54}, {178, 54}, {148, 76}};
    SetPolyFillMode(dc, WINDING);
    Polygon(dc, star, 5);
    POINT curve[4] = {{4, 110}, {30, 78}, {60, 134}, {90, 100}};
    PolyBezier(dc, curve, 4);
    SelectObject(dc, ob);
    DeleteObject(yellow);
    // Text and the classic 3-D look.
    HFONT f = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    HGDIOBJ of = SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 96, 86, u"Arial 9 pt", 10);
    SelectObject(dc, of);
    DeleteObject(f);
    RECT button{96, 104, 150, 128};
    DrawFrameControl(dc, &button, DFC_BUTTON, DFCS_BUTTONPUSH);
    RECT check{158, 108, 171, 121};
    DrawFrameControl(dc, &check, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    RECT sunken{176, 104, 196, 128};
    DrawEdge(dc, &sunken, EDGE_SUNKEN, BF_RECT);
}

TEST(Reference, GalleryMatchesItsImage)
{
    HDC ic = CreateIC(u"DISPLAY", nullptr, nullptr, nullptr);
    HDC dc = CreateCompatibleDC(ic);
    HBITMAP bm = CreateCompatibleBitmap(ic, W, H);
    DeleteDC(ic);
    HGDIOBJ old = SelectObject(dc, bm);
    gallery(dc);
    std::string ref = std::string(QV_TEST_DATA_DIR) + "/gallery.png";
    if (std::getenv("QV_UPDATE_REFERENCES")) {
        ASSERT_TRUE(GdiSaveDCPng(dc, ref.c_str()));
    }
    HBITMAP expected = GdiLoadBitmapPng(ref.c_str());
    ASSERT_NE(expected, nullptr) << ref;
    HDC edc = CreateCompatibleDC(dc);
    HGDIOBJ eold = SelectObject(edc, expected);
    int differ = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            COLORREF a = GetPixel(dc, x, y), b = GetPixel(edc, x, y);
            int d = std::abs(int(GetRValue(a)) - GetRValue(b)) + std::abs(int(GetGValue(a)) - GetGValue(b)) +
                    std::abs(int(GetBValue(a)) - GetBValue(b));
            differ += d > 96;
        }
    EXPECT_LE(differ, W * H / 100) << "pixels differing from " << ref;
    SelectObject(edc, eold);
    DeleteDC(edc);
    DeleteObject(expected);
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    EXPECT_EQ(GdiLoadBitmapPng("/nonexistent/missing.png"), nullptr);
}

} // namespace
