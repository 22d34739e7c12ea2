/*
 * Checks the record writer and reader against an in-memory COM stream, and the bounded string copy
 * on its own. The fixture makes a fresh stream for each test; the writer puts records into it, and
 * the tests compare the raw bytes in hexadecimal or read them back through the input wrapper after
 * a seek to the start. Writer and reader share the stream's one position, so the order of writes,
 * seeks and reads matters.
 */
#include "apps/qvcalc/model/streams/RecordStreams.h"

#include "apps/qvcalc/model/tests/ModelTesting.h"
#include "platform/com/ObjIdl.h"
#include "platform/com/StgApi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Output = orvanta::qveshostream<orvanta::IStream_output>;
using Input = orvanta::qveshistream<orvanta::IStream_input>;

class RecordStreams : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &m_stream), S_OK); }
    void TearDown() override
    {
        // A failed assertion in SetUp still leads here, with m_stream null.
        if (m_stream)
            m_stream->Release();
    }
    // Can be called between writes: the seek to the end gives the length, and the read then leaves
    // the position at the end again, so the next write appends.
    std::string Bytes()
    {
        LARGE_INTEGER zero{};
        ULARGE_INTEGER end{};
        m_stream->Seek(zero, STREAM_SEEK_END, &end);
        std::vector<BYTE> out(size_t(end.QuadPart));
        m_stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        ULONG got = 0;
        if (!out.empty())
            m_stream->Read(out.data(), ULONG(out.size()), &got);
        return calctest::Hex(out);
    }
    IStream* m_stream = nullptr;
};

} // namespace

TEST_F(RecordStreams, NestedRecordsCountTheirInnerRecords)
{
    Output out(m_stream);
    EXPECT_EQ(out.end_record(), 0u);
    EXPECT_EQ(Bytes(), "");
    // The first header word is 0x12 shifted left by 4 with 0xF in the low bits: 0x012F, stored low
    // byte first as 2F01.
    out.begin_record(0xF000, 0xF, 0x12);
    out.begin_record(0xF001, 2, 1);
    out.write_u16(0xBEEF);
    EXPECT_EQ(out.end_record(), 2u);
    out.begin_record(0x0007, 0, 0);
    EXPECT_EQ(out.end_record(), 0u);
    // The outer body: the inner records with their 8-byte headers.
    EXPECT_EQ(out.end_record(), 18u);
    EXPECT_EQ(out.open_records(), 0u);
    // The outer length 0x12 is 8 + 2 for the first inner record and 8 + 0 for the empty one.
    EXPECT_EQ(Bytes(), "2F0100F012000000" "120001F002000000EFBE" "0000070000000000");
}

TEST_F(RecordStreams, PeekingAHeaderLeavesThePosition)
{
    Output out(m_stream);
    out.begin_record(5, 1, 3);
    out.write_u32(0x01020304);
    out.end_record();
    LARGE_INTEGER zero{};
    m_stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    Input in(m_stream);
    BYTE header[8] = {}, again[8] = {};
    ASSERT_TRUE(in.peek_header(header));
    ASSERT_TRUE(in.read8(again));
    EXPECT_EQ(std::memcmp(header, again, 8), 0);
    EXPECT_EQ(calctest::Hex({header, header + 8}), "3100050004000000");
    BYTE body[4] = {};
    ASSERT_TRUE(in.read(body, 4));
    // All 12 bytes of the record are consumed by now, so there is no header left to peek at.
    BYTE past[8] = {};
    EXPECT_FALSE(in.peek_header(past));
}

TEST(BoundedString, CopiesAtMostTheCountAndEnds)
{
    struct Case {
        const char16_t* text;
        size_t count;
        std::u16string want;
    } cases[] = {{u"hello", 3, u"hel"}, {u"hi", 5, u"hi"}, {u"", 2, u""}, {u"x", 0, u""}};
    for (const Case& c : cases) {
        auto copy = orvanta::CopyBoundedString(c.text, c.count);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(std::u16string(copy.get()), c.want);
        // The terminator is also checked when the text is shorter than the count: "hi" with 5 is
        // read at index 5, so the buffer needs count + 1 units.
        EXPECT_EQ(copy[c.count], u'\0');
    }
    EXPECT_EQ(orvanta::CopyBoundedString(nullptr, 4), nullptr);
}
