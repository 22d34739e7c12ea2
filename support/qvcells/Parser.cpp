/*
 * Turns formula text into a tree of CCFormula nodes by recursive descent, and reads single pieces
 * such as numbers, cells and sheet names from a cursor. The entry points skip a leading "=" or
 * "+", build a Parser on the remaining text and take the tree from ParseWhole; those that need the
 * whole text then check that only blanks remain. Inside Parser the methods call each other from
 * the loosest operator down to Primary, sharing one cursor, one failure flag and two depth
 * counters. Primary relies on the same _Eat functions that outside callers use. Returned trees and
 * references belong to the caller.
 */
#include "support/qvcells/Parse.h"

#include "support/qvcells/Functions.h"
#include "support/qvcells/Sheet.h"
#include "support/qvcells/internal/Entry.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using cells::CTX;
using cells::LCTX;

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool IsAsciiLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Code units from 0xC0 up count without regard to pairs, so a character stored as two surrogates
// passes as two name characters.
bool IsNameStart(char16_t c)
{
    return IsAsciiLetter(c) || c == u'_' || c == u'\\' || (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0xFFF0);
}

// The dot is left out on purpose of the loops: callers that accept one test for it themselves,
// which lets ".." end a name and act as the range separator.
bool IsNameChar(char16_t c)
{
    return IsNameStart(c) || IsDigit(c);
}

// Changes ASCII letters only; enough for column letters and the words TRUE and FALSE, while
// accented letters come back as they are.
char16_t Upper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

// The terminating zero is not white, so loops that skip blanks stop at the end of the text without
// a check of their own.
bool IsWhite(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0;
}

// Letters of a column (A..IV); -1 when not one.
int ColumnOf(std::u16string_view letters)
{
    if (letters.empty() || letters.size() > 2)
        return -1;
    int col = 0;
    for (char16_t c : letters) {
        if (!IsAsciiLetter(c))
            return -1;
        // Base 26 with digits 1 to 26 and no zero: "AA" gives 1*26+1 = 27, stored as 26, and "IV"
        // gives 9*26+22 = 256, stored as 255.
        col = col * 26 + (Upper(c) - u'A' + 1);
    }
    col -= 1;
    return col <= CC_MAXCOL ? col : -1;
}

// One parser serves one text. Precedence is the call chain Expr, Concat, Additive, Term, Power,
// Unary, Intersection, Primary, each binding tighter than the one before. A method returns an
// owned node, or null with the failure recorded, and holds its operands in unique_ptr so that an
// early return frees them. The context and the text are kept by reference and pointer and must
// outlive the parser.
class Parser {
public:
    Parser(CTX& ctx, const char16_t* text, bool dos) : m_ctx(ctx), m_lc(ctx.GetLCTX()), m_p(text), m_start(text), m_dos(dos) {}

    // Reads as much as forms an expression and does not insist on the end of the text; `end` tells
    // the caller where reading stopped, after trailing blanks, and is set on failure as well.
    CCFormula* ParseWhole(const char16_t*& end)
    {
        std::unique_ptr<CCFormula> f(Expr());
        White();
        end = m_p;
        if (!f || m_failed)
            return nullptr;
        return f.release();
    }
    bool AtEnd()
    {
        White();
        return *m_p == 0;
    }
    // Meaningful only after a failed parse, because m_errorAt stays null until Fail records a
    // position.
    int ErrorPos() const { return int(m_errorAt - m_start); }

private:
    CTX& m_ctx;
    const LCTX& m_lc;
    const char16_t* m_p;
    const char16_t* m_start;
    const char16_t* m_errorAt = nullptr;
    // Its one effect is to allow "@" before a name; ranges with ".." and with ":" are read in both
    // modes.
    bool m_dos;
    bool m_failed = false;
    // Counts the nesting being read at this moment, whereas m_last measures the finished tree.
    // "1+1+1" never nests deeper than 1 here, yet its tree has depth 3, so each needs its own
    // limit.
    int m_depth = 0;
    int m_last = 0; // tree depth of the node just built

    CCFormula* Fail()
    {
        // Only the first failure sets the position. The outer levels call Fail again as they
        // unwind, and would otherwise replace the innermost position.
        if (!m_failed) {
            m_failed = true;
            m_errorAt = m_p;
        }
        return nullptr;
    }

    void White()
    {
        while (IsWhite(*m_p))
            ++m_p;
    }

    // Blanks are consumed even when the answer is false. Intersection gives a meaning to blanks,
    // so it must look at them before a caller's Take runs.
    bool Take(char16_t c)
    {
        White();
        if (*m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }

    // Counts one level for the lifetime of the object, so the count drops again on every return
    // path, failures included.
    struct Depth {
        Parser& p;
        explicit Depth(Parser& parser) : p(parser) { ++p.m_depth; }
        ~Depth() { --p.m_depth; }
    };

    // A binary node over operands of depths dl and dr; the tree may not grow past the limit
    // (printing, evaluating and freeing walk it recursively).
    CCFormula* Bin(const CCFunc& f, CCFormula* l, int dl, CCFormula* r, int dr)
    {
        // Both operands are owned from the first line, so a tree over the limit is freed here and
        // the caller has nothing to clean up.
        std::unique_ptr<CCFormula> a(l), b(r);
        m_last = std::max(dl, dr) + 1;
        if (m_last > CC_MAX_TREE_DEPTH)
            return Fail();
        return ConstructOpFormula(&f, a.release(), b.release());
    }

    // Comparisons bind loosest and group from the left: "1<2<3" is (1<2)<3.
    CCFormula* Expr()
    {
        std::unique_ptr<CCFormula> left(Concat());
        // Reading the right operand overwrites m_last, so the depth of the left side has to be
        // saved before that.
        int dl = m_last;
        while (left && !m_failed) {
            White();
            const CCFunc* op = nullptr;
            // The two-character operators come first; if "<" were tested before "<=", the "="
            // would be left over and the right operand would fail to read.
            if (m_p[0] == u'<' && m_p[1] == u'=')
                op = &LEFunc, m_p += 2;
            else if (m_p[0] == u'>' && m_p[1] == u'=')
                op = &GEFunc, m_p += 2;
            else if (m_p[0] == u'<' && m_p[1] == u'>')
                op = &NEFunc, m_p += 2;
            else if (m_p[0] == u'=' && m_p[1] == u'=')
                op = &EQFunc, m_p += 2;
            else if (m_p[0] == u'=')
                op = &EQFunc, ++m_p;
            else if (m_p[0] == u'<')
                op = &LTFunc, ++m_p;
            else if (m_p[0] == u'>')
                op = &GTFunc, ++m_p;
            if (!op)
                break;
            std::unique_ptr<CCFormula> right(Concat());
            if (!right)
                return Fail();
            // Here m_last is still the depth of the right operand. Bin then stores the depth of
            // the joined node, which becomes the left depth for the next round; a null from Bin
            // ends the loop.
            left.reset(Bin(*op, left.release(), dl, right.release(), m_last));
            dl = m_last;
        }
        return m_failed ? nullptr : left.release();
    }

    // Joining text binds looser than arithmetic: "1&2+3" joins 1 with the sum 5.
    CCFormula* Concat()
    {
        std::unique_ptr<CCFormula> left(Additive());
        int dl = m_last;
        while (left && !m_failed && Take(u'&')) {
            std::unique_ptr<CCFormula> right(Additive());
            if (!right)
                return Fail();
            left.reset(Bin(CATFunc, left.release(), dl, right.release(), m_last));
            dl = m_last;
        }
        return m_failed ? nullptr : left.release();
    }

    // Groups from the left, so "8-3-2" is (8-3)-2 = 3. The loop adds tree levels without
    // recursion, which is why Bin checks the tree's depth.
    CCFormula* Additive()
    {
        std::unique_ptr<CCFormula> left(Term());
        int dl = m_last;
        while (left && !m_failed) {
            White();
            const CCFunc* op = *m_p == u'+' ? &ADDFunc : *m_p == u'-' ? &SUBFunc : nullptr;
            if (!op)
                break;
            ++m_p;
            std::unique_ptr<CCFormula> right(Term());
            if (!right)
                return Fail();
            left.reset(Bin(*op, left.release(), dl, right.release(), m_last));
            dl = m_last;
        }
        return m_failed ? nullptr : left.release();
    }

    CCFormula* Term()
    {
        std::unique_ptr<CCFormula> left(Power());
        int dl = m_last;
        while (left && !m_failed) {
            White();
            const CCFunc* op = *m_p == u'*' ? &MULFunc : *m_p == u'/' ? &DIVFunc : nullptr;
            if (!op)
                break;
            ++m_p;
            std::unique_ptr<CCFormula> right(Power());
            if (!right)
                return Fail();
            left.reset(Bin(*op, left.release(), dl, right.release(), m_last));
            dl = m_last;
        }
        return m_failed ? nullptr : left.release();
    }

    // Also groups from the left: "2^3^2" is (2^3)^2 = 64. The operands come from Unary, so a sign
    // binds tighter than the power: "-2^2" is (-2)^2 = 4, and "2^-3" needs no parentheses.
    CCFormula* Power()
    {
        std::unique_ptr<CCFormula> left(Unary());
        int dl = m_last;
        while (left && !m_failed && Take(u'^')) {
            std::unique_ptr<CCFormula> right(Unary());
            if (!right)
                return Fail();
            left.reset(Bin(POWFunc, left.release(), dl, right.release(), m_last));
            dl = m_last;
        }
        return m_failed ? nullptr : left.release();
    }

    CCFormula* Unary()
    {
        White();
        if (*m_p == u'-' || *m_p == u'+') {
            // Each sign is a recursive call, so a long run of signs has to count as nesting or it
            // could exhaust the stack.
            Depth guard(*this);
            if (m_depth > CC_MAX_FORMULA_DEPTH)
                return Fail();
            const CCFunc& op = *m_p == u'-' ? NEGFunc : PLUSFunc;
            ++m_p;
            std::unique_ptr<CCFormula> operand(Unary());
            if (!operand)
                return Fail();
            // The operator node sits one level above its operand, whose depth m_last still holds.
            if (++m_last > CC_MAX_TREE_DEPTH)
                return Fail();
            return ConstructOpFormula(&op, operand.release());
        }
        std::unique_ptr<CCFormula> f(Intersection());
        // Percent signs follow the operand and may repeat, each wrapping the node once more. They
        // are taken before the sign is applied, so "-5%" negates 5%.
        while (f && !m_failed && Take(u'%')) {
            if (++m_last > CC_MAX_TREE_DEPTH)
                return Fail();
            f.reset(ConstructOpFormula(&PCTFunc, f.release()));
        }
        return m_failed ? nullptr : f.release();
    }

    // A node that answers a reference: a cell or region, a range operation, a parenthesis
    // around one.
    static bool IsReference(const CCFormula* f)
    {
        // The node must not be null; Intersection checks that before it asks.
        if (f->GetType() == FK_REF)
            return true;
        auto* op = dynamic_cast<const CCOpFormula*>(f);
        return op && op->GetFunc()->GetType() == FNK_REFFUNC && op->GetFunc()->GetKind() == FNK_INFIX;
    }

    // The intersection operator: a blank between two references ("A1..C3 B2..B9"), binding
    // tighter than any other operator. A blank before anything else stays a blank.
    CCFormula* Intersection()
    {
        std::unique_ptr<CCFormula> left(Primary());
        int dl = m_last;
        while (left && !m_failed && IsWhite(*m_p) && IsReference(left.get())) {
            const char16_t* p = m_p;
            while (IsWhite(*p))
                ++p;
            // A look ahead without moving the cursor: unless the next character could begin a
            // reference, the blanks stay for the caller and no trial read is made.
            if (!(*p == u'$' || *p == u'(' || *p == u'\'' || IsNameStart(*p)))
                break;
            const char16_t* before = m_p;
            // A trial read, since only the finished node tells whether it is a reference. In "A1
            // (1+2)" the parenthesis yields an addition, so the cursor goes back to the blank and
            // A1 alone is returned.
            std::unique_ptr<CCFormula> right(Primary());
            if (!right || m_failed || !IsReference(right.get())) {
                // Not a reference after all: the text goes back to the caller as it was.
                m_p = before;
                // The loop runs only while m_failed is false, so the failure cleared here can only
                // come from the trial. Left set, it would make every outer level return null;
                // m_last must likewise describe the left side again.
                m_failed = false;
                m_errorAt = nullptr;
                m_last = dl;
                break;
            }
            left.reset(Bin(ISECTFunc, left.release(), dl, right.release(), m_last));
            dl = m_last;
        }
        return m_failed ? nullptr : left.release();
    }

    // Chooses by the first character what to read. Numbers are tried before names, and a character
    // that begins nothing known is a syntax error.
    CCFormula* Primary()
    {
        // Every nesting (parentheses, calls, arrays) counts against the limit.
        Depth guard(*this);
        if (m_depth > CC_MAX_FORMULA_DEPTH)
            return Fail();
        // The depth of a single leaf. A parenthesis ends up with the depth of its inner
        // expression, and Call sets its own.
        m_last = 1;
        White();
        char16_t c = *m_p;
        if (c == 0)
            return Fail();
        if (c == u'(') {
            ++m_p;
            std::unique_ptr<CCFormula> inner(Expr());
            if (!inner || !Take(u')'))
                return Fail();
            // Parentheses leave no node behind: "(A1)" returns the plain reference, which
            // IsReference still recognises.
            return inner.release();
        }
        if (c == u'"')
            return StringConst();
        if (c == u'{')
            return ArrayConst();
        if (c == u'#')
            return ErrorConst();
        if (IsDigit(c) || (c == m_lc.DecimalSeparator() && IsDigit(m_p[1]))) {
            // Rows go first because "1..5" also begins with a digit and would otherwise be taken
            // for a number with text left over. A null here is no error, just a sign to try the
            // number.
            if (CCFormula* rows = RowRange())
                return rows;
            double v = 0;
            const char16_t* p = m_p;
            if (!_EatNumber(m_lc, p, v))
                return Fail();
            m_p = p;
            CCCellValue value;
            value.Set(v);
            return new CCConstFormula(value);
        }
        if (c == u'$' || IsNameStart(c) || c == u'\'' || (m_dos && c == u'@'))
            return NameOrRef();
        return Fail();
    }

    // Expects the cursor on the opening quote and leaves it after the closing one. A text that
    // ends inside the string is a failure.
    CCFormula* StringConst()
    {
        ++m_p; // opening quote
        std::u16string s;
        for (;;) {
            char16_t c = *m_p;
            if (c == 0)
                return Fail();
            ++m_p;
            if (c == u'"') {
                // Two quotes in a row stand for one quote in the value, so "a""b" reads as a"b; a
                // single one closes the string.
                if (*m_p == u'"') {
                    s.push_back(u'"');
                    ++m_p;
                    continue;
                }
                break;
            }
            s.push_back(c);
        }
        CCCellValue v;
        v.SetText(s);
        return new CCConstFormula(v);
    }

    CCFormula* ErrorConst()
    {
        // Longest candidate first, so that a short error text cannot win over a longer one that
        // begins the same way.
        for (int len : {7, 6, 5, 4}) {
            std::u16string_view cand(m_p, size_t(len));
            bool ok = true;
            // A length that would reach past the terminator is dropped: with four characters left,
            // 7, 6 and 5 are skipped and only 4 is looked up.
            for (int i = 0; i < len; ++i)
                ok = ok && m_p[i];
            if (!ok)
                continue;
            if (BYTE e = ErrorFromText(cand)) {
                m_p += len;
                CCCellValue v;
                v.SetError(e);
                return new CCConstFormula(v);
            }
        }
        return Fail();
    }

    // Array items are constants only, never expressions or references. A false result may come
    // without a recorded error, so ArrayConst calls Fail itself.
    bool ArrayItem(CCCellValue& v)
    {
        White();
        char16_t c = *m_p;
        if (c == u'"') {
            std::unique_ptr<CCFormula> s(StringConst());
            if (!s)
                return false;
            // The cast is sound because StringConst returns either null or a constant node; the
            // same holds for ErrorConst below.
            v = static_cast<CCConstFormula*>(s.get())->GetValue();
            return true;
        }
        if (c == u'#') {
            std::unique_ptr<CCFormula> e(ErrorConst());
            if (!e)
                return false;
            v = static_cast<CCConstFormula*>(e.get())->GetValue();
            return true;
        }
        bool neg = false;
        // _EatNumber refuses signs, since in formulas they are operators, so an array item has to
        // take its own.
        if (c == u'-' || c == u'+') {
            neg = c == u'-';
            ++m_p;
            White();
        }
        double d = 0;
        const char16_t* p = m_p;
        if (_EatNumber(m_lc, p, d)) {
            m_p = p;
            v.Set(neg ? -d : d);
            return true;
        }
        for (const char16_t* word : {u"TRUE", u"FALSE"}) {
            size_t n = std::char_traits<char16_t>::length(word);
            bool same = true;
            // Stops at the first difference, which keeps the comparison from running past the end
            // of a short text.
            for (size_t i = 0; i < n && same; ++i)
                same = Upper(m_p[i]) == word[i];
            // The word must end here: "TRUEX" is not a logical.
            if (same && !IsNameChar(m_p[n])) {
                m_p += n;
                v.SetLogical(word[0] == u'T');
                return true;
            }
        }
        return false;
    }

    // Reads at least one item, so an empty row fails. With stopAtRowSep, a separator that serves
    // for both items and rows ends the row instead of continuing it.
    bool ArrayRow(std::vector<CCCellValue>& row, bool stopAtRowSep)
    {
        for (;;) {
            CCCellValue v;
            if (!ArrayItem(v))
                return false;
            row.push_back(v);
            if (row.size() > 65536)
                return false;
            White();
            if (*m_p == m_lc.ListSeparator() && !(stopAtRowSep && m_lc.ListSeparator() == m_lc.ArrayRowSeparator())) {
                ++m_p;
                continue;
            }
            return true;
        }
    }

    // Accepts a flat and a nested form. With "," between items and ";" between rows, "{1,2;3,4}"
    // and "{{1,2},{3,4}}" both give 2 rows, 2 columns and the values 1, 2, 3, 4.
    CCFormula* ArrayConst()
    {
        ++m_p; // "{"
        std::vector<std::vector<CCCellValue>> rows;
        White();
        if (*m_p == u'{') {
            for (;;) {
                if (!Take(u'{'))
                    return Fail();
                rows.emplace_back();
                if (!ArrayRow(rows.back(), false) || !Take(u'}'))
                    return Fail();
                White();
                // The inner braces already mark the rows, so either separator may stand between
                // them.
                if (*m_p == m_lc.ListSeparator() || *m_p == m_lc.ArrayRowSeparator()) {
                    ++m_p;
                    continue;
                }
                break;
            }
        } else {
            for (;;) {
                rows.emplace_back();
                if (!ArrayRow(rows.back(), true))
                    return Fail();
                White();
                if (*m_p == m_lc.ArrayRowSeparator() && m_lc.ArrayRowSeparator() != m_lc.ListSeparator()) {
                    ++m_p;
                    continue;
                }
                break;
            }
        }
        if (!Take(u'}') || rows.empty())
            return Fail();
        size_t cols = rows[0].size();
        std::vector<CCCellValue> values;
        for (auto& r : rows) {
            // The values are stored row after row in one vector and found by row and column count,
            // so every row must have the length of the first.
            if (r.size() != cols)
                return Fail();
            for (auto& v : r)
                values.push_back(std::move(v));
        }
        return new CCConstArrayFormula(int(rows.size()), int(cols), std::move(values));
    }

    // "1..5", "$2:$4": whole rows.
    CCFormula* RowRange()
    {
        const char16_t* p = m_p;
        int r1, r2;
        BOOL a1, a2;
        if (!_EatR(p, r1, a1))
            return nullptr;
        if (p[0] == u'.' && p[1] == u'.')
            p += 2;
        else if (p[0] == u':')
            ++p;
        else
            return nullptr;
        // A name character straight after the second row means this is no row range; the cursor
        // has not moved yet, so the caller can try something else.
        if (!_EatR(p, r2, a2) || IsNameChar(*p))
            return nullptr;
        m_p = p;
        // In the flags, 1 and 2 mark the first column and row as absolute, 4 and 8 the last ones.
        // "1:$5" covers the stored rows 0 to 4 with flags 8.
        return new CCRefFormula(new CCRegionRef(0, WORD(r1), CC_MAXCOL, WORD(r2)), (a1 ? 2 : 0) | (a2 ? 8 : 0));
    }

    // The order of the attempts decides the meaning: quoted names, then cells and regions, then a
    // name, which what follows makes a sheet, a document, a function, a logical or a defined name.
    CCFormula* NameOrRef()
    {
        const char16_t* save = m_p;
        if (m_dos && *m_p == u'@')
            ++m_p;
        // Quoted: a sheet name before "!" or a remote item pair.
        if (*m_p == u'\'') {
            std::u16string first;
            if (!Quoted(first))
                return Fail();
            if (*m_p == u'!')
                return SheetQualified(first);
            if (*m_p == u'|')
                return Remote(first);
            return Fail();
        }
        // A cell or region ("$A$1", "A1..B2", "A..C").
        {
            const char16_t* p = m_p;
            CCRef* ref = nullptr;
            int abs = 0;
            // A cell counts only if the word ends there. "B2B" continues as a name, and in "B2!A1"
            // the B2 is a sheet name.
            if (_EatSpreadRef(m_ctx, p, &ref, &abs) && !IsNameChar(*p) && *p != u'(' && *p != u'!' && *p != u'|') {
                m_p = p;
                return new CCRefFormula(ref, abs);
            }
            delete ref;
        }
        if (!IsNameStart(*m_p))
            return Fail();
        const char16_t* begin = m_p;
        // A dot belongs to the name only when a letter or other name start follows, so "TAX.RATE"
        // is one name while "TAX..RATE" stops before the dots.
        while (IsNameChar(*m_p) || (*m_p == u'.' && IsNameStart(m_p[1])))
            ++m_p;
        std::u16string name(begin, size_t(m_p - begin));
        if (*m_p == u'!')
            return SheetQualified(name);
        if (*m_p == u'|')
            return Remote(name);
        const char16_t* afterName = m_p;
        White();
        if (*m_p == u'(') {
            ++m_p;
            return Call(name);
        }
        // Blanks were skipped only to look for "(". They are given back because Intersection needs
        // to see a blank after a reference.
        m_p = afterName;
        if (name.size() <= 5) {
            std::u16string up;
            for (char16_t c : name)
                up.push_back(Upper(c));
            // Tested after the call, so "TRUE(" goes to the function lookup and only the bare
            // word, in any case, becomes a logical.
            if (up == u"TRUE" || up == u"FALSE") {
                CCCellValue v;
                v.SetLogical(up == u"TRUE");
                return new CCConstFormula(v);
            }
        }
        (void)save;
        // The name is not looked up here, so an undefined name still parses.
        return new CCRefFormula(new CCNameRef(name), 0);
    }

    // Leaves the cursor after the closing quote; a doubled quote stands for one, so 'It''s' gives
    // It's.
    bool Quoted(std::u16string& out)
    {
        ++m_p;
        for (;;) {
            char16_t c = *m_p;
            if (c < 0x20) // the end, or a control character no name holds
                return false;
            ++m_p;
            if (c == u'\'') {
                if (*m_p == u'\'') {
                    out.push_back(u'\'');
                    ++m_p;
                    continue;
                }
                return true;
            }
            out.push_back(c);
        }
    }

    // Turns "Sales!$A$1" into a remote reference with document "?Sales". Only a cell or region may
    // follow the "!", so a defined name there fails.
    CCFormula* SheetQualified(const std::u16string& sheet)
    {
        ++m_p; // "!"
        if (!CCSheet::IsValidSheetName(sheet))
            return Fail();
        CCRef* inner = nullptr;
        int abs = 0;
        if (!_EatSpreadRef(m_ctx, m_p, &inner, &abs))
            return Fail();
        std::unique_ptr<CCRef> keep(inner);
        // The "$" marks are passed to the printed item, which is why the new reference carries
        // flags 0. The inner reference serves only to produce this text and is freed on return.
        std::u16string item = inner->PrintText(nullptr, abs);
        return new CCRefFormula(new CCRemoteRef(u"?" + sheet, item), 0);
    }

    CCFormula* Remote(const std::u16string& name)
    {
        ++m_p; // "|"
        std::u16string item;
        if (*m_p == u'\'') {
            if (!Quoted(item))
                return Fail();
        } else {
            const char16_t* begin = m_p;
            while (IsNameChar(*m_p) || *m_p == u'!' || *m_p == u'$' || *m_p == u'.')
                ++m_p;
            item.assign(begin, size_t(m_p - begin));
        }
        // A document name beginning with "?" would read as a link to a sheet.
        if (name.empty() || item.empty() || name[0] == u'?')
            return Fail();
        return new CCRefFormula(new CCRemoteRef(name, item), 0);
    }

    // Starts just after the "(". An unknown function name fails at once, before any argument is
    // read.
    CCFormula* Call(const std::u16string& name)
    {
        const CCFunc* func = FindBuiltInFunc(name);
        if (!func)
            return Fail();
        CCFormulaList args;
        int deepest = 0;
        White();
        if (*m_p == u')') {
            ++m_p;
        } else {
            for (;;) {
                White();
                if (*m_p == m_lc.ListSeparator() || *m_p == u')') {
                    // An omitted argument still counts, as an empty constant: "(,2)" and "(1,)"
                    // both give two arguments, while "()" gives none.
                    args.Add(new CCConstFormula(CCCellValue())); // an omitted argument
                } else {
                    CCFormula* a = Expr();
                    if (!a)
                        return Fail();
                    // The depth has to be collected after each argument, since m_last only knows
                    // the latest one.
                    deepest = std::max(deepest, m_last);
                    args.Add(a);
                }
                if (args.GetCount() > 255)
                    return Fail();
                White();
                if (*m_p == m_lc.ListSeparator()) {
                    ++m_p;
                    continue;
                }
                if (*m_p == u')') {
                    ++m_p;
                    break;
                }
                return Fail();
            }
        }
        int n = args.GetCount();
        // A negative maximum means there is no upper limit of the function's own; the cap of 255
        // above still applies.
        if (n < func->GetMinArgs() || (func->GetMaxArgs() >= 0 && n > func->GetMaxArgs()))
            return Fail();
        m_last = deepest + 1;
        if (m_last > CC_MAX_TREE_DEPTH)
            return Fail();
        return ConstructOpFormula(func, std::move(args));
    }
};

} // namespace

// ---- lexical pieces ----

BOOL _EatWhite(LPCWSTR& p)
{
    if (!p)
        return FALSE;
    LPCWSTR s = p;
    while (IsWhite(*p))
        ++p;
    return p != s;
}

BOOL _IsEmpty(LPCWSTR p)
{
    if (!p)
        return TRUE;
    while (IsWhite(*p))
        ++p;
    return *p == 0;
}

BOOL _EatNumber(const cells::LCTX& locale, LPCWSTR& p, double& value)
{
    if (!p)
        return FALSE;
    std::u16string_view s(p);
    // No sign here: a sign is an operator in a formula.
    if (s.empty() || !(IsDigit(s[0]) || (s[0] == locale.DecimalSeparator() && s.size() > 1 && IsDigit(s[1]))))
        return FALSE;
    size_t used = 0;
    if (!cells::ScanNumber(locale, s, value, used, false))
        return FALSE;
    p += used;
    return TRUE;
}

// `absolute` is written even when the answer is FALSE, so it may be used only after success; `col`
// and the cursor change only then.
BOOL _EatC(LPCWSTR& p, int& col, BOOL& absolute)
{
    if (!p)
        return FALSE;
    LPCWSTR q = p;
    absolute = FALSE;
    if (*q == u'$')
        absolute = TRUE, ++q;
    LPCWSTR begin = q;
    // Up to three letters are collected so that a longer word is seen and refused; stopping at two
    // would read "ABC1" as column AB.
    while (IsAsciiLetter(*q) && q - begin < 3)
        ++q;
    int c = ColumnOf(std::u16string_view(begin, size_t(q - begin)));
    if (c < 0 || IsAsciiLetter(*q))
        return FALSE;
    col = c;
    p = q;
    return TRUE;
}

BOOL _EatR(LPCWSTR& p, int& row, BOOL& absolute)
{
    if (!p)
        return FALSE;
    LPCWSTR q = p;
    absolute = FALSE;
    if (*q == u'$')
        absolute = TRUE, ++q;
    // A row never starts with 0, so "A0" and "A01" are not cells.
    if (!IsDigit(*q) || *q == u'0')
        return FALSE;
    long r = 0;
    while (IsDigit(*q)) {
        r = r * 10 + (*q - u'0');
        // Checked after every digit, so a long run of digits is refused before r can overflow.
        if (r > CC_MAXROW + 1)
            return FALSE;
        ++q;
    }
    row = int(r - 1);
    p = q;
    return TRUE;
}

// Stricter than _EatSheetRef, which also reads unquoted dots; a name with a dot is reported as
// needing quotes.
BOOL _IsPlainSheetName(std::u16string_view name)
{
    if (name.empty() || !IsNameStart(name[0]))
        return FALSE;
    for (char16_t c : name)
        if (!IsNameChar(c))
            return FALSE;
    return TRUE;
}

BOOL _IsNameText(std::u16string_view name)
{
    if (name.empty() || !IsNameStart(name[0]))
        return FALSE;
    for (size_t i = 0; i < name.size(); ++i)
        if (!IsNameChar(name[i]) && !(name[i] == u'.' && i + 1 < name.size() && IsNameStart(name[i + 1])))
            return FALSE;
    if (name.size() <= 5) {
        std::u16string up;
        for (char16_t c : name)
            up.push_back(Upper(c));
        if (up == u"TRUE" || up == u"FALSE")
            return FALSE;
    }
    // A text the reference reader takes whole is a cell or a region.
    std::u16string text(name);
    // A copy is needed because the reader runs to a terminating zero, which a string_view need not
    // have.
    LPCWSTR p = text.c_str();
    CCRef* ref = nullptr;
    int abs = 0;
    cells::CTX plain(nullptr, &cells::invariant_LCTX);
    // "AB12" is a cell and so no name; "AB12x" goes on after the cell, and "ABC1" has too many
    // column letters, so both are names.
    BOOL isRef = _EatSpreadRef(plain, p, &ref, &abs) && !IsNameChar(*p) && *p != u'.';
    delete ref;
    return !isRef;
}

BOOL _EatSpreadRef(cells::CTX&, LPCWSTR& p, CCRef** ref, int* absFlags)
{
    if (!p || !ref)
        return FALSE;
    *ref = nullptr;
    // All reading happens on q. On failure p and *absFlags keep their values and *ref is null; on
    // success the caller owns *ref.
    LPCWSTR q = p;
    int c1, r1, c2, r2;
    BOOL ac1, ar1, ac2, ar2;
    auto sep = [&](LPCWSTR& s) {
        if (s[0] == u'.' && s[1] == u'.') {
            s += 2;
            return true;
        }
        if (s[0] == u':') {
            ++s;
            return true;
        }
        return false;
    };
    if (_EatC(q, c1, ac1)) {
        // A failed attempt at a longer form may already have moved q, so the positions after the
        // column and after the cell are kept to go back to.
        LPCWSTR afterCol = q;
        if (_EatR(q, r1, ar1)) {
            LPCWSTR afterCell = q;
            if (sep(q) && _EatC(q, c2, ac2) && _EatR(q, r2, ar2)) {
                *ref = new CCRegionRef(BYTE(c1), WORD(r1), BYTE(c2), WORD(r2));
                if (absFlags) {
                    // The marks follow the written corners; a region is kept normalised, so
                    // reversed corners swap their marks too.
                    bool swapC = c2 < c1, swapR = r2 < r1;
                    // Example: "B$2..$A5" has its columns reversed. The first column takes the "$"
                    // of A, the last the missing one of B, and the rows stay, giving flags 1 + 2 =
                    // 3, as for "$A$2..B5".
                    BOOL fc = swapC ? ac2 : ac1, lc = swapC ? ac1 : ac2, fr = swapR ? ar2 : ar1, lr = swapR ? ar1 : ar2;
                    *absFlags = (fc ? 1 : 0) | (fr ? 2 : 0) | (lc ? 4 : 0) | (lr ? 8 : 0);
                }
                p = q;
                return TRUE;
            }
            // What follows the cell is no full corner, so the cell alone is the result: in "A1:B"
            // the cursor stops at the ":".
            q = afterCell;
            *ref = new CCRCRef(BYTE(c1), WORD(r1));
            if (absFlags)
                *absFlags = (ac1 ? 1 : 0) | (ar1 ? 2 : 0);
            p = q;
            return TRUE;
        }
        // Whole columns: "A..C".
        q = afterCol;
        // The digit test refuses "A..C1", a column paired with a cell.
        if (sep(q) && _EatC(q, c2, ac2) && !IsDigit(*q)) {
            *ref = new CCRegionRef(BYTE(c1), 0, BYTE(c2), CC_MAXROW);
            if (absFlags)
                *absFlags = (ac1 ? 1 : 0) | (ac2 ? 4 : 0);
            p = q;
            return TRUE;
        }
        return FALSE;
    }
    // Whole rows: "1..5".
    if (_EatR(q, r1, ar1) && sep(q) && _EatR(q, r2, ar2)) {
        *ref = new CCRegionRef(0, WORD(r1), CC_MAXCOL, WORD(r2));
        if (absFlags)
            *absFlags = (ar1 ? 2 : 0) | (ar2 ? 8 : 0);
        p = q;
        return TRUE;
    }
    return FALSE;
}

BOOL _EatSheetRef(cells::CTX&, LPCWSTR& p, std::u16string& name)
{
    if (!p)
        return FALSE;
    LPCWSTR q = p;
    std::u16string n;
    if (*q == u'\'') {
        ++q;
        for (;;) {
            if (*q == 0)
                return FALSE;
            if (*q == u'\'') {
                if (q[1] == u'\'') {
                    n.push_back(u'\'');
                    q += 2;
                    continue;
                }
                ++q;
                break;
            }
            n.push_back(*q++);
        }
    } else {
        while (IsNameChar(*q) || *q == u'.')
            n.push_back(*q++);
    }
    // The "!" is what makes the word a sheet name; without it `name` and the cursor stay
    // untouched.
    if (*q != u'!' || !CCSheet::IsValidSheetName(n))
        return FALSE;
    name = n;
    p = q + 1;
    return TRUE;
}

BOOL _EatRef(cells::CTX& ctx, LPCWSTR& p, CCRef** ref, int* absFlags)
{
    if (!p || !ref)
        return FALSE;
    *ref = nullptr;
    LPCWSTR q = p;
    Parser parser(ctx, q, false);
    // A reference is a formula that is only a reference.
    LPCWSTR end = q;
    std::unique_ptr<CCFormula> f;
    {
        // Read one primary: sheet-qualified, remote, cell/region or a name.
        LPCWSTR r = q;
        std::u16string sheet;
        if (_EatSheetRef(ctx, r, sheet)) {
            CCRef* inner = nullptr;
            int abs = 0;
            if (!_EatSpreadRef(ctx, r, &inner, &abs))
                return FALSE;
            std::unique_ptr<CCRef> keep(inner);
            *ref = new CCRemoteRef(u"?" + sheet, inner->PrintText(nullptr, abs));
            if (absFlags)
                *absFlags = 0;
            p = r;
            return TRUE;
        }
        (void)parser;
        f.reset(Parser(ctx, q, false).ParseWhole(end));
    }
    // A failed parse leaves f null and the cast then gives null too, so this one test covers both
    // a syntax error and a formula that is not a bare reference, such as "A1+1".
    auto rf = dynamic_cast<CCRefFormula*>(f.get());
    if (!rf)
        return FALSE;
    *ref = rf->GetRef()->Copy();
    if (absFlags)
        *absFlags = rf->GetAbsFlags();
    // ParseWhole skips trailing blanks, so on this path the cursor ends after them.
    p = end;
    return TRUE;
}

// ---- formulas ----

CCFormula* _ParseFormula(cells::CTX& ctx, LPCWSTR& cursor, int* errorPos)
{
    if (!cursor)
        return nullptr;
    LPCWSTR p = cursor;
    while (IsWhite(*p))
        ++p;
    // One "+" is taken as the prefix and leaves no node: "+5" parses to the constant 5, "++5" to a
    // plus sign over 5.
    if (*p == u'=' || *p == u'+')
        ++p;
    Parser parser(ctx, p, false);
    LPCWSTR end = p;
    CCFormula* f = parser.ParseWhole(end);
    // The parser counts from the text after the prefix, so the skipped part is added: in "=1+*" it
    // reports 2 and the caller gets 3.
    if (!f && errorPos)
        *errorPos = parser.ErrorPos() + int(p - cursor);
    // The cursor moves only on success. Text after the formula is not an error here; ParseFormula
    // is the one that refuses it.
    if (f)
        cursor = end;
    return f;
}

CCFormula* ParseFormula(cells::CTX& ctx, LPCWSTR text)
{
    LPCWSTR p = text;
    std::unique_ptr<CCFormula> f(_ParseFormula(ctx, p));
    if (!f)
        return nullptr;
    while (IsWhite(*p))
        ++p;
    // When text is left over, as in "A1)", f is not released and the tree is freed on return.
    return *p == 0 ? f.release() : nullptr;
}

CCFormula* QVDOSParse(cells::CTX& ctx, LPCWSTR text)
{
    if (!text)
        return nullptr;
    LPCWSTR p = text;
    while (IsWhite(*p))
        ++p;
    if (*p == u'=' || *p == u'+')
        ++p;
    Parser parser(ctx, p, true);
    LPCWSTR end = p;
    std::unique_ptr<CCFormula> f(parser.ParseWhole(end));
    if (!f)
        return nullptr;
    while (IsWhite(*end))
        ++end;
    return *end == 0 ? f.release() : nullptr;
}

BOOL _IsFormulaPrefix(const cells::LCTX& locale, LPCWSTR text)
{
    if (!text)
        return FALSE;
    while (IsWhite(*text))
        ++text;
    if (*text == u'=' || *text == u'@')
        return TRUE;
    if (*text != u'+' && *text != u'-')
        return FALSE;
    // "-5", "+1.5E3" and "-10%" are numbers typed with a sign.
    CCCellValue v;
    // The whole entry is scanned, sign included; only if it yields a value other than text is it a
    // constant and not a formula.
    if (cells::ScanEntry(locale, text, v) && !v.IsText())
        return FALSE;
    // A sign with nothing after it is plain text.
    return text[1] != 0;
}

BOOL _IsFormulaPrefix(cells::CTX& ctx, LPCWSTR text)
{
    return _IsFormulaPrefix(ctx.GetLCTX(), text);
}

int _Parse(cells::CTX& ctx, LPCWSTR text, CCCellValue& value, CCFormula** formula)
{
    if (formula)
        *formula = nullptr;
    if (_IsFormulaPrefix(ctx, text)) {
        LPCWSTR p = text;
        while (IsWhite(*p))
            ++p;
        // An entry that begins with "@" needs the older form, since the normal parser refuses that
        // character.
        CCFormula* f = *p == u'@' ? QVDOSParse(ctx, p) : ParseFormula(ctx, p);
        if (formula)
            *formula = f;
        else
            delete f;
        return 0;
    }
    // A null text is treated as an empty entry.
    value.Set(ctx, text ? std::u16string_view(text) : std::u16string_view());
    return 1;
}

char16_t GetListSeparartor()
{
    return cells::user_LCTX().ListSeparator();
}
// The parser takes its separators from the context, so text meant for parsing under a context has
// to be built with this overload; the one without arguments follows the user's locale.
char16_t GetListSeparartor(const cells::CTX& ctx)
{
    return ctx.GetLCTX().ListSeparator();
}
char16_t GetListSeparartor2()
{
    return cells::user_LCTX().ArrayRowSeparator();
}
char16_t GetListSeparartor2(const cells::CTX& ctx)
{
    return ctx.GetLCTX().ArrayRowSeparator();
}
char16_t GetNumberDeciamalSeparartor()
{
    return cells::user_LCTX().DecimalSeparator();
}
char16_t GetNumberDeciamalSeparartor(const cells::CTX& ctx)
{
    return ctx.GetLCTX().DecimalSeparator();
}
char16_t GetPositiveSign()
{
    return u'+';
}

int StrFind(LPCWSTR text, char16_t ch, int start)
{
    if (!text || start < 0)
        return -1;
    bool quote = false;
    // Scans from 0 even when start is larger, because only then is it known whether start lies
    // inside a string. In "a,b",c with the quotes included, the comma at 2 is skipped and 5 is
    // returned.
    for (int i = 0; text[i]; ++i) {
        if (text[i] == u'"')
            quote = !quote;
        if (i >= start && !quote && text[i] == ch)
            return i;
    }
    return -1;
}
