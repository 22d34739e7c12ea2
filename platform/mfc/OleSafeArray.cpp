/*
 * Keeps an array in the inherited VARIANT fields: vt holds the element type combined with
 * VT_ARRAY, and parray points at the array. Copies go through CopyFrom, which duplicates the
 * array, while Attach and Detach move ownership without copying. The creating methods all end in
 * the Create overload that takes bounds. Element, bounds and data access hand parray to the
 * matching SafeArray function, and Check turns a failed HRESULT into an exception.
 */
#include "platform/mfc/OleSafeArray.h"

#include "platform/com/OleAuto.h"
#include "platform/mfc/Exceptions.h"

#include <cstring>
#include <vector>

namespace {
void Check(HRESULT hr)
{
    if (FAILED(hr))
        AfxThrowOleException(hr);
}
} // namespace

COleSafeArray::COleSafeArray() { VariantInit(this); }

COleSafeArray::COleSafeArray(const SAFEARRAY& saSrc, VARTYPE vtSrc) : COleSafeArray(&saSrc, vtSrc) {}

COleSafeArray::COleSafeArray(const SAFEARRAY* pSrc, VARTYPE vtSrc)
{
    VariantInit(this);
    SAFEARRAY* copy = nullptr;
    Check(SafeArrayCopy(const_cast<SAFEARRAY*>(pSrc), &copy));
    // A bare SAFEARRAY copy does not set vt, so the caller supplies the element type: VT_I4 (3)
    // becomes 0x2003.
    vt = VARTYPE(vtSrc | VT_ARRAY);
    parray = copy;
}

COleSafeArray::COleSafeArray(const COleSafeArray& saSrc) : tagVARIANT()
{
    VariantInit(this);
    CopyFrom(saSrc);
}

COleSafeArray::COleSafeArray(const VARIANT& varSrc)
{
    // CopyFrom clears the old value according to vt, so vt must be valid before it runs.
    VariantInit(this);
    CopyFrom(varSrc);
}

COleSafeArray::COleSafeArray(const VARIANT* pSrc)
{
    VariantInit(this);
    if (pSrc)
        CopyFrom(*pSrc);
}

COleSafeArray::~COleSafeArray() { Clear(); }

void COleSafeArray::CopyFrom(const VARIANT& src)
{
    if (!(src.vt & VT_ARRAY))
        AfxThrowOleException(DISP_E_TYPEMISMATCH);
    VARIANT tmp;
    VariantInit(&tmp);
    // The copy is made in tmp first, so a failure leaves the current array in place. The plain
    // assignment below then hands tmp's array over; tmp must not be cleared afterwards.
    Check(VariantCopy(&tmp, &src));
    VariantClear(this);
    *static_cast<VARIANT*>(this) = tmp;
}

COleSafeArray& COleSafeArray::operator=(const COleSafeArray& saSrc)
{
    if (this != &saSrc)
        CopyFrom(saSrc);
    return *this;
}

COleSafeArray& COleSafeArray::operator=(const VARIANT& varSrc)
{
    if (&varSrc != this)
        CopyFrom(varSrc);
    return *this;
}

void COleSafeArray::Clear() { Check(VariantClear(this)); }

void COleSafeArray::Attach(VARIANT& varSrc)
{
    if (!(varSrc.vt & VT_ARRAY))
        AfxThrowOleException(DISP_E_TYPEMISMATCH);
    Clear();
    *static_cast<VARIANT*>(this) = varSrc;
    // Ownership has moved, so the source is marked empty; otherwise a later VariantClear on it
    // would free the array held here.
    varSrc.vt = VT_EMPTY;
}

VARIANT COleSafeArray::Detach()
{
    VARIANT out = *this;
    // The destructor now finds nothing to free, and the caller must clear the returned variant.
    vt = VT_EMPTY;
    return out;
}

void COleSafeArray::Create(VARTYPE vtSrc, DWORD dwDims, DWORD* rgElements)
{
    if (!rgElements || dwDims == 0)
        AfxThrowInvalidArgException();
    std::vector<SAFEARRAYBOUND> bounds(dwDims);
    // Counts become zero-based bounds: {3, 4} gives indices 0..2 and 0..3.
    for (DWORD i = 0; i < dwDims; ++i)
        bounds[i] = SAFEARRAYBOUND{rgElements[i], 0};
    Create(vtSrc, dwDims, bounds.data());
}

void COleSafeArray::Create(VARTYPE vtSrc, DWORD dwDims, SAFEARRAYBOUND* rgsabounds)
{
    if (!rgsabounds || dwDims == 0)
        AfxThrowInvalidArgException();
    // The old array is released first, so it is gone even if the creation below fails.
    Clear();
    SAFEARRAY* psa = SafeArrayCreate(vtSrc, UINT(dwDims), rgsabounds);
    if (!psa)
        AfxThrowOleException(E_OUTOFMEMORY);
    vt = VARTYPE(vtSrc | VT_ARRAY);
    parray = psa;
}

void COleSafeArray::CreateOneDim(VARTYPE vtSrc, DWORD dwElements, const void* pvSrcData, LONG nLBound)
{
    SAFEARRAYBOUND bound{dwElements, nLBound};
    Create(vtSrc, 1, &bound);
    if (pvSrcData && dwElements) {
        void* data = nullptr;
        AccessData(&data);
        // The length is in bytes: 5 elements of 4 bytes copy 20.
        std::memcpy(data, pvSrcData, size_t(dwElements) * GetElemSize());
        UnaccessData();
    }
}

DWORD COleSafeArray::GetOneDimSize()
{
    // Bounds are inclusive, hence the + 1: 1 and 5 give 5 elements, while 0 and -1 give 0.
    LONG lb = 0, ub = -1;
    GetLBound(1, &lb);
    GetUBound(1, &ub);
    return DWORD(ub - lb + 1);
}

void COleSafeArray::ResizeOneDim(DWORD dwElements)
{
    if (!(vt & VT_ARRAY) || !parray)
        AfxThrowInvalidArgException();
    SAFEARRAYBOUND bound{dwElements, parray->rgsabound[0].lLbound};
    Check(SafeArrayRedim(parray, &bound));
}

// Locks the array; pair each successful call with UnaccessData, since a locked array cannot be
// resized or destroyed.
void COleSafeArray::AccessData(void** ppvData) { Check(SafeArrayAccessData(parray, ppvData)); }
void COleSafeArray::UnaccessData() { Check(SafeArrayUnaccessData(parray)); }
DWORD COleSafeArray::GetDim() { return parray ? SafeArrayGetDim(parray) : 0; }
UINT COleSafeArray::GetElemSize() { return parray ? SafeArrayGetElemsize(parray) : 0; }
// Dimensions count from 1, not 0.
void COleSafeArray::GetLBound(DWORD dwDim, LONG* pLBound) { Check(SafeArrayGetLBound(parray, UINT(dwDim), pLBound)); }
void COleSafeArray::GetUBound(DWORD dwDim, LONG* pUBound) { Check(SafeArrayGetUBound(parray, UINT(dwDim), pUBound)); }
void COleSafeArray::GetElement(LONG* rgIndices, void* pvData) { Check(SafeArrayGetElement(parray, rgIndices, pvData)); }
void COleSafeArray::PutElement(LONG* rgIndices, void* pvData) { Check(SafeArrayPutElement(parray, rgIndices, pvData)); }
void COleSafeArray::PtrOfIndex(LONG* rgIndices, void** ppvData) { Check(SafeArrayPtrOfIndex(parray, rgIndices, ppvData)); }
