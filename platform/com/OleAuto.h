// Automation functions: BSTR allocation, VARIANT copy, clearing and conversion, SAFEARRAY,
// DATE conversions, dispatch argument access and per-thread error info.
#pragma once

#include "platform/com/OaIdl.h"

// ---- BSTR: length-prefixed UTF-16, NULL is the empty string ----
// NULL psz gives NULL; NULL when out of memory.
BSTR SysAllocString(const OLECHAR* psz);
// strIn NULL gives a string of ui zeroed units.
BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui);
// Byte length may be odd; psz NULL gives zeroed bytes.
BSTR SysAllocStringByteLen(LPCSTR psz, UINT len);
// FALSE (and *pbstr unchanged) when out of memory.
INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz);
INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len);
void SysFreeString(BSTR bstrString);
UINT SysStringLen(BSTR pbstr);
UINT SysStringByteLen(BSTR bstr);

// ---- VARIANT ----
#define VARIANT_NOVALUEPROP 0x01
#define VARIANT_ALPHABOOL 0x02
#define VARIANT_NOUSEROVERRIDE 0x04
#define VARIANT_LOCALBOOL 0x10

void VariantInit(VARIANTARG* pvarg);
// Frees what the variant owns (BSTR, array, interface) and leaves VT_EMPTY; DISP_E_BADVARTYPE
// for an unknown type.
HRESULT VariantClear(VARIANTARG* pvarg);
// Deep copy (strings and arrays copied, interfaces AddRef'ed); by-reference stays by-reference.
HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);
// As VariantCopy, but a by-reference source is copied as its value.
HRESULT VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc);
// DISP_E_TYPEMISMATCH for a conversion that does not exist, DISP_E_OVERFLOW for a value out of
// the target's range; numbers and dates in text use the invariant (en-US) forms.
HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt);
HRESULT VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID lcid, USHORT wFlags,
                            VARTYPE vt);

// ---- DATE: days since 1899-12-30, time as the fraction ----
// FALSE for a date outside 100-01-01 … 9999-12-31.
INT SystemTimeToVariantTime(LPSYSTEMTIME lpSystemTime, DATE* pvtime);
INT VariantTimeToSystemTime(DATE vtime, LPSYSTEMTIME lpSystemTime);
HRESULT VarDateFromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, DATE* pdateOut);
HRESULT VarBstrFromDate(DATE dateIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut);

// ---- SAFEARRAY ----
// Element types: I1, UI1, I2, UI2, I4, UI4, INT, UINT, I8, UI8, R4, R8, CY, DATE, BOOL, ERROR,
// DECIMAL, BSTR, VARIANT, UNKNOWN, DISPATCH. NULL for another type or no memory.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
// DISP_E_ARRAYISLOCKED while locked.
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
HRESULT SafeArrayLock(SAFEARRAY* psa);
HRESULT SafeArrayUnlock(SAFEARRAY* psa);
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);
// rgIndices in the order of the dimensions given to SafeArrayCreate; DISP_E_BADINDEX when out
// of bounds. Strings, variants and interfaces are copied.
HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv);
HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv);
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* rgIndices, void** ppvData);
// nDim counts from 1; DISP_E_BADINDEX for a dimension the array does not have.
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound);
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound);
UINT SafeArrayGetDim(SAFEARRAY* psa);
UINT SafeArrayGetElemsize(SAFEARRAY* psa);
HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt);
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut);
// Changes the last dimension's bounds; elements cut off are freed.
HRESULT SafeArrayRedim(SAFEARRAY* psa, SAFEARRAYBOUND* psaboundNew);

// ---- dispatch helpers ----
// The argument at `position` (0 = first), converted to vt; DISP_E_PARAMNOTFOUND when missing,
// DISP_E_TYPEMISMATCH with *puArgErr set when it does not convert.
HRESULT DispGetParam(DISPPARAMS* pdispparams, UINT position, VARTYPE vtTarg, VARIANT* pvarResult, UINT* puArgErr);

// ---- error info of the calling thread ----
HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo);
// Replaces the thread's error object (NULL clears it).
HRESULT SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo);
// Hands over the thread's error object and clears it; S_FALSE and NULL when there is none.
HRESULT GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo);

// ---- active objects (the running-object entries of applications, by class id) ----
#define ACTIVEOBJECT_STRONG 0x0
#define ACTIVEOBJECT_WEAK 0x1
// A strong entry holds a reference; a weak one does not (its owner revokes it before it goes).
// E_INVALIDARG for a null object or cookie pointer.
HRESULT RegisterActiveObject(IUnknown* punk, REFCLSID rclsid, DWORD dwFlags, DWORD* pdwRegister);
// E_INVALIDARG for an unknown cookie.
HRESULT RevokeActiveObject(DWORD dwRegister, void* pvReserved);
// The most recently registered object of the class, with a reference; MK_E_UNAVAILABLE when none.
HRESULT GetActiveObject(REFCLSID rclsid, void* pvReserved, IUnknown** ppunk);
