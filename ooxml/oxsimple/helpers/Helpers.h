// The value helpers (namespace 64): measures, percentages and VML fractions, which the generated
// simple types forward to, and the escaping of ST_Xstring texts. Numbers are read and printed in
// the C locale.
#pragma once

#include "support/xmlbind/SimpleType.h"
#include "support/xmlbind/Value.h"

#include <string>
#include <string_view>

namespace msox::helpers {

inline constexpr std::uint32_t measure_id = 0x400000;
inline constexpr std::uint32_t percentage_id = 0x400001;
inline constexpr std::uint32_t vml_fraction_id = 0x400002;

// Measures: a number, optionally followed by a unit (cm, mm, in, pt, pi, pc) that converts it.
// A text without digits fails; a result outside the value form's range fails.
class A_measure_helper : public xmlbind::impl::A_ST_helper {
public:
    // Points per unit of the first two characters (case-insensitive); 1 for anything else.
    virtual double unit_factor(std::u16string_view unit) const = 0;
    // A plain number is taken in the target unit; with a unit it is converted at `per_point`.
    virtual void parse_scaled(xmlbind::st_value& out, std::u16string_view text, double per_point,
                              xmlbind::value_form form) const = 0;
    void parse_emu(xmlbind::st_value& out, std::u16string_view text, xmlbind::value_form form) const
    {
        parse_scaled(out, text, 12700, form);
    }
    void parse_twips(xmlbind::st_value& out, std::u16string_view text) const
    {
        parse_scaled(out, text, 20, xmlbind::value_form::i32);
    }
    void parse_half_points(xmlbind::st_value& out, std::u16string_view text) const
    {
        parse_scaled(out, text, 2, xmlbind::value_form::i32);
    }
    void parse_hundredths(xmlbind::st_value& out, std::u16string_view text) const
    {
        parse_scaled(out, text, 100, xmlbind::value_form::i32);
    }
    virtual void print_signed(std::u16string& out, const xmlbind::st_value& value) const = 0;
    virtual void print_unsigned(std::u16string& out, const xmlbind::st_value& value) const = 0;
};

// Percentages, held as fractions (1.0 = 100 %). "N%" reads as N/100 and "N" as N thousandths of a
// percent; the value remembers which form it was read in and prints back in it.
class A_percentage_helper : public xmlbind::impl::A_ST_helper {
public:
    virtual double unit_factor(std::u16string_view rest) const = 0;
    virtual void parse_percent(xmlbind::st_value& out, std::u16string_view text) const = 0;
    // integer: a value not read with "%" prints as thousandths of a percent, else as "N%".
    virtual void print_percent(std::u16string& out, const xmlbind::st_value& value, bool integer) const = 0;
};

// VML fractions: a number, or a number with "f" in 65536ths.
class A_vml_float_helper : public xmlbind::impl::A_ST_helper {
public:
    virtual double unit_factor(std::u16string_view rest) const = 0;
};

xmlbind::impl::A_ST_blind_factory* st_blind_factory(xmlbind::impl::STSCOPE* scope);

// ST_Xstring: characters XML cannot carry become "_xHHHH_"; an underscore that would read as such a
// sequence is escaped as "_x005F_". unescape_xstring(escape_xstring(t)) == t.
std::u16string escape_xstring(std::u16string_view text);
std::u16string unescape_xstring(std::u16string_view text);

} // namespace msox::helpers
