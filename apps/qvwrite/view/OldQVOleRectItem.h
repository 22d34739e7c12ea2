// CWOldQVOleRectItem: an embedded object of the older document form, whose object lives in a
// named sub-storage of the document's root storage.
#pragma once

#include "libs/qvcore/items/QVOleRectItem.h"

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

private:
    char16_t m_szStorageName[64] = {};
};
