#include "platform/win/WFormat.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(WFormat, WideConversionsTakeWindowsArguments)
{
    struct Case {
        std::u16string got;
        std::u16string expected;
    };
    const char16_t* wide = u"w\u00e9";
    const char* narrow = "n\xE9\x80";
    const Case cases[] = {
        {qvwin::Format(u"%s|%S", wide, narrow), u"w\u00e9|n\u00e9\u20ac"},
        {qvwin::Format(u"%ls|%hs|%ws", wide, narrow, wide), u"w\u00e9|n\u00e9\u20ac|w\u00e9"},
        {qvwin::Format(u"%c%C%lc%hc", u'\u20ac', 'a', u'b', '\x80'), u"\u20acab\u20ac"},
        {qvwin::Format(u"[%5s][%-5s][%.1s]", u"ab", u"ab", u"ab"), u"[   ab][ab   ][a]"},
        {qvwin::Format(u"%s %S", (const char16_t*)nullptr, (const char*)nullptr), u"(null) (null)"},
        {qvwin::Format(u"%d %i %u %x %X %o", -5, 7, 4000000000u, 255, 255, 8), u"-5 7 4000000000 ff FF 10"},
        {qvwin::Format(u"%I64d %I64u %I64x", (long long)-1, 18446744073709551615ull, 0x123456789abull),
         u"-1 18446744073709551615 123456789ab"},
        {qvwin::Format(u"%lld %llu", (long long)1 << 40, 5ull), u"1099511627776 5"},
        {qvwin::Format(u"%I32d %ld %lx", -3, -4, 0xFFFFFFFFu), u"-3 -4 ffffffff"},
        {qvwin::Format(u"%Id %Iu %zu", (intptr_t)-9, (uintptr_t)9, (size_t)10), u"-9 9 10"},
        {qvwin::Format(u"%hd %hu %hhx", 70000, 70000, 0x1FF), u"4464 4464 ff"},
        {qvwin::Format(u"%05d|%-4d|%+d|% d|%.3d|%#x|%#o", 42, 7, 3, 3, 5, 255, 8), u"00042|7   |+3| 3|005|0xff|010"},
        {qvwin::Format(u"%*d|%-*d|%.*d", 4, 1, 3, 2, 2, 3), u"   1|2  |03"},
        {qvwin::Format(u"%.2f %e %g %5.1f", 3.14159, 1.5, 0.0001, 2.25), u"3.14 1.500000e+00 0.0001   2.2"},
        {qvwin::Format(u"%.*f %s", 1, 2.5, u"mm"), u"2.5 mm"},
        {qvwin::Format(u"100%% %q"), u"100% q"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(WFormat, PointerIsZeroPaddedUpperHex)
{
    std::u16string s = qvwin::Format(u"%p", (void*)0xAB);
    EXPECT_EQ(s, std::u16string(sizeof(void*) * 2 - 2, u'0') + u"AB");
}

TEST(WFormat, PercentNWritesNothing)
{
    int target = 123;
    EXPECT_EQ(qvwin::Format(u"ab%ncd%d", &target, 5), u"abcd5");
    EXPECT_EQ(target, 123);
}

TEST(WFormat, NarrowFormatSwapsTheMeaningOfS)
{
    EXPECT_EQ(qvwin::FormatA("%s|%S|%ls|%hs", "a", u"\u20acb", u"c", "d"), "a|\x80" "b|c|d");
    EXPECT_EQ(qvwin::FormatA("%S", u"\u4e00"), "?");
    EXPECT_EQ(qvwin::FormatA("%I64d", (long long)-7), "-7");
}

TEST(WFormat, CountedFormsFollowTheCrt)
{
    char16_t buf[6];
    EXPECT_EQ(swprintf_s(buf, 6, u"%d", 12345), 5);
    EXPECT_EQ(std::u16string(buf), u"12345");
    EXPECT_EQ(swprintf_s(buf, 6, u"%d", 123456), -1);
    EXPECT_EQ(buf[0], 0);

    std::fill(std::begin(buf), std::end(buf), u'#');
    EXPECT_EQ(_snwprintf(buf, 3, u"%s", u"abcdef"), -1);
    EXPECT_EQ(std::u16string(buf, 4), u"abc#"); // not terminated
    EXPECT_EQ(_snwprintf(buf, 6, u"%s", u"abc"), 3);
    EXPECT_EQ(std::u16string(buf), u"abc");

    EXPECT_EQ(_snwprintf_s(buf, 6, _TRUNCATE, u"%s", u"abcdefgh"), -1);
    EXPECT_EQ(std::u16string(buf), u"abcde");
    EXPECT_EQ(_snwprintf_s(buf, 6, 2, u"%s", u"abcdefgh"), -1);
    EXPECT_EQ(std::u16string(buf), u"ab");

    EXPECT_EQ(swprintf(buf, 4, u"%s", u"abcdef"), -1);
    EXPECT_EQ(std::u16string(buf), u"abc");
    EXPECT_EQ(_scwprintf(u"%d-%s", 10, u"xy"), 5);
}

TEST(WFormat, WsprintfStopsAt1024Units)
{
    std::u16string big(2000, u'x');
    std::u16string out(1100, u'#');
    EXPECT_EQ(wsprintfW(out.data(), u"%s", big.c_str()), 1023);
    EXPECT_EQ(out[1023], 0);
    char a[16];
    EXPECT_EQ(wsprintfA(a, "%d:%s", 5, "ok"), 4);
    EXPECT_STREQ(a, "5:ok");
}
