#include "servers/qvdraw/core/ControlPoints.h"

namespace qvdraw {

CControlPoint::~CControlPoint() = default;

HRESULT CControlPoint::InternalQueryInterface(REFIID iid, void** pp)
{
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == qvcom::uuid_of<IControlPoint>())
        return Answer<IControlPoint>(this, pp);
    return E_NOINTERFACE;
}

void CControlPoint::Bind(CControlPoints* collection, CControlPointsContainer* container, LONG index)
{
    m_collection = collection;
    m_container = container;
    m_index = index;
}

STDMETHODIMP CControlPoint::get_Pos(float* x, float* y)
{
    if (!m_container)
        return E_FAIL;
    if (!x || !y)
        return E_INVALIDARG;
    m_container->GetPoint(m_index, m_pos);
    *x = m_pos.x;
    *y = m_pos.y;
    return S_OK;
}

STDMETHODIMP CControlPoint::put_Pos(float x, float y)
{
    if (!m_container)
        return E_FAIL;
    m_pos = {x, y};
    m_container->SetPoint(m_index, m_pos);
    return S_OK;
}

STDMETHODIMP CControlPoint::get_Type(INT* pType)
{
    if (!m_container)
        return E_FAIL;
    if (!pType)
        return E_INVALIDARG;
    *pType = INT(m_container->GetPointType(m_index));
    return S_OK;
}

CControlPoints::~CControlPoints() = default;

HRESULT CControlPoints::InternalQueryInterface(REFIID iid, void** pp)
{
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == qvcom::uuid_of<IControlPoints>())
        return Answer<IControlPoints>(this, pp);
    return E_NOINTERFACE;
}

void CControlPoints::FinalRelease()
{
    for (auto* p : m_slots)
        if (p) {
            p->Unbind();
            p->Release();
        }
    m_slots.clear();
}

void CControlPoints::Bind(CControlPointsContainer* container)
{
    FinalRelease();
    m_container = container;
    m_slots.resize(size_t(std::max<LONG>(0, container->PointCount())), nullptr);
}

void CControlPoints::Unbind()
{
    m_container = nullptr;
    for (auto* p : m_slots)
        if (p)
            p->Unbind();
}

STDMETHODIMP CControlPoints::Item(VARIANT Index, IControlPoint** ppPoint)
{
    if (!ppPoint)
        return E_INVALIDARG;
    *ppPoint = nullptr;
    if (Index.vt != VT_I2 || Index.iVal < 0 || size_t(Index.iVal) >= m_slots.size())
        return E_INVALIDARG;
    auto*& slot = m_slots[size_t(Index.iVal)];
    if (!slot) {
        ComObject<CControlPoint>* p = nullptr;
        HRESULT hr = NewObject<CControlPoint>(&p);
        if (FAILED(hr))
            return hr;
        p->Bind(this, m_container, Index.iVal);
        slot = p;
    }
    return slot->QueryInterface(qvcom::uuid_of<IControlPoint>(), reinterpret_cast<void**>(ppPoint));
}

STDMETHODIMP CControlPoints::Count(LONG* pCount)
{
    if (!pCount)
        return E_INVALIDARG;
    if (!m_container)
        return E_FAIL;
    const LONG n = m_container->PointCount();
    *pCount = n;
    if (n > 0 && size_t(n) > m_slots.size())
        m_slots.resize(size_t(n), nullptr);
    return S_OK;
}

STDMETHODIMP CControlPoints::_NewEnum(IUnknown** ppEnum)
{
    if (ppEnum)
        *ppEnum = nullptr;
    return E_FAIL;
}

} // namespace qvdraw
