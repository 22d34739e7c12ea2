// The colour dialog's hue, saturation and luminance (0..240 scales) against the colours the
// fields show for them.
#include "platform/mfcui/internal/ColorDialogBox.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using qvmfc::Hls;

TEST(ColorDialogHls, KnownColoursHaveTheirHueSaturationAndLuminance)
{
    const struct {
        COLORREF rgb;
        int h, s, l;
    } table[] = {
        {RGB(255, 0, 0), 0, 240, 120},     {RGB(0, 255, 0), 80, 240, 120},   {RGB(0, 0, 255), 160, 240, 120},
        {RGB(255, 255, 0), 40, 240, 120},  {RGB(0, 0, 0), 160, 0, 0},        {RGB(255, 255, 255), 160, 0, 240},
        {RGB(128, 128, 128), 160, 0, 120}, {RGB(12, 34, 56), 140, 155, 32},
    };
    for (const auto& row : table) {
        const Hls got = qvmfc::RgbToHls(row.rgb);
        EXPECT_EQ(got.h, row.h) << std::hex << row.rgb;
        EXPECT_EQ(got.s, row.s) << std::hex << row.rgb;
        EXPECT_EQ(got.l, row.l) << std::hex << row.rgb;
    }
    EXPECT_EQ(qvmfc::HlsToRgb(Hls{80, 120, 240}), RGB(0, 255, 0));
    EXPECT_EQ(qvmfc::HlsToRgb(Hls{0, 240, 0}), RGB(255, 255, 255));
    EXPECT_EQ(qvmfc::HlsToRgb(Hls{0, 0, 240}), RGB(0, 0, 0));
}

// Typing a colour's hue, saturation and luminance back gives the colour within a step.
TEST(ColorDialogHls, EveryCubeColourComesBackNearlyFromItsHls)
{
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                const COLORREF c = qvmfc::HlsToRgb(qvmfc::RgbToHls(RGB(r, g, b)));
                EXPECT_LE(std::abs(GetRValue(c) - r), 3) << r << "," << g << "," << b;
                EXPECT_LE(std::abs(GetGValue(c) - g), 3) << r << "," << g << "," << b;
                EXPECT_LE(std::abs(GetBValue(c) - b), 3) << r << "," << g << "," << b;
            }
}

// Out-of-range fields are held to the scales rather than wrapping into another colour.
TEST(ColorDialogHls, FieldsPastTheirScaleAreHeldToIt)
{
    EXPECT_EQ(qvmfc::HlsToRgb(Hls{0, 999, 0}), RGB(255, 255, 255));
    EXPECT_EQ(qvmfc::HlsToRgb(Hls{-5, -5, -5}), RGB(0, 0, 0));
}

} // namespace
