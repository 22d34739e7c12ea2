/*
 * Checks the reading, copying and drawing of graphics against data assembled byte by byte.
 * MsgBytes chains calls that append records, Graphic loads the finished bytes through a memory
 * file and an archive, and Canvas supplies a white bitmap whose pixels can be read back. The tests
 * go from lengths and record checks through bitmap unpacking to drawn pixels, and also cover data
 * that must be refused and drawing that must leave both canvas and context unchanged.
 */
#include "apps/qvwrite/msgraphic/MsgRecords.h"
#include "apps/qvwrite/msgraphic/ZuzudoViduGraphic.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Builds graphic data record by record.
struct MsgBytes {
    std::vector<BYTE> b;
    MsgBytes& u8(int v)
    {
        b.push_back(BYTE(v));
        return *this;
    }
    // Low byte first, the order in which the archive reads a WORD; u32 likewise puts its low half
    // first.
    MsgBytes& u16(int v)
    {
        b.push_back(BYTE(v & 0xFF));
        b.push_back(BYTE((v >> 8) & 0xFF));
        return *this;
    }
    MsgBytes& u32(std::uint32_t v)
    {
        u16(int(v & 0xFFFF));
        return u16(int(v >> 16));
    }
    MsgBytes& colour(int b0, int b1, int b2) { return u8(b0).u8(b1).u8(b2); }
    MsgBytes& bytes(const std::string& s)
    {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // A record's type and one-byte length.
    MsgBytes& rec(int type, int length) { return u16(type).u8(length); }
    // The length 18 is the title's 17 characters plus the closing zero byte.
    MsgBytes& header() { return rec(31, 18).bytes(std::string("MSG Graphics File", 17)).u8(0); }
    // The extent 0..1000 both ways, y upwards.
    MsgBytes& id() { return rec(1, 12).u16(0).u16(0).u16(0).u16(0).u16(1000).u16(1000); }
    // The length 7 is 2 bytes of style, 3 of colour and 2 of the last word. A field added to one
    // of these helpers has to be added to its length too, or the record is rejected.
    MsgBytes& brush(int style, int b0, int b1, int b2) { return rec(4, 7).u16(style).colour(b0, b1, b2).u16(0); }
    MsgBytes& pen(int style) { return rec(3, 9).u16(style).colour(0, 0, 0).u16(1).u16(1); }
    MsgBytes& rectangle(int x1, int y1, int x2, int y2) { return rec(14, 8).u16(x1).u16(y1).u16(x2).u16(y2); }
    MsgBytes& eof() { return u16(0xFFFF); }
};

class Graphic {
public:
    explicit Graphic(std::vector<BYTE> data) : m_data(std::move(data))
    {
        // The archive is declared after the file and so is destroyed first, while the file it
        // closes on still exists.
        CMemFile file(m_data.data(), UINT(m_data.size()));
        CArchive ar(&file, CArchive::load);
        graphic.Serialize(ar);
    }
    std::vector<BYTE> m_data;
    CZuzudoViduGraphic graphic;
};

// A white 100 × 100 memory context.
class Canvas {
public:
    Canvas()
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(100, 100, 1, 32, nullptr);
        old = SelectObject(dc, bitmap);
        const RECT all{0, 0, 100, 100};
        // A bitmap created without bits has undefined contents, so it is painted white before a
        // test looks for untouched pixels.
        HBRUSH white = CreateSolidBrush(0xFFFFFF);
        FillRect(dc, &all, white);
        DeleteObject(white);
    }
    ~Canvas()
    {
        // GDI does not delete a bitmap that is still selected into a context, so the old one goes
        // back in first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // The mask drops the top byte, so that the result compares equal to an RGB value.
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y) & 0xFFFFFF; }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

// Takes the bytes by value because CMemFile needs a writable buffer.
INT LengthOf(std::vector<BYTE> bytes)
{
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    return CMSGRec::ReadLength(ar);
}

TEST(ZuzudoVidu, LengthsColoursAndRecordChecks)
{
    // The three forms in turn: a single byte, 255 followed by a word, and 255 followed by two
    // words, where 0x8001 and 2 make 1 * 65536 + 2.
    EXPECT_EQ(LengthOf({0x10}), 16);
    EXPECT_EQ(LengthOf({0xFF, 0x10, 0x00}), 16);
    EXPECT_EQ(LengthOf({0xFF, 0x01, 0x80, 0x02, 0x00}), 65538);

    Graphic red(MsgBytes().header().id().rec(25, 3).colour(0x00, 0x00, 0xFF).eof().b);
    ASSERT_TRUE(red.graphic.IsValid());
    // The header and the extent are kept as records as well, which puts the colour at index 2.
    ASSERT_EQ(red.graphic.GetRecordCount(), 3);
    EXPECT_EQ(static_cast<CMSGRecBackgroundColor*>(red.graphic.GetRecord(2))->m_color, RGB(255, 0, 0));
    EXPECT_EQ(red.graphic.Extent().right, 1000);
    EXPECT_EQ(red.graphic.Extent().top, 1000);

    // The records field counts what was kept before reading stopped. A polygon of 3 needs 2 bytes
    // for its count and 3 * 4 for its points, so 14 passes and 16 fails; in the failing case the
    // extent record read earlier remains, hence 1.
    struct Case {
        const char* what;
        std::vector<BYTE> data;
        bool valid;
        int records;
    } cases[] = {
        {"polygon of 3 in 14 bytes", MsgBytes().rec(16, 14).u16(3).u16(0).u16(0).u16(5).u16(5).u16(0).u16(5).eof().b, true, 1},
        {"polygon of 3 in 16 bytes", MsgBytes().id().rec(16, 16).u16(3).u32(0).u32(0).u32(0).u16(0).eof().b, false, 1},
        {"header with another title", MsgBytes().rec(31, 18).bytes(std::string("MSG Graphics Fil!", 17)).u8(0).eof().b, false, 0},
        {"pen of the wrong length", MsgBytes().rec(3, 8).u16(1).colour(0, 0, 0).u16(1).eof().b, false, 0},
        {"unknown types are skipped", MsgBytes().rec(77, 3).colour(1, 2, 3).rec(0x9999, 0).id().eof().b, true, 1},
        {"data ending inside a record", MsgBytes().id().rec(14, 8).u16(1).b, false, 1},
        {"text shorter than its point", MsgBytes().rec(24, 3).u16(1).u8(0).eof().b, false, 0},
        {"no end record", MsgBytes().id().b, false, 1},
    };
    for (const Case& c : cases) {
        Graphic g(c.data);
        EXPECT_EQ(bool(g.graphic.IsValid()), c.valid) << c.what;
        EXPECT_EQ(g.graphic.GetRecordCount(), c.records) << c.what;
    }

    // Both lengths are 8: a word, five letters and a zero for the font, and two words, three
    // letters and a zero for the text.
    Graphic text(MsgBytes().rec(23, 8).u16(40).bytes("Arial").u8(0).rec(24, 8).u16(3).u16(4).bytes("abc").u8(0).eof().b);
    ASSERT_EQ(text.graphic.GetRecordCount(), 2);
    EXPECT_EQ(static_cast<CMSGRecDefineFont*>(text.graphic.GetRecord(0))->m_face, u"Arial");
    EXPECT_EQ(static_cast<CMSGRecText*>(text.graphic.GetRecord(1))->m_text, u"abc");
}

TEST(ZuzudoVidu, BitmapsUnpack)
{
    // A 1-bit paletted bitmap 10 pixels wide: rows of 2 bytes, pixel 8 the top bit of byte 2.
    // The palette: black, then pure red. Packets: a literal row, a run of 2 bytes 0x80, and a
    // run byte 128 that adds nothing.
    MsgBytes one;
    one.rec(2, 6).colour(0, 0, 0).colour(0, 0, 0xFF);
    one.u16(43).u8(16).u16(0).u16(0).u16(0).u16(0).u16(0).u16(0).u16(0).u16(0);
    one.u16(99).u8(1).u8(0);
    one.u16(20).u8(0).u32(10).u32(2).u16(0).u16(0).u16(1);
    // A count below 128 copies that many bytes and a higher one repeats the next byte count - 128
    // times. The rows therefore unpack to 00 80 and 80 80, which sets pixel 8 in the first row and
    // pixels 0 and 8 in the second. The byte 0x55 after 128 is consumed but must not show up.
    one.u8(2).u8(0x00).u8(0x80).u8(128).u8(0x55).u8(130).u8(0x80);
    one.eof();
    Graphic g(one.b);
    ASSERT_TRUE(g.graphic.IsValid());
    // Four typed blocks come before the end marker, yet they yield a single record.
    ASSERT_EQ(g.graphic.GetRecordCount(), 1);
    auto* bitmap = static_cast<CMSGRecBitmap*>(g.graphic.GetRecord(0));
    ASSERT_EQ(bitmap->m_nWidth, 10);
    ASSERT_EQ(bitmap->m_nHeight, 2);
    std::vector<std::uint32_t> row0(bitmap->m_pixels.begin(), bitmap->m_pixels.begin() + 10);
    std::vector<std::uint32_t> row1(bitmap->m_pixels.begin() + 10, bitmap->m_pixels.end());
    // Unpacked pixels hold red in the high byte, 0xRRGGBB, the reverse of a COLORREF.
    const std::uint32_t R = 0xFF0000;
    EXPECT_EQ(row0, (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 0, 0, 0, R, 0}));
    EXPECT_EQ(row1, (std::vector<std::uint32_t>{R, 0, 0, 0, 0, 0, 0, 0, R, 0}));

    // 24 bits: a run of two red pixels, then one literal green pixel (3 bytes).
    MsgBytes deep;
    // At 24 bits a run counts whole pixels while a literal counts bytes: 130 repeats one colour
    // twice and 3 copies a single pixel, which together fill the width of 3.
    deep.rec(36, 0).u32(3).u32(1).u16(0).u16(0).u16(0).u8(130).colour(0, 0, 0xFF).u8(3).colour(0, 0xFF, 0).eof();
    Graphic d(deep.b);
    ASSERT_TRUE(d.graphic.IsValid());
    auto* b24 = static_cast<CMSGRecBitmap*>(d.graphic.GetRecord(0));
    EXPECT_EQ(b24->m_pixels, (std::vector<std::uint32_t>{R, R, 0x00FF00}));

    // A grey curve: entry k = 255 - (scale × level × 255 / 6120 mod 256).
    MsgBytes grey;
    grey.rec(30, 6).u16(24).u16(0).u16(2);
    grey.u16(20).u8(0).u32(2).u32(1).u16(0).u16(0).u16(8).u8(2).u8(0).u8(1).eof();
    Graphic gr(grey.b);
    ASSERT_TRUE(gr.graphic.IsValid());
    // This is 255 - 12240 / 6120 = 253, so the second pixel is 0xFDFDFD; the first has level 0 and
    // stays white.
    const std::uint32_t g2 = 255 - (24 * 2 * 255 / 6120);
    EXPECT_EQ(static_cast<CMSGRecBitmap*>(gr.graphic.GetRecord(0))->m_pixels,
              (std::vector<std::uint32_t>{0xFFFFFF, g2 << 16 | g2 << 8 | g2}));

    // A bitmap block that meets the end marker, bits per pixel above 8 and huge sides are invalid.
    for (auto data : {MsgBytes().rec(2, 3).colour(0, 0, 0).u16(0xFFFF).b,
                      MsgBytes().rec(2, 3).colour(0, 0, 0).u16(20).u8(0).u32(1).u32(1).u16(0).u16(0).u16(16).u8(1).u8(0).eof().b,
                      MsgBytes().rec(36, 0).u32(0x100000).u32(0x100000).u16(0).u16(0).u16(0).eof().b}) {
        Graphic bad(data);
        EXPECT_FALSE(bad.graphic.IsValid());
        // Each stream opens with its faulty bitmap, so there is no earlier record to be kept. The
        // last one asks for 2^20 by 2^20 pixels and has to be refused on its size alone.
        EXPECT_EQ(bad.graphic.GetRecordCount(), 0);
    }

    // A copy holds a bitmap of its own.
    CZuzudoViduGraphic copy(d.graphic);
    ASSERT_EQ(copy.GetRecordCount(), 1);
    auto* copied = static_cast<CMSGRecBitmap*>(copy.GetRecord(0));
    EXPECT_NE(copied, b24);
    EXPECT_EQ(copied->m_pixels, b24->m_pixels);
    // Changing the copy and finding the source still red shows that the pixels themselves were
    // duplicated, not shared.
    copied->m_pixels[0] = 0;
    EXPECT_EQ(b24->m_pixels[0], R);
}

TEST(ZuzudoVidu, DrawsIntoTheRectangle)
{
    // A red square over the lower left quarter of the extent (y runs upwards).
    Graphic g(MsgBytes().header().id().pen(0).brush(1, 0, 0, 0xFF).rectangle(0, 0, 500, 500).eof().b);
    ASSERT_TRUE(g.graphic.IsValid());
    Canvas canvas;
    // Ten units make a pixel, so the square covers x 0 to 50 and y 50 to 100 on the canvas. Only
    // the first of the three points below lies in it; the other two catch a flipped or stretched
    // mapping.
    g.graphic.Draw(canvas.dc, 0, 0, 100, 100);
    EXPECT_EQ(canvas.At(25, 75), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(75, 25), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(75, 75), RGB(255, 255, 255));
    // The context's own MM_TEXT mapping is back, with its unit extents.
    EXPECT_EQ(GetMapMode(canvas.dc), MM_TEXT);
    SIZE window{}, viewport{};
    POINT origin{};
    GetWindowExtEx(canvas.dc, &window);
    GetViewportExtEx(canvas.dc, &viewport);
    GetWindowOrgEx(canvas.dc, &origin);
    EXPECT_EQ(window.cx, 1);
    EXPECT_EQ(viewport.cx, 1);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);

    // Into a smaller rectangle elsewhere: the square lands in its lower left quarter.
    Canvas moved;
    // The target is 40 pixels wide, so the square covers x 50 to 70 and y 70 to 90. The point 25,
    // 75 was red in the first drawing and must stay white here.
    g.graphic.Draw(moved.dc, 50, 50, 90, 90);
    EXPECT_EQ(moved.At(55, 85), RGB(255, 0, 0));
    EXPECT_EQ(moved.At(25, 75), RGB(255, 255, 255));
    EXPECT_EQ(moved.At(85, 55), RGB(255, 255, 255));

    // Brush style 0 fills black, 9 leaves the shape unfilled; a bitmap fills the rectangle.
    struct Case {
        std::vector<BYTE> data;
        COLORREF inside;
    } cases[] = {
        {MsgBytes().id().pen(0).brush(0, 0, 0xFF, 0).rectangle(0, 0, 500, 500).eof().b, RGB(0, 0, 0)},
        {MsgBytes().id().pen(1).brush(9, 0, 0xFF, 0).rectangle(0, 0, 500, 500).eof().b, RGB(255, 255, 255)},
        {MsgBytes().id().rec(36, 0).u32(1).u32(1).u16(0).u16(0).u16(0).u8(129).colour(0xFF, 0, 0).eof().b, RGB(0, 0, 255)},
    };
    for (const Case& c : cases) {
        Graphic shape(c.data);
        ASSERT_TRUE(shape.graphic.IsValid());
        Canvas out;
        shape.graphic.Draw(out.dc, 0, 0, 100, 100);
        // The same point serves all three cases, since it lies both in the square and in the
        // bitmap that fills the target. The bitmap's colour bytes FF 00 00 start with blue, hence
        // RGB(0, 0, 255).
        EXPECT_EQ(out.At(25, 75), c.inside);
    }

    // Nothing to draw: no records, an empty rectangle, an empty extent.
    Canvas blank;
    CZuzudoViduGraphic none;
    none.Draw(blank.dc, 0, 0, 100, 100);
    // Left and right of this extent are both 0. The red brush and the rectangle are there so that
    // any drawing by mistake would be visible.
    Graphic flat(MsgBytes().rec(1, 12).u16(0).u16(0).u16(0).u16(0).u16(0).u16(1000).brush(1, 0, 0, 0xFF)
                     .rectangle(0, 0, 500, 500).eof().b);
    flat.graphic.Draw(blank.dc, 0, 0, 100, 100);
    g.graphic.Draw(blank.dc, 10, 10, 10, 90);
    // All three calls share one canvas, and a grid of 100 sample points checks them together.
    for (int y = 5; y < 100; y += 10)
        for (int x = 5; x < 100; x += 10)
            ASSERT_EQ(blank.At(x, y), RGB(255, 255, 255)) << x << "," << y;
}

} // namespace
