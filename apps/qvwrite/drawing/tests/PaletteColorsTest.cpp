#include "apps/qvwrite/drawing/PaletteColors.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/CString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

BOOL FakeNames(HINSTANCE, UINT id, std::u16string& out)
{
    if (id == 14679 + 9)
        out = u"Red";
    else if (id == 14695)
        out = u"Automatic colour with a name that is far too long";
    else
        return FALSE;
    return TRUE;
}

class PaletteColors : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvmfc::SetStringLoader(FakeNames);
        BuildPaletteColorTable();
    }
    void TearDown() override { qvmfc::SetStringLoader(nullptr); }
};

TEST_F(PaletteColors, EntriesTakeTheDefaultPaletteInTheirOrderAndTheirNames)
{
    const COLORREF expected[16] = {RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
                                   RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(128, 128, 128),
                                   RGB(192, 192, 192), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
                                   RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(PaletteColorTable[i].colour, expected[i]) << i;
    EXPECT_EQ(PaletteColorTable[16].colour, GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(std::u16string(PaletteColorTable[9].name), u"Red");
    EXPECT_EQ(std::u16string(PaletteColorTable[0].name), u""); // no such string
    // A name holds at most 31 characters.
    EXPECT_EQ(std::u16string(PaletteColorTable[16].name), std::u16string(u"Automatic colour with a name th"));
}

TEST_F(PaletteColors, NearestStandardEntryWinsAndTiesGoToTheLowerIndex)
{
    const struct {
        COLORREF value;
        int index;
    } cases[] = {
        {RGB(255, 0, 0), 9},      {RGB(250, 5, 5), 9},   {RGB(160, 160, 160), 7}, // 96 from 7 and from 8
        {0x80000000, 0},          {RGB(255, 255, 255), 15}, {RGB(1, 120, 130), 6},
        {RGB(200, 200, 200), 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindPaletteColorIndex(c.value), c.index) << std::hex << c.value;
}

} // namespace
