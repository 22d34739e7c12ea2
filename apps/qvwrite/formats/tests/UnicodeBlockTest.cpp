// The Unicode block table: order, lookups and units outside every block.
#include "apps/qvwrite/formats/UnicodeBlockTable.h"

#include <gtest/gtest.h>

namespace {

TEST(UnicodeBlocks, LookupsFindTheBlockOfAUnit)
{
    std::vector<UnicodeBlock> blocks;
    UnicodeBlockTable table(blocks);
    table.Build();
    ASSERT_EQ(blocks.size(), 56u);
    // Ordered by range (Yi and Yi Radicals share 0xA480-0xA48F as the table gives them).
    for (size_t i = 1; i < blocks.size(); ++i)
        EXPECT_LT(blocks[i - 1].first, blocks[i].first) << i;
    struct Case {
        char16_t unit;
        const char16_t* name;
    } cases[] = {
        {u'0', u""}, {u' ', u""}, {u'9', u""}, {u'A', u"Basic Latin"}, {u'z', u"Basic Latin"}, {0x3042, u"Hiragana"},
        {0xAC00, u"Hangul"}, {0xD7A3, u"Hangul"}, {0x2E80, u"CJK Radicals Supplement"}, {0x0E80, u"Lao"},
        {0xFFFF, u""}, {0xAADF, u"Tai Viet"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.GetBlockName(c.unit), c.name) << int(c.unit);
    EXPECT_EQ(table.FindBlock(u'5'), -1);
    const int hangul = table.FindBlock(0xAC00);
    ASSERT_GE(hangul, 0);
    EXPECT_EQ(blocks[size_t(hangul)].group, 3);
    EXPECT_EQ(blocks[size_t(hangul)].rangeBit, 56);
}

} // namespace
