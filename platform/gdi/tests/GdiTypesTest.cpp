#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <cstddef>

// In-memory layouts callers size buffers by (GetObject, GetOutlineTextMetrics, DIB headers).
TEST(GdiTypes, StructuresHaveWindowsSizes)
{
    EXPECT_EQ(sizeof(RGBQUAD), 4u);
    EXPECT_EQ(sizeof(RGBTRIPLE), 3u);
    EXPECT_EQ(sizeof(PALETTEENTRY), 4u);
    EXPECT_EQ(sizeof(BITMAPCOREHEADER), 12u);
    EXPECT_EQ(sizeof(BITMAPINFOHEADER), 40u);
    EXPECT_EQ(sizeof(BITMAPV4HEADER), 108u);
    EXPECT_EQ(sizeof(BITMAPV5HEADER), 124u);
    EXPECT_EQ(sizeof(LOGFONTW), 92u);
    EXPECT_EQ(sizeof(TEXTMETRICW), 60u);
    EXPECT_EQ(sizeof(LOGPEN), 16u);
    EXPECT_EQ(sizeof(ENHMETAHEADER), 108u);
    EXPECT_EQ(sizeof(ABC), 12u);
    EXPECT_EQ(sizeof(GLYPHMETRICS), 20u);
    EXPECT_EQ(sizeof(TTPOLYGONHEADER), 16u);
    EXPECT_EQ(sizeof(XFORM), 24u);
    EXPECT_EQ(offsetof(LOGFONTW, lfFaceName), 28u);
}

TEST(GdiTypes, RopCodesCarryTheirBooleanFunction)
{
    // The third byte is the truth table index of the operation over pattern, source, destination.
    EXPECT_EQ((SRCCOPY >> 16) & 0xFF, 0xCCu);
    EXPECT_EQ((PATCOPY >> 16) & 0xFF, 0xF0u);
    EXPECT_EQ((DSTINVERT >> 16) & 0xFF, 0x55u);
    EXPECT_EQ(MAKEROP4(SRCCOPY, PATCOPY) >> 24, 0xF0u);
}

TEST(SysColor, ClassicSchemeAndRange)
{
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
    EXPECT_EQ(GetSysColor(-1), 0u);
    EXPECT_EQ(GetSysColor(1000), 0u);
}
