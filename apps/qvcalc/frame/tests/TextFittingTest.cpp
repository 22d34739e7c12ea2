// Cell text put into widths: word and character wrapping, fitted numbers, measured extents and
// the unit conversions.
#include "apps/qvcalc/frame/TextFitting.h"

#include "apps/qvcalc/model/formats/Format.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WinBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TextFitting : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dc = CreateCompatibleDC(nullptr);
        ASSERT_NE(m_dc, nullptr);
        SelectObject(m_dc, GetStockObject(DEFAULT_GUI_FONT));
    }
    void TearDown() override { DeleteDC(m_dc); }
    int Width(const std::u16string& text) const
    {
        SIZE size{};
        GetTextExtentPoint32W(m_dc, reinterpret_cast<LPCWSTR>(text.c_str()), int(text.size()), &size);
        return size.cx;
    }
    static std::vector<std::u16string> Lines(const std::u16string& text)
    {
        std::vector<std::u16string> lines(1);
        for (char16_t c : text)
            if (c == u'\n')
                lines.emplace_back();
            else
                lines.back().push_back(c);
        return lines;
    }
    HDC m_dc = nullptr;
};

TEST_F(TextFitting, TokensAreWordsSeparatorRunsAndBreaks)
{
    const std::u16string text = u"ab- cd\nx";
    const char16_t* cursor = text.c_str();
    std::u16string token;
    EXPECT_FALSE(NextWrapToken(cursor, token, true));
    EXPECT_EQ(token, u"ab");
    EXPECT_FALSE(NextWrapToken(cursor, token, false));
    EXPECT_EQ(token, u"- ");
    EXPECT_FALSE(NextWrapToken(cursor, token, true));
    EXPECT_EQ(token, u"cd");
    EXPECT_TRUE(NextWrapToken(cursor, token, false)) << "a line feed in either mode";
    EXPECT_EQ(token, u"");
    EXPECT_FALSE(NextWrapToken(cursor, token, false));
    EXPECT_EQ(token, u"") << "no separators before the word";
    EXPECT_EQ(*cursor, u'x');
}

TEST_F(TextFitting, ALongWordBreaksIntoLinesThatEachFillTheWidth)
{
    const std::u16string word = u"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz";
    const int width = Width(word) / 3;
    std::u16string text = word;
    const int count = WrapTextToWidth(text, m_dc, width);
    const auto lines = Lines(text);
    ASSERT_EQ(size_t(count), lines.size());
    EXPECT_GE(count, 3);
    std::u16string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(Width(lines[i]), width) << i;
        if (i + 1 < lines.size()) {
            EXPECT_GT(Width(lines[i] + lines[i + 1].substr(0, 1)), width) << "line " << i << " holds as much as fits";
        }
        joined += lines[i];
    }
    EXPECT_EQ(joined, word);
}

TEST_F(TextFitting, WordsMoveDownWholeAndSpacesThatDoNotFitStartTheNextLine)
{
    std::u16string text = u"alpha beta";
    EXPECT_EQ(WrapTextToWidth(text, m_dc, Width(u"alpha bet")), 2);
    EXPECT_EQ(text, u"alpha \nbeta");

    const std::u16string spaces(40, u' ');
    text = u"ab" + spaces + u"cd";
    WrapTextToWidth(text, m_dc, Width(u"ab  "));
    const auto lines = Lines(text);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 2), u"ab");
    EXPECT_LE(Width(lines[0]), Width(u"ab  "));
    EXPECT_EQ(lines[1][0], u' ') << "the spaces left over begin the next line";
    EXPECT_EQ(lines.back().substr(lines.back().size() - 2), u"cd");
}

// The space where a line breaks starts no line: it indented the next line, or stood as a blank
// line of its own when the word after it was too long to join it ("Lehrstuhl für", " ",
// "Religionspäd", "agogik"). A line feed's following spaces stay.
TEST_F(TextFitting, TheSpaceAtABreakStartsNoLine)
{
    const std::u16string text = u"Lehrstuhl f\u00fcr Religionsp\u00e4dagogik";
    const int first = Width(u"Lehrstuhl f\u00fcr");
    for (int width = first - 1; width <= Width(u"Lehrstuhl f\u00fcr ") + 1; ++width) {
        SCOPED_TRACE(width);
        std::u16string wrapped = text;
        const int count = WrapTextToWidth(wrapped, m_dc, width);
        const auto lines = Lines(wrapped);
        ASSERT_EQ(size_t(count), lines.size());
        std::u16string letters;
        for (const auto& line : lines) {
            ASSERT_FALSE(line.empty());
            EXPECT_NE(line.front(), u' ') << "a line starts with the break's space";
            EXPECT_LE(Width(line), width);
            for (char16_t c : line)
                if (c != u' ')
                    letters += c;
        }
        EXPECT_EQ(letters, u"Lehrstuhlf\u00fcrReligionsp\u00e4dagogik");
        if (width >= first) {
            EXPECT_EQ(lines.front().substr(0, 13), u"Lehrstuhl f\u00fcr");
        }
    }
    std::u16string typed = u"ab\n  cd";
    WrapTextToWidth(typed, m_dc, 1000);
    EXPECT_EQ(typed, u"ab\n  cd");
    std::u16string trailing = u"alpha beta ";
    EXPECT_EQ(WrapTextToWidth(trailing, m_dc, Width(u"alpha beta")), 1);
    EXPECT_EQ(trailing, u"alpha beta");
}

TEST_F(TextFitting, BreaksEmptyTextsAndZeroWidths)
{
    std::u16string text = u"ab\n";
    EXPECT_EQ(WrapTextToWidth(text, m_dc, 1000), 2) << "a closing line feed counts one more line";
    EXPECT_EQ(text, u"ab");
    text = u"ab";
    EXPECT_EQ(WrapTextToWidth(text, m_dc, 0), 0);
    EXPECT_EQ(text, u"ab");
    text.clear();
    EXPECT_EQ(WrapTextToWidth(text, m_dc, 100), 0);
    EXPECT_EQ(text, u"");
}

TEST_F(TextFitting, NumbersTakeTheMostDigitsThatFit)
{
    std::u16string out;
    EXPECT_EQ(FitNumberToWidth(out, m_dc, 1, 3.14159265358979), -1);
    EXPECT_EQ(out, u"");
    const int wide = FitNumberToWidth(out, m_dc, 1000, 1.0 / 3.0);
    EXPECT_EQ(out, u"0.33333333333333");
    EXPECT_EQ(wide, Width(out));
    const int narrow = FitNumberToWidth(out, m_dc, Width(u"0.3333"), 1.0 / 3.0);
    EXPECT_LE(narrow, Width(u"0.3333"));
    EXPECT_EQ(out.substr(0, 3), u"0.3");
}

TEST_F(TextFitting, ShortenedNumbersRoundHalfAwayFromZero)
{
    // Ties exact in binary round up, as the spreadsheet shows them (not to the even digit).
    struct Case {
        double value;
        const char16_t* fits;
        const char16_t* shown;
    } ties[] = {
        {600.25, u"600.3", u"600.3"}, {-600.25, u"-600.3", u"-600.3"}, {2.5, u"3", u"3"},
        {0.125, u"0.13", u"0.13"},    {4.5, u"5", u"5"},
    };
    std::u16string out;
    for (const Case& c : ties) {
        EXPECT_EQ(FitNumberToWidth(out, m_dc, Width(c.fits), c.value), Width(c.shown)) << c.value;
        EXPECT_EQ(out, c.shown) << c.value;
    }
    // The grid's own shortening takes the same digits.
    EXPECT_EQ(FormatNumberDigits(600.25, 4), u"600.3");
    EXPECT_EQ(FormatNumberDigits(-0.000125, 2), u"-0.00013");
    EXPECT_EQ(FormatNumberDigits(9.5, 1), u"1E+01");
    EXPECT_EQ(FormatNumberDigits(0.0, 0), u"0");
    // Where there is no tie the text is what "%G" gives.
    for (double v : {1.0 / 3.0, -2.0 / 3.0, 1e20, 1.5e-7, 123456789.0, -0.000123, 0.0, 1e-300, 6.02214076e23}) {
        FitNumberToWidth(out, m_dc, 100000, v);
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.14G", v);
        EXPECT_EQ(std::string(out.begin(), out.end()), expected) << v;
    }
}

TEST_F(TextFitting, AWrappingCellTextNarrowerThanItsColumnIsMeasuredOnOneLine)
{
    CSFormat format;
    format.Record().SetWrap(true);
    SIZE wrapped{}, plain{};
    MeasureCellText(u"abc", format, &wrapped, 9600, m_dc);
    MeasureCellText(u"abc", CSFormat(), &plain, 9600, m_dc);
    EXPECT_GT(wrapped.cx, 0);
    EXPECT_EQ(wrapped.cx, plain.cx);
    EXPECT_EQ(wrapped.cy, plain.cy);
    // Wider than a narrow column: more lines, no wider than the column.
    SIZE tall{};
    MeasureCellText(u"alpha beta gamma", format, &tall, 40, m_dc);
    EXPECT_GT(tall.cy, plain.cy);
}

TEST_F(TextFitting, UnitsConvertAtTheDevicesResolutionAndZoom)
{
    const int dpiX = GetDeviceCaps(m_dc, LOGPIXELSX), dpiY = GetDeviceCaps(m_dc, LOGPIXELSY);
    EXPECT_EQ(DeviceToUnitsX(m_dc, 200, 200), MulDiv(200, 9600, dpiX * 200));
    EXPECT_EQ(DeviceToUnitsY(m_dc, 50), MulDiv(50, 9600, dpiY * 100));
    EXPECT_EQ(UnitsToDeviceX(m_dc, 96, 150), MulDiv(96, dpiX * 150, 9600));
    EXPECT_EQ(UnitsToDeviceY(m_dc, 96, 50), MulDiv(96, dpiY * 50, 9600));
    EXPECT_FALSE(IsMetafileDC(m_dc));
}

} // namespace
