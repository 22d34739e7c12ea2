#include "servers/qvdraw/preset-engine/V12Formula.h"

#include <string>
#include <vector>

namespace qvo::shp::imp {

parse_exception::~parse_exception() = default;

namespace v12::N_fmla {

namespace {

struct op_entry {
    std::string_view word;
    UINT32 code;
    size_t operands;
};

// Looked up by word: split stores the row index and parse_formula sends the code column to the
// builder, so rows may move as long as each keeps its code. The last column is the exact count
// required: "sqrt" takes 1, "pin" 3.
constexpr op_entry kOps[] = {{"*/", 0, 3},  {"+-", 1, 3},  {"+/", 2, 3},  {"?:", 3, 3},   {"abs", 4, 1}, {"at2", 5, 2},
                             {"cat2", 6, 3}, {"cos", 7, 2}, {"max", 8, 2}, {"min", 9, 2},  {"mod", 10, 3}, {"sqrt", 11, 1},
                             {"pin", 12, 3}, {"sat2", 13, 3}, {"sin", 14, 2}, {"tan", 15, 2}};

// The position in this array is the key passed to the builder's builtin, so "3cd4" is 0 and "h" is
// 8; inserting or sorting entries would change the keys of those that follow.
constexpr std::string_view kBuiltins[] = {"3cd4", "3cd8", "5cd8", "7cd8", "b",    "cd2",   "cd4",   "cd8",
                                          "h",    "hc",   "hd2",  "hd3",  "hd4",  "hd5",   "hd6",   "hd8",
                                          "hd10", "l",    "ls",   "r",    "ss",   "ssd2",  "ssd4",  "ssd6",
                                          "ssd8", "ssd16", "ssd32", "t",  "vc",   "w",     "wd2",   "wd3",
                                          "wd4",  "wd5",  "wd6",  "wd8",  "wd10", "wd32"};

enum class kind { op, val, builtin, integer, name };

struct word {
    std::string_view text;
    size_t at;
    kind k;
    INT32 value = 0; // operator index, built-in key or integer
};

bool is_integer(std::string_view w, INT32& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) {
        negative = w[i] == '-';
        ++i;
    }
    // A sign with no digits counts as 0, so a lone "+" is an integer word, while an empty word is
    // not.
    if (i == w.size()) {
        if (i == 0)
            return false;
        value = 0;
        return true;
    }
    for (size_t j = i; j < w.size(); ++j)
        if (w[j] < '0' || w[j] > '9')
            return false;
    // Digits beyond 32 bits keep the low bits, as a 32-bit conversion would.
    UINT32 v = 0;
    for (size_t j = i; j < w.size(); ++j)
        v = v * 10 + UINT32(w[j] - '0');
    // Negation happens in unsigned arithmetic, so "-2147483648" converts without signed overflow.
    value = static_cast<INT32>(negative ? 0u - v : v);
    return true;
}

// The order of the tests decides clashes: operators, val, built-ins, integers, then names, so "t"
// is the built-in and not a guide's name. The words are views into text, which must outlive them.
std::vector<word> split(std::string_view text)
{
    std::vector<word> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        if (i >= text.size())
            break;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        word w{text.substr(start, i - start), start, kind::name};
        bool done = false;
        for (size_t k = 0; k < std::size(kOps) && !done; ++k)
            if (w.text == kOps[k].word) {
                w.k = kind::op;
                w.value = INT32(k);
                done = true;
            }
        if (!done && w.text == "val") {
            w.k = kind::val;
            done = true;
        }
        for (size_t k = 0; k < std::size(kBuiltins) && !done; ++k)
            if (w.text == kBuiltins[k]) {
                w.k = kind::builtin;
                w.value = INT32(k);
                done = true;
            }
        if (!done && is_integer(w.text, w.value))
            w.k = kind::integer;
        out.push_back(w);
    }
    return out;
}

} // namespace

INT32 parse_formula(C_geometry& g, std::string_view text)
{
    if (!g.builder)
        throw parse_exception(std::string(text));
    A_build& b = *g.builder.get();
    const std::vector<word> words = split(text);
    auto rest = [&](const word& w) { return parse_exception(std::string(text.substr(w.at))); };
    auto operand = [&](const word& w) -> INT32 {
        switch (w.k) {
        case kind::integer:
            return INT32(b.add_constant(w.value));
        case kind::name:
            return b.find_name(std::string(w.text));
        case kind::builtin: {
            const INT32 id = b.builtin(w.value);
            b.set_name(id, std::string(w.text));
            return id;
        }
        default:
            throw rest(w);
        }
    };

    INT32 result = -1;
    for (size_t i = 0; i < words.size(); ++i) {
        const word& w = words[i];
        switch (w.k) {
        case kind::op: {
            std::vector<INT32> ops;
            // An operator takes all the words after it as operands; a second operator or a val
            // among them throws in operand, so formulas do not nest.
            for (size_t j = i + 1; j < words.size(); ++j)
                ops.push_back(operand(words[j]));
            const op_entry& e = kOps[w.value];
            if (ops.size() != e.operands)
                throw rest(w);
            // Unused operands become -1, passed on as 0xFFFFFFFF: "sqrt 16" gives the id of 16 and
            // two such fillers.
            while (ops.size() < 3)
                ops.push_back(-1);
            result = INT32(b.add_formula(e.code, UINT32(ops[0]), UINT32(ops[1]), UINT32(ops[2])));
            g.formulas.push_back(result);
            return result;
        }
        // val resolves the one word after it and leaves g.formulas alone, unlike a bare integer.
        case kind::val: {
            if (i + 1 >= words.size())
                throw rest(w);
            const word& next = words[++i];
            if (next.k == kind::integer)
                result = INT32(b.add_constant(next.value));
            else if (next.k == kind::name)
                result = b.find_name(std::string(next.text));
            else if (next.k == kind::builtin)
                result = operand(next); // "val wd4": the preset data writes guides so
            else
                throw rest(next);
            break;
        }
        case kind::integer:
            result = INT32(b.add_constant(w.value));
            g.formulas.push_back(result);
            break;
        case kind::name:
            result = b.find_name(std::string(w.text));
            break;
        case kind::builtin:
            result = b.builtin(w.value);
            b.set_name(result, std::string(w.text));
            break;
        }
    }
    return result;
}

} // namespace v12::N_fmla
} // namespace qvo::shp::imp
