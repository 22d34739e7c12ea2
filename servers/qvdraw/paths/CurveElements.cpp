#include "servers/qvdraw/paths/CurveElements.h"

#include <cmath>

namespace qvdraw {

namespace {

float Dist(_tagPoint_i a, _tagPoint_i b) { return std::hypot(a.x - b.x, a.y - b.y); }

} // namespace

// ---- segments ----

CSegment::~CSegment() = default;

HRESULT CSegment::InternalQueryInterface(REFIID iid, void** pp)
{
    if (iid == IID_IUnknown || iid == qvcom::uuid_of<ICurveSegment>() || iid == qvcom::uuid_of<ICurveSegment2>())
        return Answer<ICurveSegment2>(this, pp);
    return E_NOINTERFACE;
}

void CSegment::Bind(CCurve* curve, UINT32 serial, LONG index)
{
    static_cast<IDrawing*>(curve)->AddRef();
    m_curve = curve;
    m_serial = serial;
    m_index = index;
}

void CSegment::FinalRelease()
{
    if (m_curve) {
        m_curve->ForgetElement(1, m_serial, m_index);
        static_cast<IDrawing*>(m_curve)->Release();
        m_curve = nullptr;
    }
}

SSubpath* CSegment::Live() const
{
    SSubpath* s = m_curve ? m_curve->Find(m_serial) : nullptr;
    return s && size_t(m_index) < s->segments.size() ? s : nullptr;
}

STDMETHODIMP CSegment::get_Type(LONG* lpType)
{
    SSubpath* s = Live();
    if (!lpType)
        return E_INVALIDARG;
    if (!s)
        return E_FAIL;
    *lpType = s->segments[size_t(m_index)]->kind;
    return S_OK;
}

STDMETHODIMP CSegment::put_Type(LONG Type)
{
    SSubpath* s = Live();
    if (!s)
        return E_FAIL;
    SSegment*& seg = s->segments[size_t(m_index)];
    if (Type == seg->kind)
        return S_OK;
    const SNode* a = s->StartOf(size_t(m_index));
    const float sx = a->x, sy = a->y, ex = seg->end->x, ey = seg->end->y;
    SSegment* next = Type == 1 ? new SSegment(ex, ey, (sx + ex) / 2, (sy + ey) / 2, (sx + ex) / 2, (sy + ey) / 2, seg->flags)
                               : new SSegment(ex, ey, seg->flags);
    delete seg;
    seg = next;
    return S_OK;
}

STDMETHODIMP CSegment::get_Subpath(ISubpath** ppSub)
{
    if (!ppSub)
        return E_INVALIDARG;
    *ppSub = nullptr;
    SSubpath* s = Live();
    return s ? m_curve->SubpathObject(s, ppSub) : E_FAIL;
}

STDMETHODIMP CSegment::get_Prev(ICurveSegment** ppSeg)
{
    if (!ppSeg)
        return E_INVALIDARG;
    *ppSeg = nullptr;
    SSubpath* s = Live();
    if (!s)
        return E_FAIL;
    if (m_index > 0)
        return m_curve->SegmentObject(s, m_index - 1, ppSeg);
    return s->closed ? m_curve->SegmentObject(s, LONG(s->segments.size()) - 1, ppSeg) : S_FALSE;
}

STDMETHODIMP CSegment::get_Next(ICurveSegment** ppSeg)
{
    if (!ppSeg)
        return E_INVALIDARG;
    *ppSeg = nullptr;
    SSubpath* s = Live();
    if (!s)
        return E_FAIL;
    if (size_t(m_index) + 1 < s->segments.size())
        return m_curve->SegmentObject(s, m_index + 1, ppSeg);
    return s->closed ? m_curve->SegmentObject(s, 0, ppSeg) : S_FALSE;
}

STDMETHODIMP CSegment::get_StartNode(INode** ppNode)
{
    if (!ppNode)
        return E_INVALIDARG;
    *ppNode = nullptr;
    SSubpath* s = Live();
    return s ? m_curve->NodeObject(s, m_index, ppNode) : E_FAIL;
}

STDMETHODIMP CSegment::get_EndNode(INode** ppNode)
{
    if (!ppNode)
        return E_INVALIDARG;
    *ppNode = nullptr;
    SSubpath* s = Live();
    return s ? m_curve->NodeObject(s, m_index + 1, ppNode) : E_FAIL;
}

STDMETHODIMP CSegment::get_StartControl(_tagPoint_i* lpPt)
{
    SSubpath* s = Live();
    if (!lpPt)
        return E_INVALIDARG;
    if (!s)
        return E_FAIL;
    const SSegment* seg = s->segments[size_t(m_index)];
    *lpPt = seg->kind == 1 ? seg->control1 : _tagPoint_i{seg->end->x, seg->end->y};
    return S_OK;
}

STDMETHODIMP CSegment::put_StartControl(_tagPoint_i* lpPt)
{
    SSubpath* s = Live();
    if (!lpPt)
        return E_INVALIDARG;
    if (!s)
        return E_FAIL;
    SSegment* seg = s->segments[size_t(m_index)];
    if (seg->kind == 1)
        seg->control1 = *lpPt;
    return S_OK;
}

STDMETHODIMP CSegment::get_EndControl(_tagPoint_i* lpPt)
{
    SSubpath* s = Live();
    if (!lpPt)
        return E_INVALIDARG;
    if (!s)
        return E_FAIL;
    const SSegment* seg = s->segments[size_t(m_index)];
    *lpPt = seg->kind == 1 ? seg->control2 : _tagPoint_i{seg->end->x, seg->end->y};
    return S_OK;
}

STDMETHODIMP CSegment::put_EndControl(_tagPoint_i* lpPt)
{
    SSubpath* s = Live();
    if (!lpPt)
        return E_INVALIDARG;
    if (!s)
        return E_FAIL;
    SSegment* seg = s->segments[size_t(m_index)];
    if (seg->kind == 1)
        seg->control2 = *lpPt;
    return S_OK;
}

STDMETHODIMP CSegment::get_SubpathIndex(LONG* lpIndex)
{
    if (!lpIndex)
        return E_INVALIDARG;
    *lpIndex = m_index;
    return Live() ? S_OK : E_FAIL;
}

STDMETHODIMP CSegment::get_Index(LONG* lpIndex)
{
    if (!lpIndex)
        return E_INVALIDARG;
    SSubpath* s = Live();
    if (!s)
        return E_FAIL;
    LONG n = 0;
    for (const SSubpath* p : m_curve->Path().subpaths) {
        if (p == s)
            break;
        n += LONG(p->segments.size());
    }
    *lpIndex = n + m_index;
    return S_OK;
}

STDMETHODIMP CSegment::get_EndPos(_tagPoint_i* lpPt)
{
    if (!lpPt)
        return E_INVALIDARG;
    SSubpath* s = Live();
    if (!s)
        return E_FAIL;
    const SNode* e = s->segments[size_t(m_index)]->end;
    *lpPt = {e->x, e->y};
    return S_OK;
}

STDMETHODIMP CSegment::put_EndPos(_tagPoint_i* lpPt)
{
    if (!lpPt)
        return E_INVALIDARG;
    SSubpath* s = Live();
    if (!s)
        return E_FAIL;
    SNode* e = s->segments[size_t(m_index)]->end;
    e->x = lpPt->x;
    e->y = lpPt->y;
    return S_OK;
}

// ---- nodes ----

CNode::~CNode() = default;

HRESULT CNode::InternalQueryInterface(REFIID iid, void** pp)
{
    if (iid == IID_IUnknown || iid == qvcom::uuid_of<INode>())
        return Answer<INode>(this, pp);
    return E_NOINTERFACE;
}

void CNode::Bind(CCurve* curve, UINT32 serial, LONG index)
{
    static_cast<IDrawing*>(curve)->AddRef();
    m_curve = curve;
    m_serial = serial;
    m_index = index;
}

void CNode::FinalRelease()
{
    if (m_curve) {
        m_curve->ForgetElement(2, m_serial, m_index);
        static_cast<IDrawing*>(m_curve)->Release();
        m_curve = nullptr;
    }
}

SSubpath* CNode::Live() const
{
    SSubpath* s = m_curve ? m_curve->Find(m_serial) : nullptr;
    return s && size_t(m_index) <= s->segments.size() ? s : nullptr;
}

SNode* CNode::NodeOf(SSubpath* s) const { return m_index == 0 ? s->start : s->segments[size_t(m_index) - 1]->end; }

LONG CNode::Incoming(const SSubpath* s) const
{
    if (m_index >= 1)
        return m_index - 1;
    return s->closed && !s->segments.empty() ? LONG(s->segments.size()) - 1 : -1;
}

LONG CNode::Outgoing(const SSubpath* s) const
{
    const LONG count = LONG(s->segments.size());
    if (m_index < count)
        return m_index;
    return s->closed && count > 0 ? 0 : -1;
}

STDMETHODIMP CNode::get_Type(LONG* lpType)
{
    SSubpath* s = Live();
    if (!lpType)
        return E_INVALIDARG;
    if (!s)
        return E_FAIL;
    *lpType = NodeOf(s)->type;
    return S_OK;
}

STDMETHODIMP CNode::put_Type(LONG Type)
{
    SSubpath* s = Live();
    if (!s)
        return E_FAIL;
    SNode* n = NodeOf(s);
    if (Type == n->type)
        return S_OK;
    if (Type == 1) {
        n->type = 1;
        return S_OK;
    }
    if (Type != 2 && Type != 3)
        return S_OK;
    const _tagPoint_i N{n->x, n->y};
    const LONG out = Outgoing(s), in = Incoming(s);
    if (out >= 0 && s->segments[size_t(out)]->kind != 1) {
        SSegment* seg = s->segments[size_t(out)];
        const _tagPoint_i E{seg->end->x, seg->end->y};
        seg->kind = 1;
        seg->control1 = {N.x + 0.35f * (E.x - N.x), N.y + 0.35f * (E.y - N.y)};
        seg->control2 = {N.x + 0.65f * (E.x - N.x), N.y + 0.65f * (E.y - N.y)};
    }
    if (in >= 0 && s->segments[size_t(in)]->kind != 1) {
        SSegment* seg = s->segments[size_t(in)];
        const SNode* a = s->StartOf(size_t(in));
        const _tagPoint_i S{a->x, a->y};
        seg->kind = 1;
        seg->control1 = {S.x + 0.35f * (N.x - S.x), S.y + 0.35f * (N.y - S.y)};
        seg->control2 = {S.x + 0.65f * (N.x - S.x), S.y + 0.65f * (N.y - S.y)};
    }
    if (in >= 0 && out >= 0) {
        const _tagPoint_i c1 = s->segments[size_t(out)]->control1;
        _tagPoint_i& c2 = s->segments[size_t(in)]->control2;
        if (Type == 2) {
            const float d1 = Dist(c1, N), d2 = Dist(c2, N);
            // A control on its node leaves the node as it is.
            if (d1 != 0)
                c2 = {N.x - (c1.x - N.x) * (d2 / d1), N.y - (c1.y - N.y) * (d2 / d1)};
        } else {
            c2 = {2 * N.x - c1.x, 2 * N.y - c1.y};
        }
    }
    n->type = Type;
    return S_OK;
}

STDMETHODIMP CNode::get_Subpath(ISubpath** ppSub)
{
    if (!ppSub)
        return E_INVALIDARG;
    *ppSub = nullptr;
    SSubpath* s = Live();
    return s ? m_curve->SubpathObject(s, ppSub) : E_FAIL;
}

STDMETHODIMP CNode::get_PrevSegment(ICurveSegment** ppSeg)
{
    if (!ppSeg)
        return E_INVALIDARG;
    *ppSeg = nullptr;
    SSubpath* s = Live();
    if (!s)
        return E_FAIL;
    const LONG in = Incoming(s);
    return in < 0 ? S_FALSE : m_curve->SegmentObject(s, in, ppSeg);
}

STDMETHODIMP CNode::get_NextSegment(ICurveSegment** ppSeg)
{
    if (!ppSeg)
        return E_INVALIDARG;
    *ppSeg = nullptr;
    SSubpath* s = Live();
    if (!s)
        return E_FAIL;
    const LONG out = Outgoing(s);
    return out < 0 ? S_FALSE : m_curve->SegmentObject(s, out, ppSeg);
}

STDMETHODIMP CNode::get_PrevNode(INode** ppNode)
{
    if (!ppNode)
        return E_INVALIDARG;
    *ppNode = nullptr;
    SSubpath* s = Live();
    if (!s)
        return E_FAIL;
    const LONG in = Incoming(s);
    return in < 0 ? S_FALSE : m_curve->NodeObject(s, in, ppNode);
}

STDMETHODIMP CNode::get_NextNode(INode** ppNode)
{
    if (!ppNode)
        return E_INVALIDARG;
    *ppNode = nullptr;
    SSubpath* s = Live();
    if (!s)
        return E_FAIL;
    const LONG out = Outgoing(s);
    return out < 0 ? S_FALSE : m_curve->NodeObject(s, out + 1, ppNode);
}

STDMETHODIMP CNode::get_Pos(_tagPoint_i* lpPt)
{
    SSubpath* s = Live();
    if (!lpPt)
        return E_INVALIDARG;
    if (!s)
        return E_FAIL;
    const SNode* n = NodeOf(s);
    *lpPt = {n->x, n->y};
    return S_OK;
}

STDMETHODIMP CNode::put_Pos(_tagPoint_i* lpPt)
{
    SSubpath* s = Live();
    if (!lpPt)
        return E_INVALIDARG;
    if (!s)
        return E_FAIL;
    SNode* n = NodeOf(s);
    const float dx = lpPt->x - n->x, dy = lpPt->y - n->y;
    const LONG out = Outgoing(s), in = Incoming(s);
    if (out >= 0) {
        s->segments[size_t(out)]->control1.x += dx;
        s->segments[size_t(out)]->control1.y += dy;
    }
    if (in >= 0) {
        s->segments[size_t(in)]->control2.x += dx;
        s->segments[size_t(in)]->control2.y += dy;
    }
    n->x = lpPt->x;
    n->y = lpPt->y;
    return S_OK;
}

STDMETHODIMP CNode::get_PrevControl(_tagPoint_i* lpPt)
{
    SSubpath* s = Live();
    if (!lpPt)
        return E_INVALIDARG;
    if (!s)
        return E_FAIL;
    const LONG in = Incoming(s);
    if (in >= 0 && s->segments[size_t(in)]->kind == 1) {
        *lpPt = s->segments[size_t(in)]->control2;
        return S_OK;
    }
    const SNode* n = NodeOf(s);
    *lpPt = {n->x, n->y};
    return S_FALSE;
}

STDMETHODIMP CNode::get_NextControl(_tagPoint_i* lpPt)
{
    SSubpath* s = Live();
    if (!lpPt)
        return E_INVALIDARG;
    if (!s)
        return E_FAIL;
    const LONG out = Outgoing(s);
    if (out >= 0 && s->segments[size_t(out)]->kind == 1) {
        *lpPt = s->segments[size_t(out)]->control1;
        return S_OK;
    }
    const SNode* n = NodeOf(s);
    *lpPt = {n->x, n->y};
    return S_FALSE;
}

namespace {

// Sets the control next to the node on one side and, for smooth and symmetric nodes, its partner.
HRESULT PutControl(SSubpath* s, SNode* n, LONG mine, LONG other, bool incoming, const _tagPoint_i& P)
{
    if (mine < 0 || s->segments[size_t(mine)]->kind != 1)
        return S_FALSE;
    (incoming ? s->segments[size_t(mine)]->control2 : s->segments[size_t(mine)]->control1) = P;
    if (n->type != 1 && other >= 0 && s->segments[size_t(other)]->kind == 1) {
        const _tagPoint_i N{n->x, n->y};
        _tagPoint_i& Q = incoming ? s->segments[size_t(other)]->control1 : s->segments[size_t(other)]->control2;
        const float dp = Dist(P, N);
        const float r = n->type == 2 ? (dp != 0 ? Dist(Q, N) / dp : 0) : 1;
        Q = {N.x - (P.x - N.x) * r, N.y - (P.y - N.y) * r};
    }
    return S_OK;
}

} // namespace

STDMETHODIMP CNode::put_PrevControl(_tagPoint_i* lpPt)
{
    SSubpath* s = Live();
    if (!lpPt)
        return E_INVALIDARG;
    if (!s)
        return E_FAIL;
    return PutControl(s, NodeOf(s), Incoming(s), Outgoing(s), true, *lpPt);
}

STDMETHODIMP CNode::put_NextControl(_tagPoint_i* lpPt)
{
    SSubpath* s = Live();
    if (!lpPt)
        return E_INVALIDARG;
    if (!s)
        return E_FAIL;
    return PutControl(s, NodeOf(s), Outgoing(s), Incoming(s), false, *lpPt);
}

STDMETHODIMP CNode::get_SubpathIndex(LONG* lpIndex)
{
    if (!lpIndex)
        return E_INVALIDARG;
    *lpIndex = m_index;
    return Live() ? S_OK : E_FAIL;
}

STDMETHODIMP CNode::get_Index(LONG* lpIndex)
{
    if (!lpIndex)
        return E_INVALIDARG;
    SSubpath* s = Live();
    if (!s)
        return E_FAIL;
    LONG n = 0;
    for (const SSubpath* p : m_curve->Path().subpaths) {
        if (p == s)
            break;
        n += NodeCountOf(*p);
    }
    *lpIndex = n + m_index;
    return S_OK;
}

} // namespace qvdraw
