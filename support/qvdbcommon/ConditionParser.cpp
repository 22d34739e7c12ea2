/*
 * Turns a filter or sort text into SQL in a single pass. The lexer cuts the text into tokens, and
 * the parser descends from OR through AND and NOT to a single test, appending SQL as it goes. It
 * looks at one current token and advances past it once it is accepted, so the next method starts
 * on a fresh one. Columns come out quoted in the source's spelling, while literals become question
 * marks whose values are collected in the same order. Partial SQL from a failed parse stays in a
 * local result and never reaches the caller.
 */
#include "support/qvdbcommon/ConditionParser.h"

#include <cstdlib>

namespace qvdb {

namespace {

// Bounds the recursion that "NOT" and "(" cause: 64 nested levels parse and the 65th is refused,
// so a long run of brackets cannot exhaust the stack.
constexpr int kMaxDepth = 64;

enum class Tok { End, Name, Number, Text, Op, LParen, RParen, Comma, Bad };

struct Token {
    Tok kind = Tok::End;
    std::u16string text;
};

// Folds A to Z and nothing else, so an accented letter in a column name must be typed in its exact
// case.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

bool SameWord(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// Everything from 0x80 up counts as a name character, surrogate halves included, so non-Latin
// column names stay in one piece without brackets. A digit cannot start a bare name, because Next
// tries numbers first.
bool IsNameChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c >= 0x80;
}

class Lexer {
public:
    explicit Lexer(std::u16string_view s) : m_s(s) {}
    // Returns the next token and moves past it. At the end of the text it gives End, however often
    // it is called. Bad matches nothing in the grammar, so the parser fails on it without a
    // separate error path.
    Token Next()
    {
        while (m_i < m_s.size() && (m_s[m_i] == u' ' || m_s[m_i] == u'\t' || m_s[m_i] == u'\r' || m_s[m_i] == u'\n'))
            ++m_i;
        Token t;
        if (m_i >= m_s.size())
            return t;
        const char16_t c = m_s[m_i];
        if (c == u'(' || c == u')' || c == u',') {
            ++m_i;
            t.kind = c == u'(' ? Tok::LParen : c == u')' ? Tok::RParen : Tok::Comma;
            return t;
        }
        if (c == u'\'') {
            ++m_i;
            while (m_i < m_s.size()) {
                if (m_s[m_i] == u'\'') {
                    // Two quotes in a row stand for one and the text goes on: 'O''Hara' yields
                    // O'Hara. This look-ahead has to come before the closing case, or the text
                    // would end at the first of the pair.
                    if (m_i + 1 < m_s.size() && m_s[m_i + 1] == u'\'') {
                        t.text += u'\'';
                        m_i += 2;
                        continue;
                    }
                    ++m_i;
                    t.kind = Tok::Text;
                    return t;
                }
                t.text += m_s[m_i++];
            }
            t.kind = Tok::Bad; // an open quote
            return t;
        }
        // Neither form has an escape for its closing character; a name that holds a double quote
        // can be written in square brackets instead.
        if (c == u'[' || c == u'"') {
            const char16_t close = c == u'[' ? u']' : u'"';
            ++m_i;
            while (m_i < m_s.size() && m_s[m_i] != close)
                t.text += m_s[m_i++];
            if (m_i >= m_s.size()) {
                t.kind = Tok::Bad;
                return t;
            }
            ++m_i;
            t.kind = Tok::Name;
            // The mark makes Word fail on the token, so [and] or [desc] can name a column; Column
            // strips it before comparing.
            t.text.insert(t.text.begin(), u'\x01'); // a bracketed name is never a word
            return t;
        }
        // A sign belongs to the number only when a digit follows directly, so -5 is one token
        // while "--" is Bad. Repeated dots are collected here and refused later by Literal.
        if ((c >= u'0' && c <= u'9') || c == u'.' ||
            ((c == u'-' || c == u'+') && m_i + 1 < m_s.size() && m_s[m_i + 1] >= u'0' && m_s[m_i + 1] <= u'9')) {
            t.text += c;
            ++m_i;
            while (m_i < m_s.size() && ((m_s[m_i] >= u'0' && m_s[m_i] <= u'9') || m_s[m_i] == u'.'))
                t.text += m_s[m_i++];
            t.kind = Tok::Number;
            return t;
        }
        if (c == u'=' || c == u'<' || c == u'>' || c == u'!') {
            t.text += c;
            ++m_i;
            if (m_i < m_s.size() && (m_s[m_i] == u'=' || (c == u'<' && m_s[m_i] == u'>')))
                t.text += m_s[m_i++];
            t.kind = t.text == u"!" ? Tok::Bad : Tok::Op;
            return t;
        }
        if (IsNameChar(c)) {
            while (m_i < m_s.size() && IsNameChar(m_s[m_i]))
                t.text += m_s[m_i++];
            t.kind = Tok::Name;
            return t;
        }
        ++m_i;
        t.kind = Tok::Bad; // ';', '-', '/', '*' and the rest have no place here
        return t;
    }

private:
    std::u16string_view m_s;
    size_t m_i = 0;
};

class Parser {
public:
    Parser(std::u16string_view text, const std::vector<std::u16string>& columns) : m_lex(text), m_columns(columns)
    {
        Advance();
    }

    // Requires End after the expression, so that a valid beginning followed by something else, as
    // in "Amount > 1; x", is refused as a whole.
    bool Filter(Condition& out)
    {
        if (!Or(out, 0) || m_tok.kind != Tok::End)
            return false;
        return true;
    }

    // Writes keys until the text ends: "City, amount desc" becomes "City", "Amount" DESC when the
    // columns are City and Amount. An empty text fails, as does a trailing comma, because a column
    // must come first.
    bool Sort(std::u16string& out)
    {
        for (;;) {
            std::u16string col;
            if (!Column(col))
                return false;
            out += QuoteIdentifier(col);
            if (m_tok.kind == Tok::Name && (Word(u"asc") || Word(u"desc"))) {
                out += Word(u"desc") ? u" DESC" : u" ASC";
                Advance();
            }
            if (m_tok.kind == Tok::End)
                return true;
            if (m_tok.kind != Tok::Comma)
                return false;
            out += u", ";
            Advance();
        }
    }

private:
    void Advance() { m_tok = m_lex.Next(); }
    bool Word(std::u16string_view w) const { return m_tok.kind == Tok::Name && SameWord(m_tok.text, w); }

    // Or calls And, which calls Not, so AND binds tighter than OR, as it does in SQL. The output
    // keeps the order and brackets of the input, and the engine therefore groups it the same way.
    bool Or(Condition& out, int depth)
    {
        if (depth > kMaxDepth || !And(out, depth))
            return false;
        while (Word(u"or")) {
            Advance();
            out.sql += u" OR ";
            if (!And(out, depth))
                return false;
        }
        return true;
    }
    bool And(Condition& out, int depth)
    {
        if (!Not(out, depth))
            return false;
        while (Word(u"and")) {
            Advance();
            out.sql += u" AND ";
            if (!Not(out, depth))
                return false;
        }
        return true;
    }
    bool Not(Condition& out, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        if (Word(u"not")) {
            Advance();
            out.sql += u"NOT ";
            // Repeated NOTs recurse as well, so they count towards the same limit as brackets.
            return Not(out, depth + 1);
        }
        if (m_tok.kind == Tok::LParen) {
            Advance();
            out.sql += u"(";
            if (!Or(out, depth + 1) || m_tok.kind != Tok::RParen)
                return false;
            Advance();
            out.sql += u")";
            return true;
        }
        return Test(out);
    }
    // The left side must be a column, which refuses "1 = 1". With a column Amount, "amount >= 10"
    // gives "Amount" >= ? and one parameter, 10.
    bool Test(Condition& out)
    {
        std::u16string col;
        if (!Column(col))
            return false;
        out.sql += QuoteIdentifier(col);
        if (Word(u"is")) {
            Advance();
            out.sql += u" IS ";
            if (Word(u"not")) {
                Advance();
                out.sql += u"NOT ";
            }
            if (!Word(u"null"))
                return false;
            Advance();
            out.sql += u"NULL";
            return true;
        }
        if (Word(u"like")) {
            Advance();
            out.sql += u" LIKE ";
        } else if (m_tok.kind == Tok::Op) {
            out.sql += u" " + (m_tok.text == u"!=" ? std::u16string(u"<>") : m_tok.text) + u" ";
            Advance();
        } else {
            return false;
        }
        return Literal(out);
    }
    bool Literal(Condition& out)
    {
        dao::Value v;
        if (m_tok.kind == Tok::Text) {
            v.v.vt = VT_BSTR;
            v.v.bstrVal = SysAllocStringLen(m_tok.text.data(), UINT(m_tok.text.size()));
        } else if (m_tok.kind == Tok::Number) {
            // The lexer lets nothing but digits, dots and a leading sign into a number, so
            // narrowing to char loses nothing.
            std::string n(m_tok.text.begin(), m_tok.text.end());
            char* end = nullptr;
            const double d = std::strtod(n.c_str(), &end);
            // The whole token must be consumed: for 1.2.3 the conversion stops at the second dot
            // and the filter is refused.
            if (!end || *end != '\0')
                return false;
            v.v.vt = VT_R8;
            v.v.dblVal = d;
        } else {
            return false;
        }
        // The value and its question mark are added together, which keeps the n-th parameter
        // matched to the n-th mark.
        out.params.push_back(v);
        out.sql += u"?";
        Advance();
        return true;
    }
    // A column of the source, by its own spelling.
    bool Column(std::u16string& out)
    {
        if (m_tok.kind != Tok::Name)
            return false;
        std::u16string name = m_tok.text;
        const bool bracketed = !name.empty() && name[0] == u'\x01';
        if (bracketed)
            name.erase(0, 1);
        else if (SameWord(name, u"and") || SameWord(name, u"or") || SameWord(name, u"not"))
            return false;
        for (const auto& c : m_columns) {
            if (SameWord(c, name)) {
                // Hands back the source's spelling instead of the typed one, so the SQL holds a
                // name taken from the column list. The token is consumed on a match alone.
                out = c;
                Advance();
                return true;
            }
        }
        return false;
    }

    Lexer m_lex;
    const std::vector<std::u16string>& m_columns;
    Token m_tok;
};

} // namespace

std::u16string QuoteIdentifier(std::u16string_view name)
{
    std::u16string q = u"\"";
    for (char16_t c : name) {
        if (c == u'"')
            q += u'"';
        q += c;
    }
    return q + u"\"";
}

bool ParseFilter(std::u16string_view text, const std::vector<std::u16string>& columns, Condition& out)
{
    // Parsing fills a local condition because the methods append SQL before they know whether the
    // rest is valid. The parser refers to text and columns without copying them, so both must
    // outlive it.
    Condition c;
    Parser p(text, columns);
    if (!p.Filter(c))
        return false;
    out = std::move(c);
    return true;
}

bool ParseSort(std::u16string_view text, const std::vector<std::u16string>& columns, std::u16string& out)
{
    std::u16string s;
    Parser p(text, columns);
    if (!p.Sort(s))
        return false;
    out = std::move(s);
    return true;
}

} // namespace qvdb
