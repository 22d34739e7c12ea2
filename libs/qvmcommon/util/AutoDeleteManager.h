// CMFAutoDeleteManager: the owner of objects and interfaces that go when qvmcommon unloads.
#pragma once

#include "platform/mfc/Array.h"

struct IUnknown;

class CMFAutoDeleteManager : public CObject {
public:
    CMFAutoDeleteManager();
    // Deletes the objects, then releases the interfaces, each in index order.
    ~CMFAutoDeleteManager() override;

    static CMFAutoDeleteManager& GetTheMFAutoDeleteManager();

    // Takes ownership unless the object is held already.
    void AddObject(CObject* pObject);
    // Forgets the object without deleting it.
    void OnAutoDelete(CObject* pObject);
    // Deletes the object when held.
    void ForseDelete(CObject* pObject);
    // Takes over one reference (no AddRef, no duplicate check).
    void AddInterface(IUnknown* pUnknown);
    // Forgets the held entry of the same COM object without releasing it.
    BOOL RemoveInterface(IUnknown* pUnknown);

private:
    INT_PTR FindObject(CObject* pObject) const;
    INT_PTR FindInterface(IUnknown* pUnknown) const;
    CObArray m_objects;
    CPtrArray m_interfaces;
};
