/*
 * Parses VML measure lists, style attributes and textbox style attributes into records and prints
 * measures and style records back to text. A text is cut into tokens by one of three tokenizers,
 * each built once from keyword tables; for the two property lists, walk then finds the name and
 * value pairs and hands them to a switch that fills the record. The property numbers and group
 * numbers in the tables tie these steps together and must agree with the switches and the printing
 * code. Number conversion uses the C locale throughout, so the decimal sign is a point whatever
 * the program's locale is. The three list parsers let no exception out and keep what was stored
 * before one occurred.
 */
#include "shared/dgxio/vml/Parsers.h"

#include "libs/qvo/parse/Parse.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <numbers>
#include <span>

namespace dgxio {

namespace {

using Tokenizer = qvo::parse::C_base_tokenizer<char16_t>;
using Token = qvo::parse::C_token<char16_t>;
using Literal = qvo::parse::C_literal<char16_t>;

// Token kinds share their number range with the keyword groups below. The textbox groups use 11
// and 12, which is possible because that tokenizer has no units and no "auto"; a style group uses
// 16, which is possible because the style tokenizer has no hash reader. Check both lists before
// adding a kind or a group.
enum Kind : std::int32_t {
    k_comma = 0, k_semicolon = 1, k_colon = 2, k_blank = 3, k_break = 4, k_number = 5,
    k_property = 6, k_identifier = 7, k_boolean = 8, k_unit = 11, k_auto = 12, k_hash = 16,
};

// The C locale, made once; numbers use it through the _l functions or a per-thread switch.
locale_t c_locale()
{
    // A static local is initialised once even when several threads arrive together, and it stays
    // allocated for the life of the process.
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// Succeeds only when the whole text is one number, so "12pt" and an empty text give nullopt.
std::optional<double> to_double(std::u16string_view text)
{
    std::string narrow;
    for (char16_t ch : text) {
        // Must come before the narrowing cast, which could turn another character into an ASCII
        // digit.
        if (ch > 0x7F)
            return std::nullopt;
        narrow.push_back(static_cast<char>(ch));
    }
    if (narrow.empty())
        return std::nullopt;
    char* end = nullptr;
    double v = strtod_l(narrow.c_str(), &end, c_locale());
    // The end pointer has to reach the end of the string. This rejects trailing letters, and also
    // text behind an embedded null character, where strtod_l stops.
    if (end != narrow.c_str() + narrow.size())
        return std::nullopt;
    return v;
}

// Takes an optional sign, digits and at most one point with further digits. There is no exponent:
// of "1e3" the token is "1", and the rest is left for the next one.
Tokenizer::recogniser number_reader()
{
    return [](std::u16string_view s, std::size_t pos, Token& t) {
        std::size_t e = pos;
        auto digit = [&](std::size_t i) { return i < s.size() && s[i] >= u'0' && s[i] <= u'9'; };
        // The digit test checks the bounds itself, but the comparisons after it read s[e]
        // directly, so pos must lie inside the text.
        if (!(digit(e) || s[e] == u'+' || s[e] == u'-' || s[e] == u'.'))
            return false;
        if (s[e] == u'+' || s[e] == u'-')
            ++e;
        while (digit(e))
            ++e;
        if (e < s.size() && s[e] == u'.') {
            ++e;
            while (digit(e))
                ++e;
        }
        t.kind = k_number;
        t.begin = pos;
        t.end = e;
        t.text.assign(s.substr(pos, e - pos));
        // A sign or a point without digits is still taken as a number token, with the value 0.
        t.number = to_double(t.text).value_or(0.0);
        return true;
    };
}

// A hyphen counts as part of the name after the first character, so a hyphenated word unknown to
// the tables can stay one token. This reader also picks up suffixes such as the "fd" of a
// rotation.
Tokenizer::recogniser identifier_reader()
{
    return [](std::u16string_view s, std::size_t pos, Token& t) {
        auto letter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
        if (!(letter(s[pos]) || s[pos] == u'_'))
            return false;
        std::size_t e = pos + 1;
        while (e < s.size() && (letter(s[e]) || (s[e] >= u'0' && s[e] <= u'9') || s[e] == u'-' || s[e] == u'_'))
            ++e;
        t.kind = k_identifier;
        t.begin = pos;
        t.end = e;
        t.text.assign(s.substr(pos, e - pos));
        return true;
    };
}

// Makes the "#" a token of its own, so that the name of a linked textbox is the token after it.
Tokenizer::recogniser hash_reader()
{
    return [](std::u16string_view s, std::size_t pos, Token& t) {
        if (s[pos] != u'#')
            return false;
        t.kind = k_hash;
        t.begin = pos;
        t.end = pos + 1;
        t.text = u"#";
        return true;
    };
}

// For a word of a group, kind is the group number and value the code stored in the record. For
// separators the kind says everything and the value is 0.
struct Keyword {
    std::u16string_view text;
    std::int32_t kind;
    std::int32_t value;
};

constexpr Keyword k_common[] = {
    {u",", k_comma, 0}, {u";", k_semicolon, 0}, {u":", k_colon, 0},
    {u"\r\n", k_break, 0}, {u"\r", k_break, 0}, {u"\n", k_break, 0},
};
// The value of a unit is its position in k_unit_text, which print_measure relies on: "pt" is read
// as 4 and entry 4 is printed. A new unit has to go into both tables at matching places.
constexpr Keyword k_units[] = {
    {u"cm", k_unit, 1}, {u"mm", k_unit, 2}, {u"in", k_unit, 3}, {u"pt", k_unit, 4}, {u"pc", k_unit, 5},
    {u"px", k_unit, 6}, {u"em", k_unit, 7}, {u"ex", k_unit, 8}, {u"%", k_unit, 9}, {u"auto", k_auto, 0},
};
constexpr std::u16string_view k_unit_text[] = {u"", u"cm", u"mm", u"in", u"pt", u"pc", u"px", u"em", u"ex", u"%"};

enum class ValueKind { enumeration, measure, number, boolean, angle, string };

// The number links three places: it is the value of the token made for the name, the key by which
// walk finds this entry, and the case label in the parser's switch.
struct Property {
    std::u16string_view name;
    std::int32_t number;
    ValueKind kind;
    std::int32_t group; // token kind of its keyword group, 0 for none
};

// The numbers must match the cases in parse_vml_style, and the groups must match those passed in
// print_vml_style. The order of the rows has no meaning of its own.
constexpr Property k_style_properties[] = {
    {u"flip", 0, ValueKind::enumeration, 13},
    {u"height", 1, ValueKind::measure, 0},
    {u"left", 2, ValueKind::measure, 0},
    {u"margin-bottom", 3, ValueKind::measure, 0},
    {u"margin-left", 4, ValueKind::measure, 0},
    {u"margin-right", 5, ValueKind::measure, 0},
    {u"margin-top", 6, ValueKind::measure, 0},
    {u"mso-position-horizontal", 7, ValueKind::enumeration, 14},
    {u"mso-position-horizontal-relative", 8, ValueKind::enumeration, 16},
    {u"mso-position-vertical", 9, ValueKind::enumeration, 15},
    {u"mso-position-vertical-relative", 10, ValueKind::enumeration, 17},
    {u"mso-wrap-distance-bottom", 11, ValueKind::number, 0},
    {u"mso-wrap-distance-left", 12, ValueKind::number, 0},
    {u"mso-wrap-distance-right", 13, ValueKind::number, 0},
    {u"mso-wrap-distance-top", 14, ValueKind::number, 0},
    {u"mso-wrap-edited", 15, ValueKind::boolean, 8},
    {u"mso-wrap-style", 16, ValueKind::enumeration, 19},
    {u"position", 17, ValueKind::enumeration, 18},
    {u"rotation", 18, ValueKind::angle, 0},
    {u"top", 19, ValueKind::measure, 0},
    {u"visibility", 20, ValueKind::enumeration, 20},
    {u"width", 21, ValueKind::measure, 0},
    {u"z-index", 22, ValueKind::measure, 0},
    {u"mso-width-percent", 23, ValueKind::number, 0},
    {u"mso-height-percent", 24, ValueKind::number, 0},
    {u"mso-width-relative", 25, ValueKind::enumeration, 21},
    {u"mso-height-relative", 26, ValueKind::enumeration, 22},
};

// The same word may stand in several groups with different codes: "absolute" is 0 in groups 14 and
// 15 but 1 in group 18. A token's own value is therefore not enough, and enumerations are looked
// up again by group and text.
constexpr Keyword k_style_groups[] = {
    {u"x", 13, 0}, {u"y", 13, 1}, {u"xy", 13, 2}, {u"yx", 13, 3},
    {u"absolute", 14, 0}, {u"left", 14, 1}, {u"center", 14, 2}, {u"right", 14, 3}, {u"inside", 14, 4},
    {u"outside", 14, 5},
    {u"absolute", 15, 0}, {u"top", 15, 1}, {u"center", 15, 2}, {u"bottom", 15, 3}, {u"inside", 15, 4},
    {u"outside", 15, 5},
    {u"margin", 16, 0}, {u"page", 16, 1}, {u"text", 16, 2}, {u"char", 16, 3},
    {u"margin", 17, 0}, {u"page", 17, 1}, {u"text", 17, 2}, {u"line", 17, 3},
    {u"true", 8, 1}, {u"false", 8, 0},
    {u"square", 19, 0}, {u"none", 19, 1},
    {u"static", 18, 0}, {u"absolute", 18, 1}, {u"relative", 18, 2},
    {u"hidden", 20, 0}, {u"inherit", 20, 1},
    {u"margin", 21, 0}, {u"page", 21, 1}, {u"left-margin-area", 21, 2}, {u"right-margin-area", 21, 3},
    {u"inner-margin-area", 21, 4}, {u"outer-margin-area", 21, 5},
    {u"margin", 22, 0}, {u"page", 22, 1}, {u"top-margin-area", 22, 2}, {u"bottom-margin-area", 22, 3},
    {u"inner-margin-area", 22, 4}, {u"outer-margin-area", 22, 5},
};

// Numbers and groups start afresh here and have nothing to do with those of the style table,
// although some values coincide. The numbers belong to the switch in parse_textbox_props.
constexpr Property k_textbox_properties[] = {
    {u"direction", 0, ValueKind::enumeration, 11},
    {u"layout-flow", 1, ValueKind::enumeration, 12},
    {u"mso-direction-alt", 2, ValueKind::enumeration, 13},
    {u"mso-layout-flow-alt", 3, ValueKind::enumeration, 14},
    {u"mso-fit-shape-to-text", 4, ValueKind::boolean, 8},
    {u"mso-fit-text-to-shape", 5, ValueKind::boolean, 8},
    {u"mso-next-textbox", 6, ValueKind::string, 0},
    {u"mso-rotate", 7, ValueKind::number, 0},
    {u"mso-text-scale", 8, ValueKind::number, 0},
    {u"v-text-anchor", 9, ValueKind::enumeration, 15},
};

// The short forms "t" and "f" are accepted here, unlike in the style groups.
constexpr Keyword k_textbox_groups[] = {
    {u"ltr", 11, 0}, {u"rtl", 11, 1},
    {u"horizontal", 12, 0}, {u"vertical", 12, 1}, {u"vertical-ideographic", 12, 2},
    {u"horizontal-ideographic", 12, 3},
    {u"context", 13, 0}, {u"bottom-to-top", 14, 0},
    {u"true", 8, 1}, {u"false", 8, 0}, {u"t", 8, 1}, {u"f", 8, 0},
    {u"top", 15, 0}, {u"middle", 15, 1}, {u"bottom", 15, 2}, {u"top-center", 15, 3}, {u"middle-center", 15, 4},
    {u"bottom-center", 15, 5}, {u"top-baseline", 15, 6}, {u"bottom-baseline", 15, 7},
    {u"top-center-baseline", 15, 8}, {u"bottom-center-baseline", 15, 9},
};

// Longest first; among equal lengths property names before other keywords.
std::vector<Literal> keyword_table(std::span<const Property> properties, std::span<const Keyword> groups,
                                   bool units)
{
    // Carries a mark for property names during sorting; the literals are copied out without it
    // afterwards.
    struct Row {
        Literal l;
        bool property;
    };
    std::vector<Row> rows;
    for (const Keyword& k : k_common)
        rows.push_back({{k.text, k.kind, false, k.value}, false});
    if (units)
        for (const Keyword& k : k_units)
            rows.push_back({{k.text, k.kind, false, k.value}, false});
    for (const Property& p : properties)
        rows.push_back({{p.name, k_property, false, p.number}, true});
    for (const Keyword& k : groups)
        rows.push_back({{k.text, k.kind, false, k.value}, false});
    // Puts "mso-position-horizontal-relative" ahead of "mso-position-horizontal", and "top-center"
    // ahead of "top", so that the shorter word does not come before the longer one it begins. The
    // sort is stable, so rows that tie keep their table order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.l.text.size() != b.l.text.size())
            return a.l.text.size() > b.l.text.size();
        // Decides for words that are both a property and a value, such as "left" and "top". The
        // value meaning is not lost, because group_value goes by the text and not by the token
        // kind.
        return a.property && !b.property;
    });
    std::vector<Literal> out;
    for (const Row& r : rows)
        out.push_back(r.l);
    return out;
}

class VmlTokenizer : public Tokenizer {
public:
    // The identifier reader would also match the letters of a keyword such as "height", so it is
    // added after the keywords.
    VmlTokenizer(std::vector<Literal> keywords, bool hash)
    {
        add(blanks(k_blank));
        add(literals(std::move(keywords)));
        add(number_reader());
        if (hash)
            add(hash_reader());
        add(identifier_reader());
    }
};

const VmlTokenizer& measures_tokenizer()
{
    // Built on first use and then shared, as the table needs to be collected and sorted just once.
    // It has units and separators but no property names.
    static const VmlTokenizer t(keyword_table({}, {}, true), false);
    return t;
}
const VmlTokenizer& style_tokenizer()
{
    static const VmlTokenizer t(keyword_table(k_style_properties, k_style_groups, true), false);
    return t;
}
const VmlTokenizer& textbox_tokenizer()
{
    // Without units, so kinds 11 and 12 are free for groups, and with the hash reader, which
    // mso-next-textbox needs.
    static const VmlTokenizer t(keyword_table(k_textbox_properties, k_textbox_groups, false), true);
    return t;
}

// Reads a number or "auto" with an optional unit at `i`; false (nothing read) otherwise.
bool read_measure(const std::vector<Token>& tokens, std::size_t i, Measure& m)
{
    if (i >= tokens.size())
        return false;
    const Token& t = tokens[i];
    // The result is put together here and copied to m only on success, so a value that cannot be
    // read leaves the caller's measure as it was.
    Measure out;
    if (t.kind == k_auto) {
        out.automatic = true;
    } else if (t.kind == k_number) {
        out.value = t.number.value_or(0);
    } else {
        return false;
    }
    out.unset = false;
    // The unit is optional; without one the measure keeps the unit it has by default.
    if (i + 1 < tokens.size() && tokens[i + 1].kind == k_unit)
        out.unit = tokens[i + 1].value.value_or(0);
    m = out;
    return true;
}

// The comparison is exact, including upper and lower case. A word that is not in the group gives
// nullopt, and the parsers then leave the field unchanged.
std::optional<std::int32_t> group_value(std::span<const Keyword> groups, std::int32_t group, std::u16string_view text)
{
    for (const Keyword& k : groups)
        if (k.kind == group && k.text == text)
            return k.value;
    return std::nullopt;
}

// The reverse of group_value; a code that is not in the group gives an empty text.
std::u16string_view group_text(std::span<const Keyword> groups, std::int32_t group, std::int32_t value)
{
    for (const Keyword& k : groups)
        if (k.kind == group && k.value == value)
            return k.text;
    return {};
}

// Walks the list: a property name at the start or after ";" followed by ":" and its value.
template <class Store>
void walk(const std::vector<Token>& tokens, std::span<const Property> properties, Store store)
{
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        // The semicolon rule tells names from values: in "mso-position-horizontal:left" the word
        // "left" is a property token too, but it follows a colon and is skipped.
        if (tokens[i].kind != k_property || (i > 0 && tokens[i - 1].kind != k_semicolon))
            continue;
        // Requires a token after the colon, so the callbacks may read the one at i + 2 without a
        // check. A name at the end with no value is ignored. In "left:5pt;top:2pt" the values
        // handed over are tokens 2 and 7.
        if (i + 2 >= tokens.size() || tokens[i + 1].kind != k_colon)
            continue;
        // No property has the number -1, so a token without a value matches nothing in the loop.
        std::int32_t number = tokens[i].value.value_or(-1);
        for (const Property& p : properties)
            if (p.number == number)
                store(p, tokens, i + 2);
    }
}

// Widens character by character, which is correct for the plain ASCII that the two formatters pass
// in.
std::u16string ascii(std::string_view s)
{
    return std::u16string(s.begin(), s.end());
}

} // namespace

// Absolute units are converted through 72 points to the inch: 2.54 cm is 72, 1 pc is 12, and 1 px
// is 0.75, from 96 pixels to the inch. Relative units such as em and %, and a number without a
// unit, have no size in points and give nullopt.
std::optional<double> Measure::points() const
{
    if (unset || automatic)
        return std::nullopt;
    switch (unit) {
    case pt:
        return value;
    case in:
        return value * 72;
    case cm:
        return value * 72 / 2.54;
    case mm:
        return value * 72 / 25.4;
    case pc:
        return value * 12;
    case px:
        return value * 0.75;
    default:
        return std::nullopt;
    }
}

std::optional<double> read_number(std::u16string_view text)
{
    return to_double(text);
}

std::u16string format_number(double v)
{
    char buffer[64];
    // uselocale switches the calling thread alone, so other threads keep their locale. The
    // previous one is put back straight after printing.
    locale_t previous = uselocale(c_locale());
    int n = std::snprintf(buffer, sizeof buffer, "%1.2f", v);
    uselocale(previous);
    // The two-decimal form writes out every digit before the point, so a very large number can
    // outgrow the buffer. From 61 such digits on, the text no longer fits and "0.00" is returned
    // instead of a cut number.
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof buffer)
        return u"0.00";
    return ascii(buffer);
}

std::u16string format_general(double v)
{
    char buffer[64];
    locale_t previous = uselocale(c_locale());
    // Six significant digits without trailing zeros, and an exponent for large or small values:
    // 0.5 gives "0.5" and 1234567 gives "1.23457e+06".
    int n = std::snprintf(buffer, sizeof buffer, "%g", v);
    uselocale(previous);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof buffer)
        return u"0";
    return ascii(buffer);
}

// Takes the number at the start and ignores what follows, so "12pt" gives 12 where read_number
// gives nullopt.
std::optional<double> read_leading_number(std::u16string_view text)
{
    std::string narrow;
    for (char16_t ch : text) {
        // Cutting here is enough, because a character outside ASCII could not be part of the
        // number anyway.
        if (ch > 0x7F)
            break;
        narrow.push_back(static_cast<char>(ch));
    }
    char* end = nullptr;
    double v = strtod_l(narrow.c_str(), &end, c_locale());
    // The end pointer has not moved, so there was no number at the start; this covers the empty
    // text too.
    if (end == narrow.c_str())
        return std::nullopt;
    return v;
}

// Appends to the list and does not clear it first, so entries already there stay in front.
void parse_measures(std::u16string_view text, std::vector<Measure>& out)
{
    try {
        std::vector<Token> tokens = measures_tokenizer().run(text);
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            // An entry starts at the first token or after a comma; units and other tokens behind a
            // value are passed over here.
            if (i > 0 && tokens[i - 1].kind != k_comma)
                continue;
            Measure m;
            // An empty or unreadable place becomes a 0 without a unit, so the entries after it
            // keep their position: "10pt,,5" gives 10pt, 0 and 5.
            if (!read_measure(tokens, i, m))
                m = Measure::of(0, Measure::none);
            out.push_back(m);
        }
    } catch (...) {
    }
}

// Fields whose property does not occur keep what the record held before, so a fresh record is
// needed for a clean read. When a property occurs twice, the later readable value wins.
void parse_vml_style(std::u16string_view text, VmlStyleRecord& s)
{
    try {
        std::vector<Token> tokens = style_tokenizer().run(text);
        walk(tokens, k_style_properties, [&](const Property& p, const std::vector<Token>& t, std::size_t v) {
            const Token& value = t[v];
            auto enumeration = [&](std::optional<std::int32_t>& field) {
                if (auto found = group_value(k_style_groups, p.group, value.text))
                    field = found;
            };
            // A unit after the number is ignored for these properties.
            auto number = [&](std::optional<double>& field) {
                if (value.kind == k_number)
                    field = value.number.value_or(0);
            };
            auto measure = [&](Measure& field) { read_measure(t, v, field); };
            // The labels are the numbers from k_style_properties.
            switch (p.number) {
            case 0: enumeration(s.flip); break;
            case 1: measure(s.height); break;
            case 2: measure(s.left); break;
            case 3: measure(s.margin_bottom); break;
            case 4: measure(s.margin_left); break;
            case 5: measure(s.margin_right); break;
            case 6: measure(s.margin_top); break;
            case 7: enumeration(s.position_horizontal); break;
            case 8: enumeration(s.position_horizontal_relative); break;
            case 9: enumeration(s.position_vertical); break;
            case 10: enumeration(s.position_vertical_relative); break;
            case 11: number(s.wrap_distance_bottom); break;
            case 12: number(s.wrap_distance_left); break;
            case 13: number(s.wrap_distance_right); break;
            case 14: number(s.wrap_distance_top); break;
            case 15:
                // The words "true" and "false" are in the group numbered like this kind, with the
                // values 1 and 0; other values leave the field alone.
                if (value.kind == k_boolean)
                    s.wrap_edited = value.value.value_or(0) != 0;
                break;
            case 16: enumeration(s.wrap_style); break;
            case 17: enumeration(s.position); break;
            case 18:
                if (value.kind == k_number) {
                    double degrees = value.number.value_or(0);
                    // The suffix "fd" marks 65536ths of a degree. It is in no keyword table and so
                    // arrives as an identifier: "5898240fd" is 5898240 / 65536 = 90 degrees.
                    if (v + 1 < t.size() && t[v + 1].kind == k_identifier && t[v + 1].text == u"fd")
                        degrees /= 65536.0;
                    // The record holds radians, so 90 degrees is stored as about 1.5708.
                    // print_vml_style converts back.
                    s.rotation = degrees * std::numbers::pi / 180.0;
                }
                break;
            case 19: measure(s.top); break;
            case 20: enumeration(s.visibility); break;
            case 21: measure(s.width); break;
            case 22: measure(s.z_index); break;
            case 23: number(s.width_percent); break;
            case 24: number(s.height_percent); break;
            case 25: enumeration(s.width_relative); break;
            case 26: enumeration(s.height_relative); break;
            default: break;
            }
        });
    } catch (...) {
    }
}

// Works like parse_vml_style, with its own tables and tokenizer, and likewise leaves fields that
// are not mentioned untouched.
void parse_textbox_props(std::u16string_view text, TextboxPropsRecord& r)
{
    try {
        std::vector<Token> tokens = textbox_tokenizer().run(text);
        walk(tokens, k_textbox_properties, [&](const Property& p, const std::vector<Token>& t, std::size_t v) {
            const Token& value = t[v];
            auto enumeration = [&](std::optional<std::int32_t>& field) {
                if (auto found = group_value(k_textbox_groups, p.group, value.text))
                    field = found;
            };
            // Accepts the four words of the boolean group, so "t" and "true" mean the same.
            auto boolean = [&](std::optional<bool>& field) {
                if (value.kind == k_boolean)
                    field = value.value.value_or(0) != 0;
            };
            auto number = [&](std::optional<double>& field) {
                if (value.kind == k_number)
                    field = value.number.value_or(0);
            };
            switch (p.number) {
            case 0: enumeration(r.direction); break;
            case 1: enumeration(r.layout_flow); break;
            case 2: enumeration(r.direction_alt); break;
            case 3: enumeration(r.layout_flow_alt); break;
            case 4: boolean(r.fit_shape_to_text); break;
            case 5: boolean(r.fit_text_to_shape); break;
            case 6:
                // The value must begin with "#"; the text of the single token after it is stored,
                // without the "#" itself. The bounds check is needed because walk vouches only for
                // the token at v.
                if (value.kind == k_hash && v + 1 < t.size())
                    r.next_textbox = t[v + 1].text;
                break;
            case 7: number(r.rotate); break;
            case 8: number(r.text_scale); break;
            case 9: enumeration(r.v_text_anchor); break;
            default: break;
            }
        });
    } catch (...) {
    }
}

// Numbers are written with two decimals, so 12 pt gives "12.00pt". An automatic measure is written
// without number or unit.
std::u16string print_measure(const Measure& m)
{
    if (m.unset)
        return {};
    if (m.automatic)
        return u"auto";
    std::u16string out = format_number(m.value);
    // Unit 0 has no text, and a code outside the table is left out, so just the number remains.
    if (m.unit > 0 && m.unit < static_cast<std::int32_t>(std::size(k_unit_text)))
        out += k_unit_text[m.unit];
    return out;
}

// An unset measure still gets its comma, so the ones after it stay in their places.
std::u16string print_measures(const std::vector<Measure>& list)
{
    std::u16string out;
    for (const Measure& m : list)
        out += print_measure(m) + u",";
    // Removes the comma after the last entry. An empty list has none, and pop_back on an empty
    // string would be undefined.
    if (!out.empty())
        out.pop_back();
    return out;
}

// Writes the properties in a fixed order, whatever their order in the text they were read from.
// Fields that are not set are left out, so an empty record gives an empty text.
std::u16string print_vml_style(const VmlStyleRecord& s)
{
    std::u16string out;
    // Every pair ends with a semicolon, the last one included.
    auto put = [&](std::u16string_view name, std::u16string_view value) {
        out += name;
        out += u":";
        out += value;
        out += u";";
    };
    // The group passed in must be the one k_style_properties gives for the same name; otherwise
    // the code would be turned into a word of another group.
    auto enumeration = [&](std::u16string_view name, std::int32_t group, const std::optional<std::int32_t>& v) {
        if (v)
            put(name, group_text(k_style_groups, group, *v));
    };
    auto measure = [&](std::u16string_view name, const Measure& m) {
        if (!m.unset)
            put(name, print_measure(m));
    };
    auto number = [&](std::u16string_view name, const std::optional<double>& v) {
        if (v)
            put(name, format_number(*v));
    };
    enumeration(u"flip", 13, s.flip);
    measure(u"width", s.width);
    measure(u"height", s.height);
    measure(u"left", s.left);
    measure(u"top", s.top);
    measure(u"margin-bottom", s.margin_bottom);
    measure(u"margin-left", s.margin_left);
    measure(u"margin-right", s.margin_right);
    measure(u"margin-top", s.margin_top);
    enumeration(u"mso-position-horizontal", 14, s.position_horizontal);
    enumeration(u"mso-position-horizontal-relative", 16, s.position_horizontal_relative);
    enumeration(u"mso-position-vertical", 15, s.position_vertical);
    enumeration(u"mso-position-vertical-relative", 17, s.position_vertical_relative);
    number(u"mso-wrap-distance-bottom", s.wrap_distance_bottom);
    number(u"mso-wrap-distance-left", s.wrap_distance_left);
    number(u"mso-wrap-distance-right", s.wrap_distance_right);
    number(u"mso-wrap-distance-top", s.wrap_distance_top);
    if (s.wrap_edited)
        put(u"mso-wrap-edited", *s.wrap_edited ? u"true" : u"false");
    enumeration(u"mso-wrap-style", 19, s.wrap_style);
    enumeration(u"position", 18, s.position);
    // Back from radians to plain degrees: pi / 2 is written as "90.00", and the "fd" form is not
    // used for writing.
    if (s.rotation)
        put(u"rotation", format_number(*s.rotation * 180.0 / std::numbers::pi));
    enumeration(u"visibility", 20, s.visibility);
    measure(u"z-index", s.z_index);
    number(u"mso-width-percent", s.width_percent);
    number(u"mso-height-percent", s.height_percent);
    enumeration(u"mso-width-relative", 21, s.width_relative);
    enumeration(u"mso-height-relative", 22, s.height_relative);
    return out;
}

} // namespace dgxio
