#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include <string>
#include <vector>

namespace {

struct TextCanvas {
    HDC dc;
    HBITMAP bm;
    HGDIOBJ oldBm;
    HFONT font = nullptr;
    HGDIOBJ oldFont = nullptr;
    TextCanvas(const char16_t* face, int height, int weight = FW_NORMAL, int w = 200, int h = 60)
    {
        HDC screen = CreateIC(u"DISPLAY", nullptr, nullptr, nullptr);
        dc = CreateCompatibleDC(screen);
        bm = CreateCompatibleBitmap(screen, w, h);
        DeleteDC(screen);
        oldBm = SelectObject(dc, bm);
        RECT r{0, 0, w, h};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        font = CreateFont(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
        oldFont = SelectObject(dc, font);
    }
    ~TextCanvas()
    {
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBm);
        DeleteObject(font);
        DeleteObject(bm);
        DeleteDC(dc);
    }
    int inkColumns(int y0, int y1) const
    {
        int n = 0;
        for (int x = 0; x < 200; ++x)
            for (int y = y0; y < y1; ++y)
                if (GetPixel(dc, x, y) != RGB(255, 255, 255)) {
                    ++n;
                    break;
                }
        return n;
    }
};

struct MetricCase {
    const char16_t* face;
    int height;
    TEXTMETRICW expected; // height, ascent, descent, internal, external, average width
};

TEXTMETRICW tm(LONG h, LONG a, LONG d, LONG il, LONG el, LONG ave)
{
    TEXTMETRICW t{};
    t.tmHeight = h;
    t.tmAscent = a;
    t.tmDescent = d;
    t.tmInternalLeading = il;
    t.tmExternalLeading = el;
    t.tmAveCharWidth = ave;
    return t;
}

class LiberationMetrics : public ::testing::TestWithParam<MetricCase> {};

// Arial's rows are the values GDI reports for Arial at 96 dpi; the other rows follow the same
// rule (cell from the OS/2 Windows ascent and descent, leading from the hhea line gap).
TEST_P(LiberationMetrics, MatchTheWindowsFonts)
{
    const MetricCase& m = GetParam();
    TextCanvas c(m.face, m.height);
    TEXTMETRICW t{};
    ASSERT_TRUE(GetTextMetrics(c.dc, &t));
    EXPECT_EQ(t.tmHeight, m.expected.tmHeight);
    EXPECT_EQ(t.tmAscent, m.expected.tmAscent);
    EXPECT_EQ(t.tmDescent, m.expected.tmDescent);
    EXPECT_EQ(t.tmInternalLeading, m.expected.tmInternalLeading);
    EXPECT_EQ(t.tmExternalLeading, m.expected.tmExternalLeading);
    EXPECT_EQ(t.tmAveCharWidth, m.expected.tmAveCharWidth);
}

INSTANTIATE_TEST_SUITE_P(Gdi, LiberationMetrics,
                         ::testing::Values(MetricCase{u"Arial", -16, tm(18, 15, 3, 2, 1, 7)},
                                           MetricCase{u"Arial", -13, tm(15, 12, 3, 2, 0, 6)},
                                           MetricCase{u"Times New Roman", -16, tm(18, 15, 3, 2, 1, 6)},
                                           MetricCase{u"Courier New", -16, tm(18, 13, 5, 2, 0, 10)},
                                           MetricCase{u"Arial", 18, tm(18, 15, 3, 2, 1, 7)}));

TEST(Text, ExtentsFollowTheAdvanceWidths)
{
    TextCanvas c(u"Courier New", -16);
    SIZE sz{};
    ASSERT_TRUE(GetTextExtentPoint32(c.dc, u"abcde", 5, &sz));
    EXPECT_EQ(sz.cx, 50); // monospaced: 10 pixels a character at 16 ppem
    EXPECT_EQ(sz.cy, 18);
    INT widths[3];
    ASSERT_TRUE(GetCharWidth32(c.dc, 'a', 'c', widths));
    EXPECT_EQ(widths[0], 10);
    SetTextCharacterExtra(c.dc, 2);
    GetTextExtentPoint32(c.dc, u"abcde", 5, &sz);
    EXPECT_EQ(sz.cx, 60);
    SetTextCharacterExtra(c.dc, 0);
    int fit = 0;
    INT dx[5];
    GetTextExtentExPoint(c.dc, u"abcde", 5, 35, &fit, dx, &sz);
    EXPECT_EQ(fit, 3);
    EXPECT_EQ(dx[2], 30);
    // Text is measured in logical units under a mapping mode.
    SetMapMode(c.dc, MM_TWIPS);
    HFONT big = CreateFont(-240, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, u"Courier New"); // 12 pt = 16 px
    HGDIOBJ old = SelectObject(c.dc, big);
    GetTextExtentPoint32(c.dc, u"abcde", 5, &sz);
    EXPECT_EQ(sz.cx, 750);
    SelectObject(c.dc, old);
    DeleteObject(big);
}

// Measurements are kept for text measured again: the same text measured under other spacing,
// justification, mapping, font or reading direction measures as it does when nothing was kept.
TEST(Text, ExtentsMeasuredAgainMatchAFreshMeasurement)
{
    const std::u16string text = u"Fit the words: AVA, \u00e9t\u00e9";
    struct Measure {
        std::vector<INT> dx;
        int fit = 0;
        SIZE size{};
        bool operator==(const Measure& o) const
        {
            return dx == o.dx && fit == o.fit && size.cx == o.size.cx && size.cy == o.size.cy;
        }
    };
    auto measure = [&](HDC dc) {
        Measure m;
        m.dx.assign(text.size(), -1);
        EXPECT_TRUE(GetTextExtentExPointW(dc, text.data(), int(text.size()), 120, &m.fit, m.dx.data(), &m.size));
        return m;
    };
    struct Case {
        const char* name;
        void (*set)(HDC);
    };
    const Case cases[] = {
        {"plain", [](HDC) {}},
        {"character extra", [](HDC dc) { SetTextCharacterExtra(dc, 3); }},
        {"justified", [](HDC dc) { SetTextJustification(dc, 17, 3); }},
        {"twips", [](HDC dc) { SetMapMode(dc, MM_TWIPS); }},
        {"stretched font",
         [](HDC dc) { SelectObject(dc, CreateFont(-20, 14, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial")); }},
        {"other size",
         [](HDC dc) { SelectObject(dc, CreateFont(-23, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial")); }},
        {"right to left", [](HDC dc) { SetTextAlign(dc, TA_RTLREADING); }},
    };
    std::vector<Measure> fresh;
    for (const Case& k : cases) {
        TextCanvas c(u"Arial", -20);
        HGDIOBJ before = GetCurrentObject(c.dc, OBJ_FONT);
        k.set(c.dc);
        GdiForgetTextLayoutsForTesting();
        fresh.push_back(measure(c.dc));
        HGDIOBJ made = GetCurrentObject(c.dc, OBJ_FONT);
        if (made != before)
            DeleteObject(SelectObject(c.dc, before));
    }
    // Every state measured after every other, from kept measurements.
    TextCanvas warm(u"Arial", -20);
    measure(warm.dc);
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].name);
            TextCanvas c(u"Arial", -20);
            HGDIOBJ before = GetCurrentObject(c.dc, OBJ_FONT);
            cases[i].set(c.dc);
            EXPECT_EQ(measure(c.dc), fresh[i]);
            HGDIOBJ made = GetCurrentObject(c.dc, OBJ_FONT);
            if (made != before)
                DeleteObject(SelectObject(c.dc, before));
        }
    // The states do measure differently: a kept measurement standing for another would show.
    EXPECT_NE(fresh[0], fresh[1]);
    EXPECT_NE(fresh[0], fresh[2]);
    EXPECT_NE(fresh[0], fresh[3]);
    EXPECT_NE(fresh[0], fresh[4]);
    EXPECT_NE(fresh[0], fresh[5]);
}

TEST(Text, WidthsAbcAndExtentsAgree)
{
    TextCanvas c(u"Arial", -24);
    const char16_t* text = u"Hello, W";
    INT widths[8];
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(GetCharWidth32(c.dc, text[i], text[i], &widths[i]));
        ABC abc;
        ASSERT_TRUE(GetCharABCWidths(c.dc, text[i], text[i], &abc));
        EXPECT_EQ(abc.abcA + static_cast<int>(abc.abcB) + abc.abcC, widths[i]);
        sum += widths[i];
    }
    SIZE sz;
    GetTextExtentPoint32(c.dc, text, 8, &sz);
    EXPECT_EQ(sz.cx, sum);
    EXPECT_GT(widths[7], widths[0]); // W is wider than H
}

// At 2048 ppem a logical unit is one of Liberation Sans's font units: A and V advance 1366 each
// and the pair A V (and V A) kerns by -152. Extents add the advances alone, as GDI's do;
// GetCharacterPlacement takes the pairs only when asked (GCP_USEKERNING).
TEST(Text, KerningPairsOnlyWhereAsked)
{
    TextCanvas c(u"Arial", -2048);
    const char16_t* text = u"AVAVAVAVAV";
    SIZE sz{};
    ASSERT_TRUE(GetTextExtentPoint32(c.dc, text, 10, &sz));
    EXPECT_EQ(sz.cx, 10 * 1366);
    struct Case {
        DWORD flags;
        int pairDx, lastDx, width;
    };
    for (const Case& k : {Case{0, 1366, 1366, 13660}, Case{GCP_USEKERNING, 1366 - 152, 1366, 13660 - 9 * 152}}) {
        INT dx[10] = {};
        GCP_RESULTSW r{};
        r.lStructSize = sizeof r;
        r.lpDx = dx;
        r.nGlyphs = 10;
        const DWORD size = GetCharacterPlacementW(c.dc, text, 10, 0, &r, k.flags);
        EXPECT_EQ(int(LOWORD(size)), k.width) << k.flags;
        int sum = 0;
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(dx[i], i < 9 ? k.pairDx : k.lastDx) << k.flags << " at " << i;
            sum += dx[i];
        }
        EXPECT_EQ(sum, k.width) << k.flags;
    }
    // Letters without a pair keep their advances.
    INT dx[3] = {};
    GCP_RESULTSW r{};
    r.lStructSize = sizeof r;
    r.lpDx = dx;
    r.nGlyphs = 3;
    GetCharacterPlacementW(c.dc, u"lll", 3, 0, &r, GCP_USEKERNING);
    INT l = 0;
    GetCharWidth32(c.dc, 'l', 'l', &l);
    EXPECT_EQ(dx[0], l);
    EXPECT_EQ(dx[1], l);
}

TEST(Text, TextOutDrawsInkWithAlignment)
{
    TextCanvas c(u"Arial", -20);
    SetTextColor(c.dc, RGB(0, 0, 0));
    SetBkMode(c.dc, TRANSPARENT);
    TextOut(c.dc, 5, 5, u"Hello", 5);
    EXPECT_GT(c.inkColumns(5, 25), 20);
    // Opaque background fills the text cell.
    SetBkMode(c.dc, OPAQUE);
    SetBkColor(c.dc, RGB(0, 0, 255));
    TextOut(c.dc, 100, 30, u"x", 1);
    EXPECT_EQ(GetPixel(c.dc, 101, 31), RGB(0, 0, 255));
    // Right alignment ends at the reference point.
    SetTextAlign(c.dc, TA_RIGHT | TA_TOP);
    SetBkMode(c.dc, TRANSPARENT);
    RECT r{0, 0, 200, 60};
    FillRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    TextOut(c.dc, 50, 5, u"IIII", 4);
    bool inkRight = false;
    for (int x = 51; x < 80; ++x)
        for (int y = 5; y < 25; ++y)
            inkRight |= GetPixel(c.dc, x, y) != RGB(255, 255, 255);
    EXPECT_FALSE(inkRight);
    // Clipping to the rectangle keeps ink inside it.
    SetTextAlign(c.dc, TA_LEFT | TA_TOP);
    FillRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT clip{0, 0, 15, 60};
    ExtTextOut(c.dc, 5, 5, ETO_CLIPPED, &clip, u"WWWW", 4, nullptr);
    EXPECT_LE(c.inkColumns(0, 60), 15);
}

// Text between BeginPath and EndPath draws nothing and adds its letters' outlines to the path,
// as on Windows: filling the path paints them in the brush's colour where the text would stand.
// The text drew at once and left the path empty.
TEST(Text, TextInAPathBecomesItsOutlines)
{
    TextCanvas c(u"Arial", -30);
    SetTextColor(c.dc, RGB(0, 0, 0));
    SetBkMode(c.dc, TRANSPARENT);
    ASSERT_TRUE(BeginPath(c.dc));
    TextOut(c.dc, 5, 5, u"HO", 2);
    ASSERT_TRUE(EndPath(c.dc));
    EXPECT_EQ(c.inkColumns(0, 60), 0);
    const int points = GetPath(c.dc, nullptr, nullptr, 0);
    ASSERT_GT(points, 8);
    std::vector<POINT> pts(static_cast<size_t>(points));
    std::vector<BYTE> types(static_cast<size_t>(points));
    ASSERT_EQ(GetPath(c.dc, pts.data(), types.data(), points), points);
    int left = 1000, right = -1000, top = 1000, bottom = -1000, figures = 0;
    for (int i = 0; i < points; ++i) {
        left = std::min(left, int(pts[size_t(i)].x)), right = std::max(right, int(pts[size_t(i)].x));
        top = std::min(top, int(pts[size_t(i)].y)), bottom = std::max(bottom, int(pts[size_t(i)].y));
        figures += types[size_t(i)] == PT_MOVETO;
    }
    EXPECT_GE(figures, 4); // the H's outline, the O's two
    EXPECT_GE(left, 5);
    EXPECT_LT(right, 5 + 50);
    EXPECT_GE(top, 5);
    EXPECT_LE(bottom, 5 + 30);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(c.dc, red);
    EXPECT_TRUE(FillPath(c.dc));
    SelectObject(c.dc, old);
    DeleteObject(red);
    int reds = 0;
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 60; ++y)
            reds += GetPixel(c.dc, x, y) == RGB(255, 0, 0);
    EXPECT_GT(reds, 50);
}

// Text in a path keeps its outlines wherever it stands, also far from the DC's origin and off
// its surface (a slide's text at 600 dots an inch): there the path stayed empty, and the
// shadows that fill it showed nothing.
TEST(Text, TextInAPathFarFromTheOriginKeepsItsOutlines)
{
    const POINT places[] = {{5, 5}, {1611, 675}, {6000, 4000}, {-3000, 9000}};
    for (const POINT at : places) {
        TextCanvas c(u"Arial", -30);
        ASSERT_TRUE(BeginPath(c.dc));
        TextOut(c.dc, at.x, at.y, u"HO", 2);
        ASSERT_TRUE(EndPath(c.dc));
        const int points = GetPath(c.dc, nullptr, nullptr, 0);
        ASSERT_GT(points, 8) << at.x << "," << at.y;
        std::vector<POINT> pts(static_cast<size_t>(points));
        std::vector<BYTE> types(static_cast<size_t>(points));
        ASSERT_EQ(GetPath(c.dc, pts.data(), types.data(), points), points);
        for (const POINT p : pts) {
            EXPECT_GE(p.x, at.x) << at.x << "," << at.y;
            EXPECT_LT(p.x, at.x + 50) << at.x << "," << at.y;
            EXPECT_GE(p.y, at.y) << at.x << "," << at.y;
            EXPECT_LE(p.y, at.y + 30) << at.x << "," << at.y;
        }
    }
}

// Text stretched far beyond its normal width still draws, and the bitmap still takes the
// drawing that follows it (a glyph rasteriser failure must not cost the whole surface).
TEST(Text, FarStretchedTextLeavesTheBitmapUsable)
{
    for (int width : {200, 2000, 40000}) {
        SCOPED_TRACE(width);
        TextCanvas c(u"Arial", -20);
        HFONT wide = CreateFont(-20, width, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
        HGDIOBJ old = SelectObject(c.dc, wide);
        SetBkMode(c.dc, TRANSPARENT);
        TextOut(c.dc, -100, 5, u"ABCD", 4);
        if (width <= 2000) {
            EXPECT_GT(c.inkColumns(5, 30), 100);
        }
        SelectObject(c.dc, old);
        DeleteObject(wide);
        RECT r{150, 40, 160, 50};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(c.dc, &r, red);
        DeleteObject(red);
        EXPECT_EQ(GetPixel(c.dc, 155, 45), RGB(255, 0, 0));
        TextOut(c.dc, 5, 35, u"x", 1);
        EXPECT_GT(c.inkColumns(35, 60), 1);
    }
}

// The ink's bounding box of a white canvas.
RECT inkBox(HDC dc, int w, int h)
{
    RECT box{w, h, -1, -1};
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            if (GetPixel(dc, x, y) != RGB(255, 255, 255)) {
                box.left = std::min<LONG>(box.left, x), box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1), box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

// Text turns with a turning world transform, as the rest of the drawing does, and a clipping
// rectangle under it still holds the text's cell.
TEST(Text, TurnsWithTheWorldTransform)
{
    struct Case {
        float degrees; // clockwise on the screen
        UINT options;
        bool tall;     // the run of text reads down the screen
    };
    const Case cases[] = {{0, 0, false},           {90, 0, true},           {-90, 0, true},
                          {90, ETO_CLIPPED, true}, {45, ETO_CLIPPED, false}, {180, 0, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.degrees);
        TextCanvas c(u"Arial", -16, FW_NORMAL, 200, 200);
        SetTextColor(c.dc, RGB(0, 0, 0));
        SetBkMode(c.dc, TRANSPARENT);
        ASSERT_NE(SetGraphicsMode(c.dc, GM_ADVANCED), 0);
        const double a = k.degrees * 3.14159265358979 / 180;
        const float cs = float(std::cos(a)), sn = float(std::sin(a));
        // About the canvas centre: the text starts there and runs along the turned x axis.
        const XFORM x{cs, sn, -sn, cs, 100 - 100 * cs + 100 * sn, 100 - 100 * sn - 100 * cs};
        ASSERT_TRUE(SetWorldTransform(c.dc, &x));
        RECT cell{100, 100, 190, 120};
        ExtTextOut(c.dc, 100, 100, k.options, &cell, u"WWWWW", 5, nullptr);
        ModifyWorldTransform(c.dc, nullptr, MWT_IDENTITY); // pixels are read unturned
        const RECT ink = inkBox(c.dc, 200, 200);
        ASSERT_LT(ink.left, ink.right) << "no ink";
        const LONG w = ink.right - ink.left, h = ink.bottom - ink.top;
        if (k.tall)
            EXPECT_GT(h, 3 * w);
        else if (k.degrees == 0 || k.degrees == 180)
            EXPECT_GT(w, 3 * h);
        else
            EXPECT_NEAR(double(w) / double(h), 1.0, 0.35); // a diagonal run
        // Clockwise on the screen: at 90 degrees the run goes down from the centre, at -90 up.
        if (k.degrees == 90) {
            EXPECT_GE(ink.top, 95);
        }
        if (k.degrees == -90) {
            EXPECT_LE(ink.bottom, 105);
        }
        if (k.degrees == 180) { // upside down, leftwards
            EXPECT_LE(ink.right, 105);
        }
    }
}

TEST(Text, DrawTextWrapsAlignsAndCalculates)
{
    TextCanvas c(u"Courier New", -16, FW_NORMAL, 200, 100);
    RECT r{0, 0, 75, 0};
    int h = DrawText(c.dc, u"aaa bbb ccc", -1, &r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(h, 36); // "aaa bbb" and "ccc", 18 pixels a line
    EXPECT_EQ(r.bottom, 36);
    EXPECT_EQ(r.right, 70);
    RECT one{0, 0, 0, 0};
    DrawText(c.dc, u"abc\r\nabcdef", -1, &one, DT_CALCRECT);
    EXPECT_EQ(one.right, 60);
    EXPECT_EQ(one.bottom, 36);
    // Centred single line.
    RECT box{0, 0, 100, 40};
    SetBkMode(c.dc, TRANSPARENT);
    DrawText(c.dc, u"ab", 2, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    bool leftInk = false;
    for (int x = 0; x < 35; ++x)
        for (int y = 0; y < 40; ++y)
            leftInk |= GetPixel(c.dc, x, y) != RGB(255, 255, 255);
    EXPECT_FALSE(leftInk);
    EXPECT_GT(c.inkColumns(0, 40), 5);
    // The ellipsis keeps the line inside the rectangle.
    RECT narrow{0, 50, 50, 70};
    DrawText(c.dc, u"abcdefghijkl", -1, &narrow, DT_END_ELLIPSIS | DT_SINGLELINE | DT_NOCLIP);
    for (int x = 51; x < 200; ++x)
        for (int y = 50; y < 70; ++y)
            ASSERT_EQ(GetPixel(c.dc, x, y), RGB(255, 255, 255));
}

TEST(Text, GlyphOutlinesHaveContours)
{
    TextCanvas c(u"Arial", -64);
    MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS gm{};
    DWORD size = GetGlyphOutline(c.dc, 'O', GGO_NATIVE, &gm, 0, nullptr, &identity);
    ASSERT_NE(size, GDI_ERROR);
    ASSERT_GT(size, sizeof(TTPOLYGONHEADER));
    std::vector<BYTE> buf(size);
    ASSERT_EQ(GetGlyphOutline(c.dc, 'O', GGO_NATIVE, &gm, size, buf.data(), &identity), size);
    // 'O' has two contours.
    int contours = 0;
    for (DWORD off = 0; off < size;) {
        auto* h = reinterpret_cast<TTPOLYGONHEADER*>(buf.data() + off);
        EXPECT_EQ(h->dwType, static_cast<DWORD>(TT_POLYGON_TYPE));
        ASSERT_GT(h->cb, 0u);
        off += h->cb;
        ++contours;
    }
    EXPECT_EQ(contours, 2);
    EXPECT_GT(gm.gmBlackBoxX, 30u);
    EXPECT_GT(gm.gmCellIncX, 40);
    EXPECT_EQ(GetGlyphOutline(c.dc, 'O', GGO_BEZIER, &gm, 0, nullptr, &identity) > 0, true);
    EXPECT_EQ(GetGlyphOutline(c.dc, 'O', GGO_BITMAP, &gm, 0, nullptr, &identity), GDI_ERROR);
}

TEST(Text, OutlineMetricsCarryNames)
{
    TextCanvas c(u"Times New Roman", -20);
    UINT size = GetOutlineTextMetrics(c.dc, 0, nullptr);
    ASSERT_GT(size, sizeof(OUTLINETEXTMETRICW));
    std::vector<BYTE> buf(size);
    auto* o = reinterpret_cast<OUTLINETEXTMETRICW*>(buf.data());
    ASSERT_EQ(GetOutlineTextMetrics(c.dc, size, o), size);
    EXPECT_EQ(o->otmEMSquare, 2048u);
    EXPECT_EQ(o->otmTextMetrics.tmHeight, 22);
    auto family = reinterpret_cast<const char16_t*>(buf.data() + reinterpret_cast<uintptr_t>(o->otmpFamilyName));
    EXPECT_EQ(std::u16string(family), u"Liberation Serif");
}

// Old workbooks name the core faces with their charset ("Arial Cyr"): Windows prints them with
// the face itself, so they measure as it does.
TEST(Text, CharsetNamesOfCoreFacesAreTheFaces)
{
    const struct {
        const char16_t* asked;
        const char16_t* family;
    } cases[] = {{u"Arial Cyr", u"Liberation Sans"},       {u"Arial CE", u"Liberation Sans"},
                 {u"arial baltic", u"Liberation Sans"},    {u"Times New Roman Cyr", u"Liberation Serif"},
                 {u"Courier New Greek", u"Liberation Mono"}, {u"Times New Roman TUR", u"Liberation Serif"}};
    for (const auto& c : cases) {
        TextCanvas canvas(c.asked, -20);
        UINT size = GetOutlineTextMetrics(canvas.dc, 0, nullptr);
        ASSERT_GT(size, sizeof(OUTLINETEXTMETRICW)) << "case " << (&c - cases);
        std::vector<BYTE> buf(size);
        auto* o = reinterpret_cast<OUTLINETEXTMETRICW*>(buf.data());
        ASSERT_EQ(GetOutlineTextMetrics(canvas.dc, size, o), size);
        auto family = reinterpret_cast<const char16_t*>(buf.data() + reinterpret_cast<uintptr_t>(o->otmpFamilyName));
        EXPECT_EQ(std::u16string(family), c.family) << "case " << (&c - cases);
    }
}

// A face that is not installed prints in the core face of the family and pitch it asks for, as
// the Windows font mapper picks, but a sans one, or one fontconfig knows (Georgia), in the face
// fontconfig gives it (no family in the table: as asked with none); an installed face keeps
// itself whatever family it is asked as.
TEST(Text, MissingFaceFallsBackByPitchAndFamily)
{
    const struct {
        const char16_t* asked;
        BYTE pitchAndFamily;
        const char16_t* family;
    } cases[] = {
        {u"Perpetua", VARIABLE_PITCH | FF_ROMAN, u"Liberation Serif"},
        {u"Georgia", VARIABLE_PITCH | FF_ROMAN, nullptr},
        {u"Albertus Medium", FF_ROMAN, u"Liberation Serif"},
        {u"Letter Gothic", FIXED_PITCH | FF_DONTCARE, u"Liberation Mono"},
        {u"Letter Gothic", VARIABLE_PITCH | FF_MODERN, u"Liberation Mono"},
        {u"Gill Sans MT", VARIABLE_PITCH | FF_SWISS, nullptr},
        {u"Liberation Sans", VARIABLE_PITCH | FF_ROMAN, u"Liberation Sans"},
        {u"Courier New", VARIABLE_PITCH | FF_SWISS, u"Liberation Mono"},
        {u"", FF_ROMAN, u"Liberation Serif"},
    };
    HDC screen = CreateIC(u"DISPLAY", nullptr, nullptr, nullptr);
    HDC dc = CreateCompatibleDC(screen);
    DeleteDC(screen);
    auto chosen = [&](const char16_t* asked, BYTE pitchAndFamily) {
        HFONT font = CreateFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, pitchAndFamily, asked);
        HGDIOBJ old = SelectObject(dc, font);
        std::u16string family;
        if (UINT size = GetOutlineTextMetrics(dc, 0, nullptr); size > sizeof(OUTLINETEXTMETRICW)) {
            std::vector<BYTE> buf(size);
            auto* o = reinterpret_cast<OUTLINETEXTMETRICW*>(buf.data());
            if (GetOutlineTextMetrics(dc, size, o) == size)
                family = reinterpret_cast<const char16_t*>(buf.data() + reinterpret_cast<uintptr_t>(o->otmpFamilyName));
        }
        SelectObject(dc, old);
        DeleteObject(font);
        return family;
    };
    for (const auto& c : cases) {
        const std::u16string family = chosen(c.asked, c.pitchAndFamily);
        EXPECT_FALSE(family.empty()) << "case " << (&c - cases);
        EXPECT_EQ(family, c.family ? std::u16string(c.family) : chosen(c.asked, FF_DONTCARE)) << "case " << (&c - cases);
    }
    DeleteDC(dc);
}

// Calibri's light cut, named by many themes, prints in Calibri's metric twin as Calibri does
// (fontconfig alone gave a face a third wider, which broke the titles' lines elsewhere).
TEST(Text, CalibriLightPrintsInCalibrisMetricTwin)
{
    if (std::system("fc-list | grep -q Carlito") != 0)
        GTEST_SKIP() << "the Carlito font is not installed";
    const char16_t* const asked[] = {u"Calibri", u"Calibri Light", u"calibri light"};
    for (size_t i = 0; i < std::size(asked); ++i) {
        TextCanvas canvas(asked[i], -20);
        UINT size = GetOutlineTextMetrics(canvas.dc, 0, nullptr);
        ASSERT_GT(size, sizeof(OUTLINETEXTMETRICW));
        std::vector<BYTE> buf(size);
        auto* o = reinterpret_cast<OUTLINETEXTMETRICW*>(buf.data());
        ASSERT_EQ(GetOutlineTextMetrics(canvas.dc, size, o), size);
        auto family = reinterpret_cast<const char16_t*>(buf.data() + reinterpret_cast<uintptr_t>(o->otmpFamilyName));
        EXPECT_EQ(std::u16string(family), u"Carlito") << "case " << i;
    }
}

int CALLBACK collect(const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM lp)
{
    auto* names = reinterpret_cast<std::vector<std::u16string>*>(lp);
    names->push_back(lf->lfFaceName);
    EXPECT_EQ(type, static_cast<DWORD>(TRUETYPE_FONTTYPE));
    return 1;
}

TEST(Text, EnumeratesInstalledFamiliesWithWindowsNames)
{
    HDC ic = CreateIC(u"DISPLAY", nullptr, nullptr, nullptr);
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    std::vector<std::u16string> names;
    EnumFontFamiliesEx(ic, &lf, collect, reinterpret_cast<LPARAM>(&names), 0);
    auto has = [&](const char16_t* n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    EXPECT_TRUE(has(u"Liberation Sans"));
    EXPECT_TRUE(has(u"Arial"));
    EXPECT_TRUE(has(u"Times New Roman"));
    names.clear();
    std::u16string arial = u"Arial";
    std::copy(arial.begin(), arial.end(), lf.lfFaceName);
    EnumFontFamiliesEx(ic, &lf, collect, reinterpret_cast<LPARAM>(&names), 0);
    EXPECT_GE(names.size(), 4u); // regular, bold, italic, bold italic
    DeleteDC(ic);
}

int CALLBACK collectCharsets(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM lp)
{
    reinterpret_cast<std::set<int>*>(lp)->insert(lf->lfCharSet);
    return 1;
}

TEST(Text, GlyphIndicesMarkWhatTheFontLacks)
{
    HDC ic = CreateIC(u"DISPLAY", nullptr, nullptr, nullptr);
    HFONT font = CreateFontW(-20, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
    HGDIOBJ old = SelectObject(ic, font);
    const char16_t text[] = u"A\u0436\u3042";
    WORD idx[3] = {};
    EXPECT_EQ(GetGlyphIndicesW(ic, text, 3, idx, GGI_MARK_NONEXISTING_GLYPHS), 3u);
    EXPECT_NE(idx[0], 0xFFFF);
    EXPECT_NE(idx[1], 0xFFFF);
    EXPECT_EQ(idx[2], 0xFFFF) << "no kana in DejaVu Sans";
    EXPECT_EQ(GetGlyphIndicesW(ic, text, 3, idx, 0), 3u);
    EXPECT_EQ(idx[2], 0);
    SelectObject(ic, old);
    DeleteObject(font);
    DeleteDC(ic);
}

TEST(Text, EnumeratesTheCharacterSetsAFaceCovers)
{
    HDC ic = CreateIC(u"DISPLAY", nullptr, nullptr, nullptr);
    auto charsets = [&](const std::u16string& face, BYTE charset) {
        LOGFONTW lf{};
        lf.lfCharSet = charset;
        std::copy(face.begin(), face.end(), lf.lfFaceName);
        std::set<int> out;
        EnumFontFamiliesEx(ic, &lf, collectCharsets, reinterpret_cast<LPARAM>(&out), 0);
        return out;
    };
    const std::set<int> all = charsets(u"DejaVu Sans", DEFAULT_CHARSET);
    EXPECT_TRUE(all.count(ANSI_CHARSET));
    EXPECT_TRUE(all.count(RUSSIAN_CHARSET));
    EXPECT_TRUE(all.count(GREEK_CHARSET));
    EXPECT_FALSE(all.count(SHIFTJIS_CHARSET));
    EXPECT_EQ(charsets(u"DejaVu Sans", RUSSIAN_CHARSET), std::set<int>{RUSSIAN_CHARSET});
    EXPECT_TRUE(charsets(u"DejaVu Sans", HANGUL_CHARSET).empty());
    EXPECT_EQ(charsets(u"Arial", EASTEUROPE_CHARSET), std::set<int>{EASTEUROPE_CHARSET});
    DeleteDC(ic);
}

// A document asks for each face it names, often many times: the installed faces are read from
// fontconfig once, not for every enumeration. A font added later is listed from then on, and a
// font object made before it takes the new face.
TEST(Text, FacesAreReadOnceUntilAFontIsAdded)
{
    const std::string file = std::string(qv_bin_dir) + "/qv-gdi-added-font.ttf";
    const std::string make = "/usr/bin/python3 '" + std::string(qv_source_root) + "/tools/make_test_font.py' '" + file +
                             "' 2>/dev/null";
    if (std::system(make.c_str()) != 0)
        GTEST_SKIP() << "python3-fonttools is missing: no test font";
    HDC ic = CreateIC(u"DISPLAY", nullptr, nullptr, nullptr);
    auto faces = [&](const std::u16string& face, BYTE charset = DEFAULT_CHARSET) {
        LOGFONTW lf{};
        lf.lfCharSet = charset;
        std::copy(face.begin(), face.end(), lf.lfFaceName);
        std::vector<std::u16string> names;
        EnumFontFamiliesEx(ic, &lf, collect, reinterpret_cast<LPARAM>(&names), 0);
        return names.size();
    };
    HFONT font = CreateFontW(-100, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"QV Layout Test");
    HGDIOBJ old = SelectObject(ic, font);
    SIZE before{};
    GetTextExtentPoint32W(ic, u"AA", 2, &before);
    faces(u"Arial");
    const int listings = GdiFontListingsForTesting();
    for (int i = 0; i < 5; ++i)
        EXPECT_GE(faces(u"Arial"), 4u);
    // Each answer is kept, the ones that found nothing too; adding a font forgets them.
    EXPECT_EQ(faces(u"QV Layout Test"), 0u);
    EXPECT_EQ(faces(u"qv layout test", ANSI_CHARSET), 0u);
    EXPECT_EQ(faces(u"QV Layout Test"), 0u);
    EXPECT_EQ(GdiFontListingsForTesting(), listings);
    ASSERT_TRUE(GdiAddFontFileForTesting(file.c_str()));
    EXPECT_GE(faces(u"QV Layout Test"), 1u);
    EXPECT_GE(faces(u"qv layout test", ANSI_CHARSET), 1u);
    EXPECT_EQ(GdiFontListingsForTesting(), listings + 1);
    // The test font's letters advance half the size: 2 x 50 pixels.
    SIZE after{};
    GetTextExtentPoint32W(ic, u"AA", 2, &after);
    EXPECT_NE(before.cx, 100);
    EXPECT_EQ(after.cx, 100);
    SelectObject(ic, old);
    DeleteObject(font);
    DeleteDC(ic);
}

// Text drawn in a style its face lacks: the darkness of its ink (sum over the pixels) and its
// extent, on a white canvas.
struct Drawn {
    long ink = 0;
    SIZE extent{};
    std::vector<COLORREF> pixels;
};

Drawn drawStyled(const char16_t* face, int weight, bool italic)
{
    const int w = 240, h = 60;
    HDC screen = CreateIC(u"DISPLAY", nullptr, nullptr, nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bm = CreateCompatibleBitmap(screen, w, h);
    DeleteDC(screen);
    HGDIOBJ oldBm = SelectObject(dc, bm);
    RECT r{0, 0, w, h};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HFONT font = CreateFont(-32, 0, 0, 0, weight, italic, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
    HGDIOBJ oldFont = SelectObject(dc, font);
    Drawn d;
    TextOutW(dc, 10, 10, u"HIHI", 4);
    GetTextExtentPoint32W(dc, u"HIHI", 4, &d.extent);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            d.pixels.push_back(c);
            d.ink += 255 - (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
        }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBm);
    DeleteObject(font);
    DeleteObject(bm);
    DeleteDC(dc);
    return d;
}

// Symbola has a regular style only: asked bold, its strokes are thickened; asked italic, slanted;
// its advances and cell stay the face's own, so the layout is the one of regular text. A face
// with a real bold draws it as it is.
TEST(Text, StylesAFaceLacksAreSimulatedInTheGlyphsOnly)
{
    const Drawn regular = drawStyled(u"Symbola", FW_NORMAL, false);
    ASSERT_GT(regular.ink, 0);
    const Drawn bold = drawStyled(u"Symbola", FW_BOLD, false);
    EXPECT_GT(bold.ink, regular.ink + regular.ink / 10);
    EXPECT_EQ(bold.extent.cx, regular.extent.cx);
    EXPECT_EQ(bold.extent.cy, regular.extent.cy);
    const Drawn italic = drawStyled(u"Symbola", FW_NORMAL, true);
    EXPECT_TRUE(italic.pixels != regular.pixels) << "italic drawn upright";
    EXPECT_EQ(italic.extent.cx, regular.extent.cx);
    EXPECT_EQ(italic.extent.cy, regular.extent.cy);
    const Drawn both = drawStyled(u"Symbola", FW_BOLD, true);
    EXPECT_GT(both.ink, italic.ink + italic.ink / 10);

    // fontconfig gives Liberation Sans Bold for 590 as for 700; only the weight asked differs.
    const Drawn realBold = drawStyled(u"Liberation Sans", FW_BOLD, false);
    const Drawn nearBold = drawStyled(u"Liberation Sans", 590, false);
    EXPECT_GT(nearBold.ink, drawStyled(u"Liberation Sans", FW_NORMAL, false).ink);
    EXPECT_TRUE(realBold.pixels == nearBold.pixels) << "a real bold emboldened again";
}

} // namespace

// The cell's ascent and descent make up its height in every mapping mode, as on Windows: rounded
// apart into 0.1 mm they came to a unit more for some sizes, and lines of text laid out in
// those units stood that much too far apart.
TEST(Text, AscentAndDescentMakeUpTheHeight)
{
    for (const char16_t* face : {u"Arial", u"Times New Roman", u"DejaVu Sans"}) {
        for (int height = -20; height >= -120; --height) {
            TextCanvas c(face, 0);
            SetMapMode(c.dc, MM_LOMETRIC);
            HFONT font = CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
            HGDIOBJ old = SelectObject(c.dc, font);
            TEXTMETRICW t{};
            ASSERT_TRUE(GetTextMetrics(c.dc, &t));
            EXPECT_EQ(t.tmAscent + t.tmDescent, t.tmHeight) << "height " << height;
            SelectObject(c.dc, old);
            DeleteObject(font);
        }
    }
}

namespace {

// The pixels of a text canvas, for comparing two drawings.
std::vector<COLORREF> PixelsOf(const TextCanvas& c, int w, int h)
{
    std::vector<COLORREF> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.push_back(GetPixel(c.dc, x, y));
    return px;
}

} // namespace

// Each text output lays its text out afresh, whatever was laid out before it: a longer text,
// one read right to left, one spaced out by character, one recorded into a metafile with its
// exact advances.
TEST(Text, EachTextDrawsAsIfDrawnFirst)
{
    struct Case {
        const char* name;
        const char16_t* before; // drawn first, elsewhere
        bool rtl;
        int spacing;       // SetTextCharacterExtra of the text before
        bool metafile;     // the text before is recorded into a metafile
        const char16_t* text;
    };
    const Case cases[] = {
        {"after a longer text", u"WWWWWWWWWWWWWWWW", false, 0, false, u"il"},
        {"after right-to-left text", u"\u05E9\u05DC\u05D5\u05DD abc", true, 0, false, u"ab"},
        {"after spaced text", u"spaced out", false, 7, false, u"spaced"},
        {"after a recorded text", u"ab", false, 0, true, u"abcdefghijklmnop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference: the text drawn right after itself.
        TextCanvas reference(u"Liberation Sans", 20);
        TextOutW(reference.dc, 4, 4, c.text, int(std::char_traits<char16_t>::length(c.text)));
        TextOutW(reference.dc, 4, 4, c.text, int(std::char_traits<char16_t>::length(c.text)));
        {
            TextCanvas other(u"Liberation Sans", 20);
            HDC dc = other.dc;
            HDC emf = nullptr;
            if (c.metafile) {
                emf = CreateEnhMetaFileW(other.dc, nullptr, nullptr, nullptr);
                ASSERT_NE(emf, nullptr);
                SelectObject(emf, other.font);
                dc = emf;
            }
            SetTextCharacterExtra(dc, c.spacing);
            ExtTextOutW(dc, 4, 4, c.rtl ? ETO_RTLREADING : 0, nullptr, c.before,
                        UINT(std::char_traits<char16_t>::length(c.before)), nullptr);
            if (emf)
                DeleteEnhMetaFile(CloseEnhMetaFile(emf));
        }
        TextCanvas after(u"Liberation Sans", 20);
        TextOutW(after.dc, 4, 4, c.text, int(std::char_traits<char16_t>::length(c.text)));
        EXPECT_EQ(PixelsOf(after, 200, 60), PixelsOf(reference, 200, 60));
    }
}
