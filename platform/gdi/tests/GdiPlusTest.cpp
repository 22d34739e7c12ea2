#include "platform/gdi/GdiPlus.h"

#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Target {
    HBITMAP bitmap = nullptr;
    uint32_t* bits = nullptr;
    HDC dc = nullptr;
    explicit Target(int size)
    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = size;
        bi.bmiHeader.biHeight = -size;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* p = nullptr;
        bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint32_t*>(p);
        dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, bitmap);
        RECT all{0, 0, size, size};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Target()
    {
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
};

HENHMETAFILE Picture()
{
    RECT frame{0, 0, 2646, 2646};
    HDC rec = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 200));
    SelectObject(rec, blue);
    Ellipse(rec, 0, 0, 100, 100);
    DeleteObject(blue);
    return CloseEnhMetaFile(rec);
}

TEST(GdiPlus, StartUpsAndShutDownsPairUp)
{
    size_t before = GdiplusActiveTokenCountForTesting();
    Gdiplus::GdiplusStartupInput input; // version 1, no debug callback, background thread
    ULONG_PTR a = 0, b = 0;
    ASSERT_EQ(GdiplusStartup(&a, &input, nullptr), Gdiplus::Ok);
    ASSERT_EQ(GdiplusStartup(&b, &input, nullptr), Gdiplus::Ok);
    EXPECT_NE(a, b);
    EXPECT_EQ(GdiplusActiveTokenCountForTesting(), before + 2);
    GdiplusShutdown(a);
    GdiplusShutdown(a); // twice: ignored
    EXPECT_EQ(GdiplusActiveTokenCountForTesting(), before + 1);
    GdiplusShutdown(b);
    EXPECT_EQ(GdiplusActiveTokenCountForTesting(), before);

    Gdiplus::GdiplusStartupInput v2;
    v2.GdiplusVersion = 2;
    ULONG_PTR c = 7;
    EXPECT_EQ(GdiplusStartup(&c, &v2, nullptr), Gdiplus::UnsupportedGdiplusVersion);
    EXPECT_EQ(c, 0u);
    Gdiplus::GdiplusStartupInput quiet(nullptr, TRUE);
    EXPECT_EQ(GdiplusStartup(&c, &quiet, nullptr), Gdiplus::InvalidParameter); // hooks need an output
    Gdiplus::GdiplusStartupOutput out{};
    ASSERT_EQ(GdiplusStartup(&c, &quiet, &out), Gdiplus::Ok);
    EXPECT_TRUE(out.NotificationHook && out.NotificationUnhook);
    GdiplusShutdown(c);
    EXPECT_EQ(GdiplusStartup(nullptr, &input, nullptr), Gdiplus::InvalidParameter);
}

TEST(GdiPlus, MetafileInAClippedRectangleEqualsPlayEnhMetaFile)
{
    HENHMETAFILE emf = Picture();
    Target viaGdiPlus(120), direct(120);
    {
        Target early(10);
        Gdiplus::Graphics notStarted(early.dc);
        EXPECT_EQ(notStarted.GetLastStatus(), Gdiplus::GdiplusNotInitialized);
    }
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    SetMapMode(viaGdiPlus.dc, MM_LOMETRIC); // GDI+ ignores the DC's mapping: pixels
    {
        Gdiplus::Graphics g(viaGdiPlus.dc);
        Gdiplus::Metafile picture(emf);
        ASSERT_EQ(g.SetPageUnit(Gdiplus::UnitPixel), Gdiplus::Ok);
        Gdiplus::Rect box(10, 20, 80, 60);
        ASSERT_EQ(g.SetClip(box), Gdiplus::Ok);
        ASSERT_EQ(g.DrawImage(&picture, box), Gdiplus::Ok);
        Gdiplus::Metafile none(nullptr);
        EXPECT_EQ(none.GetLastStatus(), Gdiplus::InvalidParameter);
        EXPECT_EQ(g.DrawImage(&none, box), Gdiplus::InvalidParameter);
    }
    EXPECT_EQ(GetMapMode(viaGdiPlus.dc), MM_LOMETRIC); // the DC's state came back
    GdiplusShutdown(token);

    int saved = SaveDC(direct.dc);
    IntersectClipRect(direct.dc, 10, 20, 90, 80);
    RECT box{10, 20, 90, 80};
    ASSERT_TRUE(PlayEnhMetaFile(direct.dc, emf, &box));
    RestoreDC(direct.dc, saved);
    GdiFlush();
    EXPECT_EQ(std::memcmp(viaGdiPlus.bits, direct.bits, 120 * 120 * 4), 0);
    EXPECT_EQ(GetPixel(direct.dc, 50, 50), RGB(0, 0, 200));
    DeleteEnhMetaFile(emf);
}

} // namespace
