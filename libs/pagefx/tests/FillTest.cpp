/*
 * Checks CFX::FillBits, which paints a flat colour, a gradient or a tiled texture straight into a
 * 32-bit pixel buffer, with no device context involved. Buffer supplies the memory and turns a
 * short call into the full argument list; the tests then read single pixels or compare whole
 * buffers. Kind 1 selects gradients and kind 2 textures.
 */
#include "libs/pagefx/effect/FX.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Pixels are four bytes, blue, green, red and coverage, with row 0 first in memory. Everything
// starts as 0x55, so a byte the fill leaves alone can be recognised.
struct Buffer {
    int w, h;
    std::vector<BYTE> p;
    Buffer(int width, int height) : w(width), h(height), p(size_t(width) * height * 4, 0x55) {}
    COLORREF at(int x, int y) const
    {
        const BYTE* q = p.data() + (size_t(y) * w + x) * 4;
        return RGB(q[2], q[1], q[0]);
    }
    BYTE cover(int x, int y) const { return p[(size_t(y) * w + x) * 4 + 3]; }
    void fill(int kind, int grad, COLORREF c1, COLORREF c2, int angle = 0, BITMAPINFO* tex = nullptr)
    {
        // The rectangle names the last column and row themselves, hence w - 1 and h - 1, while the
        // stride stays the full 4 * w bytes.
        CFX::FillBits(4 * w, p.data(), CRect(0, 0, w - 1, h - 1), kind, grad, c1, c2, tex, angle);
    }
};

TEST(FillBits, GradientsReachTheirColours)
{
    const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
    struct Case {
        int grad;
        int x, y;
        COLORREF expected;
    } cases[] = {
        {0, 0, 0, RGB(255, 0, 0)}, {0, 63, 31, RGB(255, 0, 0)},         // colour 1 only
        {2, 0, 10, black},         {2, 63, 10, RGB(254, 254, 254)},     // left to right
        {3, 10, 0, black},         {3, 10, 31, RGB(254, 254, 254)},     // first buffer row to last
        {4, 0, 0, black},          {4, 32, 16, white},                  // edge to centre
        {5, 0, 5, black},          {5, 63, 5, black},                   // mirrored
        {6, 5, 0, black},          {6, 5, 31, black},
    };
    for (const auto& c : cases) {
        Buffer b(64, 32);
        // Gradient 0 gets red as its first colour, so a fill that wrongly mixed in the white
        // second colour would show up in the blue channel.
        b.fill(1, c.grad, c.grad == 0 ? RGB(255, 0, 0) : black, white);
        // Narrow bands overlap at the ends: the last step painted there wins, a few levels in.
        COLORREF got = b.at(c.x, c.y);
        EXPECT_NEAR(GetRValue(got), GetRValue(c.expected), 20) << "kind " << c.grad << " at " << c.x << "," << c.y;
        EXPECT_NEAR(GetBValue(got), GetBValue(c.expected), 20) << "kind " << c.grad << " at " << c.x << "," << c.y;
        EXPECT_EQ(b.cover(c.x, c.y), 0x55) << "coverage untouched";
    }
    Buffer mirrored(64, 32);
    mirrored.fill(1, 5, black, white);
    // Both ends were black in the table above; the second colour has to appear near the middle
    // column.
    EXPECT_GT(GetRValue(mirrored.at(31, 5)), 240);
}

TEST(FillBits, AngledGradientRepeatsEveryQuarterTurn)
{
    Buffer a(80, 50), b(80, 50);
    a.fill(1, 1, RGB(0, 0, 0), RGB(255, 128, 0), 45);
    // 135 is 45 plus a quarter turn, and the two buffers must match byte for byte.
    b.fill(1, 1, RGB(0, 0, 0), RGB(255, 128, 0), 135);
    EXPECT_EQ(a.p, b.p);
    EXPECT_EQ(a.at(0, 0), RGB(0, 0, 0));
    EXPECT_GT(GetRValue(a.at(78, 48)), 150);
    Buffer flat(80, 50), horizontal(80, 50);
    flat.fill(1, 1, RGB(0, 0, 0), RGB(255, 255, 255), 2);
    horizontal.fill(1, 2, RGB(0, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(flat.p, horizontal.p) << "within five degrees of level it is the horizontal fill";
}

TEST(FillBits, TexturesTileFromTheTableAndOtherKindsPaintNothing)
{
    // A 2 x 2 texture: rows stored bottom-up, indexes into a two-entry table.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD table[2];
        // DIB rows are padded to four bytes, so a texture two pixels wide still takes four bytes a
        // row. Header, table and rows must lie in this order for the cast to BITMAPINFO to work.
        BYTE rows[2][4];
    } tex{};
    tex.h.biSize = 40;
    tex.h.biWidth = 2;
    tex.h.biHeight = 2;
    tex.h.biPlanes = 1;
    tex.h.biBitCount = 8;
    tex.h.biClrUsed = 2;
    // RGBQUAD runs blue, green, red, reserved.
    tex.table[0] = {0, 0, 255, 0};   // red
    tex.table[1] = {255, 0, 0, 0};   // blue
    tex.rows[0][0] = 0, tex.rows[0][1] = 1;
    tex.rows[1][0] = 1, tex.rows[1][1] = 0;
    Buffer b(5, 4);
    b.fill(2, 0, 0, 0, 0, reinterpret_cast<BITMAPINFO*>(&tex));
    // Buffer row 3 reads stored row 3 mod 2 = 1, which holds indexes 1, 0: blue, then red. Column
    // 4 wraps to column 0 and is blue again, and buffer row 2 wraps to stored row 0, which starts
    // with red.
    EXPECT_EQ(b.at(0, 3), RGB(0, 0, 255)) << "the last buffer row takes stored texture row 1";
    EXPECT_EQ(b.at(1, 3), RGB(255, 0, 0));
    EXPECT_EQ(b.at(4, 3), RGB(0, 0, 255));
    EXPECT_EQ(b.at(0, 2), RGB(255, 0, 0));
    Buffer none(4, 4);
    // Neither an unknown kind nor an unknown gradient number may touch the buffer, so the pixel
    // keeps its 0x55 bytes.
    none.fill(3, 0, RGB(1, 2, 3), 0);
    none.fill(1, 9, RGB(1, 2, 3), 0);
    EXPECT_EQ(none.at(0, 0), RGB(0x55, 0x55, 0x55));
}

} // namespace
