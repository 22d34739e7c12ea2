// Conversions and operators on script values with VBScript's type rules: integers widen
// from Integer to Long to Double on overflow, Empty counts as 0 or "", Null propagates.
#include "platform/activescript/vbs/Runtime.h"

#include "platform/win/WString.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace qvscript::vbs {
namespace {

constexpr LCID kLcid = 0x0409;

[[noreturn]] void TypeMismatch() { Raise(13); }

// The value behind a by-reference variant.
const VARIANT& Deref(const VARIANT& v)
{
    const VARIANT* p = &v;
    while (p->vt == (VT_BYREF | VT_VARIANT) && p->pvarVal)
        p = p->pvarVal;
    return *p;
}

bool IsIntegral(VARTYPE vt)
{
    return vt == VT_EMPTY || vt == VT_BOOL || vt == VT_UI1 || vt == VT_I2 || vt == VT_I4 || vt == VT_I1 ||
           vt == VT_UI2 || vt == VT_UI4 || vt == VT_INT || vt == VT_UINT || vt == VT_I8 || vt == VT_UI8;
}

// 0: Integer or smaller, 1: Long.
int IntRank(VARTYPE vt) { return (vt == VT_EMPTY || vt == VT_BOOL || vt == VT_UI1 || vt == VT_I2 || vt == VT_I1) ? 0 : 1; }

LONGLONG ToInt64(const VARIANT& v)
{
    switch (v.vt) {
    case VT_EMPTY: return 0;
    case VT_BOOL: return v.boolVal ? -1 : 0;
    case VT_UI1: return v.bVal;
    case VT_I1: return v.cVal;
    case VT_I2: return v.iVal;
    case VT_UI2: return v.uiVal;
    case VT_I4: return v.lVal;
    case VT_UI4: return v.ulVal;
    case VT_INT: return v.intVal;
    case VT_UINT: return v.uintVal;
    case VT_I8: return v.llVal;
    case VT_UI8: return LONGLONG(v.ullVal);
    default: return 0;
    }
}

Var FitInteger(LONGLONG r, int rank)
{
    if (rank == 0 && r >= -32768 && r <= 32767)
        return Var::I2(SHORT(r));
    if (r >= std::numeric_limits<LONG>::min() && r <= std::numeric_limits<LONG>::max())
        return Var::I4(LONG(r));
    return Var::R8(double(r));
}

double RoundHalfEven(double d)
{
    double f = std::floor(d);
    double diff = d - f;
    if (diff > 0.5)
        return f + 1;
    if (diff < 0.5)
        return f;
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

Var Checked(double d)
{
    if (!std::isfinite(d))
        Raise(6);
    return Var::R8(d);
}

} // namespace

Var Plain(const Var& v)
{
    const VARIANT& d = Deref(v.v());
    if (d.vt & VT_BYREF) {
        Var r;
        if (FAILED(VariantCopyInd(r.p(), &d)))
            TypeMismatch();
        return Plain(r);
    }
    if (d.vt == VT_DISPATCH) {
        if (!d.pdispVal)
            Raise(91);
        DISPPARAMS none{};
        Var r;
        EXCEPINFO ei{};
        HRESULT hr = d.pdispVal->Invoke(DISPID_VALUE, IID_NULL, kLcid, DISPATCH_PROPERTYGET | DISPATCH_METHOD, &none,
                                        r.p(), &ei, nullptr);
        SysFreeString(ei.bstrSource);
        SysFreeString(ei.bstrDescription);
        SysFreeString(ei.bstrHelpFile);
        if (FAILED(hr) || r.vt() == VT_DISPATCH)
            Raise(438);
        return r;
    }
    if (&d == &v.v())
        return v;
    return Var(d);
}

bool IsNumericValue(const Var& v)
{
    const VARIANT& d = Deref(v.v());
    if (IsIntegral(d.vt) || d.vt == VT_R4 || d.vt == VT_R8 || d.vt == VT_CY || d.vt == VT_DECIMAL || d.vt == VT_DATE)
        return d.vt != VT_DATE;
    if (d.vt == VT_BSTR) {
        Var out;
        return SUCCEEDED(VariantChangeTypeEx(out.p(), &d, kLcid, 0, VT_R8));
    }
    return false;
}

double ToDouble(const Var& v)
{
    const VARIANT& d = Deref(v.v());
    switch (d.vt) {
    case VT_R8: return d.dblVal;
    case VT_R4: return d.fltVal;
    case VT_DATE: return d.date;
    case VT_NULL: Raise(94);
    case VT_DISPATCH: return ToDouble(Plain(v));
    default:
        if (IsIntegral(d.vt))
            return double(ToInt64(d));
        break;
    }
    if (d.vt & VT_ARRAY)
        TypeMismatch();
    Var out;
    if (FAILED(VariantChangeTypeEx(out.p(), &d, kLcid, 0, VT_R8)))
        TypeMismatch();
    return out.v().dblVal;
}

LONG ToLong(const Var& v)
{
    const VARIANT& d = Deref(v.v());
    if (IsIntegral(d.vt)) {
        LONGLONG i = ToInt64(d);
        if (i < std::numeric_limits<LONG>::min() || i > std::numeric_limits<LONG>::max())
            Raise(6);
        return LONG(i);
    }
    double x = RoundHalfEven(ToDouble(v));
    if (!(x >= -2147483648.0 && x <= 2147483647.0))
        Raise(6);
    return LONG(x);
}

SHORT ToShort(const Var& v)
{
    LONG l = ToLong(v);
    if (l < -32768 || l > 32767)
        Raise(6);
    return SHORT(l);
}

bool ToBool(const Var& v)
{
    const VARIANT& d = Deref(v.v());
    switch (d.vt) {
    case VT_BOOL: return d.boolVal != 0;
    case VT_NULL: Raise(94);
    case VT_BSTR: {
        std::u16string_view s(d.bstrVal ? d.bstrVal : u"", d.bstrVal ? SysStringLen(d.bstrVal) : 0);
        if (_wcsicmp(std::u16string(s).c_str(), u"True") == 0)
            return true;
        if (_wcsicmp(std::u16string(s).c_str(), u"False") == 0)
            return false;
        return ToDouble(v) != 0;
    }
    default:
        if (IsIntegral(d.vt))
            return ToInt64(d) != 0;
        return ToDouble(v) != 0;
    }
}

std::u16string ToStr(const Var& v)
{
    const VARIANT& d = Deref(v.v());
    switch (d.vt) {
    case VT_EMPTY: return {};
    case VT_NULL: Raise(94);
    case VT_BSTR: return std::u16string(d.bstrVal ? d.bstrVal : u"", d.bstrVal ? SysStringLen(d.bstrVal) : 0);
    case VT_BOOL: return d.boolVal ? u"True" : u"False";
    case VT_DISPATCH: return ToStr(Plain(v));
    case VT_I2: case VT_I4: case VT_UI1: {
        std::u16string s;
        LONGLONG i = ToInt64(d);
        bool neg = i < 0;
        unsigned long long u = neg ? 0ull - (unsigned long long)i : (unsigned long long)i;
        do {
            s.insert(s.begin(), char16_t(u'0' + u % 10));
            u /= 10;
        } while (u);
        if (neg)
            s.insert(s.begin(), u'-');
        return s;
    }
    default:
        break;
    }
    if (d.vt & VT_ARRAY)
        TypeMismatch();
    Var out;
    if (FAILED(VariantChangeTypeEx(out.p(), &d, kLcid, 0, VT_BSTR)))
        TypeMismatch();
    return std::u16string(out.StrView());
}

DATE ToDate(const Var& v)
{
    const VARIANT& d = Deref(v.v());
    if (d.vt == VT_DATE)
        return d.date;
    if (d.vt == VT_NULL)
        Raise(94);
    Var out;
    if ((d.vt & VT_ARRAY) || FAILED(VariantChangeTypeEx(out.p(), &d, kLcid, 0, VT_DATE)))
        TypeMismatch();
    return out.v().date;
}

Var Arith(Op op, const Var& av, const Var& bv)
{
    Var a = Plain(av), b = Plain(bv);
    VARTYPE ta = a.vt(), tb = b.vt();
    if ((ta & VT_ARRAY) || (tb & VT_ARRAY))
        TypeMismatch();
    if (op == Op::Concat) {
        if (ta == VT_NULL && tb == VT_NULL)
            return Var::Null();
        std::u16string s = ta == VT_NULL ? std::u16string() : ToStr(a);
        s += tb == VT_NULL ? std::u16string() : ToStr(b);
        return Var::Str(s);
    }
    if (ta == VT_NULL || tb == VT_NULL)
        return Var::Null();
    if (op == Op::Add && ta == VT_BSTR && tb == VT_BSTR) {
        std::u16string s(a.StrView());
        s += b.StrView();
        return Var::Str(s);
    }
    switch (op) {
    case Op::Add:
    case Op::Sub:
    case Op::Mul: {
        if (IsIntegral(ta) && IsIntegral(tb)) {
            LONGLONG x = ToInt64(a.v()), y = ToInt64(b.v());
            LONGLONG r = op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y;
            return FitInteger(r, std::max(IntRank(ta), IntRank(tb)));
        }
        double x = ToDouble(a), y = ToDouble(b);
        double r = op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y;
        if ((ta == VT_DATE) != (tb == VT_DATE) && op != Op::Mul)
            return Var::Date(r);
        return Checked(r);
    }
    case Op::Div: {
        double y = ToDouble(b);
        double x = ToDouble(a);
        if (y == 0)
            Raise(11);
        return Checked(x / y);
    }
    case Op::IntDiv:
    case Op::Mod: {
        LONG x = ToLong(a), y = ToLong(b);
        if (y == 0)
            Raise(11);
        LONGLONG r = op == Op::IntDiv ? LONGLONG(x) / y : LONGLONG(x) % y;
        return FitInteger(r, std::max(IsIntegral(ta) ? IntRank(ta) : 1, IsIntegral(tb) ? IntRank(tb) : 1));
    }
    case Op::Pow: {
        double x = ToDouble(a), y = ToDouble(b);
        if (x < 0 && y != std::floor(y))
            Raise(5);
        return Checked(std::pow(x, y));
    }
    case Op::And:
    case Op::Or:
    case Op::Xor:
    case Op::Eqv:
    case Op::Imp: {
        LONG x = ToLong(a), y = ToLong(b);
        LONG r = op == Op::And ? (x & y) : op == Op::Or ? (x | y) : op == Op::Xor ? (x ^ y)
               : op == Op::Eqv ? ~(x ^ y) : (~x | y);
        if (ta == VT_BOOL && tb == VT_BOOL)
            return Var::Bool(r != 0);
        return FitInteger(r, std::max(IsIntegral(ta) ? IntRank(ta) : 1, IsIntegral(tb) ? IntRank(tb) : 1));
    }
    default:
        TypeMismatch();
    }
}

Var UnaryOp(Op op, const Var& av)
{
    Var a = Plain(av);
    if (a.IsArray())
        TypeMismatch();
    if (a.IsNull())
        return Var::Null();
    switch (op) {
    case Op::Plus:
        if (a.IsEmpty())
            return Var::I2(0);
        return a;
    case Op::Neg:
        if (IsIntegral(a.vt()))
            return FitInteger(-ToInt64(a.v()), IntRank(a.vt()));
        if (a.vt() == VT_DATE)
            return Var::Date(-a.v().date);
        return Checked(-ToDouble(a));
    case Op::Not:
        if (a.vt() == VT_BOOL)
            return Var::Bool(!a.v().boolVal);
        return FitInteger(~ToLong(a), IsIntegral(a.vt()) ? IntRank(a.vt()) : 1);
    default:
        TypeMismatch();
    }
}

int Compare(const Var& av, const Var& bv, bool& isNull, bool textCompare)
{
    Var a = Plain(av), b = Plain(bv);
    isNull = a.IsNull() || b.IsNull();
    if (isNull)
        return 0;
    if (a.IsArray() || b.IsArray())
        TypeMismatch();
    bool sa = a.vt() == VT_BSTR, sb = b.vt() == VT_BSTR;
    if (sa && sb) {
        std::u16string x(a.StrView()), y(b.StrView());
        int c = textCompare ? _wcsicmp(x.c_str(), y.c_str()) : x.compare(y);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (sa || sb) {
        const Var& s = sa ? a : b;
        const Var& n = sa ? b : a;
        if (n.IsEmpty()) {
            // Empty against a string compares as "".
            bool empty = s.StrView().empty();
            int c = empty ? 0 : -1;
            return sa ? -c : c;
        }
        Var num;
        if (FAILED(VariantChangeTypeEx(num.p(), &s.v(), kLcid, 0, VT_R8)))
            return sa ? 1 : -1; // a number sorts before a string
        double x = sa ? num.v().dblVal : ToDouble(n), y = sa ? ToDouble(n) : num.v().dblVal;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (IsIntegral(a.vt()) && IsIntegral(b.vt())) {
        LONGLONG x = ToInt64(a.v()), y = ToInt64(b.v());
        return x < y ? -1 : x > y ? 1 : 0;
    }
    double x = ToDouble(a), y = ToDouble(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

Var CompareOp(Op op, const Var& a, const Var& b)
{
    if (op == Op::Is) {
        const VARIANT& x = Deref(a.v());
        const VARIANT& y = Deref(b.v());
        if ((x.vt != VT_DISPATCH && x.vt != VT_UNKNOWN) || (y.vt != VT_DISPATCH && y.vt != VT_UNKNOWN))
            Raise(424);
        IUnknown* ux = nullptr;
        IUnknown* uy = nullptr;
        if (x.punkVal)
            x.punkVal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ux));
        if (y.punkVal)
            y.punkVal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&uy));
        bool same = ux == uy;
        if (ux)
            ux->Release();
        if (uy)
            uy->Release();
        return Var::Bool(same);
    }
    bool isNull = false;
    int c = Compare(a, b, isNull);
    if (isNull)
        return Var::Null();
    switch (op) {
    case Op::Eq: return Var::Bool(c == 0);
    case Op::Ne: return Var::Bool(c != 0);
    case Op::Lt: return Var::Bool(c < 0);
    case Op::Gt: return Var::Bool(c > 0);
    case Op::Le: return Var::Bool(c <= 0);
    case Op::Ge: return Var::Bool(c >= 0);
    default: TypeMismatch();
    }
}

} // namespace qvscript::vbs
