// CQVOleSafeArray: a safe array with one-dimensional creation from a buffer and whole-file
// loading and saving of byte arrays.
#pragma once

#include "platform/mfc/OleSafeArray.h"

class CQVOleSafeArray : public COleSafeArray {
public:
    CQVOleSafeArray();
    CQVOleSafeArray(const CQVOleSafeArray& other);
    CQVOleSafeArray(const SAFEARRAY& sa, VARTYPE vt);
    CQVOleSafeArray(const SAFEARRAY* pSa, VARTYPE vt);
    explicit CQVOleSafeArray(const COleSafeArray& other);
    explicit CQVOleSafeArray(const VARIANT& var);
    explicit CQVOleSafeArray(const VARIANT* pVar);
    ~CQVOleSafeArray() override;
    CQVOleSafeArray& operator=(const CQVOleSafeArray& other);

    // 1 when the variant holds an array.
    int IsCreated() const { return vt > 4095; }
    DWORD GetOneDimSize() { return COleSafeArray::GetOneDimSize(); }
    void CreateOneDim(VARTYPE vtSrc, DWORD dwElements, const void* pvSrcData = nullptr, LONG nLBound = 0)
    {
        COleSafeArray::CreateOneDim(vtSrc, dwElements, pvSrcData, nLBound);
    }
    // The file's bytes as a VT_UI1 array (with a terminating 0 when asked); 0 on any failure.
    int LoadFromFile(LPCTSTR lpszFileName, int bAddTerminator);
    // 1 when every element was written; 0 when the file cannot be made or written.
    int SaveToFile(LPCTSTR lpszFileName);
};
