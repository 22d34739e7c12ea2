/*
 * Checks the conversion between Excel format strings and the engine's number format in both
 * directions. Going forward, a parser built over the string writes into the CSFormat given to
 * SetTarget, so the target is set before ParseNumberFormat runs, and the result is read back
 * through Engine() and Record(). Going back, the static GetFormatString turns a cell format into a
 * string and needs no parser object.
 */
#include "apps/qvcalc/exchange/excel/NumberFormatParser.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"
#include "support/qvcells/Types.h"

#include <gtest/gtest.h>

namespace {

// A value of -1 in the last three fields means not checked. In the table, month types 0, 1 and 2
// go with mmmm, mmm and m, and year types 0 and 2 with yyyy and yy.
struct FormatCase {
    const char16_t* text;
    int type;
    int precision;
    bool commas;
    int extra; // 1 negative red, 2 negative brackets, 4 12-hour clock, 8 seconds, 16 date with time
    int monthType;
    int yearType;
    int dayFirst;
};

} // namespace

TEST(NumberFormatParser, FormatStringsBecomeStructuredFormats)
{
    calctest::FormatTables tables;
    // For 0.00;(0) the expected precision is 0, not 2: the decimals of the second section win over
    // those of the first.
    const FormatCase cases[] = {
        {u"0.00", NFT_FIXED, 2, false, 0, -1, -1, -1},
        {u"#,##0", NFT_FIXED, 0, true, 0, -1, -1, -1},
        {u"0.00%", NFT_PERCENT, 2, false, 0, -1, -1, -1},
        {u"0.00E+00", NFT_SCIENTIFIC, 2, false, 0, -1, -1, -1},
        {u"m/d/yy", NFT_DATE, 0, false, 0, 2, 2, 0},
        {u"d-mmm-yy", NFT_DATE, 0, false, 0, 1, 2, 1},
        {u"dd mmmm yyyy", NFT_DATE, 0, false, 0, 0, 0, 1},
        {u"h:mm AM/PM", NFT_TIME, 0, false, 4, -1, -1, -1},
        {u"h:mm:ss", NFT_TIME, 0, false, 8, -1, -1, -1},
        {u"m/d/yy h:mm", NFT_DATE, 0, false, 16, 2, 2, 0},
        {u"0.00;[Red]-0.00", NFT_FIXED, 2, false, 1, -1, -1, -1},
        {u"0.00;(0)", NFT_FIXED, 0, false, 2, -1, -1, -1},
        {u"GENERAL", NFT_GENERAL, 0, false, 0, -1, -1, -1},
        {u"\"total\" 0.0", NFT_FIXED, 1, false, 0, -1, -1, -1},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        CSFormat target;
        CSNumberFormatParser parser(c.text);
        parser.SetTarget(&target);
        parser.ParseNumberFormat();
        const CCNumberFormat& nf = target.Engine().GetNumberFormat();
        EXPECT_EQ(nf.GetType(), c.type);
        EXPECT_EQ(nf.GetPrecision(), c.precision);
        EXPECT_EQ(nf.GetCommas() != 0, c.commas);
        EXPECT_EQ(nf.GetNegRed() != 0, (c.extra & 1) != 0);
        EXPECT_EQ(nf.GetNegBr() != 0, (c.extra & 2) != 0);
        // Clock and seconds are compared for times and for dates with a time, not for plain dates;
        // a time range of 0 is the 12-hour clock.
        if (c.type == NFT_TIME || (c.extra & 16)) {
            EXPECT_EQ(nf.GetTimeRange() == 0, (c.extra & 4) != 0);
            EXPECT_EQ(nf.GetTimeSeconds() != 0, (c.extra & 8) != 0);
        }
        if (c.type == NFT_DATE) {
            EXPECT_EQ(nf.GetTime() != 0, (c.extra & 16) != 0);
        }
        if (c.monthType >= 0) {
            EXPECT_EQ(nf.GetMonthType(), c.monthType);
        }
        if (c.yearType >= 0) {
            EXPECT_EQ(nf.GetYearType(), c.yearType);
        }
        if (c.dayFirst >= 0) {
            EXPECT_EQ(nf.GetMDOrder(), c.dayFirst);
        }
        // [Red] in the negative section becomes the negative-red flag and must leave the text
        // colour unset, unlike [Blue] in a single section, which sets it.
        EXPECT_FALSE(target.Record().IsSet(CSCF_TEXTCOLOR));
    }
}

TEST(NumberFormatParser, ColoursCurrencyTextsAndTheReverse)
{
    calctest::FormatTables tables;
    CSFormat blue;
    CSNumberFormatParser parser(u"[Blue]0");
    parser.SetTarget(&blue);
    parser.ParseNumberFormat();
    EXPECT_TRUE(blue.Record().IsSet(CSCF_TEXTCOLOR));
    EXPECT_EQ(blue.Record().GetTextColor(), 16);

    // A bracketed currency text before the number and after it.
    for (const auto& [text, mode] : {std::pair<const char16_t*, int>{u"[$EUR-407] #,##0.00", 1}, {u"#,##0.00 [$EUR-407]", 2}}) {
        CSFormat f;
        CSNumberFormatParser p(text);
        p.SetTarget(&f);
        p.ParseNumberFormat();
        const CCNumberFormat& nf = f.Engine().GetNumberFormat();
        EXPECT_EQ(nf.GetLTStringMode(), mode);
        // The format holds a value that the free GetLTString resolves to the text; the -407 after
        // the currency is not part of it.
        EXPECT_EQ(GetLTString(nf.GetLTString()), u"EUR");
    }

    // The reverse keeps a custom string and writes a structured format as a string.
    CCCellFormat custom;
    CCNumberFormat nf;
    nf.setCustomFormat(u"0.0;[Red]0.0");
    custom.SetNumberFormat(nf);
    EXPECT_EQ(CSNumberFormatParser::GetFormatString(custom), u"0.0;[Red]0.0");
    CSFormat parsed;
    CSNumberFormatParser again(u"0.00%");
    again.SetTarget(&parsed);
    again.ParseNumberFormat();
    // The string went through a percent format with 2 decimals, so this covers a full round trip.
    EXPECT_EQ(CSNumberFormatParser::GetFormatString(parsed.Engine()), u"0.00%");
}
