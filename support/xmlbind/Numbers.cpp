/*
 * Converts numbers between UTF-16 text and doubles or 64-bit integers. The whole-text readers
 * first trim XML white space, then accept the text only if nothing is left over; read_double
 * leaves the digits to read_leading_number, which may stop early. The integer readers accumulate
 * digits by hand, checking for overflow before each step. The printers format into a stack buffer
 * and widen it. No state is kept between calls.
 */
#include "support/xmlbind/Numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace xmlbind {
namespace {

bool is_space(char16_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// ASCII digits only, which is what makes the casts to char in the readers lossless.
bool is_digit(char16_t c)
{
    return c >= '0' && c <= '9';
}

// Widens unit by unit, so the input must be ASCII, as the to_chars output is.
std::u16string widen(const char* begin, const char* end)
{
    return std::u16string(begin, end);
}

} // namespace

// The result views the caller's text, so it lives no longer than that; all-blank text gives an
// empty view.
std::u16string_view trim_xml_space(std::u16string_view text)
{
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

// Copies the accepted units into an ASCII string for from_chars. Text after the number is left to
// the caller: "12.5pt" gives 12.5 and returns 4.
std::size_t read_leading_number(std::u16string_view text, double& value, bool allow_exponent)
{
    value = 0;
    std::string ascii;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            ascii.push_back('-');
        // A plus is consumed but not copied, because from_chars rejects it.
        ++i;
    }
    std::size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) {
        ascii.push_back(static_cast<char>(text[i++]));
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        std::size_t dot = i++;
        std::size_t fraction = 0;
        std::string frac(".");
        while (i < text.size() && is_digit(text[i])) {
            frac.push_back(static_cast<char>(text[i++]));
            ++fraction;
        }
        // Digits on one side of the point are enough: "5." and ".5" both pass, a lone "." does
        // not.
        if (fraction || digits)
            ascii += frac;
        else
            i = dot;
        digits += fraction;
    }
    if (digits == 0)
        return 0;
    if (allow_exponent && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        std::string exp("e");
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            exp.push_back(static_cast<char>(text[j++]));
        std::size_t start = j;
        while (j < text.size() && is_digit(text[j]))
            exp.push_back(static_cast<char>(text[j++]));
        // Without a digit after it, the "e" is not part of the number: "2em" gives 2 and returns
        // 1.
        if (j > start) {
            ascii += exp;
            i = j;
        }
    }
    auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (ec == std::errc::result_out_of_range)
        value = ascii[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    else if (ec != std::errc())
        return 0;
    return i;
}

bool read_double(std::u16string_view text, double& value, bool allow_exponent)
{
    text = trim_xml_space(text);
    if (allow_exponent) {
        if (text == u"INF" || text == u"+INF") {
            value = std::numeric_limits<double>::infinity();
            return true;
        }
        if (text == u"-INF") {
            value = -std::numeric_limits<double>::infinity();
            return true;
        }
        if (text == u"NaN") {
            value = std::numeric_limits<double>::quiet_NaN();
            return true;
        }
    }
    // On trailing text such as "12x" the result is false, yet value already holds 12.
    std::size_t used = read_leading_number(text, value, allow_exponent);
    return used != 0 && used == text.size();
}

bool read_integer(std::u16string_view text, std::int64_t min, std::int64_t max, std::int64_t& value)
{
    text = trim_xml_space(text);
    bool negative = false;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == text.size())
        return false;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (!is_digit(text[i]))
            return false;
        std::uint64_t d = text[i] - '0';
        // Tests before multiplying, so the sum can't wrap: after 1844674407370955161 a final 5
        // still fits, a 6 is refused.
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / 10)
            return false;
        magnitude = magnitude * 10 + d;
    }
    if (negative) {
        // The negative side reaches one further, to 9223372036854775808.
        if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1)
            return false;
        // Negating while unsigned avoids signed overflow for the lowest int64.
        value = magnitude == 0 ? 0 : static_cast<std::int64_t>(0 - magnitude);
    } else {
        if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return false;
        value = static_cast<std::int64_t>(magnitude);
    }
    // A number outside the range has still been stored in value.
    return value >= min && value <= max;
}

// Unlike read_integer, leaves value untouched on failure. A lone "-" falls through to the digit
// loop and is refused there.
bool read_unsigned(std::u16string_view text, std::uint64_t max, std::uint64_t& value)
{
    text = trim_xml_space(text);
    std::size_t i = 0;
    if (i < text.size() && text[i] == '+')
        ++i;
    else if (text.size() > 1 && text[0] == '-') {
        // "-0" is a valid unsigned zero
        for (std::size_t j = 1; j < text.size(); ++j)
            if (text[j] != '0')
                return false;
        value = 0;
        return true;
    }
    if (i == text.size())
        return false;
    std::uint64_t v = 0;
    for (; i < text.size(); ++i) {
        if (!is_digit(text[i]))
            return false;
        std::uint64_t d = text[i] - '0';
        if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10)
            return false;
        v = v * 10 + d;
    }
    if (v > max)
        return false;
    value = v;
    return true;
}

std::u16string print_double(double value)
{
    if (std::isnan(value))
        return u"NaN";
    if (std::isinf(value))
        return value < 0 ? u"-INF" : u"INF";
    char buffer[64];
    // Without a format, to_chars picks the shorter notation, so 1e20 prints as "1e+20".
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return widen(buffer, ptr);
}

// Infinities and NaN have no decimal spelling and print as "0".
std::u16string print_decimal(double value)
{
    if (!std::isfinite(value))
        return u"0";
    // Fixed notation is long: the largest double takes 309 digits, and tiny ones need over 300
    // places.
    char buffer[400];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc())
        return u"0";
    return widen(buffer, ptr);
}

std::u16string print_integer(std::int64_t value)
{
    char buffer[32];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return widen(buffer, ptr);
}

std::u16string print_unsigned(std::uint64_t value)
{
    char buffer[32];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return widen(buffer, ptr);
}

} // namespace xmlbind
