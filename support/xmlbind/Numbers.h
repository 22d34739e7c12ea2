// Locale-independent number reading and printing (the decimal point is always ".").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace xmlbind {

// Reads the number at the start of the text (optional sign, digits, fraction, exponent when allowed).
// Returns the number of units read, 0 when no digit was read.
std::size_t read_leading_number(std::u16string_view text, double& value, bool allow_exponent = true);
// The whole text (surrounding XML white space allowed) as an integer; false when it is not one or
// lies outside [min, max].
bool read_integer(std::u16string_view text, std::int64_t min, std::int64_t max, std::int64_t& value);
bool read_unsigned(std::u16string_view text, std::uint64_t max, std::uint64_t& value);
// The whole text as an XML Schema double (INF, -INF and NaN included); exponent optional.
bool read_double(std::u16string_view text, double& value, bool allow_exponent = true);

// The shortest text that reads back as the same double ("INF", "-INF", "NaN" for the specials).
std::u16string print_double(double value);
// The same without an exponent (xsd:decimal).
std::u16string print_decimal(double value);
std::u16string print_integer(std::int64_t value);
std::u16string print_unsigned(std::uint64_t value);

// XML white space: space, tab, line feed, carriage return.
std::u16string_view trim_xml_space(std::u16string_view text);

} // namespace xmlbind
