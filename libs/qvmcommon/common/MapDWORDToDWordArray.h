// CMapDWORDToDWordArray: a 32-bit key to a list of tuples of pair-size 32-bit values, and
// CQVMapDWORDToArrayOfDWORD, its one-value form. Tuple values go as trailing arguments:
// exactly pair-size DWORDs, or DWORD pointers to receive them.
#pragma once

#include "platform/mfc/Array.h"
#include "platform/mfc/Map.h"

class CMapDWORDToDWordArray : public CMapPtrToPtr {
public:
    explicit CMapDWORDToDWordArray(int nPairSize = 1);
    ~CMapDWORDToDWordArray() override;

    void SetAt(DWORD key, ...);
    // FALSE when the key is absent or holds fewer than nIndex + 1 tuples.
    BOOL Lookup(DWORD key, int nIndex, ...) const;
    BOOL FindAssocToKey(DWORD key, int& nIndex, ...) const;
    BOOL RemoveAssocToKey(DWORD key, ...);
    int GetNumberOfAssociate(DWORD key) const;
    const CDWordArray* GetAllAssoc(DWORD key) const;
    int GetAllKeys(CDWordArray& keys) const;
    int GetAllAssociates() const;
    INT_PTR GetCount() const { return CMapPtrToPtr::GetCount(); }
    BOOL IsEmpty() const { return CMapPtrToPtr::IsEmpty(); }
    BOOL RemoveKey(DWORD key);
    void RemoveAll();
    BOOL MoveKey(DWORD oldKey, DWORD newKey, CMapDWORDToDWordArray& target);
    // A walk over every tuple; null for an empty map. Free it with EndWalk.
    void* GetStartPosition() const;
    // TRUE while another tuple follows; the values of the last one are valid with FALSE.
    BOOL GetNextAssoc(void* walk, DWORD& key, ...) const;
    static void EndWalk(void* walk);
    int GetPairSize() const { return m_nPairSize; }

protected:
    void SetAllAssociatedPairs(int n) { m_nTotal = n * m_nPairSize; }
    int GetAllAssociatedPairs() const { return m_nTotal / m_nPairSize; }
    int ComparePair(const DWORD* a, const DWORD* b) const;
    BOOL FindRemove_AssocToKey(DWORD key, BOOL bRemove, int& nIndex, const DWORD* pTuple);
    CDWordArray* ArrayOf(DWORD key) const;

private:
    void*& operator[](void* key);
    int m_nTotal = 0;
    int m_nPairSize;
};

class CQVMapDWORDToArrayOfDWORD : public CMapDWORDToDWordArray {
public:
    CQVMapDWORDToArrayOfDWORD() : CMapDWORDToDWordArray(1) {}
    ~CQVMapDWORDToArrayOfDWORD() override;
    void SetAt(DWORD key, DWORD value) { CMapDWORDToDWordArray::SetAt(key, value); }
    BOOL Lookup(DWORD key, DWORD& value, int nIndex) const { return CMapDWORDToDWordArray::Lookup(key, nIndex, &value); }
    BOOL GetNextAssoc(void* walk, DWORD& key, DWORD& value) const
    {
        return CMapDWORDToDWordArray::GetNextAssoc(walk, key, &value);
    }
    BOOL FindAssocToKey(DWORD key, int& nIndex, DWORD value) const
    {
        return CMapDWORDToDWordArray::FindAssocToKey(key, nIndex, value);
    }
    BOOL RemoveAssocToKey(DWORD key, DWORD value) { return CMapDWORDToDWordArray::RemoveAssocToKey(key, value); }
};
