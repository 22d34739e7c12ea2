// VARIANT lifetime, copies and type conversion.
#include "platform/com/OleAuto.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The types whose variant holds a counted reference in punkVal.
bool IsInterface(VARTYPE vt) { return vt == VT_UNKNOWN || vt == VT_DISPATCH; }

// Expects a bare type: with VT_BYREF or VT_ARRAY still set, nothing matches. Convert uses the
// answer to tell a type it knows but cannot produce from one it does not know.
bool KnownScalar(VARTYPE vt)
{
    switch (vt) {
    case VT_EMPTY: case VT_NULL: case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4:
    case VT_I8: case VT_UI8: case VT_INT: case VT_UINT: case VT_R4: case VT_R8: case VT_CY: case VT_DATE:
    case VT_BSTR: case VT_DISPATCH: case VT_ERROR: case VT_BOOL: case VT_UNKNOWN: case VT_DECIMAL:
    case VT_VARIANT:
        return true;
    default:
        return false;
    }
}

// The value of a source variant in one of a few general forms.
struct Value {
    // The kind decides which field counts. "i" holds Int, Bool as 1 or 0, Currency in
    // ten-thousandths and the Error code, "u" holds UInt, and "d" holds Real and Date.
    enum Kind { Empty, Null, Int, UInt, Real, Bool, Text, Date, Currency, Error, Interface } kind = Empty;
    LONGLONG i = 0;
    ULONGLONG u = 0;
    double d = 0;
    std::u16string text;
    // Borrowed without AddRef, so a Value must not outlive the variant it was extracted from.
    IUnknown* unk = nullptr;
    VARTYPE unkType = VT_UNKNOWN;
};

// The mantissa is 96 bits wide, Hi32 * 2^64 + Lo64, and is divided by 10^scale: 12345 with scale 2
// gives 123.45.
double DecimalToDouble(const DECIMAL& dec)
{
    long double m = (long double)dec.Hi32 * 18446744073709551616.0L + (long double)dec.Lo64;
    long double v = m / std::pow(10.0L, dec.scale);
    return double(dec.sign & DECIMAL_NEG ? -v : v);
}

HRESULT DoubleToDecimal(double x, DECIMAL& out)
{
    // The limit is 2^96, the first value the mantissa cannot hold. Infinities and NaN are refused
    // here as well.
    if (!std::isfinite(x) || std::fabs(x) >= 7.9228162514264337593543950335e28)
        return DISP_E_OVERFLOW;
    out = DECIMAL{};
    out.sign = x < 0 ? DECIMAL_NEG : 0;
    long double a = std::fabs((long double)x);
    // Up to 15 significant digits, as a double carries.
    int scale = 0;
    // Raises the scale until no fraction is left or the digits are used up. For 2.5, scale 0
    // leaves 2, scale 1 gives 25 / 10 = 2.5 and the loop stops with mantissa 25. For 1/3 it stops
    // at scale 15.
    while (scale < 28 && a * std::pow(10.0L, scale) < 1e14L && a != std::floor(a * std::pow(10.0L, scale)) / std::pow(10.0L, scale))
        ++scale;
    long double m = std::nearbyint(a * std::pow(10.0L, scale));
    out.scale = BYTE(scale);
    // Splits the mantissa at 2^64: 3e19 gives Hi32 = 1 and Lo64 = 11553255926290448384.
    out.Hi32 = ULONG(std::floor(m / 18446744073709551616.0L));
    out.Lo64 = ULONGLONG(m - (long double)out.Hi32 * 18446744073709551616.0L);
    return S_OK;
}

// Folds case for ASCII letters alone, so the outcome does not depend on the locale. The second
// argument is expected to be ASCII.
bool EqualsNoCase(const std::u16string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char16_t c = a[i];
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - 0x20);
        char d = b[i] >= 'a' && b[i] <= 'z' ? char(b[i] - 0x20) : b[i];
        if (c != char16_t(d))
            return false;
    }
    return true;
}

// Invariant number text: optional sign, digits with "," separators, ".", exponent.
bool ParseNumber(const std::u16string& text, double& out)
{
    // Separators are dropped wherever they stand, without checking the grouping: "1,234.5" and
    // "12,34.5" both read as 1234.5.
    std::string s;
    for (char16_t c : text) {
        if (c == u',')
            continue;
        // Other characters become 0x7f, which the checks below reject. Plain narrowing would turn
        // U+0131 into the digit "1", whose code is 0x31.
        s.push_back(c < 0x80 ? char(c) : '\x7f');
    }
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t");
    if (b == std::string::npos)
        return false;
    s = s.substr(b, e - b + 1);
    // "&H…" and "&O…" are 32-bit patterns: "&HFFFFFFFF" is -1, as Automation reads them.
    if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        const int base = s[1] == 'H' || s[1] == 'h' ? 16 : 8;
        unsigned long long value = 0;
        for (size_t i = 2; i < s.size(); ++i) {
            const char c = s[i];
            // 99 is above both bases, so one comparison rejects foreign characters as well as an 8
            // or 9 in octal text. "&O17" gives 1 * 8 + 7 = 15.
            const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                              : base == 16 && std::isxdigit(static_cast<unsigned char>(c))
                                  ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                                  : 99;
            if (digit >= base)
                return false;
            value = value * unsigned(base) + unsigned(digit);
            // Checked after each digit, so the value is below 2^32 before the next multiplication
            // and the 64-bit accumulator cannot wrap.
            if (value > 0xFFFFFFFFull)
                return false;
        }
        out = double(int32_t(uint32_t(value)));
        return true;
    }
    // Needed because strtod by itself also accepts words such as "inf" and "nan" and hexadecimal
    // numbers.
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    // The whole text must be consumed, which refuses "1-2" and "1e". A number too large for a
    // double comes back as infinity and is refused too.
    return end && *end == 0 && end != s.c_str() && std::isfinite(out);
}

// Each byte becomes one code unit, which is right for ASCII such as the formatted numbers passed
// in here.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The G format drops trailing zeros and changes to an exponent for large or tiny values: with 15
// digits, 1e15 becomes "1E+15".
std::u16string FormatReal(double d, int digits)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*G", digits, d);
    return Wide(buf);
}

HRESULT Extract(const VARIANT* src, Value& v, USHORT flags, LCID lcid);

// "p" points at the bare value, either inside a variant or in the memory a by-reference variant
// names, so one switch serves both cases.
HRESULT ExtractFrom(VARTYPE vt, const void* p, Value& v)
{
    switch (vt) {
    case VT_EMPTY: v.kind = Value::Empty; return S_OK;
    case VT_NULL: v.kind = Value::Null; return S_OK;
    case VT_I1: v.kind = Value::Int; v.i = *static_cast<const CHAR*>(p); return S_OK;
    case VT_UI1: v.kind = Value::Int; v.i = *static_cast<const BYTE*>(p); return S_OK;
    case VT_I2: v.kind = Value::Int; v.i = *static_cast<const SHORT*>(p); return S_OK;
    case VT_UI2: v.kind = Value::Int; v.i = *static_cast<const USHORT*>(p); return S_OK;
    case VT_I4: case VT_INT: v.kind = Value::Int; v.i = *static_cast<const LONG*>(p); return S_OK;
    case VT_UI4: case VT_UINT: v.kind = Value::Int; v.i = *static_cast<const ULONG*>(p); return S_OK;
    case VT_I8: v.kind = Value::Int; v.i = *static_cast<const LONGLONG*>(p); return S_OK;
    case VT_UI8: v.kind = Value::UInt; v.u = *static_cast<const ULONGLONG*>(p); return S_OK;
    case VT_R4: v.kind = Value::Real; v.d = *static_cast<const FLOAT*>(p); return S_OK;
    case VT_R8: v.kind = Value::Real; v.d = *static_cast<const DOUBLE*>(p); return S_OK;
    case VT_DATE: v.kind = Value::Date; v.d = *static_cast<const DATE*>(p); return S_OK;
    case VT_CY: v.kind = Value::Currency; v.i = static_cast<const CY*>(p)->int64; return S_OK;
    // A stored true is -1 but is reduced to 1 here. ToReal and ToInteger turn it back into -1.
    case VT_BOOL: v.kind = Value::Bool; v.i = *static_cast<const VARIANT_BOOL*>(p) ? 1 : 0; return S_OK;
    case VT_ERROR: v.kind = Value::Error; v.i = *static_cast<const SCODE*>(p); return S_OK;
    case VT_DECIMAL: v.kind = Value::Real; v.d = DecimalToDouble(*static_cast<const DECIMAL*>(p)); return S_OK;
    case VT_BSTR: {
        BSTR b = *static_cast<const BSTR*>(p);
        v.kind = Value::Text;
        // The length comes from the string's own prefix, so embedded nulls survive. A null string
        // has length 0 and reads as empty text.
        v.text.assign(b ? b : u"", SysStringLen(b));
        return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH:
        v.kind = Value::Interface;
        v.unk = *static_cast<IUnknown* const*>(p);
        v.unkType = vt;
        return S_OK;
    default:
        return DISP_E_BADVARTYPE;
    }
}

// Strips the reference level and leaves the reading to ExtractFrom. Arrays have no single value
// and are refused.
HRESULT Extract(const VARIANT* src, Value& v, USHORT flags, LCID lcid)
{
    VARTYPE vt = src->vt;
    if (vt & VT_ARRAY)
        return DISP_E_TYPEMISMATCH;
    if (vt & VT_BYREF) {
        if (!src->byref)
            return E_INVALIDARG;
        // The inner variant may itself be a reference, so it goes through the same steps again.
        if ((vt & ~VT_BYREF) == VT_VARIANT)
            return Extract(static_cast<const VARIANT*>(src->byref), v, flags, lcid);
        return ExtractFrom(VARTYPE(vt & ~VT_BYREF), src->byref, v);
    }
    // A VARIANT holds another one only by reference: VT_VARIANT alone is a bad type.
    if (vt == VT_DECIMAL)
        return ExtractFrom(vt, &src->decVal, v);
    return ExtractFrom(vt, &src->llVal, v);
}

// The default property of an automation object, for conversions of VT_DISPATCH to values.
HRESULT DefaultValue(IUnknown* unk, VARIANT& out, LCID lcid)
{
    // Asks for IDispatch whatever the declared type was, so a VT_UNKNOWN object that supports
    // automation can supply a value as well.
    IDispatch* disp = nullptr;
    if (!unk || FAILED(unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp))))
        return DISP_E_TYPEMISMATCH;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VariantInit(&out);
    HRESULT hr = disp->Invoke(DISPID_VALUE, IID_NULL, lcid, DISPATCH_PROPERTYGET, &none, &out, nullptr, nullptr);
    disp->Release();
    // The object's own error code is replaced by a type mismatch. On success the caller owns the
    // result and has to clear it.
    return FAILED(hr) ? DISP_E_TYPEMISMATCH : S_OK;
}

// Empty counts as 0, true as -1, and currency is scaled back: 12345 gives 1.2345. Null, Error and
// Interface have no number and end as a mismatch.
HRESULT ToReal(const Value& v, double& d)
{
    switch (v.kind) {
    case Value::Empty: d = 0; return S_OK;
    case Value::Int: case Value::Bool: d = double(v.kind == Value::Bool ? (v.i ? -1 : 0) : v.i); return S_OK;
    case Value::UInt: d = double(v.u); return S_OK;
    case Value::Real: case Value::Date: d = v.d; return S_OK;
    case Value::Currency: d = double(v.i) / 10000.0; return S_OK;
    case Value::Text:
        if (EqualsNoCase(v.text, "True")) {
            d = -1;
            return S_OK;
        }
        if (EqualsNoCase(v.text, "False")) {
            d = 0;
            return S_OK;
        }
        return ParseNumber(v.text, d) ? S_OK : DISP_E_TYPEMISMATCH;
    default: return DISP_E_TYPEMISMATCH;
    }
}

// Integers: exact for integer sources, banker's rounding for the rest.
HRESULT ToInteger(const Value& v, LONGLONG lo, ULONGLONG hi, LONGLONG& out, ULONGLONG* outU = nullptr)
{
    // An Empty value has "i" at 0 and can take the integer path. This path avoids double, which
    // cannot hold all 64-bit integers exactly.
    if (v.kind == Value::Int || v.kind == Value::Bool || v.kind == Value::Empty) {
        LONGLONG x = v.kind == Value::Bool ? (v.i ? -1 : 0) : v.i;
        // The sign is tested before the cast, as a negative number cast to unsigned would look
        // larger than any limit.
        if (x < lo || (x > 0 && ULONGLONG(x) > hi))
            return DISP_E_OVERFLOW;
        out = x;
        if (outU)
            *outU = ULONGLONG(x);
        return S_OK;
    }
    if (v.kind == Value::UInt) {
        // The lower bound needs no test: the callers pass a limit of zero or below.
        if (v.u > hi)
            return DISP_E_OVERFLOW;
        out = LONGLONG(v.u);
        if (outU)
            *outU = v.u;
        return S_OK;
    }
    double d;
    HRESULT hr = ToReal(v, d);
    if (FAILED(hr))
        return hr;
    // In the default rounding mode halves go to the even neighbor: 2.5 gives 2 and 3.5 gives 4.
    // Rounding comes before the range check, so for a limit of 255, 255.4 fits and 255.5
    // overflows.
    double r = std::nearbyint(d);
    // The largest 64-bit limits round up as doubles: compare against the power of two above.
    bool over = hi == UINT64_MAX   ? !(r < 18446744073709551616.0)
                : hi == INT64_MAX ? !(r < 9223372036854775808.0)
                                  : !(r <= double(hi));
    // The comparisons are negated so that NaN, which fails every ordering test, counts as
    // overflow.
    if (over || !(r >= double(lo)))
        return DISP_E_OVERFLOW;
    // Converting a negative double straight to unsigned is undefined, so it passes through the
    // signed type first.
    ULONGLONG bits = r < 0 ? ULONGLONG(LONGLONG(r)) : ULONGLONG(r);
    out = LONGLONG(bits);
    if (outU)
        *outU = bits;
    return S_OK;
}

HRESULT ToText(const Value& v, USHORT flags, LCID lcid, std::u16string& out)
{
    switch (v.kind) {
    case Value::Empty: out.clear(); return S_OK;
    case Value::Int: out = Wide(std::to_string(v.i)); return S_OK;
    case Value::UInt: out = Wide(std::to_string(v.u)); return S_OK;
    case Value::Real: out = FormatReal(v.d, 15); return S_OK;
    case Value::Bool:
        // Without either flag a Boolean is written as the number it stands for, "-1" or "0".
        out = (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL)) ? (v.i ? u"True" : u"False") : (v.i ? u"-1" : u"0");
        return S_OK;
    case Value::Currency: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.4f", double(v.i) / 10000.0);
        std::string s = buf;
        // Trimming stops at the point, so zeros of the whole part stay: "100.0000" becomes "100."
        // and then "100", while "1.2500" becomes "1.25".
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.')
            s.pop_back();
        out = Wide(s);
        return S_OK;
    }
    case Value::Date: {
        BSTR b = nullptr;
        HRESULT hr = VarBstrFromDate(v.d, lcid, 0, &b);
        if (FAILED(hr))
            return hr;
        out.assign(b, SysStringLen(b));
        SysFreeString(b);
        return S_OK;
    }
    case Value::Text: out = v.text; return S_OK;
    default: return DISP_E_TYPEMISMATCH;
    }
}

// Treats "out" as raw storage and frees nothing in it. The result is owned by the caller, and
// after a failure "out" is VT_EMPTY, so there is nothing to clean up.
HRESULT Convert(const Value& v, VARTYPE vt, USHORT flags, LCID lcid, VARIANT& out)
{
    VariantInit(&out);
    if (v.kind == Value::Null)
        return vt == VT_NULL ? (out.vt = VT_NULL, S_OK) : DISP_E_TYPEMISMATCH;
    if (v.kind == Value::Error)
        return vt == VT_ERROR ? (out.vt = VT_ERROR, out.scode = SCODE(v.i), S_OK) : DISP_E_TYPEMISMATCH;
    if (v.kind == Value::Interface) {
        if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
            // A null interface pointer converts to a null pointer of the requested type without a
            // query.
            if (!v.unk) {
                out.vt = vt;
                out.punkVal = nullptr;
                return S_OK;
            }
            void* p = nullptr;
            if (FAILED(v.unk->QueryInterface(vt == VT_UNKNOWN ? IID_IUnknown : IID_IDispatch, &p)))
                return vt == VT_DISPATCH ? DISP_E_TYPEMISMATCH : E_NOINTERFACE;
            out.vt = vt;
            // The reference added by QueryInterface passes to the result, to be released by
            // VariantClear.
            out.punkVal = static_cast<IUnknown*>(p);
            return S_OK;
        }
        if (flags & VARIANT_NOVALUEPROP)
            return DISP_E_TYPEMISMATCH;
        VARIANT def;
        HRESULT hr = DefaultValue(v.unk, def, lcid);
        if (FAILED(hr))
            return hr;
        Value inner;
        // The inner value may borrow from "def", so "def" is cleared after the conversion. A
        // default property that is again an object is refused, which keeps the recursion to one
        // level.
        hr = Extract(&def, inner, flags, lcid);
        if (SUCCEEDED(hr) && inner.kind != Value::Interface)
            hr = Convert(inner, vt, flags, lcid, out);
        else if (SUCCEEDED(hr))
            hr = DISP_E_TYPEMISMATCH;
        VariantClear(&def);
        return hr;
    }
    LONGLONG i = 0;
    ULONGLONG u = 0;
    HRESULT hr = S_OK;
    switch (vt) {
    case VT_EMPTY:
        return v.kind == Value::Empty ? S_OK : DISP_E_TYPEMISMATCH;
    // The member is written before the status is known. That does no harm, because the tag is
    // still VT_EMPTY and a failure resets the whole variant below.
    case VT_I1: hr = ToInteger(v, -128, 127, i); out.cVal = CHAR(i); break;
    case VT_UI1: hr = ToInteger(v, 0, 255, i); out.bVal = BYTE(i); break;
    case VT_I2: hr = ToInteger(v, -32768, 32767, i); out.iVal = SHORT(i); break;
    case VT_UI2: hr = ToInteger(v, 0, 65535, i); out.uiVal = USHORT(i); break;
    case VT_I4: case VT_INT: hr = ToInteger(v, INT32_MIN, INT32_MAX, i); out.lVal = LONG(i); break;
    case VT_UI4: case VT_UINT: hr = ToInteger(v, 0, UINT32_MAX, i); out.ulVal = ULONG(i); break;
    case VT_I8: hr = ToInteger(v, INT64_MIN, INT64_MAX, i); out.llVal = i; break;
    case VT_UI8: hr = ToInteger(v, 0, UINT64_MAX, i, &u); out.ullVal = u; break;
    case VT_R4: {
        double d;
        hr = ToReal(v, d);
        if (SUCCEEDED(hr) && std::fabs(d) > 3.402823466e38)
            hr = DISP_E_OVERFLOW;
        out.fltVal = FLOAT(d);
        break;
    }
    case VT_R8: hr = ToReal(v, out.dblVal); break;
    case VT_DATE:
        if (v.kind == Value::Text) {
            // Text is read as a date first. If that fails, a plain number is taken as the date's
            // serial value, so "2.5" is accepted.
            hr = VarDateFromStr(v.text.c_str(), lcid, 0, &out.date);
            if (FAILED(hr)) {
                double d;
                hr = ParseNumber(v.text, d) ? (out.date = d, S_OK) : DISP_E_TYPEMISMATCH;
            }
        } else {
            hr = ToReal(v, out.date);
            // The upper bound is exclusive because the fraction carries the time of day:
            // 2958465.75 still passes.
            if (SUCCEEDED(hr) && (out.date < -657434.0 || out.date >= 2958466.0))
                hr = DISP_E_OVERFLOW;
        }
        break;
    case VT_CY: {
        // Currency to currency copies the scaled integer, since a detour through double could lose
        // its last digits.
        if (v.kind == Value::Currency) {
            out.cyVal.int64 = v.i;
            break;
        }
        double d;
        hr = ToReal(v, d);
        double scaled = std::nearbyint(d * 10000.0);
        // The limit is 2^63, the first scaled value a 64-bit integer cannot hold. Rounding is to
        // four decimals: 1.23456 becomes 12346, which is 1.2346.
        if (SUCCEEDED(hr) && !(std::fabs(scaled) < 9.2233720368547758e18))
            hr = DISP_E_OVERFLOW;
        out.cyVal.int64 = LONGLONG(scaled);
        break;
    }
    case VT_BOOL: {
        if (v.kind == Value::Text) {
            double d;
            if (EqualsNoCase(v.text, "True") || EqualsNoCase(v.text, "#TRUE#"))
                out.boolVal = VARIANT_TRUE;
            else if (EqualsNoCase(v.text, "False") || EqualsNoCase(v.text, "#FALSE#"))
                out.boolVal = VARIANT_FALSE;
            else if (ParseNumber(v.text, d))
                out.boolVal = d != 0 ? VARIANT_TRUE : VARIANT_FALSE;
            else
                hr = DISP_E_TYPEMISMATCH;
        } else if (v.kind == Value::Int || v.kind == Value::Bool || v.kind == Value::Currency) {
            // Currency can be tested in its scaled form: 0.0001 is stored as 1 and is true.
            out.boolVal = v.i ? VARIANT_TRUE : VARIANT_FALSE;
        } else if (v.kind == Value::UInt) {
            out.boolVal = v.u ? VARIANT_TRUE : VARIANT_FALSE;
        } else {
            double d = 0;
            hr = ToReal(v, d);
            out.boolVal = d != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        }
        break;
    }
    case VT_BSTR: {
        std::u16string text;
        hr = ToText(v, flags, lcid, text);
        if (SUCCEEDED(hr)) {
            // Passing the length keeps embedded nulls, and empty text still gives an allocated
            // string.
            out.bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
            if (!out.bstrVal)
                hr = E_OUTOFMEMORY;
        }
        break;
    }
    case VT_DECIMAL: {
        double d;
        hr = ToReal(v, d);
        DECIMAL dec{};
        if (SUCCEEDED(hr))
            hr = DoubleToDecimal(d, dec);
        if (SUCCEEDED(hr)) {
            // The decimal covers the tag as well, so the tag is written after it.
            out.decVal = dec;
            out.vt = VT_DECIMAL;
            return S_OK;
        }
        break;
    }
    case VT_ERROR:
    case VT_NULL:
        return DISP_E_TYPEMISMATCH;
    default:
        // Reached for known types that a plain value cannot become, such as VT_DISPATCH, and for
        // unknown ones. The two get different errors.
        return KnownScalar(vt) ? DISP_E_TYPEMISMATCH : DISP_E_BADVARTYPE;
    }
    if (FAILED(hr)) {
        VariantInit(&out);
        return hr;
    }
    // The tag is written last, once its member holds a valid value.
    out.vt = vt;
    return S_OK;
}

} // namespace

// Frees nothing, so it is meant for fresh storage or a variant whose content has been given away.
// VariantClear is the one that releases.
void VariantInit(VARIANTARG* pvarg)
{
    if (!pvarg)
        return;
    std::memset(pvarg, 0, sizeof *pvarg);
    pvarg->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* pvarg)
{
    if (!pvarg)
        return E_INVALIDARG;
    VARTYPE vt = pvarg->vt;
    // A by-reference variant does not own what it points to, so it is just reset.
    if (!(vt & VT_BYREF)) {
        if (vt & VT_ARRAY) {
            if (pvarg->parray) {
                // If the array cannot be destroyed, the variant is left as it was and still owns
                // it.
                HRESULT hr = SafeArrayDestroy(pvarg->parray);
                if (FAILED(hr))
                    return hr;
            }
        } else if (vt == VT_BSTR) {
            SysFreeString(pvarg->bstrVal);
        } else if (IsInterface(vt)) {
            if (pvarg->punkVal)
                pvarg->punkVal->Release();
        } else if (!KnownScalar(vt) && vt != VT_RECORD) {
            return DISP_E_BADVARTYPE;
        }
    }
    VariantInit(pvarg);
    return S_OK;
}

// Builds a complete copy before touching the destination, so a failed allocation leaves the
// destination unchanged.
HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc)
{
    if (!pvargDest || !pvargSrc)
        return E_INVALIDARG;
    if (pvargDest == pvargSrc)
        return S_OK;
    VARTYPE vt = pvargSrc->vt;
    if (!(vt & (VT_BYREF | VT_ARRAY)) && !KnownScalar(vt))
        return DISP_E_BADVARTYPE;
    // The bitwise copy shares strings, arrays and interfaces with the source. The branches below
    // give it its own, except for a reference, which stays shared by design.
    VARIANT copy = *pvargSrc;
    if (!(vt & VT_BYREF)) {
        if (vt & VT_ARRAY) {
            copy.parray = nullptr;
            if (pvargSrc->parray) {
                HRESULT hr = SafeArrayCopy(pvargSrc->parray, &copy.parray);
                if (FAILED(hr))
                    return hr;
            }
        } else if (vt == VT_BSTR && pvargSrc->bstrVal) {
            // Copied by byte length, so embedded nulls and an odd number of bytes are preserved.
            copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(pvargSrc->bstrVal),
                                                 SysStringByteLen(pvargSrc->bstrVal));
            if (!copy.bstrVal)
                return E_OUTOFMEMORY;
        } else if (IsInterface(vt) && copy.punkVal) {
            copy.punkVal->AddRef();
        }
    }
    HRESULT hr = VariantClear(pvargDest);
    if (FAILED(hr)) {
        // The destination kept its content, so the duplicate has no owner and is freed here.
        VariantClear(&copy);
        return hr;
    }
    *pvargDest = copy;
    return S_OK;
}

// Like VariantCopy, but a by-reference source is followed first, so the destination receives a
// value of its own.
HRESULT VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc)
{
    if (!pvarDest || !pvargSrc)
        return E_INVALIDARG;
    if (!(pvargSrc->vt & VT_BYREF))
        return VariantCopy(pvarDest, pvargSrc);
    if (!pvargSrc->byref)
        return E_INVALIDARG;
    VARTYPE vt = VARTYPE(pvargSrc->vt & ~VT_BYREF);
    if (vt == VT_VARIANT)
        return VariantCopyInd(pvarDest, pvargSrc->pvarVal);
    // This temporary borrows the referenced value. It is never cleared, as that would free the
    // owner's string, array or object.
    VARIANT value;
    VariantInit(&value);
    value.vt = vt;
    if (vt & VT_ARRAY)
        value.parray = *pvargSrc->pparray;
    else if (vt == VT_DECIMAL)
        value.decVal = *pvargSrc->pdecVal, value.vt = VT_DECIMAL;
    else {
        // Exactly the size of the referenced type is read, since a SHORT variable, for example,
        // has just two bytes behind the pointer. The rest of the union stays zero from
        // VariantInit.
        size_t size = vt == VT_I1 || vt == VT_UI1 ? 1 : vt == VT_I2 || vt == VT_UI2 || vt == VT_BOOL ? 2
                    : vt == VT_I4 || vt == VT_UI4 || vt == VT_INT || vt == VT_UINT || vt == VT_R4 || vt == VT_ERROR ? 4
                    : vt == VT_BSTR || IsInterface(vt) ? sizeof(void*) : 8;
        std::memcpy(&value.llVal, pvargSrc->byref, size);
    }
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = VariantCopy(&result, &value); // copies what the reference points to
    if (FAILED(hr))
        return hr;
    // Cleared after the copy is complete, because the source may refer to something the
    // destination holds.
    VariantClear(pvarDest);
    *pvarDest = result;
    return S_OK;
}

// Runs in two steps: Extract brings the source into a general form and Convert builds the target
// type from it. The destination is not touched until both have succeeded.
HRESULT VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID lcid, USHORT wFlags, VARTYPE vt)
{
    if (!pvargDest || !pvarSrc)
        return E_INVALIDARG;
    // With VT_ARRAY | VT_I4 requested, a source of that type or a reference to it is copied, and
    // other sources are a mismatch.
    if (vt & (VT_BYREF | VT_ARRAY)) {
        // Only a copy of an array of the same type is a conversion here.
        if (pvarSrc->vt == vt || ((pvarSrc->vt & ~VT_BYREF) == vt))
            return VariantCopyInd(pvargDest, pvarSrc);
        return DISP_E_TYPEMISMATCH;
    }
    Value v;
    HRESULT hr = Extract(pvarSrc, v, wFlags, lcid);
    if (FAILED(hr))
        return hr;
    VARIANT out;
    hr = Convert(v, vt, wFlags, lcid, out);
    if (FAILED(hr))
        return hr;
    // pvargDest may be pvarSrc: the value was taken out first.
    VariantClear(pvargDest);
    *pvargDest = out;
    return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt)
{
    // Uses the fixed locale 0x0409, so date text does not depend on the user's settings through
    // this argument.
    return VariantChangeTypeEx(pvargDest, pvarSrc, 0x0409, wFlags, vt);
}
