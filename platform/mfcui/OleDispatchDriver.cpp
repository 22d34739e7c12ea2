/*
 * Calls methods and properties of an automation object through IDispatch, turning C++ variadic
 * arguments into VARIANTs and the result back into a C++ value. InvokeHelper, GetProperty and
 * SetProperty all end in InvokeHelperV, which has TakeArgument build the arguments from a string
 * of type bytes, calls Invoke and lets StoreResult convert what comes back. Failures on this path
 * are thrown as OLE exceptions, while CreateDispatch reports them by its return value. The wrapper
 * holds one interface pointer, and m_bAutoRelease says whether it must release it.
 */
#include "platform/mfcui/OleDispatchDriver.h"

#include "platform/com/ObjBase.h"

#include <cstdarg>
#include <cstring>
#include <vector>

COleDispatchDriver::COleDispatchDriver() : m_lpDispatch(nullptr), m_bAutoRelease(TRUE) {}

// Takes the pointer without AddRef: with bAutoRelease TRUE, the caller's reference passes to the
// wrapper.
COleDispatchDriver::COleDispatchDriver(LPDISPATCH lpDispatch, BOOL bAutoRelease)
    : m_lpDispatch(lpDispatch), m_bAutoRelease(bAutoRelease)
{
}

// The copy adds a reference of its own and so must release it, even when the other wrapper does
// not release its pointer.
COleDispatchDriver::COleDispatchDriver(const COleDispatchDriver& other)
    : m_lpDispatch(other.m_lpDispatch), m_bAutoRelease(TRUE)
{
    if (m_lpDispatch)
        m_lpDispatch->AddRef();
}

const COleDispatchDriver& COleDispatchDriver::operator=(const COleDispatchDriver& other)
{
    if (this != &other) {
        // Referenced before the old pointer is released: if both wrappers hold the same object,
        // releasing first could destroy it.
        if (other.m_lpDispatch)
            other.m_lpDispatch->AddRef();
        ReleaseDispatch();
        m_lpDispatch = other.m_lpDispatch;
        m_bAutoRelease = TRUE;
    }
    return *this;
}

COleDispatchDriver::~COleDispatchDriver() { ReleaseDispatch(); }

void COleDispatchDriver::AttachDispatch(LPDISPATCH lpDispatch, BOOL bAutoRelease)
{
    ReleaseDispatch();
    m_lpDispatch = lpDispatch;
    m_bAutoRelease = bAutoRelease;
}

// Skips Release, so a reference the wrapper owned passes to the caller.
LPDISPATCH COleDispatchDriver::DetachDispatch()
{
    LPDISPATCH d = m_lpDispatch;
    m_lpDispatch = nullptr;
    return d;
}

// With m_bAutoRelease FALSE the pointer is merely forgotten. It is null afterwards, so a second
// call does nothing.
void COleDispatchDriver::ReleaseDispatch()
{
    if (m_lpDispatch && m_bAutoRelease)
        m_lpDispatch->Release();
    m_lpDispatch = nullptr;
}

BOOL COleDispatchDriver::CreateDispatch(REFCLSID clsid, COleException* pError)
{
    LPDISPATCH d = nullptr;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&d));
    if (FAILED(hr)) {
        if (pError)
            pError->m_sc = hr;
        return FALSE;
    }
    // Attached only after success, so a failed creation leaves the earlier object in place.
    AttachDispatch(d, TRUE);
    return TRUE;
}

namespace {

// Fills a VARIANT from the next variadic argument of type vt (a VTS byte).
void TakeArgument(BYTE vts, va_list& args, VARIANT& v)
{
    VariantInit(&v);
    // The flag is swapped for VT_BYREF and the pointer is passed on as it is: VT_I4 with the flag
    // becomes VT_BYREF | VT_I4. The variable stays the caller's and must live until the call
    // returns.
    if (vts & VT_MFCBYREF) {
        v.vt = VARTYPE(VT_BYREF | (vts & ~VT_MFCBYREF));
        v.byref = va_arg(args, void*);
        return;
    }
    v.vt = vts;
    switch (vts) {
    case VT_I2:
        // Variadic arguments are promoted, so short, BYTE and BOOL arrive as int and float as
        // double; va_arg must name the promoted type.
        v.iVal = SHORT(va_arg(args, int));
        break;
    case VT_BOOL:
        // VARIANT_TRUE is -1, not 1, so any nonzero value is mapped to it.
        v.boolVal = va_arg(args, int) ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_UI1:
        v.bVal = BYTE(va_arg(args, int));
        break;
    case VT_I4:
    case VT_ERROR:
        v.lVal = LONG(va_arg(args, int));
        break;
    case VT_R4:
        v.fltVal = FLOAT(va_arg(args, double));
        break;
    case VT_R8:
    case VT_DATE:
        v.dblVal = va_arg(args, double);
        break;
    case VT_CY:
        v.cyVal = *va_arg(args, CY*);
        break;
    case VT_BSTR: {
        const OLECHAR* s = va_arg(args, const OLECHAR*);
        // Makes a BSTR of its own, which VariantClear frees after the call.
        v.bstrVal = SysAllocString(s ? s : u"");
        break;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN:
        v.punkVal = va_arg(args, IUnknown*);
        // Balances the Release that VariantClear does after the call.
        if (v.punkVal)
            v.punkVal->AddRef();
        break;
    case VT_VARIANT: {
        const VARIANT* src = va_arg(args, const VARIANT*);
        // VariantCopy clears its target first, so v must hold a valid type by then; a null source
        // leaves it empty.
        v.vt = VT_EMPTY;
        if (src)
            VariantCopy(&v, src);
        break;
    }
    default:
        // Leaves nothing to clear, as the caller's cleanup skips the argument that threw.
        v.vt = VT_EMPTY;
        AfxThrowOleException(DISP_E_BADVARTYPE);
    }
}

void StoreResult(VARTYPE vtRet, VARIANT& result, void* pvRet)
{
    if (vtRet == VT_EMPTY || !pvRet)
        return;
    if (vtRet == VT_VARIANT) {
        *static_cast<VARIANT*>(pvRet) = result;
        // The contents now belong to pvRet; emptying result keeps the later VariantClear from
        // freeing them. What pvRet held before is overwritten without being cleared.
        VariantInit(&result);
        return;
    }
    // Converts in place, so a server may answer with a related type: a VT_I2 of 7 is stored as a
    // LONG 7 when VT_I4 was asked for.
    HRESULT hr = VariantChangeType(&result, &result, 0, vtRet);
    if (FAILED(hr))
        AfxThrowOleException(hr);
    switch (vtRet) {
    case VT_I2:
        *static_cast<short*>(pvRet) = result.iVal;
        break;
    case VT_I4:
    case VT_ERROR:
        *static_cast<LONG*>(pvRet) = result.lVal;
        break;
    case VT_BOOL:
        *static_cast<BOOL*>(pvRet) = result.boolVal != VARIANT_FALSE;
        break;
    case VT_UI1:
        *static_cast<BYTE*>(pvRet) = result.bVal;
        break;
    case VT_R4:
        *static_cast<float*>(pvRet) = result.fltVal;
        break;
    case VT_R8:
    case VT_DATE:
        *static_cast<double*>(pvRet) = result.dblVal;
        break;
    case VT_CY:
        *static_cast<CY*>(pvRet) = result.cyVal;
        break;
    case VT_BSTR:
        *static_cast<CString*>(pvRet) = result.bstrVal ? result.bstrVal : u"";
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        *static_cast<IUnknown**>(pvRet) = result.punkVal; // the caller's reference
        VariantInit(&result);
        break;
    default:
        AfxThrowOleException(DISP_E_BADVARTYPE);
    }
}

} // namespace

void COleDispatchDriver::InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                                       const BYTE* pbParamInfo, va_list argList)
{
    if (!m_lpDispatch)
        AfxThrowOleException(E_POINTER);
    // The type bytes end with a zero, so their count is the number of arguments; null means none.
    const size_t n = pbParamInfo ? std::strlen(reinterpret_cast<const char*>(pbParamInfo)) : 0;
    std::vector<VARIANT> args(n);
    va_list copy;
    va_copy(copy, argList);
    // Counts the finished arguments, so that the catch block clears just those. With n = 3 the
    // first goes to args[2] and the last to args[0].
    size_t filled = 0;
    try {
        // DISPPARAMS hold the arguments last first.
        for (; filled < n; ++filled)
            TakeArgument(pbParamInfo[filled], copy, args[n - 1 - filled]);
    } catch (...) {
        va_end(copy);
        for (size_t i = 0; i < filled; ++i)
            VariantClear(&args[n - 1 - i]);
        throw;
    }
    va_end(copy);
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS dp{args.empty() ? nullptr : args.data(), nullptr, UINT(n), 0};
    // IDispatch wants the new value of a property as a named argument, DISPID_PROPERTYPUT. Named
    // arguments come first in the array, and the reversed order has already put the last argument,
    // the value, at args[0].
    if (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        dp.rgdispidNamedArgs = &put;
        dp.cNamedArgs = 1;
    }
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO excep{};
    UINT argErr = 0;
    HRESULT hr = m_lpDispatch->Invoke(dwDispID, IID_NULL, 0, wFlags, &dp, vtRet == VT_EMPTY ? nullptr : &result,
                                      &excep, &argErr);
    // Done before hr is checked, so that strings and references are released on failure too.
    for (VARIANT& v : args)
        if (!(v.vt & VT_BYREF))
            VariantClear(&v);
    if (FAILED(hr)) {
        VariantClear(&result);
        if (hr == DISP_E_EXCEPTION) {
            // A server may put off filling in the details; this has to run before the strings are
            // read.
            if (excep.pfnDeferredFillIn)
                excep.pfnDeferredFillIn(&excep);
            auto* e = new COleDispatchException(excep.bstrDescription ? excep.bstrDescription : u"",
                                                excep.dwHelpContext, excep.wCode);
            e->m_scError = excep.scode;
            e->m_strSource = excep.bstrSource ? excep.bstrSource : u"";
            e->m_strHelpFile = excep.bstrHelpFile ? excep.bstrHelpFile : u"";
            // The exception keeps its own copies, and the BSTRs in EXCEPINFO are the caller's to
            // free.
            SysFreeString(excep.bstrDescription);
            SysFreeString(excep.bstrSource);
            SysFreeString(excep.bstrHelpFile);
            throw e;
        }
        AfxThrowOleException(hr);
    }
    try {
        StoreResult(vtRet, result, pvRet);
    } catch (...) {
        VariantClear(&result);
        throw;
    }
    VariantClear(&result);
}

void AFX_CDECL COleDispatchDriver::InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                                                const BYTE* pbParamInfo, ...)
{
    va_list args;
    va_start(args, pbParamInfo);
    // Catches only to reach va_end, which every va_start needs, and then passes the exception on.
    try {
        InvokeHelperV(dwDispID, wFlags, vtRet, pvRet, pbParamInfo, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void COleDispatchDriver::GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp) const
{
    const_cast<COleDispatchDriver*>(this)->InvokeHelper(dwDispID, DISPATCH_PROPERTYGET, vtProp, pvProp, nullptr);
}

void AFX_CDECL COleDispatchDriver::SetProperty(DISPID dwDispID, VARTYPE vtProp, ...)
{
    // A type string for one argument: the type byte and the closing zero that InvokeHelperV counts
    // up to.
    BYTE info[2] = {BYTE(vtProp), 0};
    va_list args;
    va_start(args, vtProp);
    try {
        // An object is assigned by reference, other types by value.
        InvokeHelperV(dwDispID, vtProp == VT_DISPATCH ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT, VT_EMPTY,
                      nullptr, info, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}
