// The paper table's look-ups and the margin presets.
#include "apps/qvwrite/view/PaperTables.h"

#include <gtest/gtest.h>

TEST(PaperTables, FindsTheFirstRowWithinTwoUnits)
{
    struct Case {
        int width, height;
        BOOL portrait;
        int row;
    } const cases[] = {
        {2100, 2970, TRUE, 2},  {2970, 2100, FALSE, 2}, {2102, 2968, TRUE, 2}, {2103, 2970, TRUE, 256},
        {2105, 2970, TRUE, 256},
        {2159, 2794, TRUE, 0},  // Letter before Note, which has its size
        {2970, 2100, TRUE, 76}, // a landscape row of its own
        {0, 0, TRUE, 47}, // code 48, a paper of no known size
        {-5, 99999, FALSE, 256},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindPaperRow(c.width, c.height, c.portrait), c.row) << c.width << " x " << c.height;
}

TEST(PaperTables, SizesByCodeAndMarginPresets)
{
    SIZE a4 = GetPaperSizeByCode(9, TRUE);
    EXPECT_EQ(a4.cx, 2100);
    EXPECT_EQ(a4.cy, 2970);
    SIZE turned = GetPaperSizeByCode(9, FALSE);
    EXPECT_EQ(turned.cx, 2970);
    EXPECT_EQ(turned.cy, 2100);
    EXPECT_EQ(GetPaperSizeByCode(500, TRUE).cx, 0);
    SIZE size{1, 1};
    EXPECT_TRUE(LookupPaperCode(5, size));
    EXPECT_EQ(size.cy, 3556);
    size = SIZE{7, 7};
    EXPECT_FALSE(LookupPaperCode(0, size));
    EXPECT_EQ(size.cx, 7);

    std::array<int, 4> m{};
    ASSERT_TRUE(LookupMarginPreset(3, m));
    EXPECT_EQ(m, (std::array<int, 4>{508, 254, 508, 254}));
    EXPECT_FALSE(LookupMarginPreset(4, m));
    EXPECT_FALSE(LookupMarginPreset(-1, m));
}
