// CQVArray: an array of CQVObject pointers that owns its elements when asked to.
#pragma once

#include "libs/qvmcommon/common/QVObject.h"
#include "platform/mfc/Array.h"

class CQVArray : public CObArray {
    DECLARE_SERIAL(CQVArray)
public:
    // Owning arrays delete their elements when destroyed.
    explicit CQVArray(BOOL bOwnsObjects = FALSE);
    ~CQVArray() override;
    CQVArray(const CQVArray&) = delete;

    BOOL OwnsObjects() const { return m_bOwnsObjects; }

    INT_PTR Add(CQVObject* pObject) { return CObArray::Add(pObject); }
    void SetAtGrow(INT_PTR nIndex, CQVObject* pObject) { CObArray::SetAtGrow(nIndex, pObject); }
    void InsertAt(INT_PTR nIndex, CQVObject* pObject, INT_PTR nCount = 1) { CObArray::InsertAt(nIndex, pObject, nCount); }
    // Removes without deleting.
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1) { CObArray::RemoveAt(nIndex, nCount); }
    // An index out of range throws CInvalidArgException.
    void SetAt(INT_PTR nIndex, CQVObject* pObject) { CObArray::SetAt(nIndex, pObject); }
    CQVObject* GetAt(INT_PTR nIndex) const { return static_cast<CQVObject*>(CObArray::GetAt(nIndex)); }
    CQVObject* operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    CQVObject*& ElementAt(INT_PTR nIndex) { return reinterpret_cast<CQVObject*&>(CObArray::ElementAt(nIndex)); }
    CQVObject*& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }

    // Searches by identity from nStart; FALSE (also for a start past the end) when absent.
    BOOL Find(const CQVObject* pObject, INT_PTR& nIndex, INT_PTR nStart = 0) const;
    void ForAll(void (*pfn)(CQVObject* pObject, void* pUser), void* pUser);
    void ForAll(void (*pfn)(const CQVObject* pObject, void* pUser), void* pUser) const;
    // Deletes (null entries skipped) and removes the range.
    void DeleteAt(INT_PTR nStart, INT_PTR nCount = 1);
    void DeleteFrom(INT_PTR nStart);
    void DeleteAll();
    // Deep copy: the target's elements are deleted first, whatever its owning flag.
    void Copy(const CQVArray& source);
    CQVArray& operator=(const CQVArray& source);
    void Serialize(CArchive& ar) override;

private:
    BOOL m_bOwnsObjects;
};
