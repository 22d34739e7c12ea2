// CQVMapString2Array: a string key to an array of objects; the map owns the arrays, never
// the objects in them. Entries change only through the association operations.
#pragma once

#include "libs/qvmcommon/common/QVArray.h"
#include "platform/mfc/Map.h"

class CQVMapString2Array : public CMapStringToOb {
public:
    explicit CQVMapString2Array(INT_PTR nBlockSize = 10);
    ~CQVMapString2Array() override;

    void AddAssoc(LPCTSTR key, CQVObject* pObject);
    // Removes the first occurrence; the key goes with its last object. FALSE when absent.
    BOOL RemoveAssoc(LPCTSTR key, CQVObject* pObject);
    // The map takes the array; an earlier, different array of the key is deleted.
    void SetAllAssoc(LPCTSTR key, CQVArray* pArray);
    // Null when the key is absent.
    CQVArray* GetAllAssoc(LPCTSTR key) const;
    BOOL Lookup(LPCTSTR key, CObject*& rValue) const { return CMapStringToOb::Lookup(key, rValue); }
    POSITION GetStartPosition() const { return CMapStringToOb::GetStartPosition(); }
    void GetNextAssoc(POSITION& pos, CString& key, CQVArray*& pArray) const;
    // Deletes every array (not the objects) and empties the map.
    void RemoveAll();

private:
    CObject*& operator[](LPCTSTR key);
    void SetAt(LPCTSTR key, CObject* value);
    BOOL LookupKey(LPCTSTR key, LPCTSTR& rKey) const;
    BOOL RemoveKey(LPCTSTR key);
};
