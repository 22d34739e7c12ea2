/*
 * Checks how a number becomes text for a style code, from composed letters, Roman numerals and
 * words down to lists loaded by id and the parser that reads them. The fixture tests go through
 * FormatNumberStyle and the language library, so they need the dialog environment. The plain tests
 * hand small inputs straight to the list functions and the parser, and so pin down the edges:
 * zero, past the end, an empty list and a stray byte.
 */
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/NumberFormat.h"

#include <vector>

namespace {

using NumberStyles = wpdtest::DialogTest;

TEST_F(NumberStyles, TextByStyleCode)
{
    struct Case {
        int code, n;
        std::u16string text;
    };
    // Letters restart after 26 and gain the count of full rounds: 27 is a1, since (27-1)/26 is 1
    // and the remainder 0 is a. A value outside a style's range gives empty text, so the rows sit
    // on the edges: 3999 and 4000 for Roman, 1000 and 1001 for cardinal words, 9999 and 10000 for
    // ordinal words. The rows 11th to 13th guard the exception to st, nd and rd.
    const Case cases[] = {
        {1, 12, u"12"},          {1, 0, u""},           {'a', 27, u"a1"},          {2, 26, u"z"},
        {3, 52, u"Z1"},          {2, 26000, u""},       {4, 3999, u"mmmcmxcix"},   {5, 4000, u""},
        {'I', 1994, u"MCMXCIV"}, {6, 11, u"11th"},      {6, 12, u"12th"},          {6, 13, u"13th"},
        {6, 21, u"21st"},        {6, 102, u"102nd"},    {6, 1001, u""},            {6, 0, u""},
        {8, 1, u"ONE"},          {8, 15, u"FIFTEEN"},   {8, 40, u"FORTY"},         {8, 999, u"NINE HUNDRED NINETY-NINE"},
        {8, 1000, u"ONE THOUSAND"}, {8, 1001, u""},     {8, 0, u""},               {7, 1, u"FIRST"},
        {7, 21, u"TWENTY-FIRST"}, {7, 30, u"THIRTIETH"}, {7, 100, u"ONE HUNDREDTH"}, {7, 112, u"ONE HUNDRED TWELFTH"},
        {7, 1000, u"ONE THOUSANDTH"}, {7, 2300, u"TWO THOUSAND THREE HUNDREDTH"},
        {7, 9999, u"NINE THOUSAND NINE HUNDRED NINETY-NINTH"}, {7, 10000, u""},
        {0, 5, u""},             {25, 5, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumberStyle(c.code, c.n), c.text) << c.code << " " << c.n;
}

TEST_F(NumberStyles, ListStylesFromTheLanguageLibrary)
{
    for (UINT id : {14018u, 14019u, 14020u, 14021u, 14022u, 14023u, 14024u, 14025u, 14028u, 14029u, 14030u, 14031u,
                    14032u, 14033u, 14034u, 14035u})
        EXPECT_FALSE(NumberList(id).empty()) << id;
    // Decimal beyond the list: circled numbers stop at 20.
    EXPECT_EQ(FormatNumberStyle(15, 1), u"\u2460");
    EXPECT_EQ(FormatNumberStyle(15, 20), u"\u2473");
    EXPECT_EQ(FormatNumberStyle(15, 21), u"21");
    // Cyclic: the fourteen Korean letters start again at 15.
    EXPECT_EQ(FormatNumberStyle(23, 1), u"\uAC00");
    EXPECT_EQ(FormatNumberStyle(23, 15), u"\uAC00");
    EXPECT_EQ(FormatNumberStyle(24, 14), u"\u314E");
    // The ordinal and cardinal word lists are not shipped: words are composed.
    std::vector<std::u16string> none;
    EXPECT_FALSE(LoadNumberList(14026, none));
    EXPECT_TRUE(none.empty());
}

TEST(NumberStyleLists, FromListAndCyclic)
{
    const std::vector<std::u16string> list = {u"x", u"y", u"z"};
    // Numbers count from 1, so 3 is the last entry. Past the end and at 0 the plain form falls
    // back to decimal digits.
    EXPECT_EQ(FormatFromList(list, 3), u"z");
    EXPECT_EQ(FormatFromList(list, 4), u"4");
    EXPECT_EQ(FormatFromList(list, 0), u"0");
    // The cyclic form wraps with (4-1) % 3 = 0, the first entry. Zero gives empty text here, not a
    // digit, and an empty list falls back to decimal because there is nothing to wrap over.
    EXPECT_EQ(FormatFromListCyclic(list, 4), u"x");
    EXPECT_EQ(FormatFromListCyclic(list, 3), u"z");
    EXPECT_EQ(FormatFromListCyclic(list, 0), u"");
    EXPECT_EQ(FormatFromListCyclic({}, 7), u"7");
}

std::vector<BYTE> Utf16(std::u16string_view text)
{
    // Low byte first and no terminator, so the size handed to the parser is exactly two bytes per
    // character.
    std::vector<BYTE> out;
    for (char16_t c : text) {
        out.push_back(BYTE(c & 0xFF));
        out.push_back(BYTE(c >> 8));
    }
    return out;
}

TEST(NumberStyleLists, ParsesLinesDroppingTheFirstToken)
{
    // The byte order mark is skipped and both line endings count. A line with only its first
    // token, or none, still yields an empty entry; dropping it would move five from position 5 to
    // an earlier number.
    const auto bytes = Utf16(u"\uFEFF1 one\r\n  2\t two words  \r\n3\n\n5 five");
    EXPECT_EQ(ParseNumberList(bytes.data(), bytes.size()),
              (std::vector<std::u16string>{u"one", u"two words", u"", u"", u"five"}));
    // An odd last byte is no character.
    auto odd = Utf16(u"1 a");
    // Six bytes become seven; the lone 0x41 must not appear as a letter.
    odd.push_back(0x41);
    EXPECT_EQ(ParseNumberList(odd.data(), odd.size()), std::vector<std::u16string>{u"a"});
    EXPECT_TRUE(ParseNumberList(nullptr, 0).empty());
}

} // namespace
