// Macintosh pictures behind the 12-byte size lead that a PowerPoint file hands over: built here
// opcode by opcode, decoded, and compared as a dump of the metafile's text and as pixels.
#include "TestUtil.h"

#include <sstream>

namespace {

// A version 2 picture with an extended header at 144 units an inch, one inch by half an inch.
class PictBuilder {
public:
    PictBuilder()
    {
        W(0), W(0), W(0), W(36), W(72); // size, frame at 72 an inch
        W(0x0011), W(0x02FF);
        W(0x0C00), W(0xFFFE), W(0), L(144 << 16), L(144 << 16), Rect(0, 0, 72, 144), L(0);
        W(0x001E);
    }
    PictBuilder& W(int v)
    {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
        return *this;
    }
    PictBuilder& L(uint32_t v) { return W(int(v >> 16)).W(int(v & 0xFFFF)); }
    PictBuilder& Rect(int top, int left, int bottom, int right) { return W(top).W(left).W(bottom).W(right); }
    PictBuilder& Op(int op)
    {
        if (b.size() & 1)
            b.push_back(0);
        return W(op);
    }
    PictBuilder& Bytes(std::initializer_list<uint8_t> v)
    {
        b.insert(b.end(), v);
        return *this;
    }
    PictBuilder& Text(int v, int h, const std::string& s)
    {
        Op(0x0028).W(v).W(h);
        b.push_back(uint8_t(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // A 16 × 4 bitmap, every bit set, unpacked (its rows are under 8 bytes), drawn in dst.
    PictBuilder& Bitmap(int top, int left, int bottom, int right)
    {
        Op(0x0098).W(2).Rect(0, 0, 4, 16).Rect(0, 0, 4, 16).Rect(top, left, bottom, right).W(0);
        for (int i = 0; i < 8; ++i)
            b.push_back(0xFF);
        return *this;
    }
    std::vector<uint8_t> Lead(uint32_t width = 2540, uint32_t height = 1270) const
    {
        std::vector<uint8_t> out;
        for (uint32_t v : {0x6E706133u, width, height})
            for (int i = 0; i < 4; ++i)
                out.push_back(uint8_t(v >> (8 * i)));
        out.insert(out.end(), b.begin(), b.end());
        return out;
    }
    std::vector<uint8_t> b;
};

// The picture's text records with the turn of their font, in tenths of a degree.
std::string TextDump(HENHMETAFILE emf)
{
    struct State {
        std::map<DWORD, LONG> turns;
        LONG turn = 0;
        std::ostringstream out;
    } s;
    EnumEnhMetaFile(
        nullptr, emf,
        [](HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM p) -> int {
            auto& st = *reinterpret_cast<State*>(p);
            const BYTE* rec = reinterpret_cast<const BYTE*>(r);
            auto u32 = [&](size_t at) {
                DWORD v;
                std::memcpy(&v, rec + at, 4);
                return v;
            };
            if (r->iType == EMR_EXTCREATEFONTINDIRECTW) { // handle, then the font: height, width, turn
                st.turns[u32(8)] = LONG(u32(20));
            } else if (r->iType == EMR_SELECTOBJECT) {
                if (st.turns.count(u32(8)))
                    st.turn = st.turns[u32(8)];
            } else if (r->iType == EMR_EXTTEXTOUTW) { // bounds, mode, scales, point, count, offset
                std::string text;
                for (DWORD i = 0; i < u32(44); ++i) {
                    char16_t ch;
                    std::memcpy(&ch, rec + u32(48) + 2 * i, 2);
                    text += ch < 0x80 ? char(ch) : '?';
                }
                st.out << text << " " << st.turn << "\n";
            }
            return 1;
        },
        &s, nullptr);
    return s.out.str();
}

uint32_t Pixel(const qvgfx::Raster& r, int x, int y) { return r.px[size_t(y) * size_t(r.width) + size_t(x)]; }

} // namespace

TEST(PictReader, DrawsShapesTextAndBitmapsAndTurnsTurnedText)
{
    PictBuilder p;
    p.Op(0x0001).W(10).Rect(0, 0, 72, 144);                              // clip: the frame
    p.Op(0x001A).W(0xFFFF).W(0).W(0).Op(0x0031).Rect(0, 0, 36, 72);      // red paintRect
    p.Op(0x001A).W(0).W(0).W(0).Op(0x0007).W(2).W(2);                    // black, pen 2 × 2
    p.Op(0x0020).W(60).W(0).W(60).W(144);                                // a line across
    p.Op(0x002C).W(12).W(21).Bytes({9, 'H', 'e', 'l', 'v', 'e', 't', 'i', 'c', 'a'});
    p.Op(0x0003).W(21).Op(0x000D).W(20).Text(30, 80, "Hi");
    // Text turned a quarter: its screen bitmap and the clipping that hides the text are left.
    p.Op(0x00A1).W(150).W(6).Bytes({5, 0, 1, 0x0E, 1, 0});
    p.Op(0x0001).W(10).Rect(0, 0, 0, 0).Text(70, 140, "Up").Op(0x0001).W(10).Rect(0, 0, 72, 144);
    p.Bitmap(0, 100, 20, 140).Op(0x00A0).W(151);
    p.Bitmap(40, 100, 48, 132);
    p.Op(0x00FF);

    auto picture = qvgfx::Picture::decode(p.Lead(), u"QVP1.wmf");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->type(), QVIMAGE_WMF);
    EXPECT_EQ(picture->width(), 96);
    EXPECT_EQ(picture->height(), 48);
    EXPECT_EQ(TextDump(picture->emf()), "Hi 0\nUp 900\n");
    auto raster = picture->raster();
    ASSERT_TRUE(raster);
    struct {
        int x, y;
        uint32_t argb;
    } const pixels[] = {
        {20, 10, 0xFFFF0000}, // the painted rectangle
        {60, 3, 0x00000000},  // nothing beside it
        {50, 41, 0xFF000000}, // the line, its pen hanging below its path at 40
        {75, 29, 0xFF000000}, // the bitmap
        {80, 5, 0x00000000},  // the turned text's screen bitmap is not drawn
    };
    for (auto& px : pixels)
        EXPECT_EQ(Pixel(*raster, px.x, px.y), px.argb) << px.x << "," << px.y;
    EXPECT_EQ(picture->bytes(), p.Lead()) << "the stored bytes stay as given";
}

TEST(PictReader, KeepsWhatCameBeforeDamageAndRefusesABadHeader)
{
    PictBuilder p;
    p.Op(0x001A).W(0).W(0).W(0xFFFF).Op(0x0031).Rect(0, 0, 72, 72);
    p.Op(0x0028).W(30); // cut short inside its point
    auto cut = qvgfx::Picture::decode(p.Lead(), u"cut.wmf");
    ASSERT_TRUE(cut);
    auto raster = cut->raster();
    ASSERT_TRUE(raster);
    EXPECT_EQ(Pixel(*raster, 10, 10), 0xFF0000FFu);

    PictBuilder unknown;
    unknown.Op(0x0031).Rect(0, 0, 72, 72).Op(0x00D0).L(0x7FFFFFFF); // a length past the end
    EXPECT_TRUE(qvgfx::Picture::decode(unknown.Lead(), u"long.wmf"));

    // Version 1: one-byte opcodes, no header opcode, the frame at 72 units an inch.
    PictBuilder v1;
    v1.b = {0, 0, 0, 0, 0, 0, 0, 36, 0, 72, 0x11, 0x01, 0x31, 0, 0, 0, 0, 0, 18, 0, 36, 0xFF};
    auto old = qvgfx::Picture::decode(v1.Lead(0, 0), u"v1.wmf");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->width(), 96);
    raster = old->raster();
    ASSERT_TRUE(raster);
    EXPECT_EQ(Pixel(*raster, 10, 10), 0xFF000000u);
    EXPECT_EQ(Pixel(*raster, 60, 10), 0u);

    // A frame of no size, and a version opcode of neither version: no picture.
    PictBuilder empty;
    empty.b[6] = empty.b[7] = empty.b[8] = empty.b[9] = 0;
    empty.b[30] = empty.b[31] = empty.b[32] = empty.b[33] = 0;
    EXPECT_FALSE(qvgfx::Picture::decode(empty.Lead(), u"empty.wmf"));
}

TEST(PictureCache, DecodedPixelsStayWithinTheBudgetAndComeBackWhenDrawnAgain)
{
    // A long print decodes one picture after another, each drawn once: the pixels kept between
    // draws stay bounded, and a picture whose pixels were let go decodes them again unchanged.
    constexpr int kSide = 1024; // 4 MB of pixels each
    std::vector<std::shared_ptr<const qvgfx::Picture>> pictures;
    for (int i = 0; i < 24; ++i) {
        const uint32_t rgb = 0x102030u * uint32_t(i + 1) & 0xFFFFFFu;
        auto picture = qvgfx::Picture::decode(gfx_test::SolidPng(kSide, kSide, rgb), u"");
        ASSERT_TRUE(picture);
        ASSERT_TRUE(picture->raster());
        pictures.push_back(picture);
    }
    EXPECT_LE(qvgfx::Picture::CachedPixelsForTesting(), size_t(1) << 23);
    for (size_t i = 0; i < pictures.size(); ++i) {
        auto pixels = pictures[i]->raster();
        ASSERT_TRUE(pixels);
        ASSERT_EQ(pixels->width, kSide);
        EXPECT_EQ(pixels->px[size_t(kSide) * kSide / 2] & 0xFFFFFFu, 0x102030u * uint32_t(i + 1) & 0xFFFFFFu) << i;
    }
}
