// A VARIANT that owns its value: copies deep-copy, destruction clears.
#pragma once

#include "platform/com/OleAuto.h"

#include <string>
#include <string_view>
#include <utility>

namespace qvscript {

// Between calls m_v is an initialised VARIANT that this object alone owns, which is what lets the
// destructor clear it. Code that writes through v() or p() has to keep it so.
class Var {
public:
    Var() { VariantInit(&m_v); }
    Var(const Var& o)
    {
        VariantInit(&m_v);
        VariantCopy(&m_v, &o.m_v);
    }
    Var(Var&& o) noexcept
    {
        m_v = o.m_v;
        // Marking the source empty leaves one owner, so the value is freed once.
        o.m_v.vt = VT_EMPTY;
    }
    explicit Var(const VARIANT& v)
    {
        VariantInit(&m_v);
        VariantCopy(&m_v, &v);
    }
    ~Var() { VariantClear(&m_v); }
    Var& operator=(const Var& o)
    {
        if (this != &o) {
            // The copy is made before the old value is cleared, because o may live inside that
            // value, for instance as an element of the array held here.
            VARIANT t;
            VariantInit(&t);
            VariantCopy(&t, &o.m_v);
            VariantClear(&m_v);
            m_v = t;
        }
        return *this;
    }
    Var& operator=(Var&& o) noexcept
    {
        if (this != &o) {
            VariantClear(&m_v);
            m_v = o.m_v;
            o.m_v.vt = VT_EMPTY;
        }
        return *this;
    }

    static Var I2(SHORT v)
    {
        Var r;
        r.m_v.vt = VT_I2;
        r.m_v.iVal = v;
        return r;
    }
    static Var I4(LONG v)
    {
        Var r;
        r.m_v.vt = VT_I4;
        r.m_v.lVal = v;
        return r;
    }
    static Var R8(double v)
    {
        Var r;
        r.m_v.vt = VT_R8;
        r.m_v.dblVal = v;
        return r;
    }
    static Var Bool(bool v)
    {
        Var r;
        r.m_v.vt = VT_BOOL;
        r.m_v.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
        return r;
    }
    // Days since 1899-12-30 with the time as the fraction: 1.5 is noon on 1899-12-31.
    static Var Date(double v)
    {
        Var r;
        r.m_v.vt = VT_DATE;
        r.m_v.date = v;
        return r;
    }
    static Var Str(std::u16string_view s)
    {
        Var r;
        r.m_v.vt = VT_BSTR;
        // The length is passed along, so embedded zeros survive.
        r.m_v.bstrVal = SysAllocStringLen(s.data(), UINT(s.size()));
        return r;
    }
    static Var Null()
    {
        Var r;
        r.m_v.vt = VT_NULL;
        return r;
    }
    static Var Error(SCODE sc)
    {
        Var r;
        r.m_v.vt = VT_ERROR;
        r.m_v.scode = sc;
        return r;
    }
    // Takes one reference of its own (null: Nothing).
    static Var Dispatch(IDispatch* p)
    {
        Var r;
        r.m_v.vt = VT_DISPATCH;
        r.m_v.pdispVal = p;
        if (p)
            reinterpret_cast<IUnknown*>(p)->AddRef();
        return r;
    }
    // Takes over the reference the caller holds.
    static Var AttachDispatch(IDispatch* p)
    {
        Var r;
        r.m_v.vt = VT_DISPATCH;
        r.m_v.pdispVal = p;
        return r;
    }
    // Takes over the array, which is destroyed with the Var. Its elements must be VARIANTs, as the
    // type set here says.
    static Var AttachArray(SAFEARRAY* psa)
    {
        Var r;
        r.m_v.vt = VT_ARRAY | VT_VARIANT;
        r.m_v.parray = psa;
        return r;
    }

    VARIANT& v() { return m_v; }
    const VARIANT& v() const { return m_v; }
    // Nothing is cleared, unlike Out, so a callee that just overwrites needs an empty Var.
    VARIANT* p() { return &m_v; }
    VARTYPE vt() const { return m_v.vt; }
    // Clears and hands the raw VARIANT out for an out-parameter.
    VARIANT* Out()
    {
        VariantClear(&m_v);
        return &m_v;
    }
    // The caller becomes the owner and has to clear the VARIANT.
    VARIANT Detach()
    {
        VARIANT r = m_v;
        m_v.vt = VT_EMPTY;
        return r;
    }
    void Swap(Var& o) noexcept { std::swap(m_v, o.m_v); }

    bool IsEmpty() const { return m_v.vt == VT_EMPTY; }
    bool IsNull() const { return m_v.vt == VT_NULL; }
    // Tests the bit alone, since the element type shares the field.
    bool IsArray() const { return (m_v.vt & VT_ARRAY) != 0; }
    // True for a null object pointer as well.
    bool IsObject() const { return m_v.vt == VT_DISPATCH || m_v.vt == VT_UNKNOWN; }
    // The view points into the BSTR and ends with the value. Other types and a null string give an
    // empty view.
    std::u16string_view StrView() const
    {
        if (m_v.vt != VT_BSTR || !m_v.bstrVal)
            return {};
        return std::u16string_view(m_v.bstrVal, SysStringLen(m_v.bstrVal));
    }

private:
    VARIANT m_v;
};

} // namespace qvscript
