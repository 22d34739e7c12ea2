// Playback of metafile records as other programs write them: pens, blits without a source,
// pattern brushes, 8-bit text in the fonts' character sets, symbol fonts and converted old
// metafiles. Records are built here from readable lists.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int W = 120, H = 80;

struct Target {
    HDC dc;
    HBITMAP bm;
    HGDIOBJ old;
    explicit Target(int w = W, int h = H)
    {
        dc = CreateCompatibleDC(nullptr);
        HDC ic = CreateIC(u"DISPLAY", nullptr, nullptr, nullptr);
        bm = CreateCompatibleBitmap(ic, w, h);
        DeleteDC(ic);
        old = SelectObject(dc, bm);
        RECT r{0, 0, w, h};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Target()
    {
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
};

void putWord(std::vector<BYTE>& b, WORD w)
{
    b.push_back(static_cast<BYTE>(w));
    b.push_back(static_cast<BYTE>(w >> 8));
}
void putDword(std::vector<BYTE>& b, DWORD d)
{
    putWord(b, static_cast<WORD>(d));
    putWord(b, static_cast<WORD>(d >> 16));
}

// ---- old-style metafiles ----

// One record: its function and its parameter words (bytes are packed two to a word).
struct WmfRecord {
    WORD fn;
    std::vector<WORD> words;
};

std::vector<WORD> bytesAsWords(const std::vector<BYTE>& bytes)
{
    std::vector<WORD> w;
    for (size_t i = 0; i < bytes.size(); i += 2)
        w.push_back(static_cast<WORD>(bytes[i] | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0)));
    return w;
}

std::vector<BYTE> wmf(const std::vector<WmfRecord>& records, WORD objects = 4)
{
    std::vector<WORD> words = {1, 9, 0x300, 0, 0, objects, 0, 0, 0};
    for (const WmfRecord& r : records) {
        DWORD size = static_cast<DWORD>(r.words.size() + 3);
        words.push_back(static_cast<WORD>(size));
        words.push_back(static_cast<WORD>(size >> 16));
        words.push_back(r.fn);
        words.insert(words.end(), r.words.begin(), r.words.end());
    }
    words.insert(words.end(), {3, 0, 0});
    words[3] = static_cast<WORD>(words.size());
    std::vector<BYTE> b;
    for (WORD w : words)
        putWord(b, w);
    return b;
}

// META_CREATEFONTINDIRECT of a face with a height and a character set.
WmfRecord wmfFont(SHORT height, BYTE charset, const char* face)
{
    std::vector<BYTE> b;
    putWord(b, static_cast<WORD>(height));
    for (int i = 0; i < 3; ++i)
        putWord(b, 0);
    putWord(b, FW_NORMAL);
    b.insert(b.end(), {0, 0, 0, charset, 0, 0, 0, 0});
    for (const char* p = face; *p; ++p)
        b.push_back(static_cast<BYTE>(*p));
    b.push_back(0);
    return {META_CREATEFONTINDIRECT, bytesAsWords(b)};
}

WmfRecord wmfTextOut(const std::vector<BYTE>& text, SHORT x, SHORT y)
{
    std::vector<WORD> w = {static_cast<WORD>(text.size())};
    std::vector<WORD> t = bytesAsWords(text);
    w.insert(w.end(), t.begin(), t.end());
    w.push_back(static_cast<WORD>(y));
    w.push_back(static_cast<WORD>(x));
    return {META_TEXTOUT, w};
}

WmfRecord wmfSolidBrush(COLORREF c)
{
    return {META_CREATEBRUSHINDIRECT, {BS_SOLID, static_cast<WORD>(c), static_cast<WORD>(c >> 16), 0}};
}

// An 8x8 1-bit checkerboard DIB (bottom-up), with or without its two-entry colour table.
std::vector<BYTE> checkerDib(bool table, COLORREF zero = RGB(0, 0, 0), COLORREF one = RGB(255, 255, 255))
{
    std::vector<BYTE> b;
    for (DWORD v : {40u, 8u, 8u})
        putDword(b, v);
    putWord(b, 1);
    putWord(b, 1);
    for (DWORD v : {0u, 32u, 0u, 0u, table ? 2u : 0u, 0u})
        putDword(b, v);
    if (table)
        for (COLORREF c : {zero, one}) {
            b.insert(b.end(), {GetBValue(c), GetGValue(c), GetRValue(c), 0});
        }
    for (int row = 0; row < 8; ++row)
        putDword(b, (row % 2) ? 0x55u : 0xAAu);
    return b;
}

COLORREF at(const Target& t, int x, int y) { return GetPixel(t.dc, x, y); }

TEST(WmfPlayback, BlitsWithoutASourceArePatternBlits)
{
    // The sourceless form: raster operation, source position, a reserved word, then the
    // destination; the selected brush paints it.
    struct Case {
        WORD fn;
        std::vector<WORD> params; // after the raster operation
    };
    const Case cases[] = {
        {META_DIBBITBLT, {0, 0, 0, 20, 30, 10, 10}},
        {META_BITBLT, {0, 0, 0, 20, 30, 10, 10}},
        {META_DIBSTRETCHBLT, {5, 5, 0, 0, 0, 20, 30, 10, 10}},
        {META_STRETCHBLT, {5, 5, 0, 0, 0, 20, 30, 10, 10}},
    };
    for (const Case& c : cases) {
        std::vector<WORD> words = {static_cast<WORD>(PATCOPY), static_cast<WORD>(PATCOPY >> 16)};
        words.insert(words.end(), c.params.begin(), c.params.end());
        auto bytes = wmf({wmfSolidBrush(RGB(200, 0, 0)), {META_SELECTOBJECT, {0}}, {c.fn, words}});
        HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(bytes.size()), bytes.data());
        ASSERT_NE(mf, nullptr);
        Target t;
        EXPECT_TRUE(PlayMetaFile(t.dc, mf)) << std::hex << c.fn;
        EXPECT_EQ(at(t, 15, 15), RGB(200, 0, 0)) << std::hex << c.fn;
        EXPECT_EQ(at(t, 38, 28), RGB(200, 0, 0)) << std::hex << c.fn;
        EXPECT_EQ(at(t, 41, 31), RGB(255, 255, 255)) << std::hex << c.fn;
        DeleteMetaFile(mf);
    }
}

TEST(WmfPlayback, OldBitmapBlitDrawsItsBits)
{
    // META_BITBLT with a 1-bit device-dependent bitmap: 16 pixels wide rows of 2 bytes.
    std::vector<WORD> words = {static_cast<WORD>(SRCCOPY), static_cast<WORD>(SRCCOPY >> 16), 0, 0, 2, 16, 10, 10};
    words.insert(words.end(), {0, 16, 2, 2, 0x0101});
    words.insert(words.end(), {0xFF00, 0xFF00}); // rows: left byte 0 (black), right byte FF (white)
    auto bytes = wmf({{META_BITBLT, words}});
    HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(bytes.size()), bytes.data());
    ASSERT_NE(mf, nullptr);
    Target t;
    EXPECT_TRUE(PlayMetaFile(t.dc, mf));
    EXPECT_EQ(at(t, 12, 10), RGB(0, 0, 0));
    EXPECT_EQ(at(t, 22, 11), RGB(255, 255, 255));
    DeleteMetaFile(mf);
}

TEST(WmfPlayback, PatternBrushesPaintTheirBitmaps)
{
    // A checkerboard: neighbouring pixels differ, in the table's colours or, for monochrome
    // patterns without colours of their own, in the text and background colours.
    struct Case {
        const char* name;
        WmfRecord brush;
        COLORREF a, b;
    };
    auto dib = [](bool table, WORD style) {
        std::vector<WORD> w = {style, DIB_RGB_COLORS};
        auto d = bytesAsWords(checkerDib(table, RGB(255, 0, 0), RGB(0, 0, 255)));
        w.insert(w.end(), d.begin(), d.end());
        return WmfRecord{META_DIBCREATEPATTERNBRUSH, w};
    };
    std::vector<WORD> ddb = {0, 8, 8, 2, 0x0101, 0, 0};
    ddb.insert(ddb.end(), 9, 0); // the rest of the 18 reserved bytes
    for (int row = 0; row < 8; ++row)
        ddb.push_back((row % 2) ? 0x55 : 0xAA);
    const Case cases[] = {
        {"DIB with colours", dib(true, BS_DIBPATTERNPT), RGB(255, 0, 0), RGB(0, 0, 255)},
        {"DIB without colours", dib(false, BS_DIBPATTERNPT), RGB(0, 128, 0), RGB(255, 255, 0)},
        {"monochrome DIB pattern", dib(true, BS_PATTERN), RGB(0, 128, 0), RGB(255, 255, 0)},
        {"old bitmap", {META_CREATEPATTERNBRUSH, ddb}, RGB(0, 128, 0), RGB(255, 255, 0)},
    };
    for (const Case& c : cases) {
        auto bytes = wmf({{META_SETTEXTCOLOR, {0x8000, 0}}, // RGB(0, 128, 0)
                          {META_SETBKCOLOR, {0xFFFF, 0}},   // RGB(255, 255, 0)
                          c.brush,
                          {META_SELECTOBJECT, {0}},
                          {META_PATBLT, {static_cast<WORD>(PATCOPY), static_cast<WORD>(PATCOPY >> 16), 16, 16, 8, 8}}});
        HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(bytes.size()), bytes.data());
        ASSERT_NE(mf, nullptr) << c.name;
        Target t;
        EXPECT_TRUE(PlayMetaFile(t.dc, mf)) << c.name;
        COLORREF p = at(t, 12, 12), q = at(t, 13, 12);
        EXPECT_NE(p, q) << c.name;
        EXPECT_TRUE((p == c.a && q == c.b) || (p == c.b && q == c.a))
            << c.name << std::hex << " " << p << " " << q;
        EXPECT_EQ(at(t, 12, 13), q) << c.name;
        DeleteMetaFile(mf);
    }
}

TEST(WmfPlayback, SelectingNoClipRegionEndsThePicturesClipping)
{
    // Drawing programs clear a clip with an empty intersection and end it with "select clip
    // region 0": what follows is drawn, within the clip the picture was played in.
    const WORD patcopy[] = {static_cast<WORD>(PATCOPY), static_cast<WORD>(PATCOPY >> 16)};
    auto bytes = wmf({wmfSolidBrush(RGB(200, 0, 0)),
                      {META_SELECTOBJECT, {0}},
                      {META_INTERSECTCLIPRECT, {0, 0, 0, 0}},
                      {META_SELECTCLIPREGION, {0}},
                      {META_PATBLT, {patcopy[0], patcopy[1], 60, 100, 10, 10}}});
    HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(bytes.size()), bytes.data());
    ASSERT_NE(mf, nullptr);
    {
        Target t;
        EXPECT_TRUE(PlayMetaFile(t.dc, mf));
        EXPECT_EQ(at(t, 20, 20), RGB(200, 0, 0));
        EXPECT_EQ(at(t, 100, 60), RGB(200, 0, 0));
    }
    {
        Target t;
        IntersectClipRect(t.dc, 0, 0, 50, H);
        EXPECT_TRUE(PlayMetaFile(t.dc, mf));
        SelectClipRgn(t.dc, nullptr); // pixels outside a clip do not read
        EXPECT_EQ(at(t, 20, 20), RGB(200, 0, 0));
        EXPECT_EQ(at(t, 80, 20), RGB(255, 255, 255)) << "the caller's clip holds";
    }
    DeleteMetaFile(mf);
}

// ---- enhanced metafiles ----

struct EmfRec {
    DWORD type;
    std::vector<DWORD> words;
    std::vector<BYTE> tail = {}; // raw bytes after the words (padded to four)
};

// A metafile of a 120x80-pixel picture at 96 dpi.
std::vector<BYTE> emf(const std::vector<EmfRec>& records, WORD handles = 8)
{
    std::vector<BYTE> b;
    for (DWORD v : {1u, 88u})
        putDword(b, v);
    for (LONG v : {0, 0, W - 1, H - 1, 0, 0, (W - 1) * 2540 / 96, (H - 1) * 2540 / 96})
        putDword(b, static_cast<DWORD>(v));
    putDword(b, 0x464D4520);
    putDword(b, 0x10000);
    putDword(b, 0); // bytes, set below
    putDword(b, static_cast<DWORD>(records.size() + 2));
    putWord(b, handles);
    putWord(b, 0);
    for (DWORD v : {0u, 0u, 0u, 960u, 960u, 254u, 254u})
        putDword(b, v);
    auto add = [&](const EmfRec& r) {
        std::vector<BYTE> body;
        for (DWORD w : r.words)
            putDword(body, w);
        body.insert(body.end(), r.tail.begin(), r.tail.end());
        while (body.size() % 4)
            body.push_back(0);
        putDword(b, r.type);
        putDword(b, static_cast<DWORD>(body.size() + 8));
        b.insert(b.end(), body.begin(), body.end());
    };
    for (const EmfRec& r : records)
        add(r);
    add({EMR_EOF, {0, 16, 20}, {}});
    b[48] = static_cast<BYTE>(b.size());
    b[49] = static_cast<BYTE>(b.size() >> 8);
    b[50] = static_cast<BYTE>(b.size() >> 16);
    return b;
}

HENHMETAFILE load(const std::vector<BYTE>& bytes)
{
    return SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
}

bool play(Target& t, HENHMETAFILE h)
{
    RECT all{0, 0, W, H};
    return PlayEnhMetaFile(t.dc, h, &all) != FALSE;
}

TEST(EmfPlayback, NullAndZeroWidthCosmeticPens)
{
    // A green rectangle outlined by an extended pen: a null pen leaves the fill to the edge, a
    // cosmetic pen of width 0 keeps its dashes (their gaps in the background colour).
    auto scene = [](DWORD penStyle) {
        return emf({{EMR_EXTCREATEPEN, {1, 0, 0, 0, 0, penStyle, 0, BS_SOLID, RGB(0, 0, 0), 0, 0}, {}},
                    {EMR_SELECTOBJECT, {1}, {}},
                    {EMR_CREATEBRUSHINDIRECT, {2, BS_SOLID, RGB(0, 160, 0), 0}, {}},
                    {EMR_SELECTOBJECT, {2}, {}},
                    {EMR_RECTANGLE, {10, 10, 100, 60}, {}}});
    };
    HENHMETAFILE none = load(scene(PS_COSMETIC | PS_NULL));
    ASSERT_NE(none, nullptr);
    Target a;
    EXPECT_TRUE(play(a, none));
    for (int x = 12; x < 98; x += 7)
        EXPECT_EQ(at(a, x, 10), RGB(0, 160, 0)) << x;
    DeleteEnhMetaFile(none);

    HENHMETAFILE dashed = load(scene(PS_COSMETIC | PS_DASH));
    ASSERT_NE(dashed, nullptr);
    Target b;
    EXPECT_TRUE(play(b, dashed));
    int black = 0, gap = 0;
    for (int x = 11; x < 99; ++x) {
        black += at(b, x, 10) == RGB(0, 0, 0);
        gap += at(b, x, 10) == RGB(255, 255, 255);
    }
    EXPECT_GT(black, 20);
    EXPECT_GT(gap, 10);
    DeleteEnhMetaFile(dashed);
}

TEST(EmfPlayback, MonochromeBrushesTakeTheTextAndBackgroundColours)
{
    for (bool mono : {true, false}) {
        std::vector<BYTE> dib = checkerDib(false);
        std::vector<BYTE> bmi(dib.begin(), dib.begin() + 40), bits(dib.begin() + 40, dib.end());
        // ihBrush, usage, offBmi, cbBmi, offBits, cbBits: the bitmap follows the 32 fixed bytes.
        std::vector<BYTE> tail = bmi;
        tail.insert(tail.end(), bits.begin(), bits.end());
        auto bytes = emf({{EMR_SETTEXTCOLOR, {RGB(200, 0, 0)}, {}},
                          {EMR_SETBKCOLOR, {RGB(0, 0, 200)}, {}},
                          {mono ? DWORD(EMR_CREATEMONOBRUSH) : DWORD(EMR_CREATEDIBPATTERNBRUSHPT),
                           {1, DIB_RGB_COLORS, 32, 40, 72, static_cast<DWORD>(bits.size())},
                           tail},
                          {EMR_SELECTOBJECT, {1}, {}},
                          {EMR_SELECTOBJECT, {ENHMETA_STOCK_OBJECT | NULL_PEN}, {}},
                          {EMR_RECTANGLE, {10, 10, 50, 50}, {}}});
        HENHMETAFILE h = load(bytes);
        ASSERT_NE(h, nullptr);
        Target t;
        EXPECT_TRUE(play(t, h)) << mono;
        COLORREF p = at(t, 20, 20), q = at(t, 21, 20);
        EXPECT_TRUE((p == RGB(200, 0, 0) && q == RGB(0, 0, 200)) || (p == RGB(0, 0, 200) && q == RGB(200, 0, 0)))
            << mono << std::hex << " " << p << " " << q;
        DeleteEnhMetaFile(h);
    }
}

// The text of every EMR_EXTTEXTOUTW record of a metafile, and the advances of the first.
struct RecordedText {
    std::vector<std::u16string> strings;
    std::vector<LONG> dx;
};

RecordedText recordedText(HENHMETAFILE h)
{
    RecordedText out;
    std::vector<BYTE> b(GetEnhMetaFileBits(h, 0, nullptr));
    GetEnhMetaFileBits(h, static_cast<UINT>(b.size()), b.data());
    auto u32 = [&](size_t o) {
        return o + 4 <= b.size() ? DWORD(b[o]) | DWORD(b[o + 1]) << 8 | DWORD(b[o + 2]) << 16 | DWORD(b[o + 3]) << 24
                                 : 0u;
    };
    for (size_t off = 0; off + 8 <= b.size();) {
        DWORD type = u32(off), size = u32(off + 4);
        if (size < 8)
            break;
        if (type == EMR_EXTTEXTOUTW) {
            DWORD n = u32(off + 44), offString = u32(off + 48), offDx = u32(off + 72);
            std::u16string s;
            for (DWORD k = 0; k < n && off + offString + 2 * k + 1 < b.size(); ++k)
                s += char16_t(b[off + offString + 2 * k] | b[off + offString + 2 * k + 1] << 8);
            if (out.strings.empty())
                for (DWORD k = 0; k < n; ++k)
                    out.dx.push_back(static_cast<LONG>(u32(off + offDx + 4 * k)));
            out.strings.push_back(s);
        }
        off += size;
    }
    return out;
}

struct CharsetCase {
    BYTE charset;
    std::vector<BYTE> bytes;
    std::u16string text;
};

const CharsetCase kCharsets[] = {
    {ANSI_CHARSET, {0x80, 0xE9}, u"\u20AC\u00E9"},
    {EASTEUROPE_CHARSET, {0x8A, 0xB9}, u"\u0160\u0105"},
    {RUSSIAN_CHARSET, {0xCF, 0xF0, 0xE8}, u"\u041F\u0440\u0438"},
    {GREEK_CHARSET, {0xE1, 0xD9}, u"\u03B1\u03A9"},
    {TURKISH_CHARSET, {0xFD, 0xF0}, u"\u0131\u011F"},
    {HEBREW_CHARSET, {0xE0}, u"\u05D0"},
    {ARABIC_CHARSET, {0xC7}, u"\u0627"},
    {BALTIC_CHARSET, {0xE0, 0xF0}, u"\u0105\u0161"},
    {SHIFTJIS_CHARSET, {0x82, 0xA0, 0x41}, u"\u3042A"},
    {GB2312_CHARSET, {0xC4, 0xE3}, u"\u4F60"},
    {HANGUL_CHARSET, {0xC7, 0xD1}, u"\uD55C"},
    {CHINESEBIG5_CHARSET, {0xA4, 0xA4, 0x84, 0x68}, u"\u4E2D\uF0B7"}, // a user-defined code: a symbol
    {SYMBOL_CHARSET, {0xB7}, u"\uF0B7"},
};

TEST(WmfPlayback, EightBitTextIsDecodedInTheFontsCharacterSet)
{
    for (const CharsetCase& c : kCharsets) {
        auto bytes = wmf({wmfFont(-16, c.charset, "Arial"), {META_SELECTOBJECT, {0}}, wmfTextOut(c.bytes, 5, 5)});
        HENHMETAFILE h = SetWinMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data(), nullptr, nullptr);
        ASSERT_NE(h, nullptr);
        RecordedText t = recordedText(h);
        ASSERT_EQ(t.strings.size(), 1u) << int(c.charset);
        EXPECT_EQ(t.strings[0], c.text) << int(c.charset);
        DeleteEnhMetaFile(h);
    }
}

TEST(WmfPlayback, AdvancesOfDoubleByteCharactersAddUp)
{
    // META_EXTTEXTOUT: y, x, count, options, the bytes, one advance per byte.
    std::vector<BYTE> sjis = {0x82, 0xA0, 0x41};
    std::vector<WORD> w = {5, 5, 3, 0};
    auto t = bytesAsWords(sjis);
    w.insert(w.end(), t.begin(), t.end());
    w.insert(w.end(), {7, 5, 9});
    auto bytes = wmf({wmfFont(-16, SHIFTJIS_CHARSET, "Arial"), {META_SELECTOBJECT, {0}}, {META_EXTTEXTOUT, w}});
    HENHMETAFILE h = SetWinMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data(), nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    RecordedText r = recordedText(h);
    ASSERT_EQ(r.strings.size(), 1u);
    EXPECT_EQ(r.strings[0], u"\u3042A");
    EXPECT_EQ(r.dx, (std::vector<LONG>{12, 9}));
    DeleteEnhMetaFile(h);
}

TEST(EmfPlayback, EightBitTextIsDecodedInTheFontsCharacterSet)
{
    for (const CharsetCase& c : kCharsets) {
        // EMR_EXTCREATEFONTINDIRECTW: the LOGFONT with the character set in its ninth byte field.
        std::vector<DWORD> font = {1, static_cast<DWORD>(-16), 0, 0, 0, FW_NORMAL,
                                   static_cast<DWORD>(c.charset) << 24, 0};
        std::vector<BYTE> face;
        for (char16_t ch : std::u16string(u"Arial"))
            putWord(face, ch);
        face.resize(64, 0);
        // EMR_EXTTEXTOUTA: bounds, mode, scales, then the text record with its bytes at 76.
        std::vector<BYTE> str = c.bytes;
        auto n = static_cast<DWORD>(str.size());
        const DWORD one = 0x3F800000; // 1.0f
        auto bytes = emf({{EMR_EXTCREATEFONTINDIRECTW, font, face},
                          {EMR_SELECTOBJECT, {1}, {}},
                          {EMR_EXTTEXTOUTA, {0, 0, 0xFFFFFFFF, 0xFFFFFFFF, GM_COMPATIBLE, one, one, 5, 5, n, 76, 0, 0, 0, 0, 0, 0},
                           str}});
        HENHMETAFILE src = load(bytes);
        ASSERT_NE(src, nullptr);
        RECT frame{0, 0, (W - 1) * 2540 / 96, (H - 1) * 2540 / 96};
        HDC rec = CreateEnhMetaFile(nullptr, nullptr, &frame, nullptr);
        RECT all{0, 0, W - 1, H - 1};
        EXPECT_TRUE(PlayEnhMetaFile(rec, src, &all));
        HENHMETAFILE out = CloseEnhMetaFile(rec);
        RecordedText t = recordedText(out);
        ASSERT_EQ(t.strings.size(), 1u) << int(c.charset);
        EXPECT_EQ(t.strings[0], c.text) << int(c.charset);
        DeleteEnhMetaFile(out);
        DeleteEnhMetaFile(src);
    }
}

// Ink of text drawn into a bitmap of its own, as rows of pixels.
std::vector<COLORREF> inkOf(const char16_t* face, BYTE charset, std::u16string_view text)
{
    Target t(60, 40);
    HFONT f = CreateFont(-28, 0, 0, 0, FW_NORMAL, 0, 0, 0, charset, 0, 0, 0, 0, face);
    HGDIOBJ old = SelectObject(t.dc, f);
    SetBkMode(t.dc, TRANSPARENT);
    TextOut(t.dc, 10, 2, text.data(), static_cast<int>(text.size()));
    SelectObject(t.dc, old);
    DeleteObject(f);
    std::vector<COLORREF> px;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            px.push_back(at(t, x, y));
    return px;
}

TEST(SymbolFonts, BytesAndPrivateUseCodesDrawTheCharactersTheyStandFor)
{
    struct Case {
        const char16_t* face;
        std::u16string coded, meant;
    };
    const Case cases[] = {
        {u"Symbol", u"\uF0B7", u"\u2022"}, {u"Symbol", u"\uF061", u"\u03B1"}, {u"Symbol", u"a", u"\u03B1"},
        {u"Symbol", u"\uF057", u"\u03A9"}, {u"Symbol", u"\uF070", u"\u03C0"}, {u"Wingdings", u"\uF0FC", u"\u2714"},
        {u"Wingdings", u"\uF06C", u"\u25CF"}, {u"Wingdings", u"\uF0A7", u"\u25AA"},
        // The bullets of slide themes in Wingdings 2 (circles, squares) and Wingdings 3 (triangles).
        {u"Wingdings 2", u"\uF096", u"\u25CF"}, {u"Wingdings 2", u"\uF0A0", u"\u25A0"},
        {u"Wingdings 2", u"\u0050", u"\U0001F5F8"}, {u"Wingdings 3", u"\uF07D", u"\U0001F782"},
        {u"Wingdings 3", u"\u0075", u"\u25B6"}, {u"Wingdings 3", u"\uF070", u"\u25B2"},
        // Their second halves: Wingdings 2's shapes and stars, Wingdings 3's arrows by head and shaft.
        {u"Wingdings 2", u"\uF0AF", u"\u25C6"}, {u"Wingdings 2", u"\u00C8", u"\U0001F7A1"},
        {u"Wingdings 2", u"\uF0E8", u"\U0001F7C2"}, {u"Wingdings 2", u"\uF0FB", u"\u2BCF"},
        {u"Wingdings 3", u"\uF09A", u"\U0001F802"}, {u"Wingdings 3", u"\u00C5", u"\U0001F844"},
        {u"Wingdings 3", u"\uF0F0", u"\U0001F897"},
        // Zapf Dingbats under its own names and as Monotype Sorts, the bullets of older decks.
        {u"Monotype Sorts", u"l", u"\u25CF"}, {u"Monotype Sorts", u"\u00E4", u"\u27A4"},
        {u"Monotype Sorts", u"\uF0E5", u"\u27A5"}, {u"ZapfDingbats", u"3", u"\u2713"},
        {u"Zapf Dingbats", u"\u00A8", u"\u2663"},
        // The bullets decks of the StarOffice line store: StarBats codes and OpenSymbol's
        // private-use pictures, under both of its names.
        {u"StarBats", u"\uF095", u"\u2022"}, {u"starbats", u"A", u"\u25C6"}, {u"StarBats", u"\uF0A2", u"\u21E8"},
        {u"StarSymbol", u"\uE00C", u"\u25C6"}, {u"OpenSymbol", u"\uE01E", u"\u2022"},
        {u"OpenSymbol", u"\uE02B", u"\u27A1"},
    };
    for (const Case& c : cases) {
        auto coded = inkOf(c.face, SYMBOL_CHARSET, c.coded);
        auto meant = inkOf(c.face, SYMBOL_CHARSET, c.meant);
        int inked = 0;
        for (COLORREF p : coded)
            inked += p != RGB(255, 255, 255);
        EXPECT_GT(inked, 4) << int(c.coded[0]);
        EXPECT_EQ(coded, meant) << int(c.coded[0]);
    }
    // Other fonts keep the private-use code points as they are.
    EXPECT_NE(inkOf(u"Arial", ANSI_CHARSET, u"\uF0B7"), inkOf(u"Arial", ANSI_CHARSET, u"\u2022"));
}

// Rightmost and leftmost ink of a target.
std::pair<int, int> inkSpan(const Target& t, int w, int h)
{
    int left = w, right = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (GetRValue(at(t, x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

TEST(EmfPlayback, PictureStretchedAcrossItsRectangleStretchesItsText)
{
    // A picture an inch square with a letter recorded with its advance, played square and twice
    // as wide as high: the letter widens with the picture (it kept its width, leaving a gap
    // after each letter of a word that text extraction split the word at).
    auto inkWidth = [](int wide) {
        HDC ic = CreateIC(u"DISPLAY", nullptr, nullptr, nullptr);
        const RECT frame{0, 0, 2540, 2540};
        HDC rec = CreateEnhMetaFileW(ic, nullptr, &frame, nullptr);
        DeleteDC(ic);
        HFONT font = CreateFontW(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
        HGDIOBJ old = SelectObject(rec, font);
        SetBkMode(rec, TRANSPARENT);
        SIZE size{};
        GetTextExtentPoint32W(rec, u"H", 1, &size);
        INT dx = size.cx;
        ExtTextOutW(rec, 10, 20, 0, nullptr, u"H", 1, &dx);
        SelectObject(rec, old);
        DeleteObject(font);
        HENHMETAFILE emf = CloseEnhMetaFile(rec);
        Target t(200, 100);
        const RECT r{0, 0, 96 * wide, 96};
        EXPECT_TRUE(PlayEnhMetaFile(t.dc, emf, &r));
        DeleteEnhMetaFile(emf);
        auto [left, right] = inkSpan(t, 200, 100);
        return right - left + 1;
    };
    const int square = inkWidth(1), wide = inkWidth(2);
    ASSERT_GT(square, 10);
    EXPECT_NEAR(wide, 2 * square, 3);
}

TEST(WinMetaFile, ConvertedPictureKeepsItsTextSpacingAtAnotherSize)
{
    // A picture one inch wide with text in a small font, drawn six times larger: the text
    // spans what it spans when the old records are played at that size directly.
    std::vector<BYTE> text = {'I', 'l', 'l', 'i', 'n', 'o', 'i', 's', ' ', 'W', 'a', 'l', 'l', 'i', 'n', 'g'};
    auto bytes = wmf({{META_SETWINDOWORG, {0, 0}},
                      {META_SETWINDOWEXT, {500, 1000}},
                      wmfFont(-90, ANSI_CHARSET, "Arial"),
                      {META_SELECTOBJECT, {0}},
                      wmfTextOut(text, 10, 100)});
    METAFILEPICT mfp{MM_ANISOTROPIC, 2540, 1270, nullptr};
    HENHMETAFILE emf = SetWinMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data(), nullptr, &mfp);
    ASSERT_NE(emf, nullptr);
    const int w = 576, h = 288;
    Target played(w, h), direct(w, h);
    RECT all{0, 0, w, h};
    EXPECT_TRUE(PlayEnhMetaFile(played.dc, emf, &all));
    SetMapMode(direct.dc, MM_ANISOTROPIC);
    SetWindowExtEx(direct.dc, 1000, 500, nullptr);
    SetViewportExtEx(direct.dc, w, h, nullptr);
    HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(bytes.size()), bytes.data());
    EXPECT_TRUE(PlayMetaFile(direct.dc, mf));
    SetMapMode(direct.dc, MM_TEXT); // pixels are read in device units
    auto [pl, pr] = inkSpan(played, w, h);
    auto [dl, dr] = inkSpan(direct, w, h);
    ASSERT_GT(dr, dl);
    EXPECT_NEAR(pl, dl, 3);
    EXPECT_NEAR(pr, dr, (dr - dl) / 50 + 3);

    // Its own records, played back from the bytes, keep the spacing too.
    std::vector<BYTE> bits(GetEnhMetaFileBits(emf, 0, nullptr));
    GetEnhMetaFileBits(emf, static_cast<UINT>(bits.size()), bits.data());
    HENHMETAFILE copy = SetEnhMetaFileBits(static_cast<UINT>(bits.size()), bits.data());
    Target again(w, h);
    EXPECT_TRUE(PlayEnhMetaFile(again.dc, copy, &all));
    auto [al, ar] = inkSpan(again, w, h);
    EXPECT_NEAR(ar - al, dr - dl, (dr - dl) / 25 + 3);
    DeleteEnhMetaFile(copy);
    DeleteEnhMetaFile(emf);
    DeleteMetaFile(mf);
}

TEST(WinMetaFile, ConvertedPictureAnswersLikeTheOldOne)
{
    // A polygon claiming more points than its record holds fails, in both playbacks.
    auto bytes = wmf({{META_RECTANGLE, {30, 40, 10, 10}}, {META_POLYGON, {50, 1, 2}}});
    HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(bytes.size()), bytes.data());
    ASSERT_NE(mf, nullptr);
    Target a, b;
    EXPECT_FALSE(PlayMetaFile(a.dc, mf));
    HENHMETAFILE emf = SetWinMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data(), nullptr, nullptr);
    ASSERT_NE(emf, nullptr);
    RECT all{0, 0, W, H};
    EXPECT_FALSE(PlayEnhMetaFile(b.dc, emf, &all));
    DeleteEnhMetaFile(emf);
    DeleteMetaFile(mf);
}

} // namespace
