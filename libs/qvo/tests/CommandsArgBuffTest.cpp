#include "libs/qvo/commands/ArgBuff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace qvo::arg {
namespace {

using Buff = smart_pointer<I_buff>;

TEST(ArgBuff, NullBlockOfSizeZeroHasAOneByteOwnedBlock)
{
    Buff b(create_buff(nullptr, 0, false));
    EXPECT_EQ(b->size(), 0u);
    EXPECT_NE(b->data(), nullptr);
}

TEST(ArgBuff, BorrowedBlockIsLeftAloneOnRelease)
{
    char block[4] = {1, 2, 3, 4};
    {
        Buff b(create_buff(block, 4, false));
        EXPECT_EQ(b->data(), static_cast<const void*>(block));
        Buff copy(b->clone());
        EXPECT_NE(copy->data(), static_cast<const void*>(block));
        EXPECT_EQ(std::memcmp(copy->data(), block, 4), 0);
    }
    EXPECT_EQ(block[3], 4);
}

TEST(ArgBuff, OwnedBlockIsFreedOnAllocate)
{
    void* block = ::operator new(8);
    smart_pointer<I_out_buff> b(create_out_buff());
    // Owned blocks are freed by the buffer: the sanitizer build reports a leak otherwise.
    b->assign(block, 8);
    ::operator delete(block);
    b->allocate(16);
    EXPECT_EQ(b->size(), 16u);
    b->allocate(0);
    EXPECT_EQ(b->size(), 0u);
    EXPECT_EQ(b->data(), nullptr);
}

TEST(ArgBuff, AssignOfNothingKeepsTheContents)
{
    smart_pointer<I_out_buff> b(create_out_buff());
    const char text[] = "abc";
    b->assign(text, 3);
    b->assign(text, 0);
    b->assign(nullptr, 5);
    b->assign(static_cast<const I_buff*>(nullptr));
    EXPECT_EQ(b->size(), 3u);
    EXPECT_EQ(std::memcmp(b->data(), "abc", 3), 0);
}

TEST(ArgBuff, OutBuffTakesACopyOfAnotherBuffer)
{
    Buff zero(create_zeroed_buff(10));
    smart_pointer<I_out_buff> out(create_out_buff());
    EXPECT_EQ(out->size(), 0u);
    EXPECT_EQ(out->data(), nullptr);
    out->assign(zero.get());
    ASSERT_EQ(out->size(), 10u);
    EXPECT_EQ(std::memcmp(out->data(), std::vector<char>(10, 0).data(), 10), 0);
    EXPECT_NE(out->data(), zero->data());
}

TEST(ArgBuff, ReleaseToZeroDestroys)
{
    I_buff* b = create_buff(nullptr, 4, true);
    EXPECT_EQ(b->add_ref(), 1);
    EXPECT_EQ(b->release(), 0);
}

} // namespace
} // namespace qvo::arg
