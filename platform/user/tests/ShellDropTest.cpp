// Drop blocks as a shell hands them to a window: UTF-16 and 8-bit lists, and damaged blocks.
#include "platform/user/ShellDrop.h"
#include "platform/win/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

HDROP MakeDrop(const std::vector<BYTE>& list, bool wide, DWORD offset = 20)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 20 + list.size());
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    std::memset(p, 0, 20);
    for (int i = 0; i < 4; ++i)
        p[i] = BYTE(offset >> (8 * i));
    p[16] = wide ? 1 : 0;
    std::memcpy(p + 20, list.data(), list.size());
    GlobalUnlock(block);
    return reinterpret_cast<HDROP>(block);
}

std::vector<BYTE> Wide(const std::u16string& text)
{
    std::vector<BYTE> out;
    for (char16_t c : text) {
        out.push_back(BYTE(c));
        out.push_back(BYTE(c >> 8));
    }
    return out;
}

} // namespace

TEST(ShellDrop, ListsAreReadInBothWidthsAndDamageGivesNothing)
{
    HDROP drop = MakeDrop(Wide(std::u16string(u"/tmp/a\u00e9.qzs\0/tmp/b.xls\0\0", 25)), true);
    ASSERT_EQ(DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFileW(drop, 1, nullptr, 0), 10u);
    char16_t path[64] = {};
    EXPECT_EQ(DragQueryFileW(drop, 0, path, 64), 11u);
    EXPECT_EQ(std::u16string(path), u"/tmp/a\u00e9.qzs");
    EXPECT_EQ(DragQueryFileW(drop, 1, path, 5), 4u);
    EXPECT_EQ(std::u16string(path), u"/tmp");
    EXPECT_EQ(DragQueryFileW(drop, 2, path, 64), 0u);
    DragFinish(drop);

    const char narrow[] = "c.csv\0";
    drop = MakeDrop(std::vector<BYTE>(narrow, narrow + sizeof narrow), false);
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0), 1u);
    EXPECT_EQ(DragQueryFileW(drop, 0, path, 64), 5u);
    DragFinish(drop);

    // A list offset past the block, and one inside the header.
    drop = MakeDrop(Wide(std::u16string(u"x\0\0", 3)), true, 4000);
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0), 0u);
    DragFinish(drop);
    drop = MakeDrop(Wide(std::u16string(u"x\0\0", 3)), true, 2);
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0), 0u);
    DragFinish(drop);
    EXPECT_EQ(DragQueryFileW(nullptr, 0xFFFFFFFFu, nullptr, 0), 0u);
}
