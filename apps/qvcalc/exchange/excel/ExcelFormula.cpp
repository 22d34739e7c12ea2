/*
 * Converts formulas between the token streams of Excel files and the engine's own formulas, in
 * both directions. Decoding walks the postfix tokens and keeps a stack of text pieces: an operand
 * token pushes its text, while an operator or a call pops its operands and pushes the combined
 * text, so a well-formed formula ends as one entry. Calls pass through a step that reorders or
 * rewrites arguments where the engine's function differs from Excel's. Encoding walks a parsed
 * formula tree depth first and writes each node's operands before its own token, with the contents
 * of constant arrays going to a second, trailing buffer. In both directions a part that cannot be
 * expressed fails the whole formula rather than yielding half of it.
 */
#include "apps/qvcalc/exchange/excel/ExcelFormula.h"

#include "apps/qvcalc/exchange/excel/LaterFunctions.h"

#include "apps/qvcalc/exchange/excel/BiffRecords.h"
#include "apps/qvcalc/exchange/excel/ExcelFunctionTable.h"
#include "support/qvcells/CTX.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Functions.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Ref.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Pairs of engine error kind and file error code, searched from either side by the two lookups
// below, so one row serves both directions.
constexpr std::pair<BYTE, BYTE> kErrors[] = {
    {EK_REF, 0x17}, {EK_DIV0, 0x07}, {EK_VALUE, 0x0F}, {EK_NAME, 0x1D}, {EK_NUM, 0x24}, {EK_NA, 0x2A}, {EK_NULL, 0x00},
};

// Widens byte by byte, which is right for ASCII alone; the callers here pass the digits, signs and
// exponents of number text.
std::u16string Ascii(std::string_view s)
{
    return std::u16string(s.begin(), s.end());
}

// The shortest text that reads back as the same double, in invariant form.
std::u16string NumberText(double v)
{
    // The shortest form of a double takes at most 24 characters, so the buffer cannot run out. No
    // terminator is written, hence the length comes from the end pointer.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return Ascii(std::string_view(buf, size_t(r.ptr - buf)));
}

// Zero-based column to letters, for the 256 columns of these files: 27 gives 27 / 26 - 1 = 0, "A",
// then 27 % 26 = 1, "B", so "AB"; 255 gives "IV", and 256 wraps to "A".
std::u16string ColumnName(int c)
{
    c &= 0xFF;
    std::u16string s;
    if (c >= 26)
        s += char16_t(u'A' + c / 26 - 1);
    s += char16_t(u'A' + c % 26);
    return s;
}

// A sheet name as a formula writes it: plain names bare, others quoted with doubled quotes.
std::u16string SheetPrefix(std::u16string_view name)
{
    if (_IsPlainSheetName(name))
        return std::u16string(name) + u"!";
    std::u16string s = u"'";
    for (char16_t c : name) {
        s += c;
        if (c == u'\'')
            s += c;
    }
    return s + u"'!";
}

// Judges by characters alone. A range such as A1..B2 passes because of the dot, but a reference
// with a sheet prefix, a quoted text or a number like 1e+20 does not, and Negated then puts it in
// parentheses. Empty text is no atom.
bool IsAtom(std::u16string_view s)
{
    if (s.empty())
        return false;
    for (char16_t c : s)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' ||
              c == u'.' || c == u'$' || c == u'%'))
            return false;
    return true;
}

// The operand negated: a leading minus of an atom comes off, an atom gets one, anything else
// is negated in parentheses.
std::u16string Negated(std::u16string_view s)
{
    while (!s.empty() && s.front() == u' ')
        s.remove_prefix(1);
    // The rest must be an atom before the minus may come off: "-5" becomes "5", but in "-A1+B1"
    // the minus covers just the first term, so that text becomes "-(-A1+B1)".
    if (s.size() > 1 && s.front() == u'-' && IsAtom(s.substr(1)))
        return std::u16string(s.substr(1));
    if (IsAtom(s))
        return u"-" + std::u16string(s);
    return u"-(" + std::u16string(s) + u")";
}

// An argument that the engine's form implies (zero, or left out).
bool IsImpliedZero(std::u16string_view s)
{
    // Compares the text, not a value: a reference to a cell that holds 0 counts as a given
    // argument. The empty text is what a left-out argument (token 0x16) pushes.
    return s.empty() || s == u"0" || s == u"FALSE";
}

// An operand as one term: in parentheses unless it is a number, a name or a reference.
std::u16string Term(const std::u16string& s)
{
    // Unlike IsAtom this lets the "!" of a sheet reference through but not "%", so 5% goes into
    // parentheses, as does any signed number.
    bool plain = !s.empty();
    for (char16_t c : s)
        plain = plain && ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                          c == u'.' || c == u'$' || c == u'_' || c == u'!');
    return plain ? s : u"(" + s + u")";
}

// Digits and dots with at least one digit. A sign or an exponent makes the answer false.
bool IsNumberText(std::u16string_view s)
{
    bool digit = false;
    for (char16_t c : s) {
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c != u'.')
            return false;
    }
    return digit;
}

} // namespace

// An engine error without a row in the table is written as 0x2A, the code of #N/A, so encoding an
// error value does not fail.
BYTE ExcelErrorCode(BYTE engineKind)
{
    for (const auto& [kind, code] : kErrors)
        if (kind == engineKind)
            return code;
    return 0x2A;
}

// 0 means that the code is unknown; the decoder refuses the formula on it.
BYTE EngineErrorKind(BYTE excelCode)
{
    for (const auto& [kind, code] : kErrors)
        if (code == excelCode)
            return kind;
    return 0;
}

// ---- decoding ----

namespace {
// Before an outside name on the decoder's stack; a noncharacter, in no formula text.
const std::u16string kOutsideName(1, u'\xFFFF');
} // namespace

// The state of one decoding run, created afresh for each formula.
struct CSExcelFormulaDecoder::Context {
    biff::Cursor in;
    // Read strictly forward, in the order of the tokens that own a part of it (constant arrays and
    // memory areas). Each such token must consume exactly its part, or the next one reads the
    // wrong bytes.
    biff::Cursor extra;
    // The text of each pending operand, the latest at the back.
    std::vector<std::u16string> stack;
    // Beside each stack entry: whether it is an array-class operand or a value operator's result
    // over one, which an array formula takes element by element.
    std::vector<bool> arrayValued;
    Context(std::span<const BYTE> tokens, std::span<const BYTE> trailing) : in(tokens), extra(trailing) {}
};

// The base cell is what relative offsets are added to; the separator is written between the
// arguments of a call.
CSExcelFormulaDecoder::CSExcelFormulaDecoder(BYTE baseCol, WORD baseRow, const ExcelFormulaTables& tables,
                                             char16_t separator)
    : m_col(baseCol), m_row(baseRow), m_tables(tables), m_sep(separator)
{
}

// On an empty stack the answer is false and the output keeps its former value; an operator short
// of operands fails the formula this way.
bool CSExcelFormulaDecoder::Pop(Context& c, std::u16string& out)
{
    if (c.stack.empty())
        return false;
    out = std::move(c.stack.back());
    c.stack.pop_back();
    return true;
}

// Refuses to grow beyond kStackSlots entries, which limits how deep a formula may nest its pending
// operands.
bool CSExcelFormulaDecoder::Push(Context& c, std::u16string text)
{
    if (c.stack.size() >= kStackSlots)
        return false;
    c.stack.push_back(std::move(text));
    return true;
}

// Row and column are zero-based and a part that is not relative gets a "$": row 4, column 27 with
// the row relative and the column absolute gives "$AB5".
std::u16string CSExcelFormulaDecoder::Cell(int row, int col, bool relRow, bool relCol) const
{
    std::u16string s;
    if (!relCol)
        s += u'$';
    s += ColumnName(col);
    if (!relRow)
        s += u'$';
    return s + Ascii(std::to_string(row + 1));
}

// Answers 0 with the text in out, or -1 with out untouched. m_arrayOperand starts at false in each
// run and afterwards tells whether an array was met where a single value is taken.
int CSExcelFormulaDecoder::Decode(std::span<const BYTE> tokens, std::span<const BYTE> trailing, std::u16string& out)
{
    Context c(tokens, trailing);
    m_arrayOperand = false;
    bool arrayClass = false;
    while (c.in.Remaining() > 0) {
        const size_t at = c.in.Position();
        const BYTE token = c.in.U8();
        // An operand of the array class (a constant array, name, area, relative area, 3-D name,
        // 3-D area or their error forms) before a value operator or an IF's condition test: an
        // array formula takes it element by element there, and one of the value class too.
        constexpr DWORD kArrayOperands = 1u << 0x00 | 1u << 0x03 | 1u << 0x05 | 1u << 0x0B | 1u << 0x0D |
                                         1u << 0x19 | 1u << 0x1B | 1u << 0x1D;
        // The low five bits name the operand and the higher bits its class: 0x65, an array-class
        // area, has low bits 5 and counts. The value-class area 0x45 counts inside an array
        // formula alone, and the single cell 0x64 (low bits 4) does not count.
        const bool arrayOperand = token >= (m_arrayFormula ? 0x40 : 0x60) && (kArrayOperands >> (token & 0x1F) & 1);
        if (arrayOperand)
            arrayClass = true;
        // The operators between the two ranges, 0x0F to 0x11, combine references rather than
        // values, so they are left out.
        const bool valueOperator = (token >= 0x03 && token <= 0x0E) || (token >= 0x12 && token <= 0x14);
        // The kind byte is peeked at here without moving the cursor, since Step reads it again;
        // the bound check covers a token that ends the stream.
        const bool ifTest = token == 0x19 && at + 1 < tokens.size() && (tokens[at + 1] & 0x02);
        if (arrayClass && (valueOperator || ifTest))
            m_arrayOperand = true;
        // How many stack entries the token uses up. Parentheses (0x15) are counted so that an
        // operand's mark passes through them, although they are no value operator.
        const size_t taken = token >= 0x03 && token <= 0x0E ? 2 : (token >= 0x12 && token <= 0x15) ? 1 : 0;
        // The marks must be read before Step pops the operands. For an array-class area, the
        // number 2 and a multiply, they run [true], then [true, false]; the multiply finds a true
        // among its two and its result is marked true.
        bool result = arrayOperand;
        for (size_t i = 0; i < taken && i < c.arrayValued.size(); ++i)
            result = result || c.arrayValued[c.arrayValued.size() - 1 - i];
        if (Step(c, token) != 0 || c.in.Failed())
            return -1;
        // Brings the marks back to the height of the text stack: cut after an operator or a call,
        // padded after a push. The new top entry's mark is then set below.
        c.arrayValued.resize(c.stack.size(), false);
        // These tokens push nothing, so the mark on top belongs to an earlier operand and must
        // stay. An attribute with bit 0x10 is different: it replaces the top entry by a SUM call.
        const bool keepsStack = token == 0x01 || token == 0x02 || (token == 0x19 && !(tokens[at + 1] & 0x10));
        if (!keepsStack && !c.arrayValued.empty())
            c.arrayValued.back() = result;
    }
    // Anything but a single remaining entry means missing or surplus operands. The search covers
    // the whole text because a marked outside name may have been built into a larger expression on
    // the way.
    if (c.stack.size() != 1 || c.stack.back().find(kOutsideName) != std::u16string::npos)
        return -1;
    out = std::move(c.stack.back());
    return 0;
}

// Accepts string tokens and nothing else, and answers the length of the list's text, or -1 on
// failure. An empty string gives 0, which is a success.
int CSExcelFormulaDecoder::DecodeListConstant(std::span<const BYTE> tokens, std::u16string& out)
{
    Context c(tokens, {});
    while (c.in.Remaining() > 0) {
        if (c.in.U8() != 0x17 || Step(c, 0x17) != 0 || c.in.Failed())
            return -1;
    }
    std::u16string top;
    if (!Pop(c, top) || top.size() < 2)
        return -1;
    // The quoted text as it was pushed: quotes doubled inside; undo that for the list.
    std::u16string list;
    // Starts behind the opening quote and stops before the closing one. Zero characters separate
    // the items in the file and become commas here.
    for (size_t i = 1; i + 1 < top.size(); ++i) {
        list += top[i] == 0 ? u',' : top[i];
        // The test against the size keeps the closing quote from counting as the second of a pair:
        // the text 5" was pushed with its inner quote doubled, and the loop takes that pair as one
        // character and stops before the last quote.
        if (top[i] == u'"' && i + 2 < top.size() && top[i + 1] == u'"')
            ++i;
    }
    out = std::move(list);
    return int(out.size());
}

// Replaces the top count entries of the stack with the text of one call. A negative count means
// that the token carried none and the function table decides. A false answer fails the whole
// formula.
bool CSExcelFormulaDecoder::Function(Context& c, int number, int count)
{
    const ExcelFunctionRow* row = ExcelFunction(number);
    if (!row)
        return false;
    if (count < 0)
        count = (row->argumentCount & kVariableArguments) ? row->usualArgumentCount : row->argumentCount;
    // This check must come before the iterators and indexes below, which reach count entries down
    // from the top.
    if (size_t(count) > c.stack.size())
        return false;
    // A value argument given an array: the file's program calls the function once for each
    // element, the engine once for the area's intersection with the cell.
    for (int i = 0; i < count; ++i) {
        // The stack position of argument i: with three entries and two arguments, argument 0 sits
        // at 1 and argument 1 at 2. Class 1 is a value argument, and arguments after the sixth use
        // the sixth's class.
        const size_t at = c.stack.size() - size_t(count) + size_t(i);
        if (at < c.arrayValued.size() && c.arrayValued[at] && row->argumentClasses[std::min(i, 5)] == 1)
            m_arrayOperand = true;
    }
    // The arguments are taken off before the result goes on, so the call occupies the place of its
    // first argument.
    std::vector<std::u16string> p(c.stack.end() - count, c.stack.end());
    c.stack.resize(c.stack.size() - size_t(count));
    const std::u16string sep(1, m_sep);
    auto join = [&](const std::vector<std::u16string>& args) {
        std::u16string s;
        for (size_t i = 0; i < args.size(); ++i)
            s += (i ? sep : u"") + args[i];
        return s;
    };
    std::u16string name;
    std::vector<std::u16string> args;
    switch (number) {
    case 56: // PV(rate, nper, pmt [, fv, type]) -> PV(payment; rate; periods)
    case 57: // FV(rate, nper, pmt [, pv, type]) -> FV(payment; rate; periods)
    case 59: // PMT(rate, nper, pv [, fv, type]) -> PMT(principal; rate; periods)
        if (count < 3)
            return false;
        name = number == 56 ? u"PV" : number == 57 ? u"FV" : u"PMT";
        // A future value or a timing other than the implied 0 is written out in the terms of
        // the engine's functions, which take neither.
        if ((count > 3 && !IsImpliedZero(p[3])) || (count > 4 && !IsImpliedZero(p[4]))) {
            // Each operand becomes part of a larger arithmetic expression here, so Term guards it
            // with parentheses. An implied fourth argument or timing is handed on as empty text.
            const std::u16string fourth = count > 3 && !IsImpliedZero(p[3]) ? Term(p[3]) : std::u16string();
            const std::u16string timing = count > 4 && !IsImpliedZero(p[4]) ? Term(p[4]) : std::u16string();
            return Push(c, FinanceInEngineTerms(name, Term(p[0]), Term(p[1]), Term(p[2]), fourth, timing,
                                                !timing.empty() && IsNumberText(p[4])));
        }
        // The engine's amount has the opposite sign: PV, FV or PMT with 0.01, 12 and -1000 becomes
        // the call with 1000, 0.01 and 12. Optional arguments that are merely implied zeros are
        // dropped.
        args = {Negated(p[2]), p[0], p[1]};
        break;
    case 61: // MIRR(values, finance, reinvest)
        if (count != 3)
            return false;
        name = u"MIRR";
        // The engine wants both rates first and the values last.
        args = {p[1], p[2], p[0]};
        break;
    case 325:
    case 326:
    case 327:
    case 328: // (array, k) -> (k; array)
        if (count != 2)
            return false;
        args = {p[1], p[0]};
        break;
    case 329: // PERCENTRANK(array, x [, significance]) -> (x; array [; significance])
        if (count < 2)
            return false;
        args = p;
        std::swap(args[0], args[1]);
        break;
    case 255: { // an add-in, or a later function under its prefix: the first operand names it
        if (count < 1)
            return false;
        // The mark that Step puts before an outside name comes off before the lookup. This is the
        // one place where a marked name is used up; elsewhere it makes Decode fail.
        const std::u16string older =
            EngineFunctionName(p[0].starts_with(kOutsideName) ? p[0].substr(kOutsideName.size()) : p[0]);
        // The name must be that of a built-in function; an operator found under it is refused, as
        // it cannot be written as a call.
        const CCFunc* f = FindBuiltInFunc(older);
        if (!f || f->GetKind() != FNK_FUNCTION)
            return false;
        name = f->GetText();
        // The first operand was the function's name, so the arguments start at the second.
        args.assign(p.begin() + 1, p.end());
        // The engine takes the percentile and quartile functions' two first arguments the other
        // way round, as for their built-in numbers.
        if ((older == u"PERCENTILE" || older == u"QUARTILE" || older == u"PERCENTRANK") && args.size() >= 2)
            std::swap(args[0], args[1]);
        break;
    }
    default:
        args = p;
        break;
    }
    // Cases that set no name of their own take the engine function from the table; 0xFFFF there
    // means that the engine has no counterpart.
    if (name.empty()) {
        if (row->engineFunctionId == 0xFFFF)
            return false;
        const CCFunc* f = FindBuiltInFunc(row->engineFunctionId);
        if (!f)
            return false;
        name = f->GetText();
    }
    return Push(c, name + u"(" + join(args) + u")");
}

// Handles one token whose code has just been read; the cursor stands on its data, which is
// consumed in full even where it adds nothing to the text. Answers 0 for success and 1 for
// failure, the reverse of Push and Function. Reading past the end shows in the cursor's failed
// state, which the callers test.
int CSExcelFormulaDecoder::Step(Context& c, BYTE token)
{
    const bool b8 = m_tables.biff8;
    biff::Cursor& in = c.in;
    std::u16string a, b;
    // The right operand was pushed last, so it comes off first: A1, B1 and 0x04 give "A1-B1". No
    // parentheses are added for precedence, because the file has a token of its own for them
    // (0x15).
    auto binary = [&](const char16_t* op) {
        if (!Pop(c, b) || !Pop(c, a))
            return 1;
        return Push(c, a + op + b) ? 0 : 1;
    };
    // Row and column of a reference (relative to the cell for the N forms).
    auto cellAt = [&](bool relativeForm, int& row, int& col, bool& relRow, bool& relCol) {
        // With m_offsets set, the plain reference tokens hold offsets from the base cell as well.
        relativeForm = relativeForm || m_offsets;
        if (b8) {
            row = in.U16();
            // In BIFF8 the column word carries both flags above the column in its low byte: 0x8000
            // for a relative row, 0x4000 for a relative column.
            const WORD cw = in.U16();
            relRow = (cw & 0x8000) != 0;
            relCol = (cw & 0x4000) != 0;
            col = cw & 0xFF;
            if (relativeForm) {
                // Offsets wrap, which is how negative ones are stored: from base row 2 the offset
                // 0xFFFF gives (2 + 0xFFFF) & 0xFFFF = 1, the row above.
                if (relRow)
                    row = (m_row + row) & 0xFFFF;
                if (relCol)
                    col = (m_col + col) & 0xFF;
            }
        } else {
            // In BIFF5 the flags sit in the row word, which leaves 14 bits for the row, and the
            // column is a single byte; the wrap is therefore at 0x3FFF.
            const WORD rw = in.U16();
            relRow = (rw & 0x8000) != 0;
            relCol = (rw & 0x4000) != 0;
            row = rw & 0x3FFF;
            col = in.U8();
            if (relativeForm) {
                if (relRow)
                    row = (m_row + row) & 0x3FFF;
                if (relCol)
                    col = (m_col + col) & 0xFF;
            }
        }
    };
    // Both rows come before both columns in the file, so an area cannot be read as two calls of
    // cellAt.
    auto area = [&](bool relativeForm) {
        relativeForm = relativeForm || m_offsets;
        int r1, r2, c1, c2;
        bool rr1, rr2, rc1, rc2;
        if (b8) {
            r1 = in.U16();
            r2 = in.U16();
            const WORD w1 = in.U16(), w2 = in.U16();
            rr1 = w1 & 0x8000, rc1 = w1 & 0x4000, rr2 = w2 & 0x8000, rc2 = w2 & 0x4000;
            c1 = w1 & 0xFF, c2 = w2 & 0xFF;
            if (relativeForm) {
                r1 = rr1 ? (m_row + r1) & 0xFFFF : r1, r2 = rr2 ? (m_row + r2) & 0xFFFF : r2;
                c1 = rc1 ? (m_col + c1) & 0xFF : c1, c2 = rc2 ? (m_col + c2) & 0xFF : c2;
            }
        } else {
            const WORD w1 = in.U16(), w2 = in.U16();
            rr1 = w1 & 0x8000, rc1 = w1 & 0x4000, rr2 = w2 & 0x8000, rc2 = w2 & 0x4000;
            r1 = w1 & 0x3FFF, r2 = w2 & 0x3FFF;
            c1 = in.U8(), c2 = in.U8();
            if (relativeForm) {
                r1 = rr1 ? (m_row + r1) & 0x3FFF : r1, r2 = rr2 ? (m_row + r2) & 0x3FFF : r2;
                c1 = rc1 ? (m_col + c1) & 0xFF : c1, c2 = rc2 ? (m_col + c2) & 0xFF : c2;
            }
        }
        return Cell(r1, c1, rr1, rc1) + u".." + Cell(r2, c2, rr2, rc2);
    };
    auto cell = [&](bool relativeForm) {
        int row, col;
        bool relRow, relCol;
        cellAt(relativeForm, row, col, relRow, relCol);
        return Cell(row, col, relRow, relCol);
    };
    // The sheet of a 3-D token; empty when it cannot be named.
    auto sheet3d = [&]() -> std::u16string {
        // BIFF8 refers to a sheet through an index into the table of references, whereas BIFF5
        // keeps the sheet numbers in the token itself.
        if (b8) {
            const WORD ixti = in.U16();
            if (ixti >= m_tables.sheetNames.size() || m_tables.sheetNames[ixti].empty())
                return {};
            return m_tables.sheetNames[ixti];
        }
        const short book = short(in.U16());
        in.Skip(8);
        const short first = short(in.U16());
        const short last = short(in.U16());
        // A positive book number, a span over several sheets or a negative or unknown sheet number
        // gives no name, and the formula fails.
        if (book > 0 || first != last || first < 0 || size_t(first) >= m_tables.biff5Sheets.size())
            return {};
        return m_tables.biff5Sheets[size_t(first)];
    };

    switch (token) {
    // These tokens carry a position instead of an expression. They push nothing, so a formula made
    // of one alone ends with an empty stack and Decode answers -1.
    case 0x01:
    case 0x02:
        in.Skip(b8 ? 4 : 3);
        return 0;
    case 0x03: return binary(u"+");
    case 0x04: return binary(u"-");
    case 0x05: return binary(u"*");
    case 0x06: return binary(u"/");
    case 0x07: return binary(u"^");
    // The concatenation operator turns into a call, and a chain nests: a&b&c becomes
    // CONCATENATE(CONCATENATE(a;b);c) with ";" as the separator.
    case 0x08:
        if (!Pop(c, b) || !Pop(c, a))
            return 1;
        return Push(c, u"CONCATENATE(" + a + m_sep + b + u")") ? 0 : 1;
    case 0x09: return binary(u"<");
    case 0x0A: return binary(u"<=");
    case 0x0B: return binary(u"=");
    case 0x0C: return binary(u">=");
    case 0x0D: return binary(u">");
    case 0x0E: return binary(u"<>");
    // A union stays one stack entry although its text holds the separator, so inside a call's
    // parentheses its parts read as separate arguments.
    case 0x10: {
        if (!Pop(c, b) || !Pop(c, a))
            return 1;
        return Push(c, a + m_sep + b) ? 0 : 1;
    }
    case 0x12:
    case 0x13:
        if (!Pop(c, a))
            return 1;
        return Push(c, (token == 0x12 ? u"+" : u"-") + a) ? 0 : 1;
    case 0x14:
        if (!Pop(c, a))
            return 1;
        return Push(c, a + u"%") ? 0 : 1;
    case 0x15:
        if (!Pop(c, a))
            return 1;
        return Push(c, u"(" + a + u")") ? 0 : 1;
    // A left-out argument is empty text, which still takes its place between the separators of the
    // call.
    case 0x16:
        return Push(c, u"") ? 0 : 1;
    case 0x17: {
        // The length counts characters in BIFF8 and single bytes of Windows-1252 text in BIFF5.
        const size_t n = in.U8();
        std::u16string text;
        if (b8) {
            text = in.UnicodeBody(n);
        } else {
            for (BYTE ch : in.Take(n))
                text += biff::FromCp1252(ch);
        }
        // Quotes inside the text are doubled for the formula; DecodeListConstant relies on this
        // form and undoes it.
        std::u16string quoted = u"\"";
        for (char16_t ch : text) {
            quoted += ch;
            if (ch == u'"')
                quoted += ch;
        }
        return Push(c, quoted + u"\"") ? 0 : 1;
    }
    case 0x19: {
        const BYTE kind = in.U8();
        const WORD data = in.U16();
        // The table has one 16-bit entry more than the number of choices: three choices mean (3 +
        // 1) * 2 = 8 bytes to pass over.
        if (kind & 0x04) // choose: the jump table; the choices follow as ordinary tokens
            in.Skip((size_t(data) + 1) * 2);
        // A SUM of one argument may be stored as this attribute in place of a function token. The
        // other kinds steer evaluation or layout and leave the stack as it is.
        if (kind & 0x10) {
            if (!Pop(c, a))
                return 1;
            return Push(c, u"SUM(" + a + u")") ? 0 : 1;
        }
        return 0;
    }
    case 0x1C: {
        const BYTE kind = EngineErrorKind(in.U8());
        const char16_t* text = kind ? ErrorText(kind) : nullptr;
        return text && *text && Push(c, text) ? 0 : 1;
    }
    case 0x1D: {
        // A byte other than 0 or 1 is taken as damage.
        const BYTE v = in.U8();
        if (v > 1)
            return 1;
        return Push(c, v ? u"TRUE" : u"FALSE") ? 0 : 1;
    }
    // The integer token is unsigned; a negative whole number arrives with a separate minus token
    // or as a double.
    case 0x1E:
        return Push(c, Ascii(std::to_string(in.U16()))) ? 0 : 1;
    case 0x1F: {
        const double v = in.F64();
        // Infinities and NaN have no number text that a formula could hold.
        if (!std::isfinite(v))
            return 1;
        return Push(c, NumberText(v)) ? 0 : 1;
    }
    // Operand tokens come in three classes, reference, value and array, whose codes lie 0x20
    // apart. The text is the same for all three, so their cases are grouped here and below.
    case 0x20:
    case 0x40:
    case 0x60: {
        // The bytes behind the token are mere filler; the dimensions and elements stand in the
        // trailing data.
        in.Skip(b8 ? 7 : 7);
        biff::Cursor& x = c.extra;
        // Both dimensions are stored less one, so a column byte of 2 means three columns.
        const int cols = (b8 ? x.U8() : x.U8()) + 1;
        const int rows = x.U16() + 1;
        // The smallest element takes two bytes, so a size that the remaining data cannot hold is
        // refused before the loop rather than running through millions of elements.
        if (x.Failed() || size_t(cols) * size_t(rows) > x.Remaining() / 2)
            return 1;
        std::u16string s = u"{";
        // Elements come row by row. Inside the braces rows are always parted by ";" and columns by
        // ",", whatever the separator of arguments is.
        for (int r = 0; r < rows; ++r) {
            if (r)
                s += u';';
            for (int col = 0; col < cols; ++col) {
                if (col)
                    s += u',';
                switch (x.U8()) {
                case 0x01: {
                    const double v = x.F64();
                    if (!std::isfinite(v))
                        return 1;
                    s += NumberText(v);
                    break;
                }
                case 0x02: {
                    const std::u16string t = b8 ? x.String16(true) : x.String8(false);
                    s += u'"';
                    for (char16_t ch : t) {
                        s += ch;
                        if (ch == u'"')
                            s += ch;
                    }
                    s += u'"';
                    break;
                }
                case 0x04: {
                    const BYTE v = x.U8();
                    // A logical or an error fills eight bytes after its type byte, as a number
                    // does: one for the value and seven to skip.
                    x.Skip(7);
                    s += v ? u"TRUE" : u"FALSE";
                    break;
                }
                case 0x10: {
                    const BYTE kind = EngineErrorKind(x.U8());
                    x.Skip(7);
                    if (!kind)
                        return 1;
                    s += ErrorText(kind);
                    break;
                }
                default:
                    return 1;
                }
                if (x.Failed())
                    return 1;
            }
        }
        return Push(c, s + u"}") ? 0 : 1;
    }
    case 0x21:
    case 0x41:
    case 0x61:
        // This token carries no argument count, hence the -1.
        return Function(c, in.U16(), -1) ? 0 : 1;
    case 0x22:
    case 0x42:
    case 0x62: {
        // Seven bits hold the count; the top bit is a flag and is dropped.
        const int count = in.U8() & 0x7F;
        const WORD id = in.U16();
        // The high bit marks a macro sheet's command, whose number is no worksheet function's.
        if (id & 0x8000)
            return 1;
        return Function(c, id, count) ? 0 : 1;
    }
    case 0x23:
    case 0x43:
    case 0x63: {
        size_t index = in.U16();
        in.Skip(b8 ? 2 : 12);
        // Name indexes are one-based, so 1 means the first entry. In BIFF5 a 0 is read as 1, while
        // in BIFF8 it fails below.
        if (!b8 && index == 0)
            index = 1;
        if (index == 0 || index > m_tables.definedNames.size() || m_tables.definedNames[index - 1].empty())
            return 1;
        // A later function's name is an operand of function 255 alone.
        if (IsLaterFunctionName(m_tables.definedNames[index - 1]))
            return Push(c, kOutsideName + m_tables.definedNames[index - 1]) ? 0 : 1;
        return Push(c, m_tables.definedNames[index - 1]) ? 0 : 1;
    }
    case 0x24:
    case 0x44:
    case 0x64:
        return Push(c, cell(false)) ? 0 : 1;
    case 0x25:
    case 0x45:
    case 0x65:
        return Push(c, area(false)) ? 0 : 1;
    case 0x26:
    case 0x46:
    case 0x66: { // memory area: the subexpression follows; its ranges sit in the trailing data
        in.Skip(b8 ? 6 : 6);
        const size_t n = c.extra.U16();
        // The ranges are not needed, but they must be passed over so that a later constant array
        // finds its own data: two ranges take 16 bytes in BIFF8 and 12 in BIFF5.
        c.extra.Skip(n * (b8 ? 8 : 6));
        return 0;
    }
    // These memory tokens have no part in the trailing data; the expression they introduce follows
    // as ordinary tokens.
    case 0x27:
    case 0x47:
    case 0x67:
    case 0x28:
    case 0x48:
    case 0x68:
        in.Skip(6);
        return 0;
    case 0x29:
    case 0x49:
    case 0x69:
        in.Skip(2);
        return 0;
    // A reference to deleted cells still counts as an operand, so its error text is pushed to keep
    // the stack in step.
    case 0x2A:
    case 0x4A:
    case 0x6A:
        in.Skip(b8 ? 4 : 3);
        return Push(c, u"#REF!") ? 0 : 1;
    case 0x2B:
    case 0x4B:
    case 0x6B:
        in.Skip(b8 ? 8 : 6);
        return Push(c, u"#REF!") ? 0 : 1;
    // The relative forms always store offsets from the base cell, whatever m_offsets says.
    case 0x2C:
    case 0x4C:
    case 0x6C:
        return Push(c, cell(true)) ? 0 : 1;
    case 0x2D:
    case 0x4D:
    case 0x6D:
        return Push(c, area(true)) ? 0 : 1;
    case 0x39:
    case 0x59:
    case 0x79: {
        const WORD ref = in.U16();
        const size_t index = in.U16();
        in.Skip(b8 ? 2 : 12);
        const std::vector<std::u16string>* names = &m_tables.externNames;
        // BIFF5 has no table to check here, so its names from this token always count as outside
        // names.
        bool outside = true;
        if (b8) {
            if (ref >= m_tables.xtiBook.size() || m_tables.xtiBook[ref] < 0 ||
                size_t(m_tables.xtiBook[ref]) >= m_tables.bookNames.size())
                return 1;
            // The workbook's own reference numbers its NAME records.
            outside = m_tables.xtiBook[ref] != m_tables.selfBook;
            names = outside ? &m_tables.bookNames[size_t(m_tables.xtiBook[ref])] : &m_tables.definedNames;
        }
        if (index == 0 || index > names->size() || (*names)[index - 1].empty())
            return 1;
        // A name of another workbook, a DDE link or an add-in is only an add-in call's name: as
        // an operand the engine would read it as a name of its own and show #NAME?, so it is
        // marked, and a formula still holding the mark fails (the cell keeps its cached value).
        return Push(c, outside ? kOutsideName + (*names)[index - 1] : (*names)[index - 1]) ? 0 : 1;
    }
    case 0x3A:
    case 0x5A:
    case 0x7A:
    case 0x3B:
    case 0x5B:
    case 0x7B: {
        // The sheet stands before the cell data in the token and must be read first; area and cell
        // go on from where it leaves the cursor.
        const std::u16string name = sheet3d();
        if (name.empty())
            return 1;
        // Masking off the class bits lets one test serve all three: 0x3B, 0x5B and 0x7B all give
        // 0x1B.
        const bool isArea = (token & 0x1F) == 0x1B;
        return Push(c, SheetPrefix(name) + (isArea ? area(false) : cell(false))) ? 0 : 1;
    }
    case 0x3C:
    case 0x5C:
    case 0x7C:
        in.Skip(b8 ? 6 : 17);
        return Push(c, u"#REF!") ? 0 : 1;
    case 0x3D:
    case 0x5D:
    case 0x7D:
        in.Skip(b8 ? 10 : 20);
        return Push(c, u"#REF!") ? 0 : 1;
    // The data length of an unknown token is unknown too, so decoding cannot go on behind it.
    default:
        return 1;
    }
}

// ---- encoding ----

ExcelEncodeTables::~ExcelEncodeTables() = default;

// Answers the number of token bytes, or -1 with both buffers emptied, so a caller never sees a
// half-written formula. The two output pointers are valid during the call alone. The top node
// starts at level 0, with nothing around it, and as a value.
int CSExcelReparse8::Encode(const CCFormula* formula, std::vector<BYTE>& tokens, std::vector<BYTE>& trailing)
{
    tokens.clear();
    trailing.clear();
    m_out = &tokens;
    m_extra = &trailing;
    const bool ok = formula && Node(formula, 0, 1);
    m_out = m_extra = nullptr;
    // The file keeps a formula's length in 16 bits.
    if (!ok || tokens.size() > 0xFFFF) {
        tokens.clear();
        trailing.clear();
        return -1;
    }
    return int(tokens.size());
}

namespace {

// Low byte first; bits above the sixteenth are dropped, which callers use for wrapped offsets.
void Put16(std::vector<BYTE>& out, unsigned v)
{
    out.push_back(BYTE(v));
    out.push_back(BYTE(v >> 8));
}

} // namespace

// The engine's functions that Excel 97-2003 has only as add-ins (its analysis functions).
bool IsAddInFunction(DWORD id)
{
    // Asked just for functions without a number of their own in Excel's table; it decides between
    // an add-in call and a later function's hidden name.
    static constexpr DWORD kIds[] = {13051, 13052, 13056, 13063, 13066, 13179, 13180, 13184, 13191, 13192,
                                     13194, 13198, 13199, 13200, 13203, 13204, 13205, 13206, 13215, 13216,
                                     13222};
    for (DWORD k : kIds)
        if (k == id)
            return true;
    return false;
}

bool CSExcelReparse8::Number(double v)
{
    // Whole numbers from 0 to 65535 fit the three-byte integer token; 65536, -3 or 0.5 go out as
    // an eight-byte double.
    if (v >= 0 && v <= 65535 && v == std::floor(v)) {
        m_out->push_back(0x1E);
        Put16(*m_out, unsigned(v));
        return true;
    }
    m_out->push_back(0x1F);
    biff::Body b;
    b.F64(v);
    m_out->insert(m_out->end(), b.b.begin(), b.b.end());
    return true;
}

bool CSExcelReparse8::String(std::u16string_view s)
{
    // The length is a single byte, so longer text cannot be a constant in a formula and fails it.
    if (s.size() > 255)
        return false;
    m_out->push_back(0x17);
    m_out->push_back(BYTE(s.size()));
    // The flag byte says how the characters are stored: 1 for two bytes each, as written below. An
    // empty string has none and takes 0.
    m_out->push_back(s.empty() ? 0 : 1);
    for (char16_t ch : s)
        Put16(*m_out, ch);
    return true;
}

// Must follow the arguments, since tokens are in postfix order. The short token 0x21 has no room
// for a count, so it is used just when the table fixes the count and argc agrees; otherwise 0x42
// states the count.
void CSExcelReparse8::Call(int number, int argc)
{
    const ExcelFunctionRow* row = ExcelFunction(number);
    if (row && !(row->argumentCount & kVariableArguments) && row->argumentCount == argc) {
        m_out->push_back(0x21);
        Put16(*m_out, unsigned(number));
    } else {
        m_out->push_back(0x42);
        m_out->push_back(BYTE(argc));
        Put16(*m_out, unsigned(number));
    }
}

// The bits of abs mark absolute parts: 1 and 2 the first column and row, 4 and 8 the second column
// and row. cls is 0 for reference, 1 for value and 2 for array, and each step adds 0x20 to the
// code: a cell as a value is 0x24 + 0x20 = 0x44.
bool CSExcelReparse8::Reference(const CCRef* ref, int abs, int cls)
{
    const BYTE classBits = BYTE(0x20 * cls);
    // The file flags what is relative, the engine what is absolute, so the bits are inverted: $B3
    // has column 1 and a relative row, which gives 0x8001.
    auto colWord = [](int col, bool absCol, bool absRow) {
        return unsigned(col & 0xFF) | (absRow ? 0 : 0x8000) | (absCol ? 0 : 0x4000);
    };
    // In the relative form a relative row or column is its offset from the base cell.
    const bool offsets = m_relative || m_plainOffsets;
    // The counterpart of the decoder's wrap: row 3 seen from base row 5 is stored as 0xFFFE, and
    // (5 + 0xFFFE) & 0xFFFF gives 3 again. Absolute parts are written as they are.
    auto row = [&](int r, bool absolute) { return offsets && !absolute ? unsigned(r - m_baseRow) & 0xFFFF : unsigned(r); };
    auto col = [&](int c, bool absolute) { return offsets && !absolute ? (c - m_baseCol) & 0xFF : c; };
    auto area = [&](BYTE base, int c1, int r1, int c2, int r2) {
        m_out->push_back(BYTE(base + classBits));
        Put16(*m_out, row(r1, abs & 2));
        Put16(*m_out, row(r2, abs & 8));
        Put16(*m_out, colWord(col(c1, abs & 1), abs & 1, abs & 2));
        Put16(*m_out, colWord(col(c2, abs & 4), abs & 4, abs & 8));
    };
    switch (ref->GetType()) {
    case RK_CELL: {
        const auto* r = static_cast<const CCRCRef*>(ref);
        m_out->push_back(BYTE((m_relative ? 0x2C : 0x24) + classBits));
        Put16(*m_out, row(r->GetRow(), abs & 2));
        Put16(*m_out, colWord(col(r->GetCol(), abs & 1), abs & 1, abs & 2));
        return true;
    }
    case RK_REGION: {
        int c1, r1, c2, r2;
        ref->GetRect(c1, r1, c2, r2);
        area(m_relative ? 0x2D : 0x25, c1, r1, c2, r2);
        return true;
    }
    case RK_NAME: {
        // FindName answers a zero-based index, negative when the name is missing; the file counts
        // from 1.
        const int index = m_tables.FindName(static_cast<const CCNameRef*>(ref)->GetName().view());
        if (index < 0)
            return false;
        m_out->push_back(BYTE(0x23 + classBits));
        Put16(*m_out, unsigned(index + 1));
        Put16(*m_out, 0);
        return true;
    }
    case RK_REMOTE: {
        const auto* r = static_cast<const CCRemoteRef*>(ref);
        // Sheet references have no relative token here, so a formula that needs the relative form
        // fails on them.
        if (!r->IsSheetLink() || m_relative)
            return false;
        const int xti = m_tables.SheetReference(r->GetSheetName());
        if (xti < 0)
            return false;
        // The target is kept as text and has to be parsed for its rectangle and flags. The parser
        // reads through p, so this string must stay alive until it is done.
        const std::u16string item(r->GetItem().view());
        LPCWSTR p = item.c_str();
        CCRef* parsed = nullptr;
        int flags = 0;
        if (!_EatSpreadRef(m_ctx, p, &parsed, &flags) || !parsed)
            return false;
        std::unique_ptr<CCRef> target(parsed);
        int c1, r1, c2, r2;
        // A target without a rectangle, such as a name, cannot go into a 3-D token.
        if (!target->GetRect(c1, r1, c2, r2))
            return false;
        const bool single = target->GetType() == RK_CELL;
        m_out->push_back(BYTE((single ? 0x3A : 0x3B) + classBits));
        Put16(*m_out, unsigned(xti));
        Put16(*m_out, row(r1, flags & 2));
        if (!single)
            Put16(*m_out, row(r2, flags & 8));
        Put16(*m_out, colWord(col(c1, flags & 1), flags & 1, flags & 2));
        if (!single)
            Put16(*m_out, colWord(col(c2, flags & 4), flags & 4, flags & 8));
        return true;
    }
    default:
        return false;
    }
}

// Writes the tokens of one subtree. level is the precedence of the operator around it, 0 where
// nothing competes, and cls the class its consumer wants. After false the buffers may hold partial
// output, which Encode clears.
bool CSExcelReparse8::Node(const CCFormula* f, int level, int cls)
{
    switch (f->GetType()) {
    case FK_CONST: {
        const CCCellValue& v = static_cast<const CCConstFormula*>(f)->GetValue();
        switch (v.GetKind()) {
        case VK_EMPTY:
            m_out->push_back(0x16);
            return true;
        case VK_ERROR:
            m_out->push_back(0x1C);
            m_out->push_back(ExcelErrorCode(v.GetError()));
            return true;
        case VK_TEXT:
            return String(v.GetText().view());
        case VK_NUMBER:
            // A logical is stored as a number kind, so it has to be told apart before the plain
            // number.
            if (v.IsLogical()) {
                m_out->push_back(0x1D);
                m_out->push_back(v.GetDouble() != 0 ? 1 : 0);
                return true;
            }
            return Number(v.GetDouble());
        default:
            return false;
        }
    }
    case FK_ARRAY: {
        const auto* a = static_cast<const CCConstArrayFormula*>(f);
        // The trailing data keeps columns less one in a byte and rows less one in 16 bits, which
        // sets these limits.
        if (a->GetCols() < 1 || a->GetCols() > 256 || a->GetRows() < 1 || a->GetRows() > 65536)
            return false;
        // A constant array is never written in the reference class: class 0 is raised to array,
        // 0x20 + 0x20 * 2 = 0x60, while a value gives 0x40.
        m_out->push_back(BYTE(0x20 + 0x20 * (cls == 0 ? 2 : cls)));
        m_out->insert(m_out->end(), 7, 0);
        biff::Body x;
        x.U8(unsigned(a->GetCols() - 1)).U16(unsigned(a->GetRows() - 1));
        for (int r = 0; r < a->GetRows(); ++r)
            for (int c = 0; c < a->GetCols(); ++c) {
                const CCCellValue& v = a->GetAt(r, c);
                // The logical test comes before the number test, as in Node. Except for text, each
                // element is padded to eight bytes after its type byte.
                if (v.IsLogical())
                    x.U8(4).U8(v.GetDouble() != 0 ? 1 : 0).U8(0).U16(0).U32(0);
                else if (v.IsNumber())
                    x.U8(1).F64(v.GetDouble());
                else if (v.IsText())
                    x.U8(2).Str16(v.GetText().view());
                else if (v.IsError())
                    x.U8(0x10).U8(ExcelErrorCode(v.GetError())).U8(0).U16(0).U32(0);
                else
                    x.U8(0).U32(0).U32(0);
            }
        // Appended in the order of the array tokens, which is the order a reader takes the parts
        // in.
        m_extra->insert(m_extra->end(), x.b.begin(), x.b.end());
        return true;
    }
    case FK_REF: {
        const auto* r = static_cast<const CCRefFormula*>(f);
        return Reference(r->GetRef(), r->GetAbsFlags(), cls);
    }
    case FK_OP:
    case FK_CHOOSE:
    case FK_REFOP:
        return Operation(*static_cast<const CCOpFormula*>(f), level);
    default:
        return false;
    }
}

// Writes an operator or a call after its operands. Functions that Excel lacks, or takes with other
// arguments, are rewritten here into forms it has.
bool CSExcelReparse8::Operation(const CCOpFormula& op, int level)
{
    const CCFunc* func = op.GetFunc();
    const CCFormulaList& args = op.GetArgs();
    const int n = args.GetCount();
    const int prec = func->GetPrecedence();
    // Operands of an operator carry its precedence down, whereas a function's arguments start
    // again at 0 because the call already encloses them. Without a table row every operand is a
    // value; arguments after the sixth get class 0.
    auto encodeArgs = [&](int first, int count, const ExcelFunctionRow* row) {
        for (int i = 0; i < count; ++i) {
            const int cls = row ? (i < 6 ? row->argumentClasses[i] : 0) : 1;
            if (!Node(args.GetAt(first + i), func->GetKind() == FNK_FUNCTION ? 0 : prec, cls))
                return false;
        }
        return true;
    };
    // Parentheses are a token of their own behind the operator. For (1+2)*3 the plus binds no
    // tighter than the multiply around it, so the order is 1, 2, plus, 0x15, 3, multiply. Equal
    // precedence gets them too, which keeps the grouping of a-(b-c).
    auto paren = [&] {
        if (func->GetKind() != FNK_FUNCTION && prec <= level)
            m_out->push_back(0x15);
    };
    if (func->GetKind() != FNK_FUNCTION) {
        BYTE code = 0;
        const std::u16string_view t = func->GetText();
        if (func == &RANGEFunc) {
            code = 0x11;
        } else if (func == &ISECTFunc) {
            // The range and intersection operators are recognised by identity, ahead of the
            // lookups by text.
            code = 0x0F;
        } else if (n == 1) {
            // Plus and minus have the same text with one operand as with two, so the count of
            // arguments picks the token.
            code = t == u"%" ? 0x14 : t == u"+" ? 0x12 : t == u"-" ? 0x13 : 0;
        } else if (n == 2) {
            static constexpr std::pair<std::u16string_view, BYTE> ops[] = {
                {u"+", 0x03}, {u"-", 0x04}, {u"*", 0x05}, {u"/", 0x06}, {u"^", 0x07}, {u"&", 0x08},
                {u"<", 0x09}, {u"<=", 0x0A}, {u"=", 0x0B}, {u">=", 0x0C}, {u">", 0x0D}, {u"<>", 0x0E}};
            for (const auto& [text, c] : ops)
                if (t == text)
                    code = c;
        }
        if (!code || !encodeArgs(0, n, nullptr))
            return false;
        m_out->push_back(code);
        paren();
        return true;
    }

    const DWORD id = func->GetId();
    int number = EngineToExcelFunction(id);
    const ExcelFunctionRow* row = number >= 0 ? ExcelFunction(number) : nullptr;
    // The arguments after a name's token, then the call of function 255 the name stands for.
    auto callThroughName = [&] {
        // The name token must already be written, as it is the first operand of function 255. That
        // is why the count is n + 1 and why callers stop at 254 arguments, the most the count byte
        // allows.
        for (int i = 0; i < n; ++i)
            if (!Node(args.GetAt(i), 0, 1))
                return false;
        m_out->push_back(0x42);
        m_out->push_back(BYTE(n + 1));
        Put16(*m_out, 0x00FF);
        return true;
    };
    if (!row && IsAddInFunction(id)) {
        // An add-in call: the function's name, the arguments, the call of function 255.
        const int xti = m_tables.AddInReference();
        const int name = m_tables.AddInName(func->GetText());
        if (xti < 0 || name < 1 || n > 254)
            return false;
        m_out->push_back(0x39);
        Put16(*m_out, unsigned(xti));
        Put16(*m_out, unsigned(name));
        Put16(*m_out, 0);
        return callThroughName();
    }
    if (!row) {
        // A later function: its hidden name, the arguments, the call of function 255.
        const int name = m_tables.LaterFunctionName(func->GetText());
        if (name < 1 || n > 254)
            return false;
        m_out->push_back(0x23);
        Put16(*m_out, unsigned(name));
        Put16(*m_out, 0);
        return callThroughName();
    }
    auto argAt = [&](int i, int cls) { return Node(args.GetAt(i), 0, cls); };
    // An argument that is already a negation loses its minus instead of getting a second one, so
    // an amount of -A1 goes out as A1. Anything else is written and followed by the minus token;
    // this is the reverse of Negated in the decoder.
    auto negatedArg = [&](int i) {
        const CCFormula* a = args.GetAt(i);
        if (a->GetType() == FK_OP) {
            const auto* o = static_cast<const CCOpFormula*>(a);
            if (o->GetFunc() == &NEGFunc && o->GetArgs().GetCount() == 1)
                return Node(o->GetArgs().GetAt(0), 0, 1);
        }
        if (!Node(a, prec, 1))
            return false;
        m_out->push_back(0x13);
        return true;
    };
    switch (id) {
    case 13069: // RAND(x...) -> RAND() * x...
    case 13067:
        // RAND goes first and each argument is multiplied on in turn; without arguments the bare
        // RAND() remains.
        Call(63, 0);
        for (int i = 0; i < n; ++i) {
            if (!argAt(i, 1))
                return false;
            m_out->push_back(0x05);
        }
        return true;
    case 13068: // RANDRANGE(a; b) -> a + (b - a) * RAND()
        // The first argument is written twice, since a formula cannot hold on to a value. For 1
        // and 6 the tokens are 1, 6, 1, minus, parentheses, RAND, multiply, plus: 1+(6-1)*RAND().
        if (n != 2 || !argAt(0, 1) || !argAt(1, 1) || !argAt(0, 1))
            return false;
        m_out->insert(m_out->end(), {0x04, 0x15});
        Call(63, 0);
        m_out->insert(m_out->end(), {0x05, 0x03});
        return true;
    case 13076: // SQUARE(x) -> POWER(x, 2)
        if (n != 1 || !argAt(0, 1))
            return false;
        Number(2);
        Call(337, 2);
        return true;
    case 13075: // SQRTPI(x) -> SQRT(PI() * x)
        if (n != 1)
            return false;
        Call(19, 0);
        if (!argAt(0, 1))
            return false;
        m_out->push_back(0x05);
        Call(20, 1);
        return true;
    case 13207: // FV(p; r; n) -> FV(r, n, -p)
    case 13213: // PMT(a; r; n) -> PMT(r, n, -a)
    case 13217: // PV(p; r; n) -> PV(r, n, -p)
        if (n != 3 || !argAt(1, 1) || !argAt(2, 1) || !negatedArg(0))
            return false;
        Call(number, 3);
        return true;
    case 13209: // IRR: BIFF has no three-argument form
        if (n == 3)
            return false;
        break;
    case 13210: // MIRR(f; i; v) -> MIRR(v, f, i)
        // The values go out in the reference class so that they stay a range; the two rates are
        // plain values.
        if (n != 3 || !argAt(2, 0) || !argAt(0, 1) || !argAt(1, 1))
            return false;
        Call(61, 3);
        return true;
    case 13137:
    case 13152:
    case 13258:
    case 13263: // (k; array) -> (array, k)
        if (n != 2 || !argAt(1, 0) || !argAt(0, 1))
            return false;
        Call(number, 2);
        return true;
    case 13255: // PERCENTRANK(x; array [; s]) -> (array, x [, s])
        if (n < 2 || !argAt(1, 0) || !argAt(0, 1) || (n > 2 && !argAt(2, 1)))
            return false;
        Call(number, n);
        return true;
    case 13246: // the exact match -> MATCH(v, list, 0)
        if (n != 2 || !argAt(0, 1) || !argAt(1, 0))
            return false;
        // The third argument 0 asks MATCH for an exact match; without it a sorted list would be
        // assumed.
        Number(0);
        Call(64, 3);
        return true;
    case 13072: { // ROUNDTO(x; step) -> ROUND(x, -log10(step))
        if (n != 2 || !argAt(0, 1))
            return false;
        CCCellValue step;
        // The step is evaluated now and stored as a constant, so later changes to cells it depends
        // on do not reach the written formula. A step of 0.01 gives -log10(0.01) = 2 digits and
        // 100 gives -2; zero or a step that is no number gives 0.
        args.GetAt(1)->Eval(m_ctx, step);
        const double s = step.GetDouble();
        if (step.IsNumber() && s != 0)
            Number(-std::log10(s));
        else
            Number(0);
        Call(27, 2);
        return true;
    }
    default:
        break;
    }
    // A function of fixed count called with another number of arguments has no valid form in the
    // file.
    if (!(row->argumentCount & kVariableArguments) && row->argumentCount != n)
        return false;
    // The table's class for each argument decides whether a range is handed over whole or as a
    // value.
    if (n > 255 || !encodeArgs(0, n, row))
        return false;
    Call(number, n);
    return true;
}

// Ignores the case of ASCII letters and wants at least one character after the prefix, so the bare
// prefix is an ordinary name.
bool IsLaterFunctionName(std::u16string_view name)
{
    constexpr std::u16string_view prefix = u"_xlfn.";
    if (name.size() <= prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char16_t c = name[i] >= u'A' && name[i] <= u'Z' ? char16_t(name[i] - u'A' + u'a') : name[i];
        if (c != prefix[i])
            return false;
    }
    return true;
}
