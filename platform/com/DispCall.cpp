// DispCallFunc: a call through a vtable with arguments known only at run time, on libffi.
#include "platform/com/TypeLib.h"

#include "platform/com/OleAuto.h"

#include <ffi.h>

#include <vector>

namespace {

// VARIANT by value: four 16-bit fields, then the value words (the value may be a record of
// two pointers, so the structure is 24 bytes and travels in memory, as the compiler passes it).
ffi_type* VariantType()
{
    static_assert(sizeof(VARIANT) == 24);
    static ffi_type* elements[] = {&ffi_type_uint16, &ffi_type_uint16, &ffi_type_uint16, &ffi_type_uint16,
                                   &ffi_type_uint64, &ffi_type_uint64, nullptr};
    static ffi_type variant = {0, 0, FFI_TYPE_STRUCT, elements};
    return &variant;
}

// DECIMAL by value: 16 bytes of integers, in two registers.
ffi_type* DecimalType()
{
    static ffi_type* elements[] = {&ffi_type_uint64, &ffi_type_uint64, nullptr};
    static ffi_type decimal = {0, 0, FFI_TYPE_STRUCT, elements};
    return &decimal;
}

// The libffi type of a value of vt, or null when it cannot be passed.
ffi_type* FfiType(VARTYPE vt)
{
    if (vt & (VT_BYREF | VT_ARRAY))
        return &ffi_type_pointer;
    switch (vt) {
    case VT_EMPTY:
    case VT_VOID:
        return &ffi_type_void;
    case VT_I1:
        return &ffi_type_sint8;
    case VT_UI1:
        return &ffi_type_uint8;
    case VT_I2:
    case VT_BOOL:
        return &ffi_type_sint16;
    case VT_UI2:
        return &ffi_type_uint16;
    case VT_I4:
    case VT_INT:
    case VT_ERROR:
    case VT_HRESULT:
        return &ffi_type_sint32;
    case VT_UI4:
    case VT_UINT:
        return &ffi_type_uint32;
    case VT_I8:
    case VT_CY:
        return &ffi_type_sint64;
    case VT_UI8:
        return &ffi_type_uint64;
    case VT_R4:
        return &ffi_type_float;
    case VT_R8:
    case VT_DATE:
        return &ffi_type_double;
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
    case VT_LPSTR:
    case VT_LPWSTR:
    case VT_PTR:
        return &ffi_type_pointer;
    case VT_VARIANT:
        return VariantType();
    case VT_DECIMAL:
        return DecimalType();
    default:
        return nullptr;
    }
}

// Where the value of an argument of type vt lies in its VARIANT.
void* ValueOf(VARTYPE vt, VARIANTARG* arg)
{
    if (vt == VT_VARIANT || vt == VT_DECIMAL)
        return arg; // the whole structure (a DECIMAL overlays the VARIANT)
    return &arg->llVal;
}

} // namespace

HRESULT DispCallFunc(void* pvInstance, ULONG_PTR oVft, CALLCONV cc, VARTYPE vtReturn, UINT cActuals, VARTYPE* prgvt,
                     VARIANTARG** prgpvarg, VARIANT* pvargResult)
{
    if (!pvInstance || (cActuals && (!prgvt || !prgpvarg)) || oVft % sizeof(void*) != 0)
        return E_INVALIDARG;
    if (cc != CC_STDCALL && cc != CC_CDECL)
        return E_INVALIDARG;
    std::vector<ffi_type*> types(cActuals + 1);
    std::vector<void*> values(cActuals + 1);
    types[0] = &ffi_type_pointer;
    values[0] = &pvInstance;
    for (UINT i = 0; i < cActuals; ++i) {
        ffi_type* t = FfiType(prgvt[i]);
        if (!t || t == &ffi_type_void || !prgpvarg[i])
            return DISP_E_BADVARTYPE;
        types[i + 1] = t;
        values[i + 1] = ValueOf(prgvt[i], prgpvarg[i]);
    }
    ffi_type* rtype = FfiType(vtReturn);
    if (!rtype || (vtReturn & VT_BYREF))
        return DISP_E_BADVARTYPE;
    ffi_cif cif;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, cActuals + 1, rtype, types.data()) != FFI_OK)
        return DISP_E_BADCALLEE;
    void** vtable = *static_cast<void***>(pvInstance);
    void* fn = vtable[oVft / sizeof(void*)];
    // libffi widens small integer results to a full register.
    union {
        ffi_arg word;
        double d;
        float f;
        VARIANT v;
        unsigned char bytes[32];
    } ret{};
    ffi_call(&cif, reinterpret_cast<void (*)()>(fn), &ret, values.data());
    if (pvargResult) {
        VariantInit(pvargResult);
        if (vtReturn == VT_VARIANT) {
            *pvargResult = ret.v;
            return S_OK;
        }
        if (vtReturn == VT_EMPTY || vtReturn == VT_VOID)
            return S_OK;
        pvargResult->vt = vtReturn;
        switch (vtReturn) {
        case VT_R4:
            pvargResult->fltVal = ret.f;
            break;
        case VT_R8:
        case VT_DATE:
            pvargResult->dblVal = ret.d;
            break;
        case VT_I1:
        case VT_UI1:
            pvargResult->bVal = BYTE(ret.word);
            break;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL:
            pvargResult->iVal = SHORT(ret.word);
            break;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_ERROR:
        case VT_HRESULT:
            pvargResult->lVal = LONG(ret.word);
            break;
        default:
            pvargResult->llVal = LONGLONG(ret.word);
            break;
        }
    }
    return S_OK;
}
