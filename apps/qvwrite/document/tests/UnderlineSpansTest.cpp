// Continuous underlines on a drawn page, in the layout tests' font (glyphs are boxes standing
// on the baseline, so every inked pixel below it belongs to an underline).
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"

#include "platform/gdi/Gdi.h"

#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

class UnderlineSpans : public qvwtest::LayoutTest {
protected:
    struct Page {
        HDC dc = nullptr;
        HBITMAP bitmap = nullptr;
        HGDIOBJ old = nullptr;
        ~Page()
        {
            SelectObject(dc, old);
            DeleteObject(bitmap);
            DeleteDC(dc);
        }
        bool Inked(int x, int y) const { return GetPixel(dc, x, y) != RGB(255, 255, 255); }
        // The longest run of inked pixels in row y: {length, first x}.
        std::pair<int, int> LongestRun(int y) const
        {
            std::pair<int, int> best{0, 0};
            int run = 0;
            for (int x = 0; x <= 794; ++x) {
                if (x < 794 && Inked(x, y)) {
                    ++run;
                    continue;
                }
                if (run > best.first)
                    best = {run, x - run};
                run = 0;
            }
            return best;
        }
        // The row holding the longest run of the page: {row, length, first x}.
        std::array<int, 3> LongestRow() const
        {
            std::array<int, 3> best{0, 0, 0};
            for (int y = 0; y < 400; ++y)
                if (const auto run = LongestRun(y); run.first > best[1])
                    best = {y, run.first, run.second};
            return best;
        }
    };
    void Draw(Page& p)
    {
        p.dc = CreateCompatibleDC(nullptr);
        p.bitmap = CreateCompatibleBitmap(GetDC(nullptr), 794, 1123);
        p.old = SelectObject(p.dc, p.bitmap);
        RECT all{0, 0, 794, 1123};
        FillRect(p.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        doc->LayoutAllBodies();
        doc->DrawPage(p.dc, 0);
        SetMapMode(p.dc, MM_TEXT);
        SetWindowOrgEx(p.dc, 0, 0, nullptr);
        if (const char* out = std::getenv("QVW_UNDERLINE_PNG"))
            GdiSaveDCPng(p.dc, out);
    }
};

} // namespace

TEST_F(UnderlineSpans, OneStrokeAcrossColourAndSizeChangesInTheFirstColour)
{
    Put(u"Underlined text", 3000);
    body->SetFontEffects(0, 10, GFontStyle::Underline);
    GFontStyle blue;
    blue.SetColor(RGB(0, 0, 255));
    body->ApplyFontStyle(5, 10, blue);
    body->SetFontSize(5, 10, 150);
    Page page;
    Draw(page);
    // Five letters at 5 mm and five at 7.5 mm: 62.5 mm, 236 pixels at 96 per inch.
    const auto [row, length, left] = page.LongestRow();
    EXPECT_NEAR(length, 236, 6);
    // One colour along the stroke: that of its first letters, not the blue of the others.
    int blueish = 0;
    for (int x = left; x < left + length; ++x) {
        const COLORREF c = GetPixel(page.dc, x, row);
        blueish += int(GetBValue(c)) > int(GetRValue(c)) + 40;
    }
    EXPECT_EQ(blueish, 0);
    // The blue letters are drawn blue above the line.
    int blueInk = 0;
    for (int y = row - 60; y < row; ++y)
        for (int x = left + 100; x < left + length; ++x)
            blueInk += GetPixel(page.dc, x, y) == RGB(0, 0, 255);
    EXPECT_GT(blueInk, 100);
    // The word after the underlined one stays without underline.
    for (int y = row - 4; y <= row + 4; ++y)
        for (int x = left + length + 12; x < left + length + 60; ++x)
            EXPECT_FALSE(page.Inked(x, y)) << x << ',' << y;
}

TEST_F(UnderlineSpans, ThicknessFollowsTheSizesOfTheUnderlinedText)
{
    // Rows of the stroke for an underline in one size, then over two sizes (the mean square
    // of the sizes): the thicker text gives the thicker stroke.
    auto strokeRows = [&](int size) {
        body->Reset();
        Put(u"Underlined", 3000);
        body->SetFontEffects(0, 10, GFontStyle::Underline);
        body->SetFontSize(0, 10, size);
        Page page;
        Draw(page);
        const auto [row, length, left] = page.LongestRow();
        int rows = 0;
        for (int y = row - 10; y <= row + 10; ++y)
            rows += page.LongestRun(y).first >= length - 4;
        return rows;
    };
    const int thin = strokeRows(50);
    const int thick = strokeRows(200);
    EXPECT_GE(thin, 1);
    EXPECT_GT(thick, thin);
}

TEST_F(UnderlineSpans, UnderWordsOnlyTheSpacesStayBare)
{
    // The strokes along the underline's row: one across the spaces for a plain underline,
    // one a word, with gaps where the spaces stand, for an underline under the words only.
    auto strokes = [&](signed char kind) {
        body->Reset();
        Put(u"one two  three", 3000);
        body->SetFontEffects(0, 14, GFontStyle::Underline);
        GFontStyle f;
        f.m_nUnderlineKind = kind;
        body->ApplyFontStyle(0, 14, f);
        Page page;
        Draw(page);
        const int row = page.LongestRow()[0];
        std::vector<std::pair<int, int>> runs; // {first x, length}
        int run = 0;
        for (int x = 0; x <= 794; ++x) {
            if (x < 794 && page.Inked(x, row)) {
                ++run;
                continue;
            }
            if (run > 0)
                runs.push_back({x - run, run});
            run = 0;
        }
        return runs;
    };
    const auto single = strokes(0);
    ASSERT_EQ(single.size(), 1u);
    const auto words = strokes(GFontStyle::UnderlineWords);
    ASSERT_EQ(words.size(), 3u);
    // The words' strokes start where the plain one does and end where it ends; the gaps are a
    // space and two spaces wide (the layout font's space is half its 5 mm letters' width).
    EXPECT_EQ(words.front().first, single.front().first);
    EXPECT_NEAR(words.back().first + words.back().second, single.front().first + single.front().second, 1);
    const int gap1 = words[1].first - (words[0].first + words[0].second);
    const int gap2 = words[2].first - (words[1].first + words[1].second);
    EXPECT_GT(gap1, 3);
    EXPECT_NEAR(gap2, 2 * gap1, 2);
}
