/*
 * Reads the text form of a version-11 shape and turns it into an I_ideal. The work goes in two
 * passes: the whole text becomes a tree of blocks, then the quoted strings inside each block are
 * split again with a token table of their own. The sections fill one C_geometry, whose lists hold
 * calculator ids rather than numbers. References are resolved against those lists as they are
 * read, so adjust values must come before guides, and both before path, sites and handles.
 * Failures throw a parse_exception, mostly with the text from the failing place onward.
 */
#include "servers/qvdraw/preset-engine/V11Shape.h"

#include "servers/qvdraw/preset-engine/Prefactory.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qvo::shp::imp {

namespace {

// Token classes shared by the grammars' tables.
enum token_class : INT32 {
    t_drop,
    t_comma,
    t_semicolon,
    t_at,
    t_hash,
    t_open,
    t_close,
    t_equals,
    t_bool,
    t_keyword,
    t_formula,
    t_command,
    t_builtin,
    t_position,
    t_integer,
    t_identifier,
    t_string,
};

// The offsets count from the start of the text given to tokenize, which for a section is the
// quoted string and not the whole shape. A string token's text leaves out the quotes, while begin
// and end include them.
struct C_token {
    INT32 kind = t_drop;
    size_t begin = 0;
    size_t end = 0;
    std::optional<INT32> value;
    std::string text;
};

// A table row. The value becomes the token's value and is often an index into one of the arrays
// below.
struct entry {
    const char* text;
    INT32 kind;
    bool drop;
    std::optional<INT32> value;
};

void add_line_ends(std::vector<entry>& t)
{
    for (const char* s : {" ", "\t", "\r\n", "\r\n", "\r", "\n"})
        t.push_back({s, t_drop, true, std::nullopt});
}

// The position of a word is its block_code, since block_table stores the array index as the
// token's value: "guide" is at index 2, and so is b_guide. Both lists must change together.
constexpr const char* kBlockKeywords[] = {"shape", "path", "guide",  "adjust", "conn",  "txbox", "handle", "xrange", "yrange",
                                          "pos",   "switch", "name", "limo",   "info",  "cdir",  "polar",  "rrange"};
enum block_code : INT32 { b_shape, b_path, b_guide, b_adjust, b_conn, b_txbox, b_handle, b_xrange, b_yrange, b_pos,
                          b_switch, b_name, b_limo, b_info, b_cdir, b_polar, b_rrange };

struct formula_entry {
    const char* word;
    INT32 code; // -1: "val"
    size_t operands;
};
// Longer words stand before the words they begin with. The tokenizer takes the first row that
// fits, so with "sum" ahead of "sumangle" the rest, "angle", would be left over and fail.
constexpr formula_entry kFormulas[] = {{"val", -1, 1},     {"sumangle", 15, 3}, {"sinatan2", 13, 3}, {"cosatan2", 14, 3},
                                       {"sum", 0, 3},      {"prod", 1, 3},      {"mid", 2, 2},       {"abs", 3, 1},
                                       {"min", 4, 2},      {"max", 5, 2},       {"if", 6, 3},        {"sqrt", 7, 1},
                                       {"mod", 8, 3},      {"sin", 9, 2},       {"cos", 10, 2},      {"tan", 11, 2},
                                       {"atan2", 12, 2},   {"ellipse", 16, 3}};

enum arg_rule { exactly2, pairs, sixes, none, eights, even_min2, any };
struct command_entry {
    const char* word;
    arg_rule rule;
};
// The index in this table is also the code handed to create_draw_cmd, so moving a row changes
// which command is made. "m" is 0 and "nf" is 8.
constexpr command_entry kCommands[] = {{"m", exactly2}, {"l", pairs},  {"c", sixes},  {"x", none},     {"e", none},
                                       {"t", pairs},    {"r", pairs},  {"v", sixes},  {"nf", none},    {"ns", none},
                                       {"ae", sixes},   {"al", sixes}, {"at", eights}, {"ar", eights}, {"wa", eights},
                                       {"wr", eights},  {"qx", pairs}, {"qy", pairs},  {"qb", even_min2}, {"k", any}};

std::vector<entry> head_entries(bool with_refs)
{
    std::vector<entry> t;
    // The block grammar goes without these two signs, so there "@" and "#" are accepted only
    // inside quoted strings.
    if (with_refs) {
        t.push_back({"@", t_at, false, std::nullopt});
        t.push_back({"#", t_hash, false, std::nullopt});
    }
    t.push_back({",", t_comma, false, std::nullopt});
    t.push_back({";", t_semicolon, false, std::nullopt});
    add_line_ends(t);
    return t;
}

const std::vector<entry>& block_table()
{
    static const std::vector<entry> t = [] {
        std::vector<entry> e = head_entries(false);
        e.push_back({"{", t_open, false, std::nullopt});
        e.push_back({"}", t_close, false, std::nullopt});
        e.push_back({"=", t_equals, false, std::nullopt});
        e.push_back({"false", t_bool, false, 0});
        e.push_back({"true", t_bool, false, 1});
        for (INT32 i = 0; i < INT32(std::size(kBlockKeywords)); ++i)
            e.push_back({kBlockKeywords[i], t_keyword, false, i});
        return e;
    }();
    return t;
}

const std::vector<entry>& formula_table()
{
    static const std::vector<entry> t = [] {
        std::vector<entry> e = head_entries(true);
        // The value is the row's index, not its function code; parse_formulas needs the row for
        // the operand count as well.
        for (INT32 i = 0; i < INT32(std::size(kFormulas)); ++i)
            e.push_back({kFormulas[i].word, t_formula, false, i});
        // The values 0 and 1 are the built-in keys that reference passes on to the builder.
        e.push_back({"width", t_builtin, false, 0});
        e.push_back({"height", t_builtin, false, 1});
        return e;
    }();
    return t;
}

const std::vector<entry>& path_table()
{
    static const std::vector<entry> t = [] {
        std::vector<entry> e = head_entries(true);
        for (INT32 i = 0; i < INT32(std::size(kCommands)); ++i)
            e.push_back({kCommands[i].word, t_command, false, i});
        e.push_back({"width", t_builtin, false, 0});
        e.push_back({"height", t_builtin, false, 1});
        return e;
    }();
    return t;
}

const std::vector<entry>& cite_table()
{
    static const std::vector<entry> t = head_entries(true);
    return t;
}

const std::vector<entry>& handle_table()
{
    static const std::vector<entry> t = [] {
        std::vector<entry> e = head_entries(true);
        e.push_back({"false", t_bool, false, 0});
        e.push_back({"true", t_bool, false, 1});
        // The values index kAt in position_value and, with 1 added, give the position type.
        e.push_back({"topLeft", t_position, false, 0});
        e.push_back({"bottomRight", t_position, false, 1});
        e.push_back({"center", t_position, false, 2});
        return e;
    }();
    return t;
}

bool is_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The tokenizer shared by the grammars; blocks add identifiers and quoted strings.
std::vector<C_token> tokenize(std::string_view text, const std::vector<entry>& table, bool block)
{
    std::vector<C_token> out;
    size_t pos = 0;
    while (pos < text.size()) {
        C_token tok;
        tok.begin = pos;
        size_t end = pos;
        bool matched = false;
        // blanks
        while (end < text.size() && (text[end] == ' ' || text[end] == '\t'))
            ++end;
        if (end > pos) {
            pos = end;
            continue;
        }
        // The first row that matches at this place wins, with no test for a word boundary. Packed
        // paths depend on this: "m0,0l5,5" splits into m, 0, comma, 0, l, 5, comma, 5.
        for (const entry& e : table) {
            const std::string_view word(e.text);
            if (text.substr(pos, word.size()) == word) {
                tok.kind = e.kind;
                tok.value = e.value;
                // Empty text marks a token to be thrown away at the end of the loop, which is how
                // line ends vanish.
                tok.text = e.drop ? std::string() : std::string(word);
                end = pos + word.size();
                matched = true;
                break;
            }
        }
        if (!matched) {
            size_t i = pos;
            if (i < text.size() && (text[i] == '+' || text[i] == '-'))
                ++i;
            size_t digits = i;
            while (digits < text.size() && is_digit(text[digits]))
                ++digits;
            // A sign without digits is accepted too and counts as the integer 0.
            if (digits > i || i > pos) {
                UINT32 v = 0;
                // Unsigned arithmetic makes long numbers wrap instead of overflowing: "4294967297"
                // reads as 1. For "-12" the loop gives 12 and the negation below turns it into
                // -12.
                for (size_t j = i; j < digits; ++j)
                    v = v * 10 + UINT32(text[j] - '0');
                if (i > pos && text[pos] == '-')
                    v = 0u - v;
                tok.kind = t_integer;
                tok.value = static_cast<INT32>(v);
                tok.text = std::string(text.substr(pos, digits - pos));
                end = digits;
                matched = true;
            }
        }
        // Tried after the table and the integers, so a keyword is not taken for an identifier.
        if (!matched && block && is_letter(text[pos])) {
            end = pos + 1;
            while (end < text.size() && (is_letter(text[end]) || is_digit(text[end])))
                ++end;
            tok.kind = t_identifier;
            tok.text = std::string(text.substr(pos, end - pos));
            matched = true;
        }
        if (!matched && block && text[pos] == '"') {
            size_t i = pos + 1;
            // A quote after a backslash does not end the string, and the backslash stays in the
            // text. A string that is never closed runs to the end of the input.
            while (i < text.size() && !(text[i] == '"' && text[i - 1] != '\\'))
                ++i;
            tok.kind = t_string;
            tok.text = std::string(text.substr(pos + 1, i - pos - 1));
            end = i < text.size() ? i + 1 : i;
            matched = true;
        }
        if (!matched)
            throw parse_exception(std::string(text.substr(pos)));
        tok.end = end;
        pos = end;
        // Drops line ends, and an empty quoted string as well, so "" leaves no token for the
        // grammars to see.
        if (!tok.text.empty())
            out.push_back(std::move(tok));
    }
    return out;
}

[[noreturn]] void fail_at(std::string_view text, const C_token& t)
{
    // The token must come from this same text, or the offset points elsewhere. An offset at the
    // end gives an empty message.
    throw parse_exception(std::string(text.substr(std::min(t.begin, text.size()))));
}

UINT32 list_id(const std::vector<INT32>& list, INT32 n)
{
    // Past the list: an id outside every calculator, which reads 0.
    if (n < 0 || size_t(n) >= list.size())
        return UINT32(-1);
    return UINT32(list[size_t(n)]);
}

// "#n", "@n", an integer, or (where allowed) width and height; empty when the token is none.
std::optional<INT32> reference(C_geometry& g, const std::vector<C_token>& toks, size_t& i, bool builtins)
{
    // Bound before i moves, so t still names the sign when the list is chosen below. On return i
    // rests on the last token used, and the caller steps past it.
    const C_token& t = toks[i];
    if (t.kind == t_hash || t.kind == t_at) {
        INT32 n = 0;
        if (i + 1 < toks.size()) {
            ++i;
            n = toks[i].value.value_or(0);
        }
        // With adjusts holding the ids 4 and 5, "#1" gives 5. "@n" finds only guides read so far,
        // as the list is still growing while guides are parsed.
        return INT32(list_id(t.kind == t_hash ? g.adjusts : g.formulas, n));
    }
    if (t.kind == t_integer)
        return INT32(g.builder->add_constant(*t.value));
    if (builtins && t.kind == t_builtin)
        return g.builder->builtin(*t.value);
    return std::nullopt;
}

} // namespace

namespace v11 {

namespace N_fmla {

void parse_formulas(C_geometry& g, std::string_view text)
{
    const std::vector<C_token> toks = tokenize(text, formula_table(), false);
    size_t i = 0;
    while (i < toks.size()) {
        // A statement is this token and the operands up to the next function word, so one string
        // may hold several guides. Each statement adds one entry to g.formulas, which keeps the
        // numbering of "@n".
        const C_token& open = toks[i++];
        std::vector<INT32> ops;
        while (i < toks.size() && toks[i].kind != t_formula) {
            std::optional<INT32> id = reference(g, toks, i, true);
            if (!id)
                fail_at(text, toks[i]);
            ops.push_back(*id);
            ++i;
        }
        if (open.kind == t_formula && kFormulas[*open.value].code >= 0) {
            const formula_entry& f = kFormulas[*open.value];
            // The count must match the table exactly; a "mid" with three operands fails here,
            // before the padding below.
            if (ops.size() != f.operands)
                fail_at(text, open);
            // add_formula takes three operand ids, so unused places are filled with -1.
            while (ops.size() < 3)
                ops.push_back(-1);
            g.formulas.push_back(INT32(g.builder->add_formula(UINT32(f.code), UINT32(ops[0]), UINT32(ops[1]),
                                                             UINT32(ops[2]))));
        } else {
            if (ops.empty())
                fail_at(text, open);
            // "val" makes no formula of its own. For "val #0" the list receives the adjust
            // variable's id, so "@n" then reads that variable directly.
            g.formulas.push_back(ops[0]);
        }
    }
}

} // namespace N_fmla

namespace N_path {

namespace {

// Apart from exactly2 and even_min2, the counted rules let 0 arguments pass, because 0 divides
// evenly: "l" alone is accepted, "qb" alone is not.
bool fits(arg_rule rule, size_t n)
{
    switch (rule) {
    case exactly2: return n == 2;
    case pairs: return n % 2 == 0;
    case sixes: return n % 6 == 0;
    case none: return n == 0;
    case eights: return n % 8 == 0;
    case even_min2: return n % 2 == 0 && n >= 2;
    case any: return true;
    }
    return false;
}

} // namespace

void parse_path(C_geometry& g, std::string_view text)
{
    const std::vector<C_token> toks = tokenize(text, path_table(), false);
    std::optional<size_t> pending; // index of the pending command's token
    std::vector<UINT32> args;
    // A command is made only once its arguments are complete, that is, when the next command or
    // the end of the text is reached. Args is emptied so that the next command starts fresh.
    auto finish = [&](size_t at_token) {
        if (!pending)
            return;
        const C_token& cmd = toks[*pending];
        // The error points at the token that ended the argument list, or at the command itself
        // when the text ended first.
        if (!fits(kCommands[*cmd.value].rule, args.size()))
            fail_at(text, at_token < toks.size() ? toks[at_token] : cmd);
        g.commands.push_back(create_draw_cmd(UINT32(*cmd.value), args));
        args.clear();
    };
    for (size_t i = 0; i < toks.size(); ++i) {
        const C_token& t = toks[i];
        if (t.kind == t_command) {
            finish(i);
            pending = i;
            continue;
        }
        if (t.kind == t_comma) {
            // An omitted argument counts as 0. In "m,10800" the comma directly follows the
            // command, so the arguments become 0 and 10800.
            const bool after_gap = i > 0 && (toks[i - 1].kind == t_command || toks[i - 1].kind == t_comma);
            if (after_gap && pending)
                args.push_back(g.builder->add_constant(0));
            // Covers the argument left out before a following command: in "m5,l" the comma
            // supplies the second 0 that "m" needs. In "m,l" both tests add one.
            if (i + 1 < toks.size() && toks[i + 1].kind == t_command && pending)
                args.push_back(g.builder->add_constant(0));
            continue;
        }
        std::optional<INT32> id = reference(g, toks, i, true);
        if (!id)
            fail_at(text, t);
        // Values ahead of the first command are checked for form but belong to no command, so they
        // are not kept.
        if (pending)
            args.push_back(UINT32(*id));
    }
    // No command follows the last one to close it, so this call does.
    finish(toks.size());
}

} // namespace N_path

namespace N_cite {

void parse_points(C_geometry& g, std::string_view text)
{
    const std::vector<C_token> toks = tokenize(text, cite_table(), false);
    std::vector<UINT32> values;
    auto point = [&] {
        // A group with fewer than two values adds no point, and values after the second are
        // ignored. "0,10800;21600,10800" gives two points.
        if (values.size() >= 2)
            g.points.push_back({values[0], values[1]});
        values.clear();
    };
    for (size_t i = 0; i < toks.size(); ++i) {
        const C_token& t = toks[i];
        if (t.kind == t_comma)
            continue;
        if (t.kind == t_semicolon) {
            point();
            continue;
        }
        std::optional<INT32> id = reference(g, toks, i, false);
        if (!id)
            fail_at(text, t);
        values.push_back(UINT32(*id));
    }
    // Closes the last group, which need not end in a semicolon.
    point();
}

} // namespace N_cite

namespace N_handle {

namespace {

// The type is 0 for "#n", 1 to 3 for a named place, 4 for "@n" and 5 for an integer. The other
// fields are calculator ids, with -1 for none.
struct position_record {
    INT32 type = 5;
    INT32 value = -1;
    INT32 minimum = -1;
    INT32 maximum = -1;
};

struct handle_desc {
    bool swap = false;
    bool skip = false;
    position_record x;
    position_record y;
};

// One position value of a "pos" setting, from toks[i]; advances i past it.
position_record position_value(C_geometry& g, const std::vector<C_token>& toks, size_t& i, std::string_view text)
{
    position_record r;
    if (i >= toks.size())
        throw parse_exception(std::string(text.substr(text.size())));
    const C_token& t = toks[i];
    if (t.kind == t_hash) {
        r.type = 0;
        r.value = INT32(list_id(g.adjusts, i + 1 < toks.size() ? toks[++i].value.value_or(0) : 0));
    } else if (t.kind == t_at) {
        r.type = 4;
        r.value = INT32(list_id(g.formulas, i + 1 < toks.size() ? toks[++i].value.value_or(0) : 0));
    } else if (t.kind == t_position) {
        // Indexed by the token's value, so the order must follow handle_table: "center" has value
        // 2, which gives type 3 and a constant of 10800.
        static constexpr double kAt[] = {0, 21600, 10800};
        r.type = 1 + *t.value;
        r.value = INT32(g.builder->add_constant(kAt[*t.value]));
    } else if (t.kind == t_integer) {
        r.type = 5;
        r.value = INT32(g.builder->add_constant(*t.value));
    } else {
        fail_at(text, t);
    }
    ++i;
    // A fixed position is its own lower and upper bound. An adjust value starts with none, and a
    // later range setting may supply them.
    r.minimum = r.maximum = r.value;
    if (r.type == 0)
        r.minimum = r.maximum = -1;
    return r;
}

INT32 bound_value(C_geometry& g, const std::vector<C_token>& toks, size_t& i, std::string_view text)
{
    // The caller must have checked that toks[i] exists. What comes back is an id, so a range can
    // name a guide such as "@3" as well as a number.
    const C_token& t = toks[i];
    std::optional<INT32> id = reference(g, toks, i, false);
    if (!id)
        fail_at(text, t);
    ++i;
    return *id;
}

void make_handle(C_geometry& g, const handle_desc& h)
{
    // A skipped handle leaves no gap in g.handles, so the handles after it move down by one index.
    if (h.skip)
        return;
    auto component = [](const position_record& r) {
        // Only an adjust value, type 0, can be moved by the user; the rest are created as fixed.
        return create_pos_val(r.type != 0, r.type, r.value, r.minimum, r.maximum);
    };
    g.handles.push_back(create_xy_handle(component(h.x), component(h.y), h.swap));
}

} // namespace

void parse_handles(C_geometry& g, const std::vector<C_token>& content, std::string_view whole)
{
    // The handle being collected. It is held back until the next "pos" or the end, because its
    // range and switch settings follow its position.
    std::optional<handle_desc> current;
    size_t i = 0;
    while (i < content.size()) {
        const C_token& key = content[i];
        // Settings come as three tokens, a keyword, an equals sign and a string; read_block has
        // already dropped the separators between them.
        if (key.kind != t_keyword)
            fail_at(whole, key);
        if (i + 1 >= content.size() || content[i + 1].kind != t_equals)
            fail_at(whole, i + 1 < content.size() ? content[i + 1] : key);
        if (i + 2 >= content.size() || content[i + 2].kind != t_string)
            fail_at(whole, i + 2 < content.size() ? content[i + 2] : content[i + 1]);
        const std::string& value = content[i + 2].text;
        const INT32 code = *key.value;
        // From here on content[i - 1] is the value string, which the range error below relies on.
        i += 3;
        if (code == b_pos) {
            if (current)
                make_handle(g, *current);
            current = handle_desc{};
            // For "#0,topLeft", x becomes type 0 with the first adjust value and y a fixed
            // constant 0, so this handle moves only along x.
            const std::vector<C_token> toks = tokenize(value, handle_table(), false);
            size_t k = 0;
            current->x = position_value(g, toks, k, value);
            if (k >= toks.size() || toks[k].kind != t_comma)
                throw parse_exception(value.substr(std::min(k < toks.size() ? toks[k].begin : value.size(), value.size())));
            ++k;
            current->y = position_value(g, toks, k, value);
            // Exactly two values are allowed; a third token group after y is an error.
            if (k < toks.size())
                fail_at(value, toks[k]);
            continue;
        }
        if (!current)
            continue; // settings before the first handle have nothing to apply to
        if (code == b_xrange || code == b_yrange || code == b_rrange) {
            const std::vector<C_token> toks = tokenize(value, handle_table(), false);
            size_t k = 0;
            if (toks.empty())
                throw parse_exception(std::string());
            const INT32 lo = bound_value(g, toks, k, value);
            if (k >= toks.size() || toks[k].kind != t_comma || k + 1 >= toks.size())
                throw parse_exception(std::string(whole.substr(std::min(content[i - 1].end, whole.size()))));
            ++k;
            const INT32 hi = bound_value(g, toks, k, value);
            // Both "yrange" and "rrange" set the bounds of y.
            position_record& r = code == b_xrange ? current->x : current->y;
            r.minimum = lo;
            r.maximum = hi;
        } else if (code == b_switch) {
            const std::vector<C_token> toks = tokenize(value, handle_table(), false);
            // "true" and integers above 0 switch the axes; a string holding just blanks has no
            // tokens and turns the switch off.
            current->swap = !toks.empty() && toks[0].value.value_or(0) > 0;
        } else if (code == b_polar) {
            current->skip = true;
        }
    }
    if (current)
        make_handle(g, *current);
}

} // namespace N_handle

namespace {

// Bounds the recursion of read_block, so deeply nested input ends in a parse_exception instead of
// using up the stack.
constexpr int kMaxNesting = 64;

// Sub-blocks are kept by keyword code, one for each keyword. Contents holds the block's own
// strings, keywords and equals signs.
struct C_block {
    C_token keyword;
    std::optional<C_token> name;
    std::map<INT32, std::unique_ptr<C_block>> sub;
    std::vector<C_token> contents;
};

// Reads a block at toks[i]; empty (i unchanged) when the tokens there start none.
std::unique_ptr<C_block> read_block(const std::vector<C_token>& toks, size_t& i, std::string_view text, int depth)
{
    if (depth > kMaxNesting)
        fail_at(text, toks[i]);
    // Works on a copy of the position, so a failed attempt leaves i as it was. That matters for a
    // setting like pos="...": it starts with a keyword but has no brace, and the caller must then
    // read it as contents.
    size_t k = i;
    if (k >= toks.size() || toks[k].kind != t_keyword)
        return {};
    auto b = std::make_unique<C_block>();
    b->keyword = toks[k++];
    // A shape block needs a name between its keyword and the brace; other blocks have none.
    if (*b->keyword.value == b_shape) {
        if (k >= toks.size() || toks[k].kind != t_identifier)
            return {};
        b->name = toks[k++];
    }
    if (k >= toks.size() || toks[k].kind != t_open)
        return {};
    ++k;
    while (k < toks.size()) {
        // Sub-blocks have to come first and directly after one another. Once contents have begun,
        // an opening brace is an error.
        std::unique_ptr<C_block> sub = read_block(toks, k, text, depth + 1);
        if (!sub)
            break;
        const INT32 code = *sub->keyword.value;
        // A repeated keyword replaces the earlier block.
        b->sub[code] = std::move(sub);
    }
    while (k < toks.size() && toks[k].kind != t_close) {
        const C_token& t = toks[k];
        if (t.kind == t_string || t.kind == t_keyword || t.kind == t_equals)
            b->contents.push_back(t);
        else if (t.kind != t_comma && t.kind != t_semicolon)
            fail_at(text, t);
        ++k;
    }
    // The input may end without the closing brace; the block then counts as complete.
    if (k < toks.size())
        ++k; // the closing brace
    i = k;
    return b;
}

} // namespace

TPtr<I_ideal> parse_shape(std::string_view text)
{
    const std::vector<C_token> toks = tokenize(text, block_table(), true);
    size_t i = 0;
    std::unique_ptr<C_block> outer = toks.empty() ? nullptr : read_block(toks, i, text, 0);
    if (!outer)
        throw parse_exception(std::string(toks.empty() ? text : text.substr(toks[0].begin)));
    // One outer block must use up the whole text.
    if (i < toks.size())
        fail_at(text, toks[i]);

    C_geometry g;
    g.builder = create_build_2003();
    // Runs f on the contents of one direct sub-block, string by string, and does nothing when the
    // block is absent.
    auto each_text = [&](INT32 code, auto&& f) {
        auto it = outer->sub.find(code);
        if (it == outer->sub.end())
            return;
        for (const C_token& t : it->second->contents)
            if (!t.text.empty())
                f(std::string_view(t.text));
    };
    each_text(b_adjust, [&](std::string_view s) {
        for (const C_token& t : tokenize(s, cite_table(), false))
            if (t.kind == t_integer)
                g.adjusts.push_back(INT32(g.builder->add_variable(*t.value)));
    });
    // Guides need the adjust ids from the step above, and the sections below need both lists. In
    // another order the references would miss their entries and read 0.
    each_text(b_guide, [&](std::string_view s) { N_fmla::parse_formulas(g, s); });
    each_text(b_path, [&](std::string_view s) { N_path::parse_path(g, s); });
    each_text(b_conn, [&](std::string_view s) { N_cite::parse_points(g, s); });
    if (auto it = outer->sub.find(b_handle); it != outer->sub.end() && !it->second->contents.empty())
        N_handle::parse_handles(g, it->second->contents, text);
    std::vector<INT32> limo;
    each_text(b_limo, [&](std::string_view s) {
        for (const C_token& t : tokenize(s, cite_table(), false))
            if (t.kind == t_integer)
                limo.push_back(*t.value);
    });
    // The first two integers make the point; with fewer, the shape has none.
    if (limo.size() >= 2) {
        g.limo_set = true;
        g.limo_x = limo[0];
        g.limo_y = limo[1];
    }

    // Requested before compile, so that both ids exist even when no formula or path names width or
    // height.
    const INT32 width = g.builder->builtin(0);
    const INT32 height = g.builder->builtin(1);
    // Without sites of its own a shape gets the middles of its four sides. Their constants go into
    // the builder, so this must also happen before compile.
    if (g.points.empty()) {
        const std::pair<double, double> defaults[] = {{0, 10800}, {21600, 10800}, {10800, 0}, {10800, 21600}};
        for (const auto& [x, y] : defaults)
            g.points.push_back({g.builder->add_constant(x), g.builder->add_constant(y)});
    }
    ideal_record r;
    r.calc = g.builder->compile();
    r.adjusts = g.adjusts;
    r.frame_ids = {width, height};
    r.commands = g.commands;
    r.sites = g.points;
    r.has_limo = g.limo_set;
    r.limo = {g.limo_x, g.limo_y};
    r.handles = g.handles;
    // These variables start at 0 and are set to the full design space. It has to be done before
    // create_ideal, which clones the calculator with its values.
    r.calc->set_value(UINT32(width), 21600);
    r.calc->set_value(UINT32(height), 21600);
    return create_ideal(r);
}

} // namespace v11
} // namespace qvo::shp::imp
