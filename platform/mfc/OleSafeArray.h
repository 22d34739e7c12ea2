// COleSafeArray: a VARIANT that holds a SAFEARRAY, with creation, bounds and element access.
// Failures throw COleException with the status of the call that failed.
#pragma once

#include "platform/com/OaIdl.h"
#include "platform/mfc/Afx.h"

class COleSafeArray : public tagVARIANT {
public:
    COleSafeArray();
    COleSafeArray(const SAFEARRAY& saSrc, VARTYPE vtSrc);
    COleSafeArray(const SAFEARRAY* pSrc, VARTYPE vtSrc);
    COleSafeArray(const COleSafeArray& saSrc);
    // A variant that holds no array throws COleException (DISP_E_TYPEMISMATCH).
    explicit COleSafeArray(const VARIANT& varSrc);
    explicit COleSafeArray(const VARIANT* pSrc);
    virtual ~COleSafeArray();

    COleSafeArray& operator=(const COleSafeArray& saSrc);
    COleSafeArray& operator=(const VARIANT& varSrc);
    operator LPVARIANT() { return this; }
    operator const VARIANT*() const { return this; }

    void Clear();
    void Attach(VARIANT& varSrc);
    VARIANT Detach();

    void Create(VARTYPE vtSrc, DWORD dwDims, DWORD* rgElements);
    void Create(VARTYPE vtSrc, DWORD dwDims, SAFEARRAYBOUND* rgsabounds);
    void CreateOneDim(VARTYPE vtSrc, DWORD dwElements, const void* pvSrcData = nullptr, LONG nLBound = 0);
    DWORD GetOneDimSize();
    void ResizeOneDim(DWORD dwElements);
    void AccessData(void** ppvData);
    void UnaccessData();
    DWORD GetDim();
    UINT GetElemSize();
    void GetLBound(DWORD dwDim, LONG* pLBound);
    void GetUBound(DWORD dwDim, LONG* pUBound);
    void GetElement(LONG* rgIndices, void* pvData);
    void PutElement(LONG* rgIndices, void* pvData);
    void PtrOfIndex(LONG* rgIndices, void** ppvData);

private:
    void CopyFrom(const VARIANT& src);
};
