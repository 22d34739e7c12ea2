// The span lists of laid-out paragraph bands.
#include "apps/qvwrite/dialogs/LayoutSpanList.h"

#include <gtest/gtest.h>

namespace {
LayoutSpan Text(INT x, INT width, INT first, std::vector<INT> positions = {})
{
    return LayoutSpan{x, width, first, std::move(positions)};
}
} // namespace

TEST(LayoutSpanList, BlockedSpans)
{
    LayoutSpanList empty;
    empty.AddBlockedSpan(10, 20);
    EXPECT_EQ(empty.GetCount(), 0);

    // A span that covers two neighbours removes both.
    LayoutSpanList list;
    list.InsertAt(Text(0, 100, 0), 0);
    list.InsertAt(Text(200, 50, 10), 1);
    list.InsertAt(Text(260, 40, 20), 2);
    list.InsertAt(Text(400, 50, 30), 3);
    list.AddBlockedSpan(150, 160);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[1].x, 150);
    EXPECT_EQ(list[1].firstChar, -1);
    EXPECT_EQ(list[2].x, 400);

    // Starting inside a span extends it and drops its positions.
    LayoutSpanList inside;
    inside.InsertAt(Text(0, 100, 0, {0, 10, 20}), 0);
    inside.AddBlockedSpan(50, 100);
    ASSERT_EQ(inside.GetCount(), 1);
    EXPECT_EQ(inside[0].width, 150);
    EXPECT_TRUE(inside[0].positions.empty());
    inside.AddBlockedSpan(20, 10); // covered: nothing changes
    EXPECT_EQ(inside[0].width, 150);

    // Reaching the next span moves that span's left edge.
    LayoutSpanList touch;
    touch.InsertAt(Text(0, 100, 0), 0);
    touch.InsertAt(Text(300, 100, 5), 1);
    touch.AddBlockedSpan(200, 150);
    ASSERT_EQ(touch.GetCount(), 2);
    EXPECT_EQ(touch[1].x, 200);
}

TEST(LayoutSpanList, CapacityGrowsAndShrinksByWholeSteps)
{
    LayoutSpanList list(4);
    for (int i = 0; i < 5; ++i)
        list.InsertAt(Text(i * 10, 5, i), i);
    EXPECT_EQ(list.GetCapacity(), 8);
    list.RemoveAt(0); // four left: one whole step stands empty
    EXPECT_EQ(list.GetCapacity(), 4);
    list.RemoveAt(0);
    EXPECT_EQ(list.GetCapacity(), 4);
    list.RemoveAt(0);
    list.RemoveAt(0);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetCapacity(), 4);
    list.RemoveAt(7); // a bad index does nothing
    EXPECT_EQ(list.GetCount(), 1);
}

// A blocked span between two text spans does not hide the characters of the first.
TEST(LayoutSpanList, CharacterPositions)
{
    LayoutSpanList list;
    list.InsertAt(Text(0, 100, 10, {0, 7, 14}), 0);
    list.InsertAt(Text(120, 50, -1), 1);
    list.InsertAt(Text(200, 80, 13, {200, 209}), 2);
    EXPECT_EQ(list.FindCharPosition(10, 9), nullptr);
    ASSERT_NE(list.FindCharPosition(10, 11), nullptr);
    EXPECT_EQ(*list.FindCharPosition(10, 11), 7);
    ASSERT_NE(list.FindCharPosition(10, 14), nullptr);
    EXPECT_EQ(*list.FindCharPosition(10, 14), 209);
}
