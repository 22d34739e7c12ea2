// Grey pictures for black-and-white printing: colour records and carried bitmaps turn grey,
// and the walk stops at damaged record sizes.
#include "apps/qvcalc/views/Greyscale.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Emf {
    std::vector<BYTE> b;
    Emf& u32(DWORD v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(BYTE(v >> (8 * i)));
        return *this;
    }
    DWORD At(size_t at) const { return DWORD(b[at]) | DWORD(b[at + 1]) << 8 | DWORD(b[at + 2]) << 16 | DWORD(b[at + 3]) << 24; }
};

TEST(Greyscale, ColourRecordsTurnGreyAndTheWalkStopsAtBadSizes)
{
    Emf e;
    e.u32(EMR_SETTEXTCOLOR).u32(12).u32(RGB(255, 0, 0));
    e.u32(EMR_SETBKCOLOR).u32(12).u32(RGB(0, 0, 255));
    e.u32(EMR_SETTEXTCOLOR).u32(10).u32(RGB(0, 255, 0)); // not a multiple of 4: the walk ends
    e.u32(EMR_SETBKCOLOR).u32(12).u32(RGB(0, 255, 0));
    EXPECT_EQ(CSGreyscaleEmfBytes(e.b), 2u);
    EXPECT_EQ(e.At(8), GreyOfRGB(RGB(255, 0, 0)));
    EXPECT_EQ(e.At(20), GreyOfRGB(RGB(0, 0, 255)));
    EXPECT_EQ(e.At(44), RGB(0, 255, 0));
    for (DWORD bad : {0u, 400u}) {
        Emf z;
        z.u32(EMR_SETTEXTCOLOR).u32(bad).u32(RGB(255, 0, 0));
        EXPECT_EQ(CSGreyscaleEmfBytes(z.b), 0u);
        EXPECT_EQ(z.At(8), RGB(255, 0, 0));
    }
}

TEST(Greyscale, BitmapsKeepToTheirBytes)
{
    // A 2 x 1 24-bit bitmap whose bits are one pixel short, and a 4-bit one whose colour
    // table is cut after two entries.
    std::vector<BYTE> info(40, 0);
    info[0] = 40;
    info[4] = 2;
    info[8] = 1;
    info[12] = 1;
    info[14] = 24;
    std::vector<BYTE> bits{0, 0, 255, 0}; // red, then padding standing in for the cut pixel
    ASSERT_TRUE(CSGreyscaleDib(info, bits));
    EXPECT_EQ(bits[2], 255); // a row needs 8 bytes: a short row is left alone
    std::vector<BYTE> full{0, 0, 255, 255, 0, 0, 0, 0};
    ASSERT_TRUE(CSGreyscaleDib(info, full));
    EXPECT_EQ(full[0], full[2]);
    EXPECT_EQ(full[0], GetRValue(GreyOfComponents(255, 0, 0)));
    info[14] = 4;
    info.insert(info.end(), {0, 0, 255, 0, 255, 0, 0, 0});
    ASSERT_TRUE(CSGreyscaleDib(info, {}));
    EXPECT_EQ(info[40], info[42]);
    EXPECT_EQ(info[44], info[46]);
    // A header claiming 2^31 rows over 8 bytes of bits walks those bytes only.
    std::vector<BYTE> tall(40, 0);
    tall[0] = 40;
    tall[4] = 2;
    tall[8] = 0xFF;
    tall[9] = 0xFF;
    tall[10] = 0xFF;
    tall[11] = 0x7F;
    tall[12] = 1;
    tall[14] = 32;
    std::vector<BYTE> two{0, 0, 255, 255, 0, 255, 0, 255};
    ASSERT_TRUE(CSGreyscaleDib(tall, two));
    EXPECT_EQ(two[3], 0);
    EXPECT_EQ(two[0], two[2]);
    std::vector<BYTE> shortInfo(20, 0);
    EXPECT_FALSE(CSGreyscaleDib(shortInfo, bits));
}

TEST(Greyscale, AMetafileComesBackGrey)
{
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    SetTextColor(dc, RGB(200, 30, 30));
    HENHMETAFILE colour = CloseEnhMetaFile(dc);
    HENHMETAFILE grey = CSGreyscaleMetafile(colour);
    ASSERT_NE(grey, nullptr);
    const UINT size = GetEnhMetaFileBits(grey, 0, nullptr);
    std::vector<BYTE> bytes(size);
    GetEnhMetaFileBits(grey, size, bytes.data());
    bool found = false;
    for (size_t at = 0; at + 12 <= bytes.size();) {
        const DWORD type = DWORD(bytes[at]) | DWORD(bytes[at + 1]) << 8;
        const DWORD len = DWORD(bytes[at + 4]) | DWORD(bytes[at + 5]) << 8 | DWORD(bytes[at + 6]) << 16;
        if (type == EMR_SETTEXTCOLOR) {
            found = true;
            EXPECT_EQ(bytes[at + 8], bytes[at + 9]);
            EXPECT_EQ(bytes[at + 8], bytes[at + 10]);
        }
        if (len == 0)
            break;
        at += len;
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(CSGreyscaleMetafile(nullptr), nullptr);
    DeleteEnhMetaFile(colour);
    DeleteEnhMetaFile(grey);
}

} // namespace
