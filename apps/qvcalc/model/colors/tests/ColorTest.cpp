/*
 * Checks the colour model against literal colours and against its own hue, lightness and
 * saturation conversion. The first test covers tints and round trips; the second builds
 * composites, a scheme and the system colours.
 */
#include "apps/qvcalc/model/colors/Color.h"
#include "apps/qvcalc/xlsx/HlsColor.h"

#include <gtest/gtest.h>

TEST(ColourModel, TintMovesLightnessOnly)
{
    WORD h0, l0, s0;
    RgbToHls(RGB(200, 100, 50), h0, l0, s0);
    COLORREF darker = TintOperation(-0.25).Apply(RGB(200, 100, 50));
    WORD h1, l1, s1;
    RgbToHls(darker, h1, l1, s1);
    // A tint of -0.25 keeps three quarters of the lightness, cut to a whole number. Hue and
    // saturation get a small tolerance because the darker colour has passed through 8-bit
    // channels.
    EXPECT_EQ(l1, WORD(int(l0 * 0.75)));
    EXPECT_NEAR(h1, h0, 1);
    EXPECT_NEAR(s1, s0, 2);

    // Black has lightness 0, so a tint of 0.4 lifts each channel to 0.4 * 255 = 102.
    EXPECT_EQ(TintOperation(0.4).Apply(RGB(0, 0, 0)), RGB(102, 102, 102));
    EXPECT_EQ(TintOperation(0).Apply(RGB(1, 2, 3)), RGB(1, 2, 3));
    // Table of the conversions: grey keeps hue 170; round trips give the colour back.
    for (COLORREF c : {RGB(255, 0, 0), RGB(0, 128, 255), RGB(12, 200, 99), RGB(127, 127, 127)}) {
        WORD h, l, s;
        RgbToHls(c, h, l, s);
        // HlsToRgb takes saturation first and hue last, the reverse of the order in which RgbToHls
        // fills its outputs.
        COLORREF back = HlsToRgb(s, l, h);
        EXPECT_NEAR(GetRValue(back), GetRValue(c), 2) << c;
        EXPECT_NEAR(GetGValue(back), GetGValue(c), 2) << c;
        EXPECT_NEAR(GetBValue(back), GetBValue(c), 2) << c;
    }
    WORD h, l, s;
    RgbToHls(RGB(127, 127, 127), h, l, s);
    EXPECT_EQ(h, 170);
    EXPECT_EQ(s, 0);
}

TEST(ColourModel, CompositesSchemeAndSystemColours)
{
    CSRGBColor base(RGB(10, 20, 30));
    CSCompositeColor plain(&base);
    EXPECT_EQ(plain.GetColor(), RGB(10, 20, 30));
    CSCompositeColor tinted(&base);
    tinted.AddOperation(std::make_unique<TintOperation>(-1.0));
    EXPECT_EQ(tinted.GetColor(), RGB(0, 0, 0));
    EXPECT_EQ(tinted.GetCached(), RGB(0, 0, 0));

    CSColorScheme& scheme = CSColorScheme::Get();
    scheme.Init();
    scheme.SetColor(3, RGB(1, 1, 1));
    // The second colour set at index 3 replaces the first.
    scheme.SetColor(3, RGB(2, 2, 2));
    EXPECT_EQ(scheme.GetColor(3)->GetColor(), RGB(2, 2, 2));
    EXPECT_EQ(scheme.GetColor(3)->GetKind(), 3);
    EXPECT_EQ(scheme.GetColor(12), nullptr);
    scheme.Destroy();

    std::vector<std::unique_ptr<CSColor>> colours;
    CSColorSet::InitSystemColors(colours);
    ASSERT_EQ(colours.size(), 30u);
    EXPECT_EQ(colours[5]->GetKind(), 5);
    // Filling the same vector again must leave 30 entries, not 60.
    CSColorSet::InitSystemColors(colours);
    EXPECT_EQ(colours.size(), 30u);
}
