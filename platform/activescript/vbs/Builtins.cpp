// VBScript's built-in functions and constants. None of them starts a process or touches a
// file; CreateObject makes only classes registered in the class store.
#include "platform/activescript/vbs/Runtime.h"

#include "platform/com/ObjBase.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/Time.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qvscript::vbs {
namespace {

// The cap is 67,108,864 UTF-16 units. CheckedLength applies it before a string is allocated, while
// Replace and Join test the growing result inside their loops, so a short script line can't demand
// unbounded memory.
constexpr LONG kMaxString = 1 << 26;
// 0x0409 is US English. CCur and IsDate pass it to VariantChangeTypeEx, so text is read with US
// English conventions instead of following the language of the user's session.
constexpr LCID kLcid = 0x0409;

using Args = std::vector<Var>;

// An argument left out between commas, as in f(x, , y), still takes up a slot, and COM marks that
// slot with VT_ERROR and DISP_E_PARAMNOTFOUND. Testing the count alone would take the marker for a
// value, so optional arguments are tested here before they are converted.
bool Given(const Args& a, size_t i) { return i < a.size() && !(a[i].vt() == VT_ERROR && a[i].v().scode == DISP_E_PARAMNOTFOUND); }

// A Null argument makes most string functions answer Null.
bool NullArg(const Args& a) { return !a.empty() && a[0].IsNull(); }

std::u16string Str(const Var& v) { return ToStr(v); }

// Space and String pass their count through here before the conversion to size_t, where a negative
// number would turn into a huge one. A negative count raises error 5 and one above the cap raises
// error 14.
LONG CheckedLength(LONG n)
{
    if (n < 0)
        Raise(5);
    if (n > kMaxString)
        Raise(14);
    return n;
}

// Each UTF-16 unit is replaced by one unit, so the length stays the same. InStr, Replace and Split
// depend on that: they search the uppercased copy and use the positions found on the original
// text. A mapping that changed the length would cut the original in the wrong places.
std::u16string UpperOf(std::u16string s)
{
    for (auto& c : s)
        c = qvwin::ToUpper(c);
    return s;
}
std::u16string LowerOf(std::u16string s)
{
    for (auto& c : s)
        c = qvwin::ToLower(c);
    return s;
}

// Trim, LTrim and RTrim strip what this accepts, so tabs, line breaks and no-break spaces at the
// ends of a string stay.
bool Blank(char16_t c) { return c == u' '; }

// ---- constants ----
template <LONG N>
Var ConstI4(Runtime&, Args&) { return Var::I4(N); }
// The number is baked in as a template argument because a table row holds a plain function and has
// no column for a value. Each distinct number becomes its own function with the common signature,
// so the script sees a constant as a built-in that takes no arguments.
template <SHORT N>
Var ConstI2(Runtime&, Args&) { return Var::I2(N); }
Var CrLf(Runtime&, Args&) { return Var::Str(u"\r\n"); }
Var Cr(Runtime&, Args&) { return Var::Str(u"\r"); }
Var Lf(Runtime&, Args&) { return Var::Str(u"\n"); }
Var Tab(Runtime&, Args&) { return Var::Str(u"\t"); }
Var NullStr(Runtime&, Args&) { return Var::Str(u""); }
Var NullChar(Runtime&, Args&) { return Var::Str(std::u16string(1, u'\0')); }
Var FormFeed(Runtime&, Args&) { return Var::Str(u"\f"); }
Var VTab(Runtime&, Args&) { return Var::Str(u"\v"); }
Var ErrFn(Runtime& rt, Args&) { return Var::Dispatch(rt.ErrObject()); }

// ---- strings ----
Var Len(Runtime&, Args& a)
{
    // Null gives Null and not 0. Other values are measured by their text, so Len(123) is 3,
    // counted in UTF-16 units.
    if (a[0].IsNull())
        return Var::Null();
    return Var::I4(LONG(Str(a[0]).size()));
}
Var Left(Runtime&, Args& a)
{
    if (NullArg(a))
        return Var::Null();
    std::u16string s = Str(a[0]);
    LONG n = ToLong(a[1]);
    if (n < 0)
        Raise(5);
    // A count past the end is cut to the string's size, so Left("abc", 10) gives "abc". The
    // negative test has to come first, because the cast to size_t would make -1 a very large
    // count.
    return Var::Str(s.substr(0, std::min<size_t>(size_t(n), s.size())));
}
Var Right(Runtime&, Args& a)
{
    if (NullArg(a))
        return Var::Null();
    std::u16string s = Str(a[0]);
    LONG n = ToLong(a[1]);
    if (n < 0)
        Raise(5);
    // Capping the count first keeps the subtraction on the next line from wrapping below zero:
    // Right("abc", 10) has k = 3 and starts at position 0.
    size_t k = std::min<size_t>(size_t(n), s.size());
    return Var::Str(s.substr(s.size() - k));
}
Var Mid(Runtime&, Args& a)
{
    if (NullArg(a))
        return Var::Null();
    std::u16string s = Str(a[0]);
    LONG start = ToLong(a[1]);
    if (start < 1)
        Raise(5);
    size_t b = size_t(start - 1);
    // A start past the end is not an error in the language and gives an empty string. It has to be
    // caught before substr, which throws std::out_of_range when the position exceeds the size.
    if (b >= s.size())
        return Var::Str(u"");
    if (Given(a, 2)) {
        LONG n = ToLong(a[2]);
        if (n < 0)
            Raise(5);
        // substr stops at the end of the string by itself, so a length that is too long is
        // harmless. Mid("hello", 2, 3) has b = 1 and gives "ell".
        return Var::Str(s.substr(b, size_t(n)));
    }
    return Var::Str(s.substr(b));
}
Var InStr(Runtime&, Args& a)
{
    // The optional start comes first in the argument list, so the meaning of a[0] depends on the
    // count. With two arguments the strings are a[0] and a[1]; with three or more a[0] is the
    // start and i moves the strings to a[1] and a[2]. The compare mode can therefore be given only
    // together with a start.
    size_t i = 0;
    LONG start = 1;
    if (a.size() >= 3) {
        start = ToLong(a[0]);
        if (start < 1)
            Raise(5);
        i = 1;
    }
    if (a[i].IsNull() || a[i + 1].IsNull())
        return Var::Null();
    std::u16string s = Str(a[i]), f = Str(a[i + 1]);
    bool text = a.size() >= 4 && Given(a, 3) && ToLong(a[3]) == 1;
    if (text) {
        s = UpperOf(s);
        f = UpperOf(f);
    }
    if (size_t(start - 1) > s.size())
        return Var::I4(0);
    // Script positions count from 1 and find counts from 0, so 1 is taken off going in and added
    // coming out, which leaves 0 free to mean not found. InStr(3, "abcabc", "a") searches from
    // index 2, hits index 3 and answers 4.
    size_t pos = s.find(f, size_t(start - 1));
    return Var::I4(pos == std::u16string::npos ? 0 : LONG(pos + 1));
}
Var InStrRev(Runtime&, Args& a)
{
    if (a[0].IsNull() || a[1].IsNull())
        return Var::Null();
    std::u16string s = Str(a[0]), f = Str(a[1]);
    // Unlike InStr, the start is the third argument here, and -1 stands for the end of the string.
    // Zero and the other negative numbers raise error 5.
    LONG start = Given(a, 2) ? ToLong(a[2]) : -1;
    if (start == 0 || start < -1)
        Raise(5);
    if (Given(a, 3) && ToLong(a[3]) == 1) {
        s = UpperOf(s);
        f = UpperOf(f);
    }
    if (start != -1 && size_t(start) > s.size())
        return Var::I4(0);
    // The whole match must lie within the first limit units, but rfind limits where a match
    // begins, so the length of the sought text is subtracted. InStrRev("abcabc", "bc", 4) searches
    // back from index 2, finds index 1 and answers 2. The size test before the subtraction keeps
    // it from wrapping.
    size_t limit = start == -1 ? s.size() : size_t(start);
    if (f.size() > limit)
        return Var::I4(0);
    size_t pos = s.rfind(f, limit - f.size());
    return Var::I4(pos == std::u16string::npos ? 0 : LONG(pos + 1));
}
Var LCase(Runtime&, Args& a) { return NullArg(a) ? Var::Null() : Var::Str(LowerOf(Str(a[0]))); }
Var UCase(Runtime&, Args& a) { return NullArg(a) ? Var::Null() : Var::Str(UpperOf(Str(a[0]))); }
Var Trim(Runtime&, Args& a)
{
    if (NullArg(a))
        return Var::Null();
    std::u16string s = Str(a[0]);
    size_t b = 0, e = s.size();
    while (b < e && Blank(s[b]))
        ++b;
    while (e > b && Blank(s[e - 1]))
        --e;
    return Var::Str(s.substr(b, e - b));
}
Var LTrim(Runtime&, Args& a)
{
    if (NullArg(a))
        return Var::Null();
    std::u16string s = Str(a[0]);
    size_t b = 0;
    while (b < s.size() && Blank(s[b]))
        ++b;
    return Var::Str(s.substr(b));
}
Var RTrim(Runtime&, Args& a)
{
    if (NullArg(a))
        return Var::Null();
    std::u16string s = Str(a[0]);
    size_t e = s.size();
    while (e > 0 && Blank(s[e - 1]))
        --e;
    return Var::Str(s.substr(0, e));
}
Var Replace(Runtime&, Args& a)
{
    if (NullArg(a))
        return Var::Null();
    std::u16string s = Str(a[0]), f = Str(a[1]), r = Str(a[2]);
    LONG start = Given(a, 3) ? ToLong(a[3]) : 1;
    LONG count = Given(a, 4) ? ToLong(a[4]) : -1;
    bool text = Given(a, 5) && ToLong(a[5]) == 1;
    if (start < 1 || count < -1)
        Raise(5);
    // A start just past the last character is still accepted and leaves an empty string; anything
    // beyond gives an empty result here, before substr could throw.
    if (size_t(start - 1) > s.size())
        return Var::Str(u"");
    // The text before the start is dropped from the result as well as from the search:
    // Replace("aXbX", "X", "-", 3) gives "b-". The positions below are relative to this shortened
    // string.
    s = s.substr(size_t(start - 1));
    // An empty search text must leave here, because find would match it at the same position each
    // time and pos would not move forward.
    if (f.empty() || count == 0)
        return Var::Str(s);
    // In text mode the search runs on uppercased copies, while the output is pieced together from
    // s, so the parts that are not replaced keep their case.
    std::u16string hay = text ? UpperOf(s) : s, needle = text ? UpperOf(f) : f;
    std::u16string out;
    size_t pos = 0;
    LONG done = 0;
    while (count == -1 || done < count) {
        size_t hit = hay.find(needle, pos);
        if (hit == std::u16string::npos)
            break;
        out.append(s, pos, hit - pos);
        out += r;
        if (out.size() > size_t(kMaxString))
            Raise(14);
        // The search resumes after the matched text and does not look at the inserted replacement,
        // so replacing "a" with "aa" ends normally.
        pos = hit + f.size();
        ++done;
    }
    out.append(s, pos, std::u16string::npos);
    return Var::Str(out);
}
Var Space(Runtime&, Args& a) { return Var::Str(std::u16string(size_t(CheckedLength(ToLong(a[0]))), u' ')); }
Var StringFn(Runtime&, Args& a)
{
    // The length is checked before the second argument is looked at, so a bad count raises its
    // error even when the character is Null.
    LONG n = CheckedLength(ToLong(a[0]));
    if (a[1].IsNull())
        return Var::Null();
    char16_t c;
    // A string supplies its first character, so String(3, "xyz") gives "xxx". Another type is
    // taken as a character code cut to 16 bits, so String(3, 65) gives "AAA".
    if (a[1].vt() == VT_BSTR) {
        std::u16string s = Str(a[1]);
        if (s.empty())
            Raise(5);
        c = s[0];
    } else {
        c = char16_t(ToLong(a[1]) & 0xFFFF);
    }
    return Var::Str(std::u16string(size_t(n), c));
}
Var StrComp(Runtime&, Args& a)
{
    if (a[0].IsNull() || a[1].IsNull())
        return Var::Null();
    std::u16string x = Str(a[0]), y = Str(a[1]);
    if (Given(a, 2) && ToLong(a[2]) == 1) {
        x = UpperOf(x);
        y = UpperOf(y);
    }
    // compare promises only the sign of its result, so it is reduced to -1, 0 or 1. StrComp("a",
    // "B") gives 1 because 97 is above 66; with text compare both sides are uppercased first and
    // the answer is -1.
    int c = x.compare(y);
    return Var::I2(SHORT(c < 0 ? -1 : c > 0 ? 1 : 0));
}
Var StrReverse(Runtime&, Args& a)
{
    std::u16string s = Str(a[0]);
    std::reverse(s.begin(), s.end());
    return Var::Str(s);
}
Var Chr(Runtime&, Args& a)
{
    LONG c = ToLong(a[0]);
    // Negative codes are allowed because a 16-bit code can reach a script as a signed Integer. The
    // mask folds them back, so -1 becomes U+FFFF and -32768 becomes U+8000.
    if (c < -32768 || c > 65535)
        Raise(5);
    return Var::Str(std::u16string(1, char16_t(c & 0xFFFF)));
}
Var Asc(Runtime&, Args& a)
{
    std::u16string s = Str(a[0]);
    if (s.empty())
        Raise(5);
    // The answer is the first UTF-16 unit as a Long, so it lies between 0 and 65535 and does not
    // turn negative for high codes.
    return Var::I4(LONG(s[0]));
}
Var Split(Runtime&, Args& a)
{
    std::u16string s = Str(a[0]);
    std::u16string d = Given(a, 1) ? Str(a[1]) : u" ";
    LONG count = Given(a, 2) ? ToLong(a[2]) : -1;
    bool text = Given(a, 3) && ToLong(a[3]) == 1;
    std::vector<std::u16string> parts;
    // Empty text produces no parts at all, so the result is an array whose upper bound is -1. An
    // empty delimiter gives one part holding the whole text.
    if (!s.empty()) {
        if (d.empty()) {
            parts.push_back(s);
        } else {
            std::u16string hay = text ? UpperOf(s) : s, needle = text ? UpperOf(d) : d;
            size_t pos = 0;
            for (;;) {
                // The loop stops one part short of the limit so that the last part takes the rest
                // unsplit: Split("a,b,c", ",", 2) gives "a" and "b,c". With a limit of 0 this test
                // is not met, and the parts are cleared after the loop.
                if (count != -1 && LONG(parts.size()) == count - 1)
                    break;
                size_t hit = hay.find(needle, pos);
                if (hit == std::u16string::npos)
                    break;
                parts.push_back(s.substr(pos, hit - pos));
                pos = hit + d.size();
            }
            parts.push_back(s.substr(pos));
        }
    }
    if (count == 0)
        parts.clear();
    SAFEARRAY* psa = SafeArrayCreateVector(VT_VARIANT, 0, ULONG(parts.size()));
    if (!psa)
        Raise(7);
    VARIANT* data = nullptr;
    SafeArrayAccessData(psa, reinterpret_cast<void**>(&data));
    // Detach releases the string from the temporary Var, so the array slot becomes its owner.
    // Without it the temporary would free the string at the end of the statement and leave the
    // slot pointing at freed memory.
    for (size_t i = 0; i < parts.size(); ++i)
        data[i] = Var::Str(parts[i]).Detach();
    SafeArrayUnaccessData(psa);
    return Var::AttachArray(psa);
}

// Elements of a one-dimensional array, as values.
std::vector<Var> Elements(const Var& arr)
{
    std::vector<Var> out;
    if (!arr.IsArray())
        Raise(13);
    // A by-reference variant holds a pointer to the array pointer, so it needs one more
    // dereference. A null array pointer is a dynamic array without storage and is read as having
    // no elements.
    SAFEARRAY* psa = (arr.vt() & VT_BYREF) ? *arr.v().pparray : arr.v().parray;
    if (!psa)
        return out;
    if (SafeArrayGetDim(psa) != 1)
        Raise(5);
    // These starting values describe an empty range, so the loop below does nothing if the bounds
    // can't be read.
    LONG lb = 0, ub = -1;
    SafeArrayGetLBound(psa, 1, &lb);
    SafeArrayGetUBound(psa, 1, &ub);
    VARTYPE base = VARTYPE(arr.vt() & VT_TYPEMASK);
    for (LONG i = lb; i <= ub; ++i) {
        Var e;
        if (base == VT_VARIANT) {
            // The slots are variants themselves, so the call copies a whole VARIANT, type
            // included, into e.
            SafeArrayGetElement(psa, &i, e.p());
        } else {
            // A typed array stores bare values without a type tag. The tag is set from the array's
            // type and the value is written straight into the union, whose members share one
            // address.
            e.v().vt = base;
            // The tag is put back to VT_EMPTY when the copy fails; otherwise e would claim, for
            // instance, to own a string it was not given and would try to free it.
            if (FAILED(SafeArrayGetElement(psa, &i, &e.v().llVal)))
                e.v().vt = VT_EMPTY;
        }
        out.push_back(std::move(e));
    }
    return out;
}

Var Join(Runtime&, Args& a)
{
    std::u16string d = Given(a, 1) ? Str(a[1]) : u" ";
    std::u16string out;
    bool first = true;
    // Null elements count as empty text but still get their delimiter, so Join(Array("a", Null,
    // "b"), "-") gives "a--b".
    for (auto& e : Elements(a[0])) {
        if (!first)
            out += d;
        first = false;
        out += e.IsNull() ? std::u16string() : Str(e);
        if (out.size() > size_t(kMaxString))
            Raise(14);
    }
    return Var::Str(out);
}

// The elements that hold the text (or, with Include False, those that do not).
Var Filter(Runtime&, Args& a)
{
    // Null gets its own error, 94, while other values that are not arrays raise error 13 in
    // Elements.
    if (a[0].IsNull())
        Raise(94);
    std::u16string needle = Str(a[1]);
    bool include = !Given(a, 2) || ToBool(a[2]);
    bool text = Given(a, 3) && ToLong(a[3]) == 1;
    if (text)
        needle = UpperOf(needle);
    std::vector<std::u16string> kept;
    for (auto& e : Elements(a[0])) {
        std::u16string item = e.IsNull() ? std::u16string() : Str(e);
        // Only a temporary copy is uppercased, so the kept items have their original case. Empty
        // search text is found in every item, which keeps everything, or nothing when Include is
        // False.
        bool has = (text ? UpperOf(item) : item).find(needle) != std::u16string::npos;
        if (has == include)
            kept.push_back(std::move(item));
    }
    SAFEARRAY* psa = SafeArrayCreateVector(VT_VARIANT, 0, ULONG(kept.size()));
    if (!psa)
        Raise(7);
    VARIANT* data = nullptr;
    SafeArrayAccessData(psa, reinterpret_cast<void**>(&data));
    for (size_t i = 0; i < kept.size(); ++i)
        data[i] = Var::Str(kept[i]).Detach();
    SafeArrayUnaccessData(psa);
    return Var::AttachArray(psa);
}

// ---- numbers ----
Var Abs(Runtime&, Args& a)
{
    if (a[0].IsNull())
        return Var::Null();
    // -32768 is left out because 32768 does not fit an Integer. It falls through to the last line
    // and comes back as the Double 32768; the smallest Long is treated the same way below, where
    // std::abs would also overflow.
    if (a[0].vt() == VT_I2 && a[0].v().iVal != -32768)
        return Var::I2(SHORT(std::abs(a[0].v().iVal)));
    if (a[0].vt() == VT_I4 && a[0].v().lVal != LONG(0x80000000))
        return Var::I4(std::abs(a[0].v().lVal));
    return Var::R8(std::fabs(ToDouble(a[0])));
}
// Int and Fix share this so that whole-number inputs don't turn into Doubles. Long stays Long,
// while Byte and Boolean come back as Integer, which holds their values. Everything else, numeric
// text included, gives a Double.
Var KeepType(const Var& in, double r)
{
    if (in.vt() == VT_I2 || in.vt() == VT_I4 || in.vt() == VT_UI1 || in.vt() == VT_BOOL)
        return in.vt() == VT_I4 ? Var::I4(LONG(r)) : Var::I2(SHORT(r));
    return Var::R8(r);
}
// Int rounds toward minus infinity and Fix toward zero, which differs for negative numbers:
// Int(-2.5) is -3 and Fix(-2.5) is -2.
Var Int(Runtime&, Args& a) { return a[0].IsNull() ? Var::Null() : KeepType(a[0], std::floor(ToDouble(a[0]))); }
Var Fix(Runtime&, Args& a) { return a[0].IsNull() ? Var::Null() : KeepType(a[0], std::trunc(ToDouble(a[0]))); }
Var Sgn(Runtime&, Args& a)
{
    double d = ToDouble(a[0]);
    return Var::I2(SHORT(d > 0 ? 1 : d < 0 ? -1 : 0));
}
Var Sqr(Runtime&, Args& a)
{
    double d = ToDouble(a[0]);
    if (d < 0)
        Raise(5);
    return Var::R8(std::sqrt(d));
}
Var Exp(Runtime&, Args& a)
{
    double r = std::exp(ToDouble(a[0]));
    // std::exp reports overflow by returning infinity, which happens for arguments a little above
    // 709. It is turned into error 6 here so that no infinity reaches the script.
    if (!std::isfinite(r))
        Raise(6);
    return Var::R8(r);
}
Var Log(Runtime&, Args& a)
{
    double d = ToDouble(a[0]);
    // Zero is refused along with the negative numbers, because its logarithm would be minus
    // infinity. The result is the natural logarithm.
    if (d <= 0)
        Raise(5);
    return Var::R8(std::log(d));
}
Var Sin(Runtime&, Args& a) { return Var::R8(std::sin(ToDouble(a[0]))); }
Var Cos(Runtime&, Args& a) { return Var::R8(std::cos(ToDouble(a[0]))); }
Var Tan(Runtime&, Args& a) { return Var::R8(std::tan(ToDouble(a[0]))); }
Var Atn(Runtime&, Args& a) { return Var::R8(std::atan(ToDouble(a[0]))); }
Var Rnd(Runtime& rt, Args& a)
{
    Var r;
    r.v().vt = VT_R4;
    // Rnd without an argument acts like Rnd(1). The generator's state is kept by the runtime
    // object, so nothing is stored here.
    r.v().fltVal = rt.NextRandom(Given(a, 0) ? float(ToDouble(a[0])) : 1.0f);
    return r;
}
Var Round(Runtime&, Args& a)
{
    if (a[0].IsNull())
        return Var::Null();
    LONG digits = Given(a, 1) ? ToLong(a[1]) : 0;
    if (digits < 0 || digits > 15)
        Raise(5);
    double scale = std::pow(10.0, digits);
    double x = ToDouble(a[0]) * scale;
    double f = std::floor(x), diff = x - f;
    // An exact half goes to the even neighbour: 2.5 has f = 2, which is even, and gives 2, while
    // 3.5 has f = 3 and gives 4. Taking the floor first makes this hold below zero too: -2.5 has f
    // = -3, which is odd, and gives -2.
    double r = diff > 0.5 ? f + 1 : diff < 0.5 ? f : (std::fmod(f, 2.0) == 0 ? f : f + 1);
    // An Integer or Long rounded to no decimals is already its own answer and is returned as it
    // came, so its type is kept.
    if (digits == 0 && (a[0].vt() == VT_I2 || a[0].vt() == VT_I4))
        return a[0];
    return Var::R8(r / scale);
}
Var Radix(const Var& v, int bits, int base)
{
    if (v.IsNull())
        return Var::Null();
    LONG n = ToLong(v);
    // A negative number is shown as two's complement in the width of its own type, so Hex(-1)
    // gives FFFF for an Integer and FFFFFFFF for a Long. Going through uint16_t or uint32_t first
    // keeps extra sign bits out where unsigned long is 64 bits wide.
    unsigned long u = (v.vt() == VT_I2 || v.vt() == VT_UI1 || v.vt() == VT_BOOL) && n >= -32768 && n < 0
                          ? (unsigned long)(uint16_t(n))
                          : (unsigned long)(uint32_t(n));
    (void)bits;
    std::u16string s;
    // Digits come out lowest first and are inserted at the front: 26 in base 16 gives A, then 1,
    // so "1A". The test at the end of the loop lets zero produce one digit.
    do {
        int d = int(u % unsigned(base));
        s.insert(s.begin(), char16_t(d < 10 ? u'0' + d : u'A' + d - 10));
        u /= unsigned(base);
    } while (u);
    return Var::Str(s);
}
Var Hex(Runtime&, Args& a) { return Radix(a[0], 32, 16); }
Var Oct(Runtime&, Args& a) { return Radix(a[0], 32, 8); }

// ---- dates ----
SYSTEMTIME Parts(const Var& v)
{
    SYSTEMTIME st{};
    // The conversion fails for dates outside the years 100 to 9999, and the caller's script then
    // sees error 5 instead of a zeroed date.
    if (!VariantTimeToSystemTime(ToDate(v), &st))
        Raise(5);
    return st;
}
// The year is adjusted while m still has its original value, so these two steps can't be swapped.
// Month 14 of 2023 adds 13 / 12 = 1 year and becomes month 2 of 2024; month 0 subtracts 12 / 12 =
// 1 year and becomes December.
DATE MakeDate(LONG y, LONG m, LONG d)
{
    // Months and days outside their ranges roll over, as DateSerial does.
    y += (m - 1) >= 0 ? (m - 1) / 12 : -((12 - m) / 12);
    m = ((m - 1) % 12 + 12) % 12 + 1;
    // Two-digit years are placed in a window from 1930 to 2029: 29 becomes 2029 and 30 becomes
    // 1930.
    if (y >= 0 && y < 30)
        y += 2000;
    else if (y >= 30 && y < 100)
        y += 1900;
    SYSTEMTIME st{};
    // The clamp merely keeps the cast to WORD in range. Years outside 100 to 9999 are still
    // refused two statements later, where y itself is tested.
    st.wYear = WORD(std::clamp<LONG>(y, 100, 9999));
    st.wMonth = WORD(m);
    st.wDay = 1;
    DATE base = 0;
    if (y < 100 || y > 9999 || !SystemTimeToVariantTime(&st, &base))
        Raise(5);
    // The base is the first of the month and the day is added as an offset, so days beyond the
    // month roll over without a calendar table. DateSerial(2024, 3, 0) is March 1 minus one day,
    // February 29.
    return base + (d - 1);
}
Var Now(Runtime&, Args&)
{
    SYSTEMTIME st{};
    GetLocalTime(&st);
    // Now counts in whole seconds. Timer below reads the clock itself because it does report
    // milliseconds.
    st.wMilliseconds = 0;
    DATE d = 0;
    SystemTimeToVariantTime(&st, &d);
    return Var::Date(d);
}
// A DATE keeps the day in its whole part and the time of day in its fraction, so Date and Time are
// the two halves of Now.
Var DateFn(Runtime& rt, Args& a) { return Var::Date(std::floor(Now(rt, a).v().date)); }
Var TimeFn(Runtime& rt, Args& a)
{
    double d = Now(rt, a).v().date;
    return Var::Date(d - std::floor(d));
}
Var Timer(Runtime&, Args&)
{
    SYSTEMTIME st{};
    GetLocalTime(&st);
    Var r;
    r.v().vt = VT_R4;
    // The result is the number of seconds since local midnight, so it starts again from 0 each
    // day. 01:00:30.500 gives 3630.5.
    r.v().fltVal = float(st.wHour * 3600 + st.wMinute * 60 + st.wSecond) + float(st.wMilliseconds) / 1000.0f;
    return r;
}
Var Year(Runtime&, Args& a) { return a[0].IsNull() ? Var::Null() : Var::I2(SHORT(Parts(a[0]).wYear)); }
Var Month(Runtime&, Args& a) { return a[0].IsNull() ? Var::Null() : Var::I2(SHORT(Parts(a[0]).wMonth)); }
Var Day(Runtime&, Args& a) { return a[0].IsNull() ? Var::Null() : Var::I2(SHORT(Parts(a[0]).wDay)); }
Var Hour(Runtime&, Args& a) { return a[0].IsNull() ? Var::Null() : Var::I2(SHORT(Parts(a[0]).wHour)); }
Var Minute(Runtime&, Args& a) { return a[0].IsNull() ? Var::Null() : Var::I2(SHORT(Parts(a[0]).wMinute)); }
Var Second(Runtime&, Args& a) { return a[0].IsNull() ? Var::Null() : Var::I2(SHORT(Parts(a[0]).wSecond)); }
int WeekdayOf(DATE d, LONG first)
{
    LONG n = LONG(std::floor(d));
    int sunday1 = int(((n % 7) + 7 + 6) % 7) + 1; // 1899-12-30 was a Saturday
    // 0 asks for the system's first day of the week and is taken as Sunday here.
    if (first < 1)
        first = 1;
    // The day is renumbered so that the chosen first day becomes 1. With Monday first (2), a
    // Sunday gives (1 - 2 + 7) % 7 + 1 = 7.
    return (sunday1 - int(first) + 7) % 7 + 1;
}
Var Weekday(Runtime&, Args& a)
{
    if (a[0].IsNull())
        return Var::Null();
    return Var::I2(SHORT(WeekdayOf(ToDate(a[0]), Given(a, 1) ? ToLong(a[1]) : 1)));
}
Var DateSerial(Runtime&, Args& a) { return Var::Date(MakeDate(ToLong(a[0]), ToLong(a[1]), ToLong(a[2]))); }
Var TimeSerial(Runtime&, Args& a)
{
    // The parts are added up as seconds and divided by the length of a day, with no wrapping:
    // TimeSerial(6, 30, 0) is 23400 / 86400, about 0.2708, and 25 hours passes 1 and so runs into
    // the next day. Working in double avoids integer overflow in the products.
    double t = (double(ToLong(a[0])) * 3600 + double(ToLong(a[1])) * 60 + double(ToLong(a[2]))) / 86400.0;
    return Var::Date(t);
}
Var DateValue(Runtime&, Args& a) { return Var::Date(std::floor(ToDate(a[0]))); }
Var TimeValue(Runtime&, Args& a)
{
    double d = ToDate(a[0]);
    return Var::Date(d - std::floor(d));
}
Var DateAdd(Runtime&, Args& a)
{
    std::u16string k = LowerOf(Str(a[0]));
    // The count is cut to a whole number before use, so adding 1.9 months adds one.
    double n = std::trunc(ToDouble(a[1]));
    DATE d = ToDate(a[2]);
    if (k == u"yyyy" || k == u"q" || k == u"m") {
        SYSTEMTIME st = Parts(a[2]);
        LONG months = LONG(n) * (k == u"yyyy" ? 12 : k == u"q" ? 3 : 1);
        DATE first = MakeDate(st.wYear, LONG(st.wMonth) + months, 1);
        DATE next = MakeDate(st.wYear, LONG(st.wMonth) + months + 1, 1);
        // The day is limited to the length of the target month, which is the distance between the
        // firsts of two neighbouring months. One month after January 31, 2024 has 29 days
        // available and gives February 29. The time of day is added back on the next line.
        double day = std::min<double>(st.wDay, next - first);
        return Var::Date(first + day - 1 + (d - std::floor(d)));
    }
    // The remaining units have a fixed length and become a number of days, where d, y and w all
    // mean single days. NaN marks an unknown unit, which the next test turns into error 5.
    double days = k == u"d" || k == u"y" || k == u"w" ? n : k == u"ww" ? n * 7 : k == u"h" ? n / 24
                : k == u"n" ? n / 1440 : k == u"s" ? n / 86400 : std::nan("");
    if (std::isnan(days))
        Raise(5);
    return Var::Date(d + days);
}
Var DateDiff(Runtime&, Args& a)
{
    std::u16string k = LowerOf(Str(a[0]));
    DATE d1 = ToDate(a[1]), d2 = ToDate(a[2]);
    if (k == u"yyyy" || k == u"q" || k == u"m") {
        SYSTEMTIME s1 = Parts(a[1]), s2 = Parts(a[2]);
        // Months are compared by calendar position and the day is ignored, so January 31 to
        // February 1 counts as one month.
        LONG months = (LONG(s2.wYear) - s1.wYear) * 12 + (LONG(s2.wMonth) - s1.wMonth);
        if (k == u"yyyy")
            return Var::I4(LONG(s2.wYear) - s1.wYear);
        // Both dates are numbered by quarters since year 0 before subtracting, so crossing a year
        // end works. December 2023 is 24287 / 3 = 8095 and January 2024 is 24288 / 3 = 8096, a
        // difference of 1.
        if (k == u"q")
            return Var::I4(((LONG(s2.wYear) * 12 + s2.wMonth - 1) / 3) - ((LONG(s1.wYear) * 12 + s1.wMonth - 1) / 3));
        return Var::I4(months);
    }
    double f1 = std::floor(d1), f2 = std::floor(d2);
    if (k == u"d" || k == u"y")
        return Var::I4(LONG(f2 - f1));
    if (k == u"w" || k == u"ww")
        return Var::I4(LONG(std::trunc((f2 - f1) / 7)));
    double secs = std::round((d2 - d1) * 86400.0);
    if (k == u"h")
        return Var::I4(LONG(std::floor(d2 * 24) - std::floor(d1 * 24)));
    if (k == u"n")
        return Var::I4(LONG(std::floor(d2 * 1440 + 1e-9) - std::floor(d1 * 1440 + 1e-9)));
    // Seconds are returned as a Double because a span of about 68 years already exceeds what a
    // Long can hold.
    if (k == u"s")
        return Var::R8(secs);
    Raise(5);
}
Var DatePart(Runtime& rt, Args& a)
{
    std::u16string k = LowerOf(Str(a[0]));
    SYSTEMTIME st = Parts(a[1]);
    if (k == u"yyyy")
        return Var::I2(SHORT(st.wYear));
    if (k == u"q")
        return Var::I2(SHORT((st.wMonth - 1) / 3 + 1));
    if (k == u"m")
        return Var::I2(SHORT(st.wMonth));
    if (k == u"d")
        return Var::I2(SHORT(st.wDay));
    // The day of the year is the distance from January 1 plus one, so February 1 gives 31 + 1 =
    // 32.
    if (k == u"y")
        return Var::I2(SHORT(std::floor(ToDate(a[1])) - MakeDate(st.wYear, 1, 1) + 1));
    if (k == u"w") {
        // Weekday expects the date first, so a new argument list is built without the unit. The
        // first-day argument is copied over even if it is an omitted marker, which Weekday
        // recognizes by itself.
        Args w{a[1]};
        if (Given(a, 2))
            w.push_back(a[2]);
        return Weekday(rt, w);
    }
    if (k == u"ww")
        return Var::I2(SHORT((std::floor(ToDate(a[1])) - MakeDate(st.wYear, 1, 1)) / 7 + 1));
    if (k == u"h")
        return Var::I2(SHORT(st.wHour));
    if (k == u"n")
        return Var::I2(SHORT(st.wMinute));
    if (k == u"s")
        return Var::I2(SHORT(st.wSecond));
    Raise(5);
}
const char16_t* const kMonths[] = {u"January", u"February", u"March", u"April", u"May", u"June",
                                   u"July", u"August", u"September", u"October", u"November", u"December"};
// Sunday must stay first: WeekdayOf with first day 1 answers 1 for Sunday, and FormatDateTime uses
// that answer minus one as the index.
const char16_t* const kDays[] = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
Var MonthName(Runtime&, Args& a)
{
    LONG m = ToLong(a[0]);
    if (m < 1 || m > 12)
        Raise(5);
    std::u16string s = kMonths[m - 1];
    if (Given(a, 1) && ToBool(a[1]))
        s = s.substr(0, 3);
    return Var::Str(s);
}
Var WeekdayName(Runtime&, Args& a)
{
    LONG d = ToLong(a[0]);
    LONG first = Given(a, 2) ? ToLong(a[2]) : 1;
    if (d < 1 || d > 7 || first < 0 || first > 7)
        Raise(5);
    if (first == 0)
        first = 1;
    // The day number is relative to the chosen first day, so both are made zero-based and added.
    // WeekdayName(1, False, 2) gives index 0 + 1 = 1, Monday, and the remainder wraps Saturday
    // round to Sunday.
    std::u16string s = kDays[(d - 1 + first - 1) % 7];
    if (Given(a, 1) && ToBool(a[1]))
        s = s.substr(0, 3);
    return Var::Str(s);
}
// Gives exactly two digits, padded with a zero, for minutes, seconds, hours and days. A larger
// number would lose its higher digits.
std::u16string Two(int n)
{
    std::u16string s;
    s.push_back(char16_t(u'0' + (n / 10) % 10));
    s.push_back(char16_t(u'0' + n % 10));
    return s;
}
Var FormatDateTime(Runtime&, Args& a)
{
    if (a[0].IsNull())
        return Var::Null();
    LONG kind = Given(a, 1) ? ToLong(a[1]) : 0;
    DATE d = ToDate(a[0]);
    SYSTEMTIME st = Parts(a[0]);
    auto num = [](int n) { return ToStr(Var::I4(n)); };
    auto longTime = [&] {
        // On the 12-hour clock both midnight and noon are written as 12, so hour 0 gives 12 AM, 12
        // gives 12 PM and 13 gives 1 PM.
        int h = st.wHour % 12 == 0 ? 12 : st.wHour % 12;
        return num(h) + u":" + Two(st.wMinute) + u":" + Two(st.wSecond) + (st.wHour < 12 ? u" AM" : u" PM");
    };
    auto shortDate = [&] { return num(st.wMonth) + u"/" + num(st.wDay) + u"/" + num(st.wYear); };
    switch (kind) {
    case 1:
        return Var::Str(std::u16string(kDays[WeekdayOf(d, 1) - 1]) + u", " + kMonths[st.wMonth - 1] + u" " +
                        Two(st.wDay) + u", " + num(st.wYear));
    case 2:
        return Var::Str(shortDate());
    case 3:
        return Var::Str(longTime());
    case 4:
        return Var::Str(Two(st.wHour) + u":" + Two(st.wMinute));
    // General format, also used for unknown kinds, leaves out the part that carries no
    // information. 0.5 has no day and shows just "12:00:00 PM", a date at midnight shows no time,
    // and exactly 0 shows its date so that the result isn't empty.
    default: {
        std::u16string s;
        if (std::floor(d) != 0 || d == 0)
            s = shortDate();
        if (d != std::floor(d))
            s += (s.empty() ? u"" : u" ") + longTime();
        return Var::Str(s);
    }
    }
}

// ---- conversions and tests ----
Var CStr(Runtime&, Args& a) { return Var::Str(Str(a[0])); }
Var CInt(Runtime&, Args& a) { return Var::I2(ToShort(a[0])); }
Var CLng(Runtime&, Args& a) { return Var::I4(ToLong(a[0])); }
Var CDbl(Runtime&, Args& a) { return Var::R8(ToDouble(a[0])); }
Var CSng(Runtime&, Args& a)
{
    double d = ToDouble(a[0]);
    // The limit is the largest Single. It has to be tested while the value is still a Double,
    // since converting an out-of-range value to float is undefined in C++.
    if (std::fabs(d) > 3.402823466e38)
        Raise(6);
    Var r;
    r.v().vt = VT_R4;
    r.v().fltVal = float(d);
    return r;
}
Var CBool(Runtime&, Args& a) { return Var::Bool(ToBool(a[0])); }
Var CByte(Runtime&, Args& a)
{
    LONG l = ToLong(a[0]);
    // The value is tested as a Long before the cast, because BYTE(256) would silently become 0.
    if (l < 0 || l > 255)
        Raise(6);
    Var r;
    r.v().vt = VT_UI1;
    r.v().bVal = BYTE(l);
    return r;
}
Var CDate(Runtime&, Args& a) { return Var::Date(ToDate(a[0])); }
Var CCur(Runtime&, Args& a)
{
    Var r;
    if (FAILED(VariantChangeTypeEx(r.p(), a[0].p(), kLcid, 0, VT_CY)))
        Raise(13);
    return r;
}
Var IsNumericFn(Runtime&, Args& a) { return Var::Bool(IsNumericValue(a[0])); }
Var IsDate(Runtime&, Args& a)
{
    if (a[0].vt() == VT_DATE)
        return Var::Bool(true);
    // Numbers are answered with False although they could be converted to a date. Text counts as a
    // date when the conversion that is tried here succeeds; its result is thrown away.
    if (a[0].vt() != VT_BSTR)
        return Var::Bool(false);
    Var out;
    return Var::Bool(SUCCEEDED(VariantChangeTypeEx(out.p(), a[0].p(), kLcid, 0, VT_DATE)));
}
Var IsEmpty(Runtime&, Args& a) { return Var::Bool(a[0].IsEmpty()); }
Var IsNull(Runtime&, Args& a) { return Var::Bool(a[0].IsNull()); }
Var IsArray(Runtime&, Args& a) { return Var::Bool(a[0].IsArray()); }
Var IsObject(Runtime&, Args& a) { return Var::Bool(a[0].IsObject()); }
// The by-reference bit tells how the value is stored and is hidden from the script. The array bit
// stays, so an array of variants gives 8192 + 12 = 8204.
Var VarTypeFn(Runtime&, Args& a) { return Var::I2(SHORT(a[0].vt() & ~VT_BYREF)); }
Var TypeName(Runtime&, Args& a)
{
    VARTYPE vt = VARTYPE(a[0].vt() & ~VT_BYREF);
    // Arrays are handled before the switch because their type value has the array bit combined
    // with the element type and would match no case.
    if (vt & VT_ARRAY)
        return Var::Str(u"Variant()");
    switch (vt) {
    case VT_EMPTY: return Var::Str(u"Empty");
    case VT_NULL: return Var::Str(u"Null");
    case VT_I2: return Var::Str(u"Integer");
    case VT_I4: return Var::Str(u"Long");
    case VT_R4: return Var::Str(u"Single");
    case VT_R8: return Var::Str(u"Double");
    case VT_CY: return Var::Str(u"Currency");
    case VT_DATE: return Var::Str(u"Date");
    case VT_BSTR: return Var::Str(u"String");
    case VT_BOOL: return Var::Str(u"Boolean");
    case VT_ERROR: return Var::Str(u"Error");
    case VT_UI1: return Var::Str(u"Byte");
    case VT_DECIMAL: return Var::Str(u"Decimal");
    case VT_DISPATCH: return Var::Str(a[0].v().pdispVal ? u"Object" : u"Nothing");
    case VT_UNKNOWN: return Var::Str(u"Unknown");
    default: return Var::Str(u"Variant");
    }
}
Var Bound(Args& a, bool upper)
{
    if (!a[0].IsArray())
        Raise(13);
    SAFEARRAY* psa = (a[0].vt() & VT_BYREF) ? *a[0].v().pparray : a[0].v().parray;
    // A dynamic array that has no storage yet has no bounds, which is reported as error 9, the
    // same as a dimension that doesn't exist.
    if (!psa)
        Raise(9);
    LONG dim = Given(a, 1) ? ToLong(a[1]) : 1;
    LONG r = 0;
    // Dimensions count from 1. The sign is tested before the cast to UINT, and the API call itself
    // fails for a dimension beyond the last one.
    if (dim < 1 || FAILED(upper ? SafeArrayGetUBound(psa, UINT(dim), &r) : SafeArrayGetLBound(psa, UINT(dim), &r)))
        Raise(9);
    return Var::I4(r);
}
Var UBound(Runtime&, Args& a) { return Bound(a, true); }
Var LBound(Runtime&, Args& a) { return Bound(a, false); }
Var ArrayFn(Runtime&, Args& a)
{
    SAFEARRAY* psa = SafeArrayCreateVector(VT_VARIANT, 0, ULONG(a.size()));
    if (!psa)
        Raise(7);
    VARIANT* data = nullptr;
    SafeArrayAccessData(psa, reinterpret_cast<void**>(&data));
    // The argument is copied first and the copy is given to the slot, so the argument list and the
    // new array each own their value. With no arguments the array is empty and its upper bound is
    // -1.
    for (size_t i = 0; i < a.size(); ++i)
        data[i] = Var(a[i]).Detach();
    SafeArrayUnaccessData(psa);
    return Var::AttachArray(psa);
}
Var FormatNumber(Runtime&, Args& a)
{
    if (a[0].IsNull())
        return Var::Null();
    LONG digits = Given(a, 1) ? ToLong(a[1]) : 2;
    // A negative digit count such as -1 asks for the default, which is two decimals.
    if (digits < 0)
        digits = 2;
    if (digits > 15)
        Raise(5);
    // Tristate arguments: -1 true, 0 false, -2 the locale's choice (a leading zero, a minus
    // sign, grouping).
    bool leading = !Given(a, 2) || ToLong(a[2]) != 0;
    bool parens = Given(a, 3) && ToLong(a[3]) == -1;
    bool group = !Given(a, 4) || ToLong(a[4]) != 0;
    double x = ToDouble(a[0]);
    // The largest double has 309 digits before the point; with the point, up to 15 decimals and
    // the terminator that makes 326 characters, so the buffer holds every finite value.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", int(digits), std::fabs(x));
    std::string s(buf);
    size_t dot = s.find('.');
    std::string whole = s.substr(0, dot), frac = dot == std::string::npos ? "" : s.substr(dot);
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        // A comma goes in wherever the number of digits still to come is a multiple of three,
        // except at the very start. In 1234567 that is before index 1 (6 left) and index 4 (3
        // left), giving 1,234,567.
        if (group && i && (whole.size() - i) % 3 == 0)
            grouped.push_back(',');
        grouped.push_back(whole[i]);
    }
    // Without a leading zero 0.5 becomes ".50". The zero stays when there are no decimals, since
    // nothing would be left to show.
    if (!leading && grouped == "0" && !frac.empty())
        grouped.clear();
    std::u16string out;
    // The sign depends on the rounded text as well as on the value, so -0.001 with two decimals
    // prints "0.00" and not "-0.00".
    bool negative = x < 0 && std::strtod(buf, nullptr) != 0;
    if (negative)
        out.push_back(parens ? u'(' : u'-');
    for (char c : grouped + frac)
        out.push_back(char16_t(c));
    if (negative && parens)
        out.push_back(u')');
    return Var::Str(out);
}

Var FormatPercent(Runtime& rt, Args& a)
{
    if (a[0].IsNull())
        return Var::Null();
    // The arguments are copied so that the caller's first value isn't overwritten. The other
    // options pass through to FormatNumber unchanged: 0.256 becomes 25.6 and then "25.60%".
    Args scaled = a;
    scaled[0] = Var::R8(ToDouble(a[0]) * 100);
    Var n = FormatNumber(rt, scaled);
    return Var::Str(Str(n) + u"%");
}

Var Rgb(Runtime&, Args& a)
{
    LONG c[3];
    for (int i = 0; i < 3; ++i) {
        c[i] = ToLong(a[size_t(i)]);
        if (c[i] < 0)
            Raise(5);
        // Values above 255 are cut to 255, while negative ones raise error 5. Without the cut,
        // extra bits would spill into the neighbouring colour when the parts are shifted.
        c[i] = std::min<LONG>(c[i], 255);
    }
    // Red is in the lowest byte, the Windows COLORREF order, so RGB(255, 128, 0) is 255 + 128 *
    // 256 = 33023. The colour constants in the table use the same order, which is why vbRed is
    // 0xFF and vbBlue 0xFF0000.
    return Var::I4(c[0] | (c[1] << 8) | (c[2] << 16));
}

// ---- interaction ----
Var MsgBox(Runtime& rt, Args& a)
{
    std::u16string prompt = a[0].IsNull() ? std::u16string() : Str(a[0]);
    UINT type = Given(a, 1) ? UINT(ToLong(a[1])) : 0;
    std::u16string title = Given(a, 2) ? Str(a[2]) : u"VBScript";
    // The button's number is passed back as an Integer, and the vbOK to vbNo constants in the
    // table have the values of the Windows ID codes, so a script can compare them directly.
    return Var::I2(SHORT(MessageBoxW(rt.Host().SiteWindow(), prompt.c_str(), title.c_str(), type)));
}
Var InputBox(Runtime&, Args& a)
{
    std::u16string prompt = Str(a[0]);
    std::u16string title = Given(a, 1) ? Str(a[1]) : u"VBScript";
    std::u16string def = Given(a, 2) ? Str(a[2]) : u"";
    HeadlessAnswer answer;
    // A prepared answer is looked up by title and prompt. Cancel gives an empty string, an answer
    // without values gives the default, and otherwise the text of the first value is returned.
    // When there is no prepared answer, the call is logged and the default is returned.
    if (HeadlessScriptTake(title, prompt, &answer)) {
        if (answer.button == IDCANCEL)
            return Var::Str(u"");
        return Var::Str(answer.values.empty() ? def : answer.values[0].second);
    }
    HeadlessLog(u"InputBox \"" + title + u"\": answered with its default");
    return Var::Str(def);
}
Var CreateObject(Runtime&, Args& a)
{
    std::u16string progId = Str(a[0]);
    CLSID clsid{};
    // An unknown name and a class that can't be created raise the same error, 429, with the
    // requested name in the text.
    if (FAILED(CLSIDFromProgID(progId.c_str(), &clsid)))
        RaiseText(429, u"ActiveX component can't create object: '" + progId + u"'");
    IDispatch* disp = nullptr;
    // Only in-process classes are asked for, and they must offer IDispatch, which the script needs
    // to call members by name. The pointer is tested as well, so a success code with a null object
    // also ends in error 429.
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&disp))) ||
        !disp)
        RaiseText(429, u"ActiveX component can't create object: '" + progId + u"'");
    return Var::AttachDispatch(disp);
}
Var ScriptEngine(Runtime&, Args&) { return Var::Str(u"VBScript"); }
Var EngineMajor(Runtime&, Args&) { return Var::I4(5); }
Var EngineMinor(Runtime&, Args&) { return Var::I4(8); }

// A row holds the name, the smallest and largest argument count, and the function. Names must be
// in capitals, because FindBuiltin compares them exactly. Functions read their required arguments
// without testing the count, so lowering a minimum means adding a check to the function.
// BuiltinIndex and BuiltinAt identify rows by position, so indexes obtained earlier don't survive
// a reordering.
const Builtin kBuiltins[] = {
    // constants
    {u"VBCRLF", 0, 0, CrLf}, {u"VBNEWLINE", 0, 0, CrLf}, {u"VBCR", 0, 0, Cr}, {u"VBLF", 0, 0, Lf},
    {u"VBTAB", 0, 0, Tab}, {u"VBNULLSTRING", 0, 0, NullStr}, {u"VBNULLCHAR", 0, 0, NullChar},
    {u"VBFORMFEED", 0, 0, FormFeed}, {u"VBVERTICALTAB", 0, 0, VTab},
    {u"VBTRUE", 0, 0, ConstI2<-1>}, {u"VBFALSE", 0, 0, ConstI2<0>}, {u"VBUSEDEFAULT", 0, 0, ConstI2<-2>},
    {u"VBOKONLY", 0, 0, ConstI2<0>}, {u"VBOKCANCEL", 0, 0, ConstI2<1>}, {u"VBABORTRETRYIGNORE", 0, 0, ConstI2<2>},
    {u"VBYESNOCANCEL", 0, 0, ConstI2<3>}, {u"VBYESNO", 0, 0, ConstI2<4>}, {u"VBRETRYCANCEL", 0, 0, ConstI2<5>},
    {u"VBCRITICAL", 0, 0, ConstI2<16>}, {u"VBQUESTION", 0, 0, ConstI2<32>}, {u"VBEXCLAMATION", 0, 0, ConstI2<48>},
    {u"VBINFORMATION", 0, 0, ConstI2<64>}, {u"VBDEFAULTBUTTON1", 0, 0, ConstI2<0>},
    {u"VBDEFAULTBUTTON2", 0, 0, ConstI2<256>}, {u"VBDEFAULTBUTTON3", 0, 0, ConstI2<512>},
    {u"VBDEFAULTBUTTON4", 0, 0, ConstI2<768>}, {u"VBAPPLICATIONMODAL", 0, 0, ConstI2<0>},
    {u"VBSYSTEMMODAL", 0, 0, ConstI2<4096>}, {u"VBOK", 0, 0, ConstI2<1>}, {u"VBCANCEL", 0, 0, ConstI2<2>},
    {u"VBABORT", 0, 0, ConstI2<3>}, {u"VBRETRY", 0, 0, ConstI2<4>}, {u"VBIGNORE", 0, 0, ConstI2<5>},
    {u"VBYES", 0, 0, ConstI2<6>}, {u"VBNO", 0, 0, ConstI2<7>},
    {u"VBEMPTY", 0, 0, ConstI2<0>}, {u"VBNULL", 0, 0, ConstI2<1>}, {u"VBINTEGER", 0, 0, ConstI2<2>},
    {u"VBLONG", 0, 0, ConstI2<3>}, {u"VBSINGLE", 0, 0, ConstI2<4>}, {u"VBDOUBLE", 0, 0, ConstI2<5>},
    {u"VBCURRENCY", 0, 0, ConstI2<6>}, {u"VBDATE", 0, 0, ConstI2<7>}, {u"VBSTRING", 0, 0, ConstI2<8>},
    {u"VBOBJECT", 0, 0, ConstI2<9>}, {u"VBERROR", 0, 0, ConstI2<10>}, {u"VBBOOLEAN", 0, 0, ConstI2<11>},
    {u"VBVARIANT", 0, 0, ConstI2<12>}, {u"VBDATAOBJECT", 0, 0, ConstI2<13>}, {u"VBDECIMAL", 0, 0, ConstI2<14>},
    {u"VBBYTE", 0, 0, ConstI2<17>}, {u"VBARRAY", 0, 0, ConstI2<8192>},
    {u"VBBINARYCOMPARE", 0, 0, ConstI2<0>}, {u"VBTEXTCOMPARE", 0, 0, ConstI2<1>},
    {u"VBUSESYSTEMDAYOFWEEK", 0, 0, ConstI2<0>}, {u"VBSUNDAY", 0, 0, ConstI2<1>}, {u"VBMONDAY", 0, 0, ConstI2<2>},
    {u"VBTUESDAY", 0, 0, ConstI2<3>}, {u"VBWEDNESDAY", 0, 0, ConstI2<4>}, {u"VBTHURSDAY", 0, 0, ConstI2<5>},
    {u"VBFRIDAY", 0, 0, ConstI2<6>}, {u"VBSATURDAY", 0, 0, ConstI2<7>},
    {u"VBGENERALDATE", 0, 0, ConstI2<0>}, {u"VBLONGDATE", 0, 0, ConstI2<1>}, {u"VBSHORTDATE", 0, 0, ConstI2<2>},
    {u"VBLONGTIME", 0, 0, ConstI2<3>}, {u"VBSHORTTIME", 0, 0, ConstI2<4>},
    {u"VBOBJECTERROR", 0, 0, ConstI4<LONG(0x80040000u)>},
    {u"VBBLACK", 0, 0, ConstI4<0>}, {u"VBRED", 0, 0, ConstI4<0xFF>}, {u"VBGREEN", 0, 0, ConstI4<0xFF00>},
    {u"VBYELLOW", 0, 0, ConstI4<0xFFFF>}, {u"VBBLUE", 0, 0, ConstI4<0xFF0000>}, {u"VBMAGENTA", 0, 0, ConstI4<0xFF00FF>},
    {u"VBCYAN", 0, 0, ConstI4<0xFFFF00>}, {u"VBWHITE", 0, 0, ConstI4<0xFFFFFF>},
    {u"ERR", 0, 0, ErrFn},
    // strings
    {u"LEN", 1, 1, Len}, {u"LEFT", 2, 2, Left}, {u"RIGHT", 2, 2, Right}, {u"MID", 2, 3, Mid},
    {u"INSTR", 2, 4, InStr}, {u"INSTRREV", 2, 4, InStrRev}, {u"LCASE", 1, 1, LCase}, {u"UCASE", 1, 1, UCase},
    {u"TRIM", 1, 1, Trim}, {u"LTRIM", 1, 1, LTrim}, {u"RTRIM", 1, 1, RTrim}, {u"REPLACE", 3, 6, Replace},
    {u"SPACE", 1, 1, Space}, {u"STRING", 2, 2, StringFn}, {u"STRCOMP", 2, 3, StrComp},
    {u"STRREVERSE", 1, 1, StrReverse}, {u"CHR", 1, 1, Chr}, {u"CHRW", 1, 1, Chr}, {u"ASC", 1, 1, Asc},
    {u"ASCW", 1, 1, Asc}, {u"SPLIT", 1, 4, Split}, {u"JOIN", 1, 2, Join},
    {u"FILTER", 2, 4, Filter},
    // numbers
    {u"ABS", 1, 1, Abs}, {u"INT", 1, 1, Int}, {u"FIX", 1, 1, Fix}, {u"SGN", 1, 1, Sgn}, {u"SQR", 1, 1, Sqr},
    {u"EXP", 1, 1, Exp}, {u"LOG", 1, 1, Log}, {u"SIN", 1, 1, Sin}, {u"COS", 1, 1, Cos}, {u"TAN", 1, 1, Tan},
    {u"ATN", 1, 1, Atn}, {u"RND", 0, 1, Rnd}, {u"ROUND", 1, 2, Round}, {u"HEX", 1, 1, Hex}, {u"OCT", 1, 1, Oct},
    // dates
    {u"NOW", 0, 0, Now}, {u"DATE", 0, 0, DateFn}, {u"TIME", 0, 0, TimeFn}, {u"TIMER", 0, 0, Timer},
    {u"YEAR", 1, 1, Year}, {u"MONTH", 1, 1, Month}, {u"DAY", 1, 1, Day}, {u"HOUR", 1, 1, Hour},
    {u"MINUTE", 1, 1, Minute}, {u"SECOND", 1, 1, Second}, {u"WEEKDAY", 1, 2, Weekday},
    {u"DATESERIAL", 3, 3, DateSerial}, {u"TIMESERIAL", 3, 3, TimeSerial}, {u"DATEVALUE", 1, 1, DateValue},
    {u"TIMEVALUE", 1, 1, TimeValue}, {u"DATEADD", 3, 3, DateAdd}, {u"DATEDIFF", 3, 5, DateDiff},
    {u"DATEPART", 2, 4, DatePart}, {u"MONTHNAME", 1, 2, MonthName}, {u"WEEKDAYNAME", 1, 3, WeekdayName},
    {u"FORMATDATETIME", 1, 2, FormatDateTime},
    // conversions and tests
    {u"CSTR", 1, 1, CStr}, {u"CINT", 1, 1, CInt}, {u"CLNG", 1, 1, CLng}, {u"CDBL", 1, 1, CDbl},
    {u"CSNG", 1, 1, CSng}, {u"CBOOL", 1, 1, CBool}, {u"CBYTE", 1, 1, CByte}, {u"CDATE", 1, 1, CDate},
    {u"CCUR", 1, 1, CCur}, {u"ISNUMERIC", 1, 1, IsNumericFn}, {u"ISDATE", 1, 1, IsDate},
    {u"ISEMPTY", 1, 1, IsEmpty}, {u"ISNULL", 1, 1, IsNull}, {u"ISARRAY", 1, 1, IsArray},
    {u"ISOBJECT", 1, 1, IsObject}, {u"VARTYPE", 1, 1, VarTypeFn}, {u"TYPENAME", 1, 1, TypeName},
    {u"UBOUND", 1, 2, UBound}, {u"LBOUND", 1, 2, LBound}, {u"ARRAY", 0, 4096, ArrayFn},
    {u"FORMATNUMBER", 1, 5, FormatNumber}, {u"FORMATPERCENT", 1, 5, FormatPercent}, {u"RGB", 3, 3, Rgb},
    // interaction and objects
    {u"MSGBOX", 1, 5, MsgBox}, {u"INPUTBOX", 1, 7, InputBox}, {u"CREATEOBJECT", 1, 2, CreateObject},
    {u"SCRIPTENGINE", 0, 0, ScriptEngine}, {u"SCRIPTENGINEMAJORVERSION", 0, 0, EngineMajor},
    {u"SCRIPTENGINEMINORVERSION", 0, 0, EngineMinor},
};

} // namespace

// Expects the name already in capitals and answers null when there is no such built-in. The
// pointer refers to a row of the static table, so it stays valid and must not be freed.
const Builtin* FindBuiltin(const std::u16string& upper)
{
    // The map is built on the first call and reused after that; C++ makes this initialization
    // happen once even if several threads arrive together. If a name were listed twice, emplace
    // would keep the earlier row.
    static const std::unordered_map<std::u16string, const Builtin*> index = [] {
        std::unordered_map<std::u16string, const Builtin*> m;
        for (const auto& b : kBuiltins)
            m.emplace(b.upper, &b);
        return m;
    }();
    auto it = index.find(upper);
    return it == index.end() ? nullptr : it->second;
}

// The index is used without a range test, so it has to come from BuiltinIndex.
const Builtin& BuiltinAt(int index) { return kBuiltins[index]; }
// Subtracting pointers is defined just within one array, so b must point into the table, as the
// non-null results of FindBuiltin do.
int BuiltinIndex(const Builtin* b) { return int(b - kBuiltins); }

// Gives the standard text for an error number, covering the runtime errors raised above as well as
// the compile errors from 1002 upward. The strings are literals, so the caller doesn't free them,
// and an unlisted number gets a general text instead of null.
const char16_t* ErrorText(int number)
{
    switch (number) {
    case 5: return u"Invalid procedure call or argument";
    case 6: return u"Overflow";
    case 7: return u"Out of memory";
    case 9: return u"Subscript out of range";
    case 10: return u"This array is fixed or temporarily locked";
    case 11: return u"Division by zero";
    case 13: return u"Type mismatch";
    case 14: return u"Out of string space";
    case 28: return u"Out of stack space";
    case 35: return u"Sub or Function not defined";
    case 91: return u"Object variable not set";
    case 92: return u"For loop not initialized";
    case 94: return u"Invalid use of Null";
    case 424: return u"Object required";
    case 429: return u"ActiveX component can't create object";
    case 438: return u"Object doesn't support this property or method";
    case 450: return u"Wrong number of arguments or invalid property assignment";
    case 451: return u"Object not a collection";
    case 500: return u"Variable is undefined";
    case 501: return u"Illegal assignment";
    case 1002: return u"Syntax error";
    case 1005: return u"Expected '('";
    case 1006: return u"Expected ')'";
    case 1010: return u"Expected identifier";
    case 1011: return u"Expected '='";
    case 1012: return u"Expected 'If'";
    case 1013: return u"Expected 'To'";
    case 1014: return u"Expected 'End'";
    case 1015: return u"Expected 'Function'";
    case 1016: return u"Expected 'Sub'";
    case 1017: return u"Expected 'Then'";
    case 1018: return u"Expected 'Wend'";
    case 1019: return u"Expected 'Loop'";
    case 1020: return u"Expected 'Next'";
    case 1021: return u"Expected 'Case'";
    case 1022: return u"Expected 'Select'";
    case 1023: return u"Expected expression";
    case 1024: return u"Expected statement";
    case 1025: return u"Expected end of statement";
    case 1032: return u"Invalid character";
    case 1033: return u"Unterminated string constant";
    case 1041: return u"Name redefined";
    case 1046: return u"Expected 'In'";
    default: return u"Unknown runtime error";
    }
}

} // namespace qvscript::vbs
