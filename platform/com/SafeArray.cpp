// SAFEARRAY: bounds and elements of automation arrays. The element type is kept in a small
// prefix before the descriptor; elements lie with the first dimension varying fastest.
#include "platform/com/OleAuto.h"

#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The allocation starts this many bytes before the descriptor, so freeing has to step back by the
// same amount. The element type lies in the last 4 bytes of the prefix.
constexpr size_t kPrefix = 16;

// 0 marks a type that arrays cannot hold, and SafeArrayCreate refuses it.
ULONG ElementSize(VARTYPE vt)
{
    switch (vt) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: return 4;
    case VT_I8: case VT_UI8: case VT_R8: case VT_CY: case VT_DATE: return 8;
    case VT_DECIMAL: return sizeof(DECIMAL);
    case VT_BSTR: return sizeof(BSTR);
    case VT_UNKNOWN: case VT_DISPATCH: return sizeof(IUnknown*);
    case VT_VARIANT: return sizeof(VARIANT);
    default: return 0;
    }
}

USHORT FeaturesOf(VARTYPE vt)
{
    switch (vt) {
    case VT_BSTR: return FADF_HAVEVARTYPE | FADF_BSTR;
    case VT_UNKNOWN: return FADF_HAVEVARTYPE | FADF_UNKNOWN;
    case VT_DISPATCH: return FADF_HAVEVARTYPE | FADF_DISPATCH;
    case VT_VARIANT: return FADF_HAVEVARTYPE | FADF_VARIANT;
    default: return FADF_HAVEVARTYPE;
    }
}

// Valid only for descriptors made by SafeArrayCreate; for others the bytes in front are not a
// type.
VARTYPE TypeOf(const SAFEARRAY* psa)
{
    VARTYPE vt;
    std::memcpy(&vt, reinterpret_cast<const BYTE*>(psa) - 4, sizeof vt);
    return vt;
}

// Returns false when the product overflows, leaving total unfinished. A dimension of 0 makes the
// total 0, and testing n first avoids dividing by it.
bool TotalElements(const SAFEARRAY* psa, size_t& total)
{
    total = 1;
    for (USHORT i = 0; i < psa->cDims; ++i) {
        size_t n = psa->rgsabound[i].cElements;
        if (n && total > SIZE_MAX / n)
            return false;
        total *= n;
    }
    return true;
}

// Frees what the elements from `from` up to but not including `to` own. Emptied slots are set to
// null, so clearing them again does no harm; plain numbers need nothing.
void ClearElements(SAFEARRAY* psa, size_t from, size_t to)
{
    VARTYPE vt = TypeOf(psa);
    BYTE* data = static_cast<BYTE*>(psa->pvData);
    for (size_t i = from; i < to; ++i) {
        void* p = data + i * psa->cbElements;
        if (vt == VT_BSTR) {
            SysFreeString(*static_cast<BSTR*>(p));
            *static_cast<BSTR*>(p) = nullptr;
        } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
            if (auto* u = *static_cast<IUnknown**>(p))
                u->Release();
            *static_cast<IUnknown**>(p) = nullptr;
        } else if (vt == VT_VARIANT) {
            VariantClear(static_cast<VARIANT*>(p));
        }
    }
}

// Copies one element into `to` (strings, variants and interfaces deeply).
HRESULT CopyElement(VARTYPE vt, const void* from, void* to, ULONG size)
{
    // The target is taken as raw memory: whatever it held is overwritten, not freed. Callers that
    // replace a live element must clear it themselves.
    if (vt == VT_BSTR) {
        BSTR s = *static_cast<const BSTR*>(from);
        BSTR copy = nullptr;
        // Copying by byte length keeps embedded nulls and odd lengths. A null string stays null
        // and is not an error.
        if (s && !(copy = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(s), SysStringByteLen(s))))
            return E_OUTOFMEMORY;
        *static_cast<BSTR*>(to) = copy;
        return S_OK;
    }
    if (vt == VT_VARIANT) {
        // VariantCopy clears its target first, so raw memory must be made a valid empty variant
        // before the call.
        VariantInit(static_cast<VARIANT*>(to));
        return VariantCopy(static_cast<VARIANT*>(to), static_cast<const VARIANT*>(from));
    }
    std::memcpy(to, from, size);
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH)
        if (auto* u = *static_cast<IUnknown* const*>(from))
            u->AddRef();
    return S_OK;
}

// Element offset for indices given first dimension first; false when out of bounds.
bool Offset(const SAFEARRAY* psa, const LONG* idx, size_t& offset)
{
    // Bounds are stored last dimension first, so the loop reads them backwards. With 3 elements
    // from 1 and then 2 elements from 0, the indices (2, 1) give 1 * 1 + 1 * 3 = 4.
    size_t multiplier = 1;
    offset = 0;
    for (USHORT i = 0; i < psa->cDims; ++i) {
        const SAFEARRAYBOUND& b = psa->rgsabound[psa->cDims - 1 - i];
        // Widened before subtracting, as the distance between two LONG values may not fit in a
        // LONG.
        long long rel = (long long)idx[i] - b.lLbound;
        if (rel < 0 || rel >= (long long)b.cElements)
            return false;
        offset += size_t(rel) * multiplier;
        multiplier *= b.cElements;
    }
    return true;
}

} // namespace

// Takes the bounds first dimension first and returns null on any failure. The elements start out
// as zeros, null pointers or empty variants.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound)
{
    ULONG size = ElementSize(vt);
    if (!size || cDims == 0 || cDims > 60 || !rgsabound)
        return nullptr;
    // SAFEARRAY already contains one bound, so only the others are added.
    size_t header = kPrefix + sizeof(SAFEARRAY) + (cDims - 1) * sizeof(SAFEARRAYBOUND);
    auto* raw = static_cast<BYTE*>(std::calloc(1, header));
    if (!raw)
        return nullptr;
    auto* psa = reinterpret_cast<SAFEARRAY*>(raw + kPrefix);
    std::memcpy(raw + kPrefix - 4, &vt, sizeof vt);
    psa->cDims = USHORT(cDims);
    psa->fFeatures = FeaturesOf(vt);
    psa->cbElements = size;
    for (UINT i = 0; i < cDims; ++i)
        psa->rgsabound[cDims - 1 - i] = rgsabound[i];
    size_t total;
    // The second test covers the size in bytes, which can overflow even when the count does not.
    if (!TotalElements(psa, total) || total > SIZE_MAX / size) {
        std::free(raw);
        return nullptr;
    }
    // An empty array still gets room for one element, so a null here can only mean that memory ran
    // out.
    psa->pvData = std::calloc(total ? total : 1, size);
    if (!psa->pvData) {
        std::free(raw);
        return nullptr;
    }
    if (vt == VT_VARIANT)
        for (size_t i = 0; i < total; ++i)
            VariantInit(static_cast<VARIANT*>(psa->pvData) + i);
    return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements)
{
    SAFEARRAYBOUND b{cElements, lLbound};
    return SafeArrayCreate(vt, 1, &b);
}

// Null counts as success, while a locked array is left whole. The elements are released before the
// memory that holds them.
HRESULT SafeArrayDestroy(SAFEARRAY* psa)
{
    if (!psa)
        return S_OK;
    if (psa->cLocks)
        return DISP_E_ARRAYISLOCKED;
    size_t total;
    TotalElements(psa, total);
    ClearElements(psa, 0, total);
    std::free(psa->pvData);
    std::free(reinterpret_cast<BYTE*>(psa) - kPrefix);
    return S_OK;
}

// Locks are counted, and while any is held SafeArrayDestroy and SafeArrayRedim refuse the array.
// Each lock needs its own unlock.
HRESULT SafeArrayLock(SAFEARRAY* psa)
{
    if (!psa)
        return E_INVALIDARG;
    if (psa->cLocks >= 65535)
        return E_UNEXPECTED;
    ++psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa)
{
    if (!psa)
        return E_INVALIDARG;
    if (psa->cLocks == 0)
        return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

// The data stays locked until SafeArrayUnaccessData; on a failed lock the caller gets null.
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData)
{
    if (!psa || !ppvData)
        return E_INVALIDARG;
    HRESULT hr = SafeArrayLock(psa);
    *ppvData = SUCCEEDED(hr) ? psa->pvData : nullptr;
    return hr;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

// The pointer leads into the array itself and takes no lock, so a later SafeArrayRedim or
// SafeArrayDestroy can make it stale.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* rgIndices, void** ppvData)
{
    if (!psa || !rgIndices || !ppvData)
        return E_INVALIDARG;
    size_t offset;
    if (!Offset(psa, rgIndices, offset))
        return DISP_E_BADINDEX;
    *ppvData = static_cast<BYTE*>(psa->pvData) + offset * psa->cbElements;
    return S_OK;
}

// The caller gets its own copy and must free the string, clear the variant or release the
// interface. Earlier contents of pv are overwritten.
HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv)
{
    void* p = nullptr;
    if (!pv)
        return E_INVALIDARG;
    HRESULT hr = SafeArrayPtrOfIndex(psa, rgIndices, &p);
    if (FAILED(hr))
        return hr;
    return CopyElement(TypeOf(psa), p, pv, psa->cbElements);
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv)
{
    void* p = nullptr;
    HRESULT hr = SafeArrayPtrOfIndex(psa, rgIndices, &p);
    if (FAILED(hr))
        return hr;
    VARTYPE vt = TypeOf(psa);
    // Strings and interfaces are passed as themselves, every other type by address.
    if (vt == VT_BSTR || vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        BYTE fresh[sizeof(void*)];
        // pv is itself the element, hence its address. The copy is made before the old value is
        // freed, so a failure leaves the array unchanged and an element can be stored over itself.
        hr = CopyElement(vt, &pv, fresh, psa->cbElements);
        if (FAILED(hr))
            return hr;
        // Turns the pointer back into an element number: 24 bytes in, at 8 bytes each, is element
        // 3.
        size_t offset = size_t(static_cast<BYTE*>(p) - static_cast<BYTE*>(psa->pvData)) / psa->cbElements;
        ClearElements(psa, offset, offset + 1);
        std::memcpy(p, fresh, sizeof(void*));
        return S_OK;
    }
    if (!pv)
        return E_INVALIDARG;
    // VariantCopy clears the old value in the slot itself.
    if (vt == VT_VARIANT)
        return VariantCopy(static_cast<VARIANT*>(p), static_cast<const VARIANT*>(pv));
    std::memcpy(p, pv, psa->cbElements);
    return S_OK;
}

// nDim counts from 1 for the first dimension, which is stored last: of 3 dimensions, number 1 is
// rgsabound[2].
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound)
{
    if (!psa || !plLbound)
        return E_INVALIDARG;
    if (nDim < 1 || nDim > psa->cDims)
        return DISP_E_BADINDEX;
    *plLbound = psa->rgsabound[psa->cDims - nDim].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound)
{
    if (!psa || !plUbound)
        return E_INVALIDARG;
    if (nDim < 1 || nDim > psa->cDims)
        return DISP_E_BADINDEX;
    // An empty dimension reports one less than its lower bound, such as -1 for a lower bound of 0.
    const SAFEARRAYBOUND& b = psa->rgsabound[psa->cDims - nDim];
    *plUbound = LONG((long long)b.lLbound + b.cElements - 1);
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }

UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt)
{
    if (!psa || !pvt)
        return E_INVALIDARG;
    *pvt = TypeOf(psa);
    return S_OK;
}

// A null source succeeds with a null copy.
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut)
{
    if (!ppsaOut)
        return E_INVALIDARG;
    *ppsaOut = nullptr;
    if (!psa)
        return S_OK;
    // Turned back into the caller's order, because SafeArrayCreate reverses the bounds again.
    std::vector<SAFEARRAYBOUND> bounds(psa->cDims);
    for (USHORT i = 0; i < psa->cDims; ++i)
        bounds[i] = psa->rgsabound[psa->cDims - 1 - i];
    VARTYPE vt = TypeOf(psa);
    SAFEARRAY* copy = SafeArrayCreate(vt, psa->cDims, bounds.data());
    if (!copy)
        return E_OUTOFMEMORY;
    size_t total;
    TotalElements(psa, total);
    for (size_t i = 0; i < total; ++i) {
        HRESULT hr = CopyElement(vt, static_cast<BYTE*>(psa->pvData) + i * psa->cbElements,
                                 static_cast<BYTE*>(copy->pvData) + i * psa->cbElements, psa->cbElements);
        if (FAILED(hr)) {
            // Elements not reached yet are still zero or empty, so the half-filled copy can be
            // destroyed as usual.
            SafeArrayDestroy(copy);
            return hr;
        }
    }
    *ppsaOut = copy;
    return S_OK;
}

// Changes only the last dimension, rgsabound[0]; the others keep their bounds, so surviving
// elements keep their places. Cutting 3 by 4 down to 3 by 2 clears elements 6 to 11.
HRESULT SafeArrayRedim(SAFEARRAY* psa, SAFEARRAYBOUND* psaboundNew)
{
    if (!psa || !psaboundNew)
        return E_INVALIDARG;
    if (psa->cLocks)
        return DISP_E_ARRAYISLOCKED;
    size_t oldTotal;
    TotalElements(psa, oldTotal);
    SAFEARRAYBOUND old = psa->rgsabound[0];
    psa->rgsabound[0] = *psaboundNew;
    size_t newTotal;
    if (!TotalElements(psa, newTotal) || newTotal > SIZE_MAX / psa->cbElements) {
        psa->rgsabound[0] = old;
        return E_OUTOFMEMORY;
    }
    // The last dimension varies slowest, so its elements are the tail of the data.
    if (newTotal < oldTotal)
        ClearElements(psa, newTotal, oldTotal);
    void* data = std::realloc(psa->pvData, (newTotal ? newTotal : 1) * psa->cbElements);
    if (!data) {
        // After a failed realloc the old block is still valid, so the old bounds describe it
        // again. A tail already cleared stays as empty elements.
        psa->rgsabound[0] = old;
        return E_OUTOFMEMORY;
    }
    psa->pvData = data;
    if (newTotal > oldTotal) {
        // realloc leaves the added memory undefined, and ClearElements would later take stray
        // bytes for strings or interfaces.
        std::memset(static_cast<BYTE*>(data) + oldTotal * psa->cbElements, 0, (newTotal - oldTotal) * psa->cbElements);
        if (TypeOf(psa) == VT_VARIANT)
            for (size_t i = oldTotal; i < newTotal; ++i)
                VariantInit(static_cast<VARIANT*>(data) + i);
    }
    return S_OK;
}
