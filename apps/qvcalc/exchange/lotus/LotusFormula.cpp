#include "apps/qvcalc/exchange/lotus/LotusFormula.h"

#include "support/qvcells/CellValue.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Functions.h"
#include "support/qvcells/Ref.h"
#include "platform/win/CodePage.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The engine's precedences, as its printer uses them.
constexpr int kCompare = 1, kAdd = 3, kMul = 4, kPow = 5, kUnary = 6, kOperand = 9;

enum Form : BYTE {
    kUnknown,   // not in the code's numbering
    kNumber,    // 0
    kCell,      // 1
    kRange,     // 2
    kEnd,       // 3
    kParen,     // 4
    kInteger,   // 5
    kString,    // 6
    kPrefix,    // pops one, pushes text + x
    kInfix,     // pops two, pushes left op right
    kFixed,     // pops argc, pushes NAME(args)
    kList,      // a count byte, then as kFixed
    kLiteral,   // pushes the text
    kIgnore,    // unary plus
    kUntranslated, // a function the engine has no counterpart for
};

struct Op {
    Form form = kUnknown;
    BYTE argc = 0;
    const char16_t* text = nullptr;
    BYTE precedence = 0; // infix and prefix
};

struct Wk1Table {
    Op ops[256];
    constexpr Wk1Table()
    {
        ops[0] = {kNumber};
        ops[1] = {kCell};
        ops[2] = {kRange};
        ops[3] = {kEnd};
        ops[4] = {kParen};
        ops[5] = {kInteger};
        ops[6] = {kString};
        ops[0x08] = {kPrefix, 1, u"-", kUnary};
        ops[0x09] = {kInfix, 2, u"+", kAdd};
        ops[0x0A] = {kInfix, 2, u"-", kAdd};
        ops[0x0B] = {kInfix, 2, u"*", kMul};
        ops[0x0C] = {kInfix, 2, u"/", kMul};
        ops[0x0D] = {kInfix, 2, u"^", kPow};
        ops[0x0E] = {kInfix, 2, u"=", kCompare};
        ops[0x0F] = {kInfix, 2, u"<>", kCompare};
        ops[0x10] = {kInfix, 2, u"<=", kCompare};
        ops[0x11] = {kInfix, 2, u">=", kCompare};
        ops[0x12] = {kInfix, 2, u"<", kCompare};
        ops[0x13] = {kInfix, 2, u">", kCompare};
        ops[0x14] = {kFixed, 2, u"AND"};
        ops[0x15] = {kFixed, 2, u"OR"};
        ops[0x16] = {kFixed, 1, u"NOT"};
        ops[0x17] = {kIgnore};
        ops[0x1F] = {kLiteral, 0, u"NA()"};
        ops[0x20] = {kUntranslated}; // @ERR: the engine has no error function
        ops[0x21] = {kFixed, 1, u"ABS"};
        ops[0x22] = {kFixed, 1, u"INT"};
        ops[0x23] = {kFixed, 1, u"SQRT"};
        ops[0x24] = {kFixed, 1, u"LOG10"};
        ops[0x25] = {kFixed, 1, u"LN"};
        ops[0x26] = {kFixed, 0, u"PI"};
        ops[0x27] = {kFixed, 1, u"SIN"};
        ops[0x28] = {kFixed, 1, u"COS"};
        ops[0x29] = {kFixed, 1, u"TAN"};
        ops[0x2A] = {kFixed, 2, u"ATAN2"};
        ops[0x2B] = {kFixed, 1, u"ATAN"};
        ops[0x2C] = {kFixed, 1, u"ASIN"};
        ops[0x2D] = {kFixed, 1, u"ACOS"};
        ops[0x2E] = {kFixed, 1, u"EXP"};
        ops[0x2F] = {kFixed, 2, u"MOD"};
        ops[0x30] = {kList, 0, u"CHOOSE"};
        ops[0x31] = {kUntranslated, 1};
        ops[0x32] = {kFixed, 1, u"ISERR"};
        ops[0x33] = {kLiteral, 0, u"0"};
        ops[0x34] = {kLiteral, 0, u"1"};
        ops[0x35] = {kFixed, 0, u"RAND"};
        ops[0x36] = {kFixed, 3, u"DATE"};
        ops[0x37] = {kFixed, 0, u"NOW"};
        ops[0x38] = {kFixed, 3, u"PMT"};
        ops[0x39] = {kFixed, 3, u"PV"};
        ops[0x3A] = {kFixed, 3, u"FV"};
        ops[0x3B] = {kFixed, 3, u"IF"};
        ops[0x3C] = {kFixed, 1, u"DAY"};
        ops[0x3D] = {kFixed, 1, u"MONTH"};
        ops[0x3E] = {kFixed, 1, u"YEAR"};
        ops[0x3F] = {kFixed, 2, u"ROUND"};
        ops[0x40] = {kFixed, 3, u"TIME"};
        ops[0x41] = {kFixed, 1, u"HOUR"};
        ops[0x42] = {kFixed, 1, u"MINUTE"};
        ops[0x43] = {kFixed, 1, u"SECOND"};
        ops[0x44] = {kFixed, 1, u"ISNUMBER"};
        ops[0x45] = {kFixed, 1, u"ISTEXT"};
        ops[0x46] = {kFixed, 1, u"LEN"};
        ops[0x47] = {kFixed, 1, u"VALUE"};
        ops[0x48] = {kFixed, 2, u"FIXED"}; // @STRING(x; decimals)
        ops[0x49] = {kFixed, 3, u"MID"};
        ops[0x4A] = {kFixed, 1, u"CHAR"};
        ops[0x4B] = {kFixed, 1, u"CODE"};
        ops[0x4C] = {kFixed, 3, u"FIND"};
        ops[0x4D] = {kFixed, 1, u"DATEVALUE"};
        ops[0x4E] = {kFixed, 1, u"TIMEVALUE"};
        ops[0x50] = {kList, 0, u"SUM"};
        ops[0x51] = {kList, 0, u"AVERAGE"};
        ops[0x52] = {kUntranslated}; // @COUNT counts labels too
        ops[0x53] = {kList, 0, u"MIN"};
        ops[0x54] = {kList, 0, u"MAX"};
        ops[0x55] = {kUntranslated, 3};
        ops[0x56] = {kFixed, 2, u"NPV"};
        // 1-2-3's @VAR and @STD are the population's.
        ops[0x57] = {kList, 0, u"VARP"};
        ops[0x58] = {kList, 0, u"STDEVP"};
        ops[0x59] = {kUntranslated, 2};
        ops[0x5A] = {kUntranslated, 3};
        for (int i = 0x5B; i <= 0x61; ++i)
            ops[i] = {kUntranslated};
        ops[0x62] = {kList, 0, u"INDEX"};
        ops[0x63] = {kFixed, 1, u"COLUMNS"};
        ops[0x64] = {kFixed, 1, u"ROWS"};
        ops[0x65] = {kFixed, 2, u"REPT"};
        ops[0x66] = {kFixed, 1, u"UPPER"};
        ops[0x67] = {kFixed, 1, u"LOWER"};
        ops[0x68] = {kFixed, 2, u"LEFT"};
        ops[0x69] = {kFixed, 2, u"RIGHT"};
        ops[0x6A] = {kFixed, 4, u"REPLACE"};
        ops[0x6B] = {kFixed, 1, u"PROPER"};
        ops[0x6D] = {kFixed, 1, u"TRIM"};
        ops[0x6E] = {kFixed, 1, u"CLEAN"};
    }
};

constexpr Wk1Table kWk1;

// DOS Vantrel numbers its opcodes like WK1, with a few functions of its own and without the
// 1-2-3 ones it lacks.
struct VantrelTable : Wk1Table {
    constexpr VantrelTable()
    {
        for (int i : {0x1F, 0x20, 0x48, 0x55, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x61, 0x62})
            ops[i] = {};
        ops[0x31] = {kFixed, 1, u"ISNA"};
        ops[0x33] = {kFixed, 0, u"FALSE"};
        ops[0x34] = {kFixed, 0, u"TRUE"};
        ops[0x52] = {kList, 0, u"COUNT"};
        ops[0x57] = {kList, 0, u"VAR"};
        ops[0x58] = {kList, 0, u"STD"};
        ops[0x59] = {kFixed, 3, u"IRR"};
        ops[0x71] = {kFixed, 2, u"EXACT"};
        ops[0x8A] = {kFixed, 1, u"DEGREES"};
        ops[0x8B] = {kFixed, 1, u"RADIANS"};
        ops[0x8E] = {kFixed, 0, u"TODAY"};
    }
};

constexpr VantrelTable kVantrel;

// WK3/WK4 opcodes in the WK1 numbering; -1 unknown, -2 a function the engine cannot take.
struct Wk4Map {
    short map[256];
    constexpr Wk4Map() : map{}
    {
        for (short& m : map)
            m = -1;
        for (int i = 0; i <= 6; ++i)
            map[i] = short(i);
        for (int i = 0x1F; i <= 0x6E; ++i)
            map[i] = short(i);
        // The operators sit six higher.
        for (int i = 0x0E; i <= 0x1D; ++i)
            map[i] = short(i - 6);
        map[0x82] = 0x17;
        const BYTE untranslated[] = {0x6F, 0x70, 0x71, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7B, 0x7C,
                                     0x7D, 0x7E, 0x7F, 0x80, 0x81, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
                                     0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96,
                                     0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F, 0xA0, 0xA1, 0xA2,
                                     0xA3, 0xA4, 0xA6, 0xBA};
        for (BYTE b : untranslated)
            map[b] = -2;
    }
};

constexpr Wk4Map kWk4;

// One byte of the ANSI code page.
char16_t AnsiChar(BYTE c)
{
    char16_t out = u'?';
    const char in = char(c);
    MultiByteToWideChar(CP_ACP, 0, &in, 1, reinterpret_cast<LPWSTR>(&out), 1);
    return out;
}

} // namespace

// ---- un-parsing ----

CSLotusUnparser::CSLotusUnparser(WORD col, WORD row, std::span<const BYTE> code) : m_col(col), m_row(row), m_code(code)
{
}

CSLotusUnparser::~CSLotusUnparser() = default;

std::u16string CSLotusUnparser::ColumnLetters(int col)
{
    std::u16string out(1, char16_t(u'A' + col % 26));
    for (int q = col / 26; q != 0; q /= 26)
        out.insert(out.begin(), char16_t(u'A' + (q % 26) - 1));
    return out;
}

std::u16string CSLotusUnparser::NumberText(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::u16string(buf, r.ptr);
}

double CSLotusUnparser::PackedNumber(WORD word)
{
    if (!(word & 1))
        return double(int16_t(word) / 2);
    const int scaleIndex = (word >> 1) & 7;
    double scale = 10000;
    if (scaleIndex == 1)
        scale = 1000;
    else if (scaleIndex >= 2)
        scale = std::pow(10.0, 1 - scaleIndex);
    int m = (word >> 5) & 0x7FF;
    if (m & 0x400)
        m -= 0x800;
    return scale * (m + ((word & 0x10) ? 0.5 : 0.0));
}

double CSLotusUnparser::ExtendedReal(std::span<const BYTE, 10> b)
{
    uint64_t mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = (mantissa << 8) | b[size_t(i)];
    const int se = b[8] | (b[9] << 8);
    const int exponent = se & 0x7FFF;
    if (mantissa == 0 && exponent == 0)
        return (se & 0x8000) ? -0.0 : 0.0;
    if (exponent == 0x7FFF)
        return std::nan("");
    const double v = std::ldexp(double(mantissa), exponent - 16383 - 63);
    return (se & 0x8000) ? -v : v;
}

bool CSLotusUnparser::ReadBytes(void* out, size_t n)
{
    if (m_code.size() - m_at < n)
        return false;
    std::memcpy(out, m_code.data() + m_at, n);
    m_at += n;
    return true;
}

bool CSLotusUnparser::Push(std::u16string text, int precedence)
{
    if (m_stack.size() >= kStackSlots)
        return false;
    m_stack.push_back({std::move(text), precedence});
    return true;
}

bool CSLotusUnparser::Pop(Operand& out)
{
    if (m_stack.empty())
        return false;
    out = std::move(m_stack.back());
    m_stack.pop_back();
    return true;
}

int CSLotusUnparser::DecodeOffset(WORD word, int base, bool& absolute)
{
    absolute = !(word & 0x8000);
    if (absolute)
        return word;
    switch (word >> 13) {
    case 4: return base + (word & 0x1FFF);
    case 5: return base + int16_t(word | 0xE000);
    default: return word; // used as it stands: past the sheet, so the formula is refused
    }
}

int CSLotusUnparser::ColumnOf(int decoded, bool absolute)
{
    // Relative columns count modulo 256: writers store the offset in 14 bits or in the low byte.
    return absolute ? decoded : decoded & 0xFF;
}

std::u16string CSLotusUnparser::CellText(int col, bool absCol, int row, bool absRow) const
{
    const std::string digits = std::to_string(row + 1);
    return std::u16string(absCol ? u"$" : u"") + ColumnLetters(col) + (absRow ? u"$" : u"") +
           std::u16string(digits.begin(), digits.end());
}

bool CSLotusUnparser::ReadFloatOperand()
{
    BYTE b[8];
    if (!ReadBytes(b, 8))
        return false;
    double v;
    std::memcpy(&v, b, 8); // both little-endian IEEE doubles
    if (!std::isfinite(v))
        return false;
    return Push(NumberText(v), v < 0 ? kUnary : kOperand);
}

bool CSLotusUnparser::ReadCellOperand()
{
    BYTE b[4];
    if (!ReadBytes(b, 4))
        return false;
    bool absCol, absRow;
    int col = DecodeOffset(WORD(b[0] | (b[1] << 8)), m_col, absCol);
    col = ColumnOf(col, absCol);
    const int row = DecodeOffset(WORD(b[2] | (b[3] << 8)), m_row, absRow);
    if (col < 0 || col > 255 || row < 0 || row > 65535)
        return false;
    return Push(CellText(col, absCol, row, absRow));
}

bool CSLotusUnparser::ReadIntegerOperand()
{
    BYTE b[2];
    if (!ReadBytes(b, 2))
        return false;
    const int v = int16_t(b[0] | (b[1] << 8));
    const std::string digits = std::to_string(v);
    return Push(std::u16string(digits.begin(), digits.end()), v < 0 ? kUnary : kOperand);
}

bool CSLotusUnparser::ReadRangeOperand()
{
    BYTE b[8];
    if (!ReadBytes(b, 8))
        return false;
    bool a[4];
    int v[4];
    for (int i = 0; i < 4; ++i) {
        v[i] = DecodeOffset(WORD(b[2 * i] | (b[2 * i + 1] << 8)), (i & 1) ? m_row : m_col, a[i]);
        if (!(i & 1))
            v[i] = ColumnOf(v[i], a[i]);
    }
    for (int i = 0; i < 4; ++i)
        if (v[i] < 0 || v[i] > ((i & 1) ? 65535 : 255))
            return false;
    return Push(CellText(v[0], a[0], v[1], a[1]) + u".." + CellText(v[2], a[2], v[3], a[3]));
}

int CSLotusUnparser::MapOpcode(BYTE code) const
{
    return kWk1.ops[code].form == kUnknown ? -1 : code;
}

void CSLotusUnparser::ShiftStart(Operand& start, int by)
{
    std::u16string& t = start.text;
    // A number changes; an operand that ends by taking 1 off (as the writer makes it) loses that.
    double v = 0;
    const std::string narrow(t.begin(), t.end());
    const auto r = std::from_chars(narrow.data(), narrow.data() + narrow.size(), v);
    if (start.precedence >= kUnary && r.ec == std::errc() && r.ptr == narrow.data() + narrow.size()) {
        t = NumberText(v + by);
        start.precedence = v + by < 0 ? kUnary : kOperand;
        return;
    }
    if (by > 0 && start.precedence == kAdd && t.size() > 2 && t.ends_with(u"-1") &&
        std::u16string_view(u"+-*/^=<>(,").find(t[t.size() - 3]) == std::u16string_view::npos) {
        t.resize(t.size() - 2);
        return;
    }
    t = (start.precedence < kAdd ? u"(" + t + u")" : t) + (by > 0 ? u"+1" : u"-1");
    start.precedence = kAdd;
}

bool CSLotusUnparser::PushFunction(const char16_t* name, size_t argc)
{
    if (argc > m_stack.size())
        return false;
    std::u16string text = name;
    text += u'(';
    for (size_t i = m_stack.size() - argc; i < m_stack.size(); ++i) {
        if (i != m_stack.size() - argc)
            text += u',';
        text += m_stack[i].text;
    }
    text += u')';
    m_stack.resize(m_stack.size() - argc);
    return Push(std::move(text));
}

bool CSLotusUnparser::PushInfix(const char16_t* op, int precedence)
{
    Operand right, left;
    if (!Pop(right) || !Pop(left))
        return false;
    // Parentheses where the engine's precedence would group otherwise than the code does.
    auto wrap = [](Operand& o, bool need) {
        if (need)
            o.text = u"(" + o.text + u")";
    };
    wrap(left, left.precedence < precedence);
    wrap(right, right.precedence <= precedence);
    return Push(left.text + op + right.text, precedence);
}

bool CSLotusUnparser::Step(int opcode)
{
    const Op& op = IsVantrel() ? kVantrel.ops[opcode] : kWk1.ops[opcode];
    switch (op.form) {
    case kNumber: return ReadFloatOperand();
    case kCell: return ReadCellOperand();
    case kRange: return ReadRangeOperand();
    case kInteger: return ReadIntegerOperand();
    case kString: {
        std::u16string text = u"\"";
        if (IsVantrel()) {
            // A length byte and that many ANSI bytes.
            BYTE n;
            if (!ReadBytes(&n, 1) || m_code.size() - m_at < n)
                return false;
            for (BYTE c : m_code.subspan(m_at, n)) {
                if (c == '"')
                    text += u'"';
                text += AnsiChar(c);
            }
            m_at += n;
            return Push(text + u"\"");
        }
        for (;;) {
            if (m_at >= m_code.size())
                return false;
            const BYTE c = m_code[m_at++];
            if (c == 0)
                break;
            if (c == '"')
                text += u'"'; // an inner quote doubled
            text += AnsiChar(c);
        }
        return Push(text + u"\"");
    }
    case kParen: {
        Operand x;
        if (!Pop(x))
            return false;
        return Push(u"(" + x.text + u")");
    }
    case kPrefix: {
        Operand x;
        if (!Pop(x))
            return false;
        if (x.precedence < op.precedence)
            x.text = u"(" + x.text + u")";
        return Push(op.text + x.text, op.precedence);
    }
    case kInfix: return PushInfix(op.text, op.precedence);
    case kFixed:
        // 1-2-3 counts @MID's and @REPLACE's start from 0, the engine from 1.
        if (!IsVantrel() && (opcode == 0x49 || opcode == 0x6A) && m_stack.size() >= op.argc)
            ShiftStart(m_stack[m_stack.size() - op.argc + 1], +1);
        return PushFunction(op.text, op.argc);
    case kList: {
        BYTE n;
        return ReadBytes(&n, 1) && PushFunction(op.text, n);
    }
    case kLiteral: return Push(op.text);
    case kIgnore: return true;
    default: return false;
    }
}

bool CSLotusUnparser::Translate(std::u16string& out)
{
    m_at = 0;
    m_stack.clear();
    while (m_at < m_code.size()) {
        const int opcode = MapOpcode(m_code[m_at++]);
        if (opcode < 0)
            return false;
        if (opcode == 3) {
            if (m_stack.size() != 1)
                return false;
            out = m_stack.back().text;
            return true;
        }
        if (!Step(opcode))
            return false;
    }
    return false;
}

// ---- DOS Vantrel ----

CSVantroDosUnparse::CSVantroDosUnparse(WORD col, WORD row, std::span<const BYTE> code, std::span<const BYTE> cells,
                                       std::span<const BYTE> ranges)
    : CSLotusUnparser(col, row, code), m_cells(cells), m_ranges(ranges)
{
}

int CSVantroDosUnparse::MapOpcode(BYTE code) const
{
    return kVantrel.ops[code].form == kUnknown ? -1 : code;
}

bool CSVantroDosUnparse::ReadIntegerOperand()
{
    BYTE b[2];
    if (!ReadBytes(b, 2))
        return false;
    const std::string digits = std::to_string(b[0] | (b[1] << 8)); // unsigned
    return Push(std::u16string(digits.begin(), digits.end()));
}

bool CSVantroDosUnparse::Reference(std::span<const BYTE> area, size_t& at, int index, int& col, bool& absCol, int& row,
                                   bool& absRow) const
{
    (void)index;
    if (area.size() - at < 4)
        return false;
    const WORD c = WORD(area[at] | (area[at + 1] << 8));
    const WORD r = WORD(area[at + 2] | (area[at + 3] << 8));
    at += 4;
    switch (c >> 13) {
    case 4: col = (m_col + (c & 0xFF)) & 0xFF, absCol = false; break;
    case 5: col = m_col + int16_t(c | 0xE000), absCol = false; break;
    default: col = c, absCol = true; break;
    }
    if (!(r & 0x8000))
        row = r, absRow = true;
    else if ((r >> 13) == 4)
        row = m_row + (r & 0x1FFF), absRow = false;
    else if ((r >> 13) == 5)
        row = m_row + int16_t(r | 0xE000), absRow = false;
    else
        row = m_row + int16_t(r), absRow = false;
    return col >= 0 && col <= 255 && row >= 0 && row <= 65535;
}

bool CSVantroDosUnparse::ReadCellOperand()
{
    int col, row;
    bool absCol, absRow;
    if (!Reference(m_cells, m_cellAt, 0, col, absCol, row, absRow))
        return false;
    return Push(CellText(col, absCol, row, absRow));
}

bool CSVantroDosUnparse::ReadRangeOperand()
{
    int c1, r1, c2, r2;
    bool a1, b1, a2, b2;
    if (!Reference(m_ranges, m_rangeAt, 0, c1, a1, r1, b1) || !Reference(m_ranges, m_rangeAt, 1, c2, a2, r2, b2))
        return false;
    return Push(CellText(c1, a1, r1, b1) + u".." + CellText(c2, a2, r2, b2));
}

// ---- notebook Vantrel ----

CSVantroUnparse::CSVantroUnparse(WORD col, WORD row, std::span<const BYTE> code, std::span<const BYTE> refs)
    : CSVantroDosUnparse(col, row, code, {}, {}), m_refs(refs)
{
}

bool CSVantroUnparse::Tag(WORD expected)
{
    if (m_refs.size() - m_refAt < 2)
        return false;
    const WORD tag = WORD(m_refs[m_refAt] | (m_refs[m_refAt + 1] << 8));
    m_refAt += 2;
    // An entry of the other kind means the area does not match the code.
    return tag == expected;
}

bool CSVantroUnparse::Corner(int& col, bool& absCol, int& row, bool& absRow)
{
    if (m_refs.size() - m_refAt < 4)
        return false;
    const BYTE c = m_refs[m_refAt];
    const WORD r = WORD(m_refs[m_refAt + 2] | (m_refs[m_refAt + 3] << 8));
    m_refAt += 4; // the sheet byte is not used
    absCol = !(r & 0x4000);
    // A relative column counts modulo 256, as DOS files' do: the writer keeps the low byte.
    col = absCol ? c : (m_col + c) & 0xFF;
    absRow = !(r & 0x2000);
    if (absRow) {
        row = r & 0x1FFF;
    } else {
        int offset = r & 0x1FFF;
        if (offset & 0x1000)
            offset -= 0x2000;
        row = m_row + offset;
    }
    return col >= 0 && col <= 255 && row >= 0 && row <= 65535;
}

bool CSVantroUnparse::ReadCellOperand()
{
    int col, row;
    bool absCol, absRow;
    if (!Tag(0) || !Corner(col, absCol, row, absRow))
        return false;
    return Push(CellText(col, absCol, row, absRow));
}

bool CSVantroUnparse::ReadRangeOperand()
{
    int c1, r1, c2, r2;
    bool a1, b1, a2, b2;
    if (!Tag(0x1000) || !Corner(c1, a1, r1, b1) || !Corner(c2, a2, r2, b2))
        return false;
    return Push(CellText(c1, a1, r1, b1) + u".." + CellText(c2, a2, r2, b2));
}

// ---- WK3/WK4 ----

int CSLotusWK4Unpars::MapOpcode(BYTE code) const
{
    const int m = kWk4.map[code];
    return m >= 0 && kWk1.ops[m].form != kUnknown ? m : -1;
}

bool CSLotusWK4Unpars::ReadFloatOperand()
{
    BYTE b[10];
    if (!ReadBytes(b, 10))
        return false;
    const double v = ExtendedReal(std::span<const BYTE, 10>(b, 10));
    if (!std::isfinite(v))
        return false;
    return Push(NumberText(v), v < 0 ? kUnary : kOperand);
}

bool CSLotusWK4Unpars::ReadAddress(int flags, std::u16string& out)
{
    BYTE b[4];
    if (!ReadBytes(b, 4))
        return false;
    const int row = (b[0] | (b[1] << 8)) & 0x1FFF;
    out = CellText(b[3], !(flags & 1), row, !(flags & 2));
    return true;
}

bool CSLotusWK4Unpars::ReadCellOperand()
{
    BYTE flags;
    std::u16string cell;
    return ReadBytes(&flags, 1) && ReadAddress(flags, cell) && Push(cell);
}

bool CSLotusWK4Unpars::ReadRangeOperand()
{
    BYTE flags;
    std::u16string first, last;
    return ReadBytes(&flags, 1) && ReadAddress(flags & 3, first) && ReadAddress((flags >> 3) & 3, last) &&
           Push(first + u".." + last);
}

bool CSLotusWK4Unpars::ReadIntegerOperand()
{
    BYTE b[2];
    if (!ReadBytes(b, 2))
        return false;
    const double v = PackedNumber(WORD(b[0] | (b[1] << 8)));
    return Push(NumberText(v), v < 0 ? kUnary : kOperand);
}

// ---- re-parsing ----

namespace {

struct FunctionCode {
    DWORD id;
    BYTE opcode;
    bool list;
};

constexpr FunctionCode kFunctions[] = {
    {13044, 0x21, false}, {13053, 0x2E, false}, {13057, 0x22, false}, {13059, 0x25, false}, {13061, 0x24, false},
    {13064, 0x2F, false}, {13069, 0x35, false}, {13071, 0x3F, false}, {13078, 0x23, false}, {13079, 0x50, true},
    {13089, 0x2D, false}, {13091, 0x2C, false}, {13092, 0x2B, false}, {13093, 0x2A, false}, {13094, 0x27, false},
    {13097, 0x26, false}, {13099, 0x28, false}, {13101, 0x29, false}, {13103, 0x51, true},  {13104, 0x51, true},
    {13124, 0x54, true},  {13126, 0x53, true},  {13265, 0x58, true},  {13270, 0x57, true},  {13153, 0x4A, false},
    {13154, 0x6E, false}, {13155, 0x4B, false}, {13160, 0x48, false}, {13161, 0x68, false}, {13162, 0x46, false},
    {13163, 0x67, false}, {13164, 0x49, false}, {13165, 0x6B, false}, {13166, 0x6A, false}, {13167, 0x65, false},
    {13168, 0x69, false}, {13172, 0x6D, false}, {13173, 0x66, false}, {13174, 0x47, false}, {13175, 0x36, false},
    {13176, 0x4D, false}, {13177, 0x3C, false}, {13181, 0x41, false}, {13182, 0x42, false}, {13183, 0x3D, false},
    {13185, 0x37, false}, {13186, 0x43, false}, {13187, 0x40, false}, {13188, 0x4E, false}, {13193, 0x3E, false},
    {13207, 0x3A, false}, {13212, 0x56, false}, {13213, 0x38, false}, {13217, 0x39, false}, {13223, 0x14, false},
    {13224, 0x3B, false}, {13225, 0x16, false}, {13226, 0x15, false}, {13229, 0x32, false}, {13232, 0x44, false},
    {13235, 0x45, false}, {13238, 0x30, true},  {13239, 0x63, false}, {13240, 0x4C, false}, {13243, 0x64, false},
    {13274, 0x63, false}, {13275, 0x64, false}, {13278, 0x1F, false},
};

// Fixed argument counts of the WK1 functions (the reader's table), so a call the code cannot
// hold is refused rather than written.
int FixedCount(BYTE opcode, bool vantrel)
{
    const Op& op = vantrel ? kVantrel.ops[opcode] : kWk1.ops[opcode];
    return op.form == kFixed ? op.argc : op.form == kLiteral ? 0 : -1;
}

} // namespace

void CSLotusReparse::Word(unsigned v)
{
    std::vector<BYTE>& out = m_target ? *m_target : m_code;
    out.push_back(BYTE(v));
    out.push_back(BYTE(v >> 8));
}

bool CSVantroDosReparse::Translate(const CCFormula* formula, std::vector<BYTE>& out)
{
    std::vector<BYTE> code;
    m_cells.clear();
    m_ranges.clear();
    if (!CSLotusReparse::Translate(formula, code) || m_cells.size() > 2048 || m_ranges.size() > 2048)
        return false;
    code.erase(code.begin(), code.begin() + 2); // the 1-2-3 length word
    const size_t cellStart = 4 + code.size();
    const size_t rangeStart = cellStart + m_cells.size();
    const size_t end = rangeStart + m_ranges.size();
    if (end > 0x7FFF)
        return false;
    out.clear();
    for (size_t v : {end, cellStart, rangeStart}) {
        out.push_back(BYTE(v));
        out.push_back(BYTE(v >> 8));
    }
    out.insert(out.end(), code.begin(), code.end());
    out.insert(out.end(), m_cells.begin(), m_cells.end());
    out.insert(out.end(), m_ranges.begin(), m_ranges.end());
    return true;
}

void CSLotusReparse::EncodeColumn(int col, bool absolute)
{
    // A relative column is its offset in the low byte, which every reader takes (modulo 256).
    Word(absolute ? unsigned(col) : (0x8000u | (unsigned(col - m_col) & 0xFF)));
}

void CSLotusReparse::EncodeRow(int row, bool absolute)
{
    EncodeIndex(row, m_row, absolute);
}

void CSLotusReparse::EncodeIndex(int index, int base, bool absolute)
{
    // Relative indexes are offsets in 14-bit two's complement with bit 15 set; readers take 13
    // bits of magnitude, so a farther offset cannot be written. An absolute index must leave
    // bit 15 clear.
    const int offset = index - base;
    if (absolute ? index > 0x7FFF : (offset < -8191 || offset > 8191))
        m_bad = true;
    Word(absolute ? unsigned(index) : (0x8000u | (unsigned(offset) & 0x3FFF)));
}

void CSLotusReparse::NotebookCorner(int col, bool absCol, int row, bool absRow)
{
    // A relative column is its offset modulo 256 (lossless for columns 0-255); a relative row
    // a 13-bit signed offset, an absolute one 13 bits.
    const int offset = row - m_row;
    if (absRow ? row > 0x1FFF : (offset < -4096 || offset > 4095))
        m_bad = true;
    m_cells.push_back(BYTE(absCol ? col : col - m_col));
    m_cells.push_back(0); // the sheet
    unsigned word = 0x8000u | (absRow ? unsigned(row) : (0x2000u | (unsigned(offset) & 0x1FFF)));
    if (!absCol)
        word |= 0x4000;
    Word(word);
}

bool CSVantroReparse::Translate(const CCFormula* formula, std::vector<BYTE>& out)
{
    std::vector<BYTE> code;
    m_cells.clear();
    if (!CSLotusReparse::Translate(formula, code) || m_cells.size() > 2048)
        return false;
    code.erase(code.begin(), code.begin() + 2); // the 1-2-3 length word
    const size_t total = code.size() + m_cells.size();
    if (total > 0x7FFF)
        return false;
    out.assign(8, 0);
    std::memcpy(out.data(), &m_cached, 8);
    for (size_t v : {size_t(0), total, code.size()}) {
        out.push_back(BYTE(v));
        out.push_back(BYTE(v >> 8));
    }
    out.insert(out.end(), code.begin(), code.end());
    out.insert(out.end(), m_cells.begin(), m_cells.end());
    return true;
}

bool CSLotusReparse::Translate(const CCFormula* formula, std::vector<BYTE>& out)
{
    m_code.clear();
    m_bad = false;
    if (!formula || !Node(formula, 0, false) || m_bad)
        return false;
    m_code.push_back(3);
    if (m_code.size() > 0x7FFF)
        return false;
    out.clear();
    out.push_back(BYTE(m_code.size()));
    out.push_back(BYTE(m_code.size() >> 8));
    out.insert(out.end(), m_code.begin(), m_code.end());
    return true;
}

bool CSLotusReparse::Node(const CCFormula* f, int parentPrecedence, bool right)
{
    switch (f->GetType()) {
    case FK_CONST: {
        const CCCellValue& v = static_cast<const CCConstFormula*>(f)->GetValue();
        if (m_vantrel && v.IsText()) {
            std::u16string_view t = v.GetText().view();
            std::string bytes(t.size(), '?');
            if (!t.empty())
                WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(t.data()), int(t.size()), bytes.data(),
                                    int(bytes.size()), nullptr, nullptr);
            if (bytes.size() > 255)
                return false;
            m_code.push_back(6);
            m_code.push_back(BYTE(bytes.size()));
            m_code.insert(m_code.end(), bytes.begin(), bytes.end());
            return true;
        }
        if (v.GetKind() != VK_NUMBER || !std::isfinite(v.GetDouble()) || (v.IsLogical() && !m_vantrel))
            return false;
        m_code.push_back(0);
        const double d = v.GetDouble();
        BYTE b[8];
        std::memcpy(b, &d, 8);
        m_code.insert(m_code.end(), b, b + 8);
        return true;
    }
    case FK_REF: {
        const auto* r = static_cast<const CCRefFormula*>(f);
        const CCRef* ref = r->GetRef();
        const int abs = r->GetAbsFlags();
        int c1, r1, c2, r2;
        if (m_notebook && (ref->GetType() == RK_CELL || ref->GetType() == RK_REGION)) {
            ref->GetRect(c1, r1, c2, r2);
            const bool cell = ref->GetType() == RK_CELL;
            m_code.push_back(cell ? 1 : 2);
            m_target = &m_cells;
            Word(cell ? 0 : 0x1000);
            NotebookCorner(c1, abs & 1, r1, abs & 2);
            if (!cell)
                NotebookCorner(c2, abs & 4, r2, abs & 8);
            m_target = nullptr;
            return true;
        }
        if (ref->GetType() == RK_CELL) {
            ref->GetRect(c1, r1, c2, r2);
            m_code.push_back(1);
            m_target = m_vantrel ? &m_cells : nullptr;
            EncodeColumn(c1, abs & 1);
            EncodeRow(r1, abs & 2);
            m_target = nullptr;
            return true;
        }
        if (ref->GetType() == RK_REGION) {
            ref->GetRect(c1, r1, c2, r2);
            m_code.push_back(2);
            m_target = m_vantrel ? &m_ranges : nullptr;
            EncodeColumn(c1, abs & 1);
            EncodeRow(r1, abs & 2);
            EncodeColumn(c2, abs & 4);
            EncodeRow(r2, abs & 8);
            m_target = nullptr;
            return true;
        }
        return false;
    }
    case FK_OP:
    case FK_CHOOSE:
    case FK_REFOP: {
        const auto& op = *static_cast<const CCOpFormula*>(f);
        if (!Operation(op))
            return false;
        const CCFunc* func = op.GetFunc();
        if (func->GetKind() != FNK_FUNCTION) {
            const int prec = func->GetPrecedence();
            if (prec < parentPrecedence || (right && prec == parentPrecedence))
                m_code.push_back(4);
        }
        return true;
    }
    default:
        return false;
    }
}

bool CSLotusReparse::Operation(const CCOpFormula& op)
{
    const CCFunc* func = op.GetFunc();
    const CCFormulaList& args = op.GetArgs();
    const int n = args.GetCount();
    if (func->GetKind() != FNK_FUNCTION) {
        const std::u16string_view t = func->GetText();
        const int prec = func->GetPrecedence();
        if (func == &RANGEFunc && n == 2) {
            // A range built of two cells: one range operand.
            const CCFormula* a = args.GetAt(0);
            const CCFormula* b = args.GetAt(1);
            if (a->GetType() != FK_REF || b->GetType() != FK_REF)
                return false;
            const auto* ra = static_cast<const CCRefFormula*>(a);
            const auto* rb = static_cast<const CCRefFormula*>(b);
            if (ra->GetRef()->GetType() != RK_CELL || rb->GetRef()->GetType() != RK_CELL)
                return false;
            int c1, r1, c2, r2, x, y;
            ra->GetRef()->GetRect(c1, r1, x, y);
            rb->GetRef()->GetRect(c2, r2, x, y);
            m_code.push_back(2);
            if (m_notebook) {
                m_target = &m_cells;
                Word(0x1000);
                NotebookCorner(c1, ra->GetAbsFlags() & 1, r1, ra->GetAbsFlags() & 2);
                NotebookCorner(c2, rb->GetAbsFlags() & 1, r2, rb->GetAbsFlags() & 2);
                m_target = nullptr;
                return true;
            }
            m_target = m_vantrel ? &m_ranges : nullptr;
            EncodeColumn(c1, ra->GetAbsFlags() & 1);
            EncodeRow(r1, ra->GetAbsFlags() & 2);
            EncodeColumn(c2, rb->GetAbsFlags() & 1);
            EncodeRow(r2, rb->GetAbsFlags() & 2);
            m_target = nullptr;
            return true;
        }
        BYTE code = 0;
        if (n == 2) {
            static constexpr std::pair<std::u16string_view, BYTE> ops[] = {
                {u"+", 0x09}, {u"-", 0x0A}, {u"*", 0x0B}, {u"/", 0x0C},  {u"^", 0x0D},  {u"=", 0x0E},
                {u"<", 0x12}, {u">", 0x13}, {u"<=", 0x10}, {u"<>", 0x0F}, {u">=", 0x11},
            };
            for (const auto& [text, c] : ops)
                if (t == text)
                    code = c;
        } else if (n == 1) {
            code = t == u"+" ? 0x17 : t == u"-" ? 0x08 : 0;
        }
        if (!code)
            return false;
        for (int i = 0; i < n; ++i)
            if (!Node(args.GetAt(i), prec, i == 1))
                return false;
        m_code.push_back(code);
        return true;
    }
    const FunctionCode* entry = nullptr;
    FunctionCode byName{};
    if (m_vantrel) {
        // Vantrel's functions by the engine's name of them.
        const std::u16string_view name = func->GetText();
        for (int i = 0; i < 256 && !entry; ++i) {
            const Op& o = kVantrel.ops[i];
            if ((o.form == kFixed || o.form == kList) && o.text && name == o.text) {
                byName = {func->GetId(), BYTE(i), o.form == kList};
                entry = &byName;
            }
        }
    } else {
        for (const FunctionCode& fc : kFunctions)
            if (fc.id == func->GetId())
                entry = &fc;
    }
    if (!entry)
        return false;
    if (entry->opcode == 0x14 || entry->opcode == 0x15) {
        // #AND# and #OR# take two operands: longer lists are chained pairwise.
        if (n < 1)
            return false;
        for (int i = 0; i < n; ++i) {
            if (!Node(args.GetAt(i), 0, false))
                return false;
            if (i > 0)
                m_code.push_back(entry->opcode);
        }
        return true;
    }
    if (entry->list) {
        if (n < 1 || n > 255)
            return false;
    } else if (FixedCount(entry->opcode, m_vantrel) != n) {
        return false;
    }
    const bool shiftStart = !m_vantrel && (entry->opcode == 0x49 || entry->opcode == 0x6A);
    for (int i = 0; i < n; ++i) {
        const CCFormula* a = args.GetAt(i);
        if (shiftStart && i == 1) {
            // The engine's 1-based start as 1-2-3's offset from 0.
            if (a->GetType() == FK_CONST && static_cast<const CCConstFormula*>(a)->GetValue().GetKind() == VK_NUMBER) {
                const double v = static_cast<const CCConstFormula*>(a)->GetValue().GetDouble() - 1;
                m_code.push_back(0);
                BYTE b[8];
                std::memcpy(b, &v, 8);
                m_code.insert(m_code.end(), b, b + 8);
                continue;
            }
            if (!Node(a, kAdd, false))
                return false;
            const double one = 1;
            m_code.push_back(0);
            BYTE b[8];
            std::memcpy(b, &one, 8);
            m_code.insert(m_code.end(), b, b + 8);
            m_code.push_back(0x0A);
            continue;
        }
        if (!Node(a, 0, false))
            return false;
    }
    m_code.push_back(entry->opcode);
    if (entry->list)
        m_code.push_back(BYTE(n));
    return true;
}
