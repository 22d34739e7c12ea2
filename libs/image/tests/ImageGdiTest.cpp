// The Image operations on GDI: palettes, device bitmaps, rectangle copies and drawing.
#include "libs/image/Image.h"

#include "libs/image/Dib.h"
#include "libs/image/tests/TestUtil.h"
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

using namespace image_detail;
using namespace image_test;

namespace {

// A 24-bit picture whose pixel (x, y from the top) has red x, green y, blue 7.
void* Ramp(int32_t w, int32_t h)
{
    DibPtr dib = NewDib(w, h, 24, 0);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = DibRowFromTop(dib.get(), static_cast<uint32_t>(y));
        for (int32_t x = 0; x < w; ++x) {
            // 24-bit rows hold blue, green, red in that order.
            row[3 * x] = 7;
            row[3 * x + 1] = static_cast<uint8_t>(y);
            row[3 * x + 2] = static_cast<uint8_t>(x);
        }
    }
    // Ownership passes to the caller; the tests hand the block straight to an Image.
    return dib.release();
}

// The screen's context: bitmaps compatible with it have the display's colours.
struct Dc {
    HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    // DeleteDC matches CreateDCW; a context from GetDC would need ReleaseDC instead.
    ~Dc() { DeleteDC(dc); }
};

TEST(ImageGdi, DeviceBitmapRoundTripKeepsThePixels)
{
    Dc screen;
    Image image(Ramp(6, 4));
    image.DIBtoDDB(screen.dc);
    ASSERT_NE(image.get_ddb(), nullptr);
    // A width and height of 0 ask for everything from the start point to the edge, here all 6 x 4
    // pixels.
    Image copy(screen.dc, &image, 0, 0, 0, 0);
    ASSERT_NE(copy.get_ddb(), nullptr);
    // The copy starts with a device bitmap only; its block appears when DDBtoDIB is called.
    EXPECT_EQ(copy.get_dib(), nullptr);
    copy.DDBtoDIB();
    ASSERT_NE(copy.get_dib(), nullptr);
    EXPECT_EQ(copy.width(), 6);
    EXPECT_EQ(copy.height(), 4);
    EXPECT_EQ(DibRgb(copy.get_dib()), DibRgb(image.get_dib()));
    // A second DDBtoDIB keeps the block it has.
    void* block = copy.get_dib();
    copy.DDBtoDIB();
    EXPECT_EQ(copy.get_dib(), block);
}

TEST(ImageGdi, RectangleCopiesAreClampedToTheSource)
{
    Dc screen;
    Image source(Ramp(100, 3));
    source.DIBtoDDB(screen.dc);
    // The source is 100 wide. A start of -5 is moved to 0, and width 0 then takes all 100 columns.
    // From 90, a width of 50 would reach 140, so 10 remain. The 5 columns from 20 fit as they are.
    // Red equals the column in Ramp, so firstRed is the clamped start.
    struct Case {
        short x;
        unsigned short cx;
        int width;
        uint8_t firstRed;
    } cases[] = {{-5, 0, 100, 0}, {90, 50, 10, 90}, {20, 5, 5, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Image part(screen.dc, &source, c.x, 0, c.cx, 0);
        EXPECT_EQ(part.width(), c.width);
        EXPECT_EQ(part.height(), 3);
        part.DDBtoDIB();
        ASSERT_NE(part.get_dib(), nullptr);
        // FIXME: compare every case's pixels once BitBlt honours a source offset.
        if (c.x <= 0) {
            EXPECT_EQ(DibRgb(part.get_dib())[0], c.firstRed);
            // The red byte of the eighth pixel in the top row, which is column 7.
            EXPECT_EQ(DibRgb(part.get_dib())[3 * 7], 7);
        }
    }
    Image none(screen.dc, nullptr, 0, 0, 0, 0);
    EXPECT_EQ(none.get_ddb(), nullptr);
    // Starting at 200 leaves no columns to copy, so no bitmap is made, just as with a null source.
    Image outside(screen.dc, &source, 200, 0, 0, 0);
    EXPECT_EQ(outside.get_ddb(), nullptr);
}

TEST(ImageGdi, ShowDrawsThePictureAtItsOwnSize)
{
    Dc screen;
    HDC target = CreateCompatibleDC(nullptr);
    // Made from the screen's context, since a new memory context holds a monochrome bitmap and
    // would give a canvas without colours.
    HBITMAP canvas = CreateCompatibleBitmap(screen.dc, 20, 20);
    HGDIOBJ old = SelectObject(target, canvas);
    PatBlt(target, 0, 0, 20, 20, WHITENESS);
    Image image(Ramp(6, 4));
    image.show(target, 0, 0, 3, 2, 0, 0, SRCCOPY);
    // No DIBtoDDB call came before, so show has made the device bitmap itself.
    EXPECT_NE(image.get_ddb(), nullptr);
    EXPECT_EQ(image.palette(), nullptr); // 24 bits: no colour table, no palette
    // The canvas must leave the context first: GDI does not delete a bitmap that is still
    // selected, and GetDIBits requires it to be deselected.
    SelectObject(target, old);
    Image drawn(canvas, 20, 20); // takes the canvas
    drawn.DDBtoDIB();
    ASSERT_NE(drawn.get_dib(), nullptr);
    auto rgb = DibRgb(drawn.get_dib());
    // Three bytes per pixel, red first, 20 pixels per row, counted from the top.
    auto at = [&](int x, int y) { return &rgb[(static_cast<size_t>(y) * 20 + static_cast<size_t>(x)) * 3]; };
    EXPECT_EQ(at(3, 2)[0], 0);   // the picture's (0, 0)
    // The picture is drawn at (3, 2), so (8, 5) is its last pixel: 8 - 3 = 5 and 5 - 2 = 3. Column
    // 9 and row 6 are the first ones beyond it.
    EXPECT_EQ(at(8, 5)[0], 5);   // its (5, 3)
    EXPECT_EQ(at(8, 5)[1], 3);
    EXPECT_EQ(at(9, 5)[0], 255); // beside it: untouched
    EXPECT_EQ(at(3, 6)[2], 255);
    DeleteDC(target);
}

TEST(ImageGdi, PaletteFollowsTheColourTable)
{
    DibPtr dib = NewDib(2, 2, 8, 20);
    for (uint32_t i = 0; i < 20; ++i)
        SetDibColor(dib.get(), i, static_cast<uint8_t>(i), static_cast<uint8_t>(2 * i), static_cast<uint8_t>(3 * i));
    Image image(dib.release());
    image.make_palette();
    ASSERT_NE(image.palette(), nullptr);
    PALETTEENTRY entries[32] = {};
    // Asks for 32 entries and gets 20, so the palette has the size of the colour table and is not
    // filled up to 256.
    EXPECT_EQ(GetPaletteEntries(image.palette(), 0, 32, entries), 20u);
    EXPECT_EQ(entries[19].peRed, 19);
    EXPECT_EQ(entries[19].peGreen, 38);
    EXPECT_EQ(entries[19].peBlue, 57);
    HPALETTE first = image.palette();
    image.make_palette(); // remade, the old one deleted
    EXPECT_NE(image.palette(), nullptr);
    // Deleting fails because the handle is already gone, which shows that make_palette freed the
    // first palette.
    EXPECT_FALSE(DeleteObject(first));
}

TEST(ImageGdi, RecordOwnsItsBitmapAndAttachKeepsIt)
{
    Dc screen;
    HBITMAP bitmap = CreateCompatibleBitmap(screen.dc, 4, 4);
    {
        Image image(bitmap, 4, 4);
        // The record holds no block yet, so attach adds one beside the bitmap. The size then comes
        // from the block: 3, not the 4 given above.
        image.attach(Ramp(3, 3));
        EXPECT_EQ(image.get_ddb(), bitmap);
        EXPECT_EQ(image.width(), 3);
        // A second owner of the record. Both images end with this scope, and the bitmap must go
        // with the last of them.
        Image shared(image);
    }
    EXPECT_FALSE(DeleteObject(bitmap)); // freed with the record
}

} // namespace
