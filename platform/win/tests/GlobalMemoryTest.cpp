/*
 * Exercises the global memory calls with a different kind of handle in each test: a moveable block
 * whose handle stays valid while its bytes move, a fixed block whose handle is its address, and
 * handles that were never allocated or are already freed. Error codes are read straight after the
 * call expected to set them, because a later call may overwrite them.
 */
#include "platform/win/GlobalMemory.h"

#include "platform/win/LastError.h"
#include "platform/win/WinError.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(GlobalMemory, MoveableBlockLocksAndMoves)
{
    HGLOBAL h = GlobalAlloc(GHND, 16);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 16u);
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[15], 0); // zero-initialised
    std::memcpy(p, "0123456789abcdef", 16);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u);
    EXPECT_EQ(GlobalHandle(p), h);
    // Dropping the last lock returns FALSE as well, so the NO_ERROR that follows is what tells
    // this success from a failure.
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), DWORD(NO_ERROR));
    // The handle stays while the block grows; the bytes move with it.
    ASSERT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_EQ(GlobalSize(h), size_t(1) << 20);
    p = static_cast<BYTE*>(GlobalLock(h));
    EXPECT_EQ(std::memcmp(p, "0123456789abcdef", 16), 0);
    // The last byte of the 1 MiB block, index 1048575, lies in the added part, so this shows that
    // GMEM_ZEROINIT cleared the growth.
    EXPECT_EQ(p[(1 << 20) - 1], 0);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, FixedBlockIsItsOwnAddress)
{
    HGLOBAL h = GlobalAlloc(GPTR, 8);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalLock(h), h);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalReAlloc(h, 64, 0), nullptr); // may not move
    EXPECT_EQ(GlobalSize(h), 8u);
    HGLOBAL moved = GlobalReAlloc(h, 64, GMEM_MOVEABLE);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(GlobalSize(moved), 64u);
    EXPECT_EQ(GlobalFree(moved), nullptr);
}

TEST(GlobalMemory, BadHandlesAreRefused)
{
    int local = 0;
    HGLOBAL bogus = &local;
    SetLastError(0);
    EXPECT_EQ(GlobalLock(bogus), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalSize(bogus), 0u);
    EXPECT_EQ(GlobalFree(bogus), bogus);
    EXPECT_EQ(GlobalFlags(bogus), UINT(GMEM_INVALID_HANDLE));
    EXPECT_EQ(GlobalHandle(&local), nullptr);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalFree(h), h); // twice
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
    // SIZE_T(-1) is the largest possible size; adding even one byte of bookkeeping would wrap it
    // round to a tiny request.
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, SIZE_T(-1)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
}

} // namespace
