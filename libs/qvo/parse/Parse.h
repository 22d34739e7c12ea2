// Tokenizer and parser templates over UTF-16 text: a tokenizer runs its recognisers at each
// position (the first that yields a token wins) into a token list that a parser then walks.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvo::parse {

class parse_exception : public std::exception {
public:
    explicit parse_exception(std::string message = {}) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

template <class Ch>
struct C_token {
    std::int32_t kind = 0;
    std::size_t begin = 0; // range of the text in the source
    std::size_t end = 0;
    std::optional<std::int32_t> value; // keywords and integers
    std::optional<double> number;      // numbers
    std::basic_string<Ch> text;
};

// One entry of a literal table: the text, the token kind, whether the token's text is emptied
// (then the token is not kept) and its value.
template <class Ch>
struct C_literal {
    std::basic_string_view<Ch> text;
    std::int32_t kind;
    bool empty_text;
    std::int32_t value;
};

template <class Ch>
class C_base_tokenizer {
public:
    using token = C_token<Ch>;
    using view = std::basic_string_view<Ch>;
    // Tries to read a token at `pos`; true when one was recognised (its `end` past the text).
    using recogniser = std::function<bool(view source, std::size_t pos, token& out)>;

    virtual ~C_base_tokenizer() = default;

    // Throws parse_exception (empty message) where no recogniser yields a token.
    std::vector<token> run(view source) const
    {
        std::vector<token> out;
        std::size_t pos = 0;
        while (pos < source.size()) {
            token t;
            bool found = false;
            for (const recogniser& r : recognisers_) {
                t = token{};
                t.begin = pos;
                if (r(source, pos, t) && t.end > pos) {
                    found = true;
                    break;
                }
            }
            if (!found)
                throw parse_exception();
            pos = t.end;
            if (!t.text.empty())
                out.push_back(std::move(t));
        }
        return out;
    }

    // A run of spaces and tabs.
    static recogniser blanks(std::int32_t kind)
    {
        return [kind](view s, std::size_t pos, token& t) {
            std::size_t e = pos;
            while (e < s.size() && (s[e] == Ch(' ') || s[e] == Ch('\t')))
                ++e;
            return finish(s, pos, e, kind, t);
        };
    }
    // An optional sign and the longest run of decimal digits; a lone sign has value 0.
    static recogniser integer(std::int32_t kind)
    {
        return [kind](view s, std::size_t pos, token& t) {
            std::size_t e = pos;
            bool negative = false;
            if (e < s.size() && (s[e] == Ch('+') || s[e] == Ch('-')))
                negative = s[e++] == Ch('-');
            std::int64_t v = 0;
            std::size_t digits = e;
            while (e < s.size() && s[e] >= Ch('0') && s[e] <= Ch('9')) {
                if (v < 0x7FFFFFFF)
                    v = v * 10 + (s[e] - Ch('0'));
                ++e;
            }
            if (e == pos || (e == digits && e == pos))
                return false;
            if (v > 0x7FFFFFFF)
                v = 0x7FFFFFFF;
            t.value = static_cast<std::int32_t>(negative ? -v : v);
            return finish(s, pos, e, kind, t);
        };
    }
    // The first entry whose whole text the input starts with, compared case-sensitively; the
    // table is expected sorted longest text first.
    static recogniser literals(std::vector<C_literal<Ch>> table)
    {
        return [table = std::move(table)](view s, std::size_t pos, token& t) {
            for (const C_literal<Ch>& l : table) {
                if (!l.text.empty() && s.substr(pos).starts_with(l.text)) {
                    t.value = l.value;
                    finish(s, pos, pos + l.text.size(), l.kind, t);
                    if (l.empty_text)
                        t.text.clear();
                    return true;
                }
            }
            return false;
        };
    }

protected:
    void add(recogniser r) { recognisers_.push_back(std::move(r)); }

    static bool finish(view s, std::size_t pos, std::size_t end, std::int32_t kind, token& t)
    {
        if (end == pos)
            return false;
        t.kind = kind;
        t.begin = pos;
        t.end = end;
        t.text.assign(s.substr(pos, end - pos));
        return true;
    }

private:
    std::vector<recogniser> recognisers_;
};

// A parser makes its tokenizer, runs it over the input and walks the list its own way.
template <class Ch>
class C_base_parser {
public:
    using token = C_token<Ch>;
    virtual ~C_base_parser() = default;

protected:
    std::vector<token> tokens_;
};

} // namespace qvo::parse
