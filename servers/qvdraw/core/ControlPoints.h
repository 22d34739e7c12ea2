// A drawing's adjust handles as automation objects: the collection and its points, which ask the
// drawing's container interface for positions.
#pragma once

#include "servers/qvdraw/module/ComObject.h"
#include "servers/qvdraw/public/Drawings.h"

#include <vector>

namespace qvdraw {

class CControlPointsContainer {
public:
    virtual HRESULT ReservedPoints() { return S_OK; }
    virtual LONG PointCount() = 0;
    virtual void GetPoint(LONG index, _tagPoint_i& point) = 0;
    virtual void SetPoint(LONG index, const _tagPoint_i& point) = 0;
    virtual LONG GetPointType(LONG index) = 0;

protected:
    ~CControlPointsContainer() = default;
};

class CControlPoints;

class CControlPoint : public ComRoot, public IControlPoint {
public:
    virtual ~CControlPoint();
    HRESULT InternalQueryInterface(REFIID iid, void** pp);
    void Bind(CControlPoints* collection, CControlPointsContainer* container, LONG index);
    // The owner is going: the point answers E_FAIL from now on.
    void Unbind() { m_container = nullptr; }

    QVDRAW_DISPATCH_IMPL(IControlPoint)
    STDMETHOD(get_Pos)(float* x, float* y) override;
    STDMETHOD(put_Pos)(float x, float y) override;
    STDMETHOD(get_Type)(INT* pType) override;

private:
    _tagPoint_i m_pos{0, 0};
    LONG m_index = -1;
    CControlPointsContainer* m_container = nullptr;
    CControlPoints* m_collection = nullptr;
};

class CControlPoints : public ComRoot, public IControlPoints {
public:
    virtual ~CControlPoints();
    HRESULT InternalQueryInterface(REFIID iid, void** pp);
    void FinalRelease();
    void Bind(CControlPointsContainer* container);
    // The owner is going: the collection and its points answer E_FAIL from now on.
    void Unbind();

    QVDRAW_DISPATCH_IMPL(IControlPoints)
    STDMETHOD(Item)(VARIANT Index, IControlPoint** ppPoint) override;
    STDMETHOD(Count)(LONG* pCount) override;
    STDMETHOD(_NewEnum)(IUnknown** ppEnum) override;

private:
    CControlPointsContainer* m_container = nullptr;
    std::vector<ComObject<CControlPoint>*> m_slots;
};

} // namespace qvdraw
