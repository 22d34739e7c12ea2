/*
 * Splits a format string into tokens and folds them one by one into a structured number format.
 * ParseNumberFormat clears the state, then alternates Next and Apply until the end token, and
 * finally stores the precision and hands the result to the target. The two steps share their
 * flags: Next reads what Apply has noted about earlier tokens to tell minutes from months and
 * delimiters from literals, so each token must be applied before the next is read. A token's text,
 * character or colour is held in members only until the next one replaces it.
 */
#include "apps/qvcalc/exchange/excel/NumberFormatParser.h"

#include "apps/qvcalc/model/formats/Format.h"
#include "support/qvcells/CellFormat.h"
#include "support/qvcells/Types.h"

#include <array>

namespace {

// Folds ASCII letters only; other characters compare exactly.
char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// The code goes to the target's text colour unchanged. Apply tests for red by its number 13, so
// the two must change together.
struct ColourName {
    const char16_t* name;
    BYTE code;
};
constexpr std::array<ColourName, 8> kColours{{{u"black", 0}, {u"blue", 16}, {u"cyan", 18}, {u"green", 14},
                                              {u"magenta", 17}, {u"red", 13}, {u"white", 19}, {u"yellow", 15}}};

// The system's currency symbol, taken once.
const std::u16string& CurrencySymbol()
{
    static const std::u16string symbol = GetCurrencyString().substr(0, 9);
    return symbol;
}

} // namespace

// Asking for the symbol here fixes it when the first parser is built; later changes of the
// system's setting are not seen.
CSNumberFormatParser::CSNumberFormatParser(std::u16string_view source)
{
    (void)CurrencySymbol();
    SetSource(source);
}

void CSNumberFormatParser::SetSource(std::u16string_view source)
{
    // The text is copied, so the caller's string may go away. The position is not reset here but
    // by ParseNumberFormat, which lets one parser serve several strings.
    m_source = std::u16string(source.substr(0, 4096));
}

// Counts the letters equal to the given one from the current position without moving it; the
// argument must already be lower case.
size_t CSNumberFormatParser::Run(char16_t lower) const
{
    size_t n = 0;
    while (m_pos + n < m_source.size() && Lower(m_source[m_pos + n]) == lower)
        ++n;
    return n;
}

CSNumberFormatParser::Token CSNumberFormatParser::Next()
{
    while (m_pos < m_source.size() && (m_source[m_pos] == u' ' || m_source[m_pos] == u'\t' || m_source[m_pos] == u'\n'))
        ++m_pos;
    if (m_pos >= m_source.size())
        return End;
    // This view stays at the token's start while m_pos moves on, so lengths below count from the
    // token's first character.
    const std::u16string_view rest = std::u16string_view(m_source).substr(m_pos);
    const char16_t c = rest[0];
    const char16_t lc = Lower(c);
    m_char = c;
    m_text.clear();
    auto one = [&](Token t) {
        ++m_pos;
        return t;
    };
    switch (c) {
    case u'"': {
        // For "abc" in quotes the closing quote is at 4: three characters are kept and five
        // consumed. Without a closing quote the rest of the string is the literal.
        const size_t close = rest.find(u'"', 1);
        m_text = std::u16string(rest.substr(1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1));
        m_pos += close == std::u16string_view::npos ? rest.size() : close + 1;
        return Literal;
    }
    case u'#':
    case u'0':
    case u'?':
        return one(Digit);
    case u'%':
        return one(Percent);
    case u'(':
        return one(Open);
    case u')':
        return one(Close);
    case u'*':
    case u'+':
    case u'-':
    case u'_':
        return one(Literal);
    case u',':
        return one(Thousands);
    case u'.':
        return one(Decimal);
    case u'/':
        return one(Fraction);
    case u';':
        // Digits are noted per section, so a currency text at the start of the next section again
        // counts as standing before the number.
        m_digit = false;
        return one(Section);
    case u'@':
        return one(TextPlace);
    case u'\\':
        if (rest.size() < 2)
            return one(Literal);
        m_char = rest[1];
        m_pos += 2;
        // Only the first escaped character after a date part is the delimiter: in m\-d\-yy the
        // first dash is one, the second a literal.
        return (m_month || m_day || m_year) && !m_delimiterSet ? Delimiter : Literal;
    case u'[': {
        const size_t close = rest.find(u']');
        const std::u16string_view inner = rest.substr(1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1);
        m_pos += close == std::u16string_view::npos ? rest.size() : close + 1;
        if (EqualNoCase(inner, u"h"))
            return Hour;
        if (!inner.empty() && inner[0] == u'$') {
            const size_t dash = inner.find(u'-');
            // The text between the dollar sign and the first dash, or all of it when there is no
            // dash: [$kr-41D] gives kr.
            m_text = std::u16string(inner.substr(1, dash == std::u16string_view::npos ? std::u16string_view::npos : dash - 1));
            return CurrencyText;
        }
        for (const ColourName& colour : kColours)
            if (EqualNoCase(inner, colour.name)) {
                m_colour = colour.code;
                return Colour;
            }
        m_text = std::u16string(inner);
        return Literal;
    }
    default:
        break;
    }
    if (rest.size() >= 5 && EqualNoCase(rest.substr(0, 5), u"am/pm")) {
        m_pos += 5;
        return AmPm;
    }
    if (lc == u'a') {
        if (rest.size() >= 3 && rest[1] == u'/' && Lower(rest[2]) == u'p') {
            m_pos += 3;
            return AmPm;
        }
        return one(Literal);
    }
    // Must be tested before the single letters, or the second letter of General would be read as
    // an exponent.
    if (rest.size() >= 7 && EqualNoCase(rest.substr(0, 7), u"general")) {
        m_pos += 7;
        return General;
    }
    if (lc == u'e') {
        // The sign goes with the letter; the exponent's zeros follow as ordinary digit tokens.
        ++m_pos;
        if (m_pos < m_source.size() && (m_source[m_pos] == u'+' || m_source[m_pos] == u'-'))
            ++m_pos;
        return Scientific;
    }
    const size_t n = Run(lc);
    switch (lc) {
    case u'd':
        m_pos += n;
        return n <= 4 ? Day : Literal;
    case u'h':
        m_pos += n;
        return n <= 2 ? Hour : Literal;
    case u'm':
        m_pos += n;
        // A short m depends on what came before: minutes once a time part was seen, as in h:mm,
        // otherwise the month. A day or a two-digit year clears that flag again.
        if (n <= 2)
            return m_timeSeen ? Minute : Month;
        return n == 3 ? MonthAbbr : n == 4 ? MonthFull : Literal;
    case u's':
        m_pos += n;
        return n <= 2 ? Second : Literal;
    case u'y':
        m_pos += n;
        return n == 2 ? Year2 : n == 4 ? Year4 : Literal;
    default:
        break;
    }
    const std::u16string& symbol = CurrencySymbol();
    if (!symbol.empty() && rest.substr(0, symbol.size()) == symbol)
        return one(Currency); // only its first character is consumed
    return one(Literal);
}

void CSNumberFormatParser::DatePart()
{
    // The type is set again at each part because the slash between parts is applied as a fraction:
    // m/d/yyyy alternates between date and fraction and ends as a date.
    m_format.SetType(NFT_DATE);
    if (m_timeSeen)
        m_format.SetTime(TRUE);
}

void CSNumberFormatParser::Apply(Token t)
{
    switch (t) {
    case General:
        m_format.SetType(NFT_GENERAL);
        return;
    case Digit:
        m_digit = true;
        // A digit alone means a fixed number, but it must not override a kind already found: in
        // 0.00% the type turns to percent at the sign, while in 0.00E+00 the exponent's zeros
        // leave it scientific.
        if (!m_currency && !m_percent && !m_fraction && !m_scientific && !m_timeSeen)
            m_format.SetType(NFT_FIXED);
        if (m_afterPoint)
            ++m_decimals;
        return;
    case Decimal:
        m_afterPoint = true;
        m_decimals = 0;
        return;
    case Thousands:
        m_format.SetCommas(TRUE);
        return;
    case Percent:
        m_format.SetType(NFT_PERCENT);
        m_percent = true;
        return;
    case Scientific:
        m_format.SetType(NFT_SCIENTIFIC);
        m_scientific = true;
        // Ends the counting of decimals but keeps the count, so 0.00E+00 has a precision of 2, not
        // 4.
        m_afterPoint = false;
        return;
    case Fraction:
        m_format.SetType(NFT_FRACTION);
        m_fraction = true;
        m_afterPoint = false;
        return;
    case Currency:
        m_format.SetType(NFT_CURRENCY);
        m_currency = true;
        return;
    case Month:
    case MonthAbbr:
    case MonthFull:
        DatePart();
        // Whichever of month and day comes second settles the order: d/m sets TRUE here, m/d sets
        // FALSE in the Day case.
        if (m_day)
            m_format.SetMDOrder(TRUE);
        else
            m_month = true;
        m_format.SetMonthType(t == Month ? 2 : t == MonthAbbr ? 1 : 0);
        return;
    case Day:
        DatePart();
        if (m_month)
            m_format.SetMDOrder(FALSE);
        else
            m_day = true;
        // Cleared only after DatePart has used it to mark the date as having a time; in h:mm d/m
        // the last m is then a month.
        m_timeSeen = false;
        return;
    case Year2:
    case Year4:
        DatePart();
        if (t == Year2)
            m_timeSeen = false;
        m_format.SetYearType(t == Year2 ? 2 : 0);
        m_year = true;
        return;
    case Hour:
    case Minute:
    case AmPm:
        m_timeSeen = true;
        // After a date part the time is an addition to the date; alone it is a type of its own.
        if (m_month || m_day || m_year)
            m_format.SetTime(TRUE);
        else
            m_format.SetType(NFT_TIME);
        if (t == AmPm)
            m_format.SetTimeRange(FALSE);
        return;
    case Second:
        m_timeSeen = true;
        if (!(m_month || m_day || m_year))
            m_format.SetType(NFT_TIME);
        else
            m_format.SetTime(TRUE);
        m_format.SetTimeSeconds(TRUE);
        return;
    case Colour:
        // Red in a later section is a property of the number format; any other colour, or red in
        // the first section, colours the target's text and is dropped when there is no target.
        if (m_negative && m_colour == 13)
            m_format.SetNegRed(TRUE);
        else if (m_target)
            m_target->Record().SetTextColor(m_colour);
        return;
    case Section:
        // Stays set until the next parse, so all sections after the first count as negative.
        // Decimals are counted afresh, and the last section's count becomes the precision.
        m_negative = true;
        m_afterPoint = false;
        m_decimals = 0;
        return;
    case Open:
        if (m_negative)
            m_format.SetNegBr(TRUE);
        return;
    case CurrencyText: {
        // Looked up before it is added, so a text already listed keeps its index. The position is
        // 1 before the section's digits and 2 after them.
        int index = GetLTStringIndex(m_text);
        if (index < 0)
            index = AddLTString(m_text);
        m_format.SetLTString(index, m_digit ? 2 : 1);
        return;
    }
    case Delimiter:
        if (!m_delimiterSet && (m_month || m_day || m_year))
            m_format.SetDelimiter(m_char);
        m_delimiterSet = true;
        return;
    case End:
        m_end = true;
        return;
    default:
        return;
    }
}

void CSNumberFormatParser::ParseNumberFormat()
{
    // Everything noted by an earlier parse must go, or its date and time flags would change how
    // this string's letters are read.
    m_end = m_timeSeen = m_afterPoint = m_month = m_day = m_year = m_negative = m_currency = m_fraction = m_percent =
        m_scientific = m_digit = m_delimiterSet = false;
    m_decimals = 0;
    m_pos = 0;
    m_format = CCNumberFormat();
    m_format.SetDefault(NFT_GENERAL, &cells::invariant_LCTX);
    // Stands when no year is read; yy sets 2 and yyyy 0. Likewise the time range stays TRUE unless
    // an am/pm marker turns it off.
    m_format.SetYearType(1);
    m_format.SetTimeRange(TRUE);
    // Ends for any input, since each token but the end consumes at least one character.
    while (!m_end)
        Apply(Next());
    m_format.SetPrecision(m_decimals);
    if (m_target)
        m_target->Engine().SetNumberFormat(m_format);
}

std::u16string CSNumberFormatParser::GetFormatString(const CCCellFormat& format)
{
    const CCNumberFormat& nf = format.GetNumberFormat();
    if (nf.isCustomFormat())
        return std::u16string(nf.getFormatString().view().substr(0, 4096));
    // Built from the structure in the invariant locale, the one the parser starts from, and cut to
    // the length the parser reads.
    return nf.convertToFormatString(&cells::invariant_LCTX).substr(0, 4096);
}
