/*
 * Keeps, for each DWORD key, a list of equally long DWORD tuples laid end to end in one heap
 * array. The underlying pointer map holds those arrays but doesn't free them, so code that takes a
 * key out must delete its array or hand it on. m_nTotal counts the DWORDs in all arrays and has to
 * follow each change. Tuples travel as variable arguments, whose number must match m_nPairSize. A
 * walk is a separate heap object made by GetStartPosition, advanced by GetNextAssoc and freed with
 * EndWalk.
 */
#include "libs/qvmcommon/common/MapDWORDToDWordArray.h"

#include <cstdarg>
#include <vector>

namespace {

void* KeyOf(DWORD key) { return reinterpret_cast<void*>(uintptr_t(key)); }

struct Walk {
    POSITION mapPos = nullptr;
    DWORD key = 0;
    const CDWordArray* array = nullptr;
    int index = 0;
};

} // namespace

// The tuple length is kept at 1 or more because counts are found by dividing by it.
CMapDWORDToDWordArray::CMapDWORDToDWordArray(int nPairSize)
    : CMapPtrToPtr(10), m_nPairSize(nPairSize < 1 ? 1 : nPairSize)
{
}

// The base class would drop the pointers without deleting the arrays.
CMapDWORDToDWordArray::~CMapDWORDToDWordArray() { RemoveAll(); }

CQVMapDWORDToArrayOfDWORD::~CQVMapDWORDToArrayOfDWORD() = default;

CDWordArray* CMapDWORDToDWordArray::ArrayOf(DWORD key) const
{
    void* value = nullptr;
    return CMapPtrToPtr::Lookup(KeyOf(key), value) ? static_cast<CDWordArray*>(value) : nullptr;
}

// Appends without looking for an equal tuple, so duplicates are kept and each counts. The caller
// must pass exactly m_nPairSize DWORDs.
void CMapDWORDToDWordArray::SetAt(DWORD key, ...)
{
    CDWordArray* array = ArrayOf(key);
    if (!array) {
        array = new CDWordArray;
        CMapPtrToPtr::SetAt(KeyOf(key), array);
    }
    va_list ap;
    va_start(ap, key);
    for (int i = 0; i < m_nPairSize; ++i)
        array->Add(va_arg(ap, DWORD));
    va_end(ap);
    m_nTotal += m_nPairSize;
}

BOOL CMapDWORDToDWordArray::Lookup(DWORD key, int nIndex, ...) const
{
    const CDWordArray* array = ArrayOf(key);
    // With pairs, index 1 needs (1 + 1) * 2 = 4 stored DWORDs and reads elements 2 and 3.
    if (!array || nIndex < 0 || array->GetSize() < INT_PTR(nIndex + 1) * m_nPairSize)
        return FALSE;
    va_list ap;
    va_start(ap, nIndex);
    for (int i = 0; i < m_nPairSize; ++i) {
        DWORD* out = va_arg(ap, DWORD*);
        // A null pointer skips that member of the tuple, but its argument must still be passed.
        if (out)
            *out = array->GetAt(INT_PTR(nIndex) * m_nPairSize + i);
    }
    va_end(ap);
    return TRUE;
}

int CMapDWORDToDWordArray::ComparePair(const DWORD* a, const DWORD* b) const
{
    for (int i = 0; i < m_nPairSize; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

BOOL CMapDWORDToDWordArray::FindRemove_AssocToKey(DWORD key, BOOL bRemove, int& nIndex, const DWORD* pTuple)
{
    CDWordArray* array = ArrayOf(key);
    if (!array)
        return FALSE;
    int tuple = 0;
    // Steps by whole tuples, so a match can't straddle two: with the pairs 1,2 and 3,4 stored, 2,3
    // is not found. The first match ends the search, so a removal takes out one of several equal
    // tuples.
    for (INT_PTR at = 0; at + m_nPairSize <= array->GetSize(); at += m_nPairSize, ++tuple) {
        if (ComparePair(array->GetData() + at, pTuple) != 0)
            continue;
        nIndex = tuple;
        if (bRemove) {
            array->RemoveAt(at, m_nPairSize);
            m_nTotal -= m_nPairSize;
            // A key goes with its last tuple. GetNextAssoc depends on this, since it throws on an
            // array without a tuple.
            if (array->GetSize() == 0) {
                CMapPtrToPtr::RemoveKey(KeyOf(key));
                delete array;
            }
        }
        return TRUE;
    }
    return FALSE;
}

BOOL CMapDWORDToDWordArray::FindAssocToKey(DWORD key, int& nIndex, ...) const
{
    std::vector<DWORD> tuple(static_cast<size_t>(m_nPairSize));
    va_list ap;
    va_start(ap, nIndex);
    for (auto& v : tuple)
        v = va_arg(ap, DWORD);
    va_end(ap);
    // The cast is harmless because with bRemove FALSE the shared routine changes nothing in the
    // map.
    return const_cast<CMapDWORDToDWordArray*>(this)->FindRemove_AssocToKey(key, FALSE, nIndex, tuple.data());
}

BOOL CMapDWORDToDWordArray::RemoveAssocToKey(DWORD key, ...)
{
    std::vector<DWORD> tuple(static_cast<size_t>(m_nPairSize));
    va_list ap;
    va_start(ap, key);
    for (auto& v : tuple)
        v = va_arg(ap, DWORD);
    va_end(ap);
    int index = 0;
    return FindRemove_AssocToKey(key, TRUE, index, tuple.data());
}

int CMapDWORDToDWordArray::GetNumberOfAssociate(DWORD key) const
{
    const CDWordArray* array = ArrayOf(key);
    return array ? int(array->GetSize() / m_nPairSize) : 0;
}

const CDWordArray* CMapDWORDToDWordArray::GetAllAssoc(DWORD key) const { return ArrayOf(key); }

int CMapDWORDToDWordArray::GetAllKeys(CDWordArray& keys) const
{
    keys.RemoveAll();
    POSITION pos = CMapPtrToPtr::GetStartPosition();
    while (pos) {
        void* k = nullptr;
        void* v = nullptr;
        CMapPtrToPtr::GetNextAssoc(pos, k, v);
        keys.Add(DWORD(reinterpret_cast<uintptr_t>(k)));
    }
    return int(keys.GetSize());
}

int CMapDWORDToDWordArray::GetAllAssociates() const { return m_nTotal / m_nPairSize; }

BOOL CMapDWORDToDWordArray::RemoveKey(DWORD key)
{
    CDWordArray* array = ArrayOf(key);
    if (!array)
        return FALSE;
    // Read before the array is deleted; the total counts DWORDs, so the full size is subtracted.
    m_nTotal -= int(array->GetSize());
    CMapPtrToPtr::RemoveKey(KeyOf(key));
    delete array;
    return TRUE;
}

void CMapDWORDToDWordArray::RemoveAll()
{
    POSITION pos = CMapPtrToPtr::GetStartPosition();
    while (pos) {
        void* k = nullptr;
        void* v = nullptr;
        CMapPtrToPtr::GetNextAssoc(pos, k, v);
        // Deleting the arrays leaves the map's own nodes alone, so the position stays valid until
        // the map is emptied after the loop.
        delete static_cast<CDWordArray*>(v);
    }
    CMapPtrToPtr::RemoveAll();
    m_nTotal = 0;
}

BOOL CMapDWORDToDWordArray::MoveKey(DWORD oldKey, DWORD newKey, CMapDWORDToDWordArray& target)
{
    CDWordArray* array = ArrayOf(oldKey);
    if (!array)
        return FALSE;
    int moved = int(array->GetSize());
    // The key is taken out before the target is searched. If the target is this map and both keys
    // are equal, the array would otherwise be appended to itself and then deleted.
    CMapPtrToPtr::RemoveKey(KeyOf(oldKey));
    if (CDWordArray* existing = target.ArrayOf(newKey)) {
        // The arrays are joined as they are, so both maps need the same tuple length.
        existing->Append(*array);
        delete array;
    } else {
        target.CMapPtrToPtr::SetAt(KeyOf(newKey), array);
    }
    // The size was saved before the array could be deleted. When both maps are the same object the
    // two changes cancel out.
    m_nTotal -= moved;
    target.m_nTotal += moved;
    return TRUE;
}

void* CMapDWORDToDWordArray::GetStartPosition() const
{
    if (CMapPtrToPtr::IsEmpty())
        return nullptr;
    auto* walk = new Walk;
    walk->mapPos = CMapPtrToPtr::GetStartPosition();
    walk->index = -m_nPairSize;
    return walk;
}

BOOL CMapDWORDToDWordArray::GetNextAssoc(void* pWalk, DWORD& key, ...) const
{
    auto* walk = static_cast<Walk*>(pWalk);
    if (!walk)
        return FALSE;
    // Moves to the next key when no further tuple follows the current one. With pairs and 4
    // DWORDs, index 0 gives 0 + 4, which still fits; index 2 gives 6, so the next key is fetched.
    if (!walk->array || walk->index + 2 * m_nPairSize > walk->array->GetSize()) {
        // Reached when the caller goes on after the last tuple was delivered.
        if (!walk->mapPos)
            AfxThrowInvalidArgException();
        void* k = nullptr;
        void* v = nullptr;
        CMapPtrToPtr::GetNextAssoc(walk->mapPos, k, v);
        walk->key = DWORD(reinterpret_cast<uintptr_t>(k));
        walk->array = static_cast<const CDWordArray*>(v);
        walk->index = -m_nPairSize;
    }
    walk->index += m_nPairSize;
    if (walk->index + m_nPairSize > walk->array->GetSize())
        AfxThrowInvalidArgException();
    key = walk->key;
    va_list ap;
    va_start(ap, key);
    for (int i = 0; i < m_nPairSize; ++i) {
        DWORD* out = va_arg(ap, DWORD*);
        if (out)
            *out = walk->array->GetAt(walk->index + i);
    }
    va_end(ap);
    // Tells whether more follows, not whether this call delivered: the last tuple comes with
    // FALSE. A caller must use the values before testing the result; only a null walk gives FALSE
    // without any.
    return walk->index + m_nPairSize < walk->array->GetSize() || walk->mapPos != nullptr;
}

// The walk belongs to the caller, who must end it here even when stopping early; null is accepted.
void CMapDWORDToDWordArray::EndWalk(void* walk) { delete static_cast<Walk*>(walk); }

void*& CMapDWORDToDWordArray::operator[](void*)
{
    static void* dummy = nullptr;
    // Reset on each call, so a value written through an earlier reference isn't seen again and
    // doesn't reach the map.
    dummy = nullptr;
    return dummy;
}
