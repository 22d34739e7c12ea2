#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

// A memory DC over a white 32-bit top-down DIB section.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bm = nullptr;
    HGDIOBJ old = nullptr;
    BYTE* bits = nullptr;
    int w, h;
    Canvas(int width = 40, int height = 30) : w(width), h(height)
    {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* p = nullptr;
        bm = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<BYTE*>(p);
        old = SelectObject(dc, bm);
        RECT r{0, 0, w, h};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
    COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

TEST(Draw, RectangleOutlineAndInteriorFollowGdiPixelRules)
{
    Canvas c;
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ ob = SelectObject(c.dc, red);
    ASSERT_TRUE(Rectangle(c.dc, 5, 5, 15, 12));
    EXPECT_EQ(c.at(5, 5), kBlack);     // outline starts at left/top
    EXPECT_EQ(c.at(14, 11), kBlack);   // and ends at right-1/bottom-1
    EXPECT_EQ(c.at(15, 8), kWhite);    // right edge excluded
    EXPECT_EQ(c.at(10, 12), kWhite);   // bottom edge excluded
    EXPECT_EQ(c.at(10, 8), kRed);      // interior
    // With the null pen the filled area is one pixel smaller.
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    Rectangle(c.dc, 20, 5, 30, 12);
    EXPECT_EQ(c.at(20, 5), kRed);
    EXPECT_EQ(c.at(28, 10), kRed);
    EXPECT_EQ(c.at(29, 10), kWhite);
    EXPECT_EQ(c.at(28, 11), kWhite);
    SelectObject(c.dc, ob);
    DeleteObject(red);
}

TEST(Draw, DibSectionBitsShowTheDrawing)
{
    Canvas c(4, 2);
    SetPixel(c.dc, 1, 0, RGB(10, 20, 30));
    EXPECT_EQ(c.bits[4], 30); // blue first
    EXPECT_EQ(c.bits[5], 20);
    EXPECT_EQ(c.bits[6], 10);
    // Writing the bits shows in the DC.
    c.bits[4 * 5 + 2] = 200;
    c.bits[4 * 5 + 1] = 0;
    c.bits[4 * 5] = 0;
    EXPECT_EQ(c.at(1, 1), RGB(200, 0, 0));
}

TEST(Draw, XorPenDrawnTwiceRestores)
{
    Canvas c;
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 255));
    HGDIOBJ op = SelectObject(c.dc, pen);
    SetROP2(c.dc, R2_XORPEN);
    MoveToEx(c.dc, 2, 10, nullptr);
    LineTo(c.dc, 30, 10);
    EXPECT_EQ(c.at(10, 10), RGB(0, 255, 0));
    MoveToEx(c.dc, 2, 10, nullptr);
    LineTo(c.dc, 30, 10);
    EXPECT_EQ(c.at(10, 10), kWhite);
    SetROP2(c.dc, R2_NOT);
    MoveToEx(c.dc, 2, 12, nullptr);
    LineTo(c.dc, 30, 12);
    EXPECT_EQ(c.at(10, 12), kBlack);
    SelectObject(c.dc, op);
    DeleteObject(pen);
}

TEST(Draw, EllipseAndPieFillTheirInside)
{
    Canvas c;
    HGDIOBJ ob = SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    Ellipse(c.dc, 0, 0, 20, 20);
    EXPECT_EQ(c.at(10, 10), kBlack);
    EXPECT_EQ(c.at(1, 1), kWhite);
    // A quarter pie from 3 o'clock counter-clockwise to 12 o'clock.
    Pie(c.dc, 20, 0, 40, 20, 40, 10, 30, 0);
    EXPECT_EQ(c.at(34, 5), kBlack);
    EXPECT_EQ(c.at(26, 15), kWhite);
    SelectObject(c.dc, ob);
}

TEST(Draw, ArcToJoinsTheCurrentPositionAndMovesIt)
{
    Canvas c;
    MoveToEx(c.dc, 0, 0, nullptr);
    // A half circle of radius 10 around (20, 15), from its right end counter-clockwise to its left.
    ASSERT_TRUE(ArcTo(c.dc, 10, 5, 30, 25, 30, 15, 10, 15));
    POINT cur;
    GetCurrentPositionEx(c.dc, &cur);
    EXPECT_EQ(cur.x, 10);
    EXPECT_EQ(cur.y, 15);
    EXPECT_EQ(c.at(20, 5), kBlack);   // top of the arc
    EXPECT_EQ(c.at(20, 24), kWhite);  // the lower half is not drawn
    EXPECT_EQ(c.at(14, 7), kBlack);   // on the upper half of the circle
    int lineInk = 0;                  // the line from (0, 0) to the arc's start
    for (int y = 3; y <= 6; ++y)
        lineInk += c.at(10, y) == kBlack;
    EXPECT_EQ(lineInk, 1);
}

struct MapCase {
    int mode;
    POINT logical;
    POINT device;
};

class MapModes : public ::testing::TestWithParam<MapCase> {};

TEST_P(MapModes, LogicalToDeviceAt96Dpi)
{
    Canvas c;
    const MapCase& m = GetParam();
    SetMapMode(c.dc, m.mode);
    POINT p = m.logical;
    ASSERT_TRUE(LPtoDP(c.dc, &p, 1));
    EXPECT_EQ(p.x, m.device.x);
    EXPECT_EQ(p.y, m.device.y);
    ASSERT_TRUE(DPtoLP(c.dc, &p, 1));
    EXPECT_NEAR(p.x, m.logical.x, 20);
}

INSTANTIATE_TEST_SUITE_P(Gdi, MapModes,
                         ::testing::Values(MapCase{MM_TEXT, {7, 9}, {7, 9}},
                                           MapCase{MM_LOMETRIC, {254, -254}, {96, 96}},
                                           MapCase{MM_HIMETRIC, {2540, -5080}, {96, 192}},
                                           MapCase{MM_LOENGLISH, {100, -50}, {96, 48}},
                                           MapCase{MM_HIENGLISH, {1000, -1000}, {96, 96}},
                                           MapCase{MM_TWIPS, {1440, -720}, {96, 48}}));

TEST(MapModes, IsotropicKeepsAspectAndAnisotropicDoesNot)
{
    Canvas c;
    SetMapMode(c.dc, MM_ISOTROPIC);
    SetWindowExtEx(c.dc, 100, 100, nullptr);
    SetViewportExtEx(c.dc, 200, 50, nullptr);
    SIZE vp;
    GetViewportExtEx(c.dc, &vp);
    EXPECT_EQ(vp.cx, 50);
    EXPECT_EQ(vp.cy, 50);
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowExtEx(c.dc, 100, 100, nullptr);
    SetViewportExtEx(c.dc, 200, 50, nullptr);
    SetViewportOrgEx(c.dc, 5, 5, nullptr);
    POINT p{10, 10};
    LPtoDP(c.dc, &p, 1);
    EXPECT_EQ(p.x, 25);
    EXPECT_EQ(p.y, 10);
    // Extents are ignored in fixed modes.
    SetMapMode(c.dc, MM_TEXT);
    EXPECT_TRUE(SetWindowExtEx(c.dc, 3, 3, nullptr));
    SIZE we;
    GetWindowExtEx(c.dc, &we);
    EXPECT_EQ(we.cx, 1);
}

TEST(Dc, SaveAndRestoreBringBackObjectsAndMapping)
{
    Canvas c;
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    int level = SaveDC(c.dc);
    EXPECT_EQ(level, 1);
    SelectObject(c.dc, pen);
    SetMapMode(c.dc, MM_LOMETRIC);
    SetTextColor(c.dc, kBlue);
    EXPECT_TRUE(RestoreDC(c.dc, -1));
    EXPECT_EQ(GetMapMode(c.dc), MM_TEXT);
    EXPECT_EQ(GetTextColor(c.dc), kBlack);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_FALSE(RestoreDC(c.dc, 1));
    EXPECT_TRUE(DeleteObject(pen));
}

// Threads that make, select, draw with and delete objects at once each keep their own: the
// handle table and every DC's state stay whole under the one lock, taken again inside GDI's
// own calls.
TEST(Objects, ThreadsDrawingAtOnceKeepTheirObjects)
{
    const size_t before = GdiLiveObjectCountForTesting();
    constexpr int kThreads = 4;
    std::vector<COLORREF> last(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &last] {
            const COLORREF own = RGB(40 * t + 20, 255 - 40 * t, 7 * t);
            Canvas c(16, 16);
            HFONT font = CreateFont(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
            HGDIOBJ oldFont = SelectObject(c.dc, font);
            for (int i = 0; i < 300; ++i) {
                HBRUSH b = CreateSolidBrush(own);
                HGDIOBJ old = SelectObject(c.dc, b);
                SIZE size{};
                GetTextExtentPoint32(c.dc, u"Wq", 2, &size);
                TextOut(c.dc, 0, 0, u"Wq", 2);
                PatBlt(c.dc, 0, 0, 16, 16, PATCOPY);
                SelectObject(c.dc, old);
                DeleteObject(b);
            }
            last[size_t(t)] = GetPixel(c.dc, 8, 8);
            SelectObject(c.dc, oldFont);
            DeleteObject(font);
        });
    for (std::thread& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(last[size_t(t)], RGB(40 * t + 20, 255 - 40 * t, 7 * t)) << t;
    EXPECT_EQ(GdiLiveObjectCountForTesting(), before);
}

TEST(Objects, SelectedObjectIsDeletedWhenReleased)
{
    size_t before = GdiLiveObjectCountForTesting();
    {
        Canvas c;
        HBRUSH b = CreateSolidBrush(kRed);
        HGDIOBJ ob = SelectObject(c.dc, b);
        EXPECT_TRUE(DeleteObject(b));
        EXPECT_EQ(GetObjectType(b), static_cast<DWORD>(OBJ_BRUSH)); // still selected
        SelectObject(c.dc, ob);
        EXPECT_EQ(GetObjectType(b), 0u);
    }
    EXPECT_EQ(GdiLiveObjectCountForTesting(), before);
    EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(0x1234567)));
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), static_cast<DWORD>(OBJ_PEN));
}

TEST(Objects, GetObjectDescribesPensBrushesAndBitmaps)
{
    HPEN pen = CreatePen(PS_DASH, 0, kBlue);
    LOGPEN lp{};
    EXPECT_EQ(GetObject(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DASH));
    EXPECT_EQ(lp.lopnColor, kBlue);
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, kRed);
    LOGBRUSH lb{};
    GetObject(hatch, sizeof lb, &lb);
    EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_HATCHED));
    EXPECT_EQ(lb.lbHatch, static_cast<ULONG_PTR>(HS_CROSS));
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateCompatibleBitmap(dc, 10, 10); // from the default 1x1 monochrome bitmap
    BITMAP bm{};
    GetObject(mono, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(bm.bmWidth, 10);
    DeleteObject(mono);
    DeleteDC(dc);
    DeleteObject(pen);
    DeleteObject(hatch);
}

struct RopCase {
    DWORD rop;
    COLORREF src, dst, brush, expected;
};

class Rops : public ::testing::TestWithParam<RopCase> {};

TEST_P(Rops, BitBltCombinesPatternSourceAndDestination)
{
    const RopCase& rc = GetParam();
    Canvas src(4, 4), dst(4, 4);
    SetPixel(src.dc, 1, 1, rc.src);
    SetPixel(dst.dc, 1, 1, rc.dst);
    HBRUSH b = CreateSolidBrush(rc.brush);
    HGDIOBJ ob = SelectObject(dst.dc, b);
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, rc.rop));
    EXPECT_EQ(dst.at(1, 1), rc.expected);
    SelectObject(dst.dc, ob);
    DeleteObject(b);
}

INSTANTIATE_TEST_SUITE_P(
    Gdi, Rops,
    ::testing::Values(RopCase{SRCCOPY, RGB(1, 2, 3), kWhite, kRed, RGB(1, 2, 3)},
                      RopCase{SRCAND, RGB(0xF0, 0x0F, 0xFF), RGB(0x3C, 0xFF, 0x00), kRed, RGB(0x30, 0x0F, 0x00)},
                      RopCase{SRCPAINT, RGB(0xF0, 0x00, 0x01), RGB(0x0F, 0x10, 0x02), kRed, RGB(0xFF, 0x10, 0x03)},
                      RopCase{SRCINVERT, RGB(0xFF, 0x00, 0x0F), RGB(0x0F, 0x0F, 0x0F), kRed, RGB(0xF0, 0x0F, 0x00)},
                      RopCase{PATCOPY, kBlack, kWhite, kBlue, kBlue},
                      RopCase{DSTINVERT, kBlack, RGB(0, 255, 10), kBlue, RGB(255, 0, 245)},
                      RopCase{0x00B8074A, kBlack, RGB(0, 0, 0), kRed, kRed},    // PSDPxax: black source keeps pattern
                      RopCase{0x00B8074A, kWhite, RGB(0, 255, 0), kRed, RGB(0, 255, 0)}, // white source keeps dest
                      RopCase{0x00E20746, kWhite, kBlack, kBlue, kBlue},        // DSPDxax: white source takes pattern
                      RopCase{0x00220326, kWhite, RGB(10, 20, 30), kRed, kBlack}, // DSna
                      RopCase{BLACKNESS, kWhite, kWhite, kRed, kBlack}));

TEST(Blit, MonochromeSourceTakesTextAndBackgroundColours)
{
    Canvas dst(4, 1);
    HDC mdc = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateBitmap(4, 1, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(mdc, mono);
    SetPixel(mdc, 1, 0, kWhite);
    SetTextColor(dst.dc, kRed);
    SetBkColor(dst.dc, kBlue);
    BitBlt(dst.dc, 0, 0, 4, 1, mdc, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.at(0, 0), kRed);  // 0 bits: text colour
    EXPECT_EQ(dst.at(1, 0), kBlue); // 1 bits: background colour
    // Colour to monochrome: the source background colour becomes white.
    SetBkColor(dst.dc, RGB(0, 255, 0));
    SetPixel(dst.dc, 2, 0, RGB(0, 255, 0));
    BitBlt(mdc, 0, 0, 4, 1, dst.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(mdc, 2, 0), kWhite);
    EXPECT_EQ(GetPixel(mdc, 0, 0), kBlack);
    SelectObject(mdc, old);
    DeleteObject(mono);
    DeleteDC(mdc);
}

TEST(Blit, CopyReadsFromTheSourceOffset)
{
    Canvas src(20, 2);
    SetPixel(src.dc, 15, 1, kRed);
    SetPixel(src.dc, 16, 1, kBlue);
    Canvas dst(4, 4);
    // A plain copy and a stretch both start at the source point asked for.
    BitBlt(dst.dc, 0, 0, 4, 2, src.dc, 14, 0, SRCCOPY);
    EXPECT_EQ(dst.at(1, 1), kRed);
    EXPECT_EQ(dst.at(2, 1), kBlue);
    EXPECT_EQ(dst.at(0, 0), kWhite);
    StretchBlt(dst.dc, 0, 2, 2, 2, src.dc, 15, 1, 1, 1, SRCCOPY);
    EXPECT_EQ(dst.at(1, 3), kRed);
}

TEST(Blit, StretchAndTransparentAndAlpha)
{
    Canvas src(2, 2), dst(8, 8);
    SetPixel(src.dc, 0, 0, kRed);
    SetPixel(src.dc, 1, 1, kBlue);
    StretchBlt(dst.dc, 0, 0, 8, 8, src.dc, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(dst.at(3, 3), kRed);
    EXPECT_EQ(dst.at(4, 4), kBlue);
    EXPECT_EQ(dst.at(5, 1), kWhite);
    // Mirrored by a negative width.
    StretchBlt(dst.dc, 8, 0, -8, 8, src.dc, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(dst.at(7, 0), kRed);
    EXPECT_EQ(dst.at(0, 7), kBlue);
    RECT all{0, 0, 8, 8};
    FillRect(dst.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    TransparentBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, 2, 2, kWhite);
    EXPECT_EQ(dst.at(0, 0), kRed);
    EXPECT_EQ(dst.at(1, 0), kBlack);
    BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
    AlphaBlend(dst.dc, 4, 4, 1, 1, src.dc, 1, 0, 1, 1, half);
    COLORREF mixed = dst.at(4, 4);
    EXPECT_NEAR(GetRValue(mixed), 128, 2);
    EXPECT_NEAR(GetGValue(mixed), 128, 2);
}

TEST(Dib, StretchDIBitsReadsPalettedAndBottomUpImages)
{
    Canvas c(4, 2);
    // 8-bit, bottom-up, 4x2: bottom row index 1, top row index 0.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[2];
    } bi{};
    bi.h.biSize = sizeof(BITMAPINFOHEADER);
    bi.h.biWidth = 4;
    bi.h.biHeight = 2;
    bi.h.biPlanes = 1;
    bi.h.biBitCount = 8;
    bi.h.biClrUsed = 2;
    bi.colors[0] = RGBQUAD{0, 0, 255, 0};
    bi.colors[1] = RGBQUAD{255, 0, 0, 0};
    BYTE bits[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 4, 2, 0, 0, 4, 2, bits, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS,
                            SRCCOPY),
              2);
    EXPECT_EQ(c.at(0, 0), kRed);
    EXPECT_EQ(c.at(0, 1), kBlue);
    // 1-bit rows padded to 32 bits.
    bi.h.biBitCount = 1;
    bi.h.biHeight = -2;
    BYTE mono[8] = {0xA0, 0, 0, 0, 0x50, 0, 0, 0};
    SetDIBitsToDevice(c.dc, 0, 0, 4, 2, 0, 0, 0, 2, mono, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS);
    EXPECT_EQ(c.at(0, 0), kBlue);
    EXPECT_EQ(c.at(1, 0), kRed);
    EXPECT_EQ(c.at(1, 1), kBlue);
    // A header with an unknown depth is refused.
    bi.h.biBitCount = 7;
    EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 4, 2, 0, 0, 4, 2, bits, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS,
                            SRCCOPY),
              0);
}

// A 32-bit image keeps its alpha byte for AlphaBlend whether its header gives the colour masks
// (BI_BITFIELDS, as metafile writers store icons) or not: its clear pixels leave the page as it was.
TEST(Dib, AlphaByteOfA32BitImageReachesAlphaBlend)
{
    for (DWORD compression : {DWORD(BI_RGB), DWORD(BI_BITFIELDS)}) {
        SCOPED_TRACE(compression);
        struct {
            BITMAPINFOHEADER h;
            DWORD masks[3];
        } bi{};
        bi.h.biSize = sizeof(BITMAPINFOHEADER);
        bi.h.biWidth = 2;
        bi.h.biHeight = -1;
        bi.h.biPlanes = 1;
        bi.h.biBitCount = 32;
        bi.h.biCompression = compression;
        bi.masks[0] = 0x00FF0000;
        bi.masks[1] = 0x0000FF00;
        bi.masks[2] = 0x000000FF;
        const uint32_t bits[2] = {0x00000000u, 0xFFFF0000u}; // clear, opaque red
        Canvas src(2, 1), dst(2, 1);
        ASSERT_EQ(SetDIBits(src.dc, src.bm, 0, 1, bits, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS), 1);
        BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 2, 1, bf));
        EXPECT_EQ(dst.at(0, 0), kWhite);
        EXPECT_EQ(dst.at(1, 0), kRed);
    }
}

class DibDepths : public ::testing::TestWithParam<int> {};

TEST_P(DibDepths, GetDIBitsThenSetDIBitsRoundTrips)
{
    int bpp = GetParam();
    Canvas c(5, 3);
    SetPixel(c.dc, 0, 0, kBlack);
    SetPixel(c.dc, 4, 2, kBlack);
    SetPixel(c.dc, 2, 1, bpp >= 16 ? RGB(0, 0, 255) : kWhite);
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
    bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi->bmiHeader.biWidth = 5;
    bi->bmiHeader.biHeight = 3;
    bi->bmiHeader.biPlanes = 1;
    bi->bmiHeader.biBitCount = static_cast<WORD>(bpp);
    SelectObject(c.dc, GetStockObject(BLACK_PEN)); // keep the DC valid, bitmap stays selected
    ASSERT_EQ(GetDIBits(c.dc, c.bm, 0, 3, nullptr, bi, DIB_RGB_COLORS), 1);
    EXPECT_EQ(bi->bmiHeader.biSizeImage, WIDTHBYTES(5 * bpp) * 3);
    std::vector<BYTE> bits(bi->bmiHeader.biSizeImage);
    ASSERT_EQ(GetDIBits(c.dc, c.bm, 0, 3, bits.data(), bi, DIB_RGB_COLORS), 3);
    HDC dc2 = CreateCompatibleDC(nullptr);
    HBITMAP copy = CreateCompatibleBitmap(c.dc, 5, 3);
    ASSERT_EQ(SetDIBits(dc2, copy, 0, 3, bits.data(), bi, DIB_RGB_COLORS), 3);
    HGDIOBJ old = SelectObject(dc2, copy);
    EXPECT_EQ(GetPixel(dc2, 0, 0), kBlack);
    EXPECT_EQ(GetPixel(dc2, 4, 2), kBlack);
    EXPECT_EQ(GetPixel(dc2, 1, 1), kWhite);
    EXPECT_EQ(GetPixel(dc2, 2, 1), bpp >= 16 ? RGB(0, 0, 255) : kWhite);
    SelectObject(dc2, old);
    DeleteObject(copy);
    DeleteDC(dc2);
}

INSTANTIATE_TEST_SUITE_P(Gdi, DibDepths, ::testing::Values(1, 4, 8, 16, 24, 32));

TEST(Regions, CombineTestAndDescribe)
{
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(r, a, b, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(r, 12, 12));
    EXPECT_FALSE(PtInRegion(r, 12, 2));
    RECT box;
    GetRgnBox(r, &box);
    EXPECT_EQ(box.right, 15);
    EXPECT_EQ(CombineRgn(r, a, b, RGN_AND), SIMPLEREGION);
    GetRgnBox(r, &box);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.bottom, 10);
    EXPECT_EQ(CombineRgn(r, a, a, RGN_DIFF), NULLREGION);
    CombineRgn(r, a, b, RGN_XOR);
    DWORD size = GetRegionData(r, 0, nullptr);
    std::vector<BYTE> data(size);
    ASSERT_EQ(GetRegionData(r, size, reinterpret_cast<RGNDATA*>(data.data())), size);
    auto* rd = reinterpret_cast<RGNDATA*>(data.data());
    EXPECT_EQ(rd->rdh.nCount, 4u); // bands: top, two middle pieces, bottom
    HRGN back = ExtCreateRegion(nullptr, size, rd);
    EXPECT_TRUE(EqualRgn(back, r));
    HRGN ell = CreateEllipticRgn(0, 0, 20, 20);
    EXPECT_TRUE(PtInRegion(ell, 10, 10));
    EXPECT_FALSE(PtInRegion(ell, 1, 1));
    for (HRGN h : {a, b, r, back, ell})
        DeleteObject(h);
}

// A band of many spans, some of them overlapping (a region made from overlapping rectangles),
// combined every way: each pixel of the band is in the result exactly when the mode says.
TEST(Regions, ABandOfManyOverlappingSpansCombinesPixelByPixel)
{
    // Stripes [4i, 4i + 3) with a second run of rectangles overlapping each stripe's right end.
    std::vector<BYTE> data(sizeof(RGNDATAHEADER) + 80 * sizeof(RECT));
    auto* rd = reinterpret_cast<RGNDATA*>(data.data());
    rd->rdh = RGNDATAHEADER{sizeof(RGNDATAHEADER), RDH_RECTANGLES, 80, 0, RECT{0, 0, 160, 4}};
    auto* rc = reinterpret_cast<RECT*>(rd->Buffer);
    for (int i = 0; i < 40; ++i) {
        rc[2 * i] = RECT{4 * i, 0, 4 * i + 3, 4};
        rc[2 * i + 1] = RECT{4 * i + 2, 0, 4 * i + 3, 4};
    }
    HRGN stripes = ExtCreateRegion(nullptr, DWORD(data.size()), rd);
    HRGN block = CreateRectRgn(10, 0, 50, 4);
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    const struct {
        int mode;
        bool (*in)(bool, bool);
    } modes[] = {
        {RGN_AND, [](bool s, bool b) { return s && b; }},
        {RGN_OR, [](bool s, bool b) { return s || b; }},
        {RGN_XOR, [](bool s, bool b) { return s != b; }},
        {RGN_DIFF, [](bool s, bool b) { return s && !b; }},
    };
    for (const auto& m : modes) {
        CombineRgn(r, stripes, block, m.mode);
        for (int x = 0; x < 170; ++x) {
            const bool s = x < 160 && x % 4 < 3, b = x >= 10 && x < 50;
            EXPECT_EQ(bool(PtInRegion(r, x, 1)), m.in(s, b)) << "mode " << m.mode << " x " << x;
        }
    }
    for (HRGN h : {stripes, block, r})
        DeleteObject(h);
}

// Two rectangles' intersection (taken on its own, as clipped text takes it) has the rectangles of
// the same region reached through the band walk: a minus (a minus b).
TEST(Regions, TwoRectanglesIntersectAsTheBandWalkDoes)
{
    const RECT cases[][2] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}},   // overlapping corners
        {{0, 0, 10, 10}, {2, 3, 4, 5}},     // one inside the other
        {{2, 3, 4, 5}, {0, 0, 10, 10}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}},  // touching sides: nothing
        {{0, 0, 10, 10}, {0, 10, 10, 20}},
        {{0, 0, 10, 10}, {30, 30, 40, 40}}, // apart
        {{0, 0, 10, 10}, {0, 0, 10, 10}},   // the same
        {{-5, -5, 3, 100}, {0, 2, 50, 4}},  // a band across a column
    };
    auto data = [](HRGN h) {
        std::vector<BYTE> d(GetRegionData(h, 0, nullptr));
        GetRegionData(h, DWORD(d.size()), reinterpret_cast<RGNDATA*>(d.data()));
        return d;
    };
    for (const auto& c : cases) {
        HRGN a = CreateRectRgnIndirect(&c[0]), b = CreateRectRgnIndirect(&c[1]);
        HRGN meet = CreateRectRgn(0, 0, 0, 0), outside = CreateRectRgn(0, 0, 0, 0), walked = CreateRectRgn(0, 0, 0, 0);
        const int kind = CombineRgn(meet, a, b, RGN_AND);
        CombineRgn(outside, a, b, RGN_DIFF);
        EXPECT_EQ(CombineRgn(walked, a, outside, RGN_DIFF), kind);
        EXPECT_EQ(data(meet), data(walked)) << c[1].left << "," << c[1].top;
        for (HRGN h : {a, b, meet, outside, walked})
            DeleteObject(h);
    }
}

TEST(Regions, ClipLimitsDrawing)
{
    Canvas c;
    IntersectClipRect(c.dc, 10, 10, 20, 20);
    ExcludeClipRect(c.dc, 12, 12, 14, 14);
    RECT all{0, 0, 40, 30};
    FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.at(15, 15), kBlack);
    EXPECT_EQ(c.at(5, 5), CLR_INVALID); // outside the clip, as GetPixel reports it
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 10);
    SelectClipRgn(c.dc, nullptr);
    EXPECT_EQ(c.at(5, 5), kWhite);
    EXPECT_EQ(c.at(12, 12), kWhite);
}

TEST(Paths, RecordFillAndTurnIntoRegions)
{
    Canvas c;
    BeginPath(c.dc);
    MoveToEx(c.dc, 2, 2, nullptr);
    LineTo(c.dc, 20, 2);
    LineTo(c.dc, 20, 20);
    CloseFigure(c.dc);
    EndPath(c.dc);
    EXPECT_EQ(GetPath(c.dc, nullptr, nullptr, 0), 3);
    POINT pts[3];
    BYTE types[3];
    ASSERT_EQ(GetPath(c.dc, pts, types, 3), 3);
    EXPECT_EQ(types[0], PT_MOVETO);
    EXPECT_EQ(types[2], PT_LINETO | PT_CLOSEFIGURE);
    EXPECT_EQ(pts[1].x, 20);
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(FillPath(c.dc));
    EXPECT_EQ(c.at(17, 5), kBlack);
    EXPECT_EQ(c.at(5, 17), kWhite);
    EXPECT_EQ(GetPath(c.dc, nullptr, nullptr, 0), -1); // the path is used up
    BeginPath(c.dc);
    Rectangle(c.dc, 0, 0, 10, 10);
    EndPath(c.dc);
    HRGN r = PathToRegion(c.dc);
    RECT box;
    GetRgnBox(r, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 10);
    DeleteObject(r);
}

TEST(Surface, SavesPng)
{
    Canvas c(8, 8);
    SetPixel(c.dc, 3, 3, kRed);
    auto path = std::filesystem::temp_directory_path() / "qv_gdi_surface_test.png";
    ASSERT_TRUE(GdiSaveDCPng(c.dc, path.c_str()));
    EXPECT_GT(std::filesystem::file_size(path), 50u);
    std::filesystem::remove(path);
    EXPECT_FALSE(GdiSaveDCPng(nullptr, path.c_str()));
    HBITMAP bm = CreateBitmap(4, 4, 1, 32, nullptr);
    HDC s = GdiCreateSurfaceDC(bm);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(GetObjectType(s), static_cast<DWORD>(OBJ_DC));
    EXPECT_EQ(GetDeviceCaps(s, LOGPIXELSX), 96);
    SetPixel(s, 1, 1, kBlue);
    DeleteDC(s);
    HDC m = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(m, bm);
    EXPECT_EQ(GetPixel(m, 1, 1), kBlue);
    SelectObject(m, old);
    DeleteDC(m);
    DeleteObject(bm);
}

TEST(Dc, InformationContextReportsTheScreen)
{
    HDC ic = CreateIC(u"DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(ic, nullptr);
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(ic, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_GT(GetDeviceCaps(ic, HORZRES), 0);
    EXPECT_FALSE(Rectangle(nullptr, 0, 0, 1, 1));
    EXPECT_TRUE(DeleteDC(ic));
    EXPECT_FALSE(DeleteDC(ic));
}

} // namespace

TEST(Dc, ScreenBitsPerPixelFollowTheTestHook)
{
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    HDC memory = CreateCompatibleDC(screen);
    ASSERT_TRUE(screen && memory);
    HBITMAP colour = CreateCompatibleBitmap(screen, 4, 4);
    HGDIOBJ old = SelectObject(memory, colour);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    GdiSetScreenBitsPerPixelForTesting(8);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 8);
    EXPECT_EQ(GetDeviceCaps(memory, BITSPIXEL), 8);
    SelectObject(memory, old);
    EXPECT_EQ(GetDeviceCaps(memory, BITSPIXEL), 1) << "a monochrome bitmap keeps its own depth";
    GdiSetScreenBitsPerPixelForTesting(0);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    DeleteObject(colour);
    DeleteDC(memory);
    DeleteDC(screen);
}
