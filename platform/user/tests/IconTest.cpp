// Icons made from bitmaps: their pixels, transparency by mask or by alpha, and refusals.
#include "platform/user/UserResource.h"

#include "platform/gdi/Gdi.h"
#include "platform/win/LastError.h"
#include "platform/win/WinError.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A top-down 32-bit bitmap of the given BGRA pixels.
HBITMAP Bitmap(int cx, int cy, const std::vector<DWORD>& pixels)
{
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = cx;
    bmi.bmiHeader.biHeight = -cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bm && bits)
        std::copy(pixels.begin(), pixels.end(), static_cast<DWORD*>(bits));
    return bm;
}

// A 6 x 4 blue canvas with the icon drawn at (1, 1).
struct Canvas {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = Bitmap(6, 4, std::vector<DWORD>(24, 0x000000FF));
    HGDIOBJ old = SelectObject(dc, bm);
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y) & 0xFFFFFF; }
};

constexpr DWORD kRed = 0x00FF0000, kWhite = 0x00FFFFFF, kBlack = 0;
constexpr COLORREF kBlue = RGB(0, 0, 255);

TEST(Icons, AMaskedIconDrawsItsPixelsAndLeavesTheMaskedOnesAlone)
{
    // Red without alpha; the mask's white corners are transparent.
    HBITMAP colour = Bitmap(4, 2, std::vector<DWORD>(8, kRed));
    HBITMAP mask = Bitmap(4, 2, {kWhite, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kWhite});
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);
    // The icon holds its own copy: the caller's bitmaps may go.
    DeleteObject(colour);
    DeleteObject(mask);

    Canvas c;
    ASSERT_TRUE(DrawIcon(c.dc, 1, 1, icon));
    EXPECT_EQ(c.At(1, 1), kBlue) << "masked corner";
    EXPECT_EQ(c.At(4, 2), kBlue) << "masked corner";
    EXPECT_EQ(c.At(2, 1), RGB(255, 0, 0));
    EXPECT_EQ(c.At(3, 2), RGB(255, 0, 0));
    EXPECT_EQ(c.At(4, 1), RGB(255, 0, 0));
    EXPECT_EQ(c.At(1, 2), RGB(255, 0, 0));
    EXPECT_EQ(c.At(5, 2), kBlue) << "nothing beyond the icon";
    EXPECT_EQ(c.At(0, 0), kBlue);

    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DrawIcon(c.dc, 1, 1, icon)) << "a destroyed icon draws nothing";
}

TEST(Icons, AColourBitmapWithAlphaKeepsIt)
{
    // Opaque green and a fully clear pixel; the all-black mask is not consulted.
    HBITMAP colour = Bitmap(2, 1, {0xFF00FF00, 0x00000000});
    HBITMAP mask = Bitmap(2, 1, {kBlack, kBlack});
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);
    Canvas c;
    ASSERT_TRUE(DrawIcon(c.dc, 0, 0, icon));
    EXPECT_EQ(c.At(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(c.At(1, 0), kBlue);
    DestroyIcon(icon);
    DeleteObject(colour);
    DeleteObject(mask);
}

TEST(Icons, BadBitmapsAndForeignIconsAreRefused)
{
    HBITMAP colour = Bitmap(2, 2, std::vector<DWORD>(4, kRed));
    ICONINFO noMask{TRUE, 0, 0, nullptr, colour};
    SetLastError(0);
    EXPECT_EQ(CreateIconIndirect(&noMask), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(CreateIconIndirect(nullptr), nullptr);
    DeleteObject(colour);

    Canvas c;
    EXPECT_FALSE(DrawIcon(c.dc, 0, 0, LoadIconW(nullptr, MAKEINTRESOURCEW(32512))))
        << "a loaded icon has no pixels to draw";
    EXPECT_FALSE(DrawIcon(nullptr, 0, 0, nullptr));
    EXPECT_EQ(c.At(0, 0), kBlue);
}

} // namespace
