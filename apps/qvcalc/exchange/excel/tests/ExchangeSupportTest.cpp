// The exchange writers' small services: the growable buffer and memory record stream, anchor
// rectangles, the default colours and compound files over memory.
#include "apps/qvcalc/exchange/excel/ExchangeSupport.h"

#include "apps/qvcalc/exchange/excel/ExcelPalette.h"
#include "apps/qvcalc/model/streams/RecordStreams.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"
#include "platform/com/ObjIdl.h"
#include "platform/com/StgApi.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Capacity grows in steps of the 4096 given to the constructor. The word needs 4 bytes where 3 are
// left, so one step takes capacity to 8192 and the cursor moves from 4093 to 4097.
TEST(GrowBuffer, AWordPastTheLastBytesGrowsByOneStepAndLandsAtTheCursor)
{
    CSGrowBuffer b(4096);
    EXPECT_EQ(b.Data(), nullptr);
    const std::vector<BYTE> fill(4093, 0xAA);
    b.Append(fill.data(), fill.size());
    ASSERT_EQ(b.Capacity(), 4096u);
    ASSERT_EQ(b.BytesLeft(), 3u);
    b.AppendU32(0x11223344);
    EXPECT_EQ(b.Capacity(), 8192u);
    EXPECT_EQ(b.Cursor(), 4097u);
    // Offset 4092 is the last fill byte, so AA before the little-endian 44 33 22 11 shows that
    // growing kept the old content and left no gap.
    EXPECT_EQ(calctest::Hex(std::vector<BYTE>(b.Data() + 4092, b.Data() + 4097)), "AA44332211");
    b.AppendU16(0xBEEF);
    EXPECT_EQ(b.Data()[4097], 0xEF);
    EXPECT_EQ(b.Data()[4098], 0xBE);
    EXPECT_EQ(b.Size(), 4099u);
    EXPECT_FALSE(b.SetCursor(5000)) << "beyond what was written";
}

// Open records form a stack: end_record closes the innermost one, writes the length into its
// header and returns it. The outer length of 14 is 4 for the number, 8 for the inner header and 2
// for the inner body.
TEST(GrowBuffer, TheMemoryRecordStreamPatchesNestedLengths)
{
    orvanta::qvmemeshostream out;
    EXPECT_EQ(out.data(), nullptr) << "no buffer before the first write";
    out.begin_record(0x10, 1, 2);
    out.write_u32(7);
    out.begin_record(0x20, 0, 0);
    out.write_u16(9);
    EXPECT_EQ(out.end_record(), 2u);
    EXPECT_EQ(out.end_record(), 14u);
    EXPECT_EQ(out.end_record(), 0u) << "none open";
    // A header's first word holds begin_record's second argument in its low four bits and the
    // third above them, 1 + 2 * 16 = 0x21; the type word and a 4-byte length follow.
    EXPECT_EQ(calctest::Hex(std::vector<BYTE>(out.data(), out.data() + out.size())),
              "210010000E0000000700000000002000020000000900");
    EXPECT_EQ(out.buffer().Capacity(), 4096u);
}

TEST(ExchangeSupport, AnchorRectanglesTruncateEachEdge)
{
    struct Case {
        float left, top, width, height;
        RECT want;
    };
    // Right and bottom are truncated toward zero after position and size are added. In the last
    // row -10.5 gives -41 and -10.4 gives -40, though a width of 0.1 truncated by itself would add
    // nothing.
    const Case cases[] = {
        {10.5f, 0, 100, 0, {41, 0, 431, 0}},
        {0, 2.5f, 1, 10, {0, 9, 3, 48}},
        {-10.5f, -1, 0.1f, 0, {-41, -3, -40, -3}},
    };
    for (const Case& c : cases) {
        const RECT r = calcxls::AnchorRectOf(c.left, c.top, c.width, c.height);
        EXPECT_EQ(r.left, c.want.left) << c.left;
        EXPECT_EQ(r.top, c.want.top) << c.top;
        EXPECT_EQ(r.right, c.want.right) << c.width;
        EXPECT_EQ(r.bottom, c.want.bottom) << c.height;
    }
}

TEST(ExchangeSupport, TheDefaultColourListAndColourValues)
{
    const auto list = calcxls::DefaultColourList();
    EXPECT_EQ(list[0], RGB(0, 0, 0));
    EXPECT_EQ(list[1], RGB(255, 255, 255));
    EXPECT_EQ(list[5], RGB(255, 255, 0));
    EXPECT_EQ(list[7], RGB(0, 255, 255));
    const std::vector<COLORREF>& palette = ExcelDefaultPalette();
    ASSERT_EQ(palette.size(), 56u);
    // The 56 palette colours follow the first eight entries, so palette entry i is expected at i +
    // 8, checked here at both ends.
    EXPECT_EQ(list[8], palette[0]);
    EXPECT_EQ(list[63], palette[55]);
    EXPECT_EQ(list[64], GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(list[65], GetSysColor(COLOR_DESKTOP));

    calcxls::ColourObject colour;
    EXPECT_EQ(calcxls::ColourValueOf(colour), 0u);
    colour.kind = calcxls::ColourObject::rgb;
    colour.bytes[0] = 0x12;
    colour.bytes[1] = 0x34;
    colour.bytes[2] = 0x56;
    // The first byte lands highest, the reverse of a COLORREF: RGB(0x12, 0x34, 0x56) would be
    // 0x563412.
    EXPECT_EQ(calcxls::ColourValueOf(colour), 0x123456u);
    colour.kind = calcxls::ColourObject::system;
    // A system colour's index is one above its COLOR_ constant.
    colour.index = COLOR_WINDOWTEXT + 1;
    EXPECT_EQ(calcxls::ColourValueOf(colour), GetSysColor(COLOR_WINDOWTEXT));
}

TEST(ExchangeSupport, StoragesOpenOverCopiesOfTheirBytes)
{
    // A compound file with one stream, made in memory.
    ILockBytes* lock = nullptr;
    // TRUE ties the memory block to the lock, whose last Release frees it, so the bytes must be
    // copied out before that.
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &lock), S_OK);
    IStorage* made = nullptr;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(lock, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &made), S_OK);
    IStream* stream = nullptr;
    ASSERT_EQ(made->CreateStream(u"S", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream), S_OK);
    stream->Write("abc", 3, nullptr);
    stream->Release();
    made->Commit(STGC_DEFAULT);
    made->Release();
    HGLOBAL memory = nullptr;
    ASSERT_EQ(GetHGlobalFromILockBytes(lock, &memory), S_OK);
    STATSTG st{};
    lock->Stat(&st, STATFLAG_NONAME);
    // The length comes from Stat because a global block can be larger than the data in it.
    std::vector<BYTE> bytes(size_t(st.cbSize.QuadPart));
    std::memcpy(bytes.data(), GlobalLock(memory), bytes.size());
    GlobalUnlock(memory);
    lock->Release();

    IStorage* storage = calcxls::StorageFromBytes(bytes);
    ASSERT_TRUE(storage);
    ASSERT_EQ(storage->OpenStream(u"S", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream), S_OK);
    char text[4] = {};
    ULONG got = 0;
    stream->Read(text, 3, &got);
    stream->Release();
    storage->Release();
    EXPECT_EQ(std::string(text, got), "abc");

    // No bytes: a new, empty compound file.
    storage = calcxls::StorageFromBytes({});
    ASSERT_TRUE(storage);
    storage->Release();
}

} // namespace
