// The VML string parsers: shape styles ("name:value;..."), text box properties and measure
// lists ("2pt,3pt"), with their printers. Numbers are read and printed in the C locale of the
// calling thread, whatever the process locale is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dgxio {

struct Measure {
    enum Unit : std::int32_t { none, cm, mm, in, pt, pc, px, em, ex, percent };
    bool automatic = false;
    double value = 0;
    std::int32_t unit = none;
    bool unset = true;
    bool operator==(const Measure&) const = default;

    static Measure of(double v, std::int32_t u)
    {
        Measure m;
        m.value = v;
        m.unit = u;
        m.unset = false;
        return m;
    }
    // The value in points; nullopt for auto, a bare number, a relative unit or an unset measure.
    std::optional<double> points() const;
};

struct VmlStyleRecord {
    std::optional<std::int32_t> flip;
    Measure width, height, left, top;
    std::optional<double> width_percent, height_percent;
    std::optional<std::int32_t> width_relative, height_relative;
    Measure margin_bottom, margin_left, margin_right, margin_top;
    std::optional<std::int32_t> position_horizontal, position_horizontal_relative;
    std::optional<std::int32_t> position_vertical, position_vertical_relative;
    std::optional<double> wrap_distance_bottom, wrap_distance_left, wrap_distance_right, wrap_distance_top;
    std::optional<bool> wrap_edited;
    std::optional<std::int32_t> wrap_style, position;
    std::optional<double> rotation; // radians
    std::optional<std::int32_t> visibility;
    Measure z_index;
    bool operator==(const VmlStyleRecord&) const = default;
};

struct TextboxPropsRecord {
    std::optional<std::int32_t> direction, layout_flow, direction_alt, layout_flow_alt;
    std::optional<bool> fit_shape_to_text, fit_text_to_shape;
    std::optional<std::u16string> next_textbox;
    std::optional<double> rotate, text_scale;
    std::optional<std::int32_t> v_text_anchor;
    bool operator==(const TextboxPropsRecord&) const = default;
};

// Each parser keeps what it set before a failure; text no token reader knows sets nothing.
void parse_measures(std::u16string_view text, std::vector<Measure>& out);
void parse_vml_style(std::u16string_view text, VmlStyleRecord& out);
void parse_textbox_props(std::u16string_view text, TextboxPropsRecord& out);

std::u16string print_measure(const Measure& m);   // unset: empty
std::u16string print_measures(const std::vector<Measure>& list);
std::u16string print_vml_style(const VmlStyleRecord& style);
// "%1.2f" with a point, whatever the locale.
std::u16string format_number(double v);
// "%g": six significant digits, no trailing zeros ("50", "-33.3333"), with a point.
std::u16string format_general(double v);
// The number at the start of the text, read in the C locale as far as it goes; nullopt when
// the text does not start with one.
std::optional<double> read_leading_number(std::u16string_view text);
// The C-locale reading of a number's text (ASCII digits, sign, point, exponent); nullopt when
// the whole text is not a number.
std::optional<double> read_number(std::u16string_view text);

} // namespace dgxio
