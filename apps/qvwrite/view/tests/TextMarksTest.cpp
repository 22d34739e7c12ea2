// What the screen adds to a run drawn with advances: the finer scale, formatting marks, spelling
// and composition marks, tab arrows and the underlines of underlined stretches.
#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/WhitePage.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"

#include "platform/gdi/Gdi.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

class RunMarks : public qvwtest::LayoutTest {
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        if (IsSkipped())
            return;
        page = std::make_unique<qvwtest::WhitePage>(kWidth, kHeight);
        dc = page->dc;
        SetTextAlign(dc, TA_BASELINE);
    }
    void TearDown() override
    {
        CWView::s_bShowMarks = FALSE;
        CWOptions::ResetForTesting();
        page.reset();
        LayoutTest::TearDown();
    }
    void Clear() { page->Clear(); }
    // The pixels of [x0, x1) x [y0, y1) that the test accepts (device pixels, MM_TEXT).
    int Count(int x0, int x1, int y0, int y1, const std::function<bool(COLORREF)>& wanted) const
    {
        const int saved = SaveDC(dc);
        SetMapMode(dc, MM_TEXT);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetViewportOrgEx(dc, 0, 0, nullptr);
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, kHeight); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, kWidth); ++x)
                if (wanted(GetPixel(dc, x, y) & 0xFFFFFF))
                    ++n;
        RestoreDC(dc, saved);
        return n;
    }
    static bool Ink(COLORREF c) { return c != 0xFFFFFF; }
    static bool Red(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 120 && GetBValue(c) < 120; }
    static bool Blue(COLORREF c) { return GetBValue(c) > 200 && GetRValue(c) < 120 && GetGValue(c) < 120; }
    // Ink's bounding box in device pixels.
    RECT InkBox() const
    {
        RECT box{kWidth, kHeight, -1, -1};
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (Ink(GetPixel(dc, x, y) & 0xFFFFFF)) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x);
                    box.bottom = std::max<LONG>(box.bottom, y);
                }
        return box;
    }
    GFontStyle Format() { return GFontStyle(body->ResolveFontStyle(body->charRuns[0].style, body->charRuns[0].named)); }

    static constexpr int kWidth = 400, kHeight = 160;
    std::unique_ptr<qvwtest::WhitePage> page;
    HDC dc = nullptr;
};

} // namespace

// A run on a page's mapping and the same run in units four times finer (extents too large for the
// tenfold scale, as at a small zoom) look alike; the mapping and the scale are as before
// afterwards.
TEST_F(RunMarks, TheFineScaleAndTheSmallZoomDrawARunAlike)
{
    if (IsSkipped())
        GTEST_SKIP();
    Put(u"abc");
    const INT widths[3] = {500, 500, 500};
    RECT boxes[2]{};
    for (int i = 0; i < 2; ++i) {
        const int k = i ? 4 : 1;
        GFontStyle format = Format();
        format.SetSize(format.m_nSize * k);
        Clear();
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 1000 * k, 1000 * k, nullptr);
        SetViewportExtEx(dc, 378, 378, nullptr);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        MoveToEx(dc, 100 * k, 300 * k, nullptr);
        const INT scaled[3] = {widths[0] * k, widths[1] * k, widths[2] * k};
        CWView::DrawTextWithWidths(0, 3, nullptr, dc, scaled, body, format, 0, 100 * k, 300 * k);
        POINT at{};
        GetCurrentPositionEx(dc, &at);
        EXPECT_EQ(at.x, (100 + 150) * k) << k;
        EXPECT_EQ(at.y, 300 * k) << k;
        EXPECT_EQ(GFontStyle::GetDrawingScale(), 1);
        SIZE ext{};
        GetWindowExtEx(dc, &ext);
        EXPECT_EQ(ext.cx, 1000 * k);
        EXPECT_EQ(GetMapMode(dc), MM_ANISOTROPIC);
        SetMapMode(dc, MM_TEXT);
        boxes[i] = InkBox();
    }
    ASSERT_GE(boxes[0].right, 0) << "the run reached the DC";
    EXPECT_NEAR(boxes[0].left, boxes[1].left, 1);
    EXPECT_NEAR(boxes[0].right, boxes[1].right, 1);
    EXPECT_NEAR(boxes[0].top, boxes[1].top, 1);
    EXPECT_NEAR(boxes[0].bottom, boxes[1].bottom, 1);
    // A DC in pixels keeps its mode.
    GFontStyle format = Format();
    MoveToEx(dc, 10, 100, nullptr);
    CWView::DrawTextWithWidths(0, 3, nullptr, dc, widths, body, format, 0, 10, 100);
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
}

// With formatting marks on, a space shows a dot, a paragraph end a pilcrow, a line break an
// arrow and a page break its label across the line; with the marks off none of them.
TEST_F(RunMarks, FormattingMarksShowOnlyWhileShown)
{
    if (IsSkipped())
        GTEST_SKIP();
    struct Case {
        const char16_t* text;
        int to;
        int x0, x1; // where only the mark may ink
    } cases[] = {
        {u"a b", 3, 64, 80},   // the space between a (10..60) and b (85..135)
        {u"a b", 4, 140, 220}, // the paragraph end after b
        {u"a\nb", 2, 62, 140}, // the line break after a
        {u"ab\fcd", 3, 250, 400}, // the page break after the paragraph's end
    };
    for (const Case& c : cases) {
        if (body->GetTextLength() > 3)
            body->DeleteRange(0, body->GetTextLength() - 3, FALSE);
        Put(c.text);
        body->ReformatAll();
        GFontStyle format = Format();
        std::vector<INT> widths(size_t(c.to), 500);
        if (c.text[1] == u' ')
            widths[1] = 250;
        for (const BOOL shown : {FALSE, TRUE}) {
            CWView::s_bShowMarks = shown;
            Clear();
            MoveToEx(dc, 10, 100, nullptr);
            CWView::DrawTextWithWidths(0, c.to, nullptr, dc, widths.data(), body, format, 0, 10, 100);
            EXPECT_EQ(Count(c.x0, c.x1, 0, kHeight, Ink) > 0, bool(shown)) << c.to << " " << shown;
        }
    }
}

// A misspelled stretch gets a red zigzag under it, within its own width, while spelling is
// checked as typed.
TEST_F(RunMarks, AMisspelledStretchGetsAZigzagWhileSpellingIsChecked)
{
    if (IsSkipped())
        GTEST_SKIP();
    Put(u"abc");
    GFontStyle format = Format();
    body->hyphenFlags[1] = 4;
    const INT widths[3] = {500, 500, 500};
    for (const INT checked : {1, 0}) {
        CWOptions::Get().m_bAutoSpell = checked;
        Clear();
        MoveToEx(dc, 10, 100, nullptr);
        CWView::DrawTextWithWidths(0, 3, nullptr, dc, widths, body, format, 0, 10, 100);
        // b spans 60..110; the zigzag lies 3 to 8 pixels below the baseline.
        EXPECT_EQ(Count(60, 110, 101, 111, Red) > 20, checked != 0) << checked;
        EXPECT_EQ(Count(0, 58, 0, kHeight, Red) + Count(113, kWidth, 0, kHeight, Red), 0) << checked;
    }
}

// Composition lines by the characters' bits: thick for 0x10, thin for 0x20, dotted for 8,
// shortened by 0x40, none without a bit.
TEST_F(RunMarks, CompositionLinesFollowTheCharactersBits)
{
    if (IsSkipped())
        GTEST_SKIP();
    Put(u"abcde");
    const BYTE bits[5] = {0x10, 0x20, 0x60, 0x08, 0};
    for (int i = 0; i < 5; ++i)
        body->hyphenFlags[i] = bits[i];
    const INT widths[5] = {40, 40, 40, 40, 40};
    CWView::DrawImeUnderline(0, dc, 5, widths, body, 10, 50);
    const auto rows = [&](int x) { return Count(x, x + 1, 40, 70, Blue); };
    EXPECT_GE(rows(30), 4);
    EXPECT_EQ(rows(70), 2);
    EXPECT_GT(rows(30), rows(70));
    EXPECT_EQ(Count(48, 70, 40, 52, Blue) + Count(48, 70, 59, 70, Blue), 0) << "50 units below the baseline";
    EXPECT_GT(Count(90, 124, 40, 70, Blue), 0);
    EXPECT_EQ(Count(126, 130, 40, 70, Blue), 0) << "0x40 shortens the line";
    EXPECT_GT(Count(130, 170, 40, 70, Blue), 0);
    EXPECT_LT(Count(130, 170, 40, 70, Blue), 2 * 40) << "dotted";
    EXPECT_EQ(Count(171, kWidth, 0, kHeight, Blue), 0);
}

// The tab arrow: centred in its gap, a quarter of the size above the baseline, as long as the
// gap allows; the position always ends at the tab's end.
TEST_F(RunMarks, ATabArrowIsCentredInItsGap)
{
    if (IsSkipped())
        GTEST_SKIP();
    Put(u"a");
    GFontStyle format = Format();
    format.m_nSize = 40;
    using Pixel = std::pair<int, int>;
    // Shaft 31..40 on row 39, the head's column at 39 and its block at 37..38.
    std::vector<Pixel> arrow;
    for (int x = 31; x <= 40; ++x)
        arrow.push_back({x, 39});
    for (const int y : {38, 40})
        arrow.push_back({39, y});
    for (int x = 37; x <= 38; ++x)
        for (int y = 37; y <= 41; ++y)
            if (y != 39)
                arrow.push_back({x, y});
    struct Case {
        BOOL shown;
        int end;
        std::vector<Pixel> pixels;
    } cases[] = {
        {TRUE, 60, arrow},
        {FALSE, 60, {}},
        {TRUE, 13, {{11, 39}}}, // a gap of 3 pixels leaves one
        {TRUE, 10, {}},
    };
    for (const Case& c : cases) {
        CWView::s_bShowMarks = c.shown;
        Clear();
        MoveToEx(dc, 10, 50, nullptr);
        CWView::DrawTabMark(CTextBody::MainText, nullptr, dc, format, 0, c.end);
        POINT at{};
        GetCurrentPositionEx(dc, &at);
        EXPECT_EQ(at.x, c.end);
        EXPECT_EQ(Count(0, kWidth, 0, kHeight, Ink), int(c.pixels.size())) << c.end << " " << c.shown;
        for (const Pixel& p : c.pixels)
            EXPECT_EQ(GetPixel(dc, p.first, p.second) & 0xFFFFFF, 0u) << p.first << "," << p.second;
    }
}

// An underline on a page mapped at 100 % and 96 dpi: a twelfth of the size below the start, an
// eighteenth of it thick, at least one pixel; it stops at the paragraph's end; a dotted one
// stops short of its end.
TEST_F(RunMarks, UnderlinesTakeTheirPlaceAndThicknessFromTheSize)
{
    if (IsSkipped())
        GTEST_SKIP();
    Put(u"ab");
    GFontStyle format = Format();
    const INT widths[3] = {1000, 1000, 1000};
    struct Case {
        int size, kind, end;
        int top, rows, right; // device pixels: first row, rows, one past the last column
    } cases[] = {
        {180, -1, 2, 82, 4, 114}, // 18 mm: 1.5 mm below, 1 mm thick
        {180, 0, 3, 82, 4, 114},  // past the paragraph end: up to it
        {10, -1, 2, 76, 1, 114},  // too small for a pixel: one
    };
    for (const Case& c : cases) {
        Clear();
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 1000, 1000, nullptr);
        SetViewportExtEx(dc, 378, 378, nullptr);
        const CWView::UnderlineStretch stretch{nullptr, 0, c.end, widths, c.size, 0, c.kind, &format, 100, 200};
        CWView::DrawUnderline(stretch, body, RGB(0, 0, 0), dc);
        SetMapMode(dc, MM_TEXT);
        EXPECT_EQ(Count(0, kWidth, 0, kHeight, Ink), c.rows * (c.right - 38)) << c.size << " " << c.end;
        EXPECT_EQ(Count(38, c.right, c.top, c.top + c.rows, Ink), c.rows * (c.right - 38)) << c.size;
    }
    // Dashes leave gaps; dots end before the stretch does.
    for (const int kind : {1, 2}) {
        Clear();
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 1000, 1000, nullptr);
        SetViewportExtEx(dc, 378, 378, nullptr);
        const CWView::UnderlineStretch stretch{nullptr, 0, 2, widths, 180, 0, kind, &format, 100, 200};
        CWView::DrawUnderline(stretch, body, RGB(0, 0, 0), dc);
        SetMapMode(dc, MM_TEXT);
        const int ink = Count(0, kWidth, 0, kHeight, Ink);
        EXPECT_GT(ink, 0) << kind;
        if (kind == 1)
            EXPECT_LT(ink, 4 * (114 - 38));
        else
            EXPECT_LT(InkBox().right, 113);
    }
    // Nothing without advances.
    Clear();
    CWView::DrawUnderline(CWView::UnderlineStretch{nullptr, 0, 2, nullptr, 180, 0, -1, &format, 100, 200}, body, 0, dc);
    EXPECT_EQ(Count(0, kWidth, 0, kHeight, Ink), 0);
}
