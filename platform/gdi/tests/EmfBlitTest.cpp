// Bitmap blits recorded into an enhanced metafile play back as they drew.
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

namespace {

// Records AlphaBlend and StretchBlt calls from a 4 by 4 bitmap into an in-memory enhanced
// metafile, plays it into a white 100 by 100 bitmap and checks single pixels there. Dib owns a
// bitmap and the memory DC it stays selected into, so a test writes source pixels through bits and
// draws through dc.
struct Dib {
    HBITMAP bitmap = nullptr;
    uint32_t* bits = nullptr;
    HDC dc = nullptr;
    Dib(int w, int h)
    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        // A negative height makes the rows top-down, so bits[0] is the top-left pixel.
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* p = nullptr;
        bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint32_t*>(p);
        dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, bitmap);
    }
    ~Dib()
    {
        // The DC goes first, because a bitmap still selected into a DC cannot be deleted.
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
};

TEST(EmfBlit, AlphaBlendAndStretchBltPlayBack)
{
    Dib src(4, 4);
    for (int i = 0; i < 16; ++i)
        src.bits[i] = i < 8 ? 0xFFFF0000u : 0x80000080u; // opaque red over half-transparent blue
    RECT frame{0, 0, 2646, 2646};                       // 100 pixels at 96 dpi
    HDC rec = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(rec, 0, 0, 40, 40, src.dc, 0, 0, 4, 4, bf));
    ASSERT_TRUE(StretchBlt(rec, 50, 0, 40, 40, src.dc, 0, 0, 4, 4, SRCCOPY));
    HENHMETAFILE emf = CloseEnhMetaFile(rec);
    ASSERT_TRUE(emf);
    Dib dst(100, 100);
    RECT all{0, 0, 100, 100};
    FillRect(dst.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ASSERT_TRUE(PlayEnhMetaFile(dst.dc, emf, &all));
    DeleteEnhMetaFile(emf);
    GdiFlush();
    EXPECT_EQ(GetPixel(dst.dc, 20, 5), RGB(255, 0, 0));
    COLORREF blended = GetPixel(dst.dc, 20, 35);
    // The source is premultiplied, so over white red gives 0 + 127 and blue 128 + 127.
    EXPECT_NEAR(GetRValue(blended), 127, 2);
    EXPECT_NEAR(GetBValue(blended), 255, 2);
    EXPECT_EQ(GetPixel(dst.dc, 70, 5), RGB(255, 0, 0));
    // SRCCOPY ignores alpha: the stored blue 0x80 arrives as 128, unblended.
    EXPECT_EQ(GetPixel(dst.dc, 70, 35), RGB(0, 0, 128));
}

// A mirrored source plays back mirrored, and one reaching far past its bitmap records only the
// bitmap's part (it once recorded a picture of nothing as tall as the rectangle).
TEST(EmfBlit, MirroredSourceIsClippedAndKeepsItsMirror)
{
    Dib src(4, 4);
    for (int i = 0; i < 16; ++i)
        src.bits[i] = (i % 4) < 2 ? 0xFFFF0000u : 0xFF0000FFu; // red left, blue right
    RECT frame{0, 0, 2646, 2646};
    HDC rec = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    // Starting at 4 with width -4 reads columns 3 down to 0.
    ASSERT_TRUE(StretchBlt(rec, 0, 0, 40, 40, src.dc, 4, 0, -4, 4, SRCCOPY));
    // The bitmap's 4 rows out of 16515069 cover far less than one of the 40 destination pixels, so
    // this area stays white.
    ASSERT_TRUE(StretchBlt(rec, 50, 0, 40, 40, src.dc, 0, 4, 4, -16515069, SRCCOPY));
    HENHMETAFILE emf = CloseEnhMetaFile(rec);
    ASSERT_TRUE(emf);
    // Each clipped blit needs 64 bytes of pixels; unclipped, the second would need about 264 MB.
    EXPECT_LT(GetEnhMetaFileBits(emf, 0, nullptr), 4096u);
    Dib dst(100, 100);
    RECT all{0, 0, 100, 100};
    FillRect(dst.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ASSERT_TRUE(PlayEnhMetaFile(dst.dc, emf, &all));
    DeleteEnhMetaFile(emf);
    GdiFlush();
    EXPECT_EQ(GetPixel(dst.dc, 5, 20), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dst.dc, 35, 20), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dst.dc, 70, 20), RGB(255, 255, 255));
}

} // namespace
