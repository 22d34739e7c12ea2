// VBScript text to the parsed form: a tokenizer over the whole text, then recursive descent
// with bounded nesting, so that no text can exhaust the stack.
#include "platform/activescript/vbs/Ast.h"

#include "platform/win/WString.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qvscript::vbs {
namespace {

constexpr int kMaxDepth = 200;
// Evaluation recurses through the tree: a chain of operators is bounded too.
constexpr int kMaxTreeDepth = 600;

enum class Kw : unsigned char {
    None, And, ByRef, ByVal, Call, Case, Class, Const, Default, Dim, Do, Each, Else, ElseIf, Empty, End, Eqv,
    Erase, Error, Exit, Explicit, False, For, Function, Get, GoTo, If, Imp, In, Is, Let, Loop, Mod, New, Next,
    Not, Nothing, Null, On, Option, Or, Preserve, Private, Property, Public, Randomize, ReDim, Rem, Resume,
    Select, Set, Step, Stop, Sub, Then, To, True, Until, Wend, While, With, Xor,
};

struct KwName {
    const char16_t* name;
    Kw kw;
};
constexpr KwName kKeywords[] = {
    {u"AND", Kw::And}, {u"BYREF", Kw::ByRef}, {u"BYVAL", Kw::ByVal}, {u"CALL", Kw::Call}, {u"CASE", Kw::Case},
    {u"CLASS", Kw::Class}, {u"CONST", Kw::Const}, {u"DEFAULT", Kw::Default}, {u"DIM", Kw::Dim}, {u"DO", Kw::Do},
    {u"EACH", Kw::Each}, {u"ELSE", Kw::Else}, {u"ELSEIF", Kw::ElseIf}, {u"EMPTY", Kw::Empty}, {u"END", Kw::End},
    {u"EQV", Kw::Eqv}, {u"ERASE", Kw::Erase}, {u"ERROR", Kw::Error}, {u"EXIT", Kw::Exit},
    {u"EXPLICIT", Kw::Explicit}, {u"FALSE", Kw::False}, {u"FOR", Kw::For}, {u"FUNCTION", Kw::Function},
    {u"GET", Kw::Get}, {u"GOTO", Kw::GoTo}, {u"IF", Kw::If}, {u"IMP", Kw::Imp}, {u"IN", Kw::In}, {u"IS", Kw::Is},
    {u"LET", Kw::Let}, {u"LOOP", Kw::Loop}, {u"MOD", Kw::Mod}, {u"NEW", Kw::New}, {u"NEXT", Kw::Next},
    {u"NOT", Kw::Not}, {u"NOTHING", Kw::Nothing}, {u"NULL", Kw::Null}, {u"ON", Kw::On}, {u"OPTION", Kw::Option},
    {u"OR", Kw::Or}, {u"PRESERVE", Kw::Preserve}, {u"PRIVATE", Kw::Private}, {u"PROPERTY", Kw::Property},
    {u"PUBLIC", Kw::Public}, {u"RANDOMIZE", Kw::Randomize}, {u"REDIM", Kw::ReDim}, {u"REM", Kw::Rem},
    {u"RESUME", Kw::Resume}, {u"SELECT", Kw::Select}, {u"SET", Kw::Set}, {u"STEP", Kw::Step}, {u"STOP", Kw::Stop},
    {u"SUB", Kw::Sub}, {u"THEN", Kw::Then}, {u"TO", Kw::To}, {u"TRUE", Kw::True}, {u"UNTIL", Kw::Until},
    {u"WEND", Kw::Wend}, {u"WHILE", Kw::While}, {u"WITH", Kw::With}, {u"XOR", Kw::Xor},
};

Kw KeywordOf(const std::u16string& upper)
{
    for (const auto& k : kKeywords)
        if (upper == k.name)
            return k.kw;
    return Kw::None;
}

// Words that never name a variable or procedure.
bool Reserved(Kw kw)
{
    switch (kw) {
    case Kw::None:
    case Kw::Error:
    case Kw::Explicit:
    case Kw::Get:
    case Kw::Property:
    case Kw::Step:
    case Kw::Default:
    case Kw::Preserve:
    case Kw::Randomize:
    case Kw::Stop:
        return false;
    default:
        return true;
    }
}

struct Token {
    enum Type : unsigned char { Eof, Eol, Ident, Number, String, Date, Sym } type = Eof;
    bool colon = false;       // Eol written as ':'
    bool spaceBefore = false; // white space stood right before the token
    Kw kw = Kw::None;
    int line = 0;
    int col = 0;
    std::u16string text;  // identifier as written, string value, symbol
    std::u16string upper; // identifier in upper case
    Var value;            // Number, Date
};

struct Failure {
    SyntaxError err;
};

[[noreturn]] void Fail(int number, int line, int col) { throw Failure{SyntaxError{number, line, col}}; }

bool IsIdentStart(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7); }
bool IsIdentChar(char16_t c) { return IsIdentStart(c) || (c >= u'0' && c <= u'9') || c == u'_'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::u16string Upper(std::u16string_view s)
{
    std::u16string r(s);
    for (auto& c : r)
        c = qvwin::ToUpper(c);
    return r;
}

class Lexer {
public:
    explicit Lexer(std::u16string_view text) : m_s(text) {}

    std::vector<Token> Run()
    {
        std::vector<Token> out;
        bool space = false;
        while (m_i < m_s.size()) {
            char16_t c = m_s[m_i];
            if (c == u' ' || c == u'\t' || c == 0xA0 || c == u'\f' || c == u'\v') {
                ++m_i;
                space = true;
                continue;
            }
            Token t;
            t.line = m_line;
            t.col = int(m_i - m_lineStart);
            t.spaceBefore = space || out.empty() || out.back().type == Token::Eol;
            space = false;
            if (c == u'\r' || c == u'\n') {
                NewLine();
                t.type = Token::Eol;
                out.push_back(std::move(t));
                continue;
            }
            if (c == u'\'') {
                SkipToLineEnd();
                continue;
            }
            if (c == u'_' && ContinuationFollows()) {
                space = true;
                continue;
            }
            if (c == u':') {
                ++m_i;
                t.type = Token::Eol;
                t.colon = true;
                out.push_back(std::move(t));
                continue;
            }
            if (IsIdentStart(c)) {
                size_t b = m_i;
                while (m_i < m_s.size() && IsIdentChar(m_s[m_i]))
                    ++m_i;
                t.type = Token::Ident;
                t.text.assign(m_s.substr(b, m_i - b));
                t.upper = Upper(t.text);
                t.kw = KeywordOf(t.upper);
                // A type-declaration suffix is accepted and dropped (Left$, Mid$).
                if (m_i < m_s.size() && m_s[m_i] == u'$')
                    ++m_i;
                bool statementStart = out.empty() || out.back().type == Token::Eol;
                if (t.kw == Kw::Rem && statementStart) {
                    SkipToLineEnd();
                    continue;
                }
                out.push_back(std::move(t));
                continue;
            }
            if (c == u'[') {
                size_t e = m_s.find(u']', m_i + 1);
                if (e == std::u16string_view::npos || m_s.substr(m_i, e - m_i).find_first_of(u"\r\n") != std::u16string_view::npos)
                    Fail(1002, t.line, t.col);
                t.type = Token::Ident;
                t.text.assign(m_s.substr(m_i + 1, e - m_i - 1));
                t.upper = Upper(t.text);
                m_i = e + 1;
                out.push_back(std::move(t));
                continue;
            }
            if (IsDigit(c) || (c == u'.' && m_i + 1 < m_s.size() && IsDigit(m_s[m_i + 1]) &&
                               (out.empty() || out.back().type != Token::Ident || t.spaceBefore))) {
                LexNumber(t);
                out.push_back(std::move(t));
                continue;
            }
            if (c == u'&' && m_i + 1 < m_s.size() &&
                (m_s[m_i + 1] == u'H' || m_s[m_i + 1] == u'h' || m_s[m_i + 1] == u'O' || m_s[m_i + 1] == u'o')) {
                LexRadix(t);
                out.push_back(std::move(t));
                continue;
            }
            if (c == u'"') {
                LexString(t);
                out.push_back(std::move(t));
                continue;
            }
            if (c == u'#') {
                LexDate(t);
                out.push_back(std::move(t));
                continue;
            }
            t.type = Token::Sym;
            if ((c == u'<' || c == u'>') && m_i + 1 < m_s.size() &&
                (m_s[m_i + 1] == u'=' || (c == u'<' && m_s[m_i + 1] == u'>'))) {
                t.text.assign(m_s.substr(m_i, 2));
                m_i += 2;
            } else if (std::u16string_view(u"+-*/\\^&=<>(),.").find(c) != std::u16string_view::npos) {
                t.text.assign(1, c);
                ++m_i;
            } else {
                Fail(1032, t.line, t.col); // invalid character
            }
            out.push_back(std::move(t));
        }
        Token end;
        end.line = m_line;
        end.col = int(m_i - m_lineStart);
        out.push_back(std::move(end));
        return out;
    }

private:
    void NewLine()
    {
        if (m_s[m_i] == u'\r' && m_i + 1 < m_s.size() && m_s[m_i + 1] == u'\n')
            ++m_i;
        ++m_i;
        ++m_line;
        m_lineStart = m_i;
    }
    void SkipToLineEnd()
    {
        while (m_i < m_s.size() && m_s[m_i] != u'\r' && m_s[m_i] != u'\n')
            ++m_i;
    }
    // "_" then blanks then the end of the line: the statement goes on on the next line.
    bool ContinuationFollows()
    {
        size_t j = m_i + 1;
        while (j < m_s.size() && (m_s[j] == u' ' || m_s[j] == u'\t'))
            ++j;
        if (j < m_s.size() && m_s[j] != u'\r' && m_s[j] != u'\n')
            return false;
        m_i = j;
        if (m_i < m_s.size())
            NewLine();
        return true;
    }
    void LexNumber(Token& t)
    {
        size_t b = m_i;
        bool isFloat = false;
        while (m_i < m_s.size() && IsDigit(m_s[m_i]))
            ++m_i;
        if (m_i < m_s.size() && m_s[m_i] == u'.') {
            isFloat = true;
            ++m_i;
            while (m_i < m_s.size() && IsDigit(m_s[m_i]))
                ++m_i;
        }
        if (m_i < m_s.size() && (m_s[m_i] == u'E' || m_s[m_i] == u'e')) {
            size_t j = m_i + 1;
            if (j < m_s.size() && (m_s[j] == u'+' || m_s[j] == u'-'))
                ++j;
            if (j < m_s.size() && IsDigit(m_s[j])) {
                isFloat = true;
                m_i = j;
                while (m_i < m_s.size() && IsDigit(m_s[m_i]))
                    ++m_i;
            }
        }
        std::string ascii;
        for (size_t k = b; k < m_i; ++k)
            ascii.push_back(char(m_s[k]));
        // A type suffix (#, !, %, &, @) is accepted and dropped.
        if (m_i < m_s.size() && std::u16string_view(u"#!%&@").find(m_s[m_i]) != std::u16string_view::npos &&
            !(m_i + 1 < m_s.size() && IsIdentChar(m_s[m_i + 1])))
            ++m_i;
        double d = std::strtod(ascii.c_str(), nullptr);
        t.type = Token::Number;
        if (!std::isfinite(d))
            Fail(1002, t.line, t.col);
        if (!isFloat && d <= 32767)
            t.value = Var::I2(SHORT(d));
        else if (!isFloat && d <= 2147483647.0)
            t.value = Var::I4(LONG(d));
        else
            t.value = Var::R8(d);
    }
    void LexRadix(Token& t)
    {
        bool hex = m_s[m_i + 1] == u'H' || m_s[m_i + 1] == u'h';
        m_i += 2;
        uint64_t v = 0;
        int digits = 0;
        while (m_i < m_s.size()) {
            char16_t c = m_s[m_i];
            int d;
            if (c >= u'0' && c <= u'9')
                d = c - u'0';
            else if (hex && c >= u'a' && c <= u'f')
                d = c - u'a' + 10;
            else if (hex && c >= u'A' && c <= u'F')
                d = c - u'A' + 10;
            else
                break;
            if (!hex && d > 7)
                break;
            v = v * (hex ? 16 : 8) + uint64_t(d);
            if (v > 0xFFFFFFFFu)
                Fail(1002, t.line, t.col);
            ++digits;
            ++m_i;
        }
        if (!digits)
            Fail(1002, t.line, t.col);
        bool isLong = false;
        if (m_i < m_s.size() && m_s[m_i] == u'&') {
            isLong = true;
            ++m_i;
        }
        t.type = Token::Number;
        if (!isLong && v <= 0xFFFF)
            t.value = Var::I2(SHORT(uint16_t(v)));
        else
            t.value = Var::I4(LONG(uint32_t(v)));
    }
    void LexString(Token& t)
    {
        ++m_i;
        std::u16string s;
        for (;;) {
            if (m_i >= m_s.size() || m_s[m_i] == u'\r' || m_s[m_i] == u'\n')
                Fail(1033, t.line, t.col);
            char16_t c = m_s[m_i++];
            if (c == u'"') {
                if (m_i < m_s.size() && m_s[m_i] == u'"') {
                    s.push_back(u'"');
                    ++m_i;
                    continue;
                }
                break;
            }
            s.push_back(c);
        }
        t.type = Token::String;
        t.text = std::move(s);
    }
    void LexDate(Token& t)
    {
        size_t e = m_i + 1;
        while (e < m_s.size() && m_s[e] != u'#' && m_s[e] != u'\r' && m_s[e] != u'\n')
            ++e;
        if (e >= m_s.size() || m_s[e] != u'#')
            Fail(1002, t.line, t.col);
        std::u16string body(m_s.substr(m_i + 1, e - m_i - 1));
        DATE d = 0;
        if (FAILED(VarDateFromStr(body.c_str(), 0x0409, 0, &d)))
            Fail(1002, t.line, t.col);
        m_i = e + 1;
        t.type = Token::Date;
        t.value = Var::Date(d);
    }

    std::u16string_view m_s;
    size_t m_i = 0;
    int m_line = 0;
    size_t m_lineStart = 0;
};

class Parser {
public:
    explicit Parser(std::vector<Token> toks) : m_t(std::move(toks)) {}

    std::unique_ptr<Unit> ParseUnit()
    {
        auto unit = std::make_unique<Unit>();
        for (;;) {
            SkipEols();
            if (Cur().type == Token::Eof)
                break;
            size_t save = m_p;
            bool visibility = IsKw(Kw::Public) || IsKw(Kw::Private);
            if (visibility)
                ++m_p;
            if (IsKw(Kw::Default))
                ++m_p;
            if (IsKw(Kw::Sub) || IsKw(Kw::Function)) {
                unit->procs.push_back(ParseProc());
                continue;
            }
            if (IsKw(Kw::Property) || IsKw(Kw::Class))
                Fail(1002, Cur().line, Cur().col);
            m_p = save;
            if (IsKw(Kw::Option)) {
                ++m_p;
                if (!IsKw(Kw::Explicit))
                    Fail(1002, Cur().line, Cur().col);
                ++m_p;
                unit->optionExplicit = true;
                EndOfStatement();
                continue;
            }
            auto s = ParseStatement(true);
            if (!s) // a block keyword where a statement belongs
                Fail(1024, Cur().line, Cur().col);
            unit->code.push_back(std::move(s));
        }
        return unit;
    }

    ExprP ParseLoneExpression()
    {
        SkipEols();
        auto e = ParseExpr();
        SkipEols();
        if (Cur().type != Token::Eof)
            Fail(1025, Cur().line, Cur().col);
        return e;
    }

private:
    const Token& Cur() const { return m_t[m_p]; }
    const Token& Peek(size_t n = 1) const { return m_t[std::min(m_p + n, m_t.size() - 1)]; }
    bool IsKw(Kw kw) const { return Cur().type == Token::Ident && Cur().kw == kw; }
    bool IsSym(const char16_t* s) const { return Cur().type == Token::Sym && Cur().text == s; }
    bool AtEnd() const { return Cur().type == Token::Eol || Cur().type == Token::Eof; }
    void SkipEols()
    {
        while (Cur().type == Token::Eol)
            ++m_p;
    }
    void Expect(Kw kw, int number)
    {
        if (!IsKw(kw))
            Fail(number, Cur().line, Cur().col);
        ++m_p;
    }
    void ExpectSym(const char16_t* s, int number)
    {
        if (!IsSym(s))
            Fail(number, Cur().line, Cur().col);
        ++m_p;
    }
    // In a one-line If, "Else" also ends a statement.
    void EndOfStatement()
    {
        if (m_singleLine && IsKw(Kw::Else))
            return;
        if (!AtEnd())
            Fail(1025, Cur().line, Cur().col);
        if (Cur().type == Token::Eol && !(m_singleLine && !Cur().colon))
            ++m_p;
    }
    std::u16string ExpectName()
    {
        if (Cur().type != Token::Ident || Reserved(Cur().kw))
            Fail(1010, Cur().line, Cur().col);
        return m_t[m_p++].text;
    }
    struct DepthGuard {
        explicit DepthGuard(Parser& p) : m_p(p)
        {
            if (++m_p.m_depth > kMaxDepth)
                Fail(1002, p.Cur().line, p.Cur().col);
        }
        ~DepthGuard() { --m_p.m_depth; }
        Parser& m_p;
    };

    std::unique_ptr<Proc> ParseProc()
    {
        auto proc = std::make_unique<Proc>();
        proc->isFunction = IsKw(Kw::Function);
        proc->line = Cur().line;
        ++m_p;
        proc->name = ExpectName();
        proc->upper = Upper(proc->name);
        if (IsSym(u"(")) {
            ++m_p;
            if (!IsSym(u")")) {
                for (;;) {
                    Param p;
                    if (IsKw(Kw::ByVal)) {
                        p.byVal = true;
                        ++m_p;
                    } else if (IsKw(Kw::ByRef)) {
                        ++m_p;
                    }
                    p.name = ExpectName();
                    if (IsSym(u"(")) {
                        ++m_p;
                        ExpectSym(u")", 1006);
                        p.array = true;
                    }
                    proc->params.push_back(std::move(p));
                    if (!IsSym(u","))
                        break;
                    ++m_p;
                }
            }
            ExpectSym(u")", 1006);
        }
        EndOfStatement();
        m_inProc = true;
        proc->body = ParseBlock();
        m_inProc = false;
        Expect(Kw::End, proc->isFunction ? 1015 : 1016);
        Expect(proc->isFunction ? Kw::Function : Kw::Sub, proc->isFunction ? 1015 : 1016);
        EndOfStatement();
        AssignSlots(*proc);
        return proc;
    }

    static void AddLocal(Proc& proc, const std::u16string& name, bool isConst)
    {
        std::u16string up = Upper(name);
        if (proc.locals.count(up))
            return;
        proc.locals[up] = proc.slotCount++;
        proc.localConst.push_back(isConst);
    }
    static void CollectLocals(Proc& proc, const Block& block)
    {
        for (const auto& s : block) {
            if (s->kind == Stmt::Dim || s->kind == Stmt::ReDim || s->kind == Stmt::Const)
                for (const auto& v : s->vars)
                    AddLocal(proc, v.name, s->kind == Stmt::Const);
            CollectLocals(proc, s->body);
            CollectLocals(proc, s->elseBody);
            for (const auto& e : s->elseIfs)
                CollectLocals(proc, e.second);
            for (const auto& c : s->cases)
                CollectLocals(proc, c.body);
        }
    }
    static void AssignSlots(Proc& proc)
    {
        for (const auto& p : proc.params) {
            if (proc.locals.count(Upper(p.name)))
                Fail(1041, proc.line, 0);
            AddLocal(proc, p.name, false);
        }
        if (proc.isFunction) {
            proc.resultSlot = proc.slotCount;
            proc.locals[proc.upper] = proc.slotCount++;
            proc.localConst.push_back(false);
        }
        CollectLocals(proc, proc.body);
    }

    // Statements up to a block keyword (End, Else, ElseIf, Next, Loop, Wend, Case) or the end.
    Block ParseBlock()
    {
        DepthGuard guard(*this);
        Block block;
        for (;;) {
            SkipEols();
            if (Cur().type == Token::Eof)
                return block;
            auto s = ParseStatement(false);
            if (!s)
                return block;
            block.push_back(std::move(s));
        }
    }

    std::unique_ptr<Stmt> NewStmt(Stmt::Kind kind)
    {
        auto s = std::make_unique<Stmt>();
        s->kind = kind;
        s->line = Cur().line;
        s->col = Cur().col;
        return s;
    }

    // Null at a block keyword (the caller decides).
    std::unique_ptr<Stmt> ParseStatement(bool global)
    {
        const Token& t = Cur();
        if (t.type == Token::Ident) {
            switch (t.kw) {
            case Kw::End:
            case Kw::Else:
            case Kw::ElseIf:
            case Kw::Next:
            case Kw::Loop:
            case Kw::Wend:
            case Kw::Case:
                return nullptr;
            case Kw::Dim:
                return ParseDim();
            case Kw::Public:
            case Kw::Private:
                if (!global)
                    Fail(1024, t.line, t.col);
                if (Peek().type == Token::Ident && Peek().kw == Kw::Const) {
                    ++m_p;
                    return ParseConst();
                }
                return ParseDim();
            case Kw::ReDim:
                return ParseReDim();
            case Kw::Const:
                return ParseConst();
            case Kw::If:
                return ParseIf();
            case Kw::Select:
                return ParseSelect();
            case Kw::For:
                return ParseFor();
            case Kw::Do:
                return ParseDo();
            case Kw::While:
                return ParseWhile();
            case Kw::With:
                return ParseWith();
            case Kw::Exit:
                return ParseExit();
            case Kw::On:
                return ParseOnError();
            case Kw::Set: {
                auto s = NewStmt(Stmt::Set);
                ++m_p;
                s->target = ParseTarget();
                ExpectSym(u"=", 1011);
                s->value = ParseExpr();
                EndOfStatement();
                return s;
            }
            case Kw::Let:
                ++m_p;
                return ParseAssignOrCall(true);
            case Kw::Call: {
                auto s = NewStmt(Stmt::Call);
                ++m_p;
                s->target = ParsePostfix(false);
                EndOfStatement();
                return s;
            }
            case Kw::Erase: {
                auto s = NewStmt(Stmt::Erase);
                ++m_p;
                for (;;) {
                    DimVar v;
                    v.line = Cur().line;
                    v.col = Cur().col;
                    v.name = ExpectName();
                    s->vars.push_back(std::move(v));
                    if (!IsSym(u","))
                        break;
                    ++m_p;
                }
                EndOfStatement();
                return s;
            }
            case Kw::Randomize: {
                auto s = NewStmt(Stmt::Randomize);
                ++m_p;
                if (!AtEnd() && !(m_singleLine && IsKw(Kw::Else)))
                    s->value = ParseExpr();
                EndOfStatement();
                return s;
            }
            case Kw::Stop: {
                auto s = NewStmt(Stmt::Nop);
                ++m_p;
                EndOfStatement();
                return s;
            }
            case Kw::Sub:
            case Kw::Function:
            case Kw::Property:
            case Kw::Class:
            case Kw::Option:
                Fail(1002, t.line, t.col);
            default:
                break;
            }
        }
        return ParseAssignOrCall(false);
    }

    std::unique_ptr<Stmt> ParseDim()
    {
        auto s = NewStmt(Stmt::Dim);
        ++m_p;
        for (;;) {
            DimVar v;
            v.line = Cur().line;
            v.col = Cur().col;
            v.name = ExpectName();
            if (IsSym(u"(")) {
                ++m_p;
                if (IsSym(u")")) {
                    v.dynamic = true;
                } else {
                    for (;;) {
                        v.bounds.push_back(ParseExpr());
                        if (!IsSym(u","))
                            break;
                        ++m_p;
                    }
                }
                ExpectSym(u")", 1006);
            }
            s->vars.push_back(std::move(v));
            if (!IsSym(u","))
                break;
            ++m_p;
        }
        EndOfStatement();
        return s;
    }

    std::unique_ptr<Stmt> ParseReDim()
    {
        auto s = NewStmt(Stmt::ReDim);
        ++m_p;
        if (IsKw(Kw::Preserve)) {
            s->preserve = true;
            ++m_p;
        }
        for (;;) {
            DimVar v;
            v.line = Cur().line;
            v.col = Cur().col;
            v.name = ExpectName();
            ExpectSym(u"(", 1005);
            for (;;) {
                v.bounds.push_back(ParseExpr());
                if (!IsSym(u","))
                    break;
                ++m_p;
            }
            ExpectSym(u")", 1006);
            s->vars.push_back(std::move(v));
            if (!IsSym(u","))
                break;
            ++m_p;
        }
        EndOfStatement();
        return s;
    }

    std::unique_ptr<Stmt> ParseConst()
    {
        auto s = NewStmt(Stmt::Const);
        ++m_p;
        for (;;) {
            DimVar v;
            v.line = Cur().line;
            v.col = Cur().col;
            v.name = ExpectName();
            ExpectSym(u"=", 1011);
            v.bounds.push_back(ParseExpr());
            s->vars.push_back(std::move(v));
            if (!IsSym(u","))
                break;
            ++m_p;
        }
        EndOfStatement();
        return s;
    }

    std::unique_ptr<Stmt> ParseIf()
    {
        auto s = NewStmt(Stmt::If);
        ++m_p;
        s->value = ParseExpr();
        Expect(Kw::Then, 1017);
        if (Cur().type != Token::Eol || Cur().colon) {
            // One line: statements separated by ':' up to the line end, an optional Else part.
            bool outer = m_singleLine;
            m_singleLine = true;
            if (Cur().type == Token::Eol)
                ++m_p;
            ParseLineStatements(s->body);
            if (IsKw(Kw::Else)) {
                ++m_p;
                s->hasElse = true;
                ParseLineStatements(s->elseBody);
            }
            if (IsKw(Kw::End) && Peek().type == Token::Ident && Peek().kw == Kw::If) {
                m_p += 2;
            }
            m_singleLine = outer;
            if (!AtEnd())
                Fail(1025, Cur().line, Cur().col);
            if (!m_singleLine && Cur().type == Token::Eol)
                ++m_p;
            return s;
        }
        s->body = ParseBlock();
        for (;;) {
            if (IsKw(Kw::ElseIf)) {
                ++m_p;
                auto cond = ParseExpr();
                Expect(Kw::Then, 1017);
                EndOfStatement();
                s->elseIfs.emplace_back(std::move(cond), ParseBlock());
                continue;
            }
            if (IsKw(Kw::Else)) {
                ++m_p;
                s->hasElse = true;
                if (Cur().type == Token::Eol)
                    ++m_p;
                s->elseBody = ParseBlock();
                continue;
            }
            break;
        }
        Expect(Kw::End, 1014);
        Expect(Kw::If, 1012);
        EndOfStatement();
        return s;
    }

    void ParseLineStatements(Block& block)
    {
        while (!AtEnd() || (Cur().type == Token::Eol && Cur().colon)) {
            if (Cur().type == Token::Eol) {
                ++m_p;
                continue;
            }
            if (IsKw(Kw::Else) || (IsKw(Kw::End) && Peek().type == Token::Ident && Peek().kw == Kw::If))
                return;
            auto st = ParseStatement(false);
            if (!st)
                Fail(1024, Cur().line, Cur().col);
            block.push_back(std::move(st));
        }
    }

    std::unique_ptr<Stmt> ParseSelect()
    {
        auto s = NewStmt(Stmt::Select);
        ++m_p;
        Expect(Kw::Case, 1021);
        s->value = ParseExpr();
        EndOfStatement();
        SkipEols();
        while (IsKw(Kw::Case)) {
            ++m_p;
            CaseClause c;
            if (IsKw(Kw::Else)) {
                ++m_p;
            } else {
                for (;;) {
                    c.values.push_back(ParseExpr());
                    if (!IsSym(u","))
                        break;
                    ++m_p;
                }
            }
            if (Cur().type == Token::Eol)
                ++m_p;
            c.body = ParseBlock();
            bool isElse = c.values.empty();
            s->cases.push_back(std::move(c));
            if (isElse)
                break;
        }
        Expect(Kw::End, 1014);
        Expect(Kw::Select, 1022);
        EndOfStatement();
        return s;
    }

    std::unique_ptr<Stmt> ParseFor()
    {
        int line = Cur().line, col = Cur().col;
        ++m_p;
        std::unique_ptr<Stmt> s;
        if (IsKw(Kw::Each)) {
            ++m_p;
            s = std::make_unique<Stmt>();
            s->kind = Stmt::ForEach;
            s->target = NameExpr();
            Expect(Kw::In, 1046);
            s->value = ParseExpr();
        } else {
            s = std::make_unique<Stmt>();
            s->kind = Stmt::For;
            s->target = NameExpr();
            ExpectSym(u"=", 1011);
            s->value = ParseExpr();
            Expect(Kw::To, 1013);
            s->to = ParseExpr();
            if (IsKw(Kw::Step)) {
                ++m_p;
                s->step = ParseExpr();
            }
        }
        s->line = line;
        s->col = col;
        EndOfStatement();
        s->body = ParseBlock();
        Expect(Kw::Next, 1020);
        if (Cur().type == Token::Ident && !Reserved(Cur().kw))
            ++m_p;
        EndOfStatement();
        return s;
    }

    std::unique_ptr<Stmt> ParseDo()
    {
        auto s = NewStmt(Stmt::Do);
        ++m_p;
        if (IsKw(Kw::While) || IsKw(Kw::Until)) {
            s->doPre = true;
            s->doUntil = IsKw(Kw::Until);
            ++m_p;
            s->value = ParseExpr();
        }
        EndOfStatement();
        s->body = ParseBlock();
        Expect(Kw::Loop, 1019);
        if (!s->doPre && (IsKw(Kw::While) || IsKw(Kw::Until))) {
            s->doUntil = IsKw(Kw::Until);
            ++m_p;
            s->value = ParseExpr();
        }
        EndOfStatement();
        return s;
    }

    std::unique_ptr<Stmt> ParseWhile()
    {
        auto s = NewStmt(Stmt::While);
        ++m_p;
        s->value = ParseExpr();
        EndOfStatement();
        s->body = ParseBlock();
        Expect(Kw::Wend, 1018);
        EndOfStatement();
        return s;
    }

    std::unique_ptr<Stmt> ParseWith()
    {
        auto s = NewStmt(Stmt::With);
        ++m_p;
        s->value = ParseExpr();
        EndOfStatement();
        s->body = ParseBlock();
        Expect(Kw::End, 1014);
        Expect(Kw::With, 1002);
        EndOfStatement();
        return s;
    }

    std::unique_ptr<Stmt> ParseExit()
    {
        auto s = NewStmt(Stmt::ExitFor);
        ++m_p;
        if (IsKw(Kw::For))
            s->kind = Stmt::ExitFor;
        else if (IsKw(Kw::Do))
            s->kind = Stmt::ExitDo;
        else if (IsKw(Kw::Sub) && m_inProc)
            s->kind = Stmt::ExitSub;
        else if (IsKw(Kw::Function) && m_inProc)
            s->kind = Stmt::ExitFunction;
        else
            Fail(1002, Cur().line, Cur().col);
        ++m_p;
        EndOfStatement();
        return s;
    }

    std::unique_ptr<Stmt> ParseOnError()
    {
        auto s = NewStmt(Stmt::OnErrorResume);
        ++m_p;
        Expect(Kw::Error, 1002);
        if (IsKw(Kw::Resume)) {
            ++m_p;
            Expect(Kw::Next, 1002);
        } else if (IsKw(Kw::GoTo)) {
            ++m_p;
            if (Cur().type != Token::Number || Cur().value.vt() != VT_I2 || Cur().value.v().iVal != 0)
                Fail(1002, Cur().line, Cur().col);
            ++m_p;
            s->kind = Stmt::OnErrorGoto0;
        } else {
            Fail(1002, Cur().line, Cur().col);
        }
        EndOfStatement();
        return s;
    }

    ExprP NameExpr()
    {
        auto e = std::make_unique<Expr>();
        e->kind = Expr::Name;
        e->line = Cur().line;
        e->col = Cur().col;
        e->name = ExpectName();
        e->upper = Upper(e->name);
        return e;
    }

    // The left side of an assignment: a name, a member or an indexed one.
    ExprP ParseTarget()
    {
        auto e = ParsePostfix(false);
        if (e->kind != Expr::Name && e->kind != Expr::Member && e->kind != Expr::Call)
            Fail(1002, e->line, e->col);
        return e;
    }

    std::unique_ptr<Stmt> ParseAssignOrCall(bool mustAssign)
    {
        int line = Cur().line, col = Cur().col;
        auto target = ParsePostfix(true);
        if (IsSym(u"=")) {
            if (target->kind != Expr::Name && target->kind != Expr::Member && target->kind != Expr::Call)
                Fail(1002, line, col);
            ++m_p;
            auto s = std::make_unique<Stmt>();
            s->kind = Stmt::Assign;
            s->line = line;
            s->col = col;
            s->target = std::move(target);
            s->value = ParseExpr();
            EndOfStatement();
            return s;
        }
        if (mustAssign)
            Fail(1011, Cur().line, Cur().col);
        if (target->kind != Expr::Name && target->kind != Expr::Member && target->kind != Expr::Call)
            Fail(1024, line, col);
        auto s = std::make_unique<Stmt>();
        s->kind = Stmt::Call;
        s->line = line;
        s->col = col;
        if (AtEnd() || (m_singleLine && IsKw(Kw::Else))) {
            s->target = std::move(target);
        } else {
            // Arguments without parentheses: Foo a, b / obj.Method (x), , y
            auto call = std::make_unique<Expr>();
            call->kind = Expr::Call;
            call->line = line;
            call->col = col;
            call->a = std::move(target);
            for (;;) {
                if (IsSym(u",")) {
                    call->args.push_back(nullptr);
                    ++m_p;
                    continue;
                }
                call->args.push_back(ParseExpr());
                if (!IsSym(u","))
                    break;
                ++m_p;
                if (AtEnd())
                    call->args.push_back(nullptr);
            }
            s->target = std::move(call);
        }
        EndOfStatement();
        return s;
    }

    // ---- expressions ----
    ExprP Binary(Op op, ExprP l, ExprP r, int line, int col)
    {
        auto e = std::make_unique<Expr>();
        e->kind = Expr::Binary;
        e->op = op;
        e->line = line;
        e->col = col;
        e->depth = std::max(l ? l->depth : 0, r ? r->depth : 0) + 1;
        if (e->depth > kMaxTreeDepth)
            Fail(1002, line, col);
        e->a = std::move(l);
        e->b = std::move(r);
        return e;
    }
    ExprP Unary(Op op, ExprP x, int line, int col)
    {
        auto e = std::make_unique<Expr>();
        e->kind = Expr::Unary;
        e->op = op;
        e->line = line;
        e->col = col;
        e->depth = (x ? x->depth : 0) + 1;
        if (e->depth > kMaxTreeDepth)
            Fail(1002, line, col);
        e->a = std::move(x);
        return e;
    }

    ExprP ParseExpr()
    {
        DepthGuard guard(*this);
        return ParseImp();
    }
    template <class Next>
    ExprP LeftAssoc(Next next, std::initializer_list<std::pair<Kw, Op>> kws)
    {
        auto l = (this->*next)();
        for (;;) {
            bool matched = false;
            for (auto [kw, op] : kws) {
                if (IsKw(kw)) {
                    int line = Cur().line, col = Cur().col;
                    ++m_p;
                    l = Binary(op, std::move(l), (this->*next)(), line, col);
                    matched = true;
                    break;
                }
            }
            if (!matched)
                return l;
        }
    }
    ExprP ParseImp() { return LeftAssoc(&Parser::ParseEqv, {{Kw::Imp, Op::Imp}}); }
    ExprP ParseEqv() { return LeftAssoc(&Parser::ParseXor, {{Kw::Eqv, Op::Eqv}}); }
    ExprP ParseXor() { return LeftAssoc(&Parser::ParseOr, {{Kw::Xor, Op::Xor}}); }
    ExprP ParseOr() { return LeftAssoc(&Parser::ParseAnd, {{Kw::Or, Op::Or}}); }
    ExprP ParseAnd() { return LeftAssoc(&Parser::ParseNot, {{Kw::And, Op::And}}); }
    ExprP ParseNot()
    {
        if (IsKw(Kw::Not)) {
            DepthGuard guard(*this);
            int line = Cur().line, col = Cur().col;
            ++m_p;
            return Unary(Op::Not, ParseNot(), line, col);
        }
        return ParseCompare();
    }
    ExprP ParseCompare()
    {
        auto l = ParseConcat();
        for (;;) {
            int line = Cur().line, col = Cur().col;
            Op op;
            if (IsSym(u"="))
                op = Op::Eq;
            else if (IsSym(u"<>"))
                op = Op::Ne;
            else if (IsSym(u"<"))
                op = Op::Lt;
            else if (IsSym(u">"))
                op = Op::Gt;
            else if (IsSym(u"<="))
                op = Op::Le;
            else if (IsSym(u">="))
                op = Op::Ge;
            else if (IsKw(Kw::Is))
                op = Op::Is;
            else
                return l;
            ++m_p;
            l = Binary(op, std::move(l), ParseConcat(), line, col);
        }
    }
    ExprP ParseConcat()
    {
        auto l = ParseAdd();
        while (IsSym(u"&")) {
            int line = Cur().line, col = Cur().col;
            ++m_p;
            l = Binary(Op::Concat, std::move(l), ParseAdd(), line, col);
        }
        return l;
    }
    ExprP ParseAdd()
    {
        auto l = ParseMod();
        while (IsSym(u"+") || IsSym(u"-")) {
            Op op = IsSym(u"+") ? Op::Add : Op::Sub;
            int line = Cur().line, col = Cur().col;
            ++m_p;
            l = Binary(op, std::move(l), ParseMod(), line, col);
        }
        return l;
    }
    ExprP ParseMod() { return LeftAssoc(&Parser::ParseIntDiv, {{Kw::Mod, Op::Mod}}); }
    ExprP ParseIntDiv()
    {
        auto l = ParseMul();
        while (IsSym(u"\\")) {
            int line = Cur().line, col = Cur().col;
            ++m_p;
            l = Binary(Op::IntDiv, std::move(l), ParseMul(), line, col);
        }
        return l;
    }
    ExprP ParseMul()
    {
        auto l = ParseUnary();
        while (IsSym(u"*") || IsSym(u"/")) {
            Op op = IsSym(u"*") ? Op::Mul : Op::Div;
            int line = Cur().line, col = Cur().col;
            ++m_p;
            l = Binary(op, std::move(l), ParseUnary(), line, col);
        }
        return l;
    }
    ExprP ParseUnary()
    {
        if (IsSym(u"-") || IsSym(u"+")) {
            DepthGuard guard(*this);
            Op op = IsSym(u"-") ? Op::Neg : Op::Plus;
            int line = Cur().line, col = Cur().col;
            ++m_p;
            return Unary(op, ParseUnary(), line, col);
        }
        return ParsePow();
    }
    ExprP ParsePowOperand()
    {
        if (IsSym(u"-") || IsSym(u"+")) {
            DepthGuard guard(*this);
            Op op = IsSym(u"-") ? Op::Neg : Op::Plus;
            int line = Cur().line, col = Cur().col;
            ++m_p;
            return Unary(op, ParsePowOperand(), line, col);
        }
        return ParsePostfix(false);
    }
    ExprP ParsePow()
    {
        auto l = ParsePostfix(false);
        while (IsSym(u"^")) {
            int line = Cur().line, col = Cur().col;
            ++m_p;
            l = Binary(Op::Pow, std::move(l), ParsePowOperand(), line, col);
        }
        return l;
    }

    ExprP ParseArgs(ExprP target)
    {
        auto call = std::make_unique<Expr>();
        call->kind = Expr::Call;
        call->line = target->line;
        call->col = target->col;
        call->argParens = true;
        call->a = std::move(target);
        ++m_p; // (
        if (!IsSym(u")")) {
            for (;;) {
                if (IsSym(u",")) {
                    call->args.push_back(nullptr);
                    ++m_p;
                    if (IsSym(u")")) {
                        call->args.push_back(nullptr);
                        break;
                    }
                    continue;
                }
                call->args.push_back(ParseExpr());
                if (!IsSym(u","))
                    break;
                ++m_p;
                if (IsSym(u")"))
                    call->args.push_back(nullptr);
            }
        }
        ExpectSym(u")", 1006);
        for (const auto& arg : call->args)
            call->depth = std::max(call->depth, arg ? arg->depth + 1 : 1);
        call->depth = std::max(call->depth, call->a->depth + 1);
        if (call->depth > kMaxTreeDepth)
            Fail(1002, call->line, call->col);
        return call;
    }

    // A primary with its members and argument lists. At a statement start (statement set),
    // "(" after white space opens the first argument, not an argument list: Foo (a), b.
    ExprP ParsePostfix(bool statement)
    {
        DepthGuard guard(*this);
        ExprP e = ParsePrimary();
        for (;;) {
            if (IsSym(u".") && !Cur().spaceBefore) {
                ++m_p;
                auto m = std::make_unique<Expr>();
                m->kind = Expr::Member;
                m->line = Cur().line;
                m->col = Cur().col;
                if (Cur().type != Token::Ident)
                    Fail(1010, Cur().line, Cur().col);
                m->name = Cur().text;
                m->upper = Cur().upper;
                ++m_p;
                m->depth = e->depth + 1;
                if (m->depth > kMaxTreeDepth)
                    Fail(1002, m->line, m->col);
                m->a = std::move(e);
                e = std::move(m);
                continue;
            }
            if (IsSym(u"(") && (e->kind == Expr::Name || e->kind == Expr::Member || e->kind == Expr::Call ||
                                e->kind == Expr::WithObject)) {
                if (statement && Cur().spaceBefore && e->kind != Expr::Call) {
                    // Foo (x) and Foo (x), y: the parentheses belong to the first argument.
                    return e;
                }
                e = ParseArgs(std::move(e));
                continue;
            }
            return e;
        }
    }

    ExprP ParsePrimary()
    {
        const Token& t = Cur();
        auto e = std::make_unique<Expr>();
        e->line = t.line;
        e->col = t.col;
        switch (t.type) {
        case Token::Number:
        case Token::Date:
            e->kind = Expr::Literal;
            e->value = t.value;
            ++m_p;
            return e;
        case Token::String:
            e->kind = Expr::Literal;
            e->value = Var::Str(t.text);
            ++m_p;
            return e;
        case Token::Sym:
            if (t.text == u"(") {
                ++m_p;
                auto inner = ParseExpr();
                ExpectSym(u")", 1006);
                inner->paren = true;
                return inner;
            }
            if (t.text == u".") {
                // A member of the With object.
                ++m_p;
                if (Cur().type != Token::Ident)
                    Fail(1010, Cur().line, Cur().col);
                e->kind = Expr::Member;
                e->name = Cur().text;
                e->upper = Cur().upper;
                ++m_p;
                return e;
            }
            Fail(1023, t.line, t.col);
        case Token::Ident:
            switch (t.kw) {
            case Kw::True:
            case Kw::False:
                e->kind = Expr::Literal;
                e->value = Var::Bool(t.kw == Kw::True);
                ++m_p;
                return e;
            case Kw::Empty:
                e->kind = Expr::Literal;
                ++m_p;
                return e;
            case Kw::Null:
                e->kind = Expr::Literal;
                e->value = Var::Null();
                ++m_p;
                return e;
            case Kw::Nothing:
                e->kind = Expr::Nothing;
                ++m_p;
                return e;
            case Kw::New:
                Fail(1002, t.line, t.col);
            default:
                break;
            }
            if (Reserved(t.kw))
                Fail(1023, t.line, t.col);
            e->kind = Expr::Name;
            e->name = t.text;
            e->upper = t.upper;
            ++m_p;
            return e;
        default:
            Fail(1023, t.line, t.col);
        }
    }

    std::vector<Token> m_t;
    size_t m_p = 0;
    int m_depth = 0;
    bool m_inProc = false;
    bool m_singleLine = false;
};

} // namespace

std::unique_ptr<Unit> Parse(std::u16string_view text, bool expression, SyntaxError& err)
{
    try {
        Lexer lexer(text);
        Parser parser(lexer.Run());
        std::unique_ptr<Unit> unit;
        if (expression) {
            unit = std::make_unique<Unit>();
            unit->expression = true;
            unit->expr = parser.ParseLoneExpression();
        } else {
            unit = parser.ParseUnit();
        }
        unit->text.assign(text);
        size_t b = 0;
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == u'\n' || text[i] == u'\r') {
                unit->lines.emplace_back(text.substr(b, i - b));
                if (i < text.size() && text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                    ++i;
                b = i + 1;
            }
        }
        return unit;
    } catch (const Failure& f) {
        err = f.err;
        return nullptr;
    } catch (const std::bad_alloc&) {
        err = SyntaxError{7, 0, 0};
        return nullptr;
    }
}

} // namespace qvscript::vbs
