// Shadings: the preset search, the mixed colour, the brush rules as painted pixels, and the
// border pictures the pickers draw.
#include "apps/qvwrite/frames/BorderSamples.h"
#include "apps/qvwrite/frames/Shading.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

namespace {

// A 16 x 16 surface filled with a marker colour, to paint one shading into.
class Canvas {
public:
    Canvas()
    {
        m_screen.Attach(::GetDC(nullptr));
        m_dc.CreateCompatibleDC(&m_screen);
        // The bitmap is made to match the screen and not m_dc: a new memory context holds a
        // monochrome bitmap, and one made to match it would have no colours.
        m_bitmap.CreateCompatibleBitmap(&m_screen, 16, 16);
        m_old = m_dc.SelectObject(&m_bitmap);
        // No shading in these tests uses the marker colour, so a pixel that still has it was not
        // painted.
        m_dc.FillSolidRect(0, 0, 16, 16, RGB(1, 2, 3));
    }
    ~Canvas()
    {
        // The old bitmap goes back first. m_bitmap is destroyed before m_dc, and a bitmap still
        // selected into a context cannot be deleted.
        m_dc.SelectObject(m_old);
        ::ReleaseDC(nullptr, m_screen.Detach());
    }
    CDC* dc() { return &m_dc; }
    COLORREF At(int x, int y) { return m_dc.GetPixel(x, y); }
    // How many of the 16 x 16 pixels have the colour.
    int Count(COLORREF c)
    {
        int n = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                n += m_dc.GetPixel(x, y) == c;
        return n;
    }

private:
    CDC m_screen, m_dc;
    CBitmap m_bitmap;
    CBitmap* m_old = nullptr;
};

constexpr COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0);

} // namespace

TEST(ShadingBrush, PresetSearchTakesTheFirstNearestRowOfTheKind)
{
    struct Case {
        int percent, kind, row;
    };
    // The middle values are ties: 15 lies between 10 and 20, 35 between 30 and 40, 45 between 40
    // and 50, and the lower row wins because it comes first. Kind 9 has no row, and the search
    // then falls back to row 0.
    const Case cases[] = {{15, 1, 3}, {1, 1, 0}, {45, 1, 7}, {35, 1, 6}, {100, 3, 14}, {100, 7, 18}, {50, 9, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(FindShadingPresetIndex(c.percent, c.kind), c.row) << c.percent << "% kind " << c.kind;
}

TEST(ShadingBrush, MixedColourAndBrushRulesAsPixels)
{
    // The fields stand in the order background, foreground, percentage, kind.
    const WShading quarter{kWhite, kRed, 25, 1};
    // Red is 255 in both colours and stays. Green and blue lose a quarter of the way from 255 to
    // 0: 255 - 63.75 gives 191.
    EXPECT_EQ(MixShadingColour(quarter), RGB(255, 191, 191));
    // With 0 % or kind 0 there is nothing to mix, which CLR_INVALID reports, so a caller must test
    // for it before using the result as a colour.
    EXPECT_EQ(MixShadingColour(WShading{kWhite, kRed, 0, 1}), CLR_INVALID);
    EXPECT_EQ(MixShadingColour(WShading{kWhite, kRed, 50, 0}), CLR_INVALID);
    // A hatch is not mixed: its background is returned whatever the percentage.
    EXPECT_EQ(MixShadingColour(WShading{RGB(9, 9, 9), kRed, 50, 3}), RGB(9, 9, 9));

    // The page colour is set slightly off white, so that the 0 % case can be told from one that
    // painted a white background.
    CWOptions::Get().m_colours[0] = RGB(250, 250, 240);
    struct Case {
        const char* what;
        WShading shading;
        int pdf;
        COLORREF pixel;
    };
    const Case cases[] = {
        {"25 % printing to PDF mixes", quarter, 1, RGB(255, 191, 191)},
        {"0 % shows the page colour", WShading{RGB(0, 0, 255), kRed, 0, 1}, 0, RGB(250, 250, 240)},
        {"100 % kind 1 is the foreground", WShading{kWhite, kRed, 100, 1}, 0, kRed},
        {"-1 is 100 % kind 1", WShading{kWhite, kRed, 100, -1}, 0, kRed},
        {"a hatch printing to PDF is the background", WShading{RGB(0, 0, 255), kRed, 100, 6}, 1, RGB(0, 0, 255)},
        {"kind 0 paints nothing", WShading{kWhite, kRed, 100, 0}, 0, RGB(1, 2, 3)},
        {"100 % of an unknown kind paints nothing", WShading{kWhite, kRed, 100, 8}, 0, RGB(1, 2, 3)},
    };
    for (const Case& c : cases) {
        // The setting is global and decides between a mixed colour and a pattern, so each case
        // sets its own before painting, and the test ends by passing -1.
        SetPrintingToPdfForTesting(c.pdf);
        // A new canvas for each case brings the marker colour back, which the cases that paint
        // nothing rely on.
        Canvas canvas;
        DrawShading(CRect(0, 0, 16, 16), c.shading, canvas.dc());
        EXPECT_EQ(canvas.At(5, 5), c.pixel) << c.what;
    }
    // A horizontal hatch on screen: foreground lines on the background.
    SetPrintingToPdfForTesting(0);
    Canvas hatch;
    DrawShading(CRect(0, 0, 16, 16), WShading{kWhite, kRed, 100, 6}, hatch.dc());
    // Where the hatch lines fall is left open, so the colours are counted instead of reading one
    // fixed pixel.
    EXPECT_GT(hatch.Count(kRed), 0);
    EXPECT_GT(hatch.Count(kWhite), hatch.Count(kRed));
    SetPrintingToPdfForTesting(-1);
}

TEST(ShadingBrush, PercentagePatternsComeFromTheLanguageLibrary)
{
    HMODULE language = ::LoadLibraryW(u"QVEnu.dll");
    // The skip comes before anything global has been changed, so there is nothing to put back.
    if (!language)
        GTEST_SKIP() << "QVEnu.dll is not built";
    HINSTANCE old = AfxGetResourceHandle();
    // The pattern bitmaps are looked up through the resource handle, so it must point at the
    // language library before they are loaded.
    AfxSetResourceHandle(language);
    LoadShadingPatternBitmaps();
    // With 1 here a percentage would be painted as one mixed colour, as the 25 % case above shows,
    // and there would be no red pixels to count.
    SetPrintingToPdfForTesting(0);
    struct Case {
        int percent, red;
    };
    // 45 % takes the 40 % pattern and 15 % the 10 % one.
    const Case cases[] = {{50, 128}, {45, 102}, {15, 26}, {90, 230}};
    for (const Case& c : cases) {
        Canvas canvas;
        DrawShading(CRect(0, 0, 16, 16), WShading{kWhite, kRed, c.percent, 1}, canvas.dc());
        // The two counts adding up to 256 also rules out any pixel left in the marker colour.
        EXPECT_EQ(canvas.Count(kRed) + canvas.Count(kWhite), 256) << "only the two colours at " << c.percent;
        EXPECT_NEAR(canvas.Count(kRed), c.red, 4) << c.percent << " %";
    }
    SetPrintingToPdfForTesting(-1);
    // The old handle goes back before the library is freed, or later resource lookups would use an
    // unloaded module.
    AfxSetResourceHandle(old);
    ::FreeLibrary(language);
}

TEST(BorderSamples, PatternsDrawSolidAndDottedLines)
{
    EXPECT_EQ(BorderPatternBits(0), 0x55);
    // Pattern 9 is the last of the ten and has no lines; 12 is past the end and gives 0 as well.
    EXPECT_EQ(BorderPatternBits(9), 0);
    EXPECT_EQ(BorderPatternBits(12), 0);
    Canvas outside;
    outside.dc()->FillSolidRect(0, 0, 16, 16, kWhite);
    // A 22-pixel cell shrinks to a 14-pixel square; here 16 gives 10 at (3, 3).
    DrawBorderPattern(outside.dc(), CRect(0, 0, 16, 16), 0);
    EXPECT_EQ(outside.At(3, 3), RGB(0, 0, 0));
    // Two neighbouring pixels are enough: a dotted line would have just one of them black.
    EXPECT_EQ(outside.At(4, 3), RGB(0, 0, 0)) << "the top line is solid";
    Canvas none;
    none.dc()->FillSolidRect(0, 0, 16, 16, kWhite);
    DrawBorderPattern(none.dc(), CRect(0, 0, 16, 16), 9);
    // Comparing the two tests with NE asks for exactly one black pixel, whichever of the two the
    // dots begin on.
    EXPECT_NE(none.At(3, 3) == RGB(0, 0, 0), none.At(4, 3) == RGB(0, 0, 0)) << "no line is solid: dotted";
    // This picks the pixel that is not black and expects the button face colour between the dots.
    EXPECT_EQ(none.At(4, 3) == RGB(0, 0, 0) ? none.At(3, 3) : none.At(4, 3), GetSysColor(COLOR_BTNFACE));
}
