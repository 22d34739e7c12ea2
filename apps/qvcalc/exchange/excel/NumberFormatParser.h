// CSNumberFormatParser: a spreadsheet format string ("#,##0.00", "m/d/yy h:mm", "[Red]-0.0")
// read left to right into the engine's structured number format, with the text colour a
// bracketed colour name gives; and the reverse, a cell format's number format as a string.
#pragma once

#include "platform/win/WinDef.h"
#include "support/qvcells/NumberFormat.h"

#include <string>
#include <string_view>

class CSFormat;
class CCCellFormat;

class CSNumberFormatParser {
public:
    // At most 4096 units of the string are read.
    explicit CSNumberFormatParser(std::u16string_view source = {});
    void SetSource(std::u16string_view source);
    // The target receives the number format (and a colour's text colour). Nothing without one.
    void SetTarget(CSFormat* target) { m_target = target; }
    // Parses the whole string; a string of unknown tokens gives the default number format.
    void ParseNumberFormat();
    const CCNumberFormat& GetResult() const { return m_format; }

    // The format string of a cell format's number format: its own string when it has one.
    static std::u16string GetFormatString(const CCCellFormat& format);

private:
    enum Token {
        End, Literal, Digit, Percent, Open, Close, Thousands, Decimal, Fraction, Section, TextPlace, AmPm, Day,
        Scientific, Hour, Minute, Month, MonthAbbr, MonthFull, Second, Year2, Year4, Currency, Colour, CurrencyText,
        Delimiter, General
    };
    Token Next();
    void Apply(Token token);
    void DatePart();
    size_t Run(char16_t lower) const;

    CSFormat* m_target = nullptr;
    CCNumberFormat m_format;
    std::u16string m_source;
    size_t m_pos = 0;
    std::u16string m_text;
    char16_t m_char = 0;
    BYTE m_colour = 0;
    bool m_end = false, m_timeSeen = false, m_afterPoint = false, m_month = false, m_day = false, m_year = false,
         m_negative = false, m_currency = false, m_fraction = false, m_percent = false, m_scientific = false,
         m_digit = false, m_delimiterSet = false;
    int m_decimals = 0;
};
