/*
 * Holds the state that drawings share and answers the interface calls on it. A point goes from
 * local coordinates to the parent's frame by m_m and on through m_base, the graphics transform
 * BeginDraw found; m_abs is the product of the two, so SetTransform, ScaleXY and SetRotationA
 * refresh it after changing m_m. FinalConstruct has to succeed first, since it creates the
 * attribute set that later calls use. Getters that hand out an interface add a reference for the
 * caller.
 */
#include "servers/qvdraw/core/DrawingImpl.h"

#include <algorithm>
#include <limits>

namespace qvdraw {

namespace {
std::atomic<LONG_PTR> g_ids{0};
} // namespace

// The atomic pre-increment gives concurrent callers different ids. The first id is 1, while a
// drawing that has not been through FinalConstruct still holds 0.
LONG_PTR NextDrawingId() { return ++g_ids; }

DrawingImpl::~DrawingImpl() = default;

HRESULT DrawingImpl::FinalConstruct()
{
    HRESULT hr = NewAttributeSet(&m_attributes);
    if (FAILED(hr))
        return hr;
    m_flipX = 0;
    m_id = NextDrawingId();
    return S_OK;
}

void DrawingImpl::FinalRelease()
{
    // Callers' references to the collection or its points outlive us safely: they answer E_FAIL.
    if (m_points) {
        // Unbind has to come first: once our reference is released, the collection may be gone.
        m_points->Unbind();
        m_points->Release();
        m_points = nullptr;
    }
    if (m_attributes)
        m_attributes->Release();
    m_attributes = nullptr;
    if (m_sink)
        m_sink->Release();
    m_sink = nullptr;
}

STDMETHODIMP DrawingImpl::GetContainer(IDrawingContainer** pp)
{
    if (!pp)
        return E_INVALIDARG;
    *pp = m_container;
    if (m_container)
        m_container->AddRef();
    return S_OK;
}

STDMETHODIMP DrawingImpl::SetContainer(IDrawingContainer* p)
{
    // Stored without a reference, so the container must outlive the drawing or be reset to null
    // before it goes.
    m_container = p;
    return S_OK;
}

STDMETHODIMP DrawingImpl::GetId(LONG_PTR* pId)
{
    if (!pId)
        return E_INVALIDARG;
    *pId = m_id;
    return S_OK;
}

STDMETHODIMP DrawingImpl::SetId(LONG_PTR Id)
{
    m_id = Id;
    return S_OK;
}

STDMETHODIMP DrawingImpl::GetAttributes(IAttributeSet** pp)
{
    if (!pp)
        return E_INVALIDARG;
    *pp = m_attributes;
    if (m_attributes)
        m_attributes->AddRef();
    return S_OK;
}

STDMETHODIMP DrawingImpl::SetAttributes(IAttributeSet* p)
{
    // The new set is counted before the old one is released; otherwise passing the set already
    // held could destroy it. Null is accepted and leaves the drawing without a set.
    if (p)
        p->AddRef();
    if (m_attributes)
        m_attributes->Release();
    m_attributes = p;
    return S_OK;
}

STDMETHODIMP DrawingImpl::GetTransform(_tagMatrix_i* m)
{
    if (!m)
        return E_INVALIDARG;
    *m = m_m;
    return S_OK;
}

STDMETHODIMP DrawingImpl::GetBaseTransform(_tagMatrix_i* m)
{
    if (!m)
        return E_INVALIDARG;
    // The caller gets the inverse of m_base, not m_base itself: the way back from the graphics
    // frame to the parent's.
    qvo::shapes::matrix_invert(m_base, *m);
    return S_OK;
}

STDMETHODIMP DrawingImpl::GetAbsTransform(_tagMatrix_i* m)
{
    if (!m)
        return E_INVALIDARG;
    *m = m_abs;
    return S_OK;
}

STDMETHODIMP DrawingImpl::SetTransform(_tagMatrix_i* m)
{
    if (!m)
        return E_INVALIDARG;
    m_m = *m;
    UpdateAbsolute();
    return S_OK;
}

STDMETHODIMP DrawingImpl::ScaleXY(float sx, float sy)
{
    _tagMatrix_i s;
    qvo::shapes::matrix_scaling(s, sx, sy);
    qvo::shapes::matrix_multiply_in_place(m_m, s);
    UpdateAbsolute();
    return S_OK;
}

STDMETHODIMP DrawingImpl::Scale(float s) { return ScaleXY(s, s); }

// Transforms all four corners, because under rotation any of them can become an extreme. With
// m_abs a shift by (5, 5), a local box from (0, 0) to (10, 4) gives (5, 5) to (15, 9). The result
// depends on the base from the last BeginDraw.
STDMETHODIMP DrawingImpl::GetOutBox(_tagAARect_i* box)
{
    if (!box)
        return E_INVALIDARG;
    const _tagAARect_i b = GetLocalBox();
    const float inf = std::numeric_limits<float>::infinity();
    qvo::shapes::frect r{inf, inf, -inf, -inf};
    for (auto [x, y] : {std::pair{b.Xmin, b.Ymin}, {b.Xmin, b.Ymax}, {b.Xmax, b.Ymax}, {b.Xmax, b.Ymin}}) {
        qvo::shapes::fpoint p{x, y};
        qvo::shapes::matrix_transform_point(p, m_abs);
        qvo::shapes::bbox_add_point(r, p);
    }
    *box = {r.x0, r.y0, r.x1, r.y1};
    return S_OK;
}

STDMETHODIMP DrawingImpl::GetBox(_tagAARect_i* box)
{
    if (!box)
        return E_INVALIDARG;
    *box = GetLocalBox();
    return S_OK;
}

// The collection is made on the first call and kept, so later calls return the same object.
// m_points holds the drawing's own reference until FinalRelease, and QueryInterface adds the
// caller's.
STDMETHODIMP DrawingImpl::GetControlPoints(IControlPoints** pp)
{
    if (!pp)
        return E_INVALIDARG;
    *pp = nullptr;
    if (!m_points) {
        ComObject<CControlPoints>* points = nullptr;
        if (FAILED(NewObject<CControlPoints>(&points)))
            return E_OUTOFMEMORY;
        points->Bind(this);
        m_points = points;
    }
    return m_points->QueryInterface(qvcom::uuid_of<IControlPoints>(), reinterpret_cast<void**>(pp));
}

STDMETHODIMP DrawingImpl::GetTextBoundingBox(_tagAARect_i* box) { return GetBox(box); }

STDMETHODIMP DrawingImpl::QueryHitPoint(_tagPoint_i* Pt, float fCloseHint, ULONG* pHitResult)
{
    if (!Pt || !pHitResult)
        return E_INVALIDARG;
    *pHitResult = 0;
    // The sink is asked first; any nonzero result from it is final and the geometry is not tested.
    if (m_sink) {
        m_sink->OnQueryHitPoint(Pt, fCloseHint, pHitResult);
        if (*pHitResult)
            return S_OK;
    }
    // The point arrives in the parent's frame, so the inverse of m_m brings it to local
    // coordinates, where the outline lies. fCloseHint is passed on unscaled and therefore counts
    // in local units.
    _tagMatrix_i inverse;
    qvo::shapes::matrix_invert(m_m, inverse);
    qvo::shapes::fpoint local{Pt->x, Pt->y};
    qvo::shapes::matrix_transform_point(local, inverse);
    CHitQuery query;
    *pHitResult = ULONG(query.Query(this, {local.x, local.y}, fCloseHint));
    return S_OK;
}

STDMETHODIMP DrawingImpl::SetRotationA(float Angle)
{
    const _tagAARect_i b = GetLocalBox();
    const float cx = (b.Xmin + b.Xmax) / 2, cy = (b.Ymin + b.Ymax) / 2;
    _tagMatrix_i r;
    qvo::shapes::matrix_rotation(r, Angle);
    // Move the centre to the origin, rotate, move it back. The product replaces m_m outright, so
    // an earlier scale or shift is lost and repeated calls do not add up.
    m_m = Product(Product(Translation(-cx, -cy), r), Translation(cx, cy));
    UpdateAbsolute();
    return S_OK;
}

// Reads the angle, in degrees from -180 to 180, from the first row of m_m alone. For M[0][0] = 0
// and M[0][1] = -1, atan2 gives -90 degrees and the result is 90.
STDMETHODIMP DrawingImpl::GetRotationA(float* pAngle)
{
    if (!pAngle)
        return E_INVALIDARG;
    *pAngle = float(-std::atan2(double(m_m.M[0][1]), double(m_m.M[0][0]))) * qvo::shapes::rad_to_deg_f;
    return S_OK;
}

STDMETHODIMP DrawingImpl::SetClientObjectSink(IClientObjectSink* pSink)
{
    // The outgoing sink hears OnDisconnect while our reference still holds it. Passing null only
    // detaches.
    if (m_sink) {
        m_sink->OnDisconnect(nullptr);
        m_sink->Release();
    }
    m_sink = pSink;
    if (m_sink) {
        m_sink->AddRef();
        m_sink->OnConnected(nullptr);
    }
    return S_OK;
}

STDMETHODIMP DrawingImpl::GetClientObjectSink(IClientObjectSink** pp)
{
    if (!pp)
        return E_INVALIDARG;
    *pp = m_sink;
    if (m_sink)
        m_sink->AddRef();
    return S_OK;
}

STDMETHODIMP DrawingImpl::get_Zorder(INT* pPos)
{
    if (!pPos)
        return E_INVALIDARG;
    *pPos = -1;
    // With no container the call still succeeds and reports -1.
    return m_container ? m_container->getZorder(m_id, pPos) : S_OK;
}

STDMETHODIMP DrawingImpl::put_Zorder(INT Pos) { return m_container ? m_container->putZorder(m_id, Pos) : S_OK; }

STDMETHODIMP DrawingImpl::put_FlipX()
{
    // Only records the flag; m_m is untouched, and a second call does not flip back.
    m_flipX = 1;
    return S_OK;
}

STDMETHODIMP DrawingImpl::put_FlipY()
{
    m_flipY = 1;
    return S_OK;
}

STDMETHODIMP DrawingImpl::get_MSAnchor(_tagAARect_i* p)
{
    if (!p)
        return E_INVALIDARG;
    *p = GetLocalBox();
    return S_OK;
}

STDMETHODIMP DrawingImpl::GetAttributtes(IUnknown** pp)
{
    if (!pp)
        return E_INVALIDARG;
    *pp = m_attributes;
    if (m_attributes)
        m_attributes->AddRef();
    return S_OK;
}

STDMETHODIMP DrawingImpl::Update()
{
    if (m_sink)
        m_sink->OnAttributesOperation(4, m_attributes);
    return S_OK;
}

STDMETHODIMP DrawingImpl::TranslateColor(DWORD dwFlags, LONG propertyId, DWORD color, DWORD* pColor)
{
    if (!pColor)
        return E_INVALIDARG;
    if (m_sink)
        return m_sink->TranslateColor(dwFlags, propertyId, color, pColor);
    *pColor = color;
    return S_OK;
}

STDMETHODIMP DrawingImpl::ManageAttributes(DWORD code, LONG_PTR, LONG_PTR, IAttributeSet* pIn, IAttributeSet** ppOut)
{
    // The high word picks the operation and the low word is ignored: 0x00020007 shifts down to 2
    // and combines pIn into the set.
    switch (code >> 16) {
    case 1:
        if (!ppOut)
            return E_INVALIDARG;
        return m_attributes->Clone(ppOut);
    case 2:
        if (!pIn)
            return E_INVALIDARG;
        return m_attributes->Combine(pIn, 0);
    default:
        return E_NOTIMPL;
    }
}

void DrawingImpl::ModifyAboutCentre(const _tagMatrix_i& a)
{
    const _tagAARect_i b = GetLocalBox();
    const float cx = (b.Xmin + b.Xmax) / 2, cy = (b.Ymin + b.Ymax) / 2;
    // Only the linear part of the old matrix survives; the new translation comes from the centring
    // alone. m_abs is not refreshed here: that takes UpdateAbsolute or the next BeginDraw.
    _tagMatrix_i l = m_m;
    qvo::shapes::matrix_clear_translation(l);
    m_m = Product(Product(Product(Translation(-cx, -cy), l), a), Translation(cx, cy));
}

void DrawingImpl::BeginDraw(IGraphics* g)
{
    m_graphics = g;
    // The order matters: m_base must be read before m_m is applied and m_abs after it. The
    // transform push and the attribute push are both still open on return, so the drawing code has
    // to pop them when it is done.
    g->PushTransform();
    g->GetTransform(&m_base);
    g->ModifyTransform(&m_m, 1);
    g->GetTransform(&m_abs);
    g->PushAttributes();
    g->SetAttributes(m_attributes);
}

void DrawingImpl::DropConnections()
{
    std::vector<ConnectionRecord> records;
    // Swapping empties m_connections before any callback runs, so an advise that calls back into
    // the drawing finds no records and cannot disturb this loop.
    records.swap(m_connections);
    for (ConnectionRecord& r : records) {
        if (r.advise)
            r.advise->OnDisconnect(r.cookie);
        OnConnectionDropped(r);
    }
}

void DrawingImpl::NotifySitesMoved()
{
    // A copy: an advise may disconnect while it is told.
    const std::vector<ConnectionRecord> records = m_connections;
    for (const ConnectionRecord& r : records) {
        if (!r.advise)
            continue;
        // SitePosition answers in local coordinates, and m_m takes the point to the parent's
        // frame: a site at (2, 3) under a shift by (10, 0) is reported as (12, 3).
        _tagPoint_i local = SitePosition(r.site);
        qvo::shapes::fpoint p{local.x, local.y};
        qvo::shapes::matrix_transform_point(p, m_m);
        _tagPoint_i pt{p.x, p.y};
        r.advise->OnSitePointChanged(&pt, r.cookie);
    }
}

} // namespace qvdraw
