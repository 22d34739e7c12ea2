/*
 * Checks header and footer text and the texts for offsets and margins against fixed values. Code
 * expansion is tested with tables and explicit code letters, and dates with a substituted clock,
 * so results do not depend on the day of the run. Lengths are held at 96 units to the inch and
 * shown in inches or centimetres.
 */
#include "apps/qvcalc/printing/HeaderFooterCodes.h"
#include "apps/qvcalc/printing/MarginsPage.h"

#include "support/qvcells/CTX.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(HeaderFooterCodes, ExpandByTable)
{
    struct Case {
        std::u16string text, path, want;
        int page, pages;
    };
    // Every case shares the file name q1.qzs and the sheet name Data. The code string's first
    // character is the escape, and the letters after it go by position: file, page, date, time,
    // folder, sheet, page count. That is why "#DSXYZBG" makes #S the page and #G the count.
    const std::vector<Case> cases{
        {u"Page &P of &N", u"", u"Page 3 of 7", 3, 7},
        {u"A && B", u"", u"A & B", 1, 1},
        {u"&Xyz", u"", u"Xyz", 1, 1},        // no code letter: the letter alone
        {u"50&", u"", u"50&", 1, 1},         // a trailing escape stays
        {u"&L", u"C:\\Books\\q1.qzs", u"C:\\Books\\", 1, 1},
        {u"[&L]", u"q1.qzs", u"[]", 1, 1},
        {u"&L&F", u"/home/u/q1.qzs", u"/home/u/q1.qzs", 1, 1},
        {u"&S: &F", u"", u"Data: q1.qzs", 1, 1},
        {std::u16string(u"ab\0&P", 5), u"", u"ab", 1, 1}, // a 0 ends the text
    };
    cells::CTX ctx;
    for (const Case& c : cases)
        EXPECT_EQ(ExpandHeaderFooterCodes(c.text, u"q1.qzs", c.path, u"Data", c.page, c.pages, ctx, u"&FPDTLSN"), c.want)
            << std::string(c.want.begin(), c.want.end());
    // The program's own letters are those the Excel exchanges turn "&A" and "&Z" into.
    EXPECT_EQ(ExpandHeaderFooterCodes(u"&S / &L", u"q1.qzs", u"C:\\Books\\q1.qzs", u"Data", 1, 1, ctx),
              u"Data / C:\\Books\\");
    // Localised codes: another escape and other letters.
    EXPECT_EQ(ExpandHeaderFooterCodes(u"S.#S/#G ##", u"", u"", u"", 4, 9, ctx, u"#DSXYZBG"), u"S.4/9 #");
    // Both numbers count from 1, so 10 + 3 - 1 = 12.
    EXPECT_EQ(HeaderFooterPageNumber(10, 3), 12);
}

TEST(HeaderFooterCodes, DateAndTimeUseTheLocaleDefaults)
{
    const CSHeaderFooterClock clock{2026, 3, 4, 13, 5, 9};
    SetHeaderFooterClockForTesting(&clock);
    cells::CTX ctx(nullptr, &cells::invariant_LCTX);
    const std::u16string date = ExpandHeaderFooterCodes(u"&D", u"", u"", u"", 1, 1, ctx, u"&FPDTLSN");
    const std::u16string time = ExpandHeaderFooterCodes(u"&T", u"", u"", u"", 1, 1, ctx, u"&FPDTLSN");
    // The clock is a local object, so the pointer to it is withdrawn before the test ends.
    SetHeaderFooterClockForTesting(nullptr);
    const std::string d(date.begin(), date.end()), t(time.begin(), time.end());
    // Only parts are looked for, since the locale's default format decides their order and whether
    // the month is a number or a name.
    EXPECT_NE(d.find("2026"), std::string::npos) << d;
    EXPECT_TRUE(d.find("3") != std::string::npos || d.find("Mar") != std::string::npos) << d;
    EXPECT_NE(t.find("05"), std::string::npos) << t;
}

TEST(HeaderFooterCodes, OffsetsInInchesAndCentimetres)
{
    struct Case {
        int px;
        bool metric;
        std::u16string shown;
    };
    // 45 units are 45 / 96 * 2.54 = 1.19 cm, shown as 1.2; reading 1.2 back gives 45.35, which
    // returns to 45.
    const std::vector<Case> cases{
        {48, false, u"0.5\""}, {45, true, u"1.2 cm"}, {0, false, u"0\""}, {96, false, u"1.0\""}, {480, true, u"12.7 cm"},
    };
    for (const Case& c : cases) {
        const std::u16string shown = FormatHeaderFooterOffset(c.px, c.metric, c.metric ? u"cm" : u"\"");
        EXPECT_EQ(shown, c.shown) << c.px;
        EXPECT_EQ(ParseHeaderFooterOffset(shown, c.metric), c.px) << c.px;
    }
    EXPECT_EQ(ParseHeaderFooterOffset(u"abc", false), 0);
    // A number too large for an offset gives 0, just as text without a number does.
    EXPECT_EQ(ParseHeaderFooterOffset(u"1e300", false), 0);
}

TEST(MarginsPage, MarginsInInchesAndCentimetres)
{
    EXPECT_EQ(CSMarginsPage::FormatMargin(72, false, u"\""), u"0.75\"");
    // 72 / 96 * 2.54 = 1.905, rounded to two decimals.
    EXPECT_EQ(CSMarginsPage::FormatMargin(72, true, u"cm"), u"1.91cm");
    EXPECT_EQ(CSMarginsPage::FormatMargin(96, false, u"\""), u"1\"");
    EXPECT_EQ(CSMarginsPage::FormatMargin(0, true, u"cm"), u"0cm");
}
