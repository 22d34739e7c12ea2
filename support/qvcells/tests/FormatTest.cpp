#include "support/qvcells/tests/TestSupport.h"

#include "support/envkit/GlobalEnvironment.h"
#include "support/envkit/LocaleContext.h"
#include "support/qvcells/CellFormat.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/NumberFormat.h"
#include "support/qvcells/internal/Decimal.h"
#include "support/qvcells/internal/Entry.h"
#include "platform/win/Registry.h"
#include "platform/win/WinError.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using qvtest::U16;
using qvtest::U8;

// A number's significant digits are printf's "%.*e" digits (without trailing zeros) at every
// precision: whole numbers below and past 2^53, ties, the range's ends and a sweep of bit patterns.
TEST(NumberDigits, AreTheDigitsPrintfWritesAtEveryPrecision)
{
    auto expected = [](double v, int sig) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*e", sig - 1, std::fabs(v));
        std::string digits;
        const char* p = buf;
        for (; *p && *p != 'e'; ++p)
            if (*p >= '0' && *p <= '9')
                digits.push_back(*p);
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        return std::make_pair(digits, digits.empty() ? 0 : std::atoi(p + 1));
    };
    std::vector<double> values = {1, 7, 10, 100, 120, 99999, 123456789, 1e15, 999999999999999, 1e16,
                                  9007199254740991.0, 9007199254740992.0, 9007199254740994.0, 12345678901234567.0,
                                  1e22, 0.5, 2.5, 0.125, 1.25, 2.675, 0.1, 1e-5, 5e-324, 2.2250738585072014e-308,
                                  1.7976931348623157e308, 3.14159265358979, -42, -0.015, 65535.5, 1.0 / 3,
                                  // a few decimals, up to where their digits are no longer found by scaling
                                  941.25, 1234.5678, 99999.9999, 0.0001, 0.00015, 0.1 + 0.2, 7036874417766.3,
                                  7036874417766.4, 703687441776.63, 70368744177.663, 7036874417.7663, 7036874417.7664,
                                  0.30000000000000004, 1.0000000000000002, 4503599627370.5};
    uint64_t bits = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 1000; ++i) {
        bits ^= bits << 13;
        bits ^= bits >> 7;
        bits ^= bits << 17;
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v) && v != 0)
            values.push_back(v);
        values.push_back(double(bits % 100000000) / 1000);
        values.push_back(double(bits >> 11));
    }
    for (double v : values)
        for (int sig = 1; sig <= 17; ++sig) {
            if (v == 0)
                continue;
            const cells::dec::Digits d = cells::dec::ToDigits(v, sig);
            const auto [digits, exp] = expected(v, sig);
            ASSERT_EQ(d.digits, digits) << v << " to " << sig;
            ASSERT_EQ(d.exp, exp) << v << " to " << sig;
            ASSERT_EQ(d.negative, v < 0);
        }
}

TEST(NumberFormatBits, AccessorsFollowTheFieldLayout)
{
    CCNumberFormat f;
    f.setPrecision(12);
    f.setCommas(1);
    EXPECT_EQ(f.getPrecision(), 12);
    EXPECT_EQ(f.GetCommas(), 0x10);
    EXPECT_EQ(f.getSetMask(), 0x6);
    f.clearPrecision();
    EXPECT_EQ(f.getPrecision(), 12);
    EXPECT_EQ(f.getSetMask(), 0x4);

    CCNumberFormat g;
    g.setLTString(u'A');
    g.setDelimiter(u'-');
    EXPECT_EQ(g.getLTString(), u'-');
    EXPECT_EQ(g.getDelimiter(), u'-');
    EXPECT_TRUE(g.isLTString());
    EXPECT_TRUE(g.isDelimiter());

    CCNumberFormat h;
    h.setType(1);
    h.setMonthType(3);
    h.setYearType(2);
    h.setMDOrder(TRUE);
    h.setTimeSeconds(TRUE);
    EXPECT_EQ(h.GetMonthType(), 3);
    EXPECT_EQ(h.GetYearType(), 2);
    EXPECT_EQ(h.GetMDOrder(), 1);
    EXPECT_EQ(h.GetTimeSeconds(), 2);
    EXPECT_EQ(h.GetLTStringMode(), 0);
    EXPECT_EQ(h.IsLTString(), 0);
    h.setLTString(3);
    h.setLTStringMode(TRUE);
    EXPECT_EQ(h.GetLTStringMode(), 1);
    EXPECT_EQ(h.GetLTString(), 2);
    EXPECT_EQ(h.IsLTString(), 1);
    EXPECT_TRUE(h.isType());

    BYTE packed[5];
    h.FillBuff(packed);
    CCNumberFormat back;
    back.ReadBuff(packed);
    EXPECT_EQ(back.getType(), 1);
    EXPECT_EQ(back.getAttr1(), h.getAttr1());
    EXPECT_EQ(back.getAttr2(), h.getAttr2());
    EXPECT_EQ(back.getLTString(), 3);
    EXPECT_EQ(packed[3], 3);
    EXPECT_EQ(packed[4], 0);
}

TEST(LeadTrailStrings, TheDefaultListIsStoredAndJoinsTheTableWithoutRenumbering)
{
    TempConfigDir registry;
    const std::u16string builtIn = u"$\n\u20AC\n\u00A3\n\u00A5\nCHF\nkr\nz\u0142";
    EXPECT_EQ(GetDefaultLTStrings(), builtIn) << "nothing stored";
    const int euro = GetLTStringIndex(u"\u20AC");
    ASSERT_GE(euro, 0);

    // Line ends of either kind, empty lines dropped; kept until cleared.
    SetDefaultLTStrings(u"\u20AC\r\n\r\nUSD\rRON\n");
    EXPECT_EQ(GetDefaultLTStrings(), u"\u20AC\nUSD\nRON");
    const int before = GetNumberLTStrings();
    LoadLTStrings();
    LoadLTStrings();
    EXPECT_EQ(GetLTStringIndex(u"\u20AC"), euro) << "a string in the table keeps its index";
    const int usd = GetLTStringIndex(u"USD");
    ASSERT_GE(usd, before);
    EXPECT_EQ(GetLTStringIndex(u"RON"), usd + 1);
    EXPECT_LE(GetNumberLTStrings(), before + 2) << "loading twice adds nothing";

    // An empty list is a list; clearing brings back the built-in strings, and the table keeps
    // what formats already use.
    SetDefaultLTStrings(u"\r\n");
    EXPECT_EQ(GetDefaultLTStrings(), u"");
    ClearDefaultLTStrings();
    EXPECT_EQ(GetDefaultLTStrings(), builtIn);
    LoadLTStrings();
    EXPECT_EQ(GetLTStringIndex(u"USD"), usd);

    // A stored value of another type is no list.
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\Cells", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                &key, nullptr),
              ERROR_SUCCESS);
    const DWORD number = 7;
    ::RegSetValueExW(key, u"Default LT Strings", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    ::RegCloseKey(key);
    EXPECT_EQ(GetDefaultLTStrings(), builtIn);
}

TEST(CellFormatBits, PackedFormAndAttributeTests)
{
    CCCellFormat f;
    f.SetLock(FALSE);
    EXPECT_EQ(f.GetSetMask(), 0x10);
    EXPECT_FALSE(f.IsLocked());
    EXPECT_TRUE(f.IsStyle());
    EXPECT_FALSE(f.IsEmpty());

    // Mask 0x130, index 5, attributes 0x11 -> 30 01 05 00 00 00 11.
    BYTE bytes[7] = {0x30, 0x01, 0x05, 0x00, 0x00, 0x00, 0x11};
    CCCellFormat g;
    g.ReadBuff(bytes);
    EXPECT_EQ(g.GetSetMask(), 0x130);
    EXPECT_EQ(g.GetNumberFormatIndex(), 5);
    EXPECT_TRUE(g.IsLocked());
    EXPECT_TRUE(g.IsZeroHidden());
    EXPECT_FALSE(g.IsHidden());
    EXPECT_EQ(g.GetHideZero(), 0x10);
    BYTE out[7];
    g.FillBuff(out);
    EXPECT_EQ(std::vector<BYTE>(out, out + 7), std::vector<BYTE>(bytes, bytes + 7));
    CCCellFormat h;
    h.ReadBuff(out);
    EXPECT_TRUE(h.IsSame(g));
    g.Clear(511);
    EXPECT_TRUE(g.IsEmpty());
}

TEST(CellFormatBits, MergeOverlaysOnlyThePartsSet)
{
    CCCellFormat base;
    base.SetLock(TRUE);
    CCNumberFormat money;
    money.SetDefault(NFT_CURRENCY, &cells::invariant_LCTX);
    base.SetNumberFormat(money);
    CCCellFormat over;
    over.SetHide(TRUE);
    over.SetNFPrecision(4);
    CCCellFormat merged = base;
    merged.Merge(over);
    EXPECT_TRUE(merged.IsLocked());
    EXPECT_TRUE(merged.IsHidden());
    EXPECT_EQ(merged.GetNFType(), NFT_CURRENCY);
    EXPECT_EQ(merged.GetNFPrecision(), 4);

    // Relative to a base that already locks, a lock is not stored again.
    CCCellFormat cell;
    CCCellFormat apply;
    apply.SetLock(TRUE);
    apply.SetHideZero(TRUE);
    cell.Merge(apply, base);
    EXPECT_FALSE(cell.IsLock());
    EXPECT_TRUE(cell.IsZeroHidden());

    CCCellFormat a = base, b = base;
    b.SetLock(FALSE);
    EXPECT_EQ(a.extractCommons(b), CF_LOCK);
    EXPECT_FALSE(a.IsLock());
    EXPECT_TRUE(a.IsNumberFormat());
}

// Precision code 15 is the type's own places, not fifteen decimals: a percent shows none, a
// currency, a number and a scientific number two, a fraction one digit.
TEST(NumberFormatText, PrecisionCodeFifteenGivesTheTypesOwnPlaces)
{
    const cells::LCTX& inv = cells::invariant_LCTX;
    const struct {
        int type;
        double value;
        const char* text;
        const char* code;
    } cases[] = {
        {NFT_PERCENT, 0.5, "50%", "0%"},
        {NFT_PERCENT, 0.125, "13%", "0%"},
        {NFT_PERCENT, -1.5, "-150%", "0%"},
        {NFT_CURRENCY, 1234.5, "$1,234.50", "$#,##0.00"},
        {NFT_FIXED, 2, "2.00", "0.00"},
        {NFT_SCIENTIFIC, 123456, "1.23E+05", "0.00E+00"},
        {NFT_FRACTION, 1.5, "1 1/2", "# ?/?"},
    };
    for (const auto& c : cases) {
        CCNumberFormat f;
        f.SetDefault(c.type, &inv);
        f.setPrecision(CCNumberFormat::kTypePlaces);
        EXPECT_EQ(U8(f.convertToFormatString(&inv)), c.code) << c.code;
        EXPECT_EQ(U8(f.PrintNumber(c.value, &inv)), c.text) << c.code;
    }
}

// A number-format part applied alone: a new type brings that type's default format, whatever
// places or separators the cell had; the same type keeps the cell's own; parts set with the type
// overlay its default.
TEST(CellFormatBits, ANewTypeAppliedAloneTakesItsDefaultFormat)
{
    const cells::LCTX& inv = cells::invariant_LCTX;
    CCNumberFormat fixed3;
    fixed3.SetDefault(NFT_FIXED, &inv);
    fixed3.setPrecision(3);
    CCNumberFormat money0;
    money0.SetDefault(NFT_CURRENCY, &inv);
    money0.setPrecision(0);
    CCNumberFormat custom;
    custom.setCustomFormat(u"0.0\"kg\"");
    const struct {
        const char* name;
        const CCNumberFormat* cell; // null: the cell has no number format of its own (General)
        int type;
        int precision; // -1: not applied
        int commas;    // -1: not applied
        double value;
        const char* text;
    } cases[] = {
        {"currency on general", nullptr, NFT_CURRENCY, -1, -1, 1234.5, "$1,234.50"},
        {"currency on three places", &fixed3, NFT_CURRENCY, -1, -1, 11.5, "$11.50"},
        {"currency on currency keeps its places", &money0, NFT_CURRENCY, -1, -1, 11.5, "$12"},
        {"currency on a custom format", &custom, NFT_CURRENCY, -1, -1, 3, "$3.00"},
        {"percent on general", nullptr, NFT_PERCENT, 15, -1, 0.25, "25%"},
        {"percent on currency", &money0, NFT_PERCENT, 15, -1, 0.5, "50%"},
        {"separators on general", nullptr, NFT_FIXED, -1, 1, 1234.5, "1,234.50"},
        {"one place more on general", nullptr, NFT_FIXED, 1, -1, 2, "2.0"},
        {"general on currency", &money0, NFT_GENERAL, -1, -1, 11.5, "11.5"},
    };
    for (const auto& c : cases) {
        CCCellFormat cell;
        if (c.cell)
            cell.SetNumberFormat(*c.cell);
        CCCellFormat applied;
        applied.SetNFType(BYTE(c.type));
        if (c.precision >= 0)
            applied.SetNFPrecision(BYTE(c.precision));
        if (c.commas >= 0)
            applied.SetNFCommas(c.commas);
        cell.Merge(applied);
        EXPECT_EQ(cell.GetNFType(), c.type) << c.name;
        EXPECT_EQ(U8(cell.GetNumberFormatW().PrintNumber(c.value, &inv)), c.text) << c.name;
    }
}

TEST(NumberFormatText, StructuredFormatsPrintAsTheirStrings)
{
    const cells::LCTX& inv = cells::invariant_LCTX;
    struct Case {
        int type;
        int precision;
        bool commas;
        double value;
        const char* text;
        const char* code;
    } cases[] = {
        {NFT_GENERAL, 0, false, 1.0 / 3, "0.333333333333333", "General"},
        {NFT_FIXED, 2, true, -1234.567, "-1,234.57", "#,##0.00"},
        {NFT_FIXED, 0, false, 2.5, "3", "0"},
        {NFT_CURRENCY, 2, true, 1234.5, "$1,234.50", "$#,##0.00"},
        {NFT_PERCENT, 1, false, 0.1234, "12.3%", "0.0%"},
        {NFT_SCIENTIFIC, 3, false, 123456, "1.235E+05", "0.000E+00"},
        {NFT_FRACTION, 1, false, 1.5, "1 1/2", "# ?/?"},
    };
    for (const Case& c : cases) {
        CCNumberFormat f;
        f.SetDefault(c.type, &inv);
        f.setPrecision(BYTE(c.precision));
        f.setCommas(c.commas);
        EXPECT_EQ(U8(f.convertToFormatString(&inv)), c.code) << c.code;
        EXPECT_EQ(U8(f.PrintNumber(c.value, &inv)), c.text) << c.code;
    }
    CCNumberFormat neg;
    neg.SetDefault(NFT_FIXED, &inv);
    neg.setNegBr(TRUE);
    neg.setNegRed(TRUE);
    EXPECT_EQ(U8(neg.convertToFormatString(&inv)), "0.00;[Red](0.00)");
    int colour = -1;
    EXPECT_EQ(U8(neg.PrintNumber(-3, &inv, 0, &colour)), "(3.00)");
    EXPECT_EQ(colour, 5);

    CCNumberFormat date;
    date.SetDefault(NFT_DATE, &inv);
    EXPECT_EQ(U8(date.PrintNumber(43845, &inv)), "1/15/2020");
    date.setMDOrder(TRUE);
    date.setMonthType(1);
    date.setYearType(2);
    date.setDelimiter(u'-');
    EXPECT_EQ(U8(date.PrintNumber(43845, &inv)), "15-Jan-20");
    date.setTime(TRUE);
    date.setTimeRange(TRUE);
    date.setTimeSeconds(FALSE);
    EXPECT_EQ(U8(date.PrintNumber(43845.75, &inv)), "15-Jan-20 18:00");
    CCNumberFormat time;
    time.SetDefault(NFT_TIME, &inv);
    time.setTimeRange(FALSE);
    EXPECT_EQ(U8(time.PrintNumber(0.75, &inv)), "6:00:00 PM");
    CCNumberFormat logical;
    logical.setType(NFT_BOOLEAN);
    EXPECT_EQ(U8(logical.PrintNumber(1, &inv)), "TRUE");
    EXPECT_EQ(U8(logical.PrintNumber(0, &inv)), "FALSE");
}

TEST(NumberFormatText, GeneralShowsFifteenDigits)
{
    const cells::LCTX& inv = cells::invariant_LCTX;
    CCNumberFormat g;
    struct Case {
        double v;
        const char* text;
    } cases[] = {{0.1 + 0.2, "0.3"},   {1e15, "1E+15"},       {123456789012345.0, "123456789012345"},
                 {1.5e-10, "0.00000000015"}, {1e-11, "1E-11"}, {-2.5e20, "-2.5E+20"},
                 {1.0 / 3, "0.333333333333333"}, {100, "100"}};
    for (const Case& c : cases)
        EXPECT_EQ(U8(g.PrintNumber(c.v, &inv)), c.text) << c.v;
    // The user's locale decides the decimal separator.
    envkit::multilang::CLegacyLocaleContext de(0x0407);
    EXPECT_EQ(U8(g.PrintNumber(1.5, &de)), "1,5");
    CCNumberFormat fixed;
    fixed.setCustomFormat(u"#,##0.00");
    EXPECT_EQ(U8(fixed.PrintNumber(1234.5, &de)), "1.234,50");
}

// The General text at every magnitude, sign, separator and digit limit (a narrow column asks
// for fewer digits): fixed from 1E-10 up to 15 integer digits, else scientific with an exponent
// of at least two digits; the digits rounded as printf rounds them.
TEST(NumberFormatText, GeneralTextAtEveryMagnitudeAndDigitLimit)
{
    struct Case {
        double v;
        int sig;
        char16_t decimal;
        const char* text;
    } cases[] = {
        {1200, 15, u'.', "1200"},
        {-7, 15, u'.', "-7"},
        {12345678, 15, u'.', "12345678"},
        {100000000000000, 15, u'.', "100000000000000"},
        {999999999999999, 15, u'.', "999999999999999"},
        {999999999999999.4, 15, u'.', "999999999999999"},
        {999999999999999.5, 15, u'.', "1E+15"},
        {1e15, 15, u'.', "1E+15"},
        {123456789012345678.0, 15, u'.', "1.23456789012346E+17"},
        {9007199254740993.0, 15, u'.', "9.00719925474099E+15"},
        {0.001, 15, u'.', "0.001"},
        {-0.015, 15, u'.', "-0.015"},
        {2.675, 15, u'.', "2.675"},
        {1e-10, 15, u'.', "0.0000000001"},
        {1.5e-10, 15, u'.', "0.00000000015"},
        {9.99999999999999e-11, 15, u'.', "9.99999999999999E-11"},
        {9.9999999999999994e-12, 15, u'.', "1E-11"},
        {1.0 / 3, 15, u'.', "0.333333333333333"},
        {-2.0 / 3, 15, u'.', "-0.666666666666667"},
        {0.1 + 0.2, 15, u'.', "0.3"},
        {1234.5, 15, u',', "1234,5"},
        {1e100, 15, u'.', "1E+100"},
        {-1e-100, 15, u'.', "-1E-100"},
        {5e-324, 15, u'.', "4.94065645841247E-324"},
        {1.7976931348623157e308, 15, u'.', "1.79769313486232E+308"},
        {2.5e20, 15, u',', "2,5E+20"},
        {1.5e-200, 15, u',', "1,5E-200"},
        {3.14159265, 5, u'.', "3.1416"},
        {123456.7, 5, u'.', "123460"},
        {0.000123456, 3, u'.', "0.000123"},
        {99999.5, 5, u'.', "100000"},
        {-99999.5, 5, u'.', "-100000"},
        {123456789, 1, u'.', "100000000"},
        {0.05, 1, u'.', "0.05"},
        {2.5, 1, u'.', "2"},
        {1.0 / 3, 17, u'.', "0.33333333333333331"},
        {0.1, 17, u'.', "0.10000000000000001"},
        {123456789012345678.0, 17, u'.', "1.2345678901234568E+17"},
        {45.678, 2, u'.', "46"},
        {12345.678, 10, u'.', "12345.678"},
        {0, 15, u'.', "0"},
        {-0.0, 15, u'.', "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U8(cells::dec::General(c.v, c.decimal, c.sig)), c.text) << c.v << " to " << c.sig;
}

TEST(NumberFormatText, DatesOutsideTheCalendarShowAsHashes)
{
    const cells::LCTX& inv = cells::invariant_LCTX;
    CCNumberFormat date;
    date.setCustomFormat(u"yyyy-mm-dd");
    EXPECT_EQ(U8(date.PrintNumber(2958465, &inv)), "9999-12-31");
    EXPECT_EQ(U8(date.PrintNumber(2958466, &inv)), "###");
    EXPECT_EQ(U8(date.PrintNumber(-1, &inv)), "###");
    EXPECT_EQ(U8(date.PrintNumber(1e300, &inv)), "###");
    EXPECT_EQ(U8(date.PrintNumber(61, &inv)), "1900-03-01");
    CCNumberFormat elapsed;
    elapsed.setCustomFormat(u"[h]:mm");
    EXPECT_EQ(U8(elapsed.PrintNumber(-1.5, &inv)), "-36:00");
    EXPECT_EQ(U8(elapsed.PrintNumber(-1e300, &inv)), "###");
    CCNumberFormat engine;
    engine.SetDefault(NFT_DATE, &inv);
    EXPECT_EQ(U8(engine.PrintNumber(-5, &inv)), "###");
}

TEST(NumberFormatText, DaysOfEarly1900AreTheWorkbookFormatsDays)
{
    // The workbook formats count 1900 as a leap year: day 60 is 29 February 1900 and day 1 is
    // 1 January; their weekdays run on from the serial (day 1 a Sunday).
    const cells::LCTX& inv = cells::invariant_LCTX;
    struct Case {
        double serial;
        const char* text;
    } cases[] = {
        {0, "1900-01-00 Sat 00:00"},   {0.5, "1900-01-00 Sat 12:00"}, {1, "1900-01-01 Sun 00:00"},
        {1.25, "1900-01-01 Sun 06:00"}, {31, "1900-01-31 Tue 00:00"}, {32, "1900-02-01 Wed 00:00"},
        {59, "1900-02-28 Tue 00:00"},   {60, "1900-02-29 Wed 00:00"}, {60.75, "1900-02-29 Wed 18:00"},
        {61, "1900-03-01 Thu 00:00"},   {366, "1900-12-31 Mon 00:00"}, {43845, "2020-01-15 Wed 00:00"},
    };
    CCNumberFormat f;
    f.setCustomFormat(u"yyyy-mm-dd ddd hh:mm");
    for (const Case& c : cases)
        EXPECT_EQ(U8(f.PrintNumber(c.serial, &inv)), c.text) << c.serial;
    CCNumberFormat dayMonth;
    dayMonth.setCustomFormat(u"d mmmm");
    EXPECT_EQ(U8(dayMonth.PrintNumber(60, &inv)), "29 February");
}

TEST(NumberFormatText, TwelveHourMarkers)
{
    const cells::LCTX& inv = cells::invariant_LCTX;
    struct Case {
        const char16_t* code;
        double v;
        const char* text;
    } cases[] = {
        {u"h:mm AM/PM", 0.25, "6:00 AM"}, {u"h:mm am/pm", 0.75, "6:00 PM"}, {u"h:mm Am/pM", 0.25, "6:00 AM"},
        {u"h:mm a/p", 0.75, "6:00 p"},    {u"h:mm A/P", 0.25, "6:00 A"},    {u"hh:mm:ss am/pm", 0.5, "12:00:00 PM"},
    };
    for (const Case& c : cases) {
        CCNumberFormat f;
        f.setCustomFormat(c.code);
        EXPECT_EQ(U8(f.PrintNumber(c.v, &inv)), c.text) << U8(c.code) << " " << c.v;
    }
}

TEST(NumberFormatText, FractionsOfAnySize)
{
    const cells::LCTX& inv = cells::invariant_LCTX;
    struct Case {
        const char16_t* code;
        double v;
        const char* text;
    } cases[] = {
        {u"# ?/?", 2.5, "2 1/2"},          {u"?/?", 2.5, "5/2"},      {u"# ?\?/16", 0.3, "  5/16"},
        {u"?/?", 1e20, "100000000000000000000/1"}, {u"# ?/?", 1e300, nullptr}, {u"?\?/16", 1.5e308, "###"},
    };
    for (const Case& c : cases) {
        CCNumberFormat f;
        f.setCustomFormat(c.code);
        std::string shown = U8(f.PrintNumber(c.v, &inv));
        if (c.text)
            EXPECT_EQ(shown, c.text) << U8(c.code) << " " << c.v;
        else
            EXPECT_EQ(shown.substr(0, 2), "10") << U8(c.code) << " " << c.v;
    }
}

TEST(NumberFormatText, FractionsWithTextBetweenTheirParts)
{
    // Excel's own results for these codes (cached TEXT() values of a public test workbook).
    const cells::LCTX& inv = cells::invariant_LCTX;
    struct Case {
        const char16_t* code;
        double v;
        const char* text;
    } cases[] = {
        // Text between the numerator and the bar, and between the bar and the denominator.
        {u"|#\\:#=/=#|", 23.75, "|23:3=/=4|"},
        {u"|#\\:#=/=#|", -23.75, "-|23:3=/=4|"},
        // Every placeholder before the numerator's run is the integer, its text kept.
        {u"|#-#-#\\:#/#|", 23.75, "|-2-3:3/4|"},
        {u"|#\\:? ?=/=#|", 23.75, "|2:3 3=/=4|"},
        {u"|#\\:? ?0#/000", 23.75, "|2:3  03/004"},
        // An empty integer drops the separating text, as blanks where a "?" pads.
        {u"|#\\:#/#|", 0.75, "|3/4|"},
        {u"|#-#-#\\:#/#|", 0.75, "|--3/4|"},
        {u"|#\\:?=/=#|", 0.75, "| 3=/=4|"},
        {u"|?\\:#=/=#|", 0.75, "|  3=/=4|"},
        {u"|?\\:?0=/=#|", 0.75, "|   3=/=4|"},
        {u"|0\\:#=/=#|", 0.75, "|0:3=/=4|"},
        // A whole number: no fraction, blanks only where a "?" pads; a "0" numerator shows it.
        {u"|#\\:#/#|", 1, "|1|"},
        {u"|#\\:#=/=?|", 1, "|1      |"},
        {u"|?\\:#=/=#|", 1, "|1      |"},
        {u"|#\\:0=/=#|", 1, "|1:0=/=1|"},
        {u"|#\\:? ?0#/000", 1, "|:1  00/001"},
        // Zero: its 0 in the integer, or in a forced numerator beside an integer of "#" only.
        {u"|#\\:#=/=#|", 0, "|0|"},
        {u"|#\\:? ?=/=#|", 0, "|:0      |"},
        {u"|#\\:0=/=#|", 0, "|0=/=1|"},
        {u"|?\\:0=/=#|", 0, "|0:0=/=1|"},
        {u"|#\\:? ?0#/000", 0, "|:0  00/001"},
        // No integer: a skip code between the numerator and the bar.
        {u"|#_#/#|", 3.75, "|15 /4|"},
        {u"|#_#/#|", -0.75, "-|3 /4|"},
        {u"|#_#/#|", 0, "|0 /1|"},
        {u"|#_?=/=?|", 3.75, "|15 =/=4|"},
        {u"|#_#=/=0|", 1, "|1 =/=1|"},
    };
    for (const Case& c : cases) {
        CCNumberFormat f;
        f.setCustomFormat(c.code);
        EXPECT_EQ(U8(f.PrintNumber(c.v, &inv)), c.text) << U8(c.code) << " " << c.v;
    }
    // A bar with no placeholder after it is text: the code is a plain number.
    CCNumberFormat plain;
    plain.setCustomFormat(u"0.0/\"kg\"");
    EXPECT_EQ(U8(plain.PrintNumber(2.25, &inv)), "2.3/kg");
}

TEST(NumberFormatText, TextSectionsAndColours)
{
    CCNumberFormat f;
    f.setCustomFormat(u"0.0;[Blue]-0.0;\"none\";\"<\"@\">\"");
    const cells::LCTX& inv = cells::invariant_LCTX;
    int colour = -1;
    EXPECT_EQ(U8(f.PrintNumber(-2, &inv, 0, &colour)), "-2.0");
    EXPECT_EQ(colour, 1);
    EXPECT_EQ(U8(f.PrintNumber(0, &inv)), "none");
    EXPECT_EQ(U8(f.PrintText(u"hi", &inv)), "<hi>");
    EXPECT_EQ(f.getType(), NFT_FIXED);
    CCNumberFormat at;
    at.setCustomFormat(u"\"Name: \"@");
    EXPECT_EQ(U8(at.PrintText(u"Ann", &inv)), "Name: Ann");
    // Numbers through a text-only code show as General.
    EXPECT_EQ(U8(at.PrintNumber(-1.5, &inv)), "-1.5");
    CCNumberFormat text;
    text.setCustomFormat(u"@");
    EXPECT_EQ(U8(text.PrintNumber(123, &inv)), "123");
    CCNumberFormat d;
    d.setCustomFormat(u"dd.mm.yyyy");
    EXPECT_EQ(d.getType(), NFT_DATE);
    CCNumberFormat t;
    t.setCustomFormat(u"[h]:mm:ss");
    EXPECT_EQ(t.getType(), NFT_TIME);
    EXPECT_EQ(U8(t.PrintNumber(1.25, &inv)), "30:00:00");
    // Fractions of a second: shown to the places of the code, past the ninth as zeros.
    CCNumberFormat sub;
    sub.setCustomFormat(u"[h]:mm:ss.000");
    EXPECT_EQ(U8(sub.PrintNumber(1.5 / 86400, &inv)), "0:00:01.500");
    sub.setCustomFormat(u"[h]:mm:ss.000000000000");
    EXPECT_EQ(U8(sub.PrintNumber(2958465.5, &inv)), "71003172:00:00.000000000000");
    EXPECT_EQ(U8(sub.PrintNumber(0.25 / 86400, &inv)), "0:00:00.250000000000");
}

// A bracketed unit counts the whole span in that unit, with as many digits as it takes (at least
// as many as written); the smaller units after it are the remainders. A clock's "h" keeps the
// hour of the day and shows no negative time.
TEST(NumberFormatText, ElapsedUnitsCountTheWholeSpan)
{
    const cells::LCTX& inv = cells::invariant_LCTX;
    const double span = 255 / 24.0 + 10 / 1440.0 + 10 / 86400.0; // 255 hours 10 minutes 10 seconds
    const double values[] = {span, 1.25, (30 * 60 + 5) / 86400.0, 0, -1.5, -span, 0.99999999, 2.5 / 86400};
    constexpr size_t kValues = 8;
    static_assert(std::size(values) == kValues);
    struct Case {
        const char16_t* code;
        const char* shown[kValues];
    } cases[] = {
        {u"[h]:mm:ss", {"255:10:10", "30:00:00", "0:30:05", "0:00:00", "-36:00:00", "-255:10:10", "24:00:00", "0:00:03"}},
        {u"[hh]:mm:ss", {"255:10:10", "30:00:00", "00:30:05", "00:00:00", "-36:00:00", "-255:10:10", "24:00:00", "00:00:03"}},
        {u"[hhh]:mm", {"255:10", "030:00", "000:30", "000:00", "-036:00", "-255:10", "024:00", "000:00"}},
        {u"[h]:mm", {"255:10", "30:00", "0:30", "0:00", "-36:00", "-255:10", "24:00", "0:00"}},
        {u"[mm]:ss", {"15310:10", "1800:00", "30:05", "00:00", "-2160:00", "-15310:10", "1440:00", "00:03"}},
        {u"[m]:ss", {"15310:10", "1800:00", "30:05", "0:00", "-2160:00", "-15310:10", "1440:00", "0:03"}},
        {u"[ss]", {"918610", "108000", "1805", "00", "-129600", "-918610", "86400", "03"}},
        {u"[s]", {"918610", "108000", "1805", "0", "-129600", "-918610", "86400", "3"}},
        {u"[h]:mm:ss.00", {"255:10:10.00", "30:00:00.00", "0:30:05.00", "0:00:00.00", "-36:00:00.00", "-255:10:10.00",
                           "24:00:00.00", "0:00:02.50"}},
        {u"h:mm:ss", {"15:10:10", "6:00:00", "0:30:05", "0:00:00", "###", "###", "0:00:00", "0:00:03"}},
    };
    for (const Case& c : cases) {
        CCNumberFormat f;
        f.setCustomFormat(c.code);
        EXPECT_EQ(f.getType(), NFT_TIME) << U8(c.code);
        // The code is kept as written: it is what goes back to a saved file.
        EXPECT_EQ(U8(f.convertToFormatString(&inv)), U8(c.code));
        for (size_t i = 0; i < std::size(values); ++i)
            EXPECT_EQ(U8(f.PrintNumber(values[i], &inv)), c.shown[i]) << U8(c.code) << " of " << values[i];
    }
}

// A typed span of 24 hours or more is read with the elapsed-hours code, so its days are not
// dropped from what it shows; a time of day keeps the clock's code.
TEST(Entries, SpansOfADayOrMoreKeepTheirWholeHours)
{
    const cells::LCTX& inv = cells::invariant_LCTX;
    struct Case {
        const char16_t* entry;
        double value;
        const char* code;
        const char* shown;
    } cases[] = {
        {u"255:10:10", 255 / 24.0 + 10 / 1440.0 + 10 / 86400.0, "[h]:mm:ss", "255:10:10"},
        {u"25:00", 25 / 24.0, "[h]:mm", "25:00"},
        {u"24:00:00", 1, "[h]:mm:ss", "24:00:00"},
        {u"23:59:59", (86400 - 1) / 86400.0, "h:mm:ss", "23:59:59"},
        {u"15:10", (15 * 60 + 10) / 1440.0, "h:mm", "15:10"},
    };
    for (const Case& c : cases) {
        CCCellValue v;
        ASSERT_TRUE(cells::ScanEntry(inv, c.entry, v)) << U8(c.entry);
        EXPECT_NEAR(v.GetDouble(), c.value, 1e-9) << U8(c.entry);
        EXPECT_EQ(v.GetSubKind(), NSK_TIME) << U8(c.entry);
        EXPECT_EQ(U8(v.GetNumberFormat().convertToFormatString(&inv)), c.code) << U8(c.entry);
        EXPECT_EQ(U8(v.GetNumberFormat().PrintNumber(v.GetDouble(), &inv)), c.shown) << U8(c.entry);
    }
}

// "m" next to an hour or a second is minutes whatever stands between them; a point between an
// hour and "mm" made them the month ("15.01" for a quarter to four in January).
TEST(NumberFormatText, MinutesNextToAnHourOrASecondWhateverSeparatesThem)
{
    const cells::LCTX& inv = cells::invariant_LCTX;
    const double at = 43483 + (15 * 3600 + 43 * 60 + 9) / 86400.0; // 18 Jan 2019 15:43:09
    const struct {
        const char16_t* code;
        const char* text;
    } cases[] = {
        {u"hh.mm", "15.43"},       {u"hh.mm.ss", "15.43.09"}, {u"mm.ss", "43.09"},
        {u"hh-mm", "15-43"},       {u"hh,mm", "15,43"},       {u"dd.mm.yyyy", "18.01.2019"},
        {u"yyyy.mm", "2019.01"},   {u"h:mm", "15:43"},
    };
    for (const auto& c : cases) {
        CCNumberFormat f;
        f.setCustomFormat(c.code);
        EXPECT_EQ(U8(f.PrintNumber(at, &inv)), c.text) << U8(c.code);
    }
}

// "_x" shows a blank where x would stand; "*x" shows nothing itself but says where x is to fill
// the cell (the first one of the chosen section), for numbers, dates, fractions and text.
TEST(NumberFormatText, RepeatCodesGiveTheirPlaceAndCharacterOutsideTheText)
{
    const cells::LCTX& inv = cells::invariant_LCTX;
    const struct {
        const char16_t* code;
        double v;
        const char* text;
        int at;
        char16_t ch;
    } cases[] = {
        {u"_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)", 2882.82, " $2,882.82 ", 2, u' '},
        {u"_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)", -5, " $(5.00)", 2, u' '},
        {u"_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)", 0, " $-   ", 2, u' '},
        {u"$* #,##0", -1234, "-$1,234", 2, u' '},
        {u"**0.00", 3.5, "3.50", 0, u'*'},
        {u"0*-", 7, "7", 1, u'-'},
        {u"0*x*y", 7, "7", 1, u'x'},
        {u"0.0E+0*.", 150, "1.5E+2", 6, u'.'},
        {u"# ?/?* ", 1.5, "1 1/2", 5, u' '},
        {u"d-mmm*.", 43845, "15-Jan", 6, u'.'},
        {u"\"total\"*=", 1, "total", 5, u'='},
        {u"0_)", 7, "7 ", -1, 0},
        {u"0*", 7, "7", -1, 0},
        {u"0.00", 7, "7.00", -1, 0},
    };
    for (const auto& c : cases) {
        CCNumberFormat f;
        f.setCustomFormat(c.code);
        CCRepeatFill repeat{99, u'?', {}};
        EXPECT_EQ(U8(f.PrintNumber(c.v, &inv, 0, nullptr, &repeat)), c.text) << U8(c.code) << " " << c.v;
        EXPECT_EQ(repeat.at, c.at) << U8(c.code) << " " << c.v;
        EXPECT_EQ(repeat.ch, c.ch) << U8(c.code) << " " << c.v;
        // Without a place to say it, the text is the same.
        EXPECT_EQ(U8(f.PrintNumber(c.v, &inv)), c.text) << U8(c.code);
    }
    const struct {
        const char16_t* code;
        const char* text;
        int at;
        char16_t ch;
    } texts[] = {
        {u"0;0;0;_(@_)", " abc ", -1, 0},
        {u"0;0;0;@*-", "abc", 3, u'-'},
        {u"* @", "abc", 0, u' '},
        {u"0.00", "abc", -1, 0},
    };
    for (const auto& c : texts) {
        CCNumberFormat f;
        f.setCustomFormat(c.code);
        CCRepeatFill repeat{99, u'?', {}};
        EXPECT_EQ(U8(f.PrintText(u"abc", &inv, &repeat)), c.text) << U8(c.code);
        EXPECT_EQ(repeat.at, c.at) << U8(c.code);
        EXPECT_EQ(repeat.ch, c.ch) << U8(c.code);
    }
}

// "_x" shows one blank in the text and says where it stands and the x whose width it takes, for
// numbers (past a sign and a repeat code taken out), dates, fractions and text; a quoted or
// escaped underscore is text.
TEST(NumberFormatText, SkipCodesGiveThePlaceAndCharacterOfTheirBlanks)
{
    const cells::LCTX& inv = cells::invariant_LCTX;
    auto places = [](const CCRepeatFill& r) {
        std::string out;
        for (const CCSkipSpace& s : r.skips)
            out += std::to_string(s.at) + char(s.ch) + " ";
        return out;
    };
    const char16_t* accounting = u"_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)";
    const struct {
        const char16_t* code;
        double v;
        const char* text;
        const char* skips;
        int repeatAt;
    } cases[] = {
        {u"0_)", 7, "7 ", "1) ", -1},
        {u"_(0_)", 7, " 7 ", "0( 2) ", -1},
        {u"0.0_-", -1.5, "-1.5 ", "4- ", -1},
        {u"0_)_%", 5, "5  ", "1) 2% ", -1},
        {u"0\" _)\"", 5, "5 _)", "", -1},
        {u"0\\_)", 5, "5_)", "", -1},
        {accounting, 2882.82, " $2,882.82 ", "0( 10) ", 2},
        {accounting, -5, " $(5.00)", "0( ", 2},
        {u"d-mmm_)", 43845, "15-Jan ", "6) ", -1},
        {u"# ?/?_)", 1.5, "1 1/2 ", "5) ", -1},
    };
    for (const auto& c : cases) {
        CCNumberFormat f;
        f.setCustomFormat(c.code);
        CCRepeatFill repeat{99, u'?', {{42, u'?'}}};
        EXPECT_EQ(U8(f.PrintNumber(c.v, &inv, 0, nullptr, &repeat)), c.text) << U8(c.code) << " " << c.v;
        EXPECT_EQ(places(repeat), c.skips) << U8(c.code) << " " << c.v;
        EXPECT_EQ(repeat.at, c.repeatAt) << U8(c.code) << " " << c.v;
        EXPECT_EQ(U8(f.PrintNumber(c.v, &inv)), c.text) << U8(c.code);
    }
    CCNumberFormat text;
    text.setCustomFormat(accounting);
    CCRepeatFill repeat;
    EXPECT_EQ(U8(text.PrintText(u"abc", &inv, &repeat)), " abc ");
    EXPECT_EQ(places(repeat), "0( 4) ");
}

TEST(NumberFormatText, ArchiveAndEqualityKeepTheString)
{
    CCNumberFormat f;
    f.setCustomFormat(u"0.00\"x\"");
    CCNumberFormat g = f;
    EXPECT_TRUE(g.IsEqual(f));
    g.setCustomFormat(u"0.0");
    EXPECT_FALSE(g.IsEqual(f));
}

TEST(Entries, TypedInputBecomesNumbersWithFormats)
{
    const cells::LCTX& inv = cells::invariant_LCTX;
    struct Case {
        const char* entry;
        BYTE kind;
        double value;
        BYTE sub;
    } cases[] = {
        {"42", VK_NUMBER, 42, NSK_GENERAL},
        {"-1.5E3", VK_NUMBER, -1500, 5},
        {"50%", VK_NUMBER, 0.5, NSK_PERCENT},
        {"$1,234.50", VK_NUMBER, 1234.5, NSK_CURRENCY},
        {"(12)", VK_NUMBER, -12, NSK_GENERAL},
        {"1,234", VK_NUMBER, 1234, 1},
        {"1/15/2020", VK_NUMBER, 43845, NSK_DATE},
        {"2020-01-15", VK_NUMBER, 43845, NSK_DATE},
        {"15-Jan-2020", VK_NUMBER, 43845, NSK_DATE},
        {"Jan 15, 2020", VK_NUMBER, 43845, NSK_DATE},
        {"6:30 PM", VK_NUMBER, 18.5 / 24, NSK_TIME},
        {"12:30:15", VK_NUMBER, (12 * 3600 + 30 * 60 + 15) / 86400.0, NSK_TIME},
        {"1/15/2020 6:00", VK_NUMBER, 43845.25, NSK_DATE},
        // Typed dates of early 1900 get the days the formats show them as.
        {"1900-01-01", VK_NUMBER, 1, NSK_DATE},
        {"2/28/1900", VK_NUMBER, 59, NSK_DATE},
        {"2/29/1900", VK_NUMBER, 60, NSK_DATE},
        {"3/1/1900", VK_NUMBER, 61, NSK_DATE},
        {"2/29/1901", VK_TEXT, 0, 0},
        {"1 1/2", VK_NUMBER, 1.5, 4},
        {"TRUE", VK_NUMBER, 1, NSK_LOGICAL},
        {"#N/A", VK_ERROR, 0, 0},
        {"hello", VK_TEXT, 0, 0},
        {"1,23", VK_TEXT, 0, 0},
        {"2/30/2020", VK_TEXT, 0, 0},
        {"'123", VK_TEXT, 0, 0},
        {"", VK_EMPTY, 0, 0},
    };
    for (const Case& c : cases) {
        CCCellValue v;
        cells::ScanEntry(inv, U16(c.entry), v);
        EXPECT_EQ(v.GetKind(), c.kind) << c.entry;
        if (c.kind == VK_NUMBER) {
            EXPECT_NEAR(v.GetDouble(), c.value, 1e-9) << c.entry;
            EXPECT_EQ(v.GetSubKind(), c.sub) << c.entry;
        }
    }
    CCCellValue apostrophe;
    cells::ScanEntry(inv, u"'123", apostrophe);
    EXPECT_EQ(U8(apostrophe.GetText().view()), "123");
}

// A typed date's month shows as it was typed, its whole name or its abbreviation: a text
// file's "September 11, 2006" read and saved back keeps its month's name.
TEST(Entries, TypedMonthNamesShowAsTyped)
{
    const cells::LCTX& inv = cells::invariant_LCTX;
    const struct {
        const char* entry;
        int monthType;
        const char* shown;
    } cases[] = {
        {"September 11, 2006", 0, "September"},
        {"11 September 2006", 0, "September"},
        {"september 2006", 0, "September"},
        {"Sep 11, 2006", 1, "Sep"},
        {"Sep. 11, 2006", 1, "Sep"},
        {"May 1, 2020", 1, "May"},
        {"1/15/2020", 2, "1/15/2020"},
    };
    for (const auto& c : cases) {
        CCCellValue v;
        cells::ScanEntry(inv, U16(c.entry), v);
        ASSERT_EQ(v.GetKind(), VK_NUMBER) << c.entry;
        EXPECT_EQ(v.GetSubKind(), NSK_DATE) << c.entry;
        const CCNumberFormat& f = v.GetNumberFormat();
        EXPECT_EQ(f.getMonthType(), c.monthType) << c.entry;
        const std::string shown = U8(f.PrintNumber(v.GetDouble(), &inv));
        EXPECT_NE(shown.find(c.shown), std::string::npos) << c.entry << " shows " << shown;
        if (c.monthType == 1) {
            EXPECT_EQ(shown.find("September"), std::string::npos) << c.entry << " shows " << shown;
        }
    }
}

TEST(Entries, NumbersReadAsTheCLibraryReadsTheirDigits)
{
    // Every digit string gives the double strtod gives for it, the long, the nearly halfway and
    // those past the double's range included; a number past the range is an error entry.
    const cells::LCTX& inv = cells::invariant_LCTX;
    const std::string longDigits(80, '7');
    const char* texts[] = {"0.1", "+5", "-0", ".5", "5.", "123456789012345678901234567890", "1.7976931348623157e308",
                           "2.2250738585072011e-308", "4.9e-324", "1e-320", "1e-400", "1e309", "9007199254740993",
                           "0.30000000000000004", "1E+5", "2e-5", longDigits.c_str()};
    for (const char* text : texts) {
        double value = -1;
        size_t used = 0;
        ASSERT_TRUE(cells::ScanNumber(inv, U16(text), value, used)) << text;
        EXPECT_EQ(used, std::strlen(text)) << text;
        const double expected = std::strtod(text, nullptr);
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text << ": " << value << " against " << expected;
    }
    CCCellValue v;
    cells::ScanEntry(inv, u"1e400", v);
    EXPECT_EQ(v.GetKind(), VK_ERROR);
    cells::ScanEntry(inv, u"1e-400", v);
    ASSERT_TRUE(v.IsNumber());
    EXPECT_EQ(v.GetDouble(), 0.0);
    // Texts that only look like errors stay text.
    for (const char16_t* text : {u"#", u"#N/", u"N/A", u"#n/a!"}) {
        cells::ScanEntry(inv, text, v);
        EXPECT_EQ(v.GetKind(), VK_TEXT) << U8(text);
    }
    cells::ScanEntry(inv, u"#n/a", v);
    EXPECT_EQ(v.GetKind(), VK_ERROR);
}

TEST(Entries, PlainDecimalsReadAsTheCLibraryReadsThem)
{
    // Plain decimals (an import's usual field) give strtod's double and no format, in a locale
    // with a comma for its point too; the lengths around 15 digits, 2^53 and many decimals, and a
    // sweep of random digit strings. The ones that are not plain keep their own reading.
    envkit::multilang::CLegacyLocaleContext de(0x0407);
    const cells::LCTX& inv = cells::invariant_LCTX;
    std::vector<std::string> texts = {"0", "-0", "7", "-7", "0.5", "-0.25", "00012.50", "999999999999999",
                                      "9999999999999999", "9007199254740993", "123456789.012345",
                                      "1234567890.1234567", "0.000000000000001", "0.0000000000000001",
                                      "0.30000000000000004", "4503599627370497.5"};
    unsigned seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int i = 0; i < 2000; ++i) {
        std::string t = next() % 4 == 0 ? "-" : "";
        const unsigned digits = 1 + next() % 18, point = next() % (digits + 1);
        for (unsigned d = 0; d < digits; ++d) {
            if (d == point && d > 0)
                t += '.';
            t += char('0' + next() % 10);
        }
        texts.push_back(t);
    }
    for (const std::string& text : texts) {
        const double expected = std::strtod(text.c_str(), nullptr) + 0.0; // no negative zero
        std::string comma = text;
        std::replace(comma.begin(), comma.end(), '.', ',');
        for (auto [locale, entry] : {std::pair<const cells::LCTX*, std::string>{&inv, text}, {&de, comma}}) {
            CCCellValue v;
            EXPECT_TRUE(cells::ScanEntry(*locale, U16(entry.c_str()), v)) << entry;
            ASSERT_TRUE(v.IsNumber()) << entry;
            const double value = v.GetDouble();
            EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << entry << ": " << value << " against " << expected;
            EXPECT_EQ(v.GetSubKind(), NSK_GENERAL) << entry;
            EXPECT_TRUE(v.GetNumberFormat() == CCNumberFormat()) << entry;
        }
    }
    // Near misses take the full reading: a trailing point, a thousands separator, an exponent,
    // blanks around, a second sign.
    struct Case {
        const char16_t* entry;
        BYTE kind;
        double value;
    } cases[] = {{u"5.", VK_NUMBER, 5}, {u"1,234", VK_NUMBER, 1234}, {u"1e3", VK_NUMBER, 1000},
                 {u" 12 ", VK_NUMBER, 12}, {u"--5", VK_TEXT, 0}, {u"-", VK_TEXT, 0}, {u"1.2.3", VK_TEXT, 0}};
    for (const Case& c : cases) {
        CCCellValue v;
        cells::ScanEntry(inv, c.entry, v);
        EXPECT_EQ(v.GetKind(), c.kind) << U8(c.entry);
        if (c.kind == VK_NUMBER) {
            EXPECT_EQ(v.GetDouble(), c.value) << U8(c.entry);
        }
    }
}

TEST(Entries, CommaLocaleReadsItsOwnSeparators)
{
    envkit::multilang::CLegacyLocaleContext de(0x0407);
    CCCellValue v;
    cells::ScanEntry(de, u"1,5", v);
    ASSERT_TRUE(v.IsNumber());
    EXPECT_DOUBLE_EQ(v.GetDouble(), 1.5);
    cells::ScanEntry(de, u"1.234,5", v);
    ASSERT_TRUE(v.IsNumber());
    EXPECT_DOUBLE_EQ(v.GetDouble(), 1234.5);
    cells::ScanEntry(de, u"15.01.2020", v);
    ASSERT_TRUE(v.IsNumber());
    EXPECT_EQ(v.GetSubKind(), NSK_DATE);
    EXPECT_DOUBLE_EQ(v.GetDouble(), 43845);
}

TEST(Entries, UserLocaleInformationAsTheEngineWritesIt)
{
    // Only the user's locale answers; nothing may hold a context across the release.
    const char* old = std::getenv("LC_ALL");
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    struct Case {
        const char* locale;
        const char* shortDate;
        const char* longDate;
        const char* list;
    } cases[] = {
        {"de_DE.UTF-8", "d.m.yyyy", "dddd, d. mmmm yyyy", ";"},
        {"en_US.UTF-8", "m/d/yyyy", "dddd, mmmm d, yyyy", ","},
    };
    for (const Case& c : cases) {
        setenv("LC_ALL", c.locale, 1);
        envkit::globals::envkit_release();
        EXPECT_EQ(U8(getLocaleInfo(0x1F, 1)), c.shortDate) << c.locale;
        EXPECT_EQ(U8(getLocaleInfo(0x20, 1)), c.longDate) << c.locale;
        EXPECT_EQ(U8(getLocaleInfo(0x0C, 1)), c.list) << c.locale;
        EXPECT_EQ(U8(getLocaleInfo(0x1234, 1)), "") << c.locale;
    }
    if (saved)
        setenv("LC_ALL", saved->c_str(), 1);
    else
        unsetenv("LC_ALL");
    envkit::globals::envkit_release();

    // Unit strings: found or added, the empty one is none.
    int i = DoGetLTStringIndex(u"kg");
    EXPECT_GE(i, 0);
    EXPECT_EQ(DoGetLTStringIndex(u"kg"), i);
    EXPECT_EQ(U8(GetLTString(i)), "kg");
    EXPECT_EQ(DoGetLTStringIndex(u""), -1);
}

TEST(Values, KindsErrorsAndVariants)
{
    CCCellValue v;
    EXPECT_TRUE(v.IsEmpty());
    v.Set(1.0 / 0.0);
    EXPECT_TRUE(v.IsError());
    EXPECT_EQ(v.GetError(), EK_NUM);
    v.SetError(EK_DIV0);
    EXPECT_EQ(U8(v.PrintText(cells::invariant_LCTX)), "#DIV/0!");
    EXPECT_EQ(ErrorFromText(u"#n/a"), EK_NA);
    v.SetLogical(true);
    EXPECT_TRUE(v.IsNumber());
    EXPECT_EQ(v.GetSubKind(), NSK_LOGICAL);
    EXPECT_TRUE(v.IsTrue());
    EXPECT_EQ(U8(v.PrintText(cells::invariant_LCTX)), "TRUE");
    v.Set(-0.0);
    EXPECT_FALSE(std::signbit(v.GetDouble()));
    v.SetCircular();
    EXPECT_EQ(v.GetKind(), VK_CIRCULAR);
}

TEST(NumberFormatText, CommasScaleOnlyAfterTheIntegerDigitsOfAPlainNumber)
{
    // Texts as Excel caches them for TEXT(value, code).
    const cells::LCTX& inv = cells::invariant_LCTX;
    struct Case {
        const char16_t* code;
        double v;
        const char* text;
    } cases[] = {
        // A comma next to the exponent neither scales nor shows.
        {u"#,e-#", 123456.789, "1e5"},       {u"#e-#,", 123456.789, "1e5"},
        {u"#,e+#", 123456.789, "1e+5"},      {u"#e+#,", 123456.789, "1e+5"},
        {u"#,e-#", 1.23456789e-05, "1e-5"},  {u"#e+#,", 1.23456789e-05, "1e-5"},
        {u"#,e-#", -123456.789, "-1e5"},
        // Plain numbers: each comma after the last integer placeholder divides by a thousand.
        {u"#,##0,", 123456.789, "123"},      {u"0.0,,", 1234567, "1.2"},
        {u"#,##0", 1234567, "1,234,567"},    {u"0,\"k\"", 12345, "12k"},
    };
    for (const Case& c : cases) {
        CCNumberFormat f;
        f.setCustomFormat(c.code);
        EXPECT_EQ(U8(f.PrintNumber(c.v, &inv)), c.text) << U8(c.code) << " " << c.v;
    }
}

TEST(NumberFormatText, TextBetweenTheExponentAndItsDigitsKeepsItsPlace)
{
    const cells::LCTX& inv = cells::invariant_LCTX;
    struct Case {
        const char16_t* code;
        double v;
        const char* text;
    } cases[] = {
        {u"|#|e-|#|", 123456.789, "|1|e|5|"},           {u"|#|e+|#|", 123456.789, "|1|e|+5|"},
        {u"|#.#|E-|#|", 1.23456789e-05, "|1.2|E|-5|"},  {u"|#.#|e+|000,00|", 1.2345678e-142, "|1.2|e|-00142|"},
        {u"0.00E+00", 123456, "1.23E+05"},              {u"0.0E+0\\x", 0.05, "5.0E-2x"},
    };
    for (const Case& c : cases) {
        CCNumberFormat f;
        f.setCustomFormat(c.code);
        EXPECT_EQ(U8(f.PrintNumber(c.v, &inv)), c.text) << U8(c.code) << " " << c.v;
    }
}

TEST(NumberFormatText, ScientificCodesShowWhatExcelShows)
{
    // Texts as Excel shows them (a workbook of format tests stores them beside each code).
    const cells::LCTX& inv = cells::invariant_LCTX;
    struct Case {
        const char16_t* code;
        double v;
        const char* text;
    } cases[] = {
        // The exponent is a multiple of the integer placeholders' count, zeros or not.
        {u"##0.0E+0", 12345, "12.3E+3"},
        {u"##0.0E+0", 0.00012345, "123.5E-6"},
        {u"##0.0E+0", 100, "100.0E+0"},
        {u"|0000.0000|e-|0|", 123456.789, "|0012.3457|e|4|"},
        {u"|0000000.0000|e-|0|", 1.23456789e-05, "|0000123.4568|e|-7|"},
        {u"|????.????|e+|?|", 123456.789, "|  12.3457|e|+4|"},
        {u"|#####.####|e+|#|", 0.000123456789, "|12.3457|e|-5|"},
        // A percent sign is text: it does not scale the number.
        {u"|#%e-#|", 123456.789, "|1%e5|"},
        {u"|#e+#%|", 1.23456789e-05, "|1e-5%|"},
        {u"0.0E+0%", 0.5, "5.0E-1%"},
        // A comma between the mantissa's integer placeholders groups them.
        {u"#,##0.0E+0", 1000, "1,000.0E+0"},
        {u"|#,######.####|e-|#|", 123456.789, "|123,456.789|e|0|"},
        {u"|0,000000.0000|e-|0|", 1.23456789e-05, "|0,000,123.4568|e|-7|"},
        {u"|?,??????.????|e-|?|", 123456.789, "|  123,456.789 |e|0|"},
        // Zero shows a digit at every integer placeholder.
        {u"0.0E+0", 0, "0.0E+0"},
        {u"|#.#|e+|#|", 0, "|0.|e|+0|"},
        {u"|####.####|e-|#|", 0, "|0000.|e|0|"},
        {u"|?.?|e-|?|", 0, "|0. |e|0|"},
        {u"|#,######.####|e+|#|", 0, "|0,000,000.|e|+0|"},
        // "?" in the exponent pads it with spaces after its sign.
        {u"|#.#|e+|????|", 1.2345678e+142, "|1.2|e|+ 142|"},
        {u"|#.#|e+|???|", 0, "|0.|e|+  0|"},
        {u"|#.#|e+|????|", -1.2345678e-142, "-|1.2|e|- 142|"},
    };
    for (const Case& c : cases) {
        CCNumberFormat f;
        f.setCustomFormat(c.code);
        EXPECT_EQ(U8(f.PrintNumber(c.v, &inv)), c.text) << U8(c.code) << " " << c.v;
    }
}

TEST(NumberFormatText, ANumberNoConditionTakesShowsAsGeneral)
{
    // Texts as Excel's TEXT gives them for codes of one conditional section.
    const cells::LCTX& inv = cells::invariant_LCTX;
    struct Case {
        const char16_t* code;
        double v;
        const char* text;
    } cases[] = {
        {u"[<10]#\" Wow\"", 1.5, "2 Wow"},   {u"[<10]#\" Wow\"", 10, "10"},     {u"[>10]#\" Big\"", 10, "10"},
        {u"[>=10]#\" Big\"", 10, "10 Big"},  {u"[=10]#\" Wow\"", 1, "1"},        {u"[<>10]#\" Wow\"", 10, "10"},
        {u"[<-10]#\" Wow\"", -11, "-11 Wow"}, {u"[<-10]#\" Wow\"", -10, "-10"}, {u"[>-10]#\" Big\"", -9, "-9 Big"},
        {u"[<      10]#\" Wow\"", 10.25, "10.25"},
        // Two conditional sections that both refuse the number leave nothing to show it by.
        {u"[<10]0;[>20]0", 15, "###"},
    };
    for (const Case& c : cases) {
        CCNumberFormat f;
        f.setCustomFormat(c.code);
        EXPECT_EQ(U8(f.PrintNumber(c.v, &inv)), c.text) << U8(c.code) << " " << c.v;
    }
}

TEST(NumberFormatText, GroupedIntegersPadFromTheFirstZeroOrQuestionMark)
{
    const cells::LCTX& inv = cells::invariant_LCTX;
    struct Case {
        const char16_t* code;
        double v;
        const char* text;
    } cases[] = {
        {u"0,0000000", 1234567, "01,234,567"},
        {u"0,000000000", 1234567, "0,001,234,567"},
        {u"?,?????????", 1234567, "    1,234,567"},
        {u"#,##0", 0, "0"},
        {u"#,###", 1234, "1,234"},
    };
    for (const Case& c : cases) {
        CCNumberFormat f;
        f.setCustomFormat(c.code);
        EXPECT_EQ(U8(f.PrintNumber(c.v, &inv)), c.text) << U8(c.code) << " " << c.v;
    }
}

// The digits of a double to 1..17 significant digits are printf's %.*e rounding of it, for
// values of every size (subnormal, whole, with few decimals, near powers of ten, at the edge of
// a rounding) and for every count of digits.
TEST(Decimal, DigitsAreTheCorrectlyRoundedOnes)
{
    std::vector<double> values = {0.1, 0.25, 941.25, 2.675, 1.005, 0.3 - 0.1, 1e-310, 4.9e-324,
                                  2.2250738585072014e-308, 9.999999999999999e22, 123456789012345.6,
                                  999999999999999.9, 0.000123456789012345678, 1e15, 1e16 + 2, 5e-5};
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    const auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 20000; ++i) {
        // Decimals of a few digits (what cells hold), and doubles of any bits.
        values.push_back(double(next() % 10000000) / std::pow(10.0, double(next() % 12)) * std::pow(10.0, double(int(next() % 40) - 20)));
        double any = 0;
        const std::uint64_t bits = next();
        std::memcpy(&any, &bits, sizeof any);
        if (std::isfinite(any) && any != 0)
            values.push_back(std::fabs(any));
    }
    for (const double v : values)
        for (int sig = 1; sig <= 17; ++sig) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.*e", sig - 1, v);
            std::string digits;
            const char* p = buf;
            for (; *p && *p != 'e'; ++p)
                if (*p >= '0' && *p <= '9')
                    digits += *p;
            int exp = std::atoi(p + 1);
            while (!digits.empty() && digits.back() == '0')
                digits.pop_back();
            if (digits.empty())
                exp = 0;
            const cells::dec::Digits d = cells::dec::ToDigits(v, sig);
            ASSERT_EQ(d.digits, digits) << buf << " of " << v << " to " << sig;
            ASSERT_EQ(d.exp, exp) << buf << " of " << v << " to " << sig;
        }
}
