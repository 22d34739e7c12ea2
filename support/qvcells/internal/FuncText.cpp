/*
 * Implements the text functions of the worksheet: case, searching, cutting, joining, and
 * conversion between text and numbers. Each reads its arguments from the Call into UTF-16 strings
 * and stores a string, number, logical or error back into it. Lengths and positions count UTF-16
 * units, so a character outside the basic plane counts as two. WildMatch supplies the wildcard
 * rules for both SEARCHTEXT and LIKE, while DOLLAR, FIXED and TEXT build or take a format string
 * and leave the rendering to the fmt code. Numeric positions are checked or clamped as doubles
 * before they become indexes.
 */
#include "platform/win/CodePage.h"
#include "platform/win/WString.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/NumberFormat.h"
#include "support/qvcells/internal/Decimal.h"
#include "support/qvcells/internal/Entry.h"
#include "support/qvcells/internal/FormatCode.h"
#include "support/qvcells/internal/FuncImpl.h"

#include <algorithm>
#include <cmath>

namespace cells::fn {

namespace {

std::u16string Upper(std::u16string_view s)
{
    std::u16string r(s);
    for (char16_t& c : r)
        c = qvwin::ToUpper(c);
    return r;
}

std::u16string Lower(std::u16string_view s)
{
    std::u16string r(s);
    for (char16_t& c : r)
        c = qvwin::ToLower(c);
    return r;
}

// A letter is anything whose upper and lower forms differ. Digits, punctuation and scripts without
// case are therefore not letters, which PROPER relies on to find word starts.
bool IsLetter(char16_t c)
{
    return qvwin::ToUpper(c) != qvwin::ToLower(c);
}

// Formats a number with a format string in the context's locale.
std::u16string WithFormat(eval::Evaluator& ev, double v, std::u16string_view format)
{
    return fmt::FormatNumber(*fmt::Parse(format), v, ev.ctx.GetLCTX(), nullptr, nullptr, ev.ctx.IsDate1904());
}

} // namespace

// True if the pattern covers the whole text, ignoring case. Only the latest star needs
// remembering: on a mismatch it swallows one more character and matching resumes behind it. For
// "a*c" and "abcbc" the star first takes "b", then, as text is left over after the first "c",
// grows to "bcb" and succeeds.
bool WildMatch(std::u16string_view pattern, std::u16string_view text)
{
    // Iterative matcher with backtracking to the last "*".
    size_t p = 0, t = 0, starP = std::u16string_view::npos, starT = 0;
    auto lower = [](char16_t c) { return qvwin::ToLower(c); };
    while (t < text.size()) {
        // A tilde makes a following star, question mark or tilde literal. Before anything else it
        // is an ordinary character. This test has to come first, or the escaped sign would act as
        // a wildcard.
        if (p < pattern.size() && pattern[p] == u'~' && p + 1 < pattern.size() &&
            (pattern[p + 1] == u'*' || pattern[p + 1] == u'?' || pattern[p + 1] == u'~')) {
            if (lower(pattern[p + 1]) == lower(text[t])) {
                p += 2;
                ++t;
                continue;
            }
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starT = t;
            continue;
        } else if (p < pattern.size() && (pattern[p] == u'?' || lower(pattern[p]) == lower(text[t]))) {
            ++p;
            ++t;
            continue;
        }
        // No star seen so far means there is nothing to extend, so the mismatch is final.
        if (starP == std::u16string_view::npos)
            return false;
        p = starP + 1;
        t = ++starT;
    }
    // The text is used up; only stars may remain, as they also match nothing.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

void CHAR(Call& c)
{
    double n;
    if (!c.Num(0, n))
        return;
    n = std::trunc(n);
    if (n < 1 || n > 255) {
        c.SetErr(EK_VALUE);
        return;
    }
    char byte = char(int(n));
    // The number is a byte in the system's ANSI code page, so 128 to 255 can give different
    // characters on different systems. If the conversion does not yield exactly one unit, the
    // number itself is used as the code unit.
    WCHAR w = 0;
    if (MultiByteToWideChar(CP_ACP, 0, &byte, 1, &w, 1) != 1)
        w = char16_t(int(n));
    c.SetStr(std::u16string(1, w));
}

void CODE(Call& c)
{
    std::u16string s;
    if (!c.Str(0, s))
        return;
    if (s.empty()) {
        c.SetErr(EK_VALUE);
        return;
    }
    char byte = 0;
    BOOL usedDefault = FALSE;
    // Only the first UTF-16 unit is converted, into a one-byte buffer. A character with no
    // single-byte form in the code page ends up as a question mark, code 63.
    if (WideCharToMultiByte(CP_ACP, 0, s.data(), 1, &byte, 1, nullptr, &usedDefault) != 1 || usedDefault)
        byte = '?';
    // Without the unsigned cast, bytes above 127 would come out negative where char is signed.
    c.SetNum(double((unsigned char)byte));
}

void CLEAN(Call& c)
{
    std::u16string s;
    if (!c.Str(0, s))
        return;
    s.erase(std::remove_if(s.begin(), s.end(), [](char16_t ch) { return ch < 32; }), s.end());
    c.SetStr(s);
}

void CONCATENATE(Call& c)
{
    std::u16string out;
    for (int i = 0; i < c.Count(); ++i) {
        std::u16string s;
        if (!c.Str(i, s))
            return;
        out += s;
        // The limit is tested after each argument, so joining stops early instead of building the
        // whole result first.
        if (out.size() > 32767) {
            c.SetErr(EK_VALUE);
            return;
        }
    }
    c.SetStr(out);
}

void CONCAT(Call& c)
{
    std::u16string out;
    for (int i = 0; i < c.Count(); ++i) {
        const Operand& raw = c.Raw(i);
        // Unlike CONCATENATE, ranges and arrays are spread out here and their elements joined in
        // storage order without a separator. The first element that cannot be turned into text
        // ends the call with its error.
        if (raw.kind == Operand::Ref || raw.kind == Operand::Arr) {
            auto arr = c.ev.ToArray(raw);
            if (!arr) {
                c.SetErr(EK_VALUE);
                return;
            }
            for (const Operand& v : arr->v) {
                std::u16string s;
                int err = 0;
                if (!c.ev.ToText(v, s, err)) {
                    c.SetErr(err);
                    return;
                }
                out += s;
            }
        } else {
            std::u16string s;
            if (!c.Str(i, s))
                return;
            out += s;
        }
        if (out.size() > 32767) {
            c.SetErr(EK_VALUE);
            return;
        }
    }
    c.SetStr(out);
}

void DOLLAR(Call& c)
{
    double x, d;
    if (!c.Num(0, x) || !c.NumOr(1, 2, d))
        return;
    d = std::trunc(d);
    if (d > 127) {
        c.SetErr(EK_VALUE);
        return;
    }
    x = dec::RoundTo(x, Places(d));
    const LCTX& lc = c.ev.ctx.GetLCTX();
    std::u16string num = u"#,##0";
    if (d > 0)
        num += u"." + std::u16string(size_t(d), u'0');
    // The currency symbol is quoted so that its letters or signs are not read as format codes.
    // With "$" in front and d = 2, the final format is "$"#,##0.00;("$"#,##0.00), with the symbol
    // in quotes and negatives in parentheses.
    std::u16string sym = u"\"" + lc.CurrencySymbol() + u"\"";
    std::u16string pos = lc.CurrencyBefore() ? sym + num : num + u" " + sym;
    c.SetStr(WithFormat(c.ev, x, pos + u";(" + pos + u")"));
}

void FIXED(Call& c)
{
    double x, d;
    bool noCommas;
    if (!c.Num(0, x) || !c.NumOr(1, 2, d) || !c.BoolOr(2, false, noCommas))
        return;
    d = std::trunc(d);
    if (d > 127) {
        c.SetErr(EK_VALUE);
        return;
    }
    // The number is rounded before formatting, as a negative d rounds to the left of the decimal
    // point, which the format string cannot express; it only adds decimals for a positive d.
    x = dec::RoundTo(x, int(d));
    std::u16string f = noCommas ? u"0" : u"#,##0";
    if (d > 0)
        f += u"." + std::u16string(size_t(d), u'0');
    c.SetStr(WithFormat(c.ev, x, f));
}

void EXACT(Call& c)
{
    std::u16string a, b;
    if (!c.Str(0, a) || !c.Str(1, b))
        return;
    c.SetBool(a == b);
}

static void FindCommon(Call& c, bool caseless)
{
    std::u16string find, within;
    double start;
    if (!c.Str(0, find) || !c.Str(1, within) || !c.NumOr(2, 1, start))
        return;
    start = std::trunc(start);
    // A start one past the end is still allowed, so an empty search text is found there; the
    // branch below returns start for it.
    if (start < 1 || start > double(within.size()) + 1) {
        c.SetErr(EK_VALUE);
        return;
    }
    size_t from = size_t(start) - 1;
    if (find.empty()) {
        c.SetNum(start);
        return;
    }
    if (!caseless) {
        size_t pos = within.find(find, from);
        if (pos == std::u16string::npos)
            c.SetErr(EK_VALUE);
        else
            c.SetNum(double(pos + 1));
        return;
    }
    // SEARCH: without case, with wildcards.
    std::u16string pattern = find + u"*";
    for (size_t pos = from; pos < within.size(); ++pos) {
        if (WildMatch(pattern, std::u16string_view(within).substr(pos))) {
            c.SetNum(double(pos + 1));
            return;
        }
    }
    c.SetErr(EK_VALUE);
}

void FINDTEXT(Call& c)
{
    FindCommon(c, false);
}
void SEARCHTEXT(Call& c)
{
    FindCommon(c, true);
}

void FIND(Call& c)
{
    // The engine's FIND counts from 0, as the older spreadsheets did.
    std::u16string find, within;
    double start;
    if (!c.Str(0, find) || !c.Str(1, within) || !c.NumOr(2, 0, start))
        return;
    start = std::trunc(start);
    // Both start and result count from 0: "c" in "abc" gives 2. The start may equal the length,
    // where only an empty search text is found.
    if (start < 0 || start > double(within.size())) {
        c.SetErr(EK_VALUE);
        return;
    }
    size_t pos = within.find(find, size_t(start));
    if (pos == std::u16string::npos)
        c.SetErr(EK_VALUE);
    else
        c.SetNum(double(pos));
}

void LEFT(Call& c)
{
    std::u16string s;
    double n;
    if (!c.Str(0, s) || !c.NumOr(1, 1, n))
        return;
    if (n < 0) {
        c.SetErr(EK_VALUE);
        return;
    }
    // The count is limited to the text length while still a double, so a huge n cannot overflow
    // the cast, which also drops any fraction: 2.9 takes two characters.
    c.SetStr(s.substr(0, size_t(std::min(n, double(s.size())))));
}

void RIGHT(Call& c)
{
    std::u16string s;
    double n;
    if (!c.Str(0, s) || !c.NumOr(1, 1, n))
        return;
    if (n < 0) {
        c.SetErr(EK_VALUE);
        return;
    }
    size_t k = size_t(std::min(n, double(s.size())));
    c.SetStr(s.substr(s.size() - k));
}

void MID(Call& c)
{
    std::u16string s;
    double start, n;
    if (!c.Str(0, s) || !c.Num(1, start) || !c.Num(2, n))
        return;
    start = std::trunc(start);
    if (start < 1 || n < 0) {
        c.SetErr(EK_VALUE);
        return;
    }
    // Starting beyond the end is not an error but yields empty text. Within the text, substr
    // shortens the count by itself, so only n needs limiting.
    if (start > double(s.size())) {
        c.SetStr(u"");
        return;
    }
    c.SetStr(s.substr(size_t(start) - 1, size_t(std::min(n, double(s.size())))));
}

void LEN(Call& c)
{
    std::u16string s;
    if (!c.Str(0, s))
        return;
    c.SetNum(double(s.size()));
}

void LOWER(Call& c)
{
    std::u16string s;
    if (!c.Str(0, s))
        return;
    c.SetStr(Lower(s));
}

void UPPER(Call& c)
{
    std::u16string s;
    if (!c.Str(0, s))
        return;
    c.SetStr(Upper(s));
}

void PROPER(Call& c)
{
    std::u16string s;
    if (!c.Str(0, s))
        return;
    // Tells whether the previous character was a letter. Any other character starts a new word, so
    // "o'neil 2nd" becomes "O'Neil 2Nd".
    bool after = false;
    for (char16_t& ch : s) {
        ch = after ? qvwin::ToLower(ch) : qvwin::ToUpper(ch);
        after = IsLetter(ch);
    }
    c.SetStr(s);
}

void REPLACE(Call& c)
{
    std::u16string s, repl;
    double start, n;
    if (!c.Str(0, s) || !c.Num(1, start) || !c.Num(2, n) || !c.Str(3, repl))
        return;
    start = std::trunc(start);
    n = std::trunc(n);
    if (start < 1 || n < 0) {
        c.SetErr(EK_VALUE);
        return;
    }
    // A start beyond the end is pulled back to it, so the new text is appended. For "abcdef", 3, 2
    // and "X", from is 2 and count is 2, giving "abXef".
    size_t from = size_t(std::min(start - 1, double(s.size())));
    size_t count = size_t(std::min(n, double(s.size() - from)));
    c.SetStr(s.substr(0, from) + repl + s.substr(from + count));
}

void REPT(Call& c)
{
    std::u16string s;
    double n;
    if (!c.Str(0, s) || !c.Num(1, n))
        return;
    n = std::trunc(n);
    // The length is worked out in double before anything is built. "ab" repeated 16383 times gives
    // 32766 characters and passes, while 16384 times gives 32768 and is refused.
    if (n < 0 || double(s.size()) * n > 32767) {
        c.SetErr(EK_VALUE);
        return;
    }
    std::u16string out;
    for (int i = 0; i < int(n); ++i)
        out += s;
    c.SetStr(out);
}

void SUBSTITUTE(Call& c)
{
    std::u16string s, from, to;
    double inst = 0;
    if (!c.Str(0, s) || !c.Str(1, from) || !c.Str(2, to))
        return;
    bool one = c.Count() > 3 && !c.Omitted(3);
    if (one) {
        if (!c.Num(3, inst))
            return;
        inst = std::trunc(inst);
        if (inst < 1) {
            c.SetErr(EK_VALUE);
            return;
        }
    }
    // An empty search text would be found at the same place forever, as the position moves on by
    // its length.
    if (from.empty()) {
        c.SetStr(s);
        return;
    }
    std::u16string out;
    size_t at = 0, pos;
    int seen = 0;
    // The search continues in the source text behind each hit, so inserted text is never searched
    // again: replacing "aa" by "b" in "aaa" gives "ba". With an instance number the other hits are
    // copied unchanged, so "a-a-a" with instance 2 gives "a-b-a".
    while ((pos = s.find(from, at)) != std::u16string::npos) {
        ++seen;
        out.append(s, at, pos - at);
        out += (!one || seen == WholeInt(inst)) ? to : from;
        at = pos + from.size();
    }
    out.append(s, at, std::u16string::npos);
    c.SetStr(out);
}

void T(Call& c)
{
    Operand v = c.Value(0);
    if (v.kind == Operand::Error)
        c.out = v;
    else if (v.kind == Operand::Text)
        c.out = v;
    else
        c.SetStr(u"");
}

void TRIM(Call& c)
{
    std::u16string s;
    if (!c.Str(0, s))
        return;
    std::u16string out;
    bool space = false;
    for (char16_t ch : s) {
        if (ch == u' ') {
            // A space is only noted, and written when another character follows. Leading spaces
            // are dropped because out is still empty, trailing ones because nothing follows; " a
            // b " becomes "a b". Tabs and no-break spaces are kept.
            space = !out.empty();
            continue;
        }
        if (space)
            out.push_back(u' ');
        space = false;
        out.push_back(ch);
    }
    c.SetStr(out);
}

void VALUE(Call& c)
{
    Operand v = c.Value(0);
    if (v.kind == Operand::Error) {
        c.out = v;
        return;
    }
    if (v.kind == Operand::Number || v.kind == Operand::Empty || v.kind == Operand::Missing) {
        c.SetNum(v.kind == Operand::Number ? v.num : 0);
        return;
    }
    std::u16string s;
    if (!c.Str(0, s))
        return;
    CCCellValue parsed;
    // The text is read as a cell entry in the context's locale and date system. An entry that
    // reads as a logical is refused even though logicals can otherwise act as numbers.
    if (!ScanEntry(c.ev.ctx.GetLCTX(), s, parsed, c.ev.ctx.IsDate1904()) || !parsed.IsNumber() || parsed.IsLogical()) {
        c.SetErr(EK_VALUE);
        return;
    }
    c.SetNum(parsed.GetDouble());
}

namespace {

// TEXT's General, as Excel gives it: the number in at most 11 characters (the sign apart),
// in scientific form of 6 significant digits from 1E+11 up and below 1E-9.
std::u16string GeneralOf11(double v, char16_t decimal)
{
    const double a = std::fabs(v);
    std::string body;
    char buf[64];
    if (a != 0 && a < 1e11 && a >= 1e-9) {
        const int intDigits = a < 1 ? 1 : int(std::floor(std::log10(a))) + 1;
        // Ten digits in all, which with the decimal point makes 11 characters. For 1234.5678 there
        // are 4 integer digits and so 6 decimals: "1234.567800", trimmed to "1234.5678".
        std::snprintf(buf, sizeof buf, "%.*f", std::max(0, 10 - intDigits), a);
        body = buf;
        // Zeros may only be trimmed behind a decimal point; 10000000000 is printed without one and
        // would otherwise shrink to 1.
        if (body.find('.') != std::string::npos) {
            while (body.back() == '0')
                body.pop_back();
            if (body.back() == '.')
                body.pop_back();
        }
    }
    // The length is tested again because rounding can add a digit: 99999999999.6 prints as
    // 100000000000, 12 characters, and so becomes 1E+11.
    if (a != 0 && (body.empty() || body.size() > 11)) {
        std::snprintf(buf, sizeof buf, "%.5E", a);
        std::string m = buf;
        const size_t e = m.find('E');
        std::string mant = m.substr(0, e), exp = m.substr(e + 1);
        while (mant.back() == '0')
            mant.pop_back();
        if (mant.back() == '.')
            mant.pop_back();
        const char sign = exp[0];
        exp = exp.substr(1);
        // The exponent keeps at least two digits and loses further leading zeros, so the result is
        // the same whether the C library prints two or three.
        while (exp.size() > 2 && exp[0] == '0')
            exp.erase(0, 1);
        body = mant + "E" + sign + exp;
    }
    if (a == 0)
        body = "0";
    std::u16string out = v < 0 ? u"-" : u"";
    for (char ch : body)
        out.push_back(ch == '.' ? decimal : char16_t(ch));
    return out;
}

bool IsGeneralCode(std::u16string_view f)
{
    return f.size() == 7 && eval::CompareValues(Operand::Str(f), Operand::Str(u"General")) == 0;
}

} // namespace

void TEXT(Call& c)
{
    std::u16string format;
    Operand v = c.Value(0);
    // An error in the value is returned before the format argument is even read.
    if (v.kind == Operand::Error) {
        c.out = v;
        return;
    }
    if (!c.Str(1, format))
        return;
    auto code = fmt::Parse(format);
    // A logical stays its word, whatever the format (Excel's TEXT(TRUE,...) is "TRUE").
    if (v.kind == Operand::Bool) {
        c.SetStr(fmt::FormatText(*code, v.num != 0 ? u"TRUE" : u"FALSE", c.ev.ctx.GetLCTX()));
        return;
    }
    if (v.kind == Operand::Text) {
        double d;
        int err = 0;
        // Text that reads as a number is formatted as one, so "12" with "0.00" gives "12.00".
        // Other text goes through the format's handling of text.
        if (!c.ev.ToNumber(v, d, err)) {
            c.SetStr(fmt::FormatText(*code, v.text.view(), c.ev.ctx.GetLCTX()));
            return;
        }
        v = Operand::Num(d);
    }
    double d;
    int err = 0;
    if (!c.ev.ToNumber(v, d, err)) {
        c.SetErr(err);
        return;
    }
    // Tested only once the value is known to be a number, so logicals and plain text never reach
    // the 11-character form.
    if (IsGeneralCode(format)) {
        c.SetStr(GeneralOf11(d, c.ev.ctx.GetLCTX().DecimalSeparator()));
        return;
    }
    c.SetStr(fmt::FormatNumber(*code, d, c.ev.ctx.GetLCTX(), nullptr, nullptr, c.ev.ctx.IsDate1904()));
}

void LIKE(Call& c)
{
    std::u16string s, pattern;
    if (!c.Str(0, s) || !c.Str(1, pattern))
        return;
    // The arguments come as text, then pattern, while WildMatch takes the pattern first. The whole
    // text must match, unlike in SEARCHTEXT.
    c.SetBool(WildMatch(pattern, s));
}

} // namespace cells::fn
