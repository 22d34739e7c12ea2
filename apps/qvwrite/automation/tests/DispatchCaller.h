// Late-bound calls for the object model's tests: members by name through IDispatch, as a script
// engine makes them, and argument variants.
#pragma once

#include "platform/com/OleAuto.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace qvwtest {

// Calls by name, as a late-bound client does.
class Caller {
public:
    // The pointer is borrowed: no reference is added or released here, so something else must hold
    // the object for as long as the Caller is used.
    explicit Caller(IDispatch* d) : m_d(d) {}
    // A failed lookup gives DISPID_UNKNOWN rather than an error, so a misspelt name first shows
    // when Invoke is tried with that id.
    DISPID Id(const char16_t* name)
    {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id = DISPID_UNKNOWN;
        return SUCCEEDED(m_d->GetIDsOfNames(IID_NULL, names, 1, 0, &id)) ? id : DISPID_UNKNOWN;
    }
    HRESULT Call(DISPID id, WORD flags, std::initializer_list<VARIANT> args, VARIANT* result)
    {
        // Invoke takes its arguments last first: {I4(6), I4(50)} goes out as 50, 6. The copies are
        // shallow and share any string with the caller's variants.
        std::vector<VARIANT> reversed(args.begin(), args.end());
        std::reverse(reversed.begin(), reversed.end());
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params{reversed.data(), nullptr, UINT(reversed.size()), 0};
        // A property put has to name the new value DISPID_PROPERTYPUT; after the reversal that
        // value is the first element of the array.
        if (flags == DISPATCH_PROPERTYPUT) {
            params.rgdispidNamedArgs = &named;
            params.cNamedArgs = 1;
        }
        EXCEPINFO error{};
        const HRESULT hr = m_d->Invoke(id, IID_NULL, 0, flags, &params, result, &error, nullptr);
        // The arguments belong to the call; an error's texts to the caller.
        for (VARIANT& v : reversed)
            VariantClear(&v);
        SysFreeString(error.bstrSource);
        SysFreeString(error.bstrDescription);
        SysFreeString(error.bstrHelpFile);
        return hr;
    }
    VARIANT Get(const char16_t* name, std::initializer_list<VARIANT> args = {})
    {
        VARIANT v;
        VariantInit(&v);
        // The HRESULT is dropped here, so a test that wants the error code has to use Call itself.
        Call(Id(name), DISPATCH_PROPERTYGET | DISPATCH_METHOD, args, &v);
        return v;
    }
    HRESULT Put(const char16_t* name, VARIANT value) { return Call(Id(name), DISPATCH_PROPERTYPUT, {value}, nullptr); }

private:
    IDispatch* m_d;
};

inline VARIANT I4(LONG v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}

inline VARIANT R4(float v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_R4;
    x.fltVal = v;
    return x;
}

inline VARIANT I2(SHORT v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I2;
    x.iVal = v;
    return x;
}

inline VARIANT Str(const char16_t* text)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_BSTR;
    // Call frees this string along with its other arguments, so one Str result serves a single
    // call.
    x.bstrVal = SysAllocString(text);
    return x;
}

inline VARIANT Bool(bool v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_BOOL;
    x.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    return x;
}

} // namespace qvwtest
