/*
 * Turns the text of a filter expression into a tree of expr_node by recursive descent with one
 * token of lookahead. advance() scans the next token into m_token; the parse methods inspect it,
 * consume it and hand finished subtrees up through unique_ptr. The calls run from the loosest
 * construct to the tightest: sequence, conditional, binary levels 3 to 12, prefix, primary. A
 * syntax error is final: fail() sets m_failed and returns null, callers pass the null up, and
 * parse_expression prints one message.
 */
#include "libs/imgfx/Expression.h"

#include <cstdio>
#include <cstring>

namespace {

using namespace imgfx;

enum TokenKind { kEnd, kNumberTok, kVariable, kConstant, kFunction, kOperator, kOpen, kClose, kSequenceComma,
                 kArgComma, kBad };

struct Token {
    TokenKind kind = kEnd;
    int32_t code = 0; // node kind, number value or operator code
};

// Names must be exactly three letters long, because advance() compares and skips three characters;
// arity is the exact number of arguments parse_primary() demands.
struct FunctionName {
    const char* name;
    int32_t kind;
    int arity;
};

constexpr FunctionName kFunctions[] = {
    {"abs", kFnAbs, 1}, {"add", kFnAdd, 3}, {"cnv", kFnCnv, 10}, {"ctl", kFnCtl, 1}, {"dif", kFnDif, 2},
    {"get", kFnGet, 1}, {"put", kFnPut, 2}, {"map", kFnMap, 2}, {"max", kFnMax, 2}, {"min", kFnMin, 2},
    {"mix", kFnMix, 4}, {"rnd", kFnRnd, 2}, {"scl", kFnScl, 5}, {"sqr", kFnSqr, 1}, {"src", kFnSrc, 3},
    {"sub", kFnSub, 3}, {"val", kFnVal, 3}, {"c2d", kFnC2d, 2}, {"c2m", kFnC2m, 2}, {"cos", kFnCos, 1},
    {"r2x", kFnR2x, 2}, {"r2y", kFnR2y, 2}, {"rad", kFnRad, 3}, {"rst", kFnRst, 1}, {"sin", kFnSin, 1},
    {"tan", kFnTan, 1},
};

// Constants as a number (value) or, for the image-size ones, a node kind.
struct ConstantName {
    const char* name;
    // True makes value the kind of a leaf node, so xmax stays symbolic in the tree; false puts the
    // number itself there.
    bool is_node;
    int32_t value;
};

constexpr ConstantName kConstantNames[] = {
    {"rmax", false, 255}, {"gmax", false, 255}, {"bmax", false, 255}, {"amax", false, 255},
    {"cmax", false, 255}, {"imax", false, 255}, {"umax", false, 56},  {"vmax", false, 78},
    {"umin", false, -56}, {"vmin", false, -78}, {"dmax", false, 1024}, {"rmin", false, 0},
    {"gmin", false, 0},   {"bmin", false, 0},   {"amin", false, 0},   {"cmin", false, 0},
    {"imin", false, 0},   {"pmin", false, 0},   {"tmin", false, 0},   {"pmax", false, 0},
    {"tmax", false, 0},   {"dmin", false, 0},   {"mmin", false, 0},   {"xmin", false, 0},
    {"ymin", false, 0},   {"zmin", false, 0},   {"mmax", true, kHalfDiagonal}, {"xmax", true, kWidth},
    {"ymax", true, kHeight}, {"zmax", true, kChannels},
};

struct TwoCharOperator {
    char text[3];
    int32_t kind;
};

constexpr TwoCharOperator kTwoCharOperators[] = {
    {"&&", kLogAnd}, {"||", kLogOr}, {"==", kEq}, {"!=", kNe}, {"<=", kLe}, {">=", kGe}, {"<<", kShl}, {">>", kShr},
};

// Deeper nesting than any text of a formula slot can reach.
constexpr int kMaxDepth = 1100;
// Each bracket or conditional goes through every operator level: a slot of 1024 characters
// holds at most 511 brackets inside one another, so more is refused before the stack runs out.
constexpr int kMaxNesting = 512;

// Scanner and parser state of one parse_expression call.
class Parser {
public:
    // Scanning the first token here sets up the rule of the parse methods: on entry m_token is the
    // first token of their construct, on success it is the first one after it.
    Parser(const char* text, size_t length) : m_text(text), m_length(length) { advance(); }

    std::unique_ptr<expr_node> parse()
    {
        auto root = parse_sequence();
        // Leftover tokens make the whole text invalid: in "1 2" the tree for 1 is complete, but
        // the current token is still a number.
        if (!root || m_failed || m_token.kind != kEnd)
            return nullptr;
        return root;
    }

private:
    bool at_space(size_t p) const
    {
        // A double quote counts as white space, so a quoted formula reads like a bare one. The
        // caller must keep p below m_length.
        char ch = m_text[p];
        return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '"';
    }

    bool matches(size_t p, const char* word, size_t n) const
    {
        return p + n <= m_length && std::memcmp(m_text + p, word, n) == 0;
    }

    // Longer spellings are tried before single characters, with no check for a word boundary.
    // Taken letter by letter, rmax would become the variable r followed by the function max, and
    // <= would become < and a bad character.
    void advance()
    {
        while (m_pos < m_length && at_space(m_pos))
            ++m_pos;
        if (m_pos >= m_length) {
            m_token = {kEnd, 0};
            return;
        }
        for (const auto& c : kConstantNames) {
            if (matches(m_pos, c.name, 4)) {
                m_pos += 4;
                m_token = c.is_node ? Token{kConstant, c.value} : Token{kNumberTok, c.value};
                return;
            }
        }
        for (const auto& f : kFunctions) {
            if (matches(m_pos, f.name, 3)) {
                m_pos += 3;
                m_token = {kFunction, f.kind};
                return;
            }
        }
        for (const auto& op : kTwoCharOperators) {
            if (matches(m_pos, op.text, 2)) {
                m_pos += 2;
                m_token = {kOperator, op.kind};
                return;
            }
        }
        char ch = m_text[m_pos];
        if (ch >= '0' && ch <= '9') {
            uint32_t value = 0; // more digits than 32 bits hold wrap round
            while (m_pos < m_length && m_text[m_pos] >= '0' && m_text[m_pos] <= '9')
                value = value * 10u + uint32_t(m_text[m_pos++] - '0');
            // The conversion keeps the bit pattern, so 4294967295 becomes -1.
            m_token = {kNumberTok, int32_t(value)};
            return;
        }
        ++m_pos;
        switch (ch) {
        case '(':
            // The depth changes while scanning, so it is already up to date when the token after
            // the bracket is scanned.
            ++m_paren_depth;
            m_token = {kOpen, 0};
            return;
        case ')':
            // A stray closing bracket must not take the depth below zero, or the comma test for
            // zero would no longer hold outside brackets.
            if (m_paren_depth > 0)
                --m_paren_depth;
            m_token = {kClose, 0};
            return;
        case ',':
            // The same character gets two token kinds: in "r,max(g,b)" the first comma joins a
            // sequence and the second separates arguments.
            m_token = {m_paren_depth == 0 ? kSequenceComma : kArgComma, 0};
            return;
        case 'a': case 'b': case 'c': case 'd': case 'g': case 'i': case 'm': case 'r': case 'u': case 'v':
        case 'x': case 'y': case 'z':
            // The character code serves as the node kind. It cannot clash with the operator kinds,
            // which are punctuation, or with the named kinds, which start at 258.
            m_token = {kVariable, ch};
            return;
        case 'R': case 'G': case 'B': case 'A': case 'C': case 'I':
            m_token = {kNumberTok, 255};
            return;
        case 'U':
            m_token = {kNumberTok, 56};
            return;
        case 'V':
            m_token = {kNumberTok, 78};
            return;
        case 'D':
            m_token = {kNumberTok, 1024};
            return;
        case 'M':
            m_token = {kConstant, kHalfDiagonal};
            return;
        case 'X':
            m_token = {kConstant, kWidth};
            return;
        case 'Y':
            m_token = {kConstant, kHeight};
            return;
        case 'Z':
            m_token = {kConstant, kChannels};
            return;
        case '+': case '-': case '*': case '/': case '%': case '&': case '|': case '^': case '!': case '~':
        case '<': case '>': case '?': case ':':
            m_token = {kOperator, ch};
            return;
        default:
            m_token = {kBad, ch};
            return;
        }
    }

    bool is_operator(int32_t code) const { return m_token.kind == kOperator && m_token.code == code; }

    std::unique_ptr<expr_node> fail()
    {
        m_failed = true;
        return nullptr;
    }

    // Takes ownership of the operands and keeps their order. a must not be null; a null b or c is
    // left out, so count comes to one, two or three.
    static std::unique_ptr<expr_node> make(int32_t kind, std::unique_ptr<expr_node> a,
                                           std::unique_ptr<expr_node> b = nullptr,
                                           std::unique_ptr<expr_node> c = nullptr)
    {
        auto node = std::make_unique<expr_node>();
        node->kind = kind;
        node->operands.push_back(std::move(a));
        if (b)
            node->operands.push_back(std::move(b));
        if (c)
            node->operands.push_back(std::move(c));
        node->count = int32_t(node->operands.size());
        return node;
    }

    // A number is a leaf whose count is its value, so check kind before using count as an operand
    // total.
    static std::unique_ptr<expr_node> number(int32_t value)
    {
        auto node = std::make_unique<expr_node>();
        node->kind = kNumber;
        node->count = value;
        return node;
    }

    // sequence := conditional (',' conditional)*, commas outside all parentheses only
    std::unique_ptr<expr_node> parse_sequence()
    {
        auto left = parse_conditional();
        // Sequences group to the left: a,b,c becomes a kSeq of (a,b) and c.
        while (left && m_token.kind == kSequenceComma) {
            advance();
            auto right = parse_conditional();
            if (!right)
                return fail();
            left = make(kSeq, std::move(left), std::move(right));
        }
        return left;
    }

    // conditional := binary ['?' sequence ':' conditional]
    std::unique_ptr<expr_node> parse_conditional()
    {
        // The outermost conditional counts too, so 511 brackets reach 512 and still pass. Failure
        // exits skip the decrement, which has no effect because a failed parse is abandoned.
        if (++m_nesting > kMaxNesting)
            return fail();
        auto cond = parse_binary(3);
        if (cond && is_operator('?')) {
            advance();
            // The middle part may hold commas only outside brackets: a?b,c:d parses, while
            // (a?b,c:d) fails because its comma is an argument comma.
            auto then_part = parse_sequence();
            if (!then_part || !is_operator(':'))
                return fail();
            advance();
            // Recursion groups conditionals to the right: a?b:c?d:e is a?b:(c?d:e). A comma ends
            // this last part, so a?b:c,d is a sequence of the conditional and d.
            auto else_part = parse_conditional();
            if (!else_part)
                return fail();
            cond = make(kCond, std::move(cond), std::move(then_part), std::move(else_part));
        }
        --m_nesting;
        return cond;
    }

    // The binary operator of the current token at this level, or 0.
    int32_t binary_at(int level) const
    {
        if (m_token.kind != kOperator)
            return 0;
        int32_t op = m_token.code;
        // A lower level binds more loosely. &, | and ^ share the loosest one, so r&g==b groups as
        // r&(g==b).
        switch (level) {
        case 3: return op == '&' || op == '|' || op == '^' ? op : 0;
        case 4: return op == kLogAnd ? op : 0;
        case 5: return op == kLogOr ? op : 0;
        case 6: return op == kEq ? op : 0;
        case 7: return op == kNe ? op : 0;
        case 8: return op == kShl ? op : 0;
        case 9: return op == kShr ? op : 0;
        case 10: return op == '<' || op == '>' || op == kLe || op == kGe ? op : 0;
        case 11: return op == '+' || op == '-' ? op : 0;
        case 12: return op == '*' || op == '/' || op == '%' ? op : 0;
        default: return 0;
        }
    }

    static bool right_to_left(int level) { return level >= 4 && level <= 9; }

    std::unique_ptr<expr_node> parse_binary(int level)
    {
        if (level > 12)
            return parse_prefix();
        // The tighter level is read first and becomes the left operand: for 1+2*3, level 11 gets 1
        // here and later the finished product 2*3.
        auto left = parse_binary(level + 1);
        while (left) {
            int32_t op = binary_at(level);
            if (!op)
                break;
            advance();
            // Calling the same level again takes the rest of the chain into the right operand:
            // 1<<2<<3 becomes 1<<(2<<3). That call uses up this level's operators, so the result
            // can be returned without another turn of the loop.
            if (right_to_left(level)) {
                if (++m_depth > kMaxDepth)
                    return fail();
                auto right = parse_binary(level);
                --m_depth;
                if (!right)
                    return fail();
                return make(op, std::move(left), std::move(right));
            }
            // Starting one level tighter leaves the next operator of this level to the loop: 8-4-2
            // becomes (8-4)-2.
            auto right = parse_binary(level + 1);
            if (!right)
                return fail();
            left = make(op, std::move(left), std::move(right));
        }
        return left;
    }

    std::unique_ptr<expr_node> parse_prefix()
    {
        if (m_token.kind == kOperator && (m_token.code == '-' || m_token.code == '!' || m_token.code == '~')) {
            int32_t op = m_token.code;
            advance();
            if (++m_depth > kMaxDepth)
                return fail();
            auto operand = parse_prefix();
            --m_depth;
            if (!operand)
                return fail();
            // A minus sign has no node kind of its own: -r is built as 0-r. A prefix binds tighter
            // than the binary operators, so -r*g is (0-r)*g.
            if (op == '-')
                return make(kSub, number(0), std::move(operand));
            return make(op, std::move(operand));
        }
        return parse_primary();
    }

    std::unique_ptr<expr_node> parse_primary()
    {
        // advance() overwrites m_token, so the branches work from a copy.
        Token t = m_token;
        switch (t.kind) {
        case kNumberTok:
            advance();
            return number(t.code);
        case kVariable:
        case kConstant: {
            advance();
            auto node = std::make_unique<expr_node>();
            node->kind = t.code;
            return node;
        }
        case kOpen: {
            advance();
            // Brackets leave no node of their own. A comma directly inside them fails, since only
            // one conditional is read here.
            auto inner = parse_conditional();
            if (!inner || m_token.kind != kClose)
                return fail();
            advance();
            return inner;
        }
        case kFunction: {
            advance();
            if (m_token.kind != kOpen)
                return fail();
            advance();
            int arity = 0;
            // The token carries only the kind, so the argument count is looked up in the table
            // again.
            for (const auto& f : kFunctions)
                if (f.kind == t.code)
                    arity = f.arity;
            auto node = std::make_unique<expr_node>();
            node->kind = t.code;
            for (int n = 0; n < arity; ++n) {
                if (n > 0) {
                    if (m_token.kind != kArgComma)
                        return fail();
                    advance();
                }
                auto arg = parse_conditional();
                if (!arg)
                    return fail();
                node->operands.push_back(std::move(arg));
            }
            // Too many arguments stop here: in abs(1,2) the current token is a comma. Too few fail
            // at the comma check in the loop.
            if (m_token.kind != kClose)
                return fail();
            advance();
            node->count = arity;
            return node;
        }
        default:
            return fail();
        }
    }

    // Borrowed, not copied: the text must outlive the parser. It need not end in a zero byte, as
    // m_length bounds the reads.
    const char* m_text;
    size_t m_length;
    size_t m_pos = 0;
    int m_paren_depth = 0;
    // Counts the open recursive calls for prefix and right-grouping operators, while m_nesting
    // counts open conditionals.
    int m_depth = 0;
    int m_nesting = 0;
    bool m_failed = false;
    Token m_token;
};

} // namespace

std::unique_ptr<expr_node> parse_expression(const char* text, size_t max_length)
{
    size_t length = text ? strnlen(text, max_length) : 0;
    std::unique_ptr<expr_node> root;
    // Null text skips the parser, while empty text reaches it and fails on the end token; both
    // give the same message and a null result.
    if (text)
        root = Parser(text, length).parse();
    if (!root)
        std::fputs("parse error\n", stderr);
    return root;
}
