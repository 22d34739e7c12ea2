#include "servers/qvdraw/paths/Curve.h"

#include "platform/com/ObjBase.h"
#include "servers/qvdraw/core/EnumSiteConnections.h"
#include "servers/qvdraw/autoshape/ShapePart.h"
#include "servers/qvdraw/paths/CurveElements.h"
#include "servers/qvdraw/paths/MsoGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qvdraw {

namespace {

_tagMatrix_i BoxToBox(_tagAARect_i o, _tagAARect_i n)
{
    const float eps = 0.000001f, k = 0.001f;
    if (std::fabs(o.Xmax - o.Xmin) < eps)
        o.Xmax += o.Xmax * k;
    if (std::fabs(o.Ymax - o.Ymin) < eps)
        o.Ymax += o.Ymax * k;
    if (std::fabs(n.Xmax - n.Xmin) < eps)
        n.Xmax += n.Xmax * k;
    if (std::fabs(n.Ymax - n.Ymin) < eps)
        n.Ymax += n.Ymax * k;
    // A box that stays flat after the nudge (at 0) keeps scale 1 rather than dividing by zero.
    const float dx = o.Xmax - o.Xmin, dy = o.Ymax - o.Ymin;
    const float sx = dx != 0 ? (n.Xmax - n.Xmin) / dx : 1, sy = dy != 0 ? (n.Ymax - n.Ymin) / dy : 1;
    _tagMatrix_i s;
    qvo::shapes::matrix_scaling(s, sx, sy);
    qvo::shapes::fpoint p{o.Xmin, o.Ymin};
    qvo::shapes::matrix_transform_point(p, s);
    qvo::shapes::matrix_multiply_in_place(s, Translation(n.Xmin - p.x, n.Ymin - p.y));
    return s;
}

void MapPoint(float& x, float& y, const _tagMatrix_i& m)
{
    qvo::shapes::fpoint p{x, y};
    qvo::shapes::matrix_transform_point(p, m);
    x = p.x;
    y = p.y;
}

} // namespace

CCurve::~CCurve() = default;

HRESULT CCurve::InternalQueryInterface(REFIID iid, void** pp)
{
    if (iid == qvcom::uuid_of<IDrawingPathData>())
        return Answer<IDrawingPathData>(this, pp);
    if (iid == qvcom::uuid_of<ICurveIO>())
        return Answer<ICurveIO>(this, pp);
    if (iid == qvcom::uuid_of<ICurve>() || iid == qvcom::uuid_of<ICurve2>())
        return Answer<ICurve2>(this, pp);
    if (iid == IID_IUnknown || iid == qvcom::uuid_of<IDrawing>())
        return Answer<IDrawing>(this, pp);
    if (iid == qvcom::uuid_of<ICurveDataInternal>())
        return Answer<ICurveDataInternal>(this, pp);
    if (iid == qvcom::uuid_of<IQVAttrSupport>())
        return Answer<IQVAttrSupport>(this, pp);
    if (iid == qvcom::uuid_of<ISpecifyPropertyPages>())
        return Answer<ISpecifyPropertyPages>(this, pp);
    if (iid == qvcom::uuid_of<IConnectionSites>())
        return Answer<IConnectionSites>(this, pp);
    if (iid == qvcom::uuid_of<I_attributes_management>())
        return Answer<I_attributes_management>(this, pp);
    return E_NOINTERFACE;
}

void CCurve::FinalRelease()
{
    DropConnections();
    m_wrappers.clear();
    m_elements.clear();
    m_path.Clear();
    DrawingImpl::FinalRelease();
}

_tagAARect_i CCurve::GetLocalBox()
{
    qvo::shapes::frect r;
    qvo::shapes::bbox_reset(r);
    for (const SSubpath* s : m_path.subpaths) {
        qvo::shapes::bbox_add_point(r, {s->start->x, s->start->y});
        for (const SSegment* seg : s->segments) {
            qvo::shapes::bbox_add_point(r, {seg->end->x, seg->end->y});
            if (seg->kind == 1) {
                qvo::shapes::bbox_add_point(r, {seg->control1.x, seg->control1.y});
                qvo::shapes::bbox_add_point(r, {seg->control2.x, seg->control2.y});
            }
        }
    }
    _tagAARect_i b{r.x0, r.y0, r.x1, r.y1};
    if (std::isinf(b.Xmin))
        b.Xmin = 0;
    if (std::isinf(b.Ymin))
        b.Ymin = 0;
    if (std::isinf(b.Xmax))
        b.Xmax = 0;
    if (std::isinf(b.Ymax))
        b.Ymax = 0;
    return b;
}

void CCurve::GetPoint(LONG index, _tagPoint_i& point)
{
    LONG sp = 0, k = 0;
    if (!m_path.LocateNode(index, sp, k))
        return;
    const SSubpath* s = m_path.subpaths[size_t(sp)];
    const SNode* n = k == 0 ? s->start : s->segments[size_t(k) - 1]->end;
    qvo::shapes::fpoint p{n->x, n->y};
    qvo::shapes::matrix_transform_point(p, m_abs);
    point = {p.x, p.y};
}

void CCurve::SetPoint(LONG index, const _tagPoint_i& point)
{
    LONG sp = 0, k = 0;
    if (!m_path.LocateNode(index, sp, k))
        return;
    SSubpath* s = m_path.subpaths[size_t(sp)];
    SNode* n = k == 0 ? s->start : s->segments[size_t(k) - 1]->end;
    _tagMatrix_i inverse;
    qvo::shapes::matrix_invert(m_abs, inverse);
    qvo::shapes::fpoint p{point.x, point.y};
    qvo::shapes::matrix_transform_point(p, inverse);
    n->x = p.x;
    n->y = p.y;
}

void CCurve::Render(IGraphics* g, bool tool)
{
    g->ClearPath();
    g->AddPath(nullptr);
    for (const SSubpath* s : m_path.subpaths)
        SendSubpath(g, *s, true);
    if (!tool && m_sink)
        m_sink->OnDrawHook(0, g, m_attributes);
    tool ? g->ToolDraw() : g->Draw();
    if (!tool && m_sink)
        m_sink->OnDrawHook(1, g, m_attributes);
    g->ClearPath();
}

STDMETHODIMP CCurve::Draw(IGraphics* g)
{
    if (!g)
        return E_INVALIDARG;
    m_graphics = g;
    LONG_PTR v = 0;
    if (m_attributes && m_attributes->GetAttribute(20000, 0, &v) == S_OK) {
        g->PushAttributes();
        g->SetAttributes(m_attributes);
        Render(g, false);
        g->PopAttributes();
        return S_OK;
    }
    BeginDraw(g);
    Render(g, false);
    g->PopAttributes();
    g->PopTransform();
    return S_OK;
}

STDMETHODIMP CCurve::ToolDraw(IGraphics* g)
{
    if (!g)
        return E_INVALIDARG;
    m_graphics = g;
    LONG_PTR v = 0;
    if (m_attributes && m_attributes->GetAttribute(20000, 0, &v) == S_OK) {
        g->PushAttributes();
        Render(g, true);
        g->PopAttributes();
        return S_OK;
    }
    g->PushTransform();
    g->GetTransform(&m_base);
    g->ModifyTransform(&m_m, 1);
    g->GetTransform(&m_abs);
    g->PushAttributes();
    Render(g, true);
    g->PopAttributes();
    g->PopTransform();
    return S_OK;
}

STDMETHODIMP CCurve::GetNaturalInterface(IUnknown** pp)
{
    if (!pp)
        return E_INVALIDARG;
    *pp = static_cast<ICurve2*>(this);
    return S_OK;
}

STDMETHODIMP CCurve::GetType(LONG_PTR* pType)
{
    if (!pType)
        return E_INVALIDARG;
    *pType = 1;
    return S_OK;
}

STDMETHODIMP CCurve::SetTransform(_tagMatrix_i* m)
{
    if (!m)
        return E_INVALIDARG;
    m_m = *m;
    UpdateAbsolute();
    TellConnectors();
    return S_OK;
}

STDMETHODIMP CCurve::ModifyTransform(_tagMatrix_i* m, LONG)
{
    if (!m)
        return E_INVALIDARG;
    ModifyAboutCentre(*m);
    UpdateAbsolute();
    TellConnectors();
    return S_OK;
}

STDMETHODIMP CCurve::GetBox(_tagAARect_i* box)
{
    if (!box)
        return E_INVALIDARG;
    *box = GetLocalBox();
    if (m_flipX)
        std::swap(box->Xmin, box->Xmax);
    if (m_flipY)
        std::swap(box->Ymin, box->Ymax);
    return S_OK;
}

STDMETHODIMP CCurve::SetBox(_tagAARect_i* r)
{
    if (!r)
        return E_INVALIDARG;
    _tagAARect_i old;
    if (m_defaultLinePending && !m_path.subpaths.empty() && !m_path.subpaths[0]->segments.empty()) {
        SSubpath* s = m_path.subpaths[0];
        s->start->x = r->Xmin;
        s->start->y = r->Ymin;
        s->segments[0]->end->x = r->Xmax;
        s->segments[0]->end->y = r->Ymax;
        old = *r;
        m_defaultLinePending = 0;
    } else {
        old = GetLocalBox();
    }
    const BYTE flipX = m_flipX, flipY = m_flipY;
    m_flipX = r->Xmax < r->Xmin;
    m_flipY = r->Ymax < r->Ymin;
    if (flipX)
        std::swap(old.Xmin, old.Xmax);
    if (flipY)
        std::swap(old.Ymin, old.Ymax);
    const _tagMatrix_i m = BoxToBox(old, *r);
    for (SSubpath* s : m_path.subpaths) {
        if (!s->closed || s->segments.empty())
            MapPoint(s->start->x, s->start->y, m);
        for (SSegment* seg : s->segments) {
            MapPoint(seg->end->x, seg->end->y, m);
            if (seg->kind == 1) {
                MapPoint(seg->control1.x, seg->control1.y, m);
                MapPoint(seg->control2.x, seg->control2.y, m);
            }
        }
    }
    ModifyAboutCentre(Identity());
    TellConnectors();
    return S_OK;
}

bool CCurve::SingleLine() const
{
    return m_path.subpaths.size() == 1 && m_path.subpaths[0]->segments.size() == 1 &&
           m_path.subpaths[0]->segments[0]->kind == 0;
}

STDMETHODIMP CCurve::DoAttributeSet(DWORD dwFlags, IAttributeSet** ppSet)
{
    if (dwFlags == 1 || dwFlags == 8) {
        if (m_sink)
            m_sink->OnAttributesOperation(dwFlags, m_attributes);
        return S_OK;
    }
    if (dwFlags != 2 || !ppSet)
        return S_OK;
    *ppSet = nullptr;
    IAttributeSet* set = nullptr;
    HRESULT hr = NewAttributeSet(&set);
    if (FAILED(hr))
        return hr;
    if (m_attributes)
        set->Combine(m_attributes, 0);
    set->SetAttribute(324, 4);
    set->RemoveAttribute(325);
    set->RemoveAttribute(326);
    if (!SingleLine()) {
        const _tagAARect_i b = GetLocalBox();
        set->SetAttribute(322, LONG_PTR(std::trunc(double(b.Xmax - b.Xmin))));
        set->SetAttribute(323, LONG_PTR(std::trunc(double(b.Ymax - b.Ymin))));
        BYTE* vertices = nullptr;
        BYTE* segments = nullptr;
        if (EncodeMsoGeometry(m_path.subpaths, b.Xmin, b.Ymin, &vertices, &segments)) {
            // The set keeps copies of its own.
            set->SetAttribute(325, reinterpret_cast<LONG_PTR>(vertices));
            set->SetAttribute(326, reinterpret_cast<LONG_PTR>(segments));
            CoTaskMemFree(vertices);
            CoTaskMemFree(segments);
        }
    }
    if (m_sink)
        m_sink->OnAttributesOperation(2, set);
    *ppSet = set;
    return S_OK;
}

STDMETHODIMP CCurve::get_ShapeType(LONG* pVal)
{
    if (!pVal)
        return E_INVALIDARG;
    *pVal = SingleLine() ? 20 : 0;
    return S_OK;
}

STDMETHODIMP CCurve::get_MSAnchor(_tagAARect_i* p)
{
    if (!p)
        return E_INVALIDARG;
    _tagAARect_i b;
    GetBox(&b);
    const float a = float(std::atan2(double(m_m.M[0][1]), double(m_m.M[0][0]))) * qvo::shapes::rad_to_deg_f;
    const bool quarter = (a > 45 && a < 135) || (a > 225 && a < 315) || (a > -135 && a < -45) || (a > -315 && a < -225);
    if (quarter) {
        const float cx = (b.Xmin + b.Xmax) / 2, cy = (b.Ymin + b.Ymax) / 2;
        *p = {b.Ymin - cy + cx, b.Xmin - cx + cy, b.Ymax - cy + cx, b.Xmax - cx + cy};
    } else {
        *p = b;
    }
    return S_OK;
}

STDMETHODIMP CCurve::Clone(IDrawing** ppNew)
{
    if (!ppNew)
        return E_INVALIDARG;
    *ppNew = nullptr;
    ComObject<CCurve>* copy = nullptr;
    HRESULT hr = NewObject<CCurve>(&copy);
    if (FAILED(hr))
        return hr;
    copy->m_flipX = m_flipX;
    copy->m_flipY = m_flipY;
    AppendSubpathCopies(copy->m_path.subpaths, m_path.subpaths);
    hr = copy->QueryInterface(qvcom::uuid_of<IDrawing>(), reinterpret_cast<void**>(ppNew));
    copy->Release();
    return hr;
}

// ---- ICurve ----

SSubpath* CCurve::Find(UINT32 serial) const
{
    for (SSubpath* s : m_path.subpaths)
        if (s->serial == serial)
            return s;
    return nullptr;
}

HRESULT CCurve::SubpathObject(SSubpath* subpath, ISubpath** ppSub)
{
    auto it = m_wrappers.find(subpath->serial);
    if (it != m_wrappers.end())
        return it->second->QueryInterface(qvcom::uuid_of<ISubpath>(), reinterpret_cast<void**>(ppSub));
    ComObject<CSubpath>* w = nullptr;
    HRESULT hr = NewObject<CSubpath>(&w);
    if (FAILED(hr))
        return hr;
    w->Bind(this, subpath);
    m_wrappers[subpath->serial] = w;
    hr = w->QueryInterface(qvcom::uuid_of<ISubpath>(), reinterpret_cast<void**>(ppSub));
    w->Release();
    return hr;
}

HRESULT CCurve::Added(SSubpath* s, ISubpath** ppSub)
{
    m_path.subpaths.push_back(s);
    if (!ppSub)
        return S_OK;
    *ppSub = nullptr;
    return SubpathObject(s, ppSub);
}

STDMETHODIMP CCurve::CreateSubpath(float x, float y, ISubpath** ppSub) { return Added(new SSubpath(x, y), ppSub); }

STDMETHODIMP CCurve::get_SubpathCount(LONG* lpCount)
{
    if (!lpCount)
        return E_INVALIDARG;
    *lpCount = LONG(m_path.subpaths.size());
    return S_OK;
}

STDMETHODIMP CCurve::get_Subpath(LONG n, ISubpath** ppSub)
{
    if (!ppSub)
        return E_INVALIDARG;
    *ppSub = nullptr;
    if (n < 0 || size_t(n) >= m_path.subpaths.size())
        return E_INVALIDARG;
    return SubpathObject(m_path.subpaths[size_t(n)], ppSub);
}

STDMETHODIMP CCurve::CombineWith(ICurve* pCurve)
{
    if (!pCurve)
        return E_INVALIDARG;
    ICurveDataInternal* other = nullptr;
    if (FAILED(pCurve->QueryInterface(qvcom::uuid_of<ICurveDataInternal>(), reinterpret_cast<void**>(&other))))
        return E_NOINTERFACE;
    LONG_PTR path = 0;
    other->GetPath(&path);
    other->Release();
    auto* source = reinterpret_cast<CPathImpl*>(path);
    // Combining with itself copies from a snapshot of the list, never from the list it grows.
    const std::vector<SSubpath*> snapshot = source->subpaths;
    AppendSubpathCopies(m_path.subpaths, snapshot);
    return S_OK;
}

STDMETHODIMP CCurve::Clear()
{
    m_path.Clear();
    return S_OK;
}

STDMETHODIMP CCurve::CreateMSGeoPath(LONG vxCount, void* lpVertices, LONG sgCount, void* lpSegmentInfo)
{
    m_path.Clear();
    // Only a path kind set to -1 means no geometry: an absent one reads as -1 too.
    LONG_PTR kind = 0;
    const bool hasKind = m_attributes && m_attributes->GetAttribute(324, 0, &kind) == S_OK;
    if ((hasKind && kind == -1) || !lpVertices || !lpSegmentInfo) {
        auto* s = new SSubpath(0, 0);
        s->LineTo(100, 100);
        m_path.subpaths.push_back(s);
        m_defaultLinePending = 1;
        return S_OK;
    }
    switch (DecodeMsoGeometry(vxCount, static_cast<const BYTE*>(lpVertices), sgCount,
                              static_cast<const BYTE*>(lpSegmentInfo), m_path.subpaths)) {
    case MsoDecode::Empty:
        return S_FALSE;
    case MsoDecode::Failed:
        return E_INVALIDARG;
    case MsoDecode::Done:
        break;
    }
    return S_OK;
}

STDMETHODIMP CCurve::get_SegmentCount(LONG* lpCount)
{
    if (!lpCount)
        return E_INVALIDARG;
    *lpCount = m_path.SegmentCount();
    return S_OK;
}

STDMETHODIMP CCurve::get_NodeCount(LONG* lpCount)
{
    if (!lpCount)
        return E_INVALIDARG;
    *lpCount = m_path.NodeCount();
    return S_OK;
}

STDMETHODIMP CCurve::get_Segment(LONG n, ICurveSegment** ppSeg)
{
    if (!ppSeg)
        return E_INVALIDARG;
    *ppSeg = nullptr;
    LONG sp = 0, k = 0;
    if (!m_path.LocateSegment(n, sp, k))
        return E_INVALIDARG;
    return SegmentObject(m_path.subpaths[size_t(sp)], k, ppSeg);
}

STDMETHODIMP CCurve::get_Node(LONG n, INode** ppNode)
{
    if (!ppNode)
        return E_INVALIDARG;
    *ppNode = nullptr;
    LONG sp = 0, k = 0;
    if (!m_path.LocateNode(n, sp, k))
        return E_INVALIDARG;
    return NodeObject(m_path.subpaths[size_t(sp)], k, ppNode);
}

HRESULT CCurve::SegmentObject(SSubpath* subpath, LONG index, ICurveSegment** ppSeg)
{
    *ppSeg = nullptr;
    if (index < 0 || size_t(index) >= subpath->segments.size())
        return E_INVALIDARG;
    auto it = m_elements.find({1, subpath->serial, index});
    if (it != m_elements.end())
        return it->second->QueryInterface(qvcom::uuid_of<ICurveSegment>(), reinterpret_cast<void**>(ppSeg));
    ComObject<CSegment>* w = nullptr;
    HRESULT hr = NewObject<CSegment>(&w);
    if (FAILED(hr))
        return hr;
    w->Bind(this, subpath->serial, index);
    m_elements[{1, subpath->serial, index}] = static_cast<ICurveSegment2*>(w);
    hr = w->QueryInterface(qvcom::uuid_of<ICurveSegment>(), reinterpret_cast<void**>(ppSeg));
    w->Release();
    return hr;
}

HRESULT CCurve::NodeObject(SSubpath* subpath, LONG index, INode** ppNode)
{
    *ppNode = nullptr;
    const LONG count = LONG(subpath->segments.size());
    if (index < 0 || index > count)
        return E_INVALIDARG;
    // The start node of a closed subpath is also its last segment's end: one object for both.
    if (subpath->closed && index == count)
        index = 0;
    auto it = m_elements.find({2, subpath->serial, index});
    if (it != m_elements.end())
        return it->second->QueryInterface(qvcom::uuid_of<INode>(), reinterpret_cast<void**>(ppNode));
    ComObject<CNode>* w = nullptr;
    HRESULT hr = NewObject<CNode>(&w);
    if (FAILED(hr))
        return hr;
    w->Bind(this, subpath->serial, index);
    m_elements[{2, subpath->serial, index}] = static_cast<INode*>(w);
    hr = w->QueryInterface(qvcom::uuid_of<INode>(), reinterpret_cast<void**>(ppNode));
    w->Release();
    return hr;
}

// ---- builders ----

HRESULT CCurve::Rect(float x0, float y0, std::initializer_list<std::pair<float, float>> corners, ISubpath** ppSub)
{
    auto* s = new SSubpath(x0, y0);
    for (auto [x, y] : corners)
        s->LineTo(x, y);
    s->Close();
    return Added(s, ppSub);
}

STDMETHODIMP CCurve::CreateRectangle1(float W, float H, ISubpath** ppSub)
{
    const float w = W * 0.5f, h = H * 0.5f;
    return Rect(-w, h, {{-w, -h}, {w, -h}, {w, h}, {-w, h}}, ppSub);
}

STDMETHODIMP CCurve::CreateRectangle2(float x, float y, float W, float H, ISubpath** ppSub)
{
    return Rect(x, y, {{x, y + H}, {x + W, y + H}, {x + W, y}, {x, y}}, ppSub);
}

STDMETHODIMP CCurve::CreateRectangle3(float x0, float y0, float x1, float y1, ISubpath** ppSub)
{
    return Rect(x0, y0, {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}}, ppSub);
}

STDMETHODIMP CCurve::CreateRectangle4(_tagPoint_i* p, float W, float H, ISubpath** ppSub)
{
    if (!p)
        return E_INVALIDARG;
    return CreateRectangle6(p->x, p->y, W, H, ppSub);
}

STDMETHODIMP CCurve::CreateRectangle5(_tagPoint_i* a, _tagPoint_i* b, ISubpath** ppSub)
{
    if (!a || !b)
        return E_INVALIDARG;
    return CreateRectangle3(a->x, a->y, b->x, b->y, ppSub);
}

STDMETHODIMP CCurve::CreateRectangle6(float x, float y, float W, float H, ISubpath** ppSub)
{
    const float w = W * 0.5f, h = H * 0.5f;
    return Rect(x - w, y + h, {{x - w, y - h}, {x + w, y - h}, {x + w, y + h}, {x - w, y + h}}, ppSub);
}

HRESULT CCurve::Ellipse(float l, float t, float r, float b, ISubpath** ppSub)
{
    qvo::shapes::fpoint p[13];
    qvo::shapes::ellipse_bezier_points(p, qvo::shapes::frect{l, t, r, b});
    auto* s = new SSubpath(p[0].x, p[0].y);
    for (int i = 1; i < 13; i += 3)
        s->CubicTo(p[i + 2].x, p[i + 2].y, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y);
    s->Close();
    return Added(s, ppSub);
}

STDMETHODIMP CCurve::CreateEllipse1(float W, float H, ISubpath** ppSub)
{
    return Ellipse(-W / 2, -H / 2, W / 2, H / 2, ppSub);
}
STDMETHODIMP CCurve::CreateEllipse2(float x, float y, float W, float H, ISubpath** ppSub)
{
    return Ellipse(x, y, x + W, y + H, ppSub);
}
STDMETHODIMP CCurve::CreateEllipse3(float x0, float y0, float x1, float y1, ISubpath** ppSub)
{
    return Ellipse(x0, y0, x1, y1, ppSub);
}
STDMETHODIMP CCurve::CreateEllipse4(_tagPoint_i* p, float W, float H, ISubpath** ppSub)
{
    if (!p)
        return E_INVALIDARG;
    return Ellipse(p->x, p->y, p->x + W, p->y + H, ppSub);
}
STDMETHODIMP CCurve::CreateEllipse5(_tagPoint_i* a, _tagPoint_i* b, ISubpath** ppSub)
{
    if (!a || !b)
        return E_INVALIDARG;
    return Ellipse(a->x, a->y, b->x, b->y, ppSub);
}
STDMETHODIMP CCurve::CreateEllipse6(float xo, float yo, float rx, float ry, ISubpath** ppSub)
{
    return Ellipse(xo - rx, yo - ry, xo + rx, yo + ry, ppSub);
}

HRESULT CCurve::Arc(float l, float t, float r, float b, float san, float ean, LONG type, ISubpath** ppSub)
{
    qvo::shapes::fpoint p[13];
    const INT32 n = qvo::shapes::arc_bezier_points(p, qvo::shapes::frect{l, t, r, b}, san, ean);
    auto* s = new SSubpath(p[0].x, p[0].y);
    for (INT32 i = 0; i < n; ++i)
        s->CubicTo(p[3 * i + 3].x, p[3 * i + 3].y, p[3 * i + 1].x, p[3 * i + 1].y, p[3 * i + 2].x, p[3 * i + 2].y);
    const float cx = (l + r) / 2, cy = (t + b) / 2;
    switch (type) {
    case 1:
        s->LineTo(cx, cy, 1);
        s->LineTo(p[0].x, p[0].y, 1);
        break;
    case 2:
        s->LineTo(p[0].x, p[0].y, 0);
        break;
    case 3:
        s->LineTo(cx, cy, 0);
        s->LineTo(p[0].x, p[0].y, 0);
        break;
    default:
        s->LineTo(p[0].x, p[0].y, 1);
        break;
    }
    s->Close();
    return Added(s, ppSub);
}

STDMETHODIMP CCurve::CreateArcs1(float W, float H, float san, float ean, LONG type, ISubpath** ppSub)
{
    return Arc(-W / 2, -H / 2, W / 2, H / 2, san, ean, type, ppSub);
}
STDMETHODIMP CCurve::CreateArcs2(float x, float y, float W, float H, float san, float ean, LONG type, ISubpath** ppSub)
{
    return Arc(x, y, x + W, y + H, san, ean, type, ppSub);
}
STDMETHODIMP CCurve::CreateArcs3(float x0, float y0, float x1, float y1, float san, float ean, LONG type,
                                 ISubpath** ppSub)
{
    return Arc(x0, y0, x1, y1, san, ean, type, ppSub);
}
STDMETHODIMP CCurve::CreateArcs4(_tagPoint_i* p, float W, float H, float san, float ean, LONG type, ISubpath** ppSub)
{
    if (!p)
        return E_INVALIDARG;
    return Arc(p->x, p->y, p->x + W, p->y + H, san, ean, type, ppSub);
}
STDMETHODIMP CCurve::CreateArcs5(_tagPoint_i* a, _tagPoint_i* b, float san, float ean, LONG type, ISubpath** ppSub)
{
    if (!a || !b)
        return E_INVALIDARG;
    return Arc(a->x, a->y, b->x, b->y, san, ean, type, ppSub);
}
STDMETHODIMP CCurve::CreateArcs6(float xo, float yo, float rx, float ry, float san, float ean, LONG type,
                                 ISubpath** ppSub)
{
    return Arc(xo - rx, yo - ry, xo + rx, yo + ry, san, ean, type, ppSub);
}

STDMETHODIMP CCurve::CreateSector1(float xo, float yo, float rxo, float ryo, float rxi, float ryi, float san,
                                   float ean, ISubpath** ppSub)
{
    qvo::shapes::fpoint p[13], q[13];
    const INT32 n = qvo::shapes::arc_bezier_points(p, qvo::shapes::frect{xo - rxo, yo - ryo, xo + rxo, yo + ryo}, san, ean);
    const INT32 m = qvo::shapes::arc_bezier_points(q, qvo::shapes::frect{xo - rxi, yo - ryi, xo + rxi, yo + ryi}, san, ean);
    auto* s = new SSubpath(p[0].x, p[0].y);
    for (INT32 i = 0; i < n; ++i)
        s->CubicTo(p[3 * i + 3].x, p[3 * i + 3].y, p[3 * i + 1].x, p[3 * i + 1].y, p[3 * i + 2].x, p[3 * i + 2].y);
    s->LineTo(q[3 * m].x, q[3 * m].y, 1);
    for (INT32 j = m - 1; j >= 0; --j)
        s->CubicTo(q[3 * j].x, q[3 * j].y, q[3 * j + 2].x, q[3 * j + 2].y, q[3 * j + 1].x, q[3 * j + 1].y);
    s->LineTo(p[0].x, p[0].y, 1);
    s->Close();
    return Added(s, ppSub);
}

STDMETHODIMP CCurve::CreatePolyline(_tagPoint_i* pts, LONG n, ISubpath** ppSub)
{
    if (!pts || n < 1)
        return E_INVALIDARG;
    auto* s = new SSubpath(pts[0].x, pts[0].y);
    for (LONG i = 1; i < n; ++i)
        s->LineTo(pts[i].x, pts[i].y);
    return Added(s, ppSub);
}

STDMETHODIMP CCurve::CreatePolygone(_tagPoint_i* pts, LONG n, ISubpath** ppSub)
{
    if (!pts || n < 1)
        return E_INVALIDARG;
    auto* s = new SSubpath(pts[0].x, pts[0].y);
    for (LONG i = 1; i < n; ++i)
        s->LineTo(pts[i].x, pts[i].y);
    s->LineTo(pts[0].x, pts[0].y);
    s->Close();
    return Added(s, ppSub);
}

STDMETHODIMP CCurve::GetPath(LONG_PTR* pPath)
{
    if (!pPath)
        return E_INVALIDARG;
    *pPath = reinterpret_cast<LONG_PTR>(&m_path);
    return S_OK;
}

STDMETHODIMP CCurve::GetPathData(BYTE** ppData)
{
    if (!ppData)
        return E_INVALIDARG;
    DrawingPathDataBuilder builder;
    builder.AddSubpaths(m_path.subpaths);
    *ppData = builder.Finish();
    return *ppData ? S_OK : E_FAIL;
}

STDMETHODIMP CCurve::GetPages(CAUUID* pPages)
{
    if (!pPages)
        return E_POINTER;
    pPages->cElems = 0;
    pPages->pElems = nullptr;
    return S_OK;
}

// ---- connection sites ----

_tagPoint_i CCurve::SitePosition(LONG site)
{
    LONG sp = 0, k = 0;
    if (!m_path.LocateNode(site, sp, k))
        return {0, 0};
    const SSubpath* s = m_path.subpaths[size_t(sp)];
    const SNode* n = k == 0 ? s->start : s->segments[size_t(k) - 1]->end;
    return {n->x, n->y};
}

void CCurve::TellConnectors() { NotifySitesMoved(); }

STDMETHODIMP CCurve::Count(LONG* pVal)
{
    if (!pVal)
        return E_INVALIDARG;
    *pVal = m_path.NodeCount();
    return S_OK;
}

STDMETHODIMP CCurve::GetSitePoint(LONG Id, _tagPoint_i* Pt)
{
    LONG sp = 0, k = 0;
    if (!Pt || !m_path.LocateNode(Id, sp, k))
        return E_INVALIDARG;
    _tagPoint_i local = SitePosition(Id);
    MapPoint(local.x, local.y, m_m);
    *Pt = local;
    return S_OK;
}

STDMETHODIMP CCurve::Connect(LONG Id, IConnectionAdvise* lpCA, DWORD* dwCookie)
{
    LONG sp = 0, k = 0;
    if (!dwCookie || !m_path.LocateNode(Id, sp, k))
        return E_INVALIDARG;
    ConnectionRecord r{Id, lpCA, NextConnectionCookie()};
    m_connections.push_back(r);
    *dwCookie = r.cookie;
    return S_OK;
}

STDMETHODIMP CCurve::Disconnect(DWORD dwCookie)
{
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if (it->cookie != dwCookie)
            continue;
        ConnectionRecord r = *it;
        m_connections.erase(it);
        if (r.advise)
            r.advise->OnDisconnect(dwCookie);
        break;
    }
    return S_OK;
}

STDMETHODIMP CCurve::EnumConnections(LONG SiteId, IEnumSiteConnections** ppEnum)
{
    return NewSiteEnumerator(SiteId, &m_connections, static_cast<IDrawing*>(this), ppEnum);
}

// ---- subpath objects ----

CSubpath::~CSubpath() = default;

HRESULT CSubpath::InternalQueryInterface(REFIID iid, void** pp)
{
    if (iid == IID_IUnknown || iid == qvcom::uuid_of<ISubpath>() || iid == qvcom::uuid_of<ISubpath2>())
        return Answer<ISubpath2>(this, pp);
    return E_NOINTERFACE;
}

void CSubpath::Bind(CCurve* curve, SSubpath* subpath)
{
    static_cast<IDrawing*>(curve)->AddRef();
    m_curve = curve;
    m_serial = subpath->serial;
}

void CSubpath::FinalRelease()
{
    if (m_curve) {
        m_curve->Forget(m_serial);
        static_cast<IDrawing*>(m_curve)->Release();
        m_curve = nullptr;
    }
}

STDMETHODIMP CSubpath::AppendLineSegment1(float x, float y, LONG flags)
{
    SSubpath* s = Live();
    if (!s)
        return E_FAIL;
    s->LineTo(x, y, DWORD(flags));
    return S_OK;
}

STDMETHODIMP CSubpath::AppendLineSegment2(_tagPoint_i* Pt, LONG flags)
{
    if (!Pt)
        return E_INVALIDARG;
    return AppendLineSegment1(Pt->x, Pt->y, flags);
}

STDMETHODIMP CSubpath::AppendBezierSegment4(float x, float y, float xc1, float yc1, float xc2, float yc2, LONG flags)
{
    SSubpath* s = Live();
    if (!s)
        return E_FAIL;
    s->CubicTo(x, y, xc1, yc1, xc2, yc2, DWORD(flags));
    return S_OK;
}

STDMETHODIMP CSubpath::AppendBezierSegment5(_tagPoint_i* Pt, float xc1, float yc1, float xc2, float yc2, LONG flags)
{
    if (!Pt)
        return E_INVALIDARG;
    return AppendBezierSegment4(Pt->x, Pt->y, xc1, yc1, xc2, yc2, flags);
}

STDMETHODIMP CSubpath::AppendBezierSegment6(_tagPoint_i* Pt, _tagPoint_i* c1, _tagPoint_i* c2, LONG flags)
{
    if (!Pt || !c1 || !c2)
        return E_INVALIDARG;
    return AppendBezierSegment4(Pt->x, Pt->y, c1->x, c1->y, c2->x, c2->y, flags);
}

STDMETHODIMP CSubpath::Close(LONG bCloseOpen)
{
    SSubpath* s = Live();
    if (!s)
        return E_FAIL;
    bCloseOpen ? s->Close() : s->Open();
    return S_OK;
}

STDMETHODIMP CSubpath::GetCurve(ICurve** ppCurve)
{
    if (!ppCurve)
        return E_INVALIDARG;
    *ppCurve = nullptr;
    if (!m_curve)
        return E_FAIL;
    return static_cast<IDrawing*>(m_curve)->QueryInterface(qvcom::uuid_of<ICurve>(), reinterpret_cast<void**>(ppCurve));
}

STDMETHODIMP CSubpath::get_SegmentCount(LONG* lpCount)
{
    SSubpath* s = Live();
    if (!lpCount)
        return E_INVALIDARG;
    if (!s)
        return E_FAIL;
    *lpCount = LONG(s->segments.size());
    return S_OK;
}

STDMETHODIMP CSubpath::get_NodeCount(LONG* lpCount)
{
    SSubpath* s = Live();
    if (!lpCount)
        return E_INVALIDARG;
    if (!s)
        return E_FAIL;
    *lpCount = NodeCountOf(*s);
    return S_OK;
}

STDMETHODIMP CSubpath::get_Segment(LONG n, ICurveSegment** ppSeg)
{
    if (!ppSeg)
        return E_INVALIDARG;
    *ppSeg = nullptr;
    SSubpath* s = Live();
    if (!s)
        return E_FAIL;
    return m_curve->SegmentObject(s, n, ppSeg);
}

STDMETHODIMP CSubpath::get_Node(LONG n, INode** ppNode)
{
    if (!ppNode)
        return E_INVALIDARG;
    *ppNode = nullptr;
    SSubpath* s = Live();
    if (!s)
        return E_FAIL;
    return m_curve->NodeObject(s, n, ppNode);
}

STDMETHODIMP CSubpath::get_StartPos(_tagPoint_i* lpPt)
{
    if (!lpPt)
        return E_INVALIDARG;
    SSubpath* s = Live();
    if (!s)
        return E_FAIL;
    *lpPt = {s->start->x, s->start->y};
    return S_OK;
}

STDMETHODIMP CSubpath::put_StartPos(_tagPoint_i* lpPt)
{
    if (!lpPt)
        return E_INVALIDARG;
    SSubpath* s = Live();
    if (!s)
        return E_FAIL;
    s->start->x = lpPt->x;
    s->start->y = lpPt->y;
    return S_OK;
}

STDMETHODIMP CSubpath::IsClosed()
{
    SSubpath* s = Live();
    if (!s)
        return E_FAIL;
    return s->closed ? S_OK : S_FALSE;
}

} // namespace qvdraw
