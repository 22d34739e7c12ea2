// Values of simple types as they travel between text, simple types and data objects.
#pragma once

#include <cstdint>
#include <string>

namespace xmlbind {

// The value form of a simple type: how its parsed value is held.
enum class value_form : std::uint8_t {
    none,
    string,   // UTF-16 text
    boolean,  // one value byte and one absent byte
    i32,
    u32,      // also enumeration values: the 1-based position of the literal, 0 = none
    i64,
    u64,
    dbl,
    hexcolor, // "auto" flag and a 24-bit RGB colour
    percent,  // a fraction (1.0 = 100 %) and whether it was written with "%"
};

// A parsed value of any form with its absent flag; what simple types fill and print.
struct st_value {
    value_form form = value_form::none;
    bool failed = true;     // set: no valid value
    std::uint8_t flag = 0;  // hexcolor: automatic; percent: written as "N%"
    union {
        std::int64_t i;
        std::uint64_t u;
        double d;
    } n{};
    std::u16string s;

    static st_value of_string(std::u16string text);
    static st_value of_int(value_form f, std::int64_t v);
    static st_value of_uint(value_form f, std::uint64_t v);
    static st_value of_double(double v);
    static st_value of_bool(bool v);
};

// Optional values as the typed accessors of data objects give and take them.
template <class T>
struct optional_value {
    T value{};
    bool absent = true;

    optional_value() = default;
    optional_value(T v) : value(std::move(v)), absent(false) {}
    static optional_value none() { return {}; }
    bool has() const { return !absent; }
};

// The 16-bit boolean unit: the value byte and the absent byte.
struct opt_bool {
    std::uint8_t value = 0;
    std::uint8_t absent = 1;

    opt_bool() = default;
    opt_bool(bool v) : value(v ? 1 : 0), absent(0) {}
    bool has() const { return absent == 0; }
};

struct hex_color {
    bool automatic = false;
    std::uint32_t rgb = 0;
};

struct percent_value {
    double fraction = 0;        // 1.0 is 100 %
    bool percent_sign = false;  // printed back as "N%"
};

using opt_string = optional_value<std::u16string>;
using opt_i32 = optional_value<std::int32_t>;
using opt_u32 = optional_value<std::uint32_t>;
using opt_i64 = optional_value<std::int64_t>;
using opt_u64 = optional_value<std::uint64_t>;
using opt_double = optional_value<double>;
using opt_hexcolor = optional_value<hex_color>;
using opt_percent = optional_value<percent_value>;

} // namespace xmlbind
