/*
 * Checks how page size and transition codes map between the file's numbering and the document's,
 * then the 17-byte transition record that carries them. The code tables are tested alone first;
 * the record test then reuses their pair 10/6 and code 26. Several file values can share one code,
 * so a round trip may normalise them.
 */
#include "apps/qvshow/doc/FilterExchange.h"

#include <gtest/gtest.h>

#include <array>

using namespace qvshow::filter;

TEST(FilterExchange, SizeCodes)
{
    struct Case {
        int code, kind, back;
    };
    for (Case c : {Case{0, 12, 0}, Case{1, 11, 1}, Case{2, 2, 2}, Case{3, 0, 3}, Case{4, 13, 4}, Case{5, 7, 5},
                   Case{6, 8, 6}, Case{7, 8, 6}, Case{-1, 8, 6}})
        EXPECT_EQ(SizeKindFromCode(c.code), c.kind) << c.code;
    // These kinds share code 6, so kind 10, say, would read back as 8.
    for (int kind : {1, 3, 4, 5, 6, 8, 9, 10})
        EXPECT_EQ(SizeCodeFromKind(kind), 6) << kind;
    EXPECT_EQ(SizeCodeFromKind(11), 1);
}

TEST(FilterExchange, TransitionCodesBothWays)
{
    // Every code 0-30 survives the way out and back.
    for (int code = 0; code <= 30; ++code) {
        auto pair = TransitionToFile(code);
        ASSERT_TRUE(pair) << code;
        EXPECT_EQ(TransitionFromFile(pair->first, pair->second), code) << code;
    }
    EXPECT_FALSE(TransitionToFile(31));
    // Directions 3 and 6 both read as 26, which is written only as 3.
    EXPECT_EQ(TransitionFromFile(10, 6), 26);
    EXPECT_EQ(TransitionToFile(26), (std::pair<int, int>{10, 3}));
    EXPECT_EQ(TransitionFromFile(4, 9), 6);
    // Unmapped pairs give no value, not 0, since 0 is a valid code.
    for (auto [type, d] : {std::pair{3, 0}, std::pair{9, 2}, std::pair{9, 8}, std::pair{10, 8}, std::pair{13, 4}})
        EXPECT_FALSE(TransitionFromFile(type, d)) << type << "/" << d;
}

TEST(FilterExchange, TransitionRecords)
{
    // Little-endian fields: milliseconds from byte 4, direction 12, type 13, flags 14-15, speed
    // 16.
    std::array<BYTE, 17> r{};
    r[4] = 0xB8; // 3000 ms
    r[5] = 0x0B;
    r[12] = 6;
    r[13] = 10;
    r[14] = 0x00;
    r[15] = 0x04;
    r[16] = 7; // speed above 2
    CPAnimationSettings s;
    ASSERT_TRUE(ReadTransition(r, s));
    EXPECT_EQ(s.effect, 26);
    EXPECT_EQ(s.advanceTime, 3);
    EXPECT_EQ(s.speed, 2);
    EXPECT_EQ(s.flags, 0x0400);
    std::array<BYTE, 17> out{};
    WriteTransition(s, out);
    EXPECT_EQ(out[13], 10);
    EXPECT_EQ(out[12], 3);
    EXPECT_EQ(out[4] | out[5] << 8, 3000);
    // A checker transition keeps the previous code; a code out of range becomes 0.
    CPAnimationSettings kept{5, 0, 0, 0};
    r[13] = 3;
    ReadTransition(r, kept);
    EXPECT_EQ(kept.effect, 5);
    CPAnimationSettings wild{77, 0, 0, 0};
    ReadTransition(r, wild);
    EXPECT_EQ(wild.effect, 0);
    // One byte short of a record.
    EXPECT_FALSE(ReadTransition(std::span<const BYTE>(r).first(16), s));
}
