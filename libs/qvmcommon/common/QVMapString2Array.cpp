/*
 * Groups objects under string keys by storing one CQVArray per key in an object map. The first
 * association of a key creates its array and removing the last one deletes it, so callers deal in
 * pairs of key and object.
 */
#include "libs/qvmcommon/common/QVMapString2Array.h"

CQVMapString2Array::CQVMapString2Array(INT_PTR nBlockSize) : CMapStringToOb(nBlockSize) {}

CQVMapString2Array::~CQVMapString2Array() { RemoveAll(); }

void CQVMapString2Array::AddAssoc(LPCTSTR key, CQVObject* pObject)
{
    CObject* found = nullptr;
    if (!CMapStringToOb::Lookup(key, found)) {
        // Non-owning, so deleting this array later leaves the objects in it alive.
        found = new CQVArray(FALSE);
        CMapStringToOb::SetAt(key, found);
    }
    static_cast<CQVArray*>(found)->Add(pObject);
}

BOOL CQVMapString2Array::RemoveAssoc(LPCTSTR key, CQVObject* pObject)
{
    CObject* found = nullptr;
    if (!CMapStringToOb::Lookup(key, found))
        return FALSE;
    auto* array = static_cast<CQVArray*>(found);
    INT_PTR index = -1;
    if (!array->Find(pObject, index))
        return FALSE;
    array->RemoveAt(index);
    if (array->GetSize() == 0) {
        CMapStringToOb::RemoveKey(key);
        delete array;
    }
    return TRUE;
}

void CQVMapString2Array::SetAllAssoc(LPCTSTR key, CQVArray* pArray)
{
    CObject* found = nullptr;
    if (CMapStringToOb::Lookup(key, found)) {
        // Setting the array that is already stored must stop here, or the map would keep a pointer
        // to a deleted array.
        if (found == pArray)
            return;
        delete found;
    }
    CMapStringToOb::SetAt(key, pArray);
}

CQVArray* CQVMapString2Array::GetAllAssoc(LPCTSTR key) const
{
    CObject* found = nullptr;
    return CMapStringToOb::Lookup(key, found) ? static_cast<CQVArray*>(found) : nullptr;
}

void CQVMapString2Array::GetNextAssoc(POSITION& pos, CString& key, CQVArray*& pArray) const
{
    CObject* value = nullptr;
    CMapStringToOb::GetNextAssoc(pos, key, value);
    pArray = static_cast<CQVArray*>(value);
}

void CQVMapString2Array::RemoveAll()
{
    POSITION pos = CMapStringToOb::GetStartPosition();
    while (pos) {
        CString key;
        CObject* value = nullptr;
        // Moves pos on before the array is deleted; the entries themselves go afterwards in one
        // call.
        CMapStringToOb::GetNextAssoc(pos, key, value);
        delete value;
    }
    CMapStringToOb::RemoveAll();
}

// Hands out a scratch pointer, reset to null on each call, so a write through it does not reach
// the map.
CObject*& CQVMapString2Array::operator[](LPCTSTR)
{
    static CObject* dummy = nullptr;
    dummy = nullptr;
    return dummy;
}
void CQVMapString2Array::SetAt(LPCTSTR, CObject*) {}
BOOL CQVMapString2Array::LookupKey(LPCTSTR, LPCTSTR&) const { return FALSE; }
BOOL CQVMapString2Array::RemoveKey(LPCTSTR) { return FALSE; }
