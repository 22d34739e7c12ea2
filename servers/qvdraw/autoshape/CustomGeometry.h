// Custom geometry: MS-ODRAW geometry properties that become an auto shape's outline, and the
// drawings library object with the DrawingML and VML geometry builders.
#pragma once

#include "servers/qvdraw/module/ComObject.h"
#include "servers/qvdraw/public/Drawings.h"

#include <map>
#include <memory>
#include <vector>

namespace qvdraw {

class CAutoShape;

class CCustomGeometryImpl : public ComRoot, public ICustomGeometry {
public:
    virtual ~CCustomGeometryImpl();
    HRESULT InternalQueryInterface(REFIID iid, void** pp);
    void SetOwner(CAutoShape* owner) { m_owner = owner; }

    STDMETHOD(BuildShape)(LONG reserved) override;
    STDMETHOD(HasProperty)(LONG id) override;
    STDMETHOD(SetProperty)(LONG id, LONG value) override;
    STDMETHOD(GetProperty)(LONG id, LONG* pValue) override;
    STDMETHOD(SetComplexProperty)(LONG id, LONG count, BYTE* data) override;
    STDMETHOD(GetComplexProperty)(LONG id, LONG* pCount, BYTE** ppData) override;

private:
    // A default entry is a plain value of -1 with an empty blob. Using operator[] on the map with
    // a new id inserts exactly that, so a lookup that must not add an entry has to use find.
    struct Entry {
        bool complex = false;
        std::vector<BYTE> blob;
        LONG value = -1;
    };
    // Plain back pointer without a reference: SetOwner just stores it, so the owner must outlive
    // its use here. Null until SetOwner is called.
    CAutoShape* m_owner = nullptr;
    // Holds at most one entry per id and iterates in ascending id order.
    std::map<LONG, Entry> m_properties;
};

class CDgsLibX : public ComRoot, public IDrawingsLibraryX {
public:
    virtual ~CDgsLibX();
    HRESULT InternalQueryInterface(REFIID iid, void** pp);
    STDMETHOD(version)(LONG* pVersion) override;
    STDMETHOD(create)(BSTR what, LONG size, BYTE* data, IUnknown** ppUnk) override;
};

} // namespace qvdraw
