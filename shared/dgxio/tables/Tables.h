// The fixed lookup tables of the DrawingML/VML reader-writer: the code maps between OOXML
// enumerations and the reader-writer's own codes, the shape-type and preset maps, the shapetype
// references and the colour tables. Every table is constant data, complete before any code runs
// (no initialiser can run late), and never changes: any thread may read it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace dgxio {

struct CodePair {
    std::int32_t key;
    std::int32_t value;
};

// An ordered map between 32-bit integers, sorted by key with one value a key.
class IntMap {
public:
    constexpr explicit IntMap(std::span<const CodePair> sorted) : rows_(sorted) {}
    std::optional<std::int32_t> find(std::int32_t key) const;
    std::size_t size() const { return rows_.size(); }
    std::span<const CodePair> rows() const { return rows_; }

private:
    std::span<const CodePair> rows_;
};

// The two-way map between enumeration members (numbered from 1 in schema order) and codes: a
// forward and a backward map, filled from one list of pairs where a later pair wins.
class CodeMap {
public:
    constexpr CodeMap(std::span<const CodePair> forward, std::span<const CodePair> backward)
        : forward_(forward), backward_(backward)
    {
    }
    std::optional<std::int32_t> forward(std::int32_t member) const { return forward_.find(member); }
    std::optional<std::int32_t> backward(std::int32_t code) const { return backward_.find(code); }
    const IntMap& forward_map() const { return forward_; }
    const IntMap& backward_map() const { return backward_; }

private:
    IntMap forward_;
    IntMap backward_;
};
using ValueBimap = CodeMap;

struct StringPair {
    std::u16string_view key;
    std::int32_t value;
};

// An ordered map from text to a 32-bit integer, compared code unit by code unit, case and all.
class StringMap {
public:
    constexpr explicit StringMap(std::span<const StringPair> sorted) : rows_(sorted) {}
    std::optional<std::int32_t> find(std::u16string_view key) const;
    std::size_t size() const { return rows_.size(); }
    std::span<const StringPair> rows() const { return rows_; }

private:
    std::span<const StringPair> rows_;
};

// Line model codes.
extern const CodeMap dml_cap_codes;
extern const CodeMap vml_endcap_codes;
extern const CodeMap vml_join_codes;
extern const CodeMap dml_compound_codes;
extern const CodeMap vml_linestyle_codes;
extern const CodeMap border_compound_codes;
extern const CodeMap dml_dash_codes;
extern const CodeMap border_dash_codes;
extern const CodeMap dml_line_end_type_codes;
extern const CodeMap vml_arrow_type_codes;
extern const CodeMap dml_line_end_width_codes;
extern const CodeMap dml_line_end_length_codes;
extern const CodeMap vml_arrow_width_codes;
extern const CodeMap vml_arrow_length_codes;
// Fills and colours.
extern const CodeMap dml_pattern_codes;
extern const CodeMap dml_path_fill_codes;
extern const CodeMap dml_system_color_codes;
extern const CodeMap dml_scheme_color_codes;
extern const CodeMap dml_scheme_index_codes;

// Preset colour number (ST_PresetColorVal member) to colour, red in the lowest byte.
extern const CodeMap preset_colors;
// The 16 VML colour names to colours.
extern const StringMap vml_colors;
// "#_x0000_t<n>" to n, for every shape type that has a shapetype writer.
extern const StringMap shapetype_refs;

// The shape type that a VML shape's type reference names; 1 (rectangle) when none has it.
std::int32_t shapetype_from_ref(std::u16string_view ref);

// The DrawingML preset names by preset number (1-based position in ST_ShapeType).
std::span<const std::u16string_view> preset_name_table();
struct HELPER {
    // The name of a preset number; empty when there is none.
    static std::u16string_view preset_name(std::int32_t preset);
    // The number of a preset name; 0 when there is none.
    static std::int32_t preset_number(std::u16string_view name);
};

namespace cnv {
// Lines and connectors: (preset, shape type) in both directions.
extern const IntMap connector_preset_to_type;
extern const IntMap connector_type_to_preset;
// Every other shape type and preset without a converter row.
extern const IntMap type_to_preset;
extern const IntMap preset_to_type;
} // namespace cnv

} // namespace dgxio
