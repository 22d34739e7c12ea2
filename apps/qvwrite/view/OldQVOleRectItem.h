// CWOldQVOleRectItem: an embedded object of the older document form, whose object lives in a
// named sub-storage of the document's root storage.
#pragma once

#include "libs/qvcore/items/QVOleRectItem.h"

#include <span>
#include <string>

class CTextBody;
class GOle;

class CWOldQVOleRectItem : public CQVOleRectItem {
    DECLARE_SERIAL(CWOldQVOleRectItem)
public:
    CWOldQVOleRectItem();
    CWOldQVOleRectItem(COleDocument* pDoc, CQVOleItem* pOleItem);
    ~CWOldQVOleRectItem() override;

    // Names longer than 63 units are cut.
    void SetStorageName(LPCWSTR name);
    const char16_t* GetStorageName() const { return m_szStorageName; }

    // Opens the named sub-storage of the document's root storage and loads the object from it
    // with the item's site. Throws COleException with the failure's code (E_OUTOFMEMORY for an
    // object without IOleObject); the item then has no object.
    void LoadObjectFromStorage();
    // Takes the object's cached extent as the base size (a first extent also as the size, a
    // later one scaling a size the user chose, unless the object is active in place); FALSE
    // when there is no extent or it is the base size already.
    BOOL UpdateSizeFromExtent();

    // An embedded object's record in the text of the oldest native form, after its kind and
    // position: i16 width, i16 height (0.1 mm) and the item's storage name in 32 ANSI bytes
    // (ended by the first 0, else all 32).
    struct OldRecord {
        INT width = 0;
        INT height = 0;
        std::u16string storageName;
    };
    static constexpr size_t OldRecordSize = 36;
    // FALSE, the record untouched, for fewer than 36 bytes.
    static BOOL ParseOldRecord(std::span<const BYTE> bytes, OldRecord& record);
    // The record's object at pos of the body: an item of this class in the body's document, its
    // object loaded from the named sub-storage and its size taken from the object's extent,
    // shown by a new GOle of the record's size. Null when the object cannot be loaded: the item
    // is gone again and *pError (when given) holds the failure's code.
    static GOle* CreateFromOldRecord(const OldRecord& record, CTextBody& body, int pos, HRESULT* pError = nullptr);

private:
    char16_t m_szStorageName[64] = {};
};
