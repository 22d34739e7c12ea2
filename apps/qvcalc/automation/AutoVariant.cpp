/*
 * Turns VARIANT arguments into plain LONG values and converts text between BSTR and
 * std::u16string. DerefVariant has to run first on an argument that may be by reference, because
 * VariantToBool and VariantToInt switch on the exact type and refuse one that still carries
 * VT_BYREF. Both leave the output untouched when they return false.
 */
#include "apps/qvcalc/automation/AutoVariant.h"

#include "platform/com/OleAuto.h"

#include <cmath>

namespace calcauto {

void DerefVariant(VARIANT& v)
{
    if (!(v.vt & VT_BYREF))
        return;
    const VARTYPE type = VARTYPE(v.vt & ~VT_BYREF);
    // The pointer shares the union with the value members, so it is saved before a case overwrites
    // it.
    void* p = v.byref;
    v.vt = type;
    if (!p) {
        // A null reference becomes a zero of its type: VT_I4 gives 0, VT_BSTR a null string.
        v.llVal = 0;
        return;
    }
    switch (type) {
    case VT_I2:
        v.iVal = *static_cast<SHORT*>(p);
        break;
    case VT_I4:
        v.lVal = *static_cast<LONG*>(p);
        break;
    case VT_R4:
        v.fltVal = *static_cast<FLOAT*>(p);
        break;
    case VT_R8:
        v.dblVal = *static_cast<DOUBLE*>(p);
        break;
    case VT_CY:
        v.cyVal = *static_cast<CY*>(p);
        break;
    case VT_DATE:
        v.date = *static_cast<DATE*>(p);
        break;
    case VT_BSTR:
        // Taken over: the caller's BSTR stays theirs, so the conversions only read it.
        v.bstrVal = *static_cast<BSTR*>(p);
        break;
    case VT_DISPATCH:
        v.pdispVal = *static_cast<IDispatch**>(p);
        break;
    case VT_ERROR:
        v.scode = *static_cast<SCODE*>(p);
        break;
    case VT_BOOL:
        v.boolVal = *static_cast<VARIANT_BOOL*>(p);
        break;
    case VT_UNKNOWN:
        v.punkVal = *static_cast<IUnknown**>(p);
        break;
    case VT_UI1:
        v.bVal = *static_cast<BYTE*>(p);
        break;
    case VT_VARIANT:
        // A view of the referred value, owned by the caller like the other cases; a value that
        // is itself by reference only loses the flag.
        v = *static_cast<VARIANT*>(p);
        v.vt = VARTYPE(v.vt & ~VT_BYREF);
        break;
    default:
        break;
    }
}

bool VariantToBool(const VARIANT& v, LONG& value)
{
    switch (v.vt) {
    case VT_I2:
        value = v.iVal != 0;
        return true;
    case VT_I4:
        value = v.lVal != 0;
        return true;
    case VT_UI1:
        value = v.bVal != 0;
        return true;
    case VT_R4:
        // Truncation comes before the test, so 0.5 gives 0 while -1.5 gives 1.
        value = std::trunc(v.fltVal) != 0;
        return true;
    case VT_R8:
        value = std::trunc(v.dblVal) != 0;
        return true;
    case VT_BOOL:
        // VARIANT_TRUE arrives as -1, not 1, so test the result for nonzero.
        value = LONG(v.boolVal);
        return true;
    default:
        return false;
    }
}

bool VariantToInt(const VARIANT& v, LONG& value)
{
    switch (v.vt) {
    case VT_I2:
        value = v.iVal;
        return true;
    case VT_I4:
        value = v.lVal;
        return true;
    case VT_UI1:
        value = v.bVal;
        return true;
    case VT_R4:
    case VT_R8: {
        const double d = v.vt == VT_R4 ? double(v.fltVal) : v.dblVal;
        // Bounds are exclusive, so 2147483647.9 still passes and truncates to 2147483647; the
        // negated form also rejects NaN.
        if (!(d > -2147483649.0 && d < 2147483648.0))
            return false; // beyond 32 bits (or not a number): no value to truncate to
        value = LONG(std::trunc(d));
        return true;
    }
    default:
        return false;
    }
}

// The stored length is used, so embedded null characters survive.
std::u16string FromBstr(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

// The caller owns the result and frees it with SysFreeString; it is null if allocation fails.
BSTR ToBstr(std::u16string_view text) { return SysAllocStringLen(text.data(), UINT(text.size())); }

} // namespace calcauto
