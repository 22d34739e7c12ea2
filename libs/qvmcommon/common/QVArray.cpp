/*
 * Adds searching, visiting, deletion and deep copying to an array of object pointers. The deleting
 * calls free the objects whatever the owning flag says, as the destructor alone consults it.
 * Copying replaces the contents with clones made by CopyObject.
 */
#include "libs/qvmcommon/common/QVArray.h"

IMPLEMENT_SERIAL(CQVArray, CObArray, 1)

CQVArray::CQVArray(BOOL bOwnsObjects) : m_bOwnsObjects(bOwnsObjects) {}

CQVArray::~CQVArray()
{
    if (m_bOwnsObjects)
        DeleteAll();
}

BOOL CQVArray::Find(const CQVObject* pObject, INT_PTR& nIndex, INT_PTR nStart) const
{
    if (nStart < 0)
        nStart = 0;
    for (INT_PTR i = nStart; i < GetSize(); ++i) {
        if (CObArray::GetAt(i) == pObject) {
            nIndex = i;
            return TRUE;
        }
    }
    return FALSE;
}

void CQVArray::ForAll(void (*pfn)(CQVObject*, void*), void* pUser)
{
    for (INT_PTR i = 0; i < GetSize(); ++i)
        pfn(GetAt(i), pUser);
}

void CQVArray::ForAll(void (*pfn)(const CQVObject*, void*), void* pUser) const
{
    for (INT_PTR i = 0; i < GetSize(); ++i)
        pfn(GetAt(i), pUser);
}

void CQVArray::DeleteAt(INT_PTR nStart, INT_PTR nCount)
{
    if (nStart < 0 || nCount <= 0 || nStart >= GetSize())
        return;
    // A count running past the end is cut: 5 elements, start 3 and count 10 delete elements 3 and
    // 4.
    if (nStart + nCount > GetSize())
        nCount = GetSize() - nStart;
    for (INT_PTR i = nStart; i < nStart + nCount; ++i)
        delete GetAt(i);
    CObArray::RemoveAt(nStart, nCount);
}

void CQVArray::DeleteFrom(INT_PTR nStart)
{
    if (nStart < 0 || nStart >= GetSize())
        return;
    DeleteAt(nStart, GetSize() - nStart);
}

void CQVArray::DeleteAll()
{
    for (INT_PTR i = 0; i < GetSize(); ++i)
        delete GetAt(i);
    SetSize(0);
}

void CQVArray::Copy(const CQVArray& source)
{
    if (&source == this)
        return;
    DeleteAll();
    SetSize(source.GetSize());
    for (INT_PTR i = 0; i < source.GetSize(); ++i) {
        CQVObject* p = source.GetAt(i);
        // A null entry, or an object that cannot be cloned, leaves null here, so the other
        // elements keep their indexes.
        CObArray::SetAt(i, p ? CopyObject(*p) : nullptr);
    }
}

CQVArray& CQVArray::operator=(const CQVArray& source)
{
    // Without this test DeleteAll would destroy the very objects about to be cloned.
    if (&source != this)
        Copy(source);
    return *this;
}

void CQVArray::Serialize(CArchive& ar) { CObArray::Serialize(ar); }
