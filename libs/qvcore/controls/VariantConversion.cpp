/*
 * Turns automation arguments into a name, an index or plain text. Both conversions first look
 * through a by-reference variant, and conversion errors end as a return value or an empty name
 * instead of leaving as exceptions.
 */
#include "libs/qvcore/controls/VariantConversion.h"

#include "platform/com/ComDef.h"

namespace {

const VARIANT& Resolved(const VARIANT& var)
{
    // Follows a single level of reference; a null pointer leaves the variant as it is.
    if (var.vt == (VT_BYREF | VT_VARIANT) && var.pvarVal != nullptr)
        return *var.pvarVal;
    return var;
}

// The text of a variant, when it has one; names stay UTF-16 throughout.
bool TextOf(const VARIANT& var, CString& text)
{
    switch (var.vt) {
    case VT_LPWSTR:
        text = static_cast<const WCHAR*>(var.byref);
        return true;
    case VT_LPSTR:
        text = CString(var.pcVal);
        return true;
    default:
        break;
    }
    try {
        _bstr_t value(var);
        text = CString(static_cast<const WCHAR*>(value), int(value.length()));
        return true;
    } catch (const _com_error&) {
        return false;
    }
}

} // namespace

int Variant2Index(const VARIANT& arg, int& isIndex, CString& name, LONG& index)
{
    const VARIANT& var = Resolved(arg);
    // Text is tested before the numeric conversion, so the string "12" stays a name, whereas a
    // double 3.0 becomes index 3.
    if (var.vt == VT_BSTR || var.vt == VT_LPSTR || var.vt == VT_LPWSTR) {
        name.Empty();
        TextOf(var, name);
        isIndex = 0;
        return 1;
    }
    // The converted value is a plain VT_I4 that owns nothing, so it needs no VariantClear.
    VARIANT number;
    VariantInit(&number);
    if (SUCCEEDED(VariantChangeType(&number, &var, 0, VT_I4))) {
        index = number.lVal;
        isIndex = 1;
        return 1;
    }
    name.Empty();
    TextOf(var, name);
    isIndex = 0;
    return 1;
}

int Variant2String(const VARIANT& arg, _bstr_t& out, _com_error* error)
{
    try {
        out = _bstr_t(Resolved(arg));
        return 1;
    } catch (const _com_error& e) {
        if (error)
            *error = e;
        return 0;
    }
}
