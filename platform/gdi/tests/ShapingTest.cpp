// Complex scripts in text output: shaping, the bidirectional order and font fallback, seen
// through the glyphs and order GetCharacterPlacement reports and what ExtTextOut draws.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace {

struct Canvas {
    HDC dc;
    HBITMAP bm;
    HGDIOBJ oldBm;
    HFONT font;
    HGDIOBJ oldFont;
    int w, h;
    Canvas(const char16_t* face, int height, int width = 240, int high = 50) : w(width), h(high)
    {
        HDC screen = CreateIC(u"DISPLAY", nullptr, nullptr, nullptr);
        dc = CreateCompatibleDC(screen);
        bm = CreateCompatibleBitmap(screen, w, h);
        DeleteDC(screen);
        oldBm = SelectObject(dc, bm);
        clear();
        font = CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
        oldFont = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
    }
    ~Canvas()
    {
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBm);
        DeleteObject(font);
        DeleteObject(bm);
        DeleteDC(dc);
    }
    void clear()
    {
        RECT r{0, 0, w, h};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    std::vector<COLORREF> pixels() const
    {
        std::vector<COLORREF> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.push_back(GetPixel(dc, x, y));
        return out;
    }
    // The first and last columns with ink, -1 when there is none.
    std::pair<int, int> inkSpan() const
    {
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                if (GetPixel(dc, x, y) != RGB(255, 255, 255)) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }
};

struct Placement {
    std::u16string shown;     // the units in display order
    std::vector<WCHAR> glyphs;
    std::vector<int> dx;
    std::vector<int> caret;
    std::vector<UINT> order;
    DWORD extent = 0;
};

Placement Place(HDC dc, std::u16string_view text)
{
    Placement p;
    const size_t n = text.size();
    p.shown.assign(n, u'?');
    p.glyphs.assign(n * 2 + 4, 0);
    p.dx.assign(n, 0);
    p.caret.assign(n, 0);
    p.order.assign(n, 0);
    GCP_RESULTSW r{};
    r.lStructSize = sizeof r;
    r.lpOutString = p.shown.data();
    r.lpOrder = p.order.data();
    r.lpDx = p.dx.data();
    r.lpCaretPos = p.caret.data();
    r.lpGlyphs = p.glyphs.data();
    r.nGlyphs = UINT(p.glyphs.size());
    p.extent = GetCharacterPlacementW(dc, text.data(), int(n), 0, &r, GCP_REORDER);
    p.glyphs.resize(r.nGlyphs);
    return p;
}

std::vector<WCHAR> NominalGlyphs(HDC dc, std::u16string_view text)
{
    std::vector<WORD> idx(text.size());
    GetGlyphIndicesW(dc, text.data(), int(text.size()), idx.data(), GGI_MARK_NONEXISTING_GLYPHS);
    return std::vector<WCHAR>(idx.begin(), idx.end());
}

// Beh, yeh, teh: three letters that join on both sides they can.
constexpr char16_t kBeit[] = u"\u0628\u064A\u062A";

TEST(Shaping, ArabicWordDrawsJoinedFormsRightToLeft)
{
    Canvas c(u"DejaVu Sans", -24);
    const Placement p = Place(c.dc, kBeit);
    // Left to right on the page: final teh, medial yeh, initial beh (the presentation forms the
    // font maps to the same glyphs its contextual forms use).
    EXPECT_EQ(p.glyphs, NominalGlyphs(c.dc, u"\uFE96\uFEF4\uFE91"));
    EXPECT_NE(p.glyphs, NominalGlyphs(c.dc, u"\u062A\u064A\u0628")) << "isolated forms";
    EXPECT_EQ(p.shown, u"\u062A\u064A\u0628");
    EXPECT_EQ(p.order, (std::vector<UINT>{2, 1, 0}));
    // Each letter's leading edge is its right side.
    EXPECT_GT(p.caret[0], p.caret[1]);
    EXPECT_GT(p.caret[1], p.caret[2]);
    EXPECT_EQ(p.caret[0], int(LOWORD(p.extent)));
}

TEST(Shaping, LamAlefBecomesOneLigature)
{
    Canvas c(u"DejaVu Sans", -24);
    const Placement p = Place(c.dc, u"\u0644\u0627");
    EXPECT_EQ(p.glyphs, NominalGlyphs(c.dc, u"\uFEFB"));
}

struct OrderCase {
    const char16_t* text;
    bool rtl;
    const char16_t* shown;
};

class BidiOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(BidiOrder, RunsReadInTheirOwnDirection)
{
    const OrderCase& k = GetParam();
    Canvas c(u"DejaVu Sans", -16);
    SetTextAlign(c.dc, TA_LEFT | TA_TOP | (k.rtl ? TA_RTLREADING : 0));
    EXPECT_EQ(Place(c.dc, k.text).shown, std::u16string(k.shown));
}

INSTANTIATE_TEST_SUITE_P(
    Shaping, BidiOrder,
    ::testing::Values(OrderCase{u"abc def", false, u"abc def"}, OrderCase{u"\u05D0\u05D1\u05D2", false, u"\u05D2\u05D1\u05D0"},
                      OrderCase{u"abc \u05D0\u05D1\u05D2 def", false, u"abc \u05D2\u05D1\u05D0 def"},
                      OrderCase{u"abc \u05D0\u05D1\u05D2 def", true, u"def \u05D2\u05D1\u05D0 abc"},
                      OrderCase{u"\u05D0\u05D1 123", true, u"123 \u05D1\u05D0"},
                      OrderCase{u"\u05D0\u05D1 123", false, u"123 \u05D1\u05D0"},
                      OrderCase{u"abc.", true, u".abc"}, OrderCase{u"abc.", false, u"abc."},
                      // The characters in display order: the brackets draw mirrored.
                      OrderCase{u"\u05D0 (\u05D1)", true, u")\u05D1( \u05D0"},
                      OrderCase{u"\u05D0 (\u05D1)", false, u")\u05D1( \u05D0"},
                      OrderCase{u"a (\u05D1) b", false, u"a (\u05D1) b"}));

// Text drawn with the advances GetTextExtentExPoint measured lands where TextOut draws it, and
// the pen moves by the extent GetTextExtentPoint32 and GetCharacterPlacement report.
TEST(Shaping, DrawingAndMeasuringAgree)
{
    const std::u16string texts[] = {kBeit, u"\u05E9\u05DC\u05D5\u05DD world",
                                    u"abc \u0645\u0631\u062D\u0628\u0627 def", u"\u0627\u0644\u0644\u063A\u0629",
                                    u"Hello"};
    for (const std::u16string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(std::vector<int>(text.begin(), text.end())));
        Canvas c(u"DejaVu Sans", -20);
        const Placement p = Place(c.dc, text);
        SIZE extent{};
        ASSERT_TRUE(GetTextExtentPoint32W(c.dc, text.data(), int(text.size()), &extent));
        EXPECT_EQ(extent.cx, int(LOWORD(p.extent)));
        EXPECT_EQ(std::accumulate(p.dx.begin(), p.dx.end(), 0), extent.cx);
        std::vector<INT> ext(text.size());
        SIZE total{};
        GetTextExtentExPointW(c.dc, text.data(), int(text.size()), -1, nullptr, ext.data(), &total);
        EXPECT_EQ(ext.back(), extent.cx);

        SetTextAlign(c.dc, TA_LEFT | TA_TOP | TA_UPDATECP);
        MoveToEx(c.dc, 10, 10, nullptr);
        ASSERT_TRUE(TextOutW(c.dc, 0, 0, text.data(), int(text.size())));
        POINT after{};
        GetCurrentPositionEx(c.dc, &after);
        EXPECT_EQ(after.x, 10 + extent.cx);
        const auto [first, last] = c.inkSpan();
        EXPECT_GE(first, 9);
        EXPECT_LE(last, 10 + extent.cx + 1);
        const std::vector<COLORREF> drawn = c.pixels();

        c.clear();
        SetTextAlign(c.dc, TA_LEFT | TA_TOP);
        std::vector<INT> dx(text.size());
        for (size_t i = 0; i < text.size(); ++i)
            dx[i] = ext[i] - (i ? ext[i - 1] : 0);
        ASSERT_TRUE(ExtTextOutW(c.dc, 10, 10, 0, nullptr, text.data(), UINT(text.size()), dx.data()));
        EXPECT_EQ(c.pixels(), drawn);
    }
}

// The shaped width is not the sum of the letters' own widths: joined forms are narrower.
TEST(Shaping, MeasuringShapesTheWord)
{
    Canvas c(u"DejaVu Sans", -40);
    SIZE word{};
    ASSERT_TRUE(GetTextExtentPoint32W(c.dc, kBeit, 3, &word));
    INT each[3];
    int sum = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(GetCharWidth32W(c.dc, kBeit[i], kBeit[i], &each[i]));
        sum += each[i];
    }
    EXPECT_LT(word.cx, sum);
}

// Advances a caller gives go to the characters of each cluster; the text still reads right to left.
TEST(Shaping, GivenAdvancesPlaceTheShapedClusters)
{
    Canvas c(u"DejaVu Sans", -20);
    SetTextAlign(c.dc, TA_LEFT | TA_TOP | TA_UPDATECP);
    MoveToEx(c.dc, 5, 5, nullptr);
    const INT dx[3] = {40, 40, 40};
    ASSERT_TRUE(ExtTextOutW(c.dc, 0, 0, 0, nullptr, kBeit, 3, dx));
    POINT after{};
    GetCurrentPositionEx(c.dc, &after);
    EXPECT_EQ(after.x, 125);
    // The first letter (initial beh) is drawn in the rightmost cell.
    const auto [first, last] = c.inkSpan();
    EXPECT_GT(last, 85);
    EXPECT_LT(first, 45);
}

TEST(Shaping, MissingGlyphsComeFromAFontThatHasThem)
{
    Canvas c(u"Liberation Sans", -24);
    const char16_t han[] = u"\u4E2D\u6587";
    ASSERT_EQ(NominalGlyphs(c.dc, han), (std::vector<WCHAR>{0xFFFF, 0xFFFF})) << "Liberation Sans has no ideographs";
    SIZE extent{};
    ASSERT_TRUE(GetTextExtentPoint32W(c.dc, han, 2, &extent));
    EXPECT_GE(extent.cx, 40) << "two full-width ideographs";
    const Placement p = Place(c.dc, han);
    ASSERT_EQ(p.glyphs.size(), 2u);
    EXPECT_NE(p.glyphs[0], 0) << "found in a fallback face";
    EXPECT_NE(p.glyphs[0], p.glyphs[1]);
    TextOutW(c.dc, 5, 5, han, 2);
    const auto [first, last] = c.inkSpan();
    EXPECT_GE(last - first, 30);
    // Arabic falls back too, and still joins.
    EXPECT_EQ(NominalGlyphs(c.dc, kBeit), (std::vector<WCHAR>{0xFFFF, 0xFFFF, 0xFFFF}));
    Canvas d(u"DejaVu Sans", -24);
    EXPECT_EQ(Place(c.dc, kBeit).glyphs, NominalGlyphs(d.dc, u"\uFE96\uFEF4\uFE91"));
}

TEST(Shaping, GlyphIndicesAreNeitherReorderedNorShaped)
{
    Canvas c(u"DejaVu Sans", -24);
    const std::vector<WCHAR> nominal = NominalGlyphs(c.dc, kBeit);
    SetTextAlign(c.dc, TA_LEFT | TA_TOP | TA_UPDATECP);
    MoveToEx(c.dc, 5, 5, nullptr);
    ASSERT_TRUE(ExtTextOutW(c.dc, 0, 0, ETO_GLYPH_INDEX, nullptr, nominal.data(), 3, nullptr));
    POINT after{};
    GetCurrentPositionEx(c.dc, &after);
    int sum = 0;
    for (char16_t ch : std::u16string_view(kBeit)) {
        INT w = 0;
        GetCharWidth32W(c.dc, ch, ch, &w);
        sum += w;
    }
    EXPECT_EQ(after.x - 5, sum) << "isolated forms, side by side";
}

// Line breaking measures a long prefix of a line and then shorter ones: a prefix measured
// after a longer text has the extents, glyphs and advances it has when measured first (or
// after the kept layouts are forgotten).
TEST(Shaping, PrefixesMeasureAlikeWhateverWasMeasuredBefore)
{
    const std::u16string texts[] = {
        u"\u0627\u0644\u0644\u063A\u0629 \u0627\u0644\u0639\u0631\u0628\u064A\u0629 \u0647\u064A \u0623\u0643\u062B\u0631 "
        u"\u0627\u0644\u0644\u063A\u0627\u062A\u060C \u0645\u0631\u062D\u0628\u0627 (\u0661\u0662\u0663) \u0644\u0627",
        u"\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD \u05E2\u05D5\u05B9\u05DC\u05B8\u05DD \u05D1\u05BC\u05B0\u05E8\u05B5\u05D0\u05E9\u05C1\u05B4\u05D9\u05EA",
        u"\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E \u0915\u094D\u0937\u093F\u0924\u093F"};
    struct Measure {
        std::vector<INT> extents;
        std::vector<WCHAR> glyphs;
        std::vector<int> dx;
        bool operator==(const Measure&) const = default;
    };
    auto measure = [](HDC dc, const std::u16string& text, size_t n) {
        Measure m;
        m.extents.resize(n);
        SIZE total{};
        GetTextExtentExPointW(dc, text.data(), int(n), -1, nullptr, m.extents.data(), &total);
        m.glyphs.resize(n * 2 + 8);
        m.dx.resize(n * 2 + 8);
        GCP_RESULTSW r{};
        r.lStructSize = sizeof r;
        r.lpGlyphs = m.glyphs.data();
        r.lpDx = m.dx.data();
        r.nGlyphs = UINT(m.glyphs.size());
        GetCharacterPlacementW(dc, text.data(), int(n), 0, &r, GCP_REORDER);
        m.glyphs.resize(r.nGlyphs);
        m.dx.resize(r.nGlyphs);
        return m;
    };
    for (const char16_t* face : {u"DejaVu Sans", u"Noto Sans Devanagari"}) {
        for (const std::u16string& text : texts) {
            SCOPED_TRACE(testing::PrintToString(std::vector<int>(text.begin(), text.end())));
            Canvas c(face, -20);
            // Longest first: each shorter prefix can take the longer text's glyphs.
            GdiForgetTextLayoutsForTesting();
            std::vector<Measure> afterLonger(text.size() + 1);
            for (size_t n = text.size(); n > 0; --n)
                afterLonger[n] = measure(c.dc, text, n);
            // Shortest first, nothing longer measured before each.
            GdiForgetTextLayoutsForTesting();
            for (size_t n = 1; n <= text.size(); ++n) {
                SCOPED_TRACE(n);
                const Measure first = measure(c.dc, text, n);
                EXPECT_EQ(first, afterLonger[n]);
                EXPECT_EQ(first.extents, afterLonger[n].extents);
            }
            // Forgotten and measured again, the whole text measures as before.
            GdiForgetTextLayoutsForTesting();
            EXPECT_EQ(measure(c.dc, text, text.size()), afterLonger[text.size()]);
        }
    }
}

// Text recorded in a metafile plays back as it was drawn: ordered and shaped again from the
// recorded characters and advances.
TEST(Shaping, MetafilePlaybackKeepsTheShapedText)
{
    const std::u16string text = u"\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627";
    Canvas c(u"DejaVu Sans", -20);
    std::vector<INT> ext(text.size()), dx(text.size());
    SIZE total{};
    GetTextExtentExPointW(c.dc, text.data(), int(text.size()), -1, nullptr, ext.data(), &total);
    for (size_t i = 0; i < text.size(); ++i)
        dx[i] = ext[i] - (i ? ext[i - 1] : 0);
    // Two corner dots make the record's bounds the whole canvas.
    auto draw = [&](HDC dc) {
        SetPixel(dc, 0, 0, RGB(0, 0, 255));
        SetPixel(dc, c.w - 1, c.h - 1, RGB(0, 0, 255));
        ExtTextOutW(dc, 10, 10, 0, nullptr, text.data(), UINT(text.size()), dx.data());
    };
    draw(c.dc);
    const std::vector<COLORREF> direct = c.pixels();
    c.clear();
    HDC rec = CreateEnhMetaFileW(c.dc, nullptr, nullptr, nullptr);
    HFONT font = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"DejaVu Sans");
    HGDIOBJ old = SelectObject(rec, font);
    SetBkMode(rec, TRANSPARENT);
    draw(rec);
    SelectObject(rec, old);
    HENHMETAFILE emf = CloseEnhMetaFile(rec);
    DeleteObject(font);
    ASSERT_NE(emf, nullptr);
    RECT all{0, 0, c.w, c.h};
    PlayEnhMetaFile(c.dc, emf, &all);
    DeleteEnhMetaFile(emf);
    // The text's rows are the same pixels (a corner dot may land a pixel off).
    const std::vector<COLORREF> played = c.pixels();
    const size_t row = size_t(c.w);
    EXPECT_TRUE(std::equal(played.begin() + 5 * row, played.begin() + 40 * row, direct.begin() + 5 * row));
}

} // namespace
