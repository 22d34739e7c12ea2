/*
 * Keeps a connector as two end points plus a strategy object that holds the bends between them.
 * Moving, resizing and rotating make the strategy rebuild m_path, which Render draws and
 * CollectParts lends out. Route computes fresh bends, while Transform and SetHandle keep the
 * current ones, so an edit chooses between the two before BuildPath runs. Connection sites call
 * back through OnSitePointChanged and OnDisconnect, matched to an end by cookie. FinalConstruct
 * has to run before the other methods, which use m_path and m_strategy without a null check.
 */
#include "servers/qvdraw/connectors/Connector.h"

#include "servers/qvdraw/autoshape/ShapePart.h"

#include <cmath>

namespace qvdraw {

namespace {

// Scales, then shifts so the old minimum corner lands on the new one. For x from 10..110 to
// 50..250 the scale is 2, the scaled corner is 20 and the shift 30, so 110 maps to 220 + 30 = 250.
// Reversed boxes work too, because a negative width divided by a negative width is positive.
_tagMatrix_i BoxToBox(_tagAARect_i o, _tagAARect_i n)
{
    const float eps = 0.000001f, k = 0.001f;
    // A flat side is widened by a thousandth of its coordinate so the division below has a width:
    // 200..200 becomes 200..200.2.
    if (std::fabs(o.Xmax - o.Xmin) < eps)
        o.Xmax += o.Xmax * k;
    if (std::fabs(o.Ymax - o.Ymin) < eps)
        o.Ymax += o.Ymax * k;
    if (std::fabs(n.Xmax - n.Xmin) < eps)
        n.Xmax += n.Xmax * k;
    if (std::fabs(n.Ymax - n.Ymin) < eps)
        n.Ymax += n.Ymax * k;
    const float dx = o.Xmax - o.Xmin, dy = o.Ymax - o.Ymin;
    // A side lying at coordinate 0 is still flat after the widening, so its scale falls back to 1
    // instead of dividing by zero.
    const float sx = dx != 0 ? (n.Xmax - n.Xmin) / dx : 1, sy = dy != 0 ? (n.Ymax - n.Ymin) / dy : 1;
    _tagMatrix_i s;
    qvo::shapes::matrix_scaling(s, sx, sy);
    qvo::shapes::fpoint p{o.Xmin, o.Ymin};
    qvo::shapes::matrix_transform_point(p, s);
    qvo::shapes::matrix_multiply_in_place(s, Translation(n.Xmin - p.x, n.Ymin - p.y));
    return s;
}

void MapPoint(_tagPoint_i& pt, const _tagMatrix_i& m)
{
    qvo::shapes::fpoint p{pt.x, pt.y};
    qvo::shapes::matrix_transform_point(p, m);
    pt = {p.x, p.y};
}

} // namespace

CConnector::~CConnector() = default;

HRESULT CConnector::InternalQueryInterface(REFIID iid, void** pp)
{
    if (iid == IID_IUnknown || iid == qvcom::uuid_of<IDrawing>())
        return Answer<IDrawing>(this, pp);
    if (iid == qvcom::uuid_of<IConnector>())
        return Answer<IConnector>(this, pp);
    if (iid == qvcom::uuid_of<IQVAttrSupport>())
        return Answer<IQVAttrSupport>(this, pp);
    if (iid == qvcom::uuid_of<ISpecifyPropertyPages>())
        return Answer<ISpecifyPropertyPages>(this, pp);
    if (iid == qvcom::uuid_of<IConnectionAdvise>())
        return Answer<IConnectionAdvise>(this, pp);
    return E_NOINTERFACE;
}

// The path and both ends must exist before Attach, which routes and builds at once. With these
// ends the elbow bends at (0,-50) and (0,50).
HRESULT CConnector::FinalConstruct()
{
    HRESULT hr = DrawingImpl::FinalConstruct();
    if (FAILED(hr))
        return hr;
    m_path = new SSubpath(0, 0);
    m_ends[0].point = {-50, -50};
    m_ends[1].point = {50, 50};
    m_strategy = CreateConnectorStrategy(1);
    m_strategy->Attach(this);
    m_attributes->SetAttribute(443, 0);
    return S_OK;
}

void CConnector::FinalRelease()
{
    delete m_path;
    m_path = nullptr;
    // Detaching calls out to the sites. A build triggered meanwhile finds GetPath null and returns
    // early, because m_path was cleared above.
    for (ConnectorEnd& e : m_ends)
        DetachEnd(e);
    m_strategy.reset();
    DrawingImpl::FinalRelease();
}

// Clears e.site before calling Disconnect, so a callback arriving during that call no longer sees
// a site on this end. The end keeps its last point and its old cookie.
void CConnector::DetachEnd(ConnectorEnd& e)
{
    e.attached = 0;
    if (IConnectionSites* site = e.site) {
        const DWORD cookie = e.cookie;
        e.site = nullptr;
        site->Disconnect(cookie);
    }
}

// The path owns its segments, so they are deleted here before the list is emptied. The start point
// stays until BuildPath overwrites it.
void CConnector::ClearPath()
{
    for (SSegment* s : m_path->segments)
        delete s;
    m_path->segments.clear();
    m_path->closed = 0;
}

// The attribute push and pop bracket the drawing, so the connector's attributes do not leak into
// what is drawn next. Results of the graphics calls are not checked.
HRESULT CConnector::Render(IGraphics* g, bool tool)
{
    if (!g)
        return E_INVALIDARG;
    m_graphics = g;
    g->GetTransform(&m_base);
    g->GetTransform(&m_abs);
    g->PushAttributes();
    g->SetAttributes(m_attributes);
    g->ClearPath();
    g->AddPath(nullptr);
    SendSubpath(g, *m_path, false);
    tool ? g->ToolDraw() : g->Draw();
    g->ClearPath();
    g->PopAttributes();
    return S_OK;
}

// Indices 0 and 1 are the ends and higher ones are strategy handles shifted by two, so index 3 is
// handle 1.
void CConnector::GetPoint(LONG index, _tagPoint_i& point)
{
    if (index == 0 || index == 1)
        point = m_ends[index].point;
    else
        m_strategy->GetHandle(index - 2, point);
}

void CConnector::SetPoint(LONG index, const _tagPoint_i& point)
{
    if (index == 0 || index == 1)
        MoveEnd(index, point);
    else if (index >= 2)
        MoveHandle(index - 2, point);
}

LONG CConnector::GetPointType(LONG index)
{
    if (index == 0 || index == 1)
        return m_ends[index].attached ? 5 : 4;
    LONG type = 1;
    m_strategy->GetHandleType(index - 2, &type);
    return type;
}

void CConnector::CollectParts(std::vector<SSubpath*>& list)
{
    // Written again on each collection, as in FinalConstruct, before the path is handed out. The
    // list only borrows m_path; the connector still deletes it.
    m_attributes->SetAttribute(443, 0);
    list.push_back(m_path);
}

// Moving an attached end whose partner is free carries the whole connector along, bends included.
// Moving it from (0,0) to (10,5) takes a free end at (100,40) to (110,45). In the other cases just
// this end moves and the route is computed afresh, which drops hand-placed bends.
void CConnector::MoveEnd(LONG i, _tagPoint_i p)
{
    ConnectorEnd& end = m_ends[i];
    ConnectorEnd& other = m_ends[1 - i];
    if (end.attached && !other.attached) {
        // The offset has to be taken before end.point is overwritten below.
        const _tagMatrix_i t = Translation(p.x - end.point.x, p.y - end.point.y);
        m_strategy->Transform(t);
        MapPoint(other.point, t);
        end.point = p;
        m_strategy->BuildPath();
        return;
    }
    end.point = p;
    m_strategy->Route();
    m_strategy->BuildPath();
}

// Rebuilds without Route, since routing would replace the bend that was just dragged.
void CConnector::MoveHandle(LONG i, _tagPoint_i p)
{
    m_strategy->SetHandle(i, p);
    m_strategy->BuildPath();
}

STDMETHODIMP CConnector::GetNaturalInterface(IUnknown** pp)
{
    if (pp)
        *pp = nullptr;
    return S_FALSE;
}

STDMETHODIMP CConnector::GetType(LONG_PTR* pType)
{
    if (!pType)
        return E_INVALIDARG;
    *pType = 5;
    return S_OK;
}

STDMETHODIMP CConnector::GetBox(_tagAARect_i* box)
{
    if (!box)
        return E_INVALIDARG;
    *box = EndBox();
    return S_OK;
}

// Ends and bends go through the same matrix and nothing is rerouted, so hand-placed bends keep
// their relative position in the new box.
STDMETHODIMP CConnector::SetBox(_tagAARect_i* box)
{
    if (!box)
        return E_INVALIDARG;
    m_cached = EndBox();
    const _tagMatrix_i m = BoxToBox(m_cached, *box);
    MapPoint(m_ends[0].point, m);
    MapPoint(m_ends[1].point, m);
    m_cached = *box;
    m_strategy->Transform(m);
    m_strategy->BuildPath();
    return S_OK;
}

// Turns the points themselves about the centre of the end box. No angle is stored here, so a
// second call adds to the first.
STDMETHODIMP CConnector::SetRotationA(float Angle)
{
    const _tagAARect_i b = EndBox();
    const float cx = (b.Xmin + b.Xmax) / 2, cy = (b.Ymin + b.Ymax) / 2;
    // Moves the centre to the origin, rotates, then moves it back; another order would swing the
    // connector around the origin.
    _tagMatrix_i m = Translation(-cx, -cy);
    _tagMatrix_i r;
    qvo::shapes::matrix_rotation(r, Angle);
    qvo::shapes::matrix_multiply_in_place(m, r);
    qvo::shapes::matrix_multiply_in_place(m, Translation(cx, cy));
    MapPoint(m_ends[0].point, m);
    MapPoint(m_ends[1].point, m);
    m_cached = EndBox();
    m_strategy->Transform(m);
    m_strategy->BuildPath();
    return S_OK;
}

// The flags are compared as whole values, not bits. Value 1 copies the cached box into the ends,
// which is how a swap made by put_FlipX or put_FlipY reaches them; the path is not rebuilt here.
STDMETHODIMP CConnector::DoAttributeSet(DWORD dwFlags, IAttributeSet** ppSet)
{
    if (dwFlags == 2 && ppSet)
        return m_attributes->Clone(ppSet);
    if (dwFlags == 1) {
        m_ends[0].point = {m_cached.Xmin, m_cached.Ymin};
        m_ends[1].point = {m_cached.Xmax, m_cached.Ymax};
    }
    return S_OK;
}

STDMETHODIMP CConnector::get_ShapeType(LONG* pVal)
{
    if (!pVal)
        return E_INVALIDARG;
    // Elbow and curved values grow with the handle count: three bends give two handles, so an
    // elbow reports 35 and a curve 39.
    const LONG kind = m_strategy->GetKind(), h = m_strategy->GetHandleCount();
    *pVal = kind == 0 ? 32 : kind == 2 ? 37 + h : 33 + h;
    return S_OK;
}

// Only the kind is taken from the value; the number of bends still comes from routing. S_FALSE
// reports that the strategy was replaced, S_OK that the kind already matched.
STDMETHODIMP CConnector::put_ShapeType(LONG Val)
{
    const LONG kind = Val == 32 ? 0 : (Val >= 37 && Val <= 40) ? 2 : 1;
    if (kind == m_strategy->GetKind())
        return S_OK;
    Replace(kind);
    return S_FALSE;
}

// Answers through the result code: S_OK means the start lies right of the end. It also refreshes
// m_cached, the box that put_FlipX swaps.
STDMETHODIMP CConnector::get_FlipX()
{
    m_cached = EndBox();
    return m_ends[0].point.x > m_ends[1].point.x ? S_OK : S_FALSE;
}

STDMETHODIMP CConnector::get_FlipY()
{
    m_cached = EndBox();
    return m_ends[0].point.y > m_ends[1].point.y ? S_OK : S_FALSE;
}

STDMETHODIMP CConnector::put_FlipX()
{
    std::swap(m_cached.Xmin, m_cached.Xmax);
    return S_OK;
}

STDMETHODIMP CConnector::put_FlipY()
{
    std::swap(m_cached.Ymin, m_cached.Ymax);
    return S_OK;
}

STDMETHODIMP CConnector::Clone(IDrawing** ppNew)
{
    if (!ppNew)
        return E_INVALIDARG;
    *ppNew = nullptr;
    ComObject<CConnector>* copy = nullptr;
    HRESULT hr = NewObject<CConnector>(&copy);
    if (FAILED(hr))
        return hr;
    IAttributeSet* set = nullptr;
    // If cloning the attributes fails, the copy keeps the ones it was constructed with.
    if (SUCCEEDED(m_attributes->Clone(&set))) {
        copy->DrawingImpl::SetAttributes(set);
        set->Release();
    }
    m_cached = EndBox();
    copy->m_cached = m_cached;
    // Must come before the path is replaced, because switching kind routes and rebuilds the copy's
    // own path.
    copy->put_Type(m_strategy->GetKind());
    delete copy->m_path;
    copy->m_path = CopySubpath(*m_path);
    copy->m_ends[0].point = m_ends[0].point;
    copy->m_ends[1].point = m_ends[1].point;
    // QueryInterface takes the caller's reference and the Release below drops the creation
    // reference, so a failed query also frees the copy.
    hr = copy->QueryInterface(qvcom::uuid_of<IDrawing>(), reinterpret_cast<void**>(ppNew));
    static_cast<IDrawing*>(copy)->Release();
    return hr;
}

// The old strategy goes away together with its bends; Attach then routes from the current ends.
void CConnector::Replace(LONG kind)
{
    m_strategy = CreateConnectorStrategy(kind);
    m_strategy->Attach(this);
}

// Detaches the old site first, so it is told before its cookie is overwritten. A null site leaves
// the end at its present point.
STDMETHODIMP CConnector::Connect(LONG Id, LONG Idsite, IConnectionSites* lpCS, DWORD dwCookie)
{
    if (Id != 0 && Id != 1)
        return S_FALSE;
    ConnectorEnd& e = m_ends[Id];
    DetachEnd(e);
    e.cookie = dwCookie;
    e.site = lpCS;
    e.siteId = Idsite;
    if (lpCS)
        lpCS->GetSitePoint(Idsite, &e.point);
    // Has to be set before Route, which picks its method from the attached flags of both ends.
    e.attached = 1;
    m_strategy->Route();
    m_strategy->BuildPath();
    return S_OK;
}

STDMETHODIMP CConnector::Disconnect(LONG Id)
{
    if (Id != 0 && Id != 1)
        return S_OK;
    DetachEnd(m_ends[Id]);
    return S_OK;
}

STDMETHODIMP CConnector::put_Type(LONG Type)
{
    if (Type == m_strategy->GetKind())
        return S_OK;
    Replace(Type);
    return S_OK;
}

STDMETHODIMP CConnector::get_Type(LONG* lpType)
{
    if (!lpType)
        return E_INVALIDARG;
    *lpType = m_strategy->GetKind();
    return S_OK;
}

STDMETHODIMP CConnector::GetPoint(LONG Id, _tagPoint_i* Pt)
{
    if (!Pt || (Id != 0 && Id != 1))
        return E_INVALIDARG;
    *Pt = m_ends[Id].point;
    return S_OK;
}

// Detaching first makes MoveEnd take its rerouting branch, so the other end stays where it is.
STDMETHODIMP CConnector::SetPoint(LONG Id, _tagPoint_i* Pt)
{
    if (!Pt || (Id != 0 && Id != 1))
        return E_INVALIDARG;
    DetachEnd(m_ends[Id]);
    MoveEnd(Id, *Pt);
    return S_OK;
}

STDMETHODIMP CConnector::GetConnectionStatus(LONG Id, ULONG* pVal)
{
    if (!pVal || (Id != 0 && Id != 1))
        return E_INVALIDARG;
    *pVal = m_ends[Id].attached ? 1 : 0;
    return m_ends[Id].attached ? S_OK : S_FALSE;
}

// On S_OK the caller owns a reference to the shape and must release it. A site that is no drawing
// gives S_FALSE.
STDMETHODIMP CConnector::GetConnectionShape(LONG Id, IDrawing** ppShape)
{
    if (!ppShape || (Id != 0 && Id != 1))
        return E_INVALIDARG;
    *ppShape = nullptr;
    if (!m_ends[Id].site)
        return S_FALSE;
    return SUCCEEDED(m_ends[Id].site->QueryInterface(qvcom::uuid_of<IDrawing>(), reinterpret_cast<void**>(ppShape)))
               ? S_OK
               : S_FALSE;
}

STDMETHODIMP CConnector::GetConnectionSiteId(LONG Id, LONG* pVal)
{
    if (!pVal || (Id != 0 && Id != 1))
        return E_INVALIDARG;
    *pVal = m_ends[Id].attached ? m_ends[Id].siteId : -1;
    return m_ends[Id].attached ? S_OK : S_FALSE;
}

STDMETHODIMP CConnector::OnSitePointChanged(_tagPoint_i* Pt, DWORD dwCookie)
{
    if (!Pt)
        return E_INVALIDARG;
    // The site is tested as well because DetachEnd leaves the old cookie behind. Both ends move if
    // both carry this cookie.
    for (LONG i = 0; i < 2; ++i)
        if (m_ends[i].cookie == dwCookie && m_ends[i].site)
            MoveEnd(i, *Pt);
    return S_OK;
}

STDMETHODIMP CConnector::OnDisconnect(DWORD dwCookie)
{
    for (ConnectorEnd& e : m_ends)
        if (e.cookie == dwCookie) {
            // The site itself is ending the link, so it is not called back. Overwriting the cookie
            // stops later notifications with the old value from matching.
            e.site = nullptr;
            e.cookie = 0xFFFFFFFFu;
        }
    return S_OK;
}

STDMETHODIMP CConnector::GetPages(CAUUID* pPages)
{
    if (!pPages)
        return E_POINTER;
    pPages->cElems = 0;
    pPages->pElems = nullptr;
    return S_OK;
}

} // namespace qvdraw
