/*
 * Draws and edits a shape whose geometry lives in an exchangeable strategy object, while the shape
 * itself holds the box, the transforms, the attributes and the connections. Drawing, path, site
 * and handle calls are passed to the strategy, and the shape hands it the box again after adjust
 * values change. A new shape type, or a geometry built by the aggregated custom geometry object,
 * goes through Install, which swaps the strategy and drops the connections. FinalConstruct must
 * have succeeded before the other calls, because they use m_strategy without a check.
 */
#include "servers/qvdraw/autoshape/AutoShape.h"

#include "platform/com/ObjBase.h"
#include "servers/qvdraw/autoshape/CustomGeometry.h"
#include "servers/qvdraw/autoshape/VmlStrategy.h"
#include "servers/qvdraw/core/EnumSiteConnections.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace qvdraw {

namespace {

// GetPages copies this table into a block of the same size, so a page added here needs no other
// change.
constexpr GUID kPages[] = {
    qvcom::ParseGuidLiteral("93AC49FE-71C3-467D-A654-64A95F7D8337"),
    qvcom::ParseGuidLiteral("4BE2278F-C41D-42BA-966E-711026326FE1"),
    qvcom::ParseGuidLiteral("1D6BC7C0-0972-44F7-A6F3-8BDC389A18CD"),
    qvcom::ParseGuidLiteral("8AA9810E-65F5-4AAC-87D9-353E527C3E93"),
    qvcom::ParseGuidLiteral("9F933F30-3310-455D-B3AA-36D9344EA29E"),
    qvcom::ParseGuidLiteral("0464289A-6DAF-434B-B5C3-56193BB48450"),
    qvcom::ParseGuidLiteral("169C591C-036D-4971-B83C-02F18D8DFC5A"),
    qvcom::ParseGuidLiteral("4835A737-FBAC-4C6A-BB0E-521FAB375BCF"),
    qvcom::ParseGuidLiteral("A214C2FA-CBB1-4DF1-875D-F23D5857AF15"),
};

} // namespace

CAutoShape::~CAutoShape() = default;

// IUnknown and IDrawing share one branch, so a query for IUnknown gives the same pointer each
// time, as COM identity demands.
HRESULT CAutoShape::InternalQueryInterface(REFIID iid, void** pp)
{
    if (iid == qvcom::uuid_of<IDrawingPathData>())
        return Answer<IDrawingPathData>(this, pp);
    if (iid == IID_IUnknown || iid == qvcom::uuid_of<IDrawing>())
        return Answer<IDrawing>(this, pp);
    if (iid == qvcom::uuid_of<IQVAttrSupport>())
        return Answer<IQVAttrSupport>(this, pp);
    if (iid == qvcom::uuid_of<ISpecifyPropertyPages>())
        return Answer<ISpecifyPropertyPages>(this, pp);
    if (iid == qvcom::uuid_of<IConnectionSites>())
        return Answer<IConnectionSites>(this, pp);
    if (iid == qvcom::uuid_of<ISupportErrorInfo>())
        return Answer<ISupportErrorInfo>(this, pp);
    if (iid == qvcom::uuid_of<I_attributes_management>())
        return Answer<I_attributes_management>(this, pp);
    if (iid == qvcom::uuid_of<IDrawingCtrls>())
        return Answer<IDrawingCtrls>(this, pp);
    if (iid == qvcom::uuid_of<IDrawingsLibraryE>())
        return Answer<IDrawingsLibraryE>(this, pp);
    // The custom geometry is a separate aggregated object; as long as m_geometry is null the
    // answer is E_NOINTERFACE.
    if (iid == qvcom::uuid_of<ICustomGeometry>() && m_geometry) {
        // The aggregate hands out its interface with a reference; the frame adds one more.
        HRESULT hr = m_geometry->QueryInterface(iid, pp);
        if (SUCCEEDED(hr))
            static_cast<IUnknown*>(*pp)->Release();
        return hr;
    }
    return E_NOINTERFACE;
}

HRESULT CAutoShape::FinalConstruct()
{
    HRESULT hr = DrawingImpl::FinalConstruct();
    if (FAILED(hr))
        return hr;
    m_box = {0, 0, 0.9f, 0.9f};
    m_type = -1;
    // A new shape has type -1 and the rectangle strategy, so there is a strategy to draw and query
    // before put_ShapeType is ever called.
    m_strategy = CreateRectStrategy();
    m_strategy->SetOwner(this);
    // The shape is the outer object of this aggregate. m_geometry holds the inner unknown, which
    // keeps its own reference count; a reference to the outer side would count on the shape itself
    // and keep it alive for ever.
    auto* geometry = new (std::nothrow) AggObject<CCustomGeometryImpl>(static_cast<IDrawing*>(this));
    if (!geometry)
        return E_OUTOFMEMORY;
    m_geometry = geometry->InnerUnknown();
    m_geometry->AddRef();
    geometry->SetOwner(this);
    return S_OK;
}

void CAutoShape::FinalRelease()
{
    // The sink is released and cleared first, so nothing after this point can reach it through
    // m_sink. The base class comes last because the steps before it still use its members.
    if (m_sink)
        m_sink->Release();
    m_sink = nullptr;
    DropConnections();
    m_strategy.reset();
    if (m_geometry)
        m_geometry->Release();
    m_geometry = nullptr;
    DrawingImpl::FinalRelease();
}

// Swaps in a new strategy, which must not be null: put_ShapeType and BuildShape check theirs
// before they get here. Connections are dropped because their site ids count the sites of the old
// strategy. The new one learns its owner before its box, so SetBox may already ask the owner for
// attributes or transforms. m_type is left to the caller.
void CAutoShape::Install(std::unique_ptr<CAutoShapeStrategy> strategy)
{
    m_strategy.reset();
    DropConnections();
    m_strategy = std::move(strategy);
    m_strategy->SetOwner(this);
    m_strategy->SetBox(m_box);
}

void CAutoShape::SetStrategy(std::unique_ptr<CAutoShapeStrategy> strategy) { Install(std::move(strategy)); }

void CAutoShape::SetCustomStrategy(std::unique_ptr<CAutoShapeStrategy> strategy)
{
    Install(std::move(strategy));
    // Type 100 marks a custom geometry. A later put_ShapeType with the former preset number then
    // differs from m_type and really brings the preset back.
    m_type = 100;
}

STDMETHODIMP CAutoShape::comeon(IUnknown** ppUnk)
{
    if (!ppUnk)
        return E_INVALIDARG;
    return CreateInstance<CDgsLibX>(nullptr, IID_IUnknown, reinterpret_cast<void**>(ppUnk));
}

STDMETHODIMP CAutoShape::Draw(IGraphics* g)
{
    if (!g)
        return E_INVALIDARG;
    m_graphics = g;
    g->PushTransform();
    // m_base is the context's transform without the shape's own matrix, and m_abs below is the one
    // with it. GetPoint and SetPoint map handles through m_abs.
    g->GetTransform(&m_base);
    // The mirror signs go into a copy, so m_m stays free of them. A box with Xmin 10 and Xmax 2
    // puts -1 in the first row and a box in normal order puts 1.
    _tagMatrix_i copy = m_m;
    copy.M[0][2] = m_box.Xmax < m_box.Xmin ? -1.0f : 1.0f;
    copy.M[1][2] = m_box.Ymax < m_box.Ymin ? -1.0f : 1.0f;
    g->ModifyTransform(&copy, 1);
    g->GetTransform(&m_abs);
    g->PushAttributes();
    g->SetAttributes(m_attributes);
    // The path is cleared before and after the strategy draws, so no earlier outline joins this
    // one and none is left for the next drawing.
    g->ClearPath();
    if (m_sink)
        m_sink->OnDrawHook(0, g, m_attributes);
    m_strategy->Draw(g);
    if (m_sink)
        m_sink->OnDrawHook(1, g, m_attributes);
    g->ClearPath();
    g->PopAttributes();
    g->PopTransform();
    // Hook stages 0 and 1 run with the shape's transform and attributes in force. OnDraw and stage
    // 2 come after both pops, in the state the caller's context had on entry.
    if (m_sink) {
        m_sink->OnDraw(g);
        m_sink->OnDrawHook(2, g, m_attributes);
    }
    return S_OK;
}

STDMETHODIMP CAutoShape::ToolDraw(IGraphics* g)
{
    if (!g)
        return E_INVALIDARG;
    // BeginDraw has to leave one transform and one attribute state pushed, since the two pops
    // below take them off again.
    BeginDraw(g);
    g->ClearPath();
    m_strategy->ToolDraw(g);
    g->ClearPath();
    g->PopAttributes();
    g->PopTransform();
    // The loop runs over a copy because a listener may connect or disconnect from within
    // OnToolDraw, which would invalidate iterators into m_connections.
    const std::vector<ConnectionRecord> records = m_connections;
    for (const ConnectionRecord& r : records)
        if (r.advise)
            r.advise->OnToolDraw(g);
    return S_OK;
}

STDMETHODIMP CAutoShape::GetNaturalInterface(IUnknown** pp)
{
    if (pp)
        *pp = nullptr;
    return S_FALSE;
}

STDMETHODIMP CAutoShape::SetAttributes(IAttributeSet* p)
{
    DrawingImpl::SetAttributes(p);
    // The strategy is told after the base class has handled the new set, so that it can read the
    // new values through its owner.
    m_strategy->OnAttributesChanged();
    return S_OK;
}

STDMETHODIMP CAutoShape::GetType(LONG_PTR* pType)
{
    if (!pType)
        return E_INVALIDARG;
    // A sink, when present, decides the type alone; 3 is the answer of a shape without one.
    if (m_sink)
        return m_sink->GetType(pType);
    *pType = 3;
    return S_OK;
}

STDMETHODIMP CAutoShape::ModifyTransform(_tagMatrix_i* m, LONG)
{
    if (!m)
        return E_INVALIDARG;
    // The second argument is ignored: the change is applied about the centre in either case. The
    // absolute matrix is updated before sites and sink are notified, so that listeners who ask for
    // positions in return get current ones.
    ModifyAboutCentre(*m);
    UpdateAbsolute();
    NotifySitesMoved();
    if (m_sink)
        m_sink->OnSetTransform();
    return S_OK;
}

STDMETHODIMP CAutoShape::SetBox(_tagAARect_i* box)
{
    if (!box)
        return E_INVALIDARG;
    // Sums how far the four edges move, and must be taken before m_box is overwritten. Moving a
    // box by 5 along X shifts two edges and gives 10, well over the 0.1 that makes the strategy
    // take the box again.
    const float d = std::fabs(box->Ymin - m_box.Ymin) + std::fabs(box->Xmin - m_box.Xmin) +
                    std::fabs(box->Xmax - m_box.Xmax) + std::fabs(box->Ymax - m_box.Ymax);
    m_box = *box;
    ModifyAboutCentre(Identity());
    UpdateAbsolute();
    if (d > 0.1f)
        m_strategy->SetBox(m_box);
    NotifySitesMoved();
    if (m_sink)
        m_sink->OnSetBox();
    return S_OK;
}

STDMETHODIMP CAutoShape::DoAttributeSet(DWORD dwFlags, IAttributeSet** ppSet)
{
    // Only the low byte selects the operation; a value without a case succeeds and does nothing.
    switch (dwFlags & 0xFF) {
    case 1: {
        // Adjust value n is kept as attribute 327 + n, so three values are read from 329, 328 and
        // 327. An attribute that does not answer S_OK leaves the strategy's value as it was.
        for (LONG n = m_strategy->GetAdjustCount() - 1; n >= 0; --n) {
            LONG_PTR v = 0;
            if (m_attributes && m_attributes->GetAttribute1(327 + n, &v) == S_OK)
                m_strategy->SetAdjustInt(n, LONG(v));
        }
        // The box is set again after the loop so that the strategy sees it together with all the
        // new adjust values.
        m_strategy->SetBox(m_box);
        if (m_sink)
            m_sink->OnAttributesOperation(1, m_attributes);
        return S_OK;
    }
    case 2: {
        if (!ppSet)
            return E_INVALIDARG;
        *ppSet = nullptr;
        // Builds a separate set for the caller, who receives its reference; m_attributes is only
        // read.
        IAttributeSet* set = nullptr;
        HRESULT hr = NewAttributeSet(&set);
        if (FAILED(hr))
            return hr;
        if (m_attributes) {
            set->Combine(m_attributes, 0);
            IAttributeSet* parent = nullptr;
            m_attributes->GetParentSet(&parent);
            set->SetParentSet(parent);
        }
        // Written after Combine, so the strategy's present adjust values stand in the result even
        // where m_attributes holds older ones.
        for (LONG n = m_strategy->GetAdjustCount() - 1; n >= 0; --n)
            set->SetAttribute(327 + n, m_strategy->GetAdjustInt(n));
        if (m_sink)
            m_sink->OnAttributesOperation(2, set);
        *ppSet = set;
        return S_OK;
    }
    case 8:
        if (m_sink)
            m_sink->OnAttributesOperation(8, m_attributes);
        return S_OK;
    default:
        return S_OK;
    }
}

STDMETHODIMP CAutoShape::get_ShapeType(LONG* pVal)
{
    if (!pVal)
        return E_INVALIDARG;
    *pVal = m_type;
    return S_OK;
}

STDMETHODIMP CAutoShape::put_ShapeType(LONG Val)
{
    if (Val == m_type)
        return S_OK;
    // The new strategy is made before the old one is touched, so a failure leaves the shape as it
    // was.
    std::unique_ptr<CAutoShapeStrategy> s = CreateStrategy(Val);
    if (!s)
        return E_OUTOFMEMORY;
    Install(std::move(s));
    m_type = Val;
    return S_OK;
}

// The answer is the return code: S_OK for mirrored, S_FALSE for not. A mirrored box is stored with
// its edges swapped, so m_box must not be normalised.
STDMETHODIMP CAutoShape::get_FlipX() { return m_box.Xmin > m_box.Xmax ? S_OK : S_FALSE; }
STDMETHODIMP CAutoShape::get_FlipY() { return m_box.Ymin > m_box.Ymax ? S_OK : S_FALSE; }

STDMETHODIMP CAutoShape::get_MSAnchor(_tagAARect_i* p)
{
    if (!p)
        return E_INVALIDARG;
    // The rotation in degrees, from -180 to 180, read from the first row of the matrix.
    const float a = float(std::atan2(double(m_m.M[0][1]), double(m_m.M[0][0]))) * qvo::shapes::rad_to_deg_f;
    const _tagAARect_i b = m_box;
    if ((a > 45 && a < 135) || (a > -135 && a < -45)) {
        // Nearer to a quarter turn the box is given with width and height exchanged about its
        // centre. A box from (0, 0) to (10, 4) has centre (5, 2) and becomes (3, -3) to (7, 7). At
        // exactly 45 degrees the box stays as it is.
        const float cx = (b.Xmin + b.Xmax) / 2, cy = (b.Ymin + b.Ymax) / 2;
        *p = {cx + (b.Ymin - cy), cy + (b.Xmin - cx), cx + (b.Ymax - cy), cy + (b.Xmax - cx)};
    } else {
        *p = b;
    }
    return S_OK;
}

STDMETHODIMP CAutoShape::GetTextBoundingBox(_tagAARect_i* box)
{
    if (!box)
        return E_INVALIDARG;
    *box = m_box;
    if (m_strategy->GetTextRect(*box))
        return S_OK;
    // A hand-coded kind keeps its text where its type's preset puts it, with the same adjust
    // values; a type without a preset (a custom geometry, a text box) gives the whole box.
    if (m_type != m_textType) {
        // The type is remembered even when no preset is found, so the lookup runs once per change
        // of type and a null m_textStrategy is itself a cached answer.
        m_textType = m_type;
        m_textStrategy.reset();
        if (m_type != 100 && PresetOfShapeType(m_type))
            m_textStrategy = CreateDefinitionStrategy(m_type);
    }
    if (!m_textStrategy)
        return S_OK;
    // Adjust values are copied on each call because they can change while the type stays. The
    // smaller count keeps the index valid for both strategies.
    const LONG n = std::min(m_strategy->GetAdjustCount(), m_textStrategy->GetAdjustCount());
    for (LONG i = 0; i < n; ++i)
        m_textStrategy->SetAdjustInt(i, m_strategy->GetAdjustInt(i));
    m_textStrategy->SetBox(m_box);
    // A failed call may have altered the rectangle, so the whole box is put back.
    if (!m_textStrategy->GetTextRect(*box))
        *box = m_box;
    return S_OK;
}

STDMETHODIMP CAutoShape::Clone(IDrawing** ppNew)
{
    if (!ppNew)
        return E_INVALIDARG;
    *ppNew = nullptr;
    ComObject<CAutoShape>* copy = nullptr;
    HRESULT hr = NewObject<CAutoShape>(&copy);
    if (FAILED(hr))
        return hr;
    copy->m_box = m_box;
    copy->m_m = m_m;
    copy->m_abs = m_abs;
    copy->m_base = m_base;
    if (m_attributes) {
        IAttributeSet* set = nullptr;
        if (SUCCEEDED(m_attributes->Clone(&set))) {
            // The base version is called directly, which skips the strategy notice; the copy's
            // strategy gets its values further down. The reference that Clone returned is then
            // given up.
            copy->DrawingImpl::SetAttributes(set);
            set->Release();
        }
    }
    // Replaces the copy's strategy, so adjust values and box have to follow it. For type -1 it
    // returns at once and the copy keeps its initial rectangle.
    copy->put_ShapeType(m_type);
    for (LONG n = m_strategy->GetAdjustCount() - 1; n >= 0; --n)
        copy->m_strategy->SetAdjustInt(n, m_strategy->GetAdjustInt(n));
    copy->m_strategy->SetBox(copy->m_box);
    hr = copy->QueryInterface(qvcom::uuid_of<IDrawing>(), reinterpret_cast<void**>(ppNew));
    // Drops the reference from creation. After a successful query the caller's is the only one
    // left; after a failed one the copy is destroyed here.
    copy->Release();
    return hr;
}

STDMETHODIMP CAutoShape::GetPathData(BYTE** ppData)
{
    if (!ppData)
        return E_INVALIDARG;
    // The strategy writes into the builder, and a null block from Finish becomes E_FAIL.
    DrawingPathDataBuilder builder;
    m_strategy->WritePathData(builder);
    *ppData = builder.Finish();
    return *ppData ? S_OK : E_FAIL;
}

STDMETHODIMP CAutoShape::GetPages(CAUUID* pPages)
{
    if (!pPages)
        return E_POINTER;
    pPages->cElems = 0;
    pPages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof kPages));
    if (!pPages->pElems)
        return E_OUTOFMEMORY;
    // Null and repeated ids are left out, and cElems counts those written, so it may end below the
    // capacity of the block. The caller frees the block with CoTaskMemFree.
    for (const GUID& id : kPages) {
        bool seen = id == GUID{};
        for (ULONG i = 0; i < pPages->cElems && !seen; ++i)
            seen = pPages->pElems[i] == id;
        if (!seen)
            pPages->pElems[pPages->cElems++] = id;
    }
    return S_OK;
}

STDMETHODIMP CAutoShape::Count(LONG* pVal)
{
    if (!pVal)
        return E_INVALIDARG;
    *pVal = m_strategy->GetSiteCount();
    return S_OK;
}

STDMETHODIMP CAutoShape::GetSitePoint(LONG Id, _tagPoint_i* Pt)
{
    if (!Pt)
        return E_INVALIDARG;
    // The site is mapped with the shape's own matrix m_m, not with m_abs, so the result does not
    // include the context's transform.
    _tagPoint_i s = m_strategy->GetSite(Id);
    qvo::shapes::fpoint p{s.x, s.y};
    qvo::shapes::matrix_transform_point(p, m_m);
    *Pt = {p.x, p.y};
    return S_OK;
}

STDMETHODIMP CAutoShape::Connect(LONG Id, IConnectionAdvise* lpCA, DWORD* dwCookie)
{
    if (!dwCookie)
        return E_INVALIDARG;
    ConnectionRecord r{Id, lpCA, NextConnectionCookie()};
    m_connections.push_back(r);
    *dwCookie = r.cookie;
    return S_OK;
}

STDMETHODIMP CAutoShape::Disconnect(DWORD dwCookie)
{
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if (it->cookie != dwCookie)
            continue;
        // The record is copied and erased before the listener is called, since OnDisconnect may
        // change m_connections. An unknown cookie is no error and also ends in S_OK.
        ConnectionRecord r = *it;
        m_connections.erase(it);
        if (r.advise)
            r.advise->OnDisconnect(dwCookie);
        break;
    }
    return S_OK;
}

STDMETHODIMP CAutoShape::EnumConnections(LONG SiteId, IEnumSiteConnections** ppEnum)
{
    return NewSiteEnumerator(SiteId, &m_connections, static_cast<IDrawing*>(this), ppEnum);
}

STDMETHODIMP CAutoShape::InterfaceSupportsErrorInfo(REFIID riid)
{
    return riid == qvcom::uuid_of<IAttributeSet>() || riid == qvcom::uuid_of<IAttributeSetInternal>() ? S_OK
                                                                                                        : S_FALSE;
}

STDMETHODIMP CAutoShape::GetCtrlCount(LONG* pCount)
{
    if (!pCount)
        return E_INVALIDARG;
    *pCount = m_strategy->GetHandleCount();
    return S_OK;
}

STDMETHODIMP CAutoShape::GetCtrlPos(LONG index, LONG, double* x, double* y)
{
    if (!x || !y)
        return E_INVALIDARG;
    _tagPoint_i p = m_strategy->GetHandle(index);
    *x = p.x;
    *y = p.y;
    return S_OK;
}

STDMETHODIMP CAutoShape::SetCtrlPos(LONG index, LONG, double x, double y)
{
    // The index is checked against the handle count first. Positions here are in the shape's local
    // coordinates, as in GetCtrlPos; SetPoint takes absolute ones.
    if (index < 0 || index >= m_strategy->GetHandleCount())
        return E_INVALIDARG;
    m_strategy->SetHandle({float(x), float(y)}, index);
    ApplyHandleMove();
    return S_OK;
}

void CAutoShape::GetPoint(LONG index, _tagPoint_i& point)
{
    _tagPoint_i h = m_strategy->GetHandle(index);
    qvo::shapes::fpoint p{h.x, h.y};
    qvo::shapes::matrix_transform_point(p, m_abs);
    point = {p.x, p.y};
}

void CAutoShape::SetPoint(LONG index, const _tagPoint_i& point)
{
    // The reverse of GetPoint: the absolute position is taken back through the inverse of m_abs,
    // because the strategy keeps its handles in local coordinates.
    _tagMatrix_i inverse;
    qvo::shapes::matrix_invert(m_abs, inverse);
    qvo::shapes::fpoint p{point.x, point.y};
    qvo::shapes::fpoint local;
    qvo::shapes::matrix_transform_point_affine(p, inverse, local);
    m_strategy->SetHandle({local.x, local.y}, index);
    ApplyHandleMove();
}

// Brings box and strategy into agreement after a handle has moved. For type 19 the handles
// determine the box, so it is read back; for other types the shape's box stands and is given to
// the strategy again. Attached connections are told last, when both agree.
void CAutoShape::ApplyHandleMove()
{
    if (m_type == 19)
        m_box = m_strategy->GetBox();
    else
        m_strategy->SetBox(m_box);
    NotifySitesMoved();
}

} // namespace qvdraw
